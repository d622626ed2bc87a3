/*
 * Keeps the OS mutex in the raw buffer of Mutex, where Create builds it and Lock and Unlock reach
 * it through Os.
 */
#include "core/mutex.h"

#include "host/os_mutex.h"

#include <new>

namespace TernSystem
{

namespace
{
struct MutexPrivate
{
    u32 signature; // not used
    OSMutex mutex;
};
} // namespace

static_assert(sizeof(MutexPrivate) <= sizeof(Mutex), "Mutex buffer too small for MutexPrivate");

namespace
{
OSMutex *Os(unsigned char *buf)
{
    // std::launder is needed to reach an object created inside a byte array.
    return &std::launder(reinterpret_cast<MutexPrivate *>(buf))->mutex;
}
} // namespace

void Mutex::Create()
{
    new (mBuf) MutexPrivate{};
    OSInitMutex(Os(mBuf));
}

void Mutex::Destroy() {}

void Mutex::Lock()
{
    OSLockMutex(Os(mBuf));
}

void Mutex::Unlock()
{
    OSUnlockMutex(Os(mBuf));
}

} // namespace TernSystem
