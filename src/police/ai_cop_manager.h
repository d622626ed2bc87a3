#pragma once
// AICopManager ("AICopManager"): the one activity that owns every police vehicle of a track. It
// keeps the cache of cop cars and the helicopter (attached to it, active or not), spawns and
// unspawns them, holds the live pursuits and road blocks, and runs one task on every second
// simulation step: breaker zones, patrols, pursuits, road blocks and queued spawn requests, in that
// order. It is the ICopMgr singleton and one of the vehicle caches, and listens on the port
// "AICopManager". Cop vehicles are never destroyed on unspawning: they wait, inactive, for reuse.
// Made through the activity factory; allocated from FastMem. Main thread only.
#include "physics/ivehicle_cache.h"
#include "police/ai_spawn_manager.h"
#include "police/icop_mgr.h"
#include "sim/sim_activity.h"

#include <cstddef>
#include <vector>

class ActionQueue;
class AITarget;
class GroundSupportRequest;
class IVehicleAI;
class IPursuit;
class IRoadBlock;
class ISimable;
class IVehicle;
class MBreakerStopCops;
class MForcePursuitStart;
class MSetCopAutoSpawnMode;
class MSetCopsEnabled;
class UCrc32;
struct HSIMTASK__;
struct RoadblockSetup;

namespace Vexil
{
struct _h_HHANDLER__;
}

// A queued request to make a cop appear at a given spot.
struct SpawnCopRequest
{
    static constexpr int kMaxVehicleName = 32; // characters, the terminator included

    UMath::Vector3 InitialPos; // world m
    UMath::Vector3 InitialVec; // heading
    char VehicleName[kMaxVehicleName];
    bool InPursuit;
    bool InRoadBlock;
};

// A vertical cylinder in which scenery destroys cops, until the simulation time endtime.
struct BreakerZone
{
    UMath::Vector3 position; // world m
    float endtime;           // s of simulation time
    float radius;            // m
};

class AICopManager : public Sim::Activity, public AISpawnManager, public ICopMgr, public IVehicleCache
{
  public:
    static constexpr float mCopMinSpawnDist = 150.0f; // m, the spawn band
    static constexpr float mCopMaxSpawnDist = 400.0f; // m
    static constexpr float kLockoutTime = 60.0f;      // s of a lockout
    static constexpr float kTaskRate = 0.5f;          // every second simulation step

    // MUnspawnCop reasons.
    enum UnspawnReason
    {
        kUnspawnRestart = 0,
        kUnspawnBudget = 1,
        kUnspawnRoadBlock = 3,
        kUnspawnNewCar = 4,
        kUnspawnOutOfView = 5,
        kUnspawnRecycled = 6,
    };

    explicit AICopManager(Sim::Param params);
    ~AICopManager() override;

    static Sim::IActivity *Construct(Sim::Param params);
    // The cops a road block asks for across width m (the road's width and its margin): 2 up to
    // 8 m, one more for each further 8 m, 5 from 24 m on.
    static int RoadBlockCopsForWidth(float width);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    // ICopMgr
    bool VehicleSpawningEnabled(bool isdespawn) override;
    void ResetCopsForRestart(bool release) override;
    void SetAllBustedTimersToZero() override;
    void PursuitIsEvaded(IPursuit *pursuit) override;
    bool IsCopRequestPending() override;
    bool IsCopSpawnPending() const override { return !mSpawnRequests.empty(); }
    void SpawnCop(UMath::Vector3 &InitialPos, UMath::Vector3 &InitialVec, const char *VehicleName, bool InPursuit,
                  bool RoadBlock) override;
    bool PlayerPursuitHasCop() const override;
    bool CanPursueRacers() override;
    bool IsPlayerPursuitActive() override;
    void LockoutCops(bool lockout) override;
    void NoNewPursuitsOrCops() override { mNoNewPursuitsOrCops = true; }
    void PursueAtHeatLevel(int heat) override;
    float GetLockoutTimeRemaining() const override { return mLockoutTimer; }

    // IVehicleCache
    const char *GetCacheName() const override { return "AICopManager"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *removethis, const IVehicleCache *whosasking) const override;
    void OnRemovedVehicleCache(IVehicle *vehicle) override;

    // Activity hooks.
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    void OnDebugDraw() {}

    // The cache, used by the pursuit, road-block and support steps.
    IVehicle *GetAvailableCopVehicleByClass(const UCrc32 &vehicleClass, bool bValidOnesOnly);
    IVehicle *GetAvailableCopVehicleByName(const char *name);
    IVehicle *GetActiveCopVehicleFromOutOfView(const UCrc32 &vehicleClass);
    // The active cops of the class that GetActiveCopVehicleFromOutOfView may take, in the order it
    // takes them (the farthest first); none is touched.
    std::vector<IVehicle *> OutOfViewCopVehicles(const UCrc32 &vehicleClass);
    // One of those leaves its chase (or road block), unspawned and said so, for use elsewhere.
    void TakeOutOfViewCop(IVehicle *vehicle);
    void RemoveActiveCopVehicle(IVehicle *vehicle);
    void UpdateCopPriorities(int numActiveCopCars);
    bool IsPendingSupportVehicle(IVehicle *vehicle) const;

    // Patrols and pursuit bookkeeping.
    IPursuit *GetPursuitActivity(ISimable *simable);
    void CommitPursuitDetails(IPursuit *pursuit);
    bool SpawnPatrolCar();
    void MessageBreakerStopCops(const MBreakerStopCops &message);

    // Road blocks and reinforcements.
    int CreateRoadBlock(IPursuit *pursuit, int copCount, IVehicle *chopper, std::vector<IVehicle *> *vehicles);
    void UpdateRoadBlocks();
    bool SpawnPursuitCar(IPursuit *pursuit);
    bool SpawnPursuitCarByName(IPursuit *pursuit, const char *name);
    void UpdateSupportCops(IPursuit *pursuit);

    // Reinforcements and ground support (ai_cop_manager_support.cpp). A placed car is active, its
    // AI spawned, in the pursuit and counted; a car that finds no place stays in the cache.
    bool SpawnPursuitIVehicle(IPursuit *pursuit, IVehicle *vehicle);
    bool SpawnCopCarNow(IPursuit *pursuit);
    // 15 m behind the first local player; false (nothing done) without a local player's car.
    bool SpawnVehicleBehindTarget(IPursuit *pursuit, IVehicle *vehicle);
    // Nothing while a helicopter is registered or the live helicopters are at their cap.
    bool SpawnPursuitHelicopter(IPursuit *pursuit);
    // Active helicopters among the manager's cops.
    int CountLiveCopHelicopters() const;
    // A road position distance m ahead of the pursuit's target (behind when negative), and the
    // road's heading there (towards the target when placed without the spawn band).
    bool GetSpawnPositionAheadOfTarget(IPursuit *pursuit, UMath::Vector3 &pos, UMath::Vector3 &dir, float distance);
    bool GetHeavySupportVehicles(GroundSupportRequest *request);
    bool StartHeavySupport(IPursuit *pursuit, GroundSupportRequest *request);
    bool GetLeaderSupportVehicles(GroundSupportRequest *request);
    bool StartLeaderSupport(IPursuit *pursuit, GroundSupportRequest *request);

    // State, for the HUD, the pursuit and tests.
    HSIMTASK__ *GetSimulateTask() const { return mSimulateTask; }
    int GetNumActiveCopCars() const { return mNumActiveCopCars; }
    int GetNumActiveCopHelicopters() const { return mNumActiveCopHelicopters; }
    int GetMaxActiveCopCars() const { return mMaxActiveCopCars; }
    int GetMaxActiveCopHelicopters() const { return mMaxActiveCopHelicopters; }
    int GetPursuitsInARow() const { return mPursuitsInARow; }
    // How the last player pursuit ended, for the closing report; kept past the manager, since a
    // bust leaves the world.
    enum PlayerPursuitEnd
    {
        kPlayerPursuitEnd_None,
        kPlayerPursuitEnd_Busted,
        kPlayerPursuitEnd_Escaped,
    };
    static PlayerPursuitEnd GetLastPlayerPursuitEnd() { return mLastPlayerPursuitEnd; }
    int GetTotalCopsDestroyed() const { return mTotalCopsDestroyed; }
    float GetHeavySupportDelayTimer() const { return mHeavySupportDelayTimer; }
    void SetHeavySupportDelayTimer(float seconds) { mHeavySupportDelayTimer = seconds; }
    const std::vector<IVehicle *> &GetVehicles() const { return mIVehicleList; }
    const std::vector<IPursuit *> &GetPursuits() const { return mIPursuitList; }
    const std::vector<IRoadBlock *> &GetRoadBlocks() const { return mRoadBlockList; }
    const std::vector<BreakerZone> &GetBreakerZones() const { return mBreakerZones; }
    const std::vector<SpawnCopRequest> &GetSpawnRequests() const { return mSpawnRequests; }
    IPursuit *GetLatchedRoadblockPursuit() const { return mIPursuitWithLatchedRoadblockReq; }
    Sim::IActivity *GetSpeech() const { return mSpeech; }

  private:
    // Message handlers.
    void MessageSetCopAutoSpawnMode(const MSetCopAutoSpawnMode &message);
    void MessageSetCopsEnabled(const MSetCopsEnabled &message);
    void MessageForcePursuitStart(const MForcePursuitStart &message);

    // Task steps.
    void ApplyBreakerZones();
    void UpdatePatrols();
    int WantedPatrolCars() const;
    void RecycleOrRequest();
    void UpdatePursuits();
    IVehicle *ReleaseLostCops();
    void StepPursuit(IPursuit *pursuit, IVehicle *chopper, bool &attemptedRoadBlock);
    void OpenRequestedPursuit();
    void UpdateSpawnRequests();
    bool TrySpawnCop(const SpawnCopRequest &request);
    // Reinforcement and support steps.
    void FinishSpawn(IPursuit *pursuit, IVehicle *vehicle);
    bool PlaceInFreeRoam(IPursuit *pursuit, IVehicleAI *ai);
    bool PlaceTowardsSeekPoint(AITarget *target, IVehicleAI *targetAI, IVehicleAI *ai, bool copFilter);
    bool PlaceAroundHeading(AITarget *target, IVehicleAI *ai, bool copFilter);
    void ServeHeavySupport(IPursuit *pursuit, GroundSupportRequest *request);
    // Up to 8 tries per vehicle at firstDistance, then step m on after every try of the group.
    bool PlaceGroup(IPursuit *pursuit, const std::vector<IVehicle *> &vehicles, float firstDistance, float step,
                    std::vector<UMath::Vector3> &positions, std::vector<UMath::Vector3> &dirs);

    // Road-block steps: the cops found for a block (false when fewer than wanted), taken only once
    // the block is sure to be built, and its layout placed in its frame (the centre, the road's
    // forward direction and the stretch across it).
    struct RoadBlockFrame;
    struct RoadBlockCops
    {
        std::vector<IVehicle *> cache;              // back in the cache, unspawned
        std::vector<IVehicle *> *suvList = nullptr; // the heavy support's, as they are
        std::vector<IVehicle *> outOfView;          // still active in their pursuits
        int Count() const;
    };
    bool GatherRoadBlockCops(int wanted, std::vector<IVehicle *> *suvList, RoadBlockCops &cops);
    std::vector<IVehicle *> TakeRoadBlockCops(const RoadBlockCops &cops);
    void BuildRoadBlock(IPursuit *pursuit, IRoadBlock *roadBlock, const RoadblockSetup &setup,
                        const RoadBlockFrame &frame, const std::vector<IVehicle *> &vehicles);
    void PlaceRoadBlockCar(IRoadBlock *roadBlock, IVehicle *vehicle, const UMath::Vector3 &position,
                           const UMath::Vector3 &facing);

    // Helpers.
    float LockoutFromSpeech(float lockout) const;
    // MUnspawnCop on "SoundAI", at once, so that police speech forgets the cop.
    void SendUnspawnCop(IVehicle *vehicle, UnspawnReason reason);
    void DecrementActiveCount(IVehicle *vehicle);
    IPursuit *FindPursuitOf(const ISimable *simable) const;
    IPursuit *NewPursuit();
    // Detaches and releases a pursuit, its cops removed from it (and told to flee with flee); on a
    // restart the target's pending reputation is dropped as well.
    void ClosePursuit(IPursuit *pursuit, bool flee, bool restart);

    std::vector<SpawnCopRequest> mSpawnRequests;
    std::vector<BreakerZone> mBreakerZones;
    HSIMTASK__ *mSimulateTask;
    int mMaxCopCars;
    int mMaxCopHelicopters;
    int mPlatformBudgetCopCars;
    int mNumActiveCopCars;
    int mMaxActiveCopCars;
    int mNumActiveCopHelicopters;
    int mMaxActiveCopHelicopters;
    int mPursuitsInARow;
    int mTotalCopsDestroyed;
    static PlayerPursuitEnd mLastPlayerPursuitEnd;
    float mLockoutTimer;           // s; no cop spawns while above 0
    float mHeavySupportDelayTimer; // s; counts down every step without limit
    bool mNoNewPursuitsOrCops;
    int mNumCopsForLatchedRoadblockReq;
    IPursuit *mIPursuitWithLatchedRoadblockReq;
    IPursuit *mCommittedBust; // the player's busted pursuit, already on the career's record
    IVehicle *mPursuitRequestVehicle;
    std::vector<IVehicle *> mIVehicleList;
    std::vector<IPursuit *> mIPursuitList;
    std::vector<IRoadBlock *> mRoadBlockList;
    ActionQueue *mActionQ;
    Sim::IActivity *mSpeech;
    Vexil::_h_HHANDLER__ *mMessSetAutoSpawn;
    Vexil::_h_HHANDLER__ *mMessSetCopsEnabled;
    Vexil::_h_HHANDLER__ *mMessBreakerStopCops;
    Vexil::_h_HHANDLER__ *mMessForcePursuitStart;
};

// The one cop manager while it lives.
extern AICopManager *TheOneCopManager;

// Whether a simulated vehicle's body lies within its radius + radius + 2 m of checkPos.
bool DoesSpotOverlapCar(const UMath::Vector3 &checkPos, float radius);
// Kills the vehicle's simable.
void KillVehicle(IVehicle *vehicle);
// A point uniform over the unit disc on the ground plane, from two simulation draws.
UMath::Vector3 rand_point_in_circle();
