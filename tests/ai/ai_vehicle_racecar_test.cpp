/*
 * Takes an AI racer through race preparation, start, quitting and leaving the world, and checks
 * what remains on its goal, navigator, target, damage and rigid body. Each test begins with Build,
 * which creates a scenario on the chosen map, adds one car and looks up the behaviours that the
 * test then uses through raw, non-owning pointers. Those pointers belong with the scenario and are
 * not used once TearDown has reset it. Places are given as metres along the map's route, so car
 * and navigator can be compared by distance along the road.
 */
#include "ai/ai_vehicle_racecar.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "physics/behavior.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rb_vehicle.h"
#include "physics/vehicle_fixture.h"
#include "support/ai_scenario.h"
#include "support/repair_counter.h"
#include "vehicle/iengine.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using testsupport::AIScenario;
using testsupport::RepairCounter;

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// An AI racer on a scenario map, with a damage behaviour that counts repairs.
class AIVehicleRacecarTest : public ::testing::Test
{
  protected:
    void Build(testsupport::ScenarioMap map, float s)
    {
        // make_unique cannot deduce a type from a braced list, so the vector of car descriptions
        // is spelled out.
        scenario = std::make_unique<AIScenario>(std::move(map),
                                                std::vector<testsupport::CarDesc>{testsupport::RepairCountingCar()});
        ASSERT_TRUE(scenario->IsReady());
        const int car = scenario->AddVehicle("AIVehicleRacecar", s, DRIVER_RACER);
        ASSERT_GE(car, 0);
        vehicle = scenario->Vehicle(car);
        ai = vehtest::BehaviorAs<AIVehicleRacecar>(vehicle, BEHAVIOR_MECHANIC_AI);
        ASSERT_NE(ai, nullptr);
        damage = vehtest::BehaviorAs<RepairCounter>(vehicle, BEHAVIOR_MECHANIC_DAMAGE);
        ASSERT_NE(damage, nullptr);
        body = vehicle->Find<IRBVehicle>();
        ASSERT_NE(body, nullptr);
        scenario->Step(2);
    }
    void TearDown() override { scenario.reset(); }

    const testsupport::ScenarioRoute &Route() const { return scenario->Map().route; }
    // Dereferences ai unchecked, so it may be used only after Build has found the behaviour.
    WRoadNav &Nav() const { return *ai->GetDriveToNav(); }

    std::unique_ptr<AIScenario> scenario;
    PVehicle *vehicle = nullptr;
    AIVehicleRacecar *ai = nullptr;
    RepairCounter *damage = nullptr;
    IRBVehicle *body = nullptr;
};
} // namespace

TEST_F(AIVehicleRacecarTest, IsTheRacersOwnClassAPerpetratorAndStartsWithTheRacerGoal)
{
    Build(testsupport::LoopMap(), 20.0f);
    // The three lookups go through the vehicle, so equal pointers show that the interfaces it
    // hands out belong to this one behaviour object.
    EXPECT_EQ(vehicle->GetAIVehiclePtr(), static_cast<IVehicleAI *>(ai));
    EXPECT_EQ(vehicle->Find<IRacer>(), static_cast<IRacer *>(ai));
    EXPECT_EQ(vehicle->Find<IPerpetrator>(), static_cast<IPerpetrator *>(ai));
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));
}

TEST_F(AIVehicleRacecarTest, PrepareForRacePlacesTheCarWithHeatAtLeastOne)
{
    Build(testsupport::LoopMap(), 20.0f);
    struct Row
    {
        float heat;
        unsigned int flags;
        float expectHeat;
        int repairs;
    };
    const Row rows[] = {
        {0.2f, 0, 1.0f, 0},
        {-3.0f, RacePreparationInfo::RESET_DAMAGE, 1.0f, 1},
        {2.5f, RacePreparationInfo::RESET_DAMAGE, 2.5f, 1},
    };
    const UMath::Vector3 start = Route().PointAt(60.0f);
    const UMath::Vector3 direction = Route().HeadingAt(60.0f);
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.heat);
        // Each row starts from an inactive, force-stopped car, so the checks below show that
        // PrepareForRace itself activates it and lifts the stop.
        vehicle->Deactivate();
        vehicle->ForceStopOn(3);
        // The counter runs on from row to row, so each row checks the increase: 0 without
        // RESET_DAMAGE, 1 with it.
        const int repairs = damage->repairs;
        const RacePreparationInfo info = {start, 7.0f, direction, row.heat, row.flags};
        ai->PrepareForRace(info);
        EXPECT_EQ(ai->GetGoal(), nullptr);
        EXPECT_TRUE(vehicle->IsActive());
        EXPECT_LT(Distance(vehicle->GetPosition(), start), 2.0f);
        // For unit headings this is the cosine of the angle between them in the ground plane; 0.99
        // allows about 8 degrees.
        EXPECT_GT(ai->GetForwardVector().x * direction.x + ai->GetForwardVector().z * direction.z, 0.99f);
        EXPECT_NEAR(vehicle->GetSpeed(), 7.0f, 0.01f);
        EXPECT_EQ(vehicle->GetForceStop(), 0);
        EXPECT_FALSE(ai->GetReverseOverride());
        // Heat has a floor of 1 and is otherwise kept: 0.2 and -3 both become 1, while 2.5 stays
        // 2.5.
        EXPECT_FLOAT_EQ(ai->GetHeat(), row.expectHeat);
        EXPECT_EQ(damage->repairs, repairs + row.repairs);
    }
}

TEST_F(AIVehicleRacecarTest, StartRaceLeadsTheNavigatorAlongTheRaceLanes)
{
    Build(testsupport::LoopMap(), 20.0f);
    struct Row
    {
        DriverStyle style;
        WRoadNav::ELaneType lane;
        float lead; // m
    };
    const Row rows[] = {
        {STYLE_RACING, WRoadNav::kLaneRacing, AIVehicleRacecar::kRaceStartAdvance},
        {STYLE_DRAG, WRoadNav::kLaneDrag, AIVehicleRacecar::kDragStartAdvance},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.style);
        // The AI already has the racer goal after Build, so it is cleared first; otherwise the
        // goal check would pass without StartRace setting anything.
        ai->ClearGoal();
        body->SetInvulnerability(static_cast<eInvulnerablitiy>(1), 5.0f);
        ai->StartRace(row.style);
        EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));
        EXPECT_EQ(vehicle->GetDriverStyle(), row.style);
        EXPECT_EQ(body->GetInvulnerability(), INVULNERABLE_NONE);
        ASSERT_TRUE(Nav().IsValid());
        EXPECT_EQ(Nav().GetLaneType(), row.lane);
        EXPECT_EQ(Nav().GetNavType(), WRoadNav::kTypeDirection);
        // Compared with what the network reports and not with a fixed value, because the filter
        // can come on only where the map has a valid one.
        EXPECT_EQ(Nav().GetRaceFilter(), WRoadNetwork::IsRaceFilterValid());
        // A plain difference with no wrap at the end of the lap, so the car and the point ahead of
        // it must lie on the same lap. The car's start near 20 m leaves that room ahead.
        const float ahead = Route().DistanceOf(Nav().GetPosition()) - Route().DistanceOf(ai->GetPosition());
        EXPECT_NEAR(ahead, row.lead, 3.0f);
    }
}

TEST_F(AIVehicleRacecarTest, OnTheRaceRouteTheRaceFilterComesOn)
{
    Build(testsupport::ChaseRouteMap(), 20.0f);
    ASSERT_TRUE(WRoadNetwork::IsRaceFilterValid());
    ai->StartRace(STYLE_RACING);
    ASSERT_TRUE(Nav().IsValid());
    EXPECT_TRUE(Nav().GetRaceFilter());

    ai->QuitRace();
    EXPECT_FALSE(Nav().GetRaceFilter());
}

TEST_F(AIVehicleRacecarTest, QuitRaceLeavesTheGoalAndDropsTheTargetAndTheDragLane)
{
    Build(testsupport::LoopMap(), 20.0f);
    ai->StartRace(STYLE_DRAG);
    // Quitting must have a valid target to drop; without this the check for an invalid target
    // would prove nothing.
    ai->GetTarget()->Aquire(Route().PointAt(120.0f));
    ASSERT_TRUE(ai->GetTarget()->IsValid());
    body->SetInvulnerability(static_cast<eInvulnerablitiy>(1), 5.0f);
    ai->QuitRace();
    EXPECT_EQ(vehicle->GetDriverStyle(), STYLE_RACING);
    EXPECT_FALSE(ai->GetTarget()->IsValid());
    EXPECT_EQ(body->GetInvulnerability(), INVULNERABLE_NONE);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));
    // StartRace put the navigator on the drag lane, so finding the racing lane here shows that
    // quitting seats it anew and does not merely change the driver style.
    EXPECT_EQ(Nav().GetLaneType(), WRoadNav::kLaneRacing);
    EXPECT_EQ(Nav().GetNavType(), WRoadNav::kTypeDirection);
    EXPECT_TRUE(Nav().IsValid());
}

TEST_F(AIVehicleRacecarTest, StartRaceOffTheRoadsOnlySetsGoalStyleInputAndCollisions)
{
    // Between the chase route's north and south stretches, 80 m from every road.
    Build(testsupport::ChaseRouteMap(), 20.0f);
    const UMath::Vector3 far = {120.0f, 0.0f, 100.0f};
    ASSERT_TRUE(vehicle->SetVehicleOnGround(far, {0.0f, 0.0f, 1.0f}));
    // Gives StartRace a valid target it could ask a path to, so that the absence of a path search
    // below means something. Unlike QuitRace, StartRace leaves this target valid.
    ai->GetTarget()->Aquire(Route().PointAt(120.0f));
    ai->ClearGoal();
    body->SetInvulnerability(static_cast<eInvulnerablitiy>(1), 5.0f);
    ai->StartRace(STYLE_DRAG);
    EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalRacer")));
    EXPECT_EQ(vehicle->GetDriverStyle(), STYLE_DRAG);
    EXPECT_EQ(body->GetInvulnerability(), INVULNERABLE_NONE);
    EXPECT_FALSE(Nav().IsValid());
    EXPECT_FALSE(Nav().FindingPath()); // no path asked for the target
    EXPECT_TRUE(ai->GetTarget()->IsValid());
}

TEST_F(AIVehicleRacecarTest, OffTheWorldAnUnwatchedRacerDrivesInEmulatedPhysics)
{
    Build(testsupport::LoopMap(), 20.0f);
    IRigidBody *rigid = vehicle->GetRigidBody();
    ASSERT_NE(rigid, nullptr);
    const UMath::Vector3 outside = {400.0f, 1.0f, 400.0f}; // beyond the loop's ground
    struct Row
    {
        bool staging;
        PhysicsMode expect;
    };
    const Row rows[] = {{true, PHYSICS_MODE_SIMULATED}, {false, PHYSICS_MODE_EMULATED}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.staging);
        // Both rows put the car off the world and differ only in the staging flag: with it the car
        // stays simulated, without it the physics become emulated.
        vehicle->SetStaging(row.staging);
        // Set again for each row, since the steps of the row before may have moved the car.
        rigid->SetPosition(outside);
        scenario->Step(6);
        EXPECT_TRUE(vehicle->IsOffWorld());
        EXPECT_EQ(vehicle->GetPhysicsMode(), row.expect);
    }
    // Back on the road it is simulated again.
    ASSERT_TRUE(vehicle->SetVehicleOnGround(Route().PointAt(20.0f), Route().HeadingAt(20.0f)));
    scenario->Step(6);
    EXPECT_FALSE(vehicle->IsOffWorld());
    EXPECT_EQ(vehicle->GetPhysicsMode(), PHYSICS_MODE_SIMULATED);
}
