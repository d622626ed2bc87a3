/*
 * Starts, reconfigures and stops the sound library and runs its periodic work. Options are read,
 * altered and written back as one block in sndgs; once the library is installed, changes of mode,
 * rate and voice count wait as pending values until ReInit applies them. Init builds the voice and
 * bank tables on the caller's heap before starting the driver, and a shut-down releases them in
 * the reverse order. The 100-Hz server steps LFOs, fades and envelopes per voice and runs its own
 * clients, while SNDSYS_service runs a second client list. Both sides share sndgs, and the table
 * changes are made under the library lock.
 */
#include "sound/snd_sys.h"

#include "core/exit.h"
#include "core/systask.h"
#include "core/threads.h"
#include "sound/plexo.h"
#include "sound/snd_bank.h"
#include "sound/snd_fx.h"
#include "sound/snd_pkt.h"
#include "sound/snd_sorq.h"
#include "sound/snd_platform.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"

#include <cstring>

SNDGLOBALSTATE sndgs;
// One segment at full level lasting 0x7FFFFFFF ticks, about 248 days at 100 Hz, so a sound using
// it is in practice never ended by its envelope.
const ENVELOPE snddefaultenvelope = {0x7FFFFFFF, 127};

namespace Snd
{
OutputMode outputmode = OUTPUTMODE_MATRIX2;
void *pheap = nullptr;
int heapsize = 0;
float gMasterVol = 1.0f;
int32_t gMaxFxBuses = 1;
uint8_t gTotalOutputChannels = 0;
void (*gMutexLockFn)() = DefaultMutexLockFn;
void (*gMutexUnlockFn)() = DefaultMutexUnlockFn;
CListDStack gVariableTimerList = {nullptr};
volatile int32_t gVariableTimerTick = 0;
float gVariableTimerPeriod = 0.0f;
int32_t MPEGuse_SIMD = 0;
// Requests made while the library is installed. ReInit takes those whose changed flag is set, and
// Init discards them.
DeviceNext<uint8_t> VoicesNext[DEVICE_COUNT];
DeviceNext<uint16_t> OutputSampleRateNext[DEVICE_COUNT];
DeviceNext<OutputMode> OutputModeNext;
} // namespace Snd

namespace
{
bool gOptsDefaulted = false;
// Result of the single capability query. It is kept so that each later SNDSYS_getopts reports the
// same failure.
int gCapsResult = 0;
bool gTaskAdded = false;
bool gPlexoMutex = false;
int32_t gLastTimerTick = 0;

// Treats zero and positive codes as success; SNDSYS_ResultToSnd alone would turn a positive code
// into RESULT_ERR_GENERAL.
Snd::Result OptsResult(int code)
{
    return code < 0 ? SNDSYS_ResultToSnd(code) : Snd::RESULT_OK;
}
} // namespace

Snd::Result SNDSYS_ResultToSnd(int code)
{
    switch (code)
    {
        case 0:
            return Snd::RESULT_OK;
        case SNDERR_FILE:
            return Snd::RESULT_ERR_FILEERROR;
        case SNDERR_INUSE:
            return Snd::RESULT_ERR_ALREADYINUSE;
        case SNDERR_UNSUPPORTED:
            return Snd::RESULT_ERR_UNSUPPORTEDOPT;
        case SNDERR_NOTINSTALLED:
            return Snd::RESULT_ERR_NOTINIT;
        case SNDERR_DRIVER:
            return Snd::RESULT_ERR_DRIVER;
        case SNDERR_NOVOICEORMEM:
        case SNDERR_MEM:
            return Snd::RESULT_ERR_MEMERROR;
        case SNDERR_INVPARAM:
            return Snd::RESULT_ERR_INVPARAM;
        case SNDERR_INVDATAFORMAT:
            return Snd::RESULT_ERR_INVDATAFORMAT;
        case SNDERR_INVOPT:
            return Snd::RESULT_ERR_INVOPT;
        default:
            return Snd::RESULT_ERR_GENERAL;
    }
}

// Shuts nothing down: the table pointers and client lists vanish with sndgs without being released
// or called. A running library therefore has to go through SNDSYS_restore first.
void SNDSYS_hostreset()
{
    sndgs = SNDGLOBALSTATE{};
    gOptsDefaulted = false;
    gCapsResult = 0;
    gTaskAdded = false;
    gPlexoMutex = false;
    gLastTimerTick = 0;
    Snd::outputmode = Snd::OUTPUTMODE_MATRIX2;
    Snd::pheap = nullptr;
    Snd::heapsize = 0;
    Snd::gMasterVol = 1.0f;
    Snd::gMaxFxBuses = 1;
    Snd::gTotalOutputChannels = 0;
    Snd::gMutexLockFn = Snd::DefaultMutexLockFn;
    Snd::gMutexUnlockFn = Snd::DefaultMutexUnlockFn;
    Snd::gVariableTimerList.phead = nullptr;
    Snd::gVariableTimerTick = 0;
    Snd::gVariableTimerPeriod = 0.0f;
    for (int d = 0; d < Snd::DEVICE_COUNT; ++d)
    {
        Snd::VoicesNext[d] = {};
        Snd::OutputSampleRateNext[d] = {};
    }
    Snd::OutputModeNext = {};
    SNDBANK_hostreset();
    SNDVOICE_hostreset();
    SNDPKTPLAY_hostreset();
    SNDSTRM_hostreset();
    SNDSORQ_hostreset();
    SNDI_freespkrtable();
}

// ---- options ----

int SNDSYS_getopts(SNDSYSOPTS *opts)
{
    // Defaults are filled in on the first call only, so later calls return what SNDSYS_setopts
    // stored. Code that sets options must read them first, or this first read would overwrite five
    // of its fields.
    if (!gOptsDefaulted)
    {
        gOptsDefaulted = true;
        SNDSYSSET &set = sndgs.sso.set;
        set.maxbanks = 16;
        set.stealequalpriorityvoices = 1;
        set.compatibility = Snd::COMPATIBILITY_MED;
        set.updateperiod = -1.0f;
        set.sndheapthreshold = 90;
        gCapsResult = SNDPLATFORM_outputcaps(&sndgs.sso);
    }
    *opts = sndgs.sso;
    return gCapsResult;
}

int SNDSYS_setopts(const SNDSYSOPTS *opts)
{
    // The capabilities are not copied back, so a caller's changes to cap are lost and the driver's
    // own answer stays in force.
    sndgs.sso.set = opts->set;
    sndgs.sso.vec = opts->vec;
    SNDPLATFORM_outputset();
    // Copied after the driver has been handed the options, so prevset is the set as it stands when
    // SNDPLATFORM_outputset is done.
    sndgs.prevset = sndgs.sso.set;
    return 0;
}

namespace Snd
{
namespace
{
// Reads the options, lets change alter them and writes them back; option failures are answered.
template <typename Change>
Result ChangeOpts(Change change)
{
    SNDSYSOPTS opts;
    int code = SNDSYS_getopts(&opts);
    // After a failed query change is never run and nothing is written.
    if (code < 0)
        return OptsResult(code);
    change(opts);
    return OptsResult(SNDSYS_setopts(&opts));
}

// Saturates because the options hold 16 bits: 70000 becomes 65535, where a plain cast would wrap
// it to 4464.
uint16_t ClampRate(int hz)
{
    return static_cast<uint16_t>(hz > 65535 ? 65535 : (hz < 0 ? 0 : hz));
}
// The same for 8 bits: 300 becomes 255 instead of wrapping to 44.
uint8_t ClampVoices(int n)
{
    return static_cast<uint8_t>(n > 255 ? 255 : (n < 0 ? 0 : n));
}
} // namespace

namespace System
{
Result SetMaxBanks(int n)
{
    // The bank table is allocated from this count in SNDSYSI_init only; ReInit does not resize it.
    return ChangeOpts([n](SNDSYSOPTS &o) { o.set.maxbanks = static_cast<uint16_t>(n); });
}

Result CapOutputMode(OutputMode mode, bool *supported)
{
    SNDSYSOPTS opts;
    int code = SNDSYS_getopts(&opts);
    // Mono and the second matrix mode count as supported whatever the driver reports. Stereo needs
    // at least two output channels, and each remaining mode, the first matrix mode included, is
    // refused.
    if (mode == OUTPUTMODE_MONO || mode == OUTPUTMODE_MATRIX2)
        *supported = true;
    else if (mode == OUTPUTMODE_STEREO)
        *supported = opts.cap.outputchannelsmax > 1;
    else
        *supported = false;
    return OptsResult(code);
}

Result SetOutputMode(OutputMode mode)
{
    bool supported = false;
    Result result = CapOutputMode(mode, &supported);
    // An unsupported mode answers RESULT_ERR_INVOPT even if the capability query failed; the
    // query's own error is returned only for a mode that was accepted.
    if (!supported)
        return RESULT_ERR_INVOPT;
    // The mode of a running driver must not change under it, so the request is parked for ReInit.
    if (sndgs.installed)
        OutputModeNext = {mode, 1};
    else
        outputmode = mode;
    return result;
}

Result SetOutputSampleRate(Device device, int hz)
{
    if (device != DEVICE_MAIN)
        return RESULT_ERR_INVOPT;
    uint16_t rate = ClampRate(hz);
    if (sndgs.installed)
    {
        OutputSampleRateNext[device] = {rate, 1};
        return RESULT_OK;
    }
    return ChangeOpts([rate](SNDSYSOPTS &o) { o.set.outputrate = rate; });
}

Result SetVoices(Device device, int n)
{
    if (device != DEVICE_MAIN && device != DEVICE_HARDWARE)
        return RESULT_ERR_INVOPT;
    uint8_t voices = ClampVoices(n);
    // Either path stores the clamped count, but a running library keeps its present voice table
    // until ReInit rebuilds it.
    if (sndgs.installed)
    {
        VoicesNext[device] = {voices, 1};
        return RESULT_OK;
    }
    return ChangeOpts(
        [device, voices](SNDSYSOPTS &o)
        {
            if (device == DEVICE_MAIN)
                o.set.voicesmaincpu = voices;
            else
                o.set.voicesdsp = voices;
        });
}

Result SetSndInitsAram(bool b)
{
    return ChangeOpts([b](SNDSYSOPTS &o) { o.set.initaram = b ? 1 : 0; });
}

Result Init(int arg)
{
    SNDSYSOPTS opts;
    int code = SNDSYS_getopts(&opts);
    if (code < 0)
        return SNDSYS_ResultToSnd(code);
    // Requests left from an earlier run are dropped here, so they cannot surface at a later ReInit
    // and override options set since.
    for (int d = 0; d < DEVICE_COUNT; ++d)
    {
        VoicesNext[d].changed = 0;
        OutputSampleRateNext[d].changed = 0;
    }
    OutputModeNext.changed = 0;
    sndgs.logcallbackfn = nullptr;
    sndgs.logmixing = 0;
    // Works on the local copy, so SNDSYS_setopts has to follow for SNDSYSI_init to see the result.
    SNDPLATFORM_ModeSetUp(&opts, outputmode);
    SNDSYS_setopts(&opts);
    // The start's own code is answered, so that a failed driver start is not reported as success.
    return SNDSYS_ResultToSnd(SNDSYSI_init(pheap, heapsize, arg));
}

namespace
{
// Voice counts and the rate go into the caller's copy and take effect when that is written back;
// the output mode is global and changes at once. Each flag is cleared as it is used, so a request
// is applied once.
void ApplyPending(SNDSYSOPTS &opts)
{
    if (OutputModeNext.changed)
    {
        outputmode = OutputModeNext.value;
        OutputModeNext.changed = 0;
    }
    if (VoicesNext[DEVICE_MAIN].changed)
    {
        opts.set.voicesmaincpu = VoicesNext[DEVICE_MAIN].value;
        VoicesNext[DEVICE_MAIN].changed = 0;
    }
    if (OutputSampleRateNext[DEVICE_MAIN].changed)
    {
        opts.set.outputrate = OutputSampleRateNext[DEVICE_MAIN].value;
        OutputSampleRateNext[DEVICE_MAIN].changed = 0;
    }
    if (VoicesNext[DEVICE_HARDWARE].changed)
    {
        opts.set.voicesdsp = VoicesNext[DEVICE_HARDWARE].value;
        VoicesNext[DEVICE_HARDWARE].changed = 0;
    }
}

void SetUpSpeakers()
{
    gTotalOutputChannels = static_cast<uint8_t>(sndgs.sso.set.outputchannels + sndgs.sso.set.outputlfe);
    SNDI_spkrconfig();
    SNDI_precalcaztospkrvol();
}
} // namespace

Result ReInit()
{
    if (!sndgs.installed)
        return RESULT_ERR_INVOPT;
    // Both hooks run before the check for active voices, so that what they stop no longer counts.
    // If the check still refuses, their effect remains although the output is unchanged.
    if (sndgs.sorqstopmodulebanks)
        sndgs.sorqstopmodulebanks();
    if (sndgs.sorqstreampurge)
        sndgs.sorqstreampurge();
    SNDPROFVOICES voices;
    if (SNDPROFILE_voices(&voices) > 0 || SNDFXI_busmembers() > 0)
        return RESULT_ERR_INVOPT;
    SNDI_freespkrtable();
    SNDPLATFORM_restore(SNDPLATFORM_WARM);
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    ApplyPending(opts);
    SNDPLATFORM_ModeSetUp(&opts, outputmode);
    // The flag is down only while the options are written, so SNDPLATFORM_outputset runs with the
    // library marked as not installed.
    sndgs.installed = 0;
    SNDSYS_setopts(&opts);
    sndgs.installed = 1;
    // The voice table is replaced in one locked stretch because the voice count may have changed.
    // The 100-Hz server walks this table, and without the lock it could step records that were
    // just freed.
    SNDSYS_entercritical();
    SNDMEMI_free(sndgs.chan);
    sndgs.chan = nullptr;
    SNDSYSI_chanpubinit();
    SNDSYS_leavecritical();
    SNDPLATFORM_init(SNDPLATFORM_WARM);
    SetUpSpeakers();
    return RESULT_OK;
}

bool IsInited()
{
    return sndgs.installed == 1;
}

Result Restore()
{
    SNDSYS_restore();
    // The heap is forgotten but its size is not, so SetHeap must be called again before the next
    // Init if that is to use a heap.
    pheap = nullptr;
    return RESULT_OK;
}

Result VectorToTern6()
{
    Result result = ChangeOpts([](SNDSYSOPTS &o) { o.vec.abortmsg = SNDTERN6_abortmsg; });
    // The task is added once and outlives a shut-down, which is harmless because SNDSYS_service
    // returns at once while nothing is installed.
    if (!gTaskAdded)
    {
        gTaskAdded = true;
        SYNCTASK_add(SNDTERN6_systemtask, 0, 1, nullptr);
    }
    SYSTEM_addexit(SNDTERN_exithandler);
    return result;
}

Result VectorToPlexoMutex()
{
    // Switch only while nobody holds the lock: a section entered through the old function would
    // otherwise be left through the new one, unbalancing both.
    if (!gPlexoMutex)
    {
        gPlexoMutex = true;
        gMutexLockFn = PlexoMutexLock;
        gMutexUnlockFn = PlexoMutexUnlock;
    }
    return RESULT_OK;
}
} // namespace System

namespace Memory
{
Result SetHeap(Device device, void *p, int size)
{
    if (device == DEVICE_MAIN)
    {
        // Only remembered here. The next Init clears the whole block and places the library heap
        // in it, so it must hold nothing the caller still needs.
        pheap = p;
        heapsize = size;
        return RESULT_OK;
    }
    if (device == DEVICE_HARDWARE)
        return ChangeOpts(
            [p, size](SNDSYSOPTS &o)
            {
                // For the hardware device p is an address carried as a number and cut to 32 bits,
                // not memory read through the pointer.
                o.set.arampooladdr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
                o.set.arampoolsize = size;
            });
    return RESULT_ERR_INVOPT;
}

Result SetHeapThreshold(Device device, float fraction)
{
    if (device != DEVICE_MAIN)
        return RESULT_ERR_INVOPT;
    // Stored as a whole percentage with the fraction cut off: 0.5 gives 50 and 0.125 gives 12.
    return ChangeOpts([fraction](SNDSYSOPTS &o)
                      { o.set.sndheapthreshold = static_cast<uint8_t>(static_cast<int>(fraction * 100.0f)); });
}
} // namespace Memory

void DefaultMutexLockFn()
{
    SNDI_mutexlock();
}
void DefaultMutexUnlockFn()
{
    SNDI_mutexunlock();
}
void PlexoMutexLock()
{
    Plexo::System::Lock();
}
void PlexoMutexUnlock()
{
    Plexo::System::Unlock();
}
void SNDTERN6_abortmsg(const char *) {}
void SNDTERN6_systemtask(void *, int)
{
    SNDSYS_service();
}

namespace Util
{
void MemCpy(void *dst, const void *src, int n)
{
    auto *d = static_cast<unsigned char *>(dst);
    auto *s = static_cast<const unsigned char *>(src);
    // Equal low bits in both addresses mean that they reach alignment together. Addresses ending
    // in 2 and 6 differ by 4, so after two single bytes both are word-aligned; endings 1 and 3
    // allow only halfwords, and an odd difference forces bytes.
    uintptr_t skew = reinterpret_cast<uintptr_t>(d) ^ reinterpret_cast<uintptr_t>(s);
    int unit = (skew & 3) == 0 ? 4 : ((skew & 1) == 0 ? 2 : 1);
    while (n > 0 && (reinterpret_cast<uintptr_t>(d) & (unit - 1)) != 0)
    {
        *d++ = *s++;
        --n;
    }
    // With 11 bytes and addresses ending in 2 and 6, two bytes align the pointers, two words
    // follow and one byte is left for the tail. A count of zero or less copies nothing.
    for (; n >= unit; n -= unit, d += unit, s += unit)
        memcpy(d, s, unit);
    while (n-- > 0)
        *d++ = *s++;
}
} // namespace Util
} // namespace Snd

// ---- start and shut-down ----

void SNDSYSI_chanpubinit()
{
    int voices = sndgs.voicestotal;
    int buses = Snd::gMaxFxBuses;
    // The voice records and the effects levels share one block, records first, so freeing
    // sndgs.chan releases both and pFxVolume must never be freed by itself.
    int size = voices * static_cast<int>(sizeof(CHANPUB)) + voices * buses * static_cast<int>(sizeof(FXVOLUME));
    sndgs.chan = voices > 0 ? static_cast<CHANPUB *>(SNDMEMI_allocz(size)) : nullptr;
    if (sndgs.chan == nullptr)
        return;
    auto *fx = reinterpret_cast<FXVOLUME *>(sndgs.chan + voices);
    for (int i = 0; i < voices; ++i)
    {
        // Each voice owns a run of buses entries: with 2 buses, voice 3 has entries 6 and 7. The
        // block arrives zeroed, so the full level of 1.0 has to be written explicitly.
        sndgs.chan[i].pFxVolume = fx + i * buses;
        for (int b = 0; b < buses; ++b)
            fx[i * buses + b].fxLevel = 1.0f;
    }
}

namespace
{
void FreeTables()
{
    SNDSYS_entercritical();
    SNDMEMI_free(sndgs.chan);
    SNDMEMI_free(sndgs.banklist);
    sndgs.chan = nullptr;
    sndgs.banklist = nullptr;
    SNDSYS_leavecritical();
}
} // namespace

int SNDSYSI_init(void *heap, int size, int)
{
    // A second start succeeds without touching anything; going on would clear the heap under the
    // live tables.
    if (sndgs.installed)
        return 0;
    // Must come before SNDMEMI_init, whose state lies in the heap's first bytes and would be wiped
    // by a later clear.
    if (heap != nullptr && size > 0)
        memset(heap, 0, static_cast<size_t>(size));
    SNDMEMI_init(heap, size);
    if (sndgs.voicestotal == 0)
    {
        SNDSYSOPTS opts;
        int code = SNDSYS_getopts(&opts);
        if (code < 0)
            return code;
        SNDSYS_setopts(&opts);
    }
    SNDI_randomseed(sndgs.sso.set.randomseed);
    // The lock has to exist before the first SNDSYS_entercritical below.
    SNDI_mutexalloc();
    sndgs.installed = 1;
    SNDSYS_entercritical();
    SNDSYSI_chanpubinit();
    sndgs.banklist = static_cast<BANKLIST *>(SNDMEMI_allocz(sndgs.sso.set.maxbanks * SNDSYS_BANKLISTENTRYSIZE));
    SNDSYS_leavecritical();
    // Clients of an earlier run are forgotten and must register again. The counts are cleared
    // before the driver starts, so clients added during its start are kept.
    sndgs.numserverclients = 0;
    sndgs.audiotick = 0;
    sndgs.numuserdataclients = 0;
    sndgs.numserverclients100hz = 0;
    Snd::gMasterVol = 1.0f;
    // A heap too small for the tables fails the start instead of leaving null tables behind.
    int code = (sndgs.chan == nullptr && sndgs.voicestotal > 0) || sndgs.banklist == nullptr
                   ? SNDERR_NOVOICEORMEM
                   : SNDPLATFORM_init(SNDPLATFORM_COLD);
    if (code < 0)
    {
        // FreeTables takes the lock, so the lock is freed after it. Clearing installed lets a
        // later start try again from the beginning.
        SNDPLATFORM_restore(SNDPLATFORM_COLD);
        FreeTables();
        SNDI_mutexfree();
        sndgs.installed = 0;
        return code;
    }
    Snd::gTotalOutputChannels = static_cast<uint8_t>(sndgs.sso.set.outputchannels + sndgs.sso.set.outputlfe);
    SNDI_spkrconfig();
    SNDI_precalcaztospkrvol();
    return 0;
}

int SNDSYS_restore()
{
    if (!sndgs.installed)
        return SNDERR_NOTINSTALLED;
    // The hooks run first, while the driver, the tables and the installed flag are still in place
    // for them. Each is optional and is called only if bound.
    if (sndgs.sorqrestore)
        sndgs.sorqrestore();
    if (sndgs.sorqstreamrestore)
        sndgs.sorqstreamrestore();
    if (sndgs.eventrestore)
        sndgs.eventrestore();
    if (sndgs.streamrestore)
        sndgs.streamrestore();
    if (sndgs.midirestore)
        sndgs.midirestore();
    SNDI_freespkrtable();
    if (sndgs.bankremove)
        sndgs.bankremove(-1);
    SNDPLATFORM_restore(SNDPLATFORM_COLD);
    // The tables are blocks of the library heap, so they go back before SNDMEMI_restore closes it;
    // the lock is freed last because this call still needs it.
    FreeTables();
    int highwater = SNDMEMI_restore();
    sndgs.installed = 0;
    SNDI_mutexfree();
    return highwater;
}

// ---- lock and clients ----

void SNDSYS_entercritical()
{
    Snd::gMutexLockFn();
    // The depth is changed only while the lock is held, here after taking it and on leaving before
    // giving it up, so two threads cannot update it at once. Nested sections raise it further.
    sndgs.incritical = static_cast<int8_t>(sndgs.incritical + 1);
}

void SNDSYS_leavecritical()
{
    sndgs.incritical = static_cast<int8_t>(sndgs.incritical - 1);
    Snd::gMutexUnlockFn();
}

namespace
{
int AddClient(void (*list[])(), int8_t &count, void (*fn)())
{
    // The lists hold six entries; a seventh client is refused rather than written past them.
    if (count >= SNDSYS_MAXCLIENTS)
        return SNDERR_NOVOICEORMEM;
    // Duplicates are not detected: a function added twice runs twice per pass and needs two
    // removals.
    list[count] = fn;
    count = static_cast<int8_t>(count + 1);
    return 0;
}

void RemoveClient(void (*list[])(), int8_t &count, void (*fn)())
{
    for (int i = 0; i < count; ++i)
    {
        if (list[i] != fn)
            continue;
        // Closes the gap so that the rest keep their order: removing A from A, B, C leaves B, C
        // and a null slot, with a count of 2. An unknown function changes nothing.
        for (int j = i + 1; j < count; ++j)
            list[j - 1] = list[j];
        count = static_cast<int8_t>(count - 1);
        list[count] = nullptr;
        return;
    }
}
} // namespace

int SNDSYS_add100hzclient(void (*fn)())
{
    if (!sndgs.installed)
        return SNDERR_NOTINSTALLED;
    // Under the lock, so that the sound thread never runs a half-written entry.
    SNDSYS_entercritical();
    int result = AddClient(sndgs.serverclient100hz, sndgs.numserverclients100hz, fn);
    SNDSYS_leavecritical();
    return result;
}

void SNDSYS_remove100hzclient(void (*fn)())
{
    if (!sndgs.installed)
        return;
    SNDSYS_entercritical();
    RemoveClient(sndgs.serverclient100hz, sndgs.numserverclients100hz, fn);
    SNDSYS_leavecritical();
}

int iSNDserveraddclient(void (*fn)())
{
    // Takes no lock, and SNDSYS_service walks this list without one too, so clients must be added
    // and removed on the thread that calls the service.
    return AddClient(sndgs.serverclient, sndgs.numserverclients, fn);
}

void iSNDserverremoveclient(void (*fn)())
{
    RemoveClient(sndgs.serverclient, sndgs.numserverclients, fn);
}

void SNDSYS_service()
{
    if (!sndgs.installed)
        return;
    // Stepped, the clients poll file operations the device threads finish by themselves (a bank's
    // open, its reads): they look once those are done, so a load moves on the same frame every run.
    if (THREAD_iscurrent(THREAD_MAIN))
        THREAD_settle();
    // The count is read anew on each pass, so a client added by an earlier one already runs in
    // this call.
    for (int i = 0; i < sndgs.numserverclients; ++i)
        sndgs.serverclient[i]();
}

// ---- the 100-Hz server ----

namespace
{
void StepLfos(int i, CHANPUB &c, bool &volChanged)
{
    // Slave channels carry handle -1 and are passed over, so the pitch LFO is stepped on the
    // master alone. The volume LFO below has no such test and runs on each playing voice that has
    // a table.
    if (c.handle >= 0 && c.ppitchlfo != nullptr)
    {
        c.curpitchlfoentry = static_cast<uint8_t>(c.curpitchlfoentry + 1);
        if (c.curpitchlfoentry >= c.pitchlfolength)
            c.curpitchlfoentry = 0;
        // Zero marks the detune ratio as stale, so iSNDcalcpitch works it out again with the new
        // table entry.
        c.detunepitch = 0;
        iSNDcalcpitch(i);
        SNDPLATFORM_setpitch(i);
    }
    if (c.pvollfo != nullptr)
    {
        c.curvollfoentry = static_cast<uint8_t>(c.curvollfoentry + 1);
        if (c.curvollfoentry >= c.vollfolength)
            c.curvollfoentry = 0;
        volChanged = true;
    }
}

// False when the fade stopped the sound.
bool StepFade(CHANPUB &c, bool &volChanged)
{
    if (c.fadePer100Hz == 0.0f)
        return true;
    bool up = c.fadePer100Hz > 0.0f;
    c.programmedVol += c.fadePer100Hz;
    // The comparison follows the fade's direction, so a last step that overshoots lands exactly on
    // the target and ends the fade.
    if (up ? c.programmedVol >= c.fadeTargetVol : c.programmedVol <= c.fadeTargetVol)
    {
        c.programmedVol = c.fadeTargetVol;
        c.fadePer100Hz = 0.0f;
    }
    // Only a target below zero gets here. From 0.01 with a step of -0.02, target 0 is clamped to 0
    // and the sound plays on silently, while target -1 leaves -0.01 and stops it.
    if (c.programmedVol < 0.0f)
    {
        SNDstop(c.handle);
        return false;
    }
    volChanged = true;
    return true;
}

// False when the last segment ended and stopped the sound.
bool StepEnvelope(CHANPUB &c, bool &volChanged)
{
    c.envduration -= 1;
    if (c.envpertick != 0)
    {
        c.envvol += c.envpertick;
        volChanged = true;
    }
    if (c.envduration != 0)
        return true;
    // The segment is used up. Past the last one, or with no envelope table, the sound ends.
    c.curenvelope = static_cast<int8_t>(c.curenvelope + 1);
    if (c.curenvelope >= c.numenvelopes || c.paenvelope == nullptr)
    {
        SNDstop(c.handle);
        return false;
    }
    const ENVELOPE &e = c.paenvelope[c.curenvelope];
    // A zero-length segment would divide by zero: it takes one tick instead.
    c.envduration = e.duration < 0 ? 0x7FFFFFFF : (e.duration == 0 ? 1 : e.duration);
    // Level change per tick in 16.16. From 127 to 0 in 100 ticks the step is -83230, and
    // truncation leaves 72 of 65536ths at the end. For a held segment the huge duration makes the
    // step 0, so the level stays where it is and targetvol is not reached.
    c.envpertick = static_cast<int32_t>(((static_cast<int64_t>(e.targetvol) << 16) - c.envvol) / c.envduration);
    return true;
}
} // namespace

void SNDSYSI_100hzserver()
{
    sndgs.audiotick = sndgs.audiotick + 1;
    iSNDserve();
    for (int i = 0; i < sndgs.numserverclients100hz; ++i)
        sndgs.serverclient100hz[i]();
    for (int i = 0; i < sndgs.voicestotal && sndgs.chan != nullptr; ++i)
    {
        CHANPUB &c = sndgs.chan[i];
        // Held voices are skipped like free ones, so their fades and envelopes do not advance
        // until the status becomes 1.
        if (c.status != 1)
            continue;
        bool volChanged = false;
        StepLfos(i, c, volChanged);
        // A sound stopped by its fade must not go on to the envelope, nor have its volume set
        // afterwards; the short-circuit and the continue see to both.
        if (!StepFade(c, volChanged) || !StepEnvelope(c, volChanged))
            continue;
        // LFO, fade and envelope only raise the flag, so the volume is computed and sent at most
        // once per voice and tick.
        if (volChanged)
        {
            iSNDcalcvol(i);
            Snd::Hal::SetVol(i);
        }
    }
}

void SNDSYSI_variabletimerservice()
{
    // Read once because the counter is volatile. If it advanced several times since the last call,
    // the clients still run only once.
    int32_t tick = Snd::gVariableTimerTick;
    if (tick == gLastTimerTick)
        return;
    gLastTimerTick = tick;
    for (CListDNode *n = Snd::gVariableTimerList.phead; n != nullptr;)
    {
        // The node is first in TIMERCLIENT; the next link is read first, so a client may unlink itself.
        CListDNode *next = n->pnext;
        auto *client = reinterpret_cast<TIMERCLIENT *>(n);
        client->pclientfn(client->pclientdata);
        n = next;
    }
}

void SNDSYSI_addtimerclient(TIMERCLIENT *client)
{
    ScopedSndLock lock;
    // The caller's node is linked in place, so it must stay valid until removed and must not be
    // added twice. New clients go to the front: they run first, and one added from within a timer
    // callback waits for the next tick.
    CListDPushHead(Snd::gVariableTimerList, &client->ln);
}

void SNDSYSI_removetimerclient(TIMERCLIENT *client)
{
    ScopedSndLock lock;
    CListDUnlink(Snd::gVariableTimerList, &client->ln);
}

// ---- queries forwarded to the driver ----

int SNDmemlimits(int a, int b)
{
    SNDSYS_entercritical();
    int result = SNDPLATFORM_memlimits(a, b);
    SNDSYS_leavecritical();
    return result;
}

int SNDmemlargestunused(int *out)
{
    SNDSYS_entercritical();
    int result = SNDPLATFORM_memlargestunused(out);
    SNDSYS_leavecritical();
    return result;
}

int SNDPROFILE_outputlatency()
{
    return sndgs.installed ? SNDPLATFORM_outputlatency() : 0;
}
