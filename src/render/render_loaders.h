#pragma once
// The renderer's chunk loaders, registered by static initialisation: solid lists, lights, light
// flares and light materials, texture packs, their data chunks and texture animations, and the
// particle emitters' libraries and texture pages.
// The texture loaders live in texture_pack.cpp, the solid-list loaders in solids.cpp.
// The emitter loaders live in world_fx.cpp, the light loaders in lights.cpp.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_SOLID_LIST = 0x80134000;
constexpr uint32_t BCHUNK_LIGHT_MATERIALS = 0x00135200;
constexpr uint32_t BCHUNK_LIGHT_FLARES = 0x80135100;
constexpr uint32_t BCHUNK_LIGHTS = 0x80135000;
constexpr uint32_t BCHUNK_TEXTURE_PACK = 0xB3300000;
constexpr uint32_t BCHUNK_TEXTURE_VRAM_DATA = 0xB3320000;
constexpr uint32_t BCHUNK_TEXTURE_ANIM_PACK = 0xB0300100;
constexpr uint32_t BCHUNK_EMITTER_SYSTEM = 0x0003BB00;
constexpr uint32_t BCHUNK_EMITTER_LIBRARY = 0x0003BC00;
constexpr uint32_t BCHUNK_EMITTER_TEXTURE_PAGE = 0x0003BD00;

int LoaderSolidList(bChunk *chunk);
int UnloaderSolidList(bChunk *chunk);
int LoaderLights(bChunk *chunk);
int UnloaderLights(bChunk *chunk);
int LoaderTexturePack(bChunk *chunk);
int UnloaderTexturePack(bChunk *chunk);
// The emitter loaders are static members of EmitterSystem (emitter_system.h).
