/*
 * Blends locomotion clips two at a time: a run blender mixes neighbouring clips of a list, and a
 * turn blender mixes neighbouring run blenders the same way. SetWeight picks the pair and retunes
 * a shared frequency without a jump in phase. An evaluation then maps its time into both members,
 * blends their poses or velocities, and turns the result by a rotation accumulated from cycle to
 * cycle. Set must succeed first. Pose and velocity calls share the last time, the cycle count and
 * that rotation, so their order matters.
 */
#include "anim/jvgl4_loco_blend.h"

#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_phase_chan.h"
#include "anim/jvgl4_pose_ops.h"
#include "base/bprintf.h"

#include <cmath>
#include <cstring>
#include <new>

namespace JVGL4Anim
{
namespace
{
constexpr Vector4 kIdentityQ = {0.0f, 0.0f, 0.0f, 1.0f};

// a x b (Hamilton product, a on the left).
Vector4 QuatMult(const Vector4 &a, const Vector4 &b)
{
    return Vector4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                   a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector4 RootQ(const float *pose)
{
    return Vector4{pose[POSE_Q], pose[POSE_Q + 1], pose[POSE_Q + 2], pose[POSE_Q + 3]};
}

// q0 towards q1 by w on the shorter arc, normalised.
Vector4 BlendQ(const Vector4 &q0, const Vector4 &q1, float w)
{
    // q and -q are the same rotation, so a dot product of 0 or less blends towards -q1. A blend of
    // length 0 gives a zero quaternion instead of a division by zero.
    const float dot = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    Vector4 q = dot > 0.0f ? Vector4{q0.x + w * (q1.x - q0.x), q0.y + w * (q1.y - q0.y), q0.z + w * (q1.z - q0.z),
                                     q0.w + w * (q1.w - q0.w)}
                           : Vector4{q0.x - w * (q1.x + q0.x), q0.y - w * (q1.y + q0.y), q0.z - w * (q1.z + q0.z),
                                     q0.w - w * (q1.w + q0.w)};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    return Vector4{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

// The root's y axis turned by q, on the ground plane.
void FacingOf(const Vector4 &q, float *facing)
{
    // The x and z of the turned axis, not normalised. An axis left upright gives (0, 0), which
    // ComputeAlignQ takes as no facing.
    facing[0] = 2.0f * (q.x * q.y - q.w * q.z);
    facing[1] = 2.0f * (q.y * q.z + q.w * q.x);
}

void RotateRootBy(const Vector4 &align, float *sqt)
{
    const Vector4 q = QuatMult(align, RootQ(sqt));
    sqt[POSE_Q] = q.x;
    sqt[POSE_Q + 1] = q.y;
    sqt[POSE_Q + 2] = q.z;
    sqt[POSE_Q + 3] = q.w;
}

// (v[0], 0, v[1]) as a row vector through the rotation of align.
void RotateVelBy(const Vector4 &align, float *vel)
{
    JVGL4::Transform m;
    m.BuildSQT(1.0f, 1.0f, 1.0f, align.x, align.y, align.z, align.w, 0.0f, 0.0f, 0.0f);
    const float x = vel[0];
    const float z = vel[1];
    vel[0] = x * m.At(0, 0) + z * m.At(2, 0);
    vel[1] = x * m.At(0, 2) + z * m.At(2, 2);
}

// Velocity blend: direction from the blended vectors, speed from the blended speeds.
void BlendVelocities(const float *vel0, const float *vel1, float w, float *vel)
{
    // Averaging alone would slow the root where directions differ: (2, 0) and (0, 2) at w = 0.5
    // give (1, 1), speed 1.41, which is scaled back to speed 2. Velocities that cancel out stay at
    // 0.
    vel[0] = (1.0f - w) * vel0[0] + w * vel1[0];
    vel[1] = (1.0f - w) * vel0[1] + w * vel1[1];
    const float len = Loco::length(vel);
    if (len != 0.0f)
    {
        const float scale = ((1.0f - w) * Loco::length(vel0) + w * Loco::length(vel1)) / len;
        vel[0] *= scale;
        vel[1] *= scale;
    }
}

// A pair's new blend frequency for weight w, with the offset that keeps the phase
// (t + offset) x frequency at the last evaluated time.
void KeepPhase(float w, const float *cycles, float prevTime, float &offset, float &freq)
{
    // Frequencies are blended, not cycle lengths: cycles of 20 and 30 at w = 0.5 give 1/40 + 1/60
    // = 1/24. Coming from 1/20 at time 12 with offset 0, the phase is 0.6; the new offset is 1.2 x
    // 12 - 12 = 2.4, and 14.4 / 24 is 0.6 again. The offset needs the old freq, so it is set
    // first.
    const float f = w / cycles[1] + (1.0f - w) / cycles[0];
    offset = (freq / f) * (prevTime + offset) - prevTime;
    freq = f;
}

// The pair's poses at times[0] and times[1] blended by w into sqt, the second made in pose.
bool EvalPairSQT(FnAnim *a0, FnAnim *a1, const float *times, float w, const Skeleton *skeleton, float *pose, float *sqt)
{
    // sqt must not be the buffer passed as pose, since it holds the first pose while the second is
    // made there. At weight 0 the second evaluator does not run, so its state does not move on.
    skeleton->GetStillPose(sqt, nullptr);
    if (!a0->EvalSQT(times[0], sqt, nullptr))
        return false;
    if (w != 0.0f)
    {
        skeleton->GetStillPose(pose, nullptr);
        if (!a1->EvalSQT(times[1], pose, nullptr))
            return false;
        FnPoseBlender::Blend(skeleton->NumBones(), w, sqt, pose, sqt, nullptr);
    }
    return true;
}

// The pair's velocities at t0 and t1 blended by w; the second is not asked for at weight 0.
bool EvalPairVel(FnAnim *a0, FnAnim *a1, float t0, float t1, float w, float *vel)
{
    float vel0[2];
    if (a0 == nullptr || !a0->EvalVel2D(t0, vel0))
        return false;
    if (w == 0.0f)
    {
        vel[0] = vel0[0];
        vel[1] = vel0[1];
        return true;
    }
    float vel1[2];
    if (a1 == nullptr || !a1->EvalVel2D(t1, vel1))
        return false;
    BlendVelocities(vel0, vel1, w, vel);
    return true;
}

// True on the first evaluation, which starts the count at -1 whatever its cycle: the next one
// turns once. Kept as the clips' alignment was authored against it.
bool StartCycleCount(bool &init, int &cycleIdx, Vector4 &align)
{
    if (init)
        return false;
    init = true;
    // ComputeCycleIdx gives no negative count, so -1 differs from whatever comes next and the
    // second evaluation adds a turn even within the same cycle.
    cycleIdx = -1;
    align = kIdentityQ;
    return true;
}

// Adds one cycle's turn, from the facing at its start (a) to that at its end (b), to align; a cycle
// backwards adds the inverse turn.
void AddCycleTurn(const float *a, const float *b, bool backwards, Vector4 &align)
{
    Vector4 q;
    Loco::ComputeAlignQ(a, b, q);
    // ComputeAlignQ turns about y only, so flipping y alone gives the inverse.
    if (backwards)
        q.y = -q.y;
    align = QuatMult(q, align);
}

// The pair of a weight: w = the weight truncated, kept within 0 to n - 2.
int PairOf(float weight, int n)
{
    int w = 0;
    // With n = 3, weight 1.4 gives pair 1, and so do 2 and 2.7, because pair 2 would need a fourth
    // entry. NaN passes neither test and gives pair 0.
    if (weight >= static_cast<float>(n - 1))
        w = n - 2;
    else if (weight > 0.0f)
        w = static_cast<int>(weight);
    return w;
}

// Moves a pair of evaluators made from records[] to lower index w (the old one at `from`):
// the one shared with the old pair is kept, the others deleted and made.
void MovePair(FnAnim **pair, const bPtr32<AnimMemoryMap> *records, int from, int w)
{
    // Going from pair 1 to pair 2 deletes clip 1, shifts clip 2 down and makes only clip 3. The
    // delete must come before the shift overwrites its pointer.
    if (w == from + 1)
    {
        MemoryPoolManager::DeleteFnAnim(pair[0]);
        pair[0] = pair[1];
        pair[1] = nullptr;
    }
    else if (w == from - 1)
    {
        MemoryPoolManager::DeleteFnAnim(pair[1]);
        pair[1] = pair[0];
        pair[0] = nullptr;
    }
    else if (w != from)
    {
        for (int k = 0; k < 2; ++k)
        {
            MemoryPoolManager::DeleteFnAnim(pair[k]);
            pair[k] = nullptr;
        }
    }
    for (int k = 0; k < 2; ++k)
        if (pair[k] == nullptr)
            pair[k] = MemoryPoolManager::NewFnAnim(records[w + k]);
}

void *Scratch(int index)
{
    return ScratchBuffer::GetScratchBuffer(index)->GetBuffer();
}

unsigned int PoseBytes(const Skeleton *skeleton)
{
    return static_cast<unsigned int>(skeleton->NumBones()) * PoseBufferLengthPerBone * sizeof(float);
}

// A pool array of 32-bit pointers to from[0] to from[n - 1].
template <typename T>
bPtr32<T> *PoolPointers(T *const *from, int n)
{
    // Four bytes an entry, as a bPtr32 holds a 32-bit address. Only pointers are copied, so what
    // they point to must outlive the blender's use of it.
    auto *to = static_cast<bPtr32<T> *>(MemoryPoolManager::NewBlock(static_cast<unsigned int>(n) * 4));
    if (to != nullptr)
        for (int i = 0; i < n; ++i)
            new (to + i) bPtr32<T>(from[i]);
    return to;
}

float *PoolFloats(const float *from, int n)
{
    auto *to = static_cast<float *>(MemoryPoolManager::NewBlock(static_cast<unsigned int>(n) * sizeof(float)));
    if (to != nullptr)
        memcpy(to, from, static_cast<size_t>(n) * sizeof(float));
    return to;
}
} // namespace

float Loco::CycleTime(float t, float start, float end)
{
    const float L = end - start;
    if (!(L > 0.0f) || !std::isfinite(t))
        return start;
    if (t >= start && t < end)
        return t;
    // In a range of 0 to 10, time 23 gives 13 - 10 = 3, and time -3 gives 10 - 3 = 7 below. A time
    // a whole number of lengths before start, such as -10, gives end itself.
    if (t >= end)
        return start + ((t - end) - std::trunc((t - end) / L) * L);
    return end - ((start - t) - std::trunc((start - t) / L) * L);
}

int Loco::ComputeCycleIdx(float t, float start, float end)
{
    const float L = end - start;
    if (!(L > 0.0f) || !std::isfinite(t) || (t >= start && t < end))
        return 0;
    // Counts beyond a billion cycles are not told apart.
    const float k = t >= end ? std::trunc((t - end) / L) + 1.0f : std::trunc((start - t) / L);
    // Converting a float beyond the range of int is undefined, hence the cap before the cast. In a
    // range of 0 to 10, time 25 gives trunc(1.5) + 1 = 2.
    return k < 1e9f ? static_cast<int>(k) : 1000000000;
}

void Loco::ComputeAlignQ(const float *a, const float *b, Vector4 &q)
{
    const float lengths = length(a) * length(b);
    if (!(lengths > 0.0f))
    {
        q = kIdentityQ; // no facing to turn from or to
        return;
    }
    const float c = (a[0] * b[0] + a[1] * b[1]) / lengths;
    // Rounding can put the cosine just past 1 or -1: the square roots need h within [0, 1].
    float h = (c + 1.0f) * 0.5f;
    h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
    // h is the squared cosine of half the angle, so no trigonometric call is needed. From (1, 0)
    // to (0, 1) the cosine is 0, h is 0.5 and both roots are 0.707; the cross product below is 1,
    // so y becomes -0.707.
    q = Vector4{0.0f, std::sqrt(1.0f - h), 0.0f, std::sqrt(h)};
    if (a[0] * b[1] - a[1] * b[0] > 0.0f)
        q.y = -q.y;
}

float Loco::length(const float *v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1]);
}

// An mIdx of -100 means no pair is chosen. It is never next to a valid index, so MovePair makes
// both evaluators afresh instead of shifting one.
FnRunBlender::FnRunBlender()
    : FnAnim(AnimTypeId::ANIM_RUNBLENDER), mAnims(nullptr), mPhases(nullptr),
      mVels(nullptr), mFnAnims{nullptr, nullptr}, mFnVelAnims{nullptr, nullptr}, mWeight(0.0f), mNumAnims(0),
      mIdx(-100), mSkeleton(nullptr), mAlignFrame{0.0f, 0.0f}, mCycles{0.0f, 0.0f}, mFreq(1.0f), mPrevTime(0.0f),
      mOffset(0.0f), mCycleIdx(-100), mAlignQ(kIdentityQ), mInit(false), mSpeed(nullptr)
{
}

FnRunBlender::~FnRunBlender()
{
    Release();
}

void FnRunBlender::Release()
{
    for (int k = 0; k < 2; ++k)
    {
        MemoryPoolManager::DeleteFnAnim(mFnAnims[k]);
        MemoryPoolManager::DeleteFnAnim(mFnVelAnims[k]);
        mFnAnims[k] = mFnVelAnims[k] = nullptr;
    }
    // Set raises mNumAnims only once scratch buffer 0 is allocated, so the buffer is given back
    // once per successful Set and not after a failed one. The test must come before mNumAnims is
    // cleared.
    if (mNumAnims > 0)
        ScratchBuffer::GetScratchBuffer(0)->FreeBuffer();
    MemoryPoolManager::DeleteBlock(mAnims);
    MemoryPoolManager::DeleteBlock(mPhases);
    MemoryPoolManager::DeleteBlock(mVels);
    MemoryPoolManager::DeleteBlock(mSpeed);
    mAnims = nullptr;
    mPhases = nullptr;
    mVels = nullptr;
    mSpeed = nullptr;
    mNumAnims = 0;
    mIdx = -100;
}

bool FnRunBlender::Set(AnimMemoryMap *const *anims, const PhaseChan *const *phases, AnimMemoryMap *const *vels,
                       int numAnims, const Skeleton *skeleton, const float *speeds)
{
    // The old clips go first, so a refused Set leaves the blender empty and its evaluations return
    // false. The skeleton is kept by pointer, while the speeds are copied.
    Release();
    if (numAnims < 2 || anims == nullptr || phases == nullptr || skeleton == nullptr)
        return false;
    for (int i = 0; i < numAnims; ++i)
    {
        // The frequency divides by the cycle, the cycle time by the clip's length.
        const PhaseChan *p = phases[i];
        if (p == nullptr || anims[i] == nullptr || p->mNumFrames.Get() < 2 || p->mCycles[0] + p->mCycles[1] == 0 ||
            (vels != nullptr && vels[i] == nullptr))
            return false;
    }
    mAnims = PoolPointers(anims, numAnims);
    mPhases = PoolPointers(phases, numAnims);
    mVels = vels != nullptr ? PoolPointers(vels, numAnims) : nullptr;
    mSpeed = speeds != nullptr ? PoolFloats(speeds, numAnims) : nullptr;
    if (mAnims == nullptr || mPhases == nullptr || (vels != nullptr && mVels == nullptr) ||
        (speeds != nullptr && mSpeed == nullptr) ||
        ScratchBuffer::GetScratchBuffer(0)->AllocateBuffer(PoseBytes(skeleton)) == nullptr)
    {
        Release();
        return false;
    }
    mNumAnims = numAnims;
    mSkeleton = skeleton;
    mWeight = 0.0f;
    mFreq = 1.0f;
    mPrevTime = 0.0f;
    mOffset = 0.0f;
    mCycleIdx = -100;
    mInit = false;
    mAlignQ = kIdentityQ;
    return true;
}

void FnRunBlender::SetWeight(float weight)
{
    if (mNumAnims < 2)
        return;
    const int w = PairOf(weight, mNumAnims);
    mWeight = weight - static_cast<float>(w); // not clamped: outside 0 to N - 1 the pair extrapolates
    // A missing first evaluator forces a new attempt even when the pair is unchanged.
    if (w != mIdx || mFnAnims[0] == nullptr)
    {
        MovePair(mFnAnims, mAnims, mIdx, w);
        if (mVels != nullptr)
            MovePair(mFnVelAnims, mVels, mIdx, w);
        for (int k = 0; k < 2; ++k)
        {
            const PhaseChan *p = mPhases[w + k];
            // This clip's frame at phase 0, to which MapTime adds the distance travelled. A start
            // time of 3 and a first cycle entry of 24 give 3 when kLeft is set and 27 when it is
            // clear.
            mAlignFrame[k] = static_cast<float>(p->mStartTime.Get()) +
                             ((p->mFlag & PhaseChan::kLeft) == 0 ? static_cast<float>(p->mCycles[0]) : 0.0f);
            // The mean of the clip's two cycle entries: 25 and 26 give 51 x 0.5 = 25.5 frames. Set
            // refuses a sum of 0 because KeepPhase divides by this.
            mCycles[k] = static_cast<float>((p->mCycles[0] + p->mCycles[1]) % 512) * 0.5f;
        }
        mIdx = w;
    }
    // Needed on each call, as the weight changes the frequency even within one pair. Before the
    // first evaluation the time and offset are 0, so the offset stays 0.
    KeepPhase(mWeight, mCycles, mPrevTime, mOffset, mFreq);
}

float FnRunBlender::LastFrame(int k) const
{
    return static_cast<float>(mPhases[mIdx + k]->mNumFrames.Get() - 1);
}

FnRunBlender::Mapped FnRunBlender::MapTime(float t) const
{
    // Both clips share the phase mFreq x tp: with cycles of 20 and 30 and a frequency of 1/24, tp
    // = 12 puts them 10 and 15 frames past their align frames, each half a cycle on. The cycle
    // count follows the first clip alone.
    const float tp = t + mOffset;
    Mapped m;
    const float unwrapped0 = mAlignFrame[0] + mFreq * mCycles[0] * tp;
    m.cycleIdx = Loco::ComputeCycleIdx(unwrapped0, 0.0f, LastFrame(0));
    m.frame[0] = Loco::CycleTime(unwrapped0, 0.0f, LastFrame(0));
    m.frame[1] = Loco::CycleTime(mAlignFrame[1] + mFreq * mCycles[1] * tp, 0.0f, LastFrame(1));
    return m;
}

void FnRunBlender::Eval(float, float currTime, float *out)
{
    EvalSQT(currTime, out, nullptr);
}

bool FnRunBlender::EvalSQT(float time, float *sqt, const BoneMask *)
{
    if (mNumAnims < 2)
        return false;
    mPrevTime = time;
    if (mFnAnims[0] == nullptr)
        SetWeight(0.0f);
    if (mFnAnims[0] == nullptr || mFnAnims[1] == nullptr)
        return false;
    const Mapped m = MapTime(time);
    if (!EvalPairSQT(mFnAnims[0], mFnAnims[1], m.frame, mWeight, mSkeleton, static_cast<float *>(Scratch(0)), sqt))
        return false;
    // Must follow the pose blend: at a change of cycle it samples facings through scratch buffer
    // 0, overwriting the second pose, which sqt has taken in by now. Updating the turn before
    // applying it gives it to the first pose of the new cycle.
    AlignCycleBeginEnd(m.cycleIdx);
    AlignRootQ(sqt);
    return true;
}

// t0 and t1 are clip frames, not blender times, and the result leaves out mAlignQ. Both clips use
// the same buffer, so the first rotation is copied out before the second clip is evaluated.
bool FnRunBlender::ComputeRootQ(float t0, float t1, Vector4 &q)
{
    if (mFnAnims[0] == nullptr || mFnAnims[1] == nullptr)
        return false;
    auto *pose = static_cast<float *>(Scratch(0));
    mSkeleton->GetStillPose(pose, nullptr);
    if (!mFnAnims[0]->EvalSQT(t0, pose, nullptr))
        return false;
    const Vector4 q0 = RootQ(pose);
    if (mWeight == 0.0f)
    {
        q = q0;
        return true;
    }
    mSkeleton->GetStillPose(pose, nullptr);
    if (!mFnAnims[1]->EvalSQT(t1, pose, nullptr))
        return false;
    q = BlendQ(q0, RootQ(pose), mWeight);
    return true;
}

bool FnRunBlender::BlendFacing(float t0, float t1, float *facing)
{
    Vector4 q;
    if (!ComputeRootQ(t0, t1, q))
        return false;
    FacingOf(q, facing);
    return true;
}

bool FnRunBlender::ComputeBeginRootQ(Vector4 &q)
{
    return ComputeRootQ(0.0f, 0.0f, q);
}

bool FnRunBlender::ComputeEndRootQ(Vector4 &q)
{
    // The null test comes first because LastFrame indexes mPhases with mIdx, which is -100 until a
    // pair is chosen.
    return mFnAnims[0] != nullptr && ComputeRootQ(LastFrame(0), LastFrame(1), q);
}

void FnRunBlender::AlignCycleBeginEnd(int cycleIdx)
{
    // A clip that ends 30 degrees away from its starting facing would snap back on wrapping;
    // adding those 30 degrees to mAlignQ carries the heading on. Once started, a pose and a
    // velocity call within the same cycle add its turn only once, as they share the count.
    if (StartCycleCount(mInit, mCycleIdx, mAlignQ) || cycleIdx == mCycleIdx)
        return;
    float a[2];
    float b[2];
    if (BlendFacing(0.0f, 0.0f, a) && BlendFacing(LastFrame(0), LastFrame(1), b))
        AddCycleTurn(a, b, mCycleIdx - 1 == cycleIdx, mAlignQ);
    mCycleIdx = cycleIdx;
}

void FnRunBlender::AlignRootQ(float *sqt) const
{
    RotateRootBy(mAlignQ, sqt);
}

void FnRunBlender::AlignVel(float *vel) const
{
    RotateVelBy(mAlignQ, vel);
}

bool FnRunBlender::BlendVel(float t0, float t1, float *vel)
{
    return EvalPairVel(mFnVelAnims[0], mFnVelAnims[1], t0, t1, mWeight, vel);
}

bool FnRunBlender::EvalVel2D(float time, float *vel)
{
    if (mVels == nullptr || mNumAnims < 2)
        return false;
    mPrevTime = time;
    if (mFnVelAnims[0] == nullptr)
        SetWeight(0.0f);
    const Mapped m = MapTime(time);
    if (!BlendVel(m.frame[0], m.frame[1], vel))
        return false;
    AlignCycleBeginEnd(m.cycleIdx);
    AlignVel(vel);
    return true;
}

bool FnRunBlender::FindMatchTime(const MatchPhaseInput &input, float &time) const
{
    float span = 2.0f * (mCycles[0] + mWeight * (mCycles[1] - mCycles[0]));
    // Cycles are at most 255 frames: an extrapolated weight cannot ask for more samples.
    span = span > 0.0f ? (span < 1024.0f ? span : 1024.0f) : 0.0f;
    // One sample per frame over two blended cycles: 20 and 30 at weight 0.5 give 2 x 25 = 50. A
    // search length of 10.5 cuts that to 11. With no clips set the cycles are 0, so n is 0 and the
    // answer is time 0.
    int n = static_cast<int>(span);
    if (input.mSearchLength > 0.0f && input.mSearchLength < static_cast<float>(n))
        n = static_cast<int>(input.mSearchLength) + 1;
    // The blender's own phase (which it does not give: the samples keep their start value).
    auto *self = const_cast<FnRunBlender *>(this);
    PhaseValue value{0.0f};
    float prev = 0.0f;
    if (n > 0)
    {
        self->EvalPhase(0.0f, value);
        prev = value.mAngle;
    }
    int best = 0;
    float bestDistance = std::fabs(input.mAngle - prev);
    for (int i = 1; i < n; ++i)
    {
        self->EvalPhase(static_cast<float>(i), value);
        const float p = value.mAngle;
        // Takes the first rising step that brackets the angle; a negative mDAngle passes only
        // where the samples stand still. Samples of 40 at frame 3 and 50 at frame 4 put a wanted
        // 43 at 3.3.
        if (prev <= input.mAngle && input.mAngle <= p && (p - prev) * input.mDAngle >= 0.0f)
        {
            time = p == prev ? static_cast<float>(i - 1) + 0.5f
                             : static_cast<float>(i - 1) + (input.mAngle - prev) / (p - prev);
            return true;
        }
        const float distance = std::fabs(input.mAngle - p);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
        prev = p;
    }
    // With no bracketing step the nearest sample is the answer, so the method returns true either
    // way.
    time = static_cast<float>(best);
    return true;
}

FnTurnBlender::FnTurnBlender()
    : FnAnim(AnimTypeId::ANIM_TURNBLENDER), mAnims(nullptr), mFnAnims{nullptr, nullptr}, mWeight(0.0f), mNumAnims(0),
      mIdx(-100), mSkeleton(nullptr), mCycles{0.0f, 0.0f}, mOffsets{0.0f, 0.0f}, mFreq(1.0f), mPrevTime(0.0f),
      mOffset(0.0f), mCycleIdx(-100), mAlignQ(kIdentityQ), mInit(false), mAlignCount(0)
{
}

FnTurnBlender::~FnTurnBlender()
{
    // Scratch buffer 1 is held while mNumAnims is above 0. Only the pointer array is deleted: the
    // run blenders belong to the caller.
    if (mNumAnims > 0)
        ScratchBuffer::GetScratchBuffer(1)->FreeBuffer();
    MemoryPoolManager::DeleteBlock(mAnims);
}

bool FnTurnBlender::Set(FnRunBlender *const *anims, int numAnims, const Skeleton *skeleton)
{
    if (mNumAnims > 0)
        ScratchBuffer::GetScratchBuffer(1)->FreeBuffer();
    MemoryPoolManager::DeleteBlock(mAnims);
    mAnims = nullptr;
    mNumAnims = 0;
    mIdx = -100;
    mFnAnims[0] = mFnAnims[1] = nullptr;
    if (numAnims < 2 || anims == nullptr || skeleton == nullptr)
        return false;
    for (int i = 0; i < numAnims; ++i)
        if (anims[i] == nullptr)
            return false;
    mAnims = PoolPointers(anims, numAnims);
    // Buffer 1 rather than 0, because the run blenders evaluated from here use buffer 0 themselves
    // and would overwrite a pose kept there.
    if (mAnims == nullptr || ScratchBuffer::GetScratchBuffer(1)->AllocateBuffer(PoseBytes(skeleton)) == nullptr)
    {
        MemoryPoolManager::DeleteBlock(mAnims);
        mAnims = nullptr;
        return false;
    }
    mNumAnims = numAnims;
    mSkeleton = skeleton;
    mWeight = 0.0f;
    mFreq = 1.0f;
    mPrevTime = 0.0f;
    mOffset = 0.0f;
    mCycleIdx = -100;
    mInit = false;
    mAlignQ = kIdentityQ;
    return true;
}

void FnTurnBlender::SetWeight(float weight)
{
    if (mNumAnims < 2)
        return;
    const int w = PairOf(weight, mNumAnims);
    mWeight = weight - static_cast<float>(w);
    if (w != mIdx)
    {
        for (int k = 0; k < 2; ++k)
        {
            mFnAnims[k] = mAnims[w + k];
            // Frequency and offset are read only when the pair changes, so the run blenders' own
            // weights have to be set before this call for their current values to count.
            mCycles[k] = 1.0f / mFnAnims[k]->GetFrequency();
            mOffsets[k] = mFnAnims[k]->GetOffset();
        }
        mIdx = w;
    }
    KeepPhase(mWeight, mCycles, mPrevTime, mOffset, mFreq);
}

FnTurnBlender::Mapped FnTurnBlender::MapTime(float t) const
{
    const float tp = t + mOffset;
    Mapped m;
    // The count runs over two blended cycles, matching the two-cycle wrap of each member. With
    // cycles of 20 and 30, frequency 1/24 and tp = 60, the count is trunc(12 / 48) + 1 = 1 and the
    // wrapped times are 50 - 40 = 10 and 75 - 60 = 15. Each member's offset is taken off because
    // its own MapTime adds it again.
    m.cycleIdx = Loco::ComputeCycleIdx(tp, 0.0f, 2.0f / mFreq);
    for (int k = 0; k < 2; ++k)
        m.time[k] = Loco::CycleTime(mFreq * mCycles[k] * tp, 0.0f, 2.0f * mCycles[k]) - mOffsets[k];
    return m;
}

void FnTurnBlender::Eval(float, float currTime, float *out)
{
    EvalSQT(currTime, out, nullptr);
}

bool FnTurnBlender::EvalSQT(float time, float *sqt, const BoneMask *)
{
    if (mNumAnims < 2)
        return false;
    mPrevTime = time;
    // Set has refused null entries, so both members are valid after this and need no further test,
    // unlike the pool-made evaluators of FnRunBlender.
    if (mFnAnims[0] == nullptr)
        SetWeight(0.0f);
    const Mapped m = MapTime(time);
    // Evaluating a run blender also moves its own last time and cycle count; at weight 0 only the
    // first one moves.
    if (!EvalPairSQT(mFnAnims[0], mFnAnims[1], m.time, mWeight, mSkeleton, static_cast<float *>(Scratch(1)), sqt))
        return false;
    AlignCycleBeginEnd(m.cycleIdx);
    AlignRootQ(sqt);
    return true;
}

bool FnTurnBlender::BlendFacing(bool end, float *facing)
{
    Vector4 q0;
    Vector4 q1;
    const bool ok0 = end ? mFnAnims[0]->ComputeEndRootQ(q0) : mFnAnims[0]->ComputeBeginRootQ(q0);
    const bool ok1 = end ? mFnAnims[1]->ComputeEndRootQ(q1) : mFnAnims[1]->ComputeBeginRootQ(q1);
    // Both members must give a facing, even at weight 0 where only the first is used.
    if (!ok0 || !ok1)
        return false;
    FacingOf(mWeight == 0.0f ? q0 : BlendQ(q0, q1, mWeight), facing);
    bReleasePrintf("Facing: %g %g\n", facing[0], facing[1]);
    return true;
}

void FnTurnBlender::AlignCycleBeginEnd(int cycleIdx)
{
    // Call only after SetWeight has chosen a pair, as BlendFacing uses both members without a null
    // test.
    if (StartCycleCount(mInit, mCycleIdx, mAlignQ) || cycleIdx == mCycleIdx)
        return;
    float a[2];
    float b[2];
    if (BlendFacing(false, a) && BlendFacing(true, b))
    {
        AddCycleTurn(a, b, mCycleIdx - 1 == cycleIdx, mAlignQ);
        bReleasePrintf("turn align[%d] Q: %g %g %g %g\n\n", mAlignCount++, mAlignQ.x, mAlignQ.y, mAlignQ.z, mAlignQ.w);
    }
    mCycleIdx = cycleIdx;
}

void FnTurnBlender::AlignRootQ(float *sqt) const
{
    RotateRootBy(mAlignQ, sqt);
}

void FnTurnBlender::AlignVel(float *vel) const
{
    RotateVelBy(mAlignQ, vel);
}

bool FnTurnBlender::BlendVel(float t0, float t1, float *vel)
{
    // A run blender set without velocity records returns false, which fails the blend; at weight 0
    // only the first member needs them.
    return EvalPairVel(mFnAnims[0], mFnAnims[1], t0, t1, mWeight, vel);
}

bool FnTurnBlender::EvalVel2D(float time, float *vel)
{
    if (mNumAnims < 2)
        return false;
    mPrevTime = time;
    if (mFnAnims[0] == nullptr)
        SetWeight(0.0f);
    const Mapped m = MapTime(time);
    bReleasePrintf("currTime: %g  offset: %g   cycle: %g\n", time + mOffset, mOffset, 1.0f / mFreq);
    bReleasePrintf("offset0: %g  offset1: %g\n", mOffsets[0], mOffsets[1]);
    bReleasePrintf("cycle0: %g  cycle1: %g\n", mCycles[0], mCycles[1]);
    bReleasePrintf("before offset t0: %g  t1: %g\n", m.time[0] + mOffsets[0], m.time[1] + mOffsets[1]);
    if (!BlendVel(m.time[0], m.time[1], vel))
        return false;
    // Reached only after a successful blend, so a failed call moves mPrevTime but leaves this
    // blender's cycle count and turn alone.
    AlignCycleBeginEnd(m.cycleIdx);
    AlignVel(vel);
    return true;
}
} // namespace JVGL4Anim
