// The AI scenarios: each map loads with its ground and roads, a car stands on it, the simulation
// runs the AI and manager tasks in the game's order, and navigators find the loop's lanes, the
// junction's decisions and traffic lanes, the chase route's race flags and barriers; then an AI
// car laps the loop in emulated driving and is handed back to the full simulation, twice alike.
#include "support/ai_scenario.h"

#include "ai/ai_action.h"
#include "ai/ai_goal.h"
#include "ai/ai_vehicle.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rb_vehicle.h"
#include "sim/sim_test_objects.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wcollision_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ai_scenario_test
{

namespace
{
using testsupport::AIScenario;
using testsupport::ChaseLayout;
using testsupport::JunctionLayout;
using testsupport::LoopLayout;

UMath::Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kSouth = {0.0f, 0.0f, -1.0f};
const UMath::Vector3 kEast = {1.0f, 0.0f, 0.0f};

// The point s metres along the route, offset metres to the right of its driving direction.
UMath::Vector3 BesideRoute(const testsupport::ScenarioRoute &route, float s, float offset)
{
    const UMath::Vector3 p = route.PointAt(s), d = route.HeadingAt(s);
    return {p.x + d.z * offset, p.y, p.z - d.x * offset};
}

struct MapRow
{
    const char *name;
    std::function<std::unique_ptr<AIScenario>()> make;
    unsigned int segments;
    float routeLength; // m, about
};

const MapRow kMaps[] = {
    {"loop", [] { return AIScenario::Loop(); }, 6, 200.0f + 2.0f * 3.14159265f * LoopLayout::kRadius},
    {"junction", [] { return AIScenario::Junction(); }, 10, 2.0f * JunctionLayout::kArm},
    {"chase", [] { return AIScenario::ChaseRoute(); }, 7, 200.0f + 160.0f + 200.0f + 3.14159265f * 40.0f},
};
} // namespace

TEST(AIScenarioWorld, EveryMapLoadsAndACarStandsOnItsRoute)
{
    for (const MapRow &row : kMaps)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<AIScenario> scenario = row.make();
        ASSERT_TRUE(scenario->IsReady());
        EXPECT_EQ(WRoadNetwork::GetNumSegments(), row.segments);
        const testsupport::ScenarioRoute &route = scenario->Map().route;
        EXPECT_NEAR(route.Length(), row.routeLength, 1.0f);
        const int car = scenario->AddVehicle("AIVehicle", 20.0f);
        ASSERT_EQ(car, 0);
        PVehicle *vehicle = scenario->Vehicle(car);
        ASSERT_NE(vehicle, nullptr);
        scenario->Step(60);
        ASSERT_EQ(scenario->Track(car).size(), 60u);
        const testsupport::ScenarioSample &last = scenario->Track(car).back();
        EXPECT_FALSE(vehicle->IsOffWorld());
        EXPECT_EQ(last.mode, PHYSICS_MODE_SIMULATED);
        EXPECT_LT(route.OffsetOf(last.position), 1.0f);
        EXPECT_LT(std::fabs(route.Travelled(scenario->Positions(car))), 0.5f); // no driver: it stays
        EXPECT_GT(last.position.y, 0.0f);                                      // resting on the ground at y 0
        EXPECT_LT(last.position.y, 1.5f);
        EXPECT_GT(last.forward.x * route.HeadingAt(20.0f).x + last.forward.z * route.HeadingAt(20.0f).z, 0.99f);
        const Behavior *ai = vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_AI));
        ASSERT_NE(ai, nullptr);
        EXPECT_TRUE(ai->GetSignature() == UCrc32("AIVehicle"));
        EXPECT_NE(scenario->AI(car), nullptr);

        // A second car beside the road has a track of its own from its first step; a car that
        // is killed leaves the harness and its track stops.
        UMath::Vector3 beside = BesideRoute(route, 40.0f, 15.0f);
        beside.y += 1.0f;
        const int other = scenario->AddVehicle("AIVehicle", beside, route.HeadingAt(40.0f));
        ASSERT_EQ(other, 1);
        scenario->Step(1);
        EXPECT_EQ(scenario->Track(other).size(), 1u);
        vehicle->Kill();
        scenario->Step(2);
        EXPECT_EQ(scenario->Vehicle(car), nullptr);
        EXPECT_EQ(scenario->AI(car), nullptr);
        EXPECT_EQ(scenario->Track(car).size(), 61u); // gone within the step after the kill
        EXPECT_EQ(scenario->Track(other).size(), 3u);
        EXPECT_EQ(scenario->Steps(), 63);
    }
}

TEST(AIScenarioWorld, TheSystemCollectionRunsTheAITasksInTheGameOrder)
{
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const char *const names[] = {"WorldUpdate",      "AITrafficManager", "AICopManager", "AIPursuit",
                                 "AvoidableManager", "AIVehicle",        "Physics"};
    std::vector<simtest::Run> runs;
    std::vector<std::unique_ptr<simtest::Recorder>> recorders;
    // Added in reverse, so that only the schedule's order can put them right.
    for (int i = 6; i >= 0; --i)
    {
        recorders.push_back(std::make_unique<simtest::Recorder>(runs, names[i]));
        EXPECT_NE(recorders.back()->Add(names[i]), nullptr) << names[i];
    }
    scenario->Step(1);
    ASSERT_EQ(runs.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(runs[i].label, names[i]);
}

TEST(AIScenarioLoop, NavigatorsFollowTheClosedRingInEitherLane)
{
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
    ASSERT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    const float length = route.Length();
    for (int i = 0; i < LoopLayout::kSegments; ++i)
    {
        SCOPED_TRACE(i);
        // The middle of each segment, by its share of the route.
        float s = 0.0f;
        for (int k = 0; k < i; ++k)
            s += k == 0 || k == 3 ? 2.0f * LoopLayout::kHalfLength : 0.5f * 3.14159265f * LoopLayout::kRadius;
        s += (i == 0 || i == 3 ? LoopLayout::kHalfLength : 0.25f * 3.14159265f * LoopLayout::kRadius);
        for (float side : {1.0f, -1.0f})
        {
            WRoadNav nav;
            nav.SetLaneType(WRoadNav::kLaneTraffic);
            const UMath::Vector3 d = route.HeadingAt(s);
            nav.InitAtPoint(BesideRoute(route, s, side * 0.5f * LoopLayout::kLaneWidth), V(d.x * side, 0, d.z * side),
                            false, 1.0f);
            ASSERT_TRUE(nav.IsValid());
            EXPECT_EQ(nav.GetSegmentInd(), i);
            // Every segment is drawn the way the route runs: the right lane heads for node 1.
            EXPECT_EQ(nav.GetNodeInd(), side > 0.0f ? 1 : 0);
            EXPECT_NEAR(nav.GetLaneOffset(), 0.5f * LoopLayout::kLaneWidth, 0.1f);
        }
    }
    // Once round the ring comes back to the first segment, through every other in order.
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(BesideRoute(route, 10.0f, 0.5f * LoopLayout::kLaneWidth), route.HeadingAt(10.0f), false, 1.0f);
    ASSERT_TRUE(nav.IsValid());
    std::vector<UMath::Vector3> lap = {nav.GetPosition()};
    std::vector<int> visited = {nav.GetSegmentInd()};
    for (int step = 0; step < 100; ++step)
    {
        nav.IncNavPosition(length / 100.0f, V(0, 0, 0), 20.0f);
        lap.push_back(nav.GetPosition());
        if (nav.GetSegmentInd() != visited.back())
            visited.push_back(nav.GetSegmentInd());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(nav.GetNodeInd(), 1);
    // The navigator measures a segment by its chord, so it gains a little on each turn.
    EXPECT_NEAR(route.Travelled(lap), length, 0.1f * length);
}

TEST(AIScenarioJunction, DecisionSegmentsJoinTheArmsAndTheArmsHaveTwoTrafficLanesEachWay)
{
    std::unique_ptr<AIScenario> scenario = AIScenario::Junction();
    ASSERT_TRUE(scenario->IsReady());
    for (int i = 0; i < JunctionLayout::kArms + JunctionLayout::kDecisions; ++i)
        EXPECT_EQ(WRoadNetwork::GetSegment(i).IsDecision(), i >= JunctionLayout::kArms) << i;

    // At the centre: the north-south crossing, or an arm under the decision filter.
    WRoadNav centre;
    centre.InitAtPoint(V(0, 0, 0), kNorth, false, 1.0f);
    ASSERT_TRUE(centre.IsValid());
    EXPECT_EQ(centre.GetSegmentInd(), JunctionLayout::kNorthSouth);
    WRoadNav filtered;
    filtered.SetDecisionFilter(true);
    filtered.InitAtPoint(V(0, 0, 0), kNorth, false, 1.0f);
    ASSERT_TRUE(filtered.IsValid());
    EXPECT_FALSE(WRoadNetwork::GetSegment(filtered.GetSegmentInd()).IsDecision());

    // Northbound on the south arm: straight on crosses to the north arm; heading east turns onto
    // the east arm; both over a decision segment.
    struct Turn
    {
        const char *name;
        UMath::Vector3 direction;
        int crossing;
        int arm;
    };
    const Turn turns[] = {{"straight on", kNorth, JunctionLayout::kNorthSouth, 0}, {"right", kEast, 7, 1}};
    for (const Turn &turn : turns)
    {
        SCOPED_TRACE(turn.name);
        WRoadNav nav;
        nav.SetNavType(WRoadNav::kTypeDirection);
        nav.InitAtPoint(V(1.75f, 0, -40), kNorth, false, 1.0f);
        ASSERT_TRUE(nav.IsValid());
        ASSERT_EQ(nav.GetSegmentInd(), 2);
        std::vector<int> visited = {nav.GetSegmentInd()};
        for (int step = 0; step < 60; ++step)
        {
            nav.IncNavPosition(1.0f, turn.direction, 10.0f);
            if (nav.GetSegmentInd() != visited.back())
                visited.push_back(nav.GetSegmentInd());
        }
        EXPECT_EQ(visited, (std::vector<int>{2, turn.crossing, turn.arm}));
    }

    // Two forward traffic lanes on an arm: one step out to the kerb lane, none beyond it.
    WRoadNav lanes;
    lanes.SetLaneType(WRoadNav::kLaneTraffic);
    lanes.InitAtSegment(0, 2, 0.5f); // the inner forward lane of the north arm
    ASSERT_TRUE(lanes.IsValid());
    EXPECT_EQ(lanes.GetNodeInd(), 1);
    EXPECT_NEAR(lanes.GetLaneOffset(), 0.5f * JunctionLayout::kLaneWidth, 0.01f);
    EXPECT_TRUE(lanes.IncLane(1));
    EXPECT_NEAR(lanes.GetToLaneOffset(), 1.5f * JunctionLayout::kLaneWidth, 0.01f);
    WRoadNav kerb;
    kerb.SetLaneType(WRoadNav::kLaneTraffic);
    kerb.InitAtSegment(0, 3, 0.5f);
    EXPECT_FALSE(kerb.IncLane(1));
    WRoadNav back;
    back.SetLaneType(WRoadNav::kLaneTraffic);
    back.InitAtSegment(0, 1, 0.5f); // a backward lane: heading for the crossing
    EXPECT_EQ(back.GetNodeInd(), 0);
}

TEST(AIScenarioChase, TheRouteIsAOneWayRaceRouteLinedWithBarriers)
{
    std::unique_ptr<AIScenario> scenario = AIScenario::ChaseRoute();
    ASSERT_TRUE(scenario->IsReady());
    EXPECT_TRUE(WRoadNetwork::IsRaceFilterValid());
    for (int i = 0; i < ChaseLayout::kRouteSegments; ++i)
    {
        const WRoadSegment &s = WRoadNetwork::GetSegment(i);
        EXPECT_TRUE(s.IsInRace() && s.RaceRouteForward() && s.IsOneWay()) << i;
        EXPECT_FALSE(s.CrossesBarrier()) << i;
    }
    const WRoadSegment &side = WRoadNetwork::GetSegment(ChaseLayout::kSideStreet);
    EXPECT_FALSE(side.IsInRace() || side.IsOneWay());
    EXPECT_TRUE(side.CrossesBarrier()); // the track barrier along the lined stretch

    // Next to the side street only the race filter keeps a navigator on the route, and it always
    // takes the route's direction.
    WRoadNav free;
    free.InitAtPoint(V(6, 0, 101), kEast, false, 1.0f);
    ASSERT_TRUE(free.IsValid());
    EXPECT_EQ(free.GetSegmentInd(), ChaseLayout::kSideStreet);
    WRoadNav racer;
    racer.SetRaceFilter(true);
    racer.InitAtPoint(V(6, 0, 101), kSouth, false, 1.0f);
    ASSERT_TRUE(racer.IsValid());
    EXPECT_LT(racer.GetSegmentInd(), 2);
    EXPECT_EQ(racer.GetNodeInd(), 1);

    // The walls: a sideways line from the road meets one only along the lined stretch.
    struct Probe
    {
        float z;
        bool hit;
    };
    for (const Probe &probe : {Probe{100.0f, true}, Probe{20.0f, false}, Probe{180.0f, false}})
    {
        SCOPED_TRACE(probe.z);
        const UMath::Vector4 line[2] = {{0.0f, 1.0f, probe.z, 1.0f}, {20.0f, 1.0f, probe.z, 1.0f}};
        WCollisionMgr::WorldCollisionInfo info;
        EXPECT_EQ(WCollisionMgr().CheckHitWorld(line, info, WCollisionMgr::kHit_Barriers), probe.hit);
        if (probe.hit)
        {
            EXPECT_EQ(info.fType, WCollisionMgr::WorldCollisionInfo::kBarrier);
            EXPECT_NEAR(info.fCollidePt.x, ChaseLayout::kWallX, 0.05f);
        }
    }
}

// The scenario: an AI car in emulated driving laps the loop, led by a test action, and is handed
// back to the full simulation.
namespace
{
constexpr float kDriveSpeed = 20.0f; // m/s the test action asks for
constexpr float kLookAhead = 8.0f;   // m along the route ahead of the car

// The route the test action drives along, while a run lasts.
const testsupport::ScenarioRoute *gDriveRoute = nullptr;

class ScenarioDriveAction : public AIAction
{
  public:
    explicit ScenarioDriveAction(AIActionParams *params) : AIAction(params, 1.0f) {}
    static AIAction *Construct(AIActionParams *params) { return new ScenarioDriveAction(params); }

    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &) override {}
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override
    {
        if (GetAI() == nullptr || gDriveRoute == nullptr)
            return;
        const float s = gDriveRoute->DistanceOf(GetOwner()->GetPosition());
        GetAI()->SetDriveTarget(gDriveRoute->PointAt(s + kLookAhead));
        GetAI()->SetDriveSpeed(kDriveSpeed);
        GetAI()->DoDriving(AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake);
    }
};

class ScenarioDriveGoal : public AIGoal
{
  public:
    explicit ScenarioDriveGoal(ISimable *owner) : AIGoal(owner)
    {
        AddAction("AIActionScenarioDrive");
        ChooseAction(0.0f);
    }
    static AIGoal *Construct(ISimable *owner) { return new ScenarioDriveGoal(owner); }
};

// A plain AI driver that runs its goal on every think, as the concrete drivers do.
class ScenarioAIVehicle : public AIVehicle
{
  public:
    explicit ScenarioAIVehicle(const BehaviorParams &params) : AIVehicle(params, 1.0f, 0.0f, Sim::TASK_FRAME_FIXED) {}
    static Behavior *Construct(const BehaviorParams &params) { return new ScenarioAIVehicle(params); }

    void Update(float dT) override
    {
        AIVehicle::Update(dT);
        if (GetGoal() != nullptr)
            GetGoal()->Update(dT);
    }
};

Behavior::Prototype gScenarioAIVehicle(UCrc32("AIVehicleScenario"), &ScenarioAIVehicle::Construct);
AIAction::Prototype gScenarioDriveAction(UCrc32("AIActionScenarioDrive"), &ScenarioDriveAction::Construct);
AIGoal::Prototype gScenarioDriveGoal(UCrc32("AIGoalScenarioDrive"), &ScenarioDriveGoal::Construct);

struct LapRun
{
    std::vector<testsupport::ScenarioSample> track;
    int emulatedFrom = 0; // the first step driven emulated
    int emulatedTo = 0;   // the first step after the switch back
    float lapLength = 0.0f;
    float travelled = 0.0f;   // m along the route while emulated
    float worstOffset = 0.0f; // m from the route's centre line while emulated
    float speedBefore = 0.0f, speedAfter = 0.0f;
    eInvulnerablitiy afterSwitch = INVULNERABLE_NONE, secondLater = INVULNERABLE_NONE;
    bool offWorldAtEnd = true;
};

LapRun DriveALap()
{
    LapRun run;
    std::unique_ptr<AIScenario> scenario = AIScenario::Loop();
    EXPECT_TRUE(scenario->IsReady());
    const testsupport::ScenarioRoute &route = scenario->Map().route;
    gDriveRoute = &route;
    run.lapLength = route.Length();
    const int car = scenario->AddVehicle("AIVehicleScenario", 0.0f);
    PVehicle *vehicle = scenario->Vehicle(car);
    AIVehicle *ai = vehicle != nullptr ? dynamic_cast<AIVehicle *>(vehicle->GetAIVehiclePtr()) : nullptr;
    EXPECT_NE(ai, nullptr);
    if (ai == nullptr)
    {
        gDriveRoute = nullptr;
        return run;
    }
    ai->SetGoal(UCrc32("AIGoalScenarioDrive"));
    scenario->Step(30); // settled on its wheels
    run.emulatedFrom = scenario->Steps();
    ai->EnableSimplePhysics();
    std::vector<UMath::Vector3> driven;
    for (int step = 0; step < 60 * 40 && run.travelled < run.lapLength + kLookAhead; ++step)
    {
        scenario->Step(1);
        const testsupport::ScenarioSample &sample = scenario->Track(car).back();
        driven.push_back(sample.position);
        run.worstOffset = std::max(run.worstOffset, route.OffsetOf(sample.position));
        if (driven.size() % 30 == 0)
            run.travelled = route.Travelled(driven);
    }
    run.travelled = route.Travelled(driven);
    run.speedBefore = vehicle->GetSpeed();
    ai->DisableSimplePhysics();
    run.emulatedTo = scenario->Steps();
    run.speedAfter = vehicle->GetSpeed();
    IRBVehicle *body = vehicle->Find<IRBVehicle>();
    run.afterSwitch = body != nullptr ? body->GetInvulnerability() : INVULNERABLE_NONE;
    scenario->Step(70);
    run.secondLater = body != nullptr ? body->GetInvulnerability() : INVULNERABLE_NONE;
    run.offWorldAtEnd = vehicle->IsOffWorld();
    run.track = scenario->Track(car);
    gDriveRoute = nullptr;
    return run;
}
} // namespace

TEST(AIScenarioLap, AnEmulatedCarLapsTheLoopAndSwitchesBackToFullPhysicsTheSameEveryRun)
{
    const LapRun run = DriveALap();
    ASSERT_GT(run.track.size(), static_cast<size_t>(run.emulatedTo));
    // Emulated from the switch on to the switch back, and simulated either side.
    for (size_t i = 0; i < run.track.size(); ++i)
    {
        const bool emulated = static_cast<int>(i) >= run.emulatedFrom && static_cast<int>(i) < run.emulatedTo;
        ASSERT_EQ(run.track[i].mode, emulated ? PHYSICS_MODE_EMULATED : PHYSICS_MODE_SIMULATED) << i;
    }
    // Round the whole ring at the drive speed, on the road, facing the way it goes.
    EXPECT_GE(run.travelled, run.lapLength);
    EXPECT_LT(run.worstOffset, LoopLayout::kLaneWidth); // cutting the turns a little, on the road
    const float lapTime = static_cast<float>(run.emulatedTo - run.emulatedFrom) / 60.0f;
    EXPECT_LT(lapTime, (run.lapLength + kLookAhead) / kDriveSpeed + 5.0f);
    EXPECT_NEAR(run.speedBefore, kDriveSpeed, 0.01f);
    // Speeding up at the table's pace to the drive speed, then holding it, levelled on the flat.
    int reached = run.emulatedTo;
    for (int i = run.emulatedFrom; i < run.emulatedTo; ++i)
    {
        const testsupport::ScenarioSample &sample = run.track[i];
        EXPECT_LE(sample.speed, kDriveSpeed + 0.001f) << i;
        EXPECT_NEAR(sample.forward.y, 0.0f, 0.001f) << i;
        if (reached == run.emulatedTo && sample.speed >= kDriveSpeed - 0.001f)
            reached = i;
        if (i > reached)
        {
            EXPECT_NEAR(sample.speed, kDriveSpeed, 0.001f) << i;
        }
        else if (i > run.emulatedFrom)
        {
            EXPECT_GE(sample.speed, run.track[i - 1].speed) << i;
        }
    }
    EXPECT_LT(reached - run.emulatedFrom, 10 * 60);
    // Handed back at the same speed with a second without collision damage.
    EXPECT_NEAR(run.speedAfter, run.speedBefore, 0.05f);
    EXPECT_EQ(run.afterSwitch, INVULNERABLE_FROM_PHYSICS_SWITCH);
    EXPECT_EQ(run.secondLater, INVULNERABLE_NONE);
    EXPECT_FALSE(run.offWorldAtEnd);
    EXPECT_GT(run.track.back().speed, 5.0f); // still driven under the full simulation

    // The same run again: the same position and heading at every step, to the bit.
    const LapRun again = DriveALap();
    ASSERT_EQ(again.track.size(), run.track.size());
    for (size_t i = 0; i < run.track.size(); ++i)
    {
        const testsupport::ScenarioSample &a = run.track[i], &b = again.track[i];
        ASSERT_TRUE(std::memcmp(&a.position, &b.position, sizeof(a.position)) == 0 &&
                    std::memcmp(&a.forward, &b.forward, sizeof(a.forward)) == 0)
            << "step " << i;
    }
}

} // namespace ai_scenario_test
