/*
 * Finds the leaf box that holds a point by descending from node 0, and converts a loaded tree's
 * byte order in place. QueryLeaf settles an empty tree, a point outside the root and a root that
 * is itself a leaf; otherwise Search recurses through the children, with one visit budget shared
 * by all branches. Data in the other byte order has to go through SwapEndian before a query,
 * because queries use the counts and child indices as they stand.
 */
#include "main/volume_tree.h"

#include "base/bmath.h"
#include "base/bprintf.h"

#include <cmath>

bool vAABB::Contains(float x, float y, float z) const
{
    return std::fabs(x - PositionX) < ExtentX && std::fabs(y - PositionY) < ExtentY &&
           std::fabs(z - PositionZ) < ExtentZ;
}

void vAABBTree::SwapEndian()
{
    // The counts are converted before the loop because TotalNodes bounds it: a count of 3 read in
    // the wrong order would be 768.
    bEndianSwap16(&NumLeafNodes);
    bEndianSwap16(&NumParentNodes);
    bEndianSwap16(&TotalNodes);
    bEndianSwap16(&Depth);
    vAABB *nodes = NodeArray;
    for (int i = 0; nodes != nullptr && i < TotalNodes; ++i)
    {
        vAABB &n = nodes[i];
        bEndianSwap32(&n.PositionX);
        bEndianSwap32(&n.PositionY);
        bEndianSwap32(&n.PositionZ);
        bEndianSwap16(&n.ParentIndex);
        bEndianSwap16(&n.NumChildren);
        bEndianSwap32(&n.ExtentX);
        bEndianSwap32(&n.ExtentY);
        bEndianSwap32(&n.ExtentZ);
        for (int16_t &child : n.ChildrenIndicies)
            bEndianSwap16(&child);
    }
}

vAABB *vAABBTree::QueryLeaf(float x, float y, float z)
{
    vAABB *root = NodeArray;
    if (root == nullptr || TotalNodes <= 0 || !root->Contains(x, y, z))
        return nullptr;
    if (root->IsLeaf())
        return root;
    return QueryLeafHelper(root, x, y, z);
}

vAABB *vAABBTree::QueryLeafHelper(vAABB *node, float x, float y, float z)
{
    int visits = TotalNodes;
    return Search(node, x, y, z, 0, visits);
}

vAABB *vAABBTree::Search(vAABB *node, float x, float y, float z, int depth, int &visits)
{
    if (depth >= kMaxQueryDepth)
    {
        bReleasePrintf("vAABBTree: deeper than %d levels, query stopped\n", kMaxQueryDepth);
        return nullptr;
    }
    int count = node->NumChildren < vAABB::kMaxChildren ? node->NumChildren : vAABB::kMaxChildren;
    for (int i = 0; i < count; ++i)
    {
        int index = node->ChildrenIndicies[i];
        if (index < 0 || index >= TotalNodes)
            continue;
        // A tree visits each node at most once; more means the children loop.
        if (--visits < 0)
            return nullptr;
        vAABB *child = &NodeArray.Get()[index];
        if (!child->Contains(x, y, z))
            continue;
        if (child->IsLeaf())
            return child;
        // A child can hold the point while none of its leaves does; the search then goes on with
        // the next sibling.
        if (vAABB *found = Search(child, x, y, z, depth + 1, visits))
            return found;
    }
    return nullptr;
}
