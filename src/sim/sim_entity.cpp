#include "sim/sim_entity.h"

namespace Sim
{
Entity::Entity(unsigned int extraInterfaces)
    : Sim::Object(extraInterfaces), UTL::Collections::GarbageNode<Sim::Entity, UTL::Limits::kEntities>(this)
{
}

Entity::~Entity() {}

void Entity::Kill()
{
    ReleaseGC();
}
} // namespace Sim
