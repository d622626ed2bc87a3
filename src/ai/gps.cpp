#include "ai/gps.h"

#include "base/bmath.h"
#include "base/bvector.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "events/event_catalogue.h"
#include "gameplay/inis.h"
#include "main/timer.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/models.h"
#include "render/render_target.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "ui/fe_manager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

constexpr float kDefaultMaxDeviation = 200.0f; // m
constexpr float kMinMaxDeviation = 0.1f;       // m: anything less asks for the default
constexpr float kDeviationEpsilon = 0.000001f; // m
constexpr float kMinPathDist = 20.0f;          // m ahead at rest
constexpr float kMaxPathDist = 80.0f;          // m ahead from 80/3 m/s up
constexpr float kPathDistPerSpeed = 3.0f;      // m per m/s: three seconds of travel
constexpr float kPathDistRate = 10.0f;         // m/s the guidance point may move toward its distance
constexpr float kArrivalDistance = 30.0f;      // m
constexpr float kPulseRate = 1.5f;             // turns of the pulse per second
constexpr float kPulseStray = 2.0f;            // more turns per second at full deviation
constexpr float kPulseSize = 0.1f;             // of the arrow's size
constexpr float kArrowSize = 0.2f;             // m along each axis
constexpr float kArrowDistance = 2.0f;         // m in front of the eye, before the field of view
constexpr float kMirrorDepth = 1.5f;           // further out when the mirror takes the screen's top
constexpr float kMinTurnShare = 0.125f;        // turns per second for the smallest gap
constexpr float kCameraSpeedFloor = 5e-11f;    // (m/s)^2 taken as still

Sim::IActivity::Prototype gGpsPrototype(UCrc32("Gps"), &Gps::Construct);

IVehicle *PlayerCar()
{
    return IVehicle::First(VEHICLE_PLAYERS);
}

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_sqrt(VU0_v3distancesquare(a, b));
}

UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    UMath::Vector3 out;
    VU0_v3unit(v, out);
    return out;
}

// The simulation's (x, y, z) in render axes: (z, -x, y).
bVector3 ToRender(const UMath::Vector3 &v)
{
    return bVector3(v.z, -v.x, v.y);
}

// The angle in radians wrapped into [-pi, pi].
float WrapAngle(float angle)
{
    while (angle > kPi)
        angle -= kTwoPi;
    while (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

bool RearviewOn()
{
    // No front-end database (no profiles yet): the setting's default.
    if (FEDatabase == nullptr)
        return GameplaySettings{}.RearviewOn;
    return FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.RearviewOn;
}
} // namespace

Gps::Gps()
    : Sim::Activity(0), UTL::Collections::Singleton<Gps>(this), mTarget{0.0f, 0.0f, 0.0f},
      mTask(nullptr), mPosition{0.0f, 0.0f, 0.0f}, mArrowModel(nullptr), mDirection{0.0f, 0.0f, 0.0f}, mState(GPS_DOWN),
      mRoadNav(), mPathDist(kMinPathDist), mDrawn(false), mAngle(0.0f), mScale(0.0f),
      mMaxDeviation(kDefaultMaxDeviation), mDeviation(0.0f)
{
    mArrowModel = new eModel;
    if (mArrowModel != nullptr)
        mArrowModel->Init(bStringHash("MARKER_DIRECTION_AID"));
    mTask = AddTask(UCrc32("WorldUpdate"), 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
    Sim::ProfileTask(mTask, "GPS");
    mRoadNav.SetNavType(WRoadNav::kTypePath);
    mRoadNav.SetPathType(WRoadNav::kPathGPS);
    mRoadNav.SetLaneType(WRoadNav::kLaneRacing);
}

Gps::~Gps()
{
    mRoadNav.CancelPathFinding();
    RemoveTask(mTask);
    mTask = nullptr;
    if (mArrowModel != nullptr)
    {
        mArrowModel->UnInit();
        delete mArrowModel;
        mArrowModel = nullptr;
    }
}

Sim::IActivity *Gps::Construct(Sim::Param)
{
    Gps *gps = Get();
    if (gps == nullptr)
        gps = new Gps();
    return gps;
}

void *Gps::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "Gps");
}

void Gps::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned int>(size), "Gps");
}

bool Gps::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mTask)
        return false;
    Update(dT);
    return true;
}

bool Gps::Engage(const UMath::Vector3 &target, float maxDeviation)
{
    mState = GPS_DOWN;
    mTarget = target;
    mRoadNav.CancelPathFinding();
    mDrawn = false;
    mDeviation = 0.0f;
    mScale = 0.0f;
    mMaxDeviation = maxDeviation >= kMinMaxDeviation ? maxDeviation : kDefaultMaxDeviation;

    IVehicle *car = PlayerCar();
    ICollisionBody *body = nullptr;
    if (car == nullptr || !car->QueryInterface(&body))
        return false;
    mRoadNav.SetNavType(WRoadNav::kTypePath);
    mRoadNav.SetPathType(WRoadNav::kPathGPS);
    mRoadNav.SetLaneType(WRoadNav::kLaneRacing);
    mRoadNav.InitAtPoint(body->GetPosition(), body->GetForwardVector(), true, 1.0f);
    if (!mRoadNav.IsValid())
        return false;
    if (!mRoadNav.FindPathNow(mTarget, nullptr, nullptr) || !mRoadNav.OnPath())
        return false;
    mPosition = mRoadNav.GetPosition();
    mDirection = Unit(mRoadNav.GetForwardVector());
    mState = GPS_TRACKING;
    mPathDist = kMinPathDist;
    return true;
}

void Gps::Update(float dT)
{
    if (mState == GPS_DOWN)
        return;
    IVehicle *car = PlayerCar();
    ISimable *simable = car != nullptr ? car->GetSimable() : nullptr;
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (body == nullptr)
    {
        mState = GPS_DOWN;
        return;
    }
    const UMath::Vector3 position = body->GetPosition();
    UMath::Vector3 heading;
    car->ComputeHeading(&heading);
    if (!JoinPath(position, heading))
    {
        new EGPSLost();
        mState = GPS_DOWN;
        return;
    }
    AdvanceGuidancePoint(body->GetLinearVelocity(), dT);
    if (Distance(position, mTarget) < kArrivalDistance)
    {
        new EGPSFinished();
        mState = GPS_DOWN;
        return;
    }
    if (!MeasureDeviation(position))
    {
        new EGPSLost();
        mState = GPS_DOWN;
    }
}

// On the planned path (tracking), or joined back to it at its nearest point (searching); false
// when it cannot be rejoined.
bool Gps::JoinPath(const UMath::Vector3 &position, const UMath::Vector3 &heading)
{
    mRoadNav.SetNavType(WRoadNav::kTypePath);
    mRoadNav.InitAtPoint(position, heading, true, 1.0f);
    if (mRoadNav.OnPath())
    {
        mState = GPS_TRACKING;
        return true;
    }
    mState = GPS_SEARCHING;
    mRoadNav.InitAtPath(position, true);
    return mRoadNav.IsValid();
}

// The guidance point three seconds of travel ahead, within 20 to 80 m, moving at most 10 m/s.
void Gps::AdvanceGuidancePoint(const UMath::Vector3 &velocity, float dT)
{
    const UMath::Vector3 pathDir = Unit(mRoadNav.GetForwardVector());
    const float speed = VU0_v3dotprod(velocity, pathDir);
    const float desired = std::clamp(kPathDistPerSpeed * speed, kMinPathDist, kMaxPathDist);
    const float move = kPathDistRate * dT;
    mPathDist = mPathDist < desired ? std::min(mPathDist + move, desired) : std::max(mPathDist - move, desired);
    mRoadNav.IncNavPosition(mPathDist, pathDir, 0.0f);
    mPosition = mRoadNav.GetPosition();
    mDirection = Unit(mRoadNav.GetForwardVector());
}

// Only a car off the path is measured; false when its guidance point lies too far away.
bool Gps::MeasureDeviation(const UMath::Vector3 &position)
{
    mDeviation = 0.0f;
    if (!(mMaxDeviation > kDeviationEpsilon) || mState != GPS_SEARCHING)
        return true;
    const float deviation = Distance(mPosition, position);
    if (deviation > mMaxDeviation)
        return false;
    mDeviation = deviation / mMaxDeviation;
    return true;
}

bool Gps::ShouldRender(const eView *view) const
{
    if (view == nullptr || view->ID != EVIEW_PLAYER1 || INIS::Exists() || FEManager::Get()->mPauseRequests > 0)
        return false;
    if (mState == GPS_DOWN || mArrowModel == nullptr || view->pCamera == nullptr)
        return false;
    const CameraMover *mover = view->GetCameraMover();
    return mover != nullptr && mover->GetType() == CM_DRIVE_CUBIC;
}

// The pulse quickens as the car strays while searching and dies away while tracking; the
// arrow's size factor.
float Gps::UpdatePulse(float dT)
{
    if (mState == GPS_SEARCHING)
        mScale = bFMod(mScale + dT * (kPulseStray * mDeviation + kPulseRate), 1.0f);
    else
        mScale = std::max(mScale - kPulseRate * dT, 0.0f);
    return 1.0f + kPulseSize * bSin(kTwoPi * mScale);
}

// A little above the centre of the screen in front of the eye, in world (render) axes.
bool Gps::ArrowPosition(eView *view, bVector3 &position) const
{
    Camera *camera = view->pCamera;
    unsigned short half = static_cast<unsigned short>(camera->GetFieldOfView() / 2);
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
        half = static_cast<unsigned short>(half / 2);
    const float d = kArrowDistance * bCos(half);
    const unsigned short a = static_cast<unsigned short>(-(half / 2));
    const float depth = eGetCurrentViewMode() == EVIEWMODE_ONE_RVM && RearviewOn() ? kMirrorDepth : 1.0f;
    const bVector3 local(0.0f, d * bSin(a), d * bCos(a) * depth);
    bMatrix4 cameraToWorld;
    // A degenerate camera matrix places nothing.
    if (!eInvertMatrix(&cameraToWorld, camera->GetCameraMatrix()))
        return false;
    eMulVector(&position, &cameraToWorld, &local);
    return true;
}

// Toward desired (radians) by the shorter way, faster for a wider gap; the first draw after an
// engage points the right way at once.
void Gps::TurnArrow(float desired, float dT)
{
    if (!mDrawn)
    {
        mAngle = desired;
        return;
    }
    const float diff = WrapAngle(desired - mAngle);
    const float gap = std::fabs(diff);
    const float step = dT * kTwoPi * (kMinTurnShare + (1.0f - kMinTurnShare) * std::clamp(gap / kPi, 0.0f, 1.0f));
    if (gap <= step)
        mAngle = desired;
    else
        mAngle += diff > 0.0f ? step : -step;
    mAngle = WrapAngle(mAngle);
}

void Gps::Render(eView *view)
{
    if (!ShouldRender(view))
        return;
    Camera *camera = view->pCamera;
    const bVector3 *cameraVelocity = camera->GetVelocityPosition();
    const float cameraSpeedSquare = cameraVelocity->x * cameraVelocity->x + cameraVelocity->y * cameraVelocity->y +
                                    cameraVelocity->z * cameraVelocity->z;
    const float cameraSpeed = cameraSpeedSquare > kCameraSpeedFloor ? bSqrt(cameraSpeedSquare) : 0.0f;
    const float dT = RealTimeElapsed;
    const float size = kArrowSize * UpdatePulse(dT);

    // One second of camera travel further along the path.
    UMath::Vector3 spot;
    VU0_v3scaleadd(mDirection, cameraSpeed, mPosition, spot);
    const bVector3 pointAt = ToRender(spot);
    bVector3 position;
    if (!ArrowPosition(view, position))
        return;

    // The heading runs from the spot to the arrow, as the arrow model's axes are built.
    bVector2 flat(position.x - pointAt.x, position.y - pointAt.y);
    bNormalize(&flat, &flat);
    TurnArrow(std::atan2(flat.y, flat.x), dT);

    bMatrix4 *matrix = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (matrix == nullptr)
        return; // the frame's memory is spent: no arrow this frame
    const bVector3 up(0.0f, 0.0f, 1.0f);
    const bVector3 forward(std::cos(mAngle), std::sin(mAngle), 0.0f);
    bVector3 left, top;
    bCross(&left, &up, &forward);
    bNormalize(&left, &left);
    bCross(&top, &forward, &left);
    bNormalize(&top, &top);
    matrix->v0 = bVector4(forward.x * size, forward.y * size, forward.z * size, 0.0f);
    matrix->v1 = bVector4(left.x * size, left.y * size, left.z * size, 0.0f);
    matrix->v2 = bVector4(top.x * size, top.y * size, top.z * size, 0.0f);
    matrix->v3 = bVector4(position.x, position.y, position.z, 1.0f);
    view->Render(mArrowModel, matrix, nullptr, 0, nullptr);
    mDrawn = true;
}

UMath::Vector3 gGPSDestination = {0.0f, 0.0f, 0.0f};

bool GPS_Engage(const UMath::Vector3 &target, float maxDeviation)
{
    Gps *gps = Gps::Get();
    return gps != nullptr && gps->Engage(target, maxDeviation);
}

void GPS_Disengage()
{
    if (Gps *gps = Gps::Get())
        gps->Disengage();
}

bool GPS_IsEngaged()
{
    const Gps *gps = Gps::Get();
    return gps != nullptr && gps->GetState() != Gps::GPS_DOWN;
}

void RenderGpsArrows(eView *view)
{
    if (Gps *gps = Gps::Get())
        gps->Render(view);
}
