// The customisation main and category screens over the profile fixture's racer and a written icon
// package: brand and group indices, the rim brands' initial highlight and in-cart mark, the stock
// option taking rims out of the cart, rim paint refused on stock rims, and the room switch.
#include "menus/customize_main.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "support/profile_fixture.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace customize_main_test
{
using namespace fe_screen_fixture;
using testsupport::CarPartDesc;

constexpr const char *kPkg = "TestCustomize.fng";

// Builds a front wheel part of level 1 for the racer. A category of 0 gives it the brand hash
// 0x1234 instead of a brand category's hash, which makes it the rim of "any other brand" in the
// index test.
CarPartDesc Rim(const char *name, int category)
{
    CarPartDesc part("RACER00", name, CarPartSlotMap[CARSLOTID_FRONT_WHEEL]);
    part.level = 1;
    part.attributes.push_back(
        {kCarPartAttribBrandName, category != 0 ? GetRimBrandHashFromCategory(category) : 0x1234u, ""});
    return part;
}

// Called from the fixture's constructor, so these parts are in the database before SetUp looks
// anything up. The vinyl's group of 1 is what BrandAndGroupIndices expects to find at index 3.
testsupport::ProfileFixtureOptions Options()
{
    testsupport::ProfileFixtureOptions options;
    CarPartDesc vinyl("RACER00", "PF_TRIBAL", CarPartSlotMap[CARSLOTID_VINYL_LAYER0]);
    vinyl.group = 1;
    options.extraParts = {Rim("PF_RIM_B01", CC_RIM_BRAND_01), Rim("PF_RIM_B10", CC_RIM_BRAND_10),
                          Rim("PF_RIM_OTHER", 0), vinyl};
    return options;
}

// Twenty icon images (the options and the book-ends), the title and the player icon.
std::vector<uint8_t> IconPackage()
{
    ScreenPackageBuilder b(kPkg);
    // The x positions run from -270 for option_1 to 300 for option_20, in steps of 30, so no two
    // icons share a place.
    for (int n = 1; n <= 20; ++n)
        b.Image("option_" + std::to_string(n), -300.0f + 30.0f * static_cast<float>(n), 0, 24, 24);
    b.Image("OPTION_MASTER", 0, 0, 24, 24).Image("ICON_SCROLL_REGION", 0, 0, 600, 40);
    b.String(0xb71b576du, 0, -100).Image(CustomizeSub::kPlayerIcon, 0, -80, 16, 16);
    b.Image(CustomizeMain::kBackRoomPrompt, 0, 80, 16, 16).Image(CustomizeSub::kMaxOutPrompt, 0, 90, 16, 16);
    return b.Write();
}

// Runs the real category and main screens on one written package. The screens read the global
// manager, the marker inventory and the package globals, so a test arranges those first and builds
// the screen afterwards.
class CustomizeMainTest : public ScreenTest
{
  protected:
    CustomizeMainTest() : mProfile(Options()) {}

    // The manager must hold the car before a screen is built, since the screens ask it for
    // installed and cart parts in their constructors. The package is pushed last, and MakeSub then
    // finds it by name.
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
        mCar = stable.CreateNewCareerCar(FEDatabase->GetDefaultCar());
        ASSERT_NE(mCar, nullptr);
        ASSERT_TRUE(M().TakeControl(CEP_MAIN_MENU, mCar));
        ASSERT_NE(PushOver(kPkg, IconPackage()), nullptr);
    }
    // The screens go first, while their package, the cart and the manager's control still exist.
    // The dialog, the cart and the room flag are global state that the next test would otherwise
    // inherit.
    void TearDown() override
    {
        sub.reset();
        main.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        M().EmptyCart();
        M().RelinquishControl();
        mFE.Clear();
        g_bCustomizeInBackRoom = false;
        SetScreenNames(false);
        Physics::Upgrades::Flush();
    }
    static CarCustomizeManager &M() { return gCarCustomizeManager; }
    static CarPart *Find(int slot, const char *name)
    {
        return CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, slot, bStringHash(name), -1);
    }
    // Reports a missing part by name and returns early, which ASSERT allows because the helper
    // returns void. That leaves just this helper: the calling test carries on with an empty cart.
    void AddRim(const char *name)
    {
        CarPart *part = Find(CARSLOTID_FRONT_WHEEL, name);
        ASSERT_NE(part, nullptr) << name;
        SelectablePart item(part, CARSLOTID_FRONT_WHEEL, 1, Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
        M().AddToCart(&item);
    }
    // Packs the target and origin categories into the screen's argument. The screen gets the
    // address of the member data, not of a local. make_unique builds the new screen before the
    // assignment destroys the old one, so a test that needs the old screen gone first calls
    // sub.reset().
    void MakeSub(int category, int from)
    {
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg),
                                     static_cast<intptr_t>(PackCustomizeArgs(category, from))};
        sub = std::make_unique<CustomizeSub>(&data);
    }
    // Sends a button press with the highlighted option's own object as the sender, the way a press
    // on that icon would arrive.
    void Activate(IconScrollerMenu &screen)
    {
        IconOption *current = screen.Options.GetCurrentOption();
        ASSERT_NE(current, nullptr);
        screen.NotificationMessage(FE_MSG_BUTTON_PRESSED, current->FEngObject, 0, 0);
    }
    // Gives 0 both for a missing icon and for a hidden one, so a comparison with a texture hash
    // also proves that the mark is on show.
    uint32_t PlayerIconTexture()
    {
        FEObject *icon = FEngFindObject(kPkg, CustomizeSub::kPlayerIcon);
        return icon != nullptr && !(icon->Flags & FEOBJ_HIDDEN) ? FEngGetTextureHash(static_cast<FEImage *>(icon)) : 0u;
    }

    testsupport::ProfileDatabase mProfile;
    FECarRecord *mCar = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<CustomizeSub> sub;
    std::unique_ptr<CustomizeMain> main;
};

TEST_F(CustomizeMainTest, BrandAndGroupIndices)
{
    // Index 1 is the stock entry, so brand n sits at n + 1: brand 01 at 2 and brand 10 at 11. A
    // null part and an unknown brand both fall back to 1.
    EXPECT_EQ(CustomizeSub::GetRimBrandIndex(Find(CARSLOTID_FRONT_WHEEL, "PF_RIM_B01")), 2);
    EXPECT_EQ(CustomizeSub::GetRimBrandIndex(Find(CARSLOTID_FRONT_WHEEL, "PF_RIM_B10")), 11);
    EXPECT_EQ(CustomizeSub::GetRimBrandIndex(Find(CARSLOTID_FRONT_WHEEL, "PF_RIM_OTHER")), 1) << "any other brand";
    EXPECT_EQ(CustomizeSub::GetRimBrandIndex(nullptr), 1);
    EXPECT_EQ(CustomizeSub::GetVinylGroupIndex(Find(CARSLOTID_VINYL_LAYER0, "PF_TRIBAL")), 3);
    EXPECT_EQ(CustomizeSub::GetVinylGroupIndex(nullptr), 1) << "no vinyl";
}

TEST_F(CustomizeMainTest, RimBrandsHighlightTheCartsBrandAndBackOutToTheParts)
{
    // The rim goes into the cart before the screen is built, because the initial highlight is
    // worked out from the cart during construction.
    AddRim("PF_RIM_B10");
    MakeSub(CC_RIM_BRANDS, CC_PARTS);
    EXPECT_EQ(sub->InCartPartOptionIndex, 11);
    EXPECT_EQ(sub->Options.GetCurrentIndex(), 11) << "from the parts branch: the brand in the cart";
    EXPECT_EQ(PlayerIconTexture(), 0x1a777e25u) << "the in-cart mark";
    EXPECT_EQ(sub->BackToPkg, g_pCustomizeSubPkg);
    sub.reset();

    // Back from the third brand's rims: that brand, and backing out returns to the parts branch.
    MakeSub(CC_RIM_BRANDS, CC_RIM_BRAND_01 + 2);
    // CC_RIM_BRAND_01 + 2 is the third brand, which stands at index 3 + 1 = 4 behind the stock
    // entry. The origin decides here, although the cart's brand is at index 11.
    EXPECT_EQ(sub->Options.GetCurrentIndex(), 4);
    EXPECT_EQ(sub->FromCategory, CC_PARTS);
}

TEST_F(CustomizeMainTest, StockRimsChosenOverInstalledStockTakeTheCartsRimsOut)
{
    // The case depends on stock rims being installed: choosing stock then buys nothing and has
    // just the cart's item to take out.
    ASSERT_EQ(M().GetInstalledCarPart(CARSLOTID_FRONT_WHEEL), M().GetStockCarPart(CARSLOTID_FRONT_WHEEL));
    AddRim("PF_RIM_B01");
    MakeSub(CC_RIM_BRANDS, CC_RIM_BRAND_STOCK);
    ASSERT_EQ(sub->Options.GetCurrentIndex(), 1);
    EXPECT_EQ(sub->InCartPartOptionIndex, 2);
    Activate(*sub);
    EXPECT_EQ(M().IsPartTypeInCart(CARSLOTID_FRONT_WHEEL), nullptr);
    // Options are counted from 1, so 0 says that no option on this menu is in the cart.
    EXPECT_EQ(sub->InCartPartOptionIndex, 0);
    EXPECT_EQ(PlayerIconTexture(), 0x696ae039u) << "the stock option shows installed";
    EXPECT_TRUE(sub->Options.ReactsToInput()) << "the stock option stays on the menu";
}

TEST_F(CustomizeMainTest, TheBranchRowShowsEachOptionsOwnIcon)
{
    MakeSub(CC_VISUAL, CC_NO_CATEGORY);
    const uint32_t icons[] = {0xa3b76154u, 0x55778e5au}; // paint, vinyls
    for (int i = 1; i <= 2; ++i)
    {
        // SetInitialOption moves the highlight to a given index, which lets the loop look at each
        // option without sending pad messages.
        sub->SetInitialOption(i);
        IconOption *option = sub->Options.GetCurrentOption();
        ASSERT_NE(option, nullptr);
        ASSERT_NE(option->FEngObject, nullptr);
        EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(option->FEngObject)), icons[i - 1])
            << "option " << i << ": its icon, not the package's own texture";
        EXPECT_EQ(option->Item, icons[i - 1]);
    }
}

TEST_F(CustomizeMainTest, TheStockEntryShowsItsOwnIcon)
{
    const struct
    {
        int category;
        uint32_t icon;
    } menus[] = {{CC_RIM_BRANDS, 0x0f3990b6u}, {CC_VINYL_TYPES, 0x21f3d114u}};
    for (const auto &menu : menus)
    {
        MakeSub(menu.category, CC_NO_CATEGORY);
        sub->SetInitialOption(1);
        IconOption *stock = sub->Options.GetCurrentOption();
        // The cast gives null for any other kind of option, so this proves that index 1 holds the
        // stock entry before its icon is compared.
        ASSERT_NE(dynamic_cast<SetStockPartOption *>(stock), nullptr) << menu.category;
        ASSERT_NE(stock->FEngObject, nullptr);
        EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(stock->FEngObject)), menu.icon)
            << menu.category << ": its icon, not the package's own texture";
        EXPECT_EQ(stock->Item, menu.icon);
        // Destroys this menu's screen before the next pass builds one on the same package.
        sub.reset();
    }
}

TEST_F(CustomizeMainTest, RimPaintIsRefusedOnStockRims)
{
    MakeSub(CC_VISUAL, CC_NO_CATEGORY);
    bool found = false;
    // Looks for the rim paint option by its target category and not by a fixed index. The loop
    // ends as soon as it is found, so that option is still the highlighted one when Activate
    // presses it.
    for (int i = 1; i <= 7 && !found; ++i)
    {
        sub->SetInitialOption(i);
        IconOption *o = sub->Options.GetCurrentOption();
        found = o != nullptr && GetCustomizeToCategory(static_cast<CustomizeMainOption *>(o)->Category) == CC_RIM_PAINT;
    }
    ASSERT_TRUE(found);
    Activate(*sub);
    const feDialogConfig &alert = DialogInterface::GetCurrentConfig();
    EXPECT_NE(alert.DialogHandle, 0);
    EXPECT_EQ(alert.Button1PressedMessage, kCustomizeReactAgain);
    // The count is taken after the front end has been serviced, so that a switch to the paint
    // screen would have had its chance to happen.
    mFE.Service();
    EXPECT_EQ(mFE.Count("Paint.fng"), 0) << "no paint screen";
}

TEST_F(CustomizeMainTest, TheBackRoomRenamesThePackagesAndBackLeavesIt)
{
    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
    // Career mode and a marker the car can use are both needed before button 5 opens the room.
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_BODY, 0));
    g_TheCustomizeEntryPoint = CEP_MAIN_MENU;
    g_pCustomizeCarRecordToUse = mCar;
    // The main screen takes its car and entry point from the two globals set above, so the
    // argument is simply 0.
    data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
    main = std::make_unique<CustomizeMain>(&data);
    EXPECT_STREQ(g_pCustomizeSubPkg, "CustomizeCategory.fng");
    EXPECT_STREQ(g_pCustomizeShoppingCartPkg, "ShoppingCart.fng");
    main->NotificationMessage(CustomizeMain::kPadButton5, nullptr, 0, 0);
    EXPECT_TRUE(CustomizeIsInBackRoom());
    EXPECT_STREQ(g_pCustomizeSubPkg, "CustomizeCategory_BACKROOM.fng");
    EXPECT_STREQ(g_pCustomizeShoppingCartPkg, "ShoppingCart_BACKROOM.fng");
    main->NotificationMessage(kCustomizePadBack, nullptr, 0, 0);
    EXPECT_FALSE(CustomizeIsInBackRoom()) << "back in the back room returns to the front room";
    EXPECT_STREQ(g_pCustomizePartsPkg, "CustomizeParts.fng");
    EXPECT_TRUE(M().HasControl()) << "the visit goes on";

    // Outside the career the cart is the quick race's and the room never opens.
    main.reset();
    // The package names are chosen when the screen is built, so the mode changes between
    // destroying the old screen and making the new one.
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    main = std::make_unique<CustomizeMain>(&data);
    EXPECT_STREQ(g_pCustomizeShoppingCartPkg, "ShoppingCart_QR.fng");
    main->NotificationMessage(CustomizeMain::kPadButton5, nullptr, 0, 0);
    EXPECT_FALSE(CustomizeIsInBackRoom());
}
TEST_F(CustomizeMainTest, TheBackRoomOpensOnlyWithMarkersItsPartsCanUse)
{
    // Starts from an inventory without markers, which the first two checks rely on.
    TheFEMarkerManager.Default();
    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
    ASSERT_FALSE(M().CanInstallJunkman(Physics::Upgrades::PUT_NOS)) << "the racer takes no nitrous junkman part";
    g_TheCustomizeEntryPoint = CEP_MAIN_MENU;
    g_pCustomizeCarRecordToUse = mCar;
    data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
    // True when the prompt exists and is not hidden, read from the package afresh at each call.
    const auto prompt = [&]
    {
        FEObject *object = FEngFindObject(kPkg, CustomizeMain::kBackRoomPrompt);
        return object != nullptr && !(object->Flags & FEOBJ_HIDDEN);
    };
    main = std::make_unique<CustomizeMain>(&data);
    EXPECT_FALSE(prompt()) << "no marker";
    main->NotificationMessage(CustomizeMain::kPadButton5, nullptr, 0, 0);
    EXPECT_FALSE(CustomizeIsInBackRoom()) << "no marker, no back room";

    // A nitrous marker the car cannot use: warned, and with nothing else the room stays shut.
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_NOS, 0));
    // Adding a marker does not touch the screen, so the header has to be refreshed before the
    // prompt is read again.
    main->RefreshHeader();
    EXPECT_TRUE(prompt());
    // The handle is remembered so that a newly opened warning can be told from a dialog that was
    // there before.
    const int before = DialogInterface::GetCurrentConfig().DialogHandle;
    main->NotificationMessage(CustomizeMain::kPadButton5, nullptr, 0, 0);
    EXPECT_NE(DialogInterface::GetCurrentConfig().DialogHandle, before);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, CustomizeMain::kMarkersWarningOk);
    EXPECT_FALSE(CustomizeIsInBackRoom());
    main->NotificationMessage(CustomizeMain::kMarkersWarningOk, nullptr, 0, 0);
    EXPECT_FALSE(CustomizeIsInBackRoom()) << "only markers the car cannot use";
    // With a marker it can use as well, the warning leads in.
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_BODY, 0));
    // The body marker makes the room reachable, but the unusable nitrous marker still brings up
    // the warning first. The room opens on the OK message, not on the button.
    main->NotificationMessage(CustomizeMain::kPadButton5, nullptr, 0, 0);
    EXPECT_FALSE(CustomizeIsInBackRoom());
    main->NotificationMessage(CustomizeMain::kMarkersWarningOk, nullptr, 0, 0);
    EXPECT_TRUE(CustomizeIsInBackRoom());
    main->RefreshHeader();
    EXPECT_FALSE(prompt()) << "not offered inside";
    // The marker inventory is global and TearDown does not reset it, so the markers added here are
    // dropped by hand.
    TheFEMarkerManager.Default();
}

TEST_F(CustomizeMainTest, DecalLocationsLeadTheDoorsToTheirPositions)
{
    MakeSub(CC_DECAL_LOCATION, CC_VISUAL);
    EXPECT_EQ(sub->Options.GetCurrentIndex(), 1) << "from the visual branch: the first location";
    EXPECT_EQ(sub->FromCategory, CC_VISUAL);
    const struct
    {
        int index;
        int category;
        bool positions;
    } rows[] = {{1, CC_DECAL_WINDSHIELD, false}, {2, CC_DECAL_REAR_WINDOW, false}, {3, CC_DECAL_LEFT_DOOR, true},
                {4, CC_DECAL_RIGHT_DOOR, true},  {5, CC_DECAL_LEFT_QP, false},     {6, CC_DECAL_RIGHT_QP, false}};
    for (const auto &row : rows)
    {
        sub->SetInitialOption(row.index);
        const auto *option = dynamic_cast<CustomizeMainOption *>(sub->Options.GetCurrentOption());
        ASSERT_NE(option, nullptr) << row.index;
        EXPECT_EQ(GetCustomizeToCategory(option->Category), row.category) << row.index;
        // The two doors lead to one more menu, where the position is picked, while the other four
        // locations go straight to the decals screen.
        EXPECT_STREQ(option->ToPkg, row.positions ? g_pCustomizeSubTopPkg : g_pCustomizeDecalsPkg) << row.index;
    }
    sub.reset();
    MakeSub(CC_DECAL_LOCATION, CC_DECAL_LEFT_QP);
    // The left quarter panel is fifth in the table above. The origin picks the highlight but does
    // not become the way back, which remains the visual branch.
    EXPECT_EQ(sub->Options.GetCurrentIndex(), 5) << "back from a location: that location";
    EXPECT_EQ(sub->FromCategory, CC_VISUAL);
}

TEST_F(CustomizeMainTest, RimBrandsFromThePartsStartOnTheInstalledBrand)
{
    // The rim is installed and the cart left empty, so the highlight has to come from the
    // installed brand, at 10 + 1 = 11.
    M().InstallPart(CARSLOTID_FRONT_WHEEL, Find(CARSLOTID_FRONT_WHEEL, "PF_RIM_B10"));
    MakeSub(CC_RIM_BRANDS, CC_PARTS);
    EXPECT_EQ(sub->InCartPartOptionIndex, 0);
    EXPECT_EQ(sub->InstalledPartOptionIndex, 11);
    EXPECT_EQ(sub->Options.GetCurrentIndex(), 11);
    EXPECT_EQ(PlayerIconTexture(), 0x696ae039u) << "the installed mark";
}

TEST_F(CustomizeMainTest, MaxingOutIsOfferedOnThePerformanceBranchOutsideTheCareer)
{
    // Reads the package at each call, so the same lambda serves all three screens built below.
    const auto prompt = [&]
    {
        FEObject *object = FEngFindObject(kPkg, CustomizeSub::kMaxOutPrompt);
        return object != nullptr && !(object->Flags & FEOBJ_HIDDEN);
    };
    MakeSub(CC_PERFORMANCE, CC_NO_CATEGORY);
    EXPECT_TRUE(prompt());
    sub.reset();
    MakeSub(CC_VISUAL, CC_NO_CATEGORY);
    EXPECT_FALSE(prompt()) << "not on the other branches";
    sub.reset();
    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
    MakeSub(CC_PERFORMANCE, CC_NO_CATEGORY);
    EXPECT_FALSE(prompt()) << "not in the career";
    // Takes back the mode this test set, as the fixture's TearDown leaves game modes alone.
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
}
} // namespace customize_main_test
