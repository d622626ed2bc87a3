/*
 * Declares the widgets of a pursuit HUD as thin receivers of state. Outside code reaches a widget
 * through its interface and pushes values in, and the widget keeps the last one of each in its own
 * fields. Most then draw from those fields in Update, so the order of setter calls between two
 * updates matters little. The getaway meter and the busted meter declare no Update of their own.
 * The pop-ups for cost and reputation add a countdown in updates, which decides how long they stay
 * up.
 */
#pragma once
// The police side of a HUD: the pursuit board (police engaged, taken out and damaged, the pursuit
// and backup timers, the busted/evade bar and the cool-down meter), the milestone board, the heat
// meter, the cost-to-state and reputation pop-ups, the infractions list, the getaway meter and
// the busted meter (the radar detector is in hud/radar_detector.h). Each is built by FEngHud with
// the HUD's package, adds its interface to the HUD's object, only stores what its setters are
// given and redraws in Update while switched on. World-clock times. Main thread only.
#include "hud/hud_element.h"
#include "hud/hud_elements.h"

class PursuitBoard : public HudElement, public IPursuitBoard
{
  public:
    static constexpr unsigned long long kMask = 0x100000;
    static constexpr unsigned int kBustedLabel = 0x532B5186; // "BUSTED"
    static constexpr int kNumBustedBars = 5;
    static constexpr float kBackupAlertSeconds = 10.0f;
    PursuitBoard(UTL::COM::Object *owner, const char *package, int player);

    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    void SetIsHiding(bool hiding) override { mIsHiding = hiding; }
    void SetTimeUntilHidden(float time) override { mTimeUntilHidden = time; }
    // This class has no field of its own for the busted flag: what it changes has to go through
    // mTimeUntilBusted, the value the getter and the bars work from.
    void SetTimeUntilBusted(float time, bool busted) override;
    void SetTimeUntilBackup(float time) override { mTimeUntilBackup = time; }
    void SetIsInView(bool inView) override { mIsInView = inView; }
    // A negative duration, such as -0.5 from a clock that has just been reset, is stored as 0. The
    // other timer setters written inline here store their value unchecked, so their readers have
    // to cope with negatives.
    void SetPursuitDuration(float time) override { mPursuitDuration = time < 0.0f ? 0.0f : time; }
    void SetCooldownTimeRemaining(float time) override { mCooldownTimeRemaining = time; }
    void SetCooldownTimeRequired(float time) override { mCooldownTimeRequired = time; }
    void SetNumCopsInPursuit(int count) override;
    void SetNumCopsDestroyed(int count, UCrc32 type, int multiplier, int points) override;
    void SetNumCopsDamaged(int count) override;
    void SetTotalNumCopsInvolved(int count) override { mTotalNumCopsInvolved = count; }
    void SetHeliInvolvedInPursuit(bool involved) override { mHeliInvolved = involved; }
    void SetPursuitRep(int points) override { mPursuitRep = points; }
    void Update(IPlayer *player) override;

    float GetTimeUntilBusted() const { return mTimeUntilBusted; }
    // The taken-out message label of a police car type, or 0 for a type without one.
    static unsigned int CopDestroyedLabel(UCrc32 type);
    // Each bar's fraction of its package width for a busted/evade value.
    static void BustedBarFractions(float b, float fractions[kNumBustedBars]);

  private:
    void UpdateOutOfPursuit();
    void UpdateCoolDown();
    void UpdateInPursuit();
    void UpdateBustedBars();
    void SetBarWidth(FEObject *bar, float original, float fraction, bool anchorRight);

    bool mInPursuit = false;
    bool mIsHiding = false;
    float mTimeUntilHidden = 0.0f;
    float mTimeUntilBusted = 0.0f;
    float mTimeUntilBackup = 0.0f;
    bool mIsInView = false;
    float mPursuitDuration = 0.0f;
    float mCooldownTimeRemaining = 0.0f;
    // Starts at 60 rather than 0, so that a share of the cool-down worked out before the first
    // SetCooldownTimeRequired does not divide by zero. The setter itself takes any value,
    // including 0.
    float mCooldownTimeRequired = 60.0f;
    int mNumCopsFullyEngaged = 0;
    int mNumCopsDestroyed = 0;
    int mNumCopsDamaged = 0;
    int mTotalNumCopsInvolved = 0;
    bool mHeliInvolved = false;
    int mPursuitRep = 0;
    // The object pointers have no default value, unlike the plain state above them. The
    // constructor has to set each one, since reading one before that is undefined.
    FEGroup *mpDataPursuitBoardGroup;
    FEGroup *mpDataPursuitMeterGroup;
    FEGroup *mpDataPursuitIconsGroup;
    FEGroup *mpDataPursuitSummaryGroup;
    FEGroup *mpDataPursuitCooldownMeterGroup;
    FEGroup *mpDataBackupTimerTextGroup;
    FEString *mpDataPursuitTimer;
    FEString *mpDataBackupTimer;
    FEString *mpDataPursuitCopsNumbers;
    FEString *mpDataCopsTakenOut;
    FEObject *mpDataCopsDamaged;
    FEString *mpDataPursuitSummaryTotal;
    FEObject *mpDataBustedBar[kNumBustedBars];
    FEObject *mpDataCooldownBar;
    FEObject *mpDataBackupBacking;
    FEObject *mpDataHidingBacking;
    // The widths to scale from. A redraw has to multiply these by the fraction and not the bar's
    // current width: halving a 100 wide bar twice from its current width would leave 25 instead of
    // 50.
    float mBustedBarOriginalWidth[kNumBustedBars] = {};
    float mCooldownBarOriginalWidth = 0.0f;
};

class MilestoneBoard : public HudElement, public IMilestoneBoard
{
  public:
    // Bit 34. The ull suffix makes the shift 64 bits wide; shifting a 32-bit value by 32 is
    // undefined.
    static constexpr unsigned long long kMask = 0x4ull << 32;
    static constexpr int kMaxMilestones = 4;
    static constexpr float kScrollSeconds = 3.0f;
    struct MilestoneBoard_Milestone
    {
        unsigned int mMilestoneIconHash = 0;
        unsigned int mType = 0;
        float mGoal = 0.0f;
        float mCurrVal = 0.0f;
        // Signed here, although SetMilestoneHeaderHash takes an unsigned label. Cast it back to
        // unsigned before comparing it with a hash, or printing it as one.
        int mHeaderHash = 0;
        bool mComplete = false;
    };
    MilestoneBoard(UTL::COM::Object *owner, const char *package, int player);

    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    void SetChallengeSeries(bool challenge) override { mChallengeSeries = challenge; }
    void SetNumberOfMilestones(int count) override;
    void SetMilestoneIconHash(unsigned char index, unsigned int textureHash) override;
    void SetMilestoneType(unsigned char index, unsigned int type) override;
    void SetMilestoneGoal(unsigned char index, float goal) override;
    void SetMilestoneComplete(unsigned char index, bool complete) override;
    void SetMilestoneCurrValue(unsigned char index, float value) override;
    void SetMilestoneHeaderHash(unsigned char index, unsigned int label) override;
    void Update(IPlayer *player) override;

    int GetVisibleMilestone() const { return mMilestoneSetVisible; }

  private:
    // The setters take an unsigned char, which cannot be negative but can reach 255, so the upper
    // bound matters there: only 0 to 3 may index mMilestones.
    static bool ValidIndex(int i) { return i >= 0 && i < kMaxMilestones; }
    int NumIncomplete() const;
    int NumComplete() const;
    int FirstIncomplete() const;
    int NextVisible() const;
    // A slot past the end of the list counts as complete. With two milestones, slots 2 and 3
    // return true without being read, so a search for open milestones passes over them. The test
    // also keeps the index inside the array, as long as mNumMilestones is at most kMaxMilestones
    // and i is not negative.
    bool IsComplete(int i) const { return i >= mNumMilestones || mMilestones[i].mComplete; }
    void UpdateScroll(int incomplete);
    void UpdateIcons();

    MilestoneBoard_Milestone mMilestones[kMaxMilestones];
    int mNumMilestones = 0;
    bool mInPursuit = false;
    bool mChallengeSeries = false;
    int mPlayerBinNumber = 0;
    // The index of the milestone on show, or -1 for none, so check it before using it to index
    // mMilestones.
    int mMilestoneSetVisible = -1;
    Timer mScrollTimer;
    FEGroup *mInfoGroup;
    FEGroup *mIconGroup;
    FEString *mTotal;
    FEImage *mIcons[kMaxMilestones];
    FEObject *mBackings[kMaxMilestones];
    FEObject *mDetailsBacking;
    FEObject *mDetailsGroup;
    FEString *mGoalString;
};

class HeatMeter : public HudElement, public IHeatMeter
{
  public:
    // Two bits, 30 and 14, where the other masks declared here have one. Code that tests this mask
    // has to allow for just one of the two being set.
    static constexpr unsigned long long kMask = 0x40004000ull;
    HeatMeter(UTL::COM::Object *owner, const char *package, int player);

    void SetVehicleHeat(float heat) override;
    void SetPursuitHeat(float heat) override;
    void Update(IPlayer *player) override;
    // The two half-ring bars' rotations (degrees) for a heat's fraction above its level.
    static void RingRotations(float fraction, float &first, float &second);

  private:
    float mVehicleHeat = 0.0f;
    float mPursuitHeat = 0.0f;
    // Starts false to match the zero heats above. A setter that changes a heat has to raise it for
    // a redraw to notice.
    bool mHeatChanged = false;
    FEGroup *mGroup;
    FEMultiImage *mRing[2];
    FEString *mMultiplier;
    FEObject *mIcon;
};

// The two pop-ups of the score option: each shows for kShowFrames updates after its trigger.
class CostToState : public HudElement, public ICostToState
{
  public:
    static constexpr unsigned long long kMask = 0x1000;
    // Counted in updates, not seconds: 120 updates last 2 seconds at 60 updates a second and 4
    // seconds at 30.
    static constexpr int kShowFrames = 120;
    CostToState(UTL::COM::Object *owner, const char *package, int player);

    void SetCostToState(int cost) override;
    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    void Update(IPlayer *player) override;
    int GetShownCost() const { return mCostToState; }
    int GetFramesLeft() const { return mNumFramesLeftToShow; }

  private:
    bool mCostToStateOn = false;
    int mCostToState = 0;
    bool mInPursuit = false;
    int mNumFramesLeftToShow = 0;
    FEGroup *mGroup;
    FEString *mValue;
    FEString *mTitle;
};

class Reputation : public HudElement, public IReputation
{
  public:
    // The same bit as the mask of CostToState, so the two pop-ups are switched on and off
    // together.
    static constexpr unsigned long long kMask = 0x1000;
    static constexpr int kShowFrames = 120;
    Reputation(UTL::COM::Object *owner, const char *package, int player);

    void SetReputationCareer(int points) override;
    // The pursuit figure is dropped on purpose of the empty body: no field changes, so the career
    // figure is the one value that can start this pop-up.
    void SetReputationPursuit(int) override {}
    void Update(IPlayer *player) override;
    int GetFramesLeft() const { return mNumFramesLeftToShow; }

  private:
    int mReputation = 0;
    int mNumFramesLeftToShow = 0;
    FEGroup *mGroup;
    FEString *mValue;
    FEString *mTitle;
};

class Infractions : public HudElement, public IInfractions
{
  public:
    static constexpr unsigned long long kMask = 0x2ull << 32;
    static constexpr int kNumLines = 4;
    Infractions(UTL::COM::Object *owner, const char *package, int player);

    // No field of this class keeps the text, so a request has to be dealt with during the call;
    // nothing is queued here for Update.
    void RequestInfraction(const char *text) override;
    void Update(IPlayer *player) override;

  private:
    FEGroup *mHeader;
    FEObject *mIcons;
    FEString *mTotal;
    FEObject *mLines[kNumLines];
};

class GetAwayMeter : public HudElement, public IGetAwayMeter
{
  public:
    static constexpr unsigned long long kMask = 0x200;
    GetAwayMeter(UTL::COM::Object *owner, const char *package, int player);

    void SetGetAwayDistance(float distance) override { mDistance = distance; }
    float GetDistance() const { return mDistance; }

  private:
    float mDistance = 0.0f; // stored only: the group shows and hides by its feature bit
    FEObject *mBar;
    FEObject *mNumber;
};

// No Update is declared here, so after construction mBustedFlasherShown can change in SetIsBusted
// alone. The inline setters just store their value and leave the flasher as it is.
class BustedMeter : public HudElement, public IBustedMeter
{
  public:
    static constexpr unsigned long long kMask = 0x800000;
    BustedMeter(UTL::COM::Object *owner, const char *package, int player);

    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    void SetIsHiding(bool hiding) override { mIsHiding = hiding; }
    void SetTimeUntilBusted(float time) override { mTimeUntilBusted = time; }
    void SetIsBusted(bool busted) override;
    bool IsBustedFlasherShown() const { return mBustedFlasherShown; }

  private:
    bool mInPursuit = false;
    bool mIsHiding = false;
    float mTimeUntilBusted = 0.0f;
    bool mIsBusted = false;
    bool mBustedFlasherShown = false;
};
