#pragma once
// The world-data subsystem as the loading chains reach it: race parameters and track records,
// time of day, sky, world models and space nodes (their own headers), scenery groups and barriers, the world object, the
// world connections, and the track streamer's region and pool operations.
// TODO: the world-data subsystem completes these (the time-of-day table, the visible-section and scenery-group tables,
// the track path barriers, the streamer's regions, sections and loading phases); until then each
// keeps the little state its callers read back and does nothing else.
#include "track/scenery.h"
#include "track/scenery_group.h"
#include "track/simple_model_anim.h"
#include "track/sky.h"
#include "track/track_info.h"
#include "track/track_path.h"
#include "track/visible_section.h"
#include "track/space_node.h"
#include "track/world_model.h"

#include <cstring>

class RaceParameters
{
  public:
    void InitWithDefaults() { TrackNumber = kDefaultTrackNumber; }

    static constexpr int kDefaultTrackNumber = 2000;
    int TrackNumber = kDefaultTrackNumber;
    bool bDriftRaceFlag = false; // the race in progress is a drift race
    bool bBurnoutFlag = false;   // a burnout event is in progress
};
inline RaceParameters TheRaceParameters;

enum eTimeOfDay
{
    eTOD_ERROR = -1,
    eTOD_MIDDAY = 0,
    eTOD_SUNSET = 1,
    eTOD_NUM_TIMES_OF_DAY = 2,
};
// TODO: the world service completes the time of day (its tick-over and the requested value);
// until then it is midday unless set here.
inline eTimeOfDay gTheTimeOfDay = eTOD_MIDDAY;
inline eTimeOfDay GetCurrentTimeOfDay()
{
    return gTheTimeOfDay;
}
inline const char *GetTimeOfDaySuffix(eTimeOfDay)
{
    return "_Sunset";
}
// Whether the platform keeps one streaming file per time of day.
inline bool SeparateTODStreamingFiles = false;
inline bool NeedsSeperateTODStreamingFile(const char *)
{
    return SeparateTODStreamingFiles;
}

using eTrackLoadCallback = void (*)(int param);


// A host-tool hook; nothing to connect to.
inline void EstablishRemoteQuarnelConnection() {}

class World
{
};
inline World *pCurrentWorld = nullptr;

namespace WorldConn
{
// In world_conn.cpp.
void InitServices();
void RestoreServices();
} // namespace WorldConn
