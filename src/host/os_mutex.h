#pragma once
// Recursive mutexes of the console OS, on host mutexes. The owning thread may lock again;
// each lock needs its unlock.
#include "host/os_types.h"

struct OSMutex
{
    alignas(8) unsigned char storage[64];
    bool initialised;
};

void OSInitMutex(OSMutex *mutex);
void OSLockMutex(OSMutex *mutex);
void OSUnlockMutex(OSMutex *mutex);
BOOL OSTryLockMutex(OSMutex *mutex);
// Host only: releases the host mutex behind an OSMutex that is no longer used.
void OSDestroyMutex(OSMutex *mutex);
