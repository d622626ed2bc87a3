#pragma once
// The game's thread and mutex for the memory-card library, over the core library's threads and
// mutexes. A MyThread owns its stack from Begin to WaitForEnd; both objects are reference counted
// (atomically) and destroy themselves when the count falls to 0. Begin runs on the main thread;
// the card worker runs on the thread it starts.
#include "core/mutex.h"
#include "core/threads.h"
#include "profile/ternmc_system.h"

#include <atomic>

class MyThread : public Ternmc::IThread
{
  public:
    // The library asks for a 4,096-byte stack; host code (formatted output among it) needs more.
    static constexpr int kRequestedStackSize = 4096;
    static constexpr int kHostMinimumStackSize = 64 * 1024;

    MyThread();
    IThread *CreateInstance() override;
    int AddRef() override;
    int Release() override;
    void SetStackSize(int bytes) override;
    bool Begin(EntryFunc entry) override;
    bool WaitForEnd(int timeoutMs) override;
    void Sleep(int ms) override;
    // Every priority asked for becomes normal priority.
    void SetPriority(Priority priority) override;
    ~MyThread() override;

    static int EntryProc(void *thread);

    bool IsActive() const { return mActive.load(); }
    int GetStackSize() const { return mStackSize; }
    int GetPriority() const { return mPriority; }
    int GetStackBufferSize() const { return mStackBufferSize; }

  private:
    std::atomic<int> mRefcount{1};
    EntryFunc mEntryFunc = nullptr;
    int mStackSize = kRequestedStackSize;
    void *mStackBuffer = nullptr;
    int mStackBufferSize = 0;
    THREAD mThreadData{};
    int mPriority = NORM_PRIORITY;
    std::atomic<bool> mActive{false};
};

class MyMutex : public Ternmc::IMutex
{
  public:
    MyMutex();
    IMutex *CreateInstance() override;
    int AddRef() override;
    int Release() override;
    void Lock() override;
    void Unlock() override;
    ~MyMutex() override;

  private:
    TernSystem::Mutex mMutex;
    std::atomic<int> mRefcount{1};
};

// The card library's system services as start-up wires them: the game's allocator (the top of
// the main pool), a new MyThread, a new MyMutex and the text callback.
Ternmc::SystemInterface MakeMemcardSystemInterface(Ternmc::GetStrCallback getString);
