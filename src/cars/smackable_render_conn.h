#pragma once
// The render connection of a breakable prop ("SmackableRenderConn"): a scenery model opens it
// with Pkt_Smackable_Open when the prop starts to be drawn on its own and closes it when drawing
// ends; each frame the connection asks the model for a Pkt_Smackable_Service. The packets live in
// memory only, so their pointer fields are native and Size() is the host size of the class. Live
// connections are listed (at most one per model) so the frame's update can reach them. Main
// thread only.
// TODO: the prop render connection work completes this (the prop's world model, placed by the
// bounds' pivot and drawn with the model's child visibility; in-view and distance from that
// model); until then a prop is never reported in view and its distance is 0.
#include "base/string_hash.h"
#include "sim/sim_service.h"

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

class SmackableRenderConn : public Sim::Connection
{
  public:
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~SmackableRenderConn() override;

    // The live connection opened for that world id, or null.
    static SmackableRenderConn *Find(unsigned int worldID);
    // Every live connection's frame.
    static void UpdateAll(float dT);
    // Asks the model for its frame's state; false when it did not answer.
    bool Update(float dT);

    const RenderConn::Pkt_Smackable_Open &GetOpen() const { return mOpen; }
    uint32_t GetChildVisibility() const { return mChildVisibility; }

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    SmackableRenderConn(const Sim::ConnectionData &data, const RenderConn::Pkt_Smackable_Open &open);

    RenderConn::Pkt_Smackable_Open mOpen;
    uint32_t mChildVisibility; // the model's last answer
    SmackableRenderConn *mNext;
    static SmackableRenderConn *sHead;
};

// The prop connections' hooks in the render layer's services: start and end of a loaded world
// (nothing to set up or tear down), and the frame's update of every prop connection.
void SmackableRender_Init();
void SmackableRender_Shutdown();
void SmackableRender_Service(float dT);
