/*
 * Keeps a grid of visible cells as a window onto a larger virtual grid whose contents are filled
 * in on demand. ScrollSelection takes each axis in turn: CheckMovement may refuse the step,
 * MakeMove changes the selection and perhaps the first visible index, and only if the window moved
 * are the cells rotated and the exposed line filled again. Virtual indices wrap around the totals,
 * while cells are stored row by row by window position. Cell texts are borrowed from a pool the
 * box owns, so a cell gives its string back before it is dropped or changes type.
 */
#include "ui/fe_code_list_box.h"

#include "base/memory_pool.h"
#include "ui/fe_game_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_wide_string.h"

namespace
{
// The remainder of a negative number is negative in C++, hence the second step: -1 with a total of
// 5 gives -1, then 4. An empty axis yields 0 instead of dividing by zero.
int64_t FEWrapIndex(int64_t value, uint32_t total)
{
    if (total == 0)
        return 0;
    const int64_t t = total;
    return ((value % t) + t) % t;
}
} // namespace

// One axis of the window as a move sees it.
struct FECodeListBox::Axis
{
    // first and target refer to the box's own members, so a move writes straight into them even
    // though the Axis itself is passed by value.
    uint32_t &first;
    uint32_t &target;
    uint32_t total;
    uint32_t visible;
    bool horizontal;
};

FECodeListBox::FECodeListBox(const FECodeListBox &src, bool bReference) : FEObject(src, bReference)
{
    CopyProperties(src);
}

FECodeListBox::~FECodeListBox()
{
    // Strings handed out by AllocateString lie inside mpsStrings, so they are released with that
    // block and not cell by cell.
    delete[] mpstCells;
    delete[] mppsStringData;
    delete[] mpsStrings;
}

FEObject *FECodeListBox::Clone(bool bReference)
{
    return new FECodeListBox(*this, bReference);
}

void FECodeListBox::CopyProperties(const FECodeListBox &src)
{
    mulFlags = (mulFlags & ~(FECLB_BOUNDED | FECLB_PAGING | FECLB_CENTRED)) |
               (src.mulFlags & (FECLB_BOUNDED | FECLB_PAGING | FECLB_CENTRED));
    mstViewDimensions = src.mstViewDimensions;
    mpobRenderer = src.mpobRenderer;
    mpSelectionCallback = src.mpSelectionCallback;
    mpSetCellCallback = src.mpSetCellCallback;
    mpvCallbackData = src.mpvCallbackData;
    Initialize(src.mulNumVisibleColumns, src.mulNumVisibleRows);
    // The totals have to follow Initialize, which resets them to the visible counts.
    SetTotalNumColumns(src.mulNumTotalColumns);
    SetTotalNumRows(src.mulNumTotalRows);
    AllocateStrings(src.mulNumStrings, src.mulStringSize);
    const uint32_t cells = mulNumVisibleColumns * mulNumVisibleRows;
    for (uint32_t i = 0; i < cells; ++i)
    {
        FEListBoxCell &cell = mpstCells[i];
        const FEListBoxCell &from = src.mpstCells[i];
        cell.ulColor = from.ulColor;
        cell.stScale = from.stScale;
        cell.stResource = from.stResource;
        cell.ulJustification = from.ulJustification;
        // The string goes back to the pool while the old type still tells that the cell holds one.
        if (cell.ulType == FE_CELL_TEXT)
            DeallocateString(cell.u.string.psString);
        cell.ulType = from.ulType;
        if (from.ulType == FE_CELL_TEXT)
        {
            // A text cell gets a string from this box's own pool; sharing the source's pointer
            // would leave it dangling once the source is destroyed.
            cell.u.string.psString = AllocateString();
            cell.u.string.ulLabelHash = from.u.string.ulLabelHash;
            CopyString(cell.u.string.psString, from.u.string.psString, mulStringSize);
        }
        else
            cell.u.rect = from.u.rect;
    }
}

void FECodeListBox::Initialize(uint32_t visibleColumns, uint32_t visibleRows)
{
    // With either count zero there is no array. The overlap test below then fails for each old
    // cell, so nothing is written through the null pointer.
    FEListBoxCell *cells = visibleColumns && visibleRows ? new FEListBoxCell[visibleColumns * visibleRows] : nullptr;
    if (cells)
        FEListBox::InitializeCell(cells, visibleColumns * visibleRows);
    if (mpstCells)
    {
        for (uint32_t row = 0; row < mulNumVisibleRows; ++row)
            for (uint32_t column = 0; column < mulNumVisibleColumns; ++column)
            {
                // The old index uses the old width, which is why the members change only after the
                // loop. Going from 3 columns to 2, the cell at column 1, row 1 moves from index 4
                // to index 3.
                FEListBoxCell &old = mpstCells[column + row * mulNumVisibleColumns];
                // A kept cell takes its string pointer along to the new array; a dropped one
                // returns its string to the pool.
                if (column < visibleColumns && row < visibleRows)
                    cells[column + row * visibleColumns] = old;
                else if (old.ulType == FE_CELL_TEXT)
                    DeallocateString(old.u.string.psString);
            }
        delete[] mpstCells;
    }
    mpstCells = cells;
    mulNumVisibleColumns = cells ? visibleColumns : 0;
    mulNumVisibleRows = cells ? visibleRows : 0;
    SetTotalNumColumns(mulNumVisibleColumns);
    SetTotalNumRows(mulNumVisibleRows);
    mulFlags |= FECLB_INITIALISED;
}

// Brings target into range through the reference and returns the first visible index that belongs
// to it. When centred, half the window lies before the target: target 1 with 5 visible of 10 gives
// 1 - 2 = -1, wrapped to 9.
uint32_t FECodeListBox::CalculateCurrentFromTarget(uint32_t &target, uint32_t total, uint32_t visible) const
{
    target = total == 0 ? 0 : (target < total ? target : total - 1);
    if (!(mulFlags & FECLB_CENTRED))
        return target;
    return static_cast<uint32_t>(FEWrapIndex(static_cast<int64_t>(target) - visible / 2, total));
}

void FECodeListBox::SetTotalNumColumns(uint32_t n)
{
    mulNumTotalColumns = n;
    mulCurrentVirtualColumn = CalculateCurrentFromTarget(mulTargetColumn, n, mulNumVisibleColumns);
}

void FECodeListBox::SetTotalNumRows(uint32_t n)
{
    mulNumTotalRows = n;
    mulCurrentVirtualRow = CalculateCurrentFromTarget(mulTargetRow, n, mulNumVisibleRows);
}

void FECodeListBox::AllocateStrings(uint32_t count, uint32_t size)
{
    uint16_t *strings = count && size ? new uint16_t[static_cast<size_t>(count) * size]() : nullptr;
    uint16_t **table = strings ? new uint16_t *[count] : nullptr;
    // The table cuts the single block into equal strings: with a size of 32, entry 3 starts at
    // character 96.
    for (uint32_t i = 0; table && i < count; ++i)
        table[i] = strings + static_cast<size_t>(i) * size;
    // The old block must outlive the loop below, because the text cells still point into it until
    // their texts are copied.
    uint16_t *oldStrings = mpsStrings;
    uint16_t **oldTable = mppsStringData;
    mpsStrings = strings;
    mppsStringData = table;
    mulNumStrings = table ? count : 0;
    mulStringSize = table ? size : 0;
    mulCurrentString = 0;
    for (uint32_t i = 0; i < mulNumVisibleColumns * mulNumVisibleRows; ++i)
    {
        FEListBoxCell &cell = mpstCells[i];
        if (cell.ulType != FE_CELL_TEXT)
            continue;
        uint16_t *text = AllocateString();
        CopyString(text, cell.u.string.psString, mulStringSize);
        cell.u.string.psString = text;
    }
    delete[] oldTable;
    delete[] oldStrings;
}

// The table works as a stack: entries from mulCurrentString on are free, and null is returned when
// none is left.
uint16_t *FECodeListBox::AllocateString()
{
    if (mulCurrentString >= mulNumStrings)
        return nullptr;
    uint16_t *s = mppsStringData[mulCurrentString++];
    s[0] = 0;
    return s;
}

void FECodeListBox::DeallocateString(uint16_t *s)
{
    if (!s || mulCurrentString == 0)
        return;
    // The freed pointer overwrites the last used slot, so strings may come back in any order. With
    // A and B taken from A, B, C, freeing A makes the table A, A, C with one in use; A is handed
    // out next, and freeing B instead would put B in slot 0. Each string must be returned only
    // once.
    mppsStringData[--mulCurrentString] = s;
}

// Takes window positions, not virtual ones; null means outside the window.
FEListBoxCell *FECodeListBox::GetCell(uint32_t column, uint32_t row) const
{
    if (!mpstCells || column >= mulNumVisibleColumns || row >= mulNumVisibleRows)
        return nullptr;
    return &mpstCells[column + row * mulNumVisibleColumns];
}

// Takes virtual indices. The callback, when set, replaces the renderer rather than adding to it.
void FECodeListBox::FillCell(uint32_t column, uint32_t row)
{
    if (mpSetCellCallback)
        mpSetCellCallback(mpvCallbackData, this, column, row);
    else if (mpobRenderer)
        mpobRenderer->SetCellData(this, column, row);
}

void FECodeListBox::FillAllCells()
{
    if (!mulNumVisibleColumns || !mulNumVisibleRows || !mulNumTotalColumns || !mulNumTotalRows)
        return;
    // Limited to the smaller count so that a list shorter than the window is not repeated in it.
    // With 10 columns, 4 visible and the first at 8, the columns filled are 8, 9, 0 and 1.
    const uint32_t columns = mulNumVisibleColumns < mulNumTotalColumns ? mulNumVisibleColumns : mulNumTotalColumns;
    const uint32_t rows = mulNumVisibleRows < mulNumTotalRows ? mulNumVisibleRows : mulNumTotalRows;
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
            FillCell(static_cast<uint32_t>(FEWrapIndex(int64_t(mulCurrentVirtualColumn) + column, mulNumTotalColumns)),
                     static_cast<uint32_t>(FEWrapIndex(int64_t(mulCurrentVirtualRow) + row, mulNumTotalRows)));
}

void FECodeListBox::Notify(const char *text)
{
    if (mpobRenderer)
        mpobRenderer->NotificationMessage(FEHashUpper(text), this, 255, 0);
}

bool FECodeListBox::CheckMovement(int delta, const Axis &axis)
{
    // Everything already fits, so there is no page to turn in either direction and both limits are
    // reported.
    if ((mulFlags & FECLB_PAGING) && axis.visible >= axis.total)
    {
        Notify("CLB AT MIN");
        Notify("CLB AT MAX");
        return false;
    }
    if (!(mulFlags & FECLB_BOUNDED))
        return true;
    // Signed 64-bit arithmetic lets a step below 0 show as negative instead of wrapping to a huge
    // unsigned index.
    const int64_t first = int64_t(axis.first) + delta;
    const int64_t target = int64_t(axis.target) + delta;
    if (mulFlags & FECLB_PAGING)
    {
        // "At or beyond" the last first position is the engine's own limit, kept on purpose.
        if (first < 0)
            return Notify("CLB AT MIN"), false;
        if (first >= int64_t(axis.total) - axis.visible)
            return Notify("CLB AT MAX"), false;
        return true;
    }
    if (target < 0)
        return Notify("CLB AT MIN"), false;
    if (target >= int64_t(axis.total))
        return Notify("CLB AT MAX"), false;
    return true;
}

// Returns whether the window moved, which tells ScrollAxis to rotate the cells; a selection moving
// within the window returns false.
bool FECodeListBox::MakeMove(int delta, Axis &axis)
{
    const uint32_t total = axis.total;
    auto wrap = [total](int64_t v) { return static_cast<uint32_t>(FEWrapIndex(v, total)); };
    if (mulFlags & FECLB_CENTRED)
    {
        axis.target = wrap(int64_t(axis.target) + delta);
        axis.first = wrap(int64_t(axis.first) + delta);
        return true;
    }
    if ((mulFlags & (FECLB_BOUNDED | FECLB_PAGING)) == (FECLB_BOUNDED | FECLB_PAGING))
    {
        axis.first = wrap(int64_t(axis.first) + delta);
        axis.target = axis.first;
        return true;
    }
    const uint32_t oldTarget = axis.target;
    axis.target = wrap(int64_t(oldTarget) + delta);
    if (delta > 0)
    {
        // A move from the first visible cell never takes the window along (with one visible
        // cell the selection leaves it): the engine's own rule, kept on purpose.
        if (oldTarget != axis.first && wrap(int64_t(axis.target) - axis.first) >= axis.visible)
        {
            axis.first = wrap(int64_t(axis.first) + delta);
            return true;
        }
        return false;
    }
    if (oldTarget == axis.first)
    {
        axis.first = axis.target;
        return true;
    }
    return false;
}

// Rotates each line by one place. The cell pushed out at one end re-enters at the other with its
// string, so no string is lost or shared. Needs at least one visible cell, which ScrollAxis checks
// beforehand.
void FECodeListBox::ShiftCells(bool horizontal, bool forwards)
{
    const uint32_t columns = mulNumVisibleColumns;
    const uint32_t rows = mulNumVisibleRows;
    const uint32_t lines = horizontal ? rows : columns;
    const uint32_t length = horizontal ? columns : rows;
    for (uint32_t line = 0; line < lines; ++line)
    {
        auto at = [&](uint32_t i) -> FEListBoxCell &
        { return horizontal ? mpstCells[i + line * columns] : mpstCells[line + i * columns]; };
        if (forwards)
        {
            FEListBoxCell first = at(0);
            for (uint32_t i = 0; i + 1 < length; ++i)
                at(i) = at(i + 1);
            at(length - 1) = first;
        }
        else
        {
            FEListBoxCell last = at(length - 1);
            for (uint32_t i = length - 1; i > 0; --i)
                at(i) = at(i - 1);
            at(0) = last;
        }
    }
}

void FECodeListBox::ScrollAxis(int delta, Axis axis)
{
    // CheckMovement comes before the tests for an empty axis, so a box without items can still
    // report its limits.
    if (delta == 0 || !CheckMovement(delta, axis) || axis.total == 0 || axis.visible == 0)
        return;
    if (!MakeMove(delta, axis))
        return;
    const bool forwards = delta > 0;
    ShiftCells(axis.horizontal, forwards);
    // The newly exposed line: the last one moving forwards, the first one moving back.
    const uint32_t line = forwards ? axis.visible - 1 : 0;
    const uint32_t virtualLine = static_cast<uint32_t>(FEWrapIndex(int64_t(axis.first) + line, axis.total));
    if (axis.horizontal)
    {
        // The list is shorter than the window and has no item for this place, so the cell is left
        // unfilled.
        if (line >= mulNumTotalColumns)
            return;
        for (uint32_t row = 0; row < mulNumVisibleRows && row < mulNumTotalRows; ++row)
            FillCell(virtualLine,
                     static_cast<uint32_t>(FEWrapIndex(int64_t(mulCurrentVirtualRow) + row, mulNumTotalRows)));
    }
    else
    {
        if (line >= mulNumTotalRows)
            return;
        for (uint32_t column = 0; column < mulNumVisibleColumns && column < mulNumTotalColumns; ++column)
            FillCell(static_cast<uint32_t>(FEWrapIndex(int64_t(mulCurrentVirtualColumn) + column, mulNumTotalColumns)),
                     virtualLine);
    }
}

void FECodeListBox::ScrollSelection(int columns, int rows)
{
    // Columns go first, so a row exposed by the second call is filled from the column position the
    // first has just set.
    ScrollAxis(columns, {mulCurrentVirtualColumn, mulTargetColumn, mulNumTotalColumns, mulNumVisibleColumns, true});
    ScrollAxis(rows, {mulCurrentVirtualRow, mulTargetRow, mulNumTotalRows, mulNumVisibleRows, false});
}

void FECodeListBox::Update(long tDeltaTicks)
{
    // Called before the pulse, so the callback works with the alpha as it stood before this
    // update.
    if (mpSelectionCallback)
        mpSelectionCallback(this);
    FEPulseAlpha(mfCurrentAlpha, mfAlphaDelta, tDeltaTicks);
}

void FECodeListBox::DefaultSelectCallback(FECodeListBox *pBox)
{
    // The cast drops the fraction: an alpha of 0.5 gives 127.
    pBox->mstSelectionColor.a = static_cast<int>(pBox->mfCurrentAlpha * 255.0f);
}

// Turns a virtual column into a window position, or -1 when there are no columns. With 10 columns,
// 4 visible and the first at 8, column 1 gives -7, wrapped to 3. A column outside the window is
// folded onto a visible position by the last remainder, not reported as -1.
int FECodeListBox::GetRealColumn(uint32_t virtualColumn) const
{
    if (mulNumTotalColumns == 0 || mulNumVisibleColumns == 0)
        return -1;
    const int64_t shown =
        FEWrapIndex(int64_t(virtualColumn % mulNumTotalColumns) - mulCurrentVirtualColumn, mulNumTotalColumns);
    return static_cast<int>(shown % mulNumVisibleColumns);
}

int FECodeListBox::GetRealRow(uint32_t virtualRow) const
{
    if (mulNumTotalRows == 0 || mulNumVisibleRows == 0)
        return -1;
    const int64_t shown = FEWrapIndex(int64_t(virtualRow % mulNumTotalRows) - mulCurrentVirtualRow, mulNumTotalRows);
    return static_cast<int>(shown % mulNumVisibleRows);
}

// Applies a change to a block given in virtual indices, which may run over the end: two columns
// from 9 in a total of 10 are columns 9 and 0.
template <class F>
void FECodeListBox::ForCells(uint32_t column, uint32_t row, uint32_t columns, uint32_t rows, F apply)
{
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            const int realColumn = GetRealColumn(column + c);
            const int realRow = GetRealRow(row + r);
            // Either value is negative only for an empty axis, where no cell can be indexed, so
            // the whole block is given up.
            if (realColumn < 0 || realRow < 0)
                return;
            apply(mpstCells[static_cast<uint32_t>(realColumn) + static_cast<uint32_t>(realRow) * mulNumVisibleColumns]);
        }
}

void FECodeListBox::SetCellColor(uint32_t column, uint32_t row, uint32_t value, uint32_t columns, uint32_t rows)
{
    ForCells(column, row, columns, rows, [value](FEListBoxCell &cell) { cell.ulColor = value; });
}

void FECodeListBox::SetCellScale(uint32_t column, uint32_t row, const FEPoint &value, uint32_t columns, uint32_t rows)
{
    // Capturing by reference is enough, because ForCells finishes with the lambda before value
    // goes out of scope.
    ForCells(column, row, columns, rows, [&value](FEListBoxCell &cell) { cell.stScale = value; });
}

void FECodeListBox::SetCellJustification(uint32_t column, uint32_t row, uint32_t value, uint32_t columns, uint32_t rows)
{
    ForCells(column, row, columns, rows, [value](FEListBoxCell &cell) { cell.ulJustification = value; });
}
