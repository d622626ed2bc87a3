#include "base/memory_pool.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "host/os_arena.h"
#include "host/os_report.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// AddressSanitizer is announced by GCC's macro or by clang's feature test.
#if defined(__SANITIZE_ADDRESS__)
#define POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_ASAN 1
#endif
#endif
#ifndef POOL_ASAN
#define POOL_ASAN 0
#endif

#if POOL_ASAN
#include <sanitizer/asan_interface.h>
// Code that reads pool memory the caller does not own (free-block contents, freed headers).
#define POOL_NO_ASAN __attribute__((no_sanitize("address")))
#else
#define POOL_NO_ASAN
#endif

// The pool tables are constant-initialised so that allocations made by static constructors in
// any order find them ready.
constinit MemoryPool *MemoryPools[NUM_MEMORY_POOLS] = {};
constinit MemoryPoolInfo MemoryPoolInfoTable[NUM_MEMORY_POOLS] = {};
constinit bVirtualMemoryManager eARAMMM = {};

constinit int bMemoryTracing = 0;
constinit int bMemoryRandomFillPattern = 0;
constinit int bMemoryAutomaticVerifyPoolIntegrity = 0;
constinit int bMemoryBreakOnAllocationNumber = -1;
constinit int bMemoryAllocationNumber = 0;

constinit bMemoryAllocator TheMemoryAllocator;
constinit bMemoryAllocator TheMemoryPersistentAllocator;
constinit JV::Allocator::IAllocator *gMemoryAllocator = &TheMemoryAllocator;
constinit JV::Allocator::IAllocator *gMemoryPersistentAllocator = &TheMemoryPersistentAllocator;

namespace
{
constinit MemoryPool MemoryPoolMem[NUM_MEMORY_POOLS];
constinit bool gMemoryInitialised = false;
constinit int gMainPoolSize = 0;
// Bit n set while pool n has an override (set only through bSetMemoryPoolOverrideInfo), so that a
// free without overrides to consider skips their search.
constinit uint32_t gOverriddenPools = 0;

constexpr uint32_t kVirtualBaseAddr = 0x7E000000;
constexpr uint32_t kARamSize = 0x600000;
constexpr uint32_t kMRamCacheSize = 0x80000;
constexpr uint32_t kARamReserved = 0x800000;
constexpr int kConsoleHeapReserve = 0x40000;
constexpr unsigned char kAllocFill = 0xAA;
constexpr unsigned char kFreeFill = 0xEE;
constexpr uint32_t kFreeFillWord = 0xEEEEEEEE;

// Host-link records of the memory tracer.
constexpr int kTraceCreatePool = 25;
constexpr int kTraceDeletePool = 26;
constexpr int kTraceFree = 27;

uintptr_t Addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Under AddressSanitizer the pools mark what no caller owns (free-block contents, headers'
// alignment gaps, the slack behind a request) as unaddressable, so that the sanitizer sees
// overruns and use after free in game memory as it does in the C library's heap.
void Poison(uintptr_t start, uintptr_t end)
{
#if POOL_ASAN
    if (end > start)
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<void *>(start), end - start);
#else
    (void)start;
    (void)end;
#endif
}

void Unpoison(uintptr_t start, uintptr_t end)
{
#if POOL_ASAN
    if (end > start)
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void *>(start), end - start);
#else
    (void)start;
    (void)end;
#endif
}

template <typename T>
T *At(uintptr_t address)
{
    return reinterpret_cast<T *>(address);
}

// Asks early for the cache lines of a range that is about to be written (its first 512 bytes).
void PrefetchForWrite(uintptr_t start, uintptr_t end)
{
    end = std::min(end, start + 512);
    for (uintptr_t line = start & ~uintptr_t(63); line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(line), 1);
}

int AlignmentOf(int flags)
{
    int alignment = (flags >> ALLOC_ALIGNMENT_SHIFT) & ALLOC_FIELD_MASK;
    return alignment ? alignment : 16;
}

int AlignmentOffsetOf(int flags)
{
    return (flags >> ALLOC_OFFSET_SHIFT) & ALLOC_FIELD_MASK;
}

bool IsOpen(int pool)
{
    return pool >= 0 && pool < NUM_MEMORY_POOLS && MemoryPools[pool] != nullptr;
}

bool IsOverridden(int pool)
{
    return pool >= 0 && pool < NUM_MEMORY_POOLS && MemoryPoolInfoTable[pool].OverrideInfo != nullptr;
}

bool NamesMatch(const char *a, const char *b)
{
    return a && b && bStrICmp(a, b) == 0;
}

unsigned char FillByte(unsigned char pattern)
{
    return bMemoryRandomFillPattern ? static_cast<unsigned char>(bGetTicker()) : pattern;
}

void Trace(const MemoryPool &pool, int command, const void *data, int size)
{
    if (bMemoryTracing && pool.DebugTracingEnabled)
        bTaborCallASync("DRAVEL", command, data, size);
}

void TraceCreate(const MemoryPool &pool)
{
    struct
    {
        uint32_t address;
        char name[32];
    } record = {};
    record.address = static_cast<uint32_t>(Addr(&pool));
    if (pool.pDebugName)
        strncpy(record.name, pool.pDebugName, 31);
    Trace(pool, kTraceCreatePool, &record, sizeof(record));
}

void TraceFree(const MemoryPool &pool, int poolNum, uintptr_t address, int size)
{
    uint32_t record[3] = {static_cast<uint32_t>(poolNum), static_cast<uint32_t>(address), static_cast<uint32_t>(size)};
    Trace(pool, kTraceFree, record, sizeof(record));
}

void Unlink(FreeBlock *block)
{
    block->Prev->Next = block->Next.Get();
    block->Next->Prev = block->Prev.Get();
}

void InsertAfter(FreeBlock *position, FreeBlock *block)
{
    block->Prev = position;
    block->Next = position->Next.Get();
    position->Next->Prev = block;
    position->Next = block;
}

void AppendHeader(MemoryPool &pool, AllocationHeader *header)
{
    AllocationHeader *sentinel = &pool.AllocationHeaderList;
    header->Next = sentinel;
    header->Prev = sentinel->Prev.Get();
    sentinel->Prev->Next = header;
    sentinel->Prev = header;
}

void UnlinkHeader(AllocationHeader *header)
{
    header->Prev->Next = header->Next.Get();
    header->Next->Prev = header->Prev.Get();
}

uintptr_t BlockStart(const AllocationHeader *header)
{
    return Addr(header) - header->FrontPadding;
}

void PrintListingHeader(const MemoryPool &pool)
{
    bReleasePrintf("\nMemoryPool: \"%s\"\n", pool.pDebugName ? pool.pDebugName : "");
    bReleasePrintf("AllocationNumber Address      Size    Debug Text (& Line)\n");
    bReleasePrintf("=========================================================\n");
}

void PrintAllocationLine(const AllocationHeader *header)
{
    // Allocation numbers and debug texts are not kept per block.
    bReleasePrintf("    %5d        0x%08x %7d   %s", 0, static_cast<unsigned int>(BlockStart(header)), header->Size,
                   "");
    bReleasePrintf("\n");
}

bool Listed(int first, int last)
{
    const int number = 0;
    return number >= first && number < last;
}

[[noreturn]] void PoolFailure(const char *what, int pool)
{
    char text[160];
    bSNPrintf(text, sizeof(text), "bMemory: %s (pool %d)\n", what, pool);
    OSReport("%s", text);
    bBreak();
}
} // namespace

namespace
{
// A node of the free-block index holds 16 entries: one cache line of keys and one of sizes,
// each compared at once.
constexpr int kIndexFan = 16;
// A node other than the root keeps at least this many entries, so a leaf describes at least
// five free blocks.
constexpr int kIndexMinFill = 5;
constexpr size_t kIndexSlabSize = 64 * 1024;
constexpr size_t kCacheLine = 64;

// Bit j is set when entry first + j of the row holds at least minSize (minSize >= 1).
__attribute__((always_inline)) inline uint32_t GroupMask(const int *row, uint32_t first, int minSize)
{
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi32(minSize - 1);
    const __m128i *group = reinterpret_cast<const __m128i *>(row + first);
    const __m128i low = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_load_si128(group), below),
                                        _mm_cmpgt_epi32(_mm_load_si128(group + 1), below));
    const __m128i high = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_load_si128(group + 2), below),
                                         _mm_cmpgt_epi32(_mm_load_si128(group + 3), below));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
#else
    uint32_t mask = 0;
    for (uint32_t j = 0; j < kIndexFan; ++j)
        mask |= static_cast<uint32_t>(row[first + j] >= minSize) << j;
    return mask;
#endif
}

static_assert(kIndexFan == 16, "the group comparison takes 16 entries");
} // namespace

// Leaves hold free blocks in address order: the offset from the region start and the size. An
// inner node holds, per child, the lowest offset and the largest block under it. Unused entries
// hold INT_MAX and 0, so whole-node comparisons need no count. Each node also keeps its own
// lowest key and largest block, as its parent's entry for it gives them, so that a change that
// alters neither stops at the node.
struct MemoryPool::IndexNode
{
    alignas(kCacheLine) int Key[kIndexFan];
    int Largest[kIndexFan];
    int LowKey;
    int Biggest;
    IndexInner *Parent;
    int ParentSlot;  // the parent's entry for this node
    IndexNode *Prev; // leaves: the neighbours in address order (Next links free nodes for reuse)
    IndexNode *Next;
    int Count;
    int Height; // 0 for a leaf; a search down reads it only at its start
    bool Leaf;
};

struct MemoryPool::IndexInner : MemoryPool::IndexNode
{
    IndexNode *Child[kIndexFan];
};
static_assert(sizeof(MemoryPool::IndexNode) % kCacheLine == 0 && sizeof(MemoryPool::IndexInner) % kCacheLine == 0,
              "index nodes keep their rows on cache-line boundaries");

namespace
{
using IndexNode = MemoryPool::IndexNode;
using IndexInner = MemoryPool::IndexInner;

IndexInner *Inner(IndexNode *node)
{
    return static_cast<IndexInner *>(node);
}

// Entries whose key is at most the key; with unused keys at INT_MAX, the slot a new key takes.
// Keys ascend, so the entries above the key are the mask's top bits.
int KeysAtMost(const IndexNode *node, int key)
{
    return __builtin_ctz(GroupMask(node->Key, 0, key + 1) | (1u << kIndexFan));
}

int ChildIndex(const IndexInner *, const IndexNode *child)
{
    return child->ParentSlot;
}

void SetChild(IndexInner *parent, int slot, IndexNode *child)
{
    parent->Child[slot] = child;
    child->Parent = parent;
    child->ParentSlot = slot;
}

#if defined(__SSE2__)
__m128i Max32(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}
#endif

// The largest entry of the node (unused entries hold 0).
int ComputeLargest(const IndexNode *node)
{
#if defined(__SSE2__)
    const __m128i *row = reinterpret_cast<const __m128i *>(node->Largest);
    __m128i m = Max32(Max32(_mm_load_si128(row), _mm_load_si128(row + 1)),
                      Max32(_mm_load_si128(row + 2), _mm_load_si128(row + 3)));
    m = Max32(m, _mm_shuffle_epi32(m, 0x4E));
    m = Max32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
#else
    int largest = 0;
    for (int i = 0; i < kIndexFan; ++i)
        largest = std::max(largest, node->Largest[i]);
    return largest;
#endif
}

// Sets one entry's largest block; returns the node's new largest.
int ReplaceLargest(IndexNode *node, int slot, int value)
{
    const int old = node->Largest[slot];
    node->Largest[slot] = value;
    if (value >= node->Biggest)
        return value;
    if (old < node->Biggest)
        return node->Biggest;
    return ComputeLargest(node);
}

// After a node's entries change, largest being their new largest: the node's own summary, its
// entry in the parent, and on up as far as they change.
void Propagate(IndexNode *node, int largest)
{
    while (largest != node->Biggest || node->Key[0] != node->LowKey)
    {
        IndexInner *parent = node->Parent;
        const int i = parent ? ChildIndex(parent, node) : 0;
        node->Biggest = largest;
        node->LowKey = node->Key[0];
        if (!parent)
            return;
        parent->Key[i] = node->LowKey;
        largest = ReplaceLargest(parent, i, largest);
        node = parent;
    }
}

void Refresh(IndexNode *node)
{
    Propagate(node, ComputeLargest(node));
}

// A node about to get an entry in a parent: its summary from its entries.
void Summarise(IndexNode *node)
{
    node->LowKey = node->Key[0];
    node->Biggest = ComputeLargest(node);
}

// From a node of the given height that holds a block of at least minSize, down to the lowest or
// highest such block.
MemoryPool::IndexSpot DescendToFit(IndexNode *node, int height, int minSize, bool highest)
{
    for (;;)
    {
        const uint32_t mask = GroupMask(node->Largest, 0, minSize);
        const int slot = highest ? 31 - __builtin_clz(mask) : __builtin_ctz(mask);
        if (height-- == 0)
            return {node, slot};
        node = Inner(node)->Child[slot];
    }
}

// The next block of at least minSize after the spot (forward) or before it, or none.
MemoryPool::IndexSpot StepFit(MemoryPool::IndexSpot spot, int minSize, bool forward)
{
    IndexNode *node = spot.Leaf;
    int slot = spot.Slot;
    for (int height = 0;; ++height)
    {
        uint32_t mask = GroupMask(node->Largest, 0, minSize);
        mask &= forward ? ~((2u << slot) - 1) : (1u << slot) - 1;
        if (mask)
        {
            const int next = forward ? __builtin_ctz(mask) : 31 - __builtin_clz(mask);
            if (height == 0)
                return {node, next};
            return DescendToFit(Inner(node)->Child[next], height - 1, minSize, !forward);
        }
        if (!node->Parent)
            return {};
        slot = ChildIndex(node->Parent, node);
        node = node->Parent;
    }
}

void PlaceEntry(IndexNode *node, int slot, int key, int largest, IndexNode *child)
{
    node->Key[slot] = key;
    node->Largest[slot] = largest;
    if (!node->Leaf)
        SetChild(Inner(node), slot, child);
}

// Moves count entries from one node to another (children follow their entries).
void MoveEntries(IndexNode *from, int fromSlot, IndexNode *to, int toSlot, int count)
{
    // Upwards within a node from the top down, otherwise from the bottom up.
    const bool down = from == to && toSlot > fromSlot;
    for (int n = 0; n < count; ++n)
    {
        const int k = down ? count - 1 - n : n;
        to->Key[toSlot + k] = from->Key[fromSlot + k];
        to->Largest[toSlot + k] = from->Largest[fromSlot + k];
        if (!from->Leaf)
            SetChild(Inner(to), toSlot + k, Inner(from)->Child[fromSlot + k]);
    }
}

// Opens the slot by moving the entries from it up by one (the node has room).
void ShiftUp(IndexNode *node, int slot)
{
    for (int i = node->Count; i > slot; --i)
    {
        node->Key[i] = node->Key[i - 1];
        node->Largest[i] = node->Largest[i - 1];
    }
    if (!node->Leaf)
    {
        for (int i = node->Count; i > slot; --i)
            SetChild(Inner(node), i, Inner(node)->Child[i - 1]);
    }
}

// Closes the slot by moving the entries above it down by one; the last becomes unused.
void ShiftDown(IndexNode *node, int slot)
{
    const int last = node->Count - 1;
    for (int i = slot; i < last; ++i)
    {
        node->Key[i] = node->Key[i + 1];
        node->Largest[i] = node->Largest[i + 1];
    }
    node->Key[last] = INT_MAX;
    node->Largest[last] = 0;
    if (!node->Leaf)
    {
        for (int i = slot; i < last; ++i)
            SetChild(Inner(node), i, Inner(node)->Child[i + 1]);
    }
}

// Marks the entries from slot on as unused.
void ClearFrom(IndexNode *node, int slot)
{
    for (int i = slot; i < kIndexFan; ++i)
    {
        node->Key[i] = INT_MAX;
        node->Largest[i] = 0;
    }
}
} // namespace

// Index memory: slabs of 64 KB from the C library's heap, cut into leaves of 192 bytes (up to 16
// free blocks, at least 5 outside the root) and inner nodes of 320 bytes (up to 16 children). With
// leaves about half full, as random frees and allocations leave them, a free block costs about
// 24 bytes; never more than 38 of leaf and 13 of inner nodes. The size treap, once made, adds 20.
bool MemoryPool::CreateIndex()
{
    ReleaseIndex();
    IndexBase = Addr(InitialAddress);
    if (InitialSize < 0)
        return false;
    IndexRoot = NewIndexNode(true);
    SizeSeed = 0x9E3779B9u;
    return true;
}

void MemoryPool::ReleaseIndex()
{
    while (IndexSlab)
    {
        void *previous = *static_cast<void **>(IndexSlab);
        free(IndexSlab);
        IndexSlab = previous;
    }
    IndexSlabUsed = 0;
    IndexNodeBytes = 0;
    IndexRoot = IndexFreeLeaves = IndexFreeInners = nullptr;
    free(SizeNodes);
    SizeNodes = nullptr;
    SizeNodeCapacity = SizeNodeCount = SizeFreeNodes = SizeRoot = 0;
    SizeIndexBuilt = false;
}

MemoryPool::IndexNode *MemoryPool::NewIndexNode(bool leaf)
{
    IndexNode *&reuse = leaf ? IndexFreeLeaves : IndexFreeInners;
    void *memory = reuse;
    if (memory)
        reuse = reuse->Next;
    else
    {
        const size_t size = leaf ? sizeof(IndexNode) : sizeof(IndexInner);
        if (!IndexSlab || IndexSlabUsed + size > kIndexSlabSize)
        {
            // The slab's first cache line links it to the one before.
            void *slab = aligned_alloc(kCacheLine, kIndexSlabSize);
            if (!slab)
                PoolFailure("no memory for the free-block index", -1);
            *static_cast<void **>(slab) = IndexSlab;
            IndexSlab = slab;
            IndexSlabUsed = kCacheLine;
        }
        memory = static_cast<char *>(IndexSlab) + IndexSlabUsed;
        IndexSlabUsed += size;
    }
    IndexNodeBytes += leaf ? sizeof(IndexNode) : sizeof(IndexInner);
    IndexNode *node = leaf ? new (memory) IndexNode{} : new (memory) IndexInner{};
    ClearFrom(node, 0);
    node->LowKey = INT_MAX;
    node->Leaf = leaf;
    return node;
}

void MemoryPool::FreeIndexNode(IndexNode *node)
{
    IndexNode *&reuse = node->Leaf ? IndexFreeLeaves : IndexFreeInners;
    IndexNodeBytes -= node->Leaf ? sizeof(IndexNode) : sizeof(IndexInner);
    node->Next = reuse;
    reuse = node;
}

// The leaf where the key is or would go: the one holding the last key at most the key, or the
// first leaf when there is none.
MemoryPool::IndexNode *MemoryPool::LeafFor(int key) const
{
    IndexNode *node = IndexRoot;
    for (int height = node->Height; height > 0; --height)
        node = Inner(node)->Child[std::max(KeysAtMost(node, key) - 1, 0)];
    return node;
}

MemoryPool::IndexSpot MemoryPool::SpotOf(int key) const
{
    IndexNode *leaf = LeafFor(key);
    const int slot = KeysAtMost(leaf, key) - 1;
    if (slot < 0 || leaf->Key[slot] != key)
        PoolFailure("free block missing from the index", -1);
    return {leaf, slot};
}

// The lowest-addressed or the highest-addressed block of at least minSize, or none.
MemoryPool::IndexSpot MemoryPool::FindFit(int minSize, bool highest) const
{
    if (IndexRoot->Biggest < minSize)
        return {};
    return DescendToFit(IndexRoot, IndexRoot->Height, minSize, highest);
}

void MemoryPool::IndexSet(IndexSpot spot, int key, int size)
{
    IndexNode *leaf = spot.Leaf;
    if (SizeIndexBuilt)
    {
        SizeErase(leaf->Largest[spot.Slot], static_cast<uint32_t>(AddressOf(leaf->Key[spot.Slot])));
        SizeInsert(size, static_cast<uint32_t>(AddressOf(key)));
    }
    leaf->Key[spot.Slot] = key;
    Propagate(leaf, ReplaceLargest(leaf, spot.Slot, size));
}

void MemoryPool::IndexInsert(IndexNode *leaf, int slot, int key, int size)
{
    if (SizeIndexBuilt)
        SizeInsert(size, static_cast<uint32_t>(AddressOf(key)));
    NodeInsert(leaf, slot, key, size, nullptr);
}

void MemoryPool::IndexErase(IndexSpot spot)
{
    if (SizeIndexBuilt)
        SizeErase(spot.Leaf->Largest[spot.Slot], static_cast<uint32_t>(AddressOf(spot.Leaf->Key[spot.Slot])));
    NodeErase(spot.Leaf, spot.Slot);
}

// A full node splits in halves; the new right half goes into the parent, which may split in turn.
void MemoryPool::NodeInsert(IndexNode *node, int slot, int key, int largest, IndexNode *child)
{
    if (node->Count < kIndexFan)
    {
        ShiftUp(node, slot);
        PlaceEntry(node, slot, key, largest, child);
        ++node->Count;
        Propagate(node, std::max(node->Biggest, largest));
        return;
    }
    constexpr int kHalf = kIndexFan / 2;
    IndexNode *right = NewIndexNode(node->Leaf);
    right->Height = node->Height;
    MoveEntries(node, kHalf, right, 0, kHalf);
    ClearFrom(node, kHalf);
    node->Count = right->Count = kHalf;
    IndexNode *into = slot <= kHalf ? node : right;
    const int at = slot <= kHalf ? slot : slot - kHalf;
    MoveEntries(into, at, into, at + 1, into->Count - at);
    PlaceEntry(into, at, key, largest, child);
    ++into->Count;
    if (node->Leaf)
    {
        right->Next = node->Next;
        right->Prev = node;
        if (node->Next)
            node->Next->Prev = right;
        node->Next = right;
    }
    if (!node->Parent)
    {
        IndexInner *root = static_cast<IndexInner *>(NewIndexNode(false));
        root->Height = node->Height + 1;
        Summarise(node);
        Summarise(right);
        PlaceEntry(root, 0, node->LowKey, node->Biggest, node);
        PlaceEntry(root, 1, right->LowKey, right->Biggest, right);
        root->Count = 2;
        Summarise(root);
        IndexRoot = root;
        return;
    }
    IndexInner *parent = node->Parent;
    Summarise(right);
    NodeInsert(parent, ChildIndex(parent, node) + 1, right->LowKey, right->Biggest, right);
    Refresh(node);
}

void MemoryPool::NodeErase(IndexNode *node, int slot)
{
    const bool wasLargest = node->Largest[slot] == node->Biggest;
    ShiftDown(node, slot);
    --node->Count;
    if (!node->Parent)
    {
        Propagate(node, wasLargest ? ComputeLargest(node) : node->Biggest);
        // A root with one child hands the root over to it.
        if (!node->Leaf && node->Count == 1)
        {
            IndexRoot = Inner(node)->Child[0];
            IndexRoot->Parent = nullptr;
            FreeIndexNode(node);
        }
        return;
    }
    if (node->Count < kIndexMinFill)
        NodeRebalance(node);
    else
        Propagate(node, wasLargest ? ComputeLargest(node) : node->Biggest);
}

// A node that fell below its least fill merges with a neighbour under the same parent when both
// fit in one node, or else takes entries from it until both hold half.
void MemoryPool::NodeRebalance(IndexNode *node)
{
    IndexInner *parent = node->Parent;
    const int i = ChildIndex(parent, node);
    if (parent->Count < 2)
    {
        Refresh(node);
        return;
    }
    IndexNode *left = i > 0 ? parent->Child[i - 1] : node;
    IndexNode *right = i > 0 ? node : parent->Child[i + 1];
    const int total = left->Count + right->Count;
    if (total <= kIndexFan)
    {
        MoveEntries(right, 0, left, left->Count, right->Count);
        left->Count = total;
        if (left->Leaf)
        {
            left->Next = right->Next;
            if (right->Next)
                right->Next->Prev = left;
        }
        Refresh(left);
        NodeErase(parent, ChildIndex(parent, right));
        FreeIndexNode(right);
        return;
    }
    const int leftCount = total / 2;
    if (left->Count > leftCount)
    {
        const int moved = left->Count - leftCount;
        MoveEntries(right, 0, right, moved, right->Count);
        MoveEntries(left, leftCount, right, 0, moved);
        ClearFrom(left, leftCount);
    }
    else
    {
        const int moved = leftCount - left->Count;
        MoveEntries(right, 0, left, left->Count, moved);
        MoveEntries(right, moved, right, 0, right->Count - moved);
        ClearFrom(right, right->Count - moved);
    }
    left->Count = leftCount;
    right->Count = total - leftCount;
    Refresh(left);
    Refresh(right);
}

void MemoryPool::Fill(uintptr_t start, uintptr_t end, unsigned char pattern)
{
    if (end > start)
        memset(At<void>(start), FillByte(pattern), end - start);
}

void MemoryPool::Init(void *memory, int size, const char *debugName)
{
    FreeBlockList = FreeBlock{};
    FreeBlockList.Next = &FreeBlockList;
    FreeBlockList.Prev = &FreeBlockList;
    AllocationHeaderList = AllocationHeader{};
    AllocationHeaderList.Next = &AllocationHeaderList;
    AllocationHeaderList.Prev = &AllocationHeaderList;
    NumAllocations = TotalNumAllocations = PoolSize = AmountAllocated = MostAmountAllocated = 0;
    AmountFree = LeastAmountFree = 0;
    Mutex.Create();
    pDebugName = debugName;
    DebugFillEnabled = true;
    DebugTracingEnabled = true;
    InitialAddress = memory;
    InitialSize = size;
    if (!CreateIndex())
        PoolFailure("no memory for the free-block index", -1);
    bScopedLock lock(Mutex);
    // Kept on purpose: with debug fill on from the start, the whole region gets the free pattern
    // at open, slow as that is for the main pool, so that integrity checks can read every free word.
    AddFreeMemory(memory, size);
    PoolSize += size;
    AmountFree = PoolSize - AmountAllocated;
}

void *MemoryPool::AllocateMemory(int size, int alignment, int offset, bool top, bool bestFit, int *takenSize)
{
    bScopedLock lock(Mutex);
    return AllocateLocked(size, alignment, offset, top, bestFit, takenSize);
}

void *MemoryPool::AllocateLocked(int size, int alignment, int offset, bool top, bool bestFit, int *takenSize)
{
    size = (size + 3) & ~3;
    if (size < MIN_FREE_BLOCK_SIZE)
        size = MIN_FREE_BLOCK_SIZE;
    BlockChoice choice = ChooseFreeBlock(size, alignment, offset, top, bestFit);
    if (!choice.Block)
        return nullptr;
    const int taken = size + choice.Gap;
    // The taken part (its fill, its header) loads while the lists and index change.
    const uintptr_t part = top ? Addr(choice.Block) : Addr(choice.Block) + choice.Block->Size - taken;
    PrefetchForWrite(part, part + taken);
    const uintptr_t result = top ? TakeFromStart(choice, taken) : TakeFromEnd(choice, taken);
    Unpoison(result, result + taken);
    if (DebugFillEnabled)
        Fill(result, result + taken, kAllocFill);
    CountAllocation(taken);
    *takenSize = taken;
    return At<void>(result);
}

namespace
{
// The alignment gap of a block for a request and what the block leaves over: top puts the gap in
// front (it aligns the taken part's start), not top behind (it aligns the taken part's end). A
// leftover of 1 to 15 bytes cannot hold a free block, so such a block is no candidate.
// x mod a; alignments are nearly always powers of two, which need no division.
uintptr_t Modulo(uintptr_t x, uintptr_t a)
{
    return (a & (a - 1)) == 0 ? x & (a - 1) : x % a;
}

__attribute__((always_inline)) inline bool JudgeBlock(uintptr_t start, int blockSize, int size, int alignment,
                                                      int offset, bool top, int *gap, int *leftover)
{
    const uintptr_t a = static_cast<uintptr_t>(alignment);
    if (top)
        *gap = static_cast<int>(Modulo(a - Modulo(start + offset, a), a));
    else
        *gap = static_cast<int>(Modulo(start + blockSize - size + offset, a));
    long long rest = static_cast<long long>(blockSize) - size - *gap;
    if (rest < 0 || (rest > 0 && rest < MIN_FREE_BLOCK_SIZE))
        return false;
    *leftover = static_cast<int>(rest);
    return true;
}
} // namespace

// The block the walk of the free list would take: from the lowest address up (top) or the highest
// down, the first candidate, or with best fit the one with the smallest leftover, the earliest in
// walking order on a tie. The index finds it without walking.
MemoryPool::BlockChoice MemoryPool::ChooseFreeBlock(int size, int alignment, int offset, bool top, bool bestFit)
{
    return bestFit ? BestFit(size, alignment, offset, top) : FirstFit(size, alignment, offset, top);
}

// Visits, in walking order, only the blocks large enough for the request itself; those the gap
// disqualifies are less than alignment + 15 bytes larger than the request. Sizes come from the
// index, so a block passed over is not read.
MemoryPool::BlockChoice MemoryPool::FirstFit(int size, int alignment, int offset, bool top)
{
    for (IndexSpot spot = FindFit(size, !top); spot.Leaf; spot = StepFit(spot, size, top))
    {
        const uintptr_t start = AddressOf(spot.Leaf->Key[spot.Slot]);
        int gap = 0;
        int leftover = 0;
        if (JudgeBlock(start, spot.Leaf->Largest[spot.Slot], size, alignment, offset, top, &gap, &leftover))
            return {At<FreeBlock>(start), gap, leftover, spot};
    }
    return {};
}

// Visits blocks by ascending size from the request up, until no larger block can leave less:
// a block's leftover is at least its size - request - (alignment - 1).
MemoryPool::BlockChoice MemoryPool::BestFit(int size, int alignment, int offset, bool top)
{
    if (!SizeIndexBuilt)
        BuildSizeIndex();
    BlockChoice chosen;
    for (uint32_t n = SizeLowerBound(size, 0); n != 0;)
    {
        const SizeNode node = SizeNodes[n];
        if (chosen.Block && static_cast<long long>(node.Size) - size - (alignment - 1) > chosen.Leftover)
            break;
        int gap = 0;
        int leftover = 0;
        if (JudgeBlock(node.Address, node.Size, size, alignment, offset, top, &gap, &leftover))
        {
            FreeBlock *block = At<FreeBlock>(node.Address);
            bool earlier = chosen.Block && (top ? Addr(block) < Addr(chosen.Block) : Addr(block) > Addr(chosen.Block));
            if (!chosen.Block || leftover < chosen.Leftover || (leftover == chosen.Leftover && earlier))
                chosen = {block, gap, leftover, {}};
        }
        if (node.Address == UINT32_MAX)
            break;
        n = SizeLowerBound(node.Size, node.Address + 1);
    }
    if (chosen.Block)
        chosen.Spot = SpotOf(KeyOf(chosen.Block));
    return chosen;
}

// The taken part is the block's start; a leftover becomes a free block of its own in its place.
uintptr_t MemoryPool::TakeFromStart(const BlockChoice &choice, int taken)
{
    FreeBlock *chosen = choice.Block;
    const uintptr_t result = Addr(chosen);
    if (choice.Leftover == 0)
    {
        Unlink(chosen);
        IndexErase(choice.Spot);
        return result;
    }
    FreeBlock *rest = At<FreeBlock>(result + taken);
    Unpoison(Addr(rest), Addr(rest) + sizeof(FreeBlock));
    FreeBlock *before = chosen->Prev.Get();
    Unlink(chosen);
    rest->Size = choice.Leftover;
    rest->MagicNumber = FREE_BLOCK_MAGIC;
    InsertAfter(before, rest);
    IndexSet(choice.Spot, KeyOf(rest), choice.Leftover);
    return result;
}

// The taken part is the block's end; the block shrinks and leaves the list when nothing is left.
uintptr_t MemoryPool::TakeFromEnd(const BlockChoice &choice, int taken)
{
    FreeBlock *chosen = choice.Block;
    chosen->Size -= taken;
    if (chosen->Size == 0)
    {
        Unlink(chosen);
        IndexErase(choice.Spot);
    }
    else
        IndexSet(choice.Spot, KeyOf(chosen), chosen->Size);
    return Addr(chosen) + chosen->Size;
}

void MemoryPool::CountAllocation(int taken)
{
    ++NumAllocations;
    ++TotalNumAllocations;
    AmountAllocated += taken;
    MostAmountAllocated = std::max(MostAmountAllocated, AmountAllocated);
    AmountFree = PoolSize - AmountAllocated;
    LeastAmountFree = PoolSize - MostAmountAllocated;
}

// Inserted in address order and merged with the following and then the preceding free block;
// the list and index are changed straight to the merged result.
void MemoryPool::AddFreeMemory(void *memory, int size)
{
    if (size == 0)
        return;
    const uintptr_t start = Addr(memory);
    Unpoison(start, start + size);
    FreeBlock *block = At<FreeBlock>(start);
    block->Size = size;
    block->MagicNumber = FREE_BLOCK_MAGIC;

    // The leaf holds the block's predecessor in address order unless the block comes first.
    const int key = KeyOf(block);
    IndexNode *leaf = LeafFor(key);
    const int slot = KeysAtMost(leaf, key);
    FreeBlock *sentinel = &FreeBlockList;
    FreeBlock *before = slot > 0 ? At<FreeBlock>(AddressOf(leaf->Key[slot - 1])) : sentinel;
    FreeBlock *after = before->Next.Get();
    const bool mergeAfter = after != sentinel && Addr(after) == start + uintptr_t(size);
    const bool mergeBefore = slot > 0 && AddressOf(leaf->Key[slot - 1]) + uintptr_t(leaf->Largest[slot - 1]) == start;
    const IndexSpot afterSpot = slot < leaf->Count ? IndexSpot{leaf, slot} : IndexSpot{leaf->Next, 0};

    uintptr_t fillEnd = start + size;
    if (mergeBefore)
    {
        before->Size += size;
        if (mergeAfter)
        {
            before->Size += after->Size;
            fillEnd += sizeof(FreeBlock);
            Unlink(after);
        }
        IndexSet({leaf, slot - 1}, KeyOf(before), before->Size);
        if (mergeAfter)
            IndexErase(afterSpot);
    }
    else if (mergeAfter)
    {
        // The block takes the place of the one it swallows.
        block->Size += after->Size;
        fillEnd += sizeof(FreeBlock);
        block->Prev = before;
        block->Next = after->Next.Get();
        before->Next = block;
        after->Next->Prev = block;
        IndexSet(afterSpot, key, block->Size);
    }
    else
    {
        InsertAfter(before, block);
        IndexInsert(leaf, slot, key, size);
    }
    FreeBlock *survivor = mergeBefore ? before : block;
    if (DebugFillEnabled)
        Fill(survivor == block ? start + sizeof(FreeBlock) : start, fillEnd, kFreeFill);
    Poison(Addr(survivor) + sizeof(FreeBlock), Addr(survivor) + survivor->Size);
}

void MemoryPool::FreeMemory(void *block, int size)
{
    if (size == 0)
        return;
    bScopedLock lock(Mutex);
    FreeLocked(block, size);
}

void MemoryPool::FreeLocked(void *block, int size)
{
    if (size == 0)
        return;
    AddFreeMemory(block, size);
    AmountAllocated -= size;
    --NumAllocations;
    AmountFree = PoolSize - AmountAllocated;
}

int MemoryPool::CountFreeMemory()
{
    bScopedLock lock(Mutex);
    int total = 0;
    for (FreeBlock *b = FreeBlockList.Next.Get(); b != &FreeBlockList; b = b->Next.Get())
        total += b->Size;
    return total;
}

size_t MemoryPool::GetIndexBytes()
{
    bScopedLock lock(Mutex);
    return IndexNodeBytes + (SizeIndexBuilt ? size_t(SizeNodeCount) * sizeof(SizeNode) : 0);
}

int MemoryPool::GetLargestFreeBlock()
{
    bScopedLock lock(Mutex);
    return IndexRoot ? IndexRoot->Biggest : 0;
}

// The size index: a treap keyed by (size, address), made the first time the pool serves a best-fit
// request, so that pools that never do pay nothing for it.
void MemoryPool::BuildSizeIndex()
{
    SizeIndexBuilt = true;
    for (FreeBlock *b = FreeBlockList.Next.Get(); b != &FreeBlockList; b = b->Next.Get())
        SizeInsert(b->Size, static_cast<uint32_t>(Addr(b)));
}

namespace
{
bool KeyLess(int sizeA, uint32_t addressA, int sizeB, uint32_t addressB)
{
    return sizeA < sizeB || (sizeA == sizeB && addressA < addressB);
}
} // namespace

void MemoryPool::SizeInsert(int size, uint32_t address)
{
    uint32_t n = SizeFreeNodes;
    if (n)
        SizeFreeNodes = SizeNodes[n].Left;
    else
    {
        if (SizeNodeCount + 1 >= SizeNodeCapacity)
        {
            uint32_t capacity = SizeNodeCapacity ? SizeNodeCapacity * 2 : 256;
            auto *nodes = static_cast<SizeNode *>(realloc(SizeNodes, size_t(capacity) * sizeof(SizeNode)));
            if (!nodes)
                PoolFailure("no memory for the free-block size index", -1);
            SizeNodes = nodes;
            SizeNodeCapacity = capacity;
        }
        n = ++SizeNodeCount;
    }
    SizeSeed ^= SizeSeed << 13;
    SizeSeed ^= SizeSeed >> 17;
    SizeSeed ^= SizeSeed << 5;
    SizeNodes[n] = {0, 0, SizeSeed, size, address};

    // Down to where the new node's priority places it, then split the subtree there by its key.
    uint32_t *link = &SizeRoot;
    while (*link && SizeNodes[*link].Priority >= SizeNodes[n].Priority)
    {
        SizeNode &t = SizeNodes[*link];
        link = KeyLess(size, address, t.Size, t.Address) ? &t.Left : &t.Right;
    }
    uint32_t rest = *link;
    uint32_t *left = &SizeNodes[n].Left;
    uint32_t *right = &SizeNodes[n].Right;
    while (rest)
    {
        if (KeyLess(SizeNodes[rest].Size, SizeNodes[rest].Address, size, address))
        {
            *left = rest;
            left = &SizeNodes[rest].Right;
            rest = SizeNodes[rest].Right;
        }
        else
        {
            *right = rest;
            right = &SizeNodes[rest].Left;
            rest = SizeNodes[rest].Left;
        }
    }
    *left = *right = 0;
    *link = n;
}

void MemoryPool::SizeErase(int size, uint32_t address)
{
    uint32_t *link = &SizeRoot;
    while (*link && (SizeNodes[*link].Size != size || SizeNodes[*link].Address != address))
    {
        SizeNode &t = SizeNodes[*link];
        link = KeyLess(size, address, t.Size, t.Address) ? &t.Left : &t.Right;
    }
    const uint32_t n = *link;
    if (!n)
        PoolFailure("free block missing from the size index", -1);
    // Merge the two subtrees in place of the node.
    uint32_t a = SizeNodes[n].Left;
    uint32_t b = SizeNodes[n].Right;
    while (a && b)
    {
        if (SizeNodes[a].Priority >= SizeNodes[b].Priority)
        {
            *link = a;
            link = &SizeNodes[a].Right;
            a = SizeNodes[a].Right;
        }
        else
        {
            *link = b;
            link = &SizeNodes[b].Left;
            b = SizeNodes[b].Left;
        }
    }
    *link = a ? a : b;
    SizeNodes[n].Left = SizeFreeNodes;
    SizeFreeNodes = n;
}

// The node with the smallest key at or above (size, address), or 0.
uint32_t MemoryPool::SizeLowerBound(int size, uint32_t address) const
{
    uint32_t best = 0;
    for (uint32_t t = SizeRoot; t;)
    {
        if (KeyLess(SizeNodes[t].Size, SizeNodes[t].Address, size, address))
            t = SizeNodes[t].Right;
        else
        {
            best = t;
            t = SizeNodes[t].Left;
        }
    }
    return best;
}

void bMemoryInit()
{
    if (gMemoryInitialised)
        return;
    gMemoryInitialised = true;

    void *arenaLo = OSInitAlloc(OSGetArenaLo(), OSGetArenaHi(), 1);
    OSSetArenaLo(arenaLo);

    // The pager's main-RAM page cache comes off the start of the arena.
    eARAMMM.mVirtualBaseAddr = kVirtualBaseAddr;
    eARAMMM.mMRamBaseAddr = Addr(OSGetArenaLo());
    eARAMMM.mMRamSize = kMRamCacheSize;
    eARAMMM.mARamBaseAddr = (ARGetBaseAddress() + kARamReserved + 4095) & ~4095u;
    eARAMMM.mARamSize = kARamSize;
    OSSetArenaLo(At<void>(eARAMMM.mMRamBaseAddr + kMRamCacheSize));
    eARAMMM.bIsValid = VMInit(kMRamCacheSize, eARAMMM.mARamBaseAddr, kARamSize) && VMAlloc(kVirtualBaseAddr, kARamSize);

    uintptr_t lo = (Addr(OSGetArenaLo()) + 31) & ~uintptr_t(31);
    uintptr_t hi = Addr(OSGetArenaHi()) & ~uintptr_t(31);
    OSHeapHandle heap = OSCreateHeap(At<void>(lo), At<void>(hi));
    OSSetCurrentHeap(heap);
    OSSetArenaLo(At<void>(hi));

    uintptr_t heapSize = hi - lo;
    if (heap < 0 || heapSize <= uintptr_t(kConsoleHeapReserve) || heapSize - kConsoleHeapReserve > uintptr_t(INT_MAX))
        OSPanic(__FILE__, __LINE__, "bMemoryInit: unusable arena of %lu bytes", static_cast<unsigned long>(heapSize));
    int mainSize = static_cast<int>(heapSize - kConsoleHeapReserve);
    void *mainPool = OSAllocFromHeap(heap, static_cast<uint32_t>(mainSize));
    if (!mainPool)
        OSPanic(__FILE__, __LINE__, "bMemoryInit: cannot take the main pool from the heap");
    bInitMemoryPool(MAIN_MEMORY_POOL, mainPool, mainSize, "Main Pool");

    if (eARAMMM.bIsValid)
        bInitMemoryPool(VIRTUAL_MEMORY_POOL, At<void>(kVirtualBaseAddr), kARamSize, GetVirtualMemoryPoolName());
}

void *bMalloc(int size, int flags)
{
    return bQuillMalloc(size, nullptr, 0, flags);
}

void *bQuillMalloc(int size, const char *debugText, int debugLine, int flags)
{
    bMemoryInit();

    int poolNum = flags & MEMORY_POOL_NUM_MASK;
    MemoryPoolInfo *info = &MemoryPoolInfoTable[poolNum];
    // The main thread may change the table while another thread allocates: each field is read
    // once, so that a check and its use see the same value.
    const int overflowPool = __atomic_load_n(&info->OverflowPoolNumber, __ATOMIC_RELAXED);
    if (overflowPool >= 0 && overflowPool < NUM_MEMORY_POOLS)
    {
        int overflowFlags = (flags & ~MEMORY_POOL_NUM_MASK) | overflowPool;
        if (bLargestMalloc(overflowFlags) > size)
        {
            flags = overflowFlags;
            poolNum = overflowPool;
            info = &MemoryPoolInfoTable[poolNum];
        }
    }
    if (info->TopMeansLargerAddress)
        flags ^= ALLOC_FLAG_TOP;
    if (MemoryPoolOverrideInfo * override = __atomic_load_n(&info->OverrideInfo, __ATOMIC_RELAXED))
        return override->Malloc(override->Pool, size, debugText, debugLine, flags);

    MemoryPool *pool = MemoryPools[poolNum];
    if (bMemoryAutomaticVerifyPoolIntegrity > 0 && bMemoryAllocationNumber % bMemoryAutomaticVerifyPoolIntegrity == 0 &&
        pool)
        bVerifyPoolIntegrity(poolNum);

    const int alignment = AlignmentOf(flags);
    const int offset = AlignmentOffsetOf(flags);
    const bool top = (flags & ALLOC_FLAG_TOP) != 0;
    AllocationHeader *header = nullptr;
    // A negative or huge size cannot be served; it fails like any request the pool cannot hold.
    if (pool && size >= 0 && size <= INT_MAX - 64 - alignment)
    {
        // One hold of the mutex for the block and its header: a check or listing on another
        // thread sees the header only once it is complete.
        bScopedLock lock(pool->Mutex);
        int taken = 0;
        void *block = pool->AllocateLocked(size + ALLOCATION_HEADER_SIZE, alignment, offset + ALLOCATION_HEADER_SIZE,
                                           top, (flags & ALLOC_FLAG_BEST_FIT) != 0, &taken);
        if (block)
        {
            const uintptr_t start = Addr(block);
            const uintptr_t a = static_cast<uintptr_t>(alignment);
            const int padding =
                top ? static_cast<int>(Modulo(a - Modulo(start + offset + ALLOCATION_HEADER_SIZE, a), a)) : 0;
            header = At<AllocationHeader>(start + padding);
            header->PoolNum = static_cast<unsigned char>(poolNum);
            header->MagicNumber = ALLOCATION_MAGIC;
            header->FrontPadding = static_cast<uint16_t>(padding);
            header->Size = taken;
            header->RequestedSize = size;
            Poison(start, start + taken);
            Unpoison(Addr(header), Addr(header) + ALLOCATION_HEADER_SIZE + size);
            AppendHeader(*pool, header);
        }
    }
    if (!header)
    {
        char text[256];
        bSNPrintf(text, sizeof(text),
                  "ERROR:  Out of memory in pool %s allocating %s (size = %d).  Largest possible = %d  Total = %d\n",
                  pool && pool->pDebugName ? pool->pDebugName : "", debugText ? debugText : "", size,
                  bLargestMalloc(flags), bCountFreeMemory(poolNum));
        // The reason for the stop always reaches the report channel; the listing is debug output.
        OSReport("%s", text);
        if (pool)
            bMemoryPrintAllocationsByAddress(poolNum, 0, INT_MAX);
        bBreak();
    }

    if (bMemoryAllocationNumber == bMemoryBreakOnAllocationNumber)
        bBreak();
    ++bMemoryAllocationNumber;
    return At<void>(Addr(header) + ALLOCATION_HEADER_SIZE);
}

POOL_NO_ASAN void bFree(void *pointer)
{
    if (!pointer)
        return;
    const uintptr_t p = Addr(pointer);
    for (int i = 0; gOverriddenPools && i < NUM_MEMORY_POOLS; ++i)
    {
        MemoryPoolOverrideInfo *override = MemoryPoolInfoTable[i].OverrideInfo;
        if (!override || p < Addr(override->Address) || p >= Addr(override->Address) + uintptr_t(override->Size))
            continue;
        bool inOpenPool = false;
        for (int j = 1; j < NUM_MEMORY_POOLS && !inOpenPool; ++j)
        {
            MemoryPool *pool = MemoryPools[j];
            inOpenPool = pool && p >= Addr(pool->InitialAddress) && p < Addr(pool->InitialAddress) + pool->InitialSize;
        }
        if (!inOpenPool)
        {
            override->Free(override->Pool, pointer);
            return;
        }
    }

    AllocationHeader *header = At<AllocationHeader>(p - ALLOCATION_HEADER_SIZE);
    // A double free or a foreign pointer stops the program before anything is changed.
    if (header->MagicNumber != ALLOCATION_MAGIC)
        PoolFailure("freeing a pointer that is not allocated", -1);
    int poolNum = header->PoolNum;
    if (!IsOpen(poolNum))
        PoolFailure("freeing into a closed pool", poolNum);
    MemoryPool *pool = MemoryPools[poolNum];
    if (bMemoryAutomaticVerifyPoolIntegrity > 0 && bMemoryAllocationNumber % bMemoryAutomaticVerifyPoolIntegrity == 0)
        bVerifyPoolIntegrity(poolNum);

    const uintptr_t start = BlockStart(header);
    const int size = header->Size;
    // The neighbours in the allocation list and the memory right behind the block (a free block
    // to merge with, perhaps) load while the mutex is taken.
    __builtin_prefetch(header->Prev.Get(), 1);
    __builtin_prefetch(header->Next.Get(), 1);
    __builtin_prefetch(At<void>(start + size), 1);
    if (pool->DebugFillEnabled)
        PrefetchForWrite(start, start + size);
    TraceFree(*pool, poolNum, start, size);
    bScopedLock lock(pool->Mutex);
    header->MagicNumber = 0;
    UnlinkHeader(header);
    pool->FreeLocked(At<void>(start), size);
}

int bGetMallocSize(const void *pointer)
{
    return pointer ? At<const AllocationHeader>(Addr(pointer) - ALLOCATION_HEADER_SIZE)->RequestedSize : 0;
}

int bGetMallocPool(const void *pointer)
{
    return pointer ? At<const AllocationHeader>(Addr(pointer) - ALLOCATION_HEADER_SIZE)->PoolNum : 0;
}

const char *bGetMallocName(const void *pointer)
{
    return pointer ? "" : nullptr;
}

int bCountFreeMemory(int pool)
{
    bMemoryInit();
    if (IsOverridden(pool))
    {
        MemoryPoolOverrideInfo *override = MemoryPoolInfoTable[pool].OverrideInfo;
        return override->GetAmountFree(override->Pool);
    }
    return IsOpen(pool) ? MemoryPools[pool]->CountFreeMemory() : 0;
}

int bLargestMalloc(int flags)
{
    bMemoryInit();
    int pool = flags & MEMORY_POOL_NUM_MASK;
    if (IsOverridden(pool))
    {
        MemoryPoolOverrideInfo *override = MemoryPoolInfoTable[pool].OverrideInfo;
        return override->GetLargestFreeBlock(override->Pool);
    }
    if (!IsOpen(pool))
        return 0;
    int largest = MemoryPools[pool]->GetLargestFreeBlock() - 92 - std::max(AlignmentOf(flags), 128);
    return std::max(largest, 0);
}

int bGetFreeMemoryPoolNum()
{
    bMemoryInit();
    for (int i = 0; i < NUM_MEMORY_POOLS; ++i)
    {
        if (!MemoryPoolInfoTable[i].NumberReserved && !IsOpen(i) && !IsOverridden(i))
            return i;
    }
    return -1;
}

void bReserveMemoryPool(int pool)
{
    MemoryPoolInfoTable[pool].NumberReserved = true;
}

void bInitMemoryPool(int pool, void *memory, int size, const char *name)
{
    MemoryPoolInfoTable[pool].OverflowPoolNumber = -1;
    MemoryPoolInfoTable[pool].TopMeansLargerAddress = false;
    MemoryPool *mp = &MemoryPoolMem[pool];
    MemoryPools[pool] = mp;
    mp->Init(memory, size, name);
    if (pool == MAIN_MEMORY_POOL)
        gMainPoolSize = size;
    TraceCreate(*mp);
}

void bCloseMemoryPool(int pool)
{
    if (!IsOpen(pool))
        return;
    MemoryPool *mp = MemoryPools[pool];
    if (mp->NumAllocations != 0)
    {
        bMemoryPrintAllocationsByAddress(pool, 0, INT_MAX);
        PoolFailure("closing a pool that still has allocations", pool);
    }
    Trace(*mp, kTraceDeletePool, &pool, sizeof(pool));
    mp->ReleaseIndex();
    mp->Mutex.Destroy();
    MemoryPools[pool] = nullptr;
}

void bSetMemoryPoolOverrideInfo(int pool, MemoryPoolOverrideInfo *info)
{
    MemoryPoolInfoTable[pool].OverrideInfo = info;
    if (info)
        gOverriddenPools |= 1u << pool;
    else
        gOverriddenPools &= ~(1u << pool);
    MemoryPoolInfoTable[pool].OverflowPoolNumber = -1;
}

void bMemorySetOverflowPoolNumber(int pool, int overflowPool)
{
    __atomic_store_n(&MemoryPoolInfoTable[pool].OverflowPoolNumber, overflowPool, __ATOMIC_RELAXED);
}

void bSetMemoryPoolTopDirection(int pool, bool topMeansLargerAddress)
{
    MemoryPoolInfoTable[pool].TopMeansLargerAddress = topMeansLargerAddress;
}

bool bSetMemoryPoolDebugFill(int pool, bool enabled)
{
    MemoryPool *mp = &MemoryPoolMem[pool];
    bool previous = mp->DebugFillEnabled;
    mp->DebugFillEnabled = enabled;
    return previous;
}

bool bSetMemoryPoolDebugTracing(int pool, bool enabled)
{
    MemoryPool *mp = &MemoryPoolMem[pool];
    bool previous = mp->DebugTracingEnabled;
    mp->DebugTracingEnabled = enabled;
    return previous;
}

int bGetMemoryPoolNum(const char *name)
{
    for (int i = 0; i < NUM_MEMORY_POOLS; ++i)
    {
        if (IsOpen(i) && NamesMatch(MemoryPools[i]->pDebugName, name))
            return i;
        if (IsOverridden(i) && NamesMatch(MemoryPoolInfoTable[i].OverrideInfo->Name, name))
            return i;
    }
    return -1;
}

int bMemoryCreatePersistentPool(int size)
{
    int pool = bGetFreeMemoryPoolNum();
    if (pool < 0)
        PoolFailure("no free pool number for the persistent pool", pool);
    void *memory = bMalloc(size, 0);
    bInitMemoryPool(pool, memory, size, "Persistent Pool");
    TheMemoryPersistentAllocator.SetMemoryPool(pool);
    return pool;
}

namespace
{
// The first fault of the pool's lists, or null; where is the block or header it was found at.
POOL_NO_ASAN const char *FindPoolFault(MemoryPool &mp, uintptr_t *where)
{
    bScopedLock lock(mp.Mutex);
    FreeBlock *freeSentinel = &mp.FreeBlockList;
    for (FreeBlock *b = freeSentinel->Next.Get(); b != freeSentinel; b = b->Next.Get())
    {
        *where = Addr(b);
        if (b->Next->Prev.Get() != b || b->Prev->Next.Get() != b)
            return "free block with broken links";
        if (b->MagicNumber != FREE_BLOCK_MAGIC)
            return "free block with a bad magic number";
        if (mp.DebugFillEnabled && !bMemoryRandomFillPattern)
        {
            const uintptr_t end = Addr(b) + b->Size;
            for (uintptr_t w = Addr(b) + sizeof(FreeBlock); w + 4 <= end; w += 4)
            {
                if (*At<const uint32_t>(w) != kFreeFillWord)
                    return "free memory written after it was freed";
            }
        }
    }
    AllocationHeader *headerSentinel = &mp.AllocationHeaderList;
    for (AllocationHeader *h = headerSentinel->Next.Get(); h != headerSentinel; h = h->Next.Get())
    {
        *where = Addr(h);
        if (h->Next->Prev.Get() != h || h->Prev->Next.Get() != h)
            return "allocation header with broken links";
        if (h->MagicNumber != ALLOCATION_MAGIC)
            return "allocation header with a bad magic number";
    }
    return nullptr;
}
} // namespace

void bVerifyPoolIntegrity(int pool)
{
    if (!IsOpen(pool))
        return;
    uintptr_t where = 0;
    const char *failure = FindPoolFault(*MemoryPools[pool], &where);
    if (failure)
    {
        char text[160];
        bSNPrintf(text, sizeof(text), "bVerifyPoolIntegrity: %s at 0x%08x", failure, static_cast<unsigned int>(where));
        PoolFailure(text, pool);
    }
}

int bMemoryGetAllocationNumber()
{
    return bMemoryAllocationNumber;
}

void bMemoryPrintAllocations(int pool, int first, int last)
{
    if (!IsOpen(pool))
        return;
    MemoryPool *mp = MemoryPools[pool];
    bScopedLock lock(mp->Mutex);
    PrintListingHeader(*mp);
    for (AllocationHeader *h = mp->AllocationHeaderList.Next.Get(); h != &mp->AllocationHeaderList; h = h->Next.Get())
    {
        if (Listed(first, last))
            PrintAllocationLine(h);
    }
}

void bMemoryPrintAllocationsByAddress(int pool, int first, int last)
{
    if (!IsOpen(pool))
        return;
    MemoryPool *mp = MemoryPools[pool];
    bScopedLock lock(mp->Mutex);
    PrintListingHeader(*mp);
    // The allocation list itself is sorted by block start (insertion sort keeps it stable).
    AllocationHeader *sentinel = &mp->AllocationHeaderList;
    AllocationHeader *h = sentinel->Next.Get();
    while (h != sentinel)
    {
        AllocationHeader *next = h->Next.Get();
        AllocationHeader *position = h->Prev.Get();
        while (position != sentinel && BlockStart(position) > BlockStart(h))
            position = position->Prev.Get();
        if (position != h->Prev.Get())
        {
            UnlinkHeader(h);
            h->Prev = position;
            h->Next = position->Next.Get();
            position->Next->Prev = h;
            position->Next = h;
        }
        h = next;
    }
    AllocationHeader *previous = nullptr;
    for (h = sentinel->Next.Get(); h != sentinel; h = h->Next.Get())
    {
        if (Listed(first, last))
        {
            if (previous && BlockStart(previous) + previous->Size != BlockStart(h))
                bReleasePrintf("     *************** FREE    %6d **************\n",
                               static_cast<int>(BlockStart(h) - BlockStart(previous) - previous->Size));
            PrintAllocationLine(h);
            previous = h;
        }
    }
}

int bMemoryGetAllocations(int pool, void **pointers, int maxCount)
{
    if (!IsOpen(pool) || maxCount <= 0)
        return 0;
    MemoryPool *mp = MemoryPools[pool];
    bScopedLock lock(mp->Mutex);
    // Keeps the maxCount lowest addresses, in order.
    int count = 0;
    for (AllocationHeader *h = mp->AllocationHeaderList.Next.Get(); h != &mp->AllocationHeaderList; h = h->Next.Get())
    {
        void *pointer = At<void>(Addr(h) + ALLOCATION_HEADER_SIZE);
        int i = count < maxCount ? count++ : maxCount;
        while (i > 0 && Addr(pointers[i - 1]) > Addr(pointer))
        {
            if (i < maxCount)
                pointers[i] = pointers[i - 1];
            --i;
        }
        if (i < maxCount)
            pointers[i] = pointer;
    }
    return count;
}

void *bMemoryAllocator::Alloc(unsigned int size, const JV::TagValuePair *options)
{
    int flags = ALLOC_FLAG_TOP | PoolNumber;
    for (const JV::TagValuePair *option = options; option; option = option->mNext)
    {
        switch (option->mTag)
        {
            case JV::ATT_ALIGNMENT:
                flags |= static_cast<int>((option->mValue << 6) & 0x7FF00);
                break;
            case JV::ATT_ALIGNMENT_OFFSET:
                flags |= static_cast<int>((option->mValue << 17) & 0x3FF80000);
                break;
            case JV::ATT_ALLOC_HIGH:
                flags &= ~ALLOC_FLAG_TOP;
                break;
            default:
                break;
        }
    }
    return bMalloc(static_cast<int>(size), flags);
}

void bMemoryAllocator::Free(void *pointer, unsigned int)
{
    bFree(pointer);
}

int bMemoryAllocator::AddRef()
{
    return ++mRefcount;
}

int bMemoryAllocator::Release()
{
    // The allocators are static objects that live for the whole program (their destructor runs at
    // exit): the last release leaves the object alive instead of destroying it a first time.
    if (--mRefcount <= 0)
        return 0;
    return mRefcount;
}
