/*
 * Serves file reads from memory images or the file system, and buffers writes. Opening a file for
 * reading only finds its size; the first read that needs the file system opens the handle, which
 * then goes into a small cache shared by later opens of the same name. Such a read is an entry
 * that moves from the pending to the completed list when the file system reports back, on whatever
 * thread that happens. Its callback runs later, when bServiceFileSystem is called, directly or
 * through the polling waits, so a caller that never polls never sees its reads finish.
 */
#include "data/bfile.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "core/file_sync.h"
#include "core/filesys.h"
#include "core/mutex.h"
#include "core/platform.h"
#include "core/systask.h"
#include "core/threads.h"
#include "data/big_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

// Held for every change to the pending and completed lists and their counts, since file-system
// completions and the servicing thread both touch them. It is not held while a file-system call is
// issued or a user callback runs.
TernSystem::Mutex bFileMutex;
bTList<bFile> bFileList;
int bFileNumInstances = 0;
bTList<CachedTernFileHandle> CachedTernFileHandle::HandleList;
int CachedTernFileHandle::NumInstances = 0;
bTList<bFileCallbackEntry> bFile::PendingCallbackList;
bTList<bFileCallbackEntry> bFile::CompletedCallbackList;
int bFile::TotalNumPendingCallbacks = 0;

namespace
{

// The console's slots are 64 bytes; here the records hold native pointers, so a slot is as large
// as the largest of the three.
constexpr int kFileSlotSize =
    static_cast<int>(std::max({sizeof(bFile), sizeof(bFileCallbackEntry), sizeof(CachedTernFileHandle)}));

SlotPool *bFileSlotPool = nullptr;
MemoryFile *MemoryFileListHead = nullptr; // registration order, linked through Next

// Scope guard for bFileMutex, so that early returns, such as the one in HandleCompletedCallbacks,
// release it too.
class FileLock
{
  public:
    FileLock() { bFileMutex.Lock(); }
    ~FileLock() { bFileMutex.Unlock(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
};

// Append mode creates without overwriting; OpenLowLevel refines this by first testing whether the
// file exists.
unsigned GetTernFileOpenFlags(bFileOpenMode mode)
{
    switch (mode)
    {
        case BOPEN_MODE_APPEND:
            return FOPEN_CREATE;
        case BOPEN_MODE_WRITE:
            return FOPEN_CREATE | FOPEN_OVERWRITE;
        default:
            return FOPEN_READONLY;
    }
}

CachedTernFileHandle *FindCachedHandle(const char *filename)
{
    auto &list = CachedTernFileHandle::HandleList;
    for (CachedTernFileHandle *c = list.GetHead(); !list.EndOfList(c); c = c->GetNext())
    {
        if (bStrCmp(c->Filename, filename) == 0)
            return c;
    }
    return nullptr;
}

// Callers pass only handles with NumReferences at 0; a bFile still pointing at the record would be
// left with freed memory and a closed handle.
void DestroyCachedHandle(CachedTernFileHandle *c)
{
    CachedTernFileHandle::HandleList.Remove(c);
    --CachedTernFileHandle::NumInstances;
    AsyncCloseFile(c->FileHandle);
    bFreeSharedString(c->Filename);
    c->~CachedTernFileHandle();
    bFree(bFileSlotPool, c);
}

// Nobody waits for an asynchronous close, so the operation is completed here and its result
// dropped.
void AsyncCloseDone(int id, int, void *)
{
    FILESYS_completeop(id);
}

// Issues the read of an entry that has a handle; an issue the file system refuses completes the
// entry as failed.
void IssueRead(bFileCallbackEntry *entry, int handle)
{
    int id = FILESYS_read(handle, entry->Position, entry->Buf, entry->NumBytes, FPRI_NORMAL, entry);
    if (id != 0)
    {
        FILESYS_callbackop(id, bFile::CallbackFunctionRead);
        return;
    }
    // The entry takes the same path as a finished read. NumBytes is never negative, so a Result of
    // -1 differs from it and HandleCompletedCallbacks counts an error.
    FileLock lock;
    entry->Result = -1;
    bFile::PendingCallbackList.Remove(entry);
    bFile::CompletedCallbackList.AddTail(entry);
}

} // namespace

// --- Set-up ---

void bInitFileSystem()
{
    // bOpen calls this on each open, so every call after the first successful one must do nothing.
    if (bFileSlotPool)
        return;
    bFileMutex.Create();
    bFileSlotPool = bNewSlotPool(kFileSlotSize, BFILE_NUM_SLOTS, "bFile System", MAIN_MEMORY_POOL);
}

// --- Names ---

unsigned int bFileGetFilenameHash(const char *filename)
{
    // Copied in pieces so that a long name never overruns the copy; continuing the hash over
    // the pieces gives the hash of the whole converted name.
    constexpr int kPiece = 163;
    char copy[kPiece + 1];
    unsigned int hash = bStringHash("");
    // A null name hashes like an empty one.
    const char *p = filename ? filename : "";
    while (*p)
    {
        int n = 0;
        for (; n < kPiece && p[n]; ++n)
        {
            // Upper case and backslashes make spellings equal: "data/x.bin" and "DATA\X.BIN" give
            // the same hash.
            char c = p[n];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (c == '/')
                c = '\\';
            copy[n] = c;
        }
        copy[n] = 0;
        // The hash so far seeds the next piece: a name of 200 characters is hashed as 163 and then
        // 37.
        hash = bStringHash(copy, static_cast<int>(hash));
        p += n;
    }
    return hash;
}

// --- Memory files ---

bool AddMemoryFile(void *image, int imageSize)
{
    MemoryFile *m = static_cast<MemoryFile *>(image);
    if (!m || imageSize < MEMORY_FILE_HEADER_SIZE)
    {
        bReleasePrintf("AddMemoryFile: image of %d bytes has no header\n", imageSize);
        return false;
    }
    // Converted in a local copy, because the image must stay unchanged until every check has
    // passed.
    int32_t count = m->NumFileEntries;
    bPlatEndianSwap(reinterpret_cast<int *>(&count));
    // The table size is computed in 64 bits, so a large count cannot wrap around and pass the
    // test.
    if (count < 0 || count > MEMORY_FILE_MAX_ENTRIES ||
        MEMORY_FILE_HEADER_SIZE + int64_t(count) * int64_t(sizeof(MemoryFileEntry)) > imageSize)
    {
        bReleasePrintf("AddMemoryFile: %d entries at byte 12 do not fit in %d bytes\n", count, imageSize);
        return false;
    }
    // Checked on copies first, so that a refused image is left as it came.
    for (int i = 0; i < count; ++i)
    {
        MemoryFileEntry e = m->FileEntries[i];
        bPlatEndianSwap(reinterpret_cast<int *>(&e.Offset));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.FileSize));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.MemorySize));
        // The sum is widened as well: an offset and a size of 2,000,000,000 each would overflow an
        // int. FileSize is not held against the image, which may contain only the head of a file.
        if (e.Offset < 0 || e.MemorySize < 0 || e.FileSize < 0 || int64_t(e.Offset) + e.MemorySize > imageSize)
        {
            bReleasePrintf("AddMemoryFile: entry %d at byte %d lies outside the image of %d bytes\n", i,
                           MEMORY_FILE_HEADER_SIZE + i * static_cast<int>(sizeof(MemoryFileEntry)), imageSize);
            return false;
        }
    }
    // From here on the image is converted in place and linked into the list, so the same image
    // must not be added again while registered.
    bPlatEndianSwap(&m->Magic);
    m->NumFileEntries = count;
    for (int i = 0; i < count; ++i)
    {
        MemoryFileEntry &e = m->FileEntries[i];
        bPlatEndianSwap(&e.Hash);
        bPlatEndianSwap(reinterpret_cast<int *>(&e.Offset));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.FileSize));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.MemorySize));
        // Data points into the image itself, so the caller must keep the image at this address
        // until RemoveMemoryFile has unlinked it.
        e.Data = static_cast<unsigned char *>(image) + e.Offset;
    }
    m->Next = nullptr;
    m->Prev = nullptr;
    if (!MemoryFileListHead)
    {
        MemoryFileListHead = m;
        return true;
    }
    // Appending at the tail lets the image registered first win when two contain the same name.
    MemoryFile *tail = MemoryFileListHead;
    while (tail->Next)
        tail = tail->Next;
    tail->Next = m;
    m->Prev = tail;
    return true;
}

// Only unlinks the image; its memory stays with the caller. An image that is not in the list is
// ignored.
void RemoveMemoryFile(void *image)
{
    for (MemoryFile *m = MemoryFileListHead; m; m = m->Next)
    {
        if (m != image)
            continue;
        if (m->Prev)
            m->Prev->Next = m->Next.Get();
        else
            MemoryFileListHead = m->Next;
        if (m->Next)
            m->Next->Prev = m->Prev.Get();
        m->Next = nullptr;
        m->Prev = nullptr;
        return;
    }
}

MemoryFileEntry *FindMemoryFileEntry(const char *filename)
{
    if (!MemoryFileListHead)
        return nullptr;
    // Entries are matched by hash alone, with no name to compare, so two names with equal hashes
    // count as the same file.
    unsigned int hash = bFileGetFilenameHash(filename);
    for (MemoryFile *m = MemoryFileListHead; m; m = m->Next)
    {
        for (int i = 0; i < m->NumFileEntries; ++i)
        {
            if (m->FileEntries[i].Hash == hash)
                return &m->FileEntries[i];
        }
    }
    return nullptr;
}

// --- Handle cache ---

void bFileFlushCachedFiles()
{
    auto &list = CachedTernFileHandle::HandleList;
    for (CachedTernFileHandle *c = list.GetHead(); !list.EndOfList(c);)
    {
        // The successor is fetched first, because destroying c takes it out of the list and frees
        // its slot.
        CachedTernFileHandle *next = c->GetNext();
        if (c->NumReferences == 0)
            DestroyCachedHandle(c);
        c = next;
    }
}

void bFileFlushCacheFile(const char *filename)
{
    CachedTernFileHandle *c = FindCachedHandle(filename);
    // A handle still in use is left in the cache; its readers depend on it.
    if (c && c->NumReferences == 0)
        DestroyCachedHandle(c);
}

// Queues the close without waiting for it, so completions such as CallbackFunctionRead can call it
// too.
void AsyncCloseFile(int handle)
{
    int id = FILESYS_close(handle, FPRI_NORMAL, nullptr);
    if (id != 0)
        FILESYS_callbackop(id, AsyncCloseDone);
}

// Hands the file's open handle to the cache. Once pCachedTernFileHandle is set, the destructor
// drops a reference instead of closing the handle.
void bFile::MaybeAddCachedHandle()
{
    // A file opened for reading has no handle before its first read, so this does nothing in the
    // constructor then and is tried again after each completed read.
    if (OpenMode != BOPEN_MODE_READONLY || FileHandle == 0 || pCachedTernFileHandle || FileSize < 0)
        return;
    auto &list = CachedTernFileHandle::HandleList;
    // Makes room for one more handle. Reused handles move to the tail, so the first unreferenced
    // one from the head is the least recently used. If all are in use the loop stops and the cache
    // grows past its limit.
    while (CachedTernFileHandle::NumInstances > BFILE_NUM_CACHED_HANDLES - 1)
    {
        CachedTernFileHandle *victim = nullptr;
        for (CachedTernFileHandle *c = list.GetHead(); !list.EndOfList(c); c = c->GetNext())
        {
            if (c->NumReferences == 0)
            {
                victim = c;
                break;
            }
        }
        if (!victim)
            break;
        DestroyCachedHandle(victim);
    }
    void *slot = bOMalloc(bFileSlotPool);
    if (!slot)
        return; // the file keeps its own handle and closes it itself
    CachedTernFileHandle *c = new (slot) CachedTernFileHandle{};
    c->NumReferences = 1;
    c->FileHandle = FileHandle;
    c->FileSize = FileSize;
    c->Filename = bAllocateSharedString(Filename);
    list.AddTail(c);
    ++CachedTernFileHandle::NumInstances;
    pCachedTernFileHandle = c;
}

// --- bFile ---

bFile::bFile(const char *filename, bFileOpenMode mode)
    : OpenMode(mode), FileSize(-1), Position(0), FileHandle(0), pCachedTernFileHandle(nullptr), CloseAfterCallbacks(0),
      NumPendingCallbacks(0), Filename(bAllocateSharedString(filename)), WriteBufferPos(0), WriteBufferNumBytes(0),
      WriteBufferSize(0), WriteBuffer(nullptr), NumReadErrors(0)
{
    bFileList.AddTail(this);
    ++bFileNumInstances;
    // FileSize is still -1 here, which bOpen takes as not found.
    if (!Filename)
        return; // no room for the name: the file stays unfound
    if (mode == BOPEN_MODE_WRITE || mode == BOPEN_MODE_APPEND)
    {
        // An idle cached handle holds the size from before this write, so it is dropped rather
        // than given to a later reader.
        bFileFlushCacheFile(Filename);
        WriteBuffer = static_cast<unsigned char *>(bMalloc(BFILE_WRITE_BUFFER_SIZE, MAIN_MEMORY_POOL));
        // A size of 0 makes Write send everything straight to the file, so a failed allocation
        // costs only speed.
        WriteBufferSize = WriteBuffer ? BFILE_WRITE_BUFFER_SIZE : 0;
    }
    CachedTernFileHandle *cached = FindCachedHandle(Filename);
    if (cached)
    {
        // Moving the handle to the tail marks it as recently used for the eviction in
        // MaybeAddCachedHandle.
        CachedTernFileHandle::HandleList.Remove(cached);
        CachedTernFileHandle::HandleList.AddTail(cached);
        if (mode == BOPEN_MODE_READONLY)
        {
            ++cached->NumReferences;
            FileHandle = cached->FileHandle;
            FileSize = cached->FileSize;
            pCachedTernFileHandle = cached;
            return;
        }
    }
    if (MemoryFileEntry *entry = FindMemoryFileEntry(Filename))
    {
        // No handle is opened: ReadAsync looks the entry up again and copies from the image.
        FileSize = entry->FileSize;
        return;
    }
    OpenLowLevel();
    if (FileSize >= 0)
    {
        if (mode == BOPEN_MODE_APPEND)
            Position = FileSize;
        MaybeAddCachedHandle();
    }
}

void bFile::OpenLowLevel()
{
    // Only the size is asked for; FileHandle stays 0 until ReadAsync opens the file. Sizes beyond
    // an int are cut to 0x7FFFFFFF.
    if (OpenMode == BOPEN_MODE_READONLY)
    {
        uint64_t location, size;
        if (TernFile::GetInfoFastByName(Filename, FOPEN_READONLY, location, size))
            FileSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
        return;
    }
    unsigned flags = GetTernFileOpenFlags(OpenMode);
    if (OpenMode == BOPEN_MODE_APPEND)
    {
        // A trial open for reading tells whether the file exists: an existing one is opened with
        // no flags, a new one with FOPEN_CREATE.
        int existing = FILESYS_opensync(Filename, FOPEN_READONLY, FPRI_NORMAL);
        if (existing != 0)
        {
            FILESYS_closesync(existing, FPRI_NORMAL);
            flags = 0;
        }
        else
        {
            flags = FOPEN_CREATE;
        }
    }
    int id = FILESYS_open(Filename, flags, FPRI_NORMAL, nullptr);
    // When an open or size request is refused, FileSize stays -1 and bOpen reports failure.
    if (id == 0)
        return;
    FILESYS_waitop(id);
    FileHandle = FILESYS_completeop(id);
    if (FileHandle == 0)
        return;
    int sizeId = FILESYS_size(FileHandle, FPRI_NORMAL, nullptr);
    if (sizeId == 0)
        return;
    FILESYS_waitop(sizeId);
    FileSize = FILESYS_completeop(sizeId);
}

bFile::~bFile()
{
    if (WriteBuffer)
    {
        // Flushing comes first, because the buffered bytes still need the handle that is released
        // below.
        FlushWriteBuffer();
        bFree(WriteBuffer);
        WriteBuffer = nullptr;
    }
    bFileList.Remove(this);
    --bFileNumInstances;
    // A cached handle stays open for the next reader; only a handle the file owns alone is closed.
    if (pCachedTernFileHandle)
        --pCachedTernFileHandle->NumReferences;
    else if (FileHandle != 0)
        AsyncCloseFile(FileHandle);
    bFreeSharedString(Filename);
}

int bFile::ReadMemoryFile(MemoryFileEntry *entry, void *buf, int numBytes, void (*callback)(void *), void *param)
{
    // ReadAsync calls this only while Position is below MemorySize, so something is present. With
    // 1000 bytes in the image, Position 900 and a request for 300, 100 bytes are copied and 200
    // filled.
    int present = entry->MemorySize - Position;
    if (numBytes > present)
    {
        // The image holds only the head of this file; the tail reads as filler, deliberately,
        // as the images' makers cut large files short.
        memset(static_cast<unsigned char *>(buf) + present, BFILE_MISSING_MEMORY_BYTE,
               static_cast<size_t>(numBytes - present));
        numBytes = present;
    }
    memcpy(buf, entry->Data + Position, static_cast<size_t>(numBytes));
    Position += numBytes;
    // The callback runs inside the read call itself; no entry is queued and nothing becomes
    // pending.
    if (callback)
        callback(param);
    return numBytes;
}

int bFile::ReadAsync(void *buf, int numBytes, void (*callback)(void *), void *param)
{
    // Clamped to what is left of the file: at 900 of 1000 a request for 300 becomes 100, and past
    // the end it becomes 0.
    numBytes = std::max(0, std::min(numBytes, FileSize - Position));
    MemoryFileEntry *entry = FindMemoryFileEntry(Filename);
    if (entry && Position < entry->MemorySize)
        return ReadMemoryFile(entry, buf, numBytes, callback, param);
    void *slot = bOMalloc(bFileSlotPool);
    if (!slot)
    {
        bReleasePrintf("bFile: no read record free for %s\n", Filename);
        ++NumReadErrors;
        return -1;
    }
    bFileCallbackEntry *e = new (slot) bFileCallbackEntry{};
    e->File = this;
    e->Buf = buf;
    // The entry records its own position, so a later seek or read does not disturb this one.
    e->Position = Position;
    e->NumBytes = numBytes;
    e->Callback = callback;
    e->CallbackParam = param;
    int handle;
    {
        FileLock lock;
        // Listed and counted before the request is issued, since the completion may run on another
        // thread before the issuing call returns.
        PendingCallbackList.AddTail(e);
        ++NumPendingCallbacks;
        ++TotalNumPendingCallbacks;
        handle = FileHandle;
    }
    // Advances at issue rather than at completion, so reads issued back to back cover consecutive
    // ranges.
    Position += numBytes;
    // Issued outside bFileMutex: the core library's completions take the device's lock first and
    // then bFileMutex, so taking them the other way round could deadlock.
    if (handle != 0)
    {
        IssueRead(e, handle);
        return numBytes;
    }
    // No handle yet, so the read waits for an open. Several reads issued before the first open
    // finishes each start their own.
    int id = FILESYS_open(Filename, GetTernFileOpenFlags(OpenMode), FPRI_NORMAL, e);
    if (id != 0)
    {
        FILESYS_callbackop(id, CallbackFunctionOpen);
        return numBytes;
    }
    // A refused open still completes the entry, so the callback runs and the pending count comes
    // back down.
    FileLock lock;
    e->Result = -1;
    PendingCallbackList.Remove(e);
    CompletedCallbackList.AddTail(e);
    return numBytes;
}

void bFile::CallbackFunctionOpen(int id, int, void *userdata)
{
    bFileCallbackEntry *e = static_cast<bFileCallbackEntry *>(userdata);
    int handle = FILESYS_completeop(id);
    if (handle == 0)
    {
        FileLock lock;
        e->Result = -1;
        PendingCallbackList.Remove(e);
        CompletedCallbackList.AddTail(e);
        return;
    }
    {
        FileLock lock;
        // If another read's open finished first, its handle stays the file's, and this one serves
        // a single read and is closed after it.
        if (e->File->FileHandle != 0)
            e->FileHandleToClose = handle;
        else
            e->File->FileHandle = handle;
    }
    IssueRead(e, handle);
}

void bFile::CallbackFunctionRead(int id, int, void *userdata)
{
    bFileCallbackEntry *e = static_cast<bFileCallbackEntry *>(userdata);
    int bytes = FILESYS_completeop(id);
    int toClose;
    {
        FileLock lock;
        e->Result = bytes;
        // Copied out under the lock: once the entry is on the completed list, the servicing thread
        // may free it.
        toClose = e->FileHandleToClose;
        e->FileHandleToClose = 0;
        PendingCallbackList.Remove(e);
        CompletedCallbackList.AddTail(e);
    }
    if (toClose != 0)
        AsyncCloseFile(toClose);
}

// Runs the callbacks of finished reads on the calling thread. The lock is taken anew for each
// entry and released before its callback, so a callback may issue further reads.
void bFile::HandleCompletedCallbacks()
{
    for (;;)
    {
        bFileCallbackEntry *e;
        {
            FileLock lock;
            if (CompletedCallbackList.IsEmpty())
                return;
            e = CompletedCallbackList.RemoveHead();
            // Counted down before the callback runs, so a callback that asks sees its own read as
            // done.
            --e->File->NumPendingCallbacks;
            --TotalNumPendingCallbacks;
        }
        bFile *file = e->File;
        // Catches failures and short reads alike; ReadAndWait detects them by the change in
        // NumReadErrors.
        if (e->Result != e->NumBytes)
        {
            ++file->NumReadErrors;
            bReleasePrintf("bFile: read of %d bytes at %d of %s gave %d\n", e->NumBytes, e->Position, file->Filename,
                           e->Result);
        }
        file->MaybeAddCachedHandle();
        // Decided before the callback, which may itself call bClose and destroy the file at once
        // when nothing is pending. After the callback the file is touched only if this is set.
        bool destroy = file->CloseAfterCallbacks && file->NumPendingCallbacks == 0;
        if (e->Callback)
            e->Callback(e->CallbackParam);
        e->~bFileCallbackEntry();
        bFree(bFileSlotPool, e);
        if (destroy)
        {
            file->~bFile();
            bFree(bFileSlotPool, file);
        }
    }
}

void bFile::FlushWriteBuffer()
{
    if (WriteBufferNumBytes > 0 && FileHandle != 0)
        FILESYS_writesync(FileHandle, WriteBufferPos, WriteBuffer, WriteBufferNumBytes, FPRI_NORMAL);
    WriteBufferNumBytes = 0;
    WriteBufferPos = Position;
}

void bFile::Write(const void *data, int numBytes)
{
    if (numBytes <= 0)
        return;
    // The buffer holds one unbroken run of bytes, so a write that does not continue it, as after a
    // seek, flushes first.
    if (WriteBufferNumBytes > 0 && WriteBufferPos + WriteBufferNumBytes != Position)
        FlushWriteBuffer();
    if (WriteBufferNumBytes + numBytes > WriteBufferSize)
        FlushWriteBuffer();
    // Data larger than the whole buffer goes straight out. The flush above has already emptied the
    // buffer, so the order of the bytes is kept.
    if (numBytes > WriteBufferSize)
    {
        if (FileHandle != 0)
            FILESYS_writesync(FileHandle, Position, data, numBytes, FPRI_NORMAL);
    }
    else
    {
        if (WriteBufferNumBytes == 0)
            WriteBufferPos = Position;
        memcpy(WriteBuffer + WriteBufferNumBytes, data, static_cast<size_t>(numBytes));
        WriteBufferNumBytes += numBytes;
    }
    Position += numBytes;
    // Rewriting earlier bytes leaves the size alone; only writing past the end raises it.
    if (FileSize < Position)
        FileSize = Position;
}

// --- The calls ---

bFile *bOpen(const char *filename, bFileOpenMode mode, int)
{
    bInitFileSystem();
    void *slot = bFileSlotPool ? bOMalloc(bFileSlotPool) : nullptr;
    if (!slot)
    {
        bReleasePrintf("bOpen: no file record free for %s\n", filename ? filename : "");
        return nullptr;
    }
    bFile *file = new (slot) bFile(filename, mode);
    // The constructor cannot return a failure, so a negative FileSize stands for a file that was
    // not found or opened.
    if (file->FileSize < 0)
    {
        file->~bFile();
        bFree(bFileSlotPool, file);
        return nullptr;
    }
    return file;
}

void bClose(bFile *file)
{
    if (!file)
        return;
    if (file->NumPendingCallbacks > 0)
    {
        // Pending entries still point at the file, so HandleCompletedCallbacks destroys it after
        // the last one. The caller must not use it after this call.
        file->CloseAfterCallbacks = 1;
        return;
    }
    file->~bFile();
    bFree(bFileSlotPool, file);
}

int bFileSize(bFile *file)
{
    return file && file->FileSize > 0 ? file->FileSize : 0;
}

// Gives -1 for a missing file, where the overload taking a bFile gives 0 for null.
int bFileSize(const char *filename)
{
    bFile *file = bOpen(filename, BOPEN_MODE_READONLY);
    if (!file)
        return -1;
    int size = file->FileSize;
    bClose(file);
    return size;
}

bool bFileExists(const char *filename)
{
    bFile *file = bOpen(filename, BOPEN_MODE_READONLY);
    // bClose accepts null, and afterwards the pointer is only compared, not followed.
    bClose(file);
    return file != nullptr;
}

void bReadAsync(bFile *file, void *buf, int numBytes, void (*callback)(void *), void *param)
{
    // When the file is null the request is dropped and the callback never runs.
    if (file && file->FileSize >= 0)
        file->ReadAsync(buf, numBytes, callback, param);
}

namespace
{
// Stepped, a transfer the device threads finish by themselves takes no game time: whether the
// sleep after it moved the clock would otherwise follow the host's load, and a run and its replay
// would show their frames a retrace apart.
bool DoneAfterSettling(bFile *file)
{
    if (bIsAsyncDone(file))
        return true;
    THREAD_settle();
    return bIsAsyncDone(file);
}

int ReadAndWait(bFile *file, void *buf, int numBytes, bool watchDisc)
{
    if (!file || file->FileSize < 0)
        return -1;
    // A read's result is not handed back directly, so failure shows as a rise in this count.
    // Earlier reads of the same file still pending are waited for as well, and their errors count
    // too.
    int errors = file->NumReadErrors;
    int issued = file->ReadAsync(buf, numBytes, nullptr, nullptr);
    if (issued < 0)
        return -1;
    while (!DoneAfterSettling(file))
    {
        // The handler drives the screens and pads itself, so only the main thread runs it.
        if (watchDisc && bIsMainThread())
            DVDErrorTaskWhileWaiting();
        bThreadYield(8);
    }
    return file->NumReadErrors == errors ? issued : -1;
}
} // namespace

int bRead(bFile *file, void *buf, int numBytes)
{
    // Unlike bGetFile, this wait does not run the disc-error handler.
    return ReadAndWait(file, buf, numBytes, false);
}

void bSeek(bFile *file, int offset, int origin)
{
    if (!file)
        return;
    switch (origin)
    {
        case BSEEK_FROM_START:
            file->Position = offset;
            break;
        case BSEEK_BACK_FROM_END:
            // The offset counts backwards: 100 on a file of 1000 bytes gives position 900.
            file->Position = file->FileSize - offset;
            break;
        case BSEEK_FORWARD:
            file->Position += offset;
            break;
        default:
            break;
    }
}

bool bIsAsyncDone(bFile *file)
{
    // Polling is what moves reads along: this call may run callbacks, including those of other
    // files. A null file asks about all files together.
    bServiceFileSystem();
    if (file)
        return file->NumPendingCallbacks == 0;
    FileLock lock;
    return bFile::TotalNumPendingCallbacks == 0;
}

void bWaitUntilAsyncDone(bFile *file)
{
    while (!DoneAfterSettling(file))
        bThreadYield(8);
}

void bWrite(bFile *file, const void *data, int numBytes)
{
    if (file)
        file->Write(data, numBytes);
}

int bFileReadErrors(bFile *file)
{
    return file ? file->NumReadErrors : 0;
}

void *bGetFile(const char *filename, int *size, int allocFlags)
{
    bFile *file = bOpen(filename, BOPEN_MODE_READONLY);
    if (!file)
        return nullptr;
    int bytes = bFileSize(file);
    if (size)
        *size = bytes;
    int flags = allocFlags;
    if (((flags >> ALLOC_ALIGNMENT_SHIFT) & ALLOC_FIELD_MASK) == 0)
        flags |= 0x2000; // 128-byte alignment in place of the 16-byte default
    // An empty file still gets one byte, so null always means failure. The caller owns the buffer.
    void *buffer = bMalloc(bytes > 0 ? bytes : 1, flags);
    if (!buffer)
    {
        bClose(file);
        return nullptr;
    }
    int read = ReadAndWait(file, buffer, bytes, true);
    bClose(file);
    if (read != bytes)
    {
        bReleasePrintf("bGetFile: %s could not be read\n", filename);
        bFree(buffer);
        return nullptr;
    }
    return buffer;
}

void bFPrintf(bFile *file, const char *format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    int n = bVSNPrintf(text, sizeof(text), format, args);
    va_end(args);
    if (!file)
    {
        bReleasePrintf("%s", text);
        return;
    }
    // Caps the length at 8191, the characters that fit before the terminator, in case the
    // formatter reports more than it stored.
    bWrite(file, text, std::min(n, static_cast<int>(sizeof(text)) - 1));
}

void bAppendToFile(const char *filename, const void *data, int numBytes)
{
    bFile *file = bOpen(filename, BOPEN_MODE_APPEND);
    if (!file)
        return;
    bWrite(file, data, numBytes);
    // Closing flushes the write buffer synchronously, so the data is handed over before this
    // returns.
    bClose(file);
}

void bServiceFileSystem()
{
    int pending;
    {
        // The lock covers only the count, because HandleCompletedCallbacks takes it again itself.
        FileLock lock;
        pending = bFile::TotalNumPendingCallbacks;
    }
    if (pending == 0)
        return;
    bSyncTaskRun();
    bFile::HandleCompletedCallbacks();
}

void bThreadYield(int ms)
{
    THREAD_yield(ms);
}

bool bIsMainThread()
{
    return THREAD_iscurrent(THREAD_MAIN);
}

void bSyncTaskRun()
{
    SYNCTASK_run();
}

bool bInitPlatterixDriver(const char *directoryName, const char *dataBaseName)
{
    PlatterixDriver *driver = PlatterixDriver::Create(directoryName, dataBaseName);
    // On failure neither the device nor the search location is registered.
    if (!driver)
        return false;
    TernFile::AddDevice(driver);
    TernFile::AddSearchLocation("platx:", true);
    return true;
}

void ServiceFileStats() {}

void bFileRunTimingTest() {}
