#include "host/os_cache.h"

#include <atomic>

// Coherent host caches: nothing to flush or invalidate (see the header).
void DCInvalidateRange(void *, u32) {}

void DCFlushRange(void *, u32) {}

void DCFlushRangeNoSync(void *, u32) {}

void DCStoreRange(void *, u32) {}

void ICInvalidateRange(void *, u32) {}

void PPCSync()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
