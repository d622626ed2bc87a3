#pragma once
// Recursive mutexes of the console OS. The owning thread may lock again; each lock needs its
// unlock. Like every OS wait, a lock that blocks lets go of the interrupt lock while it waits (and
// takes it back before it returns) and is a cancellation point. The record holds no host object.
#include "host/os_types.h"

struct OSThread;

struct OSMutex
{
    OSThread *thread; // the owner, null while free
    s32 count;        // locks held by the owner
    s32 waiters;      // threads blocked in OSLockMutex; an unlock wakes only when there are some
};

void OSInitMutex(OSMutex *mutex);
void OSLockMutex(OSMutex *mutex);
// Reports and changes nothing when the caller does not own the mutex.
void OSUnlockMutex(OSMutex *mutex);
BOOL OSTryLockMutex(OSMutex *mutex);
// Host only: marks a mutex that is no longer used as free.
void OSDestroyMutex(OSMutex *mutex);
