#include "physics/smokeable_spawner.h"

#include "base/chunk.h"

// TODO: the prop-spawner work reads the pack and queues its section here.
int SmokeableSpawnerPack::Loader(bChunk *chunk)
{
    return chunk != nullptr && chunk->GetID() == kChunkID ? 1 : 0;
}

// TODO: the prop-spawner work releases the section's spawners here.
int SmokeableSpawnerPack::Unloader(bChunk *chunk)
{
    return chunk != nullptr && chunk->GetID() == kChunkID ? 1 : 0;
}
