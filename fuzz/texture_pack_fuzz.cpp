// Texture chunks as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, then every texture pack list (0xB3300000), VRAM data chunk (0xB3320000) and
// texture animation pack (0xB0300100) goes to the texture loader. What loaded is then used as
// the game uses it: every indexed hash looked up, the textures found bound, a mesh submitted
// with each (its bucket comes from the platform record), their palettes locked and unlocked,
// the buckets flushed, the animations stepped; a pack header container of the input also goes
// through the streaming phases with its first texture's bytes as a streamed entry. Everything
// is unloaded again, and no pack, texture, cached look-up, waiting VRAM header or animation may
// stay behind. Each input runs at every 16-byte distance from a 128-byte boundary.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/mesh_buckets.h"
#include "render/render_loaders.h"
#include "render/render_maths.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "support/mesh_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "texture_pack", what);
}

bool IsTextureChunk(unsigned int id)
{
    return id == BCHUNK_TEXTURE_PACK || id == BCHUNK_TEXTURE_VRAM_DATA || id == BCHUNK_TEXTURE_ANIM_PACK;
}

// Every hash of every loaded pack's index, as drawing would ask for it.
void UseTextures()
{
    std::vector<unsigned int> hashes;
    for (TexturePack *pack = TextureListFirst(TexturePackList); pack; pack = TextureListNext(TexturePackList, pack))
    {
        TextureIndexEntry *index = pack->pPackHeader ? pack->pPackHeader->TextureIndexEntryTable.Get() : nullptr;
        for (int i = 0; index && i < pack->NumTextures && i < 256; ++i)
            hashes.push_back(index[i].NameHash);
    }
    testsupport::MeshSolidDesc desc;
    desc.strips.resize(1);
    testsupport::MeshSolid mesh(desc);
    for (unsigned int hash : hashes)
    {
        TextureInfo *texture = GetTextureInfo(hash, 1, 0);
        if (!texture)
            continue;
        eSetTexture(texture, 0);
        // Queued but skipped when the buckets are drawn.
        eSubmitMesh(mesh.solid->PlatInfo->StripEntryTable, 1, eGetView(EVIEW_PLAYER1), mesh.solid, EMESH_SKIP, texture,
                    &eMathIdentityMatrix, nullptr, nullptr, nullptr, nullptr);
        void *colours = texture->LockPalette(TEXLOCK_READWRITE);
        texture->UnlockPalette(colours);
    }
    eFlushTextureBucketList();
    Check(g_NumTextureBuckets == 0, "a bucket outlived the flush");
    pTexPrev = nullptr;
    for (int frame = 0; frame < 4; ++frame)
    {
        RealTimeFrames = frame * 37;
        WorldTimeFrames = frame * 53;
        UpdateTextureAnimations();
    }
}

// A header container of the input read as a streaming pack's header; its first texture record's
// bytes, with the record and its platform record after them, as one streamed entry.
void Stream(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TEXTURE_PACK_HEADER)
        return;
    int size = chunk->GetSize() + 8;
    fuzz::GameBuffer header(reinterpret_cast<const uint8_t *>(chunk), static_cast<size_t>(size));
    eStreamingEntry *entries;
    int count;
    TexturePackHeader *packHeader;
    if (!TextureLoadingStreamingPackPhase2(reinterpret_cast<bChunk *>(header.Data()), size, &entries, &count,
                                           &packHeader))
        return;
    int bytes = chunk->GetSize() & ~3;
    fuzz::GameBuffer entry(reinterpret_cast<const uint8_t *>(chunk->GetData()), static_cast<size_t>(bytes));
    if (TextureLoadedStreamingEntryCallback(entry.Data(), bytes, packHeader))
    {
        UseTextures();
        TextureUnloadedStreamingEntryCallback(entry.Data(), bytes, packHeader);
    }
    TextureUnloadingStreamingPack(reinterpret_cast<bChunk *>(header.Data()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    bInitSharedStringPool(0x8000);
    eInitTextures();
    InitSlotPoolsEx();
    eAnimTextureSlotPool = bNewSlotPool(8, 256, "eAnimTextureSlotPool", 0);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    return 0;
}

namespace
{
// A copy of the input placed offset bytes past a 128-byte boundary of game memory, the bytes
// past its end poisoned: where record tables and VRAM data start depends on the file's address.
class PlacedFile
{
  public:
    PlacedFile(const uint8_t *data, size_t size, size_t offset) : mSize(size)
    {
        mBlock = new unsigned char[size + 256];
        mData = reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(mBlock) + 127) & ~uintptr_t(127)) +
                offset;
        if (size > 0)
            memcpy(mData, data, size);
        mTail = mBlock + size + 256 - (mData + size);
        ASAN_POISON_MEMORY_REGION(mData + size, mTail);
    }
    ~PlacedFile()
    {
        ASAN_UNPOISON_MEMORY_REGION(mData + mSize, mTail);
        delete[] mBlock;
    }
    unsigned char *Data() { return mData; }

  private:
    unsigned char *mBlock;
    unsigned char *mData;
    size_t mSize;
    size_t mTail;
};

void Run(const uint8_t *data, size_t size, size_t offset)
{
    PlacedFile file(data, size, offset);
    std::vector<bChunk *> chunks;
    unsigned char *end = file.Data() + size;
    for (unsigned char *at = file.Data(); at < end;
         at = reinterpret_cast<unsigned char *>(reinterpret_cast<bChunk *>(at)->GetNext()))
        chunks.push_back(reinterpret_cast<bChunk *>(at));
    for (bChunk *chunk : chunks)
        if (IsTextureChunk(chunk->GetID()))
            Check(LoaderTexturePack(chunk) == 1, "a texture chunk refused");
    UseTextures();
    // The resource loader unloads a file's chunks last first.
    for (size_t i = chunks.size(); i-- > 0;)
        if (IsTextureChunk(chunks[i]->GetID()))
            UnloaderTexturePack(chunks[i]);
    Check(TexturePackList.IsEmpty(), "a pack left behind");
    Check(TextureAnimPackList.IsEmpty(), "an animation pack left behind");
    Check(TextureVRAMDataHeaderList == nullptr, "a VRAM header left waiting");
    Check(TextureLoadedTable.NumLoaded == 0, "a texture left attached");
    Check(DefaultTextureInfo == nullptr, "the default texture left behind");
    for (TextureInfo *cached : TextureInfoCache)
        Check(cached == nullptr, "a texture left in the look-up cache");
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == BCHUNK_TEXTURE_PACK)
            for (bChunk *c = chunk->GetFirstChunk(); c < chunk->GetLastChunk(); c = c->GetNext())
                Stream(c);
    Check(TexturePackList.IsEmpty(), "a streaming pack left behind");
    Check(TextureLoadedTable.NumLoaded == 0, "a streamed texture left attached");
    for (TextureInfo *cached : TextureInfoCache)
        Check(cached == nullptr, "a streamed texture left in the look-up cache");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    if (bVerifyChunks(data, static_cast<int>(size)) >= 0)
        return 0;
    for (size_t offset = 0; offset < 128; offset += 16)
        Run(data, size, offset);
    return 0;
}
