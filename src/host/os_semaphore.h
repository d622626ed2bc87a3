#pragma once
// Counting semaphores of the console OS. The calls return the count before they acted, so a try
// succeeded when it returned more than 0.
#include "host/os_types.h"

struct OSSemaphore
{
    s32 count;
};

void OSInitSemaphore(OSSemaphore *sem, s32 count);
// Waits until the count is above 0 and takes one unit.
s32 OSWaitSemaphore(OSSemaphore *sem);
// Takes one unit when the count is above 0; never waits.
s32 OSTryWaitSemaphore(OSSemaphore *sem);
s32 OSSignalSemaphore(OSSemaphore *sem);
s32 OSGetSemaphoreCount(OSSemaphore *sem);
