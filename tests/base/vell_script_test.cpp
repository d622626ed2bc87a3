/*
 * Feeds short script texts to VellScript and checks how they become a flat table of words and how
 * a cursor then walks that table. The first half parses strings held in memory through Init; the
 * second half stores named files first and lets the constructor load them, so that include
 * commands can pull in further files. Words flattens the table for comparison, while the cursor
 * tests depend on call order, because each read moves the position that the next read starts from.
 */
#include "base/vell_script.h"

#include "base/bvector.h"
#include "data/file_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each entry's word, commands marked with a leading '>'.
std::vector<std::string> Words(const VellScript &s)
{
    std::vector<std::string> words;
    for (int i = 0; i < s.NumEntries; ++i)
        words.push_back(std::string(s.EntryTable[i].IsCommand ? ">" : "") + s.GetWord(s.EntryTable[i]));
    return words;
}

void Parse(VellScript &s, const std::string &text)
{
    // The length is passed separately, so a text with a zero byte inside reaches the parser at its
    // full size and the parser itself has to stop there.
    s.Init("test.txt", text.c_str(), static_cast<int>(text.size()));
}

struct TokenCase
{
    const char *name;
    std::string text;
    std::vector<std::string> words;
};

TEST(VellScript, TokenisesCommandsArgumentsQuotesAndComments)
{
    // In the zero byte row the explicit 9 keeps the bytes after the zero in the string; without it
    // std::string would stop at the zero and the row would prove nothing.
    TokenCase cases[] = {
        {"quoted phrase", "CMD: 1 \"two words\" 3", {">CMD:", "1", "two words", "3"}},
        {"doubled quotes", "CMD: \"say \"\"hi\"\"\"", {">CMD:", "say \"hi\""}},
        {"= and , separate", "a=1,b=2", {"a", "1", "b", "2"}},
        {"commands upper-cased", "move: x", {">MOVE:", "x"}},
        {"comment after a word", "CMD: path//x // note \"q\"\nNEXT:", {">CMD:", "path//x", ">NEXT:"}},
        {"whole-line comment", "// only\n//x y\nA: 1", {">A:", "1"}},
        {"empty quoted word", "A: \"\" b", {">A:", "", "b"}},
        {"zero byte ends the text", std::string("A: 1\0B: 2", 9), {">A:", "1"}},
        {"CR LF", "A:\r\n1\r\n", {">A:", "1"}},
        {"nothing", " \t\n,= ", {}},
    };
    for (const TokenCase &c : cases)
    {
        VellScript s;
        Parse(s, c.text);
        EXPECT_EQ(Words(s), c.words) << c.name;
    }
}

TEST(VellScript, LineNumbersCountLineFeedsOutsideQuotes)
{
    VellScript s;
    Parse(s, "A: 1\r\n\r\nB: \"x\ny\" 2\nC:");
    ASSERT_EQ(s.NumEntries, 6);
    std::vector<int> lines;
    for (int i = 0; i < s.NumEntries; ++i)
        lines.push_back(s.EntryTable[i].LineNumber);
    // The line break inside the quotes is part of the word and not counted.
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 3, 3, 3, 4}));
    EXPECT_STREQ(s.GetWord(s.EntryTable[3]), "x\ny");
}

TEST(VellScript, WalksCommandsAndSkipsUnreadArguments)
{
    VellScript s;
    Parse(s, "FIRST: a b c\nSECOND: d\nthird: e");
    // Before the first read there is no current word, so the position is the bare file name
    // without a line.
    EXPECT_STREQ(s.GetPositionName(), "test.txt");
    EXPECT_STREQ(s.GetNextCommand(), "FIRST:");
    EXPECT_TRUE(s.IsAnotherArgument());
    EXPECT_STREQ(s.GetNextArgument(), "a");
    EXPECT_STREQ(s.GetNextCommand(), "SECOND:"); // b and c skipped
    EXPECT_STREQ(s.GetPositionName(), "line 2 in test.txt");
    EXPECT_STREQ(s.GetNextArgument(), "d");
    EXPECT_EQ(s.GetNextArgument(), nullptr); // at a command: the cursor stays
    EXPECT_FALSE(s.IsAnotherArgument());
    EXPECT_STREQ(s.GetNextCommand(), "THIRD:");
    EXPECT_STREQ(s.GetNextArgument(), "e");
    EXPECT_EQ(s.GetNextCommand(), nullptr);

    s.Rewind();
    // The search finds THIRD: from a lower-case name, and passes over the two commands before it.
    EXPECT_STREQ(s.GetNextCommand("third:"), "THIRD:");
    s.Rewind();
    EXPECT_EQ(s.GetNextCommand("MISSING:"), nullptr);
    // A failed search uses up the script: the cursor ends behind the last entry, so a Rewind is
    // needed before reading on.
    EXPECT_EQ(s.GetPosition(), s.NumEntries);
}

TEST(VellScript, TypedArgumentsAndTheirErrors)
{
    VellScript s;
    // The reads below take these arguments strictly from left to right; adding one here shifts the
    // checks after it.
    Parse(s, "N: 42 0x10 -7 +5 40000 70000 -1.5 1 2 3\nM:");
    s.GetNextCommand();
    EXPECT_EQ(s.GetNextArgumentInt(), 42);
    EXPECT_EQ(s.GetNextArgumentInt(), 16);
    EXPECT_EQ(s.GetNextArgumentInt(), -7);
    EXPECT_STREQ(s.GetError(), "");
    EXPECT_EQ(s.GetNextArgumentInt(), 0);
    EXPECT_STREQ(s.GetError(), "Expected a number but found +5 in line 1 in test.txt\n");
    // Emptied by hand so that the next check can only see an error raised by the next read.
    s.ErrorText[0] = 0;
    EXPECT_EQ(s.GetNextArgumentShort(), static_cast<short>(40000 - 65536)); // up to 65535 fits
    EXPECT_STREQ(s.GetError(), "");
    // The value is still returned, wrapped to 70000 - 65536 = 4464, along with the error.
    EXPECT_EQ(s.GetNextArgumentShort(), static_cast<short>(70000 - 65536));
    EXPECT_STREQ(s.GetError(), "Parameter 70000 wouldn't fit into short in line 1 in test.txt\n");
    EXPECT_FLOAT_EQ(s.GetNextArgumentFloat(), -1.5f);
    bVector3 v;
    s.GetNextArgumentVector3(v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    // The ten arguments are used up and M: is a command, so the read yields zero and an error
    // instead of running into the next command.
    EXPECT_EQ(s.GetNextArgumentFloat(), 0.0f);
    EXPECT_STREQ(s.GetError(), "Not enough arguments in line 1 in test.txt\n");
    EXPECT_EQ(s.GetNextArgumentString(), nullptr);
}

class VellScriptIncludeTest : public testsupport::FileLayerTest
{
  protected:
    void Put(const std::string &name, const std::string &text)
    {
        mem.Put(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(VellScriptIncludeTest, IncludedWordsFollowTheIncludeCommand)
{
    Put("MAIN.TXT", "A: 1\nINCLUDESCRIPT: INC.TXT\nB: 2");
    Put("INC.TXT", "\nX: 9");
    // The files have to be stored before this line, since the constructor loads the script and its
    // includes at once.
    VellScript s("MAIN.TXT", 0);
    EXPECT_EQ(s.NumFiles, 2);
    EXPECT_EQ(Words(s), (std::vector<std::string>{">A:", "1", ">INCLUDESCRIPT:", "INC.TXT", ">X:", "9", ">B:", "2"}));
    EXPECT_STREQ(s.GetNextCommand("X:"), "X:");
    EXPECT_STREQ(s.GetPositionName(), "line 2 in INC.TXT");
    EXPECT_EQ(s.GetNextArgumentInt(), 9);
    EXPECT_STREQ(s.GetNextCommand(), "B:");
    EXPECT_STREQ(s.GetPositionName(), "line 3 in MAIN.TXT");
    EXPECT_STREQ(s.GetError(), "");
}

TEST_F(VellScriptIncludeTest, AFifthFileIsRefused)
{
    // Four files in a chain fit; with a fifth the outermost include is refused.
    for (int n = 4; n <= 5; ++n)
    {
        for (int i = 0; i < n; ++i)
        {
            std::string text = "F" + std::to_string(i) + ": x";
            // On the second pass F3.TXT is stored again, now with an include line that leads to
            // F4.TXT.
            if (i + 1 < n)
                text += "\nINCLUDESCRIPT: F" + std::to_string(i + 1) + ".TXT";
            Put("F" + std::to_string(i) + ".TXT", text);
        }
        VellScript s("F0.TXT", 0);
        if (n == 4)
        {
            EXPECT_EQ(s.NumFiles, 4);
            // Four files give two words each, and the three include lines two more each: 14
            // entries.
            EXPECT_EQ(s.NumEntries, 4 * 2 + 3 * 2);
            EXPECT_STREQ(s.GetError(), "");
        }
        else
        {
            EXPECT_EQ(s.NumFiles, 1);
            EXPECT_EQ(Words(s), (std::vector<std::string>{">F0:", "x", ">INCLUDESCRIPT:", "F1.TXT"}));
            EXPECT_STREQ(s.GetError(), "Too many nested INCLUDESCRIPT commands at F0.TXT\n");
        }
    }
}

TEST_F(VellScriptIncludeTest, LongIncludeNamesAreCutAndMissingFilesReadEmpty)
{
    std::string longName(200, 'L');
    Put("MAIN.TXT", "INCLUDESCRIPT: " + longName + "\nA: 1");
    VellScript s("MAIN.TXT", 0);
    EXPECT_EQ(s.NumFiles, 2);
    // Of the 200 letters 79 are kept. No file is stored under that name, yet it still takes a
    // place in the file table and the words after the include are read.
    EXPECT_EQ(strlen(s.FileTable[1].Filename), 79u);
    EXPECT_STREQ(s.GetNextCommand("A:"), "A:");
    VellScript missing("NONE.TXT", 0);
    EXPECT_EQ(missing.NumEntries, 0);
    EXPECT_EQ(missing.GetNextCommand(), nullptr);
}
} // namespace
