/*
 * Defines the infraction manager's start-up call, which does nothing.
 */
#include "gameplay/gameplay_startup.h"

void GInfractionManager::Init() {}
