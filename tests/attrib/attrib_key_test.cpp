#include "attrib/attrib_key.h"

#include "base/lookup_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct KeyCase
{
    const char *string;
    unsigned int key32;
    uint64_t key64;
};

const KeyCase kKeyCases[] = {
    {"pvehicle", 0x4A97EC8Fu, 0x44B78C9B8DDA5D34ull},
    {"default", 0xEEC2271Au, 0xD7EDBD362D7D2152ull},
    {"abc", 0xA0D5CF33u, 0x253C221AA936E943ull},
    // Whole blocks: one of 12 bytes (32-bit), one of 24 (64-bit), then a tail; only the total
    // length is added before the last mix.
    {"twelve bytes", 0xCFE14664u, 0x4B74E85F0DF77772ull},
    {"exactly twenty-four char", 0x50B3BEC6u, 0x2B655F9338B372C0ull},
    {"engine_torque_curve_table", 0x882AF673u, 0x2DDBD1CDB44A4E0Bull},
    {"", 0, 0},
    {nullptr, 0, 0},
};

unsigned int Raw32(const std::string &s)
{
    return Attrib::hash32(reinterpret_cast<const unsigned char *>(s.data()), unsigned(s.size()), 0xABCDEF00u);
}
} // namespace

TEST(AttribKey, WorkedValuesInBothWidths)
{
    for (const KeyCase &c : kKeyCases)
    {
        SCOPED_TRACE(c.string ? c.string : "(null)");
        EXPECT_EQ(Attrib::StringHash32(c.string), c.key32);
        EXPECT_EQ(Attrib::StringHash64(c.string), c.key64);
        EXPECT_EQ(Attrib::StringToKey(c.string), c.key32);
        EXPECT_EQ(Attrib::StringToTypeID(c.string), c.key32);
        EXPECT_EQ(Attrib::StringToAssetID(c.string), c.key32);
        EXPECT_EQ(Attrib::RegisterString(c.string), c.key32);
    }
    // The raw hash of no bytes is not 0: the string functions must stop before hashing.
    EXPECT_EQ(Attrib::hash32(reinterpret_cast<const unsigned char *>(""), 0, 0xABCDEF00u), 0x82FC1624u);
    EXPECT_EQ(Attrib::KeyToString(0x4A97EC8Fu), nullptr);
}

TEST(AttribKey, KeyCasesOfNamesAndLengths)
{
    // Whole 12- and 24-byte blocks with an empty tail, and bytes above 0x7F.
    const std::string names[] = {"abcdefghijkl", "abcdefghijklmnopqrstuvwx", "caf\xE9", "\xFF\x80"};
    for (const std::string &n : names)
        EXPECT_EQ(Attrib::StringHash32(n.c_str()), Raw32(n)) << n;
    EXPECT_NE(Attrib::StringHash32("caf\xE9"), Attrib::StringHash32("caf\x69"));
    // The extension is part of an asset's name.
    EXPECT_NE(Attrib::StringToAssetID("frontend.vlt"), Attrib::StringToAssetID("frontend.bin"));
}

TEST(AttribKey, LowerCaseKeyFoldsOnlyCapitals)
{
    struct
    {
        const char *name;
        const char *lower;
    } cases[] = {
        {"PVEHICLE", "pvehicle"},
        {"Default", "default"},
        {"a_B-9[Z]", "a_b-9[z]"},
        {"CAF\xC9", "caf\xC9"}, // a byte outside 'A'-'Z' stays
        {"@[`{", "@[`{"},       // neighbours of the letter ranges stay
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Attrib::StringToLowerCaseKey(c.name), Attrib::StringToKey(c.lower)) << c.name;
    EXPECT_EQ(Attrib::StringToLowerCaseKey(nullptr), 0u);
}

TEST(AttribKey, LowerCaseKeyOfOverlongNameStaysInItsBuffer)
{
    // 300 capitals: the fold keeps the first 255 characters instead of running past 256 bytes.
    std::string longName(300, 'Q');
    std::string expected(255, 'q');
    EXPECT_EQ(Attrib::StringToLowerCaseKey(longName.c_str()), Attrib::StringToKey(expected.c_str()));
    std::string exact(255, 'Q');
    EXPECT_EQ(Attrib::StringToLowerCaseKey(exact.c_str()), Attrib::StringToKey(expected.c_str()));
}

TEST(AttribStringKey, ComparesBy64BitHashAndConverts)
{
    static const char kName[] = "pvehicle";
    static const char kSame[] = "pvehicle";
    Attrib::StringKey a(kName);
    Attrib::StringKey b(kSame);
    Attrib::StringKey c("abc");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a < c, 0x44B78C9B8DDA5D34ull < 0x253C221AA936E943ull);
    EXPECT_EQ(static_cast<uint64_t>(a), 0x44B78C9B8DDA5D34ull);
    EXPECT_EQ(static_cast<unsigned int>(a), 0x4A97EC8Fu);
    EXPECT_EQ(a.GetString(), kName);
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_TRUE(Attrib::StringKey("").IsEmpty());
    EXPECT_TRUE(Attrib::StringKey().IsEmpty());
}

TEST(AttribStringKey, NullPointerReadsAsSharedEmptyKey)
{
    Attrib::StringKeyPtr none;
    const Attrib::StringKey &k = none;
    EXPECT_EQ(&k, &Attrib::StringKeyPtr::gDefault);
    EXPECT_EQ(k.GetHash64(), 0u);
    EXPECT_EQ(k.GetHash32(), 0u);
    ASSERT_NE(k.GetString(), nullptr);
    EXPECT_STREQ(k.GetString(), "");

    static const Attrib::StringKey *kKey = new Attrib::StringKey("default");
    Attrib::StringKeyPtr some(kKey);
    EXPECT_EQ(some->GetHash32(), 0xEEC2271Au);
}
