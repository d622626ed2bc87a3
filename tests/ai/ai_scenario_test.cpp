// The AI scenarios' worlds: each map loads with its ground and roads, a car stands on it, the
// simulation runs the AI and manager tasks in the game's order, and navigators find the loop's
// lanes, the junction's decisions and traffic lanes, the chase route's race flags and barriers.
#include "support/ai_scenario.h"

#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "sim/sim_test_objects.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wcollision_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
        EXPECT_GT(last.position.y, 0.0f); // resting on the ground at y 0
        EXPECT_LT(last.position.y, 1.5f);
        EXPECT_GT(last.forward.x * route.HeadingAt(20.0f).x + last.forward.z * route.HeadingAt(20.0f).z, 0.99f);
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
