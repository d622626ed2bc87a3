#pragma once
// The loaded track's oriented boxes (in the renderer's axes), which the world turns into static
// collision objects when its world data opens. Valid from track load until unload.
// TODO: track streaming completes this (the boxes come with the track's data); until then the
// track loader hands its boxes over with SetTrackOBBs, and without a track there are none.
#include "base/bvector.h"

#include <cstdint>

struct TrackOBB
{
    uint32_t TypeNameHash;
    uint8_t Pad[12];
    bMatrix4 Matrix;
    bVector3 Dims; // box dimensions, renderer axes
};

int GetNumTrackOBBs();
TrackOBB *GetTrackOBB(int index);
void SetTrackOBBs(TrackOBB *boxes, int count);
