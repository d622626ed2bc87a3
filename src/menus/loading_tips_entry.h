#pragma once
// The three loading screens and the choice among them, and the garage's car loaders as the
// loading chains reach them. The plain loading screen covers a load; the tips screen shows a
// gameplay tip (a must-read tip holds the game flow until the player presses accept, prompted
// once loading is done and the tip has shown 5 s); the controller screen shows the layout of
// player 0's controls. Each screen's memory is one block reserved when the front end starts, so
// that the screens can be built while loading reshapes the main pool; destroying a screen keeps
// its block for the next load. Main thread only.
#include "main/timer.h"
#include "ui/menu_screen.h"

#include <cstdint>

// The creators of the three loading screens (menu_screen_creators.cpp): each builds its screen in
// its reserved block.
MenuScreen *CreateLoadingTipsScreen(ScreenConstructorData *sd);
MenuScreen *CreateLoadingScreen(ScreenConstructorData *sd);
MenuScreen *CreateLoadingControllerScreen(ScreenConstructorData *sd);

enum eGameTips
{
    GAME_TIP_LAST_CAR_AND_2_STRIKES = 0,
    GAME_TIP_INTRO_TIP = 1,
    GAME_TIP_MAP_INTRO_TIP = 2,
    GAME_TIP_CUSTOMIZATION_SHOPS = 3,
    GAME_TIP_CARLOTS = 4,
    GAME_TIP_ENGAGEMENT_MECHANIC = 5,
    GAME_TIP_SMS = 6,
    GAME_TIP_UNLOCKS = 7,
    GAME_TIP_SPEEDBREAKER = 8,
    GAME_TIP_ROADBLOCKS = 9,
    GAME_TIP_SUVRAM = 10,
    GAME_TIP_CROSS = 11,
    GAME_TIP_HELICOPTER = 12,
    GAME_TIP_ROLLING_ROADBLOCK = 13,
    GAME_TIP_BOX_FORMATION = 14,
    GAME_TIP_PURSUIT_BREAKERS = 15,
    GAME_TIP_HIDING_SPOTS = 16,
    GAME_TIP_BUSTED = 17,
    GAME_TIP_WORLDMAP = 18,
    GAME_TIP_RIVAL_CHALLENGES = 19,
    GAME_TIP_MARKER_REWARDS = 20,
    GAME_TIP_BLACKLIST = 21,
    GAME_TIP_BOUNTY = 22,
    GAME_TIP_CHALLENGE_SERIES = 23,
    GAME_TIP_RAP_SHEET = 24,
    GAME_TIP_SAFEHOUSE = 25,
    GAME_TIP_STRIKEOUT = 26,
    NUM_GAME_TIPS_THAT_USE_TIPS_SCREEN = 26,
    GAME_TIP_USE_CONTROLLER_CONFIG = 27,
    GAME_TIP_NONE = 28,
    NUM_GAME_TIPS = 29,
};

struct GameTipInfo
{
    const char *Name;  // the tip picture's texture name and the stem of its labels
    uint32_t Bin;      // bit n: career blacklist bin n
    uint32_t Category; // bit mask
    uint32_t Flags;    // kTipMustRead, kTipFillsWait
};
constexpr uint32_t kTipMustRead = 0x400;
constexpr uint32_t kTipFillsWait = 0x200;
constexpr int kNumGameTipRows = 28;
extern const GameTipInfo GameTipInfoTable[kNumGameTipRows];

class LoadingScreen : public MenuScreen
{
  public:
    enum LoadingScreenTypes
    {
        LS_LOADING_FE = 0,
        LS_LOADING_GAME_FROM_FE = 1,
    };

    explicit LoadingScreen(ScreenConstructorData *sd);
    ~LoadingScreen() override;
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    // The block stays reserved for the next load.
    static void operator delete(void *) {}

    static void InitLoadingScreen();
    static inline void *sBlock = nullptr;
};

class LoadingTips : public MenuScreen
{
  public:
    static constexpr int kNoTip = GAME_TIP_NONE;
    static constexpr int kControllerTip = GAME_TIP_USE_CONTROLLER_CONFIG;
    static constexpr const char *kPackage = "Loading_Tips.fng";

    explicit LoadingTips(ScreenConstructorData *sd);
    ~LoadingTips() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    static void operator delete(void *) {}

    static void InitLoadingTipsScreen();
    // The tip to show for a loading type (LoadingScreen::LoadingScreenTypes): the first special
    // situation that holds, else a random tip of the rows that fit the career and the load;
    // GAME_TIP_NONE for the plain screen, GAME_TIP_USE_CONTROLLER_CONFIG for the controller screen.
    static int WhatTipScreenShouldIUseToday(int type);
    static bool TipTestLastCarWithTwoStrikes(int type);
    static bool TipTestFirstTimeIntoSafeHouse(int type);
    // Marks the map-intro tip shown when it holds.
    static bool TipTestFirstTimeOutOfSafeHouse(int type);
    static int GetARandomTipScreen(int type);
    // Tips 0 to 26 give their own row; any other number the hiding-spots row.
    static const GameTipInfo *GetGameTip(int tip);

    static bool IsDoneShowingLoadingTips() { return mDoneShowingLoadingTips != 0; }
    static void SetDoneLoading(bool done) { mDoneLoading = done; }

    void StartLoadingTipImage();
    // The tip's text and picture, once its picture has loaded.
    void ShowTipInfo();
    // The accept prompt of a must-read tip, the first time only.
    void AllowInput();
    static void FinishLoadingTexCallback(void *param);

    static inline void *sBlock = nullptr;
    // The random tips' own stream; taken from bDefaultSeed at the first draw after it is cleared.
    static inline unsigned int sTipSeed = 0;
    static inline bool sTipSeedTaken = false;
    static inline int mDoneLoading = 0;
    static inline int mDoneShowingLoadingTips = 1;

    unsigned int TipTextureHash = 0;
    Timer DisplayTime{Timer::kNoTime};
    const GameTipInfo *CurrentTip = nullptr;
    bool mPressAcceptHasBeenShown = false;
};
// Finds the tips screen that asked for its picture; nothing when it has gone.
void LoadingTips_FinishLoadingTexBridge(void *param);

class LoadingControllerScreen : public MenuScreen
{
  public:
    explicit LoadingControllerScreen(ScreenConstructorData *sd);
    ~LoadingControllerScreen() override;
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    static void operator delete(void *) {}

    static void InitLoadingControllerScreen();
    void SetupControllerConfig();
    // A wheel on player 0's port resets the player's configuration to 0.
    void PrepToShowControllerConfig();
    void ShowControllerConfig();
    void HideControllerConfig();
    void ClearLoadedControllerTexture();
    void FinishLoadingControllerTextureCallback();

    static inline void *sBlock = nullptr;
    int LoadingFinished = 0;
    const GameTipInfo *GameTipToShow = nullptr;
    unsigned int WhichControllerTexture = 0;
};
void FinishLoadingControllerTextureCallbackBridge(void *param);

// The plain loading screen has been built since the last loading-screen event.
inline bool bSawLoadingScreen = false;

// The garage's car loader (garage_car_loader.cpp): made ready when the front end has loaded,
// both cars released before it unloads, and polled once a frame by the front-end manager.
void InitGarageCarLoaders();
void CleanUpGarageCarLoaders();
void UpdateGarageCarLoaders();
