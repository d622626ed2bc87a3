/*
 * Gives SmokeableSpawner::Init an empty body, so calling it does nothing.
 */
#include "physics/physics_startup.h"

void SmokeableSpawner::Init() {}
