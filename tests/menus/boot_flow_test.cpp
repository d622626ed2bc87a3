// The boot flow over the real package queue: the lists, the walk to the main menu that ends the
// flow, jumps by name and to the attract movie; the splash's continue gate and its idle jump on a
// set real-time clock; the boot movies' skip rule.
#include "audio/jvx_sound.h"
#include "input/action_queue.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "menus/boot_flow_manager.h"
#include "menus/boot_screens.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "support/feng_queue_rig.h"
#include "track/track_streamer.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_manager.h"
#include "ui/fe_screen_hashes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace boot_flow_test
{
// Position in this list matters: the walk test expects one step per entry, and reaching the last
// entry ends the flow.
const std::vector<std::string> kBootPackages = {"MC_Bootup_GC.fng",   "LS_Logo.fng",    "LS_PSA.fng",
                                                "CITY_LS_AttractFMV.fng", "CITY_LS_Splash.fng", "MC_Main_GC.fng",
                                                "MainMenu.fng"};
constexpr const char *kSplash = "CITY_LS_Splash.fng";
// Timer takes raw ticks here, so the 30 second idle limit is 120000 ticks.
constexpr int kTicksPerSecond = 4000;

// The flow works on globals (the front-end manager, the clock, the event manager, two flags), so
// the fixture resets them before each test and puts them back after it.
class BootFlow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        *FEManager::Get() = FEManager();
        EventManager::Init();
        mSavedRealTimer = RealTimer;
        // The clock starts well above zero because a test goes 60 seconds back from it: 1000000 -
        // 240000 ticks is still positive.
        RealTimer = Timer(1000000);
        SplashScreen::sShownOnce = true; // no garage car on these splashes
    }
    void TearDown() override
    {
        // Some tests have already ended the flow by now, so Destroy must also cope with there
        // being none.
        BootFlowManager::Destroy();
        mFE.Clear();
        TheTrackStreamer.PermFileLoading = false;
        IsDebugPlayMovie = 0;
        RealTimer = mSavedRealTimer;
        EventManager::Reset();
        *FEManager::Get() = FEManager();
    }
    // The flow started as the front end's first start starts it, then moved to the package.
    BootFlowManager *StartAt(const char *package)
    {
        // The first screen's name is read only after Init. Each step is followed by Service,
        // because pushes and pops are queued and Top shows them only once the queue has run. Don't
        // pass the last package: that jump ends the flow, and the returned pointer would no longer
        // be the current one.
        BootFlowManager::Init();
        mFE.feng.QueuePackagePush(FEManager::Get()->mFirstScreen, 0, 0, false);
        mFE.Service();
        BootFlowManager *boot = BootFlowManager::Get();
        if (package)
            EXPECT_TRUE(boot->JumpToScreen(package));
        mFE.Service();
        return boot;
    }
    // The queue's packages carry no screens: the test holds the screen of the package on top.
    template <typename T>
    std::unique_ptr<T> Screen(const char *package)
    {
        // The screen is given a pointer to this data, so it is a fixture member and outlives the
        // screen, which is local to the test body.
        mData = ScreenConstructorData{package, nullptr, 0};
        return std::make_unique<T>(&mData);
    }
    void Send(MenuScreen &screen, uint32_t msg)
    {
        // One message, then one run of the queue. Tests that need two messages within the same
        // frame call NotificationMessage themselves and service once afterwards.
        screen.NotificationMessage(msg, nullptr, 0xFF, 0);
        mFE.Service();
    }

    testsupport::FEngQueueRig mFE;
    ScreenConstructorData mData;
    Timer mSavedRealTimer;
};

TEST(BootFlowLists, EveryRegionAndDisplayHoldsTheSevenPackagesInOrder)
{
    for (bool pal : {false, true})
        for (bool wide : {false, true})
        {
            const BootFlowList &list = BootFlowManager::GetBootFlowList(pal, wide);
            // Comparing whole vectors checks the order and also the length, since a list size
            // other than seven would make them unequal.
            EXPECT_EQ(std::vector<std::string>(list, list + kBootFlowListSize), kBootPackages)
                << "pal " << pal << " wide " << wide;
        }
}

TEST_F(BootFlow, StartsOnTheCardCheckAndWalksToTheMainMenuWhichEndsTheFlow)
{
    BootFlowManager *boot = StartAt(nullptr);
    EXPECT_STREQ(FEManager::Get()->mFirstScreen, "MC_Bootup_GC.fng");
    EXPECT_EQ(FEManager::Get()->mFirstScreenMask, 0u);
    EXPECT_EQ(boot->NumScreens(), 7);
    EXPECT_EQ(mFE.Top(), "MC_Bootup_GC.fng");
    // Starts at 1 because package 0 is already on top; six changes cover the seven screens.
    for (size_t i = 1; i < kBootPackages.size(); ++i)
    {
        // Stops the test before boot is used again if the flow has ended too soon. The change to
        // the last package does end it, but the loop is then over.
        ASSERT_EQ(BootFlowManager::Get(), boot) << "ended early, before " << kBootPackages[i];
        boot->ChangeToNextBootFlowScreen(255);
        mFE.Service();
        EXPECT_EQ(mFE.Top(), kBootPackages[i]);
        EXPECT_EQ(mFE.NumPackages(), 1) << "each screen replaces the one before";
    }
    // From the card's main screen the main menu comes and the flow ends in the same call.
    EXPECT_EQ(BootFlowManager::Get(), nullptr);
}

// The boot screens hide the garage's car; the flow's end shows it again.
TEST_F(BootFlow, TheFlowsEndShowsTheGarageCar)
{
    // This is the sixth of the seven packages, so a single change reaches the main menu.
    BootFlowManager *boot = StartAt("MC_Main_GC.fng");
    CarViewer::ShowCarScreen();
    mFE.Service();
    // Messages from showing the car screen are dropped here, so the one delivery counted below can
    // only come from the flow's end.
    mFE.rig.ClearLogs();
    ASSERT_EQ(BootFlowManager::Get(), boot);
    boot->ChangeToNextBootFlowScreen(255);
    mFE.Service();
    ASSERT_EQ(BootFlowManager::Get(), nullptr) << "the main menu ended the flow";
    EXPECT_EQ(mFE.rig.Deliveries(GarageMainScreen::kMsgShow).size(), 1u);
}

TEST_F(BootFlow, JumpsByNameWithoutCaseAndRefusesAnUnknownName)
{
    BootFlowManager *boot = StartAt(nullptr);
    // A package outside the flow lies on top, so a refused jump that still popped or pushed
    // something would show in Top.
    mFE.feng.QueuePackagePush("Other.fng", 0, 0xFF, false);
    mFE.Service();
    EXPECT_FALSE(boot->JumpToScreen("NoSuch.fng"));
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "Other.fng") << "an unknown name changes nothing";
    EXPECT_STREQ(boot->GetCurrentScreen()->Name, "MC_Bootup_GC.fng");

    EXPECT_TRUE(boot->JumpToScreen("ls_psa.FNG"));
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "LS_PSA.fng");
    EXPECT_EQ(mFE.NumPackages(), 1) << "every package popped first";
    // Stepping on from the jump target proves that the flow's own position moved too, and not just
    // the package on screen.
    boot->ChangeToNextBootFlowScreen(255);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "CITY_LS_AttractFMV.fng");

    EXPECT_TRUE(boot->DoAttract());
    EXPECT_STREQ(boot->GetCurrentScreen()->Name, "CITY_LS_AttractFMV.fng");
    boot->JumpToHead();
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "MC_Bootup_GC.fng");
    EXPECT_TRUE(boot->JumpToScreen("mainmenu.fng"));
    EXPECT_EQ(BootFlowManager::Get(), nullptr) << "jumping to the last screen ends the flow";
}

TEST_F(BootFlow, TheSplashIgnoresButtonsUntilItsIntroIsOver)
{
    StartAt(kSplash);
    ASSERT_EQ(mFE.Top(), kSplash);
    auto splash = Screen<SplashScreen>(kSplash);
    for (uint32_t button : {FE_MSG_PAD_ACCEPT, FE_MSG_PAD_START})
        Send(*splash, button);
    EXPECT_EQ(mFE.Top(), kSplash);
    EXPECT_EQ(splash->NotifySoundMessage(FE_MSG_PAD_ACCEPT, UISND_COMMON_SELECT), UISND_NONE) << "and make no sound";

    Send(*splash, kSplashAllowContinue);
    EXPECT_EQ(splash->NotifySoundMessage(FE_MSG_PAD_ACCEPT, UISND_COMMON_SELECT), UISND_COMMON_SELECT);
    // Both presses arrive before the queue runs. If each one moved the flow, the second would go
    // from the sixth package to the main menu.
    splash->NotificationMessage(FE_MSG_PAD_START, nullptr, 0xFF, 0);
    splash->NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0xFF, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "MC_Main_GC.fng") << "two presses in one frame move on once";
}

// An enabled front-end pad on port 0 whose last action was at the given time.
struct FrontEndPad
{
    FrontEndPad() : queue(new ActionQueue(0, ActionQueueConfig::kFrontEnd, "FEng", false)) { queue->Enable(true); }
    ~FrontEndPad() { delete queue; }
    // ReceiveAction is given no time, so the global clock is moved to the wanted moment for the
    // call and then put back.
    void PressAt(Timer when)
    {
        const Timer saved = RealTimer;
        RealTimer = when;
        queue->ReceiveAction(ActionData{ACTION_PLUGGED, 0, 1.0f});
        RealTimer = saved;
    }
    ActionQueue *queue;
};

TEST_F(BootFlow, ThirtySecondsIdleOnTheSplashJumpToTheAttractMovieUnlessThePermanentFileLoads)
{
    StartAt(kSplash);
    auto splash = Screen<SplashScreen>(kSplash);
    const Timer start = RealTimer;
    // Seconds count from the splash's start, not from the previous tick, so each call sets an
    // absolute time.
    const auto tickAt = [&](double seconds)
    {
        RealTimer = start + Timer(static_cast<int>(seconds * kTicksPerSecond));
        Send(*splash, FE_MSG_TICK);
    };
    FrontEndPad pad;
    // Were this old press counted, the tick at 29.9 s would see 89.9 s of idling and jump at once.
    pad.PressAt(start - Timer(60 * kTicksPerSecond)); // before the splash: counts from its start
    tickAt(29.9);
    EXPECT_EQ(mFE.Top(), kSplash);
    pad.PressAt(start + Timer(20 * kTicksPerSecond));
    // Only 10.1 s have passed since the press at 20 s, although the splash itself has been up for
    // more than 30.
    tickAt(30.1);
    EXPECT_EQ(mFE.Top(), kSplash) << "the press at 20 s resets the idle time";
    TheTrackStreamer.PermFileLoading = true;
    // Idle time is now 50.2 - 20 = 30.2 s, past the limit, so the loading flag alone holds the
    // jump back. The same time is ticked again below with the flag cleared.
    tickAt(50.2);
    EXPECT_EQ(mFE.Top(), kSplash) << "not while the permanent file loads";
    TheTrackStreamer.PermFileLoading = false;
    tickAt(50.2);
    EXPECT_EQ(mFE.Top(), "CITY_LS_AttractFMV.fng");
    EXPECT_EQ(mFE.NumPackages(), 1);
}

TEST_F(BootFlow, OnlyThePublicServiceAndAttractMoviesCanBeSkipped)
{
    // For each movie: whether accept skips it, and the package that follows. One that can't be
    // skipped must stay on top after accept and move on only when it reports its end.
    const struct
    {
        const char *package;
        bool bypassable;
        const char *next;
    } cases[] = {
        {"LS_Logo.fng", false, "LS_PSA.fng"},
        {"LS_PSA.fng", true, "CITY_LS_AttractFMV.fng"},
        {"CITY_LS_AttractFMV.fng", true, kSplash},
    };
    for (const auto &c : cases)
    {
        StartAt(c.package);
        auto movie = Screen<MovieScreen>(c.package);
        EXPECT_EQ(movie->IsBypassable(), c.bypassable) << c.package;
        Send(*movie, FE_MSG_PAD_ACCEPT);
        EXPECT_EQ(mFE.Top(), c.bypassable ? c.next : c.package) << c.package;
        if (!c.bypassable)
        {
            Send(*movie, FE_MSG_MOVIE_FINISHED);
            EXPECT_EQ(mFE.Top(), c.next) << c.package << ": its end moves on";
        }
        // The next case starts a new flow, so this one's flow and packages have to go first.
        BootFlowManager::Destroy();
        mFE.Clear();
    }
}

TEST_F(BootFlow, AMovieEndingAsItIsSkippedMovesOnOnceAndTheDebugSettingPopsInstead)
{
    StartAt("LS_PSA.fng");
    auto psa = Screen<MovieScreen>("LS_PSA.fng");
    // Skip and end both arrive before the queue runs, and only the first may move the flow.
    psa->NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0xFF, 0);
    psa->NotificationMessage(FE_MSG_MOVIE_FINISHED, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "CITY_LS_AttractFMV.fng") << "not past the attract movie to the splash";

    // Pushed straight onto the queue, so the flow's position stays on the attract movie while the
    // logo plays above it.
    mFE.feng.QueuePackagePush("LS_Logo.fng", 0, 0xFF, false);
    mFE.Service();
    IsDebugPlayMovie = 1;
    auto logo = Screen<MovieScreen>("LS_Logo.fng");
    Send(*logo, FE_MSG_MOVIE_FINISHED);
    EXPECT_EQ(mFE.Top(), "CITY_LS_AttractFMV.fng") << "popped, the flow where it was";
    EXPECT_EQ(IsDebugPlayMovie, 0);
    EXPECT_STREQ(BootFlowManager::Get()->GetCurrentScreen()->Name, "CITY_LS_AttractFMV.fng");
}
} // namespace boot_flow_test
