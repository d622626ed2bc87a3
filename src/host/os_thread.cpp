#include "host/os_thread.h"

#include "host/os_internal.h"
#include "host/os_report.h"

#include <atomic>
#include <chrono>
#include <new>
#include <pthread.h>
#include <sched.h>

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
// woken otherwise, or even ended) is at worst a spurious one. An OS thread gives its slot back
// when it ends; the threads the OS layer did not start keep theirs (they are few, and may still
// wait while the program exits).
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

void WaitQuietChange(std::condition_variable &cv, u64 generation, std::chrono::microseconds timeout)
{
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
        quiet.waiters.notify_all();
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
    if (HostThreadCancelPending())
        pthread_exit(nullptr);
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
