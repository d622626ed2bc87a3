// The console driver: capabilities and options, start and shut-down, the sound thread, the audio
// callback and the driver's 100-Hz service.
#include "sound/snd_drv.h"

#include "host/ai.h"
#include "host/ar.h"
#include "host/arq.h"
#include "host/ax.h"
#include "host/os_cache.h"
#include "host/os_interrupt.h"
#include "sound/snd_aram.h"
#include "sound/snd_drv_mix.h"
#include "sound/snd_mix.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"

#include <cmath>
#include <cstring>

SNDDRV snddrv;

namespace
{
// The two voice limits add up to the 80 records of snddrv.voice. DSP voices come first, and
// software voice s is library voice s + voicesdsp.
const int kVoicesMainCpuMax = 32;
const int kVoicesDspMax = 48;
const uint16_t kRenderModeDsp = 0x220;
const uint16_t kRenderModeSoftware = 0x24;
const int kRenderSoftware = 0x4;
const uint32_t kAramPoolEnd = 0x800000;
const int kMaxStreams = 32;
const int kStartupWaitYields = 200000;

// Position of the variable timer, counted in its periods. SNDDRV_thread advances it and takes 30
// off once it passes 30.
float gVariableTimerAcc = 0.1f;
bool gAramInited = false;

// Rounds up to a 32-byte boundary, which can cost up to 31 bytes of the allocation. The mix
// buffers allow for that: 672 - 31 = 641 bytes still hold the 160 four-byte samples of a slice,
// 640 bytes.
template <typename T>
T *Align32(void *p)
{
    return reinterpret_cast<T *>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// ---- the software mixer ----

void InitMixer()
{
    SNDSYS_linkmaincpumixer();
    const SNDSYSSET &set = sndgs.sso.set;
    MIXCONFIG cfg = {};
    cfg.outputrate = set.outputrate;
    cfg.chanovercallback = SNDDRV_mixvoicefree;
    cfg.inputchannels = set.voicesmaincpu;
    // Mono still mixes two channels, because the audio callback copies two buffers for any channel
    // count up to 3.
    cfg.outputchannels = static_cast<uint8_t>(set.outputchannels == 1 ? 2 : set.outputchannels);
    cfg.outputinterleaved = 0;
    bool ok = MIXinitfn(&cfg) == 0;
    SNDSYS_entercritical();
    for (int c = 0; c < cfg.outputchannels && c < 6; ++c)
    {
        snddrv.punalignedmixbuf[c] = SNDMEMI_allocz(SNDDRV_MIXBUFSIZE);
        snddrv.pmixbuf[c] = snddrv.punalignedmixbuf[c] ? Align32<int32_t>(snddrv.punalignedmixbuf[c]) : nullptr;
        ok = ok && snddrv.pmixbuf[c] != nullptr;
    }
    SNDSYS_leavecritical();
    // Without its buffers the mixer stays off rather than mixing through null.
    snddrv.mixeractive.store(ok ? 1 : 0);
}

void RestoreMixer()
{
    // The flag is cleared before the buffers go, since both the callback and the thread test it
    // before they touch pmixbuf.
    snddrv.mixeractive.store(0);
    SNDSYS_entercritical();
    for (int c = 0; c < 6; ++c)
    {
        SNDMEMI_free(snddrv.punalignedmixbuf[c]);
        snddrv.punalignedmixbuf[c] = nullptr;
        snddrv.pmixbuf[c] = nullptr;
    }
    SNDSYS_leavecritical();
    if (MIXrestorefn)
        MIXrestorefn();
}

// ---- start ----

void SetUpdatePeriod()
{
    float period = sndgs.sso.set.updateperiod;
    if (period == -1.0f)
        period = 20.0f;
    // The period is in milliseconds, held to 10..100. The increment is the part of a period that
    // passes in one 10-ms service: 20 ms gives 0.5, and the lower limit keeps it from exceeding 1.
    period = period < 10.0f ? 10.0f : (period > 100.0f ? 100.0f : period);
    Snd::gVariableTimerPeriod = period;
    snddrv.variabletimerincr = 10.0f / period;
}

void InitSilence()
{
    const SNDSYSSET &set = sndgs.sso.set;
    if (!(sndgs.sso.vec.aramalloc && sndgs.sso.vec.aramfree))
    {
        // The library runs its own auxiliary RAM pool only when the caller has not supplied both
        // allocation hooks. The count covers the banks, the smaller of the stream and DSP voice
        // limits, and two more.
        SNDARAM_init(set.maxbanks + (set.maxstreams < set.voicesdsp ? set.maxstreams : set.voicesdsp) + 2);
        SNDARAM_setpool(set.arampooladdr, set.arampoolsize);
    }
    uint32_t silence = SNDPLATFORM_memalloc(0, SNDDRV_SILENCESIZE);
    // One place in the three units that DSP addresses use: bytes, 16-bit words and 4-bit nibbles.
    // Byte address 0x5000 is word 0x2800 and nibble 0xA000.
    snddrv.silentaramaddr = silence;
    snddrv.silentaramaddr16 = silence / 2;
    snddrv.silentaramaddradpcm = silence * 2;
    snddrv.pzerobuf = Align32<char>(snddrv.zerobuf);
    SNDDRV_dmapost(1, snddrv.pzerobuf, silence, SNDDRV_SILENCESIZE, -1);
    SNDDRV_dmapost(1, snddrv.pzerobuf, 0, 256, -1);
}

void InitVoices()
{
    for (int v = 0; v < SNDDRV_MAXVOICES; ++v)
    {
        SNDDRVVOICE &d = snddrv.voice[v];
        d.sampleaddr.store(-1);
        d.state.store(0);
        d.freenextframe = 0;
        d.pktchan = -1;
        d.paxvpb = nullptr;
        d.freed.store(1);
    }
}

bool WantsSoftwareMixer()
{
    const SNDSYSSET &set = sndgs.sso.set;
    // Mode 0x24 has the software bit 0x4 set and 0x220 does not, so one software mode in the list
    // is enough to need the mixer.
    for (int i = 0; i < set.numrendermodes && i < SNDSYS_MAXRENDERMODES; ++i)
        if (set.rendermode[i] & kRenderSoftware)
            return true;
    return false;
}

// The thread's first pass runs before any frame; a frame that came before its first sleep would
// find no sleeper and its wake-up would be lost.
void WaitThreadAsleep()
{
    // The wait is bounded: after 200000 yields the start goes on even if the thread has not been
    // seen asleep. Yielding lets the new thread run its first pass.
    for (int i = 0; i < kStartupWaitYields; ++i)
    {
        BOOL level = OSDisableInterrupts();
        bool asleep = snddrv.threadqueue.sleepers > 0;
        OSRestoreInterrupts(level);
        if (asleep)
            return;
        OSYieldThread();
    }
}

void StartThread()
{
    snddrv.freenextframe = 0;
    snddrv.quit.store(false);
    OSInitThreadQueue(&snddrv.threadqueue);
    // Joinable, so that shut-down can wait for the wake under way.
    OSCreateThread(&snddrv.thread, SNDDRV_thread, nullptr, nullptr, SNDDRV_THREADSTACKSIZE, 1, 0);
    OSResumeThread(&snddrv.thread);
    snddrv.threadrunning = true;
    WaitThreadAsleep();
}

// Stops the thread after its current wake; it may be holding the library lock mid-slice, so
// the lock is left to it rather than released behind its back.
void StopThread()
{
    if (!snddrv.threadrunning)
        return;
    // If the thread is busy, the wake-up finds no sleeper, but the thread then sees quit at its
    // own check before sleeping. Setting the flag ahead of the wake-up covers both cases, and the
    // join returns once the thread function has ended.
    BOOL level = OSDisableInterrupts();
    snddrv.quit.store(true);
    OSWakeupThread(&snddrv.threadqueue);
    OSRestoreInterrupts(level);
    OSJoinThread(&snddrv.thread, nullptr);
    snddrv.threadrunning = false;
}

// ---- the driver's service ----

void StartPacketVoices(SNDDRVPKTCHAN &pc, CHANPUB &c)
{
    SNDPLATFORM_setpitch(pc.mastervoice);
    for (int j = 0; j < pc.numchannels; ++j)
    {
        int w = c.voices[j];
        if (w < 0 || w >= SNDDRV_MAXVOICES || snddrv.voice[w].paxvpb == nullptr)
            continue;
        Snd::Hal::SetPan(w);
        Snd::Hal::SetVol(w);
        _AXVPB *vpb = snddrv.voice[w].paxvpb;
        _AXPBADPCM adpcm = {};
        adpcm.gain = 0x800;
        uint32_t start = pc.aramaddr[j] / 2;
        // The end address names the last word played, not the one after it, hence the - 2. A ring
        // at byte 0x8000 runs from word 0x4000 to 0x45FF, which is 1536 words, and then loops to
        // its start.
        uint32_t end = (pc.aramaddr[j] + SNDDRV_PKTRINGSIZE - 2) / 2;
        _AXPBADDR addr = {};
        addr.loopFlag = 1;
        addr.format = AX_PB_FORMAT_PCM16;
        addr.loopAddressHi = addr.currentAddressHi = static_cast<u16>(start >> 16);
        addr.loopAddressLo = addr.currentAddressLo = static_cast<u16>(start);
        addr.endAddressHi = static_cast<u16>(end >> 16);
        addr.endAddressLo = static_cast<u16>(end);
        // Address and state are set in one stretch with interrupts off, so the audio frame
        // interrupt cannot find a voice running with only part of its setup.
        BOOL level = OSDisableInterrupts();
        AXSetVoiceAdpcm(vpb, &adpcm);
        AXSetVoiceAddr(vpb, &addr);
        AXSetVoiceState(vpb, AX_PB_STATE_RUN);
        OSRestoreInterrupts(level);
        snddrv.voice[w].state.store(1);
    }
}

void ServePacketChannel(int i, SNDDRVPKTCHAN &pc)
{
    CHANPUB &c = sndgs.chan[pc.mastervoice];
    // Counts services down to -1 and starts the voices on the step from 0 to -1. A value of 2
    // therefore starts them on the third service, and -1 means they were started already.
    if (pc.prebuffer >= 0)
    {
        pc.prebuffer = static_cast<int8_t>(pc.prebuffer - 1);
        if (pc.prebuffer < 0)
            StartPacketVoices(pc, c);
    }
    _AXVPB *vpb = snddrv.voice[pc.mastervoice].paxvpb;
    if (vpb == nullptr)
        return;
    // The address comes in two halves, so interrupts are held off to get both from the same
    // moment.
    BOOL level = OSDisableInterrupts();
    uint32_t cur = AXHostAddress(vpb->pb.addr.currentAddressHi, vpb->pb.addr.currentAddressLo);
    OSRestoreInterrupts(level);
    // Tells which half of the ring the DSP is in. Nothing is refilled until this differs from
    // playbuf, so each half is refilled only after the DSP has left it.
    uint8_t h = cur > pc.aramaddrhalf ? 1 : 0;
    if (h == pc.playbuf)
        return;
    // The frames of the half just finished are given back for each sample channel before its count
    // is cleared.
    for (int j = 0; j < pc.numchannels; ++j)
        SNDPKTPLAYI_freeframes(i, j, pc.framesinbuf[pc.playbuf]);
    pc.framesinbuf[pc.playbuf] = 0;
    SNDDRV_fillbufwithpackets(i, &pc, pc.mastervoice);
    // Changed last, so that playbuf still names the finished half while the refill runs.
    pc.playbuf = h;
}

bool Stopped(_AXVPB *vpb)
{
    BOOL level = OSDisableInterrupts();
    bool stopped = vpb->pb.state == AX_PB_STATE_STOP;
    OSRestoreInterrupts(level);
    return stopped;
}

// Finished one-shot voices: every channel of the sound is released.
void ReapVoices()
{
    int n = sndgs.sso.set.voicesdsp < SNDDRV_MAXDSPVOICES ? sndgs.sso.set.voicesdsp : SNDDRV_MAXDSPVOICES;
    for (int j = 0; j < n && sndgs.chan != nullptr; ++j)
    {
        SNDDRVVOICE &d = snddrv.voice[j];
        // A voice counts as finished when it was started, has a sample address and the DSP reports
        // it stopped. StartPacketVoices sets the state but no sample address.
        if (d.paxvpb == nullptr || d.state.load() != 1 || d.sampleaddr.load() < 0 || !Stopped(d.paxvpb))
            continue;
        CHANPUB &c = sndgs.chan[j];
        for (int k = 0; k < c.numchan && k < SNDSYS_MAXCHANNELS; ++k)
        {
            int w = c.voices[k];
            if (w < 0 || w >= SNDDRV_MAXVOICES || snddrv.voice[w].state.load() != 1)
                continue;
            SNDDRV_freeaxvoice(w, 0);
            snddrv.voice[w].state.store(0);
        }
    }
}

CHANPUB *Chan(int v)
{
    return (sndgs.chan != nullptr && v >= 0 && v < sndgs.voicestotal) ? &sndgs.chan[v] : nullptr;
}

int Channels(const CHANPUB &c)
{
    // Keeps the count within 1..SNDSYS_MAXCHANNELS, so loops over voices[] handle at least the
    // first entry and stay inside the array.
    return c.numchan < 1 ? 1 : (c.numchan > SNDSYS_MAXCHANNELS ? SNDSYS_MAXCHANNELS : c.numchan);
}

// Software voice number of library voice w.
int Soft(int w)
{
    // With 48 DSP voices, library voice 50 is software voice 2.
    return w - sndgs.sso.set.voicesdsp;
}
} // namespace

// ---- options ----

int SNDPLATFORM_outputcaps(SNDSYSOPTS *opts)
{
    opts->cap.outputratemin = opts->cap.outputratemax = 32000;
    opts->cap.outputchannelsmin = 1;
    opts->cap.outputchannelsmax = 4;
    opts->cap.voicesmaincpumax = kVoicesMainCpuMax;
    opts->cap.voicesdspmax = kVoicesDspMax;
    opts->cap.numrendermodes = 2;
    opts->cap.rendermode[0] = kRenderModeDsp;
    opts->cap.rendermode[1] = kRenderModeSoftware;
    SNDSYSSET &set = opts->set;
    set.outputrate = 32000;
    set.voicesmaincpu = 8;
    set.voicesdsp = 48;
    set.numrendermodes = 2;
    set.rendermode[0] = kRenderModeDsp;
    set.rendermode[1] = kRenderModeSoftware;
    set.maxstreams = 8;
    set.outputchannels = 2;
    set.initaram = 1;
    set.outputspdifmode = 1;
    set.arampooladdr = ARGetBaseAddress() + 256;
    // The pool reaches from its start to the 8 MB mark, so the size follows from the address: a
    // pool starting at 0x4100 gets 0x7FBF00 bytes.
    set.arampoolsize = static_cast<int32_t>(kAramPoolEnd - set.arampooladdr);
    return 0;
}

int SNDPLATFORM_outputset()
{
    // Options cannot change while the library runs.
    if (sndgs.installed)
        sndgs.sso.set = sndgs.prevset;
    // Limits are applied to a copy. While the library is installed the copy is thrown away and the
    // previous set stays in force.
    SNDSYSSET set = sndgs.sso.set;
    const SNDSYSCAP &cap = sndgs.sso.cap;
    set.outputrate = 32000;
    if (set.outputchannels < cap.outputchannelsmin)
        set.outputchannels = cap.outputchannelsmin;
    if (set.outputchannels > cap.outputchannelsmax)
        set.outputchannels = cap.outputchannelsmax;
    if (set.voicesmaincpu > cap.voicesmaincpumax)
        set.voicesmaincpu = cap.voicesmaincpumax;
    if (set.voicesdsp > cap.voicesdspmax)
        set.voicesdsp = cap.voicesdspmax;
    if (set.maxstreams > kMaxStreams)
        set.maxstreams = kMaxStreams;
    if (sndgs.installed)
        return 0;
    // Taken from the limited counts, so the total fits the 80 driver records. Chan uses it as the
    // upper bound for voice numbers.
    sndgs.voicestotal = static_cast<int16_t>(set.voicesmaincpu + set.voicesdsp);
    sndgs.sso.set = set;
    return 0;
}

int SNDPLATFORM_ModeSetUp(SNDSYSOPTS *opts, int mode)
{
    if (mode == Snd::OUTPUTMODE_MONO)
        opts->set.outputchannels = 1;
    else if (mode == Snd::OUTPUTMODE_STEREO)
        opts->set.outputchannels = 2;
    else if (mode == Snd::OUTPUTMODE_MATRIX2)
        opts->set.outputchannels = 4;
    return 0;
}

// ---- start and shut-down ----

int SNDPLATFORM_init(int type)
{
    if (SNDPLATFORM_initresult != 0)
        return SNDPLATFORM_initresult;
    SNDSYSSET &set = sndgs.sso.set;
    SNDDRV_DSPMixerInit(set.outputchannels);
    SetUpdatePeriod();
    // gAramInited is not cleared by SNDPLATFORM_restore, so auxiliary RAM is set up once even if
    // the driver is started again.
    if (set.initaram && !gAramInited)
    {
        ARInit(nullptr, 0);
        ARQInit();
        gAramInited = true;
    }
    // DMA has to be ready before InitSilence, which posts the transfers that clear the silent
    // area.
    SNDDRV_initdma();
    if (type == SNDPLATFORM_COLD)
    {
        snddrv.everyother.store(0);
        gVariableTimerAcc = 0.1f;
        InitSilence();
    }
    AIInit(nullptr);
    AXInit();
    AXSetCompressor(0);
    if (set.outputchannels > 2)
    {
        AXSetMode(AX_MODE_SURROUND);
        // Three channels are raised to four before InitMixer runs, so that all four buffers exist
        // when the callback takes its four-channel path.
        set.outputchannels = 4;
    }
    else
    {
        AXSetMode(AX_MODE_STEREO);
    }
    InitVoices();
    if (WantsSoftwareMixer() && !snddrv.mixeractive.load())
        InitMixer();
    // The thread is started and asleep before the callback is registered, because the callback is
    // what wakes it.
    StartThread();
    AXRegisterAuxACallback(SNDDRV_audiocallback, nullptr);
    sndgs.installed = 1;
    return 0;
}

int SNDPLATFORM_restore(int type)
{
    // The order matters. First no new callback can copy from the mix buffers, then the thread that
    // fills them ends, and only then are they freed. Pending DMA is cancelled before the auxiliary
    // RAM pool is given up.
    AXRegisterAuxACallback(nullptr, nullptr);
    StopThread();
    if (snddrv.mixeractive.load())
        RestoreMixer();
    SNDDRV_canceldma();
    if (type == SNDPLATFORM_COLD)
        SNDARAM_restore();
    AXQuit();
    return 0;
}

// ---- the sound thread and the audio callback ----

void *SNDDRV_thread(void *)
{
    for (;;)
    {
        Snd::gMutexLockFn();
        if (sndgs.profileenter)
            sndgs.profileenter();
        // Each wake prepares one slice for a later callback to copy. At 32000 Hz the 160 frames
        // last 5 ms.
        if (snddrv.mixeractive.load() && MIXaudioslicefn)
        {
            MIXaudioslicefn(snddrv.pmixbuf, SNDDRV_SLICEFRAMES);
            SNDPKTPLAYI_flushcallbackdata();
        }
        // Callbacks come every 5 ms, so running this on odd counts gives the 10-ms service. After
        // a cold start the first callback raises the count from 0 to 1, and the service runs on
        // that wake.
        if (snddrv.everyother.load() & 1)
        {
            SNDSYSI_100hzserver();
            gVariableTimerAcc += snddrv.variabletimerincr;
            // With a 20-ms period the position goes 0.6, 1.1, 1.6, 2.1, which rounds to 1, 1, 2,
            // 2: a new tick every second service. The tick is taken before the wrap, so 30.1 shows
            // as 30 and the next value, 0.6, as 1.
            Snd::gVariableTimerTick = static_cast<int32_t>(std::lround(gVariableTimerAcc));
            if (gVariableTimerAcc > 30.0f)
                gVariableTimerAcc -= 30.0f;
            SNDSYSI_variabletimerservice();
        }
        if (sndgs.profileleave)
            sndgs.profileleave();
        Snd::gMutexUnlockFn();
        // The flag is read with interrupts disabled, so the shut-down's wake-up cannot slip in
        // between the check and the sleep.
        BOOL level = OSDisableInterrupts();
        bool quit = snddrv.quit.load();
        if (!quit)
            OSSleepThread(&snddrv.threadqueue);
        // Read again because shut-down may have set the flag while the thread slept.
        quit = snddrv.quit.load();
        OSRestoreInterrupts(level);
        if (quit)
            return nullptr;
    }
}

void SNDDRV_audiocallback(int32_t **bufs, void *)
{
    if (snddrv.mixeractive.load())
    {
        // Hands the DSP's auxiliary mix to each active wet bus as floats. This has to come before
        // the copies below, which overwrite bufs[0] with the software mix.
        for (int i = 0; i < Snd::gMaxFxBuses && sndmix.wetbusactive != nullptr; ++i)
        {
            float *wet = sndmix.wetbusactive[i] ? MIX_getwetbuffer(i) : nullptr;
            for (int k = 0; wet != nullptr && k < SNDDRV_SLICEFRAMES; ++k)
                wet[k] = static_cast<float>(bufs[0][k]);
        }
        const size_t bytes = SNDDRV_SLICEFRAMES * sizeof(int32_t);
        if (sndgs.sso.set.outputchannels <= 3)
        {
            // Mixer channel 0 goes to bufs[1] and channel 1 to bufs[0]. The thread refills the
            // same mix buffers, so it is woken only after they have been copied.
            memcpy(bufs[1], snddrv.pmixbuf[0], bytes);
            memcpy(bufs[0], snddrv.pmixbuf[1], bytes);
        }
        else
        {
            memcpy(bufs[1], snddrv.pmixbuf[0], bytes);
            memcpy(bufs[3], snddrv.pmixbuf[1], bytes);
            memcpy(bufs[2], snddrv.pmixbuf[2], bytes);
            memcpy(bufs[0], snddrv.pmixbuf[3], bytes);
        }
    }
    OSWakeupThread(&snddrv.threadqueue);
    snddrv.everyother.fetch_add(1);
}

void iSNDserve()
{
    if (sndgs.chan == nullptr)
        return;
    // Work runs in a fixed order: stream refills, their callbacks, finished voices, voices whose
    // release was put off by a drop, and last the DSP mixer update, which then no longer sees the
    // released channels.
    int streams = sndgs.sso.set.maxstreams < SNDDRV_MAXPKTCHANS ? sndgs.sso.set.maxstreams : SNDDRV_MAXPKTCHANS;
    for (int i = 0; i < streams; ++i)
        if (snddrv.pc[i] != nullptr && snddrv.pc[i]->mastervoice >= 0)
            ServePacketChannel(i, *snddrv.pc[i]);
    SNDPKTPLAYI_flushcallbackdata();
    ReapVoices();
    if (snddrv.freenextframe > 0)
        SNDDRV_freenextframe();
    SNDDRV_DSPMixerUpdate();
}

// ---- DSP voices ----

uint32_t SNDDRV_dsppriority(int priority)
{
    if (priority == 101)
        return 31;
    // Three library priorities share one AX level: 60, 61 and 62 all give 20. Results of 0 are
    // raised to 1, because AX keeps level 0 for free voices.
    int p = priority / 3;
    if (p == 0)
        return 1;
    // Above 31 becomes 30, not 31: only 101 reaches the top.
    return p > 31 ? 30 : static_cast<uint32_t>(p);
}

int SNDDRV_allocateaxvoice(int v)
{
    CHANPUB &c = sndgs.chan[v];
    float fx = c.pFxVolume ? c.pFxVolume[0].fxLevel : 0.0f;
    int fxsend = static_cast<uint16_t>(fx * 32767.0f * c.finalvol);
    float volume = c.finalvol * c.drylevel;
    uint32_t priority = SNDDRV_dsppriority(c.priority);
    int n = Channels(c);
    for (int j = 0; j < n; ++j)
    {
        int w = c.voices[j];
        if (w < 0 || w >= SNDDRV_MAXDSPVOICES)
            return 0;
        SNDDRVVOICE &d = snddrv.voice[w];
        // The library voice number is stored as the user context, from which
        // SNDDRV_callbackdropvoice finds the voice again.
        d.paxvpb = AXAcquireVoice(priority, SNDDRV_callbackdropvoice, static_cast<u32>(w));
        if (d.paxvpb == nullptr)
        {
            d.freed.store(1);
            // Undoes the channels already acquired, from the failed one back to the first. When
            // the first channel itself fails there is no DSP voice to return, and its library
            // voice is left as it is.
            for (int k = j; k >= 0 && j > 0; --k)
            {
                int u = c.voices[k];
                SNDDRVVOICE &e = snddrv.voice[u];
                if (e.paxvpb)
                {
                    SNDDRV_DSPMixerReleaseChannel(e.paxvpb);
                    AXFreeVoice(e.paxvpb);
                }
                e.paxvpb = nullptr;
                e.freed.store(1);
                if (sndgs.chan[u].status != 0)
                    SNDVOICEI_free(u);
            }
            return 0;
        }
        d.freed.store(0);
        // The sixth channel is treated as low-frequency and gets no effect send.
        int lfe = j >= 5 ? 1 : 0;
        SNDI_aztospkrvol(sndgs.chan[w].azimuth, d.balances);
        SNDDRV_DSPMixerInitChannel(d.paxvpb, 0, static_cast<int>(volume * 258), lfe ? 0 : fxsend, 0, d.balances,
                                   sndgs.chan[w].azimuth, lfe);
    }
    return 1;
}

void SNDDRV_freeaxvoice(int v, int how)
{
    SNDDRVVOICE &d = snddrv.voice[v];
    // The DSP mixer lets go of the voice before the pointer is cleared or the voice is freed.
    SNDDRV_DSPMixerReleaseChannel(d.paxvpb);
    // With no sample address, ReapVoices passes this voice over.
    d.sampleaddr.store(-1);
    if (sndgs.chan != nullptr && sndgs.chan[v].status != 0)
        SNDVOICEI_free(v);
    if (how == 0)
    {
        if (d.paxvpb)
            AXFreeVoice(d.paxvpb);
        d.paxvpb = nullptr;
    }
    else if (how == 1)
    {
        // AX has already taken the voice back, so it is not freed again. A release still waiting
        // from an earlier drop is cancelled, and the shared count goes down with it.
        if (d.freenextframe)
        {
            d.freenextframe = 0;
            --snddrv.freenextframe;
        }
        d.paxvpb = nullptr;
    }
    else if (d.paxvpb != nullptr && !d.freed.load() && !d.freenextframe)
    {
        // The pointer is kept until SNDDRV_freenextframe frees it. The tests above let a voice be
        // marked only once, so the count equals the number of marked voices.
        d.freenextframe = 1;
        ++snddrv.freenextframe;
    }
    d.freed.store(1);
}

void SNDDRV_callbackdropvoice(void *p)
{
    auto *vpb = static_cast<_AXVPB *>(p);
    int v = static_cast<int>(vpb->userContext);
    if (sndgs.chan == nullptr || v < 0 || v >= SNDDRV_MAXDSPVOICES)
        return;
    // A dropped voice may be any channel of a sound, so the walk starts from its master, or from
    // itself when it has none.
    int m = sndgs.chan[v].masterchan >= 0 ? sndgs.chan[v].masterchan : v;
    CHANPUB &master = sndgs.chan[m];
    for (int k = 0; k < Channels(master); ++k)
    {
        int w = master.voices[k];
        if (w < 0 || w >= SNDDRV_MAXDSPVOICES || snddrv.voice[w].paxvpb == nullptr)
            continue;
        // Losing one channel ends the whole sound. The dropped voice is only forgotten, while its
        // siblings still hold DSP voices and are marked for release at the next service.
        SNDDRV_freeaxvoice(w, w == v ? 1 : 2);
        snddrv.voice[w].state.store(0);
    }
}

void SNDDRV_freenextframe()
{
    // Stops as soon as the count reaches 0, without looking at the remaining voices.
    for (int v = 0; v < SNDDRV_MAXDSPVOICES && snddrv.freenextframe > 0; ++v)
    {
        SNDDRVVOICE &d = snddrv.voice[v];
        if (!d.freenextframe)
            continue;
        if (d.paxvpb)
            AXFreeVoice(d.paxvpb);
        d.paxvpb = nullptr;
        d.freenextframe = 0;
        --snddrv.freenextframe;
    }
}

// ---- voices of both kinds ----

int SNDDRV_getmastervoice(int s)
{
    int v = s + sndgs.sso.set.voicesdsp;
    CHANPUB *c = Chan(v);
    // A voice without a master, or outside the voice table, is returned as its own master.
    return (c == nullptr || c->masterchan < 0) ? v : c->masterchan;
}

int SNDDRV_getsamplechan(int s)
{
    int v = s + sndgs.sso.set.voicesdsp;
    CHANPUB *m = Chan(SNDDRV_getmastervoice(s));
    if (m == nullptr)
        return 0;
    // Channel 0 needs no search, since 0 is also the answer when the voice is not found.
    for (int k = 1; k < SNDSYS_MAXCHANNELS; ++k)
        if (m->voices[k] == v)
            return k;
    return 0;
}

void SNDDRV_mixvoicefree(int32_t s)
{
    SNDVOICEI_free(s + sndgs.sso.set.voicesdsp);
}

int SNDPLATFORM_timemult(int v, int mult)
{
    CHANPUB *c = Chan(v);
    if (c != nullptr && (c->rendermode & kRenderSoftware))
        for (int j = 0; j < Channels(*c); ++j)
            MIX_settimemult(Soft(c->voices[j]), mult);
    return 0;
}

int SNDPLATFORM_lowpass(int v, int cutoff)
{
    CHANPUB *c = Chan(v);
    // The mixer takes the cutoff as a fraction of half the output rate: 8000 Hz at 32000 Hz
    // becomes 0.5. Voices rendered by the DSP are left alone, and the call still returns 0.
    if (c != nullptr && (c->rendermode & kRenderSoftware))
        for (int j = 0; j < Channels(*c); ++j)
            MIX_setlowpass(Soft(c->voices[j]), cutoff / (sndgs.sso.set.outputrate / 2.0f));
    return 0;
}

int SNDPLATFORM_highpass(int v, int cutoff)
{
    CHANPUB *c = Chan(v);
    if (c != nullptr && (c->rendermode & kRenderSoftware))
        for (int j = 0; j < Channels(*c); ++j)
            MIX_sethighpass(Soft(c->voices[j]), cutoff);
    return 0;
}

int SNDPLATFORM_filteradd(int v, SNDFILTERDEF *def)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr || !(c->rendermode & kRenderSoftware))
        return SNDERR_INVDATAFORMAT;
    // Each channel gets the filter along with its index j, so the mixer can tell the channels of
    // one sound apart.
    for (int j = 0; j < Channels(*c); ++j)
        MIX_filteradd(Soft(c->voices[j]), j, def);
    return 0;
}

int SNDPLATFORM_asyncresolvetimbre(SNDIPATCHHEADER *hdr, char *base, int *first)
{
    // The first header's offset becomes the origin for those that follow. Offsets 0x1000 and
    // 0x1800 resolve to base and base + 0x800.
    if (*first == 0)
        *first = hdr->sampleoffset[0];
    hdr->paudioramaddr = base + hdr->sampleoffset[0] - *first;
    return 0;
}

int SNDPLATFORM_getcurframe(int v)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr)
        return SNDERR_INVPARAM;
    if (c->rendermode & kRenderSoftware)
        return MIX_getframe(Soft(v));
    _AXVPB *vpb = v < SNDDRV_MAXVOICES ? snddrv.voice[v].paxvpb : nullptr;
    if (vpb == nullptr)
        return SNDERR_INVPARAM;
    // Both address halves and the format are read together with interrupts off, so they describe
    // the same moment.
    BOOL level = OSDisableInterrupts();
    int32_t cur = static_cast<int32_t>(AXHostAddress(vpb->pb.addr.currentAddressHi, vpb->pb.addr.currentAddressLo));
    bool adpcm = vpb->pb.addr.format == AX_PB_FORMAT_ADPCM;
    OSRestoreInterrupts(level);
    int32_t base = snddrv.voice[v].sampleaddr.load();
    // ADPCM addresses count nibbles, and 16 of them hold a header and 14 samples, hence the 7/8:
    // 32 nibbles past the start is frame 28. For the other formats the address difference is
    // already in samples.
    return adpcm ? (cur * 7 - base * 7) >> 3 : cur - base;
}

int SNDPLATFORM_stop(int v)
{
    CHANPUB *c = Chan(v);
    if (c == nullptr)
        return SNDERR_INVPARAM;
    if (c->rendermode & kRenderSoftware)
    {
        // Each channel is stopped in the mixer before its library voice is freed.
        for (int j = 0; j < Channels(*c); ++j)
        {
            int w = c->voices[j];
            MIX_stop(Soft(w));
            SNDVOICEI_free(w);
        }
        return 0;
    }
    SNDDRVVOICE &d = snddrv.voice[v];
    // Detaching the packet channel makes iSNDserve skip it, so its ring is no longer refilled for
    // a stopped voice.
    if (d.pktchan >= 0 && d.pktchan < SNDDRV_MAXPKTCHANS && snddrv.pc[d.pktchan] != nullptr)
        snddrv.pc[d.pktchan]->mastervoice = -1;
    d.pktchan = -1;
    int result = 0;
    for (int j = 0; j < Channels(*c); ++j)
    {
        int w = c->voices[j];
        SNDDRVVOICE *e = (w >= 0 && w < SNDDRV_MAXDSPVOICES) ? &snddrv.voice[w] : nullptr;
        if (e == nullptr || e->paxvpb == nullptr)
        {
            // A channel without a DSP voice makes the result an error, but the remaining channels
            // are still stopped.
            result = SNDERR_INVPARAM;
            continue;
        }
        BOOL level = OSDisableInterrupts();
        AXSetVoiceState(e->paxvpb, AX_PB_STATE_STOP);
        OSRestoreInterrupts(level);
        // Only started voices are released here. A state of 0 leaves the DSP voice assigned,
        // though stopped.
        if (e->state.load())
        {
            SNDDRV_freeaxvoice(w, 0);
            e->state.store(0);
        }
    }
    return result;
}

namespace Snd
{
namespace Hal
{
uint32_t SetCustomFx(void *data, void *def)
{
    auto *d = static_cast<GlobalFxProcessorData *>(data);
    SNDSYS_entercritical();
    // Effect instances come from the library heap, below 4 GB.
    auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(MIX_initreverb(sndgs.sso.set.outputrate, d->busId, def)));
    SNDSYS_leavecritical();
    return handle;
}

uint32_t Reset(void *data)
{
    auto *d = static_cast<GlobalFxProcessorData *>(data);
    SNDSYS_entercritical();
    // Widens the 32-bit handle made by SetCustomFx back into the instance pointer. The mixer's
    // answer is narrowed in the same way on return.
    void *result = MIX_restorereverb(d->busId, reinterpret_cast<void *>(static_cast<uintptr_t>(d->instanceHandle)));
    SNDSYS_leavecritical();
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
}
} // namespace Hal
} // namespace Snd
