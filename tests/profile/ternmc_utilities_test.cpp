/*
 * Checks the helpers beneath the card library: its CRC, the text formatter with numbered
 * arguments, the widening of byte strings, wildcard matching and the search for the last character
 * of a set. The locale tests get their text through a callback that reads one shared string, and a
 * guard object installs and removes that callback around each block. The other helpers are called
 * directly, mostly with rows of input and expected output.
 */
#include "profile/ternmc_locale.h"
#include "profile/ternmc_utilities.h"

#include <gtest/gtest.h>

#include <string>

namespace ternmc_utilities_test
{
// TextOf hands out a pointer into this string, so it must not change while a GetString call is
// reading it. Only id 1 has a text; the null for other ids is what makes GetString(2, ...) return
// null.
std::u16string gText;
const char16_t *TextOf(int id)
{
    return id == 1 ? gText.c_str() : nullptr;
}

// units counts the terminator too, so 4 units leave room for three characters. The '#' fill means
// that a zero found in the buffer was written by the call.
std::u16string Widened(const char *text, int units = 64)
{
    std::vector<char16_t> out(size_t(units) + 1, u'#');
    TernmcUtils::Ascii2Unicode(out.data(), text, units);
    return std::u16string(out.data());
}

// Sets the callback for a test and takes it away after.
struct LocaleText
{
    explicit LocaleText(std::u16string text)
    {
        gText = std::move(text);
        Ternmc::Locale::SetLocaleGetStrCallback(TextOf);
    }
    ~LocaleText() { Ternmc::Locale::SetLocaleGetStrCallback(nullptr); }
};
} // namespace ternmc_utilities_test

using namespace ternmc_utilities_test;

TEST(TernmcUtilsCrc32, IsTheLibraryCrc)
{
    EXPECT_EQ(TernmcUtils::Crc32("123456789", 9), 0x74527081u);
    // Exactly four bytes come back as themselves, 0x61 0x62 0x63 0x64, and fewer than four give 0.
    EXPECT_EQ(TernmcUtils::Crc32("abcd", 4), 0x61626364u);
    EXPECT_EQ(TernmcUtils::Crc32("abc", 3), 0u);
    EXPECT_EQ(TernmcUtils::Crc32("", 0), 0u);
    // A message followed by four zero bytes gives the message's CRC-32/BZIP2.
    EXPECT_EQ(TernmcUtils::Crc32("123456789\0\0\0\0", 13), 0xFC891918u);
}

TEST(TernmcLocale, FillsTypedArgumentsAndDropsQuotes)
{
    {
        LocaleText text(u"%1 %2");
        const char16_t *s = Ternmc::Locale::GetString(1, "sd", u"A", 12);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::u16string(s), u"A 12");
        EXPECT_EQ(std::u16string(Ternmc::Locale::GetString(1, "dd", -5, 0)), u"-5 0");
        // Characters and pointers, a missing argument and an unknown type write nothing.
        EXPECT_EQ(std::u16string(Ternmc::Locale::GetString(1, "cp", 'x', nullptr)), u" ");
        EXPECT_EQ(std::u16string(Ternmc::Locale::GetString(1, "d", 7)), u"7 ");
        // A type that takes no argument leaves its slot unset; the next type takes the first.
        EXPECT_EQ(std::u16string(Ternmc::Locale::GetString(1, "zd", 3)), u" 3");
        EXPECT_EQ(std::u16string(Ternmc::Locale::GetString(1, nullptr)), u" ");
        EXPECT_EQ(Ternmc::Locale::GetString(2, "d", 1), nullptr);
    }
    {
        LocaleText text(u"Say \"%9\" 100%");
        // Quotes go, but %9 and the percent sign at the end stay as they are, unlike the %2 above,
        // which vanishes when it has no argument.
        EXPECT_EQ(std::u16string(Ternmc::Locale::GetString(1, "d", 4)), u"Say %9 100%");
    }
    EXPECT_EQ(Ternmc::Locale::GetWstrLength(u"abc"), 3);
    EXPECT_EQ(Ternmc::Locale::GetWstrLength(nullptr), 0);
}

TEST(TernmcLocale, ResultsRotateThroughFiveBuffersAndAreCutToThem)
{
    LocaleText text(u"%1");
    // The pointer leads into a shared buffer that the fifth call after this one overwrites, so a
    // caller who needs the text for longer has to copy it.
    const char16_t *first = Ternmc::Locale::GetString(1, "d", 1);
    for (int i = 2; i <= 5; ++i)
        EXPECT_NE(Ternmc::Locale::GetString(1, "d", i), first);
    const char16_t *sixth = Ternmc::Locale::GetString(1, "d", 6);
    EXPECT_EQ(sixth, first);
    EXPECT_EQ(std::u16string(first), u"6");

    std::u16string longArg(3000, u'w');
    const char16_t *cut = Ternmc::Locale::GetString(1, "s", longArg.c_str());
    ASSERT_NE(cut, nullptr);
    // One unit of the buffer is kept for the terminator.
    EXPECT_EQ(Ternmc::Locale::GetWstrLength(cut), Ternmc::Locale::kBufferUnits - 1);
}

TEST(TernmcUtilsAscii2Unicode, WidensBytesAndEscapes)
{
    // An escape is \x with four hex digits, and the capitals in \xABCD are not taken as digits. In
    // \x4142B the fifth character is plain text again. The byte 0xC3 must widen to 0x00C3, without
    // its sign bit spreading.
    const struct
    {
        const char *in;
        std::u16string out;
    } table[] = {
        {"\\x00e9", u"\u00e9"},
        {"\\xZ", u"\\xZ"},
        {"a\\x12", u"a\\x12"},
        {"\\x4142B", u"\u4142B"},
        {"\\xABCD", u"\\xABCD"},
        {"\xc3", u"\u00c3"},
        {"", u""},
    };
    for (const auto &row : table)
        EXPECT_EQ(Widened(row.in), row.out) << row.in;
    EXPECT_EQ(Widened("abcdef", 4), u"abc");
    EXPECT_EQ(Widened("\\x0041", 1), u"");
}

TEST(TernmcUtilsWildcard, MatchesPatternsAndOperators)
{
    // In a pattern # stands for one digit, ? for exactly one character and * for any run, even an
    // empty one. The operators join two patterns: IMG1 fits both *1 and IMG*, so & gives true and
    // ^ gives false.
    const struct
    {
        const char *name;
        const char *pattern;
        bool match;
    } table[] = {
        {"", "", true},
        {"", "*", true},
        {"", "?", false},
        {"RORORUR Profile", "*", true},
        {"RORORUR Profile", "RORORUR*", true},
        {"rororur Profile", "RORORUR*", false},
        {"RORORUR", "RORORUR?", false},
        {"7x", "#?", true},
        {"xx", "#?", false},
        {"7", "#?", false},
        {"abc", "a*c", true},
        {"abc", "a*d", false},
        {"IMG1", "SAVE*|IMG*", true},
        {"IMG1", "SAVE*&IMG*", false},
        {"IMG1", "*1&IMG*", true},
        {"IMG1", "*1^IMG*", false},
        {"IMG2", "*1^IMG*", true},
        {"IMG2", "SAVE*!IMG*", true},
        {"IMG2", "SAVE*~TH*", false},
    };
    for (const auto &row : table)
        EXPECT_EQ(TernmcUtils::Wildcard(row.name, row.pattern), row.match) << row.name << " / " << row.pattern;
    // An array, so that a change made while splitting at the operator would show. "C" fits neither
    // side.
    const char pattern[] = "A*|B*";
    TernmcUtils::Wildcard("C", pattern);
    EXPECT_STREQ(pattern, "A*|B*");
}

TEST(TernmcUtilsStrrstr, FindsTheLastOfTheSet)
{
    // The second argument is a set, not a substring: "&|" finds the & at index 3 although those
    // two never stand together.
    const char *s = "a|b&c";
    EXPECT_EQ(TernmcUtils::strrstr(s, "&|"), s + 3);
    EXPECT_EQ(TernmcUtils::strrstr(s, "|"), s + 1);
    EXPECT_EQ(TernmcUtils::strrstr(s, "^"), nullptr);
}
