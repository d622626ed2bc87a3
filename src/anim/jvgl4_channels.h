#pragma once
// The data channels that bank records create directly: the compound channel (a bank's top-level
// animation) and the codecs that live beside their record in the image (stateless Q and F3, the
// pose animation). They carry their creation state and record binding here; their evaluation
// comes with their codecs.
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_fn_anim.h"
#include "anim/jvgl4_pose_anim.h"

namespace JVGL4Anim
{
// TODO: decoding of the stateless quantised channels comes with their codecs.
class FnStatelessQ : public FnAnimMemoryMap
{
  public:
    FnStatelessQ() : FnAnimMemoryMap(AnimTypeId::ANIM_STATELESSQ) {}
};

class FnStatelessF3 : public FnAnimMemoryMap
{
  public:
    FnStatelessF3() : FnAnimMemoryMap(AnimTypeId::ANIM_STATELESSF3) {}
};
} // namespace JVGL4Anim
