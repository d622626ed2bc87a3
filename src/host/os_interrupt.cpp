#include "host/os_interrupt.h"

#include "host/os_internal.h"

#include <mutex>

namespace
{
std::mutex gInterruptLock;
// The level is per thread: a console thread carries its own interrupt state across switches.
thread_local bool tHeld = false;
} // namespace

bool HostInterruptsHeld()
{
    return tHeld;
}

void HostInterruptsAcquire()
{
    gInterruptLock.lock();
    tHeld = true;
}

void HostInterruptsRelease()
{
    tHeld = false;
    gInterruptLock.unlock();
}

BOOL OSDisableInterrupts()
{
    if (tHeld)
        return 0;
    HostInterruptsAcquire();
    return 1;
}

BOOL OSEnableInterrupts()
{
    if (!tHeld)
        return 1;
    HostInterruptsRelease();
    return 0;
}

BOOL OSRestoreInterrupts(BOOL level)
{
    return level ? OSEnableInterrupts() : OSDisableInterrupts();
}
