/*
 * Runs real threads through the THREAD, SIGNAL, mutex and semaphore calls and checks the state
 * they leave behind. Each thread function gets a struct on the test's stack, reports progress
 * through atomics in it, and has to end before that struct goes away. The tests poll with
 * Eventually until a flag changes or the thread is seen blocked, which lets them show that
 * something did not happen without guessing a delay. Tests about time stop the time base and step
 * it by hand.
 */
#include "core/jv_thread.h"
#include "core/mutex.h"
#include "core/signals.h"
#include "core/threads.h"

#include "host/os_time.h"

#include "support/eventually.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
using testsupport::Eventually;

using namespace std::chrono_literals;

// Shared between a test and GatedThread. state goes from 0 to 1 when the thread has stored its
// observations and to 2 once it has been released. The three bools start at the opposite of the
// expected answers, so a thread that stored nothing fails the test.
struct Gate
{
    SIGNAL release;
    std::atomic<int> state{0};
    bool mainSeen = true;
    bool selfSeen = false;
    bool anySeen = false;
    // Has to be set before the thread is created, because the thread compares itself with it
    // straight away.
    THREAD *self = nullptr;
};

int GatedThread(void *arg)
{
    Gate *gate = static_cast<Gate *>(arg);
    gate->mainSeen = THREAD_iscurrent(THREAD_MAIN);
    gate->selfSeen = THREAD_iscurrent(gate->self);
    gate->anySeen = THREAD_iscurrent(THREAD_CURRENT);
    // Stored after the plain bools: a test that has seen 1 can read them without a race.
    gate->state = 1;
    SIGNAL_wait(&gate->release);
    gate->state = 2;
    return 0;
}

// Serves one thread at a time; the priority loop waits for each thread to exit before the next one
// takes the stack.
unsigned char g_stack[8192];

} // namespace

// Each priority constant must map to its OS value, and an unknown one such as 7 falls back to 16,
// the same as NORM_PRIORITY. The gate keeps the thread alive while its priority is read and
// changed.
TEST(THREAD_create, MapsPrioritiesAndRunsOffTheMainThread)
{
    THREAD_init();
    struct
    {
        int priority;
        OSPriority os;
    } map[] = {{CRIT_PRIORITY, 0},   {HIGH_PRIORITY, 5}, {ABOVE_PRIORITY, 10}, {NORM_PRIORITY, 16},
               {BELOW_PRIORITY, 20}, {LOW_PRIORITY, 25}, {IDLE_PRIORITY, 31},  {7, 16}};
    for (auto [priority, os] : map)
    {
        THREAD t{};
        Gate gate;
        gate.self = &t;
        SIGNAL_create(&gate.release);
        ASSERT_TRUE(THREAD_create(&t, GatedThread, &gate, g_stack, sizeof(g_stack), priority));
        ASSERT_TRUE(Eventually([&] { return gate.state == 1; }));
        EXPECT_EQ(OSGetThreadPriority(&t.thread), os) << priority;
        EXPECT_FALSE(gate.mainSeen);
        EXPECT_TRUE(gate.selfSeen);
        EXPECT_TRUE(gate.anySeen);
        // Reliable because the thread cannot pass SIGNAL_wait until release is set below.
        EXPECT_FALSE(THREAD_testexit(&t));
        EXPECT_EQ(THREAD_setpriority(&t, LOW_PRIORITY), 1);
        EXPECT_EQ(OSGetThreadPriority(&t.thread), 25);

        SIGNAL_set(&gate.release);
        EXPECT_EQ(THREAD_waitexit(&t, 0), 1);
        EXPECT_TRUE(THREAD_testexit(&t));
        EXPECT_EQ(gate.state, 2);
    }
    EXPECT_TRUE(THREAD_iscurrent(THREAD_MAIN));
    EXPECT_TRUE(THREAD_iscurrent(THREAD_CURRENT));
}

// The release signal is never set, so the thread can end only by being cancelled. state staying at
// 1 shows that it did not run on past its wait.
TEST(THREAD_destroy, CancelsABlockedThread)
{
    THREAD_init();
    THREAD t{};
    Gate gate;
    gate.self = &t;
    SIGNAL_create(&gate.release);
    ASSERT_TRUE(THREAD_create(&t, GatedThread, &gate, nullptr, 0, NORM_PRIORITY));
    ASSERT_TRUE(Eventually([&] { return gate.state == 1; }));
    THREAD_destroy(&t);
    ASSERT_TRUE(Eventually([&] { return THREAD_testexit(&t); }));
    EXPECT_EQ(gate.state, 1);
}

namespace
{
struct Sleeper
{
    int ms;
    std::atomic<bool> done{false};
    // Not atomic: it is written before done, and the test reads it after the thread has exited.
    OSTime wokeAt = 0;
    testsupport::TaskProbe task{};
};

int SleepingThread(void *arg)
{
    Sleeper *s = static_cast<Sleeper *>(arg);
    s->task.Arrive();
    THREAD_yield(s->ms);
    s->wokeAt = OSGetTime();
    s->done = true;
    return 0;
}
} // namespace

// The clock stands still unless stepped. After 10 of the 20 ms the sleeper must still be blocked,
// then single milliseconds are added until it wakes.
TEST(THREAD_yield, SleepsOnTheTimeBase)
{
    HostTestClockEnable(true);
    // With the clock stopped, 0 must return without waiting on an alarm.
    THREAD_yield(0);
    THREAD_yield64(0);

    THREAD t{};
    Sleeper sleeper{20};
    // Taken before the thread exists, so a late start can only lengthen the measured time and the
    // lower bound of 20 ms holds.
    const OSTime start = OSGetTime();
    ASSERT_TRUE(THREAD_create(&t, SleepingThread, &sleeper, nullptr, 0, NORM_PRIORITY));
    ASSERT_TRUE(Eventually([&] { return sleeper.done || sleeper.task.Blocked(); }));
    HostTestClockAdvance(OSMillisecondsToTicks(10));
    // Woken by the step, it would have ended before it is seen asleep.
    EXPECT_TRUE(Eventually([&] { return sleeper.done || sleeper.task.Blocked(); }));
    EXPECT_FALSE(sleeper.done);
    // Step on a millisecond at a time until the sleeper wakes (however late its thread started),
    // never before 20 ms have passed.
    ASSERT_TRUE(Eventually(
        [&]
        {
            // The condition has a side effect: each poll moves the clock by another millisecond.
            HostTestClockAdvance(OSMillisecondsToTicks(1));
            return sleeper.done.load();
        }));
    ASSERT_TRUE(Eventually([&] { return THREAD_testexit(&t); }));
    EXPECT_TRUE(sleeper.done);
    EXPECT_GE(sleeper.wokeAt - start, OSMillisecondsToTicks(20));
    HostTestClockEnable(false);
}

namespace
{
struct SignalWaiter
{
    SIGNAL signal;
    std::atomic<int> wakes{0};
    std::atomic<bool> stop{false};
    testsupport::TaskProbe task{};
};

// stop is looked at before each wait, so ending the loop takes both the flag and one more signal.
int WaitLoop(void *arg)
{
    SignalWaiter *w = static_cast<SignalWaiter *>(arg);
    w->task.Arrive();
    while (!w->stop)
    {
        SIGNAL_wait(&w->signal);
        w->wakes++;
    }
    return 0;
}
} // namespace

// Two sets with nobody waiting leave one pending wake. The thread uses it up, then has to block
// until the next set.
TEST(SIGNAL_set, DoubleSetWakesOnce)
{
    SignalWaiter w;
    SIGNAL_create(&w.signal);
    SIGNAL_set(&w.signal);
    SIGNAL_set(&w.signal);
    THREAD t{};
    ASSERT_TRUE(THREAD_create(&t, WaitLoop, &w, nullptr, 0, NORM_PRIORITY));
    ASSERT_TRUE(Eventually([&] { return w.wakes == 1; }));
    // Ends on either outcome, an extra wake or a blocked thread, and the check after it decides
    // which one was right.
    EXPECT_TRUE(Eventually([&] { return w.wakes > 1 || w.task.Blocked(); }));
    EXPECT_EQ(w.wakes, 1);

    SIGNAL_set(&w.signal);
    ASSERT_TRUE(Eventually([&] { return w.wakes == 2; }));
    // Set before the signal: in the other order the thread could wake, find stop still false and
    // wait again with no signal to come.
    w.stop = true;
    SIGNAL_set(&w.signal);
    THREAD_waitexit(&t, 0);

    // Comes after the waiter has exited, since destroying overwrites the whole signal with the
    // 0xDEADBEEF pattern.
    SIGNAL_destroy(&w.signal);
    uint32_t words[sizeof(SIGNAL) / 4];
    memcpy(words, &w.signal, sizeof(words));
    for (uint32_t word : words)
        EXPECT_EQ(word, 0xDEADBEEFu);
}

namespace
{
struct Contender
{
    TernSystem::Mutex *mutex;
    std::atomic<bool> locked{false};
    testsupport::TaskProbe task{};
};

int LockAndRelease(void *arg)
{
    Contender *c = static_cast<Contender *>(arg);
    c->task.Arrive();
    c->mutex->Lock();
    c->locked = true;
    c->mutex->Unlock();
    return 0;
}
} // namespace

// The owner locks twice, so the first Unlock leaves one level held and the contender must stay
// blocked. The second Unlock lets it in.
TEST(TernSystemMutex, RecursiveOwnerExcludesOthers)
{
    TernSystem::Mutex mutex;
    mutex.Create();
    mutex.Lock();
    mutex.Lock();
    Contender c{&mutex};
    THREAD t{};
    ASSERT_TRUE(THREAD_create(&t, LockAndRelease, &c, nullptr, 0, NORM_PRIORITY));
    mutex.Unlock();
    EXPECT_TRUE(Eventually([&] { return c.locked || c.task.Blocked(); }));
    EXPECT_FALSE(c.locked);
    mutex.Unlock();
    EXPECT_TRUE(Eventually([&] { return c.locked.load(); }));
    THREAD_waitexit(&t, 0);
    mutex.Destroy();
}

namespace
{
struct LatePoster
{
    JV::Thread::Semaphore *sem;
    int delayMs;
};

int PostLater(void *arg)
{
    LatePoster *p = static_cast<LatePoster *>(arg);
    // Sleeps on the host's real clock, independent of the time base that other tests stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(p->delayMs));
    p->sem->Post(1);
    return 0;
}
} // namespace

// Wait and Post return the count after the call: from 3, a wait gives 2, then posting 1 and 3
// gives 3 and 6. Posting -1 adds one, giving 7.
TEST(JVSemaphore, CountsAndPolls)
{
    JV::Thread::Semaphore empty(0);
    EXPECT_EQ(empty.Wait(0), JV::Thread::kSemaphoreTimedOut);
    EXPECT_EQ(empty.Post(0), 1); // the count stayed 0

    JV::Thread::Semaphore three(3);
    EXPECT_EQ(three.Wait(0), 2);
    EXPECT_EQ(three.Post(1), 3);
    EXPECT_EQ(three.Post(3), 6);
    EXPECT_EQ(three.Post(-1), 7);

    JV::Thread::Semaphore none(0);
    EXPECT_FALSE(none.Init(nullptr));
    JV::Thread::SemaphoreParameters params = {2, false, "sem"};
    EXPECT_TRUE(none.Init(&params));
    // Init set the count to 2, so even an infinite wait returns at once, with 1 left.
    EXPECT_EQ(none.Wait(JV::Thread::kInfiniteTimeout), 1);
}

TEST(JVSemaphore, TimedWaitsAcrossThreads)
{
    JV::Thread::Semaphore sem(0);
    unsigned start = JV::Thread::GetThreadTime();
    EXPECT_EQ(sem.Wait(30), JV::Thread::kSemaphoreTimedOut);
    EXPECT_GE(JV::Thread::GetThreadTime() - start, 30u);

    // Posted well inside the timeout, which no wait for a thread on a busy machine reaches.
    LatePoster poster{&sem, 10};
    THREAD t{};
    ASSERT_TRUE(THREAD_create(&t, PostLater, &poster, nullptr, 0, NORM_PRIORITY));
    // 0 is the count left after taking the single posted unit, not a failure.
    EXPECT_EQ(sem.Wait(10000), 0);
    THREAD_waitexit(&t, 0);

    THREAD u{};
    ASSERT_TRUE(THREAD_create(&u, PostLater, &poster, nullptr, 0, NORM_PRIORITY));
    EXPECT_EQ(sem.Wait(JV::Thread::kInfiniteTimeout), 0);
    THREAD_waitexit(&u, 0);
}

// With the clock stopped, the difference is exactly the 1500 ms stepped; the starting value itself
// does not matter.
TEST(JVThreadTime, MillisecondsOfTheTimeBase)
{
    HostTestClockEnable(true);
    unsigned start = JV::Thread::GetThreadTime();
    HostTestClockAdvance(OSMillisecondsToTicks(1500));
    EXPECT_EQ(JV::Thread::GetThreadTime() - start, 1500u);
    HostTestClockEnable(false);
}
