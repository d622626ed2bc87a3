/*
 * Turns queued file operations into blocking calls: submit, wait for the id, collect the result.
 * The work is done by a device's command thread while the caller blocks, so none of these may be
 * called for a device on its own command thread, for example from an operation's callback.
 */
#include "core/file_sync.h"

#include "core/filesys.h"

#include <cstdint>

namespace
{

int64_t WaitAndCollect(int id)
{
    // Id 0 is a refused submission: there is nothing to wait for, and collecting it would only log
    // an alert.
    if (id == 0)
        return 0;
    FILESYS_waitop(id);
    return FILESYS_completeop64(id);
}

int filesizeatom(int priority, void *data)
{
    const char *path = *static_cast<const char **>(data);
    int handle = FILESYS_opensync(path, FOPEN_READONLY, priority);
    if (handle == 0)
        return 0;
    // One step more urgent than the open, 99 after 100, so these go ahead of operations waiting at
    // the caller's priority.
    int size = FILESYS_sizesync(handle, priority - 1);
    FILESYS_closesync(handle, priority - 1);
    return size;
}

} // namespace

int FILESYS_opensync(const char *path, unsigned flags, int priority)
{
    return static_cast<int>(WaitAndCollect(FILESYS_open(path, flags, priority, nullptr)));
}

int FILESYS_readsync(int handle, int offset, void *buffer, int bytes, int priority)
{
    // The large form reads in slices, so more urgent operations can run in between.
    return static_cast<int>(
        WaitAndCollect(FILESYS_readlarge(handle, static_cast<uint64_t>(int64_t(offset)), buffer,
                                         static_cast<uint64_t>(int64_t(bytes)), priority, nullptr)));
}

int FILESYS_writesync(int handle, int offset, const void *buffer, int bytes, int priority)
{
    return static_cast<int>(WaitAndCollect(FILESYS_write(handle, offset, buffer, bytes, priority, nullptr)));
}

int FILESYS_closesync(int handle, int priority)
{
    return WaitAndCollect(FILESYS_close(handle, priority, nullptr)) != 0 ? 1 : 0;
}

int FILESYS_sizesync(int handle, int priority)
{
    return static_cast<int>(WaitAndCollect(FILESYS_size(handle, priority, nullptr)));
}

int FILESYS_existssync(const char *path, int priority)
{
    return WaitAndCollect(FILESYS_exists(path, priority, nullptr)) != 0 ? 1 : 0;
}

int FILE_exists(const char *path)
{
    return FILESYS_existssync(path, FPRI_NORMAL);
}

int FILE_size(const char *path)
{
    FILEDEVICE *device = FILE_nametodevice(path);
    if (!device)
        return 0;
    return FILESYS_atomic(filesizeatom, device, FPRI_NORMAL, &path);
}
