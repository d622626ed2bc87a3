/*
 * Holds one table of boxes, used in place in the chunk's memory after the loader has swapped its
 * fields. Loader and unloader both set it through SetTrackOBBs, and a newly loaded chunk replaces
 * the previous table.
 */
#include "track/track_obb.h"

#include "base/bmath.h"
#include "base/chunk.h"

TrackOBB *TrackOBBTable;
int NumTrackOBBs;

int GetNumTrackOBBs()
{
    return NumTrackOBBs;
}

TrackOBB *GetTrackOBB(int index)
{
    return index >= 0 && index < NumTrackOBBs ? &TrackOBBTable[index] : nullptr;
}

void SetTrackOBBs(TrackOBB *boxes, int count)
{
    TrackOBBTable = boxes;
    // A null table forces the count to 0, so GetTrackOBB's range check then refuses every index.
    NumTrackOBBs = boxes != nullptr && count > 0 ? count : 0;
}

int LoaderTrackOBB(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_OBB)
        return 0;
    TrackOBB *boxes = reinterpret_cast<TrackOBB *>(chunk->GetAlignedData(16));
    const int count = chunk->GetAlignedSize(16) / static_cast<int>(sizeof(TrackOBB));
    for (int i = 0; i < count; ++i)
    {
        bPlatEndianSwap(&boxes[i].TypeNameHash);
        bPlatEndianSwap(&boxes[i].Matrix);
        bPlatEndianSwap(&boxes[i].Dims);
    }
    SetTrackOBBs(boxes, count);
    return 1;
}

int UnloaderTrackOBB(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_OBB)
        return 0;
    // A table set from elsewhere since the load is kept.
    if (TrackOBBTable == reinterpret_cast<TrackOBB *>(chunk->GetAlignedData(16)))
        SetTrackOBBs(nullptr, 0);
    return 1;
}
