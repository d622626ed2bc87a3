#include "anim/jvgl4_phase_chan.h"
#include "anim/jvgl4_pose_anim.h"

#include "anim/jvgl4_codec_fixture.h"
#include "support/anim_channel_writer.h"

#include <gtest/gtest.h>

#include <vector>

using JVGL4Anim::FnPhaseChan;
using JVGL4Anim::PhaseChan;
using testsupport::Elf32Writer;

namespace
{
using PhaseChannel = animtest::CodecTest;

float Angle(int sample)
{
    return PhaseChan::SampleAngle(static_cast<uint8_t>(sample));
}

TEST(PhaseSamples, DecodeToDegrees)
{
    EXPECT_FLOAT_EQ(Angle(0), -180.0f);
    EXPECT_NEAR(Angle(255), 180.0f, 1e-4f);
    EXPECT_NEAR(Angle(128), 0.7058824f, 1e-4f);
}

TEST_F(PhaseChannel, CycleTimesWrapOntoTheSampledFrames)
{
    Elf32Writer w;
    int s = w.Section(".data");
    std::vector<uint8_t> samples;
    for (int i = 0; i <= 10; ++i)
        samples.push_back(static_cast<uint8_t>(20 * i));
    // N = 11 (L = 10), a cycle sampled every frame, starting at frame 3 on the left side.
    uint32_t rec = testsupport::WritePhase(w, s, 11, 3, PhaseChan::kCycle | PhaseChan::kLeft, {4, 5}, samples);
    Load(w, s);
    auto *fn = static_cast<FnPhaseChan *>(Make(rec));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->GetPhaseChan(), reinterpret_cast<const PhaseChan *>(Record(rec)));
    EXPECT_FALSE(fn->Right());
    EXPECT_EQ(fn->SampleRate(), 1);
    EXPECT_EQ(fn->CurrentFrame(), 3);
    struct Case
    {
        float t;
        float want;
    } cases[] = {{12.0f, Angle(40)},
                 {-3.0f, Angle(140)},
                 {10.0f, Angle(200)},
                 {0.0f, Angle(0)},
                 {22.5f, 0.5f * Angle(40) + 0.5f * Angle(60)}};
    for (const Case &c : cases)
    {
        float phase = 1000.0f;
        fn->Eval(0.0f, c.t, &phase);
        EXPECT_NEAR(phase, c.want, 1e-4f) << c.t;
    }
    float length = 0;
    ASSERT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 11.0f);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

TEST_F(PhaseChannel, SampleRateAndTheEndOfTheSamples)
{
    Elf32Writer w;
    int s = w.Section(".data");
    // N = 9 every 4 frames: samples at frames 0, 4 and 8, and nothing after them but a byte
    // that would show if it were read.
    uint32_t rec = testsupport::WritePhase(w, s, 9, 0, PhaseChan::kRate4 | PhaseChan::kRate8, {}, {10, 30, 70});
    w.Bytes(s, "\xFF\xFF\xFF\xFF", 4);
    Load(w, s);
    auto *fn = static_cast<FnPhaseChan *>(Make(rec));
    EXPECT_EQ(fn->SampleRate(), 4) << "the lowest rate bit wins";
    EXPECT_TRUE(fn->Right());
    const float a1 = Angle(30);
    const float a2 = Angle(70);
    struct Case
    {
        float t;
        float want;
    } cases[] = {
        {5.0f, 0.75f * a1 + 0.25f * a2},
        {8.0f, a2},
        // Past the last sample: on the line through the last two.
        {8.5f, a2 + 0.125f * (a2 - a1)},
        {20.0f, a2 + 3.0f * (a2 - a1)},
        {-2.0f, Angle(10) - 0.5f * (a1 - Angle(10))},
    };
    for (const Case &c : cases)
    {
        float phase = 1000.0f;
        fn->Eval(0.0f, c.t, &phase);
        EXPECT_NEAR(phase, c.want, 1e-3f) << c.t;
    }
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

class PoseAnimation : public animtest::CodecTest
{
  protected:
    // Keys at 0, 10 and 20 showing poses 0, 1 and 2 of palette 1 (one quaternion to words 4-7,
    // one translation to words 8-10). Pose 1's quaternion is a quarter turn about z written
    // negated, so its dot with pose 0's is negative.
    void SetUp() override
    {
        CodecTest::SetUp();
        Elf32Writer w;
        int s = w.Section(".data");
        testsupport::Palette unused{0, 1, {{9, 9, 9, 0}}, {0}};
        testsupport::Palette poses{
            1,
            1,
            {{0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, -kHalf, -kHalf, 10, 20, 30, 0}, {0, 0, 1, 0, -10, 4, 2, 0}},
            {4, 8}};
        palettes = testsupport::WritePaletteBank(w, s, {unused, poses});
        w.Zeros(s, 16);
        record = testsupport::WritePoseAnim(w, s, 1, {0, 1, 2}, {0, 10, 20});
        testsupport::WriteAnimBank(w, s, w.Section(".rodata"), "Bank", {{"pose", record}});
        Load(w, s);
        int index = 0;
        void *bank = nullptr;
        ASSERT_TRUE(mLoader->GetNextAddr(JVGL4::AnimBankType, index, bank));
        fn = static_cast<JVGL4Anim::FnPoseAnim *>(static_cast<JVGL4Anim::AnimBank *>(bank)->NewFnAnim(0));
        ASSERT_NE(fn, nullptr);
    }
    const JVGL4Anim::PosePaletteBank *Palettes()
    {
        return reinterpret_cast<const JVGL4Anim::PosePaletteBank *>(Record(palettes));
    }
    std::vector<float> At(float t)
    {
        std::vector<float> out(12, -5.0f);
        EXPECT_TRUE(fn->EvalPose(t, Palettes(), out.data())) << t;
        return out;
    }

    static constexpr float kHalf = 0.70710678f;
    uint32_t palettes = 0;
    uint32_t record = 0;
    JVGL4Anim::FnPoseAnim *fn = nullptr;
};

TEST_F(PoseAnimation, EasesBetweenKeysAndHoldsOutside)
{
    EXPECT_FLOAT_EQ(JVGL4Anim::FnPoseAnim::Ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(JVGL4Anim::FnPoseAnim::Ease(0.25f), 0.15625f);
    std::vector<float> out = At(2.5f);
    EXPECT_FLOAT_EQ(out[8], 10 * 0.15625f);
    EXPECT_FLOAT_EQ(out[9], 20 * 0.15625f);
    EXPECT_FLOAT_EQ(out[10], 30 * 0.15625f);
    EXPECT_EQ(out[11], -5.0f);
    EXPECT_EQ(out[0], -5.0f);
    EXPECT_EQ(fn->PrevKey(), 0);

    out = At(25.0f);
    EXPECT_EQ(fn->PrevKey(), 2);
    EXPECT_EQ(out[6], 1.0f);
    EXPECT_EQ(out[8], -10.0f);
    out = At(12.0f); // searched down from key 2
    EXPECT_EQ(fn->PrevKey(), 1);
    EXPECT_FLOAT_EQ(out[8], 10 + JVGL4Anim::FnPoseAnim::Ease(0.2f) * -20);
    out = At(-3.0f);
    EXPECT_EQ(fn->PrevKey(), 0);
    EXPECT_EQ(out[7], 1.0f);
    out = At(10.0f);
    EXPECT_EQ(out[8], 10.0f);
    float length = -1;
    EXPECT_TRUE(fn->GetLength(length));
    EXPECT_EQ(length, 0.0f);
}

TEST_F(PoseAnimation, NegativeDotTakesTheShorterArcAndTheRecordStaysAsLoaded)
{
    std::vector<unsigned char> before(mImage->Data() + mBase + record - 16, mImage->Data() + mBase + record + 16);
    const std::vector<float> out = At(5.0f);
    // Halfway (eased 0.5) from no turn to a quarter turn about z: an eighth turn.
    EXPECT_NEAR(out[4], 0.0f, 1e-6f);
    EXPECT_NEAR(out[5], 0.0f, 1e-6f);
    EXPECT_NEAR(out[6], 0.38268343f, 1e-6f);
    EXPECT_NEAR(out[7], 0.92387953f, 1e-6f);
    EXPECT_EQ(Record(record)->GetType(), JVGL4Anim::AnimTypeId::ANIM_POSEANIM);
    EXPECT_EQ(before,
              std::vector<unsigned char>(mImage->Data() + mBase + record - 16, mImage->Data() + mBase + record + 16));
}

TEST_F(PoseAnimation, MissingPaletteGivesFalse)
{
    std::vector<float> out(12, -5.0f);
    EXPECT_FALSE(fn->EvalPose(1.0f, nullptr, out.data()));
    // A bank of palette 0 only (its pointers never read: the record wants palette 1).
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t one = testsupport::WritePaletteBank(w, s, {{0, 1, {{9, 9, 9, 0}}, {0}}});
    testsupport::Elf32Writer::Layout layout;
    testsupport::ElfImage built(w.Build(&layout));
    EXPECT_FALSE(fn->EvalPose(
        1.0f, reinterpret_cast<const JVGL4Anim::PosePaletteBank *>(built.Data() + layout.offset[s] + one), out.data()));
    EXPECT_EQ(out[8], -5.0f);
}
} // namespace
