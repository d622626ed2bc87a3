#pragma once
// Track-path zones: polygons of fifteen types (reset areas, tunnels, streamer prediction, garages,
// traffic patterns, no-cop-spawn areas and others) from the track's path chunk, used in place and
// laid end to end (MemoryImageSize bytes each), grouped by type. Main thread only.
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

enum eTrackPathZoneType : int
{
    TRACK_PATH_ZONE_RESET = 0,
    TRACK_PATH_ZONE_RESET_TO_POINT = 1,
    TRACK_PATH_ZONE_GUIDED_RESET = 2,
    TRACK_PATH_ZONE_TUNNEL = 3,
    TRACK_PATH_ZONE_OVERPASS = 4,
    TRACK_PATH_ZONE_OVERPASS_SMALL = 5,
    TRACK_PATH_ZONE_STREAMER_PREDICTION = 6,
    TRACK_PATH_ZONE_GARAGE = 7,
    TRACK_PATH_ZONE_HIDDEN = 8,
    TRACK_PATH_ZONE_TRAFFIC_PATTERN = 9,
    TRACK_PATH_ZONE_DYNAMIC = 10,
    TRACK_PATH_ZONE_NEIGHBOURHOOD = 11,
    TRACK_PATH_ZONE_JUMP_CAM = 12,
    TRACK_PACH_ZONE_NO_COP_SPAWN = 13,
    TRACK_PATH_ZONE_PURSUIT_START = 14,
    NUM_TRACK_PATH_ZONES = 15,
};

// World x, y (render axes).
struct TrackPathZone
{
    eTrackPathZoneType Type;
    bVector2 Position;
    bVector2 Direction;
    float Elevation;
    signed char ZoneSource;
    signed char CachedIndex; // run time: the zone's slot in its type's point cache
    short VisitInfo;
    bPtr32<void> pUserData; // run time
    bVector2 BBoxMin;
    bVector2 BBoxMax;
    int Data[4]; // streamer prediction: up to four section numbers
    short NumPoints;
    short MemoryImageSize;
    bVector2 Points[1]; // NumPoints of them

    static constexpr int kHeaderSize = 68;
    bool IsPointInside(const bVector2 *point) const;
    // The edge nearest the point from which a step across lands inside: its ends in a and b and
    // its distance, or -1.0 (a and b untouched) when no edge qualifies.
    float GetSegmentNextTo(bVector2 *point, bVector2 *a, bVector2 *b) const;
    void EndianSwap();
};
static_assert(sizeof(TrackPathZone) == 76, "TrackPathZone header is 68 bytes plus one point");
