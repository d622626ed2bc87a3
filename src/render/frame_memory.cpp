/*
 * Allocates and swaps the buffers behind eFrameMalloc, which refuses every request until
 * allocation because position and end are both null.
 */
#include "render/frame_memory.h"

unsigned char *FrameMemoryBuffer[2] = {nullptr, nullptr};
unsigned int FrameMemoryBufferSize = 0;
unsigned char *CurrentBufferPos = nullptr;
unsigned char *CurrentBufferEnd = nullptr;
int FrameMallocFailed = 0;
int FrameMallocFailAmount = 0;

void eAllocateFrameMallocBuffers(unsigned int size)
{
    // A size of 100 gives 50, cut to 48 bytes per buffer.
    unsigned int half = (size / 2) & ~15u;
    FrameMemoryBuffer[0] = new unsigned char[half];
    FrameMemoryBuffer[1] = new unsigned char[half];
    FrameMemoryBufferSize = half;
    CurrentBufferPos = FrameMemoryBuffer[0];
    CurrentBufferEnd = FrameMemoryBuffer[0] + half;
}

void eSwapFrameMallocBuffers()
{
    FrameMallocFailed = 0;
    FrameMallocFailAmount = 0;
    unsigned char *previous = FrameMemoryBuffer[0];
    FrameMemoryBuffer[0] = FrameMemoryBuffer[1];
    FrameMemoryBuffer[1] = previous;
    // Set after the exchange: taken before it, this would hand out again the blocks filled in the
    // frame just ended.
    CurrentBufferPos = FrameMemoryBuffer[0];
    CurrentBufferEnd = FrameMemoryBuffer[0] + FrameMemoryBufferSize;
}

void eSwapDynamicFrameMemory() {}
