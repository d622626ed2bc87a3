#pragma once
// Named position markers of the loaded track (chunk 0x34146, 48-byte records used in place):
// start grids, spawn and camera points. Every loaded marker is on TrackPositionMarkerList in
// file order; the records belong to their chunk. Main thread only.
#include "base/bvector.h"
#include "render/solids.h"

#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_TRACK_POSITION_MARKERS = 0x00034146;

struct TrackPositionMarker : eNode32
{
    unsigned int NameHash; // bStringHash of the marker's name
    int Param;
    bVector3 Position; // world (render axes)
    unsigned short Angle; // 65536 to a turn
    short Padding0;
    int TrackNumber; // 0: every track
    int Padding2;
    int Padding3;
};
static_assert(sizeof(TrackPositionMarker) == 48, "TrackPositionMarker is 48 bytes");

extern eList32 TrackPositionMarkerList;

// Markers of that hash: of any track when track is 0, else of that track number only.
int GetNumTrackPositionMarkers(int trackNumber, unsigned int nameHash);
// The n-th (from 0) marker of the hash for every track or that track; null when fewer.
TrackPositionMarker *GetTrackPositionMarker(int trackNumber, unsigned int nameHash, int n);
// The same for the loaded track (0 when none is loaded).
TrackPositionMarker *GetTrackPositionMarker(unsigned int nameHash, int n);
// Calls f for each marker in list order until it returns false.
void ForEachTrackPositionMarker(bool (*f)(TrackPositionMarker *, unsigned int), unsigned int param);

int LoaderTrackPositionMarkers(bChunk *chunk);
int UnloaderTrackPositionMarkers(bChunk *chunk);
