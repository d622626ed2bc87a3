#pragma once
// The data channels that bank records create directly: the compound channel (a bank's top-level
// animation) and the codecs that live beside their record in the image (the stateless Q and F3 of
// anim/jvgl4_stateless.h, the pose animation of anim/jvgl4_pose_anim.h).
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_pose_anim.h"
#include "anim/jvgl4_stateless.h"
