// The customisation shopping cart over the profile fixture's racer and a written cart package:
// rows and their names, ticking, checkout refused for cash, emptying, and what backing out keeps.
#include "menus/customize_shopping_cart.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "menus/car_customize_manager.h"
#include "profile/fe_database_entry.h"
#include "support/language_writer.h"
#include "support/profile_fixture.h"
#include "ui/dialog_interface.h"
#include "ui/fe_node_list.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include <memory>
#include <string>
#include <vector>

namespace customize_cart_test
{
using namespace fe_screen_fixture;
using testsupport::CarPartDesc;
using testsupport::PartAttr;

constexpr const char *kPkg = "TestCart.fng";
// Keys of the texts that SetUp loads. Row names are put together from these texts, so a key
// changed here must still match what the cart looks up. The three label keys are attached to parts
// in Options and need only agree with that.
constexpr uint32_t kTires = 0x05aa9137, kSpoilers = 0x94e73021, kRims = 0xf868eb0b, kPaint = 0x055da70c,
                   kVinyls = 0xbfa52c55, kNumbers = 0x6857e5ac, kLevel6 = 0x69c270c9, kCarbon = 0x5415b874,
                   kGloss = 0xb6763cde, kWingLabel = 0x11110001, kFlameLabel = 0x11110002, kRedLabel = 0x11110003,
                   kStock = 0x60a662f5, kDecals = 0x955980bc, kLeftDoor = 0x34367c86, kPosition2 = 0x7d212cfb;
constexpr uint32_t kPartPrices = 0xd1497a06, kTotal = 0x18661565, kCashLeft = 0x8531e22e;

// Takes a CARSLOTID value and stores the slot that CarPartSlotMap gives for it. Add later searches
// with the unmapped value, so both must be given the same one.
CarPartDesc Part(const char *name, int slot, int level = 0, int group = 0)
{
    CarPartDesc part("RACER00", name, CarPartSlotMap[slot]);
    part.level = level;
    part.group = group;
    return part;
}

// Adds the parts the tests buy. Their attributes drive the row names: the wing's carbon flag and
// label, for instance, should read as "Carbon Wing X".
testsupport::ProfileFixtureOptions Options()
{
    testsupport::ProfileFixtureOptions options;
    // Makes level 2 the top tyre level, which the first test expects to be shown as "Level 6".
    options.racerTireLevels = 2;
    CarPartDesc wing = Part("PF_WING_CF", CARSLOTID_SPOILER, 2);
    wing.attributes = {PartAttr("CARBONFIBRE", 1), PartAttr("LANGUAGEHASH", kWingLabel)};
    CarPartDesc vinyl = Part("PF_FLAME", CARSLOTID_VINYL_LAYER0, 0, 1);
    vinyl.attributes = {PartAttr("LANGUAGEHASH", kFlameLabel)};
    CarPartDesc rim = Part("SPOKE5XXXXXX", CARSLOTID_FRONT_WHEEL, 1);
    // The rim's expected text is "SPOKE5 17\"": the name loses its trailing X letters and the size
    // comes from this attribute.
    rim.attributes = {{0xeb0101e2u, 17, ""}};
    CarPartDesc paint = Part("PF_RED", CARSLOTID_BASE_PAINT);
    // The brand value is not the key under which SetUp stores "Gloss", so the cart has to get from
    // one to the other itself.
    paint.attributes = {{kCarPartAttribBrandName, 0x02daab07u, ""}, PartAttr("SPEECHCOLOUR", kRedLabel)};
    // Every digit slot holds a different number, so a row reading NUMBER_3NUMBER_7 can only have
    // been built from the right door's pair.
    options.extraParts = {Part("PF_SPOILER_B", CARSLOTID_SPOILER, 2),
                          wing,
                          vinyl,
                          Part("PF_VINYL_C0", CARSLOTID_VINYL_COLOUR0_0),
                          Part("PF_VINYL_C1", CARSLOTID_VINYL_COLOUR0_1),
                          Part("NUMBER_1", CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, 1),
                          Part("NUMBER_2", CARSLOTID_DECAL_LEFT_DOOR_RNUMBER, 1),
                          Part("NUMBER_3", CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, 1),
                          Part("NUMBER_7", CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, 1),
                          Part("PF_STAR", 100, 1),
                          rim,
                          paint};
    return options;
}

// Six rows of name, price, tick and trade-in, the header's strings and the tick prompt.
std::vector<uint8_t> CartPackage()
{
    // Only six rows have strings. A seventh cart row has no text to read back, so the first test
    // builds that name directly.
    ScreenPackageBuilder b(kPkg);
    for (int n = 1; n <= 6; ++n)
    {
        const float y = -100.0f + 30.0f * static_cast<float>(n);
        const std::string row = std::to_string(n);
        b.String("PART_NAME_" + row, -200, y).String("PRICE_" + row, 100, y).String("TRADE_IN_" + row, 180, y);
        b.Image("CHECK_ICON_" + row, -230, y, 16, 16).Image("OPTION_BACKING_" + row, 0, y, 400, 24);
    }
    for (uint32_t hash : {kPartPrices, 0x34f7c0e8u, kTotal, kCashLeft, 0xd57c95e1u})
        b.String(hash, 0, 150);
    b.Image(0x842b0e89u, 0, 170, 10, 10);
    return b.Write();
}

class CustomizeCartTest : public ScreenTest
{
  protected:
    // The profile is built before SetUp runs and, as the first member, is destroyed last, after
    // the screen and the language buffer.
    CustomizeCartTest() : mProfile(Options()) {}

    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        mSavedLanguage = CurrentLanguage;
        CurrentLanguage = eLANGUAGE_ENGLISH;
        testsupport::LanguageChunkWriter writer;
        writer.Add(kTires, "Tires").Add(kSpoilers, "Spoiler").Add(kRims, "Rims").Add(kPaint, "Paint");
        writer.Add(kVinyls, "Vinyl").Add(kNumbers, "Numbers").Add(kLevel6, "Level 6").Add(kCarbon, "Carbon");
        writer.Add(kGloss, "Gloss").Add(kWingLabel, "Wing X").Add(kFlameLabel, "Flames").Add(kRedLabel, "Red");
        writer.Add(kStock, "Stock").Add(kDecals, "Decals").Add(kLeftDoor, "Left door").Add(kPosition2, "Pos 2");
        writer.Add(CustomizeShoppingCart::kNotEnoughCash, "NOT ENOUGH CASH").Add(0x8ebaa44bu, "BUY IT?");
        // The loaded language is handed over as a pointer into this buffer, so the buffer stays
        // unchanged in the fixture until TearDown has unloaded it.
        mLanguage = testsupport::LanguageChunkWriter::Chunk(writer.Data());
        ASSERT_EQ(LoaderLanguage(Language()), 1);

        // Career mode comes before any part is added, because prices are asked for at that moment
        // and are blank outside the career.
        FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
        FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
        mCar = stable.CreateNewCareerCar(FEDatabase->GetDefaultCar());
        ASSERT_NE(mCar, nullptr);
        FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentCash = 10000;
        // The manager needs a car before the cart can be used, so the career car is created first.
        ASSERT_TRUE(M().TakeControl(CEP_MAIN_MENU, mCar));
        ASSERT_NE(PushOver(kPkg, CartPackage()), nullptr);
        // Names the package that receives the cart's closing message, which the tests read through
        // OpenerMessages.
        CustomizeShoppingCart::pParentPkg = kOpener;
    }
    void TearDown() override
    {
        // Rows point at cart items through TheItem, so the screen goes before the cart is emptied.
        screen.reset();
        // A test may end with a dialog still open, and it would otherwise carry over into the next
        // one.
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        M().EmptyCart();
        M().RelinquishControl();
        mFE.Clear();
        UnloaderLanguage(Language());
        CurrentLanguage = mSavedLanguage;
        CustomizeShoppingCart::pParentPkg = nullptr;
        Physics::Upgrades::Flush();
    }
    // Loading and unloading both use this, so they are given the same address.
    bChunk *Language() { return reinterpret_cast<bChunk *>(mLanguage.data() + 8); }

    static CarCustomizeManager &M() { return gCarCustomizeManager; }
    void Add(int slot, const char *name)
    {
        // Looks for the part by slot and name hash together. A name that Options did not register
        // for that slot gives null and stops the helper.
        CarPart *part = CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, slot, bStringHash(name), -1);
        ASSERT_NE(part, nullptr) << name;
        SelectablePart item(part, slot, static_cast<unsigned int>(part->GetUpgradeLevel()), Physics::Upgrades::PUT_MAX,
                            false, CPS_AVAILABLE, 0, false);
        // The item carries its own price, so the price has to be set before the item goes to the
        // cart.
        item.SetPrice(M().GetPartPrice(&item));
        M().AddToCart(&item);
    }
    void AddPackage(Physics::Upgrades::Type type, int level)
    {
        // A performance package has no car part and uses slot 0, so it is told apart by its type
        // and the true flag. CartSlots lists it as -1.
        SelectablePart item(nullptr, 0, static_cast<unsigned int>(level), type, true, CPS_AVAILABLE, 0, false);
        item.SetPrice(M().GetPartPrice(&item));
        M().AddToCart(&item);
    }
    // Fill the cart and push the package first: the constructor takes the package found by name.
    // On a second call the new screen is built before the old one is destroyed.
    void Make()
    {
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        screen = std::make_unique<CustomizeShoppingCart>(&data);
        mFE.Service();
    }
    void Send(uint32_t msg) { screen->NotificationMessage(msg, nullptr, 0, 0); }
    // Rows count from 1, as the PART_NAME_ strings do. The cast is unchecked, so n must be within
    // GetNumWidgets.
    FEShoppingCartItem *Row(int n) { return static_cast<FEShoppingCartItem *>(screen->GetWidget(n)); }
    std::string Name(int n) { return mFE.Text(kPkg, FEHashUpper(("PART_NAME_" + std::to_string(n)).c_str())); }
    std::vector<int> CartSlots()
    {
        std::vector<int> slots;
        // Walks the cart in its own order, so a comparison with the result checks both what is
        // left and how it is arranged.
        for (ShoppingCartItem *i = ListFirst(M().GetCart()); i != nullptr; i = ListNext(M().GetCart(), i))
            slots.push_back(i->GetBuyingPart()->IsPerformancePkg() ? -1 : i->GetBuyingPart()->GetSlotID());
        return slots;
    }
    int ActiveDigits()
    {
        int n = 0;
        for (ShoppingCartItem *i = ListFirst(M().GetCart()); i != nullptr; i = ListNext(M().GetCart(), i))
            n += FEShoppingCartItem::IsNumberDigitSlot(i->GetBuyingPart()->GetSlotID()) && i->IsActive() ? 1 : 0;
        return n;
    }

    testsupport::ProfileDatabase mProfile;
    std::vector<uint8_t> mLanguage;
    eLanguages mSavedLanguage = eLANGUAGE_NONE;
    FECarRecord *mCar = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<CustomizeShoppingCart> screen;
};

// Colours ride on their vinyl, three digits on the right door's first; each kind names itself.
TEST_F(CustomizeCartTest, RowsGroupUnderTheirParentAndNameByKind)
{
    // Twelve items go in but seven rows are expected, since the two colours and three of the
    // digits get no row of their own.
    Add(CARSLOTID_SPOILER, "PF_WING_CF");
    Add(CARSLOTID_VINYL_LAYER0, "PF_FLAME");
    Add(CARSLOTID_VINYL_COLOUR0_0, "PF_VINYL_C0");
    Add(CARSLOTID_VINYL_COLOUR0_1, "PF_VINYL_C1");
    Add(CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, "NUMBER_1");
    Add(CARSLOTID_DECAL_LEFT_DOOR_RNUMBER, "NUMBER_2");
    Add(CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, "NUMBER_3");
    Add(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "NUMBER_7");
    Add(CARSLOTID_FRONT_WHEEL, "SPOKE5XXXXXX");
    Add(CARSLOTID_BASE_PAINT, "PF_RED");
    Add(100, "PF_STAR");
    AddPackage(Physics::Upgrades::PUT_TIRES, 2);
    Make();
    const std::vector<std::string> expected = {
        "Spoiler: Carbon Wing X", "Vinyl: Flames",    "Numbers: NUMBER_3NUMBER_7",
        "Rims: SPOKE5 17\"",      "Paint: Gloss Red", "Decals: Left door Pos 2 PF_STAR",
    };
    // An assert, because the loop and Row(7) below would use missing rows if there were fewer.
    ASSERT_EQ(screen->GetNumWidgets(), 7u);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Name(n), expected[n - 1]) << n;
    char text[128];
    FEShoppingCartItem::BuildPartName(Row(7)->TheItem, text, sizeof(text));
    EXPECT_STREQ(text, "Tires: Level 6") << "the top of two levels reads as level 6";

    // French puts a space before the colon. The words stay English because the loaded texts are
    // not changed, only the language setting.
    CurrentLanguage = eLANGUAGE_FRENCH;
    FEShoppingCartItem::BuildPartName(Row(5)->TheItem, text, sizeof(text));
    EXPECT_STREQ(text, "Paint : Gloss Red");
    FEShoppingCartItem::BuildPartName(Row(7)->TheItem, text, sizeof(text));
    EXPECT_STREQ(text, "Tires : Level 6");

    // The number set needs both of the right door's digits.
    CurrentLanguage = eLANGUAGE_ENGLISH;
    // The row belongs to the right door's first digit, so removing the second leaves its TheItem
    // in the cart and the name can still be built.
    M().RemoveFromCart(M().IsPartTypeInCart(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER));
    FEShoppingCartItem::BuildPartName(Row(3)->TheItem, text, sizeof(text));
    EXPECT_STRNE(text, "Numbers: NUMBER_3NUMBER_7");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(std::string(text).rfind("Numbers: ", 0), 0u);
}

TEST_F(CustomizeCartTest, UntickingOneDigitUnticksAllFourAndTheSetBuysTogether)
{
    // The spoiler is there as a control: toggling the number row must not touch it.
    Add(CARSLOTID_SPOILER, "PF_SPOILER_B");
    Add(CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, "NUMBER_1");
    Add(CARSLOTID_DECAL_LEFT_DOOR_RNUMBER, "NUMBER_2");
    Add(CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, "NUMBER_3");
    Add(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "NUMBER_7");
    Make();
    ASSERT_EQ(screen->GetNumWidgets(), 2u) << "the spoiler and one row for the number set";
    // Button 4 acts on the selected row, so the number row is selected first.
    screen->SetOption(Row(2));
    Send(FE_MSG_PAD_BUTTON4);
    EXPECT_EQ(ActiveDigits(), 0);
    EXPECT_TRUE(M().IsPartTypeInCart(CARSLOTID_SPOILER)->IsActive()) << "other rows keep their tick";
    EXPECT_EQ(FEngGetTextureHash(Row(2)->pCheckIcon), FEShoppingCartItem::kUntickedTexture);
    Send(FE_MSG_PAD_BUTTON4);
    EXPECT_EQ(ActiveDigits(), 4);
    EXPECT_EQ(FEngGetTextureHash(Row(2)->pCheckIcon), FEShoppingCartItem::kTickedTexture);

    // Button 5 unticks everything; accept then empties the cart without paying.
    Send(CustomizeShoppingCart::kPadButton5);
    EXPECT_FALSE(M().DoesCartHaveActiveParts());
    // With nothing ticked there is nothing to buy, so no question is asked and the 10000 in cash
    // stays whole.
    Send(kCustomizePadAccept);
    EXPECT_EQ(M().GetNumPartsInCart(), 0);
    EXPECT_EQ(FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCash(), 10000u);
    EXPECT_EQ(OpenerMessages(), std::vector<uint32_t>{FEMSG_FROM_CART});
    EXPECT_EQ(mFE.Top(), kOpener) << "the cart pops itself";
}

TEST_F(CustomizeCartTest, NotEnoughCashRefusesTheCheckoutAndTheHeaderShowsWhatIsLeft)
{
    // Set before the screen is made, so the header works out 2000 - 2500 = -500.
    FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentCash = 2000;
    Add(CARSLOTID_SPOILER, "PF_SPOILER_B"); // 2500
    Make();
    char money[32];
    FEngSNPrintf(money, sizeof(money), "%$d", 2500); // the language's separators
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("PRICE_1")), money);
    EXPECT_EQ(mFE.Text(kPkg, kTotal), money);
    EXPECT_EQ(mFE.Text(kPkg, kCashLeft), "-500");
    EXPECT_FALSE(screen->CanCheckout());
    Send(kCustomizePadAccept);
    EXPECT_STREQ(DialogInterface::GetCurrentConfig().BlurbString, "NOT ENOUGH CASH");
    EXPECT_EQ(M().GetNumPartsInCart(), 1);
    EXPECT_TRUE(OpenerMessages().empty()) << "the cart stays open";
    // The refusal is closed first so that the next accept can put up its own dialog and the config
    // read below belongs to that one.
    DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);

    // The screen is not rebuilt, so CanCheckout has to read the cash when called. Here 2500 - 2500
    // leaves 0, which is still enough.
    FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentCash = 2500;
    EXPECT_TRUE(screen->CanCheckout()) << "the whole cash may be spent";
    Send(kCustomizePadAccept);
    const feDialogConfig &confirm = DialogInterface::GetCurrentConfig();
    EXPECT_STREQ(confirm.BlurbString, "BUY IT?");
    EXPECT_EQ(confirm.Button1PressedMessage, CustomizeShoppingCart::kConfirmed);
    EXPECT_EQ(confirm.FirstButton, static_cast<unsigned int>(first_dialog_button2)) << "no comes first";
    // Sends what the dialog's first button would send. Only this message pays; the accept before
    // it just asked.
    Send(CustomizeShoppingCart::kConfirmed);
    EXPECT_EQ(FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCash(), 0u);
    EXPECT_EQ(OpenerMessages(), std::vector<uint32_t>{FEMSG_FROM_CART});

    // Outside the career nothing is priced and checkout is always allowed.
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    Add(CARSLOTID_SPOILER, "PF_SPOILER_B");
    // The checkout popped the cart's package, so a new one is pushed before Make looks it up.
    ASSERT_NE(PushOver(kPkg, CartPackage()), nullptr);
    Make();
    EXPECT_TRUE(screen->CanCheckout());
    EXPECT_EQ(mFE.Text(kPkg, FEHashUpper("PRICE_1")), "");
}

TEST_F(CustomizeCartTest, BackDropsTheUntickedVinylWithItsColoursAndKeepsTheTicked)
{
    // Five items give three rows: the vinyl with its two colours, the spoiler and the paint.
    Add(CARSLOTID_VINYL_LAYER0, "PF_FLAME");
    Add(CARSLOTID_VINYL_COLOUR0_0, "PF_VINYL_C0");
    Add(CARSLOTID_VINYL_COLOUR0_1, "PF_VINYL_C1");
    Add(CARSLOTID_SPOILER, "PF_SPOILER_B");
    Add(CARSLOTID_BASE_PAINT, "PF_RED");
    Make();
    ASSERT_EQ(screen->GetNumWidgets(), 3u);
    Send(FE_MSG_PAD_BUTTON4); // the vinyl, the first row
    screen->SetOption(Row(3));
    Send(FE_MSG_PAD_BUTTON4); // the paint
    // Backing out takes no money but still removes what is unticked: the vinyl takes both colours
    // with it and the paint goes alone, leaving one of five items. The opener gets a different
    // message from the one a checkout sends.
    Send(kCustomizePadBack);
    EXPECT_EQ(CartSlots(), std::vector<int>{CARSLOTID_SPOILER});
    EXPECT_EQ(OpenerMessages(), std::vector<uint32_t>{FEMSG_BACK_OUT});
    EXPECT_EQ(mFE.Top(), kOpener);
}
} // namespace customize_cart_test
