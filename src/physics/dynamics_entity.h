#pragma once
// Dynamics::IEntity: what the impulse solver and the articulation joints read and write of a
// body, so that they work on any dynamic entity (rigid bodies implement it). Frames: positions and
// velocities are in world axes; the rotation matrix holds the body's right (x), up (y) and forward
// (z) axes in rows 0 to 2; quaternions are (x, y, z, w). Units: metres, seconds, kilograms,
// radians. Callers hold no ownership; main simulation thread only.

namespace UMath
{
struct Matrix4;
struct Vector3;
struct Vector4;
} // namespace UMath

// Principal moments of inertia (kg m^2) about the centre of gravity, in body axes.
typedef UMath::Vector3 Tensor;

namespace Dynamics
{
class IEntity
{
  public:
    virtual const UMath::Vector3 &GetPosition() const = 0; // world position of the reference point, m
    virtual void SetPosition(const UMath::Vector3 &position) = 0;
    virtual const UMath::Vector3 &GetAngularVelocity() const = 0; // world axes, rad/s
    virtual void SetAngularVelocity(const UMath::Vector3 &velocity) = 0;
    virtual const UMath::Vector3 &GetLinearVelocity() const = 0; // of the centre of gravity, world, m/s
    virtual void SetLinearVelocity(const UMath::Vector3 &velocity) = 0;
    virtual const UMath::Matrix4 &GetRotation() const = 0; // rotation rows 0-2, row 3 (0, 0, 0, 1)
    // Takes the orientation from the matrix's quaternion, then the matrix itself unchanged.
    virtual void SetRotation(const UMath::Matrix4 &rotation) = 0;
    virtual const UMath::Vector4 &GetOrientation() const = 0; // unit quaternion
    virtual void SetOrientation(const UMath::Vector4 &orientation) = 0;
    virtual const Tensor &GetPrincipalInertia() const = 0;
    virtual float GetMass() const = 0;                            // kg
    virtual const UMath::Vector3 &GetCenterOfGravity() const = 0; // body axes, from the position, m
    virtual bool IsImmobile() const = 0;                          // takes no impulse

  protected:
    ~IEntity() = default;
};
} // namespace Dynamics
