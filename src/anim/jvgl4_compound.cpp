/*
 * Plays several channels as one animation by passing each request on to evaluators made for the
 * sub-records. Binding a record drops the previous sub-evaluators; new ones are made by
 * SubAnimsMade at the first request that needs them. The evaluation methods convert their times
 * with Scaled and run through Any, which visits the channels from last to first and tells whether
 * at least one answered. FindTime and GetPhaseChan stop at the first channel that answers instead.
 */
#include "anim/jvgl4_compound.h"

#include "anim/jvgl4_channel_checks.h"
#include "anim/jvgl4_memory_pool.h"

namespace JVGL4Anim
{
void CompoundChannel::InitAnimMemoryMap(AnimMemoryMap *anim)
{
    // Only a record that holds together, with its nesting bounded, is walked.
    if (!AcceptsCompound(anim))
        return;
    auto *r = static_cast<CompoundChannel *>(anim);
    for (int i = r->mNumChannels.Get() - 1; i >= 0; --i)
        if (AnimMemoryMap *sub = r->mChannels[i])
            MemoryPoolManager::InitAnimMemoryMap(sub);
}

FnCompoundChannel::~FnCompoundChannel()
{
    DeleteSubAnims();
}

void FnCompoundChannel::DeleteSubAnims()
{
    if (mppSubAnims == nullptr)
        return;
    // The count must be the one the array was made with, so this has to run while the old record
    // is still bound.
    for (int i = NumChannels() - 1; i >= 0; --i)
        MemoryPoolManager::DeleteFnAnim(mppSubAnims[i]);
    MemoryPoolManager::DeleteBlock(mppSubAnims);
    mppSubAnims = nullptr;
}

void FnCompoundChannel::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    DeleteSubAnims();
    // A refused record leaves the evaluator unbound: its evaluations then give nothing and its
    // length is 0.
    mpAnim = anim != nullptr && AcceptsCompound(anim) ? anim : nullptr;
    // The frame rate is the record's: read again for a new one.
    mFPS = 0;
    if (mUseFPS)
        UseFPS(true);
}

bPtr32<FnAnim> *FnCompoundChannel::SubAnimsMade()
{
    // The array is kept once made. After a failed allocation it is still null, so the next request
    // tries again.
    if (mppSubAnims != nullptr || mpAnim == nullptr)
        return mppSubAnims;
    const int n = NumChannels();
    if (n == 0)
        return nullptr;
    mppSubAnims = static_cast<bPtr32<FnAnim> *>(MemoryPoolManager::NewBlock(static_cast<unsigned int>(n) * 4));
    if (mppSubAnims == nullptr)
        return nullptr;
    for (int i = n - 1; i >= 0; --i)
    {
        AnimMemoryMap *sub = Record()->mChannels[i];
        // Every slot is written, with null for an empty channel, because Any and DeleteSubAnims
        // read them all.
        mppSubAnims[i] = sub != nullptr ? MemoryPoolManager::NewFnAnim(sub) : nullptr;
    }
    return mppSubAnims;
}

template <typename Op>
bool FnCompoundChannel::Any(Op op)
{
    bPtr32<FnAnim> *subs = SubAnimsMade();
    bool any = false;
    if (subs == nullptr)
        return false;
    // There is no early exit: each channel may fill a different part of the output, so all must
    // run even after one has answered. Channel 0 runs last and so writes last where outputs
    // overlap.
    for (int i = NumChannels() - 1; i >= 0; --i)
        if (subs[i] != nullptr && op(subs[i]))
            any = true;
    return any;
}

unsigned short FnCompoundChannel::GetTargetCheckSum() const
{
    return mpAnim != nullptr ? mpAnim->mTargetCheckSum.Get() : 0;
}

void FnCompoundChannel::UseFPS(bool on)
{
    mUseFPS = on;
    // A rate already found is kept when the option is switched off and on again. If the record has
    // no such attribute, mFPS stays 0 and times remain in frames.
    if (!on || mFPS != 0)
        return;
    const AttributeBlock *attributes = GetAttributes();
    const Attribute *fps = attributes != nullptr ? attributes->FindAttribute(AttributeId::ID_FPS) : nullptr;
    // A value that fits in 32 bits is kept in the data word itself: the rate is its first byte.
    if (fps != nullptr)
        mFPS = reinterpret_cast<const uint8_t *>(&fps->mData)[0];
}

void FnCompoundChannel::Eval(float prevTime, float currTime, float *out)
{
    const float t0 = Scaled(prevTime);
    const float t1 = Scaled(currTime);
    // Eval returns no result, so the lambda's false is a filler and the result of Any is dropped.
    Any(
        [&](FnAnim *fn)
        {
            fn->Eval(t0, t1, out);
            return false;
        });
}

bool FnCompoundChannel::GetLength(float &timeLength) const
{
    const float frames = mpAnim != nullptr ? static_cast<float>(Record()->mNumFrames.Get()) : 0.0f;
    // With the rate in use, 60 frames at 30 per second give 2.0; otherwise the result is 60.
    timeLength = mUseFPS && mFPS != 0 ? frames / static_cast<float>(mFPS) : frames;
    return true;
}

bool FnCompoundChannel::EvalSQT(float time, float *sqt, const BoneMask *mask)
{
    const float t = Scaled(time);
    return Any([&](FnAnim *fn) { return fn->EvalSQT(t, sqt, mask); });
}

bool FnCompoundChannel::EvalPhase(float time, PhaseValue &phase)
{
    const float t = Scaled(time);
    return Any([&](FnAnim *fn) { return fn->EvalPhase(t, phase); });
}

bool FnCompoundChannel::EvalVel2D(float time, float *vel)
{
    const float t = Scaled(time);
    return Any([&](FnAnim *fn) { return fn->EvalVel2D(t, vel); });
}

bool FnCompoundChannel::EvalEvent(float fromTime, float toTime, EventHandler **handlers, void *userData)
{
    const float t0 = Scaled(fromTime);
    const float t1 = Scaled(toTime);
    return Any([&](FnAnim *fn) { return fn->EvalEvent(t0, t1, handlers, userData); });
}

bool FnCompoundChannel::EvalWeights(float time, float *weights)
{
    const float t = Scaled(time);
    return Any([&](FnAnim *fn) { return fn->EvalWeights(t, weights); });
}

bool FnCompoundChannel::EvalState(float time, State *state)
{
    const float t = Scaled(time);
    return Any([&](FnAnim *fn) { return fn->EvalState(t, state); });
}

bool FnCompoundChannel::EvalPose(float time, const PosePaletteBank *bank, float *pose)
{
    const float t = Scaled(time);
    return Any([&](FnAnim *fn) { return fn->EvalPose(t, bank, pose); });
}

bool FnCompoundChannel::FindTime(const StateTest &test, float startTime, float &time)
{
    bPtr32<FnAnim> *subs = SubAnimsMade();
    if (subs == nullptr)
        return false;
    const float start = Scaled(startTime);
    for (int i = NumChannels() - 1; i >= 0; --i)
    {
        // The first hit in channel order wins, which need not be the earliest time among the
        // channels.
        if (subs[i] != nullptr && subs[i]->FindTime(test, start, time))
        {
            // The sub-evaluator answers in its own frame time, so the result is converted back for
            // the caller: frame 45 at 30 per second becomes 1.5.
            if (mUseFPS && mFPS != 0)
                time /= static_cast<float>(mFPS);
            return true;
        }
    }
    return false;
}

const PhaseChan *FnCompoundChannel::GetPhaseChan()
{
    bPtr32<FnAnim> *subs = SubAnimsMade();
    if (subs == nullptr)
        return nullptr;
    for (int i = NumChannels() - 1; i >= 0; --i)
        if (subs[i] != nullptr)
            if (const PhaseChan *phase = subs[i]->GetPhaseChan())
                return phase;
    return nullptr;
}

const AttributeBlock *FnCompoundChannel::GetAttributes() const
{
    return mpAnim != nullptr ? Record()->mAttributeBlock.Get() : nullptr;
}
} // namespace JVGL4Anim
