/*
 * Divides the voices into DSP voices, which come first, and software voices behind them, and wraps
 * one mutex that is initialised on first use.
 */
#include "sound/snd_platform.h"

#include "host/os_mutex.h"
#include "sound/snd_sys.h"

#include <cstring>

int SNDPLATFORM_initresult = 0;

namespace
{
OSMutex gSndMutex;
bool gSndMutexInited = false;
} // namespace

int SNDPLATFORM_outputlatency()
{
    return SNDERR_UNSUPPORTED;
}

int SNDPLATFORM_getvoicerange(int rendermode, int *first, int *end)
{
    // With 64 DSP voices of 100, bit 0x200 gives [0, 64) and bit 0x4 gives [64, 100); 0x200 wins
    // when both are set.
    int dsp = sndgs.sso.set.voicesdsp;
    if (rendermode & 0x200)
    {
        *first = 0;
        *end = dsp;
        return 0;
    }
    if (rendermode & 0x4)
    {
        *first = dsp;
        *end = sndgs.voicestotal;
        return 0;
    }
    return SNDERR_INVPARAM;
}

void SNDI_mutexalloc()
{
    if (!gSndMutexInited)
    {
        OSInitMutex(&gSndMutex);
        gSndMutexInited = true;
    }
}
void SNDI_mutexfree() {}
void SNDI_mutexlock()
{
    SNDI_mutexalloc();
    OSLockMutex(&gSndMutex);
}
void SNDI_mutexunlock()
{
    OSUnlockMutex(&gSndMutex);
}
