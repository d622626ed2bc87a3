#include "host/os_arena.h"

#include "host/asan.h"
#include "host/os_report.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#if HOST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

long HostLowMemoryRequestedMB()
{
    const char *text = getenv("CITYDRIVE_LOW_MEMORY_MB");
    if (!text)
        return -1;
    char *end = nullptr;
    unsigned long mb = strtoul(text, &end, 10);
    // Past a terabyte (a negative number wraps there) is no size either.
    if (end == text || *end != 0 || mb > (1ul << 20))
        return 0;
    return static_cast<long>(mb);
}

bool HostLowMemorySettingUsable()
{
    long mb = HostLowMemoryRequestedMB();
    return mb < 0 || (mb >= long(kHostMinLowMemoryMB) && mb <= long(kHostMaxRunLowMemoryMB));
}

namespace
{
constexpr int kMaxHeaps = 4;
constexpr uintptr_t kHeapAlign = 32;
constexpr u32 kAramSize = 16 * 1024 * 1024;
constexpr u32 kAramUserBase = 0x4000; // the audio libraries keep the first 16 KB

struct Heap
{
    uintptr_t cursor;
    uintptr_t end;
    bool used;
};

struct Arena
{
    bool reserved;
    uintptr_t lo;
    uintptr_t hi;
    int maxHeaps;
    OSHeapHandle current;
    Heap heaps[kMaxHeaps];
    bool windowReserved;
    bool vmInitialised;
};

Arena gArena;

uintptr_t AlignUp(uintptr_t v, uintptr_t a)
{
    return (v + a - 1) & ~(a - 1);
}

// Past the program's largest size the reservation below 2 GB may fail, depending on where the rest
// of the process landed: such a size takes the default. The region is reserved before main runs,
// so the refusal is said by the process's own start (the program's range, or the tests' one).
u32 LowMemorySetting()
{
    long mb = HostLowMemoryRequestedMB();
    return mb < 0 || !HostLowMemorySettingUsable() ? kHostDefaultLowMemoryMB : static_cast<u32>(mb);
}

// Reserves the virtual-memory window first, at its console address, so that the arena cannot
// land over it.
void Reserve()
{
    if (gArena.reserved)
        return;
    void *window = mmap(reinterpret_cast<void *>(uintptr_t(kHostVirtualMemoryBase)), kHostVirtualMemoryWindow,
                        PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    gArena.windowReserved = window == reinterpret_cast<void *>(uintptr_t(kHostVirtualMemoryBase));
    if (window != MAP_FAILED && !gArena.windowReserved)
        munmap(window, kHostVirtualMemoryWindow);

    size_t size = size_t(LowMemorySetting()) << 20;
    void *region =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    if (region == MAP_FAILED)
        OSPanic(__FILE__, __LINE__, "cannot reserve %zu bytes of low memory", size);
    uintptr_t lo = reinterpret_cast<uintptr_t>(region);
    if (lo + size > 0x100000000ull)
        OSPanic(__FILE__, __LINE__, "low memory region is not below 4 GB");
#if HOST_ASAN
    // The pools live here, outside the sanitizer's heap: the leak check reads them as live memory,
    // so that a block of the C library's heap that only a pool block points to is not a leak.
    __lsan_register_root_region(region, size);
#endif
    gArena.lo = lo;
    gArena.hi = lo + size;
    gArena.current = -1;
    gArena.reserved = true;
}
} // namespace

void *OSGetArenaLo()
{
    Reserve();
    return reinterpret_cast<void *>(gArena.lo);
}

void *OSGetArenaHi()
{
    Reserve();
    return reinterpret_cast<void *>(gArena.hi);
}

void OSSetArenaLo(void *newLo)
{
    Reserve();
    gArena.lo = reinterpret_cast<uintptr_t>(newLo);
}

void OSSetArenaHi(void *newHi)
{
    Reserve();
    gArena.hi = reinterpret_cast<uintptr_t>(newHi);
}

void *OSInitAlloc(void *arenaStart, void *arenaEnd, int maxHeaps)
{
    if (maxHeaps < 1 || maxHeaps > kMaxHeaps)
        OSPanic(__FILE__, __LINE__, "OSInitAlloc: %d heaps (1 to %d)", maxHeaps, kMaxHeaps);
    gArena.maxHeaps = maxHeaps;
    for (Heap &heap : gArena.heaps)
        heap = Heap{};
    gArena.current = -1;
    // The heap table itself lives on the host side; the bookkeeping takes one aligned line.
    uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(arenaStart) + kHeapAlign, kHeapAlign);
    if (start > reinterpret_cast<uintptr_t>(arenaEnd))
        OSPanic(__FILE__, __LINE__, "OSInitAlloc: arena too small");
    return reinterpret_cast<void *>(start);
}

OSHeapHandle OSCreateHeap(void *start, void *end)
{
    uintptr_t s = AlignUp(reinterpret_cast<uintptr_t>(start), kHeapAlign);
    uintptr_t e = reinterpret_cast<uintptr_t>(end) & ~(kHeapAlign - 1);
    if (e <= s)
        return -1;
    for (int i = 0; i < gArena.maxHeaps; ++i)
    {
        if (!gArena.heaps[i].used)
        {
            gArena.heaps[i] = Heap{s, e, true};
            return i;
        }
    }
    return -1;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap)
{
    OSHeapHandle previous = gArena.current;
    gArena.current = heap;
    return previous;
}

void *OSAllocFromHeap(OSHeapHandle heap, u32 size)
{
    if (heap < 0 || heap >= kMaxHeaps || !gArena.heaps[heap].used)
        return nullptr;
    Heap &h = gArena.heaps[heap];
    uintptr_t need = AlignUp(size, kHeapAlign);
    if (need > h.end - h.cursor)
        return nullptr;
    void *block = reinterpret_cast<void *>(h.cursor);
    h.cursor += need;
    return block;
}

u32 OSCheckHeapFree(OSHeapHandle heap)
{
    if (heap < 0 || heap >= kMaxHeaps || !gArena.heaps[heap].used)
        return 0;
    return static_cast<u32>(gArena.heaps[heap].end - gArena.heaps[heap].cursor);
}

u32 ARGetBaseAddress()
{
    return kAramUserBase;
}

u32 ARGetSize()
{
    return kAramSize;
}

BOOL VMInit(u32 mramSize, u32 aramAddr, u32 aramSize)
{
    Reserve();
    if (mramSize == 0 || aramSize == 0 || u64(aramAddr) + aramSize > kAramSize)
        return 0;
    gArena.vmInitialised = true;
    return 1;
}

BOOL VMAlloc(u32 virtAddr, u32 size)
{
    if (!gArena.vmInitialised || !gArena.windowReserved)
        return 0;
    if (virtAddr < kHostVirtualMemoryBase ||
        u64(virtAddr) + size > u64(kHostVirtualMemoryBase) + kHostVirtualMemoryWindow)
        return 0;
    // The window is backed by host memory directly; paging through the main-RAM cache is the
    // console's business and invisible to the game.
    if (mprotect(reinterpret_cast<void *>(uintptr_t(virtAddr)), size, PROT_READ | PROT_WRITE) != 0)
        return 0;
    return 1;
}
