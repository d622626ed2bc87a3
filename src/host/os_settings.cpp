#include "host/os_settings.h"

#include <atomic>

namespace
{
std::atomic<u32> gProgressive{0};
std::atomic<u32> gEuRgb60{0};
std::atomic<u32> gResetCode{0};
} // namespace

u32 OSGetProgressiveMode()
{
    return gProgressive.load();
}

void OSSetProgressiveMode(u32 on)
{
    gProgressive.store(on ? 1 : 0);
}

u32 OSGetEuRgb60Mode()
{
    return gEuRgb60.load();
}

void OSSetEuRgb60Mode(u32 on)
{
    gEuRgb60.store(on ? 1 : 0);
}

u32 OSGetResetCode()
{
    return gResetCode.load();
}

void HostOSSetResetCode(u32 code)
{
    gResetCode.store(code);
}

void HostOSResetSettings()
{
    gProgressive.store(0);
    gEuRgb60.store(0);
    gResetCode.store(0);
}
