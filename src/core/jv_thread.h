#pragma once
// The thread package's counting semaphore, sleep and thread time.
//
// Wait and Post are atomic operations of the OS semaphore; a timed Wait polls, yielding between
// attempts, and may return up to one scheduling slice after its deadline.
#include "host/os_semaphore.h"

#include <atomic>

namespace JV
{
namespace Thread
{

struct SemaphoreParameters
{
    int mInitialCount;
    bool mbIntraProcess; // not read on this platform
    const char *mName;   // not read on this platform
};

struct JVSemaphoreData
{
    OSSemaphore mSemaphore;
    std::atomic<int> mnCount; // set to 0, not used further
};

// Waits without limit.
const unsigned kInfiniteTimeout = 0xFFFFFFFFu;
// What Wait returns when no unit could be taken in time.
const int kSemaphoreTimedOut = -2;

class Semaphore
{
  public:
    explicit Semaphore(int initialCount);
    bool Init(const SemaphoreParameters *params);
    // The count left after taking one unit, or kSemaphoreTimedOut. 0 makes one attempt.
    int Wait(const unsigned &timeoutMs);
    // Adds count units; returns the count before the last addition plus one (count <= 0: the
    // current count plus one).
    int Post(int count);

  private:
    JVSemaphoreData mSemaphoreData;
};

// Yields the processor once; the duration is not used.
void ThreadSleep(const unsigned &ms);
// Milliseconds since the OS time base started.
unsigned GetThreadTime();

} // namespace Thread
} // namespace JV
