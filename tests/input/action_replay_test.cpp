#include "input/action_queue.h"

#include "attrib/attrib_key.h"
#include "data/file_fixture.h"
#include "input/io_module.h"
#include "input/joylog.h"
#include "support/input_fixture.h"
#include "support/joylog_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Queues and a pad on port 0 over the input recording in a memory file system. A frame runs the
// input module; the log holds every action the queues received, frame by frame.
class ActionReplayTest : public testsupport::FileLayerTest
{
  protected:
    ActionReplayTest()
        : vault({{"fe",
                  {{"FRONTENDACTION_ACCEPT", "A", kPress, 0.0f, 0.0f},
                   {"FRONTENDACTION_LEFT", "L", kUpdate, 0.1f, 0.0f}}}}),
          pad(0, {"A", "L"}), devices({&pad})
    {
    }
    void SetUp() override
    {
        FileLayerTest::SetUp();
        EnableJoylog = 1;
    }
    void TearDown() override
    {
        ShutdownJoylog();
        EnableJoylog = 0;
        FileLayerTest::TearDown();
    }
    Bytes Capture() { return mem.Get(JOYLOG_CAPTURE_FILENAME); }
    void PutReplay(const Bytes &bytes)
    {
        bFileFlushCachedFiles();
        mem.Put(JOYLOG_REPLAY_FILENAME, bytes);
    }

    void Frame(std::vector<std::string> &log, int frame, ActionQueue &player, ActionQueue &menu)
    {
        IOModule::GetIOModule()->Update();
        for (ActionQueue *q : {&player, &menu})
            for (; !q->IsEmpty(); q->PopAction())
                log.push_back(std::to_string(frame) + " " + q->GetName() + " " +
                              getActionIDString(q->GetAction().ID()) + " " + std::to_string(q->GetAction().Data()));
    }
    // Runs frames of the pad: press A on frame 2, move L on 3 and 4, release on 6.
    std::vector<std::string> Run()
    {
        const unsigned int fe = Attrib::StringToKey("fe");
        ActionQueue player(0, fe, "player", true), menu(0, fe, "menu", false);
        std::vector<std::string> log;
        const float a[] = {0, 0, 1, 1, 1, 1, 0, 0};
        const float l[] = {0, 0, 0, 0.55f, 1, 1, 1, 0};
        for (int frame = 0; frame < 8; ++frame)
        {
            pad.Set("A", a[frame]);
            pad.Set("L", l[frame]);
            Frame(log, frame, player, menu);
        }
        return log;
    }

    testsupport::ControllerVault vault;
    testsupport::TestInputDevice pad;
    testsupport::InstalledDevices devices;
};

int CountEndOfFrameMarks(const Bytes &capture)
{
    int marks = 0;
    for (size_t i = 0; i + 1 < capture.size(); i += 1 + (capture[i] >> 4))
        marks += capture[i] == 0x12 && capture[i + 1] == 0xFF;
    return marks;
}
} // namespace

TEST_F(ActionReplayTest, ARecordingDrivesTheQueuesAsTheLivePadDid)
{
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    const std::vector<std::string> live = Run();
    Joylog::Shutdown();
    const Bytes capture = Capture();
    EXPECT_EQ(CountEndOfFrameMarks(capture), 8);
    ASSERT_GE(live.size(), 4u);
    EXPECT_EQ(live[0], "0 player ACTION_PLUGGED 0.000000");

    PutReplay(capture);
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    RealTimer = Timer(777);
    // The pad moves as it did, but is not read: reading it too would double every action.
    const std::vector<std::string> replayed = Run();
    EXPECT_EQ(replayed, live);
    EXPECT_FALSE(Joylog::IsReplaying()); // the end of the data ends the replay
    EXPECT_NE(IOModule::GetIOModule()->GetLastTimeAnyInputRecieved(), Timer(777));
}

TEST_F(ActionReplayTest, ARecordingCutInsideAFrameHandsOverToLiveInputThere)
{
    const unsigned int fe = Attrib::StringToKey("fe");
    ActionQueue player(0, fe, "player", true), menu(0, fe, "menu", false);
    std::vector<std::string> log;
    Frame(log, 0, player, menu); // live: both queues see the pad plugged
    log.clear();

    testsupport::JoylogWriter w;
    // Triples for no queue, of no action or with no number are read in full and dropped.
    w.Value(JOYLOG_CHANNEL_JOYEVENTS, 7, 8)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, FRONTENDACTION_START, 8)
        .Float(JOYLOG_CHANNEL_JOYEVENTS, 1.0f)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, static_cast<uint32_t>(menu.GetUniqueID()), 8)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, 200, 8) // no such action
        .Float(JOYLOG_CHANNEL_JOYEVENTS, 1.0f)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, static_cast<uint32_t>(menu.GetUniqueID()), 8)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, GAMEACTION_GAS, 8)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, 0x7FC00000u, 32) // not a number
        .Value(JOYLOG_CHANNEL_JOYEVENTS, static_cast<uint32_t>(menu.GetUniqueID()), 8)
        .Value(JOYLOG_CHANNEL_JOYEVENTS, FRONTENDACTION_CANCEL, 8)
        .Float(JOYLOG_CHANNEL_JOYEVENTS, 1.0f); // no end-of-frame mark
    PutReplay(w.Data());
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    pad.Set("A", 1.0f);
    Frame(log, 1, player, menu);
    EXPECT_FALSE(Joylog::IsReplaying());
    // The recorded action, then the live pad's in the same frame.
    const std::vector<std::string> expected = {"1 player FRONTENDACTION_ACCEPT 1.000000",
                                               "1 menu FRONTENDACTION_CANCEL 1.000000",
                                               "1 menu FRONTENDACTION_ACCEPT 1.000000"};
    EXPECT_EQ(log, expected);
}
