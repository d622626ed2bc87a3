/*
 * Picks spots on the road network where a police car can appear, and tells whether an existing one
 * is far enough out of the way to be reused. A spawn request first advances an incremental sweep:
 * segments near the player go into a ring and stale slots are emptied. One slot is then drawn at
 * random, a lane and a point on it are chosen, and the spot is tested against the distance band,
 * the forbidden zones and the other vehicles. Ring and cursors are static, so instances work on
 * the same data and differ only in their band.
 */
#include "police/ai_spawn_manager.h"

#include "ai/ivehicle_ai.h"
#include "base/bvector.h"
#include "base/sim_random.h"
#include "camera/camera.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/path_zone.h"
#include "track/track_path.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>

float AISpawnManager::mMaxGatherDist = 0.0f;
int AISpawnManager::mSpawnSegment[AISpawnManager::kMaxSpawnSegments];
int AISpawnManager::mNumSpawnSegments = 0;

namespace
{
const int kSegmentsPerRefresh = 20;
const int kSlotsPerRefresh = 5;
const float kGatherMargin = 50.0f;        // m beyond mMaxGatherDist
const float kMinSegmentLength = 10.0f;    // m
const float kInFrontOfCamera = 0.8f;      // dot with the view direction
const float kBehindCamera = -0.707f;      // dot with the view direction
const float kSameLaneClearance = 225.0f;  // m^2 (15 m)
const float kOtherLaneClearance = 25.0f;  // m^2 (5 m)
const float kOtherCarClearance = 1600.0f; // m^2 (40 m)

// The gathering cursors, shared by every instance and never reset: a new manager on another
// network starts where the last one stopped.
int currentSegmentIndex = 0;
int spawnSegmentIndex = 0;
int currentSpawnIndex = 0;
int lastSpawnLane = 0;

// Null while the view is inactive. The two base getters then return zero vectors, so a caller that
// needs a real view direction has to test for the camera itself.
const Camera *PlayerViewCamera()
{
    const eView *view = eGetView(EVIEW_PLAYER1);
    return view->Active ? view->GetCamera() : nullptr;
}

float DistanceXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_sqrt(VU0_v3distancesquarexz(a, b));
}
} // namespace

AISpawnManager::AISpawnManager(float minSpawnDist, float maxSpawnDist)
    : mMinSpawnDist(minSpawnDist), mMaxSpawnDist(maxSpawnDist)
{
    // The gather radius only grows, so the ring serves the widest band built so far; the band of
    // the single instance is applied later, in CheckSpawnPosition.
    mMaxGatherDist = std::max(mMaxGatherDist, maxSpawnDist);
    // This empties the ring for every instance, while the cursors and mNumSpawnSegments keep their
    // values. Readers must therefore expect -1 inside the counted range.
    std::fill(mSpawnSegment, mSpawnSegment + kMaxSpawnSegments, -1);
}

AISpawnManager::~AISpawnManager() {}

AISpawnManager::GatherCursor AISpawnManager::GetGatherCursor()
{
    // The values follow the declaration order of GatherCursor: segment, slot, validate, lane.
    return {currentSegmentIndex, spawnSegmentIndex, currentSpawnIndex, lastSpawnLane};
}

void AISpawnManager::GetBasePosition(UMath::Vector3 &position)
{
    position = {0.0f, 0.0f, 0.0f};
    if (const Camera *camera = PlayerViewCamera())
    {
        const bVector3 &p = camera->CurrentKey.Position; // render axes
        // Height moves from z to y: the render point (10, 20, 3) becomes (-20, 3, 10).
        position = {-p.y, p.z, p.x};
    }
}

void AISpawnManager::GetBaseForwardVector(UMath::Vector3 &forward)
{
    forward = {0.0f, 0.0f, 0.0f};
    if (const Camera *camera = PlayerViewCamera())
    {
        const bVector3 &d = camera->CurrentKey.Direction; // render axes
        forward = {-d.y, d.z, d.x};
    }
}

float AISpawnManager::DistanceFromBase(const UMath::Vector3 &position)
{
    UMath::Vector3 base;
    GetBasePosition(base);
    return DistanceXZ(base, position);
}

bool AISpawnManager::RespawnAvailable(const UMath::Vector3 &position, float) const
{
    UMath::Vector3 base;
    GetBasePosition(base);
    const float d = DistanceXZ(base, position);
    if (d <= mMinSpawnDist)
        return false;
    // With a band of 100 to 300 m, a car beyond 200 m passes wherever the camera looks; from 100
    // to 200 m the view angle decides.
    if (d > (mMinSpawnDist + mMaxSpawnDist) * 0.5f)
        return true;
    // Without a camera the forward vector is zero and the dot product 0, which the angle tests
    // below would accept.
    if (PlayerViewCamera() == nullptr)
        return false;
    UMath::Vector3 forward, toCar, direction;
    GetBaseForwardVector(forward);
    VU0_v3sub(position, base, toCar);
    VU0_v3unit(toCar, direction);
    const float c = VU0_v3dotprod(direction, forward);
    if (c > kInFrontOfCamera)
        return false;
    // What passes in the nearer half of the band lies roughly 37 to 135 degrees off the view
    // direction; cars well ahead of or well behind the camera are kept.
    return c >= kBehindCamera;
}

bool AISpawnManager::CheckSpawnPosition(const UMath::Vector3 &checkPos, bool checkLane, int laneInd, int nodeInd,
                                        bool bCheckDist) const
{
    if (bCheckDist)
    {
        const float d = DistanceFromBase(checkPos);
        if (d < mMinSpawnDist || d > mMaxSpawnDist)
            return false;
    }
    // Zones are looked up in render ground coordinates, the inverse of the conversion in
    // GetBasePosition: x is the simulation z, y the negated simulation x.
    const bVector2 mapPoint(checkPos.z, -checkPos.x);
    if (TheTrackPathManager.FindZone(&mapPoint, TRACK_PACH_ZONE_NO_COP_SPAWN, nullptr) != nullptr)
        return false;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_ALL))
    {
        if (!vehicle->IsActive())
            continue;
        ISimable *simable = vehicle->GetSimable();
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        WRoadNav *nav = ai != nullptr ? ai->GetDriveToNav() : nullptr;
        // A vehicle without an AI navigator or a rigid body does not block a spot, since its lane
        // or its position cannot be read.
        if (simable == nullptr || nav == nullptr || simable->GetRigidBody() == nullptr)
            continue;
        float minimum = kOtherCarClearance;
        // The smaller clearances hold only for vehicles navigating as traffic, and only if the
        // caller names a lane; otherwise 40 m is required.
        if (checkLane && nav->GetNavType() == WRoadNav::kTypeTraffic)
        {
            const bool sameLane = (nav->GetLaneInd() == laneInd || nav->GetToLaneInd() == laneInd) &&
                                  nav->GetNodeInd() == nodeInd;
            // A lane change counts for both its lanes. A traffic car 10 m away (100 m^2) blocks
            // its own lane (225) but not a neighbouring one (25); a wreck blocks as if it were in
            // the same lane.
            minimum = (vehicle->IsDestroyed() || sameLane) ? kSameLaneClearance : kOtherLaneClearance;
        }
        if (VU0_v3distancesquare(checkPos, simable->GetRigidBody()->GetPosition()) < minimum)
            return false;
    }
    return true;
}

bool AISpawnManager::GetSpawnPointOnSegment(short &segInd, char &laneInd, float &timeStep)
{
    // Scales the draw to a fraction of the segment: 16384 gives 0.25.
    timeStep = Sim::GetRandom().SimRandom_Generate() / 65536.0f;
    const WRoadNetwork &network = WRoadNetwork::Get();
    const WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(segInd));
    const int lanes = std::max(1, network.GetSegmentNumTrafficLanes(segment));
    // The counter runs on across calls and segments, so successive spawns rotate through the
    // lanes; the count is held to at least 1 to keep the modulo valid.
    laneInd = static_cast<char>(network.GetSegmentTrafficLaneInd(segment, lastSpawnLane % lanes));
    ++lastSpawnLane;
    return true;
}

bool AISpawnManager::GetSpawnLocation(short &segInd, char &laneInd, float &timeStep)
{
    // Each request also pays for one step of the sweep, so the ring fills and follows the player
    // even if nobody else calls RefreshSpawnData.
    RefreshSpawnData();
    if (mNumSpawnSegments == 0 || !WRoadNetwork::Exists())
        return false;
    // Maps the draw onto the slots in use: with 30 slots, a draw of 32768 gives slot 15.
    const int slot = static_cast<int>((static_cast<long long>(mNumSpawnSegments) *
                                       Sim::GetRandom().SimRandom_Generate()) >> 16);
    const int segment = mSpawnSegment[slot];
    // An emptied slot or an index from a larger network fails this request; there is no second
    // draw, so a caller has to ask again.
    if (segment < 0 || static_cast<unsigned int>(segment) >= WRoadNetwork::GetNumSegments())
        return false;
    if (WRoadNetwork::GetSegment(static_cast<unsigned int>(segment)).fRoadID == -1)
        return false;
    // From here on the outputs are written even if the final check refuses the spot, so they count
    // only when the result is true.
    segInd = static_cast<short>(segment);
    GetSpawnPointOnSegment(segInd, laneInd, timeStep);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeTraffic);
    nav.SetLaneType(WRoadNav::kLaneTraffic);
    nav.InitAtSegment(segInd, laneInd, timeStep);
    return nav.IsValid() && CheckSpawnPosition(nav.GetPosition(), true, laneInd, nav.GetNodeInd(), true);
}

void AISpawnManager::GatherCentre(UMath::Vector3 &centre)
{
    GetBasePosition(centre);
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (body == nullptr)
        return;
    // About where the camera will be in one second.
    UMath::Vector3 velocity = body->GetLinearVelocity();
    velocity.y = 0.0f;
    // Adding metres per second once is one second of travel. Without a player body the centre
    // stays at the camera.
    VU0_v3add(centre, velocity, centre);
}

bool AISpawnManager::IsNearCentre(unsigned int segment, const UMath::Vector3 &centre)
{
    const float reach = mMaxGatherDist + kGatherMargin;
    const WRoadSegment &s = WRoadNetwork::GetSegment(segment);
    // One end node in reach is enough. With a gather distance of 300 m the reach is 350 m; the
    // margin takes in segments before the spawn band gets to them.
    for (int end = 0; end < 2; ++end)
        if (VU0_v3distancesquare(WRoadNetwork::GetNode(s.fNodeIndex[end]).fPosition, centre) <= reach * reach)
            return true;
    return false;
}

void AISpawnManager::GatherSegments(const UMath::Vector3 &centre)
{
    const int count = static_cast<int>(WRoadNetwork::GetNumSegments());
    // The end is left unclamped so that the wrap test below works: with 30 segments and a start at
    // 20 it is 40, the loop stops at 30 and the cursor returns to 0.
    const int end = currentSegmentIndex + kSegmentsPerRefresh;
    for (int i = currentSegmentIndex; i < end && i < count; ++i)
    {
        const WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(i));
        if (segment.IsDecision() || !segment.IsTrafficAllowed() || segment.GetLength() < kMinSegmentLength)
            continue;
        if (!IsNearCentre(static_cast<unsigned int>(i), centre))
            continue;
        // The oldest slot is overwritten once the ring is full. Nothing looks for duplicates, so a
        // segment swept again while still near can hold several slots and is drawn more often.
        mSpawnSegment[spawnSegmentIndex] = i;
        spawnSegmentIndex = (spawnSegmentIndex + 1) % kMaxSpawnSegments;
        mNumSpawnSegments = std::max(mNumSpawnSegments, spawnSegmentIndex);
    }
    // At or past the end: the cursor survives managers, and a smaller network than the last one
    // would otherwise never be swept again.
    currentSegmentIndex = end >= count ? 0 : end;
}

void AISpawnManager::ValidateSlots(const UMath::Vector3 &centre)
{
    const int count = static_cast<int>(WRoadNetwork::GetNumSegments());
    // Clamped to the ring, so the cursor lands exactly on its end; at 5 of 50 slots a call, a full
    // round takes 10 calls.
    const int end = std::min(currentSpawnIndex + kSlotsPerRefresh, kMaxSpawnSegments);
    for (int slot = currentSpawnIndex; slot < end; ++slot)
    {
        const int segment = mSpawnSegment[slot];
        if (segment < 0)
            continue;
        // A slot of an earlier, larger network is dropped as well.
        if (segment >= count || !IsNearCentre(static_cast<unsigned int>(segment), centre))
            mSpawnSegment[slot] = -1;
    }
    currentSpawnIndex = end >= kMaxSpawnSegments ? 0 : end;
}

void AISpawnManager::RefreshSpawnData()
{
    // Without a network or traffic roads the ring and its cursors stay as they are.
    if (!WRoadNetwork::Exists() || !WRoadNetwork::HasValidTrafficRoads())
        return;
    WRoadNetwork::IncSegmentStamp();
    UMath::Vector3 centre;
    GatherCentre(centre);
    GatherSegments(centre);
    ValidateSlots(centre);
}
