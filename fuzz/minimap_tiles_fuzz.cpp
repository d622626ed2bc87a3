// Minimap tile chunks as the HUD's map file hands them on: the file's chunks are checked once
// with bVerifyChunks, every 0x3A100 chunk goes to the loader the registry has for its id, the
// first tiles are decompressed as the minimap asks for its 2 x 2 block (their texture packs
// loaded as embedded chunks), then freed, and every chunk is unloaded again in reverse: no tile,
// decompressed slot or texture pack may stay behind.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/shared_string.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "hud/mini_map.h"
#include "render/texture.h"

#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "minimap_tiles", what);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    bInitSharedStringPool(0x8000);
    eInitTextures();
    ChoppedMiniMapManager::Init();
    ChoppedMiniMapManager::Get()->SetMapHeader("MINI_MAP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    ChoppedMiniMapManager &tiles = *ChoppedMiniMapManager::Get();
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == BCHUNK_MINI_MAP)
            bChunkLoader::FindLoader(BCHUNK_MINI_MAP)->GetLoaderFunction()(chunk);
    Check(tiles.GetLoadingChopNum() <= ChoppedMiniMapManager::kNumChops, "more tiles than the table holds");
    const short first[4] = {0, 1, 8, 9};
    tiles.UncompressMaps(first, 4);
    const short next[4] = {1, 2, 9, 10};
    tiles.UncompressMaps(next, 4);
    tiles.UncompressMaps(nullptr, 0);
    for (int slot = 0; slot < tiles.GetNumSections(); ++slot)
        Check(tiles.GetSlotChop(slot) < 0, "a decompressed tile left");
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == BCHUNK_MINI_MAP)
            UnloaderMiniMap(chunks[i]);
    Check(tiles.GetLoadingChopNum() == 0, "tiles left counted");
    for (int chop = 0; chop < ChoppedMiniMapManager::kNumChops; ++chop)
        Check(!tiles.IsChopLoaded(chop), "a tile left loaded");
    Check(TextureListFirst(TexturePackList) == nullptr, "a tile's texture pack left loaded");
    return 0;
}
