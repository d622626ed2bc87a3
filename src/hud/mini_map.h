#pragma once
// The mini-map's chunk, loaded through the chunk-loader registry.
// TODO: the in-game interface completes this (the map texture and its world-to-map transform);
// until then the chunk is accepted and nothing is kept.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_MINI_MAP = 0x0003A100;

int LoaderMiniMap(bChunk *chunk);
int UnloaderMiniMap(bChunk *chunk);
