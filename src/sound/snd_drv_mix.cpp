// The DSP mixer and the pan, volume, effects and pitch sends.
#include "sound/snd_drv_mix.h"

#include "host/ax.h"
#include "host/os_interrupt.h"
#include "sound/snd_drv.h"
#include "sound/snd_mix.h"
#include "sound/snd_sys.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"

#include <cmath>
#include <cstring>

// Keeps the mix state of the DSP voices and routes pan, volume, effects and pitch to DSP or
// software voices by a channel's render mode. For a DSP voice the setters store targets and raise
// mode bits in snddrvmix, which SNDDRV_DSPMixerUpdate later turns into parameter-block writes;
// pitch is set through AX directly. Software gains go straight to the SNDMIX calls.
// SNDDRV_DSPMixerInitChannel must come first for a DSP voice, because the update skips a channel
// with no block attached.
SNDDRVMIXCHANNEL snddrvmix[SNDDRV_NUMMIXCHANNELS];

namespace
{
int gNumOutputChannels = 2;
const uint16_t kUnity = 32767;
const int kRenderDsp = 0x200;
const int kRenderSoftware = 0x4;

// ---- the surround-matrix balances ----

const double kPi = 3.14159265358979323846;

double Rad(double degrees)
{
    return degrees * kPi / 180.0;
}

uint16_t Level(double gain)
{
    return static_cast<uint16_t>(std::lround(gain * kUnity));
}

// One row: a in degrees, -180 < a <= 180, positive to the right.
void BalanceRow(double a, uint16_t *row)
{
    // The rear pair's split: the same-side surround 5 dB above the other.
    const double rho = std::atan(std::pow(10.0, 0.25));
    double fl = 0, fr = 0, sl = 0, sr = 0;
    double m = std::fabs(a);
    bool right = a >= 0;
    // In all three ranges a tangent law warps the angle, and sine and cosine share out the power
    // so that the squares sum to one. Straight ahead gives phi 45 and equal fronts; a = 45 gives
    // phi 90, all in the right front.
    if (m <= 45.0)
    {
        double phi = Rad(45.0 * (1.0 + std::tan(Rad(a))));
        fl = std::cos(phi);
        fr = std::sin(phi);
    }
    else
    {
        double front = 0, same = 0, other = 0;
        if (m <= 135.0)
        {
            // At m = 90 the near front gets 0.707, the near surround 0.616 and the far one 0.347.
            // The ends meet the neighbouring ranges: front only at 45, rear pair only at 135.
            double phi = Rad(45.0 * (1.0 + std::tan(Rad(m - 90.0))));
            front = std::cos(phi);
            same = std::sin(phi) * std::sin(rho);
            other = std::sin(phi) * std::cos(rho);
        }
        else
        {
            double phi = Rad(45.0) + (rho - Rad(45.0)) * std::tan(Rad(180.0 - m));
            same = std::sin(phi);
            other = std::cos(phi);
        }
        (right ? fr : fl) = front;
        (right ? sr : sl) = same;
        (right ? sl : sr) = other;
    }
    row[0] = Level(fl);
    row[1] = Level(fr);
    row[2] = Level(sl);
    row[3] = Level(sr);
}

struct MatrixBalances
{
    uint16_t rows[256][4];
    MatrixBalances()
    {
        for (int i = 0; i < 256; ++i)
        {
            double a = i * 360.0 / 256.0;
            // Row 128 stays at 180 degrees; row 192 is 270 and becomes -90, the mirror of row 64.
            BalanceRow(a > 180.0 ? a - 360.0 : a, rows[i]);
        }
    }
};

// ---- the mixer ----

uint16_t U16(int level)
{
    return static_cast<uint16_t>(level < 0 ? 0 : (level > 0xFFFF ? 0xFFFF : level));
}

// The division truncates: from 0 to 32767 the step is 102, which reaches 32640 after 320 samples,
// and differences under 320 give no ramp at all. LandMix supplies the rest at the next update.
int16_t Delta(uint16_t target, uint16_t current)
{
    return static_cast<int16_t>((static_cast<int>(target) - static_cast<int>(current)) / SNDDRV_MIXRAMPSAMPLES);
}

// The nine mix levels: the channel's current and target, the block's level and delta, the bit that
// enables the bus and the bit that turns on its ramp.
struct MixLevel
{
    uint16_t SNDDRVMIXCHANNEL::*cur;
    uint16_t SNDDRVMIXCHANNEL::*target;
    u16 _AXPBMIX::*level;
    s16 _AXPBMIX::*delta;
    uint32_t enable;
    uint32_t ramp;
};

using C = SNDDRVMIXCHANNEL;
// The main bus shares one ramp bit, while the auxiliary surrounds have their own. WriteMix and
// LandMix both walk this table, so a level missing here would be neither sent nor landed.
const MixLevel kMixLevels[] = {
    {&C::vL, &C::vL1, &_AXPBMIX::vL, &_AXPBMIX::vDeltaL, AX_PB_MIXCTRL_L, AX_PB_MIXCTRL_LR_RAMP},
    {&C::vR, &C::vR1, &_AXPBMIX::vR, &_AXPBMIX::vDeltaR, AX_PB_MIXCTRL_R, AX_PB_MIXCTRL_LR_RAMP},
    {&C::vS, &C::vS1, &_AXPBMIX::vS, &_AXPBMIX::vDeltaS, AX_PB_MIXCTRL_S, AX_PB_MIXCTRL_LR_RAMP},
    {&C::vAL, &C::vAL1, &_AXPBMIX::vAuxAL, &_AXPBMIX::vDeltaAuxAL, AX_PB_MIXCTRL_A_L, AX_PB_MIXCTRL_A_LR_RAMP},
    {&C::vAR, &C::vAR1, &_AXPBMIX::vAuxAR, &_AXPBMIX::vDeltaAuxAR, AX_PB_MIXCTRL_A_R, AX_PB_MIXCTRL_A_LR_RAMP},
    {&C::vAS, &C::vAS1, &_AXPBMIX::vAuxAS, &_AXPBMIX::vDeltaAuxAS, AX_PB_MIXCTRL_A_S, AX_PB_MIXCTRL_A_S_RAMP},
    {&C::vBL, &C::vBL1, &_AXPBMIX::vAuxBL, &_AXPBMIX::vDeltaAuxBL, AX_PB_MIXCTRL_B_L, AX_PB_MIXCTRL_B_LR_RAMP},
    {&C::vBR, &C::vBR1, &_AXPBMIX::vAuxBR, &_AXPBMIX::vDeltaAuxBR, AX_PB_MIXCTRL_B_R, AX_PB_MIXCTRL_B_LR_RAMP},
    {&C::vBS, &C::vBS1, &_AXPBMIX::vAuxBS, &_AXPBMIX::vDeltaAuxBS, AX_PB_MIXCTRL_B_S, AX_PB_MIXCTRL_B_S_RAMP},
};

// Interrupts disabled: the nine levels at their currents, each with its ramp to the target. A bus
// is enabled while its current or its target is above zero.
void WriteMix(SNDDRVMIXCHANNEL &c)
{
    _AXPBMIX &m = c.axvpb->pb.mix;
    uint32_t bits = gNumOutputChannels == 4 ? AX_PB_MIXCTRL_SURROUND : 0;
    for (const MixLevel &l : kMixLevels)
    {
        m.*l.level = c.*l.cur;
        m.*l.delta = Delta(c.*l.target, c.*l.cur);
        // Testing the target opens a bus that is about to rise from zero; testing the current
        // keeps one open while it fades out.
        if (c.*l.cur != 0 || c.*l.target != 0)
            bits |= l.enable;
        if (m.*l.delta != 0)
            bits |= l.ramp;
    }
    c.axvpb->pb.mixerCtrl = bits;
    c.axvpb->sync |= AX_SYNC_USER_MIXCTRL | AX_SYNC_USER_MIX;
}

// Interrupts disabled.
void WriteVolume(SNDDRVMIXCHANNEL &c, uint16_t level)
{
    c.axvpb->pb.ve.currentVolume = level;
    c.axvpb->pb.ve.currentDelta = 0;
    c.axvpb->sync |= AX_SYNC_USER_VE;
}

void LandMix(SNDDRVMIXCHANNEL &c)
{
    for (const MixLevel &l : kMixLevels)
        c.*l.cur = c.*l.target;
}

// One channel's step of the 10-ms update.
void UpdateChannel(SNDDRVMIXCHANNEL &c)
{
    bool sendVol = false, sendMix = false;
    // Bits left by the previous update are handled before new requests. Otherwise VOLSENT and
    // RAMPING, raised further down, would be consumed in the same call and the ramp would land
    // before it had run.
    if (c.mode & SNDDRVMIX_VOLSENT)
    {
        c.mode &= ~SNDDRVMIX_VOLSENT;
        c.v = c.v1;
        sendVol = true;
    }
    if (c.mode & SNDDRVMIX_NEWVOL)
    {
        c.v1 = (c.mode & SNDDRVMIX_MUTED) ? 0 : U16(c.input);
        c.mode = (c.mode & ~SNDDRVMIX_NEWVOL) | SNDDRVMIX_VOLSENT;
        sendVol = true;
    }
    if (c.mode & SNDDRVMIX_RAMPING)
    {
        // One tick after the ramp started the currents take the targets, and rewriting the mix
        // with zero deltas stops the ramp from running on.
        LandMix(c);
        c.mode &= ~SNDDRVMIX_RAMPING;
        sendMix = true;
    }
    if (c.mode & SNDDRVMIX_NEWMIX)
    {
        c.mode = (c.mode & ~SNDDRVMIX_NEWMIX) | SNDDRVMIX_RAMPING;
        sendMix = true;
    }
    if (!sendVol && !sendMix)
        return;
    BOOL level = OSDisableInterrupts();
    if (sendVol)
        WriteVolume(c, c.v1);
    if (sendMix)
        WriteMix(c);
    OSRestoreInterrupts(level);
}

CHANPUB *Chan(int v)
{
    return (sndgs.chan != nullptr && v >= 0 && v < sndgs.voicestotal) ? &sndgs.chan[v] : nullptr;
}

bool IsDsp(const CHANPUB &c)
{
    return (c.rendermode & kRenderDsp) != 0;
}
bool IsSoftware(const CHANPUB &c)
{
    return (c.rendermode & kRenderSoftware) != 0;
}
} // namespace

const uint16_t (*SNDDRV_matrixbalances())[4]
{
    static const MatrixBalances table;
    return table.rows;
}

void SNDDRV_DSPMixerInit(int outputchannels)
{
    gNumOutputChannels = outputchannels;
    for (int i = 0; i < SNDDRV_NUMMIXCHANNELS; ++i)
        SNDDRV_DSPMixerResetChannel(i);
}

int SNDDRV_DSPMixerOutputChannels()
{
    return gNumOutputChannels;
}

// Also clears the block pointer, so the update passes the channel over until one is attached. The
// index is not checked and must be 0 to 63.
void SNDDRV_DSPMixerResetChannel(int index)
{
    snddrvmix[index] = SNDDRVMIXCHANNEL{};
    snddrvmix[index].mode = SNDDRVMIX_NEWMIX | SNDDRVMIX_NEWVOL;
}

// A null block or an index of 64 or more gives null, which turns the setters below into no-ops.
SNDDRVMIXCHANNEL *SNDDRV_DSPMixerChannel(const _AXVPB *vpb)
{
    return (vpb != nullptr && vpb->index < static_cast<u32>(SNDDRV_NUMMIXCHANNELS)) ? &snddrvmix[vpb->index] : nullptr;
}

// Sends a complete starting state at once instead of waiting for the update. Keeping just the
// muted bit of mode drops requests left from the channel's last use.
void SNDDRV_DSPMixerInitChannel(_AXVPB *vpb, uint32_t mode, int input, int auxA, int, const float *balances,
                                int azimuth, int lfechan)
{
    SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(vpb);
    if (c == nullptr)
        return;
    c->axvpb = vpb;
    c->mode = mode & SNDDRVMIX_MUTED;
    c->input = input;
    SNDDRV_DSPMixerSetAuxBus(vpb, auxA, 1);
    SNDDRV_DSPMixerSetPan(vpb, balances, azimuth, lfechan);
    // The currents jump to the targets, so the sound starts at its levels without fading in.
    LandMix(*c);
    c->v = (c->mode & SNDDRVMIX_MUTED) ? 0 : U16(input);
    BOOL level = OSDisableInterrupts();
    WriteVolume(*c, c->v);
    WriteMix(*c);
    OSRestoreInterrupts(level);
}

// With four outputs the balances are ignored and the azimuth's high byte picks the row: 0x4000
// gives row 64, hard right. Bus B left and right then carry the surround pair. Otherwise a balance
// of 0.5 becomes 16383.
void SNDDRV_DSPMixerSetPan(_AXVPB *vpb, const float *balances, int azimuth, int lfechan)
{
    SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(vpb);
    if (c == nullptr)
        return;
    if (gNumOutputChannels != 4)
    {
        // Output channel 0 is the speaker on the right.
        c->vR1 = U16(static_cast<int>(balances[0] * kUnity));
        c->vL1 = U16(static_cast<int>(balances[1] * kUnity));
    }
    else if (lfechan)
    {
        c->vL1 = c->vR1 = c->vBL1 = c->vBR1 = 0;
    }
    else
    {
        const uint16_t *row = SNDDRV_matrixbalances()[(azimuth >> 8) & 0xFF];
        c->vL1 = row[0];
        c->vR1 = row[1];
        c->vBL1 = row[2];
        c->vBR1 = row[3];
    }
    c->mode |= SNDDRVMIX_NEWMIX;
}

// With four outputs bus 1 also feeds both auxiliary surrounds. A bus other than 1 or 2 changes no
// target but still causes a rewrite.
void SNDDRV_DSPMixerSetAuxBus(_AXVPB *vpb, int level, int bus)
{
    SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(vpb);
    if (c == nullptr)
        return;
    uint16_t l = U16(level);
    if (bus == 1)
    {
        c->vAL1 = c->vAR1 = l;
        if (gNumOutputChannels == 4)
            c->vAS1 = c->vBS1 = l;
    }
    else if (bus == 2)
    {
        c->vBL1 = c->vBR1 = l;
        if (gNumOutputChannels == 3)
            c->vBS1 = l;
    }
    c->mode |= SNDDRVMIX_NEWMIX;
}

// The level is stored unclamped; UpdateChannel limits it to 0..65535, or sends 0 while the channel
// is muted.
void SNDDRV_DSPMixerSetVol(_AXVPB *vpb, int level)
{
    SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(vpb);
    if (c == nullptr)
        return;
    c->input = level;
    c->mode |= SNDDRVMIX_NEWVOL;
}

// Without a block the update no longer writes to this voice. The levels stay behind until the next
// reset or init.
void SNDDRV_DSPMixerReleaseChannel(_AXVPB *vpb)
{
    SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(vpb);
    if (c != nullptr)
        c->axvpb = nullptr;
}

void SNDDRV_DSPMixerUpdate()
{
    for (SNDDRVMIXCHANNEL &c : snddrvmix)
        if (c.axvpb != nullptr)
            UpdateChannel(c);
}

// ---- sends ----

float SNDDRV_dspratio(int samplerate, int finalpitch, int outputrate)
{
    int e = samplerate * 4096 / outputrate;
    int ratio = (finalpitch * e) >> 12;
    return static_cast<float>(ratio) / 4096.0f;
}

// 15 fraction bits in e and 12 in the pitch make 27, and the shift by 11 leaves 16. 22050 Hz on
// 32000 at pitch 4096 gives 45158, or 0.689.
int SNDDRV_mixratio(int samplerate, int finalpitch, int outputrate)
{
    int e = samplerate * 32768 / outputrate;
    return static_cast<int>((static_cast<int64_t>(finalpitch) * e) >> 11);
}

int SNDPLATFORM_setpitch(int v)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr)
        return SNDERR_INVPARAM;
    // The fallback also keeps the ratio functions from dividing by zero.
    int rate = sndgs.sso.set.outputrate ? sndgs.sso.set.outputrate : 32000;
    int n = c->numchan < 1 ? 1 : (c->numchan > SNDSYS_MAXCHANNELS ? SNDSYS_MAXCHANNELS : c->numchan);
    if (IsDsp(*c))
    {
        float ratio = SNDDRV_dspratio(c->samplerate, c->finalpitch, rate);
        for (int j = 0; j < n; ++j)
        {
            int w = c->voices[j];
            _AXVPB *vpb = (w >= 0 && w < SNDDRV_MAXVOICES) ? snddrv.voice[w].paxvpb : nullptr;
            // A missing voice ends the call with the voices before it already at the new ratio.
            if (vpb == nullptr)
                return SNDERR_INVPARAM;
            BOOL level = OSDisableInterrupts();
            AXSetVoiceSrcRatio(vpb, ratio);
            OSRestoreInterrupts(level);
        }
    }
    else if (IsSoftware(*c) && MIXsetpitchfn)
    {
        int ratio = SNDDRV_mixratio(c->samplerate, c->finalpitch, rate);
        for (int j = 0; j < n; ++j)
            if (c->voices[j] >= sndgs.sso.set.voicesdsp)
                MIXsetpitchfn(c->voices[j] - sndgs.sso.set.voicesdsp, ratio);
    }
    return 0;
}

int SNDPLATFORM_setfxlevel(int v, int bus)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr)
        return SNDERR_UNSUPPORTED;
    // No effects table means a send of zero, which still goes out. A DSP voice uses bus A whatever
    // bus is asked for; the software mixer is given the number.
    float fx = c->pFxVolume ? c->pFxVolume[bus].fxLevel : 0.0f;
    float gain = c->finalvol * fx;
    if (IsDsp(*c))
    {
        SNDDRV_DSPMixerSetAuxBus(v < SNDDRV_MAXVOICES ? snddrv.voice[v].paxvpb : nullptr,
                                 static_cast<int>(gain * kUnity), 1);
        return 0;
    }
    if (IsSoftware(*c))
    {
        SNDMIX_setwetgain(v - sndgs.sso.set.voicesdsp, bus, gain);
        return 0;
    }
    return SNDERR_UNSUPPORTED;
}

namespace Snd
{
namespace Hal
{
void SetPan(int v)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr || v >= SNDDRV_MAXVOICES)
        return;
    float *bal = snddrv.voice[v].balances;
    if (c->isLfe)
    {
        for (int i = 0; i < gTotalOutputChannels && i < 6; ++i)
            bal[i] = 0.0f;
    }
    else if (gFoldDownTarget == FOLDDOWNTARGET_MONO)
    {
        const float mono[6] = {0.7071068f, 0.7071068f, 0, 0, 0, 0};
        memcpy(bal, mono, sizeof(mono));
    }
    else
    {
        SNDI_aztospkrvol(c->azimuth, bal);
    }
    // The matrix row replaces the balances chosen above, ordered front right, surround right,
    // surround left, front left.
    if (IsSoftware(*c) && sndgs.sso.set.outputchannels > 2 && !c->isLfe)
    {
        const uint16_t *row = SNDDRV_matrixbalances()[(c->azimuth >> 8) & 0xFF];
        bal[0] = row[1] / 32767.0f;
        bal[1] = row[3] / 32767.0f;
        bal[2] = row[2] / 32767.0f;
        bal[3] = row[0] / 32767.0f;
        bal[5] = 0.0f;
    }
    // Software gains have the balances multiplied in, so a pan change needs the volume sent again;
    // the DSP mixer keeps the two apart.
    if (IsDsp(*c))
        SNDDRV_DSPMixerSetPan(snddrv.voice[v].paxvpb, bal, c->azimuth, c->isLfe);
    else if (IsSoftware(*c))
        SetVol(v);
}

void SetVolInternal(int v)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr || v >= SNDDRV_MAXVOICES)
        return;
    if (IsDsp(*c))
    {
        // With finalvol 1 and drylevel 127 this is 32766, one below kUnity.
        SNDDRV_DSPMixerSetVol(snddrv.voice[v].paxvpb, static_cast<int>(c->finalvol * c->drylevel * 258));
        return;
    }
    if (!IsSoftware(*c))
        return;
    int outputs = sndgs.sso.set.outputchannels < 2 ? 2 : sndgs.sso.set.outputchannels;
    for (int i = 0; i < outputs && i < 6; ++i)
        SNDMIX_setdrygain(v - sndgs.sso.set.voicesdsp, i,
                          c->finalvol * c->drylevel / 127.0f * snddrv.voice[v].balances[i]);
}

void SetDry(int v)
{
    CHANPUB *c = Chan(v);
    if (c != nullptr && (IsDsp(*c) || IsSoftware(*c)))
        SetVol(v);
}
} // namespace Hal
} // namespace Snd
