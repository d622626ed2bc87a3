#pragma once
// The post-pursuit record that the pursuit-results screens read: the figures of the last pursuit
// and the milestones put at stake in it (at most 32; no allocation). One record, held by the screen
// class. Main thread only.
// TODO: the pursuit-results work completes the screens that show it.
class GMilestone;
class IPerpetrator;
class IPursuit;

struct PursuitData
{
    static constexpr int kMaxMilestones = 32;

    // Takes the figures of the pursuit and the pending reputation of the perpetrator (either may be
    // null); what is not given keeps the last figures, so the screens show a pursuit after it ended.
    // exitToSafehouse below 0 keeps mExitToSafehouse.
    void PopulateData(const IPursuit *pursuit, const IPerpetrator *perp, int exitToSafehouse);
    // False, storing nothing, once kMaxMilestones are held.
    bool AddMilestone(GMilestone *milestone);
    // Null past the last entry.
    GMilestone *GetMilestone(int index) const;
    int GetNumMilestones() const { return mNumMilestonesThisPursuit; }
    // Every figure and milestone goes; mExitToSafehouse keeps its value.
    void ClearData();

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
