/*
 * Supplies the card library with threads and mutexes built on the core library, and with the
 * bundle that carries them. Begin allocates a stack and starts EntryProc on it, and EntryProc
 * holds back the library's function until Begin has set mActive. That flag also tells WaitForEnd
 * and the destructor whether there is a thread to wait for and a stack to free.
 */
#include "profile/memory_card_helper.h"

#include "base/memory_pool.h"
#include "host/os_time.h"

#include <algorithm>

namespace
{
constexpr unsigned int kStackAlignment = 32;
}

MyThread::MyThread() = default;

// A factory call on an existing object: the new thread takes over none of its settings and starts
// with a count of 1 for the caller to release.
Ternmc::IThread *MyThread::CreateInstance()
{
    return new MyThread;
}

int MyThread::AddRef()
{
    return ++mRefcount;
}

int MyThread::Release()
{
    // The count is kept in a local because the member is gone once delete this has run.
    int count = --mRefcount;
    if (count <= 0)
    {
        delete this;
        return 0;
    }
    return count;
}

void MyThread::SetStackSize(int bytes)
{
    mStackSize = bytes;
}

bool MyThread::Begin(EntryFunc entry)
{
    // Stored before THREAD_create, since the new thread reads it through EntryProc.
    mEntryFunc = entry;
    // The stored size is the library's; the stack given is never below what host code needs.
    mStackBufferSize = std::max(mStackSize, kHostMinimumStackSize);
    JV::TagValuePair alignment = {JV::ATT_ALIGNMENT, kStackAlignment, nullptr};
    // With the default request of 4,096 bytes the larger minimum wins and 65,536 bytes are
    // allocated; a request of 100,000 would be used as it is.
    mStackBuffer = gMemoryAllocator->Alloc(static_cast<unsigned int>(mStackBufferSize), &alignment);
    if (mStackBuffer == nullptr)
        return false;
    mThreadData = THREAD{};
    if (!THREAD_create(&mThreadData, EntryProc, this, mStackBuffer, mStackBufferSize, mPriority))
    {
        // Freed with the size it was allocated with. mActive is still false here, so a later
        // WaitForEnd returns true at once.
        gMemoryAllocator->Free(mStackBuffer, static_cast<unsigned int>(mStackBufferSize));
        mStackBuffer = nullptr;
        return false;
    }
    mActive = true;
    return true;
}

int MyThread::EntryProc(void *thread)
{
    MyThread *self = static_cast<MyThread *>(thread);
    // Begin marks the object active once its bookkeeping is done.
    while (!self->mActive.load())
        THREAD_yield(1);
    self->mEntryFunc(self);
    return 0;
}

bool MyThread::WaitForEnd(int timeoutMs)
{
    if (!mActive)
        return true;
    // A negative timeout waits without limit, as the deadline is then never compared. With 0 the
    // thread is tested once and false comes back if it is still running.
    const OSTime deadline = OSGetTime() + OSMillisecondsToTicks(timeoutMs);
    while (!THREAD_testexit(&mThreadData))
    {
        if (timeoutMs >= 0 && OSGetTime() >= deadline)
            return false;
        THREAD_yield(1);
    }
    // Only reached once the thread has ended, because it runs on this stack. After a timeout the
    // stack stays allocated and the wait can be repeated.
    gMemoryAllocator->Free(mStackBuffer, static_cast<unsigned int>(mStackBufferSize));
    mStackBuffer = nullptr;
    mActive = false;
    return true;
}

void MyThread::Sleep(int ms)
{
    THREAD_yield(ms);
}

void MyThread::SetPriority(Priority)
{
    // Kept on purpose: the card worker always runs at normal priority, whatever it asks for.
    mPriority = NORM_PRIORITY;
    // Before Begin the value is only stored, for THREAD_create to use; a running thread has to be
    // told directly.
    if (mActive)
        THREAD_setpriority(&mThreadData, NORM_PRIORITY);
}

MyThread::~MyThread()
{
    if (mActive)
    {
        WaitForEnd(-1);
        THREAD_destroy(&mThreadData);
    }
}

MyMutex::MyMutex()
{
    mMutex.Create();
}

Ternmc::IMutex *MyMutex::CreateInstance()
{
    return new MyMutex;
}

int MyMutex::AddRef()
{
    return ++mRefcount;
}

int MyMutex::Release()
{
    int count = --mRefcount;
    if (count <= 0)
    {
        delete this;
        return 0;
    }
    return count;
}

void MyMutex::Lock()
{
    mMutex.Lock();
}

void MyMutex::Unlock()
{
    mMutex.Unlock();
}

MyMutex::~MyMutex()
{
    mMutex.Destroy();
}

Ternmc::SystemInterface MakeMemcardSystemInterface(Ternmc::GetStrCallback getString)
{
    Ternmc::SystemInterface system;
    system.Clear();
    system.mAllocator = gMemoryAllocator;
    // Both objects go in with the count of 1 they were created with; no reference is added here.
    system.mThread = new MyThread;
    system.mMutex = new MyMutex;
    system.mGetStrCallback = getString;
    return system;
}
