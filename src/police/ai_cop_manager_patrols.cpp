// The cop manager's steps that keep the police population and the pursuits in order: breaker
// zones, patrols and recycling, joining and opening pursuits, ending them, and the queries about
// them.
#include "police/ai_cop_manager.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "hud/hud_elements.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "police/pursuit_levels.h"
#include "profile/career_pursuit.h"
#include "profile/fe_database_entry.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "speech/sound_ai.h"
#include "vehicle/idamageable.h"

namespace
{
const float kDestroyedOffscreenTime = 3.0f; // s before a wreck off screen is recycled
const UCrc32 kFleeGoal("AIGoalFleePursuit");
// The near-chase test measures from a point in front of the target, which favours cops ahead of
// it. With the 375 m car radius, a car 400 m ahead is 325 m from that point and counts as near;
// one 400 m behind is 475 m away and does not.
const float kChaseLookAhead = 75.0f;        // m ahead of the target
const float kChaseMovingSpeed = 1.0f;       // m/s above which the target's velocity leads
const float kHeliChaseRadius = 600.0f;      // m around the point ahead
const float kCarChaseRadius = 375.0f;       // m

const GRaceParameters *RaceParameters()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
}

bool HasOpponents()
{
    const GRaceParameters *race = RaceParameters();
    return race != nullptr && race->GetNumOpponents() > 0;
}

bool IsChopper(const IVehicle *vehicle)
{
    return vehicle->GetVehicleClass() == VehicleClass::CHOPPER;
}

void TrackValue(const char *name, float value)
{
    if (GManager *manager = GManager::Get())
        manager->TrackValue(name, value);
}

// A missing target, one that is not valid and one without a simable all come back as null, so
// callers need a single test.
ISimable *TargetSimable(const IPursuit *pursuit)
{
    const AITarget *target = pursuit->GetTarget();
    return target != nullptr && target->IsValid() ? target->GetSimable() : nullptr;
}

IAttachable *AttachableOf(UTL::COM::IUnknown *object)
{
    IAttachable *attachable = nullptr;
    return object != nullptr && object->QueryInterface(&attachable) ? attachable : nullptr;
}

// Whether the cop is near where the chase is heading: ahead of the target along its velocity, or
// its heading when it barely moves.
bool IsNearChase(IVehicle *cop, IPursuit *pursuit)
{
    ISimable *target = TargetSimable(pursuit);
    const IRigidBody *body = target != nullptr ? target->GetRigidBody() : nullptr;
    const ISimable *copSimable = cop->GetSimable();
    if (body == nullptr || copSimable == nullptr)
        return false;
    // Normalising a velocity close to zero would give an erratic direction, so at 1 m/s or less
    // the heading stands in.
    UMath::Vector3 direction;
    if (body->GetSpeed() > kChaseMovingSpeed)
        VU0_v3unit(body->GetLinearVelocity(), direction);
    else
        body->GetForwardVector(direction);
    UMath::Vector3 ahead;
    VU0_v3scaleadd(direction, kChaseLookAhead, body->GetPosition(), ahead);
    const float radius = IsChopper(cop) ? kHeliChaseRadius : kCarChaseRadius;
    return VU0_v3distancesquare(ahead, copSimable->GetPosition()) < radius * radius;
}

void DeliverRoadBlockResult(int data)
{
    MReqRoadBlock message(data);
    message.SetPort(UCrc32("Created"));
    message.Deliver();
}
} // namespace

// Breaker zones.

void AICopManager::MessageBreakerStopCops(const MBreakerStopCops &message)
{
    // The end is kept as an absolute sim time: 5 s received at 100 s lasts until 105 s. The zone
    // does nothing until the next ApplyBreakerZones.
    mBreakerZones.push_back({message.GetInitialPos(), Sim::GetTime() + message.GetDuration(), message.GetRadius()});
}

// Wrecks the cops inside a zone, then drops the zones whose time is up. As expiry comes last, even
// a zone of zero duration is tested once against the vehicles.
void AICopManager::ApplyBreakerZones()
{
    if (mBreakerZones.empty())
        return;
    for (IVehicle *vehicle : mIVehicleList)
    {
        IPursuitAI *pursuitAI = nullptr;
        IDamageable *damage = nullptr;
        const ISimable *simable = vehicle->GetSimable();
        if (vehicle->IsDestroyed() || vehicle->GetAIVehiclePtr() == nullptr || simable == nullptr ||
            !vehicle->QueryInterface(&pursuitAI))
            continue;
        for (const BreakerZone &zone : mBreakerZones)
        {
            // Measured on the ground plane, so height plays no part. The edge itself is outside:
            // with a radius of 20 m, offsets of 12 and 16 m give 400 against 400 and the cop is
            // spared.
            if (VU0_v3distancesquarexz(zone.position, simable->GetPosition()) >= zone.radius * zone.radius)
                continue;
            if (vehicle->QueryInterface(&damage))
                damage->Destroy();
            break;
        }
    }
    const float now = Sim::GetTime();
    std::erase_if(mBreakerZones, [now](const BreakerZone &zone) { return zone.endtime < now; });
}

// Patrols.

int AICopManager::WantedPatrolCars() const
{
    // A level with 3 patrol cars wants 3 while there is no pursuit, 1 during a single pursuit in a
    // race with opponents, and 0 during any other single pursuit or with several. Queued spawn
    // requests are tested last because they override all of these with 0.
    const Attrib::Gen::pursuitlevels *levels = GetGlobalPursuitLevelAttrib();
    int wanted = levels != nullptr ? levels->NumPatrolCars() : 1;
    if (mIPursuitList.size() > 1)
        wanted = 0;
    else if (mIPursuitList.size() == 1)
        wanted = HasOpponents() ? 1 : 0;
    if (!mSpawnRequests.empty())
        wanted = 0;
    return wanted;
}

// Adds at most one patrol car per call, so a shortage of three takes at least three calls. The
// recycling pass follows whether or not a car was spawned, and it picks the car that
// UpdatePursuits lets into a chase.
void AICopManager::UpdatePatrols()
{
    int patrolling = 0;
    for (IVehicle *vehicle : mIVehicleList)
        if (IVehicleAI *ai = vehicle->GetAIVehiclePtr(); ai != nullptr && ai->IsCurrentGoal(UCrc32("AIGoalPatrol")))
            ++patrolling;
    if (WantedPatrolCars() > patrolling)
        SpawnPatrolCar();
    RecycleOrRequest();
}

// Removes the active cops that may go and stops at the first remaining one that asks for a
// pursuit, leaving it in mPursuitRequestVehicle for UpdatePursuits. Cars later in the list then
// wait for the next call, so a pass takes at most one request.
void AICopManager::RecycleOrRequest()
{
    for (IVehicle *vehicle : mIVehicleList)
    {
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        IPursuitAI *pursuitAI = nullptr;
        const ISimable *simable = vehicle->GetSimable();
        if (!vehicle->IsActive() || ai == nullptr || simable == nullptr || !vehicle->QueryInterface(&pursuitAI))
            continue;
        const bool available = RespawnAvailable(simable->GetPosition(), 0.0f);
        // An ordinary recycle needs both the spot test and the AI's consent. They are kept apart
        // because a wreck or a stranded cop needs only the consent once it has been off screen
        // long enough.
        const bool mayRespawn = ai->CanRespawn(available);
        bool recycle = mayRespawn && available;
        const bool destroyed = vehicle->IsDestroyed();
        // A cop sent away whose flight has no action it can drive (off the road network, where
        // the race action cannot start) stands where it is for good, kept by its old pursuit:
        // like a wreck, it goes once it has been out of sight a while, wherever it stands beyond
        // the nearest a cop may appear.
        const bool stranded = !destroyed && ai->IsCurrentGoal(kFleeGoal) && ai->GetActionName() == UCrc32() &&
                              DistanceFromBase(simable->GetPosition()) > GetMinSpawnDist();
        // A wreck unseen for 4 s goes even where the spot test fails; at 2 s it goes only if that
        // test passes. A working cop still near its chase is kept although it could go, or the
        // pursuit would lose cars within reach of the target.
        if ((destroyed || stranded) && mayRespawn && vehicle->GetOffscreenTime() > kDestroyedOffscreenTime)
            recycle = true;
        else if (!destroyed && recycle && ai->GetPursuit() != nullptr && IsNearChase(vehicle, ai->GetPursuit()))
            recycle = false;
        const bool offWorld = IsChopper(vehicle) ? false : vehicle->IsOffWorld();
        if (!VehicleSpawningEnabled(true) || recycle)
        {
            RemoveActiveCopVehicle(vehicle);
            SendUnspawnCop(vehicle, kUnspawnRecycled);
            continue;
        }
        if (!offWorld && !destroyed && pursuitAI->PursuitRequest() != nullptr)
        {
            mPursuitRequestVehicle = vehicle;
            return;
        }
    }
}

// The checks that can fail all come before Activate, so a false return leaves no half-spawned car
// and an unchanged active count. UpdatePatrols ignores the result and tries again on a later call
// if patrols are still short.
bool AICopManager::SpawnPatrolCar()
{
    // The active-car cap holds for patrols as for a chase's reinforcements.
    if (mNumActiveCopCars >= mMaxActiveCopCars)
        return false;
    IVehicle *vehicle = GetAvailableCopVehicleByClass(VehicleClass::CAR, true);
    if (vehicle == nullptr)
        return false;
    short segment = 0;
    char lane = 0;
    float t = 0.0f;
    if (!GetSpawnLocation(segment, lane, t))
        return false;
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    IPursuitAI *pursuitAI = nullptr;
    if (ai == nullptr || !vehicle->QueryInterface(&pursuitAI))
        return false;
    vehicle->Activate();
    ai->ResetVehicleToRoadNav(segment, lane, t);
    ai->SetSpawned();
    pursuitAI->StartPatrol();
    ++mNumActiveCopCars;
    return true;
}

// Pursuits.

IVehicle *AICopManager::ReleaseLostCops()
{
    IVehicle *chopper = nullptr;
    const GRaceParameters *race = RaceParameters();
    // In other kinds of race the lost cops are still released, but their wrecks do not raise the
    // tracked total.
    const bool countsDestroyed = !GRaceStatus::Exists() ||
                                 GRaceStatus::Get()->mPlayMode == GRaceStatus::kPlayMode_Roaming ||
                                 (race != nullptr && race->GetIsPursuitRace());
    for (IVehicle *vehicle : mIVehicleList)
    {
        const bool destroyed = vehicle->IsDestroyed();
        if (vehicle->IsActive() && !destroyed)
        {
            if (IsChopper(vehicle))
                chopper = vehicle;
            continue;
        }
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        if (ai == nullptr)
            continue;
        // Only a wreck that still belonged to a pursuit or a road block is counted, so one already
        // let go does not raise the total again.
        bool left = false;
        if (IPursuit *pursuit = ai->GetPursuit())
        {
            pursuit->RemoveVehicle(vehicle);
            left = true;
        }
        else if (IRoadBlock *roadBlock = ai->GetRoadBlock())
        {
            if (destroyed && roadBlock->GetPursuit() != nullptr)
                roadBlock->GetPursuit()->IncNumCopsDestroyed(vehicle);
            roadBlock->RemoveVehicle(vehicle);
            left = true;
        }
        if (destroyed && left && countsDestroyed)
        {
            ++mTotalCopsDestroyed;
            TrackValue("cops_destroyed", static_cast<float>(mTotalCopsDestroyed));
        }
    }
    return chopper;
}

// Steps a chase that goes on. One pursuit at a time can hold the road block latch, and while it is
// held no pursuit gets a car by name here, which leaves those cars for the block.
void AICopManager::StepPursuit(IPursuit *pursuit, IVehicle *chopper, bool &attemptedRoadBlock)
{
    UpdateSupportCops(pursuit);
    if (mNumActiveCopCars < mMaxActiveCopCars && mIPursuitWithLatchedRoadblockReq == nullptr)
        if (const char *name = pursuit->CopRequest())
            SpawnPursuitCarByName(pursuit, name);
    if (mIPursuitWithLatchedRoadblockReq == nullptr)
    {
        const int wanted = pursuit->RequestRoadBlock();
        if (wanted > 0)
        {
            // The request is remembered because building can fail for reasons that pass, such as
            // an unusable stretch of road ahead. The holder then tries again on later steps
            // without asking anew.
            mNumCopsForLatchedRoadblockReq = wanted;
            mIPursuitWithLatchedRoadblockReq = pursuit;
        }
    }
    // Only the latch's holder goes on, and not while it still has a block. In that case this call
    // makes no attempt, which lets UpdatePursuits drop the latch.
    if (mIPursuitWithLatchedRoadblockReq != pursuit || pursuit->GetRoadBlock() != nullptr)
        return;
    attemptedRoadBlock = true;
    if (CreateRoadBlock(pursuit, mNumCopsForLatchedRoadblockReq, chopper, nullptr) != 0)
    {
        DeliverRoadBlockResult(1);
        mIPursuitWithLatchedRoadblockReq = nullptr;
        mNumCopsForLatchedRoadblockReq = 0;
    }
    else
        DeliverRoadBlockResult(0); // the latch stays: tried again next step
}

// The order matters. Lost cops are released first, so the pursuits are stepped without them. Each
// pursuit then may take in the requesting car, has a player's bust recorded, and is either stepped
// or set aside as ended. Closing waits until after the loop, and only a request that no pursuit
// took opens a new one.
void AICopManager::UpdatePursuits()
{
    IVehicle *chopper = ReleaseLostCops();
    AITarget *requested = nullptr;
    if (mPursuitRequestVehicle != nullptr)
    {
        IPursuitAI *pursuitAI = nullptr;
        if (mPursuitRequestVehicle->QueryInterface(&pursuitAI))
            requested = pursuitAI->PursuitRequest();
    }
    std::vector<IPursuit *> ended;
    bool attemptedRoadBlock = false;
    // Walking a copy keeps changes to the member list from disturbing the loop. Ended pursuits are
    // only collected here, so this function does not release one that is still being handled.
    const std::vector<IPursuit *> pursuits = mIPursuitList;
    for (IPursuit *pursuit : pursuits)
    {
        if (mPursuitRequestVehicle != nullptr && requested != nullptr && pursuit->IsTarget(requested))
        {
            pursuit->AddVehicle(mPursuitRequestVehicle);
            mPursuitRequestVehicle = nullptr;
        }
        // A bust ends the player's chase when it is made: the arrest takes the game out of the
        // world before the cops have left it (at once, when its scene finds no spot), so the bust
        // goes on the career's record now, or the bill would miss it and no strike would count.
        if (pursuit->IsPlayerPursuit() && pursuit->IsPerpBusted())
        {
            mLastPlayerPursuitEnd = kPlayerPursuitEnd_Busted;
            // A busted pursuit can pass here on several steps before it should end. The pointer
            // marks it as recorded, so neither a later step nor the commit at its end records it
            // again.
            if (mCommittedBust != pursuit)
            {
                CommitPursuitDetails(pursuit);
                mCommittedBust = pursuit;
            }
        }
        if (!pursuit->ShouldEnd())
        {
            StepPursuit(pursuit, chopper, attemptedRoadBlock);
            continue;
        }
        ended.push_back(pursuit);
        if (pursuit->IsPlayerPursuit() && !pursuit->IsPerpBusted())
            mLastPlayerPursuitEnd = kPlayerPursuitEnd_Escaped;
        if (pursuit->IsPerpBusted())
        {
            mPursuitsInARow = 0;
            if (GManager *manager = GManager::Get())
                manager->NotifyPursuitEnded(false);
        }
        else
            PursuitIsEvaded(pursuit);
        if (pursuit != mCommittedBust)
            CommitPursuitDetails(pursuit);
    }
    // A holder that has ended gets no StepPursuit call, so no attempt is made and its latch is
    // dropped here. This must come before ClosePursuit releases it, or the latch would point at a
    // dead pursuit.
    if (!attemptedRoadBlock)
    {
        mIPursuitWithLatchedRoadblockReq = nullptr;
        mNumCopsForLatchedRoadblockReq = 0;
    }
    for (IPursuit *pursuit : ended)
        ClosePursuit(pursuit, true, false);
    OpenRequestedPursuit();
}

// Takes a pursuit apart while it still exists: the manager, the target and the cops let go first,
// and the activity is released last. With flee its cops are sent away; with restart the target's
// pending rep points are cleared as well. The caller must not use the pointer afterwards.
void AICopManager::ClosePursuit(IPursuit *pursuit, bool flee, bool restart)
{
    // A later pursuit could be created at the same address, and a stale mark would make its bust
    // look already recorded.
    if (pursuit == mCommittedBust)
        mCommittedBust = nullptr;
    Detach(pursuit);
    if (ISimable *target = TargetSimable(pursuit))
    {
        if (restart)
        {
            if (IAttachable *attachable = AttachableOf(target))
            {
                if (IPerpetrator *perp = nullptr; target->QueryInterface(&perp))
                    perp->ClearPendingRepPoints();
                attachable->Detach(pursuit);
            }
        }
        else if (IAttachable *attachable = AttachableOf(pursuit))
            attachable->Detach(target);
    }
    for (IVehicle *vehicle : mIVehicleList)
    {
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        if (ai == nullptr || ai->GetPursuit() != pursuit)
            continue;
        pursuit->RemoveVehicle(vehicle);
        IPursuitAI *pursuitAI = nullptr;
        if (!flee || !vehicle->QueryInterface(&pursuitAI))
            continue;
        pursuitAI->StartFlee();
        // The chase is over for this cop: it lets the driver go. Kept, its target would ask for a
        // new pursuit at once wherever no lock-out recycles the fled cops; seen again, the driver
        // is chased by the rules any patrol follows.
        if (AITarget *target = ai->GetTarget())
            target->Clear();
    }
    Sim::IActivity *activity = nullptr;
    if (pursuit->QueryInterface(&activity))
        activity->Release();
}

// The new pursuit is attached to the manager but has no target yet; linking one is the caller's
// job. Null means that creation failed or the activity has no pursuit interface, in which case it
// is released here.
IPursuit *AICopManager::NewPursuit()
{
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("AIPursuit"), Sim::Param());
    IPursuit *pursuit = nullptr;
    if (activity == nullptr)
        return nullptr;
    if (!activity->QueryInterface(&pursuit))
    {
        activity->Release();
        return nullptr;
    }
    Attach(activity);
    return pursuit;
}

void AICopManager::OpenRequestedPursuit()
{
    if (mPursuitRequestVehicle == nullptr)
        return;
    IPursuitAI *pursuitAI = nullptr;
    AITarget *requested = mPursuitRequestVehicle->QueryInterface(&pursuitAI) ? pursuitAI->PursuitRequest() : nullptr;
    ISimable *target = requested != nullptr ? requested->GetSimable() : nullptr;
    IPursuit *pursuit = target != nullptr ? NewPursuit() : nullptr;
    if (pursuit != nullptr)
    {
        if (IAttachable *attachable = AttachableOf(target))
            attachable->Attach(pursuit);
        if (IAttachable *attachable = AttachableOf(pursuit))
            attachable->Attach(target);
        pursuit->AddVehicle(mPursuitRequestVehicle);
    }
    // Cleared on failure too, so a stale car is not carried into the next step. A cop that still
    // wants a chase must be picked again by RecycleOrRequest.
    mPursuitRequestVehicle = nullptr;
}

IPursuit *AICopManager::FindPursuitOf(const ISimable *simable) const
{
    // The null test matters: a pursuit without a valid target yields null from TargetSimable,
    // which would otherwise match a null simable.
    for (IPursuit *pursuit : mIPursuitList)
        if (simable != nullptr && TargetSimable(pursuit) == simable)
            return pursuit;
    return nullptr;
}

// Finds the running pursuit of this simable or creates one and attaches it, without adding a cop.
// Null comes back only when none was found and creation failed.
IPursuit *AICopManager::GetPursuitActivity(ISimable *simable)
{
    if (IPursuit *pursuit = FindPursuitOf(simable))
        return pursuit;
    IPursuit *pursuit = NewPursuit();
    if (pursuit != nullptr)
        if (IAttachable *attachable = AttachableOf(simable))
            attachable->Attach(pursuit);
    return pursuit;
}

// Heat is raised but not lowered: asked for 3, a player at 2.5 goes to 3.0 and one at 4.2 stays
// there. The call then opens a pursuit with a first car, or sends a car to the existing one when
// no player pursuit has an active cop.
void AICopManager::PursueAtHeatLevel(int heat)
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    if (simable == nullptr)
        return;
    IPursuit *pursuit = FindPursuitOf(simable);
    IPerpetrator *perp = nullptr;
    if (simable->QueryInterface(&perp) && perp->GetHeat() < static_cast<float>(heat))
    {
        perp->SetHeat(static_cast<float>(heat));
        if (pursuit != nullptr)
            pursuit->LockInPursuitAttribs();
    }
    if (pursuit == nullptr)
    {
        pursuit = NewPursuit();
        if (pursuit == nullptr)
            return;
        if (IAttachable *attachable = AttachableOf(simable))
            attachable->Attach(pursuit);
        if (AITarget *target = pursuit->GetTarget())
            target->Aquire(simable);
        SpawnPursuitCar(pursuit);
    }
    else if (!PlayerPursuitHasCop())
        SpawnPursuitCar(pursuit);
}

// The streak, the tracked values and the milestones concern the player's pursuit only, while the
// escape message goes out for any pursuit whose target is still there. UpdatePursuits calls this
// before closing the pursuit, while its target and duration can still be read.
void AICopManager::PursuitIsEvaded(IPursuit *pursuit)
{
    if (pursuit->IsPlayerPursuit())
    {
        ++mPursuitsInARow;
        TrackValue("pursuits_in_a_row", static_cast<float>(mPursuitsInARow));
        TrackValue("pursuit_evasion_time", pursuit->GetPursuitDuration());
        if (GManager *manager = GManager::Get())
            manager->NotifyPursuitEnded(true);
        AdjustStableImpound_EvadePursuit(0);
        if (GRaceStatus::Exists() && GRaceStatus::Get()->mPlayMode == GRaceStatus::kPlayMode_Roaming)
        {
            SoundAI *speech = SoundAI::Get();
            if (speech != nullptr && speech->IsMusicActive())
            {
                MControlWayloom music(false, 14, 0, 0);
                music.SetPort(UCrc32("Event"));
                music.Deliver();
            }
            new EShowMilestones(pursuit->GetEnterSafehouseOnDone() ? 1 : 0);
        }
    }
    ISimable *target = TargetSimable(pursuit);
    if (target == nullptr)
        return;
    MPerpEscaped escaped(target->GetOwnerHandle());
    escaped.Post(UCrc32("Gameplay"));
    IPlayer *player = target->GetPlayer();
    // A target without a player gets -1, so it passes by the stable's heat, which is adjusted for
    // indices 0 and 1 only.
    const int index = player != nullptr ? player->GetSettingsIndex() : -1;
    if (index == 0 || index == 1)
        AdjustStableHeat_EvadePursuit(index);
}

// Hands a chase and its pending rep points to the career. Nothing is committed in a challenge
// series race, for a target without a player, or for a settings index other than 0 and 1.
void AICopManager::CommitPursuitDetails(IPursuit *pursuit)
{
    const GRaceParameters *race = RaceParameters();
    if (race != nullptr && race->GetIsChallengeSeriesRace())
        return;
    ISimable *target = TargetSimable(pursuit);
    IPlayer *player = target != nullptr ? target->GetPlayer() : nullptr;
    IPerpetrator *perp = nullptr;
    if (player == nullptr || !target->QueryInterface(&perp))
        return;
    const int index = player->GetSettingsIndex();
    if (index != 0 && index != 1)
        return;
    const unsigned int rep =
        static_cast<unsigned int>(perp->GetPendingRepPointsNormal() + perp->GetPendingRepPointsFromCopDestruction());
    const bool evaded = !pursuit->IsPerpBusted();
    const FECareerRecord *record = CommitPursuitToCareer(index, pursuit, rep, evaded);
    if (record == nullptr)
        return;
    // Cleared only once the career has returned a record: after a failed commit the points stay
    // pending, and after a successful one they cannot be committed twice.
    perp->ClearPendingRepPoints();
    if (IReputation *reputation = FindHudElement<IReputation>(player->GetHud()))
        reputation->SetReputationCareer(
            static_cast<int>(FEDatabase->GetMultiplayerProfile(index)->PlayersCarStable.GetTotalBounty()));
    if (evaded)
        MNotifyPlayerRep(target->GetOwnerHandle(), static_cast<int>(record->GetBounty())).Post(UCrc32("Gameplay"));
}

// Queries.

bool AICopManager::IsCopRequestPending()
{
    // The car cap is tested as in StepPursuit, so a car request that cannot be met at the cap is
    // not pending. A road block request counts whatever the cap, and pursuits about to end are
    // passed over.
    if (!VehicleSpawningEnabled(false))
        return false;
    if (!mSpawnRequests.empty() || mIPursuitWithLatchedRoadblockReq != nullptr)
        return true;
    for (IPursuit *pursuit : mIPursuitList)
    {
        if (pursuit->ShouldEnd())
            continue;
        if ((mNumActiveCopCars < mMaxActiveCopCars && pursuit->CopRequest() != nullptr) ||
            pursuit->PendingRoadBlockRequest())
            return true;
    }
    return false;
}

// One pursuit of a racer-driven vehicle is enough to give false, so a racer chase in progress
// rules out another.
bool AICopManager::CanPursueRacers()
{
    if (!HasOpponents())
        return false;
    for (IPursuit *pursuit : mIPursuitList)
    {
        ISimable *target = TargetSimable(pursuit);
        IVehicle *vehicle = nullptr;
        if (target != nullptr && target->QueryInterface(&vehicle) && vehicle->GetDriverClass() == DRIVER_RACER)
            return false;
    }
    return true;
}

bool AICopManager::IsPlayerPursuitActive()
{
    for (IPursuit *pursuit : mIPursuitList)
        if (pursuit->IsPlayerPursuit())
            return true;
    return false;
}

bool AICopManager::PlayerPursuitHasCop() const
{
    for (IPursuit *pursuit : mIPursuitList)
        if (pursuit->IsPlayerPursuit() && pursuit->ContingentHasActiveCops())
            return true;
    return false;
}

void AICopManager::SetAllBustedTimersToZero()
{
    for (IPursuit *pursuit : mIPursuitList)
        pursuit->SetBustedTimerToZero();
}
