// AIVehicle's navigators and world queries: navigator resets, drivability, wall feelers, the
// collision navigator, path distance and the avoidance grid's question.
#include "ai/ai_steer.h"
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "world/wcollision_mgr.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kQueryLift = 0.5f;        // m both ends of a drivability query are raised
constexpr float kEndHitDistSq = 0.5f;     // m^2 around the far end within which a hit does not count
constexpr float kNavPredictTime = 0.65f;  // s ahead the drivability probe starts
constexpr float kTrailMargin = 30.0f;     // m around the cookie trail the target may lie
constexpr float kFeelerSpread = 0.25f;    // sideways part of a feeler's direction
constexpr float kFeelerReach = 2.5f;      // m beyond the body radius a feeler reaches at least
constexpr float kFeelerSpeedTime = 0.25f; // s of ground-plane speed a feeler reaches beyond the radius
constexpr float kLookAheadMax = 15.0f;    // m
constexpr float kLookAheadNose = 7.5f;    // m beyond the body's front
constexpr unsigned int kBarrierQuery = 2; // the check flags of the AI's world queries

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 AddScaled(const UMath::Vector3 &a, const UMath::Vector3 &b, float s)
{
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : UMath::Vector3{0.0f, 0.0f, 0.0f};
}

UMath::Vector4 Point(const UMath::Vector3 &p, float lift)
{
    return {p.x, p.y + lift, p.z, 1.0f};
}
} // namespace

// ---- Navigator resets ----

void AIVehicle::ResetDriveToNav(eLaneSelection selection)
{
    if (Body() != nullptr && mVehicle != nullptr)
    {
        UMath::Vector3 heading = GetForwardVector();
        mVehicle->ComputeHeading(&heading);
        mDriveToNav->InitAtPoint(GetPosition(), heading, selection == SELECT_CENTER_LANE, 1.0f);
        mDriveToNav->CancelPathFinding();
        if (selection == SELECT_VALID_LANE && mDriveToNav->IsValid())
            mDriveToNav->SnapToSelectableLane();
    }
    UpdateRoadNavInfo();
}

// Puts the car where the drive navigator stands. A navigator that found no road has no place to
// give, so the car is left where it is rather than moved to a stale point.
bool AIVehicle::PlaceOnNav()
{
    bool placed = false;
    if (mVehicle != nullptr && mDriveToNav->IsValid())
        placed = mVehicle->SetVehicleOnGround(mDriveToNav->GetPosition(), mDriveToNav->GetForwardVector());
    UpdateRoadNavInfo();
    return placed;
}

bool AIVehicle::ResetVehicleToRoadNav(WRoadNav *navigator)
{
    if (navigator == nullptr)
        return false;
    mDriveToNav->InitFromOtherNav(*navigator, false);
    return PlaceOnNav();
}

bool AIVehicle::ResetVehicleToRoadNav(short segment, char lane, float timeStep)
{
    mDriveToNav->InitAtSegment(segment, lane, timeStep);
    return PlaceOnNav();
}

bool AIVehicle::ResetVehicleToRoadPos(const UMath::Vector3 &position, const UMath::Vector3 &forward)
{
    mDriveToNav->InitAtPoint(position, forward, false, 1.0f);
    const bool placed = mVehicle != nullptr && mVehicle->SetVehicleOnGround(position, forward);
    UpdateRoadNavInfo();
    return placed;
}

void AIVehicle::UpdateRoadNavInfo()
{
    if (!mDriveToNav->IsValid() || Body() == nullptr)
        return;
    const UMath::Vector3 &position = GetPosition();
    const UMath::Vector3 probe = AddScaled(position, GetLinearVelocity(), kNavPredictTime);
    mDrivableToNav = !WorldCollision(probe, mDriveToNav->GetPosition());
    mDirToNav = Unit(Sub(mDriveToNav->GetPosition(), position));
}

// ---- World queries ----

bool AIVehicle::WorldCollision(const UMath::Vector3 &pos, const UMath::Vector3 &dest) const
{
    const UMath::Vector3 d = Sub(dest, pos);
    if (Dot(d, d) > kMaxQueryDistance * kMaxQueryDistance)
        return true;
    const UMath::Vector4 segment[2] = {Point(pos, kQueryLift), Point(dest, kQueryLift)};
    WCollisionMgr world(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    if (!world.CheckHitWorld(segment, info, kBarrierQuery))
        return false;
    const UMath::Vector3 hit = {info.fCollidePt.x, info.fCollidePt.y, info.fCollidePt.z};
    const UMath::Vector3 end = {segment[1].x, segment[1].y, segment[1].z};
    const UMath::Vector3 e = Sub(hit, end);
    return Dot(e, e) > kEndHitDistSq;
}

void AIVehicle::UpdateTargeting()
{
    if (mTarget != nullptr && mTarget->IsValid() && Body() != nullptr)
        mDrivableToTargetPos = !WorldCollision(GetPosition(), mTarget->GetPosition());
}

bool AIVehicle::GetWorldAvoidanceInfo(float, UMath::Vector3 &leftNormal, UMath::Vector3 &rightNormal) const
{
    leftNormal = {0.0f, 0.0f, 0.0f};
    rightNormal = {0.0f, 0.0f, 0.0f};
    if (IsTransmissionReversing())
        return false;
    const IRigidBody *body = Body();
    if (body == nullptr)
        return false;
    const UMath::Vector3 &position = GetPosition();
    const UMath::Vector3 forward = GetForwardVector();
    const UMath::Vector3 right = GetRightVector();
    const UMath::Vector3 dimension = body->GetDimension();
    const float radius = body->GetRadius();
    const float length = std::max(radius + kFeelerReach, radius + kFeelerSpeedTime * body->GetSpeedXZ());
    bool hit = false;
    for (int side = -1; side <= 1; side += 2)
    {
        const float s = static_cast<float>(side);
        const UMath::Vector3 corner = AddScaled(AddScaled(position, right, s * dimension.x), forward, dimension.z);
        const UMath::Vector3 direction = Unit(AddScaled(forward, right, s * kFeelerSpread));
        const UMath::Vector4 segment[2] = {Point(corner, 0.0f), Point(AddScaled(corner, direction, length), 0.0f)};
        WCollisionMgr world(0, 3);
        WCollisionMgr::WorldCollisionInfo info;
        if (!world.CheckHitWorld(segment, info, kBarrierQuery))
            continue;
        (side < 0 ? leftNormal : rightNormal) = {info.fNormal.x, info.fNormal.y, info.fNormal.z};
        hit = true;
    }
    return hit;
}

WRoadNav *AIVehicle::GetCollNav(const UMath::Vector3 &forward, float predictTime)
{
    mCollNav->SetNavType(WRoadNav::kTypeDirection);
    UMath::Vector3 point = GetPosition();
    if (predictTime > 0.0f)
    {
        const UMath::Vector3 heading = GetForwardVector();
        const float angle = VU0_Atan2(heading.x, heading.z) * 2.0f * kPi;
        AI::Math::PredictPosition(predictTime, GetPosition(), heading, angle, GetLinearVelocity(),
                                  GetAngularVelocity().y, point);
    }
    mCollNav->InitAtPoint(point, forward, false, 0.0f);
    return mCollNav;
}

float AIVehicle::GetLookAhead()
{
    const IRigidBody *body = Body();
    if (body == nullptr)
        return kLookAheadNose;
    return std::min(kLookAheadMax, std::max(body->GetDimension().z + kLookAheadNose, 0.5f * body->GetSpeedXZ()));
}

float AIVehicle::GetPathDistanceRemaining()
{
    if (mDriveToNav == nullptr)
        return 0.0f;
    const UMath::Vector3 &position = GetPosition();
    const float remaining = mDriveToNav->GetPathDistanceRemaining();
    // The leg from the car runs along the navigator's heading: once the look-ahead navigator has
    // rounded a corner the car has not, that leg drops out, so a racer's completion (and the
    // leader board's gap) leaps by the look-ahead at each corner and holds till the car turns.
    if (remaining != 0.0f)
        return remaining + Dot(Sub(mDriveToNav->GetPosition(), position), Unit(mDriveToNav->GetForwardVector()));
    if (mTarget != nullptr && mTarget->IsValid() &&
        mDriveToNav->IsPointInCookieTrail(mTarget->GetPosition(), kTrailMargin))
        return std::max(0.0f, Dot(Sub(mTarget->GetPosition(), position), Unit(mTarget->GetDirection())));
    return 0.0f;
}

bool AIVehicle::OnUpdateAvoidable(UMath::Vector3 &position, float &sweep)
{
    const IRigidBody *body = Body();
    if (mAvoidableRadius <= 0.0f || mVehicle == nullptr || !mVehicle->IsActive() || body == nullptr)
        return false;
    position = body->GetPosition();
    sweep = std::max(mAvoidableRadius, 2.0f * body->GetSpeed());
    return true;
}
