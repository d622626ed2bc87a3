#pragma once
// A car for AI tests: one object carrying ISimable and IRigidBody, with settable position,
// forward vector and velocity. Operations the AI code never calls abort.
#include "base/umath.h"
#include "base/utl_com.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"

#include <cmath>
#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace aitest
{
class TestCar : public UTL::COM::Object, public ISimable, public IRigidBody
{
  public:
    TestCar() : UTL::COM::Object(2), ISimable(this), IRigidBody(this) {}

    UMath::Vector3 position = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 angular = {0.0f, 0.0f, 0.0f};
    bool hasBody = true;

    // Shared by both interfaces.
    ISimable *GetOwner() const override { return nullptr; }
    SimableType GetSimableType() const override { return static_cast<SimableType>(1); }
    const UMath::Vector3 &GetPosition() const override { return position; }

    // ISimable
    void Kill() override { std::abort(); }
    bool Attach(UTL::COM::IUnknown *) override { std::abort(); }
    bool Detach(UTL::COM::IUnknown *) override { std::abort(); }
    Sim::Attachments *GetAttachments() const override { return nullptr; }
    void AttachEntity(Sim::IEntity *) override { std::abort(); }
    void DetachEntity() override { std::abort(); }
    IPlayer *GetPlayer() const override { return nullptr; }
    bool IsPlayer() const override { return false; }
    bool IsOwnedByPlayer() const override { return false; }
    Sim::IEntity *GetEntity() const override { return nullptr; }
    void DebugObject() override {}
    HSIMABLE__ *GetOwnerHandle() const override { return nullptr; }
    bool IsOwnedBy(ISimable *) const override { return false; }
    void SetOwnerObject(ISimable *) override { std::abort(); }
    const Attrib::Instance &GetAttributes() const override { std::abort(); }
    WWorldPos &GetWPos() override { std::abort(); }
    const WWorldPos &GetWPos() const override { std::abort(); }
    IRigidBody *GetRigidBody() override { return hasBody ? this : nullptr; }
    const IRigidBody *GetRigidBody() const override { return hasBody ? this : nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    bool IsRigidBodyComplex() const override { return true; }
    void GetTransform(UMath::Matrix4 &) const override { std::abort(); }
    void GetLinearVelocity(UMath::Vector3 &v) const override { v = velocity; }
    void GetAngularVelocity(UMath::Vector3 &v) const override { v = angular; }
    unsigned int GetWorldID() const override { return 0; }
    EventSequencer::IEngine *GetEventSequencer() override { return nullptr; }
    void ProcessStimulus(unsigned int) override {}
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    void SetCausality(HCAUSE__ *, float) override {}
    HCAUSE__ *GetCausality() const override { return nullptr; }
    float GetCausalityTime() const override { return 0.0f; }

    // IRigidBody
    bool IsSimple() const override { return false; }
    unsigned int GetIndex() const override { return 0; }
    float GetRadius() const override { return 2.0f; }
    float GetMass() const override { return 1500.0f; }
    float GetOOMass() const override { return 1.0f / 1500.0f; }
    const UMath::Vector3 &GetLinearVelocity() const override { return velocity; }
    const UMath::Vector3 &GetAngularVelocity() const override { return angular; }
    float GetSpeed() const override
    {
        return std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    }
    float GetSpeedXZ() const override { return std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z); }
    void GetForwardVector(UMath::Vector3 &f) const override { f = forward; }
    void GetRightVector(UMath::Vector3 &r) const override { r = {forward.z, 0.0f, -forward.x}; }
    void GetUpVector(UMath::Vector3 &u) const override { u = {0.0f, 1.0f, 0.0f}; }
    void GetMatrix4(UMath::Matrix4 &) const override { std::abort(); }
    const UMath::Vector4 &GetOrientation() const override { std::abort(); }
    void GetDimension(UMath::Vector3 &d) const override { d = {1.0f, 0.7f, 2.3f}; }
    UMath::Vector3 GetDimension() const override { return {1.0f, 0.7f, 2.3f}; }
    unsigned int GetTriggerFlags() const override { return 0; }
    const WCollider *GetWCollider() const override { return nullptr; }
    void GetPointVelocity(const UMath::Vector3 &, UMath::Vector3 &v) const override { v = velocity; }
    void SetPosition(const UMath::Vector3 &p) override { position = p; }
    void SetLinearVelocity(const UMath::Vector3 &v) override { velocity = v; }
    void SetAngularVelocity(const UMath::Vector3 &v) override { angular = v; }
    void SetRadius(float) override { std::abort(); }
    void SetMass(float) override { std::abort(); }
    void SetOrientation(const UMath::Vector4 &) override { std::abort(); }
    void SetOrientation(const UMath::Matrix4 &) override { std::abort(); }
    void ModifyXPos(float d) override { position.x += d; }
    void ModifyYPos(float d) override { position.y += d; }
    void ModifyZPos(float d) override { position.z += d; }
    void Resolve(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    void ResolveForce(const UMath::Vector3 &) override { std::abort(); }
    void ResolveTorque(const UMath::Vector3 &) override { std::abort(); }
    void ResolveTorque(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    void ResolveForce(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    void PlaceObject(const UMath::Matrix4 &, const UMath::Vector3 &) override { std::abort(); }
    void Accelerate(const UMath::Vector3 &, float) override { std::abort(); }
    void ConvertLocalToWorld(UMath::Vector3 &, bool) const override { std::abort(); }
    void ConvertWorldToLocal(UMath::Vector3 &, bool) const override { std::abort(); }
    void Debug() override {}
};
} // namespace aitest

#pragma GCC diagnostic pop
