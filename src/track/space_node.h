#pragma once
// SpaceNode: one frame of reference in the placement tree. A node has a matrix and velocity
// relative to its parent (render axes, row vectors, translation in row 3) and derives its world
// matrix and world velocity from the parent on demand (Update, while Dirty). Nodes are reference
// counted: every child holds one lock on its parent and world models hold one on their node; the
// last Unlock moves a node to SpaceNodeTrashList, and ServiceSpaceNodes destroys it at a safe
// point of the frame. Pool nodes come from SpaceNodeSlotPool (80 slots in the virtual-memory
// pool, grown when full); a node may also live on the stack. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"

#include <cstddef>
#include <cstdint>

class SlotPool;

class SpaceNode : public bTNode<SpaceNode>
{
  public:
    // Under parent (or none), count 0, dirty, local matrix the identity.
    explicit SpaceNode(SpaceNode *parent = nullptr);
    // Not virtual: nothing derives from a node, and the lists' sentinel casts stay plain.
    ~SpaceNode();
    SpaceNode(const SpaceNode &) = delete;
    SpaceNode &operator=(const SpaceNode &) = delete;

    // From SpaceNodeSlotPool (made on first use when InitSpaceNodes has not run).
    static void *operator new(std::size_t size);
    static void operator delete(void *node);

    void Lock() { ++ReferenceCount; }
    // The last lock moves the node out of its parent onto the trash list.
    void Unlock();
    // Nothing when parent already is the parent; else leaves the old one and becomes the new
    // one's last child (none for null).
    void SetParent(SpaceNode *parent);
    // The child holds a lock on this node while it is listed.
    void AddChild(SpaceNode *child);
    void RemoveChild(SpaceNode *child);
    void RemoveFromParent();
    void RemoveAllChildren();
    // Marks this node and every descendant not already marked.
    void SetDirty()
    {
        if (Dirty == 0)
            ReallySetDirty();
    }
    // Brings WorldMatrix and WorldVelocity up to date (the parent first when it is dirty).
    void Update();

    void SetNameHash(unsigned int hash) { NameHash = hash; }
    const char *GetName() const { return Name; }
    unsigned int GetNameHash() const { return NameHash; }
    SpaceNode *GetParent() const { return Parent; }
    int GetReferenceCount() const { return ReferenceCount; }
    const bTList<SpaceNode> &GetChildren() const { return ChildrenList; }
    const bMatrix4 *GetWorldMatrix() const { return &WorldMatrix; }
    const bVector3 *GetWorldVelocity() const { return &WorldVelocity; }
    const bVector3 *GetWorldAngularVelocity() const { return &WorldAngularVelocity; }
    const bMatrix4 *GetLocalMatrix() const { return &LocalMatrix; }
    const bVector3 *GetLocalVelocity() const { return &LocalVelocity; }
    const bVector3 *GetLocalAngularVelocity() const { return &LocalAngularVelocity; }
    bMatrix4 *GetBlendingMatrices() const { return BlendingMatrices; }
    void SetLocalMatrix(const bMatrix4 *matrix) { LocalMatrix = *matrix; }
    void SetLocalVelocity(const bVector3 *velocity) { LocalVelocity = *velocity; }
    void SetBlendingMatrices(bMatrix4 *matrices) { BlendingMatrices = matrices; }

    bTList<SpaceNode> ChildrenList;
    bMatrix4 WorldMatrix;
    bMatrix4 LocalMatrix;
    bVector3 WorldVelocity;        // render units per second
    bVector3 LocalVelocity;        // render units per second, in the parent's frame
    bVector3 WorldAngularVelocity; // kept for owners; not derived
    bVector3 LocalAngularVelocity;
    unsigned int NameHash = 0;
    const char *Name = nullptr;
    int ReferenceCount = 0;
    unsigned int LastUpdateTimeStamp = 0;
    SpaceNode *Parent = nullptr;
    uint32_t Dirty = 1;                  // non-zero: the world values are out of date
    bMatrix4 *BlendingMatrices = nullptr; // not owned; skinned drawing uses the second

  private:
    void ReallySetDirty();
    // Out of whichever list holds it (a parent's children or the trash list).
    void Unlink();
};

extern SlotPool *SpaceNodeSlotPool;
// Released nodes waiting for ServiceSpaceNodes.
extern bTList<SpaceNode> SpaceNodeTrashList;

void InitSpaceNodes();
// A pool node under parent, locked once for the caller.
SpaceNode *CreateSpaceNode(SpaceNode *parent);
// Releases the caller's lock; null is ignored.
void DeleteSpaceNode(SpaceNode *node);
// Destroys every released node.
void ServiceSpaceNodes();
