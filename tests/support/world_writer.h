#pragma once
// Builds world chunks (0x3B800) and collision packs (0x3B801) for tests from a description in
// code, in the host's byte order as the game uses them in place. Lengths are metres; positions
// are world coordinates unless a field says local. Shapes: ground patches and ramps (triangle
// strips), walls (barriers), box objects, tilted instances, stacked and alternating strips.
//
//   testsupport::PackDesc pack(3);                        // section 3
//   int ground = pack.Article({testsupport::GroundStrip(-10, -10, 10, 10, 0.0f)}, {}, {"asphalt"});
//   pack.Instance(ground, {0, 0, 0});                     // upright, at the origin
//   testsupport::WorldDesc world(min, edge, rows, cols);
//   world.FileInstances(pack);                            // every instance into the cells it meets
//   auto chunk = world.Chunk(); auto packChunk = pack.Chunk();
#include "base/umath.h"
#include "support/udata_writer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{
struct StripDesc
{
    std::vector<UMath::Vector3> verts; // article space
    uint16_t flags = 0;                // WCollisionStrip flags (1 up-facing, 2 facing unknown)
    // Per triangle: surface index | face flags << 8 (missing entries are 0).
    std::vector<uint16_t> faces;
};

struct BarrierDesc
{
    UMath::Vector3 a, b;
    uint8_t surface = 0;
    uint8_t flags = 0;
};

struct ArticleDesc
{
    std::vector<StripDesc> strips;
    std::vector<BarrierDesc> barriers;
    std::vector<std::string> surfaces; // surface collection names
};

struct InstanceDesc
{
    uint16_t article = 0xFFFF; // render index: selects 'ca' + index; 0xFFFF selects 'ca  '
    UMath::Vector3 position = {0, 0, 0};
    // Local axes in world coordinates (rows); identity = upright and unturned.
    UMath::Vector3 axisX = {1, 0, 0}, axisY = {0, 1, 0}, axisZ = {0, 0, 1};
    float halfWidth = 0, halfLength = 0, height = 0, radius = 0; // 0: from the article
    uint16_t flags = 0;
    uint16_t group = 0;
};

struct ObjectDesc
{
    UMath::Vector3 base = {0, 0, 0}; // centre of the bottom face
    UMath::Vector3 half = {1, 1, 1};
    uint16_t flags = 0;
};

// Triangle strips in the article's space.
// A flat zigzag strip over x0..x1, z0..z1 at height y, `quads` squares along x; the first
// triangle has positive orientation, or negative when upFacing (the strip is then flagged so).
StripDesc GroundStrip(float x0, float z0, float x1, float z1, float y, int quads = 1, bool upFacing = false);
// The same with height y0 at x0 rising linearly to y1 at x1.
StripDesc RampStrip(float x0, float z0, float x1, float z1, float y0, float y1, int quads = 1);
// A slope along z: height y0 at z0, rising by grade metres per metre towards z1 (0.1 is a 10 %
// slope; negative falls), `quads` squares along z.
StripDesc SlopeStrip(float x0, float z0, float x1, float z1, float y0, float grade, int quads = 1);
// A banked turn: the road between innerRadius and outerRadius around centre (x, z; y its inner
// edge's height), from angle startTurns to endTurns (turns about +y from +x towards +z), the
// outer edge raised by bankDegrees, in `segments` pieces.
StripDesc BankedTurnStrip(UMath::Vector3 centre, float innerRadius, float outerRadius, float startTurns, float endTurns,
                          float bankDegrees, int segments = 8);

// Walls from a to b (article space) rising height above a.y. A one-sided wall meets bodies on its
// front only, the side of its normal ((b.z - a.z), 0, (a.x - b.x)) / length; a two-sided one both.
BarrierDesc OneSidedWall(UMath::Vector3 a, UMath::Vector3 b, float height, uint8_t surface = 0);
BarrierDesc TwoSidedWall(UMath::Vector3 a, UMath::Vector3 b, float height, uint8_t surface = 0);

class PackDesc
{
  public:
    explicit PackDesc(int section) : mSection(section) {}

    // Returns the article's render index (0, 1, ...), or uses index when given.
    uint16_t Article(const ArticleDesc &article, int index = -1);
    // Returns the instance's index in the pack.
    uint16_t Instance(const InstanceDesc &instance);
    uint16_t Object(const ObjectDesc &object);

    int Section() const { return mSection; }
    size_t InstanceCount() const { return mInstances.size(); }
    const InstanceDesc &GetInstance(size_t i) const { return mInstances[i]; }
    // Bounding radius of an instance as written.
    float InstanceRadius(size_t i) const;

    // The tree alone, and a whole chunk: pad bytes (0..15) before the 16-byte boundary, header, tree.
    std::vector<uint8_t> Tree() const;
    std::vector<uint8_t> Chunk(size_t pad = 8) const;
    // The chunk with its header marked resolved at lastAddress (for damaged-input tests).
    std::vector<uint8_t> ChunkWithHeader(int32_t treeSize, int32_t section, int32_t flags, uint32_t last,
                                         size_t pad = 8) const;

    // Byte offsets within Tree() of the last build, for damaging.
    size_t ArticlePayloadAt(uint16_t index) const;
    size_t InstancesItemAt() const { return mInstancesItem; }

  private:
    UPayload ArticlePayload(const ArticleDesc &article) const;
    UPayload InstancePayload(const InstanceDesc &instance, size_t i) const;

    int mSection;
    std::map<uint16_t, ArticleDesc> mArticles;
    std::vector<InstanceDesc> mInstances;
    std::vector<ObjectDesc> mObjects;
    mutable std::map<uint16_t, size_t> mArticleAt;
    mutable size_t mInstancesItem = 0;
};

class WorldDesc
{
  public:
    // rows along z, cols along x; rows or cols 0 writes a header the world replaces with its default.
    WorldDesc(float minX, float minZ, float edge, uint32_t rows, uint32_t cols)
        : mMinX(minX), mMinZ(minZ), mEdge(edge), mRows(rows), mCols(cols)
    {
    }

    // One id into one cell (type: 0 instance, 1 trigger, 2 object, 3 road segment).
    void File(uint32_t cell, int type, uint32_t id) { mCells[cell][type].push_back(id); }
    // Every instance of the pack into each cell its bounding circle's square meets.
    void FileInstances(const PackDesc &pack);
    uint32_t CellOf(float x, float z) const;
    // Leaves out the grid header or the nodes.
    void OmitGrid(bool header, bool nodes)
    {
        mOmitHeader = header;
        mOmitNodes = nodes;
    }

    std::vector<uint8_t> Tree() const;
    std::vector<uint8_t> Chunk(size_t pad = 8) const;
    // Offset within Tree() of the 'CGcn' payload, and of the 'CGrd' payload, of the last build.
    size_t NodesAt() const { return mNodesAt; }
    size_t HeaderAt() const { return mHeaderAt; }

  private:
    float mMinX, mMinZ, mEdge;
    uint32_t mRows, mCols;
    std::map<uint32_t, std::map<int, std::vector<uint32_t>>> mCells;
    bool mOmitHeader = false, mOmitNodes = false;
    mutable size_t mNodesAt = 0, mHeaderAt = 0;
};
} // namespace testsupport
