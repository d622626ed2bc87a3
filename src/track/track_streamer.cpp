#include "track/track_streamer.h"

#include "base/memory_pool.h"

TrackStreamer TheTrackStreamer;

namespace
{
constexpr int kUserMemoryAlignment = 0x2000; // 128 bytes
} // namespace

void *TrackStreamer::AllocateUserMemory(int size, const char *name, int flags)
{
    int poolFlags =
        (flags & ~MEMORY_POOL_NUM_MASK) | TRACK_STREAMER_MEMORY_POOL | ALLOC_FLAG_TOP | kUserMemoryAlignment;
    if (bLargestMalloc(poolFlags) < size)
        poolFlags = (flags & ~MEMORY_POOL_NUM_MASK) | kUserMemoryAlignment;
    if (bLargestMalloc(poolFlags) < size)
        return nullptr;
    return bQuillMalloc(size, name, 0, poolFlags);
}

void TrackStreamer::FreeUserMemory(void *memory)
{
    bFree(memory);
}
