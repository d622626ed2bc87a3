#include "main/code_overlay.h"

#include "base/bprintf.h"
#include "base/crc32.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "host/os_cache.h"

#include <cstdint>
#include <cstring>

#include "host/asan.h"

#if HOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace
{
// Stands for the overlay's code: fixed at build time, so that a stale or foreign mirror file
// fails the CRC check.
constexpr unsigned char ResidentByte(uint32_t i)
{
    return static_cast<unsigned char>((i * 0x9E3779B1u) >> 24);
}

struct ResidentOverlay
{
    ResidentOverlay()
    {
        for (uint32_t i = 0; i < CODE_OVERLAY_SIZE; ++i)
            Bytes[i] = ResidentByte(i);
    }
    alignas(32) unsigned char Bytes[CODE_OVERLAY_SIZE];
};

ResidentOverlay sCodeOverlay;

constexpr int kTaborCodeOverlay = 0x37;
constexpr int kFilenameSize = 64;

void FlushCaches()
{
    DCFlushRange(CodeOverlayStart, CODE_OVERLAY_SIZE);
    ICInvalidateRange(CodeOverlayStart, CODE_OVERLAY_SIZE);
}

bool OverlayEnabled()
{
    return EnableCodeOverlay || EnableCodeOverlayDebuggingOnly;
}

bool PoolHoldsAllocations(int pool)
{
    void *first = nullptr;
    return bMemoryGetAllocations(pool, &first, 1) > 0;
}

// Closes the overlay pool when nothing lives in it any more. False (a report) while its owners
// still hold allocations: the pool stays open and the region keeps them.
bool TryCloseOverlayPool()
{
    if (!CodeOverlayMemoryPoolNumber)
        return true;
    bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1);
    if (PoolHoldsAllocations(CodeOverlayMemoryPoolNumber))
    {
        bReleasePrintf("CodeOverlay: pool %d still holds allocations; it stays open\n", CodeOverlayMemoryPoolNumber);
        return false;
    }
    bCloseMemoryPool(CodeOverlayMemoryPoolNumber);
    CodeOverlayMemoryPoolNumber = 0;
#if HOST_ASAN
    // The closed pool leaves its free memory marked unaddressable; the region is the overlay's again.
    ASAN_UNPOISON_MEMORY_REGION(CodeOverlayStart, CODE_OVERLAY_SIZE);
#endif
    return true;
}

void CheckResidentOverlay(const char *filename)
{
    int size = 0;
    void *data = nullptr;
    if (bFileExists(filename))
        data = bGetFile(filename, &size, 0);
    if (!data)
        size = 0;
    unsigned int fileCrc = bCalculateCrc32(data, size, 0xFFFFFFFF);
    unsigned int codeCrc = bCalculateCrc32(CodeOverlayStart, CODE_OVERLAY_SIZE, 0xFFFFFFFF);
    if (fileCrc != codeCrc)
    {
        bReleasePrintf("CodeOverlay: %s does not match the resident overlay; the overlay stays resident\n", filename);
        EnableCodeOverlay = 0;
        EnableCodeOverlayDebuggingOnly = 0;
    }
    if (data)
        bFree(data);
    CodeOverlayFirstTime = 0;
}
} // namespace

unsigned char *const CodeOverlayStart = sCodeOverlay.Bytes;
unsigned char *const CodeOverlayEnd = sCodeOverlay.Bytes + CODE_OVERLAY_SIZE;

int EnableCodeOverlay = 1;
int EnableCodeOverlayDebuggingOnly = 0;
int CodeOverlayFirstTime = 1;
void (*CodeOverlayCallback)(int param) = nullptr;
int CodeOverlayMemoryPoolNumber = 0;

void GetCodeOverlayResidentImage(unsigned char *out)
{
    for (uint32_t i = 0; i < CODE_OVERLAY_SIZE; ++i)
        out[i] = ResidentByte(i);
}

void GetBuildVersionName(char *buffer)
{
    strcpy(buffer, "Release");
}

void GetCodeOverlayFilename(char *buffer)
{
    char version[16];
    GetBuildVersionName(version);
    bSNPrintf(buffer, kFilenameSize, "Frontend\\CodeOverlay%s.bin", version);
}

void CodeOverlayLoadingFrontend(void (*callback)(int param), int param)
{
    if (!OverlayEnabled())
    {
        if (callback)
            callback(param);
        return;
    }
    char filename[kFilenameSize];
    GetCodeOverlayFilename(filename);
    if (CodeOverlayFirstTime)
    {
        // The region still holds the overlay: nothing is read.
        CheckResidentOverlay(filename);
        if (callback)
            callback(param);
        return;
    }
    // A read-back over allocations still held, or from a file that does not fill the region
    // exactly, would corrupt them or leave stale bytes: the region is left as it is.
    int size = GetQueuedFileSize(filename);
    if (!TryCloseOverlayPool() || size != CODE_OVERLAY_SIZE)
    {
        if (size != CODE_OVERLAY_SIZE)
            bReleasePrintf("CodeOverlay: %s has %d bytes, the overlay %d; not read back\n", filename, size,
                           CODE_OVERLAY_SIZE);
        if (callback)
            callback(param);
        return;
    }
    CodeOverlayCallback = callback;
    AddQueuedFile(CodeOverlayStart, filename, 0, size, CodeOverlayLoadedFrontendCallback,
                  reinterpret_cast<void *>(static_cast<intptr_t>(param)), nullptr);
}

void CodeOverlayLoadedFrontendCallback(void *param, int error)
{
    if (error)
        bReleasePrintf("CodeOverlay: the read-back of the overlay failed\n");
    FlushCaches();
    if (CodeOverlayCallback)
    {
        void (*callback)(int) = CodeOverlayCallback;
        CodeOverlayCallback = nullptr;
        callback(static_cast<int>(reinterpret_cast<intptr_t>(param)));
    }
}

void CodeOverlayUnloadingFrontend() {}

void CodeOverlayLoadingGame()
{
    if (!OverlayEnabled())
        return;
    // A race before any front-end load makes no CRC check.
    CodeOverlayFirstTime = 0;
    if (EnableCodeOverlayDebuggingOnly)
    {
        uint32_t fill[2] = {CODE_OVERLAY_DEBUG_FILL, CODE_OVERLAY_DEBUG_FILL};
        for (unsigned char *p = CodeOverlayStart; p + sizeof(fill) <= CodeOverlayEnd - 8; p += sizeof(fill))
            memcpy(p, fill, sizeof(fill));
        FlushCaches();
        return;
    }
    if (!CodeOverlayMemoryPoolNumber)
    {
        uint32_t range[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CodeOverlayStart)),
                             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(CodeOverlayEnd))};
        bTaborCallSync("DRAVEL", kTaborCodeOverlay, range, static_cast<int>(sizeof(range)), nullptr, 0);
        int pool = bGetFreeMemoryPoolNum();
        if (pool < 0)
        {
            bReleasePrintf("CodeOverlay: no free pool number; the overlay stays resident\n");
            return;
        }
        CodeOverlayMemoryPoolNumber = pool;
        bInitMemoryPool(pool, CodeOverlayStart, CODE_OVERLAY_SIZE, "CodeOverlay");
        FlushCaches();
    }
    bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, CodeOverlayMemoryPoolNumber);
}

void CodeOverlayUnloadingGame()
{
    if (OverlayEnabled() && CodeOverlayMemoryPoolNumber)
        TryCloseOverlayPool();
}
