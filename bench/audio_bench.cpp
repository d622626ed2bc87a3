// Cost of the host's DSP voice renderer: one voice's 5-ms frame (160 samples) for 4-bit ADPCM and
// 16-bit PCM voices at a rate ratio other than 1, with every mix level and the volume ramping;
// printed beside the share of one core that the console's 64 voices take in real time
// (64 voices x 200 frames a second x that cost). Then the ADPCM decoding rate in samples per
// second against the 32 kHz that one voice needs.
// The software mixer: one 160-frame slice per voice for 16-bit, JV-XA and Parlix sources, each
// resampled and through the low- and high-pass, beside the share of one core that the driver's 32
// software voices take in real time; then the JV-XA and Parlix decoding rates against 32 kHz.
#include "host/ar.h"
#include "host/ax.h"
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_mix.h"
#include "sound/snd_quandel.h"
#include "sound/snd_sys.h"
#include "support/adpcm_writer.h"
#include "support/parlix_writer.h"
#include "support/xa_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// 32000 * 4 gives 128000 samples. Block formats round this down: 9142 ADPCM frames of 14 hold
// 127988 samples, and 296 blocks of 432 hold 127872.
constexpr int kSamples = 32000 * 4; // four seconds of sample data, looped
constexpr uint32_t kPcmAddr = 0x10000;
// Both samples share the ARAM image and must not overlap. The PCM copy takes 256000 bytes from
// 0x10000 and ends at 0x4E800, below this address. A longer kSamples needs this gap checked again.
constexpr uint32_t kAdpcmAddr = 0x80000;
// About 0.7097 source samples per output sample, so a 160-sample frame advances the source by
// about 113.6 samples and the position nearly always falls between two samples.
constexpr float kRatio = 22050.0f / 32000.0f * 1.03f;

// The two amplitudes add up to at most 15000, so the cast to int16_t cannot overflow.
std::vector<int16_t> Sine()
{
    std::vector<int16_t> s(kSamples);
    for (int i = 0; i < kSamples; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>(12000.0 * std::sin(i * 0.0627) + 3000.0 * std::sin(i * 0.31));
    return s;
}

struct Voices
{
    uint32_t adpcmNibbles = 0;
    bool ready = false;
};

// Does its work on the first call and returns the same object afterwards. StartVoice and the
// decoding loops call it, so whichever benchmark the filter leaves in, the data is in ARAM before
// it is read.
Voices &Setup()
{
    static Voices v;
    if (v.ready)
        return v;
    ARInit(nullptr, 0);
    // Called before AXInit. The benchmarks call AXHostRenderVoice themselves, one call for each
    // frame they count.
    AXHostStopClock(true);
    AXInit();
    std::vector<int16_t> s = Sine();
    uint8_t *aram = HostARAMData();
    for (int i = 0; i < kSamples; ++i)
    {
        // Samples are stored high byte first: -2 is 0xFFFE and becomes FF FE. The cast to uint16_t
        // keeps the shift free of sign extension.
        aram[kPcmAddr + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s[static_cast<size_t>(i)]) >> 8);
        aram[kPcmAddr + 2 * i + 1] = static_cast<uint8_t>(s[static_cast<size_t>(i)]);
    }
    std::vector<uint8_t> adpcm = testsupport::AdpcmEncode(s);
    memcpy(aram + kAdpcmAddr, adpcm.data(), adpcm.size());
    v.adpcmNibbles = static_cast<uint32_t>(adpcm.size() * 2);
    v.ready = true;
    return v;
}

// Takes addresses in the units of the voice's format, not in bytes, and splits them into 16-bit
// halves: 0x100002 becomes 0x0010 and 0x0002. The end is the last unit played, not one past it.
// The loop address equals the start, so the voice repeats the whole sample and does not run out
// during a long measurement.
void SetAddr(_AXPBADDR &a, uint32_t start, uint32_t end)
{
    a.loopFlag = 1;
    a.loopAddressHi = a.currentAddressHi = static_cast<u16>(start >> 16);
    a.loopAddressLo = a.currentAddressLo = static_cast<u16>(start);
    a.endAddressHi = static_cast<u16>(end >> 16);
    a.endAddressLo = static_cast<u16>(end);
}

// Returns a running voice that the caller must give back with AXFreeVoice. The format, address and
// coefficients are set before the state changes to run.
AXVPB *StartVoice(bool adpcm)
{
    Voices &v = Setup();
    AXVPB *vpb = AXAcquireVoice(10, nullptr, 0);
    _AXPBADPCM coefs = {};
    _AXPBADDR addr = {};
    if (adpcm)
    {
        memcpy(coefs.a, testsupport::kAdpcmCoefs, sizeof(coefs.a));
        // The start address below skips the first frame's header byte, so its predictor and scale
        // have to be supplied here.
        coefs.pred_scale = HostARAMData()[kAdpcmAddr];
        addr.format = AX_PB_FORMAT_ADPCM;
        // ADPCM addresses count nibbles: byte 0x80000 is nibble 0x100000, and + 2 steps over the
        // two nibbles of the header byte.
        SetAddr(addr, kAdpcmAddr * 2 + 2, kAdpcmAddr * 2 + v.adpcmNibbles - 1);
    }
    else
    {
        coefs.gain = 0x800;
        addr.format = AX_PB_FORMAT_PCM16;
        // PCM16 addresses count 16-bit words, hence the halved byte address: the range is 0x8000
        // to 0x273FF.
        SetAddr(addr, kPcmAddr / 2, kPcmAddr / 2 + kSamples - 1);
    }
    AXSetVoiceSrcType(vpb, AX_SRC_TYPE_4TAP);
    AXSetVoiceSrcRatio(vpb, kRatio);
    AXSetVoiceAdpcm(vpb, &coefs);
    AXSetVoiceAddr(vpb, &addr);
    vpb->pb.mixerCtrl = 0x3FFF & ~AX_PB_MIXCTRL_SURROUND;
    AXSetVoiceState(vpb, AX_PB_STATE_RUN);
    return vpb;
}

// Every level and the volume ramp through the frame; they are set back before each frame so the
// ramps never saturate.
void ResetLevels(AXVPB *vpb)
{
    _AXPBMIX &m = vpb->pb.mix;
    // levels and deltas are parallel arrays: entry i of both must name the same bus. With a step
    // of 40 on each of 160 samples, a level moves by 6400, from 8000 to 14400 or 1600, which stays
    // in range.
    u16 *levels[] = {&m.vL, &m.vR, &m.vAuxAL, &m.vAuxAR, &m.vAuxBL, &m.vAuxBR, &m.vAuxBS, &m.vS, &m.vAuxAS};
    s16 *deltas[] = {&m.vDeltaL,     &m.vDeltaR,     &m.vDeltaAuxAL, &m.vDeltaAuxAR, &m.vDeltaAuxBL,
                     &m.vDeltaAuxBR, &m.vDeltaAuxBS, &m.vDeltaS,     &m.vDeltaAuxAS};
    for (int i = 0; i < 9; ++i)
    {
        *levels[i] = 8000;
        *deltas[i] = static_cast<s16>(i % 2 ? 40 : -40);
    }
    // Even with the delta added on each of 160 samples, the volume goes from 16384 to 21184, below
    // the signed 16-bit limit.
    vpb->pb.ve.currentVolume = 0x4000;
    vpb->pb.ve.currentDelta = 30;
}

// Slot 0 holds ADPCM and slot 1 PCM16, matching names in main. The benchmark argument runs the
// other way: there 1 selects ADPCM.
double gFrameNs[2] = {};

void BM_RenderVoiceFrame(benchmark::State &state)
{
    bool adpcm = state.range(0) != 0;
    AXVPB *vpb = StartVoice(adpcm);
    static AXHostBuses buses;
    for (auto _ : state)
    {
        // Runs inside the timed loop, so its few stores are part of the reported time;
        // MeasureFrameNs does the same, which keeps the two figures comparable.
        ResetLevels(vpb);
        AXHostRenderVoice(vpb, &buses);
        benchmark::DoNotOptimize(buses.mainL[AX_SAMPLES_PER_FRAME - 1]);
        benchmark::ClobberMemory();
    }
    // The library may call this function several times while it looks for an iteration count, so
    // each call returns the voice it acquired.
    AXFreeVoice(vpb);
    state.SetLabel(adpcm ? "ADPCM" : "PCM16");
    state.SetItemsProcessed(state.iterations() * AX_SAMPLES_PER_FRAME);
}
BENCHMARK(BM_RenderVoiceFrame)->Arg(1)->Arg(0);

// Plain decoding of whole frames through the same rule as the renderer, to show the codec alone.
void BM_AdpcmDecode(benchmark::State &state)
{
    Setup();
    const uint8_t *p = HostARAMData() + kAdpcmAddr;
    const int frames = kSamples / 14;
    int16_t out[14];
    for (auto _ : state)
    {
        // The decoder history starts afresh on each pass but carries over from frame to frame
        // within it, since prediction uses earlier samples.
        testsupport::AdpcmState st;
        for (int f = 0; f < frames; ++f)
        {
            const uint8_t *fr = p + 8 * f;
            for (int i = 0; i < 14; ++i)
            {
                // A frame is 8 bytes: a header, then 14 nibbles, high one first. Sample 0 is the
                // high half of fr[1], sample 13 the low half of fr[7].
                int nib = (i & 1) ? (fr[1 + i / 2] & 15) : (fr[1 + i / 2] >> 4);
                out[i] = testsupport::AdpcmDecodeSample(testsupport::kAdpcmCoefs, fr[0], nib, st);
            }
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * frames * 14);
}
BENCHMARK(BM_AdpcmDecode);

// Times n frames of one voice directly, for the summary lines.
double MeasureFrameNs(bool adpcm, int n)
{
    AXVPB *vpb = StartVoice(adpcm);
    static AXHostBuses buses;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
    {
        ResetLevels(vpb);
        AXHostRenderVoice(vpb, &buses);
        benchmark::DoNotOptimize(buses.mainL[0]);
    }
    auto t1 = std::chrono::steady_clock::now();
    AXFreeVoice(vpb);
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

// ---- the software mixer ----

constexpr int kSoftVoices = 32;
constexpr int kPxBlocks = kSamples / 432;

struct SoftData
{
    std::vector<uint8_t> pcm, xa, px;
};

SoftData &Soft()
{
    // Filled once; a non-empty pcm marks it as done. The mixer and decoders are handed pointers
    // into these vectors, so they must not be resized while a voice plays.
    static SoftData d;
    if (!d.pcm.empty())
        return d;
    std::vector<int16_t> s = Sine();
    for (int16_t v : s)
    {
        d.pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        d.pcm.push_back(static_cast<uint8_t>(v));
    }
    d.xa = testsupport::XaEncode(s);
    // This stream is generated from a block count alone, so unlike the other two it does not carry
    // the samples of Sine.
    d.px = testsupport::PxStream(kPxBlocks);
    return d;
}

// A mixer of 32 looping voices of one format (samplerep 7, 10 or 4), pitched and filtered.
void StartMixer(int samplerep)
{
    // One block is kept for the whole run and handed to SNDMEMI_init on each call. Both callers
    // finish with MIX_destroy, so no earlier mixer is live when the block is set up again.
    static unsigned char *heap = new unsigned char[4 << 20];
    SNDMEMI_init(heap, 4 << 20);
    MIXCONFIG cfg = {32000, nullptr, kSoftVoices, 2, 0};
    MIX_create(&cfg);
    SoftData &d = Soft();
    std::vector<uint8_t> &data = samplerep == 7 ? d.pcm : (samplerep == 10 ? d.xa : d.px);
    // Parlix has 127872 frames, not 128000, because only whole blocks exist. The loop end passed
    // below is the last frame, frames - 1.
    int frames = samplerep == 4 ? kPxBlocks * 432 : kSamples;
    for (int v = 0; v < kSoftVoices; ++v)
    {
        MIX_playinit(v, samplerep, 1, data.data(), data.data(), nullptr, 0, 1, frames, 0, frames - 1, nullptr,
                     nullptr, 3, 0);
        // Over 32 voices the gains add up to 0.64 and 0.96, so the summed outputs stay below the
        // level of one voice at gain 1.
        SNDMIX_setdrygain(v, 0, 0.02f);
        SNDMIX_setdrygain(v, 1, 0.03f);
        MIX_setpitch(v, static_cast<int>(kRatio * 65536.0f));
        MIX_setlowpass(v, 0.4f);
        MIX_sethighpass(v, 150);
        MIX_play(v);
    }
}

double MeasureSliceNs(int samplerep, int slices)
{
    StartMixer(samplerep);
    int32_t a[SNDMIX_SLICEFRAMES], b[SNDMIX_SLICEFRAMES];
    int32_t *out[2] = {a, b};
    // Fifty untimed slices, 8000 output frames, let the voices get past their start before the
    // clock is read.
    for (int i = 0; i < 50; ++i)
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < slices; ++i)
    {
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
        benchmark::DoNotOptimize(a[0]);
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    MIX_destroy();
    // Dividing by the voice count spreads any fixed cost of a slice over the 32 voices.
    return ns / slices / kSoftVoices;
}

void BM_SoftwareVoiceSlice(benchmark::State &state)
{
    StartMixer(static_cast<int>(state.range(0)));
    int32_t a[SNDMIX_SLICEFRAMES], b[SNDMIX_SLICEFRAMES];
    int32_t *out[2] = {a, b};
    for (auto _ : state)
    {
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
        benchmark::DoNotOptimize(a[0]);
    }
    MIX_destroy();
    state.SetLabel(state.range(0) == 7 ? "16-bit, 32 voices" : (state.range(0) == 10 ? "JV-XA, 32 voices" : "Parlix, 32 voices"));
    state.SetItemsProcessed(state.iterations() * kSoftVoices * SNDMIX_SLICEFRAMES);
}
BENCHMARK(BM_SoftwareVoiceSlice)->Arg(7)->Arg(10)->Arg(4);

// DecodeRate is a template, and overload resolution picks the Reset for its decoder. The states
// differ: here two floats at zero, in the other overload three values of which the last starts at
// 1.
void Reset(Snd::CJVXABLKDecf *d)
{
    d->SetState(Snd::XAFSTATE{0.0f, 0.0f});
}
void Reset(Snd::CPXBLKDecf *d)
{
    d->SetState(Snd::PXFSTATE{0, 0, 1});
}

// Samples per second of one decoder over the whole sample, handed out 160 at a time.
template <typename D>
double DecodeRate(D *d, const std::vector<uint8_t> &data, int frames, int rounds)
{
    // Output starts at index 2, so the buffer needs 2 + 160 floats. The pointer is set again
    // before each Decode, which receives its address and can move it.
    std::vector<float> buf(SNDMIX_SLICEFRAMES + 2);
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        Reset(d);
        d->Feed(data.data(), static_cast<int>(data.size()), frames);
        // got starts at 1 only to enter the loop; a Decode result of zero or less ends the round.
        for (int got = 1; got > 0;)
        {
            float *p = buf.data() + 2;
            got = d->Decode(&p, SNDMIX_SLICEFRAMES);
            benchmark::DoNotOptimize(buf[2]);
        }
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The rate counts the frames announced to Feed, not the sum of got, so frames must match what
    // the data really holds.
    return static_cast<double>(rounds) * frames / s;
}

void SoftwareSummary()
{
    const char *names[3] = {"16-bit", "JV-XA", "Parlix"};
    const int reps[3] = {7, 10, 4};
    for (int k = 0; k < 3; ++k)
    {
        double perVoice = MeasureSliceNs(reps[k], 4000);
        // 200 is 32000 / 160 slices a second. At 1000 ns per voice this gives 32 * 200 * 1000e-9 =
        // 0.0064, or 0.64% of a core.
        double core = kSoftVoices * 200.0 * perVoice * 1e-9;
        printf("software voice, %s source, ratio %.4f, low- and high-pass: %.0f ns per 160-frame slice; the "
               "driver's 32 software voices take %.2f%% of one core\n",
               names[k], kRatio, perVoice, core * 100.0);
    }
    // The order matters: the mixers are already destroyed, SNDMEMI gets this new block, its
    // functions are installed as the QUANDEL hooks, and only then are decoders created. Both are
    // deleted while the same block and hooks are in place.
    static unsigned char *heap = new unsigned char[1 << 20];
    SNDMEMI_init(heap, 1 << 20);
    Snd::QUANDELSetNew(SNDMEMI_allocz);
    Snd::QUANDELSetDelete(SNDMEMI_free);
    SoftData &d = Soft();
    Snd::CJVXABLKDecf *xa = new Snd::CJVXABLKDecf;
    double xaRate = DecodeRate(xa, d.xa, kSamples, 40);
    delete xa;
    Snd::CPXBLKDecf *px = new Snd::CPXBLKDecf;
    double pxRate = DecodeRate(px, d.px, kPxBlocks * 432, 10);
    delete px;
    printf("JV-XA decoding: %.1f million samples per second, %.0f x the 32 kHz of one voice\n", xaRate / 1e6,
           xaRate / 32000.0);
    printf("Parlix decoding: %.1f million samples per second, %.0f x the 32 kHz of one voice\n", pxRate / 1e6,
           pxRate / 32000.0);
}
} // namespace

// The registered benchmarks run first and obey the filter flag; the summary measurements below run
// whatever the filter says.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const int n = 200000;
    gFrameNs[0] = MeasureFrameNs(true, n);
    gFrameNs[1] = MeasureFrameNs(false, n);
    const char *names[2] = {"ADPCM", "PCM16"};
    for (int k = 0; k < 2; ++k)
    {
        double perVoice = gFrameNs[k];
        // At 1000 ns per frame, 64 * 200 * 1000e-9 = 0.0128, or 1.28% of a core, and one voice
        // runs at 160 million samples per second, 5000 times real time.
        double core = 64.0 * 200.0 * perVoice * 1e-9;
        double samplesPerSecond = AX_SAMPLES_PER_FRAME / (perVoice * 1e-9);
        printf("%s voice, ratio %.4f, all levels ramping: %.0f ns per 5-ms frame; 64 voices take %.2f%% of one core "
               "(%.0f x real time for one voice)\n",
               names[k], kRatio, perVoice, core * 100.0, samplesPerSecond / 32000.0);
    }
    // Decoding alone.
    Setup();
    const uint8_t *p = HostARAMData() + kAdpcmAddr;
    const int frames = kSamples / 14;
    int16_t out[14];
    auto t0 = std::chrono::steady_clock::now();
    const int rounds = 200;
    for (int r = 0; r < rounds; ++r)
    {
        testsupport::AdpcmState st;
        for (int f = 0; f < frames; ++f)
        {
            const uint8_t *fr = p + 8 * f;
            for (int i = 0; i < 14; ++i)
            {
                int nib = (i & 1) ? (fr[1 + i / 2] & 15) : (fr[1 + i / 2] >> 4);
                out[i] = testsupport::AdpcmDecodeSample(testsupport::kAdpcmCoefs, fr[0], nib, st);
            }
            benchmark::DoNotOptimize(out);
        }
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double rate = static_cast<double>(rounds) * frames * 14 / s;
    printf("ADPCM decoding: %.1f million samples per second, %.0f x the 32 kHz of one voice\n", rate / 1e6,
           rate / 32000.0);
    // The renderer's own decode rate: an ADPCM voice at ratio 1 takes exactly 160 samples a frame.
    AXVPB *vpb = StartVoice(true);
    // Replaces the ratio that StartVoice set; the mixer mask below is likewise cut down to one
    // level. ResetLevels is left out of the loop, so what remains is mostly the renderer's work
    // for a single voice.
    AXSetVoiceSrcRatio(vpb, 1.0f);
    static AXHostBuses buses;
    vpb->pb.mixerCtrl = AX_PB_MIXCTRL_L;
    auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        AXHostRenderVoice(vpb, &buses);
    double s2 = std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
    double rate2 = static_cast<double>(n) * AX_SAMPLES_PER_FRAME / s2;
    printf("ADPCM through the renderer (ratio 1, one level): %.1f million samples per second, %.0f x 32 kHz\n",
           rate2 / 1e6, rate2 / 32000.0);
    AXFreeVoice(vpb);
    // Setup's ready flag stays true after this, so a later StartVoice would not initialise AX
    // again. Everything that needs an AX voice must come earlier; SoftwareSummary uses only the
    // mixer and the decoders.
    AXQuit();
    SoftwareSummary();
    benchmark::Shutdown();
    return 0;
}
