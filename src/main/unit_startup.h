#pragma once
// What the main unit sets up before main runs that no other module owns: the float scale
// constants, the name hashes of the world-animation messages and of the current weapon and gadget,
// and the two breakpoint hooks. The rest of the unit's static construction (type handlers, the
// action and event-sequencer registries, the loaders, the time module's globals, the camera
// shakers) is each module's own static initialisation.
#include <bit>

// The smallest normal single-precision value (2^-126) and its reciprocal (2^126).
inline constexpr float kFloatScaleUp = std::bit_cast<float>(0x00800000u);
inline constexpr float kFloatScaleDown = std::bit_cast<float>(0x7E800000u);

// bStringHash of the world-animation message names.
extern const unsigned int WAM_START_TRIGGER;
extern const unsigned int WAM_STOP_TRIGGER;
extern const unsigned int WAM_FIRST_FRAME;
extern const unsigned int WAM_LAST_FRAME;
extern const unsigned int WAM_SOUND_TRIGGER_START;
extern const unsigned int WAM_SOUND_TRIGGER_STOP;
extern const unsigned int WAM_NIS_GENERIC_CONTROL_MSG;
extern const unsigned int WAM_FWD_REV_TRACK_CONTROL_MSG;

// stringhash32 of "WEAPON" and "GADGET".
extern const unsigned int kCurrentWeapon;
extern const unsigned int kCurrentGadget;

// Fixed places for a debugger's breakpoints: after the platform starts, and first thing of every
// full frame. They do nothing.
void FirstBreakpoint();
void MainLoopBreakpoint();
