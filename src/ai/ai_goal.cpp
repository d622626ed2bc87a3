/*
 * Builds goals as ordered lists of actions and decides, update by update, which one action drives
 * the car. A goal's constructor adds its actions by name and, AIGoalNone apart, makes a first
 * choice at once. Each update then repeats the choice and runs the winner, so control passes
 * between a goal's driving action and the recovery actions listed beside it purely through their
 * scores and their own attempt tests. The prototype objects at the end tie each goal name to the
 * function that constructs it.
 */
#include "ai/ai_goal.h"

#include "ai/ai_action.h"
#include "ai/ivehicle_ai.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/umath.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"

const UCrc32 kPullOverGoal("AIGoalPullOver");
const UCrc32 heliHash1("copheli");

namespace
{
// Must hash the same name that AIGoalHeliExit passes to AddAction, or its check for a finished
// exit would never match.
const UCrc32 kHeliExitAction("AIActionHeliExit");
} // namespace

void *AIGoal::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AIGoal");
}

// The destructor is virtual, so size is that of the derived goal being deleted, the same figure
// its allocation was made with.
void AIGoal::operator delete(void *goal, std::size_t size)
{
    gFastMem.Free(goal, static_cast<unsigned>(size), "AIGoal");
}

AIGoal::AIGoal(ISimable *owner) : mCurrentAction(nullptr), mOwner(owner) {}

AIGoal::~AIGoal()
{
    for (AIAction *action : mActions)
        delete action;
    mActions.clear();
    mCurrentAction = nullptr;
}

void AIGoal::AddAction(const char *name)
{
    // A local that dies when AddAction returns: an action has to take the owner out of it while it
    // is being constructed and must not keep the pointer.
    AIActionParams params = {mOwner};
    AIAction *action = AIAction::CreateInstance(UCrc32(name), &params);
    if (action == nullptr)
    {
        bReleasePrintf("AIGoal: no action \"%s\" is registered; skipped\n", name);
        return;
    }
    // Set after construction, so an action's constructor cannot rely on its name. GetActionName
    // and IsCurrentAction work from it.
    action->SetActionName(name);
    if (!mActions.push_back(action))
        delete action; // the list reported it
}

// The current action's score is the bar; an equal score takes over, so of equal best scores the
// last in list order wins. A finished current action gives way to the first attemptable other one
// whatever its score, and stays current when none can be attempted.
void AIGoal::ChooseAction(float dT)
{
    // With no current action the bar is 0, which lets an action that scores 0, such as
    // AIActionStopShort, start a goal.
    float best = mCurrentAction != nullptr ? mCurrentAction->GetScore() : 0.0f;
    bool finished = mCurrentAction != nullptr && mCurrentAction->IsFinished();
    AIAction *taken = nullptr;
    for (AIAction *action : mActions)
    {
        // Each non-current action is asked on each choice, even one whose score is too low to win
        // or that comes after a winner. AIActionGetUnstuck and AIActionAirborne advance their
        // timers inside this call, so testing the score first or leaving the loop early would
        // stall them.
        if (action == mCurrentAction || !action->CanBeAttempted(dT))
            continue;
        if (finished || action->GetScore() >= best)
        {
            taken = action;
            best = action->GetScore();
            // Only the first replacement is free of the score rule. If AIActionGetUnstuck (score
            // 1) has finished in a StopShort goal, AIActionStopShort takes over with 0, and
            // AIActionTooDamaged later in the same loop can still replace it because 1 >= 0.
            finished = false;
        }
    }
    if (taken == nullptr)
        return;
    // The old action finishes before the new one begins, so its cleanup, such as the lane reset of
    // AIActionGetUnstuck, cannot undo what BeginAction sets up.
    if (mCurrentAction != nullptr)
        mCurrentAction->FinishAction(dT);
    mCurrentAction = taken;
    mCurrentAction->BeginAction(dT);
}

void AIGoal::Update(float dT)
{
    // An action chosen here gets its BeginAction and its first Update within the same call, with
    // the same dT.
    ChooseAction(dT);
    if (mCurrentAction != nullptr)
        mCurrentAction->Update(dT);
}

void AIGoal::OnBehaviorChange(const UCrc32 &mechanic)
{
    // Actions cache interface pointers of the owner, and waiting ones use them in CanBeAttempted,
    // so telling only the current action would leave the others with outdated pointers.
    for (AIAction *action : mActions)
        action->OnBehaviorChange(mechanic);
}

UCrc32 AIGoal::GetActionName() const
{
    return mCurrentAction != nullptr ? mCurrentAction->GetActionName() : UCrc32();
}

bool AIGoal::IsCurrentAction(const UCrc32 &name) const
{
    return mCurrentAction != nullptr && mCurrentAction->GetActionName() == name;
}

// The catalogue. Each goal adds its actions in order and makes its first choice with dT 0, except
// AIGoalNone, which waits for its first update.
namespace
{
// Gives each goal class a plain function of one common signature, which is what a Prototype is
// built with.
template <typename Goal>
AIGoal *ConstructGoal(ISimable *owner)
{
    return new Goal(owner);
}

bool IsPlayerCar(ISimable *owner)
{
    return owner != nullptr && owner->IsPlayer();
}

void AddRamActions(AIGoal &goal)
{
    // Order settles ties: AIActionTooDamaged and AIActionGetUnstuck both score 1, so if both can
    // be attempted in one choice, the later one in the list wins.
    goal.AddAction("AIActionRam");
    goal.AddAction("AIActionPursuitOffRoad");
    goal.AddAction("AIActionRace");
    goal.AddAction("AIActionTooDamaged");
    goal.AddAction("AIActionGetUnstuck");
    goal.AddAction("AIActionAirborne");
}
} // namespace

class AIGoalNone : public AIGoal
{
  public:
    // AIActionNone refuses each attempt, so with this list alone the goal never gets a current
    // action, and its updates leave the controls untouched.
    explicit AIGoalNone(ISimable *owner) : AIGoal(owner) { AddAction("AIActionNone"); }
};

class AIGoalTraffic : public AIGoal
{
  public:
    explicit AIGoalTraffic(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionTraffic");
        // During construction a virtual call reaches no override of a further derived class, so
        // the first choice follows the rule known at this level.
        ChooseAction(0.0f);
    }
};

class AIGoalPatrol : public AIGoal
{
  public:
    explicit AIGoalPatrol(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionTraffic");
        AddAction("AIActionTooDamaged");
        ChooseAction(0.0f);
    }
};

class AIGoalPursuit : public AIGoal
{
  public:
    explicit AIGoalPursuit(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionPursuitOffRoad");
        AddAction("AIActionRace");
        if (!IsPlayerCar(owner))
            AddAction("AIActionTraffic");
        AddAction("AIActionTooDamaged");
        AddAction("AIActionGetUnstuck");
        AddAction("AIActionAirborne");
        // With dT 0 the stuck timer of AIActionGetUnstuck stays at 0, so its measurement starts at
        // a later update, never here.
        ChooseAction(0.0f);
    }
};

class AIGoalStopShort : public AIGoal
{
  public:
    explicit AIGoalStopShort(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionStopShort");
        AddAction("AIActionTooDamaged");
        AddAction("AIActionGetUnstuck");
        AddAction("AIActionAirborne");
        // AIActionStopShort can always be attempted and its 0 meets the empty goal's bar, so an
        // intact car is already stopping when the constructor returns.
        ChooseAction(0.0f);
    }
};

// Built for "AIGoalRam" and "AIGoalPullOver"; AIGoalPit has the same list.
class AIGoalRam : public AIGoal
{
  public:
    explicit AIGoalRam(ISimable *owner) : AIGoal(owner)
    {
        AddRamActions(*this);
        ChooseAction(0.0f);
    }
};

class AIGoalPit : public AIGoal
{
  public:
    explicit AIGoalPit(ISimable *owner) : AIGoal(owner)
    {
        AddRamActions(*this);
        ChooseAction(0.0f);
    }
};

class AIGoalHeadOnRam : public AIGoal
{
  public:
    explicit AIGoalHeadOnRam(ISimable *owner) : AIGoal(owner)
    {
        IPursuitAI *pursuitAI = nullptr;
        // Set before the actions are created, so the offset is in place for their constructors and
        // for the first choice. An owner without a pursuit AI just skips it.
        if (owner != nullptr && owner->QueryInterface(&pursuitAI))
            pursuitAI->SetInPositionOffset(UMath::Vector3{0.0f, 0.0f, -3.0f});
        AddAction("AIActionHeadOnRam");
        AddAction("AIActionRace");
        AddAction("AIActionTooDamaged");
        AddAction("AIActionGetUnstuck");
        AddAction("AIActionAirborne");
        ChooseAction(0.0f);
    }
};

class AIGoalStaticRoadBlock : public AIGoal
{
  public:
    explicit AIGoalStaticRoadBlock(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionStaticRoadBlock");
        // As the only action in the list it stays current once taken, even after it finishes,
        // because nothing else can replace it.
        ChooseAction(0.0f);
    }
};

class AIGoalFleePursuit : public AIGoal
{
  public:
    explicit AIGoalFleePursuit(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionRace");
        AddAction("AIActionTooDamaged");
        AddAction("AIActionGetUnstuck");
        AddAction("AIActionAirborne");
        ChooseAction(0.0f);
    }
};

class AIGoalHeliPursuit : public AIGoal
{
  public:
    explicit AIGoalHeliPursuit(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionHeliPursuit");
        AddAction("AIActionTooDamaged");
        ChooseAction(0.0f);
    }
};

// The helicopter leaves the world once its exit is flown.
class AIGoalHeliExit : public AIGoal
{
  public:
    explicit AIGoalHeliExit(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionHeliExit");
        AddAction("AIActionTooDamaged");
        ChooseAction(0.0f);
    }

    void Update(float dT) override
    {
        // The base update runs first, so an exit that finishes in this update is acted on at once.
        // The name check also guards the dereference after it, being false without a current
        // action, and it keeps the helicopter from being removed here while AIActionTooDamaged is
        // in control.
        AIGoal::Update(dT);
        if (!IsCurrentAction(kHeliExitAction) || !mCurrentAction->IsFinished())
            return;
        IVehicleAI *ai = nullptr;
        // Kept as the last step: the goal belongs to the vehicle being removed, and nothing of the
        // goal is read afterwards.
        if (mOwner != nullptr && mOwner->QueryInterface(&ai))
            ai->UnSpawn();
    }
};

class AIGoalRacer : public AIGoal
{
  public:
    explicit AIGoalRacer(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionRace");
        AddAction("AIActionGetUnstuck");
        ChooseAction(0.0f);
    }
};

AIGoal::Prototype gAIGoalNonePrototype(UCrc32("AIGoalNone"), &ConstructGoal<AIGoalNone>);
AIGoal::Prototype gAIGoalTrafficPrototype(UCrc32("AIGoalTraffic"), &ConstructGoal<AIGoalTraffic>);
AIGoal::Prototype gAIGoalPatrolPrototype(UCrc32("AIGoalPatrol"), &ConstructGoal<AIGoalPatrol>);
AIGoal::Prototype gAIGoalPursuitPrototype(UCrc32("AIGoalPursuit"), &ConstructGoal<AIGoalPursuit>);
AIGoal::Prototype gAIGoalStopShortPrototype(UCrc32("AIGoalStopShort"), &ConstructGoal<AIGoalStopShort>);
AIGoal::Prototype gAIGoalRamPrototype(UCrc32("AIGoalRam"), &ConstructGoal<AIGoalRam>);
AIGoal::Prototype gAIGoalPitPrototype(UCrc32("AIGoalPit"), &ConstructGoal<AIGoalPit>);
AIGoal::Prototype gAIGoalPullOverPrototype(UCrc32("AIGoalPullOver"), &ConstructGoal<AIGoalRam>);
AIGoal::Prototype gAIGoalHeadOnRamPrototype(UCrc32("AIGoalHeadOnRam"), &ConstructGoal<AIGoalHeadOnRam>);
AIGoal::Prototype gAIGoalStaticRoadBlockPrototype(UCrc32("AIGoalStaticRoadBlock"),
                                                  &ConstructGoal<AIGoalStaticRoadBlock>);
AIGoal::Prototype gAIGoalFleePursuitPrototype(UCrc32("AIGoalFleePursuit"), &ConstructGoal<AIGoalFleePursuit>);
AIGoal::Prototype gAIGoalHeliPursuitPrototype(UCrc32("AIGoalHeliPursuit"), &ConstructGoal<AIGoalHeliPursuit>);
AIGoal::Prototype gAIGoalHeliExitPrototype(UCrc32("AIGoalHeliExit"), &ConstructGoal<AIGoalHeliExit>);
AIGoal::Prototype gAIGoalRacerPrototype(UCrc32("AIGoalRacer"), &ConstructGoal<AIGoalRacer>);
