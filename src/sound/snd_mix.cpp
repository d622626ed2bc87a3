/*
 * Mixes the playing voices into one float buffer per output channel and converts those to the
 * caller's 32-bit buffers, a slice at a time. A voice is a chain of filter nodes (decoder,
 * stretch, resampler, filters) pulled through its head; its samples are added to the dry buffers
 * and to the wet inputs of active effect buses. A voice is prepared by MIX_playinit, started by
 * MIX_play and ended by MIX_stop or by its own chain. Gain setters only store targets, which the
 * next slice ramps to. All state is in sndmix, so MIX_create must come first and MIX_destroy last.
 */
#include "sound/snd_mix.h"

#include "sound/snd_bank.h"
#include "sound/snd_filter.h"
#include "sound/snd_fx.h"
#include "sound/snd_quandel.h"
#include "sound/snd_stretch.h"
#include "sound/snd_sys.h"
#include "sound/snd_unpack.h"

#include <cmath>
#include <cstring>

SNDMIXSTATE sndmix;

int (*MIXinitfn)(MIXCONFIG *) = nullptr;
void (*MIXrestorefn)() = nullptr;
void (*MIXaudioslicefn)(int32_t **, int) = nullptr;
int (*MIXplayinitfn)(int, int, int, void *, void *, void *, int, int, int, int, int, void *, void *, int, int) = nullptr;
void (*MIXplayfn)(int) = nullptr;
void (*MIXstopfn)(int) = nullptr;
void (*MIXsetpitchfn)(int, int) = nullptr;

// The pointers above are null until this has run, so it must come before anything calls through
// them.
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

namespace
{
// 640 bytes for 160 floats, plus 64 so that the start can be moved up to a 64-byte boundary.
const int kMixBufBytes = 704;
const uint32_t kMaxPitch = 0x40000; // 4.0 in 16.16

// Holds the library lock for a scope, early returns included. MIX_create and MIX_destroy take it
// themselves; the other functions here do not, and count on being called under it.
class Lock
{
  public:
    Lock() { SNDSYS_entercritical(); }
    ~Lock() { SNDSYS_leavecritical(); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

// First 64-byte boundary at least skip bytes past p: 0x1004 with skip 8 gives 0x104B, masked to
// 0x1040. The result may lie up to skip + 63 bytes in, so the block must be that much larger than
// its use, and it is the original pointer that must be freed.
float *AlignUp64(void *p, int skip)
{
    return reinterpret_cast<float *>((reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(skip) + 63) &
                                     ~uintptr_t(63));
}

// Null for an index out of range or a mixer without voices; the public voice functions rely on
// this as their only index check.
SNDMIXVOICE *Voice(int s)
{
    return (sndmix.smv != nullptr && s >= 0 && s < sndmix.mc.inputchannels) ? &sndmix.smv[s] : nullptr;
}

int Outputs()
{
    int n = sndmix.mc.outputchannels;
    return n < SNDMIX_MAXOUTPUTS ? n : SNDMIX_MAXOUTPUTS;
}

// b is not checked here: callers must keep it within 0..gMaxFxBuses - 1.
bool WetActive(int b)
{
    return sndmix.wetbusactive != nullptr && sndmix.wetbusactive[b] != 0 && MIX_getwetbuffer(b) != nullptr;
}

// The block starts with its SFILTERNODE, and FreeNode later frees it through the node's address. A
// state struct must therefore keep its node as the first member. Memory arrives zeroed, so
// restorefn is null until an init sets it.
void *NewNode(int bytes, int priority, int requester)
{
    auto *n = static_cast<SFILTERNODE *>(SNDMEMI_allocz(bytes));
    if (n == nullptr)
        return nullptr;
    n->priority = static_cast<uint16_t>(priority);
    n->requester = static_cast<uint8_t>(requester);
    return n;
}

// restorefn runs while the state is still intact, since it may have to release what the state
// holds.
void FreeNode(SFILTERNODE *n)
{
    if (n->restorefn)
        n->restorefn(n);
    SNDMEMI_free(n);
}

// Unlinks before freeing, so the chain never points at freed memory. The caller must null its own
// shortcut (plps, phps), which this does not know about.
void RemoveNode(SNDMIXVOICE &v, SFILTERNODE *n)
{
    SFILTER_remove(&v.filterhead, n);
    FreeNode(n);
}

void FreeChain(SNDMIXVOICE &v)
{
    while (SFILTERNODE *n = v.filterhead)
    {
        v.filterhead = n->pfnnext;
        FreeNode(n);
    }
    // These point into nodes just freed; left set, MIX_setpitch or MIX_getframe would use them as
    // live.
    v.unpackgetframe = nullptr;
    v.pups = nullptr;
    v.ptss = nullptr;
    v.prss = nullptr;
    v.plps = nullptr;
    v.phps = nullptr;
}

// buf[j] += acc x (16 - j) / 17: a stopped voice's last value decays to 0 instead of cutting off.
void MIXI_interpolateto0(float *acc, float *buf)
{
    // An accumulator of 1.7 adds 1.6, 1.5 and so on down to 0.1. It is zeroed afterwards so that
    // the tail is heard once.
    for (int j = 0; j < SNDMIX_RAMPFRAMES; ++j)
        buf[j] += *acc * static_cast<float>(16 - j) / 17.0f;
    *acc = 0.0f;
}

// Adds the frames at gain, or with a linear ramp from prev when the gain changed.
void RampInto(const float *in, float *dst, float &prev, float now)
{
    // From 0 to 1.7 the frames get gains 0.1, 0.2 up to 1.6, and what follows the ramp is mixed at
    // the full 1.7. Storing now in prev makes the exact float comparison hold next time.
    if (prev != now)
    {
        for (int j = 0; j < SNDMIX_RAMPFRAMES; ++j)
            dst[j] += in[j] * (prev + static_cast<float>(j + 1) * (now - prev) / 17.0f);
        prev = now;
    }
    else if (now != 0.0f)
    {
        sndmix.mix(SNDMIX_RAMPFRAMES, in, dst, now);
    }
}

// Mixes the first SNDMIX_RAMPFRAMES frames of a slice while gains move from their old to their new
// values. Returns how many frames it used up, so that MixVoice continues after them.
int SNDMIXI_volramp(SNDMIXVOICE &v)
{
    float *buf = sndmix.ptempbuf[1];
    int r = v.filterhead ? v.filterhead->filterfn(v.filterhead, SNDMIX_RAMPFRAMES, sndmix.ptempbuf[0], buf, 0) : 0;
    if (r <= 0)
    {
        // Nothing was heard at the old gains, so there is no step to smooth: the new ones are
        // taken over at once.
        for (int b = 0; b < Snd::gMaxFxBuses; ++b)
            v.wetbusgainprev[b] = v.wetbusgain[b];
        memcpy(v.drybusgainprev, v.drybusgain, sizeof(v.drybusgain));
        return 0;
    }
    // Kept before any gain is applied; MIX_stop multiplies it by each bus's gain to find the level
    // to decay from.
    v.lastmixed = buf[SNDMIX_RAMPFRAMES - 1];
    for (int b = 0; b < Snd::gMaxFxBuses; ++b)
        if (WetActive(b))
            RampInto(buf, MIX_getwetbuffer(b), v.wetbusgainprev[b], v.wetbusgain[b]);
    for (int c = 0; c < Outputs(); ++c)
        RampInto(buf, sndmix.pmixbuf[c], v.drybusgainprev[c], v.drybusgain[c]);
    return SNDMIX_RAMPFRAMES;
}

// With a gain change and n = 160, the ramp fills frames 0..15 and the rest is a request for 144
// frames added at offset 16. Without one, k stays 0 and a single request covers the slice.
void MixVoice(int s, SNDMIXVOICE &v, int n)
{
    int k = 0;
    if (v.gainchanged)
    {
        k = SNDMIXI_volramp(v);
        v.gainchanged = 0;
    }
    if (v.filterhead == nullptr || n - k <= 0)
        return;
    float *buf = sndmix.ptempbuf[1];
    int r = v.filterhead->filterfn(v.filterhead, n - k, sndmix.ptempbuf[0], buf, 0);
    // A negative result ends the voice. Zero only means nothing was delivered this time: the voice
    // goes on playing and lastmixed keeps its value.
    if (r < 0)
    {
        MIXI_stop(s);
        return;
    }
    if (r == 0)
        return;
    // Every node fills the whole request once it delivers anything (zeros past a source's end).
    int frames = n - k;
    v.lastmixed = buf[frames - 1];
    for (int c = 0; c < Outputs(); ++c)
        if (v.drybusgain[c] != 0.0f)
            sndmix.mix(frames, buf, sndmix.pmixbuf[c] + k, v.drybusgain[c]);
    for (int b = 0; b < Snd::gMaxFxBuses; ++b)
        if (WetActive(b) && v.wetbusgain[b] != 0.0f)
            sndmix.mix(frames, buf, MIX_getwetbuffer(b) + k, v.wetbusgain[b]);
}

// Bytes from p to the end of the data of the bank holding it; fallback when no bank holds it.
int BankBytesFrom(const void *p, int64_t fallback)
{
    const auto *at = static_cast<const uint8_t *>(p);
    for (int i = 0; p != nullptr && sndgs.banklist != nullptr && i < sndgs.sso.set.maxbanks; ++i)
    {
        const BANKVER5 *b = sndgs.banklist[i].phdr;
        if (b == nullptr)
            continue;
        const auto *base = reinterpret_cast<const uint8_t *>(b);
        uint64_t total = uint64_t(SNDBANKI_hdrsize(b)) + SNDBANKI_iopcpusize(b) + SNDBANKI_spusize(b);
        if (at >= base && static_cast<uint64_t>(at - base) < total)
            fallback = static_cast<int64_t>(total - static_cast<uint64_t>(at - base));
    }
    if (fallback < 0)
        return 0;
    return static_cast<int>(fallback < 0x7FFFFFFF ? fallback : 0x7FFFFFFF);
}

// Maps a sample representation to its row in the unpacker tables. For -1 MIX_playinitsized
// attaches no decoder.
int UnpackIndex(int samplerep)
{
    switch (samplerep)
    {
    case 7:
        return UNPACKTYPE_16BIT;
    case 10:
        return UNPACKTYPE_JVXA;
    case 4:
        return UNPACKTYPE_PX10;
    case 22:
        return UNPACKTYPE_PX5;
    case 16:
        return UNPACKTYPE_LAYER3;
    case 23:
        return UNPACKTYPE_JVLAYER3;
    default:
        return -1;
    }
}

// Also cleans up after a MakeBuffers that stopped half way. Voice chains must have been freed
// before, because their heads are in smv.
void FreeBuffers()
{
    for (void *&p : sndmix.punalignedtempbuf)
    {
        SNDMEMI_free(p);
        p = nullptr;
    }
    for (void *&p : sndmix.punalignedmixbuf)
    {
        SNDMEMI_free(p);
        p = nullptr;
    }
    for (int c = 0; c < SNDMIX_MAXOUTPUTS; ++c)
    {
        SNDMEMI_free(sndmix.ft24s[c]);
        sndmix.ft24s[c] = nullptr;
        // The head refers to the converter node just freed, so it is cleared rather than freed
        // again.
        sndmix.outputfilterhead[c] = nullptr;
        sndmix.pmixbuf[c] = nullptr;
    }
    sndmix.ptempbuf[0] = sndmix.ptempbuf[1] = nullptr;
    SNDMEMI_free(sndmix.smv);
    sndmix.smv = nullptr;
}

// On false, what was allocated so far stays in sndmix for the caller to release with FreeBuffers.
bool MakeBuffers()
{
    for (int i = 0; i < 2; ++i)
    {
        sndmix.punalignedtempbuf[i] = SNDMEMI_allocz(SNDMIX_TEMPBUFBYTES);
        if (sndmix.punalignedtempbuf[i] == nullptr)
            return false;
        sndmix.ptempbuf[i] = AlignUp64(sndmix.punalignedtempbuf[i], 8);
    }
    for (int c = 0; c < Outputs(); ++c)
    {
        sndmix.punalignedmixbuf[c] = SNDMEMI_allocz(kMixBufBytes);
        auto *conv = static_cast<SFILTERNODE *>(NewNode(sizeof(FT24_32STATE), SFILTER_PRIORITY_OUTPUT, 0));
        // Stored before the null check so that FreeBuffers finds the node even when the mix buffer
        // failed.
        sndmix.ft24s[c] = conv;
        if (sndmix.punalignedmixbuf[c] == nullptr || conv == nullptr)
            return false;
        sndmix.pmixbuf[c] = AlignUp64(sndmix.punalignedmixbuf[c], 0);
        SFILTER_ft24_32init(conv);
        sndmix.outputfilterhead[c] = nullptr;
        SFILTER_add(&sndmix.outputfilterhead[c], conv);
    }
    int voices = sndmix.mc.inputchannels;
    int gains = Snd::gMaxFxBuses > 0 ? Snd::gMaxFxBuses : 0;
    // Voices and their wet gains share one block, freed through smv. Each voice owns 2 x gains
    // floats behind the voice array, previous gains first: with 2 buses, voice 1 has
    // wetbusgainprev at wet + 4 and wetbusgain at wet + 6.
    int bytes = voices * static_cast<int>(sizeof(SNDMIXVOICE) + 2 * sizeof(float) * static_cast<size_t>(gains));
    sndmix.smv = static_cast<SNDMIXVOICE *>(SNDMEMI_allocz(bytes > 0 ? bytes : 16));
    if (sndmix.smv == nullptr)
        return false;
    auto *wet = reinterpret_cast<float *>(sndmix.smv + voices);
    for (int i = 0; i < voices; ++i)
    {
        sndmix.smv[i].wetbusgainprev = wet + 2 * gains * i;
        sndmix.smv[i].wetbusgain = wet + 2 * gains * i + gains;
    }
    return true;
}
} // namespace

void *SNDI_New(int size)
{
    return SNDMEMI_allocz(size);
}

void SNDI_Delete(void *p)
{
    SNDMEMI_free(p);
}

// Adds rather than stores, so that voices sum in the same buffer.
void mixc(int n, const float *in, float *out, float gain)
{
    for (int i = 0; i < n; ++i)
        out[i] += in[i] * gain;
}

// Sample data is in the console's big-endian order.
void decode16x87(int n, const int16_t *in, float *out)
{
    // Built byte by byte, so host byte order does not matter. The cast to int16_t restores the
    // sign, and nothing is scaled: bytes FF FE become -2.0.
    const auto *b = reinterpret_cast<const uint8_t *>(in);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1])));
}

void MIX_reset()
{
    sndmix.mix = mixc;
    sndmix.outputframeincr = 320;
    sndmix.decode16 = decode16x87;
}

// Returns 0 or SNDERR_NOVOICEORMEM. It overwrites sndmix without freeing anything, so a running
// mixer must go through MIX_destroy first.
int MIX_create(MIXCONFIG *cfg)
{
    Snd::QUANDELSetNew(SNDI_New);
    Snd::QUANDELSetDelete(SNDI_Delete);
    Snd::Quandel::System::SetMemCpy(Snd::Util::MemCpy);
    Lock lock;
    sndmix = SNDMIXSTATE{};
    sndmix.mc = *cfg;
    bool ok = MIX_createFxglobals() == 0 && MakeBuffers();
    if (!ok)
    {
        // Without its buffers the mixer keeps no voices, so nothing mixes through null.
        FreeBuffers();
        MIX_destroyFxglobals();
        sndmix.mc.inputchannels = 0;
        MIX_reset();
        return SNDERR_NOVOICEORMEM;
    }
    MIXI_initunpack16();
    MIXI_initunpackxa();
    MIXI_initunpackpx();
    MIX_reset();
    return 0;
}

void MIX_destroy()
{
    Lock lock;
    // Chains go first: their heads and restorefn calls need the voice array that FreeBuffers
    // releases.
    for (int s = 0; s < sndmix.mc.inputchannels && sndmix.smv != nullptr; ++s)
        FreeChain(sndmix.smv[s]);
    MIX_destroyFxglobals();
    FreeBuffers();
    sndmix = SNDMIXSTATE{};
    // Decoders made after this would allocate from a heap that may be gone.
    Snd::QUANDELSetNew(nullptr);
    Snd::QUANDELSetDelete(nullptr);
}

int MIX_playinit(int s, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata, int tssize,
                 int numchan, int totalframes, int sustainstart, int sustainend, void *, void *, int platformver,
                 int requester)
{
    // The two -1 sizes ask for the byte counts to be looked up from the banks.
    return MIX_playinitsized(s, samplerep, playtype, psample, ploopstart, ptsdata, tssize, numchan, totalframes,
                             sustainstart, sustainend, platformver, requester, -1, -1);
}

// Builds the voice's chain anew, so pitch, time and filter settings must be applied after this
// call; gains are stored outside the chain and survive. Status stays 0 until all steps succeed, so
// a failed voice is neither started by MIX_play nor mixed.
int MIX_playinitsized(int s, int samplerep, int playtype, void *psample, void *ploopstart, void *ptsdata, int tssize,
                      int numchan, int totalframes, int sustainstart, int sustainend, int platformver, int requester,
                      int samplebytes, int loopbytes)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr)
        return SNDERR_INVPARAM;
    FreeChain(*v);
    v->status = 0;
    int index = UnpackIndex(samplerep);
    // playtype 0 is fed by packets whatever the sustain points are; otherwise a sustainend above 0
    // selects the looping decoder.
    int kind = playtype == 0 ? UNPACKKIND_PACKETS : (sustainend <= 0 ? UNPACKKIND_ONESHOT : UNPACKKIND_LOOP);
    UNPACKINITFN init = index >= 0 ? sndmix.filterunpackinit[index][kind] : nullptr;
    if (init != nullptr)
    {
        void *state = NewNode(sndmix.filterunpacksize[index][kind], SFILTER_PRIORITY_UNPACK, requester);
        if (state == nullptr)
            return SNDERR_NOVOICEORMEM;
        UNPACKINITPARAMS p = {psample, ploopstart, numchan,     totalframes, sustainstart, sustainend,
                              1,       s,          sndgs.cputypes, platformver, nullptr, 0,  0};
        // Data in no bank is held to four bytes a frame, as its caller vouches.
        const int64_t claim = int64_t(totalframes > 0 ? totalframes : 0) * 4;
        // A size from the caller, 0 included, wins over the bank lookup. With neither, 1000 frames
        // are held to 4000 bytes.
        p.samplebytes = samplebytes >= 0 ? samplebytes : BankBytesFrom(psample, claim);
        p.loopbytes = loopbytes >= 0 ? loopbytes : BankBytesFrom(ploopstart, claim);
        if (init(state, &p) < 0)
        {
            FreeNode(static_cast<SFILTERNODE *>(state));
            return SNDERR_NOVOICEORMEM;
        }
        v->pups = state;
        v->unpackgetframe = p.unpackgetframe;
        SFILTER_add(&v->filterhead, static_cast<SFILTERNODE *>(state));
    }
    if (ptsdata != nullptr)
    {
        auto *ts = static_cast<TIMESTRETCHSTATE *>(
            NewNode(sizeof(TIMESTRETCHSTATE), SFILTER_PRIORITY_TIMESTRETCH, requester));
        if (ts == nullptr)
        {
            FreeChain(*v);
            return SNDERR_NOVOICEORMEM;
        }
        // A sideband that cannot be walked leaves the voice unstretched.
        if (SFILTER_timestretchinit(ts, static_cast<uint8_t *>(ptsdata), tssize, playtype == 0 ? s : -1) < 0)
        {
            SNDMEMI_free(ts);
        }
        else
        {
            v->ptss = ts;
            SFILTER_add(&v->filterhead, &ts->sfn);
        }
    }
    v->status = 1;
    return 0;
}

void MIX_play(int s)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr || v->status == 0)
        return;
    // Previous gains are set equal to the targets, so the first slice starts at full gain instead
    // of ramping from what the slot's last voice left. lastmixed is cleared for the same reason.
    v->gainchanged = 0;
    v->lastmixed = 0.0f;
    memcpy(v->drybusgainprev, v->drybusgain, sizeof(v->drybusgain));
    for (int b = 0; b < Snd::gMaxFxBuses; ++b)
        v->wetbusgainprev[b] = v->wetbusgain[b];
    v->status = 2;
}

void MIX_stop(int s)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr || v->status == 0)
        return;
    // Uses the previous gains because those were last heard; a target set since the last slice has
    // not been mixed yet. Adding lets several voices stopping together share one decay, which
    // MIX_audioslice plays at the start of a slice.
    for (int b = 0; b < Snd::gMaxFxBuses && sndmix.stoppedvoiceaccwet != nullptr; ++b)
        sndmix.stoppedvoiceaccwet[b] += v->wetbusgainprev[b] * v->lastmixed;
    for (int c = 0; c < Outputs(); ++c)
        sndmix.stoppedvoiceaccdry[c] += v->drybusgainprev[c] * v->lastmixed;
    FreeChain(*v);
    v->status = 0;
}

// For a voice that ends by itself. The slot already has status 0 when the callback runs.
void MIXI_stop(int s)
{
    MIX_stop(s);
    if (sndmix.mc.chanovercallback)
        sndmix.mc.chanovercallback(s);
}

void MIX_setpitch(int s, int ratio16_16)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr)
        return;
    // The resampler is made on the first call and then kept. Its quality is fixed at that moment:
    // a later change of resamplequality does not reach it.
    if (v->prss == nullptr)
    {
        auto *rs = static_cast<RSFSTATE *>(NewNode(sizeof(RSFSTATE), SFILTER_PRIORITY_RESAMPLE, 0));
        if (rs == nullptr)
            return;
        SFILTER_rsfinit(rs, sndgs.cputypes, sndmix.resamplequality > 49);
        v->prss = rs;
        SFILTER_add(&v->filterhead, &rs->sfn);
    }
    // 0x10000 is the ratio 1.0. Negative ratios become 0, and 0x60000 (6.0) is cut to 0x40000.
    uint32_t r = static_cast<uint32_t>(ratio16_16 < 0 ? 0 : ratio16_16);
    SFILTER_rsfsetpitch(v->prss, r > kMaxPitch ? kMaxPitch : r);
}

void MIX_settimemult(int s, int mult)
{
    SNDMIXVOICE *v = Voice(s);
    // Has no effect on a voice prepared without usable stretch data.
    if (v != nullptr && v->ptss != nullptr)
        SFILTER_timestretchsetratio(v->ptss, mult);
}

void MIX_setlowpass(int s, float fraction)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr)
        return;
    // A fraction of 1 or more means no filtering, so the node is taken out of the chain instead of
    // running for nothing.
    if (fraction >= 1.0f)
    {
        if (v->plps != nullptr)
            RemoveNode(*v, &v->plps->sfn);
        v->plps = nullptr;
        return;
    }
    if (v->plps == nullptr)
    {
        auto *lp = static_cast<LPFRCSTATE *>(NewNode(sizeof(LPFRCSTATE), SFILTER_PRIORITY_LOWPASS, 0));
        if (lp == nullptr)
            return;
        SFILTER_createLPFRC(lp);
        v->plps = lp;
        SFILTER_add(&v->filterhead, &lp->sfn);
    }
    int rate = sndmix.mc.outputrate;
    // Frequencies are passed times 256, and fraction is relative to half the output rate, hence
    // 128. At 48000 and 0.5 the cutoff is 24000 x 128 = 3072000, which is 12000 x 256.
    const int params[3] = {static_cast<int>(std::lround(fraction * static_cast<float>(rate))) * 128, rate * 256, 256};
    SFILTER_modifyLPFRC(v->plps, params);
}

void MIX_sethighpass(int s, int hz)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr)
        return;
    if (hz <= 0)
    {
        if (v->phps != nullptr)
            RemoveNode(*v, &v->phps->sfn);
        v->phps = nullptr;
        return;
    }
    if (v->phps == nullptr)
    {
        auto *hp = static_cast<FIRSTATE *>(NewNode(sizeof(FIRSTATE), SFILTER_PRIORITY_HIGHPASS, 0));
        if (hp == nullptr)
            return;
        SFILTER_createHPFFIR8(hp);
        v->phps = hp;
        SFILTER_add(&v->filterhead, &hp->sfn);
    }
    // Both in 1/256 Hz: 200 Hz at 48000 gives 51200 and 12288000.
    const int params[2] = {hz * 256, sndmix.mc.outputrate * 256};
    SFILTER_modifyHPFFIR8(v->phps, params);
}

void MIX_filteradd(int s, int channel, SNDFILTERDEF *def)
{
    SNDMIXVOICE *v = Voice(s);
    // A state smaller than a node could not hold the fields written below.
    if (v == nullptr || def == nullptr || def->statesize < static_cast<int>(sizeof(SFILTERNODE)))
        return;
    auto *n = static_cast<SFILTERNODE *>(NewNode(def->statesize, def->priority, 0));
    if (n == nullptr)
        return;
    if (def->filterinit)
        def->filterinit(n, def->id, channel);
    // Written after filterinit, so the definition's values replace whatever it left in the node.
    // Each call adds a further node, which is freed with the voice's chain.
    n->priority = static_cast<uint16_t>(def->priority);
    n->filterfn = def->filter;
    n->restorefn = def->filterrestore;
    n->requester = 0;
    SFILTER_add(&v->filterhead, n);
}

int MIX_getframe(int s)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr || v->unpackgetframe == nullptr || v->pups == nullptr)
        return -1;
    return v->unpackgetframe(v->pups);
}

void SNDMIX_setdrygain(int s, int bus, float gain)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr || bus < 0 || bus >= SNDMIX_MAXOUTPUTS)
        return;
    // drybusgainprev is left alone: the difference between the two is what the next slice ramps
    // over.
    v->drybusgain[bus] = gain;
    v->gainchanged = 1;
}

void SNDMIX_setwetgain(int s, int fxbus, float gain)
{
    SNDMIXVOICE *v = Voice(s);
    if (v == nullptr || fxbus < 0 || fxbus >= Snd::gMaxFxBuses)
        return;
    v->wetbusgain[fxbus] = gain;
    v->gainchanged = 1;
}

void SNDMIX_setmasterlowpass() {}

// The order matters: dry buffers are cleared before decays and voices are added, effects run once
// all voices have fed the wet inputs, and conversion comes last so that it includes the effects'
// output.
void MIX_audioslice(int32_t **out, int frames)
{
    int n = frames < SNDMIX_SLICEFRAMES ? frames : SNDMIX_SLICEFRAMES;
    // Without buffers or frames the outputs are still zeroed, so the caller gets silence rather
    // than old data.
    if (sndmix.smv == nullptr || sndmix.ptempbuf[1] == nullptr || n <= 0)
    {
        for (int c = 0; c < Outputs(); ++c)
            memset(out[c], 0, static_cast<size_t>(frames > 0 ? frames : 0) * sizeof(int32_t));
        return;
    }
    for (int b = 0; b < Snd::gMaxFxBuses && sndmix.stoppedvoiceaccwet != nullptr; ++b)
        if (WetActive(b) && sndmix.stoppedvoiceaccwet[b] != 0.0f)
            MIXI_interpolateto0(&sndmix.stoppedvoiceaccwet[b], MIX_getwetbuffer(b));
    for (int c = 0; c < Outputs(); ++c)
    {
        memset(sndmix.pmixbuf[c], 0, static_cast<size_t>(n) * sizeof(float));
        if (sndmix.stoppedvoiceaccdry[c] != 0.0f)
            MIXI_interpolateto0(&sndmix.stoppedvoiceaccdry[c], sndmix.pmixbuf[c]);
    }
    for (int s = 0; s < sndmix.mc.inputchannels; ++s)
        if (sndmix.smv[s].status == 2)
            MixVoice(s, sndmix.smv[s], n);
    if (sndmix.fxadd)
        sndmix.fxadd(n);
    for (int c = 0; c < Outputs(); ++c)
    {
        SFILTERNODE *conv = sndmix.outputfilterhead[c];
        conv->filterfn(conv, n, sndmix.pmixbuf[c], reinterpret_cast<float *>(out[c]), 0);
        // A request longer than one slice is not mixed further; its remaining frames are silence.
        for (int i = n; i < frames; ++i)
            out[c][i] = 0;
    }
}
