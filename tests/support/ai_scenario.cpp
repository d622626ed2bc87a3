/*
 * Builds small road maps and runs a headless simulation over them, so that tests can place AI cars
 * and measure how they drive. A map builder fills a road description, lays flat ground and walls
 * over it, and samples a route through the segments it has just numbered. The scenario then loads
 * that map, starts the simulation and hands out vehicle indices, and stepping it appends to a
 * track for each vehicle that is alive. Recorded positions go back to the route, which turns them
 * into metres driven. Global state such as the frame counter, track barriers and road network is
 * shared, so construction and teardown follow a strict order.
 */
#include "support/ai_scenario.h"

#include "ai/ai_perp_vehicle.h"
#include "ai/ai_vehicle_traffic.h"
#include "ai/ivehicle_ai.h"
#include "main/event_queue.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "police/ai_vehicle_pursuit.h"
#include "render/display_frame.h"
#include "sim/isimable.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace testsupport
{
namespace
{
constexpr float kGroundPiece = 20.0f;        // m, the ground's strips and squares
// On the loop's 30 m quarter turns (about 47 m of arc) this gives pieces of about 0.74 m, whose
// chords cut inside the arc by only some 2 mm.
constexpr int kSamplesPerSegment = 64;       // route samples along each segment's curve
constexpr float kQuarterHandle = 0.5522847f; // a cubic's handle for a quarter circle, per metre of radius

UMath::Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Height is ignored, so route lengths and offsets are horizontal measures: (3, 7, 4) has length 5.
float LengthXZ(const UMath::Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Flat asphalt over x0..x1, z0..z1 at y 0 in strips kGroundPiece deep, with the walls; the world's
// cells cover it with a margin of one cell.
void AddGround(ScenarioMap &map, float x0, float z0, float x1, float z1, const std::vector<BarrierDesc> &walls = {})
{
    ArticleDesc ground;
    // Rounded up, so a quad is never wider than kGroundPiece: the loop's ground spans x -50..50
    // and gets 5 quads per strip. The last strip is cut at z1 when the depth is not a multiple of
    // the piece.
    const int quads = static_cast<int>(std::ceil((x1 - x0) / kGroundPiece));
    for (float z = z0; z < z1; z += kGroundPiece)
        ground.strips.push_back(GroundStrip(x0, z, x1, std::min(z + kGroundPiece, z1), 0.0f, quads));
    ground.barriers = walls;
    ground.surfaces = {"asphalt"};
    // The cell size in metres, and also the margin: the origin moves out by one cell and two cells
    // are added per axis, one for each side. For the loop, 200 m by 100 m gives 22 by 12 cells.
    // The casts truncate, so an uneven extent loses part of the far margin but the ground stays
    // covered.
    const float edge = 10.0f;
    map.world = WorldDesc(x0 - edge, z0 - edge, edge, static_cast<uint32_t>((z1 - z0) / edge) + 2,
                          static_cast<uint32_t>((x1 - x0) / edge) + 2);
    InstanceDesc at;
    at.article = map.pack.Article(ground);
    map.pack.Instance(at);
    // The world must already have its final size and the pack its instance, because assigning
    // map.world afresh would discard what is filed here and on the next line. For the same reason
    // the map builders finish their nodes and segments before they call AddGround.
    map.world.FileInstances(map.pack);
    map.roads.AddTo(map.world, 2.0f);
}

// Lanes of a one-way road: all of them forward, centred on the road's curve.
RoadProfileDesc OneWayProfile(float width)
{
    RoadProfileDesc p;
    p.lanes = {{1, width, -width * 0.5f}, {1, width, width * 0.5f}};
    // No lane runs backward, so the forward lanes start at index 0. The offsets are signed here:
    // for 3.5 m lanes they are -1.75 and 1.75.
    p.middle = 0;
    return p;
}

// Two traffic lanes each way: stored kerb to kerb, the backward ones first.
RoadProfileDesc FourLaneProfile(float width)
{
    RoadProfileDesc p;
    p.lanes = {{1, width, width * 1.5f}, {1, width, width * 0.5f}, {1, width, width * 0.5f}, {1, width, width * 1.5f}};
    // Index of the first forward lane, after the two backward ones. Offsets are distances from the
    // centre line on either side, so 3.5 m lanes give 5.25, 1.75, 1.75, 5.25.
    p.middle = 2;
    return p;
}

TrackPathBarrier ToTrack(const ScenarioBarrier &b)
{
    // Track coordinates (x, y) are world (z, -x).
    return TrackPathBarrier{{bVector2(b.a.z, -b.a.x), bVector2(b.b.z, -b.b.x)}, 1, 0,
                            static_cast<uint8_t>(b.playerOnly ? 1 : 0),         0, 0};
}
} // namespace

// --- Route ---

ScenarioRoute::ScenarioRoute(const RoadNetworkDesc &roads, const std::vector<int> &segments, bool closed)
    : mSegments(segments), mClosed(closed)
{
    // Segments may be stored against the driving direction, so each one is oriented by the node
    // the previous one ended on. The junction's route {2, 4, 0} shows both cases: arm 2 is drawn
    // outward and shares its node[0] with segment 4, so it is driven backward; segment 4 starts at
    // the north node, so it is backward too; arm 0 starts where that ends and is driven forward.
    int at = -1; // the node the route has reached
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const RoadSegmentDesc &s = roads.segments[segments[i]];
        bool forward = true;
        if (at >= 0)
            forward = s.node[0] == at;
        else if (i + 1 < segments.size())
        {
            // The first segment has no previous node, so it runs forward if its far end touches
            // the next segment. A route of a single segment keeps the stored direction.
            const RoadSegmentDesc &next = roads.segments[segments[i + 1]];
            forward = s.node[1] == next.node[0] || s.node[1] == next.node[1];
        }
        // The next segment is expected to touch this node: one whose node[0] differs is taken as
        // reversed, with no check that its node[1] matches.
        at = s.node[forward ? 1 : 0];
        // Later segments skip their first sample, which is the previous segment's last, so that no
        // zero-length piece arises at a joint. Six segments give 6 * 64 + 1 = 385 points.
        for (int k = mPoints.empty() ? 0 : 1; k <= kSamplesPerSegment; ++k)
        {
            const float t = static_cast<float>(k) / kSamplesPerSegment;
            mPoints.push_back(roads.PointOn(segments[i], forward ? t : 1.0f - t));
        }
    }
    mDistance.resize(mPoints.size(), 0.0f);
    for (size_t i = 1; i < mPoints.size(); ++i)
        mDistance[i] = mDistance[i - 1] + LengthXZ(Sub(mPoints[i], mPoints[i - 1]));
}

float ScenarioRoute::Wrap(float s) const
{
    // An empty or zero-length route returns early, since fmod by zero would give NaN.
    const float length = Length();
    if (length <= 0.0f)
        return 0.0f;
    if (mClosed)
    {
        // fmod keeps the sign of s, so negative distances need one more lap added: on the loop of
        // about 388.5 m, -10 becomes 378.5. A full lap wraps to 0.
        s = std::fmod(s, length);
        return s < 0.0f ? s + length : s;
    }
    return std::clamp(s, 0.0f, length);
}

int ScenarioRoute::PieceAt(float s) const
{
    // The piece [i, i + 1] holding s.
    auto it = std::upper_bound(mDistance.begin(), mDistance.end(), s);
    // upper_bound finds the first sample beyond s, so the one before it starts the piece. At the
    // very end of the route that would be the last sample, which starts no piece, hence the clamp.
    // Callers must make sure there are at least two points, or the clamp's bounds cross.
    int i = static_cast<int>(it - mDistance.begin()) - 1;
    return std::clamp(i, 0, static_cast<int>(mPoints.size()) - 2);
}

UMath::Vector3 ScenarioRoute::PointAt(float s) const
{
    if (mPoints.size() < 2)
        return mPoints.empty() ? V(0, 0, 0) : mPoints[0];
    s = Wrap(s);
    const int i = PieceAt(s);
    const float span = mDistance[i + 1] - mDistance[i];
    // A zero-length piece yields its first point instead of a division by zero.
    const float f = span > 0.0f ? (s - mDistance[i]) / span : 0.0f;
    const UMath::Vector3 &a = mPoints[i], &b = mPoints[i + 1];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

UMath::Vector3 ScenarioRoute::HeadingAt(float s) const
{
    if (mPoints.size() < 2)
        return V(0, 0, 1);
    // The heading is constant within a piece and changes at the samples, by roughly 90 / 64 = 1.4
    // degrees at a time on a quarter turn. A distance exactly on a sample takes the piece that
    // follows it, except at the end of an open route.
    const int i = PieceAt(Wrap(s));
    const UMath::Vector3 d = Sub(mPoints[i + 1], mPoints[i]);
    const float l = LengthXZ(d);
    return l > 0.0f ? V(d.x / l, 0.0f, d.z / l) : V(0, 0, 1);
}

float ScenarioRoute::DistanceOf(const UMath::Vector3 &p) const
{
    // A negative best marks that nothing has been measured yet. The search covers the whole route
    // and keeps no memory of earlier calls, so where two stretches are equally near, the one
    // earlier on the route wins.
    float best = -1.0f, bestS = 0.0f;
    for (size_t i = 0; i + 1 < mPoints.size(); ++i)
    {
        const UMath::Vector3 d = Sub(mPoints[i + 1], mPoints[i]);
        const float span2 = d.x * d.x + d.z * d.z;
        const UMath::Vector3 r = Sub(p, mPoints[i]);
        // Projects p onto the piece and clamps to its ends. For a piece from (0, 0) to (0, 2) in
        // x, z and p at (1, 1.5), f is 3 / 4 = 0.75, the distance is 1 and the result lies 1.5 m
        // into the piece.
        const float f = span2 > 0.0f ? std::clamp((r.x * d.x + r.z * d.z) / span2, 0.0f, 1.0f) : 0.0f;
        const float dist = LengthXZ(V(r.x - d.x * f, 0.0f, r.z - d.z * f));
        if (best < 0.0f || dist < best)
        {
            best = dist;
            bestS = mDistance[i] + (mDistance[i + 1] - mDistance[i]) * f;
        }
    }
    return bestS;
}

float ScenarioRoute::OffsetOf(const UMath::Vector3 &p) const
{
    // The result has no sign, so it does not tell which side of the centre line p is on.
    return LengthXZ(Sub(p, PointAt(DistanceOf(p))));
}

float ScenarioRoute::Travelled(const std::vector<UMath::Vector3> &positions) const
{
    if (positions.empty())
        return 0.0f;
    const float length = Length();
    float total = 0.0f;
    float last = DistanceOf(positions[0]);
    for (size_t i = 1; i < positions.size(); ++i)
    {
        const float s = DistanceOf(positions[i]);
        // Consecutive positions must lie less than half a lap apart, or a jump is taken for a
        // crossing of the closing point. On the loop, going from 387 to 1 gives -386, which the
        // correction turns into about 2.5 m forward. An open route needs no correction, and
        // positions beyond its ends add nothing because DistanceOf clamps to them.
        float ds = s - last;
        // Across the closing point of a loop the nearest point jumps by about a lap.
        if (mClosed && ds > length * 0.5f)
            ds -= length;
        else if (mClosed && ds < -length * 0.5f)
            ds += length;
        total += ds;
        last = s;
    }
    return total;
}

// --- Maps ---

ScenarioMap LoopMap()
{
    using L = LoopLayout;
    ScenarioMap map;
    map.name = "loop";
    RoadNetworkDesc &roads = map.roads;
    const int lanes = roads.Profile(TwoLaneProfile(L::kLaneWidth));
    // k is the handle length for the turns, 30 * 0.5522847 = about 16.57 m.
    const float x = L::kHalfWidth, z = L::kHalfLength, r = L::kRadius, k = L::kRadius * kQuarterHandle;
    const int se = roads.Node(V(x, 0, -z), lanes), ne = roads.Node(V(x, 0, z), lanes);
    const int n = roads.Node(V(0, 0, z + r), lanes), nw = roads.Node(V(-x, 0, z), lanes);
    const int sw = roads.Node(V(-x, 0, -z), lanes), s = roads.Node(V(0, 0, -z - r), lanes);
    roads.Segment(se, ne);
    // Handles are offsets from their own node to the curve's control point. The first therefore
    // points along the drive, and the second points back against it, towards the corner the turn
    // rounds.
    roads.CurvedSegment(ne, n, V(0, 0, k), V(k, 0, 0));
    roads.CurvedSegment(n, nw, V(-k, 0, 0), V(0, 0, k));
    roads.Segment(nw, sw);
    roads.CurvedSegment(sw, s, V(0, 0, -k), V(-k, 0, 0));
    roads.CurvedSegment(s, se, V(k, 0, 0), V(0, 0, -k));
    AddGround(map, -x - 20.0f, -z - r - 20.0f, x + 20.0f, z + r + 20.0f);
    // The indices are the order of the Segment and CurvedSegment calls above, so inserting a
    // segment among them changes the route. It starts at the south-east node heading north, and
    // segment 5 ends on that same node, which a closed route requires.
    map.route = ScenarioRoute(roads, {0, 1, 2, 3, 4, 5}, true);
    return map;
}

ScenarioMap JunctionMap()
{
    using J = JunctionLayout;
    ScenarioMap map;
    map.name = "junction";
    RoadNetworkDesc &roads = map.roads;
    const int lanes = roads.Profile(FourLaneProfile(J::kLaneWidth));
    const float e = J::kEntry, a = J::kArm, k = J::kEntry * kQuarterHandle;
    const UMath::Vector3 inner[4] = {V(0, 0, e), V(e, 0, 0), V(0, 0, -e), V(-e, 0, 0)};
    const UMath::Vector3 outer[4] = {V(0, 0, a), V(a, 0, 0), V(0, 0, -a), V(-a, 0, 0)};
    int in[4], out[4];
    for (int i = 0; i < 4; ++i)
        in[i] = roads.Node(inner[i], lanes);
    for (int i = 0; i < 4; ++i)
        out[i] = roads.Node(outer[i], lanes);
    // Drawn from the inner node outward, so a car approaching the crossing drives its arm against
    // the stored direction.
    for (int i = 0; i < 4; ++i)
        roads.Segment(in[i], out[i]);
    // Must follow the four arms directly, because JunctionLayout's kNorthSouth and kEastWest name
    // these two segments as 4 and 5.
    roads.Segment(in[0], in[2], kRoadDecision);
    roads.Segment(in[1], in[3], kRoadDecision);
    // Quarter turns around the crossing's corners, each leaving its arm towards the centre.
    roads.CurvedSegment(in[0], in[1], V(0, 0, -k), V(-k, 0, 0), kRoadDecision);
    roads.CurvedSegment(in[1], in[2], V(-k, 0, 0), V(0, 0, k), kRoadDecision);
    roads.CurvedSegment(in[2], in[3], V(0, 0, k), V(k, 0, 0), kRoadDecision);
    roads.CurvedSegment(in[3], in[0], V(k, 0, 0), V(0, 0, -k), kRoadDecision);
    AddGround(map, -a - 20.0f, -a - 20.0f, a + 20.0f, a + 20.0f);
    map.route = ScenarioRoute(roads, {2, J::kNorthSouth, 0}, false);
    return map;
}

ScenarioMap ChaseRouteMap()
{
    using C = ChaseLayout;
    ScenarioMap map;
    map.name = "chase";
    map.raceRoute = true;
    RoadNetworkDesc &roads = map.roads;
    const int oneWay = roads.Profile(OneWayProfile(C::kLaneWidth));
    const int twoWay = roads.Profile(TwoLaneProfile(C::kLaneWidth));
    // Both right turns have a radius of 40 m, around (40, 200) and (200, 200) in x, z, so they
    // share one handle length of about 22 m.
    const float k = 40.0f * kQuarterHandle;
    const int start = roads.Node(V(0, 0, 0), oneWay), middle = roads.Node(V(0, 0, C::kSideStreetZ), oneWay);
    const int north = roads.Node(V(0, 0, 200), oneWay), turn = roads.Node(V(40, 0, 240), oneWay);
    const int east = roads.Node(V(200, 0, 240), oneWay), corner = roads.Node(V(240, 0, 200), oneWay);
    const int end = roads.Node(V(240, 0, 0), oneWay);
    const int side = roads.Node(V(40, 0, C::kSideStreetZ), twoWay);
    roads.Segment(start, middle, kRoadOneWay);
    roads.Segment(middle, north, kRoadOneWay);
    roads.CurvedSegment(north, turn, V(0, 0, k), V(-k, 0, 0), kRoadOneWay);
    roads.Segment(turn, east, kRoadOneWay);
    roads.CurvedSegment(east, corner, V(k, 0, 0), V(0, 0, k), kRoadOneWay);
    roads.Segment(corner, end, kRoadOneWay);
    // Added last so that the route keeps indices 0 to 5 and this street gets kSideStreet, 6.
    roads.Segment(middle, side);
    // The stretch is described twice: as barriers for the track path manager and, below, as
    // collision walls in the ground. Both use the same end points and must be moved together.
    for (float x : {-C::kWallX, C::kWallX})
        map.barriers.push_back({V(x, 0, C::kWallStart), V(x, 0, C::kWallEnd), false});
    const std::vector<BarrierDesc> walls = {
        TwoSidedWall(V(-C::kWallX, 0, C::kWallStart), V(-C::kWallX, 0, C::kWallEnd), C::kWallHeight),
        TwoSidedWall(V(C::kWallX, 0, C::kWallStart), V(C::kWallX, 0, C::kWallEnd), C::kWallHeight)};
    AddGround(map, -40.0f, -40.0f, 280.0f, 280.0f, walls);
    map.route = ScenarioRoute(roads, {0, 1, 2, 3, 4, 5}, false);
    return map;
}

ScenarioMap BlockMap()
{
    using B = BlockLayout;
    ScenarioMap map;
    map.name = "block";
    const float xs[2] = {B::kWestX, B::kEastX}, zs[2] = {B::kSouthZ, B::kNorthZ};
    // Building the grid fills map.roads, so it comes before AddGround and the route, which asks it
    // for segment numbers. Decision(0, 1, 2, 1), for example, is the north-west crossing entered
    // from its south arm and left by its east arm.
    const JunctionGrid grid(map.roads, {xs[0], xs[1]}, {zs[0], zs[1]}, B::kKerb, B::kArm,
                            map.roads.Profile(FourLaneProfile(B::kLaneWidth)));
    std::vector<BarrierDesc> walls;
    const float n = B::kBuildingNear, f = B::kBuildingFar;
    for (float x : xs)
        for (float z : zs)
            for (float qx : {-1.0f, 1.0f})
                for (float qz : {-1.0f, 1.0f})
                {
                    // min and max put the corners in ascending order in the negative quarters too,
                    // so c runs round each building in the same sense. At x = 100 with qx = -1 the
                    // building spans 55 to 85; its neighbour at x = 0 with qx = 1 spans 15 to 45,
                    // which leaves 10 m between them.
                    const float x0 = x + std::min(qx * n, qx * f), x1 = x + std::max(qx * n, qx * f);
                    const float z0 = z + std::min(qz * n, qz * f), z1 = z + std::max(qz * n, qz * f);
                    const UMath::Vector3 c[4] = {V(x0, 0, z0), V(x1, 0, z0), V(x1, 0, z1), V(x0, 0, z1)};
                    for (int k = 0; k < 4; ++k)
                    {
                        // The modulo joins the fourth corner to the first. Four crossings with
                        // four buildings of four sides make 64 walls and as many barriers.
                        walls.push_back(TwoSidedWall(c[k], c[(k + 1) % 4], B::kWallHeight));
                        map.barriers.push_back({c[k], c[(k + 1) % 4], false});
                    }
                }
    // 10 + 50 = 60 m, so the asphalt runs from x -60 to 160 and from z 140 to 360, up to the ends
    // of the outer streets.
    const float reach = B::kKerb + B::kArm;
    AddGround(map, B::kWestX - reach, B::kSouthZ - reach, B::kEastX + reach, B::kNorthZ + reach, walls);
    // Clockwise, each street and then the turn at its end (arms: north 0, east 1, south 2, west 3).
    map.route = ScenarioRoute(map.roads,
                              {grid.Street(0, 0, 0), grid.Decision(0, 1, 2, 1), grid.Street(0, 1, 1),
                               grid.Decision(1, 1, 3, 2), grid.Street(1, 1, 2), grid.Decision(1, 0, 0, 3),
                               grid.Street(1, 0, 3), grid.Decision(0, 0, 1, 0)},
                              true);
    return map;
}

ScenarioMap WideRoadMap(uint16_t blockFlags, float blockLength)
{
    using W = WideRoadLayout;
    ScenarioMap map;
    map.name = "wide";
    RoadNetworkDesc &roads = map.roads;
    const int oneWay = roads.Profile(OneWayProfile(W::kLaneWidth));
    const int start = roads.Node(V(0, 0, 0), oneWay), blockStart = roads.Node(V(0, 0, W::kBlockStart), oneWay);
    const int blockEnd = roads.Node(V(0, 0, W::kBlockEnd), oneWay), end = roads.Node(V(0, 0, W::kLength), oneWay);
    roads.Segment(start, blockStart, kRoadOneWay);
    roads.Segment(blockStart, blockEnd, kRoadOneWay | blockFlags);
    roads.Segment(blockEnd, end, kRoadOneWay);
    // Only the stored length changes; the nodes stay 200 m apart. It has to be set before
    // AddGround puts the roads into the world.
    roads.segments[W::kBlockSegment].length = blockLength;
    AddGround(map, -W::kGroundHalfWidth, -W::kGroundHalfWidth, W::kGroundHalfWidth, W::kLength + W::kGroundHalfWidth);
    map.route = ScenarioRoute(roads, {0, 1, 2}, false);
    return map;
}

CarDesc ScenarioCar(const std::string &name)
{
    CarDesc car = RacerCar(name);
    for (const char *mechanic : {"BEHAVIOR_MECHANIC_DRAW", "BEHAVIOR_MECHANIC_AUDIO", "BEHAVIOR_MECHANIC_EFFECTS"})
        car.Mechanic(mechanic, "");
    car.Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle")
        .Mechanic("BEHAVIOR_MECHANIC_INPUT", "PInput")
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineRacer")
        .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionRacer")
        .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "DamageVehicle")
        .Mechanic("BEHAVIOR_MECHANIC_RESET", "ResetCar");
    return car;
}

CarDesc ScenarioFrontDriveCar(const std::string &name)
{
    return ScenarioCar(name).Set("transmission", "TORQUE_SPLIT", 1.0f); // all the torque to the front axle
}

void RacerAttributes(VaultSchema &schema, VaultDesc &vault)
{
    schema.Class("aivehicle")
        .Field("MAXIMUM_AI_SPEED", "float")
        .Field("TopSpeedMultiplier", "float")
        .Field("AccelerationMultiplier", "float");
    vault.ExportClass("aivehicle");
    // Both collections hold the same numbers, so a test reads the same limits from either one.
    for (const char *name : {"racer_ai", "default"})
        vault.Collection("aivehicle", name)
            .Set("MAXIMUM_AI_SPEED", kRacerMaxSpeedKmh)
            .Set("TopSpeedMultiplier", 1.0f)
            .Set("AccelerationMultiplier", 1.0f);
}

// --- Scenario ---

std::unique_ptr<AIScenario> AIScenario::Loop(const Extra &more)
{
    return std::make_unique<AIScenario>(LoopMap(), std::vector<CarDesc>{ScenarioCar(kScenarioCar)}, more);
}

std::unique_ptr<AIScenario> AIScenario::Junction(const Extra &more)
{
    return std::make_unique<AIScenario>(JunctionMap(), std::vector<CarDesc>{ScenarioCar(kScenarioCar)}, more);
}

std::unique_ptr<AIScenario> AIScenario::ChaseRoute(const Extra &more)
{
    return std::make_unique<AIScenario>(ChaseRouteMap(), std::vector<CarDesc>{ScenarioCar(kScenarioCar)}, more);
}

// The frame counter is saved before anything can advance it. A failed load does not stop
// construction, so tests ask IsReady before they rely on the scenario.
AIScenario::AIScenario(ScenarioMap map, const std::vector<CarDesc> &cars, const Extra &more)
    : mMap(std::move(map)), mFrameCounterAtStart(eFrameCounter)
{
    // The AI classes' think phases are class-wide turns that every car built moves on: each
    // scenario is a run of its own, its first car of a class thinking at phase 0 whatever cars an
    // earlier scenario or fixture built.
    AIVehicleTraffic::ResetStagger();
    AIPerpVehicle::ResetStagger();
    AIVehiclePursuit::ResetStagger();
    mInfo = std::make_unique<vehtest::CarInfoScope>();
    for (const CarDesc &car : cars)
        mInfo->Add(car.ModelName().c_str(), CAR_USAGE_TYPE_RACING);
    mInfo->SetPool(100 * vehtest::CarInfoScope::kPlayerCost);
    // The "asphalt" entry has to match the surface name that AddGround gives the ground.
    const std::vector<SimSurfaceDesc> surfaces = {{"null"}, {"unknown"}, {"asphalt"}};
    mSim = std::make_unique<SimHarness>(SimTaskOrder(), SimSubSystemNames(),
                                        CarAttributes(cars, SimSurfaces(surfaces, more)));
    mBounds = std::make_unique<CarBoundsChunk>(cars);
    // The world and the track barriers before the simulation, whose road network binds to them.
    mWorld = std::make_unique<rbtest::LoadedWorld>(mMap.world, mMap.pack);
    // The manager receives a raw pointer, so the converted barriers live in a member and are
    // complete before data() is taken: a later push_back could move them. The destructor takes the
    // pointer back before the vector dies.
    for (const ScenarioBarrier &b : mMap.barriers)
        mBarriers.push_back(ToTrack(b));
    TheTrackPathManager.SetBarriers(mBarriers.empty() ? nullptr : mBarriers.data(), static_cast<int>(mBarriers.size()));
    // A road network some earlier start left up would keep its old data.
    WRoadNetwork::Shutdown();
    mSim->Init();
    EventManager::Init();
    // Possible only after Init, since FlagRaceRoute does nothing while the road network is not
    // valid.
    if (mMap.raceRoute)
        FlagRaceRoute();
}

AIScenario::~AIScenario()
{
    // Walks the global instance list rather than mVehicles, so cars that the simulation or a test
    // created by other means go too. Each deletion must unlink its vehicle, as the loop fetches
    // the head again every time.
    while (PVehicle::FirstInstance() != nullptr)
        delete PVehicle::FirstInstance();
    // Runs what is still queued, including anything the deletions posted, while the simulation is
    // still up.
    EventManager::RunEvents();
    mSim->Shutdown();
    TheTrackPathManager.SetBarriers(nullptr, 0);
    // Reverse order of construction: world, bounds, simulation, car info.
    mWorld.reset();
    mBounds.reset();
    mSim.reset();
    mInfo.reset();
    eFrameCounter = mFrameCounterAtStart;
}

void AIScenario::FlagRaceRoute()
{
    if (!WRoadNetwork::IsValid())
        return;
    WRoadNav route;
    route.SetNavType(WRoadNav::kTypePath);
    std::vector<unsigned short> path;
    // The route's indices into the road description are used directly as the network's segment
    // numbers, so the two numberings must agree.
    for (int s : mMap.route.Segments())
        path.push_back(static_cast<unsigned short>(s));
    route.SetPath(path.data(), static_cast<int>(path.size()));
    WRoadNetwork::Get().AddRaceSegments(route);
    WRoadNetwork::SetRaceFilterValid(true);
}

bool AIScenario::IsReady() const
{
    return mSim->IsLoaded() && mBounds->IsLoaded() && mWorld->IsLoaded() && WRoadNetwork::IsValid();
}

int AIScenario::AddVehicle(const char *aiClass, const UMath::Vector3 &position, const UMath::Vector3 &forward,
                           DriverClass driverClass, const char *car)
{
    VehicleParams params(driverClass, Attrib::StringToKey(car), forward, position, nullptr, nullptr, nullptr,
                         VPF_SNAP_TO_GROUND);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    // A refusal adds no entry, so the indices of the other vehicles are not affected. Check for -1
    // before using the result as an index.
    if (simable == nullptr)
        return -1;
    PVehicle *vehicle = static_cast<PVehicle *>(simable);
    // Skipped when the driver class already gave this AI.
    vehicle->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32(aiClass));
    vehicle->CommitBehaviorOverrides();
    // Entries are never removed, so an index stays valid for Track and Positions after its vehicle
    // has gone.
    mVehicles.push_back({vehicle, {}});
    return static_cast<int>(mVehicles.size()) - 1;
}

int AIScenario::AddVehicle(const char *aiClass, float s, DriverClass driverClass, const char *car)
{
    UMath::Vector3 at = mMap.route.PointAt(s);
    // Starts 1 m above the route's point and leaves it to the snap flag in the other overload to
    // set the car down. The point is on the centre line, so on a two-way road the car stands
    // between the directions, not in a lane.
    at.y += 1.0f;
    return AddVehicle(aiClass, at, mMap.route.HeadingAt(s), driverClass, car);
}

bool AIScenario::IsAlive(const PVehicle *vehicle) const
{
    // Compares addresses only and never dereferences the argument, which may point to a vehicle
    // that has already been deleted.
    for (PVehicle *v = PVehicle::FirstInstance(); v != nullptr; v = v->NextInstance())
        if (v == vehicle)
            return true;
    return false;
}

PVehicle *AIScenario::Vehicle(int i) const
{
    if (i < 0 || i >= VehicleCount())
        return nullptr;
    // The stored pointer is checked on each call because a step or an event can delete the
    // vehicle. Fetch it again after stepping instead of keeping it.
    PVehicle *vehicle = mVehicles[i].vehicle;
    return IsAlive(vehicle) ? vehicle : nullptr;
}

IVehicleAI *AIScenario::AI(int i) const
{
    PVehicle *vehicle = Vehicle(i);
    return vehicle != nullptr ? vehicle->GetAIVehiclePtr() : nullptr;
}

void AIScenario::Step(int steps)
{
    for (int n = 0; n < steps; ++n)
    {
        // One render frame per step, as at 60 Hz: the frame-variable tasks (the AI's think, the
        // car reset) run on every step.
        ++eFrameCounter;
        mSim->Step(1);
        // Comes before the sampling, so a vehicle that an event removes gets no sample for this
        // step.
        EventManager::RunEvents(); // as the frame's drain does
        ++mSteps;
        for (int i = 0; i < VehicleCount(); ++i)
        {
            PVehicle *vehicle = Vehicle(i);
            const IRigidBody *body = vehicle != nullptr ? vehicle->GetRigidBody() : nullptr;
            // A skipped vehicle leaves no gap in its track, so sample numbers are not step
            // numbers: a car added after 100 steps has the state of step 101 in track[0].
            if (body == nullptr)
                continue;
            ScenarioSample sample;
            sample.position = body->GetPosition();
            body->GetForwardVector(sample.forward);
            sample.speed = body->GetSpeed();
            sample.mode = vehicle->GetPhysicsMode();
            mVehicles[i].track.push_back(sample);
        }
    }
}

std::vector<UMath::Vector3> AIScenario::Positions(int i) const
{
    std::vector<UMath::Vector3> out;
    // Works for a vehicle that no longer exists, but i must be an index AddVehicle returned, as
    // Track does no range check. The result is in step order, as ScenarioRoute::Travelled needs
    // it.
    for (const ScenarioSample &sample : Track(i))
        out.push_back(sample.position);
    return out;
}
} // namespace testsupport
