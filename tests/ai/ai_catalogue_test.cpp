// The AI's creatable classes as the four factories know them: every name answers through its own
// factory, and the intermediate and base classes answer through none.
#include "ai/ai_action.h"
#include "ai/ai_goal.h"
#include "physics/behavior.h"
#include "sim/iactivity.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
template <typename FactoryOwner> bool Registered(const char *name)
{
    // The name is hashed once and the factory's linked list of prototypes is searched for that
    // key. The first match decides, and an entry whose constructor is null counts as not
    // registered.
    const UCrc32 key(name);
    for (auto *p = FactoryOwner::Prototype::GetHead(); p != nullptr; p = p->GetNext())
        if (p->GetSignature() == key)
            return p->GetConstructor() != nullptr;
    return false;
}

template <typename FactoryOwner> void ExpectAll(std::initializer_list<const char *> names)
{
    // EXPECT, not ASSERT, is used here, so one run reports every missing name instead of stopping
    // at the first one.
    for (const char *name : names)
        EXPECT_TRUE(Registered<FactoryOwner>(name)) << name;
}

TEST(AICatalogue, EveryActivityActionBehaviourAndGoalNameIsRegistered)
{
    ExpectAll<Sim::IActivity>({"AITrafficManager", "AIPursuit", "AIRoadBlock", "AICopManager", "AvoidableManager", "Gps"});
    ExpectAll<AIAction>({"AIActionNone", "AIActionTooDamaged", "AIActionGetUnstuck", "AIActionTraffic",
                         "AIActionPursuitOffRoad", "AIActionHeliPursuit", "AIActionHeliExit", "AIActionHeadOnRam",
                         "AIActionRam", "AIActionStopShort", "AIActionSpline", "AIActionStrafe", "AIActionAirborne",
                         "AIActionJackKnife", "AIActionStaticRoadBlock", "AIActionRace"});
    ExpectAll<Behavior>({"AIVehicleEmpty", "AIVehicleHuman", "AIVehicle", "AIVehicleCopCar", "AIVehicleRacecar",
                         "AIVehicleTraffic", "AIVehicleHelicopter"});
    ExpectAll<AIGoal>({"AIGoalNone", "AIGoalTraffic", "AIGoalPatrol", "AIGoalPursuit", "AIGoalStopShort", "AIGoalRam",
                       "AIGoalPit", "AIGoalPullOver", "AIGoalHeadOnRam", "AIGoalStaticRoadBlock",
                       "AIGoalFleePursuit", "AIGoalHeliPursuit", "AIGoalHeliExit", "AIGoalRacer"});
}

TEST(AICatalogue, IntermediateAndBaseClassesAreCreatedByNoFactory)
{
    // Each name is tried against all four prototype lists, so a class registered with the wrong
    // factory is caught too.
    for (const char *name : {"AIVehiclePid", "AIPerpVehicle", "AIVehiclePursuit", "AIGoal", "AIAction"})
    {
        EXPECT_FALSE(Registered<Sim::IActivity>(name)) << name;
        EXPECT_FALSE(Registered<AIAction>(name)) << name;
        EXPECT_FALSE(Registered<Behavior>(name)) << name;
        EXPECT_FALSE(Registered<AIGoal>(name)) << name;
        // Creating by an unregistered key has to give null. Behavior is checked through its
        // prototype list only, while the other three are also asked to create.
        EXPECT_EQ(AIGoal::CreateInstance(UCrc32(name), nullptr), nullptr) << name;
        EXPECT_EQ(AIAction::CreateInstance(UCrc32(name), nullptr), nullptr) << name;
        EXPECT_EQ(Sim::IActivity::CreateInstance(UCrc32(name), Sim::Param()), nullptr) << name;
    }
}

TEST(AICatalogue, PrecomputedKeysHoldTheirNames)
{
    // These keys are constants stored apart from the names they stand for. If a name is respelled
    // without updating its constant, lookups by the constant would miss, and this comparison shows
    // it.
    EXPECT_EQ(kPullOverGoal, UCrc32("AIGoalPullOver"));
    EXPECT_EQ(heliHash1, UCrc32("copheli"));
}
} // namespace
