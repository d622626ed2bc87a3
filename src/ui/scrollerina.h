#pragma once
// Scrollerina: a vertical text list. A fixed set of rows (slots), each one or more string objects
// of a package and an optional backing object, shows a window onto a longer list of entries
// (data), one text per string of a row. It keeps the view (the entry in the top row), the
// selection (the selected entry and the highlighted row that shows it), skips disabled entries,
// can move the selected entry within the list, and drives a scroll bar. It owns its rows and
// entries; positions are 1-based. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "ui/fe_node_list.h"
#include "ui/fe_scroll_bar.h"
#include "ui/scroll_dir.h"

#include <cstdint>

struct FEObject;
struct FEImage;

// One string object of a row.
class ScrollerSlotNode : public bTNode<ScrollerSlotNode>
{
  public:
    explicit ScrollerSlotNode(FEObject *string) : String(string) {}
    virtual ~ScrollerSlotNode() = default;

    FEObject *String;
};

// One on-screen row: its string objects in column order (owned nodes) and its backing object.
class ScrollerSlot : public bTNode<ScrollerSlot>
{
  public:
    explicit ScrollerSlot(FEObject *backing = nullptr, bool enabled = true) : pBacking(backing), bEnabled(enabled) {}
    virtual ~ScrollerSlot();
    ScrollerSlot(const ScrollerSlot &) = delete;
    ScrollerSlot &operator=(const ScrollerSlot &) = delete;

    void AddString(FEObject *string) { FEStrings.AddTail(new ScrollerSlotNode(string)); }
    // The backing object's top-left and absolute size (0, 0 without one).
    void FindSize();
    // The script, restarted, on every string object and on the backing.
    void SetScript(uint32_t script);
    // Strings and backing visible or invisible; nothing for a row without strings.
    void Show();
    void Hide();

    bTList<ScrollerSlotNode> FEStrings;
    FEObject *pBacking;
    bVector2 vTopLeft{0.0f, 0.0f};
    bVector2 vSize{0.0f, 0.0f};
    bool bEnabled;
};

// One column's text of an entry: a literal, or a text label when LanguageHash is not 0.
class ScrollerDatumNode : public bTNode<ScrollerDatumNode>
{
  public:
    static constexpr int kStringSize = 128;
    ScrollerDatumNode(const char *text, uint32_t languageHash);
    virtual ~ScrollerDatumNode() = default;

    char String[kStringSize];
    uint32_t LanguageHash;
};

// One entry: one text per column (owned). Screens derive their own entries.
class ScrollerDatum : public bTNode<ScrollerDatum>
{
  public:
    ScrollerDatum() = default;
    virtual ~ScrollerDatum();
    ScrollerDatum(const ScrollerDatum &) = delete;
    ScrollerDatum &operator=(const ScrollerDatum &) = delete;

    void AddString(const char *text) { Strings.AddTail(new ScrollerDatumNode(text, 0)); }
    void AddLanguageHash(uint32_t hash) { Strings.AddTail(new ScrollerDatumNode("", hash)); }

    bTList<ScrollerDatumNode> Strings;
    bool bEnabled = true;
};

class Scrollerina
{
  public:
    Scrollerina(const char *package, const char *backingName, const char *scrollBarName, bool vertical,
                bool resizeHandle, bool wrapped, bool alwaysShowBacking);
    virtual ~Scrollerina();
    Scrollerina(const Scrollerina &) = delete;
    Scrollerina &operator=(const Scrollerina &) = delete;

    // Rows and entries given are owned from here on.
    void AddSlot(ScrollerSlot *slot);
    void AddData(ScrollerDatum *datum);
    void FindSize();

    // A sound, then one step; with wrapping the step goes round the ends.
    bool ScrollNext();
    bool ScrollPrev();
    // Whether the selection moved.
    bool Scroll(eScrollDir dir);
    bool ScrollSelection(eScrollDir dir);
    // Moves the selected entry itself one place; whether it moved.
    bool MoveSelected(eScrollDir dir, bool redraw);
    void SetSelected(ScrollerSlot *slot);
    void Enable(ScrollerDatum *datum);
    void SetDisabledScripts();
    virtual void Print();
    void DrawScrollBar();
    void Update(bool redraw);
    void CountListIndices();

    ScrollerDatum *FindDatumInSlot(ScrollerSlot *slot) const;
    ScrollerSlot *FindSlotWithDatum(ScrollerDatum *datum) const;
    int GetNodeIndex(const ScrollerDatum *datum) const { return datum ? Data.GetNodeNumber(datum) : 0; }
    int GetNodeIndex(const ScrollerSlot *slot) const { return slot ? Slots.GetNodeNumber(slot) : 0; }

    ScrollerSlot *GetSelectedSlot() const { return SelectedSlot; }
    ScrollerDatum *GetSelectedDatum() const { return SelectedDatum; }
    unsigned int GetNumSlots() const { return iNumSlots; }
    unsigned int GetNumData() const { return iNumData; }
    ScrollerDatum *GetFirstDatum() const { return ListFirst(Data); }
    ScrollerDatum *GetLastDatum() const { return ListLast(Data); }
    ScrollerDatum *GetTopDatum() const { return TopDatum; }
    ScrollerSlot *GetFirstSlot() const { return ListFirst(Slots); }
    ScrollerSlot *GetLastSlot() const { return ListLast(Slots); }
    FEScrollBar *GetScrollBarPointer() { return &ScrollBar; }
    bool IsWrapped() const { return bWrapped; }
    void SetMouseDownMsg(uint32_t msg) { mouseDownMsg = msg; }
    void SetClickToSelectMode(bool on) { bInClickToSelectMode = on; }

    const char *pParentPkg;
    bTList<ScrollerSlot> Slots;
    bTList<ScrollerDatum> Data;
    unsigned int iNumSlots = 0;
    unsigned int iNumData = 0;
    unsigned int iViewHeadDataIndex = 0;
    ScrollerDatum *SelectedDatum = nullptr;
    ScrollerDatum *TopDatum = nullptr;
    ScrollerSlot *SelectedSlot = nullptr;
    FEImage *pBacking = nullptr;
    FEScrollBar ScrollBar;
    bVector2 vTopLeft{0.0f, 0.0f};
    bVector2 vSize{0.0f, 0.0f};
    bool bHasScrollBar = true;
    bool bViewNeedsSync = false;
    bool bWrapped;
    bool bAlwaysShowBacking;
    bool bVertical;
    uint32_t mouseDownMsg; // "PAD_ACCEPT" at construction
    bool bInClickToSelectMode = false;
    FEObject *pScrollRegion = nullptr;

  private:
    // The view re-placed around the selection (only with more entries than rows).
    void SyncView();
    // The step round an end: the nearest enabled entry other than the selected one, at most one
    // full turn away; null when there is none.
    ScrollerDatum *WrapTarget(eScrollDir dir) const;
    // Selects the entry a wrapped step reached, the view on the page it starts from.
    void JumpTo(ScrollerDatum *datum, eScrollDir dir);
    void Highlight(ScrollerSlot *slot);
    ScrollerDatum *DatumAt(unsigned int position) const;
};
