#include "cars/heli_render_conn.h"

#include "render/render_conn.h"
#include "support/sim_client_fake.h"

#include <gtest/gtest.h>

TEST(HeliRenderConn, OpensReadyFromItsPacket)
{
    testsupport::SimClientFake client;
    RenderConn::Pkt_Heli_Open heli(0x5678u, 8u, true);
    HSIMSERVICE__ *service = client.Open(heli);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_READY);
    const HeliRenderConn *conn = dynamic_cast<HeliRenderConn *>(Sim::Connection::FromHandle(service));
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->GetModelHash(), 0x5678u);
    EXPECT_EQ(conn->GetWorldID(), 8u);
    client.Close(service);
}

TEST(HeliRenderConn, OtherPacketsOpenNoConnection)
{
    // A service packet names the same class but opens nothing.
    RenderConn::Pkt_Heli_Service service(true, 1.0f);
    Sim::ConnectionData data{nullptr, &service, UCrc32()};
    EXPECT_EQ(HeliRenderConn::Construct(data), nullptr);
    data.pkt = nullptr;
    EXPECT_EQ(HeliRenderConn::Construct(data), nullptr);
}
