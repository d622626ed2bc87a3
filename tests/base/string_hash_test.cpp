/*
 * Checks string hash functions against fixed values and through a few properties, such as
 * continuing a hash from a seed. A table pairs a function and a text with the expected result, and
 * Apply calls the chosen function so that one loop covers the 32-bit and 64-bit hashes.
 */
#include "base/lookup_hash.h"
#include "base/string_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
enum class Hash
{
    StringHash,
    StringHashUpper,
    Lookup2,
    Lookup8,
};

struct HashCase
{
    Hash hash;
    const char *text;
    uint64_t expected;
};

// Results of 32 bits are widened without sign, so an empty text gives 0xFFFFFFFF and not a 64-bit
// -1.
uint64_t Apply(Hash hash, const char *text)
{
    switch (hash)
    {
        case Hash::StringHash:
            return bStringHash(text);
        case Hash::StringHashUpper:
            return bStringHashUpper(text);
        case Hash::Lookup2:
            return stringhash32(text);
        case Hash::Lookup8:
            return Attrib::hash64(reinterpret_cast<const unsigned char *>(text), unsigned(strlen(text)),
                                  0xABCDEF0011223344ull);
    }
    return 0;
}

// The first value can be traced as hash * 33 + character from -1: 64, 2210, then 73029, which is
// 0x11D45.
const HashCase kHashCases[] = {
    {Hash::StringHash, "abc", 0x11D45},
    {Hash::StringHash, "ABC", 0x90E5},
    {Hash::StringHash, "", 0xFFFFFFFF},
    {Hash::StringHashUpper, "abc", 0x90E5},
    {Hash::StringHashUpper, "", 0xFFFFFFFF},
    // 0xE9 is read signed: 256 below bStringHash("CAR\xE9") = 0x13C4DE.
    {Hash::StringHashUpper, "car\xE9", 0x13C3DE},
    {Hash::StringHash, "CAR\xE9", 0x13C4DE},
    {Hash::Lookup2, "pvehicle", 0x4A97EC8F},
    {Hash::Lookup2, "default", 0xEEC2271A},
    {Hash::Lookup2, "", 0},
    {Hash::Lookup8, "pvehicle", 0x44B78C9B8DDA5D34ull},
};
} // namespace

TEST(StringHash, KnownValues)
{
    for (const HashCase &c : kHashCases)
        EXPECT_EQ(Apply(c.hash, c.text), c.expected) << int(c.hash) << " \"" << c.text << "\"";
}

TEST(StringHash, NullTextKeysToZeroAndSeedContinues)
{
    EXPECT_EQ(stringhash32(nullptr), 0u);
    EXPECT_EQ(UCrc32(static_cast<const char *>(nullptr)).GetValue(), 0u);
    EXPECT_EQ(UCrc32("pvehicle").GetValue(), 0x4A97EC8Fu);
    // The order is unsigned: 0xEEC2271A would be negative as a signed number and sort first.
    EXPECT_TRUE(UCrc32("pvehicle") < UCrc32("default"));
    EXPECT_EQ(bStringHash("def", int(bStringHash("abc"))), bStringHash("abcdef"));
}
