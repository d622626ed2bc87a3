#pragma once
// SimTask: one periodic call of a handler's OnTask, at a rate relative to the simulation step.
// All tasks of the program form one doubly linked list sorted by ascending priority (the index of
// the task's name in the task order), equal priorities in the order they were added, so a step is
// one walk with no sorting. Removal only marks a task; the garbage collection at the start of the
// next step unlinks and frees it, so a walk is never disturbed. At most kMaxTasks exist at once.
// Records come from the small-object allocator; handles count from 1 and are never reused within
// a run. Main thread only.
#include "base/utl_listable.h"
#include "sim/sim.h"

#include <cstddef>

struct HSIMPROFILE__;
struct HSIMTASK__;

namespace Sim
{
class ITaskable;
}

// Receives each run of a task's handler when set: the task's name in the task order (null when the
// order has none for it) and the wall seconds the handler took. Null, the default, times nothing.
typedef void (*SimTaskTimeHook)(const char *task, double seconds);

class SimTask : public UTL::Collections::Countable<SimTask>
{
  public:
    static constexpr unsigned int kMaxTasks = 1000;
    static constexpr unsigned int kModeMask = 0x0F;
    static constexpr unsigned int kDirty = 0x10;

    static void *operator new(std::size_t size);
    static void operator delete(void *task, std::size_t size);

    // Rate and phase are clamped (rate to at most 1, phase to at least 0; NaN to 1 and 0); the
    // task is linked by priority and given the next handle.
    SimTask(float rate, Sim::ITaskable *handler, float phase, unsigned int priority, Sim::TaskMode mode);
    ~SimTask();
    SimTask(const SimTask &) = delete;
    SimTask &operator=(const SimTask &) = delete;

    static SimTask *Find(HSIMTASK__ *handle);
    // Runs every task once, from the head.
    static void UpdateAll(float fixedTime, float variableTime);
    // Destroys every task marked removed.
    static void CollectRemoved();
    // Destroys every task, removed or not.
    static void DestroyAll();
    static SimTask *GetFirst() { return sList; }
    static void SetTimeHook(SimTaskTimeHook hook) { sTimeHook = hook; }

    bool IsDirty() const { return (mFlags & kDirty) != 0; }
    void MarkDirty() { mFlags |= kDirty; }
    // Unclamped: a rate above 1 still runs once a step, with dT = step / rate; 0 or less stops it.
    void SetRate(float rate) { mRate = rate; }
    float GetRate() const { return mRate; }
    unsigned int GetPriority() const { return mPriority; }
    HSIMTASK__ *GetHandle() const { return mHandle; }
    SimTask *GetNext() const { return mTail; }

  private:
    void Run(float fixedTime, float variableTime);
    void CallHandler(float dT);
    void Link();
    void Unlink();

    float mRate;
    Sim::ITaskable *mHandler;
    float mUpdate; // rate accumulator: runs when it reaches 1; starts at -phase
    unsigned int mPriority;
    SimTask *mHead; // previous in the list
    SimTask *mTail; // next in the list
    unsigned int mFlags;
    float mTimeBank; // seconds of variable time gathered since the task last ran
    HSIMTASK__ *mHandle;
    HSIMPROFILE__ *mProfile;

    static SimTask *sList; // the first task; null when there is none
    static unsigned int mNextHandle;
    static SimTaskTimeHook sTimeHook;
};
