/*
 * Feeds a queue by hand through ReceiveAction and through its connect, flush and enable calls,
 * then reads the result from the front until nothing is left. The first tests cover one queue's
 * ring and its rules for taking an action. The later ones cover the list in which queues register
 * themselves; it is shared by the whole process, so a queue left alive by an earlier test would
 * shift the ids and counts checked here.
 */
#include "input/action_queue.h"

#include "base/string_hash.h"
#include "input/io_module.h"
#include "support/input_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Pops every queued action.
std::vector<ActionData> Drain(ActionQueue &queue)
{
    std::vector<ActionData> actions;
    while (!queue.IsEmpty())
    {
        // Id, slot and data are copied while the action is still at the front, before PopAction
        // takes it away.
        ActionRef a = queue.GetAction();
        actions.push_back({a.ID(), a.Slot(), a.Data()});
        queue.PopAction();
    }
    return actions;
}

// A queue on port 0 whose port holds no device: it takes only what it is sent.
struct UnmappedQueue : public ::testing::Test
{
    // Declared before the queue, so the device set is in place when the queue is built and still
    // there when it is destroyed.
    testsupport::InstalledDevices devices{{}};
    ActionQueue queue{0, 0, "test", false};
};
} // namespace

TEST(ActionIds, NamesAndConfigKeysAreTheSystems)
{
    EXPECT_STREQ(getActionIDString(GAMEACTION_STEERLEFT), "GAMEACTION_STEERLEFT");
    EXPECT_STREQ(getActionIDString(ICEACTION_SHUTTLE_SPEED_INC), "ICEACTION_SHUTTLE_SPEED_INC");
    EXPECT_STREQ(getActionIDString(ACTION_FLUSH), "ACTION_FLUSH");
    // The end marker is no action and has a null name, so code that prints names has to allow for
    // null.
    EXPECT_EQ(getActionIDString(MAX_ACTIONID), nullptr);
    EXPECT_EQ(stringhash32("fe"), ActionQueueConfig::kFrontEnd);
    EXPECT_EQ(stringhash32("drive_analog"), ActionQueueConfig::kDriveAnalog);
    EXPECT_EQ(stringhash32("hud_analog"), ActionQueueConfig::kHudAnalog);
}

TEST_F(UnmappedQueue, FiftyFirstActionDropsTheOldest)
{
    // The data is the send number, so a value read back tells which action survived. Send 51 still
    // returns true: it pushes out value 0 and leaves 1 to 50.
    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(queue.ReceiveAction({GAMEACTION_GAS, 0, static_cast<float>(i)}));
    EXPECT_EQ(queue.Size(), 50);
    EXPECT_EQ(queue.GetAction().Data(), 1.0f);
    std::vector<ActionData> actions = Drain(queue);
    ASSERT_EQ(actions.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(actions[i].data, static_cast<float>(i + 1));
    EXPECT_TRUE(queue.GetAction().IsNull());
    queue.PopAction(); // popping an empty ring changes nothing
    EXPECT_EQ(queue.Size(), 0);
}

TEST_F(UnmappedQueue, PlugAndUnplugFlushAndQueueOnlyTheirAction)
{
    queue.ReceiveAction({GAMEACTION_GAS, 0, 0.5f});
    queue.IO_SetConnected(true);
    EXPECT_TRUE(queue.IsConnected());
    std::vector<ActionData> plugged = Drain(queue);
    ASSERT_EQ(plugged.size(), 1u);
    EXPECT_EQ(plugged[0].id, ACTION_PLUGGED);

    queue.ReceiveAction({GAMEACTION_GAS, 0, 0.5f});
    queue.ReceiveAction({GAMEACTION_BRAKE, 0, 1.0f});
    queue.IO_SetConnected(false);
    queue.IO_SetConnected(false); // no change: nothing more
    EXPECT_FALSE(queue.IsConnected());
    std::vector<ActionData> unplugged = Drain(queue);
    ASSERT_EQ(unplugged.size(), 1u);
    EXPECT_EQ(unplugged[0].id, ACTION_UNPLUGGED);
    EXPECT_EQ(unplugged[0].slot, 0);
}

TEST_F(UnmappedQueue, RefusesActionsOfOtherPortsAndDisablingFlushes)
{
    // The second field is the slot, which must equal the queue's port. Slot 1 is refused on port
    // 0, and the result tells the sender.
    EXPECT_FALSE(queue.ReceiveAction({GAMEACTION_GAS, 1, 1.0f}));
    EXPECT_TRUE(queue.ReceiveAction({GAMEACTION_GAS, 0, 1.0f}));
    queue.Enable(true); // no change: kept
    EXPECT_EQ(queue.Size(), 1);
    queue.Enable(false);
    EXPECT_FALSE(queue.IsEnabled());
    EXPECT_EQ(queue.Size(), 0);
    // The queue is still disabled here, yet IO_Flush leaves its own ACTION_FLUSH to be read.
    queue.IO_Flush();
    std::vector<ActionData> flushed = Drain(queue);
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_EQ(flushed[0].id, ACTION_FLUSH);
}

TEST(ActionQueue, WithoutAPortIsNeverConnectedAndAcceptsNothing)
{
    ActionQueue queue(false);
    EXPECT_EQ(queue.GetPort(), -1);
    EXPECT_STREQ(queue.GetName(), "Unnamed");
    queue.IO_SetConnected(true);
    queue.IO_Flush();
    EXPECT_FALSE(queue.IsConnected());
    // Slot -1 equals the port of -1, so the refusal comes from having no port and not from a
    // mismatch.
    EXPECT_FALSE(queue.ReceiveAction({GAMEACTION_GAS, -1, 1.0f}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ActionQueue, UniqueIdsTakeTheLowestFreeNumber)
{
    ASSERT_EQ(ActionQueue::GetList().size(), 0u);
    auto first = std::make_unique<ActionQueue>(false);
    ActionQueue second(false), third(false);
    EXPECT_EQ(first->GetUniqueID(), 0);
    EXPECT_EQ(second.GetUniqueID(), 1);
    EXPECT_EQ(third.GetUniqueID(), 2);
    first.reset();
    // Ids 1 and 2 are still in use, so 0 is given again. An id is therefore no index into the
    // list: this queue has id 0 but stands at index 2.
    ActionQueue fourth(false);
    EXPECT_EQ(fourth.GetUniqueID(), 0);
    EXPECT_EQ(ActionQueue::FindActionQueue(2), &third);
    EXPECT_EQ(ActionQueue::FindActionQueue(1), &second);
    // Registration order is creation order.
    ASSERT_EQ(ActionQueue::GetList().size(), 3u);
    EXPECT_EQ(ActionQueue::GetList()[2], &fourth);
}

TEST(ActionQueue, RegistryRefusesTheTwentyFirstQueue)
{
    testsupport::InstalledDevices devices{{}};
    std::vector<std::unique_ptr<ActionQueue>> queues;
    for (unsigned int i = 0; i < UTL::Limits::kActionQueues; ++i)
        queues.push_back(std::make_unique<ActionQueue>(0, 0, "listed", true));
    ActionQueue refused(0, 0, "refused", true);
    EXPECT_EQ(ActionQueue::GetList().size(), UTL::Limits::kActionQueues);
    EXPECT_EQ(refused.GetUniqueID(), -1); // never recorded, never found by a replay
    for (unsigned int i = 0; i < ActionQueue::GetList().size(); ++i)
        EXPECT_NE(ActionQueue::GetList()[i], &refused);
    // Once a place is free again, a new queue is listed and takes the freed id.
    const int freed = queues[5]->GetUniqueID();
    // The id has to be read before this line, which destroys the queue.
    queues.erase(queues.begin() + 5);
    ActionQueue later(false);
    EXPECT_EQ(later.GetUniqueID(), freed);
}
