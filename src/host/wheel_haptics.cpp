/*
 * Translates one slot of the wheel's forces into one SDL haptic effect, keeping no state between
 * calls. HostWheelEffect clears the effect, fills the union member that belongs to the slot and
 * scales the forces with the small helpers. HostWheelEffectType gives the type for the same slots,
 * so the two switches have to agree.
 */
#include "host/wheel_haptics.h"

#include "host/lg_wheels.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace
{
// The wheel library's forces run from -255 to 255 (saturations 0 to 255); SDL's levels and
// coefficients from -32767 to 32767, saturations 0 to 65535.
constexpr int kForceFull = 255;

// Clamping before scaling keeps the result within Sint16: 128 gives 16447, and -300 counts as -255
// and gives -32767.
Sint16 Level(int value)
{
    int v = std::clamp(value, -kForceFull, kForceFull);
    return static_cast<Sint16>(v * 32767 / kForceFull);
}

// Negative values count as 0; 65535 / 255 is exactly 257, so 128 gives 32896.
Uint16 Saturation(int value)
{
    return static_cast<Uint16>(std::clamp(value, 0, kForceFull) * 65535 / kForceFull);
}

// Fills the first axis only, with equal values on both sides of the center, so the force is
// symmetric. The other axes stay zero from the caller's memset.
void Condition(SDL_HapticEffect *effect, Uint16 type, Sint16 center, Uint16 saturation, Sint16 coefficient)
{
    SDL_HapticCondition &c = effect->condition;
    c.type = type;
    c.direction.type = SDL_HAPTIC_CARTESIAN;
    c.direction.dir[0] = 1;
    c.length = SDL_HAPTIC_INFINITY;
    c.right_sat[0] = c.left_sat[0] = saturation;
    c.right_coeff[0] = c.left_coeff[0] = coefficient;
    c.center[0] = center;
}

// Directions are degrees, as the wheel library takes them; SDL's polar ones hundredths.
SDL_HapticDirection Polar(int degrees)
{
    SDL_HapticDirection d{};
    d.type = SDL_HAPTIC_POLAR;
    // The remainder of a negative number is negative in C++, hence the added turn: -90 becomes 270
    // and is stored as 27000, and 450 becomes 9000.
    d.dir[0] = ((degrees % 360) + 360) % 360 * 100;
    return d;
}
} // namespace

unsigned HostWheelEffectType(int slot)
{
    switch (slot)
    {
        case HOST_WHEEL_SPRING:
            return SDL_HAPTIC_SPRING;
        case HOST_WHEEL_DAMPER:
            return SDL_HAPTIC_DAMPER;
        case HOST_WHEEL_SURFACE:
            return SDL_HAPTIC_SINE;
        case HOST_WHEEL_CONSTANT:
        case HOST_WHEEL_JOLT:
            return SDL_HAPTIC_CONSTANT;
        default:
            return 0;
    }
}

bool HostWheelEffect(const LGWheelForces &f, int slot, SDL_HapticEffect *effect)
{
    // Clears the whole union, so delays, envelopes and unused axes are zero, and a slot that plays
    // nothing leaves an empty effect.
    std::memset(effect, 0, sizeof(*effect));
    switch (slot)
    {
        case HOST_WHEEL_SPRING:
            if (!f.springPlaying || f.airbornePlaying)
                return false;
            // The offset is on a scale of 127, not 255: 64 becomes 16512.
            Condition(effect, SDL_HAPTIC_SPRING, static_cast<Sint16>(f.springOffset * 32767 / 127),
                      Saturation(f.springSaturation), Level(f.springCoefficient));
            return true;
        case HOST_WHEEL_DAMPER:
            if (!f.damperPlaying || f.airbornePlaying)
                return false;
            // Saturation is fixed at full, so the coefficient alone sets the damper's strength.
            Condition(effect, SDL_HAPTIC_DAMPER, 0, Saturation(kForceFull), Level(f.damperCoefficient));
            return true;
        case HOST_WHEEL_CONSTANT:
            if (!f.constantPlaying)
                return false;
            effect->constant.type = SDL_HAPTIC_CONSTANT;
            effect->constant.direction = Polar(f.constantDirection);
            effect->constant.length = SDL_HAPTIC_INFINITY;
            effect->constant.level = Level(f.constantMagnitude);
            return true;
        case HOST_WHEEL_SURFACE:
            if (!f.surfacePlaying)
                return false;
            effect->periodic.type = SDL_HAPTIC_SINE;
            effect->periodic.direction = Polar(0);
            effect->periodic.length = SDL_HAPTIC_INFINITY;
            // A sine needs a period, so 0 is raised to 1.
            effect->periodic.period = std::max<Uint16>(f.surfacePeriod, 1);
            effect->periodic.magnitude = Level(f.surfaceMagnitude);
            return true;
        case HOST_WHEEL_JOLT:
            if (f.frontalCollisions == 0)
                return false;
            effect->constant.type = SDL_HAPTIC_CONSTANT;
            effect->constant.direction = Polar(0);
            // Unlike the other slots' endless effects, the jolt ends by itself.
            effect->constant.length = kHostWheelJoltMs;
            effect->constant.level = Level(f.lastFrontalMagnitude);
            return true;
        default:
            return false;
    }
}
