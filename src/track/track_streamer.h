#pragma once
// The track streamer as the loaders below it see it: memory lent from its streaming pool.
// TODO: the track-streaming subsystem completes this (the streaming pool behind pool 7's
// override, sections, loading phases); until then only the lending of user memory exists.

constexpr int TRACK_STREAMER_MEMORY_POOL = 7;

class TrackStreamer
{
  public:
    // A block from the streaming pool (top end, 128-byte alignment), or from pool 0 (128-byte
    // alignment) when the streaming pool's largest free block is smaller than size; null when
    // neither pool can hold it.
    void *AllocateUserMemory(int size, const char *name, int flags);
    void FreeUserMemory(void *memory);
};

extern TrackStreamer TheTrackStreamer;
