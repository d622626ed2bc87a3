#include "host/os_mutex.h"

#include "host/os_internal.h"
#include "host/os_report.h"
#include "host/os_thread.h"

// The owner word is changed only by atomic operations, so a free mutex is taken and a mutex nobody
// waits for is let go without the scheduler lock. Only a thread that has to block counts itself
// in waiters (under the scheduler lock) and sleeps on the scheduler condition. The count is touched
// only by the owner, ordered by the owner word's acquire and release.
namespace
{
OSThread *Owner(const OSMutex *mutex)
{
    return __atomic_load_n(&mutex->thread, __ATOMIC_RELAXED);
}

// Takes a free mutex for self (sequentially consistent: a waiter that counted itself and then sees
// the mutex held is sure to be seen by the unlock that frees it).
bool TakeIfFree(OSMutex *mutex, OSThread *self)
{
    OSThread *expected = nullptr;
    if (!__atomic_compare_exchange_n(&mutex->thread, &expected, self, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
        return false;
    mutex->count = 1;
    return true;
}

// Takes the mutex when it is free or adds a lock when self owns it already.
bool TakeOrRelock(OSMutex *mutex, OSThread *self)
{
    if (Owner(mutex) == self)
    {
        ++mutex->count;
        return true;
    }
    return TakeIfFree(mutex, self);
}
} // namespace

void OSInitMutex(OSMutex *mutex)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    mutex->count = 0;
    __atomic_store_n(&mutex->waiters, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&mutex->thread, nullptr, __ATOMIC_RELEASE);
}

void OSLockMutex(OSMutex *mutex)
{
    OSThread *self = OSGetCurrentThread();
    if (TakeOrRelock(mutex, self))
        return;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    __atomic_add_fetch(&mutex->waiters, 1, __ATOMIC_SEQ_CST);
    // Counted out however the wait ends: a cancellation unwinds from here without the lock.
    struct Leave
    {
        OSMutex *mutex;
        std::unique_lock<std::mutex> &lock;
        ~Leave()
        {
            if (!lock.owns_lock())
                lock.lock();
            __atomic_sub_fetch(&mutex->waiters, 1, __ATOMIC_SEQ_CST);
        }
    } leave{mutex, lock};
    // The unlock that frees the mutex wakes under the scheduler lock, so it cannot fall between
    // this check and the sleep.
    HostBlockOn(HostSchedCondition(), lock, [mutex, self] { return TakeIfFree(mutex, self); });
}

void OSUnlockMutex(OSMutex *mutex)
{
    OSThread *self = OSGetCurrentThread();
    if (Owner(mutex) != self || mutex->count <= 0)
    {
        OSReport("OSUnlockMutex: the calling thread does not hold the mutex\n");
        return;
    }
    if (--mutex->count > 0)
        return;
    __atomic_store_n(&mutex->thread, nullptr, __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&mutex->waiters, __ATOMIC_SEQ_CST) > 0)
    {
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        HostSchedCondition().notify_all();
    }
}

BOOL OSTryLockMutex(OSMutex *mutex)
{
    return TakeOrRelock(mutex, OSGetCurrentThread()) ? 1 : 0;
}

void OSDestroyMutex(OSMutex *mutex)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    mutex->count = 0;
    __atomic_store_n(&mutex->waiters, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&mutex->thread, nullptr, __ATOMIC_RELEASE);
}
