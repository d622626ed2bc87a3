#pragma once
// The UI engine's allocators. FESlotNode hands out 32 fixed-size slots of one block by a bitmap;
// FESlotPool chains slot nodes of one size (a new node goes first when every node is full, an
// empty node is released at once); FEMultiPool keeps one slot pool per exact size and releases a
// size's pool with its last block: it holds every object's data block (ObjDataPool). ObjectPool
// keeps objects of one class in blocks of N, constructed when their block is made, handed out
// from the first block with a free object, and releases a block with its last object. All their
// memory comes from FEngMalloc. Main thread only; the pools are global and not reentrant.
#include "ui/fe_list.h"

#include <cstdint>
#include <new>

constexpr int FE_SLOTS_PER_NODE = 32;

struct FESlotNode : public FEMinNode
{
    uint16_t SlotSize = 0;    // bytes per slot
    uint16_t SlotsUsed = 0;   // 0..32
    uint8_t SlotMask[4] = {}; // slot i in use: bit i % 8 of byte i / 8
    uint8_t *pData = nullptr; // owned: 32 x SlotSize bytes

    ~FESlotNode() override;
    FESlotNode *GetNext() const { return static_cast<FESlotNode *>(next); }
    // A free slot, or null when all 32 are in use.
    void *AllocBlock();
    // Gives slot p back; a slot that is not in use is left alone.
    void FreeBlock(void *p);
    bool Contains(const void *p) const;
};

struct FESlotPool : public FEMinNode
{
    FEMinList Slots; // of FESlotNode
    uint32_t SlotSize = 0;

    FESlotPool *GetNext() const { return static_cast<FESlotPool *>(next); }
    // A free slot of SlotSize bytes; null only when memory runs out.
    void *Alloc();
    // True when p was a slot of this pool (and is free now).
    bool Free(void *p);
};

class FEMultiPool
{
  public:
    constexpr FEMultiPool() = default;
    // The pools live for the whole run; what is still allocated at exit is left to the process.
    ~FEMultiPool();

    // size bytes, or null for size 0.
    void *Alloc(uint32_t size);
    // Gives p back; null and pointers of no pool are ignored.
    void Free(void *p);

    FEMinList Pools; // of FESlotPool, at most one per slot size
};

// Every object's data block.
extern FEMultiPool ObjDataPool;

// A block of N objects of class T (T derives from FEMinNode: the free objects are linked through
// their own links).
template <class T, int N>
struct FEPoolNode : public FEMinNode
{
    alignas(T) unsigned char Pool[N * sizeof(T)];
    FEMinList Free; // objects of this block not in use
    int Used = 0;

    FEPoolNode()
    {
        for (int i = 0; i < N; ++i)
            Free.AddTail(::new (Pool + i * sizeof(T)) T());
    }
    ~FEPoolNode() override
    {
        while (Free.RemHead())
        {
        }
        for (int i = N - 1; i >= 0; --i)
            Object(i)->~T();
    }
    T *Object(int i) { return std::launder(reinterpret_cast<T *>(Pool + i * sizeof(T))); }
    bool Contains(const void *p) const
    {
        const unsigned char *c = static_cast<const unsigned char *>(p);
        return c >= Pool && c < Pool + sizeof(Pool);
    }
    FEPoolNode *GetNext() const { return static_cast<FEPoolNode *>(next); }
};

template <class T, int N>
class ObjectPool
{
  public:
    constexpr ObjectPool() = default;
    // As FEMultiPool: nothing is released at exit.
    ~ObjectPool()
    {
        while (Pools.RemHead())
        {
        }
    }

    // A free object (default-constructed), from the first block with one; a new block goes first
    // when every block is full. Null only when memory runs out.
    T *AllocSingle()
    {
        FEPoolNode<T, N> *block = static_cast<FEPoolNode<T, N> *>(Pools.GetHead());
        while (block && block->Free.IsListEmpty())
            block = block->GetNext();
        if (!block)
        {
            block = new FEPoolNode<T, N>;
            if (!block)
                return nullptr;
            Pools.AddHead(block);
        }
        ++block->Used;
        return static_cast<T *>(block->Free.RemHead());
    }
    // Destroys the object and gives it back.
    void FreeSingle(T *p)
    {
        if (!FindBlock(p))
            return;
        p->~T();
        Release(p);
    }
    // Gives back the storage of an object already destroyed (the class's operator delete); a
    // fresh object is made in it, as the free list links objects. Pointers of no block are ignored.
    void Release(void *p)
    {
        FEPoolNode<T, N> *block = FindBlock(p);
        if (!block)
            return;
        block->Free.AddTail(::new (p) T());
        if (--block->Used == 0)
            delete static_cast<FEMinNode *>(Pools.RemNode(block));
    }

    FEMinList Pools; // of FEPoolNode<T, N>

  private:
    FEPoolNode<T, N> *FindBlock(const void *p) const
    {
        for (auto *block = static_cast<FEPoolNode<T, N> *>(Pools.GetHead()); block; block = block->GetNext())
            if (block->Contains(p))
                return block;
        return nullptr;
    }
};
