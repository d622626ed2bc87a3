#pragma once
// The sun's chunk of a track (entry 11 of the older loader table).
// TODO: the renderer's sun completes this (reading the sun records, the flare textures); until
// then the chunk is accepted and nothing is kept.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_SUN = 0x00034202;

int LoaderSun(bChunk *chunk);
int UnloaderSun(bChunk *chunk);

class eView;

// The current track's sun as the display frame reads it.
// TODO: the sun work completes this (the sun records of the chunk, its flare, its intensity from
// the view); until then no sun is loaded, SunInfo stays null unless a test sets one, and the
// intensity is 0.
struct SunChunkInfo
{
    float PositionX = 0.0f;
    float PositionY = 0.0f;
    float PositionZ = 0.0f;
};
inline SunChunkInfo *SunInfo = nullptr;

// 0 to 1: how strongly the sun shines into the view.
inline float GetSunIntensity(eView *)
{
    return 0.0f;
}
inline void RenderSunAsFlare() {}
