#include "support/city_writer.h"

#include "base/string_hash.h"
#include "support/car_pack_writer.h"
#include "support/chunk_writer.h"
#include "support/light_writer.h"
#include "support/mesh_writer.h"
#include "support/quad_mesh.h"
#include "support/render_writer.h"
#include "support/road_block_props.h"
#include "support/road_writer.h"
#include "support/scenery_writer.h"
#include "support/sun_writer.h"
#include "support/track_writer.h"
#include "support/vault_writer.h"
#include "support/weather_writer.h"
#include "support/world_writer.h"
#include "track/path_zone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace testsupport
{
using C = CityLayout;

const CityTexture kCityRoad = {"ROAD", 256, {64, 64, 72}, {200, 190, 60}, 64};
const CityTexture kCityPavement = {"PAVEMENT", 128, {150, 150, 140}, {110, 110, 100}, 16};
const CityTexture kCityWall = {"WALL", 256, {176, 88, 56}, {96, 48, 32}, 16};
const CityTexture kCityRoof = {"ROOF", 128, {64, 112, 64}, {40, 80, 40}, 32};
const CityTexture kCitySkyTextures[kNumCitySkyTextures] = {
    {"SKY_MIDDAY_A_GRADIENT_A", 64, {70, 110, 170}, {76, 116, 176}, 8},
    {"SKY_MIDDAY_A_CAP_A", 64, {60, 100, 165}, {66, 106, 170}, 8},
    {"SKY_MIDDAY_A_CLOUDS_A", 64, {80, 115, 165}, {150, 160, 175}, 16},
    {"SKY_MIDDAY_A_ENVIRONMENT_A", 64, {90, 120, 150}, {96, 126, 156}, 8},
    {"SKY_MIDDAY_A_ENVIRONMENT_CAP_A_NATIVE", 64, {80, 110, 150}, {86, 116, 156}, 8},
    {"SKY_MIDDAY_A_REFLECTION", 64, {230, 225, 200}, {240, 235, 210}, 8},
};

namespace
{
const char kSkyDome[] = "SKYDOME";
const char kSkySpecular[] = "SKY_SPECULAR";
const char kSkyClouds[] = "SKY_MIDDAY_A_CLOUDS_A";
const char kSkyCap[] = "SKY_MIDDAY_A_CAP_A";
const char kSkyReflection[] = "SKY_MIDDAY_A_REFLECTION";
const char kCityCrossingMarker[] = "CityCrossing";
const char kGpsArrowTexture[] = "SHARED_GPS_ARROW";
} // namespace

namespace
{
// The chunk placed so that it starts at a multiple of alignment of out, after a padding chunk
// (the chunk's own tables are aligned from its start).
// Pads out to a multiple of alignment with one empty chunk, so that the chunk walk stays whole.
void Pad(std::vector<uint8_t> &out, size_t alignment)
{
    if (out.size() % alignment == 0)
        return;
    size_t pad = alignment - out.size() % alignment;
    while (pad < 8)
        pad += alignment;
    ChunkWriter w;
    w.Word(0).Word(static_cast<uint32_t>(pad - 8));
    out.insert(out.end(), w.Bytes().begin(), w.Bytes().end());
    out.resize(out.size() + pad - 8, 0);
}

void Place(std::vector<uint8_t> &out, const std::vector<uint8_t> &chunk, size_t alignment)
{
    Pad(out, alignment);
    out.insert(out.end(), chunk.begin(), chunk.end());
}

// Track coordinates of a simulation point: the ground plane (z, -x), height y.
UMath::Vector3 Track(float x, float y, float z)
{
    return {z, -x, y};
}

std::string SectionName(int number)
{
    return TrackSectionName(number);
}

// --- Drawn geometry: quads in a solid's space (track axes about its tile's centre).
class QuadSolid : public QuadMesh
{
  public:
    // A flat rectangle on the ground (simulation x0..x1, z0..z1 about the centre), at height y.
    void Ground(float x0, float z0, float x1, float z1, float y, int8_t texture)
    {
        const UMath::Vector3 c[4] = {Track(x0, y, z0), Track(x1, y, z0), Track(x1, y, z1), Track(x0, y, z1)};
        Quad(c, texture);
    }
    // A box's four walls and roof.
    void Box(float x0, float z0, float x1, float z1, float height, int8_t wall, int8_t roof)
    {
        const float xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 4; ++i)
        {
            const int j = (i + 1) % 4;
            const UMath::Vector3 c[4] = {Track(xs[i], 0, zs[i]), Track(xs[j], 0, zs[j]), Track(xs[j], height, zs[j]),
                                         Track(xs[i], height, zs[i])};
            Quad(c, wall);
        }
        Ground(x0, z0, x1, z1, height, roof);
    }
};

// The quarters of a tile: signs of x and z.
constexpr float kQuarters[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

struct Tile
{
    int row, column, number;
    float cx, cz;
    std::string name;
};

Tile MakeTile(int row, int column)
{
    Tile t{row, column, C::Section(row, column), C::CentreX(column), C::CentreZ(row), SectionName(C::Section(row, column))};
    return t;
}

// The city's outer walls: along each side of a tile that is the grid's edge, about the tile's
// centre, as (a, b) runs whose one-sided front ((b.z - a.z), 0, (a.x - b.x)) faces into the city.
// The streets end at them, so no road runs on past the last buildings.
struct EdgeWall
{
    UMath::Vector3 a, b;
};

constexpr float kEdgeWallHeight = 10.0f; // m

std::vector<EdgeWall> EdgeWalls(const Tile &t)
{
    const float e = C::kTile * 0.5f;
    std::vector<EdgeWall> walls;
    if (t.row == 0)
        walls.push_back({{e, 0, -e}, {-e, 0, -e}});
    if (t.row == C::kRows - 1)
        walls.push_back({{-e, 0, e}, {e, 0, e}});
    if (t.column == 0)
        walls.push_back({{-e, 0, -e}, {-e, 0, e}});
    if (t.column == C::kColumns - 1)
        walls.push_back({{e, 0, e}, {e, 0, -e}});
    return walls;
}

// Texture numbers in each section solid's table.
enum
{
    kRoadTexture,
    kPavementTexture,
    kWallTexture,
    kRoofTexture
};

std::string TextureName(const Tile &t, const CityTexture &kind)
{
    return t.name + "_" + kind.kind;
}

// Every tile's textures share their images, encoded once.
const TextureDesc &Encoded(const CityTexture &kind)
{
    static std::map<const CityTexture *, TextureDesc> cache;
    auto it = cache.find(&kind);
    if (it == cache.end())
        it = cache.emplace(&kind, PatternTexture(kind.kind, kind.size, kind.base, kind.line, kind.period)).first;
    return it->second;
}

std::vector<uint8_t> TileTextures(const Tile &t)
{
    TexturePackDesc pack;
    pack.name = t.name;
    pack.filename = "TRACKS\\STREAMQR_" + t.name + ".BIN";
    for (const CityTexture *kind : {&kCityRoad, &kCityPavement, &kCityWall, &kCityRoof})
    {
        TextureDesc texture = Encoded(*kind);
        texture.name = TextureName(t, *kind);
        pack.textures.push_back(texture);
    }
    return TexturePackChunk(pack);
}

// The street cross and the pavements of a tile, and its four buildings, about its centre.
std::vector<uint8_t> TileSolids(const Tile &t)
{
    const float h = C::kStreetHalf, e = C::kTile * 0.5f;
    QuadSolid ground;
    ground.Ground(-h, -e, h, e, 0.0f, kRoadTexture);  // north-south
    ground.Ground(-e, -h, -h, h, 0.0f, kRoadTexture); // east-west, either side of the crossing
    ground.Ground(h, -h, e, h, 0.0f, kRoadTexture);
    for (const auto &q : kQuarters)
        ground.Ground(std::min(q[0] * h, q[0] * e), std::min(q[1] * h, q[1] * e), std::max(q[0] * h, q[0] * e),
                      std::max(q[1] * h, q[1] * e), 0.0f, kPavementTexture);
    QuadSolid blocks;
    const float n = C::kBuildingNear, f = C::kBuildingFar;
    for (const auto &q : kQuarters)
        blocks.Box(std::min(q[0] * n, q[0] * f), std::min(q[1] * n, q[1] * f), std::max(q[0] * n, q[0] * f),
                   std::max(q[1] * n, q[1] * f), C::BuildingHeight(t.row, t.column), kWallTexture, kRoofTexture);
    for (const EdgeWall &w : EdgeWalls(t))
    {
        const UMath::Vector3 c[4] = {Track(w.a.x, 0, w.a.z), Track(w.b.x, 0, w.b.z), Track(w.b.x, kEdgeWallHeight, w.b.z),
                                     Track(w.a.x, kEdgeWallHeight, w.a.z)};
        blocks.Quad(c, kWallTexture);
    }
    SolidListDesc list;
    list.filename = "TRACKS\\STREAMQR_" + t.name + ".BIN";
    const std::vector<std::string> textures = {TextureName(t, kCityRoad), TextureName(t, kCityPavement),
                                               TextureName(t, kCityWall), TextureName(t, kCityRoof)};
    SolidDesc groundSolid;
    groundSolid.name = t.name + "_GROUND";
    groundSolid.textures = textures;
    groundSolid.geometry = ground.Desc();
    SolidDesc blockSolid;
    blockSolid.name = t.name + "_BLOCKS";
    blockSolid.textures = textures;
    blockSolid.geometry = blocks.Desc();
    list.solids = {groundSolid, blockSolid};
    return SolidListChunk(list);
}

std::vector<uint8_t> TileScenery(const Tile &t)
{
    std::vector<SceneryInfoDesc> kinds;
    std::vector<SceneryInstanceDesc> instances;
    for (const char *part : {"_GROUND", "_BLOCKS"})
    {
        SceneryInfoDesc kind;
        kind.name = t.name + part;
        const uint32_t hash = bStringHash(kind.name.c_str());
        kind.modelHashes = {hash, hash, hash, 0};
        kind.radius = C::kTile * 0.75f;
        SceneryInstanceDesc instance;
        instance.kind = static_cast<int>(kinds.size());
        const UMath::Vector3 at = Track(t.cx, 0.0f, t.cz);
        instance.position[0] = at.x;
        instance.position[1] = at.y;
        instance.position[2] = at.z;
        instance.halfSize = C::kTile * 0.5f;
        kinds.push_back(kind);
        instances.push_back(instance);
    }
    ScenerySectionDesc d = BalancedScenerySection(instances, kinds);
    d.sectionNumber = t.number;
    return ScenerySectionChunk(d);
}

// The tile's collision, about its centre: the streets "asphalt", the pavements "kerb", the
// buildings' sides "wall" (one-sided, facing out).
PackDesc TileCollision(const Tile &t)
{
    const float h = C::kStreetHalf, e = C::kTile * 0.5f;
    ArticleDesc article;
    article.surfaces = {"asphalt", "kerb", "wall"};
    auto ground = [&](float x0, float z0, float x1, float z1, uint16_t surface) {
        StripDesc strip = GroundStrip(x0, z0, x1, z1, 0.0f, 4);
        strip.faces.assign(8, surface);
        article.strips.push_back(strip);
    };
    ground(-h, -e, h, e, 0);
    ground(-e, -h, -h, h, 0);
    ground(h, -h, e, h, 0);
    const float n = C::kBuildingNear, f = C::kBuildingFar;
    for (const auto &q : kQuarters)
    {
        ground(std::min(q[0] * h, q[0] * e), std::min(q[1] * h, q[1] * e), std::max(q[0] * h, q[0] * e),
               std::max(q[1] * h, q[1] * e), 1);
        const float x0 = std::min(q[0] * n, q[0] * f), x1 = std::max(q[0] * n, q[0] * f);
        const float z0 = std::min(q[1] * n, q[1] * f), z1 = std::max(q[1] * n, q[1] * f);
        const float height = C::BuildingHeight(t.row, t.column);
        // Around the box so that each wall's front (the side of its normal, (dz, 0, -dx) of its
        // run) faces out: the south side runs west to east.
        const UMath::Vector3 c[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
        for (int i = 0; i < 4; ++i)
            article.barriers.push_back(OneSidedWall(c[i], c[(i + 1) % 4], height, 2));
    }
    for (const EdgeWall &w : EdgeWalls(t))
        article.barriers.push_back(OneSidedWall(w.a, w.b, kEdgeWallHeight, 2));
    PackDesc pack(t.number);
    InstanceDesc at;
    at.article = pack.Article(article);
    at.position = {t.cx, 0.0f, t.cz};
    pack.Instance(at);
    return pack;
}

// The lamp posts' lights: one on each corner of the tile's crossing, on the pavement, at the
// post's top, warm white, reaching across the street.
std::vector<uint8_t> TileLights(const Tile &t)
{
    LightPackDesc pack;
    pack.section = t.number;
    pack.withTree = false;
    const float corner = C::kStreetHalf + 2.0f;
    for (const auto &q : kQuarters)
    {
        LightDesc light;
        light.name = t.name + "_LAMP_" + std::to_string(pack.lights.size());
        light.nameHash = bStringHash(light.name.c_str());
        light.colour = 0xFFC8E6FFu; // the data's byte order: red, green, blue, alpha
        const UMath::Vector3 at = Track(t.cx + q[0] * corner, C::kLampHeight, t.cz + q[1] * corner);
        light.position[0] = at.x;
        light.position[1] = at.y;
        light.position[2] = at.z;
        light.size = 1.0f;
        light.intensity = 1.0f;
        light.farStart = 10.0f;
        light.farEnd = 30.0f;
        light.falloff = 1.0f;
        light.section = static_cast<int16_t>(t.number);
        pack.lights.push_back(light);
    }
    return LightPackChunk(pack);
}

std::vector<uint8_t> TileSection(const Tile &t, const PackDesc &collision)
{
    std::vector<uint8_t> bytes;
    Place(bytes, TileTextures(t), 128);
    Place(bytes, TileSolids(t), 128);
    Place(bytes, TileScenery(t), 128);
    Place(bytes, collision.Chunk(), 16);
    Place(bytes, TileLights(t), 16);
    Pad(bytes, 128);
    return bytes;
}

// --- The region's track data.

std::vector<short> Neighbours(const Tile &t)
{
    std::vector<short> visible;
    for (int row = 0; row < C::kRows; ++row)
        for (int column = 0; column < C::kColumns; ++column)
        {
            const bool dense = t.number == C::kDenseZone;
            if (dense || (std::abs(row - t.row) <= 1 && std::abs(column - t.column) <= 1))
                visible.push_back(static_cast<short>(C::Section(row, column)));
        }
    return visible;
}

// A tile's outline in track coordinates.
void TileBox(const Tile &t, bVector2 *min, bVector2 *max)
{
    const float e = C::kTile * 0.5f;
    *min = bVector2(t.cz - e, -(t.cx + e));
    *max = bVector2(t.cz + e, -(t.cx - e));
}

std::vector<uint8_t> Visibility(const std::vector<Tile> &tiles)
{
    VisibilitySpec spec;
    for (const Tile &t : tiles)
    {
        bVector2 min, max;
        TileBox(t, &min, &max);
        spec.drivableInRegion.push_back(static_cast<short>(t.number));
        spec.boundaries.push_back(SquareOutline(t.number, min, max));
        // Records are used in place with 32-bit links: an even capacity keeps the next one aligned.
        const std::vector<short> visible = Neighbours(t);
        spec.drivables.push_back({t.number, visible, static_cast<int>((visible.size() + 1) & ~size_t(1))});
    }
    return WriteVisibleSections(spec);
}

std::vector<uint8_t> TrackPathOf(const std::vector<Tile> &tiles, const std::vector<ZoneSpec> &more)
{
    std::vector<ZoneSpec> zones;
    for (const Tile &t : tiles)
    {
        bVector2 min, max;
        TileBox(t, &min, &max);
        zones.push_back({TRACK_PATH_ZONE_STREAMER_PREDICTION, SquareOutline(t.number, min, max).points, {t.number}});
    }
    zones.insert(zones.end(), more.begin(), more.end());
    return WriteTrackPath(zones);
}

// The buildings' sides as prediction barriers, in track coordinates.
std::vector<uint8_t> Barriers(const std::vector<Tile> &tiles)
{
    std::vector<BarrierSpec> barriers;
    const float n = C::kBuildingNear, f = C::kBuildingFar;
    for (const Tile &t : tiles)
        for (const auto &q : kQuarters)
        {
            const float x0 = t.cx + std::min(q[0] * n, q[0] * f), x1 = t.cx + std::max(q[0] * n, q[0] * f);
            const float z0 = t.cz + std::min(q[1] * n, q[1] * f), z1 = t.cz + std::max(q[1] * n, q[1] * f);
            const bVector2 c[4] = {bVector2(z0, -x0), bVector2(z1, -x0), bVector2(z1, -x1), bVector2(z0, -x1)};
            for (int i = 0; i < 4; ++i)
                barriers.push_back({c[i], c[(i + 1) % 4], bStringHash("CITY_BLOCKS")});
        }
    for (const Tile &t : tiles)
        for (const EdgeWall &w : EdgeWalls(t))
            barriers.push_back({bVector2(t.cz + w.a.z, -(t.cx + w.a.x)), bVector2(t.cz + w.b.z, -(t.cx + w.b.x)),
                                bStringHash("CITY_EDGE")});
    return WriteTrackPathBarriers(barriers);
}

// Two lanes each way, stored kerb to kerb with the backward ones first.
RoadProfileDesc CityStreetProfile()
{
    const float w = C::kLaneWidth;
    RoadProfileDesc p;
    p.lanes = {{1, w, w * 1.5f}, {1, w, w * 0.5f}, {1, w, w * 0.5f}, {1, w, w * 1.5f}};
    p.middle = 2;
    return p;
}

// The streets, with a junction at every crossing: entry nodes at its kerbs and decision segments
// across it and round its corners, as road data has them (a navigator takes a node's one other
// directional segment, so streets that met at one node would leave it no choice of turn).
void AddRoads(WorldDesc &world)
{
    RoadNetworkDesc roads;
    const int profile = roads.Profile(CityStreetProfile());
    std::vector<float> xs, zs;
    for (int column = 0; column < C::kColumns; ++column)
        xs.push_back(C::CentreX(column));
    for (int row = 0; row < C::kRows; ++row)
        zs.push_back(C::CentreZ(row));
    const JunctionGrid grid(roads, xs, zs, C::kStreetHalf, 0.0f, profile);
    // Each straight street line is one road, as road data names them: cops appear only on a road's
    // segments. The crossings' decision segments belong to none.
    std::vector<int> northSouth, eastWest;
    for (size_t i = 0; i < xs.size(); ++i)
        northSouth.push_back(roads.Road());
    for (size_t j = 0; j < zs.size(); ++j)
        eastWest.push_back(roads.Road());
    for (RoadSegmentDesc &segment : roads.segments)
    {
        if ((segment.flags & kRoadDecision) != 0)
            continue;
        const UMath::Vector3 &a = roads.nodes[static_cast<size_t>(segment.node[0])].position;
        const UMath::Vector3 &b = roads.nodes[static_cast<size_t>(segment.node[1])].position;
        const bool alongZ = std::fabs(a.x - b.x) < std::fabs(a.z - b.z);
        const float line = alongZ ? a.x : a.z;
        const std::vector<float> &lines = alongZ ? xs : zs;
        for (size_t k = 0; k < lines.size(); ++k)
            if (std::fabs(lines[k] - line) < 1.0f)
                segment.road = (alongZ ? northSouth : eastWest)[k];
    }
    roads.AddTo(world, 2.0f);
}

// The sky dome, in its own track axes (z up) about the camera it is centred on: a ring of walls
// from below the horizon up to the cap's edge, drawn with the base main texture, and the cap
// closing it overhead, drawn with the base cap texture.
std::shared_ptr<const MeshSolidDesc> SkyDome()
{
    constexpr int kSegments = 12;
    constexpr float kRadius = 1000.0f, kBottom = -300.0f, kEdge = 400.0f, kTop = 700.0f; // m
    QuadSolid dome;
    for (int i = 0; i < kSegments; ++i)
    {
        const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
        const float x0 = kRadius * std::cos(a0), y0 = kRadius * std::sin(a0);
        const float x1 = kRadius * std::cos(a1), y1 = kRadius * std::sin(a1);
        const UMath::Vector3 wall[4] = {{x0, y0, kBottom}, {x1, y1, kBottom}, {x1, y1, kEdge}, {x0, y0, kEdge}};
        dome.Quad(wall, 0);
        const UMath::Vector3 cap[4] = {{x0, y0, kEdge}, {x1, y1, kEdge}, {0, 0, kTop}, {0, 0, kTop}};
        dome.Quad(cap, 1);
    }
    return dome.Desc();
}

// The sky objects as scenery of the shared geometry section, which the sky takes over once the
// streamer has loaded them.
std::vector<uint8_t> SkyScenery(int section)
{
    std::vector<SceneryInfoDesc> kinds;
    std::vector<SceneryInstanceDesc> instances;
    for (const char *name : {kSkyDome, kSkySpecular})
    {
        SceneryInfoDesc kind;
        kind.name = name;
        const uint32_t hash = bStringHash(name);
        kind.modelHashes = {hash, hash, hash, 0};
        kind.radius = 1000.0f;
        SceneryInstanceDesc instance;
        instance.kind = static_cast<int>(kinds.size());
        instance.halfSize = 1000.0f;
        kinds.push_back(kind);
        instances.push_back(instance);
    }
    ScenerySectionDesc d = BalancedScenerySection(instances, kinds);
    d.sectionNumber = section;
    return ScenerySectionChunk(d);
}

// The GPS's arrow, in the axes it is drawn in (x from the point it shows towards the arrow, y
// left, z up): a shaft and a head pointing down -x, the head flat both ways so that it shows
// edge on too.
SolidDesc GpsArrow()
{
    QuadMesh arrow;
    arrow.Box({0.0f, -0.12f, -0.12f}, {1.0f, 0.12f, 0.12f}, 0);
    const UMath::Vector3 flat[4] = {
        {0.0f, -0.45f, 0.0f}, {0.0f, 0.45f, 0.0f}, {-0.8f, 0.0f, 0.0f}, {-0.8f, 0.0f, 0.0f}};
    const UMath::Vector3 upright[4] = {
        {0.0f, 0.0f, -0.45f}, {0.0f, 0.0f, 0.45f}, {-0.8f, 0.0f, 0.0f}, {-0.8f, 0.0f, 0.0f}};
    arrow.Quad(flat, 0);
    arrow.Quad(upright, 0);
    SolidDesc solid;
    solid.name = "MARKER_DIRECTION_AID";
    solid.textures = {kGpsArrowTexture};
    solid.geometry = arrow.Desc();
    return solid;
}

// The shared geometry and textures: section (X00 or Y00, or their split-screen twins U00 and W00,
// which two players' views stream in their place) named as its number.
std::string StreamName(int section)
{
    return std::string(1, static_cast<char>('A' + section / 100 - 1)) + "00";
}

std::vector<uint8_t> SharedGeometry(int section)
{
    // The lamp post: a thin box, drawn from the shared textures.
    QuadSolid lamp;
    lamp.Box(-0.15f, -0.15f, 0.15f, 0.15f, C::kLampHeight, 0, 0);
    SolidDesc solid;
    solid.name = "LAMP_POST";
    solid.textures = {"SHARED_LAMP"};
    solid.geometry = lamp.Desc();
    SolidDesc dome;
    dome.name = kSkyDome;
    dome.textures = {kSkyClouds, kSkyCap};
    dome.geometry = SkyDome();
    // The sun's glint: a flat square the sky turns towards the sun.
    QuadSolid glint;
    const UMath::Vector3 square[4] = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
    glint.Quad(square, 0);
    SolidDesc specular;
    specular.name = kSkySpecular;
    specular.textures = {kSkyReflection};
    specular.geometry = glint.Desc();
    SolidListDesc list;
    list.filename = "TRACKS\\STREAMQR_" + StreamName(section) + ".BIN";
    list.solids = {solid, dome, specular, GpsArrow()};
    // The road blocks' props are laid anywhere on the city's streets.
    for (SolidDesc &prop : RoadBlockPropSolids())
        list.solids.push_back(std::move(prop));
    std::vector<uint8_t> bytes;
    Place(bytes, SolidListChunk(list), 128);
    Place(bytes, SkyScenery(section), 128);
    Pad(bytes, 128);
    return bytes;
}

std::vector<uint8_t> SharedTextures(int section)
{
    TexturePackDesc pack;
    pack.name = StreamName(section);
    pack.filename = "TRACKS\\STREAMQR_" + pack.name + ".BIN";
    const uint8_t grey[3] = {90, 90, 96}, light[3] = {230, 220, 160};
    const uint8_t green[3] = {40, 220, 60}, pale[3] = {150, 255, 160};
    pack.textures = {PatternTexture("SHARED_LAMP", 16, grey, light, 8),
                     PatternTexture(kGpsArrowTexture, 16, green, pale, 8)};
    for (TextureDesc &prop : RoadBlockPropTextures())
        pack.textures.push_back(std::move(prop));
    std::vector<uint8_t> bytes;
    Place(bytes, TexturePackChunk(pack), 128);
    Pad(bytes, 128);
    return bytes;
}
// A marker at each crossing, its tile's section number its parameter.
std::vector<uint8_t> Markers(const std::vector<Tile> &tiles)
{
    std::vector<MarkerSpec> markers;
    for (const Tile &t : tiles)
    {
        MarkerSpec m;
        m.nameHash = bStringHash(kCityCrossingMarker);
        m.trackNumber = C::kTrack;
        const UMath::Vector3 at = Track(t.cx, 0.0f, t.cz);
        m.position = bVector3(at.x, at.y, at.z);
        m.param = t.number;
        markers.push_back(m);
    }
    return WriteTrackPositionMarkers(markers);
}

// The midday sun, high in the south-west, behind the chase camera at the start; one warm layer.
SunRecordDesc MiddaySun()
{
    SunRecordDesc sun;
    sun.name = "MIDDAY";
    sun.nameHash = bStringHash("MIDDAY");
    const UMath::Vector3 at = Track(-2000.0f, 4000.0f, -3000.0f);
    const float position[3] = {at.x, at.y, at.z};
    for (int i = 0; i < 3; ++i)
        sun.position[i] = sun.carShadowPosition[i] = position[i];
    SunLayerDesc &glow = sun.layers[0];
    glow.intensityScale = 1.0f;
    glow.size = 80.0f;
    const uint8_t warm[4] = {255, 244, 214, 255};
    memcpy(glow.colour, warm, sizeof(warm));
    return sun;
}

// A thin blue haze over the whole city: it starts well beyond the blocks' fronts and reaches only
// the far sky.
WeatherRegionDesc CityHaze()
{
    WeatherRegionDesc haze;
    haze.name = "CITY_HAZE";
    haze.group = "CITY";
    haze.nameHash = bStringHash(haze.name.c_str());
    haze.groupNameHash = bStringHash(haze.group.c_str());
    haze.type = 1; // fog
    haze.fogColour = 0x20E6B496u; // alpha (the strength), blue, green, red
    haze.fogStart = 212.0f;
    const UMath::Vector3 centre = Track(0.0f, 0.0f, C::kMinZ + C::kRows * C::kTile * 0.5f);
    haze.x = centre.x;
    haze.y = centre.y;
    haze.z = centre.z;
    haze.radius = 2000.0f;
    haze.farFalloffStart = 1500.0f;
    haze.intensity = 0.5f;
    haze.fogFalloff = 0.5f;
    haze.fogFalloffX = 0.3f;
    haze.fogFalloffY = 1.3f;
    return haze;
}

// The sky's streamed textures. The game streams them from the one in-game streaming pack that is
// no HUD's and whose streamed textures the region unload gives back: "GLOBAL\DYNTEX.BIN".
std::vector<uint8_t> SkyTexturePack()
{
    TexturePackDesc pack;
    pack.name = "GLOBAL\\DYNTEX.BIN";
    pack.filename = "GLOBAL\\DYNTEX.BIN";
    for (const CityTexture &sky : kCitySkyTextures)
        pack.textures.push_back(PatternTexture(sky.kind, sky.size, sky.base, sky.line, sky.period));
    return StreamingTexturePackFile(pack);
}
} // namespace

CityFiles WriteCity(const std::vector<ZoneSpec> &zones)
{
    std::vector<Tile> tiles;
    for (int row = 0; row < C::kRows; ++row)
        for (int column = 0; column < C::kColumns; ++column)
            tiles.push_back(MakeTile(row, column));

    const float edge = 10.0f;
    WorldDesc world(C::kMinX - edge, C::kMinZ - edge, edge, static_cast<uint32_t>(C::kRows * C::kTile / edge) + 2,
                    static_cast<uint32_t>(C::kColumns * C::kTile / edge) + 2);
    std::vector<TrackSectionSpec> sections;
    for (int shared : {C::kSharedTextures, C::kSharedGeometry, C::kSplitScreenSharedTextures,
                       C::kSplitScreenSharedGeometry})
    {
        TrackSectionSpec spec;
        spec.number = shared;
        const bool textures = shared == C::kSharedTextures || shared == C::kSplitScreenSharedTextures;
        spec.bytes = textures ? SharedTextures(shared) : SharedGeometry(shared);
        spec.radius = 0.0f;
        sections.push_back(spec);
    }
    for (const Tile &t : tiles)
    {
        const PackDesc collision = TileCollision(t);
        world.FileInstances(collision);
        TrackSectionSpec spec;
        spec.number = t.number;
        spec.centre = bVector2(t.cz, -t.cx);
        spec.radius = C::kTile * 0.71f;
        spec.bytes = TileSection(t, collision);
        sections.push_back(spec);
    }
    AddRoads(world);

    CityFiles city;
    city.dynamicTextures = SkyTexturePack();
    const TrackStreamFiles stream = WriteTrackStream(sections);
    city.stream = stream.streamFile;
    for (size_t i = 0; i < sections.size(); ++i)
        city.sections.push_back({sections[i].number, stream.sectionSizes[i]});
    // Two empty chunks lead, so the world's header lies where a damaged file's flipped bytes are.
    city.region.assign(16, 0);
    Place(city.region, world.Chunk(), 16);
    city.region.resize((city.region.size() + 15) & ~size_t(15), 0);
    city.sectionTableAt = city.region.size();
    city.region.insert(city.region.end(), stream.trackChunks.begin(), stream.trackChunks.end());
    city.sectionTableSize = stream.trackChunks.size();
    Place(city.region, Visibility(tiles), 16);
    Place(city.region, TrackPathOf(tiles, zones), 16);
    Place(city.region, Barriers(tiles), 16);
    Place(city.region, Markers(tiles), 16);
    Place(city.region, SunChunk({MiddaySun()}), 16);
    Place(city.region, WeatherChunk({CityHaze()}), 16);
    return city;
}

namespace
{
// A look's curve: each row's first two columns are a control point (time, value) of the ramp.
UMath::Matrix4 Curve(float v0, float v1, float v2, float v3)
{
    UMath::Matrix4 m{};
    const float values[4] = {v0, v1, v2, v3};
    for (int r = 0; r < 4; ++r)
    {
        m[r][0] = static_cast<float>(r) / 3.0f;
        m[r][1] = values[r];
    }
    return m;
}

struct LookDesc
{
    const char *name;
    float bloomIntensity;
    float desaturation;
    float tint[3];
};

void AddLooks(VaultSchema &schema, VaultDesc &db)
{
    schema.Class("visuallook")
        .Laid("DetailMapCurve", "UMath::Matrix4", 0)
        .Laid("BlackBloomCurve", "UMath::Matrix4", 64)
        .Laid("ColourBloomCurve", "UMath::Matrix4", 128)
        .Laid("ColourBloomTint", "UMath::Vector4", 192)
        .Laid("ColourBloomIntensity", "float", 208)
        .Laid("Desaturation", "float", 212)
        .Laid("DetailMapIntensity", "float", 216)
        .Laid("BlackBloomIntensity", "float", 220);
    db.ExportClass("visuallook");
    // Midday leaves the picture as drawn; the others grade it. The screen pass weighs the scene's
    // colour by "Desaturation" against its luminance: 1 keeps the colour, 0 leaves grey.
    const LookDesc looks[] = {{"default", 0.0f, 1.0f, {1.0f, 1.0f, 1.0f}},
                              {"sunset", 0.2f, 0.9f, {1.0f, 0.7f, 0.5f}},
                              {"uves", 0.4f, 0.7f, {0.8f, 0.9f, 1.0f}},
                              {"copcam", 0.1f, 0.5f, {1.0f, 1.0f, 1.0f}}};
    for (const LookDesc &look : looks)
    {
        const UMath::Vector4 tint = {look.tint[0], look.tint[1], look.tint[2], 1.0f};
        db.Collection("visuallook", look.name)
            .Set("DetailMapCurve", AttribValue::Of(Curve(0.0f, 0.33f, 0.67f, 1.0f)))
            .Set("BlackBloomCurve", AttribValue::Of(Curve(0.0f, 0.1f, 0.2f, 0.3f)))
            .Set("ColourBloomCurve", AttribValue::Of(Curve(0.0f, 0.2f, 0.6f, 1.0f)))
            .Set("ColourBloomTint", AttribValue::Of(tint))
            .Set("ColourBloomIntensity", look.bloomIntensity)
            .Set("Desaturation", look.desaturation)
            .Set("DetailMapIntensity", 0.0f)
            .Set("BlackBloomIntensity", 0.0f);
    }
}

// Kerbs grip a little less than the road; walls are what the cars scrape along.
void AddSurfaces(VaultDesc &db)
{
    struct
    {
        const char *name;
        float grip;
        float friction;
    } const surfaces[] = {{"kerb", 0.9f, 0.9f}, {"wall", 0.5f, 0.4f}};
    for (const auto &s : surfaces)
        db.Collection("simsurface", s.name)
            .Set("GROUND_FRICTION", s.friction)
            .Set("WORLD_FRICTION", s.friction)
            .Set("DRIVE_GRIP", s.grip)
            .Set("LATERAL_GRIP", s.grip)
            .Set("ROLLING_RESISTANCE", 0.02f)
            .Set("STICK", 0.0f);
}

// Entry 0 the full screen, entry 1 the split screen; degrees and metres. A selectable view is one
// the player steps to (the options' camera row, the camera button), on both screens.
struct CameraViewDesc
{
    const char *name;
    float lag, height, fov, angle, stiffness;
    bool selectable;
};

void AddCameras(VaultSchema &schema, VaultDesc &db)
{
    ClassDesc &info = schema.Class("camerainfo");
    for (const char *name : {"STIFFNESS", "LATOFFSET", "LAG", "FOV", "HEIGHT", "ANGLE"})
        if (info.Find(name) == nullptr)
            info.Array(name, "float");
    if (info.Find("SELECTABLE") == nullptr)
        info.Array("SELECTABLE", "unsigned char");
    ClassDesc &ecar = schema.Class("ecar");
    const char *views[] = {"Bumper", "Hood", "Close", "Far", "SuperFar", "Drift", "Pursuit"};
    for (const char *view : views)
    {
        const std::string name = std::string("CameraInfo_") + view;
        if (ecar.Find(name) == nullptr)
            ecar.Field(name.c_str(), "Attrib::RefSpec");
    }
    db.ExportClass("camerainfo").ExportClass("ecar");
    // The player steps through the five views the options name (bumper, hood, near, far, high);
    // the drift and pursuit views ("city_chase", the far view's framing) are the game's own to take.
    const CameraViewDesc cameras[] = {
        {"default", -6.0f, 1.6f, 70.0f, 6.0f, 0.5f, false},    {"city_close", -5.0f, 1.4f, 70.0f, 5.0f, 0.6f, true},
        {"city_far", -7.0f, 1.8f, 70.0f, 7.0f, 0.5f, true},    {"city_high", -9.0f, 3.2f, 70.0f, 14.0f, 0.5f, true},
        {"city_chase", -7.0f, 1.8f, 70.0f, 7.0f, 0.5f, false}, {"city_inside", 0.5f, 1.1f, 75.0f, 0.0f, 1.0f, true},
    };
    for (const CameraViewDesc &c : cameras)
    {
        const auto selectable = AttribValue::Of<uint8_t>(c.selectable ? 1 : 0);
        db.Collection("camerainfo", c.name)
            .SetArray("STIFFNESS", {c.stiffness, c.stiffness})
            .SetArray("LATOFFSET", {0.0f, 0.0f})
            .SetArray("LAG", {c.lag, c.lag * 0.9f})
            .SetArray("FOV", {c.fov, c.fov - 5.0f})
            .SetArray("HEIGHT", {c.height, c.height * 0.9f})
            .SetArray("ANGLE", {c.angle, c.angle})
            .SetArray("SELECTABLE", {selectable, selectable});
    }
    const char *chosen[] = {"city_inside", "city_inside", "city_close", "city_far",
                            "city_high",   "city_chase",  "city_chase"};
    CollectionDesc &record = db.Collection("ecar", "default");
    for (size_t i = 0; i < sizeof(views) / sizeof(views[0]); ++i)
        record.Set((std::string("CameraInfo_") + views[i]).c_str(), AttribValue::Ref("camerainfo", chosen[i]));
}
} // namespace

void AddCityAttributes(VaultSchema &schema, VaultDesc &db)
{
    AddLooks(schema, db);
    AddSurfaces(db);
    AddCameras(schema, db);
}
} // namespace testsupport
