/*
 * Keeps ambient traffic around the traffic centres by recycling a pool of cars. On each run of its
 * task, Update works out a density, picks the traffic pattern for the race or track zone, advances
 * the spawn timers and tries to put out one car, then parks those that ValidateVehicle gives up.
 * Parked cars stay in mVehicles and are reused by vehicle key; a new one is created only when none
 * fits and enough time has passed. mVehicles is filled and emptied by OnAttached and OnDetached,
 * so code that kills or parks cars walks a copy or clears the list afterwards.
 */
#include "ai/ai_traffic_manager.h"

#include "ai/ai_tables.h"
#include "ai/itraffic_ai.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "base/bmath.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "camera/itraffic_center.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "input/action_queue.h"
#include "main/config_item.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_path.h"
#include "world/road_network.h"
#include "world/wcollision_mgr.h"

#include <algorithm>

namespace
{
constexpr unsigned int kGroundPrimitiveMask = 3; // the primitives that count as ground under a spawn point

Sim::IActivity::Prototype gAITrafficManagerPrototype(UCrc32("AITrafficManager"), &AITrafficManager::Construct);

// Also true for a car that is still loading; callers that care ask IsLoading as well.
bool IsParked(const IVehicle &car)
{
    return !car.IsActive();
}

// Offered each child model of a car; stops at the first one in view.
class PartChecker : public IModel::Enumerator
{
  public:
    bool Valid = false;
    bool OnModel(IModel *model) override
    {
        if (model != nullptr && model->InView())
        {
            Valid = true;
            return false;
        }
        return true;
    }
};

UMath::Vector3 Row3(const UMath::Vector4 &row)
{
    return UMath::Vector3{row.x, row.y, row.z};
}
} // namespace

Sim::IActivity *AITrafficManager::Construct(Sim::Param)
{
    // A race started from the development settings may run without traffic.
    if (SkipFE != 0 && SkipFEDisableTraffic != 0)
        return nullptr;
    AITrafficManager *manager = new AITrafficManager();
    return static_cast<Sim::IActivity *>(manager);
}

void *AITrafficManager::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AITrafficManager");
}

void AITrafficManager::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned>(size), "AITrafficManager");
}

AITrafficManager::AITrafficManager()
    : Sim::Activity(2), ITrafficMgr(this), IVehicleCache(this), mTask(nullptr), mSpawnIdx(0), mPatternTimer(),
      mNewInstanceTimer(0.0f), mVehicles(), mActionQ(nullptr), mPatternMap(), mNav(), mPattern(),
      mRandomSortTCDir(false)
{
    SetTrafficPattern(Attrib::StringToKey("default"));
    mTask = AddTask(UCrc32("AITrafficManager"), kTaskRate, kTaskOffset, Sim::TASK_FRAME_VARIABLE);
    Sim::ProfileTask(mTask, "AITrafficManager");
    mActionQ = new ActionQueue(0, Attrib::StringToKey("AITrafficManager"), "AITrafficManager", false);

    // Track zones name their pattern by the hash of its name, so this builds a map from that hash
    // to the collection key. It has to be sorted by hash because ChoosePattern searches it with
    // lower_bound. Without the class the map stays empty and a zone's hash finds no pattern.
    Attrib::Class *patterns = Attrib::Gen::trafficpattern::GetClass();
    if (patterns == nullptr)
        return;
    mPatternMap.reserve(patterns->GetNumCollections());
    for (uint32_t key = patterns->GetFirstCollection(); key != 0; key = patterns->GetNextCollection(key))
    {
        const Attrib::Gen::trafficpattern pattern(key);
        const char *name = pattern.CollectionName().Get();
        mPatternMap.push_back({static_cast<int>(bStringHash(name != nullptr ? name : "")), key});
    }
    // Equal hashes keep their order of insertion.
    std::stable_sort(mPatternMap.begin(), mPatternMap.end(),
                     [](const PatternKey &a, const PatternKey &b) { return a.BHash < b.BHash; });
}

AITrafficManager::~AITrafficManager()
{
    if (mTask != nullptr)
        RemoveTask(mTask);
    mTask = nullptr;
    delete mActionQ;
    mActionQ = nullptr;
}

bool AITrafficManager::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mTask)
        return false;
    Update(dT);
    return true;
}

void AITrafficManager::OnAttached(IAttachable *other)
{
    Sim::Activity::OnAttached(other);
    IVehicle *vehicle = nullptr;
    // A car is listed once only, since CountVehicles and the budget in RecordQualifies count
    // entries.
    if (other != nullptr && other->QueryInterface(&vehicle) &&
        std::find(mVehicles.begin(), mVehicles.end(), vehicle) == mVehicles.end())
        mVehicles.push_back(vehicle);
}

void AITrafficManager::OnDetached(IAttachable *other)
{
    Sim::Activity::OnDetached(other);
    IVehicle *vehicle = nullptr;
    if (other != nullptr && other->QueryInterface(&vehicle))
        mVehicles.erase(std::remove(mVehicles.begin(), mVehicles.end(), vehicle), mVehicles.end());
}

// With release the cars are destroyed; without it the active ones are parked and stay available
// for reuse. Either way the pattern timers start afresh, so cars do not all return at once.
void AITrafficManager::FlushAllTraffic(bool release)
{
    if (release)
    {
        // Killing a car detaches it, which edits the list: walk a copy.
        const std::vector<IVehicle *> cars = mVehicles;
        for (IVehicle *car : cars)
            if (ISimable *simable = car->GetSimable())
                simable->Kill();
        mVehicles.clear();
    }
    else
    {
        for (IVehicle *car : mVehicles)
            if (car->IsActive() && car->GetAIVehiclePtr() != nullptr)
                car->GetAIVehiclePtr()->UnSpawn();
    }
    if (mPattern.IsValid())
        RestartPatternTimers();
}

// Says which of the manager's own cars it still wants. To its own request a loading car counts as
// wanted; to the police only an active one does, so a car that is still loading is not claimed
// against them.
eVehicleCacheResult AITrafficManager::OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const
{
    if (std::find(mVehicles.begin(), mVehicles.end(), vehicle) == mVehicles.end())
        return VCR_DONTCARE;
    if (requester == static_cast<const IVehicleCache *>(this))
        return vehicle->IsActive() || vehicle->IsLoading() ? VCR_WANT : VCR_DONTCARE;
    IVehicleCache *copCache = nullptr;
    if (ICopMgr::Exists() && ICopMgr::Get()->QueryInterface(&copCache) && requester == copCache)
        return vehicle->IsActive() ? VCR_WANT : VCR_DONTCARE;
    return VCR_DONTCARE;
}

// ---- One run ----

void AITrafficManager::Update(float dT)
{
    // The debug queue's actions are not used: drained so it never fills.
    while (mActionQ != nullptr && !mActionQ->IsEmpty())
        mActionQ->PopAction();

    const float density = ComputeDensity();
    if (density > 0.0f && ChoosePattern())
    {
        // The pattern timers run in time scaled by density, while mNewInstanceTimer runs in plain
        // seconds, so density does not change how often a new car may be created.
        const float rate = TrafficDensitySpawnRates.GetValue(density);
        for (float &timer : mPatternTimer)
            timer += dT * rate;
        mNewInstanceTimer += dT;
        SpawnTraffic();
    }
    // Parking may detach nothing, but walk a copy all the same: UnSpawn reaches other subsystems.
    const std::vector<IVehicle *> cars = mVehicles;
    // Runs at zero density too. Traffic then thins out by the widest limits, 12 s off screen and
    // 130 m away, instead of vanishing at once.
    for (IVehicle *car : cars)
        if (car->IsActive() && !ValidateVehicle(car, density) && car->GetAIVehiclePtr() != nullptr)
            car->GetAIVehiclePtr()->UnSpawn();
}

float AITrafficManager::ComputeDensity() const
{
    if (INIS::Exists())
        return 0.0f;
    if (ICopMgr::Exists() && ICopMgr::Get()->IsCopRequestPending())
        return 0.0f;
    // The development setting replaces the race's density and is not reduced by a pursuit. 50
    // gives 0.5.
    if (SkipFE != 0 && SkipFEDisableTraffic == 0)
        return std::clamp(static_cast<float>(SkipFETrafficDensity) * 0.01f, 0.0f, 1.0f);
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr)
        return 0.0f;
    // Play modes other than roaming and racing keep this 0 and get no new traffic.
    float density = 0.0f;
    if (race->mPlayMode == GRaceStatus::kPlayMode_Roaming)
        density = 1.0f;
    else if (race->mPlayMode == GRaceStatus::kPlayMode_Racing)
        density = std::clamp(static_cast<float>(race->mTrafficDensity) * 0.01f, 0.0f, 1.0f);
    if (IPursuit::Count() != 0)
        density *= kPursuitDensity;
    return density;
}

// A pattern set by the race wins. Otherwise the zone under the average position of the traffic
// centres decides: centres at x 100 and 300 look up x 200. Outside a zone the current pattern
// stays, while a zone whose hash is not in the map selects key 0. Returns whether there is a
// usable pattern.
bool AITrafficManager::ChoosePattern()
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race != nullptr && race->mPlayMode == GRaceStatus::kPlayMode_Racing && race->mTrafficPattern != 0)
    {
        SetTrafficPattern(race->mTrafficPattern);
        return mPattern.IsValid();
    }
    UMath::Vector3 sum = {0.0f, 0.0f, 0.0f};
    int centres = 0;
    for (ITrafficCenter *centre : ITrafficCenter::GetList())
    {
        UMath::Matrix4 basis = UMath::Matrix4::kIdentity;
        UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
        if (!centre->GetTrafficBasis(basis, velocity))
            continue;
        VU0_v3add(sum, Row3(basis.v3), sum);
        ++centres;
    }
    if (centres == 0)
        return mPattern.IsValid();
    VU0_v3scale(sum, 1.0f / static_cast<float>(centres), sum);
    // Track paths use a plane with world z first and negated world x second: x 10, z 20 becomes
    // (20, -10).
    const bVector2 point(sum.z, -sum.x);
    const TrackPathZone *zone = TheTrackPathManager.FindZone(&point, TRACK_PATH_ZONE_TRAFFIC_PATTERN, nullptr);
    if (zone != nullptr)
    {
        const int hash = zone->Data[0];
        auto found = std::lower_bound(mPatternMap.begin(), mPatternMap.end(), hash,
                                      [](const PatternKey &entry, int h) { return entry.BHash < h; });
        // lower_bound gives the first entry that is not smaller, which may be a different hash or
        // the end, so both are tested.
        SetTrafficPattern(found != mPatternMap.end() && found->BHash == hash ? found->CollectionKey : 0);
    }
    return mPattern.IsValid();
}

void AITrafficManager::SetTrafficPattern(unsigned int key)
{
    // ChoosePattern calls this on each run. Without the early return the timers would restart
    // every time and hardly ever reach their rates.
    if (key == mPattern.GetCollection())
        return;
    mPattern.Change(key);
    RestartPatternTimers();
}

// Each record starts at a random part of its own interval, so that the records do not come due
// together. With Rate 4 and a draw of 0.5 the timer starts at 2 and needs a little over 2 more
// scaled seconds.
void AITrafficManager::RestartPatternTimers()
{
    std::fill(std::begin(mPatternTimer), std::end(mPatternTimer), 0.0f);
    const unsigned int count = std::min(mPattern.Num_Vehicles(), kMaxPatternRecords);
    for (unsigned int i = 0; i < count; ++i)
        mPatternTimer[i] = mPattern.Vehicles(i).Rate * bRandom(1.0f);
}

// ---- Choosing a car ----

unsigned int AITrafficManager::CountVehicles(unsigned int key, bool activeOnly) const
{
    unsigned int count = 0;
    for (const IVehicle *car : mVehicles)
        if (car->GetVehicleKey() == key && (!activeOnly || car->IsActive()))
            ++count;
    return count;
}

// A record comes due when its timer passes Rate; a Rate of 0 switches it off. Zero in MaxInstances
// or Percent means that limit does not apply. Parked cars are not counted against either.
bool AITrafficManager::RecordQualifies(unsigned int index)
{
    const TrafficPatternRecord &record = mPattern.Vehicles(index);
    if (!(mPatternTimer[index] > record.Rate && record.Rate > 0.0f))
        return false;
    const unsigned int count = CountVehicles(record.Vehicle.GetCollectionKey(), true);
    if (record.MaxInstances != 0 && count >= record.MaxInstances)
        return false;
    if (record.Percent == 0)
        return true;
    // The vehicles left for traffic: 10 less those that are not ours. Counted signed, so that
    // more outside vehicles than the world holds give no budget rather than a huge one.
    const int budget = std::max(static_cast<int>(mVehicles.size()) + static_cast<int>(kMaxVehicles) -
                                    static_cast<int>(IVehicle::Count(VEHICLE_ALL)),
                                0);
    // With 4 own cars among 6 vehicles and room for 10, the budget is 8, and 30 percent of it
    // gives 240 / 100 = 2 cars. The lower bound of 1 lets a small share still get one car: 10
    // percent would round down to 0.
    const unsigned int cap = std::max(1u, static_cast<unsigned int>(budget) * record.Percent / 100u);
    return count < cap;
}

// Goes round the records from where the last call stopped, so early ones cannot crowd out the
// rest. The index moves on past records that fail as well. 0 means none is due.
unsigned int AITrafficManager::NextSpawn()
{
    const unsigned int n = mPattern.Num_Vehicles();
    if (n == 0)
        return 0;
    const unsigned int m = std::min(n, kMaxPatternRecords);
    for (unsigned int tries = 0; tries < m; ++tries)
    {
        // The index may come from a longer pattern: 5 with three records becomes 2.
        mSpawnIdx %= m;
        const unsigned int index = mSpawnIdx++;
        if (RecordQualifies(index))
            return mPattern.Vehicles(index).Vehicle.GetCollectionKey();
    }
    return 0;
}

// Parked cars take no place in the world, but loading ones do. With 12 vehicles of which 3 are
// parked, 9 are in use and one more may go out.
bool AITrafficManager::NeedsTraffic() const
{
    unsigned int parked = 0;
    for (const IVehicle *car : mVehicles)
        if (!car->IsActive() && !car->IsLoading())
            ++parked;
    return static_cast<int>(IVehicle::Count(VEHICLE_ALL)) - static_cast<int>(parked) <=
           static_cast<int>(kMaxVehicles) - 1;
}

IVehicle *AITrafficManager::GetAvailableTrafficVehicle(unsigned int key, bool makenew)
{
    if (key == 0)
        return nullptr;
    // A loading car is returned as well. SpawnTraffic then gives up for this run, and no second
    // car of the same type is created while the first one loads.
    for (IVehicle *car : mVehicles)
        if ((IsParked(*car) || car->IsLoading()) && car->GetVehicleKey() == key)
            return car;
    if (!makenew)
        return nullptr;
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    VehicleParams params(DRIVER_TRAFFIC, key, zero, zero, nullptr, this, nullptr, 0);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    IVehicle *car = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&car))
        return nullptr;
    Attach(simable);
    // A new car starts out parked like the rest of the pool; SpawnTraffic puts it on the road.
    if (IVehicleAI *ai = car->GetAIVehiclePtr())
        ai->UnSpawn();
    // Restarted only on success, so a failed creation can be tried again on the next run.
    mNewInstanceTimer = 0.0f;
    return car;
}

// ---- Putting a car out ----

bool AITrafficManager::SpawnTraffic()
{
    if (!mPattern.IsValid() || !NeedsTraffic())
        return false;
    // The point is searched before a record is chosen, so a failed search does not use up a turn
    // in NextSpawn.
    if (!FindSpawnPoint(mNav))
        return false;
    const unsigned int key = NextSpawn();
    if (key == 0)
        return false;
    IVehicle *car = GetAvailableTrafficVehicle(key, mNewInstanceTimer > mPattern.SpawnTime());
    if (car == nullptr || car->IsLoading())
        return false;
    IVehicleAI *ai = car->GetAIVehiclePtr();
    // Placing the car comes before SetSpawned and Activate: if the road position is refused, the
    // car is still parked and can be used later.
    if (ai == nullptr || !ai->ResetVehicleToRoadNav(&mNav))
        return false;
    ai->SetSpawned();
    car->Activate();

    ISimable *simable = car->GetSimable();
    ITrafficAI *trafficAI = nullptr;
    // The slower of the two pattern speeds is used because the car may land on either kind of
    // road. 30 and 60 mph give about 13.4 m/s before the start scale.
    if (simable != nullptr && simable->QueryInterface(&trafficAI))
        trafficAI->StartDriving(std::min(mPattern.SpeedStreet(), mPattern.SpeedHighway()) * kMphToMps *
                                kStartSpeedScale);
    MSetTrafficSpeed speeds(mPattern.SpeedStreet(), mPattern.SpeedHighway(), 0);
    speeds.SetID(simable != nullptr ? simable->GetWorldID() : 0);
    speeds.Post(UCrc32("AIAction"));

    // Restarts each record with this vehicle, not just the one that came due, so duplicates do not
    // send out the same type again at once.
    const unsigned int count = std::min(mPattern.Num_Vehicles(), kMaxPatternRecords);
    for (unsigned int i = 0; i < count; ++i)
        if (mPattern.Vehicles(i).Vehicle.GetCollectionKey() == car->GetVehicleKey())
            mPatternTimer[i] = 0.0f;
    return true;
}

// Centres are tried from alternate ends of their list on alternate calls. The list keeps the
// order in which the centres registered, so the choice repeats from run to run (ordering by
// address would not).
bool AITrafficManager::FindSpawnPoint(WRoadNav &nav)
{
    mRandomSortTCDir = !mRandomSortTCDir;
    nav.Reset();
    const ITrafficCenter::List &centres = ITrafficCenter::GetList();
    const unsigned int count = centres.size();
    for (unsigned int n = 0; n < count; ++n)
    {
        ITrafficCenter *centre = centres[mRandomSortTCDir ? n : count - 1 - n];
        UMath::Matrix4 basis = UMath::Matrix4::kIdentity;
        UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
        if (!centre->GetTrafficBasis(basis, velocity))
            continue;
        UMath::Matrix4 turn;
        VU0_MATRIX4setyrot(turn, (bRandom(2.0f) - 1.0f) * kSpawnTurn);
        UMath::Vector3 direction;
        VU0_MATRIX3x4_vect3mult(Row3(basis.v2), turn, direction);
        const float offset = (bRandom(2.0f) - 1.0f) * kSpawnSpread;
        const float speed = VU0_v3dotprod(velocity, direction);
        UMath::Vector3 spawnpoint;
        // The forward speed in m/s is added as metres, about one second of travel: at 30 m/s the
        // point lies 30 m farther out. Moving backwards adds nothing.
        VU0_v3scaleadd(direction, kSpawnDistance + offset + std::max(speed, 0.0f), Row3(basis.v3), spawnpoint);
        // The chance of facing back towards the centre. At a standstill it is 1, as a car driving
        // away would never be met; from kOncomingSpeed on it is 0.5, and at half that speed 0.75.
        const float oncoming = 1.0f - 0.5f * std::clamp(speed / kOncomingSpeed, 0.0f, 1.0f);
        if (!(bRandom(1.0f) > oncoming))
            VU0_v3scale(direction, -1.0f, direction);
        nav.InitAtPoint(spawnpoint, direction, false, 1.0f);
        // The navigator's own position is tested, not spawnpoint, because that is where the car
        // will be put. On success nav stays there for SpawnTraffic to use.
        if (nav.IsValid() && nav.CanTrafficSpawn() && CheckRace(nav) && !FindCollisions(nav.GetPosition()))
            return true;
    }
    return false;
}

// Only a race with a finish line limits traffic to the segments in the race. Validity is tested
// before the segment index is used.
bool AITrafficManager::CheckRace(const WRoadNav &nav) const
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr || race->mPlayMode != GRaceStatus::kPlayMode_Racing || race->GetRaceParameters() == nullptr ||
        !race->GetRaceParameters()->HasFinishLine())
        return true;
    return nav.IsValid() && WRoadNetwork::Exists() &&
           WRoadNetwork::GetSegment(static_cast<unsigned int>(nav.GetSegmentInd())).IsInRace();
}

// True means the point cannot be used, which includes having no ground under it. Distances ignore
// height, so a vehicle on a bridge above blocks the point too.
bool AITrafficManager::FindCollisions(const UMath::Vector3 &spawnpoint) const
{
    WCollisionMgr collisions(0, kGroundPrimitiveMask);
    float height = 0.0f;
    if (!collisions.GetWorldHeightAtPointRigorous(spawnpoint, height, nullptr))
        return true;
    for (ITrafficCenter *centre : ITrafficCenter::GetList())
    {
        UMath::Matrix4 basis = UMath::Matrix4::kIdentity;
        UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
        if (centre->GetTrafficBasis(basis, velocity) &&
            VU0_v3distancesquarexz(Row3(basis.v3), spawnpoint) < kCentreClearance * kCentreClearance)
            return true;
    }
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_ALL))
        if (vehicle->IsActive() &&
            VU0_v3distancesquarexz(vehicle->GetPosition(), spawnpoint) < kVehicleClearance * kVehicleClearance)
            return true;
    return false;
}

// ---- Parking ----

bool AITrafficManager::ValidateVehicle(IVehicle *car, float density) const
{
    if (car == nullptr)
        return false;
    // Both limits must be passed. At full density, 4 s and 40 m, a car unseen for 5 s but 30 m
    // away stays, so it is not gone when the player turns round.
    const bool farOffScreen = car->GetOffscreenTime() > TrafficOffScreenTime.GetValue(density) &&
                              Sim::DistanceToCamera(car->GetPosition()) > TrafficOffScreenDistance.GetValue(density);
    if (!car->IsOffWorld() && !farOffScreen)
        return true;
    ISimable *simable = car->GetSimable();
    if (simable == nullptr)
        return false;
    IArticulatedVehicle *articulated = nullptr;
    // A truck stays as long as its trailer passes the same test, since parking it would take away
    // a trailer that may still be seen.
    if (simable->QueryInterface(&articulated) && articulated->GetTrailer() != nullptr &&
        ValidateVehicle(articulated->GetTrailer(), density))
        return true;
    // The last chance, for cars off the world as well: one child part in view keeps the car.
    if (IModel *model = simable->GetModel())
    {
        PartChecker checker;
        model->EnumerateChildren(&checker);
        if (checker.Valid)
            return true;
    }
    return false;
}
