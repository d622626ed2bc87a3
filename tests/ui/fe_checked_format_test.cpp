// The checked formatter: a localised text prints with the caller's arguments only when its
// conversions take them, else as it stands.
#include "base/bprintf.h"
#include "ui/fe_checked_format.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Returns what the formatter leaves in the buffer, read up to its terminator. size is the limit
// the formatter is told and must not exceed the 256 bytes that are there.
std::string Checked(const char *format, std::initializer_list<FEFormatArg> args, int size = 128)
{
    char buffer[256];
    FECheckedSNPrintf(buffer, size, format, args);
    return buffer;
}

TEST(FECheckedFormat, TextsWhoseConversionsDoNotMatchPrintLiterally)
{
    const struct
    {
        const char *format;
        const char *why;
    } rows[] = {
        {"%s%s", "two conversions, one argument"},
        {"count %n", "%n writes"},
        {"%d", "an int conversion for a string"},
        {"%f", "a float conversion for a string"},
        {"%*s", "a star width takes an int"},
        {"%.*s", "a star precision takes an int"},
        {"%*q", "a cut-short conversion still takes its star"},
        {"%p", "pointers are never printed from a text"},
        {"%I64s", "a 64-bit size"},
        {"%v3", "vectors"},
        {"%z", "fixed point"},
        {"%B", "a letter that converts nothing"},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.why);
        // Each row gets the same single string, so it is refused for the number of its
        // conversions, for the kind of value they take, or for a conversion that is not accepted
        // at all.
        const FEFormatArg one[] = {FEFormatArg::String("x")};
        EXPECT_FALSE(FEIsFormatValidFor(row.format, one, 1));
        EXPECT_EQ(Checked(row.format, {FEFormatArg::String("x")}), row.format);
    }
}

TEST(FECheckedFormat, MatchingTextsGoThroughThePrintEngine)
{
    // The separators are state of the print engine, so the test sets them before it expects
    // 1234567 to be grouped by threes.
    bPrintfSetLocaleInfo('.', ',', 3);
    EXPECT_EQ(Checked("Port %d is %s", {FEFormatArg::Int(2), FEFormatArg::String("out")}), "Port 2 is out");
    EXPECT_EQ(Checked("%$d $", {FEFormatArg::Int(1234567)}), "1,234,567 $");
    // Width 5 puts two spaces before 2.5, and 65 prints as the character A, padded on the right to
    // three.
    EXPECT_EQ(Checked("100%% %5.1f|%-3c|", {FEFormatArg::Float(2.5), FEFormatArg::Int(65)}), "100%   2.5|A  |");
    EXPECT_EQ(Checked("%hd %ld %X", {FEFormatArg::Int(7), FEFormatArg::Int(8), FEFormatArg::Int(255)}), "7 8 FF");
    EXPECT_EQ(Checked("no argument used", {FEFormatArg::Int(1)}), "no argument used") << "fewer conversions";
    // %q takes no argument, so the 3 is left for %d.
    EXPECT_EQ(Checked("%q and %d", {FEFormatArg::Int(3)}), "q and 3") << "the engine's own reading of %q";
    EXPECT_EQ(Checked("%d %d", {FEFormatArg::Int(1)}), "%d %d") << "more conversions than arguments";
}

TEST(FECheckedFormat, BoundedByTheBuffer)
{
    // The size includes the terminator, so 5 leaves four characters.
    EXPECT_EQ(Checked("%s!", {FEFormatArg::String("abcdef")}, 5), "abcd");
    // Two conversions with one argument print as written, and that text is cut to the buffer as
    // well.
    EXPECT_EQ(Checked("%s%s", {FEFormatArg::String("abcdef")}, 3), "%s");
    EXPECT_EQ(Checked("ab%dcd%s", {FEFormatArg::Int(12345), FEFormatArg::String("zz")}, 8), "ab12345");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(FECheckedSNPrintf(buffer, 4, nullptr, nullptr, 0), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(FECheckedSNPrintf(buffer, 0, "%d", nullptr, 0), 0);
    // A text of exactly kMaxCheckedFormat characters is already too long, though it has no
    // conversion to check.
    const std::string longText(kMaxCheckedFormat, 'a');
    EXPECT_FALSE(FEIsFormatValidFor(longText.c_str(), nullptr, 0));
}
} // namespace
