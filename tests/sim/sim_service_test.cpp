/*
 * Tests how a client object opens, queries and closes a service, and how one-shot sends are
 * delivered. The packet's connection name selects the class that answers; the client gets a handle
 * back, and the connection later passes that handle to the client's OnService to have a packet
 * filled. These tests start no simulation: a ConnectionLog in scope is what makes opens and sends
 * succeed.
 */
#include "sim/sim_connections.h"
#include "sim/sim_object.h"
#include "sim/sim_service.h"

#include <gtest/gtest.h>

using simtest::ConnectionLog;
using simtest::TestConnection;
using simtest::TestPacket;

namespace
{
// A client that fills the test packet for its own handle only.
class Client : public Sim::Object
{
  public:
    Client() : Sim::Object(0) {}
    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override
    {
        // The handle is compared before the packet is touched, so a foreign request leaves it
        // unchanged. The cast below is unchecked, which means this client may only be served
        // TestPackets.
        if (service != mService)
            return false;
        static_cast<TestPacket *>(packet)->mFilled = 42;
        return true;
    }
    // Stays null until a test stores the result of OpenService here.
    HSIMSERVICE__ *mService = nullptr;
};
} // namespace

TEST(SimService, OpenThroughTheConnectionClassCloseOnce)
{
    // Declared before client, so it is destroyed after it.
    ConnectionLog log;
    Client client;
    TestPacket open;
    client.mService = client.OpenService(UCrc32("Renderer"), &open);
    ASSERT_NE(client.mService, nullptr);
    EXPECT_EQ(client.GetServiceCount(), 1u);
    TestConnection *connection = log.Last();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->GetHandle(), client.mService);
    EXPECT_EQ(connection->mServer, UCrc32("Renderer"));
    EXPECT_EQ(connection->GetClient(), static_cast<Sim::IServiceable *>(&client));
    EXPECT_EQ(UTL::Collections::Countable<Sim::Connection>::Count(), 1u);

    // The status is the connection class's while open.
    EXPECT_EQ(Sim::CheckService(client.mService), Sim::CONNSTATUS_CONNECTING);
    // Changing the status on the connection is visible through the client as well: the query is
    // passed on, not answered from a stored value.
    connection->mStatus = Sim::CONNSTATUS_READY;
    EXPECT_EQ(client.CheckService(client.mService), Sim::CONNSTATUS_READY);

    // The serving layer pulls the client's state.
    TestPacket state;
    EXPECT_TRUE(connection->Service(&state));
    EXPECT_EQ(state.mFilled, 42);

    client.CloseService(client.mService);
    // Three closes of one handle, two through the client and one directly, reach the connection
    // once.
    client.CloseService(client.mService); // a second close changes nothing more
    Sim::CloseService(client.mService);
    EXPECT_EQ(connection->mCloses, 1);
    EXPECT_EQ(Sim::CheckService(client.mService), Sim::CONNSTATUS_INVALID); // whatever the class says
}

TEST(SimService, MissingClassesAndNullHandles)
{
    Client client;
    TestPacket open;
    // No serving layer: nothing opens.
    EXPECT_EQ(client.OpenService(UCrc32("Renderer"), &open), nullptr);
    EXPECT_EQ(client.GetServiceCount(), 0u);
    ConnectionLog log;
    // The server name is one that opens elsewhere; the packet's unknown connection name alone
    // makes this fail.
    TestPacket unknown(UCrc32("NoSuchConn"));
    EXPECT_EQ(Sim::OpenService(UCrc32("Renderer"), &client, &unknown), nullptr);
    EXPECT_EQ(Sim::CheckService(nullptr), Sim::CONNSTATUS_INVALID);
    Sim::CloseService(nullptr);
    EXPECT_TRUE(log.connections.empty());

    // A connection without client answers false.
    Sim::ConnectionData orphan{nullptr, &open, UCrc32()};
    TestConnection lonely(orphan);
    TestPacket state;
    EXPECT_FALSE(lonely.Service(&state));
    // A client that does not know the handle answers false.
    TestConnection stranger(Sim::ConnectionData{&client, &open, UCrc32()});
    // The client never opened anything, so its mService is null and differs from the stranger's
    // handle. OnService returns before writing, and mFilled stays 0.
    EXPECT_FALSE(stranger.Service(&state));
    EXPECT_EQ(state.mFilled, 0);
}

TEST(SimService, SendServiceGoesToTheOneShotCreator)
{
    WorldConn::Pkt_Effect_Send send(UMath::Vector3{1.0f, 2.0f, 3.0f}, 7, UMath::Vector3{0.0f, 0.0f, 1.0f}, nullptr,
                                    nullptr, nullptr, 9);
    EXPECT_EQ(Sim::SendService(UCrc32(), &send), 0); // no creator answers
    ConnectionLog log;
    log.sendResult = 5;
    // The result is the sendResult set on the log, handed back unchanged.
    EXPECT_EQ(Sim::SendService(UCrc32("Ignored"), &send), 5);
    ASSERT_EQ(log.sent.size(), 1u);
    EXPECT_EQ(log.sent[0].mOwner, 7u);
    EXPECT_EQ(log.sent[0].mActee, 9u);
    // An unknown packet name reads as 0, just as having no creator does, and the sent list does
    // not grow.
    TestPacket other(UCrc32("NoSuchSend"));
    EXPECT_EQ(Sim::SendService(UCrc32(), &other), 0);
    EXPECT_EQ(log.sent.size(), 1u);
    EXPECT_TRUE(log.connections.empty());
}
