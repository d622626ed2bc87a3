/*
 * Exercises the car loader's memory pool: making room in it, compacting it and changing its size.
 * Cars enter through Load and LoadAll. Unload only releases a loaded car, and
 * UnloadUnallocatedRideInfos(0) then frees its blocks and raises MayNeedDefragmentation, the
 * request that DefragmentPool acts on and clears. Some tests instead punch holes with their own
 * bMalloc and bFree calls and raise that request by hand. The loader, the pool number,
 * DefragmentParams and gDefragFixer are globals, so the tests also check that a run leaves them
 * reset.
 */
#include "cars/car_loader_defrag.h"
#include "cars/car_loader_entry.h"

#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "render/defrag_fixer.h"
#include "render/models.h"
#include "render/solids.h"
#include "render/texture.h"
#include "support/car_loader_fixture.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using testsupport::CarLoaderTest;

constexpr int kAligned128 = 0x2000;

unsigned int H(const char *name)
{
    return bStringHash(name);
}

uintptr_t Addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Returns null for an empty pool. Taking blocks[0] relies on the allocations being listed from the
// lowest address up, which the first-fit test below confirms for three blocks.
void *LowestBlock(int pool)
{
    void *blocks[kMaxDefragmentAllocations];
    return bMemoryGetAllocations(pool, blocks, kMaxDefragmentAllocations) > 0 ? blocks[0] : nullptr;
}

TEST_F(CarLoaderTest, WithNothingToFreeTheSpaceCannotBeMade)
{
    testsupport::ReportLog log;
    RideInfo ride = Ride(CARTYPE_RACER00);
    const int handle = TheCarLoader.Load(&ride);
    // Twice the whole pool can never fit, so the call has to run out of things to free. The only
    // car is still in use and may not be evicted.
    EXPECT_FALSE(TheCarLoader.MakeSpaceInCarMemoryPool(2 * kCarPool, 0, false));
    EXPECT_NE(log.Text().find("nothing more can be freed"), std::string::npos) << log.Text();
    EXPECT_NE(TheCarLoader.FindLoadedRideInfo(handle), nullptr) << "a car in use stays";
    EXPECT_TRUE(TheCarLoader.MakeSpaceInPool(kCarPool / 2)) << "a borrower's size that fits";
}

TEST_F(CarLoaderTest, EmptyingTheCacheKeepsTheCarsInUse)
{
    RideInfo first = Ride(CARTYPE_RACER00), second = Ride(CARTYPE_RACER02);
    const int a = TheCarLoader.Load(&first);
    const int b = TheCarLoader.Load(&second);
    ASSERT_TRUE(LoadAll());
    // Unloading only turns the first car into a cached one; the call after it is what frees its
    // memory and leaves the hole.
    TheCarLoader.Unload(a);
    TheCarLoader.UnloadUnallocatedRideInfos(0);
    EXPECT_EQ(TheCarLoader.FindLoadedRideInfo(a), nullptr);
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, 1);
    EXPECT_TRUE(TheCarLoader.IsLoaded(b));
    EXPECT_EQ(TheCarLoader.MayNeedDefragmentation, 1);
}

TEST_F(CarLoaderTest, DefragmentingSlidesBlocksDownAndFixesPointersIntoThem)
{
    RideInfo first = Ride(CARTYPE_RACER00), second = Ride(CARTYPE_RACER02);
    const int a = TheCarLoader.Load(&first);
    // Loading the first car completely before the second is queued puts its blocks lower in the
    // pool, so freeing it later opens a hole beneath the second car.
    ASSERT_TRUE(LoadAll());
    const int b = TheCarLoader.Load(&second);
    ASSERT_TRUE(LoadAll());
    // After the compaction, before and body serve only as old addresses to compare with; the
    // memory they point to has been given up and must not be read through them.
    TextureInfo *before = GetTextureInfo(H("RACER02_SKIN1"), 0, 0);
    eSolid *body = eFindSolid(H("RACER02_BODY_A"));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(body, nullptr);
    // One entry names a streamed texture, the other holds a pointer into the moved geometry.
    eReplacementTextureTable table[2] = {};
    table[0].hOldNameHash = H("GENERIC_SKIN");
    table[0].hNewNameHash = H("RACER02_SKIN1");
    table[0].pTextureInfo = before;
    table[1].hOldNameHash = H("GENERIC_BODY");
    table[1].hNewNameHash = H("RACER02_BODY_A");
    // The cast stores a geometry address in a texture field. The entry then stands for any
    // registered pointer into a block that moves.
    table[1].pTextureInfo = reinterpret_cast<TextureInfo *>(body);
    ASSERT_TRUE(AddReplacementTextureTableFixup(table, 2));

    TheCarLoader.Unload(a);
    TheCarLoader.UnloadUnallocatedRideInfos(0);
    ASSERT_GT(TheCarLoader.MayNeedDefragmentation, 0);
    EXPECT_TRUE(TheCarLoader.DefragmentPool());

    TextureInfo *after = GetTextureInfo(H("RACER02_SKIN1"), 0, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_LT(Addr(after), Addr(before)) << "the texture's block slid down into the hole";
    // The two entries end differently: the texture entry drops its pointer and waits for a lookup
    // by name, while the geometry entry is shifted to the new address.
    EXPECT_TRUE(table[0].IsUnresolved()) << "a texture that unloaded for the move is found again by name";
    eSolid *moved = eFindSolid(H("RACER02_BODY_A"));
    ASSERT_NE(moved, nullptr);
    EXPECT_LT(Addr(moved), Addr(body));
    EXPECT_STREQ(moved->Name, "RACER02_BODY_A");
    EXPECT_EQ(Addr(table[1].pTextureInfo.Get()), Addr(moved)) << "the pointer followed through the fixer";
    EXPECT_TRUE(TheCarLoader.IsLoaded(b));
    EXPECT_EQ(TheCarLoader.MayNeedDefragmentation, 0);
    EXPECT_EQ(gDefragFixer.NumRanges, 0) << "cleared after use";
    EXPECT_EQ(DefragmentParams.NumCopyStorage, 0);
    EXPECT_EQ(DefragmentParams.pNewAllocation, nullptr);
    // The result is false here because no request is pending. A run that finds a request but
    // nothing to move returns true, as the next test shows.
    EXPECT_FALSE(TheCarLoader.DefragmentPool()) << "nothing freed since";
    // The table lives in this stack frame, so its registration must not outlast the test.
    RemoveReplacementTextureTableFixup(table);
}

TEST_F(CarLoaderTest, TheCarsPoolGivesFirstFitFromTheBottomAligned)
{
    // The destinations of a compaction are found by probing, which relies on this.
    const int pool = CarLoaderMemoryPoolNumber;
    void *x = bMalloc(1000, pool | kAligned128);
    void *y = bMalloc(1000, pool | kAligned128);
    void *z = bMalloc(1000, pool | kAligned128);
    for (void *p : {x, y, z})
        EXPECT_EQ(Addr(p) % 128, 0u);
    EXPECT_LT(Addr(x), Addr(y));
    EXPECT_LT(Addr(y), Addr(z));
    EXPECT_EQ(LowestBlock(pool), x);
    bFree(y);
    // The 128 bytes fit the 1000-byte hole left by y, so first fit returns exactly y's address and
    // not the free space above z.
    void *probe = bMalloc(128, pool | kAligned128);
    EXPECT_EQ(probe, y) << "the lowest hole that fits";
    bFree(probe);
    void *top = bMalloc(128, pool | kAligned128 | ALLOC_FLAG_TOP);
    EXPECT_GT(Addr(top), Addr(z)) << "the top flag means higher addresses";
    bFree(top);

    // A block no owner claims stays where it is; one below the lowest hole is never asked.
    TheCarLoader.MayNeedDefragmentation = 1;
    // The hole between x and z is still there afterwards: z has no owner that could be told of a
    // new address, so it may not move.
    EXPECT_TRUE(TheCarLoader.DefragmentPool());
    EXPECT_EQ(LowestBlock(pool), x);
    void *blocks[4];
    ASSERT_EQ(bMemoryGetAllocations(pool, blocks, 4), 2);
    EXPECT_EQ(blocks[1], z);
    EXPECT_EQ(TheCarLoader.MayNeedDefragmentation, 0);
    bFree(x);
    bFree(z);

    // With nothing above the lowest free place nothing moves, and the request is cleared.
    void *only = bMalloc(1000, pool | kAligned128);
    // Starting from 3 shows that one run clears the request to 0 and does not count it down by
    // one.
    TheCarLoader.MayNeedDefragmentation = 3;
    EXPECT_TRUE(TheCarLoader.DefragmentPool());
    EXPECT_EQ(LowestBlock(pool), only);
    EXPECT_EQ(TheCarLoader.MayNeedDefragmentation, 0);
    bFree(only);
}

TEST_F(CarLoaderTest, DefragmentingWithoutEnoughLentMemoryMovesNothing)
{
    // A block larger than what the lending pools have free: the main pool and the track-
    // streaming pool are filled up to small fragments for the test.
    const int pool = CarLoaderMemoryPoolNumber;
    // The 64 KB block is taken first so that it lies below the big one; freeing it gives the
    // compaction a reason to move big.
    void *hole = bMalloc(64 * 1024, pool | kAligned128);
    void *big = bMalloc(kCarPool / 2, pool | kAligned128);
    ASSERT_NE(big, nullptr);
    bFree(hole);
    void *hogs[256];
    int numHogs = 0;
    // numHogs runs on across both lenders, so the 256 entries are shared between them. Each pass
    // takes a lender's largest free block, until none above 48 KB (49152 bytes) is left there.
    for (int lender : {MAIN_MEMORY_POOL, 7})
        while (numHogs < 256 && bLargestMalloc(lender) > 48 * 1024)
            hogs[numHogs++] = bMalloc(bLargestMalloc(lender), lender);
    TheCarLoader.MayNeedDefragmentation = 1;
    const bool ran = TheCarLoader.DefragmentPool();
    // The hogs go back before the checks, so the last DefragmentPool call runs with the lenders
    // refilled.
    for (int i = 0; i < numHogs; ++i)
        bFree(hogs[i]);
    EXPECT_FALSE(ran);
    EXPECT_EQ(LowestBlock(pool), big) << "nothing moved";
    // The request survives a failed run, which lets a later call try again once memory can be
    // lent.
    EXPECT_EQ(TheCarLoader.MayNeedDefragmentation, 1) << "still to do";
    EXPECT_EQ(DefragmentParams.NumCopyStorage, 0) << "what was lent went back";
    EXPECT_EQ(DefragmentParams.LargestAllocationSize, 0);
    bFree(big);
    EXPECT_TRUE(TheCarLoader.DefragmentPool()) << "the pool is empty: nothing to lend for";
}
TEST_F(CarLoaderTest, ABlockThatWouldNotFitItsHoleStays)
{
    // A small hole at the bottom, a borrowed block no owner claims above it, and a traffic car's
    // geometry above that, larger than the hole.
    const int pool = CarLoaderMemoryPoolNumber;
    void *small = bMalloc(200, pool | kAligned128);
    void *borrowed = bMalloc(1000, pool | kAligned128);
    RideInfo taxi = Ride(CARTYPE_TRAFTAXI);
    const int handle = TheCarLoader.Load(&taxi);
    ASSERT_TRUE(LoadAll());
    void *geometry = TheCarLoader.FindLoadedRideInfo(handle)->TheLoadedCar.pLoadedSolidPack->pResourceFile->pFirstChunk;
    ASSERT_GT(Addr(geometry), Addr(borrowed));
    // A 200-byte request rounded up to a multiple of 128 is 256 bytes, so geometry of more than
    // 400 bytes cannot go into the hole that small leaves.
    ASSERT_GT(bGetMallocSize(geometry), 400);
    bFree(small);
    TheCarLoader.MayNeedDefragmentation = 1;
    EXPECT_TRUE(TheCarLoader.DefragmentPool());
    // The address is read again through the resource file, because that pointer is the one a move
    // has to update.
    EXPECT_EQ(TheCarLoader.FindLoadedRideInfo(handle)->TheLoadedCar.pLoadedSolidPack->pResourceFile->pFirstChunk,
              geometry);
    EXPECT_NE(eFindSolid(H("TRAFTAXI_BODY_A")), nullptr);
    EXPECT_EQ(LowestBlock(pool), borrowed);

    // Once the borrowed block goes, the geometry slides down through its resource file.
    bFree(borrowed);
    TheCarLoader.MayNeedDefragmentation = 1;
    EXPECT_TRUE(TheCarLoader.DefragmentPool());
    void *moved = TheCarLoader.FindLoadedRideInfo(handle)->TheLoadedCar.pLoadedSolidPack->pResourceFile->pFirstChunk;
    EXPECT_LT(Addr(moved), Addr(geometry));
    eSolid *body = eFindSolid(H("TRAFTAXI_BODY_A"));
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->Name, "TRAFTAXI_BODY_A");
    EXPECT_TRUE(TheCarLoader.IsLoaded(handle));
}

TEST_F(CarLoaderTest, ABorrowedBlockKeepsThePoolOpen)
{
    testsupport::ReportLog log;
    ASSERT_TRUE(TheCarLoader.MakeSpaceInPool(4096));
    const int pool = CarLoaderMemoryPoolNumber;
    void *borrowed = bMalloc(4096, pool);
    // Resizing means closing the pool and opening another, which would pull the memory from under
    // the borrowed block. The call therefore leaves both number and size alone and reports the one
    // block it found.
    TheCarLoader.SetMemoryPoolSize(2 * kCarPool);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, pool);
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, kCarPool);
    EXPECT_NE(log.Text().find("1 blocks still in"), std::string::npos) << log.Text();
    bFree(borrowed);
    TheCarLoader.SetMemoryPoolSize(2 * kCarPool);
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, 2 * kCarPool);
    // Only a valid number is asked for, since the reopened pool need not get its old one.
    EXPECT_GE(CarLoaderMemoryPoolNumber, 0);
}
} // namespace
