/*
 * Checks blocks of chunks by recursing over their headers, and keeps the hash table that leads
 * from a chunk id to its loader. Loader objects link themselves into that table as they are
 * constructed, and FindLoader walks one bucket. CountChildren follows sizes without bounds checks,
 * so the block must have passed bVerifyChunks first.
 */
#include "base/chunk.h"

#include "base/bmath.h"
#include "base/bptr32.h"

#include <cstring>

// Zeroed before any constructor runs, so loaders may register in whatever order static
// construction takes.
bChunkLoader *bChunkLoader::sLoaderTable[bChunkLoader::kNumBuckets];
unsigned char bChunkLoader::sNumLoaders[bChunkLoader::kNumBuckets];

int bChunk::CountChildren()
{
    int count = 0;
    for (bChunk *child = GetFirstChunk(), *last = GetLastChunk(); child < last; child = child->GetNext())
        ++count;
    return count;
}

namespace
{
constexpr int kMaxChunkDepth = 64;

// Walks [begin, begin + size) at offset base of the whole block.
int VerifyRange(const unsigned char *begin, long long size, long long base, int depth)
{
    long long at = 0;
    while (at < size)
    {
        if (size - at < static_cast<long long>(sizeof(bChunk)))
            return static_cast<int>(base + at);
        // Copied out: a chunk of odd size leaves its sibling's header unaligned.
        bChunk chunk;
        memcpy(&chunk, begin + at, sizeof(chunk));
        long long dataSize = chunk.Size;
        long long room = size - at - static_cast<long long>(sizeof(bChunk));
        // Both sides are 64-bit, so a huge Size cannot wrap past the check. With 20 bytes left,
        // room is 12: a Size of 12 passes and 13 is reported.
        if (dataSize < 0 || dataSize > room)
            return static_cast<int>(base + at);
        if (chunk.IsNestedChunk())
        {
            // Bounds the recursion: a nested chunk found at depth 64 is reported as bad even when
            // its size fits.
            if (depth >= kMaxChunkDepth)
                return static_cast<int>(base + at);
            int bad = VerifyRange(begin + at + sizeof(bChunk), dataSize, base + at + sizeof(bChunk), depth + 1);
            if (bad >= 0)
                return bad;
        }
        at += static_cast<long long>(sizeof(bChunk)) + dataSize;
    }
    return -1;
}
} // namespace

int bVerifyChunks(const void *data, int size)
{
    if (size < 0)
        return 0;
    return VerifyRange(static_cast<const unsigned char *>(data), size, 0, 0);
}

bChunkLoader::bChunkLoader(uint32_t id, Function loader, Function unloader)
    : ID(id), LoaderFunction(loader), UnloaderFunction(unloader)
{
    unsigned int bucket = GetHash(id);
    // New entries go to the head, so of two loaders with the same id the one constructed later is
    // found.
    Next = sLoaderTable[bucket];
    sLoaderTable[bucket] = this;
    ++sNumLoaders[bucket];
}

bChunkLoader *bChunkLoader::FindLoader(uint32_t id)
{
    for (bChunkLoader *loader = sLoaderTable[GetHash(id)]; loader; loader = loader->Next)
    {
        if (loader->ID == id)
            return loader;
    }
    return nullptr;
}

int bChunkLoaderFunctionNull(bChunk *chunk)
{
    return chunk->GetID() == 0 ? 1 : 0;
}

bChunkLoader bChunkLoaderNull(0, bChunkLoaderFunctionNull, bChunkLoaderFunctionNull);

void bChunkBrisqHeader::SetLastAddress(bChunkBrisqHeader *address)
{
    bPtr32<bChunkBrisqHeader> narrow(address);
    mLastAddress = narrow.Raw();
}

void bChunkBrisqHeader::PlatformEndianSwap()
{
    // The fourth word is a run-time pointer and never swapped.
    bEndianSwap32(&mBrisqSize);
    bEndianSwap32(&mSectionNumber);
    bEndianSwap32(&mFlags);
}
