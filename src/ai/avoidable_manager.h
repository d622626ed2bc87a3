#pragma once
// AvoidableManager: the activity that keeps the avoidance grid up to date. Its task
// "AvoidableManager" runs on every fourth simulation step and updates every avoidable with the
// time of those four steps. Created by name through the activity factory; lives as long as the
// simulation. Main thread only.
#include "sim/sim_activity.h"

#include <cstddef>

struct HSIMTASK__;

class AvoidableManager : public Sim::Activity
{
  public:
    AvoidableManager();
    ~AvoidableManager() override;

    static Sim::IActivity *Construct(Sim::Param params);

    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    bool OnTask(HSIMTASK__ *task, float dT) override;
    void OnDebugDraw();

  private:
    HSIMTASK__ *mSimulateTask;
};
