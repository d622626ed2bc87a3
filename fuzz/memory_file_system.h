#pragma once
// The core file system as the program sets it up, with one memory device of the test writers
// added to it: started once for a fuzz target's whole run. False when either refuses.
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "core/filesys.h"
#include "core/threads.h"
#include "data/bfile.h"
#include "support/memory_device.h"

namespace fuzz
{
inline bool StartFileSystemOver(testsupport::MemoryDevice &device)
{
    THREAD_init();
    bInitSharedStringPool(0x8000);
    FILESYSOPTS opts = gFileSysOpts;
    opts.allocator = gMemoryAllocator;
    opts.MaxDevices = 8;
    opts.MaxOpenFiles = 48;
    FILE_setopts(&opts);
    return FILE_init(nullptr, 0) == 1 && TernFile::AddDevice(&device) > 2;
}
} // namespace fuzz
