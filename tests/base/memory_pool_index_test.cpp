// The pools find free blocks through an index; the plain walk of the address-ordered free list
// is kept here as the reference. Random traces drive both and every address, every free list and
// the listings must agree.
#include "base/memory_pool.h"

#include "base/bprintf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
uintptr_t Addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

struct Block
{
    uintptr_t start;
    int size;
    bool operator==(const Block &) const = default;
};

// The reference: the free list as an address-ordered array, searched by walking it.
class ReferencePool
{
  public:
    ReferencePool(uintptr_t start, int size) { free.push_back({start, size}); }

    // As the pool's allocation: the block start and the bytes taken, or false.
    bool Allocate(int size, int alignment, int offset, bool top, bool bestFit, uintptr_t *result, int *taken)
    {
        size = std::max((size + 3) & ~3, MIN_FREE_BLOCK_SIZE);
        const uintptr_t a = static_cast<uintptr_t>(alignment);
        int chosen = -1;
        long long chosenGap = 0;
        long long chosenLeftover = 0;
        const int count = static_cast<int>(free.size());
        for (int step = 0; step < count; ++step)
        {
            const int i = top ? step : count - 1 - step;
            const Block &b = free[i];
            long long gap = top ? static_cast<long long>((a - (b.start + offset) % a) % a)
                                : static_cast<long long>((b.start + b.size - size + offset) % a);
            long long leftover = b.size - size - gap;
            if (leftover < 0 || (leftover > 0 && leftover < MIN_FREE_BLOCK_SIZE))
                continue;
            if (chosen < 0 || leftover < chosenLeftover)
            {
                chosen = i;
                chosenGap = gap;
                chosenLeftover = leftover;
            }
            if (!bestFit || leftover == 0)
                break;
        }
        if (chosen < 0)
            return false;
        *taken = size + static_cast<int>(chosenGap);
        Block &b = free[chosen];
        if (top)
        {
            *result = b.start;
            if (chosenLeftover == 0)
                free.erase(free.begin() + chosen);
            else
                b = {b.start + *taken, static_cast<int>(chosenLeftover)};
        }
        else
        {
            b.size -= *taken;
            *result = b.start + b.size;
            if (b.size == 0)
                free.erase(free.begin() + chosen);
        }
        return true;
    }

    void Free(uintptr_t start, int size)
    {
        auto at =
            std::lower_bound(free.begin(), free.end(), start, [](const Block &b, uintptr_t s) { return b.start < s; });
        at = free.insert(at, {start, size});
        if (at + 1 != free.end() && (at + 1)->start == start + size)
        {
            at->size += (at + 1)->size;
            free.erase(at + 1);
        }
        if (at != free.begin() && (at - 1)->start + (at - 1)->size == start)
        {
            (at - 1)->size += at->size;
            free.erase(at);
        }
    }

    int Largest() const
    {
        int largest = 0;
        for (const Block &b : free)
            largest = std::max(largest, b.size);
        return largest;
    }

    std::vector<Block> free;
};

std::vector<Block> RealFreeList(int pool)
{
    std::vector<Block> blocks;
    const FreeBlock *sentinel = &MemoryPools[pool]->FreeBlockList;
    for (const FreeBlock *b = sentinel->Next.Get(); b != sentinel; b = b->Next.Get())
        blocks.push_back({Addr(b), b->Size});
    return blocks;
}

// Whether the pool's free list is the reference's, and the largest block of it; walks both at
// once, as it runs after every step.
bool SameFreeList(int pool, const std::vector<Block> &reference, int *largest)
{
    *largest = 0;
    const FreeBlock *sentinel = &MemoryPools[pool]->FreeBlockList;
    size_t i = 0;
    for (const FreeBlock *b = sentinel->Next.Get(); b != sentinel; b = b->Next.Get(), ++i)
    {
        if (i == reference.size() || reference[i].start != Addr(b) || reference[i].size != b->Size)
            return false;
        *largest = std::max(*largest, b->Size);
    }
    return i == reference.size();
}

std::string gListing;
bool CaptureListing(int, const char *text)
{
    gListing += text;
    return true;
}

std::string RealListing(int pool)
{
    EnableReleasePrintf = 1;
    bSetUserPutStringFunction(CaptureListing);
    gListing.clear();
    bMemoryPrintAllocationsByAddress(pool, 0, INT_MAX);
    bSetUserPutStringFunction(nullptr);
    EnableReleasePrintf = 0;
    return gListing;
}

// The listing by address as the reference's allocations give it.
std::string ReferenceListing(std::vector<Block> live)
{
    std::sort(live.begin(), live.end(), [](const Block &a, const Block &b) { return a.start < b.start; });
    std::string text = "\nMemoryPool: \"Index Pool\"\n"
                       "AllocationNumber Address      Size    Debug Text (& Line)\n"
                       "=========================================================\n";
    char line[128];
    for (size_t i = 0; i < live.size(); ++i)
    {
        if (i > 0 && live[i - 1].start + live[i - 1].size != live[i].start)
        {
            snprintf(line, sizeof(line), "     *************** FREE    %6d **************\n",
                     static_cast<int>(live[i].start - live[i - 1].start - live[i - 1].size));
            text += line;
        }
        snprintf(line, sizeof(line), "    %5d        0x%08x %7d   \n", 0, static_cast<unsigned int>(live[i].start),
                 live[i].size);
        text += line;
    }
    return text;
}

struct Live
{
    void *pointer;
    Block block;
};

// Whether every byte of [from, to) is the given one. Reads memory the pool marks as no one's.
__attribute__((no_sanitize("address"))) bool AllBytes(uintptr_t from, uintptr_t to, unsigned char byte)
{
    for (uintptr_t a = from; a < to; ++a)
    {
        if (*reinterpret_cast<const unsigned char *>(a) != byte)
            return false;
    }
    return true;
}

// The debug fill as the pool leaves it: every byte of a free block after its 16-byte record is
// 0xEE and every byte of a live block but its header 0xAA (the trace writes into no block). A fill
// that falls short or runs past its range breaks one of the two.
// What the open has not touched yet holds the pattern only once it is touched.
bool FilledAsFreedAndTaken(const MemoryPool &mp, const std::vector<Block> &free, const std::vector<Live> &live)
{
    for (const Block &b : free)
    {
        const uintptr_t from = b.start + sizeof(FreeBlock);
        const uintptr_t to = b.start + b.size;
        const uintptr_t freshFrom = std::clamp(mp.FreshLo, from, to);
        const uintptr_t freshTo = std::clamp(mp.FreshHi, freshFrom, to);
        if (!AllBytes(from, freshFrom, 0xEE) || !AllBytes(freshTo, to, 0xEE))
            return false;
    }
    for (const Live &l : live)
    {
        const uintptr_t header = Addr(l.pointer) - ALLOCATION_HEADER_SIZE;
        if (!AllBytes(l.block.start, header, 0xAA) ||
            !AllBytes(header + ALLOCATION_HEADER_SIZE, l.block.start + l.block.size, 0xAA))
            return false;
    }
    return true;
}

struct TraceShape
{
    const char *name;
    int regionSize;
    int episodes;
    int operations;     // per episode
    int maxRequest;     // usual request sizes are below this
    bool nearlyLargest; // one request in 16 asks for nearly the largest free block
};

// Small pools give long free lists relative to their size and fill up often; the large one
// spreads blocks over both ends of a region; the deep one keeps thousands of small free blocks
// live at once, so that searches cross many words and groups of the index.
const TraceShape kShapes[] = {
    {"Small", 0x1000, 150, 3000, 160, true},
    {"Medium", 0x4000, 80, 6000, 300, true},
    {"Large", 0x200000, 8, 12000, 2000, true},
    {"Deep", 0x200000, 2, 60000, 40, false},
};

constexpr int kAlignments[] = {0, 4, 8, 16, 16, 16, 32, 64, 128, 12, 24, 48, 256, 1024};
constexpr int kOffsets[] = {0, 0, 0, 4, 8, 12, 16, 20, 44, 100, 0x1FFC};

alignas(16) unsigned char gRegion[0x200000 + 64];

long long RunTrace(const TraceShape &shape, uint32_t seed)
{
    std::mt19937 rng(seed);
    long long operations = 0;
    for (int episode = 0; episode < shape.episodes; ++episode)
    {
        const int startOffset = 4 * static_cast<int>(rng() % 8);
        // Region sizes need not be multiples of 4: the last block then ends off the 4-byte grid.
        const int regionSize = shape.regionSize - 2 * static_cast<int>(rng() % 8);
        unsigned char *region = gRegion + startOffset;
        const int pool = bGetFreeMemoryPoolNum();
        bInitMemoryPool(pool, region, regionSize, "Index Pool");
        ReferencePool reference(Addr(region), regionSize);
        std::vector<Live> live;
        // Each episode leans one way for a while: filling up, draining, or holding steady.
        int allocPercent = 60;
        bool failed = false;
        for (int op = 0; op < shape.operations && !failed; ++op, ++operations)
        {
            if (op % 500 == 0)
                allocPercent = std::array<int, 4>{50, 65, 80, 35}[rng() % 4];
            const bool allocate = live.empty() || static_cast<int>(rng() % 100) < allocPercent;
            if (allocate)
            {
                int size;
                const uint32_t kind = rng() % 16;
                if (kind == 0 && shape.nearlyLargest)
                    size = std::max(reference.Largest() - ALLOCATION_HEADER_SIZE - static_cast<int>(rng() % 64), 0);
                else if (kind == 1)
                    size = static_cast<int>(rng() % (shape.maxRequest * 4));
                else
                    size = static_cast<int>(rng() % shape.maxRequest);
                const int alignment = kAlignments[rng() % std::size(kAlignments)];
                const int offset = kOffsets[rng() % std::size(kOffsets)];
                const bool top = rng() % 2 != 0;
                const bool bestFit = rng() % 3 == 0;
                const int a = alignment ? alignment : 16;
                uintptr_t start = 0;
                int taken = 0;
                const bool fits = reference.Allocate(size + ALLOCATION_HEADER_SIZE, a, offset + ALLOCATION_HEADER_SIZE,
                                                     top, bestFit, &start, &taken);
                if (!fits)
                {
                    // Asked of the pool itself, since a failed bMalloc stops the program.
                    int realTaken = 0;
                    void *block = MemoryPools[pool]->AllocateMemory(
                        size + ALLOCATION_HEADER_SIZE, a, offset + ALLOCATION_HEADER_SIZE, top, bestFit, &realTaken);
                    if (block)
                    {
                        ADD_FAILURE() << shape.name << " seed " << seed << " op " << operations
                                      << ": the pool found a block the walk does not";
                        MemoryPools[pool]->FreeMemory(block, realTaken);
                        failed = true;
                    }
                    continue;
                }
                const int flags = pool | (alignment << ALLOC_ALIGNMENT_SHIFT) | (offset << ALLOC_OFFSET_SHIFT) |
                                  (top ? ALLOC_FLAG_TOP : 0) | (bestFit ? ALLOC_FLAG_BEST_FIT : 0);
                void *p = bMalloc(size, flags);
                const uintptr_t ua = static_cast<uintptr_t>(a);
                const uintptr_t padding = top ? (ua - (start + offset + ALLOCATION_HEADER_SIZE) % ua) % ua : 0;
                const uintptr_t expected = start + padding + ALLOCATION_HEADER_SIZE;
                if (Addr(p) != expected)
                {
                    ADD_FAILURE() << shape.name << " seed " << seed << " op " << operations << ": size " << size
                                  << " alignment " << a << " offset " << offset << " top " << top << " best " << bestFit
                                  << " got 0x" << std::hex << Addr(p) << " expected 0x" << expected;
                    bFree(p);
                    failed = true;
                    continue;
                }
                live.push_back({p, {start, taken}});
            }
            else
            {
                const size_t i = rng() % live.size();
                bFree(live[i].pointer);
                reference.Free(live[i].block.start, live[i].block.size);
                live[i] = live.back();
                live.pop_back();
            }
            int largest = 0;
            if (!SameFreeList(pool, reference.free, &largest))
            {
                ADD_FAILURE() << shape.name << " seed " << seed << " op " << operations << ": free lists differ";
                failed = true;
            }
            else if (MemoryPools[pool]->GetLargestFreeBlock() != largest)
            {
                ADD_FAILURE() << shape.name << " seed " << seed << " op " << operations << ": largest block differs";
                failed = true;
            }
            else if ((shape.regionSize <= 0x1000 || op % 997 == 0) && !FilledAsFreedAndTaken(*MemoryPools[pool], reference.free, live))
            {
                ADD_FAILURE() << shape.name << " seed " << seed << " op " << operations << ": fill pattern differs";
                failed = true;
            }
            if (op % 997 == 0)
            {
                std::vector<Block> blocks;
                for (const Live &l : live)
                    blocks.push_back(l.block);
                EXPECT_EQ(RealListing(pool), ReferenceListing(blocks)) << shape.name << " op " << operations;
                if (shape.regionSize <= 0x4000)
                    bVerifyPoolIntegrity(pool);
            }
        }
        for (const Live &l : live)
            bFree(l.pointer);
        EXPECT_EQ(RealFreeList(pool), (std::vector<Block>{{Addr(region), regionSize}}));
        bCloseMemoryPool(pool);
        if (failed)
            break;
    }
    return operations;
}

void PrintTo(const TraceShape &shape, std::ostream *os)
{
    *os << shape.name;
}

class MemoryPoolIndex : public testing::TestWithParam<TraceShape>
{
};
} // namespace

// Over a million operations in all across the shapes.
TEST_P(MemoryPoolIndex, PlacesEveryBlockAsTheListWalk)
{
    const TraceShape &shape = GetParam();
    const long long operations = RunTrace(shape, 1234u + static_cast<uint32_t>(shape.regionSize));
    EXPECT_EQ(operations, static_cast<long long>(shape.episodes) * shape.operations);
}

INSTANTIATE_TEST_SUITE_P(Traces, MemoryPoolIndex, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<TraceShape> &info) { return info.param.name; });

// Blocks whose size would do but whose alignment gap leaves 1 to 15 bytes or too little room lie
// on both sides of the one that fits; best fit must weigh the gap, not the size.
TEST(MemoryPoolIndex, GapDecidesAmongBlocksOfNearlyTheRightSize)
{
    const int pool = bGetFreeMemoryPoolNum();
    unsigned char *region = gRegion;
    bInitMemoryPool(pool, region, 0x1000, "Index Pool");
    ReferencePool reference(Addr(region), 0x1000);
    // Holes of 64..124 bytes at varied addresses, separated by kept blocks.
    std::vector<Live> kept;
    std::vector<Live> holes;
    for (int i = 0; i < 16; ++i)
    {
        for (int size : {64 + 4 * i - ALLOCATION_HEADER_SIZE, 4 + 4 * (i % 3)})
        {
            const int flags = pool | ALLOC_FLAG_TOP | (4 << ALLOC_ALIGNMENT_SHIFT);
            uintptr_t start = 0;
            int taken = 0;
            ASSERT_TRUE(reference.Allocate(size + ALLOCATION_HEADER_SIZE, 4, ALLOCATION_HEADER_SIZE, true, false,
                                           &start, &taken));
            void *p = bMalloc(size, flags);
            ASSERT_EQ(Addr(p), start + ALLOCATION_HEADER_SIZE);
            (size >= 44 ? holes : kept).push_back({p, {start, taken}});
        }
    }
    for (const Live &h : holes)
    {
        bFree(h.pointer);
        reference.Free(h.block.start, h.block.size);
    }
    for (int top : {0, 1})
    {
        for (int bestFit : {0, 1})
        {
            for (int alignment : {16, 32, 64})
            {
                for (int size = 20; size <= 110; size += 2)
                {
                    uintptr_t start = 0;
                    int taken = 0;
                    ReferencePool trial = reference;
                    const bool fits = trial.Allocate(size + ALLOCATION_HEADER_SIZE, alignment, ALLOCATION_HEADER_SIZE,
                                                     top, bestFit, &start, &taken);
                    int realTaken = 0;
                    void *block = MemoryPools[pool]->AllocateMemory(size + ALLOCATION_HEADER_SIZE, alignment,
                                                                    ALLOCATION_HEADER_SIZE, top, bestFit, &realTaken);
                    ASSERT_EQ(Addr(block), fits ? start : 0)
                        << "size " << size << " alignment " << alignment << " top " << top << " best " << bestFit;
                    if (block)
                    {
                        EXPECT_EQ(realTaken, taken);
                        MemoryPools[pool]->FreeMemory(block, realTaken);
                    }
                    ASSERT_EQ(RealFreeList(pool), reference.free);
                }
            }
        }
    }
    for (const Live &k : kept)
        bFree(k.pointer);
    bCloseMemoryPool(pool);
}

// Holes far apart in a full pool: once the largest is taken, neither the largest-block question
// nor a search may still see it anywhere up the index.
TEST(MemoryPoolIndex, LargestAndSearchesSeePastATakenLargestBlock)
{
    const int pool = bGetFreeMemoryPoolNum();
    constexpr int kRegion = 0x40000;
    bInitMemoryPool(pool, gRegion, kRegion, "Index Pool");
    MemoryPool &mp = *MemoryPools[pool];
    std::vector<std::pair<void *, int>> blocks;
    int taken = 0;
    for (int size : {1024, 16})
    {
        while (void *block = mp.AllocateMemory(size, 4, 0, true, false, &taken))
            blocks.emplace_back(block, taken);
    }
    ASSERT_EQ(mp.GetLargestFreeBlock(), 0);
    ASSERT_GT(blocks.size(), 201u);
    // Holes of 3, 2 and 1 KB at about 10, 100 and 200 KB.
    const std::vector<size_t> holes = {10, 11, 12, 100, 101, 200};
    for (size_t i : holes)
        mp.FreeMemory(blocks[i].first, 1024);
    EXPECT_EQ(mp.GetLargestFreeBlock(), 3072);

    void *three = mp.AllocateMemory(3072, 4, 0, false, false, &taken);
    EXPECT_EQ(three, blocks[10].first);
    EXPECT_EQ(mp.AllocateMemory(2500, 4, 0, false, false, &taken), nullptr);
    EXPECT_EQ(mp.AllocateMemory(2500, 4, 0, true, false, &taken), nullptr);
    void *two = mp.AllocateMemory(1500, 4, 0, true, false, &taken);
    EXPECT_EQ(two, blocks[100].first);
    mp.FreeMemory(two, taken);
    EXPECT_EQ(mp.GetLargestFreeBlock(), 2048);
    void *high = mp.AllocateMemory(1024, 4, 0, false, false, &taken);
    EXPECT_EQ(high, blocks[200].first);
    mp.FreeMemory(high, taken);

    two = mp.AllocateMemory(2048, 4, 0, false, false, &taken);
    EXPECT_EQ(two, blocks[100].first);
    EXPECT_EQ(mp.GetLargestFreeBlock(), 1024);
    mp.FreeMemory(two, 2048);
    mp.FreeMemory(three, 3072);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (std::find(holes.begin(), holes.end(), i) == holes.end())
            mp.FreeMemory(blocks[i].first, blocks[i].second);
    }
    EXPECT_EQ(RealFreeList(pool), (std::vector<Block>{{Addr(gRegion), kRegion}}));
    bCloseMemoryPool(pool);
}
