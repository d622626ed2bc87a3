#pragma once
// AITrafficManager ("AITrafficManager"): the simulation activity that fills the streets around the
// traffic centres with civilian traffic and parks it again. It owns a pool of traffic cars (every
// car attached to it, active, parked or still loading; it never releases them itself except in
// FlushAllTraffic(true)), chooses the traffic pattern by zone or race, puts out at most one car per
// run of its task (every second simulation step) and parks cars that have been off screen too long
// and too far away. The one instance is the ITrafficMgr singleton and one of the vehicle caches.
// Allocated from FastMem; main thread only.
#include "ai/itraffic_mgr.h"
#include "attrib/attrib_classes.h"
#include "physics/ivehicle_cache.h"
#include "sim/sim_activity.h"
#include "world/road_nav.h"

#include <cstddef>
#include <vector>

class ActionQueue;
class IVehicle;
struct HSIMTASK__;

namespace UMath
{
struct Vector3;
}

class AITrafficManager : public Sim::Activity, public ITrafficMgr, public IVehicleCache
{
  public:
    static constexpr unsigned int kMaxPatternRecords = 10; // records of a pattern that are ever used
    static constexpr unsigned int kMaxVehicles = 10;       // most vehicles that exist at once
    static constexpr float kTaskRate = 0.5f;               // every second simulation step
    static constexpr float kTaskOffset = 0.5f;
    static constexpr float kSpawnDistance = 200.0f;        // m ahead of a traffic centre
    static constexpr float kSpawnSpread = 50.0f;           // m either way of kSpawnDistance
    static constexpr float kSpawnTurn = 0.125f;            // turns either way of the centre's heading
    static constexpr float kOncomingSpeed = 50.0f;         // m/s from which half the cars come towards the centre
    static constexpr float kCentreClearance = 150.0f;      // m: no spawn this near a traffic centre
    static constexpr float kVehicleClearance = 20.0f;      // m: no spawn this near an active vehicle
    static constexpr float kStartSpeedScale = 0.75f;       // of the slower pattern speed at the start
    static constexpr float kPursuitDensity = 0.75f;        // density factor while any pursuit runs
    static constexpr float kMphToMps = 0.44703f;

    struct PatternKey
    {
        int BHash;                  // bStringHash of the pattern's CollectionName
        unsigned int CollectionKey; // the trafficpattern collection
    };
    typedef std::vector<PatternKey> PatternMap;

    static Sim::IActivity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    AITrafficManager();
    ~AITrafficManager() override;

    // Sim::ITaskable
    bool OnTask(HSIMTASK__ *task, float dT) override;
    // IAttachable
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    void OnDebugDraw() {}

    // ITrafficMgr
    void FlushAllTraffic(bool release) override;

    // IVehicleCache
    const char *GetCacheName() const override { return "AITrafficManager"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const override;
    void OnRemovedVehicleCache(IVehicle *) override {}

    // The steps of one run, for the game's tests.
    void Update(float dT);
    float ComputeDensity() const;
    bool ChoosePattern();
    void SetTrafficPattern(unsigned int key);
    unsigned int NextSpawn();
    bool SpawnTraffic();
    bool NeedsTraffic() const;
    IVehicle *GetAvailableTrafficVehicle(unsigned int key, bool makenew);
    bool FindSpawnPoint(WRoadNav &nav);
    bool CheckRace(const WRoadNav &nav) const;
    bool FindCollisions(const UMath::Vector3 &spawnpoint) const;
    bool ValidateVehicle(IVehicle *car, float density) const;

    const std::vector<IVehicle *> &GetVehicles() const { return mVehicles; }
    const Attrib::Gen::trafficpattern &GetPattern() const { return mPattern; }
    const PatternMap &GetPatternMap() const { return mPatternMap; }
    float GetPatternTimer(unsigned int i) const { return i < kMaxPatternRecords ? mPatternTimer[i] : 0.0f; }
    float GetNewInstanceTimer() const { return mNewInstanceTimer; }
    unsigned int GetSpawnIdx() const { return mSpawnIdx; }
    HSIMTASK__ *GetTask() const { return mTask; }
    const WRoadNav &GetNav() const { return mNav; }

  private:
    void RestartPatternTimers();
    // Active cars of the vehicle key (all cars with activeOnly false).
    unsigned int CountVehicles(unsigned int key, bool activeOnly) const;
    bool RecordQualifies(unsigned int index);

    HSIMTASK__ *mTask;
    unsigned int mSpawnIdx;
    float mPatternTimer[kMaxPatternRecords]; // s, scaled by the spawn rate
    float mNewInstanceTimer;                 // s since a new car was last created
    std::vector<IVehicle *> mVehicles;       // attach order
    ActionQueue *mActionQ;
    PatternMap mPatternMap;
    WRoadNav mNav;
    Attrib::Gen::trafficpattern mPattern;
    bool mRandomSortTCDir;
};
