// The four movie screens over the real package queue: the movie object named, the tutorial seen
// flags and labels, the skip rule of early-career story movies, and where each screen goes when
// its movie ends or is skipped.
#include "menus/in_game_screens_entry.h"

#include "base/bprintf.h"
#include "base/message_system.h"
#include "cars/car_loader_entry.h"
#include "gameplay/gmessages.h"
#include "host/os_time.h"
#include "main/config_item.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "menus/movie_player.h"
#include "menus/rep_sheet_rival_flow.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_manager.h"
#include "ui/fe_package_manager.h"
#include "ui/fe_screen_fixture.h"

#include <memory>
#include <string>

namespace in_game_screens_test
{
using namespace fe_screen_fixture;

constexpr uint32_t kTitle = 0x5A0EE0D9;
constexpr const char *kLoading = "Loading.fng";

// Counts the movie-finished notices heard on the "Gameplay" port. It is a global because the
// handler is a free function, so SetUp zeroes it for each test.
int gGameplayMovieEnds = 0;
void OnMovieFinished(const MNotifyMovieFinished &)
{
    ++gGameplayMovieEnds;
}

// A movie screen's package: the movie object, and a title string for the tutorials.
std::vector<uint8_t> MoviePackage(const std::string &name)
{
    FngPackage p = ScreenPackage(name);
    // Ids count from one and resourceIndex from zero. With two resources already in the package,
    // MOVIE gets id 3 (size 2 plus 1) and, once pushed, index 2 (size 3 minus 1). Reading the
    // index before the push would point the object at the wrong resource.
    p.resources.push_back({static_cast<uint32_t>(p.resources.size() + 1), "MOVIE", RT_Movie, 0});
    FngObject movie;
    movie.resourceIndex = static_cast<uint16_t>(p.resources.size() - 1);
    movie.type = FE_Movie;
    movie.guid = 900;
    movie.nameHash = kMovieObjectHash;
    movie.data = Block(0, 0, 640, 480, false);
    p.objects.push_back(movie);
    FngObject title;
    title.type = 2;
    title.guid = 901;
    title.nameHash = kTitle;
    title.data = Block(0, 0, 1, 1, false);
    title.tags = {fng::StringBufferLength(64)};
    p.objects.push_back(title);
    return p.Write();
}

// Swaps the global FEDatabase for a profile database of its own and puts it back afterwards. The
// statics that the screens leave behind are reset too, so the tests can run in any order.
class MovieScreens : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        // With the test clock on, the skip test can set how long a movie has played instead of
        // waiting for it.
        HostTestClockEnable(true);
        mFE.rig.makeScreens = true;
        gInGameMoviePlaying = 0;
        gGameplayMovieEnds = 0;
        Vexil::System::Init();
        EventManager::Init();
        // The returned handle has to be kept, since TearDown needs it to remove the handler from
        // the port.
        mHandler = Vexil::Handler(&OnMovieFinished)._AddToPort(UCrc32("Gameplay"));
        for (const char *pkg : {"FEAnyMovie.fng", "FEAnyTutorial.fng", "InGameAnyMovie.fng", "InGameAnyTutorial.fng"})
            mFE.rig.AddPackage(pkg, MoviePackage(pkg));
    }
    void TearDown() override
    {
        // The screens go first, while FEDatabase still points at mDatabase. Events still queued
        // are run next, before the handler they may reach is destroyed.
        mFE.Clear();
        mFE.rig.makeScreens = false;
        EventManager::RunEvents();
        Vexil::Handler::Destroy(mHandler);
        gMovieStartTime = -1;
        HostTestClockEnable(false);
        FEDatabase = mSavedDatabase;
        // The return package name is static. Left set, it would send the next test's movie to that
        // package instead of back to its opener.
        FEAnyMovieScreen::SetReturnPackageName("");
        gInGameMoviePlaying = 0;
    }
    CareerSettings &Career() { return mDatabase.GetUserProfile(0)->TheCareerSettings; }
    // The opener, then the movie's package pushed over it as its launcher pushes it.
    template <class Screen>
    Screen *Show(const char *package)
    {
        mFE.rig.AddPackage(kOpener, ScreenPackageBuilder(kOpener).Write());
        mFE.feng.QueuePackagePush(kOpener, 0, 0xFF, false);
        mFE.feng.QueuePackagePush(package, 0, 0xFF, false);
        // The two pushes are only queued until this call. Without it no screen exists yet and the
        // lookup below would find nothing.
        mFE.Service();
        return Find<Screen>(package);
    }
    template <class Screen>
    static Screen *Find(const char *package)
    {
        // Gives null when the package's screen is of another class as well as when there is none,
        // so the callers' null checks also prove the screen type.
        return dynamic_cast<Screen *>(FEngFindScreen(package));
    }
    size_t Delivered(uint32_t msg)
    {
        // Messages wait in the package queue, so it is serviced before counting. The count covers
        // everything since the last ClearLogs, not just the latest step.
        mFE.Service();
        return mFE.rig.Deliveries(msg).size();
    }
    static const char *MovieName(const char *package)
    {
        FEObject *movie = FEngFindObject(package, kMovieObjectHash);
        // The movie object's Handle holds a pointer to the movie's name. A missing object or an
        // empty handle reads as "", so a comparison fails with a message instead of reading
        // through null.
        return movie && movie->Handle ? reinterpret_cast<const char *>(movie->Handle) : "";
    }
    // Calls the screen's handler directly, past the queue. Pops and switches that the screen asks
    // for in reply still wait for the next Service.
    static void Send(MenuScreen *screen, uint32_t msg) { screen->NotificationMessage(msg, nullptr, 0, 0); }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
};

TEST_F(MovieScreens, TutorialsSetTheirFlagOnTheFirstViewingAndTellTheLaterOnes)
{
    // One viewing per row. In the bounty row the pursuit flag is already set: the bounty flag is
    // added beside it, and since bounty itself was unseen no seen-before message is expected.
    struct Case
    {
        const char *movie;
        unsigned int flagBefore;
        unsigned int flagAfter;
        bool seenBefore;
        // Listed for each row because it does not follow from the movie's name: speedtrap_tutorial
        // shows TUTORIAL_SPEEDTRAPRACE_LABEL.
        const char *label;
    } cases[] = {
        {"drag_tutorial", 0, CS_TUTORIAL_DRAG, false, "TUTORIAL_DRAG_LABEL"},
        {"drag_tutorial", CS_TUTORIAL_DRAG, CS_TUTORIAL_DRAG, true, "TUTORIAL_DRAG_LABEL"},
        {"speedtrap_tutorial", 0, CS_TUTORIAL_SPEEDTRAP, false, "TUTORIAL_SPEEDTRAPRACE_LABEL"},
        {"bounty_tutorial", CS_TUTORIAL_PURSUIT, CS_TUTORIAL_PURSUIT | CS_TUTORIAL_BOUNTY, false,
         "TUTORIAL_BOUNTY_LABEL"},
        // Not a tutorial of the table: no flag, seen, the label of an empty key.
        {"unknown", 0, 0, true, "_LABEL"},
    };
    for (const Case &c : cases)
    {
        Career().SpecialFlags = c.flagBefore;
        // Delivered counts from the last clearing, so without this the seen-before message of the
        // second row would be counted again in the third.
        mFE.rig.ClearLogs();
        // Has to precede Show: the screen takes its movie from the latest launch.
        FEAnyTutorialScreen::LaunchMovie(c.movie, kOpener);
        auto *screen = Show<FEAnyTutorialScreen>(FEAnyTutorialScreen::kPackage);
        ASSERT_NE(screen, nullptr) << c.movie;
        EXPECT_STREQ(MovieName(FEAnyTutorialScreen::kPackage), c.movie);
        EXPECT_EQ(Career().SpecialFlags, c.flagAfter) << c.movie;
        EXPECT_EQ(Delivered(kTutorialSeenBeforeMessage), c.seenBefore ? 1u : 0u) << c.movie;
        FEString *title = FEngFindString(FEAnyTutorialScreen::kPackage, kTitle);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->LabelHash, bStringHash(c.label)) << c.movie;
        mFE.Clear();
    }
    // The in-game tutorial keeps the same flags.
    Career().SpecialFlags = 0;
    // The in-game launch queues its own package, so Service alone brings the screen up and Show is
    // not needed.
    ASSERT_TRUE(InGameAnyTutorialScreen::LaunchMovie("pursuit_tutorial", nullptr));
    mFE.Service();
    EXPECT_EQ(Career().SpecialFlags, CS_TUTORIAL_PURSUIT);
}

TEST_F(MovieScreens, EarlyCareerStoryMoviesCannotBeSkippedInTheirFirstFiveSeconds)
{
    // The rows at 4990 and 5010 ms lie 10 ms either side of the limit, so tick rounding cannot
    // change the result. Bins 12 and 15 skip at 0 ms, which leaves bin 16 as the one held back.
    struct Case
    {
        int bin;
        int playedMs;
        // The last two rows differ only in inGame: with the switch on, the in-game movie skips at
        // 0 ms while the front-end one still waits.
        bool skipMovies;
        bool inGame;
        bool skips;
    } cases[] = {
        {12, 0, false, false, true},
        {16, 0, false, false, false},
        {16, 4990, false, false, false},
        {16, 5010, false, false, true},
        {15, 0, false, false, true},
        {16, 0, false, true, false},
        // In play the development switch skips the wait.
        {16, 0, true, true, true},
        {16, 0, true, false, false},
    };
    const int savedSkip = SkipMovies;
    for (const Case &c : cases)
    {
        Career().CurrentBin = static_cast<uint8_t>(c.bin);
        SkipMovies = c.skipMovies;
        FEAnyMovieScreen::SetReturnPackageName("");
        // The cast gives both branches of the conditional one pointer type, as the two screen
        // classes are different.
        MenuScreen *screen = c.inGame ? static_cast<MenuScreen *>(Show<InGameAnyMovieScreen>("InGameAnyMovie.fng"))
                                      : Show<FEAnyMovieScreen>("FEAnyMovie.fng");
        ASSERT_NE(screen, nullptr);
        // The start time is set by hand to the current tick and the clock then moved on by
        // playedMs, so the screen sees exactly that much playing time.
        gMovieStartTime = static_cast<int>(bGetTicker());
        HostTestClockAdvance(OSMillisecondsToTicks(c.playedMs));
        Send(screen, FE_MSG_PAD_START);
        mFE.Service();
        const char *package = c.inGame ? "InGameAnyMovie.fng" : "FEAnyMovie.fng";
        EXPECT_EQ(mFE.Count(package), c.skips ? 0 : 1) << c.bin << " " << c.playedMs << " " << c.inGame;
        mFE.Clear();
    }
    SkipMovies = savedSkip;
}

TEST_F(MovieScreens, FrontEndTutorialsTellTheLauncherOnceWhenSkippedOrOver)
{
    // Runs both orders, skip then end and end then skip. Whichever comes first must give the
    // opener its single message, and the second must add none.
    for (bool skip : {true, false})
    {
        mFE.rig.ClearLogs();
        FEAnyTutorialScreen::LaunchMovie("drag_tutorial", kOpener);
        auto *screen = Show<FEAnyTutorialScreen>(FEAnyTutorialScreen::kPackage);
        ASSERT_NE(screen, nullptr);
        Send(screen, skip ? FE_MSG_PAD_ACCEPT : kMovieFinishedMessage);
        // The movie's end after a skip (or a skip press after its end) tells no one again.
        Send(screen, skip ? kMovieFinishedMessage : FE_MSG_PAD_ACCEPT);
        EXPECT_EQ(OpenerMessages(), std::vector<uint32_t>{kMovieFinishedMessage}) << skip;
        EXPECT_EQ(mFE.Top(), kOpener) << "popped";
        mFE.Clear();
    }
    // A launch without a package tells no one, not the last launch's package.
    FEAnyTutorialScreen::LaunchMovie("drag_tutorial", nullptr);
    EXPECT_FALSE(FEAnyTutorialScreen::PackageSet);
    // The opener lies under the tutorial here too, so a package name left over from the loop's
    // launches would show up as a message to it.
    auto *screen = Show<FEAnyTutorialScreen>(FEAnyTutorialScreen::kPackage);
    ASSERT_NE(screen, nullptr);
    mFE.rig.ClearLogs();
    Send(screen, FE_MSG_PAD_ACCEPT);
    EXPECT_EQ(OpenerMessages(), std::vector<uint32_t>{});
}

TEST_F(MovieScreens, StoryMoviesGoToTheirReturnPackageOrBackOrOnWithTheRivalFlow)
{
    // Keeps the five-second hold seen at bin 16 out of this test, where a skip press is sent
    // without moving the clock.
    Career().CurrentBin = 10;
    // A return package is switched to, and the name cleared.
    FEAnyMovieScreen::PlaySafehouseIntroMovie();
    auto *screen = Show<FEAnyMovieScreen>("FEAnyMovie.fng");
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(MovieName("FEAnyMovie.fng"), "storyfmv_saf25");
    Send(screen, kMovieFinishedMessage);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "SafeHouseRivalBio.fng");
    EXPECT_STREQ(FEAnyMovieScreen::ReturnToPackageName, "");
    mFE.Clear();

    // None: back to the launcher.
    screen = Show<FEAnyMovieScreen>("FEAnyMovie.fng");
    ASSERT_NE(screen, nullptr);
    Send(screen, FE_MSG_PAD_ACCEPT);
    EXPECT_EQ(mFE.Top(), kOpener);
    mFE.Clear();

    // After a beaten rival the flow goes on instead: the movie stays up while free roam loads.
    const GameFlowState savedState = TheGameFlowManager.GetState();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    uiRepSheetRivalFlow::Init();
    // The stage is set directly to put the flow at its movie step without playing through the
    // earlier ones. The movie's end should then move it on to BACK_TO_FREE_ROAM.
    uiRepSheetRivalFlow::Get()->mStage = uiRepSheetRivalFlow::BIO_MOVIE;
    mDatabase.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    screen = Show<FEAnyMovieScreen>("FEAnyMovie.fng");
    ASSERT_NE(screen, nullptr);
    Send(screen, kMovieFinishedMessage);
    EXPECT_EQ(uiRepSheetRivalFlow::Get()->GetStage(), uiRepSheetRivalFlow::BACK_TO_FREE_ROAM);
    EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd");
    EXPECT_EQ(mFE.Top(), "FEAnyMovie.fng");
    // A skip press or the movie's end while it waits there moves the flow on no further.
    Send(screen, FE_MSG_PAD_ACCEPT);
    Send(screen, kMovieFinishedMessage);
    EXPECT_EQ(uiRepSheetRivalFlow::Get()->GetStage(), uiRepSheetRivalFlow::BACK_TO_FREE_ROAM);
    // Drops the pending front-end unloading, so that it cannot run in a later test. The flow
    // manager and the rival flow are globals, which is why state and stage are reset as well.
    TheGameFlowManager.pSingleFunction = nullptr;
    TheGameFlowManager.pSingleFunctionName = nullptr;
    TheGameFlowManager.SetState(savedState);
    uiRepSheetRivalFlow::Get()->mStage = -1;
}

TEST_F(MovieScreens, StoryMoviesHoldControllerErrorsOffWhileTheyShow)
{
    FEManager *fe = FEManager::Get();
    ASSERT_NE(fe, nullptr);
    const bool saved = fe->bAllowControllerError;
    // Starts from true so that both checks see a change: off while the screen shows, on again once
    // it is cleared.
    fe->bAllowControllerError = true;
    for (const char *package : {"FEAnyMovie.fng", "InGameAnyMovie.fng"})
    {
        ASSERT_NE(Show<MenuScreen>(package), nullptr);
        EXPECT_FALSE(fe->bAllowControllerError) << package;
        mFE.Clear();
        EXPECT_TRUE(fe->bAllowControllerError) << package;
    }
    fe->bAllowControllerError = saved;
}

TEST_F(MovieScreens, InGameMoviesReplaceTheLoadingScreenAndEndEverything)
{
    // Over the loading screen the movie takes its place; over a race it stacks.
    mFE.feng.QueuePackagePush(kLoading, 0, 0xFF, false);
    // The launch needs to know which package is the loading screen to replace it. The name is
    // global and is set back to null at the end of the test.
    SetLoadingScreenPackageName(kLoading);
    mFE.Service();
    ASSERT_TRUE(InGameAnyMovieScreen::LaunchMovie("storyfmv_bl1"));
    // Checked before Service: the launch itself marks the movie as playing, before its screen has
    // been built.
    EXPECT_TRUE(InGameAnyMovieScreen::IsPlaying());
    mFE.Service();
    EXPECT_EQ(mFE.Count(kLoading), 0);
    EXPECT_EQ(mFE.Top(), "InGameAnyMovie.fng");
    EXPECT_STREQ(MovieName("InGameAnyMovie.fng"), "storyfmv_bl1");
    mFE.Clear();

    mFE.feng.QueuePackagePush("Race.fng", 0, 0xFF, false);
    ASSERT_TRUE(InGameAnyTutorialScreen::LaunchMovie("drag_tutorial", "Race.fng"));
    mFE.Service();
    EXPECT_EQ(mFE.Count("Race.fng"), 1);
    auto *tutorial = Find<InGameAnyTutorialScreen>(InGameAnyTutorialScreen::kPackage);
    ASSERT_NE(tutorial, nullptr);
    mFE.rig.ClearLogs();
    Send(tutorial, FE_MSG_PAD_ACCEPT);
    // The finish notice is a queued event, so the counter stays at 0 until the events are run. The
    // first movie was cleared without ending, which is why exactly one is expected.
    EventManager::RunEvents();
    EXPECT_EQ(gInGameMoviePlaying, 0);
    EXPECT_EQ(gGameplayMovieEnds, 1);
    // Delivered also services the queue, which carries out the pops and the fade push that the
    // checks below look for, so it has to stay ahead of them.
    EXPECT_EQ(Delivered(kMovieFinishedMessage), 1u) << "the launching package hears the end";
    EXPECT_EQ(mFE.Count("Race.fng"), 0) << "every package popped";
    EXPECT_EQ(mFE.Count(InGameAnyTutorialScreen::kPackage), 0);
    EXPECT_EQ(mFE.Count("FadeScreen.fng"), 1) << "the game fades in";
    SetLoadingScreenPackageName(nullptr);
}

TEST_F(MovieScreens, TheInGameMovieWaitsUntilLoadingIsIdle)
{
    EXPECT_FALSE(InGameAnyMovieScreen::IsLoadingBusy());
    // Marks the car loader busy by hand, with no real load running. It is a global, so the value
    // is put back to 0 before the test ends.
    TheCarLoader.LoadingInProgress = 1;
    EXPECT_TRUE(InGameAnyMovieScreen::IsLoadingBusy());
    TheCarLoader.LoadingInProgress = 0;
}
} // namespace in_game_screens_test
