#pragma once
// The world layer's entry points as start-up and the frame loop call them.
// TODO: the world-data and streaming work completes these (effect events, the world service,
// the pre-culler, time of day, debug selectors, space nodes, the world connections, the track
// streamer's per-frame service); until then they do nothing.
class TrackStreamer;

void emEventManagerInit();
void emProcessAllEvents();
void World_Service();
void ServicePreculler();
void TickOverTimeOfday();
void InitSpaceNodes();

// TrackStreamer::ServiceGameState and ServiceNonGameState, until the streamer has them.
void ServiceTrackStreamerGameState(TrackStreamer &streamer);
void ServiceTrackStreamerNonGameState(TrackStreamer &streamer);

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

namespace WorldConn
{
void UpdateServices(float seconds);
}
