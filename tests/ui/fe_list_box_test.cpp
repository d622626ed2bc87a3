/*
 * Checks how a list box scrolls, wraps, pulses and stores its cells, and how a code list box shows
 * a large virtual grid through a small window of real cells. A step through ScrollSelection picks
 * the new column or row and sets a target; Update then moves the location there by ticks, or
 * CompleteScroll ends the scroll at once. Many tests write the public fields directly to reach a
 * starting state. The code list box tests read their results from a fake renderer that records
 * notifications and cell fills. The last test runs both kinds of box from a written package with
 * engine frames.
 */
#include "ui/fe_list_box.h"

#include "base/memory_pool.h"
#include "support/fe_engine_fake.h"
#include "support/fe_rig.h"
#include "support/fng_writer.h"
#include "ui/fe_code_list_box.h"
#include "ui/fe_hash.h"
#include "ui/fe_package.h"
#include "ui/fe_wide_string.h"

#include <gtest/gtest.h>

namespace fe_list_box_test
{
using testsupport::FngGameInterface;

// A list box of equal columns and rows.
void Grid(FEListBox &box, uint32_t columns, float width, uint32_t rows, float height, float viewWidth, float viewHeight)
{
    // The counts come first, as they create the column and row entries that the loops fill in.
    box.SetNumColumns(columns);
    box.SetNumRows(rows);
    for (uint32_t i = 0; i < columns; ++i)
        box.GetColumnData(i)->fValue = width;
    for (uint32_t i = 0; i < rows; ++i)
        box.GetRowData(i)->fValue = height;
    box.mstViewDimensions = {viewWidth, viewHeight};
    // Scroll targets are taken from the summed widths and heights, so the sums are made last, once
    // all sizes are in place.
    box.RecalculateCummulative();
}

TEST(ListBox, WithoutAutoWrapTheLastPageStaysFull)
{
    FEListBox box;
    Grid(box, 4, 10.0f, 1, 10.0f, 25.0f, 10.0f);
    box.ScrollSelection(3, 0);
    EXPECT_EQ(box.mulCurrentColumn, 3u);
    // Column 3 spans 30 to 40. A target of 15 puts its right edge on the edge of the 25 wide view;
    // scrolling to 30 would leave blank space behind it.
    EXPECT_FLOAT_EQ(box.mstTargetLocation.h, 15.0f); // 30 - (25 - 10)
    EXPECT_TRUE(box.mulFlags & FELB_SCROLLING_H);
    // The scroll has to end first, since a running horizontal scroll ignores column steps and the
    // clamping below would not be tested.
    box.CompleteScroll();
    box.ScrollSelection(5, 0); // clamped to the last column
    EXPECT_EQ(box.mulCurrentColumn, 3u);
}

TEST(ListBox, AutoWrapBackwardsSelectsTheLastAndSetsTheWrapFlags)
{
    FEListBox box;
    Grid(box, 3, 10.0f, 3, 5.0f, 30.0f, 15.0f);
    box.SetAutoWrap(true);
    box.ScrollSelection(-1, 0);
    EXPECT_EQ(box.mulCurrentColumn, 2u);
    EXPECT_TRUE(box.mulFlags & FELB_WRAP_H);
    // The location jumps from 0 to 30, one full width on, so the scroll runs back 10 units to
    // column 2 instead of forward 20.
    EXPECT_FLOAT_EQ(box.mstTargetLocation.h, 20.0f);
    EXPECT_FLOAT_EQ(box.mstCurrentLocation.h, 30.0f); // 20 + the width of column 2, wrapping to 0
    box.CompleteScroll();
    box.ScrollSelection(0, -1);
    EXPECT_EQ(box.mulCurrentRow, 2u);
    EXPECT_TRUE(box.mulFlags & FELB_WRAP_V);
    // The flag is a negative one: turning the wrap off sets it.
    box.SetAutoWrap(false);
    EXPECT_TRUE(box.mulFlags & FELB_NO_AUTO_WRAP);
}

TEST(ListBox, AutoWrapForwardsKeepsScrollingOn)
{
    FEListBox box;
    Grid(box, 3, 10.0f, 1, 10.0f, 30.0f, 10.0f);
    box.SetAutoWrap(true);
    box.ScrollSelection(2, 0);
    box.CompleteScroll();
    box.ScrollSelection(1, 0); // past the last column: column 0, onwards from 20
    EXPECT_EQ(box.mulCurrentColumn, 0u);
    // The target is column 0 seen one full width on, 20 + 10 = 30, so the movement goes on in the
    // same direction instead of running back.
    EXPECT_FLOAT_EQ(box.mstTargetLocation.h, 30.0f);
    EXPECT_TRUE(box.mulFlags & FELB_WRAP_H);
    box.CompleteScroll(); // ending at column 0 resets the location and the wrap
    // Compared exactly, because the location is reset to 0 and not reached by adding steps.
    EXPECT_EQ(box.mstCurrentLocation.h, 0.0f);
    EXPECT_FALSE(box.mulFlags & FELB_WRAP_H);
}

TEST(ListBox, AScrollShorterThanATenthCompletesAtOnce)
{
    FEListBox box;
    Grid(box, 2, 0.05f, 1, 1.0f, 0.1f, 1.0f);
    // Puts the box by hand on column 1, whose offset is 0.05, so that the step back covers less
    // than a tenth of a unit and needs no Update.
    box.mulCurrentColumn = 1;
    box.mstCurrentLocation.h = 0.05f;
    box.ScrollSelection(-1, 0); // to 0: 0.05 away
    EXPECT_FALSE(box.mulFlags & FELB_SCROLLING);
    EXPECT_EQ(box.mstCurrentLocation.h, 0.0f);
}

TEST(ListBox, AScrollRunsAtItsSpeedAndStopsAtTheTarget)
{
    FEListBox box;
    Grid(box, 4, 10.0f, 1, 10.0f, 10.0f, 10.0f);
    box.mstSelectionSpeed = {0.5f, 0.5f};
    box.ScrollSelection(2, 0);
    ASSERT_TRUE(box.mulFlags & FELB_SCROLLING);
    box.ScrollSelection(1, 0); // a running horizontal scroll ignores the column step
    EXPECT_EQ(box.mulCurrentColumn, 2u);
    // 20 ticks at 0.5 cover 10 of the 20 units.
    box.Update(20);
    EXPECT_FLOAT_EQ(box.mstCurrentLocation.h, 10.0f);
    // 30 more ticks would lead to 25; the scroll stops exactly on 20 and clears its flag.
    box.Update(30); // past the target
    EXPECT_FALSE(box.mulFlags & FELB_SCROLLING);
    EXPECT_EQ(box.mstCurrentLocation.h, 20.0f);
}

// The alpha starts at 1 and changes by 1/720 a tick, first down and then up.
TEST(ListBox, TheHighlightPulsesOver720Ticks)
{
    FEListBox box;
    for (int i = 0; i < 6; ++i)
        box.Update(120);
    // Six sums in float need a small tolerance here.
    EXPECT_NEAR(box.mfCurrentAlpha, 0.0f, 1e-5f);
    box.Update(1);
    EXPECT_GT(box.mfAlphaDelta, 0.0f);
    // With the tick before it this makes 360 ticks upwards, half of the way.
    box.Update(359);
    EXPECT_NEAR(box.mfCurrentAlpha, 0.5f, 1e-3f);
    // 720 ticks from 0.5 would overshoot; the alpha is held at 1 and the direction turns
    // downwards.
    box.Update(720);
    EXPECT_EQ(box.mfCurrentAlpha, 1.0f);
    EXPECT_LT(box.mfAlphaDelta, 0.0f);
}

TEST(ListBox, ResizingKeepsTheCellsThatStillFitAndFreesTheRest)
{
    // The box lives in an inner scope, so its destructor has run when the free memory is counted
    // again.
    const int freeBefore = bCountFreeMemory(0);
    {
        FEListBox box;
        box.SetNumColumns(3);
        box.SetNumRows(2);
        for (uint32_t row = 0; row < 2; ++row)
            for (uint32_t column = 0; column < 3; ++column)
            {
                // The setters below work on the current cell, so the loop moves the current column
                // and row by hand.
                box.mulCurrentColumn = column;
                box.mulCurrentRow = row;
                box.SetCellType(FE_CELL_TEXT);
                // Each cell gets its own number, column + 3 * row, both as a digit in its text and
                // as its colour: cell (1, 1) gets 4.
                const char16_t text[] = {u'a', char16_t(u'0' + column + 3 * row), 0};
                box.SetCellString(reinterpret_cast<const uint16_t *>(text));
                box.GetCurrentCell()->ulColor = column + 3 * row;
            }
        // Rows shrink from three cells to two, so a cell must be kept by its column and row and
        // not by its place in the array.
        box.SetNumColumns(2);
        EXPECT_EQ(box.GetPCellData(1, 1)->ulColor, 4u);
        EXPECT_EQ(box.GetPCellData(1, 1)->u.string.psString[1], u'4');
        box.SetNumRows(3);
        EXPECT_EQ(box.GetPCellData(0, 2)->ulColor, 0xFFFFFFFFu); // a new cell
        EXPECT_EQ(box.GetPCellData(0, 2)->u.rect.right, 1.0f);
        box.mulCurrentColumn = 0;
        box.mulCurrentRow = 0;
        box.SetCellType(FE_CELL_IMAGE); // leaving text releases the string
        EXPECT_EQ(box.GetPCellData(0, 0)->u.rect.left, 0.0f);
        // Two steps from column 0 in a grid of two columns: the first reaches column 1, the second
        // goes on to row 1.
        box.IncrementCellByColumn();
        box.IncrementCellByColumn();
        EXPECT_EQ(box.mulCurrentRow, 1u);
        // Whatever the copy allocates counts in the same memory balance, so deleting it through
        // the base pointer must free that too.
        FEObject *copy = box.Clone(false);
        delete copy;
    }
    // Nothing of the list box stays: its arrays go with it though flag 0x1 was never set.
    EXPECT_EQ(bCountFreeMemory(0), freeBefore);
}

TEST(ListBox, CellsTakeTheirRequestsHandlesAndNoneForAnUnknownIndex)
{
    FEResourceRequest requests[2];
    requests[1].Handle = 7;
    requests[1].UserParam = 8;
    FEListBox box;
    box.SetNumColumns(3);
    box.SetNumRows(1);
    box.GetPCellData(0, 0)->stResource.ResourceIndex = 1;
    // The 5 and 6 are there to be overwritten: an index without a request must clear both values,
    // not leave the old ones.
    box.GetPCellData(1, 0)->stResource = {5, 6, 0xFFFFFFFF};
    // Index 2 is the first one past the two requests.
    box.GetPCellData(2, 0)->stResource = {5, 6, 2};
    box.ConnectResources(requests, 2);
    EXPECT_EQ(box.GetPCellData(0, 0)->stResource.Handle, 7u);
    EXPECT_EQ(box.GetPCellData(0, 0)->stResource.UserParam, 8u);
    EXPECT_EQ(box.GetPCellData(1, 0)->stResource.Handle, 0u);
    EXPECT_EQ(box.GetPCellData(2, 0)->stResource.UserParam, 0u);
}

// ---- code list boxes ----

class CodeListBox : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        game.notifications.reserve(16);
        game.cellFills.reserve(64);
        // Notifications and requests to fill cells go to this object, which records them for the
        // checks.
        box.mpobRenderer = &game;
    }
    FngGameInterface game;
    FECodeListBox box;
};

TEST_F(CodeListBox, BoundedMovesPastTheEndsAreRefusedAndTold)
{
    // Four real cells stand for the ten rows set next. The box is bounded by default; clearing
    // mulFlags, as later tests do, makes it wrap.
    box.Initialize(1, 4);
    box.SetTotalNumRows(10);
    box.mulTargetRow = 9;
    box.ScrollSelection(0, 1);
    EXPECT_EQ(box.mulTargetRow, 9u);
    ASSERT_EQ(game.notifications.size(), 1u);
    EXPECT_EQ(game.notifications[0].msgID, FEHashUpper("CLB AT MAX"));
    EXPECT_EQ(game.notifications[0].object, &box);
    EXPECT_EQ(game.notifications[0].param1, 255u);
    box.mulTargetRow = 0;
    box.ScrollSelection(0, -1);
    ASSERT_EQ(game.notifications.size(), 2u);
    EXPECT_EQ(game.notifications[1].msgID, FEHashUpper("CLB AT MIN"));
}

TEST_F(CodeListBox, APagingBoxThatFitsRefusesEveryMoveWithBothNotifications)
{
    box.mulFlags |= FECLB_PAGING;
    box.Initialize(1, 4);
    // Three rows fit into four cells, so there is no page to turn: one step reports both ends, the
    // minimum first.
    box.SetTotalNumRows(3);
    box.ScrollSelection(0, 1);
    ASSERT_EQ(game.notifications.size(), 2u);
    EXPECT_EQ(game.notifications[0].msgID, FEHashUpper("CLB AT MIN"));
    EXPECT_EQ(game.notifications[1].msgID, FEHashUpper("CLB AT MAX"));
}

TEST_F(CodeListBox, ACentredWindowShowsItsTargetInTheMiddle)
{
    box.mulFlags |= FECLB_CENTRED;
    box.Initialize(1, 5);
    box.SetTotalNumRows(10);
    EXPECT_EQ(box.mulCurrentVirtualRow, 8u); // 0 - 2 wrapped
    // The five cells show rows 8, 9, 0, 1 and 2, which puts the target, row 0, in the middle cell.
    box.FillAllCells();
    ASSERT_EQ(game.cellFills.size(), 5u);
    EXPECT_EQ(game.cellFills[0].row, 8u);
    EXPECT_EQ(game.cellFills[2].row, 0u);
}

TEST_F(CodeListBox, RealColumnsCountFromTheFirstVisible)
{
    box.Initialize(4, 1);
    box.SetTotalNumColumns(10);
    box.mulCurrentVirtualColumn = 4;
    EXPECT_EQ(box.GetRealColumn(2), 0); // (2 - 4 + 10) mod 4
    // Column 5 lies one past the first visible column 4 and needs no wrapping: 5 - 4 = 1.
    EXPECT_EQ(box.GetRealColumn(5), 1);
    box.SetTotalNumRows(0);
    // Without any rows there is no cell to name, and the answer is -1.
    EXPECT_EQ(box.GetRealRow(0), -1);
}

TEST_F(CodeListBox, AWindowMoveRotatesTheCellsWithTheirBuffersAndFillsTheNewLine)
{
    box.mulFlags = 0; // wrapping
    box.Initialize(3, 2);
    box.AllocateStrings(8, 4);
    // Remembers the buffers row by row, so entries 0 to 2 belong to the top row and 3 to 5 to the
    // bottom one.
    std::vector<uint16_t *> buffers;
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 3; ++column)
        {
            FEListBoxCell *cell = box.GetCell(column, row);
            cell->ulType = FE_CELL_TEXT;
            cell->u.string.psString = box.AllocateString();
            buffers.push_back(cell->u.string.psString);
        }
    box.SetTotalNumColumns(6);
    box.SetTotalNumRows(5);
    // Starting at column 1 lets the fills prove that they carry virtual columns, 1 to 3, and not
    // cell positions 0 to 2.
    box.mulCurrentVirtualColumn = 1;
    // Up from the first row: the window moves, the old bottom row comes in at the top.
    box.ScrollSelection(0, -1);
    EXPECT_EQ(box.mulCurrentVirtualRow, 4u);
    EXPECT_EQ(box.mulTargetRow, 4u);
    for (uint32_t column = 0; column < 3; ++column)
    {
        // The cells trade rows together with their buffers, so no string is allocated or lost by
        // the move.
        EXPECT_EQ(box.GetCell(column, 0)->u.string.psString, buffers[3 + column]);
        EXPECT_EQ(box.GetCell(column, 1)->u.string.psString, buffers[column]);
    }
    // Only the three cells of the incoming row are requested; the row that stayed in view keeps
    // its contents.
    ASSERT_EQ(game.cellFills.size(), 3u);
    for (uint32_t column = 0; column < 3; ++column)
    {
        EXPECT_EQ(game.cellFills[column].column, 1u + column);
        EXPECT_EQ(game.cellFills[column].row, 4u);
    }
    // Down from there: the selection moves to row 0 inside the window; no fill.
    box.ScrollSelection(0, 1);
    // The window shows rows 4 and 0, so the new target is already in view.
    EXPECT_EQ(box.mulCurrentVirtualRow, 4u);
    EXPECT_EQ(game.cellFills.size(), 3u);
    // Down again: the target leaves the window, which moves; the new bottom row is filled.
    box.ScrollSelection(0, 1);
    // The target is now row 1 and the window shows rows 0 and 1. Fills 3 to 5 are row 1, columns 1
    // to 3.
    EXPECT_EQ(box.mulCurrentVirtualRow, 0u);
    ASSERT_EQ(game.cellFills.size(), 6u);
    EXPECT_EQ(game.cellFills[5].row, 1u);
    EXPECT_EQ(game.cellFills[5].column, 3u);
}

TEST_F(CodeListBox, TheWindowFollowsForwardsOnlyFromACellPastItsFirst)
{
    box.mulFlags = 0;
    box.Initialize(1, 1);
    box.SetTotalNumRows(4);
    box.ScrollSelection(0, 1); // from the first visible cell: the window stays
    EXPECT_EQ(box.mulTargetRow, 1u);
    EXPECT_EQ(box.mulCurrentVirtualRow, 0u);
    box.ScrollSelection(0, 1); // from outside it: the window moves by the step
    EXPECT_EQ(box.mulTargetRow, 2u);
    // From here the window trails its target by one row.
    EXPECT_EQ(box.mulCurrentVirtualRow, 1u);
}

TEST_F(CodeListBox, TheStringPoolIsAStackAndKeepsTextsWhenReplaced)
{
    box.Initialize(1, 2);
    box.AllocateStrings(2, 8);
    uint16_t *a = box.AllocateString();
    uint16_t *b = box.AllocateString();
    // Both strings are out, so a third request gets null.
    EXPECT_EQ(box.AllocateString(), nullptr);
    // The string given back last is the next one handed out.
    box.DeallocateString(b);
    EXPECT_EQ(box.AllocateString(), b);
    FEListBoxCell *cell = box.GetCell(0, 0);
    cell->ulType = FE_CELL_TEXT;
    cell->u.string.psString = a;
    CopyString(a, reinterpret_cast<const uint16_t *>(u"abcdefg"));
    // Four characters a string include the terminator, so "abcdefg" becomes "abc".
    box.AllocateStrings(4, 4); // the text is cut to 3 characters in the new pool
    EXPECT_NE(cell->u.string.psString, a);
    EXPECT_EQ(GetStringLength(cell->u.string.psString), 3u);
    // Only the string held by a cell moves to the new pool; b was in no cell and is not counted.
    EXPECT_EQ(box.mulCurrentString, 1u);
}

TEST_F(CodeListBox, ACopyTakesTheLayoutAndTheTexts)
{
    box.mulFlags |= FECLB_CENTRED;
    box.Initialize(2, 2);
    box.AllocateStrings(4, 8);
    // The colour is set at (0, 0) with an extent of 2, 2, and the copy is checked at (0, 1) to see
    // that it spread.
    box.SetCellColor(0, 0, 0xFF112233, 2, 2);
    FEListBoxCell *cell = box.GetCell(1, 1);
    cell->ulType = FE_CELL_TEXT;
    cell->u.string.psString = box.AllocateString();
    CopyString(cell->u.string.psString, reinterpret_cast<const uint16_t *>(u"hi"));
    auto *copy = static_cast<FECodeListBox *>(box.Clone(true));
    EXPECT_TRUE(copy->mulFlags & FECLB_CENTRED);
    EXPECT_EQ(copy->GetCell(0, 1)->ulColor, 0xFF112233u);
    ASSERT_EQ(copy->GetCell(1, 1)->ulType, FE_CELL_TEXT);
    // The copy has a buffer of its own, so deleting it leaves the text of the box alone.
    EXPECT_NE(copy->GetCell(1, 1)->u.string.psString, cell->u.string.psString);
    EXPECT_EQ(copy->GetCell(1, 1)->u.string.psString[1], u'i');
    delete copy;
}

TEST_F(CodeListBox, TheSelectionColourFollowsThePulse)
{
    // The colour is taken while the alpha is still 1, giving 255; only then does the alpha fall to
    // 0.5.
    box.Update(360); // the callback runs before the pulse
    EXPECT_EQ(box.mstSelectionColor.a, 255);
    // No ticks pass, but the callback runs again and now sees 0.5.
    box.Update(0);
    EXPECT_EQ(box.mstSelectionColor.a, 127); // 0.5 x 255, truncated
}

// The engine's frames drive the list boxes of a written package: the scroll reaches its target
// and both highlights pulse, the code list box's selection colour following its callback.
TEST(ListBox, APushedPackagesListBoxesRunWithTheEnginesFrames)
{
    namespace fng = testsupport::fng;
    using testsupport::FngObject;
    using testsupport::FngScript;
    constexpr uint32_t kInit = 0x001744B3;
    testsupport::FngPackage package;
    package.name = "LISTS";
    package.fileName = "C:LISTS";
    FngObject list;
    list.type = FE_List;
    list.guid = 1;
    // The same grid as in the first test, four columns of 10 in a view of 25, now read from
    // package data.
    list.tags = {fng::ListDimensions(4, 1), fng::ListView(25.0f, 10.0f), fng::ListSpeed(0.5f, 0.5f)};
    for (int i = 0; i < 4; ++i)
        list.tags.push_back(fng::ListColumn(10.0f, 0));
    list.tags.push_back(fng::ListRow(10.0f, 0));
    list.scripts = {FngScript().Name("INIT").Header(kInit, 0, 0, 0)};
    FngObject code;
    code.type = FE_CodeList;
    code.guid = 2;
    code.tags = {fng::CodeListInit(1, 1)};
    code.scripts = {FngScript().Name("INIT").Header(kInit, 0, 0, 0)};
    package.objects = {list, code};
    testsupport::FERig rig;
    rig.AddPackage("LISTS", package.Write());
    FEPackage *pushed = rig.Push("LISTS", 1);
    ASSERT_NE(pushed, nullptr);
    // The casts give null if the package loader built another class for the object type.
    auto *box = dynamic_cast<FEListBox *>(pushed->FindObjectByGUID(1));
    auto *codeBox = dynamic_cast<FECodeListBox *>(pushed->FindObjectByGUID(2));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(codeBox, nullptr);

    box->ScrollSelection(3, 0);
    ASSERT_FLOAT_EQ(box->mstTargetLocation.h, 15.0f); // 30 - (25 - 10): the last page stays full
    std::vector<float> locations;
    std::vector<bool> scrolling;
    float codeAlphaBefore = 0.0f;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Read before the step, since the callback in that frame sees this value. In the last
        // frame it is 1 - 30/720, which gives 244; the alpha after the frame would give 240.
        codeAlphaBefore = codeBox->mfCurrentAlpha;
        rig.Step(1, 10);
        locations.push_back(box->mstCurrentLocation.h);
        // In the third frame the location is already 15, yet the flag stays set; the fourth frame
        // ends the scroll.
        scrolling.push_back((box->mulFlags & FELB_SCROLLING) != 0);
    }
    EXPECT_EQ(locations, (std::vector<float>{5.0f, 10.0f, 15.0f, 15.0f})) << "0.5 a tick, 10 ticks a frame";
    EXPECT_EQ(scrolling, (std::vector<bool>{true, true, true, false})) << "completes once it passes the target";
    EXPECT_NEAR(box->mfCurrentAlpha, 1.0f - 40.0f / 720.0f, 1e-5f);
    EXPECT_NEAR(codeBox->mfCurrentAlpha, 1.0f - 40.0f / 720.0f, 1e-5f);
    EXPECT_EQ(codeBox->mstSelectionColor.a, static_cast<int>(codeAlphaBefore * 255.0f))
        << "the callback runs before the pulse";
}
} // namespace fe_list_box_test
