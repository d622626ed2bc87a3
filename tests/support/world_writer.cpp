/*
 * Turns descriptions of collision geometry into the bytes of two chunks: a pack's articles,
 * instances and objects (0x3B801) and the grid that files instances by cell (0x3B800). Free
 * functions shape strips and barriers, which go into articles; instances then place articles by
 * index. The pack's Tree serialises all of it, and the Chunk methods wrap the tree in a chunk. The
 * grid reads a finished pack through FileInstances, so add the instances and their articles before
 * filing. Both Tree methods also record where items landed, even though they are const.
 */
#include "support/world_writer.h"

#include "attrib/attrib_key.h"
#include "support/chunk_writer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace testsupport
{
namespace
{
const uint32_t kArti = UTag("Arti");
const uint32_t kCDat = UTag("CDat");

// Rounds to the nearest 1/128, the step in which strip vertices are stored: 1.005 becomes 129/128
// = 1.0078125.
float Quantise(float v)
{
    return std::round(v * 128.0f) / 128.0f;
}

// The mean of the vertices, put on the 1/128 grid so that a vertex already on that grid has a
// whole-number offset from it and loses nothing in ArticlePayload. The strip needs at least one
// vertex, as the sum is divided by their count.
UMath::Vector3 Centre(const StripDesc &strip)
{
    UMath::Vector3 c = {0, 0, 0};
    for (const UMath::Vector3 &v : strip.verts)
        c = {c.x + v.x, c.y + v.y, c.z + v.z};
    float n = static_cast<float>(strip.verts.size());
    return {Quantise(c.x / n), Quantise(c.y / n), Quantise(c.z / n)};
}

// The strip's horizontal radius in sixteenths, height ignored. It is rounded up and widened by two
// steps so that rounding can't leave a vertex outside: 10 units give 160 + 2 = 162, or 10.125.
uint16_t Radius16(const StripDesc &strip, const UMath::Vector3 &c)
{
    float r = 0;
    for (const UMath::Vector3 &v : strip.verts)
        r = std::max(r, std::sqrt((v.x - c.x) * (v.x - c.x) + (v.z - c.z) * (v.z - c.z)));
    return static_cast<uint16_t>(std::ceil(r * 16.0f) + 2);
}

// Lays quads + 1 vertex pairs from x0 to x1, so 4 quads give 10 vertices; quads must be at least
// 1, being a divisor. The height runs from y0 to y1 along x and is equal within a pair. The order
// within the pair sets which way the triangles turn, so upFacing swaps it and sets strip flag 1
// together.
StripDesc Zigzag(float x0, float z0, float x1, float z1, float y0, float y1, int quads, bool upFacing)
{
    StripDesc s;
    s.flags = upFacing ? 1 : 0;
    for (int i = 0; i <= quads; ++i)
    {
        float f = static_cast<float>(i) / static_cast<float>(quads);
        float x = x0 + f * (x1 - x0), y = y0 + f * (y1 - y0);
        if (upFacing)
        {
            s.verts.push_back({x, y, z1});
            s.verts.push_back({x, y, z0});
        }
        else
        {
            s.verts.push_back({x, y, z0});
            s.verts.push_back({x, y, z1});
        }
    }
    return s;
}

// The world-to-local rows of an instance: the transpose of its local axes.
void WorldToLocal(const InstanceDesc &d, UMath::Vector3 &r0, UMath::Vector3 &r1, UMath::Vector3 &r2, UMath::Vector3 &t)
{
    r0 = {d.axisX.x, d.axisY.x, d.axisZ.x};
    r1 = {d.axisX.y, d.axisY.y, d.axisZ.y};
    r2 = {d.axisX.z, d.axisY.z, d.axisZ.z};
    // Chosen so that the instance's own position maps to the local origin: with unrotated axes, a
    // position of (5, 0, 3) gives (-5, 0, -3). The transpose undoes the rotation only while the
    // axes are orthonormal.
    const UMath::Vector3 &p = d.position;
    t = {-(p.x * r0.x + p.y * r1.x + p.z * r2.x), -(p.x * r0.y + p.y * r1.y + p.z * r2.y),
         -(p.x * r0.z + p.y * r1.z + p.z * r2.z)};
}

// Extent of an article's vertices and barriers in its space.
void Extent(const ArticleDesc &a, float &halfWidth, float &halfLength, float &height, float &radius)
{
    // Sizes are measured from the article's origin, not from the middle of its shape: vertices
    // with x from 0 to 10 give a half width of 10, before the margin.
    halfWidth = halfLength = height = radius = 0;
    auto take = [&](const UMath::Vector3 &v)
    {
        halfWidth = std::max(halfWidth, std::fabs(v.x));
        halfLength = std::max(halfLength, std::fabs(v.z));
        height = std::max(height, std::fabs(v.y));
        radius = std::max(radius, std::sqrt(v.x * v.x + v.z * v.z));
    };
    for (const StripDesc &s : a.strips)
        for (const UMath::Vector3 &v : s.verts)
            take(v);
    for (const BarrierDesc &b : a.barriers)
        take(b.a), take(b.b);
    // The margins keep a flat or empty article from having no size: with no vertices the result is
    // 0.01, 0.01, 1.0 and 0.5.
    halfWidth += 0.01f, halfLength += 0.01f, height += 1.0f, radius += 0.5f;
}
} // namespace

StripDesc GroundStrip(float x0, float z0, float x1, float z1, float y, int quads, bool upFacing)
{
    return Zigzag(x0, z0, x1, z1, y, y, quads, upFacing);
}

// Rises along x, from y0 at x0 to y1 at x1; SlopeStrip is the one that rises along z.
StripDesc RampStrip(float x0, float z0, float x1, float z1, float y0, float y1, int quads)
{
    return Zigzag(x0, z0, x1, z1, y0, y1, quads, false);
}

// The grade is the rise per unit of z: from z0 = 0 to z1 = 20 at 0.1, the far end lies 2 above y0.
StripDesc SlopeStrip(float x0, float z0, float x1, float z1, float y0, float grade, int quads)
{
    // Pairs ordered (x1, x0) along z, so that the triangles turn the same way as a ground strip's.
    StripDesc s;
    for (int i = 0; i <= quads; ++i)
    {
        float f = static_cast<float>(i) / static_cast<float>(quads);
        float z = z0 + f * (z1 - z0), y = y0 + grade * (z - z0);
        s.verts.push_back({x1, y, z});
        s.verts.push_back({x0, y, z});
    }
    return s;
}

// Angles are in whole turns from +x towards +z, so 0.25 is a quarter circle. The inner edge stays
// at the centre's height and the outer one is lifted: radii 20 and 30 banked at 45 degrees give a
// rise of 10. Ends given in reverse are swapped, since a falling angle would turn the triangles
// over.
StripDesc BankedTurnStrip(UMath::Vector3 centre, float innerRadius, float outerRadius, float startTurns, float endTurns,
                          float bankDegrees, int segments)
{
    // Pairs ordered (outer, inner) with the angle rising, the turning of a ground strip.
    if (endTurns < startTurns)
        std::swap(startTurns, endTurns);
    const float twoPi = 6.28318530718f;
    const float rise = (outerRadius - innerRadius) * std::tan(bankDegrees * twoPi / 360.0f);
    StripDesc s;
    for (int i = 0; i <= segments; ++i)
    {
        float f = static_cast<float>(i) / static_cast<float>(segments);
        float angle = (startTurns + f * (endTurns - startTurns)) * twoPi;
        float c = std::cos(angle), sn = std::sin(angle);
        s.verts.push_back({centre.x + outerRadius * c, centre.y + rise, centre.z + outerRadius * sn});
        s.verts.push_back({centre.x + innerRadius * c, centre.y, centre.z + innerRadius * sn});
    }
    return s;
}

// The two points are opposite corners, a at the bottom and b at the top. The height of b is
// ignored: a.y = 1 with height 3 puts the top at 4.
BarrierDesc OneSidedWall(UMath::Vector3 a, UMath::Vector3 b, float height, uint8_t surface)
{
    return {{a.x, a.y, a.z}, {b.x, a.y + height, b.z}, surface, 0};
}

BarrierDesc TwoSidedWall(UMath::Vector3 a, UMath::Vector3 b, float height, uint8_t surface)
{
    BarrierDesc wall = OneSidedWall(a, b, height, surface);
    wall.flags = 16; // kCollisionFaceFlag_kTwoSidedFlag
    return wall;
}

// A negative index means the number of articles so far, which follows the last index only while
// they run from 0 without a gap. An index already in use has its article replaced.
uint16_t PackDesc::Article(const ArticleDesc &article, int index)
{
    uint16_t at = index >= 0 ? static_cast<uint16_t>(index) : static_cast<uint16_t>(mArticles.size());
    mArticles[at] = article;
    return at;
}

uint16_t PackDesc::Instance(const InstanceDesc &instance)
{
    mInstances.push_back(instance);
    return static_cast<uint16_t>(mInstances.size() - 1);
}

uint16_t PackDesc::Object(const ObjectDesc &object)
{
    mObjects.push_back(object);
    return static_cast<uint16_t>(mObjects.size() - 1);
}

// An explicit radius wins, then the article's extent, then 1 when the article isn't in the pack.
// InstancePayload and FileInstances both ask here, so the stored radius and the cells an instance
// is filed in agree.
float PackDesc::InstanceRadius(size_t i) const
{
    const InstanceDesc &d = mInstances[i];
    if (d.radius > 0)
        return d.radius;
    auto found = mArticles.find(d.article);
    float hw, hl, h, r;
    if (found == mArticles.end())
        return 1.0f;
    Extent(found->second, hw, hl, h, r);
    return r;
}

UPayload PackDesc::ArticlePayload(const ArticleDesc &a) const
{
    UPayload spheres, strips, barriers, surfaces;
    // Strip offsets count from the start of the spheres, which take 16 bytes per strip. With two
    // strips the first starts at 32 and, having 4 vertices of 8 bytes, puts the second at 64.
    // Offsets are 16-bit, which bounds an article's strip data.
    size_t stripStart = 16 * a.strips.size();
    for (const StripDesc &s : a.strips)
    {
        UMath::Vector3 c = Centre(s);
        uint16_t offset = static_cast<uint16_t>(stripStart + strips.Size());
        uint16_t radius = Radius16(s, c);
        spheres.Float(c.x).Float(c.y).Float(c.z);
        spheres.Bytes(&radius, 2).Bytes(&offset, 2);
        for (size_t k = 0; k < s.verts.size(); ++k)
        {
            // Signed 16-bit steps of 1/128 reach about 256 units either side of the centre, so a
            // longer stretch of ground has to be split into several strips.
            int16_t xyz[3] = {static_cast<int16_t>(std::lround((s.verts[k].x - c.x) * 128.0f)),
                              static_cast<int16_t>(std::lround((s.verts[k].y - c.y) * 128.0f)),
                              static_cast<int16_t>(std::lround((s.verts[k].z - c.z) * 128.0f))};
            // The fourth half-word of a vertex carries strip data: the vertex count in the first,
            // the flags in the second, then one face value per triangle, as each vertex from the
            // third on completes one. Triangles past the end of the faces list get 0.
            uint16_t w = 0;
            if (k == 0)
                w = static_cast<uint16_t>(s.verts.size());
            else if (k == 1)
                w = s.flags;
            else if (k - 2 < s.faces.size())
                w = s.faces[k - 2];
            strips.Bytes(xyz, 6).Bytes(&w, 2);
        }
    }
    for (const BarrierDesc &b : a.barriers)
    {
        // Stored as its inverse and measured in the horizontal plane: a wall 4 long stores 0.25,
        // and one whose ends coincide stores 0 instead of dividing by zero.
        float length = std::sqrt((b.b.x - b.a.x) * (b.b.x - b.a.x) + (b.b.z - b.a.z) * (b.b.z - b.a.z));
        barriers.Float(b.a.x).Float(b.a.y).Float(b.a.z).Byte(b.surface).Byte(b.flags).Byte(0).Byte(0);
        barriers.Float(b.b.x).Float(b.b.y).Float(b.b.z).Float(length > 0 ? 1.0f / length : 0.0f);
    }
    for (const std::string &name : a.surfaces)
        surfaces.Word(Attrib::StringToKey(name.c_str()));
    uint16_t header[8] = {static_cast<uint16_t>(a.strips.size()),
                          static_cast<uint16_t>(spheres.Size() + strips.Size()),
                          static_cast<uint16_t>(a.barriers.size()),
                          static_cast<uint16_t>(barriers.Size()),
                          static_cast<uint16_t>(a.surfaces.size() << 8), // resolved flag 0, surface count
                          static_cast<uint16_t>(surfaces.Size()),
                          0,
                          0};
    UPayload p;
    p.Bytes(header, sizeof(header)).Append(spheres).Append(strips).Append(barriers).Append(surfaces);
    return p;
}

UPayload PackDesc::InstancePayload(const InstanceDesc &d, size_t i) const
{
    UMath::Vector3 r0, r1, r2, t;
    WorldToLocal(d, r0, r1, r2, t);
    float hw = d.halfWidth, hl = d.halfLength, h = d.height, r = InstanceRadius(i);
    auto found = mArticles.find(d.article);
    if (found != mArticles.end())
    {
        float ehw, ehl, eh, er;
        Extent(found->second, ehw, ehl, eh, er);
        // Each size that isn't positive is filled from the article on its own, so a description
        // may fix the width and leave the length to the geometry.
        hw = hw > 0 ? hw : ehw, hl = hl > 0 ? hl : ehl, h = h > 0 ? h : eh;
    }
    UPayload p;
    p.Float(r0.x).Float(r0.y).Float(r0.z).Float(hw);
    uint16_t words[2] = {0, d.flags};
    p.Bytes(words, 4).Float(h);
    uint16_t group[2] = {d.group, d.article};
    p.Bytes(group, 4).Word(0);
    // The middle row r1 isn't stored; with orthonormal axes it follows from the other two. The
    // record comes to 64 bytes.
    p.Float(r2.x).Float(r2.y).Float(r2.z).Float(hl);
    p.Float(t.x).Float(t.y).Float(t.z).Float(r);
    return p;
}

// Writes instances, then objects, then articles, under one group; empty lists of the first two
// leave no item. It also refreshes the offsets that later lookups return, so those describe the
// most recent build.
std::vector<uint8_t> PackDesc::Tree() const
{
    UDataWriter w(UTag("Coll"));
    int arti = w.Group(0, kArti);
    int instancesItem = -1;
    if (!mInstances.empty())
    {
        UPayload all;
        for (size_t i = 0; i < mInstances.size(); ++i)
            all.Append(InstancePayload(mInstances[i], i));
        instancesItem = w.Data(arti, UIndexedTag("ci", 0), all, static_cast<uint32_t>(mInstances.size()), true);
    }
    if (!mObjects.empty())
    {
        UPayload all;
        for (const ObjectDesc &o : mObjects)
        {
            // The radius is that of the box's footprint: halves of 3 and 4 give 5.
            all.Float(o.base.x).Float(o.base.y).Float(o.base.z).Float(
                std::sqrt(o.half.x * o.half.x + o.half.z * o.half.z));
            all.Float(o.half.x).Float(o.half.y).Float(o.half.z).Float(1.0f);
            all.Byte(0).Byte(0);
            all.Bytes(&o.flags, 2);
            uint16_t zero[6] = {};
            all.Bytes(zero, 12); // render index, surface, pad
            // An object's base is the bottom of its box, so the unrotated matrix is raised by half
            // the height to sit at the box's middle.
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, o.base.x, o.base.y + o.half.y, o.base.z, 1};
            all.Bytes(m, sizeof(m));
        }
        w.Data(arti, UIndexedTag("co", 0), all, static_cast<uint32_t>(mObjects.size()), true);
    }
    std::map<uint16_t, int> items;
    for (const auto &entry : mArticles)
    {
        // Index 0xFFFF marks an article tagged by its type alone, with no index in the tag.
        uint32_t tag = entry.first == 0xFFFF ? UIndexedType("ca") : UIndexedTag("ca", entry.first);
        items[entry.first] = w.Data(arti, tag, ArticlePayload(entry.second), 1, true);
    }
    std::vector<uint8_t> tree = w.Build();
    mArticleAt.clear();
    for (const auto &entry : items)
        mArticleAt[entry.first] = w.PayloadAt(entry.second);
    mInstancesItem = instancesItem >= 0 ? w.ItemAt(instancesItem) : 0;
    return tree;
}

// Valid after Tree or one of the chunk methods has run; before that, or for an index with no
// article, at() throws.
size_t PackDesc::ArticlePayloadAt(uint16_t index) const
{
    return mArticleAt.at(index);
}

// Writes the four header words exactly as given, without checking them against the tree, so a test
// can state a size or section that doesn't match. The pad bytes go before the header and shift
// everything after it.
std::vector<uint8_t> PackDesc::ChunkWithHeader(int32_t treeSize, int32_t section, int32_t flags, uint32_t last,
                                               size_t pad) const
{
    std::vector<uint8_t> tree = Tree();
    ChunkWriter c;
    c.Begin(0x3B801);
    for (size_t i = 0; i < pad; ++i)
        c.Byte(0);
    // Little-endian on disc, as the chunk writer writes words.
    c.Word(static_cast<uint32_t>(treeSize)).Word(static_cast<uint32_t>(section)).Word(static_cast<uint32_t>(flags));
    c.Word(last);
    c.Bytes(tree.data(), tree.size()).End();
    return c.Bytes();
}

std::vector<uint8_t> PackDesc::Chunk(size_t pad) const
{
    size_t size = Tree().size();
    return ChunkWithHeader(static_cast<int32_t>(size), mSection, 0, 0, pad);
}

// Cells are numbered row by row: with the minimum at 0, edge 100 and 8 columns, (250, 130) is row
// 1, column 2, cell 10. The point must lie within the grid, as nothing is clamped here.
uint32_t WorldDesc::CellOf(float x, float z) const
{
    uint32_t col = static_cast<uint32_t>((x - mMinX) / mEdge);
    uint32_t row = static_cast<uint32_t>((z - mMinZ) / mEdge);
    return row * mCols + col;
}

void WorldDesc::FileInstances(const PackDesc &pack)
{
    for (size_t i = 0; i < pack.InstanceCount(); ++i)
    {
        const InstanceDesc &d = pack.GetInstance(i);
        float r = pack.InstanceRadius(i);
        // Takes the square around the instance's radius, so one near an edge is filed in several
        // cells: x = 95 with radius 10 and edge 100 covers columns 0 and 1. Floor, not truncation,
        // keeps a range just below the minimum at -1, where the clamped loops skip it, instead of
        // pulling it into cell 0.
        int c0 = static_cast<int>(std::floor((d.position.x - r - mMinX) / mEdge));
        int c1 = static_cast<int>(std::floor((d.position.x + r - mMinX) / mEdge));
        int r0 = static_cast<int>(std::floor((d.position.z - r - mMinZ) / mEdge));
        int r1 = static_cast<int>(std::floor((d.position.z + r - mMinZ) / mEdge));
        for (int row = std::max(r0, 0); row <= std::min(r1, static_cast<int>(mRows) - 1); ++row)
            for (int col = std::max(c0, 0); col <= std::min(c1, static_cast<int>(mCols) - 1); ++col)
                File(static_cast<uint32_t>(row) * mCols + static_cast<uint32_t>(col), 0,
                     (static_cast<uint32_t>(pack.Section()) << 16) | static_cast<uint32_t>(i));
    }
}

std::vector<uint8_t> WorldDesc::Tree() const
{
    UDataWriter w(UTag("Wrld"));
    int cdat = w.Group(0, kCDat);
    int header = -1, nodes = -1;
    if (!mOmitHeader)
    {
        UPayload h;
        h.Float(mMinX).Float(0.0f).Float(mMinZ).Float(1.0f).Float(mEdge).Float(1.0f / mEdge);
        h.Word(mRows).Word(mCols).Word(0);
        header = w.Data(cdat, UTag("CGrd"), h, 1);
    }
    if (!mOmitNodes)
    {
        UPayload all;
        for (const auto &cell : mCells)
        {
            uint8_t counts[4] = {};
            uint16_t offsets[4] = {};
            UPayload ids;
            for (int t = 0; t < 4; ++t)
            {
                auto found = cell.second.find(t);
                // Offsets are in bytes from the start of this cell's ids: two ids of kind 0 put
                // kind 1 at 8. A kind with none still gets the running offset, with a count of 0.
                // Counts are single bytes, so a kind holds at most 255 ids per cell.
                offsets[t] = static_cast<uint16_t>(ids.Size());
                if (found == cell.second.end())
                    continue;
                counts[t] = static_cast<uint8_t>(found->second.size());
                for (uint32_t id : found->second)
                    ids.Word(id);
            }
            uint16_t index = static_cast<uint16_t>(cell.first);
            // A record is 20 bytes plus 4 per id, so records differ in length and the next one is
            // found through the counts.
            all.Word(0).Bytes(&index, 2).Bytes("\0\0", 2).Bytes(counts, 4).Bytes(offsets, 8).Append(ids);
        }
        nodes = w.Data(cdat, UTag("CGcn"), all, static_cast<uint32_t>(mCells.size()));
    }
    std::vector<uint8_t> tree = w.Build();
    // An offset of 0 means that the item was left out.
    mHeaderAt = header >= 0 ? w.PayloadAt(header) : 0;
    mNodesAt = nodes >= 0 ? w.PayloadAt(nodes) : 0;
    return tree;
}

// Unlike a pack's chunk, the tree follows the padding directly, with no header words between.
std::vector<uint8_t> WorldDesc::Chunk(size_t pad) const
{
    std::vector<uint8_t> tree = Tree();
    ChunkWriter c;
    c.Begin(0x3B800);
    for (size_t i = 0; i < pad; ++i)
        c.Byte(0);
    c.Bytes(tree.data(), tree.size()).End();
    return c.Bytes();
}
} // namespace testsupport
