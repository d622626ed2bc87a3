#pragma once
// The console's main-memory arena and OS heaps, and the auxiliary RAM with its virtual-memory
// pager. On the host the arena is one region reserved below 4 GB, so that every game pointer
// fits the 32-bit pointer fields of loaded data; its size comes from the setting
// CITYDRIVE_LOW_MEMORY_MB (environment, read once at the first call), default
// kHostDefaultLowMemoryMB. The virtual-memory window is reserved at its console address beside it.
#include "host/os_types.h"

// The player's disc runs its races, pursuits and front end undrawn in 32 MB and drawn in 22 to 32;
// a GPU's driver allocates through the game's allocator as well, so the default leaves it room.
// Only what the game touches is backed.
constexpr u32 kHostDefaultLowMemoryMB = 128;
// The sizes the program itself accepts: the synthesised quick race, its three cars drawn, runs in
// 22 MB and no less (18 with no picture; the host's GL driver compiles the cars' shaders through
// the game's allocator); above about 980 MB the reservation below 2 GB fails beside the program
// and the virtual-memory window. Tests of single layers take smaller regions, down to 16.
constexpr u32 kHostMinRunLowMemoryMB = 22;
constexpr u32 kHostMaxRunLowMemoryMB = 960;

// The smallest region the host takes at all (tests of single layers).
constexpr u32 kHostMinLowMemoryMB = 16;

// CITYDRIVE_LOW_MEMORY_MB as written: -1 where it is unset, 0 where it is no number of MB.
long HostLowMemoryRequestedMB();
// Whether the region follows CITYDRIVE_LOW_MEMORY_MB (or it is unset): false for a value that is no
// size from kHostMinLowMemoryMB to kHostMaxRunLowMemoryMB, which leaves the default size. The
// host says nothing itself; the process's start says it once, with the range it runs in.
bool HostLowMemorySettingUsable();

void *OSGetArenaLo();
void *OSGetArenaHi();
void OSSetArenaLo(void *newLo);
void OSSetArenaHi(void *newHi);

// Prepares the arena for up to maxHeaps heaps; returns the new arena start past the bookkeeping.
void *OSInitAlloc(void *arenaStart, void *arenaEnd, int maxHeaps);
typedef int OSHeapHandle;
// A heap over [start, end); returns -1 when no heap slot is free or the range is empty.
OSHeapHandle OSCreateHeap(void *start, void *end);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
// 32-byte aligned blocks taken in order; null when the heap cannot hold the request.
void *OSAllocFromHeap(OSHeapHandle heap, u32 size);
// Bytes a heap can still give.
u32 OSCheckHeapFree(OSHeapHandle heap);

// Auxiliary RAM: the start of the range the game may use.
u32 ARGetBaseAddress();
// Auxiliary RAM size on the host: the console's 16 MB.
u32 ARGetSize();

// The virtual-memory pager: main-RAM page cache size, auxiliary-RAM backing start and size.
BOOL VMInit(u32 mramSize, u32 aramAddr, u32 aramSize);
// Maps size bytes at the virtual address; the range must lie in the window the host reserves at
// kHostVirtualMemoryBase. Returns false when it does not or the pager is not initialised.
BOOL VMAlloc(u32 virtAddr, u32 size);

constexpr u32 kHostVirtualMemoryBase = 0x7E000000;
constexpr u32 kHostVirtualMemoryWindow = 0x01000000;
