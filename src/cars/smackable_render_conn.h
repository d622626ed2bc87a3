#pragma once
// The render connection of a breakable prop ("SmackableRenderConn"): a scenery model opens it
// with Pkt_Smackable_Open when the prop starts to be drawn on its own and closes it when drawing
// ends. Each frame the connection follows the prop's body through a world reference and asks the
// model for a Pkt_Smackable_Service; its world model exists exactly while the model answers. The
// packets live in memory only, so their pointer fields are native and Size() is the host size of
// the class. Live connections are listed in creation order (SmackableRenderConn::mList).
// Connections come from the small-object allocator. Main thread only.
#include "base/bvector.h"
#include "base/string_hash.h"
#include "sim/sim_service.h"
#include "track/world_conn.h"

#include <cstdint>

struct ModelHeirarchy;
namespace CollisionGeometry
{
struct Bounds;
}

namespace RenderConn
{
// The render service's key, under which models open their draw connections.
constexpr unsigned int kRenderServer = 0x804C146E;

class Pkt_Smackable_Open : public Sim::Packet
{
  public:
    Pkt_Smackable_Open(uint32_t modelHash, unsigned int objectWUID, const CollisionGeometry::Bounds *collisionNode,
                       const ModelHeirarchy *heirarchy, unsigned int renderNode)
        : mModelHash(modelHash), mObjectWUID(objectWUID), mCollisionNode(collisionNode), mHeirarchy(heirarchy),
          mRenderNode(renderNode)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    uint32_t mModelHash;                             // name hash of the prop's render model
    unsigned int mObjectWUID;                        // world id of the prop's body
    const CollisionGeometry::Bounds *mCollisionNode; // root bounds; its pivot places the model
    const ModelHeirarchy *mHeirarchy;                // may be null
    unsigned int mRenderNode;                        // node of the hierarchy to draw; 0 when none
};

class Pkt_Smackable_Service : public Sim::Packet
{
  public:
    static constexpr uint32_t kAllChildren = 0xFFFFFF;

    Pkt_Smackable_Service(bool visible, float distanceToView)
        : mVisible(visible), mDistanceToView(distanceToView), mChildVisibility(kAllChildren)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    bool mVisible;             // in: the prop's model was drawn in the latest rendered frame
    float mDistanceToView;     // in: m from the game view; 0 without a model
    uint32_t mChildVisibility; // out: one bit per child node that stays visible
};
} // namespace RenderConn

class WorldModel;

class SmackableRenderConn : public Sim::Connection
{
  public:
    // Null unless the packet is a Pkt_Smackable_Open.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~SmackableRenderConn() override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    // The live connection of the prop's body, or null.
    static SmackableRenderConn *Find(unsigned int worldID);
    // Every listed prop in list order.
    static void UpdateAll(float dT);
    void Update(float dT);

    uint32_t GetModelHash() const { return mModelHash; }
    const ModelHeirarchy *GetHeirarchy() const { return mHeirarchy; }
    unsigned int GetRenderNode() const { return mRenderNode; }
    unsigned int GetWorldID() const { return mTarget.GetWorldID(); }
    // Render axes, w 0.
    const bVector4 &GetModelOffset() const { return mModelOffset; }
    const bMatrix4 &GetRenderMatrix() const { return mRenderMatrix; }
    // Null while the prop is not drawn.
    WorldModel *GetModel() const { return mModel; }
    int GetLOD() const { return mLOD; }

    static WorldConn::ConnList<SmackableRenderConn> mList;
    SmackableRenderConn *mListPrev = nullptr;
    SmackableRenderConn *mListNext = nullptr;

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    SmackableRenderConn(const Sim::ConnectionData &data, const RenderConn::Pkt_Smackable_Open &open);
    void PlaceModel(uint32_t childVisibility);

    uint32_t mModelHash; // name hash of the prop's model
    const ModelHeirarchy *mHeirarchy;
    WorldConn::Reference mTarget;
    WorldModel *mModel = nullptr;
    unsigned int mRenderNode;
    bVector4 mModelOffset;
    bMatrix4 mRenderMatrix;
    int mLOD = 0; // not otherwise used
};

// The prop connections' hooks in the render layer's services: start and end of a loaded world
// (nothing to set up or tear down), and the frame's update of every prop connection.
void SmackableRender_Init();
void SmackableRender_Shutdown();
void SmackableRender_Service(float dT);
