// The pursuit's lifetime, its cops and contingent, and its answers to the cop manager.
#include "police/ai_pursuit.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/sim_random.h"
#include "camera/camera_ai.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/post_race_pursuit_screen.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ai_vehicle_helicopter.h"
#include "police/iai_helicopter.h"
#include "police/icop_mgr.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "police/pursuit_formation.h"
#include "police/pursuit_levels.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "speech/jvx_air_support.h"
#include "speech/sound_ai.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps one pursuit's target, cops and counters, and tells the cop manager what to send next.
// Vehicles come and go through Attach and Detach, whose handlers update the cop list, the counts
// per type and the spawn timers together. CopRequest, RequestRoadBlock and RequestGroundSupport
// are polled, and each holds back until its own timer is below zero. GetAdjustedCopCounts gives
// the wanted numbers both for asking for cops and for sending them away. Level and support data
// come mostly through the target's perpetrator, so they are null without one. This registration
// lets an activity be created by the name "AIPursuit".
Sim::IActivity::Prototype gAIPursuitPrototype(UCrc32("AIPursuit"), &AIPursuit::Construct);

const unsigned int kReservedCops = 10;
const unsigned int kReservedContingent = 5;
const float kInitialSpawnHeliTimer = 10.0f;    // s
const float kInitialSupportCheckTimer = 10.0f; // s
const float kInitialCoolDownTime = 60.0f;      // s
const float kInitialTimeUnseen = -5.0f;        // s
const float kInitialMinDistance = 100000.0f;   // m
const float kInitialJerkLagDistance = 1000.0f; // m
const float kFastSpawnSpacing = 0.2f;          // s
const float kRoadBlockRetryTime = 8.0f;        // s, plus up to kRoadBlockRetrySpread
const float kRoadBlockRetrySpread = 4.0f;      // s
const int kRoadBlockRequestCops = 4;
const int kMaxFleeingPerTick = 2;
const int kMinSeeingCops = 3; // sending cops away leaves at least this many that see the target
const float kUnseenFleeBias = 40.0f; // m added to an unseeing cop's distance
const int kSpikeStripCopsAdded = 3;
const int kPlayerPursuitCap = 0x7FFFFFFD; // in effect no limit
const int kRacerPursuitCap = 3;
const int kRacerPursuitCapWithPlayer = 2;

const UCrc32 &HeliName() { return heliHash1; }

const UCrc32 &CrossName()
{
    // Hashed on the first call, so it does not depend on the order in which globals are
    // initialised.
    static const UCrc32 kName("copcross");
    return kName;
}

// These are the names the cop manager asks for when it fills heavy and leader groups. A new
// support model has to be added here too, or CountJoiningCop counts it as an ordinary cop car.
// IsSupportVehicle goes by the goal instead.
bool IsSupportName(const UCrc32 &type)
{
    static const UCrc32 kNames[] = {UCrc32("copsuv"), UCrc32("copsuvl"), UCrc32("copcross"), UCrc32("copsporthench")};
    return std::find(std::begin(kNames), std::end(kNames), type) != std::end(kNames);
}

UCrc32 NameHashOf(const IVehicle *vehicle)
{
    return UCrc32(vehicle->GetVehicleName());
}

UCrc32 NameHashOf(const CopCountRecord &record)
{
    return UCrc32(record.CopType.GetString());
}

bool IsChopper(const IVehicle *vehicle)
{
    return vehicle->GetVehicleClass() == VehicleClass::CHOPPER;
}

// The vehicle must not be null here, unlike in the cop manager's helper of the same name.
IPursuitAI *PursuitAIOf(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle->QueryInterface(&pursuitAI) ? pursuitAI : nullptr;
}

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::sqrt(VU0_v3distancesquare(a, b));
}

float RandomFraction()
{
    return Sim::GetRandom().SimRandom_Generate() / 65536.0f;
}

// The bin's heat range, or 0 to 10 without a bin.
void BinHeat(const GRaceStatus *status, float &base, float &maximum)
{
    const GRaceBin *bin = status != nullptr ? status->GetCurrentBin() : nullptr;
    base = bin != nullptr ? bin->GetBaseOpenWorldHeat() : 0.0f;
    maximum = bin != nullptr ? bin->GetMaxOpenWorldHeat() : 10.0f;
}
} // namespace

// The pursuit starts with an empty target, which OnAttached fills when the chased vehicle arrives.
// Cops attached before that find no level data, because it is reached through the target.
AIPursuit::AIPursuit(Sim::Param)
    : Sim::Activity(1), IPursuit(this), mSimulateTask(nullptr), mBustedTimerTask(nullptr), mTarget(nullptr),
      mNearestCopInRoadblock(nullptr), mDistanceToNearestCopInRoadblock(0.0f), mFormation(nullptr),
      mRoadBlock(nullptr), mCurrentPursuitLevel(0), mBaseHeat(0.0f), mMaximumHeat(0.0f),
      mAllowStatsToAccumulate(false), mInFormationTimer(0.0f), mBreakerTimer(-1.0f), mTotalPursuitTime(0.0f),
      mCollapseActive(false), mFormationAttemptCount(0), mActiveFormation(STAGGER_FOLLOW), mActiveFormationTime(0.0f),
      mRoadBlockTimer(0.0f), mSpawnCopTimer(0.0f), mSpawnHeliTimer(kInitialSpawnHeliTimer),
      mDoTestForHeliSearch(false), mForceHeliSpawnNext(false), mTimeSinceSetupSpeech(0), mBustedTimer(0.0f),
      mBustedIncrement(0.0f), mBustedHUDTime(0.0f), mIsPerpBusted(false), mIsPursuitBailed(false),
      mCopDestroyedBonusTimer(0.0f), mCopDestroyedBonusMultiplier(1), mMostRecentCopDestroyedRepPoints(0),
      mMostRecentCopDestroyedType(static_cast<const char *>(nullptr)), mEvadeLevel(0.0f),
      mCoolDownTimeRemaining(0.0f), mCoolDownTimeRequired(kInitialCoolDownTime), mNumCopsFullyEngaged(0),
      mPursuitMeter(0.0f), mIsPerpInSight(true), mLastKnownLocation(), mHiddenZoneTime(0.0f),
      mTimeSinceAnyCopSawPerp(kInitialTimeUnseen), mCoolDownMeterDisplayed(false), mPursuitMeterModeTimer(0.0f),
      mRepPointsPerMinute(0), mTotalCopsInvolved(0), mCopsDestroyed(0), mNumCopsDamaged(0), mNumHeliSpawns(0),
      mNumRoadblocksDodged(0), mNumRoadblocksDeployed(0), mNumTrafficCarsHit(0), mNumSpikeStripsDodged(0),
      mPropertyDamageValue(0), mPropertyDamageCount(0), mNumSpikeStripsDeployed(0), mNumHeliSpikeStripsDeployed(0),
      mNumCopCarsDeployed(0), mNumSupportVehiclesDeployed(0), mNumCopsRequiredToEvade(0),
      mNumCopsToTriggerBackupTime(0), mNumFullyEngagedCopsEvaded(0), mNumCopsNeeded(0), mCrossState(CROSS_AVAILABLE),
      mFastSpawnNext(false), mNumSupportVehiclesActive(0), mNextRoadblockRequest(false),
      mSupportCheckTimer(kInitialSupportCheckTimer), mSupportPriorityCheckDone(false),
      mPursuitStatus(PS_INITIAL_CHASE), mBackupCountdownTimer(0.0f), mMinDistanceToTarget(kInitialMinDistance),
      mJerkLagPosition(), mJerkLagDistance(kInitialJerkLagDistance), mJerkLagSpeed(0.0f), mIsAJerk(false),
      mNumRBCopsAdded(0), mEnterSafehouseOnDestruct(false)
{
    // Reserving only saves reallocations; neither number is a limit.
    mIVehicleList.reserve(kReservedCops);
    mCopContingent.reserve(kReservedContingent);
    mTarget = new AITarget(nullptr);
    ChooseHeatRange();
    InitFormation(0);
    mGroundSupportRequest.Reset();
    // Both tasks carry the same name but run at different rates. Each is kept in its own member so
    // that the destructor can remove both.
    mSimulateTask = AddTask(UCrc32("AIPursuit"), kSimulateRate, 0.0f, Sim::TASK_FRAME_VARIABLE);
    Sim::ProfileTask(mSimulateTask, "AIPursuit");
    mBustedTimerTask = AddTask(UCrc32("AIPursuit"), kBustedTimerRate, 0.0f, Sim::TASK_FRAME_VARIABLE);
}

AIPursuit::~AIPursuit()
{
    // Detaching comes first because OnDetached uses the target, the cop list and the support
    // request, all of which are taken down below.
    DetachAll();
    RemoveTask(mSimulateTask);
    RemoveTask(mBustedTimerTask);
    mSimulateTask = nullptr;
    mBustedTimerTask = nullptr;
    delete mFormation;
    mFormation = nullptr;
    delete mTarget;
    mTarget = nullptr;
    mGroundSupportRequest.Reset();
    mGroundSupportRequest.mVehicleGoals.clear();
    mIVehicleList.clear();
    mCopContingent.clear();
}

Sim::IActivity *AIPursuit::Construct(Sim::Param params)
{
    return new AIPursuit(params);
}

void *AIPursuit::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AIPursuit");
}

void AIPursuit::operator delete(void *ptr, std::size_t size)
{
    // The pool is given the block's size on release, so an object from this operator new has to be
    // freed through this operator delete.
    gFastMem.Free(ptr, static_cast<unsigned>(size), "AIPursuit");
}

// Sets the lowest and highest heat from the race context. Without a race status the context counts
// as a quick race with no race, which gives 1 to 5. A career context without a race falls through
// to the bin's range.
void AIPursuit::ChooseHeatRange()
{
    const GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *race = status != nullptr ? status->GetRaceParameters() : nullptr;
    const GRace::Context context = status != nullptr ? status->GetRaceContext() : GRace::kRaceContext_QuickRace;
    if (context == GRace::kRaceContext_Career && race != nullptr)
    {
        // An epic pursuit race pins both ends to 6, so the range has no width.
        if (race->GetIsEpicPursuitRace())
            mBaseHeat = mMaximumHeat = 6.0f;
        else
            BinHeat(status, mBaseHeat, mMaximumHeat);
        return;
    }
    // Challenge races are left out although they share the quick-race context; they take the bin's
    // range and the race's own settings below.
    if (context == GRace::kRaceContext_QuickRace && (race == nullptr || race->GetRaceType() != GRace::kRaceType_Challenge))
    {
        mBaseHeat = 1.0f;
        mMaximumHeat = 5.0f;
        return;
    }
    BinHeat(status, mBaseHeat, mMaximumHeat);
    if (race == nullptr)
        return;
    // With this flag the race replaces both ends of the range. Without it the race can only lower
    // the top: a bin maximum of 4 and a race maximum of 3 give 3, while a race maximum of 5 leaves
    // 4.
    if (race->GetUseWorldHeatInRace())
    {
        mBaseHeat = race->GetForceHeatLevel();
        mMaximumHeat = race->GetMaxRaceHeatLevel();
    }
    else
        mMaximumHeat = std::min(mMaximumHeat, race->GetMaxHeatLevel());
}

// Attachment.

void AIPursuit::OnAttached(IAttachable *other)
{
    // Road blocks are attached through the same path. Whatever is not a vehicle needs no work
    // here.
    IVehicle *vehicle = nullptr;
    if (!other->QueryInterface(&vehicle))
        return;
    IPerpetrator *perp = nullptr;
    // A vehicle with a perpetrator interface becomes the target; one that has only a pursuit AI
    // joins as a cop.
    if (vehicle->QueryInterface(&perp))
    {
        // The target has to be acquired first, since IsPlayerPursuit below looks at it to see
        // whether a player is being chased.
        mTarget->Aquire(vehicle->GetSimable());
        mJerkLagPosition = mTarget->GetPosition();
        if (IsPlayerPursuit())
        {
            CameraAI::MaybeDoPursuitCam(vehicle);
            PostRacePursuitScreen::mPursuitData.ClearData();
            if (GInfractionManager *infractions = GInfractionManager::Get())
                infractions->PursuitStarted();
            if (GManager *manager = GManager::Get())
                manager->NotifyPursuitStarted();
        }
        // Heat is raised to the floor of the range but not lowered: with a base of 1, a car at 2.5
        // keeps 2.5.
        perp->SetHeat(std::max(perp->GetHeat(), mBaseHeat));
        perp->ClearPendingRepPoints();
    }
    else if (IPursuitAI *pursuitAI = PursuitAIOf(vehicle))
        OnCopAttached(vehicle, pursuitAI);
    TrackVehicleCounts();
}

// Enters a cop in the list, the counters and the contingent. The spawn spacing is set before the
// cop is counted, so it sees how many came earlier. The points rate is taken while it is still 0.
// A support goal starts after the pursuit itself, and must have been set on the car before it was
// attached.
void AIPursuit::OnCopAttached(IVehicle *vehicle, IPursuitAI *pursuitAI)
{
    mIVehicleList.push_back(vehicle);
    SetCopSpawnSpacing();
    CountJoiningCop(vehicle);
    if (GManager *manager = GManager::Get())
        manager->TrackValue("total_cops_in_pursuit", static_cast<float>(mTotalCopsInvolved));
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    if (GetPerpetrator() != nullptr && mRepPointsPerMinute == 0 && levels != nullptr)
        mRepPointsPerMinute = levels->RepPointsPerMinute();
    pursuitAI->StartPursuit(mTarget, nullptr);
    if (IsSupportVehicle(vehicle))
    {
        pursuitAI->StartSupportGoal();
        ++mNumSupportVehiclesActive;
    }
    AddVehicleToContingent(vehicle);
}

// The first three cops come quickly; after them, every second one while more are wanted.
void AIPursuit::SetCopSpawnSpacing()
{
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    if (levels == nullptr)
    {
        // Without level data there is no spacing: the next request can go out as soon as the timer
        // drops below zero.
        mSpawnCopTimer = 0.0f;
        return;
    }
    // The cop now joining is not counted yet, so totals of 0, 1 and 2 stand for the first three
    // cops.
    if (mTotalCopsInvolved <= 2 && mPursuitStatus != PS_COOL_DOWN)
    {
        mSpawnCopTimer = levels->TimeBetweenFirstFourSpawn(0);
        return;
    }
    mSpawnCopTimer = levels->TimeBetweenCopSpawn();
    if (mNumCopsNeeded <= 2)
        return;
    // While more than two cops were missing at the last request, the spacing alternates: the
    // normal time, then 0.2 s, then the normal time again.
    if (mFastSpawnNext)
    {
        mFastSpawnNext = false;
        mSpawnCopTimer = kFastSpawnSpacing;
    }
    else
        mFastSpawnNext = true;
}

// The deployment counters are totals over the whole pursuit. OnVehicleDetached does not lower them
// when a cop leaves.
void AIPursuit::CountJoiningCop(IVehicle *vehicle)
{
    ++mTotalCopsInvolved;
    const UCrc32 type = NameHashOf(vehicle);
    if (IsSupportName(type))
    {
        ++mNumSupportVehiclesDeployed;
        // While the state is not CROSS_AVAILABLE, RequestGroundSupport drops any leader group it
        // has chosen.
        if (type == CrossName())
            mCrossState = CROSS_SPAWNED;
    }
    else if (IsChopper(vehicle))
    {
        // The forced helicopter has arrived. Without this CopRequest would go on asking for
        // "copheli".
        mForceHeliSpawnNext = false;
        ++mNumHeliSpawns;
    }
    else
        ++mNumCopCarsDeployed;
}

void AIPursuit::OnDetached(IAttachable *other)
{
    if (mRoadBlock != nullptr && UTL::COM::ComparePtr(other, mRoadBlock))
    {
        mRoadBlock = nullptr;
        return;
    }
    // When the target leaves, the cops stay in the list, and their AI targets are pointed at the
    // local player's car if there is one. The pursuit's own target is then cleared, and ShouldEnd
    // ends a pursuit whose target is not valid.
    ISimable *target = GetTargetSimable();
    if (mTarget->IsValid() && target != nullptr && UTL::COM::ComparePtr(other, target))
    {
        IPlayer *player = IPlayer::First(PLAYER_LOCAL);
        ISimable *playerSimable = player != nullptr ? player->GetSimable() : nullptr;
        for (IVehicle *cop : mIVehicleList)
        {
            IVehicleAI *ai = cop->GetAIVehiclePtr();
            if (ai != nullptr && ai->GetTarget() != nullptr && playerSimable != nullptr)
                ai->GetTarget()->Aquire(playerSimable);
        }
        mTarget->Clear();
        return;
    }
    IVehicle *vehicle = nullptr;
    if (other->QueryInterface(&vehicle))
    {
        OnVehicleDetached(vehicle);
        TrackVehicleCounts();
    }
}

// Takes a vehicle out of every count it was in. The goal and the engagement state are read before
// EndPursuit, since the AI may drop them once the chase is over.
void AIPursuit::OnVehicleDetached(IVehicle *vehicle)
{
    const UCrc32 type = NameHashOf(vehicle);
    const bool isCross = type == CrossName();
    // A destroyed copcross rules out further leader groups in this pursuit, because only one that
    // leaves intact makes the state available again.
    if (vehicle->IsDestroyed())
    {
        IncNumCopsDestroyed(vehicle);
        if (isCross)
            mCrossState = CROSS_DISABLED;
    }
    else if (isCross)
        mCrossState = CROSS_AVAILABLE;
    IAIHelicopter *heli = nullptr;
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    // The pause before another helicopter starts when this one leaves, not when it appeared.
    if (vehicle->QueryInterface(&heli) && levels != nullptr)
        mSpawnHeliTimer = levels->TimeBetweenHeliActive();

    const auto it = std::find(mIVehicleList.begin(), mIVehicleList.end(), vehicle);
    // A vehicle that is not a listed cop has no share in the support count or the contingent, so
    // both are left alone.
    if (it == mIVehicleList.end())
        return;
    const bool support = IsSupportVehicle(vehicle);
    // The last support vehicle to leave frees the request, and a new group can then be chosen.
    if (support && --mNumSupportVehiclesActive == 0)
        mGroundSupportRequest.Reset();
    mIVehicleList.erase(it);
    if (IPursuitAI *pursuitAI = PursuitAIOf(vehicle))
    {
        // Each ordinary cop shaken off after having been close lowers the number still wanted, as
        // GetAdjustedCopCounts subtracts this counter.
        if (pursuitAI->WasWithinEngagementRadius() && !support && mAllowStatsToAccumulate)
            ++mNumFullyEngagedCopsEvaded;
        pursuitAI->EndPursuit();
    }
    // An entry that reaches 0 is kept, so the size of the contingent says nothing about how many
    // cops there are. ContingentHasActiveCops tests the counts instead.
    for (CopContingent &entry : mCopContingent)
        if (entry.mType == type && entry.mCount > 0)
        {
            --entry.mCount;
            break;
        }
}

// Only attaches; the bookkeeping is done in OnAttached. Pushing a vehicle straight into
// mIVehicleList would leave the contingent and the timers out of step.
void AIPursuit::AddVehicle(IVehicle *vehicle)
{
    Attach(vehicle);
}

void AIPursuit::RemoveVehicle(IVehicle *vehicle)
{
    Detach(vehicle);
}

void AIPursuit::AddVehicleToContingent(IVehicle *vehicle)
{
    const UCrc32 type = NameHashOf(vehicle);
    for (CopContingent &entry : mCopContingent)
        if (entry.mType == type)
        {
            ++entry.mCount;
            return;
        }
    mCopContingent.push_back({type, 1});
}

unsigned int AIPursuit::ContingentCount(const UCrc32 &type) const
{
    for (const CopContingent &entry : mCopContingent)
        if (entry.mType == type)
            return entry.mCount;
    return 0;
}

bool AIPursuit::ContingentHasActiveCops() const
{
    return std::any_of(mCopContingent.begin(), mCopContingent.end(),
                       [](const CopContingent &entry) { return entry.mCount > 0; });
}

void AIPursuit::TrackVehicleCounts()
{
    GManager *manager = GManager::Get();
    if (manager == nullptr || !mAllowStatsToAccumulate)
        return;
    // Helicopters are in the cop list as well, so they are subtracted to report cars and
    // helicopters separately.
    const int helis = static_cast<int>(std::count_if(mIVehicleList.begin(), mIVehicleList.end(), IsChopper));
    manager->TrackValue("cops_in_pursuit", static_cast<float>(GetNumCops() - helis));
    manager->TrackValue("helis_in_pursuit", static_cast<float>(helis));
}

// Queries.

bool AIPursuit::IsTarget(AITarget *target) const
{
    return mTarget->IsTarget(target);
}

ISimable *AIPursuit::GetTargetSimable() const
{
    return mTarget != nullptr ? mTarget->GetSimable() : nullptr;
}

IPerpetrator *AIPursuit::GetPerpetrator() const
{
    ISimable *simable = GetTargetSimable();
    IPerpetrator *perp = nullptr;
    return simable != nullptr && simable->QueryInterface(&perp) ? perp : nullptr;
}

const Attrib::Gen::pursuitlevels *AIPursuit::GetPursuitLevelAttrib() const
{
    IPerpetrator *perp = GetPerpetrator();
    return perp != nullptr ? perp->GetPursuitLevelAttrib() : nullptr;
}

const Attrib::Gen::pursuitsupport *AIPursuit::GetPursuitSupportAttrib() const
{
    IPerpetrator *perp = GetPerpetrator();
    return perp != nullptr ? perp->GetPursuitSupportAttrib() : nullptr;
}

IVehicle *AIPursuit::GetNearestCopInRoadblock(float *distance)
{
    if (distance != nullptr)
        *distance = mDistanceToNearestCopInRoadblock;
    return mNearestCopInRoadblock;
}

// Goes by the support goal and not by the model, so a car of a support type counts as an ordinary
// cop when it has no such goal. Null gives false.
bool AIPursuit::IsSupportVehicle(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = vehicle != nullptr ? PursuitAIOf(vehicle) : nullptr;
    return pursuitAI != nullptr && pursuitAI->GetSupportGoal() != UCrc32();
}

bool AIPursuit::IsHeliInPursuit() const
{
    return std::any_of(mIVehicleList.begin(), mIVehicleList.end(), IsChopper);
}

bool AIPursuit::IsPlayerPursuit() const
{
    ISimable *simable = mTarget != nullptr && mTarget->IsValid() ? GetTargetSimable() : nullptr;
    return simable != nullptr && simable->GetPlayer() != nullptr;
}

// A lost target or a completed escape ends the pursuit at once. After a bust or a bail it lasts
// until the last cop has gone.
bool AIPursuit::ShouldEnd() const
{
    if (!mTarget->IsValid() || mEvadeLevel >= 1.0f || mPursuitStatus == PS_EVADED)
        return true;
    return (mIsPerpBusted || mIsPursuitBailed) && GetNumCops() == 0;
}

// Requests from the cop manager.

void AIPursuit::GetAdjustedCopCounts(CopCountRecord *out, int &count, int capacity) const
{
    // Scales the level's cop records to the number wanted now, roughly keeping their proportions.
    // Helicopter records pass through with their own count and take no part in the scaling.
    count = 0;
    const Attrib::Gen::pursuitlevels *levels = GetGlobalPursuitLevelAttrib();
    if (levels == nullptr)
        return;
    int cap = kPlayerPursuitCap;
    if (!IsPlayerPursuit())
    {
        ICopMgr *manager = ICopMgr::Get();
        // A racer's pursuit gets at most 3 cops, or 2 while a player pursuit is running.
        cap = manager != nullptr && manager->IsPlayerPursuitActive() ? kRacerPursuitCapWithPlayer : kRacerPursuitCap;
    }
    int floor = 0;
    if (mPursuitStatus == PS_COOL_DOWN)
    {
        const Attrib::Gen::pursuitlevels *own = GetPursuitLevelAttrib();
        floor = std::min(cap, own != nullptr ? own->NumPatrolCars() : 0);
        // Floor and cap are equal in cool-down, so the number aimed for is the patrol count
        // itself, whether the records add up to more or less.
        cap = floor;
    }
    else
        cap = std::min(cap, std::max(mNumCopsRequiredToEvade - mNumFullyEngagedCopsEvaded, 0));

    // With 12 cops required to evade and 5 engaged ones already shaken off, the cap in a normal
    // chase is 7.
    const unsigned int records = levels->Num_cops();
    long long total = 0;
    for (unsigned int i = 0; i < records; ++i)
        if (NameHashOf(levels->cops(i)) != HeliName())
            total += levels->cops(i).Count;
    // The smaller of the cap and what the records offer, with the floor counting as offered even
    // when the records add up to less.
    long long n = std::min<long long>(cap, std::max<long long>(total, floor));
    for (unsigned int i = 0; i < records; ++i)
    {
        CopCountRecord record = levels->cops(i);
        if (NameHashOf(record) != HeliName())
        {
            // No share of nothing: counts of 0 all through leave total at 0.
            const long long share =
                total > 0 ? static_cast<long long>(static_cast<float>(record.Count) * static_cast<float>(n) /
                                                       static_cast<float>(total) +
                                                   0.5f)
                          : 0;
            if (share == 0)
                continue;
            // Both remainders shrink with each share, so the next record makes up for the
            // rounding. Counts of 4 and 2 with n = 3 give 4 * 3 / 6 + 0.5 = 2.5, cut to 2; then 2
            // * 1 / 2 + 0.5 = 1.5, cut to 1.
            n -= share;
            total -= record.Count;
            record.Count = static_cast<unsigned int>(share);
        }
        // The data may list more cop types than the caller has room for: the rest are left out.
        if (count >= capacity)
        {
            bReleasePrintf("AIPursuit: cop count record %u beyond the %d used, ignored\n", i, capacity);
            continue;
        }
        out[count++] = record;
    }
}

void AIPursuit::TestForHeliSearch(const Attrib::Gen::pursuitlevels *levels)
{
    // Cleared first, so the roll is made once for each time the flag is set, whatever comes of it.
    mDoTestForHeliSearch = false;
    if (mIsPerpInSight || HeliVehicleActive())
        return;
    // The roll runs from 0 to just under 100 and must not exceed the chance: with a chance of 30,
    // a roll of 45 brings no helicopter.
    const float roll = RandomFraction() * 100.0f;
    if (levels == nullptr || roll > levels->SearchModeHeliSpawnChance())
        return;
    mForceHeliSpawnNext = true;
    const SoundAI *speech = SoundAI::Get();
    if (JVXAirSupport *voice = speech != nullptr ? speech->GetHeli() : nullptr)
        voice->Quadrant();
}

// Names the next vehicle type the pursuit wants, or returns null when nothing is due. The timer
// has to be below zero, so a value of exactly 0 still waits.
const char *AIPursuit::CopRequest()
{
    if (mIsPerpBusted || mSpawnCopTimer >= 0.0f || mIsPursuitBailed)
        return nullptr;
    const Attrib::Gen::pursuitsupport *support = GetPursuitSupportAttrib();
    // The pause since the last helicopter must be over, and the chase must have lasted the first
    // support delay.
    const bool heliAllowed =
        mSpawnHeliTimer < 0.0f && support != nullptr && support->MinimumSupportDelay(0) < mTotalPursuitTime;
    if (heliAllowed && mDoTestForHeliSearch)
        TestForHeliSearch(GetPursuitLevelAttrib());
    // This comes after the search test, which may have set the flag just now. A forced helicopter
    // skips the weighted pick and is asked for until one has joined.
    if (mForceHeliSpawnNext)
        return "copheli";

    CopCountRecord records[kMaxCopCountRecords];
    int count = 0;
    GetAdjustedCopCounts(records, count, kMaxCopCountRecords);
    return PickCopRequest(records, count, heliAllowed);
}

// A weighted pick among the types still needed.
const char *AIPursuit::PickCopRequest(const CopCountRecord *records, int count, bool heliAllowed)
{
    // Works out the shortage per type. A surplus of one type does not cover another: 4 wanted with
    // 3 out gives 1, and 2 wanted with 5 out gives 0. The sum is kept in a member because
    // SetCopSpawnSpacing reads it when the next cop joins.
    int need[kMaxCopCountRecords] = {};
    mNumCopsNeeded = 0;
    for (int i = 0; i < count; ++i)
    {
        const int fielded = static_cast<int>(ContingentCount(NameHashOf(records[i])));
        need[i] = std::max(static_cast<int>(records[i].Count) - fielded, 0);
        mNumCopsNeeded += need[i];
    }
    if (mNumCopsNeeded == 0)
        return nullptr;
    unsigned int weight[kMaxCopCountRecords] = {};
    unsigned int total = 0;
    for (int i = 0; i < count; ++i)
    {
        // A chance of 0 in the data stands for the default weight of 100. A type is kept out of
        // the pick by the test below, not by its chance.
        weight[i] = records[i].Chance != 0 ? records[i].Chance : 100;
        if ((NameHashOf(records[i]) == HeliName() && !heliAllowed) || need[i] == 0)
            weight[i] = 0;
        total += weight[i];
    }
    // Scales the draw to a whole number below the total. Weights of 100 and 50 with a draw of
    // 49152 give 112; taking off 100 leaves 12, taking off 50 leaves -38, so the second type is
    // picked. A weight of 0 cannot take r below zero and is passed over.
    long long r = (static_cast<long long>(Sim::GetRandom().SimRandom_Generate()) * total) >> 16;
    for (int i = 0; i < count; ++i)
    {
        r -= weight[i];
        if (r < 0)
        {
            const char *name = records[i].CopType.GetString();
            return name != nullptr ? name : "";
        }
    }
    // Reached when every weight is 0, for instance when only a helicopter is missing and none is
    // allowed yet.
    return nullptr;
}

// Sends cops away when more are out than GetAdjustedCopCounts allows, the same measure CopRequest
// uses. Each call deals with one type and at most two cops of it, so a large surplus leaves over
// several calls.
void AIPursuit::RemoveUnwantedVehicles()
{
    CopCountRecord records[kMaxCopCountRecords];
    int count = 0;
    GetAdjustedCopCounts(records, count, kMaxCopCountRecords);
    for (const CopContingent &entry : mCopContingent)
    {
        // Stays 0 for a type that no record names, so every cop of that type counts as excess.
        int wanted = 0;
        for (int i = 0; i < count; ++i)
            if (NameHashOf(records[i]) == entry.mType)
                wanted = static_cast<int>(records[i].Count);
        const int excess = static_cast<int>(entry.mCount) - wanted;
        if (excess > 0)
        {
            FleeCopOfType(entry.mType, std::min(excess, kMaxFleeingPerTick));
            break;
        }
    }
    // Heavy support gives up when the target is out of sight: its cars flee, and the request is
    // freed for a later group.
    if (!mIsPerpInSight && mGroundSupportRequest.mSupportRequestStatus == GroundSupportRequest::ACTIVE &&
        mGroundSupportRequest.mHeavySupport != nullptr)
    {
        for (IVehicle *vehicle : mIVehicleList)
            if (IPursuitAI *pursuitAI = PursuitAIOf(vehicle); pursuitAI != nullptr && IsSupportVehicle(vehicle))
                pursuitAI->StartFlee();
        mGroundSupportRequest.Reset();
    }
}

// Sends away up to two cops of a type, the farthest first. The number n includes cops that are
// already fleeing, of whatever type, so repeated calls do not add up. Helicopters, support
// vehicles and destroyed cars are not considered.
void AIPursuit::FleeCopOfType(const UCrc32 &type, int n)
{
    static const UCrc32 kFleeGoal("AIGoalFleePursuit");
    int fleeing = 0;
    int seeing = 0;
    IPursuitAI *best = nullptr;
    IPursuitAI *second = nullptr;
    float bestScore = 0.0f;
    float secondScore = 0.0f;
    for (IVehicle *vehicle : mIVehicleList)
    {
        IPursuitAI *pursuitAI = PursuitAIOf(vehicle);
        IVehicleAI *ai = vehicle->GetAIVehiclePtr();
        if (pursuitAI == nullptr || ai == nullptr || IsChopper(vehicle) || IsSupportVehicle(vehicle) ||
            vehicle->IsDestroyed())
            continue;
        if (ai->GetGoalName() == kFleeGoal)
        {
            ++fleeing;
            continue;
        }
        const bool sees = pursuitAI->GetTimeSinceTargetSeen() <= 0.0f;
        // Counted over all types, before the type test below, because the rule about how many must
        // keep sight of the target applies to the pursuit as a whole.
        if (sees)
            ++seeing;
        if (NameHashOf(vehicle) != type)
            continue;
        // A cop that does not see the target is treated as 40 m farther off: unseeing at 100 m it
        // scores 140 and goes before a seeing one at 130 m.
        const float score = Distance(vehicle->GetPosition(), mTarget->GetPosition()) + (sees ? 0.0f : kUnseenFleeBias);
        if (best == nullptr || score > bestScore)
        {
            // The former best moves down to second place, so both farthest cops are known after
            // one pass.
            second = best;
            secondScore = bestScore;
            best = pursuitAI;
            bestScore = score;
        }
        else if (second == nullptr || score > secondScore)
        {
            second = pursuitAI;
            secondScore = score;
        }
    }
    if (best != nullptr && n > fleeing)
    {
        const bool sees = best->GetTimeSinceTargetSeen() <= 0.0f;
        if (!sees || seeing > kMinSeeingCops)
        {
            best->StartFlee();
            // The second choice is judged by what is left: with 4 seeing cops the first may go,
            // but then only 3 remain and a second seeing cop stays.
            if (sees)
                --seeing;
        }
    }
    if (second != nullptr && n > fleeing + 1)
        if (second->GetTimeSinceTargetSeen() > 0.0f || seeing > kMinSeeingCops)
            second->StartFlee();
}

// Returns how many cops a road block should have now, 4 or 0. It refuses while a block stands,
// while the timer runs, after a bust or a bail, and before the first support delay has passed.
int AIPursuit::RequestRoadBlock()
{
    if (mIsPerpBusted || mIsPursuitBailed || mRoadBlock != nullptr || mRoadBlockTimer >= 0.0f)
        return 0;
    const Attrib::Gen::pursuitsupport *support = GetPursuitSupportAttrib();
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    if (support == nullptr || support->MinimumSupportDelay(0) > mTotalPursuitTime || levels == nullptr)
        return 0;
    // The next opportunity comes 8 to 12 s later, whether or not this one brings a block: a
    // fraction of 0.5 gives 10 s.
    mRoadBlockTimer = kRoadBlockRetryTime + kRoadBlockRetrySpread * RandomFraction();
    // The roll of the previous opportunity decides this one.
    const int result = mNextRoadblockRequest ? kRoadBlockRequestCops : 0;
    float chance = levels->roadblockprobability();
    if (!mIsPerpInSight)
    {
        const float radius = levels->SearchModeRoadblockRadius();
        const float distance = Distance(mLastKnownLocation, mTarget->GetPosition());
        // Out of sight, the chance falls off evenly with the target's distance from where it was
        // last known. A chance of 60, a radius of 200 and a distance of 50 give 60 * 150 / 200 =
        // 45. Beyond the radius it is negative, so the roll cannot succeed; a radius of 0 is
        // caught before the division.
        chance = radius != 0.0f ? levels->SearchModeRoadblockChance() * (radius - distance) / radius : 0.0f;
    }
    // Kept for the next call. The flag starts out false, so the first opportunity in a pursuit
    // brings no block.
    mNextRoadblockRequest = RandomFraction() * 100.0f < chance;
    return result;
}

void AIPursuit::AddRoadBlock(IRoadBlock *roadBlock)
{
    // Stored because OnDetached recognises the block by this pointer and clears it when the block
    // goes.
    mRoadBlock = roadBlock;
    Attach(roadBlock);
    // Lets the new block give up cops once in SpikesHit, which does nothing while this count is
    // not 0.
    mNumRBCopsAdded = 0;
    if (mActiveFormation != FOLLOW && !IsFinisherActive())
        EndCurrentFormation();
}

// Brings up to three cops of the road block into the chase, asking for the nearest one on each
// turn. Once a cop has been added, later hits at the same block add no more.
void AIPursuit::SpikesHit(IVehicleAI *ai)
{
    if (ai == nullptr || mNumRBCopsAdded != 0)
        return;
    for (int i = 0; i < kSpikeStripCopsAdded; ++i)
    {
        // Tested again on each turn, because adding a vehicle runs the attachment handlers and the
        // block may be gone afterwards.
        if (mRoadBlock == nullptr)
            return;
        float flat = 0.0f;
        IVehicle *nearest = nullptr;
        mRoadBlock->GetMinDistanceToTarget(0.0f, flat, &nearest);
        if (nearest != nullptr && mRoadBlock->GetNumCops() > 0)
        {
            AddVehicle(nearest);
            ++mNumRBCopsAdded;
        }
    }
}

// Returns the pursuit's single support request, or null when there is nothing to serve. Once
// something is chosen, the same object is handed out until it is reset, which lets the cop manager
// collect a group over several calls. The caller must check the status, as an active request is
// returned too.
GroundSupportRequest *AIPursuit::RequestGroundSupport()
{
    constexpr float kSupportCheckSpacing = 10.0f;       // s between two looks at support
    constexpr float kHeavySupportRoadBlockHold = 15.0f; // s without an ordinary road block
    auto PercentRoll = [] { return (static_cast<long long>(Sim::GetRandom().SimRandom_Generate()) * 100) >> 16; };
    if (mIsPerpBusted || !mIsPerpInSight || mIsPursuitBailed)
        return nullptr;
    if (mGroundSupportRequest.mSupportRequestStatus != GroundSupportRequest::NOT_ACTIVE)
        return &mGroundSupportRequest;
    if (mSupportCheckTimer >= 0.0f)
        return nullptr;
    // Set before the remaining tests, so a look that finds nothing also costs the full 10 s.
    mSupportCheckTimer = kSupportCheckSpacing;
    const Attrib::Gen::pursuitsupport *support = GetPursuitSupportAttrib();
    if (support == nullptr || support->MinimumSupportDelay(0) > mTotalPursuitTime)
        return nullptr;
    long long roll = PercentRoll();
    // The roll is passed by value here, so a leader chosen by priority leaves it at 0 or more.
    // This call then returns null, and the next one hands out the pending request.
    if (!mSupportPriorityCheckDone)
        mGroundSupportRequest.ChoosePriorityLeader(*support, static_cast<int>(roll), mTotalPursuitTime,
                                                   mSupportPriorityCheckDone);
    if (mGroundSupportRequest.mSupportRequestStatus != GroundSupportRequest::PENDING)
    {
        roll = PercentRoll();
        // Heavy support is considered only while no road block stands. When it is chosen, the
        // timer keeps RequestRoadBlock quiet for 15 s.
        if (mRoadBlock == nullptr)
        {
            roll = mGroundSupportRequest.ChooseHeavy(*support, roll);
            if (mGroundSupportRequest.mHeavySupport != nullptr)
                mRoadBlockTimer = kHeavySupportRoadBlockHold;
        }
        // A roll below 0 means that heavy support has been chosen; otherwise what is left of it
        // goes on to the leader choice.
        if (roll >= 0)
            roll = mGroundSupportRequest.ChooseLeader(*support, roll);
    }
    // The lead car is already out or was destroyed: the leader group cannot be formed.
    if (mGroundSupportRequest.mLeaderSupport != nullptr &&
        mGroundSupportRequest.mSupportRequestStatus == GroundSupportRequest::PENDING && mCrossState != CROSS_AVAILABLE)
    {
        // Both fields are taken back together. The return below may still hand out the request,
        // but UpdateSupportCops passes over one that is not pending.
        mGroundSupportRequest.mLeaderSupport = nullptr;
        mGroundSupportRequest.mSupportRequestStatus = GroundSupportRequest::NOT_ACTIVE;
    }
    return roll < 0 ? &mGroundSupportRequest : nullptr;
}

bool AIPursuit::SkidHitEnabled() const
{
    const Attrib::Gen::pursuitsupport *support = GetPursuitSupportAttrib();
    const unsigned int count = support != nullptr ? NumAirSupportOptions(*support) : 0;
    for (unsigned int i = 0; i < count; ++i)
        if (AirSupportOptions(*support, i).HeliStrategy == SKID_HIT)
            return true;
    return false;
}

// The flag stops further requests for cops, road blocks and support, while ShouldEnd waits for the
// cops already out to leave.
void AIPursuit::BailPursuit()
{
    mIsPursuitBailed = true;
    if (ICopMgr *manager = ICopMgr::Get())
        manager->PursuitIsEvaded(this);
}

// Either the status or the evade level of 1 is enough for ShouldEnd, so the pursuit can end at
// once even with cops still attached.
void AIPursuit::EndPursuitEnteringSafehouse()
{
    mPursuitStatus = PS_EVADED;
    mEnterSafehouseOnDestruct = true;
    mEvadeLevel = 1.0f;
}
