/*
 * Feeds chunked data from files or memory into one ring buffer and deals the chunks out to taps. A
 * queued request is copied or read into the ring block by block, its chunk headers are parsed, and
 * filters choose the tap that each chunk waits for. Callers take chunks in place with STREAM_get
 * and hand them back with STREAM_release, and that frees ring space and restarts a reader that
 * stopped for lack of it. Three ring pointers carry the state: datastart is the oldest data not
 * yet reclaimed, datatail the end of what is parsed, and dataend the end of what has arrived. File
 * completions continue the work through callbacks, so the stream's mutex guards the shared state.
 */
#include "data/tern_stream.h"
#include "data/tern_stream_internal.h"

#include "audio/world_data_streaming.h"
#include "base/bprintf.h"
#include "core/debug.h"
#include "core/file_sync.h"
#include "core/filesys.h"
#include "core/systask.h"
#include "core/threads.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

// Set while a low-priority read has given way to world data, and cleared as soon as a read gets
// past that check.
int gbWorldDataBlocksAudioRead = 0;
int gbAudioInterruptsWorldDataRead = 0;
// Holds the ticker value taken at the moment a read gave way, not an elapsed time.
unsigned int uTicksSinceLastAudioReadBailed = 0;
// 0 from just before a file read is issued until its completion has been collected, then 1.
int bReadCallbackToggle = 0;

namespace
{

typedef STREAMHEADERtag Stream;
typedef REQUESTSTRUCTtag Request;

// The size word keeps the chunk size, header included, in its low 24 bits and the tap number in
// the top 8: 64 bytes waiting for tap 2 is stored as 0x02000040.
constexpr uint32_t kSizeMask = 0x00FFFFFF;
constexpr int kTapShift = 24;
constexpr uintptr_t kAlign = 32;

// Shared by all streams and stepped by 256, which leaves the low byte of a request id free for the
// record's index.
std::atomic<uint32_t> requestidcounter{0};

// A read that completes before its callback is installed is handed back to the thread issuing it
// (FILESYS_callbackop then calls the callback at once). Kept in the stream, by console thread: the
// issuer may wait inside the call while another thread issues a read of its own.
const void *Issuer(const Stream *s)
{
    return __atomic_load_n(&s->issuer, __ATOMIC_ACQUIRE);
}

// Holds the stream's mutex for a scope. The file callbacks and the entries that change a live
// stream take it; the parsing, reading, tap and request helpers expect their caller to hold it
// already.
class StreamLock
{
  public:
    explicit StreamLock(Stream *s) : mMutex(s->mutex) { mMutex.Lock(); }
    ~StreamLock() { mMutex.Unlock(); }
    StreamLock(const StreamLock &) = delete;
    StreamLock &operator=(const StreamLock &) = delete;

  private:
    TernSystem::Mutex &mMutex;
};

// --- Chunk headers in the ring (read byte-wise: chunks need not be aligned) ---

uint32_t Type(const unsigned char *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
uint32_t RawSize(const unsigned char *p)
{
    uint32_t v;
    memcpy(&v, p + 4, 4);
    return v;
}
uint32_t Size(const unsigned char *p)
{
    return RawSize(p) & kSizeMask;
}
int TapOf(const unsigned char *p)
{
    return static_cast<int>(RawSize(p) >> kTapShift);
}
void SetType(unsigned char *p, uint32_t v)
{
    memcpy(p, &v, 4);
}
void SetRawSize(unsigned char *p, uint32_t v)
{
    memcpy(p + 4, &v, 4);
}

uintptr_t Addr(const unsigned char *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Bytes needed to bring an end address up to a 32-byte boundary, 0 if it is on one: an end at 40
// needs 24, an end at 64 needs none.
uint32_t AlignPad(const unsigned char *end)
{
    return static_cast<uint32_t>((kAlign - Addr(end) % kAlign) % kAlign);
}

// STREAM_create writes the id last and STREAM_destroy clears it, so a stream outside that span
// yields null and the entries turn the call away.
Stream *StreamOf(STREAMHANDLE handle)
{
    if (!handle || !handle->stream || handle->stream->id != STREAM_ID)
        return nullptr;
    return handle->stream;
}

Request *CurrentRequest(Stream *s)
{
    return s->curreq;
}

// In the region [from, to) of the ring (which may wrap past bufferend).
bool InRange(const unsigned char *p, const unsigned char *from, const unsigned char *to)
{
    // Equal bounds make an empty range. With from at 900 and to at 100 the range wraps: 950 and 50
    // are inside, 500 is not.
    if (from <= to)
        return p >= from && p < to;
    return p >= from || p < to;
}

// The next chunk after p, following a wrap marker at p.
unsigned char *Step(Stream *s, unsigned char *p)
{
    if (Type(p) == STREAM_WRAPCHUNK)
        return s->bufferstart;
    return p + Size(p);
}

void SetGreedy(Stream *s, int on);

// Unlinks a request from the queue and puts its record on the free list. Clearing curreq matters
// because StartNextRequest continues from it and would otherwise follow the free list's links.
void ReleaseFree(Stream *s, Request *r)
{
    if (r->prev)
        r->prev->next = r->next;
    else
        s->firstreq = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        s->lastreq = r->prev;
    if (s->curreq == r)
        s->curreq = nullptr;
    r->state = STREAMREQUEST_FREE;
    r->prev = nullptr;
    r->next = s->freereq;
    s->freereq = r;
}

void StartNextRequest(Stream *s, int priority);
void RestartStream(Stream *s, int priority);

// A stream whose waiting data is below its greedy level asks at the high priority, one with enough
// buffered at the low one.
int StartPriority(Stream *s)
{
    return s->greedystate ? s->priorityhigh : s->prioritylow;
}

// --- Parsing ---

int FilterTap(Stream *s, uint32_t type)
{
    // The first matching filter wins, so narrow filters must have lower numbers than broad ones.
    for (int i = 0; i < s->filters; ++i)
    {
        const FILTERSTRUCTtag &f = s->filter[i];
        if ((type & f.mask) == f.value)
            return f.tapnum;
    }
    return -2;
}

// The last 32-byte boundary of the caller's block. Reads stop 32 bytes short of it, so an end chunk
// lengthened to the next boundary ends there at the latest, and the wrap marker written after it
// stays inside the block whatever the block's size.
unsigned char *RingEnd(const Stream *s)
{
    return reinterpret_cast<unsigned char *>(Addr(s->bufferend) & ~(kAlign - 1));
}

// Largest chunk the ring could ever hold whole.
uint32_t LargestChunk(Stream *s)
{
    // One 32 is the stretch FreeSpace leaves before RingEnd, the other covers the shift of up to
    // 31 bytes it gives a partial chunk on wrapping. A bigger chunk could never become whole, and
    // the parser would wait for it without end.
    return static_cast<uint32_t>(RingEnd(s) - s->actualbufferstart) - 2 * kAlign;
}

// True when an end chunk (or a corrupt header, read as one) ended the request.
bool ParseChunks(Stream *s)
{
    Request *r = CurrentRequest(s);
    uint32_t endid = r ? r->endchunkid : 0;
    // A header needs 8 bytes. Fewer than that, or a chunk whose body has not all arrived, stays
    // between datatail and dataend until the next read completes it.
    while (s->dataend - s->datatail >= 8)
    {
        unsigned char *c = s->datatail;
        uint32_t size = RawSize(c);
        // The top byte has to arrive as zero because the tap number is stored there.
        if ((size >> kTapShift) != 0 || size < 8 || size > LargestChunk(s))
        {
            // Not a chunk: the rest of the request cannot be trusted, so it ends here.
            PRINT_string(PRINT_STREAM, "STREAM: chunk %08x of %u bytes at offset %d is corrupt, request ended\n",
                         Type(c), size, static_cast<int>(s->foffset - (s->dataend - c)));
            // An all-zero header is taken as padding: it ends the request without marking the
            // stream damaged.
            if (size != 0 || Type(c) != 0)
                s->damaged = true;
            // Rewritten as an 8-byte end chunk, the header goes through the normal end handling
            // below, and later walks over the ring find a valid size.
            SetType(c, endid);
            SetRawSize(c, 8);
            size = 8;
        }
        if (c + size > s->dataend)
            return false;
        uint32_t type = Type(c);
        bool end = type == endid;
        // The end chunk absorbs the padding, so the next request's data starts aligned and the
        // walks need no special case. An 8-byte end chunk at address 40 ends at 48 and grows by 16
        // to 24 bytes.
        if (end)
            size += AlignPad(c + size);
        // Data may carry the ring's own marker types. They are forced to be dropped, since a wrap
        // type left in place would send Step back to bufferstart.
        int tap = (type == STREAM_WRAPCHUNK || type == STREAM_RELEASEDCHUNK) ? -2 : FilterTap(s, type);
        if (r && r->state == STREAMREQUEST_CANCELED)
        {
            // The rest is dropped; the next request starts 32-byte aligned.
            size += AlignPad(c + size);
            SetType(c, STREAM_RELEASEDCHUNK);
            SetRawSize(c, size);
            s->datatail = c + size;
            if (s->dataend < s->datatail)
                s->dataend = s->datatail;
            return false;
        }
        // A chunk without a tap is marked released at once: it still occupies the ring until
        // datastart passes it, but it counts in neither gettable nor bufferusage.
        if (tap <= 0 || tap > s->taps)
        {
            SetType(c, STREAM_RELEASEDCHUNK);
            SetRawSize(c, size);
        }
        else
        {
            SetRawSize(c, size | (static_cast<uint32_t>(tap) << kTapShift));
            TAPSTRUCTtag &t = s->tap[tap - 1];
            // getptr means something only while gettable is above 0, so the first waiting chunk
            // sets it and later ones are found by walking the ring.
            if (t.gettable == 0)
                t.getptr = c;
            t.gettable += static_cast<int>(size);
            // Greedy is switched off only on crossing the level upwards; a state set by hand
            // therefore lasts until the next crossing.
            bool wasBelow = s->bufferusage < s->greedylevel;
            s->bufferusage += static_cast<int>(size);
            if (wasBelow && s->bufferusage >= s->greedylevel)
                s->greedystate = 0;
        }
        s->datatail = c + size;
        if (s->dataend < s->datatail)
            s->dataend = s->datatail; // an end chunk lengthened past what was read
        if (end)
            return true;
    }
    return false;
}

// --- Reading ---

enum class ReadNext
{
    Continue,
    Finished
};

// After n bytes arrived at dataend: parse, then decide what comes next.
ReadNext ReadStep(Stream *s, int n, bool done)
{
    s->foffset += n;
    s->dataend += n;
    bool ended = ParseChunks(s);
    Request *r = CurrentRequest(s);
    // The canceled state is kept rather than turned into completed. The caller then starts the
    // next request, which discards the bytes left unparsed.
    if (r && r->state == STREAMREQUEST_CANCELED)
        return ReadNext::Finished;
    if (!done && !ended)
        return ReadNext::Continue;
    // What is left unparsed at the request's end is a chunk its file cut short, or padding.
    if (!ended && std::any_of(s->datatail, s->dataend, [](unsigned char b) { return b != 0; }))
        s->damaged = true;
    if (r)
        r->state = STREAMREQUEST_COMPLETED;
    return ReadNext::Finished;
}

// Collects a finished file read and carries on with the same request or the next one.
void ReadCallback(int id, int, void *userdata)
{
    Stream *s = static_cast<Stream *>(userdata);
    // Called from inside FILESYS_callbackop on the issuing thread, it only leaves a note.
    // RestartStream, which already holds the lock, collects the result in its loop instead of
    // recursing.
    if (Issuer(s) == OSGetCurrentThread())
    {
        s->doneAtOnce = true;
        return;
    }
    StreamLock lock(s);
    int n = FILESYS_completeop(id);
    s->fop = 0;
    bReadCallbackToggle = 1;
    // A short read means the end of the file. A file whose length is an exact multiple of the read
    // size is ended by the following read, which brings 0 bytes.
    bool done = n < s->readsize;
    if (ReadStep(s, n, done) == ReadNext::Continue)
        RestartStream(s, s->priorityhigh - 1);
    else
        StartNextRequest(s, s->priorityhigh);
}

// Reclaims space strictly from the oldest end. One chunk still waiting or held by a caller stops
// the walk, and everything behind it stays occupied even if it is released.
void AdvanceDataStart(Stream *s)
{
    while (s->datastart != s->datatail)
    {
        uint32_t type = Type(s->datastart);
        if (type == STREAM_WRAPCHUNK)
            s->datastart = s->bufferstart;
        else if (type == STREAM_RELEASEDCHUNK)
            s->datastart += Size(s->datastart);
        else
            break;
    }
}

bool Live(Stream *s, const unsigned char *p)
{
    return s->datastart != s->dataend && InRange(p, s->datastart, s->dataend);
}

void FreeFinishedRequests(Stream *s)
{
    // The first request goes once its successor has started and the last byte before the
    // successor's data is no longer live. The newest started request is therefore kept, as its
    // datastart and state are still needed.
    while (s->firstreq && s->firstreq->next && s->firstreq->next->state != STREAMREQUEST_PENDING &&
           !Live(s, s->firstreq->next->datastart - 1))
        ReleaseFree(s, s->firstreq);
}

} // namespace

namespace TernStreamRing
{
// Answers how many bytes may be written at dataend, or -1 when there is no room to wrap. It may
// move the write position to the front of the ring, so dataend must be read again after the call.
int FreeSpace(STREAMHEADERtag *s, bool memory)
{
    // Already wrapped: the write position must stay below datastart, because equal pointers mean
    // an empty ring. A gap of 1000 allows 967 bytes, and an end chunk grown by 31 still ends at
    // 998.
    if (s->dataend < s->datastart)
        return static_cast<int>(s->datastart - s->dataend) - 33;
    int f = static_cast<int>(RingEnd(s) - s->dataend) - 32;
    if (f >= s->readblocksize)
        return f;
    // The unparsed start of a chunk moves to the front with the wrap, since chunks are handed out
    // in place and must be contiguous.
    int p = static_cast<int>(s->dataend - s->datatail);
    int room = static_cast<int>(s->datastart - s->bufferstart) - (memory ? 0 : 32);
    if (room < p + 1)
        return -1;
    unsigned char *start = s->actualbufferstart;
    // Shifts the copy so that file reads continue at a 32-byte boundary: 40 partial bytes start 24
    // bytes in and end at 64. Memory requests are copied with memcpy and skip this.
    if (!memory && p % 32 != 0)
        start += 32 - p % 32;
    memmove(start, s->datatail, static_cast<size_t>(p));
    // Written after the memmove, as the marker overlays the first bytes of the partial chunk just
    // moved.
    SetType(s->datatail, STREAM_WRAPCHUNK);
    SetRawSize(s->datatail, 8);
    s->bufferstart = start;
    s->datatail = start;
    s->dataend = start + p;
    // datastart stood at the old datatail, so nothing unreleased is left and the whole front of
    // the ring is free.
    if (Type(s->datastart) == STREAM_WRAPCHUNK)
    {
        s->datastart = s->bufferstart;
        return static_cast<int>(RingEnd(s) - s->dataend) - 32;
    }
    // Kept as far from the live data as the unwrapped case: an end chunk may grow by 31 bytes.
    return static_cast<int>(s->datastart - s->dataend) - 33;
}
} // namespace TernStreamRing

namespace
{

// Reads for the current request until a read is left pending, space runs out or the request ends.
// Reads that complete at once go round the loop, so a long run of them does not deepen the stack.
void RestartStream(Stream *s, int priority)
{
    for (;;)
    {
        Request *r = CurrentRequest(s);
        if (!r)
        {
            s->state = STREAM_IDLE;
            return;
        }
        // Reclaiming comes first: FreeSpace measures against datastart and would otherwise miss
        // space that was just released.
        AdvanceDataStart(s);
        FreeFinishedRequests(s);
        bool memory = r->type == MEMREAD;
        int f = TernStreamRing::FreeSpace(s, memory);
        if (f < 0)
        {
            s->state = STREAM_STOPPED;
            return;
        }
        // Only a stream that is not greedy and asks with a number above priorityhigh gives way.
        // Follow-up reads use priorityhigh - 1 and so pass this test. The stopped stream is taken
        // up again by Resume, for instance after a release.
        if (!s->greedystate && priority > s->priorityhigh &&
            IsWorldDataStreaming(static_cast<unsigned>(reinterpret_cast<uintptr_t>(s))))
        {
            s->state = STREAM_STOPPED;
            gbWorldDataBlocksAudioRead = 1;
            uTicksSinceLastAudioReadBailed = bGetTicker();
            return;
        }
        gbWorldDataBlocksAudioRead = 0;
        gbAudioInterruptsWorldDataRead = IsWorldDataStreaming(static_cast<unsigned>(s->fhandle)) ? 1 : 0;
        // Less than a block of room also stops the stream, for memory requests too, until releases
        // have made enough.
        if (f < s->readblocksize)
        {
            s->state = STREAM_STOPPED;
            return;
        }
        s->state = STREAM_RUNNING;
        if (memory)
        {
            int left = r->parm - s->foffset;
            s->readsize = f < left ? f : left;
            memcpy(s->dataend, r->address, static_cast<size_t>(s->readsize));
            r->address += s->readsize;
            bool done = s->foffset + s->readsize >= r->parm;
            if (ReadStep(s, s->readsize, done) == ReadNext::Continue)
            {
                priority = s->priorityhigh - 1;
                continue;
            }
            StartNextRequest(s, s->priorityhigh);
            return;
        }
        // Whole blocks only: 5000 free bytes with 2048-byte blocks give a read of 4096.
        s->readsize = f / s->readblocksize * s->readblocksize;
        bReadCallbackToggle = 0;
        int id = FILESYS_read(s->fhandle, s->foffset, s->dataend, s->readsize, priority, s);
        if (id == 0)
        {
            // The file system refused the read: the request ends with what it has.
            r->state = STREAMREQUEST_COMPLETED;
            StartNextRequest(s, s->priorityhigh);
            return;
        }
        // The operation and the issuer must be in place before the callback is installed, since
        // the callback may run within that call.
        s->fop = id;
        s->doneAtOnce = false;
        __atomic_store_n(&s->issuer, static_cast<const void *>(OSGetCurrentThread()), __ATOMIC_RELEASE);
        FILESYS_callbackop(id, ReadCallback);
        __atomic_store_n(&s->issuer, static_cast<const void *>(nullptr), __ATOMIC_RELEASE);
        if (!s->doneAtOnce)
            return;
        int n = FILESYS_completeop(id);
        s->fop = 0;
        bReadCallbackToggle = 1;
        if (ReadStep(s, n, n < s->readsize) == ReadNext::Finished)
        {
            StartNextRequest(s, s->priorityhigh);
            return;
        }
        priority = s->priorityhigh - 1;
    }
}

// A request canceled while its file was opening is passed over, but the handle is kept, so a later
// request for the same name can use it.
void OpenCallback(int id, int, void *userdata)
{
    Stream *s = static_cast<Stream *>(userdata);
    StreamLock lock(s);
    s->fop = 0;
    int handle = FILESYS_completeop(id);
    Request *r = CurrentRequest(s);
    if (handle != 0)
        s->fhandle = handle;
    else
        s->fname[0] = 0;
    if (!r || r->state == STREAMREQUEST_CANCELED)
    {
        StartNextRequest(s, s->priorityhigh);
        return;
    }
    if (handle == 0)
    {
        // Given up: it put nothing into the ring, so it completes empty; older requests keep
        // their unread data.
        PRINT_string(PRINT_STREAM, "STREAM: %s could not be opened\n", r->fname);
        r->state = STREAMREQUEST_COMPLETED;
        s->state = STREAM_IDLE;
        StartNextRequest(s, StartPriority(s));
        return;
    }
    RestartStream(s, s->priorityhigh);
}

void IssueOpen(Stream *s, int priority)
{
    int id = FILESYS_open(s->fname, FOPEN_READONLY, priority, s);
    if (id == 0)
    {
        // Refused at once: handled as a failed open.
        Request *r = CurrentRequest(s);
        s->fname[0] = 0;
        if (r && r->state != STREAMREQUEST_CANCELED)
            r->state = STREAMREQUEST_COMPLETED;
        s->state = STREAM_IDLE;
        StartNextRequest(s, StartPriority(s));
        return;
    }
    s->fop = id;
    FILESYS_callbackop(id, OpenCallback);
}

void CloseCallback(int id, int, void *userdata)
{
    Stream *s = static_cast<Stream *>(userdata);
    StreamLock lock(s);
    FILESYS_completeop(id);
    s->fop = 0;
    IssueOpen(s, s->priorityhigh);
}

void StartNextRequest(Stream *s, int priority)
{
    // Continues from curreq, which stays on the last request served, so requests queued after the
    // stream went idle are found through its next link.
    Request *r = s->curreq;
    if (!r || r->state != STREAMREQUEST_PENDING)
        r = r ? r->next : s->firstreq;
    while (r && r->state != STREAMREQUEST_PENDING)
        r = r->next;
    if (!r)
    {
        s->state = STREAM_IDLE;
        return;
    }
    s->curreq = r;
    s->state = STREAM_RUNNING;
    r->state = STREAMREQUEST_EXECUTING;
    r->datastart = s->datatail;
    // Drops whatever the previous request left unparsed, so its remains are not read as the start
    // of the new data.
    s->dataend = s->datatail;
    if (r->type == MEMREAD)
    {
        s->foffset = 0;
        RestartStream(s, priority);
        return;
    }
    s->foffset = r->parm;
    // Consecutive requests for one file reuse the open handle; another name closes the old handle
    // first and opens the new file from CloseCallback.
    if (strcmp(r->fname, s->fname) == 0 && s->fhandle != 0)
    {
        RestartStream(s, priority);
        return;
    }
    strcpy(s->fname, r->fname);
    if (s->fhandle != 0)
    {
        int handle = s->fhandle;
        s->fhandle = 0;
        int id = FILESYS_close(handle, priority, s);
        if (id != 0)
        {
            s->fop = id;
            FILESYS_callbackop(id, CloseCallback);
            return;
        }
    }
    IssueOpen(s, priority);
}

void SetGreedy(Stream *s, int on)
{
    s->greedystate = on;
    // Turning greedy on also raises the operation already in flight; turning it off leaves that
    // one as it was issued.
    if (on && s->fop != 0)
        FILESYS_priorityop(s->fop, s->priorityhigh);
}

// --- Taps ---

// Marks a chunk released, clearing its tap byte.
void MarkReleased(unsigned char *c)
{
    SetType(c, STREAM_RELEASEDCHUNK);
    SetRawSize(c, Size(c));
}

// Walks the parsed chunks from p (inclusive) to datatail for one of this tap's.
unsigned char *NextOfTap(Stream *s, unsigned char *p, int tapnum)
{
    while (p != s->datatail)
    {
        if (Type(p) != STREAM_WRAPCHUNK && Type(p) != STREAM_RELEASEDCHUNK && TapOf(p) == tapnum)
            return p;
        p = Step(s, p);
    }
    return nullptr;
}

// Hands out the tap's oldest waiting chunk in place. Clearing the tap byte marks it as held by a
// caller, which Release checks before it accepts the chunk back.
STREAMCHUNKHDR *Get(Stream *s, TAPSTRUCTtag *t)
{
    if (t->gettable <= 0 || !t->getptr)
        return nullptr;
    unsigned char *c = t->getptr;
    SetRawSize(c, Size(c));
    t->gettable -= static_cast<int>(Size(c));
    t->getptr = nullptr;
    if (t->gettable > 0)
        t->getptr = NextOfTap(s, Step(s, c), t->tapnum);
    return reinterpret_cast<STREAMCHUNKHDR *>(c);
}

// Only a stopped stream is restarted. A running one has its own continuation, and an idle one has
// nothing to read.
void Resume(Stream *s)
{
    if (s->state == STREAM_STOPPED)
    {
        s->state = STREAM_RUNNING;
        RestartStream(s, StartPriority(s));
    }
}

// resume: restart a stopped stream at once (a cancel resumes once, after all its releases, so that
// no new data lands in the range it is still releasing).
void Release(Stream *s, unsigned char *c, bool resume)
{
    if (c < s->actualbufferstart || c > s->bufferend - 8)
        return;
    uint32_t type = Type(c);
    if (type == STREAM_RELEASEDCHUNK || type == STREAM_WRAPCHUNK || TapOf(c) != 0)
        return; // already released, or never handed out
    bool wasAbove = s->bufferusage >= s->greedylevel;
    s->bufferusage -= static_cast<int>(Size(c));
    MarkReleased(c);
    if (wasAbove && s->bufferusage < s->greedylevel)
        SetGreedy(s, 1);
    if (resume)
        Resume(s);
}

// --- Requests ---

Request *NewRequest(Stream *s)
{
    Request *r = s->freereq;
    if (!r)
        return nullptr;
    s->freereq = r->next;
    uint32_t counter;
    // Skips a counter whose upper bits are zero after wrapping, because an id of 0 tells the
    // caller that queuing failed.
    do
        counter = requestidcounter.fetch_add(256) + 256;
    while ((counter & ~0xFFu) == 0);
    // Counter 512 and record 3 give id 515. CancelRequest finds record 3 from the low byte and
    // compares the whole id, so an old id does not hit a reused record.
    r->id = (counter & ~0xFFu) | static_cast<uint32_t>(r - s->request);
    r->state = STREAMREQUEST_PENDING;
    r->next = nullptr;
    r->prev = s->lastreq;
    if (s->lastreq)
        s->lastreq->next = r;
    else
        s->firstreq = r;
    s->lastreq = r;
    r->fname[0] = 0;
    r->address = nullptr;
    r->parm = 0;
    r->datastart = s->datatail;
    return r;
}

int Queued(Stream *s, Request *r)
{
    if (s->state == STREAM_IDLE)
    {
        s->state = STREAM_RUNNING;
        StartNextRequest(s, StartPriority(s));
    }
    return static_cast<int>(r->id);
}

void CancelRequest(Stream *s, uint32_t id)
{
    uint32_t index = id & 0xFF;
    if (index >= static_cast<uint32_t>(s->requests))
        return;
    Request *r = &s->request[index];
    if (r->id != id || r->state == STREAMREQUEST_FREE)
        return;
    // A request that has not started has no data in the ring, so its record can be freed at once.
    if (r->state == STREAMREQUEST_PENDING)
    {
        ReleaseFree(s, r);
        return;
    }
    if (r->state == STREAMREQUEST_CANCELED)
        return;
    r->state = STREAMREQUEST_CANCELED;
    // The first request's data may be partly reclaimed, so its range begins at datastart; the
    // space before that may already hold newer data.
    unsigned char *from = r == s->firstreq ? s->datastart : r->datastart;
    unsigned char *to = r->next && r->next->state != STREAMREQUEST_PENDING ? r->next->datastart : s->datatail;
    if (from == to)
        return;
    for (int i = 0; i < s->taps; ++i)
    {
        TAPSTRUCTtag &t = s->tap[i];
        if (t.gettable <= 0)
            continue;
        // Either the tap's next chunk lies in the canceled range and is taken and released until
        // getptr leaves it, or it is newer than the range and the loop does nothing.
        if (InRange(t.getptr, from, to) || !InRange(t.getptr, s->datastart, from))
        {
            while (t.gettable > 0 && InRange(t.getptr, from, to))
                Release(s, reinterpret_cast<unsigned char *>(Get(s, &t)), false);
            continue;
        }
        // The tap still has older chunks waiting, so getptr stays and the canceled ones are picked
        // out behind it. Chunks already handed out have tap byte 0 and remain with their holder.
        for (unsigned char *p = from; p != to; p = Step(s, p))
        {
            if (Type(p) == STREAM_WRAPCHUNK || Type(p) == STREAM_RELEASEDCHUNK || TapOf(p) != t.tapnum)
                continue;
            t.gettable -= static_cast<int>(Size(p));
            s->bufferusage -= static_cast<int>(Size(p));
            MarkReleased(p);
        }
    }
    Resume(s);
}

} // namespace

// --- Entries ---

namespace
{
// The filter table is padded so that the tap table after it keeps its pointers aligned.
size_t FilterTableSize(int filters)
{
    size_t bytes = sizeof(FILTERSTRUCTtag) * static_cast<size_t>(filters);
    return (bytes + alignof(TAPSTRUCTtag) - 1) & ~(alignof(TAPSTRUCTtag) - 1);
}
} // namespace

int STREAM_overhead(int requests, int filters, int taps)
{
    return static_cast<int>(sizeof(STREAMHEADERtag) + sizeof(REQUESTSTRUCTtag) * static_cast<size_t>(requests) +
                            FilterTableSize(filters) + sizeof(TAPSTRUCTtag) * static_cast<size_t>(taps) + kAlign);
}

// Builds the stream inside the caller's block: header, requests, filters, taps, then the ring from
// the next 32-byte boundary. The block must outlive the stream, and STREAM_destroy does not free
// it. The handle returned is tap 1.
STREAMHANDLE STREAM_create(int requests, int filters, int taps, void *memory, int size)
{
    // The index must fit the low byte of an id, hence at most 256 requests. At least two are
    // needed because the newest started record is not reclaimed until another follows it.
    if (requests < 2 || requests > 256 || filters < 1 || filters > 16 || taps < 1 || taps > filters || !memory ||
        Addr(static_cast<unsigned char *>(memory)) % alignof(STREAMHEADERtag) != 0)
        return nullptr;
    int d = size - STREAM_overhead(requests, filters, taps);
    if (d < STREAM_MINBUFFER)
        return nullptr;
    unsigned char *base = static_cast<unsigned char *>(memory);
    Stream *s = new (base) Stream{};
    s->mutex.Create();
    s->request = reinterpret_cast<Request *>(base + sizeof(Stream));
    s->requests = requests;
    s->filter = reinterpret_cast<FILTERSTRUCTtag *>(s->request + requests);
    s->filters = filters;
    s->tap = reinterpret_cast<TAPSTRUCTtag *>(reinterpret_cast<unsigned char *>(s->filter) + FilterTableSize(filters));
    s->taps = taps;
    unsigned char *tablesEnd = reinterpret_cast<unsigned char *>(s->tap + taps);
    s->actualbufferstart = reinterpret_cast<unsigned char *>((Addr(tablesEnd) + kAlign - 1) & ~(kAlign - 1));
    s->bufferstart = s->datastart = s->datatail = s->dataend = s->actualbufferstart;
    s->bufferend = base + size;
    s->state = STREAM_IDLE;
    s->prioritylow = STREAM_PRIORITYLOW;
    s->priorityhigh = STREAM_PRIORITYHIGH;
    // The block size grows with the space beyond the tables: 40000 bytes give 8192, 70000 give
    // 16384.
    s->readblocksize = d <= 16383 ? 2048 : d < 32768 ? 4096 : d < 65536 ? 8192 : d < 98304 ? 16384 : 32768;
    for (int i = 0; i < requests; ++i)
    {
        Request *r = new (&s->request[i]) Request{};
        r->id = static_cast<uint32_t>(i);
        r->state = STREAMREQUEST_FREE;
        r->next = i + 1 < requests ? &s->request[i + 1] : nullptr;
    }
    s->freereq = s->request;
    // Mask 0 and value 0 match every type, so until filters are set all chunks go to tap 1.
    for (int i = 0; i < filters; ++i)
        new (&s->filter[i]) FILTERSTRUCTtag{0, 0, 1};
    for (int i = 0; i < taps; ++i)
        new (&s->tap[i]) TAPSTRUCTtag{s, i + 1, 0, nullptr};
    s->id = STREAM_ID;
    return &s->tap[0];
}

// Answers 1 only for a bad handle; a setting that is refused also answers 0. Filters change only
// while the stream is idle, so one request is not parsed under two sets of rules.
int STREAM_setfilter(STREAMHANDLE handle, int filternum, int mask, int value, int tapnum)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 1;
    StreamLock lock(s);
    if (filternum < 1 || filternum > s->filters)
        return 0;
    if (filternum == s->filters && (mask != 0 || value != 0))
        return 0; // the last filter always matches
    if ((tapnum <= 0 && tapnum != -1 && tapnum != -2) || tapnum > s->taps || s->state != STREAM_IDLE)
        return 0;
    s->filter[filternum - 1] = FILTERSTRUCTtag{static_cast<uint32_t>(mask), static_cast<uint32_t>(value), tapnum};
    return 0;
}

int STREAM_setpriority(STREAMHANDLE handle, int low, int high)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 1;
    StreamLock lock(s);
    s->prioritylow = low;
    s->priorityhigh = high;
    return 0;
}

void STREAM_setgreedylevel(STREAMHANDLE handle, int level)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return;
    StreamLock lock(s);
    // The greedy state is touched only if the new level puts the current usage on the other side.
    bool before = s->bufferusage < s->greedylevel;
    s->greedylevel = level;
    bool after = s->bufferusage < level;
    if (before != after)
        SetGreedy(s, after ? 1 : 0);
}

void STREAM_setgreedystate(STREAMHANDLE handle, int on)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return;
    StreamLock lock(s);
    SetGreedy(s, on);
}

STREAMHANDLE STREAM_taphandle(STREAMHANDLE handle, int tapnum)
{
    Stream *s = StreamOf(handle);
    if (!s || tapnum < 1 || tapnum > s->taps)
        return nullptr;
    return &s->tap[tapnum - 1];
}

int STREAM_queuefile(STREAMHANDLE handle, const char *name, int offset, int endchunkid)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 0;
    StreamLock lock(s);
    Request *r = NewRequest(s);
    if (!r)
        return 0;
    r->type = FILEREAD;
    // The name is copied, cut to STREAM_FNAMESIZE - 2 characters, so the caller's string need not
    // stay.
    strncpy(r->fname, name ? name : "", STREAM_FNAMESIZE - 2);
    r->fname[STREAM_FNAMESIZE - 2] = 0;
    r->parm = offset;
    r->endchunkid = static_cast<uint32_t>(endchunkid);
    return Queued(s, r);
}

// Queues data already in memory. Only the pointer is kept and the bytes are copied as the ring
// gets room, so the data must stay valid and unchanged until the request has been read.
int STREAM_queuemem(STREAMHANDLE handle, void *data, int size, int endchunkid)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 0;
    if (size <= 0)
    {
        // Walk to the end chunk, which is included; a header below 8 bytes ends the walk (parsing
        // takes it as the end).
        const unsigned char *p = static_cast<const unsigned char *>(data);
        size = 0;
        for (;;)
        {
            uint32_t chunk = RawSize(p + size);
            // The second test keeps the total within an int. A 24-byte chunk followed by an 8-byte
            // end chunk gives a size of 32.
            if (chunk < 8 || chunk > 0x7FFFFFFF - static_cast<uint32_t>(size))
            {
                size += 8;
                break;
            }
            bool end = Type(p + size) == static_cast<uint32_t>(endchunkid);
            size += static_cast<int>(chunk);
            if (end)
                break;
        }
    }
    StreamLock lock(s);
    Request *r = NewRequest(s);
    if (!r)
        return 0;
    r->type = MEMREAD;
    r->address = static_cast<const unsigned char *>(data);
    r->parm = size;
    r->endchunkid = static_cast<uint32_t>(endchunkid);
    return Queued(s, r);
}

void STREAM_cancelrequest(STREAMHANDLE handle, int id)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return;
    StreamLock lock(s);
    CancelRequest(s, static_cast<uint32_t>(id));
}

// Empties the stream without waiting: a file operation in flight still finishes through its
// callback, and the state stays running until then. Chunks that callers hold are released as well
// and must not be used afterwards.
int STREAM_kill(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 1;
    StreamLock lock(s);
    // Works from the newest request back. Pending ones are freed, which moves lastreq, and an
    // executing one turns canceled, which ends the loop.
    while (s->lastreq && (s->lastreq->state == STREAMREQUEST_PENDING || s->lastreq->state == STREAMREQUEST_EXECUTING))
        CancelRequest(s, s->lastreq->id);
    Request *cur = s->curreq;
    // The current request's record is kept, because a callback still in flight looks it up.
    while (s->firstreq && s->firstreq != cur)
        ReleaseFree(s, s->firstreq);
    if (cur)
        cur->state = STREAMREQUEST_CANCELED;
    for (int i = 0; i < s->taps; ++i)
    {
        s->tap[i].gettable = 0;
        s->tap[i].getptr = nullptr;
    }
    // Emptied, the stream is greedy again, as a release below the level makes it (the cancels
    // above may already have taken the usage below it without that): one that gave way to world
    // data with nothing left to release would otherwise wait for a release that never comes.
    s->bufferusage = 0;
    if (!s->greedystate && s->bufferusage < s->greedylevel)
        SetGreedy(s, 1);
    unsigned char *last = nullptr;
    for (unsigned char *p = s->datastart; p != s->datatail; p = Step(s, p))
    {
        if (Type(p) != STREAM_WRAPCHUNK)
        {
            MarkReleased(p);
            last = p;
        }
    }
    // A stopped stream has no read in flight, so its pointers can be changed here. The last chunk
    // is stretched to a 32-byte boundary so that the next request starts aligned.
    if (s->state == STREAM_STOPPED)
    {
        if (s->datatail == s->bufferstart)
        {
            s->bufferstart = s->datastart = s->datatail = s->dataend = s->actualbufferstart;
        }
        else if (last)
        {
            uint32_t pad = AlignPad(s->datatail);
            SetRawSize(last, Size(last) + pad);
            s->datatail += pad;
            s->dataend = s->datatail;
        }
        s->state = STREAM_IDLE;
    }
    return 0;
}

void STREAM_destroy(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return;
    STREAM_kill(handle);
    // The pending callback uses the stream and its mutex, so both must last until it has run; the
    // loop keeps tasks going so that it can.
    while (s->state == STREAM_RUNNING)
    {
        SYNCTASK_run();
        THREAD_yield(0);
    }
    int fhandle;
    {
        StreamLock lock(s);
        // Clearing the id first makes later calls with this handle fail in StreamOf before the
        // mutex is gone.
        s->id = 0;
        fhandle = s->fhandle;
        s->fhandle = 0;
    }
    s->mutex.Destroy();
    if (fhandle != 0)
        FILESYS_closesync(fhandle, FPRI_NORMAL);
}

// Null when nothing waits for this tap. The chunk lies in the ring and stays valid until it is
// released; chunks may be released in any order.
STREAMCHUNKHDR *STREAM_get(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return nullptr;
    StreamLock lock(s);
    return Get(s, handle);
}

void STREAM_release(STREAMHANDLE handle, STREAMCHUNKHDR *chunk)
{
    Stream *s = StreamOf(handle);
    if (!s || !chunk)
        return;
    StreamLock lock(s);
    unsigned char *c = reinterpret_cast<unsigned char *>(chunk);
    if (c < s->bufferstart || c > s->bufferend - 8)
        return;
    Release(s, c, true);
}

// Counts bytes waiting for this tap, headers and end padding included, not chunks.
int STREAM_gettable(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 0;
    StreamLock lock(s);
    return handle->gettable;
}

int STREAM_state(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    return s ? s->state : 0;
}

// Concerns this tap alone: the stream is idle and the tap is empty, though other taps may still
// have chunks waiting.
int STREAM_isendofstream(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 0;
    StreamLock lock(s);
    return s->state == STREAM_IDLE && handle->gettable == 0 ? 1 : 0;
}

// Tells whether a corrupt header or a chunk cut short has been met. STREAM_kill does not reset it.
int STREAM_isdamaged(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    if (!s)
        return 0;
    StreamLock lock(s);
    return s->damaged ? 1 : 0;
}

int STREAM_buffersize(STREAMHANDLE handle)
{
    Stream *s = StreamOf(handle);
    return s ? static_cast<int>(s->bufferend - s->actualbufferstart) : 0;
}
