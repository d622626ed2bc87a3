#pragma once
// ECollision: carries one collision record from the physics step to the collision dispatch. The
// record is copied at construction; when the drain destroys the event, the copy goes to
// Sim::Collision::Respond, so listeners see the step's collisions in the order they happened. A
// record whose object A is gone reaches no one. In a contact between two objects of which exactly
// one carries a cause (the driver blamed for it), that cause then hears of the collision it
// caused. It is made only by the physics, never from event data (the catalogue gives it no
// callbacks).
#include "events/event_catalogue.h"
