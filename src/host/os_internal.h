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

std::mutex &HostSchedMutex();
std::condition_variable &HostSchedCondition();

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

// Blocks on cv until ready() holds. A thread that holds the interrupt lock lets go of it while it
// sleeps and takes it back before it checks again, as a console thread that waits with interrupts
// disabled lets the others run. A cancelled OS thread ends here.
template <class Ready>
void HostBlockOn(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, Ready ready)
{
    while (!ready())
    {
        if (HostThreadCancelPending())
        {
            lock.unlock();
            HostThreadCancelPoint();
            lock.lock();
            continue;
        }
        bool held = HostInterruptsHeld();
        if (held)
            HostInterruptsRelease();
        cv.wait(lock);
        if (held)
        {
            lock.unlock();
            HostInterruptsAcquire();
            lock.lock();
        }
    }
}
