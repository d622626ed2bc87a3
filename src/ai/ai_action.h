#pragma once
// AIAction: one interchangeable piece of an AI car's driving (race along the route, drive as
// traffic, recover when stuck ...). Actions are created by name hash through the action factory by
// the goal that owns them (AIGoal::AddAction), keep a fixed score given at construction, and run
// only when their goal runs them: they register no task of their own. The owner's IVehicle and
// IVehicleAI are looked up once at construction (null when absent). Allocated from FastMem. Main
// thread only.
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "sim/sim_object.h"

#include <cstddef>

class ISimable;
class IVehicle;
class IVehicleAI;

// The construction argument of every action.
struct AIActionParams
{
    ISimable *mOwner; // the simable of the vehicle whose goal creates the action
};

class AIAction : public Sim::Object, public UTL::COM::Factory<AIActionParams *, AIAction, UCrc32>
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *action, std::size_t size);

    AIAction(AIActionParams *params, float score);
    ~AIAction() override;

    // May this action take over now.
    virtual bool CanBeAttempted(float dT) = 0;
    // Has the running action done its job.
    virtual bool IsFinished() = 0;
    // A behaviour of the vehicle was replaced.
    virtual void OnBehaviorChange(const UCrc32 &mechanic) = 0;
    virtual void BeginAction(float dT) = 0;
    virtual void FinishAction(float dT) = 0;
    // One think step of the current action.
    virtual void Update(float dT) = 0;
    // Answered by the helicopter actions; the goal framework never asks it.
    virtual bool ShouldRestartWhenFinished() { return false; }

    float GetScore() const { return mScore; }
    IVehicleAI *GetAI() const { return mAI; }
    IVehicle *GetVehicle() const { return mVehicle; }
    ISimable *GetOwner() const { return mActionParams.mOwner; }
    const AIActionParams &GetActionParams() const { return mActionParams; }
    // The goal passes string literals: the name is kept, not copied.
    void SetActionName(const char *name);
    const UCrc32 &GetActionName() const { return mActionNameCrc; }
    const char *GetActionNameString() const { return mActionNameString; }

  protected:
    AIActionParams mActionParams;
    const char *mActionNameString;
    UCrc32 mActionNameCrc; // 0 until the goal names the action
    IVehicle *mVehicle;
    IVehicleAI *mAI;
    const float mScore;
};

// An interface of the action's owner, or null without an owner or when it has none such.
// Owner is ISimable, named as a parameter so that callers alone need its definition.
template <typename T, typename Owner = ISimable>
T *OwnerInterface(const AIAction &action)
{
    T *found = nullptr;
    if (Owner *owner = action.GetOwner())
        owner->QueryInterface(&found);
    return found;
}

// The speed limit a chasing action keeps to bound how fast it may drive relative to what it follows.
struct performance_limiter
{
    float speed_limit; // m/s

    void init(float speed) { speed_limit = speed; }
    float get_speed_limit() const { return speed_limit; }
    // speed: the speed asked for (m/s, negative in reverse); maxspeed: the ceiling (m/s); maxaccel:
    // how fast the limit may rise (m/s^2); dt in seconds.
    void update(float speed, float maxspeed, float maxaccel, float dt);
};
