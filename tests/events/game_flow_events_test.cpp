/*
 * Sends game-flow events through the real event queue and checks what they leave in the front-end
 * manager, the database, the package rig, the sound state and the memory card. A test sets the
 * flow state and, where the race matters, builds the gameplay pack and then a race status. An
 * event made with new queues itself, and EventManager::RunEvents carries it out; some effects are
 * due at construction, so checks before and after the drain mean different things. The pointers
 * and flags used are process-wide, so whatever a test changes has to be put back by TearDown or by
 * the test itself.
 */
#include "audio/sound_control.h"
#include "base/message.h"
#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_database_entry.h"
#include "hud/fade_screen.h"
#include "hud/fe_eng_hud.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "support/race_writer.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The front end, its database and sound, the pause and fade packages; a gameplay pack with a
// D-Day race and an ordinary race in bin 16 when a test builds it.
class GameFlowEvents : public testsupport::GameplayTest
{
  protected:
    // The base fixture comes first; after it the global pointers are aimed at this fixture's own
    // members, which live until the test object is destroyed.
    void SetUp() override
    {
        GameplayTest::SetUp();
        FEDatabase = &mDatabase;
        g_pJVXSound = &mSound;
        // Two different ports let the controller masks tell the players apart: player 0 on port 0
        // gives 1 << 0 = 1, player 1 on port 3 gives 1 << 3 = 8.
        mDatabase.PlayerJoyports[0] = 0;
        mDatabase.PlayerJoyports[1] = 3;
        // The flow state and the player being edited are globals that outlive the fixture, so
        // their values are kept here and handed back in TearDown.
        mSavedState = TheGameFlowManager.GetState();
        mSavedPlayerToEdit = GetPlayerToEditForOptions();
        FEManager *fe = FEManager::Get();
        fe->mPauseRequests = 0;
        fe->mFirstScreen = nullptr;
        fe->mGarageType = GARAGETYPE_NONE;
        FEngHud::bIsRestartingRace = false;
    }
    void TearDown() override
    {
        // Events still queued run first, while the database, the race status and the sound object
        // they may reach are in place. Clearing the pointers before this drain would let a late
        // event meet null.
        EventManager::RunEvents();
        // The status is built on a race of the gameplay database, so it goes before the base
        // fixture's teardown at the end.
        mStatus.reset();
        FEDatabase = nullptr;
        TheGameFlowManager.SetState(mSavedState);
        // A pause for player 2 makes the options edit that player's settings.
        SetPlayerToEditForOptions(mSavedPlayerToEdit);
        TheGameFlowManager.SetSingleFunction(nullptr, "", 0);
        FEManager *fe = FEManager::Get();
        fe->mPauseRequests = 0;
        fe->mFirstScreen = nullptr;
        fe->mGarageType = fe->mPreviousGarageType = GARAGETYPE_NONE;
        fe->bAllowControllerError = true;
        fe->bSuppressControllerError = false;
        FEngHud::bIsRestartingRace = false;
        MemoryCard::s_pThis = nullptr;
        cFEngJoyInput::JoyEnable(cFEngJoyInput::kPortAll, false);
        // The sound state is switched off while g_pJVXSound still points at mSound; the pointer is
        // cleared just after, before that member dies.
        SetSoundControlState(false, SNDSTATE_MINILOAD, "test");
        g_pJVXSound = nullptr;
        for (int &state : GameFlowSndState)
            state = 0;
        GameplayTest::TearDown();
    }
    // Needed before Status can be called with an event ID, because the race is looked up in the
    // database made here. All four races sit in bin 16, even 1.8.1, whose ID begins differently.
    // The pack has to be complete and put in place before StartUp.
    void Build()
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::RaceDesc dday("race_dday", "16.1.0");
        dday.dday = true;
        testsupport::RaceDesc plain("race_plain", "16.2.0");
        testsupport::RaceDesc challenge("race_challenge", "16.3.0");
        challenge.type = "challenge";
        testsupport::RaceDesc finalChase("race_final_chase", "1.8.1");
        testsupport::RaceBinDesc bin;
        bin.name = "bin_16";
        bin.vault = "bin16";
        bin.binIndex = 16;
        bin.races = {dday, plain, challenge, finalChase};
        testsupport::AddRaceBin(pack, bin);
        PutPack(pack);
        StartUp();
    }
    // The race status of the race with that event ID, or of free roam for null, in that context.
    GRaceStatus &Status(const char *eventID, GRace::Context context)
    {
        // The old status must be gone before the new one exists. With make_unique alone the new
        // one would be built while the old still lived, and the old destructor would run last,
        // after the new status had already been set up.
        mStatus.reset();
        GRaceParameters *race =
            eventID != nullptr ? GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)) : nullptr;
        // ASSERT_TRUE needs a function returning void, so a missing race is reported without
        // stopping: the status is then built with null, as for free roam.
        EXPECT_TRUE(eventID == nullptr || race != nullptr) << eventID;
        mStatus = std::make_unique<GRaceStatus>(race);
        mStatus->SetRaceContext(context);
        return *mStatus;
    }
    // Counts matches instead of stopping at the first, so a package pushed twice is noticed: a
    // second pause over an open menu must still give 1, not 2.
    int Count(const char *package)
    {
        int n = 0;
        for (int i = 0; i < mFE.NumPackages(); ++i)
            n += mFE.PackageName(i) == package;
        return n;
    }
    // Turns a null first screen into text, so the case table can list it beside real screen names;
    // the two online rows expect "(none)".
    const char *FirstScreen() const
    {
        const char *screen = FEManager::Get()->mFirstScreen;
        return screen != nullptr ? screen : "(none)";
    }
    // A reference into profile 0, so tests can write the current bin and the special flags in
    // place.
    CareerSettings &Career() { return mDatabase.CurrentUserProfiles[0].TheCareerSettings; }

    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    JVXSound mSound;
    // Events find the current race without being handed it, so holding a status here is what puts
    // the game in a race, and resetting it means there is none.
    std::unique_ptr<GRaceStatus> mStatus;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
    int mSavedPlayerToEdit = 0;
};

TEST_F(GameFlowEvents, ThePauseMenuOpensForItsPlayerOnlyWhenAllowed)
{
    // In a race, player -1 is player 0, on its controller's mask; the argument says where it
    // came from.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // Constructing the event only queues it, so the menu count is still 0 until RunEvents.
    new EPause(-1, 0, 0);
    EXPECT_EQ(Count("Pause_Main.fng"), 0) << "at the drain";
    EventManager::RunEvents();
    ASSERT_EQ(Count("Pause_Main.fng"), 1);
    EXPECT_EQ(mFE.Mask(mFE.IndexOf("Pause_Main.fng")), 1ul << 0);
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("Pause_Main.fng")), 0);
    EXPECT_EQ(GetPlayerToEditForOptions(), 0);
    // Pausing picks the player whose settings the options edit, but must not switch the front end
    // into options mode.
    EXPECT_EQ(mDatabase.FEGameMode & eFE_GAME_MODE_OPTIONS, 0u);
    new EPause(1, 0, 0); // already up
    EventManager::RunEvents();
    EXPECT_EQ(Count("Pause_Main.fng"), 1);

    // Refused when pausing is not allowed, unless asked from the post-race screen.
    mFE.Clear();
    // The request is left standing, so every later pause in this test meets it. The first is
    // refused; the others pass because their second argument is 1, the post-race origin. TearDown
    // sets the request count back to 0.
    FEManager::RequestPauseSimulation("a menu");
    new EPause(1, 0, 0);
    EventManager::RunEvents();
    EXPECT_EQ(mFE.NumPackages(), 0);
    mFE.ShowFadeScreen();
    new EPause(1, 1, 0);
    EventManager::RunEvents();
    ASSERT_EQ(Count("Pause_Main.fng"), 1);
    EXPECT_EQ(mFE.Mask(0), 1ul << 3);
    // The package argument carries the origin: 1 here, where the pause opened from the race above
    // had 0.
    EXPECT_EQ(mFE.Arg(0), 1);
    EXPECT_EQ(GetPlayerToEditForOptions(), 1);

    // A player without a controller port gets every controller.
    mFE.Clear();
    // A port of -1 cannot become a single bit, since shifting by a negative count is undefined, so
    // the mask falls back to 0xFF, the eight low bits.
    mDatabase.PlayerJoyports[1] = -1;
    new EPause(1, 1, 0);
    EventManager::RunEvents();
    EXPECT_EQ(mFE.Mask(0), 0xFFul);

    // Unpausing takes every screen package down and keeps the fade.
    mFE.feng.PushNoControlPackage("FadeScreen.fng", FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    new EUnPause();
    EventManager::RunEvents();
    EXPECT_EQ(Count("Pause_Main.fng"), 0);
    EXPECT_EQ(Count("FadeScreen.fng"), 1);
    // This manager flag outlives the test, which is why TearDown sets it to true again.
    EXPECT_FALSE(FEManager::Get()->bAllowControllerError);
}

TEST_F(GameFlowEvents, QuittingChoosesTheFrontEndByContext)
{
    Build();
    // Fields up to firstScreenName set the scene and the event; those from mode on are what must
    // remain after the drain. A null race means free roam, and a null firstScreenName leaves the
    // choice of screen to the event.
    struct Case
    {
        const char *what;
        GRace::Context context;
        const char *race;
        unsigned int modeBefore;
        // Bin 16 against bin 12 decides where career free roam goes: from 16 the mode becomes
        // career manager with the main garage, from 12 both mode and garage stay as they were.
        int bin;
        eGarageType garage;
        const char *firstScreenName;
        // Compared as a whole, so a leftover bit fails: the quick race row starts with the options
        // bit set and must end as quick race alone.
        unsigned int mode;
        const char *firstScreen;
        // Differs from the garage asked for in two rows, career free roam at bin 16 and the D-Day
        // race, where the safe house becomes the main front end.
        eGarageType garageAfter;
        // True takes career free roam and the safe-house garage together: the car lot row is free
        // roam as well and expects false, as do the rows with a race.
        bool fromSafeHouse;
    } cases[] = {
        {"challenge and customisation shop", GRace::kRaceContext_QuickRace, "16.2.0", eFE_GAME_MODE_CHALLENGE, 16,
         GARAGETYPE_CUSTOMIZATION_SHOP, nullptr, eFE_GAME_MODE_CHALLENGE | eFE_GAME_MODE_CUSTOMIZE, "MainMenu.fng",
         GARAGETYPE_CUSTOMIZATION_SHOP, false},
        {"quick race", GRace::kRaceContext_QuickRace, "16.2.0", eFE_GAME_MODE_QUICK_RACE | eFE_GAME_MODE_OPTIONS, 16,
         GARAGETYPE_MAIN_FE, nullptr, eFE_GAME_MODE_QUICK_RACE, "MainMenu_Sub.fng", GARAGETYPE_MAIN_FE, false},
        {"career free roam at bin 16 to the safe house", GRace::kRaceContext_Career, nullptr, eFE_GAME_MODE_CAREER, 16,
         GARAGETYPE_CAREER_SAFEHOUSE, nullptr, eFE_GAME_MODE_CAREER_MANAGER, "MainMenu_Sub.fng", GARAGETYPE_MAIN_FE,
         true},
        {"career free roam at bin 12", GRace::kRaceContext_Career, nullptr, eFE_GAME_MODE_CAREER, 12,
         GARAGETYPE_CAREER_SAFEHOUSE, nullptr, eFE_GAME_MODE_CAREER, "MainMenu_Sub.fng", GARAGETYPE_CAREER_SAFEHOUSE,
         true},
        {"career D-Day race", GRace::kRaceContext_Career, "16.1.0", eFE_GAME_MODE_CAREER, 16,
         GARAGETYPE_CAREER_SAFEHOUSE, nullptr, eFE_GAME_MODE_CAREER_MANAGER, "MainMenu_Sub.fng", GARAGETYPE_MAIN_FE,
         false},
        {"career race", GRace::kRaceContext_Career, "16.2.0", eFE_GAME_MODE_CAREER, 12, GARAGETYPE_CAREER_SAFEHOUSE,
         nullptr, eFE_GAME_MODE_CAREER, "SafeHouseRaceSheet.fng", GARAGETYPE_CAREER_SAFEHOUSE, false},
        {"career car lot", GRace::kRaceContext_Career, nullptr, eFE_GAME_MODE_CAREER, 16, GARAGETYPE_CAR_LOT, nullptr,
         eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT, "Car_Select.fng", GARAGETYPE_CAR_LOT, false},
        {"career after a rival's movie", GRace::kRaceContext_Career, nullptr, eFE_GAME_MODE_CAREER, 16,
         GARAGETYPE_CAREER_SAFEHOUSE, "feanymovie.fng", eFE_GAME_MODE_CAREER | eFE_GAME_MODE_POST_RIVAL,
         "feanymovie.fng", GARAGETYPE_CAREER_SAFEHOUSE, true},
        {"a first screen given", GRace::kRaceContext_Career, "16.2.0", eFE_GAME_MODE_CAREER, 16,
         GARAGETYPE_CAREER_SAFEHOUSE, "Infractions.fng", eFE_GAME_MODE_CAREER, "Infractions.fng",
         GARAGETYPE_CAREER_SAFEHOUSE, false},
        {"online over LAN", GRace::kRaceContext_Online, "16.2.0", eFE_GAME_MODE_LAN, 16, GARAGETYPE_MAIN_FE, nullptr,
         eFE_GAME_MODE_LAN, "(none)", GARAGETYPE_MAIN_FE, false},
        {"online", GRace::kRaceContext_Online, "16.2.0", eFE_GAME_MODE_NONE, 16, GARAGETYPE_MAIN_FE, nullptr,
         eFE_GAME_MODE_ONLINE, "(none)", GARAGETYPE_MAIN_FE, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set again for each row, because quitting does its work only from the racing state;
        // elsewhere it just fades.
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        Status(c.race, c.context);
        mDatabase.FEGameMode = c.modeBefore;
        mDatabase.PlayerJoyports[1] = 3;
        mDatabase.iCurrentViewBin = 0;
        Career().CurrentBin = static_cast<unsigned char>(c.bin);
        // Cleared so that a screen chosen for the previous row cannot pass for this one's; the
        // free-roam flag below is reset for the same reason.
        FEManager::Get()->mFirstScreen = nullptr;
        GManager::Get()->SetStartingFreeRoamFromSafeHouse(false);
        mFE.Clear();
        new EQuitToFE(c.garage, c.firstScreenName);
        EXPECT_EQ(Count("FadeScreen.fng"), 1) << "the fade comes at once";
        EventManager::RunEvents();
        EXPECT_EQ(mDatabase.FEGameMode, c.mode);
        EXPECT_STREQ(FirstScreen(), c.firstScreen);
        EXPECT_EQ(FEManager::Get()->GetGarageType(), c.garageAfter);
        EXPECT_EQ(GManager::Get()->GetStartingFreeRoamFromSafeHouse(), c.fromSafeHouse);
        // Quitting a race takes the fade down again during the drain, unlike quitting outside a
        // race, where it stays.
        EXPECT_EQ(Count("FadeScreen.fng"), 0);
        EXPECT_EQ(mDatabase.PlayerJoyports[1], -1) << "the second player's port is forgotten";
        // These two rows are picked by their text, so renaming one in the table means changing it
        // here too. The view bin starts at 0 and must become 12 for the career race and 16 for the
        // given first screen.
        const bool raceSheet = std::string(c.what) == "career race" || std::string(c.what) == "a first screen given";
        EXPECT_EQ(mDatabase.iCurrentViewBin, raceSheet ? c.bin : 0) << "the race sheet shows the current bin";
    }
}

TEST_F(GameFlowEvents, LeavingTheFinalEpicChaseWonInTheCareerBeatsTheGame)
{
    Build();
    for (bool completed : {false, true})
    {
        SCOPED_TRACE(completed ? "completed in the career" : "not completed");
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        Status("1.8.1", GRace::kRaceContext_Career);
        // Holds in both passes: being the final chase depends on the race, not on whether it has
        // been completed.
        EXPECT_TRUE(mDatabase.IsFinalEpicChase());
        const uint32_t chase = Attrib::StringHash32("1.8.1");
        // Scores live in the race database, not in the status, so they are wiped to start each
        // pass with the chase not completed; only the second pass then sets the career flag.
        GRaceDatabase::mObj->ClearRaceScores();
        if (completed)
            GRaceDatabase::mObj->GetScoreInfo(chase)->mFlags |= GRaceDatabase::kCompleted_ContextCareer;
        mDatabase.FEGameMode = eFE_GAME_MODE_CAREER;
        // Zeroed so that a beaten-game flag found below can only come from this quit.
        Career().SpecialFlags = 0;
        FEManager::Get()->mFirstScreen = nullptr;
        new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, nullptr);
        EventManager::RunEvents();
        EXPECT_STREQ(FirstScreen(), completed ? "GameWon.fng" : "MainMenu_Sub.fng");
        EXPECT_EQ((mDatabase.FEGameMode & eFE_GAME_MODE_BEAT_GAME) != 0, completed);
        EXPECT_EQ((Career().SpecialFlags & CS_BEATEN_GAME) != 0, completed);
    }
    // Another race in the same career context must not count as the final chase, nor may having no
    // status at all.
    Status("16.2.0", GRace::kRaceContext_Career);
    EXPECT_FALSE(mDatabase.IsFinalEpicChase());
    mStatus.reset();
    EXPECT_FALSE(mDatabase.IsFinalEpicChase()) << "no race";
}

TEST_F(GameFlowEvents, OutsideARaceQuittingOnlyFades)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    mDatabase.FEGameMode = eFE_GAME_MODE_CAREER;
    new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, "Infractions.fng");
    EventManager::RunEvents();
    EXPECT_EQ(Count("FadeScreen.fng"), 1);
    // The screen named in the event is dropped, and mode and ports stay untouched: none of the
    // quit's choices are made outside a race.
    EXPECT_EQ(FEManager::Get()->mFirstScreen, nullptr);
    EXPECT_EQ(mDatabase.FEGameMode, static_cast<unsigned int>(eFE_GAME_MODE_CAREER));
    EXPECT_EQ(mDatabase.PlayerJoyports[1], 3);

    // Reloading outside a race leaves the fade too.
    new EReloadGame(nullptr);
    EventManager::RunEvents();
    // Still one: the reload neither takes the first fade down nor stacks a second.
    EXPECT_EQ(Count("FadeScreen.fng"), 1);
}

// The HUD's pursuit flag is the last race's: once the world is left no pursuit goes on, so the next
// world's reputation sheet is not refused before its HUD has run.
TEST_F(GameFlowEvents, QuittingEndsThePursuitThePauseAndSheetsRead)
{
    Build();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Status("16.2.0", GRace::kRaceContext_Career);
    PursuitData &record = PostRacePursuitScreen::mPursuitData;
    // The pursuit record is static and record is a reference to it, so a full copy is kept and
    // assigned back at the end. The checks between are EXPECTs, which do not leave the function,
    // so the restore is reached even when one fails.
    const PursuitData saved = record;
    record.mPursuitIsActive = true;
    record.mNumCopsDestroyed = 3;
    new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, "SafeHouseRivalChallenge.fng");
    EventManager::RunEvents();
    EXPECT_FALSE(record.mPursuitIsActive);
    EXPECT_EQ(record.mNumCopsDestroyed, 3) << "the results stay for the screens that show them";
    record = saved;
}

TEST_F(GameFlowEvents, QuittingFromThePauseMenuTellsTheDatabase)
{
    Build();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Status("16.2.0", GRace::kRaceContext_QuickRace);
    mFE.feng.QueuePackagePush("Pause_Main.fng", 0, 0, false);
    mFE.Service();
    // The quit is still waiting when the losses are read below, so the one extra loss has to come
    // from the drain.
    new EQuitToFE(GARAGETYPE_MAIN_FE, nullptr);
    // The unload pops the pause menu later: the database is told first, and the quit counts a loss.
    const int losses = mDatabase.GetUserProfile(0)->HighScores.TotalLosses;
    EventManager::RunEvents();
    EXPECT_EQ(mDatabase.PostRaceOptionChosen, POST_RACE_OPT_QUIT);
    EXPECT_EQ(mDatabase.GetUserProfile(0)->HighScores.TotalLosses, losses + 1);
}

// Counted in a global because the handler is a plain function and has no test object to write to.
int gRestarts = 0;
void HearRestart(const MRestartRace &)
{
    ++gRestarts;
}

TEST_F(GameFlowEvents, RestartingTheRaceRestartsItsSound)
{
    Build();
    gRestarts = 0;
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(&HearRestart)._AddToPort(UCrc32("Gameplay"));
    struct Case
    {
        const char *race;
        bool activelyRacing;
        // Whether the countdown sound is expected again: yes for the ordinary race when actively
        // racing, no for the challenge, and no for the ordinary race when not actively racing.
        bool countdown;
    } cases[] = {{"16.2.0", true, true}, {"16.3.0", true, false}, {"16.2.0", false, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.race);
        Status(c.race, GRace::kRaceContext_QuickRace).SetActivelyRacing(c.activelyRacing);
        gb_DORESTART_RACE = false;
        // Starts as the opposite of the expected value, so the event has to write the flag both
        // ways: true to false for the challenge, false to true for the first row.
        gb_Is321 = !c.countdown;
        mFE.Clear();
        new ERestartRace();
        EXPECT_TRUE(gb_DORESTART_RACE); // the next sound update restarts
        EXPECT_EQ(gb_Is321, c.countdown);
        EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_STOP_MUSIC));
        EXPECT_TRUE(FEngHud::bIsRestartingRace);
        EXPECT_EQ(Count("FadeScreen.fng"), 1);
        // Drained per row, after the checks, so those see what construction alone does and the
        // next row starts with an empty queue.
        EventManager::RunEvents();
    }
    EXPECT_EQ(gRestarts, 3) << "the scripts hear each restart at once";
    // The handler would otherwise stay on the port and go on counting restarts in later tests.
    Vexil::Handler::Destroy(key);
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
    gb_DORESTART_RACE = gb_Is321 = false;
}

// A requested auto-save starts at the card's tick only once the HUD is up, and then once.
TEST_F(GameFlowEvents, ARequestedAutoSaveStartsOnceTheHudIsUp)
{
    Build();
    MemoryCard card;
    MemoryCard::s_pThis = &card;
    // Locals die in reverse order, so forget, declared after card, clears the global pointer while
    // card still exists, even if the test is left early.
    struct Forget
    {
        ~Forget() { MemoryCard::s_pThis = nullptr; }
    } forget;
    card.RequestAutoSave();
    // A tick without the HUD must keep the request, not drop it; the same tick after SetHUDLoaded
    // uses up both the request and the HUD flag.
    card.Tick(16);
    EXPECT_TRUE(card.m_bAutoSaveRequested) << "the HUD is not up yet";
    card.SetHUDLoaded(true);
    card.Tick(16);
    EXPECT_FALSE(card.m_bAutoSaveRequested);
    EXPECT_FALSE(card.m_bHUDLoaded) << "the next request waits for the HUD again";
}

TEST_F(GameFlowEvents, AnAutoSaveIsAskedOnlyWhenOneIsDue)
{
    MemoryCard card;
    MemoryCard::s_pThis = &card;
    // Cleared here too, not only in TearDown, where the compiler cannot see it.
    struct Forget
    {
        ~Forget() { MemoryCard::s_pThis = nullptr; }
    } forget;
    struct Case
    {
        const char *what;
        unsigned int mode;
        bool cancel;
        bool requested;
    } cases[] = {{"career", eFE_GAME_MODE_CAREER, false, true},
                 {"cancelled once", eFE_GAME_MODE_CAREER, true, false},
                 {"online", eFE_GAME_MODE_ONLINE, false, false},
                 {"over LAN", eFE_GAME_MODE_LAN, false, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Nothing ticks the card here, so a request granted in one row would still be set in the
        // next if it were not cleared.
        card.m_bAutoSaveRequested = false;
        card.m_bCancelNextAutoSave = c.cancel;
        mDatabase.FEGameMode = c.mode;
        new EAutoSave();
        EventManager::RunEvents();
        EXPECT_EQ(card.m_bAutoSaveRequested, c.requested);
        // A cancel is spent on one event: the second row starts with it set, gets no request and
        // must leave it cleared.
        EXPECT_FALSE(card.m_bCancelNextAutoSave);
    }
}
} // namespace
