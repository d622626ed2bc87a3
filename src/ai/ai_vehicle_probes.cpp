// AIVehicle's road probes: the current and future road, the far-future point and the seek-ahead
// point, kept up lazily by road-walker searches with incremental slides between them.
#include "ai/ai_vehicle.h"
#include "ai/iperpetrator.h"
#include "ai/road_walker.h"
#include "physics/icollision_body.h"
#include "police/ipursuit.h"
#include "sim/isimable.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kProbeReach = 20.0f;   // m the current road may lie from the car and still slide
constexpr float kSlideMin = 0.05f;     // m below which a probe is not slid
constexpr float kFutureTime = 1.0f;    // s of travel to the future road
constexpr float kFutureMin = 2.0f;     // m
constexpr float kFarTime = 2.0f;       // s of travel to the far-future point
constexpr float kFarMin = 90.0f;       // m
constexpr float kSeekAheadTime = 7.8f; // s of travel the seek-ahead point lies beyond the future road
constexpr float kJerkSeekAheadScale = 0.4f;
constexpr float kSeekAheadExtra = 8.0f; // m
constexpr float kSeekAheadMax = 500.0f; // m
constexpr float kDirectionSpeed = 1.0f; // m/s from which the velocity gives the direction

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : v;
}

// Flat, to the right of the forward vector f.
UMath::Vector3 SideOf(const UMath::Vector3 &f)
{
    return Unit({f.z, 0.0f, -f.x});
}
} // namespace

const UMath::Vector3 &AIVehicle::GetFarFuturePosition()
{
    UpdateRoads();
    return mFarFuturePosition;
}

const UMath::Vector3 &AIVehicle::GetFarFutureDirection()
{
    UpdateRoads();
    return mFarFutureDirection;
}

WRoadNav *AIVehicle::GetCurrentRoad()
{
    UpdateRoads();
    return &mCurrentRoad;
}

WRoadNav *AIVehicle::GetFutureRoad()
{
    UpdateRoads();
    return &mFutureRoad;
}

bool AIVehicle::IsRacingForProbes() const
{
    IPerpetrator *perp = nullptr;
    return mIOwner != nullptr && mIOwner->QueryInterface(&perp) && perp != nullptr && perp->IsRacing();
}

void AIVehicle::UpdateRoads()
{
    if (Body() == nullptr || !WRoadNetwork::Exists())
        return;
    const float now = Sim::GetTime();
    const UMath::Vector3 &p = mCollisionBody != nullptr ? mCollisionBody->GetPosition() : GetPosition();
    const UMath::Vector3 o = Sub(mCurrentRoad.GetPosition(), p);
    const bool valid = std::sqrt(Dot(o, o)) < kProbeReach && mCurrentRoad.IsValid() && mFutureRoad.IsValid();
    if (valid && now - mRoadIncrementTimer < kRoadSlideInterval)
        return;
    const UMath::Vector3 &v = GetLinearVelocity();
    const float speed = std::sqrt(Dot(v, v));
    const bool racing = IsRacingForProbes();
    const bool raceFilter = racing && WRoadNetwork::IsRaceFilterValid();
    mCurrentRoad.SetRaceFilter(raceFilter);
    mFutureRoad.SetRaceFilter(raceFilter);
    if (valid && now - mRoadUpdateTimer < kRoadSearchInterval)
    {
        mRoadIncrementTimer = now;
        SlideRoads(speed, v);
        return;
    }
    SearchRoads(speed, v, racing);
}

// Moves the current road abreast of the car and the future road on by what the car gained on it.
void AIVehicle::SlideRoads(float speed, const UMath::Vector3 &velocity)
{
    const UMath::Vector3 &p = mCollisionBody != nullptr ? mCollisionBody->GetPosition() : GetPosition();
    const UMath::Vector3 f = Unit(mCurrentRoad.GetForwardVector());
    const UMath::Vector3 o = Sub(p, mCurrentRoad.GetPosition());
    const float lateral = Dot(SideOf(f), o), along = Dot(f, o);
    if (along > kSlideMin)
    {
        const float offset = mCurrentRoad.SnapToSelectableLane(mCurrentRoad.GetLaneOffset() + lateral);
        mCurrentRoad.ChangeLanes(offset, 0.0f);
        mCurrentRoad.IncNavPosition(along, f, 0.0f);
    }
    const UMath::Vector3 between = Sub(mFutureRoad.GetPosition(), mCurrentRoad.GetPosition());
    const float gap = speed - std::sqrt(Dot(between, between));
    if (gap <= kSlideMin)
        return;
    const UMath::Vector3 d = Unit(Sub(mFarFuturePosition, mFutureRoad.GetPosition()));
    const UMath::Vector3 ff = Unit(mFutureRoad.GetForwardVector());
    const UMath::Vector3 side = {ff.z, 0.0f, -ff.x};
    const float offset =
        mFutureRoad.SnapToSelectableLane(mFutureRoad.GetLaneOffset() + Dot(velocity, side) * gap / speed);
    mFutureRoad.ChangeLanes(offset, 0.0f);
    mFutureRoad.IncNavPosition(gap * Dot(d, ff), d, 0.0f);
}

void AIVehicle::SearchRoads(float speed, const UMath::Vector3 &velocity, bool racing)
{
    // A search is the freshest update there is, so it starts the slide interval too: a request
    // right after it finds nothing to do.
    mRoadUpdateTimer = mRoadIncrementTimer = Sim::GetTime();
    const UMath::Vector3 &p = mCollisionBody != nullptr ? mCollisionBody->GetPosition() : GetPosition();
    const UMath::Vector3 dir = speed >= kDirectionSpeed
                                   ? UMath::Vector3{velocity.x / speed, velocity.y / speed, velocity.z / speed}
                                   : GetForwardVector();
    // Taken as maxima rather than speed x max(min / speed, time), which is not a number at rest.
    const float futureDist = std::max(kFutureMin, speed * kFutureTime);
    const float farDist = std::max(kFarMin, speed * kFarTime);
    road_walker walker;
    walker.set_race_routes(racing);
    if (!walker.walk_road(p, dir, futureDist, farDist, mLastFutureSegment, mLastFutureNodeInd))
        return;
    const bool raceFilter = racing && WRoadNetwork::IsRaceFilterValid();
    for (WRoadNav *nav : {&mCurrentRoad, &mFutureRoad})
    {
        nav->SetRaceFilter(raceFilter);
        nav->SetTrafficFilter(false);
        nav->SetCopFilter(false);
    }
    walker.get_best_start_spot().init_nav(mCurrentRoad);
    walker.get_best_future_spot().init_nav(mFutureRoad);
    mLastFutureSegment = static_cast<short>(mFutureRoad.GetSegmentInd());
    mLastFutureNodeInd = static_cast<short>(mFutureRoad.GetNodeInd());
    WRoadNav target;
    walker.get_best_target_spot().init_nav(target);
    mFarFuturePosition = target.GetPosition();
    mFarFutureDirection = Unit(target.GetForwardVector());
}

const UMath::Vector3 &AIVehicle::GetSeekAheadPosition()
{
    UpdateRoads();
    const float now = Sim::GetTime();
    if (now - mSeekAheadTimer <= kRoadSearchInterval || !WRoadNetwork::Exists())
        return mSeekAheadPosition;
    const bool racing = IsRacingForProbes();
    WRoadNav nav;
    nav.InitFromOtherNav(mFutureRoad, false);
    nav.SetRaceFilter(racing && WRoadNetwork::IsRaceFilterValid());
    nav.SetLaneType(WRoadNav::kLaneCop);
    const int segment = mCurrentRoad.GetSegmentInd();
    const bool copsConsider = mCurrentRoad.IsValid() && segment >= 0 &&
                              static_cast<unsigned int>(segment) < WRoadNetwork::GetNumSegments() &&
                              WRoadNetwork::GetSegment(static_cast<unsigned int>(segment)).ShouldCopsConsider();
    nav.SetCopFilter(!racing && copsConsider);
    nav.SetPathType(WRoadNav::kPathCop);
    nav.SetNavType(WRoadNav::kTypeDirection);
    if (nav.IsValid())
    {
        mSeekAheadTimer = now;
        const float k =
            mPursuit != nullptr && mPursuit->GetIsAJerk() ? kSeekAheadTime * kJerkSeekAheadScale : kSeekAheadTime;
        const UMath::Vector3 &v = GetLinearVelocity();
        const float distance = std::min(std::sqrt(Dot(v, v)) * k + kSeekAheadExtra, kSeekAheadMax);
        nav.IncNavPosition(distance, UMath::Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
        mSeekAheadPosition = nav.GetPosition();
    }
    return mSeekAheadPosition;
}
