#pragma once
// Processor cache and ordering calls of the console OS. On the console, disc and graphics DMA
// bypass the processor's caches, so data must be flushed or invalidated around them. The host's
// devices move data with the processor itself and its caches are coherent, so the cache calls have
// nothing to do; they exist so that callers stay as they are. PPCSync orders memory accesses.
#include "host/os_types.h"

void DCInvalidateRange(void *addr, u32 nBytes);
void DCFlushRange(void *addr, u32 nBytes);
void DCFlushRangeNoSync(void *addr, u32 nBytes);
void DCStoreRange(void *addr, u32 nBytes);
void ICInvalidateRange(void *addr, u32 nBytes);
void PPCSync();
