#include "physics/world_conn_body.h"

namespace WorldConn
{
// Each packet's type is the hash of its class name, made once; its address is the type.
UCrc32 Pkt_Body_Open::ConnectionClass()
{
    static const UCrc32 key("WorldBodyConn");
    return key;
}

const void *Pkt_Body_Open::SType()
{
    static const UCrc32 type("Pkt_Body_Open");
    return &type;
}

UCrc32 Pkt_Body_Service::ConnectionClass()
{
    static const UCrc32 key("WorldBodyConn");
    return key;
}

const void *Pkt_Body_Service::SType()
{
    static const UCrc32 type("Pkt_Body_Service");
    return &type;
}

UCrc32 Pkt_Body_Send::ConnectionClass()
{
    static const UCrc32 key("World_UpdateBody");
    return key;
}

const void *Pkt_Body_Send::SType()
{
    static const UCrc32 type("Pkt_Body_Send");
    return &type;
}
} // namespace WorldConn
