/*
 * Checks the cycle arithmetic, the alignment turn, and the run and turn blenders against clips
 * small enough to work out by hand. The fixture writes poses, step phases and velocities into one
 * image, loads it, and only then looks the stored offsets up as records. Its builder makes a run
 * blender over consecutive clips and remembers it for deletion at tear-down. Offset and alignment
 * carry over from one evaluation to the next, so the order of calls within a test matters, and
 * some tests start again with a fresh blender.
 */
#include "anim/jvgl4_loco_blend.h"

#include "anim/jvgl4_codec_fixture.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_phase_chan.h"
#include "support/anim_channel_writer.h"
#include "support/anim_codec_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using JVGL4::Vector4;
using JVGL4Anim::AnimMemoryMap;
using JVGL4Anim::FnRunBlender;
using JVGL4Anim::FnTurnBlender;
using JVGL4Anim::MemoryPoolManager;
using JVGL4Anim::PhaseChan;
using testsupport::Elf32Writer;
namespace Loco = JVGL4Anim::Loco;

namespace
{
// Sine and cosine of 45 degrees. A unit quaternion holds half the angle, so kH on one axis beside
// w = kH is a quarter turn.
constexpr float kH = 0.70710678f;

// Time wraps into the range from below as well: -1 and -5 both give 3. The index is the number of
// whole ranges with fraction and sign dropped, so 10 / 4 = 2.5 gives 2 and -5 / 4 = -1.25 gives 1.
// The end already belongs to the next cycle: 4 gives time 0, index 1.
TEST(LocoHelpers, CycleTimeAndCycleIndex)
{
    struct Row
    {
        float t;
        float time;
        int idx;
    } rows[] = {{10, 2, 2}, {4, 0, 1}, {-1, 3, 0}, {9, 1, 2}, {3, 3, 0}, {0, 0, 0}, {-5, 3, 1}, {8, 0, 2}};
    for (const Row &r : rows)
    {
        EXPECT_FLOAT_EQ(Loco::CycleTime(r.t, 0, 4), r.time) << r.t;
        EXPECT_EQ(Loco::ComputeCycleIdx(r.t, 0, 4), r.idx) << r.t;
    }
    // NaN must not reach the frame lookup, and 1e30 does not fit an int, where a plain conversion
    // would be undefined; the index stops at one billion instead.
    EXPECT_EQ(Loco::CycleTime(NAN, 0, 4), 0.0f);
    EXPECT_EQ(Loco::ComputeCycleIdx(1e30f, 0, 4), 1000000000);
    EXPECT_EQ(Loco::CycleTime(7, 2, 2), 2.0f) << "an empty cycle holds its start";
}

TEST(LocoHelpers, AlignQTurnsAboutTheVertical)
{
    Vector4 q;
    const float a[2] = {1, 0};
    const float b[2] = {0, 1};
    Loco::ComputeAlignQ(a, b, q);
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_NEAR(q.y, -kH, 1e-6f);
    EXPECT_FLOAT_EQ(q.z, 0);
    EXPECT_NEAR(q.w, kH, 1e-6f);
    // Swapping the two facings reverses the turn: y changes sign and w stays.
    Loco::ComputeAlignQ(b, a, q);
    EXPECT_NEAR(q.y, kH, 1e-6f);
    // The same facing (a cosine that rounds past 1) and no facing at all: no turn, no NaN.
    const float c[2] = {0.3f, 0.7f};
    const float zero[2] = {0, 0};
    for (const float *other : {c, zero})
    {
        Loco::ComputeAlignQ(c, other, q);
        EXPECT_NEAR(q.y, 0.0f, 1e-3f);
        EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(Loco::length(c), std::sqrt(0.58f));
}

// Clip k of the family: one bone, translation x = base + frame; its root rotation faces (0, 1)
// on every frame but the last, which faces (1, 0).
std::vector<std::vector<float>> ClipFrames(float base, int frames)
{
    std::vector<std::vector<float>> out;
    for (int f = 0; f < frames; ++f)
    {
        // A row is the rotation as x, y, z, w, then the translation. Since x is base plus frame, a
        // pose tells which frame of which clip it came from.
        if (f == frames - 1)
            out.push_back({0, 0, -kH, kH, base + f, 0, 0});
        else
            out.push_back({kH, 0, 0, kH, base + f, 0, 0});
    }
    return out;
}

class RunBlend : public animtest::CodecTest
{
  protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        Elf32Writer w;
        int s = w.Section(".data");
        // Four clips of 21 frames with cycles of 5, 10, 10 and 150 frames (half their two steps), aligned at frame 0;
        // the third clip has no pose (a raw linear channel gives none). Velocities (3, 4), (0, 10), (0, 10), (0, 10).
        clips[0] = testsupport::WriteRawPose(w, s, {{0, 2}}, ClipFrames(0, 21));
        clips[1] = testsupport::WriteRawPose(w, s, {{0, 2}}, ClipFrames(100, 21));
        clips[2] = testsupport::WriteRawLinear(w, s, {0}, {{1}});
        clips[3] = testsupport::WriteRawPose(w, s, {{0, 2}}, ClipFrames(200, 21));
        // The last two steps add up to 300, which a uint8_t cannot hold: a sum kept in that type
        // would wrap to 44 and give a cycle of 22 instead of 150.
        const uint8_t steps[4][2] = {{5, 5}, {10, 10}, {10, 10}, {200, 100}};
        for (int k = 0; k < 4; ++k)
            phases[k] = testsupport::WritePhase(w, s, 21, 0, PhaseChan::kLeft, {steps[k][0], steps[k][1]}, {0});
        const float v[4][2] = {{3, 4}, {0, 10}, {0, 10}, {0, 10}};
        for (int k = 0; k < 4; ++k)
        {
            // Each component is written twice with the same value, so the expected velocities do
            // not depend on the frame.
            const uint32_t data = testsupport::WriteDeltaData(
                w, s, testsupport::EncodeDeltas({{v[k][0], v[k][0]}, {v[k][1], v[k][1]}}, 8));
            vels[k] = testsupport::WriteDeltaChan(w, s, 10, data, 2, {0, 1});
        }
        Load(w, s);
    }
    void TearDown() override
    {
        for (JVGL4Anim::FnAnim *fn : made)
            MemoryPoolManager::DeleteFnAnim(fn);
        CodecTest::TearDown();
    }
    // Covers clips first to first + n - 1. The local arrays have three entries and the fixture
    // four clips, so n may be at most 3 and first + n at most 4.
    FnRunBlender *Make(int n, bool withVels = true, int first = 0)
    {
        auto *fn = static_cast<FnRunBlender *>(MemoryPoolManager::NewFnAnim(JVGL4Anim::AnimTypeId::ANIM_RUNBLENDER));
        made.push_back(fn);
        AnimMemoryMap *anims[3];
        const PhaseChan *p[3];
        AnimMemoryMap *v[3];
        for (int k = 0; k < n; ++k)
        {
            anims[k] = Record(clips[first + k]);
            p[k] = reinterpret_cast<const PhaseChan *>(Record(phases[first + k]));
            v[k] = Record(vels[first + k]);
        }
        EXPECT_TRUE(fn->Set(anims, p, withVels ? v : nullptr, n, skeleton.Get()));
        return fn;
    }

    animtest::SkeletonRecord skeleton{{{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}}};
    uint32_t clips[4] = {};
    uint32_t phases[4] = {};
    uint32_t vels[4] = {};
    std::vector<JVGL4Anim::FnAnim *> made;
    // Twelve floats for the single bone: scale from 0, rotation from 4, translation from 8.
    std::vector<float> pose = std::vector<float>(12, 0.0f);
};

// Three clips make two pairs, 0 with 1 and 1 with 2. The pair is clamped but the fraction is not:
// 7 stays on pair 1 and leaves 7 - 1 = 6, and -0.5 stays on pair 0 unchanged.
TEST_F(RunBlend, WeightPicksThePairAndItsFraction)
{
    FnRunBlender *fn = Make(3);
    struct Row
    {
        float weight;
        int pair;
        float fraction;
    } rows[] = {{1.25f, 1, 0.25f}, {2.0f, 1, 1.0f}, {-0.5f, 0, -0.5f}, {0.75f, 0, 0.75f}, {7.0f, 1, 6.0f}};
    for (const Row &r : rows)
    {
        JVGL4Anim::FnAnim *upper = fn->GetClip(1);
        const int before = fn->GetPairIndex();
        fn->SetWeight(r.weight);
        EXPECT_EQ(fn->GetPairIndex(), r.pair) << r.weight;
        EXPECT_FLOAT_EQ(fn->GetWeight(), r.fraction) << r.weight;
        // Moving up one pair, as from 0.75 to 7, turns the former upper clip into the lower one;
        // it must be the same object, not a second one for the same record.
        if (before + 1 == r.pair)
        {
            EXPECT_EQ(fn->GetClip(0), upper) << "the shared clip is kept";
        }
        EXPECT_NE(fn->GetClip(0), nullptr);
        EXPECT_NE(fn->GetClip(1), nullptr);
    }
}

TEST_F(RunBlend, PhaseStaysContinuousAcrossWeightChanges)
{
    FnRunBlender *fn = Make(2);
    ASSERT_TRUE(fn->EvalSQT(7.0f, pose.data(), nullptr));
    EXPECT_FLOAT_EQ(fn->GetFrequency(), 0.2f);
    for (float weight : {0.5f, 0.9f, 0.2f, 1.0f})
    {
        // A new weight changes the frequency, so the offset has to move to keep this product. A
        // phase of 1.4 at time 7, for example, needs an offset of 1.4 / 0.15 - 7, about 2.33, once
        // the frequency is 0.15.
        const float phase = (7.0f + fn->GetOffset()) * fn->GetFrequency();
        fn->SetWeight(weight);
        EXPECT_NEAR((7.0f + fn->GetOffset()) * fn->GetFrequency(), phase, 1e-5f) << weight;
    }
    fn->SetWeight(0.5f);
    EXPECT_FLOAT_EQ(fn->GetFrequency(), 0.5f / 10 + 0.5f / 5);
}

TEST_F(RunBlend, ACycleIsHalfItsTwoStepsWhateverTheirSum)
{
    FnRunBlender *fn = Make(2, true, 2);
    fn->SetWeight(1.0f);
    EXPECT_FLOAT_EQ(fn->GetFrequency(), 1.0f / 150.0f) << "steps of 200 and 100 frames";
}

TEST_F(RunBlend, BlendsTheClipsAtTheirOwnFrames)
{
    FnRunBlender *fn = Make(2);
    fn->SetWeight(0.5f);
    // Frequency 0.15: at 4, clip 0 is at frame 3 and clip 1 at frame 6.
    ASSERT_TRUE(fn->EvalSQT(4.0f, pose.data(), nullptr));
    // Time 4 is 4 * 0.15 = 0.6 of a cycle, which is 0.6 * 5 = 3 frames in one clip and 0.6 * 10 =
    // 6 in the other.
    EXPECT_FLOAT_EQ(pose[8], 0.5f * 3 + 0.5f * 106);
    EXPECT_EQ(pose[0], 1.0f) << "the rest pose fills what the clips leave";
    float out[12];
    fn->Eval(0.0f, 4.0f, out);
    EXPECT_FLOAT_EQ(out[8], pose[8]);
}

TEST_F(RunBlend, SecondClipIsNeverEvaluatedAtWeightZero)
{
    // Clips 1 and 2: the second gives no pose, so any evaluation of it fails the blend.
    FnRunBlender *fn = Make(2, true, 1);
    for (float t : {0.0f, 3.0f, 25.0f, 44.0f, 2.0f})
    {
        // The weight is still 0 here, so success shows that the second clip is skipped, not
        // blended in with a factor of 0. Time 25 wraps to frame 5 and gives 105.
        ASSERT_TRUE(fn->EvalSQT(t, pose.data(), nullptr)) << t;
        EXPECT_FLOAT_EQ(pose[8], 100 + Loco::CycleTime(t, 0, 20)) << t;
    }
    fn->SetWeight(0.5f);
    EXPECT_FALSE(fn->EvalSQT(3.0f, pose.data(), nullptr));
}

TEST_F(RunBlend, EachNewCycleTurnsTheRootByTheCycleDrift)
{
    FnRunBlender *fn = Make(2);
    // Facing (0, 1) at a cycle's start, (1, 0) at its end: the drift turns a quarter about y.
    const Vector4 turn{0, kH, 0, kH};
    auto expectAlign = [&](Vector4 want, const char *what)
    {
        EXPECT_NEAR(fn->GetAlignQ().x, want.x, 1e-5f) << what;
        EXPECT_NEAR(fn->GetAlignQ().y, want.y, 1e-5f) << what;
        EXPECT_NEAR(fn->GetAlignQ().z, want.z, 1e-5f) << what;
        EXPECT_NEAR(fn->GetAlignQ().w, want.w, 1e-5f) << what;
    };
    ASSERT_TRUE(fn->EvalSQT(1.0f, pose.data(), nullptr));
    expectAlign({0, 0, 0, 1}, "the first evaluation starts the alignment");
    EXPECT_EQ(fn->GetCycleIdx(), -1);
    // The index counts runs through the clip's 20 frames, not step cycles of 5: time 22 gives 1,
    // time 5 gives 0. The first evaluation left -1, so reaching 0 here counts as one cycle forward
    // and turns once.
    ASSERT_TRUE(fn->EvalSQT(2.0f, pose.data(), nullptr));
    expectAlign(turn, "then counts from -1");
    ASSERT_TRUE(fn->EvalSQT(3.0f, pose.data(), nullptr));
    expectAlign(turn, "the same cycle");
    ASSERT_TRUE(fn->EvalSQT(22.0f, pose.data(), nullptr));
    EXPECT_EQ(fn->GetCycleIdx(), 1);
    expectAlign({0, 1, 0, 0}, "one more cycle");
    // The root is the alignment times the clip's: a half turn about y of (h, 0, 0, h).
    EXPECT_NEAR(pose[4], 0.0f, 1e-5f);
    EXPECT_NEAR(pose[5], kH, 1e-5f);
    // The sign fixes the order of the product: with the clip's rotation on the left, z would be
    // +kH.
    EXPECT_NEAR(pose[6], -kH, 1e-5f);
    EXPECT_NEAR(pose[7], 0.0f, 1e-5f);
    ASSERT_TRUE(fn->EvalSQT(5.0f, pose.data(), nullptr));
    expectAlign(turn, "a cycle back turns back");
}

TEST_F(RunBlend, VelocityBlendsDirectionAndSpeed)
{
    FnRunBlender *fn = Make(2);
    float vel[2];
    ASSERT_TRUE(fn->EvalVel2D(0.0f, vel));
    EXPECT_NEAR(vel[0], 3.0f, 1e-4f);
    EXPECT_NEAR(vel[1], 4.0f, 1e-4f);
    // A fresh blender: its first evaluation aligns nothing.
    fn = Make(2);
    fn->SetWeight(0.5f);
    ASSERT_TRUE(fn->EvalVel2D(1.0f, vel));
    // The averaged vector (1.5, 7) is only about 7.16 long, while the speeds 5 and 10 average 7.5.
    // The direction comes from the first and the length from the second, hence the rescaling.
    const float scale = 7.5f / std::sqrt(1.5f * 1.5f + 7.0f * 7.0f);
    EXPECT_NEAR(vel[0], 1.5f * scale, 1e-4f);
    EXPECT_NEAR(vel[1], 7.0f * scale, 1e-4f);
    EXPECT_FALSE(Make(2, false)->EvalVel2D(0.0f, vel)) << "no velocity records";
}

TEST_F(RunBlend, FindMatchTimeOverItsOwnPhase)
{
    // The blender gives no phase of its own: every sample keeps the start value 0.
    FnRunBlender *fn = Make(2);
    fn->SetWeight(0.0f);
    float time = -1;
    EXPECT_TRUE(fn->FindMatchTime({0.0f, 1.0f, 0.0f}, time));
    EXPECT_EQ(time, 0.5f);
    EXPECT_TRUE(fn->FindMatchTime({45.0f, 1.0f, 3.0f}, time));
    EXPECT_EQ(time, 0.0f);
}

TEST_F(RunBlend, TurnBlenderMapsOntoItsRunBlenders)
{
    FnRunBlender *slow = Make(2);
    // Its upper clip is the one without a pose, so this blender must stay at weight 0 for the turn
    // blender's evaluation to succeed.
    FnRunBlender *fast = Make(2, true, 1);
    fast->SetWeight(0.0f);
    slow->SetWeight(0.0f);
    auto *turn = static_cast<FnTurnBlender *>(MemoryPoolManager::NewFnAnim(JVGL4Anim::AnimTypeId::ANIM_TURNBLENDER));
    // Goes to the front because tear-down deletes in list order: the turn blender is deleted
    // before the run blenders it was set with.
    made.insert(made.begin(), turn);
    FnRunBlender *pair[2] = {slow, fast};
    ASSERT_TRUE(turn->Set(pair, 2, skeleton.Get()));
    ASSERT_TRUE(turn->EvalSQT(5.0f, pose.data(), nullptr));
    EXPECT_FLOAT_EQ(pose[8], 5.0f);
    EXPECT_FLOAT_EQ(turn->GetFrequency(), 0.2f);
    // The first evaluation kept the phase of the constructed frequency 1: 5 cycles at time 5.
    EXPECT_NEAR((5.0f + turn->GetOffset()) * turn->GetFrequency(), 5.0f, 1e-5f);
    // The frequency falls from 0.2 to 0.15, so the offset has to grow from 20 to 5 / 0.15 - 5,
    // about 28.33.
    turn->SetWeight(0.5f);
    EXPECT_NEAR((5.0f + turn->GetOffset()) * turn->GetFrequency(), 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(turn->GetFrequency(), 0.5f / 10 + 0.5f / 5);
    float vel[2];
    EXPECT_TRUE(turn->EvalVel2D(5.0f, vel));
    JVGL4Anim::PhaseValue phase{0};
    EXPECT_FALSE(turn->EvalPhase(0.0f, phase));
}
} // namespace
