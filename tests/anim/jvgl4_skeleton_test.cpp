/*
 * Checks skeleton poses, transform matrices and the shared scratch buffer against values worked
 * out by hand. A pose is one flat array with 12 floats per bone: bone n starts at word 12n, with
 * its scale first, its quaternion from word 4 and its translation from word 8. The skeleton cases
 * build a SkeletonRecord in memory, run a method on a pose buffer, with or without a BoneMask, and
 * read the words back. The transform cases read 4x4 matrices whose translation sits in row 3. The
 * scratch buffer case needs one free for each allocation.
 */
#include "anim/jvgl4_skeleton.h"

#include "anim/jvgl4_anim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using animtest::BoneSpec;
using animtest::SkeletonRecord;
using JVGL4::Transform;
using JVGL4Anim::BoneMask;

namespace
{
// Pose words of one bone: q then t.
void ExpectRotTrans(const float *bone, std::vector<float> q, std::vector<float> t)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(bone[4 + k], q[k]) << "q" << k;
    // Only words 8 to 10 are compared; word 11 of the bone goes unchecked here.
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(bone[8 + k], t[k]) << "t" << k;
}

TEST(Skeleton, StillPoseWritesSelectedBones)
{
    SkeletonRecord skel({{{2, 3, 4}, -1, {0, 0, 0, 1}, {1, 2, 3}, 0}, {{1, 1, 1}, 0, {0, 1, 0, 0}, {0, 5, 0}, 1}});
    // 24 floats make two bones. The -7 filler shows whether a word was written, which a zero fill
    // could not, as a still pose holds zeros of its own.
    std::vector<float> pose(24, -7.0f);
    BoneMask mask{};
    mask.Set(1);
    skel.Get()->GetStillPose(pose.data(), &mask);
    EXPECT_EQ(pose[0], -7.0f) << "bone 0 is not selected";
    EXPECT_EQ(std::vector<float>(pose.begin() + 12, pose.end()), animtest::Bone({0, 1, 0, 0}, {0, 5, 0}));
    // Without a mask both bones are written, so bone 0 now loses its filler and takes its scale
    // (2, 3, 4) as well.
    skel.Get()->GetStillPose(pose.data(), nullptr);
    EXPECT_EQ(std::vector<float>(pose.begin(), pose.begin() + 12), animtest::Bone({0, 0, 0, 1}, {1, 2, 3}, {2, 3, 4}));
}

TEST(Skeleton, MirrorPose)
{
    // Bone 0 is its own partner; bones 1 and 2 are a left-right pair.
    SkeletonRecord skel({{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0},
                         {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 0, 0}, 2},
                         {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 0, 0}, 1}});
    std::vector<float> source;
    for (auto bone : {animtest::Bone({0.1f, 0.2f, 0.3f, 0.9f}, {1, 2, 3}, {5, 6, 7}),
                      animtest::Bone({0.5f, 0.5f, 0.5f, 0.5f}, {4, 5, 6}, {2, 2, 2}),
                      animtest::Bone({0, 0.6f, 0, 0.8f}, {7, 8, 9}, {3, 3, 3})})
        source.insert(source.end(), bone.begin(), bone.end());

    // Into another buffer: each bone lands at its partner, mirrored; scales copied.
    std::vector<float> target(36, 0.0f);
    // The local mirror negates quaternion x and y and translation z, so (0.1, 0.2, 0.3, 0.9) with
    // (1, 2, 3) becomes (-0.1, -0.2, 0.3, 0.9) with (1, 2, -3).
    skel.Get()->MirrorPose(source.data(), target.data(), true, nullptr);
    ExpectRotTrans(&target[0], {-0.1f, -0.2f, 0.3f, 0.9f}, {1, 2, -3});
    EXPECT_EQ(target[0], 5.0f);
    EXPECT_EQ(target[3], 0.0f) << "the fourth scale word is not written";
    ExpectRotTrans(&target[24], {-0.5f, -0.5f, 0.5f, 0.5f}, {4, 5, -6});
    ExpectRotTrans(&target[12], {0, -0.6f, 0, 0.8f}, {7, 8, -9});

    // In place with the pair selected: exchanged once, scales stay.
    std::vector<float> inPlace = source;
    BoneMask pair{};
    pair.Set(1);
    pair.Set(2);
    // With both bits set, swapping once for each bone would put the pair back where it was, so the
    // exchange has to happen a single time.
    skel.Get()->MirrorPose(inPlace.data(), inPlace.data(), true, &pair);
    ExpectRotTrans(&inPlace[12], {0, -0.6f, 0, 0.8f}, {7, 8, -9});
    ExpectRotTrans(&inPlace[24], {-0.5f, -0.5f, 0.5f, 0.5f}, {4, 5, -6});
    EXPECT_EQ(inPlace[12], 2.0f);
    EXPECT_EQ(std::vector<float>(inPlace.begin(), inPlace.begin() + 12),
              std::vector<float>(source.begin(), source.begin() + 12));

    // Only the higher one of the pair selected: nothing happens.
    std::vector<float> higher = source;
    BoneMask two{};
    two.Set(2);
    skel.Get()->MirrorPose(higher.data(), higher.data(), true, &two);
    EXPECT_EQ(higher, source);
}

TEST(Skeleton, NonLocalMirrorTurnsTheRoot)
{
    SkeletonRecord skel({{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}});
    std::vector<float> pose = animtest::Bone({0, 0, 0, 1}, {1, 2, 3});
    // The non-local mirror adds a half turn about y. The translation (1, 2, 3) is mirrored to (1,
    // 2, -3), and the turn then negates x and z, giving (-1, 2, 3); the identity rotation becomes
    // (0, 1, 0, 0).
    skel.Get()->MirrorPose(pose.data(), pose.data(), false, nullptr);
    ExpectRotTrans(pose.data(), {0, 1, 0, 0}, {-1, 2, 3});
}

TEST(Transform, BuildSQTAndExtract)
{
    Transform m;
    m.BuildSQT(2, 3, 4, 0, 0, 0, 1, 7, 8, 9);
    const float expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;

    // A half turn about x: the diagonal (1, -1, -1) takes the x branch.
    m.BuildSQT(1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(m.At(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(m.At(2, 2), -1.0f);
    JVGL4::Vector4 q;
    JVGL4::Vector4 t;
    m.ExtractQuatTrans(&q, &t);
    EXPECT_FLOAT_EQ(q.x, 1.0f);
    EXPECT_FLOAT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 0.0f);
    EXPECT_FLOAT_EQ(t.w, 1.0f);

    // Round trips of a quarter turn about each axis (y and z branches, and the trace branch).
    const float h = std::sqrt(0.5f);
    for (auto in : {std::vector<float>{0, 1, 0, 0}, {0, 0, 1, 0}, {h, 0, 0, h}, {0, h, 0, -h}})
    {
        m.BuildSQT(1, 1, 1, in[0], in[1], in[2], in[3], 1, 2, 3);
        m.ExtractQuatTrans(&q, &t);
        // A quaternion and its negation are the same rotation, so either may come back. The dot
        // product with the input decides the sign: if (0, h, 0, -h) returns as (0, -h, 0, h), the
        // dot is -1 and the result is flipped before comparing.
        const float sign = (q.x * in[0] + q.y * in[1] + q.z * in[2] + q.w * in[3]) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.x * sign, in[0], 1e-6f);
        EXPECT_NEAR(q.y * sign, in[1], 1e-6f);
        EXPECT_NEAR(q.z * sign, in[2], 1e-6f);
        EXPECT_NEAR(q.w * sign, in[3], 1e-6f);
        EXPECT_EQ(t.x, 1.0f);
    }
}

TEST(Transform, ProductsTakeTheRowVectorOrder)
{
    Transform a;
    Transform b;
    a.BuildSQT(2, 2, 2, 0, 0, 0, 1, 0, 0, 0);
    b.BuildSQT(1, 1, 1, 0, 0, 0, 1, 5, 0, 0);
    // MtxMult(out, a, b) = b x a: translate by 5, then scale by 2.
    Transform out;
    JVGL4Anim::MtxMult(&out, &a, &b);
    // The x offset 5 is doubled because the translation applies first; in the opposite order the
    // scale has no offset to act on and 5 stays.
    EXPECT_FLOAT_EQ(out.At(3, 0), 10.0f);
    Transform post = a;
    post.PostMult(b); // a x b: scale, then translate
    EXPECT_FLOAT_EQ(post.At(3, 0), 5.0f);
    JVGL4Anim::MtxMult(&a, &a, &b);
    EXPECT_FLOAT_EQ(a.At(3, 0), 10.0f) << "out may be an input";
}

TEST(Skeleton, PoseToGlobalChainsParents)
{
    SkeletonRecord skel({{{1, 1, 1}, -1, {0, 0, 0, 1}, {5, 0, 0}, 0}, {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 1, 0}, 1}});
    std::vector<float> pose(24);
    skel.Get()->GetStillPose(pose.data(), nullptr);
    pose[3] = 2.0f; // bone 0's inverse scale multiplies column 0
    Transform globals[2];
    skel.Get()->PoseSQTToGlobal(pose.data(), globals, nullptr);
    EXPECT_FLOAT_EQ(globals[0].At(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(globals[0].At(1, 1), 1.0f);
    // Bone 1's offset (0, 1, 0) through its parent's matrix gives (0 x 2 + 5, 1, 0), so the
    // doubled column 0 does not show in its position.
    EXPECT_FLOAT_EQ(globals[1].At(3, 0), 5.0f);
    EXPECT_FLOAT_EQ(globals[1].At(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(globals[1].At(3, 2), 0.0f);
    EXPECT_FLOAT_EQ(globals[1].At(3, 3), 1.0f);
}

TEST(ScratchBuffer, LastUserFreesIt)
{
    animtest::HookedAllocations hooks;
    JVGL4Anim::ScratchBuffer *buffer = JVGL4Anim::ScratchBuffer::GetScratchBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(JVGL4Anim::ScratchBuffer::GetScratchBuffer(3), nullptr);
    void *first = buffer->AllocateBuffer(64);
    ASSERT_NE(first, nullptr);
    void *second = buffer->AllocateBuffer(480);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(buffer->GetSize(), 480u);
    // A call that returns the existing block still adds a user. Three allocations have now been
    // made, which is why the block survives two frees and goes with the third.
    EXPECT_EQ(buffer->AllocateBuffer(100), second) << "large enough already";
    buffer->FreeBuffer();
    EXPECT_EQ(buffer->GetBuffer(), second);
    buffer->FreeBuffer();
    EXPECT_EQ(buffer->GetBuffer(), second) << "one user left";
    EXPECT_EQ(hooks.Count(), 1u);
    buffer->FreeBuffer();
    EXPECT_EQ(buffer->GetBuffer(), nullptr);
    EXPECT_EQ(buffer->GetRefCount(), 0);
    EXPECT_EQ(hooks.Count(), 0u);
}
} // namespace
