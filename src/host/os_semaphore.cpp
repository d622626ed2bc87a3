/*
 * Each operation runs under the scheduler lock, and the semaphore's address is the key that links
 * a blocked wait to a signal.
 */
#include "host/os_semaphore.h"

#include "host/os_internal.h"

void OSInitSemaphore(OSSemaphore *sem, s32 count)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    sem->count = count;
}

s32 OSWaitSemaphore(OSSemaphore *sem)
{
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    HostSchedBlockOn(sem, lock, [sem] { return sem->count > 0; });
    return sem->count--;
}

s32 OSTryWaitSemaphore(OSSemaphore *sem)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    s32 count = sem->count;
    if (count > 0)
        --sem->count;
    return count;
}

s32 OSSignalSemaphore(OSSemaphore *sem)
{
    // Declared before the lock so that it is destroyed after it, when held wake-ups can go out
    // without the mutex.
    HostSchedWakeups wakeups;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    s32 count = sem->count++;
    HostSchedNotify(sem);
    return count;
}

s32 OSGetSemaphoreCount(OSSemaphore *sem)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return sem->count;
}
