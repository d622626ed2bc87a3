/*
 * Exercises the pool allocator behind bMalloc and bFree: where a block lands, how frees merge,
 * what the counters say, and how overflow, override pools, threads and misuse are handled. Most
 * tests open a TestPool, which claims a free pool number, runs on a static region kept for that
 * number, and frees what it handed out before it closes. Closing a pool with live blocks stops the
 * program, so a block taken with bMalloc directly has to be freed by the test itself. The pool
 * table is shared by the whole process, so the tests of reserved, overridden and persistent pools
 * put its state back.
 */
#include "base/memory_pool.h"

#include "base/bprintf.h"
#include "host/asan.h"

#include <gtest/gtest.h>
#if HOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace memory_pool_test
{

namespace
{
constexpr int kRegionSize = 0x4000;
// Requests of the placement cases use 4-byte alignment, so no alignment gap hides the sizes.
constexpr int kAlign4 = 4 << ALLOC_ALIGNMENT_SHIFT;

uintptr_t Addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// A pool over a static region (static data lies below 4 GB like all game memory).
class TestPool
{
  public:
    // The offset moves the pool's start off the region's 16-byte alignment. It may be at most 64,
    // the slack that Region adds, or the pool would run into the next number's region.
    explicit TestPool(int offset = 0)
    {
        num = bGetFreeMemoryPoolNum();
        base = Region(num) + offset;
        bInitMemoryPool(num, base, kRegionSize, "Test Pool");
    }
    // Blocks still held go back first, because bCloseMemoryPool stops on a pool that has
    // allocations. Blocks that did not come from Alloc are unknown here.
    ~TestPool()
    {
        for (void *p : live)
            bFree(p);
        bCloseMemoryPool(num);
    }
    // The pool number is or-ed into the flags, so callers pass flags without one. The block is
    // recorded in live for the destructor.
    void *Alloc(int size, int flags = 0)
    {
        void *p = bMalloc(size, flags | num);
        live.push_back(p);
        return p;
    }
    // The pointer must come from this object's Alloc and still be held: erasing the end iterator,
    // which find returns for an unknown pointer, is undefined.
    void Free(void *p)
    {
        live.erase(std::find(live.begin(), live.end(), p));
        bFree(p);
    }
    // Carves consecutive blocks of exactly the given taken sizes from the start of the region,
    // the last one taking the rest, then frees the ones marked as holes.
    std::vector<uintptr_t> Holes(const std::vector<int> &holeSizes)
    {
        std::vector<uintptr_t> holes;
        std::vector<void *> toFree;
        for (int size : holeSizes)
        {
            // Taken sizes include the header, so it comes off the request: with a 20-byte header,
            // a hole of 64 is a request of 44. ALLOC_FLAG_TOP takes the lowest address, so the
            // blocks follow one another upwards from the region start.
            toFree.push_back(Alloc(size - ALLOCATION_HEADER_SIZE, ALLOC_FLAG_TOP | kAlign4));
            holes.push_back(Addr(toFree.back()) - ALLOCATION_HEADER_SIZE);
            // Stays allocated, so that neighbouring holes cannot merge once they are freed.
            Alloc(16 - ALLOCATION_HEADER_SIZE + 4, ALLOC_FLAG_TOP | kAlign4); // separator
        }
        // The remainder is taken too, which leaves the holes as the only free blocks a later
        // request can choose from.
        int rest = MemoryPools[num]->GetLargestFreeBlock();
        Alloc(rest - ALLOCATION_HEADER_SIZE, ALLOC_FLAG_TOP | kAlign4);
        // Freed only after all carving is done, otherwise a later Alloc above could land in an
        // earlier hole.
        for (void *p : toFree)
            Free(p);
        return holes;
    }
    // Walks the circular list until it is back at the sentinel, which lives in the MemoryPool
    // itself and is no free block. The records lie at the start of the free memory they describe,
    // so a record's address is the block's address.
    std::vector<std::pair<uintptr_t, int>> FreeList() const
    {
        std::vector<std::pair<uintptr_t, int>> blocks;
        const FreeBlock *sentinel = &MemoryPools[num]->FreeBlockList;
        for (const FreeBlock *b = sentinel->Next.Get(); b != sentinel; b = b->Next.Get())
            blocks.emplace_back(Addr(b), b->Size);
        return blocks;
    }

    int num;
    unsigned char *base;
    std::vector<void *> live;

    // One region per pool number, so that pools open at once never overlap.
    static unsigned char *Region(int pool)
    {
        // Each row is 16384 + 64 = 16448 bytes, a multiple of 16, so every region keeps the
        // 16-byte alignment of the array.
        alignas(16) static unsigned char regions[NUM_MEMORY_POOLS][kRegionSize + 64];
        return regions[pool];
    }
};

// The header sits directly before the caller's pointer. Alignment padding, if there is some, lies
// before the header and is counted in FrontPadding.
const AllocationHeader *HeaderOf(const void *p)
{
    return reinterpret_cast<const AllocationHeader *>(Addr(p) - ALLOCATION_HEADER_SIZE);
}

struct PlacementCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    std::vector<int> holes; // taken sizes of the free blocks, in address order
    int request;
    int flags;
    // Handed to bSetMemoryPoolTopDirection: when true, ALLOC_FLAG_TOP picks the high end and its
    // absence the low end.
    bool topMeansLargerAddress;
    int expectedHole;   // index of the hole the block comes from
    int expectedOffset; // block start minus hole start
    int expectedTakenSize;
};

// The taken size is the request rounded up to 4 plus the 20-byte header: 1 gives 24, 24 gives 44,
// 36 gives 56. A hole whose leftover would be 8 is passed over (64 - 56), while an exact fit or a
// leftover of 16 is accepted. A block cut from a hole's end starts at the leftover: 72 - 56 = 16,
// 64 - 44 = 20.
const PlacementCase kPlacementCases[] = {
    {"OneByteTakesTwentyFour", {64}, 1, ALLOC_FLAG_TOP, false, 0, 0, 24},
    {"LeftoverOfEightDisqualifies", {64, 56}, 36, ALLOC_FLAG_TOP, false, 1, 0, 56},
    {"ExactFitIsTaken", {56, 64}, 36, ALLOC_FLAG_TOP, false, 0, 0, 56},
    {"FirstFitTakesFirstCandidate", {96, 72, 72}, 36, ALLOC_FLAG_TOP, false, 0, 0, 56},
    {"BestFitTieTakesEarliest", {96, 72, 72}, 36, ALLOC_FLAG_TOP | ALLOC_FLAG_BEST_FIT, false, 1, 0, 56},
    {"BestFitTieFromTheTopTakesHighest", {96, 72, 72}, 36, ALLOC_FLAG_BEST_FIT, false, 2, 16, 56},
    {"TopTakesLowestAtItsStart", {64, 64}, 24, ALLOC_FLAG_TOP, false, 0, 0, 44},
    {"NoTopTakesHighestAtItsEnd", {64, 64}, 24, 0, false, 1, 20, 44},
    {"TopMeansLargerAddressSwapsTop", {64, 64}, 24, ALLOC_FLAG_TOP, true, 1, 20, 44},
    {"TopMeansLargerAddressSwapsNoTop", {64, 64}, 24, 0, true, 0, 0, 44},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class MemoryPoolPlacement : public testing::TestWithParam<PlacementCase>
{
};
} // namespace

TEST_P(MemoryPoolPlacement, TakesTheRightBlock)
{
    const PlacementCase &c = GetParam();
    TestPool pool;
    std::vector<uintptr_t> holes = pool.Holes(c.holes);
    // Has to come after Holes, which relies on ALLOC_FLAG_TOP meaning the lowest address to lay
    // the blocks out from the region start.
    bSetMemoryPoolTopDirection(pool.num, c.topMeansLargerAddress);
    void *p = pool.Alloc(c.request, c.flags | kAlign4);
    const AllocationHeader *header = HeaderOf(p);
    // Front padding belongs to the block, so it is subtracted from the header's address to get the
    // start that can be compared with a hole.
    uintptr_t blockStart = Addr(header) - header->FrontPadding;
    EXPECT_EQ(blockStart, holes[c.expectedHole] + c.expectedOffset);
    EXPECT_EQ(header->Size, c.expectedTakenSize);
    EXPECT_EQ(header->RequestedSize, c.request);
    EXPECT_EQ(header->MagicNumber, ALLOCATION_MAGIC);
    EXPECT_EQ(bGetMallocSize(p), c.request);
    EXPECT_EQ(bGetMallocPool(p), pool.num);
    bVerifyPoolIntegrity(pool.num);
}

// The generator returns the case's name, so a failing case can be picked by name in a test filter
// instead of by its index.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryPoolPlacement, testing::ValuesIn(kPlacementCases),
                         [](const testing::TestParamInfo<PlacementCase> &info) { return info.param.name; });

TEST(MemoryPool, AlignmentAndOffsetApplyToTheCallersPointer)
{
    // Starting 4 bytes off the region's alignment means that the pool cannot meet the alignments
    // by the luck of its start address.
    TestPool pool(4);
    for (int alignment : {16, 32, 128, 1024})
    {
        for (int offset : {0, 8, 12})
        {
            for (int top : {0, ALLOC_FLAG_TOP})
            {
                // The offset names the position inside the block that must be aligned, not the
                // block's start: with alignment 16 and offset 8 the pointer itself is 8 past a
                // multiple of 16.
                int flags = (alignment << ALLOC_ALIGNMENT_SHIFT) | (offset << ALLOC_OFFSET_SHIFT) | top;
                void *p = pool.Alloc(10, flags);
                EXPECT_EQ((Addr(p) + offset) % alignment, 0u) << alignment << " " << offset << " " << top;
                if (!top)
                {
                    EXPECT_EQ(HeaderOf(p)->FrontPadding, 0); // the gap sits behind the block
                }
            }
        }
    }
    bVerifyPoolIntegrity(pool.num);
}

TEST(MemoryPool, ThreeAdjacentFreesMergeInAnyOrder)
{
    // Starts sorted because next_permutation ends after the last order; from here the loop runs
    // through all six.
    std::vector<int> order = {0, 1, 2};
    do
    {
        TestPool pool;
        pool.Alloc(100, ALLOC_FLAG_TOP); // keeps the three away from the region start
        void *blocks[3];
        for (void *&b : blocks)
            b = pool.Alloc(60, ALLOC_FLAG_TOP);
        pool.Alloc(100, ALLOC_FLAG_TOP); // and from the free tail
        // The merged block must begin where the first block's padding begins, and its size must be
        // the sum of the three taken sizes, headers and padding included.
        uintptr_t start = Addr(blocks[0]) - ALLOCATION_HEADER_SIZE - HeaderOf(blocks[0])->FrontPadding;
        int total = 0;
        for (void *b : blocks)
            total += HeaderOf(b)->Size;
        // Counted while all three are still held. Since the outer neighbours stay allocated, the
        // three frees together may add exactly one entry.
        size_t freeBlocksBefore = pool.FreeList().size();
        for (int i : order)
            pool.Free(blocks[i]);
        auto freeList = pool.FreeList();
        ASSERT_EQ(freeList.size(), freeBlocksBefore + 1);
        EXPECT_TRUE(std::find(freeList.begin(), freeList.end(), std::make_pair(start, total)) != freeList.end());
        bVerifyPoolIntegrity(pool.num);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(MemoryPool, CountersFollowAllocationsAndFrees)
{
    TestPool pool;
    const int initialFree = bCountFreeMemory(pool.num);
    // The whole region is free at first, so the pool's own bookkeeping takes nothing from the
    // count.
    EXPECT_EQ(initialFree, kRegionSize);
    void *a = pool.Alloc(100);
    void *b = pool.Alloc(200);
    MemoryPool *mp = MemoryPools[pool.num];
    // The counters work in taken sizes, header and padding included, so 100 + 200 would be too
    // small to compare with.
    int taken = HeaderOf(a)->Size + HeaderOf(b)->Size;
    EXPECT_EQ(mp->NumAllocations, 2);
    EXPECT_EQ(mp->AmountAllocated, taken);
    EXPECT_EQ(bCountFreeMemory(pool.num), kRegionSize - taken);
    pool.Free(a);
    EXPECT_EQ(mp->NumAllocations, 1);
    // The total and the two extremes do not go back on a free: they still describe the moment when
    // both blocks were held.
    EXPECT_EQ(mp->TotalNumAllocations, 2);
    EXPECT_EQ(mp->MostAmountAllocated, taken);
    EXPECT_EQ(mp->LeastAmountFree, kRegionSize - taken);
    EXPECT_EQ(mp->AmountFree, kRegionSize - HeaderOf(b)->Size);
}

TEST(MemoryPool, LargestMallocLeavesRoomForHeaderAndAlignment)
{
    TestPool pool;
    pool.Holes({200});
    EXPECT_EQ(bLargestMalloc(pool.num), 0); // 200 - 92 - 128 < 0
    TestPool big;
    // Without an alignment in the flags 128 bytes are set aside, which gives 16384 - 92 - 128 =
    // 16164. The 1024 below replaces the 128, which gives 15268.
    EXPECT_EQ(bLargestMalloc(big.num), kRegionSize - 92 - 128);
    EXPECT_EQ(bLargestMalloc(big.num | (1024 << ALLOC_ALIGNMENT_SHIFT)), kRegionSize - 92 - 1024);
    EXPECT_EQ(bLargestMalloc(NUM_MEMORY_POOLS - 2), 0); // a closed pool
}

TEST(MemoryPool, OverflowMovesOnlyWhenTheOverflowPoolHasMoreRoom)
{
    TestPool own;
    TestPool overflow;
    bMemorySetOverflowPoolNumber(own.num, overflow.num);
    // Both pools are the same size and empty, so this is also the largest request that own can
    // serve.
    const int room = bLargestMalloc(overflow.num);
    void *stays = own.Alloc(room);
    EXPECT_EQ(bGetMallocPool(stays), own.num);
    // After the first block own has far too little left. The overflow pool's 16164 is one more
    // than this request of 16163, so the block is placed there.
    void *moves = own.Alloc(room - 1);
    EXPECT_EQ(bGetMallocPool(moves), overflow.num);
    // The block is listed in own.live but belongs to overflow, which is destroyed first. If it
    // were still held then, closing overflow would stop the program.
    own.Free(moves); // freed through its header's pool
    EXPECT_EQ(MemoryPools[overflow.num]->NumAllocations, 0);
}

namespace
{
struct FakeOverride
{
    std::vector<void *> freed;
    std::vector<int> requests;
    unsigned char memory[256];
};

// The first argument is the context pointer given in MemoryPoolOverrideInfo, here the
// FakeOverride. The same buffer is returned for every request, whatever its size; only the size is
// recorded.
void *FakeMalloc(void *pool, int size, const char *, int, int)
{
    auto *fake = static_cast<FakeOverride *>(pool);
    fake->requests.push_back(size);
    return fake->memory;
}
void FakeFree(void *pool, void *p)
{
    static_cast<FakeOverride *>(pool)->freed.push_back(p);
}
int FakeAmountFree(void *)
{
    return 1234;
}
int FakeLargest(void *)
{
    return 567;
}
} // namespace

TEST(MemoryPool, OverridePoolServesItsNumberAndItsRegion)
{
    TestPool open3;
    auto fake = std::make_unique<FakeOverride>();
    int overridden = bGetFreeMemoryPoolNum();
    // The override claims a region that also covers the open pool: its pointers stay the pool's.
    MemoryPoolOverrideInfo info{"Lendable",       fake.get(), TestPool::Region(open3.num),
                                kRegionSize + 64, FakeMalloc, FakeFree,
                                FakeAmountFree,   FakeLargest};
    bSetMemoryPoolOverrideInfo(overridden, &info);
    EXPECT_EQ(bGetFreeMemoryPoolNum(), overridden + 1);
    // Names are matched without regard to case, for an override as well as for an ordinary pool.
    EXPECT_EQ(bGetMemoryPoolNum("LENDABLE"), overridden);
    EXPECT_EQ(bGetMemoryPoolNum("test pool"), open3.num);
    EXPECT_EQ(bCountFreeMemory(overridden), 1234);
    EXPECT_EQ(bLargestMalloc(overridden), 567);
    EXPECT_EQ(bMalloc(40, overridden), fake->memory);
    ASSERT_EQ(fake->requests, std::vector<int>{40});

    // This address lies in both the open pool and the region claimed by the override. An empty
    // freed list and a count of zero show that the open pool took it back.
    void *inPool = open3.Alloc(32);
    open3.Free(inPool);
    EXPECT_TRUE(fake->freed.empty());
    EXPECT_EQ(MemoryPools[open3.num]->NumAllocations, 0);
    // Ends the override while info and fake still exist, and makes the number available to later
    // tests.
    bSetMemoryPoolOverrideInfo(overridden, nullptr);
}

TEST(MemoryPool, GetAllocationsInAddressOrder)
{
    TestPool pool;
    void *a = pool.Alloc(40, 0);              // high end
    void *b = pool.Alloc(40, ALLOC_FLAG_TOP); // low end
    // Blocks without ALLOC_FLAG_TOP are cut from the high end downwards, so c lies below a and the
    // address order is b, c, a. With room for two pointers the list stops after the two lowest.
    void *c = pool.Alloc(40, 0);
    void *found[2];
    ASSERT_EQ(bMemoryGetAllocations(pool.num, found, 2), 2);
    EXPECT_EQ(found[0], b);
    EXPECT_EQ(found[1], c);
    void *all[8];
    ASSERT_EQ(bMemoryGetAllocations(pool.num, all, 8), 3);
    EXPECT_EQ(all[2], a);
}

TEST(MemoryPool, PersistentPoolTakesTheLowestFreeNumber)
{
    // Creating the pool also points the shared persistent allocator at it, so the earlier number
    // is kept to be restored at the end.
    const int previous = TheMemoryPersistentAllocator.GetMemoryPool();
    int expected = bGetFreeMemoryPoolNum();
    int pool = bMemoryCreatePersistentPool(0x1000);
    EXPECT_EQ(pool, expected);
    EXPECT_EQ(bGetMemoryPoolNum("Persistent Pool"), pool);
    EXPECT_EQ(TheMemoryPersistentAllocator.GetMemoryPool(), pool);
    void *p = gMemoryPersistentAllocator->Alloc(64, nullptr);
    EXPECT_EQ(bGetMallocPool(p), pool);
    gMemoryPersistentAllocator->Free(p, 64);
    // Gives the pool, its memory and the allocator back as they were.
    void *memory = MemoryPools[pool]->InitialAddress;
    // The pool's memory is itself a block of another pool. Its address is read before the close,
    // and it is freed only after the close, when nothing uses it any more.
    bCloseMemoryPool(pool);
    bFree(memory);
    TheMemoryPersistentAllocator.SetMemoryPool(previous);
}

TEST(MemoryPool, AllocatorOptionsBecomeFlags)
{
    TestPool pool;
    bMemoryAllocator allocator;
    allocator.SetMemoryPool(pool.num);
    // The options form a chain through their last member: align leads to high, so passing align
    // applies both. The block has to be in the upper half and on a multiple of 256.
    JV::TagValuePair high{JV::ATT_ALLOC_HIGH, 0, nullptr};
    JV::TagValuePair align{JV::ATT_ALIGNMENT, 256, &high};
    void *low = allocator.Alloc(16, nullptr);
    void *aligned = allocator.Alloc(16, &align);
    EXPECT_LT(Addr(low), Addr(pool.base) + 64);                  // "top" by default
    EXPECT_GT(Addr(aligned), Addr(pool.base) + kRegionSize / 2); // high end
    EXPECT_EQ(Addr(aligned) % 256, 0u);
    allocator.Free(low, 16);
    allocator.Free(aligned, 16);
    // The count starts at 1 for the allocator itself, so AddRef gives 2 and Release brings it back
    // to 1.
    EXPECT_EQ(allocator.AddRef(), 2);
    EXPECT_EQ(allocator.Release(), 1);
}

TEST(MemoryPool, LastReleaseLeavesTheAllocatorAlive)
{
    TestPool pool;
    bMemoryAllocator allocator;
    allocator.SetMemoryPool(pool.num);
    // Called through the interface, as the core libraries call it.
    JV::Allocator::IAllocator *volatile shared = &allocator;
    // The allocator is a local object, so reaching zero must not delete it. The volatile pointer
    // keeps the compiler from assuming which object is behind it, so the calls go through the
    // virtual table.
    EXPECT_EQ(shared->Release(), 0);
    void *p = shared->Alloc(16, nullptr);
    EXPECT_EQ(bGetMallocPool(p), pool.num);
    shared->Free(p, 16);
    EXPECT_EQ(shared->AddRef(), 1);
}

// Allocations and frees on this thread while other threads check and list the pool: each
// header is complete by the time it is linked, so the checker never stops on a half-made one.
TEST(MemoryPool, ChecksOnAnotherThreadSeeOnlyCompleteHeaders)
{
    TestPool pool;
    std::atomic<bool> done{false};
    auto check = [&]
    {
        // The pointers are only listed and never read through, since the main thread may free
        // those blocks at any moment.
        void *pointers[8];
        while (!done.load())
        {
            bVerifyPoolIntegrity(pool.num);
            bMemoryGetAllocations(pool.num, pointers, 8);
        }
    };
    // Several checkers, so that one of them is often waiting on the pool's lock as it is let go.
    std::vector<std::thread> checkers;
    for (int i = 0; i < 3; ++i)
        checkers.emplace_back(check);
    // Taken with bMalloc and therefore not in pool.live; it is freed below once the checkers have
    // ended.
    void *kept = bMalloc(32, pool.num);
    for (int i = 0; i < 50000; ++i)
    {
        // Sizes run from 24 to 87 and the two ends of the pool alternate, so the free list changes
        // at both ends while it is being checked.
        void *p = bMalloc(24 + i % 64, pool.num | (i % 2 ? ALLOC_FLAG_TOP : 0));
        bFree(p);
    }
    // The checkers leave their loop only on this flag, and they must be joined before the pool
    // closes at the end of the test.
    done = true;
    for (std::thread &t : checkers)
        t.join();
    bFree(kept);
    EXPECT_EQ(MemoryPools[pool.num]->NumAllocations, 0);
}

// The thread that opened the pool and other threads allocate and free at once; each marks its
// blocks with its own byte and finds the marks intact when it frees them, so no block is handed
// to two threads and the lists stay whole.
TEST(MemoryPool, ThreadsAllocatingAtOnceNeverShareABlock)
{
    TestPool pool;
    std::atomic<int> faults{0};
    auto work = [&](unsigned char mark)
    {
        std::vector<std::pair<unsigned char *, int>> mine;
        for (int i = 0; i < 40000; ++i)
        {
            // Sizes run from 8 to 47 and the mark shifts the sequence, so the threads ask for
            // different sizes at the same step.
            const int size = 8 + (i * 7 + mark) % 40;
            auto *p = static_cast<unsigned char *>(bMalloc(size, pool.num | (i % 3 ? ALLOC_FLAG_TOP : 0)));
            std::fill(p, p + size, mark);
            mine.emplace_back(p, size);
            // At most nine blocks per thread are held at once, 27 over the three, which keeps the
            // demand well inside the 16 KB region.
            if (mine.size() > 8 || i % 5 == 0)
            {
                const size_t victim = (i * 13u) % mine.size();
                // Copies the pair, so q and qSize stay valid when the entry is erased.
                auto [q, qSize] = mine[victim];
                if (std::any_of(q, q + qSize, [mark](unsigned char c) { return c != mark; }))
                    ++faults;
                bFree(q);
                mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(victim));
            }
        }
        for (auto [q, qSize] : mine)
            bFree(q);
    };
    std::vector<std::thread> others;
    for (unsigned char mark = 1; mark <= 2; ++mark)
        others.emplace_back(work, mark);
    work(3);
    for (std::thread &t : others)
        t.join();
    // Read after the joins, so each thread has finished and freed its remaining blocks. The free
    // count must then be the full region again.
    EXPECT_EQ(faults.load(), 0);
    bVerifyPoolIntegrity(pool.num);
    EXPECT_EQ(MemoryPools[pool.num]->NumAllocations, 0);
    EXPECT_EQ(bCountFreeMemory(pool.num), kRegionSize);
}

TEST(MemoryPool, ReservedNumbersAreSkipped)
{
    int first = bGetFreeMemoryPoolNum();
    bReserveMemoryPool(first);
    EXPECT_EQ(bGetFreeMemoryPoolNum(), first + 1);
    // Cleared directly in the table, so the number is free again for later tests.
    MemoryPoolInfoTable[first].NumberReserved = false;
}

TEST(MemoryPool, NewAndDeleteServeFromPoolZeroBelowFourGigabytes)
{
    // Arrays of 1 to 64 ints, 4 to 256 bytes, each have to come from the main pool on a 16-byte
    // boundary.
    for (int i = 0; i < 64; ++i)
    {
        auto *p = new int[i + 1];
        EXPECT_LT(Addr(p), uintptr_t(1) << 32);
        EXPECT_EQ(bGetMallocPool(p), MAIN_MEMORY_POOL);
        EXPECT_EQ(Addr(p) % 16, 0u);
        delete[] p;
    }
    // Long enough not to fit into the string's internal buffer, so its text is allocated on the
    // heap.
    std::string text(1000, 'x');
    EXPECT_LT(Addr(text.data()), uintptr_t(1) << 32);
    EXPECT_NE(MemoryPools[MAIN_MEMORY_POOL], nullptr);
    EXPECT_STREQ(MemoryPools[MAIN_MEMORY_POOL]->pDebugName, "Main Pool");
    ASSERT_NE(MemoryPools[VIRTUAL_MEMORY_POOL], nullptr);
    EXPECT_EQ(Addr(MemoryPools[VIRTUAL_MEMORY_POOL]->InitialAddress), 0x7E000000u);
    EXPECT_EQ(MemoryPools[VIRTUAL_MEMORY_POOL]->InitialSize, 0x600000);
    void *vm = bMalloc(1000, GetVirtualMemoryAllocParams());
    EXPECT_EQ(bGetMallocPool(vm), VIRTUAL_MEMORY_POOL);
    bFree(vm);
}

namespace
{
std::string gCaptured;
bool Capture(int, const char *text)
{
    gCaptured += text;
    return true;
}
} // namespace

TEST(MemoryPool, ListingByAddressShowsGaps)
{
    TestPool pool;
    // The requests plus the 20-byte header give the listed sizes: 44 becomes 64, 76 becomes 96 and
    // 12 becomes 32. With 4-byte alignment there is no padding, so the listed address is the
    // pointer minus 20.
    void *a = pool.Alloc(44, ALLOC_FLAG_TOP | kAlign4);
    void *gap = pool.Alloc(76, ALLOC_FLAG_TOP | kAlign4);
    void *b = pool.Alloc(12, ALLOC_FLAG_TOP | kAlign4);
    pool.Free(gap);
    EnableReleasePrintf = 1;
    bSetUserPutStringFunction(Capture);
    gCaptured.clear();
    bMemoryPrintAllocationsByAddress(pool.num, 0, 0x7FFFFFFF);
    // The capture function and the print switch are process-wide, so both are reset before the
    // comparison.
    bSetUserPutStringFunction(nullptr);
    EnableReleasePrintf = 0;
    char expected[512];
    bSNPrintf(expected, sizeof(expected),
              "\nMemoryPool: \"Test Pool\"\n"
              "AllocationNumber Address      Size    Debug Text (& Line)\n"
              "=========================================================\n"
              "        0        0x%08x      64   \n"
              "     *************** FREE        96 **************\n"
              "        0        0x%08x      32   \n",
              unsigned(Addr(a) - 20), unsigned(Addr(b) - 20));
    EXPECT_EQ(gCaptured, expected);
}

TEST(MemoryPoolDeathTest, DoubleFreeStops)
{
    TestPool pool;
    void *p = bMalloc(32, pool.num);
    bFree(p);
    // EXPECT_DEATH runs the call in a child process, so the pool in this process is unharmed and
    // closes normally.
    EXPECT_DEATH(bFree(p), "freeing a pointer that is not allocated");
}

// Opens the pool directly, since a TestPool would not know the block and its destructor would stop
// this process as well.
TEST(MemoryPoolDeathTest, ClosingAPoolWithLiveBlocksStops)
{
    int num = bGetFreeMemoryPoolNum();
    bInitMemoryPool(num, TestPool::Region(num), kRegionSize, "Busy");
    bMalloc(32, num);
    EXPECT_DEATH(bCloseMemoryPool(num), "closing a pool that still has allocations");
}

TEST(MemoryPoolDeathTest, OutOfMemoryStopsWithTheReason)
{
    TestPool pool;
    // The request equals the whole region, so with the header added it can never fit.
    EXPECT_DEATH(bMalloc(kRegionSize, pool.num), "Out of memory in pool Test Pool");
}

namespace
{
// Stands for a stray write the sanitizer does not see (as on the console).
#if HOST_ASAN
__attribute__((no_sanitize("address")))
#endif
void StrayWrite(void *p, int offset)
{
    // The volatile access keeps the compiler from dropping a store that nothing reads afterwards.
    static_cast<volatile unsigned char *>(p)[offset] = 0;
}
} // namespace

namespace
{
// Pages of [start, start + size) the system has backed.
int ResidentPages(const void *start, size_t size)
{
    // mincore fills one byte per page and needs a start on a page boundary, which a mapping from
    // mmap has. Only the lowest bit of each byte tells whether the page is resident.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    if (mincore(const_cast<void *>(start), size, resident.data()) != 0)
        return -1;
    return static_cast<int>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

__attribute__((no_sanitize("address"))) bool AllBytesAre(const void *p, int size, unsigned char byte)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(p);
    return std::all_of(bytes, bytes + size, [byte](unsigned char b) { return b == byte; });
}
} // namespace

// Opening a large pool touches none of its memory; what a block is taken from reads as freed,
// wherever in the region it lies and whether or not the pool fills what it hands out.
TEST(MemoryPool, TheOpenTouchesNothingAndUntouchedMemoryReadsAsFreed)
{
    constexpr size_t kSize = 32u << 20;
    void *region = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT,
                        -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    const int num = bGetFreeMemoryPoolNum();
    bInitMemoryPool(num, region, static_cast<int>(kSize), "Untouched Pool");
    // One page is allowed for the record of the single free block, which is written at the start
    // of the region.
    EXPECT_LE(ResidentPages(region, kSize), 1);

    // With the fill off, the blocks show the freed pattern 0xEE, although fresh mmap pages hold
    // zeros; so it has to be written when a block is taken.
    bSetMemoryPoolDebugFill(num, false);
    void *low = bMalloc(3000, num | ALLOC_FLAG_TOP);
    void *high = bMalloc(5000, num);
    void *middle = bMalloc(static_cast<int>(kSize / 2), num);
    EXPECT_TRUE(AllBytesAre(low, 3000, 0xEE));
    EXPECT_TRUE(AllBytesAre(high, 5000, 0xEE));
    EXPECT_TRUE(AllBytesAre(middle, 4096, 0xEE));
    bSetMemoryPoolDebugFill(num, true);
    void *filled = bMalloc(700, num | ALLOC_FLAG_TOP);
    EXPECT_TRUE(AllBytesAre(filled, 700, 0xAA));
    bVerifyPoolIntegrity(num);
    bFree(middle);
    // The half in the middle was written when it was taken; the rest of the region still is not.
    EXPECT_LT(ResidentPages(region, kSize), static_cast<int>(kSize / 2 / 4096) + 16);
    bVerifyPoolIntegrity(num);
    for (void *p : {low, high, filled})
        bFree(p);
    // The free blocks' records lie inside the region, so the pool is closed before the memory is
    // unmapped.
    bCloseMemoryPool(num);
    munmap(region, kSize);
}

TEST(MemoryPoolDeathTest, WriteToFreedMemoryIsFound)
{
    TestPool pool;
    void *p = bMalloc(64, pool.num);
    bFree(p);
    // Freed memory holds 0xEE, so a single zero byte is enough for the integrity check to notice.
    StrayWrite(p, 30);
    EXPECT_DEATH(bVerifyPoolIntegrity(pool.num), "written after it was freed");
}

#if HOST_ASAN
// Frees that merge with free neighbours, before, after and both, leave every byte of the merged
// block behind its record unaddressable, the swallowed blocks' records included.
TEST(MemoryPool, MergedFreeBlocksStayUnaddressableBehindTheirRecord)
{
    TestPool pool;
    unsigned char *blocks[5];
    for (unsigned char *&b : blocks)
        b = static_cast<unsigned char *>(bMalloc(100, pool.num));
    auto expectUnaddressable = [](const unsigned char *from, const unsigned char *to) {
        for (const unsigned char *p = from; p < to; ++p)
            ASSERT_TRUE(__asan_address_is_poisoned(p)) << "byte " << (p - from);
    };
    // The blocks may run up or down in memory, so the ends are found by comparison. The range goes
    // from the lowest of the first four to the end of the highest, with the headers between them
    // included.
    const unsigned char *low = std::min(blocks[0], blocks[3]);
    const unsigned char *high = std::max(blocks[0], blocks[3]) + 100;
    bFree(blocks[0]);
    bFree(blocks[2]);
    bFree(blocks[1]); // merges on both sides
    bFree(blocks[3]); // merges with the three
    expectUnaddressable(low, high);
    // Memory taken from the merged block must become addressable again up to its last byte, 99,
    // and be closed off once more by the free.
    void *again = bMalloc(100, pool.num);
    static_cast<volatile unsigned char *>(again)[99] = 1;
    bFree(again);
    bFree(blocks[4]); // merges with the pool's remainder, swallowing block 3's record
    const auto [lowest, highest] = std::minmax_element(std::begin(blocks), std::end(blocks));
    expectUnaddressable(*lowest, *highest + 100);
}

TEST(MemoryPoolDeathTest, SanitizerSeesOverrunsAndUseAfterFree)
{
    TestPool pool;
    auto *p = static_cast<volatile unsigned char *>(bMalloc(20, pool.num));
    p[19] = 1;
    // Byte 19 is the last one requested, so even the first byte behind it has to be caught. The
    // write happens in a child process.
    EXPECT_DEATH(p[20] = 1, "use-after-poison");
    bFree(const_cast<unsigned char *>(p));
    EXPECT_DEATH(p[0] = 1, "use-after-poison");
}
#endif

} // namespace memory_pool_test
