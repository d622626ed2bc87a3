#pragma once
// The core library's asynchronous file system. A caller submits an operation (exists, open, read,
// large read, write, size, close) and gets a 32-bit id at once: (counter << 8) | device index,
// never 0. Each registered device (a TernFile::DeviceDriver behind a prefix such as "dvd:") keeps
// a queue of pending operations, smaller priority numbers first and equal ones in submission
// order, and a command thread that runs them one at a time; reads run in passes and are queued
// again between passes. Relative paths go to the null device, which resolves them against the
// search locations. Results are learnt by polling, waiting or a callback (on the command thread)
// and must be collected exactly once with FILESYS_completeop.
//
// All records (operations, handles, devices, search path) are carved at FILE_init from one block
// sized by the options; running out of them fails the submission (id 0) with a report on
// PRINT_ALERT. Callable from any thread once FILE_init has returned.
#include <cstdint>

namespace JV
{
namespace Allocator
{
class IAllocator;
}
} // namespace JV
namespace TernFile
{
class DeviceDriver;
}
struct FILEDEVICE;

// Options; a caller passes its own copy to FILE_getopts and FILE_setopts, with size set first.
// On the 64-bit host the record holds native pointers, so its size is sizeof(FILESYSOPTS), not
// the console's 56 bytes.
struct FILESYSOPTS
{
    int size; // bytes of the caller's record
    JV::Allocator::IAllocator *allocator;
    int MaxOpenFiles; // file-handle records, and driver handles of the disc device
    int MaxFileOps;   // operation records
    int nSearchLocs;
    int nSearchPathLength; // characters of the search-path buffer
    int MaxDevices;        // at most 256: the device index is the id's low byte
    int ThreadStackSize;   // bytes of each command thread's stack
    void *decompresssize;  // decompression hooks: not called by this library
    void *decompress;
    int LargeReadSliceSize; // largest piece a large read or a whole-file load reads per pass
    int AllocAlignBoundary; // alignment of buffers that ask to be aligned
    int DiscType;           // 1: the first search location is "dvd:", else "hd:"
    int mErrorRetryCount;   // not read by this library
};

extern FILESYSOPTS gFileSysOpts;

enum FILEOP_PRIORITY
{
    FPRI_HIGHEST = 0,
    FPRI_NORMAL = 100,
    FPRI_LOWEST = 255
};

enum FOPEN_FLAGS
{
    FOPEN_READONLY = 1,
    FOPEN_CREATE = 2,
    FOPEN_OVERWRITE = 4,
    FOPEN_NOCACHE = 8,
    FOPEN_SEQUENTIAL = 16
};
// Asks only whether the file exists (the handle is closed at once).
constexpr unsigned FOPEN_EXISTTEST = 0x10000;
// Set by the existence test and the quick-information query; no driver reads it.
constexpr unsigned FOPEN_QUERY = 0x20000;

// FILESYS_opstatus results.
enum FILEOP_STATUS
{
    FILEOP_NOTFINISHED = 0,
    FILEOP_FINISHED = 1,
    FILEOP_CANCELLED = -1,
    FILEOP_FAILED = -2, // the open failed
    FILEOP_UNKNOWN = -3
};

// Called with (id, result, userdata): on the device's command thread, or at once in the caller's
// thread by FILESYS_callbackop for an operation already executed.
typedef void (*FILESYS_CALLBACK)(int id, int result, void *userdata);

// Bytes FILE_init needs for the current options.
int FILE_overhead();
// Copies min(opts->size, sizeof) bytes of the options out; 1.
int FILE_getopts(FILESYSOPTS *opts);
// A size below sizeof first clears the options, then copies the caller's bytes in; 1. Options
// take effect at FILE_init.
int FILE_setopts(const FILESYSOPTS *opts);
// Sets the file system up on memory (at least FILE_overhead() bytes), or on a block from the
// options' allocator when memory is null, registers "null:", "dvd:" and "hd:" (indices 0, 1, 2)
// and starts the first search location's device. 0, with a report, when the options are unusable,
// the memory too small or the file system already set up.
int FILE_init(void *memory, int size);
// Stops and removes every device and frees what FILE_init allocated, and the ASYNCFILE table.
void FILE_restore();
// The device a path goes to: its prefix up to the first ':', the first search location's device
// for a path that starts with '/' or '\\', the null device for a relative path; null when no
// registered driver has the name.
FILEDEVICE *FILE_nametodevice(const char *path);

int FILESYS_exists(const char *path, int priority, void *userdata);
// flags: FOPEN_FLAGS; the game opens with 1 (read only), 0 (read and write an existing file), 2
// (create) and 6 (create, overwriting).
int FILESYS_open(const char *path, unsigned flags, int priority, void *userdata);
int FILESYS_close(int handle, int priority, void *userdata);
// offset and bytes are sign-extended. One pass, cut only by the driver's optimal size.
int FILESYS_read(int handle, int offset, void *buffer, int bytes, int priority, void *userdata);
// Passes of at most LargeReadSliceSize bytes.
int FILESYS_readlarge(int handle, uint64_t offset, void *buffer, uint64_t bytes, int priority, void *userdata);
int FILESYS_write(int handle, int offset, const void *buffer, int bytes, int priority, void *userdata);
int FILESYS_size(int handle, int priority, void *userdata);

// FILEOP_STATUS: 0 while pending or running, then the result status.
int FILESYS_opstatus(int id);
// Waits until the operation has executed and returns its status. The main thread runs the polled
// tasks and sleeps 1 ms between checks; other threads wait for the device's completions.
int FILESYS_waitop(int id);
// Collects an executed operation and returns its result: the handle (0 when the open failed),
// bytes read or written, 1 for a close, the size, 1 or 0 for exists. An id that is unknown or not
// yet executed is refused with a report and gives 0.
int64_t FILESYS_completeop64(int id);
int FILESYS_completeop(int id);
// Replaces the callback of a pending or running operation, or calls it at once (device lock held)
// for one already executed.
void FILESYS_callbackop(int id, FILESYS_CALLBACK callback);
// Moves a pending operation to a new priority; nothing once it runs.
void FILESYS_priorityop(int id, int priority);
// Calls fn(priority, data) in the caller's thread while the device's thread starts only
// operations of priority number <= priority, so a short synchronous sequence is not held up.
int FILESYS_atomic(int (*fn)(int priority, void *data), FILEDEVICE *device, int priority, void *data);

namespace TernFile
{
// The device index, or -1 (with a report) when no device record is free.
int AddDevice(DeviceDriver *driver);
void RemoveDevice(unsigned index);
// Entries separated by ';' (at most nSearchLocs); a trailing '/' or '\\' is cut from each. A text
// longer than the buffer is refused with a report and leaves the search path as it was.
void SetSearchPath(const char *text);
void AddSearchLocation(const char *location, bool front);
// Synchronous, bypassing the queues: opens, reads the location and size, closes.
bool GetInfoFastByName(const char *path, unsigned flags, uint64_t &location, uint64_t &size);
void GetInfoFastByHandle(int handle, uint64_t &location, uint64_t &size);
} // namespace TernFile
