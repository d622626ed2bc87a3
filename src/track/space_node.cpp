/*
 * Keeps a tree of placements alive by counting locks and works out world matrices on demand.
 * Attaching a child locks its parent and detaching it gives the lock back, so a parent is not
 * released while children are listed under it. The last Unlock only parks a node on the trash
 * list; ServiceSpaceNodes deletes it later. One pair of links serves both the parent's child list
 * and the trash list, so a node is on one of them at most.
 */
#include "track/space_node.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"

SlotPool *SpaceNodeSlotPool = nullptr;
bTList<SpaceNode> SpaceNodeTrashList;

namespace
{
constexpr int kNumSpaceNodeSlots = 80;
} // namespace

void InitSpaceNodes()
{
    if (SpaceNodeSlotPool == nullptr)
        SpaceNodeSlotPool = bNewSlotPool(sizeof(SpaceNode), kNumSpaceNodeSlots, "SpaceNodeSlotPool",
                                         GetVirtualMemoryAllocParams());
}

void *SpaceNode::operator new(std::size_t)
{
    // Code that places nodes before start-up has made the pool (tools, tests) gets it made here.
    InitSpaceNodes();
    return bOMalloc(SpaceNodeSlotPool);
}

void SpaceNode::operator delete(void *node)
{
    if (node != nullptr)
        bFree(SpaceNodeSlotPool, node);
}

SpaceNode::SpaceNode(SpaceNode *parent)
    : WorldVelocity(0.0f, 0.0f, 0.0f), LocalVelocity(0.0f, 0.0f, 0.0f), WorldAngularVelocity(0.0f, 0.0f, 0.0f),
      LocalAngularVelocity(0.0f, 0.0f, 0.0f)
{
    // A node linked to itself is on no list; Unlink tests for this, and SetParent below already
    // reaches that test through AddChild.
    Next = Prev = this;
    bIdentity(&WorldMatrix);
    bIdentity(&LocalMatrix);
    SetParent(parent);
}

SpaceNode::~SpaceNode()
{
    RemoveAllChildren();
    RemoveFromParent();
    // A node released and destroyed by its owner (a stack node) must not stay on the trash list.
    Unlink();
}

void SpaceNode::Unlink()
{
    if (Next != this)
        Remove();
    Next = Prev = this;
}

void SpaceNode::Unlock()
{
    if (--ReferenceCount != 0)
        return;
    // Leaving gives back the parent's lock, so a parent held by nothing else lands on the trash
    // list too, ahead of this node.
    RemoveFromParent();
    Unlink();
    SpaceNodeTrashList.AddTail(this);
}

void SpaceNode::SetParent(SpaceNode *parent)
{
    if (parent == Parent)
        return;
    // AddChild only relinks the child, so the old parent's lock has to be given back here first.
    RemoveFromParent();
    if (parent != nullptr)
        parent->AddChild(this);
}

void SpaceNode::AddChild(SpaceNode *child)
{
    child->Unlink();
    ChildrenList.AddTail(child);
    child->Parent = this;
    Lock();
}

void SpaceNode::RemoveChild(SpaceNode *child)
{
    child->Unlink();
    child->Parent = nullptr;
    Unlock();
}

void SpaceNode::RemoveFromParent()
{
    if (Parent != nullptr)
        Parent->RemoveChild(this);
}

void SpaceNode::RemoveAllChildren()
{
    while (!ChildrenList.IsEmpty())
        RemoveChild(ChildrenList.GetHead());
}

void SpaceNode::ReallySetDirty()
{
    Dirty = 1;
    // SetDirty passes over a marked child with its whole subtree, which relies on Update cleaning
    // a parent before its child.
    for (bNode *n = ChildrenList.bList::GetHead(); !ChildrenList.bList::EndOfList(n); n = n->GetNext())
        static_cast<SpaceNode *>(n)->SetDirty();
}

void SpaceNode::Update()
{
    if (Parent == nullptr)
    {
        WorldMatrix = LocalMatrix;
        WorldVelocity = LocalVelocity;
    }
    else
    {
        if (Parent->Dirty != 0)
            Parent->Update();
        const bMatrix4 &parentWorld = Parent->WorldMatrix;
        bMulMatrix(&WorldMatrix, &parentWorld, &LocalMatrix);
        // The local velocity turned by the parent's rotation: transformed as a point, less the
        // parent's world position.
        bVector3 turned;
        bMulMatrix(&turned, &parentWorld, &LocalVelocity);
        // With an unrotated parent at x = 100 moving at 20, a local velocity of 5 transforms to
        // 105; less 100 that is 5, and the world velocity is 25.
        WorldVelocity = Parent->WorldVelocity + turned -
                        bVector3(parentWorld.v3.x, parentWorld.v3.y, parentWorld.v3.z);
    }
    Dirty = 0;
}

SpaceNode *CreateSpaceNode(SpaceNode *parent)
{
    SpaceNode *node = new SpaceNode(parent);
    node->Lock();
    return node;
}

void DeleteSpaceNode(SpaceNode *node)
{
    if (node != nullptr)
        node->Unlock();
}

void ServiceSpaceNodes()
{
    while (!SpaceNodeTrashList.IsEmpty())
    {
        SpaceNode *node = SpaceNodeTrashList.GetHead();
        node->Remove();
        // Linked to itself again, so that the destructor's Unlink does not remove it a second time
        // through stale links.
        node->Next = node->Prev = node;
        delete node;
    }
}
