#pragma once
// The screen behind every option list: an ordered list of widgets (owned), each bound to the next
// numbered row of objects of the package ("OPTION_NAME_1", "OPTION_DATA_1", ...), a cursor on the
// current widget, at most iMaxWidgetsOnScreen rows shown with a scroll bar, pad messages routed to
// the current widget, and text entry on input rows through the on-screen keyboard. The layout
// comes from the package's "TITLE_MASTER" and "DATA_MASTER". Derived screens build their widgets
// in Setup(). Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "ui/fe_scroll_bar.h"
#include "ui/fe_widget.h"
#include "ui/menu_screen.h"
#include "ui/scroll_dir.h"

#include <cstdint>

struct FEObject;
struct FEImage;
struct FEString;

constexpr uint32_t FE_MSG_TEXT_ENTRY_REQUESTED = 0x81017864;
constexpr uint32_t FE_MSG_WIDGETS_REFRESH = 0x92B703B5;
constexpr uint32_t FE_MSG_WIDGETS_REBUILD = 0xAF0BBD92;
// The time after one text entry ends before the next may open.
constexpr float g_KBDelaySeconds = 0.75f;

class UIWidgetMenu : public MenuScreen
{
  public:
    explicit UIWidgetMenu(ScreenConstructorData *sd);
    ~UIWidgetMenu() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    virtual void Setup() {}

    // Each binds the widget to the next row and appends it; returns the row's 1-based index.
    int AddButtonOption(FEButtonWidget *widget);
    int AddToggleOption(FEToggleWidget *widget, bool unused = false);
    int AddSliderOption(FESliderWidget *widget, bool unused = false);

    // 1-based; 0 or past the end gives null.
    FEWidget *GetWidget(unsigned int index);
    // 1-based; 0 when the widget is not in the menu (or null).
    unsigned int GetWidgetIndex(FEWidget *widget) const;
    unsigned int GetNumWidgets() const { return iIndexToAdd - 1; }
    FEWidget *GetCurrentOption() const { return pCurrentOption; }
    FEWidget *GetViewTop() const { return pViewTop; }
    FEInputWidget *GetCurrentInputWidget() const;
    void SetWidgetStartPos(const bVector2 &v) { vWidgetStartPos = v; }
    void SetWidgetStartX(float x) { vWidgetStartPos.x = x; }
    void SetWidgetStartY(float y) { vWidgetStartPos.y = y; }
    void SetScrollWrapped(bool wrapped) { bScrollWrapped = wrapped; }
    void SetMaxWidgetsOnScreen(unsigned int n) { iMaxWidgetsOnScreen = n; }

    // The object named prefix + iIndexToAdd; the image form falls back to prefix + "0".
    FEString *GetCurrentFEString(const char *prefix);
    FEObject *GetCurrentFEObject(const char *prefix);
    FEImage *GetCurrentFEImage(const char *prefix);

    void SetInitialOption(int index);
    void SetOption(FEWidget *widget);
    void Scroll(eScrollDir dir);
    void ScrollWrapped(eScrollDir dir);
    void SyncViewToSelection();
    void Reposition();
    void Reset();
    void UpdateCursorPos();
    void ClearWidgets();
    void RefreshWidgets();
    void IncrementStartPos();
    void SetInitialPositions();
    void StorePrevNotification(uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2);

  protected:
    void Append(FEWidget *widget);
    // The row's top-left, data column, sizes and arrows, copied to a stat widget.
    void BindStatRow(FEToggleWidget *widget, unsigned int n);
    // The widget after the row's objects are bound: shown, drawn and placed.
    void Present(FEWidget *widget);
    static float ArrowRowWidth(const FEToggleWidget *widget);
    FEWidget *First() const;
    FEWidget *Last() const;
    FEWidget *Next(FEWidget *widget) const;
    FEWidget *Prev(FEWidget *widget) const;
    void ActOnCurrent(uint32_t msg);
    // Step 3 of both walks: the view top and the current widget take their new values.
    void FinishScroll(FEWidget *viewTop, FEWidget *result);
    void UpdateScrollBar();
    void MoveOntoDone();
    void BeginTextEntry();
    void AcceptTextEntry(uint32_t msg);

  public:
    bTList<FEWidget> Options;
    FEWidget *pCurrentOption = nullptr;
    FEWidget *pViewTop = nullptr;
    FEObject *pTitleMaster = nullptr;
    FEObject *pDataMaster = nullptr;
    FEObject *pPrevButtonObj = nullptr;
    FEString *pDoneText = nullptr;
    FEObject *pDone = nullptr;
    FEObject *pCursor = nullptr;
    FEScrollBar ScrollBar;
    const char *pTitleName = "OPTION_NAME_";
    const char *pDataName = "OPTION_DATA_";
    const char *pDataImageName = "OPTION_IMAGE_";
    const char *pBackingName = "OPTION_BACKING_";
    const char *pLeftArrowName = "LEFT_ARROW_";
    const char *pRightArrowName = "RIGHT_ARROW_";
    const char *pSliderName = "SLIDER_";
    bVector2 vWidgetStartPos{0.0f, 0.0f};
    bVector2 vLastWidgetPos{0.0f, 0.0f};
    bVector2 vWidgetSize{0.0f, 0.0f};
    bVector2 vMaxTitleSize{175.0f, 24.0f};
    bVector2 vMaxDataSize{175.0f, 24.0f};
    bVector2 vDataPos{0.0f, 0.0f};
    bVector2 vWidgetSpacing{4.0f, 0.0f};
    unsigned int iIndexToAdd = 1;
    unsigned int iLastSelectedIndex = 1;
    unsigned int iMaxWidgetsOnScreen = 7;
    uint32_t iPrevButtonMessage = 0;
    uint32_t iPrevParam1 = 0;
    uint32_t iPrevParam2 = 0;
    bool bScrollWrapped = true;
    bool bCurrentOptionSet = false;
    bool bHasScrollBar = true;
    bool bViewNeedsSync = false;
    bool bAllowScroll = true;
};
