/*
 * Brings the platform layer up and takes it down again, with one flag making a repeated start or
 * an unmatched shutdown return at once.
 */
#include "core/platform_startup.h"

#include "base/memory_pool.h"
#include "core/file_async.h"
#include "core/filesys.h"
#include "core/threads.h"
#include "core/timer.h"
#include "data/bfile.h"
#include "host/dvd.h"

DemoDiscManager TheDemoDiscManager;

namespace
{
bool gPlatformUp = false;
}

void InitPlatform()
{
    if (gPlatformUp)
        return;
    gPlatformUp = true;
    bMemoryInit();
    THREAD_init();
    TIMER_init(100);
    DVDInit();
    // Starts from a copy of the current options, so fields not set below keep their values.
    FILESYSOPTS opts = gFileSysOpts;
    opts.allocator = gMemoryAllocator;
    opts.MaxOpenFiles = 32;
    opts.MaxFileOps = 64;
    opts.DiscType = 1;
    FILE_setopts(&opts);
    FILE_init(nullptr, 0);
    ASYNCFILE_init(16, 0);
    bInitFileSystem();
}

void ShutdownPlatform()
{
    if (!gPlatformUp)
        return;
    bWaitUntilAsyncDone(nullptr);
    TIMER_restore();
    // With the flag cleared, a later InitPlatform runs the whole sequence again.
    gPlatformUp = false;
}

void InitDisplaySystem() {}

void ServicePlatform() {}

void EnableInterrupts() {}

void DemoDiscManager::Init(int, char **) {}
