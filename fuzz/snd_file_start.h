#pragma once
// Starts, once per fuzz run, the core file system with a memory device "mem:" as its only search
// location and the sound library over it with the audio frame clock stopped, as the game runs a
// bank load from disc; Step() is one service and 100-Hz tick of the library.
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "core/filesys.h"
#include "core/threads.h"
#include "data/bfile.h"
#include "host/ax.h"
#include "memory_file_system.h"
#include "sound/snd_sys.h"
#include "support/memory_device.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fuzz
{
inline testsupport::MemoryDevice &SoundFiles()
{
    static testsupport::MemoryDevice *mem = new testsupport::MemoryDevice;
    return *mem;
}

// Forgets the device's records of opens, reads and seeks, and its handles once no file is open:
// a fuzz run opens files without end, and the records would fill the pool.
inline void ForgetFileRecords()
{
    testsupport::MemoryDevice &d = SoundFiles();
    std::lock_guard<std::mutex> lock(d.m);
    std::vector<std::string>().swap(d.opened);
    std::vector<std::string>().swap(d.paths);
    std::vector<std::string>().swap(d.reads);
    std::vector<testsupport::MemoryDevice::ReadCall>().swap(d.readCalls);
    std::vector<uint64_t>().swap(d.seeks);
    std::vector<std::pair<uint64_t, unsigned>>().swap(d.writes);
    if (d.openCount == 0)
        std::vector<testsupport::MemoryDevice::Handle>().swap(d.handles);
}

inline void StartSoundOverFiles()
{
    if (!StartFileSystemOver(SoundFiles()))
    {
        fprintf(stderr, "sound fuzz: the file system did not start\n");
        abort();
    }
    TernFile::SetSearchPath("mem:");
    bInitFileSystem();
    AXHostStopClock(true);
    constexpr int kHeapSize = 512 * 1024;
    static unsigned char *heap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, heap, kHeapSize);
    Snd::System::Init(0);
}

// The bank loaders' read buffer: a header part of 460 bytes and four 4 KB reads.
constexpr int kLoadBufSize = 460 + 4 * 0x1000;
inline void *LoadBuffer()
{
    static uint64_t buffer[kLoadBufSize / 8 + 1];
    return buffer;
}

// The blocks a loader asks for by a size its file names, in game memory (the banks hold 32-bit
// addresses), all freed after each input. A size is capped (the inputs are at most 1 MB): the
// loader then sees a failed allocation, as it would with the game's memory short.
inline std::vector<void *> &LoaderBlocks()
{
    static std::vector<void *> blocks;
    return blocks;
}

inline void *TakeLoaderBlock(int n)
{
    if (n <= 0 || n > (1 << 20))
        return nullptr;
    void *p = ::operator new(static_cast<size_t>(n), std::nothrow);
    LoaderBlocks().push_back(p);
    return p;
}

inline void FreeLoaderBlocks()
{
    for (void *p : LoaderBlocks())
        ::operator delete(p);
    LoaderBlocks().clear();
}

inline void SoundStep()
{
    SNDSYS_service();
    AXHostPumpFrames(2);
    std::this_thread::yield();
}
} // namespace fuzz
