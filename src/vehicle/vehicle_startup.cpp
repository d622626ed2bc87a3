/*
 * Defines the start-up hook with an empty body: calling it changes nothing.
 */
#include "vehicle/vehicle_startup.h"

void Physics::Info::Init() {}
