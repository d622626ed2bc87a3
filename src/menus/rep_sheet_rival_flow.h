#pragma once
// The beaten-rival story flow: the screens shown one stage after another once a rival is beaten.
// TODO: the menu screens complete this (each stage's screen opened as the flow reaches it, the flow
// made by the rival's defeat and ended after its last stage); until then the flow is the stage
// alone, present while mInstance is set. Main thread only.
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

    static uiRepSheetRivalFlow *Get() { return mInstance; }
    // Creates the flow singleton at start-up.
    // TODO: the menu screens start the flow from a rival's defeat; until then Init makes the object
    // only, so the flow is present from start-up.
    static void Init()
    {
        if (!mInstance)
            mInstance = new uiRepSheetRivalFlow;
    }
    // Advances the flow one stage.
    void Next() { mStage = static_cast<Stage>(mStage + 1); }

    static inline uiRepSheetRivalFlow *mInstance = nullptr;
    Stage mStage = CHALLENGE_SCREEN;
};
