#include "host/ar.h"
#include "host/arq.h"
#include "host/os_alarm.h"
#include "host/os_message.h"
#include "host/os_thread.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "support/eventually.h"
#include "support/own_process.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <thread>

namespace stepped_clock_test
{
// A worker that, for each message, does a slow piece of host work and answers; asked with a null
// message it first sleeps on the time base (an alarm, as the file system's yields do).
OSMessageQueue gAsk, gDone;
OSMessage gAskSlots[4], gDoneSlots[4];
OSThread gWorker;
std::atomic<int> gWorkDone{0};
std::atomic<int> gWorkerPolicy{-1};
constexpr OSTime kSleep = OSMillisecondsToTicks(8);

OSMessageQueue gWake;
OSMessage gWakeSlot[1];
OSAlarm gAlarm;

void WakeSleeper(OSAlarm *, OSContext *)
{
    OSSendMessage(&gWake, nullptr, OS_MESSAGE_NOBLOCK);
}

// Alarms that hand the worker a piece of work, and one that notes how much work was done when it
// fired and tells the main thread.
int gAlarmWork;
OSAlarm gGiveAlarm, gNoteAlarm;
OSMessageQueue gNoted;
OSMessage gNotedSlot[1];
std::atomic<int> gWorkSeenByNote{-1};

void GiveWork(OSAlarm *, OSContext *)
{
    OSSendMessage(&gAsk, &gAlarmWork, OS_MESSAGE_NOBLOCK);
}

void NoteWork(OSAlarm *, OSContext *)
{
    gWorkSeenByNote.store(gWorkDone.load());
    OSSendMessage(&gNoted, nullptr, OS_MESSAGE_NOBLOCK);
}

void *Worker(void *)
{
    gWorkerPolicy.store(sched_getscheduler(0));
    for (;;)
    {
        OSMessage message;
        OSReceiveMessage(&gAsk, &message, OS_MESSAGE_BLOCK);
        if (message == nullptr)
        {
            OSCreateAlarm(&gAlarm);
            OSSetAlarm(&gAlarm, kSleep, WakeSleeper);
            OSReceiveMessage(&gWake, nullptr, OS_MESSAGE_BLOCK);
        }
        // Real time that the stepped clock must not count.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gWorkDone.fetch_add(1);
        OSSendMessage(&gDone, message, OS_MESSAGE_BLOCK);
    }
    return nullptr;
}

// The stepped clock never goes back to the host clock: this runs in a process of its own.
TEST(SteppedClockOwnProcessTest, TimePassesOnlyWhenTheProgramIsQuietAndRepeats)
{
    SKIP_IN_A_SHARED_PROCESS();
    HostSteppedClockStart();
    EXPECT_EQ(OSGetTime(), kHostSteppedClockStart);
    // The clock's threads hand over without taking the processor from the thread that woke them.
    EXPECT_EQ(sched_getscheduler(0), SCHED_BATCH);
    OSInitMessageQueue(&gAsk, gAskSlots, 4);
    OSInitMessageQueue(&gDone, gDoneSlots, 4);
    OSInitMessageQueue(&gWake, gWakeSlot, 1);
    ASSERT_TRUE(OSCreateThread(&gWorker, Worker, nullptr, nullptr, 0, 12, OS_THREAD_ATTR_DETACH));
    OSResumeThread(&gWorker);

    // Waiting on the worker, the main thread is quiet too: the clock jumps to the worker's alarm,
    // whatever the host took, and not beyond it (the retrace alarm comes later).
    VIInit();
    OSSendMessage(&gAsk, nullptr, OS_MESSAGE_BLOCK);
    OSReceiveMessage(&gDone, nullptr, OS_MESSAGE_BLOCK);
    EXPECT_EQ(OSGetTime(), kHostSteppedClockStart + kSleep);
    EXPECT_EQ(gWorkDone.load(), 1);
    EXPECT_EQ(gWorkerPolicy.load(), SCHED_BATCH);

    // A retrace wait lets the worker finish what it was given before the clock moves: the work
    // lands before the retrace, and the retrace comes at its boundary of the time base.
    static int work;
    OSSendMessage(&gAsk, &work, OS_MESSAGE_BLOCK);
    VIWaitForRetrace();
    EXPECT_EQ(gWorkDone.load(), 2);
    OSTime period = OS_TIMER_CLOCK / kHostRetraceHz;
    EXPECT_EQ(OSGetTime(), kHostSteppedClockStart + period);
    OSReceiveMessage(&gDone, nullptr, OS_MESSAGE_BLOCK);

    // An alarm that fires while the retrace wait moves the clock: what it wakes finishes before
    // the wait returns.
    OSCreateAlarm(&gGiveAlarm);
    OSSetAlarm(&gGiveAlarm, period / 2, GiveWork);
    VIWaitForRetrace();
    EXPECT_EQ(gWorkDone.load(), 3);
    EXPECT_EQ(OSGetTime(), kHostSteppedClockStart + 2 * period);
    OSReceiveMessage(&gDone, nullptr, OS_MESSAGE_BLOCK);

    // Two alarms due at the same tick: the work the first hands out is done before the second
    // fires, however slow the host is.
    OSInitMessageQueue(&gNoted, gNotedSlot, 1);
    OSCreateAlarm(&gNoteAlarm);
    OSSetAlarm(&gGiveAlarm, kSleep, GiveWork);
    OSSetAlarm(&gNoteAlarm, kSleep, NoteWork);
    OSReceiveMessage(&gNoted, nullptr, OS_MESSAGE_BLOCK);
    EXPECT_EQ(gWorkSeenByNote.load(), 4);
    OSReceiveMessage(&gDone, nullptr, OS_MESSAGE_BLOCK);

    // Settling before a poll's sleep: the worker finishes what it was given with the clock standing,
    // so the poll after it finds the work done and no time has passed, however slow the host is.
    const OSTime before = OSGetTime();
    static int polled;
    OSSendMessage(&gAsk, &polled, OS_MESSAGE_BLOCK);
    HostSteppedSettle();
    EXPECT_EQ(gWorkDone.load(), 5);
    EXPECT_EQ(OSGetTime(), before);
    OSReceiveMessage(&gDone, nullptr, OS_MESSAGE_BLOCK);

    // An auxiliary-RAM transfer is copied at once, on the posting thread, but completes at the next
    // quiet point: a poster that looks straight after posting finds it under way, and a poll by
    // yielding finds it done, with no time passed.
    ARInit(nullptr, 0);
    ARQInit();
    alignas(32) static u8 source[64];
    for (int i = 0; i < 64; ++i)
        source[i] = static_cast<u8>(i + 1);
    static std::atomic<int> transferred{0};
    static ARQRequest request;
    ARQPostRequest(&request, 7, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(source), 0x100,
                   sizeof(source), [](ARQRequest *) { transferred.fetch_add(1); });
    EXPECT_EQ(HostARAMData()[0x100 + 63], 64);
    EXPECT_TRUE(testsupport::Eventually([] { return transferred.load() > 0 || testsupport::OtherTasksAsleep(); }));
    EXPECT_EQ(transferred.load(), 0);
    OSYieldThread();
    EXPECT_EQ(transferred.load(), 1);
    EXPECT_EQ(OSGetTime(), before);

    // More transfers than the host parks at once: the copies wait for room, and one yield still
    // completes every one, in order.
    static ARQRequest many[300];
    static std::atomic<int> order{0}, outOfOrder{0};
    for (int i = 0; i < 300; ++i)
        ARQPostRequest(&many[i], u32(i), ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(source),
                       0x200, sizeof(source), [](ARQRequest *r) {
                           if (r->owner != u32(order.fetch_add(1)))
                               outOfOrder.fetch_add(1);
                       });
    OSYieldThread();
    EXPECT_EQ(order.load(), 300);
    EXPECT_EQ(outOfOrder.load(), 0);
    EXPECT_EQ(OSGetTime(), before);
}
} // namespace stepped_clock_test
