// The traffic action on scenario cars: the posted speed by the road's traffic lanes, curve grip for
// traffic and police cars, the 2 m/s-per-second gain, MSetTrafficSpeed filtered by world ID, the
// stopping table by mass, slowing behind a car ahead, the arc to a drive point behind the car, and
// accidents by who hit the car and how fast.
#include "ai/ai_action_traffic.h"

#include "ai/ai_action_race.h"
#include "ai/ai_avoidable.h"
#include "ai/ai_tables.h"
#include "ai/ai_vehicle.h"
#include "ai/ivehicle_ai.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "gameplay/gmessages.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "render/eview.h"
#include "sim/iattachable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "support/ai_scenario.h"
#include "support/pursuit_fake.h"
#include "support/road_writer.h"
#include "support/view_fixture.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
using testsupport::AIScenario;

constexpr float kMph = AIActionTraffic::kMphToMps;

// An action owned by a scenario car, deleted with the fixture's scope.
struct TrafficAction
{
    explicit TrafficAction(ISimable *owner)
    {
        AIActionParams params = {owner};
        action.reset(static_cast<AIActionTraffic *>(AIAction::CreateInstance(UCrc32("AIActionTraffic"), &params)));
    }
    AIActionTraffic *operator->() const { return action.get(); }
    std::unique_ptr<AIActionTraffic> action;
};

ISimable *SimableOf(AIScenario &scenario, int car)
{
    return scenario.Vehicle(car)->GetSimable();
}

// A contact between two scenario cars at the first's position.
Sim::Collision::Info Contact(AIScenario &scenario, int a, int b)
{
    Sim::Collision::Info info = {};
    info.SetType(Sim::Collision::Info::OBJECT);
    info.objA = SimableOf(scenario, a)->GetInstanceHandle();
    info.objB = SimableOf(scenario, b)->GetInstanceHandle();
    info.position = SimableOf(scenario, a)->GetPosition();
    return info;
}

// The point s metres along the map's route on its first lane to the right (1.75 m off the centre line).
int AddOnLane(AIScenario &scenario, float s, DriverClass driver = DRIVER_TRAFFIC)
{
    const testsupport::ScenarioRoute &route = scenario.Map().route;
    const UMath::Vector3 p = route.PointAt(s), d = route.HeadingAt(s);
    return scenario.AddVehicle("AIVehicle", {p.x + d.z * 1.75f, p.y + 1.0f, p.z - d.x * 1.75f}, d, driver);
}

// A straight road north from z = -80 to 80 over flat ground, of the given lanes.
testsupport::ScenarioMap StraightMap(const testsupport::RoadProfileDesc &profile)
{
    using namespace testsupport;
    ScenarioMap map;
    map.name = "straight";
    const int lanes = map.roads.Profile(profile);
    map.roads.Segment(map.roads.Node({0.0f, 0.0f, -80.0f}, lanes), map.roads.Node({0.0f, 0.0f, 80.0f}, lanes));
    ArticleDesc ground;
    for (float z = -100.0f; z < 100.0f; z += 20.0f)
        ground.strips.push_back(GroundStrip(-20.0f, z, 20.0f, z + 20.0f, 0.0f, 2));
    ground.surfaces = {"asphalt"};
    map.world = WorldDesc(-30.0f, -110.0f, 10.0f, 22, 6);
    InstanceDesc at;
    at.article = map.pack.Article(ground);
    map.pack.Instance(at);
    map.world.FileInstances(map.pack);
    map.roads.AddTo(map.world, 2.0f);
    map.route = ScenarioRoute(map.roads, {0}, false);
    return map;
}

// Lanes 3.5 m wide from the left kerb: backward outer first, then forward.
testsupport::RoadProfileDesc Lanes(int backward, int forward)
{
    testsupport::RoadProfileDesc p;
    for (int i = backward; i > 0; --i)
        p.lanes.push_back({1, 3.5f, 3.5f * (static_cast<float>(i) - 0.5f)});
    for (int i = 1; i <= forward; ++i)
        p.lanes.push_back({1, 3.5f, 3.5f * (static_cast<float>(i) - 0.5f)});
    p.middle = backward;
    return p;
}

void SetSpeed(AIScenario &scenario, int car, float speed)
{
    IRigidBody *body = SimableOf(scenario, car)->GetRigidBody();
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    body->SetLinearVelocity({forward.x * speed, forward.y * speed, forward.z * speed});
}
} // namespace

TEST(AIActionTraffic, IsRegisteredWithItsScoreAndPostedSpeeds)
{
    AIActionParams params = {nullptr};
    std::unique_ptr<AIAction> action(AIAction::CreateInstance(UCrc32("AIActionTraffic"), &params));
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->GetScore(), 0.1f);
    const auto *traffic = static_cast<AIActionTraffic *>(action.get());
    EXPECT_FLOAT_EQ(traffic->GetTargetSpeedDefault(), 35.0f * 0.44703f);
    EXPECT_FLOAT_EQ(traffic->GetTargetSpeedHighway(), 55.0f * 0.44703f);
    EXPECT_FALSE(traffic->GetFixedSpeed());
    // Without an owner there is nothing to drive.
    EXPECT_FALSE(action->CanBeAttempted(0.1f));
}

// Three traffic lanes are still an ordinary road; four make a highway.
TEST(AIActionTraffic, PostedSpeedFollowsTheRoadsTrafficLanes)
{
    struct Row
    {
        const char *name;
        int backward, forward;
        float expected; // m/s
    };
    const Row rows[] = {{"two lanes", 1, 1, 35.0f * kMph},
                        {"three lanes", 1, 2, 35.0f * kMph},
                        {"four lanes", 2, 2, 55.0f * kMph}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        AIScenario scenario(StraightMap(Lanes(row.backward, row.forward)));
        ASSERT_TRUE(scenario.IsReady());
        const int car = AddOnLane(scenario, 40.0f);
        ASSERT_GE(car, 0);
        TrafficAction action(SimableOf(scenario, car));
        ASSERT_TRUE(action->CanBeAttempted(0.1f));
        action->BeginAction(0.1f);
        ASSERT_TRUE(scenario.AI(car)->GetDriveToNav()->IsValid());
        EXPECT_EQ(scenario.AI(car)->GetDriveToNav()->GetNavType(), WRoadNav::kTypeTraffic);
        EXPECT_EQ(scenario.AI(car)->GetDriveToNav()->GetLaneType(), WRoadNav::kLaneTraffic);
        // Far faster than the posted speed over a long step: only the posted speed binds.
        EXPECT_FLOAT_EQ(action->ComputeSpeed(100.0f, 1.0f), row.expected);
        // From rest a traffic car gains at most 2 m/s per second.
        EXPECT_FLOAT_EQ(action->ComputeSpeed(0.0f, 0.5f), 1.0f);
    }
}

// On the loop's 30-m turns 0.6 g holds traffic well under 35 mph; a police car's 1.6 g does not
// bind, and a police car is not held to the 2 m/s-per-second gain. A fixed speed ignores the
// curve but a traffic car still gains at most 2 m/s per second.
TEST(AIActionTraffic, CurvesSlowTrafficButNotCopsOrFixedSpeed)
{
    Vexil::System::Init();
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const float onTurn = 100.0f + 0.25f * 3.14159265f * testsupport::LoopLayout::kRadius;
    const int traffic = AddOnLane(*scenario, onTurn, DRIVER_TRAFFIC);
    const int cop = AddOnLane(*scenario, onTurn + 20.0f, DRIVER_COP);
    ASSERT_GE(cop, 0);
    scenario->Step(1);
    for (int car : {traffic, cop})
        SetSpeed(*scenario, car, 12.0f);
    TrafficAction trafficAction(SimableOf(*scenario, traffic));
    TrafficAction copAction(SimableOf(*scenario, cop));
    trafficAction->BeginAction(0.1f);
    copAction->BeginAction(0.1f);
    // Run the navigators a little so that the cookie trail covers the turn.
    for (int i = 0; i < 5; ++i)
    {
        trafficAction->Update(1.0f / 6.0f);
        copAction->Update(1.0f / 6.0f);
    }
    const float posted = 35.0f * kMph;
    const float grip06 = std::sqrt(9.8f * 0.6f * testsupport::LoopLayout::kRadius); // about 13.3 m/s
    const float trafficSpeed = trafficAction->ComputeSpeed(100.0f, 1.0f);
    EXPECT_LT(trafficSpeed, posted - 1.0f);
    EXPECT_GT(trafficSpeed, 0.6f * grip06);
    EXPECT_FLOAT_EQ(copAction->ComputeSpeed(100.0f, 1.0f), posted);
    EXPECT_FLOAT_EQ(copAction->ComputeSpeed(0.0f, 0.5f), posted);

    MSetTrafficSpeed fixed(40.0f, 60.0f, 1);
    fixed.SetID(SimableOf(*scenario, traffic)->GetWorldID());
    fixed.SetPort(UCrc32("AIAction"));
    fixed.Deliver();
    ASSERT_TRUE(trafficAction->GetFixedSpeed());
    EXPECT_FLOAT_EQ(trafficAction->ComputeSpeed(100.0f, 1.0f), 40.0f * kMph);
    // The gain ramps on from the last drive speed, at most one step's gain above the car's speed:
    // a car at rest asks for more than the pedals' 0.5 m/s on its second think.
    struct Gain
    {
        float speed, dT, lastDrive, expected; // m/s, s, m/s, m/s
    };
    const Gain gains[] = {{5.0f, 0.5f, 0.0f, 6.0f},
                          {5.0f, 0.5f, 5.5f, 6.5f},
                          {5.0f, 0.5f, 20.0f, 7.0f},
                          {0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 2.0f / 3.0f}};
    for (const Gain &g : gains)
    {
        scenario->AI(traffic)->SetDriveSpeed(g.lastDrive);
        EXPECT_FLOAT_EQ(trafficAction->ComputeSpeed(g.speed, g.dT), g.expected) << g.speed << " after " << g.lastDrive;
    }
}

// A car off its lane's band (out on the pavement, or run wide of a turn) drives for its lane ahead:
// seen from beside the band its edge at the car would end the look, and the drive point would be
// that edge beside the car. Just off the band its speed comes from the look along the band and the
// arc it drives back on; well off it keeps its own look, slow until it is back. A car on its lane
// drives for its navigator's point either way.
TEST(AIActionTraffic, ACarOffItsLaneDrivesForTheLaneAhead)
{
    enum Speed
    {
        POSTED, // the road's own speed
        SLOWED, // below it
    };
    struct Row
    {
        const char *name;
        float lateral; // m right of the centre line; the outer forward lane is at 5.25
        float heading; // radians to the right of the lane's way
        DriverClass driver;
        bool off;
        Speed speed;
    };
    const Row rows[] = {{"cop on the pavement", 9.0f, 0.0f, DRIVER_COP, true, SLOWED},
                        {"traffic on the pavement", 9.0f, 0.0f, DRIVER_TRAFFIC, true, SLOWED},
                        {"cop just off the lane", 6.5f, 0.0f, DRIVER_COP, true, POSTED},
                        {"cop just off the lane heading away", 6.5f, 0.8f, DRIVER_COP, true, SLOWED},
                        {"cop on its lane", 5.25f, 0.0f, DRIVER_COP, false, POSTED}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        AIScenario scenario(StraightMap(Lanes(2, 2)));
        ASSERT_TRUE(scenario.IsReady());
        const UMath::Vector3 forward{std::sin(row.heading), 0.0f, std::cos(row.heading)};
        const int car = scenario.AddVehicle("AIVehicle", {row.lateral, 1.0f, -40.0f}, forward, row.driver);
        ASSERT_GE(car, 0);
        scenario.Step(1);
        SetSpeed(scenario, car, 8.0f);
        TrafficAction action(SimableOf(scenario, car));
        action->BeginAction(0.1f);
        const WRoadNav *nav = scenario.AI(car)->GetDriveToNav();
        ASSERT_TRUE(nav->IsValid());
        ASSERT_NEAR(nav->GetLaneOffset(), 5.25f, 0.01f);
        action->Update(1.0f / 6.0f);
        EXPECT_EQ(nav->IsOverBandEdge(), row.off);
        const UMath::Vector3 car3 = SimableOf(scenario, car)->GetPosition();
        const UMath::Vector3 &target = scenario.AI(car)->GetDriveTarget();
        // Ahead on the lane, not beside the car.
        EXPECT_GT(target.z - car3.z, 10.0f) << target.x << " " << target.z;
        EXPECT_NEAR(target.x, 5.25f, 1.0f);
        const float speed = action->ComputeSpeed(8.0f, 1.0f / 6.0f);
        if (row.speed == POSTED)
            EXPECT_FLOAT_EQ(speed, 55.0f * kMph);
        else
            EXPECT_LT(speed, 55.0f * kMph - 1.0f);
    }
}

// Begun at rest, the drive point goes 30 m up the road. The car announces to the avoidance grid
// a look of 10 m, 20 m more by 25 m/s and no more beyond, one step's travel and its own radius.
TEST(AIActionTraffic, TheLookAheadGrowsWithSpeedUpToTwentyFiveMetresASecond)
{
    AIScenario scenario(StraightMap(Lanes(1, 1)));
    ASSERT_TRUE(scenario.IsReady());
    const int car = AddOnLane(scenario, 40.0f);
    ASSERT_GE(car, 0);
    TrafficAction action(SimableOf(scenario, car));
    action->BeginAction(0.1f);
    auto *ai = dynamic_cast<AIVehicle *>(scenario.AI(car));
    ASSERT_NE(ai, nullptr);
    const IRigidBody *body = SimableOf(scenario, car)->GetRigidBody();
    EXPECT_NEAR(ai->GetDriveToNav()->GetPosition().z - body->GetPosition().z, 30.0f, 0.5f);
    // A second-long step at 30 m/s looks further than the two seconds the grid asks for.
    const struct
    {
        float v, dT, weight;
    } rows[] = {{5.0f, 0.1f, 0.2f}, {10.0f, 0.1f, 0.4f}, {30.0f, 1.0f, 1.0f}};
    for (const auto &row : rows)
    {
        SetSpeed(scenario, car, row.v);
        action->Update(row.dT);
        UMath::Vector3 position;
        float sweep = 0.0f;
        ASSERT_TRUE(ai->OnUpdateAvoidable(position, sweep));
        EXPECT_FLOAT_EQ(sweep, 10.0f + 20.0f * row.weight + row.v * row.dT + body->GetRadius()) << row.v;
    }
}

TEST(AIActionTraffic, SetSpeedMessageChangesOnlyTheAddressedCar)
{
    Vexil::System::Init();
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const int a = scenario->AddVehicle("AIVehicle", 20.0f);
    const int b = scenario->AddVehicle("AIVehicle", 60.0f);
    ASSERT_GE(b, 0);
    TrafficAction first(SimableOf(*scenario, a));
    TrafficAction second(SimableOf(*scenario, b));
    ASSERT_NE(SimableOf(*scenario, a)->GetWorldID(), SimableOf(*scenario, b)->GetWorldID());

    MSetTrafficSpeed message(20.0f, 45.0f, 0);
    message.SetID(SimableOf(*scenario, b)->GetWorldID());
    message.Post(UCrc32("AIAction"));
    scenario->Step(1); // the queue drains after the step

    EXPECT_FLOAT_EQ(first->GetTargetSpeedDefault(), 35.0f * kMph);
    EXPECT_FLOAT_EQ(first->GetTargetSpeedHighway(), 55.0f * kMph);
    EXPECT_FLOAT_EQ(second->GetTargetSpeedDefault(), 20.0f * kMph);
    EXPECT_FLOAT_EQ(second->GetTargetSpeedHighway(), 45.0f * kMph);
    EXPECT_FALSE(second->GetFixedSpeed());
}

// Up to 2000 kg the table is read at the car's speed; heavier cars read it further on, and a
// tractor counts twice its mass.
TEST(AIActionTraffic, StoppingDistanceGrowsWithMassPast2000Kg)
{
    struct Row
    {
        float mass; // kg
        bool tractor;
        float scale; // of the speed the table is read at
    };
    const Row rows[] = {{1000.0f, false, 1.0f}, {2000.0f, false, 1.0f}, {3000.0f, false, 1.5f},
                        {1000.0f, true, 1.0f},  {1500.0f, true, 1.5f},  {4000.0f, false, 2.0f}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.mass << " kg" << (row.tractor ? " tractor" : ""));
        for (float speed : {0.0f, 10.0f, 20.0f})
            EXPECT_FLOAT_EQ(AIActionTraffic::StoppingDistance(speed, row.mass, row.tractor),
                            aAIStoppingDistTable.GetValue(speed * row.scale));
    }
    EXPECT_LT(AIActionTraffic::StoppingDistance(20.0f, 1000.0f, false),
              AIActionTraffic::StoppingDistance(20.0f, 3000.0f, false));
}

// Who hit the car decides: police, players and racers cause accidents, traffic does not; a police
// car never has one; once an accident is over, slow bumps are ignored and a fast one starts anew.
TEST(AIActionTraffic, AccidentsComeFromPlayersCopsAndRacersOnly)
{
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const int car = scenario->AddVehicle("AIVehicle", 20.0f, DRIVER_TRAFFIC);
    const int traffic = scenario->AddVehicle("AIVehicle", 40.0f, DRIVER_TRAFFIC);
    const int player = scenario->AddVehicle("AIVehicle", 60.0f, DRIVER_HUMAN);
    const int racer = scenario->AddVehicle("AIVehicle", 80.0f, DRIVER_RACER);
    const int cop = scenario->AddVehicle("AIVehicle", 100.0f, DRIVER_COP);
    ASSERT_GE(cop, 0);
    scenario->Step(1);
    TrafficAction action(SimableOf(*scenario, car));
    TrafficAction copAction(SimableOf(*scenario, cop));
    action->BeginAction(0.1f);

    action->OnCollision(Contact(*scenario, car, traffic));
    EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_NONE);
    copAction->OnCollision(Contact(*scenario, cop, player));
    EXPECT_EQ(copAction->GetAccident(), AIActionTraffic::ACCIDENT_NONE);

    for (int other : {player, racer, cop})
    {
        SCOPED_TRACE(other);
        action->BeginAction(0.1f);
        // Either order of the bodies in the contact.
        action->OnCollision(Contact(*scenario, other, car));
        EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_INPROGRESS);
        EXPECT_FLOAT_EQ(action->GetAccidentTimer(), 3.0f);
    }

    // Three updates in progress, then over: the car lets go of the pedals and steers full lock,
    // then brakes.
    IInput *input = nullptr;
    ASSERT_TRUE(SimableOf(*scenario, car)->QueryInterface(&input));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_INPROGRESS);
        action->Update(0.1f);
        EXPECT_FLOAT_EQ(input->GetControls().fGas, 0.0f);
        EXPECT_FLOAT_EQ(input->GetControls().fBrake, 0.0f);
        EXPECT_FLOAT_EQ(input->GetControls().fSteering, 1.0f);
    }
    EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_OVER);
    EXPECT_FLOAT_EQ(action->GetAccidentTimer(), 0.0f);
    action->Update(0.1f);
    EXPECT_FLOAT_EQ(input->GetControls().fBrake, 1.0f);
    EXPECT_EQ(scenario->AI(car)->GetDriveFlags(), 0u) << "the accident drives the input itself";

    // A standing player's car nudging it changes nothing; one hitting at 10 m/s starts anew.
    action->OnCollision(Contact(*scenario, player, car));
    EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_OVER);
    SetSpeed(*scenario, player, 10.0f);
    scenario->Step(1);
    ASSERT_GT(scenario->Vehicle(player)->GetAbsoluteSpeed(), 5.0f * kMph);
    action->OnCollision(Contact(*scenario, player, car));
    EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_INPROGRESS);

    // A new start clears it, and the car drives again.
    action->BeginAction(0.1f);
    EXPECT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_NONE);
    scenario->AI(car)->ClearDriveFlags();
    action->Update(0.1f);
    EXPECT_EQ(scenario->AI(car)->GetDriveFlags(), 3u);
}

// A car at 12 m/s behind a slower one on its lane closes on it no faster than that car moves once
// the gap between them, less two of its own radii, is inside its stopping distance, and ever
// slower as the gap shrinks; a parked car ahead stops it. Further back it keeps its speed, and a
// faster car cutting in from behind it does not hold it back.
TEST(AIActionTraffic, TrafficBehindAMovingCarSlowsToItsSpeedByTheGapLeft)
{
    struct Row
    {
        const char *name;
        float ahead;   // m from the car to the other, along the road
        float lateral; // m of the other right of the centre line; the car's lane is at 1.75
        float speed;   // m/s of the other
        bool fromBehind, slowed;
    };
    const Row rows[] = {{"just behind", 10.0f, 1.75f, 4.0f, false, true},
                        {"closing", 14.0f, 1.75f, 4.0f, false, true},
                        {"parked ahead", 14.0f, 1.75f, 0.0f, false, true},
                        {"beyond the stopping distance", 18.0f, 1.75f, 4.0f, false, false},
                        {"cutting in from behind", -4.0f, 3.6f, 16.0f, true, false}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        AIScenario scenario(StraightMap(Lanes(0, 2)));
        ASSERT_TRUE(scenario.IsReady());
        const int car = AddOnLane(scenario, 40.0f);
        const int other = scenario.AddVehicle("AIVehicle", {row.lateral, 1.0f, -40.0f + row.ahead},
                                              {0.0f, 0.0f, 1.0f}, DRIVER_TRAFFIC);
        ASSERT_GE(other, 0);
        scenario.Step(1);
        SetSpeed(scenario, car, 12.0f);
        SetSpeed(scenario, other, row.speed);
        TrafficAction action(SimableOf(scenario, car));
        action->BeginAction(0.1f);
        action->Update(1.0f / 6.0f); // announces its look to the avoidance grid
        scenario.AI(other)->SetAvoidableRadius(5.0f);
        AIAvoidable::UpdateAllAvoidables(0.25f);
        action->Update(1.0f / 6.0f);
        const WRoadNav *nav = scenario.AI(car)->GetDriveToNav();
        ASSERT_NE(nav->IsOccludedByAvoidable(), 0);
        ASSERT_EQ(nav->IsOccludedFromBehind(), row.fromBehind);
        const float speed = action->ComputeSpeed(12.0f, 1.0f);
        if (!row.slowed)
        {
            EXPECT_GT(speed, 12.0f);
            continue;
        }
        ASSERT_FLOAT_EQ(nav->GetOccludingTrailSpeed(), row.speed);
        const IRigidBody *body = SimableOf(scenario, car)->GetRigidBody();
        const float gap = std::sqrt(VU0_v3distancesquare(nav->GetApexPosition(), body->GetPosition())) -
                          2.0f * body->GetRadius();
        const float stop = AIActionTraffic::StoppingDistance(12.0f, body->GetMass(), false);
        ASSERT_LT(gap, stop);
        // Never faster than the car goes now.
        EXPECT_NEAR(speed, row.speed * std::max(gap, 0.0f) / stop, 1e-4f);
    }
}

// A navigator holding an occlusion as the avoidance left it.
struct OccludedNav : WRoadNav
{
    OccludedNav(const UMath::Vector3 &apex, float trailSpeed, int side, bool fromBehind)
    {
        bCookieTrail = true;
        nAvoidableOcclusion = side;
        bOccludedFromBehind = fromBehind;
        fApexPosition = apex;
        fOccludingTrailSpeed = trailSpeed;
    }
};

// Behind an occluder the speed follows its speed by the gap left of the stopping distance, never
// above the limit nor above the car's own speed; an occlusion from behind or none holds nothing back.
TEST(AIActionTraffic, SpeedBehindAnOccluderIsCappedByTheLimitAndTheCarsSpeed)
{
    AIScenario scenario(StraightMap(Lanes(1, 1)));
    ASSERT_TRUE(scenario.IsReady());
    const int car = AddOnLane(scenario, 40.0f);
    ASSERT_GE(car, 0);
    const IRigidBody &body = *SimableOf(scenario, car)->GetRigidBody();
    const float stop = AIActionTraffic::StoppingDistance(10.0f, body.GetMass(), false);
    const float half = 0.5f * stop + 2.0f * body.GetRadius(); // apex metres ahead: half the stop left
    struct Row
    {
        const char *name;
        float ahead, trailSpeed;
        int side;
        bool fromBehind;
        float limit, expected;
    };
    const Row rows[] = {{"slow car ahead", half, 8.0f, 1, false, 30.0f, 4.0f},
                        {"fast car ahead", half, 40.0f, -1, false, 30.0f, 10.0f},
                        {"under a low limit", half, 40.0f, 1, false, 6.0f, 6.0f},
                        {"inside two radii", body.GetRadius(), 8.0f, 1, false, 30.0f, 0.0f},
                        {"beyond the stop", stop + 2.0f * body.GetRadius() + 1.0f, 8.0f, 1, false, 30.0f, 30.0f},
                        {"from behind", half, 8.0f, 1, true, 30.0f, 30.0f},
                        {"no avoidable", half, 8.0f, 0, false, 30.0f, 30.0f}};
    for (const Row &row : rows)
    {
        const UMath::Vector3 &p = body.GetPosition();
        const OccludedNav nav({p.x, p.y, p.z + row.ahead}, row.trailSpeed, row.side, row.fromBehind);
        EXPECT_NEAR(AIActionTraffic::SpeedBehindOccluder(nav, body, 10.0f, row.limit, false), row.expected, 1e-3f)
            << row.name;
    }
}

// A police car just off its lane's band turned away from the lane ahead: with its drive point
// behind it, the curve it asks for is the tightest arc through that point (twice over the
// distance, for the arc that turns it round), whatever the point's distance to the side. A car
// turned only part way still has its drive point ahead, and a gentler arc.
TEST(AIActionTraffic, ACarTurnedAwayFromItsDrivePointTakesTheTightestArcThroughIt)
{
    struct Row
    {
        const char *name;
        float heading; // radians to the right of the lane's way
        bool behind;   // the drive point behind the car
    };
    const Row rows[] = {{"turned part way", 0.8f, false}, {"turned past square", 2.0f, true}, {"turned round", 3.14159265f, true}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        AIScenario scenario(StraightMap(Lanes(2, 2)));
        ASSERT_TRUE(scenario.IsReady());
        const int car = scenario.AddVehicle("AIVehicle", {6.5f, 1.0f, -40.0f}, {0.0f, 0.0f, 1.0f}, DRIVER_COP);
        ASSERT_GE(car, 0);
        scenario.Step(1);
        SetSpeed(scenario, car, 8.0f);
        TrafficAction action(SimableOf(scenario, car));
        action->BeginAction(0.1f); // on the lane ahead
        IRigidBody *body = SimableOf(scenario, car)->GetRigidBody();
        UMath::Matrix4 turned = UMath::Matrix4::kIdentity;
        turned.v0 = {std::cos(row.heading), 0.0f, -std::sin(row.heading), 0.0f};
        turned.v2 = {std::sin(row.heading), 0.0f, std::cos(row.heading), 0.0f};
        body->SetOrientation(turned);
        action->Update(1.0f / 6.0f);
        const WRoadNav *nav = scenario.AI(car)->GetDriveToNav();
        ASSERT_TRUE(nav->IsOverBandEdge());
        ASSERT_FALSE(nav->IsWellOffBand());
        const UMath::Vector3 p = body->GetPosition();
        const UMath::Vector3 &target = scenario.AI(car)->GetDriveTarget();
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        const float dx = target.x - p.x, dz = target.z - p.z;
        ASSERT_EQ(forward.x * dx + forward.z * dz < 0.0f, row.behind);
        const float tightest =
            GetSpeedLimitForCurvature(AIActionTraffic::kCopGrip, 2.0f / std::sqrt(dx * dx + dz * dz), 55.0f * kMph);
        const float speed = action->ComputeSpeed(8.0f, 1.0f / 6.0f);
        if (row.behind)
            EXPECT_FLOAT_EQ(speed, tightest);
        else
            EXPECT_GT(speed, tightest + 1.0f);
    }
}

// While an accident runs the drive point stays where it was however fast the car goes; a car whose
// navigator has lost the road is asked to stand, its drive target left where it was.
TEST(AIActionTraffic, AnAccidentOrALostRoadHoldsTheDrivePoint)
{
    AIScenario scenario(StraightMap(Lanes(1, 1)));
    ASSERT_TRUE(scenario.IsReady());
    const int car = AddOnLane(scenario, 40.0f);
    const int player = AddOnLane(scenario, 50.0f, DRIVER_HUMAN);
    ASSERT_GE(player, 0);
    scenario.Step(1);
    TrafficAction action(SimableOf(scenario, car));
    action->BeginAction(0.1f);
    WRoadNav *nav = scenario.AI(car)->GetDriveToNav();
    const float ahead = nav->GetPosition().z;
    SetSpeed(scenario, car, 25.0f); // a look of 35 m and more: past the drive point
    action->OnCollision(Contact(scenario, player, car));
    ASSERT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_INPROGRESS);
    for (int i = 0; i < 4; ++i)
    {
        action->Update(0.1f);
        EXPECT_FLOAT_EQ(nav->GetPosition().z, ahead) << i;
    }
    ASSERT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_OVER);

    action->BeginAction(0.1f);
    action->Update(0.1f);
    const UMath::Vector3 target = scenario.AI(car)->GetDriveTarget();
    ASSERT_GT(scenario.AI(car)->GetDriveSpeed(), 0.0f);
    nav->Reset();
    ASSERT_FALSE(nav->IsValid());
    action->Update(0.1f);
    EXPECT_FLOAT_EQ(scenario.AI(car)->GetDriveSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(scenario.AI(car)->GetDriveTarget().z, target.z);
}

// A car steering round a parked car ahead aims beside it; once an accident starts it aims at its
// navigator's own point again.
TEST(AIActionTraffic, AnAccidentDropsTheAimBesideACarInTheWay)
{
    AIScenario scenario(StraightMap(Lanes(0, 2)));
    ASSERT_TRUE(scenario.IsReady());
    const int car = AddOnLane(scenario, 40.0f);
    const int parked = scenario.AddVehicle("AIVehicle", {1.75f, 1.0f, -26.0f}, {0.0f, 0.0f, 1.0f}, DRIVER_TRAFFIC);
    const int player = AddOnLane(scenario, 10.0f, DRIVER_HUMAN);
    ASSERT_GE(parked, 0);
    ASSERT_GE(player, 0);
    scenario.Step(1);
    SetSpeed(scenario, car, 12.0f);
    SetSpeed(scenario, parked, 0.0f);
    TrafficAction action(SimableOf(scenario, car));
    action->BeginAction(0.1f);
    action->Update(1.0f / 6.0f);
    scenario.AI(parked)->SetAvoidableRadius(5.0f);
    AIAvoidable::UpdateAllAvoidables(0.25f);
    action->Update(1.0f / 6.0f);
    const WRoadNav *nav = scenario.AI(car)->GetDriveToNav();
    ASSERT_NE(nav->IsOccludedByAvoidable(), 0);
    const UMath::Vector3 beside = nav->GetOccludedPosition();
    ASSERT_GT(std::fabs(beside.x - nav->GetPosition().x), 0.2f);
    EXPECT_FLOAT_EQ(scenario.AI(car)->GetDriveTarget().x, beside.x);

    action->OnCollision(Contact(scenario, player, car));
    ASSERT_EQ(action->GetAccident(), AIActionTraffic::ACCIDENT_INPROGRESS);
    action->Update(0.1f);
    ASSERT_TRUE(nav->IsOccluded());
    EXPECT_FLOAT_EQ(scenario.AI(car)->GetDriveTarget().x, nav->GetPosition().x);
    EXPECT_FLOAT_EQ(scenario.AI(car)->GetDriveTarget().z, nav->GetPosition().z);
}

// Only a bump within 80 m of the camera starts an accident: farther off the car drives on.
TEST(AIActionTraffic, OnlyABumpNearTheCameraStartsAnAccident)
{
    testsupport::ViewTableState views;
    views.Save();
    eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
    CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    {
        std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
        ASSERT_TRUE(scenario->IsReady());
        const int car = scenario->AddVehicle("AIVehicle", 20.0f, DRIVER_TRAFFIC);
        const int player = scenario->AddVehicle("AIVehicle", 30.0f, DRIVER_HUMAN);
        ASSERT_GE(player, 0);
        TrafficAction action(SimableOf(*scenario, car));
        const UMath::Vector3 at = Contact(*scenario, player, car).position;
        for (float away : {79.0f, 81.0f})
        {
            SCOPED_TRACE(away);
            // Render axes: (x, y, z) of the world is (z, -x, y).
            *Player1Camera.GetPosition() = bVector3(at.z, -(at.x + away), at.y);
            scenario->Step(1); // the simulation reads the camera
            ASSERT_NEAR(Sim::DistanceToCamera(at), away, 0.5f);
            action->BeginAction(0.1f);
            action->OnCollision(Contact(*scenario, player, car));
            EXPECT_EQ(action->GetAccident(),
                      away < 80.0f ? AIActionTraffic::ACCIDENT_INPROGRESS : AIActionTraffic::ACCIDENT_NONE);
        }
    }
    views.Restore();
}

namespace
{
// A pursuit the car takes part in, its perpetrator in sight or not.
class Pursuit : public testsupport::AttachablePursuitFake
{
  public:
    Pursuit() { attaches = true; }
    bool IsPerpInSight() const override { return inSight; }
    bool inSight = false;
};
} // namespace

// A car out on the road in a pursuit whose perpetrator is out of sight cruises at the "default"
// pursuit level's search speeds; with the perpetrator in sight, or before it was ever spawned, it
// keeps the posted speeds.
TEST(AIActionTraffic, APursuitOutOfSightBeginsAtTheSearchSpeeds)
{
    const Attrib::Gen::pursuitlevels level(Attrib::StringToKey("default"));
    const float city = level.SearchModeCityMPH() * kMph, highway = level.SearchModeHwyMPH() * kMph;
    ASSERT_NE(city, 35.0f * kMph);
    struct Row
    {
        const char *name;
        bool spawned, inSight, search;
    };
    const Row rows[] = {{"out of sight", true, false, true},
                        {"in sight", true, true, false},
                        {"never spawned", false, false, false}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
        ASSERT_TRUE(scenario->IsReady());
        const int car = scenario->AddVehicle("AIVehicleTraffic", 20.0f);
        ASSERT_GE(car, 0);
        auto *ai = dynamic_cast<AIVehicle *>(scenario->AI(car));
        ASSERT_NE(ai, nullptr);
        if (row.spawned)
            ai->Update(0.5f);
        ASSERT_EQ(ai->GetLastSpawnTime() > 0.0f, row.spawned);
        Pursuit pursuit;
        pursuit.inSight = row.inSight;
        ai->OnOwnerAttached(&pursuit);
        ASSERT_EQ(ai->GetPursuit(), static_cast<IPursuit *>(&pursuit));
        TrafficAction action(SimableOf(*scenario, car));
        action->BeginAction(0.1f);
        EXPECT_FLOAT_EQ(action->GetTargetSpeedDefault(), row.search ? city : 35.0f * kMph);
        EXPECT_FLOAT_EQ(action->GetTargetSpeedHighway(), row.search ? highway : 55.0f * kMph);
        ai->OnOwnerDetached(&pursuit);
    }
}
