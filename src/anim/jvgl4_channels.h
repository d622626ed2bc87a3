#pragma once
// The data channels that bank records create directly: the compound channel (a bank's top-level
// animation) and the codecs that live beside their record in the image (the stateless Q and F3 of
// anim/jvgl4_stateless.h, the pose animation). They carry their creation state and record binding
// here; their evaluation comes with their codecs.
#include "anim/jvgl4_fn_anim.h"
#include "anim/jvgl4_stateless.h"

namespace JVGL4Anim
{
class FnCompoundChannel : public FnAnimMemoryMap
{
  public:
    // No sub-evaluators, FPS scaling off, FPS 0.
    FnCompoundChannel() : FnAnimMemoryMap(AnimTypeId::ANIM_COMPOUND), mppSubAnims(nullptr), mUseFPS(false), mFPS(0.0f)
    {
    }
    ~FnCompoundChannel() override {}
    // TODO: evaluation, sub-evaluators made on first use and the record's attributes come with the
    // compound and event channels.

    bool UsesFPS() const { return mUseFPS; }
    float GetFPS() const { return mFPS; }
    FnAnim **SubAnims() const { return mppSubAnims; }

  private:
    FnAnim **mppSubAnims;
    bool mUseFPS;
    float mFPS;
};

// TODO: evaluation of the pose animation comes with the phase channel and pose animation.
class FnPoseAnim : public FnAnimMemoryMap
{
  public:
    FnPoseAnim() : FnAnimMemoryMap(AnimTypeId::ANIM_POSEANIM) {}
};
} // namespace JVGL4Anim
