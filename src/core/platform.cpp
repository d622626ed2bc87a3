#include "core/platform.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "core/file_async.h"
#include "core/filesys.h"
#include "core/systask.h"
#include "core/threads.h"
#include "core/timer.h"
#include "host/dvd.h"
#include "host/os_arena.h"
#include "host/os_interrupt.h"
#include "host/os_reset.h"
#include "host/pad.h"
#include "host/vi.h"
#include "main/build_region.h"
#include "profile/memory_card.h"
#include "render/display.h"

#include <atomic>

u32 g_GC_Disk_GameName = 0;
void *arenaLo = nullptr;
u32 GQRValues[8] = {};

VMStatsManager gVMStatsManager_FE;
VMStatsManager gVMStatsManager_LS;
VMStatsManager gVMStatsManager_IG;
DemoDiscManager TheDemoDiscManager;

namespace
{
constexpr int kTimerHz = 100;
constexpr int kMaxOpenFiles = 32;
constexpr int kMaxFileOps = 64;
constexpr int kDiscTypeDvd = 1;
constexpr int kAsyncFileRequests = 16;
constexpr u32 kResetCode = 1;

// Packed-integer formats: unsigned 8-bit, unsigned 16-bit, signed 8-bit, signed 16-bit scaled by
// 2^-11, unsigned 8-bit scaled by 2^-7 and signed 8-bit scaled by 2^-6 (GQR2 to GQR7).
constexpr u32 kGQRSetup[8] = {0, 0, 0x00040004, 0x00050005, 0x00060006, 0x0B070B07, 0x07040704, 0x06060606};

// The statistics managers are set up with the unit, before anything can read them.
struct PlatformUnitStartup
{
    PlatformUnitStartup()
    {
        gVMStatsManager_FE.Init("Frontend");
        gVMStatsManager_LS.Init("Loading");
        gVMStatsManager_IG.Init("InGame");
    }
} sPlatformUnitStartup;

void InitFileSystem()
{
    FILESYSOPTS opts{};
    opts.size = sizeof(opts);
    FILE_getopts(&opts);
    opts.allocator = gMemoryAllocator;
    opts.MaxOpenFiles = kMaxOpenFiles;
    opts.MaxFileOps = kMaxFileOps;
    opts.DiscType = kDiscTypeDvd;
    FILE_setopts(&opts);
    FILE_init(nullptr, 0);
    ASYNCFILE_init(kAsyncFileRequests, 0);
}

u32 ReadGameCode()
{
    const DVDDiskID *id = DVDGetCurrentDiskID();
    const unsigned char *code = reinterpret_cast<const unsigned char *>(id->gameName);
    // The console reads the four characters as one big-endian word.
    return u32(code[0]) << 24 | u32(code[1]) << 16 | u32(code[2]) << 8 | u32(code[3]);
}

bool sPlatformStarted = false;

bool CardBusy()
{
    return MemoryCard::s_pThis && MemoryCard::s_pThis->IsCardBusy();
}
} // namespace

void InitPlatform()
{
    // The base library and the host's operating system need no start-up of their own.
    bQuillInit();
    DVDInit();
    VIInit();
    PADInit();

    arenaLo = OSGetArenaLo();
    bMemoryInit();

    THREAD_init();
    TIMER_init(kTimerHz);

    g_GC_Disk_GameName = ReadGameCode();

    InitFileSystem();

    SYNCTASK_add(DVDErrorTask, kDVDErrorTaskRate, 0, nullptr);
    sPlatformStarted = true;

    for (int i = 2; i < 8; ++i)
        GQRValues[i] = kGQRSetup[i];
    // The tool chain's profiler is not part of the host build: nothing more to start.
}

void DVDErrorTaskWhileWaiting()
{
    if (sPlatformStarted)
        DVDErrorTask(nullptr, 0);
}

void InitDisplaySystem()
{
    VIDEO_MODE mode = BuildRegion::IsPal() ? MODE_PAL : MODE_NTSC;
    if (bEURGB60)
        mode = MODE_PAL60;
    eSetDisplaySystem(mode);
}

void FlushCaches()
{
    // The processor synchronisation: loaded code and data are seen by every thread after it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void EnableInterrupts()
{
    OSEnableInterrupts();
}

eLanguages GC_GetOSLanguage()
{
    if (BuildRegion::IsEuropeFr())
        return eLANGUAGE_FRENCH;
    if (BuildRegion::IsEuropeGer())
        return eLANGUAGE_GERMAN;
    if (BuildRegion::IsJapan())
        return eLANGUAGE_JAPANESE;
    return eLANGUAGE_ENGLISH;
}

void CheckReset(int resetType)
{
    // A reset during a card operation could leave a broken save: it waits for the operation.
    if (CardBusy())
        return;
    for (int frame = 0; frame < 2; ++frame)
    {
        VISetBlack(1);
        VIFlush();
        VIWaitForRetrace();
    }
    OSResetSystem(resetType, kResetCode, 0);
}

s32 DVDValidErrorState(s32 driveState)
{
    switch (driveState)
    {
        case DVD_STATE_NO_DISK:
        case DVD_STATE_COVER_OPEN:
        case DVD_STATE_WRONG_DISK:
        case DVD_STATE_RETRY:
        case DVD_STATE_FATAL_ERROR:
            return driveState;
        default:
            return 0;
    }
}

void ServicePlatform() {}

void FinishedRenderingFEngLayer() {}

void VMStats::Init()
{
    *this = VMStats{};
    mServiceTimeMin = 0xFFFFFFFFu;
}

void VMStatsManager::Init(const char *name)
{
    *this = VMStatsManager{};
    mFrameStats.Init();
    DebugName = name;
    mMinNumServicesPerFrame = 9999999;
    mMinServicePercentPerFrame = 9999999.0f;
    mMinFrameTime = 9999999.0f;
    mMaxServicePercentPerFrame = -9999999.0f;
    mMaxFrameTime = -9999999.0f;
}

DemoDiscManager::DemoDiscManager() : StartPlayTime(0), LastActivityTime(0), SuspendedPlayTime(0) {}

void DemoDiscManager::Init(int, char **) {}

void DemoDiscManager::SetEndReason(DemoDiscEndReason) {}
