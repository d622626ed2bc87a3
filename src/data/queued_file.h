#pragma once
// Queued files: the one queue of background reads. A caller names a file, a byte range and a
// destination and is called back on the main thread when the bytes are there. The queue picks the
// next disc read: highest priority first, queueing order among equals, a floor that holds reads
// while the track streamer is busy (for at most 12 services in a row), BlockSize to cut long reads
// so urgent ones overtake them, at most three reads in flight and only of one file at a time, and
// neighbouring small reads of one file merged into one read (a bundle). Every decision that
// depends on timing goes through the input recording, so a replay loads in the same order.
// Records and bundles come from one slot pool of 200; everything runs on the main thread.
//
// Callbacks get error 0 when the bytes arrived and 1 when the file could not be opened, the range
// runs past its end, the disc read failed or a compressed read could not be expanded.
#include "base/blist.h"

class bFile;

enum QueuedFileStatus
{
    QWAITING = 0,
    QREADING = 1,
    QDONE = 2,
    QERROR = 3
};

struct QueuedFileParams
{
    int Priority;         // larger runs first
    int BlockSize;        // most bytes one disc read of this file takes
    bool Compressed;      // the bytes are a compressed container, expanded before the callback
    int UncompressedSize; // bytes after expansion; the destination holds at least this many
};

constexpr int QUEUED_FILE_DEFAULT_BLOCK_SIZE = 0x7FFFFFF;
constexpr int QUEUED_FILE_NUM_SLOTS = 200;
constexpr int QUEUED_FILE_MAX_READS_IN_FLIGHT = 3;
constexpr int QUEUED_FILE_MIN_PRIORITY_TIMEOUT = 10;
constexpr int QUEUED_FILE_MAX_HANDLE = 100000;
constexpr int QUEUED_FILE_DECOMPRESSION_TABLE_SIZE = 32;
constexpr int QUEUED_FILE_LAST_NAME_SIZE = 100;
// Longest name the input recording holds, terminator included.
constexpr int QUEUED_FILE_JOYLOG_NAME_SIZE = 128;

constexpr int QUEUED_FILE_BUNDLE_MAX_FILES = 10;
constexpr int QUEUED_FILE_BUNDLE_MAX_SPAN = 0x40000;
constexpr int QUEUED_FILE_BUNDLE_MAX_WASTE = 0x8000;
constexpr int QUEUED_FILE_BUNDLE_ALIGNMENT = 2048;
constexpr int QUEUED_FILE_BUNDLE_MEMORY_RESERVE = 0x10000;

typedef void (*QueuedFileCallback)(void *param, int error);
typedef void (*QueuedFileCallback2)(void *param, int error, void *param2);

class QueuedFile : public bTNode<QueuedFile>
{
  public:
    QueuedFile(void *buf, const char *filename, int filePos, int numBytes, void *callback, void *param, void *param2,
               int useParam2, const QueuedFileParams *params);
    ~QueuedFile();

    void BeginRead();
    void CallDoneCallback(int error);
    static void ReadDoneCallback(void *param);
    static int SortByPriority(QueuedFile *a, QueuedFile *b);

    void *pBuf;
    const char *Filename; // shared string
    int FilePos;
    int NumBytes;
    int NumRead; // bytes already requested from the disc
    QueuedFileParams Params;
    void *CallbackFunction;
    void *CallbackParam;
    void *CallbackParam2;
    int CallbackModeUseParam2;
    int Handle;
    QueuedFileStatus Status;
    float StartReadTime;
    bFile *pReadFile; // the file of the read in flight, to see whether it failed

    static int CurrentHandle;
    static QueuedFile *DecompressionTable[QUEUED_FILE_DECOMPRESSION_TABLE_SIZE];
    static int DecompressionTableBot; // entries taken out
    static int DecompressionTableTop; // entries put in
};

// Small reads of one file merged into one read of the span that covers them all.
class QueuedFileBundle
{
  public:
    bool TestAddQueuedFile(QueuedFile *file);
    // False (nothing queued) when the read buffer cannot be had.
    bool BeginRead();
    void ReadCallback(int error);
    static void ReadCallbackBridge(void *param, int error);

    signed char *ReadBuffer;
    int ReadBufferBot; // first file position covered
    int ReadBufferTop; // one past the last
    int NumBytesQueued;
    short MemoryPoolNumber;
    short NumQueuedFiles;
    QueuedFile *QueuedFiles[QUEUED_FILE_BUNDLE_MAX_FILES];
};

class SlotPool;

extern bTList<QueuedFile> WaitingQueuedFileList;
extern bTList<QueuedFile> ReadingQueuedFileList;
extern int QueuedFileNumReadsInProgress;
extern SlotPool *QueuedFileSlotPool;
extern int QueuedFileDefaultPriority;
extern int QueuedFileMinPriority;
extern int QueuedFileMinPriorityTimeoutCounter;
extern int QueuedFileJoylogEnabled;
extern int EnableQueuedFileBundle;
extern char LastQueuedFilename[QUEUED_FILE_LAST_NAME_SIZE];
extern float QueuedFileDebugTimeStart;

void InitQueuedFiles();
// Cop-speech archives are read at once through bFile, outside the queue.
void AddQueuedFile(void *buf, const char *filename, int filePos, int numBytes, QueuedFileCallback callback,
                   void *param, const QueuedFileParams *params);
void AddQueuedFile2(void *buf, const char *filename, int filePos, int numBytes, QueuedFileCallback2 callback,
                    void *param, void *param2, const QueuedFileParams *params);
void ServiceQueuedFiles();
void CheckQueuedFileCallbacks();
void StartQueuedFileReading();
bool IsQueuedFileBusy();
void BlockWhileQueuedFileBusy();
void SetQueuedFileMinPriority(int priority);
int GetQueuedFileSize(const char *filename);
float GetQueuedFileDebugTime();
bool IsQueuedFileJoyloggable(const char *filename);
