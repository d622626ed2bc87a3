/*
 * Checks delta channels, which hold start values and small packed steps, both with a row for every
 * frame and with rows only at key times. EncodeDeltas turns chosen curves into a DeltaBlock, the
 * block is written into an image, and the evaluators' output is compared with what the block
 * itself decodes to, so quantisation does not blur the checks. Evaluators keep their place between
 * calls, so many tests depend on the order of the times they ask for: forward, backward, and with
 * changing bone masks. The last test covers records that must be refused.
 */
#include "anim/jvgl4_delta_chan.h"

#include "anim/jvgl4_codec_fixture.h"
#include "anim/jvgl4_record_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using JVGL4Anim::BoneMask;
using JVGL4Anim::FnAnim;
using testsupport::DeltaBlock;
using testsupport::Elf32Writer;

namespace
{
using DeltaChanTest = animtest::CodecTest;

// Three dofs (an odd count: 4-bit rows leave a nibble unused) on bones 0, 1 and 2, ten frames.
const std::vector<std::vector<float>> kThreeDofs = {
    {0.0f, 1.0f, 2.0f, 2.5f, 3.0f, 5.0f, 4.0f, 3.5f, 3.0f, 2.0f},
    {-1.0f, -1.5f, -2.0f, -1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.5f, 3.0f},
    {10.0f, 10.25f, 10.5f, 11.0f, 12.0f, 11.5f, 11.0f, 10.0f, 9.5f, 9.0f},
};
// A bone has 12 output words, so these are word 0 of bone 0, word 1 of bone 1 (12 + 1) and word 2
// of bone 2 (24 + 2).
const std::vector<uint16_t> kThreeIndices = {0, 13, 26};

// Room for three bones of 12 words. The fill value 99 occurs in none of the curves, so a word that
// still holds it was not written.
struct Outputs
{
    std::vector<float> words = std::vector<float>(36, 99.0f);
    float &operator[](int i) { return words[i]; }
};

class Lerp : public DeltaChanTest
{
  protected:
    // Writes and loads a type 10 channel of kThreeDofs; returns its record offset.
    uint32_t Build(int bits)
    {
        Elf32Writer w;
        int data = w.Section(".data");
        // The block is kept in the fixture because ExpectFrame takes its expected values from it.
        block = testsupport::EncodeDeltas(kThreeDofs, bits);
        uint32_t rec = testsupport::WriteDeltaChan(w, data, 10, testsupport::WriteDeltaData(w, data, block), 10,
                                                   kThreeIndices);
        Load(w, data);
        return rec;
    }
    // Expects the decoded value of the frame plus weight times the step to the next frame. A
    // negative weight stands for extrapolation before the frame.
    void ExpectFrame(Outputs &out, int frame, float weight, const char *what)
    {
        for (int d = 0; d < 3; ++d)
        {
            // Mind the argument order: Value takes the dof first, Delta takes the frame or key
            // first.
            float want = block.Value(d, frame);
            // With weight 0 the step is not looked up, so the last frame can be checked although
            // no frame follows it.
            if (weight != 0.0f)
                want += weight * block.Delta(frame, d);
            EXPECT_FLOAT_EQ(out[kThreeIndices[d]], want) << what << " dof " << d << " frame " << frame;
        }
    }
    DeltaBlock block;
};

TEST_F(Lerp, DecodesEveryWidthWithExactFramesBlendsAndClamps)
{
    for (int bits : {4, 8, 16})
    {
        SCOPED_TRACE(bits);
        // The test framework has already run SetUp once, so each width first takes the library
        // down and starts it again, which also drops the previous image. On the first pass the
        // loader is still null, and deleting null does nothing. Evaluators from an earlier pass
        // must not be used after this.
        TearDown();
        SetUp();
        FnAnim *fn = Make(Build(bits));
        ASSERT_NE(fn, nullptr);
        float length = 0;
        ASSERT_TRUE(fn->GetLength(length));
        EXPECT_EQ(length, 10.0f);
        Outputs out;
        for (int f = 0; f < 10; ++f)
        {
            ASSERT_TRUE(fn->EvalSQT(static_cast<float>(f), out.words.data(), nullptr));
            ExpectFrame(out, f, 0.0f, "exact");
            if (f < 9)
            {
                // Frame 9 is left out because it has no next frame to blend with. For dof 0 at
                // 1.25 the result lies a quarter of the way from about 1 to about 2.
                fn->EvalSQT(f + 0.25f, out.words.data(), nullptr);
                ExpectFrame(out, f, 0.25f, "blend");
            }
        }
        // The stored values are the chosen ones, within a quantisation step.
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(block.Value(d, 7), kThreeDofs[d][7], bits == 4 ? 0.2f : 0.02f);
        EXPECT_EQ(out[1], 99.0f) << "words outside the indices are not written";

        // Past the end: the last frame. Before the start: extrapolation above -1, frame 0 below.
        for (float t : {9.0f, 9.5f, 12.0f, 1e9f})
        {
            fn->EvalSQT(t, out.words.data(), nullptr);
            ExpectFrame(out, 9, 0.0f, "past the end");
        }
        // The evaluator stands at the last frame here, so this is also a seek back to the start.
        // Dof 0 rises by about 1 from frame 0 to 1, so half a frame before the start gives about
        // -0.5.
        fn->EvalSQT(-0.5f, out.words.data(), nullptr);
        ExpectFrame(out, 0, -0.5f, "extrapolated");
        // From -1 down the weight is dropped altogether, and NAN, which compares false with every
        // number, must end up at frame 0 as well.
        for (float t : {-1.0f, -1.5f, -2.0f, -3.5f, -1e9f, NAN})
        {
            fn->EvalSQT(t, out.words.data(), nullptr);
            ExpectFrame(out, 0, 0.0f, "before the start");
        }
    }
}

// One evaluator plays forward to 8.5 and then returns to 3.75, the other goes straight there.
// Whatever the first has summed up on its way must leave no trace in the result.
TEST_F(Lerp, BackwardSeekEqualsAFreshEvaluation)
{
    for (int bits : {4, 8, 16})
    {
        SCOPED_TRACE(bits);
        TearDown();
        SetUp();
        uint32_t rec = Build(bits);
        FnAnim *played = Make(rec);
        FnAnim *fresh = Make(rec);
        Outputs a, b;
        for (float t : {2.0f, 5.0f, 8.5f})
            played->EvalSQT(t, a.words.data(), nullptr);
        played->EvalSQT(3.75f, a.words.data(), nullptr);
        fresh->EvalSQT(3.75f, b.words.data(), nullptr);
        // The comparison is exact, so even a rounding difference left by the earlier times would
        // fail it. Words that were not written match too, as both start at 99.
        EXPECT_EQ(a.words, b.words);
        ExpectFrame(a, 3, 0.75f, "after the seek");
    }
}

// The masked evaluator is compared with one that always runs unmasked. Since it keeps its place
// between calls, the danger is a dof that was skipped under one mask and is then needed under
// another.
TEST_F(Lerp, MaskedEvaluationWritesTheSelectedBonesAsUnmaskedDoes)
{
    const uint32_t rec = Build(4);
    FnAnim *masked = Make(rec);
    FnAnim *whole = Make(rec);
    // A zero-initialised mask selects no bone, which differs from a null mask, meaning all bones.
    const BoneMask none{};
    const BoneMask outer = animtest::MaskOf({0, 2});
    const BoneMask middle = animtest::MaskOf({1});

    Outputs out;
    EXPECT_TRUE(masked->EvalSQT(4.5f, out.words.data(), &none));
    EXPECT_EQ(out.words, Outputs().words) << "an empty mask writes nothing";

    Outputs all;
    for (float t : {1.0f, 3.5f, 6.25f, 2.0f})
    {
        // New outputs for each time, so that a value written at an earlier time cannot hide a
        // wrong write or a missing one.
        Outputs part;
        ASSERT_TRUE(masked->EvalSQT(t, part.words.data(), &outer));
        whole->EvalSQT(t, all.words.data(), nullptr);
        EXPECT_FLOAT_EQ(part[0], all[0]) << t;
        EXPECT_FLOAT_EQ(part[26], all[26]) << t;
        EXPECT_EQ(part[13], 99.0f) << "bone 1 is outside the mask";
    }

    // Another mask: bone 1 was never summed, and must come out as fresh values.
    Outputs part;
    masked->EvalSQT(7.5f, part.words.data(), &middle);
    whole->EvalSQT(7.5f, all.words.data(), nullptr);
    EXPECT_FLOAT_EQ(part[13], all[13]);
    // Bone 0 was selected in the calls before this one, but only the present mask decides what is
    // written.
    EXPECT_EQ(part[0], 99.0f);

    // Unmasked after masked, through either entry: every dof fresh.
    for (int viaEval = 0; viaEval < 2; ++viaEval)
    {
        // Each pass first moves on bone 1 alone, so bones 0 and 2 are behind when the unmasked
        // call comes. Both entries must then give frame 8 with weight 0.25 for all three dofs.
        masked->EvalSQT(5.0f, part.words.data(), &middle);
        Outputs after;
        if (viaEval)
            masked->Eval(0.0f, 8.25f, after.words.data());
        else
            masked->EvalSQT(8.25f, after.words.data(), nullptr);
        ExpectFrame(after, 8, 0.25f, viaEval ? "Eval" : "EvalSQT");
    }
}

// The block has three keys but only two times are written, because the first key lies at time 0
// without being stored: the keys are at 0, 10 and 30.
TEST_F(DeltaChanTest, KeyChannelsFindTheirKeysAndBlendBetweenThem)
{
    Elf32Writer w;
    int data = w.Section(".data");
    const DeltaBlock b = testsupport::EncodeDeltas({{1.0f, 3.0f, -2.0f}, {0.0f, 0.5f, 4.0f}}, 8);
    const uint32_t rec = testsupport::WriteKeyDeltaChan(w, data, 12, testsupport::WriteDeltaData(w, data, b), {10, 30},
                                                        {0, 12});
    Load(w, data);
    FnAnim *fn = Make(rec);
    ASSERT_NE(fn, nullptr);
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    // The length is the last key time plus one, 30 + 1.
    EXPECT_EQ(length, 31.0f);

    struct Case
    {
        float t;
        int key;
        float weight;
    };
    // Forward, past the end, then back to the start: the search runs from the last key both ways.
    const Case cases[] = {{0, 0, 0},      {5, 0, 0.5f},   {10, 1, 0},    {20, 1, 0.5f}, {29.5f, 1, 0.975f},
                          {30, 2, 0},     {40, 2, 0},     {25, 1, 0.75f}, {5, 0, 0.5f},  {-0.5f, 0, 0},
                          {-100, 0, 0},   {1e9f, 2, 0},   {2.5f, 0, 0.25f}};
    // The weight is the share of the gap between two keys: 29.5 gives (29.5 - 10) / 20 = 0.975.
    // Before the start, -0.5 gives key 0 unchanged, where a per-frame channel would extrapolate.
    std::vector<float> out(24, 99.0f);
    for (const Case &c : cases)
    {
        ASSERT_TRUE(fn->EvalSQT(c.t, out.data(), nullptr));
        for (int d = 0; d < 2; ++d)
        {
            float want = b.Value(d, c.key);
            if (c.weight != 0)
                want += c.weight * b.Delta(c.key, d);
            EXPECT_FLOAT_EQ(out[12 * d], want) << "t " << c.t << " dof " << d;
        }
    }
}

// Each inner list holds one quaternion component over all keys, so the second key reads (0, 0,
// 0.6, -0.8). The single output index 4 serves the whole group of four, which fills words 4 to 7.
TEST_F(DeltaChanTest, QuaternionKeysTakeTheShortArcAndAreNormalisedPerFrameOnesAreNot)
{
    Elf32Writer w;
    int data = w.Section(".data");
    const float h = std::sqrt(0.5f);
    // Keys: identity, then a quaternion whose dot with it is negative.
    const DeltaBlock keys = testsupport::EncodeDeltas({{0, 0}, {0, 0}, {0, 0.6f}, {1, -0.8f}}, 16);
    const uint32_t keyRec = testsupport::WriteKeyDeltaChan(w, data, 13, testsupport::WriteDeltaData(w, data, keys),
                                                           {10}, {4});
    // Frames: identity, then 90 degrees about z.
    const DeltaBlock frames = testsupport::EncodeDeltas({{0, 0}, {0, 0}, {0, h}, {1, h}}, 16);
    const uint32_t frameRec = testsupport::WriteDeltaChan(w, data, 11, testsupport::WriteDeltaData(w, data, frames), 2,
                                                          {4});
    Load(w, data);

    FnAnim *key = Make(keyRec);
    std::vector<float> out(12, 99.0f);
    ASSERT_TRUE(key->EvalSQT(5.0f, out.data(), nullptr));
    float q0[4], q1[4], want[4], len = 0;
    for (int j = 0; j < 4; ++j)
    {
        q0[j] = keys.Value(j, 0);
        q1[j] = keys.Value(j, 1);
        // This is q0 + 0.5 * (-q1 - q0), the blend toward the negated second key. It gives about
        // (0, 0, -0.3, 0.9), whose squared length is 0.9; dividing by the root makes z about
        // -0.316.
        want[j] = q0[j] - 0.5f * (q1[j] + q0[j]);
        len += want[j] * want[j];
    }
    float outLen = 0;
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_NEAR(out[4 + j], want[j] / std::sqrt(len), 1e-6f) << j;
        outLen += out[4 + j] * out[4 + j];
    }
    EXPECT_NEAR(outLen, 1.0f, 1e-6f);
    EXPECT_NEAR(out[6], -0.3f / std::sqrt(0.9f), 1e-4f) << "toward the negated key (0, 0, -0.6, 0.8)";
    EXPECT_EQ(out[0], 99.0f);
    // A key itself is copied as stored.
    key->EvalSQT(10.0f, out.data(), nullptr);
    // The sign change belongs to the blend only: at time 10 the key comes out with its negative w.
    for (int j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(out[4 + j], q1[j]);

    FnAnim *frame = Make(frameRec);
    frame->EvalSQT(0.5f, out.data(), nullptr);
    float frameLen = 0;
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_FLOAT_EQ(out[4 + j], frames.Value(j, 0) + 0.5f * frames.Delta(0, j)) << j;
        frameLen += out[4 + j] * out[4 + j];
    }
    // The two frames lie 45 degrees apart as vectors of length 1, so the point halfway on the
    // straight line between them has length cos(22.5 degrees), about 0.924. A normalised result
    // would give 1.
    EXPECT_NEAR(std::sqrt(frameLen), std::cos(3.14159265f / 8), 1e-3f) << "a per-frame blend is not normalised";
}

// All records are written before the one Load, since it builds the image from what the writer
// holds by then. The bad ones share the valid three-dof block, so each is refused for its own
// fault.
TEST_F(DeltaChanTest, RecordsThatDoNotHoldTogetherAreNotEvaluated)
{
    Elf32Writer w;
    int data = w.Section(".data");
    const DeltaBlock three = testsupport::EncodeDeltas(kThreeDofs, 8);
    const uint32_t threeData = testsupport::WriteDeltaData(w, data, three);
    DeltaBlock odd = three;
    odd.bits = 5; // no usable deltas: start values
    const uint32_t oddData = testsupport::WriteDeltaData(w, data, odd);
    struct Bad
    {
        uint32_t record;
        const char *reason;
    };
    // The reasons must match the library's texts exactly. In the last three rows the unstored
    // first key at 0 counts: no times leave a single key, {4, 4} repeats a time, and {0, 4} begins
    // with a time that does not rise above 0.
    const Bad bad[] = {
        {testsupport::WriteDeltaChan(w, data, 11, threeData, 10, {0}), "dof count is not a whole number of groups"},
        {testsupport::WriteDeltaChan(w, data, 10, threeData, 0, kThreeIndices), "record has no frames"},
        {testsupport::WriteDeltaChan(w, data, 10, threeData, 5000, kThreeIndices), "delta rows run past the image"},
        {testsupport::WriteDeltaChan(w, data, 10, threeData, 10, {0, 12, 3072}), "output index lies past the pose buffer"},
        {testsupport::WriteKeyDeltaChan(w, data, 12, threeData, {}, kThreeIndices), "key channel has fewer than two keys"},
        {testsupport::WriteKeyDeltaChan(w, data, 12, threeData, {4, 4}, kThreeIndices), "key times do not rise"},
        {testsupport::WriteKeyDeltaChan(w, data, 12, threeData, {0, 4}, kThreeIndices), "key times do not rise"},
    };
    const uint32_t startOnly = testsupport::WriteDeltaChan(w, data, 10, oddData, 10, kThreeIndices);
    Load(w, data);
    for (const Bad &b : bad)
    {
        // The last error stays until it is cleared, so without this a row could pass on the error
        // of the row before.
        JVGL4Anim::ClearRecordError();
        EXPECT_EQ(Make(b.record), nullptr) << b.reason;
        EXPECT_STREQ(JVGL4Anim::LastRecordError().what, b.reason);
        EXPECT_GT(JVGL4Anim::LastRecordError().offset, 0u) << "the fault's place in the image";
    }
    // A record that lies in no loaded image is not read at all.
    alignas(4) unsigned char outside[16];
    // The bytes copied are those of the record without frames. The reason expected below is the
    // place and not the frame count, so the place must be checked before the contents.
    memcpy(outside, mImage->Data() + mBase + bad[1].record, sizeof(outside));
    EXPECT_EQ(JVGL4Anim::MemoryPoolManager::NewFnAnim(reinterpret_cast<JVGL4Anim::AnimMemoryMap *>(outside)), nullptr);
    EXPECT_STREQ(JVGL4Anim::LastRecordError().what, "record lies in no loaded image");
    FnAnim *fn = Make(startOnly);
    Outputs out;
    // This record is accepted in spite of its width of 5, but 6.5 gives the values of frame 0,
    // neither stepped nor blended. They are compared exactly, because start values are not
    // quantised.
    ASSERT_TRUE(fn->EvalSQT(6.5f, out.words.data(), nullptr));
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(out[kThreeIndices[d]], kThreeDofs[d][0]);
}
} // namespace
