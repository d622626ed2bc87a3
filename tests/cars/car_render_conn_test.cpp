#include "cars/car_render_conn.h"

#include "render/render_conn.h"
#include "support/sim_client_fake.h"

#include <gtest/gtest.h>

TEST(CarRenderConn, CarAndHelicopterConnectionsOpenReadyFromTheirPackets)
{
    testsupport::SimClientFake client;
    RenderConn::Pkt_Car_Open car(0x1234u, 7u, CarRenderUsage_AICop, nullptr, 9u, false);
    HSIMSERVICE__ *carService = client.Open(car);
    ASSERT_NE(carService, nullptr);
    EXPECT_EQ(Sim::CheckService(carService), Sim::CONNSTATUS_READY);
    const CarRenderConn *carConn = dynamic_cast<CarRenderConn *>(Sim::Connection::FromHandle(carService));
    ASSERT_NE(carConn, nullptr);
    EXPECT_EQ(carConn->GetModelHash(), 0x1234u);
    EXPECT_EQ(carConn->GetWorldID(), 7u);
    EXPECT_EQ(carConn->GetUsage(), CarRenderUsage_AICop);

    RenderConn::Pkt_Heli_Open heli(0x5678u, 8u, true);
    HSIMSERVICE__ *heliService = client.Open(heli);
    ASSERT_NE(heliService, nullptr);
    EXPECT_EQ(Sim::CheckService(heliService), Sim::CONNSTATUS_READY);
    const HeliRenderConn *heliConn = dynamic_cast<HeliRenderConn *>(Sim::Connection::FromHandle(heliService));
    ASSERT_NE(heliConn, nullptr);
    EXPECT_EQ(heliConn->GetWorldID(), 8u);

    client.Close(carService);
    client.Close(heliService);
}

TEST(CarRenderConn, OtherPacketsOpenNoConnection)
{
    // A service packet names the same class but opens nothing.
    RenderConn::Pkt_Car_Service service(true, 1.0f);
    Sim::ConnectionData data{nullptr, &service, UCrc32()};
    EXPECT_EQ(CarRenderConn::Construct(data), nullptr);
    RenderConn::Pkt_Heli_Service heli(true, 1.0f);
    data.pkt = &heli;
    EXPECT_EQ(HeliRenderConn::Construct(data), nullptr);
    data.pkt = nullptr;
    EXPECT_EQ(CarRenderConn::Construct(data), nullptr);
}
