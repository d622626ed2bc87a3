#pragma once
// Services: how a simulation object opens a connection to a presentation layer (world, render,
// sound) that then pulls its state.
// TODO: the services work completes this: Sim::Connection, Sim::Packet, the connection factory and
// SendService; until then no connection class is registered, so every service stays closed.
#include "base/string_hash.h"

struct HSIMSERVICE__;

namespace Sim
{
class IServiceable;
class Packet;

enum ConnStatus
{
    CONNSTATUS_INVALID = -1,
    CONNSTATUS_CONNECTING = 0,
    CONNSTATUS_READY = 1,
    CONNSTATUS_OTHER = 4,
};

// Null when no connection class answers the packet.
HSIMSERVICE__ *OpenService(UCrc32 server, IServiceable *client, Packet *packet);
ConnStatus CheckService(HSIMSERVICE__ *service);
void CloseService(HSIMSERVICE__ *service);
} // namespace Sim
