#include "host/os_mutex.h"

#include "host/os_internal.h"
#include "host/os_report.h"
#include "host/os_thread.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

// The owner word is changed only by atomic operations, so a free mutex is taken and a mutex nobody
// waits for is let go without the scheduler lock. Only a thread that has to block counts itself
// in waiters and sleeps on the scheduler lock, keyed by the mutex. The count is touched only by the owner,
// ordered by the owner word's acquire and release.
//
// An unlock frees the owner word and then reads waiters, and a waiter counts itself and then reads
// the owner word; one of the two must see the other's write. Where the host offers a process-wide
// barrier, the waiter (the rare, slow side) issues it, and the unlock needs no fence of its own;
// otherwise both sides use sequentially consistent operations.
namespace
{
constinit bool gBarrierForWaiters = false; // set once, before any waiter relies on it

bool RegisterBarrier()
{
    const long query = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (query < 0 || !(query & MEMBARRIER_CMD_PRIVATE_EXPEDITED) ||
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0)
        return false;
    __atomic_store_n(&gBarrierForWaiters, true, __ATOMIC_SEQ_CST);
    return true;
}

// Made at the first mutex set up, so that unlocks need no fence from the start.
bool BarrierRegistered()
{
    static const bool registered = RegisterBarrier();
    return registered;
}

// Called by a waiter after it counted itself: every unlock from here on sees the count, and
// every unlock before has its free owner word visible.
void BarrierForWaiter()
{
    if (BarrierRegistered() && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        OSReport("OSLockMutex: the host barrier failed\n");
}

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
    BarrierRegistered();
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
    __atomic_add_fetch(&mutex->waiters, 1, __ATOMIC_SEQ_CST);
    // Counted out however the wait ends, a cancellation included.
    struct Leave
    {
        OSMutex *mutex;
        ~Leave() { __atomic_sub_fetch(&mutex->waiters, 1, __ATOMIC_SEQ_CST); }
    } leave{mutex};
    BarrierForWaiter();
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    // The unlock that frees the mutex wakes under the scheduler lock, so it cannot fall between
    // this check and the sleep.
    HostSchedBlockOn(mutex, lock, [mutex, self] { return TakeIfFree(mutex, self); });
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
    s32 waiters;
    if (__atomic_load_n(&gBarrierForWaiters, __ATOMIC_RELAXED))
    {
        __atomic_store_n(&mutex->thread, nullptr, __ATOMIC_RELEASE);
        __atomic_signal_fence(__ATOMIC_SEQ_CST); // the waiter's barrier stands for the fence
        waiters = __atomic_load_n(&mutex->waiters, __ATOMIC_RELAXED);
    }
    else
    {
        __atomic_store_n(&mutex->thread, nullptr, __ATOMIC_SEQ_CST);
        waiters = __atomic_load_n(&mutex->waiters, __ATOMIC_SEQ_CST);
    }
    if (waiters > 0)
    {
        HostSchedWakeups wakeups;
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        HostSchedNotify(mutex);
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
