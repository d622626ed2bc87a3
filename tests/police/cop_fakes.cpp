/*
 * Swaps two factory products for test doubles and gives those doubles their behaviour. A
 * CopFakesScope registers a prototype for each of the two names and raises a flag; the maker
 * functions read that flag at every creation and either build a fake or pass the request on to the
 * next prototype of the same name. The pursuit and road block fakes keep their cop lists and the
 * cops' back pointers in step.
 */
#include "police/cop_fakes.h"

#include "ai/ai_goal.h"
#include "physics/behavior.h"
#include "physics/pvehicle.h"
#include "physics/ivehicle.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"

#include <algorithm>

namespace coptest
{
namespace
{
// Read at each creation rather than at registration, because the prototypes are function statics
// that stay registered after a scope ends.
bool gFakesOn = false;

Behavior *MakeCopAI(const BehaviorParams &params);
Sim::IActivity *MakePursuit(Sim::Param param);

// Made at the first use, after every static prototype, so they answer first.
Behavior::Prototype &CopAIPrototype()
{
    static Behavior::Prototype prototype(UCrc32("AIVehicleCopCar"), &MakeCopAI);
    return prototype;
}
Sim::IActivity::Prototype &PursuitPrototype()
{
    static Sim::IActivity::Prototype prototype(UCrc32("AIPursuit"), &MakePursuit);
    return prototype;
}

template <typename P, typename Param>
auto Forward(P &self, const UCrc32 &key, Param param) -> decltype(self.GetConstructor()(param))
{
    // Starts after self, since calling self's own constructor would come back here without end.
    // Two keys match when neither is less than the other.
    for (P *p = self.GetNext(); p != nullptr; p = p->GetNext())
        if (!(p->GetSignature() < key) && !(key < p->GetSignature()))
            return p->GetConstructor()(param);
    return nullptr;
}

Behavior *MakeCopAI(const BehaviorParams &params)
{
    if (gFakesOn)
        return new TestCopAI(params);
    return Forward(CopAIPrototype(), UCrc32("AIVehicleCopCar"), params);
}

Sim::IActivity *MakePursuit(Sim::Param param)
{
    if (gFakesOn)
        return new TestPursuit();
    return Forward(PursuitPrototype(), UCrc32("AIPursuit"), param);
}

// Null when the vehicle has no IPursuitAI or has one that is not a TestCopAI; the vehicle itself
// must not be null.
TestCopAI *CopAIOf(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle->QueryInterface(&pursuitAI) ? dynamic_cast<TestCopAI *>(pursuitAI) : nullptr;
}
} // namespace

CopFakesScope::CopFakesScope()
{
    CopAIPrototype();
    PursuitPrototype();
    gFakesOn = true;
}

CopFakesScope::~CopFakesScope()
{
    gFakesOn = false;
}

// A cop thinks on every eighth step, as the police cars do.
TestCopAI::TestCopAI(const BehaviorParams &params)
    : AIVehicle(params, 0.125f, 0.0f, Sim::TASK_FRAME_FIXED), IPursuitAI(params.fowner)
{
}

void TestCopAI::Update(float dT)
{
    AIVehicle::Update(dT);
    if (!thinks)
        return;
    mLastSpawnTime += dT;
    if (AIGoal *goal = GetGoal())
        goal->Update(dT);
}

void TestCopAI::StartPatrol()
{
    lastCommand = "patrol";
    ResetDriveToNav(SELECT_VALID_LANE);
    SetGoal(UCrc32("AIGoalPatrol"));
}

void TestCopAI::StartRoadBlock()
{
    lastCommand = "roadblock";
    SetGoal(UCrc32("AIGoalNone"));
}

void TestCopAI::StartFlee()
{
    lastCommand = "flee";
    SetGoal(UCrc32("AIGoalNone"));
}

void TestCopAI::StartPursuit(AITarget *, ISimable *targetSimable)
{
    lastCommand = "pursuit";
    pursued = targetSimable;
    mInPursuit = true;
}

TestPursuit::TestPursuit() : Sim::Activity(1), testsupport::PursuitFake(this), mTarget(nullptr)
{
    Live().push_back(this);
}

TestPursuit::~TestPursuit()
{
    std::erase(Live(), this);
}

std::vector<TestPursuit *> &TestPursuit::Live()
{
    static std::vector<TestPursuit *> live;
    return live;
}

void TestPursuit::OnAttached(IAttachable *other)
{
    ISimable *simable = nullptr;
    if (other->QueryInterface(&simable))
    {
        mTarget.Aquire(simable);
    }
}

bool TestPursuit::IsTarget(AITarget *target) const
{
    // Compares simables, since the caller's AITarget may be another object than mTarget; the null
    // check keeps two empty targets from matching.
    return target != nullptr && target->GetSimable() != nullptr && target->GetSimable() == mTarget.GetSimable();
}

void TestPursuit::AddVehicle(IVehicle *vehicle)
{
    cops.push_back(vehicle);
    if (TestCopAI *ai = CopAIOf(vehicle))
        ai->SetPursuitOf(this);
}

void TestPursuit::RemoveVehicle(IVehicle *vehicle)
{
    std::erase(cops, vehicle);
    // The back pointer is cleared only if it still names this pursuit, so a cop that has since
    // joined another one keeps it.
    if (TestCopAI *ai = CopAIOf(vehicle); ai != nullptr && ai->GetPursuit() == this)
        ai->SetPursuitOf(nullptr);
}

void TestRoadBlock::RemoveVehicle(IVehicle *vehicle)
{
    std::erase(cops, vehicle);
    if (TestCopAI *ai = CopAIOf(vehicle); ai != nullptr && ai->GetRoadBlock() == this)
        ai->SetRoadBlockOf(nullptr);
}

} // namespace coptest
