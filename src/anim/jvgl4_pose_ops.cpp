/*
 * Combines or redirects the output of other evaluators. The blender picks one animation outside
 * its transition window and mixes two pose buffers inside it; the cycle maps times into a range
 * before passing calls on; the graft runs several evaluators over one output; the mirror evaluates
 * into a side buffer and has the skeleton mirror it. The wrapped pointers are used without a null
 * test, so Set must come before evaluation.
 */
#include "anim/jvgl4_pose_ops.h"

#include <cmath>

namespace JVGL4Anim
{
namespace
{
float *BonePose(float *pose, int bone)
{
    return pose + bone * PoseBufferLengthPerBone;
}

// Rotation of `out` = the blend at w of the two rotations on the shorter arc, normalised.
void BlendRotation(float w, const float *from, const float *to, float *out)
{
    const float *a = from + POSE_Q;
    const float *b = to + POSE_Q;
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float q[4];
    // When the dot product is not positive, b is used with its sign flipped. Both signs stand for
    // the same rotation, but blending the nearer one avoids the long way round.
    for (int k = 0; k < 4; ++k)
        q[k] = d > 0.0f ? a[k] + w * (b[k] - a[k]) : a[k] - w * (b[k] + a[k]);
    const float length = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Opposing inputs can cancel to length zero; the result is then four zeros rather than a
    // division by zero.
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    for (int k = 0; k < 4; ++k)
        out[POSE_Q + k] = q[k] * inv;
}

void BlendTranslation(float w, const float *from, const float *to, float *out)
{
    for (int k = 0; k < 3; ++k)
        out[POSE_T + k] = from[POSE_T + k] + w * (to[POSE_T + k] - from[POSE_T + k]);
}
} // namespace

void FnPoseBlender::Blend(int numBones, float weight, const float *from, const float *to, float *out,
                          const BoneMask *mask)
{
    for (int i = 0; i < numBones; ++i)
    {
        if (!BoneSelected(mask, i))
            continue;
        const int at = i * PoseBufferLengthPerBone;
        // Each helper reads the values it needs before overwriting them, so out may be the same
        // buffer as from or to.
        BlendRotation(weight, from + at, to + at, out + at);
        BlendTranslation(weight, from + at, to + at, out + at);
    }
}

FnPoseBlender::FnPoseBlender()
    : FnAnim(AnimTypeId::ANIM_POSEBLENDER),
      mpSkel(nullptr), mPose{nullptr, nullptr}, mAnim{nullptr, nullptr}, mTimeOffset{0.0f, 0.0f},
      mAlignRootBoneIdx(-1), mAlignMatrix{}, mStartTransTime(0.0f), mDuration(0.0f),
      mEndTransTime(0.0f), mResetBuffers{false, false}
{
}

// Each offset is subtracted from the blender's time before an animation is called: with offset1 =
// 40, blender time 50 evaluates anim1 at 10. A duration of zero makes start and end equal, so an
// ordinary time takes one of the outer branches and the division by mDuration is not reached.
void FnPoseBlender::Set(FnAnim *anim0, float offset0, FnAnim *anim1, float offset1, float startTime, float duration)
{
    mAnim[0] = anim0;
    mAnim[1] = anim1;
    mTimeOffset[0] = offset0;
    mTimeOffset[1] = offset1;
    mStartTransTime = startTime;
    mDuration = duration;
    mEndTransTime = startTime + duration;
}

void FnPoseBlender::SetBuffers(const Skeleton *skeleton, float *pose0, float *pose1, bool reset0, bool reset1)
{
    mpSkel = skeleton;
    mPose[0] = pose0;
    mPose[1] = pose1;
    mResetBuffers[0] = reset0;
    mResetBuffers[1] = reset1;
}

void FnPoseBlender::SetAlignment(int bone, const Transform &align)
{
    mAlignRootBoneIdx = bone;
    mAlignMatrix = align;
}

// The align bone's placement becomes M x mAlignMatrix.
void FnPoseBlender::Realign(float *pose) const
{
    // Only rotation and translation are written back; the scale goes into the matrix but its slots
    // keep their values. The change is made in place, so a second call on the same pose would
    // apply the alignment twice.
    float *p = BonePose(pose, mAlignRootBoneIdx);
    Transform m;
    m.BuildSQT(p[POSE_S], p[POSE_S + 1], p[POSE_S + 2], p[POSE_Q], p[POSE_Q + 1], p[POSE_Q + 2], p[POSE_Q + 3],
               p[POSE_T], p[POSE_T + 1], p[POSE_T + 2]);
    m.PostMult(mAlignMatrix);
    JVGL4::Vector4 q;
    JVGL4::Vector4 t;
    m.ExtractQuatTrans(&q, &t);
    p[POSE_Q] = q.x;
    p[POSE_Q + 1] = q.y;
    p[POSE_Q + 2] = q.z;
    p[POSE_Q + 3] = q.w;
    p[POSE_T] = t.x;
    p[POSE_T + 1] = t.y;
    p[POSE_T + 2] = t.z;
}

// The blend reads both buffers for every selected bone, including bones an animation leaves
// unwritten. Resetting first gives those bones the still pose; with the flag off, they blend
// whatever the buffer already held.
void FnPoseBlender::ResetBuffer(int k, const BoneMask *mask)
{
    if (mResetBuffers[k] && mpSkel != nullptr)
        mpSkel->GetStillPose(mPose[k], mask);
}

bool FnPoseBlender::EvalSQT(float time, float *sqt, const BoneMask *mask)
{
    if (time <= mStartTransTime)
        return mAnim[0]->EvalSQT(time - mTimeOffset[0], sqt, mask);
    if (time >= mEndTransTime)
    {
        if (!mAnim[1]->EvalSQT(time - mTimeOffset[1], sqt, mask))
            return false;
        // The alignment still applies after the window, so the root does not jump when blending
        // ends. An unselected bone is left alone.
        if (mAlignRootBoneIdx >= 0 && BoneSelected(mask, mAlignRootBoneIdx))
            Realign(sqt);
        return true;
    }
    // Inside the window: the buffers and the skeleton must have been given.
    if (mpSkel == nullptr || mPose[0] == nullptr || mPose[1] == nullptr)
        return false;
    // For a window starting at 40 with duration 20, time 50 gives s = 0.5.
    const float s = (time - mStartTransTime) / mDuration;
    ResetBuffer(0, mask);
    ResetBuffer(1, mask);
    // sqt has not been written yet, so a failure of either animation leaves it unchanged.
    if (!mAnim[0]->EvalSQT(time - mTimeOffset[0], mPose[0], mask) ||
        !mAnim[1]->EvalSQT(time - mTimeOffset[1], mPose[1], mask))
        return false;
    for (int i = mpSkel->NumBones() - 1; i >= 0; --i)
    {
        if (!BoneSelected(mask, i))
            continue;
        const int at = i * PoseBufferLengthPerBone;
        if (i == mAlignRootBoneIdx)
        {
            // Realignment must come before both blends of this bone, since they read the corrected
            // placement from buffer 1.
            Realign(mPose[1]);
            BlendTranslation(s, mPose[0] + at, mPose[1] + at, sqt + at);
        }
        // Other bones blend rotation only; their translations and scales in sqt remain as the
        // caller left them.
        BlendRotation(s, mPose[0] + at, mPose[1] + at, sqt + at);
    }
    // Without an align bone, bone 0 is treated as the root and is the one whose translation
    // blends.
    if (mAlignRootBoneIdx == -1 && mpSkel->NumBones() > 0 && BoneSelected(mask, 0))
        BlendTranslation(s, mPose[0], mPose[1], sqt);
    return true;
}

// Follows the same three cases as EvalSQT, chosen by toTime alone and without a mask. There is no
// result to report, so a missing skeleton or buffer inside the window simply leaves out unwritten.
void FnPoseBlender::Eval(float fromTime, float toTime, float *out)
{
    if (toTime <= mStartTransTime)
    {
        mAnim[0]->Eval(fromTime - mTimeOffset[0], toTime - mTimeOffset[0], out);
        return;
    }
    if (toTime >= mEndTransTime)
    {
        mAnim[1]->Eval(fromTime - mTimeOffset[1], toTime - mTimeOffset[1], out);
        if (mAlignRootBoneIdx >= 0)
            Realign(out);
        return;
    }
    if (mpSkel == nullptr || mPose[0] == nullptr || mPose[1] == nullptr)
        return;
    const float s = (toTime - mStartTransTime) / mDuration;
    ResetBuffer(0, nullptr);
    ResetBuffer(1, nullptr);
    mAnim[0]->Eval(fromTime - mTimeOffset[0], toTime - mTimeOffset[0], mPose[0]);
    mAnim[1]->Eval(fromTime - mTimeOffset[1], toTime - mTimeOffset[1], mPose[1]);
    for (int i = mpSkel->NumBones() - 1; i >= 0; --i)
    {
        const int at = i * PoseBufferLengthPerBone;
        if (i == mAlignRootBoneIdx)
        {
            Realign(mPose[1]);
            BlendTranslation(s, mPose[0] + at, mPose[1] + at, out + at);
        }
        BlendRotation(s, mPose[0] + at, mPose[1] + at, out + at);
    }
    if (mAlignRootBoneIdx == -1 && mpSkel->NumBones() > 0)
        BlendTranslation(s, mPose[0], mPose[1], out);
}

void FnCycle::Set(FnAnim *anim, float startTime, float endTime)
{
    mpAnim = anim;
    mStartTime = startTime;
    mEndTime = endTime;
    mLength = endTime - startTime;
}

// For a range of 10 to 30, time 75 is 45 past the end; two whole lengths drop out and 15 is
// returned. Time 5 counts back from the end to 25. Time 30 stays 30, but 50 gives 10. A length of
// zero or less turns wrapping off.
float FnCycle::Wrap(float t) const
{
    if (t > mEndTime && mLength > 0.0f)
    {
        const float over = t - mEndTime;
        const float k = truncf(over / mLength);
        return mStartTime + (over - k * mLength);
    }
    if (t < mStartTime && mLength > 0.0f)
    {
        const float under = mStartTime - t;
        const float k = truncf(under / mLength);
        return mEndTime - (under - k * mLength);
    }
    return t;
}

void FnCycle::Eval(float fromTime, float toTime, float *out)
{
    // The two times wrap separately: in a range of 10 to 30, a step from 28 to 32 is passed on as
    // 28 to 12.
    mpAnim->Eval(Wrap(fromTime), Wrap(toTime), out);
}

bool FnCycle::EvalSQT(float time, float *sqt, const BoneMask *mask)
{
    return mpAnim->EvalSQT(Wrap(time), sqt, mask);
}

bool FnCycle::EvalPhase(float time, PhaseValue &phase)
{
    return mpAnim->EvalPhase(Wrap(time), phase);
}

bool FnCycle::EvalEvent(float fromTime, float toTime, EventHandler **handlers, void *userData)
{
    return mpAnim->EvalEvent(Wrap(fromTime), Wrap(toTime), handlers, userData);
}

void FnGraft::Set(FnAnim **anims, int numAnims)
{
    mppAnim = anims;
    mNumAnims = numAnims;
}

void FnGraft::Eval(float fromTime, float toTime, float *out)
{
    // Evaluators run in array order on the same output, so where two write the same slot the later
    // one wins. Only the pointer to the array is kept, so the array must outlive its use here.
    for (int i = 0; i < mNumAnims; ++i)
        mppAnim[i]->Eval(fromTime, toTime, out);
}

// Leaves mMirror as it was; it starts true, and SetMirror switches to plain pass-through, which
// needs neither the skeleton nor the buffer.
void FnPoseMirror::Set(FnAnim *anim, const Skeleton *skeleton, float *poseBuffer, bool mirrorLocal)
{
    mpAnim = anim;
    mpSkeleton = skeleton;
    mpPoseBuffer = poseBuffer;
    mMirrorLocal = mirrorLocal;
}

void FnPoseMirror::Eval(float fromTime, float toTime, float *out)
{
    if (!mMirror)
    {
        mpAnim->Eval(fromTime, toTime, out);
        return;
    }
    // The unmirrored pose goes to the side buffer so that out receives only the mirrored result.
    mpAnim->Eval(fromTime, toTime, mpPoseBuffer);
    mpSkeleton->MirrorPose(mpPoseBuffer, out, mMirrorLocal, nullptr);
}

bool FnPoseMirror::EvalSQT(float time, float *sqt, const BoneMask *mask)
{
    if (!mMirror)
        return mpAnim->EvalSQT(time, sqt, mask);
    const bool ok = mpAnim->EvalSQT(time, mpPoseBuffer, mask);
    // On failure nothing is mirrored and sqt keeps its contents.
    if (ok)
        mpSkeleton->MirrorPose(mpPoseBuffer, sqt, mMirrorLocal, mask);
    return ok;
}
} // namespace JVGL4Anim
