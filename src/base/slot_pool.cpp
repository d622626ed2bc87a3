/*
 * Carves memory blocks into equal slots and keeps the unused ones on a linked list threaded
 * through the slots themselves. Allocation pops the head of that list and release pushes onto it.
 * When the list runs short and the flags permit, a further block is chained on and its slots are
 * put in front. The first block's header holds the free list and the counts for the whole chain,
 * so callers work through that block. The manager rounds slot sizes, lists the pools and frees a
 * pool with all its blocks.
 */
#include "base/slot_pool.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"

#include <cstring>

SlotPoolManager TheSlotPoolManager;

namespace
{
constexpr int kAllNewPoolFlags = SLOTPOOL_FLAG_OVERFLOW_IF_FULL | SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY |
                                 SLOTPOOL_FLAG_WARN_IF_OVERFLOW | SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE;

// Words 0 .. SlotSize / 4 - 1 from word `first` on.
void ZeroWords(void *slot, int slotSize, int first)
{
    // With first = 1 the link in word 0 survives: a 12-byte slot has bytes 4 to 11 cleared, a
    // 4-byte slot nothing.
    int words = slotSize / 4;
    if (words > first)
        memset(static_cast<unsigned char *>(slot) + first * 4, 0, size_t(words - first) * 4);
}
} // namespace

SlotPool *SlotPool::NewSlotPool(int slotSize, int numSlots, const char *name, int allocFlags)
{
    // A slot must hold the free-list link; sizes that would overflow the block are refused.
    if (numSlots < 0 || (numSlots > 0 && slotSize < int(sizeof(SlotPoolEntry))))
        return nullptr;
    // Computed in 64 bits, so a large product is seen and refused instead of wrapping before the
    // check.
    long long bytes = HeaderSize() + (long long)slotSize * numSlots;
    if (bytes > 0x7FFFFFFF)
        return nullptr;
    SlotPool *pool = static_cast<SlotPool *>(bMalloc(int(bytes), allocFlags));
    if (!pool)
        return nullptr;
    // Not listed until the manager links it.
    pool->Next = nullptr;
    pool->Prev = nullptr;
    pool->SlotSize = slotSize;
    pool->MemoryPool = allocFlags;
    pool->DebugName = name;
    pool->TotalNumSlots = numSlots;
    pool->NumSlots = numSlots;
    pool->Flags = SlotPoolFlags(kAllNewPoolFlags);
    pool->MostNumAllocatedSlots = 0;
    pool->FreeSlots = nullptr;
    pool->NextSlotPool = nullptr;
    pool->NumAllocatedSlots = 0;
    pool->FlushSlotPool();
    return pool;
}

void SlotPool::DeleteSlotPool(SlotPool *pool)
{
    if (pool)
        bFree(static_cast<void *>(pool));
}

void SlotPool::FlushSlotPool()
{
    for (SlotPool *block = this; block; block = block->NextSlotPool)
    {
        // Links the slots in address order, so a new pool of three hands out slots 0, 1 and 2 in
        // turn.
        for (int i = 0; i < block->NumSlots; ++i)
            block->SlotAt(i)->SetNext(i + 1 < block->NumSlots ? block->SlotAt(i + 1) : nullptr);
        block->FreeSlots = block->NumSlots > 0 ? block->SlotAt(0) : nullptr;
    }
    NumAllocatedSlots = 0;
}

bool SlotPool::ExpandSlotPool(int numSlots)
{
    SlotPool *block = NewSlotPool(SlotSize, numSlots, DebugName, MemoryPool);
    if (!block)
        return false;
    block->Flags = Flags;
    SlotPool *last = this;
    while (last->NextSlotPool)
        last = last->NextSlotPool;
    last->NextSlotPool = block;
    // The new block's last slot links to the old free list and its first becomes the head. With 0
    // slots there is no last slot to link.
    if (numSlots > 0)
    {
        block->SlotAt(numSlots - 1)->SetNext(FreeSlots);
        FreeSlots = block->SlotAt(0);
    }
    // The slots now belong to the first block's list, so the new block must not offer them a
    // second time.
    block->FreeSlots = nullptr;
    TotalNumSlots += numSlots;
    return true;
}

void *SlotPool::FastMalloc()
{
    SlotPoolEntry *slot = FreeSlots;
    if (!slot)
        return nullptr;
    FreeSlots = slot->GetNext();
    if (++NumAllocatedSlots > MostNumAllocatedSlots)
        MostNumAllocatedSlots = NumAllocatedSlots;
    return slot;
}

void *SlotPool::Malloc()
{
    // Growth is based on the first block alone and so stays constant: a pool of 10 slots adds 3
    // each time. If the block cannot be had, the list stays empty and FastMalloc returns null.
    if (!FreeSlots && (Flags & SLOTPOOL_FLAG_OVERFLOW_IF_FULL))
        ExpandSlotPool(NumSlots / 4 + 1);
    void *slot = FastMalloc();
    if (slot && (Flags & SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY))
        ZeroWords(slot, SlotSize, 0);
    return slot;
}

// The link overwrites the slot's first 4 bytes at once, and the slot is the next one handed out.
// The slot must not be null and must come from this pool's chain.
void SlotPool::Free(void *slot)
{
    SlotPoolEntry *entry = static_cast<SlotPoolEntry *>(slot);
    entry->SetNext(FreeSlots);
    FreeSlots = entry;
    --NumAllocatedSlots;
}

void *SlotPool::Malloc(int count, void **lastOut)
{
    if (count <= 0)
        return nullptr;
    if (TotalNumSlots - NumAllocatedSlots < count)
    {
        if (!(Flags & SLOTPOOL_FLAG_OVERFLOW_IF_FULL))
            return nullptr;
        // The new block covers the full count even if some slots are free: with 8 slots, 2 of them
        // free, a request for 5 adds max(5, 3) = 5.
        int grow = NumSlots / 4 + 1;
        if (!ExpandSlotPool(count > grow ? count : grow))
            return nullptr;
    }
    SlotPoolEntry *first = FreeSlots;
    SlotPoolEntry *last = first;
    for (int i = 1; last && i < count; ++i)
        last = last->GetNext();
    // A list that ends before count slots fails here, before a link or a counter has changed.
    if (!last)
        return nullptr;
    FreeSlots = last->GetNext();
    last->SetNext(nullptr);
    if (lastOut)
        *lastOut = last;
    NumAllocatedSlots += count;
    if (NumAllocatedSlots > MostNumAllocatedSlots)
        MostNumAllocatedSlots = NumAllocatedSlots;
    if (Flags & SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY)
    {
        // Word 0 is the link to the next slot of the chain.
        for (SlotPoolEntry *s = first; s; s = s->GetNext())
            ZeroWords(s, SlotSize, 1);
    }
    return first;
}

int SlotPool::GetSlotNumber(const SlotPool *pool, const void *slot)
{
    const unsigned char *p = static_cast<const unsigned char *>(slot);
    int base = 0;
    for (const SlotPool *block = pool; block; block = block->NextSlotPool)
    {
        // A pointer before the slots (in the header) belongs to no slot.
        const unsigned char *slots = block->GetSlots();
        if (p >= slots && block->SlotSize > 0)
        {
            // Division maps any byte of a slot to its index, and an index past the block moves on
            // to the next. With blocks of 8 and 3 slots, the second slot of the expansion is
            // number 8 + 1 = 9.
            long long i = (p - slots) / block->SlotSize;
            if (i < block->NumSlots)
                return base + int(i);
        }
        base += block->NumSlots;
    }
    return -1;
}

void *SlotPool::GetSlot(int number)
{
    if (number < 0 || number >= TotalNumSlots)
        return nullptr;
    for (SlotPool *block = this; block; block = block->NextSlotPool)
    {
        if (number < block->NumSlots)
            return block->SlotAt(number);
        number -= block->NumSlots;
    }
    return nullptr;
}

// Finds the n-th slot in use, counted from 0 in slot-number order, by marking all slots and then
// clearing those on the free list. Needs a temporary map of one byte per slot and returns null if
// that cannot be allocated.
void *SlotPool::GetAllocatedSlot(int n)
{
    if (n < 0 || n >= NumAllocatedSlots || TotalNumSlots <= 0)
        return nullptr;
    unsigned char *map = static_cast<unsigned char *>(bMalloc(TotalNumSlots, MAIN_MEMORY_POOL));
    if (!map)
        return nullptr;
    memset(map, 1, size_t(TotalNumSlots));
    for (SlotPoolEntry *e = FreeSlots; e; e = e->GetNext())
    {
        int number = GetSlotNumber(e);
        if (number >= 0)
            map[number] = 0;
    }
    void *found = nullptr;
    for (int i = 0; i < TotalNumSlots; ++i)
    {
        // n falls only at slots in use: with slots 1 and 3 of 5 free, n = 2 passes 0 and 2 and
        // finds slot 4.
        if (map[i] && n-- == 0)
        {
            found = GetSlot(i);
            break;
        }
    }
    bFree(static_cast<void *>(map));
    return found;
}

// Unlinks the free slots lying in block. It has to run while the block still exists, because the
// links are stored in its slots.
void SlotPool::RemoveFreeSlotsIn(SlotPool *block)
{
    const unsigned char *start = block->GetSlots();
    const unsigned char *end = start + (long long)block->NumSlots * block->SlotSize;
    SlotPoolEntry *prev = nullptr;
    for (SlotPoolEntry *e = FreeSlots; e;)
    {
        SlotPoolEntry *next = e->GetNext();
        const unsigned char *p = reinterpret_cast<const unsigned char *>(e);
        if (p >= start && p < end)
        {
            if (prev)
                prev->SetNext(next);
            else
                FreeSlots = next;
        }
        else
        {
            // Only a kept entry becomes prev, so a run of removed slots is bridged by a single
            // link.
            prev = e;
        }
        e = next;
    }
}

void SlotPool::CleanupExpandedSlotPools()
{
    if (!NextSlotPool)
        return;
    // Each expansion block's NumAllocatedSlots serves as the count of its slots not on the free list.
    for (SlotPool *block = NextSlotPool; block; block = block->NextSlotPool)
        block->NumAllocatedSlots = block->NumSlots;
    for (SlotPoolEntry *e = FreeSlots; e; e = e->GetNext())
    {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(e);
        for (SlotPool *block = NextSlotPool; block; block = block->NextSlotPool)
        {
            const unsigned char *start = block->GetSlots();
            if (p >= start && p < start + (long long)block->NumSlots * block->SlotSize)
            {
                --block->NumAllocatedSlots;
                break;
            }
        }
    }
    SlotPool *prev = this;
    for (SlotPool *block = NextSlotPool; block;)
    {
        SlotPool *next = block->NextSlotPool;
        // A block of 3 slots with all 3 on the free list has counted down to 0 and is given back;
        // with 2 there, 1 is in use and the block stays. The first block is never a candidate.
        if (block->NumAllocatedSlots == 0)
        {
            RemoveFreeSlotsIn(block);
            TotalNumSlots -= block->NumSlots;
            prev->NextSlotPool = next;
            DeleteSlotPool(block);
        }
        else
        {
            // The count was borrowed for this pass only; allocations are counted in the first
            // block.
            block->NumAllocatedSlots = 0;
            prev = block;
        }
        block = next;
    }
}

SlotPoolManager::SlotPoolManager()
{
    Initialized = 1;
    SlotPoolList.InitList();
}

SlotPool *SlotPoolManager::NewSlotPool(int slotSize, int numSlots, const char *name, int allocFlags)
{
    // Rounds the slot size up to a multiple of 4, so 10 becomes 12 and 1 becomes 4, enough for the
    // link.
    SlotPool *pool = SlotPool::NewSlotPool((slotSize + 3) & ~3, numSlots, name, allocFlags);
    if (pool && Initialized == 1)
        SlotPoolList.AddTail(pool);
    return pool;
}

void SlotPoolManager::DeleteSlotPool(SlotPool *pool)
{
    if (!pool)
        return;
    // A pool made before the manager was constructed was never listed (its links are null).
    if (Initialized && pool->Next)
        SlotPoolList.Remove(pool);
    // The report reads the free list and slot numbers, so it must precede the freeing of the
    // blocks.
    if ((pool->Flags & SLOTPOOL_FLAG_WARN_IF_NONEMPTY_DELETE) && pool->NumAllocatedSlots > 0)
    {
        void *slot = pool->GetAllocatedSlot(0);
        bReleasePrintf("SlotPool %s deleted with %d slots in use, first is slot %d\n",
                       pool->DebugName ? pool->DebugName : "", pool->NumAllocatedSlots, pool->GetSlotNumber(slot));
    }
    for (SlotPool *block = pool; block;)
    {
        // The chain link lies in the block about to be freed, so it is read first.
        SlotPool *next = block->NextSlotPool;
        SlotPool::DeleteSlotPool(block);
        block = next;
    }
}

void SlotPoolManager::CleanupExpandedSlotPools()
{
    for (SlotPool *pool = SlotPoolList.GetHead(); !SlotPoolList.EndOfList(pool); pool = pool->GetNext())
        pool->CleanupExpandedSlotPools();
}

SlotPool *bNewSlotPool(int slotSize, int numSlots, const char *name, int allocFlags)
{
    return TheSlotPoolManager.NewSlotPool(slotSize, numSlots, name, allocFlags);
}

void bDeleteSlotPool(SlotPool *pool)
{
    TheSlotPoolManager.DeleteSlotPool(pool);
}
