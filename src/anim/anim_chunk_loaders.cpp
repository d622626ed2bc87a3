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

int LoaderWorldAnimEntityData(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_ENTITY_DATA ? 1 : 0;
}

int UnloaderWorldAnimEntityData(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_ENTITY_DATA ? 1 : 0;
}

int LoaderWorldAnimDirectoryData(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_DIRECTORY_DATA ? 1 : 0;
}

int UnloaderWorldAnimDirectoryData(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_DIRECTORY_DATA ? 1 : 0;
}

int LoaderWorldAnimTreeMarker(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_TREE_MARKER ? 1 : 0;
}

int UnloaderWorldAnimTreeMarker(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_TREE_MARKER ? 1 : 0;
}

int LoaderWorldAnimInstanceEntry(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_INSTANCE_ENTRY ? 1 : 0;
}

int UnloaderWorldAnimInstanceEntry(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WORLD_ANIM_INSTANCE_ENTRY ? 1 : 0;
}
