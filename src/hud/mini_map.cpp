#include "hud/mini_map.h"

#include "base/chunk.h"

bChunkLoader gMiniMapLoader(BCHUNK_MINI_MAP, LoaderMiniMap, UnloaderMiniMap);

int LoaderMiniMap(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_MINI_MAP ? 1 : 0;
}

int UnloaderMiniMap(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_MINI_MAP ? 1 : 0;
}
