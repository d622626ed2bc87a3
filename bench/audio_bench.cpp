// Cost of the host's DSP voice renderer: one voice's 5-ms frame (160 samples) for 4-bit ADPCM and
// 16-bit PCM voices at a rate ratio other than 1, with every mix level and the volume ramping;
// printed beside the share of one core that the console's 64 voices take in real time
// (64 voices x 200 frames a second x that cost). Then the ADPCM decoding rate in samples per
// second against the 32 kHz that one voice needs.
#include "host/ar.h"
#include "host/ax.h"
#include "support/adpcm_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kSamples = 32000 * 4; // four seconds of sample data, looped
constexpr uint32_t kPcmAddr = 0x10000;
constexpr uint32_t kAdpcmAddr = 0x80000;
constexpr float kRatio = 22050.0f / 32000.0f * 1.03f;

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

Voices &Setup()
{
    static Voices v;
    if (v.ready)
        return v;
    ARInit(nullptr, 0);
    AXHostStopClock(true);
    AXInit();
    std::vector<int16_t> s = Sine();
    uint8_t *aram = HostARAMData();
    for (int i = 0; i < kSamples; ++i)
    {
        aram[kPcmAddr + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s[static_cast<size_t>(i)]) >> 8);
        aram[kPcmAddr + 2 * i + 1] = static_cast<uint8_t>(s[static_cast<size_t>(i)]);
    }
    std::vector<uint8_t> adpcm = testsupport::AdpcmEncode(s);
    memcpy(aram + kAdpcmAddr, adpcm.data(), adpcm.size());
    v.adpcmNibbles = static_cast<uint32_t>(adpcm.size() * 2);
    v.ready = true;
    return v;
}

void SetAddr(_AXPBADDR &a, uint32_t start, uint32_t end)
{
    a.loopFlag = 1;
    a.loopAddressHi = a.currentAddressHi = static_cast<u16>(start >> 16);
    a.loopAddressLo = a.currentAddressLo = static_cast<u16>(start);
    a.endAddressHi = static_cast<u16>(end >> 16);
    a.endAddressLo = static_cast<u16>(end);
}

AXVPB *StartVoice(bool adpcm)
{
    Voices &v = Setup();
    AXVPB *vpb = AXAcquireVoice(10, nullptr, 0);
    _AXPBADPCM coefs = {};
    _AXPBADDR addr = {};
    if (adpcm)
    {
        memcpy(coefs.a, testsupport::kAdpcmCoefs, sizeof(coefs.a));
        coefs.pred_scale = HostARAMData()[kAdpcmAddr];
        addr.format = AX_PB_FORMAT_ADPCM;
        SetAddr(addr, kAdpcmAddr * 2 + 2, kAdpcmAddr * 2 + v.adpcmNibbles - 1);
    }
    else
    {
        coefs.gain = 0x800;
        addr.format = AX_PB_FORMAT_PCM16;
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
    u16 *levels[] = {&m.vL, &m.vR, &m.vAuxAL, &m.vAuxAR, &m.vAuxBL, &m.vAuxBR, &m.vAuxBS, &m.vS, &m.vAuxAS};
    s16 *deltas[] = {&m.vDeltaL,     &m.vDeltaR,     &m.vDeltaAuxAL, &m.vDeltaAuxAR, &m.vDeltaAuxBL,
                     &m.vDeltaAuxBR, &m.vDeltaAuxBS, &m.vDeltaS,     &m.vDeltaAuxAS};
    for (int i = 0; i < 9; ++i)
    {
        *levels[i] = 8000;
        *deltas[i] = static_cast<s16>(i % 2 ? 40 : -40);
    }
    vpb->pb.ve.currentVolume = 0x4000;
    vpb->pb.ve.currentDelta = 30;
}

double gFrameNs[2] = {};

void BM_RenderVoiceFrame(benchmark::State &state)
{
    bool adpcm = state.range(0) != 0;
    AXVPB *vpb = StartVoice(adpcm);
    static AXHostBuses buses;
    for (auto _ : state)
    {
        ResetLevels(vpb);
        AXHostRenderVoice(vpb, &buses);
        benchmark::DoNotOptimize(buses.mainL[AX_SAMPLES_PER_FRAME - 1]);
        benchmark::ClobberMemory();
    }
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
} // namespace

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
    AXQuit();
    benchmark::Shutdown();
    return 0;
}
