#pragma once
// Sim::Entity: what drives a simulated object (a player or an AI driver). It is linked to at most
// one simable, the physics object it drives, and answers position questions through it; every
// other object linked to it sits in its attachment list with the simable. Every entity is in the
// ENTITY_ALL list (subclasses add themselves to the others). Never deleted directly: Kill puts it
// into the entities' collector (at most 8 live), and the simulation destroys it at the start of
// the next step, last of the collected classes. Created by name through the entity factory.
// Main thread only.
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/iattachable.h"
#include "sim/ientity.h"
#include "sim/sim_object.h"

namespace Sim
{
class Entity : public Sim::Object,
               public UTL::Collections::GarbageNode<Sim::Entity, UTL::Limits::kEntities>,
               public IEntity,
               public IAttachable
{
  public:
    // Room for extraInterfaces besides the ones every entity carries.
    explicit Entity(unsigned int extraInterfaces);
    ~Entity() override;

    // Places the simable's rigid body at position; false without one. Deliberately a second,
    // const form beside the interface's, which is left to subclasses.
    virtual bool SetPosition(const UMath::Vector3 &position) const;
    using IEntity::SetPosition;

    // A simable replaces the linked one; null detaches it.
    bool AttachPhysics(ISimable *simable) override;
    void DetachPhysics() override;
    ISimable *GetSimable() const override { return mSimable; }
    // The zero vector without a simable.
    const UMath::Vector3 &GetPosition() const override;
    // Released once; the entity stays valid until the next collection.
    void Kill() override;
    // False for the linked simable itself; another simable replaces the linked one first.
    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

  private:
    ISimable *mSimable;
    Sim::Attachments *mAttachments;
};
} // namespace Sim
