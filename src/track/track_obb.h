#pragma once
// The loaded track's oriented boxes (chunk 0x34191, 96-byte records used in place, in the
// renderer's axes), which the world turns into static collision objects when its world data
// opens. Valid from track load until unload. Main thread only.
#include "base/bvector.h"

#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_TRACK_OBB = 0x00034191;

struct TrackOBB
{
    uint32_t TypeNameHash;
    uint8_t Pad[12];
    bMatrix4 Matrix;
    bVector3 Dims; // box dimensions, renderer axes
};
static_assert(sizeof(TrackOBB) == 96, "TrackOBB is 96 bytes");

extern TrackOBB *TrackOBBTable;
extern int NumTrackOBBs;

int GetNumTrackOBBs();
TrackOBB *GetTrackOBB(int index);
// The table as a loader publishes it (null for none).
void SetTrackOBBs(TrackOBB *boxes, int count);

int LoaderTrackOBB(bChunk *chunk);
int UnloaderTrackOBB(bChunk *chunk);
