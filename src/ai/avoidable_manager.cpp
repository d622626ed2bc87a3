/*
 * Runs the update of the avoidables from a simulation task that the constructor adds and the
 * destructor removes, and passes debug drawing on to them.
 */
#include "ai/avoidable_manager.h"

#include "ai/ai_avoidable.h"
#include "base/fastmem.h"
#include "base/string_hash.h"
#include "sim/sim.h"

namespace
{
// Every fourth simulation step.
const float kAvoidableRate = 0.25f;

Sim::IActivity::Prototype gAvoidableManagerPrototype(UCrc32("AvoidableManager"), &AvoidableManager::Construct);
} // namespace

AvoidableManager::AvoidableManager() : Sim::Activity(0), mSimulateTask(nullptr)
{
    mSimulateTask = AddTask(UCrc32("AvoidableManager"), kAvoidableRate, 0.0f, Sim::TASK_FRAME_FIXED);
    Sim::ProfileTask(mSimulateTask, "AvoidableManager");
}

AvoidableManager::~AvoidableManager()
{
    RemoveTask(mSimulateTask);
    mSimulateTask = nullptr;
}

Sim::IActivity *AvoidableManager::Construct(Sim::Param)
{
    return new AvoidableManager();
}

void *AvoidableManager::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AvoidableManager");
}

void AvoidableManager::operator delete(void *ptr, std::size_t size)
{
    // Free is told the same size and name as Alloc was; change the two together.
    gFastMem.Free(ptr, static_cast<unsigned>(size), "AvoidableManager");
}

bool AvoidableManager::OnTask(HSIMTASK__ *task, float dT)
{
    // False tells the caller that the task is not this activity's, so only its own task moves the
    // avoidables.
    if (task != mSimulateTask)
        return false;
    AIAvoidable::UpdateAllAvoidables(dT);
    return true;
}

void AvoidableManager::OnDebugDraw()
{
    AIAvoidable::DrawAll();
}
