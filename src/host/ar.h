#pragma once
// The console's auxiliary RAM (16 MB, ARGetSize). On the host it is one block of host memory that
// the DMA queue (host/arq.h) fills and the DSP voices (host/ax.h) play from. Addresses are byte
// offsets from its start; ARGetBaseAddress and ARGetSize are in host/os_arena.h.
#include "host/os_arena.h"
#include "host/os_types.h"

// Prepares auxiliary RAM once per run (a later call changes nothing). The console's reserved-block
// stack is accepted and unused (the driver passes null, 0). Returns ARGetBaseAddress().
u32 ARInit(u32 *stack, u32 numEntries);
BOOL ARCheckInit();

// Host only: the bytes of auxiliary RAM (ARGetSize() of them), for the DMA and the voice renderer,
// and for tests that place or inspect data directly.
u8 *HostARAMData();
