/*
 * Keeps one set of current orbit, roll, lens and look-point values, which Update advances and then
 * turns into a camera matrix each frame. SetDesiredOrientation copies the current values as the
 * start of a move and stores the goal; Update blends between the two with Ease and switches to
 * holding once the time is up. A speed setter called while holding switches to free control, where
 * the same start, goal and clock ease just roll, lens and look point. Speeds sent during a move
 * are dropped and must be sent again after it.
 */
#include "camera/select_car_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "render/ematrix.h"
#include "render/render_maths.h"

#include <cmath>

int CarGuysCamera = 0;

namespace
{
constexpr int kFreeControl = 1;
constexpr int kMove = 0;
constexpr int kHolding = 2;
// OrbitVAngle counts from straight down, so 90 is level with the origin and these limits keep the
// eye 4.5 to 20 degrees above it. At the smallest radius and angle that is 4.65 * sin(4.5), about
// 0.36 m up.
constexpr float kMinVAngle = 94.5f; // degrees
constexpr float kMaxVAngle = 110.0f;
constexpr float kMinRadius = 4.65f; // metres
constexpr float kMaxRadius = 6.65f;
constexpr float kZoomScale = 0.125f;
constexpr float kFreeControlEaseTime = 0.555f; // seconds
constexpr float kFreeControlFov = 45.0f;       // degrees
constexpr float kPi = 3.1415925f;

float Clamp(float v, float lo, float hi)
{
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}
float Blend(float start, float goal, float e)
{
    return (1.0f - e) * start + e * goal;
}
bVector3 Blend(const bVector3 &start, const bVector3 &goal, float e)
{
    return start + (goal - start) * e;
}
// Once each way, as the screens' angles never stray further.
float WrapDegrees(float a)
{
    if (a > 360.0f)
        a -= 360.0f;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}
} // namespace

SelectCarCameraMover::SelectCarCameraMover(int view)
    : CameraMover(view, CM_SELECT_CAR), ControlMode(kFreeControl), DramaticMode(0), LookingAtParts(0),
      RadiusSpeed(0.0f), OrbitVSpeed(0.0f), OrbitHSpeed(0.0f), Damping(10.0f), Periods(2), CurrentAnimationTime(0.0f),
      TotalAnimationTime(1.0f)
{
}

// The result may leave the 0 to 360 range on purpose, because Blend interpolates plain numbers.
// From 350 to 10 the candidates 10, 370 and -350 lie 340, 20 and 700 away, so 370 is returned and
// the move turns 20 degrees.
float SelectCarCameraMover::FindBestAngleGoal(float current, float goal)
{
    const float plus = goal + 360.0f;
    const float minus = goal - 360.0f;
    const float dGoal = std::fabs(goal - current);
    const float dPlus = std::fabs(plus - current);
    const float dMinus = std::fabs(minus - current);
    if (dPlus < dGoal && dPlus < dMinus)
        return plus;
    if (dMinus < dGoal && dMinus < dPlus)
        return minus;
    return goal;
}

void SelectCarCameraMover::SetDesiredOrientation(bVector3 &orbit, float roll, float fov, bVector3 &lookAt, float time,
                                                 float damping, int periods)
{
    ControlMode = kMove;
    // Must come before the FindBestAngleGoal calls, which measure from this start. A move asked
    // for during another one continues from where the camera is now.
    StartAnimCameraData = CurrentCameraData;
    GoalAnimCameraData = SelectCarCameraData{orbit.x, orbit.y, orbit.z, roll, fov, lookAt};
    GoalAnimCameraData.OrbitVAngle = FindBestAngleGoal(StartAnimCameraData.OrbitVAngle, GoalAnimCameraData.OrbitVAngle);
    GoalAnimCameraData.OrbitHAngle = FindBestAngleGoal(StartAnimCameraData.OrbitHAngle, GoalAnimCameraData.OrbitHAngle);
    GoalAnimCameraData.RollAngle = FindBestAngleGoal(StartAnimCameraData.RollAngle, GoalAnimCameraData.RollAngle);
    Damping = damping;
    Periods = periods;
    TotalAnimationTime = time;
    CurrentAnimationTime = 0.0f;
}

void SelectCarCameraMover::SetCurrentOrientation(bVector3 &orbit, float roll, float fov, bVector3 &lookAt)
{
    CurrentCameraData = SelectCarCameraData{orbit.x, orbit.y, orbit.z, roll, fov, lookAt};
}

void SelectCarCameraMover::SetSpeed(float *field, float speed)
{
    if (ControlMode == kMove)
        return;
    // Set up only on leaving the hold, so later calls in free control do not restart the ease;
    // even a speed of 0 ends the hold. Damping and Periods stay those of the last move.
    if (ControlMode == kHolding)
    {
        // Ease roll, lens and look point back to the free-control framing.
        StartAnimCameraData.RollAngle = CurrentCameraData.RollAngle;
        StartAnimCameraData.FOV = CurrentCameraData.FOV;
        StartAnimCameraData.LookAt = CurrentCameraData.LookAt;
        GoalAnimCameraData.RollAngle = FindBestAngleGoal(CurrentCameraData.RollAngle, 0.0f);
        GoalAnimCameraData.FOV = kFreeControlFov;
        GoalAnimCameraData.LookAt = bVector3(0.0f, 0.0f, 0.75f);
        CurrentAnimationTime = 0.0f;
        TotalAnimationTime = kFreeControlEaseTime;
    }
    *field = speed;
    ControlMode = kFreeControl;
}

void SelectCarCameraMover::SetVRotateSpeed(float speed)
{
    SetSpeed(&OrbitVSpeed, speed);
}
void SelectCarCameraMover::SetHRotateSpeed(float speed)
{
    SetSpeed(&OrbitHSpeed, speed);
}
void SelectCarCameraMover::SetZoomSpeed(float speed)
{
    SetSpeed(&RadiusSpeed, speed);
}

float SelectCarCameraMover::Ease() const
{
    // A total time of zero or a clock past the end counts as t = 1. The result is 0 at t = 0 and
    // practically 1 at t = 1, because the half period puts the cosine at a zero crossing. In
    // between it can overshoot: with Periods 2 and Damping 10, t2 = 0.4 gives about 1.018.
    float t = 1.0f;
    if (TotalAnimationTime > 0.0f && CurrentAnimationTime < TotalAnimationTime)
        t = CurrentAnimationTime / TotalAnimationTime;
    const float t2 = t * t;
    return 1.0f - expf(-Damping * t2) * cosf((static_cast<float>(Periods) + 0.5f) * kPi * t2);
}

void SelectCarCameraMover::Update(float dt)
{
    if (ControlMode != kHolding)
    {
        CurrentAnimationTime += dt;
        // The same test as in Ease, so the frame that ends the move also lands on the goal; a move
        // of zero seconds finishes in its first Update.
        const bool done = !(TotalAnimationTime > 0.0f && CurrentAnimationTime < TotalAnimationTime);
        const float e = Ease();
        SelectCarCameraData &c = CurrentCameraData;
        const SelectCarCameraData &s = StartAnimCameraData;
        const SelectCarCameraData &g = GoalAnimCameraData;
        if (ControlMode == kFreeControl)
        {
            // Speeds are per 1/60 s, so k is 1 at 60 frames a second and 2 at 30, which keeps the
            // turn rate independent of the frame rate.
            const float k = dt * 60.0f;
            c.OrbitHAngle += OrbitHSpeed * k;
            c.OrbitVAngle += OrbitVSpeed * k;
            c.Radius += RadiusSpeed * k * kZoomScale;
            if (CarGuysCamera == 0)
            {
                c.OrbitVAngle = Clamp(c.OrbitVAngle, kMinVAngle, kMaxVAngle);
                c.Radius = Clamp(c.Radius, kMinRadius, kMaxRadius);
            }
            c.RollAngle = Blend(s.RollAngle, g.RollAngle, e);
            c.FOV = Blend(s.FOV, g.FOV, e);
            c.LookAt = Blend(s.LookAt, g.LookAt, e);
            c.OrbitHAngle = WrapDegrees(c.OrbitHAngle);
        }
        else if (ControlMode == kMove)
        {
            c.OrbitVAngle = Blend(s.OrbitVAngle, g.OrbitVAngle, e);
            c.OrbitHAngle = Blend(s.OrbitHAngle, g.OrbitHAngle, e);
            c.Radius = Blend(s.Radius, g.Radius, e);
            c.RollAngle = Blend(s.RollAngle, g.RollAngle, e);
            c.FOV = Blend(s.FOV, g.FOV, e);
            c.LookAt = Blend(s.LookAt, g.LookAt, e);
            // Start and goal stay unwrapped, so this does not disturb the move: 365 is stored as
            // 5, and the next frame blends from 350 to 370 afresh.
            c.OrbitHAngle = WrapDegrees(c.OrbitHAngle);
            c.RollAngle = WrapDegrees(c.RollAngle);
            if (done)
                ControlMode = kHolding;
        }
    }
    bMatrix4 m;
    CreateCameraMatrix(&m, &CurrentCameraData);
    if (pCamera == nullptr)
        return;
    if (Camera::StopUpdating == 0)
    {
        pCamera->SetFieldOfView(CameraDegreesToAngle(CurrentCameraData.FOV));
        pCamera->SetTargetDistance(CurrentCameraData.Radius);
    }
    pCamera->SetCameraMatrix(m, dt);
}

void SelectCarCameraMover::CreateCameraMatrix(bMatrix4 *out, SelectCarCameraData *data)
{
    // The rotations and the radius build a world-to-camera transform about the origin; the
    // translation row of its inverse is the eye. Only that position is kept, since the final
    // matrix aims from it at LookAt, which need not be the origin.
    bIdentity(out);
    eRotateZ(out, out, CameraDegreesToAngle(data->OrbitHAngle));
    eRotateX(out, out, CameraDegreesToAngle(data->OrbitVAngle));
    const bVector3 radius(0.0f, 0.0f, data->Radius);
    eTranslate(out, out, &radius);
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, out);
    bVector3 eye(inverse[3].x, inverse[3].y, inverse[3].z);
    bVector3 up;
    ComputeBankedUpVector(&up, &eye, &data->LookAt, CameraDegreesToAngle(data->RollAngle));
    eCreateLookAtMatrix(out, eye, data->LookAt, up);
}
