/*
 * Recognises scene data chunks by id alone; nothing is read or kept.
 */
#include "anim/anim_chunk_loaders.h"

#include "base/chunk.h"

int LoaderAnimSceneData(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_ANIM_SCENE_DATA ? 1 : 0;
}

int UnloaderAnimSceneData(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_ANIM_SCENE_DATA ? 1 : 0;
}
