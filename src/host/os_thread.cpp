#include "host/os_thread.h"

#include "host/asan.h"
#include "host/os_contexts.h"
#include "host/os_internal.h"
#include "host/os_report.h"

#include <atomic>
#include <chrono>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <ucontext.h>

#if HOST_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
thread_local OSThread *tCurrent = nullptr;
thread_local OSThread tAdopted;

bool Ended(const OSThread *thread)
{
    return thread->state == OS_THREAD_STATE_MORIBUND || thread->state == 0;
}

bool CancelRequested(const OSThread *thread)
{
    return __atomic_load_n(&thread->cancel, __ATOMIC_ACQUIRE) != 0;
}

// --- The stepped clock's count of threads ---

constexpr int kMaxCounted = 64;
std::atomic<bool> gSteppedOn{false};
// Wake-ups so far of the conditions HostBlockOn waits on (the disc's).
std::atomic<u64> gWakeEpoch{1};
// Threads counted: started (resumed) and not ended, and the clock's own thread.
std::atomic<int> gCounted{0};
// One slot a counted thread: 0 while it runs; kKeyedBlock while it waits on a key and has not been
// woken; else the wake-up epoch at which it blocked on a condition, times two, plus one.
constexpr u64 kKeyedBlock = 2;
std::atomic<u64> gBlockedAt[kMaxCounted];
std::atomic<int> gSlotsUsed{0};
thread_local int tSlot = -1;

// --- Keyed waits: the records of the threads waiting, on their own stacks ---

struct WaitRecord
{
    const void *key;
    const OSThread *thread;
    std::condition_variable *wake;
    bool held; // its wake-up may be delivered after the scheduler lock is let go
    int slot;  // the stepped clock's slot of a counted thread, else -1
    WaitRecord *prev;
    WaitRecord *next;
    bool linked;
};
WaitRecord *gWaiting = nullptr; // guarded by the scheduler lock

// Each thread sleeps on a condition of its own, so that a wake-up reaches only the thread it is
// for. The conditions are never destroyed, so that a wake-up delivered late (after the thread was
// woken otherwise, or even ended) is at worst a spurious one. Every thread gives its slot back when
// it ends, a thread the OS layer did not start included: a process that starts and ends many of
// those would otherwise run out of slots, and its waits would no longer hold their wake-ups.
constexpr int kWakeSlots = 128;
struct WakeSlots
{
    std::condition_variable wake[kWakeSlots];
    bool used[kWakeSlots] = {}; // guarded by the scheduler lock
};
WakeSlots &Slots()
{
    alignas(WakeSlots) static unsigned char storage[sizeof(WakeSlots)];
    static WakeSlots *slots = new (storage) WakeSlots;
    return *slots;
}
thread_local int tWakeSlot = -1;
// Gives a slot still taken back as the host thread ends (an OS thread has given it back already).
struct WakeSlotReturn
{
    ~WakeSlotReturn();
};
thread_local WakeSlotReturn tWakeSlotReturn;
// Past kWakeSlots threads: a condition of the thread's own, woken only under the scheduler lock.
thread_local std::condition_variable tWake;

// The calling thread's condition, under the scheduler lock; null when every slot is taken.
std::condition_variable *OwnWake()
{
    if (tWakeSlot < 0)
    {
        WakeSlots &slots = Slots();
        for (int i = 0; i < kWakeSlots && tWakeSlot < 0; ++i)
            if (!slots.used[i])
            {
                slots.used[i] = true;
                tWakeSlot = i;
                (void)&tWakeSlotReturn; // constructed now, so that it runs at the thread's end
            }
        if (tWakeSlot < 0)
            return nullptr;
    }
    return &Slots().wake[tWakeSlot];
}

// Under the scheduler lock, as the calling OS thread ends.
void GiveBackWake()
{
    if (tWakeSlot >= 0)
        Slots().used[tWakeSlot] = false;
    tWakeSlot = -1;
}

WakeSlotReturn::~WakeSlotReturn()
{
    if (tWakeSlot < 0)
        return;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    GiveBackWake();
}

// The wake-ups the calling thread holds back (HostSchedWakeups).
constexpr int kMaxHeldWakeups = 32;
thread_local int tWakeupScopes = 0;
thread_local int tNumHeld = 0;
thread_local std::condition_variable *tHeld[kMaxHeldWakeups];

void Unlink(WaitRecord *record)
{
    (record->prev ? record->prev->next : gWaiting) = record->next;
    if (record->next)
        record->next->prev = record->prev;
    record->linked = false;
}

void Wake(WaitRecord *record)
{
    Unlink(record);
    // Running again from here for the stepped clock, before the thread gets to look.
    if (record->slot >= 0)
        gBlockedAt[record->slot].store(0);
    if (tWakeupScopes > 0 && record->held && tNumHeld < kMaxHeldWakeups)
        tHeld[tNumHeld++] = record->wake;
    else
        record->wake->notify_one();
    HostContextPoke();
}

// --- The stepped clock's quiet waiters ---

// The main thread's quiet waits (HostSteppedWaitQuiet) and the timer thread's wait for the whole
// program to be quiet sleep on these instead of polling, woken by HostSteppedKick. A generation
// counted under the mutex keeps a kick between a waiter's look and its sleep from being lost.
struct QuietWaits
{
    std::mutex mutex;
    std::condition_variable waiters;
    std::condition_variable timer;
    u64 generation = 0;
};
QuietWaits &Quiet()
{
    alignas(QuietWaits) static unsigned char storage[sizeof(QuietWaits)];
    static QuietWaits *quiet = new (storage) QuietWaits;
    return *quiet;
}
std::atomic<int> gQuietWaiters{0};       // threads in HostSteppedWaitQuiet or HostSteppedSettle
std::atomic<bool> gTimerWatching{false}; // the timer thread follows the stepped clock
// A missed kick costs this much, never a hang.
constexpr auto kQuietFallback = std::chrono::milliseconds(2);

u64 QuietGeneration()
{
    std::lock_guard<std::mutex> lock(Quiet().mutex);
    return Quiet().generation;
}

void ContextWaitQuiet(u64 generation);

void WaitQuietChange(std::condition_variable &cv, u64 generation, std::chrono::microseconds timeout)
{
    if (&cv == &Quiet().waiters && HostOnContextHost())
    {
        ContextWaitQuiet(generation);
        return;
    }
    QuietWaits &quiet = Quiet();
    std::unique_lock<std::mutex> lock(quiet.mutex);
    cv.wait_for(lock, timeout, [&] { return quiet.generation != generation; });
}

void KickQuiet(bool waiters, bool timer)
{
    QuietWaits &quiet = Quiet();
    {
        std::lock_guard<std::mutex> lock(quiet.mutex);
        ++quiet.generation;
    }
    if (waiters)
    {
        quiet.waiters.notify_all();
        HostContextPoke();
    }
    if (timer)
        quiet.timer.notify_all();
}

// Waits until the program is quiet but for the caller, which first delivers what it holds (the
// completions it has just run among them), or the threads it woke would never get to block.
void WaitQuietExceptCaller()
{
    while (true)
    {
        HostSchedFlushWakeups();
        const u64 generation = QuietGeneration();
        if (HostSteppedQuiet(true))
            return;
        WaitQuietChange(Quiet().waiters, generation, kQuietFallback);
    }
}

struct QuietWaiter
{
    QuietWaiter() { gQuietWaiters.fetch_add(1); }
    ~QuietWaiter() { gQuietWaiters.fetch_sub(1); }
    QuietWaiter(const QuietWaiter &) = delete;
    QuietWaiter &operator=(const QuietWaiter &) = delete;
};

void HostSteppedUncount(OSThread *thread)
{
    if (!thread->hostCounted)
        return;
    thread->hostCounted = false;
    gCounted.fetch_sub(1);
    if (tSlot >= 0)
        gBlockedAt[tSlot].store(0);
    HostSteppedKick();
}

// Marks the thread ended however it leaves, by returning or by cancellation (whose unwinding runs
// this destructor). A thread that dies with interrupts disabled gives them back.
struct EndOfThread
{
    OSThread *thread;
    ~EndOfThread()
    {
        if (HostInterruptsHeld())
            HostInterruptsRelease();
        HostSchedWakeups wakeups;
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        thread->state = (thread->attr & OS_THREAD_ATTR_DETACH) ? 0 : OS_THREAD_STATE_MORIBUND;
        HostSteppedUncount(thread);
        GiveBackWake();
        HostSchedNotify(thread);
        HostSchedNotify(HostSleepersKey());
    }
};

void *ThreadEntry(void *arg)
{
    OSThread *thread = static_cast<OSThread *>(arg);
    tCurrent = thread;
    EndOfThread end{thread};
    {
        std::unique_lock<std::mutex> lock(HostSchedMutex());
        while (thread->suspend > 0 && !CancelRequested(thread))
            HostSchedWait(thread, lock);
        if (CancelRequested(thread))
            return nullptr;
        thread->state = OS_THREAD_STATE_RUNNING;
        if (thread->hostCounted)
            HostSteppedCountCaller();
    }
    void *val = thread->func(thread->param);
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    thread->val = val;
    return nullptr;
}

// --- Contexts of the stepping thread ---

// Thrown to end a context (cancellation or OSExitThread): its stack unwinds to its entry.
struct ContextExit
{
};

struct Context
{
    ucontext_t uc{};
    OSThread *thread = nullptr; // null for the stepping thread's own
    void *stack = nullptr;
    size_t stackSize = 0;
    bool ended = false;
    // The host thread's per-thread state, as this context left it. The interrupt lock is never
    // held across a switch: every wait lets go of it.
    OSThread *current = nullptr;
    int slot = -1;
    int wakeSlot = -1;
    int wakeupScopes = 0;
    int numHeld = 0;
    std::condition_variable *held[kMaxHeldWakeups] = {};
#if HOST_ASAN
    void *fakeStack = nullptr;
    const void *asanBottom = nullptr;
    size_t asanSize = 0;
#endif
};

constexpr size_t kContextStack = size_t(8) << 20;
constexpr size_t kGuardPage = 4096;
// Static, as the global new takes a pool's mutex, which is an OS mutex.
constexpr int kMaxContexts = kMaxCounted;
Context gContextStore[kMaxContexts];
bool gContextStoreUsed[kMaxContexts];
thread_local bool tContextHost = false;
bool gContextsWanted = false;
// The stepping thread's contexts in the order they take turns, its own first; touched only there.
Context *gContexts[kMaxContexts];
int gNumContexts = 0;
int gContextAt = 0;
Context *gSwitchedFrom = nullptr; // the context that switched to the one running
// Changes a waiting context's check may be looking for, counted by HostContextPoke.
std::atomic<u64> gPoke{0};
// Contexts in a row that found their checks false since the poke count was gStreakPoke: once
// every live context has, none can go on until another host thread changes something.
int gIdleStreak = 0;
u64 gStreakPoke = 0;
std::atomic<bool> gHostAsleep{false}; // the stepping thread sleeps on HostSleep
struct HostSleep
{
    std::mutex mutex;
    std::condition_variable wake;
};
HostSleep &Sleep()
{
    alignas(HostSleep) static unsigned char storage[sizeof(HostSleep)];
    static HostSleep *sleep = new (storage) HostSleep;
    return *sleep;
}

void SaveLocals(Context *c)
{
    c->current = tCurrent;
    c->slot = tSlot;
    c->wakeSlot = tWakeSlot;
    c->wakeupScopes = tWakeupScopes;
    c->numHeld = tNumHeld;
    for (int i = 0; i < tNumHeld; ++i)
        c->held[i] = tHeld[i];
}

void RestoreLocals(const Context *c)
{
    tCurrent = c->current;
    tSlot = c->slot;
    tWakeSlot = c->wakeSlot;
    tWakeupScopes = c->wakeupScopes;
    tNumHeld = c->numHeld;
    for (int i = 0; i < c->numHeld; ++i)
        tHeld[i] = c->held[i];
}

Context *NewContext()
{
    for (int i = 0; i < kMaxContexts; ++i)
        if (!gContextStoreUsed[i])
        {
            gContextStoreUsed[i] = true;
            gContextStore[i] = Context{};
            return &gContextStore[i];
        }
    return nullptr;
}

void FreeContext(Context *c)
{
    if (c->stack)
    {
#if HOST_ASAN
        __lsan_unregister_root_region(static_cast<char *>(c->stack) + kGuardPage, c->stackSize - kGuardPage);
#endif
        munmap(c->stack, c->stackSize);
    }
    gContextStoreUsed[c - gContextStore] = false;
}

// Gives back the stacks of the contexts that ended, once the running one is another.
void ReapEnded()
{
    Context *self = gContexts[gContextAt];
    int kept = 0;
    for (int i = 0; i < gNumContexts; ++i)
    {
        Context *c = gContexts[i];
        if (c->ended && c != self)
        {
            FreeContext(c);
            continue;
        }
        if (c == self)
            gContextAt = kept;
        gContexts[kept++] = c;
    }
    gNumContexts = kept;
}

// Tells the sanitizer the switch into self is done, and learns the stack of the context it came from.
void ArrivedFrom(Context *self)
{
#if HOST_ASAN
    __sanitizer_finish_switch_fiber(self ? self->fakeStack : nullptr, &gSwitchedFrom->asanBottom,
                                    &gSwitchedFrom->asanSize);
#else
    (void)self;
#endif
}

// Switches to the next context that has not ended; returns when this one is switched back to.
void SwitchToNext()
{
    Context *from = gContexts[gContextAt];
    const int n = gNumContexts;
    int to = gContextAt;
    for (int i = 1; i <= n; ++i)
    {
        int j = (gContextAt + i) % n;
        if (!gContexts[j]->ended)
        {
            to = j;
            break;
        }
    }
    if (to == gContextAt)
        return;
    SaveLocals(from);
    gContextAt = to;
    gSwitchedFrom = from;
    Context *next = gContexts[to];
#if HOST_ASAN
    // An ended context's own fake stack goes with it.
    __sanitizer_start_switch_fiber(from->ended ? nullptr : &from->fakeStack, next->asanBottom, next->asanSize);
#endif
    swapcontext(&from->uc, &next->uc);
    ArrivedFrom(from);
    RestoreLocals(from);
    ReapEnded();
}

int LiveContexts()
{
    int live = 0;
    for (int i = 0; i < gNumContexts; ++i)
        live += gContexts[i]->ended ? 0 : 1;
    return live;
}

void ContextEntry()
{
    Context *self = gContexts[gContextAt];
    ArrivedFrom(nullptr);
    tCurrent = self->thread;
    tSlot = -1;
    tWakeSlot = -1;
    tWakeupScopes = 0;
    tNumHeld = 0;
    ReapEnded();
    try
    {
        ThreadEntry(self->thread);
    }
    catch (const ContextExit &)
    {
    }
    self = gContexts[gContextAt];
    self->ended = true;
    SwitchToNext();
    std::abort(); // an ended context is never switched back to
}

// Not under the scheduler lock: the stack's mapping may take a while.
bool StartContext(OSThread *thread)
{
    if (gNumContexts == 0)
    {
        Context *own = NewContext(); // the stepping thread's own
        gContexts[gNumContexts++] = own;
        gContextAt = 0;
    }
    if (gNumContexts >= kMaxContexts)
        return false;
    Context *c = NewContext();
    if (!c)
        return false;
    c->thread = thread;
    c->stackSize = kContextStack;
    c->stack = mmap(nullptr, c->stackSize, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (c->stack == MAP_FAILED)
    {
        c->stack = nullptr;
        FreeContext(c);
        return false;
    }
    // An overflow faults on the guard instead of writing into the next mapping.
    mprotect(c->stack, kGuardPage, PROT_NONE);
#if HOST_ASAN
    // Pointers held only by a context that is waiting still count for the leak check.
    __lsan_register_root_region(static_cast<char *>(c->stack) + kGuardPage, c->stackSize - kGuardPage);
    c->asanBottom = c->stack;
    c->asanSize = c->stackSize;
#endif
    getcontext(&c->uc);
    c->uc.uc_stack.ss_sp = c->stack;
    c->uc.uc_stack.ss_size = c->stackSize;
    c->uc.uc_link = nullptr;
    makecontext(&c->uc, ContextEntry, 0);
    gContexts[gNumContexts++] = c;
    return true;
}

// True when thread is the context running on the calling host thread.
bool RunsAsContext(const OSThread *thread)
{
    return tContextHost && gNumContexts > 0 && thread && gContexts[gContextAt]->thread == thread;
}

bool ValidPriority(OSPriority priority)
{
    return priority >= OS_PRIORITY_MIN && priority <= OS_PRIORITY_MAX;
}
} // namespace

// Both are built in place, not with new: the global new takes a pool's mutex, which is an OS
// mutex guarded by this lock. Never destroyed: threads may still wait on them while the program exits.
std::mutex &HostSchedMutex()
{
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex *mutex = new (storage) std::mutex;
    return *mutex;
}

const void *HostSleepersKey()
{
    static const char key = 0;
    return &key;
}

bool HostThreadCancelPending()
{
    return tCurrent && !tCurrent->hostAdopted && CancelRequested(tCurrent);
}

void HostThreadCancelPoint()
{
    if (!HostThreadCancelPending())
        return;
    if (RunsAsContext(tCurrent))
        throw ContextExit{};
    pthread_exit(nullptr);
}

void HostSteppedThreadsAsContexts()
{
    gContextsWanted = true;
}

bool HostOnContextHost()
{
    return tContextHost && gNumContexts > 1;
}

void HostContextPoke()
{
    gPoke.fetch_add(1);
    if (gHostAsleep.load())
    {
        std::lock_guard<std::mutex> lock(Sleep().mutex);
        Sleep().wake.notify_all();
    }
}

void HostContextWait(bool (*check)(const void *), const void *arg)
{
    const u64 poke = gPoke.load();
    if (check(arg))
    {
        gIdleStreak = 0;
        return;
    }
    if (poke != gStreakPoke)
    {
        gStreakPoke = poke;
        gIdleStreak = 0;
    }
    if (++gIdleStreak <= LiveContexts())
    {
        SwitchToNext();
        return;
    }
    // No context can go on: the host thread sleeps until another thread changes something.
    {
        std::unique_lock<std::mutex> lock(Sleep().mutex);
        gHostAsleep.store(true);
        if (gPoke.load() == poke)
            Sleep().wake.wait_for(lock, kQuietFallback);
        gHostAsleep.store(false);
    }
    gIdleStreak = 0;
}

BOOL OSCreateThread(OSThread *thread, void *(*func)(void *), void *param, void *stack, u32 stackSize,
                    OSPriority priority, u16 attr)
{
    (void)stack;
    (void)stackSize;
    if (!thread || !func || !ValidPriority(priority))
        return 0;
    {
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        *thread = OSThread{};
        thread->state = OS_THREAD_STATE_READY;
        thread->attr = attr;
        thread->suspend = 1;
        thread->priority = priority;
        thread->func = func;
        thread->param = param;
    }
    if (gContextsWanted && tContextHost && gSteppedOn.load())
    {
        if (StartContext(thread))
            return 1;
        OSReport("OSCreateThread: no room for another context of the stepping thread\n");
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        thread->state = 0;
        return 0;
    }
    pthread_attr_t hostAttr;
    pthread_attr_init(&hostAttr);
    pthread_attr_setdetachstate(&hostAttr, PTHREAD_CREATE_DETACHED);
    pthread_t host;
    int error = pthread_create(&host, &hostAttr, ThreadEntry, thread);
    pthread_attr_destroy(&hostAttr);
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    if (error != 0)
    {
        OSReport("OSCreateThread: the host cannot start a thread (error %d)\n", error);
        thread->state = 0;
        return 0;
    }
    thread->hostThread = static_cast<u64>(host);
    return 1;
}

s32 OSResumeThread(OSThread *thread)
{
    HostSchedWakeups wakeups;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    s32 previous = thread->suspend;
    if (thread->suspend > 0 && --thread->suspend == 0)
    {
        // Counted from here, before it runs, so that the clock cannot move while it starts.
        if (gSteppedOn.load() && thread->state == OS_THREAD_STATE_READY && !thread->hostCounted)
        {
            thread->hostCounted = true;
            gCounted.fetch_add(1);
        }
        HostSchedNotify(thread);
    }
    return previous;
}

void OSCancelThread(OSThread *thread)
{
    if (!thread)
        return;
    if (thread->hostAdopted)
    {
        OSReport("OSCancelThread: a thread the OS layer did not create cannot be cancelled\n");
        return;
    }
    {
        HostSchedWakeups wakeups;
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        if (Ended(thread))
            return;
        __atomic_store_n(&thread->cancel, 1, __ATOMIC_RELEASE);
        HostSchedNotifyThread(thread);
    }
    if (thread == tCurrent)
        HostThreadCancelPoint();
}

void OSExitThread(void *val)
{
    OSThread *thread = OSGetCurrentThread();
    if (thread->hostAdopted)
    {
        OSReport("OSExitThread: a thread the OS layer did not create cannot exit through it\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(HostSchedMutex());
        thread->val = val;
    }
    if (RunsAsContext(thread))
        throw ContextExit{};
    pthread_exit(nullptr);
}

void OSYieldThread()
{
    HostThreadCancelPoint();
    // Stepped, finished disc transfers complete only at a quiet point: a thread that polls for a
    // read by yielding waits there, or it would never see the read done.
    if (HostSteppedOn())
        HostSteppedWaitQuiet();
    else
        sched_yield();
}

OSThread *OSGetCurrentThread()
{
    if (!tCurrent)
    {
        tAdopted = OSThread{};
        tAdopted.state = OS_THREAD_STATE_RUNNING;
        tAdopted.attr = OS_THREAD_ATTR_DETACH;
        tAdopted.priority = OS_PRIORITY_MAIN;
        tAdopted.hostAdopted = true;
        tAdopted.hostThread = static_cast<u64>(pthread_self());
        tCurrent = &tAdopted;
    }
    return tCurrent;
}

BOOL OSSetThreadPriority(OSThread *thread, OSPriority priority)
{
    if (!thread || !ValidPriority(priority))
        return 0;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    thread->priority = priority;
    return 1;
}

OSPriority OSGetThreadPriority(OSThread *thread)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return thread->priority;
}

BOOL OSIsThreadTerminated(OSThread *thread)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return Ended(thread) ? 1 : 0;
}

BOOL OSJoinThread(OSThread *thread, void **val)
{
    if (!thread || thread == tCurrent || (thread->attr & OS_THREAD_ATTR_DETACH))
        return 0;
    std::unique_lock<std::mutex> lock(HostSchedMutex());
    if (thread->state == 0)
        return 0;
    HostSchedBlockOn(thread, lock, [thread] { return Ended(thread); });
    if (thread->state == 0)
        return 0;
    if (val)
        *val = thread->val;
    thread->state = 0;
    return 1;
}

u64 HostSchedEpoch()
{
    return gWakeEpoch.load() * 2 + 1;
}

namespace
{
// Wakes every waiting thread whose record matches, under the scheduler lock.
template <class Match>
void WakeMatching(Match match)
{
    for (WaitRecord *record = gWaiting; record;)
    {
        WaitRecord *next = record->next;
        if (match(*record))
            Wake(record);
        record = next;
    }
}
} // namespace

void HostSchedNotify(const void *key)
{
    WakeMatching([key](const WaitRecord &record) { return record.key == key; });
}

void HostSchedNotifyThread(const OSThread *thread)
{
    WakeMatching([thread](const WaitRecord &record) { return record.thread == thread; });
}

int HostSchedWaiters(const void *key)
{
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    int count = 0;
    for (const WaitRecord *record = gWaiting; record; record = record->next)
        count += record->key == key;
    return count;
}

void HostSchedWait(const void *key, std::unique_lock<std::mutex> &lock)
{
    const bool counted = tSlot >= 0 && tCurrent && tCurrent->hostCounted;
    std::condition_variable *own = OwnWake();
    WaitRecord record{key, tCurrent, own ? own : &tWake, own != nullptr, counted ? tSlot : -1, nullptr, gWaiting, true};
    if (gWaiting)
        gWaiting->prev = &record;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer" // unlinked before the record goes
#endif
    gWaiting = &record;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    if (counted)
    {
        gBlockedAt[tSlot].store(kKeyedBlock);
        HostSteppedKick();
    }
    // Linked before the lock is let go: a wake-up meanwhile takes the record off, and is not lost.
    if (tNumHeld > 0)
    {
        lock.unlock();
        HostSchedFlushWakeups();
        lock.lock();
    }
    if (HostOnContextHost())
        while (record.linked)
        {
            lock.unlock();
            HostContextWait(
                [](const void *r)
                {
                    std::lock_guard<std::mutex> look(HostSchedMutex());
                    return !static_cast<const WaitRecord *>(r)->linked;
                },
                &record);
            lock.lock();
        }
    else
        while (record.linked)
            record.wake->wait(lock);
    HostSteppedUnblocked();
}

HostSchedWakeups::HostSchedWakeups()
{
    ++tWakeupScopes;
}

HostSchedWakeups::~HostSchedWakeups()
{
    if (--tWakeupScopes == 0)
        HostSchedFlushWakeups();
}

void HostSchedFlushWakeups()
{
    for (int i = 0; i < tNumHeld; ++i)
        tHeld[i]->notify_one();
    tNumHeld = 0;
}

void HostWakeNotify(std::condition_variable &cv)
{
    gWakeEpoch.fetch_add(1);
    cv.notify_all();
    HostContextPoke();
}

bool HostSteppedOn()
{
    return gSteppedOn.load();
}

namespace
{
// Under the stepped clock a thread that wakes another is about to wait for it (at its next block
// or quiet point), so a woken thread taking the processor from its waker at once only costs a
// second switch: the host is told so (a batch thread does not preempt on waking). A host that
// refuses keeps the ordinary policy; the runs are the same either way.
void NoWakeupPreemption()
{
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
}
} // namespace

void HostSteppedCountCaller()
{
    NoWakeupPreemption();
    if (tSlot < 0)
    {
        int slot = gSlotsUsed.fetch_add(1);
        if (slot >= kMaxCounted)
        {
            OSReport("host: more than %d threads for the stepped clock\n", kMaxCounted);
            return;
        }
        tSlot = slot;
    }
    gBlockedAt[tSlot].store(0);
    if (!gSteppedOn.exchange(true))
    {
        tContextHost = true;
        // The thread that starts the clock.
        gCounted.fetch_add(1);
        OSGetCurrentThread()->hostCounted = true;
    }
}

void HostSteppedBlocked(u64 epoch)
{
    if (tSlot >= 0 && tCurrent && tCurrent->hostCounted)
    {
        gBlockedAt[tSlot].store(epoch);
        HostSteppedKick();
    }
}

void HostSteppedUnblocked()
{
    if (tSlot >= 0)
        gBlockedAt[tSlot].store(0);
}

namespace
{
// Counted threads that are blocked and not woken since; without the scheduler lock the count may
// be a moment stale, which only HostSteppedKick's guess takes.
int QuietSlots()
{
    const u64 epoch = HostSchedEpoch();
    int quiet = 0;
    int used = gSlotsUsed.load();
    for (int i = 0; i < used && i < kMaxCounted; ++i)
    {
        u64 at = gBlockedAt[i].load();
        quiet += at == kKeyedBlock || at == epoch ? 1 : 0;
    }
    return quiet;
}
} // namespace

bool HostSteppedQuiet(bool exceptCaller)
{
    if (HostAlarmsRunning() || !HostDiscIdle() || !HostARQIdle())
        return false;
    std::lock_guard<std::mutex> lock(HostSchedMutex());
    return QuietSlots() >= gCounted.load() - (exceptCaller ? 1 : 0);
}

void HostSteppedKick()
{
    // Every store that may make the program quiet comes before this look, and every waiter counts
    // itself before it looks at the program: one of the two sees the other.
    const int waiters = gQuietWaiters.load();
    const bool timer = gTimerWatching.load();
    if ((waiters == 0 && !timer) || HostAlarmsRunning())
        return;
    const int quiet = QuietSlots();
    const int counted = gCounted.load();
    // A waiter is a counted thread that is not blocked: the others are quiet once all but the
    // waiters are.
    const bool wakeWaiters = waiters > 0 && quiet + waiters >= counted;
    const bool wakeTimer = timer && quiet >= counted;
    if (wakeWaiters || wakeTimer)
        KickQuiet(wakeWaiters, wakeTimer);
}

void HostSteppedAlarmSet()
{
    // A thread that sets an alarm runs: the timer can fire it only once that thread has blocked,
    // which kicks it then. An alarm set while the program is quiet (by an uncounted thread) is
    // the one to look at now.
    HostSteppedKick();
}

u64 HostSteppedTimerGeneration()
{
    gTimerWatching.store(true);
    return QuietGeneration();
}

void HostSteppedTimerWait(u64 generation)
{
    WaitQuietChange(Quiet().timer, generation, kQuietFallback);
}

void HostSteppedSettle()
{
    if (!HostSteppedOn() || !HostTestClockOn())
        return;
    bool held = HostInterruptsHeld();
    if (held)
        HostInterruptsRelease();
    // Finished disc transfers stay for the next quiet point: a wait for one still lets time pass.
    {
        QuietWaiter waiter;
        WaitQuietExceptCaller();
    }
    if (held)
        HostInterruptsAcquire();
}

void HostSteppedWaitQuiet()
{
    bool held = HostInterruptsHeld();
    if (held)
        HostInterruptsRelease();
    // Finished disc and auxiliary-RAM transfers complete here, and what they set going runs, until
    // nothing is left.
    {
        QuietWaiter waiter;
        do
            WaitQuietExceptCaller();
        while (HostDeliverCompletedTransfers());
    }
    if (held)
        HostInterruptsAcquire();
}

namespace
{
void ContextWaitQuiet(u64 generation)
{
    HostContextWait([](const void *g) { return QuietGeneration() != *static_cast<const u64 *>(g); }, &generation);
}
} // namespace
