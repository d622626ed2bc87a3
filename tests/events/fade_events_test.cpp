#include "audio/sound_control.h"
#include "base/bmath.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_database_entry.h"
#include "hud/fade_screen.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "menus/loading_tips_entry.h"
#include "menus/rep_sheet_rival_flow.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_script.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

#include "support/feng_queue_rig.h"
#include "support/loading_tips_fixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{
constexpr unsigned kBlack = 0x027FF2DCu;
constexpr unsigned kAppear = 0x5079C8F8u;
constexpr unsigned kAppearLoadingBar = 0xD42290DDu;
constexpr unsigned kHide = 0x0016A259u;
constexpr unsigned kFadeOut = 0x0161A918u;
constexpr unsigned kLoadingFadeOut = 0x014035FBu;

int gOutros = 0;
void OnOutro(const MFlowReadyForOutro &)
{
    ++gOutros;
}

class FadeEvents : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        FEDatabase = &mDatabase;
        mDatabase.PlayerJoyports[0] = 1;
        FEManager::Get()->bSuppressControllerError = false;
        FEManager::Get()->bAllowControllerError = true;
        mSavedState = TheGameFlowManager.GetState();
        g_pJVXSound = &mSound;
        for (int &state : GameFlowSndState)
            state = 0;
    }
    void TearDown() override
    {
        EventManager::RunEvents();
        FEDatabase = nullptr;
        FEManager::Get()->bSuppressControllerError = false;
        FEManager::Get()->bAllowControllerError = true;
        TheGameFlowManager.SetState(mSavedState);
        cFEngJoyInput::JoyEnable(cFEngJoyInput::kPortAll, false);
        SetSoundControlState(false, SNDSTATE_MINILOAD, "test");
        g_pJVXSound = nullptr;
        for (int &state : GameFlowSndState)
            state = 0;
        LoadingTips::mDoneLoading = false;
        LoadingTips::mDoneShowingLoadingTips = 1;
        SetLoadingScreenPackageName(nullptr);
        delete uiRepSheetRivalFlow::mInstance;
        uiRepSheetRivalFlow::mInstance = nullptr;
        mFE.Clear();
        GameplayTest::TearDown();
    }
    // A race database (one bin of one race) without a start-up race.
    void Races()
    {
        PutPack(testsupport::OneRacePack());
        StartUp();
        ASSERT_NE(GRaceDatabase::mObj, nullptr);
    }
    bool Black(unsigned script) const { return FEngIsScriptSet("FadeScreen.fng", kBlack, script); }
    // The time the black's current script has run.
    int BlackTime() const
    {
        FEObject *black = FEngFindObject("FadeScreen.fng", kBlack);
        return black && black->pCurrentScript ? black->pCurrentScript->CurTime : -1;
    }
    int Count(const char *package)
    {
        int n = 0;
        for (int i = 0; i < mFE.NumPackages(); ++i)
            n += mFE.PackageName(i) == package;
        return n;
    }

    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    JVXSound mSound;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
};

TEST_F(FadeEvents, TwoFadesPushOnceAndAppearOnce)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    new EFadeScreenOn(false);
    mFE.rig.Step(1, 100, false); // the black's script runs on
    new EFadeScreenOn(false);
    EXPECT_EQ(Count("FadeScreen.fng"), 1);
    EXPECT_EQ(mFE.Priority(0), 103);
    EXPECT_TRUE(Black(kAppear));
    EXPECT_EQ(BlackTime(), 100) << "started once";
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError);
    EXPECT_FALSE(cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll)) << "the front end's input waits";
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_MINILOAD));
    EventManager::RunEvents();
    EXPECT_EQ(GameFlowSndState[eLOAD_BustedLoading], 0x7FFF);

    // Fading out plays its script on the black; the package stays.
    new EFadeScreenOff(static_cast<int>(kFadeOut));
    EventManager::RunEvents();
    EXPECT_TRUE(Black(kFadeOut));
    EXPECT_EQ(Count("FadeScreen.fng"), 1);
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll));
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_MINILOAD));
    EventManager::RunEvents();
    EXPECT_EQ(GameFlowSndState[eLOAD_BustedLoading], 0);
}

TEST_F(FadeEvents, HideTakesOnlyALoadingBarFadeAway)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    new EFadeScreenOn(true);
    EXPECT_TRUE(Black(kAppearLoadingBar));
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll)) << "only the front end's input is held";
    new EFadeScreenOff(static_cast<int>(kHide));
    EventManager::RunEvents();
    EXPECT_TRUE(Black(kHide));

    // After a full fade HIDE leaves the black up, and the sound state still goes off.
    new EFadeScreenOn(false);
    EXPECT_TRUE(Black(kAppear));
    new EFadeScreenOff(static_cast<int>(kHide));
    EventManager::RunEvents();
    EXPECT_TRUE(Black(kAppear));
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_MINILOAD));

    // Neither is a key that is no fade-out script.
    new EFadeScreenOff(0x12345678);
    EventManager::RunEvents();
    EXPECT_TRUE(Black(kAppear));
}

TEST_F(FadeEvents, TheNoLoadingBarFadeIsPushedAndPoppedOnce)
{
    new EFadeScreenNoLoadingBarOn();
    new EFadeScreenNoLoadingBarOn();
    EXPECT_EQ(Count("FadeScreenNoLoadingBar.fng"), 1);
    EXPECT_EQ(mFE.Priority(0), 103);
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError);
    new EFadeScreenNoLoadingBarOff();
    EXPECT_EQ(mFE.NumPackages(), 0);
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_MINILOAD));
}

// Only the fade's own package lifts the suppression of controller errors again: a fade that could
// not come up (no such package) leaves them shown, so a pad pulled later in the race is told.
TEST_F(FadeEvents, AFadeThatCannotComeUpLeavesControllerErrorsShown)
{
    mFE.rig.packageMaker = [](const std::string &name) {
        return name.rfind("FadeScreen", 0) == 0 ? std::vector<uint8_t>() : testsupport::ScreenPackage(name).Write();
    };
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    new EFadeScreenOn(false);
    EXPECT_EQ(Count("FadeScreen.fng"), 0);
    EXPECT_FALSE(FEManager::Get()->bSuppressControllerError);
    new EFadeScreenNoLoadingBarOn();
    EXPECT_EQ(Count("FadeScreenNoLoadingBar.fng"), 0);
    EXPECT_FALSE(FEManager::Get()->bSuppressControllerError);
    new EFadeScreenOff(static_cast<int>(kFadeOut));
    EventManager::RunEvents();
}

TEST_F(FadeEvents, TheLoadingScreenIsChosenByTip)
{
    CareerSettings &career = mDatabase.GetUserProfile(0)->TheCareerSettings;
    struct Case
    {
        int tip;
        int type;
        const char *package;
        intptr_t arg;
        bool doneLoading;
        std::function<void()> state;
    } cases[] = {
        // Loading the front end outside the career draws no tip.
        {LoadingTips::kNoTip, 0, "Loading.fng", 0, true, [] {}},
        // A race outside the career without a race database: only the controller layout fits.
        {LoadingTips::kControllerTip, 1, "Loading_Controller.fng", 1, true, [] {}},
        // With races, a started career in bin 14: a seeded draw among the rows of that bin.
        {5, 1, "Loading_Tips.fng", 5, false,
         [&]
         {
             Races();
             career.SpecialFlags = CS_CAREER_STARTED | CS_INTRO_DONE | CS_MAP_LOADING_TIP_DONE;
             career.SetCurrentBin(14);
             bDefaultSeed = 1;
             LoadingTips::sTipSeedTaken = false;
         }},
        // The career's last car on its last strike.
        {0, 1, "Loading_Tips.fng", 0, false,
         [&]
         {
             mDatabase.SetGameMode(eFE_GAME_MODE_CAREER);
             testsupport::OneCareerCar(mDatabase.GetUserProfile(0)->PlayersCarStable, career, 2);
         }},
    };
    const unsigned int savedSeed = bDefaultSeed;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.package);
        mFE.Clear();
        c.state();
        LoadingTips::mDoneLoading = true;
        bSawLoadingScreen = true;
        new ELoadingScreenOn(c.type);
        EXPECT_FALSE(bSawLoadingScreen);
        ASSERT_EQ(mFE.NumPackages(), 1);
        EXPECT_EQ(mFE.PackageName(0), c.package);
        EXPECT_EQ(mFE.Arg(0), c.arg);
        EXPECT_EQ(mFE.Mask(0), 1ul << 1);
        EXPECT_STREQ(GetLoadingScreenPackageName(), c.package);
        EXPECT_EQ(LoadingTips::mDoneLoading != 0, c.doneLoading);
        EXPECT_FALSE(FEManager::Get()->bAllowControllerError);
    }
    bDefaultSeed = savedSeed;
    LoadingTips::sTipSeedTaken = false;
}

TEST_F(FadeEvents, TheLoadingScreenTakesTheBootScreensPlaceAndFadesInFromBlack)
{
    mFE.feng.QueuePackagePush(LoadingBootName, 0, 0, false);
    mFE.Service();
    mFE.ShowFadeScreen();
    new ELoadingScreenOn(0);
    EXPECT_EQ(Count(LoadingBootName), 0);
    new EFadeScreenOn(false); // the black the loading screen fades in from
    EXPECT_EQ(Count("Loading.fng"), 1);
    new ELoadingScreenOn(0); // already up
    EXPECT_EQ(Count("Loading.fng"), 1);
    EventManager::RunEvents();
    EXPECT_TRUE(Black(kLoadingFadeOut));
}

TEST_F(FadeEvents, TakingTheLoadingScreenDownWhileRacingFadesTheGameIn)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackagePush("SomeScreen.fng", 0, 0, false);
    new ELoadingScreenOn(1);
    mFE.Service();
    new ELoadingScreenOff();
    EXPECT_EQ(Count("Loading.fng"), 0);
    EXPECT_EQ(Count("SomeScreen.fng"), 0) << "every screen package goes";
    EXPECT_EQ(Count("FadeScreen.fng"), 1);
    EXPECT_TRUE(Black(kAppear));

    // In the front end only the loading screen goes; the rival flow ends from its free-roam stage.
    EventManager::RunEvents();
    mFE.Clear();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    uiRepSheetRivalFlow::Init();
    uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get();
    mDatabase.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    flow->StartFlow(uiRepSheetRivalFlow::BACK_TO_FREE_ROAM); // bin 16: straight to free roam
    EXPECT_EQ(flow->GetStage(), uiRepSheetRivalFlow::BACK_TO_FREE_ROAM);
    TheGameFlowManager.pSingleFunction = nullptr;
    TheGameFlowManager.pSingleFunctionName = nullptr;
    gOutros = 0;
    if (Vexil::System::Get() == nullptr)
        Vexil::System::Init(); // the post office lives for the program once made
    Vexil::_h_HHANDLER__ *outro = Vexil::Handler(&OnOutro)._AddToPort(UCrc32("Gameplay"));
    new ELoadingScreenOn(1);
    mFE.Service();
    new ELoadingScreenOff();
    EXPECT_EQ(mFE.NumPackages(), 0);
    EXPECT_EQ(flow->GetStage(), uiRepSheetRivalFlow::BACK_TO_FREE_ROAM);
    EventManager::RunEvents();
    EXPECT_EQ(flow->GetStage(), -1);
    EXPECT_EQ(gOutros, 1);
    EXPECT_FALSE(mDatabase.IsPostRivalMode());
    Vexil::Handler::Destroy(outro);
    // Another loading screen going off leaves the ended flow alone.
    new ELoadingScreenOn(1);
    mFE.Service();
    new ELoadingScreenOff();
    EventManager::RunEvents();
    EXPECT_EQ(flow->GetStage(), -1);

    // Not in control: nothing is popped.
    mFE.feng.QueuePackagePush("Loading.fng", 1, 0, false);
    mFE.feng.QueuePackagePush("Other.fng", 0, 0, false);
    mFE.Service();
    new ELoadingScreenOff();
    EXPECT_EQ(mFE.NumPackages(), 2);
}

// The free roam the rival flow returns to comes in from black: its closing reputation overview may
// not pause the game under the black, so it waits for the fade to go rather than being lost.
TEST_F(FadeEvents, TheRivalFlowsSheetOpensOnceTheFreeRoamsBlackGoes)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mDatabase.GetUserProfile(0)->TheCareerSettings.CurrentBin = 14;
    mDatabase.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    uiRepSheetRivalFlow::Init();
    uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get();
    flow->mStage = uiRepSheetRivalFlow::BACK_TO_FREE_ROAM;
    new ELoadingScreenOn(1);
    mFE.Service();
    new ELoadingScreenOff(); // the black comes up at once, the flow moves on at the drain
    EventManager::RunEvents();
    mFE.Service();
    EXPECT_EQ(flow->GetStage(), -1);
    EXPECT_FALSE(mDatabase.IsPostRivalMode());
    EXPECT_TRUE(flow->IsSheetAwaitingFade());
    EXPECT_EQ(Count("InGameReputationOverview.fng"), 0) << "no sheet under the black";

    new EFadeScreenOff(0x12345678); // no fade-out script: the black stays
    EventManager::RunEvents();
    mFE.Service();
    EXPECT_TRUE(Black(kAppear));
    EXPECT_EQ(Count("InGameReputationOverview.fng"), 0);

    new EFadeScreenOff(static_cast<int>(kLoadingFadeOut));
    EventManager::RunEvents();
    mFE.Service();
    EXPECT_TRUE(Black(kLoadingFadeOut));
    EXPECT_FALSE(flow->IsSheetAwaitingFade());
    EXPECT_EQ(Count("InGameReputationOverview.fng"), 1);
    EXPECT_EQ(mDatabase.iCurrentViewBin, 14);

    // Later fades open nothing more.
    new ERaceSheetOff();
    EventManager::RunEvents();
    new EFadeScreenOn(false);
    new EFadeScreenOff(static_cast<int>(kLoadingFadeOut));
    EventManager::RunEvents();
    mFE.Service();
    EXPECT_EQ(Count("InGameReputationOverview.fng"), 0);
}
} // namespace
