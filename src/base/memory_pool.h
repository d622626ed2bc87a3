#pragma once
// The numbered memory pools: all dynamic memory of the program. A pool is one contiguous region
// handed out in blocks from an address-ordered free list; every block carries a 20-byte header in
// front of the caller's pointer. A pool number may instead be served by an outside allocator
// (an override) and may send its requests to an overflow pool. Pool 0 is the main pool, pool 15
// the auxiliary RAM behind the virtual-memory pager. Each pool's lists and counters are guarded
// by its mutex; the pool tables change only on the main thread.
//
// Beside the in-place free list each pool keeps an index of its free blocks, so that neither an
// allocation nor a free walks the list; the block chosen is the one the walk would choose. The
// index lives in the C library's heap (calloc/realloc), never in a pool: global new routes to
// pool 0, and a pool must not allocate from itself. By address: one bit per 4 bytes of the region
// where a free block starts and a 16-way pyramid of the largest block under each 256 bytes, 16 x
// 256 bytes and so on up; about 5% of the region, a fixed cost whatever the number of free blocks,
// in zeroed pages the system commits only where free blocks come to lie. By size, for best fit: a
// treap keyed by size and address, 20 bytes per free block, made on the pool's first best-fit
// request. A first-fit search takes a step per pyramid level (at most 7) and one per block it
// weighs and rejects for its alignment gap (only blocks less than the alignment plus 15 bytes
// larger than the request can be); a best-fit search weighs blocks by ascending size until one
// alignment's worth above the best leftover found.
#include "base/bmutex.h"
#include "base/bptr32.h"

#include <cstdint>

constexpr int NUM_MEMORY_POOLS = 16;
constexpr int MAIN_MEMORY_POOL = 0;
constexpr int VIRTUAL_MEMORY_POOL = 15;

// bMalloc flags.
constexpr int MEMORY_POOL_NUM_MASK = 0xF;
constexpr int ALLOC_FLAG_TOP = 0x40;      // lowest-addressed block, allocate at its start
constexpr int ALLOC_FLAG_BEST_FIT = 0x80; // best fit instead of first fit
constexpr int ALLOC_ALIGNMENT_SHIFT = 6;  // alignment in bytes << 6, read back as (flags >> 6) & 0x1FFC
constexpr int ALLOC_OFFSET_SHIFT = 17;    // alignment offset << 17, read back as (flags >> 17) & 0x1FFC
constexpr int ALLOC_FIELD_MASK = 0x1FFC;

constexpr int FREE_BLOCK_MAGIC = 0x44443333;
constexpr unsigned char ALLOCATION_MAGIC = 0x22;
constexpr int ALLOCATION_HEADER_SIZE = 20;
constexpr int MIN_FREE_BLOCK_SIZE = 16;

// Lies in the free memory itself.
struct FreeBlock
{
    bPtr32<FreeBlock> Next;
    bPtr32<FreeBlock> Prev;
    int Size; // the whole free block, these 16 bytes included
    int MagicNumber;
};
static_assert(sizeof(FreeBlock) == 16, "FreeBlock is 16 bytes");

// Directly in front of every pointer handed out.
struct AllocationHeader
{
    bPtr32<AllocationHeader> Next;
    bPtr32<AllocationHeader> Prev;
    unsigned char PoolNum;
    unsigned char MagicNumber;
    uint16_t FrontPadding; // bytes between the block start and this header
    int Size;              // bytes taken from the pool, gap and header included
    int RequestedSize;
};
static_assert(sizeof(AllocationHeader) == ALLOCATION_HEADER_SIZE, "AllocationHeader is 20 bytes");

// Supplied by an outside allocator that serves a pool number.
struct MemoryPoolOverrideInfo
{
    const char *Name;
    void *Pool; // passed back to each callback
    void *Address;
    int Size;
    void *(*Malloc)(void *pool, int size, const char *debugText, int debugLine, int flags);
    void (*Free)(void *pool, void *pointer);
    int (*GetAmountFree)(void *pool);
    int (*GetLargestFreeBlock)(void *pool);
};

struct MemoryPoolInfo
{
    bool NumberReserved;
    bool TopMeansLargerAddress;
    int OverflowPoolNumber; // -1 for none
    MemoryPoolOverrideInfo *OverrideInfo;
};

class MemoryPool
{
  public:
    void Init(void *memory, int size, const char *debugName);
    // Takes size bytes (rounded up to 4, at least 16) plus the alignment gap; returns the block
    // start and the bytes taken, or null.
    void *AllocateMemory(int size, int alignment, int offset, bool top, bool bestFit, int *takenSize);
    void FreeMemory(void *block, int size);
    int CountFreeMemory();
    int GetLargestFreeBlock();

    const char *pDebugName = nullptr;
    FreeBlock FreeBlockList{};               // sentinel; ascending address order
    AllocationHeader AllocationHeaderList{}; // sentinel; allocation order
    void *InitialAddress = nullptr;
    int InitialSize = 0;
    int NumAllocations = 0;
    int TotalNumAllocations = 0;
    int PoolSize = 0;
    int AmountAllocated = 0;
    int MostAmountAllocated = 0;
    int AmountFree = 0;
    int LeastAmountFree = 0;
    bool DebugFillEnabled = false;
    bool DebugTracingEnabled = false;
    // What the first free block holds untouched since the open (see TouchFresh).
    uintptr_t FreshLo = 0;
    uintptr_t FreshHi = 0;
    bMutex Mutex;

    // The pool's lock. The thread that opened the pool (for pool 0 the main thread, which makes
    // nearly every allocation) takes it without a locked instruction, which would stall on every
    // outstanding cache miss; any other thread takes Mutex and has the kernel put a barrier on
    // every running thread before it waits for the owner's hold to end. Recursive, as Mutex is.
    // Both are inline in memory_pool.cpp, whose allocations and frees are their only callers.
    void Lock();
    void Unlock();

  private:
    friend void *bQuillMalloc(int size, const char *debugText, int debugLine, int flags);
    friend void bFree(void *pointer);
    friend void bVerifyPoolIntegrity(int pool);
    friend void bCloseMemoryPool(int pool);
    friend void bMemoryPrintAllocationsByAddress(int pool, int first, int last);

    // The free block an allocation takes, with its alignment gap and what it leaves over.
    struct BlockChoice
    {
        FreeBlock *Block = nullptr;
        int Gap = 0;
        int Leftover = 0;
    };
    // The lock's steps beyond the opening thread's own hold.
    [[gnu::noinline]] void LockSlow(const void *self);
    [[gnu::noinline]] void UnlockSlow(const void *self);
    // AllocateMemory and FreeMemory for a caller that holds the mutex.
    [[gnu::always_inline]] void *AllocateLocked(int size, int alignment, int offset, bool top, bool bestFit,
                                                int *takenSize);
    [[gnu::always_inline]] void FreeLocked(void *block, int size);
    // The steps of AllocateMemory, all under the pool's mutex.
    [[gnu::always_inline]] BlockChoice ChooseFreeBlock(int size, int alignment, int offset, bool top, bool bestFit);
    uintptr_t TakeFromStart(const BlockChoice &choice, int taken);
    [[gnu::always_inline]] uintptr_t TakeFromEnd(const BlockChoice &choice, int taken);
    [[gnu::always_inline]] void CountAllocation(int taken);
    [[gnu::always_inline]] void AddFreeMemory(void *block, int size);
    void Fill(uintptr_t start, uintptr_t end, unsigned char pattern);
    // The free pattern the open gives the region is written the first time a range is touched:
    // [FreshLo, FreshHi) is the part of the first free block nothing has touched since the open.
    // Touching a range fills it from the nearer end of the fresh part, which stays one range.
    [[gnu::always_inline]] void TouchFresh(uintptr_t start, uintptr_t end);
    void FillFresh(uintptr_t start, uintptr_t end);

    // The free-block index, beside the in-place list, so that a search never walks the list.
    // By address: one bit per 4-byte granule where a free block starts, and a pyramid of the
    // largest free block in each 256-byte span, each 16 spans, and so on up. By size (for best
    // fit, made on the first best-fit request): a treap keyed by size and address. Its memory
    // comes from the C library's heap, never from a pool.
    [[gnu::always_inline]] BlockChoice FirstFit(int size, int alignment, int offset, bool top);
    BlockChoice FirstFitFromStart(int size, int alignment, int offset);
    [[gnu::always_inline]] BlockChoice FirstFitFromEnd(int size, int alignment, int offset);
    BlockChoice BestFit(int size, int alignment, int offset, bool top);
    bool CreateIndex();
    void ReleaseIndex();
    void PrefetchIndex(uintptr_t start) const;
    void PrefetchBlockBefore(uintptr_t address) const;
    // The steps of an allocation and a free are inlined into them.
    [[gnu::always_inline]] FreeBlock *FreeBlockAt(uintptr_t address) const;
    [[gnu::always_inline]] FreeBlock *FreeBlockBefore(uint32_t granule);
    [[gnu::always_inline]] void IndexAdd(const FreeBlock *block);
    // Without refresh the word's largest entry is left for a larger block the caller adds to it.
    [[gnu::always_inline]] void IndexRemove(const FreeBlock *block, int size, bool refresh = true);
    [[gnu::always_inline]] void IndexResize(const FreeBlock *block, int oldSize);
    [[gnu::always_inline]] void IndexRaise(uint32_t word, int largest);
    void IndexLower(uint32_t word, int largest);
    void IndexLowerSse41(uint32_t word, int largest);
    template <bool Sse41>
    [[gnu::always_inline]] void LowerEntries(uint32_t word, int largest);
    void IndexRefreshWord(uint32_t word, uint64_t others, int known);
    [[gnu::always_inline]] uintptr_t GranuleAddress(uint32_t granule) const;
    [[gnu::always_inline]] uint32_t GranuleOf(const void *block) const;
    int64_t LastBlockBefore(uint32_t granule, int minSize) const;
    int64_t FirstBlockFrom(uint32_t granule, int minSize) const;
    template <bool Highest>
    [[gnu::always_inline]] int64_t DescendToBlock(int level, uint32_t span, int minSize) const;
    template <bool Highest>
    int64_t BlockInWord(uint32_t word, uint64_t bits, int minSize) const;
    void BuildSizeIndex();
    void SizeInsert(int size, uint32_t address);
    void SizeErase(int size, uint32_t address);
    uint32_t SizeLowerBound(int size, uint32_t address) const;

    // The lock's state. Bias* is touched by the opening thread only, Slow* by Mutex's holder.
    const void *BiasThread = nullptr; // null: every thread takes Mutex
    int BiasDepth = 0;
    int BiasHeld = 0; // read by other threads
    int Revoking = 0; // set by another thread that holds Mutex and waits for BiasHeld to clear
    const void *SlowOwner = nullptr;
    int SlowDepth = 0;

    static constexpr int kIndexMaxLevels = 8;
    uintptr_t IndexBase = 0;       // the region start rounded down to 4
    uint32_t IndexGranules = 0;    // 4-byte granules over the region
    uint64_t *IndexBits = nullptr; // 64 granules (256 bytes) a word
    int IndexLevels = 0;
    bool IndexHasSse41 = false; // the processor's four-lane maximum serves the carries
    uint32_t IndexSpans[kIndexMaxLevels] = {};
    int *IndexLargest[kIndexMaxLevels] = {}; // each row on a cache-line boundary
    void *IndexRows[kIndexMaxLevels] = {};   // the rows as allocated
    struct SizeNode
    {
        uint32_t Left;
        uint32_t Right;
        uint32_t Priority;
        int Size;
        uint32_t Address;
    };
    SizeNode *SizeNodes = nullptr; // node 0 stands for none
    uint32_t SizeNodeCapacity = 0;
    uint32_t SizeNodeCount = 0;
    uint32_t SizeFreeNodes = 0;
    uint32_t SizeRoot = 0;
    uint32_t SizeSeed = 0;
    bool SizeIndexBuilt = false;
};

// The virtual-memory pager's view of auxiliary RAM (pool 15).
struct bVirtualMemoryManager
{
    uint32_t mVirtualBaseAddr;
    uint32_t mARamBaseAddr;
    uint32_t mARamSize;
    uintptr_t mMRamBaseAddr;
    uint32_t mMRamSize;
    bool bIsValid;
};
extern bVirtualMemoryManager eARAMMM;

extern MemoryPool *MemoryPools[NUM_MEMORY_POOLS];
extern MemoryPoolInfo MemoryPoolInfoTable[NUM_MEMORY_POOLS];

// Debug switches.
extern int bMemoryTracing;
extern int bMemoryRandomFillPattern;
extern int bMemoryAutomaticVerifyPoolIntegrity;
extern int bMemoryBreakOnAllocationNumber;
extern int bMemoryAllocationNumber;

void bMemoryInit();
void *bMalloc(int size, int flags);
void *bQuillMalloc(int size, const char *debugText, int debugLine, int flags);
void bFree(void *pointer);
int bGetMallocSize(const void *pointer);
int bGetMallocPool(const void *pointer);
const char *bGetMallocName(const void *pointer);
int bCountFreeMemory(int pool);
int bLargestMalloc(int flags);
int bGetFreeMemoryPoolNum();
void bReserveMemoryPool(int pool);
void bInitMemoryPool(int pool, void *memory, int size, const char *name);
void bCloseMemoryPool(int pool);
void bSetMemoryPoolOverrideInfo(int pool, MemoryPoolOverrideInfo *info);
void bMemorySetOverflowPoolNumber(int pool, int overflowPool);
void bSetMemoryPoolTopDirection(int pool, bool topMeansLargerAddress);
bool bSetMemoryPoolDebugFill(int pool, bool enabled);
bool bSetMemoryPoolDebugTracing(int pool, bool enabled);
int bGetMemoryPoolNum(const char *name);
int bMemoryCreatePersistentPool(int size);
void bVerifyPoolIntegrity(int pool);
int bMemoryGetAllocationNumber();
void bMemoryPrintAllocations(int pool, int first, int last);
void bMemoryPrintAllocationsByAddress(int pool, int first, int last);
int bMemoryGetAllocations(int pool, void **pointers, int maxCount);

inline int GetVirtualMemoryPoolNumber()
{
    return VIRTUAL_MEMORY_POOL;
}
inline const char *GetVirtualMemoryPoolName()
{
    return "NGC_VirtualMemory";
}
inline int GetVirtualMemoryAllocParams()
{
    return VIRTUAL_MEMORY_POOL | 0x400;
}

namespace JV
{
enum AllocTvpTag
{
    ATT_ALIGNMENT = 2,
    ATT_ALIGNMENT_OFFSET = 3,
    ATT_ALLOC_HIGH = 4,
};

struct TagValuePair
{
    unsigned int mTag;
    uint32_t mValue;
    TagValuePair *mNext;
};

namespace Allocator
{
// The allocator interface handed to the core libraries.
class IAllocator
{
  public:
    virtual void *Alloc(unsigned int size, const TagValuePair *options) = 0;
    virtual void Free(void *pointer, unsigned int size) = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual ~IAllocator() = default;
};
} // namespace Allocator
} // namespace JV

class bMemoryAllocator : public JV::Allocator::IAllocator
{
  public:
    constexpr bMemoryAllocator() = default;
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override;
    void Free(void *pointer, unsigned int size) override;
    int AddRef() override;
    int Release() override;
    void SetMemoryPool(int pool) { PoolNumber = pool; }
    int GetMemoryPool() const { return PoolNumber; }

  private:
    int mRefcount = 1;
    int PoolNumber = 0;
};

extern bMemoryAllocator TheMemoryAllocator;
extern bMemoryAllocator TheMemoryPersistentAllocator;
extern JV::Allocator::IAllocator *gMemoryAllocator;
extern JV::Allocator::IAllocator *gMemoryPersistentAllocator;
