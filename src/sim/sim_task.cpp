/*
 * Runs handlers at fractions of the simulation step by adding a task's rate to an accumulator once
 * per walk and calling OnTask when it reaches 1. Construction links a task into the shared list
 * and destruction takes it out again. UpdateAll walks the list through Run and CallHandler;
 * CollectRemoved must stay outside that walk, because it frees records the walk may still stand
 * on.
 */
#include "sim/sim_task.h"

#include "base/fastmem.h"
#include "sim/itaskable.h"

#include <chrono>
#include <cmath>
#include <cstdint>

SimTask *SimTask::sList = nullptr;
unsigned int SimTask::mNextHandle = 1;
SimTaskTimeHook SimTask::sTimeHook = nullptr;

namespace
{
float ClampRate(float rate)
{
    // Zero and negative rates pass through; Run then skips the task.
    return (std::isnan(rate) || rate >= 1.0f) ? 1.0f : rate;
}

float ClampPhase(float phase)
{
    return (std::isnan(phase) || phase <= 0.0f) ? 0.0f : phase;
}
} // namespace

void *SimTask::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SimTask");
}

void SimTask::operator delete(void *task, std::size_t size)
{
    gFastMem.Free(task, static_cast<unsigned>(size), "SimTask");
}

// With rate 0.25 and phase 0.5 the accumulator starts at -0.5 and reaches 1 on the sixth step;
// after that the task runs every fourth.
SimTask::SimTask(float rate, Sim::ITaskable *handler, float phase, unsigned int priority, Sim::TaskMode mode)
    : mRate(ClampRate(rate)), mHandler(handler), mUpdate(-ClampPhase(phase)), mPriority(priority), mHead(nullptr),
      mTail(nullptr), mFlags(static_cast<unsigned int>(mode) & kModeMask), mTimeBank(0.0f),
      mHandle(reinterpret_cast<HSIMTASK__ *>(static_cast<uintptr_t>(mNextHandle++))), mProfile(nullptr)
{
    Link();
}

SimTask::~SimTask()
{
    Unlink();
}

// After every task of the same or a lower priority, so equal priorities keep their order.
void SimTask::Link()
{
    SimTask *previous = nullptr;
    SimTask *next = sList;
    while (next != nullptr && next->mPriority <= mPriority)
    {
        previous = next;
        next = next->mTail;
    }
    mHead = previous;
    mTail = next;
    if (previous != nullptr)
        previous->mTail = this;
    else
        sList = this;
    if (next != nullptr)
        next->mHead = this;
}

void SimTask::Unlink()
{
    if (mHead != nullptr)
        mHead->mTail = mTail;
    else if (sList == this)
        sList = mTail;
    if (mTail != nullptr)
        mTail->mHead = mHead;
    mHead = nullptr;
    mTail = nullptr;
}

SimTask *SimTask::Find(HSIMTASK__ *handle)
{
    for (SimTask *task = sList; task != nullptr; task = task->mTail)
        if (task->mHandle == handle)
            return task;
    return nullptr;
}

void SimTask::CallHandler(float dT)
{
    if (sTimeHook == nullptr)
    {
        mHandler->OnTask(mHandle, dT);
        return;
    }
    // The hook may be cleared by the handler; the time still goes to the one that asked.
    const SimTaskTimeHook hook = sTimeHook;
    const unsigned int priority = mPriority;
    const auto start = std::chrono::steady_clock::now();
    mHandler->OnTask(mHandle, dT);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    hook(Sim::GetTaskName(priority), spent.count());
}

void SimTask::Run(float fixedTime, float variableTime)
{
    // The negated test also skips a NaN rate, which SetRate would store.
    if (IsDirty() || !(mRate > 0.0f))
        return;
    switch (mFlags & kModeMask)
    {
        case Sim::TASK_FRAME_FIXED:
            mUpdate += mRate;
            if (mUpdate >= 1.0f)
            {
                CallHandler(fixedTime / mRate);
                // Keeping the remainder holds the average rate: at 0.75 the sums 0.75, 1.5, 1.25
                // and 1.0 give three runs in four steps, each with dT = step / 0.75.
                mUpdate -= 1.0f;
            }
            break;
        case Sim::TASK_FRAME_VARIABLE:
            if (!(variableTime > 0.0f))
                return;
            mUpdate += mRate;
            mTimeBank += variableTime;
            if (mUpdate >= 1.0f)
            {
                // The bank includes time gathered during the phase delay, so the first dT can be
                // longer than later ones.
                CallHandler(mTimeBank);
                mTimeBank = 0.0f;
                mUpdate -= 1.0f;
            }
            break;
        default:
            break;
    }
}

// A handler may add or remove tasks from OnTask: removal only marks, and a task added behind the
// one running is reached through its next link in this same walk.
void SimTask::UpdateAll(float fixedTime, float variableTime)
{
    for (SimTask *task = sList; task != nullptr; task = task->mTail)
        task->Run(fixedTime, variableTime);
}

void SimTask::CollectRemoved()
{
    SimTask *task = sList;
    while (task != nullptr)
    {
        // Read before the delete, since the destructor unlinks the task and clears its mTail.
        SimTask *next = task->mTail;
        if (task->IsDirty())
            delete task;
        task = next;
    }
}

void SimTask::DestroyAll()
{
    // Deleting the head moves sList on, which ends the loop.
    while (sList != nullptr)
        delete sList;
}
