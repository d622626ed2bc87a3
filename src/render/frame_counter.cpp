/*
 * Defines the retrace count and tick, both zero before any dynamic initialiser runs.
 */
#include "render/frame_counter.h"

std::atomic<int> FrameCounter{0};
std::atomic<OSTick> LastFrameCounterTick{0};
