#pragma once
// Builds road networks for tests from a description in code and writes them as the RNgp group of
// a world tree (on WorldDesc), in the host's byte order as the game uses them in place. Lengths
// are metres, positions world coordinates (y up). Segments are filed into the grid cells their
// curve passes, as the world data lists them.
//
//   testsupport::RoadNetworkDesc roads;
//   int lanes = roads.Profile(testsupport::TwoLaneProfile());
//   int a = roads.Node({0, 0, 0}, lanes), b = roads.Node({0, 0, 50}, lanes);
//   roads.Segment(a, b);                                   // straight, two-way
//   testsupport::WorldDesc world(-100, -100, 10, 20, 20);
//   roads.AddTo(world);                                    // the group and the segments' cells
#include "base/umath.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct RoadLaneDesc
{
    int type = 1;       // 1 traffic
    float width = 3.5f; // metres
    float offset = 0;   // lane centre, metres to the right of the lane's own direction
};

// Lanes from one kerb to the other; lanes middle.. run forward, the others backward.
struct RoadProfileDesc
{
    std::vector<RoadLaneDesc> lanes;
    int middle = 0;
};

struct RoadNodeDesc
{
    UMath::Vector3 position = {0, 0, 0};
    int profile = -1; // -1: none
    // Written as given when set; else the segments that name the node, in the order added.
    std::vector<int> segments;
    bool explicitSegments = false;
};

struct RoadSegmentDesc
{
    int node[2] = {0, 0};
    uint16_t flags = 0; // WRoadSegment flag bits
    int road = -1;
    // Handles in metres (start: from node 0 into the segment; end: from node 1 back into it).
    UMath::Vector3 startHandle = {0, 0, 0}, endHandle = {0, 0, 0};
    float length = 0; // 0: measured from the geometry
};

struct RoadRecordDesc
{
    uint16_t scale = 256;
    uint16_t speechId = 0;
    uint16_t length = 0; // 4000/65535 m units (65535 stands for 4000 m)
};

// Segment flag bits as written.
enum RoadSegmentFlag : uint16_t
{
    kRoadDecision = 0x0001,
    kRoadNoTraffic = 0x0002,
    kRoadCopsXorTraffic = 0x0020,
    kRoadOneWay = 0x0040,
    kRoadCurved = 0x0100,
    kRoadEndInverted = 0x0200,
    kRoadStartInverted = 0x0400,
};

// One lane each way, width metres wide, centres width / 2 from the node.
RoadProfileDesc TwoLaneProfile(float width = 3.5f);
// Two forward lanes of the given types (travel order left to right) and one backward lane of type 1.
RoadProfileDesc ProfileOfTypes(int leftType, int rightType, float width = 3.5f);

class RoadNetworkDesc
{
  public:
    int Profile(const RoadProfileDesc &profile);
    int Node(const UMath::Vector3 &position, int profile = -1);
    // Straight: handles a third of the chord along it.
    int Segment(int node0, int node1, uint16_t flags = 0, int road = -1);
    // Curved (the curved bit is added).
    int CurvedSegment(int node0, int node1, const UMath::Vector3 &startHandle, const UMath::Vector3 &endHandle,
                      uint16_t flags = 0, int road = -1);
    int Road(uint16_t scale = 256, uint16_t speechId = 0);

    // The point at t of a segment as written (quantised handles and all).
    UMath::Vector3 PointOn(int segment, float t) const;

    // Writes the group into w under parent; and files every segment into the world's cells
    // (each cell within margin metres of its curve).
    void Write(UDataWriter &w, int parent) const;
    void FileSegments(WorldDesc &world, float margin = 1.0f) const;
    // Both, for a world writer.
    void AddTo(WorldDesc &world, float margin = 1.0f) const;

    // Raw edits for damaged-data tests.
    bool omitHeader = false;
    int headerNodes = -1, headerSegments = -1, headerProfiles = -1, headerRoads = -1; // -1: the real count
    std::vector<RoadProfileDesc> profiles;
    std::vector<RoadNodeDesc> nodes;
    std::vector<RoadSegmentDesc> segments;
    std::vector<RoadRecordDesc> roads;
};

// A square grid of two-way streets: (cells + 1)^2 nodes spacing metres apart around the origin,
// every street a straight segment; 2 x cells x (cells + 1) segments.
RoadNetworkDesc StreetGrid(int cells, float spacing);

// A city of 6 x 6 blocks: 7 x 7 corners spacing metres apart around the origin (row 0 south,
// column 0 west), east-west streets first, then north-south ones. The streets of rows 1, 3 and 5
// are one-way eastbound, column 2 one-way northbound and column 4 one-way southbound (written
// from north to south). A race starting on column 0 between rows 2 and 3 facing north has its
// goal 8 m behind on the same street: the only route turns around.
struct BlockGrid
{
    static constexpr int kBlocks = 6;
    static constexpr int kSide = kBlocks + 1;

    RoadNetworkDesc roads;
    float spacing = 0.0f;
    UMath::Vector3 raceStart = {0, 0, 0}, raceHeading = {0, 0, 1}, turnAroundGoal = {0, 0, 0};

    int Corner(int row, int col) const { return row * kSide + col; }
    UMath::Vector3 CornerPosition(int row, int col) const { return roads.nodes[Corner(row, col)].position; }
    // The street from (row, col) to (row, col + 1), and from (row, col) to (row + 1, col).
    int EastStreet(int row, int col) const { return row * kBlocks + col; }
    int NorthStreet(int row, int col) const { return kSide * kBlocks + row * kSide + col; }
};
BlockGrid BlockGridOfStreets(float spacing = 30.0f);

// Streets on a grid whose crossings are junctions as road data holds them: each street ends at an
// entry node `entry` metres from its crossing's centre, and inside the crossing decision segments
// join the entries, straight across and a quarter turn of radius `entry` between each two
// neighbouring arms (one segment for both ways). The streets run between the entries of
// neighbouring crossings, west to east and south to north, and with arm > 0 on that far beyond
// the outer crossings to an end node. Every node takes the profile. Crossing (i, j) stands at
// (xs[i], 0, zs[j]); arms are numbered north 0, east 1, south 2, west 3.
class JunctionGrid
{
  public:
    JunctionGrid(RoadNetworkDesc &roads, const std::vector<float> &xs, const std::vector<float> &zs, float entry,
                 float arm, int profile);

    // The street leaving crossing (i, j) by the arm, or -1.
    int Street(int i, int j, int arm) const;
    // The decision segment inside crossing (i, j) joining the two arms, or -1.
    int Decision(int i, int j, int arm0, int arm1) const;

  private:
    int Index(int i, int j) const { return j * mColumns + i; }
    int mColumns;
    std::vector<std::array<int, 4>> mStreets;        // per crossing and arm
    std::vector<std::array<std::array<int, 4>, 4>> mDecisions; // per crossing, arm by arm
};
} // namespace testsupport
