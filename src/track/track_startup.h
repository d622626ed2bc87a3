#pragma once
// The world layer's entry points as start-up and the frame loop call them.
// TODO: the world-data and streaming work completes these (effect events, the world service,
// the pre-culler, time of day, debug selectors, space nodes); until then
// they do nothing, and the world service runs only the track streamer's game state.
void emEventManagerInit();
void emProcessAllEvents();
void World_Service();
void ServicePreculler();
void TickOverTimeOfday();
void InitSpaceNodes();


class DebugVehicleSelection
{
  public:
    static void Init();
};

class DebugWorld
{
  public:
    static void Init();
};

// The world connection's entry points are in track/world_conn.h.
namespace WorldConn
{
void UpdateServices(float dt);
}
