#pragma once
// Chunks: every data file is a sequence of 8-byte headers (id, size) each followed by its data.
// An id with bit 31 set holds nested chunks, so files form trees. The inline walk trusts its
// data; a loaded file is checked once with bVerifyChunks before any loader walks it.
// The format puts nothing between chunks, so after a chunk of odd size the next header is not
// 4-byte aligned: bChunk is packed (alignment 1) and its fields are read bytewise wherever it
// lies. Take no address of its fields; a loader that needs aligned data uses GetAlignedData or
// checks VerifyAlignment.
#include <cstdint>

struct __attribute__((packed)) bChunk
{
    uint32_t ID;
    int32_t Size; // bytes of data after the header

    uint32_t GetID() const { return ID; }
    int GetSize() const { return Size; }
    bool IsNestedChunk() const { return (ID & 0x80000000u) != 0; }
    bool IsDataChunk() const { return !IsNestedChunk(); }
    char *GetData() { return reinterpret_cast<char *>(this) + sizeof(bChunk); }
    const char *GetData() const { return reinterpret_cast<const char *>(this) + sizeof(bChunk); }
    // alignment is a power of two.
    char *GetAlignedData(int alignment)
    {
        uintptr_t data = reinterpret_cast<uintptr_t>(GetData());
        return reinterpret_cast<char *>((data + alignment - 1) & ~uintptr_t(alignment - 1));
    }
    int GetAlignedSize(int alignment) { return Size - static_cast<int>(GetAlignedData(alignment) - GetData()); }
    bool VerifyAlignment(int alignment) const
    {
        return (reinterpret_cast<uintptr_t>(GetData()) & uintptr_t(alignment - 1)) == 0;
    }
    bChunk *GetFirstChunk() { return reinterpret_cast<bChunk *>(GetData()); }
    bChunk *GetLastChunk() { return reinterpret_cast<bChunk *>(GetData() + Size); }
    bChunk *GetNext() { return reinterpret_cast<bChunk *>(GetData() + Size); }
    int CountChildren();
};
static_assert(sizeof(bChunk) == 8, "bChunk is 8 bytes");
static_assert(alignof(bChunk) == 1, "a chunk header may lie at any byte");

// The children of chunk in order, for loaders whose chunks may not have been through
// bVerifyChunks (as during moves): the walk stops at a child whose header or data would pass its
// parent's end, and does nothing for a parent of negative size.
template <typename Visit>
void bForEachChildChunk(bChunk *chunk, Visit visit)
{
    if (chunk->GetSize() < 0)
        return;
    char *end = chunk->GetData() + chunk->GetSize();
    for (bChunk *child = chunk->GetFirstChunk(); end - reinterpret_cast<char *>(child) >= int(sizeof(bChunk));
         child = child->GetNext())
    {
        if (child->GetSize() < 0 || child->GetSize() > end - child->GetData())
            return;
        visit(child);
    }
}

// The first child of that id inside the parent's bounds (the walk above), or null.
inline bChunk *bFindChildChunk(bChunk *chunk, uint32_t id)
{
    bChunk *found = nullptr;
    bForEachChildChunk(chunk, [&](bChunk *child) {
        if (!found && child->GetID() == id)
            found = child;
    });
    return found;
}

// Checks that every chunk of the block, nested ones included, lies inside its parent (the
// block itself for the top level). Returns -1 when the block is sound, otherwise the byte
// offset of the first chunk that runs past its parent or has a negative size.
int bVerifyChunks(const void *data, int size);

class bChunkLoader
{
  public:
    typedef int (*Function)(bChunk *);

    // For objects of static storage duration only: registers during static construction.
    bChunkLoader(uint32_t id, Function loader, Function unloader);
    static bChunkLoader *FindLoader(uint32_t id);
    static unsigned int GetHash(uint32_t id) { return (id + id / 64 + id / 4096) & 63; }

    Function GetLoaderFunction() const { return LoaderFunction; }
    Function GetUnloaderFunction() const { return UnloaderFunction; }
    uint32_t GetID() const { return ID; }

    static constexpr int kNumBuckets = 64;
    static bChunkLoader *sLoaderTable[kNumBuckets];
    static unsigned char sNumLoaders[kNumBuckets];

  private:
    bChunkLoader *Next;
    uint32_t ID;
    Function LoaderFunction;
    Function UnloaderFunction;
};

// Padding chunks: id 0 is always accepted.
int bChunkLoaderFunctionNull(bChunk *chunk);
extern bChunkLoader bChunkLoaderNull;

// Opens a chunk of compiled data whose internal pointers are resolved after loading.
struct bChunkBrisqHeader
{
    static constexpr int kResolvedFlag = 1;

    int32_t mBrisqSize;
    int32_t mSectionNumber;
    int32_t mFlags;
    uint32_t mLastAddress; // run-time pointer (bPtr32 layout); not swapped

    bool IsResolved() const { return (mFlags & kResolvedFlag) != 0; }
    void SetResolved() { mFlags |= kResolvedFlag; }
    void SetNotResolved() { mFlags &= ~kResolvedFlag; }
    bChunkBrisqHeader *GetLastAddress() const
    {
        return reinterpret_cast<bChunkBrisqHeader *>(static_cast<uintptr_t>(mLastAddress));
    }
    void SetLastAddress(bChunkBrisqHeader *address);
    void PlatformEndianSwap();
};
static_assert(sizeof(bChunkBrisqHeader) == 16, "bChunkBrisqHeader is 16 bytes");
