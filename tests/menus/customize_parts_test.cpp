// The customisation item screens over the profile fixture's racer: the tachometer scale, the HUD
// list's pack chain holding accept and back until it ends (also when packs are refused or never
// answer), spoilers by filter, the HUD colour screen's layers and cart, decals' variants, the
// racing numbers' cart items, paint filters and vinyl colours, and the junkman rules.
#include "menus/customize_parts.h"

#include "audio/jvx_sound.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "hud/hud_resource_manager.h"
#include "main/timer.h"
#include "menus/car_customize_manager.h"
#include "menus/customize_categories.h"
#include "menus/customize_numbers.h"
#include "menus/customize_shopping_cart.h"
#include "menus/customize_paint.h"
#include "menus/customize_performance.h"
#include "menus/customize_rims_decals.h"
#include "menus/showcase.h"
#include "profile/build_switches.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "support/car_pack_writer.h"
#include "support/feng_queue_rig.h"
#include "support/hud_disc_writer.h"
#include "support/profile_fixture.h"
#include "ui/fe_node_list.h"
#include "ui/fe_screen_fixture.h"
#include "vehicle/upgrades.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace customize_parts_test
{
using namespace testsupport;

// The steps are not even: 7500 still reads 7000 and 9500 still reads 9000, while 8500 already
// moves up to 9000. The rows sit on both sides of each step, so changing a < to a <= in
// GetCustomizeTachScale shows up here. A red line of 0 gives the lowest scale and 12000 is held at
// the highest.
TEST(CustomizeTachScale, RedLineRoundsUpToTheScale)
{
    const struct
    {
        float redline;
        int scale;
    } rows[] = {{0.0f, 7000},    {7500.0f, 7000}, {7501.0f, 8000},  {8499.0f, 8000},
                {8500.0f, 9000}, {9500.0f, 9000}, {9501.0f, 10000}, {12000.0f, 10000}};
    for (const auto &row : rows)
        EXPECT_EQ(GetCustomizeTachScale(row.redline), row.scale) << row.redline;
}

TEST(CustomizeTachScale, TextureNamesCarryTheScaleAndTheLook)
{
    // GetHudTextureHashes fills one hash per CHT_ index, so the array has to hold kNumHudTextures
    // entries.
    unsigned int hashes[CustomizeParts::kNumHudTextures];
    CustomizeParts::GetHudTextureHashes(3, 9000, hashes);
    EXPECT_EQ(hashes[CHT_TACH_FILL], bStringHash("TACH_FILL_03"));
    EXPECT_EQ(hashes[CHT_TACH_LINES], bStringHash("9000_LINES_03"));
    EXPECT_EQ(hashes[CHT_TURBO_LINES], bStringHash("TURBO_LINES_03"));
    EXPECT_EQ(hashes[CHT_TACH_NEEDLE], bStringHash("TACH_NEEDLE_03"));
    EXPECT_EQ(hashes[CHT_TURBO_NEEDLE], bStringHash("TURBO_NEEDLE_03"));
    // The look number is padded to two digits but the scale is not padded: look 3 at 9000 gives
    // "9000_LINES_03", look 10 at 10000 gives "10000_LINES_10".
    CustomizeParts::GetHudTextureHashes(10, 10000, hashes);
    EXPECT_EQ(hashes[CHT_TACH_LINES], bStringHash("10000_LINES_10"));
    // The pack name takes 25 characters and its terminator, so 32 bytes are enough for a two-digit
    // index.
    char name[32];
    CustomizeParts::GetHudPackName(7, name);
    EXPECT_STREQ(name, "GLOBAL\\HUDS_Custom_07.bin");
}

// Builds a catalogue part for the RACER00 car. The slot is passed as a CARSLOTID and goes through
// CarPartSlotMap, because the descriptor holds the mapped value, not the slot id. The group
// matters for spoilers, where it carries the filter the part belongs to.
CarPartDesc Part(const char *name, int slot, int level, int group = 0, std::vector<CarPartAttribDesc> attributes = {})
{
    CarPartDesc part("RACER00", name, CarPartSlotMap[slot]);
    part.level = level;
    part.group = group;
    part.attributes = std::move(attributes);
    return part;
}

// A paint part stores its colour as three separate attributes. GetCustomizePartColor puts them
// back together, so BACK_GREY with 80, 80, 80 is read as 0xFF505050.
CarPartDesc Colour(const char *name, int slot, uint32_t r, uint32_t g, uint32_t b)
{
    return Part(name, slot, 0, 0, {PartAttr("RED", r), PartAttr("GREEN", g), PartAttr("BLUE", b)});
}

// Attribute keys given as ready hashes, not as names. The first carries the 1 on VINYL_ONE that
// the paint screen reports as NumRemapColors; the second carries the rim size, 17 or 18.
constexpr uint32_t kRemapColorCount = 0x6212682b;
constexpr uint32_t kRimSizeAttribute = 0xeb0101e2;
const uint32_t kBrandA = bStringHash("DECALBRAND_A");
const uint32_t kBrandB = bStringHash("DECALBRAND_B");

// A decal has two hashes: the brand, which ties its variants together, and its own name, which
// tells the variants apart. A plain decal passes the brand hash for both; a variant passes its
// suffix hashed on from the brand hash.
CarPartDesc Decal(const char *name, uint32_t brand, uint32_t nameHash)
{
    return Part(name, CARSLOTID_DECAL_FRONT_WINDOW_TEX0, 1, 0,
                {CarPartAttribDesc{kCarPartAttribBrandName, brand, ""}, PartAttr("NAME", nameHash)});
}

// The catalogue additions that all the fixture's tests share. The expected lists in the tests name
// the parts in the order given here, and several tests count them, so adding a part to one of
// these slots or moving one can change results in more than one test.
ProfileFixtureOptions Options()
{
    ProfileFixtureOptions options;
    options.racerJunkmanEngine = true;
    // The four HUD paints are spread over three slots, yet the colour screen is expected to list
    // all four on its layer. The spoilers cover the sport, tuner and carbon tuner filters with one
    // part each, leave one filter without a part of its own, and add SPOILER_ANY, which belongs to
    // every filter. DECAL_B_BLACKISH is there to be left out: its name hash is neither the plain
    // brand nor the "_WHITE" one.
    options.extraParts = {
        Part("HUD_A", CARSLOTID_CUSTOM_HUD, 1, 0, {PartAttr("HUDINDEX", 1)}),
        Part("HUD_B", CARSLOTID_CUSTOM_HUD, 1, 0, {PartAttr("HUDINDEX", 2)}),
        Colour("NEEDLE_RED", CARSLOTID_HUD_NEEDLE_COLOUR, 255, 0, 0),
        Colour("NEEDLE_BLUE", CARSLOTID_HUD_NEEDLE_COLOUR, 0, 0, 255),
        Colour("LINES_GREEN", CARSLOTID_HUD_CHARACTER_COLOUR, 0, 255, 0),
        Colour("BACK_GREY", CARSLOTID_HUD_BACKING_COLOUR, 80, 80, 80),
        Part("HOOD_A", CARSLOTID_HOOD, 1),
        Part("HOOD_B", CARSLOTID_HOOD, 1),
        Part("SPOILER_SPORT", CARSLOTID_SPOILER, 1, CSF_SPORT),
        Part("SPOILER_TUNER", CARSLOTID_SPOILER, 1, CSF_TUNER),
        Part("SPOILER_TUNER_CF", CARSLOTID_SPOILER, 2, CSF_TUNER_CARBON, {PartAttr("CARBONFIBRE", 1)}),
        Part("SPOILER_ANY", CARSLOTID_SPOILER, 2, CustomizeSpoiler::kEveryFilterGroup),
        Decal("DECAL_A", kBrandA, kBrandA),
        Decal("DECAL_A_WHITE", kBrandA, bStringHash("_WHITE", static_cast<int>(kBrandA))),
        Decal("DECAL_B", kBrandB, kBrandB),
        Decal("DECAL_B_BLACKISH", kBrandB, bStringHash("_BLACK", static_cast<int>(kBrandB))),
    };
    // Ten digits for each of the two number positions, all on the right door's slots. The left
    // door gets no parts of its own, as the numbers screen puts the right door's parts on both
    // doors.
    for (int digit = 0; digit < 10; ++digit)
    {
        options.extraParts.push_back(
            Part(("NL" + std::to_string(digit)).c_str(), CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, 1, 0,
                 {CarPartAttribDesc{kCarPartAttribBrandName, bStringHash("NUMBER_LEFT"), ""}}));
        options.extraParts.push_back(
            Part(("NR" + std::to_string(digit)).c_str(), CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, 1, 0,
                 {CarPartAttribDesc{kCarPartAttribBrandName, bStringHash("NUMBER_RIGHT"), ""}}));
    }
    // The paint kind comes from the name: the two names with "METAL" become metallic and
    // PAINT_GLOSS_A becomes gloss. The body paint test counts on exactly two metallic paints.
    for (const char *name : {"PAINT_GLOSS_A", "PAINT_METAL_A", "PAINT_METAL_B"})
        options.extraParts.push_back(Part(
            name, CARSLOTID_BASE_PAINT, 0, 0,
            {CarPartAttribDesc{
                kCarPartAttribBrandName,
                std::string(name).find("METAL") != std::string::npos ? kPaintKindMetallic : kPaintKindGloss, ""}}));
    // The count of 1 gives this vinyl a single colour to choose, so the paint screen opens with
    // one layer.
    options.extraParts.push_back(
        Part("VINYL_ONE", CARSLOTID_VINYL_LAYER0, 0, 0, {CarPartAttribDesc{kRemapColorCount, 1, ""}}));
    for (const char *name : {"VCOL_A", "VCOL_B"})
        options.extraParts.push_back(Part(name, CARSLOTID_VINYL_COLOUR0_0, 0, 0,
                                          {CarPartAttribDesc{kCarPartAttribBrandName, kPaintKindVinyl, ""}}));
    // Both rims share one brand and differ in size, which is held twice: in the attribute and as a
    // suffix of the name. There is no 19-inch rim, and the size test needs that gap to see an
    // empty list.
    for (const auto &[name, size] : {std::pair<const char *, uint32_t>{"RIM_A_SIZE17", 17}, {"RIM_A_SIZE18", 18}})
        options.extraParts.push_back(
            Part(name, CARSLOTID_FRONT_WHEEL, 1, 0,
                 {CarPartAttribDesc{kCarPartAttribBrandName, GetRimBrandHashFromCategory(CC_RIM_BRAND_01), ""},
                  CarPartAttribDesc{kRimSizeAttribute, size, ""}}));
    options.extraPrices = {{UNLOCKABLE_DECAL_NUMBERS, 1, 300.0f}};
    return options;
}

// An item screen's package: the icon row, the HUD preview objects and the colour swatches.
std::vector<uint8_t> ItemPackage(const std::string &name)
{
    fe_screen_fixture::ScreenPackageBuilder b(name);
    b.Image("OPTION_MASTER", 0, 0, 10, 10).Image("ICON_SCROLL_REGION", 0, 100, 350, 60);
    // Twelve button images for the icon row. A list with more options than this would have more
    // options than images.
    for (int k = 1; k <= 12; ++k)
        b.Image("option_" + std::to_string(k), 0, 100, 40, 40, FF_IsButton);
    b.String("ICON_TITLE", 0, -100);
    // These objects are added by hash, since the screens' constants hold hashes and not names.
    for (uint32_t hud : {CustomizeParts::kHudPreview, CustomizeParts::kHudTachFill, CustomizeParts::kHudTachLines,
                         CustomizeParts::kHudTurboLines, CustomizeParts::kHudOtherLines, CustomizeParts::kHudTachNeedle,
                         CustomizeParts::kHudTurboNeedle, CustomizeParts::kHudTurboGroup})
        b.Image(hud, 0, 0, 20, 20);
    // One swatch image for each of the four HUD paints in Options(), at x 20, 40, 60 and 80, so
    // that neighbouring swatches have different corners and the cursor check can tell them apart.
    for (int k = 1; k <= 4; ++k)
        b.Image("COLOR_" + std::to_string(k), 20.0f * static_cast<float>(k), 50, 16, 16);
    b.Image(CustomizeHUDColor::kCursor, 0, 0, 4, 4);
    // Each description line needs its own text and icon object; the package level test asserts
    // that every DescLines entry was found.
    for (int k = 1; k <= CustomizePerformance::kNumDescLines; ++k)
        b.String("DETAIL_TEXT_LINE" + std::to_string(k), 0, 40.0f * static_cast<float>(k))
            .Image("PERFORMANCE_DETAILS_ICON" + std::to_string(k), -20, 40.0f * static_cast<float>(k), 4, 4);
    return b.Write();
}

// Runs one item screen at a time against a real package, without the engine's screen factory.
// Open() builds the screen, Pad() hands it messages directly, and Top() or SwitchedTo() runs the
// front end's queue to show which package the screen asked for. The screens work on the global
// gCarCustomizeManager and FEDatabase, so SetUp and TearDown have to leave that shared state ready
// for the next test.
class CustomizePartsTest : public FileLayerTest
{
  protected:
    CustomizePartsTest() : mProfile(Options()) {}

    void SetUp() override
    {
        // The file, resource, texture and streaming layers come up before anything that loads. The
        // car must exist before TakeControl, and the manager must hold a car before a screen is
        // built, because the screens read their parts and the cart through it.
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        ASSERT_TRUE(mProfile.IsLoaded());
        UnlockAllThings = 1;
        mCar = Stable().CreateNewCareerCar(FEDatabase->GetDefaultCar());
        ASSERT_NE(mCar, nullptr);
        ASSERT_TRUE(M().TakeControl(CEP_MAIN_MENU, mCar));
        // The package is registered, then pushed, and becomes active only when the queue is
        // serviced. The assert stops the test here if it did not, as Open() passes the found
        // package on to the screen.
        mFE.rig.AddPackage(kPkg, ItemPackage(kPkg));
        mFE.feng.QueuePackagePush(kPkg, 0, 0xFF, false);
        mFE.Service();
        ASSERT_NE(mFE.feng.FindPackageActive(kPkg), nullptr);
    }
    void TearDown() override
    {
        // Loads still under way are served first, so that their answers arrive while the screen
        // they were requested for still exists. Only then is the screen destroyed, followed by the
        // front end and the HUD textures.
        for (int i = 0; i < 50; ++i)
            Service();
        mScreen.reset();
        mFE.Clear();
        CustomizeParts::UnLoadCustomHUDPacksAndTextures();
        // The manager is global: the coloured part and the cart have to be empty before control of
        // the car is given up, or the next test would begin with this one's items.
        M().ClearTempColoredPart();
        M().EmptyCart();
        M().RelinquishControl();
        Physics::Upgrades::Flush();
        // The decal showcase test leaves 0 or 1 in FromFilter. These values are global too and are
        // set back to "came from nowhere".
        Showcase::FromFilter = -1;
        Showcase::FromIndex = 0;
        NumDelayedResourceCallbacks = 0;
        FileLayerTest::TearDown();
    }
    static CarCustomizeManager &M() { return gCarCustomizeManager; }
    FEPlayerCarDB &Stable() { return FEDatabase->GetUserProfile(0)->PlayersCarStable; }
    // One round of loading: wait for the file reads in the queue, then let the resource loader
    // handle what has arrived. A chain of loads needs many rounds, because the next request is
    // made only when an answer comes in.
    static void Service()
    {
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }
    // Puts packs from up to but not including to on the disc, so (0, 4) and (5, 10) leave out 4
    // and 10. The path uses a forward slash while the game asks with a backslash; the file layer
    // has to match the two.
    void PutHudPacks(int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            char path[40];
            std::snprintf(path, sizeof(path), "GLOBAL/HUDS_Custom_%02d.bin", i);
            mem.Put(path, StreamingTexturePackFile(HudCustomTexturePack(i)));
        }
    }
    // The new screen is built before the assignment destroys the old one, and mData is overwritten
    // while the old one still exists. Tests that open several screens in turn therefore call
    // mScreen.reset() in between. The returned reference is valid until mScreen is reset or
    // replaced.
    template <typename Screen>
    Screen &Open(int category, int from)
    {
        // The data is a member and not a local, so the pointer given to the screen stays valid for
        // as long as the screen lives.
        mData = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg),
                                      static_cast<intptr_t>(PackCustomizeArgs(category, from))};
        mScreen = std::make_unique<Screen>(&mData);
        return static_cast<Screen &>(*mScreen);
    }
    // Goes straight to the open screen and not through the message queue, so the screen has
    // reacted when this returns. A package switch it asks for stays queued until Top() services
    // the front end. It needs an open screen: after SwitchedTo() there is none.
    void Pad(uint32_t msg) { mScreen->NotificationMessage(msg, nullptr, 0, 0); }
    // The package the screen switched to, "" when none. The switch unloads the screen's package,
    // so the screen goes first, as the engine deletes it.
    std::string SwitchedTo()
    {
        // Any reference obtained from Open() is dead after this, so checks on the screen itself
        // have to come before the call.
        mScreen.reset();
        return Top();
    }
    // Services the queue before looking, since switches are queued. An empty string means the
    // package under test is still on top, that is, the screen stayed where it was.
    std::string Top()
    {
        mFE.Service();
        const std::string top = mFE.Top();
        return top == kPkg ? "" : top;
    }
    static CarPart *Find(int slot, const char *name)
    {
        return CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, slot, bStringHash(name), -1);
    }
    // Wraps a body part for the cart. PUT_MAX with false stands for no performance upgrade; the
    // package level test builds the opposite kind, with a null part, PUT_ENGINE and true.
    SelectablePart Item(int slot, const char *name)
    {
        return SelectablePart(Find(slot, name), slot, 1, Physics::Upgrades::PUT_MAX, false, CPS_AVAILABLE, 0, false);
    }
    // Names of the listed parts in list order. Options that are not part options are skipped; a
    // part option without a part, such as the "no decal" entry, is given as "-" so that its
    // position can still be checked.
    std::vector<std::string> Listed(CustomizationScreen &screen)
    {
        std::vector<std::string> names;
        for (IconOption *o = ListFirst(screen.Options.Options); o != nullptr; o = ListNext(screen.Options.Options, o))
            if (const CustomizePartOption *option = AsPartOption(o))
            {
                const SelectablePart *part = option->ThePart;
                names.push_back(part != nullptr && part->GetPart() != nullptr ? part->GetPart()->GetName() : "-");
            }
        return names;
    }

    static constexpr const char *kPkg = "ItemUnderTest.fng";
    ProfileDatabase mProfile;
    FEngQueueRig mFE;
    FECarRecord *mCar = nullptr;
    ScreenConstructorData mData;
    // Declared last, so it is destroyed before mData, the front end and the profile that the
    // screen uses.
    std::unique_ptr<MenuScreen> mScreen;
};

TEST_F(CustomizePartsTest, TheHudListHoldsAcceptAndBackUntilTheEleventhPack)
{
    PutHudPacks(0, CustomizeParts::kNumHudPacks);
    CustomizeParts &hud = Open<CustomizeParts>(CC_CUSTOM_HUD, CC_VISUAL);
    ASSERT_EQ(Listed(hud), (std::vector<std::string>{"HUD_A", "HUD_B"}));
    EXPECT_FALSE(CustomizeParts::TexturePackLoaded);
    int steps = 0;
    // Accept and back are pressed before every loading round, so the hold is checked at each stage
    // of the chain and not only at its start. The limit of 2000 makes a stalled chain fail at the
    // assert below instead of hanging.
    while (!CustomizeParts::TexturePackLoaded && steps++ < 2000)
    {
        Pad(kCustomizePadAccept);
        Pad(kCustomizePadBack);
        ASSERT_EQ(Top(), "") << "after " << hud.PacksLoadedCount << " packs";
        Service();
    }
    ASSERT_TRUE(CustomizeParts::TexturePackLoaded);
    EXPECT_EQ(hud.PacksLoadedCount, CustomizeParts::kNumHudPacks);
    EXPECT_EQ(hud.TexturesLoadedCount, CustomizeParts::kNumHudPacks);
    // The index is padded by hand below 10, to match the two digits of the pack names.
    for (int i = 0; i < CustomizeParts::kNumHudPacks; ++i)
        EXPECT_TRUE(eIsStreamingTexturePackLoaded(
            ("GLOBAL\\HUDS_Custom_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bin").c_str()))
            << i;
    EXPECT_NE(GetTextureInfo(CustomizeParts::CustomizeHUDTexTextureResources[10][CHT_TACH_FILL], 0, 0), nullptr);
    // The first HUD's textures are on the preview.
    EXPECT_EQ(FEngGetTextureHash(FEngFindImage(kPkg, CustomizeParts::kHudTachFill)), bStringHash("TACH_FILL_01"));

    ASSERT_NE(hud.GetSelectedPart(), nullptr);
    EXPECT_FALSE(hud.GetSelectedPart()->IsLocked());
    // The same press that was ignored during loading now opens the colour screen. The HUD is not
    // in the cart yet: it is left with the manager as the part being coloured, and it outlives the
    // list screen that SwitchedTo() has just destroyed.
    Pad(kCustomizePadAccept);
    EXPECT_EQ(SwitchedTo(), "CustomHUDColor.fng");
    ASSERT_NE(M().GetTempColoredPart(), nullptr);
    EXPECT_EQ(M().GetTempColoredPart()->GetPart(), Find(CARSLOTID_CUSTOM_HUD, "HUD_A"));
}

TEST_F(CustomizePartsTest, RefusedPacksCountAsLoaded)
{
    // Packs 4 and 10 are missing from the disc: their requests are refused.
    PutHudPacks(0, 4);
    PutHudPacks(5, 10);
    CustomizeParts &hud = Open<CustomizeParts>(CC_CUSTOM_HUD, CC_VISUAL);
    for (int i = 0; i < 2000 && !CustomizeParts::TexturePackLoaded; ++i)
        Service();
    ASSERT_TRUE(CustomizeParts::TexturePackLoaded);
    // A refused pack moves the chain on without textures: all 11 packs are counted, but only 11 -
    // 2 = 9 texture loads. If refusals were not counted, accept and back would stay blocked for
    // good. Pack 10 is the last one, so the end of the chain is covered as well as its middle.
    EXPECT_EQ(hud.PacksLoadedCount, CustomizeParts::kNumHudPacks);
    EXPECT_EQ(hud.TexturesLoadedCount, 9) << "the refused packs asked for no textures";
    EXPECT_FALSE(CustomizeParts::CustomizeHUDTexPackResources[4]);
    EXPECT_FALSE(CustomizeParts::CustomizeHUDTexPackResources[10]);
    Pad(kCustomizePadBack);
    EXPECT_EQ(SwitchedTo(), "CustomizeCategory.fng");
    // Back returns to the category the list was entered from, CC_VISUAL, passed in the argument of
    // the new package.
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("CustomizeCategory.fng")),
              static_cast<intptr_t>(PackCustomizeArgs(CC_VISUAL, 0x0307)));
    mScreen.reset();
    EXPECT_FALSE(CustomizeParts::TexturePackLoaded) << "backing out unloads the HUD textures";
    EXPECT_FALSE(eIsStreamingTexturePackLoaded("GLOBAL\\HUDS_Custom_00.bin"));
}

TEST_F(CustomizePartsTest, WithNoPackAtAllTheListIsFreeAtOnce)
{
    CustomizeParts &hud = Open<CustomizeParts>(CC_CUSTOM_HUD, CC_VISUAL);
    // No Service() call comes before this: with nothing on the disc, each refusal arrives during
    // the request itself, so the whole chain has ended by the time the constructor returns.
    EXPECT_TRUE(CustomizeParts::TexturePackLoaded);
    EXPECT_EQ(hud.PacksLoadedCount, CustomizeParts::kNumHudPacks);
    EXPECT_FALSE(hud.IsLoadingHudTextures());
}

TEST_F(CustomizePartsTest, AnAnswerThatNeverComesTimesOut)
{
    PutHudPacks(0, CustomizeParts::kNumHudPacks);
    // RealTimer is global and is moved forward by hand below, so it is put back at the end.
    const Timer saved = RealTimer;
    CustomizeParts &hud = Open<CustomizeParts>(CC_CUSTOM_HUD, CC_VISUAL);
    ASSERT_TRUE(hud.IsLoadingHudTextures());
    // No loading service runs: no answer arrives, only time passes.
    for (int i = 0; i < CustomizeParts::kNumHudPacks * 2 + 2 && !CustomizeParts::TexturePackLoaded; ++i)
    {
        RealTimer = RealTimer + Timer(static_cast<int>((CustomizeParts::kHudLoadTimeoutSeconds + 1.0f) * 4000.0f));
        Pad(FE_MSG_TICK);
    }
    EXPECT_TRUE(CustomizeParts::TexturePackLoaded);
    EXPECT_EQ(hud.PacksLoadedCount, CustomizeParts::kNumHudPacks);
    // The late answers find nobody waiting.
    for (int i = 0; i < 200; ++i)
        Service();
    EXPECT_EQ(hud.PacksLoadedCount, CustomizeParts::kNumHudPacks);
    RealTimer = saved;
}

TEST_F(CustomizePartsTest, SpoilersOfTheFourthGroupShowUnderEveryFilter)
{
    M().InstallPart(CARSLOTID_SPOILER, Find(CARSLOTID_SPOILER, "SPOILER_ANY"));
    CustomizeSpoiler &spoilers = Open<CustomizeSpoiler>(CC_SPOILERS, CC_PARTS);
    EXPECT_EQ(spoilers.TheFilter, CSF_SPORT) << "an installed spoiler of every style leaves the filter at sport";
    // Indexed by filter number. The third filter has no spoiler of its own in Options(), so only
    // SPOILER_ANY is left there.
    const std::vector<std::vector<std::string>> expected = {{"SPOILER_SPORT", "SPOILER_ANY"},
                                                            {"SPOILER_TUNER", "SPOILER_ANY"},
                                                            {"SPOILER_ANY"},
                                                            {"SPOILER_TUNER_CF", "SPOILER_ANY"}};
    for (int filter = 0; filter < CSF_NUM_FILTERS; ++filter)
    {
        EXPECT_EQ(spoilers.TheFilter, filter);
        auto listed = Listed(spoilers);
        // The list can hold entries that Options() did not add, so only names starting with
        // "SPOILER_" are compared.
        std::vector<std::string> ours;
        for (const std::string &name : listed)
            if (name.rfind("SPOILER_", 0) == 0)
                ours.push_back(name);
        EXPECT_EQ(ours, expected[static_cast<size_t>(filter)]) << filter;
        // The trigger comes at the end of each pass, so the last pass steps beyond the last filter
        // and the check after the loop sees the wrap to sport. One step left from there wraps the
        // other way, to carbon tuner.
        Pad(kCustomizePadRightTrigger);
    }
    EXPECT_EQ(spoilers.TheFilter, CSF_SPORT) << "the filters wrap";
    Pad(kCustomizePadLeftTrigger);
    EXPECT_EQ(spoilers.TheFilter, CSF_TUNER_CARBON);
}

TEST_F(CustomizePartsTest, AnInstalledTunerSpoilerOpensItsFilter)
{
    // Unlike SPOILER_ANY, this part belongs to a single filter, so the screen can open on that
    // filter and highlight the part. Opening on sport would hide the installed spoiler.
    M().InstallPart(CARSLOTID_SPOILER, Find(CARSLOTID_SPOILER, "SPOILER_TUNER"));
    CustomizeSpoiler &spoilers = Open<CustomizeSpoiler>(CC_SPOILERS, CC_PARTS);
    EXPECT_EQ(spoilers.TheFilter, CSF_TUNER);
    ASSERT_NE(spoilers.GetSelectedPart(), nullptr);
    EXPECT_EQ(spoilers.GetSelectedPart()->GetPart(), Find(CARSLOTID_SPOILER, "SPOILER_TUNER"));
}

TEST_F(CustomizePartsTest, HudColoursReplaceThoseLeftFromAnotherHud)
{
    // HUD B with a grey backing is in the cart; the player colours HUD A.
    SelectablePart hudB = Item(CARSLOTID_CUSTOM_HUD, "HUD_B");
    SelectablePart grey = Item(CARSLOTID_HUD_BACKING_COLOUR, "BACK_GREY");
    M().AddToCart(&hudB);
    M().AddToCart(&grey);
    // The manager receives a heap copy that the test does not delete; it is let go when the HUD
    // goes into the cart or by ClearTempColoredPart in TearDown.
    M().SetTempColoredPart(new SelectablePart(Item(CARSLOTID_CUSTOM_HUD, "HUD_A")));
    CustomizeHUDColor &colours = Open<CustomizeHUDColor>(CC_CUSTOM_HUD, CC_VISUAL);
    ASSERT_NE(colours.GetCurrentLayer(), nullptr);
    EXPECT_EQ(colours.GetCurrentLayer()->HUDLayer, CARSLOTID_HUD_NEEDLE_COLOUR) << "the needle layer comes first";
    ASSERT_EQ(colours.GetNumColors(), 4) << "every layer lists the HUD paints";
    HUDColorOption *first = colours.GetSelectedColor();
    ASSERT_NE(first, nullptr);
    // Up from the first swatch lands on the last one, and down returns to the first. The third
    // press moves to the second swatch, whose paint is the one expected in the cart.
    Pad(CustomizeHUDColor::kPadUp);
    EXPECT_EQ(colours.GetSelectedColor(), ListLast(colours.ColorOptions)) << "the swatches wrap";
    Pad(CustomizeHUDColor::kPadDown);
    EXPECT_EQ(colours.GetSelectedColor(), first);
    Pad(CustomizeHUDColor::kPadDown);
    HUDColorOption *second = colours.GetSelectedColor();
    ASSERT_NE(second, first);
    // The cursor sits at the swatch's top-left plus (69, 56).
    float sx = 0, sy = 0, cx = 0, cy = 0;
    FEngGetTopLeft(second->FEngObject, sx, sy);
    FEngGetTopLeft(FEngFindObject(kPkg, CustomizeHUDColor::kCursor), cx, cy);
    EXPECT_FLOAT_EQ(cx, sx + 69.0f);
    EXPECT_FLOAT_EQ(cy, sy + 56.0f);

    // Adding the HUD replaces more than the HUD item. HUD_B gives way to HUD_A, and the grey
    // backing chosen for HUD_B is dropped; otherwise the player would pay for a colour picked for
    // another HUD. Only the needle colour chosen here is added, and the manager no longer holds a
    // part being coloured.
    Pad(FEMSG_ADD_TO_CART);
    ShoppingCartItem *hud = M().IsPartTypeInCart(CARSLOTID_CUSTOM_HUD);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetBuyingPart()->GetPart(), Find(CARSLOTID_CUSTOM_HUD, "HUD_A"));
    EXPECT_EQ(M().IsPartTypeInCart(CARSLOTID_HUD_BACKING_COLOUR), nullptr) << "HUD B's backing went";
    ShoppingCartItem *needle = M().IsPartTypeInCart(CARSLOTID_HUD_NEEDLE_COLOUR);
    ASSERT_NE(needle, nullptr);
    EXPECT_EQ(needle->GetBuyingPart()->GetPart(), second->ThePart->GetPart());
    EXPECT_EQ(M().GetTempColoredPart(), nullptr);
    EXPECT_EQ(SwitchedTo(), "CustomHUD.fng");
}

TEST_F(CustomizePartsTest, TheInstalledHudStartsOnItsOwnColours)
{
    // The HUD being coloured is the one on the car, so the highlight starts on the installed
    // needle colour and not on the first swatch. The preview needle is already blue before any
    // button is pressed.
    M().InstallPart(CARSLOTID_CUSTOM_HUD, Find(CARSLOTID_CUSTOM_HUD, "HUD_A"));
    M().InstallPart(CARSLOTID_HUD_NEEDLE_COLOUR, Find(CARSLOTID_HUD_NEEDLE_COLOUR, "NEEDLE_BLUE"));
    M().SetTempColoredPart(new SelectablePart(Item(CARSLOTID_CUSTOM_HUD, "HUD_A")));
    CustomizeHUDColor &colours = Open<CustomizeHUDColor>(CC_CUSTOM_HUD, CC_VISUAL);
    ASSERT_NE(colours.GetSelectedColor(), nullptr);
    EXPECT_EQ(colours.GetSelectedColor()->ThePart->GetPart(), Find(CARSLOTID_HUD_NEEDLE_COLOUR, "NEEDLE_BLUE"));
    EXPECT_EQ(FEngGetObjectColor(FEngFindObject(kPkg, CustomizeParts::kHudTachNeedle)).b, 255);
    // Nothing was changed, yet the needle colour still goes into the cart with the HUD. The vinyl
    // colours behave differently: accepting the colour already worn adds nothing.
    Pad(FEMSG_ADD_TO_CART);
    ShoppingCartItem *needle = M().IsPartTypeInCart(CARSLOTID_HUD_NEEDLE_COLOUR);
    ASSERT_NE(needle, nullptr) << "the installed colour goes with the HUD";
    EXPECT_EQ(needle->GetBuyingPart()->GetPart(), Find(CARSLOTID_HUD_NEEDLE_COLOUR, "NEEDLE_BLUE"));
}

// The colour screen's layers show their own icons (needle, characters and lines, backing), not the
// row images' texture.
TEST_F(CustomizePartsTest, TheHudColourLayersShowTheirOwnIcons)
{
    M().SetTempColoredPart(new SelectablePart(Item(CARSLOTID_CUSTOM_HUD, "HUD_A")));
    CustomizeHUDColor &colours = Open<CustomizeHUDColor>(CC_CUSTOM_HUD, CC_VISUAL);
    // Collected in list order, so the comparison fixes the order of the layers as well as their
    // icons.
    std::vector<uint32_t> icons;
    for (IconOption *o = ListFirst(colours.Options.Options); o != nullptr; o = ListNext(colours.Options.Options, o))
        if (dynamic_cast<HUDLayerOption *>(o) != nullptr)
            icons.push_back(o->Item);
    EXPECT_EQ(icons, (std::vector<uint32_t>{0x70f56628, 0xbf6682c9, 0xcc9e1ce4}));
}

TEST(CustomizeRimSizes, StepsWrapInsideTheCarsRange)
{
    const struct
    {
        int size, direction, expected;
    } rows[] = {{17, 1, 18}, {19, 1, 17}, {17, -1, 19}, {18, -1, 17}, {16, -1, 19}};
    for (const auto &row : rows)
        EXPECT_EQ(WrapRimSize(row.size, row.direction, 17, 19), row.expected) << row.size << " " << row.direction;
}

TEST_F(CustomizePartsTest, RimsOfTheShownSizeAndTheSizeWrap)
{
    M().InstallPart(CARSLOTID_FRONT_WHEEL, Find(CARSLOTID_FRONT_WHEEL, "RIM_A_SIZE18"));
    CustomizeRims &rims = Open<CustomizeRims>(CC_RIM_BRAND_01, CC_RIM_BRANDS);
    EXPECT_EQ(rims.InnerRadius, 18) << "the active rim's size";
    EXPECT_EQ(Listed(rims), (std::vector<std::string>{"RIM_A_SIZE18"}));
    EXPECT_EQ(mFE.Text(kPkg, CustomizeParts::kPartName), "RIM_A_") << "the name without its size";
    // The range is set by hand so that it reaches one size past the brand's rims. The trigger then
    // goes 18 to 19, where the list is empty, and 19 to 17, where it fills again; an empty size
    // must not block the stepping.
    rims.MinRadius = 17;
    rims.MaxRadius = 19;
    Pad(kCustomizePadRightTrigger);
    EXPECT_EQ(rims.InnerRadius, 19);
    EXPECT_TRUE(Listed(rims).empty()) << "the brand has no 19-inch rim";
    Pad(kCustomizePadRightTrigger);
    EXPECT_EQ(rims.InnerRadius, 17) << "19 wraps to 17";
    EXPECT_EQ(Listed(rims), (std::vector<std::string>{"RIM_A_SIZE17"}));
}

TEST_F(CustomizePartsTest, TheItemRowShowsEachPartsIcon)
{
    M().InstallPart(CARSLOTID_FRONT_WHEEL, Find(CARSLOTID_FRONT_WHEEL, "RIM_A_SIZE18"));
    CustomizeRims &rims = Open<CustomizeRims>(CC_RIM_BRAND_01, CC_RIM_BRANDS);
    IconOption *option = rims.Options.GetCurrentOption();
    ASSERT_NE(AsPartOption(option), nullptr);
    // Both ends are checked: Item is the icon the option holds, and the image's texture is what is
    // really drawn in the row.
    ASSERT_NE(option->FEngObject, nullptr);
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(option->FEngObject)), CustomizeRims::kRimIcon)
        << "the rim's icon, not the package's own texture";
    EXPECT_EQ(option->Item, CustomizeRims::kRimIcon);
}

TEST_F(CustomizePartsTest, DecalsListOneVariantAfterTheNoDecalOption)
{
    CustomizeDecals &decals = Open<CustomizeDecals>(CC_DECAL_WINDSHIELD, CC_DECAL_LOCATION);
    EXPECT_EQ(decals.GetSlot(), CARSLOTID_DECAL_FRONT_WINDOW_TEX0);
    EXPECT_TRUE(decals.bIsBlack);
    // With no decal on the car the screen opens on black. The list starts with the empty option,
    // and each brand appears once: DECAL_A_WHITE is kept for the other list and DECAL_B_BLACKISH
    // is in neither.
    EXPECT_EQ(Listed(decals), (std::vector<std::string>{"-", "DECAL_A", "DECAL_B"}));
    // Moves from the empty option to DECAL_A. The trigger then swaps the variant and rebuilds the
    // list with different parts, so the highlight has to be found again by brand, which leads to
    // DECAL_A_WHITE. DECAL_B has no white variant and drops out.
    decals.Options.ScrollNext();
    Pad(kCustomizePadRightTrigger);
    EXPECT_FALSE(decals.bIsBlack);
    EXPECT_EQ(Listed(decals), (std::vector<std::string>{"-", "DECAL_A_WHITE"})) << "only the \"_WHITE\" name";
    ASSERT_NE(decals.GetSelectedPart(), nullptr);
    EXPECT_EQ(decals.GetSelectedPart()->GetPart(), Find(CARSLOTID_DECAL_FRONT_WINDOW_TEX0, "DECAL_A_WHITE"))
        << "the brand stays highlighted";
}

TEST_F(CustomizePartsTest, AnInstalledWhiteDecalOpensTheWhiteList)
{
    M().InstallPart(CARSLOTID_DECAL_FRONT_WINDOW_TEX0, Find(CARSLOTID_DECAL_FRONT_WINDOW_TEX0, "DECAL_A_WHITE"));
    CustomizeDecals &decals = Open<CustomizeDecals>(CC_DECAL_WINDSHIELD, CC_DECAL_LOCATION);
    EXPECT_FALSE(decals.bIsBlack);
    ASSERT_NE(decals.GetSelectedPart(), nullptr);
    EXPECT_EQ(decals.GetSelectedPart()->GetPart(), Find(CARSLOTID_DECAL_FRONT_WINDOW_TEX0, "DECAL_A_WHITE"));
    // The category alone does not name a slot on a door: it gives the position, and the location
    // the screen was entered from picks the door.
    EXPECT_EQ(CustomizeDecals::GetSlotIDFromCategory(CC_DECAL_SLOT_1 + 2, CC_DECAL_RIGHT_DOOR), 109);
    EXPECT_EQ(CustomizeDecals::GetSlotIDFromCategory(CC_DECAL_SLOT_1, CC_DECAL_LEFT_DOOR), 99);
}

TEST_F(CustomizePartsTest, StartOnTheNumbersOpensTheCartAndTheCartReturnsToTheMainScreen)
{
    Open<CustomizeNumbers>(CC_NUMBERS, CC_VISUAL);
    // Cleared first, so the check below proves that pressing start set it.
    CustomizeShoppingCart::pParentPkg = nullptr;
    Pad(kCustomizePadStart);
    // Top() and not SwitchedTo(), because the cart opens over the numbers and their screen must
    // still be there to get the message when the cart closes.
    EXPECT_EQ(Top(), g_pCustomizeShoppingCartPkg) << "the cart over the numbers";
    EXPECT_STREQ(CustomizeShoppingCart::pParentPkg, kPkg);
    // Closes the cart and then sends by hand the message the screen expects after it. The screen
    // answers by leaving for the main screen, not by showing the numbers again.
    mFE.feng.QueuePackagePop(1);
    Pad(FEMSG_FROM_CART);
    EXPECT_EQ(SwitchedTo(), g_pCustomizeMainPkg) << "after the cart, the main screen";
    CustomizeShoppingCart::pParentPkg = nullptr;
}

TEST_F(CustomizePartsTest, NumbersPutFourItemsAndChargeOneDigit)
{
    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
    CustomizeNumbers &numbers = Open<CustomizeNumbers>(CC_NUMBERS, CC_VISUAL);
    EXPECT_EQ(numbers.LeftDisplayValue, -1);
    // The value -1 means no number is shown. The first step only brings up 0 on both sides; the
    // four steps after it raise the left digit to 4. The right digit then goes 0, 9, 8.
    Pad(CustomizeHUDColor::kPadUp);
    EXPECT_EQ(numbers.LeftDisplayValue, 0) << "the first step shows both digits";
    EXPECT_EQ(numbers.RightDisplayValue, 0);
    for (int i = 0; i < 4; ++i)
        Pad(CustomizeHUDColor::kPadUp);
    Pad(kCustomizePadRight);
    Pad(CustomizeHUDColor::kPadDown);
    Pad(CustomizeHUDColor::kPadDown);
    EXPECT_EQ(numbers.LeftDisplayValue, 4);
    EXPECT_EQ(numbers.RightDisplayValue, 8) << "0 down twice wraps to 8";
    Pad(FEMSG_ADD_TO_CART);
    // Two digits on two doors make four items, but the player buys one number. One item carries
    // the price and the other three are free, so the cart total equals the price of the right
    // door's first digit.
    EXPECT_EQ(M().GetNumPartsInCart(), 4);
    for (int slot : {CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER,
                     CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, CARSLOTID_DECAL_LEFT_DOOR_RNUMBER})
        EXPECT_NE(M().IsPartTypeInCart(slot), nullptr) << slot;
    // The left door's item holds the part found in the right door's slot, as the catalogue has
    // digits only there.
    EXPECT_EQ(M().IsPartTypeInCart(CARSLOTID_DECAL_LEFT_DOOR_LNUMBER)->GetBuyingPart()->GetPart(),
              Find(CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, "NL4"));
    const int charged = M().IsPartTypeInCart(CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER)->GetPartPrice();
    EXPECT_GT(charged, 0);
    EXPECT_EQ(M().GetCartTotal(CCT_PART_PRICES), charged) << "only the right door's first digit";

    // Button 4 with no numbers on the car takes them out of the cart again.
    Pad(FE_MSG_PAD_BUTTON4);
    EXPECT_EQ(M().GetNumPartsInCart(), 0);
    EXPECT_EQ(numbers.LeftDisplayValue, -1);
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
}

TEST_F(CustomizePartsTest, ButtonFourQueuesTheRemovalOfInstalledNumbers)
{
    M().InstallPart(CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, Find(CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, "NL3"));
    M().InstallPart(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, Find(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "NR1"));
    CustomizeNumbers &numbers = Open<CustomizeNumbers>(CC_NUMBERS, CC_VISUAL);
    // The digits shown at the start are read from the parts on the car, here 3 and 1.
    EXPECT_EQ(numbers.LeftDisplayValue, 3);
    EXPECT_EQ(numbers.RightDisplayValue, 1);
    Pad(FE_MSG_PAD_BUTTON4);
    EXPECT_EQ(M().GetNumPartsInCart(), 4);
    for (int slot : {CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER,
                     CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, CARSLOTID_DECAL_LEFT_DOOR_RNUMBER})
    {
        // An item whose buying part is null stands for a removal. Numbers that are on the car
        // cannot simply leave the cart, so each of the four slots gets such an item, the left
        // door's included, although only the right door was fitted here.
        ShoppingCartItem *item = M().IsPartTypeInCart(slot);
        ASSERT_NE(item, nullptr) << slot;
        EXPECT_EQ(item->GetBuyingPart()->GetPart(), nullptr) << slot;
    }
    EXPECT_EQ(numbers.LeftDisplayValue, -1);
}

TEST_F(CustomizePartsTest, BodyPaintOpensOnTheFilterOfTheCarsPaint)
{
    M().InstallPart(CARSLOTID_BASE_PAINT, Find(CARSLOTID_BASE_PAINT, "PAINT_METAL_B"));
    CustomizePaint &paint = Open<CustomizePaint>(CC_PAINT, CC_VISUAL);
    // The filter and the highlight both follow the installed paint, which is the second metallic
    // one, so starting on the first entry of the list would fail here.
    EXPECT_EQ(paint.TheFilter, CP_BASE_PAINT_FILTER_METALLIC);
    ASSERT_NE(paint.GetSelectedPart(), nullptr);
    EXPECT_EQ(paint.GetSelectedPart()->GetPart(), Find(CARSLOTID_BASE_PAINT, "PAINT_METAL_B"));
    EXPECT_EQ(paint.ThePaints.GetNumDatum(), 2) << "metallic paints only";
    // One step left of metallic is gloss, the first filter, and one more wraps round to pearl, the
    // last.
    Pad(kCustomizePadLeftTrigger);
    EXPECT_EQ(paint.TheFilter, CP_BASE_PAINT_FILTER_GLOSS);
    ASSERT_NE(paint.GetSelectedPart(), nullptr);
    EXPECT_EQ(paint.GetSelectedPart()->GetPart(), Find(CARSLOTID_BASE_PAINT, "PAINT_GLOSS_A"));
    Pad(kCustomizePadLeftTrigger);
    EXPECT_EQ(paint.TheFilter, CP_BASE_PAINT_FILTER_PEARL) << "the filters wrap";
}

TEST_F(CustomizePartsTest, VinylColoursTheCarAlreadyWearsAddNothing)
{
    CarPart *vinyl = Find(CARSLOTID_VINYL_LAYER0, "VINYL_ONE");
    ASSERT_NE(vinyl, nullptr);
    M().InstallPart(CARSLOTID_VINYL_LAYER0, vinyl);
    M().InstallPart(CARSLOTID_VINYL_COLOUR0_0, Find(CARSLOTID_VINYL_COLOUR0_0, "VCOL_A"));
    M().SetTempColoredPart(new SelectablePart(Item(CARSLOTID_VINYL_LAYER0, "VINYL_ONE")));
    CustomizePaint &paint = Open<CustomizePaint>(CC_VINYL_GROUP_FLAME, CC_VINYL_TYPES);
    // The count comes from the attribute on VINYL_ONE. With a single colour there is no other
    // layer to switch to, so the switching sound is suppressed.
    EXPECT_EQ(paint.NumRemapColors, 1);
    EXPECT_EQ(paint.NotifySoundMessage(0, UISND_CUST_PAINT_TYPE_LEFT), UISND_NONE) << "one layer: no type sounds";
    ASSERT_NE(paint.GetSelectedPart(), nullptr);
    EXPECT_EQ(paint.GetSelectedPart()->GetPart(), Find(CARSLOTID_VINYL_COLOUR0_0, "VCOL_A"));
    // The highlighted colour is the one the car wears, so accepting it changes nothing: the cart
    // stays empty and the screen stays open.
    Pad(kCustomizePadAccept);
    EXPECT_EQ(M().GetNumPartsInCart(), 0);
    EXPECT_EQ(Top(), "");

    Pad(FE_MSG_PAD_RIGHT);
    ASSERT_NE(paint.GetSelectedPart(), nullptr);
    EXPECT_EQ(paint.GetSelectedPart()->GetPart(), Find(CARSLOTID_VINYL_COLOUR0_0, "VCOL_B"));
    // A new colour brings the vinyl along, even though that vinyl is already on the car, so the
    // cart holds the layer and its colour together.
    Pad(kCustomizePadAccept);
    ShoppingCartItem *colour = M().IsPartTypeInCart(CARSLOTID_VINYL_COLOUR0_0);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetBuyingPart()->GetPart(), Find(CARSLOTID_VINYL_COLOUR0_0, "VCOL_B"));
    ASSERT_NE(M().IsPartTypeInCart(CARSLOTID_VINYL_LAYER0), nullptr) << "the vinyl goes with its colours";
    EXPECT_EQ(SwitchedTo(), "CustomizeParts.fng");
}

TEST_F(CustomizePartsTest, TheCareerBackRoomOffersOnlyTheJunkmanPart)
{
    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
    // The back room rule is tested in career mode, where the list shrinks to the single junkman
    // entry instead of the usual package levels.
    g_bCustomizeInBackRoom = true;
    CustomizePerformance &perf = Open<CustomizePerformance>(CC_ENGINE, CC_PERFORMANCE);
    ASSERT_EQ(Listed(perf).size(), 1u);
    ASSERT_NE(perf.GetSelectedPart(), nullptr);
    EXPECT_TRUE(perf.GetSelectedPart()->IsJunkmanPart());
    // The screen is destroyed before the two global settings are put back, so it does not live on
    // under rules it was not built for.
    mScreen.reset();
    g_bCustomizeInBackRoom = false;
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
}

TEST_F(CustomizePartsTest, TheJunkmanPartFollowsTheRulesOfTheMode)
{
    // The fixture gives this car a junkman part for the engine only. Both facts are checked first,
    // as the later results mean nothing without them.
    ASSERT_TRUE(M().CanInstallJunkman(Physics::Upgrades::PUT_ENGINE));
    ASSERT_FALSE(M().CanInstallJunkman(Physics::Upgrades::PUT_BRAKES));
    const int category = CC_ENGINE;
    UserProfile &profile = *FEDatabase->GetUserProfile(0);
    // The screen is opened afresh for each question, so the answer reflects the profile and mode
    // at that moment. It is destroyed before returning, so the next Open() starts with none.
    auto offered = [&]
    {
        CustomizePerformance &perf = Open<CustomizePerformance>(category, CC_PERFORMANCE);
        const bool junkman = perf.OffersJunkman();
        mScreen.reset();
        return junkman;
    };
    EXPECT_FALSE(offered());
    profile.TheCareerSettings.SpecialFlags |= CS_AWARDED_BK_REWARD;
    {
        // Run while the reward is held, so only the missing brake part can explain the refusal.
        CustomizePerformance &brakes = Open<CustomizePerformance>(CC_BRAKES, CC_PERFORMANCE);
        EXPECT_FALSE(brakes.OffersJunkman()) << "not on a car without the part";
        mScreen.reset();
    }
    EXPECT_TRUE(offered()) << "the reward outside the career";
    // The reward is still set here. It stops counting because of the mode alone, and completing
    // the career then opens the part again by a different rule.
    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
    EXPECT_FALSE(offered()) << "the reward counts only outside the career";
    profile.CareerModeHasBeenCompletedAtLeastOnce = true;
    // The expected value is taken from IsHeroCar(), so the check holds whichever kind of car the
    // fixture uses.
    EXPECT_EQ(offered(), !M().IsHeroCar()) << "after the career, on any car but the hero car";
    FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
    profile.TheCareerSettings.SpecialFlags &= ~CS_AWARDED_BK_REWARD;
}
TEST_F(CustomizePartsTest, AColourPartsColourIsItsRedGreenAndBlue)
{
    const struct
    {
        int slot;
        const char *name;
        uint32_t colour;
    } rows[] = {{CARSLOTID_HUD_NEEDLE_COLOUR, "NEEDLE_RED", 0xFFFF0000u},
                {CARSLOTID_HUD_CHARACTER_COLOUR, "LINES_GREEN", 0xFF00FF00u},
                {CARSLOTID_HUD_NEEDLE_COLOUR, "NEEDLE_BLUE", 0xFF0000FFu},
                {CARSLOTID_HUD_BACKING_COLOUR, "BACK_GREY", 0xFF505050u}};
    for (const auto &row : rows)
        EXPECT_EQ(GetCustomizePartColor(Find(row.slot, row.name)), row.colour) << row.name;
    EXPECT_EQ(GetCustomizePartColor(nullptr), 0u);
}

TEST_F(CustomizePartsTest, TheDecalShowcaseKeepsTheVariant)
{
    CustomizeDecals &decals = Open<CustomizeDecals>(CC_DECAL_WINDSHIELD, CC_DECAL_LOCATION);
    ASSERT_TRUE(decals.bIsBlack);
    // Neither Top() nor mFE.Service() runs between the presses, so anything the screen queued on
    // leaving for the showcase is not carried out, and the same screen can switch to white and be
    // asked again.
    Pad(kCustomizePadButton0);
    EXPECT_EQ(Showcase::FromFilter, 1) << "black";
    Pad(kCustomizePadRightTrigger);
    ASSERT_FALSE(decals.bIsBlack);
    Pad(kCustomizePadButton0);
    EXPECT_EQ(Showcase::FromFilter, 0) << "white";
}
TEST_F(CustomizePartsTest, APackageLevelIsDescribedAndNamedAtItsNominalLevel)
{
    using Physics::Upgrades::PUT_ENGINE;
    const int levels = M().GetNumPackages(PUT_ENGINE);
    ASSERT_GE(levels, 1);
    // A car with fewer packages than the maximum has its levels counted from the top. With a
    // maximum of 7 and 4 packages on the car, level 1 would read as 7 - 4 + 1 = 4.
    const int nominal = CarCustomizeManager::GetMaxPackages(PUT_ENGINE) - levels + 1;
    const std::string line1 = "PD_ENGINE_" + std::to_string(nominal) + "_1";
    const std::string line3 = "PD_ENGINE_" + std::to_string(nominal) + "_3";
    const fe_screen_fixture::HeldLanguage language(
        {{bStringHash(line1.c_str()), "first"}, {bStringHash(line3.c_str()), "third"}});
    // A package has no catalogue part: the part is null, and the upgrade type and level identify
    // it. Being in the cart makes level 1 the highlighted entry.
    SelectablePart level1(nullptr, 0, 1, PUT_ENGINE, true, CPS_AVAILABLE, 0, false);
    M().AddToCart(&level1);
    CustomizePerformance &perf = Open<CustomizePerformance>(CC_ENGINE, CC_PERFORMANCE);
    ASSERT_NE(perf.GetSelectedPart(), nullptr);
    ASSERT_EQ(perf.GetSelectedPart()->GetUpgradeLevel(), 1u) << "the cart's level is highlighted";
    perf.RefreshHeader();
    for (int n = 0; n < CustomizePerformance::kNumDescLines; ++n)
        ASSERT_NE(perf.DescLines[n], nullptr);
    EXPECT_EQ(perf.DescLines[0]->GetLabelHash(), bStringHash(line1.c_str())) << "level 1 reads nominal " << nominal;
    EXPECT_EQ(perf.DescLines[0]->Flags & FEOBJ_HIDDEN, 0u);
    EXPECT_NE(perf.DescLines[1]->Flags & FEOBJ_HIDDEN, 0u) << "a label the language lacks hides its line";
    EXPECT_EQ(perf.DescLines[2]->GetLabelHash(), bStringHash(line3.c_str()));
    const FEString *name = FEngFindString(kPkg, CustomizePerformance::kLevelName);
    ASSERT_NE(name, nullptr);
    // The name follows the same idea with its own formula: with 4 packages on the car, level 1
    // gives 1 - 4 + 6 = 3, so PN_LEVEL_3.
    EXPECT_EQ(name->GetLabelHash(), bStringHash(("PN_LEVEL_" + std::to_string(1 - levels + 6)).c_str()));
}
TEST_F(CustomizePartsTest, DecalsCarryTheUnlockMessageOfTheirLocationsLevel)
{
    // The decal textures are one set for every location; the message follows the location.
    const fe_screen_fixture::HeldLanguage language({{bStringHash("CUSTOMIZATION_VISUAL_DECALS_1"), "window"},
                                                    {bStringHash("CUSTOMIZATION_VISUAL_DECALS_2"), "door"},
                                                    {bStringHash("CUSTOMIZATION_VISUAL_DECALS_3"), "quarter"}});
    const struct
    {
        int category, from;
        const char *level;
    } rows[] = {{CC_DECAL_WINDSHIELD, CC_DECAL_LOCATION, "1"},
                {CC_DECAL_REAR_WINDOW, CC_DECAL_LOCATION, "1"},
                {CC_DECAL_SLOT_1, CC_DECAL_LEFT_DOOR, "2"},
                {CC_DECAL_LEFT_QP, CC_DECAL_LOCATION, "3"},
                {CC_DECAL_RIGHT_QP, CC_DECAL_LOCATION, "3"}};
    for (const auto &row : rows)
    {
        CustomizeDecals &decals = Open<CustomizeDecals>(row.category, row.from);
        const uint32_t expected = bStringHash((std::string("CUSTOMIZATION_VISUAL_DECALS_") + row.level).c_str());
        int parts = 0;
        for (IconOption *o = ListFirst(decals.Options.Options); o != nullptr; o = ListNext(decals.Options.Options, o))
            if (const CustomizePartOption *option = AsPartOption(o))
                if (option->ThePart != nullptr && option->ThePart->GetPart() != nullptr)
                {
                    ++parts;
                    EXPECT_EQ(option->UnlockBlurb, expected) << row.category;
                }
        // Without this count, an empty list would pass, as the check inside the loop would not
        // run.
        EXPECT_GE(parts, 1) << row.category;
        mScreen.reset();
    }
}
TEST_F(CustomizePartsTest, AQuickScrollPreviewsOnlyThePartTheHighlightRestsOn)
{
    const Timer saved = RealTimer;
    // Set before the screen opens, so the rest time is measured from a known moment: 40000 ticks
    // are 10 seconds.
    RealTimer = Timer(40000);
    CustomizeParts &hoods = Open<CustomizeParts>(CC_HOODS, CC_PARTS);
    ASSERT_GE(Listed(hoods).size(), 2u);
    // Reads the hood from the manager's preview record, which is what the shown car wears,
    // separate from the highlight and from the cart.
    const auto previewed = [&] { return M().GetPreviewRecord().GetInstalledPart(CARTYPE_RACER00, CARSLOTID_HOOD); };
    Pad(kCustomizePadRight);
    ASSERT_NE(hoods.GetSelectedPart(), nullptr);
    CarPart *highlighted = hoods.GetSelectedPart()->GetPart();
    ASSERT_NE(highlighted, nullptr);
    EXPECT_NE(previewed(), highlighted) << "the highlight has not rested yet";
    // The highlight must rest for 0.3 s before its part is previewed, so that a quick scroll does
    // not fit every part it passes. The first tick comes at 0.2 s and changes nothing; the second
    // comes at 0.4 s and fits the hood.
    RealTimer = RealTimer + Timer().SetTime(0.2f);
    Pad(FE_MSG_TICK);
    EXPECT_NE(previewed(), highlighted) << "0.2 s";
    RealTimer = RealTimer + Timer().SetTime(0.2f);
    Pad(FE_MSG_TICK);
    EXPECT_EQ(previewed(), highlighted) << "rested past 0.3 s";
    RealTimer = saved;
}

TEST_F(CustomizePartsTest, ButtonFourTakesOffNumbersWhenEitherDigitIsOn)
{
    // Only the second digit is on the car, so a check of the first digit alone would take the car
    // for one without numbers and queue nothing. The removal still covers all four slots,
    // including those that hold no digit.
    M().InstallPart(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, Find(CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, "NR1"));
    Open<CustomizeNumbers>(CC_NUMBERS, CC_VISUAL);
    Pad(FE_MSG_PAD_BUTTON4);
    EXPECT_EQ(M().GetNumPartsInCart(), 4) << "the second digit alone is taken off as well";
}
} // namespace customize_parts_test
