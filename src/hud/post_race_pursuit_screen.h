#pragma once
// The post-pursuit record that the pursuit-results screens read: the figures of the last pursuit
// and the milestones put at stake in it (at most 32; no allocation). One record, held by the screen
// class. PostRacePursuitScreen ("PostRace_Pursuit.fng", "PostBusted.fng") lists it in three views
// (the pursuit's figures, the infractions, the bin's milestones or the challenge) on nine rows;
// PostRaceMilestonesScreen ("PostRace_MilestoneRewards.fng") animates the bounties one entry at a
// time. Main thread only.
#include "ui/array_scroller.h"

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

enum PursuitResultsDatumType
{
    PursuitResultsDatumType_Number = 0,
    PursuitResultsDatumType_Time = 1,
    PursuitResultsDatumType_Milestone_Number = 2,
    PursuitResultsDatumType_Milestone_Time = 3,
    PursuitResultsDatumType_Milestone_Time_PursuitRemaining = 4,
    PursuitResultsDatumType_Check = 5,
};

enum PursuitResultsDatumCheckType
{
    PursuitResultsDatumCheckType_Off = 0,
    PursuitResultsDatumCheckType_On = 1,
    PursuitResultsDatumCheckType_Greyed = 2,
};

// One row: a figure, a time, a milestone's progress or a check mark.
class PursuitResultsDatum : public ArrayDatum
{
  public:
    PursuitResultsDatum(PursuitResultsDatumType type, uint32_t name, float number, float goal,
                        PursuitResultsDatumCheckType checked)
        : ArrayDatum(0, 0), mType(type), mName(name), mNumber(number < 0.0f ? 0.0f : number), mGoal(goal),
          mChecked(checked)
    {
    }
    PursuitResultsDatumType mType;
    uint32_t mName; // text label
    float mNumber;  // never below 0
    float mGoal;
    PursuitResultsDatumCheckType mChecked;
};

struct FEString;
struct FEImage;

class PursuitResultsArraySlot : public ArraySlot
{
  public:
    PursuitResultsArraySlot(FEObject *line, FEString *name, FEString *number, FEImage *checked, FEImage *empty)
        : ArraySlot(line), mLine(line), mItemName(name), mItemNumber(number), mItemChecked(checked), mItemEmpty(empty)
    {
    }
    void Update(ArrayDatum *datum, bool highlighted) override;

    FEObject *mLine;
    FEString *mItemName; // may be null
    FEString *mItemNumber;
    FEImage *mItemChecked;
    FEImage *mItemEmpty;
};

enum PostPursuitScreenMode
{
    POSTPURSUITSCREENMODE_PURSUIT = 0,
    POSTPURSUITSCREENMODE_INFRACTIONS = 1,
    POSTPURSUITSCREENMODE_MILESTONES = 2,
};

class PostRacePursuitScreen : public ArrayScrollerMenu
{
  public:
    static constexpr int kRows = 9;
    static constexpr uint32_t kViewTitle = 0x2D691760;
    static constexpr uint32_t kViewButton = 0x5CED1D04;

    explicit PostRacePursuitScreen(ScreenConstructorData *sd);
    ~PostRacePursuitScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Initialize();
    void SetupPursuit();
    void SetupInfractions();
    void SetupMilestones();

    PostPursuitScreenMode mPostPursuitScreenMode = POSTPURSUITSCREENMODE_PURSUIT;
    uint32_t m_RaceButtonHash = kViewButton;
    static PursuitData mPursuitData;

  private:
    void Accept();
};

class PostRaceMilestonesScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kBigIcon = 0x14564FB9;
    static constexpr uint32_t kEntryText = 0xE526D0D2;
    static constexpr uint32_t kEntryBounty = 0xE1045A4F;
    static constexpr uint32_t kTotal = 0x324F7792;
    static constexpr uint32_t kEntryDone = 0x0D3C3DE7; // an entry's animation has ended

    explicit PostRaceMilestonesScreen(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    bool StartBountyAnimations(bool copDestruction);
    bool StartMilestoneAnimations();
    bool StartChallengeAnimations();
    void StartAnimations(bool isMilestone, int typeKey, float bounty, const char *text);
    bool SetMilestoneAnimationScriptHash(bool isMilestone, int typeKey);
    void StartMilestoneDoneAnimations();

    FEImage *mpDataBigIcon;
    // This pursuit's own total, from 0: the career's bounty before it is not in it.
    float mBountyEarned = 0.0f;
    bool mCopDestructionBountyShown = false;
    int mCurrMilestoneIndex = -1;
    int mCurrMilestoneScriptHash = 0;
};
