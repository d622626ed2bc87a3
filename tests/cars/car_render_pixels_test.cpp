#include "cars/car_render_info.h"

#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "main/game_flow.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/car_writer.h"
#include "support/gx_draw_fixture.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

namespace
{
using namespace testsupport;

// A car of a body and four wheels drawn headless through the bucket flush: the fixture's
// orthographic projection in EFB pixels with an identity view matrix, so car-space units are
// pixels around the car's position. The camera sits above the car, only to set its size on screen:
// 5 units away it is 150 pixels (level A), 10 units away 42 pixels (level B). Each level's body
// and wheels have a colour of their own.
class CarRenderPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        if (IsSkipped())
            return;
        InitSlotPoolsEx();
        views.Save();
        mFlowState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        InitCarRender();
        ChunkWriter w;
        WriteCarTypeChunk(w, DefaultCarTypes());
        mData = std::make_unique<CarDataChunks>(w.Bytes());
        ASSERT_TRUE(mData->IsVerified());
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 100000.0f);
        view->pCamera = &Player1Camera;
        view->H = 100.0f;
        savedPos = CurrentBufferPos, savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame, CurrentBufferEnd = frame + kFrameBytes;
        eInitTextures();
        mStrings.Open();
        TexturePackDesc pack;
        pack.name = "CARPIX";
        pack.filename = "CARPIX.BIN";
        pack.textures = {SolidTexture("BODY_A", 8, 31, 0, 0), SolidTexture("BODY_B", 8, 0, 31, 0),
                         SolidTexture("WHEEL_A", 8, 0, 0, 31), SolidTexture("WHEEL_B", 8, 31, 31, 0)};
        mTextures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr; // the fixture reset the texture state behind the bind cache
        mShadows = DrawCarShadow;
        DrawCarShadow = 0; // the car's own pixels only
        ready = true;
    }
    void TearDown() override
    {
        if (ready)
        {
            eFlushTextureBucketList();
            DrawCarShadow = mShadows;
            mCar.reset();
            mSolids.clear();
            mTextures.reset();
            mStrings.Close();
            CurrentBufferPos = savedPos, CurrentBufferEnd = savedEnd;
            bFree(frame);
            mData.reset();
            TheGameFlowManager.SetState(mFlowState);
            views.Restore();
            vsReset(0);
            psReset(RESET_OPTION_DEFAULT);
        }
        GXDrawPixels::TearDown();
    }

    // One square of car-space pixels [x0, x1] by [y0, y1] on the texture.
    MeshSolid &Square(const char *texture, float x0, float y0, float x1, float y1)
    {
        TextureInfo *info = GetTextureInfo(bStringHash(texture), 0, 0);
        EXPECT_NE(info, nullptr) << texture;
        const MeshSolidDesc d = SquareSolidDesc(info, x0, y0, x1, y1);
        mSolids.push_back(std::make_unique<MeshSolid>(d));
        return *mSolids.back();
    }
    void SetModel(int slot, int lod, MeshSolid &solid)
    {
        eModel *model = ::new (bMalloc(CarPartModelPool)) eModel(); // freed by the car, as its own
        model->Solid = solid.solid;
        mCar->mCarPartModels[slot][lod].SetModel(model);
    }
    // Body 30 by 16 around the car's origin; each wheel a 20-pixel square beside its axle (the left
    // wheels turned half a turn about z by the drawing); levels A and B only.
    void BuildCar()
    {
        mRide.Init(CARTYPE_RACER00, CarRenderUsage_AIRacer, 0, 0);
        mRide.mMinLodLevel = CARPART_LOD_A, mRide.mMaxLodLevel = CARPART_LOD_B;
        mRide.mMaxTireLodLevel = CARPART_LOD_B;
        for (int slot : {CARSLOTID_BODY, CARSLOTID_FRONT_WHEEL, CARSLOTID_REAR_WHEEL})
            mRide.EnablePart(slot);
        mCar = std::make_unique<CarRenderInfo>(&mRide);
        const char *body[2] = {"BODY_A", "BODY_B"}, *wheel[2] = {"WHEEL_A", "WHEEL_B"};
        for (int lod = CARPART_LOD_A; lod <= CARPART_LOD_B; ++lod)
        {
            SetModel(CARSLOTID_BODY, lod, Square(body[lod], -15, -8, 15, 8));
            MeshSolid &w = Square(wheel[lod], 0, 0, 20, 20);
            SetModel(CARSLOTID_FRONT_WHEEL, lod, w);
            SetModel(CARSLOTID_REAR_WHEEL, lod, w);
        }
        mCar->AABBMin = bVector3(-60, -20, 0), mCar->AABBMax = bVector3(60, 20, 2);
    }
    // The car at EFB pixel (150, 150) with the camera the distance above it, drawn and flushed.
    std::vector<u8> DrawAt(float distance)
    {
        HostGXClearEFB();
        *Player1Camera.GetPosition() = bVector3(kX, kY, distance);
        const bVector3 position(kX, kY, 0);
        bMatrix4 body = eMathIdentityMatrix;
        bMatrix4 tires[4], brakes[4];
        for (int i = 0; i < 4; ++i)
        {
            tires[i] = brakes[i] = eMathIdentityMatrix;
            tires[i].v3 = bVector4(i < 2 ? 40.0f : -40.0f, 7.0f, 0, 1); // the drawing clears the y
        }
        EXPECT_EQ(mCar->Render(view, &position, &body, tires, brakes, nullptr, 0, 0, 0, 1.0f, CARPART_LOD_A,
                               CARPART_LOD_A),
                  1);
        eFlushTextureBucketList();
        return ReadEFB();
    }
    // The dominant channel at the pixel: 0 red, 1 green, 2 blue, 3 red and green, -1 nothing drawn.
    static int Colour(const std::vector<u8> &efb, int x, int y)
    {
        const u8 *p = At(efb, x, y);
        const bool r = p[0] > 16, g = p[1] > 16, b = p[2] > 16;
        if (r && g && !b)
            return 3;
        if (r + g + b != 1)
            return -1;
        return r ? 0 : (g ? 1 : 2);
    }

    static constexpr int kFrameBytes = 65536;
    static constexpr float kX = 150.0f, kY = 150.0f;
    bool ready = false;
    ViewTableState views;
    GameFlowState mFlowState = GAMEFLOW_STATE_NONE;
    std::unique_ptr<CarDataChunks> mData;
    eView *view = nullptr;
    unsigned char *frame = nullptr, *savedPos = nullptr, *savedEnd = nullptr;
    SharedStringPoolHold mStrings;
    std::unique_ptr<LoadedChunks> mTextures;
    std::vector<std::unique_ptr<MeshSolid>> mSolids;
    RideInfo mRide;
    std::unique_ptr<CarRenderInfo> mCar;
    int mShadows = 1;
};

TEST_F(CarRenderPixels, TwoDistancesShowTheTwoLevelsPixels)
{
    BuildCar();
    int body = -1, tire = -1;
    mCar->ChooseLodLevels(150, &body, &tire);
    ASSERT_EQ(body, CARPART_LOD_A);
    mCar->ChooseLodLevels(42, &body, &tire);
    ASSERT_EQ(body, CARPART_LOD_B);
    // Body at the centre; right wheels beside their axles, left wheels turned onto the other side.
    struct Spot
    {
        int x, y;
        bool wheel;
    } spots[] = {{150, 150, false}, {200, 160, true}, {180, 140, true}, {120, 160, true}, {100, 140, true}};
    struct Case
    {
        float distance;
        int bodyColour, wheelColour;
    } cases[] = {{5.0f, 0, 2}, {10.0f, 1, 3}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.distance);
        const std::vector<u8> efb = DrawAt(c.distance);
        for (const Spot &s : spots)
            EXPECT_EQ(Colour(efb, s.x, s.y), s.wheel ? c.wheelColour : c.bodyColour) << s.x << "," << s.y;
        EXPECT_EQ(Colour(efb, 150, 120), -1) << "between the wheels";
        EXPECT_EQ(Colour(efb, 230, 150), -1) << "past the front wheels";
    }
}
} // namespace
