#pragma once
// The sun's chunk of a track (entry 11 of the older loader table).
// TODO: the renderer's sun completes this (reading the sun records, the flare textures); until
// then the chunk is accepted and nothing is kept.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_SUN = 0x00034202;

int LoaderSun(bChunk *chunk);
int UnloaderSun(bChunk *chunk);
