#include "sound/snd_sys_voice.h"

#include "sound/snd_drv_mix.h"
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cstring>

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
