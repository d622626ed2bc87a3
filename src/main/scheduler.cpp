#include "main/scheduler.h"

#include "base/fastmem.h"
#include "events/event_registry.h"
#include "host/os_report.h"
#include "main/event_queue.h"

#include <cmath>
#include <new>

int LOCK_TO_30 = 0;

Scheduler *Scheduler::fgScheduler = nullptr;

void *Schedule::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Schedule");
}

void Schedule::operator delete(void *schedule, std::size_t size)
{
    gFastMem.Free(schedule, static_cast<unsigned>(size), "Schedule");
}

Schedule::Schedule(int numBuckets) : fNumBuckets(numBuckets), fTaskList{}, fAllocationHandle(1000)
{
    for (int i = 0; i < fNumBuckets; ++i)
        fTaskList[i] = new (gFastMem.Alloc(sizeof(TaskList), "TaskList")) TaskList;
}

Schedule::~Schedule()
{
    for (int i = 0; i < fNumBuckets; ++i)
    {
        TaskRecord *task = fTaskList[i]->fHead;
        while (task)
        {
            TaskRecord *next = task->fNext;
            gFastMem.Free(task, sizeof(TaskRecord), "TaskRecord");
            task = next;
        }
        gFastMem.Free(fTaskList[i], sizeof(TaskList), "TaskList");
    }
}

int Schedule::CountTasks(int bucket) const
{
    int count = 0;
    for (const TaskRecord *task = fTaskList[bucket]->fHead; task; task = task->fNext)
        if (!task->fRemoved)
            ++count;
    return count;
}

int Schedule::EmptiestBucket() const
{
    int best = 0;
    int bestCount = CountTasks(0);
    for (int i = 1; i < fNumBuckets; ++i)
    {
        int count = CountTasks(i);
        if (count < bestCount)
        {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

int Schedule::AddTask(int tag, const Event::StaticData *data, unsigned short priority, bool, int tickDelay, int repeat)
{
    TaskList *list = fTaskList[EmptiestBucket()];
    TaskRecord *task = new (gFastMem.Alloc(sizeof(TaskRecord), "TaskRecord")) TaskRecord;
    task->fNext = nullptr;
    task->fTag = tag;
    task->fStaticData = data;
    task->fPriority = static_cast<unsigned char>(priority);
    task->fTickDelay = static_cast<unsigned short>(tickDelay);
    task->fRepeat = static_cast<unsigned short>(repeat);
    task->fAllocationHandle = fAllocationHandle;
    task->fRemoved = false;
    if (list->fTail)
        list->fTail->fNext = task;
    else
        list->fHead = task;
    list->fTail = task;
    return fAllocationHandle++;
}

void Schedule::Unlink(int bucket, TaskRecord *task, TaskRecord *previous)
{
    TaskList *list = fTaskList[bucket];
    if (previous)
        previous->fNext = task->fNext;
    else
        list->fHead = task->fNext;
    if (list->fTail == task)
        list->fTail = previous;
    gFastMem.Free(task, sizeof(TaskRecord), "TaskRecord");
}

bool Schedule::RemoveTask(int handle)
{
    for (int i = 0; i < fNumBuckets; ++i)
    {
        TaskRecord *previous = nullptr;
        for (TaskRecord *task = fTaskList[i]->fHead; task; previous = task, task = task->fNext)
        {
            if (task->fAllocationHandle != handle || task->fRemoved)
                continue;
            // An event acting in its constructor may remove tasks while this schedule fires:
            // the walk holds pointers into the lists, so the record is only marked until then.
            if (mFiring > 0)
                task->fRemoved = true;
            else
                Unlink(i, task, previous);
            return true;
        }
    }
    return false;
}

void Schedule::PurgeRemoved()
{
    for (int i = 0; i < fNumBuckets; ++i)
    {
        TaskRecord *previous = nullptr;
        TaskRecord *task = fTaskList[i]->fHead;
        while (task)
        {
            TaskRecord *next = task->fNext;
            if (task->fRemoved)
                Unlink(i, task, previous);
            else
                previous = task;
            task = next;
        }
    }
}

void Schedule::RunTasks(int bucket, unsigned short priority)
{
    ++mFiring;
    for (TaskRecord *task = fTaskList[bucket]->fHead; task; task = task->fNext)
    {
        if (task->fRemoved || task->fPriority != priority)
            continue;
        if (task->fTickDelay != 0)
        {
            --task->fTickDelay;
            continue;
        }
        // An id the registry does not know fires nothing; delay and repeat count still apply.
        MakeEventCallback make = RegisterEvent::LookupEvent(static_cast<unsigned int>(task->fTag));
        if (make)
            make(task->fStaticData);
        else
            OSReport("Schedule: task %d has no event of id 0x%08X, skipped\n", task->fAllocationHandle,
                     static_cast<unsigned int>(task->fTag));
        if (task->fRepeat != 0 && --task->fRepeat == 0)
            task->fRemoved = true;
    }
    if (--mFiring == 0)
        PurgeRemoved();
}

void Scheduler::Init(float timeStep)
{
    if (fgScheduler != nullptr)
        return;
    // A step that is not a positive finite time would bank an infinite or undefined count.
    if (!(timeStep > 0.0f) || !std::isfinite(timeStep))
    {
        OSReport("Scheduler::Init: time step %g refused\n", static_cast<double>(timeStep));
        return;
    }
    fgScheduler = new Scheduler(timeStep);
}

Scheduler::Scheduler(float timeStep) : fTimeStep(timeStep)
{
    fSchedule_OncePerGameLoop = new Schedule_OncePerGameLoop;
    fSchedule_SimRate = new Schedule_SimRate;
    fSchedule_HalfSimRate = new Schedule_HalfSimRate;
    fSchedule_QuarterSimRate = new Schedule_QuarterSimRate;
    AddSchedule(fSchedule_SimRate);
    AddSchedule(fSchedule_HalfSimRate);
    AddSchedule(fSchedule_QuarterSimRate);
}

Scheduler::~Scheduler()
{
    while (fScheduleList)
    {
        ScheduleNode *next = fScheduleList->fNext;
        delete fScheduleList->fSchedule;
        gFastMem.Free(fScheduleList, sizeof(ScheduleNode), "ScheduleNode");
        fScheduleList = next;
    }
    delete fSchedule_OncePerGameLoop;
}

void Scheduler::AddSchedule(Schedule *schedule)
{
    ScheduleNode **end = &fScheduleList;
    while (*end)
        end = &(*end)->fNext;
    *end = new (gFastMem.Alloc(sizeof(ScheduleNode), "ScheduleNode")) ScheduleNode{nullptr, schedule};
}

void Scheduler::Synchronize(Timer now)
{
    mTimer = now;
    mTime = 0.0f;
    mTickBank = 0.0f;
    mEventTick = 0;
}

float Scheduler::Run(bool fullSpeed)
{
    Timer target = GetTargetTimer();
    // A wrapping difference: real time runs on across the wrap of its count.
    float dt = static_cast<float>((target - mTimer).mStart) * 0.00025f;
    mTimer = target;
    if (dt < 0.0f)
        return 0.0f;
    mTime += dt;
    mTickBank += dt / fTimeStep;
    // The steps due are the bank rounded to the nearest whole step, not cut to it: real time comes
    // in 1/4000-s ticks, so frames of exactly one step (1/60 s) arrive as 67, 67 and 66 ticks, and
    // cut banks run one step a frame or none and then two by where the count started, which moves
    // every task that runs once a drawn frame. The bank stays within half a step either side of 0.
    // A bank past the count saturates instead of converting undefined.
    const float due = mTickBank + 0.5f;
    unsigned int steps = due < 4294967296.0f ? static_cast<unsigned int>(due) : 0xFFFFFFFFu;
    mTickBank -= static_cast<float>(steps);
    if (fullSpeed)
    {
        mTickBank = 0.0f;
        steps = kFullSpeedSteps;
    }
    RunNormalSpeed(steps);
    // Time dropped by the cap of RunNormalSpeed is gone from the bank as well.
    return static_cast<float>(steps) * fTimeStep;
}

void Scheduler::RunNormalSpeed(unsigned int steps)
{
    if (fSingleStepMode && steps != 0)
        steps = 1;
    unsigned int cap = LOCK_TO_30 ? kMaxStepsPerFrameLockedTo30 : kMaxStepsPerFrame;
    if (steps > cap)
        steps = cap;
    for (unsigned int step = 0; step < steps; ++step)
    {
        for (unsigned short priority = 0; priority < Schedule::kNumPriorities; ++priority)
            for (ScheduleNode *node = fScheduleList; node; node = node->fNext)
                node->fSchedule->Process(static_cast<int>(mEventTick), priority);
        EventManager::RunEvents();
        ++mEventTick;
        ++mStepsRun;
    }
    for (unsigned short priority = 0; priority < Schedule::kNumPriorities; ++priority)
        fSchedule_OncePerGameLoop->Process(0, priority);
    EventManager::RunEvents();
}
