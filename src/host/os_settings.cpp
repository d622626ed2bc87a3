/*
 * Keeps each value in its own atomic, so single reads and writes need no lock.
 */
#include "host/os_settings.h"

#include <atomic>

namespace
{
std::atomic<u32> gProgressive{0};
std::atomic<u32> gEuRgb60{0};
std::atomic<u32> gResetCode{0};
std::atomic<u32> gSoundMode{OS_SOUND_MODE_STEREO};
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

u32 OSGetSoundMode()
{
    return gSoundMode.load();
}

void OSSetSoundMode(u32 mode)
{
    gSoundMode.store(mode != OS_SOUND_MODE_MONO ? OS_SOUND_MODE_STEREO : OS_SOUND_MODE_MONO);
}

void HostOSSetResetCode(u32 code)
{
    // Stored unchanged, unlike the on/off choices, so the OS_RESETCODE_RESTART bit and those below
    // it survive.
    gResetCode.store(code);
}

void HostOSResetSettings()
{
    // Four separate stores: a reader on another thread may see some values reset before others.
    gProgressive.store(0);
    gEuRgb60.store(0);
    gResetCode.store(0);
    gSoundMode.store(OS_SOUND_MODE_STEREO);
}
