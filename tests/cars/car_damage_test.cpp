/*
 * Tests how damage words turn into what a car shows, on the player path (zone models and window
 * glass) and on the police path (part swaps, glass and loose parts on springs). SetDamageInfo
 * takes the player path when it is given no part behaviour. Both paths write through a fake car
 * whose flags, glass entries and motion the tests read and set directly. A word is compared with a
 * cached one, so a test passes the same cache to successive calls. The police fixture fills a ride
 * with intact parts from a generated pack before it initialises the behaviour.
 */
#include "cars/car_damage.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "render/models.h"
#include "support/car_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using testsupport::CarPartDesc;
using testsupport::CarPartPackDesc;
using testsupport::ChunkWriter;

namespace
{
// A car as the damage code sees it: the ride, the hidden flags of slots 0-75 at one level, the
// seven window entries and the motion.
class FakeCar : public CarDamageTarget
{
  public:
    RideInfo *GetRideInfo() const override { return mRide; }
    CARPART_LOD GetMinLodLevel() const override { return CARPART_LOD_A; }
    CARPART_LOD GetMaxLodLevel() const override { return CARPART_LOD_B; }
    bool IsCarPartModelHidden(int slot, CARPART_LOD) const override { return mHidden[slot]; }
    // The last slot is included, and on means visible, the reverse of the stored flag.
    void SetCarDamageState(bool on, unsigned int first, unsigned int last) override
    {
        for (unsigned int s = first; s <= last; ++s)
            mHidden[s] = !on;
    }
    void UpdateCarParts() override { ++mPartUpdates; }
    eReplacementTextureTable *GetGlassEntry(CarGlassTexture id) override { return &mGlass[id]; }
    const bVector3 &GetVelocity() const override { return mVelocity; }
    const bVector3 &GetAngularVelocity() const override { return mAngular; }
    const bVector3 &GetAcceleration() const override { return mAccel; }
    float GetDeltaTime() const override { return mDt; }

    RideInfo *mRide = nullptr;
    // The flags start false, so each slot counts as visible until the damage code hides it.
    bool mHidden[CARSLOTID_NUM] = {};
    int mPartUpdates = 0;
    eReplacementTextureTable mGlass[CARGLASS_NUM] = {};
    bVector3 mVelocity{0, 0, 0}, mAngular{0, 0, 0}, mAccel{0, 0, 0};
    float mDt = 1.0f / 60.0f;
};

const unsigned int kWindscreen = bStringHash("WINDOW_FRONT");

DamageZone::Info Word(DamageZone::ID zone, unsigned int level)
{
    DamageZone::Info info;
    info.Set(zone, level);
    return info;
}

// The expected values are literals and not computed here, so a change to the hashing or to the
// order of the zones makes the test fail.
TEST(CarDamageKeys, StimulusKeysAreTheDataHashes)
{
    const unsigned int damage[7] = {0x5E6906CD, 0xD26DA825, 0xC2E881EF, 0x69F4A3BA, 0x72F7C774, 0x79C5AA6A, 0x95D2A082};
    const unsigned int impact[7] = {0x4867478B, 0xC6C065C5, 0x5B5EEF00, 0xA0021482, 0x8F96F68B, 0x5BD74B1B, 0x89B3FB50};
    for (unsigned int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(DamageZone::GetDamageStimulus(i), damage[i]) << i;
        EXPECT_EQ(DamageZone::GetImpactStimulus(i), impact[i]) << i;
    }
}

// The rear model starts out visible in the fake car, so finding it hidden shows that a zone at
// level 0 is hidden actively and not just left alone. Glass depends on the level: at 1 the
// windscreen has its intact name, at 2 the broken one, while the defroster keeps its own.
TEST(CarDamagePlayer, FrontLevelOneDentsAndLevelTwoBreaksTheWindscreen)
{
    FakeCar car;
    DamageZone::Info applied, cache;
    SetDamageInfo(car, nullptr, applied, cache, Word(DamageZone::DZ_FRONT, 1));
    EXPECT_EQ(applied.Value, Word(DamageZone::DZ_FRONT, 1).Value);
    EXPECT_EQ(cache.Value, applied.Value);
    EXPECT_FALSE(car.mHidden[CARSLOTID_DAMAGE0_FRONT]);
    EXPECT_TRUE(car.mHidden[CARSLOTID_DAMAGE0_REAR]);
    EXPECT_EQ(car.mGlass[CARGLASS_WINDOW_FRONT].hNewNameHash, kWindscreen);

    SetPlayerDamage(car, cache, Word(DamageZone::DZ_FRONT, 2));
    EXPECT_EQ(car.mGlass[CARGLASS_WINDOW_FRONT].hNewNameHash, kBrokenGlassTextureHash);
    EXPECT_TRUE(car.mGlass[CARGLASS_WINDOW_FRONT].IsUnresolved());
    EXPECT_EQ(car.mGlass[CARGLASS_WINDOW_REAR_DEFOST].hNewNameHash, bStringHash("REAR_DEFROSTER"));
}

// The cache catches the repeat. To prove it, the test alters a pointer and a flag between the
// calls and expects both to stay altered; a second pass over the rear zone would have shown the
// model again.
TEST(CarDamagePlayer, RearBreaksRearAndDefrosterAndRepeatsCostNothing)
{
    FakeCar car;
    DamageZone::Info cache;
    const DamageZone::Info rear = Word(DamageZone::DZ_REAR, 3);
    SetPlayerDamage(car, cache, rear);
    EXPECT_FALSE(car.mHidden[CARSLOTID_DAMAGE0_REAR]);
    EXPECT_EQ(car.mGlass[CARGLASS_WINDOW_REAR].hNewNameHash, kBrokenGlassTextureHash);
    EXPECT_EQ(car.mGlass[CARGLASS_WINDOW_REAR_DEFOST].hNewNameHash, kBrokenGlassTextureHash);
    // A repeated word leaves even a pointer the renderer has since resolved alone.
    car.mGlass[CARGLASS_WINDOW_REAR].pTextureInfo.SetRaw(0);
    car.mHidden[CARSLOTID_DAMAGE0_REAR] = true;
    SetPlayerDamage(car, cache, rear);
    EXPECT_TRUE(car.mHidden[CARSLOTID_DAMAGE0_REAR]);
    EXPECT_FALSE(car.mGlass[CARGLASS_WINDOW_REAR].IsUnresolved());
}

// A new name marks the entry unresolved, so that its texture is looked up again. Writing the same
// name must not do so, or a resolved pointer would be lost on each call.
TEST(CarDamagePlayer, GlassKeepsItsPointerWhileItsNameStays)
{
    eReplacementTextureTable entry = {};
    SetCarGlassDamageState(&entry, false, kWindscreen, kBrokenGlassTextureHash);
    EXPECT_TRUE(entry.IsUnresolved());
    entry.pTextureInfo.SetRaw(0);
    SetCarGlassDamageState(&entry, false, kWindscreen, kBrokenGlassTextureHash);
    EXPECT_FALSE(entry.IsUnresolved());
    SetCarGlassDamageState(nullptr, true, kWindscreen, kBrokenGlassTextureHash); // no entry: nothing
}

// A police car whose slots 0-22 each hold an intact part followed by its damaged version.
class CarDamagePolice : public ::testing::Test
{
  protected:
    // The intact part of a slot is written before its damaged version because Intact returns the
    // first part found there. The ride must hold the intact parts before Init runs.
    void SetUp() override
    {
        InitVehicleDamage();
        CarPartPackDesc pack;
        for (int slot = 0; slot < VehiclePartDamageBehaviour::kNumParts; ++slot)
        {
            const std::string name = std::string("COP_") + GetCarSlotNameFromID(slot);
            pack.parts.push_back(CarPartDesc("COPMIDSIZE", name, slot));
            pack.parts.push_back(CarPartDesc("COPMIDSIZE", name + "_DAMAGED", slot));
        }
        ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
        testsupport::WriteSlotTypeChunk(w);
        testsupport::WriteCarPartPack(w, pack);
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(mData->IsVerified());
        mRide.Init(CARTYPE_COPMIDSIZE, CarRenderUsage_AICop, 0, 0);
        for (int slot = 0; slot < VehiclePartDamageBehaviour::kNumParts; ++slot)
            mRide.SetPart(slot, Intact(slot), false);
        mCar.mRide = &mRide;
        mDamage = std::make_unique<VehiclePartDamageBehaviour>(&mCar);
        mDamage->Init();
    }
    // The behaviour goes before the chunks, as the parts it works with come from the loaded data.
    void TearDown() override
    {
        mDamage.reset();
        mData.reset();
    }

    static CarPart *Intact(int slot) { return CarPartDB.NewGetFirstCarPart(CARTYPE_COPMIDSIZE, slot, 0, -1); }
    // Compares part pointers, so anything but the intact part counts as damaged, an empty slot
    // included.
    bool ShowsDamaged(int slot) const { return mRide.GetPart(slot) != Intact(slot); }

    std::unique_ptr<testsupport::CarDataChunks> mData;
    RideInfo mRide;
    FakeCar mCar;
    std::unique_ptr<VehiclePartDamageBehaviour> mDamage;
};

const int kWindowSlots[] = {CARSLOTID_DAMAGE_FRONT_WINDOW, CARSLOTID_DAMAGE_REAR_LEFT_WINDOW,
                            CARSLOTID_DAMAGE_FRONT_LEFT_WINDOW, CARSLOTID_DAMAGE_FRONT_RIGHT_WINDOW,
                            CARSLOTID_DAMAGE_REAR_RIGHT_WINDOW};
const int kLightSlots[] = {CARSLOTID_DAMAGE_LEFT_BRAKELIGHT, CARSLOTID_DAMAGE_RIGHT_BRAKELIGHT,
                           CARSLOTID_DAMAGE_LEFT_HEADLIGHT, CARSLOTID_DAMAGE_RIGHT_HEADLIGHT};
const CarGlassTexture kWindowEntries[] = {CARGLASS_WINDOW_FRONT, CARGLASS_WINDOW_LEFT_FRONT, CARGLASS_WINDOW_LEFT_REAR,
                                          CARGLASS_WINDOW_RIGHT_FRONT, CARGLASS_WINDOW_RIGHT_REAR};

// Level 1 in a single zone is enough. Reset is needed between zones, since parts broken by one
// would otherwise make the next one pass. The loop stops before the bottom, which is checked
// apart: even level 5 swaps no part there.
TEST_F(CarDamagePolice, EveryZoneBreaksAllWindowsAndLights)
{
    for (int z = DamageZone::DZ_FRONT; z < DamageZone::DZ_BOTTOM; ++z)
    {
        SCOPED_TRACE(z);
        mDamage->Reset();
        mDamage->DamageVehicle(Word(static_cast<DamageZone::ID>(z), 1));
        for (int slot : kWindowSlots)
            EXPECT_TRUE(ShowsDamaged(slot)) << slot;
        for (int slot : kLightSlots)
            EXPECT_TRUE(ShowsDamaged(slot)) << slot;
        for (CarGlassTexture id : kWindowEntries)
            EXPECT_EQ(mCar.mGlass[id].hNewNameHash, kBrokenGlassTextureHash) << id;
        EXPECT_EQ(mCar.mGlass[CARGLASS_WINDOW_REAR_DEFOST].hNewNameHash, kBrokenGlassTextureHash);
    }
    // The bottom lists no part.
    mDamage->Reset();
    mDamage->DamageVehicle(Word(DamageZone::DZ_BOTTOM, 5));
    for (int slot = 0; slot < VehiclePartDamageBehaviour::kNumParts; ++slot)
        EXPECT_FALSE(ShowsDamaged(slot)) << slot;
}

// Several parts are swapped, yet the car is told to refresh its parts once for the whole word.
TEST_F(CarDamagePolice, ZonesSwapOnlyTheirOwnParts)
{
    mDamage->DamageVehicle(Word(DamageZone::DZ_REAR, 2));
    EXPECT_TRUE(ShowsDamaged(CARSLOTID_DAMAGE_TRUNK));
    EXPECT_TRUE(ShowsDamaged(CARSLOTID_DAMAGE_REAR_BUMPER));
    EXPECT_FALSE(ShowsDamaged(CARSLOTID_DAMAGE_HOOD));
    EXPECT_FALSE(ShowsDamaged(CARSLOTID_DAMAGE_LEFT_DOOR));
    EXPECT_EQ(mCar.mPartUpdates, 1);
}

// Zero works as a repair: parts, glass and hide flags go back to their start. The hood is hidden
// by hand first, so that its flag has something to clear.
TEST_F(CarDamagePolice, WordZeroRestoresPartsAndGlass)
{
    DamageZone::Info applied, cache;
    DamageZone::Info all;
    for (int z = 0; z < DamageZone::DZ_MAX; ++z)
        all.Set(static_cast<DamageZone::ID>(z), 4);
    SetDamageInfo(mCar, mDamage.get(), applied, cache, all);
    ASSERT_TRUE(ShowsDamaged(CARSLOTID_DAMAGE_HOOD));
    mDamage->HidePart(CARSLOTID_DAMAGE_HOOD);
    SetDamageInfo(mCar, mDamage.get(), applied, cache, DamageZone::Info());
    for (int slot = 0; slot < VehiclePartDamageBehaviour::kNumParts; ++slot)
        EXPECT_FALSE(ShowsDamaged(slot)) << slot;
    EXPECT_FALSE(mDamage->IsPartHidden(CARSLOTID_DAMAGE_HOOD));
    for (const BreakableWindowInfoDataType &w : VehiclePartDamageBehaviour::mBreakableWindowInfoList)
        EXPECT_EQ(mCar.mGlass[w.mReplaceTexId].hNewNameHash, w.mOriginalHash);
    // The same word again does nothing.
    const int updates = mCar.mPartUpdates;
    SetDamageInfo(mCar, mDamage.get(), applied, cache, DamageZone::Info());
    EXPECT_EQ(mCar.mPartUpdates, updates);
}

// Slots 0 to 22 are valid. For 23 the getters answer hidden and null, and HidePart must write
// nothing; slot 22, the last valid one, shows that its neighbour was not touched.
TEST_F(CarDamagePolice, SlotsOutsideTheTwentyThreeAreRefused)
{
    EXPECT_TRUE(mDamage->IsPartHidden(23));
    EXPECT_EQ(mDamage->GetPartMatrix(23), nullptr);
    mDamage->HidePart(23);
    EXPECT_FALSE(mDamage->IsPartHidden(22));
    EXPECT_NE(mDamage->GetPartMatrix(22), nullptr);
}

TEST_F(CarDamagePolice, TrunkAtRestClosesAndBouncesWithAFifth)
{
    mDamage->DamageVehicle(Word(DamageZone::DZ_REAR, 1));
    bMatrix4 world;
    bIdentity(&world);
    mDamage->Update(&world);
    const float dt = mCar.mDt;
    // Level road: the spring pulls to -0.25 turn, the stop at 0 sends back a fifth.
    const float acc = 2.4f * -0.25f;
    EXPECT_EQ(mDamage->mTrunk.mAngle, 0.0f);
    EXPECT_FLOAT_EQ(mDamage->mTrunk.mVel, -0.2f * (acc * dt));
    // Closed, the trunk's matrix is the car's.
    const bMatrix4 *m = mDamage->GetPartMatrix(CARSLOTID_DAMAGE_TRUNK);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m[0][r][c], world[r][c], 1e-5f);
}

TEST_F(CarDamagePolice, LoosePartsSwingAroundTheirPivotsUpToTenDegrees)
{
    mDamage->DamageVehicle(Word(DamageZone::DZ_REAR, 1));
    mCar.mAccel = bVector3(-400.0f, 0, 0); // hard braking throws the trunk open
    bMatrix4 world;
    bIdentity(&world);
    for (int i = 0; i < 120; ++i)
        mDamage->Update(&world);
    EXPECT_GT(mDamage->mTrunk.mAngle, 0.0f);
    EXPECT_LE(mDamage->mTrunk.mAngle, 10.0f / 360.0f);
    // The hinge (at minus the pivot, the rear edge of the lid) stays where it is.
    bVector4 pivot(-1.73f, 0.96f, 0.0f, 1.0f);
    const bMatrix4 &m = *mDamage->GetPartMatrix(CARSLOTID_DAMAGE_TRUNK);
    float out[3];
    // Row vector times matrix, with the translation in row 3; w is 1, so that row is added whole.
    for (int c = 0; c < 3; ++c)
        out[c] = pivot.x * m[0][c] + pivot.y * m[1][c] + pivot.z * m[2][c] + m[3][c];
    EXPECT_NEAR(out[0], -1.73f, 1e-4f);
    EXPECT_NEAR(out[1], 0.96f, 1e-4f);
    EXPECT_NEAR(out[2], 0.0f, 1e-4f);
    EXPECT_GT(std::fabs(m[0][2]), 1e-3f); // and the lid is turned
    // A hidden model at the lowest level leaves the part where the car is.
    mCar.mHidden[CARSLOTID_DAMAGE_TRUNK] = true;
    mDamage->Update(&world);
    EXPECT_EQ(mDamage->GetPartMatrix(CARSLOTID_DAMAGE_TRUNK)[0][0][2], 0.0f);
}

// Each loose part springs on its own: the trunk moves the same whether the hood is loose too.
TEST_F(CarDamagePolice, TrunkAndHoodMoveTheSameAloneOrTogether)
{
    // Runs 60 steps from rest and records both angles. The springs are reset by hand so that no
    // angle or speed carries over from the run before.
    auto run = [this](DamageZone::Info info, std::vector<float> &trunk, std::vector<float> &hood)
    {
        mDamage->Reset();
        mDamage->mTrunk = mDamage->mHood = mDamage->mRearBumper = PartSpringState();
        mDamage->DamageVehicle(info);
        bMatrix4 world;
        bIdentity(&world);
        for (int i = 0; i < 60; ++i)
        {
            // Twenty steps of push, then forty without, so that the swing after the push is
            // compared too.
            mCar.mAccel = bVector3(i < 20 ? -300.0f : 0.0f, 0, 0);
            mDamage->Update(&world);
            trunk.push_back(mDamage->mTrunk.mAngle);
            hood.push_back(mDamage->mHood.mAngle);
        }
    };
    std::vector<float> trunkAlone, hoodUnused, trunkBoth, hoodBoth, trunkUnused, hoodAlone;
    run(Word(DamageZone::DZ_RREAR, 1), trunkAlone, hoodUnused);
    DamageZone::Info both = Word(DamageZone::DZ_RREAR, 1);
    both.Set(DamageZone::DZ_RFRONT, 1);
    run(both, trunkBoth, hoodBoth);
    run(Word(DamageZone::DZ_RFRONT, 1), trunkUnused, hoodAlone);
    // Exact equality is meant: with independent springs the same inputs go through the same
    // arithmetic.
    EXPECT_EQ(trunkAlone, trunkBoth);
    EXPECT_EQ(hoodAlone, hoodBoth);
    // Guards against a pass on lists of zeros: the trunk must be open at step 19, the last one
    // pushed, or at the end.
    EXPECT_GT(trunkBoth.back() + trunkBoth[19], 0.0f);
}

// UnitTest counts its calls: 399 leave the hood intact and the 400th damages it.
TEST_F(CarDamagePolice, UnitTestTogglesEveryZone)
{
    for (int i = 0; i < 399; ++i)
        mDamage->UnitTest();
    EXPECT_FALSE(ShowsDamaged(CARSLOTID_DAMAGE_HOOD));
    mDamage->UnitTest();
    EXPECT_TRUE(ShowsDamaged(CARSLOTID_DAMAGE_HOOD));
    for (int i = 0; i < 30; ++i)
        mDamage->UnitTest();
    // The damaged level stays: a zone never lowers a part below what it already shows.
    EXPECT_TRUE(ShowsDamaged(CARSLOTID_DAMAGE_HOOD));
}
} // namespace
