// The time-stretcher pulled from a ramp source, so that every output frame names the input frames
// it was made from.
#include "sound/snd_mix.h"
#include "sound/snd_stretch.h"
#include "sound/snd_mix_fixture.h"
#include "support/stretch_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using testsupport::StretchSideband;

class SndStretch : public sndtest::MixerTest
{
  protected:
    // A stretcher over a ramp (frame i = i) of frames frames; the sideband is kept at its exact size.
    void Start(const std::vector<uint8_t> &sideband, int frames, float ratio)
    {
        mSideband = sideband;
        mRamp.resize(static_cast<size_t>(frames) + 2000);
        for (size_t i = 0; i < mRamp.size(); ++i)
            mRamp[i] = static_cast<float>(i);
        mSource = SOURCESTATE{};
        SFILTER_initSOURCE(&mSource, mRamp.data());
        mTs = TIMESTRETCHSTATE{};
        ASSERT_EQ(SFILTER_timestretchinit(&mTs, mSideband.data(), static_cast<int>(mSideband.size()), -1), 0);
        mTs.sfn.pfnnext = &mSource.sfn;
        SFILTER_timestretchsetratio(&mTs, static_cast<int>(ratio * 4096.0f));
    }
    std::vector<float> Pull(int n)
    {
        std::vector<float> out(static_cast<size_t>(n) + 2), scratch(700);
        EXPECT_EQ(mTs.sfn.filterfn(&mTs, n, scratch.data() + 2, out.data() + 2, 0), n);
        return std::vector<float>(out.begin() + 2, out.end());
    }
    std::vector<float> PullAll(int total, int slice = 160)
    {
        std::vector<float> all;
        while (static_cast<int>(all.size()) < total)
        {
            std::vector<float> s = Pull(slice);
            all.insert(all.end(), s.begin(), s.end());
        }
        all.resize(static_cast<size_t>(total));
        return all;
    }

    std::vector<uint8_t> mSideband;
    std::vector<float> mRamp;
    SOURCESTATE mSource = {};
    TIMESTRETCHSTATE mTs = {};
};

TEST_F(SndStretch, RatioOneLeavesEveryWindowAndTheTailUnchanged)
{
    Start(StretchSideband(32, 660, std::vector<uint8_t>(10, 0)), 660, 1.0f);
    std::vector<float> out = PullAll(960);
    // The covered frames come out as they went in; the rest of that slice is silence, and from
    // then on the source passes straight through.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < 660 ? static_cast<float>(i) : (i < 800 ? 0.0f : static_cast<float>(i - 140))) << i;
    EXPECT_EQ(mTs.framesleft, 0);
    EXPECT_EQ(mTs.sampleerror, 0.0f);
}

TEST_F(SndStretch, OneAndAHalfLengthensEachWindowBySplicing)
{
    // W 64, splice offset 0: L = 32. From error 0, passing gives -32 and lengthening 0.
    Start(StretchSideband(32, 64 * 8, std::vector<uint8_t>(8, 0)), 64 * 8, 1.5f);
    std::vector<float> out = PullAll(96 * 6, 100);
    for (int w = 0; w < 6; ++w)
    {
        const float *o = out.data() + 96 * w;
        const float base = 64.0f * static_cast<float>(w);
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(o[k], base + static_cast<float>(k)) << w << " " << k;
        // Crossfaded from 32 frames on back to the window's own frames: k + 32 g, g from 1 down.
        for (int k = 0; k < 64; ++k)
            ASSERT_NEAR(o[32 + k], base + static_cast<float>(k) + 32.0f * (1.0f - static_cast<float>(k) / 64.0f),
                        1e-2)
                << w << " " << k;
    }
}

TEST_F(SndStretch, OneHalfShortensAPairToNinetySixFrames)
{
    // e0 = 32 and e1 = 96 - 64 = 32: the pair is shortened, since passing is not closer.
    Start(StretchSideband(32, 128 * 4, std::vector<uint8_t>(8, 0)), 128 * 4, 0.5f);
    std::vector<float> out = PullAll(96 * 3, 50);
    for (int p = 0; p < 3; ++p)
    {
        const float *o = out.data() + 96 * p;
        const float base = 128.0f * static_cast<float>(p);
        for (int k = 0; k < 64; ++k)
            ASSERT_NEAR(o[k], base + static_cast<float>(k) + 32.0f * static_cast<float>(k) / 64.0f, 1e-2) << p << k;
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(o[64 + k], base + 96.0f + static_cast<float>(k)) << p << " " << k;
    }
}

TEST_F(SndStretch, CursorStopsAtTheSidebandsEnd)
{
    // Ten windows covered but only two splice offsets: the rest pass.
    Start(StretchSideband(32, 640, {0, 0}), 640, 1.5f);
    std::vector<float> out = PullAll(2 * 96 + 8 * 64);
    for (size_t i = 2 * 96; i < out.size(); ++i)
        ASSERT_EQ(out[i], static_cast<float>(128 + i - 2 * 96)) << i;
    EXPECT_EQ(mTs.psideband, mSideband.data() + mSideband.size());
}

TEST_F(SndStretch, SplicesNeverReachPastTheWindowsTheyJoin)
{
    // Offset 255 with W 4 would make a splice of 257 frames: it is held at one window.
    Start(StretchSideband(2, 400, std::vector<uint8_t>(100, 255)), 400, 1.5f);
    std::vector<float> out = PullAll(500);
    // Lengthened by one window: q, then the crossfade from r back to q, k + 4 g with g 1, 0.75, ...
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), (std::vector<float>{0, 1, 2, 3, 4, 4, 4, 4}));
}

TEST_F(SndStretch, UnusableSidebandsAreRefused)
{
    TIMESTRETCHSTATE ts = {};
    std::vector<uint8_t> w0 = StretchSideband(0, 640, {0, 0}), negative = StretchSideband(32, -5, {0});
    std::vector<uint8_t> shortHeader = {0, 32, 0, 0, 1};
    EXPECT_EQ(SFILTER_timestretchinit(&ts, w0.data(), static_cast<int>(w0.size()), -1), -1);
    EXPECT_EQ(SFILTER_timestretchinit(&ts, negative.data(), static_cast<int>(negative.size()), -1), -1);
    EXPECT_EQ(SFILTER_timestretchinit(&ts, shortHeader.data(), 5, -1), -1);
    // A voice with such a sideband plays unstretched.
    std::vector<uint8_t> pcm = sndtest::Pcm16(std::vector<int16_t>(500, 7));
    ASSERT_EQ(MIX_playinit(0, 7, 1, pcm.data(), nullptr, w0.data(), static_cast<int>(w0.size()), 1, 500, 0, 0,
                           nullptr, nullptr, 2, 0),
              0);
    EXPECT_EQ(sndmix.smv[0].ptss, nullptr);
    std::vector<uint8_t> good = StretchSideband(32, 500, {0, 0, 0});
    ASSERT_EQ(MIX_playinit(0, 7, 1, pcm.data(), nullptr, good.data(), static_cast<int>(good.size()), 1, 500, 0, 0,
                           nullptr, nullptr, 2, 0),
              0);
    ASSERT_NE(sndmix.smv[0].ptss, nullptr);
    MIX_settimemult(0, 6144);
    EXPECT_EQ(sndmix.smv[0].ptss->stretchratio, 1.5f);
    SNDMIX_setdrygain(0, 0, 1.0f);
    MIX_play(0);
    Slice();
    EXPECT_EQ(mOut[0][100], 7);
}
} // namespace
