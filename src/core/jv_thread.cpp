/*
 * Wraps the OS counting semaphore. The OS calls return the count before the operation, so Wait
 * subtracts one and Post adds one to return the count after it.
 */
#include "core/jv_thread.h"

#include "host/os_thread.h"
#include "host/os_time.h"

namespace JV
{
namespace Thread
{

Semaphore::Semaphore(int initialCount)
{
    mSemaphoreData.mSemaphore.count = 0;
    mSemaphoreData.mnCount = 0;
    SemaphoreParameters params = {initialCount, false, nullptr};
    Init(&params);
}

bool Semaphore::Init(const SemaphoreParameters *params)
{
    if (params == nullptr)
        return false;
    OSInitSemaphore(&mSemaphoreData.mSemaphore, params->mInitialCount);
    return true;
}

int Semaphore::Wait(const unsigned &timeoutMs)
{
    if (timeoutMs == kInfiniteTimeout)
        return OSWaitSemaphore(&mSemaphoreData.mSemaphore) - 1;
    const unsigned start = GetThreadTime();
    for (;;)
    {
        s32 before = OSTryWaitSemaphore(&mSemaphoreData.mSemaphore);
        // A previous count above 0 means a unit was taken: 3 before the attempt gives 2 as the
        // result.
        if (before > 0)
            return before - 1;
        // Elapsed time rather than a deadline: stays right where the millisecond count wraps.
        if (timeoutMs == 0 || GetThreadTime() - start >= timeoutMs)
            return kSemaphoreTimedOut;
        // This only yields, so the next attempt comes when the thread is scheduled again, not
        // after timeoutMs.
        ThreadSleep(timeoutMs);
    }
}

int Semaphore::Post(int count)
{
    if (count <= 0)
        return OSGetSemaphoreCount(&mSemaphoreData.mSemaphore) + 1;
    // Three posts to a count of 0 see 0, 1 and 2, so the result is 3 when no other thread steps
    // in.
    s32 before = 0;
    for (int i = 0; i < count; i++)
        before = OSSignalSemaphore(&mSemaphoreData.mSemaphore);
    return before + 1;
}

void ThreadSleep(const unsigned &)
{
    OSYieldThread();
}

unsigned GetThreadTime()
{
    return static_cast<unsigned>(OSGetTime() / (OS_TIMER_CLOCK / 1000));
}

} // namespace Thread
} // namespace JV
