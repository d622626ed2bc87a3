#pragma once
// The sound controller classes with their type records, as the type registry creates them. The
// type number of each is the one objects name in GetController; the group is the manager kind.
// Each record's creation function makes the controller in the audio pool under its class name.
#include "base/bvector.h"
#include "sfx/sfxctl.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_mastervol.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"
#include "sfx/sfxctl_tunnel.h"
#include "sfx/sfxctl_wayloom.h"
#include "sfx/sfxctl_wheel.h"
