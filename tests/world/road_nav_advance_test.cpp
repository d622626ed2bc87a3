#include "road_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace roadtest;
using testsupport::RoadLaneDesc;
using testsupport::RoadProfileDesc;
using testsupport::TwoLaneProfile;

namespace road_nav_advance_test
{
const UMath::Vector3 kNorth = V(0, 0, 1), kEast = V(1, 0, 0), kWest = V(-1, 0, 0), kStill = V(0, 0, 0);

// Two roads north from (0, 0, 0): to (0, 0, 60), then on to (0, 0, 90).
RoadNetworkDesc TwoSegmentRoad()
{
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), b = roads.Node(V(0, 0, 60), p), c = roads.Node(V(0, 0, 90), p);
    roads.Segment(a, b);
    roads.Segment(b, c);
    return roads;
}

class RoadNavAdvanceTest : public RoadTest
{
  protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        savedRandomTurns = bAiRandomTurns;
        bAiRandomTurns = false;
    }
    void TearDown() override
    {
        bAiRandomTurns = savedRandomTurns;
        RoadTest::TearDown();
    }
    bool savedRandomTurns = false;
};

struct SpacingCase
{
    float speed;
    int cookies;
    float apart;
};

TEST_F(RoadNavAdvanceTest, AdvancingLaysACookieAfterEachFullStep)
{
    ASSERT_TRUE(Load(TwoSegmentRoad()));
    // 10 m in steps of 1.1 x spacing: spacing 1 m at 26 m/s, 3 m when still or at 200 m/s.
    for (const SpacingCase &c : {SpacingCase{26.0f, 9, 1.1f}, SpacingCase{0.0f, 3, 3.3f}, SpacingCase{200.0f, 3, 3.3f}})
    {
        WRoadNavWithCookies nav;
        nav.SetNavType(WRoadNav::kTypeDirection);
        nav.InitAtPoint(V(0, 0, 10), kNorth, true, 0.0f);
        ASSERT_EQ(nav.GetCookieTrail()->Count(), 1) << "a placement lays one cookie";
        nav.IncNavPosition(10.0f, kNorth, c.speed);
        const CookieTrail<NavCookie, 32> &trail = *nav.GetCookieTrail();
        ASSERT_EQ(trail.Count(), 1 + c.cookies) << "speed " << c.speed;
        for (int i = 1; i < trail.Count(); ++i)
        {
            EXPECT_NEAR(trail.NthOldest(i).Length, c.apart, 1e-3f);
            EXPECT_NEAR(trail.NthOldest(i).Centre.z - trail.NthOldest(i - 1).Centre.z, c.apart, 1e-3f);
        }
        EXPECT_NEAR(nav.GetPosition().z, 20.0f, 1e-3f);
        EXPECT_NEAR(trail.Newest().Centre.z, 10.0f + static_cast<float>(c.cookies) * c.apart, 1e-3f);
    }
}

TEST_F(RoadNavAdvanceTest, AFullRingKeepsPointingAtTheSameCookie)
{
    ASSERT_TRUE(Load(TwoSegmentRoad()));
    WRoadNavWithCookies nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(V(0, 0, 1), kNorth, true, 0.0f);
    nav.IncNavPosition(31 * 1.1f + 0.05f, kNorth, 26.0f);
    ASSERT_EQ(nav.GetCookieTrail()->Count(), 32);
    EXPECT_EQ(nav.GetCookieIndex(), 0);
    float oldest = nav.GetCookieTrail()->Oldest().Centre.z;
    nav.IncNavPosition(1.1f, kNorth, 26.0f);
    EXPECT_EQ(nav.GetCookieTrail()->Count(), 32);
    EXPECT_EQ(nav.GetCookieIndex(), 0); // not below 0
    EXPECT_NEAR(nav.GetCookieTrail()->Oldest().Centre.z, oldest + 1.1f, 1e-3f);
}

TEST_F(RoadNavAdvanceTest, DeadEnds)
{
    ASSERT_TRUE(Load(TwoSegmentRoad()));
    // A GPS navigator at the end of its path stays at the end of its last segment.
    WRoadNav gps;
    gps.SetNavType(WRoadNav::kTypePath);
    gps.SetPathType(WRoadNav::kPathGPS);
    const unsigned short path[] = {0, 1};
    gps.SetPath(path, 2);
    gps.InitAtPoint(V(0, 0, 80), kNorth, true, 0.0f);
    gps.IncNavPosition(25.0f, kNorth, 0.0f);
    EXPECT_TRUE(gps.IsDeadEnd());
    EXPECT_EQ(gps.GetSegmentInd(), 1);
    EXPECT_NEAR(gps.GetPosition().z, 90.0f, 1e-3f);
    EXPECT_EQ(gps.GetNavType(), WRoadNav::kTypePath);

    // Traffic stops before a node with a single segment: the step is not taken at all.
    WRoadNav traffic;
    traffic.SetNavType(WRoadNav::kTypeTraffic);
    traffic.InitAtPoint(V(1.75f, 0, 85), kNorth, false, 0.0f);
    float t = traffic.GetSegmentTime();
    traffic.IncNavPosition(4.0f, kStill, 0.0f);
    EXPECT_FALSE(traffic.IsDeadEnd());
    EXPECT_NEAR(traffic.GetPosition().z, 89.0f, 1e-3f);
    t = traffic.GetSegmentTime();
    traffic.IncNavPosition(4.0f, kStill, 0.0f);
    EXPECT_TRUE(traffic.IsDeadEnd());
    EXPECT_EQ(traffic.GetSegmentTime(), t);
    EXPECT_EQ(traffic.GetSegmentInd(), 1);

    // Without a way to choose, the navigator starts its segment again.
    WRoadNav none;
    none.InitAtPoint(V(0, 0, 50), kNorth, true, 0.0f);
    none.IncNavPosition(15.0f, kNorth, 0.0f);
    EXPECT_TRUE(none.IsDeadEnd());
    EXPECT_EQ(none.GetSegmentInd(), 0);
    EXPECT_NEAR(none.GetPosition().z, 5.0f, 1e-3f);
}

// A road north into a junction at (0, 0, 40): decision segments to a west exit and an east exit.
RoadNetworkDesc Junction()
{
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), j = roads.Node(V(0, 0, 40), p);
    int wj = roads.Node(V(-10, 0, 50), p), ej = roads.Node(V(10, 0, 50), p);
    int w = roads.Node(V(-60, 0, 50), p), e = roads.Node(V(60, 0, 50), p);
    roads.Segment(a, j);                                    // 0
    roads.Segment(j, wj, testsupport::kRoadDecision);       // 1
    roads.Segment(j, ej, testsupport::kRoadDecision);       // 2
    roads.Segment(wj, w);                                   // 3
    roads.Segment(ej, e);                                   // 4
    return roads;
}

TEST_F(RoadNavAdvanceTest, TheJunctionChainClosestToTheDirectionWins)
{
    ASSERT_TRUE(Load(Junction()));
    struct Case
    {
        UMath::Vector3 direction;
        int decision, exit;
    };
    for (const Case &c : {Case{kWest, 1, 3}, Case{kEast, 2, 4}})
    {
        WRoadNav nav;
        nav.SetNavType(WRoadNav::kTypeDirection);
        nav.InitAtPoint(V(0, 0, 35), kNorth, true, 0.0f);
        nav.IncNavPosition(8.0f, c.direction, 0.0f);
        EXPECT_EQ(nav.GetSegmentInd(), c.decision);
        EXPECT_EQ(nav.GetNodeInd(), 1);
        // From the decision segment the exit road follows without a choice.
        nav.IncNavPosition(20.0f, c.direction, 0.0f);
        EXPECT_EQ(nav.GetSegmentInd(), c.exit);
        EXPECT_FALSE(nav.IsDeadEnd());
    }
    // A path overrides the direction.
    WRoadNav path;
    path.SetNavType(WRoadNav::kTypePath);
    const unsigned short route[] = {0, 2, 4};
    path.SetPath(route, 3);
    path.InitAtPoint(V(0, 0, 35), kNorth, true, 0.0f);
    path.IncNavPosition(8.0f, kWest, 0.0f);
    EXPECT_EQ(path.GetSegmentInd(), 2);
}

// At a junction a chain of roads is judged over its first 100 m, its first link in full however
// long: a road straight ahead that turns away within 100 m loses to one 20 degrees off that runs
// on straight; one that turns away only beyond 100 m wins.
TEST_F(RoadNavAdvanceTest, AJunctionChainIsJudgedOverItsFirst100Metres)
{
    struct Case
    {
        const char *name;
        float x;               // of the road in
        float junction, ahead; // z of the junction; metres of the link after the straight-on junction segment
        float first;           // metres of the straight-on junction segment
        bool straightOnWins;
    };
    const Case cases[] = {
        {"turns away 55 m on", -80.0f, -50.0f, 45.0f, 10.0f, false},
        {"turns away 105 m on", -40.0f, -80.0f, 95.0f, 10.0f, true},
        {"a first link of 105 m, then a turn", 0.0f, -80.0f, 0.0f, 105.0f, false},
    };
    const float a = 20.0f * 3.14159265f / 180.0f;
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int straightOn[3], offTo[3];
    for (int k = 0; k < 3; ++k)
    {
        const Case &c = cases[k];
        const float z = c.junction;
        int j = roads.Node(V(c.x, 0, z), p);
        roads.Segment(roads.Node(V(c.x, 0, z - 15.0f), p), j);
        int a0 = roads.Node(V(c.x, 0, z + c.first), p);
        int b0 = roads.Node(V(c.x + 10.0f * std::sin(a), 0, z + 10.0f * std::cos(a)), p);
        straightOn[k] = roads.Segment(j, a0, testsupport::kRoadDecision);
        offTo[k] = roads.Segment(j, b0, testsupport::kRoadDecision);
        roads.Segment(b0, roads.Node(V(c.x + 10.0f * std::sin(a), 0, 90), p)); // on north past 100 m
        int a1 = a0;
        if (c.ahead > 0.0f)
        {
            a1 = roads.Node(V(c.x, 0, z + c.first + c.ahead), p);
            roads.Segment(a0, a1);
        }
        roads.Segment(a1, roads.Node(V(c.x + 15.0f, 0, z + c.first + c.ahead), p)); // east
    }
    ASSERT_TRUE(Load(roads));
    for (int k = 0; k < 3; ++k)
    {
        const Case &c = cases[k];
        WRoadNav nav;
        nav.SetNavType(WRoadNav::kTypeDirection);
        nav.InitAtPoint(V(c.x, 0, c.junction - 10.0f), kNorth, true, 0.0f);
        nav.IncNavPosition(15.0f, kNorth, 0.0f);
        EXPECT_EQ(nav.GetSegmentInd(), c.straightOnWins ? straightOn[k] : offTo[k]) << c.name;
    }
}

TEST_F(RoadNavAdvanceTest, TrafficTurnsOntoTheExitNearestItsDirection)
{
    ASSERT_TRUE(Load(Junction()));
    for (const UMath::Vector3 &d : {kWest, kEast})
    {
        WRoadNav nav;
        nav.SetNavType(WRoadNav::kTypeTraffic);
        nav.InitAtPoint(V(1.75f, 0, 35), kNorth, false, 0.0f);
        nav.IncNavPosition(8.0f, d, 0.0f);
        EXPECT_EQ(nav.GetSegmentInd(), d.x < 0 ? 1 : 2);
        EXPECT_FALSE(nav.IsDeadEnd());
        EXPECT_NEAR(nav.GetLaneOffset(), 1.75f, 1e-2f); // lane offsets are held in 12-mm units
    }
}

TEST_F(RoadNavAdvanceTest, TrailCurvatureIsTheLengthWeightedCurvatureAhead)
{
    // A straight road, and a quarter circle of radius 40 m (curvature 0.025, beyond the 0.01 cap).
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    roads.Segment(roads.Node(V(60, 0, -90), p), roads.Node(V(60, 0, 90), p));
    roads.CurvedSegment(roads.Node(V(-40, 0, -60), p), roads.Node(V(0, 0, -20), p), V(0, 0, 22.1f),
                        V(-22.1f, 0, 0));
    ASSERT_TRUE(Load(roads));
    WRoadNavWithCookies straight, curve;
    for (WRoadNav *nav : {static_cast<WRoadNav *>(&straight), static_cast<WRoadNav *>(&curve)})
        nav->SetNavType(WRoadNav::kTypeDirection);
    EXPECT_EQ(straight.CookieTrailCurvature(V(0, 0, 0), kNorth), 0.0f) << "no trail yet";
    straight.InitAtPoint(V(60, 0, -80), kNorth, true, 0.0f);
    straight.IncNavPosition(30.0f, kNorth, 0.0f);
    EXPECT_EQ(straight.CookieTrailCurvature(V(60, 0, -80), kNorth), 0.0f);
    curve.InitAtPoint(V(-40, 0, -58), kNorth, true, 0.0f);
    ASSERT_EQ(curve.GetSegmentInd(), 1);
    curve.IncNavPosition(30.0f, kNorth, 0.0f);
    ASSERT_GT(curve.GetCookieTrail()->Count(), 3);
    EXPECT_GT(std::fabs(curve.GetCurvature()), 0.01f);
    EXPECT_NEAR(curve.CookieTrailCurvature(V(-40, 0, -58), kNorth), 0.01f, 1e-6f);
}

TEST_F(RoadNavAdvanceTest, CookieCutterMovesTheEdgeOnlyWithinTheBandPlusRadius)
{
    WRoadNav nav;
    NavCookie c = {};
    c.Forward = bVector2(0, 1); // north: lateral = x
    c.LeftOffset = -2.0f;
    c.RightOffset = 2.0f;
    c.Left = bVector2(-2, 0);
    c.Right = bVector2(2, 0);
    struct Case
    {
        float x;
        bool passLeft, cut;
        float left, right;
        bool traffic = false;
    };
    const Case cases[] = {
        {3.01f, false, false, -2.0f, 2.0f}, // just outside the right edge plus the radius
        {-3.01f, true, false, -2.0f, 2.0f},
        {-1.5f, false, true, -0.5f, 2.0f},  // the left edge moves to the far side of the point
        {1.5f, true, true, -2.0f, 0.5f},
        {2.5f, false, true, 1.0f, 2.0f},    // never nearer the other edge than the margin
        {2.5f, false, true, 1.9f, 2.0f, true}, // traffic keeps a margin of 0.1 m
    };
    for (const Case &k : cases)
    {
        nav.SetNavType(k.traffic ? WRoadNav::kTypeTraffic : WRoadNav::kTypeDirection);
        NavCookie cookie = c;
        EXPECT_EQ(nav.CookieCutter(cookie, bVector2(k.x, 0), 1.0f, k.passLeft, NavCookie::kCutFromBehind), k.cut)
            << k.x;
        EXPECT_NEAR(cookie.LeftOffset, k.left, 1e-5f) << k.x;
        EXPECT_NEAR(cookie.RightOffset, k.right, 1e-5f) << k.x;
        EXPECT_NEAR(cookie.Left.x, k.left, 1e-5f);
        EXPECT_NEAR(cookie.Right.x, k.right, 1e-5f);
        EXPECT_EQ(cookie.Flags, k.cut ? (NavCookie::kCutByObject | NavCookie::kCutFromBehind) : 0u);
    }
}

TEST_F(RoadNavAdvanceTest, ClosestCookieAheadIsTheOneThePointHasNotReached)
{
    NavCookie cookies[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        cookies[i].Forward = bVector2(0, 1);
        cookies[i].Centre = V(0, 0, 10.0f * static_cast<float>(i));
    }
    EXPECT_EQ(WRoadNav::ClosestCookieAhead(V(0, 0, -5), cookies, 4), 0);
    EXPECT_EQ(WRoadNav::ClosestCookieAhead(V(0, 0, 12), cookies, 4), 2);
    EXPECT_EQ(WRoadNav::ClosestCookieAhead(V(3, 0, 29), cookies, 4), 3);
    EXPECT_EQ(WRoadNav::ClosestCookieAhead(V(0, 0, 35), cookies, 4), -1); // past the trail
}

TEST_F(RoadNavAdvanceTest, PullOverMovesToTheKerbLeavingTheCurve)
{
    // Two lanes each way; the kerb lane's right edge lies 7 m right of the road's line. Beside it
    // road 1 has a shoulder (type 10), road 2 a type-7 strip.
    RoadProfileDesc four;
    four.lanes = {{1, 3.5f, 5.25f}, {1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}, {1, 3.5f, 5.25f}};
    four.middle = 2;
    RoadProfileDesc shoulder = four, strip = four;
    shoulder.lanes.push_back({10, 2.0f, 8.0f});
    strip.lanes.push_back({7, 2.0f, 8.0f});
    RoadNetworkDesc roads;
    const float xs[] = {-60.0f, 0.0f, 60.0f};
    const RoadProfileDesc *profiles[] = {&four, &shoulder, &strip};
    for (int i = 0; i < 3; ++i)
    {
        int p = roads.Profile(*profiles[i]);
        roads.Segment(roads.Node(V(xs[i], 0, 0), p), roads.Node(V(xs[i], 0, 60), p));
    }
    ASSERT_TRUE(Load(roads));
    // The car's half width (1 m) inside the edge at the outermost lane or before a strip, else
    // outside it onto the shoulder.
    const float expected[] = {6.0f, 8.0f, 6.0f};
    for (int i = 0; i < 3; ++i)
    {
        WRoadNav nav;
        nav.InitAtSegment(static_cast<short>(i), 2, 0.5f);
        ASSERT_NEAR(nav.GetPosition().x - xs[i], 1.75f, 1e-2f);
        nav.PullOver();
        EXPECT_NEAR(nav.GetPosition().x - xs[i], expected[i], 1e-2f) << i;
        EXPECT_NEAR(nav.GetLaneOffset(), 1.75f, 1e-2f);
        EXPECT_NEAR(nav.GetEndPos().x - xs[i], 1.75f, 1e-2f); // the curve stays
    }
}

// The city's crossings: entry nodes at the kerbs, decision segments across and round the corners.
TEST_F(RoadNavAdvanceTest, TrafficDrivesOnThroughAGridOfJunctions)
{
    RoadNetworkDesc roads;
    RoadProfileDesc street;
    street.lanes = {{1, 3.5f, 5.25f}, {1, 3.5f, 1.75f}, {1, 3.5f, 1.75f}, {1, 3.5f, 5.25f}};
    street.middle = 2;
    const testsupport::JunctionGrid grid(roads, {-60, 0, 60}, {-60, 0, 60}, 10.0f, 0.0f, roads.Profile(street));
    ASSERT_TRUE(Load(roads));
    for (float x : {-1.75f, -5.25f, 58.25f, 54.75f})
        for (const UMath::Vector3 &d : {kStill, V(0, 0, -1)})
        {
            WRoadNav nav;
            nav.SetNavType(WRoadNav::kTypeTraffic);
            nav.SetLaneType(WRoadNav::kLaneTraffic);
            nav.InitAtPoint(V(x, 0, 30), V(0, 0, -1), true, 0.0f);
            ASSERT_TRUE(nav.IsValid()) << x;
            UMath::Vector3 from = nav.GetPosition();
            for (int step = 0; step < 60; ++step)
                nav.IncNavPosition(1.0f, d, 1.0f);
            const UMath::Vector3 to = nav.GetPosition();
            EXPECT_FALSE(nav.IsDeadEnd()) << x;
            EXPECT_GT(std::hypot(to.x - from.x, to.z - from.z), 40.0f) << x << " at " << to.x << ", " << to.z;
        }
}

} // namespace road_nav_advance_test
