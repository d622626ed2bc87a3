#pragma once
// The sound library's system layer: options, the global state sndgs, the library lock, start and
// shut-down, the 100-Hz server with per-voice envelopes, LFOs and fades, the variable-rate timers,
// the main-thread service clients, the library heap, random numbers, the sine table and the
// render-mode check, and the bindings to the core library and to the interface registry.
// The sound thread runs the server and timers holding the lock; everything else runs on the main
// thread and takes the lock itself (SNDSYS_entercritical), which may be taken again by its holder.
#include "base/bptr32.h"

#include <cstdint>

struct SNDIPATCHHEADER;
struct SNDUSERDATACBINFO;
struct BANKLIST;

namespace Snd
{
enum Result
{
    RESULT_OK = 0,
    RESULT_ERR_FILEERROR = -1,
    RESULT_ERR_MEMERROR = -2,
    RESULT_ERR_INVPLAYERTYPE = -3,
    RESULT_ERR_NOTINIT = -4,
    RESULT_ERR_INVOPT = -5,
    RESULT_ERR_GENERAL = -6,
    RESULT_ERR_ALREADYINUSE = -7,
    RESULT_ERR_UNSUPPORTEDOPT = -8,
    RESULT_ERR_DRIVER = -9,
    RESULT_ERR_INVPARAM = -10,
    RESULT_ERR_INVDATAFORMAT = -11,
};

enum Device
{
    DEVICE_MAIN = 0,
    DEVICE_IOP = 1,
    DEVICE_HARDWARE = 2,
    DEVICE_HARDWARE3D = 3,
    DEVICE_COUNT = 4,
};

// Output modes 4 and 5 are the coded four- and six-channel modes, 6 the coded 5.1 mode of the
// other format, 7 and 8 the two surround matrices.
enum OutputMode
{
    OUTPUTMODE_MONO = 0,
    OUTPUTMODE_STEREO = 1,
    OUTPUTMODE_4POINT0 = 2,
    OUTPUTMODE_5POINT1 = 3,
    OUTPUTMODE_CODED4POINT0 = 4,
    OUTPUTMODE_CODED5POINT1 = 5,
    OUTPUTMODE_CODED5POINT1B = 6,
    OUTPUTMODE_MATRIX = 7,
    OUTPUTMODE_MATRIX2 = 8,
};

enum CompatibilityMode
{
    COMPATIBILITY_LOW = -1,
    COMPATIBILITY_MED = 0,
    COMPATIBILITY_HIGH = 1,
    COMPATIBILITY_HIGHEST = 2,
};
} // namespace Snd

// Library codes (negative), see SNDSYS_ResultToSnd.
enum
{
    SNDERR_FILE = -19,
    SNDERR_INUSE = -18,
    SNDERR_UNSUPPORTED = -15,
    SNDERR_NOTINSTALLED = -14,
    SNDERR_DRIVER = -10,
    SNDERR_NOVOICEORMEM = -9,
    SNDERR_INVPARAM = -8,
    SNDERR_INVDATAFORMAT = -7,
    SNDERR_MEM = -6,
    SNDERR_INVOPT = -5,
};

const int SNDSYS_MAXCHANNELS = 6;
const int SNDSYS_MAXRENDERMODES = 6;
const int SNDSYS_MAXCLIENTS = 6;
const int SNDSYS_MAXUSERDATACLIENTS = 4;

// What the platform offers (the driver's capability query). The names of other platforms' devices
// and extensions are carried with neutral names; they mean nothing on this console.
struct SNDSYSCAP
{
    uint16_t outputratemin;
    uint16_t outputratemax;
    uint8_t outputchannelsmin;
    uint8_t outputchannelsmax;
    uint8_t voicesmaincpumax;
    uint8_t voicesiopcpumax;
    uint8_t voicesspumax;
    uint8_t voicesds2dhwmax;
    uint8_t voicesdspmax;
    uint8_t envfx; // environmental-effects extension
    uint8_t numrendermodes;
    uint16_t rendermode[SNDSYS_MAXRENDERMODES];
};

// What the program asks for.
struct SNDSYSSET
{
    int32_t packetbufsize;
    uint32_t randomseed;
    uint16_t maxbanks;
    uint16_t outputrate; // Hz
    uint16_t outputrateiopcpu;
    uint8_t voicesmaincpu; // software-mixed voices
    uint8_t voicesiopcpu;
    uint8_t voicesspu;
    uint8_t voicesds2dhw;
    uint8_t voicesdsp;    // hardware voices of the audio DSP
    int8_t compatibility; // Snd::CompatibilityMode
    float updateperiod;
    uint8_t stealequalpriorityvoices;
    uint8_t usesimd;  // processor vector extension
    uint8_t useenvfx; // environmental-effects extension
    uint8_t loadiopmodules;
    uint8_t resamplequality;
    uint8_t iopcpuresamplequality;
    uint8_t routemaincpufxtoiopcpu;
    uint8_t routespufxtoiopcpu;
    uint8_t emulationsubtype;
    uint8_t initaram; // the library initialises auxiliary RAM itself
    uint8_t maxstreams;
    uint8_t outputchannels;
    uint8_t outputlfe;
    uint8_t outputspdifmode;
    uint8_t codedquality;     // quality of the coded output modes 4 and 5
    uint8_t sndheapthreshold; // percent
    uint8_t numrendermodes;
    uint8_t uselowlatencydriver;
    uint16_t rendermode[SNDSYS_MAXRENDERMODES];
    uint32_t arampooladdr;
    int32_t arampoolsize;
    void *fastramaddr;
    int32_t fastramsize;
    const char *iopmodulepath;
    const char *lowlatencyconfig;
    void *snd2lowlatency;
    uint16_t virtualspkrcfg3d[SNDSYS_MAXCHANNELS][SNDSYS_MAXCHANNELS];
};

// Hooks the program may set.
struct SNDSYSVEC
{
    uint32_t (*aramalloc)(int size);
    void (*aramfree)(uint32_t address);
    void (*abortmsg)(const char *text);
    void (*profileenter)(const char *name);
    void (*profileleave)(const char *name);
};

struct SNDSYSOPTS
{
    SNDSYSCAP cap;
    SNDSYSSET set;
    SNDSYSVEC vec;
};

struct ENVELOPE
{
    int32_t duration;  // 100-Hz ticks; negative holds for ever
    int32_t targetvol; // 0..127
};
struct SCALINGTABLE
{
    int8_t xlate[128];
};
struct FXVOLUME
{
    float fxLevel;
};

extern const ENVELOPE snddefaultenvelope;

// One record per voice of every device; the index is the driver's voice number.
struct CHANPUB
{
    int32_t handle;                     // sound handle of the master channel; -1 on slave channels
    int16_t voices[SNDSYS_MAXCHANNELS]; // the sound's channels, master first
    uint16_t patnum;
    int16_t bhandle;
    uint32_t frames;
    int32_t sustainend;
    uint16_t azimuth;
    int16_t elevation;
    uint16_t samplerate;
    uint8_t samplerep;
    uint8_t numchan;
    uint16_t rendermode;
    uint8_t patchkey;
    uint8_t ismaster;
    int16_t masterchan; // -1 on the master
    uint8_t priority;
    int8_t builtinvol;
    uint32_t timestamp; // audiotick at allocation or release
    float fadePer100Hz;
    float fadeTargetVol;
    float programmedVol; // 0.0..1.0
    int32_t envpertick;
    int32_t envvol;      // 16.16, 0..127 in the integer part
    int32_t envduration; // ticks left in the segment
    float finalvol;
    uint16_t builtinazimuth;
    uint8_t isLfe;
    uint8_t pad0;
    uint16_t azimuthOffsets[SNDSYS_MAXCHANNELS];
    int8_t numenvelopes;
    int8_t curenvelope;
    int8_t releaseenvelope;
    int8_t drylevel;
    int8_t progfxlevel;
    int8_t pad1[3];
    FXVOLUME *pFxVolume; // one per effects bus
    int8_t pitchbend;
    uint8_t vollfolength;
    uint8_t pitchlfolength;
    uint8_t curvollfoentry;
    uint8_t curpitchlfoentry;
    int8_t status; // 0 free, 1 playing, 2 held (a patch group's master waiting for its layers)
    uint16_t timemult;
    const ENVELOPE *paenvelope;
    const SCALINGTABLE *pvoltable;
    const SCALINGTABLE *pbendtable;
    const SCALINGTABLE *pvollfo;
    const SCALINGTABLE *ppitchlfo;
    int16_t pitchlfodepth;
    int16_t bendrange;
    int16_t initialdetune;
    uint16_t detunepitch; // 4.12 ratio, 0 when it must be recomputed
    uint16_t progpitch;   // 4.12
    uint16_t finalpitch;  // 4.12
};

struct SNDMEMREC
{
    uint32_t addr; // offset from pheap
    int32_t size;
};

// Sits in the first 24 bytes of the heap it manages.
// The heap lies in game memory, so its two pointers are 32-bit.
struct SNDMEMSTATE
{
    bPtr32<char> pheap;
    bPtr32<SNDMEMREC> r; // record 0, 8 bytes below the heap's end; further records lie below it
    int32_t heapsize;
    uint32_t endaddr;   // offset limit of the allocation area, 8 lower per live block
    int32_t lowmark;    // smallest free distance ever left below endaddr
    int32_t nummallocs; // minus the number of live blocks
};
static_assert(sizeof(SNDMEMSTATE) == 24, "the heap state fills the heap's first 24 bytes");

struct SNDGLOBALSTATE
{
    SNDSYSOPTS sso;
    SNDSYSSET prevset;
    int8_t installed;
    volatile int8_t incritical;
    int8_t numserverclients100hz;
    int8_t numserverclients;
    int16_t voicestotal;
    int8_t numuserdataclients;
    uint8_t cputypes;
    volatile uint32_t audiotick;
    void (*serverclient100hz[SNDSYS_MAXCLIENTS])();
    void (*serverclient[SNDSYS_MAXCLIENTS])();
    void (*userdataclient[SNDSYS_MAXUSERDATACLIENTS])(SNDUSERDATACBINFO *);
    void (*sorqrestore)();
    int32_t (*sorqstopmodulebanks)();
    int32_t (*sorqstreamrestore)();
    int32_t (*eventrestore)();
    int32_t (*midirestore)();
    int32_t (*bankremove)(int32_t);
    int32_t (*streamrestore)();
    int32_t (*sorqstreampurge)();
    CHANPUB *chan;
    BANKLIST *banklist;
    SNDMEMSTATE *mm;
    uint16_t srcchancfg3d[SNDSYS_MAXCHANNELS][SNDSYS_MAXCHANNELS];
    void (*profileenter)();
    void (*profileleave)();
    volatile uint32_t servertick;
    volatile int16_t currenttimerhz;
    volatile int16_t servicesskipped;
    char aborted;
    char logmixing;
    void (*logcallbackfn)(int32_t, int32_t, uint16_t, void *);
    char debugpad[2];
};

extern SNDGLOBALSTATE sndgs;

// The sample-bank table entry: 12 bytes on the console, 16 with the host's wider pointer (snd_bank.h).
const int SNDSYS_BANKLISTENTRYSIZE = 16;

// Intrusive doubly linked list of the timers.
struct CListDNode
{
    CListDNode *pnext;
    CListDNode *pprev;
};
struct CListDStack
{
    CListDNode *phead;
};

// Links n in front of the list's head.
inline void CListDPushHead(CListDStack &list, CListDNode *n)
{
    n->pprev = nullptr;
    n->pnext = list.phead;
    if (n->pnext)
        n->pnext->pprev = n;
    list.phead = n;
}

// Takes n out of the list and clears its links; a node in no list is left alone.
inline void CListDUnlink(CListDStack &list, CListDNode *n)
{
    if (n->pprev)
        n->pprev->pnext = n->pnext;
    else if (list.phead == n)
        list.phead = n->pnext;
    if (n->pnext)
        n->pnext->pprev = n->pprev;
    n->pnext = n->pprev = nullptr;
}

struct TIMERCLIENT
{
    CListDNode ln;
    void (*pclientfn)(void *);
    void *pclientdata;
};

namespace Snd
{
template <typename T>
struct DeviceNext
{
    T value;
    int32_t changed;
};

extern OutputMode outputmode;
extern void *pheap;
extern int heapsize;
extern float gMasterVol;
extern int32_t gMaxFxBuses;
extern uint8_t gTotalOutputChannels;
extern void (*gMutexLockFn)();
extern void (*gMutexUnlockFn)();
extern CListDStack gVariableTimerList;
extern volatile int32_t gVariableTimerTick;
extern float gVariableTimerPeriod;
extern int32_t MPEGuse_SIMD;
extern DeviceNext<uint8_t> VoicesNext[DEVICE_COUNT];
extern DeviceNext<uint16_t> OutputSampleRateNext[DEVICE_COUNT];
extern DeviceNext<OutputMode> OutputModeNext;

void DefaultMutexLockFn();
void DefaultMutexUnlockFn();
void PlexoMutexLock();
void PlexoMutexUnlock();
void SNDTERN6_abortmsg(const char *text);
void SNDTERN6_systemtask(void *data, int late);

namespace System
{
Result SetMaxBanks(int n);
Result CapOutputMode(OutputMode mode, bool *supported);
Result SetOutputMode(OutputMode mode);
Result SetOutputSampleRate(Device device, int hz);
Result SetVoices(Device device, int n);
Result SetSndInitsAram(bool b);
Result Init(int arg);
Result ReInit();
bool IsInited();
Result Restore();
Result VectorToTern6();
Result VectorToPlexoMutex();
} // namespace System

namespace Memory
{
Result SetHeap(Device device, void *p, int size);
Result SetHeapThreshold(Device device, float fraction);
} // namespace Memory

namespace Util
{
// Forward byte copy choosing word, halfword or byte moves by the pointers' relative alignment;
// the ranges must not overlap.
void MemCpy(void *dst, const void *src, int n);
} // namespace Util
} // namespace Snd

// The Snd::Result of a library code.
Snd::Result SNDSYS_ResultToSnd(int code);

// Host only: back to the state at program start (not installed, no options read, the default
// lock, no bindings), so that a restart or a test begins anew. The heap's contents are left.
void SNDSYS_hostreset();

int SNDSYS_getopts(SNDSYSOPTS *opts);
int SNDSYS_setopts(const SNDSYSOPTS *opts);
int SNDSYSI_init(void *heap, int size, int arg);
int SNDSYS_restore();
void SNDSYS_entercritical();
void SNDSYS_leavecritical();

// The library's lock for the length of a scope.
struct ScopedSndLock
{
    ScopedSndLock() { SNDSYS_entercritical(); }
    ~ScopedSndLock() { SNDSYS_leavecritical(); }
    ScopedSndLock(const ScopedSndLock &) = delete;
    ScopedSndLock &operator=(const ScopedSndLock &) = delete;
};
// 0, -14 when not installed, -9 when all six entries are taken.
int SNDSYS_add100hzclient(void (*fn)());
void SNDSYS_remove100hzclient(void (*fn)());
// 0, -9 when all six entries are taken.
int iSNDserveraddclient(void (*fn)());
void iSNDserverremoveclient(void (*fn)());
void SNDSYS_service();
void SNDSYSI_chanpubinit();
void SNDSYSI_100hzserver();
void SNDSYSI_variabletimerservice();
void SNDSYSI_addtimerclient(TIMERCLIENT *client);
void SNDSYSI_removetimerclient(TIMERCLIENT *client);

void SNDMEMI_init(void *heap, int size);
// Zeroed block of at least size bytes (multiples of 16), or null.
void *SNDMEMI_allocz(int size);
void SNDMEMI_free(void *p);
int SNDMEMI_restore();
void SNDMEMI_constrain(uint32_t *offset, int32_t *size);

int SNDmemlimits(int a, int b);
int SNDmemlargestunused(int *out);
int SNDPROFILE_outputlatency();

void SNDI_randomseed(uint32_t seed);
uint32_t iSNDrandom();
extern uint32_t SNDIrandseed[6];
extern const uint32_t SNDIrandseedorig[6];

extern const uint16_t sndsintbl[257];
// 1024 units to a turn; -65535..65535.
int iSNDsin(int angle);

int SNDI_validrendermode(int *index, const SNDIPATCHHEADER *hdr);
