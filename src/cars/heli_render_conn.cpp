#include "cars/heli_render_conn.h"

#include "base/fastmem.h"
#include "render/render_conn.h"

namespace
{
typedef UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype ConnectionPrototype;
ConnectionPrototype gHeliRenderConn(UCrc32("HeliRenderConn"), &HeliRenderConn::Construct);
} // namespace

Sim::Connection *HeliRenderConn::Construct(const Sim::ConnectionData &data)
{
    if (data.pkt == nullptr || data.pkt->Type() != RenderConn::Pkt_Heli_Open::SType())
        return nullptr;
    const RenderConn::Pkt_Heli_Open &open = *static_cast<const RenderConn::Pkt_Heli_Open *>(data.pkt);
    return new HeliRenderConn(data, open.mModelHash, open.mWorldID);
}

void *HeliRenderConn::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "HeliRenderConn");
}

void HeliRenderConn::operator delete(void *conn, std::size_t size)
{
    gFastMem.Free(conn, static_cast<unsigned int>(size), "HeliRenderConn");
}
