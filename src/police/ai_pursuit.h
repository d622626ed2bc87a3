#pragma once
// AIPursuit ("AIPursuit"): the activity that runs one police chase of one perpetrator (the
// player's car or an AI racer). It holds its cops by attachment, in attachment order, owns the
// AITarget of the perpetrator and the active formation, counts the cop types it has fielded, and
// answers the cop manager's requests for cars, road blocks and ground support. Two tasks named
// "AIPursuit": the main step every fourth simulation step (heat, engagement, busting, evading,
// formations) and the busted timer every step. Every live pursuit is in IPursuit's list. Made
// through the activity factory; allocated from FastMem. Main thread only.
#include "base/string_hash.h"
#include "base/umath.h"
#include "main/timer.h"
#include "police/ground_support_request.h"
#include "police/ipursuit.h"
#include "sim/sim_activity.h"

#include <cstddef>
#include <vector>

class IPerpetrator;
class IPursuitAI;
class ISimable;
class PursuitFormation;
struct CopCountRecord;
struct HSIMTASK__;

namespace Attrib
{
namespace Gen
{
class pursuitsupport;
}
} // namespace Attrib

class AIPursuit : public Sim::Activity, public IPursuit
{
  public:
    // A cop type the pursuit has fielded: name hash and how many of it count as fielded.
    struct CopContingent
    {
        UCrc32 mType;
        unsigned int mCount;
    };

    // One formation slot handed to a cop: offsets in the target's frame, m.
    struct FormationTarget
    {
        UMath::Vector3 Offset;
        UMath::Vector3 InPositionOffset;
        UCrc32 Goal;
    };

    // The leader car "copcross": whether it may still be called.
    enum eCrossState
    {
        CROSS_AVAILABLE = 0,
        CROSS_SPAWNED = 1,
        CROSS_DISABLED = 2,
    };

    static constexpr float kSimulateRate = 0.25f;    // every fourth simulation step
    static constexpr float kBustedTimerRate = 1.0f;  // every step
    static constexpr float kBustedTime = 5.0f;       // s of busted timer that make a bust
    static constexpr float kBustedHUDTime = 3.0f;    // s after a player's bust until the arrest scene
    static constexpr float kSightTime = 7.0f;        // s unseen before the perpetrator is lost
    static constexpr float kMeterModeTime = 2.5f;    // s the pursuit meter keeps its mode at least
    static constexpr int kMaxCopCountRecords = 7;    // records of the adjusted cop counts that are used

    explicit AIPursuit(Sim::Param params);
    ~AIPursuit() override;

    static Sim::IActivity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    // IPursuit
    bool IsTarget(AITarget *target) const override;
    AITarget *GetTarget() const override { return mTarget; }
    int GetNumCops() const override { return static_cast<int>(mIVehicleList.size()); }
    int GetNumHeliSpawns() const override { return mNumHeliSpawns; }
    int GetNumCopsFullyEngaged() const override { return mNumCopsFullyEngaged; }
    float GetPursuitDuration() const override { return mTotalPursuitTime; }
    float GetEvadeLevel() const override { return mEvadeLevel; }
    float GetCoolDownTimeRemaining() const override { return mCoolDownTimeRemaining; }
    float GetCoolDownTimeRequired() const override { return mCoolDownTimeRequired - kSightTime; }
    bool IsPerpInSight() const override { return mIsPerpInSight; }
    bool IsPursuitBailed() const override { return mIsPursuitBailed; }
    bool IsCollapseActive() const override { return mCollapseActive; }
    bool AttemptingToReAquire() const override { return !mIsPerpInSight && !mIsPerpBusted && !mIsPursuitBailed; }
    const UMath::Vector3 &GetLastKnownLocation() const override { return mLastKnownLocation; }
    IRoadBlock *GetRoadBlock() const override { return mRoadBlock; }
    IVehicle *GetNearestCopInRoadblock(float *distance) override;
    GroundSupportRequest *RequestGroundSupport() override;
    void ClearGroundSupportRequest() override { mGroundSupportRequest.Reset(); }
    bool IsSupportVehicle(IVehicle *vehicle) override;
    const char *CopRequest() override;
    bool PendingRoadBlockRequest() const override { return mNextRoadblockRequest; }
    bool IsFinisherActive() const override;
    float TimeToFinisherAttempt() const override;
    float TimeUntilBusted() const override;
    bool PursuitMeterCanShowBusted() const override;
    FormationType GetFormationType() const override { return mActiveFormation; }
    void EndCurrentFormation() override;
    bool ShouldEnd() const override;
    bool IsPerpBusted() const override { return mIsPerpBusted; }
    void AddVehicle(IVehicle *vehicle) override;
    void RemoveVehicle(IVehicle *vehicle) override;
    void AddRoadBlock(IRoadBlock *roadBlock) override;
    int RequestRoadBlock() override;
    bool IsHeliInPursuit() const override;
    bool IsPlayerPursuit() const override;
    bool ContingentHasActiveCops() const override;
    int GetNumCopsDamaged() const override { return mNumCopsDamaged; }
    int GetNumCopsDestroyed() const override { return mCopsDestroyed; }
    void IncNumCopsDestroyed(IVehicle *vehicle) override;
    int GetTotalNumCopsInvolved() const override { return mTotalCopsInvolved; }
    int GetNumRoadblocksDodged() const override { return mNumRoadblocksDodged; }
    int GetNumRoadblocksDeployed() const override { return mNumRoadblocksDeployed; }
    int GetValueOfPropertyDamaged() const override { return mPropertyDamageValue; }
    int GetNumPropertyDamaged() const override { return mPropertyDamageCount; }
    int GetNumTrafficCarsHit() const override { return mNumTrafficCarsHit; }
    int GetNumSpikeStripsDodged() const override { return mNumSpikeStripsDodged; }
    int GetNumSpikeStripsDeployed() const override { return mNumSpikeStripsDeployed; }
    int GetNumHeliSpikeStripDeployed() const override { return mNumHeliSpikeStripsDeployed; }
    int GetNumCopCarsDeployed() const override { return mNumCopCarsDeployed; }
    int GetNumSupportVehiclesDeployed() const override { return mNumSupportVehiclesDeployed; }
    int GetNumCopsInWave() const override { return mNumCopsRequiredToEvade; }
    int GetNumCopsRemainingInWave() const override;
    float GetCopDestroyedBonusMultiplier() const override { return static_cast<float>(mCopDestroyedBonusMultiplier); }
    int GetMostRecentCopDestroyedRepPoints() const override { return mMostRecentCopDestroyedRepPoints; }
    UCrc32 GetMostRecentCopDestroyedType() const override { return mMostRecentCopDestroyedType; }
    int CalcTotalCostToState() const override;
    void AddVehicleToContingent(IVehicle *vehicle) override;
    void NotifyRoadblockDodged() override { ++mNumRoadblocksDodged; }
    void NotifyRoadblockDeployed() override { ++mNumRoadblocksDeployed; }
    void NotifyCopDamaged(IVehicle *cop) override;
    void NotifyPropertyDamaged(int value) override;
    void NotifyTrafficCarHit() override { ++mNumTrafficCarsHit; }
    void NotifySpikeStripsDodged(int count) override { mNumSpikeStripsDodged += count; }
    void NotifySpikeStripDeployed() override { ++mNumSpikeStripsDeployed; }
    void NotifyHeliSpikeStripDeployed(int count) override { mNumHeliSpikeStripsDeployed += count; }
    void NotifyCopCarDeployed() override { ++mNumCopCarsDeployed; }
    void NotifySupportVehicleDeployed() override { ++mNumSupportVehiclesDeployed; }
    void BailPursuit() override;
    ePursuitStatus GetPursuitStatus() const override { return mPursuitStatus; }
    float GetTimeToBackupSpawned() const override { return mBackupCountdownTimer; }
    bool SkidHitEnabled() const override;
    float GetBackupETA() const override { return mBackupCountdownTimer; }
    bool GetIsAJerk() const override { return mIsAJerk; }
    float GetMinDistanceToTarget() const override { return mMinDistanceToTarget; }
    void SpikesHit(IVehicleAI *ai) override;
    void EndPursuitEnteringSafehouse() override;
    bool GetEnterSafehouseOnDone() const override { return mEnterSafehouseOnDestruct; }
    void LockInPursuitAttribs() override;
    void SetBustedTimerToZero() override { mBustedTimer = 0.0f; }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override;
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const;

    // Activity hooks.
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    void OnDebugDraw() {}

    // What the current heat level wants on the road for this pursuit: at most capacity records
    // into out; count is the number written.
    void GetAdjustedCopCounts(CopCountRecord *out, int &count, int capacity) const;
    // Sends at most n cops of one type away, the farthest and unseeing first.
    void FleeCopOfType(const UCrc32 &type, int n);
    void RemoveUnwantedVehicles();

    // State, for the cop manager, the HUD and tests.
    HSIMTASK__ *GetSimulateTask() const { return mSimulateTask; }
    HSIMTASK__ *GetBustedTimerTask() const { return mBustedTimerTask; }
    const std::vector<IVehicle *> &GetVehicles() const { return mIVehicleList; }
    const std::vector<CopContingent> &GetContingent() const { return mCopContingent; }
    float GetBaseHeat() const { return mBaseHeat; }
    float GetMaximumHeat() const { return mMaximumHeat; }
    float GetBustedTimer() const { return mBustedTimer; }
    float GetSpawnCopTimer() const { return mSpawnCopTimer; }
    float GetRoadBlockTimer() const { return mRoadBlockTimer; }
    float GetPursuitMeter() const { return mPursuitMeter; }
    int GetNumCopsNeeded() const { return mNumCopsNeeded; }
    eCrossState GetCrossState() const { return mCrossState; }
    int GetNumSupportVehiclesActive() const { return mNumSupportVehiclesActive; }
    int GetRepPointsPerMinute() const { return mRepPointsPerMinute; }
    bool GetAllowStatsToAccumulate() const { return mAllowStatsToAccumulate; }
    float GetTimeSinceAnyCopSawPerp() const { return mTimeSinceAnyCopSawPerp; }
    bool IsCoolDownMeterDisplayed() const { return mCoolDownMeterDisplayed; }
    const GroundSupportRequest &GetGroundSupportRequest() const { return mGroundSupportRequest; }

    // Formations (ai_pursuit_formation.cpp)
    // Deletes mFormation and builds the kind of mActiveFormation.
    void InitFormation(int copCount);
    // The per-tick slot work, before the rest of the formation step.
    void UpdateFormation(float dT);
    // The weighted choice of the next kind, when the main step allows one (timer run out, a
    // pursuit level, no finisher, neither busted nor bailed, the speech gate open); nothing when
    // the level lists no CopFormations.
    void ChooseFormation();
    // Slot picking and handing out, the grid, the collapse rings; the static ones keep no state.
    struct CollapseCandidate
    {
        IPursuitAI *mCop;
        float mAngle;    // eighths of a turn from straight ahead, -4 to 4, positive to the side
        float mDistance; // m from the target
    };
    // The slots of the formation to fill, into targets: no more than positions or its maximum.
    static void EvenOutOffsets(const PursuitFormation &formation, const std::vector<UMath::Vector3> &positions,
                               std::vector<FormationTarget> &targets);
    // Gives each target to a cop at positions (the target's frame, m), the most stranded first.
    static void AssignClosestOffsets(const std::vector<UMath::Vector3> &positions,
                                     const std::vector<IPursuitAI *> &cops, const std::vector<FormationTarget> &targets,
                                     bool inFormation);
    // The i-th place of the out-of-formation grid, m in the target's frame.
    static UMath::Vector3 OutOfFormationOffset(int i);
    // a along the target's way ahead, c to its side (m).
    static float CollapseAngle(float a, float c);
    // The radii raised to at least 3 m and inner + 1 m; sorts candidates.
    static void PlaceCollapse(std::vector<CollapseCandidate> &candidates, int maxCollapsing, int innerRadius,
                              float outerRadius);
    void UpdateOutOfFormationOffsets();
    void AssignChopperGoal(IPursuitAI *ai);
    bool SetupCollapse(const std::vector<IPursuitAI *> &cops, int maxCollapsing, int innerRadius, float outerRadius);
    void GatherFormationCops(IVehicleAI &tai, std::vector<UMath::Vector3> &positions,
                             std::vector<IPursuitAI *> &gathered);
    void UpdateFinisher(float dT, float targetSpeed, const std::vector<IPursuitAI *> &gathered, int inForm, int inPos,
                        float sum);
    void StartCollapse(const Attrib::Gen::pursuitlevels &levels, const std::vector<IPursuitAI *> &gathered);
    void BackToPursuit(const std::vector<IPursuitAI *> &gathered);
    void BuildUpFinisher(float dT, const std::vector<IPursuitAI *> &gathered, int inPos, float sum);
    // The build-up timer (s) after dT with inPos > 0 cops in position, missing their places by sum
    // m in all; start is set when the finisher springs.
    static float BuildUpTimer(const PursuitFormation &formation, float timer, float dT, int inPos, float sum,
                              bool &start);

  private:
    // Heat range from the race being run.
    void ChooseHeatRange();
    void OnCopAttached(IVehicle *vehicle, IPursuitAI *pursuitAI);
    void OnVehicleDetached(IVehicle *vehicle);
    void SetCopSpawnSpacing();
    void CountJoiningCop(IVehicle *vehicle);
    void TrackVehicleCounts();
    IPerpetrator *GetPerpetrator() const;
    ISimable *GetTargetSimable() const;
    unsigned int ContingentCount(const UCrc32 &type) const;
    const char *PickCopRequest(const CopCountRecord *records, int count, bool heliAllowed);
    void TestForHeliSearch(const Attrib::Gen::pursuitlevels *levels);

    // The main step (ai_pursuit_tick.cpp).
    void UpdateBustedTimer();
    void OnSimulate(float dT);
    void UpdateJerk(float dT);
    void UpdateHeat(float dT, float oldTime, IPerpetrator *perp);
    void UpdateTimers(float dT);
    bool FormationChoiceAllowed(const Attrib::Gen::pursuitlevels *levels);
    void UpdateEngagement(float dT, float &minDistance, float &minFlatDistance);
    void UpdateWave();
    void UpdateRoadBlockDistance(float dT, IPerpetrator *perp, float &minDistance, float &minFlatDistance);
    void UpdateBustedIncrement(float dT, float oldTime, float minFlatDistance, IPerpetrator *perp);
    void UpdateBust(float dT);
    void BustPerpetrator();
    void FleeAllCops();
    float UpdateSight(float dT, IPerpetrator *perp);
    void UpdateEvading(float unseen);
    void UpdateChasing(float minDistance);
    float ChaseMeter(float minDistance) const;

    HSIMTASK__ *mSimulateTask;
    HSIMTASK__ *mBustedTimerTask;
    std::vector<IVehicle *> mIVehicleList;
    AITarget *mTarget;
    IVehicle *mNearestCopInRoadblock;
    float mDistanceToNearestCopInRoadblock; // m
    PursuitFormation *mFormation;
    IRoadBlock *mRoadBlock;
    std::vector<CopContingent> mCopContingent;
    int mCurrentPursuitLevel;
    float mBaseHeat;
    float mMaximumHeat;
    bool mAllowStatsToAccumulate;
    float mInFormationTimer; // s
    float mBreakerTimer;     // s since the finisher started; below 0 when none runs
    float mTotalPursuitTime; // s
    bool mCollapseActive;
    int mFormationAttemptCount;
    FormationType mActiveFormation;
    float mActiveFormationTime; // s left before another kind is chosen
    float mRoadBlockTimer;      // s
    float mSpawnCopTimer;       // s
    float mSpawnHeliTimer;      // s
    bool mDoTestForHeliSearch;
    bool mForceHeliSpawnNext;
    Timer mTimeSinceSetupSpeech;
    float mBustedTimer;     // s
    float mBustedIncrement; // s added to mBustedTimer every step
    float mBustedHUDTime;   // s since a player's bust
    bool mIsPerpBusted;
    bool mIsPursuitBailed;
    float mCopDestroyedBonusTimer; // s
    int mCopDestroyedBonusMultiplier;
    int mMostRecentCopDestroyedRepPoints;
    UCrc32 mMostRecentCopDestroyedType;
    float mEvadeLevel; // 0 to 1
    float mCoolDownTimeRemaining;
    float mCoolDownTimeRequired; // s
    int mNumCopsFullyEngaged;
    float mPursuitMeter; // -1 (evading) to 1 (busted)
    bool mIsPerpInSight;
    UMath::Vector3 mLastKnownLocation; // world m
    float mHiddenZoneTime;             // s
    float mTimeSinceAnyCopSawPerp;     // s
    bool mCoolDownMeterDisplayed;
    float mPursuitMeterModeTimer; // s
    int mRepPointsPerMinute;
    int mTotalCopsInvolved;
    int mCopsDestroyed;
    int mNumCopsDamaged;
    int mNumHeliSpawns;
    int mNumRoadblocksDodged;
    int mNumRoadblocksDeployed;
    int mNumTrafficCarsHit;
    int mNumSpikeStripsDodged;
    int mPropertyDamageValue;
    int mPropertyDamageCount;
    int mNumSpikeStripsDeployed;
    int mNumHeliSpikeStripsDeployed;
    int mNumCopCarsDeployed;
    int mNumSupportVehiclesDeployed;
    int mNumCopsRequiredToEvade;
    int mNumCopsToTriggerBackupTime;
    int mNumFullyEngagedCopsEvaded;
    int mNumCopsNeeded;
    eCrossState mCrossState;
    bool mFastSpawnNext;
    int mNumSupportVehiclesActive;
    bool mNextRoadblockRequest;
    GroundSupportRequest mGroundSupportRequest;
    float mSupportCheckTimer; // s
    bool mSupportPriorityCheckDone;
    ePursuitStatus mPursuitStatus;
    float mBackupCountdownTimer; // s
    float mMinDistanceToTarget;  // m
    UMath::Vector3 mJerkLagPosition; // world m
    float mJerkLagDistance;          // m
    float mJerkLagSpeed;             // m/s
    bool mIsAJerk;
    int mNumRBCopsAdded;
    bool mEnterSafehouseOnDestruct;
};
