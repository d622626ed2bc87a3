#pragma once
// Threads of the console OS on host threads. The caller owns the OSThread record, which must stay
// alive while the thread runs. A thread is created suspended and starts at OSResumeThread. The
// console priority (0 most urgent to 31) is recorded and readable; the host scheduler does not
// enforce it. The stack arguments are accepted and unused: host threads have their own stacks.
// A cancelled thread ends at once when it is suspended or cancels itself, and otherwise at its
// next cancellation point: OSYieldThread, and every blocking wait of the OS layer.
#include "host/os_types.h"

typedef s32 OSPriority;

constexpr OSPriority OS_PRIORITY_MIN = 0;
constexpr OSPriority OS_PRIORITY_MAX = 31;
// The priority of the main thread (and of any thread the OS layer did not create).
constexpr OSPriority OS_PRIORITY_MAIN = 16;

constexpr u16 OS_THREAD_ATTR_DETACH = 0x0001;

constexpr u16 OS_THREAD_STATE_READY = 1;
constexpr u16 OS_THREAD_STATE_RUNNING = 2;
constexpr u16 OS_THREAD_STATE_WAITING = 4;
constexpr u16 OS_THREAD_STATE_MORIBUND = 8;

struct OSThread
{
    u16 state; // 0: ended (detached) or joined; MORIBUND: ended, not yet joined
    u16 attr;
    s32 suspend;
    OSPriority priority;
    void *(*func)(void *);
    void *param;
    void *val;        // what the thread function returned
    s32 cancel;       // set by OSCancelThread; read atomically
    bool hostAdopted; // a host thread the OS layer did not create (the main thread)
    bool hostCounted; // counted among the threads the stepped clock waits for (os_internal.h)
    u64 hostThread;
};

BOOL OSCreateThread(OSThread *thread, void *(*func)(void *), void *param, void *stack, u32 stackSize,
                    OSPriority priority, u16 attr);
// Returns the suspend count before the call; the thread starts when it drops to 0.
s32 OSResumeThread(OSThread *thread);
void OSCancelThread(OSThread *thread);
// Ends the calling thread with the given result.
void OSExitThread(void *val);
void OSYieldThread();
// Never null: threads the OS layer did not create get a record at their first call.
OSThread *OSGetCurrentThread();
BOOL OSSetThreadPriority(OSThread *thread, OSPriority priority);
OSPriority OSGetThreadPriority(OSThread *thread);
BOOL OSIsThreadTerminated(OSThread *thread);
// Waits for a thread that is not detached to end and takes its result (val may be null). False
// for a detached thread, the calling thread, or one already joined.
BOOL OSJoinThread(OSThread *thread, void **val);
