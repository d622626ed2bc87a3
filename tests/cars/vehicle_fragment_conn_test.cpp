/*
 * Checks a car fragment's render connection: opened over the simulation client, it waits for its
 * car to load, then builds a model from the car's part and places it. Open sends the car id, the
 * body id and two name hashes; FetchData then does the work, so a test calls it once for each
 * frame it wants to pass. The model's matrix combines the world server's body for the fragment
 * with an offset taken from the car's collision bounds. The car and its bounds are loaded by
 * separate helpers so that a test can leave either out.
 */
#include "cars/vehicle_fragment_conn.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "cars/vehicle_render_conn.h"
#include "main/game_flow.h"
#include "physics/bounds_loader.h"
#include "render/models.h"
#include "render/render_conn.h"
#include "render/texture.h"
#include "support/bounds_writer.h"
#include "support/car_writer.h"
#include "support/render_writer.h"
#include "support/sim_client_fake.h"
#include "support/string_pool_hold.h"
#include "support/udata_writer.h"
#include "support/vehicle_render_conn_fake.h"
#include "track/world_conn.h"
#include "track/world_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace vehicle_fragment_conn_test
{
using namespace testsupport;

constexpr unsigned int kCar = 5, kFragment = 6;
const char *const kLods = "ABCDE";

CarPartDesc ModelPart(const std::string &name, int partId)
{
    CarPartDesc p("RACER00", name, partId);
    p.hasModel = true;
    // Each level's hash must equal that of a solid's name in SetUp, such as RACER00_HOOD_A for
    // level 0, or no solid is found for the part.
    for (int lod = 0; lod < 5; ++lod)
        p.model.hashes[lod] = bStringHash((name + "_" + kLods[lod]).c_str());
    return p;
}

// RACER00 with a body and a hood (solids at every level), a world server with the fragment's body
// at (10, 0, 0), the car's render connection (loading until a test loads it) and a fragment client
// that always answers.
class FragmentConn : public testing::Test
{
  protected:
    void SetUp() override
    {
        flowState = TheGameFlowManager.CurrentGameFlowState;
        TheGameFlowManager.CurrentGameFlowState = GAMEFLOW_STATE_RACING;
        eInitTextures();
        eInitModels();
        strings.Open();
        InitCarRender();
        CarPartPackDesc pack;
        pack.parts = {ModelPart("RACER00_BODY", CARPARTID_BODY), ModelPart("RACER00_HOOD", CARPARTID_HOOD)};
        ChunkWriter w;
        WriteCarTypeChunk(w, DefaultCarTypes());
        WriteSlotTypeChunk(w);
        WriteCarPartPack(w, pack);
        data = std::make_unique<CarDataChunks>(w.Bytes());
        ASSERT_TRUE(data->IsVerified());
        SolidListDesc list;
        for (int lod = 0; lod < 5; ++lod)
            for (const char *name : {"RACER00_BODY", "RACER00_HOOD"})
            {
                SolidDesc s;
                s.name = std::string(name) + "_" + kLods[lod];
                s.textures = {"CARSKIN"};
                list.solids.push_back(s);
            }
        solids = std::make_unique<LoadedChunks>(SolidListChunk(list));
        ride.Init(CARTYPE_RACER00, CarRenderUsage_AIRacer, 0, 0);
        // Levels A to C are allowed, so the fragment's model is expected at A, the first of them.
        ride.mMinLodLevel = CARPART_LOD_A;
        ride.mMaxLodLevel = CARPART_LOD_C;
        for (auto [slot, name] : {std::pair{CARSLOTID_BODY, "RACER00_BODY"}, std::pair{CARSLOTID_HOOD, "RACER00_HOOD"}})
            ride.SetPart(slot, CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, slot, bStringHash(name), -1), false);

        WorldConn::InitServices();
        WorldConn::Server::Body *body = WorldConn::_Server->LockID(kFragment);
        bIdentity(&body->matrix);
        body->matrix.v3 = bVector4(10, 0, 0, 1);
        car = std::make_unique<testsupport::VehicleRenderConnFake>(CARTYPE_RACER00);
        car->SetWorldID(kCar);
        // With the car loading, FetchData has no render info to work from until LoadCar is called.
        car->SetLoading();
        // The handler leaves the packet as it is; its presence is enough for the client to answer.
        // SetAnswering(false) later takes the answer away.
        client.Script(RenderConn::Pkt_VehicleFragment_Service::SType(), [](Sim::Packet &) {});
    }
    void TearDown() override
    {
        // The service is closed first, while the car, the solids and the world server that its
        // connection uses still exist.
        if (service != nullptr)
            client.Close(service);
        car.reset();
        WorldConn::_Server->UnlockID(kFragment);
        WorldConn::RestoreServices();
        if (bounds)
            UnloaderBounds(reinterpret_cast<bChunk *>(bounds->Data()));
        bounds.reset();
        solids.reset();
        data.reset();
        strings.Close();
        TheGameFlowManager.CurrentGameFlowState = flowState;
    }
    VehicleFragmentConn *Open(int part, const char *colName)
    {
        RenderConn::Pkt_VehicleFragment_Open open(kCar, kFragment, UCrc32(GetCarPartNameFromID(part)), UCrc32(colName));
        service = client.Open(open);
        // A new connection goes to the end of the list, so the tail is the one just opened. Close
        // the earlier service before a second Open: the member holds one handle and TearDown
        // closes just that.
        VehicleFragmentConn *conn = VehicleFragmentConn::TheVehcileFrags.mTail;
        EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_READY);
        return conn;
    }
    void LoadCar()
    {
        car->OnLoaded(new CarRenderInfo(&ride));
        car->GetRenderInfo()->LightMaterial_CarSkin = reinterpret_cast<eLightMaterial *>(&material);
    }
    // The car's collision geometry: a root and a "HOOD" bounds a quarter turn about the
    // simulation's y, pivot 1 m up.
    void LoadBounds()
    {
        BoundsWriter w;
        BoundsNode root = BoundsBox("ROOT", {1, 1, 1}, {0, 0, 0}, 0);
        BoundsNode hood = BoundsBox("HOOD", {0.5f, 0.1f, 0.5f}, {0, 0, 0}, 0);
        // A quaternion for 90 degrees about y: sin 45 = cos 45 = 0.7071068.
        hood.orientation = {0, 0.7071068f, 0, 0.7071068f};
        hood.pivot = {0, 1, 0};
        root.children.push_back(hood);
        // Filed under the car's name; the HOOD child is then found by the name hash that Open
        // sends.
        w.Add({"RACER00", {root}, {}});
        bounds = std::make_unique<UBlock>(w.Chunk());
        ASSERT_EQ(LoaderBounds(reinterpret_cast<bChunk *>(bounds->Data())), 1);
    }

    GameFlowState flowState = GAMEFLOW_STATE_NONE;
    SharedStringPoolHold strings;
    std::unique_ptr<CarDataChunks> data;
    std::unique_ptr<LoadedChunks> solids;
    std::unique_ptr<UBlock> bounds;
    RideInfo ride;
    std::unique_ptr<testsupport::VehicleRenderConnFake> car;
    SimClientFake client;
    HSIMSERVICE__ *service = nullptr;
    alignas(16) unsigned char material[168] = {};
};

TEST_F(FragmentConn, WaitsForItsCarThenWearsItsTexturesAtTheBodysMatrix)
{
    VehicleFragmentConn *conn = Open(CARPARTID_HOOD, "HOOD");
    ASSERT_NE(conn, nullptr);
    VehicleFragmentConn::FetchData(0.0f);
    EXPECT_EQ(conn->GetModel(), nullptr); // still loading: retried next frame
    EXPECT_EQ(conn->GetModelHash(), 0);
    EXPECT_EQ(conn->GetPartSlot(), CARPARTID_HOOD);

    LoadCar();
    VehicleFragmentConn::FetchData(0.0f);
    ASSERT_NE(conn->GetModel(), nullptr);
    EXPECT_EQ(static_cast<unsigned int>(conn->GetModelHash()), bStringHash("RACER00_HOOD_A"));
    EXPECT_EQ(conn->GetModel()->GetNameHash(), bStringHash("RACER00_HOOD_A"));
    // Compared byte for byte: the fragment must have the car's whole table, not just the entries
    // its own solid uses.
    EXPECT_EQ(memcmp(conn->GetReplacementTextureTable(), car->GetRenderInfo()->MasterReplacementTextureTable,
                     VehicleFragmentConn::kNumReplacementTextures * sizeof(eReplacementTextureTable)),
              0);
    EXPECT_EQ(conn->GetLightMaterial(), reinterpret_cast<eLightMaterial *>(&material));
    // No collision geometry: the model sits at the body's matrix.
    EXPECT_EQ(conn->GetModel()->GetMatrix()->v3.x, 10.0f);
    EXPECT_EQ(conn->GetModel()->GetMatrix()->v0.x, 1.0f);

    // Unanswered frames only disable the model.
    client.SetAnswering(false);
    // The pointer is kept to show that the same model is disabled and enabled again, not destroyed
    // and rebuilt.
    WorldModel *model = conn->GetModel();
    VehicleFragmentConn::FetchData(0.0f);
    EXPECT_EQ(conn->GetModel(), model);
    EXPECT_FALSE(model->IsEnabled());
    client.SetAnswering(true);
    VehicleFragmentConn::FetchData(0.0f);
    EXPECT_TRUE(model->IsEnabled());
}

TEST_F(FragmentConn, APartSlotWithoutAModelIsNeverDrawn)
{
    // The car is loaded first, so a missing model cannot be put down to waiting. The ride has no
    // spoiler; the first fetch settles that by setting the slot to -1, and the second changes
    // nothing.
    LoadCar();
    VehicleFragmentConn *conn = Open(CARPARTID_SPOILER, "SPOILER");
    VehicleFragmentConn::FetchData(0.0f);
    EXPECT_EQ(conn->GetPartSlot(), -1);
    EXPECT_EQ(conn->GetModel(), nullptr);
    VehicleFragmentConn::FetchData(0.0f);
    EXPECT_EQ(conn->GetModel(), nullptr);
}

TEST_F(FragmentConn, NamedBoundsPlaceTheModelByTheirInverseAndMissingOnesLeaveIdentity)
{
    LoadBounds();
    LoadCar();
    VehicleFragmentConn *conn = Open(CARPARTID_HOOD, "HOOD");
    VehicleFragmentConn::FetchData(0.0f);
    // The inverse of (quarter turn about simulation y, pivot y 1) in render axes: the pivot
    // (sim y up = render z) taken off, the turn undone about render z.
    const bMatrix4 &offset = conn->GetModelOffset();
    EXPECT_NEAR(offset.v3.x, 0.0f, 1e-5f);
    EXPECT_NEAR(offset.v3.y, 0.0f, 1e-5f);
    EXPECT_NEAR(offset.v3.z, -1.0f, 1e-4f);
    // The sign depends on which way the turn runs, so just the size is checked: a quarter turn
    // carries x wholly onto y.
    EXPECT_NEAR(std::fabs(offset.v0.y), 1.0f, 1e-4f);
    EXPECT_NEAR(offset.v2.z, 1.0f, 1e-4f);
    ASSERT_NE(conn->GetModel(), nullptr);
    // Offset and body matrix combined: (0, 0, -1) moved by the body's (10, 0, 0) gives (10, 0,
    // -1).
    EXPECT_NEAR(conn->GetModel()->GetMatrix()->v3.x, 10.0f, 1e-4f);
    EXPECT_NEAR(conn->GetModel()->GetMatrix()->v3.z, -1.0f, 1e-4f);
    client.Close(service);

    conn = Open(CARPARTID_HOOD, "NOSUCH");
    VehicleFragmentConn::FetchData(0.0f);
    // Bounds are loaded but none is called NOSUCH; the offset must be exactly identity, hence the
    // byte compare and no tolerance.
    bMatrix4 identity;
    bIdentity(&identity);
    EXPECT_EQ(memcmp(&conn->GetModelOffset(), &identity, sizeof(identity)), 0);
}

TEST_F(FragmentConn, ConstructRefusesOtherPackets)
{
    // Another packet type reaches Construct directly; it has to look at the type and return null,
    // not read the packet as a fragment's.
    RenderConn::Pkt_Heli_Open other(0u, kFragment, false);
    EXPECT_EQ(VehicleFragmentConn::Construct(Sim::ConnectionData{&client, &other, UCrc32()}), nullptr);
}
} // namespace vehicle_fragment_conn_test
