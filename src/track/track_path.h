#pragma once
// The track's path data as the road network reads it: the barrier lines that gameplay enables
// per race, held by the track-path manager. Main thread only.
// TODO: the track-path work completes this (the barriers loaded from the track's path chunk, and
// EnableBarriers/DisableAllBarriers switching them by group name); until then the manager holds
// the barrier list its owner gives it, and the switches change nothing.
#include "base/bvector.h"

#include <cstdint>

struct TrackPathZone;
enum eTrackPathZoneType : int;

// End points in the track's 2-D coordinates: (x, y) = world (z, -x).
struct TrackPathBarrier
{
    bVector2 Points[2];
    uint8_t Enabled;
    uint8_t Pad;
    uint8_t PlayerBarrier; // a drive-through barrier: only the player is stopped
    uint8_t LeftHanded;
    uint32_t GroupHash;
};
static_assert(sizeof(TrackPathBarrier) == 24, "TrackPathBarrier is 24 bytes");

class TrackPathManager
{
  public:
    void EnableBarriers(const char *) {}
    void DisableAllBarriers() {}

    int GetNumBarriers() const { return NumBarriers; }
    const TrackPathBarrier *GetBarrier(int i) const { return &pBarriers[i]; }
    void SetBarriers(TrackPathBarrier *barriers, int count)
    {
        pBarriers = barriers;
        NumBarriers = barriers != nullptr ? count : 0;
    }

    int NumBarriers = 0;
    TrackPathBarrier *pBarriers = nullptr;

    // Zones (path_zone.h): the next zone of the type after `after` (or the first) that contains
    // the point; every zone of the type in turn when the point is null.
    TrackPathZone *FindZone(const bVector2 *point, eTrackPathZoneType type, TrackPathZone *after);
    void SetZones(TrackPathZone *zones, int sizeofZones)
    {
        pZones = zones;
        SizeofZones = zones != nullptr ? sizeofZones : 0;
    }
    TrackPathZone *pZones = nullptr;
    int SizeofZones = 0; // bytes
};
inline TrackPathManager TheTrackPathManager;

// Whether the 2-D segments a0-a1 and b0-b1 cross (touching counts).
bool DoLinesIntersect(const bVector2 &a0, const bVector2 &a1, const bVector2 &b0, const bVector2 &b1);
