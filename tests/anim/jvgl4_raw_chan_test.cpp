#include "anim/jvgl4_raw_chan.h"

#include "anim/jvgl4_codec_fixture.h"
#include "support/anim_channel_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using JVGL4Anim::BoneMask;
using JVGL4Anim::FnRawLinearChannel;
using JVGL4Anim::FnRawPoseChannel;
using JVGL4Anim::FnRawStateChan;
using JVGL4Anim::State;
using testsupport::Elf32Writer;
using testsupport::StateField;

namespace
{
using RawChannels = animtest::CodecTest;

constexpr float kHalfSqrt2 = 0.70710678f;

// Frame f: bone 0 a quaternion and a translation (f, 10 f, -f), bone 1 a translation (100 + f, 0, 0).
std::vector<float> PoseFrame(float f, std::vector<float> q = {0, 0, 0, 1})
{
    return {q[0], q[1], q[2], q[3], f, 10 * f, -f, 100 + f, 0, 0};
}

TEST_F(RawChannels, PoseFramesClampBlendOrHoldBySetting)
{
    Elf32Writer w;
    int s = w.Section(".data");
    std::vector<std::vector<float>> frames;
    for (int f = 0; f < 5; ++f)
        frames.push_back(PoseFrame(static_cast<float>(f)));
    // Frame 3 turns bone 0 a quarter about z: the blend at 2.5 lies halfway on the arc.
    frames[3] = PoseFrame(3, {0, 0, kHalfSqrt2, kHalfSqrt2});
    uint32_t five = testsupport::WriteRawPose(w, s, {{0, 2}, {2}}, frames);
    uint32_t one = testsupport::WriteRawPose(w, s, {{0, 2}, {2}}, {PoseFrame(7)});
    Load(w, s);
    auto *fn = static_cast<FnRawPoseChannel *>(Make(five));
    ASSERT_NE(fn, nullptr);
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 5.0f);

    std::vector<float> pose(24, -9.0f);
    ASSERT_TRUE(fn->EvalSQT(2.0f, pose.data(), nullptr));
    EXPECT_EQ(pose[8], 2.0f);
    EXPECT_EQ(pose[7], 1.0f);
    EXPECT_EQ(pose[12 + 8], 102.0f);
    EXPECT_EQ(pose[0], -9.0f) << "scale words are not the channel's";

    fn->Eval(0.0f, 2.5f, pose.data());
    EXPECT_FLOAT_EQ(pose[8], 2.5f);
    EXPECT_FLOAT_EQ(pose[9], 25.0f);
    EXPECT_FLOAT_EQ(pose[12 + 8], 102.5f);
    const float eighth = std::sin(3.14159265f / 8);
    EXPECT_NEAR(pose[6], eighth, 1e-6f);
    EXPECT_NEAR(pose[7], std::cos(3.14159265f / 8), 1e-6f);

    fn->SetInterp(false);
    fn->Eval(0.0f, 2.5f, pose.data());
    EXPECT_EQ(pose[8], 2.0f);
    for (float t : {-0.0f, -1.0f, -7.5f, 4.0f, 4.5f, 1e9f})
    {
        fn->Eval(0.0f, t, pose.data());
        EXPECT_EQ(pose[8], t > 0 ? 4.0f : 0.0f) << t;
    }

    JVGL4Anim::FnAnim *single = Make(one);
    fn->SetInterp(true);
    for (float t : {-3.0f, 0.0f, 0.5f, 1.0f, 200.0f})
    {
        ASSERT_TRUE(single->EvalSQT(t, pose.data(), nullptr));
        EXPECT_EQ(pose[8], 7.0f) << t;
    }
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(single);
}

TEST_F(RawChannels, PoseEulerAnglesAndMaskedSkips)
{
    Elf32Writer w;
    int s = w.Section(".data");
    // Bone 0: Euler (0, 0, 90) and a translation; bone 1: a quaternion and a translation.
    uint32_t rec = testsupport::WriteRawPose(
        w, s, {{1, 2}, {0, 2}},
        {{0, 0, 90, 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 7, 8, 9}, {0, 0, 90, 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 7, 8, 9}});
    Load(w, s);
    JVGL4Anim::FnAnim *fn = Make(rec);
    std::vector<float> pose(24, -9.0f);
    ASSERT_TRUE(fn->EvalSQT(0.0f, pose.data(), nullptr));
    EXPECT_NEAR(pose[4], 0.0f, 1e-7f);
    EXPECT_NEAR(pose[5], 0.0f, 1e-7f);
    EXPECT_NEAR(pose[6], kHalfSqrt2, 1e-6f);
    EXPECT_NEAR(pose[7], kHalfSqrt2, 1e-6f);

    // Skipping bone 0 (3 Euler and 3 translation floats) starts bone 1 at float 6; a skipped
    // quaternion would be 4.
    std::vector<float> masked(24, -9.0f);
    const BoneMask mask = animtest::MaskOf({1});
    ASSERT_TRUE(fn->EvalSQT(1.0f, masked.data(), &mask));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(masked[i], -9.0f) << i;
    EXPECT_FLOAT_EQ(masked[12 + 4], 0.1f);
    EXPECT_FLOAT_EQ(masked[12 + 10], 9.0f);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

TEST_F(RawChannels, PoseMaskedQuaternionSkipsSevenFloats)
{
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t rec = testsupport::WriteRawPose(w, s, {{0, 2}, {2}}, {PoseFrame(3), PoseFrame(4)});
    Load(w, s);
    JVGL4Anim::FnAnim *fn = Make(rec);
    std::vector<float> pose(24, -9.0f);
    const BoneMask mask = animtest::MaskOf({1});
    for (float t : {0.0f, 0.25f})
    {
        ASSERT_TRUE(fn->EvalSQT(t, pose.data(), &mask));
        EXPECT_FLOAT_EQ(pose[12 + 8], 103.0f + t) << "bone 1 reads float 7 of the frame";
        EXPECT_EQ(pose[8], -9.0f);
    }
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

TEST_F(RawChannels, LinearIndexTablePaddingAndFrames)
{
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t rec = testsupport::WriteRawLinear(w, s, {5, 0, 9}, {{1, 2, 3}, {3, 4, 5}, {5, 8, 13}});
    Load(w, s);
    auto *r = reinterpret_cast<const JVGL4Anim::RawLinearChannel *>(Record(rec));
    EXPECT_EQ(JVGL4Anim::RawLinearChannel::GetDOFIndexSize(3), 8u);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(r->GetFrame(0)) - reinterpret_cast<const unsigned char *>(r), 16);
    auto *fn = static_cast<FnRawLinearChannel *>(Make(rec));
    std::vector<float> out(10, -1.0f);
    struct Case
    {
        float t;
        bool interp;
        float want[3];
    } cases[] = {
        {1.0f, true, {3, 4, 5}},  {1.5f, true, {4, 6, 9}},           {1.5f, false, {3, 4, 5}},
        {-2.0f, true, {1, 2, 3}}, {0.25f, true, {1.5f, 2.5f, 3.5f}}, {2.5f, true, {5, 8, 13}},
    };
    for (const Case &c : cases)
    {
        fn->SetInterp(c.interp);
        fn->Eval(0.0f, c.t, out.data());
        EXPECT_FLOAT_EQ(out[5], c.want[0]) << c.t;
        EXPECT_FLOAT_EQ(out[0], c.want[1]) << c.t;
        EXPECT_FLOAT_EQ(out[9], c.want[2]) << c.t;
        EXPECT_EQ(out[1], -1.0f);
    }
    EXPECT_FALSE(fn->EvalSQT(0.0f, out.data(), nullptr));
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

uint16_t U16At(const State &s, int offset)
{
    uint16_t v;
    memcpy(&v, s.mBytes + offset, 2);
    return v;
}

uint32_t U32At(const State &s, int offset)
{
    uint32_t v;
    memcpy(&v, s.mBytes + offset, 4);
    return v;
}

class FieldAtLeast : public JVGL4Anim::StateTest
{
  public:
    explicit FieldAtLeast(uint8_t v) : mV(v) {}
    bool Test(const State &s) const override { return s.mBytes[10] >= mV; }

  private:
    uint8_t mV;
};

class StateChan : public RawChannels
{
  protected:
    // Fields: 1 bit to byte 0, 1 bit to byte 1, 4 bits to a u16 at 2, 2 bits to byte 30 (the
    // byte is used up); then a byte to 10, a u16 to a u32 at 12 and a u32 to byte 20 (its low
    // byte). Key k: time 2k, byte field k.
    FnRawStateChan *Build()
    {
        Elf32Writer w;
        int s = w.Section(".data");
        std::vector<testsupport::StateKey> keys;
        for (int k = 0; k < 6; ++k)
            keys.push_back({2.0f * k, {0xB7, static_cast<uint8_t>(k), 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF}});
        uint32_t rec = testsupport::WriteRawState(w, s, 12,
                                                  {StateField(0, 1, 0), StateField(0, 1, 1), StateField(2, 2, 2),
                                                   StateField(1, 1, 30), StateField(3, 1, 10), StateField(4, 4, 12),
                                                   StateField(5, 1, 20)},
                                                  keys, 12);
        Load(w, s);
        return static_cast<FnRawStateChan *>(Make(rec));
    }
};

TEST_F(StateChan, DecodesPackedFieldsFromTheHighBitsDown)
{
    FnRawStateChan *fn = Build();
    ASSERT_NE(fn, nullptr);
    State state;
    memset(&state, 0xEE, sizeof(state));
    ASSERT_TRUE(fn->EvalState(0.0f, &state));
    EXPECT_EQ(state.mBytes[0], 1);
    EXPECT_EQ(state.mBytes[1], 0);
    EXPECT_EQ(U16At(state, 2), 0x000D);
    EXPECT_EQ(state.mBytes[30], 3);
    EXPECT_EQ(state.mBytes[10], 0);
    EXPECT_EQ(U32At(state, 12), 0x1234u);
    EXPECT_EQ(state.mBytes[20], 0xEF);
    EXPECT_EQ(state.mBytes[21], 0xEE) << "a one-byte destination keeps the low byte only";
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 12.0f);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

TEST_F(StateChan, EvalStateFindsTheKeyEitherWay)
{
    FnRawStateChan *fn = Build();
    State state{};
    // Key k lies at 2k; the search starts from the last key found.
    struct Step
    {
        float t;
        int key;
    } steps[] = {{7.0f, 3}, {8.0f, 4}, {8.5f, 4}, {100.0f, 5}, {3.99f, 1}, {-4.0f, 0}, {2.0f, 1}, {0.0f, 0}};
    for (const Step &s : steps)
    {
        ASSERT_TRUE(fn->EvalState(s.t, &state));
        EXPECT_EQ(fn->KeyIdx(), s.key) << s.t;
        EXPECT_EQ(state.mBytes[10], s.key) << s.t;
    }
    // Eval hands the output on as the state record.
    fn->Eval(0.0f, 6.5f, reinterpret_cast<float *>(&state));
    EXPECT_EQ(state.mBytes[10], 3);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

TEST_F(StateChan, FindTimeLooksStrictlyAfterTheStart)
{
    FnRawStateChan *fn = Build();
    float found = -1.0f;
    EXPECT_TRUE(fn->FindTime(FieldAtLeast(2), 4.0f, found));
    EXPECT_EQ(found, 6.0f) << "key 2 at 4.0 is not after the start";
    EXPECT_TRUE(fn->FindTime(FieldAtLeast(2), 3.9f, found));
    EXPECT_EQ(found, 4.0f);
    EXPECT_TRUE(fn->FindTime(FieldAtLeast(0), -1.0f, found));
    EXPECT_EQ(found, 0.0f);
    found = -1.0f;
    EXPECT_FALSE(fn->FindTime(FieldAtLeast(9), -1.0f, found));
    EXPECT_FALSE(fn->FindTime(FieldAtLeast(0), 10.0f, found));
    EXPECT_EQ(found, -1.0f);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}
} // namespace
