#pragma once
// TernStream: streams chunked data into a ring buffer in the caller's memory and hands the chunks
// to taps. Requests (a file region up to its end chunk, or a block of memory holding chunks) are
// read in whole multiples of readblocksize, split into chunks {type, size counting the 8-byte
// header}, routed to taps through the filters and taken in order with STREAM_get and given back
// with STREAM_release; released space is read into again. Reads run at prioritylow while enough is
// buffered and at priorityhigh in greedy mode, and an audio stream that is not greedy gives way to
// world streaming. Nothing is allocated: header, tables and ring all live in the caller's block
// (8-byte aligned). Entries may be called from any thread; the reads complete on the file device's
// command thread. One recursive mutex per stream covers every entry and every completion.
//
// Chunk data is outside input: a header whose size is below 8, has its top byte set or could never
// fit the buffer is taken as an end chunk, and a chunk of a reserved type is discarded; a corrupt
// header (other than zero padding), or a file that ends inside a chunk, marks the stream damaged
// for its reader to tell.
#include "core/mutex.h"

#include <cstdint>

// Chunks lie at any byte offset of the ring (sizes need not be multiples of 4): the header is
// packed so that a consumer's reads of it are defined wherever it lies.
struct [[gnu::packed]] STREAMCHUNKHDR
{
    uint32_t type;
    uint32_t size; // counts the header; the top byte holds the tap number while the chunk waits
};
static_assert(sizeof(STREAMCHUNKHDR) == 8 && alignof(STREAMCHUNKHDR) == 1, "chunk headers are 8 unaligned bytes");

constexpr uint32_t STREAM_ID = 0x4D525453;
constexpr uint32_t STREAM_WRAPCHUNK = 0xFFFFFFFF;
constexpr uint32_t STREAM_RELEASEDCHUNK = 0xFFFFFFFE;
constexpr int STREAM_PRIORITYLOW = 150;
constexpr int STREAM_PRIORITYHIGH = 50;
constexpr int STREAM_PRIORITY = STREAM_PRIORITYLOW;
constexpr int STREAM_MINBUFFER = 6144;
constexpr int STREAM_FNAMESIZE = 256;

enum STREAMSTATE
{
    STREAM_IDLE = 0,
    STREAM_RUNNING = 1,
    STREAM_STOPPED = 2
};

enum STREAMREQUESTSTATE
{
    STREAMREQUEST_FREE = 0,
    STREAMREQUEST_PENDING = 1,
    STREAMREQUEST_EXECUTING = 2,
    STREAMREQUEST_COMPLETED = 3,
    STREAMREQUEST_CANCELED = 4
};

enum READTYPE
{
    FILEREAD = 0,
    MEMREAD = 1
};

struct STREAMHEADERtag;

struct REQUESTSTRUCTtag
{
    uint32_t id;
    volatile STREAMREQUESTSTATE state;
    REQUESTSTRUCTtag *prev;
    REQUESTSTRUCTtag *next;
    READTYPE type;
    char fname[STREAM_FNAMESIZE];
    const unsigned char *address;
    int parm;
    uint32_t endchunkid;
    unsigned char *datastart;
};

struct FILTERSTRUCTtag
{
    uint32_t mask;
    uint32_t value;
    int tapnum; // -1 or -2: discarded
};

struct TAPSTRUCTtag
{
    STREAMHEADERtag *stream;
    int tapnum;
    int gettable;
    unsigned char *getptr;
};

struct STREAMHEADERtag
{
    uint32_t id;
    TernSystem::Mutex mutex;
    REQUESTSTRUCTtag *request;
    int requests;
    FILTERSTRUCTtag *filter;
    int filters;
    TAPSTRUCTtag *tap;
    int taps;
    unsigned char *actualbufferstart;
    unsigned char *bufferstart;
    unsigned char *bufferend;
    volatile STREAMSTATE state;
    int prioritylow;
    int priorityhigh;
    int greedylevel;
    int greedystate;
    int bufferusage;
    unsigned char *datastart;
    unsigned char *datatail;
    unsigned char *dataend;
    REQUESTSTRUCTtag *firstreq;
    REQUESTSTRUCTtag *curreq;
    REQUESTSTRUCTtag *lastreq;
    REQUESTSTRUCTtag *freereq;
    char fname[STREAM_FNAMESIZE];
    int fhandle;
    int foffset;
    int fop;
    int readsize;
    int readblocksize;
    // The thread installing the read's callback, and whether the read was done by then: that
    // thread goes on with it in its loop instead of recursing once per read block.
    const void *issuer;
    bool doneAtOnce;
    // A request ended at a corrupt header or at a chunk cut short by its file's end; a header of
    // zero bytes is padding, not damage.
    bool damaged;
};

typedef TAPSTRUCTtag *STREAMHANDLE;

// Diagnostics shared with the game's sound manager.
extern int gbWorldDataBlocksAudioRead;
extern int gbAudioInterruptsWorldDataRead;
extern unsigned int uTicksSinceLastAudioReadBailed;
extern int bReadCallbackToggle;

int STREAM_overhead(int requests, int filters, int taps);
STREAMHANDLE STREAM_create(int requests, int filters, int taps, void *memory, int size);
int STREAM_setfilter(STREAMHANDLE handle, int filternum, int mask, int value, int tapnum);
int STREAM_setpriority(STREAMHANDLE handle, int low, int high);
void STREAM_setgreedylevel(STREAMHANDLE handle, int level);
void STREAM_setgreedystate(STREAMHANDLE handle, int on);
STREAMHANDLE STREAM_taphandle(STREAMHANDLE handle, int tapnum);
int STREAM_queuefile(STREAMHANDLE handle, const char *name, int offset, int endchunkid);
int STREAM_queuemem(STREAMHANDLE handle, void *data, int size, int endchunkid);
void STREAM_cancelrequest(STREAMHANDLE handle, int id);
int STREAM_kill(STREAMHANDLE handle);
void STREAM_destroy(STREAMHANDLE handle);
STREAMCHUNKHDR *STREAM_get(STREAMHANDLE handle);
void STREAM_release(STREAMHANDLE handle, STREAMCHUNKHDR *chunk);
int STREAM_gettable(STREAMHANDLE handle);
int STREAM_state(STREAMHANDLE handle);
int STREAM_isendofstream(STREAMHANDLE handle);
// 1 once a request of the stream has ended at damaged data (see STREAMHEADERtag::damaged).
int STREAM_isdamaged(STREAMHANDLE handle);
int STREAM_buffersize(STREAMHANDLE handle);
