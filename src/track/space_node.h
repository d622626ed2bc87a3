#pragma once
// SpaceNode: one node of the render's placement tree. A node has a local matrix under its parent
// (render axes, row vectors, translation in row 3) and the world matrix Update derives from the
// chain of parents; the renderer draws a node's model at WorldMatrix and skins it with
// BlendingMatrices when they are set. A deleted parent leaves its children at the top level. Main
// thread only.
// TODO: the track-streaming work takes nodes from the slot pool InitSpaceNodes makes and updates
// dirty nodes once per frame in ServiceSpaceNodes; until then nodes come from the main pool and
// Update walks the parents on every call.
#include "base/blist.h"
#include "base/bvector.h"

class SpaceNode : public bTNode<SpaceNode>
{
  public:
    SpaceNode();
    ~SpaceNode();
    SpaceNode(const SpaceNode &) = delete;
    SpaceNode &operator=(const SpaceNode &) = delete;

    // Moves the node under parent (null: the top level).
    void SetParent(SpaceNode *parent);
    SpaceNode *GetParent() const { return mParent; }
    void SetDirty() { Dirty = true; }
    // WorldMatrix = LocalMatrix followed by the parent's world matrix.
    void Update();

    bMatrix4 LocalMatrix;
    bMatrix4 WorldMatrix;
    bVector3 LocalVelocity; // render units per second
    unsigned int NameHash = 0;
    bool Dirty = true;
    bMatrix4 *BlendingMatrices = nullptr; // not owned; null: the model is not skinned

  private:
    SpaceNode *mParent = nullptr;
    bTList<SpaceNode> mChildren;
};

SpaceNode *CreateSpaceNode(SpaceNode *parent);
// Null is ignored.
void DeleteSpaceNode(SpaceNode *node);
