#pragma once
// The beaten-rival story flow: after a rival is beaten (and once when the first rival is
// introduced) the front end shows the rival's challenge sheet, the reward markers, the region
// unlock, an autosave, the next rival's biography and movie, then returns to free roam, where the
// in-game reputation overview ends the flow. Each screen of the flow calls Next when it is left.
// The singleton lives for the run. Main thread only.
class uiRepSheetRivalFlow
{
  public:
    enum Stage
    {
        CHALLENGE_SCREEN = 0,
        MARKER_SELECTION = 1,
        REGION_UNLOCK = 2,
        SAVE_FLOW = 3,
        BIO_NEW_RIVAL = 4,
        BIO_MOVIE = 5,
        BACK_TO_FREE_ROAM = 6,
        IN_GAME_BLACKLIST = 7,
    };
    // The packages of the stages; the empty ones are movies.
    static const char *const ScreenNames[8];

    virtual ~uiRepSheetRivalFlow() = default;

    static uiRepSheetRivalFlow *Get() { return mInstance; }
    // Creates the singleton with no flow running; once, at start-up.
    static void Init()
    {
        if (!mInstance)
            mInstance = new uiRepSheetRivalFlow;
    }
    int GetStage() const { return mStage; }
    // Enters stage and does what it shows.
    void StartFlow(int stage)
    {
        mStage = stage - 1;
        mSheetAwaitsFade = false;
        Next();
    }
    // Enters the next stage and does what it shows.
    void Next();
    // The fade's black has started to go: the in-game reputation overview that ends the flow opens
    // now if it waited for it.
    void FadeScreenOff();
    bool IsSheetAwaitingFade() const { return mSheetAwaitsFade; }

    static inline uiRepSheetRivalFlow *mInstance = nullptr;
    int mStage = -1; // -1 while no flow runs, else the stage last entered

  private:
    void OpenInGameSheet();

    // The free roam comes in from black, and no sheet may pause the game under the black: the
    // overview waits until the fade goes.
    bool mSheetAwaitsFade = false;
};
