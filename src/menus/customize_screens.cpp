// The customisation screen framework: heat meter, header display, the category and item menus.
#include "menus/customize_screens.h"

#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "cars/car_info.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/customize_shopping_cart.h"
#include "menus/garage_main_screen.h"
#include "menus/showcase.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Supplies the shared behaviour of the customisation menus: package names, the heat meter, the
// header display, the category menu and the item menu that concrete screens derive from. A
// category option queues a switch to its package with a packed pair of target and origin category,
// which the next screen unpacks in its constructor. In an item menu, accepting a part checks its
// state and queues a message, and handling that message puts the part in the cart and updates the
// marks. Header refreshes read the highlighted option, the cart and the career profile. The
// Showcase fields carry the way back through the showcase.
const char *g_pCustomizeMainPkg = "CustomizeMain.fng";
const char *g_pCustomizeSubPkg = "CustomizeCategory.fng";
const char *g_pCustomizeSubTopPkg = "CustomizeGenericTop.fng";
const char *g_pCustomizePartsPkg = "CustomizeParts.fng";
const char *g_pCustomizeHudPkg = "CustomHUD.fng";
const char *g_pCustomizeHudColorPkg = "CustomHUDColor.fng";
const char *g_pCustomizeSpoilerPkg = "Spoilers.fng";
const char *g_pCustomizeRimsPkg = "Rims.fng";
const char *g_pCustomizePaintPkg = "Paint.fng";
const char *g_pCustomizeDecalsPkg = "Decals.fng";
const char *g_pCustomizePerfPkg = "CustomizePerformance.fng";
const char *g_pCustomizeShoppingCartPkg = "ShoppingCart.fng";

namespace
{
constexpr uint32_t kMeterMultiplier = 0x5ffee1d8;
constexpr uint32_t kMeterMultiplierZoom = 0xe637955c;
constexpr uint32_t kMeterGroup = 0xf2492598;
constexpr uint32_t kTitle = 0xb71b576d;
constexpr uint32_t kCareerIcon = 0xcffb7033;
constexpr uint32_t kCareerIconLockedTexture = 0xf0574bb2;
// Has the same value as kCareerIcon, but that one names the object and this one the texture put on
// it.
constexpr uint32_t kCareerIconNewTexture = 0xcffb7033;
constexpr uint32_t kPlayerIcon = 0xd0582feb;
constexpr uint32_t kPlayerIconInstalledTexture = 0x696ae039;
constexpr uint32_t kPlayerIconInCartTexture = 0x1a777e25;
constexpr uint32_t kCash = 0x8d1559a4;
constexpr uint32_t kUnlockText = 0xa6298e25;
constexpr uint32_t kUnlockOverlay = 0xebc3e6b7;
constexpr uint32_t kNumber = 0x6f25a248;
constexpr uint32_t kPositionCounter = 0xb2037bdc;
constexpr uint32_t kCareerOnly1 = 0x24c6bfad;
constexpr uint32_t kCareerOnly2 = 0xea903012;
constexpr uint32_t kMarkerName = 0x63ca8308;
constexpr uint32_t kMarkerCost = 0x23d918fe;
constexpr uint32_t kMarkersOwned = 0x83e3cd39;
constexpr uint32_t kPartPrice = 0xdbb80edd;
constexpr uint32_t kCareerCash = 0xc60adcfd;
constexpr uint32_t kCartTotal = 0x7a6d2f71;
constexpr uint32_t kTradeIn = 0xa91eda8a;
constexpr uint32_t kScriptHide = 0x0016a259;
constexpr uint32_t kScriptAppear = 0x5079c8f8;
constexpr uint32_t kScriptLeave = 0x033113ac;
constexpr uint32_t kScriptFlash = 0x0280164f;
constexpr int kMaxTitleLength = 63;

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

// The script is optional: an icon without it still becomes visible with its texture. The cast
// requires that the object passed in is an image.
void ShowIconWith(FEObject *icon, uint32_t texture, uint32_t script)
{
    if (icon == nullptr)
        return;
    FEngSetVisible(icon);
    FEngSetTextureHash(static_cast<FEImage *>(icon), texture);
    if (FEngGetScript(icon, script) != nullptr)
        FEngSetScript(icon, script, true);
}

void SetGarageCategory(int category)
{
    if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
        garage->SetCustomizationCategory(category);
}

// The showcase presents the tuning car and switches back to the recorded screen when it closes.
void OpenShowcase(const char *fromPackage, int fromArgs, int fromIndex)
{
    // The way back is recorded before the switch is queued. An index of 0 means no position to
    // restore, as TakeShowcaseIndex reads it.
    Showcase::FromPackage = fromPackage;
    Showcase::FromArgs = fromArgs;
    Showcase::FromIndex = fromIndex;
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageSwitch("Showcase.fng",
                                         reinterpret_cast<intptr_t>(gCarCustomizeManager.GetTuningCar()), 0, false);
}

void PlayWrongSound()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->PlayUISoundFX(UISND_COMMON_WRONG);
}
} // namespace

// Points the package names at the back room or the normal set. Screens read these pointers when
// they queue a switch, so the call has to come before the switch it should affect. The main
// package has one name for both.
void SetScreenNames(bool backRoom)
{
    g_pCustomizeSubPkg = backRoom ? "CustomizeCategory_BACKROOM.fng" : "CustomizeCategory.fng";
    g_pCustomizeSubTopPkg = backRoom ? "CustomizeGenericTop_BACKROOM.fng" : "CustomizeGenericTop.fng";
    g_pCustomizePartsPkg = backRoom ? "CustomizeParts_BACKROOM.fng" : "CustomizeParts.fng";
    g_pCustomizeHudPkg = backRoom ? "CustomHUD_BACKROOM.fng" : "CustomHUD.fng";
    g_pCustomizeHudColorPkg = backRoom ? "CustomHUDColor_BACKROOM.fng" : "CustomHUDColor.fng";
    g_pCustomizeSpoilerPkg = backRoom ? "Spoilers_BACKROOM.fng" : "Spoilers.fng";
    g_pCustomizeRimsPkg = backRoom ? "Rims_BACKROOM.fng" : "Rims.fng";
    g_pCustomizePaintPkg = backRoom ? "Paint_BACKROOM.fng" : "Paint.fng";
    g_pCustomizeDecalsPkg = backRoom ? "Decals_BACKROOM.fng" : "Decals.fng";
    g_pCustomizePerfPkg = backRoom ? "CustomizePerformance_BACKROOM.fng" : "CustomizePerformance.fng";
    // The cart has three packages: back room, career and outside career.
    if (backRoom)
        g_pCustomizeShoppingCartPkg = "ShoppingCart_BACKROOM.fng";
    else
        g_pCustomizeShoppingCartPkg = CarCustomizeManager::IsCareerMode() ? "ShoppingCart.fng" : "ShoppingCart_QR.fng";
}

void OpenCustomizeShowcase(const char *fromPackage, int fromArgs, int fromIndex)
{
    OpenShowcase(fromPackage, fromArgs, fromIndex);
}

// ---- Heat meter ----

void CustomizeMeter::Init(const char *package, const char *, float min, float max, float current, float preview)
{
    // The range has to be set first, because SetCurrent and SetPreview clamp to it.
    Min = min;
    Max = max;
    SetCurrent(current);
    SetPreview(preview);
    pMultiplier = FEngFindImage(package, kMeterMultiplier);
    pMultiplierZoom = FEngFindImage(package, kMeterMultiplierZoom);
    pMeterGroup = FEngFindObject(package, kMeterGroup);
    // The segment objects are numbered from 1 while the array starts at 0: pBases[0] is
    // HEAT_BASE_LED_1.
    for (int i = 0; i < NUM_STAGE_SEGMENTS; ++i)
        pBases[i] = FEngFindImage(package, FEngHashString("HEAT_BASE_LED_%d", i + 1));
}

void CustomizeMeter::SetCurrent(float v)
{
    // With a range of 1 to 5, a heat of 5.7 is held at 5.0 and 0.4 is raised to 1.0.
    Current = v < Min ? Min : (v > Max ? Max : v);
}

void CustomizeMeter::SetPreview(float v)
{
    // The old preview is saved before it is overwritten; Draw compares the two to tell whether the
    // multiplier should zoom.
    PreviousPreview = Preview;
    Preview = v < Min ? Min : (v > Max ? Max : v);
}

void CustomizeMeter::SetVisibility(bool visible)
{
    if (pMeterGroup == nullptr)
        return;
    if (visible)
        FEngSetVisible(pMeterGroup);
    else
        FEngSetInvisible(pMeterGroup);
}

// Finds the whole step of heat that holds the preview. With min 1.0 and preview 3.4, base moves
// 1.0, 2.0, 3.0 and stops because only 0.4 is left, giving multiplier 3. A preview equal to min
// gives multiplier 1.
void CustomizeMeter::GetBand(float min, float preview, int &multiplier, float &base)
{
    multiplier = 1;
    base = min;
    while (preview - base >= 1.0f)
    {
        base += 1.0f;
        ++multiplier;
    }
    // Keeps the number used for the HEAT_X texture name within the stages there are.
    if (multiplier > NUM_SLIDER_STAGES)
        multiplier = NUM_SLIDER_STAGES;
}

// Each segment stands for a tenth above the base. With base 3.0, current 3.5 and preview 3.2, the
// segment at 3.1 is on, the one at 3.3 is on only until purchase because the previewed heat no
// longer reaches it, and the one at 3.5 is off. Heat that a part would add is not lit, since any
// level from current upwards is off.
CustomizeMeter::eLed CustomizeMeter::GetLed(int k, float base, float current, float preview)
{
    const float level = base + 0.1f * static_cast<float>(k);
    // The tolerance makes a level that equals the current heat count as reached even when the
    // float sum lands slightly below it.
    if (level + kLevelTolerance >= current)
        return LED_OFF;
    return level < preview ? LED_ON : LED_ON_UNTIL_PURCHASE;
}

void CustomizeMeter::Draw()
{
    int multiplier = 1;
    float base = Min;
    GetBand(Min, Preview, multiplier, base);
    const uint32_t texture = FEngHashString("HEAT_X%d", multiplier);
    FEngSetTextureHash(pMultiplier, texture);
    FEngSetTextureHash(pMultiplierZoom, texture);
    // The zoom plays only when the last SetPreview changed the value, so a plain redraw does not
    // restart it.
    if (Preview != PreviousPreview && pMultiplierZoom != nullptr)
        FEngSetScript(pMultiplierZoom, kScriptZoom, true);
    // Indexed by the eLed value, so the order here must match the enum.
    static const uint32_t kScripts[] = {kScriptOff, kScriptOn, kScriptOnUntilPurchase};
    for (int k = NUM_STAGE_SEGMENTS - 1; k >= 0; --k)
        if (pBases[k] != nullptr)
            FEngSetScript(pBases[k], kScripts[GetLed(k, base, Current, Preview)], true);
}

// ---- Header display ----

constexpr size_t kRimSizeSuffix = 6; // "_17_IN"

void RimNameWithoutSize(const CarPart *part, char *out, size_t size)
{
    if (out == nullptr || size == 0)
        return;
    // A null part or a part without a name ends up as an empty string.
    const char *name = part != nullptr ? part->GetName() : nullptr;
    std::snprintf(out, size, "%s", name != nullptr ? name : "");
    const size_t length = std::strlen(out);
    // "ABC_17_IN" has 9 characters, so it is cut at 3 and leaves "ABC". A name of six characters
    // or fewer becomes empty, which also keeps the subtraction from going below zero.
    out[length > kRimSizeSuffix ? length - kRimSizeSuffix : 0] = '\0';
}

// Lowers the letters A to Z in place and leaves other bytes, such as accented letters, as they
// are. German and Finnish titles are not touched.
void CustomizeTitleCase(char *title, int language)
{
    if (title == nullptr || language == eLANGUAGE_GERMAN || language == eLANGUAGE_FINNISH)
        return;
    for (char *c = title; *c != '\0'; ++c)
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
}

CustomizationScreenHelper::CustomizationScreenHelper(const char *packageName) : pPackageName(packageName)
{
    HeatMeter.Init(packageName, "HEAT_METER", 1.0f, 5.0f, M().GetActualHeat(), M().GetCartHeat());
}

// Reads TitleHash on each call, so a screen has to set it before its first header refresh.
void CustomizationScreenHelper::DrawTitle()
{
    char title[kMaxTitleLength + 1];
    GetLocalizedString(title, sizeof(title), TitleHash);
    CustomizeTitleCase(title, GetCurrentLanguage());
    FEPrintf(pPackageName, static_cast<int>(kTitle), "%s", title);
}

void CustomizationScreenHelper::SetCareerStatusIcon(int state)
{
    FEObject *icon = FEngFindObject(pPackageName, kCareerIcon);
    if (state == CPS_LOCKED)
        ShowIconWith(icon, kCareerIconLockedTexture, kScriptAppear);
    else if (state == CPS_NEW)
        ShowIconWith(icon, kCareerIconNewTexture, kScriptFlash);
    else if (icon != nullptr)
        FEngSetScript(icon, kScriptHide, true);
}

void CustomizationScreenHelper::SetPlayerCarStatusIcon(int state)
{
    FEObject *icon = FEngFindObject(pPackageName, kPlayerIcon);
    if (icon == nullptr)
        return;
    // One icon serves both states through its texture. Any other value, such as the 0 that
    // SetPartStatus passes, hides it.
    if (state == CPS_INSTALLED || state == CPS_IN_CART)
    {
        FEngSetVisible(icon);
        FEngSetTextureHash(static_cast<FEImage *>(icon),
                           state == CPS_INSTALLED ? kPlayerIconInstalledTexture : kPlayerIconInCartTexture);
    }
    else
        FEngSetInvisible(icon);
}

void CustomizationScreenHelper::SetCashVisibility(bool visible)
{
    if (FEObject *cash = FEngFindObject(pPackageName, kCash))
        visible ? FEngSetVisible(cash) : FEngSetInvisible(cash);
}

void CustomizationScreenHelper::SetUnlockOverlayState(bool show, uint32_t label)
{
    // Remembered so that SetPartStatus plays the leave script only when the overlay is up.
    bUnlockOverlayShowing = show;
    if (show)
    {
        FEngSetLanguageHash(pPackageName, kUnlockText, label);
        FEngSetScript(pPackageName, kUnlockOverlay, kScriptAppear, true);
    }
    else
        FEngSetScript(pPackageName, kUnlockOverlay, kScriptLeave, true);
}

// Draws the icons, the unlock overlay and the position counter for the highlighted option. The
// counter is written even without a part, while the icons then keep their last state.
void CustomizationScreenHelper::SetPartStatus(SelectablePart *part, uint32_t unlockLabel, int index, int count)
{
    if (part != nullptr)
    {
        // Installed takes precedence over in the cart when both marks are set.
        SetPlayerCarStatusIcon(part->IsInstalled() ? CPS_INSTALLED : (part->IsInCart() ? CPS_IN_CART : 0));
        // A locked part without an unlock label takes the other branch and shows no lock.
        if (part->IsLocked() && unlockLabel != 0)
        {
            // Before the package is ready only the lock icon is set. The ready message turns the
            // flag on and refreshes again, and the overlay appears then.
            if (bInitComplete)
                SetUnlockOverlayState(true, unlockLabel);
            SetCareerStatusIcon(CPS_LOCKED);
        }
        else
        {
            if (bUnlockOverlayShowing)
                SetUnlockOverlayState(false, 0);
            SetCareerStatusIcon(part->IsNew() ? CPS_NEW : CPS_AVAILABLE);
        }
    }
    FEPrintf(pPackageName, static_cast<int>(kNumber), "%$d", index);
    FEPrintf(pPackageName, static_cast<int>(kPositionCounter), "%$d", count);
}

void CustomizationScreenHelper::SetCareerStuff(SelectablePart *part, int category, int tradeInValue)
{
    // Outside career there is no money or heat to show, so those objects are hidden and none of
    // the career values are read.
    if (!CarCustomizeManager::IsCareerMode())
    {
        SetCareerStatusIcon(CPS_AVAILABLE);
        SetCashVisibility(false);
        HeatMeter.SetVisibility(false);
        for (uint32_t hidden : {kCareerOnly1, kCareerOnly2})
            if (FEObject *object = FEngFindObject(pPackageName, hidden))
                FEngSetInvisible(object);
        return;
    }
    // In the back room a part costs one marker, so the marker name, cost and count take the place
    // of the prices.
    if (CustomizeIsInBackRoom())
    {
        FEngSetLanguageHash(pPackageName, kMarkerName, GetMarkerNameFromCategory(category));
        FEPrintf(pPackageName, static_cast<int>(kMarkerCost), "%d", 1);
        FEPrintf(pPackageName, static_cast<int>(kMarkersOwned), "%d", GetNumMarkersFromCategory(category));
    }
    else
    {
        // Without a highlighted part the price comes from the temporary coloured part, and -1 is
        // printed when there is none either.
        const SelectablePart *priced = part != nullptr ? part : M().GetTempColoredPart();
        FEPrintf(pPackageName, static_cast<int>(kPartPrice), "%$d", priced != nullptr ? priced->GetPrice() : -1);
        const CareerSettings *career =
            FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
        FEPrintf(pPackageName, static_cast<int>(kCareerCash), "%$d",
                 career != nullptr ? static_cast<int>(career->GetCash()) : 0);
        FEPrintf(pPackageName, static_cast<int>(kCartTotal), "%$d", M().GetCartTotal(CCT_TOTAL));
        FEPrintf(pPackageName, static_cast<int>(kTradeIn), "%$d", tradeInValue);
    }
    HeatMeter.SetCurrent(M().GetActualHeat());
    // The preview depends on the highlighted part, so the meter has to be set again at each
    // refresh.
    HeatMeter.SetPreview(M().GetPreviewHeat(part));
    HeatMeter.Draw();
}

// Replays the flash on an icon that SetPartStatus has already set up; texture and visibility are
// not changed here.
void CustomizationScreenHelper::FlashStatusIcon(int state, bool playSound)
{
    if (state == CPS_LOCKED)
        FEngSetScript(pPackageName, kCareerIcon, kScriptFlash, true);
    else if (state == CPS_INSTALLED || state == CPS_IN_CART)
        FEngSetScript(pPackageName, kPlayerIcon, kScriptFlash, true);
    if (playSound)
        PlayWrongSound();
}

// ---- Category menu ----

CustomizeMainOption::CustomizeMainOption(const char *toPkg, uint32_t texture, uint32_t nameLabel, unsigned int category)
    : IconOption(texture, nameLabel, 0), ToPkg(toPkg), Category(category), UnlockStatus(CPS_AVAILABLE)
{
}

void CustomizeMainOption::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    // Category holds the packed target and origin pair, not a plain category, and is passed on
    // whole as the next screen's argument.
    if (msg == kCustomizeActivate && cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageSwitch(ToPkg, static_cast<intptr_t>(Category), 0, false);
}

SetStockPartOption::SetStockPartOption(SelectablePart *stockPart, uint32_t texture, uint32_t nameLabel,
                                       unsigned int category)
    : CustomizeMainOption(nullptr, texture, nameLabel, category), StockPart(stockPart)
{
    bReactImmediately = true;
}

// The option owns its stock part, which therefore lives as long as the option does.
SetStockPartOption::~SetStockPartOption()
{
    delete StockPart;
}

// Replaces the package switch of the base option, which is why the constructor can pass a null
// package. A stock part that is already installed is left alone.
void SetStockPartOption::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg != kCustomizeActivate || StockPart == nullptr || StockPart->IsInstalled())
        return;
    M().AddToCart(StockPart);
    StockPart->SetInCart();
}

CustomizeCategoryScreen::CustomizeCategoryScreen(ScreenConstructorData *sd)
    : IconScrollerMenu(sd), Category(GetCustomizeToCategory(static_cast<unsigned int>(sd->Arg))),
      FromCategory(GetCustomizeFromCategory(static_cast<unsigned int>(sd->Arg)))
{
    // The back room's top menu has no category of its own, so the garage view stays as it is.
    if (!(Category == CC_NO_CATEGORY && CustomizeIsInBackRoom()))
        SetGarageCategory(Category);
    HeatMeter.Init(GetPackageName(), "HEAT_METER", 1.0f, 5.0f, M().GetActualHeat(), M().GetCartHeat());
}

// Adds an option that opens package for category and returns its position from 0, or -1 when it is
// left out. Callers must allow for the -1 before they use the result as an index.
int CustomizeCategoryScreen::AddCustomOption(const char *package, uint32_t iconTexture, uint32_t nameLabel,
                                             int category)
{
    // In the career back room a locked category is left out altogether; elsewhere it is listed and
    // marked as locked.
    if (CarCustomizeManager::IsCareerMode() && CustomizeIsInBackRoom() && M().IsCategoryLocked(category, true))
        return -1;
    // The new category becomes the target and this menu's own category the origin, so the opened
    // screen knows where to return.
    CustomizeMainOption *option =
        new CustomizeMainOption(package, iconTexture, nameLabel, PackCustomizeArgs(category, Category));
    // Locked is tested first, so a category that is both locked and new shows as locked.
    option->UnlockStatus = M().IsCategoryLocked(category, false) ? CPS_LOCKED
                           : M().IsCategoryNew(category)         ? CPS_NEW
                                                                 : CPS_AVAILABLE;
    option->Locked = option->UnlockStatus == CPS_LOCKED;
    AddOptionWithIcon(option);
    return Options.CountElements() - 1;
}

void CustomizeCategoryScreen::RefreshHeader()
{
    IconScrollerMenu::RefreshHeader();
    // The cast gives null for icons of another kind, such as the book-ends, and the status then
    // falls back to available.
    const CustomizeMainOption *current = dynamic_cast<const CustomizeMainOption *>(Options.GetCurrentOption());
    FEObject *icon = FEngFindObject(GetPackageName(), kCareerIcon);
    const int status = current != nullptr ? current->UnlockStatus : CPS_AVAILABLE;
    if (status == CPS_LOCKED)
        ShowIconWith(icon, kCareerIconLockedTexture, kScriptAppear);
    else if (status == CPS_NEW)
        ShowIconWith(icon, kCareerIconNewTexture, kScriptAppear);
    else if (icon != nullptr)
        FEngSetInvisible(icon);
    if (!CarCustomizeManager::IsCareerMode())
    {
        HeatMeter.SetVisibility(false);
        if (FEObject *cash = FEngFindObject(GetPackageName(), kCash))
            FEngSetInvisible(cash);
        return;
    }
    HeatMeter.SetCurrent(M().GetActualHeat());
    // No single part is highlighted in this menu, so the preview is the heat with the whole cart
    // applied.
    HeatMeter.SetPreview(M().GetCartHeat());
    HeatMeter.Draw();
    if (CustomizeIsInBackRoom())
    {
        FEngSetLanguageHash(GetPackageName(), kMarkerName, GetMarkerNameFromCategory(Category));
        FEPrintf(GetPackageName(), static_cast<int>(kMarkersOwned), "%d", GetNumMarkersFromCategory(Category));
        FEPrintf(GetPackageName(), static_cast<int>(kMarkerCost), "%d", CarCustomizeManager::GetNumCustomizeMarkers());
    }
    else
    {
        FEPrintf(GetPackageName(), static_cast<int>(kCartTotal), "%$d", M().GetCartTotal(CCT_TOTAL));
        const CareerSettings *career =
            FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
        FEPrintf(GetPackageName(), static_cast<int>(kCareerCash), "%$d",
                 career != nullptr ? static_cast<int>(career->GetCash()) : 0);
    }
}

void CustomizeCategoryScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    cFEng *feng = cFEng::Get();
    switch (msg)
    {
        case kCustomizeReactAgain:
            StartInput();
            break;
        case kCustomizePadStart:
        case FEMSG_EXIT_PURCHASE:
            CustomizeShoppingCart::ShowShoppingCart(GetPackageName());
            break;
        case FEMSG_EXIT_NO_PURCHASE:
            M().EmptyCart();
            M().ResetPreview();
            if (feng != nullptr)
                feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, GetPackageName(), nullptr);
            break;
        case kCustomizePadBack:
            // Only the top menus, from CC_PARTS to CC_VISUAL, guard the cart. Going back with
            // active parts in it opens the cart and input starts again, so this menu stays open.
            if (Category >= CC_PARTS && Category <= CC_VISUAL && M().DoesCartHaveActiveParts())
            {
                // The cart opens first: the player decides what happens to the parts in it.
                if (feng != nullptr)
                    feng->QueueGameMessage(FEMSG_EXIT_PURCHASE, GetPackageName(), 0xFF);
                StartInput();
                break;
            }
            // No active parts are left in the cart here, so what remains is dropped and the car
            // goes back to its unpreviewed look.
            if (Category >= CC_PARTS && Category <= CC_VISUAL)
            {
                M().EmptyCart();
                M().ResetPreview();
            }
            // Leaving takes two steps: this flag and the leave message now, then the package
            // switch when kCustomizeExitComplete arrives.
            bBackingOut = true;
            if (feng != nullptr)
                feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, GetPackageName(), nullptr);
            break;
        case kCustomizePadButton0:
        {
            const CustomizeMainOption *current = dynamic_cast<const CustomizeMainOption *>(Options.GetCurrentOption());
            // The low 16 bits of the packed pair are the target category. It is passed as the
            // origin, so on return this menu opens as if the player had come back from the
            // highlighted entry.
            const unsigned int highlighted = current != nullptr ? current->Category & 0xFFFFu : 0u;
            OpenShowcase(GetPackageName(), static_cast<int>(PackCustomizeArgs(Category, static_cast<int>(highlighted))),
                         0);
            break;
        }
        case kCustomizeExitComplete:
            // The flag keeps an exit that was not a step back from switching to the parent
            // package.
            if (bBackingOut && BackToPkg != nullptr && feng != nullptr)
                feng->QueuePackageSwitch(BackToPkg, static_cast<intptr_t>(PackCustomizeArgs(FromCategory, Category)), 0,
                                         false);
            break;
        default:
            break;
    }
}

// ---- Item menu ----

CustomizePartOption::CustomizePartOption(SelectablePart *part, uint32_t texture, uint32_t nameLabel, uint32_t descLabel,
                                         uint32_t unlockLabel)
    : IconOption(texture, nameLabel, descLabel), ThePart(part), UnlockBlurb(unlockLabel)
{
}

// The option owns its part, so removing the option from the row ends the part as well; pointers
// from GetSelectedPart must not be kept across a rebuild.
CustomizePartOption::~CustomizePartOption()
{
    delete ThePart;
}

CustomizePartOption *AsPartOption(IconOption *option)
{
    // The row's book-ends (two at each end) are icons of their own kind.
    return dynamic_cast<CustomizePartOption *>(option);
}

CustomizationScreen::CustomizationScreen(ScreenConstructorData *sd)
    : IconScrollerMenu(sd), Category(GetCustomizeToCategory(static_cast<unsigned int>(sd->Arg))),
      FromCategory(GetCustomizeFromCategory(static_cast<unsigned int>(sd->Arg))), DisplayHelper(GetPackageName())
{
    // The row stays hidden until FEMSG_ICON_START begins the fade.
    DelayFadeIn();
    // The six decal positions keep the view of their decal location, which the decals screen set.
    if (!(Category >= CC_DECAL_SLOT_1 && Category <= CC_DECAL_SLOT_6))
        SetGarageCategory(Category);
}

CustomizationScreen::~CustomizationScreen()
{
    // Tells the garage that no category is being viewed any more.
    SetGarageCategory(-1);
    Options.RemoveAll();
}

void CustomizationScreen::AddPartOption(SelectablePart *part, uint32_t iconTexture, uint32_t nameLabel,
                                        uint32_t descLabel, uint32_t unlockLabel, bool locked)
{
    CustomizePartOption *option = new CustomizePartOption(part, iconTexture, nameLabel, descLabel, unlockLabel);
    option->Locked = locked;
    AddOptionWithIcon(option);
}

// Null means no option or a book-end. An option that stands for no part still returns a
// SelectablePart, whose GetPart is null, so callers have to test both.
SelectablePart *CustomizationScreen::GetSelectedPart()
{
    CustomizePartOption *current = AsPartOption(Options.GetCurrentOption());
    return current != nullptr ? current->ThePart : nullptr;
}

// Searches the marks on the options, not the cart itself; the two can differ until
// ClearStaleCartMark is called.
SelectablePart *CustomizationScreen::FindInCartPart()
{
    for (IconOption *o = ListFirst(Options.Options); o != nullptr; o = ListNext(Options.Options, o))
    {
        CustomizePartOption *option = AsPartOption(o);
        SelectablePart *part = option != nullptr ? option->ThePart : nullptr;
        if (part != nullptr && part->IsInCart())
            return part;
    }
    return nullptr;
}

// Finds the option that stands for the same thing as part, which may be a different object, such
// as the one held by a cart item.
IconOption *CustomizationScreen::FindMatchingOption(SelectablePart *part)
{
    if (part == nullptr)
        return nullptr;
    for (IconOption *o = ListFirst(Options.Options); o != nullptr; o = ListNext(Options.Options, o))
    {
        const CustomizePartOption *option = AsPartOption(o);
        const SelectablePart *mine = option != nullptr ? option->ThePart : nullptr;
        if (mine == nullptr)
            continue;
        // Performance packages match by type and level, other parts by their CarPart pointer. The
        // two kinds never match each other, and two entries without a CarPart do match.
        if (part->IsPerformancePkg() ? mine->IsPerformancePkg() && mine->GetPhysicsType() == part->GetPhysicsType() &&
                                           mine->GetUpgradeLevel() == part->GetUpgradeLevel()
                                     : !mine->IsPerformancePkg() && mine->GetPart() == part->GetPart())
            return o;
    }
    return nullptr;
}

void CustomizationScreen::RefreshHeader()
{
    IconScrollerMenu::RefreshHeader();
    DisplayHelper.DrawTitle();
    // With no options only the title is drawn, and the rest of the header keeps its last values.
    if (Options.IsEmpty())
        return;
    SelectablePart *part = GetSelectedPart();
    int tradeIn = 0;
    // A trade-in value exists only for career purchases with money, so it stays 0 in the back room
    // and outside career.
    if (CarCustomizeManager::IsCareerMode() && !CustomizeIsInBackRoom() && part != nullptr && M().CanTradeIn(part))
    {
        // The value is based on the installed part, not the highlighted one, and the fraction is
        // dropped: a cost of 1001 with a factor of 0.5 would give 500.
        if (CarPart *installed = M().GetInstalledCarPart(part->GetSlotID()))
            tradeIn = static_cast<int>(static_cast<float>(UnlockSystem::GetCarPartCost(
                                           CarCustomizeManager::GetUnlockFilter(), part->GetSlotID(), installed, 0)) *
                                       gTradeInFactor);
    }
    DisplayHelper.SetCareerStuff(part, Category, tradeIn);
    const CustomizePartOption *current = AsPartOption(Options.GetCurrentOption());
    const uint32_t blurb = current != nullptr ? current->UnlockBlurb : 0;
    // Book-ends are skipped so that the counter shows only real choices.
    int count = 0;
    for (IconOption *o = ListFirst(Options.Options); o != nullptr; o = ListNext(Options.Options, o))
        count += AsPartOption(o) != nullptr ? 1 : 0;
    // Has to follow SetCareerStuff, which hides the career icon outside career; this call then
    // sets it for the highlighted part.
    DisplayHelper.SetPartStatus(part, blurb, Options.GetCurrentIndex(), count);
}

// Decides what accepting the highlighted option does. Locked is tested first, then in the cart,
// then installed; only a part with none of these marks goes on to be added.
void CustomizationScreen::AcceptHighlighted()
{
    SelectablePart *part = GetSelectedPart();
    if (part != nullptr && part->IsLocked())
    {
        DisplayHelper.FlashStatusIcon(CPS_LOCKED, true);
        return;
    }
    if (part != nullptr && part->IsInCart())
    {
        DisplayHelper.FlashStatusIcon(CPS_IN_CART, false);
        return;
    }
    if (part != nullptr && part->IsInstalled())
    {
        // Choosing the installed part again means keeping it, so the cart entry of the same type
        // is removed and its option loses the mark.
        M().RemoveFromCart(M().IsPartTypeInCart(part));
        if (SelectablePart *carried = FindInCartPart())
            carried->UnSetInCart();
        DisplayHelper.FlashStatusIcon(CPS_INSTALLED, false);
        return;
    }
    // Remembers the option whose part is about to be replaced in the cart. Its mark is cleared
    // only when the add message is handled.
    if (ShoppingCartItem *item = M().IsPartTypeInCart(part))
        pReplacingOption = FindMatchingOption(item->GetBuyingPart());
    // The part is not added here: the queued message comes back to NotificationMessage, which
    // calls AddHighlightedToCart.
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueueGameMessage(FEMSG_ADD_TO_CART, GetPackageName(), 0xFF);
}

void CustomizationScreen::AddHighlightedToCart()
{
    if (pReplacingOption != nullptr)
    {
        // The cast holds because FindMatchingOption only returns options that are part options.
        if (SelectablePart *old = static_cast<CustomizePartOption *>(pReplacingOption)->ThePart)
            old->UnSetInCart();
        // Reset so that the next add does not clear the mark of an option from an earlier one.
        pReplacingOption = nullptr;
    }
    if (SelectablePart *part = GetSelectedPart())
    {
        M().AddToCart(part);
        part->SetInCart();
    }
    // Redraws the icons, cart total and heat with the new marks in place.
    RefreshHeader();
}

void CustomizationScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (msg == kCustomizePackageReady)
    {
        // Set before the refresh, because SetPartStatus shows the unlock overlay only once this
        // flag is on.
        DisplayHelper.bInitComplete = true;
        RefreshHeader();
    }
    else if (msg == kCustomizePadLeft || msg == kCustomizePadRight)
        ScrollTime = RealTimer;
    // The scroll time is stamped before the base class handles the move, so a refresh made during
    // it already sees the row as moving.
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FEMSG_ICON_START:
            Options.StartFadeIn();
            break;
        case kCustomizePadStart:
            CustomizeShoppingCart::ShowShoppingCart(GetPackageName());
            break;
        case FEMSG_FROM_CART:
            CustomizeShoppingCart::ExitShoppingCart();
            break;
        case kCustomizePadAccept:
            AcceptHighlighted();
            break;
        case FEMSG_ADD_TO_CART:
            AddHighlightedToCart();
            break;
        case kCustomizePadButton0:
            // The performance categories and the custom HUD do not open the showcase. For the
            // others the screen's own argument pair is recorded, so the same screen is opened
            // again at the same position.
            if (!((Category >= CC_ENGINE && Category <= CC_FORCED_INDUCTION) || Category == CC_CUSTOM_HUD))
                OpenShowcase(GetPackageName(), static_cast<int>(PackCustomizeArgs(Category, FromCategory)),
                             Options.GetCurrentIndex());
            break;
        case FE_MSG_TICK:
            // Carries out a refresh that a screen put off while scrolling; a new scroll step
            // restarts the wait.
            if (bNeedsRefresh && (RealTimer - ScrollTime).GetSeconds() > kRefreshRestSeconds)
            {
                // Cleared before the call, because RefreshHeader may set the flag again to ask for
                // another wait.
                bNeedsRefresh = false;
                RefreshHeader();
            }
            break;
        default:
            break;
    }
}

// The cart screen can remove a part while its option still carries the mark. This compares the
// first marked option with the cart and drops the mark if the part is gone.
void ClearStaleCartMark(CustomizationScreen &screen)
{
    if (SelectablePart *marked = screen.FindInCartPart())
        if (M().IsPartInCart(marked) == nullptr)
            marked->UnSetInCart();
}

void CustomizeSwitchTo(const char *package, unsigned int args)
{
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageSwitch(package, static_cast<intptr_t>(args), 0, false);
}

// Returns the recorded position once and clears it, so later rebuilds use their own fallback.
// Positions count from 1, which leaves 0 free to mean none: a recorded 4 gives 4 now and the
// fallback next time.
int TakeShowcaseIndex(int fallback)
{
    if (Showcase::FromIndex == 0)
        return fallback;
    const int index = Showcase::FromIndex;
    Showcase::FromIndex = 0;
    return index;
}

void SetCustomizeTriggerButtons(const char *package)
{
    constexpr uint32_t kLeftTriggerImage = 0x091c4a50;
    constexpr uint32_t kRightTriggerImage = 0x2d145be3;
    FEngSetButtonTexture(FEngFindImage(package, kLeftTriggerImage), 1468);
    FEngSetButtonTexture(FEngFindImage(package, kRightTriggerImage), 1666);
}
