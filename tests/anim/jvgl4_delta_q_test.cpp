/*
 * Checks the evaluators for three delta-coded quaternion record types, 17, 18 and 19, by encoding
 * known rotations, loading them through an ELF image and comparing the pose words. Records::Build
 * fills rec, whose Decoded values serve as the expected results, and returns the offset that Make
 * needs. Since an evaluator keeps its current and next key between calls, many tests depend on the
 * order of their EvalSQT calls, and a freshly made evaluator serves as the reference for one with
 * a history. The last test damages record headers and expects Make to refuse them with a given
 * reason.
 */
#include "anim/jvgl4_delta_q.h"

#include "anim/jvgl4_codec_fixture.h"
#include "anim/jvgl4_record_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using JVGL4Anim::BoneMask;
using JVGL4Anim::FnAnim;
using JVGL4Anim::FnDeltaQBase;
using testsupport::DeltaQRecord;
using testsupport::Elf32Writer;
using Quat = std::array<float, 4>;

namespace
{
using DeltaQTest = animtest::CodecTest;

constexpr double kPi = 3.14159265358979323846;

// A pose buffer of 8 bones, filled with a marker.
struct Pose
{
    std::vector<float> words = std::vector<float>(8 * 12, 99.0f);
    Quat Q(int bone) const
    {
        // The rotation takes words 4 to 7 of a bone's 12, with w last; bone 3 therefore reads
        // words 40 to 43.
        return {words[12 * bone + 4], words[12 * bone + 5], words[12 * bone + 6], words[12 * bone + 7]};
    }
};

// Bone b turns about its own axis by an angle that changes per key; unit quaternions.
std::vector<std::vector<Quat>> Turning(int bones, int keys)
{
    std::vector<std::vector<Quat>> q(bones);
    for (int b = 0; b < bones; ++b)
        for (int k = 0; k < keys; ++k)
        {
            const double a = 0.2 * k + 0.5 * b;
            const double ax[3] = {0.6, b % 2 == 0 ? 0.8 : -0.8, 0.0};
            // With 0.6 and 0.8, the x, y and w parts alone have length 1. The z part follows
            // sin(a) rather than sin(a / 2), which makes the sum of squares exceed 1 by z squared,
            // hence the division below.
            q[b].push_back({float(ax[0] * std::sin(a / 2)), float(ax[1] * std::sin(a / 2)), float(0.1 * std::sin(a)),
                            float(std::cos(a / 2))});
            float n = 0;
            for (float c : q[b].back())
                n += c * c;
            for (float &c : q[b].back())
                c /= std::sqrt(n);
        }
    return q;
}

// Single-axis components: the axis part in [0], w in [3].
std::vector<std::vector<Quat>> SingleAxis(int bones, int keys)
{
    std::vector<std::vector<Quat>> q(bones);
    for (int b = 0; b < bones; ++b)
        for (int k = 0; k < keys; ++k)
        {
            const double a = 0.3 * k - 0.4 * b;
            // The axis part goes to slot 0 whichever axis the bone turns about; the axis itself is
            // passed to the encoder separately. The angle is negative for small k on the later
            // bones, for example -0.4 for bone 1 at key 0, so both signs of the part occur.
            q[b].push_back({float(std::sin(a / 2)), 0, 0, float(std::cos(a / 2))});
        }
    return q;
}

void ExpectQ(const Quat &got, const Quat &want, float tolerance, const char *what)
{
    // The comparison is by component, so q and -q count as different although they are the same
    // rotation. This is what lets the tests see the sign of w. A tolerance of 0 still allows the
    // few units in the last place that EXPECT_FLOAT_EQ accepts.
    for (int c = 0; c < 4; ++c)
    {
        if (tolerance == 0.0f)
            EXPECT_FLOAT_EQ(got[c], want[c]) << what << " component " << c;
        else
            EXPECT_NEAR(got[c], want[c], tolerance) << what << " component " << c;
    }
}

// Hamilton product a·b in double precision.
std::array<double, 4> Hamilton(const std::array<double, 4> &a, const std::array<double, 4> &b)
{
    // Components are ordered x, y, z, w. Used as a rotation, the product applies b first and a
    // second.
    return {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

std::array<double, 4> AboutAxis(int axis, double angle)
{
    std::array<double, 4> q{0, 0, 0, std::cos(angle / 2)};
    q[axis] = std::sin(angle / 2);
    return q;
}

// Fixture that holds the encoded record next to the loaded image. Build has to run before a test
// reads rec, and a second Build replaces it. Type 19 gets a different layout from 17 and 18: no
// constant bones, but an axis and a pair of 16-bit angles for each of its three bones.
class Records : public DeltaQTest
{
  protected:
    // Types 17 and 18 with K keys of 3 bones (bones 1, 3, 5), bins of 4, constants on bones 6, 7.
    uint32_t Build(int type, int keys, std::vector<uint16_t> times = {})
    {
        Elf32Writer w;
        int data = w.Section(".data");
        // Key 0 has no stored time, so n times describe n + 1 keys. When times are given, they
        // decide the count and keys is ignored.
        const int K = times.empty() ? keys : static_cast<int>(times.size()) + 1;
        // The three bones use axes 0, 1 and 2, so one record reaches the three ways of combining
        // the keyed rotation with the constant ones.
        if (type == 19)
            rec = testsupport::EncodeDeltaQ(19, 2, SingleAxis(3, K), {1, 3, 5}, times, {}, {}, {0, 1, 2},
                                            {{40000, 20000}, {30000, 50000}, {10000, 60000}});
        else
            rec = testsupport::EncodeDeltaQ(type, 2, Turning(3, K), {1, 3, 5}, times, {6, 7},
                                            {{0.6f, 0.0f, 0.0f, 0.8f}, {0.0f, -0.6f, 0.0f, -0.8f}});
        const uint32_t at = testsupport::WriteDeltaQ(w, data, rec);
        Load(w, data);
        return at;
    }
    DeltaQRecord rec;
};

TEST_F(Records, StoredValuesDecodeAsTheFormatsSay)
{
    struct Row
    {
        int type;
        std::array<uint16_t, 3> stored;
        Quat want;
        const char *what;
    };
    const float h = std::sqrt(0.5f);
    // 12 bits have no exact zero: 2048 decodes to 4096 / 4095 - 1, about 0.00024. That is more
    // than the 2e-4 tolerance used below, so the row has to expect this value and not 0.
    const float near0 = 2048.0f * (2.0f / 4095.0f) - 1.0f;
    // In type 17 the lowest bit of the first word is the sign of w, which is why the first row
    // uses 0xFFFE. In type 18 the upper 12 bits of the words are x, y and z, and the low four bits
    // together form w: F, 0, 0 gives 0xF00 = 3840. The type 18 result is not normalised, since its
    // expected length is only about 0.875.
    const Row rows[] = {
        {17, {0xFFFE, 0xFFFF, 0x7FFF}, {h, h, 0.0f, 0.0f}, "x2 + y2 + z2 above 1 normalised, w 0"},
        {17, {0x8000, 0x8000, 0x8000}, {0.0f, 0.0f, 0.0f, 1.0f}, "w rebuilt positive"},
        {17, {0x8001, 0x8000, 0x8000}, {0.0f, 0.0f, 0.0f, -1.0f}, "bit 0 of p0 makes w negative"},
        {18, {0x800F, 0x8000, 0x8000}, {near0, near0, near0, 3840.0f * (2.0f / 4095.0f) - 1.0f}, "12-bit w ~0.876"},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        Elf32Writer w;
        int data = w.Section(".data");
        DeltaQRecord r = testsupport::EncodeDeltaQ(row.type, 2, {}, {}, {}, {2}, {{0, 0, 0, 1}});
        // The encoder's words are replaced by the raw ones from the row before the record is
        // written, so the decoding is tested independently of the encoder.
        r.constPhys[0] = row.stored;
        const uint32_t at = testsupport::WriteDeltaQ(w, data, r);
        Load(w, data);
        FnAnim *fn = Make(at);
        ASSERT_NE(fn, nullptr);
        Pose pose;
        ASSERT_TRUE(fn->EvalSQT(0.0f, pose.words.data(), nullptr));
        ExpectQ(pose.Q(2), row.want, 2e-4f, row.what);
    }
    EXPECT_NEAR(3840.0f * (2.0f / 4095.0f) - 1.0f, 0.876f, 1e-3f);
}

TEST_F(Records, PartialBinAndConstantsAfterIt)
{
    // K = 5, p = 2: key 4 opens the partial second bin; the constants follow it.
    for (int type : {17, 18})
    {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        FnAnim *fn = Make(Build(type, 5));
        ASSERT_NE(fn, nullptr);
        float length = 0;
        ASSERT_TRUE(fn->GetLength(length));
        EXPECT_EQ(length, 5.0f);
        for (int k = 0; k < 5; ++k)
        {
            // A new pose for each key keeps values of the previous key from passing as this key's
            // output.
            Pose pose;
            ASSERT_TRUE(fn->EvalSQT(static_cast<float>(k), pose.words.data(), nullptr));
            for (int i = 0; i < 3; ++i)
                ExpectQ(pose.Q(rec.bones[i]), rec.Decoded(i, k), 0.0f, "animated bone");
            ExpectQ(pose.Q(6), rec.DecodePhys(0, rec.constPhys[0]), 0.0f, "constant bone 6");
            ExpectQ(pose.Q(7), rec.DecodePhys(0, rec.constPhys[1]), 0.0f, "constant bone 7");
            EXPECT_EQ(pose.words[12 * 0 + 4], 99.0f) << "bone 0 is not animated";
            // The stored values match what was encoded, to the formats' precision.
            const Quat truth = Turning(3, 5)[1][k];
            // Entry 1 of Turning is pose bone 3, because Build maps the entries to bones 1, 3 and
            // 5. The checks above compare with values decoded from the record; this one compares
            // with the source rotation, so an error shared by encoder and expected values shows up
            // here.
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(pose.Q(3)[c], truth[c], 0.02f) << "key " << k;
        }
        // Past the end holds the last key; between keys a normalised blend.
        Pose past, between;
        ASSERT_TRUE(fn->EvalSQT(9.0f, past.words.data(), nullptr));
        ExpectQ(past.Q(1), rec.Decoded(0, 4), 0.0f, "held last key");
        ASSERT_TRUE(fn->EvalSQT(1.25f, between.words.data(), nullptr));
        const Quat a = rec.Decoded(0, 1), b = rec.Decoded(0, 2);
        Quat q;
        // The expected blend is linear by component and normalised afterwards, not a spherical
        // one, and neither end is negated first.
        for (int c = 0; c < 4; ++c)
            q[c] = a[c] + 0.25f * (b[c] - a[c]);
        const float inv = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (float &c : q)
            c *= inv;
        ExpectQ(between.Q(1), q, 0.0f, "blend at 1.25");
    }
}

TEST_F(Records, FastTypeTakesTheNextKeyByExchange)
{
    FnAnim *fn = Make(Build(18, 8));
    ASSERT_NE(fn, nullptr);
    auto *q = static_cast<FnDeltaQBase *>(fn);
    Pose blended, exact;
    ASSERT_TRUE(fn->EvalSQT(2.5f, blended.words.data(), nullptr));
    EXPECT_EQ(q->PrevKey(), 2);
    EXPECT_EQ(q->NextKey(), 3) << "the blend decoded key 3";
    ASSERT_TRUE(fn->EvalSQT(3.0f, exact.words.data(), nullptr));
    EXPECT_EQ(q->PrevKey(), 3);
    // Unlike the one-component float evaluator, which marks its next slot empty after the
    // exchange, this type keeps the old key there. Key 2 is therefore still at hand for the step
    // back below.
    EXPECT_EQ(q->NextKey(), 2) << "exchanged, not decoded: the old key is the next one now";
    for (int i = 0; i < 3; ++i)
        ExpectQ(exact.Q(rec.bones[i]), rec.Decoded(i, 3), 0.0f, "key 3 by exchange");
    // One key back reuses the current values as the next ones.
    ASSERT_TRUE(fn->EvalSQT(2.0f, exact.words.data(), nullptr));
    EXPECT_EQ(q->NextKey(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectQ(exact.Q(rec.bones[i]), rec.Decoded(i, 2), 1e-6f, "key 2 after key 3");
}

TEST_F(Records, SingleAxisBonesTurnBetweenTheirConstantRotations)
{
    FnAnim *fn = Make(Build(19, 6));
    ASSERT_NE(fn, nullptr);
    Pose pose;
    ASSERT_TRUE(fn->EvalSQT(3.0f, pose.words.data(), nullptr));
    // A 16-bit angle covers -pi to pi: 0 is -pi, 65535 is pi, and the 40000 of the first bone is
    // about 0.693 radians.
    const double ca = 2 * kPi / 65535.0;
    for (int i = 0; i < 3; ++i)
    {
        const double a0 = rec.consts[i][0] * ca - kPi;
        const double a1 = rec.consts[i][1] * ca - kPi;
        const Quat k = rec.Decoded(i, 3);
        const int axis = rec.axes[i];
        std::array<double, 4> q{0, 0, 0, k[3]};
        q[axis] = k[axis];
        // Rotations apply right to left: pre, then the keyed one, then post.
        std::array<double, 4> pre{0, 0, 0, 1}, post{0, 0, 0, 1};
        // In the three cases the turns are applied about x first, then y, then z. The keyed
        // rotation takes the place of its own axis, and a0 and a1 fill the other two in that
        // order; for axis 1 that is a0 about x, the key about y, a1 about z.
        if (axis == 0)
            post = Hamilton(AboutAxis(2, a1), AboutAxis(1, a0)); // a0 about y, then a1 about z
        else if (axis == 1)
            pre = AboutAxis(0, a0), post = AboutAxis(2, a1);
        else
            pre = Hamilton(AboutAxis(1, a1), AboutAxis(0, a0));
        const std::array<double, 4> want = Hamilton(post, Hamilton(q, pre));
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pose.Q(rec.bones[i])[c], want[c], 1e-5) << "axis " << axis << " component " << c;
    }
    EXPECT_EQ(pose.words[12 * 6 + 4], 99.0f) << "type 19 has no constant bones";
}

TEST_F(Records, BackwardPlayMatchesFreshEvaluations)
{
    // Type 19 restarts from the bin's stored value at every step back; 17 and 18 subtract rows.
    for (int type : {17, 18, 19})
        for (bool reverse : {true, false})
        {
            SCOPED_TRACE(testing::Message() << type << (reverse ? " reverse" : " no reverse"));
            TearDown();
            SetUp();
            struct Restore
            {
                // A destructor puts the switch back, so it also happens when a failing ASSERT
                // leaves the test early.
                ~Restore() { FnAnim::gReverseDeltaSumEnabled = true; }
            } restore;
            FnAnim::gReverseDeltaSumEnabled = reverse;
            const uint32_t at = Build(type, 8);
            FnAnim *fn = Make(at);
            ASSERT_NE(fn, nullptr);
            // Going from key 7 down to 0 takes steps back inside a bin as well as the step from
            // key 4 to key 3, which enters the bin before.
            for (int k = 7; k >= 0; --k)
            {
                Pose back, fresh;
                ASSERT_TRUE(fn->EvalSQT(static_cast<float>(k), back.words.data(), nullptr));
                // A new evaluator has no earlier key to start from, so its result does not depend
                // on the play order and can serve as the reference.
                FnAnim *other = Make(at);
                ASSERT_TRUE(other->EvalSQT(static_cast<float>(k), fresh.words.data(), nullptr));
                JVGL4Anim::MemoryPoolManager::DeleteFnAnim(other);
                // Where the evaluator restarts from the bin's stored value, it does the same
                // additions as the new one and has to match closely. Subtracting rows rounds
                // differently and gets a tolerance of 1e-5.
                const bool restarts = type == 19 || !reverse;
                for (int b : {1, 3, 5})
                    ExpectQ(back.Q(b), fresh.Q(b), restarts ? 0.0f : 1e-5f, "backward key");
            }
        }
}

TEST_F(Records, MaskChangesRestartFromFreshValues)
{
    const BoneMask both = animtest::MaskOf({1, 3, 6});
    const BoneMask first = animtest::MaskOf({1});
    const BoneMask none = animtest::MaskOf({});
    for (int type : {17, 18, 19})
    {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        const uint32_t at = Build(type, 8);
        FnAnim *fn = Make(at);
        ASSERT_NE(fn, nullptr);
        Pose pose;
        ASSERT_TRUE(fn->EvalSQT(1.0f, pose.words.data(), &both));
        // Bone 3 leaves the mask for a key, then comes back.
        ASSERT_TRUE(fn->EvalSQT(2.0f, pose.words.data(), &first));
        Pose masked, fresh;
        // Bone 3 was last evaluated at key 1, since the mask left it out at key 2. Adding just the
        // step from key 2 to key 3 to that old value would miss one step, so the values have to be
        // rebuilt when the mask changes.
        ASSERT_TRUE(fn->EvalSQT(3.0f, masked.words.data(), &both));
        FnAnim *other = Make(at);
        ASSERT_TRUE(other->EvalSQT(3.0f, fresh.words.data(), nullptr));
        ExpectQ(masked.Q(3), fresh.Q(3), 1e-6f, "bone 3 after re-entering the mask");
        ExpectQ(masked.Q(1), fresh.Q(1), 1e-6f, "bone 1");
        EXPECT_EQ(masked.words[12 * 5 + 4], 99.0f) << "bone 5 is outside the mask";
        if (type != 19)
        {
            ExpectQ(masked.Q(6), fresh.Q(6), 0.0f, "constant bone in the mask");
            EXPECT_EQ(masked.words[12 * 7 + 4], 99.0f) << "constant bone outside the mask";
        }
        // A mask that selects nothing writes nothing.
        Pose empty;
        // Selecting nothing still counts as success: the call returns true and the pose keeps its
        // markers.
        ASSERT_TRUE(fn->EvalSQT(4.5f, empty.words.data(), &none));
        EXPECT_EQ(empty.words, Pose().words);
        JVGL4Anim::MemoryPoolManager::DeleteFnAnim(other);
    }
}

TEST_F(Records, RebindingMakesBuffersForTheNewRecord)
{
    Elf32Writer w;
    int data = w.Section(".data");
    const DeltaQRecord small = testsupport::EncodeDeltaQ(18, 2, Turning(1, 6), {2});
    // The second record differs from the first in bone count, four against one, and in bin length,
    // two keys against four, so buffers sized for one do not suit the other.
    const DeltaQRecord large = testsupport::EncodeDeltaQ(18, 1, Turning(4, 6), {0, 1, 2, 3});
    const uint32_t a = testsupport::WriteDeltaQ(w, data, small);
    const uint32_t b = testsupport::WriteDeltaQ(w, data, large);
    Load(w, data);
    FnAnim *fn = Make(a);
    ASSERT_NE(fn, nullptr);
    auto *q = static_cast<FnDeltaQBase *>(fn);
    Pose pose;
    ASSERT_TRUE(fn->EvalSQT(2.5f, pose.words.data(), nullptr));
    unsigned int usage = 0;
    for (int round = 0; round < 3; ++round)
    {
        q->SetAnimMemoryMap(Record(b));
        // The call at 2.5 has left key 3 of the old record in the next slot. Without the reset to
        // -1, the evaluation at 3.0 could take those values for key 3 of the new record.
        EXPECT_EQ(q->PrevKey(), -1);
        EXPECT_EQ(q->NextKey(), -1);
        ASSERT_TRUE(fn->EvalSQT(3.0f, pose.words.data(), nullptr));
        for (int i = 0; i < 4; ++i)
            ExpectQ(pose.Q(i), large.Decoded(i, 3), 0.0f, "bone of the larger record");
        q->SetAnimMemoryMap(Record(a));
        ASSERT_TRUE(fn->EvalSQT(2.5f, pose.words.data(), nullptr));
        // The first round sets the reference once both records have been bound. In the later
        // rounds, a block that was not returned would raise the usage above it.
        if (round == 0)
            usage = JVGL4Anim::MemoryPoolManager::GetMemoryPoolUsage();
        EXPECT_EQ(JVGL4Anim::MemoryPoolManager::GetMemoryPoolUsage(), usage) << "old blocks are given back";
    }
}

TEST_F(DeltaQTest, RecordsThatDoNotHoldTogetherAreRefused)
{
    struct Row
    {
        const char *what;
        int type;
        int keys;
        int p;
        std::vector<uint16_t> times;
        const char *reason;
    };
    const Row rows[] = {
        {"bins past the image", 17, 6, 2, {}, "bins run past the image"},
        {"bin power above 15", 18, 4, 16, {}, "bin length power is above 15"},
        {"no keys", 19, 0, 2, {}, "record has no keys"},
        {"times that do not rise", 17, 3, 2, {4, 4}, "key times do not rise"},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        Elf32Writer w;
        int data = w.Section(".data");
        DeltaQRecord r = row.type == 19 ? testsupport::EncodeDeltaQ(19, 2, SingleAxis(2, 4), {0, 1}, {}, {}, {}, {0, 2},
                                                                    {{0, 0}, {0, 0}})
                                        : testsupport::EncodeDeltaQ(row.type, 2, Turning(2, 4), {0, 1});
        if (!row.times.empty())
        {
            r = testsupport::EncodeDeltaQ(row.type, 2, Turning(2, 3), {0, 1}, row.times);
        }
        const uint32_t at = testsupport::WriteDeltaQ(w, data, r);
        Load(w, data);
        // Patch the header: key count, bin power.
        unsigned char *base = mImage->Data() + mBase + at;
        // The key count is stored high byte first at bytes 4 and 5. The bin power is at byte 7 in
        // type 19 and at byte 16 in the other two. The patch goes into the loaded image and has to
        // come before Make, which checks the header.
        base[4] = static_cast<unsigned char>(row.keys >> 8);
        base[5] = static_cast<unsigned char>(row.keys);
        base[row.type == 19 ? 7 : 16] = static_cast<unsigned char>(row.p);
        // A row with 6 keys stands for the oversized case: the count becomes 200, while the record
        // holds bins for 4 keys.
        if (row.keys == 6)
            base[5] = 200; // far more keys than the bins written
        // Clearing the last error first makes sure that the reason read below comes from this Make
        // and not from an earlier row.
        JVGL4Anim::ClearRecordError();
        EXPECT_EQ(Make(at), nullptr);
        EXPECT_STREQ(JVGL4Anim::LastRecordError().what, row.reason);
        EXPECT_EQ(JVGL4Anim::LastRecordError().type, row.type);
    }
}
} // namespace
