#pragma once
// How a wheel's forces (lg_wheels.h) become SDL2 haptic effects on a real force-feedback wheel.
// Each slot is one effect the device keeps; the forces as last set say what each slot plays. The
// spring and damper go slack while the car is airborne, as the wheel library's airborne effect
// does; the jolt is a short constant pulse played once for each frontal collision. Pure: no device
// is touched here (pad_sdl.cpp plays the effects).
#include "host/os_types.h"

struct LGWheelForces;
union SDL_HapticEffect;

enum HostWheelEffectSlot
{
    HOST_WHEEL_SPRING = 0,
    HOST_WHEEL_CONSTANT = 1,
    HOST_WHEEL_DAMPER = 2,
    HOST_WHEEL_SURFACE = 3,
    HOST_WHEEL_JOLT = 4,
    HOST_WHEEL_NUM_EFFECTS = 5,
};

// Length of the jolt's pulse, in milliseconds.
constexpr u16 kHostWheelJoltMs = 150;

// Fills *effect with what the slot plays for these forces; false when it plays nothing. The
// jolt's slot always describes the last jolt; whether it is played again is the caller's
// (forces.frontalCollisions grew).
bool HostWheelEffect(const LGWheelForces &forces, int slot, SDL_HapticEffect *effect);
// The SDL2 effect type of a slot (a bit of SDL_HapticQuery's answer).
unsigned HostWheelEffectType(int slot);
