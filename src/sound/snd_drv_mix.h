#pragma once
// The driver's DSP mixer: one channel per DSP voice with target and current levels of its volume,
// main left/right/surround outputs and auxiliary A and B sends. Changes are only recorded; the
// 10-ms update (last step of the driver's service, sound thread, library lock held) sends them to
// the voice's parameter block with per-sample deltas so that the DSP ramps each level over one tick
// (320 samples). Parameter blocks are written with interrupts disabled. Levels are u16, 32767 =
// unity. Also the balance table of the four-speaker surround-matrix output, and the pan, volume,
// effects and pitch sends of both kinds of voice.
#include <cstdint>

struct _AXVPB;

const int SNDDRV_NUMMIXCHANNELS = 64;
// Samples of one 10-ms tick, over which a level change ramps.
const int SNDDRV_MIXRAMPSAMPLES = 320;

enum
{
    SNDDRVMIX_RAMPING = 0x80000000u,   // mix ramp under way
    SNDDRVMIX_NEWMIX = 0x40000000u,    // new mix targets
    SNDDRVMIX_VOLSENT = 0x20000000u,   // volume sent
    SNDDRVMIX_NEWVOL = 0x10000000u,    // new volume
    SNDDRVMIX_MUTED = 4,               // volume forced to 0
};

struct SNDDRVMIXCHANNEL
{
    _AXVPB *axvpb; // null when released
    uint32_t mode;
    int32_t input; // requested volume
    uint16_t v, v1;
    uint16_t vL, vL1, vR, vR1, vS, vS1;
    uint16_t vAL, vAL1, vAR, vAR1, vAS, vAS1;
    uint16_t vBL, vBL1, vBR, vBR1, vBS, vBS1;
};

extern SNDDRVMIXCHANNEL snddrvmix[SNDDRV_NUMMIXCHANNELS];

// The surround-matrix balances, one row per 1/256 turn of azimuth (row = azimuth >> 8, clockwise
// from straight ahead), columns {front left, front right, surround left, surround right}; every row
// has equal power.
const uint16_t (*SNDDRV_matrixbalances())[4];

void SNDDRV_DSPMixerInit(int outputchannels);
int SNDDRV_DSPMixerOutputChannels();
void SNDDRV_DSPMixerResetChannel(int index);
void SNDDRV_DSPMixerInitChannel(_AXVPB *vpb, uint32_t mode, int input, int auxA, int auxB, const float *balances,
                                int azimuth, int lfechan);
void SNDDRV_DSPMixerSetPan(_AXVPB *vpb, const float *balances, int azimuth, int lfechan);
// bus 1 is auxiliary bus A, 2 bus B.
void SNDDRV_DSPMixerSetAuxBus(_AXVPB *vpb, int level, int bus);
void SNDDRV_DSPMixerSetVol(_AXVPB *vpb, int level);
void SNDDRV_DSPMixerReleaseChannel(_AXVPB *vpb);
void SNDDRV_DSPMixerUpdate();
SNDDRVMIXCHANNEL *SNDDRV_DSPMixerChannel(const _AXVPB *vpb);

// The DSP voice's sample-rate ratio for a sample rate and a 4.12 pitch: ratio / 4096.
float SNDDRV_dspratio(int samplerate, int finalpitch, int outputrate);
// The software voice's 16.16 ratio.
int SNDDRV_mixratio(int samplerate, int finalpitch, int outputrate);

int SNDPLATFORM_setfxlevel(int voice, int bus);

namespace Snd
{
namespace Hal
{
void SetPan(int voice);
void SetVolInternal(int voice);
void SetDry(int voice);
} // namespace Hal
} // namespace Snd
