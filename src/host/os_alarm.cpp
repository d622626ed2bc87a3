#include "host/os_alarm.h"

#include "host/os_internal.h"
#include "host/os_interrupt.h"
#include "host/os_report.h"
#include "host/os_thread.h"
#include "host/os_time.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// The set alarms in firing order (equal times in the order they were set).
struct AlarmList
{
    std::mutex mutex;
    std::condition_variable wake;
    OSAlarm *head = nullptr;
    bool timerThreadStarted = false;
};

// Never destroyed: the timer thread may still wait on it while the program exits.
AlarmList &Alarms()
{
    static AlarmList *list = new AlarmList;
    return *list;
}

void Unlink(AlarmList &list, OSAlarm *alarm)
{
    if (alarm->prev)
        alarm->prev->next = alarm->next;
    else
        list.head = alarm->next;
    if (alarm->next)
        alarm->next->prev = alarm->prev;
    alarm->prev = alarm->next = nullptr;
}

void Insert(AlarmList &list, OSAlarm *alarm)
{
    OSAlarm *before = nullptr;
    OSAlarm *after = list.head;
    while (after && after->fire <= alarm->fire)
    {
        before = after;
        after = after->next;
    }
    alarm->prev = before;
    alarm->next = after;
    if (before)
        before->next = alarm;
    else
        list.head = alarm;
    if (after)
        after->prev = alarm;
}

bool IsSet(const AlarmList &list, const OSAlarm *alarm)
{
    return alarm->handler && (alarm->prev || list.head == alarm);
}

OSTime NextPeriodicFire(const OSAlarm *alarm, OSTime now)
{
    if (alarm->start > now)
        return alarm->start;
    return alarm->start + alarm->period * ((now - alarm->start) / alarm->period + 1);
}

// Takes the first alarm due at or before limit, sets it again if periodic, and runs its handler.
// Called with interrupts disabled; false when no alarm is due or the clock source is not the
// caller's.
bool RunOneDue(OSTime limit, bool testClock)
{
    AlarmList &list = Alarms();
    OSAlarm *alarm;
    OSAlarmHandler handler;
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        if (HostTestClockOn() != testClock)
            return false;
        alarm = list.head;
        if (!alarm || alarm->fire > limit)
            return false;
        Unlink(list, alarm);
        handler = alarm->handler;
        OSTime now = alarm->fire;
        if (testClock)
            HostTestClockSet(now);
        else
            now = OSGetTime();
        if (alarm->period > 0)
        {
            alarm->fire = NextPeriodicFire(alarm, now);
            Insert(list, alarm);
        }
        else
        {
            alarm->handler = nullptr;
        }
    }
    handler(alarm, nullptr);
    return true;
}

std::atomic<int> gRunningAlarms{0};

struct RunningAlarms
{
    RunningAlarms() { gRunningAlarms.fetch_add(1); }
    ~RunningAlarms()
    {
        gRunningAlarms.fetch_sub(1);
        HostSteppedKick();
    }
    RunningAlarms(const RunningAlarms &) = delete;
    RunningAlarms &operator=(const RunningAlarms &) = delete;
};

// The stepped clock's keeper: once the program is quiet, the disc's finished transfers complete,
// or else the clock jumps to the first alarm and runs what is due there.
void SteppedPass(AlarmList &list)
{
    // Taken before the looks below: what changes after them wakes the wait.
    const u64 generation = HostSteppedTimerGeneration();
    if (!HostSteppedQuiet(false))
    {
        HostSteppedTimerWait(generation);
        return;
    }
    // Finished disc and auxiliary-RAM transfers complete before any time passes.
    if (HostDeliverCompletedTransfers())
        return;
    OSTime fire;
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        if (!list.head)
            fire = -1;
        else
            fire = list.head->fire;
    }
    if (fire < 0)
    {
        HostSteppedTimerWait(generation);
        return;
    }
    // One alarm a pass: what it wakes runs to its next wait (the next quiet point) before the next
    // alarm fires, even one due at the same tick, so the threads never race each other. What the
    // handler wakes runs once the interrupt lock is let go.
    HostSchedWakeups wakeups;
    BOOL level = OSDisableInterrupts();
    if (HostSteppedQuiet(false))
    {
        RunningAlarms running;
        if (!RunOneDue(fire, true))
            HostTestClockSet(fire);
    }
    OSRestoreInterrupts(level);
}

void TimerThread()
{
    AlarmList &list = Alarms();
    for (;;)
    {
        if (HostSteppedOn() && HostTestClockOn())
        {
            SteppedPass(list);
            continue;
        }
        {
            std::unique_lock<std::mutex> lock(list.mutex);
            for (;;)
            {
                if (HostTestClockOn() || !list.head)
                {
                    list.wake.wait(lock);
                    continue;
                }
                OSTime fire = list.head->fire;
                if (fire <= OSGetTime())
                    break;
                list.wake.wait_until(lock, HostSteadyTimeOf(fire));
            }
        }
        HostSchedWakeups wakeups;
        BOOL level = OSDisableInterrupts();
        while (RunOneDue(OSGetTime(), false))
        {
        }
        OSRestoreInterrupts(level);
    }
}

// Inserts an alarm prepared by the caller under the list lock and makes the timer thread look again.
template <class Prepare>
void Schedule(OSAlarm *alarm, OSAlarmHandler handler, Prepare prepare)
{
    AlarmList &list = Alarms();
    BOOL level = OSDisableInterrupts();
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        if (IsSet(list, alarm))
            Unlink(list, alarm);
        alarm->handler = handler;
        prepare();
        Insert(list, alarm);
        if (!list.timerThreadStarted)
        {
            std::thread(TimerThread).detach();
            list.timerThreadStarted = true;
        }
    }
    list.wake.notify_all();
    HostSteppedAlarmSet();
    OSRestoreInterrupts(level);
}
} // namespace

void OSCreateAlarm(OSAlarm *alarm)
{
    alarm->handler = nullptr;
    alarm->tag = 0;
    alarm->fire = 0;
    alarm->prev = alarm->next = nullptr;
    alarm->period = 0;
    alarm->start = 0;
}

void OSSetAlarm(OSAlarm *alarm, OSTime tick, OSAlarmHandler handler)
{
    if (!handler)
    {
        OSReport("OSSetAlarm: no handler\n");
        return;
    }
    Schedule(alarm, handler,
             [alarm, tick]
             {
                 alarm->period = 0;
                 alarm->start = 0;
                 alarm->fire = OSGetTime() + (tick > 0 ? tick : 0);
             });
}

void OSSetPeriodicAlarm(OSAlarm *alarm, OSTime start, OSTime period, OSAlarmHandler handler)
{
    if (!handler || period <= 0)
    {
        OSReport("OSSetPeriodicAlarm: needs a handler and a period above 0 (%lld)\n", static_cast<long long>(period));
        return;
    }
    Schedule(alarm, handler,
             [alarm, start, period]
             {
                 alarm->period = period;
                 alarm->start = start;
                 alarm->fire = NextPeriodicFire(alarm, OSGetTime());
             });
}

void OSCancelAlarm(OSAlarm *alarm)
{
    // Under the interrupt lock: a handler that is running finishes first, and none starts after.
    AlarmList &list = Alarms();
    BOOL level = OSDisableInterrupts();
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        if (IsSet(list, alarm))
            Unlink(list, alarm);
        alarm->handler = nullptr;
    }
    OSRestoreInterrupts(level);
}

void HostAlarmRunDueUntil(OSTime target)
{
    // A counted thread that moves the stepped clock itself lets what each alarm wakes run to its
    // next wait before the next alarm, and before it goes on itself: otherwise the timer thread's
    // tick and the caller's next read of it would race.
    const OSThread *caller = OSGetCurrentThread();
    const bool settle = HostSteppedOn() && caller != nullptr && caller->hostCounted;
    // What the handlers wake runs at the settle below, or once the interrupt lock is let go.
    HostSchedWakeups wakeups;
    BOOL level = OSDisableInterrupts();
    for (;;)
    {
        bool ran;
        {
            // A handler may wait for the threads it woke; meanwhile the program is not quiet.
            RunningAlarms running;
            ran = RunOneDue(target, true);
        }
        if (!ran)
            break;
        if (settle)
            HostSteppedWaitQuiet();
    }
    HostTestClockSet(target);
    OSRestoreInterrupts(level);
}

void HostAlarmClockChanged()
{
    AlarmList &list = Alarms();
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        // Periodic firings the running clock's timer thread had not reached yet are skipped, as
        // they are on the running clock: the clock that takes over starts at its next boundary.
        OSTime now = OSGetTime();
        OSAlarm *late = nullptr;
        for (OSAlarm *alarm = list.head; alarm && alarm->fire <= now;)
        {
            OSAlarm *next = alarm->next;
            if (alarm->period > 0)
            {
                Unlink(list, alarm);
                alarm->fire = NextPeriodicFire(alarm, now);
                alarm->next = late;
                late = alarm;
            }
            alarm = next;
        }
        while (late)
        {
            OSAlarm *alarm = late;
            late = alarm->next;
            alarm->next = nullptr;
            Insert(list, alarm);
        }
    }
    list.wake.notify_all();
    HostSteppedAlarmSet();
}

bool HostAlarmsRunning()
{
    return gRunningAlarms.load() > 0;
}
