#include "base/fastmem.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "main/main_loop.h"

#include <cstring>

// Constant-initialised, so static constructors elsewhere may allocate before this file's run.
constinit FastMem gFastMem;

namespace
{
// Chained in front of the slots of every block of a growing allocator.
struct BlockHeader
{
    unsigned char *Previous;
    unsigned Size;
    unsigned Reserved;
};
static_assert(sizeof(BlockHeader) == FastMem::BLOCK_HEADER_BYTES, "FastMem block header is 16 bytes");

unsigned SizeClass(unsigned size)
{
    return (size - 1) / FastMem::SIZE_CLASS_BYTES;
}

void WriteHeader(unsigned char *block, unsigned char *previous, unsigned size)
{
    BlockHeader *header = reinterpret_cast<BlockHeader *>(block);
    header->Previous = previous;
    header->Size = size;
}
} // namespace

void *FastMem::Alloc(unsigned size, const char *label)
{
    // Size 0 has no class; (0 - 1) / 16 would index far outside the lists.
    if (size == 0)
        return nullptr;
    if (size > MAX_SLOT_BYTES)
    {
        void *p = CoreAlloc(size, label);
        if (p)
            memset(p, 0, size);
        return p;
    }
    unsigned k = SizeClass(size);
    if (!mFreeLists[k] && !CreateBlock(k))
    {
        DumpRecord();
        bReleasePrintf("Out of Fastmem memory\n");
        bBreak();
    }
    FreeBlock *slot = mFreeLists[k];
    mFreeLists[k] = slot->mNext;
    memset(slot, 0, size);
    return slot;
}

void FastMem::Free(void *ptr, unsigned size, const char *)
{
    if (!ptr || size == 0)
        return;
    if (size > MAX_SLOT_BYTES)
    {
        CoreFree(ptr);
        return;
    }
    unsigned k = SizeClass(size);
    FreeBlock *slot = static_cast<FreeBlock *>(ptr);
    slot->mNext = mFreeLists[k];
    mFreeLists[k] = slot;
}

void FastMem::Init()
{
    if (mInited)
        return;
    unsigned bytes = 0;
    const char *name = nullptr;
    unsigned expansionSize = 0;
    unsigned trackMax = 0;
    FastMemEmergencyInitialization(bytes, name, expansionSize, trackMax);
    Init(bytes, name, expansionSize, trackMax);
}

void FastMem::Init(unsigned bytes, const char *name, unsigned expansionSize, unsigned trackMax)
{
    if (mInited)
        return;
    mBytes = bytes;
    mName = name;
    mExpansionSize = expansionSize;
    mTrackMax = trackMax;
    memset(mFreeLists, 0, sizeof(mFreeLists));
    memset(mAlloc, 0, sizeof(mAlloc));
    memset(mAvail, 0, sizeof(mAvail));
    mUsed = 0;
    mBlock = static_cast<unsigned char *>(CoreAlloc(mBytes, mName));
    if (!mBlock)
        mBytes = 0;
    else if (mExpansionSize != 0 && mBytes >= BLOCK_HEADER_BYTES)
    {
        WriteHeader(mBlock, nullptr, mBytes);
        mUsed = BLOCK_HEADER_BYTES;
    }
    mInited = true;
}

void *FastMem::CoreAlloc(unsigned size, const char *)
{
    if (size == 0 || size > 0x7FFFFFFFu)
        return nullptr;
    return bMalloc(int(size), 0);
}

void FastMem::CoreFree(void *ptr)
{
    bFree(ptr);
}

bool FastMem::CreateBlock(unsigned sizeClass)
{
    if (!mInited)
        Init();
    const unsigned b = SIZE_CLASS_BYTES * (sizeClass + 1);
    // Power-of-two slots lie on their own size within the block (128 at most); the smaller pieces
    // cut off on the way go to their classes, so nothing is lost.
    if ((b & (b - 1)) == 0)
    {
        if (sizeClass != 0 && (mUsed & 31) != 0 && !AssignToFree(16))
            return false;
        for (int i = 0; sizeClass > 1 && i < 3 && (mUsed & 63) != 0; ++i)
        {
            if (!AssignToFree(32))
                return false;
        }
        while (sizeClass > 3 && (mUsed & ((b - 1) & 0x7F)) != 0)
        {
            if (!AssignToFree(64))
                return false;
        }
    }
    return AssignToFree(b);
}

bool FastMem::AssignToFree(unsigned bytes)
{
    if (mUsed + bytes > mBytes)
    {
        // Split the tail into 16- and 32-byte slots; at most 32 bytes are abandoned.
        if (mBytes - mUsed > 16 && (mUsed & 31) != 0)
            AssignToFree(16);
        while (mBytes - mUsed > 32)
            AssignToFree(32);
        if (!SplitOrExpand(bytes))
            return false;
    }
    unsigned char *piece = mBlock + mUsed;
    mUsed += bytes;
    Free(piece, bytes, nullptr);
    return true;
}

bool FastMem::SplitOrExpand(unsigned bytes)
{
    if (mExpansionSize == 0 || mLocks != 0)
        return false;
    // A configured expansion too small for the piece would be overrun.
    if (mExpansionSize < BLOCK_HEADER_BYTES + bytes)
        return false;
    unsigned char *block = static_cast<unsigned char *>(CoreAlloc(mExpansionSize, mName));
    if (!block)
        return false;
    WriteHeader(block, mBlock, mExpansionSize);
    mUsed = BLOCK_HEADER_BYTES;
    mBlock = block;
    mBytes = mExpansionSize;
    return true;
}
