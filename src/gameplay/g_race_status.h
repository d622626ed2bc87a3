#pragma once
// The running race as the layers below and the gameplay manager ask about it: the race's
// parameters (gameplay/race_parameters.h) and the race status.
// TODO: the race status work completes this (progress, bins and barriers); until then the race
// status keeps only the race context and the bin it belongs to.
#include "base/utl_listable.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"

class GRaceBin;
class GTrigger;
class ISimable;

class PidError;

// The status of the race being run; the one instance exists while a race does.
class GRaceStatus : public UTL::Collections::Singleton<GRaceStatus>
{
  public:
    enum PlayMode
    {
        kPlayMode_Roaming = 0,
        kPlayMode_Racing = 1,
    };

    explicit GRaceStatus(GRaceParameters *parameters)
        : UTL::Collections::Singleton<GRaceStatus>(this), mRaceParameters(parameters)
    {
    }
    GRaceParameters *GetRaceParameters() const { return mRaceParameters; }

    void SetRaceContext(GRace::Context context) { mRaceContext = context; }
    GRace::Context GetRaceContext() const { return mRaceContext; }
    GRaceBin *GetCurrentBin() const { return mCurrentBin; }
    void SetCurrentBin(GRaceBin *bin) { mCurrentBin = bin; }
    void Update(float) {}
    void EnableBinBarriers() {}
    float fRaceLength = 0.0f; // m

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

    bool mRefreshBinAfterRace = false;
    PlayMode mPlayMode = kPlayMode_Roaming; // the scenery culling leaves out race-only pieces while roaming
    bool mActivelyRacing = false;           // the race is under way (not before the start or after the end)
    bool mScriptWaitingForLoad = false;     // the race script waits for a load to finish
    // TODO: the race status work sets these from the race's parameters when the race starts.
    int mTrafficDensity = 0;          // percent of full traffic while racing
    unsigned int mTrafficPattern = 0; // "trafficpattern" collection key of the race; 0 for none

    // The race's own speed-trap triggers and whether some stretch of the race has no road route.
    // TODO: the race status work fills these when it sets the race up; until then whoever runs the
    // race sets them.
    static constexpr unsigned int kMaxSpeedTraps = 16;
    GTrigger *aSpeedTraps[kMaxSpeedTraps] = {};
    unsigned int nSpeedTraps = 0;
    bool bRaceRouteError = false;

    // Racers and their lap times.
    // TODO: the race status work fills the racers from the race's set-up and keeps the lap and
    // checkpoint tables as they race; until then whoever runs the race adds and sets them.
    static constexpr unsigned int kMaxRacers = 16;
    static constexpr unsigned int kMaxLaps = 10;
    // Null when all kMaxRacers slots are taken.
    GRacerInfo *AddRacer(ISimable *simable)
    {
        if (mRacerCount >= kMaxRacers)
            return nullptr;
        GRacerInfo &racer = mRacerInfo[mRacerCount];
        racer.SetSimable(simable);
        racer.mIndex = static_cast<int>(mRacerCount++);
        return &racer;
    }
    unsigned int GetRacerCount() const { return mRacerCount; }
    GRacerInfo *GetRacerInfo(unsigned int i) { return i < mRacerCount ? &mRacerInfo[i] : nullptr; }
    // The racer of the first player, in PLAYER_ALL order, whose racer has finished first; or null.
    GRacerInfo *GetWinningPlayerInfo();
    void SetLapTime(unsigned int lap, unsigned int racer, float time) // s
    {
        if (lap < kMaxLaps && racer < kMaxRacers)
            mLapTimes[lap][racer] = time;
    }
    // From lap 0's time, the smallest positive time of the race's other laps; s.
    float GetBestLapTime(const GRacerInfo *racer) const;

  private:
    GRaceParameters *mRaceParameters;
    GRace::Context mRaceContext = GRace::kRaceContext_QuickRace;
    GRaceBin *mCurrentBin = nullptr;
    GRacerInfo mRacerInfo[kMaxRacers];
    unsigned int mRacerCount = 0;
    float mLapTimes[kMaxLaps][kMaxRacers] = {};
};

inline GRacerInfo *GRaceStatus::GetWinningPlayerInfo()
{
    for (IPlayer *player : IPlayer::GetList(PLAYER_ALL))
    {
        ISimable *simable = player->GetSimable();
        for (unsigned int i = 0; simable && i < mRacerCount; ++i)
        {
            GRacerInfo &racer = mRacerInfo[i];
            if (racer.GetSimable() == simable && racer.IsFinishedRacing() && racer.GetRanking() == 1)
                return &racer;
        }
    }
    return nullptr;
}

inline float GRaceStatus::GetBestLapTime(const GRacerInfo *racer) const
{
    const int index = racer ? racer->GetIndex() : -1;
    if (index < 0 || index >= static_cast<int>(kMaxRacers))
        return 0.0f;
    const int laps = mRaceParameters ? mRaceParameters->GetNumLaps() : 1;
    float best = mLapTimes[0][index];
    for (int lap = 1; lap < laps && lap < static_cast<int>(kMaxLaps); ++lap)
    {
        const float time = mLapTimes[lap][index];
        if (time > 0.0f && time < best)
            best = time;
    }
    return best;
}
