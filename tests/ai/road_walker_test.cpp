// The road probes of AI cars and the road walker's search, on the scenario worlds.
#include "ai/ai_vehicle.h"
#include "ai/road_walker.h"
#include "physics/irigidbody.h"
#include "render/display_frame.h"
#include "sim/isimable.h"
#include "support/ai_scenario.h"
#include "support/pursuit_fake.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace road_walker_test
{

namespace
{
using testsupport::AIScenario;
using testsupport::ChaseLayout;
using testsupport::JunctionLayout;

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kEast = {1.0f, 0.0f, 0.0f};

AIVehicle *AIOf(AIScenario &scenario, int car)
{
    return dynamic_cast<AIVehicle *>(scenario.AI(car));
}

IRigidBody *BodyOf(AIVehicle &ai)
{
    return ai.GetSimable()->GetRigidBody();
}

float DistXZ(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The base AI car with its pursuit in reach, for the probes that read it.
class PursuedProbe : public AIVehicle
{
  public:
    explicit PursuedProbe(const BehaviorParams &params) : AIVehicle(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE) {}
    void SetPursuit(IPursuit *pursuit) { mPursuit = pursuit; }
};

Behavior *MakePursuedProbe(const BehaviorParams &params)
{
    return new PursuedProbe(params);
}
Behavior::Prototype gPursuedProbe(UCrc32("AIVehicleProbeTest"), &MakePursuedProbe);

// A pursuit of a driver caught circling.
class JerkPursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    JerkPursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    bool GetIsAJerk() const override { return true; }
};

class RoadProbeTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        scenario.reset();
        eFrameCounter = savedFrame;
    }

    // A car of the base AI class at p facing forward, settled for a few steps.
    AIVehicle *AddCar(const UMath::Vector3 &p, const UMath::Vector3 &forward, const char *aiClass = "AIVehicle")
    {
        const int car = scenario->AddVehicle(aiClass, p, forward);
        AIVehicle *ai = car >= 0 ? AIOf(*scenario, car) : nullptr;
        if (ai != nullptr)
            scenario->Step(5);
        return ai;
    }

    int savedFrame = eFrameCounter;
    std::unique_ptr<AIScenario> scenario;
};
} // namespace

// At rest the car's own forward vector points the search: the future road 2 m on, the far point
// 90 m on, straight across the junction rather than into a turn-off.
TEST_F(RoadProbeTest, AStillCarLooksTwoAndNinetyMetresAlongItsHeading)
{
    scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    AIVehicle *ai = AddCar({1.75f, 0.0f, -60.0f}, kNorth);
    ASSERT_NE(ai, nullptr);
    BodyOf(*ai)->SetLinearVelocity({0.0f, 0.0f, 0.0f});

    WRoadNav *current = ai->GetCurrentRoad();
    WRoadNav *future = ai->GetFutureRoad();
    ASSERT_TRUE(current->IsValid());
    ASSERT_TRUE(future->IsValid());
    EXPECT_EQ(current->GetSegmentInd(), 2);
    EXPECT_LT(DistXZ(current->GetPosition(), ai->GetPosition()), 2.5f);
    EXPECT_NEAR(future->GetPosition().z - current->GetPosition().z, 2.0f, 0.5f);

    const UMath::Vector3 far = ai->GetFarFuturePosition();
    EXPECT_NEAR(far.z - current->GetPosition().z, 90.0f, 2.0f);
    EXPECT_LT(std::fabs(far.x), 8.0f); // on the north arm, not in a turn
    EXPECT_GT(ai->GetFarFutureDirection().z, 0.99f);
}

// At 60 m/s the future road lies 60 m on and the far point 120 m on.
TEST_F(RoadProbeTest, AtSixtyMetresASecondTheProbesReachOneAndTwoSecondsAhead)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    AIVehicle *ai = AddCar(route.PointAt(10.0f), route.HeadingAt(10.0f));
    ASSERT_NE(ai, nullptr);
    BodyOf(*ai)->SetLinearVelocity({0.0f, 0.0f, 60.0f});

    const float at = route.DistanceOf(ai->GetCurrentRoad()->GetPosition());
    EXPECT_NEAR(route.DistanceOf(ai->GetFutureRoad()->GetPosition()) - at, 60.0f, 1.0f);
    EXPECT_NEAR(route.DistanceOf(ai->GetFarFuturePosition()) - at, 120.0f, 1.5f);
    EXPECT_GT(ai->GetFarFutureDirection().z, 0.99f);
}

// The seek-ahead point lies speed x 7.8 s + 8 m beyond the future road (20 m/s: 164 m, all on
// the first straight), and stays put for 0.33 s.
TEST_F(RoadProbeTest, TheSeekAheadPointLeadsTheFutureRoadBySpeedTimesSevenPointEight)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    AIVehicle *ai = AddCar(route.PointAt(10.0f), route.HeadingAt(10.0f));
    ASSERT_NE(ai, nullptr);
    BodyOf(*ai)->SetLinearVelocity({0.0f, 0.0f, 20.0f});

    const UMath::Vector3 seek = ai->GetSeekAheadPosition();
    const float future = ai->GetFutureRoad()->GetPosition().z;
    EXPECT_NEAR(seek.z - future, 164.0f, 0.5f);
    BodyOf(*ai)->SetLinearVelocity({0.0f, 0.0f, 5.0f});
    scenario->Step(1);
    EXPECT_EQ(ai->GetSeekAheadPosition().z, seek.z);
}

// Chasing a driver caught circling, the seek-ahead time shrinks to 0.4 x 7.8 s: at 20 m/s 70.4 m
// (at 60 m/s it would be 195.2 m against 476 m).
// At 60 m/s the seek-ahead lies 476 m beyond the future road; at 70 m/s it would lie 554 m, but
// stops at 500 m. Both end on the route's last stretch, past its turns.
TEST_F(RoadProbeTest, TheSeekAheadPointLiesAtMostFiveHundredMetresBeyondTheFutureRoad)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    AIVehicle *ai = AddCar(route.PointAt(10.0f), route.HeadingAt(10.0f));
    ASSERT_NE(ai, nullptr);
    auto beyond = [&](float speed)
    {
        BodyOf(*ai)->SetLinearVelocity({0.0f, 0.0f, speed});
        const float seek = route.DistanceOf(ai->GetSeekAheadPosition());
        return seek - route.DistanceOf(ai->GetFutureRoad()->GetPosition());
    };
    const float at60 = beyond(60.0f);
    scenario->Step(25); // past the search interval
    EXPECT_NEAR(beyond(70.0f) - at60, 500.0f - 476.0f, 1.0f);
}

TEST_F(RoadProbeTest, AJerkPursuitShortensTheSeekAheadToFourTenths)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    auto *ai = dynamic_cast<PursuedProbe *>(AddCar(route.PointAt(10.0f), route.HeadingAt(10.0f), "AIVehicleProbeTest"));
    ASSERT_NE(ai, nullptr);
    JerkPursuit pursuit;
    ai->SetPursuit(&pursuit);
    BodyOf(*ai)->SetLinearVelocity({0.0f, 0.0f, 20.0f});
    const UMath::Vector3 seek = ai->GetSeekAheadPosition();
    const float future = ai->GetFutureRoad()->GetPosition().z;
    EXPECT_NEAR(seek.z - future, 70.4f, 0.5f);
    ai->SetPursuit(nullptr);
}

// Within 0.02 s a second request does nothing, even when the car has moved; after that the
// probes slide to the car without a search.
TEST_F(RoadProbeTest, ASecondRequestWithinTheSlideIntervalDoesNoWork)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    AIVehicle *ai = AddCar({1.75f, 0.0f, 20.0f}, kNorth);
    ASSERT_NE(ai, nullptr);
    ASSERT_TRUE(ai->GetCurrentRoad()->IsValid());
    const UMath::Vector3 before = ai->GetCurrentRoad()->GetPosition();
    const UMath::Vector3 moved = {ai->GetPosition().x, ai->GetPosition().y, ai->GetPosition().z + 6.0f};
    BodyOf(*ai)->SetPosition(moved);
    const UMath::Vector3 again = ai->GetCurrentRoad()->GetPosition();
    EXPECT_EQ(again.x, before.x);
    EXPECT_EQ(again.z, before.z);

    scenario->Step(2); // 0.033 s: a slide, well inside the search interval
    const UMath::Vector3 slid = ai->GetCurrentRoad()->GetPosition();
    EXPECT_NEAR(slid.z, ai->GetPosition().z, 1.0f);
    EXPECT_GT(slid.z, before.z + 4.0f);
}

// Inside the slide interval a car 15 m from its current road keeps the probes; one 25 m from it
// has left their reach and is searched for at once.
TEST_F(RoadProbeTest, ACarMoreThanTwentyMetresFromItsRoadIsSearchedForAtOnce)
{
    for (float jump : {15.0f, 25.0f})
    {
        SCOPED_TRACE(jump);
        scenario.reset(); // one scenario at a time
        scenario = AIScenario::ChaseRoute();
        ASSERT_TRUE(scenario->IsReady());
        AIVehicle *ai = AddCar({1.75f, 0.0f, 20.0f}, kNorth);
        ASSERT_NE(ai, nullptr);
        ASSERT_TRUE(ai->GetCurrentRoad()->IsValid());
        const float before = ai->GetCurrentRoad()->GetPosition().z;
        const UMath::Vector3 &p = ai->GetPosition();
        BodyOf(*ai)->SetPosition({p.x, p.y, p.z + jump});
        const float after = ai->GetCurrentRoad()->GetPosition().z;
        if (jump < 20.0f)
            EXPECT_EQ(after, before);
        else
            EXPECT_NEAR(after, ai->GetPosition().z, 1.0f);
    }
}

// Off the road network (nothing within 25 m) the search finds nothing and the probes stay.
TEST_F(RoadProbeTest, NoRoadWithinReachKeepsTheOldProbes)
{
    scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    AIVehicle *ai = AddCar({1.75f, 0.0f, -60.0f}, kNorth);
    ASSERT_NE(ai, nullptr);
    ASSERT_TRUE(ai->GetCurrentRoad()->IsValid());
    const UMath::Vector3 current = ai->GetCurrentRoad()->GetPosition();
    const UMath::Vector3 far = ai->GetFarFuturePosition();

    BodyOf(*ai)->SetPosition({55.0f, 0.5f, -55.0f});
    scenario->Step(25); // past the search interval
    BodyOf(*ai)->SetPosition({55.0f, 0.5f, -55.0f});
    EXPECT_EQ(ai->GetCurrentRoad()->GetPosition().z, current.z);
    EXPECT_EQ(ai->GetFarFuturePosition().z, far.z);
    EXPECT_EQ(ai->GetFarFuturePosition().x, far.x);
}

// ---- The search on its own ----

class RoadWalkerTest : public RoadProbeTest
{
};

TEST_F(RoadWalkerTest, TheStraightRoadBeatsTheTurnOffWithinTheBudget)
{
    scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    road_walker walker;
    ASSERT_TRUE(walker.walk_road({1.75f, 0.0f, -15.0f}, kNorth, 2.0f, 90.0f, -1, 0));
    EXPECT_EQ(walker.get_best_start_spot().segmentindex, 2);
    EXPECT_EQ(walker.get_best_start_spot().nodeind, 0); // against the south arm's drawn direction
    EXPECT_EQ(walker.get_best_target_spot().segmentindex, 0);
    EXPECT_LE(walker.get_num_evaluates(), 10);
    EXPECT_LE(walker.get_num_walk_all_paths(), 32);
}

// The future segment of the last search, or the one continuing it, costs nothing; any other 2.
TEST_F(RoadWalkerTest, KeepingTheLastFutureSegmentCostsNothingAnotherTwo)
{
    scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    const UMath::Vector3 start = {1.75f, 0.0f, -40.0f};
    road_walker fresh;
    ASSERT_TRUE(fresh.walk_road(start, kNorth, 10.0f, 90.0f, -1, 0));
    const path_spot future = fresh.get_best_future_spot();
    road_walker same;
    ASSERT_TRUE(same.walk_road(start, kNorth, 10.0f, 90.0f, future.segmentindex, future.nodeind));
    EXPECT_NEAR(fresh.get_best_score() - same.get_best_score(), 2.0f, 1e-4f);
    EXPECT_EQ(same.get_best_future_spot().segmentindex, future.segmentindex);
}

// At the side street, heading east into it (30 m, short of its dead end): free to take it, but a
// racer filtering race segments stays on the route.
TEST_F(RoadWalkerTest, RaceRouteFilteringTakesOnlyRaceSegments)
{
    scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    const UMath::Vector3 start = {6.0f, 0.0f, ChaseLayout::kSideStreetZ - 1.75f};
    road_walker open;
    ASSERT_TRUE(open.walk_road(start, kEast, 2.0f, 30.0f, -1, 0));
    EXPECT_EQ(open.get_best_start_spot().segmentindex, ChaseLayout::kSideStreet);
    EXPECT_EQ(open.get_best_target_spot().segmentindex, ChaseLayout::kSideStreet);

    road_walker racer;
    racer.set_race_routes(true);
    ASSERT_TRUE(racer.walk_road(start, kEast, 2.0f, 30.0f, -1, 0));
    for (const path_spot *spot :
         {&racer.get_best_start_spot(), &racer.get_best_future_spot(), &racer.get_best_target_spot()})
    {
        ASSERT_GE(spot->segmentindex, 0);
        EXPECT_TRUE(WRoadNetwork::GetSegment(static_cast<unsigned int>(spot->segmentindex)).IsInRace());
    }
}

TEST_F(RoadWalkerTest, NothingWithinReachFindsNothing)
{
    scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    road_walker walker;
    EXPECT_FALSE(walker.walk_road({55.0f, 0.0f, -55.0f}, kNorth, 2.0f, 90.0f, -1, 0));
}

} // namespace road_walker_test
