#pragma once
// The gameplay objects that run scripts: activities, their states and their message handlers, as
// the object blocks make them from the gameplay vault. Main thread only.
// TODO: the activities, states and message handlers work completes these (the simulation
// activity, state changes, script variables, handler subscriptions); until then an activity only
// records that it was run, and states and handlers are plain runtime instances of their type.
#include "gameplay/gruntime_instance.h"

class GActivity : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Activity;
    explicit GActivity(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }

    void Run() { mRunning = true; }
    bool IsRunning() const { return mRunning; }

  private:
    bool mRunning = false;
};

class GState : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_State;
    explicit GState(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};

class GHandler : public GRuntimeInstance
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Handler;
    explicit GHandler(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType) {}
    GameplayObjType GetType() const override { return kType; }
};
