#include "attrib/attrib_key.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "sfx/sfxctl_wheel.h"
#include "sim/sim_surface.h"
#include "support/vault_writer.h"
#include "vehicle/ispikeable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Surfaces the wheels stand on, and the rim surface of a blown tyre.
class WheelControllerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("simsurface").Field("GROUND_FRICTION", "float");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("simsurface");
        for (const char *name : {"null", "unknown", "asphalt", "grass", "blown_tire"})
            db.Collection("simsurface", name).Set("GROUND_FRICTION", 1.0f);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        SimSurface::InitSystem();
        mState = new ("test: car state") JVXCar;
        mState->m_eStateType = eMM_PLAYERCAR;
        mState->m_pCar = &mCar;
        mCtl.reset(new ("test: wheel controller") SFXCTL_Wheel);
        mCtl->SetupSFX(mState);
        mCtl->InitSFX();
    }
    void TearDown() override
    {
        mCtl.reset();
        delete mState;
        SimSurface::ShutdownSystem();
        mLoader.reset();
    }
    static SimSurface Surface(const char *name) { return SimSurface(Attrib::StringToKey(name)); }
    void StandOn(const char *w0, const char *w1, const char *w2, const char *w3)
    {
        const char *names[] = {w0, w1, w2, w3};
        for (int i = 0; i < 4; ++i)
            mCar.mWheel[i].mTerrainType = Surface(names[i]);
    }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    JVX_CarState mCar{Sound::CONTEXT_PLAYER};
    JVXCar *mState = nullptr;
    std::unique_ptr<SFXCTL_Wheel> mCtl;
};

// Only wheels on the ground add their raw slip to their side; every wheel's scaled slip, traction
// loss and load follow it, on the air too.
TEST_F(WheelControllerTest, SidesSumTheSlipOfWheelsOnTheGround)
{
    const struct
    {
        bVector2 slip;
        int onGround;
        float traction;
        float load;
        bVector2 norm;
        float normLoad;
    } wheels[4] = {
        {{1.0f, 2.0f}, 1, -0.5f, 4000.0f, {200.0f, 162.0f}, 0.0f},
        {{10.0f, -20.0f}, 1, 0.25f, 7000.0f, {1023.0f, -1023.0f}, 511.5f},
        {{-0.5f, 0.5f}, 0, 0.0f, 12000.0f, {-100.0f, 40.5f}, 1023.0f},
        {{2.0f, -1.0f}, 0, 1.0f, 0.0f, {400.0f, -81.0f}, 0.0f},
    };
    for (int i = 0; i < 4; ++i)
    {
        mCar.mWheel[i].mWheelSlip = wheels[i].slip;
        mCar.mWheel[i].mWheelOnGround = wheels[i].onGround;
        mCar.mWheel[i].mPercentFsFkTransfer = wheels[i].traction;
        mCar.mWheel[i].mLoad = wheels[i].load;
    }
    mCtl->UpdateParams(1.0f / 60.0f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(mCtl->m_NormWheelSlip[i].x, wheels[i].norm.x);
        EXPECT_FLOAT_EQ(mCtl->m_NormWheelSlip[i].y, wheels[i].norm.y);
        EXPECT_FLOAT_EQ(mCtl->m_fWheelTractionMag[i], std::fabs(wheels[i].traction));
        EXPECT_FLOAT_EQ(mCtl->m_fLoad[i], wheels[i].normLoad);
    }
    // Left: wheel 0 only (3 is in the air); right: wheel 1 only (2 is in the air).
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalLeftWheelSlip.x, 1.0f);
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalLeftWheelSlip.y, 2.0f);
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalRightWheelSlip.x, 10.0f);
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalRightWheelSlip.y, -20.0f);
    EXPECT_TRUE(mCtl->LeftSideTouchingGround);
    EXPECT_TRUE(mCtl->RightSideTouchingGround);

    // The totals start again each update; a side with both wheels up touches nothing.
    mCar.mWheel[0].mWheelOnGround = 0;
    mCtl->UpdateParams(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalLeftWheelSlip.x, 0.0f);
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalLeftWheelSlip.y, 0.0f);
    EXPECT_FLOAT_EQ(mCtl->m_bvTotalRightWheelSlip.x, 10.0f);
    EXPECT_FALSE(mCtl->LeftSideTouchingGround);
    EXPECT_FLOAT_EQ(mCtl->m_NormWheelSlip[0].x, 200.0f) << "in the air, still current";
}

// A side takes a surface only when both its wheels agree, keeps its own otherwise, and remembers
// the one of the update before; a blown tyre puts its side on the rim whatever the road.
TEST_F(WheelControllerTest, SideSurfaceNeedsBothWheelsAndABlownTyreSoundsTheRim)
{
    EXPECT_EQ(mCtl->LeftSideTerrain.GetConstCollection(), nullptr) << "empty until the first update";

    StandOn("asphalt", "asphalt", "asphalt", "asphalt");
    mCtl->UpdateParams(0.1f);
    EXPECT_TRUE(mCtl->LeftSideTerrain == Surface("asphalt"));
    EXPECT_TRUE(mCtl->RightSideTerrain == Surface("asphalt"));

    StandOn("grass", "grass", "asphalt", "asphalt"); // left 0/3 disagree, right 1/2 disagree
    mCtl->UpdateParams(0.1f);
    EXPECT_TRUE(mCtl->LeftSideTerrain == Surface("asphalt"));
    EXPECT_TRUE(mCtl->RightSideTerrain == Surface("asphalt"));

    StandOn("grass", "grass", "grass", "grass");
    mCtl->UpdateParams(0.1f);
    EXPECT_TRUE(mCtl->LeftSideTerrain == Surface("grass"));
    EXPECT_TRUE(mCtl->PrevLeftSideTerrain == Surface("asphalt"));

    mCar.mWheel[2].mBlownState = TIRE_DAMAGE_BLOWN;
    mCtl->UpdateParams(0.1f);
    EXPECT_TRUE(mCtl->RightSideTerrain == Surface("blown_tire"));
    EXPECT_TRUE(mCtl->PrevRightSideTerrain == Surface("grass"));
    EXPECT_TRUE(mCtl->LeftSideTerrain == Surface("grass")) << "the other side rolls on";
    mCar.mWheel[2].mBlownState = TIRE_DAMAGE_PUNCTURED;
    mCtl->UpdateParams(0.1f);
    EXPECT_TRUE(mCtl->RightSideTerrain == Surface("grass")) << "only a blown tyre runs on its rim";

    mCar.mWheel[3].mBlownState = TIRE_DAMAGE_BLOWN;
    mCtl->UpdateParams(0.1f);
    EXPECT_TRUE(mCtl->LeftSideTerrain == Surface("blown_tire"));
}

// The tyre points sit 5 m to each side and 3 m ahead of the car, in its own axes; traffic cars
// keep theirs where they were.
TEST_F(WheelControllerTest, TyrePointsBesideAndAheadOfTheCar)
{
    // Turned a quarter: forward is +y, left is -x.
    mCar.mMatrix = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 1, 1}};
    mCtl->UpdateParams(0.1f);
    EXPECT_FLOAT_EQ(mCtl->v3NewPosRight.x, 15.0f);
    EXPECT_FLOAT_EQ(mCtl->v3NewPosRight.y, 23.0f);
    EXPECT_FLOAT_EQ(mCtl->v3NewPosRight.z, 1.0f);
    EXPECT_FLOAT_EQ(mCtl->v3NewPosLeft.x, 5.0f);
    EXPECT_FLOAT_EQ(mCtl->v3NewPosLeft.y, 23.0f);
    EXPECT_EQ(mCtl->GetWheelPos(true, SFXCTL_Wheel::kTirePosType), &mCtl->v3NewPosRight);
    EXPECT_EQ(mCtl->GetWheelPos(false, SFXCTL_Wheel::kTirePosType), &mCtl->v3NewPosLeft);
    const bVector3 *centre = mCtl->GetWheelPos(true, 0);
    ASSERT_NE(centre, nullptr);
    EXPECT_FLOAT_EQ(centre->x, 10.0f);
    EXPECT_FLOAT_EQ(centre->y, 20.0f);

    JVX_CarState traffic(Sound::CONTEXT_TRAFFIC);
    traffic.mMatrix.v3 = bVector4(50, 50, 0, 1);
    mState->m_pCar = &traffic;
    mCtl->UpdateParams(0.1f);
    EXPECT_FLOAT_EQ(mCtl->v3NewPosRight.x, 15.0f) << "a traffic car's points are not placed";
    mState->m_pCar = nullptr;
    EXPECT_EQ(mCtl->GetWheelPos(true, 0), nullptr);
    mCtl->UpdateParams(0.1f); // without a car nothing is read
}
} // namespace
