/*
 * Plans a camera move once, when the mover is built, and then only plays it back. Init fills three
 * sets of control points from the camera's present pose, so each curve first stands still; a found
 * cop then bends the look curve and, if there is room, the eye curve. PlanZoom has to follow,
 * because it measures between the end points of those two. Update advances one parameter per curve
 * and hands the results to the camera. The curves point into matrices of the same object, so a
 * copied mover would still read those of its source.
 */
#include "camera/track_cop_camera_mover.h"

#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_ai.h"
#include "camera/camera_axes.h"
#include "camera/track_car_camera_mover.h"
#include "hud/hide_hud_entry.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit_ai.h"
#include "render/render_maths.h"
#include "sim/isimable.h"
#include "ui/fe_manager.h"

#include <cmath>

namespace
{
constexpr float kMaxPursuerDistance = 300.0f; // m from the followed car
constexpr float kEyeBeyondCar = 5.0f;         // m past the car, away from the cop
constexpr float kMinHorizontal = 0.1f;        // m
constexpr float kMaxEyeHeight = 2.25f;        // m above the target, before the lift
constexpr float kEyeLift = 0.25f;             // m
constexpr float kZoomSize = 3.0f;             // m kept on screen
constexpr unsigned short kMinFov = 1000;
constexpr unsigned short kMaxFov = 13100;

float AngleToDegrees(int angle)
{
    return static_cast<float>(angle * 360) / 65536.0f;
}

void SetRows(bMatrix4 *m, const bVector3 &v)
{
    for (int i = 0; i < 4; ++i)
        (*m)[i] = bVector4(v.x, v.y, v.z, 1.0f);
}

bVector3 Row(const bMatrix4 &m, int i)
{
    return bVector3(m[i].x, m[i].y, m[i].z);
}

void SetRow(bMatrix4 *m, int i, const bVector3 &v)
{
    (*m)[i] = bVector4(v.x, v.y, v.z, 1.0f);
}

// The pursuit AI of an active cop car chasing target and seeing it this moment, or null.
IPursuitAI *ChasingCop(IVehicle *vehicle, unsigned int target)
{
    if (!vehicle->IsActive() || vehicle->GetVehicleClass() != VehicleClass::CAR)
        return nullptr;
    IVehicleAI *ai = nullptr;
    IPursuitAI *pursuit = nullptr;
    if (!vehicle->QueryInterface(&ai) || !vehicle->QueryInterface(&pursuit))
        return nullptr;
    const AITarget *aim = ai->GetTarget();
    // The checks run left to right, so the target's object is asked for its id only once it is
    // known to exist. Cars are matched by world id, not by pointer.
    if (aim == nullptr || !aim->IsValid() || aim->GetSimable() == nullptr || aim->GetSimable()->GetWorldID() != target)
        return nullptr;
    return pursuit->GetInPursuit() && pursuit->GetTimeSinceTargetSeen() <= 0.0f ? pursuit : nullptr;
}
} // namespace

Bezier::Bezier() : pControlPoints(nullptr)
{
    mBasis[0] = bVector4(1.0f, -3.0f, 3.0f, -1.0f);
    mBasis[1] = bVector4(0.0f, 3.0f, -6.0f, 3.0f);
    mBasis[2] = bVector4(0.0f, 0.0f, 3.0f, -3.0f);
    mBasis[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

void Bezier::GetPoint(bVector3 *out, float t) const
{
    if (pControlPoints == nullptr)
        return;
    // The basis is written in powers of s = 1 - t. At t = 0 the weights are 1, 0, 0, 0; at t = 0.5
    // they are 0.125, 0.375, 0.375, 0.125. They add up to 1, so four equal points give a curve
    // that stands still.
    const float s = 1.0f - t;
    const float powers[4] = {s * s * s, s * s, s, 1.0f};
    float w[4];
    for (int j = 0; j < 4; ++j)
        w[j] =
            powers[0] * mBasis[0][j] + powers[1] * mBasis[1][j] + powers[2] * mBasis[2][j] + powers[3] * mBasis[3][j];
    const bMatrix4 &p = *pControlPoints;
    *out = Row(p, 0) * w[0] + Row(p, 1) * w[1] + Row(p, 2) * w[2] + Row(p, 3) * w[3];
}

TrackCopCameraMover::TrackCopCameraMover(int view, CameraAnchor *car, bool focusEffects)
    : CameraMover(view, CM_TRACK_COP), ZoomSplineParam(0.0f), EyeSplineParam(0.0f), LookSplineParam(0.0f),
      CarToFollow(car), FocalDistCubic(0.0f, 1.0f), FocusEffects(focusEffects), bRenderCarPOV(true)
{
    bIdentity(&ZoomVerts);
    bIdentity(&EyeVerts);
    bIdentity(&LookVerts);
    FocalDistCubic.SetFlags(1);
    Init();
}

TrackCopCameraMover::~TrackCopCameraMover()
{
    RestoreTrackedCamera(pCamera);
    sIdleSim = false;
}

bVector3 *TrackCopCameraMover::GetTarget()
{
    if (CarToFollow != nullptr)
        return &CarToFollow->mGeomPos;
    return CameraMover::GetPosition();
}

bool TrackCopCameraMover::FindPursuitVehiclePosition(bVector3 *out)
{
    if (CarToFollow == nullptr)
        return false;
    const bVector3 &car = *CarToFollow->GetGeometryPosition();
    // Starting at the limit lets one test check both range and nearness. A cop at exactly 300 m is
    // left out, and of two at the same distance the first in the list wins. Without a match, out
    // is not written.
    float best = kMaxPursuerDistance;
    bool found = false;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (ChasingCop(vehicle, CarToFollow->GetWorldID()) == nullptr)
            continue;
        const bVector3 cop = SimToWorldSpace(vehicle->GetPosition());
        if (IsSomethingInBetween(&cop, &car))
            continue;
        const float d = bDistBetween(&cop, &car);
        if (d < best)
        {
            best = d;
            *out = cop;
            found = true;
        }
    }
    return found;
}

void TrackCopCameraMover::PlanEye(const bVector3 &c)
{
    const bVector3 position = *pCamera->GetPosition();
    const bVector3 target = *pCamera->GetTarget();
    const bVector3 a = position - target;
    const bVector3 b = target - c;
    // The floor prevents a division by zero when the cop is straight above or below. With b = (30,
    // 40, 0), h is 50 and the eye goes 5 * 30 / 50 = 3 m and 5 * 40 / 50 = 4 m beyond the target.
    const float h = std::fmax(std::sqrt(b.x * b.x + b.y * b.y), kMinHorizontal);
    const float z = std::fmin(std::fmax(b.z, a.z), kMaxEyeHeight) + kEyeLift;
    const bVector3 eye = target + bVector3(kEyeBeyondCar * b.x / h, kEyeBeyondCar * b.y / h, z);
    const bVector3 e = eye - target;
    const float lengths = bLength(&a) * bLength(&e);
    const float k = lengths > 0.0f ? bDot(&a, &e) / lengths : 1.0f;
    // A cop on the camera's side needs no swing: the eye stays.
    if (k >= 0.0f)
        return;
    // With k below 0, f lies above 0.5 and reaches 1 for an eye on the exact opposite side. Both
    // inner points are pushed to the same side: for a = (-5, 0) and e = (5, 0) each moves by 5
    // along -y, so the curve passes beside the target and not through it.
    float f = (1.0f - k) * 0.5f;
    if (CrossXY(a, e) < 0.0f)
        f = -f;
    const bVector3 p1 = position + bVector3(-a.y * f, a.x * f, 0.0f);
    const bVector3 p2 = eye + bVector3(e.y * f, -e.x * f, 0.0f);
    // A blocked inner point drops only the swing: the eye curve keeps its four equal points, while
    // Init still turns the look point to the cop.
    if (IsSomethingInBetween(&p1, &target) || IsSomethingInBetween(&p2, &target))
        return;
    SetRow(&EyeVerts, 1, p1);
    SetRow(&EyeVerts, 2, p2);
    SetRow(&EyeVerts, 3, eye);
}

void TrackCopCameraMover::PlanZoom()
{
    const bVector3 eye = Row(EyeVerts, 3), look = Row(LookVerts, 3);
    const float d = std::fmax(bDistBetween(&eye, &look), 1.0f);
    const unsigned short a = bATan(d, kZoomSize);
    const float present = AngleToDegrees(pCamera->GetFieldOfView());
    float last = present;
    // An angle of 0 or 0x8000 leaves the zoom at its present value. Otherwise the angle is doubled
    // as an int, so it cannot wrap at 16 bits, and then clamped to 1000 to 13100 units, about 5.5
    // to 72 degrees.
    if ((a & 0x7FFF) != 0)
    {
        const int fov = 2 * static_cast<int>(a);
        last = AngleToDegrees(fov < kMinFov ? kMinFov : (fov > kMaxFov ? kMaxFov : fov));
    }
    // Three equal points and one new one make the change grow with the cube of t: at t = 0.5 only
    // an eighth of it is done.
    for (int i = 0; i < 3; ++i)
        ZoomVerts[i] = bVector4(present, present, present, 0.0f);
    ZoomVerts[3] = bVector4(last, last, last, 0.0f);
}

void TrackCopCameraMover::Init()
{
    sIdleSim = true;
    HideEverySingleHud();
    if (pCamera == nullptr)
        return;
    SetRows(&EyeVerts, *pCamera->GetPosition());
    SetRows(&LookVerts, *pCamera->GetTarget());
    bVector3 cop;
    const bool found = FindPursuitVehiclePosition(&cop);
    if (found)
    {
        PlanEye(cop);
        SetRow(&LookVerts, 3, cop);
    }
    PlanZoom();
    ZoomSpline.SetControlPoints(&ZoomVerts);
    EyeSpline.SetControlPoints(&EyeVerts);
    LookSpline.SetControlPoints(&LookVerts);
    StartTrackFocusPull(&FocalDistCubic);
    if (!FocusEffects)
    {
        pCamera->SetFocalDistance(0.0f);
        pCamera->SetDepthOfField(0.0f);
    }
    // The view's player drives the followed car, so its world id finds the right director; a car
    // without one (lost) names no director.
    if (!found && CarToFollow != nullptr && CarToFollow->GetWorldID() != 0)
        CameraAI::MaybeKillPursuitCam(CarToFollow->GetWorldID());
}

void TrackCopCameraMover::Update(float dt)
{
    if (pCamera == nullptr || FEManager::Get()->ShouldPauseSimulation(true))
        return;
    // At 60 updates a second the eye gains 1.275 / 60 = 0.02125 per call. The cap holds each curve
    // at its last point once it is done.
    EyeSplineParam = std::fmin(EyeSplineParam + kEyeRate * dt, 1.0f);
    LookSplineParam = std::fmin(LookSplineParam + kLookRate * dt, 1.0f);
    ZoomSplineParam = std::fmin(ZoomSplineParam + kLookRate * dt, 1.0f);
    bVector3 eye, look, zoom;
    EyeSpline.GetPoint(&eye, EyeSplineParam);
    LookSpline.GetPoint(&look, LookSplineParam);
    ZoomSpline.GetPoint(&zoom, ZoomSplineParam);
    if (Camera::StopUpdating == 0)
        pCamera->SetFieldOfView(static_cast<unsigned short>(static_cast<int>(zoom.x * 65536.0f) / 360));
    bMatrix4 view;
    eCreateLookAtMatrix(&view, eye, look, bVector3(0.0f, 0.0f, 1.0f));
    const float distance = bDistBetween(CarToFollow != nullptr ? CarToFollow->GetGeometryPosition() : &look, &eye);
    pCamera->SetTargetDistance(distance);
    UpdateTrackFocusPull(pCamera, &FocalDistCubic, distance, FocusEffects, dt);
    pCamera->SetCameraMatrix(view, dt);
}
