/*
 * Drives the events that open and close screens and those that reach the players' HUDs, using a
 * rig that exposes the stack of screen packages. Some events act in their constructor and others
 * wait for EventManager::RunEvents; several tests look on both sides of the drain to pin down
 * which. Whether a screen opens, and for which controllers, depends on global state: the game
 * flow, the user mode, the database and the pending pause requests. The fixture sets that state up
 * before a test and resets it afterwards, so that it does not leak into the next one.
 */
#include "audio/sound_control.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/iplayer.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_fakes.h"
#include "sim/sim_system.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"
#include "support/sound_manager_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace screen_events_test
{
// A HUD with the countdown, race-over and time-extension elements, noting their calls.
class ElementHud : public IHud,
                   public UTL::COM::Object,
                   public ICountdown,
                   public IRaceOverMessage,
                   public ITimeExtension
{
  public:
    // The 3 matches the three element interfaces, which are handed this object to attach to. Bases
    // are built in the order the class lists them, so UTL::COM::Object has to stay ahead of those
    // interfaces.
    ElementHud() : UTL::COM::Object(3), ICountdown(this), IRaceOverMessage(this), ITimeExtension(this) {}
    void JoyEnable() override {}
    // Lets code that holds just an IHud get from it to the element interfaces.
    UTL::COM::Object *GetCOMObject() const override { return const_cast<ElementHud *>(this); }
    void BeginCountdown() override { ++mCountdowns; }
    bool IsActive() const override { return false; }
    bool ShouldShowRaceOverMessage() const override { return false; }
    float GetSecondsBeforeRaceStart() const override { return 0.0f; }
    void RequestRaceOverMessage(IPlayer *player) override { mRaceOverFor = player; }
    void DismissRaceOverMessage() override { ++mDismissals; }
    void SetPlayerLapTime(float) override {}
    void RequestTimeExtensionMessage(IPlayer *player, float seconds) override
    {
        mExtensionFor = player;
        mExtension = seconds;
    }
    int mCountdowns = 0;
    int mDismissals = 0;
    IPlayer *mRaceOverFor = nullptr;
    IPlayer *mExtensionFor = nullptr;
    float mExtension = 0.0f;
};

// A HUD without elements.
class BareHud : public IHud
{
  public:
    void JoyEnable() override {}
};

// A local player that notes the HUD type it is given. It is in the PLAYER_LOCAL list for as long
// as it lives, so events that go through local players find it without being told.
class HudPlayer : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    explicit HudPlayer(IHud *hud = nullptr) : UTL::COM::Object(1), simtest::FakeIPlayer(this), mHudObject(hud)
    {
        AddToList(PLAYER_LOCAL);
    }
    // Without this the list would keep a pointer to a destroyed player.
    ~HudPlayer() override { UnList(); }
    void SetHud(ePlayerHudType type) override { mHud = type; }
    IHud *GetHud() const override { return mHudObject; }
    ePlayerHudType mHud = PHT_NONE;
    // Borrowed, not owned, and may be null. The tests declare the HUD before its player, so the
    // HUD is destroyed later.
    IHud *mHudObject;
};

class ScreenEvents : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        mSavedState = TheGameFlowManager.GetState();
        FEDatabase = &mDatabase;
        // Ports 2 and 3 differ from player indices 0 and 1, so a mask built from the index instead
        // of the port would show.
        mDatabase.PlayerJoyports[0] = 2;
        mDatabase.PlayerJoyports[1] = 3;
        g_pJVXSound = &mSound;
        FEManager::mPauseRequests = 0;
        FEManager::Get()->bSuppressControllerError = false;
        PostRacePursuitScreen::mPursuitData.mPursuitIsActive = false;
    }
    void TearDown() override
    {
        // Leftover events run first, while the database and sound pointers they may use are still
        // set.
        EventManager::RunEvents();
        // The database and the sound object are members of the fixture, so the global pointers
        // must be cleared before they are destroyed.
        FEDatabase = nullptr;
        g_pJVXSound = nullptr;
        FEManager::mPauseRequests = 0;
        FEManager::Get()->bSuppressControllerError = false;
        PostRacePursuitScreen::mPursuitData.mPursuitIsActive = false;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        TheGameFlowManager.SetState(mSavedState);
    }
    std::string Top() { return mFE.Top(); }

    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    JVXSound mSound;
    // Built from mSound, so it must be declared after it: members are initialised in declaration
    // order.
    testsupport::NISStreamHook mNis{mSound};
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
};

TEST_F(ScreenEvents, ResultsOpenByTypeAndAskWhetherPausingIsAllowedOnlyWhileDriving)
{
    // In a race the first screen brings the background behind it and pauses.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    new EShowResults(0, true);
    EXPECT_EQ(Top(), "PostRace_Results.fng");
    // Player 0's controller is on port 2, which gives the mask 1 << 2, or 4.
    EXPECT_EQ(mFE.Mask(mFE.IndexOf("PostRace_Results.fng")), 1ul << 2);
    new EShowResults(1, false);
    EXPECT_EQ(Top(), "PostRace_Pursuit.fng");
    new EShowResults(2, false); // speed trap: nothing opens
    // Three packages: the background, the results and the pursuit screen.
    EXPECT_EQ(mFE.NumPackages(), 3);

    // With a pause request pending, the event made with true is turned away and the count stays at
    // 3; the one made with false does not ask and opens a fourth package.
    FEManager::RequestPauseSimulation("a menu");
    new EShowResults(0, true);
    EXPECT_EQ(mFE.NumPackages(), 3);
    new EShowResults(0, false);
    EXPECT_EQ(mFE.NumPackages(), 4);
}

TEST_F(ScreenEvents, ResultsInSplitScreenOrATwoPlayerQuickRaceTakeBothControllers)
{
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    new EShowResults(0, false);
    // Ports 2 and 3 together give 4 | 8 = 12. No background joins in this test, so indices 0, 1
    // and 2 are the three results screens in order.
    EXPECT_EQ(mFE.Mask(0), (1ul << 2) | (1ul << 3));
    Sim::Internal::mUserMode = Sim::USER_SINGLE;
    // For a single user the second controller is added in a quick race with two players; with the
    // count back at 1 the mask is 4 again.
    mDatabase.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    mDatabase.iNumPlayers = 2;
    new EShowResults(0, false);
    EXPECT_EQ(mFE.Mask(1), (1ul << 2) | (1ul << 3));
    mDatabase.iNumPlayers = 1;
    new EShowResults(0, false);
    EXPECT_EQ(mFE.Mask(2), 1ul << 2);
}

TEST_F(ScreenEvents, MilestonesOpenWithoutAskingToPause)
{
    FEManager::RequestPauseSimulation("a menu");
    new EShowMilestones(1);
    EXPECT_EQ(Top(), "PostRace_MilestoneRewards.fng");
    EXPECT_EQ(mFE.Mask(0), 0xFFul) << "pushed with mask 0: on an empty stack the engine gives it every pad";
}

TEST_F(ScreenEvents, RaceSheetRivalFlowTwoIgnoresTheGates)
{
    mDatabase.GetUserProfile(0)->TheCareerSettings.CurrentBin = 7;
    PostRacePursuitScreen::mPursuitData.mPursuitIsActive = true;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // Flow 0 is refused during a pursuit and leaves iCurrentViewBin untouched.
    new ERaceSheetOn(0);
    EXPECT_EQ(mFE.NumPackages(), 0);
    EXPECT_EQ(mDatabase.iCurrentViewBin, 0);
    FEManager::RequestPauseSimulation("a menu");
    // Flow 2 opens although the pursuit is still active and a pause request is pending, and it
    // copies the career's bin 7 into iCurrentViewBin.
    new ERaceSheetOn(2);
    EXPECT_EQ(Top(), "InGameRivalChallenge.fng");
    EXPECT_EQ(mFE.Arg(0), 2);
    EXPECT_EQ(mDatabase.iCurrentViewBin, 7);

    PostRacePursuitScreen::mPursuitData.mPursuitIsActive = false;
    // With the pursuit ended above and the pause requests cleared, flow 0 now gets through.
    FEManager::mPauseRequests = 0;
    new ERaceSheetOn(0);
    EXPECT_EQ(Top(), "InGameReputationOverview.fng");
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("InGameReputationOverview.fng")), 1);
    new ERaceSheetOff();
    EXPECT_EQ(mFE.NumPackages(), 3); // closes when the queue drains (the race's background too)
    EventManager::RunEvents();
    EXPECT_EQ(mFE.NumPackages(), 0);
}

TEST_F(ScreenEvents, ScreenPopsKeepPersistentPackages)
{
    mFE.feng.PushNoControlPackage("Persistent.fng", cFEng::kPersistentPriority);
    mFE.feng.QueuePackagePush("A.fng", 0, 0, false);
    mFE.feng.QueuePackagePush("B.fng", 0, 0, false);
    // Popping 1 takes B off and leaves A; the pop of 0 below clears the rest of the stack but
    // spares the persistent package.
    mFE.feng.QueuePackagePop(1);
    EXPECT_EQ(Top(), "A.fng");
    mFE.feng.QueuePackagePop(0);
    ASSERT_EQ(mFE.NumPackages(), 1);
    EXPECT_EQ(mFE.PackageName(0), "Persistent.fng");
}

TEST_F(ScreenEvents, WorldMapClosesOnlyWhenOpen)
{
    // A screen of the race that does not pause it.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mFE.feng.QueuePackagePush("Other.fng", 0, 0, true);
    // A different screen is open, so the event must leave it alone.
    new EWorldMapOff();
    EventManager::RunEvents();
    EXPECT_EQ(mFE.NumPackages(), 1);
    new EWorldMapOn();
    EXPECT_EQ(Top(), "WorldMapMain.fng"); // switched to, pausing the race behind its background
    EXPECT_EQ(mFE.NumPackages(), 2);
    new EWorldMapOff();
    EventManager::RunEvents();
    EXPECT_EQ(mFE.NumPackages(), 0);
}

TEST_F(ScreenEvents, MailboxOpensOnTheRecordOrOnItsList)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // The mailbox has no record 200, so it opens on its list with an argument of 0.
    new EShowSMS(200);
    EXPECT_EQ(Top(), "SMS_Mailboxes.fng");
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("SMS_Mailboxes.fng")), 0);
    new EShowSMS(3); // already open
    EXPECT_EQ(mFE.NumPackages(), 2) << "the mailbox and the race's background";
    mFE.feng.QueuePackagePop(0);
    // Pops are queued, so the rig is serviced before the next event looks at whether the mailbox
    // is open.
    mFE.Service();
    new EShowSMS(3);
    // For an id inside the mailbox the argument is the record's address, carried as an integer.
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("SMS_Mailboxes.fng")),
              reinterpret_cast<intptr_t>(&mDatabase.GetUserProfile(0)->TheCareerSettings.SMSMessages[3]));
    mFE.feng.QueuePackagePop(0);
    mFE.Service();
    FEManager::RequestPauseSimulation("a menu");
    new EShowSMS(3);
    EXPECT_EQ(mFE.NumPackages(), 0);
}

TEST_F(ScreenEvents, MarketingMessageAndEngageDialog)
{
    // The marketing screen takes the place of the boot loading screen, which leaves one package
    // instead of two. Once the boot screen is gone, the second marketing event below opens
    // nothing.
    mFE.feng.QueuePackagePush(LoadingBootName, 0, 0, false);
    mFE.Service();
    new EShowMarketingScreen(5);
    ASSERT_EQ(mFE.NumPackages(), 1);
    EXPECT_EQ(Top(), "Marketing1.fng");
    EXPECT_EQ(mFE.Arg(0), 5);
    new EShowMarketingScreen(6);
    EXPECT_EQ(mFE.NumPackages(), 1);

    new EShowMessageScreen(0x1234u);
    // The flag is set in the constructor, while the screen itself waits for the drain.
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError);
    EXPECT_EQ(mFE.NumPackages(), 1);
    EventManager::RunEvents();
    EXPECT_EQ(Top(), "SixDaysLater.fng");
    EXPECT_EQ(mFE.Arg(1), 0x1234);

    new ERequestEventInfoDialog(0, nullptr);
    EventManager::RunEvents();
    EXPECT_EQ(Top(), "EngageEventDialog.fng");
}

TEST_F(ScreenEvents, ReloadHudGivesSplitScreenTypesAndOneButtonThroughEach)
{
    // The players join the list in this order, which decides who gets PHT_SPLIT1 and who
    // PHT_SPLIT2.
    HudPlayer first;
    HudPlayer second;
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    g_bWasLastNISaStart = true;
    new EReloadHud();
    EXPECT_EQ(first.mHud, PHT_NONE); // at the drain
    EventManager::RunEvents();
    EXPECT_EQ(first.mHud, PHT_SPLIT1);
    EXPECT_EQ(second.mHud, PHT_SPLIT2);
    // One button-through for each of the two players.
    EXPECT_EQ(mNis.ButtonThroughs(), 2);
    EXPECT_EQ(mNis.mNIS.m_animid, bStringHash("IntroNisDDEnd"));
    EXPECT_TRUE(SFXObj_NISStream::m_bIsButtonThrough);
}

TEST_F(ScreenEvents, ReloadHudWithoutARaceGivesTheStandardHudAndQueuesNothing)
{
    HudPlayer player;
    new EReloadHud();
    EventManager::RunEvents();
    EXPECT_EQ(player.mHud, PHT_STANDARD);
    EXPECT_EQ(mNis.ButtonThroughs(), 0);
}
TEST_F(ScreenEvents, CountdownReachesEveryLocalHudWithTheElement)
{
    ElementHud first;
    BareHud bare;
    ElementHud third;
    // The second player's HUD has no countdown and the third player has no HUD. Reaching the
    // fourth proves that the walk skips such players instead of stopping at them.
    HudPlayer a(&first);
    HudPlayer b(&bare);
    HudPlayer c(nullptr);
    HudPlayer d(&third);
    new EShowRaceCountdown();
    EXPECT_EQ(first.mCountdowns, 0);
    EventManager::RunEvents();
    EXPECT_EQ(first.mCountdowns, 1);
    EXPECT_EQ(third.mCountdowns, 1);
}

TEST_F(ScreenEvents, RaceOverHidesInTheFrameItIsMadeAndTimeExtensionsWaitForTheDrain)
{
    ElementHud hud;
    HudPlayer player(&hud);
    new EHideRaceOverMessage(&player);
    // Dismissed during construction, before any drain.
    EXPECT_EQ(hud.mDismissals, 1);
    new EShowTimeExtension(&player, 7.5f);
    EXPECT_EQ(hud.mExtensionFor, nullptr);
    EventManager::RunEvents();
    EXPECT_EQ(hud.mExtensionFor, &player);
    EXPECT_EQ(hud.mExtension, 7.5f);

    new EShowRaceOverMessage(&player); // no simulation: nothing
    EventManager::RunEvents();
    EXPECT_EQ(hud.mRaceOverFor, nullptr);
}
} // namespace screen_events_test
