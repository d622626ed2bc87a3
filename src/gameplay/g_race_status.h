#pragma once
// The running race as the layers below and the gameplay manager ask about it: the race's
// parameters (gameplay/race_parameters.h) and the race status.
// TODO: the race status work completes this (progress, bins and barriers); until then the race
// status keeps only the race context and the bin it belongs to.
#include "base/utl_listable.h"
#include "gameplay/race_parameters.h"

class GRaceBin;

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

    bool mRefreshBinAfterRace = false;
    PlayMode mPlayMode = kPlayMode_Roaming; // the scenery culling leaves out race-only pieces while roaming
    bool mActivelyRacing = false;           // the race is under way (not before the start or after the end)
    bool mScriptWaitingForLoad = false;     // the race script waits for a load to finish

  private:
    GRaceParameters *mRaceParameters;
    GRace::Context mRaceContext = GRace::kRaceContext_QuickRace;
    GRaceBin *mCurrentBin = nullptr;
};
