#include "sound/snd_sys_voice.h"

#include "sound/snd_drv_mix.h"
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cstring>

// TODO: the voice code completes this (platform stop, release callbacks, packet players).
int SNDstop(int handle)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    CHANPUB &master = sndgs.chan[v];
    for (int i = 0; i < master.numchan && i < SNDSYS_MAXCHANNELS; ++i)
    {
        int c = master.voices[i];
        if (c >= 0 && c < sndgs.voicestotal)
        {
            sndgs.chan[c].status = 0;
            sndgs.chan[c].timestamp = sndgs.audiotick;
        }
    }
    master.status = 0;
    master.timestamp = sndgs.audiotick;
    return 0;
}

// TODO: the voice code completes this with its handle generations.
int SNDVOICEI_get(int handle)
{
    if (handle < 0 || sndgs.chan == nullptr)
        return SNDERR_INVPARAM;
    int v = handle & 0xFF;
    if (v >= sndgs.voicestotal)
        return SNDERR_INVPARAM;
    const CHANPUB &c = sndgs.chan[v];
    if (c.status == 0 || c.handle != handle)
        return SNDERR_INVPARAM;
    return v;
}

int SND_attrsetdef(SNDSAMPLEATTR *sa)
{
    sa->detune = 0;
    sa->priority = 0;
    sa->vol = 127;
    sa->pan = 64;
    sa->fxlevel0 = 0;
    sa->bendrange = 0;
    sa->platformver = 2;
    sa->rendermode = 512;
    memset(sa->azimuth, 0, sizeof(sa->azimuth));
    memset(sa->ptsdata, 0, sizeof(sa->ptsdata));
    memset(sa->puserdata, 0, sizeof(sa->puserdata));
    memset(sa->userdatasize, 0, sizeof(sa->userdatasize));
    return 0;
}

// TODO: the effects buses complete this.
int SNDFXI_busmembers()
{
    return 0;
}

// TODO: the voice code completes this with its patch-key groups (held masters of layered patches).
void SNDVOICEI_free(int voice)
{
    if (sndgs.chan == nullptr || voice < 0 || voice >= sndgs.voicestotal)
        return;
    CHANPUB &c = sndgs.chan[voice];
    c.status = 0;
    c.patchkey = 0;
    c.ismaster = 0;
    c.timestamp = sndgs.audiotick;
}

namespace Snd
{
namespace Hal
{
// The channel's volume, then its effects levels: every bus on a software voice, bus 0 on a DSP voice.
void SetVol(int voice)
{
    SetVolInternal(voice);
    if (sndgs.chan == nullptr || voice < 0 || voice >= sndgs.voicestotal)
        return;
    int buses = (sndgs.chan[voice].rendermode & 0x4) ? gMaxFxBuses : 1;
    for (int b = 0; b < buses; ++b)
        SNDPLATFORM_setfxlevel(voice, b);
}
} // namespace Hal
} // namespace Snd
