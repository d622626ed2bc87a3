// The customisation manager on the profile fixture's racer: the cart's prices, trade-ins and
// totals, checkout in cash and in markers, heat, package levels and the category rules.
#include "menus/car_customize_manager.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/customize_categories.h"
#include "menus/showcase.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "support/feng_queue_rig.h"
#include "support/profile_fixture.h"
#include "ui/fe_node_list.h"
#include "ui/fe_screen_fixture.h"
#include "ui/fengine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Physics::Upgrades::PUT_BRAKES;
using Physics::Upgrades::PUT_CHASSIS;
using Physics::Upgrades::PUT_INDUCTION;
using Physics::Upgrades::PUT_TRANSMISSION;
using Physics::Upgrades::PUT_ENGINE;
using Physics::Upgrades::PUT_MAX;
using Physics::Upgrades::PUT_NOS;
using Physics::Upgrades::PUT_TIRES;
using testsupport::ProfileFixtureOptions;

// Describes one racer part for a slot. The brand attribute is added just for a nonzero brand, so
// the spoilers, paints and decals here carry none.
testsupport::CarPartDesc Part(const char *name, int slot, int level, unsigned int brand = 0)
{
    testsupport::CarPartDesc part("RACER00", name, CarPartSlotMap[slot]);
    part.level = level;
    if (brand != 0)
        part.attributes.push_back({kCarPartAttribBrandName, brand, ""});
    return part;
}

// Two tire levels out of a nominal three make the car's own level and the nominal level differ,
// which the mapping tests need. Hood level 7 makes a unique part, and the three decal parts sit in
// one slot each of the window, door and quarter panel groups.
ProfileFixtureOptions Options()
{
    ProfileFixtureOptions options;
    options.distinctCooling = true;
    options.racerTireLevels = 2;
    options.extraParts = {Part("PF_SPOILER_STOCK", CARSLOTID_SPOILER, 0),
                          Part("PF_SPOILER_A", CARSLOTID_SPOILER, 1),
                          Part("PF_SPOILER_B", CARSLOTID_SPOILER, 2),
                          Part("PF_NUMBER", CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, 1),
                          Part("PF_NUMBER_R", CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, 1),
                          Part("PF_VINYL_COLOUR", CARSLOTID_VINYL_COLOUR0_0, 0),
                          Part("PF_PAINT_A", CARSLOTID_BASE_PAINT, 0),
                          Part("PF_PAINT_B", CARSLOTID_BASE_PAINT, 0),
                          Part("PF_RIM_01", CARSLOTID_FRONT_WHEEL, 1, 0xA9DDDB8Fu),
                          Part("PF_UNIQUE_HOOD", CARSLOTID_HOOD, 7),
                          Part("PF_DECAL_WINDOW", 83, 1),
                          Part("PF_DECAL_DOOR", 99, 1),
                          Part("PF_DECAL_QUARTER", 115, 1),
                          Part("PF_RIM_OTHER", CARSLOTID_FRONT_WHEEL, 1, 0x12345u)};
    // Prices are keyed by entity and level. The tire rows use the nominal levels 2 and 3, so the
    // racer's tire packages 1 and 2 cost 800 and 1200.
    options.extraPrices = {{UNLOCKABLE_DECAL_NUMBERS, 1, 300.0f},
                           {UNLOCKABLE_VINYLS_GROUP_BODY, 0, 50.0f},
                           {UNLOCKABLE_THING_PUT_TIRES, 2, 800.0f},
                           {UNLOCKABLE_THING_PUT_TIRES, 3, 1200.0f}};
    return options;
}

// Each test starts in career mode, on a career car with 10000 in cash, a heat of 2.0 and an open
// visit. The helpers build items as the screens do and pass them to the global manager, and the
// tests then read the results from the cart, the profile records and the marker inventory.
class CustomizeManagerTest : public ::testing::Test
{
  protected:
    CustomizeManagerTest() : mProfile(Options()) {}

    // The mode, cash, heat and paint slot are set before TakeControl, so the visit begins with the
    // car in the state the tests count on.
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
        mCar = Stable().CreateNewCareerCar(FEDatabase->GetDefaultCar());
        ASSERT_NE(mCar, nullptr);
        Career().CurrentCash = 10000;
        CareerRecord().SetVehicleHeat(2.0f);
        Record().InstalledPartIndices[CARSLOTID_BASE_PAINT] = -1; // not a random paint the tests pick
        ASSERT_TRUE(M().TakeControl(CEP_MAIN_MENU, mCar));
    }
    // The manager and the two switches are globals, and a back room flag left on would turn prices
    // into marker counts in the next test.
    void TearDown() override
    {
        M().EmptyCart();
        M().RelinquishControl();
        g_bCustomizeInBackRoom = false;
        g_bTestCareerCustomization = false;
        Physics::Upgrades::Flush();
    }

    static CarCustomizeManager &M() { return gCarCustomizeManager; }
    FEPlayerCarDB &Stable() { return FEDatabase->GetUserProfile(0)->PlayersCarStable; }
    CareerSettings &Career() { return FEDatabase->GetUserProfile(0)->TheCareerSettings; }
    // Looks the record up again at each call through the car's handle and dereferences it at once,
    // so it suits cars that have a career record, such as mCar.
    FECareerRecord &CareerRecord() { return *Stable().GetCareerRecordByHandle(mCar->CareerHandle); }
    FECustomizationRecord &Record() { return *Stable().GetCustomizationRecordByHandle(mCar->Customization); }

    static CarPart *Find(int slot, const char *name)
    {
        return CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, slot, bStringHash(name), -1);
    }
    // A listed part of the slot as the screens get it.
    SelectablePart Item(int slot, const char *name)
    {
        // A missing part is reported with EXPECT, since ASSERT cannot be used in a function that
        // returns a value. The item is then built with level 0 so that the test can go on.
        CarPart *part = Find(slot, name);
        EXPECT_NE(part, nullptr) << name;
        SelectablePart item(part, slot, part != nullptr ? static_cast<unsigned int>(part->GetUpgradeLevel()) : 0u,
                            PUT_MAX, false, CPS_AVAILABLE, 0, false);
        // GetPartPrice needs a finished item to work out the price, so the item is built with a
        // price of 0 and priced afterwards. In the back room the result stays 0.
        item.SetPrice(M().GetPartPrice(&item));
        return item;
    }
    // A package has no part and a slot of 0; its type and level identify it. The level is the
    // car's own, counted from 1, and the manager maps it to the nominal one for the price.
    SelectablePart Package(Physics::Upgrades::Type type, int level)
    {
        SelectablePart item(nullptr, 0, static_cast<unsigned int>(level), type, true, CPS_AVAILABLE, 0, false);
        item.SetPrice(M().GetPartPrice(&item));
        return item;
    }
    // Taking the item by value lets a test pass a temporary and still gives AddToCart an address
    // that is valid for the whole call.
    void Add(SelectablePart item) { M().AddToCart(&item); }

    testsupport::ProfileDatabase mProfile;
    FECarRecord *mCar = nullptr;
};

TEST_F(CustomizeManagerTest, PricesTradeInsAndTotals)
{
    M().InstallPart(CARSLOTID_SPOILER, Find(CARSLOTID_SPOILER, "PF_SPOILER_A")); // worth 1500
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int partPrices, tradeIn, total;
    };
    // The steps build on one another: each row gives the totals after its action and all those
    // before it. The trade-in is a quarter of the installed spoiler's 1500, so 375, and the total
    // is the part prices plus that negative amount.
    const Step steps[] = {
        {"spoiler B: 2500, the installed spoiler A traded in at 375",
         [&] { Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_B")); }, 2500, -375, 2125},
        {"the right door's second digit is never charged",
         [&] { Add(Item(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "PF_NUMBER_R")); }, 2500, -375, 2125},
        {"the left door's first digit is", [&] { Add(Item(CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, "PF_NUMBER")); }, 2800,
         -375, 2425},
        {"a vinyl colour is free", [&] { Add(Item(CARSLOTID_VINYL_COLOUR0_0, "PF_VINYL_COLOUR")); }, 2800, -375, 2425},
        {"a replaced spoiler keeps the trade-in; the net goes negative",
         [&] { Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_STOCK")); }, 300, -375, -75},
        {"an unticked item counts nothing", [&] { M().IsPartTypeInCart(CARSLOTID_DECAL_LEFT_DOOR_LNUMBER)->ToggleActive(); },
         0, -375, -375},
        {"the back room counts one marker per counted item and no trade-in",
         [&] {
             // Ticks the left door's digit again, so two items count: the spoiler and that digit.
             // The second digit and the vinyl colour stay uncounted, and the trade-in is still
             // reported but left out of the total.
             M().IsPartTypeInCart(CARSLOTID_DECAL_LEFT_DOOR_LNUMBER)->ToggleActive();
             g_bCustomizeInBackRoom = true;
         },
         2, -375, 2},
    };
    for (const Step &step : steps)
    {
        step.act();
        EXPECT_EQ(M().GetCartTotal(CCT_PART_PRICES), step.partPrices) << step.what;
        EXPECT_EQ(M().GetCartTotal(CCT_TRADE_IN), step.tradeIn) << step.what;
        EXPECT_EQ(M().GetCartTotal(CCT_TOTAL), step.total) << step.what;
    }
    // The four are the spoiler, the two door digits and the vinyl colour.
    EXPECT_EQ(M().GetNumPartsInCart(), 4) << "the spoiler's item was replaced, not added";
    EXPECT_EQ(M().GetPartPrice(nullptr), 0);
    // The last step left the back room flag on, so this spoiler, worth 2500 in the shop, comes out
    // at 0.
    SelectablePart inBackRoom = Item(CARSLOTID_SPOILER, "PF_SPOILER_B");
    EXPECT_EQ(inBackRoom.GetPrice(), 0) << "nothing has a price in the back room";
}

TEST_F(CustomizeManagerTest, PackagesNeverTradeInAndReplaceTheirType)
{
    Add(Package(PUT_TIRES, 1));
    // The second tire package takes the place of the first, as a cart holds one item per package
    // type.
    Add(Package(PUT_TIRES, 2));
    ASSERT_EQ(M().GetNumPartsInCart(), 1);
    ShoppingCartItem *tires = M().IsPartTypeInCart(PUT_TIRES);
    ASSERT_NE(tires, nullptr);
    EXPECT_EQ(tires->GetTradeInPart(), nullptr);
    EXPECT_EQ(tires->GetBuyingPart()->GetUpgradeLevel(), 2u);
    // The racer has two of the three nominal tire levels, so its level 2 maps to 2 + 3 - 2 = 3,
    // priced at 1200.
    EXPECT_EQ(M().GetCartTotal(CCT_TOTAL), 1200) << "level 2 of two costs as nominal level 3";
    EXPECT_FALSE(M().RemoveFromCart(nullptr));
    EXPECT_TRUE(M().RemoveFromCart(tires));
    EXPECT_EQ(M().GetNumPartsInCart(), 0);
}

TEST_F(CustomizeManagerTest, CheckoutPaysTheNetInstallsAndHeats)
{
    // Installed first so that checkout has a part to trade in.
    M().InstallPart(CARSLOTID_SPOILER, Find(CARSLOTID_SPOILER, "PF_SPOILER_A"));
    Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_B"));
    Add(Item(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "PF_NUMBER_R"));
    ASSERT_TRUE(M().Checkout());
    // The price of 2500 less the 375 for spoiler A is 2125, which leaves 7875.
    EXPECT_EQ(Career().GetCash(), 10000u - 2125u);
    EXPECT_EQ(M().GetInstalledCarPart(CARSLOTID_SPOILER), Find(CARSLOTID_SPOILER, "PF_SPOILER_B"));
    EXPECT_EQ(M().GetInstalledCarPart(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER), Find(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "PF_NUMBER_R"));
    EXPECT_FLOAT_EQ(CareerRecord().GetVehicleHeat(), 2.0f * 0.35f) << "the spoiler heats, the digit does not";
    EXPECT_EQ(M().GetNumPartsInCart(), 0);
    // After checkout the preview record must agree with the car's own record, or the next preview
    // would still show the old spoiler.
    EXPECT_EQ(M().GetPreviewRecord().InstalledPartIndices[CARSLOTID_SPOILER],
              Record().InstalledPartIndices[CARSLOTID_SPOILER]);

    // A trade-in worth more than the new part credits the difference.
    Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_STOCK"));
    ASSERT_TRUE(M().Checkout());
    // Spoiler B cost 2500 and brings in 625, a quarter of that, while the stock spoiler costs
    // nothing. Cash rises from 7875 to 8500.
    EXPECT_EQ(Career().GetCash(), 10000u - 2125u + 625u);

    // Outside the career everything active installs, unpaid and without heat.
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    // Remembered so that the last checkout can be shown to leave the heat alone, although it
    // installs a spoiler that would lower it in the career.
    const float heat = CareerRecord().GetVehicleHeat();
    Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_B"));
    Add(Item(CARSLOTID_BASE_PAINT, "PF_PAINT_A"));
    M().IsPartTypeInCart(CARSLOTID_BASE_PAINT)->ToggleActive();
    ASSERT_TRUE(M().Checkout());
    EXPECT_EQ(Career().GetCash(), 10000u - 2125u + 625u);
    // SetUp put -1 in this slot, so any paint installed by mistake would change the value.
    EXPECT_EQ(Record().InstalledPartIndices[CARSLOTID_BASE_PAINT], -1) << "an unticked item is not installed";
    EXPECT_FLOAT_EQ(CareerRecord().GetVehicleHeat(), heat);
    EXPECT_EQ(M().GetInstalledCarPart(CARSLOTID_SPOILER), Find(CARSLOTID_SPOILER, "PF_SPOILER_B"));
}

TEST_F(CustomizeManagerTest, CheckoutChargesTheCartsNetTotalWhateverTheItemsOrder)
{
    M().InstallPart(CARSLOTID_SPOILER, Find(CARSLOTID_SPOILER, "PF_SPOILER_A"));
    // The dearer item comes first on purpose: paid one by one, the tires alone would need 1200
    // when just 825 is in hand.
    Add(Package(PUT_TIRES, 2));                       // 1200
    Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_STOCK")); // the installed spoiler traded in: 375 back
    ASSERT_EQ(M().GetCartTotal(CCT_TOTAL), 825);
    // Exactly the net total of 1200 - 375, so checkout succeeds only if the credit is counted
    // before the cash is checked.
    Career().CurrentCash = 825;
    ASSERT_TRUE(M().Checkout());
    EXPECT_EQ(Career().GetCash(), 0u) << "the credit pays part of the tires, it is no cash of its own";
    EXPECT_EQ(M().GetInstalledPerfPkg(PUT_TIRES), 2);
}

TEST_F(CustomizeManagerTest, TheBackRoomSpendsMarkersAndRefusesWithTooFew)
{
    g_bCustomizeInBackRoom = true;
    // One spoiler marker but no tire marker, so the cart is half covered. The refusal has to cover
    // the whole cart.
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_SPOILER, 0));
    Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_B"));
    Add(Package(PUT_TIRES, 1));
    EXPECT_FALSE(M().CanAffordCheckout()) << "no tire marker";
    EXPECT_FALSE(M().Checkout());
    EXPECT_EQ(M().GetNumPartsInCart(), 2) << "a refused checkout keeps the cart";
    // A refused checkout spends nothing, not even the marker for the item that could have been
    // paid for.
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_SPOILER, 0), 1);
    EXPECT_NE(M().GetInstalledCarPart(CARSLOTID_SPOILER), Find(CARSLOTID_SPOILER, "PF_SPOILER_B"));

    // Unticking the package leaves what the markers pay for.
    M().IsPartTypeInCart(PUT_TIRES)->ToggleActive();
    ASSERT_TRUE(M().Checkout());
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_SPOILER, 0), 0);
    EXPECT_EQ(Career().GetCash(), 10000u) << "markers, not cash";
    EXPECT_EQ(M().GetInstalledCarPart(CARSLOTID_SPOILER), Find(CARSLOTID_SPOILER, "PF_SPOILER_B"));
    EXPECT_EQ(M().GetInstalledPerfPkg(PUT_TIRES), 0);
    // From 2.0 the spoiler gives 0.7, and the back room's further factor brings that down to
    // 0.525.
    EXPECT_FLOAT_EQ(CareerRecord().GetVehicleHeat(), 2.0f * 0.35f * 0.75f) << "the back room heats by three quarters";

    // Two items of one kind need two markers.
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_TIRES, 0));
    // Replaces any tire item left in the cart, so one marker is enough to pay for what is there.
    Add(Package(PUT_TIRES, 1));
    EXPECT_TRUE(M().CanAffordCheckout());
    ASSERT_TRUE(M().Checkout());
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_TIRES, 0), 0);
    EXPECT_EQ(M().GetInstalledPerfPkg(PUT_TIRES), 1);
}

TEST_F(CustomizeManagerTest, HeatOfEachSlot)
{
    // A factor below 1 says how far a new part in that slot cools the car, and 1.0 marks a slot
    // that leaves the heat alone. Numbered slots are picked from within the decal ranges, with
    // neighbours such as 83 and 84 that behave differently.
    const struct
    {
        int slot;
        float factor;
    } rows[] = {{CARSLOTID_BODY, 0.8f},        {CARSLOTID_SPOILER, 0.35f},    {CARSLOTID_ROOF, 0.4f},
                {CARSLOTID_HOOD, 0.7f},        {CARSLOTID_FRONT_WHEEL, 0.6f}, {CARSLOTID_BASE_PAINT, 0.5f},
                {CARSLOTID_VINYL_LAYER0, 0.25f}, {CARSLOTID_PAINT_RIM, 0.45f}, {83, 0.9f},
                {91, 0.9f},                    {99, 0.9f},                    {104, 0.9f},
                {107, 0.9f},                   {112, 0.9f},                   {115, 0.9f},
                {123, 0.9f},                   {105, 0.8f},                   {CARSLOTID_WINDOW_TINT, 0.3f},
                {84, 1.0f},                    {106, 1.0f},                   {114, 1.0f},
                {CARSLOTID_REAR_WHEEL, 1.0f}};
    for (bool backRoom : {false, true})
    {
        g_bCustomizeInBackRoom = backRoom;
        for (const auto &row : rows)
        {
            // A new record for each row keeps the factors from multiplying up over the table.
            FECareerRecord record;
            record.SetVehicleHeat(4.0f);
            const SelectablePart part(nullptr, row.slot, 0, PUT_MAX, false, CPS_AVAILABLE, 0, false);
            M().UpdateHeatOnVehicle(&part, &record);
            // The back room's 0.75 applies just to slots that change the heat. The body goes from
            // 4.0 to 3.2 in the shop and to 2.4 in the back room, while slot 84 stays at 4.0 in
            // both.
            const float expected = row.factor == 1.0f ? 4.0f : 4.0f * row.factor * (backRoom ? 0.75f : 1.0f);
            EXPECT_FLOAT_EQ(record.GetVehicleHeat(), expected) << "slot " << row.slot << " back room " << backRoom;
        }
    }
    FECareerRecord record;
    record.SetVehicleHeat(4.0f);
    const SelectablePart package(nullptr, 0, 1, PUT_ENGINE, true, CPS_AVAILABLE, 0, false);
    // One record goes through all three cases, so the single check at the end fails if any of them
    // changes the heat.
    M().UpdateHeatOnVehicle(&package, &record);
    M().UpdateHeatOnVehicle(nullptr, &record);
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    // Paint would halve the heat in the career, so the unchanged 4.0 comes from the mode and not
    // from the slot.
    const SelectablePart paint(nullptr, CARSLOTID_BASE_PAINT, 0, PUT_MAX, false, CPS_AVAILABLE, 0, false);
    M().UpdateHeatOnVehicle(&paint, &record);
    EXPECT_FLOAT_EQ(record.GetVehicleHeat(), 4.0f) << "packages, no part, and outside the career add no heat";
}

TEST_F(CustomizeManagerTest, CartAndPreviewHeat)
{
    EXPECT_FLOAT_EQ(M().GetActualHeat(), 2.0f);
    Add(Item(CARSLOTID_VINYL_COLOUR0_0, "PF_VINYL_COLOUR"));
    // The item is ticked, yet it is not counted as an active part, so the cart heat equals the
    // car's actual heat.
    EXPECT_FLOAT_EQ(M().GetCartHeat(), 2.0f) << "a cart of colours only has no active parts";
    Add(Item(CARSLOTID_BASE_PAINT, "PF_PAINT_A"));
    // Paint halves the heat: 2.0 * 0.5 = 1.0.
    EXPECT_FLOAT_EQ(M().GetCartHeat(), 1.0f);
    SelectablePart spoiler = Item(CARSLOTID_SPOILER, "PF_SPOILER_B");
    EXPECT_FLOAT_EQ(M().GetPreviewHeat(&spoiler), 1.0f * 0.35f) << "the cart and the highlighted part";
    SelectablePart otherPaint = Item(CARSLOTID_BASE_PAINT, "PF_PAINT_B");
    // If both paints counted, the result would be 2.0 * 0.5 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(M().GetPreviewHeat(&otherPaint), 1.0f) << "the cart's paint gives way to the highlighted one";
    // Once installed, the same spoiler that gave 0.35 above no longer changes the preview, which
    // falls back to the cart's 1.0.
    M().InstallPart(CARSLOTID_SPOILER, spoiler.GetPart());
    EXPECT_FLOAT_EQ(M().GetPreviewHeat(&spoiler), 1.0f) << "the installed part adds nothing";
    M().IsPartTypeInCart(CARSLOTID_BASE_PAINT)->ToggleActive();
    EXPECT_FLOAT_EQ(M().GetCartHeat(), 2.0f) << "unticked items add no heat";
    EXPECT_FLOAT_EQ(CareerRecord().GetVehicleHeat(), 2.0f) << "previews change nothing";
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    // Ticks the paint again, so that the cart would give 1.0 by the career's rules and the 2.0 can
    // come just from the changed mode.
    M().IsPartTypeInCart(CARSLOTID_BASE_PAINT)->ToggleActive();
    EXPECT_FLOAT_EQ(M().GetCartHeat(), 2.0f) << "outside the career the cart heats nothing";

    // A car without a career record, and no car at all.
    M().EmptyCart();
    // The running visit has to end first, because TakeControl ignores a new car while one is on.
    M().RelinquishControl();
    FECarRecord *custom = Stable().CreateNewCustomCar(FEDatabase->GetDefaultCar());
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(M().TakeControl(CEP_MAIN_MENU, custom));
    // -1 is the answer for a car that has no career record to read the heat from.
    EXPECT_FLOAT_EQ(M().GetActualHeat(), -1.0f);
    EXPECT_FLOAT_EQ(M().GetCartHeat(), -1.0f);
    EXPECT_FLOAT_EQ(M().GetPreviewHeat(nullptr), -1.0f);
    // A manager that never took control has no car. Its preview heat is then 0 while its actual
    // heat is -1, so callers cannot test both for the same value.
    CarCustomizeManager fresh;
    EXPECT_FLOAT_EQ(fresh.GetPreviewHeat(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(fresh.GetActualHeat(), -1.0f);
}

TEST_F(CustomizeManagerTest, PackageLevelsMapToTheTopUnlockLevels)
{
    EXPECT_EQ(M().GetNumPackages(PUT_TIRES), 2);
    EXPECT_EQ(CarCustomizeManager::GetMaxPackages(PUT_TIRES), 3);
    EXPECT_EQ(CarCustomizeManager::GetMaxPackages(PUT_ENGINE), 4);
    EXPECT_EQ(CarCustomizeManager::GetMaxPackages(PUT_MAX), -1);
    // A car's levels sit at the top of the nominal range: mapped = level + nominal count - car's
    // count. For tires that is 1 + 3 - 2 = 2, and for the engine, with three of four levels, 1 + 4
    // - 3 = 2.
    EXPECT_EQ(M().GetMappedPackageLevel(PUT_TIRES, 1), 2);
    EXPECT_EQ(M().GetMappedPackageLevel(PUT_ENGINE, 1), 2);

    // Unlocks up to nominal level 2, which falls between the racer's two tire packages.
    TheUnlockData[UNLOCKABLE_THING_PUT_TIRES].CareerUnlockLevel = 2;
    bTList<SelectablePart> tires;
    M().GetPerformancePartsList(PUT_TIRES, tires);
    ASSERT_EQ(tires.CountElements(), 2);
    const SelectablePart *level1 = tires.GetHead();
    // The list runs from the lowest package upwards, so the second element is level 2.
    const SelectablePart *level2 = level1->GetNext();
    EXPECT_EQ(level1->GetPrice(), 800);
    EXPECT_EQ(level2->GetPrice(), 1200);
    EXPECT_FALSE(level1->IsLocked()) << "nominal level 2 is unlocked";
    EXPECT_TRUE(level2->IsLocked()) << "nominal level 3 is not";
    EXPECT_TRUE(level1->IsPerformancePkg());
    // The list's items belong to the caller, who has to delete them once it is done with the list.
    DeleteSelectableParts(tires);
}

TEST_F(CustomizeManagerTest, MaxOutPerformancePicksTheBestUnlockedLevelOfEachType)
{
    // The unlock levels are nominal. Tires at 2 open the racer's level 1 (nominal 2) but not its
    // level 2 (nominal 3), and the engine at 3 opens levels 1 and 2, which are nominal 2 and 3.
    TheUnlockData[UNLOCKABLE_THING_PUT_TIRES].CareerUnlockLevel = 2;  // level 1 of 2
    TheUnlockData[UNLOCKABLE_THING_PUT_ENGINE].CareerUnlockLevel = 3; // level 2 of 3
    // The cart starts with an engine level that can be bettered and a brake level that cannot, to
    // tell a replaced item from one left alone.
    Add(Package(PUT_ENGINE, 1));
    Add(Package(PUT_BRAKES, 3));
    M().MaxOutPerformance();
    ASSERT_NE(M().IsPartTypeInCart(PUT_TIRES), nullptr);
    EXPECT_EQ(M().IsPartTypeInCart(PUT_TIRES)->GetBuyingPart()->GetUpgradeLevel(), 1u);
    // The item added by the manager carries its price already, that of nominal level 2.
    EXPECT_EQ(M().IsPartTypeInCart(PUT_TIRES)->GetBuyingPart()->GetPrice(), 800);
    ASSERT_NE(M().IsPartTypeInCart(PUT_ENGINE), nullptr);
    EXPECT_EQ(M().IsPartTypeInCart(PUT_ENGINE)->GetBuyingPart()->GetUpgradeLevel(), 2u);
    ASSERT_NE(M().IsPartTypeInCart(PUT_BRAKES), nullptr) << "a type without an unlocked level keeps its item";
    EXPECT_EQ(M().IsPartTypeInCart(PUT_BRAKES)->GetBuyingPart()->GetUpgradeLevel(), 3u);
    EXPECT_EQ(M().IsPartTypeInCart(PUT_NOS), nullptr);
    // Tires were added, the engine was replaced and the brakes were kept, which makes three items.
    EXPECT_EQ(M().GetNumPartsInCart(), 3);
}

TEST_F(CustomizeManagerTest, AnInvalidPackageIsUndone)
{
    M().InstallPerfPkg(PUT_ENGINE, 2);
    EXPECT_EQ(M().GetInstalledPerfPkg(PUT_ENGINE), 2);
    // Level 3 is one above what the car has, so the tires must fall back to 0 and not to the
    // nearest valid level.
    M().InstallPerfPkg(PUT_TIRES, 3); // the racer has two tire levels
    EXPECT_EQ(M().GetInstalledPerfPkg(PUT_TIRES), 0);
    EXPECT_EQ(Record().InstalledPhysics.Part[PUT_ENGINE], 2) << "the valid package stays";
    // Reads the package back from the physics vehicle as well, because the record and the vehicle
    // both have to drop the tires and keep the engine.
    Physics::Upgrades::Package onCar{};
    Physics::Upgrades::GetPackage(M().GetPVehicle(), onCar);
    EXPECT_EQ(onCar.Part[PUT_TIRES], 0);
    EXPECT_EQ(onCar.Part[PUT_ENGINE], 2);
}

TEST_F(CustomizeManagerTest, TakeControlNeedsARecordAndSetsTheCustomiseMode)
{
    EXPECT_TRUE(FEDatabase->IsCustomizeMode());
    // These two parts are allocated here and handed over: the end of the visit frees them and sets
    // both pointers to null, so the test must not delete them.
    Showcase::FromColor[1] = new SelectablePart(nullptr, CARSLOTID_VINYL_COLOUR0_1, 0, PUT_MAX, false, CPS_AVAILABLE,
                                                0, false);
    M().SetTempColoredPart(new SelectablePart(nullptr, CARSLOTID_BASE_PAINT, 0, PUT_MAX, false, CPS_AVAILABLE, 0, false));
    // The return value says that a visit is on, not that the given car was taken, so even a null
    // car gives true here.
    EXPECT_TRUE(M().TakeControl(CEP_MAIN_MENU, nullptr)) << "ignored while a visit is on";
    EXPECT_EQ(M().GetTuningCar(), mCar);
    M().RelinquishControl();
    EXPECT_FALSE(FEDatabase->IsCustomizeMode());
    EXPECT_EQ(Showcase::FromColor[1], nullptr) << "the vinyl colours are freed with the visit";
    EXPECT_EQ(M().GetTempColoredPart(), nullptr);
    // The default car has no customization record, which is what TakeControl refuses. After the
    // refusal neither control nor the customise mode may be left on.
    FECarRecord *stock = Stable().GetCarRecordByHandle(FEDatabase->GetDefaultCar());
    ASSERT_NE(stock, nullptr);
    ASSERT_FALSE(stock->IsCustomized());
    EXPECT_FALSE(M().TakeControl(CEP_MAIN_MENU, stock));
    EXPECT_FALSE(M().HasControl());
    EXPECT_FALSE(FEDatabase->IsCustomizeMode());
    // The same null call that returned true during the visit returns false now that none is on.
    EXPECT_FALSE(M().TakeControl(CEP_MAIN_MENU, nullptr));
}

TEST_F(CustomizeManagerTest, UnlockFilterFollowsTheMode)
{
    EXPECT_EQ(CarCustomizeManager::GetUnlockFilter(), UNLOCK_CAREER_MODE);
    // The steps change one switch at a time and keep the earlier ones, so the order matters. The
    // back room flag stays on to the end, but outside the career it no longer counts.
    g_bCustomizeInBackRoom = true;
    EXPECT_EQ(CarCustomizeManager::GetUnlockFilter(), UNLOCK_BACKROOM);
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    EXPECT_EQ(CarCustomizeManager::GetUnlockFilter(), UNLOCK_QUICK_RACE);
    FEDatabase->SetGameMode(eFE_GAME_MODE_ONLINE);
    EXPECT_EQ(CarCustomizeManager::GetUnlockFilter(), UNLOCK_ONLINE) << "online while customising";
    // Leaving the customise mode while online turns the filter back to the quick race one, so the
    // online filter needs both modes together.
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CUSTOMIZE);
    EXPECT_EQ(CarCustomizeManager::GetUnlockFilter(), UNLOCK_QUICK_RACE);
}

TEST_F(CustomizeManagerTest, UniquePartsAreListedOnlyAfterTheCareerIsBeaten)
{
    // Builds and frees a new list at each call, because the beaten career is taken into account
    // when the list is made.
    const auto listed = [&]
    {
        bTList<SelectablePart> hoods;
        M().GetCarPartList(CARSLOTID_HOOD, hoods, 0);
        bool found = false;
        for (SelectablePart *p = ListFirst(hoods); p != nullptr; p = ListNext(hoods, p))
            found = found || p->GetPart() == Find(CARSLOTID_HOOD, "PF_UNIQUE_HOOD");
        DeleteSelectableParts(hoods);
        return found;
    };
    EXPECT_FALSE(listed());
    Career().SetHasBeatenCareer();
    EXPECT_TRUE(listed());
}

TEST_F(CustomizeManagerTest, CategoryLocksAndMarkers)
{
    // These categories have no unlock entity to ask, so the answer is the default: locked, and yet
    // new.
    for (int category : {int(CC_RIM_BRAND_STOCK), int(CC_VINYL_GROUP_STOCK), 0, 0x999})
    {
        EXPECT_TRUE(M().IsCategoryLocked(category, false)) << category;
        EXPECT_TRUE(M().IsCategoryNew(category)) << category;
    }
    // The rim brand is open once a rim of it is.
    EXPECT_TRUE(M().IsCategoryLocked(CC_RIM_BRAND_01, false));
    // The fixture's rim of this brand is level 1, so unlocking level 1 opens it and with it the
    // brand and the whole brand menu.
    TheUnlockData[UNLOCKABLE_THING_RIM_BRANDS].CareerUnlockLevel = 1;
    EXPECT_FALSE(M().IsCategoryLocked(CC_RIM_BRAND_01, false));
    EXPECT_TRUE(M().IsCategoryLocked(CC_RIM_BRAND_01 + 1, false)) << "a brand without rims";
    EXPECT_FALSE(M().IsCategoryLocked(CC_RIM_BRANDS, false));
    // The brand is unlocked for the shop by now, but the back room asks for a marker as well.
    EXPECT_TRUE(M().IsCategoryLocked(CC_RIM_BRAND_01, true)) << "no rim marker in the back room";

    // The back room wants the junkman part of a performance category as well as its marker.
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ENGINE, 0));
    // Whether the racer takes an engine junkman part depends on its data, so the two answers are
    // compared with each other and not with a fixed value.
    EXPECT_EQ(M().IsCategoryLocked(CC_ENGINE, true), !M().CanInstallJunkman(PUT_ENGINE));
    EXPECT_TRUE(M().IsCategoryLocked(CC_BRAKES, true)) << "no brake marker";

    // Together with the engine marker added above, this gives 1 + 2 = 3 for performance and 1 + 1
    // + 1 = 3 for the visual branch.
    for (auto [marker, count] : {std::pair{FEMarkerManager::MARKER_BODY, 1}, {FEMarkerManager::MARKER_CUSTOM_HUD, 2},
                                 {FEMarkerManager::MARKER_RIMS, 1}, {FEMarkerManager::MARKER_NOS, 2},
                                 {FEMarkerManager::MARKER_PAINT, 1}, {FEMarkerManager::MARKER_VINYL, 1},
                                 {FEMarkerManager::MARKER_DECAL, 1}})
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(marker, 0));
    EXPECT_EQ(GetNumMarkersFromCategory(CC_PARTS), 4) << "body, rims and the custom HUD's two";
    EXPECT_EQ(GetNumMarkersFromCategory(CC_PERFORMANCE), 3);
    EXPECT_EQ(GetNumMarkersFromCategory(CC_VISUAL), 3);
    EXPECT_EQ(GetNumMarkersFromCategory(CC_CUSTOM_HUD), 2);
    EXPECT_EQ(TranslateCustomizeCatToMarker(CC_WINDOW_TINT), FEMarkerManager::MARKER_NONE);
    EXPECT_EQ(TranslateCustomizeCatToMarker(CC_DECAL_SLOT_1 + 3), FEMarkerManager::MARKER_DECAL);
    // Rim paint has no marker name of its own, which is shown as 0.
    EXPECT_EQ(GetMarkerNameFromCategory(CC_RIM_PAINT), 0u);
    EXPECT_FALSE(M().IsCategoryLocked(CC_RIM_BRAND_01, true)) << "a rim marker opens the unlocked brand";
}

TEST_F(CustomizeManagerTest, UnlockMessageLabelFallsBackToTheDefault)
{
    // The same default label comes back for a category without a key, for level 0, and for a
    // composed label that the language lacks. Callers therefore get a usable hash in each of these
    // cases.
    EXPECT_EQ(M().GetUnlockHash(CC_PARTS, 2), 0x9BB9CCC3u) << "no text key";
    EXPECT_EQ(M().GetUnlockHash(CC_SPOILERS, 0), 0x9BB9CCC3u) << "level 0";
    EXPECT_EQ(M().GetUnlockHash(CC_SPOILERS, 2), 0x9BB9CCC3u) << "no such label in the language";
}

TEST_F(CustomizeManagerTest, SlotsThatTradeInAndSlotsThatAreFree)
{
    // Each slot's part at 100: traded in, an active part of the cart, charged in the totals.
    const struct
    {
        int slot;
        bool tradeIn, active, charged;
    } rows[] = {{75, true, true, true},    {76, false, true, true},   {78, false, true, true},
                {79, false, false, false}, {82, false, false, false}, {83, false, true, true},
                {84, true, true, true},    {90, true, true, true},    {91, false, true, true},
                {92, true, true, true},    {98, true, true, true},    {99, false, true, true},
                {113, false, true, true},  {114, false, true, false}, {115, false, true, true},
                {116, true, true, true},   {122, true, true, true},   {123, false, true, true},
                {124, true, true, true},   {130, true, true, true},   {131, false, true, true},
                {132, false, true, true},  {133, false, false, false}, {135, false, false, false},
                {136, true, true, true}};
    for (const auto &row : rows)
    {
        // Empties what the previous row left, which would otherwise add to this row's total and
        // active parts.
        M().EmptyCart();
        // The part pointer is null, so the outcome rests on the slot number alone, and the price
        // of 100 makes a charged item easy to see.
        SelectablePart part(nullptr, row.slot, 1, PUT_MAX, false, CPS_AVAILABLE, 100, false);
        EXPECT_EQ(M().CanTradeIn(&part), row.tradeIn) << "slot " << row.slot;
        M().AddToCart(&part);
        EXPECT_EQ(M().DoesCartHaveActiveParts(), row.active) << "slot " << row.slot;
        EXPECT_EQ(M().GetCartTotal(CCT_PART_PRICES), row.charged ? 100 : 0) << "slot " << row.slot;
        M().IsPartTypeInCart(row.slot)->ToggleActive();
        EXPECT_FALSE(M().DoesCartHaveActiveParts()) << "an unticked item is no active part: slot " << row.slot;
    }
    const SelectablePart package(nullptr, 0, 1, PUT_ENGINE, true, CPS_AVAILABLE, 0, false);
    EXPECT_FALSE(M().CanTradeIn(&package));
    EXPECT_FALSE(M().CanTradeIn(nullptr));
    // The cast picks the overload that takes a part, as opposed to those for a slot or a package
    // type.
    EXPECT_EQ(M().IsPartTypeInCart(static_cast<const SelectablePart *>(nullptr)), nullptr);
}

TEST_F(CustomizeManagerTest, NominalPackageCountsOfEachType)
{
    // These counts are asked without a car. They are the upper limits the car's own levels are
    // mapped into, and PUT_MAX, which is no package type, gives -1.
    const struct
    {
        Physics::Upgrades::Type type;
        int levels;
    } rows[] = {{PUT_TIRES, 3},      {PUT_BRAKES, 4},       {PUT_CHASSIS, 3}, {PUT_TRANSMISSION, 4},
                {PUT_ENGINE, 4},     {PUT_INDUCTION, 3},    {PUT_NOS, 3},     {PUT_MAX, -1}};
    for (const auto &row : rows)
        EXPECT_EQ(CarCustomizeManager::GetMaxPackages(row.type), row.levels) << row.type;
}

TEST_F(CustomizeManagerTest, ThePartInTheCartIsTheSamePackageLevelOrTheSamePartInItsSlot)
{
    Add(Package(PUT_TIRES, 1));
    Add(Item(CARSLOTID_SPOILER, "PF_SPOILER_A"));
    // The spoiler stays unticked from here on, so the later finds show that the tick does not
    // matter to the search.
    M().IsPartTypeInCart(CARSLOTID_SPOILER)->ToggleActive();
    SelectablePart tires1 = Package(PUT_TIRES, 1), tires2 = Package(PUT_TIRES, 2), brakes1 = Package(PUT_BRAKES, 1);
    EXPECT_NE(M().IsPartInCart(&tires1), nullptr);
    EXPECT_EQ(M().IsPartInCart(&tires2), nullptr) << "another level";
    EXPECT_EQ(M().IsPartInCart(&brakes1), nullptr) << "another type";
    SelectablePart spoilerA = Item(CARSLOTID_SPOILER, "PF_SPOILER_A"), spoilerB = Item(CARSLOTID_SPOILER, "PF_SPOILER_B");
    EXPECT_NE(M().IsPartInCart(&spoilerA), nullptr) << "unticked items count";
    EXPECT_EQ(M().IsPartInCart(&spoilerB), nullptr);
    // Uses the same CarPart pointer with another slot, so a match on the pointer alone would
    // wrongly find it.
    const SelectablePart elsewhere(spoilerA.GetPart(), CARSLOTID_HOOD, 1, PUT_MAX, false, CPS_AVAILABLE, 0, false);
    EXPECT_EQ(M().IsPartInCart(&elsewhere), nullptr) << "the same part in another slot";
    EXPECT_EQ(M().IsPartInCart(nullptr), nullptr);
    // Even unticked, the cart's part comes before the installed one. The installed part is the
    // answer just when the cart has nothing for the slot.
    EXPECT_EQ(M().GetActivePartFromSlot(CARSLOTID_SPOILER), spoilerA.GetPart()) << "the cart's part";
    EXPECT_EQ(M().GetActivePartFromSlot(CARSLOTID_HOOD), M().GetInstalledCarPart(CARSLOTID_HOOD)) << "else the installed";
}

TEST_F(CustomizeManagerTest, MaxOutTakesTheTopLevelWhenEveryLevelIsOpen)
{
    // The number of levels is read from the car, so the test holds for whatever nitrous levels the
    // fixture's racer has, as long as there is one.
    const int levels = M().GetNumPackages(PUT_NOS);
    ASSERT_GE(levels, 1);
    // Three is the nominal top level for nitrous, so whichever nominal level the car's best
    // package maps to is open.
    TheUnlockData[UNLOCKABLE_THING_PUT_NOS].CareerUnlockLevel = 3;
    M().MaxOutPerformance();
    ShoppingCartItem *nos = M().IsPartTypeInCart(PUT_NOS);
    ASSERT_NE(nos, nullptr);
    EXPECT_EQ(nos->GetBuyingPart()->GetUpgradeLevel(), static_cast<unsigned int>(levels));
    EXPECT_EQ(M().IsPartTypeInCart(PUT_BRAKES), nullptr) << "no brake level is open";
}

TEST_F(CustomizeManagerTest, DecalTexturesAreLockedByTheirLocationsEntityAndLevel)
{
    // Slots are grouped by the unlock entity they share, and the rear window's slot goes with the
    // windshield.
    const int windshield[] = {83, 91}, door[] = {99, 104, 107, 112}, quarter[] = {115, 123};
    // Passes level 0 for each slot, so the differences found below come from the level tied to the
    // slot's location and not from the caller.
    const auto locked = [&](int slot)
    {
        const SelectablePart part(nullptr, slot, 0, PUT_MAX, false, CPS_AVAILABLE, 0, false);
        return M().IsPartLocked(&part, 0);
    };
    // Takes the array as auto because the three groups differ in length.
    const auto expectAll = [&](const auto &slots, bool expected, const char *what)
    {
        for (int slot : slots)
            EXPECT_EQ(locked(slot), expected) << what << ": slot " << slot;
    };
    // One level short of each location's own level (1, 2 and 3): all locked; at it, all open.
    for (int reached : {0, 1})
    {
        // The two passes set the levels to 0, 1 and 2 and then to 1, 2 and 3, so each location
        // goes from one short to exactly enough.
        TheUnlockData[UNLOCKABLE_DECAL_WINDSHIELD].CareerUnlockLevel = 0 + reached;
        TheUnlockData[UNLOCKABLE_DECAL_LEFT_DOOR].CareerUnlockLevel = 1 + reached;
        TheUnlockData[UNLOCKABLE_DECAL_LEFT_QP].CareerUnlockLevel = 2 + reached;
        const bool shut = reached == 0;
        expectAll(windshield, shut, reached ? "windshield at 1" : "windshield at 0");
        expectAll(door, shut, reached ? "door at 2" : "door at 1");
        expectAll(quarter, shut, reached ? "quarter panel at 3" : "quarter panel at 2");
    }
}

TEST_F(CustomizeManagerTest, MarkerKindAndNameOfEachCategory)
{
    using FM = FEMarkerManager;
    // Names shared by many rows: each decal location and slot, each vinyl group and each rim brand
    // uses its kind's common name.
    const unsigned int decal = 0xd2cbc510, vinyl = 0xd413e189, rims = 0x8a4bfbf2;
    // Besides the named categories, the table has one value past the end of the vinyl group, decal
    // slot and rim brand ranges. Those must give no marker, so a range check that reaches one too
    // far shows up.
    const struct
    {
        int category;
        FM::ePossibleMarker marker;
        unsigned int name;
    } rows[] = {
        {CC_PARTS, FM::MARKER_NONE, 0xd3a2fbe1},          {CC_PERFORMANCE, FM::MARKER_NONE, 0x3c27a989},
        {CC_VISUAL, FM::MARKER_NONE, 0x5692be6b},         {CC_BODY_KIT, FM::MARKER_BODY, 0x7c50498c},
        {CC_SPOILERS, FM::MARKER_SPOILER, 0x52012995},    {CC_RIM_BRANDS, FM::MARKER_RIMS, rims},
        {CC_HOODS, FM::MARKER_HOOD, 0x8a4699e1},          {CC_ROOF_SCOOPS, FM::MARKER_ROOF_SCOOP, 0x830100f0},
        {CC_ENGINE, FM::MARKER_ENGINE, 0x2f3ec04d},       {CC_TRANSMISSION, FM::MARKER_TRANSMISSION, 0xd1e77ca1},
        {CC_SUSPENSION, FM::MARKER_CHASSIS, 0xb7cbfcce},  {CC_NITROUS, FM::MARKER_NOS, 0xc129562b},
        {CC_TIRES, FM::MARKER_TIRES, 0xd3efbefe},         {CC_BRAKES, FM::MARKER_BRAKES, 0x2884658f},
        {CC_FORCED_INDUCTION, FM::MARKER_INDUCTION, M().IsTurbo() ? 0xd3f65323u : 0x63a51aa2u},
        {CC_PAINT, FM::MARKER_PAINT, 0xd3a2d4d3},         {CC_VINYL_TYPES, FM::MARKER_VINYL, vinyl},
        {CC_RIM_PAINT, FM::MARKER_PAINT, 0},              {CC_WINDOW_TINT, FM::MARKER_NONE, 0},
        {CC_DECAL_LOCATION, FM::MARKER_DECAL, decal},     {CC_NUMBERS, FM::MARKER_NONE, 0},
        {CC_CUSTOM_HUD, FM::MARKER_CUSTOM_HUD, 0xc253ec92}, {CC_VINYL_GROUP_STOCK, FM::MARKER_NONE, 0},
        {CC_VINYL_GROUP_FLAME, FM::MARKER_VINYL, vinyl},  {CC_VINYL_GROUP_CONTEST, FM::MARKER_VINYL, vinyl},
        {CC_VINYL_GROUP_CONTEST + 1, FM::MARKER_NONE, 0}, {CC_DECAL_WINDSHIELD, FM::MARKER_DECAL, decal},
        {CC_DECAL_REAR_WINDOW, FM::MARKER_DECAL, decal},  {CC_DECAL_LEFT_DOOR, FM::MARKER_DECAL, decal},
        {CC_DECAL_RIGHT_DOOR, FM::MARKER_DECAL, decal},   {CC_DECAL_LEFT_QP, FM::MARKER_DECAL, decal},
        {CC_DECAL_RIGHT_QP, FM::MARKER_DECAL, decal},     {CC_DECAL_SLOT_1, FM::MARKER_DECAL, decal},
        {CC_DECAL_SLOT_6, FM::MARKER_DECAL, decal},       {CC_DECAL_SLOT_6 + 1, FM::MARKER_NONE, 0},
        {CC_RIM_BRAND_STOCK, FM::MARKER_NONE, 0},         {CC_RIM_BRAND_01, FM::MARKER_RIMS, rims},
        {CC_RIM_BRAND_10, FM::MARKER_RIMS, rims},         {CC_RIM_BRAND_10 + 1, FM::MARKER_NONE, 0},
    };
    for (const auto &row : rows)
    {
        EXPECT_EQ(TranslateCustomizeCatToMarker(row.category), row.marker) << row.category;
        EXPECT_EQ(GetMarkerNameFromCategory(row.category), row.name) << row.category;
    }
}

TEST_F(CustomizeManagerTest, TheMainCategoriesSumTheMarkersOfTheirMembers)
{
    using FM = FEMarkerManager;
    // Adds one marker of each of sixteen kinds, so a sum equals the number of kinds in a main
    // category: 6 + 7 + 3 = 16. No kind is counted twice or left out.
    for (FM::ePossibleMarker marker :
         {FM::MARKER_BODY, FM::MARKER_SPOILER, FM::MARKER_RIMS, FM::MARKER_HOOD, FM::MARKER_ROOF_SCOOP,
          FM::MARKER_CUSTOM_HUD, FM::MARKER_ENGINE, FM::MARKER_TRANSMISSION, FM::MARKER_CHASSIS, FM::MARKER_NOS,
          FM::MARKER_TIRES, FM::MARKER_BRAKES, FM::MARKER_INDUCTION, FM::MARKER_PAINT, FM::MARKER_VINYL,
          FM::MARKER_DECAL})
        ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(marker, 0)) << marker;
    EXPECT_EQ(GetNumMarkersFromCategory(CC_PARTS), 6) << "five parts kinds and the custom HUD";
    EXPECT_EQ(GetNumMarkersFromCategory(CC_PERFORMANCE), 7);
    EXPECT_EQ(GetNumMarkersFromCategory(CC_VISUAL), 3) << "paint, vinyls and decals";
    EXPECT_EQ(GetNumMarkersFromCategory(CC_HOODS), 1);
    EXPECT_EQ(GetNumMarkersFromCategory(CC_WINDOW_TINT), 0) << "no marker pays for tint";
}

TEST_F(CustomizeManagerTest, EachCategoryIsLockedAndNewByItsOwnEntityAndLevel)
{
    // The level column is the level at which the category opens. Most open at 0, while the decals
    // need 1, 2 or 3 by location, and left and right share one entity.
    const struct
    {
        int category;
        eUnlockableEntity entity;
        int level;
    } rows[] = {
        {CC_BODY_KIT, UNLOCKABLE_THING_BODY_KIT, 0},
        {CC_SPOILERS, UNLOCKABLE_THING_SPOILERS, 0},
        {CC_HOODS, UNLOCKABLE_THING_HOODS, 0},
        {CC_ROOF_SCOOPS, UNLOCKABLE_THING_ROOF_SCOOPS, 0},
        {CC_ENGINE, UNLOCKABLE_THING_PUT_ENGINE, 0},
        {CC_TRANSMISSION, UNLOCKABLE_THING_PUT_TRANSMISSION, 0},
        {CC_SUSPENSION, UNLOCKABLE_THING_PUT_CHASSIS, 0},
        {CC_NITROUS, UNLOCKABLE_THING_PUT_NOS, 0},
        {CC_TIRES, UNLOCKABLE_THING_PUT_TIRES, 0},
        {CC_BRAKES, UNLOCKABLE_THING_PUT_BRAKES, 0},
        {CC_FORCED_INDUCTION, UNLOCKABLE_THING_PUT_INDUCTION, 0},
        {CC_PAINT, UNLOCKABLE_THING_PAINTABLE_BODY, 0},
        {CC_RIM_PAINT, UNLOCKABLE_THING_PAINTABLE_RIMS, 0},
        {CC_WINDOW_TINT, UNLOCKABLE_THING_WINDOW_TINT, 0},
        {CC_NUMBERS, UNLOCKABLE_DECAL_NUMBERS, 0},
        {CC_CUSTOM_HUD, UNLOCKABLE_THING_CUSTOM_HUD, 0},
        {CC_DECAL_WINDSHIELD, UNLOCKABLE_DECAL_WINDSHIELD, 1},
        {CC_DECAL_REAR_WINDOW, UNLOCKABLE_DECAL_WINDSHIELD, 1},
        {CC_DECAL_LEFT_DOOR, UNLOCKABLE_DECAL_LEFT_DOOR, 2},
        {CC_DECAL_RIGHT_DOOR, UNLOCKABLE_DECAL_LEFT_DOOR, 2},
        {CC_DECAL_SLOT_1, UNLOCKABLE_DECAL_LEFT_DOOR, 2},
        {CC_DECAL_SLOT_6, UNLOCKABLE_DECAL_LEFT_DOOR, 2},
        {CC_DECAL_LEFT_QP, UNLOCKABLE_DECAL_LEFT_QP, 3},
        {CC_DECAL_RIGHT_QP, UNLOCKABLE_DECAL_LEFT_QP, 3},
    };
    // Starts with everything open and nothing new, so that a lock or a new mark can come just from
    // the entity the row changes.
    for (UnlockDatum &datum : TheUnlockData)
    {
        datum.CareerUnlockLevel = 3;
        datum.CareerIsNewPart = UNLOCK_IS_OLD;
    }
    for (const auto &row : rows)
    {
        // For the rows that open at level 0 this gives -1, the value for nothing unlocked at all.
        TheUnlockData[row.entity].CareerUnlockLevel = static_cast<int8_t>(row.level - 1);
        EXPECT_TRUE(M().IsCategoryLocked(row.category, false)) << row.category << " one level short";
        EXPECT_FALSE(M().IsCategoryNew(row.category)) << row.category;
        TheUnlockData[row.entity].CareerUnlockLevel = static_cast<int8_t>(row.level);
        EXPECT_FALSE(M().IsCategoryLocked(row.category, false)) << row.category << " at its level";
        // A value of 1 makes the category new in each row, whatever its opening level, so the flag
        // is not matched against the level here.
        TheUnlockData[row.entity].CareerIsNewPart = 1;
        EXPECT_TRUE(M().IsCategoryNew(row.category)) << row.category;
        // Puts the entity back before the next row, because several rows share one entity and
        // expect to find it open and old.
        TheUnlockData[row.entity].CareerUnlockLevel = 3;
        TheUnlockData[row.entity].CareerIsNewPart = UNLOCK_IS_OLD;
    }
}

TEST_F(CustomizeManagerTest, TheDecalLocationsAndTheMainCategoriesFollowTheirMembers)
{
    // The opposite start to the test before: everything is shut and nothing new, so that one
    // member alone has to open its group or mark it new.
    for (UnlockDatum &datum : TheUnlockData)
    {
        datum.CareerUnlockLevel = -1;
        datum.CareerIsNewPart = UNLOCK_IS_OLD;
    }
    EXPECT_TRUE(M().IsCategoryLocked(CC_DECAL_LOCATION, false));
    EXPECT_FALSE(M().IsCategoryNew(CC_DECAL_LOCATION));
    for (eUnlockableEntity entity : {UNLOCKABLE_DECAL_WINDSHIELD, UNLOCKABLE_DECAL_LEFT_DOOR, UNLOCKABLE_DECAL_LEFT_QP})
    {
        TheUnlockData[entity].CareerUnlockLevel = 3;
        EXPECT_FALSE(M().IsCategoryLocked(CC_DECAL_LOCATION, false)) << "one location open: " << entity;
        // Shuts the location again before marking it new, which shows that a group can be new
        // while it is still locked.
        TheUnlockData[entity].CareerUnlockLevel = -1;
        TheUnlockData[entity].CareerIsNewPart = 1;
        EXPECT_TRUE(M().IsCategoryNew(CC_DECAL_LOCATION)) << "one location new: " << entity;
        TheUnlockData[entity].CareerIsNewPart = UNLOCK_IS_OLD;
    }
    // Checks the first and last member of each main category, so that a search stopping short at
    // either end is noticed.
    const struct
    {
        int category;
        eUnlockableEntity first, last;
    } mains[] = {{CC_PARTS, UNLOCKABLE_THING_BODY_KIT, UNLOCKABLE_THING_ROOF_SCOOPS},
                 {CC_PERFORMANCE, UNLOCKABLE_THING_PUT_ENGINE, UNLOCKABLE_THING_PUT_INDUCTION},
                 {CC_VISUAL, UNLOCKABLE_THING_PAINTABLE_BODY, UNLOCKABLE_THING_CUSTOM_HUD}};
    for (const auto &main : mains)
        for (eUnlockableEntity entity : {main.first, main.last})
        {
            // Checks the closed state before each change, which also proves that the previous
            // member was fully put back.
            EXPECT_TRUE(M().IsCategoryLocked(main.category, false)) << main.category;
            EXPECT_FALSE(M().IsCategoryNew(main.category)) << main.category;
            TheUnlockData[entity].CareerUnlockLevel = 0;
            TheUnlockData[entity].CareerIsNewPart = 1;
            EXPECT_FALSE(M().IsCategoryLocked(main.category, false)) << main.category << " member " << entity;
            EXPECT_TRUE(M().IsCategoryNew(main.category)) << main.category << " member " << entity;
            TheUnlockData[entity].CareerUnlockLevel = -1;
            TheUnlockData[entity].CareerIsNewPart = UNLOCK_IS_OLD;
        }
}

TEST_F(CustomizeManagerTest, UnlockMessageLabelsComposeTheCategorysKeyAndLevel)
{
    // The forced induction label depends on whether the car has a turbo or a supercharger, so the
    // expected name follows the racer.
    const char *induction = M().IsTurbo() ? "CUSTOMIZATION_PERF_TURBO_2" : "CUSTOMIZATION_PERF_SUPERCHARGER_2";
    // Supplies the labels the rows need. "CUSTOMIZATION_PARTS_HOODS_0" is there on purpose: the
    // level 0 row must give the default because of its level, not because the label is absent.
    const fe_screen_fixture::HeldLanguage language({{bStringHash("CUSTOMIZATION_PARTS_HOODS_2"), "hoods"},
                                                    {bStringHash("CUSTOMIZATION_PARTS_HOODS_0"), "no level"},
                                                    {bStringHash(induction), "induction"},
                                                    {bStringHash("CUSTOMIZATION_VISUAL_VINYLS_1"), "vinyls"},
                                                    {bStringHash("CUSTOMIZATION_PARTS_RIMS_3"), "rims"},
                                                    {bStringHash("CUSTOMIZATION_VISUAL_DECALS_1"), "decals"}});
    const unsigned int fallback = 0x9BB9CCC3u;
    // The flame and contest groups share the vinyl label, and the stock rims and brand 10 share
    // the rim label. The stock vinyl group and the value past the last brand have no key and get
    // the default.
    const struct
    {
        int category, level;
        unsigned int expected;
    } rows[] = {
        {CC_HOODS, 2, bStringHash("CUSTOMIZATION_PARTS_HOODS_2")},
        {CC_FORCED_INDUCTION, 2, bStringHash(induction)},
        {CC_VINYL_GROUP_FLAME, 1, bStringHash("CUSTOMIZATION_VISUAL_VINYLS_1")},
        {CC_VINYL_GROUP_CONTEST, 1, bStringHash("CUSTOMIZATION_VISUAL_VINYLS_1")},
        {CC_VINYL_GROUP_STOCK, 1, fallback},
        {CC_RIM_BRAND_STOCK, 3, bStringHash("CUSTOMIZATION_PARTS_RIMS_3")},
        {CC_RIM_BRAND_10, 3, bStringHash("CUSTOMIZATION_PARTS_RIMS_3")},
        {CC_RIM_BRAND_10 + 1, 3, fallback},
        {CC_DECAL_SLOT_6, 1, bStringHash("CUSTOMIZATION_VISUAL_DECALS_1")},
        {CC_HOODS, 0, fallback},
    };
    for (const auto &row : rows)
        EXPECT_EQ(M().GetUnlockHash(row.category, row.level), row.expected) << row.category << " " << row.level;
}

TEST_F(CustomizeManagerTest, EnteringFromTheMenusSwitchesToTheMainScreenAndFromTheCityNot)
{
    // Gives this test a front end whose screen queue can be inspected; the fixture itself has
    // none.
    testsupport::FEngQueueRig fe;
    // All three flags are set first, so that the check below proves that BeginCarCustomize clears
    // each of them.
    g_bCustomizeInBackRoom = g_bCustomizeInPerformance = g_bCustomizeInParts = true;
    BeginCarCustomize(CEP_GAMEPLAY, mCar);
    EXPECT_EQ(fe.Top(), "") << "the city posts its own quit to the front end";
    EXPECT_EQ(g_TheCustomizeEntryPoint, CEP_GAMEPLAY);
    EXPECT_EQ(g_pCustomizeCarRecordToUse, mCar);
    // The joined condition is false just when all three flags are off.
    EXPECT_FALSE(CustomizeIsInBackRoom() || CustomizeIsInPerformance() || CustomizeIsInParts());
    BeginCarCustomize(CEP_MAIN_MENU, mCar);
    EXPECT_EQ(fe.Top(), "CustomizeMain.fng");
    EXPECT_EQ(g_TheCustomizeEntryPoint, CEP_MAIN_MENU);
    fe.Clear();
}

TEST_F(CustomizeManagerTest, EnteringFromTheMenusWithNoFrontEndStillRecordsTheCar)
{
    // Makes sure that the case under test really applies, since the call below has to manage
    // without an engine to switch screens.
    ASSERT_EQ(cFEng::Get(), nullptr) << "no engine in this fixture";
    g_bCustomizeInParts = true;
    BeginCarCustomize(CEP_MAIN_MENU, mCar);
    EXPECT_EQ(g_TheCustomizeEntryPoint, CEP_MAIN_MENU);
    EXPECT_EQ(g_pCustomizeCarRecordToUse, mCar);
    EXPECT_FALSE(CustomizeIsInParts());
}

TEST_F(CustomizeManagerTest, NewPartsAreAskedAtTheirOwnLevelAndPackagesAtTheMappedOne)
{
    for (UnlockDatum &datum : TheUnlockData)
        datum.CareerIsNewPart = UNLOCK_IS_OLD;
    // The value is a level: level 2 spoilers are new and level 1 spoilers are not.
    TheUnlockData[UNLOCKABLE_THING_SPOILERS].CareerIsNewPart = 2;
    SelectablePart spoilerA = Item(CARSLOTID_SPOILER, "PF_SPOILER_A"), spoilerB = Item(CARSLOTID_SPOILER, "PF_SPOILER_B");
    // The level passed is 0, yet the part counts as new, so for a plain part the argument has no
    // say.
    EXPECT_TRUE(M().IsPartNew(&spoilerB, 0)) << "the part's own level 2";
    EXPECT_FALSE(M().IsPartNew(&spoilerA, 2)) << "level 1, whatever level is passed";
    TheUnlockData[UNLOCKABLE_THING_PUT_TIRES].CareerIsNewPart = 2;
    SelectablePart tires = Package(PUT_TIRES, 1);
    EXPECT_TRUE(M().IsPartNew(&tires, 2));
    // For a package the argument decides. Tires of level 1 map to nominal level 2, which is the
    // new one, so asking with the package's own level 1 gives false.
    EXPECT_FALSE(M().IsPartNew(&tires, 1));
    EXPECT_FALSE(M().IsPartNew(nullptr, 0));
}

TEST_F(CustomizeManagerTest, PartListsFilterRimsByBrandAndGiveDecalsTheirLocationsLevel)
{
    // Copies each part pointer and level out before the list is freed, so the checks below do not
    // touch deleted items. A filter of 0 lists parts of any brand.
    const auto names = [&](int slot, unsigned int filter)
    {
        bTList<SelectablePart> list;
        M().GetCarPartList(slot, list, filter);
        std::vector<std::pair<const CarPart *, unsigned int>> out;
        for (SelectablePart *p = ListFirst(list); p != nullptr; p = ListNext(list, p))
        {
            EXPECT_EQ(p->GetSlotID(), slot);
            EXPECT_EQ(p->GetPhysicsType(), PUT_MAX);
            EXPECT_FALSE(p->IsPerformancePkg());
            out.emplace_back(p->GetPart(), p->GetUpgradeLevel());
        }
        DeleteSelectableParts(list);
        return out;
    };
    const auto has = [](const auto &list, int slot, const char *name)
    {
        const CarPart *part = Find(slot, name);
        // Reports a part that the database lacks. Without this, the checks that expect false would
        // also pass for a misspelt name.
        EXPECT_NE(part, nullptr) << name;
        for (const auto &[p, level] : list)
            if (p == part)
                return true;
        return false;
    };
    const auto everyRim = names(CARSLOTID_FRONT_WHEEL, 0);
    EXPECT_TRUE(has(everyRim, CARSLOTID_FRONT_WHEEL, "PF_RIM_01")) << "no brand filter";
    EXPECT_TRUE(has(everyRim, CARSLOTID_FRONT_WHEEL, "PF_RIM_OTHER")) << "no brand filter";
    const auto brand01 = names(CARSLOTID_FRONT_WHEEL, 0xA9DDDB8Fu);
    EXPECT_TRUE(has(brand01, CARSLOTID_FRONT_WHEEL, "PF_RIM_01"));
    EXPECT_FALSE(has(brand01, CARSLOTID_FRONT_WHEEL, "PF_RIM_OTHER")) << "another brand";
    // The three parts were made with level 1 in the options, but the list must give 1, 2 and 3 by
    // location.
    const struct
    {
        int slot;
        const char *name;
        unsigned int level;
    } decals[] = {{83, "PF_DECAL_WINDOW", 1}, {99, "PF_DECAL_DOOR", 2}, {115, "PF_DECAL_QUARTER", 3}};
    for (const auto &decal : decals)
    {
        const auto listed = names(decal.slot, 0);
        // Stops the test if the part is not listed, as the loop below would then compare nothing
        // and pass.
        ASSERT_TRUE(has(listed, decal.slot, decal.name)) << decal.slot;
        for (const auto &[p, level] : listed)
            if (p == Find(decal.slot, decal.name))
                EXPECT_EQ(level, decal.level) << "the location's decal level: slot " << decal.slot;
    }
}

TEST_F(CustomizeManagerTest, TheTestSwitchMakesACareerVisitWithOneMarker)
{
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_BODY, 0));
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_HOOD, 0));
    EXPECT_EQ(M().GetNumCustomizeMarkers(), 2);
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    EXPECT_FALSE(CarCustomizeManager::IsCareerMode());
    // The switch alone makes the visit count as a career one, though the career mode was cleared
    // just above. TearDown turns it off again.
    g_bTestCareerCustomization = true;
    EXPECT_TRUE(CarCustomizeManager::IsCareerMode());
    // Two markers are still held, but with the switch on the count is given as 1.
    EXPECT_EQ(M().GetNumCustomizeMarkers(), 1);
}

TEST_F(CustomizeManagerTest, TheJunkmanLevelIsItsTypesBit)
{
    // Previews an ordinary level first, to show that the junkman preview is kept beside it and
    // does not overwrite it.
    M().PreviewPerfPkg(PUT_ENGINE, 2);
    M().PreviewPerfPkg(PUT_ENGINE, PPL_LEVEL_JUNKMAN);
    // Junkman is a bit field with one bit per package type, so the engine's part is the bit 1 <<
    // PUT_ENGINE.
    EXPECT_NE(M().GetPreviewRecord().InstalledPhysics.Junkman & (1 << PUT_ENGINE), 0);
    EXPECT_EQ(M().GetPreviewRecord().InstalledPhysics.Junkman & ~(1 << PUT_ENGINE), 0) << "only the engine's bit";
    EXPECT_EQ(M().GetPreviewRecord().InstalledPhysics.Part[PUT_ENGINE], 2) << "the level stays";
    // A level-7 package is the junkman part, flagged or not.
    const SelectablePart level7(nullptr, 0, PPL_LEVEL_JUNKMAN, PUT_ENGINE, true, CPS_AVAILABLE, 0, false);
    const SelectablePart flagged(nullptr, 0, PPL_LEVEL_JUNKMAN, PUT_ENGINE, true, CPS_AVAILABLE, 0, true);
    // The junkman part has been previewed but not installed, and the preview record does not count
    // for this question.
    EXPECT_FALSE(M().IsPartInstalled(&level7));
    // Sets the bit straight in the car's record, so the answers below depend on the record and not
    // on an install step.
    Record().InstalledPhysics.Junkman |= 1 << PUT_ENGINE;
    EXPECT_TRUE(M().IsPartInstalled(&level7));
    EXPECT_TRUE(M().IsPartInstalled(&flagged));
    EXPECT_TRUE(M().IsJunkmanInstalled(PUT_ENGINE));
    EXPECT_FALSE(M().IsJunkmanInstalled(PUT_NOS));
}

// A plain TEST, because packing and unpacking categories needs neither a profile nor the manager.
TEST(CustomizeCategories, ArgumentsPackTargetAndOrigin)
{
    const unsigned int args = PackCustomizeArgs(CC_DECAL_LEFT_DOOR, CC_DECAL_LOCATION);
    // The target takes the low 16 bits and the origin the high 16, which is how both fit into a
    // screen's single argument.
    EXPECT_EQ(args, static_cast<unsigned int>(CC_DECAL_LEFT_DOOR | (CC_DECAL_LOCATION << 16)));
    EXPECT_EQ(GetCustomizeToCategory(args), CC_DECAL_LEFT_DOOR);
    EXPECT_EQ(GetCustomizeFromCategory(args), CC_DECAL_LOCATION);
    // An origin of -1 is stored as 0xFFFF in the high half and has to be sign-extended when read,
    // or it would come back as 65535.
    EXPECT_EQ(GetCustomizeFromCategory(PackCustomizeArgs(CC_PARTS, -1)), -1) << "the origin is signed";
    EXPECT_EQ(GetCustomizeScreenID(CC_DECAL_SLOT_1 + 2), CC_SCREEN_ID_DECAL_POSITION);
    EXPECT_EQ(GetCustomizeScreenID(CC_VISUAL), CC_SCREEN_ID_MAIN);
    EXPECT_EQ(GetRimBrandHashFromCategory(CC_RIM_BRAND_01), bStringHash("RIMBRAND01"));
    EXPECT_EQ(GetRimBrandHashFromCategory(CC_RIM_BRAND_10), 0xA9DDDBAFu);
    // CC_RIM_BRANDS is the menu of brands and not a brand itself, so it has no brand hash and
    // gives 0.
    EXPECT_EQ(GetRimBrandHashFromCategory(CC_RIM_BRANDS), 0u);
}
} // namespace
