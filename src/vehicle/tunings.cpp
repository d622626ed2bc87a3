/*
 * Turns slider values into factors and offsets for the physics and gives the bounds a slider has.
 * Each effect reads one slider through Tunings::Get and scales it around neutral, holding no
 * state. The effects do not clamp, so their ranges, such as 0.8 to 1.2 for the steering lock, hold
 * only for values already within the limits.
 */
#include "vehicle/tunings.h"

#include "base/bprintf.h"

namespace Physics
{
namespace
{
struct Limits
{
    float lower;
    float upper;
};

// Every path is limited to -1 .. 1.
const Limits TuningLimits[Tunings::MAX_TUNINGS] = {
    {-1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, 1.0f},
};
} // namespace

void Tunings::Default()
{
    for (float &v : Value)
        v = 0.0f;
}

// A path past the table is a caller's fault.
static const Limits &LimitsOf(Tunings::Path path)
{
    if (static_cast<unsigned int>(path) >= Tunings::MAX_TUNINGS)
    {
        bReleasePrintf("Tunings: path %d out of range\n", static_cast<int>(path));
        bBreak();
    }
    return TuningLimits[path];
}

float Tunings::LowerLimit(Path path)
{
    return LimitsOf(path).lower;
}

float Tunings::UpperLimit(Path path)
{
    return LimitsOf(path).upper;
}

namespace TuningEffects
{
float SteeringLock(const Tunings *t)
{
    return 1.0f + 0.2f * Tunings::Get(t, Tunings::STEERING);
}

float LateralGrip(const Tunings *t)
{
    return 1.0f + 0.2f * Tunings::Get(t, Tunings::HANDLING);
}

float LongitudinalGrip(const Tunings *t)
{
    // The sign is opposite to LateralGrip, so the slider trades one for the other: HANDLING 0.5
    // gives 1.1 lateral and 0.9 longitudinal.
    return 1.0f - 0.2f * Tunings::Get(t, Tunings::HANDLING);
}

float FrontBrake(const Tunings *t)
{
    return 1.0f + 0.5f * Tunings::Get(t, Tunings::BRAKES);
}

float RearBrake(const Tunings *t)
{
    // Mirrors FrontBrake, so the two factors add up to 2: BRAKES 0.4 gives 1.2 front and 0.8 rear.
    return 1.0f - 0.5f * Tunings::Get(t, Tunings::BRAKES);
}

float RideHeightInches(const Tunings *t)
{
    return Tunings::Get(t, Tunings::RIDEHEIGHT);
}

float Aerodynamics(const Tunings *t)
{
    return 1.0f + 0.25f * Tunings::Get(t, Tunings::AERODYNAMICS);
}

float NosBoost(const Tunings *t)
{
    return 1.0f + 0.25f * Tunings::Get(t, Tunings::NOS);
}

float NosCapacity(const Tunings *t)
{
    return 1.0f - 0.25f * Tunings::Get(t, Tunings::NOS);
}

// A quarter of the remaining span per unit: toward the red line for v > 0, toward idle for v < 0.
float SpoolPoint(const Tunings *t, float spool)
{
    const float v = Tunings::Get(t, Tunings::INDUCTION);
    if (spool <= 0.0f)
        return spool;
    // With spool 0.4, v = 1 gives 0.4 + 0.6 * 0.25 = 0.55 and v = -1 gives 0.4 - 0.4 * 0.25 = 0.3.
    return spool + (v >= 0.0f ? 1.0f - spool : spool) * 0.25f * v;
}

float HighBoost(const Tunings *t)
{
    return 1.0f + 0.25f * Tunings::Get(t, Tunings::INDUCTION);
}

float LowBoost(const Tunings *t)
{
    return 1.0f - 0.25f * Tunings::Get(t, Tunings::INDUCTION);
}
} // namespace TuningEffects
} // namespace Physics
