// Sample unpackers set up by the mixer and pulled slice by slice.
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_mix.h"
#include "sound/snd_unpack.h"
#include "sound/snd_mix_fixture.h"
#include "support/parlix_writer.h"
#include "support/xa_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using sndtest::Pcm16;

// Prepares voice 0 with MIX_playinit and then calls its unpacker node directly, so the tests see
// the decoded floats before mixing and choose their own slice lengths.
class SndUnpack : public sndtest::MixerTest
{
  protected:
    int Init(int samplerep, int playtype, const std::vector<uint8_t> &data, const uint8_t *loop, int frames, int ss,
             int se, int platformver)
    {
        // Voice 0, one channel. The casts only satisfy the parameter types. ss and se are the
        // first and last loop frames, both included; the one-shot tests pass 0 for both.
        return MIX_playinit(0, samplerep, playtype, const_cast<uint8_t *>(data.data()), const_cast<uint8_t *>(loop),
                            nullptr, 0, 1, frames, ss, se, nullptr, nullptr, platformver, 0);
    }
    // Pulls n frames from the voice's unpacker; the result in *result.
    std::vector<float> Pull(int n, int *result)
    {
        auto *node = static_cast<SFILTERNODE *>(sndmix.smv[0].pups);
        // Both buffers keep two floats in front of the pointer handed to the unpacker, and these
        // are dropped from the result. The filler 99 exposes a frame that the unpacker claims but
        // does not write.
        std::vector<float> out(static_cast<size_t>(n) + 2, 99.0f), scratch(static_cast<size_t>(n) + 2);
        *result = node->filterfn(node, n, scratch.data() + 2, out.data() + 2, 0);
        return std::vector<float>(out.begin() + 2, out.end());
    }
};

// Values are truncated towards zero, and the default amplitude stays well within 16 bits.
std::vector<int16_t> Sine(int n, double step, double amp = 8000.0)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>(amp * std::sin(step * i));
    return s;
}

TEST_F(SndUnpack, OneShot16BitPadsWithZerosThenEnds)
{
    std::vector<int16_t> pcm = Sine(100, 0.3);
    std::vector<uint8_t> data = Pcm16(pcm);
    ASSERT_EQ(Init(7, 1, data, nullptr, 100, 0, 0, 2), 0);
    int r = 0;
    // 160 frames are asked of a sample of 100: the result still reports success because part of
    // the slice had data, and the last 60 frames are zeros. Only a pull that starts past the end
    // gives -1.
    std::vector<float> out = Pull(160, &r);
    EXPECT_EQ(r, 1);
    for (size_t i = 0; i < 160; ++i)
        ASSERT_EQ(out[i], i < 100 ? static_cast<float>(pcm[i]) : 0.0f) << i;
    Pull(160, &r);
    EXPECT_EQ(r, -1);
}

TEST_F(SndUnpack, Loop16BitRepeatsItsLoopExactly)
{
    std::vector<int16_t> pcm(30);
    for (int i = 0; i < 30; ++i)
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(i * 10);
    std::vector<uint8_t> data = Pcm16(pcm);
    // Frames 10 to 19 loop, so frames 20 to 29 of the data must not be heard.
    ASSERT_EQ(Init(7, 1, data, nullptr, 30, 10, 19, 2), 0);
    int r = 0;
    // The first pull stops in the middle of the loop at frame 15, so the second shows that the
    // position carries over between slices.
    std::vector<float> out = Pull(25, &r);
    std::vector<float> more = Pull(40, &r);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(r, 1);
    for (size_t i = 0; i < out.size(); ++i)
    {
        size_t frame = i < 20 ? i : 10 + (i - 20) % 10;
        ASSERT_EQ(out[i], static_cast<float>(pcm[frame])) << i;
    }
    // 65 frames were pulled: 20 up to the loop's end, then 45 in a loop of 10, which leaves frame
    // 10 + 5 as the next one.
    EXPECT_EQ(MIX_getframe(0), 15);
}

// A packet voice starts with no data at all. Its unpacker answers 0, "nothing now", as opposed to
// -1, which would end the voice while it waits for its first packet.
TEST_F(SndUnpack, PacketVoiceWithoutAPacketGivesNothingAndKeepsPlaying)
{
    std::vector<uint8_t> none;
    for (int rep : {7, 10, 4})
    {
        ASSERT_EQ(MIX_playinit(0, rep, 0, nullptr, nullptr, nullptr, 0, 1, 0, -1, -1, nullptr, nullptr, 3, 0), 0);
        EXPECT_EQ(MIX_getframe(0), -1);
        int r = -5;
        Pull(160, &r);
        EXPECT_EQ(r, 0) << rep;
        // Full gain, so that any stray output of the voice would show up in the mixed slice.
        SNDMIX_setdrygain(0, 0, 1.0f);
        MIX_play(0);
        Slice();
        EXPECT_EQ(sndmix.smv[0].status, 2) << rep;
        EXPECT_EQ(mOut[0], std::vector<int32_t>(SNDMIX_SLICEFRAMES, 0));
        // Frees voice 0 for the next sample format in the loop.
        MIX_stop(0);
    }
    EXPECT_TRUE(sEnded.empty());
}

TEST_F(SndUnpack, XaOneShotDecodesThenEnds)
{
    // 84 frames fill three blocks of 28, but only 70 are played, so the end falls inside the last
    // block and its remaining 14 frames must be cut off.
    std::vector<int16_t> pcm = Sine(84, 0.1);
    std::vector<uint8_t> data = testsupport::XaEncode(pcm);
    Snd::CJVXABLKDecf *ref = new Snd::CJVXABLKDecf;
    ASSERT_NE(ref, nullptr);
    ref->Feed(data.data(), static_cast<int>(data.size()), 70);
    std::vector<float> expected(72);
    float *p = expected.data() + 2;
    ref->Decode(&p, 70);
    delete ref;
    ASSERT_EQ(Init(10, 1, data, nullptr, 70, 0, 0, 2), 0);
    int r = 0;
    std::vector<float> out = Pull(50, &r);
    EXPECT_EQ(r, 50);
    std::vector<float> rest = Pull(50, &r);
    // This format reports a frame count, and zero padding is included in it: only 20 of these 50
    // frames come from the sample.
    EXPECT_EQ(r, 50);
    out.insert(out.end(), rest.begin(), rest.end());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < 70 ? expected[i + 2] : 0.0f) << i;
    Pull(10, &r);
    EXPECT_EQ(r, -1);
}

// Each block is predicted from the samples before it, so jumping back needs the decoder history of
// the block that holds the loop start. Comparing with one uninterrupted decode shows whether that
// history was restored exactly.
TEST_F(SndUnpack, XaLoopInsideTheStreamReentersWithSavedHistory)
{
    std::vector<int16_t> pcm = Sine(112, 0.07);
    std::vector<uint8_t> data = testsupport::XaEncode(pcm);
    // The stream straight through: frames 0..83.
    Snd::CJVXABLKDecf *ref = new Snd::CJVXABLKDecf;
    ref->Feed(data.data(), static_cast<int>(data.size()), 84);
    std::vector<float> straight(86);
    float *p = straight.data() + 2;
    ref->Decode(&p, 84);
    delete ref;
    straight.erase(straight.begin(), straight.begin() + 2);

    ASSERT_EQ(Init(10, 1, data, nullptr, 112, 30, 83, 2), 0);
    int r = 0;
    std::vector<float> out = Pull(100, &r);
    EXPECT_EQ(r, 100);
    // Re-entered at block start 28, the 2 frames before the loop point were decoded and dropped.
    EXPECT_EQ(MIX_getframe(0), 30 + 16);
    std::vector<float> more = Pull(150, &r);
    out.insert(out.end(), more.begin(), more.end());
    for (size_t i = 0; i < out.size(); ++i)
    {
        // The loop is 30 to 83, 54 frames long: output 84 is frame 30 again, and so is output 138.
        size_t frame = i < 84 ? i : 30 + (i - 84) % 54;
        ASSERT_EQ(out[i], straight[frame]) << i;
    }
    // Checks against the source signal as well, loosely because the coding is lossy; the exact
    // comparison above would not notice a reference decoder that is wrong in the same way.
    EXPECT_NEAR(out[84], pcm[30], 400.0f);
}

TEST_F(SndUnpack, XaLoopAsItsOwnStream)
{
    std::vector<int16_t> head = Sine(28, 0.2);
    std::vector<uint8_t> main = testsupport::XaEncode(head), loopdata;
    // Unpredicted loop blocks (filter 0): each frame is its nibble x 16.
    int nibbles[28];
    for (int k = 0; k < 28; ++k)
        nibbles[k] = k % 16;
    testsupport::XaCompressed(loopdata, 0, 8, nibbles);
    testsupport::XaCompressed(loopdata, 0, 8, nibbles);
    // With a separate loop stream, the main data supplies frames 0 to 27 and the loop data frames
    // 28 to 83, two blocks. Decoding starts at the loop data's own beginning on each pass.
    ASSERT_EQ(Init(10, 1, main, loopdata.data(), 84, 28, 83, 3), 0);
    int r = 0;
    std::vector<float> out = Pull(28 + 56 * 2 + 10, &r);
    EXPECT_EQ(r, 150);
    for (size_t i = 28; i < out.size(); ++i)
    {
        // The pattern restarts with each block and again after 16 samples. Nibbles are signed: 9
        // stands for -7 and gives -112.
        int n = static_cast<int>((i - 28) % 28 % 16);
        ASSERT_EQ(out[i], static_cast<float>((n < 8 ? n : n - 16) * 16)) << i;
    }
    EXPECT_NEAR(out[10], head[10], 400.0f);
    // 150 frames are the 28 of the head, two full loops of 56 and 10 more.
    EXPECT_EQ(MIX_getframe(0), 28 + 10);
}

TEST_F(SndUnpack, ParlixOneShotDecodesThenEnds)
{
    std::vector<uint8_t> data = testsupport::PxStream(2);
    std::unique_ptr<Snd::CPXBLKDecf> ref(new Snd::CPXBLKDecf);
    ref->SetState(Snd::PXFSTATE{0, 0, 1});
    ref->Feed(data.data(), static_cast<int>(data.size()), 600);
    std::vector<float> expected(602);
    float *p = expected.data() + 2;
    ref->Decode(&p, 600);
    // Both sample formats must give the same output from the same stream, so one reference decode
    // serves for the two.
    for (int rep : {4, 22})
    {
        ASSERT_EQ(Init(rep, 1, data, nullptr, 600, 0, 0, 3), 0);
        int r = 0;
        std::vector<float> out;
        // Four slices ask for 640 frames of a 600-frame sample; the last one still answers 1 and
        // ends in 40 zeros, and the pull after it gives -1.
        for (int k = 0; k < 4; ++k)
        {
            std::vector<float> s = Pull(160, &r);
            EXPECT_EQ(r, 1);
            out.insert(out.end(), s.begin(), s.end());
        }
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < 600 ? expected[i + 2] : 0.0f) << rep << " " << i;
        Pull(160, &r);
        EXPECT_EQ(r, -1);
    }
}
} // namespace
