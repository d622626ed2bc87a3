#pragma once
// FnCompoundChannel (type 15): a bank's top-level animation, the channels of one clip (pose
// codecs, phase, events, state) under one frame count and attribute block, evaluated together.
// Its sub-evaluators are made from the sub-records on first use (a pool block of one 32-bit
// pointer per channel: pool memory is game memory) and deleted on rebinding or destruction; with FPS scaling on, times
// are seconds, multiplied by the clip's FPS attribute on the way in. Main thread only.
#include "anim/jvgl4_fn_anim.h"

namespace JVGL4Anim
{
struct CompoundChannel : AnimMemoryMap
{
    bPtr32<const AttributeBlock> mAttributeBlock;
    beU16 mNumChannels;
    beU16 mNumFrames;
    bPtr32<AnimMemoryMap> mChannels[1]; // mNumChannels sub-records

    // Initialises every sub-record through the pool manager, from the last to the first.
    static void InitAnimMemoryMap(AnimMemoryMap *anim);
};
static_assert(sizeof(CompoundChannel) == 16, "image layout");

class FnCompoundChannel : public FnAnimMemoryMap
{
  public:
    // No sub-evaluators, FPS scaling off, FPS 0.
    FnCompoundChannel() : FnAnimMemoryMap(AnimTypeId::ANIM_COMPOUND), mppSubAnims(nullptr), mUseFPS(false), mFPS(0) {}
    ~FnCompoundChannel() override;

    void SetAnimMemoryMap(AnimMemoryMap *anim) override;
    unsigned short GetTargetCheckSum() const override;
    void UseFPS(bool on) override;
    void Eval(float prevTime, float currTime, float *out) override;
    bool GetLength(float &timeLength) const override;
    bool EvalSQT(float time, float *sqt, const BoneMask *mask) override;
    bool EvalPhase(float time, PhaseValue &phase) override;
    bool EvalVel2D(float time, float *vel) override;
    bool EvalEvent(float fromTime, float toTime, EventHandler **handlers, void *userData) override;
    bool EvalWeights(float time, float *weights) override;
    bool EvalState(float time, State *state) override;
    bool EvalPose(float time, const PosePaletteBank *bank, float *pose) override;
    bool FindTime(const StateTest &test, float startTime, float &time) override;
    const PhaseChan *GetPhaseChan() override;
    const AttributeBlock *GetAttributes() const override;

    bool UsesFPS() const { return mUseFPS; }
    int GetFPS() const { return mFPS; }
    bPtr32<FnAnim> *SubAnims() const { return mppSubAnims; }

  private:
    const CompoundChannel *Record() const { return static_cast<const CompoundChannel *>(mpAnim); }
    int NumChannels() const { return mpAnim != nullptr ? Record()->mNumChannels.Get() : 0; }
    // The sub-evaluators, made on first use; null when the pool has no room for the array.
    bPtr32<FnAnim> *SubAnimsMade();
    void DeleteSubAnims();
    // Seconds to frames when scaling is on. A clip without an FPS attribute keeps frame times
    // (scaling by 0 would freeze it at frame 0).
    float Scaled(float time) const { return mUseFPS && mFPS != 0 ? time * static_cast<float>(mFPS) : time; }
    // Calls op on every sub-evaluator from the last to the first; true when one gave true.
    template <typename Op>
    bool Any(Op op);

    bPtr32<FnAnim> *mppSubAnims;
    bool mUseFPS;
    uint8_t mFPS;
};
} // namespace JVGL4Anim
