#include "events/event_catalogue.h"

void ECollision::ActAtDrain()
{
    Sim::Collision::Respond(fInfo);
    // TODO: the car, pursuit, world-object and effect events work adds the cause of an object
    // collision that exactly one of the two objects carries.
}
