// Questions a test asks of a pool's live blocks.
#pragma once

#include "base/memory_pool.h"

namespace testsupport
{
// Whether pointer is a live block of the pool: one walk of the pool's allocation list, where the
// address-ordered listing (bMemoryGetAllocations) takes time in the square of the blocks, seconds
// in a process whose earlier tests left their long-lived blocks. Call while no other thread
// allocates from the pool.
inline bool IsLiveBlock(int pool, const void *pointer)
{
    MemoryPool *mp = MemoryPools[pool];
    if (mp == nullptr)
        return false;
    for (const AllocationHeader *h = mp->AllocationHeaderList.Next.Get(); h != &mp->AllocationHeaderList;
         h = h->Next.Get())
        if (reinterpret_cast<const unsigned char *>(h) + ALLOCATION_HEADER_SIZE == pointer)
            return true;
    return false;
}
} // namespace testsupport
