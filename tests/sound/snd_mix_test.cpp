// The software mixer rendered slice by slice: gain ramps, de-click tails, the output conversion,
// voice chains and their filters, and the mix of many voices against the voices one by one.
#include "sound/snd_mix.h"
#include "sound/snd_filter.h"
#include "sound/snd_sys.h"
#include "sound/snd_mix_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using sndtest::Pcm16;

// Drives the mixer one slice at a time and checks the float dry buses, the integer output and the
// voice state in the global sndmix. Voices play either 16-bit data through Play16 or the shared
// sConstant through PlayConstant. Stopping a sounding voice leaves a tail in the next slice, so
// tests that reuse the mixer after MIX_stop render one more slice before starting again. Many
// comparisons are exact, so expected values are computed in float with the same steps as the ramp.
class SndMix : public sndtest::MixerTest
{
};

// Takes every block of the sound heap, large blocks first and halving down to 16 bytes, so that
// the heap is full (not even 16 bytes left) after a few hundred calls, not one per 16 bytes.
std::vector<void *> TakeTheWholeHeap()
{
    // Each size is asked for until it fails, and only then halved, so the smaller sizes just fill
    // the remaining gaps. The caller gives every block back with SNDMEMI_free.
    std::vector<void *> taken;
    for (int size = 1 << 24; size >= 16; size /= 2)
        for (void *p; (p = SNDMEMI_allocz(size)) != nullptr;)
            taken.push_back(p);
    return taken;
}

// The priorities of a voice's filters in list order, from the head.
std::vector<uint16_t> Chain(int s)
{
    std::vector<uint16_t> p;
    for (SFILTERNODE *n = sndmix.smv[s].filterhead; n != nullptr; n = n->pfnnext)
        p.push_back(n->priority);
    return p;
}

TEST_F(SndMix, DryGainChangeRampsOverSixteenFrames)
{
    // Three slices of 160 frames use 480 of the 1000, so the voice can't end during the test.
    std::vector<uint8_t> data = Pcm16(std::vector<int16_t>(1000, 17000));
    Play16(0, data, 1000, 0.0f, 0.0f);
    Slice();
    EXPECT_EQ(Dry(0), std::vector<float>(SNDMIX_SLICEFRAMES, 0.0f));
    SNDMIX_setdrygain(0, 0, 1.0f);
    Slice();
    std::vector<float> dry = Dry(0);
    for (int j = 0; j < SNDMIX_SLICEFRAMES; ++j)
    {
        // With a level of 17000 and 17 steps, each frame adds 1000: frame 0 gives 1000, frame 15
        // gives 16000, and frame 16 is the first at full gain.
        float expected = j < 16 ? 17000.0f * (0.0f + static_cast<float>(j + 1) * (1.0f - 0.0f) / 17.0f) : 17000.0f;
        ASSERT_EQ(dry[static_cast<size_t>(j)], expected) << j;
        ASSERT_EQ(mOut[0][static_cast<size_t>(j)], static_cast<int32_t>(expected)) << j;
    }
    EXPECT_NEAR(dry[0], 1000.0f, 0.01f);
    EXPECT_NEAR(dry[15], 16000.0f, 0.01f);
    // The other bus stayed at 0 and the ramp is not repeated.
    EXPECT_EQ(Dry(1), std::vector<float>(SNDMIX_SLICEFRAMES, 0.0f));
    Slice();
    EXPECT_EQ(Dry(0), std::vector<float>(SNDMIX_SLICEFRAMES, 17000.0f));
}

TEST_F(SndMix, StoppedVoiceLeavesADeClickTail)
{
    sConstant = 0.5f;
    PlayConstant(0, 1.0f);
    Slice();
    EXPECT_EQ(Dry(0), std::vector<float>(SNDMIX_SLICEFRAMES, 0.5f));
    MIX_stop(0);
    Slice();
    std::vector<float> dry = Dry(0);
    // The tail falls from the last value in seventeenths: 0.5 x 16 / 17 = 0.4706 at frame 0,
    // 0.0294 at frame 15, then silence.
    for (int j = 0; j < SNDMIX_SLICEFRAMES; ++j)
        ASSERT_EQ(dry[static_cast<size_t>(j)], j < 16 ? 0.5f * static_cast<float>(16 - j) / 17.0f : 0.0f) << j;
    EXPECT_NEAR(dry[0], 0.5 * 16 / 17, 1e-7);
    EXPECT_NEAR(dry[15], 0.5 / 17, 1e-7);
    Slice();
    EXPECT_EQ(Dry(0), std::vector<float>(SNDMIX_SLICEFRAMES, 0.0f));
    EXPECT_TRUE(sEnded.empty()); // a stop asked for is not reported back
}

TEST_F(SndMix, OutputTruncatesTowardZeroAndClampsSymmetrically)
{
    // Flooring would turn -1.9 into -2. The last two cases reach 40000 and -40000, and the lower
    // limit is -32767, not -32768.
    struct Case
    {
        float value, gain;
        int32_t out;
    } cases[] = {{1.9f, 1.0f, 1}, {-1.9f, 1.0f, -1}, {20000.0f, 2.0f, 32767}, {-20000.0f, 2.0f, -32767}};
    for (const Case &c : cases)
    {
        sConstant = c.value;
        PlayConstant(0, c.gain);
        Slice();
        EXPECT_EQ(mOut[0], std::vector<int32_t>(SNDMIX_SLICEFRAMES, c.out)) << c.value;
        // Left for the next case, the tail would add to its first 16 frames.
        MIX_stop(0);
        Slice(); // the tail
    }
}

TEST_F(SndMix, OneShotEndsTheVoiceAndReportsIt)
{
    // Shorter than one slice, so the data runs out inside the first.
    std::vector<uint8_t> data = Pcm16(std::vector<int16_t>(100, 1000));
    Play16(3, data, 100, 1.0f, 0.0f);
    EXPECT_EQ(MIX_getframe(3), 0);
    Slice();
    std::vector<float> dry = Dry(0);
    EXPECT_EQ(dry[99], 1000.0f);
    EXPECT_EQ(dry[100], 0.0f);
    // The position counts the whole slice, past the 100 frames of data, and the voice is only
    // given up in the slice after.
    EXPECT_EQ(MIX_getframe(3), 160);
    Slice();
    EXPECT_EQ(sEnded, std::vector<int>{3});
    EXPECT_EQ(sndmix.smv[3].status, 0);
    EXPECT_EQ(sndmix.smv[3].filterhead, nullptr);
    EXPECT_EQ(MIX_getframe(3), -1);
}

TEST_F(SndMix, VoiceFiltersComeAndGo)
{
    std::vector<uint8_t> data = Pcm16(std::vector<int16_t>(1000, 100));
    Play16(1, data, 1000, 1.0f, 1.0f);
    // A ratio of 8 in 16.16 is held to 4; the one set next is in range and kept exactly.
    MIX_setpitch(1, 0x80000);
    EXPECT_EQ(sndmix.smv[1].prss->incr16_16, 0x40000u);
    MIX_setpitch(1, 0x12345);
    EXPECT_EQ(sndmix.smv[1].prss->incr16_16, 0x12345u);
    MIX_setlowpass(1, 0.5f);
    MIX_sethighpass(1, 200);
    // The list is sorted by priority, whatever the order of the calls. The source comes last at
    // 240, with the resampler before it at 160.
    EXPECT_EQ(Chain(1), (std::vector<uint16_t>{40, 80, 160, 240}));
    // The low-pass takes its cutoff and the rate in 1/256 Hz: x = 2 x 8000 / 32000.
    EXPECT_FLOAT_EQ(sndmix.smv[1].plps->lpf.inverse, 0.5f);
    // A low-pass of 1 and a high-pass of 0 mean off: both nodes leave the chain, while the
    // resampler stays.
    MIX_setlowpass(1, 1.0f);
    MIX_sethighpass(1, 0);
    EXPECT_EQ(Chain(1), (std::vector<uint16_t>{160, 240}));
    EXPECT_EQ(sndmix.smv[1].plps, nullptr);
    EXPECT_EQ(sndmix.smv[1].phps, nullptr);
    // A representation without an unpacker has no source and no position.
    ASSERT_EQ(MIX_playinit(2, 16, 1, data.data(), nullptr, nullptr, 0, 1, 1000, 0, 0, nullptr, nullptr, 2, 0), 0);
    MIX_play(2);
    EXPECT_EQ(MIX_getframe(2), -1);
    Slice();
    // Having no source is not an end: the voice still counts as playing after a slice.
    EXPECT_EQ(sndmix.smv[2].status, 2);
}

TEST_F(SndMix, FailedAllocationRefusesTheVoiceOrTheFilter)
{
    std::vector<uint8_t> data = Pcm16(std::vector<int16_t>(100, 1000));
    std::vector<void *> taken = TakeTheWholeHeap();
    EXPECT_EQ(MIX_playinit(0, 7, 1, data.data(), nullptr, nullptr, 0, 1, 100, 0, 0, nullptr, nullptr, 2, 0),
              SNDERR_NOVOICEORMEM);
    // Playing a voice whose setup was refused must not start it.
    MIX_play(0);
    EXPECT_EQ(sndmix.smv[0].status, 0);
    // The JV-XA decoder comes from the same heap.
    EXPECT_EQ(MIX_playinit(0, 10, 1, data.data(), nullptr, nullptr, 0, 1, 100, 0, 0, nullptr, nullptr, 2, 0),
              SNDERR_NOVOICEORMEM);
    for (void *p : taken)
        SNDMEMI_free(p);
    taken.clear();
    // The voice gets its source before the heap is filled again, so only the filters asked for
    // afterwards fail.
    Play16(0, data, 100, 1.0f, 1.0f);
    taken = TakeTheWholeHeap();
    MIX_setpitch(0, 0x20000);
    MIX_setlowpass(0, 0.25f);
    MIX_sethighpass(0, 100);
    EXPECT_EQ(Chain(0), std::vector<uint16_t>{240});
    Slice();
    // The voice goes on unfiltered at its own pitch: frame 50 is still the plain 1000.
    EXPECT_EQ(Dry(0)[50], 1000.0f);
    for (void *p : taken)
        SNDMEMI_free(p);
}

TEST_F(SndMix, EightVoicesMixToTheSumOfTheVoicesAlone)
{
    std::vector<std::vector<uint8_t>> data;
    for (int v = 0; v < kVoices; ++v)
    {
        std::vector<int16_t> s(3000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int16_t>(3000.0 * std::sin(0.01 * (v + 1) * static_cast<double>(i)) + 100 * v);
        data.push_back(Pcm16(s));
    }
    auto start = [&](int v) {
        Play16(v, data[static_cast<size_t>(v)], 3000, 0.1f * static_cast<float>(v + 1), 0.7f - 0.05f * v);
        // Ratios run from 0.5 to 1.375, so six slices read at most 1320 of the 3000 frames and no
        // voice ends. Bits 0 and 1 of v give every mix of low-pass and high-pass.
        MIX_setpitch(v, 0x8000 + 0x2000 * v);
        if (v & 1)
            MIX_setlowpass(v, 0.3f);
        if (v & 2)
            MIX_sethighpass(v, 300);
    };
    auto render = [&](std::vector<float> &dry, std::vector<int32_t> &out) {
        for (int k = 0; k < 6; ++k)
        {
            // A gain change midway puts a ramp into the comparison. Alone, only the running voice
            // gets it, hence the status check.
            if (k == 2)
                for (int v = 0; v < kVoices; ++v)
                    if (sndmix.smv[v].status == 2)
                        SNDMIX_setdrygain(v, 0, 0.05f * static_cast<float>(v));
            Slice();
            for (int c = 0; c < 2; ++c)
            {
                std::vector<float> d = Dry(c);
                dry.insert(dry.end(), d.begin(), d.end());
                out.insert(out.end(), mOut[c].begin(), mOut[c].end());
            }
        }
    };
    std::vector<float> dryA, dryB;
    std::vector<int32_t> outA, outB;
    for (int v = 0; v < kVoices; ++v)
        start(v);
    render(dryA, outA);
    for (int v = 0; v < kVoices; ++v)
        MIX_stop(v);
    // Plays out the tails, so the second render starts from silence and must repeat the first bit
    // for bit.
    Slice();
    for (int v = 0; v < kVoices; ++v)
        start(v);
    render(dryB, outB);
    EXPECT_EQ(dryA, dryB);
    EXPECT_EQ(outA, outB);
    for (int v = 0; v < kVoices; ++v)
        MIX_stop(v);
    Slice();

    // Float sums depend on their order. The voices are added here from 0 up, and the exact match
    // below holds only if the mixer's sums round the same way.
    std::vector<float> sum(dryA.size(), 0.0f);
    for (int v = 0; v < kVoices; ++v)
    {
        start(v);
        std::vector<float> dry;
        std::vector<int32_t> out;
        render(dry, out);
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += dry[i];
        MIX_stop(v);
        Slice();
    }
    ASSERT_EQ(sum.size(), dryA.size());
    for (size_t i = 0; i < sum.size(); ++i)
        ASSERT_EQ(sum[i], dryA[i]) << i;
    // Silence everywhere would pass all the comparisons above.
    EXPECT_NE(dryA[100], 0.0f);
}
} // namespace
