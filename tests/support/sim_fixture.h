#pragma once
// A running simulation for tests and benchmarks: a "system"/"default" collection written with the
// vault writer (the task order and the subsystems to start), a scheduler standing in for the
// program's, and a kernel activity whose time and state managers the caller drives. Everything is
// undone in the destructor: the simulation shut down, the vault unloaded, the scheduler restored.
//
//   testsupport::SimHarness sim;                 // the game's task order and subsystems
//   sim.Init();                                  // Sim::Init with the test kernel
//   sim.Kernel()->mState = Sim::STATE_ACTIVE;
//   sim.Step(4);                                 // four Sim::Update calls
#include "sim/istate_manager.h"
#include "sim/itime_manager.h"
#include "sim/sim.h"
#include "sim/sim_activity.h"
#include "support/vault_writer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Scheduler;

namespace testsupport
{
// Every task name the simulation and its objects add, in the order the game runs them.
const std::vector<std::string> &SimTaskOrder();
// The six simulation subsystems, in start order.
const std::vector<std::string> &SimSubSystemNames();

// Class "system": SimTasks laid out at 0 (room for 14), SimSubSystems held in a node.
void AddSystemClass(VaultSchema &schema);
CollectionDesc &AddSystemCollection(VaultDesc &vault, const std::vector<std::string> &tasks,
                                    const std::vector<std::string> &subsystems);

// The kernel activity "SimTestKernel": answers the simulation's time and state managers with
// what the test sets. The last one made is Current().
class SimTestKernel : public Sim::Activity, public Sim::ITimeManager, public Sim::IStateManager
{
  public:
    SimTestKernel();
    ~SimTestKernel() override;

    float OnManageTime(float, float) override { return mSpeed; }
    Sim::State OnManageState(Sim::State) override { return mState; }
    bool ShouldPauseInput() override { return mPauseInput; }

    static SimTestKernel *Current() { return sCurrent; }
    static const char *Name() { return "SimTestKernel"; }

    float mSpeed = 1.0f;
    Sim::State mState = Sim::STATE_ACTIVE;
    bool mPauseInput = false;

  private:
    static SimTestKernel *sCurrent;
};

class SimHarness
{
  public:
    // Adds classes and collections of the caller's own to the same vault.
    using Extra = std::function<void(VaultSchema &, VaultDesc &)>;

    explicit SimHarness(const std::vector<std::string> &tasks = SimTaskOrder(),
                        const std::vector<std::string> &subsystems = SimSubSystemNames(), const Extra &extra = {});
    ~SimHarness();
    SimHarness(const SimHarness &) = delete;
    SimHarness &operator=(const SimHarness &) = delete;

    bool IsLoaded() const { return mLoaded; }
    // Sim::Init with the test kernel (or another kernel name).
    void Init(const char *kernel = SimTestKernel::Name(), Sim::eUserMode mode = Sim::USER_SINGLE);
    void Shutdown();
    void Step(int count = 1);
    SimTestKernel *Kernel() const { return SimTestKernel::Current(); }
    Scheduler *GetScheduler() const { return mScheduler; }
    // The scheduler's step, seconds.
    static float StepTime() { return 1.0f / 60.0f; }

  private:
    std::unique_ptr<PackLoader> mLoader;
    Scheduler *mScheduler = nullptr;
    Scheduler *mPrevious = nullptr;
    bool mLoaded = false;
};
} // namespace testsupport
