#pragma once
// The world-data subsystem as the loading chains reach it: race parameters, the world object and
// the time of day (track/world_service.h), track records, sky, world models and space nodes,
// scenery groups and barriers, the world connections, and the track streamer's region and pool
// operations (their own headers).
#include "track/scenery.h"
#include "track/scenery_group.h"
#include "track/simple_model_anim.h"
#include "track/sky.h"
#include "track/track_info.h"
#include "track/track_path.h"
#include "track/visible_section.h"
#include "track/space_node.h"
#include "track/world_model.h"
#include "track/world_service.h"

#include <cstring>

using eTrackLoadCallback = void (*)(int param);


namespace WorldConn
{
// In world_conn.cpp.
void InitServices();
void RestoreServices();
} // namespace WorldConn
