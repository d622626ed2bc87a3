#pragma once
// PhysicsObject: a simulated object with a body in the world. It is never deleted directly: Kill
// releases it into its class's collector (at most 160 live), and the simulation destroys it
// through its virtual destructor at the start of the next step, before activities, models and
// entities.
// TODO: the physics-object work completes this class: ISimable, IBody and IAttachable, behaviours,
// the body service and the collision participant; until then it carries only its collection.
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/sim_object.h"

class PhysicsObject : public Sim::Object,
                      public UTL::Collections::GarbageNode<PhysicsObject, UTL::Limits::kPhysicsObjects>
{
  public:
    explicit PhysicsObject(unsigned int extraInterfaces);
    ~PhysicsObject() override;

    // Released once; the object stays valid until the next collection.
    virtual void Kill();
};
