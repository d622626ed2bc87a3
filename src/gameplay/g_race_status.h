#pragma once
// GRaceStatus: the one live record of the race in progress and of the free roam between races:
// up to 16 racers, the race that runs and its context, the current career bin, the master clock
// with its time limit and bonus time, the race route with its lengths and the lap, checkpoint and
// speed-trap tables. It orders the racers every tick, posts the race-time messages on "Gameplay",
// switches between racing and roaming, and answers the vehicle recycling for racers' cars. Made by
// Init from the virtual-memory pool with each world load (the one instance, Get), destroyed by
// Shutdown; it owns the checkpoint beacon. Indices beyond the tables (16 racers, 10 laps, 16
// checkpoints, 16 booths, 16 traps) are reported and ignored. Main thread only.
#include "base/utl_com.h"
#include "base/utl_listable.h"
#include "base/utl_vector.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gtimer.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "physics/ivehicle_cache.h"

#include <cstddef>
#include <cstdint>

class EmitterGroup;
class GActivity;
class GCharacter;
class GRaceBin;
class GRuntimeInstance;
class GTrigger;
class ISimable;
class IVehicle;
class PidError;
class WorldModel;

class GRaceStatus : public UTL::COM::Object, public IVehicleCache, public UTL::Collections::Singleton<GRaceStatus>
{
  public:
    enum PlayMode
    {
        kPlayMode_Roaming = 0,
        kPlayMode_Racing = 1,
    };

    static constexpr unsigned int kMaxRacers = 16;
    static constexpr unsigned int kMaxLaps = 10;
    static constexpr unsigned int kMaxCheckpoints = 16;
    static constexpr unsigned int kMaxSegments = kMaxCheckpoints + 2; // with start and finish
    static constexpr unsigned int kMaxSpeedTraps = 16;
    static constexpr unsigned int kMaxTollbooths = 16;
    // The beacon model over the next checkpoint.
    static constexpr uint32_t kCheckpointModelHash = 0x738B1F9Bu;

    // Made in the virtual-memory pool and held as the instance; Shutdown destroys it.
    static void Init();
    static void Shutdown();

    // The world load's race status: racing mode, career context, the career's current bin; with no
    // start-up race it enters that bin and starts roaming.
    GRaceStatus();
    // A race status over a race already chosen, without the free-roam start: roaming, quick race,
    // no bin entered and no events made.
    explicit GRaceStatus(GRaceParameters *parameters);
    ~GRaceStatus() override;

    static void *operator new(std::size_t bytes);
    static void operator delete(void *pointer);

    // Plain reads.
    PlayMode GetPlayMode() const { return mPlayMode; }
    GRace::Context GetRaceContext() const { return mRaceContext; }
    GRaceParameters *GetRaceParameters() const { return mRaceParms; }
    GRaceBin *GetCurrentBin() const { return mRaceBin; }
    void SetCurrentBin(GRaceBin *bin) { mRaceBin = bin; }
    GRace::Type GetRaceType() const;
    bool IsP2PRace() const { return GetRaceType() == GRace::kRaceType_P2P; }
    bool IsCircuitRace() const { return GetRaceType() == GRace::kRaceType_Circuit; }
    bool IsDragRace() const { return GetRaceType() == GRace::kRaceType_Drag; }
    bool IsKnockoutRace() const { return GetRaceType() == GRace::kRaceType_Knockout; }
    bool IsTollboothRace() const { return GetRaceType() == GRace::kRaceType_Tollbooth; }
    bool IsSpeedTrapRace() const { return GetRaceType() == GRace::kRaceType_SpeedTrap; }
    bool IsCheckPointRace() const { return GetRaceType() == GRace::kRaceType_Checkpoint; }
    bool IsChallengeRace() const { return GetRaceType() == GRace::kRaceType_Challenge; }
    bool IsFinalEpicPursuit() const { return mRaceParms != nullptr && mRaceParms->GetIsEpicPursuitRace(); }
    bool GetIsTimeLimited() const { return mRaceParms != nullptr && mRaceParms->GetTimeLimit() > 0.0f; }
    float GetBinBaseHeat() const;
    float GetBinMaxHeat() const;
    float GetBinHeatScale() const;
    int GetNumRaceTollbooths() const { return mNumTollbooths; }
    float GetAveragePercentComplete() const { return fAveragePercentComplete; }
    bool GetIsScriptWaitingForLoading() const { return mScriptWaitingForLoad; }
    void SetIsLoading(bool loading) { mIsLoading = loading; }
    bool GetIsLoading() const { return mIsLoading; }
    void SetTaskTime(float seconds) { mTaskTime = seconds; }
    float GetTaskTime() const { return mTaskTime; }
    void EnterSuddenDeath() { mSuddenDeathMode = true; }
    bool GetIsSuddenDeath() const { return mSuddenDeathMode; }
    void SetActivelyRacing(bool on) { mActivelyRacing = on; }
    bool GetActivelyRacing() const { return mActivelyRacing; }
    void PlayerPursuitInCoolDown(bool on) { mPlayerPursuitInCooldown = on; }
    void WarpWhenInFreeRoam(unsigned int markerKey) { mWarpWhenInFreeRoam = markerKey; }
    void RefreshBinAfterRace() { mRefreshBinAfterRace = true; }
    void LockVehicleCache(bool locked) { mVehicleCacheLocked = locked; }
    void SetTrafficDensity(int density) { mTrafficDensity = density; }
    int GetTrafficDensity() const { return mTrafficDensity; }
    void SetTrafficPattern(unsigned int pattern) { mTrafficPattern = pattern; }
    void ClearTrafficPattern() { mTrafficPattern = 0; }
    unsigned int GetTrafficPattern() const { return mTrafficPattern; }
    void SetHasBeenWon(bool won) { mHasBeenWon = won; }
    bool GetHasBeenWon() const { return mHasBeenWon; }

    // Racers. Adding beyond kMaxRacers is reported and gives null.
    void ClearRacers();
    GRacerInfo *AddSimablePlayer(ISimable *simable);
    GRacerInfo *AddRacer(GCharacter *character);
    unsigned int GetRacerCount() const { return mRacerCount; }
    // Null at or beyond the count.
    GRacerInfo *GetRacerInfo(unsigned int i) { return i < mRacerCount ? &mRacerInfo[i] : nullptr; }
    const GRacerInfo *GetRacerInfo(unsigned int i) const { return i < mRacerCount ? &mRacerInfo[i] : nullptr; }
    GRacerInfo *GetRacerInfo(const ISimable *simable);
    // The racer of the first player, in PLAYER_ALL order, whose racer has finished first; or null.
    GRacerInfo *GetWinningPlayerInfo();
    void CalculateRankings();

    // Race set-up and switching.
    void SetRaceContext(GRace::Context context) { mRaceContext = context; }
    void SetRaceActivity(const GActivity *activity);
    void SetRacing();
    void SetRoaming();
    void EnterBin(int binNumber);
    void RefreshBinWhileInGame() { mQueueBinChange = true; }
    void EnableBinBarriers();
    void EnableBarriers();
    void DisableBarriers();
    void AddAvailableEventToMap(GRuntimeInstance *, GRuntimeInstance *) {}
    void AddSpeedTrapToMap(GRuntimeInstance *) {}

    // Timing; s.
    void StartMasterTimer();
    void StopMasterTimer();
    float GetRaceTimeElapsed() const;
    float GetRaceTimeRemaining() const;
    // Whether the racer has run past the race's time limit: by the racer's own race clock, but in
    // a challenge by the race's clock, which stands while the pursuit cools down.
    bool IsRacerOutOfTime(const GRacerInfo &racer) const;
    void AwardBonusTime(float seconds);
    void ClearTimes();

    // End of race.
    void FinalizeRaceStats();
    void RaceAbandoned();

    // Loading.
    bool IsAudioLoading();
    bool IsModelsLoading();
    bool IsLoading();
    void NotifyScriptWhenLoaded();

    void Update(float dt);

    // Vehicle cache.
    const char *GetCacheName() const override { return "GRaceStatus"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const override;
    void OnRemovedVehicleCache(IVehicle *) override {}
    bool CanUnspawnRoamer(const IVehicle *vehicle) const;

    // Checkpoints (g_race_route.cpp).
    void ClearCheckpoints() { mCheckpoints.clear(); }
    void AddCheckpoint(GTrigger *trigger) { mCheckpoints.push_back(trigger); }
    unsigned int GetNumCheckpoints() const { return mCheckpoints.size(); }
    GTrigger *GetCheckpoint(unsigned int i) const { return i < mCheckpoints.size() ? mCheckpoints[i] : nullptr; }
    void SetNextCheckpointPos(GTrigger *trigger);
    GTrigger *GetNextCheckpoint() const { return mNextCheckpoint; }
    const WorldModel *GetCheckpointModel() const { return mCheckpointModel; }

    // Route; m.
    void DetermineRaceLength();
    float DetermineRaceSegmentLength(const UMath::Vector3 *points, const UMath::Vector3 *directions, int from, int to);
    float GetSegmentLength(unsigned int i, int lap) const;
    float GetRaceLength() const { return fRaceLength; }
    float GetFirstLapLength() const { return fFirstLapLength; }
    float GetSubsequentLapLength() const { return fSubsequentLapLength; }
    float GetLapLength(int lap) const { return lap == 0 ? fFirstLapLength : fSubsequentLapLength; }
    bool GetRaceRouteError() const { return bRaceRouteError; }
    unsigned int GetNumRaceSpeedTraps() const { return nSpeedTraps; }
    GTrigger *GetRaceSpeedTrap(unsigned int i) const { return i < nSpeedTraps ? aSpeedTraps[i] : nullptr; }

    // Time tables; s, 0 for none.
    void SetLapTime(unsigned int lap, unsigned int racer, float time);
    void SetCheckpointTime(unsigned int lap, unsigned int checkpoint, unsigned int racer, float time);
    float GetCheckpointTime(unsigned int lap, unsigned int checkpoint, unsigned int racer) const;
    float GetLapTime(unsigned int lap, unsigned int racer, bool cumulative) const;
    int GetLapPosition(unsigned int lap, unsigned int racer, bool cumulative) const;
    float GetBestLapTime(const GRacerInfo *racer) const;
    float GetWorstLapTime(const GRacerInfo *racer) const;
    float GetRaceSpeedTrapSpeed(unsigned int trap, unsigned int racer) const; // m/s
    int GetRaceSpeedTrapPosition(unsigned int trap, unsigned int racer) const;
    float GetRaceTollboothTime(unsigned int booth, unsigned int racer) const;
    float GetBestSpeedTrapSpeed(const GRacerInfo *racer) const;  // m/s
    float GetWorstSpeedTrapSpeed(const GRacerInfo *racer) const; // m/s
    void SortCheckPointRankings();

    // Catch-up ("glue") and the career's adaptive difficulty (gameplay/g_race_glue.cpp).
    enum eAdaptiveGainReason
    {
        kAdaptiveGain_FromEngineBlown = 0,
        kAdaptiveGain_FromVehicleDestroyed = 1,
        kAdaptiveGain_FromFinalizeRace = 2,
        kAdaptiveGain_FromRacerKOed = 3,
        kAdaptiveGain_FromRacerFinished = 4,
        kAdaptiveGain_FromRestart = 5,
    };
    static constexpr int kMaxCatchUpEntries = 11;
    void MakeDefaultCatchUpData();
    // The race's own gains and tables; the defaults without a race.
    void MakeCatchUpData();
    void ParseCatchUpData(const char *skill, const char *spread);
    // The numbers of a text into out (at most capacity, resampled when there are more); one
    // number is doubled. Returns how many were placed.
    static int ParseArray(const char *text, float *out, int capacity);
    // Reads the bonus from the career save.
    void SyncronizeAdaptiveBonus();
    // The career's adaptive bonus, -1 .. 1; 0 outside the career.
    float GetAdaptiveDifficutly() const;
    // The glue output and skill of an AI racer from its glue error record (m); false when no
    // catch-up applies.
    bool ComputeCatchUpSkill(GRacerInfo *racer, PidError *error, float *output, float *skill, bool emulated) const;
    // Moves the career's bonus after how the player fared; at most once per race.
    void UpdateAdaptiveDifficulty(eAdaptiveGainReason reason, ISimable *simable);
    bool mCaluclatedAdaptiveGain = false;
    float fCatchUpIntegral = 0.0f;
    float fCatchUpDerivative = 0.0f;
    float fCatchUpAdaptiveBonus = 0.0f; // -1 .. 1; above 0 the AI holds the player more tightly
    int nCatchUpSkillEntries = 0;
    float aCatchUpSkillData[kMaxCatchUpEntries] = {};
    int nCatchUpSpreadEntries = 0;
    float aCatchUpSpreadData[kMaxCatchUpEntries] = {};

    // Read in place by the AI, police, traffic, renderer and scenery.
    PlayMode mPlayMode = kPlayMode_Racing; // the scenery culling leaves out race-only pieces while roaming
    bool mActivelyRacing = false;          // the race is under way (not before the start or after the end)
    bool mScriptWaitingForLoad = false;    // the race script waits for a load to finish
    bool mRefreshBinAfterRace = false;
    int mTrafficDensity = 0;          // percent of full traffic while racing
    unsigned int mTrafficPattern = 0; // "trafficpattern" collection key of the race; 0 for none
    GTrigger *aSpeedTraps[kMaxSpeedTraps] = {};
    unsigned int nSpeedTraps = 0;
    bool bRaceRouteError = false;      // some stretch of the route has no road route
    float fRaceLength = 0.0f;          // m
    float fFirstLapLength = 0.0f;      // m
    float fSubsequentLapLength = 0.0f; // m

  private:
    void ClearState();
    GRacerInfo *NextRacerSlot();
    bool RacerBehind(const GRacerInfo &a, const GRacerInfo &b, bool byPoints) const;
    void UpdateRacers(float dt);
    void PostRaceTime();
    void CheckTimeLimit();
    bool HasPostRaceActivity() const;
    void ReleasePlayersForRoaming();
    bool AnythingLoading();
    void DestroyCheckpointBeacon();
    void PlaceCheckpointBeacon(const GTrigger &trigger);
    void FindRaceSpeedTraps();
    void MarkRouteFromFinish(const UMath::Vector3 &position, const UMath::Vector3 &direction);
    bool ValidTableIndex(unsigned int lap, unsigned int racer, const char *what) const;

    GRacerInfo mRacerInfo[kMaxRacers];
    unsigned int mRacerCount = 0;
    bool mIsLoading = false;
    GRace::Context mRaceContext = GRace::kRaceContext_Career;
    GRaceParameters *mRaceParms = nullptr;
    GRaceBin *mRaceBin = nullptr;
    GTimer mRaceMasterTimer;
    bool mPlayerPursuitInCooldown = false;
    float mBonusTime = 0.0f; // s
    float mTaskTime = 0.0f;  // s
    bool mSuddenDeathMode = false;
    bool mTimeExpiredMsgSent = false;
    int mLastSecondTickSent = 0; // whole seconds
    WorldModel *mCheckpointModel = nullptr;
    EmitterGroup *mCheckpointEmitter = nullptr;
    bool mQueueBinChange = false;
    unsigned int mWarpWhenInFreeRoam = 0; // marker key; 0 for none
    int mNumTollbooths = 0;
    UTL::FastVector<GTrigger *, 16> mCheckpoints;
    GTrigger *mNextCheckpoint = nullptr;
    float mLapTimes[kMaxLaps][kMaxRacers] = {};
    float mCheckTimes[kMaxLaps][kMaxCheckpoints][kMaxRacers] = {};
    float mSegmentLengths[kMaxSegments] = {}; // m
    float fAveragePercentComplete = 0.0f;     // percent
    bool mVehicleCacheLocked = false;
    bool mHasBeenWon = false;
};

// True while a race status exists in the career context.
bool Game_IsCareerMode();
