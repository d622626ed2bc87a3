#include "host/os_thread_queue.h"

#include "host/os_internal.h"
#include "host/os_thread.h"

#include <vector>

namespace
{
// What the host knows of each thread that has slept on a queue, guarded by the scheduler lock.
struct Sleeper
{
    OSThread *thread;
    OSThreadQueue *queue; // null while awake
    bool woken;           // taken off a queue by a wake-up and not asleep again yet
};

std::vector<Sleeper> &Sleepers()
{
    static std::vector<Sleeper> *sleepers = new std::vector<Sleeper>;
    return *sleepers;
}

Sleeper &SleeperOf(OSThread *thread)
{
    for (Sleeper &s : Sleepers())
        if (s.thread == thread)
            return s;
    Sleepers().push_back({thread, nullptr, false});
    return Sleepers().back();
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
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        Sleeper &s = SleeperOf(thread);
        if (s.queue)
            --s.queue->sleepers;
        s.queue = nullptr;
        s.woken = false;
        HostSchedCondition().notify_all();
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
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    Sleeper &s = SleeperOf(self);
    s.queue = queue;
    s.woken = false;
    ++queue->sleepers;
    u32 wakeups = queue->wakeups;
    HostSchedCondition().notify_all();
    HostBlockOn(HostSchedCondition(), lock, [queue, wakeups] { return queue->wakeups != wakeups; });
    guard.done = true;
}

void OSWakeupThread(OSThreadQueue *queue)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    ++queue->wakeups;
    for (Sleeper &s : Sleepers())
        if (s.queue == queue)
        {
            s.queue = nullptr;
            s.woken = true;
            --queue->sleepers;
        }
    HostSchedCondition().notify_all();
}

void HostThreadQueueWaitAsleep()
{
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    HostBlockOn(HostSchedCondition(), lock, [] {
        for (Sleeper &s : Sleepers())
            if (s.woken && !Ended(s.thread))
                return false;
        return true;
    });
    for (Sleeper &s : Sleepers())
        s.woken = s.woken && !Ended(s.thread);
}
