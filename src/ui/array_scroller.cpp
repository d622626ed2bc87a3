/*
 * Shows a list of entries through a grid of cells: startDatum is the index of the first entry in
 * the window, currentDatum the entry under the cursor. Pad messages reach the scroll methods,
 * which work out a target index for MoveTo; SetSelection stores the new cursor and window, and
 * RefreshHeader redraws the cells from them. Cells do not follow these fields by themselves, so
 * code that selects or clears entries directly needs a RefreshHeader afterwards.
 */
#include "ui/array_scroller.h"

#include "audio/jvx_sound.h"
#include "ui/fe_hash.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_script.h"
#include "ui/feng.h"

namespace
{
constexpr uint32_t kSoundUp = 0xB205316C;   // "SOUND_UP"
constexpr uint32_t kSoundDown = 0x480DF13F; // "SOUND_DOWN"

uint32_t CurrentScript(const FEObject *object)
{
    return object && object->pCurrentScript ? object->pCurrentScript->ID : 0u;
}
} // namespace

// ---- cells ----

void ArraySlot::Update(ArrayDatum *datum, bool selected)
{
    if (!FEngObject || !scripts)
        return;
    if (!datum)
    {
        FEngSetInvisible(FEngObject);
        return;
    }
    FEngSetVisible(FEngObject);
    const uint32_t running = CurrentScript(FEngObject);
    if (datum->greyedOut || !datum->enabled)
    {
        if (running != scripts->greyHash)
            FEngSetScript(FEngObject, scripts->greyHash, true);
        return;
    }
    // A cell that loses the cursor plays the unhighlight script first; the next refresh that finds
    // it still unselected moves it on to the normal one.
    if (selected)
    {
        if (running != scripts->highHash)
            FEngSetScript(FEngObject, scripts->highHash, true);
    }
    else if (running == scripts->highHash)
        FEngSetScript(FEngObject, scripts->unHighHash, true);
    else if (running != scripts->normHash)
        FEngSetScript(FEngObject, scripts->normHash, true);
}

void ImageArraySlot::Update(ArrayDatum *datum, bool selected)
{
    ArraySlot::Update(datum, selected);
    if (datum)
        SetTexture(datum->hash);
}

void ImageArraySlot::SetTexture(uint32_t hash)
{
    if (FEngObject && FEngObject->Type != FE_String && FEngObject->Type != FE_Group)
        FEngSetTextureHash(static_cast<FEImage *>(FEngObject), hash);
}

// ---- the array ----

ArrayScroller::ArrayScroller(const char *package, int w, int h, bool selectable)
    : width(w), height(h), pkg_name(package), pkg(cFEng::Get() ? cFEng::Get()->FindPackage(package) : nullptr),
      ScrollBar(package, "scrollbar", true, true, false),
      pScrollRegion(FEngFindObject(package, FEHashUpper("ARRAY_SCROLL_REGION"))), bSelectableArray(selectable),
      mouseDownMsg(FE_MSG_BUTTON_PRESSED)
{
}

ArrayScroller::~ArrayScroller()
{
    data.DeleteAllElements();
    slots.DeleteAllElements();
}

void ArrayScroller::AddSlot(ArraySlot *slot)
{
    slot->scripts = &scripts;
    slots.AddTail(slot);
}

void ArrayScroller::AddDatum(ArrayDatum *datum)
{
    // Appended before it is selected, because SetSelection looks up its place in the list. A
    // disabled entry is refused there, so the first enabled one added becomes the selection.
    data.AddTail(datum);
    if (!currentDatum)
        SetSelection(datum, 0);
}

void ArrayScroller::SetSelection(ArrayDatum *datum, int start)
{
    if (!datum || !datum->enabled)
        return;
    startDatum = start;
    currentDatum = datum;
    if (!bSelectableArray)
        return;
    // Needs the new startDatum, as the cell is the entry's place within the window: entry 7 with
    // start 3 sits in cell 4. GetNodeNumber counts from 1, hence the - 1.
    ArraySlot *cell = GetSlotAt(data.GetNodeNumber(datum) - 1 - startDatum);
    if (cell && cell->FEngObject)
        FEngSetCurrentButton(pkg_name, cell->FEngObject->NameHash);
}

void ArrayScroller::SetInitialPosition(int index)
{
    const int count = GetNumDatum();
    if (count == 0)
    {
        UpdateScrollbar();
        return;
    }
    if (index < 0 || index >= count)
        return;
    const int cells = width * height;
    // Past the first window, the entry's row becomes the bottom one: in a 3 x 2 grid, index 7
    // gives 3 * 2 - 3 * 1 = 3, a window of 3 to 8.
    const int start = index < cells ? 0 : width * (index / width) - width * (height - 1);
    SetSelection(GetDatumAt(index), start);
    UpdateScrollbar();
}

void ArrayScroller::ClearData()
{
    data.DeleteAllElements();
    // Both are reset because the entry currentDatum pointed to is gone; the next enabled entry
    // added becomes the selection, with the window at the top.
    startDatum = 0;
    currentDatum = nullptr;
}

ArraySlot *ArrayScroller::GetSlotAt(int i) const
{
    if (i < 0)
        return nullptr;
    ArraySlot *s = ListFirst(slots);
    for (int k = 0; k < i && s; ++k)
        s = ListNext(slots, s);
    return s;
}

ArrayDatum *ArrayScroller::GetDatumAt(int i) const
{
    if (i < 0)
        return nullptr;
    ArrayDatum *d = ListFirst(data);
    for (int k = 0; k < i && d; ++k)
        d = ListNext(data, d);
    return d;
}

int ArrayScroller::ForceSelectionOnScreen(int t, int s) const
{
    // Above the window, the entry's row becomes the top one: width 3, t = 4, s = 6 gives 3.
    if (t < s)
        return width * (t / width);
    // Within the window only below its end: the entry at s + W x H is the first one past it.
    if (t < s + width * height)
        return s;
    // Below it, the row becomes the bottom one: 3 x 2 cells, t = 10, s = 3 gives 3 * (3 - 1) = 6.
    return width * (t / width - (height - 1));
}

void ArrayScroller::UpdateScrollbar()
{
    const int count = GetNumDatum();
    // Rounds up to whole rows: 7 entries 3 wide make 6 / 3 + 1 = 3.
    const int rows = (count - 1) / width + 1;
    const int current = currentDatum ? GetCurrentDatumNum() : 0;
    ScrollBar.Update(height, rows, startDatum / width + 1, current / width + 1);
}

void ArrayScroller::RefreshHeader()
{
    int k = 0;
    for (ArraySlot *s = ListFirst(slots); s; s = ListNext(slots, s), ++k)
    {
        ArrayDatum *datum = GetDatumAt(startDatum + k);
        s->Update(datum, datum && datum == currentDatum);
    }
    if (currentDatum)
        FEngSetLanguageHash(pkg_name, descLabel, currentDatum->desc);
}

void ArrayScroller::MoveTo(int t, int s, bool vertical)
{
    ArrayDatum *target = GetDatumAt(t);
    if (!target || target == currentDatum)
        return;
    // A refused target (a disabled entry) still counts as a move for its sound.
    SetSelection(target, ForceSelectionOnScreen(t, s));
    bShouldPlaySound = true;
    if (vertical)
        UpdateScrollbar();
}

void ArrayScroller::ScrollHorizontal(int step)
{
    const int count = GetNumDatum();
    if (count == 0 || width <= 0)
        return;
    if (currentDatum)
    {
        const int i = GetCurrentDatumNum();
        int t;
        if (step < 0)
        {
            // The first column wraps to the row's end, cut to the last entry in a short row: with
            // 8 entries 3 wide, left from 6 gives 8, then 7.
            t = i % width == 0 ? i + width - 1 : i - 1;
            if (t >= count)
                t = count - 1;
        }
        else
        {
            // The last column wraps to the row's start, and so does the end of a short row: from 7
            // of 8 entries, 8 becomes 3 * (8 / 3) = 6.
            t = i % width == width - 1 ? i + 1 - width : i + 1;
            if (t >= count)
                t = width * (t / width);
        }
        MoveTo(t, startDatum, false);
    }
    RefreshHeader();
}

void ArrayScroller::ScrollVertical(int step)
{
    const int count = GetNumDatum();
    if (count == 0 || width <= 0)
        return;
    if (currentDatum)
    {
        const int i = GetCurrentDatumNum();
        const int s = startDatum;
        int t = i + step * width;
        int next = s;
        if (bSelectableArray)
        {
            if (step < 0)
                next = t < s ? s - width : s;
            else
            {
                // Keeps a short last row reachable from the row above: with 8 entries 3 wide, down
                // from 5 gives 8, cut to 7. From the last row the target stays out of range and no
                // move follows.
                if (t >= count && i / width != (count - 1) / width)
                    t = count - 1;
                next = t >= s + width * height ? s + width : s;
            }
        }
        else if (step < 0)
        {
            // The cursor comes back from the bottom row to the top one as the window reaches the top.
            if (t >= (height - 1) * width && t < height * width)
                t -= (height - 1) * width;
            next = s - width;
        }
        else
        {
            // The cursor jumps to the bottom visible row as the window starts to scroll.
            if (t >= width && t < 2 * width)
                t += (height - 1) * width;
            // With 1 x 4 cells, down from 0 gives 1, then 1 + 3 = 4 with the window at 1, which is
            // its bottom row.
            next = s + width;
        }
        if (t >= 0 && t < count)
            MoveTo(t, next, true);
    }
    RefreshHeader();
}

void ArrayScroller::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Comes before the switch, so the entry that hears a pad message is the one selected before
    // the move.
    if (currentDatum)
        currentDatum->NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_PAD_UP:
            ScrollUp();
            break;
        case FE_MSG_PAD_DOWN:
            ScrollDown();
            break;
        case FE_MSG_PAD_LEFT:
            ScrollLeft();
            break;
        case FE_MSG_PAD_RIGHT:
            ScrollRight();
            break;
        case FE_MSG_MOUSE_SCROLL:
            UpdateMouse();
            break;
        default:
            break;
    }
}

// ---- the menu ----

ArrayScrollerMenu::ArrayScrollerMenu(ScreenConstructorData *sd, int w, int h, bool selectable)
    : MenuScreen(sd), ArrayScroller(sd ? sd->PackageFilename : nullptr, w, h, selectable)
{
}

void ArrayScrollerMenu::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    ArrayScroller::NotificationMessage(msg, object, param1, param2);
}

eMenuSoundTriggers ArrayScrollerMenu::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    switch (msg)
    {
        case kSoundUp:
        case kSoundDown:
        case FE_MSG_SOUND_LEFT:
        case FE_MSG_SOUND_RIGHT:
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
        {
            // The sound plays only if a move was marked since the last one asked for; clearing the
            // flag makes a move good for one sound.
            const eMenuSoundTriggers result = bShouldPlaySound ? trigger : UISND_NONE;
            bShouldPlaySound = false;
            return result;
        }
        default:
            return trigger;
    }
}
