#include "hud/mini_map.h"

#include "base/chunk.h"
#include "track/track_info.h"

bChunkLoader gMiniMapLoader(BCHUNK_MINI_MAP, LoaderMiniMap, UnloaderMiniMap);

int LoaderMiniMap(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_MINI_MAP ? 1 : 0;
}

int UnloaderMiniMap(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_MINI_MAP ? 1 : 0;
}

void Minimap::ConvertPos(const bVector2 &source, bVector2 &destination, const TrackInfo *track)
{
    const float width = track ? track->TrackMapCalibrationMapWidthMetres : 0.0f;
    if (width == 0.0f)
    {
        destination = bVector2(0.0f, 0.0f);
        return;
    }
    const bVector2 &origin = track->TrackMapCalibrationUpperLeft;
    destination = bVector2((source.x - origin.x) / width, (origin.y - source.y) / width + 1.0f);
}
