/*
 * Checks Attrib::hash32 and Attrib::hash64 against known keys, then flips single bits to show that
 * each input byte counts.
 */
#include "base/lookup_hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
unsigned int H32(const char *s)
{
    // The expected keys hold for this third argument, and the length leaves out the terminating
    // zero.
    return Attrib::hash32(reinterpret_cast<const unsigned char *>(s), unsigned(strlen(s)), 0xABCDEF00u);
}
uint64_t H64(const char *s)
{
    return Attrib::hash64(reinterpret_cast<const unsigned char *>(s), unsigned(strlen(s)), 0xABCDEF0011223344ull);
}
} // namespace

TEST(LookupHash, KnownKeys)
{
    EXPECT_EQ(H32("pvehicle"), 0x4A97EC8Fu);
    EXPECT_EQ(H32("default"), 0xEEC2271Au);
    EXPECT_EQ(H64("pvehicle"), 0x44B78C9B8DDA5D34ull);
}

TEST(LookupHash, TailBytesOfEveryLengthChangeTheKey)
{
    // Every tail position must land in the mix: changing any one byte changes the key.
    const char base[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
    // Runs lengths 1 to 45.
    for (unsigned len = 1; len < sizeof(base) - 1; ++len)
    {
        unsigned char buf[64];
        memcpy(buf, base, len);
        unsigned int k32 = Attrib::hash32(buf, len, 7);
        uint64_t k64 = Attrib::hash64(buf, len, 7);
        for (unsigned i = 0; i < len; ++i)
        {
            buf[i] ^= 1;
            EXPECT_NE(Attrib::hash32(buf, len, 7), k32) << len << " " << i;
            EXPECT_NE(Attrib::hash64(buf, len, 7), k64) << len << " " << i;
            // The second flip restores the byte, so each comparison differs from the hashed input
            // in one byte.
            buf[i] ^= 1;
        }
    }
}
