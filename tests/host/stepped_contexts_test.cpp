#include "host/os_alarm.h"
#include "host/os_contexts.h"
#include "host/os_interrupt.h"
#include "host/os_message.h"
#include "host/os_thread.h"
#include "host/os_time.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>

namespace stepped_contexts_test
{
constexpr int kRoundTrips = 1000;
constexpr OSTime kSleep = OSMillisecondsToTicks(5);

OSMessageQueue gAsk, gAnswer, gWake, gNever;
OSMessage gAskSlots[2], gAnswerSlots[2], gWakeSlot[1], gNeverSlot[1];
OSThread gEcho, gSleeper, gCancelled, gExiting;
pthread_t gEchoHost;
OSThread *gEchoSelf = nullptr;
OSAlarm gAlarm;
bool gUnwound = false;
int gInterruptLevelAfterWait = -1;

void *Echo(void *)
{
    gEchoHost = pthread_self();
    gEchoSelf = OSGetCurrentThread();
    for (;;)
    {
        OSMessage message;
        OSReceiveMessage(&gAsk, &message, OS_MESSAGE_BLOCK);
        OSSendMessage(&gAnswer, message, OS_MESSAGE_BLOCK);
    }
    return nullptr;
}

void WakeSleeper(OSAlarm *, OSContext *)
{
    OSSendMessage(&gWake, nullptr, OS_MESSAGE_NOBLOCK);
}

// Blocks with interrupts disabled.
void *Sleeper(void *)
{
    OSDisableInterrupts();
    OSCreateAlarm(&gAlarm);
    OSSetAlarm(&gAlarm, kSleep, WakeSleeper);
    OSReceiveMessage(&gWake, nullptr, OS_MESSAGE_BLOCK);
    gInterruptLevelAfterWait = OSEnableInterrupts();
    return nullptr;
}

struct Unwound
{
    ~Unwound() { gUnwound = true; }
};

void *WaitsForever(void *)
{
    Unwound unwound;
    OSReceiveMessage(&gNever, nullptr, OS_MESSAGE_BLOCK);
    return nullptr;
}

void *ExitsEarly(void *)
{
    static int value;
    OSExitThread(&value);
    return nullptr;
}

long OwnSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// The stepped clock never goes back to the host clock: this runs in a process of its own.
TEST(SteppedContextsOwnProcessTest, ThreadsRunOnTheSteppingThreadAndHandOffWithoutHostSwitches)
{
    SKIP_IN_A_SHARED_PROCESS();
    HostSteppedThreadsAsContexts();
    HostSteppedClockStart();
    OSInitMessageQueue(&gAsk, gAskSlots, 2);
    OSInitMessageQueue(&gAnswer, gAnswerSlots, 2);
    OSInitMessageQueue(&gWake, gWakeSlot, 1);
    OSInitMessageQueue(&gNever, gNeverSlot, 1);
    ASSERT_TRUE(OSCreateThread(&gEcho, Echo, nullptr, nullptr, 0, 12, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&gEcho);

    // Every answer comes back in order, from the thread itself, run on this host thread; the
    // round trips take next to no host switches (two each as host threads).
    static int asked[kRoundTrips];
    const long switchesBefore = OwnSwitches();
    int outOfOrder = 0;
    for (int i = 0; i < kRoundTrips; ++i)
    {
        OSSendMessage(&gAsk, &asked[i], OS_MESSAGE_BLOCK);
        OSMessage answer = nullptr;
        OSReceiveMessage(&gAnswer, &answer, OS_MESSAGE_BLOCK);
        outOfOrder += answer != &asked[i];
    }
    EXPECT_LT(OwnSwitches() - switchesBefore, kRoundTrips / 10);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_TRUE(pthread_equal(gEchoHost, pthread_self()));
    EXPECT_EQ(gEchoSelf, &gEcho);
    EXPECT_NE(OSGetCurrentThread(), &gEcho);

    // A context asleep on an alarm with interrupts disabled lets go of them meanwhile; the clock
    // moves to the alarm once both wait, and the sleeper has them back when it wakes.
    ASSERT_TRUE(OSCreateThread(&gSleeper, Sleeper, nullptr, nullptr, 0, 12, 0));
    OSResumeThread(&gSleeper);
    const OSTime before = OSGetTime();
    OSYieldThread();
    EXPECT_EQ(OSDisableInterrupts(), 1);
    OSEnableInterrupts();
    EXPECT_TRUE(OSJoinThread(&gSleeper, nullptr));
    EXPECT_EQ(OSGetTime(), before + kSleep);
    EXPECT_EQ(gInterruptLevelAfterWait, 0);

    // A cancelled context unwinds its stack and ends; one that exits gives its value to the join.
    ASSERT_TRUE(OSCreateThread(&gCancelled, WaitsForever, nullptr, nullptr, 0, 12, 0));
    OSResumeThread(&gCancelled);
    OSYieldThread();
    EXPECT_FALSE(OSIsThreadTerminated(&gCancelled));
    OSCancelThread(&gCancelled);
    EXPECT_TRUE(OSJoinThread(&gCancelled, nullptr));
    EXPECT_TRUE(gUnwound);
    ASSERT_TRUE(OSCreateThread(&gExiting, ExitsEarly, nullptr, nullptr, 0, 12, 0));
    OSResumeThread(&gExiting);
    void *value = nullptr;
    EXPECT_TRUE(OSJoinThread(&gExiting, &value));
    EXPECT_NE(value, nullptr);
}
} // namespace stepped_contexts_test
