#pragma once
// Sim::Entity: what drives a simulated object (a player or an AI driver). Never deleted directly:
// Kill puts it into the entities' collector (at most 8 live), and the simulation destroys it at the
// start of the next step, last of the collected classes.
// TODO: the entities work completes this class: IEntity, IAttachable, the simable it drives and
// its attachments; until then it carries only its collection.
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "sim/sim_object.h"

namespace Sim
{
class Entity : public Sim::Object, public UTL::Collections::GarbageNode<Sim::Entity, UTL::Limits::kEntities>
{
  public:
    explicit Entity(unsigned int extraInterfaces);
    ~Entity() override;

    // Released once; the entity stays valid until the next collection.
    virtual void Kill();
};
} // namespace Sim
