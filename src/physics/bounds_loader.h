#pragma once
// Collision bounds: the loader pair of bounds chunks, entry 22 of the older loader table. Each
// loaded chunk becomes a pack at the head of CollisionGeometry::TheCollections.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_BOUNDS = 0x8003B900;

// 0 for another chunk id; otherwise 1 (a refused chunk is reported and loads nothing).
int LoaderBounds(bChunk *chunk);
// 0 for another chunk id; otherwise drops the chunk's pack and answers 1 (also without one).
int UnloaderBounds(bChunk *chunk);
