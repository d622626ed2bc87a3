/*
 * Declares the interface through which collision code reads and changes a full rigid body without
 * knowing its class. Construction ties the object to its COM owner, so that it can be found by
 * handle, and enters it in a fixed-capacity list, so that such bodies can be walked without their
 * owners. Everything else is pure virtual: the implementing body holds the state, and this class
 * adds no data members of its own.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class UCrc32;

namespace UMath
{
struct Matrix4;
// Declared only, which is enough for references and even for the by-value return below; code that
// calls GetDimension needs the full definition.
struct Vector3;
struct Vector4;
} // namespace UMath

// The full rigid body as collision and contact see it: modelling and triggering states, centre of
// gravity, inertia, ground contact and force accumulators; at most 160 at once.
class ICollisionBody : public UTL::COM::IUnknown,
                       public UTL::Collections::Listable<ICollisionBody, UTL::Limits::kCollisionBodies>
{
  public:
    // The address of this function is the key for interface lookups, so it differs from that of
    // other interfaces without a table of numbers to maintain.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // Both bases are set up here: the first receives the owning object, the second this interface
    // itself, which is what the list stores.
    explicit ICollisionBody(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()),
          UTL::Collections::Listable<ICollisionBody, UTL::Limits::kCollisionBodies>(this)
    {
    }
    ~ICollisionBody() override {}

    // The vector getters other than GetDimension return references, so a caller that needs a value
    // from before a change has to copy it.
    virtual const UMath::Vector3 &GetPosition() const = 0;
    virtual const UMath::Vector3 &GetLinearVelocity() const = 0;
    virtual const UMath::Vector3 &GetAngularVelocity() const = 0;
    // By value, as IRigidBody::GetDimension, which a body implements with the same function.
    virtual UMath::Vector3 GetDimension() const = 0;
    virtual void Damp(float amount) = 0;
    virtual void SetAnimating(bool animating) = 0;
    virtual bool IsModeling() const = 0;
    virtual void DisableModeling() = 0;
    virtual void EnableModeling() = 0;
    virtual bool IsTriggering() const = 0;
    virtual void DisableTriggering() = 0;
    virtual void EnableTriggering() = 0;
    virtual bool IsSleeping() const = 0;
    virtual void SetCenterOfGravity(const UMath::Vector3 &cog) = 0;
    virtual const UMath::Vector3 &GetCenterOfGravity() const = 0;
    virtual bool HasHadCollision() const = 0;
    virtual bool HasHadWorldCollision() const = 0;
    virtual bool HasHadObjectCollision() const = 0;
    // The name is passed by value, so callers need the full UCrc32 definition as well.
    virtual void EnableCollisionGeometries(UCrc32 name, bool enable) = 0;
    virtual bool DistributeMass() = 0;
    virtual const UMath::Vector3 &GetWorldMomentScale() const = 0;
    virtual const UMath::Vector3 &GetGroundMomentScale() const = 0;
    virtual bool IsAttachedToWorld() const = 0;
    virtual void AttachedToWorld(bool attached, float detachForce) = 0;
    virtual bool IsAnchored() const = 0;
    virtual void SetAnchored(bool anchored) = 0;
    virtual void SetInertiaTensor(const UMath::Vector3 &tensor) = 0;
    virtual const UMath::Vector3 &GetInertiaTensor() const = 0;
    virtual float GetOrientToGround() const = 0;
    virtual bool IsInGroundContact() const = 0;
    virtual unsigned int GetNumContactPoints() const = 0;
    virtual const UMath::Vector4 &GetGroundNormal() const = 0;
    virtual void SetForce(const UMath::Vector3 &force) = 0;
    virtual void SetTorque(const UMath::Vector3 &torque) = 0;
    virtual const UMath::Vector3 &GetForce() const = 0;
    virtual const UMath::Vector3 &GetTorque() const = 0;
    virtual float GetGravity() const = 0;
    virtual const UMath::Vector3 &GetForwardVector() const = 0;
    virtual const UMath::Vector3 &GetRightVector() const = 0;
    virtual const UMath::Vector3 &GetUpVector() const = 0;
    virtual const UMath::Matrix4 &GetMatrix4() const = 0;
};
