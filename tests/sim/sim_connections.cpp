/*
 * Routes connections and one-shot packets into the current ConnectionLog through one global
 * pointer. The factory prototypes lead to two free functions, which give null or 0 when no log
 * exists. Creating a log sets the pointer and destroying it clears it, so logs must not overlap.
 */
#include "sim/sim_connections.h"

namespace simtest
{
ConnectionLog *gConnections = nullptr;

namespace
{
Sim::Connection *CreateTestConnection(const Sim::ConnectionData &data)
{
    if (gConnections == nullptr)
        return nullptr;
    TestConnection *connection = new TestConnection(data);
    gConnections->connections.push_back(connection);
    return connection;
}

int SendOneShot(Sim::Packet *packet)
{
    if (gConnections == nullptr)
        return 0;
    // The cast is unchecked and relies on this function being registered only under the effect's
    // key. The packet is copied, so the entry outlives the sender's.
    gConnections->sent.push_back(*static_cast<WorldConn::Pkt_Effect_Send *>(packet));
    return gConnections->sendResult;
}

using ConnectionFactory = UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>;
using SendFactory = UTL::COM::Factory<Sim::Packet *, int, UCrc32>;
ConnectionFactory::Prototype gTestConn(UCrc32("SimTestConn"), &CreateTestConnection);
} // namespace

TestConnection::TestConnection(const Sim::ConnectionData &data)
    : Sim::Connection(data), mServer(data.server), mClass(data.pkt->ConnectionClass())
{
    // Only this class carries an effect packet, so the cast must stay behind the test.
    if (mClass == UCrc32("WorldEffectConn"))
        mEffectOpen = *static_cast<WorldConn::Pkt_Effect_Open *>(data.pkt);
}

// The stand-ins for the world's classes are made last, so they answer before the world's own.
ConnectionLog::ConnectionLog()
    : worldEffectConn(std::make_unique<ConnectionFactory::Prototype>(UCrc32("WorldEffectConn"), &CreateTestConnection)),
      oneShotEffect(std::make_unique<SendFactory::Prototype>(UCrc32("World_OneShotEffect"), &SendOneShot))
{
    gConnections = this;
}

ConnectionLog::~ConnectionLog()
{
    gConnections = nullptr;
    oneShotEffect.reset();
    worldEffectConn.reset();
    // The log owns these, so an effect must let go of its connection before this point.
    for (TestConnection *connection : connections)
        delete connection;
}

unsigned int ConnectionLog::Open() const
{
    unsigned int open = 0;
    for (const TestConnection *connection : connections)
        if (!connection->IsClosed())
            ++open;
    return open;
}
} // namespace simtest
