/*
 * Declares the contract between a simulated object and the code that moves its body: callers read
 * the state, set it directly, or hand in forces and torques, and the implementing class does the
 * work. Construction registers the interface on the owner, where PhysicsObject finds it with
 * Find<IRigidBody>(), and enters it in a capped list of instances. PhysicsObject then forwards its
 * position, velocity and dimension queries here.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class ISimable;
class WCollider;
// The kind of a simulated object (SIMABLE_VEHICLE 1, SIMABLE_SMACKABLE 2, ...); the simulated
// objects define it.
enum SimableType : int;

namespace UMath
{
struct Matrix4;
struct Vector3;
struct Vector4;
} // namespace UMath

// A rigid body of a simulated object: mass, position, orientation and velocities, and the forces
// resolved on it each step; at most 160 at once. Units: metres, kilograms, seconds.
class IRigidBody : public UTL::COM::IUnknown, public UTL::Collections::Listable<IRigidBody, UTL::Limits::kRigidBodies>
{
  public:
    // The function's own address is the key, so interfaces get distinct keys without a central
    // table of ids.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // The list receives this before the implementing class is constructed, so nothing may call the
    // pure virtuals below until construction has finished.
    explicit IRigidBody(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IRigidBody, UTL::Limits::kRigidBodies>(this)
    {
    }
    ~IRigidBody() override {}

    virtual ISimable *GetOwner() const = 0;
    virtual bool IsSimple() const = 0;
    virtual unsigned int GetIndex() const = 0;
    virtual SimableType GetSimableType() const = 0;
    virtual float GetRadius() const = 0;
    virtual float GetMass() const = 0;
    virtual float GetOOMass() const = 0;
    virtual const UMath::Vector3 &GetPosition() const = 0;
    virtual const UMath::Vector3 &GetLinearVelocity() const = 0;
    virtual const UMath::Vector3 &GetAngularVelocity() const = 0;
    virtual float GetSpeed() const = 0;
    virtual float GetSpeedXZ() const = 0;
    virtual void GetForwardVector(UMath::Vector3 &forward) const = 0;
    virtual void GetRightVector(UMath::Vector3 &right) const = 0;
    virtual void GetUpVector(UMath::Vector3 &up) const = 0;
    // PhysicsObject writes GetPosition() into row 3 itself after this call, so callers should not
    // count on finding the translation here.
    virtual void GetMatrix4(UMath::Matrix4 &matrix) const = 0;
    virtual const UMath::Vector4 &GetOrientation() const = 0;
    virtual void GetDimension(UMath::Vector3 &dimension) const = 0;
    virtual UMath::Vector3 GetDimension() const = 0;
    virtual unsigned int GetTriggerFlags() const = 0;
    virtual const WCollider *GetWCollider() const = 0;
    virtual void GetPointVelocity(const UMath::Vector3 &point, UMath::Vector3 &velocity) const = 0;
    virtual void SetPosition(const UMath::Vector3 &position) = 0;
    virtual void SetLinearVelocity(const UMath::Vector3 &velocity) = 0;
    virtual void SetAngularVelocity(const UMath::Vector3 &velocity) = 0;
    virtual void SetRadius(float radius) = 0;
    virtual void SetMass(float mass) = 0;
    virtual void SetOrientation(const UMath::Vector4 &orientation) = 0;
    virtual void SetOrientation(const UMath::Matrix4 &orientation) = 0;
    virtual void ModifyXPos(float delta) = 0;
    virtual void ModifyYPos(float delta) = 0;
    virtual void ModifyZPos(float delta) = 0;
    virtual void Resolve(const UMath::Vector3 &force, const UMath::Vector3 &torque) = 0;
    virtual void ResolveForce(const UMath::Vector3 &force) = 0;
    virtual void ResolveTorque(const UMath::Vector3 &torque) = 0;
    // Force and point have the same type, so swapping them compiles silently; both two-argument
    // point overloads take the force first.
    virtual void ResolveTorque(const UMath::Vector3 &force, const UMath::Vector3 &point) = 0;
    virtual void ResolveForce(const UMath::Vector3 &force, const UMath::Vector3 &point) = 0;
    virtual void PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position) = 0;
    virtual void Accelerate(const UMath::Vector3 &acceleration, float dT) = 0;
    // Converts in place through the reference, so copy the vector first if the original is still
    // needed.
    virtual void ConvertLocalToWorld(UMath::Vector3 &vector, bool isPoint) const = 0;
    virtual void ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const = 0;
    virtual void Debug() = 0;
};
