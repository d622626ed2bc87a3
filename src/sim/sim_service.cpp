/*
 * Creates the connection a packet asks for and passes calls on its handle to that object, whose
 * subclass supplies OnClose and OnStatusCheck.
 */
#include "sim/sim_service.h"

#include "sim/iserviceable.h"

namespace Sim
{
Connection::Connection(const ConnectionData &data) : mClient(data.client), mClosed(false) {}

Connection::~Connection() {}

ConnStatus Connection::DoStatusCheck()
{
    return mClosed ? CONNSTATUS_INVALID : OnStatusCheck();
}

void Connection::Close()
{
    if (mClosed)
        return;
    // Set before OnClose, because the hook may destroy the connection, after which no member can
    // be written.
    mClosed = true;
    OnClose();
}

bool Connection::Service(Packet *packet)
{
    return mClient != nullptr && mClient->OnService(GetHandle(), packet);
}

HSIMSERVICE__ *OpenService(UCrc32 server, IServiceable *client, Packet *packet)
{
    if (packet == nullptr)
        return nullptr;
    // Lives on the stack for this call only, so a connection has to copy what it keeps, as the
    // constructor does with client.
    ConnectionData data{client, packet, server};
    Connection *connection =
        UTL::COM::Factory<const ConnectionData &, Connection, UCrc32>::CreateInstance(packet->ConnectionClass(), data);
    return connection != nullptr ? connection->GetHandle() : nullptr;
}

int SendService(UCrc32, Packet *packet)
{
    if (packet == nullptr)
        return 0;
    return UTL::COM::Factory<Packet *, int, UCrc32>::CreateInstance(packet->ConnectionClass(), packet);
}

ConnStatus CheckService(HSIMSERVICE__ *service)
{
    return service != nullptr ? Connection::FromHandle(service)->DoStatusCheck() : CONNSTATUS_INVALID;
}

void CloseService(HSIMSERVICE__ *service)
{
    if (service != nullptr)
        Connection::FromHandle(service)->Close();
}
} // namespace Sim
