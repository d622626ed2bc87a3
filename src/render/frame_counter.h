#pragma once
// The renderer's counts of shown video frames, read by the frame loop, the simulation and the
// debug real-time clock.
// TODO: the renderer work completes this: eDisplayFrame counts the frames and stamps the tick of
// each count; until then no frame is ever shown and the counts stay 0.
#include "host/os_types.h"

extern int FrameCounter;            // video frames counted
extern OSTick LastFrameCounterTick; // time-base tick of the last count, 0 before the first
