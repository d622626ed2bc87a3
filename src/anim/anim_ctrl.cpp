/*
 * Runs the clock of an animated object and turns its evaluators into a pose and global matrices.
 * CAnimPart::Init allocates the buffers and CreateFnAnimFromBank fills the evaluator slots; after
 * that AdvanceAnimTime moves m_evalTime and UpdateAnimPose evaluates the pose at that time. The
 * two steps are separate, so time may advance without a pose being computed. Cleanup gives
 * evaluators and buffers back, while Clear only resets fields.
 */
#include "anim/anim_ctrl.h"

#include "anim/anim_bank.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_skeleton.h"
#include "base/slot_pool.h"
#include "render/display_frame.h"

#include <cmath>
#include <new>

SlotPool *AnimCtrlSlotPool = nullptr;
// A channel switched off here is not evaluated, so its part of the pose buffer keeps its earlier
// values. EvaluatePose heeds the switches only when its caller asks for it.
int Anim_Apply_Trans = 1;
int Anim_Apply_Rots = 1;
int Anim_Apply_Scales = 1;

namespace
{
constexpr float kFramesPerSecond = 30.0f;

const JVGL4Anim::Skeleton *LibrarySkeleton(const CAnimSkeleton *skeleton)
{
    return skeleton != nullptr ? static_cast<const JVGL4Anim::Skeleton *>(skeleton->m_pSkeleton) : nullptr;
}
} // namespace

bool CAnimPart::Init(CAnimSkeleton *skeleton)
{
    // Init may be called again on a used part: the old buffers go first, and a failure leaves the
    // part empty.
    Purge();
    const JVGL4Anim::Skeleton *s = LibrarySkeleton(skeleton);
    const int n = s != nullptr ? s->NumBones() : 0;
    if (n <= 0)
        return false;
    m_pSkeleton = skeleton;
    m_pSQTs = new (std::nothrow) float[static_cast<size_t>(n) * JVGL4Anim::PoseBufferLengthPerBone]();
    // If the first allocation failed this one is skipped, so the single null test below covers
    // both.
    m_pGlobalMatrices = m_pSQTs != nullptr ? new (std::nothrow) JVGL4::Transform[static_cast<size_t>(n)] : nullptr;
    if (m_pGlobalMatrices == nullptr)
    {
        Purge();
        return false;
    }
    m_SQTsize = n * JVGL4Anim::PoseBufferLengthPerBone;
    m_numGlobalMatrices = n;
    s->GetStillPose(m_pSQTs, nullptr);
    return true;
}

void CAnimPart::Purge()
{
    m_pSkeleton = nullptr;
    delete[] m_pSQTs;
    delete[] m_pGlobalMatrices;
    m_pSQTs = nullptr;
    m_pGlobalMatrices = nullptr;
    m_SQTsize = 0;
    m_numGlobalMatrices = 0;
}

// The size is ignored: the slot size was fixed when the pool was made, so it must be large enough
// for the class. A null result skips the constructor because the operator is noexcept.
void *CAnimCtrl::operator new(size_t, const char *) noexcept
{
    return AnimCtrlSlotPool != nullptr ? AnimCtrlSlotPool->Malloc() : nullptr;
}

void CAnimCtrl::operator delete(void *slot)
{
    if (slot != nullptr && AnimCtrlSlotPool != nullptr)
        bFree(AnimCtrlSlotPool, slot);
}

// The language calls this form if a constructor throws after the labelled operator new.
void CAnimCtrl::operator delete(void *slot, const char *)
{
    operator delete(slot);
}

// Drops the evaluator pointers without releasing them, so on a controller in use Cleanup must come
// first, as Purge does.
void CAnimCtrl::Clear()
{
    PlayDirection = eACPD_FWD;
    StartType = eACST_IMMEDIATE;
    PlayState = eACPS_STOPPED;
    MasterDelayElapsed = 0.0f;
    LocalDelayElapsed = 0.0f;
    m_NameHash = 0;
    m_flags = 0;
    m_loop_range_start = 0;
    m_loop_range_end = 0;
    m_f_loop_start = 0.0f;
    m_f_loop_end = 0.0f;
    for (JVGL4Anim::FnAnim *&fn : m_pFnAnim)
        fn = nullptr;
    m_fframe = 0.0f;
    m_startTime = 0;
    m_timeScale = 1.0f;
    m_animLength = 0.0f;
    m_evalTime = 0.0f;
    m_masterDelayTime = 0.0f;
    m_localDelayTime = 0.0f;
    m_evalTimeStamp = 0.0f;
    m_eFrameCounterTimeStamp = 0;
    m_isAllocated = 0;
}

void CAnimCtrl::Cleanup()
{
    m_animPart.Purge();
    for (JVGL4Anim::FnAnim *&fn : m_pFnAnim)
        if (fn != nullptr)
        {
            JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
            fn = nullptr;
        }
}

void CAnimCtrl::SetLoopRange(unsigned int start, unsigned int end)
{
    m_flags |= AC_PLAY_FLAG_RANGE;
    m_loop_range_start = static_cast<int>(start);
    m_loop_range_end = static_cast<int>(end);
    // The time scale is applied once, here: frames 10 to 40 at scale 2 become 20 to 80. A later
    // change of m_timeScale does not move the range.
    m_f_loop_start = static_cast<float>(start) * m_timeScale;
    m_f_loop_end = static_cast<float>(end) * m_timeScale;
}

bool CAnimCtrl::CreateFnAnimFromBank(CAnimBank *bank, int index, int slot)
{
    if (bank == nullptr || bank->m_pAnimBank == nullptr || slot < 0 || slot >= kNumFnAnims)
        return false;
    // The new evaluator is made before the old one is released, so a failure leaves the slot as it
    // was.
    JVGL4Anim::FnAnim *fn = bank->m_pAnimBank->NewFnAnim(index);
    if (fn == nullptr)
        return false;
    // A slot filled again gives its old evaluator back first.
    if (m_pFnAnim[slot] != nullptr)
        JVGL4Anim::MemoryPoolManager::DeleteFnAnim(m_pFnAnim[slot]);
    m_pFnAnim[slot] = fn;
    // The length comes from the evaluator created last, whichever slot it fills.
    fn->GetLength(m_animLength);
    m_isAllocated = 1;
    return true;
}

bool CAnimCtrl::CreateFnAnimFromNamehash(unsigned int nameHash, int slot)
{
    CAnimBank *bank = nullptr;
    int index = -1;
    if (!GetAnimFromBankByNamehash(nameHash, bank, index))
        return false;
    CreateFnAnimFromBank(bank, index, slot);
    m_isAllocated = 1;
    return true;
}

// One delay phase: true while the delay still runs (the step went into it).
bool CAnimCtrl::AdvanceDelay(float &elapsed, float delay, float step, float k)
{
    // The wait is kept in seconds but compared in frames. At time scale 1, a 2 s delay is 60
    // frames; with 57 waited and a step of 5, the sum is 62, and the 2 frames left over go into
    // m_evalTime. That step still returns true, and the next call returns false at once. A delay
    // of zero returns before fmod could divide by it.
    const float frames = delay * kFramesPerSecond;
    float waited = elapsed * k;
    if (waited >= frames)
        return false;
    waited += step;
    if (waited > frames)
        m_evalTime += std::fmod(waited, frames);
    elapsed = waited / m_timeScale / kFramesPerSecond;
    return true;
}

float CAnimCtrl::AdvanceLinear(float step, float start, float end, bool &ended)
{
    float t = m_evalTime + step;
    if (t > end)
    {
        if (m_flags & AC_PLAY_FLAG_LOOP)
        {
            // Wrapping keeps the overshoot: in a range of 20 to 80, time 78 plus a step of 5 gives
            // 83, then 23. Clearing the local wait makes that delay run again before each new
            // round.
            t -= end - start;
            LocalDelayElapsed = 0.0f;
        }
        else
        {
            t = end;
            ended = true;
        }
    }
    return t;
}

float CAnimCtrl::AdvancePingPong(float step, float start, float end)
{
    if (PlayDirection != eACPD_REV)
    {
        float t = m_evalTime + step;
        if (t > end)
        {
            // The overshoot is reflected at the end: with end 80, a time of 83 becomes 77. At the
            // start the time is clamped instead, and the local delay begins anew.
            t = end - (t - end);
            PlayDirection = eACPD_REV;
        }
        return t;
    }
    float t = m_evalTime - step;
    if (t < start)
    {
        PlayDirection = eACPD_FWD;
        LocalDelayElapsed = 0.0f;
        t = start;
    }
    return t;
}

bool CAnimCtrl::AdvanceAnimTime(float seconds)
{
    const float k = m_timeScale * kFramesPerSecond;
    const float step = seconds * k;
    const bool range = (m_flags & AC_PLAY_FLAG_RANGE) != 0;
    const float start = range ? m_f_loop_start : 0.0f;
    const float end = range ? m_f_loop_end : m_animLength;
    // The play type is settled in m_flags itself: linear wins when both are set and is the default
    // when neither is.
    if ((m_flags & AC_PLAY_TYPE_FLAG_LINEAR) && (m_flags & AC_PLAY_TYPE_FLAG_PINGPONG))
        m_flags &= ~AC_PLAY_TYPE_FLAG_PINGPONG;
    if (!(m_flags & (AC_PLAY_TYPE_FLAG_LINEAR | AC_PLAY_TYPE_FLAG_PINGPONG)))
        m_flags |= AC_PLAY_TYPE_FLAG_LINEAR;
    // The master delay runs out before the local one begins to count. While either runs, the step
    // is spent on it and the result is false; at or past the end both are skipped.
    if ((m_flags & AC_START_FLAG_DELAY_MASTER) && m_evalTime < end &&
        AdvanceDelay(MasterDelayElapsed, m_masterDelayTime, step, k))
        return false;
    if ((m_flags & AC_START_FLAG_DELAY_LOCAL) && m_evalTime < end &&
        AdvanceDelay(LocalDelayElapsed, m_localDelayTime, step, k))
        return false;
    bool ended = false;
    if (m_flags & AC_PLAY_TYPE_FLAG_LINEAR)
        m_evalTime = AdvanceLinear(step, start, end, ended);
    else
        m_evalTime = AdvancePingPong(step, start, end);
    return ended;
}

bool CAnimCtrl::EvaluatePose(bool applySwitches)
{
    float *pose = m_animPart.m_pSQTs;
    // Slot numbers: rotations, scales, then translations. The fourth slot is not evaluated, and an
    // empty slot leaves its channel as the buffer holds it, at first the rest pose set by Init.
    const int order[3] = {1, 2, 0};
    const int enabled[3] = {Anim_Apply_Rots, Anim_Apply_Scales, Anim_Apply_Trans};
    for (int i = 0; i < 3; ++i)
        if (pose != nullptr && m_pFnAnim[order[i]] != nullptr && (!applySwitches || enabled[i]))
            m_pFnAnim[order[i]]->EvalSQT(m_evalTime, pose, nullptr);
    const JVGL4Anim::Skeleton *skeleton = LibrarySkeleton(m_animPart.m_pSkeleton);
    if (skeleton == nullptr || m_animPart.m_pGlobalMatrices == nullptr)
        return false;
    skeleton->PoseSQTToGlobal(m_animPart.m_pSQTs, m_animPart.m_pGlobalMatrices, nullptr);
    // Skinned objects need matrices relative to the base pose, so this must follow
    // PoseSQTToGlobal, which fills the matrices multiplied here in place.
    if (m_flags & AC_FLAG_SKINNED)
        for (int i = 0; i < m_animPart.m_numGlobalMatrices; ++i)
        {
            JVGL4::Transform inverseBase;
            for (int w = 0; w < 16; ++w)
                inverseBase.m[w] = skeleton->Bone(i).mInvBaseMatrix[w].Get();
            // The point goes through the inverse base matrix first.
            JVGL4Anim::MtxMult(&m_animPart.m_pGlobalMatrices[i], &m_animPart.m_pGlobalMatrices[i], &inverseBase);
        }
    return true;
}

bool CAnimCtrl::UpdateAnimPose(bool force)
{
    // If m_evalTime changes after the pose was computed in this frame, only a forced call picks up
    // the new time.
    if (!force && m_eFrameCounterTimeStamp == static_cast<unsigned int>(eFrameCounter))
        return true;
    m_eFrameCounterTimeStamp = static_cast<unsigned int>(eFrameCounter);
    m_evalTimeStamp = m_evalTime;
    EvaluatePose(true);
    return false;
}
