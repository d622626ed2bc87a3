#pragma once
// The world's store of collision packs, as the collision-pack chunk loader reaches it.
// TODO: the world-collision subsystem completes this (building the pack over the chunk, the pack
// index, the listeners told of loads and unloads, the exclusion flags); until then a pack chunk is
// taken and nothing is built.

struct bChunk;

class WCollisionAssets
{
  public:
    // Chunk 0x0003B801, data 16-byte aligned.
    static void LoadCollisionPack(bChunk *chunk);
    static void UnLoadCollisionPack(bChunk *chunk);
};
