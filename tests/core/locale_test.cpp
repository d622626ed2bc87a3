/*
 * Builds string tables in memory, hands them to LOCALE_create and checks lookups by language, by
 * position and by id. An accepted table is used in place: the handle is the caller's own buffer,
 * and selecting a language changes the header inside it, so the buffer must stay writable and
 * outlive the handle. Damaged tables must be refused with null and one alert that names the
 * reason. The alerts reach the tests through a print device that appends them to a shared list,
 * which is cleared before each case.
 */
#include "core/locale.h"

#include "core/debug.h"
#include "support/locale_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

std::vector<std::string> g_alerts;

void AlertDevice(PRINTCHANNEL, const char *text)
{
    g_alerts.emplace_back(text);
}

// Routes PRINT_ALERT to a recording device for the life of the object.
class AlertCapture
{
  public:
    // Borrows slot 1 of the global device list and keeps its old entry for the destructor. Two
    // captures alive at once must therefore end in reverse order.
    AlertCapture()
    {
        mSaved = PRINTdevicelist[1];
        PRINTdevicelist[1] = {"test", AlertDevice, true};
        PRINTchannellist[PRINT_ALERT].enabled = true;
    }
    ~AlertCapture()
    {
        PRINTchannellist[PRINT_ALERT].enabled = false;
        PRINTdevicelist[1] = mSaved;
    }

  private:
    PRINTDEVICEINFO mSaved;
};

} // namespace

using testsupport::LocaleTableWriter;

namespace
{

// A table in 2-byte aligned storage of its own.
struct LoadedTable
{
    std::vector<uint16_t> storage;
    int size;
    // Rounds up to whole 16-bit units, so 51 bytes get 26 units. The size stays the true byte
    // count, because the truncation cases depend on LOCALE_create seeing where the data really
    // ends.
    explicit LoadedTable(const std::vector<unsigned char> &bytes)
        : storage((bytes.size() + 1) / 2), size(static_cast<int>(bytes.size()))
    {
        memcpy(storage.data(), bytes.data(), bytes.size());
    }
    void *data() { return storage.data(); }
};

// A null pointer and an empty string both come out empty, so tests for a missing string compare
// the pointer itself.
std::u16string Str(const uint16_t *s)
{
    std::u16string out;
    while (s != nullptr && *s != 0)
        out.push_back(static_cast<char16_t>(*s++));
    return out;
}

} // namespace

TEST(LOCALE_getstrA, PlainTableByLanguage)
{
    LocaleTableWriter w;
    w.languages = {{u"Yes", u"No"}, {u"Oui", u"Non", u"Peut-\u00eatre"}};
    LoadedTable t(w.Write());
    void *table = LOCALE_create(t.data(), t.size, 1);
    ASSERT_EQ(table, t.data());
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_LANGUAGECOUNT), 2);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_HASINDEX), 0);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_STRINGCOUNT), 2);
    EXPECT_EQ(Str(LOCALE_getstrA(table, 1)), u"No");

    // Selecting a language changes which positions are valid: 2 exists in language 1 but not in
    // language 0. Setting the string count to 0 does not make it zero; it then reads 3, the count
    // of the selected language.
    LOCALE_setstate(table, LOCALE_LANGUAGEID, 1);
    LOCALE_setstate(table, LOCALE_STRINGCOUNT, 0);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_LANGUAGEID), 1);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_STRINGCOUNT), 3);
    EXPECT_EQ(Str(LOCALE_getstrA(table, 2)), u"Peut-\u00eatre");
    EXPECT_EQ(LOCALE_getstrA(table, 3), nullptr);
    EXPECT_EQ(LOCALE_getstrA(table, -1), nullptr);
    EXPECT_EQ(LOCALE_getstate(table, static_cast<LOCALESTATE>(9)), 0);

    // A language id past the table's languages finds nothing.
    LOCALE_setstate(table, LOCALE_LANGUAGEID, 2);
    EXPECT_EQ(LOCALE_getstrA(table, 0), nullptr);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_STRINGCOUNT), 0);
}

// A language of no strings is its block's header alone: the next block may start right after it.
TEST(LOCALE_create, ALanguageOfNoStringsMayTouchTheNextBlock)
{
    LocaleTableWriter w;
    w.languages = {{}, {u"Oui"}};
    LoadedTable t(w.Write());
    void *table = LOCALE_create(t.data(), t.size, 1);
    ASSERT_EQ(table, t.data());
    // A count of zero is valid and must not be taken for damage.
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_STRINGCOUNT), 0);
    LOCALE_setstate(table, LOCALE_LANGUAGEID, 1);
    LOCALE_setstate(table, LOCALE_STRINGCOUNT, 0);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_STRINGCOUNT), 1);
    EXPECT_EQ(Str(LOCALE_getstrA(table, 0)), u"Oui");
}

TEST(LOCALE_getstrA, IndexedTableLooksUpIds)
{
    LocaleTableWriter w;
    w.withIndex = true;
    // Pairs of id and string position, in ascending order of id. Id 9 leads to position 2, the
    // string "two".
    w.index = {{5, 0}, {9, 2}, {12, 7}};
    w.languages = {{u"zero", u"one", u"two"}};
    LoadedTable t(w.Write());
    void *table = LOCALE_create(t.data(), t.size, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LOCALE_getstate(table, LOCALE_HASINDEX), 1);
    EXPECT_EQ(Str(LOCALE_getstrA(table, 9)), u"two");
    EXPECT_EQ(Str(LOCALE_getstrA(table, 5)), u"zero");
    // Id 7 lies between 5 and 9, and 0 lies before the first entry. A lookup needs an exact match
    // and does not fall back to a neighbour.
    EXPECT_EQ(LOCALE_getstrA(table, 7), nullptr);
    EXPECT_EQ(LOCALE_getstrA(table, 0), nullptr);
    // An id whose string index is beyond the block gives null.
    EXPECT_EQ(LOCALE_getstrA(table, 12), nullptr);
}

TEST(LOCALE_create, RefusesBadTables)
{
    LocaleTableWriter w;
    w.withIndex = true;
    w.index = {{1, 0}, {2, 1}};
    w.languages = {{u"ab", u"cd"}, {u"ef", u"gh"}};
    const std::vector<unsigned char> good = w.Write();
    {
        // The unchanged table must load, so that each refusal below can be put down to its one
        // altered value.
        LoadedTable t(good);
        ASSERT_NE(LOCALE_create(t.data(), t.size, 1), nullptr);
    }

    // Language offsets start at byte 16 with four bytes each, so language 1's is at 20. Its low
    // two bytes, lowest first, are enough for a table this small.
    size_t block1 = good[20] | (good[21] << 8);
    // Returns a copy with four bytes replaced, lowest byte first. A position too near the end
    // changes nothing, and the case would then fail because the table still loads.
    auto corrupt = [&](size_t at, uint32_t v)
    {
        std::vector<unsigned char> bad = good;
        const unsigned char word[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                       static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        if (at + 4 <= bad.size())
            std::copy(word, word + 4, bad.begin() + static_cast<std::ptrdiff_t>(at));
        return bad;
    };
    struct BadCase
    {
        const char *what;
        std::vector<unsigned char> bytes;
        const char *reason;
    };
    // Cutting two bytes removes the terminator of the last string.
    std::vector<unsigned char> truncated(good.begin(), good.end() - 2);
    std::vector<unsigned char> tiny(good.begin(), good.begin() + 10);
    // Sets the count to 64 languages. Their offsets alone would need 16 + 64 * 4 = 272 bytes.
    std::vector<unsigned char> manyLanguages = corrupt(12, 0x00000040);
    // Each reason is a piece of the expected alert, so a table refused on other grounds fails its
    // case. The overlap case gives language 1 the same block offset as language 0.
    std::vector<BadCase> cases = {
        {"header cut", tiny, "smaller than its header"},
        {"language count", manyLanguages, "language offsets run past"},
        {"block offset", corrupt(20, 0xFFFFFFF0u), "language block outside"},
        {"string count", corrupt(block1 + 12, 0x40000000), "string offsets run past"},
        {"string offset", corrupt(block1 + 16, 0x7FFFFFFE), "string outside"},
        {"odd string offset", corrupt(block1 + 16, 25), "misaligned"},
        {"unterminated last string", truncated, "unterminated"},
        {"index offset", corrupt(4, 0x00100000), "index chunk outside"},
        {"index count", corrupt(24 + 8, 1000), "index entries run past"},
        {"index order", corrupt(24 + 16, 0x00000002), "not sorted"},
        {"block over the header", corrupt(20, 0), "language block overlaps the header"},
        {"block over the offsets", corrupt(20, 8), "language block overlaps the header"},
        {"blocks overlap", corrupt(20, good[16] | (good[17] << 8)), "language blocks overlap"},
        {"index over the header", corrupt(4, 4), "index chunk overlaps the header"},
    };
    AlertCapture capture;
    for (BadCase &c : cases)
    {
        g_alerts.clear();
        LoadedTable t(c.bytes);
        EXPECT_EQ(LOCALE_create(t.data(), t.size, 1), nullptr) << c.what;
        // Exactly one alert: checking stops at the first problem found.
        ASSERT_EQ(g_alerts.size(), 1u) << c.what;
        EXPECT_NE(g_alerts[0].find(c.reason), std::string::npos) << c.what << ": " << g_alerts[0];
    }
    EXPECT_EQ(LOCALE_create(nullptr, 100, 0), nullptr);
}

TEST(LOCALE_create, RefusesABlockThatTheLanguageIdChanges)
{
    // Language 1's block is the header itself: its string count is the language count and id,
    // 2 when checked, 0x10002 once language 1 is selected.
    std::vector<unsigned char> bytes(52, 0);
    // Writes lowest byte first and does not check the range, so the position must leave four bytes
    // in the 52.
    auto put32 = [&](size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 0x4C4F4341);
    put32(4, 24);
    bytes[12] = 2; // languagecount
    put32(16, 0x18);
    // A block's string count sits 12 bytes in. With offset 0 that is byte 12 of the table, where
    // the header keeps its language count.
    put32(20, 0);
    put32(24 + 12, 1); // language 0: one string
    // String offsets count from the start of their block: 24 + 20 = 44, where the letter is
    // stored. The zeros after it end the string, so language 0 is valid and only language 1 can
    // cause the refusal.
    put32(40, 20);     // at 44
    bytes[44] = 'A';
    AlertCapture capture;
    g_alerts.clear();
    LoadedTable t(bytes);
    EXPECT_EQ(LOCALE_create(t.data(), t.size, 0), nullptr);
    ASSERT_EQ(g_alerts.size(), 1u);
    EXPECT_NE(g_alerts[0].find("overlaps the header"), std::string::npos) << g_alerts[0];
    EXPECT_NE(g_alerts[0].find("offset 20"), std::string::npos) << g_alerts[0];
}
