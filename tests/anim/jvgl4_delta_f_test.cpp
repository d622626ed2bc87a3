/*
 * Encodes small float tracks as binned delta records, loads them from an ELF image built in
 * memory, and compares what the evaluator writes with the values the encoder kept. Bins::Build
 * stores the record in rec and returns its offset, Make turns that offset into an evaluator, and
 * Expect reads rec, so Build has to run before either. The tests play keys in different orders,
 * blend between them, filter by bone mask, and finally hand over records that break a limit and
 * read the reason for the refusal.
 */
#include "anim/jvgl4_delta_f.h"

#include "anim/jvgl4_codec_fixture.h"
#include "anim/jvgl4_record_check.h"

#include <gtest/gtest.h>

#include <vector>

using JVGL4Anim::BoneMask;
using JVGL4Anim::FnAnim;
using JVGL4Anim::FnDeltaF1;
using testsupport::DeltaFRecord;
using testsupport::Elf32Writer;

namespace
{
using DeltaFTest = animtest::CodecTest;

// Two entries, ten keys: values[entry][key][component].
std::vector<std::vector<std::vector<float>>> Values(int E)
{
    std::vector<std::vector<std::vector<float>>> v(2, std::vector<std::vector<float>>(10, std::vector<float>(E)));
    for (int k = 0; k < 10; ++k)
        for (int c = 0; c < E; ++c)
        {
            // Entry 0 rises steadily while entry 1 cycles through three levels, so the differences
            // between keys take both signs. At key 9, component 0 is 0.5 * 9 = 4.5 in entry 0 and
            // 9 % 3 = 0 in entry 1.
            v[0][k][c] = 0.5f * k + c;
            v[1][k][c] = (k % 3) - 2.0f * c;
        }
    return v;
}

class Bins : public DeltaFTest
{
  protected:
    // K = 10, p = 2: bins of keys 0-3, 4-7 and the partial 8-9; one constant after them.
    uint32_t Build(int E, std::vector<uint16_t> times = {})
    {
        Elf32Writer w;
        int data = w.Section(".data");
        // A bone takes 12 output words, so the entries land on bones 0 and 1 for either E, and the
        // constant at word 24 or 32 on bone 2.
        const std::vector<uint16_t> idx = E == 1 ? std::vector<uint16_t>{0, 12} : std::vector<uint16_t>{8, 20};
        rec = testsupport::EncodeDeltaF(E, 2, Values(E), idx, times, {static_cast<uint16_t>(E == 1 ? 24 : 32)},
                                        std::vector<float>(E, 7.5f));
        uint32_t at = testsupport::WriteDeltaF(w, data, rec);
        Load(w, data);
        return at;
    }
    // The outputs at key k blended toward k + 1 by weight.
    void Expect(const std::vector<float> &out, int key, float weight, float tolerance = 0.0f)
    {
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < rec.E; ++c)
            {
                const float a = rec.Value(i, c, key);
                // A weight of 0 skips the read of key + 1, which does not exist for key 9. A
                // negative weight extrapolates: -0.5 at key 0 gives a - (next - a) / 2.
                const float want = weight == 0.0f ? a : a + (rec.Value(i, c, key + 1) - a) * weight;
                if (tolerance == 0.0f)
                    EXPECT_FLOAT_EQ(out[rec.indices[i] + c], want) << "key " << key << " entry " << i << " c " << c;
                else
                    EXPECT_NEAR(out[rec.indices[i] + c], want, tolerance) << "key " << key << " entry " << i;
            }
    }
    DeltaFRecord rec;
};

TEST_F(Bins, PartialLastBinAndConstantsForOneAndThreeComponents)
{
    for (int E : {1, 3})
    {
        SCOPED_TRACE(E);
        // gtest has already run SetUp once, so TearDown comes first; the SetUp of the last round
        // is matched by gtest's own TearDown.
        TearDown();
        SetUp();
        FnAnim *fn = Make(Build(E));
        ASSERT_NE(fn, nullptr);
        EXPECT_EQ(fn->GetType(), E == 1 ? JVGL4Anim::AnimTypeId::ANIM_DELTAF1 : JVGL4Anim::AnimTypeId::ANIM_DELTAF3);
        float length = 0;
        ASSERT_TRUE(fn->GetLength(length));
        EXPECT_EQ(length, 10.0f);
        std::vector<float> out(48, 99.0f);
        for (int k = 0; k < 10; ++k)
        {
            ASSERT_TRUE(fn->EvalSQT(static_cast<float>(k), out.data(), nullptr));
            Expect(out, k, 0.0f);
            for (int c = 0; c < E; ++c)
                EXPECT_EQ(out[(E == 1 ? 24 : 32) + c], 7.5f);
            if (k < 9)
            {
                fn->EvalSQT(k + 0.25f, out.data(), nullptr);
                Expect(out, k, 0.25f);
            }
        }
        // The stored values are close to the chosen ones.
        EXPECT_NEAR(rec.Value(0, 0, 9), 4.5f, 0.01f);
        // Times past the last key hold key 9 without a blend, even with a fraction as in 9.75.
        for (float t : {9.0f, 9.75f, 30.0f})
        {
            fn->EvalSQT(t, out.data(), nullptr);
            Expect(out, 9, 0.0f);
        }
        // Before 0: key 0, extrapolated backward.
        fn->EvalSQT(-0.5f, out.data(), nullptr);
        Expect(out, 0, -0.5f, 1e-5f);
    }
}

TEST_F(Bins, ReverseSummationOnAndOffGiveTheSameValues)
{
    const uint32_t at = Build(3);
    // The switch is a static, so its old value is put back at the end. The checks in between are
    // EXPECTs, which do not leave the test early and skip that.
    const bool saved = FnAnim::gReverseDeltaSumEnabled;
    for (bool reverse : {true, false})
    {
        FnAnim::gReverseDeltaSumEnabled = reverse;
        FnAnim *fn = Make(at);
        std::vector<float> out(48, 99.0f);
        // The order includes steps back inside a bin (7 to 5, 7 to 6), a step back to a bin's
        // first key (5 to 4) and jumps between bins (6 to 1, 0 to 9).
        for (float t : {5.0f, 7.0f, 5.0f, 4.0f, 7.0f, 6.0f, 1.0f, 3.0f, 0.0f, 9.0f, 8.0f})
        {
            fn->EvalSQT(t, out.data(), nullptr);
            Expect(out, static_cast<int>(t), 0.0f, 1e-5f);
        }
        JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
    }
    FnAnim::gReverseDeltaSumEnabled = saved;
}

TEST_F(Bins, ABlendsNextKeyIsTakenByExchange)
{
    auto *fn = static_cast<FnDeltaF1 *>(Make(Build(1)));
    std::vector<float> out(48, 99.0f);
    fn->EvalSQT(5.5f, out.data(), nullptr);
    EXPECT_EQ(fn->PrevKey(), 5);
    EXPECT_EQ(fn->NextKey(), 6);
    Expect(out, 5, 0.5f);
    // Key 6 was decoded for the blend at 5.5, so it becomes the current key by a swap, and the
    // next slot is marked empty with -1.
    fn->EvalSQT(6.0f, out.data(), nullptr);
    EXPECT_EQ(fn->PrevKey(), 6);
    EXPECT_EQ(fn->NextKey(), -1) << "key 6 came from the next values";
    Expect(out, 6, 0.0f);
    // Across a bin: the next values are the next bin's physical values.
    fn->EvalSQT(7.5f, out.data(), nullptr);
    Expect(out, 7, 0.5f);
    fn->EvalSQT(8.0f, out.data(), nullptr);
    Expect(out, 8, 0.0f);
}

TEST_F(Bins, KeyTimesMasksAndConstantsOnly)
{
    std::vector<uint16_t> times;
    // Key 0 has no stored time and sits at 0. Keys 1 to 9 sit at 8 to 72, and the length is the
    // last time plus one, 73.
    for (int k = 1; k < 10; ++k)
        times.push_back(static_cast<uint16_t>(8 * k));
    FnAnim *fn = Make(Build(1, times));
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 73.0f);
    std::vector<float> out(48, 99.0f);
    fn->EvalSQT(4.0f, out.data(), nullptr);
    Expect(out, 0, 0.5f);
    // 44 lies between key 5 at 40 and key 6 at 48, so the weight is (44 - 40) / 8 = 0.5.
    fn->EvalSQT(44.0f, out.data(), nullptr);
    Expect(out, 5, 0.5f);
    fn->EvalSQT(12.0f, out.data(), nullptr);
    Expect(out, 1, 0.5f);

    // A mask of no bone writes nothing, constants included; one bone writes its own words.
    const BoneMask none{};
    std::vector<float> masked(48, 99.0f);
    ASSERT_TRUE(fn->EvalSQT(20.0f, masked.data(), &none));
    EXPECT_EQ(masked, std::vector<float>(48, 99.0f));
    // Bone 1 owns words 12 to 23: entry 1 is written, while entry 0 at word 0 and the constant at
    // word 24 keep the marker.
    const BoneMask second = animtest::MaskOf({1});
    fn->EvalSQT(20.0f, masked.data(), &second);
    EXPECT_EQ(masked[0], 99.0f);
    EXPECT_EQ(masked[24], 99.0f);
    EXPECT_NEAR(masked[12], rec.Value(1, 0, 2) + (rec.Value(1, 0, 3) - rec.Value(1, 0, 2)) * 0.5f, 1e-5f);
}

TEST_F(DeltaFTest, ConstantsOnlyAndTooManyEntries)
{
    Elf32Writer w;
    int data = w.Section(".data");
    const uint32_t constantsOnly =
        testsupport::WriteDeltaF(w, data, testsupport::EncodeDeltaF(3, 1, {}, {}, {}, {8, 20}, {1, 2, 3, 4, 5, 6}));
    std::vector<std::vector<std::vector<float>>> many(81, std::vector<std::vector<float>>(2, std::vector<float>(1, 0.0f)));
    std::vector<uint16_t> idx(81);
    for (int i = 0; i < 81; ++i)
        idx[i] = static_cast<uint16_t>(i);
    const uint32_t tooMany = testsupport::WriteDeltaF(w, data, testsupport::EncodeDeltaF(1, 1, many, idx));
    // Dropping one entry gives 80, the largest count that is accepted, so both sides of the limit
    // are covered.
    many.pop_back();
    idx.pop_back();
    const uint32_t most = testsupport::WriteDeltaF(w, data, testsupport::EncodeDeltaF(1, 1, many, idx));
    // A vector at index 3070 would write past a pose buffer of 256 bones.
    const uint32_t pastPose = testsupport::WriteDeltaF(
        w, data, testsupport::EncodeDeltaF(3, 1, {{{0, 0, 0}, {1, 1, 1}}}, {3070}));
    // Far more keys than the bins written.
    const uint32_t pastImage = testsupport::WriteDeltaF(w, data, testsupport::EncodeDeltaF(1, 1, many, idx));
    // The patch writes the bytes 50 00 00 50. The key count is stored high byte first, so it reads
    // as 0x5000 = 20480 keys, where two were written.
    w.PatchLE32(data, pastImage + 12, 0x50u | (80u << 24)); // K 0x5000, B 80
    Load(w, data);

    std::vector<float> out(36, 99.0f);
    ASSERT_TRUE(Make(constantsOnly)->EvalSQT(0.0f, out.data(), nullptr));
    std::vector<float> want(36, 99.0f);
    for (int c = 0; c < 3; ++c)
        want[8 + c] = 1.0f + c, want[20 + c] = 4.0f + c;
    EXPECT_EQ(out, want);

    std::vector<float> big(100, 99.0f);
    EXPECT_EQ(Make(tooMany), nullptr) << "81 entries overrun the masked bone table";
    EXPECT_STREQ(JVGL4Anim::LastRecordError().what, "more animated entries than the masked bone table holds");
    // Three components from 3070 need words 3070 to 3072, but 256 bones of 12 words end at 3071.
    EXPECT_EQ(Make(pastPose), nullptr);
    EXPECT_STREQ(JVGL4Anim::LastRecordError().what, "output index lies past the pose buffer");
    EXPECT_EQ(Make(pastImage), nullptr);
    EXPECT_STREQ(JVGL4Anim::LastRecordError().what, "bins run past the image");
    EXPECT_TRUE(Make(most)->EvalSQT(0.5f, big.data(), nullptr));
}
} // namespace
