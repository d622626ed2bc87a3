/*
 * Turns race state set by game code into text and pictures, one class for each part of the screen.
 * Control runs in two steps: a call through an element's interface records a value or a request,
 * and the HUD's later Update call brings it to the screen, so the inline setters here draw nothing
 * themselves. Starting values such as -1, a priority of None or a zero script hash mean that
 * nothing has been set yet. Some calls depend on order or range: the lap total goes in before the
 * player's lap, and leaderboard rows run from 0 to 3.
 */
#pragma once
// The race elements of a HUD: the start countdown, the one centre-screen message slot, the
// race-over message, the race information panel, the leaderboard of the first four, the
// toll-booth time extension and the wrong-way indicator. Each is built by FEngHud with the HUD's
// package, adds its interface to the HUD's object, stores what game code sets and redraws in
// Update while switched on. World-clock times (WorldTimer); texts cut to their buffers. Main thread.
#include "hud/hud_element.h"
#include "hud/hud_elements.h"

class Countdown : public HudElement, public ICountdown
{
  public:
    static constexpr unsigned long long kMask = 0x400;
    enum eRaceCountdownNumber
    {
        // One below GO, so a count that steps down by one runs 3, 2, 1, GO and then reaches no
        // countdown.
        RACE_COUNTDOWN_NUMBER_NONE = -1,
        RACE_COUNTDOWN_NUMBER_GO = 0,
        RACE_COUNTDOWN_NUMBER_1 = 1,
        RACE_COUNTDOWN_NUMBER_2 = 2,
        RACE_COUNTDOWN_NUMBER_3 = 3,
        RACE_COUNTDOWN_NUMBER_4 = 4,
    };
    Countdown(UTL::COM::Object *owner, const char *package, int player);

    void BeginCountdown() override;
    // False at GO as well as at NONE, because both are below 1: the countdown is over once GO is
    // up. GetCountdownNumber tells the two apart, giving 0 and -1.
    bool IsActive() const override { return mCountdown > 0; }
    float GetSecondsBeforeRaceStart() const override;
    void Update(IPlayer *player) override;
    int GetCountdownNumber() const { return mCountdown; }

  private:
    void TollBoothArms(int pause);

    // These pointers have no initialiser, unlike mCountdown, so the constructor must set them
    // before anything reads them.
    FEGroup *pMessageGroup;
    FEString *pMessage;
    FEString *pMessageShadow;
    int mCountdown = RACE_COUNTDOWN_NUMBER_NONE;
    Timer mSecondTimer;
};

class GenericMessage : public HudElement, public IGenericMessage
{
  public:
    static constexpr unsigned long long kMask = 0x1000000;
    static constexpr unsigned int kGroupHash = 0x32A7A521; // "GENERICMESSAGE"
    static constexpr unsigned int kRootHash = 0xE0BA07EC;
    // Counts the terminating zero, so a message keeps at most 63 characters.
    static constexpr int kTextSize = 64;
    GenericMessage(UTL::COM::Object *owner, const char *package, int player);

    bool RequestGenericMessage(const char *text, bool playOneFrame, unsigned int script, unsigned int iconTexture,
                               unsigned int iconScript, GenericMessage_Priority priority) override;
    void RequestGenericMessageZoomOut(unsigned int) override;
    // The priority doubles as the showing flag. Whatever ends a message has to put mPriority back
    // to None, and a new priority has to rank above None or its message would not count as
    // showing.
    bool IsGenericMessageShowing() const override { return mPriority > GenericMessage_Priority_None; }
    GenericMessage_Priority GetCurrentGenericMessagePriority() const override { return mPriority; }
    void Update(IPlayer *player) override;
    // Points into the element's own buffer: the text can change with a later message, so copy it
    // to keep it.
    const char *GetText() const { return mStringBuffer; }

  private:
    FEObject *mpMessageFirstLine;
    FEObject *mpIcon;
    GenericMessage_Priority mPriority = GenericMessage_Priority_None;
    unsigned int mNumFramesPlayed = 0;
    char mStringBuffer[kTextSize] = {};
    unsigned int mFengHash = 0;
    bool mPlayOneFrame = false;
};

class RaceOverMessage : public HudElement, public IRaceOverMessage
{
  public:
    static constexpr unsigned long long kMask = 0x4;
    // The finish labels of places 1 to 8; the last one is also last place's.
    static const unsigned int RaceOverFinishStrings[8];
    RaceOverMessage(UTL::COM::Object *owner, const char *package, int player);

    void RequestRaceOverMessage(IPlayer *player) override;
    void DismissRaceOverMessage() override;
    // Looks at bShowMessage alone; bShowTotalledMessage does not affect the answer.
    bool ShouldShowRaceOverMessage() const override { return bShowMessage; }
    void Update(IPlayer *player) override;
    // The place label of the finish text.
    static unsigned int FinishLabel(int place, int racers);

  private:
    bool bShowMessage = false;
    bool bShowTotalledMessage = false;
};

class RaceInformation : public HudElement, public IRaceInformation
{
  public:
    static constexpr unsigned long long kMask = 0x4000000;
    RaceInformation(UTL::COM::Object *owner, const char *package, int player);

    void SetNumRacers(int n) override { mNumRacers = n; }
    void SetNumLaps(int n) override { mNumLaps = n; }
    void SetPlayerPosition(int place) override { mPlayerPosition = place; }
    // Caps the lap at the total, so lap 4 of 3 is stored as 3. The total is read at the time of
    // this call: while mNumLaps is still -1, lap 1 is stored as -1, and a later SetNumLaps does
    // not redo the cap, so set the total first.
    void SetPlayerLapNumber(int lap) override { mPlayerLapNumber = lap < mNumLaps ? lap : mNumLaps; }
    void SetPlayerLapTime(float seconds) override { mPlayerLapTime = seconds; }
    void SetSuddenDeathMode(bool on) override { mSuddenDeath = on; }
    void SetPlayerPercentComplete(float percent) override { mPlayerPercentComplete = percent; }
    void SetPlayerTollboothsCrossed(int n) override { mPlayerTollboothNumber = n; }
    void SetNumTollbooths(int n) override { mNumTollbooths = n; }
    void SetPlayerPointTotal(float points) override { mPlayerPointTotal = points; }
    void Update(IPlayer *player) override;

  private:
    // -1 marks a count or place not yet set; the tollbooth and point values below start at a plain
    // zero instead.
    int mNumRacers = -1;
    int mNumLaps = -1;
    int mPlayerPosition = -1;
    int mPlayerLapNumber = -1;
    float mPlayerLapTime = 0.0f;
    bool mSuddenDeath = false;
    float mPlayerPercentComplete = 0.0f;
    int mPlayerTollboothNumber = 0;
    int mNumTollbooths = 0;
    float mPlayerPointTotal = 0.0f;
    FEObject *mDataCurrentLapTime;
    FEObject *mDataCompleteText;
    FEObject *mDataPositionGroup;
    FEObject *mDataIconTollbooth;
    FEObject *mpDataTollboothNumTop;
    FEObject *mpDataTollboothNumBot;
    FEObject *mpDataRacePosNum;
    FEObject *mpDataRacerCount;
    FEObject *mpDataPercentComplete;
    FEObject *mpDataPointTotal; // "POINT_TOTAL": the points or the cash collected
};

class LeaderBoard : public HudElement, public ILeaderBoard
{
  public:
    // Two bits, 0x08 and 0x10, where the other elements here have one each; no two masks in this
    // header share a bit.
    static constexpr unsigned long long kMask = 0x18;
    static constexpr int kRows = 4;
    static constexpr int kSegments = 20;
    // In frames, not seconds: 90 frames last 1.5 s at 60 frames a second and 3 s at 30.
    static constexpr int kToggleFrames = 90;
    struct LeaderBoardRacerData
    {
        // Room for 15 characters and the terminating zero.
        char mRacerName[16];
        float mPercentComplete;
        float mRaceTimeOfSegment[kSegments]; // s; 0 = not yet crossed
        float mRaceTimeOfLastLap;
        int mRacerNum;
        // A float, although SetRacerTotalPoints takes an int: whole numbers are exact up to
        // 16,777,216, and larger ones may be rounded.
        float mTotalPoints;
        int mNumLapsCompleted;
        bool mHasHeadset, mIsBusted, mIsKoed;
    };
    LeaderBoard(UTL::COM::Object *owner, const char *package, int player);

    void SetNumRacers(int n) override { mNumRacers = n; }
    void SetNumLaps(int n) override { mNumLaps = n; }
    // Stored unchecked, and -1 until set, so it needs a range test before it is used as a row.
    void SetPlayerIndex(int row) override { mPlayerIndex = row; }
    void SetRacerName(int row, const char *name) override;
    void SetRacerNum(int row, int place) override;
    void SetRacerTotalPoints(int row, int points) override;
    void SetRacerNumLapsCompleted(int row, int laps, float lapTime, IPlayer *player) override;
    void SetRacerPercentComplete(int row, float percent, float raceTime, IPlayer *player) override;
    void SetRacerHasHeadset(int row, bool on) override;
    void SetRacerIsBusted(int row, bool on) override;
    void SetRacerIsKoed(int row, bool on) override;
    void Update(IPlayer *player) override;

    // Makes no range check: the caller must pass 0 to 3, as another value reads outside
    // mTopRacers. The reference shows later changes to the row.
    const LeaderBoardRacerData &Row(int row) const { return mTopRacers[row]; }
    bool IsSplitTimeQueued() const { return mSplitTimeQueued; }
    bool IsShowingRacerTimes() const { return mShowingRacerTimes; }

  private:
    static bool ValidRow(int row) { return row >= 0 && row < kRows; }
    bool ShowSplitTime(IPlayer *player);
    bool ShowLapTime(IPlayer *player);
    void ToggleNamesAndGaps(int rows);
    void PrintRow(int row, IPlayer *player);

    int mNumRacers = -1;
    int mNumLaps = 0;
    int mPlayerIndex = -1;
    bool mSplitTimeQueued = false;
    // Zeroed as a whole, so names start as empty strings and segment times as not yet crossed.
    LeaderBoardRacerData mTopRacers[kRows] = {};
    int mNumFramesBeforeTogglingPlayerTimes = kToggleFrames;
    bool mShowingRacerTimes = false;
    FEObject *mDataLeaderboardGroup;
    FEObject *mDataRacerText[kRows];
    FEObject *mDataRacerNum[kRows];
    FEObject *mDataRacerIcon[kRows];
    FEObject *mDataRacerTextBackings[kRows];
};

class TimeExtension : public HudElement, public ITimeExtension
{
  public:
    static constexpr unsigned long long kMask = 0x2000000;
    static constexpr unsigned int kWarningScript = 0x821E6378;
    static constexpr unsigned int kLastSecondsScript = 0x4F79CBA2;
    TimeExtension(UTL::COM::Object *owner, const char *package, int player);

    void SetPlayerLapTime(float seconds) override { mPlayerLapTime = seconds; }
    void RequestTimeExtensionMessage(IPlayer *player, float seconds) override;
    void Update(IPlayer *player) override;
    // The hash is held as an int, and kWarningScript has its top bit set, so it is negative in
    // storage. The cast gives back 0x821E6378, which can be compared with the constants above.
    unsigned int GetScriptHash() const { return static_cast<unsigned int>(mScriptHash); }

  private:
    float mPlayerLapTime = 0.0f;
    float mTimeToShow = 0.0f;
    int mScriptHash = 0;
    Timer mTimerTimeExtension;
    Timer mTimerNextTollbooth;
};

class WrongWIndi : public HudElement, public IWrongWay
{
  public:
    static constexpr unsigned long long kMask = 0x20;
    static constexpr unsigned int kShowScript = 0x47510B1E;
    static constexpr unsigned int kShowWideScript = 0x908E787E;
    WrongWIndi(UTL::COM::Object *owner, const char *package, int player);

    void SetWrongWay(bool wrong) override;
    void Update(IPlayer *player) override;

  private:
    // Typed as an image, so an object found as a plain FEObject needs its type checked before it
    // is cast to this.
    FEImage *mpWrongWayImage;
    bool mIsWrongWay = false;
    Timer mTimeBeforeDisplaying;
    Timer mTimeBeforeClosing;
};

// The HUD's generic message of a player, or null.
IGenericMessage *HudGenericMessage(IPlayer *player);
