#pragma once
// The list box (FE_List): a grid of cells in columns and rows of given widths and heights, all
// held by the object, with a selection that scrolls smoothly towards the selected cell and a
// highlight alpha that pulses between 0 and 1. It owns its column, row and cell arrays and the
// texts of its text cells (FEngMalloc). Main thread only.
#include "ui/fe_object.h"

#include <cstdint>

struct FEResourceRequest;

// A cell's resource; Handle and UserParam are pointer-sized as an object's are on this host.
struct ListBoxResource
{
    uintptr_t Handle = 0;
    uintptr_t UserParam = 0;
    uint32_t ResourceIndex = 0;
};

enum FEListBoxCellType : uint32_t
{
    FE_CELL_EMPTY = 0,
    FE_CELL_IMAGE = 1, // u.rect is the texture rectangle
    FE_CELL_TEXT = 2,  // u.string holds the text
};

struct FEListBoxCell
{
    uint32_t ulColor = 0; // packed ARGB
    FEPoint stScale{1.0f, 1.0f};
    ListBoxResource stResource;
    uint32_t ulType = FE_CELL_EMPTY;
    uint32_t ulJustification = 0; // FEStringFormatting bits
    union
    {
        FERect rect;
        struct
        {
            uint16_t *psString;
            uint32_t ulLabelHash;
        } string;
    } u{};

    FEListBoxCell() { u.string = {nullptr, 0xFFFFFFFF}; }
};

struct FEListEntryData
{
    float fValue = 0.0f;            // width or height
    float fCummulativeValue = 0.0f; // the sum of the values before it
    uint32_t ulJustification = 0;
};

enum FEListBoxFlags : uint32_t
{
    FELB_RELEASE_ON_TERMINATE = 0x1,
    FELB_SCROLLING = 0x2,
    FELB_NO_AUTO_WRAP = 0x4,
    FELB_WRAP_H = 0x8,
    FELB_WRAP_V = 0x10,
    FELB_SCROLLING_H = 0x20,
    FELB_SCROLLING_V = 0x40,
};

// The highlight alpha's rate per tick: 1 to 0 in 720 ticks.
constexpr float FE_LIST_ALPHA_DELTA = -0.0013888889f;

class FEListBox : public FEObject
{
  public:
    FEListBox() { Type = FE_List; }
    FEListBox(const FEListBox &src, bool bReference);
    // Releases every array whatever flag 0x1 says: no operation sets it, and Terminate alone
    // would leave the arrays behind.
    ~FEListBox() override;
    FEObject *Clone(bool bReference) override;

    void SetNumColumns(uint32_t n);
    void SetNumRows(uint32_t n);
    uint32_t GetNumColumns() const { return mulNumColumns; }
    uint32_t GetNumRows() const { return mulNumRows; }
    void SetCellType(uint32_t type);
    // An owned copy of text in the current text cell; a cell of another type keeps no text.
    void SetCellString(const uint16_t *text);
    void IncrementCellByColumn();
    void SetAutoWrap(bool on);
    FEListBoxCell *GetPCellData(uint32_t column, uint32_t row) const;
    FEListBoxCell *GetCurrentCell() const { return GetPCellData(mulCurrentColumn, mulCurrentRow); }
    FEListEntryData *GetColumnData(uint32_t i) const { return i < mulNumColumns ? &mpstColumnData[i] : nullptr; }
    FEListEntryData *GetRowData(uint32_t i) const { return i < mulNumRows ? &mpstRowData[i] : nullptr; }
    void RecalculateCummulative();
    // Each cell, row by row, takes Handle and UserParam of the request its resource index selects;
    // an index of no request (0xFFFFFFFF among them) gives 0 and 0.
    void ConnectResources(const FEResourceRequest *requests, uint32_t count);
    // Two signed steps; see the algorithm in the source.
    void ScrollSelection(int columns, int rows);
    void Update(long tDeltaTicks);
    void CompleteScroll();
    void Terminate();

    static void InitializeListEntry(FEListEntryData *entries, uint32_t n);
    static void InitializeCell(FEListBoxCell *cells, uint32_t n);
    void CleanupColumns();
    void CleanupRows();
    void CleanupCells();

    uint32_t mulFlags = FELB_NO_AUTO_WRAP;
    uint32_t mulNumColumns = 0;
    uint32_t mulNumRows = 0;
    FEPoint mstViewDimensions{0.0f, 0.0f};
    FEPoint mstCurrentLocation{0.0f, 0.0f};
    FEListEntryData *mpstColumnData = nullptr; // owned
    FEListEntryData *mpstRowData = nullptr;    // owned
    FEPoint mstSelectionSpeed{1.0f, 1.0f};
    uint32_t mulCurrentColumn = 0;
    uint32_t mulCurrentRow = 0;
    FEListBoxCell *mpstCells = nullptr; // owned, row by row
    FEPoint mstTargetLocation{0.0f, 0.0f};
    FEPoint mstDirection{0.0f, 0.0f};
    float mfCurrentAlpha = 1.0f;
    float mfAlphaDelta = FE_LIST_ALPHA_DELTA;

  private:
    struct Axis;
    void ScrollAxis(int step, Axis axis);
    void Resize(uint32_t columns, uint32_t rows);
    static void FreeCellString(FEListBoxCell &cell);
};

// Pulses a highlight alpha by delta per tick, turning at 0 and 1.
void FEPulseAlpha(float &alpha, float &delta, long tDeltaTicks);
