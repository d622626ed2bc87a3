/*
 * Checks where a car's effects are placed, and how front-end cars are listed, refreshed after a
 * memory move and followed by the environment map. The fixture loads car types alone and hangs
 * hand-made position markers on a car's part slots. InitCarEmitterPositions then turns markers and
 * wheel positions into per-effect lists, so the markers must be given before it runs. Cars, models
 * and cameras share global pools and lists, which is why the tests put back what they change.
 */
#include "cars/front_end_car.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_effect_positions.h"
#include "cars/car_info.h"
#include "cars/car_render_info.h"
#include "cars/cars_startup.h"
#include "cars/fe_cars_entry.h"
#include "render/defrag_fixer.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/mesh_buckets.h"
#include "support/car_writer.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{
// A marker to be made by GiveMarkers: the name is stored only as its hash, and the point becomes
// the translation of its matrix.
struct MarkerDesc
{
    const char *name;
    float x, y, z;
};

// The car types only; cars get part models on solids that hold nothing but position markers.
class FrontEndCarTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
        // GiveMarkers takes its models from CarPartModelPool, so the car renderer has to be
        // started before any test body runs.
        InitCarRender();
        InitCarEffects();
        testsupport::ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(mData->IsVerified());
        gDefragFixer.Init();
    }
    void TearDown() override
    {
        // The car goes first: its models point at the solids in mBlocks, and its effect nodes must
        // be back in their pool before CloseCarEffects.
        mCar.reset();
        for (void *block : mBlocks)
            bFree(block);
        CloseCarEffects();
        gDefragFixer.Init();
        mData.reset();
        views.Restore();
    }

    // The fixture holds one car at a time, and a second call replaces the first. The ride is a
    // member so that it outlives this call along with the render info built from it.
    CarRenderInfo &Car(CarType type = static_cast<CarType>(0))
    {
        mRide.Init(type, CarRenderUsage_AIRacer, 0, 0);
        mCar = std::make_unique<CarRenderInfo>(&mRide);
        return *mCar;
    }
    // A pool model in the slot at every level whose solid carries the markers in order.
    void GiveMarkers(CarRenderInfo &car, int slot, std::initializer_list<MarkerDesc> markers)
    {
        // The marker table and the solid belong to the fixture, not to the car, and are freed in
        // TearDown through mBlocks.
        auto *table =
            static_cast<ePositionMarker *>(bMalloc(static_cast<int>(sizeof(ePositionMarker) * markers.size()), 0));
        auto *solid = static_cast<eSolid *>(bMalloc(sizeof(eSolid), 0));
        // Raw pool memory is cleared so that the fields not set here read as zero or null.
        std::memset(static_cast<void *>(solid), 0, sizeof(eSolid));
        mBlocks.push_back(table), mBlocks.push_back(solid);
        int n = 0;
        for (const MarkerDesc &m : markers)
        {
            ePositionMarker &p = table[n++];
            std::memset(static_cast<void *>(&p), 0, sizeof(p));
            p.NameHash = bStringHash(m.name);
            bIdentity(&p.Matrix);
            // The last row is the translation, so {"EXHAUST", 1, 2, 3} gives (1, 2, 3, 1) under
            // unrotated axes.
            p.Matrix.v3 = bVector4(m.x, m.y, m.z, 1.0f);
        }
        solid->PositionMarkerTable = table;
        // The count is kept in a signed byte, so one call can give a slot at most 127 markers.
        solid->NumPositionMarkerTableEntries = static_cast<int8_t>(n);
        // Each level gets its own model but all share the one solid, so the same markers are found
        // whichever level is looked at.
        for (int lod = 0; lod < CARPART_LOD_NUM; ++lod)
        {
            eModel *model = ::new (bMalloc(CarPartModelPool)) eModel();
            model->Solid = solid;
            car.mCarPartModels[slot][lod].SetModel(model);
        }
    }
    // Walks the list by index until the lookup returns null, which is how its end is marked; an
    // empty list returns null at index 0.
    static std::vector<bVector3> Points(CarRenderInfo &car, CarEffectPosition list)
    {
        std::vector<bVector3> out;
        for (int n = 0; const CarEmitterPosition *p = GetCarEffectPosition(&car, list, n); ++n)
            out.push_back(bVector3(p->X, p->Y, p->Z));
        return out;
    }
    static void ExpectPoints(const std::vector<bVector3> &got, std::initializer_list<bVector3> want)
    {
        // Stops this helper before it indexes past the points it got. A fatal failure here does
        // not end the calling test.
        ASSERT_EQ(got.size(), want.size());
        size_t i = 0;
        for (const bVector3 &w : want)
        {
            EXPECT_FLOAT_EQ(got[i].x, w.x) << i;
            EXPECT_FLOAT_EQ(got[i].y, w.y) << i;
            EXPECT_FLOAT_EQ(got[i].z, w.z) << i;
            ++i;
        }
    }

    // Front left, front right, rear right, rear left: front is positive x and left is positive y.
    // The axles differ in height, so an average over one side differs from either wheel.
    const bVector4 mTires[4] = {
        {1.5f, 0.8f, 0.3f, 0}, {1.5f, -0.8f, 0.3f, 0}, {-1.3f, -0.8f, 0.35f, 0}, {-1.3f, 0.8f, 0.35f, 0}};
    testsupport::ViewTableState views;
    std::unique_ptr<testsupport::CarDataChunks> mData;
    std::vector<void *> mBlocks;
    RideInfo mRide;
    std::unique_ptr<CarRenderInfo> mCar;
};

TEST_F(FrontEndCarTest, ExhaustMarkersGiveNodesInSlotThenMarkerOrder)
{
    CarRenderInfo &car = Car();
    // Slot 7 is filled before slot 2, yet its exhaust must come last: the list follows slot
    // numbers, not the order of filling. Within slot 2 the right exhaust stays ahead of the left,
    // and TRUNK is passed over.
    GiveMarkers(car, 7, {{"EXHAUST", 7, 8, 9}});
    GiveMarkers(car, 2, {{"RIGHT_EXHAUST", 4, 5, 6}, {"TRUNK", 0, 0, 0}, {"LEFT_EXHAUST", 1, 2, 3}});
    InitCarEmitterPositions(&car, mTires);
    ExpectPoints(Points(car, CARFXPOS_EXHAUST), {{4, 5, 6}, {1, 2, 3}, {7, 8, 9}});
    bMatrix4 placed;
    ASSERT_TRUE(GetCarEffectPlacement(&car, CARFXPOS_EXHAUST, 1, &placed));
    EXPECT_FLOAT_EQ(placed.v3.x, 1.0f);
    // The matrix handed out is the marker's own, not a copy, hence the comparison of addresses.
    EXPECT_EQ(GetCarEffectPositionMatrix(&car, CARFXPOS_EXHAUST, 0),
              &GetCarEffectPosition(&car, CARFXPOS_EXHAUST, 0)->PositionMarker->Matrix);
    // Three nodes have indices 0 to 2, so index 3 has no placement.
    EXPECT_FALSE(GetCarEffectPlacement(&car, CARFXPOS_EXHAUST, 3, &placed));
}

TEST_F(FrontEndCarTest, ComputedPositionsComeFromTheWheelsAndMarkerlessListsStayEmpty)
{
    CarRenderInfo &car = Car();
    GiveMarkers(car, 2, {{"TRUNK", 1, 1, 1}});
    InitCarEmitterPositions(&car, mTires);
    // Building again would add a second point to each list, and ExpectPoints would then fail on
    // the size.
    InitCarEmitterPositions(&car, mTires); // built once
    EXPECT_TRUE(Points(car, CARFXPOS_EXHAUST).empty());
    ExpectPoints(Points(car, CARFXPOS_NONE), {{0, 0, 0}});
    ExpectPoints(Points(car, CARFXPOS_FRONT_TIRES), {{1.5f, 0, 0.3f}});
    ExpectPoints(Points(car, CARFXPOS_REAR_TIRES), {{-1.3f, 0, 0.35f}});
    // The mean of the two left wheels: x is (1.5 - 1.3) / 2 = 0.1 and z is (0.3 + 0.35) / 2 =
    // 0.325.
    ExpectPoints(Points(car, CARFXPOS_LEFT_TIRES), {{0.1f, 0.8f, 0.325f}});
    ExpectPoints(Points(car, CARFXPOS_RIGHT_TIRES), {{0.1f, -0.8f, 0.325f}});
    ExpectPoints(Points(car, CARFXPOS_TIRE_RR), {{-1.3f, -0.8f, 0.35f}});
    // The middle of the front axle, raised by a fifth of the front track.
    ExpectPoints(Points(car, CARFXPOS_ENGINE), {{1.5f, 0, 0.3f + 0.2f * 1.6f}});
    for (int p = CARFXPOS_RADIATOR; p < NUM_CARFXPOS; ++p)
        EXPECT_TRUE(Points(car, static_cast<CarEffectPosition>(p)).empty()) << p;
    EXPECT_EQ(GetCarEffectPositionMatrix(&car, CARFXPOS_LICENSE_PLATE_REAR, 0), nullptr);
    bMatrix4 placed;
    // The engine has no marker matrix to copy, so its placement is unrotated axes with the
    // computed point as translation, at a height of 0.3 + 0.32 = 0.62.
    ASSERT_TRUE(GetCarEffectPlacement(&car, CARFXPOS_ENGINE, 0, &placed));
    EXPECT_FLOAT_EQ(placed.v0.x, 1.0f);
    EXPECT_FLOAT_EQ(placed.v3.z, 0.3f + 0.2f * 1.6f);
}

TEST_F(FrontEndCarTest, MarkerHashTableSplitsComputedCountedAndEmptyPositions)
{
    // Starts at -1 to show that the count is written even when the answer is false. False means a
    // computed position; true with a count of 0 means one that relies on markers but has no names
    // listed.
    int count = -1;
    EXPECT_FALSE(GetNumCarEffectMarkerHashes(CARFXPOS_ENGINE, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(GetNumCarEffectMarkerHashes(CARFXPOS_EXHAUST, count));
    EXPECT_EQ(count, 3);
    const CarFXPosInfo &exhaust = GetCarEffectMarkerHashes(CARFXPOS_EXHAUST);
    EXPECT_EQ(exhaust.position_marker_hashes[0], bStringHash("EXHAUST"));
    EXPECT_EQ(exhaust.position_marker_hashes[1], bStringHash("LEFT_EXHAUST"));
    EXPECT_EQ(exhaust.position_marker_hashes[2], bStringHash("RIGHT_EXHAUST"));
    EXPECT_TRUE(GetNumCarEffectMarkerHashes(CARFXPOS_LICENSE_PLATE_REAR, count));
    EXPECT_EQ(count, 0);
}

TEST_F(FrontEndCarTest, EveryNodeComesFromTheSlotPoolAndGoesBackWithTheCar)
{
    // Counted before the car exists, so both later checks measure this car's nodes alone.
    const int before = CarEmitterPositionSlotPool->NumAllocatedSlots;
    CarRenderInfo &car = Car();
    GiveMarkers(car, 2, {{"EXHAUST", 1, 2, 3}});
    InitCarEmitterPositions(&car, mTires);
    EXPECT_EQ(CarEmitterPositionSlotPool->NumAllocatedSlots, before + 11); // ten computed, one exhaust
    mCar.reset();
    EXPECT_EQ(CarEmitterPositionSlotPool->NumAllocatedSlots, before);
}

TEST_F(FrontEndCarTest, RefreshAllRefreshesCarsWithRenderInfoOfTheType)
{
    RideInfo ride;
    ride.Init(static_cast<CarType>(0), CarRenderUsage_Player, 0, 0);
    FrontEndRenderingCar shown(&ride, 1);
    // A car without a ride has no render info but is still in the list, so the refresh has to pass
    // over it.
    FrontEndRenderingCar empty(nullptr, 1);
    ASSERT_NE(shown.GetRenderInfo(), nullptr);
    EXPECT_EQ(empty.GetRenderInfo(), nullptr);
    GiveMarkers(*shown.GetRenderInfo(), 2, {{"EXHAUST", 1, 2, 3}});
    InitCarEmitterPositions(shown.GetRenderInfo(), mTires);
    ePositionMarker *marker = GetCarEffectPosition(shown.GetRenderInfo(), CARFXPOS_EXHAUST, 0)->PositionMarker;
    // Tells the fixer that the marker now lies 0x100 bytes further on, though nothing is really
    // moved. The refreshed pointer is therefore only compared as a number and never read through.
    ASSERT_TRUE(gDefragFixer.Add(marker, sizeof(*marker), 0x100));
    RefreshAllFrontEndCarRenderInfos(static_cast<CarType>(1)); // another type: untouched
    EXPECT_EQ(GetCarEffectPosition(shown.GetRenderInfo(), CARFXPOS_EXHAUST, 0)->PositionMarker, marker);
    // CARTYPE_NONE stands for every type here, so the type 0 car is refreshed where type 1 left it
    // alone.
    RefreshAllFrontEndCarRenderInfos(CARTYPE_NONE);
    EXPECT_EQ(
        reinterpret_cast<uintptr_t>(GetCarEffectPosition(shown.GetRenderInfo(), CARFXPOS_EXHAUST, 0)->PositionMarker),
        reinterpret_cast<uintptr_t>(marker) + 0x100);
}

TEST_F(FrontEndCarTest, CarsListInOrderAndReInitWithoutRideDropsTheRenderInfo)
{
    RideInfo ride;
    ride.Init(static_cast<CarType>(0), CarRenderUsage_Player, 0, 0);
    // On the heap so that it can be destroyed before the second car, to show that a car leaves the
    // list on destruction and the next becomes its head.
    auto first = std::make_unique<FrontEndRenderingCar>(&ride, 1);
    FrontEndRenderingCar second(&ride, 2);
    EXPECT_EQ(FrontEndRenderingCarList.GetHead(), first.get());
    EXPECT_EQ(first->GetNext(), &second);
    EXPECT_EQ(first->GetCarType(), static_cast<CarType>(0));
    // The nines show whether a lookup wrote anything: success sets w to 1, while the failed
    // lookups after ReInit leave both outputs as they were.
    bVector4 wheel(9, 9, 9, 9);
    EXPECT_TRUE(first->LookupWheelPosition(0, &wheel));
    EXPECT_FLOAT_EQ(wheel.w, 1.0f);
    EXPECT_FALSE(first->LookupWheelPosition(0, nullptr));
    first->ReInit(nullptr);
    EXPECT_EQ(first->GetRenderInfo(), nullptr);
    wheel = bVector4(9, 9, 9, 9);
    float radius = 7.0f;
    EXPECT_FALSE(first->LookupWheelPosition(0, &wheel));
    EXPECT_FALSE(first->LookupWheelRadius(0, radius));
    EXPECT_FLOAT_EQ(wheel.x, 9.0f);
    EXPECT_FLOAT_EQ(radius, 7.0f);
    first.reset();
    EXPECT_EQ(FrontEndRenderingCarList.GetHead(), &second);
}

// Without a camera mover the first front-end car is followed, visible or not; with no car the
// cameras stay.
TEST_F(FrontEndCarTest, EnvironmentMapFollowsTheFirstFrontEndCarWithoutAMover)
{
    eView *view = eGetView(EVIEW_PLAYER1);
    ASSERT_EQ(view->GetCameraMover(), nullptr);
    view->pCamera = &Player1Camera;
    *Player1Camera.GetPosition() = bVector3(1, 2, 3);
    // hack_man_matrix is a global that the camera update writes, so comparing it before and after
    // shows whether the cameras were touched.
    const bMatrix4 before = hack_man_matrix;
    UpdateEnvironmentMapCameras();
    EXPECT_EQ(std::memcmp(&before, &hack_man_matrix, sizeof(bMatrix4)), 0);

    // Needs no ride: being in the list is enough for the car to be followed.
    FrontEndRenderingCar car(nullptr, 1);
    car.Visible = 0;
    car.Position = bVector3(20, -5, 0);
    // What the update should work out for itself: the eye is the camera raised by 0.6, from 3 to
    // 3.6, and the centre is the car's position raised by 0.95.
    bVector3 eye(1, 2, 3.6f), centre(20, -5, 0.95f);
    eGetEnvMap()->UpdateCameras(&eye, &centre);
    const bMatrix4 expected = hack_man_matrix;
    // Put back first, or the comparison below would pass on the matrix left by the direct call
    // even if the update did nothing.
    hack_man_matrix = before;
    UpdateEnvironmentMapCameras();
    EXPECT_EQ(std::memcmp(&expected, &hack_man_matrix, sizeof(bMatrix4)), 0);
    hack_man_matrix = before;
}

TEST_F(FrontEndCarTest, StandardModelsBindTheirNames)
{
    InitStandardModels();
    EXPECT_EQ(GetStandardDebugModel(), &StandardDebugModel);
    EXPECT_EQ(StandardDebugModel.GetNameHash(), bStringHash("DEBUG_LOD_CUBE"));
    EXPECT_EQ(StandardCubeModel.GetNameHash(), 0x0C7395A8u);
    // Both models are globals that outlive the test, so their names are unbound here.
    StandardCubeModel.UnInit();
    StandardDebugModel.UnInit();
}
} // namespace
