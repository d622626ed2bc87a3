#pragma once
// Host plumbing between the DSP voice library (ax.cpp) and the audio output (ai.cpp), not part of
// the console interface.
#include "host/os_types.h"

#include <atomic>

// True while tests step the frames themselves (AXHostStopClock).
bool HostAXClockStopped();
// Blocks until the output wants the next frame, or stop is set.
void HostAIWaitFrameDue(const std::atomic<bool> &stop);
// Sends one frame of 160 interleaved stereo samples to the output.
void HostAIWriteFrame(const s16 *stereo);
