/*
 * Keeps police vehicles in a reusable cache and decides when one may enter the world, where it
 * goes and which one has to leave. Lookups pass through VehicleSpawningEnabled first, then reuse
 * an inactive car or build a new one, whose attachment puts it in the cache through OnAttached. A
 * spawn activates the vehicle and raises the active count; every removal must unspawn it and lower
 * that count exactly once. SpawnCop only queues a request, and the periodic task retries it until
 * TrySpawnCop succeeds. OnAttached and OnDetached keep the vehicle, pursuit and road-block lists
 * in step with what the activity holds.
 */
#include "police/ai_cop_manager.h"

#include "ai/iperpetrator.h"
#include "ai/itraffic_mgr.h"
#include "ai/ivehicle_ai.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "input/action_queue.h"
#include "main/config_item.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "police/pursuit_levels.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "speech/sound_ai.h"
#include "vehicle/irenderable.h"

#include <algorithm>
#include <cstring>
#include <utility>

AICopManager::PlayerPursuitEnd AICopManager::mLastPlayerPursuitEnd = AICopManager::kPlayerPursuitEnd_None;
AICopManager *TheOneCopManager = nullptr;
// Static, so the flag outlives any one manager; the constructor sets it anew for each manager.
bool ICopMgr::mDisableCops = false;

namespace
{
// Registers Construct under its name during static initialisation, which lets the activity factory
// build the manager without knowing the class.
Sim::IActivity::Prototype gAICopManagerPrototype(UCrc32("AICopManager"), &AICopManager::Construct);

const int kDefaultMaxCopCars = 8;
const int kDefaultPlatformBudget = 8;
const unsigned int kReservedVehicles = 10;
const float kOutOfViewTime = 5.0f;       // s off screen before an active cop may be taken
const float kOutOfViewDistance = 100.0f; // m from the view
const float kSpawnRaise = 1.0f;          // m above the asked spot
const float kSpotClearance = 2.0f;       // m between bodies

const UCrc32 &CopManagerPort()
{
    // Built on first use and then shared by the four handler registrations, so its construction
    // does not depend on the order of static initialisation between source files.
    static const UCrc32 kPort("AICopManager");
    return kPort;
}

ISimable *FirstLocalPlayerSimable()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

IPerpetrator *PerpetratorOf(ISimable *simable)
{
    IPerpetrator *perp = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&perp))
        return nullptr;
    return perp;
}

bool IsChopper(const IVehicle *vehicle)
{
    return vehicle->GetVehicleClass() == VehicleClass::CHOPPER;
}
} // namespace

bool ICopMgr::AreCopsEnabled()
{
    return !mDisableCops;
}

AICopManager::AICopManager(Sim::Param)
    : Sim::Activity(2), AISpawnManager(mCopMinSpawnDist, mCopMaxSpawnDist), ICopMgr(this), IVehicleCache(this),
      mSimulateTask(nullptr), mMaxCopCars(kDefaultMaxCopCars), mMaxCopHelicopters(1),
      mPlatformBudgetCopCars(kDefaultPlatformBudget), mNumActiveCopCars(0), mMaxActiveCopCars(kDefaultMaxCopCars),
      mNumActiveCopHelicopters(0), mMaxActiveCopHelicopters(1), mPursuitsInARow(0), mTotalCopsDestroyed(0),
      mLockoutTimer(kLockoutTime), mHeavySupportDelayTimer(0.0f), mNoNewPursuitsOrCops(false),
      mNumCopsForLatchedRoadblockReq(0), mIPursuitWithLatchedRoadblockReq(nullptr), mCommittedBust(nullptr),
      mPursuitRequestVehicle(nullptr), mActionQ(nullptr), mSpeech(nullptr), mMessSetAutoSpawn(nullptr),
      mMessSetCopsEnabled(nullptr), mMessBreakerStopCops(nullptr), mMessForcePursuitStart(nullptr)
{
    // Room for ten vehicles up front avoids regrowing the list while the usual number of cops
    // attaches; it is no cap.
    mIVehicleList.reserve(kReservedVehicles);
    // Speech comes before any vehicle can attach, because OnAttached passes vehicles on to it only
    // when mSpeech is set. A null result is allowed, and later uses of mSpeech test for it.
    mSpeech = Sim::IActivity::CreateInstance(UCrc32("SoundAI"), Sim::Param());
    if (mSpeech != nullptr)
        Attach(mSpeech);

    mMessSetAutoSpawn = Vexil::Handler(this, &AICopManager::MessageSetCopAutoSpawnMode)._AddToPort(CopManagerPort());
    mMessSetCopsEnabled = Vexil::Handler(this, &AICopManager::MessageSetCopsEnabled)._AddToPort(CopManagerPort());
    mMessBreakerStopCops = Vexil::Handler(this, &AICopManager::MessageBreakerStopCops)._AddToPort(CopManagerPort());
    mMessForcePursuitStart = Vexil::Handler(this, &AICopManager::MessageForcePursuitStart)._AddToPort(CopManagerPort());

    mSimulateTask = AddTask(UCrc32("AICopManager"), kTaskRate, 0.0f, Sim::TASK_FRAME_FIXED);
    Sim::ProfileTask(mSimulateTask, "AICopManager");

    mMaxCopCars = std::min(mMaxCopCars, mPlatformBudgetCopCars);
    // Either setting above zero replaces both active caps, so the one left at zero forbids its
    // kind. With SkipFEMaxCops 3 and SkipFEHelicopter 0, cars get min(8, 3) = 3 and helicopters
    // min(1, 0) = 0.
    if (SkipFEMaxCops > 0 || SkipFEHelicopter > 0)
    {
        mMaxActiveCopCars = std::min(mMaxCopCars, SkipFEMaxCops);
        mMaxActiveCopHelicopters = std::min(mMaxCopHelicopters, SkipFEHelicopter);
    }
    // Free roam's start clears it again (the race status comes after this manager).
    mDisableCops = SkipFE != 0 && SkipFEDisableCops != 0;
    mActionQ = new ActionQueue(0, ActionQueueConfig::kDebug, "AICopManager", false);
    TheOneCopManager = this;
}

AICopManager::~AICopManager()
{
    // The handlers go first, so that no message can reach the manager while the rest of it is
    // taken apart.
    Vexil::Handler::Destroy(mMessSetAutoSpawn);
    Vexil::Handler::Destroy(mMessSetCopsEnabled);
    Vexil::Handler::Destroy(mMessBreakerStopCops);
    Vexil::Handler::Destroy(mMessForcePursuitStart);
    RemoveTask(mSimulateTask);
    mSimulateTask = nullptr;
    delete mActionQ;
    mActionQ = nullptr;
    if (mSpeech != nullptr)
    {
        // Detaching makes OnDetached clear mSpeech, so a local copy has to carry the pointer on to
        // Release.
        Sim::IActivity *speech = mSpeech;
        Detach(speech);
        speech->Release();
        mSpeech = nullptr;
    }
    mIVehicleList.clear();
    mIPursuitList.clear();
    mRoadBlockList.clear();
    // Cleared only when it still points here, so that destroying an older manager does not hide a
    // newer one.
    if (TheOneCopManager == this)
        TheOneCopManager = nullptr;
}

Sim::IActivity *AICopManager::Construct(Sim::Param params)
{
    return new AICopManager(params);
}

void *AICopManager::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AICopManager");
}

void AICopManager::operator delete(void *ptr, std::size_t size)
{
    // The size must equal the one given to Alloc. The virtual destructor makes a delete through a
    // base pointer pass the size of the real object.
    gFastMem.Free(ptr, static_cast<unsigned>(size), "AICopManager");
}

// Messages.

void AICopManager::MessageSetCopAutoSpawnMode(const MSetCopAutoSpawnMode &)
{
    // Deliberately empty: the mode is accepted and changes nothing.
}

void AICopManager::MessageSetCopsEnabled(const MSetCopsEnabled &message)
{
    // Static flag, read by each spawn check. Switching cops off here stops new ones but unspawns
    // none that are already active.
    mDisableCops = !message.GetCopsEnabled();
}

void AICopManager::MessageForcePursuitStart(const MForcePursuitStart &message)
{
    PursueAtHeatLevel(message.GetMinHeatLevel());
}

// The task.

bool AICopManager::OnTask(HSIMTASK__ *task, float dT)
{
    // Not clamped, so the timer runs on below zero once a lockout is over. Readers must test for
    // above zero, as VehicleSpawningEnabled does, and not for equality.
    mLockoutTimer -= dT;
    if (task != mSimulateTask)
        return true;
    // The queued actions are thrown away unread, which keeps the queue from filling up.
    while (mActionQ != nullptr && !mActionQ->IsEmpty())
        mActionQ->PopAction();
    // Cleared before the steps run, so a pursuit request from the previous step cannot carry over
    // into this one.
    mPursuitRequestVehicle = nullptr;
    ApplyBreakerZones();
    UpdatePatrols();
    UpdatePursuits();
    UpdateRoadBlocks();
    UpdateSpawnRequests();
    mHeavySupportDelayTimer -= dT;
    return true;
}

// Enabling and lockout.

bool AICopManager::VehicleSpawningEnabled(bool isdespawn)
{
    // The ban on new cops stops spawns only, so despawning can go on under it. The lockout and the
    // disabled flag below refuse both.
    if (mNoNewPursuitsOrCops && !isdespawn)
        return false;
    if (mLockoutTimer > 0.0f)
        return false;
    if (mDisableCops)
        return false;
    // While a scripted scene exists no cop may spawn, and despawning is allowed only if the scene
    // is a world moment.
    if (INIS *nis = INIS::Get())
        return isdespawn && nis->IsWorldMomement();
    return true;
}

float AICopManager::LockoutFromSpeech(float lockout) const
{
    SoundAI *speech = SoundAI::Get();
    // The speech system's own inactive time replaces the given lockout only in free roam and with
    // a valid pursuit level. Otherwise the caller's value comes back unchanged, so it serves as
    // the default.
    if (mSpeech == nullptr || speech == nullptr || !IsFreeRoaming() || !speech->mPursuitLevel.IsValid())
        return lockout;
    return speech->mPursuitLevel.TimeInactiveFor911();
}

void AICopManager::LockoutCops(bool lockout)
{
    if (lockout)
    {
        mLockoutTimer = LockoutFromSpeech(kLockoutTime);
        return;
    }
    // Ending a lockout also lifts the ban set by NoNewPursuitsOrCops; clearing the timer alone
    // would leave spawning refused.
    mNoNewPursuitsOrCops = false;
    mLockoutTimer = 0.0f;
}

// Queued spawns.

void AICopManager::SpawnCop(UMath::Vector3 &InitialPos, UMath::Vector3 &InitialVec, const char *VehicleName,
                            bool InPursuit, bool RoadBlock)
{
    // Scripts name the car: a name that does not fit the request is refused, not cut.
    const std::size_t length = VehicleName != nullptr ? std::strlen(VehicleName) : 0;
    if (VehicleName == nullptr || length >= static_cast<std::size_t>(SpawnCopRequest::kMaxVehicleName))
    {
        bReleasePrintf("AICopManager: SpawnCop refused: vehicle name %s\n",
                       VehicleName == nullptr ? "missing" : "of 32 characters or more");
        return;
    }
    SpawnCopRequest request{};
    request.InitialPos = InitialPos;
    request.InitialVec = InitialVec;
    // The check above leaves at most 31 characters, so with the terminator the copy is at most 32
    // bytes and just fits the array.
    std::memcpy(request.VehicleName, VehicleName, length + 1);
    request.InPursuit = InPursuit;
    request.InRoadBlock = RoadBlock;
    mSpawnRequests.push_back(request);
}

void AICopManager::UpdateSpawnRequests()
{
    // Requests never expire: one that fails waits for the next step.
    for (std::size_t i = 0; i < mSpawnRequests.size();)
    {
        // Erasing moves the next request into slot i, so the index advances only on failure. With
        // A, B and C queued and A placed, B becomes slot 0 and is tried next; a request that fails
        // does not hold up those behind it.
        if (TrySpawnCop(mSpawnRequests[i]))
            mSpawnRequests.erase(mSpawnRequests.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

bool AICopManager::TrySpawnCop(const SpawnCopRequest &request)
{
    // Makes room before the lookup by counting the newcomer in advance. With 8 active cars and a
    // budget of 8 it passes 9, and one cop is unspawned.
    UpdateCopPriorities(mNumActiveCopCars + 1);
    IVehicle *vehicle = GetAvailableCopVehicleByName(request.VehicleName);
    IPursuitAI *pursuitAI = nullptr;
    // Covers a refused spawn, a model still loading and a vehicle without pursuit AI alike. False
    // keeps the request queued, and a car created by this attempt stays in the cache for the next
    // one.
    if (vehicle == nullptr || !vehicle->QueryInterface(&pursuitAI))
        return false;
    ISimable *simable = vehicle->GetSimable();
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    if (simable == nullptr || simable->GetRigidBody() == nullptr || ai == nullptr)
        return false;
    // Tested before anything is activated, so a blocked spot leaves the car inactive and the
    // request waiting until the spot clears.
    if (DoesSpotOverlapCar(request.InitialPos, simable->GetRigidBody()->GetRadius()))
        return false;

    // Works on a copy, since the request is const and its original spot must survive. The raised
    // start is what SetVehicleOnGround is given to settle from.
    UMath::Vector3 position = request.InitialPos;
    position.y += kSpawnRaise;
    const bool placed = vehicle->SetVehicleOnGround(position, request.InitialVec);
    vehicle->Activate();
    ai->SetSpawned();
    // Failing to find ground does not undo the spawn: the car is already active, so it falls back
    // to simple physics and the request still counts as served.
    if (!placed)
        ai->EnableSimplePhysics();

    if (request.InPursuit)
    {
        ISimable *player = FirstLocalPlayerSimable();
        IPursuit *pursuit = player != nullptr ? GetPursuitActivity(player) : nullptr;
        pursuitAI->StartPursuit(nullptr, player);
        // AddVehicle is skipped when the player has no pursuit yet, although the car's AI has
        // already been told to pursue.
        if (pursuit != nullptr)
            pursuit->AddVehicle(vehicle);
    }
    else if (request.InRoadBlock)
        pursuitAI->StartRoadBlock();
    else
        pursuitAI->StartPatrol();
    // Pairs with the decrement in DecrementActiveCount. It comes after the last failure return, so
    // a request that is retried is counted once.
    ++mNumActiveCopCars;
    return true;
}

bool DoesSpotOverlapCar(const UMath::Vector3 &checkPos, float radius)
{
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_ALL))
    {
        // Vehicles that are not fully simulated are ignored, so they never block a spot.
        if (vehicle->GetPhysicsMode() != PHYSICS_MODE_SIMULATED)
            continue;
        const ISimable *simable = vehicle->GetSimable();
        const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
        if (body == nullptr)
            continue;
        // Comparing squares avoids a square root. Two bodies of radius 2.5 m reach 2.5 + 2.5 + 2 =
        // 7 m, so a squared distance below 49 counts as overlap and exactly 49 does not.
        const float reach = body->GetRadius() + radius + kSpotClearance;
        if (VU0_v3distancesquare(body->GetPosition(), checkPos) < reach * reach)
            return true;
    }
    return false;
}

void KillVehicle(IVehicle *vehicle)
{
    if (ISimable *simable = vehicle != nullptr ? vehicle->GetSimable() : nullptr)
        simable->Kill();
}

// The cache.

IVehicle *AICopManager::GetAvailableCopVehicleByClass(const UCrc32 &vehicleClass, bool bValidOnesOnly)
{
    if (!VehicleSpawningEnabled(false))
        return nullptr;
    // Null without a local player or when the player's simable has no perpetrator interface. The
    // valid-name filter is then skipped and the fallback below is the plain midsize car.
    IPerpetrator *perp = PerpetratorOf(FirstLocalPlayerSimable());
    for (IVehicle *vehicle : mIVehicleList)
    {
        if (!(vehicle->GetVehicleClass() == vehicleClass) || vehicle->IsActive())
            continue;
        if (bValidOnesOnly && perp != nullptr && !IsValidPursuitCarName(vehicle->GetVehicleName()))
            continue;
        // A car still loading answers for the whole class: try again later.
        return vehicle->IsLoading() ? nullptr : vehicle;
    }
    // No idle car of the class was found, so a model name is chosen and the lookup by name may
    // create one. A missing random choice also ends at the midsize car, so the name is never null.
    const char *name = nullptr;
    if (vehicleClass == VehicleClass::CHOPPER)
        name = "copheli";
    else
    {
        name = perp != nullptr ? GetRandomValidCopCar() : nullptr;
        if (name == nullptr)
            name = "copmidsize";
    }
    return GetAvailableCopVehicleByName(name);
}

IVehicle *AICopManager::GetAvailableCopVehicleByName(const char *name)
{
    if (!VehicleSpawningEnabled(false) || name == nullptr)
        return nullptr;
    // Names are matched by 32-bit hash, computed once for the wanted name and once for each idle
    // candidate.
    const unsigned int key = stringhash32(name);
    for (IVehicle *vehicle : mIVehicleList)
    {
        // Cars with a support goal are inactive but already spoken for; handing one out here would
        // take it from the support group it waits for.
        if (vehicle->IsActive() || IsPendingSupportVehicle(vehicle) || stringhash32(vehicle->GetVehicleName()) != key)
            continue;
        // A matching car that is still loading ends the search with null. Going on would create a
        // second car of the same model on every retry until the first was ready.
        return vehicle->IsLoading() ? nullptr : vehicle;
    }

    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    VehicleParams params(DRIVER_COP, Attrib::StringToKey(name), zero, zero, nullptr, this, nullptr, 0);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    if (simable == nullptr)
        return nullptr;
    // Attaching runs OnAttached, which adds the vehicle to mIVehicleList. From here on later calls
    // find it there, even if this one returns null.
    Attach(simable);
    IVehicle *vehicle = nullptr;
    if (!simable->QueryInterface(&vehicle))
        return nullptr;
    // A new car starts out unspawned like the other idle ones, so the caller has to place,
    // activate and count it.
    if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
        ai->UnSpawn();
    SendUnspawnCop(vehicle, kUnspawnNewCar);
    return vehicle->IsLoading() ? nullptr : vehicle;
}

IVehicle *AICopManager::GetActiveCopVehicleFromOutOfView(const UCrc32 &vehicleClass)
{
    const std::vector<IVehicle *> candidates = OutOfViewCopVehicles(vehicleClass);
    if (candidates.empty())
        return nullptr;
    IVehicle *best = candidates.front();
    // The car leaves its chase or road block and the active count, yet stays in the cache. A
    // caller that puts it back into the world must count it again.
    TakeOutOfViewCop(best);
    return best;
}

void AICopManager::TakeOutOfViewCop(IVehicle *vehicle)
{
    RemoveActiveCopVehicle(vehicle);
    SendUnspawnCop(vehicle, kUnspawnOutOfView);
}

std::vector<IVehicle *> AICopManager::OutOfViewCopVehicles(const UCrc32 &vehicleClass)
{
    std::vector<std::pair<IVehicle *, float>> found;
    if (!VehicleSpawningEnabled(false))
        return {};
    for (IVehicle *vehicle : mIVehicleList)
    {
        IRenderable *renderable = nullptr;
        // Both limits are strict and both must be passed. Off screen for 6 s at 120 m qualifies; 6
        // s at 80 m does not, nor does exactly 5 s at any distance.
        if (!(vehicle->GetVehicleClass() == vehicleClass) || !vehicle->IsActive() ||
            vehicle->GetOffscreenTime() <= kOutOfViewTime || !vehicle->QueryInterface(&renderable))
            continue;
        const float distance = renderable->DistanceToView();
        if (distance > kOutOfViewDistance)
            found.emplace_back(vehicle, distance);
    }
    // Of equally far ones the first in the cache goes first.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    std::vector<IVehicle *> candidates;
    for (const auto &[vehicle, distance] : found)
        candidates.push_back(vehicle);
    return candidates;
}

void AICopManager::RemoveActiveCopVehicle(IVehicle *vehicle)
{
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    if (ai != nullptr)
    {
        // The AI must leave its pursuit, or failing that its road block, before it is unspawned,
        // so that neither keeps an inactive cop among its vehicles.
        if (IPursuit *pursuit = ai->GetPursuit())
            pursuit->RemoveVehicle(vehicle);
        else if (IRoadBlock *roadBlock = ai->GetRoadBlock())
            roadBlock->RemoveVehicle(vehicle);
        ai->UnSpawn();
    }
    // Runs without checking that the vehicle is active. Callers must pass an active one, and only
    // once, or the unclamped counts drift.
    DecrementActiveCount(vehicle);
}

int AICopManager::CountLiveCopHelicopters() const
{
    // Counted from the cops themselves: a helicopter that has flown its exit unspawns itself, and
    // mNumActiveCopHelicopters does not hear of it.
    return static_cast<int>(std::count_if(mIVehicleList.begin(), mIVehicleList.end(),
                                          [](const IVehicle *v) { return IsChopper(v) && v->IsActive(); }));
}

void AICopManager::DecrementActiveCount(IVehicle *vehicle)
{
    // Plain counts, never clamped: every spawn and unspawn path of the manager keeps them in step
    // (a helicopter flying its exit unspawns itself past them: CountLiveCopHelicopters).
    if (IsChopper(vehicle))
        --mNumActiveCopHelicopters;
    else
        --mNumActiveCopCars;
}

void AICopManager::SendUnspawnCop(IVehicle *vehicle, UnspawnReason reason)
{
    ISimable *simable = vehicle->GetSimable();
    MUnspawnCop message(simable != nullptr ? simable->GetOwnerHandle() : nullptr, static_cast<int>(reason));
    message.SetPort(UCrc32("SoundAI"));
    message.Deliver();
}

void AICopManager::UpdateCopPriorities(int numActiveCopCars)
{
    // Within the budget nothing happens; above it, one call removes a single cop, however large
    // the excess.
    if (numActiveCopCars <= mPlatformBudgetCopCars)
        return;
    ISimable *player = FirstLocalPlayerSimable();
    const IRigidBody *playerBody = player != nullptr ? player->GetRigidBody() : nullptr;
    // Without a player both stay zero. The facing term then adds nothing, and only being in view
    // sets one cop apart from another.
    UMath::Vector3 at = {0.0f, 0.0f, 0.0f}, forward = {0.0f, 0.0f, 0.0f};
    if (player != nullptr)
        at = player->GetPosition();
    if (playerBody != nullptr)
        playerBody->GetForwardVector(forward);
    IVehicle *lowest = nullptr;
    float lowestScore = 0.0f;
    for (IVehicle *vehicle : mIVehicleList)
    {
        const ISimable *simable = vehicle->GetSimable();
        if (!vehicle->IsActive() || simable == nullptr)
            continue;
        UMath::Vector3 toCop, direction;
        VU0_v3sub(simable->GetPosition(), at, toCop);
        VU0_v3unit(toCop, direction);
        // The dot product runs from -1 behind the player to 1 straight ahead, and being in view
        // adds 1. A cop dead ahead on screen scores 2, one directly behind and unseen scores -1
        // and is the first to go.
        float score = VU0_v3dotprod(direction, forward);
        IRenderable *renderable = nullptr;
        if (vehicle->QueryInterface(&renderable) && renderable->InView())
            score += 1.0f;
        // The strict comparison keeps the earliest cached cop among equal scores.
        if (lowest == nullptr || score < lowestScore)
        {
            lowest = vehicle;
            lowestScore = score;
        }
    }
    if (lowest == nullptr)
        return;
    RemoveActiveCopVehicle(lowest);
    SendUnspawnCop(lowest, kUnspawnBudget);
}

bool AICopManager::IsPendingSupportVehicle(IVehicle *vehicle) const
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle->QueryInterface(&pursuitAI) && pursuitAI->GetSupportGoal().GetValue() != 0;
}

// The vehicle cache.

eVehicleCacheResult AICopManager::OnQueryVehicleCache(const IVehicle *removethis, const IVehicleCache *whosasking) const
{
    if (std::find(mIVehicleList.begin(), mIVehicleList.end(), removethis) == mIVehicleList.end())
        return VCR_DONTCARE;
    // The const is cast away because the support check below takes a non-const pointer; the
    // vehicle is only queried here.
    IVehicle *vehicle = const_cast<IVehicle *>(removethis);
    // An idle, loaded car with no support goal may be given up, since a lookup can create another
    // one later.
    if (!vehicle->IsActive() && !vehicle->IsLoading() && !IsPendingSupportVehicle(vehicle))
        return VCR_DONTCARE;
    const IVehicleCache *traffic = nullptr;
    if (ITrafficMgr *trafficMgr = ITrafficMgr::Get())
        trafficMgr->QueryInterface(&traffic);
    // Objects here have several interface bases, so one object can show different addresses;
    // ComparePtr compares identity instead. Only this manager and the traffic manager are told
    // that the car is wanted.
    if (UTL::COM::ComparePtr(whosasking, static_cast<const IVehicleCache *>(this)) ||
        (traffic != nullptr && UTL::COM::ComparePtr(whosasking, traffic)))
        return VCR_WANT;
    return VCR_DONTCARE;
}

void AICopManager::OnRemovedVehicleCache(IVehicle *vehicle)
{
    // A car unspawned earlier has already left the count, so only one removed while still active
    // is subtracted.
    if (vehicle->IsActive())
        DecrementActiveCount(vehicle);
}

// Attachments.

void AICopManager::OnAttached(IAttachable *other)
{
    IVehicle *vehicle = nullptr;
    IPursuit *pursuit = nullptr;
    IRoadBlock *roadBlock = nullptr;
    // The first matching interface decides the list. The lists hold plain pointers, which stay
    // usable only because OnDetached erases them again.
    if (other->QueryInterface(&vehicle))
    {
        mIVehicleList.push_back(vehicle);
        if (mSpeech != nullptr)
            mSpeech->Attach(vehicle);
    }
    else if (other->QueryInterface(&pursuit))
        mIPursuitList.push_back(pursuit);
    else if (other->QueryInterface(&roadBlock))
        mRoadBlockList.push_back(roadBlock);
}

void AICopManager::OnDetached(IAttachable *other)
{
    IVehicle *vehicle = nullptr;
    IPursuit *pursuit = nullptr;
    IRoadBlock *roadBlock = nullptr;
    if (other->QueryInterface(&vehicle))
    {
        mIVehicleList.erase(std::remove(mIVehicleList.begin(), mIVehicleList.end(), vehicle), mIVehicleList.end());
        // The remembered pointers go together with the list entry, or a later step could use a
        // vehicle that is no longer held. The latched pursuit below is treated the same way.
        if (mPursuitRequestVehicle == vehicle)
            mPursuitRequestVehicle = nullptr;
        if (mSpeech != nullptr)
            mSpeech->Detach(vehicle);
    }
    else if (other->QueryInterface(&pursuit))
    {
        mIPursuitList.erase(std::remove(mIPursuitList.begin(), mIPursuitList.end(), pursuit), mIPursuitList.end());
        if (mIPursuitWithLatchedRoadblockReq == pursuit)
            mIPursuitWithLatchedRoadblockReq = nullptr;
    }
    else if (other->QueryInterface(&roadBlock))
        mRoadBlockList.erase(std::remove(mRoadBlockList.begin(), mRoadBlockList.end(), roadBlock),
                             mRoadBlockList.end());
    // Keeps mSpeech from dangling when the speech activity leaves, whether by itself or through
    // the destructor.
    if (mSpeech != nullptr && UTL::COM::ComparePtr(other, mSpeech))
        mSpeech = nullptr;
}

// Restart.

void AICopManager::ResetCopsForRestart(bool release)
{
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    // A challenge restarts with no lockout and other races with 60 s. In free roam the speech
    // system's inactive time may still replace this value below.
    mLockoutTimer = (race != nullptr && race->GetRaceType() == GRace::kRaceType_Challenge) ? 0.0f : kLockoutTime;
    if (SoundAI *speech = mSpeech != nullptr ? SoundAI::Get() : nullptr)
    {
        mLockoutTimer = LockoutFromSpeech(mLockoutTimer);
        speech->ResetPursuit(true);
    }

    // Loops over a copy, because each Detach erases the road block from mRoadBlockList through
    // OnDetached and would invalidate the iteration.
    const std::vector<IRoadBlock *> roadBlocks = mRoadBlockList;
    for (IRoadBlock *roadBlock : roadBlocks)
    {
        roadBlock->ReleaseAllSmackables();
        Sim::IActivity *activity = nullptr;
        Detach(roadBlock);
        if (roadBlock->QueryInterface(&activity))
            activity->Release();
    }
    // Copied for the same reason. Pursuits and road blocks are closed before the cars, so the loop
    // below can unspawn directly without RemoveActiveCopVehicle.
    const std::vector<IPursuit *> pursuits = mIPursuitList;
    for (IPursuit *pursuit : pursuits)
        ClosePursuit(pursuit, false, true);

    for (IVehicle *vehicle : mIVehicleList)
    {
        if (!vehicle->IsActive())
            continue;
        // Counted down while the vehicle is still known to be active; cars skipped above were
        // subtracted when they were unspawned.
        DecrementActiveCount(vehicle);
        if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
            ai->UnSpawn();
        SendUnspawnCop(vehicle, kUnspawnRestart);
    }
    if (release)
    {
        // Killing a vehicle may detach it and change the cache, so the loop runs over a copy.
        // Without release the unspawned cars stay cached for the restarted race.
        const std::vector<IVehicle *> vehicles = mIVehicleList;
        for (IVehicle *vehicle : vehicles)
            KillVehicle(vehicle);
        mIVehicleList.clear();
    }
    // Lifts the spawn ban for the new run, while the lockout timer set at the top still holds cops
    // back until it runs out.
    mNoNewPursuitsOrCops = false;
}
