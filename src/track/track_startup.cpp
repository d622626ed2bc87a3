#include "track/track_startup.h"

void ServicePreculler() {}

void DebugVehicleSelection::Init() {}

void DebugVehicleSelection::Service() {}

void DebugWorld::Init() {}

void DebugWorld::Service() {}
