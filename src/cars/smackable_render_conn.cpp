#include "cars/smackable_render_conn.h"

namespace
{
UCrc32 ConnectionKey()
{
    static const UCrc32 key("SmackableRenderConn");
    return key;
}

UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype
    gSmackableRenderConn(UCrc32("SmackableRenderConn"), &SmackableRenderConn::Construct);
} // namespace

namespace RenderConn
{
UCrc32 Pkt_Smackable_Open::ConnectionClass()
{
    return ConnectionKey();
}

const void *Pkt_Smackable_Open::SType()
{
    static const UCrc32 type("Pkt_Smackable_Open");
    return &type;
}

UCrc32 Pkt_Smackable_Service::ConnectionClass()
{
    return ConnectionKey();
}

const void *Pkt_Smackable_Service::SType()
{
    static const UCrc32 type("Pkt_Smackable_Service");
    return &type;
}
} // namespace RenderConn

SmackableRenderConn *SmackableRenderConn::sHead = nullptr;

Sim::Connection *SmackableRenderConn::Construct(const Sim::ConnectionData &data)
{
    if (data.pkt == nullptr || data.pkt->Type() != RenderConn::Pkt_Smackable_Open::SType())
        return nullptr;
    return new SmackableRenderConn(data, *static_cast<const RenderConn::Pkt_Smackable_Open *>(data.pkt));
}

SmackableRenderConn::SmackableRenderConn(const Sim::ConnectionData &data, const RenderConn::Pkt_Smackable_Open &open)
    : Sim::Connection(data), mOpen(open), mChildVisibility(RenderConn::Pkt_Smackable_Service::kAllChildren),
      mNext(sHead)
{
    sHead = this;
}

SmackableRenderConn::~SmackableRenderConn()
{
    for (SmackableRenderConn **link = &sHead; *link != nullptr; link = &(*link)->mNext)
        if (*link == this)
        {
            *link = mNext;
            break;
        }
}

SmackableRenderConn *SmackableRenderConn::Find(unsigned int worldID)
{
    for (SmackableRenderConn *conn = sHead; conn != nullptr; conn = conn->mNext)
        if (conn->mOpen.mObjectWUID == worldID)
            return conn;
    return nullptr;
}

void SmackableRenderConn::UpdateAll(float dT)
{
    // A client may close its connection while answering: step on before asking.
    for (SmackableRenderConn *conn = sHead; conn != nullptr;)
    {
        SmackableRenderConn *next = conn->mNext;
        conn->Update(dT);
        conn = next;
    }
}

bool SmackableRenderConn::Update(float)
{
    // TODO: the prop render connection work reads visibility and distance from the prop's world
    // model; with none it is not in view.
    RenderConn::Pkt_Smackable_Service packet(false, 0.0f);
    if (!Service(&packet))
        return false;
    mChildVisibility = packet.mChildVisibility;
    return true;
}

void SmackableRender_Init() {}

void SmackableRender_Shutdown() {}

void SmackableRender_Service(float dT)
{
    SmackableRenderConn::UpdateAll(dT);
}
