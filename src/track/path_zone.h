#pragma once
// Track-path zones: polygons of the track's path data, grouped by type, that gameplay, the
// streamer's prediction and others query by point. Records are chunk data used in place, laid
// end to end (MemoryImageSize bytes each). Main thread only.
// TODO: the track-path work completes this (the loader of chunk 0x80034147, the per-type zone
// table with its cached boxes, visit infos, GetSegmentNextTo); until then FindZone walks the
// zones its owner gives the manager, in order, with the box and polygon tests.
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

struct TrackPathZone
{
    eTrackPathZoneType Type;
    bVector2 Position;
    bVector2 Direction;
    float Elevation;
    signed char ZoneSource;
    signed char CachedIndex;
    short VisitInfo;
    uint32_t pUserData;
    bVector2 BBoxMin;
    bVector2 BBoxMax;
    int Data[4];
    short NumPoints;
    short MemoryImageSize;
    bVector2 Points[1]; // NumPoints of them

    static constexpr int kHeaderSize = 68;
    bool IsPointInside(const bVector2 *point) const;
};
static_assert(sizeof(TrackPathZone) == 76, "TrackPathZone header is 68 bytes plus one point");
