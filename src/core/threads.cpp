/*
 * Maps the core library's thread calls onto OS threads: each THREAD pointer is resolved to an
 * OSThread, the two special values included, and each priority to an OS one. A new thread enters
 * through a small adapter that calls the stored function. A timed sleep pairs a one-shot alarm
 * with a signal on the sleeper's own stack, and THREAD_waitexit is a loop of such sleeps.
 * THREAD_init must run first, as the main thread is unknown until then.
 */
#include "core/threads.h"

#include "core/signals.h"
#include "host/os_alarm.h"
#include "host/os_time.h"

#include <cstdint>

OSThread *g_thMain = nullptr;

namespace
{

OSPriority MapPriority(int priority)
{
    switch (priority)
    {
        case CRIT_PRIORITY:
            return 0;
        case HIGH_PRIORITY:
            return 5;
        case ABOVE_PRIORITY:
            return 10;
        case BELOW_PRIORITY:
            return 20;
        case LOW_PRIORITY:
            return 25;
        case IDLE_PRIORITY:
            return 31;
        default:
            return OS_PRIORITY_MAIN;
    }
}

OSThread *Resolve(THREAD *t)
{
    if (t == THREAD_MAIN)
        return g_thMain;
    if (t == THREAD_CURRENT)
        return OSGetCurrentThread();
    return &t->thread;
}

void *ThreadEntry(void *param)
{
    THREAD *t = static_cast<THREAD *>(param);
    return reinterpret_cast<void *>(static_cast<intptr_t>(t->func(t->arg)));
}

// The pair THREAD_yield64 keeps on its stack while it sleeps; the alarm comes first so that the
// handler finds the signal from the alarm's address.
struct OSAlarmWithSignal
{
    OSAlarm Alarm;
    SIGNAL Signal;
};

void WakeSleeper(OSAlarm *alarm, OSContext *)
{
    SIGNAL_set(&reinterpret_cast<OSAlarmWithSignal *>(alarm)->Signal);
}

} // namespace

void THREAD_init()
{
    g_thMain = OSGetCurrentThread();
}

bool THREAD_create(THREAD *t, int (*fn)(void *), void *arg, void *stack, int stackSize, int priority)
{
    t->func = fn;
    t->arg = arg;
    // The OS is given the high end of the stack, which grows downward: 4096 bytes at 0x1000 are
    // passed as 0x2000.
    void *stackTop = stack != nullptr ? static_cast<unsigned char *>(stack) + stackSize : nullptr;
    if (!OSCreateThread(&t->thread, ThreadEntry, t, stackTop, static_cast<u32>(stackSize), MapPriority(priority),
                        OS_THREAD_ATTR_DETACH))
        return false;
    OSResumeThread(&t->thread);
    return true;
}

void THREAD_destroy(THREAD *t)
{
    OSThread *thread = Resolve(t);
    if (thread != nullptr && !OSIsThreadTerminated(thread))
        OSCancelThread(thread);
}

void THREAD_yield(int ms)
{
    if (ms == 0)
    {
        OSYieldThread();
        return;
    }
    // With a bus clock of 162,000,000 a millisecond is 40,500 ticks, so 10 ms become 405,000.
    // Widening ms first keeps long sleeps from overflowing an int.
    THREAD_yield64(static_cast<s64>(ms) * ((__OSBusClock / 4) / 1000));
}

void THREAD_settle()
{
    HostSteppedSettle();
}

void THREAD_yield64(s64 ticks)
{
    if (ticks <= 0)
    {
        OSYieldThread();
        return;
    }
    OSAlarmWithSignal sleeper;
    SIGNAL_create(&sleeper.Signal);
    OSCreateAlarm(&sleeper.Alarm);
    OSSetAlarm(&sleeper.Alarm, ticks, WakeSleeper);
    SIGNAL_wait(&sleeper.Signal);
    // Alarm and signal live in this stack frame, so the alarm is cancelled before the frame goes.
    OSCancelAlarm(&sleeper.Alarm);
    SIGNAL_destroy(&sleeper.Signal);
}

bool THREAD_iscurrent(THREAD *t)
{
    if (t == THREAD_CURRENT)
        return true;
    OSThread *thread = Resolve(t);
    return thread != nullptr && thread == OSGetCurrentThread();
}

int THREAD_setpriority(THREAD *t, int priority)
{
    OSThread *thread = Resolve(t);
    if (thread != nullptr)
        OSSetThreadPriority(thread, MapPriority(priority));
    return 1;
}

bool THREAD_testexit(THREAD *t)
{
    OSThread *thread = Resolve(t);
    // THREAD_MAIN before THREAD_init resolves to null and counts as ended, so THREAD_waitexit
    // returns instead of looping.
    return thread == nullptr || OSIsThreadTerminated(thread);
}

int THREAD_waitexit(THREAD *t, int)
{
    while (!THREAD_testexit(t))
        THREAD_yield(10);
    return 1;
}
