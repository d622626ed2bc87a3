#pragma once
// The renderer's per-frame scratch memory: two buffers allocated once at start-up that take turns.
// Drawing code takes short-lived blocks (matrices, vertex and light records) from the current
// buffer with a bump pointer; nothing is freed singly. A block taken in frame N is untouched
// through frame N+1 and reused in frame N+2. A request that does not fit is refused, counted for
// the frame and the caller skips its drawing; the buffers never grow. Main thread only.

// Element 0 is filled this frame, element 1 was filled in the previous frame.
extern unsigned char *FrameMemoryBuffer[2];
extern unsigned int FrameMemoryBufferSize; // bytes in each buffer
extern unsigned char *CurrentBufferPos;    // next free byte of the current buffer
extern unsigned char *CurrentBufferEnd;
extern int FrameMallocFailed;     // 1 once a request was refused this frame
extern int FrameMallocFailAmount; // bytes refused this frame

// Both buffers, each half of size rounded down to 16 bytes, from the main pool.
void eAllocateFrameMallocBuffers(unsigned int size);

// Takes size bytes (a multiple of 16) of this frame's memory, or null when the end of the buffer
// would be reached. The new position must lie strictly below the end.
inline void *eFrameMalloc(unsigned int size)
{
    // As pos + size < end, without forming a pointer past the buffer.
    if (static_cast<long>(size) < CurrentBufferEnd - CurrentBufferPos)
    {
        unsigned char *taken = CurrentBufferPos;
        CurrentBufferPos += size;
        return taken;
    }
    FrameMallocFailed = 1;
    FrameMallocFailAmount += static_cast<int>(size);
    return nullptr;
}

// Once a frame: clears the failure record, exchanges the buffers and starts the other one.
void eSwapFrameMallocBuffers();
// Once a frame; nothing to do on this platform.
void eSwapDynamicFrameMemory();
