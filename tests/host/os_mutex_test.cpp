#include "host/os_internal.h"
#include "host/os_mutex.h"
#include "host/os_thread.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using testsupport::Eventually;
using namespace std::chrono_literals;

// Runs fn on a host thread and reports its result once it has ended.
template <class Fn>
BOOL OnOtherThread(Fn fn)
{
    BOOL result = 0;
    std::thread other([&] { result = fn(); });
    other.join();
    return result;
}

TEST(OSMutexFastPath, FreeAndOwnedLocksDoNotWaitForTheSchedulerLock)
{
    OSMutex mutex{};
    OSInitMutex(&mutex);
    std::atomic<bool> done{false};
    std::atomic<int> tries{0};
    std::atomic<bool> go{false};
    std::thread worker(
        [&]
        {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 1000; ++i)
            {
                OSLockMutex(&mutex);
                OSLockMutex(&mutex);
                tries += OSTryLockMutex(&mutex);
                OSUnlockMutex(&mutex);
                OSUnlockMutex(&mutex);
                OSUnlockMutex(&mutex);
                tries += OSTryLockMutex(&mutex);
                OSUnlockMutex(&mutex);
            }
            done = true;
        });
    bool doneWhileBusy = false;
    {
        // A mutex nobody else wants is taken, taken again and let go while the scheduler is busy.
        // Nothing here may allocate: the global new takes a pool's mutex.
        std::lock_guard<std::mutex> sched(HostSchedMutex());
        go = true;
        doneWhileBusy = Eventually([&] { return done.load(); }, 5s);
    }
    worker.join();
    EXPECT_TRUE(doneWhileBusy) << "an uncontended call took the scheduler lock";
    EXPECT_EQ(tries.load(), 2000);
    EXPECT_EQ(OnOtherThread(
                  [&]
                  {
                      BOOL took = OSTryLockMutex(&mutex);
                      if (took)
                          OSUnlockMutex(&mutex);
                      return took;
                  }),
              1)
        << "the mutex was left held";
    OSDestroyMutex(&mutex);
}

TEST(OSMutexFastPath, TryLockAndUnlockRespectTheOwner)
{
    OSMutex mutex{};
    OSInitMutex(&mutex);
    auto tryOther = [&]
    {
        return OnOtherThread(
            [&]
            {
                BOOL took = OSTryLockMutex(&mutex);
                if (took)
                    OSUnlockMutex(&mutex);
                return took;
            });
    };

    // An unlock of a free mutex changes nothing: one lock afterwards still needs one unlock.
    OSUnlockMutex(&mutex);
    EXPECT_TRUE(OSTryLockMutex(&mutex));
    EXPECT_EQ(tryOther(), 0);
    // Another thread's unlock neither frees the mutex nor takes a lock off the owner.
    OnOtherThread(
        [&]
        {
            OSUnlockMutex(&mutex);
            return BOOL(1);
        });
    EXPECT_EQ(tryOther(), 0);
    EXPECT_TRUE(OSTryLockMutex(&mutex)); // recursive: two held now
    OSUnlockMutex(&mutex);
    EXPECT_EQ(tryOther(), 0);
    OSUnlockMutex(&mutex);
    EXPECT_EQ(tryOther(), 1);

    // Held by another thread: the try fails and leaves that thread's lock alone.
    std::atomic<int> step{0};
    std::thread holder(
        [&]
        {
            OSLockMutex(&mutex);
            step = 1;
            while (step.load() != 2)
                std::this_thread::sleep_for(1ms);
            OSUnlockMutex(&mutex);
            step = 3;
        });
    ASSERT_TRUE(Eventually([&] { return step.load() == 1; }));
    EXPECT_FALSE(OSTryLockMutex(&mutex));
    OSUnlockMutex(&mutex); // not ours: reported, nothing changes
    EXPECT_EQ(tryOther(), 0);
    step = 2;
    ASSERT_TRUE(Eventually([&] { return step.load() == 3; }));
    holder.join();
    EXPECT_TRUE(OSTryLockMutex(&mutex));
    OSUnlockMutex(&mutex);
    OSDestroyMutex(&mutex);
}

struct Hammer
{
    static constexpr int kThreads = 4;
    static constexpr int kRounds = 20000;
    OSMutex mutex{};
    long counter = 0; // guarded by mutex only
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> sawWaiters{0};
    std::atomic<int> finished{0};
    std::atomic<bool> holdGaveUp{false};
};

void *HammerLoop(void *param)
{
    Hammer *h = static_cast<Hammer *>(param);
    for (int i = 0; i < Hammer::kRounds; ++i)
    {
        bool tried = (i % 3) == 0;
        if (tried)
        {
            if (!OSTryLockMutex(&h->mutex))
                OSLockMutex(&h->mutex);
        }
        else
            OSLockMutex(&h->mutex);
        if (h->inside.fetch_add(1) != 0)
            ++h->overlaps;
        bool again = (i % 5) == 0;
        if (again)
            OSLockMutex(&h->mutex); // recursive
        ++h->counter;
        if ((i % 256) == 0)
        {
            // Hold on until another thread waits (or all the others are done), so that waiters
            // have to be woken; a lock that never counts its waiters is given up on once.
            auto waiting = [h] { return __atomic_load_n(&h->mutex.waiters, __ATOMIC_RELAXED) > 0; };
            if (!h->holdGaveUp.load() &&
                !Eventually([&] { return waiting() || h->finished.load() == Hammer::kThreads - 1; }, 2s))
                h->holdGaveUp = true;
            if (waiting())
                ++h->sawWaiters;
        }
        h->inside.fetch_sub(1);
        if (again)
            OSUnlockMutex(&h->mutex);
        OSUnlockMutex(&h->mutex);
    }
    ++h->finished;
    return nullptr;
}

TEST(OSMutexContention, ThreadsExcludeEachOtherAndEveryWaiterWakes)
{
    Hammer h;
    OSInitMutex(&h.mutex);
    OSThread threads[Hammer::kThreads];
    for (OSThread &thread : threads)
        ASSERT_TRUE(OSCreateThread(&thread, HammerLoop, &h, nullptr, 0, 16, 0));
    for (OSThread &thread : threads)
        OSResumeThread(&thread);
    bool allDone = Eventually([&] { return h.finished.load() == Hammer::kThreads; }, 60s);
    EXPECT_TRUE(allDone) << "a waiter was never woken";
    if (!allDone)
    {
        for (OSThread &thread : threads)
            OSCancelThread(&thread);
    }
    for (OSThread &thread : threads)
        EXPECT_TRUE(OSJoinThread(&thread, nullptr));
    EXPECT_EQ(h.overlaps.load(), 0);
    if (allDone)
    {
        EXPECT_EQ(h.counter, long(Hammer::kThreads) * Hammer::kRounds);
    }
    EXPECT_GT(h.sawWaiters.load(), 0) << "the threads never contended";
    EXPECT_EQ(h.mutex.waiters, 0);
    EXPECT_TRUE(OSTryLockMutex(&h.mutex));
    OSUnlockMutex(&h.mutex);
    OSDestroyMutex(&h.mutex);
}
} // namespace

namespace
{
// One holder, one waiter, and the holder's unlock is the only one that can wake it: a wake-up lost
// here is never made up by a later unlock.
TEST(OSMutexContention, TheUnlockAfterAWaiterArrivesWakesIt)
{
    constexpr int kRounds = 2000;
    OSMutex mutex{};
    OSInitMutex(&mutex);
    std::atomic<int> round{-1}, trying{-1}, acquired{-1};
    std::atomic<bool> stop{false};
    std::thread waiter(
        [&]
        {
            for (int i = 0; i < kRounds && !stop.load(); ++i)
            {
                while (round.load() < i && !stop.load())
                    std::this_thread::yield();
                trying = i;
                OSLockMutex(&mutex);
                acquired = i;
                OSUnlockMutex(&mutex);
            }
        });
    int lost = -1;
    for (int i = 0; i < kRounds && lost < 0; ++i)
    {
        OSLockMutex(&mutex);
        round = i;
        while (trying.load() < i)
            std::this_thread::yield();
        // Let go at varying moments around the waiter's arrival.
        std::atomic<int> spin{(i * 37) % 400};
        while (spin.fetch_sub(1, std::memory_order_relaxed) > 0)
        {
        }
        OSUnlockMutex(&mutex);
        if (!Eventually([&] { return acquired.load() >= i; }, 5s))
            lost = i;
    }
    EXPECT_EQ(lost, -1) << "the waiter slept through the unlock";
    stop = true;
    if (lost >= 0)
    {
        OSLockMutex(&mutex); // a later unlock wakes the stranded waiter
        OSUnlockMutex(&mutex);
    }
    waiter.join();
    OSDestroyMutex(&mutex);
}
} // namespace
