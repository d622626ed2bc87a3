/*
 * Declares the interface through which a driver takes hold of a simulated object and lets it go
 * again, with separate lists for all entities, players, AI drivers and cops so that code can walk
 * just the group it needs.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/sim_param.h"

class ISimable;
class UCrc32;

namespace Sim
{
class Attachments;
}

namespace UMath
{
struct Vector3;
}

namespace Sim
{
enum eEntityList
{
    ENTITY_ALL = 0,
    ENTITY_PLAYERS = 1,
    ENTITY_AI = 2,
    ENTITY_COPS = 3,
    // Counts the lists above and sizes ListableSet, so a new list goes before it and raises it.
    ENTITY_MAX = 4,
};
} // namespace Sim

namespace Sim
{

// An entity: the thing that drives a simulated object (a player or an AI driver); at most 8 in each
// entity list.
class IEntity : public UTL::COM::IUnknown,
                public UTL::Collections::ListableSet<Sim::IEntity, UTL::Limits::kEntitiesPerList, Sim::eEntityList,
                                                     Sim::ENTITY_MAX>,
                public UTL::COM::Factory<Sim::Param, Sim::IEntity, UCrc32>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // ListableSet gets no argument here, so this constructor names no list for the entity.
    explicit IEntity(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IEntity() override {}

    virtual bool AttachPhysics(ISimable *simable) = 0;
    virtual void DetachPhysics() = 0;
    virtual ISimable *GetSimable() const = 0;
    // Returns a reference, so the implementation needs storage that outlives the call.
    virtual const UMath::Vector3 &GetPosition() const = 0;
    virtual bool SetPosition(const UMath::Vector3 &position) = 0;
    virtual void Kill() = 0;
    virtual bool Attach(UTL::COM::IUnknown *object) = 0;
    virtual bool Detach(UTL::COM::IUnknown *object) = 0;
    virtual Sim::Attachments *GetAttachments() const = 0;
};

} // namespace Sim
