#include "anim/jvgl4_pose_ops.h"

#include "anim/jvgl4_anim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using animtest::Bone;
using animtest::FixedPose;
using animtest::SkeletonRecord;
using JVGL4Anim::BoneMask;
using JVGL4Anim::FnPoseBlender;

namespace
{
TEST(PoseBlend, WeightsAndTheShorterArc)
{
    const float h = std::sqrt(0.5f);
    std::vector<float> from = Bone({0, 0, 2 * h, 2 * h}, {1, 2, 3}, {9, 9, 9}); // not unit: normalised on output
    std::vector<float> to = Bone({0, 0, -h, -h}, {3, 4, 5});                    // the same orientation, negated
    std::vector<float> out(12, -1.0f);
    FnPoseBlender::Blend(1, 0.0f, from.data(), to.data(), out.data(), nullptr);
    EXPECT_FLOAT_EQ(out[6], h);
    EXPECT_FLOAT_EQ(out[7], h);
    EXPECT_EQ(out[8], 1.0f);
    EXPECT_EQ(out[0], -1.0f) << "scales are not written";
    EXPECT_EQ(out[11], -1.0f) << "the fourth translation word is not written";

    FnPoseBlender::Blend(1, 1.0f, from.data(), to.data(), out.data(), nullptr);
    EXPECT_FLOAT_EQ(out[6], h) << "the from rotation, not the negated one";
    EXPECT_FLOAT_EQ(out[7], h);
    EXPECT_EQ(out[8], 3.0f);

    // Masked bones only.
    std::vector<float> two = out;
    two.insert(two.end(), out.begin(), out.end());
    std::vector<float> before = two;
    BoneMask mask{};
    mask.Set(1);
    std::vector<float> from2 = from;
    from2.insert(from2.end(), from.begin(), from.end());
    std::vector<float> to2 = to;
    to2.insert(to2.end(), to.begin(), to.end());
    FnPoseBlender::Blend(2, 0.5f, from2.data(), to2.data(), two.data(), &mask);
    EXPECT_EQ(std::vector<float>(two.begin(), two.begin() + 12),
              std::vector<float>(before.begin(), before.begin() + 12));
    EXPECT_FLOAT_EQ(two[12 + 8], 2.0f);
}

class PoseBlenderWindow : public ::testing::Test
{
  protected:
    PoseBlenderWindow()
        : skel({{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}}), anim0(Bone({0, 0, 0, 1}, {0, 0, 0})),
          anim1(Bone({0, 0, 1, 0}, {4, 0, 0}))
    {
        blender.Set(&anim0, 0.0f, &anim1, 10.0f, 10.0f, 2.0f);
        blender.SetBuffers(skel.Get(), pose0, pose1, false, false);
    }
    SkeletonRecord skel;
    FixedPose anim0;
    FixedPose anim1;
    FnPoseBlender blender;
    float pose0[12];
    float pose1[12];
    float out[12] = {};
};

TEST_F(PoseBlenderWindow, BoundariesAreInclusive)
{
    ASSERT_TRUE(blender.EvalSQT(10.0f, out, nullptr));
    EXPECT_EQ(anim0.lastTime, 10.0f);
    EXPECT_EQ(anim1.lastTime, -1000.0f) << "at the window's start only animation 0";
    EXPECT_EQ(out[7], 1.0f);

    ASSERT_TRUE(blender.EvalSQT(12.0f, out, nullptr));
    EXPECT_EQ(anim1.lastTime, 2.0f) << "at its end only animation 1, at its own time";
    EXPECT_EQ(out[6], 1.0f);
    EXPECT_EQ(out[8], 4.0f);

    ASSERT_TRUE(blender.EvalSQT(11.0f, out, nullptr));
    EXPECT_FLOAT_EQ(out[8], 2.0f) << "bone 0's translation blends without an align bone";
    // A right angle apart (dot product 0) blends on the second arc: from - s (to + from).
    EXPECT_FLOAT_EQ(out[6], -std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(out[7], std::sqrt(0.5f));

    // A quarter into the window: a quarter of the way from animation 0.
    ASSERT_TRUE(blender.EvalSQT(10.5f, out, nullptr));
    EXPECT_FLOAT_EQ(out[8], 1.0f);
    EXPECT_NEAR(out[6], -0.25f / std::sqrt(0.625f), 1e-6f);
    EXPECT_NEAR(out[7], 0.75f / std::sqrt(0.625f), 1e-6f);
}

TEST_F(PoseBlenderWindow, EvalDecidesByTheLaterTimeWithTheSameInclusiveEnds)
{
    blender.Eval(9.0f, 10.0f, out);
    EXPECT_EQ(anim0.lastTime, 10.0f);
    EXPECT_EQ(anim1.lastTime, -1000.0f);
    blender.Eval(11.0f, 12.0f, out);
    EXPECT_EQ(anim1.lastTime, 2.0f);
    EXPECT_EQ(anim0.lastTime, 10.0f) << "at the window's end animation 1 alone";
    EXPECT_EQ(out[6], 1.0f);
    EXPECT_EQ(out[8], 4.0f);
    blender.Eval(10.0f, 10.5f, out);
    EXPECT_FLOAT_EQ(out[8], 1.0f);
    EXPECT_NEAR(out[7], 0.75f / std::sqrt(0.625f), 1e-6f);
}

TEST_F(PoseBlenderWindow, RealignsAnimationOne)
{
    JVGL4::Transform identity;
    identity.BuildSQT(1, 1, 1, 0, 0, 0, 1, 0, 0, 0);
    blender.SetAlignment(0, identity);
    ASSERT_TRUE(blender.EvalSQT(13.0f, out, nullptr));
    const std::vector<float> expected = Bone({0, 0, 1, 0}, {4, 0, 0});
    for (int k = 4; k < 11; ++k)
        EXPECT_FLOAT_EQ(out[k], expected[k]) << k;

    JVGL4::Transform shift;
    shift.BuildSQT(1, 1, 1, 0, 0, 0, 1, 0, 3, 0);
    blender.SetAlignment(0, shift);
    ASSERT_TRUE(blender.EvalSQT(13.0f, out, nullptr));
    EXPECT_FLOAT_EQ(out[8], 4.0f);
    EXPECT_FLOAT_EQ(out[9], 3.0f);

    BoneMask none{};
    out[9] = 0.0f;
    ASSERT_TRUE(blender.EvalSQT(13.0f, out, &none));
    EXPECT_EQ(out[9], 0.0f) << "an unselected align bone is not realigned";
}

TEST(Cycle, WrapsIntoItsRange)
{
    FixedPose inner(Bone({0, 0, 0, 1}, {0, 0, 0}));
    JVGL4Anim::FnCycle cycle;
    cycle.Set(&inner, 1.0f, 3.0f);
    struct Case
    {
        float in;
        float out;
    } cases[] = {{3.0f, 3.0f}, {1.0f, 1.0f}, {3.5f, 1.5f}, {0.5f, 2.5f}, {7.5f, 1.5f}, {-2.5f, 1.5f}};
    float pose[12];
    for (const Case &c : cases)
    {
        EXPECT_FLOAT_EQ(cycle.Wrap(c.in), c.out) << c.in;
        ASSERT_TRUE(cycle.EvalSQT(c.in, pose, nullptr));
        EXPECT_FLOAT_EQ(inner.lastTime, c.out);
    }
    cycle.Eval(0.0f, 3.5f, pose);
    EXPECT_FLOAT_EQ(inner.lastTime, 1.5f);
}

TEST(Graft, LaterAnimationWinsWhereTheyOverlap)
{
    FixedPose first(Bone({0, 0, 0, 1}, {1, 0, 0}));
    FixedPose second(Bone({0, 1, 0, 0}, {2, 0, 0}));
    JVGL4Anim::FnAnim *anims[] = {&first, &second};
    JVGL4Anim::FnGraft graft;
    graft.Set(anims, 2);
    float pose[12] = {};
    graft.Eval(0.0f, 1.0f, pose);
    EXPECT_EQ(pose[8], 2.0f);
    EXPECT_EQ(first.lastTime, 1.0f) << "every animation runs";
}

TEST(PoseMirror, OffPassesThroughOnMirrors)
{
    SkeletonRecord skel({{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}});
    const std::vector<float> source = Bone({0.1f, 0.2f, 0.3f, 0.9f}, {1, 2, 3});
    FixedPose inner(source);
    float buffer[12];
    JVGL4Anim::FnPoseMirror mirror;
    mirror.Set(&inner, skel.Get(), buffer, true);
    float pose[12] = {};
    mirror.SetMirror(false);
    ASSERT_TRUE(mirror.EvalSQT(0.0f, pose, nullptr));
    EXPECT_EQ(std::vector<float>(pose, pose + 12), source);
    mirror.SetMirror(true);
    ASSERT_TRUE(mirror.EvalSQT(0.0f, pose, nullptr));
    EXPECT_FLOAT_EQ(pose[4], -0.1f);
    EXPECT_FLOAT_EQ(pose[10], -3.0f);
}
} // namespace
