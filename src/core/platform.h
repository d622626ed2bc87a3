#pragma once
// The console platform layer: start-up of the console (operating system, disc, video, pads,
// memory pools, threads, timer, file system), a few platform questions (display mode, console
// language, reset) and the disc-error handler, a polled task that freezes the game while the
// drive reports an error: it keeps the pads, the memory card and the screen alive, shows
// "DiscError.fng" with a message in the console's language and returns once the drive recovers.
// Main thread only; DVDErrorTask also runs inside every blocking wait on the disc.
#include "host/os_types.h"
#include "main/timer.h"
#include "ui/language.h"

// The disc's game code (first word of its identity, as the console reads it) and the arena start
// handed to the memory pools, both recorded by InitPlatform.
extern u32 g_GC_Disk_GameName;
extern void *arenaLo;

// The paired-single quantisation registers GQR0-GQR7 as InitPlatform sets them (packed-integer
// loads and stores of the maths and rendering code).
extern u32 GQRValues[8];

// Disc-error state: whether the error screen is up, and the drive state it shows.
extern bool g_discErrorOccured;
extern s32 g_discErrorNumber;

// Reset state of the disc-error handler.
extern bool bResetButtonPressed;
extern bool bQueuedResetWhileSaving;
extern int ResetMode; // -1: no reset pending; 0: restart requested
extern bool bSoftResetComboStarted;
extern OSTick SoftResetComboStartTick;
extern int NumQueuedResets;

// X + B + START held on pad 0 or 1 for longer than kSoftResetHoldMs restarts the console.
constexpr u16 kSoftResetButtons = 0x1600;
constexpr int kSoftResetHoldMs = 500;
// Polled-task rate of DVDErrorTask, in timer ticks.
constexpr int kDVDErrorTaskRate = 2;

// The error screen's package, its message object and the message queued on recovery.
constexpr const char *kDiscErrorPackage = "DiscError.fng";
constexpr unsigned kDiscErrorTextHash = 0xEEFFD04Fu;
constexpr unsigned kDiscErrorRecoveredMessage = 0xC3960EB9u;

enum GCN_DVD_LANGUAGE
{
    GCN_DVD_ENGLISH = 0,
    GCN_DVD_FRENCH = 1,
    GCN_DVD_GERMAN = 2,
    GCN_DVD_ITALIAN = 3,
    GCN_DVD_SPANISH = 4,
    GCN_DVD_DUTCH = 5,
    GCN_DVD_SWEDISH = 6,
    GCN_DVD_NUM_LANGUAGES = 7,
};

enum GCN_DVD_STATE
{
    GCN_DVD_STATE_COVER_OPEN = 0,
    GCN_DVD_STATE_NO_DISK = 1,
    GCN_DVD_STATE_WRONG_DISK = 2,
    GCN_DVD_STATE_RETRY = 3,
    GCN_DVD_STATE_FATAL_ERROR = 4,
    GCN_DVD_STATE_READING_DISC = 5,
    GCN_DVD_NUM_STATES = 6,
};

// The message text (8-bit, '^' breaks a line); a language outside the table reads as English.
const char *GetDiscErrorMessage(int language, int message);

void InitPlatform();
// Video mode 1 when the 60-Hz European mode was chosen, else the build region's, to the renderer.
void InitDisplaySystem();
void FlushCaches();
void EnableInterrupts();
eLanguages GC_GetOSLanguage();
// Restarts the console after two black frames, unless a memory-card operation is in progress.
void CheckReset(int resetType);
// The state for a drive error (no disc, cover open, wrong disc, retry, fatal), else 0.
s32 DVDValidErrorState(s32 driveState);
// The disc-error handler: one pass, and more while the error screen is up.
void DVDErrorTask(void *, int);
// The turn a blocking wait on the disc gives the handler between its polls: DVDErrorTask(0, 0)
// once InitPlatform has run; nothing before, when there is no platform to show an error on.
void DVDErrorTaskWhileWaiting();
void ServicePlatform();
void FinishedRenderingFEngLayer();

// Statistics of the virtual-memory pager.
struct VMStats
{
    unsigned mNumPageFaults;
    unsigned mNumWritebacks;
    float mElapsedTime;
    unsigned mServiceTimeMicroSecs;
    unsigned mServiceTimeMin;
    unsigned mServiceTimeMax;
    unsigned mServiceTimeAvg;

    void Init();
};

struct VMStatsManager
{
    bool mInitialized;
    unsigned long long mFrameCounter;
    VMStats mFrameStats;
    float mElapsedTime;
    unsigned mAccumService_us;
    unsigned mAccumNumFaults;
    float mMinServicePercentPerFrame;
    float mMaxServicePercentPerFrame;
    unsigned mMinNumServicesPerFrame;
    unsigned mMaxNumServicesPerFrame;
    float mMinFrameTime;
    float mMaxFrameTime;
    const char *DebugName;

    void Init(const char *name);
};

extern VMStatsManager gVMStatsManager_FE;
extern VMStatsManager gVMStatsManager_LS;
extern VMStatsManager gVMStatsManager_IG;

enum DemoDiscEndReason
{
    DEMO_DISC_ENDREASON_NONE = -1,
    DEMO_DISC_ENDREASON_ATTRACT_INTERRUPTED = 0,
    DEMO_DISC_ENDREASON_ATTRACT_COMPLETE = 1,
    DEMO_DISC_ENDREASON_PLAYABLE_INACTIVITY_TIMEOUT = 2,
    DEMO_DISC_ENDREASON_PLAYABLE_GAMEPLAY_TIMEOUT = 3,
    DEMO_DISC_ENDREASON_PLAYABLE_COMPLETE = 4,
    DEMO_DISC_ENDREASON_PLAYABLE_QUIT = 5,
};

// The demo-disc settings and timers; no demo disc runs on this console, so Init and SetEndReason
// do nothing.
class DemoDiscManager
{
  public:
    DemoDiscManager();
    void Init(int argc, char **argv);
    void SetEndReason(DemoDiscEndReason reason);

    Timer StartPlayTime;
    Timer LastActivityTime;
    Timer SuspendedPlayTime;
    DemoDiscEndReason nDemoDiscEndReason;
    short NumDemoLoops;
    short Language;
    short Aspect;
    short PlayMode;
    short InactiveTimeout;
    short TotalTimeout;
    short MasterVolumeScale;
    bool bCalledSCEADemoStart;
    bool bAnyKeyPressed;
};

extern DemoDiscManager TheDemoDiscManager;
