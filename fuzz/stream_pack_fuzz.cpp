// Streaming pack files as the pack loaders read them, without the disc: the first read (up to
// 32768 bytes) goes to phase 1, the header range it names to phase 2 (for solid packs and for
// texture packs, each on its own copy), and every entry of the stream table that lies inside
// the file is delivered to the kind's entry callback and taken back. Then the header is unloaded:
// no solid, header or texture pack may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/texture.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "stream_pack", what);
}

// A copy of [at, at + length) of the file in game memory, 128-aligned as the loader's buffers are.
class Block
{
  public:
    Block(const uint8_t *data, size_t length) : mLength(length)
    {
        // The global new takes game memory.
        mRaw = new unsigned char[length + 256];
        mData = reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(mRaw) + 127) & ~uintptr_t(127));
        memcpy(mData, data, length);
        ASAN_POISON_MEMORY_REGION(mData + length, mRaw + length + 256 - (mData + length));
    }
    ~Block()
    {
        ASAN_UNPOISON_MEMORY_REGION(mData + mLength, mRaw + mLength + 256 - (mData + mLength));
        delete[] mRaw;
    }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    unsigned char *Data() { return mData; }

  private:
    unsigned char *mRaw;
    unsigned char *mData;
    size_t mLength;
};

bool HeaderRange(const uint8_t *data, size_t size, int *at, int *length)
{
    size_t first = size < size_t(kStreamingPackFirstRead) ? size : size_t(kStreamingPackFirstRead);
    fuzz::GameBuffer read(data, first);
    eStreamingPackHeaderLoadingInfoPhase1 p1 = {"fuzz", read.Data(), static_cast<int>(first), 0, 0};
    if (!SolidLoadingStreamingPackPhase1(&p1) || p1.NextLoadAmount <= 0 || p1.NextLoadPosition < 0 ||
        uint64_t(p1.NextLoadPosition) + uint64_t(p1.NextLoadAmount) > size)
        return false;
    *at = p1.NextLoadPosition;
    *length = p1.NextLoadAmount;
    return true;
}

void Entries(eStreamingPack *pack, const uint8_t *data, size_t size, bool solids)
{
    for (int i = 0; i < pack->StreamingEntryNumEntries; ++i)
    {
        eStreamingEntry *e = &pack->StreamingEntryTable[i];
        // Entries arrive as the loader reads them: uncompressed ones only.
        if ((e->Flags & kStreamingEntryCompressed) || e->ChunkByteSize <= 0 ||
            uint64_t(e->ChunkByteOffset) + uint64_t(e->ChunkByteSize) > size)
            continue;
        Block entry(data + e->ChunkByteOffset, static_cast<size_t>(e->ChunkByteSize));
        bChunk *chunk = reinterpret_cast<bChunk *>(entry.Data());
        if (solids)
        {
            SolidLoadedStreamingEntryCallback(chunk, e, pack);
            SolidUnloadedStreamingEntryCallback(chunk, e, pack);
        }
        else if (TextureLoadedStreamingEntryCallback(entry.Data(), e->ChunkByteSize, pack->pTexturePackHeader))
        {
            TextureUnloadedStreamingEntryCallback(entry.Data(), e->ChunkByteSize, pack->pTexturePackHeader);
        }
    }
}

void Kind(const uint8_t *data, size_t size, int at, int length, bool solids)
{
    Block header(data + at, static_cast<size_t>(length));
    eStreamingPack *pack = new eStreamingPack{};
    pack->Filename = "fuzz";
    pack->HeaderChunks = header.Data();
    pack->HeaderSize = length;
    eStreamingPackHeaderLoadingInfoPhase2 p2 = {};
    p2.Filename = "fuzz";
    p2.HeaderChunks = header.Data();
    p2.HeaderChunksSize = length;
    p2.pStreamingPack = pack;
    bool loaded = solids ? SolidLoadingStreamingPackPhase2(&p2)
                         : TextureLoadingStreamingPackPhase2(reinterpret_cast<bChunk *>(header.Data()), length,
                                                             &p2.StreamingEntryTable, &p2.StreamingEntryNumEntries,
                                                             &p2.pTexturePackHeader);
    if (loaded)
    {
        pack->StreamingEntryTable = p2.StreamingEntryTable;
        pack->StreamingEntryNumEntries = p2.StreamingEntryTable ? p2.StreamingEntryNumEntries : 0;
        pack->SolidListHeader = p2.SolidListHeader;
        pack->pTexturePackHeader = p2.pTexturePackHeader;
        Entries(pack, data, size, solids);
        if (solids)
            SolidUnloadingStreamingPack(pack);
        else
            TextureUnloadingStreamingPack(reinterpret_cast<bChunk *>(header.Data()));
    }
    delete pack;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    eInitTextures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20 || size < size_t(kStreamingPackMinFileSize))
        return 0;
    int at = 0, length = 0;
    if (!HeaderRange(data, size, &at, &length))
        return 0;
    Kind(data, size, at, length, true);
    Kind(data, size, at, length, false);
    Check(SolidList.IsEmpty() && InvalidSolidList.IsEmpty(), "a solid left listed");
    Check(SolidListHeaderList.IsEmpty(), "a header left listed");
    Check(SolidLoadedTable.NumLoaded == 0, "the loaded table still counts solids");
    Check(TexturePackList.IsEmpty(), "a texture pack left listed");
    return 0;
}
