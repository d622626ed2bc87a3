/*
 * Checks how DefragFixer corrects pointers into blocks that moved. Add records a block's start,
 * size and signed offset, and Fix adds the offset of the range holding the pointer or returns the
 * pointer unchanged. The addresses are plain numbers cast to pointers, which the tests only
 * compare.
 */
#include "render/defrag_fixer.h"

#include <gtest/gtest.h>

namespace
{
void *At(uintptr_t address)
{
    return reinterpret_cast<void *>(address);
}

TEST(DefragFixer, NoRangesLeaveEveryPointerUnchanged)
{
    DefragFixer fixer;
    fixer.Init();
    for (uintptr_t p : {uintptr_t(0), uintptr_t(0x1000), uintptr_t(0xFFFFFFF0)})
        EXPECT_EQ(fixer.Fix(At(p)), At(p));
}

TEST(DefragFixer, AdjacentBlocksWithEqualOffsetsShareOneRange)
{
    DefragFixer fixer;
    fixer.Init();
    ASSERT_TRUE(fixer.Add(At(0x1000), 0x100, 0));
    ASSERT_TRUE(fixer.Add(At(0x1100), 0x100, -0x80));
    ASSERT_TRUE(fixer.Add(At(0x1200), 0x100, -0x80));
    ASSERT_TRUE(fixer.Add(At(0x1300), 0x100, -0x80));
    ASSERT_TRUE(fixer.Add(At(0x1400), 0x40, -0x100));
    // Five blocks give three ranges, for offsets 0, -0x80 and -0x100.
    EXPECT_EQ(fixer.NumRanges, 3);
    EXPECT_EQ(fixer.MemLow, 0x1000u);
    EXPECT_EQ(fixer.MemHigh, 0x1440u);
    EXPECT_EQ(fixer.RangeTable[1].MemHigh, 0x1400u);
    struct Case
    {
        uintptr_t pointer, fixed;
    };
    const Case cases[] = {
        {0x0FFF, 0x0FFF}, // below every range
        {0x1050, 0x1050}, // a block that stayed (offset 0)
        {0x1100, 0x1080}, // start of the merged range: inclusive
        {0x1350, 0x12D0}, // into the third block of the merged range
        {0x1400, 0x1300}, // the merged range's end belongs to the next range
        {0x143F, 0x133F},
        {0x1440, 0x1440}, // equal to MemHigh: not corrected
        {0x9000, 0x9000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fixer.Fix(At(c.pointer)), At(c.fixed)) << std::hex << c.pointer;
    EXPECT_EQ(fixer.Fix(nullptr), nullptr) << "no range starts at 0";
}

TEST(DefragFixer, ARangeBeyondTheTableAbortsWithoutOverrun)
{
    DefragFixer fixer;
    fixer.Init();
    uintptr_t at = 0x10000;
    // Offsets differ from block to block, so none merge and each Add takes a table entry.
    for (int i = 0; i < DefragFixer::kMaxRanges; ++i, at += 0x10)
        ASSERT_TRUE(fixer.Add(At(at), 0x10, i + 1)) << i;
    EXPECT_FALSE(fixer.Add(At(at), 0x10, 1000)) << "the 129th distinct range";
    EXPECT_EQ(fixer.NumRanges, DefragFixer::kMaxRanges);
    EXPECT_EQ(fixer.MemHigh, at) << "nothing of the refused range recorded";
    // Same offset as the last entry and starting at its end, so it needs no new entry.
    EXPECT_TRUE(fixer.Add(At(at), 0x10, DefragFixer::kMaxRanges)) << "the last range can still grow";
    EXPECT_EQ(fixer.Fix(At(at + 4)), At(at + 4 + DefragFixer::kMaxRanges));
    fixer.Init();
    // The second Init must drop the old ranges: 0x10004 lay in the first, whose offset 1 would
    // give 0x10005.
    EXPECT_EQ(fixer.NumRanges, 0);
    EXPECT_EQ(fixer.Fix(At(0x10004)), At(0x10004));
}
} // namespace
