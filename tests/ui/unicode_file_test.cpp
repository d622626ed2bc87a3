/*
 * Writes small UTF-16 texts in either byte order, with or without a byte order mark, loads them
 * into a UnicodeFile and compares the lines it hands out. Most tests load from memory and the last
 * goes through the disc's file layer. First and Next walk the lines until null, and LineWrap,
 * called between loading and walking, splits the long ones. The tables hold the rules for line
 * ends and wrapping, and the single tests cover empty, missing and unloaded files.
 */
#include "ui/unicode_file.h"

#include "data/file_fixture.h"
#include "support/unicode_text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unicode_file_test
{
using testsupport::UnicodeTextFile;

// Copies each line up to its terminating zero, so it relies on the file ending every line with
// one, the last included.
std::vector<std::u16string> Lines(UnicodeFile &file)
{
    std::vector<std::u16string> lines;
    for (uint16_t *line = file.First(); line; line = file.Next())
        lines.emplace_back(reinterpret_cast<const char16_t *>(line));
    return lines;
}

std::vector<std::u16string> LinesOf(const std::vector<uint8_t> &bytes)
{
    UnicodeFile file;
    // The size is in bytes, not characters. The check isn't fatal because the function returns a
    // value.
    EXPECT_TRUE(file.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size())));
    return Lines(file);
}

struct UnicodeLinesCase
{
    const char *name;
    std::u16string text;
    bool bigEndian;
    bool mark;
    std::vector<std::u16string> lines;
};

// A run of line ends counts as a single break, so the blank line after "Director" disappears. Only
// a run at the very start leaves something, an empty first line, as the last case shows.
const UnicodeLinesCase kUnicodeLinesCases[] = {
    {"LittleEndianWithMarkAndCrLf", u"Credits\r\nDirector\r\n\r\nA. N. Other\r\n", false, true,
     {u"Credits", u"Director", u"A. N. Other"}},
    {"BigEndianByItsMark", u"Zw\u00f6lf\nSt\u00e4dte\n", true, true, {u"Zw\u00f6lf", u"St\u00e4dte"}},
    {"NoFinalLineEndKeepsTheLastCharacter", u"one\r\ntwo", false, true, {u"one", u"two"}},
    {"BigEndianWithoutAFinalLineEnd", u"end", true, true, {u"end"}},
    {"WithoutAMarkTheHostOrder", u"plain\rtext", false, false, {u"plain", u"text"}},
    {"LoneCarriageReturnsAndBlankLines", u"\r\r\na\r\r\rb\n\n", false, false, {u"", u"a", u"b"}},
};

class UnicodeLines : public ::testing::TestWithParam<UnicodeLinesCase>
{
};

TEST_P(UnicodeLines, Cases)
{
    const UnicodeLinesCase &c = GetParam();
    EXPECT_EQ(LinesOf(UnicodeTextFile(c.text, c.bigEndian, c.mark)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodeLines, ::testing::ValuesIn(kUnicodeLinesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(UnicodeFile, AnOddLastByteIsNoCharacterAndAnEmptyFileHasOneEmptyLine)
{
    std::vector<uint8_t> bytes = UnicodeTextFile(u"ab", false, false);
    // Two characters take four bytes, and the fifth is half a character that must be neither read
    // as one nor joined to the text.
    bytes.push_back('c');
    EXPECT_EQ(LinesOf(bytes), (std::vector<std::u16string>{u"ab"}));
    // A mark with nothing after it still loads, and First gives an empty line, not null.
    EXPECT_EQ(LinesOf(UnicodeTextFile(u"", false, true)), (std::vector<std::u16string>{u""}));
}

TEST(UnicodeFile, NothingLoadedGivesNoLines)
{
    UnicodeFile file;
    EXPECT_EQ(file.First(), nullptr);
    EXPECT_EQ(file.Next(), nullptr);
    // Wrapping with nothing loaded must simply return.
    file.LineWrap(4);
    std::vector<uint8_t> bytes = UnicodeTextFile(u"x", false, true);
    ASSERT_TRUE(file.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size())));
    // Unloading brings back the state of a new object, where First gives null.
    file.Unload();
    EXPECT_EQ(file.First(), nullptr);
    // A null pointer is refused whatever size comes with it.
    EXPECT_FALSE(file.LoadFromMemory(nullptr, 4));
    EXPECT_EQ(file.Next(), nullptr);
}

// The credits say a file that leaves nothing to roll: no bytes, a mark alone, line ends alone.
TEST(UnicodeFile, HasALineOnlyWhereALineHoldsACharacter)
{
    // Line ends alone give no line here, although First may still hand out an empty one. A single
    // space counts as a character.
    const struct
    {
        std::u16string text;
        bool bigEndian;
        bool mark;
        bool hasLine;
    } cases[] = {
        {u"", false, false, false},        {u"", false, true, false},       {u"", true, true, false},
        {u"\r\n\n\r", false, true, false}, {u"\r\n\nx", false, true, true}, {u" ", true, true, true},
        {u"a", false, false, true},
    };
    for (const auto &c : cases)
    {
        std::vector<uint8_t> bytes = UnicodeTextFile(c.text, c.bigEndian, c.mark);
        UnicodeFile file;
        // An empty vector's data may be null, which the load refuses, so an empty text is passed
        // by another, non-null address with size 0.
        ASSERT_TRUE(file.LoadFromMemory(bytes.empty() ? "" : static_cast<const void *>(bytes.data()),
                                        static_cast<int>(bytes.size())));
        EXPECT_EQ(file.HasLine(), c.hasLine) << bytes.size() << " bytes";
    }
    EXPECT_FALSE(UnicodeFile().HasLine());
}

// The limit counts characters, and a line of exactly that length is left whole.
struct UnicodeWrapCase
{
    const char *name;
    int max;
    std::u16string text;
    std::vector<std::u16string> lines;
};

// A line over the limit breaks at the last space within it or just past it. At limit 10, "abc def
// ghi jkl" has spaces at offsets 3, 7 and 11, so it breaks at 7; in "abcdefghij klm" the space at
// offset 10 still serves. A word with no such space stays whole up to the next one, and the spaces
// at a break belong to neither line.
const UnicodeWrapCase kUnicodeWrapCases[] = {
    {"FourThreeLetterWordsInTwoLines", 10, u"abc def ghi jkl", {u"abc def", u"ghi jkl"}},
    {"ALongWordStaysWhole", 10, u"abcdefghijklmno", {u"abcdefghijklmno"}},
    {"ALongWordAfterAShortOne", 10, u"ab abcdefghijklmno", {u"ab", u"abcdefghijklmno"}},
    {"ALineOfExactlyTheLimitIsLeft", 10, u"abc def gh", {u"abc def gh"}},
    {"ASpaceJustPastTheLimitSplits", 10, u"abcdefghij klm", {u"abcdefghij", u"klm"}},
    {"ARunOfSpacesGoesWhole", 6, u"abcd   efgh", {u"abcd", u"efgh"}},
    {"LeadingSpacesAreNoBreak", 4, u"  abcdef gh", {u"  abcdef", u"gh"}},
    {"EveryLineIsWrapped", 5, u"ab cd ef\r\ngh ij kl", {u"ab cd", u"ef", u"gh ij", u"kl"}},
};

class UnicodeWrap : public ::testing::TestWithParam<UnicodeWrapCase>
{
};

TEST_P(UnicodeWrap, Cases)
{
    const UnicodeWrapCase &c = GetParam();
    std::vector<uint8_t> bytes = UnicodeTextFile(c.text, false, true);
    UnicodeFile file;
    ASSERT_TRUE(file.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size())));
    // Changes the loaded text itself, so the lines are read only afterwards.
    file.LineWrap(c.max);
    EXPECT_EQ(Lines(file), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodeWrap, ::testing::ValuesIn(kUnicodeWrapCases),
                         [](const auto &info) { return std::string(info.param.name); });

using UnicodeFileDisc = testsupport::FileLayerTest;

TEST_F(UnicodeFileDisc, LoadsAFileOfTheDiscAndRefusesAMissingOne)
{
    // Stored under a forward slash and loaded with a backslash: both must name the same file.
    mem.Put("CREDITS/CREDITS_ENGLISH.TXT", UnicodeTextFile(u"Thanks\r\nto all", true, true));
    UnicodeFile file;
    ASSERT_TRUE(file.Load("CREDITS\\CREDITS_ENGLISH.TXT"));
    EXPECT_EQ(Lines(file), (std::vector<std::u16string>{u"Thanks", u"to all"}));
    // The refused load also drops the file loaded before it, so no stale lines remain.
    EXPECT_FALSE(file.Load("CREDITS\\MISSING.TXT"));
    EXPECT_EQ(file.First(), nullptr);
}
} // namespace unicode_file_test
