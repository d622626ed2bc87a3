#pragma once
// Collision bounds: the chunk of the physics objects that the older loader table hands on
// (entry 22).
// TODO: the collision-geometry work completes this (resolving the bounds packs into collections);
// until then the loader accepts its chunk and keeps nothing.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_BOUNDS = 0x8003B900;

int LoaderBounds(bChunk *chunk);
int UnloaderBounds(bChunk *chunk);
