#include "host/os_mutex.h"

#include "host/os_internal.h"
#include "host/os_report.h"
#include "host/os_thread.h"

namespace
{
// Takes the mutex for self when it is free or already self's; called under the scheduler lock.
bool TakeIfFree(OSMutex *mutex, OSThread *self)
{
    if (mutex->thread != nullptr && mutex->thread != self)
        return false;
    mutex->thread = self;
    ++mutex->count;
    return true;
}
} // namespace

void OSInitMutex(OSMutex *mutex)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    mutex->thread = nullptr;
    mutex->count = 0;
    mutex->waiters = 0;
}

void OSLockMutex(OSMutex *mutex)
{
    OSThread *self = OSGetCurrentThread();
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    if (TakeIfFree(mutex, self))
        return;
    ++mutex->waiters;
    // Counted out however the wait ends: a cancellation unwinds from here without the lock.
    struct Leave
    {
        OSMutex *mutex;
        std::unique_lock<std::mutex> &lock;
        ~Leave()
        {
            if (!lock.owns_lock())
                lock.lock();
            --mutex->waiters;
        }
    } leave{mutex, lock};
    HostBlockOn(HostSchedCondition(), lock, [mutex] { return mutex->thread == nullptr; });
    TakeIfFree(mutex, self);
}

void OSUnlockMutex(OSMutex *mutex)
{
    OSThread *self = OSGetCurrentThread();
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    if (mutex->thread != self || mutex->count <= 0)
    {
        OSReport("OSUnlockMutex: the calling thread does not hold the mutex\n");
        return;
    }
    if (--mutex->count == 0)
    {
        mutex->thread = nullptr;
        if (mutex->waiters > 0)
            HostSchedCondition().notify_all();
    }
}

BOOL OSTryLockMutex(OSMutex *mutex)
{
    OSThread *self = OSGetCurrentThread();
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return TakeIfFree(mutex, self) ? 1 : 0;
}

void OSDestroyMutex(OSMutex *mutex)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    mutex->thread = nullptr;
    mutex->count = 0;
    mutex->waiters = 0;
}
