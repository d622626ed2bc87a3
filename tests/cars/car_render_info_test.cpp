/*
 * Checks how a car's render info is built from a ride and how skins, damage, hiding and memory
 * compaction change it later. The main fixture writes parts and solids that meet by name hash:
 * Ride picks parts by name, their model hashes name the solids, and CarRenderInfo makes its models
 * from these. Many checks then read the replacement texture tables, where an entry maps an old
 * name hash to a new one. Separate tests cover the flag bits of a model word and the culling of
 * car parts by eye position.
 */
#include "cars/car_render_info.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "cars/vehicle_render_conn.h"
#include "main/game_flow.h"
#include "render/defrag_fixer.h"
#include "render/solids.h"
#include "render/texture.h"
#include "support/car_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/vehicle_render_conn_fake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::CarPartDesc;
using testsupport::CarPartPackDesc;
using testsupport::ChunkWriter;
using testsupport::PartAttr;

namespace
{
// Render infos live in game memory: their tables' addresses go into the models' 32-bit fields.
const char *const kLods = "ABCDE";

// A part whose model at level L is the solid "<model>_<L>".
CarPartDesc ModelPart(const char *type, const std::string &name, int partId, const std::string &model)
{
    CarPartDesc p(type, name, partId);
    p.hasModel = true;
    // The level letter completes the name: RACER00_BODY at level C takes the hash of
    // RACER00_BODY_C. SetUp names its solids by the same pattern, and the two must stay in step or
    // the part finds no solid.
    for (int lod = 0; lod < 5; ++lod)
        p.model.hashes[lod] = bStringHash((model + "_" + kLods[lod]).c_str());
    return p;
}

testsupport::SolidDesc Solid(const std::string &name, float lo[3], float hi[3])
{
    testsupport::SolidDesc s;
    s.name = name;
    s.textures = {"CARSKIN"};
    for (int i = 0; i < 3; ++i)
        s.boxMin[i] = lo[i], s.boxMax[i] = hi[i];
    return s;
}

// RACER00 and the traffic car TRAFHA with a body, a base, a hood, a front wheel and one door decal
// with two textures; every model has solids at all five levels.
class CarRenderInfoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mFlowState = TheGameFlowManager.CurrentGameFlowState;
        TheGameFlowManager.CurrentGameFlowState = GAMEFLOW_STATE_RACING;
        eInitTextures();
        mStrings.Open();
        InitCarRender();
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        types[CARTYPE_TRAFHA].UsageType = CAR_USAGE_TYPE_TRAFFIC;
        CarPartPackDesc pack;
        for (const char *type : {"RACER00", "TRAFHA"})
        {
            const std::string t = type;
            pack.parts.push_back(ModelPart(type, t + "_BODY", CARPARTID_BODY, t + "_BODY"));
            pack.parts.push_back(ModelPart(type, t + "_BASE", CARPARTID_BASE, t + "_BASE"));
            pack.parts.push_back(ModelPart(type, t + "_HOOD", CARPARTID_HOOD, t + "_HOOD"));
            // Both car types share the WHEEL solids, so the list below adds them once a level and
            // not once a type.
            pack.parts.push_back(ModelPart(type, t + "_WHEEL", CARPARTID_WHEEL, "WHEEL"));
        }
        CarPartDesc decal = ModelPart("RACER00", "RACER00_DECAL_LEFT_DOOR", CARPARTID_DECAL_LEFT_DOOR, "DOOR_DECAL");
        decal.attributes = {PartAttr("SIZE", 1), PartAttr("SHAPE", bStringHash("RECT"))};
        pack.parts.push_back(decal);
        // The copy keeps the door's part ID and model; name and shape differ. ROUND is the shape
        // for which the decal test expects no suffix.
        CarPartDesc odd = decal;
        odd.name = "ODD_DECAL";
        odd.attributes = {PartAttr("SIZE", 1), PartAttr("SHAPE", bStringHash("ROUND"))};
        pack.parts.push_back(odd);
        for (const char *name : {"FLAME", "STAR"})
        {
            CarPartDesc tex("RACER00", std::string("DECAL_") + name, CARPARTID_DECAL_TEXTURE);
            tex.attributes = {PartAttr("NAME", bStringHash(name))};
            pack.parts.push_back(tex);
        }
        ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        testsupport::WriteSlotTypeChunk(w);
        testsupport::WriteCarPartPack(w, pack);
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(mData->IsVerified());

        testsupport::SolidListDesc list;
        // The boxes come back in the first test: the height of 1.5 gives a model offset of 0.75,
        // half of it, and the wheel's 0.24 by 0.66 gives a width of 0.24 and a radius of 0.33.
        float bodyLo[3] = {-2, -1, 0}, bodyHi[3] = {2, 1, 1.5f};
        float wheelLo[3] = {-0.33f, -0.12f, -0.33f}, wheelHi[3] = {0.33f, 0.12f, 0.33f};
        float small[3] = {-0.5f, -0.5f, 0}, smallHi[3] = {0.5f, 0.5f, 0.5f};
        // Solids exist at all five levels although Ride asks for A to C, so an empty level D in a
        // test comes from the ride's range and not from a solid that was not there.
        for (int lod = 0; lod < 5; ++lod)
        {
            const std::string l = std::string("_") + kLods[lod];
            for (const char *type : {"RACER00", "TRAFHA"})
            {
                list.solids.push_back(Solid(std::string(type) + "_BODY" + l, bodyLo, bodyHi));
                list.solids.push_back(Solid(std::string(type) + "_BASE" + l, small, smallHi));
                list.solids.push_back(Solid(std::string(type) + "_HOOD" + l, small, smallHi));
            }
            list.solids.push_back(Solid("WHEEL" + l, wheelLo, wheelHi));
            list.solids.push_back(Solid("DOOR_DECAL" + l, small, smallHi));
        }
        // Indices 0 and 1 follow from the push order above, body then base of RACER00 at level A;
        // another order would put the markers on other solids.
        list.solids[0].markers = {"SPOILER"}; // RACER00_BODY_A: not the base, so not used
        list.solids[1].markers = {"SPOILER", "ROOF_SCOOP"};
        mSolids = std::make_unique<testsupport::LoadedChunks>(testsupport::SolidListChunk(list));
    }
    void TearDown() override
    {
        // The render infos are locals of the test bodies and are destroyed before this runs, so
        // the solids go after the models made from them.
        mSolids.reset();
        mData.reset();
        mStrings.Close();
        TheGameFlowManager.CurrentGameFlowState = mFlowState;
    }

    // Looks a part up by type and slot as well as name, whereas ByName walks the whole database
    // and compares names alone.
    static CarPart *Named(CarType type, const char *name, int slot)
    {
        return CarPartDB.NewGetFirstCarPart(type, slot, bStringHash(name), -1);
    }
    // A ride of the type with body, base and front wheel (and hood when asked), levels A to C.
    static RideInfo Ride(CarType type, bool hood)
    {
        RideInfo ride;
        ride.Init(type, CarRenderUsage_AIRacer, 0, 0);
        ride.mMinLodLevel = CARPART_LOD_A;
        ride.mMaxLodLevel = CARPART_LOD_C;
        const std::string t = type == CARTYPE_RACER00 ? "RACER00" : "TRAFHA";
        ride.SetPart(CARSLOTID_BODY, Named(type, (t + "_BODY").c_str(), CARSLOTID_BODY), false);
        ride.SetPart(CARSLOTID_BASE, Named(type, (t + "_BASE").c_str(), CARSLOTID_BASE), false);
        // The rear wheel slot stays empty, which the rear wheel test builds on.
        ride.SetPart(CARSLOTID_FRONT_WHEEL, Named(type, (t + "_WHEEL").c_str(), CARSLOTID_FRONT_WHEEL), false);
        if (hood)
            ride.SetPart(CARSLOTID_HOOD, Named(type, (t + "_HOOD").c_str(), CARSLOTID_HOOD), false);
        return ride;
    }
    // Any part of the database by name, whatever slot it is meant for.
    static CarPart *ByName(const char *name)
    {
        // The first match wins and empty entries are passed over; an unknown name ends in null,
        // which the decal test asserts against.
        for (int i = 0; i < CarPartDB.NumParts; ++i)
            if (CarPart *part = CarPartDB.GetCarPartByIndex(i); part != nullptr && part->GetPartNameHash() == bStringHash(name))
                return part;
        return nullptr;
    }
    void AddDoorDecal(RideInfo &ride, const char *decal)
    {
        // Writes the parts table directly, without SetPart. The textures go to places 0 and 3 of
        // the door's slots, and those are the two entries the decal test expects to change.
        ride.mPartsTable[CARSLOTID_DECAL_LEFT_DOOR] = ByName(decal);
        ride.mPartsTable[CARSLOTID_DECAL_LEFT_DOOR_TEX0] = ByName("DECAL_FLAME");
        ride.mPartsTable[CARSLOTID_DECAL_LEFT_DOOR_TEX3] = ByName("DECAL_STAR");
    }

    GameFlowState mFlowState = GAMEFLOW_STATE_NONE;
    testsupport::SharedStringPoolHold mStrings;
    std::unique_ptr<testsupport::CarDataChunks> mData;
    std::unique_ptr<testsupport::LoadedChunks> mSolids;
};

// Number of the left door among the decal areas, counted from the front window. With eight table
// entries to an area, the door's entries start at 8 * kDoorArea.
constexpr int kDoorArea = CARSLOTID_DECAL_LEFT_DOOR - CARSLOTID_DECAL_FRONT_WINDOW;

TEST_F(CarRenderInfoTest, BuildsModelsBoxWheelsAndMarkersFromTheRide)
{
    RideInfo ride = Ride(CARTYPE_RACER00, true);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
        CarRenderInfo &info = *held;
    EXPECT_EQ(info.GetMinLodLevel(), CARPART_LOD_A);
    EXPECT_EQ(info.GetMaxLodLevel(), CARPART_LOD_C);
    for (int lod = CARPART_LOD_A; lod <= CARPART_LOD_C; ++lod)
    {
        eModel *body = info.mCarPartModels[CARSLOTID_BODY][lod].GetModel();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetNameHash(), bStringHash((std::string("RACER00_BODY_") + kLods[lod]).c_str()));
        // The body's models point at the info's master table itself, so a name changed there
        // reaches these levels without touching the models.
        EXPECT_EQ(body->pReplacementTextureTable.Get(), info.MasterReplacementTextureTable);
    }
    EXPECT_EQ(info.mCarPartModels[CARSLOTID_BODY][CARPART_LOD_D].Word(), 0u) << "outside the car's range";
    EXPECT_EQ(info.AABBMin.x, -2.0f);
    EXPECT_EQ(info.AABBMax.z, 1.5f);
    EXPECT_EQ(info.ModelOffset.z, 0.75f);
    EXPECT_FLOAT_EQ(info.WheelWidths[0], 0.24f);
    EXPECT_FLOAT_EQ(info.WheelRadius[0], 0.33f);
    EXPECT_NE(info.SpoilerPositionMarker, nullptr) << "the base solid's marker";
    EXPECT_NE(info.RoofScoopPositionMarker, nullptr);
    EXPECT_EQ(info.SpoilerPositionMarker2, nullptr);
    EXPECT_EQ(info.FindCarPart(CARSLOTID_BODY), bStringHash("RACER00_BODY_A"));
    EXPECT_EQ(info.CarbonHood, 0);
    EXPECT_EQ(info.mRadius, 3.0f);
    EXPECT_EQ(info.LastCarPartChanged, -1);
}

// A car's render info is made when its models have loaded, a frame the disc decides: its light
// phase leaves the default seed, whose sequence the simulation draws from, where it was.
TEST_F(CarRenderInfoTest, TheLightPhaseLeavesTheDefaultSeed)
{
    RideInfo ride = Ride(CARTYPE_RACER00, true);
    // Two infos are built after the seed is noted. Had either drawn its phase from the default
    // sequence, the seed would have moved; the two phases must still differ from each other.
    const unsigned int seed = bDefaultSeed;
    std::unique_ptr<CarRenderInfo> first = std::make_unique<CarRenderInfo>(&ride);
    std::unique_ptr<CarRenderInfo> second = std::make_unique<CarRenderInfo>(&ride);
    EXPECT_EQ(bDefaultSeed, seed);
    EXPECT_NE(first->CarTimebaseStart, second->CarTimebaseStart) << "each car its own phase";
}

TEST_F(CarRenderInfoTest, AnEmptyRearWheelSlotTakesTheFrontWheelModel)
{
    RideInfo ride = Ride(CARTYPE_RACER00, false);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
        CarRenderInfo &info = *held;
    // At each level the ride covers, the rear wheel must have the front's solid name but a
    // separate eModel object.
    for (int lod = CARPART_LOD_A; lod <= CARPART_LOD_C; ++lod)
    {
        eModel *front = info.mCarPartModels[CARSLOTID_FRONT_WHEEL][lod].GetModel();
        eModel *rear = info.mCarPartModels[CARSLOTID_REAR_WHEEL][lod].GetModel();
        ASSERT_NE(rear, nullptr);
        EXPECT_NE(rear, front) << "a model of its own";
        EXPECT_EQ(rear->GetNameHash(), front->GetNameHash());
    }
    EXPECT_EQ(info.WheelWidths[1], info.WheelWidths[0]);
}

TEST_F(CarRenderInfoTest, TrafficCarsGetTheTrafficTire)
{
    RideInfo racer = Ride(CARTYPE_RACER00, false);
    RideInfo traffic = Ride(CARTYPE_TRAFHA, false);
    std::unique_ptr<CarRenderInfo> heldA = std::make_unique<CarRenderInfo>(&racer);
    std::unique_ptr<CarRenderInfo> heldB = std::make_unique<CarRenderInfo>(&traffic);
    CarRenderInfo &a = *heldA, &b = *heldB;
    EXPECT_FALSE(a.IsTraffic());
    EXPECT_TRUE(b.IsTraffic());
    EXPECT_EQ(b.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_TIRE].hNewNameHash, bStringHash("TRAFFIC_TIRE"));
    EXPECT_NE(a.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_TIRE].hNewNameHash, bStringHash("TRAFFIC_TIRE"));
    // The entry turns the tyre name in the car's own texture set into TRAFFIC_TIRE. With another
    // old name the replacement would not match the tyre.
    EXPECT_EQ(b.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_TIRE].hOldNameHash,
              b.mUsedTextureInfos.MappedTireHash);
}

TEST_F(CarRenderInfoTest, DecalsNeedAHoodAndTakeTheShapeSuffix)
{
    const unsigned int defaultAlpha = bStringHash("DEFAULTALPHA");
    // Without a hood the door stays on the default. RECT adds _RECT to the texture names, while
    // ROUND adds nothing but still puts the textures in.
    struct Case
    {
        bool hood;
        const char *decal;
        const char *suffix; // null: stays on the default
    } cases[] = {{false, "RACER00_DECAL_LEFT_DOOR", nullptr}, {true, "RACER00_DECAL_LEFT_DOOR", "_RECT"},
                 {true, "ODD_DECAL", ""}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.decal) + (c.hood ? " with hood" : " without hood"));
        RideInfo ride = Ride(CARTYPE_RACER00, c.hood);
        AddDoorDecal(ride, c.decal);
        ASSERT_NE(ride.GetPart(CARSLOTID_DECAL_LEFT_DOOR), nullptr);
        ASSERT_NE(ride.GetPart(CARSLOTID_DECAL_LEFT_DOOR_TEX0), nullptr);
        ASSERT_EQ(ride.GetPart(CARSLOTID_HOOD) != nullptr, c.hood);
        std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
        CarRenderInfo &info = *held;
        // Goes through the whole table, so a decal that lands in another area's entries fails as
        // well.
        for (int i = 0; i < kNumDecalReplacementTextures; ++i)
        {
            const eReplacementTextureTable &e = info.DecalReplacementTextureTable[i];
            // Place within the door's eight entries, negative or above 7 for the other areas.
            // Places 0 and 3 are TEX0 and TEX3.
            const int j = i - 8 * kDoorArea;
            unsigned int expected = defaultAlpha;
            // The suffix is hashed on from the hash of the texture's name: FLAME followed by
            // _RECT, or FLAME alone when the suffix is empty.
            if (c.suffix != nullptr && (j == 0 || j == 3))
                expected = bStringHash(c.suffix, static_cast<int>(bStringHash(j == 0 ? "FLAME" : "STAR")));
            EXPECT_EQ(e.hNewNameHash, expected) << "entry " << i;
        }
        EXPECT_EQ(info.DecalReplacementTextureTable[6].hOldNameHash, bStringHash("DUMMY_NUMBER_LEFT"));
        EXPECT_EQ(info.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_BOTTOM_DECAL].hNewNameHash, defaultAlpha);
    }
}

TEST_F(CarRenderInfoTest, ASkinSwitchKeepsThePointersOfUnchangedNames)
{
    RideInfo ride = Ride(CARTYPE_RACER00, false);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
        CarRenderInfo &info = *held;
    // 0x1000 is a mark, compared as a number and not followed here. An entry that still holds it
    // was left alone by the switch.
    for (eReplacementTextureTable &e : info.MasterReplacementTextureTable)
        e.pTextureInfo.SetRaw(0x1000); // as if the renderer had resolved every entry
    RideInfo painted = ride;
    painted.mCompositeSkinHash = bStringHash("CAR_SKIN_COMPOSITE");
    info.SwitchSkin(&painted);
    // The skin's name has changed, so the pointer found for the old name has to be dropped;
    // keeping it would go on drawing the former skin.
    const eReplacementTextureTable &skin = info.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_CARSKIN];
    EXPECT_EQ(skin.hNewNameHash, bStringHash("CAR_SKIN_COMPOSITE"));
    EXPECT_TRUE(skin.IsUnresolved());
    // These names do not depend on the skin hash, so what was resolved for them stays.
    for (int id : {CarRenderInfo::REPLACETEX_TIRE, CarRenderInfo::REPLACETEX_CARSKINB, CarRenderInfo::REPLACETEX_DRIVER,
                   CarRenderInfo::REPLACETEX_BADGING})
        EXPECT_EQ(info.MasterReplacementTextureTable[id].pTextureInfo.Raw(), 0x1000u) << "entry " << id;
    EXPECT_EQ(info.GetRideInfo(), &painted);
    EXPECT_EQ(info.CarbonReplacementTextureTable[CarRenderInfo::REPLACETEX_CARSKIN].hNewNameHash,
              bStringHash("CARBONFIBRE"));
    EXPECT_EQ(info.CarbonReplacementTextureTable[CarRenderInfo::REPLACETEX_GLOBALSKIN].hNewNameHash,
              bStringHash("CAR_SKIN_COMPOSITE"));
    EXPECT_EQ(info.BrakeLeftReplacementTextureTable[1].hNewNameHash, bStringHash("CAR_SKIN_COMPOSITE"));
}

TEST_F(CarRenderInfoTest, HideAndFindRefuseSlotsOutsideTheModelSlots)
{
    RideInfo ride = Ride(CARTYPE_RACER00, false);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
        CarRenderInfo &info = *held;
    // 76 and -1 lie on either side of the model slots; a refused slot answers 0 and not a name
    // hash.
    EXPECT_EQ(info.HideCarPart(76, true), 0u);
    EXPECT_EQ(info.FindCarPart(76), 0u);
    EXPECT_EQ(info.HideCarPart(-1, true), 0u);
    EXPECT_EQ(info.HideCarPart(CARSLOTID_BODY, true), bStringHash("RACER00_BODY_A"));
    for (int lod = CARPART_LOD_A; lod <= CARPART_LOD_C; ++lod)
        EXPECT_TRUE(info.mCarPartModels[CARSLOTID_BODY][lod].IsHidden());
    EXPECT_EQ(info.mCarPartModels[CARSLOTID_BODY][CARPART_LOD_A].GetModel()->GetNameHash(), bStringHash("RACER00_BODY_A"))
        << "the flag leaves the address alone";
    info.UpdateCarParts();
    EXPECT_TRUE(info.mCarPartModels[CARSLOTID_BODY][CARPART_LOD_B].IsHidden()) << "a rebuild keeps the flag";
    info.HideCarPart(CARSLOTID_BODY, false);
    EXPECT_FALSE(info.mCarPartModels[CARSLOTID_BODY][CARPART_LOD_A].IsHidden());
    EXPECT_TRUE(info.mCarPartModels[CARSLOTID_UNIVERSAL_SPOILER_BASE][CARPART_LOD_A].IsHidden()) << "no spoiler";
}

TEST_F(CarRenderInfoTest, DamageWordsReachTheShellsAndGlassOfTheMasterTable)
{
    RideInfo ride = Ride(CARTYPE_RACER00, false);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &info = *held;
    EXPECT_EQ(info.mDamageBehaviour, nullptr) << "only police cars swap parts";
    eReplacementTextureTable *table = info.MasterReplacementTextureTable;
    const unsigned int second = table[CarRenderInfo::REPLACETEX_WINDOW2_FRONT].hNewNameHash;
    // A new Info holds no damage. Set changes one zone and keeps the others, so front and rear can
    // be built up in turn.
    DamageZone::Info front;
    front.Set(DamageZone::DZ_FRONT, 1);
    info.SetDamageInfo(front);
    EXPECT_EQ(info.mDamageZoneInfo.Value, front.Value);
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_FRONT].hNewNameHash, bStringHash("WINDOW_FRONT"));
    // Level 1 left the glass whole, level 2 breaks it. The rear zone covers two entries, the
    // window and its defroster, while the left front window follows neither zone and keeps its
    // texture.
    front.Set(DamageZone::DZ_FRONT, 2);
    front.Set(DamageZone::DZ_REAR, 2);
    info.SetDamageInfo(front);
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_FRONT].hNewNameHash, kBrokenGlassTextureHash);
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_REAR].hNewNameHash, kBrokenGlassTextureHash);
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_REAR_DEFOST].hNewNameHash, kBrokenGlassTextureHash);
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_LEFT_FRONT].hNewNameHash, bStringHash("WINDOW_FRONT"));
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW2_FRONT].hNewNameHash, second)
        << "the second window entries are not the glass the damage breaks";
    EXPECT_EQ(info.GetGlassEntry(CARGLASS_NUM), nullptr);
    // An Info without damage repairs the glass: both names go back to what they were.
    info.SetDamageInfo(DamageZone::Info());
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_FRONT].hNewNameHash, bStringHash("WINDOW_FRONT"));
    EXPECT_EQ(table[CarRenderInfo::REPLACETEX_WINDOW_REAR_DEFOST].hNewNameHash, bStringHash("REAR_DEFROSTER"));
}

TEST_F(CarRenderInfoTest, PoliceCarsOwnAPartDamageBehaviour)
{
    // Called before the render info is made, because its constructor creates the damage behaviour
    // checked below.
    InitVehicleDamage();
    RideInfo ride;
    ride.Init(CARTYPE_COPMIDSIZE, CarRenderUsage_AICop, 0, 0);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &info = *held;
    ASSERT_NE(info.mDamageBehaviour, nullptr);
    info.Init();
    VehiclePartDamageBehaviour &damage = *static_cast<VehiclePartDamageBehaviour *>(info.mDamageBehaviour);
    EXPECT_FLOAT_EQ(damage.GetPart(CARSLOTID_DAMAGE_TRUNK)->mPivot.x, 1.73f) << "Init places the pivots";
    EXPECT_TRUE(damage.IsPartHidden(23));
    DamageZone::Info rear;
    rear.Set(DamageZone::DZ_REAR, 1);
    info.SetDamageInfo(rear);
    EXPECT_EQ(damage.GetPart(CARSLOTID_DAMAGE_TRUNK)->mDamageLevel, 1);
    // On the police car a rear hit of level 1 already breaks the front window entry, whereas the
    // racer in the test above keeps its glass at front level 1.
    EXPECT_EQ(info.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_WINDOW_FRONT].hNewNameHash,
              kBrokenGlassTextureHash);
    info.SetDamageInfo(DamageZone::Info());
    EXPECT_EQ(damage.GetPart(CARSLOTID_DAMAGE_TRUNK)->mDamageLevel, 0);
    EXPECT_EQ(info.MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_WINDOW_FRONT].hNewNameHash,
              bStringHash("WINDOW_FRONT"));
}

// Refresh moves the body markers by the ranges the last car-pool compaction recorded.
TEST_F(CarRenderInfoTest, RefreshAllRenderInfoFixesLoadedConnectionsOfTheType)
{
    alignas(16) static unsigned char moved[64];
    ePositionMarker *inside = reinterpret_cast<ePositionMarker *>(moved + 16);
    const uintptr_t fixed = reinterpret_cast<uintptr_t>(inside) + 4096;
    gDefragFixer.Init();
    // Records that the 64 bytes from moved on went 4096 further. An address inside them, such as
    // the one 16 bytes in, must be raised by 4096; one outside must stay.
    ASSERT_TRUE(gDefragFixer.Add(moved, sizeof(moved), 4096));
    RideInfo racer = Ride(CARTYPE_RACER00, false), other = Ride(CARTYPE_RACER00, false);
    RideInfo traffic = Ride(CARTYPE_TRAFHA, false);
    auto conn = [](CarType type, RideInfo *ride, bool loaded)
    {
        auto c = std::make_unique<testsupport::VehicleRenderConnFake>(type);
        c->SetLoading();
        // A connection that gets no render info stays in S_Loading, the case a refresh has to step
        // over.
        if (loaded)
            c->OnLoaded(new CarRenderInfo(ride));
        return c;
    };
    std::unique_ptr<VehicleRenderConn> a = conn(CARTYPE_RACER00, &racer, true);
    std::unique_ptr<VehicleRenderConn> loading = conn(CARTYPE_RACER00, &other, false);
    std::unique_ptr<VehicleRenderConn> b = conn(CARTYPE_TRAFHA, &traffic, true);
    ASSERT_EQ(VehicleRenderConn::Count(), 3u);
    // Both loaded cars hold the same address, so a difference after the refresh comes from their
    // type. The null marker must stay null and not turn into 4096.
    for (VehicleRenderConn *c : {a.get(), b.get()})
        c->GetRenderInfo()->SpoilerPositionMarker = inside, c->GetRenderInfo()->RoofScoopPositionMarker = nullptr;
    VehicleRenderConn::RefreshAllRenderInfo(CARTYPE_RACER00);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->GetRenderInfo()->SpoilerPositionMarker), fixed);
    EXPECT_EQ(a->GetRenderInfo()->RoofScoopPositionMarker, nullptr);
    EXPECT_EQ(b->GetRenderInfo()->SpoilerPositionMarker, inside) << "another type";
    EXPECT_EQ(loading->GetState(), VehicleRenderConn::S_Loading);
    // CARTYPE_NONE takes in both types. The racer was moved before; its marker now lies 4096 past
    // its old place, outside the recorded range, and must not move twice.
    VehicleRenderConn::RefreshAllRenderInfo(CARTYPE_NONE);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->GetRenderInfo()->SpoilerPositionMarker), fixed);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->GetRenderInfo()->SpoilerPositionMarker), fixed)
        << "outside the moved range now";
    // Drops the recorded range, so that it cannot move pointers in later tests.
    gDefragFixer.Init();
    a.reset();
    EXPECT_EQ(VehicleRenderConn::Count(), 2u);
}

TEST(CarPartModel, FlagsLiveInTheLowBits)
{
    // Model addresses are multiples of 4 or more, which leaves the two lowest bits free for the
    // hidden and missing-level flags. No eModel is built in this storage; the test needs its
    // aligned address alone.
    alignas(8) static unsigned char storage[sizeof(eModel)];
    eModel *model = reinterpret_cast<eModel *>(storage);
    CarPartModel part;
    EXPECT_EQ(part.GetModel(), nullptr);
    part.Hide(true);
    EXPECT_EQ(part.GetModel(), nullptr) << "a word below 4 holds no model";
    part.SetModel(model);
    EXPECT_TRUE(part.IsHidden()) << "setting a model keeps the hidden flag";
    part.SetLodMissing(true);
    EXPECT_EQ(part.GetModel(), model);
    // Clear takes the flags away along with the model, unlike SetModel, which kept the hidden
    // flag.
    part.Clear();
    EXPECT_EQ(part.Word(), 0u);
}

class CarPartCullerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mFlowState = TheGameFlowManager.CurrentGameFlowState;
        TheGameFlowManager.CurrentGameFlowState = GAMEFLOW_STATE_RACING;
        const bVector3 origin(0, 0, 0);
        for (int p = 0; p < NUM_CULLABLE_CAR_PARTS; ++p)
            culler.InitPart(static_cast<eCullableCarParts>(p), &origin);
    }
    void TearDown() override { TheGameFlowManager.CurrentGameFlowState = mFlowState; }
    GameFlowState mFlowState = GAMEFLOW_STATE_NONE;
    // Made new for each test, so the counts read below cover that test's own calls to CullParts.
    CarPartCuller culler{};
};

TEST_F(CarPartCullerTest, SteeringAQuarterTurnRaisesTheFrontTyrePlane)
{
    // Above the tyre and outboard on its left: only the first plane can see it.
    const float raise = 16384.0f / 12000.0f;
    // With the wheel straight the edge lies about 0.1 to the side: -0.05 sees the tyre, -0.2 does
    // not. 0x4000 is a quarter of a 65536-step turn and moves the edge out by 16384 / 12000, about
    // 1.37, to 1.47; the cases test 0.01 on either side. 0xC000 is a quarter turn the other way
    // and moves it out as well.
    struct Case
    {
        float lateral;
        unsigned short steer;
        bool visible;
    } cases[] = {{-0.2f, 0, false}, {-0.05f, 0, true}, {-(0.1f + raise - 0.01f), 0x4000, true},
                 {-(0.1f + raise + 0.01f), 0x4000, false}, {-(0.1f + raise - 0.01f), 0xC000, true}};
    for (const Case &c : cases)
    {
        bVector3 eye(0, c.lateral, 1.0f);
        culler.CullParts(&eye, c.steer);
        EXPECT_EQ(culler.IsPartVisible(CULLABLE_CAR_PART_TIRE_FL), c.visible) << c.lateral << " steer " << c.steer;
    }
    // The counts add up over the five calls: the second, third and fifth case are visible, the
    // first and fourth are not.
    EXPECT_EQ(culler.GetPartInfo(CULLABLE_CAR_PART_TIRE_FL).NumCulledVisible, 3);
    EXPECT_EQ(culler.GetPartInfo(CULLABLE_CAR_PART_TIRE_FL).NumCulledNotVisible, 2);
}

TEST_F(CarPartCullerTest, PolaritiesAndTheFrontEnd)
{
    // From straight above, the underneath is out of sight. A brake is dropped as soon as one of
    // its planes does not see the eye.
    bVector3 above(0, 0, 5.0f);
    culler.CullParts(&above, 0);
    EXPECT_FALSE(culler.IsPartVisible(CULLABLE_CAR_PART_UNDERNEATH));
    EXPECT_FALSE(culler.IsPartVisible(CULLABLE_CAR_PART_BRAKE_FR)) << "all planes must see a brake";
    bVector3 ahead(5.0f, 0, 0);
    culler.CullParts(&ahead, 0);
    EXPECT_TRUE(culler.IsPartVisible(CULLABLE_CAR_PART_SIDE_FRONT));
    EXPECT_FALSE(culler.IsPartVisible(CULLABLE_CAR_PART_SIDE_REAR));
    bVector3 below(0, 0, -5.0f);
    culler.CullParts(&below, 0);
    EXPECT_TRUE(culler.IsPartVisible(CULLABLE_CAR_PART_UNDERNEATH));
    // In the front end nothing is culled: the eye that lost the underneath while racing now gets
    // it from the same point.
    TheGameFlowManager.CurrentGameFlowState = GAMEFLOW_STATE_IN_FRONTEND;
    culler.CullParts(&above, 0);
    for (int p = 0; p < NUM_CULLABLE_CAR_PARTS; ++p)
        EXPECT_TRUE(culler.IsPartVisible(static_cast<eCullableCarParts>(p))) << CarPartCullingPlaneInfoTable[p].Name;
}
} // namespace
