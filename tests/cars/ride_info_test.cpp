/*
 * Checks how a ride picks its parts, detail levels and skin names, using a small car database
 * built in memory. The fixture writes car types, slot types, one part pack and three presets as
 * chunks, loads them into the global tables, and unloads them after each test. A test then
 * initialises a ride for a car type and usage, changes it through single parts, stock parts,
 * presets or random picks, and reads the slots back by part name. Init comes first because the
 * type and usage it stores steer the later choices. The pack's order and levels are arranged so
 * that a wrong lookup rule yields a different name.
 */
#include "cars/ride_info.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/fe_preset_cars.h"
#include "sim/sim_system.h"
#include "support/car_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::CarPartDesc;
using testsupport::CarPartPackDesc;
using testsupport::ChunkWriter;
using testsupport::PartAttr;

namespace
{
// Describes a part of RACER00. Level 0, the default, is the one SetStockParts looks for, so any
// part given another level must not turn up as stock.
CarPartDesc Part(const std::string &name, int partId, int level = 0)
{
    CarPartDesc p("RACER00", name, partId);
    p.level = level;
    return p;
}

// A paint carries its brand, which the random pick and the preview go by, and a texture name.
// GLOSS_RED, for example, gets the hash of "GLOSS_RED_TEX", which becomes the skin name of a ride
// without a composite skin.
CarPartDesc Paint(const std::string &name, const char *brand, int level = 0)
{
    CarPartDesc p = Part(name, CARPARTID_PAINT, level);
    p.attributes = {{kCarPartAttribBrandName, bStringHash(brand), {}},
                    {kCarPartAttribTextureName, bStringHash((name + "_TEX").c_str()), {}}};
    return p;
}

// The order must match the damage slots: entry i belongs to CARSLOTID_DAMAGE0_FRONT + i, both when
// the pack is built and when the slots are checked.
const char *const kDamageSuffixes[] = {"DAMAGE0_FRONT",     "DAMAGE0_FRONTLEFT", "DAMAGE0_FRONTRIGHT",
                                       "DAMAGE0_REAR",      "DAMAGE0_REARLEFT",  "DAMAGE0_REARRIGHT"};
// Same rule as for the damage names, counted from CARSLOTID_DECAL_LEFT_DOOR.
const char *const kDecalSuffixes[] = {"DECAL_LEFT_DOOR_RECT_MEDIUM", "DECAL_RIGHT_DOOR_RECT_MEDIUM",
                                      "DECAL_LEFT_QUARTER_RECT_MEDIUM", "DECAL_RIGHT_QUARTER_RECT_MEDIUM"};

// A car of RACER00 with two kits, paints of three brands, a brake, HUD and vinyl colours; RACER00
// takes composite skins, the traffic taxi does not.
class RideInfoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The random generator's seed is global and one test sets it, so it is kept here and put
        // back in TearDown.
        mSeed = bDefaultSeed;
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        types[CARTYPE_RACER00].Skinnable = 1;
        // Stock paint is found by this hash. METAL_BLUE comes earlier in the pack at the same
        // level, so taking the first level-0 paint would give the wrong one.
        types[CARTYPE_RACER00].DefaultBasePaint = bStringHash("GLOSS_RED");
        types[CARTYPE_TRAFTAXI].UsageType = CAR_USAGE_TYPE_TRAFFIC;
        CarPartPackDesc pack;
        CarPartDesc kit0 = Part("RACER00_BODY", CARPARTID_BODY);
        kit0.hasAttributeTable = true; // a table without the kit number
        pack.parts.push_back(kit0);
        CarPartDesc kit5 = Part("RACER00_BODY_WIDE", CARPARTID_BODY, 1);
        // The kit number ends up as two digits in the derived names: 5 selects the parts that
        // start with "RACER00_KIT05_".
        kit5.attributes = {{kCarPartAttribKitNumber, 5, {}}};
        pack.parts.push_back(kit5);
        CarPartDesc avoided = Part("AVOIDED_BODY", CARPARTID_BODY);
        avoided.nameHash = MissingCarPartTable[0].PartNameHash; // a RACER00 body never picked at random
        pack.parts.push_back(avoided);
        // Both kits get a full set of damage and decal parts, so a body change shows up as a
        // change of prefix in the derived slots.
        for (const char *kit : {"RACER00_KIT00_", "RACER00_KIT05_"})
        {
            for (int i = 0; i < 6; ++i)
                pack.parts.push_back(Part(std::string(kit) + kDamageSuffixes[i], CARSLOTID_DAMAGE0_FRONT + i));
            for (int i = 0; i < 4; ++i)
                pack.parts.push_back(Part(std::string(kit) + kDecalSuffixes[i], CARSLOTID_DECAL_LEFT_DOOR + i));
        }
        // The level 1 spoiler stands before the stock one, so a search that ignored levels would
        // return it first.
        pack.parts.push_back(Part("SPOILER_TOP", CARPARTID_SPOILER, 1));
        pack.parts.push_back(Part("SPOILER_STOCK", CARPARTID_SPOILER, 0));
        pack.parts.push_back(Paint("METAL_BLUE", "METAL"));
        pack.parts.push_back(Paint("GLOSS_RED", "GLOSS"));
        pack.parts.push_back(Paint("PEARL_WHITE", "PEARL"));
        // A caliper colour is stored as a paint and fits the base paint slot. Its brand alone sets
        // it apart from body paint.
        pack.parts.push_back(Paint("RED_CALIPER", "CALIPER"));
        pack.parts.push_back(Part("BIG_BRAKE", CARPARTID_BRAKE));
        pack.parts.push_back(Part("WHEEL_5", CARPARTID_WHEEL));
        // The level-0 colour is deliberately not the stock one: ORANGE and WHITE have level 1 and
        // must be found by name.
        pack.parts.push_back(Part("BLUE", CARPARTID_CUSTOM_HUD_PAINT));
        pack.parts.push_back(Part("ORANGE", CARPARTID_CUSTOM_HUD_PAINT, 1));
        pack.parts.push_back(Part("WHITE", CARPARTID_CUSTOM_HUD_PAINT, 1));
        pack.parts.push_back(Part("VINYL_L1_COLOR01", CARPARTID_VINYL_PAINT));
        pack.parts.push_back(Part("VINYL_L2_COLOR11", CARPARTID_VINYL_PAINT));
        CarPartDesc flames = Part("FLAMES", CARPARTID_VINYL);
        // Group 8 is left out of random vinyl picks, which leaves STRIPES as the only vinyl to
        // draw.
        flames.group = 8;
        pack.parts.push_back(flames);
        CarPartDesc stripes = Part("STRIPES", CARPARTID_VINYL);
        stripes.group = 2;
        pack.parts.push_back(stripes);
        ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        testsupport::WriteSlotTypeChunk(w);
        testsupport::WriteCarPartPack(w, pack);
        PresetCar stock = testsupport::StockPreset("RACER00", "Stock Racer");
        // The car name is in lower case and must still lead to RACER00.
        PresetCar custom = testsupport::StockPreset("racer00", "Custom Racer");
        // A preset entry of 0 clears its slot, 1 keeps the part already there, and any other value
        // is the hash of a part name.
        custom.PartNameHashes[CARSLOTID_SPOILER] = 0;
        custom.PartNameHashes[CARSLOTID_BASE_PAINT] = bStringHash("METAL_BLUE");
        custom.PartNameHashes[CARSLOTID_HOOD] = bStringHash("NO_SUCH_HOOD");
        // This preset loads and counts like the others. Its unknown car type matters only when a
        // ride is filled from it.
        PresetCar unknown = testsupport::StockPreset("NOSUCHCAR", "Ghost");
        testsupport::WritePresetChunk(w, {stock, custom, unknown});
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(mData->IsVerified());
        ASSERT_NE(CarTypeInfoArray, nullptr);
        ASSERT_EQ(GetNumPresetCars(), 3);
    }
    void TearDown() override
    {
        mData.reset();
        bDefaultSeed = mSeed;
    }

    // Looks a part up by name among those that fit the slot. Parts of level 0 and level 1 are both
    // found this way, and a name not in the pack gives null.
    static CarPart *Named(const char *name, int slot)
    {
        return CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, slot, bStringHash(name), -1);
    }
    // An empty slot gives a readable word instead of null, so string comparisons and sets can
    // treat it like any other name.
    static const char *NameIn(const RideInfo &ride, int slot)
    {
        return ride.GetPart(slot) != nullptr ? ride.GetPart(slot)->GetName() : "(none)";
    }

    std::unique_ptr<testsupport::CarDataChunks> mData;
    unsigned int mSeed = 0;
};

// One row of expected detail levels: min and max for the world, feMin and feMax for the front end.
// The name only labels a failure.
struct LodCase
{
    const char *name;
    CarType type;
    CarRenderUsage usage;
    CARPART_LOD min, max, feMin, feMax;
};

TEST_F(RideInfoTest, InitSetsTheLevelsOfDetailPerUsage)
{
    // The car's own type can outrank the usage: the taxi is given the player usage and still gets
    // the traffic range C to E. CARTYPE_NONE has no record to consult, so there the usage alone
    // must decide.
    const LodCase cases[] = {
        {"player", CARTYPE_RACER00, CarRenderUsage_Player, CARPART_LOD_B, CARPART_LOD_B, CARPART_LOD_B, CARPART_LOD_B},
        {"remote", CARTYPE_RACER00, CarRenderUsage_RemotePlayer, CARPART_LOD_B, CARPART_LOD_B, CARPART_LOD_B, CARPART_LOD_B},
        {"AI racer", CARTYPE_RACER00, CarRenderUsage_AIRacer, CARPART_LOD_C, CARPART_LOD_E, CARPART_LOD_B, CARPART_LOD_E},
        {"traffic type", CARTYPE_TRAFTAXI, CarRenderUsage_Player, CARPART_LOD_C, CARPART_LOD_E, CARPART_LOD_C, CARPART_LOD_E},
        {"no type", CARTYPE_NONE, CarRenderUsage_AITraffic, CARPART_LOD_C, CARPART_LOD_E, CARPART_LOD_B, CARPART_LOD_E},
        {"NIS car", CARTYPE_RACER00, carRenderUsage_NISCar, CARPART_LOD_A, CARPART_LOD_A, CARPART_LOD_B, CARPART_LOD_E},
    };
    for (const LodCase &c : cases)
    {
        RideInfo ride;
        // Both hashes are given values before Init, so the checks below can tell a field that Init
        // clears from one it leaves alone.
        ride.mCompositeWheelHash = 77;
        ride.mCompositeSkinHash = 78;
        ride.Init(c.type, c.usage, 1, 0);
        EXPECT_EQ(ride.GetMinLodLevel(), c.min) << c.name;
        EXPECT_EQ(ride.GetMaxLodLevel(), c.max) << c.name;
        EXPECT_EQ(ride.GetMinFELodLevel(), c.feMin) << c.name;
        EXPECT_EQ(ride.GetMaxFELodLevel(), c.feMax) << c.name;
        EXPECT_EQ(ride.GetMaxTireLodLevel(), c.usage == carRenderUsage_NISCar ? CARPART_LOD_A : CARPART_LOD_D) << c.name;
        EXPECT_EQ(ride.GetMaxSpoilerLodLevel(), CARPART_LOD_E);
        EXPECT_EQ(ride.GetMinShadowLodLevel(), CARPART_LOD_C);
        EXPECT_EQ(ride.mCompositeWheelHash, 77u); // kept by Init
        EXPECT_EQ(ride.mCompositeSkinHash, 0u);
        EXPECT_TRUE(ride.IsPartEnabled(CARSLOTID_BODY));
        EXPECT_EQ(ride.HasDash, 1);
    }

    Sim::eUserMode saved = Sim::Internal::mUserMode;
    // Init reads the global user mode, so it is switched for this one call and restored before any
    // check. Split screen lowers the player's world level from B to C, while the front-end level
    // stays at B.
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    RideInfo split;
    split.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
    Sim::Internal::mUserMode = saved;
    EXPECT_EQ(split.GetMinLodLevel(), CARPART_LOD_C);
    EXPECT_EQ(split.GetMaxLodLevel(), CARPART_LOD_C);
    EXPECT_EQ(split.GetMinFELodLevel(), CARPART_LOD_B);
}

TEST_F(RideInfoTest, SpecialRangesForInteriorDriverAndDecals)
{
    RideInfo nis;
    nis.Init(CARTYPE_RACER00, carRenderUsage_NISCar, 0, 0);
    // Both start at E, a value the range for this ride does not contain, so a call that wrote
    // nothing would be noticed.
    CARPART_LOD min = CARPART_LOD_E, max = CARPART_LOD_E;
    EXPECT_TRUE(nis.GetSpecialLODRangeForCarSlot(CARSLOTID_INTERIOR, &min, &max, false));
    EXPECT_EQ(min, CARPART_LOD_A);
    EXPECT_EQ(max, CARPART_LOD_A);
    EXPECT_TRUE(nis.GetSpecialLODRangeForCarSlot(CARSLOTID_DRIVER, &min, &max, true));
    EXPECT_EQ(max, CARPART_LOD_A);

    RideInfo ride;
    ride.Init(CARTYPE_RACER00, CarRenderUsage_AIRacer, 0, 0);
    // The last argument asks for the front-end range. For an AI racer that is B to E, where the
    // world range would begin at C.
    EXPECT_TRUE(ride.GetSpecialLODRangeForCarSlot(CARSLOTID_INTERIOR, &min, &max, true));
    EXPECT_EQ(min, CARPART_LOD_B);
    EXPECT_EQ(max, CARPART_LOD_E);
    EXPECT_TRUE(ride.GetSpecialLODRangeForCarSlot(CARSLOTID_DRIVER, &min, &max, false));
    EXPECT_EQ(min, CARPART_LOD_C);
    EXPECT_EQ(max, CARPART_LOD_C);
    // With this set, the driver goes from level C to level A, and the quarter decal is held at A
    // as well.
    ride.mSpecialLODBehavior = 1;
    EXPECT_TRUE(ride.GetSpecialLODRangeForCarSlot(CARSLOTID_DRIVER, &min, &max, false));
    EXPECT_EQ(min, CARPART_LOD_A);
    EXPECT_TRUE(ride.GetSpecialLODRangeForCarSlot(CARSLOTID_DECAL_LEFT_QUARTER, &min, &max, false));
    EXPECT_EQ(min, CARPART_LOD_A);
    EXPECT_EQ(max, CARPART_LOD_A);
    // A slot without a special range returns false and must leave the caller's values alone; D is
    // there to show it.
    min = max = CARPART_LOD_D;
    EXPECT_FALSE(ride.GetSpecialLODRangeForCarSlot(CARSLOTID_BODY, &min, &max, false));
    EXPECT_EQ(min, CARPART_LOD_D);
}

TEST_F(RideInfoTest, TheBodyFillsAndClearsItsDerivedSlots)
{
    RideInfo ride;
    ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
    // SetPart returns the part it replaced, so null here means that the slot was empty before.
    EXPECT_EQ(ride.SetPart(CARSLOTID_BODY, Named("RACER00_BODY", CARSLOTID_BODY), true), nullptr);
    // Kit 0 without the attribute: "RACER00_KIT00_" + suffix in each derived slot.
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(NameIn(ride, CARSLOTID_DAMAGE0_FRONT + i), (std::string("RACER00_KIT00_") + kDamageSuffixes[i]).c_str());
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(NameIn(ride, CARSLOTID_DECAL_LEFT_DOOR + i), (std::string("RACER00_KIT00_") + kDecalSuffixes[i]).c_str());

    CarPart *front = ride.GetPart(CARSLOTID_DAMAGE0_FRONT);
    // Derived slots belong to the body. Setting one directly changes nothing, and the return value
    // is the part still in place.
    EXPECT_EQ(ride.SetPart(CARSLOTID_DAMAGE0_FRONT, nullptr, true), front); // a derived slot keeps its part
    EXPECT_EQ(ride.GetPart(CARSLOTID_DAMAGE0_FRONT), front);
    // The rear wheel slot does not accept a part at all, not even one that fits the front wheel.
    EXPECT_EQ(ride.SetPart(CARSLOTID_REAR_WHEEL, Named("WHEEL_5", CARSLOTID_FRONT_WHEEL), true), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_REAR_WHEEL), nullptr);

    CarPart *kit0 = ride.GetPart(CARSLOTID_BODY);
    // Changing the body replaces all its derived parts in the same call, so no damage or decal
    // part of the old kit stays behind.
    EXPECT_EQ(ride.SetPart(CARSLOTID_BODY, Named("RACER00_BODY_WIDE", CARSLOTID_BODY), true), kit0);
    EXPECT_STREQ(NameIn(ride, CARSLOTID_DAMAGE0_REARRIGHT), "RACER00_KIT05_DAMAGE0_REARRIGHT");

    // Without a body there is no kit to derive from, so the ten derived slots must be emptied
    // along with it.
    ride.SetPart(CARSLOTID_BODY, nullptr, true);
    for (int slot = CARSLOTID_DAMAGE0_FRONT; slot <= CARSLOTID_DAMAGE0_REARRIGHT; ++slot)
        EXPECT_EQ(ride.GetPart(slot), nullptr) << slot;
    for (int slot = CARSLOTID_DECAL_LEFT_DOOR; slot <= CARSLOTID_DECAL_RIGHT_QUARTER; ++slot)
        EXPECT_EQ(ride.GetPart(slot), nullptr) << slot;
    // CARSLOTID_NUM is one past the last slot and -1 is before the first. Both must be turned away
    // without touching the slot array.
    EXPECT_EQ(ride.SetPart(CARSLOTID_NUM, kit0, true), nullptr);
    EXPECT_EQ(ride.GetPart(-1), nullptr);
}

TEST_F(RideInfoTest, APreviewedBrakeOrCaliperHidesTheFrontWheel)
{
    struct Case
    {
        const char *part;
        // A slot of -1 marks the brake, which is not looked up through Named but found by its part
        // ID.
        int slot;
        bool wheelShown;
    } const cases[] = {
        {"BIG_BRAKE", -1, false},
        {"RED_CALIPER", CARSLOTID_BASE_PAINT, false},
        {"GLOSS_RED", CARSLOTID_BASE_PAINT, true},
    };
    CarPart *brake = nullptr;
    // Goes through every loaded pack and keeps the last brake found. The fixture's pack holds just
    // one.
    for (CarPartPack *p = CarPartDB.GetFirstPack(); p != nullptr; p = p->Next)
        for (uint32_t i = 0; i < p->NumParts; ++i)
            if (p->PartsTable[i].GetPartID() == CARPARTID_BRAKE)
                brake = &p->PartsTable[i];
    ASSERT_NE(brake, nullptr);
    for (const Case &c : cases)
    {
        RideInfo ride;
        ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
        ride.SetPreviewPart(c.slot < 0 ? brake : Named(c.part, c.slot));
        ride.UpdatePartsEnabled();
        EXPECT_EQ(ride.IsPartEnabled(CARSLOTID_FRONT_WHEEL), c.wheelShown) << c.part;
        EXPECT_TRUE(ride.IsPartEnabled(CARSLOTID_REAR_WHEEL)) << c.part;
        // The preview must be taken away first, or the update started by SetPart could hide the
        // wheel again.
        ride.SetPreviewPart(nullptr);
        ride.SetPart(CARSLOTID_HOOD, nullptr, true); // any update enables every slot again
        EXPECT_TRUE(ride.IsPartEnabled(CARSLOTID_FRONT_WHEEL)) << c.part;
    }
}

TEST_F(RideInfoTest, CompositeNamesPerSlotNumberAndSkinnableType)
{
    // Numbers 1 to 4 give a composite skin and 5 to 12 a precomposite one. The cases sit on both
    // sides of each limit, with 0 and 13 just outside.
    struct Case
    {
        int n;
        eSkinType skin;
    } const cases[] = {{1, SKIN_COMPOSITE}, {4, SKIN_COMPOSITE}, {5, SKIN_PRECOMPOSITE}, {12, SKIN_PRECOMPOSITE},
                       {13, SKIN_NONE},     {0, SKIN_NONE}};
    for (const Case &c : cases)
    {
        RideInfo ride;
        ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
        ride.SetCompositeNameHash(c.n);
        EXPECT_EQ(ride.SkinType, c.skin) << c.n;
        const std::string n = std::to_string(c.n);
        // The names are built from the number even where the skin type is none, so 13 still gives
        // "DUMMY_SKIN13".
        EXPECT_EQ(ride.GetCompositeSkinNameHash(), bStringHash(("DUMMY_SKIN" + n).c_str())) << c.n;
        // Once there is a composite skin name, it is used as the skin name ahead of any paint
        // texture.
        EXPECT_EQ(ride.GetSkinNameHash(), ride.GetCompositeSkinNameHash());
        EXPECT_EQ(ride.GetCompositeWheelNameHash(), bStringHash(("DUMMY_WHEEL" + n).c_str()));
        EXPECT_EQ(ride.GetCompositeSpinnerNameHash(), bStringHash(("DUMMY_SPINNER" + n).c_str()));
    }
    RideInfo taxi;
    taxi.Init(CARTYPE_TRAFTAXI, CarRenderUsage_AITraffic, 0, 0);
    // A type that cannot take composite skins gets no skin name, but its wheel and spinner names
    // are still set.
    taxi.SetCompositeNameHash(2);
    EXPECT_EQ(taxi.GetCompositeSkinNameHash(), 0u);
    EXPECT_FALSE(taxi.IsUsingCompositeSkin());
    EXPECT_EQ(taxi.GetCompositeWheelNameHash(), bStringHash("DUMMY_WHEEL2"));
    EXPECT_EQ(taxi.GetCompositeSpinnerNameHash(), bStringHash("DUMMY_SPINNER2"));
    EXPECT_EQ(taxi.GetSkinNameHash(), 0u); // no paint either
}

TEST_F(RideInfoTest, StockPartsTakeLevelZeroTheDefaultPaintAndTheNamedColours)
{
    RideInfo ride;
    ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
    // Setting the stock body also fills the slots derived from it, which is why a damage part
    // appears without being set.
    ride.SetStockParts();
    EXPECT_STREQ(NameIn(ride, CARSLOTID_BODY), "RACER00_BODY");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_DAMAGE0_FRONT), "RACER00_KIT00_DAMAGE0_FRONT");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_SPOILER), "SPOILER_STOCK");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_BASE_PAINT), "GLOSS_RED");
    // No composite name has been set on this ride, so the skin name falls back to the texture of
    // the base paint.
    EXPECT_EQ(ride.GetSkinNameHash(), bStringHash("GLOSS_RED_TEX"));
    EXPECT_STREQ(NameIn(ride, CARSLOTID_FRONT_WHEEL), "WHEEL_5");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_HUD_BACKING_COLOUR), "ORANGE"); // by name, not level
    EXPECT_STREQ(NameIn(ride, CARSLOTID_HUD_NEEDLE_COLOUR), "ORANGE");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_HUD_CHARACTER_COLOUR), "WHITE");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_VINYL_COLOUR0_0), "VINYL_L1_COLOR01");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_VINYL_COLOUR0_1), "(none)"); // "VINYL_L1_COLOR03" is missing
    EXPECT_STREQ(NameIn(ride, CARSLOTID_VINYL_COLOUR0_2), "VINYL_L2_COLOR11");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_VINYL_COLOUR0_3), "VINYL_L1_COLOR01");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_VINYL_LAYER0), "(none)"); // left as it was

    // A slot without a level-0 part keeps what it had.
    CarPart *top = Named("SPOILER_TOP", CARSLOTID_SPOILER);
    CarPart *flames = Named("FLAMES", CARSLOTID_VINYL_LAYER0);
    // The spoiler serves as a marker here: SetPart does not check that a part suits the slot, and
    // the pack has no roof part that could replace it.
    ride.SetPart(CARSLOTID_ROOF, top, false);
    ride.SetPart(CARSLOTID_VINYL_LAYER0, flames, false);
    ride.SetStockParts();
    EXPECT_EQ(ride.GetPart(CARSLOTID_ROOF), top);
    EXPECT_EQ(ride.GetPart(CARSLOTID_VINYL_LAYER0), flames);
    EXPECT_EQ(FindPartWithLevel(CARTYPE_RACER00, CARSLOTID_SPOILER, 1), top);
    // No spoiler has level 4, and the search returns null instead of settling for the nearest
    // level.
    EXPECT_EQ(FindPartWithLevel(CARTYPE_RACER00, CARSLOTID_SPOILER, 4), nullptr);
}

TEST_F(RideInfoTest, PresetsFillTheRideSlotBySlot)
{
    EXPECT_STREQ(GetPresetCarAt(1)->PresetName, "Custom Racer");
    // The index equals the number of presets, the first value out of range.
    EXPECT_EQ(GetPresetCarAt(3), nullptr);
    // Presets are found by the hash of the name in upper case, so the case used by the caller does
    // not matter.
    EXPECT_EQ(FindFEPresetCar(bStringHashUpper("custom racer")), GetPresetCarAt(1));

    RideInfo ride;
    ride.Init(CARTYPE_TRAFTAXI, CarRenderUsage_AITraffic, 0, 0);
    // The ride starts as a taxi, so the preset has to change its type. Stock parts go in before
    // the entries are applied, which gives the entries of 1 something to keep.
    ride.FillWithPreset(bStringHashUpper("CUSTOM RACER"));
    EXPECT_EQ(ride.Type, CARTYPE_RACER00); // another type: Init and stock parts first
    EXPECT_EQ(ride.GetCarRenderUsage(), CarRenderUsage_Player);
    EXPECT_STREQ(NameIn(ride, CARSLOTID_BODY), "RACER00_BODY");     // entry 1 keeps the stock part
    EXPECT_STREQ(NameIn(ride, CARSLOTID_FRONT_WHEEL), "WHEEL_5");
    EXPECT_STREQ(NameIn(ride, CARSLOTID_SPOILER), "(none)");        // entry 0 clears
    EXPECT_STREQ(NameIn(ride, CARSLOTID_BASE_PAINT), "METAL_BLUE"); // a name hash
    EXPECT_STREQ(NameIn(ride, CARSLOTID_HOOD), "(none)");           // a name not in the database

    // Same type: the parts already there stay under entry 1.
    RideInfo same;
    same.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
    // A part that is not stock, so its survival shows that no stock parts were put in when the
    // type already matched.
    same.SetPart(CARSLOTID_SPOILER, Named("SPOILER_TOP", CARSLOTID_SPOILER), true);
    same.FillWithPreset(bStringHashUpper("STOCK RACER"));
    EXPECT_STREQ(NameIn(same, CARSLOTID_SPOILER), "SPOILER_TOP");
    EXPECT_EQ(same.SkinType, SKIN_COMPOSITE);

    RideInfo untouched;
    untouched.Init(CARTYPE_TRAFTAXI, CarRenderUsage_AITraffic, 0, 0);
    // Both calls must give up before they change the ride: the first finds no preset, the second
    // finds one whose car cannot be used.
    untouched.FillWithPreset(bStringHashUpper("NO SUCH PRESET"));
    untouched.FillWithPreset(bStringHashUpper("GHOST")); // its car type is not loaded
    EXPECT_EQ(untouched.Type, CARTYPE_TRAFTAXI);
    EXPECT_EQ(untouched.SkinType, SKIN_NONE);
}

TEST_F(RideInfoTest, RandomPartsAvoidPearlForAIRacersVinylGroupEightAndMissingParts)
{
    std::set<std::string> aiPaints, playerPaints, vinyls;
    // A fixed seed makes every run draw the same sequence, so the results below cannot vary from
    // run to run.
    bSetRandomSeed(0x1234u, &bDefaultSeed);
    for (int i = 0; i < 200; ++i)
    {
        RideInfo ai;
        ai.Init(CARTYPE_RACER00, CarRenderUsage_AIRacer, 0, 0);
        ai.SetRandomPart(CARSLOTID_BASE_PAINT, -1);
        aiPaints.insert(NameIn(ai, CARSLOTID_BASE_PAINT));
        RideInfo player;
        player.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
        player.SetRandomPart(CARSLOTID_BASE_PAINT, -1);
        playerPaints.insert(NameIn(player, CARSLOTID_BASE_PAINT));
        player.SetRandomPart(CARSLOTID_VINYL_LAYER0, -1);
        vinyls.insert(NameIn(player, CARSLOTID_VINYL_LAYER0));
    }
    EXPECT_EQ(aiPaints.count("PEARL_WHITE"), 0u);
    // Leaving pearl out must not cost the car its paint: the pick has to land on another one, not
    // leave the slot empty.
    EXPECT_EQ(aiPaints.count("(none)"), 0u);
    EXPECT_EQ(playerPaints.count("PEARL_WHITE"), 1u);
    // The four are METAL_BLUE, GLOSS_RED, PEARL_WHITE and RED_CALIPER. A draw that left the slot
    // empty would add "(none)" as a fifth.
    EXPECT_EQ(playerPaints.size(), 4u);
    EXPECT_EQ(vinyls, std::set<std::string>{"STRIPES"});
    std::set<std::string> bodies;
    // With two bodies allowed and even odds, 100 draws all but surely show both, while a single
    // pick of the excluded one would add a third name.
    for (int i = 0; i < 100; ++i)
    {
        RideInfo ride;
        ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
        ride.SetRandomPart(CARSLOTID_BODY, -1);
        bodies.insert(NameIn(ride, CARSLOTID_BODY));
    }
    EXPECT_EQ(bodies, (std::set<std::string>{"RACER00_BODY", "RACER00_BODY_WIDE"})); // never the missing one

    // A level no part has leaves the slot as it was.
    RideInfo ride;
    ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
    ride.SetRandomPart(CARSLOTID_SPOILER, 6);
    EXPECT_EQ(ride.GetPart(CARSLOTID_SPOILER), nullptr);
    ride.SetRandomParts();
    EXPECT_NE(ride.GetPart(CARSLOTID_BASE_PAINT), nullptr);
    // A vinyl is put on first so that the check below can see SetRandomPaint take it off along
    // with choosing a new paint.
    ride.SetPart(CARSLOTID_VINYL_LAYER0, Named("STRIPES", CARSLOTID_VINYL_LAYER0), true);
    ride.SetRandomPaint();
    EXPECT_NE(ride.GetPart(CARSLOTID_BASE_PAINT), nullptr);
    EXPECT_EQ(ride.GetPart(CARSLOTID_VINYL_LAYER0), nullptr);
}

TEST(PresetCars, UnloadingEmptiesTheListAndAMisalignedChunkIsRefused)
{
    {
        ChunkWriter w;
        testsupport::WritePresetChunk(w, {testsupport::StockPreset("RACER00", "One"), testsupport::StockPreset("RACER00", "Two")});
        // The presets stay loaded only as long as this object lives. The end of the block unloads
        // them, and the checks after it rely on that.
        testsupport::CarDataChunks loaded(w.Bytes());
        EXPECT_EQ(GetNumPresetCars(), 2);
        EXPECT_STREQ(GetPresetCarAt(0)->PresetName, "One");
    }
    EXPECT_EQ(GetNumPresetCars(), 0);
    // The name was valid a moment ago, so a lookup that still reached the unloaded list would show
    // up here.
    EXPECT_EQ(FindFEPresetCar(bStringHashUpper("One")), nullptr);

    ChunkWriter w;
    w.Align(16);
    // The four bytes of data shift everything behind them by 4 from the aligned start.
    w.Data(0x1, {1, 2, 3, 4}); // the presets' data is then not 8-byte aligned
    const PresetCar one = testsupport::StockPreset("RACER00", "One");
    w.Data(0x00030220, &one, sizeof(one));
    testsupport::CarDataChunks misaligned(w.Bytes());
    // The preset itself is well formed, so a count of zero means the chunk was refused for its
    // position alone.
    EXPECT_EQ(GetNumPresetCars(), 0);
}
} // namespace
