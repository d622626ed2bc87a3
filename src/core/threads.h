#pragma once
// Threads of the core library over the OS threads.
//
// The caller owns each THREAD record (and the stack it passes) and keeps the record alive while
// the thread runs; threads are detached, so owners poll THREAD_testexit or THREAD_waitexit.
// Functions taking a THREAD* also accept THREAD_MAIN (0, the main thread recorded by THREAD_init)
// and THREAD_CURRENT (-1, the calling thread).
#include "host/os_thread.h"

struct THREAD
{
    OSThread thread;
    int (*func)(void *);
    void *arg;
};

#define THREAD_MAIN (static_cast<THREAD *>(nullptr))
#define THREAD_CURRENT (reinterpret_cast<THREAD *>(static_cast<intptr_t>(-1)))

// Priorities of the core library; each maps to an OS priority (any other value to 16).
enum THREAD_PRIORITY
{
    CRIT_PRIORITY = 3,   // OS 0
    HIGH_PRIORITY = 2,   // OS 5
    ABOVE_PRIORITY = 1,  // OS 10
    NORM_PRIORITY = 0,   // OS 16, the main thread's
    BELOW_PRIORITY = -1, // OS 20
    LOW_PRIORITY = -2,   // OS 25
    IDLE_PRIORITY = -3   // OS 31
};

extern OSThread *g_thMain;

// Records the calling thread as the main thread; called once, before the rest of this module.
void THREAD_init();
// Starts fn(arg) at once on a detached thread; false when the OS could not create it.
bool THREAD_create(THREAD *t, int (*fn)(void *), void *arg, void *stack, int stackSize, int priority);
// Cancels the thread unless it has already ended.
void THREAD_destroy(THREAD *t);
// 0 yields the processor; otherwise sleeps ms milliseconds.
void THREAD_yield(int ms);
// 0 (or less) yields; otherwise sleeps the given number of time-base ticks on a one-shot alarm.
void THREAD_yield64(s64 ticks);
// Before a thread sleeps on work it handed to others: under the host's stepped clock, lets the
// other threads finish what they can without time passing; does nothing otherwise.
void THREAD_settle();
bool THREAD_iscurrent(THREAD *t);
int THREAD_setpriority(THREAD *t, int priority);
bool THREAD_testexit(THREAD *t);
// Sleeps in 10-ms steps until the thread has ended; the second argument is not read.
int THREAD_waitexit(THREAD *t, int);
