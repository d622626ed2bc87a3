/*
 * Checks 16-bit text handling at two levels: free functions that measure, copy and narrow raw
 * buffers, and the FEWideString and FEString classes built over such text. Buffer reuse is
 * observed by comparing the string's pointer before and after an assignment. The label tests
 * follow the text, its hash and the dirty flag together, and a callback that all FEString objects
 * share, which has to be cleared before its target goes away.
 */
#include "ui/fe_wide_string.h"

#include "ui/fe_hash.h"
#include "ui/fe_string.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fe_wide_string_test
{
// Reinterprets the literal in place without copying, so the pointer is good for as long as the
// text passed in.
const uint16_t *Wide(const char16_t *text)
{
    return reinterpret_cast<const uint16_t *>(text);
}

TEST(WideString, LengthOfNullAndOfAnEmptyTextIsZero)
{
    EXPECT_EQ(GetStringLength(nullptr), 0u);
    EXPECT_EQ(GetStringLength(Wide(u"")), 0u);
    EXPECT_EQ(GetStringLength(Wide(u"abc")), 3u);
}

TEST(WideString, CopyWithACountWritesCountLessOneAndTheTerminator)
{
    uint16_t dst[12];
    // A filler value that is neither a digit nor a terminator, so a write past the count shows up.
    for (uint16_t &c : dst)
        c = 0x7777;
    CopyString(dst, Wide(u"0123456789"), 4);
    EXPECT_EQ(dst[0], u'0');
    EXPECT_EQ(dst[2], u'2');
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[4], 0x7777); // nothing past the count
    // A count of 0 leaves no room even for a terminator, so the old '0' stays. A null source with
    // room writes just the terminator.
    CopyString(dst, Wide(u"ab"), 0);
    EXPECT_EQ(dst[0], u'0');
    CopyString(dst, nullptr, 4);
    EXPECT_EQ(dst[0], 0);
    CopyString(dst, Wide(u"xyz"));
    EXPECT_EQ(GetStringLength(dst), 3u);
    CopyString(dst, nullptr);
    EXPECT_EQ(dst[0], 0);
    CopyString(nullptr, Wide(u"xyz")); // does nothing
}

TEST(WideString, NarrowingDropsCharactersAbove255)
{
    char out[8];
    WideToCharString(out, sizeof(out), Wide(u"\u263A"));
    EXPECT_STREQ(out, "");
    const uint16_t text[] = {u'A', 0xE9, 0x03A9, u'B', 0};
    // Size 3 holds two characters and a terminator. The 0x03A9 is skipped without using a place,
    // so with the full buffer 'B' moves up to index 2.
    WideToCharString(out, 3, text);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 'A');
    EXPECT_EQ(static_cast<unsigned char>(out[1]), 0xE9);
    EXPECT_EQ(out[2], 0);
    WideToCharString(out, sizeof(out), text);
    EXPECT_EQ(strlen(out), 3u);
    EXPECT_EQ(out[2], 'B');
}

// One assignment into a string prepared either by SetLength or by an earlier text; `reallocates`
// says whether the buffer address must change.
struct GrowthCase
{
    const char *name;
    uint32_t sizedTo;   // SetLength before, 0 for none
    uint32_t firstText; // characters of a text assigned before, 0 for none
    uint32_t text;      // characters assigned
    bool reallocates;
};

void PrintTo(const GrowthCase &c, std::ostream *os)
{
    *os << c.name;
}

class WideStringGrowth : public ::testing::TestWithParam<GrowthCase>
{
};

TEST_P(WideStringGrowth, GrowsOnlyWhenTheTextNoLongerFits)
{
    const GrowthCase &c = GetParam();
    FEWideString s;
    if (c.sizedTo)
        s.SetLength(c.sizedTo);
    std::u16string first(c.firstText, u'f');
    if (c.firstText)
        s = Wide(first.c_str());
    // The conversion yields the string's own buffer, so a new allocation shows as a different
    // address after the assignment.
    const uint16_t *before = s;
    std::u16string text(c.text, u'x');
    s = Wide(text.c_str());
    EXPECT_EQ(s.Length(), c.text);
    EXPECT_EQ(static_cast<const uint16_t *>(s) != before, c.reallocates);
}

// The terminator needs a place too: 32 characters take 33, so they do not fit a room of 32. After
// a text of 10 a text of 5 fits, but not the other way round.
INSTANTIATE_TEST_SUITE_P(Cases, WideStringGrowth,
                         ::testing::Values(GrowthCase{"TwentyIntoRoomOf32", 32, 0, 20, false},
                                           GrowthCase{"FortyIntoRoomOf32", 32, 0, 40, true},
                                           GrowthCase{"ThirtyTwoIntoRoomOf32", 32, 0, 32, true},
                                           GrowthCase{"ShorterAfterLonger", 0, 10, 5, false},
                                           GrowthCase{"LongerAfterShorter", 0, 5, 10, true}),
                         [](const ::testing::TestParamInfo<GrowthCase> &info) { return std::string(info.param.name); });

TEST(WideString, SetLengthComparesWithTheTextNotTheRoom)
{
    FEWideString s;
    s.SetLength(32);
    const uint16_t *room = s;
    s.SetLength(20); // shorter than the room but longer than the empty text: a new buffer
    EXPECT_NE(static_cast<const uint16_t *>(s), room);
    EXPECT_EQ(s.mulBufferLength, 20u);
    s = Wide(u"abcdef");
    const uint16_t *held = s;
    s.SetLength(6); // not longer than the text
    EXPECT_EQ(static_cast<const uint16_t *>(s), held);
    s = static_cast<const uint16_t *>(nullptr); // a null text keeps the old one
    EXPECT_EQ(s.Length(), 6u);
    // A copied FEWideString is sized to its text, 6, although the source was given room for 20.
    FEWideString copy(s);
    EXPECT_EQ(copy.mulBufferLength, 6u);
    EXPECT_EQ(copy.Length(), 6u);
}

TEST(StringObject, LabelsHashUpperCaseAndMarkTheStringDirty)
{
    FEString s;
    EXPECT_EQ(s.GetLabelHash(), 0xFFFFFFFFu);
    s.SetLabel("Title");
    // The label keeps its own spelling, but hashing folds case, so "Title" and "TITLE" give the
    // same hash.
    EXPECT_EQ(s.GetLabelHash(), FEHashUpper("TITLE"));
    EXPECT_TRUE(s.Flags & FF_DirtyCode);
    s.SetLabel(nullptr);
    EXPECT_EQ(s.GetLabel(), nullptr);
    EXPECT_EQ(s.GetLabelHash(), 0xFFFFFFFFu);
}

TEST(StringObject, ACopyRecomputesTheLabelAndKeepsTheRoom)
{
    FEString s;
    s.GetWideString().SetLength(32);
    s.SetString(Wide(u"hello"));
    s.SetLabelHash(0x1234); // as a package loaded without names gives it
    s.Format = 0x3;
    s.Leading = 4;
    s.MaxWidth = 100;
    // The clone derives its hash from the label text. There is none here, so 0x1234 is not carried
    // over and the no-label value, all ones, takes its place.
    FEString *copy = static_cast<FEString *>(s.Clone(false));
    EXPECT_EQ(copy->GetLabel(), nullptr);
    EXPECT_EQ(copy->GetLabelHash(), 0xFFFFFFFFu);
    EXPECT_EQ(copy->string.Length(), 5u);
    EXPECT_GE(copy->string.mulBufferLength, 32u);
    EXPECT_EQ(copy->Leading, 4);
    EXPECT_EQ(copy->MaxWidth, 100u);
    // Both horizontal bits: the centring bit wins.
    EXPECT_TRUE(copy->IsHCentred());
    EXPECT_FALSE(copy->IsRightAligned());
    delete copy;
    s.SetLabel("NAME");
    // With a label present, the copy holds the text and works out the same hash again.
    FEString named(s, false);
    EXPECT_STREQ(named.GetLabel(), "NAME");
    EXPECT_EQ(named.GetLabelHash(), FEHashUpper("NAME"));
}

// Counts the calls and keeps the last sender, so a test can tell both how often and for which
// string it was called.
class RecordingLabelCallback : public FELabelCallback
{
  public:
    void LabelChanged(FEString *pString) override
    {
        last = pString;
        ++calls;
    }
    FEString *last = nullptr;
    int calls = 0;
};

TEST(StringObject, TheLabelCallbackHearsEveryLabelChange)
{
    RecordingLabelCallback callback;
    FEString::SetLabelCallback(&callback);
    FEString s;
    s.SetLabel("A");
    s.SetLabelHash(5);
    // The callback is static and would outlive this local object, so it is cleared before the test
    // ends. The change to "B" comes after that and leaves the count at 2.
    FEString::SetLabelCallback(nullptr);
    s.SetLabel("B");
    EXPECT_EQ(callback.calls, 2);
    EXPECT_EQ(callback.last, &s);
}
} // namespace fe_wide_string_test
