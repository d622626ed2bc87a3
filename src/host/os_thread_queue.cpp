#include "host/os_thread_queue.h"

#include "host/os_internal.h"
#include "host/os_thread.h"

#include "host/os_report.h"

namespace
{
// What the host knows of each thread that has slept on a queue, guarded by the scheduler lock.
struct Sleeper
{
    OSThread *thread;
    OSThreadQueue *queue; // null while awake
    bool woken;           // taken off a queue by a wake-up and not asleep again yet
};

// A fixed table: nothing here may allocate, since the heap's own lock is an OS mutex and so takes
// the scheduler lock.
constexpr int kMaxSleepers = 64;
Sleeper gSleepers[kMaxSleepers];
int gNumSleepers = 0;

Sleeper *SleeperOf(OSThread *thread)
{
    for (int i = 0; i < gNumSleepers; ++i)
        if (gSleepers[i].thread == thread)
            return &gSleepers[i];
    // Reuse the entry of a thread that is not asleep and not owed a wake-up.
    for (int i = 0; i < gNumSleepers; ++i)
        if (!gSleepers[i].queue && !gSleepers[i].woken)
        {
            gSleepers[i].thread = thread;
            return &gSleepers[i];
        }
    if (gNumSleepers == kMaxSleepers)
        return nullptr;
    gSleepers[gNumSleepers] = {thread, nullptr, false};
    return &gSleepers[gNumSleepers++];
}

bool Ended(const OSThread *thread)
{
    return thread->state == OS_THREAD_STATE_MORIBUND || thread->state == 0;
}

// A sleeper cancelled while it sleeps ends inside the wait (the scheduler lock not held); this
// takes it off its queue on the way out.
struct SleepGuard
{
    OSThread *thread;
    bool done = false;
    ~SleepGuard()
    {
        if (done)
            return;
        HostSchedWakeups wakeups;
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        if (Sleeper *s = SleeperOf(thread))
        {
            if (s->queue)
                --s->queue->sleepers;
            s->queue = nullptr;
            s->woken = false;
        }
        HostSchedNotify(HostSleepersKey());
    }
};
} // namespace

void OSInitThreadQueue(OSThreadQueue *queue)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    queue->wakeups = 0;
    queue->sleepers = 0;
}

void OSSleepThread(OSThreadQueue *queue)
{
    OSThread *self = OSGetCurrentThread();
    SleepGuard guard{self};
    HostSchedWakeups held;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    Sleeper *s = SleeperOf(self);
    if (!s)
    {
        lock.unlock();
        OSReport("OSSleepThread: more than %d threads sleep on queues\n", kMaxSleepers);
        lock.lock();
    }
    else
    {
        s->queue = queue;
        s->woken = false;
    }
    ++queue->sleepers;
    u32 wakeups = queue->wakeups;
    HostSchedNotify(HostSleepersKey());
    HostSchedBlockOn(queue, lock, [queue, wakeups] { return queue->wakeups != wakeups; });
    guard.done = true;
}

void OSWakeupThread(OSThreadQueue *queue)
{
    HostSchedWakeups wakeups;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    ++queue->wakeups;
    for (int i = 0; i < gNumSleepers; ++i)
        if (gSleepers[i].queue == queue)
        {
            gSleepers[i].queue = nullptr;
            gSleepers[i].woken = true;
        }
    queue->sleepers = 0;
    HostSchedNotify(queue);
}

void HostThreadQueueForgetWoken()
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    for (int i = 0; i < gNumSleepers; ++i)
        gSleepers[i].woken = false;
}

void HostThreadQueueWaitAsleep()
{
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    HostSchedBlockOn(HostSleepersKey(), lock, [] {
        for (int i = 0; i < gNumSleepers; ++i)
            if (gSleepers[i].woken && !Ended(gSleepers[i].thread))
                return false;
        return true;
    });
    for (int i = 0; i < gNumSleepers; ++i)
        gSleepers[i].woken = false;
}
