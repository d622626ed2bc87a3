// Engine-cycle ("Mdlo") files as the bank loader holds them: the bytes in game memory with nothing
// readable past them, bound in place, and when bound asked for positions, cycles, periods and
// samples across the recording and played for 150 packets towards targets that sweep
// the frequency range. Playing needs no sound library: the synthesiser is marked as running and
// its packets are filled as a release would fill them (their submission is refused).
#include "game_buffer.h"
#include "base/bprintf.h"
#include "fuzz_check.h"
#include "sfx/mandolo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "mandolo_data", what);
}

void Ask(MandoloSynthData &data)
{
    const float lo = data.GetMinFrequency(), hi = data.GetMaxFrequency();
    for (float f : {lo - 1.0f, lo, 0.5f * (lo + hi), hi, hi + 1.0f, std::nanf("")})
    {
        const int s = data.FrequencyToSample(f);
        Check(s >= 0 && s <= data.mSampleCount, "a frequency's position outside the recording");
    }
    const int C = data.mCycleCount;
    for (int k = -1; k <= 64; ++k)
    {
        const float c = static_cast<float>(C) * static_cast<float>(k) / 63.0f;
        const int s = data.CycleToSample(c);
        Check(s >= data.mCyclePos[0] && s <= data.mCyclePos[C], "a cycle's position outside the cycles");
        Check(data.CyclePeriod(c) >= 1.0f, "a cycle shorter than a sample");
        const float back = data.SampleToCycle(s);
        Check(back >= 0.0f && back <= static_cast<float>(C), "a position's cycle outside the cycles");
    }
    short out[100];
    const int n = data.mSampleCount;
    const int step = n / 50 + 1;
    for (int at = 0; at < n; at += step)
        Check(data.GetSamples(at, at + 100 <= n ? 100 : n - at, out), "a read inside the recording refused");
    Check(!data.GetSamples(n, 1, out) && !data.GetSamples(-1, 1, out), "a read outside the recording allowed");
}

void Play(MandoloSynthData &data)
{
    const int size = MandoloSynthesis::GetMemblockSize();
    auto *block = static_cast<unsigned char *>(operator new[](static_cast<size_t>(size), std::align_val_t(64)));
    {
        MandoloSynthesis synth(block, size);
        if (synth.SetSynthData(data))
        {
            const int P = synth.mPacketSize, O = synth.mOverlapSize;
            synth.mPacketHandle = 0; // no library: the packets' submission is refused
            synth.mSampleRate = data.GetSampleRate();
            synth.mPlaybackPos = synth.mCurrentPos = synth.mTargetPos = data.FrequencyToSample(data.GetMinFrequency());
            synth.mNoJumpRemaining = synth.mNoJumpSize;
            short *packet = synth.mPacketData[0];
            for (int i = 0; i < 150; ++i)
            {
                const float t = static_cast<float>(i % 50) / 49.0f;
                synth.UpdateFrequency(data.GetMinFrequency() + t * (data.GetMaxFrequency() - data.GetMinFrequency()),
                                      static_cast<float>(i % 7) * 20.0f);
                for (int k = P + O; k < synth.mMaxPacketSize; ++k)
                    packet[k] = 0x5A5A;
                synth.HandlePacketRelease(packet);
                for (int k = P + O; k < synth.mMaxPacketSize; ++k)
                    Check(packet[k] == 0x5A5A, "a packet filled past its longest");
                Check(synth.mNoJumpRemaining >= 0 && synth.mNoJumpRemaining <= synth.mNoJumpSize,
                      "a no-jump count off its range");
                Check(synth.mCurrentPos >= 0 && synth.mCurrentPos <= data.mSampleCount,
                      "a tracked position outside the recording");
                Check(synth.mPacketCountdown >= 1, "a countdown below 1");
            }
            synth.mSampleRate = 0;
            synth.mPacketHandle = -1;
        }
    }
    operator delete[](block, std::align_val_t(64));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz::GameBuffer file(bytes, size);
    std::unique_ptr<MandoloSynthData> data(new ("fuzz: Mandolo synth data") MandoloSynthData);
    if (data->BindToData(file.Data(), static_cast<int>(size)))
    {
        Check(data->GetBindError() == nullptr, "bound with an error");
        Check(data->mCycleCount >= 2 && data->mSegCount >= 0, "bound with counts off their ranges");
        Ask(*data);
        Play(*data);
        // A second binding of the converted memory reads the same.
        MandoloSynthData again;
        Check(again.BindToData(file.Data(), static_cast<int>(size)) && again.mSampleCount == data->mSampleCount,
              "a converted file binds differently");
    }
    else
        Check(data->GetBindError() != nullptr && !data->IsBound(), "refused without a reason, or half bound");
    return 0;
}
