#include "host/os_reset.h"

#include "host/os_report.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace
{
std::atomic<BOOL> gResetPressed{0};
} // namespace

BOOL OSGetResetSwitchState()
{
    return gResetPressed.load();
}

void HostSetResetSwitchState(BOOL pressed)
{
    gResetPressed.store(pressed ? 1 : 0);
}

void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu)
{
    OSReport("OSResetSystem: reset %d, code %u, menu %d: the host program ends\n", reset, resetCode, forceMenu);
    // The game's threads still run: the program ends without the static destructors under them,
    // after its output is written out.
    fflush(nullptr);
    _exit(0);
}
