#pragma once
// Resource files: chunk files read in the background and handed, chunk by chunk, to the loaders of
// the subsystems that own their chunks. A record is created, its memory allocated, its read queued
// (queued files), and the main loop's service finishes files strictly in creation order, at most
// one per call: decompression of a compressed container, the chunk headers swapped, the chunks
// checked and dispatched, the owner's callback. A file whose read failed, whose container is bad
// or whose chunks do not fit the file, or a file on the disc that holds no bytes, is a load error:
// nothing of it is dispatched and it finishes with no chunks (a file that is not on the disc
// finishes with none and no error). The chunk dispatch (LoadChunks, UnloadChunks) also serves every other holder of
// chunks in memory. Records come from one slot pool; everything runs on the main thread.
#include "base/blist.h"

struct bChunk;

enum ResourceFileType
{
    RESOURCE_FILE_NONE = 0,
    RESOURCE_FILE_GLOBAL = 1,
    RESOURCE_FILE_FRONTEND = 2,
    RESOURCE_FILE_INGAME = 3,
    RESOURCE_FILE_TRACK = 4,
    RESOURCE_FILE_NIS = 5,
    RESOURCE_FILE_CAR = 6,
    RESOURCE_FILE_LANGUAGE = 7,
    RESOURCE_FILE_REPLAY = 8,
};

enum ResourceFileFlags
{
    RESOURCE_FILE_FLAG_HOTCHUNKABLE = 1, // stored only
    RESOURCE_FILE_FLAG_USE_TEMPORARY_MEMORY = 2,
    RESOURCE_FILE_FLAG_FREE_AFTER_LOADING = 4,
    RESOURCE_FILE_FLAG_LZCOMPRESSED = 8,
};

// Why a file finished without dispatching anything.
enum ResourceFileError
{
    RESOURCE_FILE_ERROR_NONE = 0,
    RESOURCE_FILE_ERROR_READ = 1,      // the read failed or came short
    RESOURCE_FILE_ERROR_CONTAINER = 2, // flagged compressed but not a valid container
    RESOURCE_FILE_ERROR_CHUNKS = 3,    // a chunk runs past its parent or the file
    RESOURCE_FILE_ERROR_NO_MEMORY = 4, // the chunk memory could not be had
    RESOURCE_FILE_ERROR_EMPTY = 5,     // the file is on the disc but holds no bytes
};

// Why a file finished without its chunks, in words.
const char *ResourceFileErrorText(ResourceFileError error);

constexpr int RESOURCE_FILE_DEFAULT_ALLOCATION_PARAMS = 0x2000; // pool 0, 128-byte alignment
constexpr int RESOURCE_FILE_NUM_SLOTS = 80;
constexpr int MAX_DELAYED_RESOURCE_CALLBACKS = 8;
constexpr int NUM_CHUNK_LOADER_TABLE_ENTRIES = 26;
constexpr int CHUNK_UNLOAD_BATCH_SIZE = 64;
constexpr int MAX_CHUNK_MOVE_RUNS = 128;
constexpr int MAX_TEMP_PERM_CHUNK_DEPTH = 10;

typedef void (*ResourceFileCallback)(void *param);
typedef int (*ChunkLoaderFunction)(bChunk *chunk);

class ResourceFile : public bTNode<ResourceFile>
{
  public:
    ResourceFile(const char *filename, ResourceFileType type, int flags, int fileOffset, int fileSize);
    ~ResourceFile();

    void SetAllocationParams(int allocationParams, const char *allocationName);
    void BeginLoading(ResourceFileCallback callback, void *param);
    // False (nothing allocated, a report) when the pool cannot hold SizeofChunks bytes.
    bool AllocateMemory(bool fromTopOfMainPool);
    void FreeMemory();
    // Finishes the file once its reads are in: decompress, swap, check and dispatch.
    void LoadResourceIfFileTransferFinished();
    void ManualUnload();
    void ManualReload(bChunk *newAddress);
    bool IsLoaded() const { return LoadingFinishedFlag != 0; }
    // The file's owner stops the program, naming it, when it finishes with a load error: the
    // resource loader then does not say it too. Other files are said once (DiscReportFileLeftOut).
    void SetRequired() { mRequired = true; }
    bool IsLoadingBegun() const { return mLoadingBegun; }

    static void FileTransferCallback(void *param, int error);

    bool mEnableFreeMemory;
    ResourceFileType Type;
    int Flags;
    int FileOffset;             // of the data inside the disc file
    int FileSize;               // bytes to read; 0 for the whole file
    const char *Filename;       // shared string
    const char *AllocationName; // shared string
    int AllocationParams;       // bMalloc flags of the chunk memory
    int FileTransfersInProgress;
    int LoadingFinishedFlag;
    ResourceFileError LoadError;
    ResourceFileCallback Callback;
    void *CallbackParam;
    bChunk *pFirstChunk;
    int SizeofChunks;
    // Hot reloading does not exist; the fields stay empty.
    const char *HotFilename;
    void *pLoadedHotFileEntries;
    int NumLoadedHotFileEntries;
    int HotFileNumber;

  private:
    // Drops the chunk memory; the file finishes with no chunks and keeps the first error.
    void FailLoad(ResourceFileError error);
    void DecompressContainer();

    bool mLoadingBegun; // BeginLoading has run: the file counts among those being loaded
    bool mRequired = false;
};

struct DelayedResourceCallback
{
    ResourceFileCallback pCallback;
    void *Param;
};

class SlotPool;

extern bTList<ResourceFile> ResourceFileList;
extern SlotPool *ResourceFileSlotPool;
extern int NumResourcesBeingLoaded;
extern DelayedResourceCallback DelayedResourceCallbacks[MAX_DELAYED_RESOURCE_CALLBACKS];
extern int NumDelayedResourceCallbacks;
extern ChunkLoaderFunction LoaderTable[NUM_CHUNK_LOADER_TABLE_ENTRIES];
extern ChunkLoaderFunction UnloaderTable[NUM_CHUNK_LOADER_TABLE_ENTRIES];
// New address minus old while MoveChunks runs, else 0: loaders that keep pointers into chunk
// data read it to treat the unload/load pair as a move.
extern int ChunkMovementOffset;
extern int PostLoadFixupDisabled;
extern float MoveChunkMemcpyTime;   // milliseconds
extern float MoveChunkMemcpyAmount; // bytes

void InitResourceLoader();
// Null (a report) when no record is free.
ResourceFile *CreateResourceFile(const char *filename, ResourceFileType type, int flags, int fileOffset, int fileSize);
ResourceFile *LoadResourceFile(const char *filename, ResourceFileType type, int flags, ResourceFileCallback callback,
                               void *param, int fileOffset, int fileSize);
// Drives loading until the file has finished, then unloads and destroys it; null is ignored.
void UnloadResourceFile(ResourceFile *file);
// Once a frame: delayed callbacks, queued files, then at most one file finished. Answers the
// number of files still being loaded.
int ServiceResourceLoading();
bool IsResourceLoadingComplete();
void WaitForResourceLoadingComplete();
// Runs fn(param) at the next service. False (a report, nothing queued) when 8 are pending.
bool SetDelayedResourceCallback(ResourceFileCallback fn, void *param);
ResourceFile *FindResourceFile(ResourceFileType type);
bool IsCurrentlyHotChunking();

// Chunk dispatch. The block's top-level chunks go to their loaders; a chunk that no loader
// handles, or one that runs past the block, is reported and skipped.
void LoadChunks(bChunk *first, int size, const char *name);
// While LoadChunks dispatches, the name it was given (the file the chunks came from), so that a
// loader that refuses one can name it; null outside a dispatch.
const char *ChunkDispatchFileName();
// A loader that refuses a chunk of outside data notes it here after its own report; an owner that
// cannot go on without every chunk of its block compares the count around the dispatch.
void NoteChunkRefused();
unsigned int RefusedChunkCount();
// Unloads the top-level chunks last first, in batches of 64.
void UnloadChunks(bChunk *first, int size, const char *name);
// For chunk data still in disc order inside other data: swaps, checks, then LoadChunks. False
// (nothing loaded, a report) when a chunk runs past its parent or the block.
bool LoadEmbeddedChunks(bChunk *first, int size, const char *name);
// Room for size bytes with these bMalloc flags in the pool or the overflow pool it hands requests
// to. Sizes come from files: memory that cannot be had is refused before bMalloc would halt.
bool CanAllocateChunkMemory(int size, int allocFlags);
void EndianSwapChunkHeader(bChunk *chunk);
// Swaps every header of the block, nested ones included; the walk stops at a header that runs
// past its parent.
void EndianSwapChunkHeadersRecursive(bChunk *first, int size);
int CallChunkLoader(bChunk *chunk);
int CallChunkUnloader(bChunk *chunk);
bool IsTempChunk(bChunk *chunk);
// Loads a block whose temporary chunks are loaded, unloaded and dropped while its permanent ones
// move to a new buffer. True when it replaced the buffer (*first, *size hold the new one).
bool LoadTempPermChunks(bChunk **first, int *size, int allocationParams, const char *allocationName);
// The same with the classification given.
bool LoadTempPermChunks(bChunk **first, int *size, int allocationParams, const char *allocationName,
                        bool (*isTemp)(bChunk *));
// Moves loaded chunks from oldAddress to newAddress (the ranges may overlap). False (a report,
// nothing moved) when the chunks cut into more than 128 runs or hold the world chunk, whose tree
// stays where it loaded.
bool MoveChunks(bChunk *newAddress, bChunk *oldAddress, int size, const char *name);
void PostLoadFixup();
const char *GetChunkName(int id);

// Loaders of this layer's own entries of the loader table.
int LoaderWCollisionPack(bChunk *chunk);
int UnloaderWCollisionPack(bChunk *chunk);
int LoaderColourCube(bChunk *chunk);
int UnloaderColourCube(bChunk *chunk);
int LoaderStub(bChunk *chunk);
