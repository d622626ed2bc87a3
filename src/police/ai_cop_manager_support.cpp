// The cop manager's reinforcements and ground support: where a car for a pursuit appears (ahead of
// the target facing it, behind the player, or around where the target is heading), the
// helicopter, and the heavy and leader groups of a pending ground-support request.
#include "police/ai_cop_manager.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "base/message.h"
#include "base/sim_random.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ground_support_request.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_util.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <cmath>

// The helicopter AI's: whether a helicopter is out.
bool HeliVehicleActive();

namespace
{
// Places police cars and helicopters on the road and attaches them to a pursuit. A vehicle comes
// from the cop cache or, for a plain reinforcement, from the unseen cops already chasing; a
// position is then found from the target, its seek point, its heading or the player's car, and the
// vehicle joins through AddVehicle while an active counter goes up. GetSpawnPositionAheadOfTarget
// is the road search shared by reinforcements, racing and the support groups. Ground support runs
// over several calls: UpdateSupportCops rereads the pursuit's stored request, the group gathers in
// its mIVehicleList, and the group is placed once it is full.
constexpr float kPi = 3.14159265f;
const float kReinforcementSpacing = 60.0f;   // m inside the far edge of the spawn band
const float kWarpReinforcementDist = 80.0f;  // m ahead while warping or starting a free-roam pursuit
const float kRaceReinforcementExtra = 80.0f; // m beyond the near edge of the band while racing
const float kBehindPlayerDist = 15.0f;       // m
const float kHeliBehindDist = 250.0f;        // m
const float kHeliRaise = 20.0f;              // m
const float kFreeRoamTurn = 60.0f;           // degrees off the target's way to its seek point
const float kFreeRoamAhead = 200.0f;         // m
const float kFreeRoamRadius = 190.0f;        // m
const float kMinHeadingSpeed = 1.0f;         // m/s
const float kRamGroupDelay = 3.0f;           // s a ram group waits after its last member
const float kAttemptStep = 10.0f;            // m nearer (heavy) or farther (leader) per attempt
const int kPlacementAttempts = 8;
const int kHeavyRoadBlockCops = 4;
const int kBackupHeavy = 16;
const int kBackupLeader = 64;

// Goal names by group member; the leader groups also have their places in the target's frame.
const char *const kEBrakeGoals[] = {"AIGoalPursuit"};
const char *const kCoEBrakeGoals[] = {"AIGoalPursuit", "AIGoalPursuit"};
const char *const kRamGoals[] = {"AIGoalHeadOnRam", "AIGoalHeadOnRam"};
const char *const kHRBlockGoals[] = {"AIGoalStaticRoadBlock", "AIGoalStaticRoadBlock", "AIGoalStaticRoadBlock",
                                     "AIGoalStaticRoadBlock"};
const char *const kCrossGoals[] = {"AIGoalPursuit", "AIGoalPursuit", "AIGoalPursuit"};
const char *const kLeaderNames[] = {"copcross", "copsporthench", "copsporthench"};
// Indexed by group member together with kLeaderNames and kCrossGoals, so all three tables need at
// least as many entries as the largest LeaderCount, which is 3. The first place is on the centre
// line; the other two are 4 to either side and 4 farther along negative z.
const UMath::Vector3 kLeaderOffsets[] = {{0.0f, 0.0f, -20.0f}, {-4.0f, 0.0f, -24.0f}, {4.0f, 0.0f, -24.0f}};

// A view of one of the goal tables above. GetHeavySupportVehicles reads goals[i] for i below
// count, so count must not exceed the table's length; null goals go with a count of 0 and are not
// read.
struct GroupGoals
{
    const char *const *goals;
    unsigned int count;
};

// The count is also the group's size: GetHeavySupportVehicles goes on collecting cars until the
// request holds that many.
GroupGoals HeavyGoals(uint32_t strategy)
{
    switch (strategy)
    {
    case E_BRAKE:
        return {kEBrakeGoals, 1};
    case COORDINATED_E_BRAKE:
        return {kCoEBrakeGoals, 2};
    case RAM:
        return {kRamGoals, 2};
    case HEAVY_ROADBLOCK:
        return {kHRBlockGoals, 4};
    default:
        return {nullptr, 0};
    }
}

// One car is the copcross alone, the first entry of the leader tables; three adds both
// copsporthench entries. An unlisted strategy needs no cars.
unsigned int LeaderCount(uint32_t strategy)
{
    switch (strategy)
    {
    case CROSS_FOLLOW:
    case CROSS_BRAKE:
        return 1;
    case CROSS_PLUS_V_BLOCK:
        return 3;
    default:
        return 0;
    }
}

// The gameplay manager is moving the player or starting a free-roam chase: cars may come near.
bool IsPlacingNearTheTarget()
{
    const GManager *manager = GManager::Get();
    return manager != nullptr && (manager->GetIsWarping() || manager->GetStartFreeRoamPursuit());
}

bool IsWarping()
{
    const GManager *manager = GManager::Get();
    return manager != nullptr && manager->GetIsWarping();
}

// Accepts null, so the result of a cache lookup can be passed straight in. A null answer means
// either no vehicle or a vehicle without a pursuit AI.
IPursuitAI *PursuitAIOf(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle != nullptr && vehicle->QueryInterface(&pursuitAI) ? pursuitAI : nullptr;
}

// Treats the draw as a 16-bit number and maps it to 0 up to just under 1: a draw of 32768 gives
// 0.5.
float Fraction()
{
    return Sim::GetRandom().SimRandom_Generate() / 65536.0f;
}

UMath::Vector3 Negated(const UMath::Vector3 &v)
{
    return {-v.x, -v.y, -v.z};
}

// Sets the search rules but puts the nav on no road. The caller's InitAtPoint does that, so any
// change of filter has to come before it.
void InitCopNav(WRoadNav &nav, bool copFilter)
{
    nav.SetPathType(WRoadNav::kPathCop);
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetCopFilter(copFilter);
}

// Cops may drive a segment whose traffic permission differs from its cop flag.
bool CopsAllowedOn(int segment)
{
    // A negative index means no segment. It is refused before the cast, which would turn it into a
    // huge unsigned index.
    return segment >= 0 && WRoadNetwork::GetSegment(static_cast<unsigned int>(segment)).ShouldCopsConsider();
}

// The type tells which support group is meant, and the port carries the outcome, "Request" or
// "ReqDenied".
void SendBackup(int type, const char *port)
{
    MReqBackup message(type);
    message.SetPort(UCrc32(port));
    message.Deliver();
}

void SendRoadBlockCreated(int data)
{
    MReqRoadBlock message(data);
    message.SetPort(UCrc32("Created"));
    message.Deliver();
}

// The first local player's car body, where a car at once comes behind; null without one.
const IRigidBody *LocalPlayerBody()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    return simable != nullptr ? simable->GetRigidBody() : nullptr;
}
} // namespace

// A point in the unit circle on the ground plane, which the caller scales. The square root spreads
// the points evenly over the area: a fraction of 0.25 gives radius 0.5, and the circle of half the
// radius holds a quarter of the area. Without it they would crowd at the centre.
UMath::Vector3 rand_point_in_circle()
{
    const float angle = Fraction() * 2.0f * kPi;
    const float radius = std::sqrt(Fraction());
    return {std::sin(angle) * radius, 0.0f, std::cos(angle) * radius};
}

// Walks the cop road network from the target for the given distance. A negative distance walks the
// other way: -100 becomes 100 against the target's direction. The results count only when true is
// returned, since dir, and possibly pos, has been overwritten by the time a later step fails.
bool AICopManager::GetSpawnPositionAheadOfTarget(IPursuit *pursuit, UMath::Vector3 &pos, UMath::Vector3 &dir,
                                                 float distance)
{
    AITarget *target = pursuit != nullptr ? pursuit->GetTarget() : nullptr;
    if (target == nullptr)
        return false;
    dir = target->GetDirection();
    if (distance < 0.0f)
    {
        dir = Negated(dir);
        distance = -distance;
    }
    WRoadNav nav;
    InitCopNav(nav, false);
    bool copFilter = false;
    IPerpetrator *perp = nullptr;
    if (target->GetSimable() != nullptr && target->GetSimable()->QueryInterface(&perp))
    {
        // In a race the race filter follows the network's state. Outside one, the race and traffic
        // filters are both off and the cop filter decides which roads qualify.
        if (perp->IsRacing())
            nav.SetRaceFilter(WRoadNetwork::IsRaceFilterValid());
        else
        {
            nav.SetRaceFilter(false);
            nav.SetTrafficFilter(false);
            copFilter = true;
        }
    }
    nav.SetCopFilter(copFilter);
    nav.InitAtPoint(target->GetPosition(), dir, false, 0.0f);
    // The target may be where the cop filter accepts no road. The search is then repeated without
    // it instead of giving up; when the filter was off already, a second search would only repeat
    // the first.
    if (!nav.IsValid() && copFilter)
    {
        nav.SetCopFilter(false);
        nav.InitAtPoint(target->GetPosition(), dir, false, 0.0f);
    }
    if (!nav.IsValid())
        return false;
    nav.IncNavPosition(distance, dir, 0.0f);
    pos = nav.GetPosition();
    dir = nav.GetForwardVector();
    // While warping or starting a free-roam pursuit, SpawnPursuitCar asks for a place only 80 m
    // ahead, so the range check is left out.
    const bool rangeCheck = !IsPlacingNearTheTarget();
    if (!CheckSpawnPosition(pos, false, 0, 0, rangeCheck))
        return false;
    // Near the target the direction is turned back against the walk. Otherwise it keeps the road's
    // direction at the end of the walk, which callers may turn themselves.
    if (!rangeCheck)
        dir = Negated(dir);
    return true;
}

// The last steps for a car that already stands on its road. Joining the pursuit comes after
// SetSpawned because attaching starts the chase and any support goal, and spawning clears some of
// the AI's state. Neither pointer may be null.
void AICopManager::FinishSpawn(IPursuit *pursuit, IVehicle *vehicle)
{
    vehicle->Activate();
    if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
        ai->SetSpawned();
    pursuit->AddVehicle(vehicle);
    ++mNumActiveCopCars;
}

// Prefers a free car from the cache and falls back on a cop of the chase that is out of view. With
// a spawn band ending at 300 m, the car is tried 300 - 60 = 240 m ahead. If no place is found
// there, a car is put behind the player instead.
bool AICopManager::SpawnPursuitCar(IPursuit *pursuit)
{
    IVehicle *vehicle = GetAvailableCopVehicleByClass(VehicleClass::CAR, true);
    const float distance = IsPlacingNearTheTarget() ? kWarpReinforcementDist : mCopMaxSpawnDist - kReinforcementSpacing;
    // A far, unseen cop of the chase leaves it only once it has somewhere to go: taken first, a
    // car that then found no place was dropped from its chase while another (or none) came.
    bool outOfView = false;
    if (vehicle == nullptr)
    {
        const std::vector<IVehicle *> candidates = OutOfViewCopVehicles(VehicleClass::CAR);
        if (candidates.empty())
            return false;
        vehicle = candidates.front();
        outOfView = true;
    }
    UMath::Vector3 pos, dir;
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    if (ai != nullptr && GetSpawnPositionAheadOfTarget(pursuit, pos, dir, distance))
    {
        if (outOfView)
            TakeOutOfViewCop(vehicle);
        vehicle->Activate();
        ai->ResetVehicleToRoadPos(pos, dir);
        ai->SetSpawned();
        // The car starts as if it had just seen the target. AIPursuit::FleeCopOfType treats a time
        // above 0 as not seeing, and prefers such cops when it sends some away.
        if (IPursuitAI *pursuitAI = PursuitAIOf(vehicle))
            pursuitAI->ZeroTimeSinceTargetSeen();
        pursuit->AddVehicle(vehicle);
        ++mNumActiveCopCars;
        return true;
    }
    // Deliberately false although the fallback may place a car: callers ignore the answer.
    if (pursuit == nullptr || pursuit->GetTarget() == nullptr)
        return false;
    // SpawnCopCarNow makes its own cache lookup, so the car found above is not handed over.
    if (!outOfView)
        SpawnCopCarNow(pursuit);
    else if (LocalPlayerBody() != nullptr)
    {
        // The unseen cop itself comes behind the player, as the cache's first free car would.
        TakeOutOfViewCop(vehicle);
        // The test for the player's body had to come before TakeOutOfViewCop: without a body this
        // call refuses, and the cop would have left its chase for nothing.
        SpawnVehicleBehindTarget(pursuit, vehicle);
    }
    return false;
}

// Takes names such as those AIPursuit::CopRequest returns. The helicopter is recognised by hash
// and sent to its own method, because it is placed in the air and has its own limit and counter.
// The answer is false for a null name or when the cache has no such vehicle.
bool AICopManager::SpawnPursuitCarByName(IPursuit *pursuit, const char *name)
{
    if (name == nullptr)
        return false;
    if (UCrc32(name) == heliHash1)
        return SpawnPursuitHelicopter(pursuit);
    IVehicle *vehicle = GetAvailableCopVehicleByName(name);
    return vehicle != nullptr && SpawnPursuitIVehicle(pursuit, vehicle);
}

// Chooses the placement by the state of play. Cool-down is tested first and so wins even during a
// race; then racing, then free roam. Racing uses a spot a little beyond the near edge of the band,
// for example 100 + 80 = 180 m ahead. The car joins the pursuit only if it was placed, so a
// failure leaves the counters alone.
bool AICopManager::SpawnPursuitIVehicle(IPursuit *pursuit, IVehicle *vehicle)
{
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    if (ai == nullptr)
        return false;
    bool placed = false;
    if (pursuit->GetPursuitStatus() == PS_COOL_DOWN)
    {
        short segment = 0;
        char lane = 0;
        float t = 0.0f;
        // The pursuit AI is required before the car is moved, so a car without one stays where it
        // is.
        placed = GetSpawnLocation(segment, lane, t) && PursuitAIOf(vehicle) != nullptr;
        if (placed)
            ai->ResetVehicleToRoadNav(segment, lane, t);
    }
    else if (GRaceStatus::Exists() && GRaceStatus::Get()->mPlayMode == GRaceStatus::kPlayMode_Racing)
    {
        UMath::Vector3 pos, dir;
        placed = GetSpawnPositionAheadOfTarget(pursuit, pos, dir, mCopMinSpawnDist + kRaceReinforcementExtra) &&
                 ai->ResetVehicleToRoadPos(pos, dir);
    }
    else
        placed = PlaceInFreeRoam(pursuit, ai);
    if (placed)
        FinishSpawn(pursuit, vehicle);
    return placed;
}

// Settles the cop filter from the target's situation, then tries the two free-roam searches in
// turn. The seek point comes first and is skipped during a warp; the area around the heading is
// the fallback for both cases.
bool AICopManager::PlaceInFreeRoam(IPursuit *pursuit, IVehicleAI *ai)
{
    AITarget *target = pursuit->GetTarget();
    ISimable *simable = target != nullptr ? target->GetSimable() : nullptr;
    IVehicleAI *targetAI = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&targetAI))
        return false;
    bool copFilter = false;
    // The filter is on in cool-down, or when the target itself is on a road that cops may use. On
    // any other road it stays off, so that the searches can find that road too.
    if (IPursuit *own = targetAI->GetPursuit(); own != nullptr && own->GetPursuitStatus() == PS_COOL_DOWN)
        copFilter = true;
    else if (WRoadNav *road = targetAI->GetCurrentRoad())
        copFilter = road->IsValid() && CopsAllowedOn(road->GetSegmentInd());
    if (!IsWarping() && PlaceTowardsSeekPoint(target, targetAI, ai, copFilter))
        return true;
    return PlaceAroundHeading(target, ai, copFilter);
}

// Starts at the point the target is making for and follows a road leading off at 60 degrees to
// either side, as far as the target is from that point. Car and target then have about the same
// way to it.
bool AICopManager::PlaceTowardsSeekPoint(AITarget *target, IVehicleAI *targetAI, IVehicleAI *ai, bool copFilter)
{
    const UMath::Vector3 seek = targetAI->GetSeekAheadPosition();
    UMath::Vector3 d;
    VU0_v3sub(seek, target->GetPosition(), d);
    const float len = std::sqrt(VU0_v3lengthsquare(d));
    float a = kFreeRoamTurn * kPi / 180.0f;
    if (Fraction() > 0.5f)
        a = -a;
    // Turns the flat part of the vector and keeps its length. With the seek point 100 m along z
    // and a turn of +60 degrees, (0, 0, 100) becomes about (-86.6, 0, 50).
    d = {d.x * std::cos(a) - d.z * std::sin(a), d.y, d.x * std::sin(a) + d.z * std::cos(a)};
    WRoadNav nav;
    InitCopNav(nav, copFilter);
    nav.InitAtPoint(seek, d, false, 0.0f);
    if (!nav.IsValid())
        return false;
    // The walk follows the rules of the road it starts on: the filter is set again from the
    // segment just found, whatever the caller passed.
    nav.SetCopFilter(CopsAllowedOn(nav.GetSegmentInd()));
    nav.IncNavPosition(len, d, 0.0f);
    if (!CheckSpawnPosition(nav.GetPosition(), false, 0, 0, true))
        return false;
    // The walk led away from the seek point, so the nav is reversed and the car faces back towards
    // it.
    nav.Reverse();
    return ai->ResetVehicleToRoadNav(&nav);
}

// Picks a random point within 190 m of a spot 200 m ahead. On level ground this lies between 10
// and 390 m from the target, before it is moved to a road and checked.
bool AICopManager::PlaceAroundHeading(AITarget *target, IVehicleAI *ai, bool copFilter)
{
    UMath::Vector3 heading = target->GetLinearVelocity();
    heading.y = 0.0f;
    // A target that is almost standing still has no usable direction of motion, and a vector near
    // zero cannot be normalised reliably. Its body's forward vector is taken instead.
    if (VU0_v3lengthsquare(heading) < kMinHeadingSpeed * kMinHeadingSpeed)
    {
        const IRigidBody *body = target->GetSimable()->GetRigidBody();
        if (body == nullptr)
            return false;
        body->GetForwardVector(heading);
    }
    VU0_v3unit(heading, heading);
    UMath::Vector3 point;
    VU0_v3scaleadd(heading, kFreeRoamAhead, target->GetPosition(), point);
    VU0_v3scaleadd(rand_point_in_circle(), kFreeRoamRadius, point, point);
    WRoadNav nav;
    InitCopNav(nav, copFilter);
    nav.InitAtPoint(point, heading, false, 0.0f);
    return nav.IsValid() && CheckSpawnPosition(nav.GetPosition(), false, 0, 0, true) &&
           ai->ResetVehicleToRoadNav(&nav);
}

bool AICopManager::SpawnCopCarNow(IPursuit *pursuit)
{
    IVehicle *vehicle = GetAvailableCopVehicleByClass(VehicleClass::CAR, false);
    if (vehicle == nullptr)
        return false;
    return SpawnVehicleBehindTarget(pursuit, vehicle);
}

// Puts the car 15 m behind the local player's car, whoever the pursuit's target is. It uses no
// road search and no spawn check, so it succeeds whenever the player has a body. The pursuit may
// be null: the car then starts a patrol.
bool AICopManager::SpawnVehicleBehindTarget(IPursuit *pursuit, IVehicle *vehicle)
{
    const IRigidBody *body = LocalPlayerBody();
    // Without a local player's car there is nowhere behind: the car stays in the cache.
    if (body == nullptr)
        return false;
    vehicle->Activate();
    UMath::Vector3 forward, position;
    body->GetForwardVector(forward);
    VU0_v3scaleadd(forward, -kBehindPlayerDist, body->GetPosition(), position);
    vehicle->SetVehicleOnGround(position, forward);
    if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
        ai->SetSpawned();
    if (pursuit != nullptr)
        pursuit->AddVehicle(vehicle);
    else if (IPursuitAI *pursuitAI = PursuitAIOf(vehicle))
        pursuitAI->StartPatrol();
    ++mNumActiveCopCars;
    return true;
}

// Refuses while a helicopter is out or the limit is reached. All the pointers it needs are checked
// before the helicopter is activated, so a refusal leaves it untouched.
bool AICopManager::SpawnPursuitHelicopter(IPursuit *pursuit)
{
    if (HeliVehicleActive() || CountLiveCopHelicopters() >= mMaxActiveCopHelicopters)
        return false;
    IVehicle *heli = GetAvailableCopVehicleByClass(VehicleClass::CHOPPER, false);
    AITarget *target = pursuit != nullptr ? pursuit->GetTarget() : nullptr;
    ISimable *simable = heli != nullptr ? heli->GetSimable() : nullptr;
    IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (target == nullptr || body == nullptr)
        return false;
    UMath::Vector3 position = target->GetPosition();
    UMath::Vector3 direction = target->GetDirection();
    WRoadNav nav;
    InitCopNav(nav, false);
    const UMath::Vector3 back = Negated(direction);
    nav.InitAtPoint(position, back, false, 0.0f);
    // With a road, the position moves 250 m along it against the target's direction. Without one
    // it stays at the target, and the helicopter appears 20 m above it.
    if (nav.IsValid())
    {
        nav.IncNavPosition(kHeliBehindDist, back, 0.0f);
        position = nav.GetPosition();
        VU0_v3unit(nav.GetForwardVector(), direction);
    }
    position.y += kHeliRaise;
    heli->Activate();
    UMath::Matrix4 orientation;
    Util_GenerateMatrix(orientation, direction, nullptr);
    body->PlaceObject(orientation, position);
    if (IVehicleAI *ai = heli->GetAIVehiclePtr())
        ai->SetSpawned();
    pursuit->AddVehicle(heli);
    ++mNumActiveCopHelicopters;
    return true;
}

// Ground support.

void AICopManager::UpdateSupportCops(IPursuit *pursuit)
{
    // The pursuit hands back the same stored request on later calls, so cars collected earlier are
    // still in its list. An active request needs nothing more here.
    GroundSupportRequest *request = pursuit->RequestGroundSupport();
    if (request == nullptr || request->mSupportRequestStatus != GroundSupportRequest::PENDING)
        return;
    // Leader support is looked at only when no heavy support is chosen. A group that could not be
    // placed leaves the request pending, and the next call tries again with the same cars.
    if (request->mHeavySupport != nullptr)
        ServeHeavySupport(pursuit, request);
    else if (request->mLeaderSupport != nullptr && GetLeaderSupportVehicles(request))
        SendBackup(kBackupLeader, StartLeaderSupport(pursuit, request) ? "Request" : "ReqDenied");
}

// A heavy road block gives its cars to CreateRoadBlock instead of placing them on the road singly,
// and it waits while the pursuit already has a road block.
void AICopManager::ServeHeavySupport(IPursuit *pursuit, GroundSupportRequest *request)
{
    if (!GetHeavySupportVehicles(request))
        return;
    if (request->mHeavySupport->HeavyStrategy != HEAVY_ROADBLOCK)
    {
        if (!StartHeavySupport(pursuit, request))
            SendBackup(kBackupHeavy, "ReqDenied");
        return;
    }
    if (pursuit->GetRoadBlock() != nullptr)
        return;
    // Read before the road block is created, so the timer below does not depend on mHeavySupport
    // still being set after the call.
    const float duration = request->mHeavySupport->Duration;
    if (CreateRoadBlock(pursuit, kHeavyRoadBlockCops, nullptr, &request->mIVehicleList) != 0)
    {
        request->mSupportRequestStatus = GroundSupportRequest::ACTIVE;
        request->mSupportTimer = duration;
        SendRoadBlockCreated(1);
    }
    else
        SendRoadBlockCreated(0);
}

// Continues from the cars already in the list and stops when the cache has no match, so a group
// may fill up over several calls. It reports ready when the group is full and the delay timer has
// run below zero.
bool AICopManager::GetHeavySupportVehicles(GroundSupportRequest *request)
{
    const GroupGoals group = HeavyGoals(request->mHeavySupport->HeavyStrategy);
    const bool ram = request->mHeavySupport->HeavyStrategy == RAM;
    for (unsigned int i = static_cast<unsigned int>(request->mIVehicleList.size()); i < group.count; ++i)
    {
        // Scales a 16-bit draw to 0 to 99. With ChanceBigSUV at 30, the draws 0 to 29 choose
        // "copsuv" and the other 70 "copsuvl".
        const unsigned int draw = (Sim::GetRandom().SimRandom_Generate() * 100u) >> 16;
        const char *name = draw < request->mHeavySupport->ChanceBigSUV ? "copsuv" : "copsuvl";
        IVehicle *vehicle = GetAvailableCopVehicleByName(name);
        IPursuitAI *pursuitAI = PursuitAIOf(vehicle);
        // A car without a pursuit AI could never be marked as taken: none is used.
        if (pursuitAI == nullptr)
            break;
        request->mIVehicleList.push_back(vehicle);
        // The support goal marks the car as taken, so it has to be set before the next lookup in
        // this loop.
        pursuitAI->SetSupportGoal(UCrc32(group.goals[i]));
        if (!ram)
            continue;
        // Each new ram member starts the wait again, so it runs from the last one. The request
        // message goes out once, with the member that completes the group.
        mHeavySupportDelayTimer = kRamGroupDelay;
        if (i + 1 == group.count)
            SendBackup(kBackupHeavy, "Request");
    }
    return request->mIVehicleList.size() >= group.count && mHeavySupportDelayTimer < 0.0f;
}

// Finds a place for every car before any of them is moved; one car without a place fails the whole
// group. The distance runs on from car to car: with a start of 240 and a step of -10, a first car
// placed at 240 makes the second start at 230. Both output vectors must already have the size of
// vehicles.
bool AICopManager::PlaceGroup(IPursuit *pursuit, const std::vector<IVehicle *> &vehicles, float firstDistance,
                              float step, std::vector<UMath::Vector3> &positions, std::vector<UMath::Vector3> &dirs)
{
    float distance = firstDistance;
    for (std::size_t i = 0; i < vehicles.size(); ++i)
    {
        bool found = false;
        for (int attempt = 0; attempt < kPlacementAttempts && !found; ++attempt)
        {
            found = GetSpawnPositionAheadOfTarget(pursuit, positions[i], dirs[i], distance);
            distance += step;
        }
        if (!found)
            return false;
    }
    return true;
}

bool AICopManager::StartHeavySupport(IPursuit *pursuit, GroundSupportRequest *request)
{
    std::vector<IVehicle *> &vehicles = request->mIVehicleList;
    std::vector<UMath::Vector3> positions(vehicles.size()), dirs(vehicles.size());
    if (!PlaceGroup(pursuit, vehicles, mCopMaxSpawnDist - kReinforcementSpacing, -kAttemptStep, positions, dirs))
        return false;
    for (std::size_t i = 0; i < vehicles.size(); ++i)
    {
        vehicles[i]->Activate();
        if (IVehicleAI *ai = vehicles[i]->GetAIVehiclePtr())
        {
            // For a spot ahead of the target, the search normally returns the direction leading
            // away from it. Turned round, the heavy car faces the oncoming target.
            ai->ResetVehicleToRoadPos(positions[i], Negated(dirs[i]));
            ai->SetSpawned();
        }
        pursuit->AddVehicle(vehicles[i]);
        ++mNumActiveCopCars;
    }
    request->mSupportRequestStatus = GroundSupportRequest::ACTIVE;
    request->mSupportTimer = request->mHeavySupport->Duration;
    return true;
}

// Fills the group in table order, so the copcross is the first car. If a car is missing the loop
// stops, and the next call resumes at that same member.
bool AICopManager::GetLeaderSupportVehicles(GroundSupportRequest *request)
{
    const unsigned int count = LeaderCount(request->mLeaderSupport->LeaderStrategy);
    for (unsigned int i = static_cast<unsigned int>(request->mIVehicleList.size()); i < count; ++i)
    {
        IVehicle *vehicle = GetAvailableCopVehicleByName(kLeaderNames[i]);
        IPursuitAI *pursuitAI = PursuitAIOf(vehicle);
        if (pursuitAI == nullptr)
            break;
        request->mIVehicleList.push_back(vehicle);
        pursuitAI->SetSupportGoal(UCrc32(kCrossGoals[i]));
        pursuitAI->SetPursuitOffset(kLeaderOffsets[i]);
        pursuitAI->SetInPositionGoal(UCrc32());
    }
    return request->mIVehicleList.size() >= count;
}

// Places the group behind the target, all or nothing. With a near edge of 100 m the places tried
// are -100, -110, -120 and so on; the search turns each into a walk backwards, and the negated
// direction makes the cars face the target.
bool AICopManager::StartLeaderSupport(IPursuit *pursuit, GroundSupportRequest *request)
{
    std::vector<IVehicle *> &vehicles = request->mIVehicleList;
    std::vector<UMath::Vector3> positions(vehicles.size()), dirs(vehicles.size());
    // Behind the target: negative distances, growing away from it.
    if (!PlaceGroup(pursuit, vehicles, -mCopMinSpawnDist, -kAttemptStep, positions, dirs))
        return false;
    for (std::size_t i = 0; i < vehicles.size(); ++i)
    {
        vehicles[i]->Activate();
        IPursuitAI *pursuitAI = PursuitAIOf(vehicles[i]);
        IVehicleAI *ai = vehicles[i]->GetAIVehiclePtr();
        if (ai != nullptr && pursuitAI != nullptr)
        {
            ai->ResetVehicleToRoadPos(positions[i], Negated(dirs[i]));
            // Spawning clears the formation place: it is kept across.
            const UMath::Vector3 offset = pursuitAI->GetPursuitOffset();
            ai->SetSpawned();
            pursuitAI->SetPursuitOffset(offset);
            pursuitAI->SetInFormation(true);
        }
        pursuit->AddVehicle(vehicles[i]);
        ++mNumActiveCopCars;
    }
    request->mSupportRequestStatus = GroundSupportRequest::ACTIVE;
    request->mSupportTimer = request->mLeaderSupport->Duration;
    return true;
}
