// The JV-XA and Parlix block decoders on hand-built data, decoded into buffers with guard floats
// around them and checked sample by sample.
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_quandel.h"
#include "sound/snd_fixture.h"
#include "support/parlix_writer.h"
#include "support/xa_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// Fixture that points the decoders' allocation hooks at the sound heap and supplies Decode. A test
// builds encoded blocks with the writers, hands them over with Feed together with a frame count,
// then pulls floats in one or more calls and compares them with values worked out from the same
// recurrence.
class SndCodec : public sndtest::SoundTest
{
  protected:
    // The base fixture and its heap come up before the hooks are pointed at SNDMEMI_allocz and
    // SNDMEMI_free, since those serve from that heap.
    void SetUp() override
    {
        SoundTest::SetUp();
        HeapOnly(kHeapSize);
        Snd::QUANDELSetNew(SNDMEMI_allocz);
        Snd::QUANDELSetDelete(SNDMEMI_free);
    }
    // Reverse order of SetUp: the hooks are cleared while the base fixture is still up, so none is
    // left set for a later test.
    void TearDown() override
    {
        Snd::QUANDELSetNew(nullptr);
        Snd::QUANDELSetDelete(nullptr);
        SoundTest::TearDown();
    }

    // n frames decoded at out[2..]; out[0..1] are the decoder's two writable floats.
    template <typename D>
    std::vector<float> Decode(D &d, int n, int *got = nullptr)
    {
        // The two extra floats sit in front of the frames and are cut off again in the returned
        // copy.
        std::vector<float> out(static_cast<size_t>(n) + 2, 0.0f);
        float *p = out.data() + 2;
        int r = d.Decode(&p, n);
        // A caller that passes got takes the count itself and the full-count check is skipped. The
        // result still has n entries, so the caller must cut it to that count.
        if (got)
            *got = r;
        else
            EXPECT_EQ(r, n);
        // The decoder receives the address of p, and this holds it to leaving the pointer where it
        // was.
        EXPECT_EQ(p, out.data() + 2);
        return std::vector<float>(out.begin() + 2, out.end());
    }
};

TEST_F(SndCodec, XaShiftTwelveWithoutFilterGivesTheSignedNibbles)
{
    std::vector<uint8_t> data;
    // One block holds 28 frames, one nibble each.
    int nibbles[28];
    for (int k = 0; k < 28; ++k)
        nibbles[k] = k % 16;
    XaCompressed(data, 0, 12, nibbles);
    Snd::CJVXABLKDecf d;
    ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 28), 0);
    std::vector<float> out = Decode(d, 28);
    // Nibbles 8 to 15 are negative: 8 gives -8 and 15 gives -1. Shift 12 leaves them unscaled.
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(out[static_cast<size_t>(k)], static_cast<float>(k % 16 < 8 ? k % 16 : k % 16 - 16)) << k;
}

TEST_F(SndCodec, XaFilterOnePredictsFromThePreviousSample)
{
    std::vector<uint8_t> data;
    XaCompressedAll(data, 1, 12, 1);
    Snd::CJVXABLKDecf d;
    ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 28), 0);
    std::vector<float> out = Decode(d, 28);
    // With every nibble 1 the recurrence is s = 0.9375 * s + 1 from a zero history: 1, then
    // 1.9375, then 0.9375 * 1.9375 + 1 = 2.81640625.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.9375f);
    EXPECT_EQ(out[2], 2.81640625f);
    float s = 0.0f;
    for (int k = 0; k < 28; ++k)
    {
        // The zero product stands for the second predictor term, which filter 1 does not use.
        s = 0.9375f * s + 0.0f * 0.0f + 1.0f;
        ASSERT_EQ(out[static_cast<size_t>(k)], s) << k;
    }
    // sample1 is the newest output and sample2 the one before it, which is the order the next
    // block's prediction needs.
    EXPECT_EQ(d.GetState().sample1, out[27]);
    EXPECT_EQ(d.GetState().sample2, out[26]);
}

TEST_F(SndCodec, XaRawBlockHistoryWithinAndAcrossRuns)
{
    int16_t raw[28];
    // The samples run from -1000 to 1700, so the last two, 1600 and 1700, differ clearly from the
    // header values 300 and -200.
    for (int k = 0; k < 28; ++k)
        raw[k] = static_cast<int16_t>(100 * k - 1000);
    std::vector<uint8_t> data;
    XaRaw(data, 300, -200, raw);
    XaCompressedAll(data, 2, 13, 3); // shift 13: prediction only
    // One run: the compressed block predicts from the raw block's last two samples.
    Snd::CJVXABLKDecf one;
    ASSERT_EQ(one.Feed(data.data(), static_cast<int>(data.size()), 56), 0);
    std::vector<float> out = Decode(one, 56);
    for (int k = 0; k < 28; ++k)
        ASSERT_EQ(out[static_cast<size_t>(k)], static_cast<float>(raw[k]));
    // 3054.6875 - 1300 = 1754.6875. Had the header values been used, the result would be 701.5625.
    EXPECT_EQ(out[28], 1.796875f * 1700.0f - 0.8125f * 1600.0f);
    // Two runs: the raw block ends the first, whose header values carry the history.
    Snd::CJVXABLKDecf two;
    ASSERT_EQ(two.Feed(data.data(), static_cast<int>(data.size()), 56), 0);
    // Stopping exactly at the block's end makes the raw block the last one of this call, which is
    // what brings its header values into the state.
    std::vector<float> first = Decode(two, 28);
    EXPECT_EQ(first[27], 1700.0f);
    EXPECT_EQ(two.GetState().sample1, 300.0f);
    EXPECT_EQ(two.GetState().sample2, -200.0f);
    std::vector<float> second = Decode(two, 28);
    float s1 = 300.0f, s2 = -200.0f;
    for (int k = 0; k < 28; ++k)
    {
        float y = 1.796875f * s1 + -0.8125f * s2 + 0.0f;
        ASSERT_EQ(second[static_cast<size_t>(k)], y) << k;
        // s2 must take the old s1 before s1 is overwritten, or both terms would use the same
        // sample.
        s2 = s1;
        s1 = y;
    }
}

// Filters 2 and 3 each predict from the two samples before, with their own pair.
TEST_F(SndCodec, XaFiltersTwoAndThreePredictFromTwoSamples)
{
    struct Row
    {
        int filter;
        float k0, k1;
    } rows[] = {{2, 1.796875f, -0.8125f}, {3, 1.53125f, -0.859375f}};
    // The raw block is silent but for its last two samples, which differ in sign and size so that
    // swapped history would show.
    int16_t raw[28] = {};
    raw[26] = 640;
    raw[27] = -320;
    for (const Row &r : rows)
    {
        SCOPED_TRACE(r.filter);
        std::vector<uint8_t> data;
        XaRaw(data, 0, 0, raw);
        XaCompressedAll(data, r.filter, 12, 1);
        Snd::CJVXABLKDecf d;
        ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 56), 0);
        std::vector<float> out = Decode(d, 56);
        // The newest sample comes first. Filter 2 then starts with -575 - 520 + 1 = -1094, and
        // filter 3 with -490 - 550 + 1 = -1039.
        float s1 = -320.0f, s2 = 640.0f;
        for (int k = 28; k < 56; ++k)
        {
            const float y = r.k0 * s1 + r.k1 * s2 + 1.0f;
            ASSERT_EQ(out[static_cast<size_t>(k)], y) << k;
            s2 = s1;
            s1 = y;
        }
    }
}

TEST_F(SndCodec, XaPartialBlocksWaitBetweenCalls)
{
    // Four blocks hold 112 frames but only 100 are fed, so the stream ends inside the fourth
    // block.
    std::vector<int16_t> pcm(28 * 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(5000.0 * std::sin(0.2 * static_cast<double>(i)));
    std::vector<uint8_t> data = XaEncode(pcm);
    Snd::CJVXABLKDecf whole, pieces;
    ASSERT_EQ(whole.Feed(data.data(), static_cast<int>(data.size()), 100), 0);
    ASSERT_EQ(pieces.Feed(data.data(), static_cast<int>(data.size()), 100), 0);
    std::vector<float> all = Decode(whole, 100);
    // 30 frames: one block and 2 frames of the next; the other 26 wait.
    std::vector<float> got = Decode(pieces, 30);
    // Feeding while frames are undelivered is refused and changes nothing.
    std::vector<uint8_t> other(15, 0x0C);
    EXPECT_EQ(pieces.Feed(other.data(), 15, 28), -1);
    EXPECT_EQ(pieces.Feed(nullptr, 15, 28), -1);
    // After 30 frames, 26 empty the second block, 1 opens the third, and 40 take its other 27 plus
    // 13 of the fourth. That makes 97, so 3 are left for the tail.
    for (int n : {26, 1, 40})
    {
        std::vector<float> more = Decode(pieces, n);
        got.insert(got.end(), more.begin(), more.end());
    }
    int last = 0;
    std::vector<float> tail = Decode(pieces, 10, &last);
    EXPECT_EQ(last, 3); // only the fed frame count is delivered
    got.insert(got.end(), tail.begin(), tail.begin() + 3);
    // Exact equality also shows that the two refused feeds left the waiting frames and the history
    // alone.
    EXPECT_EQ(got, all);
    // The encoding is lossy, hence the wide tolerance around a value near -2720. It rules out two
    // decoders agreeing on silence.
    EXPECT_NEAR(all[50], pcm[50], 300.0f);
    int none = -1;
    Decode(pieces, 5, &none);
    EXPECT_EQ(none, 0);
    // With all fed frames delivered, the same data that was refused above is accepted.
    EXPECT_EQ(pieces.Feed(other.data(), 15, 28), 0);
}

TEST_F(SndCodec, XaKeepsTheFramesInFrontOfAFollowingRun)
{
    // The samples are all zero while the header values are not, so history written over delivered
    // frames would show as a nonzero value.
    int16_t raw[28] = {};
    std::vector<uint8_t> data;
    XaRaw(data, 11, 22, raw);
    XaRaw(data, 33, 44, raw);
    XaRaw(data, 55, 66, raw);
    Snd::CJVXABLKDecf d;
    ASSERT_EQ(d.Feed(data.data(), static_cast<int>(data.size()), 84), 0);
    std::vector<float> out(90, 7.0f);
    float *p = out.data() + 2;
    EXPECT_EQ(d.Decode(&p, 3), 3);
    // The second call continues right behind the first three frames, so its two writable floats
    // are out[3] and out[4], which already hold frames 1 and 2.
    p = out.data() + 5;
    EXPECT_EQ(d.Decode(&p, 81), 81);
    // Frames 1 and 2 were handed out before the second call's whole blocks were decoded.
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[4], 0.0f);
}

// ---- Parlix ----

Snd::PLIXSTATE_QUANDEL Reader(const std::vector<uint8_t> &bytes)
{
    Snd::PLIXSTATE_QUANDEL s = {};
    // The reader starts with the first byte already loaded and its 8 bits unread, so dataptr
    // begins at the second byte. The vector must not be empty.
    s.dataptr = bytes.data() + 1;
    s.dataend = bytes.data() + bytes.size();
    s.shiftreg = bytes[0];
    s.bitcount = 8;
    return s;
}

TEST_F(SndCodec, ParlixVoicedCodeRunsAndEscapes)
{
    // The run length's six bits come lowest first: 100000 is 1, giving 1 + 7 = 8 zeros, and 000000
    // gives 7. In an escape, the ones before the 0 are added to 7 and the last bit is the sign, 1
    // for plus: 110 then 1 is 7 + 2 = +9.
    struct Case
    {
        const char *name;
        const char *bits;
        std::vector<float> start; // the first values; the rest are 0
    } cases[] = {
        {"eight ones in context 0 are a zero run of 6 bits + 7", "11111111" "100000" "01", {0, 0, 0, 0, 0, 0, 0, 0, -1}},
        {"seven ones in context 1 are a zero run", "1100" "1111111" "000000" "1101",
         {-2, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"escape 1 1 0 then 1 is +9", "11111110" "110" "1", {9}},
        {"escape 0 then 0 is -7", "11111110" "0" "0", {-7}},
        {"context 1 after 2, context 0 after 1", "1101" "011" "1100" "010", {2, 1, -2, -1}},
    };
    for (const Case &c : cases)
    {
        PxBits w;
        w.Code(c.bits);
        // 00 is the value 0 in both contexts, so these codes fill whatever the case leaves of the
        // 108 values, with some to spare.
        for (int i = 0; i < 108; ++i)
            w.Code("00");
        std::vector<uint8_t> bytes = w.Bytes();
        bytes.resize(bytes.size() + 4, 0);
        Snd::PLIXSTATE_QUANDEL s = Reader(bytes);
        // A position the reader fails to write would keep 99.
        std::vector<float> out(108, 99.0f);
        Snd::PLIX_readsamples(&s, true, out.data(), 1);
        std::vector<float> expected(108, 0.0f);
        for (size_t i = 0; i < c.start.size(); ++i)
            expected[i] = c.start[i];
        EXPECT_EQ(out, expected) << c.name;
    }
}

// A version-0 stream: header, then one block with flat or given coefficients and an impulse.
std::vector<uint8_t> ImpulseBlock(const int (&coeff)[12], int lag0 = 0, int pitch = 0)
{
    PxBits w;
    w.Header(0, 0, 3, 0); // mode 0, threshold 32, step (3 + 1) x 8 = 32, no growth
    w.Coefficients(coeff);
    for (int s = 0; s < 4; ++s)
    {
        // Four sub-blocks of 108 samples make the 432 of a block. Only the first gets the lag and
        // the impulse; the pitch argument goes to all four.
        w.SubBlock(s == 0 ? lag0 : 0, pitch, 0);
        std::vector<int> e(108, 0);
        if (s == 0)
            e[0] = 2;
        w.Unvoiced(e);
    }
    std::vector<uint8_t> b = w.Bytes();
    b.resize(b.size() + 8, 0);
    return b;
}

TEST_F(SndCodec, ParlixBlockFollowsTheSynthesis)
{
    // Flat coefficients: the block is the excitation, gain 32 x 2 at sample 0.
    std::unique_ptr<Snd::CPXBLKDecf> d(new Snd::CPXBLKDecf);
    ASSERT_NE(d, nullptr);
    d->SetCodecVersion(0);
    d->SetState(Snd::PXFSTATE{0, 0, 1});
    std::vector<uint8_t> flat = ImpulseBlock(PxFlatCoefficients());
    ASSERT_EQ(d->Feed(flat.data(), static_cast<int>(flat.size()), 432), 0);
    std::vector<float> out = Decode(*d, 432);
    std::vector<float> expected(432, 0.0f);
    expected[0] = 64.0f;
    EXPECT_EQ(out, expected);

    // One reflection coefficient k (table index 40), reached in quarters over the first 36
    // samples: each step filters with a = -k/4, -k/2, -3k/4, then -k.
    int coeff[12] = {40, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    std::unique_ptr<Snd::CPXBLKDecf> e(new Snd::CPXBLKDecf);
    e->SetCodecVersion(0);
    e->SetState(Snd::PXFSTATE{0, 0, 1});
    std::vector<uint8_t> bytes = ImpulseBlock(coeff);
    ASSERT_EQ(e->Feed(bytes.data(), static_cast<int>(bytes.size()), 432), 0);
    out = Decode(*e, 432);
    const float k = 0.412698f;
    float c = 0.0f, y = 0.0f;
    for (int n = 0; n < 432; ++n)
    {
        // c is k/4 up to sample 11, k/2 up to 23, 3k/4 up to 35 and k from 36 on.
        if (n == 0 || n == 12 || n == 24 || n == 36)
            c += (k - 0.0f) / 4.0f;
        float k12[12] = {c}, a[12];
        // A single nonzero reflection coefficient gives a one-tap filter, so y needs only its
        // previous value: 64, then -0.1031745 * 64 = -6.603.
        Snd::reftolpc(k12, a);
        EXPECT_FLOAT_EQ(a[0], -c);
        y = (n == 0 ? 64.0f : 0.0f) + a[0] * y;
        ASSERT_NEAR(out[static_cast<size_t>(n)], y, 1e-3f * (1.0f + std::fabs(y))) << n;
    }
    EXPECT_EQ(e->Errors(), 0);
}

TEST_F(SndCodec, ParlixBadLagOrPatchIsSilenceAndAnError)
{
    // Lag 217 in the first sub-block would reach before the history.
    std::unique_ptr<Snd::CPXBLKDecf> d(new Snd::CPXBLKDecf);
    d->SetCodecVersion(0);
    d->SetState(Snd::PXFSTATE{0, 0, 1});
    std::vector<uint8_t> bad = ImpulseBlock(PxFlatCoefficients(), 217, 15);
    ASSERT_EQ(d->Feed(bad.data(), static_cast<int>(bad.size()), 432), 0);
    // One bad sub-block silences all 432 samples, the impulse included, and counts as one error.
    EXPECT_EQ(Decode(*d, 432), std::vector<float>(432, 0.0f));
    EXPECT_EQ(d->Errors(), 1);
    // 216 is the farthest it may reach.
    std::unique_ptr<Snd::CPXBLKDecf> ok(new Snd::CPXBLKDecf);
    ok->SetCodecVersion(0);
    ok->SetState(Snd::PXFSTATE{0, 0, 1});
    std::vector<uint8_t> good = ImpulseBlock(PxFlatCoefficients(), 216, 15);
    ASSERT_EQ(ok->Feed(good.data(), static_cast<int>(good.size()), 432), 0);
    // The history before the first block is silent, so a lag of 216 adds nothing and the impulse
    // stays at 32 x 2 = 64.
    EXPECT_EQ(Decode(*ok, 432)[0], 64.0f);
    EXPECT_EQ(ok->Errors(), 0);

    // Codec version 1: a patch of 2 samples at 10 lands; one at 431 of 2 passes the block.
    for (int offset : {10, 431})
    {
        PxBits w;
        w.Byte(0xEE); // a patch follows the first block
        w.Header(0, 0, 3, 0);
        w.Coefficients(PxFlatCoefficients());
        for (int s = 0; s < 4; ++s)
        {
            w.SubBlock(0, 0, 0);
            std::vector<int> e(108, 0);
            e[0] = s == 0 ? 2 : 0;
            w.Unvoiced(e);
        }
        // A patch is a big-endian offset, a count and that many 16-bit samples. 10 + 2 stays
        // within the 432, while 431 + 2 = 433 passes the end by one.
        w.Be16(offset);
        w.Be16(2);
        w.Be16(-1234);
        w.Be16(777);
        w.Byte(0); // next flag
        std::vector<uint8_t> b = w.Bytes();
        b.resize(b.size() + 8, 0);
        std::unique_ptr<Snd::CPXBLKDecf> v1(new Snd::CPXBLKDecf);
        // SetCodecVersion is not called here: the decoder starts out in the version that reads the
        // flag byte before a block.
        v1->SetState(Snd::PXFSTATE{0, 0, 1});
        ASSERT_EQ(v1->Feed(b.data(), static_cast<int>(b.size()), 432), 0);
        std::vector<float> out = Decode(*v1, 432);
        std::vector<float> expected(432, 0.0f);
        // For 431 the expected output stays all zero, even at sample 0: a bad patch silences the
        // whole block, not just its own samples.
        if (offset == 10)
        {
            expected[0] = 64.0f;
            expected[10] = -1234.0f;
            expected[11] = 777.0f;
        }
        EXPECT_EQ(out, expected) << offset;
        EXPECT_EQ(v1->Errors(), offset == 10 ? 0 : 1);
    }
}

TEST_F(SndCodec, ParlixStreamsDecodeAcrossCallsAndStayInBounds)
{
    std::vector<uint8_t> stream = PxStream(5);
    std::unique_ptr<Snd::CPXBLKDecf> a(new Snd::CPXBLKDecf), b(new Snd::CPXBLKDecf);
    for (auto *d : {a.get(), b.get()})
    {
        d->SetState(Snd::PXFSTATE{0, 0, 1});
        ASSERT_EQ(d->Feed(stream.data(), static_cast<int>(stream.size()), 5 * 432), 0);
    }
    std::vector<float> whole = Decode(*a, 5 * 432);
    std::vector<float> pieces;
    // The sizes add up to 5 * 432 = 2160, with cuts inside the first two blocks and then three
    // whole blocks in one call.
    for (int n : {100, 332, 1, 431, 1296})
    {
        std::vector<float> p = Decode(*b, n);
        pieces.insert(pieces.end(), p.begin(), p.end());
    }
    EXPECT_EQ(pieces, whole);
    // Sample 500 lies in the second block; a nonzero value shows that the match above is not
    // silence against silence.
    EXPECT_NE(whole[500], 0.0f);
    EXPECT_EQ(a->Errors(), 0);
    // Cut short, the stream reads nothing past its bytes (the sanitizers watch the buffer's end).
    std::vector<uint8_t> cut(stream.begin(), stream.begin() + 50);
    std::unique_ptr<Snd::CPXBLKDecf> c(new Snd::CPXBLKDecf);
    c->SetState(Snd::PXFSTATE{0, 0, 1});
    ASSERT_EQ(c->Feed(cut.data(), static_cast<int>(cut.size()), 3 * 432), 0);
    // Decode still expects the full 1296 frames back, although 50 bytes cannot carry on to the
    // end.
    Decode(*c, 3 * 432);
}
} // namespace
