#pragma once
// The world layer's entry points as start-up and the frame loop call them (InitSpaceNodes is in
// track/space_node.h).
#include "track/space_node.h"

// TODO: the world-data and streaming work completes these (effect events, the world service,
// the pre-culler, time of day); until then
// they do nothing, and the world service runs only the space nodes' and the track streamer's
// services.
void emEventManagerInit();
void emProcessAllEvents();
void World_Service();
void ServicePreculler();
void TickOverTimeOfday();


#include "track/debug_vehicle_selection.h"
#include "track/debug_world.h"

// The world connection's entry points are in track/world_conn.h.
namespace WorldConn
{
void UpdateServices(float dt);
}
