#include "host/os_internal.h"
#include "host/os_message.h"
#include "host/os_thread.h"
#include "support/eventually.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace
{
OSMessage Msg(intptr_t n)
{
    return reinterpret_cast<OSMessage>(n);
}

intptr_t Num(OSMessage m)
{
    return reinterpret_cast<intptr_t>(m);
}

TEST(OSMessageQueue, FullQueueDropsANonBlockingSend)
{
    OSMessage slots[2];
    OSMessageQueue queue;
    OSInitMessageQueue(&queue, slots, 2);
    EXPECT_TRUE(OSSendMessage(&queue, Msg(1), OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSSendMessage(&queue, Msg(2), OS_MESSAGE_NOBLOCK));
    EXPECT_FALSE(OSSendMessage(&queue, Msg(3), OS_MESSAGE_NOBLOCK));
    EXPECT_FALSE(OSJamMessage(&queue, Msg(4), OS_MESSAGE_NOBLOCK));
    OSMessage got = nullptr;
    ASSERT_TRUE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
    EXPECT_EQ(Num(got), 1);
    ASSERT_TRUE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
    EXPECT_EQ(Num(got), 2);
    EXPECT_FALSE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK)); // the dropped ones are gone
}

TEST(OSMessageQueue, OrderAroundTheRingAndJamInFront)
{
    OSMessage slots[3];
    OSMessageQueue queue;
    OSInitMessageQueue(&queue, slots, 3);
    OSMessage got = nullptr;
    // Walk the ring's start past the array's end.
    for (intptr_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(OSSendMessage(&queue, Msg(i), OS_MESSAGE_NOBLOCK));
        ASSERT_TRUE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
        EXPECT_EQ(Num(got), i);
    }
    OSSendMessage(&queue, Msg(10), OS_MESSAGE_NOBLOCK);
    OSSendMessage(&queue, Msg(11), OS_MESSAGE_NOBLOCK);
    EXPECT_TRUE(OSJamMessage(&queue, Msg(9), OS_MESSAGE_NOBLOCK));
    for (intptr_t want : {9, 10, 11})
    {
        ASSERT_TRUE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
        EXPECT_EQ(Num(got), want);
    }
    EXPECT_TRUE(OSSendMessage(&queue, Msg(12), OS_MESSAGE_NOBLOCK));
    EXPECT_TRUE(OSReceiveMessage(&queue, nullptr, OS_MESSAGE_NOBLOCK)); // a null slot discards it
    EXPECT_FALSE(OSReceiveMessage(&queue, &got, OS_MESSAGE_NOBLOCK));
}

struct Pipe
{
    OSMessageQueue toWorker;
    OSMessage toWorkerSlots[1];
    OSMessageQueue back;
    OSMessage backSlots[4];
    testsupport::TaskProbe worker;
};

// Echoes each message doubled until it receives 0.
void *Echo(void *param)
{
    Pipe *p = static_cast<Pipe *>(param);
    p->worker.Arrive();
    for (;;)
    {
        OSMessage msg;
        OSReceiveMessage(&p->toWorker, &msg, OS_MESSAGE_BLOCK);
        if (Num(msg) == 0)
            return nullptr;
        OSSendMessage(&p->back, Msg(Num(msg) * 2), OS_MESSAGE_BLOCK);
    }
}

TEST(OSMessageQueue, BlockingReceiveAndSendAcrossThreads)
{
    Pipe p;
    OSInitMessageQueue(&p.toWorker, p.toWorkerSlots, 1);
    OSInitMessageQueue(&p.back, p.backSlots, 4);
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, Echo, &p, nullptr, 0, 10, 0));
    OSResumeThread(&thread);
    // A one-slot queue: each blocking send waits until the worker has taken the last one.
    for (intptr_t i = 1; i <= 4; ++i)
        ASSERT_TRUE(OSSendMessage(&p.toWorker, Msg(i), OS_MESSAGE_BLOCK));
    for (intptr_t i = 1; i <= 4; ++i)
    {
        OSMessage got = nullptr;
        ASSERT_TRUE(OSReceiveMessage(&p.back, &got, OS_MESSAGE_BLOCK));
        EXPECT_EQ(Num(got), i * 2);
    }
    OSSendMessage(&p.toWorker, Msg(0), OS_MESSAGE_BLOCK);
    EXPECT_TRUE(OSJoinThread(&thread, nullptr));
}
// Host threads the OS layer did not start, more of them than it has wake slots, each waiting once
// (which takes it a slot) and ending.
void StartAndEndHostThreads(int count)
{
    OSMessageQueue queue;
    OSMessage slot[1];
    OSInitMessageQueue(&queue, slot, 1);
    for (int i = 0; i < count; ++i)
    {
        std::thread waiter(
            [&]
            {
                OSMessage msg;
                OSReceiveMessage(&queue, &msg, OS_MESSAGE_BLOCK);
            });
        const bool waited = testsupport::Eventually([&] { return HostSchedWaiters(&queue) == 1; });
        OSSendMessage(&queue, nullptr, OS_MESSAGE_BLOCK);
        waiter.join();
        ASSERT_TRUE(waited) << "host thread " << i << " never waited";
    }
}

// An alarm handler's wake-ups (and an OS call's, until it lets the scheduler lock go) are held:
// the woken thread runs once the scope ends, or once the waker blocks itself. Host threads that
// came and went before leave it so.
TEST(OSMessageQueue, WakeupsHeldInAScopeReachTheThreadAtItsEndOrWhenTheWakerBlocks)
{
    ASSERT_NO_FATAL_FAILURE(StartAndEndHostThreads(200));
    Pipe p;
    OSInitMessageQueue(&p.toWorker, p.toWorkerSlots, 1);
    OSInitMessageQueue(&p.back, p.backSlots, 4);
    OSThread thread;
    ASSERT_TRUE(OSCreateThread(&thread, Echo, &p, nullptr, 0, 10, 0));
    OSResumeThread(&thread);
    OSMessage got = nullptr;
    // One round first, then the worker asleep waiting for the next message.
    ASSERT_TRUE(OSSendMessage(&p.toWorker, Msg(3), OS_MESSAGE_BLOCK));
    ASSERT_TRUE(OSReceiveMessage(&p.back, &got, OS_MESSAGE_BLOCK));
    ASSERT_TRUE(testsupport::Eventually([&] { return HostSchedWaiters(&p.toWorker) == 1; }))
        << "the worker never went back to its receive";
    bool early = false;
    {
        HostSchedWakeups held;
        ASSERT_TRUE(OSSendMessage(&p.toWorker, Msg(1), OS_MESSAGE_BLOCK));
        // Woken at once, it would answer and be asleep again before this sees it asleep.
        EXPECT_TRUE(testsupport::Eventually([&] { return p.worker.Blocked(); }));
        early = OSReceiveMessage(&p.back, &got, OS_MESSAGE_NOBLOCK);
    }
    EXPECT_FALSE(early) << "the worker ran inside the scope";
    if (!early)
        ASSERT_TRUE(OSReceiveMessage(&p.back, &got, OS_MESSAGE_BLOCK));
    EXPECT_EQ(Num(got), 2);
    {
        HostSchedWakeups held;
        ASSERT_TRUE(OSSendMessage(&p.toWorker, Msg(2), OS_MESSAGE_BLOCK));
        // Blocking delivers what is held, or this would wait for ever.
        ASSERT_TRUE(OSReceiveMessage(&p.back, &got, OS_MESSAGE_BLOCK));
        EXPECT_EQ(Num(got), 4);
    }
    OSSendMessage(&p.toWorker, Msg(0), OS_MESSAGE_BLOCK);
    EXPECT_TRUE(OSJoinThread(&thread, nullptr));
}
} // namespace
