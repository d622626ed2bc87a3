#pragma once
// GRacerInfo: the race status's record of one racer (gameplay/g_race_status.h holds 16): a local
// player's car or an AI character's car, its name, place, progress, clocks, laps, checkpoints,
// toll booths and speed traps, its driving statistics, how its race ended and where it started.
// The car is kept by its simulation handle and looked up on every use, so a car that has gone
// reads as null. The name points at text it does not own (a localised text or a profile name).
// Toll booths and speed traps past the tables' 16 entries are dropped with a report. The fields
// are the record that the race status, the scripts and the post-race screens read and set.
// Main thread only.
#include "base/umath.h"
#include "gameplay/gtimer.h"

class GCharacter;
class IVehicle;
class ISimable;
struct HSIMABLE__;

class GRacerInfo
{
  public:
    static constexpr int kMaxTollbooths = 16;
    static constexpr int kMaxSpeedTraps = 16;
    static constexpr int kNumSplits = 4;     // at 20, 40, 60 and 80 percent of the race
    static const float kQuarterMile;         // m
    static const float kSixtyMilesPerHour;   // m/s
    static constexpr int kNumRandomNames = 150; // "RACERNAME_000" .. "RACERNAME_149"

    GRacerInfo() { ClearAll(); }
    GRacerInfo(const GRacerInfo &) = delete;
    GRacerInfo &operator=(const GRacerInfo &) = delete;

    // Life and binding.
    void ClearAll();
    void SetSimable(ISimable *simable);
    void SetGameCharacter(GCharacter *character) { mGameCharacter = character; }
    void SetName(const char *name) { mName = name; }
    void SetIndex(int index) { mIndex = index; }
    void SetRanking(int ranking) { mRanking = ranking; }
    void SetAiRanking(int ranking) { mAiRanking = ranking; }
    // The AI racer's car, created from its character and bound; null without a character or when
    // the car cannot be made.
    IVehicle *CreateVehicle(unsigned int defaultKey);
    // The boss's leaderboard label in a career boss race; true when the name was set.
    bool ChooseBossName();
    // The character's own name label in the career; true when the name was set.
    bool ChooseRacerName();
    // A random "RACERNAME_%03d" that no other racer of the race has, else "UNKNOWN".
    void ChooseRandomName();

    // Start, progress and end.
    void SaveStartPosition();
    void RestoreStartPosition();
    void ForceStartPosition(const UMath::Vector3 &position, const UMath::Vector3 &direction);
    void StartRace();
    void StartLap(int lap);               // lap numbers count from 1
    void StartCheckpoint(int checkpoint); // the checkpoint just reached, counted in this lap
    void NotifySpeedTrapTriggered(float speed); // m/s
    // The race time remaining (s) as the racer crosses a toll booth.
    void NotifyTollboothCrossed(float timeRemaining);
    void AddToPointTotal(float points);
    void ChallengeComplete() { mChallengeComplete = true; }
    void KnockOut();
    void TotalVehicle();
    void BlowEngine();
    void Busted();
    // The race's time limit ran out before the racer finished: its clocks stop where they stand,
    // its car is stopped, and the race's end leaves it unfinished.
    void RunOutOfTime();
    void ForceStop();
    void FinishRace();
    // For a racer still racing when the race ends: its projected time, splits and laps. A racer
    // knocked out keeps the clocks it stopped with.
    void FinalizeRaceStats();

    // Per tick.
    void Update(float dt); // s
    void UpdateSplits();

    // Queries.
    // This racer is placed after other.
    bool IsBehind(const GRacerInfo &other) const;
    float CalcAverageSpeed() const; // m/s; 0 before the race clock runs
    float GetHudPctRaceComplete() const;
    bool AreStatsReady() const;

    ISimable *GetSimable() const;
    IVehicle *GetVehicle() const;
    GCharacter *GetGameCharacter() const { return mGameCharacter; }
    bool GetIsHuman() const { return mGameCharacter == nullptr; }
    const char *GetName() const { return mName; }
    int GetIndex() const { return mIndex; }
    int GetRanking() const { return mRanking; }
    int GetAiRanking() const { return mAiRanking; }
    float GetPctRaceComplete() const { return mPctRaceComplete; }
    float GetPctLapComplete() const { return mPctLapComplete; }
    int GetLapsCompleted() const { return mLapsCompleted; }
    int GetChecksHitThisLap() const { return mCheckpointsHitThisLap; }
    int GetTollboothsCrossed() const { return mTollboothsCrossed; }
    int GetSpeedTrapsCrossed() const { return mSpeedTrapsCrossed; }
    bool GetIsKnockedOut() const { return mKnockedOut; }
    bool GetIsTotalled() const { return mTotalled; }
    bool GetIsEngineBlown() const { return mEngineBlown; }
    bool GetIsBusted() const { return mBusted; }
    bool GetIsOutOfTime() const { return mOutOfTime; }
    // Finished by the race's end at its pace, not over the line.
    bool GetIsFinishProjected() const { return mFinishProjected; }
    bool GetChallengeComplete() const { return mChallengeComplete; }
    bool GetDNF() const { return mDNF; }
    bool IsFinishedRacing() const { return mFinishedRacing; }
    float GetDistToNextCheck() const { return mDistToNextCheckpoint; }
    float GetDistDriven() const { return mDistanceDriven; }
    float GetTopSpeed() const { return mTopSpeed; }
    float GetFinishingSpeed() const { return mFinishingSpeed; }
    float GetPoundsNOSUsed() const { return mPoundsNOSUsed; }
    int GetPerfectShifts() const { return mNumPerfectShifts; }
    int GetTrafficCarsHit() const { return mNumTrafficCarsHit; }
    float GetSpeedBreakerTime() const { return mSpeedBreakerTime; }
    float GetPointTotal() const { return mPointTotal; }
    float GetZeroToSixtyTime() const { return mZeroToSixtyTime; }
    float GetQuarterMileTime() const { return mQuarterMileTime; }
    float GetRaceTime() const { return mRaceTimer.GetTime(); }
    float GetLapTime() const { return mLapTimer.GetTime(); }
    float GetCheckTime() const { return mCheckTimer.GetTime(); }
    // Entries past the tables read 0 (splits, booths, trap speeds) or -1 (trap placings).
    float GetSplitTime(int split) const;
    int GetSplitRanking(int split) const;
    float GetTimeRemainingToBooth(int booth) const;
    float GetSpeedTrapSpeed(int trap) const;
    int GetSpeedTrapPosition(int trap) const;
    void SetSpeedTrapPosition(int trap, int position);
    void SetPctRaceComplete(float percent) { mPctRaceComplete = percent; }
    void SetNumPerfectShifts(int count) { mNumPerfectShifts = count; }
    void SetNumTrafficCarsHit(int count) { mNumTrafficCarsHit = count; }
    void SetCameraDetached(bool detached) { mCameraDetached = detached; }
    bool GetCameraDetached() const { return mCameraDetached; }

    HSIMABLE__ *mhSimable;
    GCharacter *mGameCharacter; // an AI racer's gameplay character; null for a human racer
    const char *mName;
    int mIndex; // slot in the race status; -1 when cleared
    int mRanking;   // 1 = leading
    int mAiRanking; // place among the AI racers; 0 for a human
    float mPctRaceComplete; // percent, 0 .. 100
    bool mKnockedOut;
    bool mTotalled;
    bool mEngineBlown;
    bool mBusted;
    bool mOutOfTime; // stopped by the race's time limit
    bool mChallengeComplete;
    bool mFinishedRacing;
    bool mCameraDetached;
    float mPctLapComplete; // percent of the current lap, 0 .. 100
    int mLapsCompleted;
    int mCheckpointsHitThisLap;
    int mTollboothsCrossed;
    float mTimeRemainingToBooth[kMaxTollbooths]; // s of race time left at each booth
    int mSpeedTrapsCrossed;
    float mSpeedTrapSpeed[kMaxSpeedTraps]; // m/s
    int mSpeedTrapPosition[kMaxSpeedTraps]; // placing at each trap; -1 when cleared
    float mDistToNextCheckpoint; // m
    float mDistanceDriven;       // m
    float mTopSpeed;             // m/s
    float mFinishingSpeed;       // m/s
    float mPoundsNOSUsed;
    float mTimeCrossedLastCheck; // s on the race clock
    float mTotalUpdateTime;      // s
    int mNumPerfectShifts;
    int mNumTrafficCarsHit;
    float mSpeedBreakerTime; // s in the game breaker
    float mPointTotal;       // points, never below 0
    float mZeroToSixtyTime;  // s on the race clock; 0 until reached
    float mQuarterMileTime;  // s on the race clock; 0 until reached
    float mSplitTimes[kNumSplits]; // s on the race clock; 0 until reached
    int mSplitRankings[kNumSplits]; // 0 until reached
    GTimer mRaceTimer;
    GTimer mLapTimer;
    GTimer mCheckTimer;
    UMath::Vector3 mSavedPosition; // world m
    float mSavedHeatLevel;
    UMath::Vector3 mSavedDirection; // unit
    float mSavedSpeed;              // m/s
    bool mDNF;                      // did not finish
    bool mFinishProjected;          // its race time projected by the race's end

  private:
    // Out of the race early: the flag set, the clocks stopped and the places recomputed.
    void DropOut(bool &reason);
    void UpdateProgress();
    // An AI racer's projected race at the end: overtime points, the open lap and the splits.
    void FinalizeAiStats(bool speedTrap, float raced, float t);
    bool NameTaken(const char *name) const;
};
