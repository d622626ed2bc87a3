/*
 * Follows device scalars through a queue's input mapping to the actions that come out. A vault
 * holds named collections of bindings and a test device holds the scalars; a queue brings the two
 * together when it is given a port and a collection key, so both must be in place before it is
 * built. In each frame the device is polled, the queue updates from it, and the drained actions
 * are compared. The tests at the end use the disc's own collections, either with a test pad or by
 * comparing the bindings directly.
 */
#include "input/input_mapping.h"

#include "attrib/attrib_classes.h"
#include "input/action_queue.h"
#include "input/io_module.h"
#include "profile/player_settings.h"
#include "support/hud_disc_writer.h"
#include "support/input_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace input_mapping_test
{

using testsupport::ControllerBinding;
using testsupport::ControllerCollections;

namespace
{
std::vector<ActionData> Drain(ActionQueue &queue)
{
    // Leaves the queue empty, so the next call returns only what has arrived since.
    std::vector<ActionData> actions;
    for (; !queue.IsEmpty(); queue.PopAction())
        actions.push_back({queue.GetAction().ID(), queue.GetAction().Slot(), queue.GetAction().Data()});
    return actions;
}

unsigned int Key(const char *name)
{
    // Queues and player settings refer to a collection by this key, while the tests and the vault
    // use its name.
    return Attrib::StringToKey(name);
}

// A pad on port 0 and a "drive" collection; Frame polls the pad and updates the queue.
class InputMappingTest : public ::testing::Test
{
  protected:
    // Members are built in the order they are declared, so the collection and the pad are there
    // before Open makes the queue. The order of the scalar names fixes their indices, ALX_L 0 and
    // DLeft 1, which the mixed records test checks.
    explicit InputMappingTest(const std::vector<ControllerBinding> &bindings)
        : vault({{"drive", bindings}}), pad(0, {"ALX_L", "DLeft", "A", "R"}), devices({&pad})
    {
    }
    InputMappingTest() : InputMappingTest(std::vector<ControllerBinding>{}) {}

    std::vector<ActionData> Frame()
    {
        // The poll comes first, because the queue reads the values the device holds at that
        // moment.
        pad.PollDevice();
        queue->IO_UpdateFromDevice();
        return Drain(*queue);
    }
    void Open()
    {
        // The queue is made here and not in the constructor, where ASSERT can't be used. A test
        // that wants its own queues simply doesn't call Open. Until it has run, queue is null and
        // Frame must not be called.
        ASSERT_TRUE(vault.IsLoaded());
        queue = std::make_unique<ActionQueue>(0, Key("drive"), "drive", false);
        ASSERT_NE(queue->GetMappings(), nullptr);
    }

    testsupport::ControllerVault vault;
    testsupport::TestInputDevice pad;
    testsupport::InstalledDevices devices;
    // Declared last and so destroyed first, while the devices and the vault it was built from
    // still exist.
    std::unique_ptr<ActionQueue> queue;
};

// The expected value is (scalar - lower) / (1 - upper - lower), held between 0 and 1. With zones
// 0.2 and 0.1 the range is 0.2 to 0.9, so a scalar of 0.55 gives 0.35 / 0.7 = 0.5.
struct DeadZoneCase
{
    float lower, upper, scalar, expected;
};

class DeadZones : public ::testing::TestWithParam<DeadZoneCase>
{
};
} // namespace

// A continuous entry maps [lower, 1 - upper] onto 0..1; an empty range always reads 0.
TEST_P(DeadZones, ContinuousValueIsScaledBetweenTheZones)
{
    const DeadZoneCase c = GetParam();
    testsupport::ControllerVault vault({{"drive", {{"GAMEACTION_GAS", "R", kUpdate, c.lower, c.upper}}}});
    testsupport::TestInputDevice pad(0, {"R"});
    testsupport::InstalledDevices devices({&pad});
    ActionQueue queue(0, Key("drive"), "drive", false);
    // No poll follows, so the value is put in with SetNow and not with Set, which the polling
    // tests use.
    pad.SetNow("R", c.scalar);
    queue.IO_UpdateFromDevice();
    std::vector<ActionData> actions = Drain(queue);
    // One action is expected even where the value is 0. An entry starts with a previous value of
    // -1, so its first reading counts as a change.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].id, GAMEACTION_GAS);
    EXPECT_NEAR(actions[0].data, c.expected, 1e-6f);
}

// The last two rows have no usable range. Zones 0.4 and 0.6 leave a width of 0, which must not be
// divided by, and 0.7 and 0.5 leave -0.2, so even a full scalar reads 0.
INSTANTIATE_TEST_SUITE_P(Input, DeadZones,
                         ::testing::Values(DeadZoneCase{0.2f, 0.1f, 0.2f, 0.0f}, DeadZoneCase{0.2f, 0.1f, 0.9f, 1.0f},
                                           DeadZoneCase{0.2f, 0.1f, 0.55f, 0.5f}, DeadZoneCase{0.2f, 0.1f, 0.1f, 0.0f},
                                           DeadZoneCase{0.4f, 0.6f, 0.9f, 0.0f}, // lower + upper = 1
                                           DeadZoneCase{0.7f, 0.5f, 1.0f, 0.0f}));

class SteerTwice : public InputMappingTest
{
  protected:
    // Two continuous entries feed one action from different scalars. Without dead zones the scalar
    // values arrive unscaled, so the data shows which entry was sent.
    SteerTwice()
        : InputMappingTest({{"GAMEACTION_STEERLEFT", "ALX_L", kUpdate, 0.0f, 0.0f},
                            {"GAMEACTION_STEERLEFT", "DLeft", kUpdate, 0.0f, 0.0f}})
    {
    }
};

TEST_F(SteerTwice, TheLargerOfTwoEntriesWins)
{
    Open();
    pad.Set("ALX_L", 0.3f);
    pad.Set("DLeft", 0.8f);
    // Both entries changed, to 0.3 and 0.8, yet only one action comes out.
    std::vector<ActionData> first = Frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, GAMEACTION_STEERLEFT);
    EXPECT_FLOAT_EQ(first[0].data, 0.8f);
    // Both entries took their values: an unchanged frame sends nothing.
    EXPECT_TRUE(Frame().empty());
    // Only the smaller one moves: still outvoted.
    pad.Set("ALX_L", 0.5f);
    EXPECT_TRUE(Frame().empty());
    // Equal values send twice.
    pad.Set("DLeft", 0.6f);
    // DLeft falls from 0.8 to 0.6 while ALX_L rises from 0.5 to 0.6. Both have changed and neither
    // is smaller than the other, so neither is held back.
    pad.Set("ALX_L", 0.6f);
    std::vector<ActionData> equal = Frame();
    ASSERT_EQ(equal.size(), 2u);
    EXPECT_FLOAT_EQ(equal[0].data, 0.6f);
    EXPECT_FLOAT_EQ(equal[1].data, 0.6f);
}

class Buttons : public InputMappingTest
{
  protected:
    // A feeds both a press and a release entry, so one button shows both edges. R feeds three
    // entries, and because the R test expects exactly one action for each crossing, it also shows
    // that the kCenterControl entry stays silent.
    Buttons()
        : InputMappingTest({{"FRONTENDACTION_ACCEPT", "A", kPress, 0.0f, 0.0f},
                            {"FRONTENDACTION_CANCEL", "A", kRelease, 0.0f, 0.0f},
                            {"GAMEACTION_NOS", "R", kAnalogPress, 0.3f, 0.0f},
                            {"GAMEACTION_RESET", "R", kAnalogRelease, 0.3f, 0.0f},
                            {"GAMEACTION_JUMP", "R", kCenterControl, 0.0f, 0.0f}})
    {
    }
};

TEST_F(Buttons, PressAndReleaseAreEdgesWithoutRepeat)
{
    Open();
    // The press edge falls in frame 1 and the release edge in frame 5. Frame 0 also checks that a
    // button at rest from the start doesn't count as released.
    const float values[] = {0, 1, 1, 1, 1, 0, 0};
    std::vector<std::vector<ActionData>> frames;
    for (float v : values)
    {
        pad.Set("A", v);
        frames.push_back(Frame());
    }
    EXPECT_TRUE(frames[0].empty());
    ASSERT_EQ(frames[1].size(), 1u);
    EXPECT_EQ(frames[1][0].id, FRONTENDACTION_ACCEPT);
    EXPECT_EQ(frames[1][0].data, 1.0f);
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(frames[i].empty()) << "held frame " << i;
    ASSERT_EQ(frames[5].size(), 1u);
    EXPECT_EQ(frames[5][0].id, FRONTENDACTION_CANCEL);
    // A release carries the value the button now has, which is 0, where a press carries 1.
    EXPECT_EQ(frames[5][0].data, 0.0f);
    EXPECT_TRUE(frames[6].empty());
}

TEST_F(Buttons, AnalogPressUsesTheLowerZoneAndCenterControlSendsNothing)
{
    Open();
    // The lower zone of 0.3 is the threshold in both directions: 0.1 stays below it, 0.35 crosses
    // upwards and sends the press, and 0.2 crosses back and sends the release.
    pad.Set("R", 0.1f);
    EXPECT_TRUE(Frame().empty());
    pad.Set("R", 0.35f);
    std::vector<ActionData> pressed = Frame();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].id, GAMEACTION_NOS);
    pad.Set("R", 0.2f);
    std::vector<ActionData> released = Frame();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].id, GAMEACTION_RESET);
}

TEST_F(Buttons, AButtonHeldThroughAFlushGivesNoNewPress)
{
    Open();
    pad.Set("A", 0.0f);
    Frame();
    pad.Set("A", 1.0f);
    ASSERT_EQ(Frame().size(), 1u);
    // Empties the queue but leaves the entries' previous values alone. If those were reset too,
    // the held button would look like a new press in the next frame. Unlike IO_Flush, it queues no
    // action of its own.
    queue->Flush();
    EXPECT_TRUE(Frame().empty()); // still held
    pad.Set("A", 0.0f);
    std::vector<ActionData> released = Frame();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].id, FRONTENDACTION_CANCEL);
}

class MixedRecords : public InputMappingTest
{
  protected:
    // Only three of the six records name a scalar the pad has. The gas record comes first on
    // purpose, since the finished list is not in record order.
    MixedRecords()
        : InputMappingTest({{"GAMEACTION_GAS", "R", kUpdate, 0.0f, 0.0f},
                            {"GAMEACTION_GAS", "W_TRIGGER_RIGHT", kUpdate, 0.0f, 0.0f}, // a wheel's scalar
                            {"GAMEACTION_GAS", "", kUpdate, 0.0f, 0.0f},
                            {"GAMEACTION_STEERLEFT", "DLeft", kPress, 0.0f, 0.0f},
                            {"GAMEACTION_STEERLEFT", "ALX_L", kUpdate, 0.1f, 0.0f},
                            {"GAMEACTION_BRAKE", "W_X", kPress, 0.0f, 0.0f}})
    {
    }
};

TEST_F(MixedRecords, EntriesFollowActionIdsAndDropScalarsTheDeviceLacks)
{
    Open();
    std::vector<InputMapEntry *> entries;
    const bTList<InputMapEntry> &list = queue->GetMappings()->GetEntries();
    // The end of the list is found with EndOfList and not by looking for a null pointer.
    for (InputMapEntry *e = list.GetHead(); !list.EndOfList(e); e = e->GetNext())
        entries.push_back(e);
    ASSERT_EQ(entries.size(), 3u);
    // Entries are grouped by action id, so steering comes before gas. Within one action the record
    // order holds, which puts DLeft ahead of ALX_L.
    EXPECT_EQ(entries[0]->Action, GAMEACTION_STEERLEFT);
    EXPECT_EQ(entries[0]->DeviceScalarIndex, 1); // DLeft
    EXPECT_EQ(entries[0]->UpdateType, kPress);
    EXPECT_EQ(entries[1]->DeviceScalarIndex, 0); // ALX_L, second in the array
    EXPECT_FLOAT_EQ(entries[1]->LowerDZ, 0.1f);
    EXPECT_EQ(entries[2]->Action, GAMEACTION_GAS);
    // No scalar reads -1, so the first update of a continuous entry always sees a change, even at
    // rest.
    EXPECT_EQ(entries[2]->PreviousValue, -1.0f);
}

TEST_F(InputMappingTest, SetPortToTheSameBindingKeepsMappingAndQueue)
{
    Open();
    queue->ReceiveAction({GAMEACTION_GAS, 0, 1.0f});
    InputMapping *mapping = queue->GetMappings();
    // Neither call changes the port or the key, so the mapping must not be rebuilt and the waiting
    // action must not be flushed. Only the name is taken over. A rebuild would also lose the
    // entries' previous values.
    queue->SetPort(0);
    queue->SetConfig(Key("drive"), "again");
    EXPECT_EQ(queue->GetMappings(), mapping);
    EXPECT_EQ(queue->Size(), 1);
    EXPECT_STREQ(queue->GetName(), "again");
}

TEST_F(InputMappingTest, MissingCollectionOrDeviceGivesNoMapping)
{
    ASSERT_TRUE(vault.IsLoaded());
    ActionQueue unknown(0, Key("drive5"), "none", false);
    EXPECT_EQ(unknown.GetMappings(), nullptr);
    ActionQueue noDevice(1, Key("drive"), "port 1", false);
    EXPECT_EQ(noDevice.GetMappings(), nullptr);
    // Such a queue still follows its controller.
    unknown.IO_SetConnected(true);
    // With no mapping there are no scalars to read, so the update adds nothing to the plug action
    // already queued.
    unknown.IO_UpdateFromDevice();
    ASSERT_EQ(unknown.Size(), 1);
    EXPECT_EQ(unknown.GetAction().ID(), ACTION_PLUGGED);
    // Being connected is not enough: without a mapping the queue doesn't count as active.
    EXPECT_FALSE(unknown.IsActive());
}

TEST_F(InputMappingTest, ActivationTimeFollowsPlugAndEnable)
{
    Open();
    // The global timer is set by hand before each step, so a stored time shows which step wrote
    // it.
    RealTimer = Timer(4000);
    queue->IO_SetConnected(true);
    EXPECT_TRUE(queue->IsActive());
    EXPECT_EQ(queue->ActivationTime(), Timer(4000));
    // Plugging in counts as activity and stamps this time as well as the activation time.
    EXPECT_EQ(queue->LastActionTime(), Timer(4000));
    RealTimer = Timer(8000);
    queue->Enable(false);
    // Zero means not active. Enabling again stamps the current time, 8000, and doesn't bring back
    // the old 4000.
    EXPECT_EQ(queue->ActivationTime(), Timer(0));
    queue->Enable(true);
    EXPECT_EQ(queue->ActivationTime(), Timer(8000));
    RealTimer = Timer(9000);
    queue->IO_SetConnected(false);
    EXPECT_EQ(queue->ActivationTime(), Timer(0));
    // An unplug is no activity.
    EXPECT_EQ(ActionQueue::LastAnyActionTime(), Timer(4000));
}

// The disc's driving mappings under the keys the players' settings bind (analog steering on and
// off): the pad's A is the gas, B the brake, and the main stick steers (the cross without analog
// steering), so a scripted pad drives.
TEST(DrivingControls, TheSettingsKeysFindMappingsThatDriveWithThePad)
{
    testsupport::ControllerVault vault(testsupport::DrivingControls());
    ASSERT_TRUE(vault.IsLoaded());
    testsupport::TestInputDevice pad(0, {"ALX_L", "ALX_R", "DLeft", "DRight", "A", "B", "L", "R"});
    testsupport::InstalledDevices devices({&pad});
    // The same pad serves both passes, so each one has to let go of everything at its end or the
    // next queue would start with a button held.
    for (bool analog : {true, false})
    {
        PlayerSettings settings;
        settings.DriveWithAnalog = analog;
        ActionQueue queue(0, settings.GetControllerAttribs(CA_DRIVING, false), "InputPlayer", false);
        ASSERT_NE(queue.GetMappings(), nullptr) << "analog " << analog;
        // The main stick steers with analog steering, the cross without.
        const char *right = analog ? "ALX_R" : "DRight";
        pad.Set("A", 1.0f);
        pad.Set(right, 0.8f);
        pad.PollDevice();
        queue.IO_UpdateFromDevice();
        // Sent values lie between 0 and 1, so -1 stands for an action that never came.
        float gas = -1.0f, steer = -1.0f;
        for (const ActionData &a : Drain(queue))
        {
            if (a.id == GAMEACTION_GAS)
                gas = a.data;
            else if (a.id == GAMEACTION_STEERRIGHT)
                steer = a.data;
        }
        EXPECT_EQ(gas, 1.0f) << "analog " << analog;
        // Checked against a bound and not against 0.8, because dead zones in the disc's mapping
        // may rescale the value.
        EXPECT_GT(steer, 0.7f) << "analog " << analog;
        // Gas and steering are released in the same frame in which B goes down, and may send
        // actions of their own. The loop below therefore looks for the brake among all that
        // arrive.
        pad.Set("A", 0.0f);
        pad.Set(right, 0.0f);
        pad.Set("B", 1.0f);
        pad.PollDevice();
        queue.IO_UpdateFromDevice();
        bool braked = false;
        for (const ActionData &a : Drain(queue))
            braked |= a.id == GAMEACTION_BRAKE && a.data == 1.0f;
        EXPECT_TRUE(braked) << "analog " << analog;
        pad.Set("B", 0.0f);
        pad.PollDevice();
        queue.IO_UpdateFromDevice();
    }
}

// On the disc each button does one thing while driving, in a race and in free roam: of the driving
// and the HUD collections one player's settings bind together (analog steering on and off), no two
// actions share a button, but for a side's steering and its drag lane change, one push of the same
// stick or cross.
TEST(DrivingControls, NoButtonIsBothADrivingAndAHudAction)
{
    ControllerCollections collections = testsupport::DrivingControls();
    collections.merge(testsupport::HudControls());
    // The settings hold keys and the collections are listed by name, so each name is turned into
    // its key until one matches. The result points into collections, which must not change while
    // it is in use, and is null if nothing matches.
    const auto named = [&collections](unsigned int key) -> const std::vector<ControllerBinding> *
    {
        for (const auto &[name, bindings] : collections)
            if (Key(name.c_str()) == key)
                return &bindings;
        return nullptr;
    };
    // These pairs are compared as whole sets, so a third action on a steering button would still
    // fail, as would the left lane change on the button that steers right.
    const std::set<std::string> laneChangeLeft = {"GAMEACTION_STEERLEFT", "GAMEACTION_TURNLEFT"};
    const std::set<std::string> laneChangeRight = {"GAMEACTION_STEERRIGHT", "GAMEACTION_TURNRIGHT"};
    for (bool analog : {true, false})
    {
        PlayerSettings settings;
        settings.DriveWithAnalog = analog;
        const std::vector<ControllerBinding> *drive = named(settings.GetControllerAttribs(CA_DRIVING, false));
        const std::vector<ControllerBinding> *hud = named(settings.GetControllerAttribs(CA_HUD, false));
        ASSERT_NE(drive, nullptr) << "analog " << analog;
        ASSERT_NE(hud, nullptr) << "analog " << analog;
        // A set for each button, so binding the same action twice to one button, or once in each
        // collection, counts as one action.
        std::map<std::string, std::set<std::string>> actionsOf; // by button
        for (const auto *bindings : {drive, hud})
            for (const ControllerBinding &b : *bindings)
                actionsOf[b.scalar].insert(b.action);
        for (const auto &[scalar, actions] : actionsOf)
            EXPECT_TRUE(actions.size() == 1 || actions == laneChangeLeft || actions == laneChangeRight)
                << "analog " << analog << ": " << scalar << " is " << ::testing::PrintToString(actions);
        // The camera and the HUD's engage each have a button.
        EXPECT_TRUE(std::any_of(actionsOf.begin(), actionsOf.end(),
                                [](const auto &a) { return a.second.count("CAMERAACTION_CHANGE") != 0; }));
        EXPECT_TRUE(std::any_of(actionsOf.begin(), actionsOf.end(),
                                [](const auto &a) { return a.second.count("HUDACTION_ENGAGE_EVENT") != 0; }));
    }
}

// The disc's front-end mapping: the C-stick is the right stick in all four directions (the world
// map's cursor, the garage's orbit), and extra button 4, which the world map reads beside it to turn
// its legend into filters, is a button of its own, so pushing the stick down never opens the legend.
TEST(FrontEndControls, TheCStickIsTheRightStickAndButtonFourAButtonOfItsOwn)
{
    testsupport::ControllerVault vault(testsupport::FrontEndControls());
    ASSERT_TRUE(vault.IsLoaded());
    testsupport::TestInputDevice pad(0, {"ARX_L", "ARX_R", "ARY_U", "ARY_D", "Y"});
    testsupport::InstalledDevices devices({&pad});
    ActionQueue queue(0, Key("fe"), "WorldMapMain", false);
    ASSERT_NE(queue.GetMappings(), nullptr);
    const struct
    {
        const char *scalar;
        std::vector<int> actions; // in action-id order
    } rows[] = {
        {"ARX_L", {FRONTENDACTION_RLEFT}},
        {"ARX_R", {FRONTENDACTION_RRIGHT}},
        {"ARY_U", {FRONTENDACTION_RUP, FRONTENDACTION_BUTTON5}},
        {"ARY_D", {FRONTENDACTION_RDOWN}},
        {"Y", {FRONTENDACTION_BUTTON1, FRONTENDACTION_BUTTON4}},
    };
    for (const auto &row : rows)
    {
        // One scalar is pushed at a time and released before the next row, so whatever is sent
        // with a value above 0 belongs to this row.
        pad.Set(row.scalar, 1.0f);
        pad.PollDevice();
        queue.IO_UpdateFromDevice();
        // Only values above 0 are collected, since continuous entries also report scalars at rest
        // on their first update. The drained order follows the action ids, so the whole list can
        // be compared at once.
        std::vector<int> pushed;
        for (const ActionData &a : Drain(queue))
            if (a.data > 0.0f)
                pushed.push_back(a.id);
        EXPECT_EQ(pushed, row.actions) << row.scalar;
        pad.Set(row.scalar, 0.0f);
        pad.PollDevice();
        queue.IO_UpdateFromDevice();
        // Throws away what the release sent, so that the next row starts with an empty queue.
        Drain(queue);
    }
}

} // namespace input_mapping_test
