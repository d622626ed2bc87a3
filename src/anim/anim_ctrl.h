#pragma once
// CAnimCtrl: drives one animated object of a cut-scene (a character or a car). It owns its
// animation part (the pose buffer and the global matrices of one skeleton) and up to four
// evaluators made from named animations of the loaded banks; it keeps the clock in animation
// frames (30 to a second of animation time, wall seconds × m_timeScale × 30): once, looping or
// ping-pong, over the whole animation or a loop range, after a master and a local delay. The pose
// is computed at most once per render frame unless forced. Controllers come from AnimCtrlSlotPool
// (64 slots, made once by InitAnimCtrls); evaluators must be released (Purge) before the bank
// they came from unloads. Main thread only.
#include "base/blist.h"

#include <cstddef>

class CAnimBank;
class CAnimSkeleton;
class SlotPool;

namespace JVGL4
{
struct Transform;
}

namespace JVGL4Anim
{
class FnAnim;
}

class CAnimPart
{
  public:
    CAnimPart() = default;
    ~CAnimPart() { Purge(); }
    CAnimPart(const CAnimPart &) = delete;
    CAnimPart &operator=(const CAnimPart &) = delete;

    // Buffers for the skeleton's bones, the pose set to its rest pose; false (part purged) when
    // the skeleton has none or memory ran out.
    bool Init(CAnimSkeleton *skeleton);
    void Purge();

    CAnimSkeleton *m_pSkeleton = nullptr;
    float *m_pSQTs = nullptr; // 12 floats per bone
    int m_SQTsize = 0;        // floats
    JVGL4::Transform *m_pGlobalMatrices = nullptr;
    int m_numGlobalMatrices = 0;
};

class CAnimCtrl : public bTNode<CAnimCtrl>
{
  public:
    enum eAC_PlaybackDirection
    {
        eACPD_ERROR = -1,
        eACPD_FWD = 0,
        eACPD_REV = 1,
    };
    enum eAC_StartType
    {
        eACST_ERROR = -1,
        eACST_IMMEDIATE = 0,
        eACST_TRIGGERED = 1,
    };
    enum eAC_PlayState
    {
        eACPS_ERROR = -1,
        eACPS_STOPPED = 0,
        eACPS_PLAYING = 1,
        eACPS_PAUSED = 2,
    };
    enum : unsigned int
    {
        AC_FLAG_SKINNED = 0x1,
        AC_FLAG_ROOT_SKELETON = 0x2,
        AC_PLAY_TYPE_FLAG_LINEAR = 0x8,
        AC_PLAY_TYPE_FLAG_PINGPONG = 0x10,
        AC_PLAY_FLAG_LOOP = 0x20,
        AC_PLAY_FLAG_RANGE = 0x40,
        AC_START_FLAG_DELAY_MASTER = 0x80,
        AC_START_FLAG_DELAY_LOCAL = 0x100,
        AC_START_FLAG_RANDOM_DELAY = 0x200,
        AC_START_FLAG_RANDOM_START_FRAME = 0x400,
    };
    static constexpr int kNumFnAnims = 4;

    CAnimCtrl() { Clear(); }
    ~CAnimCtrl() { Purge(); }
    CAnimCtrl(const CAnimCtrl &) = delete;
    CAnimCtrl &operator=(const CAnimCtrl &) = delete;

    // A slot of AnimCtrlSlotPool; null when the pool is full or not made yet.
    static void *operator new(size_t size, const char *label) noexcept;
    static void operator delete(void *slot);
    static void operator delete(void *slot, const char *label);

    void Clear();
    void Cleanup();
    void Purge()
    {
        Cleanup();
        Clear();
    }
    void SetLoopRange(unsigned int start, unsigned int end);
    bool CreateFnAnimFromBank(CAnimBank *bank, int index, int slot);
    bool CreateFnAnimFromNamehash(unsigned int nameHash, int slot);
    // True when a forward play without loop reached its end in this step.
    bool AdvanceAnimTime(float seconds);
    // True when the pose was already computed this render frame and nothing was done.
    bool UpdateAnimPose(bool force);

    eAC_PlaybackDirection PlayDirection;
    eAC_StartType StartType;
    eAC_PlayState PlayState;
    float MasterDelayElapsed; // s
    float LocalDelayElapsed;  // s
    unsigned int m_NameHash;
    CAnimPart m_animPart;
    unsigned int m_flags;
    int m_loop_range_start; // frames
    int m_loop_range_end;   // frames
    float m_f_loop_start;   // frames × the time scale when the range was set
    float m_f_loop_end;
    JVGL4Anim::FnAnim *m_pFnAnim[kNumFnAnims]; // translations, rotations, scales, unused
    float m_fframe;
    int m_startTime;
    float m_timeScale;
    float m_animLength;      // frames
    float m_evalTime;        // frames
    float m_masterDelayTime; // s
    float m_localDelayTime;  // s
    float m_evalTimeStamp;
    unsigned int m_eFrameCounterTimeStamp;
    int m_isAllocated;

  protected:
    // Evaluates the channels into the pose (rotations, scales, translations; with the apply
    // switches when asked) and converts it into the global matrices; false without a skeleton.
    bool EvaluatePose(bool applySwitches);
    // One delay phase: true while the delay still runs (the step went into it).
    bool AdvanceDelay(float &elapsed, float delay, float step, float k);

  private:
    float AdvanceLinear(float step, float start, float end, bool &ended);
    float AdvancePingPong(float step, float start, float end);
};

extern SlotPool *AnimCtrlSlotPool;
extern int Anim_Apply_Trans;
extern int Anim_Apply_Rots;
extern int Anim_Apply_Scales;
