/*
 * Checks what a car's Render call decides and submits: the level of detail, whether the car is
 * skipped, and the matrices, flags and shadow strips of its parts. One fixture prepares car types,
 * two views on one camera and a private frame buffer, enough for tests that read return values and
 * view counters. A second fixture builds on it with textures and part models, so a test can draw
 * and then read the queued records before the next flush. Much of the input is global state (game
 * flow, forced levels, world time, buffer pointers), which a test changes directly.
 */
#include "cars/car_render_info.h"

#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "base/string_hash.h"
#include "cars/car_damage.h"
#include "host/gx_backend.h"
#include "main/timer.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/car_writer.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

// Declared outside the unnamed namespace so that it refers to the drawing code's own global;
// inside, it would name a separate variable local to this file.
extern float CamberRear; // a tweakable of the car drawing

namespace
{
// The car types only (no parts): a racer, a traffic car and a police car, drawn into the first
// player's view, whose planes lie far away, with frame memory of its own.
class CarRenderTest : public ::testing::Test
{
  protected:
    // Saves the views before changing them. The game flow is set to racing here for each test, so
    // a test may end in the front end without affecting the next one of this fixture.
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
        // Both views get the same matrix, planes, camera and H, so when a test draws one car into
        // each, a different result comes from which view it is and not from its setup.
        for (EVIEW_ID id : {EVIEW_PLAYER1, EVIEW_SHADOWMAP1})
        {
            eView *v = eGetView(id);
            v->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
            // The normal is zero, so the plane's value does not depend on where a point lies, and
            // moving a car from 1 to 200 metres away cannot change the clipping.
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
        // The forced levels and the allocation failure marks are globals. They are kept here and
        // put back by TearDown, so a test may leave a level forced or run the frame memory dry.
        mForce[0] = ForceCarLOD, mForce[1] = ForceTireLOD;
        mFailed[0] = FrameMallocFailed, mFailed[1] = FrameMallocFailAmount;
    }
    // The frame pointers go back to their saved values before the buffer is freed, so they do not
    // point into released memory.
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

    // The car is constructed from the address of a RideInfo, so a caller keeps the returned copy
    // in a variable declared before the car; locals are destroyed in reverse order and the ride
    // then outlives it.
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
        // After the null pointer come the flags, a further zero and the reflection switch. Other
        // tests pass 0x100 for the first and 1 for the last.
        return car.Render(view, &position, &body, tires, brakes, nullptr, 0, 0, 0, 1.0f, CARPART_LOD_A, CARPART_LOD_A);
    }

    // Room for all the draws of one test: neither Draw nor DrawFresh moves CurrentBufferPos back
    // itself.
    static constexpr int kFrameBytes = 65536;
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
    // Neighbouring sizes pin down the limits. The racer changes level between 120 and 119, 25 and
    // 24, 20 and 19, and 10 and 9 pixels. Traffic keeps finer levels for longer: 20 pixels still
    // gives A, where the racer gets C. The third car shows that its minimum of C does not shift
    // the limits, as 15 pixels gives D just as for the racer.
    struct Case
    {
        CarRenderInfo *car;
        int pixels;
        int lod;
    } cases[] = {
        {&r, 120, CARPART_LOD_A},  {&r, 119, CARPART_LOD_B}, {&r, 24, CARPART_LOD_C}, {&r, 9, CARPART_LOD_E},
        {&r, 0, CARPART_LOD_E},    {&t, 3, CARPART_LOD_D},   {&t, 20, CARPART_LOD_A}, {&low, 3, CARPART_LOD_E},
        {&low, 15, CARPART_LOD_D}, {&r, 25, CARPART_LOD_B},  {&r, 20, CARPART_LOD_C}, {&r, 19, CARPART_LOD_D},
        {&r, 10, CARPART_LOD_D},   {&t, 4, CARPART_LOD_C},   {&t, 10, CARPART_LOD_B},
    };
    for (const Case &c : cases)
    {
        // No expected level is -2, so an output that ChooseLodLevels failed to write would show up
        // as a mismatch.
        int body = -2, tire = -2;
        c.car->ChooseLodLevels(c.pixels, &body, &tire);
        EXPECT_EQ(body, c.lod) << c.pixels << " pixels, minimum " << c.car->GetMinLodLevel();
        EXPECT_EQ(tire, c.lod);
    }
    ForceCarLOD = CARPART_LOD_A;
    int body = -2, tire = -2;
    low.ChooseLodLevels(200, &body, &tire);
    EXPECT_EQ(body, CARPART_LOD_C) << "a forced level below the minimum gives the minimum";
    // A forced level past the end is brought back to the ride's maximum, E. At 200 pixels the size
    // alone would not give E, so the result comes from the forced value.
    ForceTireLOD = 9;
    low.ChooseLodLevels(200, &body, &tire);
    EXPECT_EQ(tire, CARPART_LOD_E);
}

TEST_F(CarRenderTest, TheHorizontalSplitCountsSeventyPercent)
{
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(100), 100);
    CurrentViewMode = EVIEWMODE_TWOH;
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(100), 70);
    // 70 percent of 3 is 2.1, which comes back as the whole number 2.
    EXPECT_EQ(CarRenderInfo::ScaleCarPixelSize(3), 2);
    // The view mode is still the horizontal split here, so the unscaled 100 is due to the game
    // flow state alone.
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
    // The total is counted even for a car too small to draw, while the in-view count rises only
    // once the car passes the size test. The shadow map view skips that test, so the same car at
    // 200 metres is drawn and counted there.
    EXPECT_EQ(player->NumCopsTotal, 1u);
    EXPECT_EQ(player->NumCopsInView, 0u);
    EXPECT_EQ(Draw(car, shadow, 200.0f), 1);
    EXPECT_EQ(shadow->NumCopsInView, 1u);
    EXPECT_EQ(Draw(car, player, 20.0f), 1) << "15 pixels";
    EXPECT_EQ(player->NumCopsInView, 1u);
    // The distance is the one that has just been drawn, so only the switch can cause the 0. The
    // fixture does not save DrawCars, so the test sets it back itself.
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
    // With the car 1 metre ahead, the camera at the origin is at (-1, 0, 0) in car space, within
    // -2 to 2 in x, -1 to 1 in y and -1 to 1.5 in z.
    EXPECT_EQ(Draw(car, player, 1.0f), 0) << "at level A, a metre away, inside the box";
    EXPECT_EQ(player->NumCopsInView, 0u);
    ForceCarLOD = CARPART_LOD_B;
    EXPECT_EQ(Draw(car, player, 1.0f), 1) << "only level A checks";
    ForceCarLOD = -1;
    car.SetFlashing(true);
    car.UpdateFlashing(0.5f);
    // The level B draw above has already gone through, so the blinking draw is compared with the
    // count just before it and not with zero.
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
    // A matrix of sixteen floats takes 64 bytes, so a second one would need 128 and does not fit
    // in 100. Render must then give up and return 0. TearDown restores the real end of the buffer.
    CurrentBufferEnd = CurrentBufferPos + 100; // room for one matrix only
    EXPECT_EQ(Draw(car, eGetView(EVIEW_PLAYER1), 20.0f), 0);
}

// Cars with part models on one-strip solids, each kind of part on a texture of its own, the two
// shadow textures loaded, drawn on the null back end: what a Render call submitted is read from
// the texture buckets, and the last shadow strip from the strip buffer.
class CarRenderParts : public CarRenderTest
{
  protected:
    // The base fixture comes first because it provides the car types, views and frame memory. The
    // textures are loaded before any car is built, and the null back end is in place before
    // anything is drawn or flushed.
    void SetUp() override
    {
        CarRenderTest::SetUp();
        InitVehicleDamage();
        eInitTextures();
        mStrings.Open();
        testsupport::TexturePackDesc pack;
        pack.name = "CARPARTS";
        pack.filename = "CARPARTS.BIN";
        for (const char *name : {"CARSHADOW", "SHADOWRAMP", "T_BODY", "T_MIRROR", "T_DRIVER", "T_TRUNK", "T_HOOD"})
            pack.textures.push_back(testsupport::SolidTexture(name, 8, 16, 16, 16));
        mTextures = std::make_unique<testsupport::LoadedChunks>(testsupport::TexturePackChunk(pack));
        mPrevious = HostGXSetBackend(&HostGXNullBackend());
        mWorldTime = WorldTimeElapsed;
        mDriver = NISRaceDriverVisible;
    }
    // Undoes SetUp from the top down. The buckets are flushed first, while the textures, solids
    // and null back end that the queued records depend on are still there; the car goes before the
    // solids its models point to.
    void TearDown() override
    {
        eFlushTextureBucketList();
        NISRaceDriverVisible = mDriver;
        WorldTimeElapsed = mWorldTime;
        HostGXSetBackend(mPrevious);
        mCar.reset();
        mSolids.clear();
        mTextures.reset();
        mStrings.Close();
        CarRenderTest::TearDown();
    }

    static TextureInfo *Texture(const char *name) { return GetTextureInfo(bStringHash(name), 0, 0); }

    // The car of the type with the slots' models at every level, each on the named texture.
    CarRenderInfo &Build(CarType type, std::initializer_list<std::pair<int, const char *>> parts)
    {
        // Destroys the previous car before mRide, which it was built on, is overwritten. A
        // reference returned by an earlier Build is therefore dead after the next one. Solids from
        // earlier calls stay in mSolids until TearDown.
        mCar.reset();
        mRide = Ride(type, CARPART_LOD_A, CARPART_LOD_E);
        for (const auto &part : parts)
            mRide.EnablePart(part.first);
        mCar = std::make_unique<CarRenderInfo>(&mRide);
        for (const auto &part : parts)
        {
            testsupport::MeshSolidDesc d;
            d.textures = {Texture(part.second)};
            testsupport::MeshStripDesc strip;
            // One strip on one texture makes each drawn part queue one record, so the size of
            // Submitted is the number of times the part was drawn: two for a wheel slot, which
            // serves the right and the left side.
            strip.numVerts = 4;
            d.strips.push_back(strip);
            mSolids.push_back(std::make_unique<testsupport::MeshSolid>(d));
            // Pool models, as the car's own: the car frees them.
            for (int lod = 0; lod < CARPART_LOD_NUM; ++lod)
            {
                // Each level needs a model of its own because the car frees them one by one, but
                // all of them share one solid. A record thus tells which part was drawn, not at
                // which level.
                eModel *model = ::new (bMalloc(CarPartModelPool)) eModel();
                model->Solid = mSolids.back()->solid;
                mCar->mCarPartModels[part.first][lod].SetModel(model);
            }
        }
        mCar->AABBMin = bVector3(-2, -1, 0), mCar->AABBMax = bVector3(2, 1, 1.5f);
        return *mCar;
    }
    // Records queued on the texture since the last flush.
    static std::vector<eDataRender *> Submitted(const char *texture)
    {
        // Collects pointers to the queued records themselves, in list order, from all the bucket
        // lists. They must be read before the next flush, and so before the next DrawFresh.
        std::vector<eDataRender *> out;
        TextureInfo *t = Texture(texture);
        for (bTList<eTextureBucket> &list : g_TextureBucketList)
            for (eTextureBucket *b = list.GetHead(); !list.EndOfList(b); b = b->GetNext())
                if (b->Texture == t)
                    for (eDataRender *r = b->DataRenderList.GetHead(); !b->DataRenderList.EndOfList(r); r = r->GetNext())
                        out.push_back(r);
        return out;
    }
    // Draws as Draw does, after clearing the buckets and marking the strip buffer unused.
    static int DrawFresh(CarRenderInfo &car, eView *view, float x, int reflexion = 0)
    {
        // The flush comes before the draw and none follows it, so on return the buckets hold this
        // call's records only. The strip counter is set to -1, a value a drawn strip replaces with
        // its vertex count.
        eFlushTextureBucketList();
        e_current_strip_vert = -1;
        const bVector3 position(x, 0, 0);
        bMatrix4 body = eMathIdentityMatrix;
        bMatrix4 tires[4], brakes[4];
        for (int i = 0; i < 4; ++i)
            tires[i] = brakes[i] = eMathIdentityMatrix;
        return car.Render(view, &position, &body, tires, brakes, nullptr, 0, 0, reflexion, 1.0f, CARPART_LOD_A,
                          CARPART_LOD_A);
    }
    static bool ShadowDrawn() { return e_current_strip_vert != -1; }
    // Alpha of the last shadow strip's first vertex (the strip buffer keeps it doubled).
    static int LastShadowAlpha() { return static_cast<int>(eSTRIP.Verts[0].colour & 0xFFu) / 2; }

    testsupport::SharedStringPoolHold mStrings;
    std::unique_ptr<testsupport::LoadedChunks> mTextures;
    std::vector<std::unique_ptr<testsupport::MeshSolid>> mSolids;
    RideInfo mRide;
    std::unique_ptr<CarRenderInfo> mCar;
    HostGXBackend *mPrevious = nullptr;
    float mWorldTime = 0.0f;
    int mDriver = 1;
};

TEST_F(CarRenderParts, ReflectionsDrawNeitherMirrorsNorShadows)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {{CARSLOTID_BODY, "T_BODY"}, {CARSLOTID_LEFT_SIDE_MIRROR, "T_MIRROR"},
                                                 {CARSLOTID_RIGHT_SIDE_MIRROR, "T_MIRROR"}});
    ASSERT_NE(car.ShadowTexture, nullptr);
    ASSERT_NE(car.ShadowRampTexture, nullptr);
    eView *view = eGetView(EVIEW_PLAYER1);
    ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
    EXPECT_EQ(Submitted("T_BODY").size(), 1u);
    EXPECT_EQ(Submitted("T_MIRROR").size(), 2u);
    EXPECT_TRUE(ShadowDrawn());
    // The same car and distance with only the reflection switch changed, so the missing mirrors
    // and shadow cannot come from the size or level.
    ASSERT_EQ(DrawFresh(car, view, 10.0f, 1), 1);
    EXPECT_EQ(Submitted("T_BODY").size(), 1u);
    EXPECT_TRUE(Submitted("T_MIRROR").empty());
    EXPECT_FALSE(ShadowDrawn());
    DrawCarShadow = 0;
    DrawFresh(car, view, 10.0f);
    DrawCarShadow = 1;
    EXPECT_FALSE(ShadowDrawn()) << "shadows switched off";
}

TEST_F(CarRenderParts, TheFrontEndNeverDrawsTheDriver)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {{CARSLOTID_BODY, "T_BODY"}, {CARSLOTID_DRIVER, "T_DRIVER"}});
    eView *view = eGetView(EVIEW_PLAYER1);
    struct Case
    {
        GameFlowState state;
        int visible;
        size_t drivers;
    } cases[] = {{GAMEFLOW_STATE_RACING, 1, 1}, {GAMEFLOW_STATE_RACING, 0, 0}, {GAMEFLOW_STATE_IN_FRONTEND, 1, 0}};
    for (const Case &c : cases)
    {
        TheGameFlowManager.SetState(c.state);
        SetNISRaceDriverVisible(c.visible);
        // The result of 1 and the single body record show that the car itself was drawn, so a
        // missing driver is not just a skipped car.
        ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
        EXPECT_EQ(Submitted("T_BODY").size(), 1u);
        EXPECT_EQ(Submitted("T_DRIVER").size(), c.drivers) << "state " << c.state << ", visible " << c.visible;
    }
}

TEST_F(CarRenderParts, ShadowsFollowTheLevelTheGameFlowAndTheCarType)
{
    eView *view = eGetView(EVIEW_PLAYER1);
    CarRenderInfo &car = Build(CARTYPE_RACER00, {{CARSLOTID_BODY, "T_BODY"}});
    // Racing at level A the projected shadow (alpha 27) is drawn after the ambient one (alpha 25).
    ForceCarLOD = CARPART_LOD_A;
    DrawFresh(car, view, 10.0f);
    ASSERT_TRUE(ShadowDrawn());
    EXPECT_EQ(LastShadowAlpha(), 27);
    ForceCarLOD = CARPART_LOD_C;
    DrawFresh(car, view, 10.0f);
    EXPECT_EQ(LastShadowAlpha(), 27);
    ForceCarLOD = CARPART_LOD_D;
    DrawFresh(car, view, 10.0f);
    ASSERT_TRUE(ShadowDrawn());
    EXPECT_EQ(LastShadowAlpha(), 25) << "no projected shadow at level D";
    // The counter holds the vertex count of the last strip, here the eight of the ambient shadow.
    EXPECT_EQ(e_current_strip_vert, 8);
    // The front end's ambient shadow is flat at alpha 110, with no projected shadow after it.
    ForceCarLOD = CARPART_LOD_A;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    DrawFresh(car, view, 10.0f);
    ASSERT_TRUE(ShadowDrawn());
    EXPECT_EQ(LastShadowAlpha(), 110);
    EXPECT_EQ(e_current_strip_vert, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(eSTRIP.Verts[i].z, 0.0f) << i;
    // Traffic gets the ambient shadow only.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // Level A is still forced, at which the racer got the projected shadow, so alpha 25 as the
    // last strip is due to the car type. The earlier car reference is no longer valid after this
    // call.
    CarRenderInfo &traffic = Build(CARTYPE_TRAFHA, {{CARSLOTID_BODY, "T_BODY"}});
    DrawFresh(traffic, view, 10.0f);
    EXPECT_EQ(LastShadowAlpha(), 25);
}

TEST_F(CarRenderParts, PoliceBodyPartsFollowTheirDamageMatrices)
{
    CarRenderInfo &car = Build(CARTYPE_COPSUV, {{CARSLOTID_DAMAGE_BODY, "T_BODY"}, {CARSLOTID_DAMAGE_TRUNK, "T_TRUNK"},
                                                {CARSLOTID_DAMAGE_HOOD, "T_HOOD"}});
    ASSERT_NE(car.mDamageBehaviour, nullptr);
    car.Init();
    auto &damage = *static_cast<VehiclePartDamageBehaviour *>(car.mDamageBehaviour);
    damage.GetPart(CARSLOTID_DAMAGE_TRUNK)->mDamageLevel = 1; // a loose trunk
    damage.HidePart(CARSLOTID_DAMAGE_HOOD);
    car.mAcceleration = bVector3(-400.0f, 0, 0); // hard braking throws it open
    // Ten draws at this step advance the spring by a third of a second. World time must also be
    // non-zero, or the players' views only pose the parts.
    car.SetDeltaTime(1.0f / 30.0f);
    WorldTimeElapsed = 1.0f;
    ForceCarLOD = CARPART_LOD_B;
    eView *player = eGetView(EVIEW_PLAYER1);
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_EQ(DrawFresh(car, player, 10.0f), 1);
    EXPECT_GT(damage.mTrunk.mAngle, 0.0f) << "the players' views animate the loose parts";
    std::vector<eDataRender *> trunk = Submitted("T_TRUNK"), body = Submitted("T_BODY");
    ASSERT_EQ(trunk.size(), 1u);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_TRUE(Submitted("T_HOOD").empty()) << "a part the behaviour hides";
    // Compares addresses, not values: the record points at the behaviour's own matrix for the
    // trunk.
    EXPECT_EQ(trunk[0]->LocalWorld, damage.GetPartMatrix(CARSLOTID_DAMAGE_TRUNK));
    EXPECT_NE((*trunk[0]->LocalWorld)[0][2], (*body[0]->LocalWorld)[0][2]) << "the lid is turned";
    // Any other view only places the parts on the body; the spring stays where it was.
    const float angle = damage.mTrunk.mAngle;
    eView *mirror = eGetView(EVIEW_SHADOWMAP1);
    ASSERT_EQ(DrawFresh(car, mirror, 10.0f), 1);
    // Exact comparison is right here, since the angle must not be touched at all, not merely stay
    // close.
    EXPECT_EQ(damage.mTrunk.mAngle, angle);
    trunk = Submitted("T_TRUNK"), body = Submitted("T_BODY");
    ASSERT_EQ(trunk.size(), 1u);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ((*trunk[0]->LocalWorld)[r][c], (*body[0]->LocalWorld)[r][c]);
    // While world time stands still the players' views pose too.
    WorldTimeElapsed = 0.0f;
    DrawFresh(car, player, 10.0f);
    EXPECT_EQ(damage.mTrunk.mAngle, angle);
}
TEST_F(CarRenderParts, TheBodyIsRaisedAndOnlyTheFrontEndDrawsItNearerTheCamera)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {{CARSLOTID_BODY, "T_BODY"}});
    eView *view = eGetView(EVIEW_PLAYER1);
    struct Case
    {
        GameFlowState state;
        float x, z, scale;
    } cases[] = {
        {GAMEFLOW_STATE_RACING, 10.0f, 0.01f, 1.0f},
        // Scaled about the camera by (10 - 0.25) / 10.
        {GAMEFLOW_STATE_IN_FRONTEND, 9.75f, 0.00975f, 0.975f},
    };
    for (const Case &c : cases)
    {
        TheGameFlowManager.SetState(c.state);
        ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
        const std::vector<eDataRender *> body = Submitted("T_BODY");
        ASSERT_EQ(body.size(), 1u);
        // Row 3 holds the translation. The camera is at the origin, so scaling about it shrinks
        // the 0.01 raise as well as the distance: 0.01 x 0.975 = 0.00975.
        const bMatrix4 &m = *body[0]->LocalWorld;
        EXPECT_NEAR(m[3][0], c.x, 1e-5f) << "state " << c.state;
        EXPECT_NEAR(m[3][2], c.z, 1e-6f) << "state " << c.state;
        EXPECT_NEAR(m[0][0], c.scale, 1e-6f) << "state " << c.state;
    }
}

TEST_F(CarRenderParts, TheEnvironmentMapIsOffUnderFivePixelsAndTrafficTakesItsOwnFlags)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {{CARSLOTID_BODY, "T_BODY"}});
    car.SetRadius(1.0f);
    eView *view = eGetView(EVIEW_PLAYER1);
    const bVector3 near(21.0f, 0, 0), far(26.0f, 0, 0); // 5 and 4 pixels
    bMatrix4 body = eMathIdentityMatrix, tires[4], brakes[4];
    const struct Case
    {
        CarRenderInfo *car;
        const bVector3 *at;
        unsigned int flags;
    } cases[] = {{&car, &near, 0x100u}, {&car, &far, 0x101u}};
    for (const Case &c : cases)
    {
        eFlushTextureBucketList();
        ASSERT_EQ(
            c.car->Render(view, c.at, &body, tires, brakes, nullptr, 0x100u, 0, 0, 1.0f, CARPART_LOD_A, CARPART_LOD_A),
            1);
        const std::vector<eDataRender *> drawn = Submitted("T_BODY");
        ASSERT_EQ(drawn.size(), 1u);
        // The caller's 0x100 survives at both distances, and bit 0x1 is added only at the farther
        // one. The mask also includes 0x80000, which a racer must not get.
        EXPECT_EQ(drawn[0]->Flags & 0x80101u, c.flags) << c.at->x;
    }
    CarRenderInfo &traffic = Build(CARTYPE_TRAFHA, {{CARSLOTID_BODY, "T_BODY"}});
    eFlushTextureBucketList();
    ASSERT_EQ(
        traffic.Render(view, &near, &body, tires, brakes, nullptr, 0x100u, 0, 0, 1.0f, CARPART_LOD_A, CARPART_LOD_A),
        1);
    const std::vector<eDataRender *> drawn = Submitted("T_BODY");
    ASSERT_EQ(drawn.size(), 1u);
    // Of the masked bits 0x80000, 0x800 and 0x100, the first two are set and the caller's 0x100 is
    // gone, so the flags were replaced and not merged.
    EXPECT_EQ(drawn[0]->Flags & 0x80900u, 0x80800u) << "the caller's flags replaced";
}

TEST_F(CarRenderTest, OnlyTheFirstPlayersCameraWithinFourOfTheCarAndItsRaisedEyeInsideSkipsIt)
{
    RideInfo ride = Ride(CARTYPE_RACER00, CARPART_LOD_A, CARPART_LOD_E);
    std::unique_ptr<CarRenderInfo> held = std::make_unique<CarRenderInfo>(&ride);
    CarRenderInfo &car = *held;
    // The camera at the origin is 3 behind the car's centre; the box starts 0.2 above its eye.
    car.AABBMin = bVector3(-4, -1, 0.2f), car.AABBMax = bVector3(2, 1, 1.5f);
    // Only level A makes the camera test. In car space the eye is at (-3, 0, 0), below the box
    // floor of 0.2; raised by 0.5 it lies between 0.2 and 1.5 and the car is skipped.
    ForceCarLOD = CARPART_LOD_A;
    EXPECT_EQ(Draw(car, eGetView(EVIEW_PLAYER1), 3.0f), 0) << "3 away, the raised eye inside";
    EXPECT_EQ(Draw(car, eGetView(EVIEW_SHADOWMAP1), 3.0f), 1) << "another view";
    car.AABBMin.z = 0.6f;
    EXPECT_EQ(Draw(car, eGetView(EVIEW_PLAYER1), 3.0f), 1) << "the eye raised by 0.5 is below the box";
}

TEST_F(CarRenderParts, WheelsSitOnTheirAxlesWithTheCamberOfTheirEnd)
{
    CarRenderInfo &car =
        Build(CARTYPE_RACER00,
              {{CARSLOTID_BODY, "T_BODY"}, {CARSLOTID_FRONT_WHEEL, "T_MIRROR"}, {CARSLOTID_REAR_WHEEL, "T_TRUNK"}});
    mRide.mMaxTireLodLevel = CARPART_LOD_E;
    car.mMirrorLeftWheels = false;
    car.WheelWidths[0] = 0.4f, car.WheelWidths[1] = 0.2f; // half widths 0.2 front, 0.1 rear
    // The last two entries are the rear right (-0.9) and rear left (0.9) wheels.
    const float offsets[4] = {0.8f, -0.8f, -0.9f, 0.9f};
    for (int i = 0; i < 4; ++i)
    {
        car.WheelYRenderOffset[i] = offsets[i];
        car.WheelWidthScales[i] = car.WheelRadiusScales[i] = 1.0f;
        car.mWheelWobbleEnabled[i] = false;
    }
    eView *view = eGetView(EVIEW_PLAYER1);
    ForceCarLOD = CARPART_LOD_C;
    ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
    std::vector<eDataRender *> rear = Submitted("T_TRUNK");
    ASSERT_EQ(rear.size(), 2u) << "rear right, rear left";
    // Right: -h, then the axle's -(offset + h). Left, turned half a turn: h, then h - offset.
    EXPECT_NEAR((*rear[0]->LocalWorld)[3][1], 0.7f, 1e-5f);
    // With h = 0.1 the right wheel ends at -0.1 - (-0.9 + 0.1) = 0.7 and the left at 0.1 + (0.1 -
    // 0.9) = -0.7.
    EXPECT_NEAR((*rear[1]->LocalWorld)[3][1], -0.7f, 1e-5f);
    EXPECT_NEAR((*rear[0]->LocalWorld)[3][2], 0.01f, 1e-6f) << "no camber below level B";

    // One camber unit is 7 degrees (7 x 65536 / 360 = 1274 of a turn) and pushes the wheel 0.03
    // down, at levels A and B only.
    CamberRear = 1.0f;
    // With no half width there is no sideways offset for the tilt to swing up or down, so the
    // height changes by the 0.03 push alone.
    car.WheelWidths[1] = 0.0f;
    for (CARPART_LOD lod : {CARPART_LOD_C, CARPART_LOD_B})
    {
        ForceCarLOD = lod;
        ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
        rear = Submitted("T_TRUNK");
        ASSERT_EQ(rear.size(), 2u);
        const bool camber = lod == CARPART_LOD_B;
        EXPECT_NEAR((*rear[0]->LocalWorld)[3][2], camber ? 0.01f - 0.03f : 0.01f, 1e-6f) << lod;
        EXPECT_NEAR(std::fabs((*rear[0]->LocalWorld)[1][2]), camber ? bSin(static_cast<unsigned short>(1274)) : 0.0f,
                    1e-6f)
            << lod;
    }
    CamberRear = 0.0f;

    // A wobbling wheel turns 0x4FA of 65536 about its axle's x.
    ForceCarLOD = CARPART_LOD_C;
    // Index 2 is the rear right wheel, the first record on the texture. 0x4FA is 1274, the same
    // seven degrees as one camber unit, so the sine is again about 0.122. Level C keeps camber out
    // of the result.
    car.mWheelWobbleEnabled[2] = true;
    ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
    rear = Submitted("T_TRUNK");
    ASSERT_EQ(rear.size(), 2u);
    EXPECT_NEAR(std::fabs((*rear[0]->LocalWorld)[1][2]), bSin(static_cast<unsigned short>(0x4FA)), 1e-6f);
}

TEST_F(CarRenderParts, ABlinkingCarIsHiddenOnlyWhileItsIntervalRuns)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {{CARSLOTID_BODY, "T_BODY"}});
    eView *view = eGetView(EVIEW_PLAYER1);
    car.SetFlashing(true);
    car.UpdateFlashing(0.0f);
    ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
    EXPECT_EQ(Submitted("T_BODY").size(), 1u);
    // Render returns 1 for a hidden blink as well, so only the empty bucket shows that the body
    // was left out.
    car.UpdateFlashing(0.25f);
    ASSERT_EQ(DrawFresh(car, view, 10.0f), 1);
    EXPECT_TRUE(Submitted("T_BODY").empty());
}

} // namespace
