/*
 * Drives a helicopter's render connection from both sides: a scripted simulation client opens it
 * and answers its service packets, while a body in the world server gives its position. The steps
 * run as open, load, fetch, render, since the connection turns drawable only once it has its
 * drawing and a fetch has been answered. Render passes leave behind frame numbers and a distance,
 * and the next fetch reports them to the client, which records them in order. The fixture
 * redirects global state such as the views, the frame buffer pointers and the world services, and
 * puts these back after each test.
 */
#include "cars/heli_render_conn.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/render_conn.h"
#include "render/texture.h"
#include "support/car_writer.h"
#include "support/sim_client_fake.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"
#include "track/world_conn.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace heli_render_conn_test
{
using namespace testsupport;

// The one world ID shared by the server body, the open packet and the camera anchors, which is how
// the three refer to the same helicopter.
constexpr unsigned int kHeli = 12;

// A mover of player view 1 that follows an anchor of the given world id.
class AnchoredMover : public CameraMover
{
  public:
    // Constructing a mover is all the tests do to give the view one, so its scope decides which
    // mover a render pass finds.
    AnchoredMover(unsigned int worldID, bool drawsCar)
        : CameraMover(EVIEW_PLAYER1, CM_NONE_TYPE), mAnchor(0), mDraws(drawsCar)
    {
        mAnchor.mWorldID = worldID;
    }
    CameraAnchor *GetAnchor() override { return &mAnchor; }
    // False stands for a camera riding inside the car, which must then be neither drawn nor
    // measured.
    bool RenderCarPOV() const override { return mDraws; }

  private:
    CameraAnchor mAnchor;
    bool mDraws;
};

// The car types (PICKUPA's record claiming type 84), player view 1 with its camera at the origin
// and far planes, frame memory of its own, and a world server holding the helicopter's body 20 m
// along x; a client that answers every helicopter service with a shadow scale of 0.5 and records
// what the render side told it.
class HeliConn : public testing::Test
{
  protected:
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        eInitTextures();
        eInitModels();
        strings.Open();
        InitCarRender();
        std::vector<CarTypeInfo> types = DefaultCarTypes();
        // One past the last valid type: the name is found in the table, so only a range check on
        // the type can refuse it.
        types[CARTYPE_PICKUPA].Type = NUM_CARTYPES;
        ChunkWriter w;
        WriteCarTypeChunk(w, types);
        data = std::make_unique<CarDataChunks>(w.Bytes());
        ASSERT_TRUE(data->IsVerified());
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        // With a zero normal the plane distance is 1000 at every point, so the helicopter's
        // position never gets it clipped.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 1000.0f);
        view->pCamera = &Player1Camera;
        view->H = 100.0f;
        *Player1Camera.GetPosition() = bVector3(0, 0, 0);
        // Rendering allocates from these global pointers, so they are kept here while a private
        // block stands in for the frame memory.
        savedPos = CurrentBufferPos, savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame, CurrentBufferEnd = frame + kFrameBytes;
        WorldConn::InitServices();
        // The lock is held until TearDown, and tests move the helicopter by writing through this
        // pointer between fetches.
        body = WorldConn::_Server->LockID(kHeli);
        bIdentity(&body->matrix);
        body->matrix.v3 = bVector4(20, 0, 0, 1);
        client.Script(RenderConn::Pkt_Heli_Service::SType(),
                      [this](Sim::Packet &p)
                      {
                          // The handler is registered under this packet's type, which makes the
                          // downcast valid. The answer goes back in the same packet.
                          auto &heli = static_cast<RenderConn::Pkt_Heli_Service &>(p);
                          told.push_back({heli.mInView, heli.mDistanceToView});
                          heli.mShadowScale = 0.5f;
                      });
    }
    void TearDown() override
    {
        // Null when the open was refused or the test closed it itself. Closing comes before the
        // world server goes, because the connection refers to a body there.
        if (service != nullptr)
            client.Close(service);
        WorldConn::_Server->UnlockID(kHeli);
        WorldConn::RestoreServices();
        // Restored before the block is freed, so the globals never point at released memory.
        CurrentBufferPos = savedPos, CurrentBufferEnd = savedEnd;
        bFree(frame);
        data.reset();
        strings.Close();
        views.Restore();
    }
    HeliRenderConn *Open(const char *model)
    {
        // Goes through the client as the simulation would, then finds the connection by world ID.
        // A refused open leaves both service and the result null.
        RenderConn::Pkt_Heli_Open open(bStringHash(model), kHeli, true);
        service = client.Open(open);
        return dynamic_cast<HeliRenderConn *>(VehicleRenderConn::Find(kHeli));
    }
    // Opened and handed its drawing (a box 4 by 2 by 1.5 m, no parts, its origin 1 m ahead of the
    // body's) as the car loader would.
    HeliRenderConn *Loaded()
    {
        HeliRenderConn *heli = Open("COPHELI");
        if (heli == nullptr)
            return nullptr;
        auto *info = new CarRenderInfo(heli->GetRideInfo());
        info->AABBMin = bVector3(-2, -1, 0), info->AABBMax = bVector3(2, 1, 1.5f);
        // The offset is turned with the body and then subtracted: an unturned body at x = 20 is
        // drawn at x = 19.
        info->ModelOffset = bVector3(1, 0, 0);
        heli->OnLoaded(info);
        return heli;
    }
    // One render frame of player view 1.
    void Render(HeliRenderConn *heli, int frameNumber, int reflection = 0)
    {
        eFrameCounter = frameNumber;
        // Each frame starts again at the head of the block, so repeated passes cannot use it up.
        CurrentBufferPos = frame;
        heli->OnRender(view, reflection);
    }

    struct Told
    {
        bool inView;
        float distance;
    };
    static constexpr int kFrameBytes = 65536;
    ViewTableState views;
    SharedStringPoolHold strings;
    std::unique_ptr<CarDataChunks> data;
    eView *view = nullptr;
    unsigned char *frame = nullptr, *savedPos = nullptr, *savedEnd = nullptr;
    WorldConn::Server::Body *body = nullptr;
    SimClientFake client;
    HSIMSERVICE__ *service = nullptr;
    // One entry per service packet handled, so with a client that answers, told[n] belongs to
    // fetch n, counted from zero.
    std::vector<Told> told;
};

TEST_F(HeliConn, OnlyAKnownCarTypeWithinTheTableOpensAConnection)
{
    const struct
    {
        const char *model;
        bool opens;
    } cases[] = {{"NOSUCHHELI", false}, {"PICKUPA", false}, {"COPHELI", true}};
    // The case that opens must stay last: Open overwrites service, and TearDown closes just the
    // latest one.
    for (const auto &c : cases)
    {
        HeliRenderConn *heli = Open(c.model);
        EXPECT_EQ(service != nullptr, c.opens) << c.model;
        EXPECT_EQ(heli != nullptr, c.opens) << c.model;
        if (heli == nullptr)
            continue;
        EXPECT_EQ(heli->GetCarType(), CARTYPE_COPHELI);
        EXPECT_EQ(heli->GetState(), VehicleRenderConn::S_Loading);
        ASSERT_NE(heli->GetRideInfo(), nullptr);
        EXPECT_EQ(heli->GetRideInfo()->mMyCarRenderUsage, CarRenderUsage_AIHeli);
        EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_CONNECTING) << "ready once loaded";
        heli->OnLoaded(new CarRenderInfo(heli->GetRideInfo()));
        EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_READY);
    }
    // A service packet in place of an open packet must give null, not be read as if it were one.
    RenderConn::Pkt_Heli_Service other(true, 1.0f);
    EXPECT_EQ(HeliRenderConn::Construct(Sim::ConnectionData{&client, &other, UCrc32()}), nullptr);
}

TEST_F(HeliConn, AnAnsweredFetchPlacesItAndAnUnansweredOneHidesIt)
{
    HeliRenderConn *heli = Loaded();
    ASSERT_NE(heli, nullptr);
    EXPECT_FALSE(heli->CanRender()) << "drawn only from its first update";
    body->matrix.v0 = bVector4(0, 1, 0, 0); // a quarter turn about z
    body->matrix.v1 = bVector4(-1, 0, 0, 0);
    heli->OnFetch(1.0f / 60.0f);
    EXPECT_TRUE(heli->CanRender());
    EXPECT_EQ(heli->GetShadowScale(), 0.5f);
    // The body's turn carries the 1 m offset to -y: drawn at (20, -1, 0), turned as the body.
    const bMatrix4 &geom = heli->GetGeomMatrix();
    EXPECT_EQ(geom.v0.y, 1.0f);
    EXPECT_EQ(geom.v1.x, -1.0f);
    EXPECT_FLOAT_EQ(geom.v3.x, 20.0f);
    EXPECT_FLOAT_EQ(geom.v3.y, -1.0f);
    EXPECT_EQ(geom.v3.w, 1.0f);

    // An unanswered fetch hides the helicopter but keeps the connection, so the next answered one
    // shows it again.
    client.SetAnswering(false);
    heli->OnFetch(1.0f / 60.0f);
    EXPECT_TRUE(heli->IsHidden());
    EXPECT_FALSE(heli->CanRender());
    Render(heli, 3);
    EXPECT_EQ(heli->GetLastVisibleFrame(), 0u);
    EXPECT_EQ(heli->GetLastRenderFrame(), 3u) << "a render pass counts even when it cannot draw";
    client.SetAnswering(true);
    heli->OnFetch(1.0f / 60.0f);
    EXPECT_TRUE(heli->CanRender());
}

TEST_F(HeliConn, InViewOnlyWhenDrawnInTheLatestRenderFrame)
{
    HeliRenderConn *heli = Loaded();
    ASSERT_NE(heli, nullptr);
    heli->OnFetch(0.0f);
    // This second fetch comes when the helicopter is already drawable but not yet drawn, and must
    // still report it out of view.
    heli->OnFetch(0.0f);
    Render(heli, 5);
    EXPECT_EQ(heli->GetLastVisibleFrame(), 5u);
    heli->OnFetch(0.0f);
    // A later frame's pass that does not draw it (a reflection) ends the sighting at once.
    Render(heli, 6, 1);
    heli->OnFetch(0.0f);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_FALSE(told[0].inView) << "never rendered";
    EXPECT_EQ(told[0].distance, 0.0f);
    EXPECT_FALSE(told[1].inView);
    EXPECT_TRUE(told[2].inView);
    EXPECT_EQ(told[2].distance, 999999.0f) << "no camera mover measured";
    EXPECT_FALSE(told[3].inView);
}

TEST_F(HeliConn, ThePlayersCameraMeasuresItsDistanceUnlessItRidesInside)
{
    HeliRenderConn *heli = Loaded();
    ASSERT_NE(heli, nullptr);
    heli->OnFetch(0.0f);
    {
        AnchoredMover chase(kHeli, true);
        Render(heli, 2);
        EXPECT_FLOAT_EQ(heli->GetDistanceToView(), 19.0f) << "to the drawn origin, 1 m short of the body";
        EXPECT_EQ(heli->GetLastVisibleFrame(), 2u);
        *Player1Camera.GetPosition() = bVector3(19, 0, 1e-6f);
        // The camera is 1e-6 off the drawn origin, which squares to 1e-12, under the limit, so the
        // distance becomes exactly zero.
        Render(heli, 3);
        EXPECT_EQ(heli->GetDistanceToView(), 0.0f) << "squared distance within 5e-11";
    }
    *Player1Camera.GetPosition() = bVector3(0, 0, 0);
    // The chase mover is gone by now. Measured from the origin the distance would be 19 again, so
    // 999999 shows that this mover was passed over.
    AnchoredMover inside(kHeli, false);
    Render(heli, 4);
    EXPECT_EQ(heli->GetDistanceToView(), 999999.0f);
    EXPECT_EQ(heli->GetLastVisibleFrame(), 3u) << "the camera sits in the helicopter";
    EXPECT_EQ(heli->GetLastRenderFrame(), 4u);
}

TEST_F(HeliConn, WithoutItsBodyItIsNotMadeDrawable)
{
    WorldConn::_Server->UnlockID(kHeli);
    WorldConn::RestoreServices(); // no server: the reference locks nothing
    HeliRenderConn *heli = Loaded();
    ASSERT_NE(heli, nullptr);
    heli->OnFetch(0.0f);
    EXPECT_FALSE(heli->CanRender());
    client.Close(service);
    // Cleared so that TearDown does not close it a second time. The server and lock are then set
    // up again, because TearDown releases both.
    service = nullptr;
    WorldConn::InitServices();
    WorldConn::_Server->LockID(kHeli);
}
} // namespace heli_render_conn_test
