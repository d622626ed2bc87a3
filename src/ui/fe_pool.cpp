/*
 * Serves blocks of memory in three levels: a request finds the pool of its exact size, then a node
 * with room, then a clear bit in that node's mask. Freeing takes only an address, so it asks pool
 * after pool and node after node which one's range holds it. Emptied nodes and pools are deleted
 * on the way back out.
 */
#include "ui/fe_pool.h"

#include "base/memory_pool.h"
#include "ui/fe_memory.h"

FEMultiPool ObjDataPool;

FESlotNode::~FESlotNode()
{
    bFree(pData);
}

void *FESlotNode::AllocBlock()
{
    if (SlotsUsed >= FE_SLOTS_PER_NODE)
        return nullptr;
    // Full bytes are skipped first, then single bits: with mask bytes FF 07 00 00, byte stops at
    // 1, slot runs from 8 to 11, and the result is pData + 11 * SlotSize.
    int byte = 0;
    while (byte < 4 && SlotMask[byte] == 0xFF)
        ++byte;
    int slot = byte * 8;
    while (slot < FE_SLOTS_PER_NODE && (SlotMask[slot / 8] & (1u << (slot % 8))) != 0)
        ++slot;
    if (slot >= FE_SLOTS_PER_NODE)
        return nullptr;
    SlotMask[slot / 8] = static_cast<uint8_t>(SlotMask[slot / 8] | (1u << (slot % 8)));
    ++SlotsUsed;
    return pData + slot * SlotSize;
}

bool FESlotNode::Contains(const void *p) const
{
    const uint8_t *c = static_cast<const uint8_t *>(p);
    return pData && c >= pData && c < pData + FE_SLOTS_PER_NODE * SlotSize;
}

void FESlotNode::FreeBlock(void *p)
{
    if (!Contains(p) || SlotSize == 0)
        return;
    // The division rounds down, so an address inside a slot frees that whole slot.
    const int slot = static_cast<int>((static_cast<uint8_t *>(p) - pData) / SlotSize);
    const uint8_t bit = static_cast<uint8_t>(1u << (slot % 8));
    // Without this test a repeated free would lower SlotsUsed below the number of set bits.
    if ((SlotMask[slot / 8] & bit) == 0)
        return;
    SlotMask[slot / 8] = static_cast<uint8_t>(SlotMask[slot / 8] & ~bit);
    --SlotsUsed;
}

void *FESlotPool::Alloc()
{
    FESlotNode *node = static_cast<FESlotNode *>(Slots.GetHead());
    while (node && node->SlotsUsed >= FE_SLOTS_PER_NODE)
        node = node->GetNext();
    if (!node)
    {
        node = new FESlotNode;
        if (!node)
            return nullptr;
        // The narrowing loses nothing for sizes from FEMultiPool::Alloc, which refuses those above
        // 0xFFFF.
        node->SlotSize = static_cast<uint16_t>(SlotSize);
        node->pData = static_cast<uint8_t *>(FEngMalloc(FE_SLOTS_PER_NODE * SlotSize, nullptr, 0));
        if (!node->pData)
        {
            delete node;
            return nullptr;
        }
        Slots.AddHead(node);
    }
    return node->AllocBlock();
}

bool FESlotPool::Free(void *p)
{
    FESlotNode *node = static_cast<FESlotNode *>(Slots.GetHead());
    while (node && !node->Contains(p))
        node = node->GetNext();
    if (!node)
        return false;
    node->FreeBlock(p);
    if (node->SlotsUsed == 0)
        delete Slots.RemNode(node);
    return true;
}

FEMultiPool::~FEMultiPool()
{
    while (Pools.RemHead())
    {
    }
}

void *FEMultiPool::Alloc(uint32_t size)
{
    // A slot's size is 16 bits; data blocks are far smaller.
    if (size == 0 || size > 0xFFFF)
        return nullptr;
    FESlotPool *pool = static_cast<FESlotPool *>(Pools.GetHead());
    // Sizes aren't rounded: 24 and 32 bytes use separate pools.
    while (pool && pool->SlotSize != size)
        pool = pool->GetNext();
    if (!pool)
    {
        pool = new FESlotPool;
        if (!pool)
            return nullptr;
        pool->SlotSize = size;
        Pools.AddHead(pool);
    }
    return pool->Alloc();
}

void FEMultiPool::Free(void *p)
{
    if (!p)
        return;
    for (FESlotPool *pool = static_cast<FESlotPool *>(Pools.GetHead()); pool; pool = pool->GetNext())
    {
        if (pool->Free(p))
        {
            if (pool->Slots.IsListEmpty())
                delete Pools.RemNode(pool);
            // The pool may be deleted by now, so the loop must not go on to its GetNext.
            return;
        }
    }
}
