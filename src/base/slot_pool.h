#pragma once
// SlotPool: fixed-size records handed out from one block taken from a memory pool, optionally
// grown by chaining expansion blocks of NumSlots / 4 + 1 slots. Each block is a SlotPool header
// followed at once by its slots; the free list runs through all blocks of a chain. Wholly free
// expansion blocks go back to the memory pool only through CleanupExpandedSlotPools. A manager
// lists every pool. Main thread only; freed pointers are not validated.
#include "base/blist.h"
#include "base/bptr32.h"

#include <cstring>

enum SlotPoolFlags
{
    SLOTPOOL_FLAG_OVERFLOW_IF_FULL = 1,
    SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY = 2,
    SLOTPOOL_FLAG_WARN_IF_OVERFLOW = 4,
    SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE = 8,
};

// A free slot, or a slot of a chain from Malloc(count, last). The link is a 32-bit game pointer
// (all game memory lies below 4 GB) so that 4-byte slots, the smallest the manager makes, hold
// it; it is read byte-wise because a slot size given to SlotPool::NewSlotPool directly need not
// be a multiple of 4.
struct SlotPoolEntry
{
    unsigned char Next[4];

    SlotPoolEntry *GetNext() const
    {
        bPtr32<SlotPoolEntry> link;
        memcpy(&link, Next, sizeof(link));
        return link;
    }
    void SetNext(SlotPoolEntry *next)
    {
        bPtr32<SlotPoolEntry> link = next;
        memcpy(Next, &link, sizeof(link));
    }
};
static_assert(sizeof(SlotPoolEntry) == 4 && alignof(SlotPoolEntry) == 1, "slot links are 4 unaligned bytes");

class SlotPool : public bTNode<SlotPool>
{
  public:
    SlotPool *NextSlotPool;
    const char *DebugName;
    SlotPoolEntry *FreeSlots;
    SlotPoolFlags Flags;
    int NumAllocatedSlots;
    int MostNumAllocatedSlots;
    int MemoryPool; // bMalloc flags of this block
    int NumSlots;
    int SlotSize;
    int TotalNumSlots;

    static SlotPool *NewSlotPool(int slotSize, int numSlots, const char *name, int allocFlags);
    static void DeleteSlotPool(SlotPool *pool);

    void FlushSlotPool();
    // Chains a block of numSlots slots whose slots are used first; false (nothing changed) when
    // the memory pool cannot supply it.
    bool ExpandSlotPool(int numSlots);
    // Grows and zero-fills as the flags say.
    void *Malloc();
    // Never grows, never zero-fills.
    void *FastMalloc();
    void Free(void *slot);
    // count slots chained through their first (32-bit) words, the last link null.
    void *Malloc(int count, void **lastOut);

    // The number of the slot holding slot (any byte of it), counted across the chain; -1 outside
    // every block. The static forms also take a null pool (-1, false).
    static int GetSlotNumber(const SlotPool *pool, const void *slot);
    static bool IsInPool(const SlotPool *pool, const void *slot) { return GetSlotNumber(pool, slot) >= 0; }
    int GetSlotNumber(const void *slot) const { return GetSlotNumber(this, slot); }
    void *GetSlot(int number);
    void *GetAllocatedSlot(int n);
    void CleanupExpandedSlotPools();

    unsigned char *GetSlots() { return reinterpret_cast<unsigned char *>(this) + HeaderSize(); }
    const unsigned char *GetSlots() const { return reinterpret_cast<const unsigned char *>(this) + HeaderSize(); }
    static constexpr int HeaderSize();

    bool IsInPool(const void *slot) const { return IsInPool(this, slot); }
    const char *GetName() const { return DebugName; }
    bool IsFull() const { return NumAllocatedSlots == TotalNumSlots; }
    bool IsEmpty() const { return NumAllocatedSlots == 0; }
    bool HasOverflowed() const { return NextSlotPool != nullptr; }
    int CountFreeSlots() const { return TotalNumSlots - NumAllocatedSlots; }
    int CountAllocatedSlots() const { return NumAllocatedSlots; }
    int CountTotalSlots() const { return TotalNumSlots; }
    int CountMostAllocatedSlots() const { return MostNumAllocatedSlots; }
    void SetFlag(SlotPoolFlags flag) { Flags = SlotPoolFlags(Flags | flag); }
    void ClearFlag(SlotPoolFlags flag) { Flags = SlotPoolFlags(Flags & ~flag); }
    SlotPoolFlags GetFlags() const { return Flags; }

  private:
    SlotPoolEntry *SlotAt(int i) { return reinterpret_cast<SlotPoolEntry *>(GetSlots() + i * SlotSize); }
    void RemoveFreeSlotsIn(SlotPool *block);
};

// The header is 48 bytes on the console; here it holds native pointers, so slots start after the
// header rounded up to 16 bytes.
constexpr int SlotPool::HeaderSize()
{
    return (sizeof(SlotPool) + 15) & ~15;
}

class SlotPoolManager
{
  public:
    int Initialized;
    bTList<SlotPool> SlotPoolList;

    SlotPoolManager();
    SlotPool *NewSlotPool(int slotSize, int numSlots, const char *name, int allocFlags);
    void DeleteSlotPool(SlotPool *pool);
    void CleanupExpandedSlotPools();
};

extern SlotPoolManager TheSlotPoolManager;

SlotPool *bNewSlotPool(int slotSize, int numSlots, const char *name, int allocFlags);
void bDeleteSlotPool(SlotPool *pool);
inline void *bMalloc(SlotPool *pool)
{
    return pool->FastMalloc();
}
inline void *bOMalloc(SlotPool *pool)
{
    return pool->Malloc();
}
inline void bFree(SlotPool *pool, void *slot)
{
    pool->Free(slot);
}
inline bool bIsSlotPoolFull(SlotPool *pool)
{
    return pool->TotalNumSlots == pool->NumAllocatedSlots;
}
inline int bCountFreeSlots(SlotPool *pool)
{
    return pool->TotalNumSlots - pool->NumAllocatedSlots;
}
inline int bCountTotalSlots(SlotPool *pool)
{
    return pool->TotalNumSlots;
}
