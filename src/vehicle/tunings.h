#pragma once
// Physics::Tunings: the seven sliders a player sets for a car in the garage, each limited to
// -1 .. 1; all zeros is the neutral set. The profile stores them with the car, the vehicle carries
// the active set and the physics reads it every step through the effect helpers below, which
// treat a null set as neutral. Plain data, any thread.

namespace Physics
{
struct Tunings
{
    enum Path
    {
        STEERING = 0,
        HANDLING = 1,
        BRAKES = 2,
        RIDEHEIGHT = 3,
        AERODYNAMICS = 4,
        NOS = 5,
        INDUCTION = 6,
        MAX_TUNINGS = 7,
    };

    void Default();
    // The path's limits; the path must be below MAX_TUNINGS.
    static float LowerLimit(Path path);
    static float UpperLimit(Path path);

    // The value of a path, 0 without a set.
    static float Get(const Tunings *tunings, Path path) { return tunings ? tunings->Value[path] : 0.0f; }

    float Value[MAX_TUNINGS];
};

// How each slider changes the car; every factor is 1 (and every offset 0) for a neutral or null set.
namespace TuningEffects
{
// Racer steering lock.
float SteeringLock(const Tunings *tunings);
// Racer tyre friction multipliers: lateral and longitudinal.
float LateralGrip(const Tunings *tunings);
float LongitudinalGrip(const Tunings *tunings);
// Brake pedal of the front and rear axle.
float FrontBrake(const Tunings *tunings);
float RearBrake(const Tunings *tunings);
// Inches added to both axles' ride height.
float RideHeightInches(const Tunings *tunings);
// Aerodynamic drag and downforce.
float Aerodynamics(const Tunings *tunings);
// Nitrous torque boost and capacity.
float NosBoost(const Tunings *tunings);
float NosCapacity(const Tunings *tunings);
// Turbo spool point (fraction of the idle-to-red-line span); full and low boost.
float SpoolPoint(const Tunings *tunings, float spool);
float HighBoost(const Tunings *tunings);
float LowBoost(const Tunings *tunings);
} // namespace TuningEffects
} // namespace Physics
