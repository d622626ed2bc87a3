/*
 * Checks that a smackable prop's render connection owns a world model while its client answers,
 * and places that model from the body's matrix and the pivot of its collision bounds. SetUp locks
 * a body and scripts the client, Open creates the connection, and UpdateAll drives it: ask the
 * client, then create, move or drop the model. The tests look at the model, at what the client was
 * told and at the references left on the body.
 */
#include "cars/smackable_render_conn.h"

#include "base/bmath.h"
#include "physics/collision_bounds.h"
#include "physics/scenery_model.h"
#include "render/models.h"
#include "support/sim_client_fake.h"
#include "track/world_conn.h"
#include "track/world_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using testsupport::SimClientFake;

constexpr unsigned int kProp = 41;

// A world server with the prop's body turned a quarter about z and standing at (10, 20, 0); a
// prop client that answers with the child bits it is given and records what it was told.
class SmackableConn : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitModels();
        WorldConn::InitServices();
        // This lock gives the test its own reference, so the body is still there to inspect after
        // the connection has closed. TearDown gives it back.
        WorldConn::Server::Body *body = WorldConn::_Server->LockID(kProp);
        bIdentity(&body->matrix);
        body->matrix.v0 = bVector4(0, 1, 0, 0);
        body->matrix.v1 = bVector4(-1, 0, 0, 0);
        body->matrix.v3 = bVector4(10, 20, 0, 1);
        bounds.fPivot = {1000, 2000, 3000}; // mm, simulation axes
        // Runs once per service request: it notes what the connection reported, then answers with
        // the current childBits, so a test can change the answer between updates.
        client.Script(RenderConn::Pkt_Smackable_Service::SType(), [this](Sim::Packet &p) {
            auto &s = static_cast<RenderConn::Pkt_Smackable_Service &>(p);
            told.push_back({s.mVisible, s.mDistanceToView});
            s.mChildVisibility = childBits;
        });
    }
    // A test that closes the service itself must set it to null, or it would be closed twice. The
    // unlock needs the server, so it comes before RestoreServices.
    void TearDown() override
    {
        if (service != nullptr)
            client.Close(service);
        WorldConn::_Server->UnlockID(kProp);
        WorldConn::RestoreServices();
    }
    // The client returns a service handle, not the connection, so the connection is looked up by
    // the body's id. The handle is kept for closing.
    SmackableRenderConn *Open(const ModelHeirarchy *heirarchy, unsigned int node)
    {
        RenderConn::Pkt_Smackable_Open open(0xABCu, kProp, &bounds, heirarchy, node);
        service = client.Open(open);
        return SmackableRenderConn::Find(kProp);
    }

    struct Told
    {
        bool visible;
        float distance;
    };
    CollisionGeometry::Bounds bounds{};
    SimClientFake client;
    HSIMSERVICE__ *service = nullptr;
    uint32_t childBits = 0xFFFFFF;
    std::vector<Told> told;
};

TEST_F(SmackableConn, ModelExistsExactlyWhileTheClientAnswersAndFollowsTheBodyAndPivot)
{
    SmackableRenderConn *conn = Open(nullptr, 0);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_READY);
    // The pivot (1, 2, 3) m in simulation axes is (-3, 1, -2) in render axes.
    EXPECT_FLOAT_EQ(conn->GetModelOffset().x, -3.0f);
    EXPECT_FLOAT_EQ(conn->GetModelOffset().y, 1.0f);
    EXPECT_FLOAT_EQ(conn->GetModelOffset().z, -2.0f);
    EXPECT_EQ(conn->GetModelOffset().w, 0.0f);
    EXPECT_EQ(conn->GetModel(), nullptr);

    childBits = 0x5;
    SmackableRenderConn::UpdateAll(1.0f / 60.0f);
    WorldModel *model = conn->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetHeirarchy(), nullptr);
    EXPECT_EQ(model->GetNameHash(), 0xABCu);
    EXPECT_EQ(model->GetChildVisibility(), 0x5u);
    EXPECT_TRUE(model->IsEnabled());
    // The offset turned by the body: (-3, 1) becomes (-1, -3).
    EXPECT_FLOAT_EQ(model->GetMatrix()->v3.x, 9.0f);
    EXPECT_FLOAT_EQ(model->GetMatrix()->v3.y, 17.0f);
    EXPECT_FLOAT_EQ(model->GetMatrix()->v3.z, -2.0f);
    EXPECT_EQ(model->GetMatrix()->v3.w, 1.0f);

    // Never drawn: not visible, and the distance no view measured.
    SmackableRenderConn::UpdateAll(1.0f / 60.0f);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[0].visible);
    EXPECT_EQ(told[0].distance, 0.0f); // no model yet
    EXPECT_FALSE(told[1].visible);
    EXPECT_EQ(told[1].distance, WorldModel::kNoGameViewDistance);

    // Silence from the client drops the model but keeps the connection, so a later answer creates
    // a model again.
    client.SetAnswering(false);
    SmackableRenderConn::UpdateAll(1.0f / 60.0f);
    EXPECT_EQ(conn->GetModel(), nullptr);
    client.SetAnswering(true);
    SmackableRenderConn::UpdateAll(1.0f / 60.0f);
    EXPECT_NE(conn->GetModel(), nullptr);

    // Counted while the model exists, so closing must lower it by exactly one. The remaining
    // reference on the body is the one taken in SetUp, which shows that the connection released
    // its own.
    const int models = WorldModelList.CountElements();
    client.Close(service);
    service = nullptr;
    EXPECT_EQ(SmackableRenderConn::Find(kProp), nullptr);
    EXPECT_EQ(WorldModelList.CountElements(), models - 1);
    EXPECT_EQ(WorldConn::_Server->mBodies.at(kProp)->refcount, 1);
}

TEST_F(SmackableConn, HeirarchyPropsDrawFromTheirNodeAndNodeZeroFromTheHashAlone)
{
    // A hierarchy is a header followed directly by its nodes, so one zeroed buffer holds the
    // header and room for two.
    std::vector<unsigned char> bytes(sizeof(ModelHeirarchy) + 2 * sizeof(ModelHeirarchy::Node));
    ModelHeirarchy *h = reinterpret_cast<ModelHeirarchy *>(bytes.data());
    h->mNumNodes = 2;
    SmackableRenderConn *conn = Open(h, 1);
    SmackableRenderConn::UpdateAll(0.0f);
    ASSERT_NE(conn->GetModel(), nullptr);
    EXPECT_EQ(conn->GetModel()->GetHeirarchy(), h);
    EXPECT_EQ(conn->GetModel()->GetHeirarchyIndex(), 1u);
    client.Close(service);

    // Node 0 gives a model without the hierarchy, found by name hash alone. Reopening stores a new
    // handle, which TearDown then closes.
    conn = Open(h, 0);
    SmackableRenderConn::UpdateAll(0.0f);
    ASSERT_NE(conn->GetModel(), nullptr);
    EXPECT_EQ(conn->GetModel()->GetHeirarchy(), nullptr);
    EXPECT_EQ(conn->GetModel()->GetNameHash(), 0xABCu);
}

TEST_F(SmackableConn, BodyNotLockedAsksNothing)
{
    // Without a server the connection still opens but holds no body, so an update sends no request
    // and makes no model.
    WorldConn::RestoreServices(); // no server: nothing locks
    SmackableRenderConn *conn = Open(nullptr, 0);
    SmackableRenderConn::UpdateAll(0.0f);
    EXPECT_EQ(client.Requests(RenderConn::Pkt_Smackable_Service::SType()), 0u);
    EXPECT_EQ(conn->GetModel(), nullptr);
    client.Close(service);
    service = nullptr;
    // Restores the server and the lock, because TearDown unlocks the body and would otherwise have
    // none to release.
    WorldConn::InitServices();
    WorldConn::_Server->LockID(kProp);
}
} // namespace
