#pragma once
// What the customisation screens share: the messages they pass, the heat meter of their headers
// (a multiplier image and ten LEDs over one band of heat), the header display of an item screen
// (title, status icons, prices or markers, heat), the category menu base and the item menu base.
// The screens read and change the visit only through gCarCustomizeManager. Main thread only.
#include "main/timer.h"
#include "ui/icon_scroller.h"

#include <cstddef>
#include <cstdint>

struct CarPart;

struct FEImage;
struct FEObject;
class SelectablePart;

// Customisation messages (bStringHash of their names).
constexpr uint32_t FEMSG_ADD_TO_CART = 0x91dfdf84;
constexpr uint32_t FEMSG_ICON_START = 0x5e6ea975;
constexpr uint32_t FEMSG_EXIT_PURCHASE = 0x1720b124;
constexpr uint32_t FEMSG_EXIT_NO_PURCHASE = 0x7a318ee0;
constexpr uint32_t FEMSG_FROM_CART = 0xcf91aacd;
constexpr uint32_t FEMSG_BACK_OUT = 0x5a928018;
constexpr uint32_t FEMSG_MAX_OUT_PERFORMANCE = 0x6820e23e;
constexpr uint32_t kCustomizePadAccept = 0x406415e3;
constexpr uint32_t kCustomizePadBack = 0x911ab364;
constexpr uint32_t kCustomizePadStart = 0xb5af2461;
constexpr uint32_t kCustomizePadLeft = 0x9120409e;
constexpr uint32_t kCustomizePadRight = 0xb5971bf1;
constexpr uint32_t kCustomizePadButton0 = 0xc519bfbf;
constexpr uint32_t kCustomizeExitComplete = 0xe1fde1d1;
constexpr uint32_t kCustomizeActivate = 0x0c407210;
constexpr uint32_t kCustomizePackageReady = 0x35f8620b;
constexpr uint32_t kCustomizeReactAgain = 0xb4edeb6d;

// The packages the customisation screens switch to: the main screen names the front-room or
// back-room twins as the rooms change; these are the front-room names it starts from.
extern const char *g_pCustomizeMainPkg;
extern const char *g_pCustomizeSubPkg;
extern const char *g_pCustomizeSubTopPkg;
extern const char *g_pCustomizePartsPkg;
extern const char *g_pCustomizeHudPkg;
extern const char *g_pCustomizeHudColorPkg;
extern const char *g_pCustomizeSpoilerPkg;
extern const char *g_pCustomizeRimsPkg;
extern const char *g_pCustomizePaintPkg;
extern const char *g_pCustomizeDecalsPkg;
extern const char *g_pCustomizePerfPkg;
extern const char *g_pCustomizeShoppingCartPkg;
// Names the twins of the room (the cart's is the quick race's outside the career).
void SetScreenNames(bool backRoom);

enum eCustomizeMeterConstants
{
    CM_STAGE_1 = 0,
    CM_STAGE_5 = 4,
    NUM_SLIDER_STAGES = 5,
    NUM_STAGE_SEGMENTS = 10,
};

// The heat meter: one band of 1.0 heat shown as ten LEDs of 0.1, the band's number on the
// multiplier image.
class CustomizeMeter
{
  public:
    // What an LED shows.
    enum eLed
    {
        LED_OFF = 0,
        LED_ON = 1,
        LED_ON_UNTIL_PURCHASE = 2, // on now, off once the cart is bought
    };
    static constexpr uint32_t kScriptOff = 0x0000ccfa;
    static constexpr uint32_t kScriptOn = 0x0000063c;
    static constexpr uint32_t kScriptOnUntilPurchase = 0x0013ff6c;
    static constexpr uint32_t kScriptZoom = 0x00209c24;
    static constexpr float kLevelTolerance = 0.0005f;

    virtual ~CustomizeMeter() = default;

    void Init(const char *package, const char *name, float min, float max, float current, float preview);
    void SetCurrent(float v);
    void SetPreview(float v);
    void SetVisibility(bool visible);
    void Draw();

    // The band the preview falls in: multiplier 1..5 and the band's base heat.
    static void GetBand(float min, float preview, int &multiplier, float &base);
    // LED k (0..9) of the band at base.
    static eLed GetLed(int k, float base, float current, float preview);

    float Min = 0.0f;
    float Max = 0.0f;
    float Current = 0.0f;
    float Preview = 0.0f;
    float PreviousPreview = 0.0f;
    int NumStages = NUM_SLIDER_STAGES;
    FEImage *pMultiplier = nullptr;
    FEImage *pMultiplierZoom = nullptr;
    FEImage *pBases[NUM_STAGE_SEGMENTS] = {};
    FEObject *pMeterGroup = nullptr;
};

// Opens the showcase on the tuning car; it switches back to fromPackage with fromArgs when it
// closes, and the screen finds its highlighted entry again from fromIndex.
void OpenCustomizeShowcase(const char *fromPackage, int fromArgs, int fromIndex);

// Lower-cases ASCII A to Z of a title, unless the language keeps its capitals (German, Finnish).
void CustomizeTitleCase(char *title, int language);

// A rim part's name without the size at its end ("_17_IN" style), which the screens show apart;
// empty for no part or no name.
void RimNameWithoutSize(const CarPart *part, char *out, size_t size);

// The header of an item screen: title, status icons, prices or markers, and the heat meter.
class CustomizationScreenHelper
{
  public:
    explicit CustomizationScreenHelper(const char *packageName);
    virtual ~CustomizationScreenHelper() = default;

    void DrawTitle();
    void SetCareerStatusIcon(int state);
    void SetPlayerCarStatusIcon(int state);
    void SetCashVisibility(bool visible);
    void SetUnlockOverlayState(bool show, uint32_t label);
    void SetPartStatus(SelectablePart *part, uint32_t unlockLabel, int index, int count);
    void SetCareerStuff(SelectablePart *part, int category, int tradeInValue);
    void FlashStatusIcon(int state, bool playSound);

    const char *pPackageName;
    uint32_t TitleHash = 0;
    bool bUnlockOverlayShowing = false;
    bool bInitComplete = false;
    CustomizeMeter HeatMeter;
};

// A horizontal icon menu of customisation categories.
class CustomizeCategoryScreen : public IconScrollerMenu
{
  public:
    explicit CustomizeCategoryScreen(ScreenConstructorData *sd);
    ~CustomizeCategoryScreen() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override {}

    // The new option's index, or -1 when the back room hides a category locked for it.
    int AddCustomOption(const char *package, uint32_t iconTexture, uint32_t nameLabel, int category);

    bool bBackingOut = false;
    const char *BackToPkg = nullptr;
    int Category;
    int FromCategory;
    CustomizeMeter HeatMeter;
};

// One category icon of a category menu.
class CustomizeMainOption : public IconOption
{
  public:
    CustomizeMainOption(const char *toPkg, uint32_t texture, uint32_t nameLabel, unsigned int category);
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
    virtual bool IsStockOption() const { return false; }

    const char *ToPkg;
    unsigned int Category; // the target in the low half, the menu's own category in the high
    int UnlockStatus;      // eCustomizePartState game state
};

// The stock choice of a menu of brands or groups: it puts the slot's stock part (owned) in the
// cart at once instead of opening a package.
class SetStockPartOption : public CustomizeMainOption
{
  public:
    SetStockPartOption(SelectablePart *stockPart, uint32_t texture, uint32_t nameLabel, unsigned int category);
    ~SetStockPartOption() override;
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
    bool IsStockOption() const override { return true; }

    SelectablePart *StockPart;
};

// A horizontal icon menu of selectable parts.
class CustomizationScreen : public IconScrollerMenu
{
  public:
    static constexpr float kRefreshRestSeconds = 0.3f;

    explicit CustomizationScreen(ScreenConstructorData *sd);
    ~CustomizationScreen() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override = 0;
    virtual SelectablePart *GetSelectedPart();
    virtual SelectablePart *FindInCartPart();
    virtual IconOption *FindMatchingOption(SelectablePart *part);

    // Takes ownership of part.
    void AddPartOption(SelectablePart *part, uint32_t iconTexture, uint32_t nameLabel, uint32_t descLabel,
                       uint32_t unlockLabel, bool locked);

    int Category;
    int FromCategory;
    IconOption *pReplacingOption = nullptr;
    CustomizationScreenHelper DisplayHelper;
    bool bNeedsRefresh = false;
    Timer ScrollTime;

  private:
    void AcceptHighlighted();
    void AddHighlightedToCart();
};

// One part icon of an item menu; owns its part.
class CustomizePartOption : public IconOption
{
  public:
    CustomizePartOption(SelectablePart *part, uint32_t texture, uint32_t nameLabel, uint32_t descLabel,
                        uint32_t unlockLabel);
    ~CustomizePartOption() override;
    // The screen handles the accept message.
    void React(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    SelectablePart *ThePart;
    uint32_t UnlockBlurb;
};

// The part option an icon of an item menu is; null for the row's book-ends and for none.
CustomizePartOption *AsPartOption(IconOption *option);

// Helpers of the item screens.
// The in-cart mark stays only on a part the cart still holds (after the cart was backed out of).
void ClearStaleCartMark(CustomizationScreen &screen);
// Switches the customisation to package with the argument target | (from << 16).
void CustomizeSwitchTo(const char *package, unsigned int args);
// The entry the showcase parked (Showcase::FromIndex, then cleared), else fallback.
int TakeShowcaseIndex(int fallback);
// The trigger button images of a screen with filters.
void SetCustomizeTriggerButtons(const char *package);
