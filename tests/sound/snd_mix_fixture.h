#pragma once
// The software mixer on its own over the test heap: 8 voices, two dry buses, 32 kHz; slices are
// rendered by hand. Samples are 16-bit big-endian as in the banks; a constant-source custom
// filter stands in for a voice's source where exact values matter.
#include "sound/snd_filter.h"
#include "sound/snd_mix.h"
#include "sound/snd_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sndtest
{
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> b;
    for (int16_t s : samples)
    {
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
        b.push_back(static_cast<uint8_t>(s));
    }
    return b;
}

class MixerTest : public SoundTest
{
  protected:
    static constexpr int kVoices = 8;
    static constexpr int kRate = 32000;

    void SetUp() override
    {
        SoundTest::SetUp();
        HeapOnly(kHeapSize);
        sEnded.clear();
        MIXCONFIG cfg = {kRate, &Ended, kVoices, 2, 0};
        ASSERT_EQ(MIX_create(&cfg), 0);
        for (auto &c : mOut)
            c.assign(SNDMIX_SLICEFRAMES, 0);
    }
    void TearDown() override
    {
        MIX_destroy();
        SoundTest::TearDown();
    }

    // Renders one slice into mOut; the dry buses stay readable in sndmix.pmixbuf.
    void Slice()
    {
        int32_t *out[2] = {mOut[0].data(), mOut[1].data()};
        MIX_audioslice(out, SNDMIX_SLICEFRAMES);
    }
    std::vector<float> Dry(int c) const { return std::vector<float>(sndmix.pmixbuf[c], sndmix.pmixbuf[c] + SNDMIX_SLICEFRAMES); }

    // A one-shot 16-bit voice on data (kept alive by the caller).
    void Play16(int s, const std::vector<uint8_t> &data, int frames, float gain0, float gain1)
    {
        ASSERT_EQ(MIX_playinit(s, 7, 1, const_cast<uint8_t *>(data.data()), nullptr, nullptr, 0, 1, frames, 0, 0,
                               nullptr, nullptr, 2, 0),
                  0);
        SNDMIX_setdrygain(s, 0, gain0);
        SNDMIX_setdrygain(s, 1, gain1);
        MIX_play(s);
    }

    // A voice whose only node gives sConstant for ever.
    void PlayConstant(int s, float gain0)
    {
        ASSERT_EQ(MIX_playinit(s, 99, 1, nullptr, nullptr, nullptr, 0, 1, 0, 0, 0, nullptr, nullptr, 2, 0), 0);
        static SNDFILTERDEF def = {1, sizeof(SFILTERNODE), 100, nullptr, &ConstantFilter, nullptr};
        MIX_filteradd(s, 0, &def);
        SNDMIX_setdrygain(s, 0, gain0);
        MIX_play(s);
    }

    static int ConstantFilter(void *, int frames, float *, float *out, int)
    {
        for (int i = 0; i < frames; ++i)
            out[i] = sConstant;
        return frames;
    }
    static void Ended(int32_t s) { sEnded.push_back(s); }

    static inline float sConstant = 0.0f;
    static inline std::vector<int> sEnded;
    std::vector<int32_t> mOut[2];
};
} // namespace sndtest
