/*
 * Holds the list calls that walk or sort a whole list, and the lifetime of the one pool behind the
 * pointer nodes. The pool is made by bPListInit or on the first Malloc. A close while nodes are
 * still out only sets a flag, and each later Free retries it until the last node is back.
 */
#include "base/blist.h"

#include "base/memory_pool.h"
#include "base/slot_pool.h"

SlotPool *bPNodeSlotPool = nullptr;
int bPListWantToClose = 0;

namespace
{
constexpr int kDefaultPNodeCount = 256;
}

bNode *bList::GetNode(int n)
{
    bNode *node = HeadNode.Next;
    while (node != &HeadNode && n-- > 0)
        node = node->Next;
    return node;
}

int bList::TraversebList(const bNode *node) const
{
    int count = 0;
    for (const bNode *e = HeadNode.Next; e != &HeadNode; e = e->Next)
    {
        ++count;
        if (e == node)
            return count;
    }
    return node ? 0 : count;
}

void bList::Sort(SortFunc compare)
{
    bListSort::Sort(&HeadNode, compare);
}

void bList::MergeSort(SortFunc compare)
{
    bListSort::MergeSort(&HeadNode, compare);
}

void bPListInit(int numNodes)
{
    // An existing pool keeps its size and numNodes is ignored; clearing the flag below still
    // cancels a pending close.
    if (!bPNodeSlotPool)
        bPNodeSlotPool = bNewSlotPool(sizeof(bPNode), numNodes, "bPNode SlotPool", GetVirtualMemoryAllocParams());
    bPListWantToClose = 0;
}

void bPListClose()
{
    if (!bPNodeSlotPool)
        return;
    if (bPNodeSlotPool->NumAllocatedSlots == 0)
    {
        bDeleteSlotPool(bPNodeSlotPool);
        bPNodeSlotPool = nullptr;
        bPListWantToClose = 0;
    }
    else
    {
        bPListWantToClose = 1;
    }
}

bPNode *bPNode::Malloc()
{
    if (!bPNodeSlotPool)
        bPListInit(kDefaultPNodeCount);
    if (!bPNodeSlotPool)
        return nullptr;
    return static_cast<bPNode *>(bOMalloc(bPNodeSlotPool));
}

void bPNode::Free(void *node)
{
    if (!node || !bPNodeSlotPool)
        return;
    bFree(bPNodeSlotPool, node);
    if (bPListWantToClose)
        bPListClose();
}
