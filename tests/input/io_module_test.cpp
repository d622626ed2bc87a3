/*
 * Runs the input module frame by frame with fake pads and checks which actions reach the queues
 * when a pad is pulled, plugged back in or pressed. A frame is one Update call, which reads the
 * installed devices and fills the queues; draining a queue afterwards leaves the next check with
 * what later frames added. The first three tests compare a required queue, no required queue and a
 * disabled one, because a required queue whose pad is gone also holds back queues on other ports.
 * The rest cover the time stamp of the last input and questions about single ports.
 */
#include "input/io_module.h"

#include "attrib/attrib_key.h"
#include "input/action_queue.h"
#include "support/input_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> DrainIds(ActionQueue &queue)
{
    std::vector<int> ids;
    for (; !queue.IsEmpty(); queue.PopAction())
        ids.push_back(queue.GetAction().ID());
    return ids;
}

// Two pads whose "A" gives FRONTENDACTION_ACCEPT through the "fe" collection.
class IOModuleTest : public ::testing::Test
{
  protected:
    IOModuleTest()
        : vault({{"fe", {{"FRONTENDACTION_ACCEPT", "A", kPress, 0.0f, 0.0f}}}}), pad0(0, {"A"}), pad1(1, {"A"}),
          devices({&pad0, &pad1})
    {
    }

    void Frame() { IOModule::GetIOModule()->Update(); }
    static unsigned int Fe() { return Attrib::StringToKey("fe"); }

    testsupport::ControllerVault vault;
    testsupport::TestInputDevice pad0, pad1;
    // Holds pointers to both pads, so it is declared after them: members are destroyed in reverse
    // order, and the pads outlive their installation.
    testsupport::InstalledDevices devices;
};
} // namespace

TEST_F(IOModuleTest, PullingTheRequiredPadFlushesUnplugsAndFreezesOtherQueues)
{
    ActionQueue required(0, Fe(), "player", true);
    ActionQueue menu0(0, Fe(), "menu 0", false);
    ActionQueue menu1(1, Fe(), "menu 1", false);
    Frame(); // the first check sees every pad plugged
    EXPECT_EQ(DrainIds(required), std::vector<int>{ACTION_PLUGGED});
    EXPECT_EQ(DrainIds(menu1), std::vector<int>{ACTION_PLUGGED});
    DrainIds(menu0);

    pad0.SetConnected(false);
    // Pressed in the same frame as the pull, to show that the pull takes precedence over fresh
    // input on the other port.
    pad1.Set("A", 1.0f);
    Frame();
    EXPECT_TRUE(IOModule::GetIOModule()->CheckUnplugged());
    EXPECT_EQ(DrainIds(required), std::vector<int>{ACTION_UNPLUGGED});
    EXPECT_EQ(DrainIds(menu0), std::vector<int>{ACTION_UNPLUGGED});
    // Flushed, and not updated: the press on pad 1 never arrives.
    EXPECT_EQ(DrainIds(menu1), std::vector<int>{ACTION_FLUSH});
    EXPECT_EQ(pad1.Current("A"), 0.0f); // every scalar zeroed on the change
    EXPECT_EQ(IOModule::GetIOModule()->IsUnplugged(), 1u);
    // A second frame in the unplugged state adds no further flush; menu1 just stays frozen
    // although "A" is still held.
    Frame();
    EXPECT_TRUE(menu1.IsEmpty());

    pad0.SetConnected(true);
    Frame();
    EXPECT_EQ(DrainIds(required), std::vector<int>{ACTION_PLUGGED});
    EXPECT_EQ(DrainIds(menu0), std::vector<int>{ACTION_PLUGGED});
    EXPECT_EQ(DrainIds(menu1), std::vector<int>{ACTION_FLUSH});
    // The re-plug zeroed the scalars, so the button still held is pressed anew by the next reading.
    Frame();
    EXPECT_EQ(DrainIds(menu1), std::vector<int>{FRONTENDACTION_ACCEPT});
}

TEST_F(IOModuleTest, WithoutARequiredQueueUnpluggingOnlyFollowsThePad)
{
    ActionQueue menu0(0, Fe(), "menu 0", false);
    ActionQueue menu1(1, Fe(), "menu 1", false);
    Frame();
    DrainIds(menu0);
    DrainIds(menu1);
    pad0.SetConnected(false);
    // The same pull and press as in the test above, but with no required queue the press on pad 1
    // gets through.
    pad1.Set("A", 1.0f);
    Frame();
    EXPECT_FALSE(IOModule::GetIOModule()->CheckUnplugged());
    EXPECT_EQ(DrainIds(menu0), std::vector<int>{ACTION_UNPLUGGED});
    EXPECT_EQ(DrainIds(menu1), std::vector<int>{FRONTENDACTION_ACCEPT});
    EXPECT_FALSE(menu0.IsConnected());
}

TEST_F(IOModuleTest, DisabledQueuesAreNotRequiredAndUpdatingCanBeSwitchedOff)
{
    ActionQueue required(0, Fe(), "player", true);
    required.Enable(false);
    Frame();
    pad0.SetConnected(false);
    Frame();
    EXPECT_FALSE(IOModule::GetIOModule()->CheckUnplugged());
    // Nothing was drained between the two frames, so this list covers both and holds the unplug
    // action alone.
    EXPECT_EQ(DrainIds(required), std::vector<int>{ACTION_UNPLUGGED});

    IOModule::GetIOModule()->EnableUpdating(false);
    pad0.SetConnected(true);
    Frame();
    EXPECT_TRUE(required.IsEmpty());
}

TEST_F(IOModuleTest, ChangedInputStampsTheRealTime)
{
    RealTimer = Timer(1234);
    Frame();
    // Later checks compare with this reading instead of 1234, so the test does not depend on
    // whether the first frame counts as input.
    const Timer before = IOModule::GetIOModule()->GetLastTimeAnyInputRecieved();
    RealTimer = Timer(5000);
    Frame(); // nothing moved
    EXPECT_EQ(IOModule::GetIOModule()->GetLastTimeAnyInputRecieved(), before);
    pad1.Set("A", 0.02f); // within the noise threshold
    Frame();
    EXPECT_EQ(IOModule::GetIOModule()->GetLastTimeAnyInputRecieved(), before);
    pad1.Set("A", 1.0f);
    Frame();
    EXPECT_EQ(IOModule::GetIOModule()->GetLastTimeAnyInputRecieved(), Timer(5000));
}

TEST(IOModule, WheelQuestionOnlyForPortsInUse)
{
    testsupport::TestInputDevice pad(0, {"A"}), wheel(2, {"W_LEFT"});
    wheel.SetWheel(true);
    testsupport::InstalledDevices devices({&pad, nullptr, &wheel});
    EXPECT_FALSE(IsJoystickTypeWheel(JOYSTICK_PORT1));
    EXPECT_FALSE(IsJoystickTypeWheel(JOYSTICK_PORT2)); // an empty slot
    EXPECT_TRUE(IsJoystickTypeWheel(JOYSTICK_PORT3));
    EXPECT_FALSE(IsJoystickTypeWheel(JOYSTICK_PORT_NONE));
    EXPECT_FALSE(IsJoystickTypeWheel(JOYSTICK_PORT_ALL));
    EXPECT_EQ(IOModule::GetIOModule()->GetDevice(1), nullptr);
    // The empty slot counts too: two devices and one null give 3.
    EXPECT_EQ(IOModule::GetIOModule()->GetNumDevices(), 3);
}
