#pragma once
// The renderer's counts of shown video frames, written by the post-retrace callback (as from
// interrupt context, hence atomics) and read by the frame loop, the simulation and the debug
// real-time clock.
#include "host/os_types.h"

#include <atomic>

extern std::atomic<int> FrameCounter;            // vertical retraces seen
extern std::atomic<OSTick> LastFrameCounterTick; // time-base tick of the last, 0 before the first
