#include "host/os_mutex.h"

#include <mutex>
#include <new>

namespace
{
std::recursive_mutex &Native(OSMutex *mutex)
{
    return *std::launder(reinterpret_cast<std::recursive_mutex *>(mutex->storage));
}
} // namespace

static_assert(sizeof(std::recursive_mutex) <= sizeof(OSMutex::storage), "OSMutex storage too small");

void OSInitMutex(OSMutex *mutex)
{
    new (mutex->storage) std::recursive_mutex();
    mutex->initialised = true;
}

void OSLockMutex(OSMutex *mutex)
{
    Native(mutex).lock();
}

void OSUnlockMutex(OSMutex *mutex)
{
    Native(mutex).unlock();
}

BOOL OSTryLockMutex(OSMutex *mutex)
{
    return Native(mutex).try_lock() ? 1 : 0;
}

void OSDestroyMutex(OSMutex *mutex)
{
    if (mutex->initialised)
    {
        Native(mutex).~recursive_mutex();
        mutex->initialised = false;
    }
}
