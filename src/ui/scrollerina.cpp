/*
 * Shows a long list of entries (Data) through a few fixed screen rows (Slots), with one selected
 * entry and an optional scroll bar. TopDatum is the entry in the first row, and every row-to-entry
 * mapping comes from walking both lists together from there. A scroll or move first settles
 * SelectedDatum, TopDatum and iViewHeadDataIndex, then moves the highlighted row, then calls
 * Update to write the texts and the bar; the row searches give wrong answers if TopDatum is not
 * set first. Positions are 1-based, and iViewHeadDataIndex must always be the position of
 * TopDatum.
 */
#include "ui/scrollerina.h"

#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "ui/fe_hash.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

#include <algorithm>
#include <cmath>

namespace
{
// Without a sound system the call does nothing, so scrolling works the same with no audio.
void PlaySound(eMenuSoundTriggers trigger)
{
    if (g_pJVXSound)
        g_pJVXSound->PlayUISoundFX(trigger);
}

// The type is tested first because static_cast checks nothing itself. Objects of another type, and
// null, give null.
FEString *AsString(FEObject *object)
{
    return object && object->Type == FE_String ? static_cast<FEString *>(object) : nullptr;
}
} // namespace

// ---- rows and entries ----

ScrollerSlot::~ScrollerSlot()
{
    FEStrings.DeleteAllElements();
}

// Without a backing object the row measures as a zero-size point at the origin. The size is made
// positive because the list's FindSize adds it to the top left corner to get the opposite one, and
// a negative size would put that corner on the wrong side.
void ScrollerSlot::FindSize()
{
    vTopLeft = bVector2(0.0f, 0.0f);
    vSize = bVector2(0.0f, 0.0f);
    if (!pBacking)
        return;
    FEngGetTopLeft(pBacking, vTopLeft.x, vTopLeft.y);
    FEngGetSize(pBacking, vSize.x, vSize.y);
    vSize = bVector2(std::fabs(vSize.x), std::fabs(vSize.y));
}

void ScrollerSlot::SetScript(uint32_t script)
{
    for (ScrollerSlotNode *n = ListFirst(FEStrings); n; n = ListNext(FEStrings, n))
        FEngSetScript(n->String, script, true);
    if (pBacking)
        FEngSetScript(pBacking, script, true);
}

// A row without strings is left alone, its backing included, so neither Show nor Hide changes a
// row that consists of a backing only.
void ScrollerSlot::Show()
{
    if (FEStrings.IsEmpty())
        return;
    for (ScrollerSlotNode *n = ListFirst(FEStrings); n; n = ListNext(FEStrings, n))
        FEngSetVisible(n->String);
    if (pBacking)
        FEngSetVisible(pBacking);
}

void ScrollerSlot::Hide()
{
    if (FEStrings.IsEmpty())
        return;
    for (ScrollerSlotNode *n = ListFirst(FEStrings); n; n = ListNext(FEStrings, n))
        FEngSetInvisible(n->String);
    if (pBacking)
        FEngSetInvisible(pBacking);
}

// Null text is stored as an empty string. A non-zero languageHash takes precedence over the text
// when Print draws the entry.
ScrollerDatumNode::ScrollerDatumNode(const char *text, uint32_t languageHash) : LanguageHash(languageHash)
{
    bSafeStrCpy(String, text ? text : "", kStringSize);
}

ScrollerDatum::~ScrollerDatum()
{
    Strings.DeleteAllElements();
}

// ---- the list ----

Scrollerina::Scrollerina(const char *package, const char *backingName, const char *scrollBarName, bool vertical,
                         bool resizeHandle, bool wrapped, bool alwaysShowBacking)
    : pParentPkg(package), ScrollBar(package, scrollBarName, vertical, resizeHandle, false), bWrapped(wrapped),
      bAlwaysShowBacking(alwaysShowBacking), bVertical(vertical), mouseDownMsg(FE_MSG_PAD_ACCEPT)
{
    // Without a backing name the list has no scroll bar, and its box is worked out from the rows
    // in FindSize instead of being read from an image.
    if (!backingName)
    {
        bHasScrollBar = false;
        return;
    }
    pBacking = FEngFindImage(package, FEHashUpper(backingName));
    FEngGetTopLeft(pBacking, vTopLeft.x, vTopLeft.y);
    FEngGetSize(pBacking, vSize.x, vSize.y);
}

// The list owns the entries and rows given to AddData and AddSlot, so each must be allocated with
// new and belong to one list only.
Scrollerina::~Scrollerina()
{
    Data.DeleteAllElements();
    Slots.DeleteAllElements();
}

void Scrollerina::AddSlot(ScrollerSlot *slot)
{
    Slots.AddTail(slot);
    ++iNumSlots;
    // The row has to be measured before the list, whose FindSize reads the row's stored corner and
    // size.
    slot->FindSize();
    FindSize();
    if (!SelectedSlot)
        SelectedSlot = slot;
}

void Scrollerina::FindSize()
{
    // A backing image fixes the box, so rows added later do not change it.
    if (pBacking || Slots.IsEmpty())
        return;
    bVector2 lo = Slots.GetHead()->vTopLeft;
    bVector2 hi(lo.x + vSize.x, lo.y + vSize.y);
    auto extend = [&lo, &hi](const bVector2 &tl, const bVector2 &size)
    {
        lo = bVector2(std::min(lo.x, tl.x), std::min(lo.y, tl.y));
        hi = bVector2(std::max(hi.x, tl.x + size.x), std::max(hi.y, tl.y + size.y));
    };
    for (ScrollerSlot *s = ListFirst(Slots); s; s = ListNext(Slots, s))
        extend(s->vTopLeft, s->vSize);
    if (pScrollRegion)
    {
        bVector2 tl(0.0f, 0.0f), size(0.0f, 0.0f);
        FEngGetTopLeft(pScrollRegion, tl.x, tl.y);
        FEngGetSize(pScrollRegion, size.x, size.y);
        extend(tl, size);
    }
    vTopLeft = lo;
    vSize = bVector2(hi.x - lo.x, hi.y - lo.y);
}

void Scrollerina::AddData(ScrollerDatum *datum)
{
    Data.AddTail(datum);
    ++iNumData;
    // The first entry becomes both the top and the selection, even if it is disabled. Nothing is
    // drawn here; the caller has to call Update once the entries are in.
    if (!TopDatum)
    {
        TopDatum = datum;
        iViewHeadDataIndex = 1;
        SelectedDatum = datum;
    }
}

// Position 1 is the first entry; 0 or a position past iNumData gives null. The count must be
// current, since it is checked before the walk.
ScrollerDatum *Scrollerina::DatumAt(unsigned int position) const
{
    if (position == 0 || position > iNumData)
        return nullptr;
    ScrollerDatum *d = ListFirst(Data);
    for (unsigned int i = 1; i < position && d; ++i)
        d = ListNext(Data, d);
    return d;
}

// ---- scrolling ----

bool Scrollerina::ScrollNext()
{
    if (bWrapped)
    {
        PlaySound(UISND_COMMON_UP);
        ScrollerDatum *target = WrapTarget(eSD_NEXT);
        if (!target)
            return false;
        // A target further down was reached without wrapping, so the ordinary scroll does the work
        // and moves the view by as little as needed. Otherwise the search went round the end and
        // the view has to jump.
        if (GetNodeIndex(target) > GetNodeIndex(SelectedDatum))
            return Scroll(eSD_NEXT);
        JumpTo(target, eSD_NEXT);
        return true;
    }
    PlaySound(SelectedDatum && SelectedDatum == GetLastDatum() ? UISND_COMMON_WRONG : UISND_COMMON_UP);
    return Scroll(eSD_NEXT);
}

bool Scrollerina::ScrollPrev()
{
    if (bWrapped)
    {
        PlaySound(UISND_COMMON_UP);
        ScrollerDatum *target = WrapTarget(eSD_PREV);
        if (!target)
            return false;
        if (GetNodeIndex(target) < GetNodeIndex(SelectedDatum))
            return Scroll(eSD_PREV);
        JumpTo(target, eSD_PREV);
        return true;
    }
    PlaySound(SelectedDatum && SelectedDatum == GetFirstDatum() ? UISND_COMMON_WRONG : UISND_COMMON_UP);
    return Scroll(eSD_PREV);
}

ScrollerDatum *Scrollerina::WrapTarget(eScrollDir dir) const
{
    if (!SelectedDatum || Data.IsEmpty())
        return nullptr;
    // At most one full turn: a list whose other entries are all disabled ends where it began.
    ScrollerDatum *d = SelectedDatum;
    // The loop makes iNumData - 1 steps, visiting every other entry once and never the selected
    // one. A list of one entry therefore gives null.
    for (unsigned int step = 1; step < iNumData; ++step)
    {
        d = dir == eSD_NEXT ? Data.GetNextCircular(d) : Data.GetPrevCircular(d);
        if (d->bEnabled)
            return d;
    }
    return nullptr;
}

// Picks a page at the end being entered, then shifts it just enough to show the target. With 10
// entries and 4 rows, going back from entry 1 to 10 starts at top 7 and keeps it. If 7 to 10 are
// disabled the target is 6 and the top becomes 6; going forward to 5 because 1 to 4 are disabled
// gives top 2.
void Scrollerina::JumpTo(ScrollerDatum *datum, eScrollDir dir)
{
    const unsigned int position = static_cast<unsigned int>(GetNodeIndex(datum));
    // Round the end the view starts again from the first page, round the start from the last.
    unsigned int top = dir == eSD_NEXT || iNumData <= iNumSlots ? 1 : iNumData - iNumSlots + 1;
    if (position < top)
        top = position;
    else if (position >= top + iNumSlots)
        top = position - iNumSlots + 1;
    SelectedDatum = datum;
    iViewHeadDataIndex = top;
    TopDatum = DatumAt(top);
    // TopDatum must already be the new one here, because the row is found by counting from it.
    Highlight(FindSlotWithDatum(datum));
    SetDisabledScripts();
    Update(true);
}

bool Scrollerina::Scroll(eScrollDir dir)
{
    if (Slots.IsEmpty() || Data.IsEmpty() || !SelectedDatum)
        return false;
    // A pending sync uses up this call: the view is brought to the current selection, and false
    // tells the caller that the selection did not move.
    if (bViewNeedsSync)
    {
        SyncView();
        Update(true);
        return false;
    }
    // The search works on local copies, so running off the end past disabled entries returns false
    // with selection and view untouched.
    ScrollerDatum *candidate = SelectedDatum;
    ScrollerDatum *top = TopDatum;
    unsigned int head = iViewHeadDataIndex;
    unsigned int position = static_cast<unsigned int>(GetNodeIndex(candidate));
    if (dir == eSD_NEXT)
    {
        do
        {
            candidate = ListNext(Data, candidate);
            if (!candidate)
                return false;
            ++position;
            // The view follows each step, disabled entries included. With 3 rows, head 1 and entry
            // 3 selected, a disabled entry 4 moves head to 2 and entry 5 moves it to 3, which puts
            // 5 in the last row.
            if (position >= head + iNumSlots)
            {
                top = ListNext(Data, top);
                ++head;
            }
        } while (!candidate->bEnabled);
    }
    else if (dir == eSD_PREV)
    {
        do
        {
            candidate = ListPrev(Data, candidate);
            if (!candidate)
                return false;
            if (candidate == ListPrev(Data, top))
            {
                top = candidate;
                --head;
            }
        } while (!candidate->bEnabled);
    }
    else
        return false;
    SelectedDatum = candidate;
    TopDatum = top;
    iViewHeadDataIndex = head;
    // The members above must be set before this call, as it reads the entries now shown in the
    // rows to decide where the highlight stops.
    ScrollSelection(dir);
    SetDisabledScripts();
    Update(true);
    return true;
}

void Scrollerina::SyncView()
{
    if (iNumData <= iNumSlots)
        return; // the request stays pending
    const unsigned int position = static_cast<unsigned int>(GetNodeIndex(SelectedDatum));
    // The last head position that still fills every row: 10 entries in 4 rows give 7. The unsigned
    // subtraction cannot wrap, because shorter lists have already returned.
    const unsigned int lastPage = iNumData - iNumSlots + 1;
    if (position <= lastPage)
    {
        TopDatum = SelectedDatum;
        SelectedSlot = ListFirst(Slots);
    }
    else
    {
        TopDatum = DatumAt(lastPage);
        iViewHeadDataIndex = lastPage;
        SelectedSlot = FindSlotWithDatum(SelectedDatum);
    }
    bViewNeedsSync = false;
    SetDisabledScripts();
    if (SelectedSlot)
        SelectedSlot->SetScript(FE_SCRIPT_HIGHLIGHT);
    // Recounting also sets iViewHeadDataIndex from TopDatum, which the first branch above leaves
    // to this call.
    CountListIndices();
}

// A null slot or the one already selected is ignored, so the highlight script does not restart on
// a row that keeps the selection.
void Scrollerina::Highlight(ScrollerSlot *slot)
{
    if (!slot || slot == SelectedSlot)
        return;
    if (SelectedSlot)
        SelectedSlot->SetScript(FE_SCRIPT_UNHIGHLIGHT);
    SelectedSlot = slot;
    slot->SetScript(FE_SCRIPT_HIGHLIGHT);
}

// Moves the highlight by rows, passing those that show a disabled entry. At the first or last row
// it stays put and returns false; that is the normal case when the view scrolled instead, since
// the same row then shows the new selection.
bool Scrollerina::ScrollSelection(eScrollDir dir)
{
    if (!SelectedSlot)
        return false;
    ScrollerSlot *slot = SelectedSlot;
    for (;;)
    {
        ScrollerSlot *step = dir == eSD_NEXT ? ListNext(Slots, slot) : ListPrev(Slots, slot);
        if (!step)
            break;
        slot = step;
        ScrollerDatum *shown = FindDatumInSlot(slot);
        if (!shown || shown->bEnabled)
            break;
    }
    if (slot == SelectedSlot)
        return false;
    Highlight(slot);
    return true;
}

// Swaps the selected entry with its neighbour, disabled or not, and keeps it selected. At either
// end it only plays the error sound.
bool Scrollerina::MoveSelected(eScrollDir dir, bool redraw)
{
    if (Slots.IsEmpty() || Data.IsEmpty() || !SelectedDatum)
        return false;
    if (bViewNeedsSync)
    {
        SyncView();
        return false;
    }
    ScrollerDatum *selected = SelectedDatum;
    if (dir == eSD_NEXT)
    {
        if (!ListNext(Data, selected))
        {
            PlaySound(UISND_COMMON_WRONG);
            return false;
        }
        PlaySound(UISND_COMMON_UP);
        // The neighbour and the top test are taken before Remove, because they depend on the old
        // order.
        ScrollerDatum *next = ListNext(Data, selected);
        const bool wasTop = selected == TopDatum;
        Data.Remove(selected);
        Data.AddAfter(next, selected);
        // The neighbour has taken over the top position, so the head index stays the same. In the
        // other branch the entry moved below the last row and the view follows by one.
        if (wasTop)
            TopDatum = next;
        else if (static_cast<unsigned int>(GetNodeIndex(selected)) >= iViewHeadDataIndex + iNumSlots)
        {
            TopDatum = ListNext(Data, TopDatum);
            ++iViewHeadDataIndex;
        }
    }
    else if (dir == eSD_PREV)
    {
        if (!ListPrev(Data, selected))
        {
            PlaySound(UISND_COMMON_WRONG);
            return false;
        }
        PlaySound(UISND_COMMON_UP);
        ScrollerDatum *prev = ListPrev(Data, selected);
        Data.Remove(selected);
        Data.AddBefore(prev, selected);
        // If the entry was the top it still is, one position earlier, so only the index changes.
        // If it has just passed the top entry it takes over that position, so only the pointer
        // changes.
        if (selected == TopDatum)
            --iViewHeadDataIndex;
        else if (ListNext(Data, selected) == TopDatum)
            TopDatum = selected;
    }
    else
        return false;
    ScrollSelection(dir);
    Update(redraw);
    return true;
}

void Scrollerina::SetSelected(ScrollerSlot *slot)
{
    ScrollerDatum *shown = FindDatumInSlot(slot);
    // Testing shown first also covers a null slot, for which FindDatumInSlot returns null. The
    // row's own flag decides, not the entry's.
    if (!shown || !slot->bEnabled)
        return;
    if (SelectedSlot)
        SelectedSlot->SetScript(FE_SCRIPT_UNHIGHLIGHT);
    SelectedDatum = shown;
    SelectedSlot = slot;
    slot->SetScript(FE_SCRIPT_HIGHLIGHT);
    Update(true);
    // The selected entry is in a visible row by now, so a pending sync has nothing left to do.
    bViewNeedsSync = false;
}

// No script runs and nothing is redrawn. An entry outside the view has no row to update; the row's
// flag is set from the entry when it scrolls in.
void Scrollerina::Enable(ScrollerDatum *datum)
{
    if (!datum || Data.IsEmpty())
        return;
    datum->bEnabled = true;
    ScrollerSlot *slot = FindSlotWithDatum(datum);
    if (slot && slot != SelectedSlot)
        slot->bEnabled = true;
}

// Copies the enabled flag of each shown entry to its row and runs no script. The row of an enabled
// selected entry keeps the flag it had, and rows past the last entry are not touched.
void Scrollerina::SetDisabledScripts()
{
    ScrollerDatum *d = TopDatum;
    for (ScrollerSlot *s = ListFirst(Slots); s && d; s = ListNext(Slots, s))
    {
        if (!(d == SelectedDatum && d->bEnabled))
            s->bEnabled = d->bEnabled;
        d = ListNext(Data, d);
    }
}

// ---- drawing ----

void Scrollerina::Print()
{
    ScrollerDatum *d = TopDatum;
    for (ScrollerSlot *s = ListFirst(Slots); s; s = ListNext(Slots, s))
    {
        // Once the entries run out, the remaining rows are hidden; with 2 entries and 5 rows, rows
        // 3 to 5 disappear.
        if (!d)
        {
            s->Hide();
            continue;
        }
        s->Show();
        // A short entry leaves the row's remaining strings as they were; extra columns are unused.
        ScrollerDatumNode *text = ListFirst(d->Strings);
        for (ScrollerSlotNode *n = ListFirst(s->FEStrings); n && text;
             n = ListNext(s->FEStrings, n), text = ListNext(d->Strings, text))
        {
            if (text->LanguageHash != 0)
                FEngSetLanguageHash(AsString(n->String), text->LanguageHash);
            else
                FEPrintf(AsString(n->String), "%s", text->String);
        }
        d = ListNext(Data, d);
    }
}

void Scrollerina::DrawScrollBar()
{
    if (bHasScrollBar)
        ScrollBar.Update(static_cast<int>(iNumSlots), static_cast<int>(iNumData), static_cast<int>(iViewHeadDataIndex),
                         GetNodeIndex(SelectedDatum));
}

// With redraw false only the scroll bar is refreshed and the rows keep their old texts, even if
// the view has moved.
void Scrollerina::Update(bool redraw)
{
    if (redraw)
        Print();
    DrawScrollBar();
}

// Rebuilds the counts and the head index from the lists themselves, which is needed after a change
// that did not keep them up to date.
void Scrollerina::CountListIndices()
{
    iNumSlots = static_cast<unsigned int>(Slots.CountElements());
    iNumData = static_cast<unsigned int>(Data.CountElements());
    iViewHeadDataIndex = TopDatum ? static_cast<unsigned int>(GetNodeIndex(TopDatum)) : 0;
}

// With entry 4 at the top, the third row gives entry 6. A row past the last entry, or one not in
// this list, gives null.
ScrollerDatum *Scrollerina::FindDatumInSlot(ScrollerSlot *slot) const
{
    if (!slot || Data.IsEmpty() || !TopDatum)
        return nullptr;
    ScrollerDatum *d = TopDatum;
    for (ScrollerSlot *s = ListFirst(Slots); s; s = ListNext(Slots, s))
    {
        if (!d)
            return nullptr;
        if (s == slot)
            return d;
        d = ListNext(Data, d);
    }
    return nullptr;
}

// The reverse lookup: null means that the entry is outside the view, above or below it.
ScrollerSlot *Scrollerina::FindSlotWithDatum(ScrollerDatum *datum) const
{
    if (!datum || !TopDatum)
        return nullptr;
    ScrollerDatum *d = TopDatum;
    for (ScrollerSlot *s = ListFirst(Slots); s && d; s = ListNext(Slots, s))
    {
        if (d == datum)
            return s;
        d = ListNext(Data, d);
    }
    return nullptr;
}
