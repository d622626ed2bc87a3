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

    // The career's adaptive difficulty bonus; 0 outside the career.
    // TODO: the race status's adaptive difficulty work completes this (the bonus that moves after
    // each career race and that the career save keeps); until then whoever runs the race sets it.
    float GetAdaptiveDifficutly() const
    {
        return mRaceContext == GRace::kRaceContext_Career ? mAdaptiveDifficulty : 0.0f;
    }
    float mAdaptiveDifficulty = 0.0f;
    // The two catch-up values of a racer from its recorded distance to the players; false when no
    // catch-up applies.
    // TODO: the race status's glue work completes this (the glue amount from the race context and
    // difficulty, the tuning tables, the output from the error record); until then no catch-up
    // applies unless whoever runs the race switches it on, and then it gives the values set here.
    bool ComputeCatchUpSkill(GRacerInfo *racer, PidError *error, float *output, float *skill, bool emulated) const
    {
        (void)error;
        (void)emulated;
        if (!mCatchUpApplies || racer == nullptr)
            return false;
        *output = mCatchUpOutput;
        *skill = mCatchUpSkill;
        return true;
    }
    bool mCatchUpApplies = false;
    float mCatchUpOutput = 0.0f;
    float mCatchUpSkill = 0.0f;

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
        racer.mSimable = simable;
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
