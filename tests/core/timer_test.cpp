#include "core/debug.h"
#include "core/exit.h"
#include "core/systask.h"
#include "core/threads.h"
#include "core/timer.h"

#include "host/os_time.h"

#include "support/eventually.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace timer_test
{

namespace
{
using testsupport::Eventually;

using namespace std::chrono_literals;

// One timer period at 100 Hz in time-base ticks.
const OSTime kPeriod = OS_TIMER_CLOCK / 100;

// Steps the test clock one period at a time and waits for the timer thread to count each tick.
::testing::AssertionResult StepTicks(int n)
{
    for (int i = 0; i < n; i++)
    {
        uint32_t want = TIMER_gettick() + 1;
        HostTestClockAdvance(kPeriod);
        if (!Eventually([&] { return TIMER_gettick() >= want && libticks.load() >= want; }))
            return ::testing::AssertionFailure() << "tick " << want << " never came";
    }
    return ::testing::AssertionSuccess();
}

// Holds the timer thread inside a tick while gHoldTimer is set (installed as a per-tick function).
std::atomic<bool> gHoldTimer{false};
std::atomic<int> gHeldTicks{0};
void HoldTimerThread()
{
    gHeldTicks++;
    while (gHoldTimer.load())
        std::this_thread::sleep_for(1ms);
}

// The timer thread, as its per-tick functions see it.
std::atomic<pid_t> gTimerTask{0};
void NoteTimerTask()
{
    gTimerTask = testsupport::ThisTaskId();
}

// The timer on the test clock, and a clean task table, for each test.
class TimerTasks : public testing::Test
{
  protected:
    void SetUp() override
    {
        HostTestClockEnable(true);
        THREAD_init();
        ASSERT_EQ(TIMER_init(0), 100);
        memset(systemtasksubs, 0, sizeof(systemtasksubs));
    }
    void TearDown() override
    {
        memset(systemtasksubs, 0, sizeof(systemtasksubs));
        gHoldTimer = false;
        TIMER_restore();
        tmrsub[0] = nullptr;
        HostTestClockEnable(false);
    }
    // Leaves the timer thread held inside one tick, then lets two seconds of periods fall due:
    // far more clicks than its queue holds.
    void FallBehindTwoSeconds()
    {
        gHeldTicks = 0;
        gHoldTimer = true;
        tmrsub[0] = HoldTimerThread;
        HostTestClockAdvance(kPeriod);
        ASSERT_TRUE(Eventually([] { return gHeldTicks.load() == 1; }));
        HostTestClockAdvance(OSSecondsToTicks(2));
    }
};

struct Call
{
    char task;
    int late;
    uint32_t at;
};
std::vector<Call> g_calls;

void Record(void *userdata, int late)
{
    g_calls.push_back({*static_cast<const char *>(userdata), late, libticks.load()});
}

} // namespace

TEST_F(TimerTasks, TicksAtTheConfiguredRate)
{
    EXPECT_EQ(TIMER_init(50), 100);
    gTimerTask = 0;
    tmrsub[0] = NoteTimerTask;
    ASSERT_TRUE(StepTicks(1));
    ASSERT_NE(gTimerTask.load(), 0);
    uint32_t start = TIMER_gettick();
    HostTestClockAdvance(kPeriod - 1);
    // A tick the step let fall due would have woken the thread: asleep again, it has counted it.
    EXPECT_TRUE(Eventually([&] { return testsupport::TaskAsleep(gTimerTask); }));
    EXPECT_EQ(TIMER_gettick(), start);
    HostTestClockAdvance(1);
    EXPECT_TRUE(Eventually([&] { return TIMER_gettick() == start + 1; }));
    EXPECT_TRUE(StepTicks(10));
    EXPECT_EQ(TIMER_gettick(), start + 11);
    // One second of time base is one hundred ticks.
    for (int i = 0; i < 89; i++)
        ASSERT_TRUE(StepTicks(1));
    EXPECT_EQ(TIMER_gettick(), start + 100);
}

TEST_F(TimerTasks, AThreadThatFallsBehindCatchesUpEveryPeriod)
{
    uint32_t start = TIMER_gettick();
    ASSERT_NO_FATAL_FAILURE(FallBehindTwoSeconds());
    gHoldTimer = false;
    EXPECT_TRUE(Eventually([&] { return TIMER_gettick() == start + 201 && libticks.load() == start + 201; }))
        << TIMER_gettick() - start << " ticks";
    EXPECT_EQ(gHeldTicks.load(), 201) << "the per-tick functions run for every tick";
}

TEST_F(TimerTasks, TheStopArrivesThroughAFullQueue)
{
    uint32_t start = TIMER_gettick();
    ASSERT_NO_FATAL_FAILURE(FallBehindTwoSeconds());
    std::atomic<bool> restarted{false};
    testsupport::TaskProbe stopping;
    std::thread stopper(
        [&]
        {
            stopping.Arrive();
            TIMER_restore();
            TIMER_init(0); // waits for the old thread to end
            restarted = true;
        });
    // The stop meets the full queue before the timer thread drains it.
    EXPECT_TRUE(Eventually([&] { return stopping.Blocked(); })) << "the stop never waited for room";
    gHoldTimer = false;
    bool ok = Eventually([&] { return restarted.load(); });
    EXPECT_TRUE(ok) << "the new start waits for a thread that was never told to end";
    if (!ok)
    {
        stopper.detach();
        return;
    }
    stopper.join();
    EXPECT_EQ(TIMER_gettick(), start + 201) << "every tick before the stop was counted";
    EXPECT_TRUE(StepTicks(1)) << "the restarted timer ticks";
}

TEST_F(TimerTasks, RatesLatenessAndReschedule)
{
    static const char a = 'a', b = 'b', c = 'c';
    g_calls.clear();
    uint32_t t0 = libticks.load();
    ASSERT_TRUE(SYNCTASK_add(Record, 2, 0, const_cast<char *>(&a)));
    // Each entry needs a function of its own.
    ASSERT_TRUE(SYNCTASK_add([](void *u, int l) { Record(u, l); }, -1, 0, const_cast<char *>(&b)));
    ASSERT_TRUE(SYNCTASK_add([](void *u, int l) { Record(u, l); }, 0, 1, const_cast<char *>(&c)));

    auto run = []
    {
        g_calls.clear();
        SYNCTASK_run();
        std::string order;
        for (const Call &call : g_calls)
            order += call.task + std::to_string(call.late);
        return order;
    };
    EXPECT_EQ(run(), "a0b0"); // c is due one tick later
    EXPECT_EQ(run(), "b0");   // rate -1 runs at every pass, even within a tick
    ASSERT_TRUE(StepTicks(1));
    EXPECT_EQ(run(), "b1c0"); // rate 0 runs once per tick; b is late by the tick since its run
    EXPECT_EQ(run(), "b0");
    ASSERT_TRUE(StepTicks(3)); // now t0 + 4: a was due at t0 + 2, c at t0 + 2
    EXPECT_EQ(run(), "a2b3c2");
    EXPECT_EQ(libticks.load(), t0 + 4);
    ASSERT_TRUE(StepTicks(1));
    EXPECT_EQ(run(), "b1c0");
    ASSERT_TRUE(StepTicks(1));
    EXPECT_EQ(run(), "a0b1c0");
}

namespace
{
std::vector<uint32_t> g_slowRuns;
void SlowTask(void *, int late)
{
    g_slowRuns.push_back(libticks.load() - static_cast<uint32_t>(late));
    // The task takes three ticks: its next run counts from when it returns.
    EXPECT_TRUE(StepTicks(3));
}
} // namespace

TEST_F(TimerTasks, NextRunCountsFromReturn)
{
    g_slowRuns.clear();
    ASSERT_TRUE(SYNCTASK_add(SlowTask, 2, 0, nullptr));
    uint32_t t0 = libticks.load();
    SYNCTASK_run(); // runs t0 .. t0 + 3, next due t0 + 5
    ASSERT_TRUE(StepTicks(1));
    SYNCTASK_run(); // t0 + 4: not due
    EXPECT_EQ(g_slowRuns.size(), 1u);
    ASSERT_TRUE(StepTicks(1));
    SYNCTASK_run(); // t0 + 5: due, on time
    ASSERT_EQ(g_slowRuns.size(), 2u);
    EXPECT_EQ(g_slowRuns[0], t0);
    EXPECT_EQ(g_slowRuns[1], t0 + 5);
}

namespace
{
int g_nestedOuter = 0;
int g_nestedOther = 0;
void NestingTask(void *, int)
{
    g_nestedOuter++;
    // A blocking wait polls the tasks from inside a task: this one must not be entered again.
    SYNCTASK_run();
}
void OtherTask(void *, int)
{
    g_nestedOther++;
}
int RunFromDeviceThread(void *)
{
    SYNCTASK_run();
    return 0;
}
} // namespace

TEST_F(TimerTasks, NoNestingAndMainThreadOnly)
{
    g_nestedOuter = g_nestedOther = 0;
    ASSERT_TRUE(SYNCTASK_add(NestingTask, -1, 0, nullptr));
    ASSERT_TRUE(SYNCTASK_add(OtherTask, -1, 0, nullptr));
    SYNCTASK_run();
    EXPECT_EQ(g_nestedOuter, 1);
    EXPECT_EQ(g_nestedOther, 2); // once inside the nested pass, once in the outer one

    THREAD device{};
    ASSERT_TRUE(THREAD_create(&device, RunFromDeviceThread, nullptr, nullptr, 0, ABOVE_PRIORITY));
    // THREAD_waitexit sleeps on the time base, which only moves here when stepped.
    ASSERT_TRUE(Eventually([&] { return THREAD_testexit(&device); }));
    EXPECT_EQ(g_nestedOuter, 1);
    EXPECT_EQ(g_nestedOther, 2);

    SYNCTASK_del(NestingTask);
    SYNCTASK_run();
    EXPECT_EQ(g_nestedOuter, 1);
    EXPECT_EQ(g_nestedOther, 3);
}

namespace
{
template <int N>
void Numbered(void *, int)
{
}

template <int... N>
int AddAll(std::integer_sequence<int, N...>)
{
    return (int(SYNCTASK_add(Numbered<N>, 5, 0, nullptr)) + ...);
}

std::vector<std::string> g_alerts;
void AlertDevice(PRINTCHANNEL, const char *text)
{
    g_alerts.emplace_back(text);
}
} // namespace

TEST_F(TimerTasks, ReAddReplacesAndAFullTableRefuses)
{
    static int u1 = 1, u2 = 2;
    ASSERT_TRUE(SYNCTASK_add(Numbered<100>, 5, 0, &u1));
    ASSERT_TRUE(SYNCTASK_add(Numbered<100>, 0, 7, &u2));
    int held = 0;
    for (const SYSTEMTASK &task : systemtasksubs)
        held += task.func == Numbered<100>;
    EXPECT_EQ(held, 1);
    EXPECT_EQ(systemtasksubs[0].rate, 1);
    EXPECT_EQ(systemtasksubs[0].userdata, &u2);
    EXPECT_EQ(systemtasksubs[0].nexttick, libticks.load() + 7);

    EXPECT_EQ(AddAll(std::make_integer_sequence<int, 15>()), 15);
    PRINTDEVICEINFO saved = PRINTdevicelist[1];
    PRINTdevicelist[1] = {"test", AlertDevice, true};
    PRINTchannellist[PRINT_ALERT].enabled = true;
    g_alerts.clear();
    EXPECT_FALSE(SYNCTASK_add(Numbered<200>, 1, 0, nullptr));
    PRINTchannellist[PRINT_ALERT].enabled = false;
    PRINTdevicelist[1] = saved;
    ASSERT_EQ(g_alerts.size(), 1u);
    EXPECT_NE(g_alerts[0].find("task refused"), std::string::npos);
    for (const SYSTEMTASK &task : systemtasksubs)
        EXPECT_NE(task.func, Numbered<200>);

    // A registered function still re-registers, and a freed entry takes a new one.
    EXPECT_TRUE(SYNCTASK_add(Numbered<3>, 9, 0, nullptr));
    SYNCTASK_del(Numbered<4>);
    EXPECT_TRUE(SYNCTASK_add(Numbered<200>, 1, 0, nullptr));
    EXPECT_EQ(systemtasksubs[5].func, Numbered<200>);
}

namespace
{
void UnregisteredHandler() {}
} // namespace

TEST(SYSTEM_addexit, RegistersOnceUpToSixtyFour)
{
    void (*saved[SYSTEM_MAXEXITFUNCTIONS])();
    memcpy(saved, exitfunctions, sizeof(saved));
    memset(exitfunctions, 0, sizeof(exitfunctions));

    SYSTEM_addexit(TIMER_restore);
    SYSTEM_addexit(TIMER_restore);
    EXPECT_EQ(exitfunctions[0], TIMER_restore);
    EXPECT_EQ(exitfunctions[1], nullptr);

    exitfunctions[1] = ttKill;
    exitfunctions[0] = nullptr;
    SYSTEM_addexit(ttInit);
    EXPECT_EQ(exitfunctions[0], ttInit);
    for (auto &slot : exitfunctions)
        if (slot == nullptr)
            slot = THREAD_init;
    SYSTEM_addexit(UnregisteredHandler);
    for (auto fn : exitfunctions)
        EXPECT_NE(fn, UnregisteredHandler);

    memcpy(exitfunctions, saved, sizeof(saved));
}

} // namespace timer_test
