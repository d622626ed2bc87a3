/*
 * Keeps one body's state so that a solver can read and write it through the entity interface while
 * a test looks at the same fields. Orientation is held twice, as quaternion and matrix; the two
 * setters keep the pair in step, a direct write to either field does not.
 */
#pragma once
// A plain dynamic entity for the solver and joint tests: state in public fields, the rotation
// matrix rebuilt from the quaternion as the rigid body builds it.
#include "base/umath.h"
#include "physics/dynamics_entity.h"

namespace physicstest
{
class FakeEntity : public Dynamics::IEntity
{
  public:
    FakeEntity(float m, const UMath::Vector3 &p, const UMath::Vector3 &inertia = {1.0f, 1.0f, 1.0f})
        : position(p), principal(inertia), mass(m)
    {
        // Goes through the setter because rotation starts as all zeros; this makes it the identity
        // matrix that matches the quaternion.
        SetOrientation({0.0f, 0.0f, 0.0f, 1.0f});
    }
    virtual ~FakeEntity() = default;

    const UMath::Vector3 &GetPosition() const override { return position; }
    void SetPosition(const UMath::Vector3 &p) override { position = p; }
    const UMath::Vector3 &GetAngularVelocity() const override { return angular; }
    void SetAngularVelocity(const UMath::Vector3 &v) override { angular = v; }
    const UMath::Vector3 &GetLinearVelocity() const override { return linear; }
    void SetLinearVelocity(const UMath::Vector3 &v) override { linear = v; }
    const UMath::Matrix4 &GetRotation() const override { return rotation; }
    void SetRotation(const UMath::Matrix4 &m) override
    {
        // The quaternion is derived from the matrix, which is then stored as given, not rebuilt,
        // so GetRotation returns exactly what was passed.
        VU0_m4toquat(m, orientation);
        rotation = m;
    }
    const UMath::Vector4 &GetOrientation() const override { return orientation; }
    void SetOrientation(const UMath::Vector4 &q) override
    {
        orientation = q;
        float x = q.x, y = q.y, z = q.z, w = q.w;
        // Expects a unit quaternion, since nothing here normalises it. A quarter turn about y, (0,
        // 0.707, 0, 0.707), gives v0 = (0, 0, -1) and v2 = (1, 0, 0).
        rotation.v0 = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0};
        rotation.v1 = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0};
        rotation.v2 = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0};
        rotation.v3 = {0, 0, 0, 1};
    }
    const Tensor &GetPrincipalInertia() const override { return principal; }
    float GetMass() const override { return mass; }
    const UMath::Vector3 &GetCenterOfGravity() const override { return cg; }
    bool IsImmobile() const override { return immobile; }

    UMath::Vector3 position;
    UMath::Vector3 linear{0, 0, 0};
    UMath::Vector3 angular{0, 0, 0};
    UMath::Vector4 orientation{0, 0, 0, 1};
    UMath::Matrix4 rotation{};
    UMath::Vector3 principal;
    UMath::Vector3 cg{0, 0, 0};
    float mass;
    bool immobile = false;
};
} // namespace physicstest
