/*
 * Drives the in-car and chase views by letting cubic followers trail targets computed from the
 * car's anchor. In Update the followers first step towards the targets of the frame before,
 * SetDesired then sets new targets in car space, and the followers' values, moved to world space,
 * become a look-at matrix with shake, noise and gap corrections on top. Tuning comes from a
 * two-entry table per view, blended by speed. A cut is requested through bSnapNext, which makes
 * the followers jump to their targets and marks the camera so that the jump is not read as speed.
 */
#include "camera/cubic_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "main/average.h"
#include "main/camera_shake.h"
#include "main/cubic.h"
#include "main/game_flow.h"
#include "main/table.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "sim/isimable.h"
#include "track/loading_track_entry.h"
#include "track/screen_effects.h"
#include "track/tunnel.h"

#include <cmath>

// Development tweaks that film every race as a drift race or a burnout.
bool g_tweakIsDriftRace = false;
bool g_tweakIsBurnout = false;

bVector3 SmokeShowEyeOffset(-10.0f, 0.0f, 5.0f);
unsigned short SmokeShowLookAngle = 3003;
unsigned short NOSFovWidening = 1638;

namespace
{
constexpr float kFullSpeedRatio = 71.0f; // m/s at which the tuning is its second entry
constexpr int kTicks = Timer::kTicksPerSecond;

// Arguments go by position: four durations (eye, look, field of view, up), then gain, minimum and
// maximum for up, eye and look, then the forward durations per axis.
constexpr CubicPovData Pov(float e, float l, float f, float u, bVector3 ua, bVector3 uamin, bVector3 uamax, bVector3 ea,
                           bVector3 eamin, bVector3 eamax, bVector3 la, bVector3 lamin, bVector3 lamax, bVector3 fd)
{
    return CubicPovData{e, l, f, u, ua, uamin, uamax, ea, eamin, eamax, la, lamin, lamax, fd};
}
constexpr bVector3 V(float x, float y, float z)
{
    return bVector3(x, y, z);
}
constexpr bVector3 O = V(0, 0, 0);

const CubicPovData CubicBumper[2] = {
    Pov(0, 0, 1, 0, O, O, O, O, O, O, O, O, O, O),
    Pov(0, 0, 0.5f, 0, O, O, O, O, O, O, O, O, O, O),
};
const CubicPovData CubicHood[2] = {
    Pov(0.7f, 0.7f, 1, 0.7f, O, O, O, V(-0.01f, -0.02f, 0.1f), V(-0.1f, -0.1f, -0.1f), V(0.3f, 0.1f, 0.1f),
        V(-0.1f, -0.02f, 0), V(-0.05f, -0.1f, 0), V(0.2f, 0.1f, 0), V(0.4f, 0.4f, 0.4f)),
    Pov(0.5f, 0.5f, 0.5f, 0.5f, O, O, O, O, V(-0.1f, -0.1f, -0.1f), V(0.3f, 0.1f, 0.1f), O, V(-0.05f, -0.1f, 0),
        V(0.2f, 0.1f, 0), V(0.2f, 0.2f, 0.2f)),
};
// In entry 0 the eye gain along the car is -1 with limits -1.25 and 1.5: a forward acceleration of
// 0.5 moves the eye back 0.5, while one of 3 is held at 1.25.
const CubicPovData CubicOutsideNear[2] = {
    Pov(1.25f, 0.4f, 1, 0.8f, V(0.004f, 0.004f, 0), V(-1, -1, 1), V(1, 1, 1), V(-1, 0, 0), V(-1.25f, -1, -1),
        V(1.5f, 1, 1), V(-0.5f, 0, 0), V(-2, 0, -1), V(2, 0, 1), V(0.4f, 0.4f, 0.4f)),
    Pov(0.75f, 0.3f, 0.5f, 0.4f, V(0.002f, 0.002f, 0), V(-1, -1, 1), V(1, 1, 1), V(-0.75f, 0, 0), V(-1, -1, -1),
        V(1, 1, 1), V(-0.2f, 0, 0), V(-0.5f, 0, -1), V(0.5f, 0, 1), V(0.2f, 0.2f, 0.2f)),
};
const CubicPovData CubicOutsideFar[2] = {
    Pov(1.25f, 0.4f, 1, 0.8f, V(0.005f, 0.005f, 0), V(-1, -1, 1), V(1, 1, 1), V(-1, 0, 0), V(-1, -1, -1), V(2, 1, 1),
        V(-0.1f, 0, 0), V(-2, 0, -1), V(2, 0, 1), V(0.4f, 0.4f, 0.4f)),
    Pov(0.75f, 0.3f, 0.5f, 0.4f, V(0.003f, 0.003f, 0), V(-1, -1, 1), V(1, 1, 1), V(-0.5f, 0, 0), V(-1, -1, -1),
        V(2, 1, 1), V(-0.05f, 0, 0), V(-0.5f, 0, -1), V(0.5f, 0, 1), V(0.2f, 0.2f, 0.2f)),
};
// The super-far, drift and pursuit views hold the same values and stay three tables.
#define CUBIC_FAR_VIEW                                                                                                 \
    {                                                                                                                  \
        Pov(1.5f, 0.5f, 1, 1, V(0.006f, 0.006f, 0), V(-1, -1, 1), V(1, 1, 1), V(-0.25f, 0, 0), V(-2.5f, -1, -1),       \
            V(2, 1, 1), V(-0.1f, 0, 0), V(-2, 0, -1), V(2, 0, 1), V(0.5f, 0.5f, 0.5f)),                                \
            Pov(0.5f, 0.2f, 0.5f, 0.5f, V(0.002f, 0.002f, 0), V(-1, -1, 1), V(1, 1, 1), V(-0.05f, 0, 0),               \
                V(-0.5f, -1, -1), V(0.5f, 1, 1), V(-0.02f, 0, 0), V(-0.5f, 0, -1), V(0.5f, 0, 1), V(0.1f, 0.1f, 0.1f)) \
    }
const CubicPovData CubicSuperFar[2] = CUBIC_FAR_VIEW;
const CubicPovData CubicDrift[2] = CUBIC_FAR_VIEW;
const CubicPovData CubicPursuit[2] = CUBIC_FAR_VIEW;
#undef CUBIC_FAR_VIEW

// Indexed by view type, so the order must follow the POV_ values.
const CubicPovData *const aCubicPovTables[NUM_POV_TYPES] = {
    CubicBumper, CubicHood, CubicOutsideNear, CubicOutsideFar, CubicSuperFar, CubicDrift, CubicPursuit};

// Spread from standstill to the car's top speed; x scales the eye's distance, y its height. A
// distance of -5 becomes -6 at top speed.
const bVector2 CameraSpeedHugData[5] = {bVector2(1, 1), bVector2(1, 1), bVector2(1.02f, 1), bVector2(1.125f, 1),
                                        bVector2(1.2f, 1)};
const float CameraAccelerationCurve[5] = {-1.0f, -0.1f, 0.0f, 0.1f, 1.0f};
const float CameraGearChangingCurve[9] = {0.0f, 0.2f, 0.13f, -0.08f, -0.2f, -0.13f, -0.07f, -0.03f, 0.0f};
// Read with a timer that runs from 1 down to 0, so the entries play from right to left: a quick
// rise to 0.99, then a fade.
const float CameraImpcatCurveH[5] = {0.0f, 0.02f, 0.25f, 0.99f, 0.0f};
const float CameraImpcatCurveV[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const float PovHandheldNoiseScale[NUM_POV_TYPES] = {0, 0, 0, 0, 0, 0, 0};
const float PovHandheldChopperScale[NUM_POV_TYPES] = {1, 1, 1, 1, 1, 1, 1};
const float PovVelocityNoiseScale[NUM_POV_TYPES] = {1, 1, 1, 1, 1, 1, 1};
const float PovTerrainNoiseScale[NUM_POV_TYPES] = {1, 1, 1, 1, 1, 1, 1};
// Speed against weight: at 8 m/s the outside view follows the car's heading, at 13 m/s its
// direction of travel.
bVector2 aDriftData[2] = {bVector2(8.0f, 0.0f), bVector2(13.0f, 1.0f)};
const Graph gDriftSpeed(aDriftData, 2);

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bVector3 Clamp(const bVector3 &v, const bVector3 &lo, const bVector3 &hi)
{
    return bVector3(Clamp(v.x, lo.x, hi.x), Clamp(v.y, lo.y, hi.y), Clamp(v.z, lo.z, hi.z));
}

bVector3 Scale(const bVector3 &a, const bVector3 &b)
{
    return bVector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

bVector3 Row(const bMatrix4 &m, int r)
{
    return bVector3(m[r].x, m[r].y, m[r].z);
}

float SecondsSince(const Timer &t)
{
    return (WorldTimer - t).GetSeconds();
}

bool IsBurnout()
{
    return TheRaceParameters.bBurnoutFlag || g_tweakIsBurnout;
}

bool IsDriftOrBurnout()
{
    return TheRaceParameters.bDriftRaceFlag || IsBurnout() || g_tweakIsDriftRace;
}

float TableValue(const float *table, int n, float minArg, float maxArg, float x)
{
    return Table(table, n, minArg, maxArg).GetValue(x);
}

void SetDuration(tCubic3D *c, const bVector3 &d)
{
    c->x.SetDuration(d.x);
    c->y.SetDuration(d.y);
    c->z.SetDuration(d.z);
}

void Snap(tCubic3D *c)
{
    c->x.Snap();
    c->y.Snap();
    c->z.Snap();
}

tCubic3D *NewFollower(float x, float y, float z)
{
    tCubic3D *c = new tCubic3D;
    SetDuration(c, bVector3(x, y, z));
    c->x.SetFlags(1);
    c->y.SetFlags(1);
    c->z.SetFlags(1);
    return c;
}
} // namespace

// t is the weight of a, not of b: eye durations 1.25 and 0.75 with t = 0.25 give 0.3125 + 0.5625 =
// 0.875. A field added to CubicPovData must be added here too, or it is left out of the blend.
void Blend(CubicPovData *out, const CubicPovData *a, const CubicPovData *b, float t)
{
    auto f = [t](float x, float y) { return x * t + y * (1.0f - t); };
    auto v = [t](const bVector3 &x, const bVector3 &y) { return x * t + y * (1.0f - t); };
    out->fEyeDuration = f(a->fEyeDuration, b->fEyeDuration);
    out->fLookDuration = f(a->fLookDuration, b->fLookDuration);
    out->fFovDuration = f(a->fFovDuration, b->fFovDuration);
    out->fUpDuration = f(a->fUpDuration, b->fUpDuration);
    out->vUpAccel = v(a->vUpAccel, b->vUpAccel);
    out->vUpAccelMin = v(a->vUpAccelMin, b->vUpAccelMin);
    out->vUpAccelMax = v(a->vUpAccelMax, b->vUpAccelMax);
    out->vEyeAccel = v(a->vEyeAccel, b->vEyeAccel);
    out->vEyeAccelMin = v(a->vEyeAccelMin, b->vEyeAccelMin);
    out->vEyeAccelMax = v(a->vEyeAccelMax, b->vEyeAccelMax);
    out->vLookAccel = v(a->vLookAccel, b->vLookAccel);
    out->vLookAccelMin = v(a->vLookAccelMin, b->vLookAccelMin);
    out->vLookAccelMax = v(a->vLookAccelMax, b->vLookAccelMax);
    out->vForwardDuration = v(a->vForwardDuration, b->vForwardDuration);
}

bool OutsidePovType(int type)
{
    return type >= POV_OUTSIDE_CLOSE && type <= POV_PURSUIT;
}

bool RenderCarPovType(int type, bool lookBack)
{
    return OutsidePovType(type) || (type == POV_HOOD && !lookBack);
}

const CubicPovData *GetCubicPovTable(int povType)
{
    return povType >= 0 && povType < NUM_POV_TYPES ? aCubicPovTables[povType] : nullptr;
}

// Builds the followers with standstill durations, works out the targets for the car as it is now,
// then seeds eye, look and field of view from the camera before. From there it either glides to
// the targets or snaps to them. tLastGrounded starts two seconds back, which makes the grounded
// weight in SetForward 1 - 0.5 * 2 = 0 for a car that starts in the air.
CubicCameraMover::CubicCameraMover(int view, CameraAnchor *anchor, int povType, bool blend, bool disableLag,
                                   bool lookBack, bool perfectFocus)
    : CameraMover(view, CM_DRIVE_CUBIC), pCar(anchor), nPovType(povType), nPovTypeUsed(povType), bAccelLag(!disableLag),
      bLookBack(lookBack), bSnapNext(false), bPerfectFocus(perfectFocus), bFirstTime(true), bLookedBack(lookBack),
      tLastGrounded(WorldTimer - Timer(2 * kTicks)), tLastUnderVehicle(WorldTimer - Timer(6400)),
      tLastGearChange(WorldTimer - Timer(6000)), fIgnoreSetSnapNextTimer(0.0f), vSavedEye(0.0f, 0.0f, 0.0f),
      vCameraImpcat(0.0f, 0.0f), vCameraImpcatTimer(0.0f, 0.0f)
{
    POV pov = *pCar->GetPov(povType);
    CubicPovData tuning;
    tTable<CubicPovData>(GetCubicPovTable(pov.Type), 2, 0.0f, 1.0f).GetValue(0.0f, &tuning);
    pFov = new tCubic1D(0.0f, tuning.fFovDuration);
    pFov->SetFlags(1);
    pEye = NewFollower(tuning.fEyeDuration, tuning.fEyeDuration, tuning.fEyeDuration);
    pLook = NewFollower(tuning.fLookDuration, tuning.fLookDuration, tuning.fLookDuration);
    pForward = NewFollower(tuning.vForwardDuration.x, tuning.vForwardDuration.y, tuning.vForwardDuration.z);
    pUp = NewFollower(tuning.vForwardDuration.x, tuning.vForwardDuration.y, tuning.vForwardDuration.z);
    pAvgAccel = new tAverage<bVector3>(5);

    bMatrix4 space;
    SetDesired(&space, pov, tuning, true);
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &space);
    // Update negates x and y of the followers' values when looking back. Negating them here first
    // cancels that: an eye really at (5, 0, 2) is stored as (-5, 0, 2) and comes out where it was.
    if (bLookBack)
        for (int r = 0; r < 4; ++r)
        {
            inverse[r].x = -inverse[r].x;
            inverse[r].y = -inverse[r].y;
        }
    SetEyeLook(pEye, pLook, pFov, &inverse, &pCar->mVelocity);

    bVector3 eye, look, eyeTarget, lookTarget;
    pEye->GetVal(&eye);
    pLook->GetVal(&look);
    pEye->GetValDesired(&eyeTarget);
    pLook->GetValDesired(&lookTarget);
    bVector3 now = look - eye, wanted = lookTarget - eyeTarget;
    bNormalize(&now, &now);
    bNormalize(&wanted, &wanted);
    // Gliding is for nearby cameras: at most 50 m to go, and not turning almost right round (a dot
    // product of -0.9 is about 154 degrees).
    if (blend && bDistBetween(&eye, &eyeTarget) <= 50.0f && bDot(&now, &wanted) >= -0.9f)
    {
        // Until this second is over, SetSnapNext is ignored and Update records zero acceleration,
        // so neither disturbs the glide.
        fIgnoreSetSnapNextTimer = 1.0f; // glide from the camera before
        return;
    }
    Snap(pUp);
    pFov->Snap();
    Snap(pEye);
    Snap(pLook);
}

CubicCameraMover::~CubicCameraMover()
{
    delete pFov;
    delete pEye;
    delete pLook;
    delete pForward;
    delete pUp;
    delete pAvgAccel;
}

// Going between two outside views glides; a change to or from an inside view snaps. This sets
// bSnapNext directly, so the grace time checked in SetSnapNext does not hold it back.
void CubicCameraMover::SetPovType(int type)
{
    if (type != nPovType && !(OutsidePovType(type) && OutsidePovType(nPovType)))
        bSnapNext = true;
    nPovType = type;
}

void CubicCameraMover::SetSnapNext()
{
    if (fIgnoreSetSnapNextTimer <= 0.0f)
        bSnapNext = true;
}

// pForward is left out because SetForward snaps it by its own rule; ResetState snaps it
// separately.
void CubicCameraMover::SnapFollowers()
{
    Snap(pUp);
    pFov->Snap();
    Snap(pEye);
    Snap(pLook);
}

// The camera jumps this frame: its next matrix carries no speed, so the streamer, the sound and
// the blur do not read the jump as motion.
void CubicCameraMover::MarkCut()
{
    if (pCamera == nullptr)
        return;
    pCamera->LastDisparateTime = RealTimeFrames;
    pCamera->ClearVelocity();
}

void CubicCameraMover::ResetState()
{
    SnapFollowers();
    Snap(pForward);
    MarkCut();
    vCameraImpcat = bVector2(0.0f, 0.0f);
    vCameraImpcatTimer = bVector2(0.0f, 0.0f);
}

// Speed picks the blend: 35.5 m/s is ratio 0.5, and 71 m/s or more stays at 1.
CubicPovData CubicCameraMover::Tuning() const
{
    CubicPovData tuning;
    const float ratio = Clamp(pCar->mVelMag / kFullSpeedRatio, 0.0f, 1.0f);
    tTable<CubicPovData>(GetCubicPovTable(pCar->mPOV.Type), 2, 0.0f, 1.0f).GetValue(ratio, &tuning);
    return tuning;
}

// Softens small accelerations and keeps large ones: the five entries lie at -30, -15, 0, 15 and
// 30, so 15 comes out as 30 * 0.1 = 3 while 30 stays 30.
void CubicCameraMover::CameraAccelCurve(bVector3 *out) const
{
    for (int i = 0; i < 3; ++i)
        (*out)[i] = 30.0f * TableValue(CameraAccelerationCurve, 5, -30.0f, 30.0f, pCar->mAccel[i]);
}

void CubicCameraMover::CameraSpeedHug(bVector3 *offset) const
{
    if (pCar->mTopSpeed <= 0.0f)
        return;
    bVector2 hug;
    tTable<bVector2>(CameraSpeedHugData, 5, 0.0f, pCar->mTopSpeed).GetValue(pCar->mVelMag, &hug);
    offset->x *= hug.x;
    offset->z *= hug.y;
}

// True when the car is below an active trailer that the camera looks across. The test point is
// 0.05 s ahead of the car (2 m at 40 m/s), so the eye starts to drop a little early. Height is not
// compared.
bool CubicCameraMover::IsUnderVehicle() const
{
    if (pCamera == nullptr)
        return false;
    const bVector3 *direction = pCamera->GetDirection();
    const bVector3 p = pCar->mGeomPos + pCar->mVelocity * 0.05f;
    for (IVehicle *trailer : IVehicle::GetList(VEHICLE_TRAILERS))
    {
        const ISimable *simable = trailer->GetSimable();
        if (!trailer->IsActive() || trailer->IsLoading() || simable == nullptr ||
            simable->GetWorldID() == pCar->mWorldID || simable->GetRigidBody() == nullptr)
            continue;
        const IRigidBody *body = simable->GetRigidBody();
        UMath::Vector3 forwardSim;
        body->GetForwardVector(forwardSim);
        const bVector3 forward = SimToWorldSpace(forwardSim);
        const bVector3 centre = SimToWorldSpace(body->GetPosition());
        // Skips trailers whose axis is within about 45 degrees of the view direction, and those
        // farther away than their own radius. The first trailer left decides the answer, even if
        // that is false.
        if (std::fabs(bDot(direction, &forward)) >= 0.707f || bDistBetween(&p, &centre) > body->GetRadius())
            continue;
        UMath::Matrix4 m;
        body->GetMatrix4(m);
        m.v3 = UMath::Vector4{body->GetPosition().x, body->GetPosition().y, body->GetPosition().z, 1.0f};
        const bMatrix4 placement = SimToWorldSpace(m);
        bMatrix4 inverse;
        eInvertTransformationMatrix(&inverse, &placement);
        bVector3 local;
        eMulVector(&local, &inverse, &p);
        UMath::Vector3 dimension;
        body->GetDimension(dimension);
        // Horizontal half extents in world axes: x along the trailer, y across; no height test.
        return std::fabs(local.x) < dimension.z && std::fabs(local.y) < dimension.x;
    }
    return false;
}

void CubicCameraMover::SetForward(const POV &pov, bool snap)
{
    const bVector3 forward = *pCar->GetForwardVector();
    if (!OutsidePovType(pov.Type))
    {
        pForward->SetValDesired(&forward);
        Snap(pForward);
        return;
    }
    bVector3 v = pCar->mVelocity;
    // The part against the heading is turned round: heading (1, 0, 0) and velocity (-10, 2, 0)
    // have along = -10 and give (10, 2, 0). The camera therefore stays behind a car that reverses.
    const float along = bDot(&v, &forward);
    if (along < 0.0f)
        v -= forward * (2.0f * along); // a reversing car: its velocity mirrored forward
    const float w = gDriftSpeed.GetValue(pCar->mVelMag);
    bNormalize(&v, &v);
    v = v * w + forward * (1.0f - w);
    // The vertical part fades while the car is in the air: 1 s after the last ground contact half
    // is left, after 2 s none. A steep nose reduces it further.
    const float grounded = Clamp(1.0f - 0.5f * SecondsSince(tLastGrounded), 0.0f, 1.0f);
    v.z *= grounded * (1.0f - forward.z * forward.z);
    pForward->SetValDesired(&v);
    if (snap)
        Snap(pForward);
}

void CubicCameraMover::MakeSpace(bMatrix4 *matrix)
{
    if (!OutsidePovType(pCar->mPOV.Type))
    {
        *matrix = pCar->mGeomRot;
        matrix->v3 = bVector4(pCar->mGeomPos.x, pCar->mGeomPos.y, pCar->mGeomPos.z, 1.0f);
        // With the car on its roof both the side and up axes are reversed; reversing two keeps the
        // handedness and holds the inside view upright.
        if (pCar->mGeomRot[2].z < 0.0f)
        {
            (*matrix)[1] = bVector4(-(*matrix)[1].x, -(*matrix)[1].y, -(*matrix)[1].z, 0.0f);
            (*matrix)[2] = bVector4(-(*matrix)[2].x, -(*matrix)[2].y, -(*matrix)[2].z, 0.0f);
        }
        return;
    }
    // The outside space takes its heading from the follower and starts from world up, so the car's
    // roll does not reach it.
    bVector3 f;
    pForward->GetVal(&f);
    bVector3 x, y, z(0.0f, 0.0f, 1.0f);
    bNormalize(&x, &f);
    bCross(&y, &z, &x);
    bCross(&z, &x, &y);
    bIdentity(matrix);
    (*matrix)[0] = bVector4(x.x, x.y, x.z, 0.0f);
    (*matrix)[1] = bVector4(y.x, y.y, y.z, 0.0f);
    (*matrix)[2] = bVector4(z.x, z.y, z.z, 0.0f);
    (*matrix)[3] = bVector4(pCar->mGeomPos.x, pCar->mGeomPos.y, pCar->mGeomPos.z, 1.0f);
}

// Sets the followers' targets for this frame and returns the car space in matrix. Eye and look
// targets are in that space; the up target is in world axes.
void CubicCameraMover::SetDesired(bMatrix4 *matrix, const POV &pov, CubicPovData &tuning, bool snap)
{
    const bool outside = OutsidePovType(pov.Type);
    if (pCar->mIsTouchingGround)
        tLastGrounded = WorldTimer;
    if (IsUnderVehicle())
        tLastUnderVehicle = WorldTimer;
    SetForward(pov, snap);
    MakeSpace(matrix);
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, matrix);
    bVector3 accel(0.0f, 0.0f, 0.0f);
    if (bAccelLag)
    {
        bVector4 world(pAvgAccel->GetValue().x, pAvgAccel->GetValue().y, pAvgAccel->GetValue().z, 0.0f);
        bVector4 local;
        eMulVector(&local, &inverse, &world);
        accel = bVector3(local.x, local.y, local.z);
    }
    bVector3 offset;
    unsigned short angle;
    if (IsBurnout())
    {
        offset = SmokeShowEyeOffset;
        angle = SmokeShowLookAngle;
    }
    else
    {
        offset = bVector3(pov.Lag, pov.LatOffset, pov.Height);
        CameraSpeedHug(&offset);
        angle = pov.Angle;
    }
    const float t = bSin(angle) / bCos(angle);
    // Outside, the look point lies over the car's origin at the height the angle gives: offset x
    // -5, z 2 and t 0.1 make 2 - 0.5 = 1.5. Inside, it is one unit ahead of the offset and lowered
    // by t.
    const bVector3 lookPoint =
        outside ? bVector3(0.0f, 0.0f, offset.z + t * offset.x) : bVector3(offset.x + 1.0f, 0.0f, offset.z - t);
    const bVector3 eye = Clamp(Scale(tuning.vEyeAccel, accel), tuning.vEyeAccelMin, tuning.vEyeAccelMax) + offset;
    const bVector3 look =
        Clamp(Scale(tuning.vLookAccel, accel), tuning.vLookAccelMin, tuning.vLookAccelMax) + lookPoint;
    pEye->SetValDesired(&eye);
    pLook->SetValDesired(&look);
    // In the outside tables z is limited to exactly 1, so acceleration tips the up vector sideways
    // without changing its upward part.
    bVector3 up(0.0f, 0.0f, 1.0f);
    if (pov.AllowTilting != 0)
        up = Clamp(up + Scale(tuning.vUpAccel, pAvgAccel->GetValue()), tuning.vUpAccelMin, tuning.vUpAccelMax);
    if (pCar->mVelMag > 5.0f)
        up += CameraMover::DutchAroundCar(&pCar->mGeomPos, &pCar->mVelocity);
    bNormalize(&up, &up);
    pUp->SetValDesired(&up);
    unsigned short fov = pov.Fov;
    // Nitrous widens the view through the follower's target, so the change eases in and out.
    if (outside && pCar->mIsNosEngaged && pCar->mVelMag > 0.0f)
        fov = static_cast<unsigned short>(fov + NOSFovWidening);
    pFov->SetValDesired(static_cast<float>(fov));
    // Inside views snap at each call and so carry no lag. The accumulation buffer is flushed for a
    // requested cut alone, to keep the picture from before out of the new one.
    if (bSnapNext || !outside)
        SnapFollowers();
    if (bSnapNext)
        FlushAccumulationBuffer();
}

// Pulls the eye in and pushes the look point out after a hit. With strength 1 and 0.75 s left the
// curve gives 0.99, so k = 0.99 * 0.25 = 0.2475 and an eye at -5 moves to about -3.76. When the
// timer ends the strength goes back to 0, so that a weaker hit can count again.
void CubicCameraMover::ApplyImpacts(bVector3 *eye, bVector3 *look, float dt)
{
    if (vCameraImpcat.x > 0.0f && vCameraImpcatTimer.x > 0.0f)
    {
        const float k = TableValue(CameraImpcatCurveH, 5, 0.0f, 1.0f, vCameraImpcatTimer.x) * vCameraImpcat.x * 0.25f;
        eye->x *= 1.0f - k;
        look->x *= 1.0f + k;
        vCameraImpcatTimer.x -= dt;
    }
    if (vCameraImpcatTimer.x <= 0.0f)
        vCameraImpcat.x = 0.0f;
    if (vCameraImpcat.y > 0.0f && vCameraImpcatTimer.y > 0.0f)
    {
        const float k = TableValue(CameraImpcatCurveV, 5, 0.0f, 1.0f, vCameraImpcatTimer.y) * vCameraImpcat.y * 0.25f;
        eye->z *= 1.0f - k;
        vCameraImpcatTimer.y -= dt;
    }
    if (vCameraImpcatTimer.y <= 0.0f)
        vCameraImpcat.y = 0.0f;
}

void CubicCameraMover::ApplyOutsideEffects(bVector3 *eye)
{
    const float sinceGear = SecondsSince(tLastGearChange);
    // The nod lasts 1.5 s, and a new gear change is not looked at until it is over. At 20 m/s,
    // with the eye at -5 and a curve value of 0.2, the shift is 0.2 * 5 * 0.2 * 0.8 = 0.16 towards
    // the car.
    if (sinceGear < 1.5f)
        eye->x += TableValue(CameraGearChangingCurve, 9, 0.0f, 1.5f, sinceGear) * std::fabs(eye->x) * 0.2f *
                  (1.0f - Clamp(pCar->mVelMag * 0.01f, 0.0f, 1.0f));
    else if (pCar->mVelMag > 10.0f && pCar->mIsGearChanging)
        tLastGearChange = WorldTimer; // the nod starts next frame
    // Under a trailer f is 1.2, folded to 0.8, and the eye drops 0.72. After leaving, the drop
    // first grows to 0.9 at 0.16 s and then fades out by 0.96 s.
    float f = Clamp(1.2f - 1.25f * SecondsSince(tLastUnderVehicle), 0.0f, 1.2f);
    if (f > 1.0f)
        f = 2.0f - f;
    eye->z -= 0.9f * f;
}

void CubicCameraMover::SetFieldOfViewFromFollower()
{
    const int fov = static_cast<int>(pFov->Val);
    const unsigned short half = static_cast<unsigned short>((fov >> 1) & 0x7FFF);
    const float t = bSin(half) / bCos(half);
    const unsigned short angle = bATan(1.0f, t);
    if (Camera::StopUpdating == 0)
        pCamera->SetFieldOfView(static_cast<unsigned short>((angle << 1) & 0xFFFE));
}

void CubicCameraMover::Update(float dt)
{
    // The first update runs even in a paused game, so that the camera gets a matrix.
    if (pCamera == nullptr || (TheGameFlowManager.IsPaused() && !bFirstTime))
        return;
    bFirstTime = false;
    if (fIgnoreSetSnapNextTimer > 0.0f)
        fIgnoreSetSnapNextTimer -= dt;
    nPovTypeUsed = nPovType;
    const POV pov = *pCar->GetPov(nPovTypeUsed);
    CubicPovData tuning = Tuning();
    if (IsDriftOrBurnout())
        tuning.vEyeAccel = bVector3(0.0f, 0.0f, 0.0f);

    bVector3 a(0.0f, 0.0f, 0.0f);
    if (fIgnoreSetSnapNextTimer <= 0.0f)
        CameraAccelCurve(&a);
    pAvgAccel->Record(a);
    // A stronger hit restarts the one-second timer; an equal or weaker one is ignored while an
    // impact runs.
    if (std::fmax(std::fabs(a.x), std::fabs(a.y)) >= 24.0f && pCar->mCollisionDamping > 0.0f &&
        pCar->mCollisionDamping > vCameraImpcat.x)
    {
        vCameraImpcat.x = pCar->mCollisionDamping;
        vCameraImpcatTimer.x = 1.0f;
    }
    if (a.z >= 24.0f)
    {
        // 24 gives strength 0, 27 gives 0.5 and 30 gives 1.
        const float v = Clamp((a.z - 24.0f) / 6.0f, 0.0f, 1.0f);
        if (v > vCameraImpcat.y)
        {
            vCameraImpcat.y = v;
            vCameraImpcatTimer.y = 1.0f;
        }
    }

    // Durations, then the followers.
    SetDuration(pUp, bVector3(tuning.fUpDuration, tuning.fUpDuration, tuning.fUpDuration));
    pFov->SetDuration(tuning.fFovDuration);
    SetDuration(pLook, bVector3(tuning.fLookDuration, tuning.fLookDuration, tuning.fLookDuration));
    // Collisions and drifting lengthen the forward duration, so the view swings round more slowly:
    // 0.4 with an extra 0.5 becomes 0.9.
    const float extra = pCar->mCollisionDamping + pCar->mDrift;
    SetDuration(pForward, tuning.vForwardDuration + bVector3(extra, extra, extra));
    SetDuration(pEye, bVector3(tuning.fEyeDuration, tuning.fEyeDuration, tuning.fEyeDuration));
    pUp->Update(dt, 0.0f, 0.0f);
    pFov->Update(dt, 0.0f, 0.0f);
    pEye->Update(dt, 0.0f, 0.0f);
    pLook->Update(dt, 0.0f, 0.0f);
    pForward->Update(dt, 0.0f, 0.0f);

    if (Camera::StopUpdating == 0)
    {
        pCamera->SetTargetDistance(bDistBetween(pCamera->GetPosition(), &pCar->mGeomPos));
        pCamera->SetFocalDistance(bPerfectFocus ? 0.0f : 15.0f);
        pCamera->SetDepthOfField(bPerfectFocus ? 0.0f : 65.0f);
    }
    bMatrix4 space;
    // A snap, or the look-back turned on or off, puts the camera elsewhere at once (the look-back
    // on the car's other side: a 10 m jump, 600 m/s for one frame): a cut. Read as motion, that speed
    // would have the streamer throw out the sections the camera looks at to make room.
    if (bSnapNext || bLookBack != bLookedBack)
        MarkCut();
    bLookedBack = bLookBack;
    SetDesired(&space, pov, tuning, bSnapNext);
    bSnapNext = false;

    // Looking back turns the eye and look point half round the car's vertical axis: (-5, 0, 2)
    // becomes (5, 0, 2).
    const float s = bLookBack ? -1.0f : 1.0f;
    bVector3 eye, look, up;
    pEye->GetVal(&eye);
    pLook->GetVal(&look);
    eye = bVector3(s * eye.x, s * eye.y, eye.z);
    look = bVector3(s * look.x, s * look.y, look.z);
    const bool outside = OutsidePovType(nPovTypeUsed);
    if (outside)
    {
        pUp->GetVal(&up);
        up.z = 1.0f;
    }
    else
    {
        up = Row(pCar->mGeomRot, 2);
    }
    ApplyImpacts(&eye, &look, dt);
    // Set when the trailer dip lowers the eye. MinGapCars is then left out, as it could act
    // against the lowering.
    bool dipping = false;
    if (outside)
    {
        const float zBefore = eye.z;
        ApplyOutsideEffects(&eye);
        dipping = eye.z < zBefore;
    }
    eMulVector(&eye, &space, &eye);
    eMulVector(&look, &space, &look);
    SetFieldOfViewFromFollower();

    bMatrix4 m;
    eCreateLookAtMatrix(&m, eye, look, up);
    // Shake and noise go onto the finished matrix, and the gap corrections follow, so they act on
    // the eye position with the shake already in it.
    ApplyCameraShake(ViewID, &m);
    const int p =
        pov.Type >= 0 && pov.Type < NUM_POV_TYPES ? static_cast<int>(pov.Type) : static_cast<int>(POV_OUTSIDE_FAR);
    HandheldNoise(&m, PovHandheldNoiseScale[p], true);
    // Chopper noise is off in tunnels and weakens with speed: full at rest, 0.6 at 15 m/s, 0.2
    // from 30 m/s.
    if (!AmIinATunnel(ViewID, 1))
        ChopperNoise(&m, PovHandheldChopperScale[p] * (1.0f - 0.8f * Clamp(pCar->mVelMag / 30.0f, 0.0f, 1.0f)), true);
    TerrainVelocityNoise(&m, pCar, PovVelocityNoiseScale[p], PovTerrainNoiseScale[p]);
    if (outside)
    {
        // Deliberate: with the car's tail against a wall the eye is pushed in over the car and lifted
        // clear of its own body (an avoidable too), so the view looks down onto the car until it moves.
        MinGapTopology(&m, &pCar->mGeomPos);
        if (!dipping)
            MinGapCars(&m, &pCar->mGeomPos, &pCar->mVelocity);
    }
    pCamera->SetCameraMatrix(m, dt);
}
