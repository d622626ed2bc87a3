#include "host/os_thread.h"

#include "host/os_internal.h"
#include "host/os_report.h"

#include <atomic>
#include <chrono>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace
{
thread_local OSThread *tCurrent = nullptr;
thread_local OSThread tAdopted;

bool Ended(const OSThread *thread)
{
    return thread->state == OS_THREAD_STATE_MORIBUND || thread->state == 0;
}

bool CancelRequested(const OSThread *thread)
{
    return __atomic_load_n(&thread->cancel, __ATOMIC_ACQUIRE) != 0;
}

// --- The stepped clock's count of threads ---

constexpr int kMaxCounted = 64;
std::atomic<bool> gSteppedOn{false};
// Wake-ups so far: of HostSchedCondition, and of the other conditions (the disc's).
std::atomic<u64> gEpoch[2] = {1, 1};
// Threads counted: started (resumed) and not ended, and the clock's own thread.
std::atomic<int> gCounted{0};
// One slot a counted thread: 0 while it runs, else the epoch at which it blocked, times two, plus
// the condition's index.
std::atomic<u64> gBlockedAt[kMaxCounted];
std::atomic<int> gSlotsUsed{0};
thread_local int tSlot = -1;

void HostSteppedUncount(OSThread *thread)
{
    if (!thread->hostCounted)
        return;
    thread->hostCounted = false;
    gCounted.fetch_sub(1);
    if (tSlot >= 0)
        gBlockedAt[tSlot].store(0);
}

// Marks the thread ended however it leaves, by returning or by cancellation (whose unwinding runs
// this destructor). A thread that dies with interrupts disabled gives them back.
struct EndOfThread
{
    OSThread *thread;
    ~EndOfThread()
    {
        if (HostInterruptsHeld())
            HostInterruptsRelease();
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        thread->state = (thread->attr & OS_THREAD_ATTR_DETACH) ? 0 : OS_THREAD_STATE_MORIBUND;
        HostSteppedUncount(thread);
        HostSchedNotify();
    }
};

void *ThreadEntry(void *arg)
{
    OSThread *thread = static_cast<OSThread *>(arg);
    tCurrent = thread;
    EndOfThread end{thread};
    {
        std::unique_lock<std::mutex> lock(HostSchedMutex());
        HostSchedCondition().wait(lock, [thread] { return thread->suspend <= 0 || CancelRequested(thread); });
        if (CancelRequested(thread))
            return nullptr;
        thread->state = OS_THREAD_STATE_RUNNING;
        if (thread->hostCounted)
            HostSteppedCountCaller();
    }
    void *val = thread->func(thread->param);
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    thread->val = val;
    return nullptr;
}

bool ValidPriority(OSPriority priority)
{
    return priority >= OS_PRIORITY_MIN && priority <= OS_PRIORITY_MAX;
}
} // namespace

// Both are built in place, not with new: the global new takes a pool's mutex, which is an OS
// mutex guarded by this lock. Never destroyed: threads may still wait on them while the program exits.
std::mutex &HostSchedMutex()
{
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex *mutex = new (storage) std::mutex;
    return *mutex;
}

std::condition_variable &HostSchedCondition()
{
    alignas(std::condition_variable) static unsigned char storage[sizeof(std::condition_variable)];
    static std::condition_variable *condition = new (storage) std::condition_variable;
    return *condition;
}

bool HostThreadCancelPending()
{
    return tCurrent && !tCurrent->hostAdopted && CancelRequested(tCurrent);
}

void HostThreadCancelPoint()
{
    if (HostThreadCancelPending())
        pthread_exit(nullptr);
}

BOOL OSCreateThread(OSThread *thread, void *(*func)(void *), void *param, void *stack, u32 stackSize,
                    OSPriority priority, u16 attr)
{
    (void)stack;
    (void)stackSize;
    if (!thread || !func || !ValidPriority(priority))
        return 0;
    {
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        *thread = OSThread{};
        thread->state = OS_THREAD_STATE_READY;
        thread->attr = attr;
        thread->suspend = 1;
        thread->priority = priority;
        thread->func = func;
        thread->param = param;
    }
    pthread_attr_t hostAttr;
    pthread_attr_init(&hostAttr);
    pthread_attr_setdetachstate(&hostAttr, PTHREAD_CREATE_DETACHED);
    pthread_t host;
    int error = pthread_create(&host, &hostAttr, ThreadEntry, thread);
    pthread_attr_destroy(&hostAttr);
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    if (error != 0)
    {
        OSReport("OSCreateThread: the host cannot start a thread (error %d)\n", error);
        thread->state = 0;
        return 0;
    }
    thread->hostThread = static_cast<u64>(host);
    return 1;
}

s32 OSResumeThread(OSThread *thread)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    s32 previous = thread->suspend;
    if (thread->suspend > 0 && --thread->suspend == 0)
    {
        // Counted from here, before it runs, so that the clock cannot move while it starts.
        if (gSteppedOn.load() && thread->state == OS_THREAD_STATE_READY && !thread->hostCounted)
        {
            thread->hostCounted = true;
            gCounted.fetch_add(1);
        }
        HostSchedNotify();
    }
    return previous;
}

void OSCancelThread(OSThread *thread)
{
    if (!thread)
        return;
    if (thread->hostAdopted)
    {
        OSReport("OSCancelThread: a thread the OS layer did not create cannot be cancelled\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        if (Ended(thread))
            return;
        __atomic_store_n(&thread->cancel, 1, __ATOMIC_RELEASE);
        HostSchedNotify();
    }
    if (thread == tCurrent)
        HostThreadCancelPoint();
}

void OSExitThread(void *val)
{
    OSThread *thread = OSGetCurrentThread();
    if (thread->hostAdopted)
    {
        OSReport("OSExitThread: a thread the OS layer did not create cannot exit through it\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        thread->val = val;
    }
    pthread_exit(nullptr);
}

void OSYieldThread()
{
    HostThreadCancelPoint();
    // Stepped, finished disc transfers complete only at a quiet point: a thread that polls for a
    // read by yielding waits there, or it would never see the read done.
    if (HostSteppedOn())
        HostSteppedWaitQuiet();
    else
        sched_yield();
}

OSThread *OSGetCurrentThread()
{
    if (!tCurrent)
    {
        tAdopted = OSThread{};
        tAdopted.state = OS_THREAD_STATE_RUNNING;
        tAdopted.attr = OS_THREAD_ATTR_DETACH;
        tAdopted.priority = OS_PRIORITY_MAIN;
        tAdopted.hostAdopted = true;
        tAdopted.hostThread = static_cast<u64>(pthread_self());
        tCurrent = &tAdopted;
    }
    return tCurrent;
}

BOOL OSSetThreadPriority(OSThread *thread, OSPriority priority)
{
    if (!thread || !ValidPriority(priority))
        return 0;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    thread->priority = priority;
    return 1;
}

OSPriority OSGetThreadPriority(OSThread *thread)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return thread->priority;
}

BOOL OSIsThreadTerminated(OSThread *thread)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return Ended(thread) ? 1 : 0;
}

BOOL OSJoinThread(OSThread *thread, void **val)
{
    if (!thread || thread == tCurrent || (thread->attr & OS_THREAD_ATTR_DETACH))
        return 0;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    if (thread->state == 0)
        return 0;
    HostBlockOn(HostSchedCondition(), lock, [thread] { return Ended(thread); });
    if (thread->state == 0)
        return 0;
    if (val)
        *val = thread->val;
    thread->state = 0;
    return 1;
}

u64 HostSchedEpoch(const std::condition_variable &cv)
{
    int which = &cv == &HostSchedCondition() ? 0 : 1;
    return gEpoch[which].load() * 2 + static_cast<u64>(which);
}

void HostSchedNotify()
{
    gEpoch[0].fetch_add(1);
    HostSchedCondition().notify_all();
}

void HostWakeNotify(std::condition_variable &cv)
{
    gEpoch[1].fetch_add(1);
    cv.notify_all();
}

bool HostSteppedOn()
{
    return gSteppedOn.load();
}

void HostSteppedCountCaller()
{
    if (tSlot < 0)
    {
        int slot = gSlotsUsed.fetch_add(1);
        if (slot >= kMaxCounted)
        {
            OSReport("host: more than %d threads for the stepped clock\n", kMaxCounted);
            return;
        }
        tSlot = slot;
    }
    gBlockedAt[tSlot].store(0);
    if (!gSteppedOn.exchange(true))
    {
        // The thread that starts the clock.
        gCounted.fetch_add(1);
        OSGetCurrentThread()->hostCounted = true;
    }
}

void HostSteppedBlocked(u64 epoch)
{
    if (tSlot >= 0 && tCurrent && tCurrent->hostCounted)
        gBlockedAt[tSlot].store(epoch);
}

void HostSteppedUnblocked()
{
    if (tSlot >= 0)
        gBlockedAt[tSlot].store(0);
}

bool HostSteppedQuiet(bool exceptCaller)
{
    if (HostAlarmsRunning() || !HostDiscIdle() || !HostARQIdle())
        return false;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    const u64 epochs[2] = {gEpoch[0].load() * 2, gEpoch[1].load() * 2 + 1};
    int quiet = 0;
    int used = gSlotsUsed.load();
    for (int i = 0; i < used && i < kMaxCounted; ++i)
    {
        u64 at = gBlockedAt[i].load();
        quiet += at != 0 && at == epochs[at & 1] ? 1 : 0;
    }
    return quiet >= gCounted.load() - (exceptCaller ? 1 : 0);
}

void HostSteppedSettle()
{
    if (!HostSteppedOn() || !HostTestClockOn())
        return;
    bool held = HostInterruptsHeld();
    if (held)
        HostInterruptsRelease();
    // Finished disc transfers stay for the next quiet point: a wait for one still lets time pass.
    while (!HostSteppedQuiet(true))
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (held)
        HostInterruptsAcquire();
}

void HostSteppedWaitQuiet()
{
    bool held = HostInterruptsHeld();
    if (held)
        HostInterruptsRelease();
    // Finished disc transfers complete here, and what they set going runs, until nothing is left.
    for (;;)
    {
        while (!HostSteppedQuiet(true))
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        if (!HostDiscDeliverCompleted())
            break;
    }
    if (held)
        HostInterruptsAcquire();
}
