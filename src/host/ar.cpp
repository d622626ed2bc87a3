#include "host/ar.h"

#include <atomic>

namespace
{
// Zero-filled at start, as the driver's silence blocks expect of memory it has not written yet.
alignas(64) u8 gAram[16 * 1024 * 1024];
std::atomic<bool> gInited{false};
} // namespace

u8 *HostARAMData()
{
    static_assert(sizeof(gAram) == 16 * 1024 * 1024);
    return gAram;
}

u32 ARInit(u32 *stack, u32 numEntries)
{
    (void)stack;
    (void)numEntries;
    gInited.store(true);
    return ARGetBaseAddress();
}

BOOL ARCheckInit()
{
    return gInited.load() ? 1 : 0;
}
