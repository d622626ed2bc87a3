#include "host/os_alarm.h"
#include "host/os_interrupt.h"
#include "host/os_message.h"
#include "host/os_semaphore.h"
#include "host/os_time.h"

#include "support/own_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr OSTime kPeriod100Hz = OS_TIMER_CLOCK / 100;

// Alarm tests run on the test clock unless they say otherwise; the clock is freed afterwards.
class AlarmTest : public ::testing::Test
{
  protected:
    void SetUp() override { HostTestClockEnable(true); }
    void TearDown() override { HostTestClockEnable(false); }
};

struct Counted
{
    OSAlarm alarm;
    int calls = 0;
    std::vector<OSTime> times;
    BOOL levelInside = -1;
};

Counted *gCounted;

void CountCall(OSAlarm *alarm, OSContext *)
{
    EXPECT_EQ(alarm, &gCounted->alarm);
    ++gCounted->calls;
    gCounted->times.push_back(OSGetTime());
    gCounted->levelInside = OSDisableInterrupts(); // 0: the handler runs with them disabled
}

TEST(OSTimeBase, RateConstantsAndConversions)
{
    EXPECT_EQ(OS_TIMER_CLOCK, 40500000u);
    EXPECT_EQ(__OSBusClock, 162000000u);
    EXPECT_EQ(OSSecondsToTicks(2), 81000000);
    EXPECT_EQ(OSMillisecondsToTicks(10), 405000);
    EXPECT_EQ(OSMicrosecondsToTicks(2), 81);
    EXPECT_EQ(OSTicksToMilliseconds(OSSecondsToTicks(3)), 3000);
}

TEST(OSTimeBase, RunsAtTheConsoleRate)
{
    // Each read of the time base is bracketed by host clock reads, so the span it measures lies
    // between the inner and the outer host span however long the thread is held up between reads.
    using Clock = std::chrono::steady_clock;
    auto h0 = Clock::now();
    OSTime t0 = OSGetTime();
    auto h1 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto h2 = Clock::now();
    OSTime t1 = OSGetTime();
    auto h3 = Clock::now();
    auto ticksIn = [](Clock::duration d)
    { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) * 0.0405; };
    EXPECT_GT(t1, t0);
    EXPECT_GE(double(t1 - t0) + 1.0, ticksIn(h2 - h1));
    EXPECT_LE(double(t1 - t0) - 1.0, ticksIn(h3 - h0));
}

// A wait for a time base value wakes at the first nanosecond the time base reads it. Its own
// process: no test clock has been switched off there, so the time base is the host clock's own.
TEST(SteadyTimeOwnProcessTest, ATimeWakesAtTheFirstNanosecondTheTimeBaseReadsIt)
{
    SKIP_IN_A_SHARED_PROCESS();
    const auto epoch = HostSteadyTimeOf(0);
    for (OSTime t = 1; t <= 200; ++t)
    {
        const s64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(HostSteadyTimeOf(t) - epoch).count();
        EXPECT_GE(ns * 81 / 2000, t) << t; // 40.5 ticks a microsecond
        EXPECT_LT((ns - 1) * 81 / 2000, t) << t;
    }
}

TEST_F(AlarmTest, TestClockStandsStillAndStepsWithoutGoingBack)
{
    OSTime frozen = OSGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // real time passing is what it ignores
    EXPECT_EQ(OSGetTime(), frozen);
    HostTestClockAdvance(1234);
    EXPECT_EQ(OSGetTime(), frozen + 1234);
    HostTestClockSet(frozen); // a time already passed leaves the clock where it is
    EXPECT_EQ(OSGetTime(), frozen + 1234);
    // The tick is the low word of the time base, wrapping with it.
    HostTestClockAdvance(0x100000000ll - static_cast<OSTime>(static_cast<u64>(OSGetTime()) & 0xFFFFFFFFu) + 5);
    EXPECT_EQ(OSGetTick(), 5u);
    EXPECT_EQ(static_cast<u64>(OSGetTime()) >> 32, (static_cast<u64>(frozen) >> 32) + 1);
    HostTestClockAdvance(OSSecondsToTicks(3600)); // an hour ahead of the host clock
    OSTime ahead = OSGetTime();
    HostTestClockEnable(false);
    EXPECT_GE(OSGetTime(), ahead);
    HostTestClockEnable(true);
}

TEST_F(AlarmTest, PeriodicAlarmTicksOncePerPeriodStepped)
{
    Counted c;
    gCounted = &c;
    OSCreateAlarm(&c.alarm);
    OSTime start = OSGetTime();
    OSSetPeriodicAlarm(&c.alarm, start, kPeriod100Hz, CountCall);
    for (int i = 0; i < 7; ++i)
        HostTestClockAdvance(kPeriod100Hz);
    EXPECT_EQ(c.calls, 7);
    // One big step catches up every period on the way, each seeing its own due time.
    HostTestClockAdvance(kPeriod100Hz * 5);
    EXPECT_EQ(c.calls, 12);
    ASSERT_EQ(c.times.size(), 12u);
    for (size_t i = 0; i < c.times.size(); ++i)
        EXPECT_EQ(c.times[i], start + kPeriod100Hz * OSTime(i + 1));
    EXPECT_EQ(c.levelInside, 0);
    HostTestClockAdvance(kPeriod100Hz - 1);
    EXPECT_EQ(c.calls, 12);
    OSCancelAlarm(&c.alarm);
    HostTestClockAdvance(kPeriod100Hz * 10);
    EXPECT_EQ(c.calls, 12);
}

TEST_F(AlarmTest, PeriodicAlarmWithAFutureStartFiresAtTheStart)
{
    Counted c;
    gCounted = &c;
    OSCreateAlarm(&c.alarm);
    OSTime start = OSGetTime() + 1000;
    OSSetPeriodicAlarm(&c.alarm, start, 500, CountCall);
    HostTestClockAdvance(999);
    EXPECT_EQ(c.calls, 0);
    HostTestClockAdvance(1);
    EXPECT_EQ(c.calls, 1);
    HostTestClockAdvance(1000);
    EXPECT_EQ(c.calls, 3);
    OSCancelAlarm(&c.alarm);
}

TEST_F(AlarmTest, OneShotFiresOnceAtItsTime)
{
    Counted c;
    gCounted = &c;
    OSCreateAlarm(&c.alarm);
    OSTime set = OSGetTime();
    OSSetAlarm(&c.alarm, 300, CountCall);
    HostTestClockAdvance(299);
    EXPECT_EQ(c.calls, 0);
    HostTestClockAdvance(10);
    ASSERT_EQ(c.calls, 1);
    EXPECT_EQ(c.times[0], set + 300);
    HostTestClockAdvance(10000);
    EXPECT_EQ(c.calls, 1);
    // Setting it again before it fires replaces the first setting.
    OSSetAlarm(&c.alarm, 100, CountCall);
    OSSetAlarm(&c.alarm, 200, CountCall);
    HostTestClockAdvance(150);
    EXPECT_EQ(c.calls, 1);
    HostTestClockAdvance(100);
    EXPECT_EQ(c.calls, 2);
}

struct Ordered
{
    OSAlarm alarm;
    int id;
};
std::vector<int> gOrder;

void RecordOrder(OSAlarm *alarm, OSContext *)
{
    gOrder.push_back(reinterpret_cast<Ordered *>(alarm)->id);
}

TEST_F(AlarmTest, AlarmsRunInTimeOrderThenSetOrder)
{
    gOrder.clear();
    Ordered a[4];
    const OSTime delays[4] = {50, 20, 50, 10};
    for (int i = 0; i < 4; ++i)
    {
        a[i].id = i;
        OSCreateAlarm(&a[i].alarm);
        OSSetAlarm(&a[i].alarm, delays[i], RecordOrder);
    }
    OSCancelAlarm(&a[1].alarm);
    HostTestClockAdvance(100);
    EXPECT_EQ(gOrder, (std::vector<int>{3, 0, 2}));
}

OSMessageQueue gTickQueue;
OSSemaphore gWoken;

void SignalWoken(OSAlarm *, OSContext *)
{
    OSSignalSemaphore(&gWoken);
}

void PostTick(OSAlarm *, OSContext *)
{
    OSSendMessage(&gTickQueue, nullptr, OS_MESSAGE_NOBLOCK);
}

TEST(OSAlarmRealClock, PeriodicAlarmWakesAThreadThroughAQueue)
{
    OSMessage slots[32];
    OSInitMessageQueue(&gTickQueue, slots, 32);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSTime start = OSGetTime();
    OSSetPeriodicAlarm(&alarm, start, OSMillisecondsToTicks(5), PostTick);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(OSReceiveMessage(&gTickQueue, nullptr, OS_MESSAGE_BLOCK));
    OSCancelAlarm(&alarm);
    EXPECT_GE(OSGetTime() - start, OSMillisecondsToTicks(20));
    // Nothing is posted after the cancel.
    while (OSReceiveMessage(&gTickQueue, nullptr, OS_MESSAGE_NOBLOCK))
    {
    }
    // A later alarm fires after every tick the cancelled one would have had before it.
    OSInitSemaphore(&gWoken, 0);
    OSAlarm fence;
    OSCreateAlarm(&fence);
    OSSetAlarm(&fence, OSMillisecondsToTicks(15), SignalWoken);
    OSWaitSemaphore(&gWoken);
    EXPECT_FALSE(OSReceiveMessage(&gTickQueue, nullptr, OS_MESSAGE_NOBLOCK));
}

TEST(OSAlarmRealClock, OneShotWaitsItsDelay)
{
    OSInitSemaphore(&gWoken, 0);
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSTime start = OSGetTime();
    OSSetAlarm(&alarm, OSMillisecondsToTicks(15), SignalWoken);
    OSWaitSemaphore(&gWoken);
    EXPECT_GE(OSGetTime() - start, OSMillisecondsToTicks(15));
    EXPECT_EQ(alarm.handler, nullptr);
}
} // namespace
