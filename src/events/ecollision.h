#pragma once
// ECollision: carries one collision record from the physics step to the collision dispatch. The
// record is copied at construction; when the drain destroys the event, the copy goes to
// Sim::Collision::Respond, so listeners see the step's collisions in the order they happened. It
// is made only by the physics, never from event data (the catalogue gives it no callbacks).
#include "events/event_catalogue.h"
