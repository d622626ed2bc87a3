#pragma once
// vAABBTree: a tree of axis-aligned boxes from world data (world event sections, light data),
// searched for the innermost box that holds a point. Node 0 is the root; a node with no children
// is a leaf. The nodes are used in place as loaded; a query clamps child counts to the ten slots
// of a node, ignores child indices outside the node array and stops at kMaxQueryDepth levels and
// after visiting as many nodes as the tree holds, so damaged data cannot loop or read past the
// array. Main thread only.
#include "base/bptr32.h"

#include <cstdint>

struct vAABB
{
    static constexpr int kMaxChildren = 10;

    float PositionX; // centre
    float PositionY;
    float PositionZ;
    int16_t ParentIndex;
    int16_t NumChildren;
    float ExtentX; // half sizes
    float ExtentY;
    float ExtentZ;
    int16_t ChildrenIndicies[kMaxChildren];

    // Strict: a point on a face is outside.
    bool Contains(float x, float y, float z) const;
    bool IsLeaf() const { return NumChildren <= 0; }
};
static_assert(sizeof(vAABB) == 48, "vAABB is 48 bytes");

struct vAABBTree
{
    static constexpr int kMaxQueryDepth = 32;

    bPtr32<vAABB> NodeArray;
    int16_t NumLeafNodes;
    int16_t NumParentNodes;
    int16_t TotalNodes;
    int16_t Depth;
    uint32_t pad1;

    // Converts the counts and every node to the processor's byte order.
    void SwapEndian();
    // The first leaf in depth-first child order that contains the point, or null.
    vAABB *QueryLeaf(float x, float y, float z);
    vAABB *QueryLeafHelper(vAABB *node, float x, float y, float z);

  private:
    vAABB *Search(vAABB *node, float x, float y, float z, int depth, int &visits);
};
static_assert(sizeof(vAABBTree) == 16, "vAABBTree is 16 bytes");
