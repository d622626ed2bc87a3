/*
 * Queues file reads and delivers them through callbacks. A request becomes a slot-pool record that
 * joins the waiting list as it is constructed; ServiceQueuedFiles first finishes the oldest read
 * in progress, then sorts the waiting list by priority and moves records to the reading list.
 * Large reads return to the waiting list between blocks, compressed ones pass through a
 * decompression table, and neighbouring reads of one file may be joined into a bundle. Names, read
 * statuses and bundle decisions go through the joylog, so a replay must ask for them in the order
 * the recording did.
 */
#include "data/queued_file.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "cars/car_loader.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/compressed_container.h"
#include "input/joylog.h"
#include "main/timer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

bTList<QueuedFile> WaitingQueuedFileList;
bTList<QueuedFile> ReadingQueuedFileList;
// Matches the length of ReadingQueuedFileList, including reads that are complete but not yet
// finished by a service. Change the two together.
int QueuedFileNumReadsInProgress = 0;
SlotPool *QueuedFileSlotPool = nullptr;
int QueuedFileDefaultPriority = 5;
int QueuedFileMinPriority = 0;
// Counts the passes in which only the priority floor kept the queue idle; reset when a read
// starts.
int QueuedFileMinPriorityTimeoutCounter = 0;
int QueuedFileJoylogEnabled = 1;
int EnableQueuedFileBundle = 1;
char LastQueuedFilename[QUEUED_FILE_LAST_NAME_SIZE];
float QueuedFileDebugTimeStart = 0.0f;

int QueuedFile::CurrentHandle = 1;
// A ring of compressed reads waiting to be expanded. Bot and Top only count up and are reduced
// modulo the table size when indexing, so Top - Bot is the number waiting.
QueuedFile *QueuedFile::DecompressionTable[QUEUED_FILE_DECOMPRESSION_TABLE_SIZE];
int QueuedFile::DecompressionTableBot = 0;
int QueuedFile::DecompressionTableTop = 0;

namespace
{

// A cop-speech read outside the queue: the caller's callback waiting for its bytes.
struct QueuedFileBypassRead
{
    QueuedFileCallback Callback;
    void *Param;
    // Kept so that the completion callback can ask for read errors; ReadBypassingQueue calls
    // bClose on it right after issuing the read.
    bFile *File;
};

// The console's slots are 72 bytes; here the records hold native pointers, so a slot is as large
// as the largest record taken from the pool.
constexpr int kQueuedFileSlotSize =
    static_cast<int>(std::max({sizeof(QueuedFile), sizeof(QueuedFileBundle), sizeof(QueuedFileBypassRead)}));

const char kCopSpeechPattern[] = "Sound\\Speech\\CopSpeech*.big";
const char kCarsPrefix[] = "CARS\\";
constexpr int kCarsPrefixLength = 5;
constexpr int kBundleAllocFlags = 0x1040; // top of the pool, 64-byte alignment

// Makes the pool on first use, so a request may come before any explicit InitQueuedFiles. Callers
// must handle null.
void *TakeQueuedFileSlot()
{
    InitQueuedFiles();
    return QueuedFileSlotPool ? bOMalloc(QueuedFileSlotPool) : nullptr;
}

// Records are built by placement new in pool slots, so the destructor is run by hand and the slot
// returned to its pool; delete must not be used on them.
void DestroyQueuedFile(QueuedFile *file)
{
    file->~QueuedFile();
    bFree(QueuedFileSlotPool, file);
}

void DestroyQueuedFileBundle(QueuedFileBundle *bundle)
{
    // Null when the bundle was given up before BeginRead got a buffer.
    if (bundle->ReadBuffer)
        bFree(bundle->ReadBuffer);
    bundle->~QueuedFileBundle();
    bFree(QueuedFileSlotPool, bundle);
}

QueuedFile *NewQueuedFile(void *buf, const char *filename, int filePos, int numBytes, void *callback, void *param,
                          void *param2, int useParam2, const QueuedFileParams *params)
{
    void *slot = TakeQueuedFileSlot();
    if (!slot)
    {
        bReleasePrintf("QueuedFile: no record free for %s\n", filename ? filename : "");
        return nullptr;
    }
    // The constructor also puts the record on the waiting list, so a non-null result is already
    // queued.
    return new (slot) QueuedFile(buf, filename, filePos, numBytes, callback, param, param2, useParam2, params);
}

// The first name of a queued file as both recordings hold it: at most 127 characters.
void BoundJoylogName(const char *filename, char (&name)[QUEUED_FILE_JOYLOG_NAME_SIZE])
{
    bSafeStrCpy(name, filename, QUEUED_FILE_JOYLOG_NAME_SIZE);
}

void RecordQueuedFilename(const char *filename)
{
    char name[QUEUED_FILE_JOYLOG_NAME_SIZE];
    BoundJoylogName(filename, name);
    // The size counts the terminator: "abc" is recorded as 4, then its three letters and a zero.
    // It is at most 128, which fits the 8 bits used for it.
    int size = bStrLen(name) + 1;
    if (Joylog::IsCapturing())
    {
        Joylog::AddData(size, 8, JOYLOG_CHANNEL_QUEUEDFILENAME);
        for (int i = 0; i < size; ++i)
            Joylog::AddData(static_cast<unsigned char>(name[i]), 8, JOYLOG_CHANNEL_QUEUEDFILENAME);
        return;
    }
    if (!Joylog::IsReplaying())
        return;
    char recorded[QUEUED_FILE_JOYLOG_NAME_SIZE] = {};
    int recordedSize = Joylog::GetData(8, JOYLOG_CHANNEL_QUEUEDFILENAME);
    // Every recorded byte is read so that the replay stays in step; only the first 127 are kept.
    for (int i = 0; i < recordedSize; ++i)
    {
        int c = Joylog::GetData(8, JOYLOG_CHANNEL_QUEUEDFILENAME);
        if (i < QUEUED_FILE_JOYLOG_NAME_SIZE - 1)
            recorded[i] = static_cast<char>(c);
    }
    // The replay state is asked again after the reads, so names are compared only if the replay is
    // still running.
    if (Joylog::IsReplaying() && bStrICmp(recorded, name) != 0)
    {
        // The run no longer loads what the recording loaded: go on live from here.
        bReleasePrintf("QueuedFile: replay recorded %s where %s is queued; replay ends\n", recorded, name);
        Joylog::BreakOffReplay();
    }
}

bool IsLastQueuedFilename(const char *filename)
{
    return bStrNCmp(filename, LastQueuedFilename, QUEUED_FILE_LAST_NAME_SIZE) == 0;
}

// Expands a compressed read in place: the container is copied out of the destination and
// decompressed back into it.
QueuedFileStatus ExpandQueuedFile(QueuedFile *file)
{
    // The destination first receives the container and then the expanded data, so it must have
    // room for the larger of NumBytes and UncompressedSize.
    int size = file->Params.UncompressedSize;
    unsigned char *dest = static_cast<unsigned char *>(file->pBuf);
    if (size < 0)
    {
        bReleasePrintf("QueuedFile: %s at %d has uncompressed size %d\n", file->Filename, file->FilePos, size);
        return QERROR;
    }
    void *copy = bMalloc(file->NumBytes > 0 ? file->NumBytes : 1, MAIN_MEMORY_POOL | ALLOC_FLAG_TOP);
    if (!copy)
    {
        bReleasePrintf("QueuedFile: no memory to expand %s at %d\n", file->Filename, file->FilePos);
        return QERROR;
    }
    memcpy(copy, dest, static_cast<size_t>(file->NumBytes));
    int expanded = LZDecompress(static_cast<unsigned char *>(copy), static_cast<unsigned>(file->NumBytes), dest,
                                static_cast<unsigned>(size));
    bFree(copy);
    // UncompressedSize must be exact: a shorter result counts as a failure just as an error code
    // does.
    if (expanded != size)
    {
        bReleasePrintf("QueuedFile: %s at %d expanded to %d bytes, %d expected\n", file->Filename, file->FilePos,
                       expanded, size);
        return QERROR;
    }
    return QDONE;
}

void ExpandCompressedQueuedFiles()
{
    while (QueuedFile::DecompressionTableBot != QueuedFile::DecompressionTableTop)
    {
        int at = QueuedFile::DecompressionTableBot % QUEUED_FILE_DECOMPRESSION_TABLE_SIZE;
        QueuedFile *file = QueuedFile::DecompressionTable[at];
        QueuedFile::DecompressionTable[at] = nullptr;
        // Until this line the status is still QREADING, which keeps the read from being finished
        // with its bytes still compressed.
        file->Status = ExpandQueuedFile(file);
        ++QueuedFile::DecompressionTableBot;
    }
}

// Delivers completed disc reads and finishes the compressed ones among them.
void ServiceQueuedFileReads()
{
    // Delivery comes first because it can add to the decompression table, which the next call then
    // empties in the same service.
    bServiceFileSystem();
    ExpandCompressedQueuedFiles();
}

void FinishQueuedFile(QueuedFile *file, int error)
{
    // The read leaves the list and the count before its callback, so a callback that queues or
    // services files finds them in agreement. The record is destroyed last because it holds the
    // callback's parameters.
    ReadingQueuedFileList.Remove(file);
    --QueuedFileNumReadsInProgress;
    file->CallDoneCallback(error);
    DestroyQueuedFile(file);
}

// The status of the head read, recorded while capturing and taken from the recording while
// replaying, so completions come at the same services in both runs.
int JoylogQueuedFileStatus(QueuedFile *file)
{
    int status = file->Status;
    if (!QueuedFileJoylogEnabled)
        return status;
    if (Joylog::IsReplaying())
    {
        int recorded = Joylog::GetData(4, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
        // A recorded QREADING is returned even if the read here is already complete, so it
        // finishes at a later service as in the recording. If the recording had finished by now,
        // the loop waits for the real read to catch up.
        if (recorded != QREADING)
        {
            while (file->Status == QREADING)
            {
                bThreadYield(8);
                ServiceQueuedFileReads();
            }
        }
        // A read that failed here has no bytes to hand on, whatever the recording says.
        if (recorded == QDONE && file->Status == QERROR)
            return QERROR;
        return recorded;
    }
    if (Joylog::IsCapturing())
        Joylog::AddData(status, 4, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
    return status;
}

// The pool a bundle's buffer of span bytes would come from, or -1 when none has room.
int ChooseBundlePool(const char *filename, int span)
{
    // The main pool must keep the reserve and still have twice the span in one block: a
    // 100,000-byte bundle needs 200,000 beyond the reserve.
    if (bLargestMalloc(MAIN_MEMORY_POOL) - QUEUED_FILE_BUNDLE_MEMORY_RESERVE >= 2 * span)
        return MAIN_MEMORY_POOL;
    // No car pool has been made while the number is -1.
    if (bStrNICmp(filename, kCarsPrefix, kCarsPrefixLength) == 0 && CarLoaderMemoryPoolNumber >= 0 &&
        bLargestMalloc(CarLoaderMemoryPoolNumber) >= span)
        return CarLoaderMemoryPoolNumber;
    return -1;
}

void StartQueuedFileBundle()
{
    void *slot = TakeQueuedFileSlot();
    if (!slot)
        return;
    QueuedFileBundle *bundle = new (slot) QueuedFileBundle{};
    // Takes files from the head of the sorted list up to the first that does not fit, so a bundle
    // never skips over a file. Members stay on the waiting list until BeginRead succeeds; giving
    // up leaves them queued as they were.
    for (QueuedFile *f = WaitingQueuedFileList.GetHead(); !WaitingQueuedFileList.EndOfList(f); f = f->GetNext())
    {
        if (!bundle->TestAddQueuedFile(f))
            break;
    }
    // One file gains nothing from a bundle. Once started, the bundle belongs to its read and
    // ReadCallbackBridge destroys it.
    if (bundle->NumQueuedFiles >= 2 && bundle->BeginRead())
        return;
    DestroyQueuedFileBundle(bundle);
}

void QueuedFileBypassReadDone(void *param)
{
    QueuedFileBypassRead *read = static_cast<QueuedFileBypassRead *>(param);
    int error = bFileReadErrors(read->File) != 0 ? 1 : 0;
    // The fields are copied out and the slot returned before the callback runs, so the callback
    // may take that slot for a new request.
    QueuedFileCallback callback = read->Callback;
    void *callbackParam = read->Param;
    bFree(QueuedFileSlotPool, read);
    if (callback)
        callback(callbackParam, error);
}

void ReadBypassingQueue(void *buf, const char *filename, int filePos, int numBytes, QueuedFileCallback callback,
                        void *param)
{
    bFile *file = bOpen(filename, BOPEN_MODE_READONLY);
    void *slot = file ? TakeQueuedFileSlot() : nullptr;
    if (!slot)
    {
        bReleasePrintf("QueuedFile: cannot read %s\n", filename);
        bClose(file);
        if (callback)
            callback(param, 1);
        return;
    }
    QueuedFileBypassRead *read = new (slot) QueuedFileBypassRead{callback, param, file};
    bSeek(file, filePos, BSEEK_FROM_START);
    // A negative result is treated as a read that will not be delivered, so the slot is freed and
    // the caller told of the error here, before this function returns.
    if (file->ReadAsync(buf, numBytes, QueuedFileBypassReadDone, read) < 0)
    {
        bFree(QueuedFileSlotPool, read);
        if (callback)
            callback(param, 1);
    }
    bClose(file);
}

} // namespace

// --- QueuedFile ---

QueuedFile::QueuedFile(void *buf, const char *filename, int filePos, int numBytes, void *callback, void *param,
                       void *param2, int useParam2, const QueuedFileParams *params)
    : pBuf(buf), Filename(bAllocateSharedString(filename)), FilePos(filePos), NumBytes(numBytes),
      NumRead(0), Params{QueuedFileDefaultPriority, QUEUED_FILE_DEFAULT_BLOCK_SIZE, false, 0},
      CallbackFunction(callback), CallbackParam(param), CallbackParam2(param2), CallbackModeUseParam2(useParam2),
      Handle(CurrentHandle), Status(QWAITING), StartReadTime(0.0f), pReadFile(nullptr)
{
    if (params)
        Params = *params;
    // A block size of 0 or less would read nothing for ever.
    if (Params.BlockSize <= 0)
        Params.BlockSize = QUEUED_FILE_DEFAULT_BLOCK_SIZE;
    // Handles run from 1 to QUEUED_FILE_MAX_HANDLE and then start at 1 again, so 0 is never given
    // out.
    if (++CurrentHandle > QUEUED_FILE_MAX_HANDLE)
        CurrentHandle = 1;
    // The read a bundle makes for itself comes through here too and is recorded like the others. A
    // replay must therefore form the same bundles.
    RecordQueuedFilename(filename);
    WaitingQueuedFileList.AddTail(this);
}

QueuedFile::~QueuedFile()
{
    bFreeSharedString(Filename);
}

int QueuedFile::SortByPriority(QueuedFile *a, QueuedFile *b)
{
    // Higher numbers go first: a 5 passes against a 3 or another 5, but not against a 7.
    return a->Params.Priority >= b->Params.Priority;
}

void QueuedFile::CallDoneCallback(int error)
{
    if (!CallbackFunction)
        return;
    // The pointer is stored without its type, so this flag must match the signature it was queued
    // with; a wrong flag would call it through the wrong type.
    if (CallbackModeUseParam2)
        reinterpret_cast<QueuedFileCallback2>(CallbackFunction)(CallbackParam, error, CallbackParam2);
    else
        reinterpret_cast<QueuedFileCallback>(CallbackFunction)(CallbackParam, error);
}

void QueuedFile::BeginRead()
{
    StartReadTime = GetQueuedFileDebugTime();
    // An empty read succeeds without opening the file. Its callback still waits for a later
    // service.
    if (NumBytes == 0)
    {
        Status = QDONE;
        return;
    }
    bFile *file = bOpen(Filename, BOPEN_MODE_READONLY);
    if (!file)
    {
        bReleasePrintf("QueuedFile: cannot open %s\n", Filename ? Filename : "");
        Status = QERROR;
        return;
    }
    // One call reads one block: 100,000 bytes in blocks of 64,000 take a read of 64,000 and, after
    // requeueing, one of 36,000.
    int size = std::min(NumBytes - NumRead, Params.BlockSize);
    // The end of this block is added up in 64 bits, so a large position cannot overflow. Later
    // blocks are checked when their turn comes.
    if (FilePos < 0 || NumBytes < 0 || int64_t(FilePos) + NumRead + size > bFileSize(file))
    {
        bReleasePrintf("QueuedFile: %d bytes at %d run past the end of %s (%d bytes)\n", NumBytes, FilePos, Filename,
                       bFileSize(file));
        Status = QERROR;
        bClose(file);
        return;
    }
    // Status and pReadFile must be set before ReadAsync, because ReadDoneCallback may run inside
    // it. Setting them afterwards would overwrite the result it left.
    Status = QREADING;
    bSeek(file, FilePos + NumRead, BSEEK_FROM_START);
    void *dest = static_cast<unsigned char *>(pBuf) + NumRead;
    // Counted before the read is issued: a memory file delivers it at once.
    NumRead += size;
    pReadFile = file;
    if (file->ReadAsync(dest, size, ReadDoneCallback, this) < 0)
    {
        pReadFile = nullptr;
        Status = QERROR;
    }
    bClose(file); // closes once the read is delivered
}

void QueuedFile::ReadDoneCallback(void *param)
{
    QueuedFile *file = static_cast<QueuedFile *>(param);
    // The error count has to be read before pReadFile is cleared on the next line.
    bool failed = bFileReadErrors(file->pReadFile) != 0;
    file->pReadFile = nullptr;
    if (failed)
    {
        file->Status = QERROR;
        return;
    }
    // Only the last block of a compressed read holds the whole container.
    if (file->Params.Compressed && file->NumRead >= file->NumBytes)
    {
        // Status is left at QREADING here; ExpandCompressedQueuedFiles sets the final one.
        DecompressionTable[DecompressionTableTop % QUEUED_FILE_DECOMPRESSION_TABLE_SIZE] = file;
        ++DecompressionTableTop;
        return;
    }
    file->Status = QDONE;
}

// --- QueuedFileBundle ---

bool QueuedFileBundle::TestAddQueuedFile(QueuedFile *file)
{
    // Reads already begun and compressed reads stay out, since ReadCallback only copies whole,
    // plain ranges.
    if (NumQueuedFiles >= QUEUED_FILE_BUNDLE_MAX_FILES || file->NumRead != 0 || file->Params.Compressed)
        return false;
    if (NumQueuedFiles > 0 && bStrCmp(file->Filename, QueuedFiles[0]->Filename) != 0)
        return false;
    if (file->FilePos < 0 || file->NumBytes < 0)
        return false;
    // Only the start is rounded down to the alignment, which must be a power of two for this mask;
    // the end stays exact.
    int64_t bot = file->FilePos & ~(QUEUED_FILE_BUNDLE_ALIGNMENT - 1);
    int64_t top = int64_t(file->FilePos) + file->NumBytes;
    if (NumQueuedFiles > 0)
    {
        bot = std::min<int64_t>(bot, ReadBufferBot);
        top = std::max<int64_t>(top, ReadBufferTop);
    }
    int64_t span = top - bot;
    // Growth less the file's own bytes is what would be read for nothing. If the bundle covers 0
    // to 1000 and the file has 300 bytes at 1200, the span grows by 500, of which 200 are waste.
    int64_t growth = span - (ReadBufferTop - ReadBufferBot);
    if (span > QUEUED_FILE_BUNDLE_MAX_SPAN || growth - file->NumBytes > QUEUED_FILE_BUNDLE_MAX_WASTE)
        return false;
    int pool = ChooseBundlePool(file->Filename, static_cast<int>(span));
    bool refused = pool < 0;
    // Free memory can differ between runs, so this decision is recorded and replayed. The tests
    // above depend only on the queued requests and are not.
    if (QueuedFileJoylogEnabled)
    {
        if (Joylog::IsReplaying())
            refused = Joylog::GetData(1, JOYLOG_CHANNEL_QUEUEDFILE_STATUS) != 0;
        else if (Joylog::IsCapturing())
            Joylog::AddData(refused ? 1 : 0, 1, JOYLOG_CHANNEL_QUEUEDFILE_STATUS);
    }
    if (refused)
        return false;
    // A replay may accept a file when no pool has room here; the main pool is then tried, and
    // BeginRead copes if that allocation fails.
    MemoryPoolNumber = static_cast<short>(pool < 0 ? MAIN_MEMORY_POOL : pool);
    ReadBufferBot = static_cast<int>(bot);
    ReadBufferTop = static_cast<int>(top);
    NumBytesQueued += file->NumBytes;
    QueuedFiles[NumQueuedFiles++] = file;
    return true;
}

bool QueuedFileBundle::BeginRead()
{
    int span = ReadBufferTop - ReadBufferBot;
    ReadBuffer =
        static_cast<signed char *>(bMalloc(span, (MemoryPoolNumber & MEMORY_POOL_NUM_MASK) | kBundleAllocFlags));
    if (!ReadBuffer)
    {
        // The members are read one by one instead.
        bReleasePrintf("QueuedFile: no memory for a bundle of %d bytes of %s\n", span, QueuedFiles[0]->Filename);
        return false;
    }
    QueuedFile *read = NewQueuedFile(ReadBuffer, QueuedFiles[0]->Filename, ReadBufferBot, span,
                                     reinterpret_cast<void *>(&ReadCallbackBridge), this, nullptr, 0, nullptr);
    // The members are still waiting at this point, and the caller frees the buffer along with the
    // bundle.
    if (!read)
        return false;
    // From here the members are on neither list. The bundle holds them until ReadCallback calls
    // their callbacks and destroys them.
    for (int i = 0; i < NumQueuedFiles; ++i)
        WaitingQueuedFileList.Remove(QueuedFiles[i]);
    // The bundle's own read starts now, ahead of everything waiting.
    WaitingQueuedFileList.Remove(read);
    WaitingQueuedFileList.AddHead(read);
    return true;
}

void QueuedFileBundle::ReadCallback(int error)
{
    for (int i = 0; i < NumQueuedFiles; ++i)
    {
        QueuedFile *file = QueuedFiles[i];
        // With ReadBufferBot at 4096, a member at file position 5120 is copied from offset 1024.
        // On an error nothing is copied, and each member's callback gets the error.
        if (error == 0)
            memcpy(file->pBuf, ReadBuffer + (file->FilePos - ReadBufferBot), static_cast<size_t>(file->NumBytes));
        file->CallDoneCallback(error);
        DestroyQueuedFile(file);
    }
    NumQueuedFiles = 0;
}

void QueuedFileBundle::ReadCallbackBridge(void *param, int error)
{
    QueuedFileBundle *bundle = static_cast<QueuedFileBundle *>(param);
    bundle->ReadCallback(error);
    // The bundle goes last because its buffer supplies the bytes for every member.
    DestroyQueuedFileBundle(bundle);
}

// --- The queue ---

void InitQueuedFiles()
{
    if (!QueuedFileSlotPool)
        QueuedFileSlotPool =
            bNewSlotPool(kQueuedFileSlotSize, QUEUED_FILE_NUM_SLOTS, "QueuedFileSlotPool", MAIN_MEMORY_POOL);
}

bool IsQueuedFileJoyloggable(const char *filename)
{
    return !bMatchNameWithWildcard(kCopSpeechPattern, filename);
}

void AddQueuedFile(void *buf, const char *filename, int filePos, int numBytes, QueuedFileCallback callback, void *param,
                   const QueuedFileParams *params)
{
    if (!IsQueuedFileJoyloggable(filename))
    {
        // These reads are issued at once in one piece, without priority, joylog or params.
        ReadBypassingQueue(buf, filename, filePos, numBytes, callback, param);
        return;
    }
    // Without a free record the callback gets its error before this function returns, so callers
    // must be ready for that.
    if (!NewQueuedFile(buf, filename, filePos, numBytes, reinterpret_cast<void *>(callback), param, nullptr, 0,
                       params) &&
        callback)
        callback(param, 1);
}

void AddQueuedFile2(void *buf, const char *filename, int filePos, int numBytes, QueuedFileCallback2 callback,
                    void *param, void *param2, const QueuedFileParams *params)
{
    if (!NewQueuedFile(buf, filename, filePos, numBytes, reinterpret_cast<void *>(callback), param, param2, 1,
                       params) &&
        callback)
        callback(param, 1, param2);
}

void CheckQueuedFileCallbacks()
{
    ServiceQueuedFileReads();
    if (QueuedFileNumReadsInProgress == 0)
        return;
    // Reads complete in the order they began.
    QueuedFile *file = ReadingQueuedFileList.GetHead();
    // Only the head is looked at, so one call finishes at most one read, and a completed read
    // behind a slower one waits its turn.
    int status = JoylogQueuedFileStatus(file);
    if (status == QDONE)
    {
        // NumRead counts the blocks issued so far, so a smaller value than NumBytes means QDONE
        // applies to this block only.
        if (file->NumRead < file->NumBytes)
        {
            // The next block is sorted in again with everything else waiting.
            ReadingQueuedFileList.Remove(file);
            --QueuedFileNumReadsInProgress;
            file->Status = QWAITING;
            WaitingQueuedFileList.AddTail(file);
            return;
        }
        FinishQueuedFile(file, 0);
    }
    else if (status == QERROR)
    {
        FinishQueuedFile(file, 1);
    }
}

void StartQueuedFileReading()
{
    for (;;)
    {
        // Reads waiting to be expanded no longer use the disc and are not counted: three in
        // progress with one of them in the table make two.
        int diskReads =
            QueuedFileNumReadsInProgress - (QueuedFile::DecompressionTableTop - QueuedFile::DecompressionTableBot);
        if (diskReads > QUEUED_FILE_MAX_READS_IN_FLIGHT - 1 || WaitingQueuedFileList.IsEmpty())
            return;
        WaitingQueuedFileList.Sort(QueuedFile::SortByPriority);
        // Concurrent reads only of one file, to keep the disc head in one place.
        if (QueuedFileNumReadsInProgress > 0 && !IsLastQueuedFilename(WaitingQueuedFileList.GetHead()->Filename))
            return;
        // Comes before the head is taken, because a successful bundle puts its own read at the
        // head in place of its members.
        if (EnableQueuedFileBundle)
            StartQueuedFileBundle();
        QueuedFile *head = WaitingQueuedFileList.GetHead();
        if (head->Params.Priority < QueuedFileMinPriority)
        {
            // A floor delays low-priority reads but never holds them for ever.
            if (QueuedFileNumReadsInProgress == 0 &&
                QueuedFileMinPriorityTimeoutCounter++ > QUEUED_FILE_MIN_PRIORITY_TIMEOUT)
                QueuedFileMinPriority = 0;
            return;
        }
        QueuedFileMinPriorityTimeoutCounter = 0;
        bSafeStrCpy(LastQueuedFilename, head->Filename, QUEUED_FILE_LAST_NAME_SIZE);
        WaitingQueuedFileList.Remove(head);
        ReadingQueuedFileList.AddTail(head);
        ++QueuedFileNumReadsInProgress;
        // May complete or fail at once. It only sets the status, and the callback comes from
        // CheckQueuedFileCallbacks.
        head->BeginRead();
    }
}

void ServiceQueuedFiles()
{
    // Finishing comes first, so the place it frees can be filled in the same call.
    CheckQueuedFileCallbacks();
    StartQueuedFileReading();
}

bool IsQueuedFileBusy()
{
    // Members of a bundle are on neither list, but the bundle's own read stands in for them.
    return QueuedFileNumReadsInProgress > 0 || !WaitingQueuedFileList.IsEmpty();
}

void BlockWhileQueuedFileBusy()
{
    ServiceQueuedFiles();
    // Callbacks run inside this loop, and files they queue are waited for as well.
    while (IsQueuedFileBusy())
    {
        DVDErrorTaskWhileWaiting();
        bThreadYield(8);
        ServiceQueuedFiles();
    }
}

void SetQueuedFileMinPriority(int priority)
{
    QueuedFileMinPriority = priority;
}

int GetQueuedFileSize(const char *filename)
{
    return bFileSize(filename);
}

float GetQueuedFileDebugTime()
{
    return GetDebugRealTime() - QueuedFileDebugTimeStart;
}
