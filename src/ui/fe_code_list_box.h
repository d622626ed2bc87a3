#pragma once
// The code list box (FE_CodeList): a fixed window of visible cells onto a virtual table of any
// size that the game fills on demand. When the window moves, the cells rotate with their string
// buffers and the newly exposed line is filled through the set-cell callback or the game
// interface; a move past either end of a bounded box is refused and told to the game as
// "CLB AT MIN" or "CLB AT MAX". It owns its cells and a stack-like pool of fixed-size strings
// that its text cells point into. Main thread only.
#include "ui/fe_list_box.h"
#include "ui/fe_object.h"

#include <cstdint>

class FEGameInterface;
class FECodeListBox;

enum FECodeListBoxFlags : uint32_t
{
    FECLB_INITIALISED = 0x1,
    FECLB_BOUNDED = 0x2, // the selection does not wrap around the ends
    FECLB_PAGING = 0x4,  // with FECLB_BOUNDED the window itself moves
    FECLB_CENTRED = 0x8, // the selection stays centred in the window
};

using FECodeListBoxSelectCallback = void (*)(FECodeListBox *pBox);
using FECodeListBoxSetCellCallback = void (*)(void *pData, FECodeListBox *pBox, uint32_t column, uint32_t row);

class FECodeListBox : public FEObject
{
  public:
    FECodeListBox() { Type = FE_CodeList; }
    FECodeListBox(const FECodeListBox &src, bool bReference);
    ~FECodeListBox() override;
    FEObject *Clone(bool bReference) override;
    void CopyProperties(const FECodeListBox &src);

    void Initialize(uint32_t visibleColumns, uint32_t visibleRows);
    void SetTotalNumColumns(uint32_t n);
    void SetTotalNumRows(uint32_t n);
    void AllocateStrings(uint32_t count, uint32_t size);
    // The next string of the pool, emptied; null when all are handed out.
    uint16_t *AllocateString();
    void DeallocateString(uint16_t *s);
    void FillAllCells();
    void ScrollSelection(int columns, int rows);
    void Update(long tDeltaTicks);
    static void DefaultSelectCallback(FECodeListBox *pBox);
    // The visible cell showing a virtual column (row); -1 for an empty table.
    int GetRealColumn(uint32_t virtualColumn) const;
    int GetRealRow(uint32_t virtualRow) const;
    FEListBoxCell *GetCell(uint32_t column, uint32_t row) const;
    void SetCellColor(uint32_t column, uint32_t row, uint32_t value, uint32_t columns, uint32_t rows);
    void SetCellScale(uint32_t column, uint32_t row, const FEPoint &value, uint32_t columns, uint32_t rows);
    void SetCellJustification(uint32_t column, uint32_t row, uint32_t value, uint32_t columns, uint32_t rows);

    FEGameInterface *mpobRenderer = nullptr;
    uint32_t mulNumVisibleColumns = 0;
    uint32_t mulNumVisibleRows = 0;
    uint32_t mulFlags = FECLB_BOUNDED;
    uint32_t mulNumTotalColumns = 0;
    uint32_t mulNumTotalRows = 0;
    uint32_t mulCurrentVirtualColumn = 0; // shown in the first visible column
    uint32_t mulCurrentVirtualRow = 0;
    uint32_t mulTargetColumn = 0; // the selected virtual cell
    uint32_t mulTargetRow = 0;
    FEPoint mstViewDimensions{0.0f, 0.0f};
    FEListBoxCell *mpstCells = nullptr; // owned, row by row
    uint32_t mulNumStrings = 0;
    uint32_t mulStringSize = 0; // characters per string
    uint32_t mulCurrentString = 0;
    uint16_t **mppsStringData = nullptr; // owned table of the pool's strings
    uint16_t *mpsStrings = nullptr;      // owned pool memory
    float mfCurrentAlpha = 1.0f;
    float mfAlphaDelta = FE_LIST_ALPHA_DELTA;
    FEColor mstSelectionColor{0xFFFFFFFFu};
    FECodeListBoxSelectCallback mpSelectionCallback = &FECodeListBox::DefaultSelectCallback;
    FECodeListBoxSetCellCallback mpSetCellCallback = nullptr;
    void *mpvCallbackData = nullptr;

  private:
    struct Axis;
    void ScrollAxis(int delta, Axis axis);
    bool CheckMovement(int delta, const Axis &axis);
    bool MakeMove(int delta, Axis &axis);
    void ShiftCells(bool horizontal, bool forwards);
    void FillCell(uint32_t column, uint32_t row);
    void Notify(const char *text);
    uint32_t CalculateCurrentFromTarget(uint32_t &target, uint32_t total, uint32_t visible) const;
    template <class F>
    void ForCells(uint32_t column, uint32_t row, uint32_t columns, uint32_t rows, F apply);
};
