#pragma once
// AIGoal: what an AI car is trying to do ("AIGoalTraffic", "AIGoalPursuit" ...). A goal owns a fixed
// list of actions, created by name through the action factory when the goal is built, and on every
// update runs the best-scoring one that may take over. Goals are created by name hash through the
// goal factory, only by AIVehicle::SetGoal, which also deletes them. The goal, its actions and the
// list's storage come from FastMem; nothing is allocated after construction. Main thread only.
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "base/utl_vector.h"

#include <cstddef>

class AIAction;
class ISimable;

// The key of "AIGoalPullOver": that name builds a Ram goal, so the pursuit code tells it apart by
// the vehicle's goal name. Built by a static constructor: other static initialisers do not read it.
extern const UCrc32 kPullOverGoal;
// The key of "copheli", the police helicopter's vehicle name, for the pursuit code to compare.
extern const UCrc32 heliHash1;

class AIGoal : public UTL::COM::Factory<ISimable *, AIGoal, UCrc32>
{
  public:
    typedef UTL::FastVector<AIAction *, alignof(AIAction *)> ActionList;

    static void *operator new(std::size_t size);
    static void operator delete(void *goal, std::size_t size);

    explicit AIGoal(ISimable *owner);
    // Destroys every action, the current one included, without FinishAction.
    virtual ~AIGoal();
    AIGoal(const AIGoal &) = delete;
    AIGoal &operator=(const AIGoal &) = delete;

    // The selection rule: the best attemptable action by score takes over (see ai_goal.cpp).
    virtual void ChooseAction(float dT);
    // ChooseAction, then the current action's Update.
    virtual void Update(float dT);
    // Forwarded to every action, not only the current one.
    virtual void OnBehaviorChange(const UCrc32 &mechanic);

    // Creates the action through the action factory and appends it. A name the factory does not
    // know is skipped with a report; the goal keeps its other actions.
    void AddAction(const char *name);

    // The current action's name hash, or 0 when there is none.
    UCrc32 GetActionName() const;
    bool IsCurrentAction(const UCrc32 &name) const;
    ISimable *GetOwner() const { return mOwner; }
    const ActionList &GetActions() const { return mActions; }
    AIAction *GetCurrentAction() const { return mCurrentAction; }

  protected:
    AIAction *mCurrentAction; // null when none
    ActionList mActions;      // in the order added; owned
    ISimable *mOwner;
};
