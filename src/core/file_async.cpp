/*
 * Runs each file load as a chain of file system callbacks over a fixed table of requests.
 * ASYNCFILE_load takes an entry from the free queue and submits the open; each callback then
 * collects its result and submits the next operation through chain, until finish sets fop to 0.
 * ASYNCFILE_release waits for that 0, hands out the buffer and puts the entry back. The table, the
 * free queue, the id counter and fop are shared between threads and guarded by mutex.
 */
#include "core/file_async.h"

#include "core/debug.h"
#include "core/filesys.h"
#include "core/filesys_internal.h"
#include "core/mutex.h"

#include <cstdint>

namespace
{

// An id keeps the table index in its low 8 bits, so 256 entries are the most it can address.
constexpr int kMaxRequests = 256;
constexpr int kOpenPriority = 100;
constexpr int kStepPriority = 99;
// loadaddr before the buffer exists: a buffer of the file's size is to be allocated.
unsigned char *const kAllocateOnSize = reinterpret_cast<unsigned char *>(1);

// One load. From ASYNCFILE_load until fop returns to 0 the callbacks work on the entry; after that
// it waits for the release that frees it.
struct REQUESTSTRUCTtag
{
    int id; // (counter | table index) while in use, the index alone while free
    REQUESTSTRUCTtag *nextreq;
    int bytesread;
    int releaseflag;
    int cancelflag; // no entry sets it
    // Either kAllocateOnSize, the allocated buffer, or null once the allocation has failed.
    unsigned char *loadaddr;
    int fop; // the file operation under way, 0 once the chain has finished (under mutex)
    int fhandle;
    int foffset;
    int readsize; // first the load flags, then the bytes still to read
    // Where the next slice goes. It moves forward with bytesread, so destaddr - bytesread stays
    // the start of the buffer.
    unsigned char *destaddr;
    unsigned bufsize; // host: the buffer's size, for freeing it
};

struct REQUESTQUEUE
{
    REQUESTSTRUCTtag *head;
    REQUESTSTRUCTtag *tail;
};

REQUESTSTRUCTtag *request = nullptr;
int numrequests = 0;
unsigned tablesize = 0;
REQUESTQUEUE freequeue = {};
unsigned requestidcounter = 0;
TernSystem::Mutex mutex;

// Holds mutex for the enclosing scope, so an early return unlocks it too.
class Locked
{
  public:
    Locked() { mutex.Lock(); }
    ~Locked() { mutex.Unlock(); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

unsigned AllocAttributes(unsigned flags)
{
    return ((flags & ASYNCFILE_ALLOC_BOTTOM) ? FILEALLOC_BOTTOM : 0) |
           ((flags & ASYNCFILE_ALLOC_ALIGN) ? FILEALLOC_ALIGN : 0);
}

// Under mutex.
void Append(REQUESTSTRUCTtag *r)
{
    // Entries join at the tail and leave at the head, so the one freed last is reused last.
    r->nextreq = nullptr;
    if (freequeue.tail)
        freequeue.tail->nextreq = r;
    else
        freequeue.head = r;
    freequeue.tail = r;
}

// Under mutex.
REQUESTSTRUCTtag *TakeHead()
{
    REQUESTSTRUCTtag *r = freequeue.head;
    if (r)
    {
        freequeue.head = r->nextreq;
        if (!freequeue.head)
            freequeue.tail = nullptr;
        r->nextreq = nullptr;
    }
    return r;
}

int Index(const REQUESTSTRUCTtag *r)
{
    return static_cast<int>(r - request);
}

int newrequestid(REQUESTSTRUCTtag *r)
{
    // Steps of 256 leave the low byte free for the index: the third load, on entry 2, gets 768 | 2
    // = 770. Skipping 0 after a wrap keeps each id at 256 or above, apart from the bare indices of
    // free entries and from the failure value 0.
    requestidcounter += 256;
    if (requestidcounter == 0)
        requestidcounter = 256;
    return static_cast<int>(requestidcounter | static_cast<unsigned>(Index(r)));
}

// Under mutex. Only an id of an entry in use, never a stale one of a reused entry.
REQUESTSTRUCTtag *locaterequest(int id)
{
    // The unsigned comparison lets through ids that have become negative as int, while a bare
    // index, which would match a free entry, is refused.
    if (!request || static_cast<unsigned>(id) < 256 || (id & 0xFF) >= numrequests)
        return nullptr;
    REQUESTSTRUCTtag *r = &request[id & 0xFF];
    return r->id == id ? r : nullptr;
}

// Under mutex.
void freerequest(REQUESTSTRUCTtag *r)
{
    // Without a cancel the buffer is left alone, because ASYNCFILE_release has handed it to the
    // caller.
    if (r->cancelflag && r->loadaddr != kAllocateOnSize && r->loadaddr)
        iFileFree(r->loadaddr, r->bufsize);
    // Going back to the bare index makes the old id stale, so locaterequest no longer finds it.
    r->id = Index(r);
    r->fop = 0;
    Append(r);
}

void finish(REQUESTSTRUCTtag *r)
{
    // Once fop is 0 and the lock is gone, a waiting release may free the entry, so callers must
    // not touch r after this.
    Locked lock;
    r->fop = 0;
    if (r->cancelflag && !r->releaseflag)
        freerequest(r);
}

void loadfilereadcallback(int id, int result, void *userdata);
void loadfilesizecallback(int id, int result, void *userdata);
void loadfileclosecallback(int id, int result, void *userdata);

// Stores the next operation and chains its step; a refused submission ends the chain.
void chain(REQUESTSTRUCTtag *r, int op, FILESYS_CALLBACK step)
{
    if (op == 0)
    {
        finish(r);
        return;
    }
    {
        // fop is stored before the step is attached: the step may store a later operation, which
        // this one must not overwrite.
        Locked lock;
        r->fop = op;
    }
    FILESYS_callbackop(op, step);
}

void closefile(REQUESTSTRUCTtag *r)
{
    // A refused close gives 0, and chain then finishes the request, so a waiting release still
    // gets its answer.
    chain(r, FILESYS_close(r->fhandle, kStepPriority, r), loadfileclosecallback);
}

void readslice(REQUESTSTRUCTtag *r)
{
    int slice = iFileOptions().LargeReadSliceSize;
    int bytes = r->readsize < slice ? r->readsize : slice;
    int op = FILESYS_readlarge(r->fhandle, static_cast<uint64_t>(r->foffset), r->destaddr, static_cast<uint64_t>(bytes),
                               kStepPriority, r);
    if (op == 0)
        closefile(r);
    else
        chain(r, op, loadfilereadcallback);
}

void loadfileopencallback(int id, int, void *userdata)
{
    auto *r = static_cast<REQUESTSTRUCTtag *>(userdata);
    r->fhandle = FILESYS_completeop(id);
    // No file is open, so the chain ends here without a close.
    if (r->fhandle == 0)
        finish(r);
    else if (r->cancelflag)
        closefile(r);
    else if (r->loadaddr)
    {
        int op = FILESYS_size(r->fhandle, kStepPriority, r);
        if (op == 0)
            closefile(r);
        else
            chain(r, op, loadfilesizecallback);
    }
    else
        readslice(r);
}

void loadfilesizecallback(int id, int, void *userdata)
{
    auto *r = static_cast<REQUESTSTRUCTtag *>(userdata);
    int64_t size = FILESYS_completeop64(id);
    // readsize still holds the load flags here; the byte count replaces them below.
    unsigned attributes = AllocAttributes(static_cast<unsigned>(r->readsize));
    // The table holds 32-bit sizes; a larger file is not loaded whole.
    void *buffer = size >= 0 && size <= INT32_MAX ? iFileAlloc(static_cast<unsigned>(size), attributes) : nullptr;
    if (!buffer)
    {
        PRINT_string(PRINT_ALERT, "ASYNCFILE: no buffer of %lld bytes\n", static_cast<long long>(size));
        // With loadaddr and destaddr both null, the release reports a null buffer and 0 bytes.
        r->loadaddr = nullptr;
        closefile(r);
        return;
    }
    r->readsize = static_cast<int>(size);
    r->bufsize = static_cast<unsigned>(size);
    r->loadaddr = r->destaddr = static_cast<unsigned char *>(buffer);
    readslice(r);
}

void loadfilereadcallback(int id, int, void *userdata)
{
    auto *r = static_cast<REQUESTSTRUCTtag *>(userdata);
    int n = FILESYS_completeop(id);
    r->bytesread += n;
    r->destaddr += n;
    // A short slice marks the end of the file. With slices of 64, a file of 150 bytes is read as
    // 64, 64 and 22; one of 128 needs a third read, of 0 bytes, to end.
    if (n < iFileOptions().LargeReadSliceSize || r->cancelflag)
    {
        closefile(r);
        return;
    }
    r->foffset += n;
    r->readsize -= n;
    readslice(r);
}

void loadfileclosecallback(int id, int, void *userdata)
{
    FILESYS_completeop64(id);
    finish(static_cast<REQUESTSTRUCTtag *>(userdata));
}

} // namespace

void ASYNCFILE_init(int count, unsigned flags)
{
    if (request || count <= 0 || count > kMaxRequests)
        return;
    void *table = iFileAlloc(static_cast<unsigned>(count) * sizeof(REQUESTSTRUCTtag), AllocAttributes(flags));
    if (!table)
    {
        PRINT_string(PRINT_ALERT, "ASYNCFILE_init: no memory for %d requests\n", count);
        return;
    }
    // Created once the table exists, so a failed allocation leaves nothing to undo and init can be
    // called again.
    mutex.Create();
    request = static_cast<REQUESTSTRUCTtag *>(table);
    numrequests = count;
    tablesize = static_cast<unsigned>(count) * sizeof(REQUESTSTRUCTtag);
    freequeue = REQUESTQUEUE{};
    for (int i = 0; i < count; ++i)
    {
        request[i] = REQUESTSTRUCTtag{};
        request[i].id = i;
        Append(&request[i]);
    }
}

void iAsyncFileRestore()
{
    // Callbacks hold pointers into the table, so the loads must have ended before it is freed.
    if (!request)
        return;
    {
        // The inner scope releases the mutex before it is destroyed.
        Locked lock;
        iFileFree(request, tablesize);
        request = nullptr;
        numrequests = 0;
        tablesize = 0;
        freequeue = REQUESTQUEUE{};
    }
    mutex.Destroy();
}

int ASYNCFILE_load(const char *path, int flags)
{
    REQUESTSTRUCTtag *r;
    {
        Locked lock;
        r = request ? TakeHead() : nullptr;
        if (r)
        {
            r->id = newrequestid(r);
            r->readsize = flags;
            r->destaddr = nullptr;
            r->bytesread = 0;
            r->releaseflag = 0;
            r->cancelflag = 0;
            r->foffset = 0;
            r->loadaddr = kAllocateOnSize;
            r->bufsize = 0;
            r->fhandle = 0;
        }
    }
    if (!r)
    {
        PRINT_string(PRINT_ALERT, "ASYNCFILE_load: all %d requests in use, %.64s refused\n", numrequests,
                     path ? path : "");
        return 0;
    }
    int id = r->id;
    int op = FILESYS_open(path, FOPEN_READONLY, kOpenPriority, r);
    // No callback is attached and the id has not been given out, so the entry can go straight
    // back.
    if (op == 0)
    {
        Locked lock;
        freerequest(r);
        return 0;
    }
    // chain stores fop before the id is returned, so a release cannot take the 0 of an unstarted
    // load for a finished one.
    chain(r, op, loadfileopencallback);
    return id;
}

int ASYNCFILE_release(int id, void **buffer, int *size)
{
    REQUESTSTRUCTtag *r;
    {
        Locked lock;
        r = locaterequest(id);
        // releaseflag admits one release per load; a second one, even during the wait, gets -1.
        if (!r || r->releaseflag)
            return -1;
        r->releaseflag = 1;
    }
    // The chain moves fop on from step to step: read it again after every wait.
    for (;;)
    {
        int op;
        {
            // Locked just for the read: the callbacks need the mutex to move fop on, so waiting
            // with it held would block the chain.
            Locked lock;
            op = r->fop;
        }
        if (op == 0)
            break;
        FILESYS_waitop(op);
    }
    if (buffer)
        *buffer = r->destaddr ? r->destaddr - r->bytesread : nullptr;
    if (size)
        *size = r->bytesread;
    // The outputs are taken before this, because a freed entry may be reused by another load at
    // once.
    Locked lock;
    freerequest(r);
    return 1;
}
