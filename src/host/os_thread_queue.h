#pragma once
// Thread queues of the console OS: a thread sleeps on a queue until another thread (or a device
// callback) wakes every thread sleeping on it. Like every OS wait, sleeping lets go of the
// interrupt lock while it waits and is a cancellation point. The record holds no host object.
#include "host/os_types.h"

struct OSThread;

struct OSThreadQueue
{
    u32 wakeups;  // wake-ups so far; a sleeper returns when it changes
    s32 sleepers; // threads asleep on the queue
};

void OSInitThreadQueue(OSThreadQueue *queue);
// Puts the calling thread to sleep on the queue until OSWakeupThread(queue).
void OSSleepThread(OSThreadQueue *queue);
// Wakes every thread asleep on the queue; any thread, also with interrupts disabled.
void OSWakeupThread(OSThreadQueue *queue);

// Host only: waits until every thread that a wake-up took off a queue since the last
// HostThreadQueueForgetWoken has gone back to sleep on a queue or ended. With a stepped audio or
// test clock this lets the stepping thread know that the work it triggered is done. The caller
// must hold no lock those threads take.
void HostThreadQueueForgetWoken();
void HostThreadQueueWaitAsleep();
