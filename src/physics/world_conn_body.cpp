#include "physics/world_conn_body.h"

namespace WorldConn
{
namespace
{
// One type record per packet class: its address is the type.
const char kBodyOpenType = 0;
const char kBodyServiceType = 0;
} // namespace

UCrc32 Pkt_Body_Open::ConnectionClass()
{
    static const UCrc32 key("WorldBodyConn");
    return key;
}

const void *Pkt_Body_Open::Type()
{
    return &kBodyOpenType;
}

UCrc32 Pkt_Body_Service::ConnectionClass()
{
    static const UCrc32 key("WorldBodyConn");
    return key;
}

const void *Pkt_Body_Service::Type()
{
    return &kBodyServiceType;
}
} // namespace WorldConn
