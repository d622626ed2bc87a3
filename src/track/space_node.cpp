#include "track/space_node.h"

#include "base/bmath.h"

SpaceNode::SpaceNode() : LocalVelocity(0.0f, 0.0f, 0.0f)
{
    Next = Prev = this;
    bIdentity(&LocalMatrix);
    bIdentity(&WorldMatrix);
}

SpaceNode::~SpaceNode()
{
    SetParent(nullptr);
    while (!mChildren.IsEmpty())
    {
        SpaceNode *child = mChildren.RemoveHead();
        child->Next = child->Prev = child;
        child->mParent = nullptr;
        child->Dirty = true;
    }
}

void SpaceNode::SetParent(SpaceNode *parent)
{
    if (mParent != nullptr)
        mParent->mChildren.Remove(this);
    Next = Prev = this;
    mParent = parent;
    if (parent != nullptr)
        parent->mChildren.AddTail(this);
    Dirty = true;
}

void SpaceNode::Update()
{
    if (mParent == nullptr)
        WorldMatrix = LocalMatrix;
    else
    {
        mParent->Update();
        bMulMatrix(&WorldMatrix, &mParent->WorldMatrix, &LocalMatrix);
    }
    Dirty = false;
}

SpaceNode *CreateSpaceNode(SpaceNode *parent)
{
    SpaceNode *node = new SpaceNode;
    node->SetParent(parent);
    return node;
}

void DeleteSpaceNode(SpaceNode *node)
{
    delete node;
}
