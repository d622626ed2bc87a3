#pragma once
// The icon carousels of the main menus. IconOption is one entry bound to the package's next
// numbered image ("option_1", "option_2", ...); FEScrollyBookEnd fills both ends of the row so
// that the first and last options can reach the middle. IconPanel holds the row (owned) and the
// selection; IconScroller lays the row out along a band of fWidth units around the scroll
// region's centre, glides it to the selection over 0.2 s of real time, shrinks, pulls in, clips
// and fades icons towards the band's edges. IconScrollerMenu is a screen that owns one carousel
// and drives it from pad and package messages; concrete menus derive from it and add their
// options in Setup. Main thread only.
#include "base/blist.h"
#include "main/cubic.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_scroll_bar.h"
#include "ui/menu_screen.h"
#include "ui/scroll_dir.h"

#include <cstdint>

struct FEObject;
struct FEImage;
struct FEString;

constexpr uint32_t FE_MSG_LEAVE_SCREEN = 0x587C018B;  // "LEAVE_SCREEN"
constexpr uint32_t FE_MSG_END_PAD_LEFT = 0xD7118934;  // "END_PAD_LEFT"
constexpr uint32_t FE_MSG_END_PAD_RIGHT = 0xB9B17747; // "END_PAD_RIGHT"
constexpr uint32_t FE_MSG_PAD_BUTTON4 = 0xC519BFC3;   // "PAD_BUTTON4"
constexpr uint32_t FE_MSG_ICONS_FADE_OUT = 0x84378BEF;

class IconOption : public bTNode<IconOption>
{
  public:
    static constexpr uint32_t kDragTutorialIcon = 0xAAAB31E9;      // "MODE_ICON_DRAG"
    static constexpr uint32_t kSpeedTrapTutorialIcon = 0x66C9A7B6; // "MILESTONE_SPEEDTRAP"

    IconOption(uint32_t item, uint32_t nameHash, uint32_t descHash);
    virtual ~IconOption() = default;
    IconOption(const IconOption &) = delete;
    IconOption &operator=(const IconOption &) = delete;
    // The option's action; object is the image that was pressed.
    virtual void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) = 0;

    // Binds the image and takes its size and colour as the originals.
    void SetFEngObject(FEObject *object);
    FEObject *GetFEngObject() const { return FEngObject; }
    // Target scale, over seconds of real time from now.
    void StartScale(float to, float duration);

    uint32_t Item;
    FEObject *FEngObject = nullptr;
    float XPos = 0.0f; // offset along the row, units
    float YPos = 0.0f;
    uint32_t OriginalColor = 0;
    bool IsGreyOut = false;
    bool IsFlashable = true;
    bool Locked = false;
    float OrigWidth = 0.0f;
    float OrigHeight = 0.0f;
    uint32_t NameHash;
    uint32_t DescHash;
    float fScaleToPcnt = 1.0f;
    float fScaleStartSecs = 1.0f;
    float fScaleDurSecs = 1.0f;
    float fScaleAtStart = 1.0f;
    bool bAnimComplete = true;
    bool bReactImmediately = false;
    bool bIsTutorialAvailable = false;
    const char *pTutorialMovieName = nullptr;
};

// The filler at both ends of a row; it does nothing.
class FEScrollyBookEnd : public IconOption
{
  public:
    static constexpr uint32_t kTexture = 0x43B6310F;
    FEScrollyBookEnd() : IconOption(kTexture, 0, 0) {}
    void React(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

class IconPanel
{
  public:
    IconPanel(const char *package, const char *masterName, const char *buttonPrefix, const char *scrollRegionName,
              bool wrap);
    virtual ~IconPanel();
    IconPanel(const IconPanel &) = delete;
    IconPanel &operator=(const IconPanel &) = delete;

    virtual void Update() = 0;
    virtual FEImage *AddOption(IconOption *option) = 0;
    virtual void RemoveAll();
    // The selected option's React, when object is its image.
    virtual void Act(uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2);
    virtual IconOption *GetHead() const = 0;
    virtual bool IsHead(const IconOption *option) const = 0;
    virtual bool IsTail(const IconOption *option) const = 0;
    virtual bool IsEndOfList(const IconOption *option) const { return option == nullptr; }
    virtual int GetOptionIndex(const IconOption *option) const = 0;
    virtual bool SetSelection(IconOption *option) = 0;
    virtual void SetInitialPos() {}
    virtual void Scroll(eScrollDir dir) = 0;
    virtual void ScrollWrapped(eScrollDir dir) = 0;

    // The n-th entry counting from 1, book-ends included; null for n <= 0 or past the end.
    IconOption *GetOption(int n) const;
    IconOption *GetCurrentOption() const { return pCurrentNode; }
    FEObject *GetMaster() const { return pMaster; }
    bool AtHead() const { return pCurrentNode && IsHead(pCurrentNode); }
    bool AtTail() const { return pCurrentNode && IsTail(pCurrentNode); }
    uint32_t GetCurrentDesc() const { return pCurrentNode ? pCurrentNode->DescHash : 0; }
    uint32_t GetCurrentName() const { return pCurrentNode ? pCurrentNode->NameHash : 0; }
    bool CurrentReactsImmediately() const { return pCurrentNode && pCurrentNode->bReactImmediately; }
    int GetIndexToAdd() const { return iIndexToAdd; }
    int GetCurrentIndex() const { return GetOptionIndex(pCurrentNode); }
    void ScrollNext() { Scroll(eSD_NEXT); }
    void ScrollPrev() { Scroll(eSD_PREV); }
    bool JustScrolled() const { return bJustScrolled; }
    void SetWrap(bool wrap) { bWrap = wrap; }
    void SetReactToInput(bool on) { bReactToInput = on; }
    bool IsHorizontal() const { return bHorizontal; }
    bool ReactsToInput() const { return bReactToInput; }

    bTList<IconOption> Options;
    IconOption *pCurrentNode = nullptr;
    FEObject *pMaster;
    FEObject *pScrollRegion;
    const char *pPackageName;
    const char *pButtonName;
    float fIconSpacing = 10.0f;
    int iIndexToAdd = 1;
    bool bWrap;
    bool bHorizontal = true;
    bool bJustScrolled = true;
    bool bReactToInput = true;
};

enum eScrollerAlignment
{
    eSA_TOP = 0,
    eSA_MIDDLE = 1,
    eSA_BOTTOM = 2,
};

class IconScroller : public IconPanel
{
  public:
    static constexpr float kGlideSeconds = 0.2f;
    // Options of an emptied row are parked here, off screen.
    static constexpr float kParked = 696969.0f;

    IconScroller(const char *package, const char *masterName, const char *buttonPrefix, const char *scrollRegionName,
                 float width);
    ~IconScroller() override = default;

    void Update() override;
    FEImage *AddOption(IconOption *option) override;
    void RemoveAll() override;
    IconOption *GetHead() const override;
    bool IsHead(const IconOption *option) const override;
    bool IsTail(const IconOption *option) const override;
    bool IsEndOfList(const IconOption *option) const override
    {
        return option && (option == HeadBookEnd || option == TailBookEnd);
    }
    int GetOptionIndex(const IconOption *option) const override;
    bool SetSelection(IconOption *option) override;
    void Scroll(eScrollDir dir) override;
    void ScrollWrapped(eScrollDir dir) override;
    virtual void AddInitialBookEnds();
    // index counts real options from 1 (0: the first); called once every option is added.
    virtual void SetInitialPos(int index);
    using IconPanel::SetInitialPos;

    // The scale of an icon centred at x: 1 within 1.5 units of the centre, falling to 0 at the
    // band's edges, 0 outside.
    float Scale(float x) const;
    void PositionOption(IconOption *option);
    void UpdateArrows();

    void DelayUpdate(bool delay) { bDelayUpdate = delay; }
    void SetAllowFade(bool allow) { bAllowColorAnim = allow; }
    void StartFadeIn()
    {
        fCurFadeTime = 0.0f;
        bFadingIn = true;
        bFadingOut = false;
    }
    void StartFadeOut()
    {
        fCurFadeTime = fMaxFadeTime;
        bFadingIn = false;
        bFadingOut = true;
    }
    void SetIdleColor(uint32_t color) { IdleColor = color; }
    void SetFadeColor(uint32_t color) { FadeColor = color; }
    FEScrollBar *GetScrollBar() { return &ScrollBar; }
    bool IsInitialized() const { return bInitialized; }
    void SetInitialized(bool on) { bInitialized = on; }
    int CountElements() const { return Options.CountElements(); }
    bool IsEmpty() const { return Options.IsEmpty(); }

    IconOption *HeadBookEnd = nullptr;
    IconOption *TailBookEnd = nullptr;
    FEScrollBar ScrollBar;
    tCubic1D AnimateCubic;
    eScrollerAlignment AlignmentToSelected = eSA_MIDDLE;
    int iNumBookEnds = 4;
    int iNumVisible = 0;
    int iCurSelectedIndex = 1;
    float fWidth;
    float fHeight = 0.0f;
    float fXCenter = 0.0f;
    float fYCenter = 0.0f;
    float fPulseState = 0.0f;
    float fCurrentAddPos = 0.0f;
    float fCurFadeTime = 0.0f;
    float fMaxFadeTime = 9.0f; // frames
    bool bAllowColorAnim = true;
    bool bFadingIn = false;
    bool bFadingOut = false;
    bool bInitialized = false;
    bool bDelayUpdate = false;
    uint32_t IdleColor = 0xFFFFFFFF;
    uint32_t FadeColor = 0x00FFFFFF;

  private:
    // The entry after the book-ends that lead the row (the first real option), or the end.
    IconOption *FirstReal() const;
    IconOption *LastReal() const;
    // Adds the book-ends of one end; the first one added, or null when no image was left.
    IconOption *AddBookEnds();
    IconOption *Step(IconOption *from, eScrollDir dir, bool wrapped) const;
};

class IconScrollerMenu : public MenuScreen
{
  public:
    static constexpr uint32_t kIconTitle = 0x5E7B09C9;       // "ICON_TITLE"
    static constexpr uint32_t kIconTitleShadow = 0x0DFB7A2E; // "ICON_TITLE_SHADOW"
    static constexpr uint32_t kTutorialGroup = 0x9C7D33FF;   // "TUTORIAL_GROUP"
    static constexpr uint32_t kTutorialPrompt = 0x99344537;

    explicit IconScrollerMenu(ScreenConstructorData *data);
    ~IconScrollerMenu() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    virtual void RefreshHeader();
    virtual void Setup() = 0;

    // The carousel's AddOption; the placed image's texture becomes the option's Item.
    FEImage *AddOption(IconOption *option);
    // AddOption for an option that brings its own icon: the placed image shows the option's Item
    // in place of the package's texture (menus whose package images are blank placeholders).
    FEImage *AddOptionWithIcon(IconOption *option);
    void StorePrevNotification(uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2);
    void DelayFadeIn() { bFadeInIconsImmediately = false; }
    void SetInitialOption(int index) { Options.SetInitialPos(index); }
    void StartInput() { Options.SetReactToInput(true); }
    void StopInput() { Options.SetReactToInput(false); }

    IconScroller Options;
    bool bWasLeftMouseDown = false;
    bool bFadeInIconsImmediately = true;
    FEString *pOptionName = nullptr;
    FEString *pOptionNameShadow = nullptr;
    // Looked up by name hash 0, which names no object: the menus show no option description.
    FEString *pOptionDesc = nullptr;
    uint32_t PrevButtonMessage = 0;
    FEObject *PrevButtonObj = nullptr;
    uint32_t PrevParam1 = 0;
    uint32_t PrevParam2 = 0;

  private:
    void PlayTutorial();
};
