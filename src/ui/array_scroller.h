#pragma once
// ArrayScroller: a grid (or list) of width x height cells, each one object of a package, showing a
// window of whole rows onto a longer list of entries. The pad moves a cursor over the entries
// (horizontal moves wrap within the row, vertical ones scroll the window by rows); a selectable
// array makes the cell under the cursor the package's current button, a non-selectable one is a
// read-only list whose window scrolls one row a press. Cells show their entry through scripts
// (normal, highlighted, unhighlighted, greyed out) and image cells the entry's texture; a
// vertical scroll bar ("scrollbar") shows the window's place. It owns its cells and entries;
// positions are 0-based. ArrayScrollerMenu is a screen that is also an array. Main thread only.
#include "base/blist.h"
#include "ui/fe_scroll_bar.h"
#include "ui/menu_screen.h"

#include <cstdint>

struct FEObject;
struct FEPackage;

// The scripts the cells play, by name hash.
class ArrayScripts
{
  public:
    virtual ~ArrayScripts() = default;

    void SetGreyHash(uint32_t h) { greyHash = h; }
    void SetNormHash(uint32_t h) { normHash = h; }
    void SetHighHash(uint32_t h) { highHash = h; }
    void SetUnHighHash(uint32_t h) { unHighHash = h; }
    uint32_t GetGreyHash() const { return greyHash; }
    uint32_t GetNormHash() const { return normHash; }
    uint32_t GetHighHash() const { return highHash; }
    uint32_t GetUnHighHash() const { return unHighHash; }

    uint32_t greyHash = 0x00163C76;   // "GREY"
    uint32_t normHash = 0x001744B3;   // "INIT"
    uint32_t highHash = 0x249DB7B7;   // "HIGHLIGHT"
    uint32_t unHighHash = 0x7AB5521A; // "UNHIGHLIGHT"
};

class ArrayDatum : public bTNode<ArrayDatum>
{
  public:
    ArrayDatum(uint32_t textureHash, uint32_t descHash) : hash(textureHash), desc(descHash) {}
    virtual ~ArrayDatum() = default;
    ArrayDatum(const ArrayDatum &) = delete;
    ArrayDatum &operator=(const ArrayDatum &) = delete;
    // The selected entry hears the scroller's messages first.
    virtual void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) {}

    uint32_t hash; // texture (image cells)
    uint32_t desc; // description text label
    bool enabled = true;
    bool greyedOut = false;
    bool locked = false;
    bool checked = false;
};

class ArraySlot : public bTNode<ArraySlot>
{
  public:
    explicit ArraySlot(FEObject *object) : FEngObject(object) {}
    virtual ~ArraySlot() = default;
    ArraySlot(const ArraySlot &) = delete;
    ArraySlot &operator=(const ArraySlot &) = delete;
    // Shows the entry (null: the cell is hidden).
    virtual void Update(ArrayDatum *datum, bool selected);

    FEObject *FEngObject;
    ArrayScripts *scripts = nullptr;
};

class ImageArraySlot : public ArraySlot
{
  public:
    using ArraySlot::ArraySlot;
    void Update(ArrayDatum *datum, bool selected) override;
    void SetTexture(uint32_t hash);
};

class ArrayScroller
{
  public:
    ArrayScroller(const char *package, int width, int height, bool selectable);
    virtual ~ArrayScroller();
    ArrayScroller(const ArrayScroller &) = delete;
    ArrayScroller &operator=(const ArrayScroller &) = delete;

    virtual void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);
    virtual void RefreshHeader();

    // Cells and entries given are owned from here on.
    void AddSlot(ArraySlot *slot);
    void AddDatum(ArrayDatum *datum);
    // A disabled entry is refused.
    void SetSelection(ArrayDatum *datum, int start);
    void SetInitialPosition(int index);
    void ClearData();
    ArraySlot *GetSlotAt(int i) const;
    ArrayDatum *GetDatumAt(int i) const;
    // The window start that keeps entry t in view, from the start s.
    int ForceSelectionOnScreen(int t, int s) const;
    void UpdateScrollbar();
    void UpdateMouse() {}

    void SetDescLabel(uint32_t label) { descLabel = label; }
    void SetDimensions(int w, int h)
    {
        width = w;
        height = h;
    }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    void ScrollLeft() { ScrollHorizontal(-1); }
    void ScrollRight() { ScrollHorizontal(1); }
    void ScrollUp() { ScrollVertical(-1); }
    void ScrollDown() { ScrollVertical(1); }
    void SetMouseDownMsg(uint32_t msg) { mouseDownMsg = msg; }
    void SetClickToSelectMode(bool on) { bInClickToSelectMode = on; }
    int GetNumSlots() const { return slots.CountElements(); }
    int GetStartDatumNum() const { return startDatum; }
    // -1 without a selection.
    int GetCurrentDatumNum() const { return currentDatum ? data.GetNodeNumber(currentDatum) - 1 : -1; }
    int GetNumDatum() const { return data.CountElements(); }
    ArrayDatum *GetCurrentDatum() const { return currentDatum; }
    const char *GetPkgName() const { return pkg_name; }
    FEPackage *GetPkg() const { return pkg; }
    bool IsSelectableArray() const { return bSelectableArray; }
    void SetScrollRegion(FEObject *region) { pScrollRegion = region; }
    ArrayScripts *GetScripts() { return &scripts; }

    bool bShouldPlaySound = false;
    bTList<ArraySlot> slots;
    bTList<ArrayDatum> data;
    ArrayDatum *currentDatum = nullptr;
    int startDatum = 0;
    int width;
    int height;
    uint32_t descLabel = 0;
    const char *pkg_name;
    FEPackage *pkg;
    FEScrollBar ScrollBar;
    FEObject *pScrollRegion;
    bool bSelectableArray;
    ArrayScripts scripts;
    uint32_t mouseDownMsg;
    bool bInClickToSelectMode = false;

  private:
    void ScrollHorizontal(int step);
    void ScrollVertical(int step);
    // Selects entry t (when it differs) with the window start s, marking the move for its sound.
    void MoveTo(int t, int s, bool vertical);
};

class ArrayScrollerMenu : public MenuScreen, public ArrayScroller
{
  public:
    ArrayScrollerMenu(ScreenConstructorData *data, int width, int height, bool selectable);
    ~ArrayScrollerMenu() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void RefreshHeader() override { ArrayScroller::RefreshHeader(); }
};
