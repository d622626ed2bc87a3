#include "sound/snd_sys_voice.h"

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

namespace Snd
{
namespace Hal
{
// TODO: the DSP mixer sends the volume and the effects levels.
void SetVol(int) {}
} // namespace Hal
} // namespace Snd
