/*
 * Each task step updates the flip timer, then looks for a reset zone. Only if no zone reset
 * happens does it either record the car's place in a short trail of cookies or test whether the
 * car must be put back. Zone resets and cookie resets both end in ResetTo, which places the car,
 * empties the trail and restarts the timer. The suspension and body interfaces are cached, may be
 * null, and are looked up again when their mechanic changes.
 */
#include "vehicle/reset_car.h"

#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "physics/icollision_body.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/rb_vehicle.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_surface.h"
#include "track/track_path.h"
#include "vehicle/isuspension.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"

#include <cmath>
#include <cstdint>

namespace
{
Behavior::Prototype gResetCarPrototype(UCrc32("ResetCar"), &ResetCar::Construct);

// Up-vector tests of a car lying on its side or roof.
constexpr float kFlippedUp = 0.5f;
// Shortest zone direction CheckZone accepts, which keeps its division by the length away from
// zero.
constexpr float kMinDirection = 0.000001f;
constexpr unsigned int kGroundPrimitives = 3;

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float DistSq(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const UMath::Vector3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return Dot(d, d);
}

// The track-path plane: (world z, -world x).
bVector2 ToTrack(const UMath::Vector3 &p)
{
    return bVector2(p.z, -p.x);
}

// Positive when o, a, b turn counter-clockwise, negative when clockwise, zero when b lies on the
// line through o and a: (0,0), (1,0), (0,1) gives 1.
float Cross(const bVector2 &o, const bVector2 &a, const bVector2 &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether the segments p0-p1 and q0-q1 cross (touching counts).
bool SegmentsCross(const bVector2 &p0, const bVector2 &p1, const bVector2 &q0, const bVector2 &q1)
{
    // Each segment's ends must lie on opposite sides of the other's line. For a path (0,0)-(2,0)
    // and a barrier (1,-1)-(1,1) the values are 2, -2, -2 and 2, so they cross.
    const float d1 = Cross(q0, q1, p0);
    const float d2 = Cross(q0, q1, p1);
    const float d3 = Cross(p0, p1, q0);
    const float d4 = Cross(p0, p1, q1);
    return ((d1 <= 0.0f && d2 >= 0.0f) || (d1 >= 0.0f && d2 <= 0.0f)) &&
           ((d3 <= 0.0f && d4 >= 0.0f) || (d3 >= 0.0f && d4 <= 0.0f));
}

// Heights are dropped, so an enabled barrier blocks the way however far above or below it the two
// points lie.
bool CrossesBarrier(const UMath::Vector3 &from, const UMath::Vector3 &to)
{
    const bVector2 a = ToTrack(from);
    const bVector2 b = ToTrack(to);
    for (int i = 0; i < TheTrackPathManager.GetNumBarriers(); ++i)
    {
        const TrackPathBarrier *barrier = TheTrackPathManager.GetBarrier(i);
        if (barrier->Enabled != 0 && SegmentsCross(a, b, barrier->Points[0], barrier->Points[1]))
            return true;
    }
    return false;
}

bool IsNullSurface(const Attrib::Collection *surface)
{
    return surface == nullptr || surface == SimSurface::kNull.GetConstCollection();
}

unsigned int HandleOf(const ISimable *simable)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(simable->GetInstanceHandle()));
}
} // namespace

Behavior *ResetCar::Construct(const BehaviorParams &params)
{
    return new ResetCar(params);
}

ResetCar::ResetCar(const BehaviorParams &params)
    : VehicleBehavior(params, 1), IResetable(params.fowner), mFlippedOver(0.0f), mCollisionBody(nullptr),
      mSuspension(nullptr), mVehicleBody(nullptr), mCheckTask(nullptr)
{
    mCheckTask = AddTask(UCrc32("Physics"), 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
    mCollisionBody = mOwner->Find<ICollisionBody>();
    mSuspension = mOwner->Find<ISuspension>();
    mVehicleBody = mOwner->Find<IRBVehicle>();
}

ResetCar::~ResetCar()
{
    if (mCheckTask != nullptr)
        RemoveTask(mCheckTask);
    mCheckTask = nullptr;
    // Ends any protection still running from a reset, so that it does not outlast this mechanic.
    if (mVehicleBody != nullptr)
        mVehicleBody->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
}

void ResetCar::OnBehaviorChange(const UCrc32 &mechanic)
{
    // Without the new lookup the cached pointers would still refer to the mechanic that was
    // replaced.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        mCollisionBody = mOwner->Find<ICollisionBody>();
        mVehicleBody = mOwner->Find<IRBVehicle>();
    }
}

void ResetCar::Reset()
{
    if (mVehicleBody != nullptr)
        mVehicleBody->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
    mCookies.Clear();
    mFlippedOver = 0.0f;
}

bool ResetCar::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mCheckTask)
        return false;
    // While paused the task is still claimed as handled, but the flip timer stands still and
    // nothing is recorded.
    if (!IsPaused())
        Check(dT);
    return true;
}

bool ResetCar::HasResetPosition()
{
    return mCookies.Count() > 0;
}

void ResetCar::SetResetPosition(const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    // Emptying the trail first makes the given position the oldest entry, the one ResetVehicle
    // picks. Flag 0 keeps it from being moved to a road.
    mCookies.Clear();
    mCookies.AddNew() = ResetCookie{position, 0, direction, Sim::GetTime()};
}

void ResetCar::ClearResetPosition()
{
    mCookies.Clear();
}

// ---- The check ----

void ResetCar::Check(float dT)
{
    // Runs before everything else so that ShouldReset reads a timer that already includes this
    // step.
    TrackFlip(dT);
    if (CheckZone(TRACK_PATH_ZONE_RESET_TO_POINT))
        return;
    if (CanRecord())
    {
        UMath::Vector3 forward;
        mIOwner->GetRigidBody()->GetForwardVector(forward);
        mCookies.AddNew() = ResetCookie{mIOwner->GetPosition(), 1, forward, Sim::GetTime()};
    }
    else if (ShouldReset())
        ResetVehicle(false);
}

void ResetCar::TrackFlip(float dT)
{
    bool flipped = false;
    if (mSuspension != nullptr && mCollisionBody != nullptr && mCollisionBody->IsModeling() &&
        static_cast<unsigned int>(mSuspension->GetNumWheelsOnGround()) != mSuspension->GetNumWheels())
    {
        const UMath::Vector3 &up = mCollisionBody->GetUpVector();
        const UMath::Vector4 &ground = mCollisionBody->GetGroundNormal();
        // For unit vectors 0.5 is the cosine of 60 degrees. The car must lean further than that
        // from both the ground normal and the world vertical, so one standing square on a steep
        // bank does not count.
        flipped = up.x * ground.x + up.y * ground.y + up.z * ground.z < kFlippedUp && up.y < kFlippedUp;
    }
    // The time must be unbroken: after 3.9 s flipped, one step that fails the test starts the
    // count again from 0.
    mFlippedOver = flipped ? mFlippedOver + dT : 0.0f;
}

bool ResetCar::CanRecord() const
{
    // Squared distances are compared, 2 m as 4. Without the spacing a standing car would fill the
    // trail with a single place.
    if (mCookies.Count() > 0 &&
        DistSq(mCookies.Newest().position, mIOwner->GetPosition()) < kCookieSpacing * kCookieSpacing)
        return false;
    if (IsNullSurface(mIOwner->GetWPos().GetSurface()))
        return false;
    return mSuspension == nullptr ||
           static_cast<unsigned int>(mSuspension->GetNumWheelsOnGround()) == mSuspension->GetNumWheels();
}

// Wheels are counted only once the car's own position is on a null surface. With n = 2, one wheel
// on a null surface is still valid and two are not.
bool ResetCar::ValidTerrain(unsigned int n) const
{
    if (mSuspension == nullptr || !IsNullSurface(mIOwner->GetWPos().GetSurface()))
        return true;
    unsigned int nulls = 0;
    for (unsigned int wheel = 0; wheel < mSuspension->GetNumWheels(); ++wheel)
        if (IsNullSurface(mSuspension->GetWheelRoadSurface(wheel).GetConstCollection()))
            ++nulls;
    return nulls < n;
}

bool ResetCar::ShouldReset() const
{
    // Without a cookie there is nowhere to go back to, so neither terrain nor flip time asks for a
    // reset.
    if (mCookies.Count() == 0)
        return false;
    if (mVehicle != nullptr && mVehicle->GetDriverClass() == DRIVER_HUMAN && !ValidTerrain(2))
        return true;
    return mFlippedOver > kFlippedTime;
}

bool ResetCar::CheckZone(eTrackPathZoneType type)
{
    const UMath::Vector3 &p = mCollisionBody != nullptr ? mCollisionBody->GetPosition() : mIOwner->GetPosition();
    const bVector2 point = ToTrack(p);
    const TrackPathZone *zone = TheTrackPathManager.FindZone(&point, type, nullptr);
    if (zone == nullptr)
        return false;
    // Inverse of ToTrack: track (5, -3) gives world x = 3, z = 5. The zone has no height, so y
    // goes to the ground placement as 0.
    const UMath::Vector3 position = {-zone->Position.y, 0.0f, zone->Position.x};
    UMath::Vector3 direction = {-zone->Direction.y, 0.0f, zone->Direction.x};
    const float length = std::sqrt(Dot(direction, direction));
    // Written as a negation so that a NaN length is turned away too.
    if (!(length > kMinDirection))
        return false;
    direction = {direction.x / length, direction.y / length, direction.z / length};
    return ResetTo(position, direction, false);
}

// ---- Resetting ----

bool ResetCar::ResetVehicle(bool manual)
{
    // A guided zone is tried first, so it needs no cookie and is not held back by protection still
    // running.
    if (manual && CheckZone(TRACK_PATH_ZONE_GUIDED_RESET))
        return true;
    if (mCookies.Count() == 0)
        return false;
    if (manual && mVehicleBody != nullptr && mVehicleBody->GetInvulnerability() != INVULNERABLE_NONE)
        return false;
    // Must be a copy, because ResetTo empties the trail and the entry is added again afterwards.
    // FindNearestRoad changes it only when every test passes; its result can be ignored since a
    // failure leaves the recorded place in use.
    ResetCookie cookie = mCookies.Oldest();
    if (cookie.flags == 1)
        FindNearestRoad(cookie);
    if (!ResetTo(cookie.position, cookie.direction, manual))
        return false;
    // The trail restarts with this one entry, at the road position if it was moved, so another
    // reset is possible before the car records again.
    mCookies.AddNew() = cookie;
    return true;
}

bool ResetCar::FindNearestRoad(ResetCookie &cookie) const
{
    if (mVehicle == nullptr || mVehicle->GetAIVehiclePtr() == nullptr)
        return false;
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetLaneType(WRoadNav::kLaneReset);
    const GRaceStatus *race = GRaceStatus::Get();
    nav.SetRaceFilter(race != nullptr && race->mActivelyRacing && WRoadNetwork::IsRaceFilterValid());
    nav.SetDecisionFilter(true);
    nav.InitAtPoint(cookie.position, cookie.direction, false, 0.0f);
    if (!nav.IsValid())
        return false;
    nav.SnapToSelectableLane();
    const UMath::Vector3 road = nav.GetPosition();
    // Turns away a road on another level: one 8 m overhead is nearest on the map but not where the
    // car was driving.
    if (std::fabs(road.y - cookie.position.y) > kRoadHeightRange)
        return false;
    if (CrossesBarrier(cookie.position, road))
        return false;
    float height = 0.0f;
    WCollisionMgr world(0, kGroundPrimitives);
    // The collision ground under the road point is tested as well, against the cookie's height and
    // with the tighter range.
    if (!world.GetWorldHeightAtPointRigorous(road, height, nullptr) ||
        !(std::fabs(height - cookie.position.y) < kWorldHeightRange))
        return false;
    cookie.position = road;
    cookie.direction = nav.GetForwardVector();
    const WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(nav.GetSegmentInd()));
    // In a race the car must face along the route. If the route runs forward on the segment but
    // the navigator's node index is not 1, the two disagree and the direction is reversed.
    if (segment.IsInRace() && segment.RaceRouteForward() != (nav.GetNodeInd() == 1))
        cookie.direction = {-cookie.direction.x, -cookie.direction.y, -cookie.direction.z};
    return true;
}

bool ResetCar::ResetTo(const UMath::Vector3 &position, const UMath::Vector3 &direction, bool manual)
{
    // Read before the placement moves the car, since the event reports both the old and the new
    // position.
    const UMath::Vector3 from = mIOwner->GetPosition();
    if (mVehicle == nullptr || !mVehicle->SetVehicleOnGround(position, direction))
        return false;
    new EVehicleReset(HandleOf(mIOwner), from, position);
    mCookies.Clear();
    // A car that is still settling gets the full flip time again before the next reset.
    mFlippedOver = 0.0f;
    if (mVehicleBody != nullptr)
        mVehicleBody->SetInvulnerability(manual ? INVULNERABLE_FROM_MANUAL_RESET : INVULNERABLE_FROM_RESET,
                                         kInvulnerableTime);
    return true;
}
