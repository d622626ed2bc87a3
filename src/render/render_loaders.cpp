/*
 * Ties chunk ids to load and unload functions through static bChunkLoader objects, so the pairings
 * come into being as static initialisers run and not through a call from here. Several ids share
 * one pair of functions, which then receive just the chunk pointer: the light ids go to
 * LoaderLights, the texture ids to LoaderTexturePack.
 */
#include "render/render_loaders.h"

#include "base/chunk.h"
#include "render/render_startup.h"

bChunkLoader bChunkLoaderSolidList(BCHUNK_SOLID_LIST, LoaderSolidList, UnloaderSolidList);
bChunkLoader bChunkLoaderLightMaterial(BCHUNK_LIGHT_MATERIALS, LoaderLights, UnloaderLights);
bChunkLoader bChunkLoaderLightFlares(BCHUNK_LIGHT_FLARES, LoaderLights, UnloaderLights);
bChunkLoader bChunkLoaderLights(BCHUNK_LIGHTS, LoaderLights, UnloaderLights);
bChunkLoader bChunkLoaderTexturePackList(BCHUNK_TEXTURE_PACK, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader bChunkLoaderVramDataChunks(BCHUNK_TEXTURE_VRAM_DATA, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader bChunkLoaderTextureAnimPack(BCHUNK_TEXTURE_ANIM_PACK, LoaderTexturePack, UnloaderTexturePack);
// System and library chunks go through the same pair; texture pages have their own.
bChunkLoader EmitterSystem::mLoader(BCHUNK_EMITTER_SYSTEM, EmitterSystem::Loader, EmitterSystem::Unloader);
bChunkLoader EmitterSystem::mLibLoader(BCHUNK_EMITTER_LIBRARY, EmitterSystem::Loader, EmitterSystem::Unloader);
bChunkLoader EmitterSystem::mTexPageLoader(BCHUNK_EMITTER_TEXTURE_PAGE, EmitterSystem::TexturePageLoader,
                                           EmitterSystem::TexturePageUnloader);
