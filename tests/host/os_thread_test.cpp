/*
 * Exercises threads, message queues, mutexes, semaphores and the interrupt lock of the host layer
 * by running real threads against each other. A test creates its thread suspended, resumes or
 * cancels it, and follows it through a shared struct of atomics or through HostSchedWaiters, which
 * counts the threads blocked on an object's address. Eventually waits for such a condition, so the
 * test goes on only when the other thread has reached the wanted point. Objects shared with a
 * thread live on the test's stack, so the thread has to end before the test returns.
 */
#include "host/os_internal.h"
#include "host/os_interrupt.h"
#include "host/os_message.h"
#include "host/os_mutex.h"
#include "host/os_semaphore.h"
#include "host/os_thread.h"

#include "support/eventually.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using testsupport::Eventually;
using namespace std::chrono_literals;

// Returns something other than the parameter itself, so a join that merely handed the parameter
// back would be noticed.
void *ReturnParamPlusOne(void *param)
{
    return static_cast<char *>(param) + 1;
}

TEST(OSThread, RunsAfterResumeEndsAndJoinsWithItsResult)
{
    // Two elements keep base + 1 inside the array.
    static char base[2];
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, ReturnParamPlusOne, base, nullptr, 0, 10, 0));
    EXPECT_EQ(OSGetThreadPriority(&thread), 10);
    EXPECT_FALSE(OSIsThreadTerminated(&thread));
    // Created suspended: it waits for the resume instead of running.
    EXPECT_TRUE(Eventually([&] { return HostSchedWaiters(&thread) == 1 || OSIsThreadTerminated(&thread); }));
    // The wait above also stops on termination, so this check tells which of the two happened.
    EXPECT_FALSE(OSIsThreadTerminated(&thread));
    // The result is the suspend count before the call: 1 for a thread just created.
    EXPECT_EQ(OSResumeThread(&thread), 1);
    EXPECT_TRUE(Eventually([&] { return OSIsThreadTerminated(&thread) != 0; }));
    void *val = nullptr;
    EXPECT_TRUE(OSJoinThread(&thread, &val));
    EXPECT_EQ(val, base + 1);
    EXPECT_TRUE(OSIsThreadTerminated(&thread));
    EXPECT_FALSE(OSJoinThread(&thread, nullptr)); // already joined
}

void *RecordCurrentThread(void *param)
{
    *static_cast<OSThread **>(param) = OSGetCurrentThread();
    return nullptr;
}

TEST(OSThread, CurrentThreadAndPriorities)
{
    OSThread *mainThread = OSGetCurrentThread();
    ASSERT_NE(mainThread, nullptr);
    EXPECT_EQ(mainThread, OSGetCurrentThread());
    EXPECT_EQ(OSGetThreadPriority(mainThread), OS_PRIORITY_MAIN);
    EXPECT_FALSE(OSIsThreadTerminated(mainThread));

    OSThread *seen = nullptr;
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, RecordCurrentThread, &seen, nullptr, 0, 4, OS_THREAD_ATTR_DETACH));
    EXPECT_TRUE(OSSetThreadPriority(&thread, 5));
    EXPECT_EQ(OSGetThreadPriority(&thread), 5);
    // 32 and -1 are both refused, and a refused call leaves the 5 in place.
    EXPECT_FALSE(OSSetThreadPriority(&thread, 32));
    EXPECT_FALSE(OSSetThreadPriority(&thread, -1));
    EXPECT_EQ(OSGetThreadPriority(&thread), 5);
    OSResumeThread(&thread);
    EXPECT_TRUE(Eventually([&] { return OSIsThreadTerminated(&thread) != 0; }));
    // seen is a plain pointer written by the other thread, so it is read only once that thread has
    // ended.
    EXPECT_EQ(seen, &thread);
    EXPECT_FALSE(OSJoinThread(&thread, nullptr)); // detached

    // Creation refuses priority 32 just as the setter does, so there is no thread to resume or
    // join here.
    OSThread refused;
    EXPECT_FALSE(OSCreateThread(&refused, RecordCurrentThread, &seen, nullptr, 0, 32, 0));
}

void *MarkRan(void *param)
{
    static_cast<std::atomic<int> *>(param)->store(1);
    return nullptr;
}

TEST(OSThread, CancelledBeforeResumeNeverRuns)
{
    std::atomic<int> ran{0};
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, MarkRan, &ran, nullptr, 0, 16, 0));
    OSCancelThread(&thread);
    EXPECT_TRUE(Eventually([&] { return OSIsThreadTerminated(&thread) != 0; }));
    // A resume that comes after the cancel must not start MarkRan. The join still succeeds because
    // the thread was not created detached.
    OSResumeThread(&thread);
    EXPECT_TRUE(OSJoinThread(&thread, nullptr)); // ended: nothing of it runs after this
    EXPECT_EQ(ran.load(), 0);
}

// Shared by the test and ReceiveForever. returned stays 0 unless the receive comes back, which
// tells a cancelled wait from a completed one.
struct Receiver
{
    OSMessageQueue queue;
    OSMessage slots[1];
    std::atomic<int> waiting{0};
    std::atomic<int> returned{0};
};

// Nothing is sent while this thread waits, so the store to returned is reached only if the receive
// ends in some way other than the thread's own end.
void *ReceiveForever(void *param)
{
    Receiver *r = static_cast<Receiver *>(param);
    r->waiting.store(1);
    OSMessage msg;
    OSReceiveMessage(&r->queue, &msg, OS_MESSAGE_BLOCK);
    r->returned.store(1);
    return nullptr;
}

TEST(OSThread, CancelEndsAThreadBlockedInAReceive)
{
    Receiver r;
    OSInitMessageQueue(&r.queue, r.slots, 1);
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, ReceiveForever, &r, nullptr, 0, 10, 0));
    OSResumeThread(&thread);
    // Waiting for the queue to have a waiter makes sure the cancel hits a thread inside the
    // receive, not one that has yet to get there.
    ASSERT_TRUE(Eventually([&] { return HostSchedWaiters(&r.queue) == 1; })) << "the receiver never blocked";
    OSCancelThread(&thread);
    EXPECT_TRUE(Eventually([&] { return OSIsThreadTerminated(&thread) != 0; }));
    EXPECT_EQ(r.returned.load(), 0);
    // The queue is usable afterwards: the cancelled receive took nothing.
    EXPECT_TRUE(OSSendMessage(&r.queue, nullptr, OS_MESSAGE_NOBLOCK));
    // The queue has one slot, filled by the send before, so this send finds it full and fails at
    // once.
    EXPECT_FALSE(OSSendMessage(&r.queue, nullptr, OS_MESSAGE_NOBLOCK));
}

// State 1 only says that the lock call is about to be made. A test that needs the thread really
// blocked has to ask HostSchedWaiters about the mutex as well.
struct MutexProbe
{
    OSMutex *mutex;
    std::atomic<int> state{0}; // 1 trying, 2 locked
};

void *LockAndRelease(void *param)
{
    MutexProbe *p = static_cast<MutexProbe *>(param);
    p->state.store(1);
    OSLockMutex(p->mutex);
    p->state.store(2);
    OSUnlockMutex(p->mutex);
    return nullptr;
}

TEST(OSMutexRecursive, RelocksOnItsThreadAndBlocksAnother)
{
    OSMutex mutex{};
    OSInitMutex(&mutex);
    OSLockMutex(&mutex);
    OSLockMutex(&mutex);
    // A try on a mutex that this thread already owns succeeds and counts as a third lock, so three
    // unlocks are needed.
    EXPECT_TRUE(OSTryLockMutex(&mutex));
    MutexProbe probe{&mutex};
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, LockAndRelease, &probe, nullptr, 0, 16, 0));
    OSResumeThread(&thread);
    ASSERT_TRUE(Eventually([&] { return probe.state.load() == 1; }));
    OSUnlockMutex(&mutex);
    OSUnlockMutex(&mutex);
    // Two unlocks bring the depth from 3 to 1, so the other thread must still be waiting.
    // Accepting state 2 here ends the wait early if it got in, and the next check then fails.
    EXPECT_TRUE(Eventually([&] { return probe.state.load() == 2 || HostSchedWaiters(&mutex) == 1; }));
    EXPECT_EQ(probe.state.load(), 1); // one lock still held
    OSUnlockMutex(&mutex);
    EXPECT_TRUE(Eventually([&] { return probe.state.load() == 2; }));
    EXPECT_TRUE(OSJoinThread(&thread, nullptr));
    // Destroyed only after the join, when no other thread can still be using it.
    OSDestroyMutex(&mutex);
}

// A holder that needs the interrupt lock to let go of the mutex, and a locker that waits for the
// mutex with interrupts disabled.
struct InterruptsAndMutex
{
    OSMutex mutex{};
    // Starts at 0 and is signalled by the locker after it has disabled interrupts. This fixes the
    // order: the holder cannot begin its release earlier.
    OSSemaphore go;
    std::atomic<int> holding{0};
    std::atomic<int> lockerDone{0};
    // Starts at -1, which is neither of the two levels, so a value never written cannot pass for
    // 0. It is written before lockerDone is set and read after lockerDone is seen, so it needs no
    // atomic.
    BOOL lockerLevelAfter = -1;
};

// The unlock happens with interrupts disabled, so this thread needs the interrupt lock while the
// locker is waiting for the mutex. If the locker kept that lock during its wait, neither thread
// could go on.
void *HoldUntilGoThenReleaseUnderInterrupts(void *param)
{
    InterruptsAndMutex *p = static_cast<InterruptsAndMutex *>(param);
    OSLockMutex(&p->mutex);
    p->holding = 1;
    OSWaitSemaphore(&p->go);
    BOOL level = OSDisableInterrupts();
    OSUnlockMutex(&p->mutex);
    OSRestoreInterrupts(level);
    return nullptr;
}

void *LockWithInterruptsDisabled(void *param)
{
    InterruptsAndMutex *p = static_cast<InterruptsAndMutex *>(param);
    BOOL level = OSDisableInterrupts();
    // The holder may wake now, but it cannot get past its own OSDisableInterrupts until the wait
    // in OSLockMutex below gives the interrupt lock up.
    OSSignalSemaphore(&p->go);
    OSLockMutex(&p->mutex);
    p->lockerLevelAfter = OSDisableInterrupts(); // 0: held again once the lock is taken
    OSUnlockMutex(&p->mutex);
    OSRestoreInterrupts(level);
    p->lockerDone = 1;
    return nullptr;
}

TEST(OSMutexRecursive, ALockWaitLetsGoOfInterruptsAndCanBeCancelled)
{
    InterruptsAndMutex p;
    OSInitMutex(&p.mutex);
    OSInitSemaphore(&p.go, 0);
    OSThread holder, locker;
    ASSERT_TRUE(OSCreateThread(&holder, HoldUntilGoThenReleaseUnderInterrupts, &p, nullptr, 0, 10, 0));
    OSResumeThread(&holder);
    // The mutex has to be owned before the locker exists, or the locker would take it without
    // waiting and prove nothing.
    ASSERT_TRUE(Eventually([&] { return p.holding.load() == 1; }));
    ASSERT_TRUE(OSCreateThread(&locker, LockWithInterruptsDisabled, &p, nullptr, 0, 10, 0));
    OSResumeThread(&locker);
    ASSERT_TRUE(Eventually([&] { return p.lockerDone.load() == 1; })) << "deadlock on the interrupt lock";
    EXPECT_EQ(p.lockerLevelAfter, 0);
    EXPECT_TRUE(OSJoinThread(&holder, nullptr));
    EXPECT_TRUE(OSJoinThread(&locker, nullptr));

    // A thread blocked in a lock ends when cancelled, and leaves the mutex usable.
    OSLockMutex(&p.mutex);
    MutexProbe blocked{&p.mutex};
    OSThread waiter;
    ASSERT_TRUE(OSCreateThread(&waiter, LockAndRelease, &blocked, nullptr, 0, 16, 0));
    OSResumeThread(&waiter);
    ASSERT_TRUE(Eventually([&] { return HostSchedWaiters(&p.mutex) == 1; })) << "the waiter never blocked";
    OSCancelThread(&waiter);
    EXPECT_TRUE(Eventually([&] { return OSIsThreadTerminated(&waiter) != 0; }));
    OSUnlockMutex(&p.mutex);
    // Still 1 after the unlock: the cancelled waiter did not receive the mutex when it became
    // free.
    EXPECT_EQ(blocked.state.load(), 1);
    MutexProbe next{&p.mutex};
    OSThread taker;
    ASSERT_TRUE(OSCreateThread(&taker, LockAndRelease, &next, nullptr, 0, 16, 0));
    OSResumeThread(&taker);
    EXPECT_TRUE(Eventually([&] { return next.state.load() == 2; }));
    EXPECT_TRUE(OSJoinThread(&waiter, nullptr));
    EXPECT_TRUE(OSJoinThread(&taker, nullptr));
}

// items feeds the thread one take at a time; done tells the test that all three takes are over.
struct SemaphorePair
{
    OSSemaphore items;
    OSSemaphore done;
    std::atomic<int> taken{0};
};

void *TakeThree(void *param)
{
    SemaphorePair *p = static_cast<SemaphorePair *>(param);
    for (int i = 0; i < 3; ++i)
    {
        OSWaitSemaphore(&p->items);
        p->taken.fetch_add(1);
    }
    OSSignalSemaphore(&p->done);
    return nullptr;
}

TEST(OSSemaphoreCount, WaitsAcrossThreads)
{
    SemaphorePair p;
    OSInitSemaphore(&p.items, 1);
    OSInitSemaphore(&p.done, 0);
    EXPECT_EQ(OSTryWaitSemaphore(&p.done), 0); // empty: nothing taken
    EXPECT_EQ(OSGetSemaphoreCount(&p.done), 0);
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, TakeThree, &p, nullptr, 0, 10, 0));
    OSResumeThread(&thread);
    // items starts at 1, so the thread takes one and blocks on the second. The wait also ends if
    // more than one was taken, which the next check rejects.
    ASSERT_TRUE(Eventually([&] { return p.taken.load() > 1 || HostSchedWaiters(&p.items) == 1; }));
    EXPECT_EQ(p.taken.load(), 1); // blocked on an empty count
    EXPECT_EQ(OSSignalSemaphore(&p.items), 0);
    // 0 or 1: the waiter may or may not have taken the first signal yet.
    EXPECT_LE(OSSignalSemaphore(&p.items), 1);
    EXPECT_EQ(OSWaitSemaphore(&p.done), 1); // returns the count before the take
    EXPECT_EQ(p.taken.load(), 3);
    // One to start with plus two signals, less three takes, leaves 0.
    EXPECT_EQ(OSGetSemaphoreCount(&p.items), 0);
    // With no waiter, a signal returns the count before it.
    EXPECT_EQ(OSSignalSemaphore(&p.items), 0);
    EXPECT_EQ(OSSignalSemaphore(&p.items), 1);
    // The two signals raised the count to 2. The try returns that value and takes one, leaving 1.
    EXPECT_EQ(OSTryWaitSemaphore(&p.items), 2);
    EXPECT_EQ(OSGetSemaphoreCount(&p.items), 1);
    EXPECT_TRUE(OSJoinThread(&thread, nullptr));
}

struct InterruptProbe
{
    std::atomic<int> state{0}; // 1 trying, 2 inside
    testsupport::TaskProbe task{};
};

void *EnterCriticalSection(void *param)
{
    InterruptProbe *p = static_cast<InterruptProbe *>(param);
    // Called on the probed thread itself and before state becomes 1, so that once the test sees 1
    // it can ask whether this task is blocked.
    p->task.Arrive();
    p->state.store(1);
    BOOL level = OSDisableInterrupts();
    p->state.store(2);
    OSRestoreInterrupts(level);
    return nullptr;
}

TEST(OSInterrupts, OneNestedLockAcrossThreads)
{
    // The result is the level before the call: 1 when interrupts were enabled, 0 when they were
    // already disabled.
    EXPECT_EQ(OSDisableInterrupts(), 1);
    EXPECT_EQ(OSDisableInterrupts(), 0); // nested: already disabled
    InterruptProbe probe;
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, EnterCriticalSection, &probe, nullptr, 0, 10, 0));
    OSResumeThread(&thread);
    ASSERT_TRUE(Eventually([&] { return probe.state.load() == 1; }));
    EXPECT_EQ(OSRestoreInterrupts(0), 0); // the inner restore keeps them disabled
    EXPECT_TRUE(Eventually([&] { return probe.state.load() == 2 || probe.task.Blocked(); }));
    EXPECT_EQ(probe.state.load(), 1);
    // Restoring level 1 frees the lock even though it was taken twice. The 0 returned is the level
    // just before the call.
    EXPECT_EQ(OSRestoreInterrupts(1), 0);
    EXPECT_TRUE(Eventually([&] { return probe.state.load() == 2; }));
    EXPECT_EQ(OSEnableInterrupts(), 1);
    EXPECT_TRUE(OSJoinThread(&thread, nullptr));
}

// A thread that blocks with interrupts disabled lets others take them meanwhile.
void *WaitWithInterruptsDisabled(void *param)
{
    OSSemaphore *sem = static_cast<OSSemaphore *>(param);
    BOOL level = OSDisableInterrupts();
    OSWaitSemaphore(sem);
    // A result of 0 shows that the wait took the interrupt lock back before it returned.
    BOOL inner = OSDisableInterrupts();
    // level is the one from before the first disable, so this single restore undoes both.
    OSRestoreInterrupts(level);
    // The level travels out as the thread's result: 0 arrives at the join as a null pointer, 1 as
    // a non-null one.
    return reinterpret_cast<void *>(static_cast<intptr_t>(inner));
}

TEST(OSInterrupts, BlockingWaitLetsGoOfTheLock)
{
    OSSemaphore sem;
    OSInitSemaphore(&sem, 0);
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, WaitWithInterruptsDisabled, &sem, nullptr, 0, 10, 0));
    OSResumeThread(&thread);
    ASSERT_TRUE(Eventually([&] { return HostSchedWaiters(&sem) == 1; })) << "the thread never reached its wait";
    BOOL level = OSDisableInterrupts(); // does not hang on the waiting thread
    OSSignalSemaphore(&sem);
    OSRestoreInterrupts(level);
    void *inner = nullptr;
    EXPECT_TRUE(OSJoinThread(&thread, &inner));
    EXPECT_EQ(inner, nullptr); // it held them again after the wait
}
} // namespace
