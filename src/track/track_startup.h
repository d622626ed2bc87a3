#pragma once
// The world layer's entry points as start-up and the frame loop call them: the effect event
// manager (track/event_manager.h), the world service and the time of day (track/world_service.h),
// the space nodes (track/space_node.h), the pre-culler and the debug selectors.
#include "track/debug_vehicle_selection.h"
#include "track/debug_world.h"
#include "track/event_manager.h"
#include "track/space_node.h"
#include "track/world_service.h"

// The pre-culler works when sections load; its per-frame service has nothing to do.
void ServicePreculler();

// The world connection's entry points are in track/world_conn.h.
namespace WorldConn
{
void UpdateServices(float dt);
}
