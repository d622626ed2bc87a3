#include "base/bprintf.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_loader_entry.h"
#include "cars/car_render_info.h"
#include "cars/cars_startup.h"
#include "cars/fe_preset_cars.h"
#include "cars/ride_info.h"
#include "cars/used_car_textures.h"
#include "render/models.h"
#include "render/solids.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "support/car_loader_fixture.h"
#include "support/city_cars.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

// The type number the loaded car types give the name; CARTYPE_NONE for none.
CarType TypeOf(const char *name)
{
    for (int type = 0; type < NUM_CARTYPES; ++type)
        if (std::string(GetCarTypeName(static_cast<CarType>(type))) == name)
            return static_cast<CarType>(type);
    return CARTYPE_NONE;
}

// The city's four cars as the disc holds them, loaded by the car loader: the car types (in
// CityCarSpecs order), parts and presets from the global bundle's chunks, the files on the disc.
// A fixture may leave one file off the disc.
class CityCarsOwnProcessTest : public CarLoaderTest
{
  protected:
    void SetUp() override
    {
        SKIP_IN_A_SHARED_PROCESS();
        CarLoaderTest::SetUp();
    }
    void TearDown() override
    {
        if (testsupport::SharedProcess())
            return;
        CarLoaderTest::TearDown();
    }
    void WriteCars() override
    {
        ChunkWriter w;
        WriteCityCarChunks(w, CityCars());
        mData = std::make_unique<CarDataChunks>(w.Bytes());
        for (const DiscFile &file : CityCarFiles())
            if (file.first != mMissing)
                mem.Put(file.first, file.second);
    }

    // A ride of the n-th built car's type (CityCarSpecs' order) as the race's render connection makes it:
    // stock parts, a skinned type composited into skin slot n + 1, the striped type given its vinyl.
    RideInfo CityRide(int n)
    {
        RideInfo ride;
        const CityCarSpec &spec = CityCarSpecs()[size_t(n)];
        ride.Init(TypeOf(spec.name), n == 0 ? CarRenderUsage_Player : CarRenderUsage_AIRacer, 0, 0);
        if (spec.skinned)
            ride.SetCompositeNameHash(n + 1);
        ride.SetStockParts();
        if (spec.striped)
            ride.SetPart(CARSLOTID_VINYL_LAYER0, Part((std::string(spec.name) + "_STRIPES").c_str()), true);
        return ride;
    }

    std::string mMissing;
};

class CityCarsWithoutATexturePackOwnProcessTest : public CityCarsOwnProcessTest
{
  protected:
    void SetUp() override
    {
        SKIP_IN_A_SHARED_PROCESS();
        mMissing = std::string("CARS/") + kCityRivalCars[2] + "/TEXTURES.BIN";
        CityCarsOwnProcessTest::SetUp();
    }
};

// With the car part models' pool made first, below the pools the loader takes.
class CityCarsDrawnOwnProcessTest : public CityCarsOwnProcessTest
{
  protected:
    void SetUp() override
    {
        SKIP_IN_A_SHARED_PROCESS();
        InitCarRender();
        CityCarsOwnProcessTest::SetUp();
    }
};

unsigned int Stored(const uint8_t rgb[3])
{
    return eRGB5A3ToColour(eColourToRGB5A3(0xFF000000u | (uint32_t(rgb[2]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[0]));
}

// The colour of a composite target's texel at column 0 of the given row, from its palette.
unsigned int SkinColourAt(const char *target, int row)
{
    TextureInfo *texture = GetTextureInfo(bStringHash(target), 0, 0);
    if (texture == nullptr)
        return 0;
    unsigned int *palette = static_cast<unsigned int *>(texture->LockPalette(TEXLOCK_READ));
    if (palette == nullptr)
        return 0;
    // 8-bit texels lie in tiles of 8 x 4, tiles row by row.
    const int tilesPerRow = texture->Width / 8;
    const unsigned int colour = palette[texture->ImageData[(row / 4) * tilesPerRow * 32 + (row % 4) * 8]];
    delete[] palette;
    return colour;
}

TEST_F(CityCarsOwnProcessTest, EveryTypeLoadsWithItsPartsAndTheSkinShowsTheVinyl)
{
    const std::vector<CityCarSpec> &specs = CityCarSpecs();
    ASSERT_EQ(specs.size(), 4u);
    std::vector<RideInfo> rides;
    for (int type = 0; type < 4; ++type)
    {
        ASSERT_NE(TypeOf(specs[size_t(type)].name), CARTYPE_NONE) << specs[size_t(type)].name;
        rides.push_back(CityRide(type));
        const RideInfo &ride = rides.back();
        for (int slot : {CARSLOTID_BODY, CARSLOTID_FRONT_WINDOW, CARSLOTID_REAR_WINDOW, CARSLOTID_FRONT_BRAKE,
                         CARSLOTID_FRONT_WHEEL, CARSLOTID_BASE_PAINT})
            EXPECT_NE(ride.GetPart(slot), nullptr) << specs[size_t(type)].name << " slot " << slot;
    }
    std::vector<int> handles;
    for (RideInfo &ride : rides)
        handles.push_back(TheCarLoader.Load(&ride));
    ASSERT_TRUE(LoadAll());
    for (int type = 0; type < 4; ++type)
    {
        EXPECT_NE(handles[size_t(type)], 0) << specs[size_t(type)].name;
        EXPECT_TRUE(TheCarLoader.IsLoaded(handles[size_t(type)])) << specs[size_t(type)].name;
        // Each type's own body colour is in memory under its skin name, but the skinned type's,
        // whose skin is composited in its place.
        const std::string skin = std::string(specs[size_t(type)].name) + "_SKIN1";
        EXPECT_EQ(GetTextureInfo(bStringHash(skin.c_str()), 0, 0) != nullptr, !specs[size_t(type)].skinned) << skin;
    }

    // The striped type's composited skin (slot 3): the paint above the vinyl's rows, the vinyl's
    // colour through its mask; the player's (slot 1): its paint all over.
    const CityCarSpec *skinned = FindCityCarSpec(kCitySkinnedCar);
    ASSERT_NE(skinned, nullptr);
    ASSERT_TRUE(skinned->striped);
    EXPECT_EQ(SkinColourAt("DUMMY_SKIN3", 0), Stored(skinned->colour));
    EXPECT_EQ(SkinColourAt("DUMMY_SKIN3", kCityVinylRow), Stored(kCityVinylColour));
    EXPECT_EQ(SkinColourAt("DUMMY_SKIN1", 0), Stored(specs[0].colour));
    EXPECT_EQ(SkinColourAt("DUMMY_SKIN1", kCityVinylRow), Stored(specs[0].colour));
    for (int handle : handles)
        TheCarLoader.Unload(handle);
}

// The player's car is drawn in the paint fitted to it: its body's skin is replaced by its
// composite target, which holds the paint's colour, the stock red or any the shop sells; its
// wheels by its composite wheel, which holds the rim's colour.
TEST_F(CityCarsOwnProcessTest, ThePlayersCarIsDrawnInItsFittedPaint)
{
    const CityCarSpec &player = CityCarSpecs()[0];
    ASSERT_STREQ(player.name, kCityPlayerCar);
    struct Case
    {
        std::string paint;
        const uint8_t *rgb;
    };
    std::vector<Case> cases = {{std::string(kCityPlayerCar) + "_PAINT", player.colour}};
    for (const CityPaint &paint : kCityPlayerPaints)
        cases.push_back({std::string(kCityPlayerCar) + "_PAINT_" + paint.name, paint.rgb});
    for (const Case &c : cases)
    {
        RideInfo ride = CityRide(0);
        CarPart *paint = Part(c.paint.c_str());
        ASSERT_NE(paint, nullptr) << c.paint;
        ride.SetPart(CARSLOTID_BASE_PAINT, paint, true);
        UsedCarTextureInfo used;
        GetUsedCarTextureInfo(&used, &ride, 0);
        EXPECT_EQ(used.MappedSkinHash, bStringHash((std::string(kCityPlayerCar) + "_SKIN1").c_str()));
        EXPECT_EQ(used.ReplaceSkinHash, bStringHash("DUMMY_SKIN1")) << c.paint;
        const int handle = TheCarLoader.Load(&ride);
        ASSERT_TRUE(LoadAll());
        ASSERT_TRUE(TheCarLoader.IsLoaded(handle)) << c.paint;
        EXPECT_EQ(SkinColourAt("DUMMY_SKIN1", 0), Stored(c.rgb)) << c.paint;
        EXPECT_EQ(SkinColourAt("DUMMY_SKIN1", kCityVinylRow), Stored(c.rgb)) << c.paint;
        // Its wheels are tinted into its composite wheel from the rim, untinted by the stock rims.
        EXPECT_EQ(used.ReplaceWheelHash, bStringHash("DUMMY_WHEEL1"));
        const unsigned int rim = SkinColourAt("CITYRIM_WHEEL", 0);
        EXPECT_NE(rim, 0u);
        EXPECT_EQ(SkinColourAt("DUMMY_WHEEL1", 0), rim) << c.paint;
        TheCarLoader.Unload(handle);
        TheCarLoader.UnloadUnallocatedRideInfos(0);
    }
}

// A rival's preset is its type's stock car and, on the striped type, the vinyl: the same looks for
// every car the rival is given, where random parts would draw them afresh.
TEST_F(CityCarsOwnProcessTest, EachRivalPresetIsTheStockCarWithTheSkinnedTypesVinyl)
{
    const std::vector<CityCarSpec> &specs = CityCarSpecs();
    for (int type = 0; type < static_cast<int>(specs.size()); ++type)
    {
        const CityCarSpec &spec = specs[size_t(type)];
        const unsigned int preset = bStringHashUpper(CityRivalPreset(spec.name).c_str());
        ASSERT_NE(FindFEPresetCar(preset), nullptr) << spec.name;
        RideInfo ride;
        ride.Init(TypeOf(spec.name), CarRenderUsage_AIRacer, 0, 0);
        ride.SetStockParts();
        ride.FillWithPreset(preset);
        EXPECT_EQ(ride.Type, TypeOf(spec.name)) << spec.name;
        EXPECT_EQ(ride.GetPart(CARSLOTID_BASE_PAINT), Part((std::string(spec.name) + "_PAINT").c_str())) << spec.name;
        const CarPart *vinyl = spec.striped ? Part((std::string(spec.name) + "_STRIPES").c_str()) : nullptr;
        EXPECT_EQ(ride.GetPart(CARSLOTID_VINYL_LAYER0), vinyl) << spec.name;
        if (spec.striped)
            EXPECT_NE(vinyl, nullptr);
    }
}

// Every city car is drawn as the racer it is: none is on a type number the game draws as a police
// car, whose damage parts stand in for the body (the city's cars have none, so only the wheels
// would show).
TEST_F(CityCarsDrawnOwnProcessTest, EveryTypeIsDrawnWithItsBody)
{
    const std::vector<CityCarSpec> &specs = CityCarSpecs();
    for (int n = 0; n < static_cast<int>(specs.size()); ++n)
    {
        RideInfo ride = CityRide(n);
        const int handle = TheCarLoader.Load(&ride);
        ASSERT_TRUE(LoadAll());
        ASSERT_TRUE(TheCarLoader.IsLoaded(handle)) << specs[size_t(n)].name;
        std::unique_ptr<CarRenderInfo> car = std::make_unique<CarRenderInfo>(&ride);
        EXPECT_EQ(car->mDamageBehaviour, nullptr) << specs[size_t(n)].name << " is drawn as a police car";
        EXPECT_NE(car->mCarPartModels[CARSLOTID_BODY][ride.mMinLodLevel].GetModel(), nullptr) << specs[size_t(n)].name;
        car.reset();
        TheCarLoader.Unload(handle);
        TheCarLoader.UnloadUnallocatedRideInfos(0);
    }
}

// The player's car wears the racing number fitted to it on both doors: its stock hood lets the
// decals through, its bodies give it the doors' decal areas, and each door's two places take the
// digits' textures, which load with the car; without a number they stay on the clear default.
TEST_F(CityCarsDrawnOwnProcessTest, ThePlayersNumberIsDrawnOnBothDoors)
{
    const unsigned int defaultAlpha = bStringHash("DEFAULTALPHA");
    for (const char *body : {"qr_player_BODY", kCityBodyKit})
        for (bool numbered : {false, true})
        {
            RideInfo ride = CityRide(0);
            ride.SetPart(CARSLOTID_BODY, Part(body), true);
            ASSERT_EQ(ride.GetPart(CARSLOTID_HOOD), Part(kCityStockHood)) << body;
            ASSERT_NE(ride.GetPart(CARSLOTID_HOOD), nullptr);
            if (numbered)
                for (const auto &[slot, digit] :
                     {std::pair{CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, 4}, std::pair{CARSLOTID_DECAL_LEFT_DOOR_RNUMBER, 2},
                      std::pair{CARSLOTID_DECAL_RIGHT_DOOR_LNUMBER, 4},
                      std::pair{CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, 2}})
                {
                    // Either place's digit of that name: both draw the digit's one texture.
                    CarPart *part = Part(std::to_string(digit).c_str());
                    ASSERT_NE(part, nullptr) << digit;
                    ride.SetPart(slot, part, true);
                }
            const int handle = TheCarLoader.Load(&ride);
            ASSERT_TRUE(LoadAll());
            ASSERT_TRUE(TheCarLoader.IsLoaded(handle)) << body;
            std::unique_ptr<CarRenderInfo> car = std::make_unique<CarRenderInfo>(&ride);
            for (int door : {CARSLOTID_DECAL_LEFT_DOOR, CARSLOTID_DECAL_RIGHT_DOOR})
            {
                const int area = door - CARSLOTID_DECAL_MODEL_FIRST;
                EXPECT_NE(car->mCarPartModels[door][ride.mMinLodLevel].GetModel(), nullptr) << body << " door " << door;
                for (int place = 0; place < 2; ++place)
                {
                    const eReplacementTextureTable &e = car->DecalReplacementTextureTable[8 * area + 6 + place];
                    const std::string texture = "NUMBER_" + std::to_string(place == 0 ? 4 : 2) + "_RECT";
                    EXPECT_EQ(e.hNewNameHash, numbered ? bStringHash(texture.c_str()) : defaultAlpha)
                        << body << " door " << door << " place " << place;
                    if (numbered)
                        EXPECT_NE(GetTextureInfo(e.hNewNameHash, 0, 0), nullptr) << texture << " is loaded";
                }
            }
            car.reset();
            TheCarLoader.Unload(handle);
            TheCarLoader.UnloadUnallocatedRideInfos(0);
        }
}

// The player's car wears its windshield decal on the sun strip: the stock parts give it the
// windshield's decal area, and its one place takes the decal's "<NAME>_WIDE" texture, which loads
// with the car, in either variant; without a decal it stays on the clear default.
TEST_F(CityCarsDrawnOwnProcessTest, ThePlayersWindshieldDecalIsDrawnOnItsStrip)
{
    const int area = CARSLOTID_DECAL_FRONT_WINDOW - CARSLOTID_DECAL_MODEL_FIRST;
    for (const char *decal : {"", "FLAME", "FLAME_WHITE", "STAR_WHITE"})
    {
        RideInfo ride = CityRide(0);
        ASSERT_EQ(ride.GetPart(CARSLOTID_DECAL_FRONT_WINDOW), Part(kCityWindshieldDecalArea));
        ASSERT_NE(ride.GetPart(CARSLOTID_DECAL_FRONT_WINDOW), nullptr);
        if (*decal != '\0')
        {
            CarPart *part = Part(decal);
            ASSERT_NE(part, nullptr) << decal;
            ride.SetPart(CARSLOTID_DECAL_FRONT_WINDOW_TEX0, part, true);
        }
        const int handle = TheCarLoader.Load(&ride);
        ASSERT_TRUE(LoadAll());
        ASSERT_TRUE(TheCarLoader.IsLoaded(handle)) << decal;
        std::unique_ptr<CarRenderInfo> car = std::make_unique<CarRenderInfo>(&ride);
        EXPECT_NE(car->mCarPartModels[CARSLOTID_DECAL_FRONT_WINDOW][ride.mMinLodLevel].GetModel(), nullptr);
        const eReplacementTextureTable &e = car->DecalReplacementTextureTable[8 * area];
        const std::string texture = std::string(decal) + "_WIDE";
        EXPECT_EQ(e.hNewNameHash, *decal != '\0' ? bStringHash(texture.c_str()) : bStringHash("DEFAULTALPHA")) << decal;
        if (*decal != '\0')
            EXPECT_NE(GetTextureInfo(e.hNewNameHash, 0, 0), nullptr) << texture << " is loaded";
        car.reset();
        TheCarLoader.Unload(handle);
        TheCarLoader.UnloadUnallocatedRideInfos(0);
    }
}

// A car drawn from the pool keeps its parts and skin when the pool defragments under it: the
// player's car goes, the rival loaded after it slides down, and the rival's models and replacement
// table follow their solids and textures to the new places.
TEST_F(CityCarsDrawnOwnProcessTest, ADrawnCarFollowsItsBlocksThroughADefragmentation)
{
    RideInfo player = CityRide(0), rival = CityRide(1);
    const int first = TheCarLoader.Load(&player);
    ASSERT_TRUE(LoadAll());
    const int second = TheCarLoader.Load(&rival);
    ASSERT_TRUE(LoadAll());
    ASSERT_TRUE(TheCarLoader.IsLoaded(second));
    rival.mMinLodLevel = rival.mMaxLodLevel = CARPART_LOD_C;
    std::unique_ptr<CarRenderInfo> car = std::make_unique<CarRenderInfo>(&rival);
    const std::string bodyName = std::string(kCityRivalCars[0]) + "_BODY_C";
    const std::string skinName = std::string(kCityRivalCars[0]) + "_SKIN1";
    eModel *body = car->mCarPartModels[CARSLOTID_BODY][CARPART_LOD_C].GetModel();
    ASSERT_NE(body, nullptr);
    const eSolid *before = body->GetSolid();
    ASSERT_EQ(before, eFindSolid(bStringHash(bodyName.c_str())));
    eReplacementTextureTable &skin = car->MasterReplacementTextureTable[CarRenderInfo::REPLACETEX_CARSKIN];
    skin.pTextureInfo = GetTextureInfo(skin.hNewNameHash, 0, 0);
    const TextureInfo *skinBefore = skin.pTextureInfo;
    ASSERT_NE(skinBefore, nullptr);

    TheCarLoader.Unload(first);
    TheCarLoader.UnloadUnallocatedRideInfos(0);
    ASSERT_TRUE(TheCarLoader.DefragmentPool());

    const eSolid *after = eFindSolid(bStringHash(bodyName.c_str()));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the rival's geometry slid into the player's place";
    EXPECT_EQ(body->GetSolid(), after) << "the body model follows its solid";
    EXPECT_STREQ(after->Name, bodyName.c_str());
    const TextureInfo *moved = GetTextureInfo(bStringHash(skinName.c_str()), 0, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(skin.IsUnresolved() || skin.pTextureInfo.Get() == moved) << "the skin entry follows its texture";
    EXPECT_TRUE(TheCarLoader.IsLoaded(second));
    car.reset();
    TheCarLoader.Unload(second);
}

TEST_F(CityCarsWithoutATexturePackOwnProcessTest, ThatCarIsRefusedAndTheOthersLoad)
{
    std::vector<RideInfo> rides;
    for (int type = 0; type < 4; ++type)
        rides.push_back(CityRide(type));
    std::vector<int> handles;
    const int printing = EnableReleasePrintf;
    EnableReleasePrintf = 1;
    testing::internal::CaptureStderr();
    for (RideInfo &ride : rides)
        handles.push_back(TheCarLoader.Load(&ride));
    const std::string report = testing::internal::GetCapturedStderr();
    EnableReleasePrintf = printing;
    EXPECT_EQ(handles[3], 0) << "a car without its texture pack gets no handle";
    const std::string missing = std::string("\"CARS\\") + kCityRivalCars[2] + "\\TEXTURES.BIN\" is missing";
    EXPECT_NE(report.find(missing), std::string::npos) << report;
    ASSERT_TRUE(LoadAll());
    for (int type = 0; type < 3; ++type)
        EXPECT_TRUE(TheCarLoader.IsLoaded(handles[size_t(type)])) << CityCarSpecs()[size_t(type)].name;
    EXPECT_FALSE(TheCarLoader.IsLoaded(0));
    for (int type = 0; type < 3; ++type)
        TheCarLoader.Unload(handles[size_t(type)]);
}
} // namespace
