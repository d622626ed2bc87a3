/*
 * Tests how TSMemoryPool places, splits, merges and refuses blocks, both through its own methods
 * and through the global bMalloc and bFree with the pool's number. A test builds the pool with
 * Make, usually carves a known pattern with Layout, then checks addresses, free amounts and node
 * counts. Positions are counted in granules of G bytes from the pool's base, so expected results
 * can be read off the layout.
 */
#include "track/ts_memory_pool.h"

#include "base/memory_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kPool = 7;
constexpr int G = TS_MEMORY_POOL_GRANULARITY;

// A TSMemoryPool serving pool 7 over a 128-aligned block of the main pool.
class TSMemoryPoolTest : public testing::Test
{
  protected:
    void Make(int granules)
    {
        mRegion = bMalloc(granules * G, MAIN_MEMORY_POOL | 0x2000);
        mBase = reinterpret_cast<uintptr_t>(mRegion);
        mPool = std::make_unique<TSMemoryPool>(mBase, granules * G, "Track Streaming", kPool);
    }
    // The pool goes before the region it manages. Once it is destroyed, slot 7 of the pool table
    // must no longer hold its override.
    void TearDown() override
    {
        mPool.reset();
        if (mRegion)
            bFree(mRegion);
        EXPECT_EQ(MemoryPoolInfoTable[kPool].OverrideInfo, nullptr);
    }
    uintptr_t At(int granule) const { return mBase + uintptr_t(granule) * G; }
    int GranuleOf(const void *p) const { return static_cast<int>((reinterpret_cast<uintptr_t>(p) - mBase) / G); }
    // Free blocks occupy nodes as well as allocated ones, so a fresh pool already uses one.
    int NodesInUse() { return TS_MEMORY_POOL_NUM_NODES - mPool->CountUnusedNodes(); }
    // Carves the pool from the bottom into blocks of the given granule counts, then frees the
    // blocks whose index is listed.
    void Layout(const std::vector<int> &granules, const std::vector<int> &holes)
    {
        std::vector<uintptr_t> blocks;
        // The fourth argument picks the bottom end, so the blocks lie back to back in list order.
        // Counts {3, 2, 3} start at granules 0, 3 and 5, and what is left over stays one free
        // block on top.
        for (int n : granules)
            blocks.push_back(mPool->Malloc(n * G, "block", false, true, 0));
        for (int i : holes)
            mPool->Free(blocks[size_t(i)]);
    }

    void *mRegion = nullptr;
    uintptr_t mBase = 0;
    std::unique_ptr<TSMemoryPool> mPool;
};

TEST_F(TSMemoryPoolTest, SizesRoundUpTo128Bytes)
{
    Make(16);
    struct Case
    {
        int request;
        int taken;
    };
    // A request of 0 still takes a whole granule and gets a real address; a negative one is
    // refused with 0.
    for (Case c : {Case{1, 128}, Case{128, 128}, Case{129, 256}, Case{0, 128}})
    {
        const int before = mPool->GetAmountFree();
        const uintptr_t block = mPool->Malloc(c.request, "r", false, true, 0);
        ASSERT_NE(block, 0u) << c.request;
        EXPECT_EQ(before - mPool->GetAmountFree(), c.taken) << c.request;
        EXPECT_EQ(block % G, 0u);
        mPool->Free(block);
    }
    EXPECT_EQ(mPool->Malloc(-1, "negative", false, true, 0), 0u);
}

// Free blocks of 2, 2 and 6 granules at granules 3, 8 and 14 of a 20-granule pool.
TEST_F(TSMemoryPoolTest, PlacementFollowsTheFlags)
{
    struct Case
    {
        const char *what;
        int flags;
        int granules;
        int expected; // granule of the block
    };
    // Without 0x40 the block is cut from the top end of the chosen free block: three granules out
    // of the six at 14 start at 14 + 6 - 3 = 17. With 0x80 the two-granule blocks at 3 and 8 tie,
    // and the lower one wins, giving granule 4 from its top.
    const Case cases[] = {
        {"no flags: top end of the highest block that fits", 0, 1, 19},
        {"from bottom: start of the lowest block", 0x40, 1, 3},
        {"best fit: top end of the tightest block, lower on a tie", 0x80, 1, 4},
        {"best fit from bottom: start of the tightest block", 0xC0, 1, 3},
        {"best fit when only the large block fits", 0x80, 3, 17},
        {"from bottom skips blocks too small", 0x40, 3, 14},
    };
    for (const Case &c : cases)
    {
        // Each case gets a fresh pool, so an earlier placement can't shift a later one.
        Make(20);
        Layout({3, 2, 3, 2, 4}, {1, 3});
        void *p = bMalloc(c.granules * G, kPool | c.flags);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(GranuleOf(p), c.expected) << c.what;
        mPool.reset();
        bFree(mRegion);
        // Cleared so that TearDown doesn't free the last region a second time.
        mRegion = nullptr;
    }
}

TEST_F(TSMemoryPoolTest, ExactFitConsumesTheFreeNode)
{
    Make(20);
    Layout({3, 2, 15}, {1});
    EXPECT_EQ(NodesInUse(), 3);
    const uintptr_t block = mPool->Malloc(2 * G, "exact", false, false, 0);
    EXPECT_EQ(block, At(3));
    // The free node becomes the allocated one; a split would have raised the count to four.
    EXPECT_EQ(NodesInUse(), 3);
    EXPECT_EQ(mPool->GetFirstFreeNode(), nullptr);
    EXPECT_EQ(mPool->GetAmountFree(), 0);
}

TEST_F(TSMemoryPoolTest, FreeingBetweenTwoFreeBlocksMergesThemAll)
{
    Make(20);
    Layout({3, 2, 3, 2, 10}, {1, 3});
    const int spare = mPool->CountUnusedNodes();
    mPool->Free(At(5));
    // Three neighbouring free nodes (2 + 3 + 2 granules) collapse into one, which hands two nodes
    // back.
    EXPECT_EQ(mPool->CountUnusedNodes(), spare + 2);
    TSMemoryNode *merged = mPool->GetFirstFreeNode();
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->Address, At(3));
    EXPECT_EQ(merged->Size, 7 * G);
    EXPECT_EQ(mPool->GetNextFreeNode(true, merged), nullptr);
    EXPECT_EQ(mPool->GetLargestFreeBlock(), 7 * G);
    EXPECT_EQ(mPool->GetAmountFree(), 7 * G);
}

TEST_F(TSMemoryPoolTest, FreeOfAnAddressThatStartsNoAllocatedBlockChangesNothing)
{
    Make(20);
    Layout({3, 2, 15}, {1});
    const int amount = mPool->GetAmountFree();
    const int spare = mPool->CountUnusedNodes();
    mPool->Free(At(3));     // already free
    mPool->Free(At(1));     // inside a block
    mPool->Free(At(0) + 4); // not a block start
    EXPECT_EQ(mPool->GetAmountFree(), amount);
    EXPECT_EQ(mPool->CountUnusedNodes(), spare);
}

TEST_F(TSMemoryPoolTest, AlignmentOffsetPointsPastABoundaryAndFreesTheBlock)
{
    Make(16);
    // The offset sits in the flags shifted left by 17, and the mask keeps multiples of 4. The
    // returned pointer is 64 bytes past a boundary, not at the block's start, yet bFree must still
    // release the whole block.
    void *p = bMalloc(100, kPool | 0x2000 | ((64 << 17) & 0x3FF80000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % G, 64u);
    EXPECT_EQ(mPool->GetAmountFree(), 14 * G); // 100 + 128 takes two granules
    bFree(p);
    EXPECT_EQ(mPool->GetAmountFree(), 16 * G);
    EXPECT_EQ(mPool->GetFirstAllocatedNode(), nullptr);

    // An offset of a full granule lands on a boundary again. One step more, 132, is refused and
    // takes no memory.
    void *whole = bMalloc(100, kPool | ((128 << 17) & 0x3FF80000));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole) % G, 0u);
    bFree(whole);
    EXPECT_EQ(mPool->GetAmountFree(), 16 * G);

    EXPECT_EQ(bMalloc(100, kPool | ((132 << 17) & 0x3FF80000)), nullptr);
    EXPECT_EQ(mPool->GetAmountFree(), 16 * G);
}

TEST_F(TSMemoryPoolTest, LargestFreeBlockIsRecountedAfterTheLargestIsCut)
{
    Make(20);
    Layout({3, 2, 3, 5, 7}, {1, 3});
    EXPECT_EQ(mPool->GetLargestFreeBlock(), 5 * G);
    EXPECT_EQ(bLargestMalloc(kPool), 5 * G);
    EXPECT_EQ(bCountFreeMemory(kPool), 7 * G);
    // Cutting 4 from the block of 5 leaves 1, so the largest is now the untouched block of 2.
    // Subtracting from the old maximum would wrongly give 1.
    ASSERT_NE(mPool->Malloc(4 * G, "cut", false, false, 0), 0u);
    EXPECT_EQ(mPool->GetLargestFreeBlock(), 2 * G);
    EXPECT_EQ(bLargestMalloc(kPool), 2 * G);
}

TEST_F(TSMemoryPoolTest, TheNodeBeyond192IsRefused)
{
    Make(200);
    // Each small block splits one granule off the free block and needs one more node. 191 blocks
    // plus the remaining free block use all 192, with 9 granules still free, so the next refusal
    // comes from the nodes and not from lack of memory.
    for (int i = 0; i < TS_MEMORY_POOL_NUM_NODES - 1; ++i)
        ASSERT_NE(mPool->Malloc(1, "small", false, true, 0), 0u) << i;
    EXPECT_EQ(NodesInUse(), TS_MEMORY_POOL_NUM_NODES);
    const int amount = mPool->GetAmountFree();
    EXPECT_EQ(mPool->Malloc(1, "one too many", false, true, 0), 0u);
    EXPECT_EQ(mPool->Malloc(1, "one too many", false, false, 0), 0u);
    EXPECT_EQ(mPool->GetAmountFree(), amount);
    // A request that takes the whole free block needs no further node.
    EXPECT_NE(mPool->Malloc(amount, "rest", false, true, 0), 0u);
    EXPECT_EQ(mPool->GetAmountFree(), 0);
}

TEST_F(TSMemoryPoolTest, AnAddressedRequestMustLieInsideOneFreeBlock)
{
    Make(20);
    Layout({3, 2, 15}, {1});
    // Granules 4 and 5 are asked for, but 5 belongs to the allocated block above.
    EXPECT_EQ(mPool->Malloc(2 * G, "over the edge", false, false, At(4)), 0u);
    EXPECT_EQ(mPool->Malloc(G, "unaligned", false, false, At(3) + 8), 0u);
    EXPECT_EQ(mPool->Malloc(G, "inside", false, false, At(4)), At(4));
    TSMemoryNode *below = mPool->GetFirstFreeNode();
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->Address, At(3));
    EXPECT_EQ(below->Size, G);
}

TEST_F(TSMemoryPoolTest, WalksRunBothWaysAndFilterByKind)
{
    Make(20);
    Layout({3, 2, 15}, {1});
    std::vector<int> forward;
    // True walks towards higher addresses and false towards lower ones; a null node starts the
    // walk at that end. GetNextNode visits free blocks too, while the allocated walk below steps
    // over granule 3.
    for (TSMemoryNode *n = mPool->GetFirstNode(); n; n = mPool->GetNextNode(true, n))
        forward.push_back(static_cast<int>((n->Address - mBase) / G));
    EXPECT_EQ(forward, (std::vector<int>{0, 3, 5}));
    TSMemoryNode *highest = mPool->GetNextAllocatedNode(false, nullptr);
    ASSERT_NE(highest, nullptr);
    EXPECT_EQ(highest->Address, At(5));
    EXPECT_STREQ(highest->DebugName, "block");
    TSMemoryNode *lower = mPool->GetNextAllocatedNode(false, highest);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->Address, At(0));
    EXPECT_EQ(mPool->GetNextAllocatedNode(false, lower), nullptr);
}

TEST_F(TSMemoryPoolTest, NamesAreCutTo31CharactersAndEmptiedOnFree)
{
    Make(4);
    const uintptr_t block = mPool->Malloc(G, "0123456789012345678901234567890123456789", false, true, 0);
    TSMemoryNode *node = mPool->GetFirstAllocatedNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->DebugName, "0123456789012345678901234567890");
    EXPECT_TRUE(mPool->IsUpdated());
    // Cleared first, so the flag seen next can only come from Free.
    mPool->ClearUpdated();
    mPool->Free(block);
    EXPECT_TRUE(mPool->IsUpdated());
    EXPECT_STREQ(mPool->GetFirstNode()->DebugName, "");
    // Freeing doesn't lower this number: it counts allocations made, not blocks still held.
    EXPECT_EQ(mPool->GetAllocationNumber(), 1);
}

// A borrower may open a base pool in a block (the gameplay's temporary pool does), whose free
// memory the sanitizer build marks unaddressable; after the pool is closed and the block given
// back, whoever is given that memory next may write all of it.
TEST_F(TSMemoryPoolTest, ABlockThatHeldAClosedPoolIsWholeForItsNextOwner)
{
    Make(64);
    const int size = 32 * G;
    const uintptr_t lent = mPool->Malloc(size, "lent", false, true, 0);
    ASSERT_NE(lent, 0u);
    const int number = bGetFreeMemoryPoolNum();
    ASSERT_GE(number, 0);
    bInitMemoryPool(number, reinterpret_cast<void *>(lent), size, "Borrowed");
    // The inner pool must be closed while the block is still lent, before its memory returns to
    // the outer pool.
    bCloseMemoryPool(number);
    mPool->Free(lent);
    const uintptr_t again = mPool->Malloc(size, "section", false, true, 0);
    // Both requests take the lowest fit, so the same address comes back and the write covers
    // exactly the memory the closed pool had used.
    ASSERT_EQ(again, lent);
    // A disc read fills a section's memory whole.
    memset(reinterpret_cast<void *>(again), 0x5A, static_cast<size_t>(size));
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(again)[size - 1], 0x5A);
}
} // namespace
