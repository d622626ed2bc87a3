#include "track/track_startup.h"

void emEventManagerInit() {}

void emProcessAllEvents() {}

void World_Service() {}

void ServicePreculler() {}

void TickOverTimeOfday() {}

void InitSpaceNodes() {}

void DebugVehicleSelection::Init() {}

void DebugWorld::Init() {}

void WorldConn::UpdateServices(float) {}
