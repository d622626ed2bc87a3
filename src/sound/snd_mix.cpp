#include "sound/snd_mix.h"

SNDMIXSTATE sndmix;

int (*MIXinitfn)(MIXCONFIG *) = nullptr;
void (*MIXrestorefn)() = nullptr;
void (*MIXaudioslicefn)(int32_t **, int) = nullptr;
void (*MIXplayinitfn)(int, int, int, void *, void *, void *, int, int, int, int, void *, void *, int, int) = nullptr;
void (*MIXplayfn)(int) = nullptr;
void (*MIXstopfn)(int) = nullptr;
void (*MIXsetpitchfn)(int, int) = nullptr;

namespace
{
MIXCONFIG gNoConfig = {};
} // namespace

void SNDSYS_linkmaincpumixer()
{
    MIXinitfn = MIX_create;
    MIXrestorefn = MIX_destroy;
    MIXaudioslicefn = MIX_audioslice;
    MIXplayinitfn = MIX_playinit;
    MIXplayfn = MIX_play;
    MIXstopfn = MIX_stop;
    MIXsetpitchfn = MIX_setpitch;
}

// TODO: the software mixer completes these (voice chains, dry and wet buses, gain ramps); until then
// it has no software voices and its mix is silence.
int MIX_create(MIXCONFIG *cfg)
{
    sndmix.mc = *cfg;
    sndmix.wetbusactive = nullptr;
    return 0;
}
void MIX_destroy()
{
    sndmix.mc = gNoConfig;
    sndmix.wetbusactive = nullptr;
}
void MIX_audioslice(int32_t **out, int frames)
{
    int channels = sndmix.mc.outputchannels;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            out[c][i] = 0;
}
void MIX_playinit(int, int, int, void *, void *, void *, int, int, int, int, void *, void *, int, int) {}
void MIX_play(int) {}
void MIX_stop(int) {}
void MIX_setpitch(int, int) {}
void MIX_settimemult(int, int) {}
void MIX_setlowpass(int, float) {}
void MIX_sethighpass(int, int) {}
void MIX_filteradd(int, int, SNDFILTERDEF *) {}
int MIX_getframe(int)
{
    return -1;
}
void SNDMIX_setdrygain(int, int, float) {}
void SNDMIX_setwetgain(int, int, float) {}

// TODO: the effects buses complete these; until then no bus has an effect.
void *MIX_initreverb(int, int, void *)
{
    return nullptr;
}
void *MIX_restorereverb(int, void *)
{
    return nullptr;
}
float *MIX_getwetbuffer(int)
{
    return nullptr;
}
