#include "sound/snd_platform.h"

#include "host/os_mutex.h"
#include "sound/snd_sys.h"

#include <cstring>

int SNDPLATFORM_initresult = 0;

namespace
{
OSMutex gSndMutex;
bool gSndMutexInited = false;

const int kVoicesMainCpuMax = 32;
const int kVoicesDspMax = 48;
const uint16_t kRenderModeDsp = 0x220;
const uint16_t kRenderModeSoftware = 0x24;
} // namespace

// TODO: the console driver completes the capability query (auxiliary-RAM pool from the platform).
int SNDPLATFORM_outputcaps(SNDSYSOPTS *opts)
{
    opts->cap.outputratemin = opts->cap.outputratemax = 32000;
    opts->cap.outputchannelsmin = 1;
    opts->cap.outputchannelsmax = 4;
    opts->cap.voicesmaincpumax = kVoicesMainCpuMax;
    opts->cap.voicesdspmax = kVoicesDspMax;
    opts->cap.numrendermodes = 2;
    opts->cap.rendermode[0] = kRenderModeDsp;
    opts->cap.rendermode[1] = kRenderModeSoftware;
    opts->set.outputrate = 32000;
    opts->set.voicesmaincpu = 8;
    opts->set.voicesdsp = 48;
    opts->set.numrendermodes = 2;
    opts->set.rendermode[0] = kRenderModeDsp;
    opts->set.rendermode[1] = kRenderModeSoftware;
    opts->set.maxstreams = 8;
    opts->set.outputchannels = 2;
    opts->set.initaram = 1;
    opts->set.outputspdifmode = 1;
    return 0;
}

// TODO: the console driver completes the option check (forced output rate, clamps, caps).
int SNDPLATFORM_outputset()
{
    if (!sndgs.installed)
        sndgs.voicestotal = static_cast<int16_t>(sndgs.sso.set.voicesmaincpu + sndgs.sso.set.voicesdsp);
    return 0;
}

int SNDPLATFORM_ModeSetUp(SNDSYSOPTS *opts, int mode)
{
    if (mode == Snd::OUTPUTMODE_MONO)
        opts->set.outputchannels = 1;
    else if (mode == Snd::OUTPUTMODE_STEREO)
        opts->set.outputchannels = 2;
    else if (mode == Snd::OUTPUTMODE_MATRIX2)
        opts->set.outputchannels = 4;
    return 0;
}

// TODO: the console driver starts the DSP, the sound thread and the callback here.
int SNDPLATFORM_init(int)
{
    return SNDPLATFORM_initresult;
}

// TODO: the console driver stops what SNDPLATFORM_init started.
int SNDPLATFORM_restore(int)
{
    return 0;
}

// TODO: the DSP mixer sends the pitch.
void SNDPLATFORM_setpitch(int) {}

// TODO: the auxiliary-RAM manager answers these.
int SNDPLATFORM_memlimits(int, int)
{
    return 0;
}
int SNDPLATFORM_memlargestunused(int *out)
{
    if (out)
        *out = 0;
    return 0;
}

int SNDPLATFORM_outputlatency()
{
    return SNDERR_UNSUPPORTED;
}

// TODO: the console driver adds the filter to a software voice's channels.
int SNDPLATFORM_filteradd(int, SNDFILTERDEF *)
{
    return 0;
}

// TODO: the console driver's own 100-Hz service.
void iSNDserve() {}

int SNDPLATFORM_getvoicerange(int rendermode, int *first, int *end)
{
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
