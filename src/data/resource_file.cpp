/*
 * Loads files of chunks from disc into memory and hands each chunk to the loader that claims it. A
 * load begins by taking a buffer and queueing a background read. ServiceResourceLoading, called
 * repeatedly on the main thread, later expands the data if it is compressed, swaps and checks the
 * chunk headers, dispatches the chunks and calls the owner back. Begun files complete in creation
 * order, and a failed file still completes, with its error recorded and no chunks. Unloading walks
 * the same chunks backwards through the unloaders. The same dispatch serves chunks embedded in
 * other data and blocks that are moved in memory.
 */
#include "data/resource_file.h"

#include "anim/anim_chunk_loaders.h"
#include "audio/sound_stitch_loader.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "camera/ice_camera_loader.h"
#include "cars/car_chunk_loaders.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/compressed_container.h"
#include "data/disc_report.h"
#include "data/queued_file.h"
#include "main/quick_spline.h"
#include "physics/bounds_loader.h"
#include "render/render_tables.h"
#include "render/sun.h"
#include "track/track_chunk_loaders.h"
#include "ui/feng_chunk_loaders.h"
#include "world/trigger_loader.h"
#include "world/wworld.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

// Kept in creation order, because ServiceResourceLoading completes begun files from the head.
// FindResourceFile searches it from the tail.
bTList<ResourceFile> ResourceFileList;
SlotPool *ResourceFileSlotPool = nullptr;
// Counts files begun but not yet completed. BeginLoading raises it once per file, and
// ServiceResourceLoading lowers it once when that file finishes, whether the load worked or
// failed.
int NumResourcesBeingLoaded = 0;
DelayedResourceCallback DelayedResourceCallbacks[MAX_DELAYED_RESOURCE_CALLBACKS];
int NumDelayedResourceCallbacks = 0;
// Distance in bytes of the move in progress. It is set only while MoveChunks unloads, copies and
// reloads its runs, and is zero again afterwards.
int ChunkMovementOffset = 0;
int PostLoadFixupDisabled = 0;
float MoveChunkMemcpyTime = 0.0f;
float MoveChunkMemcpyAmount = 0.0f;

// Searched from the top for chunks without a registered bChunkLoader, and the first function that
// answers non-zero ends the search. A slot left without an initializer is null, which the search
// skips.
ChunkLoaderFunction LoaderTable[NUM_CHUNK_LOADER_TABLE_ENTRIES] = {
    LoaderFEngFont,
    LoaderEventManager,
    LoaderVisibleSections,
    LoaderJVGLAnimations,
    LoaderJVGLSkeletons,
    LoaderAnimSceneData,
    LoaderAnimDirectoryData,
    LoaderWorldAnimEntityData,
    LoaderWorldAnimDirectoryData,
    LoaderWorldAnimTreeMarker,
    LoaderWorldAnimInstanceEntry,
    LoaderSun,
    LoaderCarInfo,
    LoaderLanguage,
    LoaderWeatherMan,
    LoaderFEngPackage,
    LoaderQuickSpline,
    LoaderICECameras,
    LoaderSoundStichs,
    LoaderFEPresetCars,
    LoaderParameterMaps,
    LoaderWCollisionPack,
    LoaderBounds,
    LoaderTrigger,
    LoaderColourCube,
    LoaderStub,
};

// Searched on its own, not by the index that matched in LoaderTable, so each unloader must
// recognise its chunks by itself. LoaderStub serves here too, since it only compares ids and has
// nothing to undo.
ChunkLoaderFunction UnloaderTable[NUM_CHUNK_LOADER_TABLE_ENTRIES] = {
    UnloaderFEngFont,
    UnloaderEventManager,
    UnloaderVisibleSections,
    UnloaderJVGLAnimations,
    UnloaderJVGLSkeletons,
    UnloaderAnimSceneData,
    UnloaderAnimDirectoryData,
    UnloaderWorldAnimEntityData,
    UnloaderWorldAnimDirectoryData,
    UnloaderWorldAnimTreeMarker,
    UnloaderWorldAnimInstanceEntry,
    UnloaderSun,
    UnloaderCarInfo,
    UnloaderLanguage,
    UnloaderWeatherMan,
    UnloaderFEngPackage,
    UnloaderQuickSpline,
    UnloaderICECameras,
    UnloaderSoundStichs,
    UnloaderFEPresetCars,
    UnloaderParameterMaps,
    UnloaderWCollisionPack,
    UnloaderBounds,
    UnloaderTrigger,
    UnloaderColourCube,
    LoaderStub,
};

namespace
{
constexpr uint32_t kColourCubeChunk = 0x00017006;
constexpr uint32_t kStubChunks[] = {0x00034A07, 0x00034026, 0x00034B00};
constexpr uint32_t kSolidListChunk = 0x80134000;
constexpr uint32_t kTexturePackChunk = 0xB3300000;
constexpr uint32_t kTexturePackHeaderChunk = 0xB0300100;
// The world's tree: loaded once per region, never in a streamed section.
constexpr uint32_t kWorldGridChunk = 0x0003B800;

constexpr int kChunkHeaderSize = static_cast<int>(sizeof(bChunk));
constexpr int kMaxSwapDepth = 64;
constexpr int kChunkNameBuffers = 4;
constexpr int kChunkNameSize = 20;
constexpr int kPermChunkAlignment = 128;
constexpr int kMinPaddingChunk = 9;
constexpr unsigned char kPaddingFill = 0x11;

// The console's slots are 80 bytes; here the record holds native pointers, so a slot is as large
// as the record.
constexpr int kResourceFileSlotSize = static_cast<int>(sizeof(ResourceFile));

unsigned char *Bytes(bChunk *chunk)
{
    return reinterpret_cast<unsigned char *>(chunk);
}

bChunk *ChunkAt(unsigned char *at)
{
    return reinterpret_cast<bChunk *>(at);
}

// The one walk over the chunks of a block: f(chunk, offset) for each chunk that lies wholly inside
// [first, first + size). A chunk that runs past the block ends the walk with a report; answers
// the offset where the walk stopped (size when every chunk fitted).
template <class F>
int WalkChunks(bChunk *first, int size, const char *name, F f)
{
    if (!first || size <= 0)
        return 0;
    int at = 0;
    while (at < size)
    {
        bChunk *chunk = ChunkAt(Bytes(first) + at);
        int room = size - at - kChunkHeaderSize;
        // The room test comes first so that a tail shorter than a header is never read as one.
        // With 8-byte headers and size 100, a first chunk of 40 bytes puts the next at 48, where
        // room is 44; a chunk there claiming 45 bytes stops the walk at 48.
        if (room < 0 || chunk->GetSize() < 0 || chunk->GetSize() > room)
        {
            bReleasePrintf("Chunks of %s: chunk at byte %d runs past the end (%d bytes)\n", name ? name : "", at, size);
            return at;
        }
        f(chunk, at);
        // The size is read again after f has run, so an f that changes it also changes where the
        // walk goes next. ClobberPermChunks makes use of this.
        at += kChunkHeaderSize + chunk->GetSize();
    }
    return at;
}

int CallChunkFunction(bChunk *chunk, bool load)
{
    // Id 0 marks padding, which counts as handled so that it is never reported.
    if (chunk->GetID() == 0)
        return 1;
    // A registered loader has the last word: if it answers 0 the tables are not tried and the
    // chunk is reported as unhandled.
    if (bChunkLoader *loader = bChunkLoader::FindLoader(chunk->GetID()))
        return (load ? loader->GetLoaderFunction() : loader->GetUnloaderFunction())(chunk);
    const ChunkLoaderFunction *table = load ? LoaderTable : UnloaderTable;
    for (int i = 0; i < NUM_CHUNK_LOADER_TABLE_ENTRIES; ++i)
    {
        if (table[i] && table[i](chunk))
            return 1;
    }
    return 0;
}

void ReportUnhandled(bChunk *chunk, int offset, const char *name, bool load)
{
    bReleasePrintf("%s: no %s for chunk %s at byte %d of %s, skipped\n", load ? "LoadChunks" : "UnloadChunks",
                   load ? "loader" : "unloader", GetChunkName(static_cast<int>(chunk->GetID())), offset,
                   name ? name : "");
}

void SwapChunkRange(unsigned char *at, unsigned char *end, int depth)
{
    // Works on raw ranges instead of WalkChunks because sizes are unreadable until their header
    // has been swapped. The parent is therefore swapped before its size and nesting are looked at.
    while (end - at >= kChunkHeaderSize)
    {
        bChunk *chunk = ChunkAt(at);
        EndianSwapChunkHeader(chunk);
        int size = chunk->GetSize();
        // Stops without a report; the bVerifyChunks call in SwapAndVerifyChunks then finds the
        // offending chunk and its offset.
        if (size < 0 || size > end - at - kChunkHeaderSize)
            return;
        if (chunk->IsNestedChunk() && depth < kMaxSwapDepth)
            SwapChunkRange(at + kChunkHeaderSize, at + kChunkHeaderSize + size, depth + 1);
        at += kChunkHeaderSize + size;
    }
}

// Swaps the headers of chunk data in disc order and checks that every chunk lies inside its
// parent; false, with a report naming the block and the offset, when one does not.
bool SwapAndVerifyChunks(bChunk *first, int size, const char *who, const char *name)
{
    // Swapping has to come first, since the check reads sizes in native order. A buffer must pass
    // through here only once, as a second swap would undo the first.
    EndianSwapChunkHeadersRecursive(first, size);
    int bad = first ? bVerifyChunks(first, size) : -1;
    if (bad < 0)
        return true;
    bReleasePrintf("%s: %s: the chunk at byte %d runs past its parent; nothing loaded\n", who, name ? name : "", bad);
    return false;
}

// --- Temporary and permanent chunks ---

struct ChunkSplit
{
    bool WantTemporary;
    bool (*IsTemp)(bChunk *);
    unsigned char *Source;      // the block's start: alignment is kept relative to it
    unsigned char *Destination; // null: measure only
    bool TooDeep;
};

// Bytes of the padding chunk that puts a chunk now at offset at where it was modulo 128.
int PaddingBefore(const ChunkSplit &split, bChunk *chunk, int at)
{
    // Example: a chunk at source offset 300 with the output at 100 gives 200 % 128 = 72, so it
    // lands at 172, and both 300 and 172 are 44 modulo 128. The remainder is negative when the
    // output has run ahead of the source, and adding 128 brings it back into range.
    int gap = static_cast<int>((Bytes(chunk) - split.Source - at) % kPermChunkAlignment);
    if (gap < 0)
        gap += kPermChunkAlignment;
    if (gap == 0)
        return 0;
    // The gap is filled with a real chunk, which needs room for its own header, so a short gap
    // grows by a full 128 and keeps the alignment: 4 becomes 132.
    return gap < kMinPaddingChunk ? gap + kPermChunkAlignment : gap;
}

int WritePadding(const ChunkSplit &split, int at, int padding)
{
    // Without a destination only the offset advances, so measuring and copying go through the same
    // arithmetic and agree on the size.
    if (padding > 0 && split.Destination)
    {
        bChunk header{0, padding - kChunkHeaderSize};
        memcpy(split.Destination + at, &header, sizeof(header));
        memset(split.Destination + at + kChunkHeaderSize, kPaddingFill,
               static_cast<size_t>(padding - kChunkHeaderSize));
    }
    return at + padding;
}

// Measures or copies the chunks of one class from [chunks, chunks + size) to offset at of the
// destination, descending into nested permanent chunks; answers the offset past the last byte.
int SplitPermTempChunks(ChunkSplit &split, bChunk *chunks, int size, int at, int depth)
{
    WalkChunks(chunks, size, "SplitPermTempChunks",
               [&](bChunk *chunk, int)
               {
                   bool temporary = split.IsTemp(chunk);
                   if (chunk->IsNestedChunk() && !temporary)
                   {
                       if (depth >= MAX_TEMP_PERM_CHUNK_DEPTH)
                       {
                           // The chunk is left out of the result, so a result with TooDeep set is
                           // incomplete and must not be used. CanSplitPermTempChunks checks the
                           // flag before anything is copied.
                           split.TooDeep = true;
                           return;
                       }
                       int headerAt = at + PaddingBefore(split, chunk, at);
                       int childrenAt = headerAt + kChunkHeaderSize;
                       // The children go first, at the place they will have once the header is
                       // written, because the header needs their total size and is dropped
                       // altogether when none of them belongs to the wanted class.
                       int end =
                           SplitPermTempChunks(split, chunk->GetFirstChunk(), chunk->GetSize(), childrenAt, depth + 1);
                       if (end == childrenAt)
                           return; // no child of this class: no header either
                       WritePadding(split, at, headerAt - at);
                       if (split.Destination)
                       {
                           bChunk header{chunk->GetID(), end - childrenAt};
                           memcpy(split.Destination + headerAt, &header, sizeof(header));
                       }
                       at = end;
                   }
                   else if (temporary == split.WantTemporary)
                   {
                       // A temporary nested chunk is copied whole, children included, without
                       // looking at what they are. Only permanent nested chunks are taken apart.
                       at = WritePadding(split, at, PaddingBefore(split, chunk, at));
                       int bytes = kChunkHeaderSize + chunk->GetSize();
                       if (split.Destination)
                           memcpy(split.Destination + at, chunk, static_cast<size_t>(bytes));
                       at += bytes;
                   }
               });
    return at;
}

// Turns the permanent chunks of the old buffer into padding; a nested permanent chunk loses its
// size as well, so the walk goes on into its children.
void ClobberPermChunks(bChunk *chunks, int size, bool (*isTemp)(bChunk *))
{
    WalkChunks(chunks, size, "ClobberPermChunks",
               [&](bChunk *chunk, int)
               {
                   if (isTemp(chunk))
                       return;
                   if (chunk->IsNestedChunk())
                   {
                       // The children are handled while the size is still known. With the size
                       // then set to 0, any later walk steps over the bare header and meets the
                       // children as chunks of the outer level, which is how the temporary ones
                       // among them still reach their loaders.
                       ClobberPermChunks(chunk->GetFirstChunk(), chunk->GetSize(), isTemp);
                       chunk->Size = 0;
                   }
                   chunk->ID = 0;
               });
}

// True when the block holds temporary chunks and its permanent ones can move to a new buffer of
// *permSize bytes; otherwise the block is loaded in place.
bool CanSplitPermTempChunks(bChunk *chunks, int size, int allocationParams, const char *allocationName,
                            bool (*isTemp)(bChunk *), int *permSize)
{
    const char *name = allocationName ? allocationName : "";
    ChunkSplit measure{true, isTemp, Bytes(chunks), nullptr, false};
    // Zero temporary bytes means there is nothing to separate, unless the measuring stopped at the
    // depth limit; that case goes on to be reported below.
    if (SplitPermTempChunks(measure, chunks, size, 0, 0) == 0 && !measure.TooDeep)
        return false;
    ChunkSplit perm{false, isTemp, Bytes(chunks), nullptr, false};
    *permSize = SplitPermTempChunks(perm, chunks, size, 0, 0);
    if (measure.TooDeep || perm.TooDeep)
    {
        bReleasePrintf("LoadTempPermChunks: %s nests deeper than %d levels; loaded in place\n", name,
                       MAX_TEMP_PERM_CHUNK_DEPTH);
        return false;
    }
    if (!CanAllocateChunkMemory(*permSize, allocationParams))
    {
        bReleasePrintf("LoadTempPermChunks: no room for the %d permanent bytes of %s; loaded in place\n", *permSize,
                       name);
        return false;
    }
    return true;
}

// --- Moving chunks ---

struct ChunkRun
{
    int Offset;
    int Size;
};

// Sorts chunks into three classes for MoveChunks: solid lists, texture packs with their headers,
// and everything else. Neighbours of one class may travel as a single run.
int MoveClass(uint32_t id)
{
    if (id == kSolidListChunk)
        return 1;
    if (id == kTexturePackHeaderChunk || id == kTexturePackChunk)
        return 2;
    return 0;
}

void MoveChunksRange(bChunk *chunks, int size, int offset, const char *name)
{
    // The old copy is unloaded before its bytes move and the new one loaded after, so the
    // unloaders still find the data at the address it was loaded from. The copy must cope with
    // overlap, because the distance can be shorter than the run.
    UnloadChunks(chunks, size, name);
    unsigned int start = bGetTicker();
    bOverlappedMemCpy(Bytes(chunks) + offset, chunks, size);
    MoveChunkMemcpyTime += bGetTickerDifference(start);
    MoveChunkMemcpyAmount += static_cast<float>(size);
    LoadChunks(ChunkAt(Bytes(chunks) + offset), size, name);
}

ResourceFile *NewResourceFile(const char *filename, ResourceFileType type, int flags, int fileOffset, int fileSize)
{
    InitResourceLoader();
    // The record is built in place in a pool slot, so it must never be deleted: UnloadResourceFile
    // runs the destructor itself and gives the slot back to the pool.
    void *slot = ResourceFileSlotPool ? bOMalloc(ResourceFileSlotPool) : nullptr;
    if (!slot)
    {
        bReleasePrintf("ResourceFile: no record free for %s\n", filename ? filename : "");
        return nullptr;
    }
    return new (slot) ResourceFile(filename, type, flags, fileOffset, fileSize);
}
} // namespace

// --- ResourceFile ---

ResourceFile::ResourceFile(const char *filename, ResourceFileType type, int flags, int fileOffset, int fileSize)
    : mEnableFreeMemory(true), Type(type), Flags(flags), FileOffset(fileOffset), FileSize(fileSize),
      Filename(bAllocateSharedString(filename)), AllocationName(nullptr), AllocationParams(0),
      FileTransfersInProgress(0), LoadingFinishedFlag(0), LoadError(RESOURCE_FILE_ERROR_NONE), Callback(nullptr),
      CallbackParam(nullptr), pFirstChunk(nullptr), SizeofChunks(0), HotFilename(nullptr),
      pLoadedHotFileEntries(nullptr), NumLoadedHotFileEntries(0), HotFileNumber(0), mLoadingBegun(false)
{
    // Relies on AllocationName already being null from the initializer list, because the call
    // frees the previous name.
    SetAllocationParams(RESOURCE_FILE_DEFAULT_ALLOCATION_PARAMS, filename);
    int size = bFileSize(filename);
    SizeofChunks = size > 0 ? size : 0;
    // A given length replaces the length of the whole file, but only when the file exists: 2048
    // bytes asked of a 5000-byte file gives 2048. With a negative size the count stays 0, and the
    // load later completes without an error.
    if (fileSize > 0 && size >= 0)
        SizeofChunks = fileSize;
    // An empty file on the disc is a damaged one; a missing one is left to the owner.
    if (size == 0)
        LoadError = RESOURCE_FILE_ERROR_EMPTY;
}

ResourceFile::~ResourceFile()
{
    bFreeSharedString(Filename);
    bFreeSharedString(AllocationName);
}

void ResourceFile::SetAllocationParams(int allocationParams, const char *allocationName)
{
    // The new name is taken before the old one is released, so passing in the current
    // AllocationName works.
    const char *name = bAllocateSharedString(allocationName);
    bFreeSharedString(AllocationName);
    AllocationParams = allocationParams;
    AllocationName = name;
}

void ResourceFile::BeginLoading(ResourceFileCallback callback, void *param)
{
    Callback = callback;
    CallbackParam = param;
    mLoadingBegun = true;
    // Counted before anything can fail, because a file that fails here is still completed, and
    // counted down, by the next services. The owner's callback comes from there and not from this
    // call.
    ++NumResourcesBeingLoaded;
    // A buffer set beforehand is used as it is. The container of a compressed file is needed only
    // until it is expanded, so it goes to the top of pool 0, away from the place its contents will
    // take.
    if (!pFirstChunk && !AllocateMemory((Flags & RESOURCE_FILE_FLAG_LZCOMPRESSED) != 0))
    {
        FailLoad(RESOURCE_FILE_ERROR_NO_MEMORY);
        return;
    }
    // A missing or empty file completes at the next service with no chunks.
    if (SizeofChunks == 0)
        return;
    // Raised before the read is queued, so that the callback finds it counted however soon it
    // comes.
    ++FileTransfersInProgress;
    AddQueuedFile(pFirstChunk, Filename, FileOffset, SizeofChunks, FileTransferCallback, this, nullptr);
}

// Takes the buffer for SizeofChunks bytes. It answers true without a buffer when there is nothing
// to hold, so callers must not take true to mean that pFirstChunk is set.
bool ResourceFile::AllocateMemory(bool fromTopOfMainPool)
{
    if (SizeofChunks <= 0)
        return true;
    int flags = AllocationParams;
    if (Flags & RESOURCE_FILE_FLAG_USE_TEMPORARY_MEMORY)
        flags |= ALLOC_FLAG_TOP;
    // A file assigned to another pool falls back to pool 0 when its own has no block large enough:
    // 100 KB meant for a pool whose largest block is 64 KB is asked of pool 0 instead.
    if (fromTopOfMainPool)
        flags = (flags | ALLOC_FLAG_TOP) & ~MEMORY_POOL_NUM_MASK;
    else if ((flags & MEMORY_POOL_NUM_MASK) != 0 && bLargestMalloc(flags) < SizeofChunks)
        flags &= ~MEMORY_POOL_NUM_MASK;
    if (!CanAllocateChunkMemory(SizeofChunks, flags))
    {
        bReleasePrintf("ResourceFile: no room for the %d bytes of %s in pool %d\n", SizeofChunks, Filename,
                       flags & MEMORY_POOL_NUM_MASK);
        return false;
    }
    pFirstChunk = static_cast<bChunk *>(bQuillMalloc(SizeofChunks, AllocationName, 0, flags));
    return pFirstChunk != nullptr;
}

void ResourceFile::FreeMemory()
{
    // With mEnableFreeMemory off the buffer belongs to someone else, so it is neither freed nor
    // forgotten here.
    if (mEnableFreeMemory && pFirstChunk)
    {
        bFree(pFirstChunk);
        pFirstChunk = nullptr;
    }
}

// Only records the outcome. Expanding and dispatching wait for ServiceResourceLoading, which keeps
// completion in creation order even when reads finish in another one.
void ResourceFile::FileTransferCallback(void *param, int error)
{
    ResourceFile *file = static_cast<ResourceFile *>(param);
    --file->FileTransfersInProgress;
    if (error && file->LoadError == RESOURCE_FILE_ERROR_NONE)
    {
        bReleasePrintf("ResourceFile: reading %s failed\n", file->Filename);
        file->LoadError = RESOURCE_FILE_ERROR_READ;
    }
}

void ResourceFile::FailLoad(ResourceFileError error)
{
    // The first error is the one reported; later failures do not replace it.
    if (LoadError == RESOURCE_FILE_ERROR_NONE)
        LoadError = error;
    FreeMemory();
    // FreeMemory leaves the pointer alone when the buffer is not owned, so it is cleared here as
    // well. With no pointer and no size, nothing walks the bad data, not even the unload.
    pFirstChunk = nullptr;
    SizeofChunks = 0;
}

void ResourceFile::DecompressContainer()
{
    unsigned char *container = Bytes(pFirstChunk);
    LZHeader header;
    // SizeofChunks is an int, so a larger expanded size could not be stored. On this path
    // pFirstChunk still points at the container, and FailLoad releases it.
    if (!LZReadHeader(container, static_cast<unsigned>(SizeofChunks), &header) || !LZValidHeader(&header) ||
        header.UncompressedSize > static_cast<uint32_t>(INT_MAX))
    {
        bReleasePrintf("ResourceFile: %s is flagged compressed but holds no valid container header\n", Filename);
        FailLoad(RESOURCE_FILE_ERROR_CONTAINER);
        return;
    }
    int containerSize = SizeofChunks;
    // The container stays reachable through the local pointer while AllocateMemory puts the
    // expanded buffer into pFirstChunk. Both exist at once until the expansion is over, so there
    // has to be memory for the two together.
    pFirstChunk = nullptr;
    SizeofChunks = static_cast<int>(header.UncompressedSize);
    ResourceFileError error = RESOURCE_FILE_ERROR_NONE;
    if (SizeofChunks != 0)
    {
        if (!AllocateMemory(false))
            error = RESOURCE_FILE_ERROR_NO_MEMORY;
        else if (LZDecompress(container, static_cast<unsigned>(containerSize), Bytes(pFirstChunk),
                              static_cast<unsigned>(SizeofChunks)) != SizeofChunks)
        {
            bReleasePrintf("ResourceFile: the container of %s does not expand to its %d bytes\n", Filename,
                           SizeofChunks);
            error = RESOURCE_FILE_ERROR_CONTAINER;
        }
    }
    if (mEnableFreeMemory)
        bFree(container);
    if (error != RESOURCE_FILE_ERROR_NONE)
    {
        // The expanded copy is this loader's own memory, whoever owns the read buffer.
        if (pFirstChunk)
            bFree(pFirstChunk);
        // Cleared before FailLoad, which would otherwise free the same buffer a second time.
        pFirstChunk = nullptr;
        FailLoad(error);
    }
}

// Does nothing until the read is back, then takes the file through all remaining steps in one
// call. Each step looks at LoadError first, so one failure skips the rest.
void ResourceFile::LoadResourceIfFileTransferFinished()
{
    if (LoadingFinishedFlag || FileTransfersInProgress != 0)
        return;
    if (LoadError != RESOURCE_FILE_ERROR_NONE)
        FailLoad(LoadError);
    else if (pFirstChunk && (Flags & RESOURCE_FILE_FLAG_LZCOMPRESSED))
        DecompressContainer();
    if (LoadError == RESOURCE_FILE_ERROR_NONE && pFirstChunk &&
        !SwapAndVerifyChunks(pFirstChunk, SizeofChunks, "ResourceFile", Filename))
        FailLoad(RESOURCE_FILE_ERROR_CHUNKS);
    // Both arguments may come back changed: if the permanent chunks move to a buffer of their own,
    // pFirstChunk and SizeofChunks describe that one.
    if (LoadError == RESOURCE_FILE_ERROR_NONE)
        LoadTempPermChunks(&pFirstChunk, &SizeofChunks, AllocationParams, AllocationName);
    if (Flags & RESOURCE_FILE_FLAG_FREE_AFTER_LOADING)
    {
        FreeMemory();
        // With the size at 0, UnloadResourceFile will not run the unloaders on this file, so the
        // flag suits only chunks whose loaders keep nothing inside the buffer.
        SizeofChunks = 0;
    }
    // Set for failed loads too. Otherwise the file would hold back those created after it, and
    // UnloadResourceFile would wait for it without end.
    LoadingFinishedFlag = 1;
    if (LoadError != RESOURCE_FILE_ERROR_NONE && !mRequired)
        DiscReportFileLeftOut(Filename, ResourceFileErrorText(LoadError));
}

const char *ResourceFileErrorText(ResourceFileError error)
{
    switch (error)
    {
        case RESOURCE_FILE_ERROR_READ:
            return "the read failed or came short";
        case RESOURCE_FILE_ERROR_CONTAINER:
            return "not a valid compressed container";
        case RESOURCE_FILE_ERROR_CHUNKS:
            return "a chunk runs past its parent or the file";
        case RESOURCE_FILE_ERROR_NO_MEMORY:
            return "no memory for its chunks";
        case RESOURCE_FILE_ERROR_EMPTY:
            return "the file is empty";
        default:
            return "refused";
    }
}

// Leaves SizeofChunks standing, because ManualReload needs it to walk the chunks at their new
// address. The buffer is not freed, so the caller must keep hold of it.
void ResourceFile::ManualUnload()
{
    UnloadChunks(pFirstChunk, SizeofChunks, Filename);
    pFirstChunk = nullptr;
}

void ResourceFile::ManualReload(bChunk *newAddress)
{
    pFirstChunk = newAddress;
    // Headers are not swapped again, so the bytes at the new address must be a copy of the data as
    // already loaded.
    LoadChunks(pFirstChunk, SizeofChunks, Filename);
}

// --- Files ---

void InitResourceLoader()
{
    if (!ResourceFileSlotPool)
        ResourceFileSlotPool =
            bNewSlotPool(kResourceFileSlotSize, RESOURCE_FILE_NUM_SLOTS, "ResourceFileSlotPool", MAIN_MEMORY_POOL);
}

ResourceFile *CreateResourceFile(const char *filename, ResourceFileType type, int flags, int fileOffset, int fileSize)
{
    ResourceFile *file = NewResourceFile(filename, type, flags, fileOffset, fileSize);
    // The place in the list is fixed here and not at BeginLoading, so creation decides the order
    // of completion.
    if (file)
        ResourceFileList.AddTail(file);
    return file;
}

// Answers null when no record is free, and the callback is then never called.
ResourceFile *LoadResourceFile(const char *filename, ResourceFileType type, int flags, ResourceFileCallback callback,
                               void *param, int fileOffset, int fileSize)
{
    ResourceFile *file = CreateResourceFile(filename, type, flags, fileOffset, fileSize);
    if (file)
        file->BeginLoading(callback, param);
    return file;
}

void UnloadResourceFile(ResourceFile *file)
{
    if (!file)
        return;
    // A file never begun has nothing in flight to wait for.
    while (file->IsLoadingBegun() && !file->IsLoaded())
    {
        ServiceResourceLoading();
        if (!file->IsLoaded())
            bThreadYield(1);
    }
    // Taken off the list before its chunks are unloaded, so FindResourceFile cannot answer this
    // file while the unloaders run.
    ResourceFileList.Remove(file);
    if (file->pFirstChunk && file->SizeofChunks > 0)
        UnloadChunks(file->pFirstChunk, file->SizeofChunks, file->Filename);
    file->FreeMemory();
    file->~ResourceFile();
    bFree(ResourceFileSlotPool, file);
}

int ServiceResourceLoading()
{
    while (NumDelayedResourceCallbacks > 0)
    {
        // Copied out and removed before the call, so the callback finds a consistent table and may
        // add a new entry, which this same loop then runs.
        DelayedResourceCallback delayed = DelayedResourceCallbacks[0];
        --NumDelayedResourceCallbacks;
        memmove(&DelayedResourceCallbacks[0], &DelayedResourceCallbacks[1],
                sizeof(DelayedResourceCallback) * static_cast<size_t>(NumDelayedResourceCallbacks));
        delayed.pCallback(delayed.Param);
    }
    // Comes before the early exit because the read queue has other users than resource files and
    // needs service even when none is loading.
    ServiceQueuedFiles();
    if (NumResourcesBeingLoaded == 0)
        return 0;
    for (ResourceFile *file = ResourceFileList.GetHead(); !ResourceFileList.EndOfList(file); file = file->GetNext())
    {
        // Files complete in creation order; one created but not yet begun holds none back.
        if (file->IsLoaded() || !file->IsLoadingBegun())
            continue;
        file->LoadResourceIfFileTransferFinished();
        // The first unfinished file stops the walk. If A and B are begun in that order and the
        // read of B returns first, B waits until A is done.
        if (!file->IsLoaded())
            break;
        --NumResourcesBeingLoaded;
        if (file->Callback)
            file->Callback(file->CallbackParam);
        // One file completes per call at most, which spreads the loading cost. Leaving here also
        // means the record is not touched after the callback, which may have unloaded it.
        break;
    }
    return NumResourcesBeingLoaded;
}

bool IsResourceLoadingComplete()
{
    // Files created but never begun do not count, so they cannot keep
    // WaitForResourceLoadingComplete waiting.
    return NumResourcesBeingLoaded == 0 && NumDelayedResourceCallbacks == 0;
}

void WaitForResourceLoadingComplete()
{
    ServiceResourceLoading();
    while (!IsResourceLoadingComplete())
    {
        DVDErrorTaskWhileWaiting();
        bThreadYield(8);
        ServiceResourceLoading();
    }
}

bool SetDelayedResourceCallback(ResourceFileCallback fn, void *param)
{
    if (NumDelayedResourceCallbacks >= MAX_DELAYED_RESOURCE_CALLBACKS)
    {
        bReleasePrintf("SetDelayedResourceCallback: %d callbacks already pending, refused\n",
                       NumDelayedResourceCallbacks);
        return false;
    }
    // ServiceResourceLoading calls fn without a test, so it must not be null. Entries run in the
    // order they were added.
    DelayedResourceCallbacks[NumDelayedResourceCallbacks++] = DelayedResourceCallback{fn, param};
    return true;
}

ResourceFile *FindResourceFile(ResourceFileType type)
{
    // Searches from the tail, so the newest file of the type wins, and it may still be loading.
    for (ResourceFile *file = ResourceFileList.GetTail(); !ResourceFileList.EndOfList(file); file = file->GetPrev())
    {
        if (file->Type == type)
            return file;
    }
    return nullptr;
}

bool IsCurrentlyHotChunking()
{
    return false;
}

// --- Chunk dispatch ---

int CallChunkLoader(bChunk *chunk)
{
    return CallChunkFunction(chunk, true);
}

int CallChunkUnloader(bChunk *chunk)
{
    return CallChunkFunction(chunk, false);
}

namespace
{
// Name of the block LoadChunks is working on, null outside of it. The string is not copied, so a
// loader that needs the name later has to keep its own copy.
const char *sDispatchFileName = nullptr;
// Only ever counts up, so the refusals of one load are the difference between a reading before it
// and one after.
unsigned int sRefusedChunks = 0;
} // namespace

const char *ChunkDispatchFileName()
{
    return sDispatchFileName;
}

void NoteChunkRefused()
{
    ++sRefusedChunks;
}

unsigned int RefusedChunkCount()
{
    return sRefusedChunks;
}

void LoadChunks(bChunk *first, int size, const char *name)
{
    // A loader may load chunks of its own from inside a chunk: the outer name comes back after.
    const char *outer = sDispatchFileName;
    sDispatchFileName = name;
    WalkChunks(first, size, name,
               [&](bChunk *chunk, int offset)
               {
                   if (!CallChunkLoader(chunk))
                       ReportUnhandled(chunk, offset, name, true);
               });
    sDispatchFileName = outer;
    PostLoadFixup();
}

void UnloadChunks(bChunk *first, int size, const char *name)
{
    // Loaders free data the renderer may still be drawing from.
    eWaitUntilRenderingDone();
    // A fixed ring instead of an allocation: each pass walks from the first chunk to the current
    // end and unloads the last 64 it met, last first.
    bChunk *ring[CHUNK_UNLOAD_BATCH_SIZE];
    int end = size;
    while (end > 0)
    {
        // With 150 chunks the first pass unloads numbers 149 to 86, the second 85 to 22 and the
        // third 21 to 0. As each pass walks again from the start, an unloader must leave the
        // headers of the chunks before its own intact.
        int count = 0;
        int walked =
            WalkChunks(first, end, name, [&](bChunk *chunk, int) { ring[count++ % CHUNK_UNLOAD_BATCH_SIZE] = chunk; });
        if (count == 0)
            break;
        if (walked < end)
            end = walked; // a chunk ran past the block: what lies before it is still unloaded
        int batch = count < CHUNK_UNLOAD_BATCH_SIZE ? count : CHUNK_UNLOAD_BATCH_SIZE;
        for (int k = 1; k <= batch; ++k)
        {
            bChunk *chunk = ring[(count - k) % CHUNK_UNLOAD_BATCH_SIZE];
            if (!CallChunkUnloader(chunk))
                ReportUnhandled(chunk, static_cast<int>(Bytes(chunk) - Bytes(first)), name, false);
        }
        // The offset of the earliest chunk unloaded in this pass becomes the next end, so no chunk
        // is unloaded twice. It reaches 0 once the first chunk has been done.
        end = static_cast<int>(Bytes(ring[(count - batch) % CHUNK_UNLOAD_BATCH_SIZE]) - Bytes(first));
    }
    PostLoadFixup();
}

// For chunks in disc order that arrive inside other data. When one is malformed the answer is
// false and no loader has seen any of them, though the headers may already be swapped.
bool LoadEmbeddedChunks(bChunk *first, int size, const char *name)
{
    if (!SwapAndVerifyChunks(first, size, "LoadEmbeddedChunks", name))
        return false;
    LoadChunks(first, size, name);
    return true;
}

bool CanAllocateChunkMemory(int size, int allocFlags)
{
    if (size <= 0)
        return true;
    if (bLargestMalloc(allocFlags) >= size)
        return true;
    // When the pool itself has no block large enough, its overflow pool is asked with the other
    // flags unchanged. Only this one step is followed, not the overflow pool of the overflow pool.
    int overflow = MemoryPoolInfoTable[allocFlags & MEMORY_POOL_NUM_MASK].OverflowPoolNumber;
    return overflow >= 0 && overflow < NUM_MEMORY_POOLS &&
           bLargestMalloc((allocFlags & ~MEMORY_POOL_NUM_MASK) | overflow) > size;
}

void EndianSwapChunkHeader(bChunk *chunk)
{
    // Copied out: the header may lie at any byte.
    uint32_t id = chunk->ID;
    int32_t size = chunk->Size;
    bEndianSwap32(&id);
    bEndianSwap32(&size);
    chunk->ID = id;
    chunk->Size = size;
}

void EndianSwapChunkHeadersRecursive(bChunk *first, int size)
{
    if (first && size > 0)
        SwapChunkRange(Bytes(first), Bytes(first) + size, 0);
}

bool IsTempChunk(bChunk *)
{
    // No chunk is temporary in this system, so every file is loaded in place.
    return false;
}

bool LoadTempPermChunks(bChunk **first, int *size, int allocationParams, const char *allocationName)
{
    return LoadTempPermChunks(first, size, allocationParams, allocationName, IsTempChunk);
}

bool LoadTempPermChunks(bChunk **first, int *size, int allocationParams, const char *allocationName,
                        bool (*isTemp)(bChunk *))
{
    bChunk *chunks = *first;
    int permSize = 0;
    // False is not a failure: it says the block was loaded where it lies and still owns its
    // buffer. True means the old buffer has been freed and the caller's pointer and size now
    // describe the permanent copy.
    if (!CanSplitPermTempChunks(chunks, *size, allocationParams, allocationName, isTemp, &permSize))
    {
        LoadChunks(chunks, *size, allocationName);
        return false;
    }
    // Asks for at least one byte, so a block of nothing but temporary chunks still gets a buffer.
    unsigned char *permanent =
        static_cast<unsigned char *>(bQuillMalloc(permSize > 0 ? permSize : 1, allocationName, 0, allocationParams));
    ChunkSplit perm{false, isTemp, Bytes(chunks), permanent, false};
    SplitPermTempChunks(perm, chunks, *size, 0, 0);
    // The copy must be finished by now, since this destroys the originals. Without it the next
    // line would load the permanent chunks from a buffer that is about to be freed.
    ClobberPermChunks(chunks, *size, isTemp);
    LoadChunks(chunks, *size, allocationName);
    // Permanent chunks load while the temporary ones are still present, so their loaders can use
    // them. The temporary ones are unloaded only after that.
    LoadChunks(ChunkAt(permanent), permSize, allocationName);
    UnloadChunks(chunks, *size, allocationName);
    bFree(chunks);
    *first = ChunkAt(permanent);
    *size = permSize;
    return true;
}

// Moves a loaded block by cutting it into runs and taking each through unload, copy and load. All
// refusals come before the first run is touched, so false leaves the block loaded at its old
// address.
bool MoveChunks(bChunk *newAddress, bChunk *oldAddress, int size, const char *name)
{
    ChunkRun runs[MAX_CHUNK_MOVE_RUNS];
    int numRuns = 0;
    int previousClass = -1;
    bool tooMany = false;
    bool holdsWorld = false;
    WalkChunks(oldAddress, size, name,
               [&](bChunk *chunk, int offset)
               {
                   uint32_t id = chunk->GetID();
                   holdsWorld = holdsWorld || id == kWorldGridChunk;
                   // Padding goes with the chunk before it.
                   int chunkClass = id == 0 && previousClass >= 0 ? previousClass : MoveClass(id);
                   // A change of class opens a run, and so does every solid list or texture pack
                   // even after one of its own kind. Two plain chunks, two solid lists and a
                   // padding chunk make three runs, the padding travelling with the second list.
                   bool opensRun =
                       numRuns == 0 || chunkClass != previousClass || id == kSolidListChunk || id == kTexturePackChunk;
                   previousClass = chunkClass;
                   int bytes = kChunkHeaderSize + chunk->GetSize();
                   if (!opensRun)
                       runs[numRuns - 1].Size += bytes;
                   else if (numRuns < MAX_CHUNK_MOVE_RUNS)
                       runs[numRuns++] = ChunkRun{offset, bytes};
                   else
                       tooMany = true;
               });
    if (tooMany)
    {
        bReleasePrintf("MoveChunks: %s cuts into more than %d runs; not moved\n", name ? name : "",
                       MAX_CHUNK_MOVE_RUNS);
        return false;
    }
    // The grid, the triggers and the road network keep addresses inside the world's tree, and its
    // unload closes the world with every pack and object in it: a reload could not follow.
    if (holdsWorld)
    {
        bReleasePrintf("MoveChunks: %s holds the world chunk 0x3B800, which stays where it loaded; not moved\n",
                       name ? name : "");
        return false;
    }
    // Game memory lies below 4 GB, so the distance fits an int.
    int offset = static_cast<int>(Bytes(newAddress) - Bytes(oldAddress));
    ChunkMovementOffset = offset;
    for (int k = 0; k < numRuns; ++k)
    {
        // Down: first run first; up: last run first, so no run is overwritten before it moves.
        const ChunkRun &run = runs[offset < 0 ? k : numRuns - 1 - k];
        MoveChunksRange(ChunkAt(Bytes(oldAddress) + run.Offset), run.Size, offset, name);
    }
    ChunkMovementOffset = 0;
    return true;
}

void PostLoadFixup()
{
    // LoadChunks and UnloadChunks both end here, so a move of ten runs comes by at least twenty
    // times. Whoever sets PostLoadFixupDisabled to save that work has to clear it and call this
    // once at the end.
    if (PostLoadFixupDisabled)
        return;
    if (eDirtyTextures)
        eLightUpdateTextures();
    eFixUpTables();
}

const char *GetChunkName(int id)
{
    // The result points into one of four buffers used in turn, so up to four names can appear in
    // one print and the fifth call overwrites the first. Each name takes 17 characters and a
    // terminator.
    static char names[kChunkNameBuffers][kChunkNameSize];
    static int next = 0;
    if (id == 0)
        return "BCHUNK_NULL";
    char *name = names[next];
    next = (next + 1) % kChunkNameBuffers;
    bSNPrintf(name, kChunkNameSize, "BCHUNK_0x%08X", static_cast<unsigned int>(id));
    return name;
}

// --- This layer's loaders ---

// The world registers its own loader for packs, which answers first; the table entry only
// reaches the same code.
int LoaderWCollisionPack(bChunk *chunk)
{
    return LoaderCollisionPack(chunk);
}

int UnloaderWCollisionPack(bChunk *chunk)
{
    return UnloaderCollisionPack(chunk);
}

int LoaderColourCube(bChunk *chunk)
{
    // Claims the chunk without doing anything, which keeps it from being reported as unhandled.
    return chunk->GetID() == kColourCubeChunk ? 1 : 0;
}

int UnloaderColourCube(bChunk *chunk)
{
    return chunk->GetID() == kColourCubeChunk ? 1 : 0;
}

int LoaderStub(bChunk *chunk)
{
    // These ids are accepted and ignored, for loading and unloading alike.
    for (uint32_t id : kStubChunks)
    {
        if (chunk->GetID() == id)
            return 1;
    }
    return 0;
}
