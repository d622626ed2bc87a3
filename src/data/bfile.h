#pragma once
// bFile: the game's file layer over the core library's asynchronous file system. Plain open, read,
// seek, write and close calls whose read completions are delivered on the main thread by
// bServiceFileSystem. Read-only files open their core handle lazily at the first read and leave it
// in a cache of 4 handles (more only while all are in use); memory-file images registered with
// AddMemoryFile serve small files from RAM; write and append files buffer 8 KB and write
// synchronously. bFile, its read records and the cache entries come from one slot pool of 68
// records ("bFile System"); a full pool fails the open or the read. bFile records are used from the
// main thread only; the core library's completions move read records between two lists under
// bFileMutex on the devices' command threads.
//
// A read that fails or comes short is counted on the file (bFileReadErrors) and bRead answers -1,
// so a caller never takes a stale buffer for data.
#include "base/blist.h"
#include "base/bptr32.h"

#include <cstdint>

namespace TernSystem
{
class Mutex;
}

enum bFileOpenMode
{
    BOPEN_MODE_READONLY = 1,
    BOPEN_MODE_APPEND = 2,
    BOPEN_MODE_WRITE = 6
};

// bSeek's own origins. They differ from the device drivers' whence (0 start, 1 current, 2 end):
// here 1 counts back from the end and 2 moves from the current position.
enum bSeekOrigin
{
    BSEEK_FROM_START = 0,
    BSEEK_BACK_FROM_END = 1,
    BSEEK_FORWARD = 2
};

constexpr int BFILE_WRITE_BUFFER_SIZE = 0x2000;
constexpr int BFILE_NUM_SLOTS = 68;
// The handle cache keeps this many unused handles open.
constexpr int BFILE_NUM_CACHED_HANDLES = 4;
// Filler of the bytes of a memory file that its image does not hold.
constexpr unsigned char BFILE_MISSING_MEMORY_BYTE = 0x21;

struct CachedTernFileHandle : public bTNode<CachedTernFileHandle>
{
    int NumReferences; // open bFiles using the handle
    int FileHandle;
    int FileSize;
    const char *Filename; // shared string

    static bTList<CachedTernFileHandle> HandleList; // least recently used first
    static int NumInstances;
};

class bFile;

struct bFileCallbackEntry : public bTNode<bFileCallbackEntry>
{
    bFile *File;
    void *Buf;
    int Position;
    int NumBytes;
    void (*Callback)(void *);
    void *CallbackParam;
    int FileHandleToClose; // a second handle opened by this read, closed once it is done
    int Result;            // bytes read, -1 when the open failed
};

class bFile : public bTNode<bFile>
{
  public:
    bFile(const char *filename, bFileOpenMode mode);
    ~bFile();

    // Clamps to the file's end and issues the read; the file position advances at issue time.
    // The bytes the read delivers (a memory file's present part), or -1 when no read record is
    // free (nothing issued, no callback).
    int ReadAsync(void *buf, int numBytes, void (*callback)(void *), void *param);
    void Write(const void *data, int numBytes);
    void FlushWriteBuffer();

    static void HandleCompletedCallbacks();
    static void CallbackFunctionOpen(int id, int result, void *entry);
    static void CallbackFunctionRead(int id, int result, void *entry);

    bFileOpenMode OpenMode;
    int FileSize; // -1 while the file has not been found
    int Position;
    int FileHandle; // 0 until a real handle is open
    CachedTernFileHandle *pCachedTernFileHandle;
    int CloseAfterCallbacks;
    int NumPendingCallbacks;
    const char *Filename; // shared string
    int WriteBufferPos;
    int WriteBufferNumBytes;
    int WriteBufferSize;
    unsigned char *WriteBuffer;
    int NumReadErrors; // reads that failed or came short

    static bTList<bFileCallbackEntry> PendingCallbackList;
    static bTList<bFileCallbackEntry> CompletedCallbackList;
    static int TotalNumPendingCallbacks;

  private:
    void OpenLowLevel();
    void MaybeAddCachedHandle();
    int ReadMemoryFile(struct MemoryFileEntry *entry, void *buf, int numBytes, void (*callback)(void *), void *param);
};

// Memory-file image, used in place. The words are little-endian on disc and swapped when the image
// is registered; the links and Data are written then.
struct MemoryFileEntry
{
    uint32_t Hash; // bFileGetFilenameHash of the name
    int32_t Offset;
    int32_t FileSize;   // the size a bFile reports
    int32_t MemorySize; // bytes of the file present in the image
    bPtr32<unsigned char> Data;
};
static_assert(sizeof(MemoryFileEntry) == 20, "memory-file entries are 20 bytes");

struct MemoryFile
{
    bPtr32<MemoryFile> Next;
    bPtr32<MemoryFile> Prev;
    uint32_t Magic; // not validated
    int32_t NumFileEntries;
    MemoryFileEntry FileEntries[1]; // NumFileEntries of them
};
constexpr int MEMORY_FILE_HEADER_SIZE = 16;
constexpr int MEMORY_FILE_MAX_ENTRIES = 8192;
static_assert(sizeof(MemoryFile) == MEMORY_FILE_HEADER_SIZE + sizeof(MemoryFileEntry),
              "memory-file header is 16 bytes");

extern TernSystem::Mutex bFileMutex;
extern bTList<bFile> bFileList;
extern int bFileNumInstances;

void bInitFileSystem();
bFile *bOpen(const char *filename, bFileOpenMode mode, int unused = 0);
void bClose(bFile *file);
int bFileSize(bFile *file);
int bFileSize(const char *filename);
bool bFileExists(const char *filename);
void bReadAsync(bFile *file, void *buf, int numBytes, void (*callback)(void *), void *param);
// Waits for the read: the bytes read (the request clamped to the end of the file; for a memory
// file the part its image holds), or -1 when the file is null, the read could not be issued,
// failed or came short.
int bRead(bFile *file, void *buf, int numBytes);
void bSeek(bFile *file, int offset, int origin);
bool bIsAsyncDone(bFile *file);
void bWaitUntilAsyncDone(bFile *file);
void bWrite(bFile *file, const void *data, int numBytes);
// Reads that failed or came short on this file so far; 0 for null.
int bFileReadErrors(bFile *file);
// The whole file in a block from bMalloc (the caller frees it), or null when it cannot be opened,
// allocated or read in full.
void *bGetFile(const char *filename, int *size, int allocFlags);
void bFPrintf(bFile *file, const char *format, ...);
void bAppendToFile(const char *filename, const void *data, int numBytes);
void bServiceFileSystem();
void bThreadYield(int ms);
bool bIsMainThread();
void bSyncTaskRun();

// Upper-cases a-z and reads '/' as '\\', then bStringHash; names of any length.
unsigned int bFileGetFilenameHash(const char *filename);

// Registers a loaded image of imageSize bytes (the caller owns it and keeps it until
// RemoveMemoryFile). An image whose counts or offsets leave the image is refused with a report and
// left unregistered: false.
bool AddMemoryFile(void *image, int imageSize);
void RemoveMemoryFile(void *image);
MemoryFileEntry *FindMemoryFileEntry(const char *filename);

void bFileFlushCachedFiles();
void bFileFlushCacheFile(const char *filename);
void AsyncCloseFile(int handle);

bool bInitPlatterixDriver(const char *directoryName, const char *dataBaseName);

void ServiceFileStats();
void bFileRunTimingTest();
