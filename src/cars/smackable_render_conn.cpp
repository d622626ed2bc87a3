/*
 * Keeps a separately drawn prop's world model in step with its physics body. A factory prototype
 * builds a connection from an open packet, and the constructor links it into a shared list and
 * derives the model's offset from the collision pivot. The service hook walks that list: a
 * connection whose body has a matrix rebuilds its render matrix, then asks its client for an
 * answer, which decides whether the model is placed or deleted.
 */
#include "cars/smackable_render_conn.h"

#include "base/bmath.h"
#include "base/fastmem.h"
#include "physics/collision_bounds.h"
#include "track/world_model.h"

namespace
{
UCrc32 ConnectionKey()
{
    // The factory prototype below is keyed by the same text, so the two must change together.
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
    // The address of this static is the type's identity: Construct compares pointers, not hash
    // values.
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

WorldConn::ConnList<SmackableRenderConn> SmackableRenderConn::mList;

void *SmackableRenderConn::operator new(std::size_t size) noexcept
{
    // Being noexcept, a null result here makes the new expression yield null without running the
    // constructor.
    return gFastMem.Alloc(static_cast<unsigned int>(size), "SmackableRenderConn");
}

void SmackableRenderConn::operator delete(void *conn, std::size_t size)
{
    gFastMem.Free(conn, static_cast<unsigned int>(size), "SmackableRenderConn");
}

Sim::Connection *SmackableRenderConn::Construct(const Sim::ConnectionData &data)
{
    // The downcast below is valid for this packet type alone, so the type is compared first.
    if (data.pkt == nullptr || data.pkt->Type() != RenderConn::Pkt_Smackable_Open::SType())
        return nullptr;
    return new SmackableRenderConn(data, *static_cast<const RenderConn::Pkt_Smackable_Open *>(data.pkt));
}

SmackableRenderConn::SmackableRenderConn(const Sim::ConnectionData &data, const RenderConn::Pkt_Smackable_Open &open)
    : Sim::Connection(data), mModelHash(open.mModelHash), mHeirarchy(open.mHeirarchy), mTarget(open.mObjectWUID),
      mRenderNode(open.mRenderNode), mModelOffset(0.0f, 0.0f, 0.0f, 0.0f)
{
    mList.AddTail(this);
    bIdentity(&mRenderMatrix);
    // The pivot is in simulation axes and millimetres; the offset in render axes and metres.
    if (open.mCollisionNode != nullptr)
    {
        // A pivot of (100, 200, 300) mm becomes an offset of (-0.3, 0.1, -0.2) m.
        const CollisionGeometry::_V3c &p = open.mCollisionNode->fPivot;
        mModelOffset = bVector4(-p.z * 0.001f, p.x * 0.001f, -p.y * 0.001f, 0.0f);
    }
}

SmackableRenderConn::~SmackableRenderConn()
{
    mList.Remove(this);
    delete mModel;
    mModel = nullptr;
    mTarget.Set(0);
}

SmackableRenderConn *SmackableRenderConn::Find(unsigned int worldID)
{
    for (SmackableRenderConn *conn = mList.mHead; conn != nullptr; conn = conn->mListNext)
        if (conn->mTarget.GetWorldID() == worldID)
            return conn;
    return nullptr;
}

void SmackableRenderConn::UpdateAll(float dT)
{
    // A client may close its connection while answering: step on before asking.
    for (SmackableRenderConn *conn = mList.mHead; conn != nullptr;)
    {
        SmackableRenderConn *next = conn->mListNext;
        conn->Update(dT);
        conn = next;
    }
}

void SmackableRenderConn::Update(float)
{
    // Without a body matrix the last placement and the model stay as they are, and the client is
    // not asked.
    const bMatrix4 *body = mTarget.GetMatrix();
    if (body == nullptr)
        return;
    mRenderMatrix = *body;
    bVector4 turned;
    // The offset's w is 0, so this turns it with the body without adding the body's position,
    // which the next line does.
    bMulMatrix(&turned, body, &mModelOffset);
    mRenderMatrix.v3 = bVector4(body->v3.x + turned.x, body->v3.y + turned.y, body->v3.z + turned.z, 1.0f);

    const bool shown = mModel != nullptr && mModel->IsEnabled();
    // With both frame counters at 0 the comparison alone would pass, so frame 0 is ruled out
    // separately.
    const bool visible = shown && mModel->GetLastVisibleFrame() >= mModel->GetLastRenderFrame() &&
                         mModel->GetLastRenderFrame() != 0;
    RenderConn::Pkt_Smackable_Service packet(visible, shown ? mModel->DistanceToGameView() : 0.0f);
    if (Service(&packet))
        PlaceModel(packet.mChildVisibility);
    else
    {
        delete mModel;
        mModel = nullptr;
    }
}

void SmackableRenderConn::PlaceModel(uint32_t childVisibility)
{
    if (mModel == nullptr)
    {
        // A hierarchy node needs both the hierarchy and a nonzero node; otherwise the model is
        // made from its name hash.
        if (mHeirarchy != nullptr && mRenderNode != 0)
            mModel = new WorldModel(mHeirarchy, mRenderNode, true);
        else
            mModel = new WorldModel(mModelHash, nullptr, true);
    }
    mModel->SetChildVisibility(childVisibility);
    mModel->SetEnabledFlag(true);
    mModel->SetMatrix(&mRenderMatrix);
}

void SmackableRender_Init() {}

void SmackableRender_Shutdown() {}

void SmackableRender_Service(float dT)
{
    SmackableRenderConn::UpdateAll(dT);
}
