#pragma once
// Host plumbing shared by the OS modules, not part of the console interface. Every OS record
// (threads, message queues, semaphores, mutexes) is guarded by the one scheduler lock, so the
// records hold no host objects and their owners may clear or fill them freely once they are no
// longer used. Mutexes are the one exception: their owner word is atomic and the scheduler lock
// is taken only by a lock that waits and by the unlock that wakes it (os_mutex.cpp).
// Lock order: the interrupt lock before the scheduler lock (alarm handlers post messages).
#include "host/os_types.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct OSThread;

std::mutex &HostSchedMutex();

// Waits on the scheduler lock are keyed by the object waited for (a message queue, a mutex, a
// thread): a change to that object wakes only its own waiters, so a thread that sleeps on one
// queue does not wake for every other's traffic. Both are called with the scheduler lock held.
void HostSchedNotify(const void *key);
// The key of the waits for threads to go to sleep on a queue or to end.
const void *HostSleepersKey();
// Wakes the thread whatever it waits on (a cancellation).
void HostSchedNotifyThread(const OSThread *thread);
// One wait of the calling thread on key, counted by the stepped clock as blocked; returns when
// woken: the caller checks its condition again.
void HostSchedWait(const void *key, std::unique_lock<std::mutex> &lock);
// The threads asleep in HostSchedWait on key (takes the scheduler lock): a test's way to know a
// thread has reached its wait.
int HostSchedWaiters(const void *key);
// Wake-ups made while one of these is alive reach their threads when the outermost ends, or
// sooner when the waker blocks or waits for a quiet point: a woken thread then does not run
// straight into the scheduler or interrupt lock its waker still holds. An OS call that wakes
// holds one around its lock; an alarm handler runs inside one, as the console runs no thread
// before the interrupt handler returns.
class HostSchedWakeups
{
  public:
    HostSchedWakeups();
    ~HostSchedWakeups();
    HostSchedWakeups(const HostSchedWakeups &) = delete;
    HostSchedWakeups &operator=(const HostSchedWakeups &) = delete;
};
// Delivers the calling thread's held wake-ups now.
void HostSchedFlushWakeups();

// The interrupt lock as seen by the calling thread (os_interrupt.cpp).
bool HostInterruptsHeld();
void HostInterruptsAcquire();
void HostInterruptsRelease();

// Ends the calling OS thread when it has been cancelled; returns otherwise. Called at the OS calls
// that are cancellation points, with no host lock held (os_thread.cpp).
void HostThreadCancelPoint();
bool HostThreadCancelPending();

// The host clock instant at which the real time base reaches t (os_time.cpp).
std::chrono::steady_clock::time_point HostSteadyTimeOf(OSTime t);
bool HostTestClockOn();
// Moves the test clock forward to t (never back).
void HostTestClockSet(OSTime t);

// Alarm side of the test clock (os_alarm.cpp): runs every alarm due at or before target in time
// order on the calling thread; and wakes the timer thread after the clock source changed.
void HostAlarmRunDueUntil(OSTime target);
void HostAlarmClockChanged();
// True while a thread runs the test clock's due alarms.
bool HostAlarmsRunning();

// The stepped clock's view of the threads. Under it, time passes only while the program is quiet:
// every counted thread (the OS threads that were started, and the thread that started the clock)
// is blocked in HostBlockOn and has looked at its condition since the last wake-up, and the disc
// and DMA devices have no request in hand. Then nothing that happens next depends on how fast the
// host ran what came before, which is what makes two runs repeat.
// The wake-up count of the conditions HostBlockOn waits on (the disc's): every notify of them
// goes through HostWakeNotify. A keyed wait (HostSchedWait) is blocked until its notify.
u64 HostSchedEpoch();
void HostWakeNotify(std::condition_variable &cv);
bool HostSteppedOn();
// The calling thread is counted (HostSteppedClockStart's caller; OS threads from their resume).
void HostSteppedCountCaller();
// Records the calling counted thread as blocked, having found its condition false at epoch.
void HostSteppedBlocked(u64 epoch);
void HostSteppedUnblocked();
// True when the program is quiet; except the calling thread (a counted thread that is about to
// move the clock itself) when exceptCaller.
bool HostSteppedQuiet(bool exceptCaller);
// Waits until every other counted thread and the devices are quiet (no interrupt lock held meanwhile).
void HostSteppedWaitQuiet();
// The timer thread's wait: it takes the generation before it looks at the program and the alarms,
// and sleeps until the program may have become quiet or an alarm was set since.
u64 HostSteppedTimerGeneration();
void HostSteppedTimerWait(u64 generation);
// Wakes the quiet waiters when the program may have become quiet: called where a thread blocks or
// ends, a device goes idle or an alarm handler returns. Cheap when nobody waits.
void HostSteppedKick();
// An alarm was set: the timer thread looks at the list again.
void HostSteppedAlarmSet();
// Device sides (dvd.cpp, arq.cpp): no request queued for the device thread or in its hands.
bool HostDiscIdle();
bool HostARQIdle();
// Stepped: completes the disc's finished transfers (state and callback, in the order they were
// done) at a quiet point; false when there were none.
bool HostDiscDeliverCompleted();
// Stepped: runs the callbacks of the auxiliary-RAM transfers copied since the last quiet point, in
// their order; false when there were none.
bool HostARQDeliverCompleted();
// Both of the above; false when neither had any.
inline bool HostDeliverCompletedTransfers()
{
    const bool disc = HostDiscDeliverCompleted();
    const bool aram = HostARQDeliverCompleted();
    return disc || aram;
}

// Under the stepped clock the console threads the stepping thread starts run as contexts of that
// one host thread. A context's wait runs the others until check(arg) holds (or returns early: the
// caller checks again); the host thread sleeps only when no context can go on.
bool HostOnContextHost();
void HostContextWait(bool (*check)(const void *), const void *arg);
// What a context's check reads has changed (any thread may call it).
void HostContextPoke();

// One turn of a blocking wait, between two looks at what it waits for: a cancelled OS thread ends
// here; otherwise wait() sleeps, without the interrupt lock if the caller held it.
template <class Wait>
void HostBlockTurn(std::unique_lock<std::mutex> &lock, Wait wait)
{
    if (HostThreadCancelPending())
    {
        lock.unlock();
        HostThreadCancelPoint();
        lock.lock();
        return;
    }
    bool held = HostInterruptsHeld();
    if (held)
        HostInterruptsRelease();
    wait();
    if (held)
    {
        lock.unlock();
        HostInterruptsAcquire();
        lock.lock();
    }
}

// Blocks on key (under the scheduler lock) until ready() holds, as HostBlockOn below does.
template <class Ready>
void HostSchedBlockOn(const void *key, std::unique_lock<std::mutex> &lock, Ready ready)
{
    while (!ready())
        HostBlockTurn(lock, [&] { HostSchedWait(key, lock); });
}

// Blocks on cv until ready() holds. A thread that holds the interrupt lock lets go of it while it
// sleeps and takes it back before it checks again, as a console thread that waits with interrupts
// disabled lets the others run. A cancelled OS thread ends here.
template <class Ready>
void HostBlockOn(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, Ready ready)
{
    for (;;)
    {
        u64 epoch = HostSchedEpoch();
        if (ready())
            break;
        HostBlockTurn(lock,
                      [&]
                      {
                          HostSteppedBlocked(epoch);
                          HostSchedFlushWakeups();
                          if (HostOnContextHost())
                          {
                              lock.unlock();
                              HostContextWait([](const void *at)
                                              { return HostSchedEpoch() != *static_cast<const u64 *>(at); },
                                              &epoch);
                              lock.lock();
                          }
                          else
                              cv.wait(lock);
                          HostSteppedUnblocked();
                      });
    }
}
