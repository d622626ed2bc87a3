// The customisation main and category screens: the menus, the rooms, the initial highlights and
// the in-cart and installed marks of the brand and group menus.
#include "menus/customize_main.h"

#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/customize_shopping_cart.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "profile/unlock_system.h"
#include "ui/dialog_interface.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_manager.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/ui_startup.h"

namespace
{
constexpr uint32_t kTitleObject = 0xb71b576d;
constexpr uint32_t kTitleFront = 0x1f242e03;
constexpr uint32_t kTitleBack = 0x92fcdbf0;
constexpr uint32_t kOkLabel = 0x417b2601;
constexpr uint32_t kMarkersWarningText = 0x003b3e83;
constexpr uint32_t kInCartTexture = 0x1a777e25;
constexpr uint32_t kInstalledTexture = 0x696ae039;
constexpr uint32_t kYes = 0x70e01038;
constexpr uint32_t kNo = 0x417b25e4;
constexpr uint32_t kMaxOutText = 0x892cb612;
constexpr uint32_t kStockLabel = 0x60a662f5;
constexpr int kTitleLength = 64;

CarCustomizeManager &M()
{
    return gCarCustomizeManager;
}

bool BackRoom()
{
    return CustomizeIsInBackRoom();
}

// One option of a menu table: icons of the front and the back room (0: absent from the back room).
struct MenuRow
{
    uint32_t front, back, name;
    int category;
};

// In entry order, 1 to 3. All three have a back room icon, so BuildOptionsList needs no test for
// 0.
const MenuRow kMainRows[] = {
    {0x6e0ca66c, 0x73272ed2, 0x055dce1a, CC_PARTS},
    {0x3987d054, 0xc61c8d3a, 0xbaef8282, CC_PERFORMANCE},
    {0x3e31ba56, 0xe69d4f7c, 0xbfa7d7c4, CC_VISUAL},
};
const MenuRow kPartsRows[] = {
    {0x028c24f6, 0xaf393dba, 0x6134c218, CC_BODY_KIT},    {0xbb034ea6, 0xc51a4f62, 0x94e73021, CC_SPOILERS},
    {0x0294d2a3, 0xc19491cc, 0xf868eb0b, CC_RIM_BRANDS},  {0x028f7092, 0xf375276e, 0x04d4a88d, CC_HOODS},
    {0x79165861, 0x25a4375e, 0x61e8f83c, CC_ROOF_SCOOPS},
};
const MenuRow kPerformanceRows[] = {
    {0xc15c94e6, 0x4f424e0f, 0x9853d9a6, CC_ENGINE},     {0x01a29ffa, 0xd142d3e3, 0x29aa74ba, CC_TRANSMISSION},
    {0x178475e7, 0x00190eb6, 0x6e101aa7, CC_SUSPENSION}, {0x9701bde4, 0x6fea04c8, 0x4ce19aa4, CC_NITROUS},
    {0x06e8e477, 0x7373f1ef, 0x05aa9137, CC_TIRES},      {0xbaa23a28, 0x4887f351, 0x91997ee8, CC_BRAKES},
};
// Forced induction is kept out of kPerformanceRows because its icon and name depend on the car;
// SetupBranch appends one of these two rows.
const MenuRow kTurboRow = {0x06ef789c, 0x12fe30a5, 0x05b1255c, CC_FORCED_INDUCTION};
const MenuRow kSuperchargerRow = {0x93603dfb, 0x630071e4, 0xbb6812bb, CC_FORCED_INDUCTION};
// Rim paint, window tint and numbers have no back room icon, and their rows in the category table
// have marker name 0.
const MenuRow kVisualRows[] = {
    {0xa3b76154, 0x0db89e17, 0x055da70c, CC_PAINT},
    {0x55778e5a, 0xd35f04c0, 0xbfa52c55, CC_VINYL_TYPES},
    {0xd223f84a, 0, 0xe126ff53, CC_RIM_PAINT},
    {0x3f23165c, 0, 0xd32729a6, CC_WINDOW_TINT},
    {0xda1dae54, 0xa9135927, 0x955980bc, CC_DECAL_LOCATION},
    {0x45a1c644, 0, 0x6857e5ac, CC_NUMBERS},
    {0x028f88bc, 0x8ba602fc, 0x78980a6b, CC_CUSTOM_HUD},
};

// Brands and groups: icon, name, category.
struct ListRow
{
    uint32_t icon, name;
    int category;
};
// Must stay in ascending category order, CC_RIM_BRAND_01 to CC_RIM_BRAND_10 without gaps:
// GetRimBrandIndex derives the menu position from the category number and not from this table.
const ListRow kRimBrands[] = {
    {0xb0da3de4, 0x56b51a0e, 1794}, {0xf224a729, 0xf93f2d34, 1795}, {0xf224ab29, 0xf93f3134, 1796},
    {0x0e38de9e, 0x460d1369, 1797}, {0x0ea60b4a, 0x467a4015, 1798}, {0xafc6b9cb, 0x9bb17a11, 1799},
    {0x27ebd095, 0xcca3063f, 1800}, {0x6c2fa9db, 0xc1bc1a86, 1801}, {0x36c53e8e, 0x213085f9, 1802},
    {0x36c2d130, 0x212e5429, 1803},
};
// The categories are CC_VINYL_GROUP_FLAME to CC_VINYL_GROUP_CONTEST, in the order
// GetVinylGroupIndex relies on.
const ListRow kVinylGroups[] = {
    {0xf8148554, 0xd9228fc6, 1026}, {0x192d84da, 0x1e8d885f, 1027}, {0xf7352706, 0x1c619fd8, 1028},
    {0x1223cc89, 0x9c1b8935, 1029}, {0xbc44bbcb, 0x7956f7b0, 1030}, {0x694ca0ca, 0x2d5bff0f, 1031},
    {0x1b3a8dd3, 0x209a9158, 1032}, {0x1ba508fc, 0xcd057d21, 1033},
};
const ListRow kDecalLocations[] = {
    {0x52ded91d, 0x301dedd3, CC_DECAL_WINDSHIELD}, {0xac7937b4, 0x48e6ca49, CC_DECAL_REAR_WINDOW},
    {0xda88b711, 0x34367c86, CC_DECAL_LEFT_DOOR},  {0xc9a967c4, 0xddf80259, CC_DECAL_RIGHT_DOOR},
    {0x2c710c4d, 0x8a7697d6, CC_DECAL_LEFT_QP},    {0xffa7d360, 0xb1f9b0c9, CC_DECAL_RIGHT_QP},
};

void PrintTitle(const char *package, uint32_t label)
{
    // GetLocalizedString is given the buffer size, which bounds the text before the title casing
    // works on it in place.
    char title[kTitleLength];
    GetLocalizedString(title, sizeof(title), label);
    CustomizeTitleCase(title, GetCurrentLanguage());
    FEPrintf(package, static_cast<int>(kTitleObject), "%s", title);
}

void SetGarageType(eGarageType type)
{
    if (FEManager *manager = FEManager::Get())
        manager->SetGarageType(type);
}

void PostToPackage(uint32_t msg, const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(msg, package, nullptr);
}

bool InRange(int v, int first, int last)
{
    return v >= first && v <= last;
}

int EntryPart(int category)
{
    // Gives the menu position of a category, counted from 1: 1796 is 0x704, so position 4, with
    // stock at 1 and the first brand at 2.
    return category & 0xFF;
}
} // namespace

// ---- Main screen ----

CustomizeMain::CustomizeMain(ScreenConstructorData *sd) : CustomizeCategoryScreen(sd)
{
    // Set before Setup, which stores the real position through BuildOptionsList. It stays 0 for
    // the hero car, whose menu has no performance row.
    iPerfIndex = 0;
    invalidMarkers = 0;
    if (g_TheCustomizeEntryPoint == CEP_GAMEPLAY)
        CarViewer::haveLoadedOnce = false;
    // Must come before Setup, since building the options already asks the manager whether this is
    // the hero car.
    M().TakeControl(g_TheCustomizeEntryPoint, g_pCustomizeCarRecordToUse);
    // Unlocks stop being new after a few visits.
    for (int entity = 0; entity < NUM_UNLOCKABLES; ++entity)
        MarkUnlockableThingSeen(static_cast<eUnlockableEntity>(entity), CarCustomizeManager::GetUnlockFilter());
    Setup();
    // Career only, like the check of the stable when this screen is left.
    if (CarCustomizeManager::IsCareerMode() && FEDatabase != nullptr)
        FEDatabase->BackupCarStable();
}

void CustomizeMain::Setup()
{
    BackToPkg = "MyCarsManager.fng";
    SetTitle(BackRoom());
    SetScreenNames(BackRoom());
    // SetupBranch raises these two flags for its menus; coming back to the main menu is where they
    // are lowered again.
    CustomizeSetInPerformance(false);
    CustomizeSetInParts(false);
    // The value of CC_NO_CATEGORY, as this menu is the root and not an entry of another one.
    Category = 0;
    BuildOptionsList();
    if (bFadeInIconsImmediately)
        Options.StartFadeIn();
    // FromCategory is the category just left: CC_PERFORMANCE is 0x802, so the second option is
    // highlighted again.
    SetInitialOption(EntryPart(FromCategory));
    RefreshHeader();
}

void CustomizeMain::BuildOptionsList()
{
    const bool back = BackRoom();
    for (const MenuRow &row : kMainRows)
    {
        // The hero car is only dressed up.
        if (row.category != CC_VISUAL && M().IsHeroCar())
            continue;
        const int index = AddCustomOption(g_pCustomizeSubPkg, back ? row.back : row.front, row.name, row.category);
        if (row.category == CC_PERFORMANCE)
            iPerfIndex = index;
    }
}

void CustomizeMain::SetTitle(bool backRoom)
{
    PrintTitle(GetPackageName(), backRoom ? kTitleBack : kTitleFront);
}

void CustomizeMain::RefreshHeader()
{
    CustomizeCategoryScreen::RefreshHeader();
    // The prompt may be absent from the package, so it is looked up on each refresh and skipped
    // when not found.
    if (FEObject *prompt = FEngFindObject(GetPackageName(), kBackRoomPrompt))
    {
        // kPadButton5 tests the same four conditions again, because hiding the prompt does not
        // stop the button from being pressed. Change both places together.
        const bool offered = CarCustomizeManager::IsCareerMode() && !M().IsHeroCar() && !BackRoom() &&
                             CarCustomizeManager::GetNumCustomizeMarkers() >= 1;
        offered ? FEngSetVisible(prompt) : FEngSetInvisible(prompt);
    }
}

void CustomizeMain::SwitchRooms()
{
    const bool back = !BackRoom();
    // The flag goes first: BuildOptionsList and RefreshHeader read the room through BackRoom and
    // would otherwise build the old room again.
    CustomizeSetInBackRoom(back);
    SetTitle(back);
    // Read before RemoveAll empties the row. The main menu has the same rows in both rooms, so the
    // position remains valid after the rebuild.
    const int remembered = Options.GetCurrentIndex();
    PostToPackage(back ? kEnterBackRoom : kLeaveBackRoom, GetPackageName());
    SetGarageType(back ? GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM : GARAGETYPE_CUSTOMIZATION_SHOP);
    SetScreenNames(back);
    Options.RemoveAll();
    // RemoveAll clears the whole row, so the leading book-ends must be back in place before
    // options are added.
    Options.AddInitialBookEnds();
    BuildOptionsList();
    Options.StartFadeIn();
    SetInitialOption(remembered);
    RefreshHeader();
}

void CustomizeMain::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    const bool career = CarCustomizeManager::IsCareerMode();
    // Backing out in career is kept from the base class, because in the back room it means
    // changing rooms and not leaving the screen.
    if (!(msg == kCustomizePadBack && career))
        CustomizeCategoryScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_GARAGE_CAMERA_CUE:
            if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
                garage->UpdateCurrentCameraView(false);
            // The package is told which room is current, so its state matches the flag once the
            // camera cue arrives.
            PostToPackage(BackRoom() ? kEnterBackRoom : kLeaveBackRoom, GetPackageName());
            break;
        case kCustomizePadBack:
            // Leaving takes two steps from the career back room: this press returns to the front
            // room, and the next one reaches the code below.
            if (career && BackRoom())
            {
                SwitchRooms();
                break;
            }
            PostToPackage(kLeaving, GetPackageName());
            if (career)
            {
                if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
                    garage->SetCustomizationCategory(-1);
                if (FEDatabase != nullptr)
                {
                    // The pad that pressed back becomes the port of player 0 for the free roam
                    // started below.
                    FEDatabase->SetPlayersJoystickPort(0, FEngMapJoyParamToJoyport(param1));
                    // With the car stable unchanged there is nothing new to store, so the next
                    // automatic save is called off.
                    if (!FEDatabase->IsCarStableDirty())
                        if (MemoryCard *card = GetMemcard())
                            card->CancelNextAutoSave();
                }
                CarViewer::haveLoadedOnce = false;
                RaceStarter::StartCareerFreeRoam();
            }
            // Done last, and in both modes, after the steps above that still belong to this visit.
            M().RelinquishControl();
            break;
        case kPadButton5:
        {
            if (!career || CarCustomizeManager::GetNumCustomizeMarkers() < 1 || BackRoom() || M().IsHeroCar())
                break;
            // Counts the owned markers this car cannot use. Only induction and nitrous are
            // checked. Starting from 0 keeps an earlier press from being added in.
            invalidMarkers = 0;
            using FM = FEMarkerManager;
            if (!M().CanInstallJunkman(Physics::Upgrades::PUT_INDUCTION))
                invalidMarkers += TheFEMarkerManager.GetNumMarkers(FM::MARKER_INDUCTION, 0);
            if (!M().CanInstallJunkman(Physics::Upgrades::PUT_NOS))
                invalidMarkers += TheFEMarkerManager.GetNumMarkers(FM::MARKER_NOS, 0);
            // With unusable markers the switch waits for the dialog, whose button sends
            // kMarkersWarningOk; without them it happens at once.
            if (invalidMarkers > 0)
                DialogInterface::ShowOneButton(GetPackageName(), "", dialog_info, kOkLabel, kMarkersWarningOk,
                                               kMarkersWarningText);
            else
                SwitchRooms();
            break;
        }
        case kMarkersWarningOk:
            // Going in makes sense only if a usable marker remains. With 3 markers of which 2 are
            // unusable, 3 > 2 and the room changes; with just those 2, the player stays in front.
            if (CarCustomizeManager::GetNumCustomizeMarkers() > invalidMarkers)
                SwitchRooms();
            invalidMarkers = 0;
            break;
        default:
            break;
    }
}

// ---- Category screen ----

CustomizeSub::CustomizeSub(ScreenConstructorData *sd) : CustomizeCategoryScreen(sd)
{
    Setup();
    M().ResetPreview();
}

int CustomizeSub::GetRimBrandIndex(const CarPart *rim)
{
    if (rim == nullptr)
        return 1;
    // The brand is known only as a hash, so it is compared with the hash of each brand category in
    // turn.
    const unsigned int brand = rim->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0);
    // A rim without the brand attribute reads as 0 and matches nothing, so it counts as stock,
    // position 1.
    for (int category = CC_RIM_BRAND_01; category <= CC_RIM_BRAND_10; ++category)
        if (brand != 0 && brand == GetRimBrandHashFromCategory(category))
            return category - CC_RIM_BRAND_01 + 2;
    return 1;
}

int CustomizeSub::GetVinylGroupIndex(const CarPart *vinyl)
{
    // Groups count from 0 and the menu from 1 with stock first, so group 7 is position 9, which is
    // also the entry number of 1033. No vinyl at all means stock.
    return vinyl != nullptr ? vinyl->GetGroupNumber() + 2 : 1;
}

int CustomizeSub::StockSlot() const
{
    // Meaningful only in the rim brand and vinyl group menus; any category other than
    // CC_RIM_BRANDS gets the vinyl slot, so callers check the menu or the stock option first.
    return Category == CC_RIM_BRANDS ? CARSLOTID_FRONT_WHEEL : CARSLOTID_VINYL_LAYER0;
}

void CustomizeSub::FindIndices()
{
    // Positions count from 1, so 0 stands for no mark and is what other menus keep.
    InCartPartOptionIndex = 0;
    InstalledPartOptionIndex = 0;
    if (!IsBrandOrGroupMenu())
        return;
    const bool rims = Category == CC_RIM_BRANDS;
    if (ShoppingCartItem *item = M().IsPartTypeInCart(StockSlot()))
    {
        // The part may be null when the cart holds the removal of a vinyl; both index functions
        // turn that into the stock position.
        const CarPart *part = item->GetBuyingPart()->GetPart();
        InCartPartOptionIndex = rims ? GetRimBrandIndex(part) : GetVinylGroupIndex(part);
    }
    // The installed part is looked up whether or not the cart holds something, so both marks can
    // exist at once on different options.
    const CarPart *installed = M().GetInstalledCarPart(StockSlot());
    InstalledPartOptionIndex = rims ? GetRimBrandIndex(installed) : GetVinylGroupIndex(installed);
}

void CustomizeSub::AddStockOption(SelectablePart *stock, uint32_t icon, int category)
{
    // The option carries both its target and this menu. Stock rims opened from the rim brand menu
    // pack to 0x01030701: 1793 in the low half and 259 in the high half.
    SetStockPartOption *option =
        new SetStockPartOption(stock, icon, kStockLabel, PackCustomizeArgs(category, Category));
    option->UnlockStatus = M().IsCategoryLocked(category, false) ? CPS_LOCKED
                           : M().IsCategoryNew(category)         ? CPS_NEW
                                                                 : CPS_AVAILABLE;
    option->Locked = option->UnlockStatus == CPS_LOCKED;
    AddOptionWithIcon(option);
}

void CustomizeSub::SetupBranch()
{
    const bool back = BackRoom();
    const MenuRow *rows = nullptr;
    // Written out by hand beside each table below, so a row added to a table shows up only after
    // its count is raised too.
    int count = 0;
    switch (Category)
    {
        case CC_PARTS:
            CustomizeSetInParts(true);
            TitleHash = back ? 0x5d285ae7 : 0x055dce1a;
            rows = kPartsRows;
            count = 5;
            break;
        case CC_PERFORMANCE:
            CustomizeSetInPerformance(true);
            TitleHash = back ? 0xbfd5b50f : 0xbaef8282;
            rows = kPerformanceRows;
            count = 6;
            break;
        // Setup calls this for three categories only, so the default is CC_VISUAL.
        default:
            TitleHash = back ? 0x10c3fe31 : 0xbfa7d7c4;
            rows = kVisualRows;
            count = 7;
            break;
    }
    BackToPkg = g_pCustomizeMainPkg;
    for (int i = 0; i < count; ++i)
    {
        const MenuRow &row = rows[i];
        const uint32_t icon = back ? row.back : row.front;
        // Icon 0 occurs only in the back room and drops the row there. Rim paint is also withheld
        // from the hero car.
        if (icon == 0 || (row.category == CC_RIM_PAINT && M().IsHeroCar()))
            continue;
        const char *package = g_pCustomizeSubPkg;
        // Picks the package the option opens. Most rows lead to a part screen, while rim brands,
        // vinyl types and decal locations open another category menu.
        switch (row.category)
        {
            case CC_BODY_KIT:
            case CC_HOODS:
            case CC_ROOF_SCOOPS:
            case CC_WINDOW_TINT:
                package = g_pCustomizePartsPkg;
                break;
            case CC_SPOILERS:
                package = g_pCustomizeSpoilerPkg;
                break;
            case CC_RIM_BRANDS:
            case CC_VINYL_TYPES:
            case CC_DECAL_LOCATION:
                package = g_pCustomizeSubTopPkg;
                break;
            case CC_PAINT:
            case CC_RIM_PAINT:
                package = g_pCustomizePaintPkg;
                break;
            case CC_NUMBERS:
                package = "Numbers.fng";
                break;
            case CC_CUSTOM_HUD:
                package = g_pCustomizeHudPkg;
                break;
            // What remains are the performance rows, which share one package.
            default:
                package = g_pCustomizePerfPkg;
                break;
        }
        AddCustomOption(package, icon, row.name, row.category);
    }
    // Appended after the six table rows, which makes it the seventh option and agrees with its
    // category, 519 or 0x207.
    if (Category == CC_PERFORMANCE)
    {
        const MenuRow &induction = M().IsTurbo() ? kTurboRow : kSuperchargerRow;
        AddCustomOption(g_pCustomizePerfPkg, back ? induction.back : induction.front, induction.name,
                        induction.category);
    }
    SetInitialOption(EntryPart(FromCategory));
}

void CustomizeSub::SetupRimBrands()
{
    TitleHash = 0xe032d89e;
    BackToPkg = g_pCustomizeSubPkg;
    // The stock rim may be null; the part is still created, with upgrade level 0.
    CarPart *stock = M().GetStockCarPart(CARSLOTID_FRONT_WHEEL);
    SelectablePart *part = new SelectablePart(
        stock, CARSLOTID_FRONT_WHEEL, stock != nullptr ? static_cast<unsigned int>(stock->GetUpgradeLevel()) : 0u,
        Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
    part->SetPrice(M().GetPartPrice(part));
    // Installed is decided by comparing part pointers. NotificationMessage later reads this mark
    // to tell whether choosing stock should clear the cart.
    if (M().GetInstalledCarPart(CARSLOTID_FRONT_WHEEL) == stock)
        part->SetInstalled();
    // Must be added before the brands, as position 1 is reserved for stock throughout the index
    // calculations.
    AddStockOption(part, 0x0f3990b6, CC_RIM_BRAND_STOCK);
    for (const ListRow &row : kRimBrands)
        AddCustomOption(g_pCustomizeRimsPkg, row.icon, row.name, row.category);
    // Needed before the initial highlight is chosen, which reads both positions.
    FindIndices();
    // Coming from the parts menu, the part in the cart is highlighted first, then the installed
    // one, then stock. Coming back from a brand, that brand is highlighted: 1796 gives position 4.
    const int initial = FromCategory == CC_PARTS ? (InCartPartOptionIndex != 0      ? InCartPartOptionIndex
                                                    : InstalledPartOptionIndex != 0 ? InstalledPartOptionIndex
                                                                                    : 1)
                                                 : EntryPart(FromCategory);
    // Read above and only now overwritten: after returning from a brand, the menu this one was
    // opened from must again be the parts menu and not the brand.
    if (InRange(FromCategory, CC_RIM_BRAND_STOCK, CC_RIM_BRAND_10))
        FromCategory = CC_PARTS;
    SetInitialOption(initial);
}

void CustomizeSub::SetupVinylGroups()
{
    TitleHash = 0xda129752;
    BackToPkg = g_pCustomizeSubPkg;
    // For vinyls stock means no vinyl, so the part is null, and the option counts as installed
    // when the slot is empty.
    SelectablePart *part = new SelectablePart(nullptr, CARSLOTID_VINYL_LAYER0, 0, Physics::Upgrades::PUT_MAX, false,
                                              CPS_AVAILABLE, 0, false);
    part->SetPrice(M().GetPartPrice(part));
    if (M().GetInstalledCarPart(CARSLOTID_VINYL_LAYER0) == nullptr)
        part->SetInstalled();
    AddStockOption(part, 0x21f3d114, CC_VINYL_GROUP_STOCK);
    for (const ListRow &row : kVinylGroups)
        AddCustomOption(g_pCustomizePartsPkg, row.icon, row.name, row.category);
    FindIndices();
    // The installed position needs no further fallback, since an empty slot already yields 1.
    const int initial = FromCategory == CC_VISUAL
                            ? (InCartPartOptionIndex != 0 ? InCartPartOptionIndex : InstalledPartOptionIndex)
                            : EntryPart(FromCategory);
    if (InRange(FromCategory, CC_VINYL_GROUP_STOCK, CC_VINYL_GROUP_CONTEST))
        FromCategory = CC_VISUAL;
    SetInitialOption(initial);
}

void CustomizeSub::SetupDecalLocations()
{
    TitleHash = 0x9de6e6e1;
    BackToPkg = g_pCustomizeSubPkg;
    for (const ListRow &row : kDecalLocations)
    {
        // The doors lead to one more menu, where a position is picked; the other locations open
        // the decal screen directly.
        const bool door = row.category == CC_DECAL_LEFT_DOOR || row.category == CC_DECAL_RIGHT_DOOR;
        AddCustomOption(door ? g_pCustomizeSubTopPkg : g_pCustomizeDecalsPkg, row.icon, row.name, row.category);
    }
    const int initial = FromCategory == CC_VISUAL ? 1 : EntryPart(FromCategory);
    // As in the brand menu, this follows the choice of the highlight, which still needs the
    // category that was left.
    if (InRange(FromCategory, CC_DECAL_WINDSHIELD, CC_DECAL_RIGHT_QP))
        FromCategory = CC_VISUAL;
    SetInitialOption(initial);
}

void CustomizeSub::SetupDoorPositions()
{
    TitleHash = 0x74d1887d;
    BackToPkg = g_pCustomizeSubTopPkg;
    // Icons and labels are found by adding the position to a first value, as are the categories: n
    // = 2 uses both first values plus 2 and category 1539.
    const uint32_t firstIcon = Category == CC_DECAL_LEFT_DOOR ? 0xfe957f48 : 0x2e40eadb;
    // Only the doors have positions.
    for (int n = 0; n < 6 && (Category == CC_DECAL_LEFT_DOOR || Category == CC_DECAL_RIGHT_DOOR); ++n)
        AddCustomOption(g_pCustomizeDecalsPkg, firstIcon + static_cast<uint32_t>(n),
                        0x7d212cfa + static_cast<uint32_t>(n), CC_DECAL_SLOT_1 + n);
    // Returning from a slot highlights it again: 1539 is 0x603, so position 3. A first visit
    // starts at 1.
    const int initial = FromCategory == CC_DECAL_LOCATION ? 1 : EntryPart(FromCategory);
    FromCategory = CC_DECAL_LOCATION;
    SetInitialOption(initial);
}

void CustomizeSub::Setup()
{
    // Cleared here because only the rim brand and vinyl group menus fill them in, through
    // FindIndices.
    InstalledPartOptionIndex = 0;
    InCartPartOptionIndex = 0;
    TitleHash = 0;
    switch (Category)
    {
        case CC_RIM_BRANDS:
            SetupRimBrands();
            break;
        case CC_VINYL_TYPES:
            SetupVinylGroups();
            break;
        case CC_DECAL_LOCATION:
            SetupDecalLocations();
            break;
        // These six share one function, but only the two doors get options from it.
        case CC_DECAL_WINDSHIELD:
        case CC_DECAL_REAR_WINDOW:
        case CC_DECAL_LEFT_DOOR:
        case CC_DECAL_RIGHT_DOOR:
        case CC_DECAL_LEFT_QP:
        case CC_DECAL_RIGHT_QP:
            SetupDoorPositions();
            break;
        case CC_PARTS:
        case CC_PERFORMANCE:
        case CC_VISUAL:
            SetupBranch();
            break;
        default:
            break;
    }
    if (bFadeInIconsImmediately)
        Options.StartFadeIn();
    // Comes last, because it prints TitleHash and compares the current option with the positions
    // set up above.
    RefreshHeader();
}

CustomizeMainOption *CustomizeSub::FindInCartOption()
{
    if (InCartPartOptionIndex == 0)
        return nullptr;
    // Positions leave out the book-ends, while GetOption counts them, and half of them stand in
    // front. With 4 book-ends, position 3 is option 5.
    IconOption *option = Options.GetOption(InCartPartOptionIndex + Options.iNumBookEnds / 2);
    // Gives null if the icon there is not a category option.
    return dynamic_cast<CustomizeMainOption *>(option);
}

void CustomizeSub::RefreshHeader()
{
    CustomizeCategoryScreen::RefreshHeader();
    PrintTitle(GetPackageName(), TitleHash);
    if (FEObject *icon = FEngFindObject(GetPackageName(), kPlayerIcon))
    {
        const int current = Options.GetCurrentIndex();
        // The cart is tested first, so an option that is both in the cart and installed shows the
        // cart mark.
        if (IsBrandOrGroupMenu() && InCartPartOptionIndex != 0 && current == InCartPartOptionIndex)
        {
            FEngSetVisible(icon);
            FEngSetTextureHash(static_cast<FEImage *>(icon), kInCartTexture);
        }
        else if (IsBrandOrGroupMenu() && InstalledPartOptionIndex != 0 && current == InstalledPartOptionIndex)
        {
            FEngSetVisible(icon);
            FEngSetTextureHash(static_cast<FEImage *>(icon), kInstalledTexture);
        }
        else
            FEngSetInvisible(icon);
    }
    // Shown under the same condition that FE_MSG_PAD_BUTTON4 tests before it opens the dialog.
    if (FEObject *prompt = FEngFindObject(GetPackageName(), kMaxOutPrompt))
        !CarCustomizeManager::IsCareerMode() && Category == CC_PERFORMANCE ? FEngSetVisible(prompt)
                                                                           : FEngSetInvisible(prompt);
}

bool CustomizeSub::IsRimPaintHighlighted() const
{
    const CustomizeMainOption *current = dynamic_cast<const CustomizeMainOption *>(Options.GetCurrentOption());
    // The option's Category is a packed argument, so only its low 16 bits are compared: 0x08030303
    // yields 0x303, which is CC_RIM_PAINT.
    return Category == CC_VISUAL && current != nullptr && GetCustomizeToCategory(current->Category) == CC_RIM_PAINT;
}

void CustomizeSub::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    const bool activation = msg == FE_MSG_BUTTON_PRESSED;
    // Determined before the base class sees the message. Pressing rim paint is held back from it,
    // so the press can still be refused below or passed on.
    const bool rimPaint = activation && IsRimPaintHighlighted();
    if (!rimPaint)
        CustomizeCategoryScreen::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_BUTTON_PRESSED:
        {
            // The row's book-ends are icons of their own kind.
            CustomizeMainOption *option = dynamic_cast<CustomizeMainOption *>(Options.GetCurrentOption());
            // Reacts only when the pressed object belongs to the highlighted option; a null object
            // is rejected too, as it could equal an option without one.
            if (option == nullptr || object != option->FEngObject || object == nullptr)
                break;
            // The cast is sound only after IsStockOption has confirmed the type, so the order of
            // the two tests matters.
            if (option->IsStockOption() && static_cast<SetStockPartOption *>(option)->StockPart->IsInstalled())
            {
                // Back to stock: what the cart held for the slot goes, a vinyl with its first colours.
                if (ShoppingCartItem *item = M().IsPartTypeInCart(StockSlot()))
                {
                    M().RemoveFromCart(item);
                    // The colours sit in slots of their own, so removing the vinyl alone would
                    // leave them in the cart.
                    if (Category == CC_VINYL_TYPES)
                        for (int slot = CARSLOTID_VINYL_COLOUR0_0; slot <= CARSLOTID_VINYL_COLOUR0_2; ++slot)
                            M().RemoveFromCart(M().IsPartTypeInCart(slot));
                    M().ResetPreview();
                    // Cleared before the refresh, which would otherwise still draw the cart mark.
                    InCartPartOptionIndex = 0;
                    RefreshHeader();
                }
            }
            if (IsBrandOrGroupMenu() && option->IsStockOption())
            {
                // Choosing stock can change the cart without leaving this menu, so both marks are
                // looked up again before the header is redrawn.
                FindIndices();
                StartInput();
                RefreshHeader();
            }
            else if (rimPaint)
            {
                // Stock rims cannot be painted: with them installed an alert appears and the base
                // class never gets the press. With any other rims it is delivered here, late but
                // only once.
                if (M().GetInstalledCarPart(CARSLOTID_FRONT_WHEEL) == M().GetStockCarPart(CARSLOTID_FRONT_WHEEL))
                {
                    StopInput();
                    DialogInterface::ShowOneButton(GetPackageName(), "", dialog_alert, kOkLabel, kCustomizeReactAgain,
                                                   kStockRimsAlert);
                }
                else
                    CustomizeCategoryScreen::NotificationMessage(msg, object, param1, param2);
            }
            break;
        }
        case FEMSG_BACK_OUT:
            // Drops the mark when the cart no longer holds a part for this slot, and redraws only
            // in that case.
            if (IsBrandOrGroupMenu() && InCartPartOptionIndex != 0 && M().IsPartTypeInCart(StockSlot()) == nullptr)
            {
                InCartPartOptionIndex = 0;
                RefreshHeader();
            }
            break;
        // Sent by the first button of the dialog opened under FE_MSG_PAD_BUTTON4.
        case FEMSG_MAX_OUT_PERFORMANCE:
            M().MaxOutPerformance();
            RefreshHeader();
            break;
        case kCustomizeReactAgain:
            RefreshHeader();
            break;
        case FE_MSG_PAD_BUTTON4:
            // Declining and cancelling both send kCustomizeReactAgain, which changes no parts here
            // and only refreshes the header.
            if (!CarCustomizeManager::IsCareerMode() && Category == CC_PERFORMANCE)
                DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_confirmation, kYes, kNo,
                                                FEMSG_MAX_OUT_PERFORMANCE, kCustomizeReactAgain, kCustomizeReactAgain,
                                                first_dialog_button1, kMaxOutText);
            RefreshHeader();
            break;
        case FEMSG_FROM_CART:
            CustomizeShoppingCart::ExitShoppingCart();
            break;
        default:
            break;
    }
}
