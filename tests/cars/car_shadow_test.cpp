#include "cars/car_shadow.h"

#include "base/bmath.h"
#include "cars/car_render_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "main/game_flow.h"
#include "render/ematrix.h"
#include "render/sun.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "world/world_fixture.h"
#include "world/world_pos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace testsupport;

namespace
{
// Flat ground at height 0 over render x and y from -8 to 8, and a pit 30 deep at render x -24 to
// -16, y -4 to 4 (away from the shadows the default sun casts towards +x) (world collision axes: x = -render y, y =
// render z, z = render x).
PackDesc Ground()
{
    PackDesc pack(1);
    ArticleDesc ground;
    ground.strips = {GroundStrip(-8, -8, 8, 8, 0.0f, 2)};
    ground.surfaces = {"asphalt"};
    ArticleDesc pit;
    pit.strips = {GroundStrip(-4, -24, 4, -16, -30.0f)};
    pit.surfaces = {"asphalt"};
    InstanceDesc a;
    a.article = pack.Article(ground);
    pack.Instance(a);
    InstanceDesc b;
    b.article = pack.Article(pit);
    pack.Instance(b);
    return pack;
}

// A car over the ground: its collider and position cache, a shadow texture the strips only
// carry, and the game flow in the state a test asks, restored after.
class CarShadow : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        PackDesc pack = Ground();
        WorldDesc desc(-50, -50, 10, 10, 10);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
        mSavedState = TheGameFlowManager.GetState();
        mCollider = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_Faces, 0);
        mCollider->Refresh({0, 0, 0}, 60.0f, false);
        mPos = std::make_unique<WWorldPos>();
        mCar.mWCollider = mCollider;
        mCar.mWorldPos = mPos.get();
        mCar.mCar_elevation = &mElevation;
        mCar.AABBMin = bVector3(-2.0f, -0.9f, 0.0f);
        mCar.AABBMax = bVector3(2.0f, 0.9f, 1.3f);
        mCar.ShadowTexture = &mTexture;
        mCar.ShadowRampTexture = &mTexture;
        mCar.mMinLodLevel = CARPART_LOD_A;
    }
    void TearDown() override
    {
        TheGameFlowManager.SetState(mSavedState);
        SunInfo = nullptr;
        mPos.reset();
        WCollider::Destroy(mCollider);
        WorldTest::TearDown();
    }

    void Place(float x, float y, float z)
    {
        mPosition = bVector3(x, y, z);
        bIdentity(&mLocalWorld);
        mLocalWorld[3] = bVector4(x, y, z, 1.0f);
        bIdentity(&mWorldLocal);
        mWorldLocal[3] = bVector4(-x, -y, -z, 1.0f);
    }
    // Strips are left in the strip buffer (no view draws them); a sentinel tells whether any began.
    static void MarkNoStrip() { e_current_strip_vert = -1; }
    static bool StripBegan() { return e_current_strip_vert != -1; }
    // Alpha of the strip's first vertex as the half-range colour keeps it (doubled).
    static int StripAlpha() { return static_cast<int>(eSTRIP.Verts[0].colour & 0xFFu) / 2; }

    void Ambient()
    {
        bIdentity(&mBiased);
        DrawAmbientShadow(mCar, nullptr, &mPosition, 1.0f, &mLocalWorld, &mWorldLocal, &mBiased);
    }
    void Projected(int lod)
    {
        DrawBrillProjShadow(mCar, nullptr, &mPosition, &mLocalWorld, &mWorldLocal, &mBiased, lod);
    }

    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
    WCollider *mCollider = nullptr;
    std::unique_ptr<WWorldPos> mPos;
    float mElevation = 0.0f;
    TextureInfo mTexture{};
    CarShadowCar mCar;
    bVector3 mPosition{0, 0, 0};
    bMatrix4 mLocalWorld, mWorldLocal, mBiased;
};

TEST_F(CarShadow, FadesAsTheCarRisesAndVanishesAtEightUnits)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Place(0, 0, 0);
    MarkNoStrip();
    Ambient();
    ASSERT_TRUE(StripBegan());
    EXPECT_EQ(StripAlpha(), 25);
    EXPECT_FLOAT_EQ(eSTRIP.Verts[0].z, 0.0f); // on the ground
    Projected(CARPART_LOD_A);
    EXPECT_EQ(StripAlpha(), 27);

    Place(0, 0, 4);
    Ambient();
    EXPECT_FLOAT_EQ(car_elevation, 4.0f);
    EXPECT_EQ(StripAlpha(), 12);
    Projected(CARPART_LOD_A);
    EXPECT_EQ(StripAlpha(), 13);
    EXPECT_FLOAT_EQ(FancyCarShadowEdgeMult, 1.4f - 0.3f * 0.5f);

    Place(0, 0, 8);
    MarkNoStrip();
    Ambient();
    EXPECT_FALSE(StripBegan()); // alpha 0: no ambient shadow
    EXPECT_FLOAT_EQ(mElevation, 0.0f);
    Projected(CARPART_LOD_A);
    ASSERT_TRUE(StripBegan());
    EXPECT_EQ(StripAlpha(), 0);
}

TEST_F(CarShadow, FrontEndAmbientIsFlatAtAlpha110WhateverTheTilt)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    Place(0, 0, 0.5f);
    eRotateX(&mLocalWorld, &mLocalWorld, 0x2000); // an eighth of a turn of roll
    mLocalWorld[3] = bVector4(0, 0, 0.5f, 1.0f);
    MarkNoStrip();
    Ambient();
    ASSERT_TRUE(StripBegan());
    EXPECT_EQ(e_current_strip_vert, 8);
    EXPECT_EQ(StripAlpha(), 110);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(eSTRIP.Verts[i].z, 0.0f) << i;
}

TEST_F(CarShadow, OffTheGroundTheHelicopterDropsItsRowsAndACarKeepsItsHeight)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mElevation = -1.5f; // the ground height last found under this car
    Place(11.0f, 0, 0); // past the ground's edge: no face under any grid point
    mCar.IsPoliceHelicopter = true;
    MarkNoStrip();
    Ambient();
    EXPECT_FALSE(StripBegan());
    EXPECT_FLOAT_EQ(hull_Normal.z, 1.0f);
    mCar.IsPoliceHelicopter = false;
    Ambient();
    ASSERT_TRUE(StripBegan());
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(eSTRIP.Verts[i].z, -1.5f) << i;
}

TEST_F(CarShadow, NoProjectedShadowBelowTheThirdLevel)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Place(0, 0, 0);
    Ambient();
    MarkNoStrip();
    Projected(CARPART_LOD_D);
    EXPECT_FALSE(StripBegan());
    Projected(CARPART_LOD_E);
    EXPECT_FALSE(StripBegan());
    Projected(CARPART_LOD_C);
    EXPECT_TRUE(StripBegan());
    // Off the projected shadow switch the hull is still built, nothing drawn.
    dshad = 0;
    MarkNoStrip();
    Projected(CARPART_LOD_A);
    dshad = 1;
    EXPECT_FALSE(StripBegan());
}

TEST_F(CarShadow, HullPointsTwentyFromTheGroundPlaneAreDropped)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Place(0, 0, 0);
    Ambient(); // hull_Origin and hull_Normal of this car
    ASSERT_NEAR(hull_Normal.z, 0.9999f, 1e-4f);
    bVector4 pts[16];
    const float xy[5][2] = {{-2, -2}, {2, -2}, {-20, 0}, {2, 2}, {-2, 2}}; // (-20, 0) over the pit
    for (int i = 0; i < 16; ++i)
        pts[i] = bVector4(i < 5 ? xy[i][0] : 0.5f, i < 5 ? xy[i][1] : 0.25f * static_cast<float>(i - 10), 0, 1);
    int n = 16;
    convex_hull(mPos.get(), pts, mCollider, n, 0.0f, 0.06f, 0);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_GT(hullVertArray2[i].x, -3.0f) << i;
        EXPECT_FLOAT_EQ(hullVertArray2[i].z, 0.0f) << i;
    }
    // Without a collider the hull stays whole, on the plane it was cast on.
    n = 16;
    convex_hull(mPos.get(), pts, nullptr, n, 1.5f, 0.06f, 0);
    ASSERT_EQ(n, 5);
    EXPECT_FLOAT_EQ(hullVertArray2[2].z, 1.5f);
}

// The render info's own shadows: its collider, its ground cache and its ground height.
TEST_F(CarShadow, TheCarsShadowsReadItsColliderAndKeepItsGroundHeight)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    InitCarRender();
    RideInfo ride;
    ride.Init(CARTYPE_RACER00, CarRenderUsage_AIRacer, 0, 0);
    ride.mMinLodLevel = CARPART_LOD_A, ride.mMaxLodLevel = CARPART_LOD_C;
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &car = *held;
    car.SetCollider(mCollider);
    car.AABBMin = mCar.AABBMin, car.AABBMax = mCar.AABBMax;
    car.ShadowTexture = car.ShadowRampTexture = &mTexture;
    car.mCar_elevation = 99.0f;
    Place(0, 0, 4);
    bIdentity(&mBiased);
    MarkNoStrip();
    car.DrawAmbientShadow(nullptr, &mPosition, 1.0f, &mLocalWorld, &mWorldLocal, &mBiased);
    ASSERT_TRUE(StripBegan());
    EXPECT_FLOAT_EQ(car.mCar_elevation, 0.0f) << "the ground under the car";
    EXPECT_FLOAT_EQ(car_elevation, 4.0f);
    EXPECT_EQ(StripAlpha(), 12);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(eSTRIP.Verts[i].z, 0.0f) << i;
    EXPECT_TRUE(car.mWorldPos.OnValidFace());
    // At the car's best level the hull's corners are rounded: three points each.
    MarkNoStrip();
    car.DrawBrillProjShadow(nullptr, &mPosition, &mLocalWorld, &mWorldLocal, &mBiased, CARPART_LOD_A);
    ASSERT_TRUE(StripBegan());
    EXPECT_EQ(StripAlpha(), 13);
    const int rounded = e_current_strip_vert;
    MarkNoStrip();
    car.DrawBrillProjShadow(nullptr, &mPosition, &mLocalWorld, &mWorldLocal, &mBiased, CARPART_LOD_B);
    ASSERT_TRUE(StripBegan());
    // The footprint's hull has 6 corners: rounded, 18 points leave 6 to the last edge strip (14
    // vertices); as is, 6 points leave 2 (6 vertices).
    EXPECT_EQ(rounded, 14);
    EXPECT_EQ(e_current_strip_vert, 6);
}

TEST(CarShadowSun, ALowSunCastsTheTwentyTwoDegreeLength)
{
    SunChunkInfo sun;
    SunInfo = &sun;
    bVector3 car(0, 0, 0);
    auto lengthPerHeight = [&](float degrees)
    {
        const float r = degrees * 3.14159265f / 180.0f;
        sun.PositionX = -1000.0f * std::cos(r);
        sun.PositionY = 0.0f;
        sun.PositionZ = 1000.0f * std::sin(r);
        sh_Setup(&car);
        EXPECT_FLOAT_EQ(cs_OneOverZ, 1.0f / cs_lightV.z);
        return std::hypot(cs_lightV.x, cs_lightV.y) / -cs_lightV.z;
    };
    const float limit = lengthPerHeight(4000.0f * 360.0f / 65536.0f);
    EXPECT_NEAR(lengthPerHeight(10.0f), limit, 1e-4f);
    EXPECT_NEAR(lengthPerHeight(2.0f), limit, 1e-4f);
    EXPECT_NEAR(lengthPerHeight(-5.0f), limit, 1e-4f); // below the horizon too
    EXPECT_LT(lengthPerHeight(45.0f), limit * 0.5f);
    EXPECT_NEAR(lengthPerHeight(45.0f), 1.0f, 1e-3f);
    SunInfo = nullptr;
    sh_Setup(&car); // without a sun: the fixed light high on the -x side
    EXPECT_GT(cs_lightV.x, 0.0f);
    EXPECT_LT(cs_lightV.z, 0.0f);
}

TEST(CarShadowHull, MonotoneChainKeepsTheCornersAndSmoothingTriples)
{
    bVector4 pts[8] = {{0, 0, 0, 1}, {4, 0, 0, 1}, {4, 2, 0, 1}, {0, 2, 0, 1},
                       {2, 1, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1.5f, 0, 1}};
    float *P[9];
    for (int i = 0; i < 8; ++i)
        P[i] = &pts[i].x;
    const int n = ch2d(P, 8);
    ASSERT_EQ(n, 4); // the point on the bottom edge is no corner
    for (int i = 0; i < n; ++i)
    {
        const bool corner = (P[i][0] == 0 || P[i][0] == 4) && (P[i][1] == 0 || P[i][1] == 2);
        EXPECT_TRUE(corner) << P[i][0] << "," << P[i][1];
        hullVertArray2[i] = bVector4(P[i][0], P[i][1], 0, 1);
    }
    // Counter-clockwise from the lowest x (ties: highest y first).
    EXPECT_EQ(P[0][0], 0.0f);
    EXPECT_EQ(P[0][1], 2.0f);
    EXPECT_EQ(P[1][1], 0.0f);
    ASSERT_EQ(smooth_shadow_corners(n), 12);
    // Corner 1 (0, 0) after (0, 2) and before (4, 0): a third back up, a third on.
    EXPECT_FLOAT_EQ(hullVertArray3[3].x, 0.0f);
    EXPECT_FLOAT_EQ(hullVertArray3[3].y, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(hullVertArray3[5].x, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(hullVertArray3[5].y, 0.0f);
    EXPECT_FLOAT_EQ(hullVertArray3[4].x, 4.0f / 9.0f);
    EXPECT_FLOAT_EQ(hullVertArray3[4].y, 2.0f / 9.0f);
}
TEST_F(CarShadow, TheAmbientGridSpansTheWidenedBoxStretchedAwayFromTheSun)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Place(0, 0, 0);
    MarkNoStrip();
    Ambient();
    ASSERT_EQ(e_current_strip_vert, 8);
    // The last strip, rows 2 and 3: the box x 1.05, its x steps widened by a third of the sun's
    // offset 0.2791 (the default sun at (-16384, 0, 7000) is low to -x).
    const struct
    {
        int vertex;
        float x, y;
    } corners[] = {{0, -2.1f, 0.315f}, {1, -2.1f, 0.945f}, {2, -0.60695f, 0.315f}, {7, 2.37915f, 0.945f}};
    for (const auto &c : corners)
    {
        EXPECT_NEAR(eSTRIP.Verts[c.vertex].x, c.x, 1e-4f) << c.vertex;
        EXPECT_NEAR(eSTRIP.Verts[c.vertex].y, c.y, 1e-4f) << c.vertex;
    }
}

TEST_F(CarShadow, AHelicoptersGridPointsOffTheGroundSinkOutOfSight)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    mCar.IsPoliceHelicopter = true;
    Place(7.3f, 0, 0); // the last column of the grid is past the ground's edge at 8
    MarkNoStrip();
    Ambient();
    mCar.IsPoliceHelicopter = false;
    ASSERT_EQ(e_current_strip_vert, 8) << "one bad point a row: the rows are still drawn";
    EXPECT_FLOAT_EQ(eSTRIP.Verts[0].z, 0.0f);
    EXPECT_FLOAT_EQ(eSTRIP.Verts[6].z, -100.0f);
    EXPECT_FLOAT_EQ(eSTRIP.Verts[7].z, -100.0f);
    Place(7.7f, 0, 0); // two bad points a row: more than three in every pair of rows
    MarkNoStrip();
    mCar.IsPoliceHelicopter = true;
    Ambient();
    mCar.IsPoliceHelicopter = false;
    EXPECT_FALSE(StripBegan());
}

TEST_F(CarShadow, UnderAHighSunTheProjectedShadowIsTheCarsFootprint)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    SunChunkInfo sun{};
    sun.PositionZ = 1000.0f; // straight overhead: the cloud falls straight down
    SunInfo = &sun;
    Place(0, 0, 0);
    Ambient();
    MarkNoStrip();
    Projected(CARPART_LOD_B); // not rounded: the hull's own corners
    ASSERT_TRUE(StripBegan());
    // The unit cloud scaled by 1.75 and 0.75: a 3.5 by 1.5 footprint.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(std::fabs(hullVertArray2[i].x), 1.75f, 1e-4f) << i;
        EXPECT_NEAR(std::fabs(hullVertArray2[i].y), 0.75f, 1e-4f) << i;
    }
}

TEST_F(CarShadow, AHullPointExactlyTwentyFromTheGroundPlaneIsDropped)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    Place(0, 0, 0);
    Ambient();
    bVector4 pts[4] = {{-2, -2, 0, 1}, {2, -2, 0, 1}, {2, 2, 0, 1}, {-2, 2, 0, 1}};
    hull_Normal = bVector3(0, 0, 1);
    const struct
    {
        float planeZ;
        int kept;
    } cases[] = {{20.0f, 0}, {19.99f, 4}}; // the ground is at 0
    for (const auto &c : cases)
    {
        hull_Origin = bVector3(0, 0, c.planeZ);
        int n = 4;
        convex_hull(mPos.get(), pts, mCollider, n, 0.0f, 0.06f, 0);
        EXPECT_EQ(n, c.kept) << c.planeZ;
    }
}

} // namespace
