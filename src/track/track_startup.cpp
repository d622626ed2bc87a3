#include "track/track_startup.h"

#include "track/track_streamer.h"

void emEventManagerInit() {}

void emProcessAllEvents() {}

void World_Service()
{
    ServiceSpaceNodes();
    TheTrackStreamer.ServiceGameState();
}

void ServicePreculler() {}

void TickOverTimeOfday() {}
