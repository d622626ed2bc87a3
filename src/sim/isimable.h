/*
 * Declares the interface to an object that takes part in the physics, with the operations left to
 * the implementing class. It ties together the entity that drives the object, its rigid body, its
 * model and its owner, each reached by a query here. The constructor registers the object for a
 * handle. The spawn checks in sim.cpp look up this interface on disposable props and call Kill to
 * make room.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/sim_param.h"

class IModel;
class IPlayer;
class IRigidBody;
class UCrc32;
class WWorldPos;
struct HCAUSE__;
struct HSIMABLE__;
// The kind of a simulated object (SIMABLE_VEHICLE 1, SIMABLE_SMACKABLE 2, ...); the simulated
// objects define it.
enum SimableType : int;

namespace Attrib
{
class Instance;
}

namespace EventSequencer
{
class IEngine;
}

namespace Sim
{
class Attachments;
class IEntity;
} // namespace Sim

namespace UMath
{
struct Matrix4;
struct Vector3;
} // namespace UMath

// A simulated object with a body in the world (vehicles, smackables, explosions). Created by name
// through its factory; every live simable has a handle (at most 160 at once), the identifier other
// subsystems store.
class ISimable : public UTL::COM::IUnknown,
                 public UTL::Collections::Instanceable<HSIMABLE__ *, ISimable, UTL::Limits::kSimables>,
                 public UTL::COM::Factory<Sim::Param, ISimable, UCrc32>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISimable(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()),
          UTL::Collections::Instanceable<HSIMABLE__ *, ISimable, UTL::Limits::kSimables>(this)
    {
    }
    ~ISimable() override {}

    // SimableType can be returned by value while its enumerators are unknown because its
    // underlying type is fixed as int; the definition has to repeat that type.
    virtual SimableType GetSimableType() const = 0;
    // Has to accept a repeated call: the spawn checks in sim.cpp can pick an object that was
    // killed earlier and is still waiting for collection.
    virtual void Kill() = 0;
    virtual bool Attach(UTL::COM::IUnknown *object) = 0;
    virtual bool Detach(UTL::COM::IUnknown *object) = 0;
    virtual Sim::Attachments *GetAttachments() const = 0;
    virtual void AttachEntity(Sim::IEntity *entity) = 0;
    virtual void DetachEntity() = 0;
    virtual IPlayer *GetPlayer() const = 0;
    virtual bool IsPlayer() const = 0;
    virtual bool IsOwnedByPlayer() const = 0;
    virtual Sim::IEntity *GetEntity() const = 0;
    virtual void DebugObject() = 0;
    virtual HSIMABLE__ *GetOwnerHandle() const = 0;
    virtual ISimable *GetOwner() const = 0;
    virtual bool IsOwnedBy(ISimable *other) const = 0;
    virtual void SetOwnerObject(ISimable *owner) = 0;
    virtual const Attrib::Instance &GetAttributes() const = 0;
    virtual WWorldPos &GetWPos() = 0;
    virtual const WWorldPos &GetWPos() const = 0;
    // Callers must expect null: CanSpawnRigidBody tests the result before it reads a position from
    // it.
    virtual IRigidBody *GetRigidBody() = 0;
    virtual const IRigidBody *GetRigidBody() const = 0;
    // CanSpawnSimpleRigidBody kills only objects that answer true here when it makes room.
    virtual bool IsRigidBodySimple() const = 0;
    virtual bool IsRigidBodyComplex() const = 0;
    virtual const UMath::Vector3 &GetPosition() const = 0;
    virtual void GetTransform(UMath::Matrix4 &transform) const = 0;
    virtual void GetLinearVelocity(UMath::Vector3 &velocity) const = 0;
    virtual void GetAngularVelocity(UMath::Vector3 &velocity) const = 0;
    virtual unsigned int GetWorldID() const = 0;
    virtual EventSequencer::IEngine *GetEventSequencer() = 0;
    virtual void ProcessStimulus(unsigned int stimulus) = 0;
    virtual IModel *GetModel() = 0;
    virtual const IModel *GetModel() const = 0;
    virtual void SetCausality(HCAUSE__ *cause, float time) = 0;
    virtual HCAUSE__ *GetCausality() const = 0;
    virtual float GetCausalityTime() const = 0;
};
