// The driver's sample playback on DSP and software voices, and the packet channels: rings of
// 16-bit PCM in auxiliary RAM that the sound thread refills half by half from the packet players.
#include "host/ax.h"
#include "host/os_cache.h"
#include "host/os_interrupt.h"
#include "sound/snd_aram.h"
#include "sound/snd_be.h"
#include "sound/snd_drv.h"
#include "sound/snd_drv_mix.h"
#include "sound/snd_mix.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"

#include <cstring>

namespace
{
const int kRenderSoftware = 0x4;
const int kRepAdpcm = 18;

int Channels(const CHANPUB &c)
{
    return c.numchan < 1 ? 1 : (c.numchan > SNDSYS_MAXCHANNELS ? SNDSYS_MAXCHANNELS : c.numchan);
}

int Soft(int w)
{
    return w - sndgs.sso.set.voicesdsp;
}

void SetHiLo(u16 &hi, u16 &lo, uint32_t a)
{
    hi = static_cast<u16>(a >> 16);
    lo = static_cast<u16>(a);
}

uint16_t Be16(const void *p)
{
    auto *b = static_cast<const uint8_t *>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

// The nibble of ADPCM sample p from its channel's start: each 16-nibble frame holds a 2-nibble
// header, then 14 samples.
uint32_t SampleNibble(uint32_t p)
{
    return p / 14 * 16 + 2 + p % 14;
}

// An ADPCM address that falls on a frame header moves past it.
uint32_t PastHeader(uint32_t nibble)
{
    if ((nibble & 15) == 0)
        return nibble + 2;
    if ((nibble & 15) == 1)
        return nibble + 1;
    return nibble;
}

// Where a DSP sample channel starts, loops and ends, in the format's units.
struct DspLayout
{
    bool adpcm;
    bool loops;
    uint32_t base;      // first channel's start
    uint32_t length;    // per channel
    uint32_t loopstart; // relative to the channel's start
    uint32_t endpos;    // relative to the channel's start
};

DspLayout Layout(const SNDIPATCHHEADER &hdr)
{
    DspLayout l = {};
    l.adpcm = hdr.samplerep == kRepAdpcm;
    l.loops = hdr.sustainend >= 0;
    uint32_t loopstart = l.loops ? static_cast<uint32_t>(hdr.sustainstart) : 0;
    uint32_t endpos = static_cast<uint32_t>(l.loops ? hdr.sustainend : hdr.totalframes - 1);
    // Sample data in auxiliary RAM is addressed by its byte offset, carried in the pointer field.
    auto aram = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hdr.paudioramaddr));
    if (l.adpcm)
    {
        l.length = static_cast<uint32_t>((hdr.totalframes + 13) / 14 * 16);
        l.base = aram * 2;
        l.loopstart = SampleNibble(loopstart);
        l.endpos = SampleNibble(endpos);
    }
    else
    {
        l.length = static_cast<uint32_t>(hdr.totalframes);
        l.base = aram / 2;
        l.loopstart = loopstart;
        l.endpos = endpos;
    }
    return l;
}

void StartDspChannel(const SNDIPATCHHEADER &hdr, const DspLayout &l, int j, _AXVPB *vpb)
{
    _AXPBADPCM adpcm = {};
    _AXPBADPCMLOOP loop = {};
    if (l.adpcm)
    {
        // The bank's coefficients and loop context are big-endian.
        const auto *book = static_cast<const uint8_t *>(hdr.pcodebookdata[j]);
        for (int k = 0; book && k < 16; ++k)
            adpcm.a[k] = static_cast<s16>(Be16(book + 2 * k));
        adpcm.pred_scale = book ? book[32] : 0;
        const auto *ls = static_cast<const uint8_t *>(hdr.ploopstatedata[j]);
        if (hdr.sustainend > 0 && ls)
        {
            loop.loop_pred_scale = ls[4];
            loop.loop_yn1 = static_cast<s16>(Be16(ls));
            loop.loop_yn2 = static_cast<s16>(Be16(ls + 2));
        }
    }
    else
    {
        adpcm.gain = 0x800;
    }
    uint32_t start = l.base + l.length * static_cast<uint32_t>(j);
    uint32_t silence = l.adpcm ? PastHeader(snddrv.silentaramaddradpcm) : snddrv.silentaramaddr16;
    uint32_t loopaddr = hdr.sustainend > 0 ? start + l.loopstart : silence;
    // The DSP plays through the end address, as the packet rings rely on: it is the last sample's
    // own, so that a loop of N frames repeats every N samples, as on a software voice.
    uint32_t end = start + l.endpos;
    if (l.adpcm)
        start += 2;
    _AXPBADDR addr = {};
    addr.loopFlag = l.loops ? 1 : 0;
    addr.format = l.adpcm ? AX_PB_FORMAT_ADPCM : AX_PB_FORMAT_PCM16;
    SetHiLo(addr.loopAddressHi, addr.loopAddressLo, loopaddr);
    SetHiLo(addr.endAddressHi, addr.endAddressLo, end);
    SetHiLo(addr.currentAddressHi, addr.currentAddressLo, start);
    BOOL level = OSDisableInterrupts();
    AXSetVoiceSrcType(vpb, AX_SRC_TYPE_4TAP);
    AXSetVoiceAdpcm(vpb, &adpcm);
    AXSetVoiceAdpcmLoop(vpb, &loop);
    AXSetVoiceAddr(vpb, &addr);
    AXSetVoiceState(vpb, AX_PB_STATE_RUN);
    OSRestoreInterrupts(level);
}

// Stops the channels set up so far when one cannot be (a node's memory could not be had).
int SetUpSoftware(const CHANPUB &c, int r, int j)
{
    if (r >= 0)
        return r;
    for (int k = 0; k < j; ++k)
        MIX_stop(Soft(c.voices[k]));
    return r;
}

int PlaySoftware(const SNDIPATCHHEADER &hdr, char *bank, int v, int timemult, int lowpass, int highpass)
{
    CHANPUB &c = sndgs.chan[v];
    int n = Channels(c);
    for (int j = 0; j < n; ++j)
    {
        int r = MIX_playinit(Soft(c.voices[j]), hdr.samplerep, 1, bank + hdr.sampleoffset[j],
                             bank + hdr.sampleoffset[0] + hdr.loopoffset[j], hdr.ptimestretchdata[j],
                             hdr.timestretchsize[j], n, hdr.totalframes, hdr.sustainstart, hdr.sustainend, nullptr,
                             nullptr, hdr.platformver, j);
        if (r < 0)
            return SetUpSoftware(c, r, j);
        Snd::Hal::SetPan(c.voices[j]);
    }
    SNDPLATFORM_setpitch(v);
    SNDPLATFORM_timemult(v, timemult);
    SNDPLATFORM_lowpass(v, lowpass);
    SNDPLATFORM_highpass(v, highpass);
    for (int j = 0; j < n; ++j)
        MIX_play(Soft(c.voices[j]));
    return 0;
}

// Pan, volume and effects level of every channel, then the pitch of the sound.
void SendLevels(int v)
{
    CHANPUB &c = sndgs.chan[v];
    for (int j = 0; j < Channels(c); ++j)
    {
        Snd::Hal::SetPan(c.voices[j]);
        Snd::Hal::SetVol(c.voices[j]);
        SNDPLATFORM_setfxlevel(c.voices[j], 0);
    }
    SNDPLATFORM_setpitch(v);
}
} // namespace

int SNDPLATFORM_playtimbre(SNDIPATCHHEADER *hdr, void *bankdata, int v, int timemult, int lowpass, int highpass)
{
    CHANPUB &c = sndgs.chan[v];
    c.samplerate = hdr->samplerate;
    c.frames = static_cast<uint32_t>(hdr->totalframes);
    c.numchan = static_cast<uint8_t>(hdr->numchan);
    if (c.rendermode & kRenderSoftware)
        return PlaySoftware(*hdr, static_cast<char *>(bankdata), v, timemult, lowpass, highpass);
    DspLayout l = Layout(*hdr);
    snddrv.voice[v].sampleaddr.store(static_cast<int32_t>(l.base));
    if (!SNDDRV_allocateaxvoice(v))
        return SNDERR_NOVOICEORMEM;
    SendLevels(v);
    for (int j = 0; j < Channels(c); ++j)
    {
        int w = c.voices[j];
        StartDspChannel(*hdr, l, j, snddrv.voice[w].paxvpb);
        snddrv.voice[w].state.store(1);
    }
    return 0;
}

// ---- packet channels ----

int SNDPLATFORM_packetoverhead()
{
    return SNDDRV_PKTCHANSIZE;
}

int SNDPLATFORM_packetplaycreate(int pc, void *mem)
{
    if (pc < 0 || pc >= SNDDRV_MAXPKTCHANS)
        return SNDERR_INVPARAM;
    memset(mem, 0, SNDDRV_PKTCHANSIZE);
    auto *p = static_cast<SNDDRVPKTCHAN *>(mem);
    uint32_t base = SNDPLATFORM_memalloc(0, SNDDRV_PKTARAMSIZE);
    if (base == 0)
        return SNDERR_NOVOICEORMEM;
    for (int j = 0; j < SNDSYS_MAXCHANNELS; ++j)
    {
        p->aramaddr[j] = base + static_cast<uint32_t>(SNDDRV_PKTRINGSIZE * j);
        p->pxferbuf[j] = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(p->xferbuf[j]) + 31) & ~uintptr_t(31));
    }
    p->mastervoice = -1;
    snddrv.pc[pc] = p;
    return 0;
}

int SNDPLATFORM_packetplaydestroy(int pc)
{
    if (pc < 0 || pc >= SNDDRV_MAXPKTCHANS || snddrv.pc[pc] == nullptr)
        return 0;
    SNDDRVPKTCHAN *p = snddrv.pc[pc];
    // The rings' transfers read the player's buffers and write its auxiliary RAM, both let go here.
    SNDDRV_canceldmato(p->aramaddr[0], SNDDRV_PKTARAMSIZE);
    SNDPLATFORM_memfree(0, p->aramaddr[0]);
    memset(p->aramaddr, 0, sizeof(p->aramaddr));
    snddrv.pc[pc] = nullptr;
    return 0;
}

int SNDPLATFORM_packetplay(int pc, int v, int timemult, int lowpass, int highpass, SNDSAMPLEFORMAT *fmt,
                           SNDSAMPLEATTR *attr)
{
    CHANPUB &c = sndgs.chan[v];
    c.frames = 0;
    c.samplerate = fmt->samplerate;
    snddrv.voice[v].pktchan = static_cast<int8_t>(pc);
    c.numchan = fmt->channels;
    int n = Channels(c);
    if (c.rendermode & kRenderSoftware)
    {
        for (int j = 0; j < n; ++j)
        {
            int r = MIX_playinit(Soft(c.voices[j]), fmt->samplerep, 0, nullptr, nullptr, attr->ptsdata[j],
                                 attr->tsdatasize[j], n, 0, -1, -1, nullptr, nullptr, attr->platformver, j);
            if (r < 0)
                return SetUpSoftware(c, r, j);
        }
        SNDPLATFORM_setpitch(v);
        for (int j = 0; j < n; ++j)
        {
            Snd::Hal::SetPan(c.voices[j]);
            Snd::Hal::SetVol(c.voices[j]);
        }
        SNDPLATFORM_timemult(v, timemult);
        SNDPLATFORM_lowpass(v, lowpass);
        SNDPLATFORM_highpass(v, highpass);
        for (int j = 0; j < n; ++j)
            MIX_play(Soft(c.voices[j]));
        return 0;
    }
    SNDDRVPKTCHAN *p = (pc >= 0 && pc < SNDDRV_MAXPKTCHANS) ? snddrv.pc[pc] : nullptr;
    if (p == nullptr)
        return SNDERR_INVPARAM;
    memset(p->framesinbuf, 0, sizeof(p->framesinbuf));
    p->ppacket[0] = nullptr;
    p->prebuffer = 2;
    p->playbuf = 1;
    p->numchannels = static_cast<uint8_t>(n);
    // A channel without its DSP voices would be served through null voice blocks.
    if (!SNDDRV_allocateaxvoice(v))
    {
        snddrv.voice[v].pktchan = -1;
        return SNDERR_NOVOICEORMEM;
    }
    p->mastervoice = static_cast<int8_t>(v);
    p->aramaddrhalf = (p->aramaddr[0] / 2 + (p->aramaddr[0] + SNDDRV_PKTRINGSIZE - 2) / 2) / 2;
    for (int j = 0; j < n; ++j)
    {
        memset(p->pxferbuf[j], 0, SNDDRV_PKTHALFSIZE);
        DCFlushRange(p->pxferbuf[j], SNDDRV_PKTHALFSIZE);
        SNDDRV_dmapost(1, p->pxferbuf[j], p->aramaddr[j], SNDDRV_PKTHALFSIZE, -1);
        int w = c.voices[j];
        BOOL level = OSDisableInterrupts();
        AXSetVoiceSrcType(snddrv.voice[w].paxvpb, AX_SRC_TYPE_4TAP);
        OSRestoreInterrupts(level);
        snddrv.voice[w].state.store(1);
    }
    return 0;
}

void SNDDRV_fillbufwithpackets(int i, SNDDRVPKTCHAN *p, int)
{
    int remaining = SNDDRV_PKTHALFSIZE;
    int n = p->numchannels;
    bool last = false;
    while (remaining > 0 && !last)
    {
        if (p->ppacket[0] == nullptr)
        {
            for (int j = 0; j < n; ++j)
            {
                int frames = 0, continuation = 0;
                p->ppacket[j] = static_cast<char *>(SNDPKTPLAYI_get(i, j, &frames, &continuation));
                p->packetbytestotal = frames * 2;
            }
            p->packetxferoffset = 0;
        }
        int take;
        const char *src[SNDSYS_MAXCHANNELS] = {};
        if (p->ppacket[0] != nullptr)
        {
            take = p->packetbytestotal - p->packetxferoffset;
            if (take <= 0)
            {
                memset(p->ppacket, 0, sizeof(p->ppacket));
                continue;
            }
            take = take < remaining ? take : remaining;
            p->framesinbuf[p->playbuf] = static_cast<int16_t>(p->framesinbuf[p->playbuf] + take / 2);
            for (int j = 0; j < n; ++j)
                src[j] = p->ppacket[j] ? p->ppacket[j] + p->packetxferoffset : snddrv.pzerobuf;
            p->packetxferoffset += take;
        }
        else
        {
            // The player has nothing: the ring keeps running on zeros.
            take = remaining;
            for (int j = 0; j < n; ++j)
                src[j] = snddrv.pzerobuf;
            last = true;
        }
        for (int j = 0; j < n; ++j)
            memcpy(p->pxferbuf[j] + (SNDDRV_PKTHALFSIZE - remaining), src[j], static_cast<size_t>(take));
        remaining -= take;
    }
    for (int j = 0; j < n; ++j)
    {
        DCFlushRange(p->pxferbuf[j], SNDDRV_PKTHALFSIZE);
        SNDDRV_dmapost(1, p->pxferbuf[j], p->aramaddr[j] + p->playbuf * SNDDRV_PKTHALFSIZE, SNDDRV_PKTHALFSIZE, -1);
    }
}
