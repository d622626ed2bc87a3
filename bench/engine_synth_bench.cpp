// Cost of the granular engine synthesiser for one car: its packet-release handler on the test
// writer's engine sweep with a target that sweeps the frequency range and back every two seconds
// (updated every game frame, as the engine objects do), through the real packet player (the
// voice's take of the next packet and the release that refills the one before). Printed per
// released packet and per 160 output samples of the host audio layer (one 5-ms audio frame),
// against that frame's real time and against the software mixer mixing one plain 16-bit sample
// voice (no filters) for the same frame.
#include "sfx/mandolo.h"
#include "sound/snd_mix.h"
#include "sound/snd_pkt.h"
#include "sound/snd_sys.h"
#include "support/engine_cycle_writer.h"
#include "support/sound_headless.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr int kHeapSize = 1 << 20;
constexpr double kFrameSeconds = 160.0 / 32000.0; // one audio frame of the host layer
constexpr int kSynthRate = 22050;

// One car's synthesiser playing the writer's sweep on a running (headless) sound library.
class Car
{
  public:
    Car()
    {
        testsupport::StartSoundHeadless();
        mHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
        Snd::outputmode = Snd::OUTPUTMODE_STEREO;
        Snd::Memory::SetHeap(Snd::DEVICE_MAIN, mHeap, kHeapSize);
        Snd::System::Init(0);
        std::vector<uint8_t> bytes = testsupport::WriteEngineCycleFile(testsupport::MakeEngineSweep());
        mFile.assign(bytes.size() / 4 + 1, 0);
        memcpy(mFile.data(), bytes.data(), bytes.size());
        mData = new ("bench: Mandolo synth data") MandoloSynthData;
        mData->BindToData(mFile.data(), static_cast<int>(bytes.size()));
        const int size = MandoloSynthesis::GetMemblockSize();
        mBlock = static_cast<unsigned char *>(operator new[](static_cast<size_t>(size), std::align_val_t(64)));
        mSynth = new ("bench: Mandolo synth object") MandoloSynthesis(mBlock, size);
        mSynth->SetSynthData(*mData);
        mSynth->StartSynthesis(mData->GetMinFrequency());
    }
    ~Car()
    {
        delete mSynth;
        delete mData;
        operator delete[](mBlock, std::align_val_t(64));
        testsupport::StopSoundHeadless();
        operator delete[](mHeap, std::align_val_t(16));
    }
    bool Ready() const { return mSynth->mSampleRate == kSynthRate; }

    // One packet played: every third one (about a 60-Hz game frame) a new target, then the take
    // that releases the packet before, whose refill runs the handler.
    void Packet(int i)
    {
        if (i % 3 == 0)
        {
            const double t = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i % 360) / 360.0);
            const float lo = mData->GetMinFrequency(), hi = mData->GetMaxFrequency();
            mSynth->UpdateFrequency(lo + static_cast<float>(t) * (hi - lo), 60.0f);
        }
        SNDSYS_entercritical();
        int frames = 0, continuation = 0;
        benchmark::DoNotOptimize(SNDPKTPLAYI_get(mSynth->mPacketHandle, 0, &frames, &continuation));
        SNDPKTPLAYI_flushcallbackdata();
        SNDSYS_leavecritical();
        mFrames += frames;
    }
    long mFrames = 0;

  private:
    unsigned char *mHeap;
    std::vector<uint32_t> mFile;
    MandoloSynthData *mData;
    unsigned char *mBlock;
    MandoloSynthesis *mSynth;
};

void BM_EnginePacketRelease(benchmark::State &state)
{
    Car car;
    if (!car.Ready())
    {
        state.SkipWithError("the synthesiser did not start");
        return;
    }
    int i = 0;
    for (auto _ : state)
        car.Packet(i++);
    state.SetItemsProcessed(car.mFrames);
    state.SetLabel("samples at 22050 Hz");
}
BENCHMARK(BM_EnginePacketRelease);

// ns per released packet, and the samples they held on average.
double MeasurePacketNs(int packets, double *samplesPerPacket)
{
    Car car;
    for (int i = 0; i < 200; ++i)
        car.Packet(i);
    const long before = car.mFrames;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < packets; ++i)
        car.Packet(200 + i);
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    *samplesPerPacket = double(car.mFrames - before) / packets;
    return ns / packets;
}

// The software mixer with one looping 16-bit voice at the synthesiser's rate, no filters: ns per
// 160-frame slice.
double MeasurePlainVoiceNs(int slices)
{
    static unsigned char *heap = new unsigned char[4 << 20];
    SNDMEMI_init(heap, 4 << 20);
    MIXCONFIG cfg = {32000, nullptr, 1, 2, 0};
    MIX_create(&cfg);
    const int frames = kSynthRate * 2;
    std::vector<uint8_t> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        const auto v = static_cast<int16_t>(12000.0 * std::sin(i * 0.05));
        pcm[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        pcm[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(v);
    }
    MIX_playinit(0, 7, 1, pcm.data(), pcm.data(), nullptr, 0, 1, frames, 0, frames - 1, nullptr, nullptr, 3, 0);
    SNDMIX_setdrygain(0, 0, 0.5f);
    SNDMIX_setdrygain(0, 1, 0.5f);
    MIX_setpitch(0, static_cast<int>(kSynthRate / 32000.0 * 65536.0));
    MIX_play(0);
    int32_t a[SNDMIX_SLICEFRAMES], b[SNDMIX_SLICEFRAMES];
    int32_t *out[2] = {a, b};
    for (int i = 0; i < 100; ++i)
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < slices; ++i)
    {
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
        benchmark::DoNotOptimize(a[0]);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    MIX_destroy();
    return ns / slices;
}

void Summary()
{
    double samples = 0.0;
    const double packetNs = MeasurePacketNs(200000, &samples);
    // One audio frame needs 5 ms of synthesised sound: 110.25 samples at 22050 Hz.
    const double frameNs = packetNs * (kFrameSeconds * kSynthRate) / samples;
    const double voiceNs = MeasurePlainVoiceNs(200000);
    printf("engine synthesiser, one car: %.0f ns per released packet (%.1f samples, %.2f ms of sound); "
           "%.0f ns per 160 output samples (one 5-ms audio frame): %.4f%% of that frame's real time\n",
           packetNs, samples, 1000.0 * samples / kSynthRate, frameNs, 100.0 * frameNs / (kFrameSeconds * 1e9));
    printf("one plain 16-bit sample voice mixed for the same frame: %.0f ns (%.4f%% of real time); the "
           "synthesiser costs %.2f such voices\n",
           voiceNs, 100.0 * voiceNs / (kFrameSeconds * 1e9), frameNs / voiceNs);
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Summary();
    benchmark::Shutdown();
    return 0;
}
