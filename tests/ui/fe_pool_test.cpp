/*
 * Tests the memory half of the front-end library, from single slots up to the engine's own pool.
 * The slot tests begin with one node of 32 slots and go on to FEMultiPool, which keeps a separate
 * pool for each block size. The ObjectPool tests work on the static pools of FEKeyNode and
 * FEScript, which other code shares, so they must leave them empty. The last allocation tests
 * steer FEngMalloc through the global FEngMemoryPoolNumber, which has to be back at -1 when they
 * end.
 */
#include "base/memory_pool.h"
#include "ui/fe_memory.h"
#include "ui/fe_pool.h"
#include "ui/fe_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fe_pool_test
{
// A pool number served by an outside allocator whose largest free block the test sets.
struct ProbePool
{
    static inline int largest = 0;
    static inline int lastFlags = -1;
    static inline int calls = 0;
    alignas(16) static inline unsigned char memory[2048];

    static void *Malloc(void *, int, const char *, int, int flags)
    {
        lastFlags = flags;
        ++calls;
        // Every call returns the same buffer, so a test can hold only one block from this pool at
        // a time.
        return memory;
    }
    static void Free(void *, void *) {}
    static int Largest(void *) { return largest; }
};

// Puts ProbePool behind a free pool number and makes that number the engine pool for the length of
// one test.
class FEngMallocTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mPool = bGetFreeMemoryPoolNum();
        // Pool 0 is the main pool, so only a number above it can be taken over.
        ASSERT_GT(mPool, 0);
        mInfo = {"probe",
                 nullptr,
                 ProbePool::memory,
                 static_cast<int>(sizeof(ProbePool::memory)),
                 &ProbePool::Malloc,
                 &ProbePool::Free,
                 &ProbePool::Largest,
                 &ProbePool::Largest};
        bSetMemoryPoolOverrideInfo(mPool, &mInfo);
        ProbePool::calls = 0;
        FEngMemoryPoolNumber = mPool;
    }
    void TearDown() override
    {
        // Both settings must be undone: the override points at mInfo, which dies with the fixture,
        // and the InitFEngMemoryPool test requires -1 at its start.
        FEngMemoryPoolNumber = -1;
        bSetMemoryPoolOverrideInfo(mPool, nullptr);
    }
    int mPool = -1;
    MemoryPoolOverrideInfo mInfo{};
};
} // namespace fe_pool_test

using namespace fe_pool_test;

TEST(FESlotNode, HandsOutTheFirstClearSlot)
{
    FESlotNode node;
    node.SlotSize = 16;
    node.pData = static_cast<uint8_t *>(FEngMalloc(FE_SLOTS_PER_NODE * 16, nullptr, 0));
    std::vector<void *> slots;
    // Ten slots are enough to spill into the second byte of the mask, which covers eight slots per
    // byte.
    for (int i = 0; i < 10; ++i)
        slots.push_back(node.AllocBlock());
    EXPECT_EQ(slots[9], node.pData + 9 * 16);
    node.FreeBlock(slots[8]); // slots 0-7 and 9 in use
    EXPECT_EQ(node.SlotMask[0], 0xFF);
    // The lowest bit stands for the lowest slot: slot 8 is bit 0, now clear, and slot 9 is bit 1,
    // which gives 0x02.
    EXPECT_EQ(node.SlotMask[1], 0x02);
    EXPECT_EQ(node.AllocBlock(), node.pData + 8 * 16);
    // Slot 9 is still taken, so the search passes over it to slot 10.
    EXPECT_EQ(node.AllocBlock(), node.pData + 10 * 16);
    node.FreeBlock(slots[3]);
    node.FreeBlock(slots[3]); // twice: the second is ignored
    // 10 taken, 1 freed, 2 taken again and slot 3 freed make 10. Counting the repeated free as
    // well would give 9.
    EXPECT_EQ(node.SlotsUsed, 10);
    while (node.SlotsUsed < FE_SLOTS_PER_NODE)
        ASSERT_NE(node.AllocBlock(), nullptr);
    // A full node returns null and does not grow; adding nodes is the job of the pool above it.
    EXPECT_EQ(node.AllocBlock(), nullptr);
}

TEST(FEMultiPool, GrowsByNodesAtTheHeadAndReleasesEmptyNodesAndPools)
{
    FEMultiPool pool;
    EXPECT_EQ(pool.Alloc(0), nullptr);
    std::vector<void *> blocks;
    for (int i = 0; i < FE_SLOTS_PER_NODE + 1; ++i)
        blocks.push_back(pool.Alloc(68));
    void *other = pool.Alloc(84);
    ASSERT_EQ(pool.Pools.GetNumElements(), 2u);
    // New pools go in at the head, so the one for 68 bytes, made first, is now the tail.
    auto *pool68 = static_cast<FESlotPool *>(pool.Pools.GetTail());
    ASSERT_EQ(pool68->SlotSize, 68u);
    ASSERT_EQ(pool68->Slots.GetNumElements(), 2u);
    // The 33rd block comes from a second node, placed first.
    auto *head = static_cast<FESlotNode *>(pool68->Slots.GetHead());
    EXPECT_TRUE(head->Contains(blocks.back()));
    EXPECT_EQ(head->SlotsUsed, 1);

    int foreign = 0;
    // The pool for one size reports an address it does not hold by returning false, while
    // FEMultiPool drops it without a word, as it does null.
    EXPECT_FALSE(pool68->Free(&foreign));
    pool.Free(&foreign);
    pool.Free(nullptr);

    pool.Free(blocks.back()); // the node's last slot: the node goes
    blocks.pop_back();
    EXPECT_EQ(pool68->Slots.GetNumElements(), 1u);
    for (void *block : blocks)
        pool.Free(block); // the size's last block: its pool goes
    // The pool for 68 bytes has been released by now, so pool68 must not be used from here on.
    ASSERT_EQ(pool.Pools.GetNumElements(), 1u);
    EXPECT_EQ(static_cast<FESlotPool *>(pool.Pools.GetHead())->SlotSize, 84u);
    pool.Free(other);
    EXPECT_TRUE(pool.Pools.IsListEmpty());
}

TEST(ObjectPool, KeyNodesComeInBlocksOf256ReleasedWithTheirLast)
{
    ObjectPool<FEKeyNode, 256> &pool = FEKeyNode::NodePool;
    // The pool is static, so key nodes left over from another test would shift every count below.
    ASSERT_EQ(pool.Pools.GetNumElements(), 0u) << "a test left key nodes behind";
    std::vector<FEKeyNode *> keys;
    for (int i = 0; i < 256; ++i)
        keys.push_back(new FEKeyNode);
    ASSERT_EQ(pool.Pools.GetNumElements(), 1u);
    auto *first = static_cast<FEPoolNode<FEKeyNode, 256> *>(pool.Pools.GetHead());
    EXPECT_EQ(keys[0], first->Object(0)); // handed out in array order
    EXPECT_EQ(keys[255], first->Object(255));
    EXPECT_EQ(first->Used, 256);

    FEKeyNode *extra = new FEKeyNode; // the 257th: a new block, placed first
    ASSERT_EQ(pool.Pools.GetNumElements(), 2u);
    auto *second = static_cast<FEPoolNode<FEKeyNode, 256> *>(pool.Pools.GetHead());
    EXPECT_EQ(extra, second->Object(0));

    for (FEKeyNode *key : keys)
        delete key; // the whole first block is free again: it goes
    EXPECT_EQ(pool.Pools.GetNumElements(), 1u);
    // The released block was the tail, so the head is untouched. From here on first points at
    // freed memory.
    EXPECT_EQ(pool.Pools.GetHead(), second);
    delete extra;
    EXPECT_EQ(pool.Pools.GetNumElements(), 0u);
}

TEST(ObjectPool, FreeSingleDestroysAndReusesTheObject)
{
    ObjectPool<FEScript, 32> &pool = FEScript::NodePool;
    FEScript *script = pool.AllocSingle();
    script->SetName("Fade");
    script->SetTrackCount(2);
    pool.FreeSingle(script); // the name and tracks go with the destructor
    FEScript *again = pool.AllocSingle();
    EXPECT_EQ(again, script);
    // The old script had a name and two tracks; finding neither shows that the object was built
    // anew and not just handed back.
    EXPECT_EQ(again->pName, nullptr);
    EXPECT_EQ(again->TrackCount, 0u);
    int foreign = 0;
    pool.Release(&foreign); // no block holds it: ignored
    pool.FreeSingle(again);
    EXPECT_EQ(pool.Pools.GetNumElements(), 0u);
}

TEST_F(FEngMallocTest, TakesTheEnginePoolOnlyAboveSizePlus64)
{
    // The comparison is strict: 1000 + 64 = 1064 is not enough and falls back to the main pool,
    // while 1065 below is just enough.
    ProbePool::largest = 1064;
    void *fromMain = FEngMalloc(1000, __FILE__, __LINE__);
    ASSERT_NE(fromMain, nullptr);
    EXPECT_EQ(bGetMallocPool(fromMain), 0);
    EXPECT_EQ(ProbePool::calls, 0);
    bFree(fromMain);

    ProbePool::largest = 1065;
    void *fromEngine = FEngMalloc(1000, __FILE__, __LINE__);
    EXPECT_EQ(fromEngine, ProbePool::memory);
    EXPECT_EQ(ProbePool::calls, 1);
    // The flags carry the pool number in their low bits and the alignment further up, so each is
    // masked out separately.
    EXPECT_EQ(ProbePool::lastFlags & MEMORY_POOL_NUM_MASK, mPool);
    // Aligned for 8-byte pointers on this host.
    EXPECT_GE((ProbePool::lastFlags >> ALLOC_ALIGNMENT_SHIFT) & ALLOC_FIELD_MASK, 8);
    bFree(fromEngine);
}

TEST(FEngMemoryPool, InitTakesAFreePoolOfItsSizeOnce)
{
    ASSERT_EQ(FEngMemoryPoolNumber, -1);
    // Only -1 means not set up. With 0 the call leaves everything alone and allocates no memory.
    FEngMemoryPoolNumber = 0; // the engine pool switched off
    InitFEngMemoryPool();
    EXPECT_EQ(FEngMemoryPoolNumber, 0);
    EXPECT_EQ(pFEngMemoryPoolMemory, nullptr);

    FEngMemoryPoolNumber = -1;
    InitFEngMemoryPool();
    const int pool = FEngMemoryPoolNumber;
    ASSERT_GT(pool, 0);
    EXPECT_EQ(bGetMemoryPoolNum("FEngMemoryPool"), pool);
    // The engine pool's own memory is a block from the main pool, which is why it is released with
    // bFree at the end.
    EXPECT_EQ(bGetMallocPool(pFEngMemoryPoolMemory), 0);
    EXPECT_GE(bGetMallocSize(pFEngMemoryPoolMemory), 390000);
    InitFEngMemoryPool(); // set up already: kept
    EXPECT_EQ(FEngMemoryPoolNumber, pool);

    void *p = FEngMalloc(1000, nullptr, 0);
    EXPECT_EQ(bGetMallocPool(p), pool);
    bFree(p);

    // The order matters: the pool is closed before the memory under it is freed, and the globals
    // are then reset so that later tests start from -1.
    bCloseMemoryPool(pool);
    bFree(pFEngMemoryPoolMemory);
    pFEngMemoryPoolMemory = nullptr;
    FEngMemoryPoolNumber = -1;
}

TEST(FEngMath, SqrtIsZeroAtAndBelowItsFloor)
{
    struct Case
    {
        float x, root;
    };
    // The case 5e-11 lies below the floor: its true root is about 7e-6, more than the tolerance,
    // so only a result forced to zero passes. 1e-6 lies above the floor and gets a real root.
    for (const Case &c : {Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{5e-11f, 0.0f}, Case{4.0f, 2.0f},
                          Case{2.0f, 1.41421356f}, Case{1e-6f, 1e-3f}})
        EXPECT_NEAR(FEngSqrt(c.x), c.root, 1e-6f) << c.x;
    // Angles are in radians: 1.5707963 is half of pi. The tolerance is wider than for the root.
    EXPECT_NEAR(FEngACos(0.0f), 1.5707963f, 1e-3f);
    EXPECT_NEAR(FEngACos(1.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(FEngSin(1.5707963f), 1.0f, 1e-3f);
}
