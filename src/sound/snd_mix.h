#pragma once
// The software mixer: renders the main-processor voices, each a pull chain of filter nodes (an
// unpacker at the source end, optionally a time-stretcher, a resampler, high- and low-pass, custom
// filters), into float dry buses (one per output channel) and wet buses (one per effects bus), with
// 16-frame gain ramps and de-click tails, and converts the dry buses to i32 for the driver. All
// buffers are made at creation and chains at voice set-up; a slice allocates nothing. The driver
// reaches it through the seven operations that SNDSYS_linkmaincpumixer binds. Everything runs under
// the library lock. The effects buses and the packet players' platform side are declared here too.
#include "sound/snd_fx.h"

#include <cstdint>

struct SFILTERNODE;
struct RSFSTATE;
struct LPFRCSTATE;
struct FIRSTATE;
struct TIMESTRETCHSTATE;
struct UNPACKINITPARAMS;

// A custom filter: its state of statesize bytes is set up by filterinit(state, id, channel).
struct SNDFILTERDEF
{
    int32_t id;
    int32_t statesize;
    int32_t priority;
    void (*filterinit)(void *state, int id, int channel);
    int (*filter)(void *node, int frames, float *scratch, float *out, int requester);
    void (*filterrestore)(void *node);
};

struct MIXCONFIG
{
    int32_t outputrate;                // Hz
    void (*chanovercallback)(int32_t); // a software voice ended by itself
    uint8_t inputchannels;             // software voices
    uint8_t outputchannels;            // dry buses, at least 2
    uint8_t outputinterleaved;         // 0 here
};

const int SNDMIX_MAXOUTPUTS = 6;
const int SNDMIX_SLICEFRAMES = 160;
const int SNDMIX_RAMPFRAMES = 16;
const int SNDMIX_TEMPBUFBYTES = 2748;
const int SNDMIX_NUMUNPACKTYPES = 6;
const int SNDMIX_NUMACCESSKINDS = 3;

// Sets an unpacker up from params; 0, or -1 when it cannot be (its decoder cannot be had).
typedef int (*UNPACKINITFN)(void *state, UNPACKINITPARAMS *params);

struct SNDMIXVOICE
{
    char status; // 0 free, 1 initialised, 2 playing
    int8_t gainchanged;
    float drybusgainprev[SNDMIX_MAXOUTPUTS];
    float drybusgain[SNDMIX_MAXOUTPUTS];
    float *wetbusgainprev; // gMaxFxBuses each, in the block after the voice records
    float *wetbusgain;
    float lastmixed; // the voice's last output sample
    SFILTERNODE *filterhead;
    int (*unpackgetframe)(void *state);
    void *pups;
    TIMESTRETCHSTATE *ptss;
    RSFSTATE *prss;
    LPFRCSTATE *plps;
    FIRSTATE *phps;
};

struct SNDMIXSTATE
{
    MIXCONFIG mc;
    uint16_t outputframeincr;
    uint8_t resamplequality;
    void (*fxadd)(int frames);
    int32_t *wetbusactive; // per effects bus, non-zero when the bus has an effect; null when none
    UNPACKINITFN filterunpackinit[SNDMIX_NUMUNPACKTYPES][SNDMIX_NUMACCESSKINDS];
    int32_t filterunpacksize[SNDMIX_NUMUNPACKTYPES][SNDMIX_NUMACCESSKINDS];
    void *punalignedtempbuf[2];
    float *ptempbuf[2]; // scratch, with at least 8 writable bytes in front of each
    void *punalignedmixbuf[SNDMIX_MAXOUTPUTS];
    float *pmixbuf[SNDMIX_MAXOUTPUTS]; // the dry buses
    float stoppedvoiceaccdry[SNDMIX_MAXOUTPUTS];
    float *stoppedvoiceaccwet;
    SFILTERNODE *outputfilterhead[SNDMIX_MAXOUTPUTS];
    LPFRCSTATE *plps[SNDMIX_MAXOUTPUTS];
    SFILTERNODE *ft24s[SNDMIX_MAXOUTPUTS];
    SNDMIXVOICE *smv;
    void (*mix)(int n, const float *in, float *out, float gain);
    void (*decode16)(int n, const int16_t *in, float *out);
};

extern SNDMIXSTATE sndmix;

// The mixer's operations, bound by SNDSYS_linkmaincpumixer.
extern int (*MIXinitfn)(MIXCONFIG *cfg);
extern void (*MIXrestorefn)();
// Renders frames sample frames into one i32 buffer per output channel.
extern void (*MIXaudioslicefn)(int32_t **out, int frames);
extern int (*MIXplayinitfn)(int voice, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata,
                            int tssize, int numchan, int totalframes, int sustainstart, int sustainend,
                            void *pcoeftable, void *ploopstate, int platformver, int requester);
extern void (*MIXplayfn)(int voice);
extern void (*MIXstopfn)(int voice);
extern void (*MIXsetpitchfn)(int voice, int ratio16_16);

void SNDSYS_linkmaincpumixer();

// 0, or -9 when the mixer's buffers cannot be had (the mixer then stays without voices).
int MIX_create(MIXCONFIG *cfg);
void MIX_destroy();
void MIX_reset();
void MIX_audioslice(int32_t **out, int frames);
// Prepares a voice (playtype 1 bank sample, 0 packet-fed; tssize the bytes of the time-stretch
// sideband at ptsdata); 0, or -9 when a node cannot be allocated, and the voice is then refused.
// The decoders read psample and ploopstart only up to the end of the bank data holding them.
int MIX_playinit(int voice, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata, int tssize,
                 int numchan, int totalframes, int sustainstart, int sustainend, void *pcoeftable, void *ploopstate,
                 int platformver, int requester);
// The same with the bytes at psample and ploopstart given (-1: from the bank, as above).
int MIX_playinitsized(int voice, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata,
                      int tssize, int numchan, int totalframes, int sustainstart, int sustainend, int platformver,
                      int requester, int samplebytes, int loopbytes);
void MIX_play(int voice);
void MIX_stop(int voice);
// Stops and reports the end through the configuration's chanovercallback.
void MIXI_stop(int voice);
void MIX_setpitch(int voice, int ratio16_16);
void MIX_settimemult(int voice, int mult);
void MIX_setlowpass(int voice, float fraction);
void MIX_sethighpass(int voice, int hz);
void MIX_filteradd(int voice, int channel, SNDFILTERDEF *def);
// Play position in sample frames, -1 when unknown.
int MIX_getframe(int voice);
void SNDMIX_setdrygain(int voice, int bus, float gain);
void SNDMIX_setwetgain(int voice, int fxbus, float gain);
void SNDMIX_setmasterlowpass();
void *SNDI_New(int size);
void SNDI_Delete(void *p);
void mixc(int n, const float *in, float *out, float gain);
void decode16x87(int n, const int16_t *in, float *out);

// Packet players, platform side (snd_pkt.cpp): the next packet's data of a channel (null when
// none) and, in *size, the bytes there; frames of a channel played, and the delivery of the
// queued callbacks.
void *SNDPKTPLAYI_get(int player, int chan, int *frames, int *continuation, int *size = nullptr);
void SNDPKTPLAYI_freeframes(int player, int chan, int frames);
void SNDPKTPLAYI_flushcallbackdata();
