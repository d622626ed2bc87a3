/*
 * Checks a timer that reads the global simulation clock and an event timer that is advanced by
 * Update() and posts a message when its elapsed time reaches the interval. The first fixture sets
 * the clock directly. The second builds on it, registers a static handler on the "Gameplay" port
 * and drains the event queue after each update to collect the names delivered. The last test also
 * takes an event timer through its big-endian saved record and back.
 */
#include "gameplay/gtimer.h"

#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "sim/sim_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Simulation time is set directly; the test puts back what it found.
class GTimerTest : public testing::Test
{
  protected:
    void SetUp() override { mSavedTime = Sim::Internal::mTime; }
    void TearDown() override { Sim::Internal::mTime = mSavedTime; }
    static void At(float seconds) { Sim::Internal::mTime = seconds; }

    float mSavedTime = 0.0f;
};

TEST_F(GTimerTest, CountsOnlyWhileRunningAndResetKeepsTheRunningState)
{
    GTimer timer;
    // Running from 10 to 12 stores 2 s, the stopped stretch up to 20 adds nothing, and 20 to 21
    // brings the total to 3.
    At(10.0f);
    timer.Start();
    At(12.0f);
    timer.Stop();
    At(20.0f);
    EXPECT_FLOAT_EQ(timer.GetTime(), 2.0f) << "stopped: nothing counted";
    timer.Start();
    At(21.0f);
    EXPECT_FLOAT_EQ(timer.GetTime(), 3.0f);
    timer.Start();
    EXPECT_FLOAT_EQ(timer.GetTime(), 3.0f) << "starting a running timer keeps its time";

    At(21.5f);
    // The value given replaces the time counted so far. The timer goes on running from 21.5, so at
    // 22.5 it reads 5 + 1 = 6.
    timer.Reset(5.0f);
    At(22.5f);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.GetTime(), 6.0f) << "a reset counts on from its own moment";

    // Unlike Reset(), SetTime() stops a running timer, so moving the clock to 30 leaves 1.5
    // unchanged.
    timer.SetTime(1.5f);
    At(30.0f);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FLOAT_EQ(timer.GetTime(), 1.5f);
    timer.Reset(4.0f);
    At(31.0f);
    EXPECT_FALSE(timer.IsRunning()) << "Reset does not start a stopped timer";
    EXPECT_FLOAT_EQ(timer.GetTime(), 4.0f);
}

// Listens on "Gameplay" for the timers' messages and keeps the name each one carried.
class GEventTimerTest : public GTimerTest
{
  protected:
    void SetUp() override
    {
        GTimerTest::SetUp();
        Vexil::System::Init();
        EventManager::Init();
        // The list is static and outlives a fixture, so names from an earlier test have to be
        // removed.
        sNames.clear();
        mKey = Vexil::Handler(&OnTimer)._AddToPort(UCrc32("Gameplay"));
        // The message holds a 32-bit address of the name: the timer lives in game memory.
        mTimer = std::make_unique<GEventTimer>();
    }
    void TearDown() override
    {
        // Queued messages point into the timer's name, so they are drained while the timer still
        // exists and before the handler goes.
        EventManager::RunEvents();
        Vexil::Handler::Destroy(mKey);
        mTimer.reset();
        GTimerTest::TearDown();
    }
    // Keeps the pointer, not a copy of the text. A test can then compare addresses, but the
    // entries are good only as long as the timer lives.
    static void OnTimer(const MNotifyTimer &message) { sNames.push_back(message.GetName()); }
    // Updates once and drains; the names delivered by that update.
    std::vector<const char *> Update(float dt)
    {
        sNames.clear();
        mTimer->Update(dt);
        // The handler runs during this drain, so the names have to be read after it.
        EventManager::RunEvents();
        return sNames;
    }

    static inline std::vector<const char *> sNames;
    Vexil::_h_HHANDLER__ *mKey = nullptr;
    std::unique_ptr<GEventTimer> mTimer;
};

TEST_F(GEventTimerTest, FiresOncePerUpdateAndCarriesTheRemainder)
{
    mTimer->SetName("lap");
    EXPECT_TRUE(Update(5.0f).empty()) << "a stopped timer counts nothing";
    EXPECT_FLOAT_EQ(mTimer->GetElapsed(), 0.0f);

    mTimer->Start();
    // The interval starts at 1. An update of 2.5 spans two intervals but fires once and takes off
    // one, leaving 1.5. An update of 0 then fires again and leaves 0.5; another 0.25 makes 0.75,
    // which is short of 1.
    const std::vector<const char *> fired = Update(2.5f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], mTimer->GetName()) << "the message points at the timer's own name";
    EXPECT_FLOAT_EQ(mTimer->GetElapsed(), 1.5f);
    EXPECT_EQ(Update(0.0f).size(), 1u);
    EXPECT_FLOAT_EQ(mTimer->GetElapsed(), 0.5f);
    EXPECT_TRUE(Update(0.25f).empty());
    mTimer->Start();
    EXPECT_FLOAT_EQ(mTimer->GetElapsed(), 0.0f) << "starting a running timer counts again from 0";

    mTimer->SetInterval(0.5f);
    EXPECT_TRUE(mTimer->IsRunning()) << "a new interval restarts the count, not the timer";
    EXPECT_FLOAT_EQ(mTimer->GetElapsed(), 0.0f);
    EXPECT_TRUE(Update(0.25f).empty());
    // 0.25 and 0.5 are exact in binary, so the sum equals the interval and tests the boundary
    // itself.
    EXPECT_EQ(Update(0.25f).size(), 1u) << "elapsed reaching the interval fires";

    mTimer->SetInterval(0.0f);
    EXPECT_EQ(Update(0.0f).size(), 1u);
    EXPECT_EQ(Update(0.0f).size(), 1u) << "interval 0 fires on every update";
    mTimer->Stop();
    EXPECT_TRUE(Update(1.0f).empty());
    EXPECT_FLOAT_EQ(mTimer->GetElapsed(), 0.0f);
}

TEST_F(GEventTimerTest, NamesKeepEighteenCharactersAndSurviveTheSavedRecord)
{
    // The name is cut after "r", and the hash is taken of the kept part, not of the string passed
    // in.
    mTimer->SetName("abcdefghijklmnopqrstuvwxy"); // 25 characters
    EXPECT_STREQ(mTimer->GetName(), "abcdefghijklmnopqr");
    EXPECT_EQ(mTimer->GetNameHash(), bStringHash("abcdefghijklmnopqr"));

    mTimer->SetInterval(2.0f);
    mTimer->Start();
    // 0.75 stays below the interval of 2, so nothing fires and the whole elapsed time is there to
    // be saved.
    mTimer->Update(0.75f);
    SavedTimerInfo saved;
    mTimer->Serialize(saved);
    unsigned char bytes[SavedTimerInfo::kBytes];
    // The fill makes bytes that Write() leaves out visible, as a wrong field or a missing
    // terminator after the name.
    memset(bytes, 0xEE, sizeof(bytes));
    saved.Write(bytes);
    // Big-endian fields at fixed offsets: 2.0f, 1, 0.75f, then the name.
    const unsigned char head[12] = {0x40, 0x00, 0x00, 0x00, 0, 0, 0, 1, 0x3F, 0x40, 0x00, 0x00};
    EXPECT_EQ(memcmp(bytes, head, sizeof(head)), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes + 12), "abcdefghijklmnopqr");

    SavedTimerInfo loaded;
    loaded.Read(bytes);
    GEventTimer *restored = new GEventTimer();
    restored->Deserialize(loaded);
    EXPECT_EQ(restored->GetInterval(), 2.0f);
    EXPECT_TRUE(restored->IsRunning());
    EXPECT_EQ(restored->GetElapsed(), 0.75f);
    EXPECT_STREQ(restored->GetName(), "abcdefghijklmnopqr");
    EXPECT_EQ(restored->GetNameHash(), mTimer->GetNameHash()) << "the hash is computed again";

    // A record from a damaged save: no terminator anywhere in its name.
    memset(bytes + 12, 'z', 20);
    // All 20 name bytes are now "z". The loaded name must still be cut to 18 characters and
    // terminated, the same limit SetName() keeps.
    loaded.Read(bytes);
    restored->Deserialize(loaded);
    EXPECT_STREQ(restored->GetName(), "zzzzzzzzzzzzzzzzzz");
    // For this timer a reset means the initial state: stopped, interval 1, empty name and hash 0.
    // GTimer::Reset(), by contrast, keeps the running state.
    restored->Reset();
    EXPECT_FALSE(restored->IsRunning());
    EXPECT_EQ(restored->GetInterval(), 1.0f);
    EXPECT_EQ(restored->GetNameHash(), 0u);
    EXPECT_STREQ(restored->GetName(), "");
    delete restored;
}
} // namespace
