#include "cars/car_render_info.h"

#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "support/car_writer.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The car types only (no parts): a racer, a traffic car and a police car, drawn into the first
// player's view, whose planes lie far away, with frame memory of its own.
class CarRenderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        InitCarRender();
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        types[CARTYPE_TRAFHA].UsageType = CAR_USAGE_TYPE_TRAFFIC;
        types[CARTYPE_COPSUV].UsageType = CAR_USAGE_TYPE_COP;
        testsupport::ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(mData->IsVerified());
        for (EVIEW_ID id : {EVIEW_PLAYER1, EVIEW_SHADOWMAP1})
        {
            eView *v = eGetView(id);
            v->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
            for (bVector4 &plane : v->PlatInfo->ClippingPlanes)
                plane = bVector4(0, 0, 0, 1000.0f);
            v->pCamera = &Player1Camera;
            v->H = 100.0f;
        }
        *Player1Camera.GetPosition() = bVector3(0, 0, 0);
        savedPos = CurrentBufferPos;
        savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame;
        CurrentBufferEnd = frame + kFrameBytes;
        mForce[0] = ForceCarLOD, mForce[1] = ForceTireLOD;
        mFailed[0] = FrameMallocFailed, mFailed[1] = FrameMallocFailAmount;
    }
    void TearDown() override
    {
        ForceCarLOD = mForce[0], ForceTireLOD = mForce[1];
        FrameMallocFailed = mFailed[0], FrameMallocFailAmount = mFailed[1];
        CurrentBufferPos = savedPos;
        CurrentBufferEnd = savedEnd;
        bFree(frame);
        mData.reset();
        views.Restore();
    }

    static RideInfo Ride(CarType type, CARPART_LOD min, CARPART_LOD max)
    {
        RideInfo ride;
        ride.Init(type, CarRenderUsage_AIRacer, 0, 0);
        ride.mMinLodLevel = min;
        ride.mMaxLodLevel = max;
        return ride;
    }
    // Draws the car at x metres ahead of the camera: 1 when drawn.
    static int Draw(CarRenderInfo &car, eView *view, float x)
    {
        const bVector3 position(x, 0, 0);
        bMatrix4 body = eMathIdentityMatrix;
        bMatrix4 tires[4], brakes[4];
        for (int i = 0; i < 4; ++i)
            tires[i] = brakes[i] = eMathIdentityMatrix;
        return car.Render(view, &position, &body, tires, brakes, nullptr, 0, 0, 0, 1.0f, CARPART_LOD_A, CARPART_LOD_A);
    }

    static constexpr int kFrameBytes = 16384;
    testsupport::ViewTableState views;
    std::unique_ptr<testsupport::CarDataChunks> mData;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    int mForce[2] = {-1, -1};
    int mFailed[2] = {0, 0};
};

TEST_F(CarRenderTest, LevelsOfDetailFollowThePixelSize)
{
    RideInfo racer = Ride(CARTYPE_RACER00, CARPART_LOD_A, CARPART_LOD_E);
    RideInfo traffic = Ride(CARTYPE_TRAFHA, CARPART_LOD_A, CARPART_LOD_E);
    RideInfo lowRacer = Ride(CARTYPE_RACER00, CARPART_LOD_C, CARPART_LOD_E);
    std::unique_ptr<CarRenderInfo> hr = std::make_unique<CarRenderInfo>(&racer);
    std::unique_ptr<CarRenderInfo> ht = std::make_unique<CarRenderInfo>(&traffic);
    std::unique_ptr<CarRenderInfo> hl = std::make_unique<CarRenderInfo>(&lowRacer);
    CarRenderInfo &r = *hr, &t = *ht, &low = *hl;
    struct Case
    {
        CarRenderInfo *car;
        int pixels;
        int lod;
    } cases[] = {
        {&r, 120, CARPART_LOD_A}, {&r, 119, CARPART_LOD_B}, {&r, 24, CARPART_LOD_C}, {&r, 9, CARPART_LOD_E},
        {&r, 0, CARPART_LOD_E},   {&t, 3, CARPART_LOD_D},   {&t, 20, CARPART_LOD_A}, {&low, 3, CARPART_LOD_E},
        {&low, 15, CARPART_LOD_D},
    };
    for (const Case &c : cases)
    {
        int body = -2, tire = -2;
        c.car->ChooseLodLevels(c.pixels, &body, &tire);
        EXPECT_EQ(body, c.lod) << c.pixels << " pixels, minimum " << c.car->GetMinLodLevel();
        EXPECT_EQ(tire, c.lod);
    }
    ForceCarLOD = CARPART_LOD_A;
    int body = -2, tire = -2;
    low.ChooseLodLevels(200, &body, &tire);
    EXPECT_EQ(body, CARPART_LOD_C) << "a forced level below the minimum gives the minimum";
    ForceTireLOD = 9;
    low.ChooseLodLevels(200, &body, &tire);
    EXPECT_EQ(tire, CARPART_LOD_E);
}

TEST_F(CarRenderTest, TheHorizontalSplitCountsSeventyPercent)
{
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(100), 100);
    CurrentViewMode = EVIEWMODE_TWOH;
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(100), 70);
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(3), 2);
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(100), 100) << "not in the front end";
}

TEST_F(CarRenderTest, SmallCarsAreSkippedExceptInTheShadowMapViews)
{
    RideInfo ride = Ride(CARTYPE_COPSUV, CARPART_LOD_A, CARPART_LOD_E);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &car = *held;
    car.AABBMin = bVector3(-2, -1, 0), car.AABBMax = bVector3(2, 1, 1.5f);
    car.SetRadius(3.0f);
    eView *player = eGetView(EVIEW_PLAYER1), *shadow = eGetView(EVIEW_SHADOWMAP1);
    EXPECT_EQ(Draw(car, player, 200.0f), 0) << "1 pixel";
    EXPECT_EQ(player->NumCopsTotal, 1u);
    EXPECT_EQ(player->NumCopsInView, 0u);
    EXPECT_EQ(Draw(car, shadow, 200.0f), 1);
    EXPECT_EQ(shadow->NumCopsInView, 1u);
    EXPECT_EQ(Draw(car, player, 20.0f), 1) << "15 pixels";
    EXPECT_EQ(player->NumCopsInView, 1u);
    DrawCars = 0;
    EXPECT_EQ(Draw(car, player, 20.0f), 0);
    DrawCars = 1;
}

TEST_F(CarRenderTest, ACameraInsideTheCarDrawsNothing)
{
    RideInfo ride = Ride(CARTYPE_COPSUV, CARPART_LOD_A, CARPART_LOD_E);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &car = *held;
    car.AABBMin = bVector3(-2, -1, -1), car.AABBMax = bVector3(2, 1, 1.5f);
    eView *player = eGetView(EVIEW_PLAYER1);
    EXPECT_EQ(Draw(car, player, 1.0f), 0) << "at level A, a metre away, inside the box";
    EXPECT_EQ(player->NumCopsInView, 0u);
    ForceCarLOD = CARPART_LOD_B;
    EXPECT_EQ(Draw(car, player, 1.0f), 1) << "only level A checks";
    ForceCarLOD = -1;
    car.SetFlashing(true);
    car.UpdateFlashing(0.5f);
    const unsigned int seen = player->NumCopsInView;
    EXPECT_EQ(Draw(car, player, 10.0f), 1) << "blinking off counts as drawn";
    EXPECT_EQ(player->NumCopsInView, seen) << "but nothing is drawn";
}

TEST_F(CarRenderTest, ExhaustedFrameMemorySkipsTheCar)
{
    RideInfo ride = Ride(CARTYPE_RACER00, CARPART_LOD_A, CARPART_LOD_E);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &car = *held;
    car.AABBMin = bVector3(-2, -1, 0), car.AABBMax = bVector3(2, 1, 1.5f);
    CurrentBufferEnd = CurrentBufferPos + 100; // room for one matrix only
    EXPECT_EQ(Draw(car, eGetView(EVIEW_PLAYER1), 20.0f), 0);
}
} // namespace
