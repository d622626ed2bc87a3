#pragma once
// The console's video interface, headless on the host: it keeps the black-out state and counts
// flushes and vertical retraces; the picture itself goes out through the renderer's host layer.
// Settings take effect at VIFlush, as on the console. Retraces come every 1/60 s of the time base;
// under the test clock VIWaitForRetrace counts and returns at once.
#include "host/os_types.h"

void VIInit();
void VISetBlack(BOOL black);
void VIFlush();
// Waits for the next vertical retrace.
void VIWaitForRetrace();
u32 VIGetRetraceCount();

constexpr u32 kHostRetraceHz = 60;

struct HostVIState
{
    BOOL initialised;
    BOOL black; // as last flushed
    u32 flushCount;
    u32 retraceCount;
};
HostVIState HostVIGetState();
