/*
 * Stores a grid of cells in flat arrays and slides a view position over it. Grid edits go through
 * Resize, which builds new arrays, moves the overlapping part over and then frees the old ones.
 * ScrollSelection hands each requested axis to ScrollAxis, which moves the selection and sets a
 * target; Update then advances the location tick by tick until CompleteScroll lands on that
 * target. Targets come from the running sums, so RecalculateCummulative has to run after widths or
 * heights change and before the next scroll.
 */
#include "ui/fe_list_box.h"

#include "base/memory_pool.h"
#include "ui/fe_memory.h"
#include "ui/fe_package.h"
#include "ui/fe_wide_string.h"

namespace
{
uint16_t *FEListDupString(const uint16_t *text)
{
    if (!text)
        return nullptr;
    const uint32_t length = GetStringLength(text);
    auto *copy = static_cast<uint16_t *>(FEngMalloc((length + 1) * sizeof(uint16_t), nullptr, 0));
    CopyString(copy, text);
    return copy;
}
} // namespace

// Overshoot is dropped and not reflected: alpha 0.1 with delta -0.00139 over 100 ticks reaches
// about -0.039, is set to 0, and delta turns positive for the next call.
void FEPulseAlpha(float &alpha, float &delta, long tDeltaTicks)
{
    alpha += delta * static_cast<float>(tDeltaTicks);
    if (alpha < 0.0f)
    {
        alpha = 0.0f;
        delta = -delta;
    }
    else if (alpha > 1.0f)
    {
        alpha = 1.0f;
        delta = -delta;
    }
}

// One axis of the grid as the scroll sees it.
struct FEListBox::Axis
{
    // The references point at the list box's own members, so ScrollAxis changes the box although
    // it receives the Axis by value.
    uint32_t &current;
    uint32_t count;
    FEListEntryData *data;
    float view;
    float &location;
    float &target;
    uint32_t wrapFlag;
    uint32_t runFlag;
};

FEListBox::FEListBox(const FEListBox &src, bool bReference)
    : FEObject(src, bReference), mulFlags(src.mulFlags & ~FELB_RELEASE_ON_TERMINATE),
      mstViewDimensions(src.mstViewDimensions), mstCurrentLocation(src.mstCurrentLocation),
      mstSelectionSpeed(src.mstSelectionSpeed), mulCurrentColumn(src.mulCurrentColumn),
      mulCurrentRow(src.mulCurrentRow), mstTargetLocation(src.mstTargetLocation), mstDirection(src.mstDirection),
      mfCurrentAlpha(src.mfCurrentAlpha), mfAlphaDelta(src.mfAlphaDelta)
{
    // The counts of the new object are still 0 here, so Resize finds no old grid and only
    // allocates.
    Resize(src.mulNumColumns, src.mulNumRows);
    for (uint32_t i = 0; i < mulNumColumns; ++i)
        mpstColumnData[i] = src.mpstColumnData[i];
    for (uint32_t i = 0; i < mulNumRows; ++i)
        mpstRowData[i] = src.mpstRowData[i];
    // The plain assignment copies the text pointer as well. Text cells therefore get a duplicate
    // at once, or both boxes would free the same string.
    for (uint32_t i = 0; i < mulNumColumns * mulNumRows; ++i)
    {
        mpstCells[i] = src.mpstCells[i];
        if (mpstCells[i].ulType == FE_CELL_TEXT)
            mpstCells[i].u.string.psString = FEListDupString(src.mpstCells[i].u.string.psString);
    }
}

FEListBox::~FEListBox()
{
    // Terminate may release the arrays first. The cleanups set their pointers to null, so running
    // them again does no harm.
    Terminate();
    CleanupCells();
    CleanupColumns();
    CleanupRows();
}

FEObject *FEListBox::Clone(bool bReference)
{
    return new FEListBox(*this, bReference);
}

void FEListBox::InitializeListEntry(FEListEntryData *entries, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        entries[i] = FEListEntryData();
}

// Overwrites without freeing, so a cell passed in must not still own a text.
void FEListBox::InitializeCell(FEListBoxCell *cells, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        cells[i] = FEListBoxCell();
        cells[i].ulColor = 0xFFFFFFFF;
        cells[i].u.rect = {0.0f, 0.0f, 1.0f, 1.0f};
    }
}

// The type decides what the union holds: in other cells the same bytes are a rectangle and must
// not reach bFree. The type itself is left unchanged.
void FEListBox::FreeCellString(FEListBoxCell &cell)
{
    if (cell.ulType != FE_CELL_TEXT)
        return;
    bFree(cell.u.string.psString);
    cell.u.string.psString = nullptr;
}

void FEListBox::CleanupColumns()
{
    delete[] mpstColumnData;
    mpstColumnData = nullptr;
}

void FEListBox::CleanupRows()
{
    delete[] mpstRowData;
    mpstRowData = nullptr;
}

void FEListBox::CleanupCells()
{
    // The counts must still describe this array, which is why Resize changes them only after the
    // cleanup.
    if (mpstCells)
        for (uint32_t i = 0; i < mulNumColumns * mulNumRows; ++i)
            FreeCellString(mpstCells[i]);
    delete[] mpstCells;
    mpstCells = nullptr;
}

void FEListBox::Terminate()
{
    if (!(mulFlags & FELB_RELEASE_ON_TERMINATE))
        return;
    mulFlags &= ~FELB_RELEASE_ON_TERMINATE;
    CleanupCells();
    CleanupColumns();
    CleanupRows();
}

// Entries and cells inside both the old and new size survive; new ones get defaults, and texts of
// cells cut off are freed with the old array. Going from 2 to 3 columns, cell (1,1) moves from
// index 1 + 1*2 = 3 to 1 + 1*3 = 4.
void FEListBox::Resize(uint32_t columns, uint32_t rows)
{
    FEListEntryData *columnData = columns ? new FEListEntryData[columns] : nullptr;
    FEListEntryData *rowData = rows ? new FEListEntryData[rows] : nullptr;
    for (uint32_t i = 0; i < columns; ++i)
        if (i < mulNumColumns && mpstColumnData)
            columnData[i] = mpstColumnData[i];
    for (uint32_t i = 0; i < rows; ++i)
        if (i < mulNumRows && mpstRowData)
            rowData[i] = mpstRowData[i];
    FEListBoxCell *cells = columns && rows ? new FEListBoxCell[columns * rows] : nullptr;
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
        {
            FEListBoxCell &cell = cells[column + row * columns];
            // GetPCellData still works with the old counts and array here, so it gives null for
            // positions the old grid did not have.
            if (FEListBoxCell *old = GetPCellData(column, row))
            {
                cell = *old;
                old->ulType = FE_CELL_EMPTY; // its text moved
            }
            else
                InitializeCell(&cell, 1);
        }
    CleanupCells();
    CleanupColumns();
    CleanupRows();
    mpstColumnData = columnData;
    mpstRowData = rowData;
    mpstCells = cells;
    mulNumColumns = columns;
    mulNumRows = rows;
}

void FEListBox::SetNumColumns(uint32_t n)
{
    Resize(n, mulNumRows);
}

void FEListBox::SetNumRows(uint32_t n)
{
    Resize(mulNumColumns, n);
}

FEListBoxCell *FEListBox::GetPCellData(uint32_t column, uint32_t row) const
{
    if (!mpstCells || column >= mulNumColumns || row >= mulNumRows)
        return nullptr;
    return &mpstCells[column + row * mulNumColumns];
}

// Switching between empty and image keeps the rectangle. Entering or leaving text rewrites the
// union, so rectangle bytes are not taken for a pointer or the reverse.
void FEListBox::SetCellType(uint32_t type)
{
    FEListBoxCell *cell = GetCurrentCell();
    if (!cell || cell->ulType == type)
        return;
    // Has to come before the union and the type change, because FreeCellString reads both.
    FreeCellString(*cell);
    if (type == FE_CELL_TEXT)
        cell->u.string = {nullptr, 0xFFFFFFFF};
    else if (cell->ulType == FE_CELL_TEXT)
        cell->u.rect = {0.0f, 0.0f, 1.0f, 1.0f};
    cell->ulType = type;
}

void FEListBox::SetCellString(const uint16_t *text)
{
    FEListBoxCell *cell = GetCurrentCell();
    // The union holds a rectangle in cells of other types.
    if (!cell || cell->ulType != FE_CELL_TEXT)
        return;
    // The old text goes before the new one is copied, so text must not point into this cell's own
    // string. A null text leaves the cell without one.
    bFree(cell->u.string.psString);
    cell->u.string.psString = FEListDupString(text);
}

// With 3 columns and 2 rows, (2,0) is followed by (0,1), and (2,1) by (0,0).
void FEListBox::IncrementCellByColumn()
{
    if (++mulCurrentColumn < mulNumColumns)
        return;
    mulCurrentColumn = 0;
    if (++mulCurrentRow >= mulNumRows)
        mulCurrentRow = 0;
}

void FEListBox::SetAutoWrap(bool on)
{
    if (on)
        mulFlags &= ~FELB_NO_AUTO_WRAP;
    else
        mulFlags |= FELB_NO_AUTO_WRAP;
}

// Widths 100, 50 and 80 give offsets 0, 100 and 150: the start of each entry, which ScrollAxis
// uses as its target.
void FEListBox::RecalculateCummulative()
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < mulNumColumns; ++i)
    {
        mpstColumnData[i].fCummulativeValue = sum;
        sum += mpstColumnData[i].fValue;
    }
    sum = 0.0f;
    for (uint32_t i = 0; i < mulNumRows; ++i)
    {
        mpstRowData[i].fCummulativeValue = sum;
        sum += mpstRowData[i].fValue;
    }
}

void FEListBox::ConnectResources(const FEResourceRequest *requests, uint32_t count)
{
    for (uint32_t i = 0; mpstCells && i < mulNumColumns * mulNumRows; ++i)
    {
        ListBoxResource &resource = mpstCells[i].stResource;
        const bool known = requests && resource.ResourceIndex < count;
        resource.Handle = known ? requests[resource.ResourceIndex].Handle : 0;
        resource.UserParam = known ? requests[resource.ResourceIndex].UserParam : 0;
    }
}

void FEListBox::ScrollAxis(int step, Axis axis)
{
    const int count = static_cast<int>(axis.count);
    const int old = static_cast<int>(axis.current);
    const bool autoWrap = !(mulFlags & FELB_NO_AUTO_WRAP);
    int n = old + step;
    bool wrapped = false;
    if (!autoWrap || (n >= 0 && n < count))
    {
        // Without wrapping the step stops at the ends: from entry 3 of 5, a step of 4 selects
        // entry 4.
        n = n < 0 ? 0 : (n >= count ? count - 1 : n);
        axis.target = axis.data[n].fCummulativeValue;
    }
    else if (n < 0)
    {
        // Backwards across the wrap: the view jumps ahead so the selection scrolls back to it.
        n = ((n % count) + count) % count;
        axis.target = axis.data[n].fCummulativeValue;
        // With four entries of 100, a step of -1 from entry 0 selects entry 3: the target is 300,
        // the location jumps to 400, and the view scrolls back by 100.
        float across = 0.0f;
        for (int i = n; i != old; i = (i + 1) % count)
            across += axis.data[i].fValue;
        axis.location = axis.target + across;
        wrapped = true;
    }
    else
    {
        // Forwards across the wrap: the selection keeps scrolling forwards.
        float across = 0.0f;
        // Here n is still unwrapped. Stepping from entry 3 of four at location 300 targets 400,
        // past the end, and selects entry 0; CompleteScroll then puts the location back to 0.
        for (int i = old; i < n; ++i)
            across += axis.data[i % count].fValue;
        n %= count;
        axis.target = axis.location + across;
        wrapped = true;
    }
    axis.current = static_cast<uint32_t>(n);
    // The extent from the selected entry to the end. With a view of 250 and four entries of 100,
    // selecting entry 3 leaves 100, so without wrapping the target drops from 300 to 150.
    float remaining = 0.0f;
    for (int i = n; i < count; ++i)
        remaining += axis.data[i].fValue;
    if (!autoWrap)
    {
        // The last page stays full.
        if (remaining < axis.view)
            axis.target -= axis.view - remaining;
    }
    else if (wrapped || remaining < axis.view)
        mulFlags |= axis.wrapFlag;
    mulFlags |= axis.runFlag;
}

// An axis in motion ignores new steps until CompleteScroll clears its flag, but the other axis may
// start meanwhile; the direction is then taken afresh towards both targets.
void FEListBox::ScrollSelection(int columns, int rows)
{
    const bool runningH = (mulFlags & FELB_SCROLLING_H) != 0;
    const bool runningV = (mulFlags & FELB_SCROLLING_V) != 0;
    if (runningH && runningV)
        return;
    // Resize leaves the array null for zero columns, so this also keeps a count of 0 out of
    // ScrollAxis, which divides by it.
    if (runningH || !mpstColumnData)
        columns = 0;
    if (runningV || !mpstRowData)
        rows = 0;
    if (columns == 0 && rows == 0)
        return;
    if (columns != 0)
        ScrollAxis(columns, {mulCurrentColumn, mulNumColumns, mpstColumnData, mstViewDimensions.h, mstCurrentLocation.h,
                             mstTargetLocation.h, FELB_WRAP_H, FELB_SCROLLING_H});
    if (rows != 0)
        ScrollAxis(rows, {mulCurrentRow, mulNumRows, mpstRowData, mstViewDimensions.v, mstCurrentLocation.v,
                          mstTargetLocation.v, FELB_WRAP_V, FELB_SCROLLING_V});
    mulFlags |= FELB_SCROLLING;
    mstDirection = mstTargetLocation - mstCurrentLocation;
    const float length = FEngSqrt(mstDirection.h * mstDirection.h + mstDirection.v * mstDirection.v);
    // A step clamped at the end can leave the target where the view already is. Finishing at once
    // avoids dividing by a length of 0.
    if (length < 0.1f)
    {
        CompleteScroll();
        return;
    }
    mstDirection.h /= length;
    mstDirection.v /= length;
}

void FEListBox::Update(long tDeltaTicks)
{
    FEPulseAlpha(mfCurrentAlpha, mfAlphaDelta, tDeltaTicks);
    if (!(mulFlags & FELB_SCROLLING))
        return;
    const float dt = static_cast<float>(tDeltaTicks);
    const float speed = FEngAbs(mstDirection.h * mstSelectionSpeed.h + mstDirection.v * mstSelectionSpeed.v);
    mstCurrentLocation.h += mstDirection.h * speed * dt;
    mstCurrentLocation.v += mstDirection.v * speed * dt;
    const FEPoint left = mstTargetLocation - mstCurrentLocation;
    // A negative dot product means the target has been passed: moving right to 100 and standing at
    // 105 leaves -5, so the location snaps back to 100.
    if (mstDirection.h * left.h + mstDirection.v * left.v < 0.0f)
        CompleteScroll();
}

void FEListBox::CompleteScroll()
{
    mstCurrentLocation = mstTargetLocation;
    mulFlags &= ~(FELB_SCROLLING | FELB_SCROLLING_H | FELB_SCROLLING_V);
    // Entry 0 starts at 0, so a location that ran past the end in a forward wrap is brought back
    // here. On other entries the wrap flag stays set.
    if (mulCurrentColumn == 0)
    {
        mstCurrentLocation.h = 0.0f;
        mulFlags &= ~FELB_WRAP_H;
    }
    if (mulCurrentRow == 0)
    {
        mstCurrentLocation.v = 0.0f;
        mulFlags &= ~FELB_WRAP_V;
    }
}
