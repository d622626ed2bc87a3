// The music library's platform binding over the core library, and its allocator hooks.
#include "sound/path_bind.h"

#include "core/debug.h"
#include "core/file_sync.h"
#include "core/stream_c.h"
#include "core/systask.h"
#include "core/timer.h"
#include "sound/path_core.h"

#include <cstdio>
#include <new>

// Connects the music library to the game's memory, clock, files and task list. PATH_setallocator
// stores one allocator and its tags in static members and points the library's hooks at them;
// PATH_vectortotern6 then builds the platform object out of memory from those hooks. While that
// object lives, a polled task runs the library's task pass. The allocator has to be set first,
// because without it the platform object gets no memory and is not installed.
JV::Allocator::IAllocator *PathToIAllocator::memimp = nullptr;
JV::TagValuePair PathToIAllocator::memimptags = {0, 0, nullptr};

void *PathToIAllocator::Alloc(int size)
{
    // A negative size would become a huge request once cast to unsigned, so it is refused here.
    if (memimp == nullptr || size < 0)
        return nullptr;
    return memimp->Alloc(static_cast<unsigned>(size), &memimptags);
}

void PathToIAllocator::Free(void *p)
{
    if (memimp != nullptr)
        memimp->Free(p, 0);
}

void PATH_setallocator(JV::Allocator::IAllocator *allocator, const JV::TagValuePair &tags)
{
    PathToIAllocator::memimp = allocator;
    PathToIAllocator::memimptags = tags;
    pathgs.memalloc = PathToIAllocator::Alloc;
    pathgs.memfree = PathToIAllocator::Free;
}

PathToTern::PathToTern()
{
    pathabortmsg = nullptr;
    pathprintf = nullptr;
    pathlogf = nullptr;
}

PathToTern6::PathToTern6()
{
    pathabortmsg = TERN_abortmessage;
    pathprintf = printf;
    pathlogf = nullptr;
    SYNCTASK_add(TaskService, 5, 100, nullptr);
}

PathToTern6::~PathToTern6()
{
    pathabortmsg = nullptr;
    pathprintf = nullptr;
    pathlogf = nullptr;
    SYNCTASK_del(TaskService);
}

void PathToTern6::TaskService(void *, int)
{
    PATHI_servicetask();
}

uint32_t PathToTern6::TicksToMilliseconds(uint32_t ticks, int hz)
{
    if (hz <= 0)
        return 0; // the timer is not started
    // For example, 300 ticks at 60 Hz give 5000 ms. The detour through int64_t lets a result
    // beyond 32 bits wrap, where a direct float to uint32_t conversion would be undefined.
    float ms = static_cast<float>(ticks) / static_cast<float>(hz) * 1000.0f;
    return static_cast<uint32_t>(static_cast<int64_t>(ms));
}

uint32_t PathToTern6::GetMilliseconds()
{
    return TicksToMilliseconds(TIMER_gettick(), TIMERhz);
}

int PathToTern6::GetMinStreamBufferSize(int requests)
{
    return TernC::STREAM_overhead(requests, 0, 0) + 0x1800;
}

char *PathToTern6::LoadFile(const char *name, int &fileop, int size)
{
    if (size == 0)
        size = FILE_size(name);
    if (size <= 0)
        return nullptr;
    char *buffer = static_cast<char *>(PATHI_memalloc(size));
    if (buffer != nullptr)
    {
        // A missing file or a short read gives null, not a buffer of unread bytes.
        int handle = FILESYS_opensync(name, 1, 0);
        int got = handle != 0 ? FILESYS_readsync(handle, 0, buffer, size, 0) : 0;
        if (handle != 0)
            FILESYS_closesync(handle, 0);
        if (got != size)
        {
            PRINT_string(PRINT_ALERT, "PATH: %s: read %d of %d bytes\n", name, got, size);
            PATHI_memfree(buffer);
            buffer = nullptr;
        }
    }
    // Failed allocations and short reads are counted too; only the return for a size of zero or
    // less skips this.
    fileop += 1;
    return buffer;
}

char *PathToTern6::LoadFileSync(const char *name, int size)
{
    int fileop = 0;
    return LoadFile(name, fileop, size);
}

int PathToTern6::LoadFileDone(int, char *&)
{
    return 1;
}

int PathToTern6::FileExists(const char *name)
{
    return FILE_exists(name);
}

int PathToTern6::FileSize(const char *name)
{
    return FILE_size(name);
}

void PATH_vectortotern6()
{
    // The old object goes first because its destructor removes TaskService from the task list; run
    // later, it would remove the entry the new object had just added.
    if (pathgs.ternimp != nullptr)
    {
        pathgs.ternimp->~IPathToTern();
        PATHI_memfree(pathgs.ternimp);
        pathgs.ternimp = nullptr;
    }
    void *mem = PATHI_memalloc(sizeof(PathToTern6));
    if (mem != nullptr)
        pathgs.ternimp = new (mem) PathToTern6();
}
