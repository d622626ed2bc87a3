/*
 * Stands in for a simulated car by keeping its whole state in a few public fields that a test
 * writes directly. TestBody and TestVehicle hold no state of their own: they keep a reference to
 * the TestCar that owns them and read its fields at call time, so a changed field shows through
 * every interface that reports it. Nothing here integrates motion; position stays put, whatever
 * the velocity, until a test or a setter moves it. Queries with no matching field return fixed
 * neutral values, while operations outside the supported set end the whole test process through
 * std::abort.
 */
#pragma once
// A car for AI tests: one object carrying ISimable and IRigidBody, with settable position,
// forward vector, velocity and half extents; AddBody and AddVehicle give it an IBody and an
// IVehicle as well. Operations the AI code never calls abort.
#include "base/umath.h"
#include "base/utl_com.h"
#include "physics/ibody.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace aitest
{
// Declared ahead because TestBody and TestVehicle store a TestCar reference, while TestCar needs
// both types complete to create and destroy them through unique_ptr.
class TestCar;

// The presented body of a TestCar: its transform, velocity and half extents.
class TestBody : public IBody
{
  public:
    explicit TestBody(TestCar &car);
    void GetTransform(UMath::Matrix4 &m) const override;
    void GetLinearVelocity(UMath::Vector3 &v) const override;
    void GetAngularVelocity(UMath::Vector3 &v) const override;
    void GetDimension(UMath::Vector3 &d) const override;
    const Attrib::Instance &GetAttributes() const override { std::abort(); }
    // Always 0, as in TestCar::GetWorldID, so code that tells objects apart by world ID sees two
    // cars as the same one.
    unsigned int GetWorldID() const override { return 0; }

  private:
    // Not owned. The car owns this object through mBody, so the reference holds as long as the car
    // is not destroyed or relocated.
    TestCar &mCar;
};

// The vehicle interface of a TestCar; only its presence matters to the AI helpers tested so far.
class TestVehicle : public IVehicle
{
  public:
    // Normally reached through TestCar::AddVehicle, which keeps the car and its vehicle interface
    // tied to one lifetime.
    explicit TestVehicle(TestCar &car);
    ISimable *GetSimable() override;
    const ISimable *GetSimable() const override;
    const UMath::Vector3 &GetPosition() const override;
    void SetBehaviorOverride(UCrc32, UCrc32) override { std::abort(); }
    void RemoveBehaviorOverride(UCrc32) override { std::abort(); }
    void CommitBehaviorOverrides() override { std::abort(); }
    void SetStaging(bool) override { std::abort(); }
    bool IsStaging() const override { return false; }
    void Launch() override { std::abort(); }
    float GetPerfectLaunch() const override { return 0.0f; }
    void SetDriverStyle(DriverStyle) override { std::abort(); }
    DriverStyle GetDriverStyle() const override { return STYLE_RACING; }
    void SetPhysicsMode(PhysicsMode) override { std::abort(); }
    PhysicsMode GetPhysicsMode() const override { return PHYSICS_MODE_SIMULATED; }
    CarType GetModelType() const override { std::abort(); }
    bool IsSpooled() const override { return false; }
    const UCrc32 &GetVehicleClass() const override { std::abort(); }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { std::abort(); }
    const char *GetVehicleName() const override { return "testcar"; }
    unsigned int GetVehicleKey() const override { return 0; }
    void SetDriverClass(DriverClass) override { std::abort(); }
    // Fixed, as is the racing style above; a test that needs another driver class has to add a
    // field for it, since SetDriverClass aborts.
    DriverClass GetDriverClass() const override { return DRIVER_TRAFFIC; }
    bool IsLoading() const override { return false; }
    float GetOffscreenTime() const override { return 0.0f; }
    float GetOnScreenTime() const override { return 0.0f; }
    bool SetVehicleOnGround(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    void ForceStopOn(char) override { std::abort(); }
    void ForceStopOff(char) override { std::abort(); }
    char GetForceStop() const override { return 0; }
    float InShock() const override { return 0.0f; }
    bool IsDestroyed() const override { return false; }
    void Activate() override { std::abort(); }
    void Deactivate() override { std::abort(); }
    bool IsActive() const override { return true; }
    float GetSpeedometer() const override { return 0.0f; }
    // Does not follow the car's velocity: with velocity (3, 0, 4) this still returns 0, while
    // TestCar::GetSpeed returns 5. Code under test that takes its speed from IVehicle therefore
    // sees a standing car.
    float GetSpeed() const override { return 0.0f; }
    void SetSpeed(float) override { std::abort(); }
    float GetAbsoluteSpeed() const override { return 0.0f; }
    bool IsGlareOn(VehicleFX::ID) const override { return false; }
    void GlareOn(VehicleFX::ID) override { std::abort(); }
    void GlareOff(VehicleFX::ID) override { std::abort(); }
    bool IsCollidingWithSoftBarrier() const override { return false; }
    // Null, so code that goes from the vehicle to its AI must handle a vehicle without one.
    IVehicleAI *GetAIVehiclePtr() const override { return nullptr; }
    float GetSlipAngle() const override { return 0.0f; }
    const UMath::Vector3 &GetLocalVelocity() const override { std::abort(); }
    void ComputeHeading(UMath::Vector3 *) override { std::abort(); }
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override { std::abort(); }
    bool IsOffWorld() const override { return false; }
    const FECustomizationRecord *GetCustomizations() const override { return nullptr; }
    const Physics::Tunings *GetTunings() const override { return nullptr; }
    void SetTunings(const Physics::Tunings &) override { std::abort(); }
    bool GetPerformance(Physics::Info::Performance &) const override { return false; }
    const char *GetCacheName() const override { return "test"; }

  private:
    TestCar &mCar;
};

// Object is listed first among the bases, so it is already constructed when ISimable and
// IRigidBody receive the this pointer. Keep that order.
class TestCar : public UTL::COM::Object, public ISimable, public IRigidBody
{
  public:
    TestCar() : UTL::COM::Object(2), ISimable(this), IRigidBody(this) {}

    UMath::Vector3 position = {0.0f, 0.0f, 0.0f};
    // Expected to be horizontal and of unit length. Nothing normalizes it, and both Transform and
    // GetRightVector build the right axis straight from it, so a longer vector scales the axes.
    UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 angular = {0.0f, 0.0f, 0.0f};
    // The defaults describe a box 2.0 by 1.4 by 4.6 in full size.
    UMath::Vector3 dimension = {1.0f, 0.7f, 2.3f}; // half extents
    // Cleared to make GetRigidBody return null. It has no bearing on the IBody made by AddBody,
    // and the car keeps its IRigidBody base either way.
    bool hasBody = true;

    // Meant to be called once per car. A second call constructs the new TestBody before the old
    // one is destroyed, and pointers taken earlier from Body() then dangle.
    void AddBody() { mBody = std::make_unique<TestBody>(*this); }
    void AddVehicle() { mVehicle = std::make_unique<TestVehicle>(*this); }
    // Null until AddBody has run. The car keeps ownership, so callers must not delete the result.
    IBody *Body() const { return mBody.get(); }
    IVehicle *Vehicle() const { return mVehicle.get(); }

    // Rows right, up, forward (the forward vector taken as horizontal), position.
    void Transform(UMath::Matrix4 &m) const
    {
        // Right is up cross forward: forward (0, 0, 1) gives (1, 0, 0), and forward (1, 0, 0)
        // gives (0, 0, -1). GetRightVector repeats this formula and must stay in step with it.
        m.v0 = {forward.z, 0.0f, -forward.x, 0.0f};
        m.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
        // A nonzero forward.y is copied as it is while up stays vertical, so a tilted forward
        // vector leaves the rows no longer perpendicular.
        m.v2 = {forward.x, forward.y, forward.z, 0.0f};
        // The w of 1 marks the translation row; the three axis rows carry 0.
        m.v3 = {position.x, position.y, position.z, 1.0f};
    }

    // Shared by both interfaces.
    ISimable *GetOwner() const override { return nullptr; }
    SimableType GetSimableType() const override { return static_cast<SimableType>(1); }
    // One override serves ISimable and IRigidBody alike. It returns the live field, so a held
    // reference sees later moves.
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
    // The switch for testing code that meets a simable without a rigid body. The const overload
    // below must give the same answer.
    IRigidBody *GetRigidBody() override { return hasBody ? this : nullptr; }
    const IRigidBody *GetRigidBody() const override { return hasBody ? this : nullptr; }
    bool IsRigidBodySimple() const override { return false; }
    bool IsRigidBodyComplex() const override { return true; }
    void GetTransform(UMath::Matrix4 &m) const override { Transform(m); }
    void GetLinearVelocity(UMath::Vector3 &v) const override { v = velocity; }
    void GetAngularVelocity(UMath::Vector3 &v) const override { v = angular; }
    unsigned int GetWorldID() const override { return 0; }
    EventSequencer::IEngine *GetEventSequencer() override { return nullptr; }
    // Ignored instead of aborting, like SetCausality, so code under test may call it freely, but a
    // test cannot observe that it did.
    void ProcessStimulus(unsigned int) override {}
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    void SetCausality(HCAUSE__ *, float) override {}
    HCAUSE__ *GetCausality() const override { return nullptr; }
    float GetCausalityTime() const override { return 0.0f; }

    // IRigidBody
    bool IsSimple() const override { return false; }
    unsigned int GetIndex() const override { return 0; }
    // Constant; changing dimension does not alter it.
    float GetRadius() const override { return 2.0f; }
    float GetMass() const override { return 1500.0f; }
    // Has to remain the reciprocal of GetMass; change the two together.
    float GetOOMass() const override { return 1.0f / 1500.0f; }
    const UMath::Vector3 &GetLinearVelocity() const override { return velocity; }
    const UMath::Vector3 &GetAngularVelocity() const override { return angular; }
    // Full 3D length, vertical motion included: velocity (3, 12, 4) gives 13, where GetSpeedXZ
    // gives 5.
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
    void GetDimension(UMath::Vector3 &d) const override { d = dimension; }
    UMath::Vector3 GetDimension() const override { return dimension; }
    unsigned int GetTriggerFlags() const override { return 0; }
    const WCollider *GetWCollider() const override { return nullptr; }
    // Leaves out the point and any spin set in angular: each point is reported as moving with the
    // car's linear velocity.
    void GetPointVelocity(const UMath::Vector3 &, UMath::Vector3 &v) const override { v = velocity; }
    // Takes effect at once in Transform, TestBody and TestVehicle, since they all read this field.
    void SetPosition(const UMath::Vector3 &p) override { position = p; }
    void SetLinearVelocity(const UMath::Vector3 &v) override { velocity = v; }
    void SetAngularVelocity(const UMath::Vector3 &v) override { angular = v; }
    void SetRadius(float) override { std::abort(); }
    void SetMass(float) override { std::abort(); }
    void SetOrientation(const UMath::Vector4 &) override { std::abort(); }
    void SetOrientation(const UMath::Matrix4 &) override { std::abort(); }
    // Adds an offset to the coordinate; it does not replace it. With position.x at 10, a d of -2
    // leaves 8.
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

  private:
    std::unique_ptr<TestBody> mBody;
    // Members are destroyed in reverse order and before the bases, so the vehicle goes first, then
    // the body, while the Object part of the car they were attached to still exists.
    std::unique_ptr<TestVehicle> mVehicle;
};

// These definitions follow TestCar because they use its members and convert it to ISimable, which
// needs the complete type. They are inline so that several test sources can include this header
// without duplicate symbols at link time.
inline TestBody::TestBody(TestCar &car) : IBody(&car), mCar(car) {}
inline void TestBody::GetTransform(UMath::Matrix4 &m) const
{
    // Shares TestCar::Transform with the ISimable side, so both interfaces report the same matrix.
    mCar.Transform(m);
}
inline void TestBody::GetLinearVelocity(UMath::Vector3 &v) const
{
    v = mCar.velocity;
}
inline void TestBody::GetAngularVelocity(UMath::Vector3 &v) const
{
    v = mCar.angular;
}
inline void TestBody::GetDimension(UMath::Vector3 &d) const
{
    d = mCar.dimension;
}

inline TestVehicle::TestVehicle(TestCar &car) : IVehicle(&car), mCar(car) {}
inline ISimable *TestVehicle::GetSimable()
{
    // Leads from the vehicle back to the car, from where GetRigidBody still honors hasBody.
    return &mCar;
}
inline const ISimable *TestVehicle::GetSimable() const
{
    return &mCar;
}
inline const UMath::Vector3 &TestVehicle::GetPosition() const
{
    // Refers to the car's own field, not a copy, so it is valid only while the car lives.
    return mCar.position;
}
} // namespace aitest

#pragma GCC diagnostic pop
