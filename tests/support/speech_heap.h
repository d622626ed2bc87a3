#pragma once
// The memory the speech library and the PLEXO registry get in tests and fuzz targets: host memory
// from the global new (game memory, below 4 GB). The speech library's blocks are tracked, so that
// what it keeps for good (the links of the events it publishes) is freed when a test ends.
#include "sound/plexo.h"

#include <new>
#include <set>

namespace testsupport
{
inline std::set<void *> &SpeechHeapBlocks()
{
    static std::set<void *> blocks;
    return blocks;
}
// The callbacks for SPCH_SetMemCallbacks.
inline void *SpeechHeapAlloc(unsigned size)
{
    void *p = ::operator new(size);
    SpeechHeapBlocks().insert(p);
    return p;
}
inline void SpeechHeapFree(void *p)
{
    SpeechHeapBlocks().erase(p);
    ::operator delete(p);
}
// Frees every block the library still holds.
inline void FreeSpeechHeap()
{
    for (void *p : std::set<void *>(SpeechHeapBlocks()))
        SpeechHeapFree(p);
}

// The registry's allocator.
class PlexoHeap : public JV::Allocator::ICoreAllocator
{
  public:
    void *Alloc(unsigned int size, const char *, unsigned int) override { return ::operator new(size); }
    void *Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int, unsigned int) override
    {
        return Alloc(size, name, flags);
    }
    void Free(void *p, unsigned int) override { ::operator delete(p); }
};
inline PlexoHeap gPlexoHeap;
} // namespace testsupport
