/*
 * Runs a load in two halves around a queued read. LoadFileIntoVirtualMemory claims a slot in
 * queued_vm_files, takes a main-memory buffer and queues the read;
 * MoveFileIntoVirtualMemoryThenLoadChunks, given the slot as its parameter, later fills the
 * auxiliary buffer and loads the chunks. The slot's two pointers carry the state between them:
 * mMainMemAddr stays set while a read is outstanding, and after completion mVirtMemAddr is set
 * when there are chunks to unload. UnloadFileFromVirtualMemory decides what to wait for and what
 * to free from those pointers alone.
 */
#include "data/vm_file.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "data/compressed_container.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "track/track_streamer.h"

#include <climits>
#include <cstring>

VMFile queued_vm_files[NUM_VM_FILES];

namespace
{
// "TEMP[" and "]" add 6 characters to a name of at most 47, so with the terminator the label needs
// 54 of these 56 bytes.
constexpr int kTempNameSize = VM_FILE_NAME_SIZE + 8;

// Returns the buffer to the allocator it came from, so mUsedTrackPool must not change between
// allocation and release. Clearing the pointer makes a second call do nothing and ends the wait in
// UnloadFileFromVirtualMemory.
void ReleaseMainMemory(VMFile *file)
{
    if (!file->mMainMemAddr)
        return;
    if (file->mUsedTrackPool)
        TheTrackStreamer.FreeUserMemory(file->mMainMemAddr);
    else
        bFree(file->mMainMemAddr);
    file->mMainMemAddr = nullptr;
}

void *AllocateMainMemory(VMFile *file, int size)
{
    if (file->mUsedTrackPool)
    {
        char name[kTempNameSize];
        bSNPrintf(name, kTempNameSize, "TEMP[%s]", file->mFilename);
        return TheTrackStreamer.AllocateUserMemory(size, name, 0);
    }
    if (!CanAllocateChunkMemory(size, VM_FILE_MAIN_MEMORY_ALLOC_PARAMS))
        return nullptr;
    return bMalloc(size, VM_FILE_MAIN_MEMORY_ALLOC_PARAMS);
}

// Room for size bytes in auxiliary memory, reported when there is none.
void *AllocateVirtualMemory(const VMFile *file, int size)
{
    if (!CanAllocateChunkMemory(size, GetVirtualMemoryAllocParams()))
    {
        bReleasePrintf("VMFile: no room for the %d bytes of %s in %s\n", size, file->mFilename,
                       GetVirtualMemoryPoolName());
        return nullptr;
    }
    return bMalloc(size, GetVirtualMemoryAllocParams());
}

// Expands the container read into main memory into auxiliary memory; null when it is empty, or
// (reported) not a sound container or cannot be held. *size becomes the expanded size.
void *ExpandIntoVirtualMemory(VMFile *file, int *size)
{
    const unsigned char *container = static_cast<const unsigned char *>(file->mMainMemAddr);
    LZHeader header;
    // *size is still the container's own byte count here. The INT_MAX bound keeps the cast to int
    // below from turning a huge size negative.
    if (!LZReadHeader(container, static_cast<unsigned>(*size), &header) || !LZValidHeader(&header) ||
        header.UncompressedSize > static_cast<uint32_t>(INT_MAX))
    {
        bReleasePrintf("VMFile: %s is flagged compressed but holds no valid container header\n", file->mFilename);
        return nullptr;
    }
    if (header.UncompressedSize == 0)
        return nullptr; // an empty bundle: no chunks
    int expandedSize = static_cast<int>(header.UncompressedSize);
    unsigned char *expanded = static_cast<unsigned char *>(AllocateVirtualMemory(file, expandedSize));
    if (!expanded)
        return nullptr;
    // The result must match the header's size exactly, so a partly filled buffer never reaches the
    // chunk loader.
    if (LZDecompress(container, static_cast<unsigned>(*size), expanded, static_cast<unsigned>(expandedSize)) !=
        expandedSize)
    {
        bReleasePrintf("VMFile: the container of %s does not expand to its %d bytes\n", file->mFilename, expandedSize);
        bFree(expanded);
        return nullptr;
    }
    *size = expandedSize;
    return expanded;
}
} // namespace

VMFile::VMFile()
    : mInit(false), mFilename{}, mCompressed(false), mSize(0), mSizeOfChunks(0), mMainMemAddr(nullptr),
      mVirtMemAddr(nullptr), mUsedTrackPool(false)
{
}

VMFile *GetVMFile()
{
    for (VMFile &file : queued_vm_files)
    {
        if (!file.mInit)
            return &file;
    }
    return nullptr;
}

VMFile *LoadFileIntoVirtualMemory(const char *name, bool compressed, bool useTrackPool)
{
    VMFile *file = GetVMFile();
    if (!file)
        return nullptr;
    // Claimed before anything can fail, so the early returns below hand back a slot that the
    // caller can still unload.
    file->mInit = true;
    bSafeStrCpy(file->mFilename, name, VM_FILE_NAME_SIZE);
    file->mCompressed = compressed;
    file->mUsedTrackPool = useTrackPool;
    int size = GetQueuedFileSize(name);
    // A missing file answers -1: nothing is allocated or read, the slot holds no chunks.
    if (size <= 0)
    {
        if (size < 0)
            bReleasePrintf("VMFile: %s not found\n", file->mFilename);
        return file;
    }
    file->mMainMemAddr = AllocateMainMemory(file, size);
    if (!file->mMainMemAddr)
    {
        bReleasePrintf("VMFile: no main memory to read the %d bytes of %s\n", size, file->mFilename);
        return file;
    }
    // Set before the read is queued, because the completion takes its byte count from here.
    file->mSize = size;
    AddQueuedFile(file->mMainMemAddr, name, 0, size, MoveFileIntoVirtualMemoryThenLoadChunks, file, nullptr);
    return file;
}

void MoveFileIntoVirtualMemoryThenLoadChunks(void *param, int error)
{
    VMFile *file = static_cast<VMFile *>(param);
    if (!file->mInit)
        return;
    if (error)
    {
        bReleasePrintf("VMFile: reading %s failed; nothing loaded\n", file->mFilename);
        ReleaseMainMemory(file);
        return;
    }
    void *data = file->mMainMemAddr;
    int size = file->mSize;
    if (file->mCompressed)
    {
        data = ExpandIntoVirtualMemory(file, &size);
        // Done whether or not the expansion worked; from here on mMainMemAddr is null, which the
        // comparison below depends on.
        ReleaseMainMemory(file);
        if (!data)
            return;
    }
    file->mVirtMemAddr = AllocateVirtualMemory(file, size);
    if (file->mVirtMemAddr)
        memcpy(file->mVirtMemAddr, data, static_cast<size_t>(size));
    // For a plain file data is the main-memory buffer, which ReleaseMainMemory returns to its own
    // allocator. For a container it is the expanded buffer, freed here.
    if (data != file->mMainMemAddr)
        bFree(data);
    ReleaseMainMemory(file);
    if (!file->mVirtMemAddr)
        return;
    if (!LoadEmbeddedChunks(static_cast<bChunk *>(file->mVirtMemAddr), size, file->mFilename))
    {
        // With the pointer cleared, unloading skips UnloadChunks for this slot.
        bFree(file->mVirtMemAddr);
        file->mVirtMemAddr = nullptr;
        return;
    }
    file->mSizeOfChunks = size;
}

void UnloadFileFromVirtualMemory(VMFile *file)
{
    if (!file)
        return;
    // The read's completion would otherwise come to a freed slot.
    while (file->mMainMemAddr)
    {
        // Servicing the queue can run the completion, which clears mMainMemAddr on success and on
        // failure alike; the thread yields when the read is still pending.
        ServiceQueuedFiles();
        if (file->mMainMemAddr)
            bThreadYield(1);
    }
    if (file->mVirtMemAddr)
    {
        // The chunks go before their buffer, since their loaders keep pointers into it.
        UnloadChunks(static_cast<bChunk *>(file->mVirtMemAddr), file->mSizeOfChunks, file->mFilename);
        bFree(file->mVirtMemAddr);
    }
    *file = VMFile();
}
