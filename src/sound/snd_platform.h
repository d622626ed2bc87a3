#pragma once
// The sound driver's operations that the library layer calls: capabilities, option set-up, start
// and stop, the platform mutex and the per-voice sends. The console driver (snd_drv.h) implements
// them; the auxiliary-RAM ones are in snd_aram.h.
#include <cstdint>

struct SNDSYSOPTS;
struct SNDFILTERDEF;

enum SNDPLATFORM_INITTYPE
{
    SNDPLATFORM_COLD = 0,
    SNDPLATFORM_WARM = 1,
};

// Fills the capability part of opts and the auxiliary-RAM pool; 0.
int SNDPLATFORM_outputcaps(SNDSYSOPTS *opts);
// Checks the live options sndgs.sso.set and, before start, recounts sndgs.voicestotal.
int SNDPLATFORM_outputset();
// Sets the options up for an output mode.
int SNDPLATFORM_ModeSetUp(SNDSYSOPTS *opts, int mode);
int SNDPLATFORM_init(int type);
int SNDPLATFORM_restore(int type);
// 0, or -8 when a DSP voice is missing.
int SNDPLATFORM_setpitch(int voice);
// Sets the auxiliary-RAM pool to [start, end); -1 means the pool the options name.
int SNDPLATFORM_memlimits(int start, int end);
// Bytes of the largest free run of auxiliary RAM; its address in *addr.
int SNDPLATFORM_memlargestunused(int *addr);
int SNDPLATFORM_outputlatency();
int SNDPLATFORM_filteradd(int voice, SNDFILTERDEF *def);
// The driver's own 100-Hz service (packet rings, reaping, deferred frees, the DSP mixer).
void iSNDserve();
// The voices [first, end) of a render mode; 0, or -8 for a mode of neither kind.
int SNDPLATFORM_getvoicerange(int rendermode, int *first, int *end);

void SNDI_mutexalloc();
void SNDI_mutexfree();
void SNDI_mutexlock();
void SNDI_mutexunlock();

// Test hook: the result the next SNDPLATFORM_init gives (0 by default).
extern int SNDPLATFORM_initresult;
