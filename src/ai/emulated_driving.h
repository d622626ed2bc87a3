#pragma once
// Emulated driving: the AI behaviour moving a car itself while its vehicle is in
// PHYSICS_MODE_EMULATED, on rails towards its drive target at a speed from its acceleration table,
// placed on the ground each think; and the switch back to the full simulation at the same place,
// heading and speed with a second of invulnerability. Stateless: the physics mode is the state.
// The AI behaviour hands its drive state on every call. Main thread only.
#include "base/umath.h"

class ISimable;
class IVehicle;
class WRoadNav;

namespace AI
{
constexpr int kAccelSamples = 10;           // acceleration table: samples over 0 .. top speed
constexpr float kEmulatedBrake = 30.0f;     // m/s^2 of slowing towards the drive speed
constexpr float kSwitchInvulnerable = 1.0f; // s without collision damage after the switch back

// {low, high} by the AI's skill 0..1.
constexpr float Tweak_OffWorldAccel[2] = {0.5f, 1.0f};  // factor on the table acceleration
constexpr float Tweak_OffWorldSpeed[2] = {0.75f, 1.0f}; // factor on the top speed

// What the AI behaviour drives by.
struct EmulatedDrive
{
    UMath::Vector3 dest;        // drive target, world m
    float driveSpeed;           // m/s wanted
    float skill;                // 0..1
    const float *accelData;     // kAccelSamples m/s^2 over 0 .. topSpeed
    float topSpeed;             // m/s
    const WRoadNav *driveToNav; // null without one
};

// The table read at |at| m/s, interpolated between its samples; 0 when topSpeed <= 0.
float AccelerationAt(const float *accelData, float topSpeed, float at);

bool IsSimplePhysicsActive(const IVehicle &vehicle);
void EnableSimplePhysics(IVehicle &vehicle);
// Back to the full simulation; nothing when not emulated.
void DisableSimplePhysics(ISimable &owner, IVehicle &vehicle);
// One think of emulated motion; nothing when not emulated.
void UpdateSimplePhysics(ISimable &owner, IVehicle &vehicle, const EmulatedDrive &drive, float dT);
} // namespace AI
