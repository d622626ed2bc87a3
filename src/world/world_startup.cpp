/*
 * The start-up hook has an empty body, so calling it changes nothing.
 */
#include "world/world_startup.h"

void WWorld::Init() {}
