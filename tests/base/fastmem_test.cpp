/*
 * Checks where FastMem places its slots, how it reuses them and what happens when a block runs
 * out. Small requests are rounded up to a size class and served from that class's freed slots or
 * from a mark moving through the current block; requests above 1024 bytes go to memory pool 0.
 * Free must be given a size of the same class as the allocation, since the size decides where the
 * memory returns.
 */
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
std::unique_ptr<FastMem> MakeFastMem(unsigned firstBytes, unsigned expansionBytes)
{
    auto fm = std::make_unique<FastMem>();
    fm->Init(firstBytes, "gFastMem", expansionBytes, 0x200);
    return fm;
}

// Offsets count from the current block, which changes when the allocator grows; a test that needs
// the earlier block must save its address first.
const unsigned char *At(const FastMem &fm, unsigned offset)
{
    return static_cast<const unsigned char *>(fm.GetBlock()) + offset;
}
} // namespace

TEST(FastMem, CarvingAlignsPowerOfTwoSlots)
{
    auto fm = MakeFastMem(4096, 0x2000);
    ASSERT_NE(fm->GetBlock(), nullptr);
    EXPECT_EQ(fm->GetUsed(), 16u); // after the block header
    // At mark 16 a 128-byte slot first hands 16, 32 and 64 bytes to their classes.
    EXPECT_EQ(fm->Alloc(128, nullptr), At(*fm, 128));
    EXPECT_EQ(fm->Alloc(16, nullptr), At(*fm, 16));
    EXPECT_EQ(fm->Alloc(32, nullptr), At(*fm, 32));
    EXPECT_EQ(fm->Alloc(64, nullptr), At(*fm, 64));
    EXPECT_EQ(fm->GetUsed(), 256u);
    EXPECT_EQ(fm->Alloc(48, nullptr), At(*fm, 256));    // other sizes go where the mark stands
    // The mark stands at 304 after the 48-byte slot. Aligning to 128 moves it to 384, and the slot
    // then ends at 1408.
    EXPECT_EQ(fm->Alloc(1024, nullptr), At(*fm, 384));  // class 63, on 128
    EXPECT_EQ(fm->Alloc(1009, nullptr), At(*fm, 1408)); // class 63 too, not a power of two
    void *first16 = fm->Alloc(1, nullptr);
    EXPECT_EQ(first16, At(*fm, 304)); // cut off while aligning the 1024-byte slot
    fm->Free(first16, 16, nullptr);
    EXPECT_EQ(fm->Alloc(5, nullptr), first16); // freed slots are reused by their class
}

TEST(FastMemDeathTest, FullBlockSplitsItsTailAndChainsAnExpansion)
{
    auto fm = MakeFastMem(176, 0x2000);
    const unsigned char *first = At(*fm, 0);
    fm->Alloc(16, nullptr);
    fm->Alloc(32, nullptr);
    fm->Alloc(64, nullptr);
    ASSERT_EQ(fm->GetUsed(), 128u); // 48 bytes left
    // 64 bytes do not fit in the 48 left, so a new block is chained. Its header holds the previous
    // block's address at offset 0 and its own size at offset 8, and the slot follows at 16.
    unsigned char *slot = static_cast<unsigned char *>(fm->Alloc(64, nullptr));
    const unsigned char *second = At(*fm, 0);
    ASSERT_NE(second, first);
    EXPECT_EQ(slot, second + 16);
    EXPECT_EQ(fm->GetSize(), 0x2000u);
    unsigned char *const *previous = reinterpret_cast<unsigned char *const *>(second);
    EXPECT_EQ(*previous, first);
    EXPECT_EQ(*reinterpret_cast<const unsigned *>(second + 8), 0x2000u);
    EXPECT_EQ(fm->Alloc(32, nullptr), first + 128); // the tail's 32-byte piece
    EXPECT_EQ(fm->Alloc(16, nullptr), second + 80); // the last 16 bytes were abandoned

    // After Lock a full block halts instead of growing. At least 96 of the 8192 bytes are in use,
    // so seven 1024-byte slots fit and the eighth cannot.
    fm->Lock();
    for (unsigned i = 0; i < 0x2000 / 1024 - 1; ++i)
        EXPECT_NE(fm->Alloc(1024, nullptr), nullptr);
    // The statement runs in a child process, so neither the abort nor the changed
    // EnableReleasePrintf reaches the tests that follow.
    EXPECT_EXIT(
        {
            EnableReleasePrintf = 1;
            fm->Alloc(1024, nullptr);
        },
        testing::KilledBySignal(SIGABRT), "Out of Fastmem memory");
}

TEST(FastMem, ZeroesOnlyTheRequestedBytes)
{
    auto fm = MakeFastMem(4096, 0x2000);
    unsigned char *p = static_cast<unsigned char *>(fm->Alloc(17, nullptr));
    // A 17-byte request owns a 32-byte slot, so filling all 32 is within bounds. Bytes 17 to 31
    // must survive both Free and the next Alloc.
    memset(p, 0xAB, 32);
    fm->Free(p, 17, nullptr);
    ASSERT_EQ(fm->Alloc(17, nullptr), p);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(p[i], 0) << i;
    for (int i = 17; i < 32; ++i)
        EXPECT_EQ(p[i], 0xAB) << i;
}

TEST(FastMem, LargeRequestsPassToPoolZero)
{
    auto fm = MakeFastMem(4096, 0x2000);
    const int freeBefore = bCountFreeMemory(0);
    unsigned char *p = static_cast<unsigned char *>(fm->Alloc(1025, nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bGetMallocPool(p), 0);
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_LT(bCountFreeMemory(0), freeBefore);
    fm->Free(p, 1025, nullptr);
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
    EXPECT_EQ(fm->Alloc(0, nullptr), nullptr);
    EXPECT_EQ(fm->GetUsed(), 16u); // neither touched a free list
}

TEST(FastMemDeathTest, ExhaustionWithoutGrowthHalts)
{
    auto fm = MakeFastMem(64, 0);
    EXPECT_EQ(fm->Alloc(64, nullptr), At(*fm, 0)); // no header when the allocator never grows
    EXPECT_EXIT(
        {
            EnableReleasePrintf = 1;
            fm->Alloc(16, nullptr);
        },
        testing::KilledBySignal(SIGABRT), "Out of Fastmem memory");
}

TEST(FastMem, GlobalAllocatorInitialisesItselfOnFirstSlot)
{
    void *p = gFastMem.Alloc(40, "test");
    ASSERT_NE(p, nullptr);
    EXPECT_GE(gFastMem.GetSize(), 2u * 0x11F400u);
    gFastMem.Free(p, 40, "test");
    // 40 and 33 bytes both round up to 48, so the slot just freed comes back.
    EXPECT_EQ(gFastMem.Alloc(33, "test"), p);
    gFastMem.Free(p, 33, "test");
}
