// The Scrollerina list on a written package of five rows of three strings each.
#include "fe_screen_fixture.h"
#include "ui_sound_recorder.h"

#include "ui/scrollerina.h"

#include <memory>
#include <string>

namespace scrollerina_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "List.fng";
// Rows, entries and list positions are all counted from 1 here, as are the name suffixes in the
// package.
constexpr int kRows = 5;

std::string Name(const char *prefix, int k)
{
    return std::string(prefix) + std::to_string(k);
}

// Each row is three strings and a backing under names ending in its number, 24 apart down the
// screen. The bar's images carry the prefix "scrollbar", which is the name the list is given in
// Make.
std::vector<uint8_t> ListPackage()
{
    ScreenPackageBuilder b(kPkg);
    b.Image("LIST_BACKING", 0, 0, 300, 200);
    for (int k = 1; k <= kRows; ++k)
        b.String(Name("ROW_NAME_", k), 0, 24.0f * k)
            .String(Name("ROW_DATA_", k), 100, 24.0f * k)
            .String(Name("ROW_EXTRA_", k), 200, 24.0f * k)
            .Image(Name("ROW_BACKING_", k), 0, 24.0f * k, 300, 24);
    b.Image("scrollbar_Backing", 150, 0, 10, 200).Image("scrollbar_Handle", 150, 0, 10, 20);
    return b.Write();
}

// A test calls Make first, as the list is null until then. Selected counts along the entries and
// HighlightedRow along the visible rows, so with the view's top at entry 2, entry 6 is on row 6 -
// 2 + 1 = 5.
class ScrollerinaTest : public ScreenTest
{
  protected:
    // Pushes the package before anything looks up its objects, then gives the list its rows, its
    // entries and one forced update. The sounds are emptied last, so a test sees only those of its
    // own steps. A null backing makes a list without a bar.
    void Make(int entries, bool wrapped = false, const char *backing = "LIST_BACKING")
    {
        ASSERT_NE(PushOver(kPkg, ListPackage()), nullptr);
        list = std::make_unique<Scrollerina>(kPkg, backing, "scrollbar", true, true, wrapped, false);
        for (int k = 1; k <= kRows; ++k)
        {
            ScrollerSlot *slot = new ScrollerSlot(Find(Name("ROW_BACKING_", k)));
            for (const char *column : {"ROW_NAME_", "ROW_DATA_", "ROW_EXTRA_"})
                slot->AddString(Find(Name(column, k)));
            list->AddSlot(slot);
        }
        for (int k = 1; k <= entries; ++k)
        {
            ScrollerDatum *d = new ScrollerDatum;
            d->AddString(("Entry " + std::to_string(k)).c_str());
            d->AddString(("Data " + std::to_string(k)).c_str());
            d->AddString(("Extra " + std::to_string(k)).c_str());
            list->AddData(d);
        }
        list->Update(true);
        sounds.Take();
    }
    FEObject *Find(const std::string &name) { return FEngFindObject(kPkg, FEHashUpper(name.c_str())); }
    // Walks the links from the head without a null check, so the position must lie within the
    // list. The answer follows the current order, which MoveSelected changes.
    ScrollerDatum *Entry(int position)
    {
        ScrollerDatum *d = list->GetFirstDatum();
        for (int i = 1; i < position; ++i)
            d = d->GetNext();
        return d;
    }
    // Writes the flag straight into the entries without telling the list, so nothing is redrawn
    // until the list's next step.
    void Disable(std::initializer_list<int> positions)
    {
        for (int p : positions)
            Entry(p)->bEnabled = false;
    }
    int Selected() { return list->GetNodeIndex(list->GetSelectedDatum()); }
    int Top() { return static_cast<int>(list->iViewHeadDataIndex); }
    int HighlightedRow() { return list->GetNodeIndex(list->GetSelectedSlot()); }
    std::string RowText(int row, const char *column = "ROW_NAME_")
    {
        return mFE.Text(kPkg, FEHashUpper(Name(column, row).c_str()));
    }
    void Next(int times)
    {
        for (int i = 0; i < times; ++i)
            list->ScrollNext();
    }

    // Declared before the list, so it is destroyed after it: the recording sound manager is still
    // in place while the list goes.
    UISoundRecorder sounds;
    std::unique_ptr<Scrollerina> list;
};

TEST_F(ScrollerinaTest, FiveRowsOverTwelveEntriesScrollTheViewAtTheBottomRow)
{
    Make(12);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(RowText(1), "Entry 1");
    // Four steps reach row 5 with the view still at entry 1.
    Next(4);
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(HighlightedRow(), 5);
    EXPECT_EQ(Playing(kPkg, "ROW_NAME_5"), FE_SCRIPT_HIGHLIGHT);
    EXPECT_EQ(Playing(kPkg, "ROW_BACKING_4"), FE_SCRIPT_UNHIGHLIGHT);
    // Entry 6 has no row while the top is 1, so the top becomes 6 - 5 + 1 = 2 and every row takes
    // the next entry's strings.
    EXPECT_TRUE(list->ScrollNext());
    EXPECT_EQ(Selected(), 6);
    EXPECT_EQ(Top(), 2);
    EXPECT_EQ(list->GetTopDatum(), Entry(2));
    EXPECT_EQ(HighlightedRow(), 5) << "the highlight stays on the bottom row";
    EXPECT_EQ(RowText(1), "Entry 2");
    EXPECT_EQ(RowText(5, "ROW_EXTRA_"), "Extra 6");
    // The bar: 5 of 12 rows from the second, along a backing 200 high from -100.
    float x = 0, y = 0, w = 0, h = 0;
    FEngGetTopLeft(Find("scrollbar_Handle"), x, y);
    FEngGetSize(Find("scrollbar_Handle"), w, h);
    EXPECT_NEAR(h, 200.0f * 5 / 12, 1e-3f);
    // Twelve entries over five rows give the view 12 - 5 = 7 steps of travel. The handle is 83.33
    // high, which leaves 116.67 free, and one step of seven puts it 16.67 below -100, at -83.33.
    EXPECT_NEAR(y, -100.0f + (200.0f - h) / 7, 1e-3f);
    EXPECT_EQ(sounds.Take(), std::vector<int>(5, UISND_COMMON_UP));

    Next(6);
    EXPECT_EQ(Selected(), 12);
    EXPECT_FALSE(list->ScrollNext());
    EXPECT_EQ(Selected(), 12);
    // The last full page starts at 12 - 5 + 1 = 8.
    EXPECT_EQ(Top(), 8);
    // Six steps that moved and one refused at the end, which changes nothing but still sounds.
    std::vector<int> expected(6, UISND_COMMON_UP);
    expected.push_back(UISND_COMMON_WRONG);
    EXPECT_EQ(sounds.Take(), expected);

    // Back up: the view moves when the candidate is just above the top.
    for (int i = 0; i < 5; ++i)
        list->ScrollPrev();
    // Entries 11 down to 8 are still in view with the top at 8, so only the fifth step lifts the
    // view, and entry 7 lands on row 1.
    EXPECT_EQ(Selected(), 7);
    EXPECT_EQ(Top(), 7);
    EXPECT_EQ(HighlightedRow(), 1);
}

TEST_F(ScrollerinaTest, ThePrevOfTheFirstEntryIsWrongAndAListWithoutBackingHasNoBar)
{
    Make(3, false, nullptr);
    EXPECT_FALSE(list->bHasScrollBar);
    EXPECT_FALSE(list->ScrollPrev());
    // A refused step at the end of the list plays the wrong sound alone.
    EXPECT_EQ(sounds.Take(), std::vector<int>{UISND_COMMON_WRONG});
    EXPECT_EQ(Selected(), 1);
    // Rows past the last entry are hidden; shown rows are not.
    EXPECT_EQ(Find("ROW_NAME_4")->Flags & FEOBJ_HIDDEN, FEOBJ_HIDDEN);
    EXPECT_EQ(Find("ROW_BACKING_5")->Flags & FEOBJ_HIDDEN, FEOBJ_HIDDEN);
    EXPECT_EQ(Find("ROW_NAME_3")->Flags & FEOBJ_HIDDEN, 0u);

    // With neither rows nor entries there is no selection to step from, and both calls must report
    // false instead of following a null entry.
    Scrollerina empty(kPkg, "LIST_BACKING", "scrollbar", true, true, false, false);
    EXPECT_TRUE(empty.bHasScrollBar);
    EXPECT_FALSE(empty.Scroll(eSD_NEXT)) << "no rows, no entries";
    EXPECT_FALSE(empty.MoveSelected(eSD_NEXT, true));
}

TEST_F(ScrollerinaTest, DisabledEntriesAreSkippedBothWays)
{
    Make(12);
    Next(4);
    Disable({6, 7});
    // The next enabled entry after 5 is 8, so the top goes from 1 to 8 - 5 + 1 = 4 in one step.
    EXPECT_TRUE(list->ScrollNext());
    EXPECT_EQ(Selected(), 8);
    EXPECT_EQ(Top(), 4) << "the view moved down by three";
    EXPECT_EQ(HighlightedRow(), 5);
    // Entry 5 is still in view below the top entry 4, so only the highlight moves, to row 5 - 4 +
    // 1 = 2.
    EXPECT_TRUE(list->ScrollPrev());
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(Top(), 4);
    EXPECT_EQ(HighlightedRow(), 2) << "the highlight skips the rows of the disabled entries";
    // The row after the highlighted one is row 3, which shows the disabled entry 6.
    EXPECT_FALSE(list->GetSelectedSlot()->GetNext()->bEnabled) << "the rows take their entries' flags";

    // Nothing after entry 5 is enabled now. Unlike a step from the very last entry, this one
    // sounds as a move and only then finds no target.
    Disable({8, 9, 10, 11, 12});
    sounds.Take();
    EXPECT_FALSE(list->ScrollNext());
    EXPECT_EQ(sounds.Take(), std::vector<int>{UISND_COMMON_UP}) << "the sound comes first";
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(Top(), 4);

    // A disabled top of the list is skipped upwards as well.
    Disable({1, 2, 3, 4});
    EXPECT_FALSE(list->ScrollPrev());
    EXPECT_EQ(Selected(), 5);
    // Enabled through the list this time. The step passes 4 and 3, and as entry 2 lies above the
    // view it becomes the top.
    list->Enable(Entry(2));
    EXPECT_TRUE(list->ScrollPrev());
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(Top(), 2);
}

TEST_F(ScrollerinaTest, MoveSelectedReordersTheEntriesAndTheView)
{
    Make(12);
    // Held as pointers, because positions no longer identify the entries once they are reordered.
    ScrollerDatum *first = Entry(1);
    ScrollerDatum *second = Entry(2);
    // The selected entry itself changes places with its neighbour and stays selected, so the
    // highlight goes down with it to row 2.
    EXPECT_TRUE(list->MoveSelected(eSD_NEXT, true));
    EXPECT_EQ(Entry(1), second);
    EXPECT_EQ(Entry(2), first);
    EXPECT_EQ(list->GetTopDatum(), second) << "the former second entry is the top";
    EXPECT_EQ(HighlightedRow(), 2);
    EXPECT_EQ(RowText(1), "Entry 2");
    EXPECT_EQ(RowText(2), "Entry 1");

    // Down to the bottom row and past it: the view follows.
    for (int i = 0; i < 4; ++i)
        list->MoveSelected(eSD_NEXT, true);
    // Five moves in all take it from position 1 to 6, and the view follows to 6 - 5 + 1 = 2.
    EXPECT_EQ(Selected(), 6);
    EXPECT_EQ(Top(), 2);
    EXPECT_EQ(HighlightedRow(), 5);
    EXPECT_EQ(RowText(5), "Entry 1");

    // Up until it is the top entry, then once more: it stays the top and the top index drops.
    for (int i = 0; i < 4; ++i)
        list->MoveSelected(eSD_PREV, true);
    // Four moves up from 6 reach position 2, which is the view's top index, so the moved entry is
    // now the top one.
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(list->GetTopDatum(), first);
    EXPECT_EQ(Top(), 2);
    EXPECT_TRUE(list->MoveSelected(eSD_PREV, true));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(list->GetTopDatum(), first);
    sounds.Take();
    EXPECT_FALSE(list->MoveSelected(eSD_PREV, true));
    EXPECT_EQ(sounds.Take(), std::vector<int>{UISND_COMMON_WRONG});
}

TEST_F(ScrollerinaTest, AShortEntryLeavesTheRowsOtherStringsAndLabelsAreSet)
{
    Make(2);
    // Two strings for a row of three: the first is a language label, kept as a hash on the string
    // object, and the second is plain text.
    ScrollerDatum *d = new ScrollerDatum;
    d->AddLanguageHash(0x1234ABCD);
    d->AddString("Two columns");
    list->AddData(d);
    list->Update(true);
    const FEString *name = static_cast<FEString *>(Find("ROW_NAME_3"));
    EXPECT_EQ(name->GetLabelHash(), 0x1234ABCDu);
    EXPECT_EQ(RowText(3, "ROW_DATA_"), "Two columns");
    EXPECT_EQ(RowText(3, "ROW_EXTRA_"), "") << "the third string keeps its text";
    EXPECT_EQ(RowText(2, "ROW_EXTRA_"), "Extra 2");
}

TEST_F(ScrollerinaTest, WrappingGoesRoundTheEndsAndAnAllDisabledListReturns)
{
    Make(12, true);
    EXPECT_TRUE(list->ScrollPrev());
    // Stepping back from the first entry wraps to the last, and neither this nor the wrap forwards
    // counts as a wrong step.
    EXPECT_EQ(Selected(), 12);
    EXPECT_EQ(Top(), 8) << "the last page";
    EXPECT_EQ(HighlightedRow(), 5);
    EXPECT_TRUE(list->ScrollNext());
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Top(), 1);
    EXPECT_EQ(HighlightedRow(), 1);
    EXPECT_EQ(sounds.Take(), (std::vector<int>{UISND_COMMON_UP, UISND_COMMON_UP}));

    // Past the disabled tail straight round to the first entry.
    list->ScrollPrev();
    // The selected entry 12 is itself disabled. The step back passes 11 to reach 10, and the step
    // on passes 11, 12 and 1 to reach 2.
    Disable({12, 11, 1});
    EXPECT_TRUE(list->ScrollPrev());
    EXPECT_EQ(Selected(), 10);
    EXPECT_TRUE(list->ScrollNext());
    EXPECT_EQ(Selected(), 2);
    // After the wrap the view starts at entry 1, although that entry is disabled and the selection
    // is on row 2.
    EXPECT_EQ(Top(), 1);

    // Nothing else enabled: one turn, then back with nothing moved.
    for (int p = 1; p <= 12; ++p)
        Entry(p)->bEnabled = p == 2;
    // The search has to stop after one full turn: with wrapping there is no end of the list to
    // stop it, and it would go round for ever.
    EXPECT_FALSE(list->ScrollNext());
    EXPECT_FALSE(list->ScrollPrev());
    EXPECT_EQ(Selected(), 2);
}
} // namespace scrollerina_test
