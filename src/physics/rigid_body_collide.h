#pragma once
// Helpers shared by the rigid body's collision passes: vector arithmetic on the body's frame and
// the parts of a collision record every pass fills alike.
#include "base/umath.h"
#include "physics/collision_response.h"
#include "physics/rigid_body.h"
#include "sim/sim_collision.h"

#include <cmath>

namespace RigidBodyCollide
{
inline float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float Length(const UMath::Vector3 &v)
{
    return std::sqrt(Dot(v, v));
}

inline UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline UMath::Vector3 AddScaled(const UMath::Vector3 &a, const UMath::Vector3 &b, float s)
{
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

inline const UMath::Vector3 &Row(const UMath::Matrix4 &m, int i)
{
    return *reinterpret_cast<const UMath::Vector3 *>(&m[i]);
}

// v * R, rotation rows only.
inline UMath::Vector3 ToWorld(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    return {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x, v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y,
            v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z};
}

// v * R^T: a world vector in body axes.
inline UMath::Vector3 ToBody(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    return {Dot(v, Row(m, 0)), Dot(v, Row(m, 1)), Dot(v, Row(m, 2))};
}

// |the normal in body axes, scaled per axis by the elasticity|.
inline float Elasticity(const UMath::Vector3 &normal, const UMath::Matrix4 &m, const UMath::Vector3 &elasticity)
{
    UMath::Vector3 b = ToBody(normal, m);
    b = {b.x * elasticity.x, b.y * elasticity.y, b.z * elasticity.z};
    return Length(b);
}

inline float Impulse(float force, float mass)
{
    return mass > 0.0f ? force / mass : 0.0f;
}

// The record's moment results for body A.
inline void FillMoment(Sim::Collision::Info &info, const Dynamics::Collision::Moment &m)
{
    info.closingVel = m.GetClosingVelocity();
    info.slidingVel = m.GetSlidingVelocity();
    info.force = Length(m.GetForce());
    if (m.GetFrictionState() == Dynamics::Collision::Friction::Dynamic)
        info.flags |= Sim::Collision::Info::kSliding;
}

// Queues the record for the collision dispatch.
void Post(const Sim::Collision::Info &info);
} // namespace RigidBodyCollide
