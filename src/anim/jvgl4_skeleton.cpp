/*
 * Converts between scale-rotation-translation poses and 4x4 matrices, and applies a skeleton's
 * bone tree to a pose buffer. GetStillPose fills a pose from the bone records, MirrorPose
 * exchanges left and right, and PoseSQTToGlobal builds a matrix per selected bone with BuildSQT
 * and chains it to the parent's through MatrixMultiply. The chaining relies on bones being visited
 * in index order. The scratch buffers are shared and counted: each successful AllocateBuffer needs
 * one FreeBuffer.
 */
#include "anim/jvgl4_skeleton.h"

#include "anim/jvgl4_alloc.h"
#include "base/bmath.h"

#include <cmath>
#include <cstring>

namespace JVGL4
{
void Transform::BuildSQT(float sx, float sy, float sz, float qx, float qy, float qz, float qw, float tx, float ty,
                         float tz)
{
    // The quaternion is taken as unit length and is not normalised here. A quarter turn about z,
    // (0, 0, 0.7071, 0.7071), gives z2 = 1.4142 and a first row of (0, 1, 0), so x turns into y.
    const float x2 = qx * 2.0f;
    const float y2 = qy * 2.0f;
    const float z2 = qz * 2.0f;
    const float rows[3][3] = {
        {1.0f - (qy * y2 + qz * z2), qx * y2 + qw * z2, qx * z2 - qw * y2},
        {qx * y2 - qw * z2, 1.0f - (qx * x2 + qz * z2), qy * z2 + qw * x2},
        {qx * z2 + qw * y2, qy * z2 - qw * x2, 1.0f - (qx * x2 + qy * y2)},
    };
    const float scale[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            At(r, c) = scale[r] * rows[r][c];
        At(r, 3) = 0.0f;
    }
    At(3, 0) = tx;
    At(3, 1) = ty;
    At(3, 2) = tz;
    At(3, 3) = 1.0f;
}

void Transform::ExtractQuatTrans(Vector4 *q, Vector4 *t) const
{
    const float m00 = At(0, 0), m11 = At(1, 1), m22 = At(2, 2);
    const float trace = m00 + m11 + m22;
    // For a pure rotation trace + 1 equals 4 * w * w, so s is twice w. The identity has trace 3,
    // which gives s = 2 and w = 1.
    if (trace > 0.0f)
    {
        const float s = sqrtf(trace + 1.0f);
        const float f = 0.5f / s;
        q->w = s * 0.5f;
        q->x = (At(1, 2) - At(2, 1)) * f;
        q->y = (At(2, 0) - At(0, 2)) * f;
        q->z = (At(0, 1) - At(1, 0)) * f;
    }
    else
    {
        // Here w is small or zero and dividing by it would lose precision, so the largest diagonal
        // element picks the component to solve first. A half turn about y has the diagonal (-1, 1,
        // -1): branch 1, s = 2, y = 1 and w = 0.
        int branch = 0;
        if (m11 > m00)
            branch = m22 > m11 ? 2 : 1;
        else
            branch = m22 > m00 ? 2 : 0;
        float s = 0.0f;
        if (branch == 0)
            s = sqrtf(m00 - (m11 + m22) + 1.0f);
        else if (branch == 1)
            s = sqrtf(m11 - (m22 + m00) + 1.0f);
        else
            s = sqrtf(m22 - (m00 + m11) + 1.0f);
        const float f = s != 0.0f ? 0.5f / s : 0.0f;
        if (branch == 0)
        {
            q->x = s * 0.5f;
            q->w = (At(1, 2) - At(2, 1)) * f;
            q->y = (At(0, 1) + At(1, 0)) * f;
            q->z = (At(0, 2) + At(2, 0)) * f;
        }
        else if (branch == 1)
        {
            q->y = s * 0.5f;
            q->w = (At(2, 0) - At(0, 2)) * f;
            q->x = (At(1, 0) + At(0, 1)) * f;
            q->z = (At(1, 2) + At(2, 1)) * f;
        }
        else
        {
            q->z = s * 0.5f;
            q->w = (At(0, 1) - At(1, 0)) * f;
            q->x = (At(2, 0) + At(0, 2)) * f;
            q->y = (At(2, 1) + At(1, 2)) * f;
        }
    }
    t->x = At(3, 0);
    t->y = At(3, 1);
    t->z = At(3, 2);
    t->w = At(3, 3);
}

void Transform::PostMult(const Transform &b)
{
    Matrix4 a;
    Matrix4 bm;
    Matrix4 out;
    // MultMatrix writes its output while still reading its inputs, so the product is formed in a
    // separate matrix first.
    memcpy(a.m, m, sizeof(m));
    memcpy(bm.m, b.m, sizeof(m));
    MultMatrix(&a, &bm, &out);
    memcpy(m, out.m, sizeof(m));
}

void MultMatrix(const Matrix4 *a, const Matrix4 *b, Matrix4 *out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[r * 4 + k] * b->m[k * 4 + c];
            out->m[r * 4 + c] = sum;
        }
}
} // namespace JVGL4

namespace JVGL4Anim
{
// Whatever is installed here must allow out to be b, because PoseSQTToGlobal passes the same
// matrix as both.
void (*MatrixMultiply)(Transform *out, const Transform *a, const Transform *b) = MtxMult;
ScratchBuffer ScratchBufferHelper::mScratchBuffers[3];

void MtxMult(Transform *out, const Transform *a, const Transform *b)
{
    bMatrix4 ma;
    bMatrix4 mb;
    bMatrix4 product;
    static_assert(sizeof(bMatrix4) == sizeof(Transform), "a transform is a base-library matrix");
    memcpy(&ma, a->m, sizeof(ma));
    memcpy(&mb, b->m, sizeof(mb));
    bMulMatrix(&product, &ma, &mb);
    memcpy(out->m, &product, sizeof(product));
}

namespace
{
float *BonePose(float *pose, int bone)
{
    return pose + bone * PoseBufferLengthPerBone;
}

// Mirrored across the bone-local z = 0 plane.
void MirrorInto(const float *from, float *to)
{
    // Read in full before the first write, because a bone that is its own partner is mirrored onto
    // itself.
    const float q[4] = {from[POSE_Q], from[POSE_Q + 1], from[POSE_Q + 2], from[POSE_Q + 3]};
    const float t[3] = {from[POSE_T], from[POSE_T + 1], from[POSE_T + 2]};
    to[POSE_Q] = -q[0];
    to[POSE_Q + 1] = -q[1];
    to[POSE_Q + 2] = q[2];
    to[POSE_Q + 3] = q[3];
    to[POSE_T] = t[0];
    to[POSE_T + 1] = t[1];
    to[POSE_T + 2] = -t[2];
}
} // namespace

void Skeleton::GetStillPose(float *pose, const BoneMask *mask) const
{
    const beF32 *invScales = mInvBoneScales;
    for (int i = 0; i < NumBones(); ++i)
    {
        if (!BoneSelected(mask, i))
            continue;
        const BoneData &bone = Bone(i);
        float *p = BonePose(pose, i);
        for (int k = 0; k < 3; ++k)
            p[POSE_S + k] = bone.mS[k].Get();
        p[POSE_INV_SCALE] = invScales != nullptr ? invScales[i].Get() : 1.0f;
        for (int k = 0; k < 4; ++k)
            p[POSE_Q + k] = bone.mQ[k].Get();
        for (int k = 0; k < 3; ++k)
            p[POSE_T + k] = bone.mT[k].Get();
        p[POSE_T_W] = 1.0f;
    }
}

void Skeleton::MirrorPose(float *source, float *target, bool local, const BoneMask *mask) const
{
    const int count = NumBones();
    for (int i = 0; i < count; ++i)
    {
        if (!BoneSelected(mask, i))
            continue;
        const int j = Bone(i).mLeftRightIdx.Get();
        if (j < 0 || j >= count)
            continue; // a partner outside the skeleton has nowhere to go
        if (source != target)
        {
            const float *from = BonePose(source, i);
            float *to = BonePose(target, j);
            to[POSE_S] = from[POSE_S];
            to[POSE_S + 1] = from[POSE_S + 1];
            to[POSE_S + 2] = from[POSE_S + 2];
            MirrorInto(from, to);
        }
        else if (j > i)
        {
            // Both bones of a pair change in this one step, so the copy keeps bone i's values
            // until they go to j. When the loop reaches j and finds its partner i below it, no
            // branch applies; a second swap would undo the first.
            float a[PoseBufferLengthPerBone];
            memcpy(a, BonePose(source, i), sizeof(a));
            MirrorInto(BonePose(source, j), BonePose(source, i));
            MirrorInto(a, BonePose(source, j));
        }
        else if (j == i)
        {
            MirrorInto(BonePose(source, i), BonePose(source, i));
        }
    }
    if (!local && count > 0)
    {
        float *root = BonePose(target, 0);
        // Combines the root rotation with a half turn about y: (x, y, z, w) becomes (z, w, -x,
        // -y). A root at (1, 2, 3) that is its own partner was already mirrored to (1, 2, -3) and
        // ends at (-1, 2, 3).
        const float q[4] = {root[POSE_Q], root[POSE_Q + 1], root[POSE_Q + 2], root[POSE_Q + 3]};
        root[POSE_Q] = q[2];
        root[POSE_Q + 1] = q[3];
        root[POSE_Q + 2] = -q[0];
        root[POSE_Q + 3] = -q[1];
        root[POSE_T] = -root[POSE_T];
        root[POSE_T + 2] = -root[POSE_T + 2];
    }
}

// A selected bone whose parent is masked out is chained to globals[parent] as the caller left it,
// so that entry must already hold a valid matrix.
void Skeleton::PoseSQTToGlobal(float *pose, Transform *globals, const BoneMask *mask) const
{
    for (int i = 0; i < NumBones(); ++i)
    {
        if (!BoneSelected(mask, i))
            continue;
        const float *p = BonePose(pose, i);
        Transform m;
        m.BuildSQT(p[POSE_S], p[POSE_S + 1], p[POSE_S + 2], p[POSE_Q], p[POSE_Q + 1], p[POSE_Q + 2], p[POSE_Q + 3],
                   p[POSE_T], p[POSE_T + 1], p[POSE_T + 2]);
        // Column 0 gives the x that each bone axis contributes in the parent's space, so the
        // factor acts along that x before the parent's matrix is applied. Row 3 is left out, so
        // the bone's offset is not scaled by it.
        m.At(0, 0) *= p[POSE_INV_SCALE];
        m.At(1, 0) *= p[POSE_INV_SCALE];
        m.At(2, 0) *= p[POSE_INV_SCALE];
        const int parent = Bone(i).mParentIdx.Get();
        // Parents precede children; a parent index that does not would read an unset matrix.
        if (parent >= 0 && parent < i)
            MatrixMultiply(&m, &globals[parent], &m);
        globals[i] = m;
    }
}

ScratchBuffer *ScratchBuffer::GetScratchBuffer(int index)
{
    if (index < 0 || index >= 3)
        return nullptr;
    return &ScratchBufferHelper::mScratchBuffers[index];
}

void *ScratchBuffer::AllocateBuffer(unsigned int size)
{
    if (mBuffer == nullptr || mSize < size)
    {
        // The new block is obtained before the old one is freed, so a failed request leaves buffer
        // and count as they were. Growing frees the old block, and pointers from earlier, smaller
        // requests are then dead; overlapping users must ask for the largest size first.
        void *grown = JVGL4Internal::JVGL4Malloc(size, "JVGL4Anim scratch buffer");
        if (grown == nullptr)
            return nullptr;
        if (mBuffer != nullptr)
            JVGL4Internal::JVGL4Free(mBuffer, mSize);
        mBuffer = grown;
        mSize = size;
    }
    ++mRefCount;
    return mBuffer;
}

void ScratchBuffer::FreeBuffer()
{
    --mRefCount;
    if (mBuffer != nullptr && mRefCount <= 0)
    {
        JVGL4Internal::JVGL4Free(mBuffer, mSize);
        mBuffer = nullptr;
    }
}
} // namespace JVGL4Anim
