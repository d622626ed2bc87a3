/*
 * Checks a pool of fixed-size slots that grows by linking further blocks behind the first one.
 * bMalloc takes only slots that are already free, while bOMalloc may expand the pool and returns
 * zeroed memory. SlotPool::Malloc takes several slots at once as a linked chain. Slot numbers run
 * on across the blocks, and cleanup hands back expansion blocks that have no slot in use. The last
 * test replaces the memory source to make an expansion fail.
 */
#include "base/memory_pool.h"
#include "base/slot_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct PoolFixture
{
    SlotPool *pool;
    PoolFixture(int slotSize, int numSlots) : pool(bNewSlotPool(slotSize, numSlots, "test pool", MAIN_MEMORY_POOL)) {}
    ~PoolFixture() { bDeleteSlotPool(pool); }
    // The first block is included, so a pool that never grew gives 1.
    int Blocks() const
    {
        int n = 0;
        for (SlotPool *b = pool; b; b = b->NextSlotPool)
            ++n;
        return n;
    }
    // Index 0 is the first block. There is no end check, so i must be below Blocks().
    SlotPool *Block(int i) const
    {
        SlotPool *b = pool;
        while (i-- > 0)
            b = b->NextSlotPool;
        return b;
    }
};
} // namespace

TEST(SlotPool, GrowsByAQuarterOfTheFirstBlockPlusOne)
{
    PoolFixture f(12, 256);
    ASSERT_NE(f.pool, nullptr);
    EXPECT_EQ(f.pool->SlotSize, 12);
    std::vector<void *> slots;
    for (int i = 0; i < 256; ++i)
        slots.push_back(bOMalloc(f.pool));
    EXPECT_TRUE(bIsSlotPoolFull(f.pool));
    EXPECT_EQ(bMalloc(f.pool), nullptr); // the fast path never grows
    for (int expansion = 1; expansion <= 3; ++expansion)
    {
        void *slot = bOMalloc(f.pool);
        ASSERT_NE(slot, nullptr);
        // Growth is measured from the first block and not from the current total: 256 / 4 + 1 = 65
        // each time.
        EXPECT_EQ(bCountTotalSlots(f.pool), 256 + 65 * expansion);
        EXPECT_EQ(f.Block(expansion)->NumSlots, 65);
        // The new block's slots come first, in address order.
        EXPECT_EQ(slot, f.Block(expansion)->GetSlots());
        EXPECT_EQ(bOMalloc(f.pool), f.Block(expansion)->GetSlots() + 12);
        // Takes the remaining 63 slots, so that the next round starts with a full pool and has to
        // expand.
        for (int i = 2; i < 65; ++i)
            bOMalloc(f.pool);
        EXPECT_TRUE(bIsSlotPoolFull(f.pool));
    }
    EXPECT_EQ(f.pool->CountMostAllocatedSlots(), 256 + 3 * 65);
}

TEST(SlotPool, SizesFlagsAndZeroFill)
{
    PoolFixture rounded(10, 4);
    EXPECT_EQ(rounded.pool->SlotSize, 12);
    // Unlike bNewSlotPool, which rounds 10 up to 12, this call keeps the slot size it is given.
    SlotPool *direct = SlotPool::NewSlotPool(10, 4, "direct", MAIN_MEMORY_POOL);
    EXPECT_EQ(direct->SlotSize, 10);
    EXPECT_EQ(direct->GetFlags(), 15);
    SlotPool::DeleteSlotPool(direct);
    // A slot too small for the free-list link is refused; one word is enough.
    EXPECT_EQ(SlotPool::NewSlotPool(3, 4, "tiny", MAIN_MEMORY_POOL), nullptr);
    SlotPool *word = SlotPool::NewSlotPool(4, 4, "word", MAIN_MEMORY_POOL);
    ASSERT_NE(word, nullptr);
    SlotPool::DeleteSlotPool(word);

    PoolFixture none(8, 0);
    EXPECT_TRUE(bIsSlotPoolFull(none.pool));
    // With the flag set bOMalloc could expand even an empty pool, so it is cleared to get the
    // refusal.
    none.pool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    EXPECT_EQ(bOMalloc(none.pool), nullptr);

    PoolFixture f(16, 2);
    unsigned char *a = static_cast<unsigned char *>(bOMalloc(f.pool));
    memset(a, 0xAB, 16);
    bFree(f.pool, a);
    EXPECT_EQ(bMalloc(f.pool), a); // last in, first out; the fast path keeps the contents
    EXPECT_EQ(a[15], 0xAB);
    bFree(f.pool, a);
    EXPECT_EQ(bOMalloc(f.pool), a);
    // All 16 bytes are checked, which covers both the 0xAB fill and the link that the free list
    // kept in the slot.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], 0) << i;
}

TEST(SlotPool, ChainAllocationExpandsByCountWhenLarger)
{
    PoolFixture f(8, 8);
    void *last = nullptr;
    // The slots come back linked through their entries, with the final one stored in last and its
    // link null.
    void *first = f.pool->Malloc(5, &last);
    ASSERT_NE(first, nullptr);
    int n = 0;
    void *end = nullptr;
    for (SlotPoolEntry *e = static_cast<SlotPoolEntry *>(first); e; e = e->GetNext())
    {
        ++n;
        end = e;
    }
    EXPECT_EQ(n, 5);
    EXPECT_EQ(end, last);
    EXPECT_EQ(f.pool->NumAllocatedSlots, 5);

    // Exactly the 3 free: no expansion.
    void *three = f.pool->Malloc(3, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(f.Blocks(), 1);
    for (SlotPoolEntry *e = static_cast<SlotPoolEntry *>(three); e;)
    {
        // The link must be read before the slot is freed, because the free list reuses that memory
        // for its own link.
        SlotPoolEntry *next = e->GetNext();
        bFree(f.pool, e);
        e = next;
    }

    // 10 more than the 3 free, and more than 8 / 4 + 1: one expansion of 10.
    ASSERT_NE(f.pool->Malloc(10, nullptr), nullptr);
    EXPECT_EQ(f.Blocks(), 2);
    EXPECT_EQ(f.Block(1)->NumSlots, 10);
    // The 10 slots match the size of the new block, and the count of free slots is still 3
    // afterwards.
    EXPECT_EQ(bCountFreeSlots(f.pool), 3);
    EXPECT_EQ(f.pool->Malloc(0, nullptr), nullptr);
    f.pool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    // Four slots are wanted and three are free. Without expansion the request fails as a whole and
    // takes none of them.
    EXPECT_EQ(f.pool->Malloc(4, nullptr), nullptr);
    EXPECT_EQ(bCountFreeSlots(f.pool), 3);
}

TEST(SlotPool, SlotNumbersAcrossBlocks)
{
    PoolFixture f(12, 8);
    unsigned char *slots = f.pool->GetSlots();
    // A pointer inside a slot counts for that slot: 5 * 12 + 7 = 67, and 67 / 12 gives 5.
    EXPECT_EQ(f.pool->GetSlotNumber(slots + 5 * 12 + 7), 5);
    EXPECT_EQ(f.pool->GetSlotNumber(slots - 4), -1); // inside the header
    EXPECT_EQ(f.pool->GetSlotNumber(slots + 8 * 12), -1); // just past the last slot
    int outside = 0;
    EXPECT_EQ(f.pool->GetSlotNumber(&outside), -1);
    EXPECT_EQ(f.pool->GetSlot(8), nullptr);
    EXPECT_EQ(f.pool->GetSlot(-1), nullptr);

    std::vector<void *> taken;
    for (int i = 0; i < 9; ++i)
        taken.push_back(bOMalloc(f.pool)); // the ninth expands by 3
    EXPECT_EQ(f.pool->GetSlotNumber(taken[8]), 8);
    // Numbers 0 to 7 lie in the first block, so 9 is the second slot of the next one, 12 bytes in.
    EXPECT_EQ(f.pool->GetSlot(9), f.Block(1)->GetSlots() + 12);
    bFree(f.pool, taken[0]);
    bFree(f.pool, taken[3]);
    // Only slots in use are counted. With 0 and 3 freed, the live ones are 1, 2, 4, 5, 6, 7 and 8,
    // so index 2 means slot 4 and index 7 finds nothing.
    EXPECT_EQ(f.pool->GetAllocatedSlot(0), taken[1]);
    EXPECT_EQ(f.pool->GetAllocatedSlot(2), taken[4]);
    EXPECT_EQ(f.pool->GetAllocatedSlot(6), taken[8]);
    EXPECT_EQ(f.pool->GetAllocatedSlot(7), nullptr);
}

TEST(SlotPool, NullPoolHoldsNoSlot)
{
    PoolFixture f(12, 8);
    void *slot = bOMalloc(f.pool);
    EXPECT_EQ(SlotPool::GetSlotNumber(nullptr, slot), -1);
    EXPECT_FALSE(SlotPool::IsInPool(nullptr, slot));
    EXPECT_EQ(SlotPool::GetSlotNumber(f.pool, slot), 0);
    EXPECT_TRUE(SlotPool::IsInPool(f.pool, slot));
    bFree(f.pool, slot);
}

TEST(SlotPool, CleanupFreesOnlyWhollyFreeExpansions)
{
    PoolFixture f(8, 4);
    std::vector<void *> taken;
    for (int i = 0; i < 4 + 2 + 2; ++i) // first block, then two expansions of 2
        taken.push_back(bOMalloc(f.pool));
    ASSERT_EQ(f.Blocks(), 3);
    SlotPool *second = f.Block(1);
    SlotPool *third = f.Block(2);
    EXPECT_EQ(f.pool->GetSlotNumber(taken[4]), 4);
    // Free everything but one slot of the second block.
    for (void *p : taken)
    {
        // Slot 4 is the first of the second block, which keeps that whole block alive.
        if (p != taken[4])
            bFree(f.pool, p);
    }
    TheSlotPoolManager.CleanupExpandedSlotPools();
    ASSERT_EQ(f.Blocks(), 2);
    EXPECT_EQ(f.Block(1), second);
    EXPECT_EQ(bCountTotalSlots(f.pool), 6);
    EXPECT_EQ(bCountFreeSlots(f.pool), 5);
    // No free-list link may still lead into the released block; such a slot would belong to no
    // block and give -1.
    for (SlotPoolEntry *e = f.pool->FreeSlots; e; e = e->GetNext())
        EXPECT_GE(f.pool->GetSlotNumber(e), 0);
    (void)third;

    bFree(f.pool, taken[4]);
    f.pool->CleanupExpandedSlotPools();
    EXPECT_EQ(f.Blocks(), 1); // the first block always stays
    EXPECT_EQ(bCountTotalSlots(f.pool), 4);
    std::vector<void *> again;
    // bMalloc never grows the pool, so exactly the four slots of the first block can be had.
    for (int i = 0; i < 4; ++i)
        again.push_back(bMalloc(f.pool));
    EXPECT_EQ(bMalloc(f.pool), nullptr);
    for (void *p : again)
        EXPECT_GE(f.pool->GetSlotNumber(p), 0);
}

TEST(SlotPool, ManagerListsPools)
{
    PoolFixture a(8, 1);
    PoolFixture b(8, 1);
    EXPECT_TRUE(TheSlotPoolManager.SlotPoolList.IsInList(a.pool));
    EXPECT_EQ(TheSlotPoolManager.SlotPoolList.GetTail(), b.pool);
    // A pool made directly through SlotPool is not entered in the manager's list.
    SlotPool *unlisted = SlotPool::NewSlotPool(8, 1, "unlisted", MAIN_MEMORY_POOL);
    int before = TheSlotPoolManager.SlotPoolList.CountElements();
    bDeleteSlotPool(unlisted); // never listed: the list is left alone
    EXPECT_EQ(TheSlotPoolManager.SlotPoolList.CountElements(), before);
}

namespace
{
// A pool number whose outside allocator serves one block from pool 0, then has nothing more.
int gOverrideBlocksLeft = 0;
// The counter is tested before it drops, so a start value of 1 serves one call, and later calls
// get null.
void *OneBlockMalloc(void *, int size, const char *, int, int)
{
    return gOverrideBlocksLeft-- > 0 ? bMalloc(size, MAIN_MEMORY_POOL) : nullptr;
}
// Memory came from pool 0 through bMalloc, so it goes back through the plain bFree.
void PoolZeroFree(void *, void *pointer)
{
    bFree(pointer);
}
int NothingFree(void *)
{
    return 0;
}
} // namespace

TEST(SlotPool, FailedExpansionLeavesThePoolAsItWas)
{
    constexpr int kPool = 9;
    MemoryPoolOverrideInfo info = {"one block",    nullptr,      nullptr,     0,
                                   OneBlockMalloc, PoolZeroFree, NothingFree, NothingFree};
    // The override must be in place before the pool is created, since creation uses up the single
    // block.
    bSetMemoryPoolOverrideInfo(kPool, &info);
    gOverrideBlocksLeft = 1;
    SlotPool *pool = bNewSlotPool(8, 2, "starved", kPool);
    ASSERT_NE(pool, nullptr);
    void *a = bOMalloc(pool);
    void *b = bOMalloc(pool);
    EXPECT_EQ(bOMalloc(pool), nullptr);
    EXPECT_EQ(pool->Malloc(3, nullptr), nullptr);
    EXPECT_EQ(bCountTotalSlots(pool), 2);
    EXPECT_EQ(pool->NextSlotPool, nullptr);
    bFree(pool, a);
    bFree(pool, b);
    // The pool is deleted while the override is still set, so that its block can go back through
    // PoolZeroFree.
    bDeleteSlotPool(pool);
    bSetMemoryPoolOverrideInfo(kPool, nullptr);
}
