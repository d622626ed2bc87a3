#include "base/memory_pool.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "host/os_arena.h"
#include "host/os_report.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#endif

#include "host/asan.h"

#define POOL_ASAN HOST_ASAN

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

// Its address tells the threads apart.
constinit thread_local char tPoolThread = 0;

const void *ThisThread()
{
    return &tPoolThread;
}

bool RegisterPoolBarrier()
{
    const long query = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return query >= 0 && (query & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
           syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

// Whether the kernel can put a barrier on every running thread of the process, which a pool
// lock owned by one thread needs from the others.
bool PoolBarrierAvailable()
{
    static const bool available = RegisterPoolBarrier();
    return available;
}

// Every thread of the process passes a full barrier: the owning thread's hold, if it has begun,
// is visible after this, and a hold it begins after this sees the caller's request.
void PoolBarrier()
{
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    // A forked child may have lost the registration; the global barrier needs none.
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 &&
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    if (syscall(__NR_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0)
        return;
    PoolFailure("no process-wide barrier for a pool lock", -1);
}

// Blocks of the main pool spread over tens of megabytes: with small pages nearly every block
// touched misses the address-translation cache as well. The host backs the region on request
// with 2-MB pages where it can (the hint may be refused; nothing depends on it). Asked before
// the pool's first fill touches the region.
void AskForLargePages(void *memory, int size)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t start = (Addr(memory) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (Addr(memory) + static_cast<uintptr_t>(size)) & ~(kLargePage - 1);
    if (end > start)
        madvise(At<void>(start), end - start, MADV_HUGEPAGE);
}
} // namespace

// The opening thread marks its hold and then reads whether another thread wants the lock; another
// thread marks that it wants it and then reads the owner's mark. The barrier on the other side
// orders each pair, so at least one of the two sees the other's mark, and the opening thread,
// seeing a request, steps back to Mutex, which the requester holds.
// The opening thread's hold is inlined into every allocation and free; the rest stays out of line.
inline void MemoryPool::Lock()
{
    const void *self = ThisThread();
    if (BiasThread == self)
    {
        if (BiasDepth > 0)
        {
            ++BiasDepth;
            return;
        }
        if (__atomic_load_n(&SlowOwner, __ATOMIC_RELAXED) != self)
        {
            __atomic_store_n(&BiasHeld, 1, __ATOMIC_RELAXED);
            __atomic_signal_fence(__ATOMIC_SEQ_CST); // the requester's barrier stands for the fence
            if (__atomic_load_n(&Revoking, __ATOMIC_ACQUIRE) == 0)
            {
                BiasDepth = 1;
                return;
            }
            __atomic_store_n(&BiasHeld, 0, __ATOMIC_RELEASE);
        }
    }
    LockSlow(self);
}

void MemoryPool::LockSlow(const void *self)
{
    Mutex.Lock();
    if (SlowDepth++ > 0)
        return;
    __atomic_store_n(&SlowOwner, self, __ATOMIC_RELAXED);
    if (BiasThread && BiasThread != self)
    {
        __atomic_store_n(&Revoking, 1, __ATOMIC_RELAXED);
        PoolBarrier();
        while (__atomic_load_n(&BiasHeld, __ATOMIC_ACQUIRE))
            sched_yield();
    }
}

inline void MemoryPool::Unlock()
{
    const void *self = ThisThread();
    if (BiasThread == self && BiasDepth > 0)
    {
        if (--BiasDepth == 0)
            __atomic_store_n(&BiasHeld, 0, __ATOMIC_RELEASE);
        return;
    }
    UnlockSlow(self);
}

void MemoryPool::UnlockSlow(const void *self)
{
    if (--SlowDepth == 0)
    {
        __atomic_store_n(&SlowOwner, nullptr, __ATOMIC_RELAXED);
        if (BiasThread && BiasThread != self)
            __atomic_store_n(&Revoking, 0, __ATOMIC_RELEASE);
    }
    Mutex.Unlock();
}

namespace
{
// Holds a pool's lock to the end of its scope.
class PoolHold
{
  public:
    explicit PoolHold(MemoryPool &pool) : mPool(pool) { mPool.Lock(); }
    ~PoolHold() { mPool.Unlock(); }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

  private:
    MemoryPool &mPool;
};
} // namespace

void MemoryPool::Fill(uintptr_t start, uintptr_t end, unsigned char pattern)
{
    if (end > start)
        memset(At<void>(start), FillByte(pattern), end - start);
}

inline void MemoryPool::TouchFresh(uintptr_t start, uintptr_t end)
{
    if (end > FreshLo && start < FreshHi)
        FillFresh(start, end);
}

void MemoryPool::FillFresh(uintptr_t start, uintptr_t end)
{
    uintptr_t from = FreshLo;
    uintptr_t to = FreshHi;
    if (start - std::min(start, FreshLo) <= FreshHi - std::min(end, FreshHi))
        FreshLo = to = std::min(end, FreshHi);
    else
        FreshHi = from = std::max(start, FreshLo);
    // The fresh part is unaddressable under the sanitizer, as free memory is: the fill goes past it.
    Unpoison(from, to);
    Fill(from, to, kFreeFill);
    Poison(from, to);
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
    BiasThread = PoolBarrierAvailable() ? ThisThread() : nullptr;
    BiasDepth = BiasHeld = Revoking = SlowDepth = 0;
    SlowOwner = nullptr;
    pDebugName = debugName;
    DebugFillEnabled = true;
    DebugTracingEnabled = true;
    InitialAddress = memory;
    InitialSize = size;
    if (!CreateIndex())
        PoolFailure("no memory for the free-block index", -1);
    PoolHold hold(*this);
    // Debug fill is on from the start, so the whole region holds the free pattern from the open on,
    // for the integrity checks to read every free word; it is written where the region is first
    // touched, so that memory the game never uses is never touched either.
    FreshLo = FreshHi = 0;
    if (size > int(sizeof(FreeBlock)))
    {
        FreshLo = Addr(memory) + sizeof(FreeBlock);
        FreshHi = Addr(memory) + static_cast<uintptr_t>(size);
    }
    DebugFillEnabled = false;
    AddFreeMemory(memory, size);
    DebugFillEnabled = true;
    PoolSize += size;
    AmountFree = PoolSize - AmountAllocated;
}

void *MemoryPool::AllocateMemory(int size, int alignment, int offset, bool top, bool bestFit, int *takenSize)
{
    PoolHold hold(*this);
    return AllocateLocked(size, alignment, offset, top, bestFit, takenSize);
}

[[gnu::always_inline]] inline void *MemoryPool::AllocateLocked(int size, int alignment, int offset, bool top,
                                                               bool bestFit, int *takenSize)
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
    // From the start, the block's remainder gets its header behind the taken part.
    TouchFresh(part, part + taken + (top ? sizeof(FreeBlock) : 0));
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

[[gnu::always_inline]] inline bool JudgeBlock(uintptr_t start, int blockSize, int size, int alignment, int offset,
                                              bool top, int *gap, int *leftover)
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
[[gnu::always_inline]] inline MemoryPool::BlockChoice MemoryPool::ChooseFreeBlock(int size, int alignment, int offset,
                                                                                  bool top, bool bestFit)
{
    return bestFit ? BestFit(size, alignment, offset, top) : FirstFit(size, alignment, offset, top);
}

// Visits, in walking order, only the blocks large enough for the request itself; those the gap
// disqualifies are less than alignment + 15 bytes larger than the request.
[[gnu::always_inline]] inline MemoryPool::BlockChoice MemoryPool::FirstFit(int size, int alignment, int offset,
                                                                           bool top)
{
    return top ? FirstFitFromStart(size, alignment, offset) : FirstFitFromEnd(size, alignment, offset);
}

MemoryPool::BlockChoice MemoryPool::FirstFitFromStart(int size, int alignment, int offset)
{
    for (int64_t granule = FirstBlockFrom(0, size); granule >= 0;
         granule = FirstBlockFrom(static_cast<uint32_t>(granule) + 1, size))
    {
        FreeBlock *block = At<FreeBlock>(GranuleAddress(static_cast<uint32_t>(granule)));
        int gap = 0;
        int leftover = 0;
        if (JudgeBlock(Addr(block), block->Size, size, alignment, offset, true, &gap, &leftover))
            return {block, gap, leftover};
    }
    return {};
}

// The global new's walk (from the highest address down) starts at the pyramid's top.
[[gnu::always_inline]] inline MemoryPool::BlockChoice MemoryPool::FirstFitFromEnd(int size, int alignment, int offset)
{
    if (IndexLargest[IndexLevels - 1][0] < size)
        return {};
    for (int64_t granule = DescendToBlock<true>(IndexLevels - 1, 0, size); granule >= 0;
         granule = LastBlockBefore(static_cast<uint32_t>(granule), size))
    {
        FreeBlock *block = At<FreeBlock>(GranuleAddress(static_cast<uint32_t>(granule)));
        int gap = 0;
        int leftover = 0;
        if (JudgeBlock(Addr(block), block->Size, size, alignment, offset, false, &gap, &leftover))
            return {block, gap, leftover};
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
                chosen = {block, gap, leftover};
        }
        if (node.Address == UINT32_MAX)
            break;
        n = SizeLowerBound(node.Size, node.Address + 1);
    }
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
        IndexRemove(chosen, chosen->Size);
        return result;
    }
    FreeBlock *rest = At<FreeBlock>(result + taken);
    Unpoison(Addr(rest), Addr(rest) + sizeof(FreeBlock));
    FreeBlock *before = chosen->Prev.Get();
    const int chosenSize = chosen->Size;
    Unlink(chosen);
    IndexRemove(chosen, chosenSize);
    rest->Size = choice.Leftover;
    rest->MagicNumber = FREE_BLOCK_MAGIC;
    InsertAfter(before, rest);
    IndexAdd(rest);
    return result;
}

// The taken part is the block's end; the block shrinks and leaves the list when nothing is left.
[[gnu::always_inline]] inline uintptr_t MemoryPool::TakeFromEnd(const BlockChoice &choice, int taken)
{
    FreeBlock *chosen = choice.Block;
    const int oldSize = chosen->Size;
    chosen->Size -= taken;
    if (chosen->Size == 0)
    {
        Unlink(chosen);
        IndexRemove(chosen, oldSize);
    }
    else
        IndexResize(chosen, oldSize);
    return Addr(chosen) + chosen->Size;
}

[[gnu::always_inline]] inline void MemoryPool::CountAllocation(int taken)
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
inline void MemoryPool::AddFreeMemory(void *memory, int size)
{
    if (size == 0)
        return;
    const uintptr_t start = Addr(memory);
    Unpoison(start, start + size);
    FreeBlock *block = At<FreeBlock>(start);
    block->Size = size;
    block->MagicNumber = FREE_BLOCK_MAGIC;

    FreeBlock *sentinel = &FreeBlockList;
    FreeBlock *after = FreeBlockAt(start + uintptr_t(size));
    FreeBlock *before = nullptr;
    if (after)
        before = after->Prev.Get(); // a free block right behind gives the place in the list
    else
    {
        before = FreeBlockBefore(GranuleOf(block));
        after = before->Next.Get();
    }
    const bool mergeAfter = after != sentinel && Addr(after) == start + uintptr_t(size);
    const bool mergeBefore = before != sentinel && Addr(before) + before->Size == start;
    FreeBlock *survivor = mergeBefore ? before : block;
    const int survivorSize = survivor->Size;

    uintptr_t fillEnd = start + size;
    if (mergeAfter)
    {
        // The survivor outgrows the block it swallows, so that block's word needs no new
        // largest entry when the survivor starts in the same word.
        const int afterSize = after->Size;
        const bool sameWord = GranuleOf(after) / 64 == GranuleOf(survivor) / 64;
        if (mergeBefore)
            Unlink(after);
        else
        {
            block->Prev = before;
            block->Next = after->Next.Get();
            before->Next = block;
            after->Next->Prev = block;
        }
        IndexRemove(after, afterSize, !sameWord);
        fillEnd += sizeof(FreeBlock);
        survivor->Size += afterSize;
    }
    else if (!mergeBefore)
        InsertAfter(before, block);
    if (mergeBefore)
    {
        survivor->Size += size;
        IndexResize(survivor, survivorSize);
    }
    else
        IndexAdd(block);
    // Only the freed bytes and the records they swallow change: the rest of a merged survivor is
    // filled and unaddressable already (a free beside the pool's large remainder would otherwise
    // mark all of it again). The sanitizer marks 8-byte granules, and one that a live header
    // shared was left addressable in front of that header: merged into the survivor, it is
    // marked from its start.
    const uintptr_t changed = survivor == block ? start + sizeof(FreeBlock) : start;
    if (DebugFillEnabled)
        Fill(changed, fillEnd, kFreeFill);
    const uintptr_t granule = changed & ~uintptr_t{7};
    const uintptr_t interior = Addr(survivor) + sizeof(FreeBlock);
    Poison(granule > interior ? granule : interior, fillEnd);
}

void MemoryPool::FreeMemory(void *block, int size)
{
    if (size == 0)
        return;
    PoolHold hold(*this);
    FreeLocked(block, size);
}

inline void MemoryPool::FreeLocked(void *block, int size)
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
    PoolHold hold(*this);
    int total = 0;
    for (FreeBlock *b = FreeBlockList.Next.Get(); b != &FreeBlockList; b = b->Next.Get())
        total += b->Size;
    return total;
}

int MemoryPool::GetLargestFreeBlock()
{
    PoolHold hold(*this);
    return IndexLevels ? IndexLargest[IndexLevels - 1][0] : 0;
}

namespace
{
// Each entry of a pyramid level above the first covers 16 entries of the level below: one cache
// line of ints, compared at once.
constexpr uint32_t kIndexFan = 16;
constexpr uintptr_t kCacheLine = 64;

// Bit j is set when entry first + j of the row holds at least minSize (minSize >= 1).
uint32_t GroupMask(const int *row, uint32_t first, int minSize)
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

// The highest or lowest entry a group mask marks.
template <bool Highest>
uint32_t PickInMask(uint32_t mask)
{
    return static_cast<uint32_t>(Highest ? 31 - __builtin_clz(mask) : __builtin_ctz(mask));
}

#if defined(__SSE2__)
__m128i Max32(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}
#endif

// The largest of the group's entries from first on.
int GroupLargest(const int *row, uint32_t first)
{
#if defined(__SSE2__)
    const __m128i *group = reinterpret_cast<const __m128i *>(row + first);
    __m128i m = Max32(Max32(_mm_load_si128(group), _mm_load_si128(group + 1)),
                      Max32(_mm_load_si128(group + 2), _mm_load_si128(group + 3)));
    m = Max32(m, _mm_shuffle_epi32(m, 0x4E));
    m = Max32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
#else
    int largest = 0;
    for (uint32_t k = first; k < first + kIndexFan; ++k)
        largest = std::max(largest, row[k]);
    return largest;
#endif
}
static_assert(kIndexFan == 16, "the group operations compare 16 entries");

#if defined(__SSE2__)
// The same with the four-lane maximum, on processors that have it: half the steps, in a chain
// that each level of a carry waits for.
[[gnu::target("sse4.1")]] int GroupLargestSse41(const int *row, uint32_t first)
{
    const __m128i *group = reinterpret_cast<const __m128i *>(row + first);
    __m128i m = _mm_max_epi32(_mm_max_epi32(_mm_load_si128(group), _mm_load_si128(group + 1)),
                              _mm_max_epi32(_mm_load_si128(group + 2), _mm_load_si128(group + 3)));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

bool ProcessorHasSse41()
{
    __builtin_cpu_init(); // pools open from static constructors, before the library's own set-up
    return __builtin_cpu_supports("sse4.1");
}

// Asked once, by the first pool to open.
bool HasSse41()
{
    static const bool has = ProcessorHasSse41();
    return has;
}
#endif

uint32_t RowLength(uint32_t count)
{
    return (count + kIndexFan - 1) / kIndexFan * kIndexFan; // whole groups, the tail zero
}
} // namespace

// Index memory, from the C library's heap: one bit per 4 bytes of the region and one int per 256
// bytes (the pyramid's upper levels add 1/15 of that), 5% of the region in all, in zeroed pages
// that the system commits only where free blocks come to lie; the size treap, once made, holds
// 20 bytes per free block.
bool MemoryPool::CreateIndex()
{
    ReleaseIndex();
    IndexBase = Addr(InitialAddress) & ~uintptr_t(3);
    const uintptr_t end = Addr(InitialAddress) + static_cast<uintptr_t>(std::max(InitialSize, 0));
    IndexGranules = static_cast<uint32_t>((end - IndexBase + 3) / 4);
    const uint32_t words = std::max<uint32_t>((IndexGranules + 63) / 64, 1);
    IndexBits = static_cast<uint64_t *>(calloc(words, sizeof(uint64_t)));
    if (!IndexBits)
        return false;
    uint32_t count = words;
    for (;;)
    {
        // 2 GB of region (8M words) needs 7 levels.
        if (IndexLevels == kIndexMaxLevels)
            return false;
        IndexSpans[IndexLevels] = count;
        IndexRows[IndexLevels] = calloc(RowLength(count) * sizeof(int) + kCacheLine, 1);
        if (!IndexRows[IndexLevels])
            return false;
        const uintptr_t row = (Addr(IndexRows[IndexLevels]) + kCacheLine - 1) & ~uintptr_t(kCacheLine - 1);
        IndexLargest[IndexLevels] = At<int>(row);
        ++IndexLevels;
        if (count == 1)
            break;
        count = (count + kIndexFan - 1) / kIndexFan;
    }
    SizeSeed = 0x9E3779B9u;
#if defined(__SSE2__)
    IndexHasSse41 = HasSse41();
#endif
    return true;
}

void MemoryPool::ReleaseIndex()
{
    free(IndexBits);
    IndexBits = nullptr;
    for (int level = 0; level < IndexLevels; ++level)
    {
        free(IndexRows[level]);
        IndexRows[level] = nullptr;
        IndexLargest[level] = nullptr;
        IndexSpans[level] = 0;
    }
    IndexLevels = 0;
    IndexGranules = 0;
    free(SizeNodes);
    SizeNodes = nullptr;
    SizeNodeCapacity = SizeNodeCount = SizeFreeNodes = SizeRoot = 0;
    SizeIndexBuilt = false;
}

// Free blocks start at the region start or at multiples of 4 (sizes, alignments and offsets are
// multiples of 4), and at least 16 bytes apart, so a granule holds at most one block start.
inline uintptr_t MemoryPool::GranuleAddress(uint32_t granule) const
{
    return granule == 0 ? Addr(InitialAddress) : IndexBase + uintptr_t(granule) * 4;
}

inline uint32_t MemoryPool::GranuleOf(const void *block) const
{
    return static_cast<uint32_t>((Addr(block) - IndexBase) / 4);
}

// Where the free-block index records a block that starts at the address. The index rows stay
// in place while the pool is open, so no lock is needed to compute this.
void MemoryPool::PrefetchIndex(uintptr_t start) const
{
    const uint32_t word = static_cast<uint32_t>((start - IndexBase) / 4 / 64);
    if (word < IndexSpans[0])
    {
        __builtin_prefetch(IndexBits + word, 1);
        __builtin_prefetch(IndexLargest[0] + word, 1);
    }
}

// Asks for the free block a free at the address will link to (its nearest free block below),
// read from the bit words of the address's 512 bytes without the lock: what it finds is only a
// hint, so that the miss on that block overlaps the miss on the freed block's header.
void MemoryPool::PrefetchBlockBefore(uintptr_t address) const
{
    if (address <= IndexBase || address >= IndexBase + uintptr_t(IndexGranules) * 4)
        return;
    const uint32_t granule = static_cast<uint32_t>((address - IndexBase) / 4);
    uint32_t word = granule / 64;
    uint64_t bits = __atomic_load_n(IndexBits + word, __ATOMIC_RELAXED) & ((uint64_t(1) << (granule % 64)) - 1);
    if (!bits && word > 0)
        bits = __atomic_load_n(IndexBits + --word, __ATOMIC_RELAXED);
    if (bits)
        __builtin_prefetch(At<void>(GranuleAddress(word * 64 + 63 - static_cast<uint32_t>(__builtin_clzll(bits)))), 1);
}

// The free block that starts at the address, or null: one bit of the index tells.
inline FreeBlock *MemoryPool::FreeBlockAt(uintptr_t address) const
{
    if (address <= IndexBase)
        return nullptr;
    const uint32_t granule = static_cast<uint32_t>((address - IndexBase) / 4);
    if (granule >= IndexGranules || GranuleAddress(granule) != address)
        return nullptr;
    const bool set = (IndexBits[granule / 64] >> (granule % 64)) & 1;
    return set ? At<FreeBlock>(address) : nullptr;
}

// The free block a block at the granule links behind in the list: the nearest free block below
// it, or the sentinel. The bit words of the block's own 512 bytes answer nearly every search.
inline FreeBlock *MemoryPool::FreeBlockBefore(uint32_t granule)
{
    uint32_t word = granule / 64;
    uint64_t bits = IndexBits[word] & ((uint64_t(1) << (granule % 64)) - 1);
    if (!bits && word > 0)
        bits = IndexBits[--word];
    if (bits)
        return At<FreeBlock>(GranuleAddress(word * 64 + 63 - static_cast<uint32_t>(__builtin_clzll(bits))));
    const int64_t previous = LastBlockBefore(word * 64, 1);
    return previous < 0 ? &FreeBlockList : At<FreeBlock>(GranuleAddress(static_cast<uint32_t>(previous)));
}

inline void MemoryPool::IndexAdd(const FreeBlock *block)
{
    const uint32_t granule = GranuleOf(block);
    if (GranuleAddress(granule) != Addr(block))
        PoolFailure("free block at an address off the 4-byte grid", -1);
    const uint32_t word = granule / 64;
    IndexBits[word] |= uint64_t(1) << (granule % 64);
    if (block->Size > IndexLargest[0][word])
        IndexRaise(word, block->Size);
    if (SizeIndexBuilt)
        SizeInsert(block->Size, static_cast<uint32_t>(Addr(block)));
}

inline void MemoryPool::IndexRemove(const FreeBlock *block, int size, bool refresh)
{
    const uint32_t granule = GranuleOf(block);
    const uint32_t word = granule / 64;
    const uint64_t bits = IndexBits[word] & ~(uint64_t(1) << (granule % 64));
    IndexBits[word] = bits;
    if (refresh && size >= IndexLargest[0][word])
        IndexRefreshWord(word, bits, 0);
    if (SizeIndexBuilt)
        SizeErase(size, static_cast<uint32_t>(Addr(block)));
}

inline void MemoryPool::IndexResize(const FreeBlock *block, int oldSize)
{
    const uint32_t granule = GranuleOf(block);
    const uint32_t word = granule / 64;
    if (block->Size > IndexLargest[0][word])
        IndexRaise(word, block->Size);
    else if (block->Size < oldSize && oldSize >= IndexLargest[0][word])
        IndexRefreshWord(word, IndexBits[word] & ~(uint64_t(1) << (granule % 64)), block->Size);
    if (SizeIndexBuilt)
    {
        SizeErase(oldSize, static_cast<uint32_t>(Addr(block)));
        SizeInsert(block->Size, static_cast<uint32_t>(Addr(block)));
    }
}

// The word's entry from its blocks, after its largest left or shrank: those of others (its bits
// but the one the caller knows) and one of known size; a block alone in its word needs no record
// read.
void MemoryPool::IndexRefreshWord(uint32_t word, uint64_t others, int known)
{
    int largest = known;
    for (uint64_t bits = others; bits; bits &= bits - 1)
    {
        const uint32_t granule = word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
        largest = std::max(largest, At<const FreeBlock>(GranuleAddress(granule))->Size);
    }
    if (largest < IndexLargest[0][word])
        IndexLower(word, largest);
}

// A word's entry grows to a larger block: each entry above takes it while it is the larger.
inline void MemoryPool::IndexRaise(uint32_t word, int largest)
{
    IndexLargest[0][word] = largest;
    uint32_t span = word;
    for (int level = 1; level < IndexLevels; ++level)
    {
        span /= kIndexFan;
        int &up = IndexLargest[level][span];
        if (up >= largest)
            return;
        up = largest;
    }
}

// A word's entry shrinks: each entry above that held the old largest takes its group's new
// largest, as far up as one changes. The carry is built twice, once with the processor's
// four-lane maximum inlined into it, so that no level calls out for its group's largest.
template <bool Sse41>
[[gnu::always_inline]] inline void MemoryPool::LowerEntries(uint32_t word, int largest)
{
    int *row = IndexLargest[0];
    int old = row[word];
    row[word] = largest;
    uint32_t span = word;
    for (int level = 1; level < IndexLevels; ++level)
    {
        const uint32_t parent = span / kIndexFan;
        int *up = IndexLargest[level];
        const int parentLargest = up[parent];
        if (old != parentLargest)
            return;
#if defined(__SSE2__)
        largest = Sse41 ? GroupLargestSse41(row, parent * kIndexFan) : GroupLargest(row, parent * kIndexFan);
#else
        largest = GroupLargest(row, parent * kIndexFan);
#endif
        if (largest == parentLargest)
            return;
        up[parent] = largest;
        old = parentLargest;
        row = up;
        span = parent;
    }
}

#if defined(__SSE2__)
[[gnu::target("sse4.1")]] void MemoryPool::IndexLowerSse41(uint32_t word, int largest)
{
    LowerEntries<true>(word, largest);
}
#endif

void MemoryPool::IndexLower(uint32_t word, int largest)
{
#if defined(__SSE2__)
    if (IndexHasSse41)
    {
        IndexLowerSse41(word, largest);
        return;
    }
#endif
    LowerEntries<false>(word, largest);
}

// From an entry known to hold a block of at least minSize, down to that block: the highest or
// the lowest such block under the entry.
template <bool Highest>
[[gnu::always_inline]] inline int64_t MemoryPool::DescendToBlock(int level, uint32_t span, int minSize) const
{
    for (; level > 1; --level)
    {
        const uint32_t first = span * kIndexFan;
        const uint32_t mask = GroupMask(IndexLargest[level - 1], first, minSize);
        if (!mask)
            return -1;
        span = first + PickInMask<Highest>(mask);
    }
    if (level == 1)
    {
        // The group's bit words load beside its largest entries.
        const uint32_t first = span * kIndexFan;
        __builtin_prefetch(IndexBits + first);
        __builtin_prefetch(IndexBits + first + 8);
        const uint32_t mask = GroupMask(IndexLargest[0], first, minSize);
        if (!mask)
            return -1;
        span = first + PickInMask<Highest>(mask);
    }
    return BlockInWord<Highest>(span, IndexBits[span], minSize);
}

// The highest or lowest of the word's blocks among bits with at least minSize bytes, or -1.
template <bool Highest>
int64_t MemoryPool::BlockInWord(uint32_t word, uint64_t bits, int minSize) const
{
    for (; bits; bits = Highest ? bits & ~(uint64_t(1) << (63 - __builtin_clzll(bits))) : bits & (bits - 1))
    {
        const uint32_t granule =
            word * 64 + static_cast<uint32_t>(Highest ? 63 - __builtin_clzll(bits) : __builtin_ctzll(bits));
        if (minSize <= MIN_FREE_BLOCK_SIZE || At<const FreeBlock>(GranuleAddress(granule))->Size >= minSize)
            return granule;
    }
    return -1;
}

// The highest free block below the granule with at least minSize bytes, or -1. Every block holds
// at least its record, so a search for that little reads no record.
int64_t MemoryPool::LastBlockBefore(uint32_t granule, int minSize) const
{
    if (granule == 0 || IndexLevels == 0)
        return -1;
    if (granule >= IndexGranules)
    {
        if (IndexLargest[IndexLevels - 1][0] < minSize)
            return -1;
        return DescendToBlock<true>(IndexLevels - 1, 0, minSize);
    }
    const uint32_t word = (granule - 1) / 64;
    const uint32_t below = granule - word * 64; // 1 to 64 granules of the word
    uint64_t bits = IndexBits[word] & (below == 64 ? ~uint64_t(0) : (uint64_t(1) << below) - 1);
    uint32_t span = word;
    int level = 0;
    if (minSize <= MIN_FREE_BLOCK_SIZE)
    {
        // Any block will do (the search of a free for its neighbour): the bit words of the
        // group, a cache line or two, answer most such searches without the pyramid.
        const uint32_t first = word & ~(kIndexFan - 1);
        for (uint32_t w = word;;)
        {
            if (bits)
                return int64_t(w) * 64 + 63 - __builtin_clzll(bits);
            if (w == first)
                break;
            bits = IndexBits[--w];
        }
        span = word / kIndexFan;
        level = 1;
    }
    else if (IndexLargest[0][word] >= minSize)
    {
        const int64_t found = BlockInWord<true>(word, bits, minSize);
        if (found >= 0)
            return found;
    }
    for (; level < IndexLevels; ++level)
    {
        const uint32_t first = span & ~(kIndexFan - 1);
        const uint32_t mask = GroupMask(IndexLargest[level], first, minSize) & ((1u << (span - first)) - 1);
        if (mask)
            return DescendToBlock<true>(level, first + PickInMask<true>(mask), minSize);
        span /= kIndexFan;
    }
    return -1;
}

// The lowest free block at or above the granule with at least minSize bytes, or -1.
int64_t MemoryPool::FirstBlockFrom(uint32_t granule, int minSize) const
{
    if (granule >= IndexGranules || IndexLevels == 0)
        return -1;
    if (granule == 0)
    {
        if (IndexLargest[IndexLevels - 1][0] < minSize)
            return -1;
        return DescendToBlock<false>(IndexLevels - 1, 0, minSize);
    }
    const uint32_t word = granule / 64;
    uint64_t bits = IndexBits[word] & (~uint64_t(0) << (granule % 64));
    if (IndexLargest[0][word] >= minSize)
    {
        const int64_t found = BlockInWord<false>(word, bits, minSize);
        if (found >= 0)
            return found;
    }
    uint32_t span = word;
    for (int level = 0; level < IndexLevels; ++level)
    {
        const uint32_t first = span & ~(kIndexFan - 1);
        const uint32_t mask = GroupMask(IndexLargest[level], first, minSize) & ~((2u << (span - first)) - 1);
        if (mask)
            return DescendToBlock<false>(level, first + PickInMask<false>(mask), minSize);
        span /= kIndexFan;
    }
    return -1;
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
    AskForLargePages(mainPool, mainSize);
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
        PoolHold hold(*pool);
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

    // Most frees go to the main pool.
    if (const MemoryPool *main = MemoryPools[MAIN_MEMORY_POOL])
        main->PrefetchBlockBefore(p - ALLOCATION_HEADER_SIZE);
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
    pool->PrefetchIndex(start);
    TraceFree(*pool, poolNum, start, size);
    PoolHold hold(*pool);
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
    PoolHold hold(mp);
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
                // Untouched since the open: the free pattern, not written yet.
                if (w >= mp.FreshLo && w < mp.FreshHi)
                {
                    w += (mp.FreshHi - w + 3) / 4 * 4 - 4;
                    continue;
                }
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
    PoolHold hold(*mp);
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
    PoolHold hold(*mp);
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
    PoolHold hold(*mp);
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
