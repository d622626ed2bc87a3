#include "host/ar.h"

#include "host/os_report.h"

#include <atomic>
#include <sys/mman.h>

namespace
{
constexpr size_t kAramBytes = 16 * 1024 * 1024;
constexpr size_t kGuardBytes = 4096;

// Mapped once for the life of the process, zero-filled as the driver's silence blocks expect of
// memory it has not written yet. It holds sample data only, never a pointer, so it lives outside
// the program image: the leak checker's scan of the globals at every exit does not read 16 MB,
// and pages no test writes are never touched. An inaccessible page behind it stops an overrun.
u8 *MapAram()
{
    void *block = mmap(nullptr, kAramBytes + kGuardBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        OSPanic(__FILE__, __LINE__, "cannot map %zu bytes of auxiliary RAM", kAramBytes);
    u8 *aram = static_cast<u8 *>(block);
    mprotect(aram + kAramBytes, kGuardBytes, PROT_NONE);
    return aram;
}

std::atomic<bool> gInited{false};
} // namespace

u8 *HostARAMData()
{
    static u8 *const aram = MapAram();
    return aram;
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
