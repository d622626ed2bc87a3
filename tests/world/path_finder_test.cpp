#include "road_fixture.h"

#include "base/slot_pool.h"
#include "input/joylog.h"
#include "render/display_frame.h"
#include "support/joylog_writer.h"
#include "world/path_finder.h"
#include "world/road_nav_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace roadtest;
using testsupport::BlockGrid;
using testsupport::TwoLaneProfile;

namespace
{
const UMath::Vector3 kNorth = V(0, 0, 1), kSouth = V(0, 0, -1);

class PathFinderTest : public RoadTest
{
  protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        grid = testsupport::BlockGridOfStreets();
    }
    void TearDown() override
    {
        for (void *n : heldNodes)
            bFree(PathFinder::AStarNodeSlotPool, n);
        heldNodes.clear();
        EndRecording();
        if (PathFinder *finder = PathFinder::Get())
        {
            finder->Release();
            Sim::Activity::GetGC().Collect();
        }
        RoadTest::TearDown();
    }
    PathFinder &Finder()
    {
        PathFinder::Construct(Sim::Param());
        return *PathFinder::Get();
    }
    // A navigator on the grid's western street between rows 0 and 1, facing north.
    void PlaceOnGrid(WRoadNav &nav, WRoadNav::EPathType type, const UMath::Vector3 &at = V(-90, 0, -80))
    {
        nav.SetPathType(type);
        nav.SetNavType(WRoadNav::kTypeDirection);
        nav.InitAtPoint(at, kNorth, true, 0.0f);
        ASSERT_TRUE(nav.IsValid());
    }
    // Leaves only free slots of the node pool.
    void HoldNodesLeaving(int free)
    {
        while (bCountFreeSlots(PathFinder::AStarNodeSlotPool) > free)
            heldNodes.push_back(bMalloc(PathFinder::AStarNodeSlotPool));
    }
    // Segments consecutive in the route share a node and one-way streets are driven their way.
    void ExpectDrivable(const WRoadNav &nav)
    {
        int node = -1;
        for (int i = 0; i < nav.GetNumPathSegments(); ++i)
        {
            const WRoadSegment &s = WRoadNetwork::GetSegment(nav.GetPathSegment(i));
            if (i == 0)
                node = s.fNodeIndex[nav.GetNodeInd()];
            else
            {
                ASSERT_TRUE(s.fNodeIndex[0] == node || s.fNodeIndex[1] == node) << "segment " << i;
                EXPECT_FALSE(s.IsOneWay() && s.fNodeIndex[0] != node) << "segment " << i;
                node = s.fNodeIndex[0] == node ? s.fNodeIndex[1] : s.fNodeIndex[0];
            }
        }
    }
    void StartCapture()
    {
        Joylog::pCapturingBuffer = new JoylogBuffer("unused", 0);
        Joylog::CapturingFlag = true;
    }
    std::vector<uint8_t> StopCapture()
    {
        JoylogBuffer *b = Joylog::pCapturingBuffer;
        std::vector<uint8_t> bytes(b->Buffer, b->Buffer + b->CurrentPosition);
        EndRecording();
        return bytes;
    }
    void StartReplay(const std::vector<uint8_t> &bytes)
    {
        JoylogBuffer *b = new JoylogBuffer("unused", static_cast<int>(bytes.size()));
        memcpy(b->Buffer, bytes.data(), bytes.size());
        b->CurrentLoadPosition = static_cast<int>(bytes.size()); // the whole recording is loaded
        Joylog::pReplayingBuffer = b;
        Joylog::ReplayingFlag = true;
    }
    // Without writing any file.
    static void EndRecording()
    {
        delete Joylog::pCapturingBuffer;
        Joylog::pCapturingBuffer = nullptr;
        Joylog::CapturingFlag = false;
        Joylog::StopReplaying();
    }
    static std::vector<unsigned short> Route(const WRoadNav &nav)
    {
        std::vector<unsigned short> route;
        for (int i = 0; i < nav.GetNumPathSegments(); ++i)
            route.push_back(nav.GetPathSegment(i));
        return route;
    }

    BlockGrid grid;
    std::vector<void *> heldNodes;
};

TEST_F(PathFinderTest, FindsAShortestDrivableRouteAcrossTheBlocks)
{
    ASSERT_TRUE(Load(grid.roads));
    Finder();
    WRoadNav nav;
    PlaceOnGrid(nav, WRoadNav::kPathGPS);
    const UMath::Vector3 goal = V(90, 0, 75); // on the eastern street between rows 5 and 6
    ASSERT_TRUE(nav.FindPathNow(goal, nullptr, nullptr));
    EXPECT_EQ(nav.GetNavType(), WRoadNav::kTypePath);
    EXPECT_EQ(nav.GetPathSegment(0), grid.NorthStreet(0, 0));
    EXPECT_EQ(nav.GetPathSegment(nav.GetNumPathSegments() - 1), grid.NorthStreet(5, 6));
    ExpectDrivable(nav);
    // The blocks' way from (-90, -80) to (90, 75): 180 m east and 155 m north.
    EXPECT_NEAR(nav.GetPathDistanceRemaining(), 335.0f, 0.5f);
    EXPECT_EQ(nav.GetPathGoalSegment(), grid.NorthStreet(5, 6));
    EXPECT_FALSE(nav.FindingPath());

    // The navigator drives the route to the goal's street.
    for (int i = 0; i < 40 && nav.GetSegmentInd() != grid.NorthStreet(5, 6); ++i)
        nav.IncNavPosition(10.0f, V(0, 0, 0), 10.0f);
    EXPECT_EQ(nav.GetSegmentInd(), grid.NorthStreet(5, 6));

    // Placed again near the route it stands on the nearest route segment, facing along it.
    WRoadNav other;
    other.SetNavType(WRoadNav::kTypePath);
    other.SetPath(Route(nav).data(), nav.GetNumPathSegments());
    UMath::Vector3 closest, direction;
    short segment = -1;
    float t = 0;
    ASSERT_TRUE(other.FindClosestOnPath(V(-88, 0, -70), closest, direction, segment, t));
    EXPECT_EQ(segment, grid.NorthStreet(0, 0));
    EXPECT_NEAR(closest.x, -90.0f, 1e-3f);
    EXPECT_GT(direction.z, 0.0f);
    other.InitAtPath(V(-88, 0, -70), true);
    EXPECT_TRUE(other.IsValid());
    EXPECT_EQ(other.GetSegmentInd(), grid.NorthStreet(0, 0));
    EXPECT_EQ(other.GetNodeInd(), 1);
}

// Which streets a search may take by its path type: cops mind only one-way streets, helicopters
// and untyped searches nothing; racers, GPS, the player and race routes are kept off one-way
// streets driven the wrong way and off both kinds of barrier.
TEST_F(PathFinderTest, EachPathTypeKeepsOffItsOwnStreets)
{
    ASSERT_TRUE(Load(grid.roads));
    WRoadNav nav;
    PlaceOnGrid(nav, WRoadNav::kPathGPS);
    AStarSearch *search = Finder().Submit(&nav, V(90, 0, 75), nullptr, nullptr);
    ASSERT_NE(search, nullptr);
    WRoadSegment street = WRoadNetwork::GetSegment(grid.NorthStreet(0, 0));
    ASSERT_FALSE(street.IsShortcut());
    street.SetFlag(WRoadSegment::kOneWay, false);
    street.SetFlag(WRoadSegment::kCrossesBarrier, false);
    street.SetFlag(WRoadSegment::kCrossesDriveThroughBarrier, false);
    struct Row
    {
        WRoadNav::EPathType type;
        bool wrongWay, barrier, driveThrough; // admissible on each
    };
    const Row rows[] = {{WRoadNav::kPathCop, false, true, true},       {WRoadNav::kPathNone, true, true, true},
                        {WRoadNav::kPathChopper, true, true, true},    {WRoadNav::kPathRacer, false, false, false},
                        {WRoadNav::kPathGPS, false, false, false},     {WRoadNav::kPathPlayer, false, false, false},
                        {WRoadNav::kPathRaceRoute, false, false, false}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.type));
        EXPECT_TRUE(search->Admissible(street, true, row.type));
        EXPECT_TRUE(search->Admissible(street, false, row.type));
        WRoadSegment oneWay = street;
        oneWay.SetFlag(WRoadSegment::kOneWay, true);
        EXPECT_TRUE(search->Admissible(oneWay, true, row.type));
        EXPECT_EQ(search->Admissible(oneWay, false, row.type), row.wrongWay);
        WRoadSegment barrier = street;
        barrier.SetFlag(WRoadSegment::kCrossesBarrier, true);
        EXPECT_EQ(search->Admissible(barrier, true, row.type), row.barrier);
        WRoadSegment driveThrough = street;
        driveThrough.SetFlag(WRoadSegment::kCrossesDriveThroughBarrier, true);
        EXPECT_EQ(search->Admissible(driveThrough, true, row.type), row.driveThrough);
    }
    nav.CancelPathFinding();
}

TEST_F(PathFinderTest, SubmitRefusals)
{
    ASSERT_TRUE(Load(grid.roads));
    PathFinder &finder = Finder();
    std::vector<std::unique_ptr<WRoadNav>> navs;
    for (int i = 0; i < PathFinder::kNumSearches + 1; ++i)
    {
        navs.push_back(std::make_unique<WRoadNav>());
        PlaceOnGrid(*navs.back(), WRoadNav::kPathNone);
    }
    for (int i = 0; i < PathFinder::kNumSearches; ++i)
        EXPECT_TRUE(navs[i]->FindPath(V(90, 0, 75), nullptr, nullptr));
    EXPECT_FALSE(navs.back()->FindPath(V(90, 0, 75), nullptr, nullptr)) << "16 searches queued";
    EXPECT_EQ(finder.NumSearches(), PathFinder::kNumSearches);
    // A second request of a queued navigator keeps its search.
    AStarSearch *pending = finder.Pending(navs[0].get());
    EXPECT_TRUE(navs[0]->FindPath(V(-90, 0, 75), nullptr, nullptr));
    EXPECT_EQ(finder.Pending(navs[0].get()), pending);
    navs[0].reset(); // a navigator that goes takes its search along
    EXPECT_EQ(finder.NumSearches(), PathFinder::kNumSearches - 1);
    for (auto &nav : navs)
        if (nav)
            nav->CancelPathFinding();
    EXPECT_EQ(finder.NumSearches(), 0);

    WRoadNav nav;
    PlaceOnGrid(nav, WRoadNav::kPathNone);
    HoldNodesLeaving(1);
    EXPECT_FALSE(nav.FindPath(V(90, 0, 75), nullptr, nullptr)) << "node pool nearly empty";
    HoldNodesLeaving(0);
    for (void *n : heldNodes)
        bFree(PathFinder::AStarNodeSlotPool, n);
    heldNodes.clear();

    // A race route is only searched with its shortcut allowances.
    WRoadNav race;
    PlaceOnGrid(race, WRoadNav::kPathRaceRoute);
    EXPECT_FALSE(race.FindPath(V(90, 0, 75), nullptr, nullptr));
    const unsigned char allowed[4] = {1, 1, 1, 1};
    EXPECT_TRUE(race.FindPathNow(V(90, 0, 75), nullptr, allowed));
    ExpectDrivable(race);
}

TEST_F(PathFinderTest, ExhaustedNodesGiveAHalfWayRouteExceptForRaceRoutes)
{
    ASSERT_TRUE(Load(grid.roads));
    PathFinder &finder = Finder();
    for (WRoadNav::EPathType type : {WRoadNav::kPathNone, WRoadNav::kPathGPS, WRoadNav::kPathRaceRoute})
    {
        SCOPED_TRACE(static_cast<int>(type));
        const unsigned char allowed[4] = {1, 1, 1, 1};
        WRoadNav nav;
        PlaceOnGrid(nav, type);
        HoldNodesLeaving(12);
        ASSERT_TRUE(nav.FindPath(V(90, 0, 75), nullptr, allowed));
        AStarSearch *search = finder.Pending(&nav);
        ASSERT_NE(search, nullptr);
        search->Service(1000.0f);
        if (type == WRoadNav::kPathNone)
        {
            EXPECT_EQ(search->GetState(), ASTAR_HALF_WAY);
            ASSERT_GT(nav.GetNumPathSegments(), 0);
            EXPECT_EQ(nav.GetNavType(), WRoadNav::kTypePath);
            ExpectDrivable(nav);
            // Towards the goal: the best node so far is nearer to it than the start, and the route ends there.
            const AStarNode *best = search->GetSolution();
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(nav.GetPathSegment(nav.GetNumPathSegments() - 1), best->nSegmentIndex);
            UMath::Vector3 at = WRoadNetwork::GetNode(static_cast<unsigned int>(best->nRoadNode)).fPosition;
            EXPECT_LT(RoadMath::Distance(at, V(90, 0, 75)), RoadMath::Distance(V(-90, 0, -80), V(90, 0, 75)));
        }
        else if (type == WRoadNav::kPathGPS)
        {
            // Guidance shows no route that does not reach the goal.
            EXPECT_EQ(search->GetState(), ASTAR_HALF_WAY);
            EXPECT_EQ(nav.GetNumPathSegments(), 0);
        }
        else
        {
            EXPECT_EQ(search->GetState(), ASTAR_NO_WAY);
            EXPECT_EQ(nav.GetNumPathSegments(), 0);
            EXPECT_EQ(nav.GetNavType(), WRoadNav::kTypeDirection);
        }
        finder.Cancel(&nav);
        for (void *n : heldNodes)
            bFree(PathFinder::AStarNodeSlotPool, n);
        heldNodes.clear();
        EXPECT_EQ(bCountFreeSlots(PathFinder::AStarNodeSlotPool), PathFinder::kNumNodes) << "every node returned";
    }
}

// A race route never starts by turning around: a goal just round the corner behind the car is
// reached the long way round the block ahead, where other searches turn.
TEST_F(PathFinderTest, ARaceRouteGoesTheLongWayRatherThanTurnAround)
{
    ASSERT_TRUE(Load(grid.roads));
    Finder();
    const unsigned char allowed[4] = {1, 1, 1, 1};
    const UMath::Vector3 goal = V(-75, 0, -90); // on row 0 just east of the corner behind
    struct Row
    {
        WRoadNav::EPathType type;
        bool turns;
    };
    for (const Row &row : {Row{WRoadNav::kPathRaceRoute, false}, Row{WRoadNav::kPathNone, true}})
    {
        SCOPED_TRACE(static_cast<int>(row.type));
        WRoadNav nav;
        PlaceOnGrid(nav, row.type);
        ASSERT_TRUE(nav.FindPathNow(goal, nullptr, allowed));
        ExpectDrivable(nav);
        EXPECT_EQ(nav.GetPathSegment(nav.GetNumPathSegments() - 1), grid.EastStreet(0, 0));
        // The short way is the street behind and the corner: 10 m and 15 m.
        EXPECT_EQ(nav.GetPathDistanceRemaining() < 30.0f, row.turns) << nav.GetPathDistanceRemaining();
    }
}

TEST_F(PathFinderTest, AGoalInsideTheCookieTrailEndsWithAnEmptyPath)
{
    ASSERT_TRUE(Load(grid.roads));
    PathFinder &finder = Finder();
    const unsigned char allowed[4] = {1, 1, 1, 1};
    for (WRoadNav::EPathType type : {WRoadNav::kPathNone, WRoadNav::kPathRaceRoute})
    {
        WRoadNavWithCookies nav;
        PlaceOnGrid(nav, type);
        nav.IncNavPosition(15.0f, kNorth, 0.0f); // cookies from z = -80 to -66.8 on the street
        nav.SetNavType(WRoadNav::kTypePath);
        const unsigned short old[] = {1, 2};
        nav.SetPath(old, 2);
        ASSERT_TRUE(nav.FindPath(V(-90, 0, -72), nullptr, allowed));
        AStarSearch *search = finder.Pending(&nav);
        search->Service(1000.0f);
        EXPECT_EQ(search->GetServices(), 1);
        EXPECT_EQ(search->GetSteps(), 0);
        EXPECT_EQ(nav.GetNumPathSegments(), 0);
        if (type == WRoadNav::kPathNone)
        {
            EXPECT_EQ(search->GetState(), ASTAR_FULL_WAY);
            EXPECT_EQ(nav.GetNavType(), WRoadNav::kTypePath); // left as it was
        }
        else
        {
            EXPECT_EQ(search->GetState(), ASTAR_NO_WAY);
            EXPECT_EQ(nav.GetNavType(), WRoadNav::kTypeDirection);
        }
        finder.Cancel(&nav);
    }
}

// The trail's newest cookies lie on the navigator's own segment: a goal further along it is ahead
// of the trail, and its route is that segment alone.
TEST_F(PathFinderTest, AGoalAheadOnTheNavigatorsOwnSegmentIsRoutedThere)
{
    ASSERT_TRUE(Load(grid.roads));
    Finder();
    const unsigned char allowed[4] = {1, 1, 1, 1};
    for (WRoadNav::EPathType type : {WRoadNav::kPathPlayer, WRoadNav::kPathRaceRoute})
    {
        SCOPED_TRACE(static_cast<int>(type));
        WRoadNavWithCookies nav;
        PlaceOnGrid(nav, type);
        nav.IncNavPosition(15.0f, kNorth, 0.0f);
        const int own = nav.GetSegmentInd();
        const float navZ = nav.GetPosition().z;
        ASSERT_TRUE(nav.FindPathNow(V(-90, 0, -62), &kNorth, allowed));
        EXPECT_EQ(nav.GetNavType(), WRoadNav::kTypePath);
        ASSERT_EQ(nav.GetNumPathSegments(), 1);
        EXPECT_EQ(nav.GetPathSegment(0), own);
        EXPECT_NEAR(nav.GetPathDistanceRemaining(), -62.0f - navZ, 0.5f);
    }
}

TEST_F(PathFinderTest, ARaceRouteThatWouldTurnAroundIsRefused)
{
    ASSERT_TRUE(Load(grid.roads));
    Finder();
    const unsigned char allowed[4] = {1, 1, 1, 1};
    WRoadNav race;
    PlaceOnGrid(race, WRoadNav::kPathRaceRoute, grid.raceStart);
    EXPECT_FALSE(race.FindPathNow(grid.turnAroundGoal, nullptr, allowed));
    EXPECT_EQ(race.GetNumPathSegments(), 0);
    EXPECT_EQ(race.GetNavType(), WRoadNav::kTypeDirection);
    EXPECT_EQ(race.GetNodeInd(), 1);

    // Another driver turns round for it (the goal asked for southbound, as the car will drive it).
    WRoadNav car;
    PlaceOnGrid(car, WRoadNav::kPathNone, grid.raceStart);
    EXPECT_TRUE(car.FindPathNow(grid.turnAroundGoal, &kSouth, nullptr));
    EXPECT_EQ(car.GetNumPathSegments(), 1);
    EXPECT_EQ(car.GetNodeInd(), 0);
    EXPECT_LT(car.GetForwardVector().z, 0.0f);
    EXPECT_NEAR(car.GetPathDistanceRemaining(), 8.0f, 0.1f);
}

TEST_F(PathFinderTest, ARouteLongerThanTheArrayIsCutFromTheGoalEnd)
{
    // 600 short segments in a row north.
    RoadNetworkDesc chain;
    int p = chain.Profile(TwoLaneProfile());
    int previous = chain.Node(V(0, 0, -90), p);
    for (int i = 1; i <= 600; ++i)
    {
        int next = chain.Node(V(0, 0, -90 + 0.3f * static_cast<float>(i)), p);
        chain.Segment(previous, next);
        previous = next;
    }
    ASSERT_TRUE(Load(chain));
    Finder();
    WRoadNav nav;
    nav.InitAtSegment(static_cast<short>(0), V(0, 0, -89.9f), kNorth, true);
    ASSERT_TRUE(nav.FindPathNow(V(0, 0, 89.95f), nullptr, nullptr));
    ASSERT_EQ(nav.GetNumPathSegments(), WRoadNav::kMaxPathSegments);
    for (int i = 0; i < nav.GetNumPathSegments(); ++i)
        ASSERT_EQ(nav.GetPathSegment(i), i);
}

TEST_F(PathFinderTest, OfEqualTotalsTheNodeInsertedLastIsExpandedFirst)
{
    // From Q-S, G is 100 m away either by one segment or by two of 50 m through W; the goal lies
    // on G-H. G by the direct segment enters the open list first, G by W later with the same
    // total: the later one is expanded first and its way is the route.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int q = roads.Node(V(0, 0, -99), p), start = roads.Node(V(0, 0, -90), p);
    int g = roads.Node(V(0, 0, 0), p), h = roads.Node(V(0, 0, 20), p);
    int w = roads.Node(V(-20, 0, -45), p);
    roads.Segment(q, start);
    roads.Segment(g, h);
    const int direct = roads.Segment(start, g);
    const int first = roads.Segment(start, w), second = roads.Segment(w, g);
    roads.segments[direct].length = 100.0f;
    roads.segments[first].length = 50.0f;
    roads.segments[second].length = 50.0f;
    ASSERT_TRUE(Load(roads));
    Finder();
    WRoadNav nav;
    nav.InitAtPoint(V(0, 0, -92), kNorth, true, 0.0f);
    ASSERT_TRUE(nav.FindPathNow(V(0, 0, 10), nullptr, nullptr));
    const std::vector<unsigned short> throughW = {0, static_cast<unsigned short>(first),
                                                  static_cast<unsigned short>(second), 1};
    EXPECT_EQ(Route(nav), throughW);
}

TEST_F(PathFinderTest, CostsBeyondSixteenKilometresStayInOrder)
{
    // From Q-S two chains of 1-km segments (lengths as recorded, not as drawn) meet at G: the west
    // one 17 km long, the east one 16.2 km; the goal lies on G-H. A cost that wrapped past
    // 16,384 m would make the longer chain look cheap.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int q = roads.Node(V(0, 0, -99), p), start = roads.Node(V(0, 0, -90), p);
    int g = roads.Node(V(0, 0, 0), p), h = roads.Node(V(0, 0, 20), p);
    roads.Segment(q, start);
    roads.Segment(g, h);
    std::vector<int> east;
    for (float x : {-10.0f, 10.0f})
    {
        int previous = start;
        for (int i = 1; i <= 16; ++i)
        {
            int next = roads.Node(V(x, 0, -90 + 5.0f * static_cast<float>(i)), p);
            int s = roads.Segment(previous, next);
            roads.segments[s].length = 1000.0f;
            if (x > 0)
                east.push_back(s);
            previous = next;
        }
        int last = roads.Segment(previous, g);
        roads.segments[last].length = x < 0 ? 1000.0f : 200.0f;
        if (x > 0)
            east.push_back(last);
    }
    ASSERT_TRUE(Load(roads));
    Finder();
    WRoadNav nav;
    nav.InitAtPoint(V(0, 0, -92), kNorth, true, 0.0f);
    ASSERT_TRUE(nav.FindPathNow(V(0, 0, 10), nullptr, nullptr));
    std::vector<unsigned short> expected = {0};
    expected.insert(expected.end(), east.begin(), east.end());
    expected.push_back(1);
    EXPECT_EQ(Route(nav), expected);
}

TEST_F(PathFinderTest, AReplayExpandsTheRecordedCounts)
{
    ASSERT_TRUE(Load(grid.roads));
    PathFinder &finder = Finder();
    WRoadNav live;
    PlaceOnGrid(live, WRoadNav::kPathGPS);
    ASSERT_TRUE(live.FindPathNow(V(90, 0, 75), nullptr, nullptr));

    testsupport::JoylogWriter log;
    const int counts[] = {5, 7, 100000};
    const float times[] = {0.5f, 0.25f, 0.125f};
    for (int i = 0; i < 3; ++i)
        log.Value(JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, static_cast<uint32_t>(counts[i]), 32)
            .Float(JOYLOG_CHANNEL_PATHFINDER_TIMEOUT, times[i]);
    StartReplay(log.Data());
    WRoadNav nav;
    PlaceOnGrid(nav, WRoadNav::kPathGPS);
    ASSERT_TRUE(nav.FindPath(V(90, 0, 75), nullptr, nullptr));
    AStarSearch *search = finder.Pending(&nav);
    EXPECT_EQ(search->Service(1000.0f), 0.5f);
    EXPECT_EQ(search->GetSteps(), 5);
    EXPECT_EQ(search->Service(1000.0f), 0.25f);
    EXPECT_EQ(search->GetSteps(), 12);
    EXPECT_EQ(search->GetState(), ASTAR_SEARCHING);
    EXPECT_EQ(search->Service(1000.0f), 0.125f);
    EXPECT_EQ(search->GetState(), ASTAR_FULL_WAY);
    EXPECT_EQ(search->GetSearchTime(), 0.875f);
    EXPECT_EQ(Route(nav), Route(live));
    finder.Cancel(&nav);
}

TEST_F(PathFinderTest, ACapturedSearchReplaysIdentically)
{
    ASSERT_TRUE(Load(grid.roads));
    PathFinder &finder = Finder();
    struct Run
    {
        std::vector<unsigned short> route;
        int steps, services;
        float time;
    };
    auto run = [&]()
    {
        WRoadNav nav;
        PlaceOnGrid(nav, WRoadNav::kPathGPS);
        EXPECT_TRUE(nav.FindPath(V(90, 0, 75), nullptr, nullptr));
        AStarSearch *search = finder.Pending(&nav);
        // Slices far below a millisecond: how many nodes each takes depends on the host.
        while (search->GetState() == ASTAR_SEARCHING)
            search->Service(0.002f);
        Run r = {Route(nav), search->GetSteps(), search->GetServices(), search->GetSearchTime()};
        finder.Cancel(&nav);
        return r;
    };
    StartCapture();
    Run captured = run();
    std::vector<uint8_t> log = StopCapture();
    ASSERT_EQ(log.size(), static_cast<size_t>(captured.services) * 10u); // two 32-bit entries per service
    StartReplay(log);
    Run replayed = run();
    EXPECT_TRUE(Joylog::pReplayingBuffer == nullptr || Joylog::pReplayingBuffer->IsAtEnd());
    EXPECT_EQ(replayed.route, captured.route);
    EXPECT_EQ(replayed.steps, captured.steps);
    EXPECT_EQ(replayed.services, captured.services);
    EXPECT_EQ(replayed.time, captured.time);
    EXPECT_FALSE(captured.route.empty());
}

TEST_F(PathFinderTest, TheActivityServicesSearchesOnItsTask)
{
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    roads.Segment(roads.Node(V(0, 0, 0), p), roads.Node(V(0, 0, 50), p));
    ASSERT_TRUE(Load(roads));
    vault.Init();
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("PathFinder"), Sim::Param());
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(PathFinder::Construct(Sim::Param()), activity) << "one instance";
    WRoadNav nav;
    nav.InitAtPoint(V(0, 0, 10), kNorth, true, 0.0f);
    ASSERT_TRUE(nav.FindPath(V(0, 0, 40), nullptr, nullptr));
    EXPECT_TRUE(nav.FindingPath());
    // The task runs with the time of each drawn frame.
    int frames = eFrameCounter;
    vault.Step(1);
    EXPECT_TRUE(nav.FindingPath());
    ++eFrameCounter;
    vault.Step(1);
    eFrameCounter = frames;
    EXPECT_FALSE(nav.FindingPath());
    EXPECT_EQ(nav.GetNumPathSegments(), 1);
    EXPECT_NEAR(nav.GetPathDistanceRemaining(), 30.0f, 0.05f);
    activity->Release();
    vault.Step(1); // collected at the start of the next update
    EXPECT_EQ(PathFinder::Get(), nullptr);
    EXPECT_FALSE(nav.FindPath(V(0, 0, 40), nullptr, nullptr));
    vault.Shutdown();
}
} // namespace
