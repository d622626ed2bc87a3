/*
 * Turns the keys of the playing cinematic track into a camera matrix on each update. SetDesired
 * asks TheICEManager for the current key and loads its two ends into curve segments. Update then
 * evaluates those at the key's local parameter t, places eye and look in the world, adds lag,
 * roll, noise or shake and gap checks, and hands the view to pCamera. ICEAnchor holds the car
 * state that the mover reads through pCar. SetDesired has to come first in Update, because it sets
 * the parameter range, spaces and flags the later steps read.
 */
#include "camera/ice_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/ice_manager.h"
#include "camera/ice_scene.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/ematrix.h"
#include "track/screen_effects.h"

#include <algorithm>
#include <cmath>

// The smoothed acceleration is multiplied by the scale, then clamped per axis to give the camera's
// lag in world units. On x, 10 gives 0.5, while 30 gives 1.5 and is held at 1.0; on z, -20 gives
// -0.4 and is held at -0.2.
ICE::Vector3 vIceAccelLagScale = {0.05f, 0.05f, 0.02f};
ICE::Vector3 vIceAccelLagMin = {-1.0f, -1.0f, -0.2f};
ICE::Vector3 vIceAccelLagMax = {1.0f, 1.0f, 1.0f};

namespace
{
constexpr float kImageHalfWidth = 15.96f; // mm
constexpr float kTeleportSpeed = 300.0f;  // units per second
constexpr float kLiveStep = 1.0f / 30.0f; // s of the live camera's motion a blend starts from
constexpr int kNoDepthOfField = 37;       // aperture numbers from here on
constexpr float kCircleOfConfusion = 0.03f; // mm
constexpr float kLetterboxScale = 0.00125f;
constexpr int kMaxGapEditState = 8;

ICE::Vector3 Add(const ICE::Vector3 &a, const ICE::Vector3 &b)
{
    return ICE::Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}
ICE::Vector3 Sub(const ICE::Vector3 &a, const ICE::Vector3 &b)
{
    return ICE::Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}
ICE::Vector3 Scale(const ICE::Vector3 &a, float s)
{
    return ICE::Vector3{a.x * s, a.y * s, a.z * s};
}
float Length(const ICE::Vector3 &a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
ICE::Vector3 Unit(const ICE::Vector3 &a)
{
    bVector3 v = ICE::ToB(a), out;
    bNormalize(&out, &v);
    return ICE::FromB(out);
}
ICE::Vector3 Cross(const ICE::Vector3 &a, const ICE::Vector3 &b)
{
    return ICE::Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
ICE::Vector3 Row(const ICE::Matrix4 &m, int r)
{
    return ICE::Vector3{m[r].x, m[r].y, m[r].z};
}
void SetRow(ICE::Matrix4 &m, int r, const ICE::Vector3 &v, float w)
{
    m[r] = bVector4(v.x, v.y, v.z, w);
}
ICE::Vector3 Point(const ICE::Matrix4 &m, const ICE::Vector3 &p)
{
    bVector3 in = ICE::ToB(p), out;
    bMulMatrix(&out, &m, &in);
    return ICE::FromB(out);
}
// Transforms d as a point and takes the translation row off again, which leaves only the rotation.
ICE::Vector3 Direction(const ICE::Matrix4 &m, const ICE::Vector3 &d)
{
    return Sub(Point(m, d), Row(m, 3));
}
ICE::Matrix4 Inverse(const ICE::Matrix4 &m)
{
    ICE::Matrix4 out;
    bInvertMatrix(&out, &m);
    return out;
}

// Both end slopes are zeroed so nothing of an earlier key's slopes shapes the segment. MakeCoeffs
// comes last because it works from the values set above it.
void SetPair(ICE::Cubic1D *c, float start, float end)
{
    c->Val = start;
    c->ValDesired = end;
    c->dVal = 0.0f;
    c->dValDesired = 0.0f;
    c->MakeCoeffs();
}

// The segments a key has not written yet stay at -1, so nothing is applied before a first key.
ICE::Cubic1D *Unset()
{
    ICE::Cubic1D *c = new ICE::Cubic1D(1.0f, 0);
    SetPair(c, -1.0f, -1.0f);
    return c;
}

// Straight-line interpolation that ignores the slopes: Val at t = 0, ValDesired at t = 1.
float Blend(const ICE::Cubic1D &c, float t)
{
    return c.Val * (1.0f - t) + c.ValDesired * t;
}

// The rotation of the unit quaternion (v, w) for row vectors.
ICE::Matrix4 QuaternionMatrix(const ICE::Vector3 &v, float w)
{
    // A quarter turn about z (z = w = 0.7071) gives row 0 = (0, 1, 0), so the x axis is carried to
    // y.
    const float x = v.x, y = v.y, z = v.z;
    ICE::Matrix4 m;
    m[0] = bVector4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f);
    m[1] = bVector4(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f);
    m[2] = bVector4(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f);
    m[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}
} // namespace

// Angles count 65536 to the turn, and the mask keeps them even. A lens of 15.96 mm has a half
// angle of 45 degrees, so the result is about 16384; longer lenses give narrower angles. With
// atan2 a lens of 0 needs no division and gives half a turn.
unsigned short ConvertLensLengthToFovAngle(float lens)
{
    const float turns = 2.0f * std::atan2(kImageHalfWidth, lens) / (2.0f * 3.14159265f);
    return static_cast<unsigned short>(static_cast<int>(turns * 65536.0f) & 0xFFFE);
}

// The factor is pi / 65536, not 2 pi / 65536, because the tangent is taken of half the angle. An
// angle of 0 has no finite lens, so the tangent is raised to 0.0001, giving about 159600 mm.
float ConvertFovAngleToLensLength(unsigned short fov)
{
    float t = std::tan(static_cast<float>(fov) * (3.14159265f / 65536.0f));
    if (t <= 0.0f)
        t = 0.0001f;
    return 15.960001f / t;
}

// The angle isn't linear in the lens length, so a lens slope is converted by a finite difference
// at this lens: one hundredth of the delta is tried and the change scaled back by 100. Both angles
// are even whole numbers, so the result moves in steps of 200.
float ConvertLensDeltaToFovDelta(float lens, float delta)
{
    const float a = static_cast<float>(ConvertLensLengthToFovAngle(lens + 0.01f * delta));
    const float b = static_cast<float>(ConvertLensLengthToFovAngle(lens));
    return (a - b) * 100.0f;
}

// Rounds to the nearest aperture number, limits it to 0..36 and doubles the f-stop every six
// numbers: 0 gives 1, 6 gives 2, 12 gives 4 and 36 gives 64.
float ConvertApertureNumberToFStop(float n)
{
    int i = static_cast<int>(std::floor(n + 0.5f));
    i = std::clamp(i, 0, kNoDepthOfField - 1);
    return std::pow(2.0f, static_cast<float>(i) / 6.0f);
}

// Builds a world-to-camera matrix for row vectors, with the camera axes in the columns. Looking
// along +x, r is (0, -1, 0) and u is (0, 0, -1), so the camera's second axis points down. Eye and
// look must differ in more than height for f and r to have a direction.
void CreateLookAtMatrix(ICE::Matrix4 *out, const ICE::Vector3 &eye, const ICE::Vector3 &look, unsigned short roll)
{
    const ICE::Vector3 f = Unit(Sub(look, eye));
    const ICE::Vector3 r = Unit(Cross(ICE::Vector3{0.0f, 0.0f, -1.0f}, f));
    const ICE::Vector3 u = Unit(Cross(f, r));
    ICE::Matrix4 rotation;
    rotation[0] = bVector4(r.x, u.x, f.x, 0.0f);
    rotation[1] = bVector4(r.y, u.y, f.y, 0.0f);
    rotation[2] = bVector4(r.z, u.z, f.z, 0.0f);
    rotation[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    eRotateZ(&rotation, &rotation, roll);
    ICE::Matrix4 translation;
    bIdentity(&translation);
    // The offset -eye is in world axes, so it has to act before the rotation does.
    translation[3] = bVector4(-eye.x, -eye.y, -eye.z, 1.0f);
    bMulMatrix(out, &rotation, &translation);
}

ICEAnchor::ICEAnchor()
    : mGeomPos{0.0f, 0.0f, 0.0f}, mVelocity{0.0f, 0.0f, 0.0f}, mAccel{0.0f, 0.0f, 0.0f}, mVelMag(0.0f),
      mTopSpeed(0.0f), mRPM(0.0f), mNumWheels(false), mForwardSlip(0.0f), mSlipAngle(0.0f), mIsTouchingGround(true),
      mIsNosEngaged(false), mNosPercentageLeft(0.0f)
{
    bIdentity(&mGeomRot);
}

// Acceleration is taken from the change in speed alone and pointed along the car's forward axis,
// so a turn at constant speed gives none. Going from 20 to 21 in 0.05 s gives 20.
void ICEAnchor::Update(float dt, const ICE::Matrix4 &matrix, const ICE::Vector3 &velocity, const ICE::Vector3 &)
{
    const ICE::Vector3 position = Row(matrix, 3);
    // The distance has to be measured before mGeomPos is overwritten; it is what reveals a
    // teleport below.
    const float d = Length(Sub(position, mGeomPos));
    mGeomRot = matrix;
    mGeomRot[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    mGeomPos = position;
    mVelocity = velocity;
    const float oldSpeed = mVelMag;
    mVelMag = Length(velocity);
    // A jump of 300 units per second or more counts as a teleport, and its speed change isn't
    // passed on as acceleration. A dt of 0 also ends in zero acceleration, without dividing.
    if (dt > 0.0f && d / dt < kTeleportSpeed)
        mAccel = Direction(mGeomRot, ICE::Vector3{(mVelMag - oldSpeed) / dt, 0.0f, 0.0f});
    else
        mAccel = ICE::Vector3{0.0f, 0.0f, 0.0f};
}

// The anchor is dereferenced here and in later updates, so it must be non-null and outlive the
// mover; the camera may be null.
ICEMover::ICEMover(int view, ICEAnchor *anchor)
    : CameraMover(view, CM_ICE), pCar(anchor), fParameter0(0.0f), fParameter1(0.0f), nSpaceEye(0), nSpaceLook(0),
      pICEData(nullptr), bViolatesTopology(false)
{
    if (pCamera != nullptr)
    {
        pCamera->LastDisparateTime = RealTimeFrames;
        pCamera->ClearVelocity();
    }
    pEye = new ICE::Cubic3D(1.0f, 0);
    pLook = new ICE::Cubic3D(1.0f, 0);
    pDutch = new ICE::Cubic1D(1.0f, 0);
    pFov = new ICE::Cubic1D(1.0f, 0);
    pNearClip = Unset();
    pNoiseAmplitude = new ICE::Cubic1D(1.0f, 0);
    pNoiseFrequency = new ICE::Cubic1D(1.0f, 0);
    pFocalDistance = new ICE::Cubic1D(1.0f, 0);
    pAperture = Unset();
    pLetterbox = Unset();
    pSimSpeed = Unset();
    // No key loads this segment: Update steers it towards the car's acceleration while a key asks
    // for lag, and its state carries over key changes.
    pAccelOffset = new ICE::Cubic3D(1.0f, 1);
    ICE::HideOverlay();
    bIdentity(&mHybridToWorld);
    vSmoothCarPos = pCar->mGeomPos;
    vSmoothCarFwd = pCar->GetForward();
    // Comes last because it fills the segments made above, and may show the first key's overlay,
    // which the HideOverlay call would otherwise remove.
    SetDesired(true, true);
}

// Puts back the time multiplier, letterbox and depth of field, which Update leaves set on the
// camera. The segments are freed before the null test, so they go with or without a camera.
ICEMover::~ICEMover()
{
    ICE::HideOverlay();
    delete pEye;
    delete pLook;
    delete pDutch;
    delete pFov;
    delete pNearClip;
    delete pNoiseAmplitude;
    delete pNoiseFrequency;
    delete pFocalDistance;
    delete pAperture;
    delete pLetterbox;
    delete pSimSpeed;
    delete pAccelOffset;
    if (pCamera == nullptr)
        return;
    pCamera->SetSimTimeMultiplier(1.0f);
    pCamera->SetLetterBox(0.0f);
    if (Camera::StopUpdating == 0)
    {
        pCamera->SetDepthOfField(0.0f);
        pCamera->SetFocalDistance(0.0f);
    }
    pCamera->ClearVelocity();
    pCamera->LastDisparateTime = RealTimeFrames;
}

namespace
{
// A live camera point one thirtieth of a second on, and its motion (less the car's, for car space),
// in a key's space.
void LiveCubicInit(ICE::Cubic3D *temp, const bVector3 &point, const bVector3 &rate, const ICE::Matrix4 *M,
                   const ICE::Vector3 *v)
{
    const ICE::Vector3 velocity = ICE::FromB(rate);
    // At 30 units per second the starting point lies 1 unit ahead of the live one.
    ICE::Vector3 value = Add(ICE::FromB(point), Scale(velocity, kLiveStep));
    // Multiplying by the duration turns a rate per second into a slope per segment. With the car's
    // velocity taken off, a camera riding along at the car's speed has no slope in car space.
    ICE::Vector3 slope = Scale(v != nullptr ? Sub(velocity, *v) : velocity, temp->x.duration);
    if (M != nullptr)
    {
        value = Point(*M, value);
        slope = Direction(*M, slope);
    }
    temp->SetVal(value);
    temp->SetdVal(slope);
}
} // namespace

void ICEMover::EyeCubicInit(ICE::Cubic3D *temp, const ICE::Matrix4 *M, const ICE::Vector3 *v)
{
    LiveCubicInit(temp, *pCamera->GetPosition(), *pCamera->GetVelocityPosition(), M, v);
}

void ICEMover::LookCubicInit(ICE::Cubic3D *temp, const ICE::Matrix4 *M, const ICE::Vector3 *v)
{
    LiveCubicInit(temp, *pCamera->GetTarget(), *pCamera->GetVelocityTarget(), M, v);
}

// The blend takes the live camera to be level: no roll and no roll rate.
void ICEMover::DutchCubicInit(ICE::Cubic1D *temp)
{
    temp->Val = 0.0f;
    temp->dVal = 0.0f;
}

// Works in angle units, as pFov does, not in lens lengths.
void ICEMover::FovCubicInit(ICE::Cubic1D *temp)
{
    const float velocity = static_cast<float>(pCamera->GetVelocityFov());
    temp->Val = static_cast<float>(pCamera->GetFov()) + velocity * kLiveStep;
    temp->dVal = velocity * temp->duration;
}

// Overwrites one end of the eye, look, roll and fov segments with the live camera. It has to run
// after SetDesired has loaded the key's own ends and before MakeCoeffs.
void ICEMover::BlendWithLiveCamera()
{
    if (pCamera == nullptr)
        return;
    ICE::Matrix4 car = pCar->mGeomRot;
    SetRow(car, 3, pCar->mGeomPos, 1.0f);
    ICE::Matrix4 hybrid = mHybridToWorld;
    SetRow(hybrid, 3, pCar->mGeomPos, 1.0f);
    // Must be the inverse of the frame CarFrame will use, otherwise the blended end would not land
    // on the live camera. With bIgnoreOrientation that frame is the stored orientation at the
    // car's present position.
    const ICE::Matrix4 invCar = Inverse(pICEData->bIgnoreOrientation != 0 ? hybrid : car);
    ICE::Matrix4 invHybrid;
    bIdentity(&invHybrid);
    // Hybrid space is world axes centred on the car, so its inverse is just a shift by minus the
    // car's position.
    SetRow(invHybrid, 3, Scale(pCar->mGeomPos, -1.0f), 1.0f);
    ICE::Matrix4 invScene;
    bIdentity(&invScene);
    const ICEScene *scene = ICE::FindAnimScene();
    if (scene != nullptr && scene->IsPlaying())
        invScene = Inverse(*scene->GetSceneTransformMatrix());
    // The inverse frame of a space; null for world space.
    auto frame = [&](int space) -> const ICE::Matrix4 * {
        switch (space)
        {
            case eDCE_CAR_SPACE:
                return &invCar;
            case eDCE_HYBRID_SPACE:
                return &invHybrid;
            case eDCE_SCENE_SPACE:
                return &invScene;
            default:
                return nullptr;
        }
    };
    ICE::Cubic3D eye(1.0f, 0), look(1.0f, 0);
    ICE::Cubic1D dutch(1.0f, 0), fov(1.0f, 0);
    EyeCubicInit(&eye, frame(nSpaceEye), nSpaceEye == eDCE_CAR_SPACE ? &pCar->mVelocity : nullptr);
    LookCubicInit(&look, frame(nSpaceLook), nSpaceLook == eDCE_CAR_SPACE ? &pCar->mVelocity : nullptr);
    DutchCubicInit(&dutch);
    FovCubicInit(&fov);

    const ICETrack *track = TheICEManager.GetPlaybackTrack();
    const float p = track != nullptr ? track->GetParameter() : TheICEManager.GetParameter();
    // The end nearer to the present parameter is replaced. For a key from 0.2 to 0.6 at p = 0.21
    // the distances are 0.39 and 0.01, so the start is taken from the live camera.
    if (std::fabs(p - fParameter1) <= std::fabs(p - fParameter0))
    {
        // The key ends on the live camera.
        pEye->SetValDesired(eye.GetVal());
        pEye->SetdValDesired(eye.GetdVal());
        pLook->SetValDesired(look.GetVal());
        pLook->SetdValDesired(look.GetdVal());
        pDutch->ValDesired = dutch.Val, pDutch->dValDesired = dutch.dVal;
        pFov->ValDesired = fov.Val, pFov->dValDesired = fov.dVal;
        return;
    }
    pEye->SetVal(eye.GetVal());
    pEye->SetdVal(eye.GetdVal());
    pLook->SetVal(look.GetVal());
    pLook->SetdVal(look.GetdVal());
    pDutch->Val = dutch.Val, pDutch->dVal = dutch.dVal;
    pFov->Val = fov.Val, pFov->dVal = fov.dVal;
}

// These segments come from the key alone; a blend with the live camera doesn't touch them.
void ICEMover::LoadLensSegments(const ICEData *key)
{
    SetPair(pNearClip, key->fNearClip[0], key->fNearClip[1]);
    SetPair(pNoiseAmplitude, key->fNoiseAmplitude[0], key->fNoiseAmplitude[1]);
    SetPair(pNoiseFrequency, key->fNoiseFrequency[0], key->fNoiseFrequency[1]);
    SetPair(pFocalDistance, key->fFocalDistance[0], key->fFocalDistance[1]);
    SetPair(pAperture, key->fAperture[0], key->fAperture[1]);
    SetPair(pLetterbox, key->fLetterbox[0], key->fLetterbox[1]);
    SetPair(pSimSpeed, key->fSimSpeed[0], key->fSimSpeed[1]);
}

void ICEMover::SetDesired(bool, bool force)
{
    ICETrack *track = nullptr;
    // The parameter range is refreshed even when the key is unchanged and the function returns
    // below.
    const ICEData *key = TheICEManager.GetCameraData(&track, &fParameter0, &fParameter1);
    const ICEData *previous = pICEData;
    if (key == previous && !force)
        return;
    // A cut is one of three cases: two keys that share no end, a first key without bit 0 of
    // bSmooth, or a last key without it when the track stops.
    const bool hard = (previous != nullptr && key != nullptr && !ICE::KeysShared(previous, 1, key, 0)) ||
                      (previous == nullptr && key != nullptr && (key->bSmooth & 1) == 0) ||
                      (key == nullptr && previous != nullptr && (previous->bSmooth & 1) == 0);
    pICEData = key;
    if (hard)
    {
        // Neither the accumulated image nor the lagging car frame may carry over a cut, so the lag
        // restarts on the car.
        FlushAccumulationBuffer();
        vSmoothCarPos = pCar->mGeomPos;
        vSmoothCarFwd = pCar->GetForward();
    }
    const bool changed = key != previous;
    // Fires once per key change, not on a forced reload. The middle of the range is used because
    // its ends are shared with the neighbours: 0.25 to 0.5 looks up 0.375.
    if (changed && key != nullptr)
        ICE::FireEventTag(TheICEManager.GetCameraIndex((fParameter0 + fParameter1) * 0.5f, track));
    // Without a key, segments and spaces stay as last loaded. Update still evaluates them, with
    // eye, look, roll and fov interpolated linearly.
    if (key == nullptr)
        return;
    nSpaceEye = key->nSpaceEye;
    nSpaceLook = key->nSpaceLook;

    ICE::Vector3 eyeSlope[2], lookSlope[2];
    float rollSlope[2], lensSlope[2];
    for (int end = 0; end < 2; ++end)
        TheICEManager.GetSlope(&eyeSlope[end], &lookSlope[end], &rollSlope[end], &lensSlope[end], key, end, track);
    ICE::Vector3 e0, e1, l0, l1;
    key->GetEye(0, &e0);
    key->GetEye(1, &e1);
    key->GetLook(0, &l0);
    key->GetLook(1, &l1);
    pEye->SetVal(e0);
    pEye->SetValDesired(e1);
    pEye->SetdVal(eyeSlope[0]);
    pEye->SetdValDesired(eyeSlope[1]);
    pLook->SetVal(l0);
    pLook->SetValDesired(l1);
    pLook->SetdVal(lookSlope[0]);
    pLook->SetdValDesired(lookSlope[1]);
    pDutch->Val = key->fDutch[0], pDutch->ValDesired = key->fDutch[1];
    pDutch->dVal = rollSlope[0], pDutch->dValDesired = rollSlope[1];
    // The segment runs between angles, so the lens values and their slopes are both converted.
    pFov->Val = static_cast<float>(ConvertLensLengthToFovAngle(key->fLens[0]));
    pFov->ValDesired = static_cast<float>(ConvertLensLengthToFovAngle(key->fLens[1]));
    pFov->dVal = ConvertLensDeltaToFovDelta(key->fLens[0], lensSlope[0]);
    pFov->dValDesired = ConvertLensDeltaToFovDelta(key->fLens[1], lensSlope[1]);

    // The car's orientation is captured only at a cut, so keys that ignore orientation keep it
    // until the next one. This must precede BlendWithLiveCamera, which reads it.
    if (hard)
    {
        mHybridToWorld = pCar->mGeomRot;
        SetRow(mHybridToWorld, 3, pCar->mGeomPos, 1.0f);
    }
    if (changed)
    {
        // Bit 1 of bSmooth marks a blended exit, bit 0 a blended entry.
        TheICEManager.bSmoothExit = (key->bSmooth & 2) != 0;
        if ((key->bSmooth & 1) != 0)
            BlendWithLiveCamera();
    }
    pEye->MakeCoeffs();
    pLook->MakeCoeffs();
    pDutch->MakeCoeffs();
    pFov->MakeCoeffs();
    LoadLensSegments(key);

    const int state = TheICEManager.nState;
    // An overlay shared by consecutive keys is left running instead of being hidden and shown
    // again.
    if ((state == 0 || state == 5 || state == 7) && (previous == nullptr || previous->nOverlay != key->nOverlay))
    {
        ICE::HideOverlay();
        ICE::ShowOverlay(key->nOverlay);
    }
}

void ICEMover::GetEye(ICE::Vector3 *out, float t) const
{
    if (pICEData != nullptr && pICEData->bCubicEye != 0)
        pEye->GetVal(out, t);
    else
        *out = ICE::Vector3{Blend(pEye->x, t), Blend(pEye->y, t), Blend(pEye->z, t)};
}

void ICEMover::GetLook(ICE::Vector3 *out, float t) const
{
    if (pICEData != nullptr && pICEData->bCubicLook != 0)
        pLook->GetVal(out, t);
    else
        *out = ICE::Vector3{Blend(pLook->x, t), Blend(pLook->y, t), Blend(pLook->z, t)};
}

// Roll and field of view follow the eye's cubic flag; they have none of their own.
float ICEMover::GetDutch(float t) const
{
    return pICEData != nullptr && pICEData->bCubicEye != 0 ? pDutch->GetVal(t) : Blend(*pDutch, t);
}

unsigned short ICEMover::GetFOV(float t) const
{
    const float f = pICEData != nullptr && pICEData->bCubicEye != 0 ? pFov->GetVal(t) : Blend(*pFov, t);
    return static_cast<unsigned short>(static_cast<int>(f));
}

// Picks the car frame in order of priority: stored orientation, lagging frame, then the car's
// exact one. The lagging case moves vSmoothCarPos and vSmoothCarFwd on at each call, so call it
// once per update.
void ICEMover::CarFrame(ICE::Matrix4 *frame, bool generic, float p)
{
    const ICEData *key = pICEData;
    if (key != nullptr && key->bIgnoreOrientation != 0)
    {
        *frame = mHybridToWorld;
        SetRow(*frame, 3, pCar->mGeomPos, 1.0f);
        return;
    }
    if (key != nullptr && key->bCarSpaceLag != 0 && generic)
    {
        // The share of the gap closed per call grows along the track: 0.1 at p = 0, 0.55 at p =
        // 0.5 and 1 at p = 1, where the frame has caught up with the car.
        const float f = 0.9f * p + 0.1f;
        vSmoothCarPos = Add(vSmoothCarPos, Scale(Sub(pCar->mGeomPos, vSmoothCarPos), f));
        vSmoothCarFwd = Unit(Add(vSmoothCarFwd, Scale(Sub(pCar->GetForward(), vSmoothCarFwd), f)));
        const ICE::Vector3 up = {0.0f, 0.0f, 1.0f};
        // The cross product with world up is horizontal, so the car's roll doesn't reach the
        // lagging frame.
        const ICE::Vector3 left = Cross(up, vSmoothCarFwd);
        bIdentity(frame);
        SetRow(*frame, 0, vSmoothCarFwd, 0.0f);
        SetRow(*frame, 1, left, 0.0f);
        SetRow(*frame, 2, Cross(vSmoothCarFwd, left), 0.0f);
        SetRow(*frame, 3, vSmoothCarPos, 1.0f);
        return;
    }
    *frame = pCar->mGeomRot;
    SetRow(*frame, 3, pCar->mGeomPos, 1.0f);
}

ICE::Vector3 ICEMover::Place(const ICE::Vector3 &point, int space, const ICE::Matrix4 &car,
                             const ICE::Matrix4 &scene) const
{
    switch (space)
    {
        case eDCE_CAR_SPACE:
            return Point(car, point);
        case eDCE_HYBRID_SPACE:
            // Only the position is added: the offset follows the car but doesn't turn with it.
            return Add(point, pCar->mGeomPos);
        case eDCE_SCENE_SPACE:
            return Point(scene, point);
        default:
            return point;
    }
}

void ICEMover::ApplyNoiseOrShake(ICE::Matrix4 *view, float p, float t, const ICETrack *track)
{
    const float a = std::max(0.0f, pNoiseAmplitude->GetVal(t));
    const float q = std::max(0.0f, pNoiseFrequency->GetVal(t));
    const float length = track != nullptr ? track->Length : TheICEManager.fParameterLength;
    if (pICEData == nullptr || pICEData->nShakeType == 0)
    {
        // Without a shake track the camera makes the noise itself. The second noise set is cleared
        // so that no earlier values stay in effect.
        pCamera->SetNoiseAmplitude1(bVector4(0.0f, 0.0f, a, a));
        pCamera->SetNoiseFrequency1(bVector4(0.0f, 0.0f, 1.618f * q, 1.382f * q));
        pCamera->SetNoiseAmplitude2(bVector4(0.0f, 0.0f, 0.0f, 0.0f));
        pCamera->SetNoiseFrequency2(bVector4(0.0f, 0.0f, 0.0f, 0.0f));
        pCamera->ApplyNoise(view, p * length, 1.0f);
        return;
    }
    ICEShakeTrack *shake = TheICEManager.GetShakeTrack(pICEData->nShakeType);
    if (shake == nullptr || shake->NumKeys <= 0)
        return;
    // Samples are played at 30 per unit of track time, scaled by the frequency. With p = 0.5,
    // length 4 and q = 1 this is 60; a track of 45 keys wraps to sample 15.
    const float at = p * length * q * 30.0f;
    // Out-of-range frames (a NaN or a huge time) play the first sample.
    int frame = std::fabs(at) < 1.0e9f ? static_cast<int>(at) : 0;
    frame %= shake->NumKeys;
    if (frame < 0)
        frame += shake->NumKeys;
    const ICEShakeData &sample = shake->GetKeys()[frame];
    const ICE::Vector3 v = Scale(sample.q, a);
    // Scaling the vector part shrinks the rotation, and w is rebuilt to keep unit length: 0.6 at
    // amplitude 0.5 gives 0.3 and w = 0.954. The threshold keeps the root from a negative number
    // at large amplitudes.
    const float radicand = 1.0f - (v.x * v.x + v.y * v.y + v.z * v.z);
    const float w = radicand > 5.0e-11f ? std::sqrt(radicand) : 0.0f;
    ICE::Matrix4 m = QuaternionMatrix(v, w);
    SetRow(m, 3, Scale(sample.p, a), 1.0f);
    ICE::Matrix4 shaken;
    bMulMatrix(&shaken, &m, view);
    *view = shaken;
}

void ICEMover::ApplyDepthOfField(float t)
{
    const float ap = pAperture->GetVal(t);
    if (Camera::StopUpdating != 0)
        return;
    // Written as a negated range so that a NaN also turns depth of field off, as does the -1 of an
    // unset aperture.
    if (!(ap >= 0.0f && ap < static_cast<float>(kNoDepthOfField)))
    {
        pCamera->SetFocalDistance(0.0f);
        pCamera->SetDepthOfField(0.0f);
        return;
    }
    const float focus = std::max(pFocalDistance->GetVal(t), 0.01f) * 1000.0f; // mm
    const float lens = ConvertFovAngleToLensLength(GetFOV(t));
    const float N = ConvertApertureNumberToFStop(ap);
    // H is the hyperfocal distance in mm. A 50 mm lens at f-stop 2 gives about 41717; focused at 5
    // units, the sharp range is about 4.47 to 5.67, so the centre is 5.07 and the depth 1.2.
    const float H = lens * lens / (N * kCircleOfConfusion) + lens;
    const float near = (H - lens) * focus / (H + focus - 2.0f * lens) * 0.001f;
    float far = 100000.0f;
    // Focused at H or beyond, sharpness has no far limit and the formula would divide by zero or
    // turn negative, so the large default stays.
    if (H - focus > 0.00001f)
        far = (H - lens) * focus / (H - focus) * 0.001f;
    if (far < near)
        far = near + 0.01f;
    pCamera->SetFocalDistance((far + near) * 0.5f);
    pCamera->SetDepthOfField(far - near);
}

void ICEMover::Update(float dt)
{
    // On world time a pause freezes the camera; on real time it keeps moving.
    if (!TheICEManager.bUseRealTime && TheGameFlowManager.IsPaused())
        return;
    const ICETrack *track = TheICEManager.GetPlaybackTrack();
    const bool generic = track != nullptr && track->GetContext() == eDCE_GENERIC;
    if (track != nullptr && track->GetContext() != eDCE_REPLAY)
        bMirrorICEData = false;
    bViolatesTopology = false;
    SetDesired(false, TheICEManager.RefreshCameraSplines());
    if (pCamera == nullptr)
        return;

    ICE::Matrix4 scene;
    bIdentity(&scene);
    if (nSpaceEye == eDCE_SCENE_SPACE || nSpaceLook == eDCE_SCENE_SPACE)
    {
        const ICEScene *playing = ICE::FindAnimScene();
        if (playing == nullptr || !playing->IsPlaying())
            return; // the camera holds until the scene plays
        scene = *playing->GetSceneTransformMatrix();
    }

    const float p = track != nullptr ? track->GetParameter() : TheICEManager.GetParameter();
    // Drops the generic request once the track has run out. The rest of this update still uses the
    // track fetched above.
    if (p >= 1.0f)
        TheICEManager.SetGenericCameraToPlay("", "");
    const float span = fParameter1 - fParameter0;
    // For a key from 0.2 to 0.6, p = 0.3 gives t = 0.25. A key with almost no length stays at its
    // start instead of dividing by a tiny span.
    const float t = std::fabs(span) > 0.0001f ? (p - fParameter0) / span : 0.0f;

    // A percentage capped at 100, so a key can slow time but not speed it up: 50 gives 0.5.
    // Negative means leave the multiplier alone, as for the near plane and letterbox below.
    const float s = pSimSpeed->GetVal(t);
    if (s >= 0.0f)
        pCamera->SetSimTimeMultiplier(std::min(s, 100.0f) * 0.01f);
    const float n = pNearClip->GetVal(t);
    if (n >= 0.0f)
        pCamera->SetNearZ(n);
    const unsigned short fov = GetFOV(t);
    if (fov != 0 && Camera::StopUpdating == 0)
        pCamera->SetFieldOfView(fov);

    ICE::Vector3 eye, look;
    GetEye(&eye, t);
    GetLook(&look, t);
    ICE::Matrix4 car;
    CarFrame(&car, generic, p);
    eye = Place(eye, nSpaceEye, car, scene);
    look = Place(look, nSpaceLook, car, scene);

    if (pICEData != nullptr && pICEData->bCarSpaceLag != 0)
    {
        pAccelOffset->SetValDesired(pCar->mAccel);
        pAccelOffset->Update(dt, 0.0f, 0.0f);
        const ICE::Vector3 v = pAccelOffset->GetVal();
        const ICE::Vector3 o = {std::clamp(v.x * vIceAccelLagScale.x, vIceAccelLagMin.x, vIceAccelLagMax.x),
                                std::clamp(v.y * vIceAccelLagScale.y, vIceAccelLagMin.y, vIceAccelLagMax.y),
                                std::clamp(v.z * vIceAccelLagScale.z, vIceAccelLagMin.z, vIceAccelLagMax.z)};
        // The same offset is taken from both points, so the camera drops back under acceleration
        // without changing its direction.
        eye = Sub(eye, o);
        look = Sub(look, o);
    }

    // Roll is stored in turns. 0.25 becomes 16384, and -0.25 wraps through the mask to 49152.
    const unsigned short roll = static_cast<unsigned short>(static_cast<int>(GetDutch(t) * 65536.0f) & 0xFFFF);
    ICE::Matrix4 view;
    CreateLookAtMatrix(&view, eye, look, roll);
    ApplyNoiseOrShake(&view, p, t, track);

    bVector3 carPos = ICE::ToB(pCar->mGeomPos);
    bVector3 carVel = ICE::ToB(pCar->mVelocity);
    if (track != nullptr && track->GetContext() == eDCE_REPLAY)
    {
        // Both results are stored before being combined, so a topology hit doesn't skip the test
        // against cars.
        const bool topology = MinGapTopology(&view, &carPos);
        const bool cars = MinGapCars(&view, &carPos, &carVel);
        bViolatesTopology = topology || cars;
    }
    else if (TheICEManager.nState <= kMaxGapEditState && pICEData != nullptr)
    {
        if (pICEData->bConstrainToWorld != 0)
            MinGapTopology(&view, &carPos);
        if (pICEData->bConstrainToCars != 0)
            MinGapCars(&view, &carPos, &carVel);
    }

    const float l = pLetterbox->GetVal(t);
    if (l >= 0.0f)
        pCamera->SetLetterBox(l * kLetterboxScale);
    ApplyDepthOfField(t);
    // Measured between the placed points, before noise, shake or gap checks move the view.
    if (Camera::StopUpdating == 0)
        pCamera->SetTargetDistance(Length(Sub(eye, look)));
    pCamera->SetCameraMatrix(view, dt);
}
