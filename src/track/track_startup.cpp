#include "track/track_startup.h"

#include "track/track_streamer.h"

void emEventManagerInit() {}

void emProcessAllEvents() {}

void World_Service()
{
    TheTrackStreamer.ServiceGameState();
}

void ServicePreculler() {}

void TickOverTimeOfday() {}

void InitSpaceNodes() {}

void DebugVehicleSelection::Init() {}

void DebugWorld::Init() {}
