#pragma once
// Locomotion blenders: a family of cyclic clips played as one continuous motion steered by a
// weight. FnRunBlender (type 8) holds N clips ordered by speed with their phase records and
// optional velocity records; the weight's integer part picks the neighbouring pair, its fraction
// blends them; both clips advance at one blended frequency with the phase kept continuous when
// the weight changes, and each new cycle turns the root by one blended cycle's facing drift.
// FnTurnBlender (type 9) applies the scheme one level up, over run blenders it does not own.
// The run blender owns its clips' pool evaluators and pool arrays and shares scratch buffer 0;
// the turn blender shares buffer 1 (its clips use buffer 0). Main thread only.
#include "anim/jvgl4_skeleton.h"

namespace JVGL4Anim
{
using JVGL4::Vector4;

// Helpers of both blenders.
namespace Loco
{
// t brought into [start, end) by whole cycles of end - start.
float CycleTime(float t, float start, float end);
// Whole cycles between t and [start, end): 0 inside, counted up either way outside.
int ComputeCycleIdx(float t, float start, float end);
// The turn about the vertical axis from facing a to facing b (2-D vectors).
void ComputeAlignQ(const float *a, const float *b, Vector4 &q);
// Length of (v[0], v[1]).
float length(const float *v);
} // namespace Loco

class FnRunBlender : public FnAnim
{
  public:
    FnRunBlender();
    ~FnRunBlender() override;

    // Gives the blender its clips: numAnims (at least 2) data records ordered by speed, their
    // phase records, velocity records (or null) and speeds (or null); the arrays are copied. Each
    // phase record must have two frames or more and a cycle of at least one frame. Takes a use of
    // scratch buffer 0 for one pose of the skeleton. False (and nothing taken) when the clips do
    // not qualify or memory ran out. The pair is built by the first evaluation or SetWeight.
    bool Set(AnimMemoryMap *const *anims, const PhaseChan *const *phases, AnimMemoryMap *const *vels, int numAnims,
             const Skeleton *skeleton, const float *speeds = nullptr);

    void SetWeight(float weight);
    float GetFrequency() const { return mFreq; }
    float GetOffset() const { return mOffset; }
    float GetWeight() const { return mWeight; }
    int GetPairIndex() const { return mIdx; }
    int GetCycleIdx() const { return mCycleIdx; }
    const Vector4 &GetAlignQ() const { return mAlignQ; }
    // The pair's evaluator k (0 or 1), or null.
    FnAnim *GetClip(int k) const { return mFnAnims[k]; }

    void Eval(float prevTime, float currTime, float *out) override;
    bool FindMatchTime(const MatchPhaseInput &input, float &time) const override;
    bool EvalSQT(float time, float *sqt, const BoneMask *mask) override;
    bool EvalPhase(float, PhaseValue &) override { return false; }
    bool EvalVel2D(float time, float *vel) override;

    // The blended root rotation at the pair's first and last frames; false without a pair.
    bool ComputeBeginRootQ(Vector4 &q);
    bool ComputeEndRootQ(Vector4 &q);

  private:
    struct Mapped
    {
        float frame[2];
        int cycleIdx;
    };
    Mapped MapTime(float t) const;
    float LastFrame(int k) const;
    void AlignCycleBeginEnd(int cycleIdx);
    void AlignRootQ(float *sqt) const;
    void AlignVel(float *vel) const;
    bool BlendVel(float t0, float t1, float *vel);
    bool BlendFacing(float t0, float t1, float *facing);
    bool ComputeRootQ(float t0, float t1, Vector4 &q);
    void Release();

    // Pool arrays of 32-bit pointers (pool blocks are 4-byte aligned; records are game memory).
    bPtr32<AnimMemoryMap> *mAnims;
    bPtr32<const PhaseChan> *mPhases;
    bPtr32<AnimMemoryMap> *mVels;
    FnAnim *mFnAnims[2];
    FnAnim *mFnVelAnims[2];
    float mWeight;
    int mNumAnims;
    int mIdx;
    const Skeleton *mSkeleton;
    float mAlignFrame[2];
    float mCycles[2];
    float mFreq;
    float mPrevTime;
    float mOffset;
    int mCycleIdx;
    Vector4 mAlignQ;
    bool mInit;
    float *mSpeed; // the clips' speeds, for the application
};

class FnTurnBlender : public FnAnim
{
  public:
    FnTurnBlender();
    ~FnTurnBlender() override;

    // Gives the blender numAnims (at least 2) run blenders, not owned; the array is copied.
    // Takes a use of scratch buffer 1 for one pose of the skeleton. False when memory ran out.
    bool Set(FnRunBlender *const *anims, int numAnims, const Skeleton *skeleton);

    void SetWeight(float weight);
    float GetFrequency() const { return mFreq; }
    float GetOffset() const { return mOffset; }
    int GetPairIndex() const { return mIdx; }
    const Vector4 &GetAlignQ() const { return mAlignQ; }

    void Eval(float prevTime, float currTime, float *out) override;
    bool EvalSQT(float time, float *sqt, const BoneMask *mask) override;
    bool EvalPhase(float, PhaseValue &) override { return false; }
    bool EvalVel2D(float time, float *vel) override;

  private:
    struct Mapped
    {
        float time[2];
        int cycleIdx;
    };
    Mapped MapTime(float t) const;
    void AlignCycleBeginEnd(int cycleIdx);
    bool BlendFacing(bool end, float *facing);
    void AlignRootQ(float *sqt) const;
    void AlignVel(float *vel) const;
    bool BlendVel(float t0, float t1, float *vel);

    bPtr32<FnRunBlender> *mAnims;
    FnRunBlender *mFnAnims[2];
    float mWeight;
    int mNumAnims;
    int mIdx;
    const Skeleton *mSkeleton;
    float mCycles[2];
    float mOffsets[2];
    float mFreq;
    float mPrevTime;
    float mOffset;
    int mCycleIdx;
    Vector4 mAlignQ;
    bool mInit;
    int mAlignCount; // running count of the debug output
};
} // namespace JVGL4Anim
