#pragma once
// Recursive mutexes of the console OS. The owning thread may lock again; each lock needs its
// unlock. Like every OS wait, a lock that blocks lets go of the interrupt lock while it waits (and
// takes it back before it returns) and is a cancellation point. The record holds no host object.
// Taking a free mutex, locking again and letting go of one nobody waits for are atomic operations
// on the record alone; only a lock that has to wait, and the unlock that ends its wait, take the
// scheduler lock.
#include "host/os_types.h"

struct OSThread;

struct OSMutex
{
    OSThread *thread; // the owner, null while free; changed atomically
    s32 count;        // locks held by the owner; touched only by the owner
    s32 waiters;      // threads blocked in OSLockMutex; an unlock wakes only when there are some
};

void OSInitMutex(OSMutex *mutex);
void OSLockMutex(OSMutex *mutex);
// Reports and changes nothing when the caller does not own the mutex.
void OSUnlockMutex(OSMutex *mutex);
BOOL OSTryLockMutex(OSMutex *mutex);
// Host only: marks a mutex that is no longer used as free.
void OSDestroyMutex(OSMutex *mutex);
