#pragma once
// SmokeableSpawnerPack: the prop spawners of one track section, arriving in chunk 0x34027.
// TODO: the prop-spawner work completes this (the pack's records, their placement in the section
// queue and the scenery models they spawn); until then the loader takes the chunk and keeps
// nothing of it, and the unloader has nothing to release.
struct bChunk;

class SmokeableSpawnerPack
{
  public:
    static constexpr unsigned int kChunkID = 0x34027;

    // 1 when the chunk is a spawner pack (and so taken), 0 for any other id.
    static int Loader(bChunk *chunk);
    static int Unloader(bChunk *chunk);
};
