/*
 * Feeds actions and plug changes into the two pad queues of cFEngJoyInput and checks what comes
 * out as pad masks, enabled ports and controller errors. An action waits in its port's queue until
 * HandleJoy turns it into mask bits, and HandleJoy is also where a pad being connected or pulled
 * is noticed. Static calls reach the input object through mInstance, so the fixture points that,
 * the database, the user mode, the game flow and the FEManager at known states and resets them
 * afterwards. The last test reads the button name tables and needs none of this.
 */
#include "ui/feng_joy_input.h"

#include "input/action_queue.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_system.h"
#include "ui/fe_manager.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

namespace feng_joy_input_test
{
// The front end's pad input on its own two queues, both pads plugged in, with the front-end
// database's player ports 0 and 1.
class JoyInput : public ::testing::Test
{
  protected:
    // Both pads are connected before the first HandleJoy, so mInput has seen each of them from the
    // start. Without that pass a later unplug would raise no error, as the test with a fresh input
    // shows.
    void SetUp() override
    {
        FEDatabase = &mDatabase;
        mDatabase.PlayerJoyports[0] = 0;
        mDatabase.PlayerJoyports[1] = 1;
        cFEngJoyInput::mInstance = &mInput;
        for (int port = 0; port < 2; ++port)
            Queue(port)->IO_SetConnected(true);
        mInput.HandleJoy();
        mSavedFlow = TheGameFlowManager.GetState();
        *FEManager::Get() = FEManager();
    }
    // The two pointers refer to members of this fixture and must be cleared before it is
    // destroyed. The user mode goes back to single player and the game flow to the state saved in
    // SetUp.
    void TearDown() override
    {
        cFEngJoyInput::mInstance = nullptr;
        FEDatabase = nullptr;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        TheGameFlowManager.SetState(mSavedFlow);
        *FEManager::Get() = FEManager();
    }
    ActionQueue *Queue(int port) { return mInput.GetQueue(port); }
    // Queues one action and drains it at once, so the mask can be read as soon as this returns.
    void Send(int port, int action, float value)
    {
        Queue(port)->ReceiveAction(ActionData{action, port, value});
        mInput.HandleJoy();
    }

    cFrontendDatabase mDatabase;
    cFEngJoyInput mInput;
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
};

TEST_F(JoyInput, ActionsHoldTheirPadBitsByValue)
{
    // Each row is one action with its value and the whole mask expected. DOWN shows the threshold:
    // 0.4 sets nothing, 0.5 already counts as held. RUP has no pad bit even at full value.
    struct Case
    {
        int action;
        float value;
        uint32_t mask;
    } cases[] = {
        {FRONTENDACTION_CANCEL, 1.0f, 0x20},      {FRONTENDACTION_CANCEL_ALT, 1.0f, 0x20},
        {FRONTENDACTION_DOWN, 0.4f, 0x0},         {FRONTENDACTION_DOWN, 0.5f, 0x2},
        {FRONTENDACTION_START, 1.0f, 0x40},       {FRONTENDACTION_LTRIGGER, 1.0f, 0x80},
        {FRONTENDACTION_BUTTON5, 1.0f, 0x4000},   {FRONTENDACTION_RUP, 1.0f, 0x0},
    };
    for (const Case &c : cases)
    {
        // Each row starts from an empty mask; the 0x20 of a cancel still held would spoil the 0x0
        // expected for DOWN at 0.4.
        mInput.FlushActions();
        Send(1, c.action, c.value);
        EXPECT_EQ(mInput.GetJoyPadMask(1), c.mask) << c.action << " " << c.value;
        EXPECT_EQ(mInput.GetJoyPadMask(0), 0u) << "the other pad holds nothing";
    }
    Send(1, FRONTENDACTION_CANCEL, 0.0f);
    EXPECT_EQ(mInput.GetJoyPadMask(1), 0u) << "released";
    // There is no queue for port 2, and asking for its mask gives 0.
    EXPECT_EQ(mInput.GetJoyPadMask(2), 0u);
}

TEST_F(JoyInput, AnActionFromAPadThatIsNotConnectedReleasesThePad)
{
    Send(0, FRONTENDACTION_ACCEPT, 1.0f);
    ASSERT_EQ(mInput.GetJoyPadMask(0), 0x10u);
    Queue(0)->IO_SetConnected(false);
    // The UP arrives after the pad is gone. It must add no bit of its own, and the ACCEPT bit 0x10
    // held from before must drop too.
    Queue(0)->ReceiveAction(ActionData{FRONTENDACTION_UP, 0, 1.0f});
    mInput.HandleJoy();
    EXPECT_EQ(mInput.GetJoyPadMask(0), 0u);
}

TEST_F(JoyInput, PortsBeyondTheTwoQueuesAreRefusedAndPortFourIsBoth)
{
    cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, true);
    EXPECT_FALSE(Queue(0)->IsEnabled());
    EXPECT_FALSE(Queue(1)->IsEnabled());
    // Both queues are off at this point, so an out-of-range port that was clamped or taken for all
    // ports would show as an enabled queue.
    cFEngJoyInput::JoyEnable(3, true);
    cFEngJoyInput::JoyEnable(-1, true);
    EXPECT_FALSE(cFEngJoyInput::IsJoyEnabled(0) || cFEngJoyInput::IsJoyEnabled(1));
    EXPECT_FALSE(cFEngJoyInput::IsJoyEnabled(3));
    cFEngJoyInput::JoyEnable(1, false);
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(1));
    EXPECT_FALSE(cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll)) << "both must be";
    cFEngJoyInput::JoyEnable(cFEngJoyInput::kPortAll, true);
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll));
    cFEngJoyInput::SetRequiredJoy(2, true);
    EXPECT_FALSE(cFEngJoyInput::IsJoyRequired(2));
}

TEST_F(JoyInput, APlugInSplitScreenEnablesBothPlayersQueues)
{
    Queue(0)->IO_SetConnected(false);
    Queue(1)->IO_SetConnected(false);
    // This pass records both pads as gone, so the reconnection further down is seen as a change.
    mInput.HandleJoy();
    cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, false);
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    Queue(1)->IO_SetConnected(true); // the second player's pad comes back
    mInput.HandleJoy();
    // Port 0 is enabled although its own pad is still unplugged: in split screen one pad coming
    // back wakes both players' queues.
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(0));
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(1));

    // One player: only the port itself.
    cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, false);
    Sim::Internal::mUserMode = Sim::USER_SINGLE;
    Queue(0)->IO_SetConnected(true);
    mInput.HandleJoy();
    EXPECT_TRUE(cFEngJoyInput::IsJoyEnabled(0));
    // Port 1 has been connected since the split-screen part, yet stays disabled because the change
    // was on port 0.
    EXPECT_FALSE(cFEngJoyInput::IsJoyEnabled(1));
}

TEST_F(JoyInput, PortsAndPadBitsMapBothWays)
{
    // Ports 0 to 3 map to 1 << port and anything else to 0. Port 31 is in the list because a bare
    // shift would give it a bit.
    const unsigned long bits[] = {1, 2, 4, 8, 0, 0, 0};
    const int ports[] = {0, 1, 2, 3, 4, -1, 31};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FEngMapJoyportToJoyParam(ports[i]), bits[i]) << ports[i];
    // With several bits set the lowest wins: 0x6 holds ports 1 and 2 and gives 1. Bits above port
    // 3 are not looked at, so 0x10 gives -1 just as 0 does.
    EXPECT_EQ(FEngMapJoyParamToJoyport(0x6), 1);
    EXPECT_EQ(FEngMapJoyParamToJoyport(0x8), 3);
    EXPECT_EQ(FEngMapJoyParamToJoyport(0x10), -1);
    EXPECT_EQ(FEngMapJoyParamToJoyport(0), -1);
}

TEST_F(JoyInput, AMissingPadRaisesTheControllerErrorInARaceOnly)
{
    testsupport::FEngQueueRig fe; // the unplugged screen's package is loaded
    // Set again once the rig exists, so the static calls below surely reach this test's input.
    cFEngJoyInput::mInstance = &mInput;
    Queue(0)->IO_SetConnected(false);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    EXPECT_FALSE(mInput.CheckUnplugged());
    EXPECT_FALSE(FEManager::Get()->WaitingForControllerError()) << "the front end needs no pad";
    EXPECT_FALSE(cFEngJoyInput::IsJoyRequired(0));
    FEManager::Get()->bAllowControllerError = true;
    EXPECT_TRUE(mInput.CheckUnplugged()) << "unless a screen allowed controller errors";
    // The error just raised is cleared and the permission withdrawn, so that the one expected
    // below can come from racing alone.
    FEManager::Get()->ClearControllerError(cFEngJoyInput::kPortAll);
    FEManager::Get()->bAllowControllerError = false;

    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    EXPECT_TRUE(mInput.CheckUnplugged());
    EXPECT_TRUE(FEManager::Get()->bWantControllerError[0]);
    EXPECT_TRUE(cFEngJoyInput::IsJoyRequired(0));
    Queue(0)->IO_SetConnected(true);
    // The call that raises the error also takes it back once the pad is connected, with no
    // HandleJoy in between.
    EXPECT_FALSE(mInput.CheckUnplugged());
    EXPECT_FALSE(FEManager::Get()->bWantControllerError[0]) << "the pad is back, nothing is shown";
}

// A port that never had a pad in this run (a headless race with no pads) raises no error; once
// its pad has been seen, pulling it does.
TEST_F(JoyInput, OnlyAPadSeenThisRunCanBePulledOut)
{
    testsupport::FEngQueueRig fe;
    // Unlike mInput, this one has had no pad connected and no HandleJoy, so its empty ports do not
    // count as pulled out.
    cFEngJoyInput fresh;
    cFEngJoyInput::mInstance = &fresh;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    EXPECT_FALSE(fresh.CheckUnplugged());
    EXPECT_FALSE(FEManager::Get()->WaitingForControllerError());
    fresh.GetQueue(0)->IO_SetConnected(true);
    fresh.HandleJoy();
    fresh.GetQueue(0)->IO_SetConnected(false);
    // Connecting and pulling need a HandleJoy each: the first notes the pad, the second finds it
    // missing and raises the error without a call to CheckUnplugged.
    fresh.HandleJoy();
    EXPECT_TRUE(FEManager::Get()->bWantControllerError[0]);
    FEManager::Get()->ClearControllerError(cFEngJoyInput::kPortAll);
    // fresh is destroyed when the test body ends, so the static pointer has to leave it before
    // then.
    cFEngJoyInput::mInstance = &mInput;
}

TEST(ButtonNames, EachTableRowFollowsItsConfigurations)
{
    // The tables are indexed by row and then by configuration. The lookup takes them the other way
    // round: configuration 2, row 3 and port 0 read entry [3][2].
    for (int config = 0; config < kNumControllerConfigs; ++config)
    {
        EXPECT_EQ(ButtonNameHashesPad[1][config], ButtonNameHashesPad[1][0]);
        EXPECT_EQ(ButtonNameHashesWheel[5][config], 0u) << "a wheel offers nothing for row 6";
        if (config > 0)
            EXPECT_EQ(ButtonNameHashesWheel[6][config], 0u);
    }
    EXPECT_NE(ButtonNameHashesWheel[6][0], 0u);
    EXPECT_EQ(FindButtonNameHashForFEString(2, 3, 0), ButtonNameHashesPad[3][2]) << "no wheel on the port";
}
} // namespace feng_joy_input_test
