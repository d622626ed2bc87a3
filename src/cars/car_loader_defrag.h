#pragma once
// The compaction of the "Cars" pool as the owners of its blocks see it: while the car loader
// moves one block, the owner that claims it (the streaming pack loaders, a traffic car's resource
// file) unhooks it, calls MoveDefragmentAllocation for the move and hooks it in again at the new
// address. DefragmentParams holds the move in progress and the copy buffers lent by other pools;
// it is zero outside a compaction. Main thread only.

constexpr int kMaxDefragmentCopyStorage = 8;
constexpr int kMaxDefragmentAllocations = 1152;
constexpr int kDefragmentDirectMoveSlack = 1152; // bytes beyond the block's size for a direct copy

struct _DefragmentParams
{
    int NumCopyStorage;
    int CopyStorageSize[kMaxDefragmentCopyStorage]; // bytes
    void *CopyStorageMem[kMaxDefragmentCopyStorage];
    int LargestAllocationSize; // bytes; the buffers together hold at least this many
    char LargestAllocationName[64];
    void *pAllocation; // the block being moved; null once it has been freed
    void *pNewAllocation;
    char AllocationName[64];
};
extern _DefragmentParams DefragmentParams;

// Moves the block being moved to DefragmentParams.pNewAllocation and returns its new address; a
// block larger than the copy buffers stays where it is.
void *MoveDefragmentAllocation(void *block);
