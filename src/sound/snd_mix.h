#pragma once
// The software mixer and the packet players as the console driver reaches them: the mixer through
// the seven operations that SNDSYS_linkmaincpumixer binds, the effects buses' wet inputs, and the
// packet players' platform side. All run under the library lock.
#include <cstdint>

struct SNDFILTERDEF;

struct MIXCONFIG
{
    int32_t outputrate;                // Hz
    void (*chanovercallback)(int32_t); // a software voice ended by itself
    uint8_t inputchannels;             // software voices
    uint8_t outputchannels;            // dry buses, at least 2
    uint8_t outputinterleaved;         // 0 here
};

struct SNDMIXSTATE
{
    MIXCONFIG mc;
    int32_t *wetbusactive; // per effects bus, non-zero when the bus has an effect; null when none
};

extern SNDMIXSTATE sndmix;

// The mixer's operations, bound by SNDSYS_linkmaincpumixer.
extern int (*MIXinitfn)(MIXCONFIG *cfg);
extern void (*MIXrestorefn)();
// Renders frames sample frames into one i32 buffer per output channel.
extern void (*MIXaudioslicefn)(int32_t **out, int frames);
extern void (*MIXplayinitfn)(int voice, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata,
                             int numchan, int totalframes, int sustainstart, int sustainend, void *pcoeftable,
                             void *ploopstate, int platformver, int requester);
extern void (*MIXplayfn)(int voice);
extern void (*MIXstopfn)(int voice);
extern void (*MIXsetpitchfn)(int voice, int ratio16_16);

void SNDSYS_linkmaincpumixer();

int MIX_create(MIXCONFIG *cfg);
void MIX_destroy();
void MIX_audioslice(int32_t **out, int frames);
void MIX_playinit(int voice, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata, int numchan,
                  int totalframes, int sustainstart, int sustainend, void *pcoeftable, void *ploopstate,
                  int platformver, int requester);
void MIX_play(int voice);
void MIX_stop(int voice);
void MIX_setpitch(int voice, int ratio16_16);
void MIX_settimemult(int voice, int mult);
void MIX_setlowpass(int voice, float fraction);
void MIX_sethighpass(int voice, int hz);
void MIX_filteradd(int voice, int channel, SNDFILTERDEF *def);
// Play position in sample frames, -1 when unknown.
int MIX_getframe(int voice);
void SNDMIX_setdrygain(int voice, int bus, float gain);
void SNDMIX_setwetgain(int voice, int fxbus, float gain);

// Effects buses: an effect instance on a bus (null when none could be made), its removal, and the
// bus's wet input of 160 floats.
void *MIX_initreverb(int rate, int bus, void *def);
void *MIX_restorereverb(int bus, void *instance);
float *MIX_getwetbuffer(int bus);

// Packet players, platform side (snd_pkt.cpp): the next packet's data of a channel (null when
// none), frames of a channel played, and the delivery of the queued callbacks.
void *SNDPKTPLAYI_get(int player, int chan, int *frames, int *continuation);
void SNDPKTPLAYI_freeframes(int player, int chan, int frames);
void SNDPKTPLAYI_flushcallbackdata();
