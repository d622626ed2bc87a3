/*
 * Moves a car directly while its vehicle is in the emulated physics mode. UpdateSimplePhysics
 * takes the direction to the drive target, works out a speed from the acceleration table, looks up
 * the ground and writes position, orientation and velocities straight to the rigid body. Nothing
 * is kept here between calls: the body's own position and speed are the input of the next think.
 * EnableSimplePhysics has to come first, and DisableSimplePhysics hands the same body back to the
 * full simulation.
 */
#include "ai/emulated_driving.h"

#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/rb_vehicle.h"
#include "sim/isimable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "world/road_nav.h"
#include "world/wcollision.h"
#include "world/world_pos.h"

#include <algorithm>
#include <cmath>

namespace AI
{
namespace
{
constexpr float kMaxUpY = 0.9999f;
constexpr float kMaxSlopeUpY = 0.707f; // slopes up to 45 degrees align the car

float Lerp(const float pair[2], float t)
{
    return pair[0] + (pair[1] - pair[0]) * t;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 Cross(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = Length(v);
    // A zero vector comes back unchanged, which avoids dividing by zero when the two points it was
    // built from coincide.
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : v;
}

UMath::Vector3 Scale(const UMath::Vector3 &v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// The speed of this think: towards the drive speed, capped by the top speed.
float EmulatedSpeed(ISimable &owner, const EmulatedDrive &drive, float v, float dT)
{
    // Neither branch passes the drive speed: at 20 m/s with 10 wanted and a dT of 0.1 s braking
    // gives 17, and from 11 it gives 10 rather than 8.
    if (v > drive.driveSpeed)
        v = std::max(drive.driveSpeed, v - kEmulatedBrake * dT);
    else
        v = std::min(v + AccelerationAt(drive.accelData, drive.topSpeed, v) * dT *
                             Lerp(Tweak_OffWorldAccel, drive.skill),
                     drive.driveSpeed);
    v = std::clamp(v, 0.0f, drive.topSpeed * Lerp(Tweak_OffWorldSpeed, drive.skill));
    ITransmission *transmission = owner.GetCOMObject()->Find<ITransmission>();
    if (transmission != nullptr && transmission->IsReversing())
        v = -0.5f * v;
    return v;
}

// The face's upward normal, or (0, 1, 0) without a usable face.
UMath::Vector3 FaceNormal(const WWorldPos &wpos)
{
    if (!wpos.OnValidFace())
        return {0.0f, 1.0f, 0.0f};
    const WCollisionTri &face = wpos.GetFace();
    UMath::Vector3 n = Cross(Sub(face.fPt1, face.fPt0), Sub(face.fPt0, face.fPt2));
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        return {0.0f, 1.0f, 0.0f};
    n = Unit(n);
    // The order of the corners decides the sign, so a normal that points down is flipped.
    if (n.y < 0.0f)
        n = Scale(n, -1.0f);
    n.y = std::min(n.y, kMaxUpY);
    return Unit(n);
}

UMath::Matrix4 Orientation(const UMath::Vector3 &dir, const UMath::Vector3 &up, bool aligned)
{
    // An aligned car keeps the ground normal exactly and bends its forward axis into the face;
    // otherwise forward stays exact, pitch included, and the up axis gives way.
    UMath::Vector3 forward = dir;
    const UMath::Vector3 right = Unit(Cross(up, forward));
    UMath::Vector3 upRow = up;
    if (aligned)
        forward = Unit(Cross(right, up));
    else
        upRow = Unit(Cross(forward, right));
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m[0] = UMath::Vector4{right.x, right.y, right.z, 0.0f};
    m[1] = UMath::Vector4{upRow.x, upRow.y, upRow.z, 0.0f};
    m[2] = UMath::Vector4{forward.x, forward.y, forward.z, 0.0f};
    return m;
}

float RideHeight(ISimable &owner)
{
    ISuspension *suspension = owner.GetCOMObject()->Find<ISuspension>();
    float h = 0.0f;
    if (suspension != nullptr)
        for (unsigned int wheel = 0; wheel < 4; ++wheel)
            h = std::max(h, suspension->GetRideHeight(wheel));
    return h;
}
} // namespace

float AccelerationAt(const float *accelData, float topSpeed, float at)
{
    if (!(topSpeed > 0.0f) || accelData == nullptr)
        return 0.0f;
    // The speed becomes a position among the ten samples: 25 m/s with a top speed of 50 gives 4.5,
    // halfway between samples 4 and 5. At top speed x is 9, and holding i at 8 keeps i + 1 inside
    // the table.
    const float x = std::min(std::fabs(at) / topSpeed, 1.0f) * static_cast<float>(kAccelSamples - 1);
    const int i = std::min(static_cast<int>(x), kAccelSamples - 2);
    const float t = x - static_cast<float>(i);
    return accelData[i] + (accelData[i + 1] - accelData[i]) * t;
}

bool IsSimplePhysicsActive(const IVehicle &vehicle)
{
    return vehicle.GetPhysicsMode() == PHYSICS_MODE_EMULATED;
}

void EnableSimplePhysics(IVehicle &vehicle)
{
    if (!IsSimplePhysicsActive(vehicle))
        vehicle.SetPhysicsMode(PHYSICS_MODE_EMULATED);
}

void DisableSimplePhysics(ISimable &owner, IVehicle &vehicle)
{
    if (!IsSimplePhysicsActive(vehicle))
        return;
    vehicle.SetPhysicsMode(PHYSICS_MODE_SIMULATED);
    IRigidBody *body = owner.GetRigidBody();
    if (body != nullptr)
    {
        // Spin and speed are read before the car is set on the ground and written back after, so
        // the placement cannot change them.
        const UMath::Vector3 angular = body->GetAngularVelocity();
        const float speed = vehicle.GetSpeed();
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        vehicle.SetVehicleOnGround(body->GetPosition(), forward);
        body->SetAngularVelocity(angular);
        vehicle.SetSpeed(speed);
    }
    IRBVehicle *rb = owner.GetCOMObject()->Find<IRBVehicle>();
    if (rb != nullptr)
        rb->SetInvulnerability(INVULNERABLE_FROM_PHYSICS_SWITCH, kSwitchInvulnerable);
}

void UpdateSimplePhysics(ISimable &owner, IVehicle &vehicle, const EmulatedDrive &drive, float dT)
{
    IRigidBody *body = owner.GetRigidBody();
    if (!IsSimplePhysicsActive(vehicle) || body == nullptr)
        return;
    const UMath::Vector3 p = body->GetPosition();
    const UMath::Vector3 dir = Unit(Sub({drive.dest.x, drive.dest.y + 1.0f, drive.dest.z}, p));
    const float v = EmulatedSpeed(owner, drive, body->GetSpeed(), dT);
    UMath::Vector3 next = {p.x + dir.x * v * dT, p.y + dir.y * v * dT, p.z + dir.z * v * dT};

    WWorldPos &wpos = owner.GetWPos();
    // The face normal and the ground height below both come from this lookup, so it has to run
    // before them.
    wpos.FindClosestFace(p, true);
    UMath::Vector3 up = {0.0f, 1.0f, 0.0f};
    bool aligned = false;
    if (!vehicle.IsOffWorld())
    {
        const UMath::Vector3 n = FaceNormal(wpos);
        // A steeper face, such as one at 60 degrees with n.y at 0.5, is ignored and the world's
        // vertical stays as up.
        if (n.y >= kMaxSlopeUpY)
        {
            up = n;
            aligned = true;
        }
    }
    const UMath::Matrix4 orientation = Orientation(dir, up, aligned);

    // The target's height and the cookie's count only off the world; on it the ground height
    // replaces them.
    float h = drive.dest.y + 1.0f;
    if (drive.driveToNav != nullptr && drive.driveToNav->HasCookieTrail())
        h = drive.driveToNav->GetCurrentCookie().Centre.y + 1.0f;
    if (!vehicle.IsOffWorld())
        h = wpos.HeightAtPoint(p);
    // This overrides the climb along dir, so dir.y only takes a share of the horizontal travel.
    next.y = h + RideHeight(owner) + body->GetDimension().y;

    body->SetPosition(next);
    body->SetOrientation(orientation);
    body->SetLinearVelocity(Scale(dir, v));
    body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
}
} // namespace AI
