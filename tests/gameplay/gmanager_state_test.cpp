/*
 * Checks two static key helpers of the manager and the buffer in which it keeps object state.
 * Blocks are found by key and lie one after another, each with an 8-byte header before its data
 * and a total size rounded up to 16. Cleared or outgrown blocks leave gaps that compaction closes
 * by moving later blocks down, so a pointer has to be fetched again afterwards. Session blocks go
 * when gameplay ends, while persistent ones stay.
 */
#include "gameplay/gmanager.h"

#include "attrib/attrib_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(GManagerKeyShift, FindsTheLargestShiftThatKeepsTheWindowsDistinct)
{
    struct Case
    {
        std::vector<unsigned int> values;
        unsigned int expected;
    };
    // The window is 24 bits wide. In the first case shift 8 gives 0x123456 and 0x223456, while
    // shift 0 would give 0x345678 twice. In the last case every shift makes two values collide, so
    // the result is 0, the same as for a shift of 0 that works.
    const Case cases[] = {
        {{0x12345678u, 0x22345678u}, 8},              // differ in the top byte
        {{0x12345678u, 0x12345679u}, 0},              // differ only in the lowest bit
        {{0x12345678u}, 0},                           // a single value
        {{0x00000000u, 0x00000080u}, 7},              // the window slides down a bit
        {{0x80000000u, 0x00000000u, 0x00000080u}, 0}, // bits above the window are dropped
    };
    for (const Case &c : cases)
    {
        // The function takes a pointer to data it may change, so it works on a copy and the
        // failure message can print the original value.
        std::vector<unsigned int> v = c.values;
        EXPECT_EQ(GManager::FindUniqueKeyShift(v.data(), static_cast<unsigned int>(v.size()), 24), c.expected)
            << std::hex << c.values[0];
    }
}

TEST(GManagerKeyShift, StrippedNameKeyIsTheKeyAfterTheLastSeparator)
{
    // Both kinds of slash count as separators and the last one wins; a name without any is hashed
    // whole, and null gives 0.
    EXPECT_EQ(GManager::GetStrippedNameKey("a/b\\c"), Attrib::StringToKey("c"));
    EXPECT_EQ(GManager::GetStrippedNameKey("plain"), Attrib::StringToKey("plain"));
    EXPECT_EQ(GManager::GetStrippedNameKey(nullptr), 0u);
}

// A manager made without a pack: only its object-state buffer is used.
class GManagerObjectStateTest : public testing::Test
{
  protected:
    GManager mManager{"GLOBAL\\GAMEPLAY.BIN"};
};

TEST_F(GManagerObjectStateTest, SmallerReallocationKeepsItsPlaceLargerMovesToTheFreeEnd)
{
    unsigned char *a = mManager.AllocObjectStateBlock(1, 40, false);
    ASSERT_NE(a, nullptr);
    memset(a, 0xA5, 40);
    EXPECT_EQ(mManager.GetObjectStateBytesUsed(), 48u); // (40 + 23) & ~15
    unsigned char *b = mManager.AllocObjectStateBlock(2, 8, false);
    // 20 bytes fit the 48-byte block made for 40, so the pointer and the data stay.
    EXPECT_EQ(mManager.AllocObjectStateBlock(1, 20, false), a);
    EXPECT_EQ(a[0], 0xA5) << "data kept";
    EXPECT_EQ(mManager.GetObjectStateBytesUsed(), 64u) << "earlier footprint kept";
    // 100 bytes take (100 + 23) & ~15 = 112, too much for the old 48, so the block moves to the
    // end behind b.
    unsigned char *bigger = mManager.AllocObjectStateBlock(1, 100, false);
    EXPECT_GT(bigger, b);
    EXPECT_EQ(mManager.GetObjectStateBlock(1), bigger);
    EXPECT_EQ(mManager.GetObjectStateBlock(2), b);
    mManager.DefragObjectStateStorage();
    EXPECT_EQ(mManager.GetObjectStateBytesUsed(), 16u + 112u) << "the old block vanished";
    // Block 2 is now first, its data right after its own 8-byte header. The pointer b was taken
    // before the move and no longer marks its place.
    EXPECT_EQ(mManager.GetObjectStateBlock(2), mManager.GetObjectStateBuffer() + 8);
}

TEST_F(GManagerObjectStateTest, ABlockTakesItsHeaderAndDataRoundedUpTo16)
{
    struct Case
    {
        unsigned int size, footprint;
    };
    // Sizes of 8 and under modulo 16 fit the header in their last 16 bytes, those of 9 to 16 do not.
    const Case cases[] = {{1, 16}, {8, 16}, {9, 32}, {15, 32}, {16, 32}, {24, 32}, {25, 48}, {32, 48}};
    // A running total, so each block must start where the last one ended: 16, 32, 64, 96 and so on
    // up to 256.
    unsigned int used = 0;
    uint32_t key = 1;
    for (const Case &c : cases)
    {
        ASSERT_NE(mManager.AllocObjectStateBlock(key++, c.size, false), nullptr) << c.size;
        used += c.footprint;
        EXPECT_EQ(mManager.GetObjectStateBytesUsed(), used) << "a block of " << c.size << " bytes";
    }
}

TEST_F(GManagerObjectStateTest, ExactFillSucceedsAndCompactionComesBeforeARefusal)
{
    // Two blocks of 8,192 bytes each fill the buffer exactly.
    const unsigned int half = 8192 - 8;
    ASSERT_NE(mManager.AllocObjectStateBlock(1, half, false), nullptr);
    unsigned char *second = mManager.AllocObjectStateBlock(2, half, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mManager.GetObjectStateBytesUsed(), 16384u);
    EXPECT_EQ(mManager.AllocObjectStateBlock(3, 1, false), nullptr) << "nothing to compact";
    // A mark in the second block, to prove that compaction moves the data and not just the header.
    second[0] = 0x5A;
    mManager.ClearObjectStateBlock(1);
    // Passes the end until the cleared block is compacted away.
    unsigned char *third = mManager.AllocObjectStateBlock(3, 100, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(mManager.GetObjectStateBlock(2)[0], 0x5A) << "moved with its data";
    EXPECT_EQ(mManager.GetObjectStateBlock(2), mManager.GetObjectStateBuffer() + 8);
    // Refused even after compaction: with its header this block would need 16,400 bytes, more than
    // the whole buffer of 16,384.
    EXPECT_EQ(mManager.AllocObjectStateBlock(4, 16384, false), nullptr);
}

TEST_F(GManagerObjectStateTest, PersistentTailIsZeroedSessionBlocksAreNotAndGoAtTheEnd)
{
    unsigned char *session = mManager.AllocObjectStateBlock(1, 4, false);
    // Writing 8 bytes into a block of 4 stays inside it: the footprint is 16, of which the header
    // takes 8.
    memset(session, 0xEE, 8);
    mManager.ClearAllSessionData();
    EXPECT_EQ(mManager.GetObjectStateBlock(1), nullptr);
    EXPECT_EQ(mManager.GetObjectStateBytesUsed(), 0u);
    unsigned char *again = mManager.AllocObjectStateBlock(5, 4, false);
    EXPECT_EQ(again, session);
    // Byte 5 lies past the 4 requested, in the rounded-up tail, and still holds the old pattern.
    EXPECT_EQ(again[5], 0xEE) << "a session block is not cleared";
    mManager.ClearObjectStateBlock(5);
    // Compacting frees the place, so the persistent block lands on bytes known to be non-zero and
    // its zeroes can't be there by chance.
    mManager.DefragObjectStateStorage();
    unsigned char *persistent = mManager.AllocObjectStateBlock(6, 4, true);
    EXPECT_EQ(persistent, session);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(persistent[i], 0) << i;
    mManager.ClearAllSessionData();
    EXPECT_EQ(mManager.GetObjectStateBlock(6), persistent) << "persistent blocks outlive gameplay";
}
} // namespace
