#pragma once
// The post-pursuit record that the pursuit-results screens read: the figures of the last pursuit
// and the milestones put at stake in it. One record, held by the screen class. Main thread only.
// TODO: the pursuit-results work completes this (AddMilestone and the screens that show it); until
// then the HUD feed fills its figures and a new pursuit clears it.
class GMilestone;
class IPerpetrator;
class IPursuit;

struct PursuitData
{
    static constexpr int kMaxMilestones = 32;

    // Every figure and milestone goes; mExitToSafehouse keeps its value.
    void ClearData();
    // The pursuit's figures and the perpetrator's pending reputation (either may be null), and
    // the exit flag when it is 0 or more. A figure not written keeps its value, so the screens
    // show the last pursuit after it has ended.
    void PopulateData(const IPursuit *pursuit, const IPerpetrator *perp, int exitToSafehouse);

    bool mPursuitIsActive = false;
    float mPursuitLength = 0.0f; // s
    int mNumCopsDamaged = 0;
    int mNumCopsDestroyed = 0;
    int mNumSpikeStripsDodged = 0;
    int mNumRoadblocksDodged = 0;
    int mCostToStateAchieved = 0;
    int mRepAchievedNormal = 0;
    int mRepAchievedCopDestruction = 0;
    int mExitToSafehouse = 0; // non-zero: to the safehouse when the results close
    int mNumMilestonesThisPursuit = 0;
    GMilestone *mMilestonesCompleted[kMaxMilestones] = {};
};

class PostRacePursuitScreen
{
  public:
    static PursuitData mPursuitData;
};
