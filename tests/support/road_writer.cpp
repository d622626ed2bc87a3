/*
 * Networks are built in memory as plain vectors, and the records refer to one another by index, so
 * a profile comes before the nodes that use it and nodes before the segments that join them. Write
 * turns the vectors into one chunk each, while FileSegments samples the same segments to list them
 * in the world's cells; AddTo does both. Geometry goes through PointOn, which rounds handles as
 * the written record does, so measured lengths and cells agree with the stored curve. The grid
 * builders at the end only call these methods, and their lookups depend on the order in which they
 * add segments.
 */
#include "support/road_writer.h"

#include <algorithm>
#include <cmath>

namespace testsupport
{
namespace
{
// Lane widths and offsets are signed 14-bit fields, so 8191 steps span 100 m, about 1.2 cm a step.
// Segment lengths are unsigned 16-bit fields reaching 1000 m.
constexpr float kLaneUnit = 100.0f / 8191.0f;
constexpr float kLengthUnit = 1000.0f / 65535.0f;
constexpr float kHandleUnit = 1000.0f / 65535.0f / 254.0f;

// Rounds to the nearest step, then clamps, so an oversized value saturates at the field's limit
// instead of wrapping.
int Quantise(float v, float unit, int lo, int hi)
{
    return std::max(lo, std::min(hi, static_cast<int>(std::lround(v / unit))));
}

// Packs type into bits 0-3, width into 4-17 and offset into 18-31. The masks keep a negative
// offset's two's complement bits inside its field. A lane 3.5 m wide with a 1.75 m offset stores
// 287 and 143.
uint32_t LaneBits(const RoadLaneDesc &lane)
{
    uint32_t width = static_cast<uint32_t>(Quantise(lane.width, kLaneUnit, -8192, 8191)) & 0x3FFFu;
    uint32_t offset = static_cast<uint32_t>(Quantise(lane.offset, kLaneUnit, -8192, 8191)) & 0x3FFFu;
    return (static_cast<uint32_t>(lane.type) & 0xFu) | width << 4 | offset << 18;
}

struct Handle
{
    int8_t dir[3];
    uint16_t length;
};

// Splits a handle into a direction scaled to 127 and a length that carries the magnitude. A 10 m
// handle along x gives dir {127, 0, 0} and length 1311, which decodes to about 10.002 m; the
// length saturates at 500 m.
Handle EncodeHandle(const UMath::Vector3 &h)
{
    Handle out = {{0, 0, 0}, 0};
    float l = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    // A zero handle has no direction; returning zeros avoids the division by l below and decodes
    // to zero again.
    if (l <= 0.0f)
        return out;
    const float *v = &h.x;
    for (int i = 0; i < 3; ++i)
        out.dir[i] = static_cast<int8_t>(std::lround(v[i] / l * 127.0f));
    // |handle| = |dir| x length x unit, with |dir| about 127.
    out.length = static_cast<uint16_t>(Quantise(l / (127.0f * kHandleUnit), 1.0f, 0, 65535));
    return out;
}

UMath::Vector3 DecodeHandle(const Handle &h)
{
    float s = h.length * kHandleUnit;
    return {h.dir[0] * s, h.dir[1] * s, h.dir[2] * s};
}

UMath::Vector3 Bezier(const UMath::Vector3 &p0, const UMath::Vector3 &p1, const UMath::Vector3 &p2,
                      const UMath::Vector3 &p3, float t)
{
    float u = 1.0f - t;
    float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y,
            a * p0.z + b * p1.z + c * p2.z + d * p3.z};
}

// The size of T is the width of the field, so callers name T outright: a bare literal would go out
// as a four-byte int.
template <typename T>
void Put(UPayload &p, T value)
{
    p.Bytes(&value, sizeof(T));
}
} // namespace

// Lane 0 runs backward and lane 1 forward. Offsets are measured to the right of each lane's own
// direction, so the same positive offset puts them on opposite sides of the node.
RoadProfileDesc TwoLaneProfile(float width)
{
    RoadProfileDesc p;
    p.lanes = {{1, width, width * 0.5f}, {1, width, width * 0.5f}};
    p.middle = 1;
    return p;
}

// Lane 0 is the backward one. The forward lanes sit half a width and one and a half widths out,
// 1.75 m and 5.25 m at the default width.
RoadProfileDesc ProfileOfTypes(int leftType, int rightType, float width)
{
    RoadProfileDesc p;
    p.lanes = {{1, width, width * 0.5f}, {leftType, width, width * 0.5f}, {rightType, width, width * 1.5f}};
    p.middle = 1;
    return p;
}

int RoadNetworkDesc::Profile(const RoadProfileDesc &profile)
{
    profiles.push_back(profile);
    return static_cast<int>(profiles.size()) - 1;
}

int RoadNetworkDesc::Node(const UMath::Vector3 &position, int profile)
{
    RoadNodeDesc n;
    n.position = position;
    n.profile = profile;
    nodes.push_back(n);
    return static_cast<int>(nodes.size()) - 1;
}

// Both nodes must already exist, since their positions give the handles. With handles of a third
// of the chord, the cubic would also trace the straight line evenly; the end handle is negated
// because it points back from node 1.
int RoadNetworkDesc::Segment(int node0, int node1, uint16_t flags, int road)
{
    const UMath::Vector3 &a = nodes[node0].position, &b = nodes[node1].position;
    UMath::Vector3 third = {(b.x - a.x) / 3, (b.y - a.y) / 3, (b.z - a.z) / 3};
    RoadSegmentDesc s;
    s.node[0] = node0;
    s.node[1] = node1;
    s.flags = flags;
    s.road = road;
    s.startHandle = third;
    s.endHandle = {-third.x, -third.y, -third.z};
    segments.push_back(s);
    return static_cast<int>(segments.size()) - 1;
}

// Segment first fills in straight handles, which are then replaced, so the index and the other
// fields come out the same way for both kinds.
int RoadNetworkDesc::CurvedSegment(int node0, int node1, const UMath::Vector3 &startHandle,
                                   const UMath::Vector3 &endHandle, uint16_t flags, int road)
{
    int s = Segment(node0, node1, flags | kRoadCurved, road);
    segments[s].startHandle = startHandle;
    segments[s].endHandle = endHandle;
    return s;
}

int RoadNetworkDesc::Road(uint16_t scale, uint16_t speechId)
{
    roads.push_back({scale, speechId, 0});
    return static_cast<int>(roads.size()) - 1;
}

// Handles are encoded and decoded before use, so a curved point lies on the curve a reader of the
// written data gets, not on the exact one described. Without the curved flag the handles are
// ignored.
UMath::Vector3 RoadNetworkDesc::PointOn(int segment, float t) const
{
    const RoadSegmentDesc &s = segments[segment];
    // A damaged segment may name a node that is not there: it stands at the origin.
    auto at = [this](int n) { return n >= 0 && static_cast<size_t>(n) < nodes.size() ? nodes[n].position : UMath::Vector3{}; };
    const UMath::Vector3 a = at(s.node[0]), b = at(s.node[1]);
    if (!(s.flags & kRoadCurved))
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    UMath::Vector3 h0 = DecodeHandle(EncodeHandle(s.startHandle)), h1 = DecodeHandle(EncodeHandle(s.endHandle));
    return Bezier(a, {a.x + h0.x, a.y + h0.y, a.z + h0.z}, {b.x + h1.x, b.y + h1.y, b.z + h1.z}, b, t);
}

void RoadNetworkDesc::Write(UDataWriter &w, int parent) const
{
    int group = w.Group(parent, UTag("RNgp"));
    // A forced count changes only the header; the chunks below still hold and report the real
    // number of records, which lets a test make the two disagree.
    auto count = [](int forced, size_t real) { return static_cast<uint16_t>(forced >= 0 ? forced : real); };
    if (!omitHeader)
    {
        UPayload h;
        Put<uint16_t>(h, count(headerProfiles, profiles.size()));
        Put<uint16_t>(h, count(headerNodes, nodes.size()));
        Put<uint16_t>(h, count(headerSegments, segments.size()));
        Put<uint16_t>(h, 0); // intersections
        Put<uint16_t>(h, count(headerRoads, roads.size()));
        Put<uint16_t>(h, 0); // junctions
        Put<uint16_t>(h, 0);
        w.Data(group, UTag("RNhd"), h, 1);
    }
    UPayload pf;
    for (const RoadProfileDesc &p : profiles)
    {
        Put<uint8_t>(pf, static_cast<uint8_t>(p.lanes.size()));
        Put<uint8_t>(pf, static_cast<uint8_t>(p.middle));
        Put<uint16_t>(pf, 0);
        // Fifteen lane slots are written whatever the profile holds, with zeros in the unused
        // ones, keeping each record at 64 bytes.
        for (size_t i = 0; i < 15; ++i)
            Put<uint32_t>(pf, i < p.lanes.size() ? LaneBits(p.lanes[i]) : 0u);
    }
    w.Data(group, UTag("RNpf"), pf, static_cast<uint32_t>(profiles.size()));

    std::vector<std::vector<int>> attached(nodes.size());
    for (size_t s = 0; s < segments.size(); ++s)
        for (int e = 0; e < 2; ++e)
        {
            int n = segments[s].node[e];
            // An end naming a node that does not exist is skipped, and a segment with both ends on
            // one node is listed there once.
            if (n >= 0 && static_cast<size_t>(n) < nodes.size() && (e == 0 || n != segments[s].node[0]))
                attached[n].push_back(static_cast<int>(s));
        }
    UPayload nd;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const RoadNodeDesc &n = nodes[i];
        const std::vector<int> &list = n.explicitSegments ? n.segments : attached[i];
        Put<float>(nd, n.position.x);
        Put<float>(nd, n.position.y);
        Put<float>(nd, n.position.z);
        Put<int16_t>(nd, static_cast<int16_t>(i));
        Put<int16_t>(nd, static_cast<int16_t>(n.profile));
        Put<uint8_t>(nd, static_cast<uint8_t>(list.size()));
        Put<uint8_t>(nd, 0);
        // Seven fixed slots make a 32-byte record. An unused slot holds 0, which is also a valid
        // segment index, so only the count byte tells them apart.
        for (size_t k = 0; k < 7; ++k)
            Put<uint16_t>(nd, k < list.size() ? static_cast<uint16_t>(list[k]) : 0);
    }
    w.Data(group, UTag("RNnd"), nd, static_cast<uint32_t>(nodes.size()));

    UPayload sg;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const RoadSegmentDesc &s = segments[i];
        float length = s.length;
        // Without a given length the curve is measured as 64 chords. A straight 50 m segment sums
        // to 50 m and is stored as 3277.
        if (length <= 0.0f)
        {
            UMath::Vector3 prev = PointOn(static_cast<int>(i), 0.0f);
            for (int k = 1; k <= 64; ++k)
            {
                UMath::Vector3 p = PointOn(static_cast<int>(i), k / 64.0f);
                length += std::sqrt((p.x - prev.x) * (p.x - prev.x) + (p.y - prev.y) * (p.y - prev.y) +
                                    (p.z - prev.z) * (p.z - prev.z));
                prev = p;
            }
        }
        Handle h0 = EncodeHandle(s.startHandle), h1 = EncodeHandle(s.endHandle);
        Put<uint16_t>(sg, static_cast<uint16_t>(s.node[0]));
        Put<uint16_t>(sg, static_cast<uint16_t>(s.node[1]));
        Put<uint16_t>(sg, static_cast<uint16_t>(Quantise(length, kLengthUnit, 0, 65535)));
        Put<int16_t>(sg, static_cast<int16_t>(s.road));
        Put<int16_t>(sg, static_cast<int16_t>(i));
        Put<uint16_t>(sg, s.flags);
        // The end handle goes before the start handle, in the lengths and again in the directions;
        // the record is 22 bytes.
        Put<uint16_t>(sg, h1.length);
        Put<uint16_t>(sg, h0.length);
        sg.Bytes(h1.dir, 3);
        sg.Bytes(h0.dir, 3);
    }
    w.Data(group, UTag("RNsg"), sg, static_cast<uint32_t>(segments.size()));

    UPayload rd;
    for (const RoadRecordDesc &r : roads)
    {
        Put<uint16_t>(rd, r.scale);
        Put<uint16_t>(rd, r.length);
        Put<uint8_t>(rd, 255);
        Put<uint8_t>(rd, 0);
        Put<uint16_t>(rd, r.speechId);
    }
    w.Data(group, UTag("RNrd"), rd, static_cast<uint32_t>(roads.size()));
}

// Samples 201 points along each segment and, at each, a 3 x 3 square of points reaching margin to
// either side in x and z. A 1000 m segment is thus sampled about every 5 m.
void RoadNetworkDesc::FileSegments(WorldDesc &world, float margin) const
{
    for (size_t i = 0; i < segments.size(); ++i)
    {
        std::vector<uint32_t> cells;
        for (int k = 0; k <= 200; ++k)
        {
            UMath::Vector3 p = PointOn(static_cast<int>(i), k / 200.0f);
            for (float dx : {-margin, 0.0f, margin})
                for (float dz : {-margin, 0.0f, margin})
                    cells.push_back(world.CellOf(p.x + dx, p.z + dz));
        }
        // Neighbouring samples mostly fall in the same cell; sorting and dropping duplicates files
        // the segment once per cell.
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (uint32_t c : cells)
            world.File(c, 3, static_cast<uint32_t>(i));
    }
}

// Call this once the network is complete: the cells are filed now and the callback owns a copy, so
// later edits reach neither, and this object need not outlive the world.
void RoadNetworkDesc::AddTo(WorldDesc &world, float margin) const
{
    FileSegments(world, margin);
    RoadNetworkDesc copy = *this;
    world.AddRootGroup([copy](UDataWriter &w, int root) { copy.Write(w, root); });
}

// Nodes are added row by row, so corner (r, c) has index r * side + c, which the segment loops
// rely on. With 2 cells of 30 m the nodes stand at -30, 0 and 30 on both axes, giving 9 nodes and
// 12 segments.
RoadNetworkDesc StreetGrid(int cells, float spacing)
{
    RoadNetworkDesc roads;
    int profile = roads.Profile(TwoLaneProfile());
    int side = cells + 1;
    float origin = -0.5f * spacing * static_cast<float>(cells);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            roads.Node({origin + spacing * static_cast<float>(c), 0.0f, origin + spacing * static_cast<float>(r)},
                       profile);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < cells; ++c)
            roads.Segment(r * side + c, r * side + c + 1, 0, -1);
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < side; ++c)
            roads.Segment(r * side + c, (r + 1) * side + c, 0, -1);
    return roads;
}

BlockGrid BlockGridOfStreets(float spacing)
{
    BlockGrid grid;
    grid.spacing = spacing;
    RoadNetworkDesc &roads = grid.roads;
    int profile = roads.Profile(TwoLaneProfile());
    const int side = BlockGrid::kSide;
    float origin = -0.5f * spacing * static_cast<float>(BlockGrid::kBlocks);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            roads.Node({origin + spacing * static_cast<float>(c), 0.0f, origin + spacing * static_cast<float>(r)},
                       profile);
    // These 42 streets must come first and in this order, as EastStreet and NorthStreet compute
    // indices from it; NorthStreet(0, 0) is 42.
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < BlockGrid::kBlocks; ++c)
            roads.Segment(grid.Corner(r, c), grid.Corner(r, c + 1), r % 2 == 1 ? kRoadOneWay : 0);
    for (int r = 0; r < BlockGrid::kBlocks; ++r)
        for (int c = 0; c < side; ++c)
        {
            // Swapping the ends turns the one-way direction southward, yet the street keeps the
            // index NorthStreet gives it.
            if (c == 4)
                roads.Segment(grid.Corner(r + 1, c), grid.Corner(r, c), kRoadOneWay);
            else
                roads.Segment(grid.Corner(r, c), grid.Corner(r + 1, c), c == 2 ? kRoadOneWay : 0);
        }
    // At 30 m spacing corner (2, 0) is at (-90, 0, -30), so the race starts at z = -15 and the
    // goal lies at z = -23.
    UMath::Vector3 a = grid.CornerPosition(2, 0);
    grid.raceStart = {a.x, 0.0f, a.z + 0.5f * spacing};
    grid.raceHeading = {0.0f, 0.0f, 1.0f};
    grid.turnAroundGoal = {a.x, 0.0f, a.z + 0.5f * spacing - 8.0f};
    return grid;
}
// Works in three passes: entry nodes for every crossing, then the decision segments inside each,
// then the streets. Streets need the entries of the next crossing, so all entries must exist
// first. Arms or pairs never joined keep -1 in the tables.
JunctionGrid::JunctionGrid(RoadNetworkDesc &roads, const std::vector<float> &xs, const std::vector<float> &zs,
                           float entry, float arm, int profile)
    : mColumns(static_cast<int>(xs.size()))
{
    const int nx = static_cast<int>(xs.size()), nz = static_cast<int>(zs.size());
    const float dx[4] = {0.0f, 1.0f, 0.0f, -1.0f}, dz[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    std::array<int, 4> none;
    none.fill(-1);
    std::array<std::array<int, 4>, 4> noDecisions;
    noDecisions.fill(none);
    mStreets.assign(static_cast<size_t>(nx * nz), none);
    mDecisions.assign(static_cast<size_t>(nx * nz), noDecisions);
    // Whether crossing (i, j) has a street on the arm.
    auto has = [&](int i, int j, int a)
    {
        const int ni = i + static_cast<int>(dx[a]), nj = j + static_cast<int>(dz[a]);
        // With outer arms each crossing has all four; otherwise an arm needs a neighbour, so a
        // corner crossing of a 2 x 2 grid has two.
        return arm > 0.0f || (ni >= 0 && ni < nx && nj >= 0 && nj < nz);
    };
    std::vector<std::array<int, 4>> entries(static_cast<size_t>(nx * nz), none);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
            for (int a = 0; a < 4; ++a)
                if (has(i, j, a))
                    entries[Index(i, j)][a] =
                        roads.Node({xs[i] + dx[a] * entry, 0.0f, zs[j] + dz[a] * entry}, profile);
    // With entry 10 the handles are 5.52 m long. They point towards the crossing's centre, so the
    // turn from north (0, 10) to east (10, 0) is an arc about (10, 10), tangent to both arms.
    const float k = entry * 0.5522847f; // a cubic's handles for a quarter circle
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
        {
            const std::array<int, 4> &e = entries[Index(i, j)];
            std::array<std::array<int, 4>, 4> &d = mDecisions[Index(i, j)];
            auto join = [&](int a, int b, int segment) { d[a][b] = d[b][a] = segment; };
            if (e[2] >= 0 && e[0] >= 0)
                join(2, 0, roads.Segment(e[2], e[0], kRoadDecision));
            if (e[3] >= 0 && e[1] >= 0)
                join(3, 1, roads.Segment(e[3], e[1], kRoadDecision));
            // Each arm pairs with the next one round, so a crossing with four arms gets four turns
            // besides its two straight segments.
            for (int a = 0; a < 4; ++a)
            {
                const int b = (a + 1) % 4;
                if (e[a] >= 0 && e[b] >= 0)
                    join(a, b, roads.CurvedSegment(e[a], e[b], {-dx[a] * k, 0.0f, -dz[a] * k},
                                                   {-dx[b] * k, 0.0f, -dz[b] * k}, kRoadDecision));
            }
        }
    // The streets, west to east and south to north; past the outer crossings to their end nodes.
    auto street = [&](int from, int to, int i0, int j0, int a0, int i1, int j1, int a1)
    {
        // Both crossings record the same segment, each under its own arm. An i of -1 marks an
        // outer end node, which has no table entry.
        const int s = roads.Segment(from, to);
        if (i0 >= 0)
            mStreets[Index(i0, j0)][a0] = s;
        if (i1 >= 0)
            mStreets[Index(i1, j1)][a1] = s;
    };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i)
        {
            const std::array<int, 4> &e = entries[Index(i, j)];
            // Each crossing lays only its east and north streets, so none is laid twice; the outer
            // arms are added at the grid's edges.
            if (i + 1 < nx)
                street(e[1], entries[Index(i + 1, j)][3], i, j, 1, i + 1, j, 3);
            if (j + 1 < nz)
                street(e[0], entries[Index(i, j + 1)][2], i, j, 0, i, j + 1, 2);
            if (arm > 0.0f && i == 0)
                street(roads.Node({xs[i] - entry - arm, 0.0f, zs[j]}, profile), e[3], -1, 0, 0, i, j, 3);
            if (arm > 0.0f && i + 1 == nx)
                street(e[1], roads.Node({xs[i] + entry + arm, 0.0f, zs[j]}, profile), i, j, 1, -1, 0, 0);
            if (arm > 0.0f && j == 0)
                street(roads.Node({xs[i], 0.0f, zs[j] - entry - arm}, profile), e[2], -1, 0, 0, i, j, 2);
            if (arm > 0.0f && j + 1 == nz)
                street(e[0], roads.Node({xs[i], 0.0f, zs[j] + entry + arm}, profile), i, j, 0, -1, 0, 0);
        }
}

int JunctionGrid::Street(int i, int j, int arm) const
{
    return mStreets[static_cast<size_t>(Index(i, j))][static_cast<size_t>(arm)];
}

// The order of the arms does not matter, and the same arm twice gives -1.
int JunctionGrid::Decision(int i, int j, int arm0, int arm1) const
{
    return mDecisions[static_cast<size_t>(Index(i, j))][static_cast<size_t>(arm0)][static_cast<size_t>(arm1)];
}
} // namespace testsupport
