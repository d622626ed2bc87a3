/*
 * Lays options along a row of package images and glides it so that the selected one sits at the
 * centre at full size while the others shrink towards the edges. Options are added first, each
 * taking the next numbered image; SetInitialPos then closes the row with trailing book-ends and
 * selects. Scrolling only changes the selection and raises bJustScrolled; the next Update turns
 * that into a new glide target and places the icons. IconScrollerMenu feeds messages in, ticks
 * Update, and can hold a button press back until the screen's exit has completed.
 */
#include "ui/icon_scroller.h"

#include "audio/jvx_sound.h"
#include "main/timer.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/screen_factory.h"

#include <cmath>

namespace
{
bool IsImage(const FEObject *object)
{
    return object && (object->Type == FE_Image || object->Type == FE_ColoredImage || object->Type == FE_MultiImage);
}

// Per 8-bit channel idle x s + fade x (1 - s), truncated.
uint32_t BlendColor(uint32_t idle, uint32_t fade, float s)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float a = static_cast<float>((idle >> shift) & 0xFF);
        const float b = static_cast<float>((fade >> shift) & 0xFF);
        const float v = a * s + b * (1.0f - s);
        // Clamped so that no channel can spill into its neighbour. Idle 200 and fade 100 at s 0.25
        // give 125.
        out |= static_cast<uint32_t>(std::fmin(std::fmax(v, 0.0f), 255.0f)) << shift;
    }
    return out;
}

// The career flags the race-type tutorials mark as seen, by the option's name label.
struct TutorialFlag
{
    uint32_t nameHash;
    unsigned int flag;
};
constexpr TutorialFlag kTutorialFlags[] = {
    {0x6F547E4C, CS_TUTORIAL_DRAG}, {0xEE1EDC76, CS_TUTORIAL_SPEEDTRAP}, {0xA15E4505, CS_TUTORIAL_TOLLBOOTH}};
} // namespace

// ---- options ----

IconOption::IconOption(uint32_t item, uint32_t nameHash, uint32_t descHash)
    : Item(item), NameHash(nameHash), DescHash(descHash)
{
    // Decided from the item passed in, before IconScrollerMenu::AddOption replaces Item with the
    // image's texture hash.
    if (item == kDragTutorialIcon)
    {
        bIsTutorialAvailable = true;
        pTutorialMovieName = "drag_tutorial";
    }
    else if (item == kSpeedTrapTutorialIcon)
    {
        bIsTutorialAvailable = true;
        pTutorialMovieName = "speedtrap_tutorial";
    }
}

// The size read here becomes the full size that later scaling starts from, so the image must not
// be shrunk at this point; IconScroller::RemoveAll puts the sizes back for that reason.
void IconOption::SetFEngObject(FEObject *object)
{
    if (!object)
        return;
    FEngObject = object;
    FEngGetSize(object, OrigWidth, OrigHeight);
    OriginalColor = static_cast<uint32_t>(FEngGetObjectColor(object));
}

void IconOption::StartScale(float to, float duration)
{
    fScaleToPcnt = to;
    fScaleDurSecs = duration;
    fScaleStartSecs = RealTimer.GetSeconds();
    bAnimComplete = false;
}

// ---- the panel ----

IconPanel::IconPanel(const char *package, const char *masterName, const char *buttonPrefix,
                     const char *scrollRegionName, bool wrap)
    : pMaster(FEngFindObject(package, FEHash(masterName))),
      pScrollRegion(FEngFindObject(package, FEHash(scrollRegionName))), pPackageName(package),
      pButtonName(buttonPrefix), bWrap(wrap)
{
}

IconPanel::~IconPanel()
{
    Options.DeleteAllElements();
}

void IconPanel::RemoveAll()
{
    Options.DeleteAllElements();
    iIndexToAdd = 1;
}

// A message whose object is not the current option's image is dropped, as is one with a null
// object.
void IconPanel::Act(uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2)
{
    if (pCurrentNode && object && object == pCurrentNode->FEngObject)
        pCurrentNode->React(pPackageName, msg, object, param1, param2);
}

// Counts from 1 and includes the book-ends; zero, negative and past-the-end numbers give null.
IconOption *IconPanel::GetOption(int n) const
{
    if (n <= 0)
        return nullptr;
    IconOption *o = ListFirst(Options);
    for (int i = 1; i < n && o; ++i)
        o = ListNext(Options, o);
    return o;
}

// ---- the carousel ----

IconScroller::IconScroller(const char *package, const char *masterName, const char *buttonPrefix,
                           const char *scrollRegionName, float width)
    : IconPanel(package, masterName, buttonPrefix, scrollRegionName, false),
      ScrollBar(package, "ScrollBar", false, false, true), fWidth(width)
{
    // Neighbouring icons overlap by 5 units.
    fIconSpacing = -5.0f;
    AnimateCubic.duration = kGlideSeconds;
    // The region object serves as a marker: its centre becomes the middle of the row, then it is
    // hidden.
    if (FEObject *region = FEngFindObject(package, FEHashUpper(scrollRegionName)))
    {
        FEngGetCenter(region, fXCenter, fYCenter);
        FEngSetInvisible(region);
    }
    AnimateCubic.flags = 1;
    AddInitialBookEnds();
    AnimateCubic.flags = 0;
    AnimateCubic.duration = kGlideSeconds;
}

// HeadBookEnd is the last of the leading book-ends, so the node after it is the first real option.
// LastReal mirrors this with TailBookEnd, the first of the trailing ones.
IconOption *IconScroller::FirstReal() const
{
    return HeadBookEnd ? ListNext(Options, HeadBookEnd) : ListFirst(Options);
}

IconOption *IconScroller::LastReal() const
{
    return TailBookEnd ? ListPrev(Options, TailBookEnd) : ListLast(Options);
}

IconOption *IconScroller::GetHead() const
{
    // In a row with nothing but book-ends, the node after the leading ones is TailBookEnd itself,
    // which must not be taken for an option.
    IconOption *first = FirstReal();
    return first == TailBookEnd ? nullptr : first;
}

bool IconScroller::IsHead(const IconOption *option) const
{
    return option && option == GetHead();
}

bool IconScroller::IsTail(const IconOption *option) const
{
    return option && !IsEndOfList(option) && option == LastReal();
}

// Real options count from 1. With 4 book-ends, position 3 in the list gives 1 and the last leading
// book-end gives 0; a null option gives -1.
int IconScroller::GetOptionIndex(const IconOption *option) const
{
    const int position = option ? Options.GetNodeNumber(option) : 0;
    return position == 0 ? -1 : position - iNumBookEnds / 2;
}

// Takes ownership: if the next numbered object is missing or is not an image, the option is
// deleted and null returned, so the caller must not touch it again.
FEImage *IconScroller::AddOption(IconOption *option)
{
    char name[64];
    FEngSNPrintf(name, sizeof(name), "%s%d", pButtonName ? pButtonName : "", iIndexToAdd);
    FEObject *object = FEngFindObject(pPackageName, FEHashUpper(name));
    if (!IsImage(object) || !option)
    {
        delete option;
        return nullptr;
    }
    FEImage *image = static_cast<FEImage *>(object);
    ++iIndexToAdd;
    option->SetFEngObject(image);
    // A position along the row, not on screen: widths of 64 with spacing -5 give 0, 59, 118.
    option->XPos = fCurrentAddPos;
    option->OriginalColor = IdleColor;
    fCurrentAddPos += option->OrigWidth + fIconSpacing;
    Options.AddTail(option);
    // Kept as the system has it: the first real option is taken as selected only once the third
    // is added; SetInitialPos selects for shorter rows.
    if (!pCurrentNode && iIndexToAdd > iNumBookEnds + 1)
    {
        // With 4 book-ends and iIndexToAdd starting at 1, the two leading ones bring it to 3 and
        // three options to 6, the first value above 5.
        IconOption *first = FirstReal();
        if (first && first->FEngObject)
        {
            pCurrentNode = first;
            FEngSetCurrentButton(pPackageName, first->FEngObject->NameHash);
        }
    }
    return image;
}

IconOption *IconScroller::AddBookEnds()
{
    IconOption *first = nullptr;
    for (int i = 0; i < iNumBookEnds / 2; ++i)
    {
        FEScrollyBookEnd *end = new FEScrollyBookEnd;
        // Book-ends go through AddOption, so each uses up a numbered image. On failure end has
        // already been deleted and is used no further.
        if (FEImage *image = AddOption(end))
        {
            FEngSetTextureHash(image, FEScrollyBookEnd::kTexture);
            if (!first)
                first = end;
        }
    }
    return first;
}

void IconScroller::AddInitialBookEnds()
{
    AddBookEnds();
    // Works only while the row holds nothing but the leading book-ends, since it takes the list's
    // tail.
    HeadBookEnd = Options.IsEmpty() ? nullptr : Options.GetTail();
}

void IconScroller::SetInitialPos(int index)
{
    // The trailing book-ends once: placing the selection again adds none.
    if (!TailBookEnd)
        TailBookEnd = AddBookEnds();
    IconOption *target = nullptr;
    if (index > 0)
    {
        // Turns a 1-based option number into a list position. With 4 book-ends and 5 options,
        // index 3 is position 5, and index 6 is position 8, the first trailing book-end, so the
        // last real option is taken. Zero, negative or past-the-list indexes fall back to the
        // head.
        const int position = index + iNumBookEnds / 2;
        IconOption *at = GetOption(position);
        if (at && TailBookEnd && position >= Options.GetNodeNumber(TailBookEnd))
            target = LastReal();
        else
            target = at;
    }
    if (!target)
        target = GetHead();
    if (target)
        SetSelection(target);
    if (pCurrentNode)
    {
        // Puts the glide at its end at once: an option at XPos 118 gets the value -118, and the
        // sum in PositionOption then lands it on fXCenter with no movement.
        AnimateCubic.ValDesired = AnimateCubic.Val = -pCurrentNode->XPos;
        AnimateCubic.dVal = AnimateCubic.dValDesired;
        AnimateCubic.state = tCubic1D::STATE_ARRIVED;
    }
    if (!bDelayUpdate)
        for (IconOption *o = ListFirst(Options); o; o = ListNext(Options, o))
            PositionOption(o);
    bInitialized = true;
}

bool IconScroller::SetSelection(IconOption *option)
{
    const int index = GetOptionIndex(option);
    if (index < 0 || index >= iIndexToAdd)
        return false;
    for (IconOption *o = ListFirst(Options); o; o = ListNext(Options, o))
        if (o->FEngObject)
            FEngSetButtonState(pPackageName, o->FEngObject->NameHash, false);
    if (option->IsGreyOut)
        return false;
    pCurrentNode = option;
    if (option->FEngObject)
    {
        FEngSetButtonState(pPackageName, option->FEngObject->NameHash, true);
        FEngSetCurrentButton(pPackageName, option->FEngObject->NameHash);
    }
    iCurSelectedIndex = index;
    return true;
}

// The ends are tested before the list is walked, as the nodes beyond them are book-ends when the
// row has any.
IconOption *IconScroller::Step(IconOption *from, eScrollDir dir, bool wrapped) const
{
    if (dir == eSD_PREV)
    {
        if (IsHead(from))
            return wrapped ? LastReal() : nullptr;
        return ListPrev(Options, from);
    }
    if (IsTail(from))
        return wrapped ? GetHead() : nullptr;
    return ListNext(Options, from);
}

void IconScroller::Scroll(eScrollDir dir)
{
    if (CountElements() <= iNumBookEnds || !pCurrentNode || (dir != eSD_PREV && dir != eSD_NEXT))
        return;
    IconOption *o = pCurrentNode;
    // Passes over greyed options; if the row ends first, the selection stays as it was.
    do
    {
        o = Step(o, dir, false);
        if (!o)
            return;
    } while (o->IsGreyOut);
    // Raised only when the selection really changed; Update consumes the flag to start the glide.
    if (o != pCurrentNode && SetSelection(o))
        bJustScrolled = true;
}

void IconScroller::ScrollWrapped(eScrollDir dir)
{
    if (CountElements() <= iNumBookEnds || !pCurrentNode || (dir != eSD_PREV && dir != eSD_NEXT))
        return;
    // One turn at most: a row whose other options are all greyed out ends where it began.
    const int turn = CountElements() - iNumBookEnds;
    IconOption *o = pCurrentNode;
    for (int step = 0; step < turn; ++step)
    {
        o = Step(o, dir, true);
        if (!o || o == pCurrentNode)
            return;
        if (!o->IsGreyOut)
        {
            if (SetSelection(o))
                bJustScrolled = true;
            return;
        }
    }
}

void IconScroller::RemoveAll()
{
    // Must run before the options are deleted, because they hold the image pointers and full
    // sizes. Without it a rebuilt row would measure the shrunk images and take that as full size.
    for (IconOption *o = ListFirst(Options); o; o = ListNext(Options, o))
        if (o->FEngObject)
        {
            FEngSetSize(o->FEngObject, o->OrigWidth, o->OrigHeight);
            FEngSetCenter(o->FEngObject, kParked, kParked);
        }
    IconPanel::RemoveAll();
    fCurrentAddPos = 0.0f;
    // Nothing may point into the freed row until it is rebuilt.
    pCurrentNode = nullptr;
    HeadBookEnd = nullptr;
    TailBookEnd = nullptr;
}

void IconScroller::Update()
{
    if (Options.IsEmpty() || !pCurrentNode || bDelayUpdate)
        return;
    if (bJustScrolled)
    {
        bJustScrolled = false;
        // Kept as the system has it: the bar only shows its arrows, so the position it is given
        // (the index less every book-end) moves nothing a player sees.
        const int position = iCurSelectedIndex - iNumBookEnds;
        ScrollBar.Update(1, iIndexToAdd - (iNumBookEnds + 1), position, position);
        AnimateCubic.SetValDesired(-pCurrentNode->XPos);
        UpdateArrows();
    }
    // Placed from the current glide value, which SplineSeek advances afterwards, so a new target
    // first shows in the next call.
    for (IconOption *o = ListFirst(Options); o; o = ListNext(Options, o))
        PositionOption(o);
    // Fades count calls to Update, not seconds. A fade-out stays at 0 with bFadingOut still set,
    // which keeps the icons at zero size.
    if (bFadingIn && (fCurFadeTime += 1.0f) >= fMaxFadeTime)
    {
        fCurFadeTime = fMaxFadeTime;
        bFadingIn = false;
    }
    if (bFadingOut && (fCurFadeTime -= 1.0f) <= 0.0f)
        fCurFadeTime = 0.0f;
    cPoint seek;
    seek.SplineSeek(&AnimateCubic, RealTimeElapsed, 0.0f, 0.0f);
}

void IconScroller::UpdateArrows()
{
    ScrollBar.SetArrowVisibility(1, pCurrentNode != ListFirst(Options));
    ScrollBar.SetArrowVisibility(2, pCurrentNode != ListLast(Options));
}

// Falls off linearly from 1 at the centre to 0 at the edges, and is 0 outside. For width 350 and
// centre 320 the left edge is 145, so x 232.5 gives 87.5 / 175 = 0.5. Within 1.5 units of the
// centre it is 1.
float IconScroller::Scale(float x) const
{
    const float half = fWidth * 0.5f;
    const float left = fXCenter - half;
    const float right = fXCenter + half;
    if (x < left || x > right)
        return 0.0f;
    if (std::fabs(x - fXCenter) <= 1.5f)
        return 1.0f;
    return x < fXCenter ? (x - left) / half : (right - x) / half;
}

void IconScroller::PositionOption(IconOption *option)
{
    FEObject *image = option ? option->FEngObject : nullptr;
    if (!image)
        return;
    const float half = fWidth * 0.5f;
    float x = fXCenter + AnimateCubic.Val + option->XPos;
    FEngSetSize(image, option->OrigWidth, option->OrigHeight);
    float s = Scale(x);
    // Shrunk icons crowd in towards the middle by what they lost.
    const float pull = option->OrigWidth * (1.0f - s) * (1.0f - s) * (1.0f - s);
    // For width 64 and scale 0.5 the pull is 64 x 0.125 = 8, so x 232.5 becomes 240.5.
    x += x < fXCenter ? pull : -pull;
    const bool visible = fXCenter - half <= x && x <= fXCenter + half;
    if (visible != ((image->Flags & FEOBJ_HIDDEN) == 0))
    {
        if (visible)
            FEngSetVisible(image);
        else
            FEngSetInvisible(image);
    }
    FEngSetCenter(image, x, fYCenter);
    // Applied after the pull, so a fade shrinks and recolours an icon without moving its centre
    // horizontally.
    if (bFadingIn || bFadingOut)
        s *= fCurFadeTime / fMaxFadeTime;
    const float w = option->OrigWidth * s;
    const float h = option->OrigHeight * s;
    FEngSetSize(image, w, h);
    // The top of a full-size icon. Height 64 shrunk to 32 around 200 starts at 168: middle
    // alignment moves it to 184, bottom to 200, and otherwise the tops line up.
    float top = fYCenter - option->OrigHeight * 0.5f;
    if (AlignmentToSelected == eSA_MIDDLE)
        top += (option->OrigHeight - h) * 0.5f;
    else if (AlignmentToSelected == eSA_BOTTOM)
        top += option->OrigHeight - h;
    FEngSetTopLeft(image, x - w * 0.5f, top);
    if (bAllowColorAnim && image->GetObjData())
    {
        uint32_t color = BlendColor(IdleColor, FadeColor, s);
        // A greyed option keeps the blended colour but has its top byte fixed at 150, whatever the
        // scale or fade.
        if (option->IsGreyOut)
            color = (color & 0x00FFFFFF) | (150u << 24);
        FEngSetColor(image, color);
    }
}

// ---- the menu ----

IconScrollerMenu::IconScrollerMenu(ScreenConstructorData *data)
    : MenuScreen(data),
      Options(data ? data->PackageFilename : nullptr, "OPTION_MASTER", "option_", "ICON_SCROLL_REGION", 350.0f)
{
    pOptionName = FEngFindString(GetPackageName(), kIconTitle);
    pOptionNameShadow = FEngFindString(GetPackageName(), kIconTitleShadow);
    pOptionDesc = FEngFindString(GetPackageName(), 0);
}

FEImage *IconScrollerMenu::AddOption(IconOption *option)
{
    FEImage *image = Options.AddOption(option);
    // Item is written only on success, as the row has deleted the option otherwise.
    if (image)
        option->Item = FEngGetTextureHash(image);
    return image;
}

FEImage *IconScrollerMenu::AddOptionWithIcon(IconOption *option)
{
    // Read first: AddOption overwrites it, and deletes an option the row has no image for.
    const uint32_t icon = option ? option->Item : 0;
    FEImage *image = AddOption(option);
    if (image)
    {
        FEngSetTextureHash(image, icon);
        option->Item = icon;
    }
    return image;
}

void IconScrollerMenu::StorePrevNotification(uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2)
{
    PrevButtonMessage = msg;
    PrevButtonObj = object;
    PrevParam1 = param1;
    PrevParam2 = param2;
}

void IconScrollerMenu::RefreshHeader()
{
    IconOption *current = Options.GetCurrentOption();
    const uint32_t name = current ? current->NameHash : 0;
    FEngSetLanguageHash(pOptionName, name);
    FEngSetLanguageHash(pOptionNameShadow, name);
    FEngSetLanguageHash(pOptionDesc, current ? current->DescHash : 0);
    if (cFEng *feng = cFEng::Get())
    {
        if (Options.AtHead())
            feng->QueuePackageMessage(FE_MSG_END_PAD_LEFT, GetPackageName(), nullptr);
        if (Options.AtTail())
            feng->QueuePackageMessage(FE_MSG_END_PAD_RIGHT, GetPackageName(), nullptr);
    }
    const bool tutorial = current && current->bIsTutorialAvailable;
    FEngSetScript(GetPackageName(), kTutorialGroup, tutorial ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE, true);
}

// Needs a current option with a tutorial; NotificationMessage checks this before the call, and
// nothing here tests for null.
void IconScrollerMenu::PlayTutorial()
{
    IconOption *current = Options.GetCurrentOption();
    FEngSetScript(GetPackageName(), kTutorialPrompt, FE_SCRIPT_HIDE, true);
    if (g_pJVXSound)
        g_pJVXSound->PlayUISoundFX(UISND_COMMON_SELECT);
    FEAnyTutorialScreen::LaunchMovie(current->pTutorialMovieName, GetPackageName());
    if (!FEDatabase)
        return;
    // An option whose name is not in the table plays its movie but marks no flag.
    for (const TutorialFlag &t : kTutorialFlags)
        if (current->NameHash == t.nameHash)
            FEDatabase->GetUserProfile(0)->TheCareerSettings.SpecialFlags |= t.flag;
}

void IconScrollerMenu::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconOption *current = Options.GetCurrentOption();
    const bool input = Options.ReactsToInput();
    const uint32_t p2 = static_cast<uint32_t>(param2);
    switch (msg)
    {
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            if (!input)
                return;
            if (Options.bWrap)
                Options.ScrollWrapped(msg == FE_MSG_PAD_LEFT ? eSD_PREV : eSD_NEXT);
            else
                Options.Scroll(msg == FE_MSG_PAD_LEFT ? eSD_PREV : eSD_NEXT);
            RefreshHeader();
            return;
        case FE_MSG_BUTTON_PRESSED:
            if (!input || !current || current->IsGreyOut || object != current->FEngObject || !object)
                return;
            FEngSetLastButton(GetPackageName(), static_cast<uint8_t>(Options.GetOptionIndex(current)));
            if (current->bReactImmediately)
            {
                Options.Act(msg, object, param1, p2);
                return;
            }
            // The press waits: input stops, the package is told to leave, and FE_MSG_EXIT_COMPLETE
            // later hands the stored message to Act. Options with bReactImmediately skip this.
            StorePrevNotification(msg, object, param1, p2);
            StopInput();
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, GetPackageName(), nullptr);
            return;
        case FE_MSG_PAD_BACK:
            if (!input)
                return;
            StorePrevNotification(FE_MSG_PAD_BACK, object, param1, p2);
            StopInput();
            // Real options are numbered from 1, so 0 names none of them; SetInitialPos treats 0 as
            // the head.
            FEngSetLastButton(GetPackageName(), 0);
            return;
        case FE_MSG_EXIT_COMPLETE:
            // Reaches the option only if PrevButtonObj is still the current option's image, which
            // Act checks.
            Options.Act(PrevButtonMessage, PrevButtonObj, PrevParam1, PrevParam2);
            return;
        case FE_MSG_INIT_COMPLETE:
            Options.bAllowColorAnim = true;
            return;
        case FE_MSG_ICONS_FADE_OUT:
            Options.StartFadeOut();
            return;
        case FE_MSG_MOVIE_FINISHED:
            FEngSetScript(GetPackageName(), kTutorialPrompt, FE_SCRIPT_INIT, true);
            return;
        case FE_MSG_PAD_BUTTON4:
            if (input && current && current->bIsTutorialAvailable)
                PlayTutorial();
            return;
        case FE_MSG_TICK:
            Options.Update();
            return;
        default:
            return;
    }
}

eMenuSoundTriggers IconScrollerMenu::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // A left or right press that moved nothing, as at the end of a row that does not wrap, stays
    // silent.
    if ((msg == FE_MSG_SOUND_LEFT || msg == FE_MSG_SOUND_RIGHT) && !Options.JustScrolled())
        return UISND_NONE;
    return trigger;
}
