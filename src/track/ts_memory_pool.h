#pragma once
// TSMemoryPool: the track streamer's block allocator over one region of main memory, serving a
// base-library pool number (7, "Track Streaming") through the pool override hooks. It keeps an
// explicit address-ordered list of free and allocated blocks, so that the streamer can walk the
// layout, move blocks and plan compaction on the list alone. Every block is a multiple of 128
// bytes and starts 128-aligned (the region must start 128-aligned). At most 192 nodes exist;
// a request that would need one more fails. Allocates nothing itself. Main thread only.
#include "base/blist.h"
#include "base/memory_pool.h"

#include <cstdint>

constexpr int TS_MEMORY_POOL_NUM_NODES = 192;
constexpr int TS_MEMORY_POOL_GRANULARITY = 128; // bytes

class TSMemoryNode : public bTNode<TSMemoryNode>
{
  public:
    uintptr_t Address = 0;
    int Size = 0; // bytes
    bool Allocated = false;
    char DebugName[32] = {}; // cut to 31 characters; empty while free
};

class TSMemoryPool
{
  public:
    TSMemoryPool(uintptr_t address, int size, const char *name, int poolNum);
    // Takes the override off the pool number, if it is still this pool's.
    ~TSMemoryPool();
    TSMemoryPool(const TSMemoryPool &) = delete;
    TSMemoryPool &operator=(const TSMemoryPool &) = delete;

    // A block of size bytes rounded up to 128, placed at address when that is non-zero, else
    // by best fit, from the bottom, or from the top in that order of the switches. 0 when no
    // free block fits or the split would need a node beyond the 192.
    uintptr_t Malloc(int size, const char *name, bool bestFit, bool fromBottom, uintptr_t address);
    // Frees the allocated block that starts at address; any other address changes nothing.
    void Free(uintptr_t address);
    int GetAmountFree() const { return AmountFree; }
    int GetLargestFreeBlock();

    // The walks start at the lowest (forward) or highest (backward) node when node is null.
    TSMemoryNode *GetFirstNode() { return GetNextNode(true, nullptr); }
    TSMemoryNode *GetFirstFreeNode() { return GetNextFreeNode(true, nullptr); }
    TSMemoryNode *GetFirstAllocatedNode() { return GetNextAllocatedNode(true, nullptr); }
    TSMemoryNode *GetNextNode(bool forward, TSMemoryNode *node);
    TSMemoryNode *GetNextFreeNode(bool forward, TSMemoryNode *node);
    TSMemoryNode *GetNextAllocatedNode(bool forward, TSMemoryNode *node);

    // A hook: hole movements store its value.
    unsigned int GetPoolChecksum() const { return 0; }
    void DebugPrint();

    bool IsUpdated() const { return Updated; }
    void ClearUpdated() { Updated = false; }
    // Returns the previous setting.
    bool EnableTracing(bool enable);

    int GetPoolNum() const { return PoolNum; }
    uintptr_t GetAddress() const { return Address; }
    int GetTotalSize() const { return TotalSize; }
    int GetAllocationNumber() const { return AllocationNumber; }
    int CountUnusedNodes() const { return UnusedNodeList.CountElements(); }

    // The base library's hooks for the pool number; pool is the TSMemoryPool.
    static void *OverrideMalloc(void *pool, int size, const char *debugText, int debugLine, int flags);
    static void OverrideFree(void *pool, void *ptr);
    static int OverrideGetAmountFree(void *pool);
    static int OverrideGetLargestFreeBlock(void *pool);

  private:
    TSMemoryNode *ChooseNode(int size, bool bestFit, bool fromBottom, uintptr_t address);
    TSMemoryNode *TakeUnusedNode();
    void ReturnNode(TSMemoryNode *node);
    void TraceCreate();
    void TraceFree(uintptr_t address, int size);
    void TraceAlloc(uintptr_t address, int size, const char *name);

    int PoolNum;
    const char *DebugName;
    uintptr_t Address;
    int TotalSize; // bytes managed
    bool TracingEnabled = true;
    bool Updated = false;
    int AllocationNumber = 0;
    int AmountFree;  // bytes
    int LargestFree; // bytes; stale while NeedToRecalcLargestFree
    bool NeedToRecalcLargestFree = false;
    bTList<TSMemoryNode> UnusedNodeList;
    bTList<TSMemoryNode> NodeList; // ascending address order
    TSMemoryNode MemoryNodes[TS_MEMORY_POOL_NUM_NODES];
    MemoryPoolOverrideInfo OverrideInfo{};
};
