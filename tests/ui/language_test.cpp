/*
 * Checks the localized string table and the language switch. Language chunks are built in memory,
 * installed through the chunk loader and read back through the lookups and the conversions between
 * packed bytes and 16-bit text. The installed table is global state, so each chunk is held by an
 * object that unloads it at the end of its scope, and the tests that need no table rely on that.
 * Damaged chunks must be refused while the earlier table stays in use. The switch tests put their
 * own database in place, because choosing a language writes to the user profile, and reset the
 * language and number format afterwards.
 */
#include "ui/language.h"

#include "base/bprintf.h"
#include "base/chunk.h"
#include "profile/fe_database_entry.h"
#include "support/language_writer.h"
#include "support/report_log.h"
#include "ui/feng_chunk_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace language_test
{
using testsupport::LanguageChunkWriter;

// A string chunk held as a file would hold it, installed through the chunk loader while it lives.
class HeldLanguageChunk
{
  public:
    // Only stores the bytes; nothing is installed until Load is called.
    explicit HeldLanguageChunk(const std::vector<uint8_t> &data) : mBytes(LanguageChunkWriter::Chunk(data)) {}
    // After the padding chunk that aligns the data.
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data() + 8); }
    // Returns the loader's result, which is 1 for any chunk with the language id, even one whose
    // contents are refused.
    int Load() { return LoaderLanguage(Chunk()); }
    // Runs before mBytes is freed, so the table is taken out while the memory it points into still
    // exists. It runs whether or not Load was called.
    ~HeldLanguageChunk() { UnloaderLanguage(Chunk()); }
    // A copy would have its own bytes at another address and would run the unloader a second time.
    HeldLanguageChunk(const HeldLanguageChunk &) = delete;
    HeldLanguageChunk &operator=(const HeldLanguageChunk &) = delete;

  private:
    std::vector<uint8_t> mBytes;
};

// Reads up to the zero, so the text must be terminated.
std::u16string Wide(const uint16_t *text)
{
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}

// Adds the terminator that the iterator range leaves out. Used as a temporary, the result lives
// until the end of the full expression, long enough for a call that takes its data().
std::vector<uint16_t> WideOf(const std::u16string &text)
{
    std::vector<uint16_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

TEST(LanguageTable, SearchFindsExactLabelsOnlyAcrossTableSizes)
{
    // One record, then odd and even counts, so that the first, middle and last places of the
    // search are met at several sizes.
    for (int count : {1, 2, 3, 4, 7, 16})
    {
        LanguageChunkWriter writer;
        // Labels are added from last to first. The last one has the top bit set: for three records
        // they are 0x1000, 0x1100 and 0x80001200. Compared as signed numbers, that one would sort
        // before the others and the search would miss labels.
        for (int i = count - 1; i >= 0; --i)
            writer.Add(0x1000u + 0x100u * i + (i == count - 1 ? 0x80000000u : 0u), "T" + std::to_string(i));
        HeldLanguageChunk chunk(writer.Data());
        ASSERT_EQ(chunk.Load(), 1);
        ASSERT_EQ(NumStringRecords, count);
        for (int i = 0; i < count; ++i)
        {
            const uint32_t hash = 0x1000u + 0x100u * i + (i == count - 1 ? 0x80000000u : 0u);
            ASSERT_NE(SearchForString(hash), nullptr) << count << " " << i;
            EXPECT_EQ(std::string(SearchForString(hash)), "T" + std::to_string(i));
            // Labels are at least 0x100 apart, so a label plus one is absent and must not yield
            // its neighbour.
            EXPECT_EQ(SearchForString(hash + 1), nullptr);
        }
        EXPECT_EQ(SearchForString(0x0FFFu), nullptr);     // below the smallest
        EXPECT_EQ(SearchForString(0xFFFFFFFFu), nullptr); // above the largest (unsigned order)
        EXPECT_EQ(SearchForString(0), nullptr);
    }
    // The holder of the last round is gone, and the table pointer with it.
    EXPECT_EQ(RecordTable, nullptr);
    EXPECT_EQ(SearchForString(0x1000u), nullptr);
}

TEST(LanguageTable, MissingLabelFallsBackOnlyInGetLocalizedString)
{
    HeldLanguageChunk chunk(LanguageChunkWriter().Add(kMissingStringLabel, "MISSING").Add(5, "FIVE").Data());
    ASSERT_EQ(chunk.Load(), 1);
    EXPECT_STREQ(GetLocalizedString(5u), "FIVE");
    EXPECT_STREQ(GetLocalizedString(6u), "MISSING");
    EXPECT_STREQ(GetTranslatedString(6u), "MISSING");
    // The plain search reports the gap, which lets DoesStringExist tell a missing label from one
    // whose text is the fallback.
    EXPECT_EQ(SearchForString(6u), nullptr);
    EXPECT_FALSE(DoesStringExist(6u));
    EXPECT_TRUE(DoesStringExist(5u));
    uint16_t wide[8] = {'K', 'E', 'P', 'T', 0};
    // On a missing label the wide form returns false and leaves the buffer alone, rather than
    // writing the fallback text.
    EXPECT_FALSE(GetLocalizedWideString(wide, 8, 6u));
    EXPECT_EQ(Wide(wide), u"KEPT");
    EXPECT_TRUE(GetLocalizedWideString(wide, 8, 5u));
    EXPECT_EQ(Wide(wide), u"FIVE");
    // The copy is always terminated, the text cut.
    char small[4] = {'x', 'x', 'x', 'x'};
    GetLocalizedString(small, 4, 5u);
    EXPECT_STREQ(small, "FIV");
}

TEST(LanguageTable, WithoutTableEveryLookupIsNull)
{
    // The fallback is itself a record of the table, so without a table even its own label gives
    // null.
    EXPECT_EQ(GetLocalizedString(kMissingStringLabel), nullptr);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    GetLocalizedString(buffer, 4, 1u);
    // The buffer form still writes a terminator, so a caller gets an empty text and not the old
    // contents.
    EXPECT_STREQ(buffer, "");
    // Unpacking without a histogram widens each byte.
    uint16_t wide[4];
    // The literal is split because a hex escape takes every hex digit that follows: written
    // together, the letter a would become part of the escape.
    EXPECT_TRUE(PackedStringToWideString(wide, 4,
                                         "\xE9"
                                         "a"));
    EXPECT_EQ(wide[0], 0xE9);
    EXPECT_EQ(wide[1], 'a');
}

// One decoding case: entries are the histogram values to set by index, in a histogram of
// numEntries zeros. sound is the expected result of the unpacking, false once any code could not
// be decoded.
struct UnpackCase
{
    const char *name;
    std::vector<std::pair<size_t, uint16_t>> entries;
    size_t numEntries;
    std::string packed;
    std::u16string expected;
    bool sound;
};

class LanguageUnpack : public testing::TestWithParam<UnpackCase>
{
};

TEST_P(LanguageUnpack, DecodesThroughHistogram)
{
    const UnpackCase &c = GetParam();
    // Entries left at zero mean that a code stands for itself.
    LanguageChunkWriter writer(std::vector<uint16_t>(c.numEntries, 0));
    for (const auto &[index, value] : c.entries)
        writer.Entry(index, value);
    writer.Add(1, c.packed);
    HeldLanguageChunk chunk(writer.Data());
    ASSERT_EQ(chunk.Load(), 1);
    uint16_t wide[16];
    // This result tells only that the label was found, so it is true even for text with bad codes.
    // The direct unpacking below reports those.
    EXPECT_EQ(GetLocalizedWideString(wide, 16, 1u), true);
    EXPECT_EQ(PackedStringToWideString(wide, 16, SearchForString(1u)), c.sound);
    EXPECT_EQ(Wide(wide), c.expected);
}

// A small entry such as 3 names a row of 128 and calls for a second byte with its top bit set: C1
// 85 reads entry 3 x 128 + 5 = 389. An entry like 0x00E9 is the character itself. A code that
// cannot be decoded gives one underscore and the text goes on behind it; a two-byte code uses up
// both bytes, but a lead byte at the end must not swallow the terminator. Entry 208 of 200 and
// entry 389 of 300 lie outside the histogram.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageUnpack,
    testing::Values(UnpackCase{"OneByteEntry", {{0xC1, 0x00E9}}, 256, "a\xC1", u"a\u00E9", true},
                    UnpackCase{"TwoByteCode", {{0xC1, 3}, {389, 0x4E2D}}, 400, "\xC1\x85", u"\u4E2D", true},
                    UnpackCase{"SecondByteWithoutTopBit",
                               {{0xC1, 3}, {389, 0x4E2D}},
                               400,
                               "\xC1\x05"
                               "b",
                               u"_b",
                               false},
                    UnpackCase{"ZeroEntryIsTheCodeItself", {}, 256, "\xE0", u"\u00E0", true},
                    UnpackCase{"CodePastNumEntries",
                               {},
                               200,
                               "\xD0"
                               "c",
                               u"_c",
                               false},
                    UnpackCase{"TwoByteEntryPastNumEntries", {{0xC1, 3}}, 300, "\xC1\x85", u"_", false},
                    // Entry 258 would be the first record's hash, the word after the histogram.
                    UnpackCase{"TwoByteEntryJustPastNumEntries", {{0xC1, 2}}, 258, "\xC1\x82", u"_", false},
                    UnpackCase{"FirstByteBeforeTerminator", {{0xC1, 3}}, 400, "\xC1", u"_", false}),
    [](const testing::TestParamInfo<UnpackCase> &info) { return std::string(info.param.name); });

TEST(LanguageTable, UnpackCutsToCountMinusOne)
{
    // An empty histogram, so each byte is simply widened and only the cutting is tested.
    WideCharHistogram none;
    uint16_t wide[4] = {9, 9, 9, 9};
    // A count of 3 leaves room for two characters and the terminator; the fourth element must keep
    // its 9. Cutting is no decoding error, so the result is true.
    EXPECT_TRUE(none.UnpackString(wide, 3, "ABCDE"));
    EXPECT_EQ(Wide(wide), u"AB");
    EXPECT_EQ(wide[3], 9);
    // A count of zero leaves no room even for a terminator, so nothing is written and the A from
    // the call before remains.
    EXPECT_TRUE(none.UnpackString(wide, 0, "ABCDE"));
    EXPECT_EQ(wide[0], 'A');
}

TEST(LanguageTable, PackMapsHalfWidthAndFindsTwoByteCodes)
{
    LanguageChunkWriter writer(std::vector<uint16_t>(400, 0));
    // Codes C5 and C6 both lead to row 3, where entry 3 x 128 + 5 = 389 holds 0x4E2D. Entry 300 =
    // 2 x 128 + 44 holds 0xFF41, but no code leads to row 2, so that character cannot be packed.
    writer.Entry(0xC0, 0x00E8).Entry(0xC1, 0x00E9).Entry(0xC5, 3).Entry(0xC6, 3).Entry(389, 0x4E2D).Entry(300, 0xFF41);
    writer.Add(1, "x");
    HeldLanguageChunk chunk(writer.Data());
    ASSERT_EQ(chunk.Load(), 1);
    char packed[16];
    ASSERT_TRUE(WideStringToPackedString(packed, 16, WideOf(u"a\u00E9").data()));
    EXPECT_EQ(std::string(packed), "a\xC1");
    // 0xFFE9 is reduced to 0x00E9 before the search and so gets the same code, C1.
    ASSERT_TRUE(WideStringToPackedString(packed, 16, WideOf(u"a\uFFE9").data()));
    EXPECT_EQ(std::string(packed), "a\xC1");
    // The lowest code whose entry leads to the character's row.
    ASSERT_TRUE(WideStringToPackedString(packed, 16, WideOf(u"\u4E2D").data()));
    // The second byte is 0x80 plus the place in the row, 5.
    EXPECT_EQ(std::string(packed), "\xC5\x85");
    // 0xFF41 lies below the half-width range and is searched as it is (row 2 has no lead code).
    EXPECT_FALSE(WideStringToPackedString(packed, 16, WideOf(u"\uFF41z").data()));
    EXPECT_EQ(std::string(packed), "z");
    // Characters without a code are left out.
    EXPECT_FALSE(WideStringToPackedString(packed, 16, WideOf(u"a\u1234b").data()));
    EXPECT_EQ(std::string(packed), "ab");
    // Never more than size bytes, the last a terminator; a two-byte code is not split.
    EXPECT_FALSE(WideStringToPackedString(packed, 3, WideOf(u"a\u4E2D").data()));
    EXPECT_EQ(std::string(packed), "a");
    uint16_t wide[8];
    // Packs a one-byte code, a two-byte code and a plain character, then unpacks them: both
    // directions must agree on the histogram.
    ASSERT_TRUE(WideStringToPackedString(packed, 16, WideOf(u"\u00E8\u4E2D!").data()));
    EXPECT_TRUE(PackedStringToWideString(wide, 8, packed));
    EXPECT_EQ(Wide(wide), u"\u00E8\u4E2D!");
}

// Without a histogram a character that fits in one byte is kept as that byte. 0x4E2D does not fit
// and is left out, which makes the result false, but the letter after it is still written.
TEST(LanguageTable, PackWithoutHistogramKeepsBytesAndDropsWideCharacters)
{
    char packed[8];
    EXPECT_FALSE(WideStringToPackedString(packed, 8, WideOf(u"\u00E9\u4E2Da").data()));
    EXPECT_EQ(std::string(packed), "\xE9"
                                   "a");
}

TEST(LanguageTable, LanguageRowsNamesAndPool)
{
    // The expected order of the table rows. The loop also checks that looking a language up
    // returns the row itself, and that its file name is built from the language's name.
    const eLanguages order[kNumLanguageInfos] = {
        eLANGUAGE_ENGLISH, eLANGUAGE_FRENCH,  eLANGUAGE_GERMAN, eLANGUAGE_ITALIAN, eLANGUAGE_SPANISH,
        eLANGUAGE_DUTCH,   eLANGUAGE_SWEDISH, eLANGUAGE_POLISH, eLANGUAGE_FINNISH, eLANGUAGE_DANISH};
    for (int i = 0; i < kNumLanguageInfos; ++i)
    {
        EXPECT_EQ(LanguageInfoTable[i].Language, order[i]);
        EXPECT_EQ(GetLanguageInfo(order[i]), &LanguageInfoTable[i]);
        EXPECT_EQ(std::string(LanguageInfoTable[i].Filename),
                  std::string("LANGUAGES\\") + GetLanguageName(order[i]) + ".BIN");
    }
    // A language without a row still gets a printable name, while the row lookup gives null, which
    // callers have to check.
    EXPECT_STREQ(GetLanguageName(eLANGUAGE_KOREAN), "UNKNOWN");
    EXPECT_EQ(GetLanguageInfo(eLANGUAGE_JAPANESE), nullptr);
    EXPECT_STREQ(GetLanguageInfo(eLANGUAGE_FINNISH)->FilenameTextOnly, "LANGUAGES\\FINNISH_TEXTONLY.BIN");
    // A group length of zero means that thousands are not separated.
    EXPECT_EQ(GetLanguageInfo(eLANGUAGE_SPANISH)->pbPrintfLocaleInfo->group_len, 0);
    EXPECT_EQ(GetLanguageInfo(eLANGUAGE_FRENCH)->pbPrintfLocaleInfo->group_char, ' ');
    EXPECT_EQ(GetLanguageMemoryPoolSize(*GetLanguageInfo(eLANGUAGE_ENGLISH)), 147584);
}

// Restores the language and the number format a test switched.
class LanguageSwitchTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A switch of language writes the speedometer units and the default profile name into this
        // database.
        mOldDatabase = FEDatabase;
        FEDatabase = &mDatabase;
    }
    void TearDown() override
    {
        // Comes before the old database returns, so this last switch still acts on the test's own
        // one.
        SetCurrentLanguage(eLANGUAGE_NONE);
        // Decimal character, group character and group length, in that order, as the English
        // format below shows with 1,234.5.
        bPrintfSetLocaleInfo('.', ',', 3);
        FEDatabase = mOldDatabase;
    }
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mOldDatabase = nullptr;
};

TEST_F(LanguageSwitchTest, SwitchSetsSpeedoUnitsAndNumberFormat)
{
    // A reference into the profile, so each check reads what the latest switch has written.
    int &units = mDatabase.GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings.SpeedoUnits;
    SetCurrentLanguage(eLANGUAGE_ENGLISH);
    EXPECT_EQ(GetCurrentLanguage(), eLANGUAGE_ENGLISH);
    EXPECT_EQ(units, 0);
    SetCurrentLanguage(eLANGUAGE_GERMAN);
    EXPECT_EQ(units, 1);
    char text[32];
    bSPrintf(text, "%$.1f", 1234.5);
    EXPECT_STREQ(text, "1.234,5");
    // A value that neither language sets. It survives the repeated choice and is overwritten by
    // the next real switch.
    units = 7;
    SetCurrentLanguage(eLANGUAGE_GERMAN); // the same language again does nothing
    EXPECT_EQ(units, 7);
    SetCurrentLanguage(eLANGUAGE_ENGLISH);
    EXPECT_EQ(units, 0);
    bSPrintf(text, "%$.1f", 1234.5);
    EXPECT_STREQ(text, "1,234.5");
}

TEST_F(LanguageSwitchTest, ProfileWithoutANameTakesTheDefaultOne)
{
    UserProfile *profile = mDatabase.GetUserProfile(0);
    // An all-zero name makes the profile nameless, which is the condition for receiving the
    // default one.
    memset(profile->ProfileName, 0, sizeof(profile->ProfileName));
    SetCurrentLanguage(eLANGUAGE_FRENCH);
    // The name is compared with a bounded length, so the check does not depend on a terminator
    // inside the field.
    EXPECT_EQ(std::string(profile->GetProfileName(), strnlen(profile->GetProfileName(), UserProfile::kNameSize)),
              GetDefaultProfileName(true));
    // The default name does not mark the profile as named, so a name set later is told apart from
    // it.
    EXPECT_FALSE(profile->IsProfileNamed());
    profile->SetProfileName("RACER", true);
    SetCurrentLanguage(eLANGUAGE_GERMAN);
    EXPECT_STREQ(profile->GetProfileName(), "RACER") << "a named profile keeps its name";
}

TEST_F(LanguageSwitchTest, MissingLanguageFileIsReportedOnceAndLeavesNoTable)
{
    testsupport::ReportLog log;
    SetCurrentLanguage(eLANGUAGE_DUTCH);
    // Choosing the current language again does nothing, so the detour through no language is what
    // makes the second attempt at the missing file happen.
    SetCurrentLanguage(eLANGUAGE_NONE);
    SetCurrentLanguage(eLANGUAGE_DUTCH);
    EXPECT_EQ(pLanguageResourceFile, nullptr);
    EXPECT_EQ(RecordTable, nullptr);
    const std::string &text = log.Text();
    const size_t first = text.find("LANGUAGES\\DUTCH.BIN");
    ASSERT_NE(first, std::string::npos) << text;
    // Searching on from just behind the first match shows that the second attempt added no report.
    EXPECT_EQ(text.find("LANGUAGES\\DUTCH.BIN", first + 1), std::string::npos) << text;
}

TEST_F(LanguageSwitchTest, ALanguageWithoutATableRowCannotBeSelected)
{
    SetCurrentLanguage(eLANGUAGE_GERMAN);
    for (eLanguages language : {eLANGUAGE_JAPANESE, eLANGUAGE_KOREAN, eLANGUAGE_THAI, eLANGUAGE_LABELS})
    {
        // A new log for each language, so the message for one cannot satisfy the check for the
        // next.
        testsupport::ReportLog log;
        SetCurrentLanguage(language);
        // The refusal must leave the previous language, and the number format checked below, as
        // they were.
        EXPECT_EQ(GetCurrentLanguage(), eLANGUAGE_GERMAN) << language;
        EXPECT_NE(log.Text().find("cannot be selected"), std::string::npos) << language;
        char text[32];
        bSPrintf(text, "%$.1f", 1234.5);
        EXPECT_STREQ(text, "1.234,5") << "the number format stays";
    }
    SetCurrentLanguage(eLANGUAGE_NONE); // no row, and no language: allowed
    EXPECT_EQ(GetCurrentLanguage(), eLANGUAGE_NONE);
}

TEST_F(LanguageSwitchTest, PercentSignHasSpaceWhereTheLanguageWantsIt)
{
    // Covers the ten languages that have a row in the table. The space belongs to the returned
    // sign, so callers add none of their own.
    const struct
    {
        eLanguages language;
        const char *sign;
    } cases[] = {{eLANGUAGE_FRENCH, " %"}, {eLANGUAGE_GERMAN, " %"},  {eLANGUAGE_SWEDISH, " %"},
                 {eLANGUAGE_DANISH, " %"}, {eLANGUAGE_FINNISH, " %"}, {eLANGUAGE_ENGLISH, "%"},
                 {eLANGUAGE_SPANISH, "%"}, {eLANGUAGE_ITALIAN, "%"},  {eLANGUAGE_DUTCH, "%"},
                 {eLANGUAGE_POLISH, "%"}};
    for (const auto &c : cases)
    {
        CurrentLanguage = c.language; // no files are loaded for this
        EXPECT_STREQ(GetLocalizedPercentSign(), c.sign) << GetLanguageName(c.language);
    }
}

// damage changes a valid chunk's data in place or replaces it. The writer that built the data is
// passed along for the offsets of the undamaged layout.
struct HostileLanguageCase
{
    const char *name;
    void (*damage)(std::vector<uint8_t> &data, const LanguageChunkWriter &writer);
};

class LanguageHostileChunk : public testing::TestWithParam<HostileLanguageCase>
{
};

TEST_P(LanguageHostileChunk, IsRefusedWithNothingInstalled)
{
    // A good table is installed first, so the test can tell a refusal that changes nothing from
    // one that clears the table.
    LanguageChunkWriter good;
    good.Add(7, "GOOD");
    HeldLanguageChunk installed(good.Data());
    ASSERT_EQ(installed.Load(), 1);

    LanguageChunkWriter writer;
    // Both texts with their terminators take 8 bytes, and the damage cases count on this layout.
    writer.Add(1, "ONE").Add(2, "TWO");
    std::vector<uint8_t> data = writer.Data();
    GetParam().damage(data, writer);
    HeldLanguageChunk hostile(data);
    testsupport::ReportLog log;
    // The loader still claims the chunk, because its id is the right one. The refusal shows in the
    // report and in the unchanged table.
    EXPECT_EQ(hostile.Load(), 1);
    EXPECT_NE(log.Text().find("Language chunk refused"), std::string::npos);
    // One record is the good table; two would mean that the damaged one had been installed.
    EXPECT_EQ(NumStringRecords, 1);
    EXPECT_STREQ(SearchForString(7), "GOOD");
    EXPECT_EQ(SearchForString(1), nullptr);
}

using W = LanguageChunkWriter;
// Each case breaks one bound. A record is 8 bytes, so 0x20000000 of them make 2^32 bytes, which is
// zero in 32 bits: the count has to be checked without wrapping, and so has the offset 0xFFFFFFFE.
// Word 12 of the records is the second one's text offset; 8 is the first offset past the texts.
// The 3073 entries are really present in the chunk, so only the limit on their number can refuse
// them. Two cases let parts overlap, and the last overwrites the final terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageHostileChunk,
    testing::Values(
        HostileLanguageCase{"HeaderCut", [](std::vector<uint8_t> &d, const W &) { d.resize(12); }},
        HostileLanguageCase{"HistogramPastChunk", [](std::vector<uint8_t> &d, const W &)
                            { W::PatchWord(d, W::kHistogramOffsetField, static_cast<uint32_t>(d.size() - 2)); }},
        HostileLanguageCase{"HistogramOffsetHuge", [](std::vector<uint8_t> &d, const W &)
                            { W::PatchWord(d, W::kHistogramOffsetField, 0xFFFFFFFEu); }},
        HostileLanguageCase{"NumEntriesOverTheRoom", [](std::vector<uint8_t> &d, const W &)
                            { d = W(std::vector<uint16_t>(3073, 0)).Add(1, "ONE").Add(2, "TWO").Data(); }},
        HostileLanguageCase{"NumEntriesPastChunk",
                            [](std::vector<uint8_t> &d, const W &w) { W::PatchWord(d, w.HistogramOffset(), 3000); }},
        HostileLanguageCase{"RecordCountPastChunk", [](std::vector<uint8_t> &d, const W &)
                            { W::PatchWord(d, W::kNumRecordsField, 0x20000000u); }},
        HostileLanguageCase{"RecordsOffsetPastChunk", [](std::vector<uint8_t> &d, const W &)
                            { W::PatchWord(d, W::kRecordsOffsetField, static_cast<uint32_t>(d.size() - 8)); }},
        HostileLanguageCase{"StringsOffsetPastChunk", [](std::vector<uint8_t> &d, const W &)
                            { W::PatchWord(d, W::kStringsOffsetField, static_cast<uint32_t>(d.size() + 1)); }},
        HostileLanguageCase{"RecordPastTheStrings",
                            [](std::vector<uint8_t> &d, const W &w) { W::PatchWord(d, w.RecordsOffset() + 12, 8); }},
        HostileLanguageCase{"RecordsOverTheStrings", [](std::vector<uint8_t> &d, const W &w)
                            { W::PatchWord(d, W::kStringsOffsetField, static_cast<uint32_t>(w.StringsOffset() - 4)); }},
        HostileLanguageCase{"RecordsOverTheHistogram", [](std::vector<uint8_t> &d, const W &w)
                            { W::PatchWord(d, W::kHistogramOffsetField, static_cast<uint32_t>(w.RecordsOffset())); }},
        HostileLanguageCase{"LastStringUnterminated", [](std::vector<uint8_t> &d, const W &) { d.back() = 'X'; }}),
    [](const testing::TestParamInfo<HostileLanguageCase> &info) { return std::string(info.param.name); });

TEST(LanguageTable, FullHistogramIsAccepted)
{
    // The largest histogram allowed, the counterpart of the case with too many entries.
    LanguageChunkWriter writer(std::vector<uint16_t>(WideCharHistogram::kMaxEntries, 0));
    // C1 leads to row 20 and FF is place 127 in it, so the character is read from entry 20 x 128 +
    // 127 = 2687, far behind the one-byte codes.
    writer.Entry(0xC1, 20).Entry(20 * 128 + 127, 0x3042).Add(1, "\xC1\xFF");
    HeldLanguageChunk chunk(writer.Data());
    ASSERT_EQ(chunk.Load(), 1);
    uint16_t wide[4];
    EXPECT_TRUE(GetLocalizedWideString(wide, 4, 1u));
    EXPECT_EQ(wide[0], 0x3042);
}

TEST(LanguageTable, LoaderTakesOnlyTheLanguageChunk)
{
    std::vector<uint8_t> other = LanguageChunkWriter().Add(1, "ONE").Chunk();
    // The first 8 bytes are the padding chunk, so this is the lowest byte of the language chunk's
    // id. Its contents stay valid, leaving the id as the only reason to turn it down.
    other[8] = 0x01; // another id
    bChunk *chunk = reinterpret_cast<bChunk *>(other.data() + 8);
    // Zero means that the chunk was not taken, unlike a refused language chunk, for which the
    // loader returns 1.
    EXPECT_EQ(LoaderLanguage(chunk), 0);
    EXPECT_EQ(UnloaderLanguage(chunk), 0);
    EXPECT_EQ(RecordTable, nullptr);
}
} // namespace language_test
