#include "ai/ai_vehicle_traffic.h"

#include "ai/ai_target.h"
#include "physics/behavior.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rb_vehicle.h"
#include "physics/vehicle_fixture.h"
#include "support/ai_scenario.h"
#include "support/repair_counter.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{
using testsupport::AIScenario;
using testsupport::RepairCounter;

std::unique_ptr<AIScenario> Loop()
{
    return std::make_unique<AIScenario>(testsupport::LoopMap(),
                                        std::vector<testsupport::CarDesc>{testsupport::RepairCountingCar()});
}

AIVehicleTraffic *TrafficAI(const AIScenario &scenario, int car)
{
    return vehtest::BehaviorAs<AIVehicleTraffic>(scenario.Vehicle(car), BEHAVIOR_MECHANIC_AI);
}
} // namespace

TEST(AIVehicleTraffic, IsTheTrafficDriversOwnClassAndWaitsWithNoGoal)
{
    std::unique_ptr<AIScenario> scenario = Loop();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleTraffic", 20.0f);
    ASSERT_GE(car, 0);
    AIVehicleTraffic *ai = TrafficAI(*scenario, car);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(scenario->Vehicle(car)->GetAIVehiclePtr(), static_cast<IVehicleAI *>(ai));
    EXPECT_EQ(scenario->Vehicle(car)->Find<ITrafficAI>(), static_cast<ITrafficAI *>(ai));
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalNone")));
    // A think every tenth step adds the time since the last one to the spawn clock.
    scenario->Step(20);
    EXPECT_NEAR(ai->GetLastSpawnTime(), 20.0f / 60.0f, 0.17f);
    EXPECT_GT(ai->GetLastSpawnTime(), 0.0f);
}

namespace
{
// The step, counted from the call and taken mod 10, on which each car's think runs over 30 steps;
// -1 when it thought fewer than twice, -2 when not every tenth step.
std::vector<int> ThinkPhases(AIScenario &scenario, const std::vector<AIVehicleTraffic *> &ais)
{
    std::vector<int> phase(ais.size(), -1);
    std::vector<int> thinks(ais.size(), 0);
    std::vector<float> last(ais.size(), 0.0f);
    for (size_t i = 0; i < ais.size(); ++i)
        last[i] = ais[i]->GetLastSpawnTime();
    for (int step = 0; step < 30; ++step)
    {
        scenario.Step(1);
        for (size_t i = 0; i < ais.size(); ++i)
        {
            const float now = ais[i]->GetLastSpawnTime();
            if (now != last[i])
            {
                if (thinks[i]++ == 0)
                    phase[i] = step % 10;
                else if (phase[i] != step % 10)
                    phase[i] = -2;
            }
            last[i] = now;
        }
    }
    for (size_t i = 0; i < ais.size(); ++i)
        if (thinks[i] < 2)
            phase[i] = -1;
    return phase;
}
} // namespace

TEST(AIVehicleTraffic, TenCarsThinkInTenPhasesAndTheEleventhSharesTheFirsts)
{
    std::unique_ptr<AIScenario> scenario = Loop();
    ASSERT_TRUE(scenario->IsReady());
    scenario->Step(1); // under way, as it is when the eleventh comes
    constexpr int kCars = 10;
    std::vector<AIVehicleTraffic *> ais;
    for (int i = 0; i < kCars; ++i)
    {
        const int car = scenario->AddVehicle("AIVehicleTraffic", 12.0f * static_cast<float>(i));
        ASSERT_GE(car, 0);
        ais.push_back(TrafficAI(*scenario, car));
        ASSERT_NE(ais.back(), nullptr);
    }
    const std::vector<int> phases = ThinkPhases(*scenario, ais);
    for (int i = 0; i < kCars; ++i)
        EXPECT_GE(phases[i], 0) << "car " << i;
    EXPECT_EQ(std::set<int>(phases.begin(), phases.end()).size(), 10u);

    // The first car makes way for an eleventh, which thinks as the first did.
    scenario->Vehicle(0)->Kill();
    scenario->Step(1);
    ASSERT_EQ(scenario->Vehicle(0), nullptr);
    const int eleventh = scenario->AddVehicle("AIVehicleTraffic", 0.0f);
    ASSERT_GE(eleventh, 0);
    const std::vector<int> late = ThinkPhases(*scenario, {TrafficAI(*scenario, eleventh)});
    EXPECT_EQ(late[0], phases[0]);
}

TEST(AIVehicleTraffic, StartDrivingSetsTheTrafficGoalAndAimsAtTheTargetTheRoadOrAhead)
{
    std::unique_ptr<AIScenario> scenario = Loop();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleTraffic", 20.0f);
    ASSERT_GE(car, 0);
    PVehicle *vehicle = scenario->Vehicle(car);
    AIVehicleTraffic *ai = TrafficAI(*scenario, car);
    ASSERT_NE(ai, nullptr);
    auto *damage = vehtest::BehaviorAs<RepairCounter>(vehicle, BEHAVIOR_MECHANIC_DAMAGE);
    ASSERT_NE(damage, nullptr);
    IRBVehicle *body = vehicle->Find<IRBVehicle>();
    ASSERT_NE(body, nullptr);
    IInput *input = ai->GetInput();
    ASSERT_NE(input, nullptr);
    IRigidBody *rigid = vehicle->GetSimable()->GetRigidBody();
    ASSERT_NE(rigid, nullptr);
    const UMath::Vector3 onRoad = ai->GetPosition();

    // No target and no road anywhere near (the ring's middle, 30 m from either straight): the
    // traffic goal's action finds none either, and the car aims 10 m ahead along its heading.
    rigid->SetPosition({0.0f, onRoad.y, 0.0f});
    ai->GetDriveToNav()->Reset();
    body->SetInvulnerability(static_cast<eInvulnerablitiy>(1), 5.0f);
    body->EnableObjectCollisions(false);
    input->SetControlGas(0.5f);
    ai->DoDriving(0);
    const int repairs = damage->repairs;
    ai->StartDriving(12.0f);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalTraffic")));
    EXPECT_EQ(damage->repairs, repairs + 1);
    EXPECT_EQ(input->GetControls().fGas, 0.0f);
    EXPECT_EQ(body->GetInvulnerability(), INVULNERABLE_NONE);
    EXPECT_EQ(ai->GetDriveFlags(), AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake);
    EXPECT_FLOAT_EQ(ai->GetDriveSpeed(), 12.0f);
    EXPECT_NEAR(vehicle->GetSpeed(), 12.0f, 1e-3f);
    ASSERT_FALSE(ai->GetDriveToNav()->IsValid());
    const UMath::Vector3 p = ai->GetPosition();
    const UMath::Vector3 f = ai->GetForwardVector();
    EXPECT_NEAR(ai->GetDriveTarget().x, p.x + 10.0f * f.x, 0.05f);
    EXPECT_NEAR(ai->GetDriveTarget().z, p.z + 10.0f * f.z, 0.05f);

    // Back on the road with the navigator lost: the action begins at once and puts the navigator
    // back on the road under the car, and the car aims at it.
    rigid->SetPosition(onRoad);
    ai->GetDriveToNav()->Reset();
    ai->StartDriving(12.0f);
    ASSERT_TRUE(ai->GetDriveToNav()->IsValid());
    EXPECT_NEAR(ai->GetDriveTarget().x, ai->GetDriveToNav()->GetPosition().x, 0.05f);
    EXPECT_NEAR(ai->GetDriveTarget().z, ai->GetDriveToNav()->GetPosition().z, 0.05f);

    // On the road: the navigator's position.
    vehicle->SetSpeed(0.0f);
    ai->ResetDriveToNav(SELECT_CURRENT_LANE);
    ASSERT_TRUE(ai->GetDriveToNav()->IsValid());
    ai->StartDriving(8.0f);
    const UMath::Vector3 nav = ai->GetDriveToNav()->GetPosition();
    EXPECT_EQ(ai->GetDriveTarget().x, nav.x);
    EXPECT_EQ(ai->GetDriveTarget().z, nav.z);

    // A valid target wins over the road.
    const UMath::Vector3 goal = {p.x + 40.0f, p.y, p.z - 25.0f};
    ai->GetTarget()->Aquire(goal);
    ASSERT_TRUE(ai->GetTarget()->IsValid());
    ai->StartDriving(8.0f);
    EXPECT_EQ(ai->GetDriveTarget().x, goal.x);
    EXPECT_EQ(ai->GetDriveTarget().z, goal.z);
}

// A traffic car set going slowly on a clear road gathers speed. It thinks on one step in ten, and
// below 5 m/s the pedals brake whenever the car is faster than its drive speed: a drive speed held
// to the car's own speed plus one think's gain lost it speed on every think.
TEST(AIVehicleTraffic, SetGoingSlowlyItGathersSpeed)
{
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop(); // a car with an engine
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicleTraffic", 20.0f);
    ASSERT_GE(car, 0);
    PVehicle *vehicle = scenario->Vehicle(car);
    AIVehicleTraffic *ai = TrafficAI(*scenario, car);
    ASSERT_NE(ai, nullptr);
    scenario->Step(1);
    const UMath::Vector3 from = vehicle->GetPosition();
    ai->StartDriving(3.0f);
    scenario->Step(60 * 8);
    const UMath::Vector3 to = vehicle->GetPosition();
    // Held back it crawls at about 1 m/s, 12 m in the time.
    EXPECT_GT(std::hypot(to.x - from.x, to.z - from.z), 20.0f);
    EXPECT_GT(vehicle->GetSpeed(), 6.0f);
}
