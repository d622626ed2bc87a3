/*
 * Serves a base-library pool number from one memory region by splitting and merging nodes that
 * live in the pool object, so no bookkeeping lies in the managed memory. Nodes move between the
 * address-ordered layout list and the spare list. The override hooks turn library flags into
 * Malloc and Free calls, which keep the free totals current and emit trace records. The
 * TrackStreamer methods build the pool over a block from pool 0, lend parts of it out, and make
 * room by unloading sections and compacting what is left.
 */
#include "track/ts_memory_pool.h"

#include "base/bprintf.h"
#include "host/asan.h"
#include "track/track_streamer.h"

#if HOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// The low seven bits: adding them and then clearing them rounds up to 128, and masking with them
// tests alignment.
constexpr uintptr_t kGranularityMask = TS_MEMORY_POOL_GRANULARITY - 1;
constexpr int kAllocFlagFromBottom = 0x40;
constexpr int kAllocFlagBestFit = 0x80;
// Bits 19 to 29 hold the offset in steps of four bytes. Shifting by 17 rather than 19 yields bytes
// directly: 16 is stored as 0x200000 and reads back as 16.
constexpr int kAlignmentOffsetField = 0x3FF80000;
constexpr int kAlignmentOffsetMask = 0x1FFC;
constexpr int kAlignmentOffsetShift = 17;

// Host-link records of the memory tracer.
constexpr int kTraceCreatePool = 25;
constexpr int kTraceFree = 27;
constexpr int kTraceAlloc = 28;
constexpr int kTraceAllocNameMax = 47;

// The length is bounded before the copy, so a long name cannot overrun the array; null gives an
// empty name.
void CopyName(char (&out)[32], const char *name)
{
    const size_t n = name ? strnlen(name, sizeof(out) - 1) : 0;
    if (n)
        memcpy(out, name, n);
    out[n] = 0;
}

// Shifts make the byte order independent of the host: 0x12345678 is written as 12 34 56 78.
void PutBigEndian(unsigned char *out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// 129 becomes 256, 128 stays 128, and 0 stays 0, which is why Malloc raises the result to one
// granule. Callers must keep size at or below INT_MAX - 127, or the result no longer fits an int.
int RoundUpToGranularity(int size)
{
    return static_cast<int>((static_cast<unsigned>(size) + kGranularityMask) & ~unsigned(kGranularityMask));
}

TSMemoryPool *PoolOf(void *pool)
{
    return static_cast<TSMemoryPool *>(pool);
}
} // namespace

TSMemoryPool::TSMemoryPool(uintptr_t address, int size, const char *name, int poolNum)
    : PoolNum(poolNum), DebugName(name)
{
    // The blocks are 128-aligned only if the range is; a ragged edge is left unused.
    const uintptr_t start = (address + kGranularityMask) & ~kGranularityMask;
    // Bytes lost by rounding the start up are deducted, then the tail is cut to a whole granule.
    // Address 0x1010 with size 1000 gives start 0x1080, 888 usable bytes and 768 managed. A region
    // smaller than its ragged edge ends up as 0, not negative.
    const int64_t usable = std::max<int64_t>(int64_t(size) - int64_t(start - address), 0);
    Address = start;
    TotalSize = static_cast<int>(usable & ~int64_t(kGranularityMask));
    AmountFree = TotalSize;
    LargestFree = TotalSize;
    for (TSMemoryNode &node : MemoryNodes)
        UnusedNodeList.AddTail(&node);
    // An empty pool gets no node at all, so Malloc finds no free block instead of a zero-sized
    // one.
    if (TotalSize > 0)
    {
        TSMemoryNode *whole = TakeUnusedNode();
        whole->Address = Address;
        whole->Size = TotalSize;
        NodeList.AddTail(whole);
    }
    // Describes the region as it was passed in, while the pool manages the trimmed range. The
    // library's table keeps a pointer to this member, so the pool must not move or die while
    // registered.
    OverrideInfo = {name,
                    this,
                    reinterpret_cast<void *>(address),
                    size,
                    OverrideMalloc,
                    OverrideFree,
                    OverrideGetAmountFree,
                    OverrideGetLargestFreeBlock};
    bSetMemoryPoolOverrideInfo(PoolNum, &OverrideInfo);
    TraceCreate();
    // The starting free space is reported to the tracer as one freed block.
    TraceFree(Address, TotalSize);
}

TSMemoryPool::~TSMemoryPool()
{
    if (MemoryPoolInfoTable[PoolNum].OverrideInfo == &OverrideInfo)
        bSetMemoryPoolOverrideInfo(PoolNum, nullptr);
}

// The node comes back unlinked: the caller must fill it and link it into NodeList, or it is lost
// to both lists.
TSMemoryNode *TSMemoryPool::TakeUnusedNode()
{
    if (UnusedNodeList.IsEmpty())
        return nullptr;
    return UnusedNodeList.RemoveHead();
}

// Whatever range the node covered must already belong to a neighbour, because its address and size
// are cleared here.
void TSMemoryPool::ReturnNode(TSMemoryNode *node)
{
    NodeList.Remove(node);
    node->Address = 0;
    node->Size = 0;
    node->Allocated = false;
    node->DebugName[0] = 0;
    UnusedNodeList.AddTail(node);
}

// Picks a free node without changing anything; size must already be rounded. A fixed address
// overrides both switches, and best fit overrides the scan direction.
TSMemoryNode *TSMemoryPool::ChooseNode(int size, bool bestFit, bool fromBottom, uintptr_t address)
{
    if (address)
    {
        for (TSMemoryNode *n = GetFirstFreeNode(); n; n = GetNextFreeNode(true, n))
        {
            // The whole range must lie inside one free block: 256 bytes at 0x1100 just fit a
            // 512-byte block at 0x1000, while 384 would run past its end.
            if (n->Size >= size && address >= n->Address && address + size <= n->Address + n->Size)
                return n;
        }
        return nullptr;
    }
    if (bestFit)
    {
        TSMemoryNode *best = nullptr;
        for (TSMemoryNode *n = GetFirstFreeNode(); n; n = GetNextFreeNode(true, n))
        {
            // The comparison is strict, so among equal sizes the lowest address wins.
            if (n->Size >= size && (!best || n->Size < best->Size))
                best = n;
        }
        return best;
    }
    // First fit from the chosen end: upwards from the lowest block, or downwards from the highest.
    for (TSMemoryNode *n = GetNextFreeNode(fromBottom, nullptr); n; n = GetNextFreeNode(fromBottom, n))
    {
        if (n->Size >= size)
            return n;
    }
    return nullptr;
}

// Carves the request out of one free block and leaves what remains below and above as free nodes.
// All refusals come before the first change, so a failed call leaves the layout and the totals as
// they were.
uintptr_t TSMemoryPool::Malloc(int size, const char *name, bool bestFit, bool fromBottom, uintptr_t address)
{
    // A zero-sized block would share its address with its neighbour, so it takes one granule.
    if (size < 0 || size > INT_MAX - int(kGranularityMask))
        return 0;
    size = std::max(RoundUpToGranularity(size), TS_MEMORY_POOL_GRANULARITY);
    // OverrideFree finds a block by clearing the low address bits, so a block must not start off a
    // granule.
    if (address & kGranularityMask)
        return 0;
    TSMemoryNode *free = ChooseNode(size, bestFit, fromBottom, address);
    if (!free)
        return 0;

    uintptr_t block = address;
    // From the top, the block takes the upper end of the hole, under best fit too: 256 bytes from
    // a 1024-byte hole at 0x1000 land at 0x1300.
    if (!block)
        block = fromBottom ? free->Address : free->Address + free->Size - size;
    // Only a fixed address can leave a piece on both sides; bottom placement leaves none below,
    // and top placement none above.
    const int below = static_cast<int>(block - free->Address);
    const int above = free->Size - below - size;
    // The free node itself becomes the block when nothing stays below it, so a split never
    // needs more nodes than the spare list holds.
    const int nodesNeeded = (below > 0 ? 1 : 0) + (above > 0 ? 1 : 0);
    if (nodesNeeded > 0 && CountUnusedNodes() < nodesNeeded)
    {
        bReleasePrintf("TSMemoryPool %s: all %d nodes in use, %d bytes for %s refused\n", DebugName,
                       TS_MEMORY_POOL_NUM_NODES, size, name ? name : "");
        return 0;
    }

    AmountFree -= size;
    // Using up part of the largest block may lower the maximum. The rescan waits for
    // GetLargestFreeBlock, but the comparison must happen here, before the split shrinks
    // free->Size.
    if (free->Size == LargestFree)
        NeedToRecalcLargestFree = true;
    TSMemoryNode *used = free;
    // The lower piece keeps the old node and the block gets a new one right after it, which
    // preserves the address order. The count checked above guarantees that node and the one for
    // the upper piece.
    if (below > 0)
    {
        used = TakeUnusedNode();
        NodeList.AddAfter(free, used);
        free->Size = below;
    }
    used->Address = block;
    used->Size = size;
    used->Allocated = true;
    CopyName(used->DebugName, name);
    if (above > 0)
    {
        TSMemoryNode *rest = TakeUnusedNode();
        rest->Address = block + size;
        rest->Size = above;
        rest->Allocated = false;
        rest->DebugName[0] = 0;
        NodeList.AddAfter(used, rest);
    }
    // Raised before tracing, so the record carries this block's own number, starting at 1; refused
    // requests use up no number.
    ++AllocationNumber;
    Updated = true;
    TraceAlloc(block, size, name);
#if HOST_ASAN
    // A borrower that opened a base pool in its block left the pool's free memory marked
    // unaddressable when it gave the block back: whoever is given it now owns all of it.
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void *>(block), static_cast<size_t>(size));
#endif
    return block;
}

// Walks the allocated nodes for an exact start address, then merges the block with a free
// neighbour on either side, so no separate hole is left touching it.
void TSMemoryPool::Free(uintptr_t address)
{
    Updated = true;
    TSMemoryNode *node = GetFirstAllocatedNode();
    while (node && node->Address != address)
        node = GetNextAllocatedNode(true, node);
    // A free block's address is no allocation either: freeing it twice would count it twice.
    if (!node)
        return;
    // Saved before merging enlarges the node. Freeing 256 bytes between holes of 128 and 512
    // leaves one node of 896, yet AmountFree must grow by 256 only.
    const int freed = node->Size;
    node->Allocated = false;
    node->DebugName[0] = 0;
    TSMemoryNode *lower = GetNextNode(false, node);
    if (lower && !lower->Allocated)
    {
        // The freed node survives the merge, so it takes over the lower address and size before
        // ReturnNode clears them.
        node->Address = lower->Address;
        node->Size += lower->Size;
        ReturnNode(lower);
    }
    TSMemoryNode *upper = GetNextNode(true, node);
    if (upper && !upper->Allocated)
    {
        node->Size += upper->Size;
        ReturnNode(upper);
    }
    AmountFree += freed;
    // Freeing can only raise the maximum, so no rescan is needed. If one is already pending, the
    // next query replaces this value anyway.
    LargestFree = std::max(LargestFree, node->Size);
    TraceFree(address, freed);
}

// Walks the free nodes only after an allocation touched the largest one; several such allocations
// between two queries cost a single walk. With no free node the result is 0.
int TSMemoryPool::GetLargestFreeBlock()
{
    if (NeedToRecalcLargestFree)
    {
        LargestFree = 0;
        for (TSMemoryNode *n = GetFirstFreeNode(); n; n = GetNextFreeNode(true, n))
            LargestFree = std::max(LargestFree, n->Size);
        NeedToRecalcLargestFree = false;
    }
    return LargestFree;
}

// Turns the list's end marker into null, so callers can loop on the pointer. Null also means
// start, so passing an end result back in begins the walk again.
TSMemoryNode *TSMemoryPool::GetNextNode(bool forward, TSMemoryNode *node)
{
    TSMemoryNode *next;
    if (!node)
        next = forward ? NodeList.GetHead() : NodeList.GetTail();
    else
        next = forward ? node->GetNext() : node->GetPrev();
    return NodeList.EndOfList(next) ? nullptr : next;
}

// Steps before testing, so the given node itself is not returned.
TSMemoryNode *TSMemoryPool::GetNextFreeNode(bool forward, TSMemoryNode *node)
{
    do
        node = GetNextNode(forward, node);
    while (node && node->Allocated);
    return node;
}

TSMemoryNode *TSMemoryPool::GetNextAllocatedNode(bool forward, TSMemoryNode *node)
{
    do
        node = GetNextNode(forward, node);
    while (node && !node->Allocated);
    return node;
}

void TSMemoryPool::DebugPrint()
{
    // The layout listing has no reader in this build: nothing is printed.
}

bool TSMemoryPool::EnableTracing(bool enable)
{
    const bool previous = TracingEnabled;
    TracingEnabled = enable;
    return previous;
}

// With neither placement flag set, the block comes from the top of the highest hole that fits. The
// debug line is ignored.
void *TSMemoryPool::OverrideMalloc(void *pool, int size, const char *debugText, int, int flags)
{
    const bool bestFit = (flags & kAllocFlagBestFit) != 0;
    const bool fromBottom = (flags & kAllocFlagFromBottom) != 0;
    // Every block is 128-aligned already, so the alignment bits ask for nothing more.
    if ((flags & kAlignmentOffsetField) == 0)
        return reinterpret_cast<void *>(PoolOf(pool)->Malloc(size, debugText, bestFit, fromBottom, 0));

    // The returned pointer plus the offset is 128-aligned; a larger offset would point in front
    // of the block, where the free could not find it again.
    const int offset = (flags >> kAlignmentOffsetShift) & kAlignmentOffsetMask;
    // An offset of exactly 128 still works and returns the block's own start. The size test keeps
    // the extra granule added below from overflowing an int.
    if (offset > TS_MEMORY_POOL_GRANULARITY || size > INT_MAX - TS_MEMORY_POOL_GRANULARITY)
    {
        bReleasePrintf("TSMemoryPool: alignment offset %d for %s refused\n", offset, debugText ? debugText : "");
        return nullptr;
    }
    const uintptr_t block = PoolOf(pool)->Malloc(size + TS_MEMORY_POOL_GRANULARITY, debugText, bestFit, fromBottom, 0);
    if (!block)
        return nullptr;
    // With offset 16 and a block at 0x1000 the caller gets 0x1070, and 0x1070 + 16 is aligned. The
    // field is non-zero here, so the offset is at least 4 and the pointer stays within the first
    // granule.
    return reinterpret_cast<void *>(block + TS_MEMORY_POOL_GRANULARITY - offset);
}

void TSMemoryPool::OverrideFree(void *pool, void *ptr)
{
    // Clearing the low bits undoes an alignment offset and leaves a pointer without one unchanged.
    PoolOf(pool)->Free(reinterpret_cast<uintptr_t>(ptr) & ~kGranularityMask);
}

int TSMemoryPool::OverrideGetAmountFree(void *pool)
{
    return PoolOf(pool)->GetAmountFree();
}

int TSMemoryPool::OverrideGetLargestFreeBlock(void *pool)
{
    return PoolOf(pool)->GetLargestFreeBlock();
}

void TSMemoryPool::TraceCreate()
{
    if (!TracingEnabled || !bMemoryTracing)
        return;
    // Four bytes of pool pointer and 32 of name; the zero fill terminates a name cut to 31
    // characters.
    unsigned char record[36] = {};
    PutBigEndian(record, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    if (DebugName)
        memcpy(record + 4, DebugName, strnlen(DebugName, 31));
    bTaborCallASync("DRAVEL", kTraceCreatePool, record, sizeof(record));
}

void TSMemoryPool::TraceFree(uintptr_t address, int size)
{
    // A record goes out only when both this pool's switch and the global one are on.
    if (!TracingEnabled || !bMemoryTracing)
        return;
    unsigned char record[12];
    PutBigEndian(record, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    PutBigEndian(record + 4, static_cast<uint32_t>(address));
    PutBigEndian(record + 8, static_cast<uint32_t>(size));
    bTaborCallASync("DRAVEL", kTraceFree, record, sizeof(record));
}

void TSMemoryPool::TraceAlloc(uintptr_t address, int size, const char *name)
{
    if (!TracingEnabled || !bMemoryTracing)
        return;
    unsigned char record[20 + kTraceAllocNameMax + 1] = {};
    PutBigEndian(record, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    PutBigEndian(record + 4, static_cast<uint32_t>(address));
    PutBigEndian(record + 8, static_cast<uint32_t>(size));
    PutBigEndian(record + 12, 0);
    PutBigEndian(record + 16, static_cast<uint32_t>(AllocationNumber));
    const size_t n = name ? strnlen(name, kTraceAllocNameMax) : 0;
    if (n)
        memcpy(record + 20, name, n);
    // Sends the 20 bytes of fields, the name and its terminator, not the whole buffer: a
    // three-letter name makes 24 bytes.
    bTaborCallASync("DRAVEL", kTraceAlloc, record, static_cast<int>(21 + n));
}

// --- The streamer's pool and lending ---

namespace
{
constexpr int kPoolBlockFlags = 0x2000; // pool 0, 128-byte alignment
constexpr int kUserMemoryFlags = TRACK_STREAMER_MEMORY_POOL | kAllocFlagFromBottom | 0x2000;
constexpr int kCompactFully = 0x7FFFFFFF; // a target that is never met: packs as far as it goes
} // namespace

void TrackStreamer::InitMemoryPool(int size)
{
    MemoryPoolSize = size;
    pMemoryPoolMem = bMalloc(size, kPoolBlockFlags);
    if (pMemoryPoolMem == nullptr)
    {
        MemoryPoolSize = 0;
        return;
    }
    pMemoryPool = new TSMemoryPool(reinterpret_cast<uintptr_t>(pMemoryPoolMem), size, "Track Streaming",
                                   TRACK_STREAMER_MEMORY_POOL);
}

void TrackStreamer::CloseMemoryPool()
{
    if (pMemoryPoolMem == nullptr)
        return;
    // The destructor takes the override off the pool number, so this must come before the memory
    // under it is freed.
    delete pMemoryPool;
    pMemoryPool = nullptr;
    bFree(pMemoryPoolMem);
    pMemoryPoolMem = nullptr;
    MemoryPoolSize = 0;
    UserMemoryAllocationSize = 0;
}

// The pool size less what is lent out. The lent total is recounted only after the pool's Updated
// flag was set; otherwise the stored figure serves.
int TrackStreamer::GetMemoryPoolSize()
{
    if (pMemoryPool != nullptr && pMemoryPool->IsUpdated())
    {
        pMemoryPool->ClearUpdated();
        UserMemoryAllocationSize = CountUserAllocations(nullptr);
    }
    return MemoryPoolSize - UserMemoryAllocationSize;
}

// An allocated block counts as lent when no section is found at its address. The name handed back
// points into the pool's node, so it must be used before that block is freed.
int TrackStreamer::CountUserAllocations(const char **name)
{
    if (name != nullptr)
        *name = nullptr;
    if (pMemoryPool == nullptr)
        return 0;
    TSMemoryNode *lowestFree = pMemoryPool->GetFirstFreeNode();
    bool freeAbove = false;
    int total = 0;
    // From the top down, so that the lowest lent block between free blocks names the result.
    for (TSMemoryNode *node = pMemoryPool->GetNextNode(false, nullptr); node;
         node = pMemoryPool->GetNextNode(false, node))
    {
        if (!node->Allocated)
        {
            freeAbove = true;
            continue;
        }
        if (FindSectionByAddress(node->Address) != nullptr)
            continue;
        total += node->Size;
        // Lower matches overwrite higher ones. The free blocks need not be adjacent: with free, A,
        // B, free in address order, the result is A.
        if (name != nullptr && freeAbove && lowestFree != nullptr && lowestFree->Address < node->Address)
            *name = node->DebugName;
    }
    return total;
}

void *TrackStreamer::AllocateUserMemory(int size, const char *, int alignmentOffset)
{
    // Bits outside the field are dropped, so the offset is cut to a multiple of four: 18 becomes
    // 16.
    const int offsetField = (alignmentOffset << kAlignmentOffsetShift) & kAlignmentOffsetField;
    void *memory = nullptr;
    if (bLargestMalloc(TRACK_STREAMER_MEMORY_POOL) >= size)
        memory = bMalloc(size, kUserMemoryFlags | offsetField);
    // The streaming pool may still refuse (the offset's extra granule, no node left): the main
    // pool is asked then too. Its bMalloc stops the program on failure, so it is asked only
    // when it has the room.
    if (memory == nullptr && bLargestMalloc(kPoolBlockFlags | offsetField) >= size)
        memory = bMalloc(size, kPoolBlockFlags | offsetField);
    return memory;
}

void TrackStreamer::FreeUserMemory(void *memory)
{
    bFree(memory);
}

// A range test over the whole pool region with the end excluded; it does not tell lent blocks from
// section memory.
bool TrackStreamer::IsUserMemory(const void *memory) const
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t start = reinterpret_cast<uintptr_t>(pMemoryPoolMem);
    return pMemoryPoolMem != nullptr && p >= start && p < start + static_cast<uintptr_t>(MemoryPoolSize);
}

// First unloads until enough bytes are free in total, then compacts, since those bytes may be
// scattered. The result tells whether a single hole of that size came out of it.
bool TrackStreamer::MakeSpaceInPool(int size, bool allowJettison)
{
    WaitForCurrentLoadingToComplete();
    while (bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL) < size)
    {
        // Jettisoning starts only once no section can be unloaded this way, and the free total is
        // checked again after each success.
        if (UnloadLeastRecentlyUsedSection() != 0)
            continue;
        if (!allowJettison || !JettisonLeastImportantSection())
            break;
    }
    ForceHoleFillerMethod = 0;
    DoHoleFilling(kCompactFully);
    ForceHoleFillerMethod = -1;
    return bLargestMalloc(TRACK_STREAMER_MEMORY_POOL) >= size;
}

// True means the request was put off until loading ends, false that it was carried out now. The
// callback gets param and not the outcome, so it has to check for the space itself. One postponed
// request is held at a time.
bool TrackStreamer::MakeSpaceInPool(int size, void (*callback)(int), int param)
{
    if (IsLoadingInProgress())
    {
        MakeSpaceInPoolSize = size;
        MakeSpaceInPoolCallback = callback;
        MakeSpaceInPoolCallbackParam = param;
        pCallback = ReadyToMakeSpaceInPoolBridge;
        CallbackParam = this;
        return true;
    }
    MakeSpaceInPool(size, true);
    if (callback != nullptr)
        callback(param);
    return false;
}

void TrackStreamer::ReadyToMakeSpaceInPool()
{
    MakeSpaceInPool(MakeSpaceInPoolSize, true);
    // Copied and cleared before the call, so a callback that asks for space again does not have
    // its new request wiped.
    void (*callback)(int) = MakeSpaceInPoolCallback;
    const int param = MakeSpaceInPoolCallbackParam;
    MakeSpaceInPoolSize = 0;
    MakeSpaceInPoolCallback = nullptr;
    MakeSpaceInPoolCallbackParam = 0;
    if (callback != nullptr)
        callback(param);
}

void TrackStreamer::ReadyToMakeSpaceInPoolBridge(void *streamer)
{
    static_cast<TrackStreamer *>(streamer)->ReadyToMakeSpaceInPool();
}
