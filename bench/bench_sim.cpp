// The cost of one simulation step of the framework alone: the garbage collection, the kernel's
// managers and one walk of the task list, with 1,000 live simulation objects and the most
// activities that may live at once (40), and no physics. "SimStep" keeps every object; "SimStep
// Churn" also releases and replaces all 40 activities each step, so the collector destroys 40 (200
// every five steps). Each reports the step's cost per live object.
#include "main/scheduler.h"
#include "sim/sim.h"
#include "sim/sim_activity.h"
#include "sim/sim_object.h"
#include "sim/sim_task.h"
#include "support/sim_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kObjects = 1000;
constexpr int kActivities = 40;
// Tasks left for the objects once the activities and the simulation's own four have theirs.
constexpr int kObjectTasks = static_cast<int>(SimTask::kMaxTasks) - kActivities - 4;

unsigned int gWork = 0;

class Worker : public Sim::Object
{
  public:
    explicit Worker(bool withTask) : Sim::Object(0)
    {
        if (withTask)
            mTask = AddTask(UCrc32("Physics"), 1.0f, 0.0f, Sim::TASK_FRAME_FIXED);
    }
    ~Worker() override { RemoveTask(mTask); }
    bool OnTask(HSIMTASK__ *, float) override
    {
        ++gWork;
        return true;
    }

  private:
    HSIMTASK__ *mTask = nullptr;
};

class Manager : public Sim::Activity
{
  public:
    Manager() : Sim::Activity(0) { mTask = AddTask(UCrc32("AIVehicle"), 1.0f, 0.0f, Sim::TASK_FRAME_FIXED); }
    ~Manager() override { RemoveTask(mTask); }
    bool OnTask(HSIMTASK__ *, float) override
    {
        ++gWork;
        return true;
    }

  private:
    HSIMTASK__ *mTask = nullptr;
};

void RunSteps(benchmark::State &state, bool churn)
{
    testsupport::SimHarness sim;
    if (!sim.IsLoaded())
    {
        state.SkipWithError("system collection not loaded");
        return;
    }
    sim.Init();
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < kObjects - kActivities; ++i)
        workers.push_back(std::make_unique<Worker>(i < kObjectTasks));
    std::vector<Manager *> managers;
    for (int i = 0; i < kActivities; ++i)
        managers.push_back(new Manager());
    if (SimTask::Count() != SimTask::kMaxTasks)
        state.SkipWithError("task list not full");
    sim.Step(1);

    for (auto _ : state)
    {
        if (churn)
            for (Manager *&manager : managers)
                manager->Release();
        Sim::Update();
        if (churn)
            for (Manager *&manager : managers)
                manager = new Manager();
    }
    benchmark::DoNotOptimize(gWork);
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (Manager *manager : managers)
        manager->Release();
    workers.clear();
    sim.Shutdown();
}

void BM_SimStep(benchmark::State &state)
{
    RunSteps(state, false);
}

void BM_SimStepChurn(benchmark::State &state)
{
    RunSteps(state, true);
}
} // namespace

BENCHMARK(BM_SimStep);
BENCHMARK(BM_SimStepChurn);
BENCHMARK_MAIN();
