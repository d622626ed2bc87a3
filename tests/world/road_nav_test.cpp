#include "road_fixture.h"

#include "physics/vehicle_class.h"
#include "world/road_nav_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace road_nav_test
{

using namespace roadtest;
using testsupport::RoadLaneDesc;
using testsupport::RoadProfileDesc;
using testsupport::TwoLaneProfile;

namespace
{
constexpr float kW = 3.5f; // lane width of the test roads

// Two lanes each way: backward lanes 0 (kerb) and 1, forward lanes 2 and 3 (kerb).
RoadProfileDesc FourLaneProfile(int type = 1)
{
    RoadProfileDesc p;
    p.lanes = {{type, kW, 1.5f * kW}, {type, kW, 0.5f * kW}, {type, kW, 0.5f * kW}, {type, kW, 1.5f * kW}};
    p.middle = 2;
    return p;
}

// One straight road north from (0, 0, 0) to (0, 0, 60).
RoadNetworkDesc StraightRoad(const RoadProfileDesc &profile, uint16_t flags = 0)
{
    RoadNetworkDesc roads;
    int p = roads.Profile(profile);
    roads.Segment(roads.Node(V(0, 0, 0), p), roads.Node(V(0, 0, 60), p), flags);
    return roads;
}

const UMath::Vector3 kNorth = V(0, 0, 1), kSouth = V(0, 0, -1);

class RoadNavTest : public RoadTest
{
  protected:
    // A navigator placed on the road at a point facing a way, lane offset from the point.
    void Place(WRoadNav &nav, const UMath::Vector3 &point, const UMath::Vector3 &direction)
    {
        nav.InitAtPoint(point, direction, false, 0.0f);
        ASSERT_TRUE(nav.IsValid());
    }
};
} // namespace

// Placement ----------------------------------------------------------------------------------------

TEST_F(RoadNavTest, EqualDistancesGoToTheLowerIndex)
{
    // Segment 0 at x = +5, segment 1 at x = -5: the point between them is as near to both.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    roads.Segment(roads.Node(V(5, 0, 0), p), roads.Node(V(5, 0, 50), p));
    roads.Segment(roads.Node(V(-5, 0, 0), p), roads.Node(V(-5, 0, 50), p));
    ASSERT_TRUE(Load(roads, 3.0f));
    WRoadNav nav;
    UMath::Vector3 closest;
    float t = 0;
    EXPECT_EQ(nav.FindClosestSegmentInd(V(0, 0, 25), kNorth, 0.0f, &closest, &t), 0);
    EXPECT_NEAR(closest.x, 5.0f, 1e-4f);
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    EXPECT_EQ(nav.FindClosestSegmentInd(V(0, 0, 25), kNorth, 1.0f, nullptr, nullptr), 0);
    EXPECT_EQ(nav.FindClosestSegmentInd(V(-0.5f, 0, 25), kNorth, 0.0f, nullptr, nullptr), 1);
    EXPECT_EQ(nav.FindClosestSegmentInd(V(40, 0, 25), kNorth, 0.0f, nullptr, nullptr), -1); // out of reach
}

TEST_F(RoadNavTest, DirectionWeightPrefersTheOneWayRunningOurWay)
{
    // One-way north at x = 2 (segment 0), one-way south at x = -2 (segment 1); the point lies
    // inside both bands, nearer the northbound one.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    roads.Segment(roads.Node(V(2, 0, 0), p), roads.Node(V(2, 0, 50), p), testsupport::kRoadOneWay);
    roads.Segment(roads.Node(V(-2, 0, 50), p), roads.Node(V(-2, 0, 0), p), testsupport::kRoadOneWay);
    ASSERT_TRUE(Load(roads, 3.0f));
    WRoadNav nav;
    const UMath::Vector3 point = V(1, 0, 25);
    EXPECT_EQ(nav.FindClosestSegmentInd(point, kSouth, 0.0f, nullptr, nullptr), 0);
    EXPECT_EQ(nav.FindClosestSegmentInd(point, kSouth, 1.0f, nullptr, nullptr), 1);
    EXPECT_EQ(nav.FindClosestSegmentInd(point, kNorth, 1.0f, nullptr, nullptr), 0);
}

TEST_F(RoadNavTest, FiltersSkipTheSegmentsTheyReject)
{
    // Nearest first: 0 decision, 1 without traffic, 2 cops only (no traffic, xor bit), 3 plain.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    const uint16_t flags[] = {testsupport::kRoadDecision, testsupport::kRoadNoTraffic,
                              testsupport::kRoadNoTraffic | testsupport::kRoadCopsXorTraffic, 0};
    for (int i = 0; i < 4; ++i)
    {
        float x = 0.5f + 0.5f * static_cast<float>(i);
        roads.Segment(roads.Node(V(x, 0, 0), p), roads.Node(V(x, 0, 50), p), flags[i]);
    }
    ASSERT_TRUE(Load(roads, 3.0f));
    struct Case
    {
        bool decision, traffic, cop;
        int expected;
    };
    for (const Case &c : {Case{false, false, false, 0}, Case{true, false, false, 1}, Case{true, true, false, 3},
                          Case{true, false, true, 2}})
    {
        WRoadNav nav;
        nav.SetDecisionFilter(c.decision);
        nav.SetTrafficFilter(c.traffic);
        nav.SetCopFilter(c.cop);
        EXPECT_EQ(nav.FindClosestSegmentInd(V(0, 0, 25), kNorth, 0.0f, nullptr, nullptr), c.expected);
    }
}

TEST_F(RoadNavTest, PlacementTakesTheWayAndLaneOffsetOfThePoint)
{
    ASSERT_TRUE(Load(StraightRoad(TwoLaneProfile())));
    WRoadNav north, south;
    Place(north, V(1.75f, 0, 15), kNorth);
    EXPECT_EQ(north.GetNodeInd(), 1);
    EXPECT_NEAR(north.GetSegmentTime(), 0.25f, 1e-4f);
    EXPECT_NEAR(north.GetLaneOffset(), 1.75f, 1e-4f);
    EXPECT_NEAR(north.GetPosition().x, 1.75f, 1e-4f);
    EXPECT_NEAR(north.GetPosition().z, 15.0f, 1e-2f);
    // Southbound the right-hand side is -x.
    Place(south, V(-1.75f, 0, 15), kSouth);
    EXPECT_EQ(south.GetNodeInd(), 0);
    EXPECT_NEAR(south.GetSegmentTime(), 0.75f, 1e-4f);
    EXPECT_NEAR(south.GetLaneOffset(), 1.75f, 1e-4f);
    EXPECT_NEAR(south.GetPosition().x, -1.75f, 1e-4f);
    EXPECT_LT(south.GetForwardVector().z, 0.0f);
    // Keeping the centre stays on the road's line.
    WRoadNav centre;
    centre.InitAtPoint(V(1.75f, 0, 15), kNorth, true, 1.0f);
    EXPECT_EQ(centre.GetLaneOffset(), 0.0f);
    EXPECT_NEAR(centre.GetPosition().x, 0.0f, 1e-5f);
}

TEST_F(RoadNavTest, TrafficPlacementSnapsToTheNearestTrafficLane)
{
    ASSERT_TRUE(Load(StraightRoad(FourLaneProfile())));
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeTraffic);
    Place(nav, V(4.5f, 0, 30), kNorth);
    EXPECT_NEAR(nav.GetLaneOffset(), 1.5f * kW, 1e-2f);
    EXPECT_EQ(nav.GetLaneInd(), 3);
    EXPECT_NEAR(nav.GetPosition().x, 1.5f * kW, 1e-2f);
}

TEST_F(RoadNavTest, LaneAndSegmentPlacementAndCopies)
{
    RoadNetworkDesc roads = StraightRoad(TwoLaneProfile());
    int p = 0;
    roads.Segment(roads.Node(V(10, 0, 0), p), roads.Node(V(10, 0, 60), p), testsupport::kRoadOneWay);
    ASSERT_TRUE(Load(roads));
    WRoadNav nav;
    nav.InitAtSegment(0, 0, 0.25f); // lane 0 runs backward
    ASSERT_TRUE(nav.IsValid());
    EXPECT_EQ(nav.GetNodeInd(), 0);
    EXPECT_NEAR(nav.GetSegmentTime(), 0.75f, 1e-5f);
    EXPECT_NEAR(nav.GetLaneOffset(), 1.75f, 1e-2f);
    EXPECT_NEAR(nav.GetPosition().x, -1.75f, 1e-2f);
    EXPECT_NEAR(nav.GetPosition().z, 15.0f, 1e-2f);
    WRoadNav oneWay;
    oneWay.InitAtSegment(1, 0, 0.25f); // backward lane, but one-way: forward
    EXPECT_EQ(oneWay.GetNodeInd(), 1);

    WRoadNav copy;
    copy.InitFromOtherNav(nav, true);
    EXPECT_EQ(copy.GetNodeInd(), 1);
    EXPECT_NEAR(copy.GetSegmentTime(), 0.25f, 1e-5f);
    EXPECT_NEAR(copy.GetPosition().x, 1.75f, 1e-2f); // the same offset, to the right of the new way
    copy.InitFromOtherNav(copy, false);
    EXPECT_EQ(copy.GetNodeInd(), 1);

    WRoadNav bad;
    bad.InitAtSegment(7, 0, 0.5f);
    EXPECT_FALSE(bad.IsValid());
    bad.InitAtPath(V(0, 0, 10), false); // no path yet
    EXPECT_FALSE(bad.IsValid());
}

TEST_F(RoadNavTest, RaceFilterTravelsAlongTheRouteAndReverseOnlyTurnsTheWrongWay)
{
    // The route runs south along the road: A(0,0,60) -> B(0,0,30) over segments drawn northward.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), b = roads.Node(V(0, 0, 30), p), c = roads.Node(V(0, 0, 60), p);
    roads.Segment(a, b);
    roads.Segment(b, c);
    ASSERT_TRUE(Load(roads));
    WRoadNav route;
    route.SetNavType(WRoadNav::kTypePath);
    const unsigned short path[] = {1, 0};
    route.SetPath(path, 2);
    Net().AddRaceSegments(route);
    WRoadNetwork::SetRaceFilterValid(true);

    WRoadNav racer;
    racer.SetRaceFilter(true);
    racer.SetPathType(WRoadNav::kPathRacer);
    racer.InitAtPoint(V(0, 0, 45), kNorth, true, 1.0f); // facing against the route
    ASSERT_TRUE(racer.IsValid());
    EXPECT_EQ(racer.GetNodeInd(), 0);
    EXPECT_FALSE(racer.IsWrongWay());
    racer.Reverse(); // going the right way: refused
    EXPECT_EQ(racer.GetNodeInd(), 0);

    WRoadNav wrong;
    wrong.SetPathType(WRoadNav::kPathRacer);
    wrong.InitAtPoint(V(0, 0, 45), kNorth, true, 1.0f);
    wrong.SetRaceFilter(true);
    ASSERT_EQ(wrong.GetNodeInd(), 1);
    EXPECT_TRUE(wrong.IsWrongWay());
    wrong.Reverse();
    EXPECT_EQ(wrong.GetNodeInd(), 0);
    EXPECT_NEAR(wrong.GetSegmentTime(), 0.5f, 1e-4f);
    EXPECT_FALSE(wrong.IsWrongWay());

    WRoadNav free; // not a racer: turns either way
    free.SetRaceFilter(true);
    free.InitAtPoint(V(0, 0, 45), kSouth, true, 1.0f);
    free.Reverse();
    EXPECT_EQ(free.GetNodeInd(), 1);
}

TEST_F(RoadNavTest, ShortcutDecisionsRepeatForTheSameMasks)
{
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int mainRoad = roads.Road(), cut = roads.Road();
    roads.Segment(roads.Node(V(0, 0, 0), p), roads.Node(V(0, 0, 60), p), 0, mainRoad);
    roads.Segment(roads.Node(V(30, 0, 0), p), roads.Node(V(30, 0, 60), p), 0, cut);
    auto params = std::make_unique<GRaceParameters>(GRace::kRaceType_P2P);
    params->mShortcuts.push_back({V(30, 0, 20), kNorth, 20.0f, 0.8f}); // 20 is a percentage
    params->mShortcuts.push_back({V(0, 0, 40), kNorth, 0.0f, 0.0f}); // the main road
    StartRace(std::move(params));
    ASSERT_TRUE(Load(roads));
    aitest::TestCar car;
    ClassedVehicle vehicle(car, UCrc32("CAR"));
    TestVehicleAI ai(car, &vehicle);
    ai.shortcutSkill = 0.5f; // chance 0.2 + 0.6 x 0.5 = 0.5

    WRoadNav racer;
    racer.SetPathType(WRoadNav::kPathRacer);
    racer.SetVehicle(&ai);
    int yes = 0;
    for (unsigned int i = 1; i <= 64; ++i)
    {
        bDefaultSeed = i * 0x9E3779B9u; // spread over the whole range: a seed is its own first draw
        unsigned int cached = 0, allowed = 0;
        bool first = racer.MakeShortcutDecision(0, cached, allowed);
        EXPECT_EQ(cached, 1u);
        EXPECT_EQ(allowed, first ? 1u : 0u);
        EXPECT_EQ(racer.MakeShortcutDecision(0, cached, allowed), first);
        yes += first ? 1 : 0;
    }
    EXPECT_GT(yes, 16);
    EXPECT_LT(yes, 48);
    unsigned int cached = 0, allowed = 0;
    EXPECT_FALSE(racer.MakeShortcutDecision(1, cached, allowed)); // no chance at all
    EXPECT_TRUE(racer.MakeShortcutDecision(255, cached, allowed));

    // A player takes the shortcut it is on.
    WRoadNav player;
    player.SetPathType(WRoadNav::kPathPlayer);
    player.InitAtPoint(V(30, 0, 10), kNorth, true, 1.0f);
    EXPECT_EQ(player.GetShortcutNumber(), 0u);
    EXPECT_TRUE(player.MakeShortcutDecision(0, cached, allowed));
    EXPECT_FALSE(player.MakeShortcutDecision(1, cached, allowed));
    WRoadNav cop;
    cop.SetPathType(WRoadNav::kPathCop);
    EXPECT_TRUE(cop.MakeShortcutDecision(1, cached, allowed));
}

TEST_F(RoadNavTest, VehicleHalfWidthWidensForATractorInADragRace)
{
    aitest::TestCar car;
    car.dimension = {1.1f, 0.7f, 2.3f};
    car.AddBody();
    ClassedVehicle tractor(car, VehicleClass::TRACTOR);
    TestVehicleAI ai(car, &tractor);
    WRoadNav nav;
    EXPECT_EQ(nav.GetVehicleHalfWidth(), 1.0f);
    nav.SetVehicle(&ai);
    EXPECT_FLOAT_EQ(nav.GetVehicleHalfWidth(), 1.1f);
    StartRace(std::make_unique<GRaceParameters>(GRace::kRaceType_Drag));
    EXPECT_FLOAT_EQ(nav.DetermineVehicleHalfWidth(), 3.1f);
    StartRace(std::make_unique<GRaceParameters>(GRace::kRaceType_Circuit));
    EXPECT_FLOAT_EQ(nav.DetermineVehicleHalfWidth(), 1.1f);
}

TEST_F(RoadNavTest, BandEdgesFollowTheDrivableLanesOrFallBackToTwoMetres)
{
    RoadNetworkDesc roads = StraightRoad(FourLaneProfile());
    roads.Segment(roads.Node(V(20, 0, 0)), roads.Node(V(20, 0, 60))); // nodes without profiles
    ASSERT_TRUE(Load(roads));
    WRoadNav nav;
    nav.SetCookieTrail(true);
    Place(nav, V(1.75f, 0, 30), kNorth);
    // Lanes span -7..7; shrunk by half width 1 + 1.5 on each side.
    EXPECT_NEAR(nav.GetLeftPosition().x, -4.5f, 1e-2f);
    EXPECT_NEAR(nav.GetRightPosition().x, 4.5f, 1e-2f);
    EXPECT_NEAR(nav.GetPosition().x, 1.75f, 1e-2f);
    nav.ChangeLanes(6.5f, 0.0f); // the lane point stays 0.1 inside the band
    EXPECT_NEAR(nav.GetPosition().x, 4.4f, 1e-2f);

    WRoadNav bare;
    bare.SetCookieTrail(true);
    Place(bare, V(21, 0, 30), kNorth);
    EXPECT_NEAR(bare.GetLeftPosition().x, 21.0f - 2.0f, 1e-2f);
    EXPECT_NEAR(bare.GetRightPosition().x, 21.0f + 2.0f, 1e-2f);
}

TEST_F(RoadNavTest, LegalRoadAndSpeechIdLookPastJunctionSegments)
{
    // A road (0) into a junction segment (1) that ends on a road without traffic (2).
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int named = roads.Road(256, 41);
    int a = roads.Node(V(0, 0, 0), p), b = roads.Node(V(0, 0, 30), p), c = roads.Node(V(0, 0, 40), p),
        d = roads.Node(V(0, 0, 80), p);
    roads.Segment(a, b, 0, named);
    roads.Segment(b, c, testsupport::kRoadDecision);
    roads.Segment(c, d, testsupport::kRoadNoTraffic);
    ASSERT_TRUE(Load(roads));
    WRoadNav nav;
    Place(nav, V(0, 0, 10), kNorth);
    EXPECT_TRUE(nav.IsOnLegalRoad());
    EXPECT_EQ(nav.GetRoadSpeechId(), 41u);
    nav.InitAtSegment(1, V(0, 0, 35), kNorth, true);
    EXPECT_FALSE(nav.IsOnLegalRoad()); // the road ahead has no traffic
    EXPECT_EQ(nav.GetRoadSpeechId(), 0u);
    nav.Reverse();
    EXPECT_TRUE(nav.IsOnLegalRoad());
}

TEST_F(RoadNavTest, OnPathWhenTheNextPathSegmentTouchesTheNodeAhead)
{
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), b = roads.Node(V(0, 0, 30), p), c = roads.Node(V(0, 0, 60), p);
    roads.Segment(a, b);
    roads.Segment(b, c);
    ASSERT_TRUE(Load(roads));
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypePath);
    const unsigned short path[] = {0, 1};
    nav.SetPath(path, 2);
    Place(nav, V(0, 0, 10), kNorth);
    EXPECT_TRUE(nav.OnPath());
    nav.Reverse();
    EXPECT_FALSE(nav.OnPath());
    EXPECT_TRUE(nav.IsSegmentInPath(1));
    EXPECT_FALSE(nav.IsSegmentInPath(2));
}

// Lanes --------------------------------------------------------------------------------------------

TEST_F(RoadNavTest, SnapTiesGoToTheOuterLane)
{
    // Our lanes at 0 and 2d, d a whole number of lane units, so that d lies exactly between them.
    const float d = 143.0f * WRoadLane::kUnit;
    RoadProfileDesc tie;
    tie.lanes = {{1, kW, 0.5f * kW}, {1, kW, 0.0f}, {1, kW, 2.0f * d}};
    tie.middle = 1;
    RoadNetworkDesc roads = StraightRoad(tie);
    int p = roads.Profile(FourLaneProfile());
    roads.Segment(roads.Node(V(20, 0, 0), p), roads.Node(V(20, 0, 60), p));
    ASSERT_TRUE(Load(roads));
    WRoadNav tied;
    tied.SetLaneType(WRoadNav::kLaneTraffic);
    Place(tied, V(0, 0, 30), kNorth);
    EXPECT_EQ(tied.SnapToSelectableLane(d), 2.0f * d);

    WRoadNav nav;
    nav.SetLaneType(WRoadNav::kLaneTraffic);
    Place(nav, V(21.75f, 0, 30), kNorth);
    EXPECT_NEAR(nav.SnapToSelectableLane(0.2f), 0.5f * kW, 1e-2f);
    EXPECT_NEAR(nav.SnapToSelectableLane(-3.0f), 0.5f * kW, 1e-2f); // traffic keeps to our side
    nav.SetLaneType(WRoadNav::kLaneDrag);
    EXPECT_NEAR(nav.SnapToSelectableLane(-3.0f), -0.5f * kW, 1e-2f);
}

TEST_F(RoadNavTest, CopKeepsItsOffsetInsideAWideLaneTrafficGoesToTheCentre)
{
    // Backward lane 3.5 m at 1.75; forward one wide lane 8 m centred at 4.
    RoadProfileDesc wide;
    wide.lanes = {{1, kW, 0.5f * kW}, {1, 8.0f, 4.0f}};
    wide.middle = 1;
    ASSERT_TRUE(Load(StraightRoad(wide)));
    WRoadNav nav;
    Place(nav, V(2, 0, 30), kNorth);
    nav.SetLaneType(WRoadNav::kLaneCop);
    EXPECT_NEAR(nav.SnapToSelectableLane(5.0f), 5.0f, 1e-2f);
    // The drivable run -3.5..8 shrunk by 1 + 1.5 m.
    EXPECT_NEAR(nav.SnapToSelectableLane(7.5f), 5.5f, 1e-2f);
    nav.SetLaneType(WRoadNav::kLaneTraffic);
    EXPECT_NEAR(nav.SnapToSelectableLane(5.0f), 4.0f, 1e-2f);
    nav.SnapToSelectableLane();
    EXPECT_NEAR(nav.GetLaneOffset(), 4.0f, 1e-2f);
    EXPECT_NEAR(nav.GetPosition().x, 4.0f, 1e-2f);
}

TEST_F(RoadNavTest, NoSelectableLaneSnapsToTheCentre)
{
    RoadProfileDesc parking;
    parking.lanes = {{7, kW, 0.5f * kW}, {7, kW, 0.5f * kW}};
    parking.middle = 1;
    ASSERT_TRUE(Load(StraightRoad(parking)));
    WRoadNav nav;
    Place(nav, V(1, 0, 30), kNorth);
    EXPECT_EQ(nav.SnapToSelectableLane(1.0f), 0.0f);
}

TEST_F(RoadNavTest, GradualLaneChangeRunsOverItsDistance)
{
    ASSERT_TRUE(Load(StraightRoad(FourLaneProfile())));
    WRoadNav nav;
    Place(nav, V(1.75f, 0, 30), kNorth);
    nav.ChangeLanes(5.25f, 10.0f);
    EXPECT_TRUE(nav.IsChangingLanes());
    EXPECT_NEAR(nav.GetLaneOffset(), 1.75f, 1e-5f);
    nav.ChangeLanes(nav.GetLaneOffset(), 0.0f); // the same offset: the change goes on
    EXPECT_TRUE(nav.IsChangingLanes());
    EXPECT_TRUE(nav.UpdateLaneChange(5.0f));
    EXPECT_NEAR(nav.GetLaneOffset(), 3.5f, 1e-5f);
    EXPECT_TRUE(nav.UpdateLaneChange(5.0f));
    EXPECT_NEAR(nav.GetLaneOffset(), 5.25f, 1e-5f);
    EXPECT_FALSE(nav.IsChangingLanes());
    EXPECT_FALSE(nav.UpdateLaneChange(5.0f));
    // An immediate change moves the lane curve at once and ends a running one.
    nav.ChangeLanes(-1.75f, 10.0f);
    nav.ChangeLanes(-1.0f, 0.0f);
    EXPECT_FALSE(nav.IsChangingLanes());
    EXPECT_NEAR(nav.GetPosition().x, -1.0f, 1e-2f);
}

TEST_F(RoadNavTest, IncLaneStepsToTheNextSelectableLane)
{
    RoadProfileDesc p = FourLaneProfile();
    p.lanes[1].type = 7; // the inner backward lane is not selectable
    ASSERT_TRUE(Load(StraightRoad(p)));
    WRoadNav nav;
    Place(nav, V(1.75f, 0, 30), kNorth);
    EXPECT_TRUE(nav.IncLane(1));
    EXPECT_NEAR(nav.GetLaneOffset(), 5.25f, 1e-2f);
    EXPECT_FALSE(nav.IncLane(1)); // the kerb
    EXPECT_TRUE(nav.IncLane(-1));
    EXPECT_NEAR(nav.GetLaneOffset(), 1.75f, 1e-2f);
    EXPECT_TRUE(nav.IncLane(-1)); // over the parking lane to the far one
    EXPECT_NEAR(nav.GetLaneOffset(), -5.25f, 1e-2f);
    EXPECT_FALSE(nav.IncLane(-1));
    // Between the parking lane and ours: our lane's centre is less than half its width away.
    nav.ChangeLanes(0.0f, 0.0f);
    EXPECT_FALSE(nav.IncLane(1));
}

TEST_F(RoadNavTest, TrafficSpawnsOnlyWithTheOneWayOnATrafficLane)
{
    RoadNetworkDesc roads = StraightRoad(FourLaneProfile(), testsupport::kRoadOneWay);
    int p = 0;
    roads.Segment(roads.Node(V(20, 0, 0), p), roads.Node(V(20, 0, 60), p), testsupport::kRoadDecision);
    ASSERT_TRUE(Load(roads));
    WRoadNav against, along, junction, nowhere;
    Place(against, V(-1.75f, 0, 30), kSouth);
    ASSERT_EQ(against.GetNodeInd(), 0);
    EXPECT_FALSE(against.CanTrafficSpawn());
    Place(along, V(1.75f, 0, 30), kNorth);
    for (unsigned int seed = 1; seed <= 8; ++seed)
    {
        bDefaultSeed = seed;
        ASSERT_TRUE(along.CanTrafficSpawn());
        EXPECT_TRUE(std::fabs(along.GetLaneOffset() - 1.75f) < 1e-2f || std::fabs(along.GetLaneOffset() - 5.25f) < 1e-2f);
        EXPECT_TRUE(along.GetLaneInd() == 2 || along.GetLaneInd() == 3);
    }
    Place(junction, V(20, 0, 30), kNorth);
    EXPECT_FALSE(junction.CanTrafficSpawn());
    EXPECT_FALSE(nowhere.CanTrafficSpawn());
}

TEST_F(RoadNavTest, DragLanesStepOverLanesThatAreNotSelectable)
{
    // Forward lanes 2 (type 1), 3 (type 5: drivable, not selectable in drags), 4 (type 1).
    RoadProfileDesc p;
    p.lanes = {{1, kW, 1.5f * kW}, {1, kW, 0.5f * kW}, {1, kW, 0.5f * kW}, {5, kW, 1.5f * kW}, {1, kW, 2.5f * kW}};
    p.middle = 2;
    ASSERT_TRUE(Load(StraightRoad(p)));
    WRoadNav nav;
    nav.SetLaneType(WRoadNav::kLaneDrag);
    Place(nav, V(1.75f, 0, 30), kNorth);
    nav.ChangeDragLanes(1);
    EXPECT_NEAR(nav.GetLaneOffset(), 2.5f * kW, 1e-2f);
    nav.ChangeDragLanes(1); // no lane further right and no junction: stays
    EXPECT_NEAR(nav.GetLaneOffset(), 2.5f * kW, 1e-2f);
    nav.ChangeDragLanes(-1);
    EXPECT_NEAR(nav.GetLaneOffset(), 0.5f * kW, 1e-2f);
    // Direction 0 takes the lane nearest the vehicle.
    aitest::TestCar car;
    car.position = V(-5.0f, 0, 30);
    ClassedVehicle vehicle(car, UCrc32("CAR"));
    TestVehicleAI ai(car, &vehicle);
    nav.SetVehicle(&ai);
    nav.ChangeDragLanes(0);
    EXPECT_NEAR(nav.GetLaneOffset(), -1.5f * kW, 1e-2f);
    EXPECT_FALSE(nav.ChangeDragDecision(1)); // not on a junction segment
}

TEST_F(RoadNavTest, DragDecisionMovesToTheParallelJunctionSegment)
{
    // From node A two race junction segments run north side by side: 0 to the left end L, 1 to
    // the right end R.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), l = roads.Node(V(-3, 0, 40), p), r = roads.Node(V(3, 0, 40), p);
    uint16_t junction = testsupport::kRoadDecision;
    roads.Segment(a, l, junction);
    roads.Segment(a, r, junction);
    ASSERT_TRUE(Load(roads));
    WRoadNav route;
    route.SetNavType(WRoadNav::kTypePath);
    const unsigned short path[] = {0, 1};
    route.SetPath(path, 2);
    Net().AddRaceSegments(route);
    WRoadNav nav;
    nav.SetLaneType(WRoadNav::kLaneDrag);
    nav.InitAtSegment(0, V(-1, 0, 10), kNorth, true);
    ASSERT_TRUE(nav.IsValid());
    EXPECT_FALSE(nav.ChangeDragDecision(-1)); // nothing further left
    EXPECT_TRUE(nav.ChangeDragDecision(1));
    EXPECT_EQ(nav.GetSegmentInd(), 1);
    EXPECT_EQ(nav.GetNodeInd(), 1);
    EXPECT_NEAR(nav.GetLaneOffset(), -1.75f, 1e-2f); // its leftmost drivable lane
    EXPECT_NEAR(nav.GetEndPos().x, 3.0f - 1.75f, 2e-2f);
}

// A drag car moves only to a junction segment within about 45 degrees of its own (cosine 0.7).
TEST_F(RoadNavTest, DragDecisionTakesOnlyANearlyParallelSegment)
{
    // Two crossings, each with a race junction segment north and one turned right of it.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    const float turns[] = {42.0f, 48.0f}; // degrees
    for (int k = 0; k < 2; ++k)
    {
        const float x = k == 0 ? -50.0f : 30.0f, a = turns[k] * 3.14159265f / 180.0f;
        int n = roads.Node(V(x, 0, 0), p), l = roads.Node(V(x, 0, 40), p),
            r = roads.Node(V(x + 40.0f * std::sin(a), 0, 40.0f * std::cos(a)), p);
        roads.Segment(n, l, testsupport::kRoadDecision); // 2k
        roads.Segment(n, r, testsupport::kRoadDecision); // 2k + 1
    }
    ASSERT_TRUE(Load(roads));
    WRoadNav route;
    route.SetNavType(WRoadNav::kTypePath);
    const unsigned short path[] = {0, 1, 2, 3};
    route.SetPath(path, 4);
    Net().AddRaceSegments(route);
    for (int k = 0; k < 2; ++k)
    {
        WRoadNav nav;
        nav.SetLaneType(WRoadNav::kLaneDrag);
        nav.InitAtSegment(static_cast<short>(2 * k), V(k == 0 ? -51.0f : 29.0f, 0, 10), kNorth, true);
        ASSERT_TRUE(nav.IsValid());
        const bool takes = turns[k] < 45.0f;
        EXPECT_EQ(nav.ChangeDragDecision(1), takes) << turns[k];
        EXPECT_EQ(nav.GetSegmentInd(), 2 * k + (takes ? 1 : 0)) << turns[k];
    }
}

TEST_F(RoadNavTest, NavigatorOutlivingTheNetworkAnswersAsOffTheRoad)
{
    ASSERT_TRUE(Load(StraightRoad(TwoLaneProfile())));
    WRoadNav nav;
    Place(nav, V(1.75f, 0, 30), kNorth);
    ASSERT_TRUE(nav.IsOnLegalRoad());
    WRoadNetwork::Shutdown();
    EXPECT_FALSE(nav.IsOnLegalRoad());
    EXPECT_FALSE(nav.IncLane(1));
    EXPECT_FALSE(nav.CanTrafficSpawn());
    EXPECT_EQ(nav.GetShortcutNumber(), 255u);
    nav.Reverse();
    EXPECT_EQ(nav.GetNodeInd(), 1);
    nav.ChangeLanes(-1.75f, 0.0f);
    EXPECT_NEAR(nav.GetPosition().x, 1.75f, 1e-2f); // nothing rebuilt from freed data
}

TEST_F(RoadNavTest, CurvedSegmentPlacementRefinesAlongTheCurve)
{
    // A quarter bend from (0, 0, 0) heading north to (30, 0, 30) heading east.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    roads.CurvedSegment(roads.Node(V(0, 0, 0), p), roads.Node(V(30, 0, 30), p), V(0, 0, 16), V(-16, 0, 0));
    ASSERT_TRUE(Load(roads, 3.0f));
    // One metre outside the curve at t = 0.3, where the chord's projection lies far off.
    UMath::Vector3 on = roads.PointOn(0, 0.3f), next = roads.PointOn(0, 0.31f);
    UMath::Vector3 tangent = RoadMath::Normalise(RoadMath::Sub(next, on));
    UMath::Vector3 point = V(on.x - tangent.z, 0, on.z + tangent.x);
    WRoadNav nav;
    UMath::Vector3 closest;
    float t = 0;
    ASSERT_EQ(nav.FindClosestSegmentInd(point, tangent, 0.0f, &closest, &t), 0);
    EXPECT_NEAR(t, 0.3f, 0.01f);
    EXPECT_NEAR(RoadMath::Distance(closest, on), 0.0f, 0.15f);
    nav.InitAtPoint(point, tangent, false, 0.0f);
    ASSERT_TRUE(nav.IsValid());
    EXPECT_NEAR(nav.GetLaneOffset(), -1.0f, 0.05f); // the point lies left of the way north-east
    EXPECT_NEAR(RoadMath::Distance(nav.GetPosition(), point), 0.0f, 0.15f);
    EXPECT_NE(nav.GetCurvature(), 0.0f);
}

} // namespace road_nav_test
