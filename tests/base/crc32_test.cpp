/*
 * Compares bCalculateCrc32 with fixed checksums for several byte strings and start values, and
 * spot-checks entries of bCrcTable.
 */
#include "base/crc32.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct CrcCase
{
    std::vector<unsigned char> bytes;
    unsigned int start;
    unsigned int expected;
};
} // namespace

TEST(Crc32, KnownChecksums)
{
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    const CrcCase cases[] = {
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0, 930766865u}, // the POSIX cksum value
        {{'a', 'b', 'c'}, 0, 1219131554u},
        {{'a', 'b', 'c'}, 0xFFFFFFFF, 0x8FAEA5D9u},
        {{}, 0xFFFFFFFF, 0},
        {{}, 0, 0xFFFFFFFF},
        {{0x80, 0xFF}, 0, 1419027416u}, // high bytes index 128-255, no sign extension
        {all, 0, 1313719201u},          // length 256 goes in as two bytes, 0x00 then 0x01
    };
    for (const CrcCase &c : cases)
        EXPECT_EQ(bCalculateCrc32(c.bytes.data(), int(c.bytes.size()), c.start), c.expected) << c.bytes.size();
}

TEST(Crc32, TableIsTheMsbFirstPolynomial)
{
    EXPECT_EQ(bCrcTable[0], 0u);
    EXPECT_EQ(bCrcTable[1], 0x04C11DB7u);
    EXPECT_EQ(bCrcTable[255], 0xB1F740B4u);
    // A negative length reads no data and mixes in no length bytes, so what comes back is the
    // complement of the start value, just as the empty inputs above turn 0xFFFFFFFF into 0.
    EXPECT_EQ(bCalculateCrc32("x", -5, 0x12345678), ~0x12345678u);
}
