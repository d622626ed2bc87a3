/*
 * Records the calls a test provokes in the sound, stream, packet, speech and music code as lines
 * of text. The linker sends each wrapped symbol to a wrapper here, which usually opens a Caught
 * scope to log the call through the live probe and then runs the real function. Per-thread depth
 * counters leave out calls nested in a caught one and tell whether the library lock was held.
 * Plexo instances are followed by subscribed clients instead, and a separate observer sees stream
 * calls with or without a probe. Construct the probe on the thread whose calls are to be logged.
 */
#include "support/sound_probe.h"

#include "audio/audio_memory.h"
#include "audio/sound_switches.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "core/exit.h"
#include "core/systask.h"
#include "host/ai.h"
#include "host/arq.h"
#include "host/ax.h"
#include "host/os_settings.h"
#include "sound/snd_pkt.h"
#include "sound/snd_platform.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"
#include "support/sound_headless.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <vector>

namespace testsupport
{
namespace
{
// Read by every caught call on any thread (the sound thread makes some).
std::atomic<SoundProbe *> gProbe{nullptr};
// Not atomic itself: the constructor writes it before storing gProbe, so a thread that reads a
// non-null gProbe from that store also sees the id.
std::thread::id gProbeThread;
// Handles of streams created on the probe's thread and not yet destroyed, in order of creation;
// Update reports on each of them.
std::vector<int> gStreams;
// Caught calls in progress on this thread: calls made from inside one are the library's own.
thread_local int tCaughtDepth = 0;
// The library lock's holds on this thread.
thread_local int tLockDepth = 0;

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...)
{
    // A longer text is cut to 255 characters and still terminated.
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// One caught call: logged when a probe lives on this thread and no caught call encloses it.
// The text is made only when the call is logged: without a probe every call passes straight on.
class Caught
{
  public:
    template <typename Text>
    explicit Caught(Text text, bool logged = true)
    {
        // Loaded once, so the pointer tested below is the pointer used.
        SoundProbe *probe = gProbe.load();
        if (logged && probe != nullptr && tCaughtDepth == 0 && std::this_thread::get_id() == gProbeThread)
            probe->Log(text(), tLockDepth > 0);
        // Raised even when nothing is logged, because the destructor lowers it unconditionally.
        // Example: SNDSYS_service at depth 0 is logged and raises the depth to 1; an SNDvol made
        // inside it finds 1 and is not logged; on return the depth is 0 again.
        ++tCaughtDepth;
    }
    ~Caught() { --tCaughtDepth; }
    Caught(const Caught &) = delete;
    Caught &operator=(const Caught &) = delete;
};

// A scope of the probe's own work: nothing in it is logged.
std::string NoText()
{
    // Never called, since logged is false wherever it is passed; it only gives the constructor
    // template something to take.
    return std::string();
}

struct Quiet : Caught
{
    // Works through the depth alone: while it lives, caught calls on this thread find a depth
    // above zero. Code that calls Log directly is not silenced.
    Quiet() : Caught(NoText, false) {}
};

// The device number is the index, so the names must stay in enumeration order. Numbers outside 0
// to 3 give the placeholder, which keeps a bad argument visible in the log.
const char *DeviceName(int device)
{
    static const char *const kNames[] = {"DEVICE_MAIN", "DEVICE_IOP", "DEVICE_HARDWARE", "DEVICE_HARDWARE3D"};
    return device >= 0 && device < 4 ? kNames[device] : "DEVICE_?";
}

const char *OutputModeName(int mode)
{
    static const char *const kNames[] = {
        "OUTPUTMODE_MONO",          "OUTPUTMODE_STEREO",       "OUTPUTMODE_4POINT0",
        "OUTPUTMODE_5POINT1",       "OUTPUTMODE_CODED4POINT0", "OUTPUTMODE_CODED5POINT1",
        "OUTPUTMODE_CODED5POINT1B", "OUTPUTMODE_MATRIX",       "OUTPUTMODE_MATRIX2"};
    return mode >= 0 && mode < 9 ? kNames[mode] : "OUTPUTMODE_?";
}

// A null pointer gives a bare null, while the string null comes out in quotes, so the two differ
// in the log.
std::string Text(const char *s)
{
    return s ? "\"" + std::string(s) + "\"" : "null";
}
} // namespace

namespace
{
// A plain function pointer, atomic because wrappers on any thread read it.
std::atomic<StreamCallObserver> gStreamObserver{nullptr};

// Checks neither thread, depth nor probe: the observer also gets the library's nested calls and
// those made under Quiet. It runs on the calling thread, before the real function.
void ObserveStream(const char *name, int handle, int arg, float value = 0.0f)
{
    // The local copy keeps the test and the call on the same pointer if another thread clears the
    // observer in between.
    if (StreamCallObserver observer = gStreamObserver.load())
        observer(StreamCall{name, handle, arg, value});
}
} // namespace

// Null turns the observing off.
void SetStreamCallObserver(StreamCallObserver observer)
{
    gStreamObserver.store(observer);
}

SoundProbe *ActiveSoundProbe()
{
    return gProbe.load();
}

// Refers to the live list, which changes with later stream creations and destructions; copy it to
// keep a snapshot or to destroy streams while looping.
const std::vector<int> &ProbedStreams()
{
    return gStreams;
}

// ---- the probe ----

struct SoundProbe::Watch
{
    SoundProbe *probe;
    std::string name;
    // How many words OnMemberData prints for each update of an instance.
    int memberWords;
    // Counts the instances seen so far and so numbers them, starting at 1.
    int created;
    Plexo::ClassHandle handle;
    // Subscribed by address, so the watch must stay where it is until UnsubscribeConstructor has
    // run.
    Plexo::ClassConstructorClient client;
};

struct SoundProbe::Instance
{
    // Read by the callbacks for the name and the probe, so watches may be deleted only after the
    // instance records are done with.
    Watch *watch;
    int number;
    // Not to be used once live is false, as the instance may be gone by then.
    Plexo::Class *instance;
    Plexo::FunctionClient memberData;
    Plexo::ClassDestructorClient destructor;
    // True while the two clients are still subscribed; OnDestruct clears it.
    bool live;
};

SoundProbe::SoundProbe()
{
    // Keeps the caught calls of the start-up out of the log, also when an earlier probe is still
    // the active one.
    Quiet quiet;
    StartSoundHeadless();
    IsSoundEnabled = IsAudioStreamingEnabled = IsSpeechEnabled = IsNISAudioEnabled = 1;
    OSSetSoundMode(OS_SOUND_MODE_STEREO);
    // Drops handles left over from before the reset, which would mean nothing to the restarted
    // library.
    gStreams.clear();
    gProbeThread = std::this_thread::get_id();
    gProbe = this;
}

SoundProbe::~SoundProbe()
{
    // Runs while gProbe is still set and opens its own Quiet scope, so its caught calls add no
    // lines.
    ShutDown();
    Quiet quiet;
    gProbe = nullptr;
    if (pPlexoSlotPools != nullptr)
        bDeleteSlotPool(pPlexoSlotPools);
    pPlexoSlotPools = nullptr;
    // These two variables and the switches below outlive the probe, so they are set back for
    // whatever runs next in the process.
    nPlexoSlotPoolSizes = kPlexoSlotSize;
    g_pcsPLEXOAllocString = "PLEXOSOUND";
    ReleaseAudioPool();
    IsSoundEnabled = IsAudioStreamingEnabled = IsSpeechEnabled = IsNISAudioEnabled = 1;
    OSSetSoundMode(OS_SOUND_MODE_STEREO);
    gStreams.clear();
}

void SoundProbe::ShutDown()
{
    // Makes a repeated call do nothing, so the destructor can call this whether or not it has run
    // before. The recorded calls are kept.
    if (mShutDown)
        return;
    mShutDown = true;
    Quiet quiet;
    // Has to come before the watches are deleted, because each record points at its watch.
    // Instances released later in the shutdown no longer reach the log.
    ForgetInstances();
    for (Watch *w : mWatches)
    {
        // Without this, an instance constructed later would call OnConstruct with a freed watch.
        Plexo::Class::UnsubscribeConstructor(&w->handle, &w->client);
        delete w;
    }
    mWatches.clear();
    // No transfer may still read memory the audio pool is about to free.
    ARQHostCompleteQueued();
    StopSoundHeadless();
    // The binding to the core library leaves a system task and an exit handler behind.
    SYNCTASK_del(&Snd::SNDTERN6_systemtask);
    // Empties the slot instead of removing it, so the other exit handlers keep their places.
    for (auto &fn : exitfunctions)
        if (fn == &SNDTERN_exithandler)
            fn = nullptr;
    // The registry gives its allocator's slot back before the slot pool goes.
    Plexo::System::Shutdown();
}

void SoundProbe::ReleaseAudioPool()
{
    if (AudioMemoryPool >= 0)
    {
        // The library heap and whatever else the audio never frees.
        std::vector<void *> left(4096);
        // The addresses are gathered first and freed afterwards, so the pool's bookkeeping is not
        // walked while it changes. The vector's size limits the list to 4096 entries.
        int n = bMemoryGetAllocations(AudioMemoryPool, left.data(), static_cast<int>(left.size()));
        for (int i = 0; i < n; ++i)
            bFree(left[i]);
        bCloseMemoryPool(AudioMemoryPool);
    }
    // The block that the pool was laid out in goes only after the pool itself is closed.
    if (gAudioMemoryManager.m_pMemoryPoolMem != nullptr)
        bFree(gAudioMemoryManager.m_pMemoryPoolMem);
    gAudioMemoryManager = AudioMemoryManager();
    // A negative number means no audio pool: PoolOf and the bNewSlotPool wrapper both test for it
    // before they use the manager or compare pool numbers.
    AudioMemoryPool = -1;
}

std::vector<std::string> SoundProbe::CallTexts() const
{
    // Copies, so the result stays valid and unchanged while more calls are logged.
    std::vector<std::string> texts;
    for (const SoundCall &c : mCalls)
        texts.push_back(c.text);
    return texts;
}

// Applies no filter. Caught decides before it calls; Update and the Plexo clients come here
// directly, which is how their lines get through while a caught call is in progress.
void SoundProbe::Log(std::string text, bool inLock)
{
    mCalls.push_back({std::move(text), inLock});
}

void SoundProbe::Update(int frames)
{
    {
        Quiet quiet;
        // Frames run only on a started library.
        if (frames > 0 && sndgs.installed)
            AXHostPumpFrames(static_cast<u32>(frames));
        // Runs even with zero frames, so Update(0) services the library without advancing the
        // audio clock. Quiet keeps this call out, so an SNDSYS_service line always comes from
        // other code.
        SNDSYS_service();
    }
    for (int s : gStreams)
    {
        SNDSTREAMSTATUS st = {};
        int result;
        {
            Quiet quiet;
            // Not logged as a call, but the status wrapper still reports it to a stream observer.
            result = SNDSTRM_status(s, &st);
        }
        // A failed query logs its code in place of the figures, for example "status stream 3: -1";
        // the stream stays in the list.
        if (result < 0)
            Log(Format("status stream %d: %d", s, result), false);
        else
            Log(Format("status stream %d: %d outstanding, request %d, %d ms buffered", s, st.outstandingrequests,
                       st.currentrequest, st.timebuffered),
                false);
    }
}

// Gives the pool's name in place of the address, so the log does not change with where a block
// happens to lie.
std::string SoundProbe::PoolOf(const void *p)
{
    auto in = [p](const void *start, int size)
    {
        auto a = reinterpret_cast<uintptr_t>(p), s = reinterpret_cast<uintptr_t>(start);
        // The lower bound is tested first because the unsigned difference would wrap below it.
        // With start 0x1000 and size 0x100, 0x10FF is inside and 0x1100 is not.
        return start != nullptr && a >= s && a - s < static_cast<uintptr_t>(size);
    };
    if (p == nullptr)
        return "null";
    // The audio pool lies inside the main pool: asked first.
    if (AudioMemoryPool >= 0 && in(gAudioMemoryManager.m_pMemoryPoolMem, gAudioMemoryManager.m_memoryPoolSize))
        return "audio pool";
    if (const MemoryPool *main = MemoryPools[MAIN_MEMORY_POOL]; main && in(main->InitialAddress, main->InitialSize))
        return "main pool";
    return "other";
}

// Logs creation, member data and release of the class's instances from now on. The memberWords
// value must not exceed the words in the class's member data, since OnMemberData reads that many
// without a check of its own. Returns false, with nothing subscribed, when the class cannot be
// bound.
bool SoundProbe::WatchClass(const Plexo::InterfaceId &id, int memberWords)
{
    auto *w = new Watch{this, id.pString ? id.pString : "", memberWords, 0, {}, {}};
    Quiet quiet;
    Plexo::System::Lock();
    // Binding and subscribing share one hold of the Plexo lock, and the subscription is tried only
    // with a bound handle.
    bool bound = w->handle.SetFast(&id) == Plexo::RESULT_OK;
    w->client.pClientFunc = &OnConstruct;
    w->client.pClientData = w;
    if (bound)
        bound = Plexo::Class::SubscribeConstructorFast(&w->handle, &w->client) == Plexo::RESULT_OK;
    Plexo::System::Unlock();
    if (!bound)
    {
        // Neither the library nor mWatches refers to the watch on this path, so it can go at once.
        delete w;
        return false;
    }
    mWatches.push_back(w);
    return true;
}

void SoundProbe::OnConstruct(Plexo::Class *instance, Plexo::Parameter *, void *client)
{
    auto *w = static_cast<Watch *>(client);
    // The count is raised first, so the first instance of a class is #1.
    auto *record = new Instance{w, ++w->created, instance, {}, {}, true};
    // The list holds pointers, so its growth never moves a record whose client addresses the
    // library has been given.
    w->probe->mInstances.push_back(record);
    w->probe->Log(Format("create %s #%d", w->name.c_str(), record->number), tLockDepth > 0);
    // The clients hold references of their own, dropped at the first release.
    record->memberData.pClientFunc = &OnMemberData;
    record->memberData.pClientData = record;
    record->destructor.pClientFunc = &OnDestruct;
    record->destructor.pClientData = record;
    instance->SubscribeMemberDataFast(&record->memberData);
    instance->SubscribeDestructorFast(&record->destructor);
}

void SoundProbe::OnMemberData(Plexo::Parameter *data, void *client)
{
    auto *record = static_cast<Instance *>(client);
    std::string text = Format("member data %s #%d:", record->watch->name.c_str(), record->number);
    // Null data leaves the line ending at the colon. With memberWords 3 and the values 5, 0 and
    // 127 the line ends in ": 5 0 127". Each word is formatted separately, so the 255-character
    // limit applies to a piece, not to the whole list.
    for (int i = 0; data != nullptr && i < record->watch->memberWords; ++i)
        text += Format(" %d", data[i].iVal);
    record->watch->probe->Log(text, tLockDepth > 0);
}

// Ends the subscriptions but keeps the record, which ForgetInstances deletes later.
void SoundProbe::OnDestruct(Plexo::Class *instance, void *client)
{
    auto *record = static_cast<Instance *>(client);
    record->watch->probe->Log(Format("release %s #%d", record->watch->name.c_str(), record->number), tLockDepth > 0);
    // The game's own reference is still held here, so the instance outlives these two.
    record->live = false;
    instance->UnsubscribeMemberDataFast(&record->memberData);
    instance->UnsubscribeDestructorFast(&record->destructor);
}

void SoundProbe::ForgetInstances()
{
    for (Instance *record : mInstances)
    {
        // Released instances were unsubscribed in OnDestruct and their pointers may be stale, so
        // only live ones are touched.
        if (record->live)
        {
            Plexo::System::Lock();
            record->instance->UnsubscribeMemberDataFast(&record->memberData);
            record->instance->UnsubscribeDestructorFast(&record->destructor);
            Plexo::System::Unlock();
        }
        delete record;
    }
    mInstances.clear();
}
} // namespace testsupport

// ---- the caught entry points: support/CMakeLists.txt reads the WRAP( names below and has the linker
// send every call of each symbol to its wrapper, which calls __real_ for the library's own ----

using testsupport::Caught;
using testsupport::DeviceName;
using testsupport::Format;
using testsupport::NoText;
using testsupport::ObserveStream;
using testsupport::OutputModeName;
using testsupport::tLockDepth;

// The symbol is pasted in unexpanded, so it has to be the exact mangled name the linker sees.
#define REAL(sym) __real_##sym
#define WRAP(sym) __wrap_##sym

// C linkage keeps these names from being mangled a second time. Parameter types must agree with
// the symbol, which the compiler does not check: _Z6SNDvolii stands for SNDvol(int, int). The
// return type is not part of such a symbol and has to match the library's declaration by hand.
extern "C"
{
    // The library lock.
    void REAL(_Z20SNDSYS_entercriticalv)();
    void WRAP(_Z20SNDSYS_entercriticalv)()
    {
        // Counted only once the lock is really held. Nested holds add up: after two enters and one
        // leave the depth is 1, and calls are still marked as inside the lock.
        REAL(_Z20SNDSYS_entercriticalv)();
        ++tLockDepth;
    }
    void REAL(_Z20SNDSYS_leavecriticalv)();
    void WRAP(_Z20SNDSYS_leavecriticalv)()
    {
        // Lowered before the release, so the count never claims a lock this thread has already
        // given up.
        --tLockDepth;
        REAL(_Z20SNDSYS_leavecriticalv)();
    }
    void REAL(_Z14SNDSYS_servicev)();
    void WRAP(_Z14SNDSYS_servicev)()
    {
        Caught c([&] { return std::string("SNDSYS_service()"); });
        REAL(_Z14SNDSYS_servicev)();
    }

    // Set-up.
    SlotPool *REAL(_Z12bNewSlotPooliiPKci)(int, int, const char *, int);
    SlotPool *WRAP(_Z12bNewSlotPooliiPKci)(int size, int count, const char *name, int flags)
    {
        // Only the audio's own slot pools.
        bool audio = AudioMemoryPool >= 0 && (flags & MEMORY_POOL_NUM_MASK) == AudioMemoryPool;
        // For other pools the flag is false: nothing is logged, but the depth still rises around
        // the real call. The fixed words "audio pool" are therefore right whenever the text is
        // made.
        Caught c(
            [&]
            { return Format("bNewSlotPool(%d, %d, %s, audio pool)", size, count, testsupport::Text(name).c_str()); },
            audio);
        return REAL(_Z12bNewSlotPooliiPKci)(size, count, name, flags);
    }
    int REAL(_ZN5Plexo6System12SetAllocatorEPN2JV9Allocator14ICoreAllocatorE)(JV::Allocator::ICoreAllocator *);
    int WRAP(_ZN5Plexo6System12SetAllocatorEPN2JV9Allocator14ICoreAllocatorE)(JV::Allocator::ICoreAllocator *a)
    {
        Caught c(
            [&]
            {
                // Tells the game's allocator by its address; any other one is logged simply as
                // other.
                return std::string(Format("Plexo::System::SetAllocator(%s)",
                                          a == &g_PLEXOCoreAllocator ? "g_PLEXOCoreAllocator" : "other"));
            });
        return REAL(_ZN5Plexo6System12SetAllocatorEPN2JV9Allocator14ICoreAllocatorE)(a);
    }
    int REAL(_ZN5Plexo6System4InitEv)();
    int WRAP(_ZN5Plexo6System4InitEv)()
    {
        Caught c([&] { return std::string("Plexo::System::Init()"); });
        return REAL(_ZN5Plexo6System4InitEv)();
    }
    Snd::Result REAL(_ZN3Snd6System18VectorToPlexoMutexEv)();
    Snd::Result WRAP(_ZN3Snd6System18VectorToPlexoMutexEv)()
    {
        Caught c([&] { return std::string("Snd::System::VectorToPlexoMutex()"); });
        return REAL(_ZN3Snd6System18VectorToPlexoMutexEv)();
    }
    Snd::Result REAL(_ZN3Snd6System13VectorToTern6Ev)();
    Snd::Result WRAP(_ZN3Snd6System13VectorToTern6Ev)()
    {
        Caught c([&] { return std::string("Snd::System::VectorToTern6()"); });
        return REAL(_ZN3Snd6System13VectorToTern6Ev)();
    }
    Snd::Result REAL(_ZN3Snd6System11SetMaxBanksEi)(int);
    Snd::Result WRAP(_ZN3Snd6System11SetMaxBanksEi)(int n)
    {
        Caught c([&] { return Format("Snd::System::SetMaxBanks(%d)", n); });
        return REAL(_ZN3Snd6System11SetMaxBanksEi)(n);
    }
    Snd::Result REAL(_ZN3Snd6System19SetOutputSampleRateENS_6DeviceEi)(Snd::Device, int);
    Snd::Result WRAP(_ZN3Snd6System19SetOutputSampleRateENS_6DeviceEi)(Snd::Device d, int hz)
    {
        Caught c([&] { return Format("Snd::System::SetOutputSampleRate(%s, %d)", DeviceName(d), hz); });
        return REAL(_ZN3Snd6System19SetOutputSampleRateENS_6DeviceEi)(d, hz);
    }
    Snd::Result REAL(_ZN3Snd6System13SetOutputModeENS_10OutputModeE)(Snd::OutputMode);
    Snd::Result WRAP(_ZN3Snd6System13SetOutputModeENS_10OutputModeE)(Snd::OutputMode m)
    {
        Caught c([&] { return Format("Snd::System::SetOutputMode(%s)", OutputModeName(m)); });
        return REAL(_ZN3Snd6System13SetOutputModeENS_10OutputModeE)(m);
    }
    Snd::Result REAL(_ZN3Snd6System9SetVoicesENS_6DeviceEi)(Snd::Device, int);
    Snd::Result WRAP(_ZN3Snd6System9SetVoicesENS_6DeviceEi)(Snd::Device d, int n)
    {
        Caught c([&] { return Format("Snd::System::SetVoices(%s, %d)", DeviceName(d), n); });
        return REAL(_ZN3Snd6System9SetVoicesENS_6DeviceEi)(d, n);
    }
    Snd::Result REAL(_ZN3Snd6System15SetSndInitsAramEb)(bool);
    Snd::Result WRAP(_ZN3Snd6System15SetSndInitsAramEb)(bool b)
    {
        Caught c([&] { return Format("Snd::System::SetSndInitsAram(%s)", b ? "true" : "false"); });
        return REAL(_ZN3Snd6System15SetSndInitsAramEb)(b);
    }
    Snd::Result REAL(_ZN3Snd6Memory7SetHeapENS_6DeviceEPvi)(Snd::Device, void *, int);
    Snd::Result WRAP(_ZN3Snd6Memory7SetHeapENS_6DeviceEPvi)(Snd::Device d, void *p, int size)
    {
        Caught c(
            [&]
            {
                return Format("Snd::Memory::SetHeap(%s, %s, %d)", DeviceName(d),
                              testsupport::SoundProbe::PoolOf(p).c_str(), size);
            });
        return REAL(_ZN3Snd6Memory7SetHeapENS_6DeviceEPvi)(d, p, size);
    }
    Snd::Result REAL(_ZN3Snd6Memory16SetHeapThresholdENS_6DeviceEf)(Snd::Device, float);
    Snd::Result WRAP(_ZN3Snd6Memory16SetHeapThresholdENS_6DeviceEf)(Snd::Device d, float f)
    {
        Caught c([&]
                 { return Format("Snd::Memory::SetHeapThreshold(%s, %.2f)", DeviceName(d), static_cast<double>(f)); });
        return REAL(_ZN3Snd6Memory16SetHeapThresholdENS_6DeviceEf)(d, f);
    }
    Snd::Result REAL(_ZN3Snd6System4InitEi)(int);
    Snd::Result WRAP(_ZN3Snd6System4InitEi)(int arg)
    {
        // Wrapped calls that the library makes on this thread while starting are nested here, so
        // only this line appears for them.
        Caught c([&] { return Format("Snd::System::Init(%d)", arg); });
        return REAL(_ZN3Snd6System4InitEi)(arg);
    }
    Snd::Result REAL(_ZN3Snd6System6ReInitEv)();
    Snd::Result WRAP(_ZN3Snd6System6ReInitEv)()
    {
        Caught c([&] { return std::string("Snd::System::ReInit()"); });
        return REAL(_ZN3Snd6System6ReInitEv)();
    }

    // PLEXO instances are logged by their clients; these only keep the library's own calls made
    // inside them out of the log.
    int REAL(_ZN5Plexo5Class14CreateInstanceEPNS_11ClassHandleEPvPPS0_)(Plexo::ClassHandle *, void *, Plexo::Class **);
    int WRAP(_ZN5Plexo5Class14CreateInstanceEPNS_11ClassHandleEPvPPS0_)(Plexo::ClassHandle *h, void *d,
                                                                        Plexo::Class **out)
    {
        // A create line can still appear, because OnConstruct logs directly and ignores the depth
        // raised here.
        Caught c(testsupport::NoText, false);
        return REAL(_ZN5Plexo5Class14CreateInstanceEPNS_11ClassHandleEPvPPS0_)(h, d, out);
    }
    int REAL(_ZN5Plexo5Class13SetMemberDataEPv)(Plexo::Class *, void *);
    int WRAP(_ZN5Plexo5Class13SetMemberDataEPv)(Plexo::Class *self, void *d)
    {
        // As a wrapped member function, it takes the object as an explicit first parameter, ahead
        // of the declared one.
        Caught c(testsupport::NoText, false);
        return REAL(_ZN5Plexo5Class13SetMemberDataEPv)(self, d);
    }
    int REAL(_ZN5Plexo5Class7ReleaseEv)(Plexo::Class *);
    int WRAP(_ZN5Plexo5Class7ReleaseEv)(Plexo::Class *self)
    {
        Caught c(testsupport::NoText, false);
        return REAL(_ZN5Plexo5Class7ReleaseEv)(self);
    }

    // Voice controls.
    int REAL(_Z6SNDvolii)(int, int);
    int WRAP(_Z6SNDvolii)(int h, int v)
    {
        // The text is made inside the constructor, so capturing by reference is sound and the line
        // precedes the real call. Results are not logged; the wrapper just returns them.
        Caught c([&] { return Format("SNDvol(%d, %d)", h, v); });
        return REAL(_Z6SNDvolii)(h, v);
    }
    int REAL(_Z12SNDpitchmultii)(int, int);
    int WRAP(_Z12SNDpitchmultii)(int h, int m)
    {
        Caught c([&] { return Format("SNDpitchmult(%d, %d)", h, m); });
        return REAL(_Z12SNDpitchmultii)(h, m);
    }
    int REAL(_Z8SND3dpositi)(int, int, int);
    int WRAP(_Z8SND3dpositi)(int h, int az, int el)
    {
        Caught c([&] { return Format("SND3dpos(%d, %d, %d)", h, az, el); });
        return REAL(_Z8SND3dpositi)(h, az, el);
    }
    int REAL(_Z16SNDCTRL_drylevelii)(int, int);
    int WRAP(_Z16SNDCTRL_drylevelii)(int h, int l)
    {
        Caught c([&] { return Format("SNDCTRL_drylevel(%d, %d)", h, l); });
        return REAL(_Z16SNDCTRL_drylevelii)(h, l);
    }
    int REAL(_Z15SNDCTRL_lowpassii)(int, int);
    int WRAP(_Z15SNDCTRL_lowpassii)(int h, int hz)
    {
        Caught c([&] { return Format("SNDCTRL_lowpass(%d, %d)", h, hz); });
        return REAL(_Z15SNDCTRL_lowpassii)(h, hz);
    }
    int REAL(_Z10SNDfxleveliii)(int, int, int);
    int WRAP(_Z10SNDfxleveliii)(int h, int bus, int l)
    {
        Caught c([&] { return Format("SNDfxlevel(%d, %d, %d)", h, bus, l); });
        return REAL(_Z10SNDfxleveliii)(h, bus, l);
    }

    // Streams.
    int REAL(_Z14SNDSTRM_createP11SNDPLAYOPTSiiPvi)(SNDPLAYOPTS *, int, int, void *, int);
    int WRAP(_Z14SNDSTRM_createP11SNDPLAYOPTSiiPvi)(SNDPLAYOPTS *o, int requests, int chunks, void *mem, int size)
    {
        // No handle exists yet, so the observer gets -1, with the buffer size as the argument.
        ObserveStream("create", -1, size);
        Caught c(
            [&]
            {
                // Missing play options are logged as volume -1; the library still receives the
                // null pointer.
                return Format("SNDSTRM_create(vol %d, %d requests, %d chunks, %s, %d)", o ? o->vol : -1, requests,
                              chunks, testsupport::SoundProbe::PoolOf(mem).c_str(), size);
            });
        int s = REAL(_Z14SNDSTRM_createP11SNDPLAYOPTSiiPvi)(o, requests, chunks, mem, size);
        // Failed creations are not tracked, nor are those on other threads. The depth is not
        // asked, so a stream made inside another caught call is listed too.
        if (s >= 0 && testsupport::gProbe.load() != nullptr && std::this_thread::get_id() == testsupport::gProbeThread)
            testsupport::gStreams.push_back(s);
        return s;
    }
    int REAL(_Z15SNDSTRM_destroyi)(int);
    int WRAP(_Z15SNDSTRM_destroyi)(int s)
    {
        ObserveStream("destroy", s, 0);
        Caught c([&] { return Format("SNDSTRM_destroy(%d)", s); });
        int result = REAL(_Z15SNDSTRM_destroyi)(s);
        // Removed only on success: a stream that could not be destroyed keeps appearing in the
        // status lines.
        if (result >= 0)
            std::erase(testsupport::gStreams, s);
        return result;
    }
    int REAL(_Z13SNDSTRM_purgei)(int);
    int WRAP(_Z13SNDSTRM_purgei)(int s)
    {
        ObserveStream("purge", s, 0);
        Caught c([&] { return Format("SNDSTRM_purge(%d)", s); });
        return REAL(_Z13SNDSTRM_purgei)(s);
    }
    int REAL(_Z17SNDSTRM_queuefileiiPKci)(int, int, const char *, int);
    int WRAP(_Z17SNDSTRM_queuefileiiPKci)(int s, int hold, const char *file, int offset)
    {
        // The observer gets the offset only; the hold and the file name appear in the log line.
        ObserveStream("queuefile", s, offset);
        Caught c(
            [&] {
                return Format("SNDSTRM_queuefile(%d, hold %d, %s, %d)", s, hold, testsupport::Text(file).c_str(),
                              offset);
            });
        return REAL(_Z17SNDSTRM_queuefileiiPKci)(s, hold, file, offset);
    }
    int REAL(_Z16SNDSTRM_queuememiiPci)(int, int, char *, int);
    int WRAP(_Z16SNDSTRM_queuememiiPci)(int s, int hold, char *p, int offset)
    {
        ObserveStream("queuemem", s, offset);
        Caught c(
            [&]
            {
                return Format("SNDSTRM_queuemem(%d, hold %d, %s, %d)", s, hold,
                              testsupport::SoundProbe::PoolOf(p).c_str(), offset);
            });
        return REAL(_Z16SNDSTRM_queuememiiPci)(s, hold, p, offset);
    }
    int REAL(_Z18SNDSTRM_modifyholdii)(int, int);
    int WRAP(_Z18SNDSTRM_modifyholdii)(int r, int hold)
    {
        ObserveStream("modifyhold", r, hold);
        Caught c([&] { return Format("SNDSTRM_modifyhold(%d, %d)", r, hold); });
        return REAL(_Z18SNDSTRM_modifyholdii)(r, hold);
    }
    int REAL(_Z14SNDSTRM_setvoliN3Snd7ChannelEf)(int, Snd::Channel, float);
    int WRAP(_Z14SNDSTRM_setvoliN3Snd7ChannelEf)(int s, Snd::Channel ch, float v)
    {
        // The volume travels in the observer's float field and the integer argument stays 0. The
        // channel is found only in the log line.
        ObserveStream("setvol", s, 0, v);
        Caught c([&]
                 { return Format("SNDSTRM_setvol(%d, %d, %.4f)", s, static_cast<int>(ch), static_cast<double>(v)); });
        return REAL(_Z14SNDSTRM_setvoliN3Snd7ChannelEf)(s, ch, v);
    }
    int REAL(_Z15SNDSTRM_autovoliii)(int, int, int);
    int WRAP(_Z15SNDSTRM_autovoliii)(int s, int ms, int v)
    {
        // The observer gets the time, not the volume, which only the log line shows.
        ObserveStream("autovol", s, ms);
        Caught c([&] { return Format("SNDSTRM_autovol(%d, %d, %d)", s, ms, v); });
        return REAL(_Z15SNDSTRM_autovoliii)(s, ms, v);
    }
    int REAL(_Z18SNDSTRM_setazimuthiN3Snd7ChannelEf)(int, Snd::Channel, float);
    int WRAP(_Z18SNDSTRM_setazimuthiN3Snd7ChannelEf)(int s, Snd::Channel ch, float deg)
    {
        ObserveStream("setazimuth", s, 0, deg);
        Caught c(
            [&]
            { return Format("SNDSTRM_setazimuth(%d, %d, %.4f)", s, static_cast<int>(ch), static_cast<double>(deg)); });
        return REAL(_Z18SNDSTRM_setazimuthiN3Snd7ChannelEf)(s, ch, deg);
    }
    int REAL(_Z15SNDSTRM_lowpassii)(int, int);
    int WRAP(_Z15SNDSTRM_lowpassii)(int s, int hz)
    {
        ObserveStream("lowpass", s, hz);
        Caught c([&] { return Format("SNDSTRM_lowpass(%d, %d)", s, hz); });
        return REAL(_Z15SNDSTRM_lowpassii)(s, hz);
    }
    int REAL(_Z17SNDSTRM_pitchmultii)(int, int);
    int WRAP(_Z17SNDSTRM_pitchmultii)(int s, int m)
    {
        ObserveStream("pitchmult", s, m);
        Caught c([&] { return Format("SNDSTRM_pitchmult(%d, %d)", s, m); });
        return REAL(_Z17SNDSTRM_pitchmultii)(s, m);
    }

    int REAL(_Z16SNDSTRM_overheadii)(int, int);
    int WRAP(_Z16SNDSTRM_overheadii)(int requests, int chunks)
    {
        // Without a Caught scope this never reaches the log. The call takes no stream, hence the
        // handle -1.
        ObserveStream("overhead", -1, requests);
        return REAL(_Z16SNDSTRM_overheadii)(requests, chunks);
    }
    // Status calls are read-backs, not requests: only the observer sees them.
    int REAL(_Z14SNDSTRM_statusiP15SNDSTREAMSTATUS)(int, SNDSTREAMSTATUS *);
    int WRAP(_Z14SNDSTRM_statusiP15SNDSTREAMSTATUS)(int s, SNDSTREAMSTATUS *st)
    {
        ObserveStream("status", s, 0);
        return REAL(_Z14SNDSTRM_statusiP15SNDSTREAMSTATUS)(s, st);
    }
    int REAL(_Z21SNDSTRM_requeststatusiP16SNDREQUESTSTATUS)(int, SNDREQUESTSTATUS *);
    int WRAP(_Z21SNDSTRM_requeststatusiP16SNDREQUESTSTATUS)(int r, SNDREQUESTSTATUS *st)
    {
        ObserveStream("requeststatus", r, 0);
        return REAL(_Z21SNDSTRM_requeststatusiP16SNDREQUESTSTATUS)(r, st);
    }

    // Packet players.
    typedef void (*ReleaseFn)(void *, void *);
    // Both callback types are spelled out in the mangled name of SNDPKTPLAY_create, so they must
    // change together with it.
    typedef void (*FramesFn)(int, int, void *);
    int REAL(_Z17SNDPKTPLAY_createPFvPvS_EPFviiS_ES_S_i)(ReleaseFn, FramesFn, void *, void *, int);
    int WRAP(_Z17SNDPKTPLAY_createPFvPvS_EPFviiS_ES_S_i)(ReleaseFn r, FramesFn f, void *client, void *mem, int size)
    {
        // The callbacks and the client pointer are left out of the text, since their addresses
        // could differ between runs.
        Caught c([&]
                 { return Format("SNDPKTPLAY_create(%s, %d)", testsupport::SoundProbe::PoolOf(mem).c_str(), size); });
        return REAL(_Z17SNDPKTPLAY_createPFvPvS_EPFviiS_ES_S_i)(r, f, client, mem, size);
    }
    int REAL(_Z16SNDPKTPLAY_startiP15SNDSAMPLEFORMATP13SNDSAMPLEATTRP11SNDPLAYOPTS)(int, SNDSAMPLEFORMAT *,
                                                                                    SNDSAMPLEATTR *, SNDPLAYOPTS *);
    int WRAP(_Z16SNDPKTPLAY_startiP15SNDSAMPLEFORMATP13SNDSAMPLEATTRP11SNDPLAYOPTS)(int p, SNDSAMPLEFORMAT *sf,
                                                                                    SNDSAMPLEATTR *sa, SNDPLAYOPTS *po)
    {
        Caught c(
            [&]
            {
                // Null pointers log as 0 Hz, 0 channels and volume -1, so building the text never
                // dereferences them.
                return Format("SNDPKTPLAY_start(%d, %d Hz, %d channels, vol %d)", p,
                              sf ? static_cast<int>(sf->samplerate) : 0, sf ? static_cast<int>(sf->channels) : 0,
                              po ? po->vol : -1);
            });
        return REAL(_Z16SNDPKTPLAY_startiP15SNDSAMPLEFORMATP13SNDSAMPLEATTRP11SNDPLAYOPTS)(p, sf, sa, po);
    }
    int REAL(_Z17SNDPKTPLAY_submitiPK9SNDPACKET)(int, const SNDPACKET *);
    int WRAP(_Z17SNDPKTPLAY_submitiPK9SNDPACKET)(int p, const SNDPACKET *pkt)
    {
        Caught c([&]
                 { return Format("SNDPKTPLAY_submit(%d, %d frames)", p, pkt ? static_cast<int>(pkt->numframes) : 0); });
        return REAL(_Z17SNDPKTPLAY_submitiPK9SNDPACKET)(p, pkt);
    }
    int REAL(_Z15SNDPKTPLAY_stopi)(int);
    int WRAP(_Z15SNDPKTPLAY_stopi)(int p)
    {
        Caught c([&] { return Format("SNDPKTPLAY_stop(%d)", p); });
        return REAL(_Z15SNDPKTPLAY_stopi)(p);
    }
    int REAL(_Z18SNDPKTPLAY_destroyi)(int);
    int WRAP(_Z18SNDPKTPLAY_destroyi)(int p)
    {
        Caught c([&] { return Format("SNDPKTPLAY_destroy(%d)", p); });
        return REAL(_Z18SNDPKTPLAY_destroyi)(p);
    }

    // Speech choices.
    int REAL(_Z11SPCH_Choosej)(unsigned);
    int WRAP(_Z11SPCH_Choosej)(unsigned ch)
    {
        Caught c([&] { return Format("SPCH_Choose(%u)", ch); });
        return REAL(_Z11SPCH_Choosej)(ch);
    }
    int REAL(_Z9SPCH_Playj)(unsigned);
    int WRAP(_Z9SPCH_Playj)(unsigned ch)
    {
        Caught c([&] { return Format("SPCH_Play(%u)", ch); });
        return REAL(_Z9SPCH_Playj)(ch);
    }

    // Music controls.
    int REAL(_Z10PATH_eventij)(int, unsigned);
    int WRAP(_Z10PATH_eventij)(int track, unsigned event)
    {
        Caught c([&] { return Format("PATH_event(%d, 0x%X)", track, event); });
        return REAL(_Z10PATH_eventij)(track, event);
    }
    int REAL(_Z12PATH_controlij)(int, unsigned);
    int WRAP(_Z12PATH_controlij)(int track, unsigned value)
    {
        // The first argument is shown as unsigned hexadecimal, so -1 reads 0xFFFFFFFF.
        Caught c([&] { return Format("PATH_control(0x%X, %u)", static_cast<unsigned>(track), value); });
        return REAL(_Z12PATH_controlij)(track, value);
    }
    int REAL(_Z11PATH_volumeia)(int, signed char);
    int WRAP(_Z11PATH_volumeia)(int track, signed char v)
    {
        // The signed char is promoted to int, so it is logged as a number and not as a character.
        Caught c([&] { return Format("PATH_volume(%d, %d)", track, v); });
        return REAL(_Z11PATH_volumeia)(track, v);
    }
    int REAL(_Z10PATH_pauseih)(int, unsigned char);
    int WRAP(_Z10PATH_pauseih)(int track, unsigned char on)
    {
        Caught c([&] { return Format("PATH_pause(%d, %d)", track, on); });
        return REAL(_Z10PATH_pauseih)(track, on);
    }
    int REAL(_Z9PATH_stopi)(int);
    int WRAP(_Z9PATH_stopi)(int track)
    {
        Caught c([&] { return Format("PATH_stop(%d)", track); });
        return REAL(_Z9PATH_stopi)(track);
    }
}
