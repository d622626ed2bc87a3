#pragma once
#include "base/utl_com.h"
#include "physics/dynamics_entity.h"

// IDynamicsEntity: a body's Dynamics::IEntity registered on its owning object, so that joints
// and the collision passes can find it by handle (from a boundable, a simable, ...).
class IDynamicsEntity : public UTL::COM::IUnknown, public Dynamics::IEntity
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDynamicsEntity(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IDynamicsEntity() override {}
};
