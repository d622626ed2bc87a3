/*
 * Pins the edge cases of the string helpers: null and empty input, limits, bytes above 0x7F and
 * numbers that overflow. Many expectations differ from the C library's functions of similar
 * purpose, so these helpers cannot simply be swapped for them. The copy tests prefill their
 * buffers to show which bytes a call writes, and the wide-character versions are checked at the
 * end.
 */
#include "base/bstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

TEST(bStrCmp, NullSortsFirstAndBytesAreSigned)
{
    EXPECT_EQ(bStrCmp(nullptr, ""), -1);
    EXPECT_EQ(bStrCmp("", nullptr), 1);
    EXPECT_EQ(bStrCmp(nullptr, nullptr), 0);
    EXPECT_EQ(bStrCmp("abc", "abc"), 0);
    EXPECT_LT(bStrCmp("abc", "abd"), 0);
    EXPECT_LT(bStrCmp("a\xE9", "ab"), 0); // 0xE9 reads as -23
    EXPECT_EQ(bStrICmp("Car_Body", "CAR_BODY"), 0);
    EXPECT_GT(bStrICmp("b", "A"), 0);
}

TEST(bStrNCmp, LimitsAndShorterStrings)
{
    EXPECT_LT(bStrNCmp("abcx", "abdx", 4), 0);
    EXPECT_EQ(bStrNCmp("abc", "abd", 2), 0);
    // A limit of 0 compares nothing, so the strings count as equal.
    EXPECT_EQ(bStrNCmp("abc", "abd", 0), 0);
    EXPECT_EQ(bStrNCmp("ab", "ab", 10), 0);
    // A string that ends first compares lower, even against a negative byte.
    EXPECT_LT(bStrNCmp("ab", "ab\xE9", 3), 0);
    EXPECT_GT(bStrNCmp("ab\xE9", "ab", 3), 0);
    EXPECT_EQ(bStrNICmp("HELLOx", "helloy", 5), 0);
}

TEST(bStrCpy, CopiesKeepTheirLimits)
{
    char buf[8];
    memset(buf, 'z', sizeof(buf));
    // The limit of bSafeStrCpy includes the terminator: 4 leaves room for three characters.
    EXPECT_EQ(bSafeStrCpy(buf, "hello", 4), buf);
    EXPECT_STREQ(buf, "hel");
    bSafeStrCpy(buf, nullptr, 4);
    EXPECT_STREQ(buf, "");

    memset(buf, 'z', sizeof(buf));
    bStrNCpy(buf, "abcdef", 3); // no terminator, rest untouched
    EXPECT_EQ(memcmp(buf, "abczzzzz", 8), 0);
    bStrNCpy(buf, "x", 5); // stops after the terminator
    // The c left over from the previous copy shows that the rest is not filled with zeros, as
    // strncpy would do.
    EXPECT_EQ(memcmp(buf, "x\0czzzzz", 8), 0);

    char cat[16];
    EXPECT_STREQ(bStrCat(cat, "car", "_body"), "car_body");
    // The destination may also be the first source, in which case the second string is appended in
    // place. The caller must provide the room.
    EXPECT_STREQ(bStrCat(cat, cat, "!"), "car_body!");
    EXPECT_EQ(bStrLen(static_cast<const char *>(nullptr)), 0);

    // A writable array is needed because the conversion happens in place. The byte 0xE9 is no
    // ASCII letter and stays as it is.
    char up[] = "ab\xE9z";
    bToUpper(up);
    EXPECT_STREQ(up, "AB\xE9Z");
}

TEST(bStrStr, FindsPatternsAndTreatsEmptyDifferently)
{
    const char *text = "player_car";
    EXPECT_EQ(bStrStr(text, "car"), text + 7);
    EXPECT_EQ(bStrStr(text, "CAR"), nullptr);
    EXPECT_EQ(bStrStr(text, ""), nullptr);
    EXPECT_EQ(bStrIStr(text, "CAR"), text + 7);
    EXPECT_EQ(bStrIStr(text, ""), text);
    EXPECT_EQ(bStrIStr("", ""), nullptr);
    // The text ends in the middle of the pattern, which must not count as a match.
    EXPECT_EQ(bStrStr("ca", "car"), nullptr);
}

TEST(bMatchNameWithWildcard, StarsAndQuestionMarks)
{
    struct
    {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"CAR_*", "car_body", true},
        {"a?c", "ABC", true},
        {"*", "", true},
        {"a?c", "ac", false},
        {"*_body", "car_body", true},
        {"c*r*y", "car_body", true},
        {"c*x", "car_body", false},
        {"car", "car_body", false},
        {"**a", "banana", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bMatchNameWithWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(bStrToLong, PrefixSignAndStop)
{
    struct
    {
        const char *text;
        int value;
    } cases[] = {
        {"0x10", 16}, {"0X10", 0},   {"-12abc", -12}, {"0x1g", 1},       {"+7", 7},
        {" 5", 0},    {"0xfF", 255}, {"", 0},         {"4294967297", 1}, // wraps, as the console's arithmetic does
    };
    for (const auto &c : cases)
        EXPECT_EQ(bStrToLong(c.text), c.value) << c.text;
}

TEST(bStrToFloat, SinglePrecisionReading)
{
    EXPECT_EQ(bStrToFloat("1e3"), 1000.0f);
    EXPECT_EQ(bStrToFloat("2"), 2.0f);
    // The expected value is the next float above 0.5, not 0.5 itself, so a correctly rounding
    // library function would fail here.
    EXPECT_EQ(bStrToFloat("-.5"), -std::nextafter(0.5f, 1.0f));
    // The exponent is applied as one single-precision multiplication by 0.1, on top of the small
    // excess in the fraction.
    EXPECT_EQ(bStrToFloat("2.5E-1"), (2.0f + std::nextafter(0.5f, 1.0f)) * 0.1f);
    EXPECT_EQ(bStrToFloat("abc"), 0.0f);
    EXPECT_TRUE(std::isinf(bStrToFloat("1e2000000000")));
    EXPECT_EQ(bStrToFloat("1e-2000000000"), 0.0f);
}

TEST(bStrToFloat, HugeExponentOfAnInfiniteOrZeroValueEndsAtOnce)
{
    // 10^40 is infinite in single precision; no number of 0.1 steps brings it back.
    const std::string infinite = "1" + std::string(40, '0');
    // The thread's own processor time: a busy machine cannot stretch it, a loop of 0.1 steps would.
    auto cpuSeconds = []
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    const double start = cpuSeconds();
    EXPECT_TRUE(std::isinf(bStrToFloat((infinite + "e-2000000000").c_str())));
    EXPECT_TRUE(std::isinf(bStrToFloat(("-" + infinite + "e-2000000000").c_str())));
    EXPECT_EQ(bStrToFloat("0e2000000000"), 0.0f);
    // Applying two billion exponent steps one by one would exceed this limit, while infinity and
    // zero do not change under such steps and allow an immediate end.
    EXPECT_LT(cpuSeconds() - start, 0.5);
}

TEST(bStrCpyWide, WidensWithSignExtension)
{
    uint16_t wide[8];
    bStrCpy(wide, "a\xE9");
    EXPECT_EQ(wide[0], 'a');
    // 0xE9 is -23 as a signed byte, and widening it to 16 bits gives 0xFFE9.
    EXPECT_EQ(wide[1], 0xFFE9);
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(bStrLen(wide), 2);
    uint16_t copy[8];
    bStrCpy(copy, wide);
    EXPECT_EQ(memcmp(copy, wide, 3 * sizeof(uint16_t)), 0);
    uint16_t part[4] = {9, 9, 9, 9};
    bStrNCpy(part, "abcdef", 3);
    EXPECT_EQ(part[2], 'c');
    // The limited copy stops after three units without a terminator, so the preset 9 remains.
    EXPECT_EQ(part[3], 9);
    EXPECT_EQ(bStrLen(static_cast<const uint16_t *>(nullptr)), 0);
}
