#pragma once
// GameplayActivity: the activity that brackets gameplay for one world. Its construction brings up
// the race status and the script runtime (runtime, post office, bindery, attribute access, the
// bindings, then the heap's reset snapshot) and begins gameplay; its destruction ends gameplay and
// takes them down in reverse. Its task "GameplayActivity" ticks the scripts (MNotifySimTick on the
// port "Gameplay") and the gameplay manager every simulation step. Created by the game mode's
// activities step through the factory; small-object allocator; main thread only.
#include "sim/sim_activity.h"

#include <cstddef>

struct HSIMTASK__;

class GameplayActivity : public Sim::Activity
{
  public:
    static Sim::IActivity *Construct(Sim::Param param);
    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size);

    GameplayActivity();
    ~GameplayActivity() override;

    // dT in seconds.
    bool OnTask(HSIMTASK__ *task, float dT) override;

  private:
    HSIMTASK__ *mUpdateTask;
};
