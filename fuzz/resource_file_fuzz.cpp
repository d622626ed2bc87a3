// A resource file as it arrives from disc: the first input byte holds the owner's flags (bit 0:
// the file is a compressed container; bit 1: free after loading), the rest is the file. It lands
// in the file's own memory, a pool block of exactly its size (the pools poison what lies behind a
// request), and is finished as the resource service finishes a file whose read is done: the
// container checked and expanded, the chunk headers swapped and checked, the chunks dispatched to
// every loader the program links. The file is then unloaded; nothing it allocated may stay.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/compressed_container.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "fuzz_check.h"
#include "world/wworld.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "resource_file", what);
}

void LoadFile(const uint8_t *data, size_t size, bool firstUse = false)
{
    const int flags = ((data[0] & 1) ? RESOURCE_FILE_FLAG_LZCOMPRESSED : 0) |
                      ((data[0] & 2) ? RESOURCE_FILE_FLAG_FREE_AFTER_LOADING : 0);
    const int fileSize = static_cast<int>(size - 1);
    const int before = MemoryPools[MAIN_MEMORY_POOL]->NumAllocations;

    // No file system here: the name is unfound, so the record starts with no size and no memory.
    ResourceFile *file = CreateResourceFile("FUZZ.BUN", RESOURCE_FILE_TRACK, flags, 0, 0);
    Check(file != nullptr, "no record");
    file->SizeofChunks = fileSize;
    file->BeginLoading(nullptr, nullptr);
    // The read itself: BeginLoading queued it on a file system that is not there.
    BlockWhileQueuedFileBusy();
    file->FileTransfersInProgress = 0;
    file->LoadError = RESOURCE_FILE_ERROR_NONE;
    if (fileSize > 0)
        memcpy(file->pFirstChunk, data + 1, static_cast<size_t>(fileSize));
    ServiceResourceLoading();
    Check(file->IsLoaded(), "a file with its read done did not finish");
    Check(IsResourceLoadingComplete(), "loading still counted after the file finished");
    if (file->LoadError != RESOURCE_FILE_ERROR_NONE)
        Check(file->pFirstChunk == nullptr && file->SizeofChunks == 0, "a refused file kept chunks");
    else if (file->pFirstChunk)
        Check(bVerifyChunks(file->pFirstChunk, file->SizeofChunks) < 0, "dispatched chunks that do not fit");
    UnloadResourceFile(file);
    Check(firstUse || MemoryPools[MAIN_MEMORY_POOL]->NumAllocations == before, "the file left memory allocated");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    // A plain and a compressed file first: the file layer and the codecs set up what they keep
    // on their first use, which is no leak of any later input.
    InitResourceLoader();
    // The game opens the world service at start-up; a world chunk met first would make it here.
    WWorld::Init();
    const uint8_t plain[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t compressed[64] = {1};
    int packed = LZCompress(plain + 1, 8, compressed + 1, sizeof(compressed) - 1);
    Check(packed > 0, "no container for the first load");
    LoadFile(plain, sizeof(plain), true);
    LoadFile(compressed, static_cast<size_t>(packed) + 1, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 1 && size <= 1u << 20)
        LoadFile(data, size);
    return 0;
}
