#pragma once
// The data channels that bank records create directly: the compound channel (a bank's top-level
// animation) and the codecs that live beside their record in the image (stateless Q and F3, the
// pose animation).
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_pose_anim.h"
#include "anim/jvgl4_stateless.h"
