#pragma once
// Evaluators that wrap other evaluators, none of which they own: FnPoseBlender (cross-fade over a
// window with optional root re-alignment), FnCycle (loops a time range), FnGraft (several
// animations into one output), FnPoseMirror (left for right). Created by type from the pool and
// set up through their Set functions. Main thread only.
#include "anim/jvgl4_skeleton.h"

namespace JVGL4Anim
{
class FnPoseBlender : public FnAnim
{
  public:
    FnPoseBlender();
    ~FnPoseBlender() override {}

    // Normalised lerp of rotations on the shorter arc and lerp of translations x, y, z, for the
    // first numBones bones (masked); scales and the fourth words of out are not written.
    static void Blend(int numBones, float weight, const float *from, const float *to, float *out, const BoneMask *mask);

    // From anim0 (starting at time offset0 on the blender's clock) to anim1 over
    // [startTime, startTime + duration].
    void Set(FnAnim *anim0, float offset0, FnAnim *anim1, float offset1, float startTime, float duration);
    // The two pose buffers and the skeleton that blending inside the window needs.
    void SetBuffers(const Skeleton *skeleton, float *pose0, float *pose1, bool reset0, bool reset1);
    // Re-aligns animation 1's bone `bone` (-1 for none) as M x align.
    void SetAlignment(int bone, const Transform &align);

    void Eval(float fromTime, float toTime, float *out) override;
    bool EvalSQT(float time, float *sqt, const BoneMask *mask) override;

  private:
    void Realign(float *pose) const;
    void ResetBuffer(int k, const BoneMask *mask);

    const Skeleton *mpSkel;
    float *mPose[2];
    FnAnim *mAnim[2];
    float mTimeOffset[2];
    int mAlignRootBoneIdx;
    Transform mAlignMatrix;
    float mStartTransTime;
    float mDuration;
    float mEndTransTime;
    bool mResetBuffers[2];
};

class FnCycle : public FnAnim
{
  public:
    FnCycle() : FnAnim(AnimTypeId::ANIM_CYCLE), mStartTime(0.0f), mEndTime(0.0f), mLength(0.0f), mpAnim(nullptr) {}
    ~FnCycle() override {}

    void Set(FnAnim *anim, float startTime, float endTime);
    // The time brought into [start, end] (both ends included).
    float Wrap(float time) const;

    void Eval(float fromTime, float toTime, float *out) override;
    bool EvalSQT(float time, float *sqt, const BoneMask *mask) override;
    bool EvalPhase(float time, PhaseValue &phase) override;
    bool EvalEvent(float fromTime, float toTime, EventHandler **handlers, void *userData) override;

  private:
    float mStartTime;
    float mEndTime;
    float mLength;
    FnAnim *mpAnim;
};

class FnGraft : public FnAnim
{
  public:
    FnGraft() : FnAnim(AnimTypeId::ANIM_GRAFT), mppAnim(nullptr), mNumAnims(0) {}
    ~FnGraft() override {}

    // The array stays the caller's.
    void Set(FnAnim **anims, int numAnims);
    void Eval(float fromTime, float toTime, float *out) override;

  private:
    FnAnim **mppAnim;
    int mNumAnims;
};

class FnPoseMirror : public FnAnim
{
  public:
    FnPoseMirror()
        : FnAnim(AnimTypeId::ANIM_POSEMIRROR), mpAnim(nullptr), mpSkeleton(nullptr), mpPoseBuffer(nullptr),
          mMirrorLocal(false), mMirror(true)
    {
    }
    ~FnPoseMirror() override {}

    void Set(FnAnim *anim, const Skeleton *skeleton, float *poseBuffer, bool mirrorLocal);
    void SetMirror(bool mirror) { mMirror = mirror; }

    void Eval(float fromTime, float toTime, float *out) override;
    bool EvalSQT(float time, float *sqt, const BoneMask *mask) override;

  private:
    FnAnim *mpAnim;
    const Skeleton *mpSkeleton;
    float *mpPoseBuffer;
    bool mMirrorLocal;
    bool mMirror;
};
} // namespace JVGL4Anim
