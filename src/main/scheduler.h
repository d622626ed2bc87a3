#pragma once
// Scheduler: turns the frame loop's real time into whole fixed steps (1/60 s) and in each step
// fires the tasks of the full-, half- and quarter-rate schedules, sweeping priorities 0 to 7 so
// that every task of one priority, at every rate, fires before any of the next; after the steps
// it fires the once-per-frame tasks. A task holds an event id and the record the event is made
// from: firing it creates that event through the event registry, and the event does its work when
// the event queue drains after the step. At most 6 steps a frame (2 under LOCK_TO_30); time past
// that is dropped. One scheduler exists; it, its schedules and their tasks live on the main
// thread only.
#include "main/event.h"
#include "main/timer.h"

#include <cstddef>

// Program-wide 30-Hz lock: caps a frame at 2 steps. Nothing in the program sets it.
extern int LOCK_TO_30;

struct TaskRecord
{
    TaskRecord *fNext;
    int fTag;                             // event id
    const Event::StaticData *fStaticData; // owned by whoever added the task
    unsigned char fPriority;              // 0-7
    unsigned short fTickDelay;            // sweeps to let pass before the first firing
    unsigned short fRepeat;               // 0: for ever; n: n firings, then removed
    int fAllocationHandle;
    bool fRemoved; // removed while its schedule was firing; freed when the firing ends
};

class Schedule
{
  public:
    static constexpr int kMaxBuckets = 8;
    static constexpr int kNumPriorities = 8;

    // Schedules, their lists and task records come from the small-object allocator.
    static void *operator new(std::size_t size);
    static void operator delete(void *schedule, std::size_t size);

    explicit Schedule(int numBuckets);
    virtual ~Schedule();
    virtual void Process(int tick, unsigned short priority) = 0;

    // Appends the task to the emptiest bucket and returns its handle. The bool has no effect.
    int AddTask(int tag, const Event::StaticData *data, unsigned short priority, bool, int tickDelay, int repeat);
    bool RemoveTask(int handle);
    int EmptiestBucket() const;
    void RunTasks(int bucket, unsigned short priority);

    int GetNumBuckets() const { return fNumBuckets; }
    int CountTasks(int bucket) const;

  protected:
    struct TaskList
    {
        TaskRecord *fHead = nullptr;
        TaskRecord *fTail = nullptr;
    };

    int fNumBuckets;
    TaskList *fTaskList[kMaxBuckets];
    int fAllocationHandle;

  private:
    void Unlink(int bucket, TaskRecord *task, TaskRecord *previous);
    void PurgeRemoved();
    int mFiring = 0; // depth of RunTasks calls in progress
};

class Schedule_OncePerGameLoop : public Schedule
{
  public:
    Schedule_OncePerGameLoop() : Schedule(1) {}
    void Process(int, unsigned short priority) override { RunTasks(0, priority); }
};

class Schedule_SimRate : public Schedule
{
  public:
    Schedule_SimRate() : Schedule(1) {}
    void Process(int, unsigned short priority) override { RunTasks(0, priority); }
};

class Schedule_HalfSimRate : public Schedule
{
  public:
    Schedule_HalfSimRate() : Schedule(2) {}
    void Process(int tick, unsigned short priority) override { RunTasks(tick & 1, priority); }
};

class Schedule_QuarterSimRate : public Schedule
{
  public:
    Schedule_QuarterSimRate() : Schedule(4) {}
    void Process(int tick, unsigned short priority) override { RunTasks(tick & 3, priority); }
};

class Scheduler
{
  public:
    static constexpr int kMaxStepsPerFrame = 6;
    static constexpr int kMaxStepsPerFrameLockedTo30 = 2;
    static constexpr unsigned int kFullSpeedSteps = 4;

    // Creates the single scheduler on the first call; later calls do nothing. A step that is not
    // a positive time is refused (reported; no scheduler is created).
    static void Init(float timeStep);
    static Scheduler &Get() { return *fgScheduler; }

    explicit Scheduler(float timeStep);
    ~Scheduler();
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;

    // Restarts the bank and the bucket phase from now.
    void Synchronize(Timer now);
    Timer GetTargetTimer() const { return RealTimer; }
    // One frame's scheduling; returns the seconds of the steps due this frame (before
    // the cap), or 0 when real time went backwards.
    float Run(bool fullSpeed);
    void RunNormalSpeed(unsigned int steps);
    void AddSchedule(Schedule *schedule);

    void SetSingleStepMode() { fSingleStepMode = true; }
    void ClearSingleStepMode() { fSingleStepMode = false; }
    void SetFullSpeedMode() { fFullSpeedMode = true; }
    void ClearFullSpeedMode() { fFullSpeedMode = false; }
    bool IsFullSpeedMode() const { return fFullSpeedMode; }

    float GetTimeStep() const { return fTimeStep; }
    float GetTickBank() const { return mTickBank; }
    float GetTime() const { return mTime; }
    unsigned int GetEventTick() const { return mEventTick; }
    // Host only: steps run since the scheduler was made, across Synchronize (the program's report).
    unsigned int GetStepsRun() const { return mStepsRun; }

    Schedule *fSchedule_OncePerGameLoop;
    Schedule *fSchedule_SimRate;
    Schedule *fSchedule_HalfSimRate;
    Schedule *fSchedule_QuarterSimRate;

    static Scheduler *fgScheduler;

  private:
    struct ScheduleNode
    {
        ScheduleNode *fNext;
        Schedule *fSchedule;
    };

    ScheduleNode *fScheduleList = nullptr; // full, half, quarter
    Timer mTimer;
    float mTime = 0.0f;
    unsigned int mStepsRun = 0;
    float mTickBank = 0.0f; // steps of real time not yet run, -0.5 to 0.5 after a frame
    const float fTimeStep;
    bool fSingleStepMode = false;
    bool fFullSpeedMode = false;
    unsigned int mEventTick = 0;
};
