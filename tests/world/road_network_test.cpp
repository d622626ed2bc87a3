/*
 * Checks how packed road records are decoded, how a road group is validated on loading, and how
 * the loaded network answers geometry, lane and route queries. The fixture-based tests describe a
 * small layout, load it into a world and read it back through WRoadNetwork, whose one instance is
 * shared by static accessors. Barriers and race parameters feed into loading, so a test that
 * expects marks straight after Load sets them first. Node, segment and road indices follow the
 * order in which the description adds them, and the expectations rely on that. The lane, profile
 * and pure geometry tests run without a world.
 */
#include "road_fixture.h"

#include "base/bspline.h"
#include "sim/sim_subsystem.h"

#include <gtest/gtest.h>

#include <functional>

using namespace roadtest;
using testsupport::RoadLaneDesc;
using testsupport::RoadProfileDesc;
using testsupport::TwoLaneProfile;

namespace
{
// A two-lane road from (0, 0, 0) north to (0, 0, 50) on road 0, and a curved segment on from there
// bending east to (20, 0, 80), the end node without a profile.
RoadNetworkDesc RoadAndBend()
{
    RoadNetworkDesc roads;
    int lanes = roads.Profile(TwoLaneProfile());
    // The second value is the speech id that the segment query test reads back as 77.
    int road = roads.Road(256, 77);
    // Nodes 0, 1 and 2 in this order. Leaving the profile off the last one gives the bend one end
    // with lanes and one without, which the lane count and missing profile tests depend on.
    int a = roads.Node(V(0, 0, 0), lanes), b = roads.Node(V(0, 0, 50), lanes), c = roads.Node(V(20, 0, 80));
    roads.Segment(a, b, 0, road);
    // No road is passed here, so GetSegmentRoad has a segment for which it must return null.
    roads.CurvedSegment(b, c, V(0, 0, 15), V(-10, 0, 0));
    return roads;
}

// Compares axis by axis, so the tolerance bounds each component and not the distance between the
// points. The checks are non-fatal: a loop that calls this goes on to its next case after a
// failure.
void ExpectNear(const UMath::Vector3 &a, const UMath::Vector3 &b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

// The word holds the type in bits 0 to 3, the width in bits 4 to 17 and the offset in bits 18 to
// 31. One unit is 100/8191 m, so 287 units are about 3.50 m and -143 units about -1.75 m.
TEST(WRoadLane, FieldsReadWithShiftsAndSignExtension)
{
    // type 10, width 287 units, offset -143 units.
    WRoadLane lane{10u | (287u << 4) | ((static_cast<uint32_t>(-143) & 0x3FFFu) << 18)};
    EXPECT_EQ(lane.GetType(), 10u);
    EXPECT_EQ(lane.GetBitsSigned(4, 14), 287);
    EXPECT_EQ(lane.GetBitsSigned(18, 14), -143);
    // Read without sign extension, the same field is 16384 - 143 = 16241, which is 0x3FFF - 142.
    // The signed reading has to copy the field's top bit upwards to get -143 back.
    EXPECT_EQ(lane.GetBits(18, 14), 0x3FFFu - 142u);
    EXPECT_NEAR(lane.GetWidth(), 287 * 100.0f / 8191.0f, 1e-5f);
    EXPECT_NEAR(lane.GetOffset(), -143 * 100.0f / 8191.0f, 1e-5f);
}

TEST(WRoadProfile, TrafficLanesCountedFromTheMiddleAndFromTheKerb)
{
    // Backward: 0 traffic, 1 parking (7); forward: 2 traffic, 3 type 10, 4 traffic.
    WRoadProfile p = {};
    // Lanes below the middle index run backward, those from it onward run forward. Only the type
    // bits are filled in below, so widths and offsets stay zero and the counting cannot depend on
    // them.
    p.fNumZones = 5;
    p.fMiddleZone = 2;
    const unsigned int types[5] = {1, 7, 1, 10, 1};
    for (int i = 0; i < 5; ++i)
        p.mLanes[i].nBits = types[i];
    EXPECT_EQ(p.GetNumTrafficLanes(true), 2);
    EXPECT_EQ(p.GetNumTrafficLanes(false), 1);
    // The number counts traffic lanes, not array slots: forward number 0 is lane 2, and number 1
    // passes over the type 10 lane 3 to reach lane 4.
    EXPECT_EQ(p.GetNthTrafficLane(0, true), 2);
    EXPECT_EQ(p.GetNthTrafficLane(1, true), 4);
    EXPECT_EQ(p.GetNthTrafficLane(5, true), 4); // fewer lanes: the last index examined
    EXPECT_EQ(p.GetNthTrafficLane(0, false), 0);
    // The kerb is at the outer end of either direction, so forward counting starts at the last
    // lane and goes down, while backward counting starts at lane 0 and goes up.
    EXPECT_EQ(p.GetNthTrafficLaneFromCurb(0, true), 4);
    EXPECT_EQ(p.GetNthTrafficLaneFromCurb(1, true), 2);
    EXPECT_EQ(p.GetNthTrafficLaneFromCurb(0, false), 0);
    // An empty profile still yields index 0 although it has no lane 0. The index alone does not
    // show that a lane exists; the lane count does.
    WRoadProfile none = {};
    EXPECT_EQ(none.GetNthTrafficLane(0, true), 0);
    EXPECT_EQ(none.GetNumTrafficLanes(true), 0);
}

TEST_F(RoadTest, SubSystemStartsAndStopsTheNetwork)
{
    // The subsystem is looked up by the hash of its name, so renaming it in the registration alone
    // would make this lookup fail.
    const Sim::SubSystem *s = Sim::SubSystem::FindInit(UCrc32("WRoadNetwork").GetValue());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mInit, &WRoadNetwork::Init);
    EXPECT_EQ(s->mRestore, &WRoadNetwork::Shutdown);

    ASSERT_TRUE(Load(RoadAndBend()));
    EXPECT_EQ(WRoadNetwork::GetNumNodes(), 3u);
    EXPECT_EQ(WRoadNetwork::GetNumSegments(), 2u);
    EXPECT_TRUE(WRoadNetwork::HasValidTrafficRoads());
    // Three nodes at 32 bytes and two segments at 22 join the two other terms: 64 + 96 + 44 + 8 =
    // 212. A change in the size of either record shows up here.
    EXPECT_EQ(WRoadNetwork::GetTotalMemoryUsage(), 64u + 3 * 32u + 2 * 22u + 8u);
    WRoadNetwork *first = &WRoadNetwork::Get();
    WRoadNetwork::Init(); // idempotent
    EXPECT_EQ(&WRoadNetwork::Get(), first);
    // The static queries must still answer once the instance is gone, with zero counts and not by
    // reading released data.
    WRoadNetwork::Shutdown();
    EXPECT_FALSE(WRoadNetwork::Exists());
    EXPECT_FALSE(WRoadNetwork::IsValid());
    EXPECT_EQ(WRoadNetwork::GetNumSegments(), 0u);
}

// Existing and being valid are separate states: Init creates the instance even when the world has
// no roads, and callers have to test IsValid. Placing a navigator then leaves it invalid.
TEST_F(RoadTest, WorldWithoutRoadGroupGivesAnInvalidNetwork)
{
    ASSERT_EQ(LoadWorld(testsupport::WorldDesc(-100, -100, 10, 20, 20)), 1);
    WRoadNetwork::Init();
    ASSERT_TRUE(WRoadNetwork::Exists());
    EXPECT_FALSE(WRoadNetwork::IsValid());
    EXPECT_EQ(WRoadNetwork::GetNumSegments(), 0u);
    WRoadNav nav;
    nav.InitAtPoint(V(0, 0, 0), V(0, 0, 1), true, 1.0f);
    EXPECT_FALSE(nav.IsValid());
}

TEST_F(RoadTest, DamagedGroupIsRefusedAndLeavesTheNetworkInvalid)
{
    struct Case
    {
        const char *name;
        std::function<void(RoadNetworkDesc &)> damage;
    };
    // Each entry breaks one thing in a layout of 3 nodes, 2 segments, 1 road and 1 two-lane
    // profile. Node 3, road 1 and segment 2 are the first indices out of range, which catches a
    // bound that is off by one. The list of eight segments holds valid indices alone, so its
    // length is what must be refused.
    const Case cases[] = {
        {"no header", [](RoadNetworkDesc &r) { r.omitHeader = true; }},
        {"node count beyond its item", [](RoadNetworkDesc &r) { r.headerNodes = 9; }},
        {"segment count beyond its item", [](RoadNetworkDesc &r) { r.headerSegments = 3; }},
        {"profile index out of range", [](RoadNetworkDesc &r) { r.nodes[0].profile = 4; }},
        {"segment node out of range", [](RoadNetworkDesc &r) { r.segments[1].node[1] = 3; }},
        {"road index out of range", [](RoadNetworkDesc &r) { r.segments[0].road = 1; }},
        {"node segment index out of range",
         [](RoadNetworkDesc &r)
         {
             r.nodes[1].explicitSegments = true;
             r.nodes[1].segments = {0, 2};
         }},
        {"more than seven segments at a node",
         [](RoadNetworkDesc &r)
         {
             r.nodes[1].explicitSegments = true;
             r.nodes[1].segments = {0, 1, 0, 1, 0, 1, 0, 1};
         }},
        {"more than fifteen lanes", [](RoadNetworkDesc &r) { r.profiles[0].lanes.resize(16); }},
        {"middle zone beyond the lanes", [](RoadNetworkDesc &r) { r.profiles[0].middle = 3; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The layout is built anew for each case, so that one kind of damage cannot hide behind
        // that of the case before.
        RoadNetworkDesc roads = RoadAndBend();
        c.damage(roads);
        EXPECT_FALSE(Load(roads));
        ASSERT_TRUE(WRoadNetwork::Exists());
        EXPECT_EQ(WRoadNetwork::GetNumSegments(), 0u);
        EXPECT_EQ(WRoadNetwork::GetNumNodes(), 0u);
        // The network goes first, then the world, then the chunk, so the next case loads from
        // nothing. The fixture's flag is cleared by hand because this unloading is done in the
        // test body.
        WRoadNetwork::Shutdown();
        WWorld::Get()->Close();
        Unloader(0x3B800)(Chunk(*world));
        worldLoaded = false;
    }
}

TEST_F(RoadTest, SegmentQueriesFollowTheRecords)
{
    ASSERT_TRUE(Load(RoadAndBend()));
    WRoadNetwork &net = Net();
    const WRoadSegment &road = WRoadNetwork::GetSegment(0);
    const WRoadSegment &bend = WRoadNetwork::GetSegment(1);
    const WRoadNode *nodes[2];
    net.GetSegmentNodes(road, nodes);
    EXPECT_EQ(nodes[0], &WRoadNetwork::GetNode(0));
    EXPECT_EQ(&net.GetSegmentOppNode(road, *nodes[0]), &WRoadNetwork::GetNode(1));
    EXPECT_EQ(&net.GetSegmentOppNode(0u, *nodes[1]), &WRoadNetwork::GetNode(0));
    // Node 2 is at neither end of the road. The query does not report that but returns the
    // segment's first node, so callers must pass a node that belongs to the segment.
    EXPECT_EQ(&net.GetSegmentOppNode(road, WRoadNetwork::GetNode(2)), &WRoadNetwork::GetNode(0));
    EXPECT_NEAR(road.GetLength(), 50.0f, 0.02f);
    UMath::Vector3 forward;
    // The forward vector is the unit chord between the end nodes and takes no account of the curve
    // handles: (20, 0, 30) over the root of 1300 is about (0.555, 0, 0.832), although the bend
    // leaves its node due north.
    net.GetSegmentForwardVector(1u, forward);
    ExpectNear(forward, V(20 / std::sqrt(1300.0f), 0, 30 / std::sqrt(1300.0f)));
    EXPECT_EQ(net.GetSegmentNumTrafficLanes(road), 2);
    EXPECT_EQ(net.GetSegmentNumTrafficLanes(bend), 2); // the larger of the two ends
    EXPECT_EQ(net.GetSegmentTrafficLaneInd(road, 1), 1);
    // A traffic lane number past the end gives 0 here, whereas GetNthTrafficLane on a profile
    // gives the last index it examined.
    EXPECT_EQ(net.GetSegmentTrafficLaneInd(road, 5), 0);
    EXPECT_TRUE(net.GetSegmentTrafficLaneRightSide(road, 1));
    EXPECT_FALSE(net.GetSegmentTrafficLaneRightSide(road, 0));
    EXPECT_EQ(net.GetSegmentShortcutNumber(road), 255u);
    EXPECT_EQ(WRoadNetwork::GetSegmentRoad(bend), nullptr);
    EXPECT_EQ(WRoadNetwork::GetSegmentRoad(road)->nSpeechId, 77);
}

// One missing end empties both entries, even though node 1 does have a profile. They point to a
// shared profile with zero lanes, so a caller that ignores the false result can still loop over
// the lanes and simply finds none.
TEST_F(RoadTest, MissingProfileGivesFalseAndBothProfilesEmpty)
{
    ASSERT_TRUE(Load(RoadAndBend()));
    const WRoadProfile *profiles[2] = {};
    EXPECT_TRUE(Net().GetSegmentProfiles(WRoadNetwork::GetSegment(0), profiles));
    EXPECT_EQ(profiles[0]->fNumZones, 2);
    // The array still holds the valid pointers from the call above, which shows that a failing
    // call overwrites them.
    EXPECT_FALSE(Net().GetSegmentProfiles(WRoadNetwork::GetSegment(1), profiles));
    EXPECT_EQ(profiles[0], &WRoadNetwork::GetInvalidProfile());
    EXPECT_EQ(profiles[1], &WRoadNetwork::GetInvalidProfile());
    EXPECT_EQ(profiles[0]->fNumZones, 0);
    EXPECT_EQ(&Net().GetSegmentProfile(WRoadNetwork::GetSegment(1), 1), &WRoadNetwork::GetInvalidProfile());
}

TEST_F(RoadTest, CurvedSegmentFollowsItsHandlesAndStraightOneItsChord)
{
    RoadNetworkDesc roads = RoadAndBend();
    ASSERT_TRUE(Load(roads));
    WRoadNetwork &net = Net();
    const WRoadSegment &road = WRoadNetwork::GetSegment(0);
    const WRoadSegment &bend = WRoadNetwork::GetSegment(1);
    UMath::Vector3 p, v;
    // On a straight segment the parameter is the fraction of the chord: 0.3 x 50 m = 15 m.
    net.GetPointOnSegment(road, 0.3f, p);
    ExpectNear(p, V(0, 0, 15));
    net.GetPointAndVecOnSegment(road, 0.3f, p, v);
    ExpectNear(v, V(0, 0, 1));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        net.GetPointOnSegment(bend, t, p);
        ExpectNear(p, roads.PointOn(1, t), 1e-3f);
    }
    // Leaves heading north, arrives heading east.
    net.GetPointAndVecOnSegment(bend, 0.0f, p, v);
    ExpectNear(v, V(0, 0, 1));
    net.GetPointAndVecOnSegment(bend, 1.0f, p, v);
    // The end handle (-10, 0, 0) points back along the curve from the end node, so the direction
    // of arrival is its opposite, east.
    ExpectNear(v, V(1, 0, 0));
    USpline spline;
    net.BuildSegmentSpline(bend, spline);
    UMath::Vector4 q;
    spline.EvaluateSpline(0.5f, q);
    ExpectNear(V(q.x, q.y, q.z), roads.PointOn(1, 0.5f));
}

TEST(WRoadNetworkGeometry, LinePointIntersectClampsOnlyWhenAsked)
{
    struct Case
    {
        UMath::Vector3 p;
        bool clamp;
        float t;
        UMath::Vector3 out;
    };
    const UMath::Vector3 a = V(0, 0, 0), b = V(10, 0, 0);
    const Case cases[] = {
        {V(-4, 0, 3), true, 0.0f, a},          // behind a
        {V(-4, 0, 3), false, -0.4f, V(-4, 0, 0)}, // on the extended line
        {V(14, 0, -2), true, 1.0f, b},         // beyond b
        {V(14, 0, -2), false, 1.4f, V(14, 0, 0)},
        {V(2.5f, 0, 7), true, 0.25f, V(2.5f, 0, 0)},
    };
    for (const Case &c : cases)
    {
        UMath::Vector3 out;
        EXPECT_NEAR(WRoadNetwork::GetLinePointIntersect(a, b, c.p, out, c.clamp), c.t, 1e-6f);
        ExpectNear(out, c.out, 1e-5f);
    }
    UMath::Vector3 out;
    // With both ends equal there is no length to divide by. The answer is 0 and the point a, even
    // with clamping off.
    EXPECT_EQ(WRoadNetwork::GetLinePointIntersect(a, a, V(3, 0, 0), out, false), 0.0f); // no line
    ExpectNear(out, a);
}

TEST_F(RoadTest, AttachedDirectionalSegmentSkipsDecisionsAndTheExcluded)
{
    // Node 1 joins a road (segment 0) and two junction segments (1, 2).
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), b = roads.Node(V(0, 0, 40), p), c = roads.Node(V(-10, 0, 50), p),
        d = roads.Node(V(10, 0, 50), p);
    roads.Segment(a, b);
    roads.Segment(b, c, testsupport::kRoadDecision);
    roads.Segment(b, d, testsupport::kRoadDecision);
    ASSERT_TRUE(Load(roads));
    const WRoadNode &junction = WRoadNetwork::GetNode(1);
    // The second argument is the index of the segment to leave out. Without segment 1 the node
    // still offers 0 and 2, and 2 is a junction segment, so 0 is returned. Without 0 just the two
    // junction segments remain and the result is null.
    EXPECT_EQ(GetAttachedDirectionalSegment(junction, 1), &WRoadNetwork::GetSegment(0));
    EXPECT_EQ(GetAttachedDirectionalSegment(junction, 0), nullptr);
}

TEST(WRoadNetworkBarriers, SegmentIsCutIntoAtLeastFourPieces)
{
    // n = max(4, ceil(length x 0.1)); the curve is sampled at the n + 1 points t = i / n.
    struct Case
    {
        float metres;
        int pieces;
    };
    for (const Case &c : {Case{5.0f, 4}, Case{40.0f, 4}, Case{41.0f, 5}, Case{95.0f, 10}, Case{1000.0f, 100}})
    {
        WRoadSegment s = {};
        // Length is the one field set, since the piece count depends on nothing else. It is stored
        // in whole units, and 40 m and 1000 m sit exactly on a step: a unit that rounded them
        // upwards would add a piece.
        s.nLength = static_cast<uint16_t>(std::lround(c.metres / WRoadSegment::kLengthUnit));
        EXPECT_EQ(WRoadNetwork::BarrierPieces(s), c.pieces) << c.metres << " m";
    }
}

TEST_F(RoadTest, BarriersMarkTheSegmentsTheyCrossUnlessExempt)
{
    // Three parallel roads north from z = 0 to z = 60 at x = -40, 0 and 40, roads 0, 1, 2.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    for (int i = 0; i < 3; ++i)
    {
        float x = -40.0f + 40.0f * static_cast<float>(i);
        int road = roads.Road();
        roads.Segment(roads.Node(V(x, 0, 0), p), roads.Node(V(x, 0, 60), p), 0, road);
    }
    // Takes world x and z and swaps them into track order with x negated, so world (-50, 30)
    // becomes track (30, 50).
    auto barrier = [](float x0, float z0, float x1, float z1, bool player)
    {
        // Track coordinates (x, y) = world (z, -x).
        return TrackPathBarrier{{bVector2(z0, -x0), bVector2(z1, -x1)}, 1, 0, static_cast<uint8_t>(player), 0, 0};
    };
    TrackPathBarrier barriers[] = {
        barrier(-50, 30, 5, 30, false),   // across roads 0 and 1
        barrier(35, 10, 45, 10, true),    // across road 2, drive-through
        barrier(60, 80, 90, 80, false),   // over cells without segments
        barrier(-45, 50, 45, 50, false),  // across all three, disabled below
    };
    // Resolving must pass over this barrier. Otherwise road 2 would gain the ordinary barrier mark
    // that is expected to be absent below.
    barriers[3].Enabled = 0;
    TheTrackPathManager.SetBarriers(barriers, 4);
    auto params = std::make_unique<GRaceParameters>(GRace::kRaceType_P2P);
    // The marker stands 1 m beside road 1 and faces along it. Barrier 0 does cross that road, so
    // its missing mark comes from the exemption and not from the geometry.
    params->mBarrierExemptions.push_back({V(-1, 0, 20), V(0, 0, 1)}); // exempts road 1
    StartRace(std::move(params));
    ASSERT_TRUE(Load(roads, 2.0f));
    EXPECT_TRUE(WRoadNetwork::GetSegment(0).CrossesBarrier());
    EXPECT_FALSE(WRoadNetwork::GetSegment(1).CrossesBarrier());
    EXPECT_FALSE(WRoadNetwork::GetSegment(2).CrossesBarrier());
    EXPECT_TRUE(WRoadNetwork::GetSegment(2).CrossesDriveThroughBarrier());
    EXPECT_FALSE(WRoadNetwork::GetSegment(0).CrossesDriveThroughBarrier());

    // Only the barrier over empty cells: nothing is marked.
    TheTrackPathManager.SetBarriers(&barriers[2], 1);
    // Segments 0 and 2 carry marks from the load, so finding none afterwards shows that resolving
    // clears the old marks before it sets new ones.
    Net().ResolveBarriers();
    for (unsigned int s = 0; s < 3; ++s)
        EXPECT_EQ(WRoadNetwork::GetSegment(s).fFlags & 0x3000, 0) << s;
    // This is a plain geometry test: it answers true for the disabled barrier, because the enabled
    // state is applied by the resolving step and not here.
    EXPECT_TRUE(Net().SegmentCrossesBarrier(WRoadNetwork::GetSegment(0), barriers[3]));
    EXPECT_FALSE(Net().SegmentCrossesBarrier(WRoadNetwork::GetSegment(0), barriers[1]));
}

TEST_F(RoadTest, FreeRoamingExemptsTheRoadAtItsFixedPoint)
{
    // A road through the fixed point (-2511, 147.8, 1783) in a world placed around it.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int road = roads.Road();
    roads.Segment(roads.Node(V(-2540, 147.8f, 1783), p), roads.Node(V(-2480, 147.8f, 1783), p), 0, road);
    // In world terms the barrier runs from z = 1770 to 1800 at x = -2511, so it cuts the road,
    // which lies along z = 1783, at the fixed point itself.
    TrackPathBarrier across = {{bVector2(1770, 2511), bVector2(1800, 2511)}, 1, 0, 0, 0, 0};
    TheTrackPathManager.SetBarriers(&across, 1);
    testsupport::WorldDesc desc(-2600, 1700, 10, 20, 20);
    roads.AddTo(desc, 2.0f);
    ASSERT_EQ(LoadWorld(desc), 1);
    WRoadNetwork::Init();
    ASSERT_TRUE(WRoadNetwork::IsValid());
    EXPECT_TRUE(WRoadNetwork::GetSegment(0).CrossesBarrier()); // no race: nothing exempt
    // Null parameters start free roaming, which differs from the state above with no race at all.
    // The mark set by Init is still there and has to be dropped by the resolving call that
    // follows.
    StartRace(nullptr);
    Net().ResolveBarriers();
    EXPECT_FALSE(WRoadNetwork::GetSegment(0).CrossesBarrier());
}

TEST_F(RoadTest, ShortcutMarkersNumberTheirRoads)
{
    // A main road and a shortcut road beside it; the marker stands on the shortcut.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int mainRoad = roads.Road(), cut = roads.Road(128);
    roads.Segment(roads.Node(V(0, 0, 0), p), roads.Node(V(0, 0, 60), p), 0, mainRoad);
    roads.Segment(roads.Node(V(30, 0, 0), p), roads.Node(V(30, 0, 60), p), 0, cut);
    auto params = std::make_unique<GRaceParameters>(GRace::kRaceType_P2P);
    // The marker is 1 m from the shortcut road and 31 m from the main one. Its index in the list,
    // 0, becomes the road's shortcut number, while 255 stands for no shortcut.
    params->mShortcuts.push_back({V(31, 0, 20), V(0, 0, 1), 0.2f, 0.8f});
    StartRace(std::move(params));
    ASSERT_TRUE(Load(roads));
    EXPECT_FALSE(WRoadNetwork::GetSegment(0).IsShortcut());
    EXPECT_TRUE(WRoadNetwork::GetSegment(1).IsShortcut());
    EXPECT_EQ(WRoadNetwork::GetRoad(1).nShortcut, 0);
    EXPECT_EQ(WRoadNetwork::GetRoad(0).nShortcut, 255);
    EXPECT_EQ(Net().GetSegmentShortcutNumber(WRoadNetwork::GetSegment(1)), 0u);
    WRoadNav route;
    const unsigned short path[] = {0, 1};
    route.SetPath(path, 2);
    // The path is already set, but the navigator type is checked first. Once the type is right,
    // segment 0 has no shortcut and segment 1 supplies number 0.
    EXPECT_EQ(route.FirstShortcutInPath(), 255u); // not a path navigator
    route.SetNavType(WRoadNav::kTypePath);
    EXPECT_EQ(route.FirstShortcutInPath(), 0u);
    // The segment flag and the number on the road are kept separately, so a reset has to clear
    // both.
    Net().ResetShortcuts();
    EXPECT_FALSE(WRoadNetwork::GetSegment(1).IsShortcut());
    EXPECT_EQ(WRoadNetwork::GetRoad(1).nShortcut, 255);
}

TEST_F(RoadTest, RaceRouteFlagsThePathAndItsDirection)
{
    // 0: A->B, 1: C->B (drawn against the route), 2: C->D.
    RoadNetworkDesc roads;
    int p = roads.Profile(TwoLaneProfile());
    int a = roads.Node(V(0, 0, 0), p), b = roads.Node(V(0, 0, 40), p), c = roads.Node(V(0, 0, 80), p),
        d = roads.Node(V(40, 0, 80), p);
    roads.Segment(a, b);
    roads.Segment(c, b);
    roads.Segment(c, d);
    roads.Segment(a, d); // not on the route
    ASSERT_TRUE(Load(roads));
    // The route runs A, B, C, D. Segment 1 is drawn from C to B, so the route passes it from its
    // second node to its first and it must not be flagged as forward.
    const unsigned short path[] = {0, 1, 2};
    WRoadNav nav;
    nav.SetPath(path, 3);
    Net().AddRaceSegments(nav); // not a path navigator: nothing
    EXPECT_FALSE(WRoadNetwork::GetSegment(0).IsInRace());
    nav.SetNavType(WRoadNav::kTypePath);
    Net().AddRaceSegments(nav);
    EXPECT_TRUE(WRoadNetwork::GetSegment(0).IsInRace() && WRoadNetwork::GetSegment(0).RaceRouteForward());
    EXPECT_TRUE(WRoadNetwork::GetSegment(1).IsInRace() && !WRoadNetwork::GetSegment(1).RaceRouteForward());
    EXPECT_TRUE(WRoadNetwork::GetSegment(2).IsInRace() && WRoadNetwork::GetSegment(2).RaceRouteForward());
    EXPECT_FALSE(WRoadNetwork::GetSegment(3).IsInRace());
    // Set by hand so that the reset has something to withdraw: once the segments lose their race
    // flags, a filter still counted as valid would reject every one of them.
    WRoadNetwork::SetRaceFilterValid(true);
    Net().ResetRaceSegments();
    EXPECT_FALSE(WRoadNetwork::IsRaceFilterValid());
    for (unsigned int s = 0; s < 4; ++s)
        EXPECT_EQ(WRoadNetwork::GetSegment(s).fFlags & 0x8004, 0) << s;
}
