#pragma once
// The system services the memory-card library is given by the game: an allocator, a thread
// object, a mutex object and the text callback. The library owns no memory, threads or locks of
// its own; every allocation it makes goes through the allocator set by SetMemAllocator.
namespace JV
{
namespace Allocator
{
class IAllocator;
}
} // namespace JV

namespace Ternmc
{
// A thread the library drives; reference counted, its count atomic.
class IThread
{
  public:
    enum Priority
    {
        IDLE_PRIORITY = -3,
        LOW_PRIORITY = -2,
        BELOW_PRIORITY = -1,
        NORM_PRIORITY = 0,
        ABOVE_PRIORITY = 1,
        HIGH_PRIORITY = 2,
        CRIT_PRIORITY = 3,
    };
    typedef int (*EntryFunc)(void *thread);

    virtual IThread *CreateInstance() = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual void SetStackSize(int bytes) = 0;
    // Starts the entry on a new thread with this object as its argument; false when none starts.
    virtual bool Begin(EntryFunc entry) = 0;
    // Waits at most timeoutMs milliseconds (no limit when negative) for the thread to end; true
    // when it has ended.
    virtual bool WaitForEnd(int timeoutMs) = 0;
    virtual void Sleep(int ms) = 0;
    virtual void SetPriority(Priority priority) = 0;
    virtual ~IThread() = default;
};

class IMutex
{
  public:
    virtual IMutex *CreateInstance() = 0;
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~IMutex() = default;
};

// The game's text source: the text of an id (16-bit units, terminated), or null.
typedef const char16_t *(*GetStrCallback)(int id);

struct SystemInterface
{
    JV::Allocator::IAllocator *mAllocator;
    IThread *mThread;
    IMutex *mMutex;
    GetStrCallback mGetStrCallback;

    void Clear()
    {
        mAllocator = nullptr;
        mThread = nullptr;
        mMutex = nullptr;
        mGetStrCallback = nullptr;
    }
};

extern JV::Allocator::IAllocator *gAllocator;

void SetMemAllocator(JV::Allocator::IAllocator *allocator);
// size bytes from the allocator with tag 2 = the alignment (0: the allocator's default) and
// tag 1 = the name; the last two arguments are not used. Null when the allocator fails.
void *AllocateMemSize(const char *name, unsigned int size, unsigned int alignment, int, int);
void FreeMemSize(void *pointer, unsigned int size);
} // namespace Ternmc
