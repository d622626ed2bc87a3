/*
 * Reads disc files through asynchronous DVD transfers while presenting a blocking Read. Read clips
 * the request and starts the first transfer; TransferDone posts each result to a message queue,
 * and Read wakes, lets AyncDVDRead deliver the bytes and start the next piece, and loops until the
 * state is DONE. Misaligned parts go through a bounce buffer, aligned ones straight to the caller.
 * The read state and the queue belong to the driver, not to a handle, so reads must come one at a
 * time.
 */
#include "core/file_dvd_device.h"

#include "core/debug.h"
#include "core/filesys_internal.h"
#include "core/threads.h"
#include "host/os_cache.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <strings.h>

GcDvdFileDeviceDriver GcDvd_fdd("dvd:");

namespace
{

constexpr u32 kAlign = DVD_MIN_TRANSFER_SIZE;
constexpr size_t kPathSize = 256;

// The mask works because the alignment is a power of two: 70 rounds down to 64, and RoundUp32
// makes it 96. The overloads serve file offsets and memory addresses.
u32 RoundDown32(u32 n)
{
    return n & ~(kAlign - 1);
}

u32 RoundUp32(u32 n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

uintptr_t RoundDown32(uintptr_t n)
{
    return n & ~uintptr_t(kAlign - 1);
}

uintptr_t RoundUp32(uintptr_t n)
{
    return (n + kAlign - 1) & ~uintptr_t(kAlign - 1);
}

u32 Min(u32 a, u32 b)
{
    return a < b ? a : b;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

int GcDvdFileDeviceDriver::Init()
{
    int count = iFileOptions().MaxOpenFiles;
    unsigned bytes = static_cast<unsigned>(count) * sizeof(DvdFileHandle);
    void *memory = iFileAlloc(bytes, 0);
    if (!memory)
    {
        PRINT_string(PRINT_ALERT, "DVD File Handles: no memory for %d handles\n", count);
        return 0;
    }
    mFileHandleMemory = static_cast<DvdFileHandle *>(memory);
    mNumHandles = count;
    mFreeHandleQueue = nullptr;
    // Built from the last entry to the first, so the free queue hands out handle 0 first.
    for (int i = count - 1; i >= 0; --i)
    {
        DvdFileHandle *h = new (&mFileHandleMemory[i]) DvdFileHandle{};
        // Marks the entry as having no file; the zero left by initialisation could be a real
        // descriptor.
        h->fileInfo.hostFd = -1;
        h->next = mFreeHandleQueue;
        mFreeHandleQueue = h;
    }
    OSInitMessageQueue(&ReadFileThreadMsgQ, mMessages, 32);
    return 1;
}

void GcDvdFileDeviceDriver::Restore()
{
    iFileFree(mFileHandleMemory, static_cast<unsigned>(mNumHandles) * sizeof(DvdFileHandle));
    mFileHandleMemory = nullptr;
    mFreeHandleQueue = nullptr;
    mNumHandles = 0;
}

DvdFileHandle *GcDvdFileDeviceDriver::HandleOf(int handle)
{
    // Closed handles are refused like those out of range, so closing one twice cannot queue it
    // twice.
    if (handle < 0 || handle >= mNumHandles || !mFileHandleMemory[handle].inUse)
        return nullptr;
    return &mFileHandleMemory[handle];
}

int GcDvdFileDeviceDriver::Open(const char *path, int, int *)
{
    // Only looked at here; it leaves the queue once the open has succeeded, so the failure paths
    // have nothing to put back.
    DvdFileHandle *h = mFreeHandleQueue;
    if (!h)
    {
        PRINT_string(PRINT_ALERT, "dvd: all %d disc handles in use, open of %.64s refused\n", mNumHandles, path);
        return -1;
    }
    char name[kPathSize];
    size_t len = strlen(path);
    // The longest path that fits is 255 characters; the copy below includes the terminator.
    if (len >= sizeof(name))
        return -1;
    for (size_t i = 0; i <= len; ++i)
        name[i] = path[i] == '\\' ? '/' : path[i];
    const char *rel = name;
    // The device name is matched without regard to case, as the file system matched it; only a
    // separator after it is skipped, so "dvd:FILE" names "FILE".
    size_t nameLen = strlen(GetName());
    if (strncasecmp(rel, GetName(), nameLen) == 0)
        rel += nameLen;
    if (IsSeparator(*rel))
        ++rel;
    s32 entry = DVDConvertPathToEntrynum(rel);
    if (entry < 0 || !DVDFastOpen(entry, &h->fileInfo))
    {
        // Clears whatever the failed open left, since the entry is still at the head of the free
        // queue.
        h->fileInfo = DVDFileInfo{};
        h->fileInfo.hostFd = -1;
        return -1;
    }
    mFreeHandleQueue = h->next;
    h->next = nullptr;
    h->inUse = true;
    // TransferDone finds its driver through this pointer.
    h->fileInfo.cb.userData = this;
    h->size = h->fileInfo.length;
    h->offset = 0;
    return static_cast<int>(h - mFileHandleMemory);
}

void GcDvdFileDeviceDriver::Close(int handle)
{
    DvdFileHandle *h = HandleOf(handle);
    if (!h)
        return;
    DVDClose(&h->fileInfo);
    *h = DvdFileHandle{};
    h->fileInfo.hostFd = -1;
    h->next = mFreeHandleQueue;
    mFreeHandleQueue = h;
}

uint64_t GcDvdFileDeviceDriver::Seek(int handle, uint64_t offset, int whence, DeviceDriver *, int)
{
    DvdFileHandle *h = HandleOf(handle);
    if (!h)
        return 0;
    // Positions are 32-bit and the sum for whence 1 wraps, so a negative offset passed as unsigned
    // moves backwards.
    u32 low = static_cast<u32>(offset);
    if (whence == 0)
        h->offset = low;
    else if (whence == 1)
        h->offset += low;
    else if (whence == 2)
        h->offset = static_cast<u32>(Getsize(handle)) - low;
    return h->offset;
}

uint64_t GcDvdFileDeviceDriver::Getsize(int handle)
{
    DvdFileHandle *h = HandleOf(handle);
    return h ? h->size : 0;
}

BOOL GcDvdFileDeviceDriver::StartTransfer(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset)
{
    return DVDReadAsyncPrio(fileInfo, addr, length, offset, TransferDone, DVD_PRIO_DEFAULT);
}

s32 GcDvdFileDeviceDriver::DriveStatus()
{
    return DVDGetDriveStatus();
}

void GcDvdFileDeviceDriver::WaitForDrive(int ms)
{
    THREAD_yield(ms);
}

void GcDvdFileDeviceDriver::InvalidateCache(void *addr, u32 bytes)
{
    DCInvalidateRange(addr, bytes);
}

void GcDvdFileDeviceDriver::TransferDone(s32 result, DVDFileInfo *fileInfo)
{
    // Just passes the result on; the copying is left to the thread blocked in Read. The send does
    // not block, as a completion callback must not wait.
    auto *driver = static_cast<GcDvdFileDeviceDriver *>(fileInfo->cb.userData);
    OSSendMessage(&driver->ReadFileThreadMsgQ, reinterpret_cast<OSMessage>(static_cast<intptr_t>(result)),
                  OS_MESSAGE_NOBLOCK);
}

void GcDvdFileDeviceDriver::QEndOp()
{
    // The state is set before the message: Read checks it on waking and then ignores the null,
    // which serves as a wake-up.
    mCurRead.CurState = DONE;
    OSSendMessage(&ReadFileThreadMsgQ, nullptr, OS_MESSAGE_NOBLOCK);
}

void GcDvdFileDeviceDriver::Transfer(DVDFileInfo *fileInfo, FileReadStateEnum state, void *addr, u32 length, u32 offset)
{
    // Stored before the start, because a refused transfer sets DONE through QEndOp and a later
    // store would undo that.
    mCurRead.CurState = state;
    if (!StartTransfer(fileInfo, addr, static_cast<s32>(length), static_cast<s32>(offset)))
    {
        PRINT_string(PRINT_ALERT, "dvd: read of %u bytes at %u not accepted\n", length, offset);
        QEndOp(); // ends the read with what was delivered
    }
}

void GcDvdFileDeviceDriver::StartNonAlignedAyncRead(DVDFileInfo *fileInfo, void *buffer, u32 offset, u32 bytes)
{
    ReadStatus &r = mCurRead;
    uintptr_t d = reinterpret_cast<uintptr_t>(buffer);
    // Example: 100 bytes from offset 10 to address 4106. MSA is 4128, ME 4206 and MEA 4192. The
    // first block gives 22 bytes up to 4128, a direct read gives 64 up to 4192, and a bounced
    // block gives the last 14.
    r.MemBase = d;
    r.FileBase = offset;
    r.Size = bytes;
    r.MBS = RoundDown32(d);
    r.MSA = RoundUp32(d);
    r.ME = d + bytes;
    r.MEA = RoundDown32(r.ME);
    r.FBS = RoundDown32(offset);
    r.FSA = RoundUp32(offset);
    r.FE = offset + bytes;
    r.FEA = RoundDown32(r.FE);
    // SD is how far the offset lies inside its 32-byte block, TA how many bytes remain from there
    // to the block's end: 10 and 22 in the example.
    r.SD = offset - r.FBS;
    r.TA = kAlign - r.SD;
    r.ret = 0;
    // An empty read still posts a message, or Read would wait forever. A small one is fetched
    // whole and may span two blocks: 10 bytes at offset 30 need 64 from offset 0.
    if (bytes == 0)
        QEndOp();
    else if (bytes < kAlign)
        Transfer(fileInfo, SMALL_FILE, r.Data, RoundUp32(offset + bytes - r.FBS), r.FBS);
    else if (offset % kAlign != 0)
        Transfer(fileInfo, ALIGN_THE_START, r.Data, kAlign, r.FBS);
    else if (d % kAlign == 0)
        Transfer(fileInfo, ALIGN_READ, buffer, static_cast<u32>(r.MEA - r.MSA), offset);
    else
        Transfer(fileInfo, NONALIGN_READ, r.Data, Min(RoundUp32(static_cast<u32>(r.ME - r.MemBase)), kDvdBouncePiece),
                 offset);
}

u32 GcDvdFileDeviceDriver::AyncDVDRead(DVDFileInfo *fileInfo)
{
    ReadStatus &r = mCurRead;
    u8 *dst = reinterpret_cast<u8 *>(r.MemBase);
    u32 n = 0;
    switch (r.CurState)
    {
        case ALIGN_THE_START:
            n = r.TA;
            memcpy(dst, r.Data + r.SD, n);
            break;
        case ALIGN_READ:
            n = static_cast<u32>(r.MEA - r.MemBase);
            // Drops cached copies of lines the drive has written behind the cache. Address and
            // length are multiples of 32 here, so no neighbouring data shares those lines.
            InvalidateCache(dst, n);
            break;
        case NONALIGN_READ:
            // The transfer was rounded up to whole blocks; only the bytes asked for are copied, 14
            // of 32 at the end of the example.
            n = Min(static_cast<u32>(r.ME - r.MemBase), kDvdBouncePiece);
            memcpy(dst, r.Data, n);
            break;
        case SMALL_FILE:
            n = r.Size;
            memcpy(dst, r.Data + r.SD, n);
            QEndOp();
            return n;
        default:
            QEndOp();
            return 0;
    }
    r.MemBase += n;
    r.FileBase += n;
    // After a first partial block this holds when address and offset have the same remainder
    // modulo 32. Otherwise the rest goes through the bounce buffer piece by piece.
    if (r.MemBase == r.MSA && r.MemBase < r.MEA)
        Transfer(fileInfo, ALIGN_READ, reinterpret_cast<void *>(r.MemBase), static_cast<u32>(r.MEA - r.MemBase),
                 r.FileBase);
    else if (r.MemBase < r.ME)
        Transfer(fileInfo, NONALIGN_READ, r.Data, Min(RoundUp32(static_cast<u32>(r.ME - r.MemBase)), kDvdBouncePiece),
                 r.FileBase);
    else
        QEndOp();
    return n;
}

int GcDvdFileDeviceDriver::Read(int handle, void *buffer, unsigned bytes, DeviceDriver *, int)
{
    DvdFileHandle *h = HandleOf(handle);
    if (!h)
        return 0;
    // A position beyond the end leaves 0 bytes instead of wrapping to a huge count.
    u32 remaining = h->offset < h->size ? h->size - h->offset : 0;
    if (bytes > remaining)
        bytes = remaining;
    StartNonAlignedAyncRead(&h->fileInfo, buffer, h->offset, bytes);
    u32 total = 0;
    for (;;)
    {
        OSMessage message;
        OSReceiveMessage(&ReadFileThreadMsgQ, &message, OS_MESSAGE_BLOCK);
        // Checked before the message is taken as a result. Receiving the final message also leaves
        // the queue empty for the next read.
        if (mCurRead.CurState == DONE)
            break;
        s32 result = static_cast<s32>(reinterpret_cast<intptr_t>(message));
        if (result < 0)
        {
            // The bytes of a failed transfer are not there: the read ends short.
            PRINT_string(PRINT_ALERT, "dvd: transfer failed (%d)\n", static_cast<int>(result));
            // Set directly, not through QEndOp: its message would stay queued and wake the next
            // read before its data had arrived.
            mCurRead.CurState = DONE;
            break;
        }
        // ret adds up what the drive moved, padding included, and total what reached the caller:
        // 128 and 100 in the example.
        mCurRead.ret += result;
        total += AyncDVDRead(&h->fileInfo);
    }
    // Holds the caller while the drive reports any other state, polling between sleeps, even when
    // the transfer itself has ended.
    for (;;)
    {
        s32 status = DriveStatus();
        if (status == DVD_STATE_END || status == DVD_STATE_BUSY || status == DVD_STATE_PAUSING)
            break;
        WaitForDrive(kDvdDrivePollMs);
    }
    // Moves on by the bytes delivered, so after a short read the next one continues where the data
    // stopped.
    h->offset += total;
    return static_cast<int>(total);
}
