#include "track/track_obb.h"

namespace
{
TrackOBB *gTrackOBBs;
int gNumTrackOBBs;
} // namespace

int GetNumTrackOBBs()
{
    return gNumTrackOBBs;
}

TrackOBB *GetTrackOBB(int index)
{
    return index >= 0 && index < gNumTrackOBBs ? &gTrackOBBs[index] : nullptr;
}

void SetTrackOBBs(TrackOBB *boxes, int count)
{
    gTrackOBBs = boxes;
    gNumTrackOBBs = boxes != nullptr && count > 0 ? count : 0;
}
