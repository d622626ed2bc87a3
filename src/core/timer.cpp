#include "core/timer.h"

#include "core/exit.h"
#include "host/os_alarm.h"
#include "host/os_message.h"
#include "host/os_thread.h"
#include "host/os_time.h"

int32_t TIMERhz = 0;
std::atomic<uint32_t> libticks{0};
std::atomic<uint32_t> vblticks{0};
void (*tmrsub[TIMER_MAXSUBS])() = {};
void (*vbltmrsub[TIMER_MAXSUBS])() = {};

namespace
{

// Read through TIMER_gettick.
std::atomic<uint32_t> ticks{0};

const int kTimerThreadStackSize = 4096;
// Set directly: above every mapped thread priority but the critical one.
const OSPriority kTimerThreadPriority = 4;
const int kTimerQueueSize = 32;

OSAlarm Alarm;
bool bIsTimerInited = false;

OSThread TimerThread;
alignas(32) unsigned char TimerThreadStack[kTimerThreadStackSize];
OSMessageQueue TimerThreadMsgQ;
OSMessage TimerThreadMsgs[kTimerQueueSize];
int TimesInited = 0;
bool TimerThreadCreated = false;

// Periods and blanks not yet counted by the timer thread. The alarm counts here before it posts,
// so a click dropped on a full queue is still counted by the next one the thread receives: a
// thread that falls behind catches up instead of running slow.
std::atomic<uint32_t> PendingClicks{0};
std::atomic<uint32_t> PendingVClicks{0};

void ttDoTimerMsg()
{
    ticks.fetch_add(1, std::memory_order_relaxed);
    libticks.fetch_add(1, std::memory_order_release);
    for (auto fn : tmrsub)
    {
        if (fn != nullptr)
            fn();
    }
}

void ttDoVTimerMsg()
{
    vblticks.fetch_add(1, std::memory_order_release);
    for (auto fn : vbltmrsub)
    {
        if (fn != nullptr)
            fn();
    }
}

void *TimerThreadFunc(void *)
{
    for (;;)
    {
        OSMessage msg = nullptr;
        OSReceiveMessage(&TimerThreadMsgQ, &msg, OS_MESSAGE_BLOCK);
        switch (static_cast<TIMERMSG>(reinterpret_cast<intptr_t>(msg)))
        {
            case TIMER_CLICK:
                for (uint32_t n = PendingClicks.exchange(0); n != 0; --n)
                    ttDoTimerMsg();
                break;
            case VTIMER_CLICK:
                for (uint32_t n = PendingVClicks.exchange(0); n != 0; --n)
                    ttDoVTimerMsg();
                break;
            case TIMER_END:
                return nullptr;
        }
    }
}

void TimerAlarmHandler(OSAlarm *, OSContext *)
{
    ttMsg(TIMER_CLICK);
}

} // namespace

void ttMsg(TIMERMSG msg)
{
    OSMessage message = reinterpret_cast<OSMessage>(static_cast<intptr_t>(msg));
    switch (msg)
    {
        case TIMER_CLICK:
            PendingClicks.fetch_add(1);
            OSSendMessage(&TimerThreadMsgQ, message, OS_MESSAGE_NOBLOCK);
            break;
        case VTIMER_CLICK:
            PendingVClicks.fetch_add(1);
            OSSendMessage(&TimerThreadMsgQ, message, OS_MESSAGE_NOBLOCK);
            break;
        case TIMER_END:
            // Waits for room: a lost stop would leave the thread running and the next start
            // waiting for it for ever.
            if (TimerThreadCreated && !OSIsThreadTerminated(&TimerThread))
                OSSendMessage(&TimerThreadMsgQ, message, OS_MESSAGE_BLOCK);
            break;
    }
}

void ttInit()
{
    if (TimesInited++ != 0)
        return;
    // A thread told to end by an earlier ttKill must be gone before its record is used again.
    while (TimerThreadCreated && !OSIsThreadTerminated(&TimerThread))
        OSYieldThread();
    OSInitMessageQueue(&TimerThreadMsgQ, TimerThreadMsgs, kTimerQueueSize);
    PendingClicks.store(0);
    PendingVClicks.store(0);
    TimerThreadCreated =
        OSCreateThread(&TimerThread, TimerThreadFunc, nullptr, TimerThreadStack + kTimerThreadStackSize,
                       kTimerThreadStackSize, kTimerThreadPriority, OS_THREAD_ATTR_DETACH) != 0;
    if (TimerThreadCreated)
        OSResumeThread(&TimerThread);
}

void ttKill()
{
    if (TimesInited == 0)
        return;
    if (--TimesInited == 0)
        ttMsg(TIMER_END);
}

int TIMER_init(int hz)
{
    if (bIsTimerInited)
        return TIMERhz;
    if (hz == 0)
        hz = 100;
    TIMERhz = hz;
    bIsTimerInited = true;
    ttInit();
    // Computed in single precision and truncated, as the period has always been.
    OSTime period = static_cast<OSTime>(static_cast<float>(OS_TIMER_CLOCK) * (1.0f / static_cast<float>(hz)));
    if (period < 1)
        period = 1;
    OSCreateAlarm(&Alarm);
    OSSetPeriodicAlarm(&Alarm, OSGetTime(), period, TimerAlarmHandler);
    SYSTEM_addexit(TIMER_restore);
    return TIMERhz;
}

void TIMER_restore()
{
    if (!bIsTimerInited)
        return;
    bIsTimerInited = false;
    OSCancelAlarm(&Alarm);
    ttKill();
}

uint32_t TIMER_gettick()
{
    return ticks.load(std::memory_order_acquire);
}
