/*
 * Checks which texture hashes a car needs, as GetUsedCarTextureInfo works them out from a ride's
 * type, parts and skin. The fixture loads a small part database; a test then builds a RideInfo,
 * puts parts in its slots and reads back the filled record, with its Mapped and Replace hashes and
 * its Perm and Temp lists of hashes to load. The game flow state also changes the result, so it is
 * saved and put back. The last test works on the table function by itself.
 */
#include "cars/used_car_textures.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/ride_info.h"
#include "main/game_flow.h"
#include "support/car_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testsupport::CarPartDesc;
using testsupport::CarPartPackDesc;
using testsupport::ChunkWriter;
using testsupport::PartAttr;
using testsupport::PartStringAttr;

namespace used_car_textures_test
{
unsigned int H(const std::string &name)
{
    return bStringHash(name.c_str());
}

CarPartDesc Part(const char *type, const std::string &name, int partId, std::vector<testsupport::CarPartAttribDesc> attributes = {})
{
    CarPartDesc p(type, name, partId);
    p.attributes = attributes;
    return p;
}

// RACER00 (skinnable) and COPMIDSIZE with lights, a wheel, a vinyl and decals.
class UsedCarTexturesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        types[CARTYPE_RACER00].Skinnable = 1;
        CarPartPackDesc pack;
        for (const char *type : {"RACER00", "COPMIDSIZE"})
        {
            // The texture name attribute is there but its value is 0, which must count as naming
            // no texture, so the kit names stay.
            pack.parts.push_back(Part(type, "KIT_HEADLIGHT", CARPARTID_HEADLIGHT, {{kCarPartAttribTextureName, 0, {}}}));
            pack.parts.push_back(
                Part(type, "XENON_HEADLIGHT", CARPARTID_HEADLIGHT, {{kCarPartAttribTextureName, H("XENON"), {}}}));
            pack.parts.push_back(Part(type, "WHEEL_5", CARPARTID_WHEEL,
                                      {{kCarPartAttribTextureName, H("RIM5"), {}}, PartAttr("SPINNER_TEXTURE", H("SPIN5"))}));
            pack.parts.push_back(Part(type, "STRIPES", CARPARTID_VINYL, {PartStringAttr("TEXTURE", "STRIPES")}));
            pack.parts.push_back(
                Part(type, "FRONT_RECT", CARPARTID_DECAL_FRONT_WINDOW, {PartAttr("SIZE", 1), PartAttr("SHAPE", H("RECT"))}));
            // Has a size but no shape, so it cannot complete a decal texture's name.
            pack.parts.push_back(Part(type, "FRONT_NOSHAPE", CARPARTID_DECAL_FRONT_WINDOW, {PartAttr("SIZE", 1)}));
            pack.parts.push_back(
                Part(type, "REAR_WIDE", CARPARTID_DECAL_REAR_WINDOW, {PartAttr("SIZE", 1), PartAttr("SHAPE", H("WIDE"))}));
            pack.parts.push_back(Part(type, "NUM1", CARPARTID_DECAL_TEXTURE, {PartAttr("NAME", H("NUMBER1"))}));
            pack.parts.push_back(Part(type, "NUM2", CARPARTID_DECAL_TEXTURE, {PartAttr("NAME", H("NUMBER2"))}));
        }
        ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        testsupport::WriteSlotTypeChunk(w);
        testsupport::WriteCarPartPack(w, pack);
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_NE(CarTypeInfoArray, nullptr);
    }
    void TearDown() override
    {
        mData.reset();
        TheGameFlowManager.SetState(mState);
    }

    static RideInfo Ride(CarType type)
    {
        RideInfo ride;
        ride.Init(type, CarRenderUsage_Player, 0, 0);
        return ride;
    }
    static void Put(RideInfo &ride, int slot, const char *name)
    {
        // Looks the part up by car type, slot and name hash. A missing part is reported, but
        // ASSERT leaves this helper alone, so the calling test goes on without the part.
        CarPart *part = CarPartDB.NewGetFirstCarPart(ride.Type, slot, H(name), -1);
        ASSERT_NE(part, nullptr) << name;
        ride.SetPart(slot, part, true);
    }
    static bool Perm(const UsedCarTextureInfo &info, unsigned int hash)
    {
        const uint32_t *end = info.TexturesToLoadPerm + info.NumTexturesToLoadPerm;
        // True for exactly one entry: a hash listed twice fails just as a missing one does, so
        // each positive check also guards against duplicates.
        return std::count(info.TexturesToLoadPerm, end, hash) == 1;
    }
    static bool Temp(const UsedCarTextureInfo &info, unsigned int hash)
    {
        const uint32_t *end = info.TexturesToLoadTemp + info.NumTexturesToLoadTemp;
        return std::find(info.TexturesToLoadTemp, end, hash) != end;
    }
    static UsedCarTextureInfo Info(RideInfo &ride, int frontEnd)
    {
        UsedCarTextureInfo info;
        memset(&info, 0xAB, sizeof(info)); // the record starts zeroed whatever it held
        GetUsedCarTextureInfo(&info, &ride, frontEnd);
        return info;
    }

    std::unique_ptr<testsupport::CarDataChunks> mData;
    GameFlowState mState = GAMEFLOW_STATE_NONE;
};

TEST_F(UsedCarTexturesTest, TheSkinIsThePaintsOrTheCompositeTarget)
{
    RideInfo plain = Ride(CARTYPE_RACER00);
    UsedCarTextureInfo info = Info(plain, 1);
    EXPECT_EQ(info.MappedSkinHash, H("RACER00_SKIN1"));
    EXPECT_EQ(info.MappedSkinBHash, H("RACER00_SKIN1B"));
    // With no composite target the replacement is the car's own skin; the wheel has no such
    // fallback and stays 0.
    EXPECT_EQ(info.ReplaceSkinHash, H("RACER00_SKIN1"));
    EXPECT_EQ(info.ReplaceSpoilerHash, H("RACER00_SKIN1"));
    EXPECT_EQ(info.ReplaceRoofScoopHash, H("RACER00_SKIN1"));
    EXPECT_EQ(info.ReplaceGlobalHash, H("RACER00_SKIN1"));
    EXPECT_EQ(info.ReplaceSkinBHash, 0u);
    EXPECT_EQ(info.ReplaceWheelHash, 0u);
    EXPECT_TRUE(Perm(info, H("RACER00_SKIN1")));
    EXPECT_EQ(info.TexturesToLoadPerm[0], H("RACER00_SKIN1"));

    RideInfo composite = Ride(CARTYPE_RACER00);
    composite.SetCompositeNameHash(3);
    info = Info(composite, 1);
    EXPECT_EQ(info.ReplaceSkinHash, H("DUMMY_SKIN3"));
    EXPECT_EQ(info.ReplaceSpoilerHash, H("DUMMY_SKIN3"));
    EXPECT_EQ(info.ReplaceRoofScoopHash, H("DUMMY_SKIN3"));
    EXPECT_EQ(info.ReplaceWheelHash, H("DUMMY_WHEEL3"));
    EXPECT_EQ(info.ReplaceSpinnerHash, H("DUMMY_SPINNER3"));
    EXPECT_EQ(info.MappedSkinHash, H("RACER00_SKIN1"));
    EXPECT_TRUE(Perm(info, H("DUMMY_SKIN3")));
    EXPECT_TRUE(Perm(info, H("DUMMY_WHEEL3")));
    // The composite target takes the skin's place in the load list, though MappedSkinHash still
    // names the car's own skin.
    EXPECT_FALSE(Perm(info, H("RACER00_SKIN1")));
    for (const char *name : {"RACER00_SKIN2", "RACER00_SKIN4", "RACER00_MISC_N", "RACER00_BADGING_EU", "RACER00_LOGO",
                             "RACER00_NEON", "RACER00_TREAD_N", "RACER00_RIM_BLUR", "AUDIO_SKIN"})
        EXPECT_TRUE(Perm(info, H(name))) << name;
    EXPECT_FALSE(Perm(info, H("RACER00_LICENSE_PLATE"))); // mapped, not loaded
    EXPECT_EQ(info.MappedLicensePlateHash, H("RACER00_LICENSE_PLATE"));
    EXPECT_EQ(info.ShadowHash, H("RACER00_SHADOWFE"));
    // The last argument picks the ending: 1 gives FE, 0 gives IG.
    EXPECT_EQ(Info(composite, 0).ShadowHash, H("RACER00_SHADOWIG"));
}

TEST_F(UsedCarTexturesTest, LightsKeepTheKitNamesUnlessThePartNamesATexture)
{
    RideInfo ride = Ride(CARTYPE_RACER00);
    Put(ride, CARSLOTID_HEADLIGHT, "KIT_HEADLIGHT");
    UsedCarTextureInfo info = Info(ride, 1);
    // Index 0 is off, 1 is on and 2 is the damaged form.
    EXPECT_EQ(info.ReplaceHeadlightHash[0], H("RACER00_KIT00_HEADLIGHT_OFF"));
    EXPECT_EQ(info.ReplaceHeadlightHash[1], H("RACER00_KIT00_HEADLIGHT_ON"));
    EXPECT_EQ(info.ReplaceHeadlightHash[2], H("RACER00_KIT00_HEADLIGHT_DAMAGE0"));
    EXPECT_EQ(info.ReplaceHeadlightGlassHash[1], H("RACER00_KIT00_HEADLIGHT_GLASS_ON"));
    EXPECT_EQ(info.ReplaceBrakelightGlassHash[0], H("RACER00_KIT00_BRAKELIGHT_GLASS_OFF")); // no part at all
    EXPECT_EQ(info.MappedLightHash[4], H("BRAKELIGHT_CENTRE"));
    EXPECT_EQ(info.MappedLightHash[10], 0u);
    EXPECT_TRUE(Perm(info, H("RACER00_KIT00_HEADLIGHT_GLASS_ON")));
    EXPECT_FALSE(Perm(info, H("RACER00_KIT00_HEADLIGHT_DAMAGE0"))); // damaged forms are not loaded

    Put(ride, CARSLOTID_HEADLIGHT, "XENON_HEADLIGHT");
    info = Info(ride, 1);
    // The part holds just the hash of XENON, so the endings are hashed on from that value: XENON
    // then _OFF gives the same hash as XENON_OFF.
    EXPECT_EQ(info.ReplaceHeadlightHash[0], H("XENON_OFF"));
    EXPECT_EQ(info.ReplaceHeadlightGlassHash[2], H("XENON_GLASS_DAMAGE0"));
    EXPECT_TRUE(Perm(info, H("XENON_ON")));
}

TEST_F(UsedCarTexturesTest, InteriorsOnlyInTheFrontEndOrForCops)
{
    RideInfo racer = Ride(CARTYPE_RACER00);
    RideInfo cop = Ride(CARTYPE_COPMIDSIZE);
    // The racer's interior follows the front end argument; the cop gets its interior with the
    // argument 0 as well.
    EXPECT_TRUE(Perm(Info(racer, 1), H("RACER00_INTERIOR")));
    EXPECT_FALSE(Perm(Info(racer, 0), H("RACER00_INTERIOR")));
    EXPECT_FALSE(Perm(Info(racer, 0), H("RACER00_INTERIOR_N")));
    EXPECT_TRUE(Perm(Info(cop, 0), H("COPMIDSIZE_INTERIOR_N")));
    // Racing: no audio skin.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // AUDIO_SKIN was listed in the first test, where the state was front end; TearDown puts the
    // state back.
    EXPECT_FALSE(Perm(Info(cop, 0), H("AUDIO_SKIN")));
}

TEST_F(UsedCarTexturesTest, WheelVinylAndTheTemporaryList)
{
    RideInfo ride = Ride(CARTYPE_RACER00);
    Put(ride, CARSLOTID_FRONT_WHEEL, "WHEEL_5");
    Put(ride, CARSLOTID_VINYL_LAYER0, "STRIPES");
    UsedCarTextureInfo info = Info(ride, 1);
    EXPECT_EQ(info.MappedWheelHash, H("RIM5_WHEEL"));
    EXPECT_EQ(info.MappedSpinnerHash, H("SPIN5"));
    // The masks count too: the vinyl, the wheel and the spinner each add one.
    EXPECT_EQ(info.NumTexturesToLoadTemp, 6);
    EXPECT_TRUE(Temp(info, H("RACER00_STRIPES")));
    EXPECT_TRUE(Temp(info, H("RACER00_STRIPES_MASK")));
    EXPECT_TRUE(Temp(info, H("RIM5_WHEEL")));
    EXPECT_TRUE(Temp(info, H("RIM5_WHEEL_INNER_MASK")));
    EXPECT_TRUE(Temp(info, H("SPIN5_MASK")));
    ride.SkinType = SKIN_PRECOMPOSITE;
    EXPECT_TRUE(Temp(Info(ride, 1), H("RACER00_PRECOM_STRIPES")));

    RideInfo bare = Ride(CARTYPE_RACER00);
    EXPECT_EQ(Info(bare, 1).NumTexturesToLoadTemp, 0);
    EXPECT_EQ(Info(bare, 1).MappedWheelHash, 0u);
}

TEST_F(UsedCarTexturesTest, DecalTexturesNeedSizeAndShapeAndAreListedOnce)
{
    RideInfo ride = Ride(CARTYPE_RACER00);
    Put(ride, CARSLOTID_DECAL_FRONT_WINDOW, "FRONT_RECT");
    Put(ride, CARSLOTID_DECAL_FRONT_WINDOW_TEX0, "NUM1");
    Put(ride, CARSLOTID_DECAL_FRONT_WINDOW_TEX3, "NUM1"); // the same decal twice
    Put(ride, CARSLOTID_DECAL_FRONT_WINDOW_TEX7, "NUM2");
    Put(ride, CARSLOTID_DECAL_REAR_WINDOW, "REAR_WIDE");
    Put(ride, CARSLOTID_DECAL_REAR_WINDOW_TEX0, "NUM1");
    const UsedCarTextureInfo info = Info(ride, 1);
    // The decal's name and the window's shape make the texture: NUMBER1 with RECT gives
    // NUMBER1_RECT. The same decal on the rear window, whose shape is WIDE, is therefore a second
    // texture and not a duplicate.
    EXPECT_TRUE(Perm(info, H("NUMBER1_RECT")));
    EXPECT_TRUE(Perm(info, H("NUMBER2_RECT")));
    EXPECT_TRUE(Perm(info, H("NUMBER1_WIDE")));

    RideInfo noShape = Ride(CARTYPE_RACER00);
    Put(noShape, CARSLOTID_DECAL_FRONT_WINDOW_TEX0, "NUM1");
    // The baseline: a decal without a window part has neither size nor shape to go with it and
    // adds nothing.
    const int withoutArea = Info(noShape, 1).NumTexturesToLoadPerm;
    Put(noShape, CARSLOTID_DECAL_FRONT_WINDOW, "FRONT_NOSHAPE");
    EXPECT_EQ(Info(noShape, 1).NumTexturesToLoadPerm, withoutArea);
    // Four decals were put on, but the repeated NUM1 on the front window adds nothing:
    // NUMBER1_RECT, NUMBER2_RECT and NUMBER1_WIDE make 3.
    EXPECT_EQ(info.NumTexturesToLoadPerm, withoutArea + 3);
}

TEST(UsedCarTextureTable, AddsEachHashOnceAndStopsAtCapacity)
{
    unsigned int table[kMaxUsedCarTextures] = {};
    int count = 0;
    // Hash 0 stands for no texture and is refused, even with the table empty.
    EXPECT_EQ(UsedCarTextureAddToTable(table, count, kMaxUsedCarTextures, 0), 0);
    // The function does not advance the count itself; it returns how many it added, 0 or 1, and
    // the caller sums. Once the table is full it returns 0 instead of writing past the end, so the
    // count stays at the capacity.
    for (unsigned int h = 1; h <= 100; ++h)
        count += UsedCarTextureAddToTable(table, count, kMaxUsedCarTextures, h);
    EXPECT_EQ(count, kMaxUsedCarTextures);
    // Hash h lands at index h - 1, so the last slot holds the capacity as its value; later hashes
    // did not overwrite it.
    EXPECT_EQ(table[kMaxUsedCarTextures - 1], static_cast<unsigned int>(kMaxUsedCarTextures));
    // A count of 3 means that just 1, 2 and 3 are listed, whatever the array holds beyond. So 2 is
    // found, while 50 is new and goes to index 3, over the 4 stored there before.
    EXPECT_EQ(UsedCarTextureAddToTable(table, 3, kMaxUsedCarTextures, 2), 0); // listed already
    EXPECT_EQ(UsedCarTextureAddToTable(table, 3, kMaxUsedCarTextures, 50), 1);
    EXPECT_EQ(table[3], 50u);
}
} // namespace used_car_textures_test
