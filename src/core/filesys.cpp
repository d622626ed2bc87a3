/*
 * Runs file operations asynchronously: a command thread per device takes them from a queue sorted
 * by priority and calls the device's driver. A submitting call takes a record from a fixed pool,
 * gives it an id and queues it; the thread runs Exec and moves it to the completed list;
 * FILESYS_completeop64 fetches the result and frees the record, so an operation nobody collects
 * keeps its record. FILE_init must come first, since the records live in the one block it lays
 * out. A device's mutex guards its queues and drvmutex its driver. Paths without a device go to
 * the null device, which tries the search locations in turn.
 */
#include "core/filesys.h"

#include "base/memory_pool.h"
#include "core/debug.h"
#include "core/exit.h"
#include "core/file_driver.h"
#include "core/file_dvd_device.h"
#include "core/file_hd_device.h"
#include "core/filesys_internal.h"
#include "core/mutex.h"
#include "core/signals.h"
#include "core/systask.h"
#include "core/threads.h"

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// The console library's own devices, registered after the null device.
TernFile::DeviceDriver *const libdevice[] = {&GcDvd_fdd, &GcHd_fdd};

// The options for the next FILE_init. Once the system is set up, iFileOptions reads the copy in
// the block instead, so FILE_setopts changes nothing there until FILE_restore and another
// FILE_init.
FILESYSOPTS gFileSysOpts = {
    static_cast<int>(sizeof(FILESYSOPTS)), nullptr, 8, 128, 2, 1024, 4, 4096, nullptr, nullptr, 32768, 128, 1, 0};

namespace
{

// A device name with its ':' fits in 15 characters; a search location, '/' and a relative path
// in 256.
constexpr size_t kDeviceNameSize = 16;
constexpr size_t kPathSize = 256;
// Largest piece handed to a driver's Read or Write, so that its int result stays a byte count.
constexpr uint64_t kMaxPiece = 0x7FFFFFE0;
// The counter part of an id: 1 to 65535.
constexpr int kMaxOpCounter = 0xFFFF;
// AddDevice takes free records from the front and FILE_init adds nulldrv first, which gives it
// index 0. Registering another driver before it would break the tests against this index.
constexpr int kNullDevice = 0;

class ScopedLock
{
  public:
    explicit ScopedLock(TernSystem::Mutex &mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~ScopedLock() { mMutex.Unlock(); }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

  private:
    TernSystem::Mutex &mMutex;
};

// Singly linked list with head, tail and count; a record is on one list at a time.
template <class T>
struct ListSingle
{
    // The link is the record's own next field, so pushing a record that is still on another list
    // would cut that list. head and tail are null together.
    T *head = nullptr;
    T *tail = nullptr;
    int count = 0;

    void PushBack(T *r)
    {
        r->next = nullptr;
        if (tail)
            tail->next = r;
        else
            head = r;
        tail = r;
        ++count;
    }
    void PushFront(T *r)
    {
        r->next = head;
        head = r;
        if (!tail)
            tail = r;
        ++count;
    }
    T *PopFront()
    {
        T *r = head;
        if (r)
        {
            head = r->next;
            if (!head)
                tail = nullptr;
            r->next = nullptr;
            --count;
        }
        return r;
    }
    // After prev, or at the front for a null prev.
    void InsertAfter(T *prev, T *r)
    {
        if (!prev)
        {
            PushFront(r);
            return;
        }
        r->next = prev->next;
        prev->next = r;
        if (tail == prev)
            tail = r;
        ++count;
    }
    bool Remove(T *r)
    {
        T *prev = nullptr;
        for (T *i = head; i; prev = i, i = i->next)
        {
            if (i != r)
                continue;
            if (prev)
                prev->next = r->next;
            else
                head = r->next;
            if (tail == r)
                tail = prev;
            r->next = nullptr;
            --count;
            return true;
        }
        return false;
    }
};

void iDefaultFilesysCallbackFunc(int, int, void *) {}

} // namespace

// An open file. dev is both the owner and the in-use mark: HandleOf refuses a record without it,
// and the operations look at it again when they run, because a close may have come between
// submission and execution.
struct FILESYSHANDLE
{
    FILESYSHANDLE *next;        // free-list link
    FILESYSHANDLE *pParentFile; // the file holding this one, or the record itself
    int hFile;                  // the driver's handle
    FILEDEVICE *dev;            // null while the record is free
    uint64_t length;
    uint64_t offset; // position last reached on the parent file
};

// Base of the operation kinds. The submitting thread fills a record, the command thread works on
// it in Exec, and whoever collects it owns it after that. Exec must leave a status other than
// FILEOP_NOTFINISHED unless it has queued the operation again; otherwise DeviceThread drops it
// without finishing it.
class FILEOPERATION
{
  public:
    virtual ~FILEOPERATION() = default;
    // On the command thread, holding the device's driver lock.
    virtual void Exec(FILEDEVICE *device) = 0;
    // In FILESYS_completeop64: the 64-bit result.
    virtual int64_t Complete() = 0;
    // The hook a cancel entry would use; no entry of the library calls it.
    virtual void Cancel(FILEDEVICE *device);

    void AddToQueue(FILEDEVICE *device);
    // Sort key: the priority in the top byte, the counter part of the id below it, the device byte
    // masked out. Priority 100 with id 0x000102 gives 0x64000100; priority 99 with the later id
    // 0x050002 gives 0x63050000 and sorts first.
    uint32_t Key() const { return (uint32_t(priority) << 24) | (uint32_t(id) & 0xFFFF00u); }

    FILEOPERATION *next = nullptr;
    int id = 0;
    bool cancelled = false;
    signed char status = 0;
    unsigned char priority = 0;
    FILESYSHANDLE *filehandle = nullptr;
    void *userdata = nullptr;
    FILESYS_CALLBACK callback = iDefaultFilesysCallbackFunc;
    uint64_t value = 0; // open flags, file offset or a result, by kind
    int64_t amount = 0; // bytes still to transfer, or bytes written
    void *data = nullptr;
    uint64_t totalbytes = 0;
};

struct FILEDEVICE
{
    FILEDEVICE *next; // FreeDevices / AllocatedDevices link
    std::atomic<int> running;
    std::atomic<int> terminate;
    FILEOPERATION *current;
    ListSingle<FILEOPERATION> pending;
    ListSingle<FILEOPERATION> completed;
    TernSystem::Mutex mutex; // the queues and current
    SIGNAL signal;           // work queued, or terminate set
    TernSystem::Mutex atomic;
    THREAD deviceThread;
    void *pThreadStack;
    SIGNAL attention; // the thread started; an operation completed
    // The largest priority number TakeNext may start; FILESYS_atomic changes it for the time of a
    // sequence.
    int minpriority;
    TernFile::DeviceDriver *drv;
    // Host: held around every driver call. The console's command threads share one priority and
    // do not preempt each other, so a driver called from another device's thread (an open through
    // the search locations, a read through a parent file) never overlapped its own thread; host
    // threads run in parallel.
    TernSystem::Mutex drvmutex;
    std::atomic<int> waiters; // threads other than the main one blocked in FILESYS_waitop
};

namespace
{

// Raw room for one operation of whichever kind. A free slot hangs in FreeOps by its own next;
// NewOp constructs the operation in storage, and ReleaseOp destroys it and steps back from its
// address to the slot with Of.
struct OpSlot
{
    OpSlot *next;
    alignas(FILEOPERATION) unsigned char storage[sizeof(FILEOPERATION)];

    FILEOPERATION *Op() { return std::launder(reinterpret_cast<FILEOPERATION *>(storage)); }
    static OpSlot *Of(FILEOPERATION *op)
    {
        return reinterpret_cast<OpSlot *>(reinterpret_cast<unsigned char *>(op) - offsetof(OpSlot, storage));
    }
};

struct FILESYSINFO
{
    FILESYSOPTS opts; // as FILE_init took them
    ListSingle<OpSlot> FreeOps;
    TernSystem::Mutex FreeOpsMutex; // also serialises device starts
    ListSingle<FILESYSHANDLE> FreeFileSysHandles;
    TernSystem::Mutex FreeFileSysHandlesMutex;
    int NextOp;
    TernSystem::Mutex NextOpMutex;
    ListSingle<FILEDEVICE> FreeDevices;
    ListSingle<FILEDEVICE> AllocatedDevices;
    TernSystem::Mutex DevicesMutex; // host: the device lists, read by other threads' lookups
    char **psearchpaths;
    char *searchpath;
    TernSystem::Mutex SearchPathMutex; // host: the search path, read by the null device's thread
    OpSlot *OpMemory;
    FILESYSHANDLE *FileSysHandleMemory;
    FILEDEVICE *DeviceMemory;
};

FILESYSINFO *gpFileSysInfo = nullptr;
void *pDeviceMem = nullptr; // the block FILE_init allocated, if it did
unsigned pDeviceMemSize = 0;

// --- Layout of the one block ---

struct Layout
{
    size_t info, paths, chars, ops, handles, devices, total;
};

constexpr size_t kBlockAlign = 16;
static_assert(alignof(FILESYSINFO) <= kBlockAlign && alignof(FILEDEVICE) <= kBlockAlign &&
                  alignof(OpSlot) <= kBlockAlign && alignof(FILESYSHANDLE) <= kBlockAlign,
              "the block's arrays start on 16-byte boundaries");

size_t NonNegative(int n)
{
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Gives the offsets of the arrays in the block, rounded up to 16: after 100 bytes the next array
// starts at (100 + 15) & ~15 = 112. FILE_overhead and FILE_init both use this, so the size a
// caller is told and the size demanded agree while the options stay the same.
Layout Plan(const FILESYSOPTS &o)
{
    Layout l{};
    size_t at = 0;
    auto take = [&at](size_t bytes)
    {
        at = (at + kBlockAlign - 1) & ~(kBlockAlign - 1);
        size_t start = at;
        at += bytes;
        return start;
    };
    l.info = take(sizeof(FILESYSINFO));
    l.paths = take(NonNegative(o.nSearchLocs) * sizeof(char *));
    l.chars = take(NonNegative(o.nSearchPathLength));
    l.ops = take(NonNegative(o.MaxFileOps) * sizeof(OpSlot));
    l.handles = take(NonNegative(o.MaxOpenFiles) * sizeof(FILESYSHANDLE));
    l.devices = take(NonNegative(o.MaxDevices) * sizeof(FILEDEVICE));
    l.total = at + kBlockAlign - 1; // room to align a block that does not start on a boundary
    return l;
}

bool UsableOptions(const FILESYSOPTS &o)
{
    // At least 3 devices, because FILE_init registers the null device and the two in libdevice; at
    // most 256, because an id keeps the device index in 8 bits. The slice size must be above 0,
    // since Pass takes 0 as "no limit".
    auto within = [](int n, int lo, int hi) { return n >= lo && n <= hi; };
    return within(o.MaxOpenFiles, 1, 0x10000) && within(o.MaxFileOps, 1, 0x10000) && within(o.nSearchLocs, 1, 256) &&
           within(o.nSearchPathLength, 2, 0x10000) && within(o.MaxDevices, 3, 256) &&
           within(o.ThreadStackSize, 0, 0x100000) && o.LargeReadSliceSize > 0 && o.AllocAlignBoundary >= 0;
}

// --- Records ---

int DeviceIndex(const FILEDEVICE *d)
{
    return static_cast<int>(d - gpFileSysInfo->DeviceMemory);
}

// The low byte of an id is the device index: id 0x000102 is operation 1 on device 2. A record
// without a driver is not registered and gives null.
FILEDEVICE *DeviceOfId(int id)
{
    if (!gpFileSysInfo || id == 0)
        return nullptr;
    int index = id & 0xFF;
    if (index >= gpFileSysInfo->opts.MaxDevices)
        return nullptr;
    FILEDEVICE *d = &gpFileSysInfo->DeviceMemory[index];
    return d->drv ? d : nullptr;
}

int HandleValue(const FILESYSHANDLE *h)
{
    // Host: callers hold the record's 1-based index, not its address, so that a handle is an int
    // whatever the record's address.
    return static_cast<int>(h - gpFileSysInfo->FileSysHandleMemory) + 1;
}

FILESYSHANDLE *HandleOf(int handle)
{
    if (!gpFileSysInfo || handle <= 0 || handle > gpFileSysInfo->opts.MaxOpenFiles)
        return nullptr;
    FILESYSHANDLE *h = &gpFileSysInfo->FileSysHandleMemory[handle - 1];
    return h->dev ? h : nullptr;
}

int iGetNextOpId()
{
    ScopedLock lock(gpFileSysInfo->NextOpMutex);
    int counter = gpFileSysInfo->NextOp;
    // The counter goes from 65535 back to 1 and skips 0. An id is the counter shifted up by 8 with
    // the device index below it, so it cannot be 0, the value for a refused submission, and the
    // largest, 0xFFFFFF, is still a positive int.
    gpFileSysInfo->NextOp = counter >= kMaxOpCounter ? 1 : counter + 1;
    return counter;
}

int DeviceThread(void *arg);

// Starts the driver and its command thread on first use. running is tested again under the lock
// because two threads may submit to the same stopped device at once; without the second test Init
// would run twice and a second thread would be created. A failed start leaves running at 0, so the
// next submission tries again.
bool iStartDevice(FILEDEVICE *d)
{
    if (d->running.load())
        return true;
    FILESYSINFO *info = gpFileSysInfo;
    ScopedLock lock(info->FreeOpsMutex);
    if (d->running.load())
        return true;
    d->current = nullptr;
    d->minpriority = FPRI_LOWEST;
    d->terminate = 0;
    if (!d->drv->Init())
    {
        PRINT_string(PRINT_ALERT, "FILESYS: device %s did not start\n", d->drv->GetName());
        return false;
    }
    int stackSize = info->opts.ThreadStackSize;
    d->pThreadStack = stackSize > 0 ? iFileAlloc(static_cast<unsigned>(stackSize), FILEALLOC_BOTTOM, 32) : nullptr;
    if (!THREAD_create(&d->deviceThread, DeviceThread, d, d->pThreadStack, d->pThreadStack ? stackSize : 0,
                       ABOVE_PRIORITY))
    {
        PRINT_string(PRINT_ALERT, "FILESYS: no command thread for device %s\n", d->drv->GetName());
        iFileFree(d->pThreadStack, static_cast<unsigned>(stackSize));
        d->pThreadStack = nullptr;
        d->drv->Restore();
        return false;
    }
    // Returning before the thread has set running would let FILESYS_waitop answer FILEOP_UNKNOWN
    // for an operation just queued.
    while (!d->running.load())
        SIGNAL_wait(&d->attention);
    return true;
}

// Locks the driver of a handle and, when another device holds its parent file, that one too.
class HandleDriverLock
{
  public:
    // mParent stays null when the parent is on the same device or is the record itself, so one
    // driver is not locked twice here. Both dev fields must be set, which the read and write
    // operations check first.
    explicit HandleDriverLock(FILESYSHANDLE *h)
        : mOwn(h->dev), mParent(h->pParentFile->dev != h->dev ? h->pParentFile->dev : nullptr)
    {
        mOwn->drvmutex.Lock();
        if (mParent)
            mParent->drvmutex.Lock();
    }
    ~HandleDriverLock()
    {
        if (mParent)
            mParent->drvmutex.Unlock();
        mOwn->drvmutex.Unlock();
    }
    HandleDriverLock(const HandleDriverLock &) = delete;
    HandleDriverLock &operator=(const HandleDriverLock &) = delete;

  private:
    FILEDEVICE *mOwn;
    FILEDEVICE *mParent;
};

FILESYSHANDLE *TakeHandleRecord()
{
    ScopedLock lock(gpFileSysInfo->FreeFileSysHandlesMutex);
    return gpFileSysInfo->FreeFileSysHandles.PopFront();
}

// Closes the driver's handle first, then clears the record and gives it back. Clearing dev makes
// the handle value invalid and also ends reads and writes of files that have this record as
// parent. Putting the record at the tail delays reuse of the value while other records are free.
void iCloseFileSysHandle(FILESYSHANDLE *h)
{
    {
        ScopedLock lock(h->dev->drvmutex);
        h->dev->drv->Close(h->hFile);
    }
    *h = FILESYSHANDLE{};
    ScopedLock lock(gpFileSysInfo->FreeFileSysHandlesMutex);
    gpFileSysInfo->FreeFileSysHandles.PushBack(h);
}

// Search location k into buf; false past the last entry (an empty one).
bool SearchLocation(int k, char *buf, size_t size)
{
    FILESYSINFO *info = gpFileSysInfo;
    ScopedLock lock(info->SearchPathMutex);
    if (k >= info->opts.nSearchLocs || !info->psearchpaths[k] || !info->psearchpaths[k][0])
        return false;
    size_t n = strlen(info->psearchpaths[k]);
    if (n >= size)
    {
        buf[0] = 0; // too long to be joined with a path: this location opens nothing
        return true;
    }
    memcpy(buf, info->psearchpaths[k], n + 1);
    return true;
}

// -1 when no driver opens the path. Otherwise 1: for an existence test the driver handle is
// closed at once and *out stays null; else *out is the new handle record.
int iOpenFileSysHandle(const char *path, unsigned flags, FILEDEVICE *device, FILESYSHANDLE **out)
{
    *out = nullptr;
    int parent = -1;
    int h = -1;
    FILEDEVICE *opener = nullptr;
    // For the null device the path is tried in the search locations in order, and the first driver
    // that opens it wins. The handle then belongs to that driver's device, so later reads and
    // closes are queued there and not on the null device.
    if (DeviceIndex(device) == kNullDevice)
    {
        char location[kPathSize];
        for (int k = 0; h == -1 && SearchLocation(k, location, sizeof(location)); ++k)
        {
            FILEDEVICE *ld = FILE_nametodevice(location);
            // Leaving out the null device keeps a location without a device name from being
            // searched through itself. A location whose device does not start is passed over, and
            // the next one is tried.
            if (!location[0] || !ld || DeviceIndex(ld) == kNullDevice || !iStartDevice(ld))
                continue;
            char full[kPathSize];
            // SetSearchPath has cut one trailing separator, so "dvd:" and "maps/a.bin" give
            // "dvd:/maps/a.bin". snprintf would shorten a name of 256 characters or more, which
            // could then open a different file, so such a location is skipped.
            int n = snprintf(full, sizeof(full), "%s/%s", location, path);
            if (n < 0 || static_cast<size_t>(n) >= sizeof(full))
            {
                PRINT_string(PRINT_ALERT, "FILESYS: path too long for %s: %.64s...\n", location, path);
                continue;
            }
            parent = -1;
            ScopedLock lock(ld->drvmutex);
            h = ld->drv->Open(full, static_cast<int>(flags), &parent);
            if (h != -1)
                opener = ld;
        }
    }
    else if (iStartDevice(device))
    {
        // On the command thread DeviceThread already holds this lock, here as in
        // iCloseFileSysHandle, so the mutex has to let its owner lock it again. A thread that
        // comes through GetInfoFastByName does not hold it yet.
        ScopedLock lock(device->drvmutex);
        h = device->drv->Open(path, static_cast<int>(flags), &parent);
        opener = device;
    }
    if (h == -1)
        return -1;

    ScopedLock lock(opener->drvmutex);
    if (flags & FOPEN_EXISTTEST)
    {
        opener->drv->Close(h);
        return 1;
    }
    FILESYSHANDLE *rec = TakeHandleRecord();
    if (!rec)
    {
        PRINT_string(PRINT_ALERT, "FILESYS: all %d file handles in use, open of %s refused\n",
                     gpFileSysInfo->opts.MaxOpenFiles, path);
        opener->drv->Close(h);
        return -1;
    }
    rec->hFile = h;
    rec->dev = opener;
    rec->length = opener->drv->Getsize(h);
    rec->offset = 0;
    // A driver whose file lies inside another one reports that file's handle value in parent.
    // Without a valid parent the record is its own, so the operations can use pParentFile without
    // a null test.
    FILESYSHANDLE *p = parent == -1 ? nullptr : HandleOf(parent);
    rec->pParentFile = p ? p : rec;
    *out = rec;
    return 1;
}

// --- Operations ---

char *CopyPath(const char *path)
{
    const char *text = path ? path : "";
    size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(iFileAlloc(static_cast<unsigned>(n), FILEALLOC_BOTTOM));
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

// Works out the allocated size from the text again, so nothing may change the length of the copy
// between CopyPath and this call.
void FreePath(void *&data)
{
    if (data)
        iFileFree(data, static_cast<unsigned>(strlen(static_cast<char *>(data)) + 1));
    data = nullptr;
}

class ExistOperation : public FILEOPERATION
{
  public:
    void Exec(FILEDEVICE *device) override
    {
        FILESYSHANDLE *h;
        value = iOpenFileSysHandle(static_cast<char *>(data), FOPEN_EXISTTEST | FOPEN_QUERY | FOPEN_READONLY, device,
                                   &h) != -1
                    ? 1
                    : 0;
        status = FILEOP_FINISHED;
    }
    int64_t Complete() override
    {
        FreePath(data);
        return static_cast<int64_t>(value);
    }
};

// value carries the open flags in, and data the path copy. The handle value is handed out only in
// Complete, so an open that succeeded although it was cancelled can close its file there: no
// caller has seen the handle.
class OpenOperation : public FILEOPERATION
{
  public:
    void Exec(FILEDEVICE *device) override
    {
        int r = iOpenFileSysHandle(static_cast<char *>(data), static_cast<unsigned>(value), device, &filehandle);
        status = r == -1 ? FILEOP_FAILED : FILEOP_FINISHED;
    }
    int64_t Complete() override
    {
        FreePath(data);
        if (!filehandle)
            return 0;
        if (cancelled)
        {
            iCloseFileSysHandle(filehandle);
            return 0;
        }
        return HandleValue(filehandle);
    }
};

class CloseOperation : public FILEOPERATION
{
  public:
    // The close runs here, on the command thread, so that the driver is never called from the
    // collecting thread while its own thread works.
    void Exec(FILEDEVICE *) override
    {
        // A second close queued for the same file finds dev already null and does nothing.
        if (filehandle->dev)
            iCloseFileSysHandle(filehandle);
        status = FILEOP_FINISHED;
    }
    int64_t Complete() override { return 1; }
    void Cancel(FILEDEVICE *) override {}
};

class ReadOperation : public FILEOPERATION
{
  public:
    void Exec(FILEDEVICE *device) override { Pass(device, 0); }
    int64_t Complete() override { return static_cast<int64_t>(totalbytes); }

  protected:
    // One pass: at most slice bytes (0: no limit), then at most the driver's optimal size.
    void Pass(FILEDEVICE *device, uint64_t slice)
    {
        FILESYSHANDLE *h = filehandle;
        if (!h->dev || !h->pParentFile->dev)
        {
            status = FILEOP_FINISHED; // closed between passes
            return;
        }
        FILESYSHANDLE *p = h->pParentFile;
        TernFile::DeviceDriver *drv = h->dev->drv;
        TernFile::DeviceDriver *pdrv = p->dev->drv;
        HandleDriverLock lock(h);
        p->offset = drv->Seek(h->hFile, value, 0, pdrv, p->hFile);
        // With a slice of 32768, no optimal size and 100000 bytes asked, the passes are 32768,
        // 32768, 32768 and 1696 bytes. The operation keeps its id between passes, so it still
        // comes before later ones of its own priority while more urgent ones get ahead.
        uint64_t piece = amount > 0 ? static_cast<uint64_t>(amount) : 0;
        if (slice && piece > slice)
            piece = slice;
        unsigned optimal = drv->GetOptimalReadSize();
        if (optimal && piece > optimal)
            piece = optimal;
        if (piece > kMaxPiece)
            piece = kMaxPiece;
        int n = drv->Read(h->hFile, data, static_cast<unsigned>(piece), pdrv, p->hFile);
        if (n < 0)
        {
            status = FILEOP_FINISHED; // a device error ends the read short
            return;
        }
        amount -= n;
        value += static_cast<uint64_t>(n);
        totalbytes += static_cast<uint64_t>(n);
        data = static_cast<unsigned char *>(data) + n;
        // A piece that came back short means there is no more to read, and it finishes the read
        // even with amount left; otherwise at the end of the file the operation would queue itself
        // without end. Queued again, it keeps FILEOP_NOTFINISHED, by which DeviceThread knows not
        // to finish it.
        if (amount > 0 && static_cast<uint64_t>(n) == piece)
            AddToQueue(device); // the next pass, behind anything more urgent
        else
            status = FILEOP_FINISHED;
    }
};

class ReadLargeOperation : public ReadOperation
{
  public:
    void Exec(FILEDEVICE *device) override
    {
        Pass(device, static_cast<uint64_t>(gpFileSysInfo->opts.LargeReadSliceSize));
    }
};

class WriteOperation : public FILEOPERATION
{
  public:
    void Exec(FILEDEVICE *) override
    {
        FILESYSHANDLE *h = filehandle;
        status = FILEOP_FINISHED;
        if (!h->dev || !h->pParentFile->dev)
        {
            amount = 0;
            return;
        }
        FILESYSHANDLE *p = h->pParentFile;
        TernFile::DeviceDriver *drv = h->dev->drv;
        TernFile::DeviceDriver *pdrv = p->dev->drv;
        HandleDriverLock lock(h);
        if (value != p->offset)
            p->offset = drv->Seek(h->hFile, value, 0, pdrv, p->hFile);
        uint64_t bytes = amount > 0 ? static_cast<uint64_t>(amount) : 0;
        if (bytes > kMaxPiece)
            bytes = kMaxPiece;
        int n = drv->Write(h->hFile, data, static_cast<unsigned>(bytes), pdrv, p->hFile);
        amount = n;
        if (n > 0)
            p->offset += static_cast<uint64_t>(n);
    }
    int64_t Complete() override { return amount; }
};

class SizeOperation : public FILEOPERATION
{
  public:
    void Exec(FILEDEVICE *) override
    {
        value = filehandle->dev ? filehandle->length : 0;
        status = FILEOP_FINISHED;
    }
    int64_t Complete() override { return static_cast<int64_t>(value); }
};

// A kind with fields of its own would overrun OpSlot::storage, which has the size of the base.
static_assert(sizeof(ExistOperation) == sizeof(FILEOPERATION) && sizeof(OpenOperation) == sizeof(FILEOPERATION) &&
                  sizeof(CloseOperation) == sizeof(FILEOPERATION) && sizeof(ReadOperation) == sizeof(FILEOPERATION) &&
                  sizeof(ReadLargeOperation) == sizeof(FILEOPERATION) &&
                  sizeof(WriteOperation) == sizeof(FILEOPERATION) && sizeof(SizeOperation) == sizeof(FILEOPERATION),
              "every operation fits one record");

void ReleaseOp(FILEOPERATION *op)
{
    op->~FILEOPERATION();
    ScopedLock lock(gpFileSysInfo->FreeOpsMutex);
    gpFileSysInfo->FreeOps.PushBack(OpSlot::Of(op));
}

// A new operation of kind Op for device d (started if needed), or null with a report.
template <class Op>
Op *NewOp(FILEDEVICE *d, int priority, void *userdata, const char *what)
{
    // These checks come before a slot is taken, so a refusal has nothing to give back. A caller
    // that fails after NewOp must use ReleaseOp, as SubmitPath does.
    if (!gpFileSysInfo)
    {
        PRINT_string(PRINT_ALERT, "FILESYS_%s: the file system is not set up\n", what);
        return nullptr;
    }
    if (!d)
    {
        PRINT_string(PRINT_ALERT, "FILESYS_%s: no such device\n", what);
        return nullptr;
    }
    if (!iStartDevice(d))
        return nullptr;
    OpSlot *slot;
    {
        ScopedLock lock(gpFileSysInfo->FreeOpsMutex);
        slot = gpFileSysInfo->FreeOps.PopFront();
    }
    if (!slot)
    {
        PRINT_string(PRINT_ALERT, "FILESYS_%s: all %d operations in use, refused\n", what,
                     gpFileSysInfo->opts.MaxFileOps);
        return nullptr;
    }
    Op *op = new (slot->storage) Op();
    op->id = (iGetNextOpId() << 8) | DeviceIndex(d);
    // Priorities are 0 to 255; other values keep their low byte.
    op->priority = static_cast<unsigned char>(priority);
    op->userdata = userdata;
    return op;
}

int Queue(FILEOPERATION *op, FILEDEVICE *d)
{
    int id = op->id; // the operation may be collected by another thread once queued
    op->AddToQueue(d);
    return id;
}

FILESYSHANDLE *SubmitHandle(int handle, const char *what)
{
    FILESYSHANDLE *h = HandleOf(handle);
    if (!h && gpFileSysInfo)
        PRINT_string(PRINT_ALERT, "FILESYS_%s: %d is not an open file handle\n", what, handle);
    return h;
}

int SubmitPath(FILEOPERATION *op, FILEDEVICE *d, const char *path)
{
    op->data = CopyPath(path);
    if (!op->data)
    {
        PRINT_string(PRINT_ALERT, "FILESYS: no memory for the path %.64s\n", path ? path : "");
        ReleaseOp(op);
        return 0;
    }
    return Queue(op, d);
}

template <class Op>
int SubmitHandleOp(int handle, int priority, void *userdata, const char *what, uint64_t value, int64_t amount,
                   const void *data)
{
    // The operation goes to the device that opened the file, so it runs on that driver's thread.
    // For reads and writes value is the file offset, amount the byte count and data the buffer,
    // which is not copied and must stay valid until the operation has finished.
    FILESYSHANDLE *h = SubmitHandle(handle, what);
    if (!h)
        return 0;
    Op *op = NewOp<Op>(h->dev, priority, userdata, what);
    if (!op)
        return 0;
    op->filehandle = h;
    op->value = value;
    op->amount = amount;
    op->data = const_cast<void *>(data);
    return Queue(op, h->dev);
}

enum class Where
{
    None,
    Running,
    Pending,
    Completed
};

// Under the device's mutex.
FILEOPERATION *Find(FILEDEVICE *d, int id, Where *where)
{
    *where = Where::None;
    // current is looked at first, because a read that has queued its next pass is in pending as
    // well until TakeNext clears current, and has to count as running for that time.
    if (d->current && d->current->id == id)
    {
        *where = Where::Running;
        return d->current;
    }
    for (FILEOPERATION *op = d->pending.head; op; op = op->next)
    {
        if (op->id == id)
        {
            *where = Where::Pending;
            return op;
        }
    }
    for (FILEOPERATION *op = d->completed.head; op; op = op->next)
    {
        if (op->id == id)
        {
            *where = Where::Completed;
            return op;
        }
    }
    return nullptr;
}

int Result(const FILEOPERATION *op)
{
    return op->cancelled ? static_cast<int>(FILEOP_CANCELLED) : op->status;
}

void Finish(FILEDEVICE *d, FILEOPERATION *op)
{
    int id, result;
    FILESYS_CALLBACK callback;
    void *userdata;
    {
        ScopedLock lock(d->mutex);
        // Joining the completed list and leaving current happen under one lock, so a look from
        // another thread cannot fall between them and find the operation nowhere.
        d->completed.PushFront(op);
        d->current = nullptr;
        // Taken under the lock: once the lock is let go the record may be collected and reused.
        id = op->id;
        result = Result(op);
        callback = op->callback;
        userdata = op->userdata;
    }
    // Called without the device's mutex, so the callback may submit further operations. It runs on
    // the command thread and must not wait for a pending operation of this device, which no other
    // thread would execute. A poll may see the operation completed before its callback has run.
    callback(id, result, userdata);
    SIGNAL_set(&d->attention);
}

FILEOPERATION *TakeNext(FILEDEVICE *d)
{
    ScopedLock lock(d->mutex);
    d->current = nullptr;
    // The list is sorted by key, so when the head is above minpriority nothing behind it qualifies
    // either. During FILESYS_atomic at priority 100, an operation of priority 120 stays queued
    // while one of 99 is taken.
    FILEOPERATION *op = d->pending.head;
    if (op && op->priority <= d->minpriority)
    {
        d->pending.PopFront();
        d->current = op;
        return op;
    }
    return nullptr;
}

int DeviceThread(void *arg)
{
    FILEDEVICE *d = static_cast<FILEDEVICE *>(arg);
    d->running = 1;
    SIGNAL_set(&d->attention);
    while (!d->terminate.load())
    {
        FILEOPERATION *op = TakeNext(d);
        if (!op)
        {
            // The signal keeps a wake-up that was set between TakeNext and this wait, so an
            // operation queued in that gap is not slept over.
            SIGNAL_wait(&d->signal);
            continue;
        }
        bool skipped = op->cancelled;
        if (!skipped)
        {
            ScopedLock lock(d->drvmutex);
            op->Exec(d);
        }
        if (!skipped && op->status == FILEOP_NOTFINISHED)
            continue; // queued again for its next pass
        Finish(d, op);
    }
    d->running = 0;
    return 0;
}

} // namespace

void FILEOPERATION::AddToQueue(FILEDEVICE *device)
{
    {
        ScopedLock lock(device->mutex);
        // After every operation whose key is not greater: smaller priority numbers first, equal
        // ones in id order. Ids restart after 65535 operations, so for that moment a new
        // operation may pass older ones of its priority; kept as the system has it.
        uint32_t key = Key();
        FILEOPERATION *prev = nullptr;
        for (FILEOPERATION *i = device->pending.head; i && i->Key() <= key; i = i->next)
            prev = i;
        device->pending.InsertAfter(prev, this);
    }
    // Set after the operation is in the list; the other way round the thread could wake, find
    // nothing and sleep again.
    SIGNAL_set(&device->signal);
}

void FILEOPERATION::Cancel(FILEDEVICE *device)
{
    bool removed;
    {
        ScopedLock lock(device->mutex);
        // Only a pending operation can be taken out here. A running one just keeps the mark, and
        // Result turns it into FILEOP_CANCELLED when it ends.
        cancelled = true;
        removed = device->pending.Remove(this);
        if (removed)
            device->completed.PushFront(this);
        if (removed)
            callback(id, FILEOP_CANCELLED, userdata);
    }
    if (removed)
        SIGNAL_set(&device->attention);
}

// --- Allocation and options ---

const FILESYSOPTS &iFileOptions()
{
    return gpFileSysInfo ? gpFileSysInfo->opts : gFileSysOpts;
}

void *iFileAlloc(unsigned size, unsigned attributes, unsigned alignment)
{
    const FILESYSOPTS &o = iFileOptions();
    if (!o.allocator)
        return nullptr;
    JV::TagValuePair tags[2] = {};
    JV::TagValuePair *list = nullptr;
    // FILEALLOC_ALIGN replaces the alignment argument by the option, and an alignment of 0 adds no
    // tag. A tag links to the one before it through its last field, so with both set the list is
    // tags[1], then tags[0].
    if (attributes & FILEALLOC_ALIGN)
        alignment = static_cast<unsigned>(o.AllocAlignBoundary);
    if (alignment)
    {
        tags[0] = JV::TagValuePair{JV::ATT_ALIGNMENT, alignment, list};
        list = &tags[0];
    }
    if (attributes & FILEALLOC_BOTTOM)
    {
        tags[1] = JV::TagValuePair{JV::ATT_ALLOC_HIGH, 1, list};
        list = &tags[1];
    }
    return o.allocator->Alloc(size, list);
}

void iFileFree(void *pointer, unsigned size)
{
    const FILESYSOPTS &o = iFileOptions();
    if (pointer && o.allocator)
        o.allocator->Free(pointer, size);
}

int FILE_overhead()
{
    return static_cast<int>(Plan(gFileSysOpts).total);
}

int FILE_getopts(FILESYSOPTS *opts)
{
    // The caller must set size before the call: it limits how many bytes are written, so a
    // structure built with fewer fields is not overrun.
    size_t n = opts->size > 0 ? static_cast<size_t>(opts->size) : 0;
    memcpy(opts, &gFileSysOpts, n < sizeof(FILESYSOPTS) ? n : sizeof(FILESYSOPTS));
    return 1;
}

int FILE_setopts(const FILESYSOPTS *opts)
{
    size_t n = opts->size > 0 ? static_cast<size_t>(opts->size) : 0;
    // Fields beyond the end of a shorter structure are reset instead of keeping what an earlier
    // call set.
    if (n < sizeof(FILESYSOPTS))
        gFileSysOpts = FILESYSOPTS{};
    memcpy(&gFileSysOpts, opts, n < sizeof(FILESYSOPTS) ? n : sizeof(FILESYSOPTS));
    return 1;
}

// --- Set-up ---

int FILE_init(void *memory, int size)
{
    if (gpFileSysInfo)
    {
        PRINT_string(PRINT_ALERT, "FILE_init: the file system is already set up\n");
        return 0;
    }
    FILESYSOPTS o = gFileSysOpts;
    if (!UsableOptions(o))
    {
        PRINT_string(PRINT_ALERT, "FILE_init: unusable options\n");
        return 0;
    }
    Layout l = Plan(o);
    void *block = memory;
    if (!block)
    {
        block = o.allocator ? o.allocator->Alloc(static_cast<unsigned>(l.total), nullptr) : nullptr;
        if (!block)
        {
            PRINT_string(PRINT_ALERT, "FILE_init: no memory for the file system\n");
            return 0;
        }
        // Set only for a block allocated here: FILE_restore frees what pDeviceMem names, and a
        // block passed in stays the caller's.
        pDeviceMem = block;
        pDeviceMemSize = static_cast<unsigned>(l.total);
    }
    else if (size < 0 || static_cast<size_t>(size) < l.total)
    {
        PRINT_string(PRINT_ALERT, "FILE_init: %d bytes given, %d needed\n", size, static_cast<int>(l.total));
        return 0;
    }
    memset(block, 0, l.total);
    // A block whose address ends in 4 has its base moved up by 12 bytes; the 15 extra bytes in
    // l.total cover the largest move.
    unsigned char *base = reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(block) + kBlockAlign - 1) &
                                                            ~uintptr_t(kBlockAlign - 1));

    FILESYSINFO *info = new (base + l.info) FILESYSINFO{};
    info->opts = o;
    info->psearchpaths = reinterpret_cast<char **>(base + l.paths);
    info->searchpath = reinterpret_cast<char *>(base + l.chars);
    info->OpMemory = reinterpret_cast<OpSlot *>(base + l.ops);
    info->FileSysHandleMemory = reinterpret_cast<FILESYSHANDLE *>(base + l.handles);
    info->DeviceMemory = reinterpret_cast<FILEDEVICE *>(base + l.devices);
    for (int i = 0; i < o.MaxFileOps; ++i)
        info->FreeOps.PushBack(new (&info->OpMemory[i]) OpSlot{});
    for (int i = 0; i < o.MaxOpenFiles; ++i)
        info->FreeFileSysHandles.PushBack(new (&info->FileSysHandleMemory[i]) FILESYSHANDLE{});
    for (int i = 0; i < o.MaxDevices; ++i)
        info->FreeDevices.PushBack(new (&info->DeviceMemory[i]) FILEDEVICE{});
    info->NextOp = 1;
    info->FreeOpsMutex.Create();
    info->FreeFileSysHandlesMutex.Create();
    info->NextOpMutex.Create();
    info->DevicesMutex.Create();
    info->SearchPathMutex.Create();
    // Must come before the calls below: AddDevice and SetSearchPath do nothing while it is null.
    gpFileSysInfo = info;

    TernFile::AddDevice(&nulldrv);
    for (TernFile::DeviceDriver *drv : libdevice)
        TernFile::AddDevice(drv);
    TernFile::SetSearchPath(o.DiscType == 1 ? "dvd:" : "hd:");
    char first[kPathSize];
    if (SearchLocation(0, first, sizeof(first)))
    {
        // Starts the first location's device now rather than at the first operation. A failure
        // does not fail the set-up, and NewOp tries again later.
        if (FILEDEVICE *d = FILE_nametodevice(first))
            iStartDevice(d);
    }
    SYSTEM_addexit(FILE_restore);
    return 1;
}

void FILE_restore()
{
    FILESYSINFO *info = gpFileSysInfo;
    if (!info)
        return;
    // This comes while the devices still exist. Removing them then stops the command threads and
    // needs DevicesMutex, so the shared mutexes are destroyed only after that.
    iAsyncFileRestore();
    for (int i = 0; i < info->opts.MaxDevices; ++i)
        TernFile::RemoveDevice(static_cast<unsigned>(i));
    // Read before the block goes, since opts lies inside it. iFileFree would not do at the end, as
    // it turns to gFileSysOpts once gpFileSysInfo is null.
    JV::Allocator::IAllocator *allocator = info->opts.allocator;
    info->FreeOpsMutex.Destroy();
    info->FreeFileSysHandlesMutex.Destroy();
    info->NextOpMutex.Destroy();
    info->DevicesMutex.Destroy();
    info->SearchPathMutex.Destroy();
    for (int i = 0; i < info->opts.MaxDevices; ++i)
        info->DeviceMemory[i].~FILEDEVICE();
    info->~FILESYSINFO();
    gpFileSysInfo = nullptr;
    if (pDeviceMem && allocator)
        allocator->Free(pDeviceMem, pDeviceMemSize);
    pDeviceMem = nullptr;
    pDeviceMemSize = 0;
}

namespace
{

bool SameNameNoCase(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
    {
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    // The loop stops when either string ends; they match only if both end there, so "hd:" differs
    // from "hd:x".
    return *a == *b;
}

} // namespace

// Picks the device in one of three ways: "dvd:/a" names it up to and including the colon, "/a"
// takes the device of the first search location, and "a" goes to the null device. The name is
// compared with GetName, which therefore has to contain the colon.
FILEDEVICE *FILE_nametodevice(const char *path)
{
    FILESYSINFO *info = gpFileSysInfo;
    if (!info)
        return nullptr;
    const char *text = path ? path : "";
    char name[kDeviceNameSize] = {};
    const char *colon = strchr(text, ':');
    if (colon)
    {
        size_t n = static_cast<size_t>(colon - text) + 1;
        if (n >= sizeof(name))
            return nullptr;
        memcpy(name, text, n);
    }
    else if (text[0] == '/' || text[0] == '\\')
    {
        ScopedLock lock(info->SearchPathMutex);
        const char *first = info->psearchpaths[0] ? info->psearchpaths[0] : "";
        const char *firstColon = strchr(first, ':');
        if (!firstColon || static_cast<size_t>(firstColon - first) + 1 >= sizeof(name))
            return nullptr;
        memcpy(name, first, static_cast<size_t>(firstColon - first) + 1);
    }
    else
    {
        FILEDEVICE *null = &info->DeviceMemory[kNullDevice];
        return null->drv ? null : nullptr;
    }
    ScopedLock lock(info->DevicesMutex);
    for (FILEDEVICE *d = info->AllocatedDevices.head; d; d = d->next)
    {
        if (SameNameNoCase(name, d->drv->GetName()))
            return d;
    }
    return nullptr;
}

// --- Submitting ---

int FILESYS_exists(const char *path, int priority, void *userdata)
{
    FILEDEVICE *d = FILE_nametodevice(path);
    ExistOperation *op = NewOp<ExistOperation>(d, priority, userdata, "exists");
    return op ? SubmitPath(op, d, path) : 0;
}

int FILESYS_open(const char *path, unsigned flags, int priority, void *userdata)
{
    FILEDEVICE *d = FILE_nametodevice(path);
    OpenOperation *op = NewOp<OpenOperation>(d, priority, userdata, "open");
    if (!op)
        return 0;
    op->value = flags;
    return SubmitPath(op, d, path);
}

int FILESYS_close(int handle, int priority, void *userdata)
{
    return SubmitHandleOp<CloseOperation>(handle, priority, userdata, "close", 0, 0, nullptr);
}

int FILESYS_read(int handle, int offset, void *buffer, int bytes, int priority, void *userdata)
{
    // No slice limit here: when the driver names no optimal size, more urgent operations wait
    // until the whole piece is read, unlike with FILESYS_readlarge.
    return SubmitHandleOp<ReadOperation>(handle, priority, userdata, "read",
                                         static_cast<uint64_t>(static_cast<int64_t>(offset)), bytes, buffer);
}

int FILESYS_readlarge(int handle, uint64_t offset, void *buffer, uint64_t bytes, int priority, void *userdata)
{
    return SubmitHandleOp<ReadLargeOperation>(handle, priority, userdata, "readlarge", offset,
                                              static_cast<int64_t>(bytes), buffer);
}

int FILESYS_write(int handle, int offset, const void *buffer, int bytes, int priority, void *userdata)
{
    return SubmitHandleOp<WriteOperation>(handle, priority, userdata, "write",
                                          static_cast<uint64_t>(static_cast<int64_t>(offset)), bytes, buffer);
}

int FILESYS_size(int handle, int priority, void *userdata)
{
    return SubmitHandleOp<SizeOperation>(handle, priority, userdata, "size", 0, 0, nullptr);
}

// --- Observing and collecting ---

int FILESYS_opstatus(int id)
{
    FILEDEVICE *d = DeviceOfId(id);
    if (!d || !d->running.load())
        return FILEOP_UNKNOWN;
    ScopedLock lock(d->mutex);
    Where where;
    FILEOPERATION *op = Find(d, id, &where);
    switch (where)
    {
        case Where::Running:
        case Where::Pending:
            return FILEOP_NOTFINISHED;
        case Where::Completed:
            return Result(op);
        default:
            return FILEOP_UNKNOWN;
    }
}

// Blocks until the operation has ended and returns its status, but does not collect it. The main
// thread does not simply sleep: it runs SYNCTASK_run between looks so that the tasks go on. Other
// threads sleep on attention, one signal shared by the waiters of the device.
int FILESYS_waitop(int id)
{
    FILEDEVICE *d = DeviceOfId(id);
    if (!d || !d->running.load())
        return FILEOP_UNKNOWN;
    // Stepped, whether the first look finds the operation done, and so whether the tasks below
    // run, must not follow the host's speed.
    if (THREAD_iscurrent(THREAD_MAIN))
        THREAD_settle();
    for (;;)
    {
        int status = FILESYS_opstatus(id);
        if (status != FILEOP_NOTFINISHED)
            return status;
        if (THREAD_iscurrent(THREAD_MAIN))
        {
            SYNCTASK_run();
            // Stepped, an operation the device threads finish by themselves takes no game time:
            // otherwise whether this sleep moves the clock would follow the host's load, and a
            // run and its replay would drift apart by a frame.
            THREAD_settle();
            if (FILESYS_opstatus(id) != FILEOP_NOTFINISHED)
                continue;
            THREAD_yield(1);
            continue;
        }
        d->waiters.fetch_add(1);
        // Counted before the second look: a waiter woken by both completions hands the wake-up on
        // only to waiters it can count, so one still between its look and its count would sleep on.
        if (FILESYS_opstatus(id) != FILEOP_NOTFINISHED)
        {
            d->waiters.fetch_sub(1);
            continue;
        }
        SIGNAL_wait(&d->attention);
        int others = d->waiters.fetch_sub(1) - 1;
        // A signal holds one wake-up: with other waiters it is handed on, or a completion that
        // one of them waits for could be taken here and lost.
        if (others > 0)
        {
            SIGNAL_set(&d->attention);
            // Gives another waiter the chance to take the signal just set; this thread might
            // otherwise take it back at once.
            if (FILESYS_opstatus(id) == FILEOP_NOTFINISHED)
                THREAD_yield(1);
        }
    }
}

int64_t FILESYS_completeop64(int id)
{
    FILEDEVICE *d = DeviceOfId(id);
    FILEOPERATION *op = nullptr;
    if (d && d->running.load())
    {
        // Taking the operation out of the list under the lock makes this thread its only owner, so
        // two threads with the same id cannot both complete it. Complete then runs without the
        // lock, as it may free memory or close a file.
        ScopedLock lock(d->mutex);
        Where where;
        op = Find(d, id, &where);
        if (where == Where::Completed)
            d->completed.Remove(op);
        else
            op = nullptr;
    }
    if (!op)
    {
        PRINT_string(PRINT_ALERT, "FILESYS_completeop: operation %08x is unknown or not finished\n",
                     static_cast<unsigned>(id));
        return 0;
    }
    int64_t result = op->Complete();
    op->id = 0;
    ReleaseOp(op);
    return result;
}

int FILESYS_completeop(int id)
{
    return static_cast<int>(FILESYS_completeop64(id));
}

void FILESYS_callbackop(int id, FILESYS_CALLBACK callback)
{
    // The device's mutex settles the race with Finish, which reads the callback under it: either
    // the operation has not ended and Finish will call the new callback, or it has, and the call
    // is made here, on the calling thread and with the mutex held.
    FILEDEVICE *d = DeviceOfId(id);
    if (d && d->running.load())
    {
        ScopedLock lock(d->mutex);
        Where where;
        FILEOPERATION *op = Find(d, id, &where);
        if (where == Where::Running || where == Where::Pending)
        {
            op->callback = callback;
            return;
        }
        if (where == Where::Completed)
        {
            callback(id, Result(op), op->userdata);
            return;
        }
    }
    PRINT_string(PRINT_ALERT, "FILESYS_callbackop: operation %08x is unknown\n", static_cast<unsigned>(id));
}

void FILESYS_priorityop(int id, int priority)
{
    FILEDEVICE *d = DeviceOfId(id);
    if (!d || !d->running.load())
        return;
    ScopedLock lock(d->mutex);
    Where where;
    FILEOPERATION *op = Find(d, id, &where);
    // An operation that runs or has ended keeps its priority, and so does a read that Find reports
    // as running between its passes.
    if (where != Where::Pending)
        return;
    // Out first, then the new priority, then in again: a change in place would leave the list
    // unsorted. AddToQueue locks d->mutex once more, so this too needs a mutex that its owner may
    // lock again.
    d->pending.Remove(op);
    op->priority = static_cast<unsigned char>(priority);
    op->AddToQueue(d);
}

int FILESYS_atomic(int (*fn)(int priority, void *data), FILEDEVICE *device, int priority, void *data)
{
    if (!gpFileSysInfo || !device || !iStartDevice(device))
    {
        PRINT_string(PRINT_ALERT, "FILESYS_atomic: no running device\n");
        return 0;
    }
    ScopedLock atomic(device->atomic);
    int before;
    {
        ScopedLock lock(device->mutex);
        before = device->minpriority;
        device->minpriority = priority;
    }
    // Operations that fn waits for on this device need a priority number no greater than the one
    // given, or TakeNext holds them back and the wait does not end.
    int result = fn(priority, data);
    {
        ScopedLock lock(device->mutex);
        device->minpriority = before;
    }
    // The thread may be asleep over operations that were held back; without this wake-up they
    // would stay queued until something else sets the signal.
    SIGNAL_set(&device->signal);
    return result;
}

// --- Devices and search path ---

namespace TernFile
{

int AddDevice(DeviceDriver *driver)
{
    FILESYSINFO *info = gpFileSysInfo;
    if (!info || !driver)
        return -1;
    ScopedLock lock(info->DevicesMutex);
    FILEDEVICE *d = info->FreeDevices.PopFront();
    if (!d)
    {
        PRINT_string(PRINT_ALERT, "AddDevice: all %d devices in use, %s refused\n", info->opts.MaxDevices,
                     driver->GetName());
        return -1;
    }
    // The record may have served a removed device, so it is built anew and no flag, list or count
    // of the former one is left.
    d->~FILEDEVICE();
    new (d) FILEDEVICE{};
    d->mutex.Create();
    d->atomic.Create();
    d->drvmutex.Create();
    SIGNAL_create(&d->signal);
    SIGNAL_create(&d->attention);
    d->minpriority = FPRI_LOWEST;
    d->drv = driver;
    info->AllocatedDevices.PushBack(d);
    return DeviceIndex(d);
}

void RemoveDevice(unsigned index)
{
    FILESYSINFO *info = gpFileSysInfo;
    if (!info || index >= static_cast<unsigned>(info->opts.MaxDevices))
        return;
    FILEDEVICE *d = &info->DeviceMemory[index];
    if (!d->drv)
        return;
    {
        // Out of the list first, so that FILE_nametodevice no longer finds the device while its
        // thread stops.
        ScopedLock lock(info->DevicesMutex);
        info->AllocatedDevices.Remove(d);
    }
    if (d->running.load())
    {
        // Set before the signal, or the thread could wake, see nothing to do and sleep again.
        d->terminate = 1;
        SIGNAL_set(&d->signal);
        while (d->running.load())
            THREAD_yield(0);
        // The thread record lives here: the thread must have left its function too.
        while (!THREAD_testexit(&d->deviceThread))
            THREAD_yield(0);
        SIGNAL_destroy(&d->signal);
        // Waiters see the device stopped once woken; the signal is destroyed after they left.
        do
        {
            SIGNAL_set(&d->attention);
            THREAD_yield(0);
        } while (d->waiters.load() > 0);
        SIGNAL_destroy(&d->attention);
        iFileFree(d->pThreadStack, static_cast<unsigned>(info->opts.ThreadStackSize));
        d->pThreadStack = nullptr;
        d->mutex.Destroy();
        d->atomic.Destroy();
        // Comes after the thread is gone, so the driver is not restored under an operation that
        // still uses it. A device that never started had no Init and gets no Restore.
        d->drv->Restore();
    }
    d->drv = nullptr;
    ScopedLock lock(info->DevicesMutex);
    info->FreeDevices.PushFront(d);
}

void SetSearchPath(const char *text)
{
    FILESYSINFO *info = gpFileSysInfo;
    if (!info)
        return;
    const char *t = text ? text : "";
    size_t len = strlen(t);
    size_t capacity = static_cast<size_t>(info->opts.nSearchPathLength);
    // Refused as a whole, which leaves the old search path in force. The text needs one character
    // less than capacity for its closing zero.
    if (len >= capacity)
    {
        PRINT_string(PRINT_ALERT, "SetSearchPath: %d characters do not fit in %d, refused\n", static_cast<int>(len),
                     static_cast<int>(capacity - 1));
        return;
    }
    ScopedLock lock(info->SearchPathMutex);
    memset(info->searchpath, 0, capacity);
    memset(info->psearchpaths, 0, sizeof(char *) * static_cast<size_t>(info->opts.nSearchLocs));
    memcpy(info->searchpath, t, len);
    int count = 0;
    info->psearchpaths[count++] = info->searchpath;
    // A ';' becomes a zero and the next entry starts after it: "dvd:;hd:/data/" gives "dvd:" and
    // "hd:/data/", which the loop below cuts to "hd:/data". Entries beyond nSearchLocs get no
    // pointer and are ignored.
    for (char *c = info->searchpath; *c; ++c)
    {
        if (*c != ';')
            continue;
        *c = 0;
        if (count < info->opts.nSearchLocs)
            info->psearchpaths[count++] = c + 1;
    }
    for (int k = 0; k < count; ++k)
    {
        size_t n = strlen(info->psearchpaths[k]);
        if (n > 0 && (info->psearchpaths[k][n - 1] == '/' || info->psearchpaths[k][n - 1] == '\\'))
            info->psearchpaths[k][n - 1] = 0;
    }
}

void AddSearchLocation(const char *location, bool front)
{
    FILESYSINFO *info = gpFileSysInfo;
    if (!info)
        return;
    std::string joined;
    {
        ScopedLock lock(info->SearchPathMutex);
        for (int k = 0; k < info->opts.nSearchLocs && info->psearchpaths[k]; ++k)
        {
            if (k > 0)
                joined += ';';
            joined += info->psearchpaths[k];
        }
    }
    std::string added = location ? location : "";
    // "dvd:" with "hd:/mods" added in front gives "hd:/mods;dvd:", which SetSearchPath splits
    // afresh. When the list is already full, a location added at the end gets no entry, and one
    // added in front pushes out the last.
    std::string text = front ? added + ";" + joined : joined + ";" + added;
    SetSearchPath(text.c_str());
}

bool GetInfoFastByName(const char *path, unsigned flags, uint64_t &location, uint64_t &size)
{
    location = 0;
    size = 0;
    // Opens the file on the calling thread without an operation, so it does not wait its turn in
    // the queue; drvmutex keeps it apart from the command thread, and it can still block while
    // that thread is inside Exec.
    FILEDEVICE *d = FILE_nametodevice(path);
    FILESYSHANDLE *h = nullptr;
    if (!d || iOpenFileSysHandle(path ? path : "", flags | FOPEN_QUERY | FOPEN_READONLY, d, &h) == -1)
        return false;
    if (!h)
        return true; // an existence test: found, nothing to read
    GetInfoFastByHandle(HandleValue(h), location, size);
    iCloseFileSysHandle(h);
    return true;
}

void GetInfoFastByHandle(int handle, uint64_t &location, uint64_t &size)
{
    FILESYSHANDLE *h = HandleOf(handle);
    if (!h)
    {
        location = 0;
        size = 0;
        return;
    }
    ScopedLock lock(h->dev->drvmutex);
    location = h->dev->drv->QueryLocation(h->hFile);
    size = h->length;
}

} // namespace TernFile
