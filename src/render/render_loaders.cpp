#include "render/render_loaders.h"

#include "base/bprintf.h"
#include "base/chunk.h"
#include "render/render_startup.h"

namespace
{
// TODO: each loader's own work replaces this refusal.
int Refuse(const char *loader, bChunk *chunk)
{
    bReleasePrintf("%s: chunk 0x%08X is not loaded yet\n", loader, static_cast<unsigned int>(chunk->GetID()));
    return 0;
}
} // namespace

int LoaderLights(bChunk *chunk)
{
    return Refuse("LoaderLights", chunk);
}

int UnloaderLights(bChunk *chunk)
{
    return Refuse("UnloaderLights", chunk);
}

bChunkLoader bChunkLoaderSolidList(BCHUNK_SOLID_LIST, LoaderSolidList, UnloaderSolidList);
bChunkLoader bChunkLoaderLightMaterial(BCHUNK_LIGHT_MATERIALS, LoaderLights, UnloaderLights);
bChunkLoader bChunkLoaderLightFlares(BCHUNK_LIGHT_FLARES, LoaderLights, UnloaderLights);
bChunkLoader bChunkLoaderLights(BCHUNK_LIGHTS, LoaderLights, UnloaderLights);
bChunkLoader bChunkLoaderTexturePackList(BCHUNK_TEXTURE_PACK, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader bChunkLoaderVramDataChunks(BCHUNK_TEXTURE_VRAM_DATA, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader bChunkLoaderTextureAnimPack(BCHUNK_TEXTURE_ANIM_PACK, LoaderTexturePack, UnloaderTexturePack);
bChunkLoader EmitterSystem::mLoader(BCHUNK_EMITTER_SYSTEM, EmitterSystem::Loader, EmitterSystem::Unloader);
bChunkLoader EmitterSystem::mLibLoader(BCHUNK_EMITTER_LIBRARY, EmitterSystem::Loader, EmitterSystem::Unloader);
bChunkLoader EmitterSystem::mTexPageLoader(BCHUNK_EMITTER_TEXTURE_PAGE, EmitterSystem::TexturePageLoader,
                                           EmitterSystem::TexturePageUnloader);
