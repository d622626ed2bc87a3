/*
 * Checks the front end's name hashes and its case-blind compare, against fixed keys and against
 * the base library's hashes. The ASCII names tried must give the same key in both libraries, while
 * a byte above 0x7F makes the upper-case hashes differ. A null text counts as an empty one in the
 * hashes and in the compare.
 */
#include "base/string_hash.h"
#include "ui/fe_hash.h"

#include <gtest/gtest.h>

TEST(FEHash, InitScriptNameHashesAlikeInEitherCase)
{
    EXPECT_EQ(FEHashUpper("Init"), 0x001744B3u);
    EXPECT_EQ(FEHash("INIT"), 0x001744B3u);
    EXPECT_EQ(FEHashUpper("INIT"), FEHash("INIT"));
    EXPECT_NE(FEHash("Init"), FEHash("INIT"));
}

TEST(FEHash, NullAndEmptyGiveTheSeed)
{
    EXPECT_EQ(FEHash(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(FEHash(""), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(FEHashUpper(""), 0xFFFFFFFFu);
}

TEST(FEHash, HighBytesEnterUnsigned)
{
    const char text[] = {'A', static_cast<char>(0xE9), 0};
    // Each step multiplies by 33 and adds the byte, wrapping at 32 bits; 0xE9 enters as 233, not
    // -23.
    const unsigned int expected = (0xFFFFFFFFu * 33u + 'A') * 33u + 0xE9u;
    EXPECT_EQ(FEHash(text), expected);
    EXPECT_EQ(FEHashUpper(text), expected);
    // The base library's upper-case hash adds the byte sign-extended: the two differ here only.
    EXPECT_NE(bStringHashUpper(text), expected);
}

TEST(FEHash, AsciiNamesKeepTheBaseLibraryKeys)
{
    for (const char *name : {"Init", "CARRERA_GT", "pause_main.fng", "Button_Pressed 2"})
    {
        EXPECT_EQ(FEHashUpper(name), bStringHashUpper(name)) << name;
        EXPECT_EQ(FEHash(name), bStringHash(name)) << name;
    }
}

TEST(FEStricmp, ComparesSignedBytesIgnoringCase)
{
    const char high[] = {static_cast<char>(0xE9), 0};
    EXPECT_EQ(FEStricmp("abc", "ABC"), 0);
    EXPECT_GT(FEStricmp("a", ""), 0);
    EXPECT_LT(FEStricmp("", "a"), 0);
    EXPECT_LT(FEStricmp(high, "a"), 0);
    // As a signed byte 0xE9 is -23, and "a" is compared as 'A' (65), so the result is -88.
    EXPECT_EQ(FEStricmp(high, "a"), static_cast<int8_t>(0xE9) - 'A');
    EXPECT_LT(FEStricmp("abc", "abd"), 0);
    EXPECT_EQ(FEStricmp(nullptr, ""), 0);
}
