/*
 * Builds and runs a scrolling list of option rows on top of a package's named objects. The add
 * methods look up the objects numbered iIndexToAdd, hand them to the widget and then append it,
 * which moves that number and the layout position on to the next row. Selection, view top and
 * cursor are kept apart: pCurrentOption is the focused row, null while the Done button has the
 * focus, pViewTop is the first row shown, and the cursor's slot is worked out from the two. Pad
 * messages reach Scroll or ScrollWrapped, which choose a new row and view top and commit both
 * through FinishScroll. While text is being entered bAllowScroll is false, and neither scrolling
 * nor widget actions happen.
 */
#include "ui/widget_menu.h"

#include "audio/jvx_sound.h"
#include "main/timer.h"
#include "ui/fe_hash.h"
#include "ui/fe_keyboard.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kTitleMaster = 0xA753C46C; // "TITLE_MASTER"
constexpr uint32_t kDataMaster = 0xC128B184;  // "DATA_MASTER"
constexpr uint32_t kDoneText = 0xF16CF3A9;    // "DONE_TEXT"
constexpr uint32_t kDoneButton = 0xD79B07A0;  // "DONE_BUTTON"
constexpr uint32_t kCursor = 0x06745352;
constexpr uint32_t kIgnored = 0x84378BEF;
// Rows outside the view are parked far below the screen.
constexpr float kOffScreenY = 6969.0f;

// The prefix and the decimal number are joined before hashing: "OPTION_NAME_" and 3 give the hash
// of "OPTION_NAME_3". The buffer holds 31 characters, so the longest default prefix used here, 15
// characters, leaves ample room for the digits.
unsigned int RowHash(const char *prefix, unsigned int n)
{
    char name[32];
    FEngSNPrintf(name, sizeof(name), "%s%d", prefix, static_cast<int>(n));
    return FEHashUpper(name);
}
} // namespace

// The layout is measured when both master objects exist. A package without them keeps the default
// sizes from the class, and ClearWidgets makes the same test before it measures again.
UIWidgetMenu::UIWidgetMenu(ScreenConstructorData *sd)
    : MenuScreen(sd), ScrollBar(sd ? sd->PackageFilename : nullptr, "scrollbar", true, false, false)
{
    const char *package = GetPackageName();
    pTitleMaster = FEngFindObject(package, kTitleMaster);
    pDataMaster = FEngFindObject(package, kDataMaster);
    pDoneText = FEngFindString(package, kDoneText);
    pDone = FEngFindObject(package, kDoneButton);
    pCursor = FEngFindObject(package, kCursor);
    if (pTitleMaster && pDataMaster)
    {
        SetInitialPositions();
        mPlaySound = false;
    }
}

// Remove unlinks the head before the delete, so the loop always works on the list's new head and
// never touches a freed node.
UIWidgetMenu::~UIWidgetMenu()
{
    // The package's objects may already be going: the widgets are only deleted.
    while (!Options.IsEmpty())
        delete Options.GetHead()->Remove();
}

// ---- rows ----

FEString *UIWidgetMenu::GetCurrentFEString(const char *prefix)
{
    // The row is iIndexToAdd, the one being filled, so this and the two lookups below must run
    // before Append raises the number.
    return FEngFindString(GetPackageName(), RowHash(prefix, iIndexToAdd));
}

FEObject *UIWidgetMenu::GetCurrentFEObject(const char *prefix)
{
    return FEngFindObject(GetPackageName(), RowHash(prefix, iIndexToAdd));
}

FEImage *UIWidgetMenu::GetCurrentFEImage(const char *prefix)
{
    // One pair of arrow images may serve every row.
    FEImage *image = FEngFindImage(GetPackageName(), RowHash(prefix, iIndexToAdd));
    return image ? image : FEngFindImage(GetPackageName(), RowHash(prefix, 0));
}

// Reads the layout afresh from the package. It overwrites the start position, so a value given
// through SetWidgetStartPos or its X and Y forms holds only if it is set after this call.
void UIWidgetMenu::SetInitialPositions()
{
    FEngGetTopLeft(pTitleMaster, vWidgetStartPos.x, vWidgetStartPos.y);
    vLastWidgetPos = vWidgetStartPos;
    FEngGetTopLeft(pDataMaster, vDataPos.x, vDataPos.y);
    FEngGetSize(pTitleMaster, vMaxTitleSize.x, vMaxTitleSize.y);
    FEngGetSize(pDataMaster, vMaxDataSize.x, vMaxDataSize.y);
    // The row's width runs from the title's left edge to the data column's right edge. With the
    // title at -200, the data at 50 and 150 wide, that is |-200 - 200| = 400.
    vWidgetSize = bVector2(std::fabs(vWidgetStartPos.x - (vDataPos.x + vMaxDataSize.x)), vMaxTitleSize.y);
}

// Moves the title and data positions down together so that the two columns stay level. With a
// height of 24 and no spacing, the third row is placed 48 below the first.
void UIWidgetMenu::IncrementStartPos()
{
    const float step = vWidgetSize.y + vWidgetSpacing.y;
    vLastWidgetPos.y += step;
    vDataPos.y += step;
}

// The list, the row number and the position must advance together. GetNumWidgets is computed from
// iIndexToAdd, so a widget put into Options directly would not be counted and its row's objects
// would be bound again.
void UIWidgetMenu::Append(FEWidget *widget)
{
    Options.AddTail(widget);
    ++iIndexToAdd;
    IncrementStartPos();
}

void UIWidgetMenu::Present(FEWidget *widget)
{
    // A widget can be disabled before it is bound to a row. Disable is called again here, when the
    // row's objects are already set on it.
    if (!widget->IsEnabled())
        widget->Disable();
    widget->Show();
    widget->Draw();
    widget->Position();
}

// The row number argument is not used: the lookups go by iIndexToAdd. The data string and the
// backing are left to the caller, as the slider row sets neither.
void UIWidgetMenu::BindStatRow(FEToggleWidget *widget, unsigned int)
{
    widget->SetTitleObject(GetCurrentFEString(pTitleName));
    widget->SetTopLeft(vLastWidgetPos);
    widget->SetMaxTitleSize(vMaxTitleSize);
    widget->SetMaxDataSize(vMaxDataSize);
    widget->SetDataPos(vDataPos);
    widget->SetLeftImage(GetCurrentFEImage(pLeftArrowName));
    widget->SetRightImage(GetCurrentFEImage(pRightArrowName));
}

// Measures from the widget's left edge to the far edge of its right arrow; a negative image width
// counts by its magnitude. A widget at 100 with its arrow at 460 and a width of -20 gives |100 -
// 480| = 380.
float UIWidgetMenu::ArrowRowWidth(const FEToggleWidget *widget)
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    FEngGetTopLeft(widget->GetRightImage(), x, y);
    FEngGetSize(widget->GetRightImage(), w, h);
    return std::fabs(widget->GetTopLeft().x - (x + std::fabs(w)));
}

int UIWidgetMenu::AddButtonOption(FEButtonWidget *widget)
{
    widget->SetTitleObject(GetCurrentFEString(pTitleName));
    widget->SetBacking(GetCurrentFEObject(pBackingName));
    widget->SetTopLeft(vLastWidgetPos);
    widget->SetMaxTitleSize(vMaxTitleSize);
    Append(widget);
    Present(widget);
    widget->SetSize(bVector2(std::fabs(vWidgetSize.x), std::fabs(vWidgetSize.y)));
    // Append has already raised the count, so the count is this row's own 1-based index.
    return static_cast<int>(GetNumWidgets());
}

// Binding comes before Append because the lookups need the current row number, and the size comes
// last because it is measured from the arrow after Present has placed the row. The height is the
// right arrow's.
int UIWidgetMenu::AddToggleOption(FEToggleWidget *widget, bool)
{
    widget->SetDataObject(GetCurrentFEString(pDataName));
    widget->SetBacking(GetCurrentFEObject(pBackingName));
    BindStatRow(widget, iIndexToAdd);
    Append(widget);
    Present(widget);
    float w = 0.0f, h = 0.0f;
    FEngGetSize(widget->GetRightImage(), w, h);
    widget->SetSize(bVector2(ArrowRowWidth(widget), std::fabs(h)));
    return static_cast<int>(GetNumWidgets());
}

// The slider finds its own objects from the full name, so the row number is formatted here instead
// of being hashed. Its height comes from the title, where a toggle takes the arrow's.
int UIWidgetMenu::AddSliderOption(FESliderWidget *widget, bool)
{
    char name[64];
    FEngSNPrintf(name, sizeof(name), "%s%d", pSliderName, static_cast<int>(iIndexToAdd));
    widget->InitSliderObjects(GetPackageName(), name);
    widget->SetInitialValues();
    BindStatRow(widget, iIndexToAdd);
    Append(widget);
    Present(widget);
    float w = 0.0f, h = 0.0f;
    FEngGetSize(widget->GetTitleObject(), w, h);
    widget->SetSize(bVector2(ArrowRowWidth(widget), std::fabs(h)));
    return static_cast<int>(GetNumWidgets());
}

// ---- the list ----

FEWidget *UIWidgetMenu::GetWidget(unsigned int index)
{
    // Rows count from 1 but list nodes from 0. With three widgets, 3 gives node 2, while 0 and 4
    // give null.
    if (index == 0 || index > GetNumWidgets())
        return nullptr;
    return Options.GetNode(static_cast<int>(index) - 1);
}

unsigned int UIWidgetMenu::GetWidgetIndex(FEWidget *widget) const
{
    return widget ? static_cast<unsigned int>(Options.TraversebList(widget)) : 0u;
}

FEInputWidget *UIWidgetMenu::GetCurrentInputWidget() const
{
    // The cast gives null both for no current widget and for a widget of another kind, and the
    // text entry methods rely on that single test.
    return dynamic_cast<FEInputWidget *>(pCurrentOption);
}

FEWidget *UIWidgetMenu::First() const
{
    // An empty list must be tested first, since its head link would lead back to the list itself
    // and not to a widget.
    return Options.IsEmpty() ? nullptr : Options.GetHead();
}

FEWidget *UIWidgetMenu::Last() const
{
    return Options.IsEmpty() ? nullptr : Options.GetTail();
}

// The list's own head is no widget: links are compared as nodes before they are cast.
FEWidget *UIWidgetMenu::Next(FEWidget *widget) const
{
    bNode *next = static_cast<bNode *>(widget)->GetNext();
    return Options.bList::EndOfList(next) ? nullptr : static_cast<FEWidget *>(next);
}

FEWidget *UIWidgetMenu::Prev(FEWidget *widget) const
{
    bNode *prev = static_cast<bNode *>(widget)->GetPrev();
    return Options.bList::EndOfList(prev) ? nullptr : static_cast<FEWidget *>(prev);
}

// Unlike the destructor, this runs while the package is still in use, so the widgets are hidden
// and lose focus before they are deleted.
void UIWidgetMenu::ClearWidgets()
{
    while (!Options.IsEmpty())
    {
        FEWidget *widget = Options.GetHead()->Remove();
        widget->Hide();
        widget->UnsetFocus();
        delete widget;
    }
    // The row number and the positions go back to the first row, or the next widgets would bind to
    // later objects and start further down. The pointers are cleared because the widgets they
    // named are gone, and clearing bCurrentOptionSet lets SetInitialOption choose again.
    iLastSelectedIndex = 1;
    iIndexToAdd = 1;
    bCurrentOptionSet = false;
    pCurrentOption = nullptr;
    pViewTop = nullptr;
    if (pTitleMaster && pDataMaster)
        SetInitialPositions();
}

void UIWidgetMenu::RefreshWidgets()
{
    for (FEWidget *widget = First(); widget; widget = Next(widget))
        widget->Draw();
}

void UIWidgetMenu::StorePrevNotification(uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2)
{
    iPrevButtonMessage = msg;
    pPrevButtonObj = object;
    iPrevParam1 = param1;
    iPrevParam2 = param2;
}

// ---- focus and view ----

void UIWidgetMenu::SetOption(FEWidget *widget)
{
    // The old widget loses focus before the new one gains it. Passing the current widget again
    // skips this step and only repeats SetFocus; passing null leaves no row selected and hides the
    // cursor.
    if (widget != pCurrentOption && pCurrentOption)
        pCurrentOption->UnsetFocus();
    pCurrentOption = widget;
    if (widget)
        widget->SetFocus(GetPackageName());
    UpdateCursorPos();
}

void UIWidgetMenu::UpdateCursorPos()
{
    if (!pCursor)
        return;
    if (pCurrentOption)
    {
        // The slot is counted from the view's top: row 9 with row 5 on top is slot 5 and plays
        // "POS5". The arithmetic is signed so that a row above the view gives a slot below 1 and
        // hides the cursor, where unsigned values would wrap.
        const int k = static_cast<int>(GetWidgetIndex(pCurrentOption)) + 1 - static_cast<int>(GetWidgetIndex(pViewTop));
        if (k >= 1 && k <= static_cast<int>(iMaxWidgetsOnScreen))
        {
            FEngSetScript(pCursor, FEngHashString("POS%d", k), true);
            return;
        }
    }
    FEngSetScript(pCursor, FE_SCRIPT_HIDE, true);
}

void UIWidgetMenu::Reposition()
{
    const unsigned int top = GetWidgetIndex(pViewTop);
    float y = vWidgetStartPos.y;
    unsigned int i = 1;
    for (FEWidget *widget = First(); widget; widget = Next(widget), ++i)
    {
        // The view covers iMaxWidgetsOnScreen rows from the top: with row 3 on top and a limit of
        // 7, rows 3 to 9 are shown. Positions are handed out from the start position, so the top
        // row takes the first slot whatever its index.
        if (i >= top && i < top + iMaxWidgetsOnScreen)
        {
            widget->Show();
            widget->SetPosY(y);
            widget->Draw();
            widget->Position();
            y += vWidgetSize.y;
        }
        else
        {
            widget->SetPosY(kOffScreenY);
            widget->Hide();
        }
    }
    UpdateCursorPos();
}

void UIWidgetMenu::Reset()
{
    if (Options.IsEmpty())
        return;
    // The view is set directly here, so a pending synchronisation is dropped. The top is assigned
    // before SetOption, which places the cursor relative to it.
    bViewNeedsSync = false;
    pViewTop = First();
    SetOption(First());
    Reposition();
}

void UIWidgetMenu::SyncViewToSelection()
{
    if (Options.IsEmpty())
        return;
    if (!pCurrentOption && !pDone)
    {
        Reset();
        return;
    }
    const unsigned int n = GetNumWidgets();
    // The 0-based node that heads the last full page. With 10 rows and 7 shown it is 11 - 7 - 1 =
    // 3, which is row 4, so rows 4 to 10 are visible; a short list gives 0.
    const int lastPage = std::max(static_cast<int>(iIndexToAdd) - static_cast<int>(iMaxWidgetsOnScreen) - 1, 0);
    // A row that still has a full page below it becomes the top: rows 1 to 4 in a list of 10
    // showing 7. Later rows use the last page, so no empty slots appear. The first test also keeps
    // the unsigned subtraction from wrapping on a short list.
    if (n > iMaxWidgetsOnScreen &&
        static_cast<int>(GetWidgetIndex(pCurrentOption)) <= static_cast<int>(iIndexToAdd - iMaxWidgetsOnScreen))
        pViewTop = pCurrentOption;
    else
        pViewTop = Options.GetNode(lastPage);
    Reposition();
    bViewNeedsSync = false;
}

void UIWidgetMenu::UpdateScrollBar()
{
    if (bHasScrollBar)
        ScrollBar.Update(static_cast<int>(iMaxWidgetsOnScreen), static_cast<int>(GetNumWidgets()),
                         static_cast<int>(GetWidgetIndex(pViewTop)), static_cast<int>(GetWidgetIndex(pCurrentOption)));
}

// A positive index asks for that row, 0 for the Done button, and anything that cannot be met falls
// to the first enabled row. Once a row has been chosen, further calls only refresh the scroll bar
// until ClearWidgets resets the flag.
void UIWidgetMenu::SetInitialOption(int index)
{
    if (!Options.IsEmpty() && !bCurrentOptionSet)
    {
        FEWidget *chosen = index > 0 ? GetWidget(static_cast<unsigned int>(index)) : nullptr;
        if (chosen && chosen->IsEnabled())
        {
            SetOption(chosen);
            iLastSelectedIndex = static_cast<unsigned int>(index);
            bCurrentOptionSet = true;
            // The view shows the row chosen, so the cursor's slot counts from the view's top.
            SyncViewToSelection();
        }
        else if (index == 0 && pDone)
        {
            // Done is no widget, so the selection is emptied and the package's own current button
            // is used. bCurrentOptionSet stays false, and a later call can still choose a row.
            if (pCurrentOption)
                pCurrentOption->UnsetFocus();
            pCurrentOption = nullptr;
            FEngSetCurrentButton(GetPackageName(), pDone->NameHash);
        }
        else
        {
            iLastSelectedIndex = 1;
            FEWidget *widget = First();
            while (widget && !widget->IsEnabled())
            {
                widget = Next(widget);
                ++iLastSelectedIndex;
            }
            if (widget)
            {
                SetOption(widget);
                bCurrentOptionSet = true;
            }
            // If the search found no enabled row and nothing was current before, a menu without a
            // Done button ends up in Reset here, which selects the first row even though it is
            // disabled.
            SyncViewToSelection();
        }
    }
    UpdateScrollBar();
}

// ---- navigation ----

void UIWidgetMenu::MoveOntoDone()
{
    // Needs a non-null pDone, which both scroll methods establish first. It does not touch
    // pCurrentOption; the caller passes a null result to FinishScroll for that.
    FEngSetCurrentButton(GetPackageName(), pDone->NameHash);
}

void UIWidgetMenu::FinishScroll(FEWidget *viewTop, FEWidget *result)
{
    // The view changes before the selection because SetOption computes the cursor's slot from
    // pViewTop. In the other order the cursor would be left on a slot counted from the old top.
    if (viewTop != pViewTop)
    {
        pViewTop = viewTop;
        Reposition();
    }
    if (result != pCurrentOption)
    {
        SetOption(result);
        if (bHasScrollBar && pCurrentOption)
            UpdateScrollBar();
    }
}

void UIWidgetMenu::Scroll(eScrollDir dir)
{
    if (Options.IsEmpty())
        return;
    // A pending synchronisation uses up this press: the view is brought to the selection and the
    // selection itself does not move.
    if (bViewNeedsSync)
    {
        SyncViewToSelection();
        return;
    }
    const unsigned int n = GetNumWidgets();
    FEWidget *viewTop = pViewTop;
    FEWidget *result = pCurrentOption;
    if (dir == eSD_NEXT)
    {
        if (pCurrentOption == Last() && pDone)
        {
            MoveOntoDone();
            result = nullptr;
        }
        else if (!pCurrentOption)
        {
            // From the Done button the cursor comes back onto the first enabled row.
            result = First();
            iLastSelectedIndex = 1;
            while (!result->IsEnabled() && result != Last())
            {
                result = Next(result);
                iLastSelectedIndex = std::min(iLastSelectedIndex + 1, n);
            }
            viewTop = First();
            // Puts the found row at the bottom of the view. If the first enabled row is 9 and 7
            // fit, node 2 is row 3, and rows 3 to 9 are shown.
            if (GetWidgetIndex(result) >= GetWidgetIndex(viewTop) + iMaxWidgetsOnScreen)
                viewTop = Options.GetNode(static_cast<int>(GetWidgetIndex(result) - iMaxWidgetsOnScreen));
        }
        else if (pCurrentOption != Last())
        {
            // Steps over disabled rows but stops at the end of the list even if that row is
            // disabled, so the current row is not certain to be enabled; ActOnCurrent tests it
            // again.
            do
            {
                result = Next(result);
                iLastSelectedIndex = std::min(iLastSelectedIndex + 1, n);
            } while (!result->IsEnabled() && result != Last());
            // With row 1 on top and 7 shown, moving from row 7 to row 8 reaches 1 + 7, and the
            // view slides down to start at row 2.
            if (viewTop && GetWidgetIndex(result) >= GetWidgetIndex(viewTop) + iMaxWidgetsOnScreen)
                viewTop = Next(viewTop);
        }
    }
    else
    {
        if (!pCurrentOption)
            result = Last();
        else if (pCurrentOption != First())
        {
            do
            {
                result = Prev(result);
                iLastSelectedIndex = std::max(iLastSelectedIndex - 1, 1u);
            } while (!result->IsEnabled() && result != First());
            if (viewTop && result == Prev(viewTop))
                viewTop = result;
        }
    }
    FinishScroll(viewTop, result);
}

void UIWidgetMenu::ScrollWrapped(eScrollDir dir)
{
    if (Options.IsEmpty())
        return;
    if (bViewNeedsSync)
    {
        SyncViewToSelection();
        return;
    }
    const unsigned int n = GetNumWidgets();
    // The walk works on local copies, so giving up part way leaves the selection, the view and the
    // stored index as they were.
    FEWidget *viewTop = pViewTop;
    FEWidget *result = pCurrentOption;
    unsigned int index = iLastSelectedIndex;
    // Every row disabled: the walk gives up after one full turn and nothing moves.
    unsigned int steps = 0;
    bool onDone = false;
    do
    {
        // The limit is n + 1 because Done adds a stop. Starting on Done with three disabled rows,
        // steps 1 to 3 visit the rows and step 4 is back on Done, which ends the walk.
        if (++steps > n + 1)
            return;
        if (dir == eSD_NEXT)
        {
            // The walk enters at the top from Done, or from the last row when there is no Done
            // button. The view jumps to the top as well, since it may have been at the far end.
            if (!result || (result == Last() && !pDone))
            {
                result = First();
                viewTop = result;
                index = 1;
            }
            else if (result == Last())
            {
                MoveOntoDone();
                onDone = true;
                result = nullptr;
            }
            else
            {
                result = Next(result);
                index = index + 1 > n ? 1 : index + 1;
            }
        }
        else
        {
            if (!result || (result == First() && !pDone))
            {
                result = Last();
                // The top of the last page as a 0-based node: 10 rows with 7 shown give 3, which
                // is row 4. The signed subtraction lets a list shorter than the view come out at
                // 0.
                viewTop = Options.GetNode(std::max(static_cast<int>(n) - static_cast<int>(iMaxWidgetsOnScreen), 0));
                index = n;
            }
            else if (result == First())
            {
                MoveOntoDone();
                onDone = true;
                result = nullptr;
            }
            else
            {
                result = Prev(result);
                index = index - 1 == 0 ? n : index - 1;
            }
        }
    } while (!onDone && !result->IsEnabled());
    iLastSelectedIndex = index;
    if (dir == eSD_NEXT)
    {
        if (result && viewTop && GetWidgetIndex(result) >= GetWidgetIndex(viewTop) + iMaxWidgetsOnScreen)
            viewTop = Next(viewTop);
    }
    else if (result && viewTop && n > iMaxWidgetsOnScreen && result == Prev(viewTop))
        viewTop = result;
    FinishScroll(viewTop, result);
}

// ---- messages ----

void UIWidgetMenu::ActOnCurrent(uint32_t msg)
{
    // Messages are dropped while text is being entered, while Done has the focus, and when the
    // current row is disabled.
    if (bAllowScroll && pCurrentOption && pCurrentOption->IsEnabled())
        pCurrentOption->Act(GetPackageName(), msg);
}

void UIWidgetMenu::BeginTextEntry()
{
    FEInputWidget *input = GetCurrentInputWidget();
    // AcceptTextEntry stamps KBCreationTimer, so a request that comes within the delay after an
    // accepted entry does not open the keyboard again.
    if (!input || (RealTimer - KBCreationTimer).GetSeconds() < g_KBDelaySeconds)
        return;
    input->InputText[0] = '\0';
    const uint32_t dataHash = input->GetDataObject() ? input->GetDataObject()->NameHash : 0u;
    FEngBeginTextInput(dataHash, input->EditMode, input->InputText, input->Title, input->MaxInputLength);
    // Holds the menu still until an accept or decline message arrives; both set this flag again.
    bAllowScroll = false;
}

void UIWidgetMenu::AcceptTextEntry(uint32_t msg)
{
    KBCreationTimer = RealTimer;
    if (FEInputWidget *input = GetCurrentInputWidget())
    {
        // Read once: a password does not stay in the keyboard request.
        FEngReadEditedString(input->InputText, sizeof(input->InputText));
        // A disabled widget still receives the text but does not act on it. Drawing comes last so
        // that the row shows the state after the action.
        if (input->IsEnabled())
            input->Act(GetPackageName(), msg);
        input->Draw();
    }
    // Stands outside the test so that an accept message unlocks the menu even if the current
    // widget is not an input row.
    bAllowScroll = true;
}

void UIWidgetMenu::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    switch (msg)
    {
    case FE_MSG_PAD_DOWN:
    case FE_MSG_PAD_UP:
        if (bAllowScroll)
        {
            const eScrollDir dir = msg == FE_MSG_PAD_DOWN ? eSD_NEXT : eSD_PREV;
            if (bScrollWrapped)
                ScrollWrapped(dir);
            else
                Scroll(dir);
        }
        break;
    case FE_MSG_BUTTON_PRESSED:
    case FE_MSG_PAD_BACK:
        // Stored before the widget acts, so code run by that action already finds this message as
        // the previous one.
        StorePrevNotification(msg, object, param1, static_cast<uint32_t>(param2));
        ActOnCurrent(msg);
        break;
    case FE_MSG_PAD_LEFT:
    case FE_MSG_PAD_RIGHT:
        ActOnCurrent(msg);
        break;
    case FE_MSG_INIT_COMPLETE:
        // Selecting the same widget again repeats SetFocus and the cursor script now that the
        // package reports its initialisation complete.
        if (pCurrentOption && pCurrentOption->IsEnabled())
            SetOption(pCurrentOption);
        break;
    case FE_MSG_TEXT_ENTRY_REQUESTED:
        BeginTextEntry();
        break;
    case FE_MSG_KEYBOARD_ACCEPT:
        AcceptTextEntry(msg);
        break;
    case FE_MSG_KEYBOARD_DECLINE:
        bAllowScroll = true;
        break;
    case FE_MSG_WIDGETS_REFRESH:
        RefreshWidgets();
        break;
    case FE_MSG_WIDGETS_REBUILD:
        // Clearing first puts the row number back to 1, so the widgets added by Setup bind to the
        // same objects again.
        ClearWidgets();
        Setup();
        break;
    case kIgnored:
    default:
        break;
    }
}

eMenuSoundTriggers UIWidgetMenu::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // A direction that did not move the widget's value is silent.
    if ((msg == FE_MSG_SOUND_LEFT || msg == FE_MSG_SOUND_RIGHT) && pCurrentOption && !pCurrentOption->MovedLastUpdate())
        return UISND_NONE;
    return trigger;
}
