/*
 * Checks keyframed animation that is evaluated from records inside a loaded image, where a
 * rotation record can carry an attached vector record for translations. Build encodes known keys,
 * writes and loads the image, and keeps the encoded copies and record offsets. Expected then works
 * out the pose words from those copies, so results are compared with the stored, rounded values
 * and not with the source floats. Build therefore has to run before Rotations or Expected, and the
 * storage FPS fields have to be set before Build. A test that needs several images calls TearDown
 * and SetUp between them.
 */
#include "anim/jvgl4_stateless.h"

#include "anim/jvgl4_codec_fixture.h"
#include "anim/jvgl4_record_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using JVGL4Anim::BoneMask;
using JVGL4Anim::FnAnim;
using JVGL4Anim::StatelessQ;
using testsupport::Elf32Writer;
using testsupport::StatelessF3Record;
using testsupport::StatelessQRecord;

namespace jvgl4_stateless_test
{
// A pose buffer of 8 bones, filled with a marker.
struct Pose
{
    // No key or constant used here comes near 99, so a word that should have been left alone
    // cannot match by coincidence.
    std::vector<float> words = std::vector<float>(8 * 12, 99.0f);
};

// Keys of three bones that change with every key (magnitudes below 2).
std::vector<std::vector<std::array<float, 4>>> RotationKeys(int keys)
{
    // The largest component is 0.1 x 19 = 1.9 for the 20 keys of the FPS test; a 21st key would
    // reach 2.0 and leave the stated range. The values are not unit quaternions, as components are
    // only compared one by one.
    std::vector<std::vector<std::array<float, 4>>> q(keys);
    for (int k = 0; k < keys; ++k)
        for (int b = 0; b < 3; ++b)
            q[k].push_back({0.1f * k - 0.3f * b, 0.5f - 0.05f * k, 0.25f * b, 0.9f - 0.02f * k * b});
    return q;
}

std::vector<std::vector<std::array<float, 3>>> VectorKeys(int keys)
{
    std::vector<std::vector<std::array<float, 3>>> v(keys);
    for (int k = 0; k < keys; ++k)
        for (int e = 0; e < 3; ++e)
            v[k].push_back({1.5f * k - e, 0.25f * e + 0.1f * k, -2.0f * k});
    return v;
}

class Stateless : public animtest::CodecTest
{
  protected:
    // Rotations of bones 1, 3, 5 (constants on bones 6, 7) with an attached vector record of their
    // translations; a bank lists the rotation record only.
    void Build(std::vector<uint16_t> times = {}, uint8_t fpsAttribute = 0, int keys = 8)
    {
        Elf32Writer w;
        int data = w.Section(".data");
        int names = w.Section(".rodata");
        // The time list leaves out key 0, so there is one key more than there are times: seven
        // times give eight keys. The keys argument counts only when the list is empty.
        const int K = times.empty() ? keys : static_cast<int>(times.size()) + 1;
        // Indices are word offsets into the pose: 20, 44 and 68 are 12 x 1 + 8, 12 x 3 + 8 and 12
        // x 5 + 8, the translations of bones 1, 3 and 5. The constant at 80 is the translation of
        // bone 6.
        f3 = testsupport::EncodeStatelessF3(VectorKeys(K), {20, 44, 68}, times, {80}, {{7.0f, 8.0f, 9.0f}});
        const uint32_t f3At = testsupport::WriteStatelessF3(w, data, f3);
        q = testsupport::EncodeStatelessQ(RotationKeys(K), {1, 3, 5}, times, {6, 7},
                                          {{0.5f, 0.5f, 0.5f, 0.5f}, {-1.0f, 0.0f, 0.0f, 0.0f}});
        // The rotation record stores where the vector record lies, so the vector record has to be
        // written first.
        q.attached = f3At;
        if (fpsAttribute != 0)
        {
            q.attributes = testsupport::WriteFpsAttributes(w, data, fpsAttribute);
            q.hasAttributes = true;
        }
        q.storageUseFps = storageUseFps;
        q.storageFps = storageFps;
        const uint32_t qAt = testsupport::WriteStatelessQ(w, data, q);
        testsupport::WriteAnimBank(w, data, names, "Bank", {{"rot", qAt}});
        Load(w, data);
        qRecord = qAt;
        f3Record = f3At;
    }
    // The words key k (blended toward k + 1 by weight) writes.
    Pose Expected(int k, float weight) const
    {
        Pose p;
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 4; ++c)
            {
                const float a = q.Value(k, b, c);
                // At weight 0 key k + 1 is not read, because the last key has no successor.
                p.words[12 * q.bones[b] + 4 + c] = weight == 0.0f ? a : a + weight * (q.Value(k + 1, b, c) - a);
            }
        // Constants do not depend on k or weight, so they are the same in each expected pose.
        for (int j = 0; j < 2; ++j)
            for (int c = 0; c < 4; ++c)
                p.words[12 * q.constBones[j] + 4 + c] = testsupport::Uncompress2Float(q.constValues[j][c]);
        for (int e = 0; e < 3; ++e)
            for (int c = 0; c < 3; ++c)
            {
                const float a = f3.Value(k, e, c);
                p.words[f3.indices[e] + c] = weight == 0.0f ? a : a + weight * (f3.Value(k + 1, e, c) - a);
            }
        for (int c = 0; c < 3; ++c)
            p.words[80 + c] = 7.0f + c;
        return p;
    }
    FnAnim *Rotations() { return Make(qRecord); }

    StatelessQRecord q;
    StatelessF3Record f3;
    uint32_t qRecord = 0, f3Record = 0;
    uint8_t storageUseFps = 0, storageFps = 0;
};

TEST(StatelessQ, Uncompress2FloatShiftsBits)
{
    struct Row
    {
        uint16_t v;
        float want;
    };
    // The low 15 bits move up by 15 and bit 15 becomes the sign: 0x7F00 turns into the float bits
    // 0x3F800000, which is 1.0. The top exponent bit stays clear, so 0x7FFF is the largest value.
    for (const Row &row :
         {Row{0x7F00, 1.0f}, Row{0x7E00, 0.5f}, Row{0xFF00, -1.0f}, Row{0x7FFF, 1.99609375f}, Row{0x0000, 0.0f}})
        EXPECT_EQ(StatelessQ::Uncompress2Float(row.v), row.want) << std::hex << row.v;
    const float negativeZero = StatelessQ::Uncompress2Float(0x8000);
    EXPECT_EQ(negativeZero, 0.0f);
    // Negative zero compares equal to zero, so the sign bit needs a check of its own.
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST_F(Stateless, OneCallWritesRotationsTranslationsAndConstants)
{
    Build();
    FnAnim *fn = Rotations();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->GetType(), JVGL4Anim::AnimTypeId::ANIM_STATELESSQ);
    for (float t : {0.0f, 2.0f, 2.25f, 7.0f})
    {
        Pose out;
        ASSERT_TRUE(fn->EvalSQT(t, out.words.data(), nullptr));
        const int k = static_cast<int>(t);
        // The words are compared exactly, so the blend has to round like a + weight * (b - a); a
        // formula that is equal only on paper could fail. At 2.25 this is key 2 with weight 0.25.
        EXPECT_EQ(out.words, Expected(k, t - static_cast<float>(k)).words) << t;
    }
    // Past the end holds the last key; per-frame K = 8 at 7.5 is key 7 unblended.
    Pose held;
    ASSERT_TRUE(fn->EvalSQT(7.5f, held.words.data(), nullptr));
    EXPECT_EQ(held.words, Expected(7, 0.0f).words);
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 8.0f);
}

TEST_F(Stateless, LastPerFrameKeyIsNotBlended)
{
    Build({}, 0, 4);
    FnAnim *fn = Rotations();
    ASSERT_NE(fn, nullptr);
    Pose out;
    // Four keys end at key 3, so at 3.5 there is no key 4 to blend toward and key 3 is held.
    ASSERT_TRUE(fn->EvalSQT(3.5f, out.words.data(), nullptr));
    EXPECT_EQ(out.words, Expected(3, 0.0f).words);
}

TEST_F(Stateless, EvaluationOrderDoesNotChangeResults)
{
    Build({4, 8, 12, 16, 20, 24, 28});
    FnAnim *fn = Rotations();
    ASSERT_NE(fn, nullptr);
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    // The length is the last key time plus one frame, 28 + 1.
    EXPECT_EQ(length, 29.0f);
    // Keys 7 and 2 (times 28 and 8), and blends between, in every order.
    const float times[] = {28.0f, 8.0f, 28.0f, 10.0f, 2.0f, 26.0f, 8.0f};
    for (float t : times)
    {
        Pose out;
        ASSERT_TRUE(fn->EvalSQT(t, out.words.data(), nullptr));
        // Keys lie four frames apart, so 10 falls in key 2 with weight (10 - 8) / 4 = 0.5. The
        // times jump back and forth to show any state carried over from the previous evaluation.
        const int k = t < 4.0f ? 0 : static_cast<int>(t) / 4;
        const float weight = k == 7 ? 0.0f : (t - 4.0f * k) / 4.0f;
        EXPECT_EQ(out.words, Expected(k, weight).words) << t;
    }
}

TEST_F(Stateless, MaskedConstantBonesWriteTheirOwnValues)
{
    Build();
    FnAnim *fn = Rotations();
    ASSERT_NE(fn, nullptr);
    // Bone 7 is the second constant bone and bone 6, the first, is masked out. Skipping bone 6
    // must still step past its value, or bone 7 would receive the 0.5s.
    const BoneMask second = animtest::MaskOf({7, 3});
    Pose out;
    ASSERT_TRUE(fn->EvalSQT(2.0f, out.words.data(), &second));
    const Pose all = Expected(2, 0.0f);
    Pose want;
    for (int w = 0; w < 12; ++w)
    {
        want.words[12 * 7 + w] = all.words[12 * 7 + w]; // the second constant bone: -1, 0, 0, 0
        want.words[12 * 3 + w] = all.words[12 * 3 + w]; // bone 3's rotation and translation
    }
    EXPECT_EQ(out.words, want.words);
    EXPECT_EQ(out.words[12 * 7 + 4], -1.0f);
}

TEST_F(Stateless, FramesPerSecondScaleTimesWhenKnown)
{
    struct Row
    {
        const char *what;
        uint8_t attribute, storageUse, storageFps;
        bool useFps;
        float time;
        int key;
        float weight;
    };
    // Time times rate gives the frame: 0.5 x 30 = 15, and 0.25 x 20 = 5 in the last row, where the
    // fields in the image switch the scaling on without a UseFPS call.
    const Row rows[] = {
        {"FPS 30: 0.5 s is frame 15", 30, 0, 0, true, 0.5f, 15, 0.0f},
        {"FPS off: 0.5 is half a frame", 30, 0, 0, false, 0.5f, 0, 0.5f},
        {"no FPS known: times stay unscaled", 0, 0, 0, true, 0.5f, 0, 0.5f},
        {"FPS fields the image holds", 0, 1, 20, false, 0.25f, 5, 0.0f},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // Build copies these fields into the record, so they are set before it runs.
        storageUseFps = row.storageUse;
        storageFps = row.storageFps;
        Build({}, row.attribute, 20);
        FnAnim *fn = Rotations();
        ASSERT_NE(fn, nullptr);
        if (row.useFps)
            fn->UseFPS(true);
        Pose out;
        ASSERT_TRUE(fn->EvalSQT(row.time, out.words.data(), nullptr));
        EXPECT_EQ(out.words, Expected(row.key, row.weight).words);
        float length = 0;
        ASSERT_TRUE(fn->GetLength(length));
        EXPECT_EQ(length, 20.0f) << "lengths stay in frames";
    }
}

TEST_F(Stateless, VectorRecordAlone)
{
    Build();
    FnAnim *fn = JVGL4Anim::MemoryPoolManager::FindInImageFnAnim(Record(f3Record));
    ASSERT_NE(fn, nullptr) << "the attached record has its evaluator";
    Pose out;
    // Bone 5's translation starts at word 12 x 5 + 8 = 68, so only words 68 to 70 may change; at
    // 1.5 they are halfway between keys 1 and 2.
    const BoneMask bone5 = animtest::MaskOf({5});
    ASSERT_TRUE(fn->EvalSQT(1.5f, out.words.data(), &bone5));
    const Pose all = Expected(1, 0.5f);
    Pose want;
    for (int c = 0; c < 3; ++c)
        want.words[68 + c] = all.words[68 + c];
    EXPECT_EQ(out.words, want.words);
    // Unloading the bank takes the attached record's evaluator too, though the bank does not list it.
    delete mLoader;
    // Cleared so that no later step uses or frees the deleted loader.
    mLoader = nullptr;
    EXPECT_EQ(JVGL4Anim::MemoryPoolManager::FindInImageFnAnim(Record(f3Record)), nullptr);
    EXPECT_EQ(JVGL4Anim::MemoryPoolManager::FindInImageFnAnim(Record(qRecord)), nullptr);
}

TEST_F(Stateless, RecordsThatDoNotHoldTogetherAreRefused)
{
    struct Row
    {
        const char *what;
        const char *reason;
    };
    // Each built the same way, then one thing broken.
    enum Fault
    {
        // The values index the rows below, so both lists have to keep the same order.
        ManyEntries,
        IndexPastPose,
        FewerAttachedKeys,
        KeysPastImage,
    };
    const Row rows[] = {
        {"121 animated vector entries", "more animated entries than the masked bone table holds"},
        {"an output index past a 256-bone pose", "output index lies past the pose buffer"},
        {"an attached record with fewer keys", "attached record has fewer keys"},
        {"keys past the image", "keys run past the image"},
    };
    for (int fault = ManyEntries; fault <= KeysPastImage; ++fault)
    {
        SCOPED_TRACE(rows[fault].what);
        TearDown();
        SetUp();
        Elf32Writer w;
        int data = w.Section(".data");
        int names = w.Section(".rodata");
        std::vector<uint16_t> indices = {8, 20};
        int entries = 2;
        if (fault == ManyEntries)
        {
            // The highest index here is 12 x 120 + 8 = 1448, well inside a 256-bone pose of 3072
            // words, so it is the entry count that gets this record refused.
            entries = 121;
            indices.clear();
            for (int e = 0; e < entries; ++e)
                indices.push_back(static_cast<uint16_t>(12 * e + 8));
        }
        // The index is 3070 and a vector takes three words, 3070 to 3072, while the last word of
        // the pose is 3071.
        if (fault == IndexPastPose)
            indices[1] = 256 * 12 - 2;
        // Two vector keys against the three rotation keys below make the attached record too
        // short; the other cases have three of each.
        std::vector<std::vector<std::array<float, 3>>> values(fault == FewerAttachedKeys ? 2 : 3,
                                                              std::vector<std::array<float, 3>>(entries));
        const uint32_t f3At = testsupport::WriteStatelessF3(w, data, testsupport::EncodeStatelessF3(values, indices));
        StatelessQRecord r = testsupport::EncodeStatelessQ(RotationKeys(3), {1, 3, 5});
        r.attached = f3At;
        const uint32_t qAt = testsupport::WriteStatelessQ(w, data, r);
        testsupport::WriteAnimBank(w, data, names, "Bank", {{"rot", qAt}});
        if (fault == KeysPastImage) // claim 200 keys (bytes 200 x 3 x 8 the image does not hold); B 3, C 0
            w.PatchLE32(data, qAt + 20, (200u << 8) | (3u << 16));
        // The error outlives a single load, so it is cleared to keep one row from reading the
        // reason of the row before.
        JVGL4Anim::ClearRecordError();
        Load(w, data);
        ASSERT_NE(mLoader, nullptr) << "a refused record does not refuse its image";
        EXPECT_EQ(Make(qAt), nullptr);
        EXPECT_STREQ(JVGL4Anim::LastRecordError().what, rows[fault].reason);
    }
}
} // namespace jvgl4_stateless_test
