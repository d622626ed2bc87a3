// The cost of the world queries that run for every wheel of every car every step, on a test world
// of 1 km x 1 km: a grid of 10 m cells (100 x 100) under 400 ground tiles of 50 m, each an
// instance of one shared article of 5 strips and 50 triangles (20,000 faces in all). Each reports
// the cost per query. Yardsticks: "BoxBruteForce" tests every cell of the grid against the same
// box as "FindNodesBox"; "HeightAllFaces" tests every face of the pack for the same height query
// as "GetWorldHeightAtPoint".
#include "base/chunk.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"
#include "world/wcollider.h"
#include "world/wcollision_assets.h"
#include "world/wcollision_mgr.h"
#include "world/wgrid.h"
#include "world/world_pos.h"
#include "world/wworld.h"
#include "world/wworld_math.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

// The sizes depend on each other: 20 tiles of 50 m must span the same 1,000 m as twice kHalfWorld
// and as the 100 cells of 10 m in the world's grid.
constexpr float kHalfWorld = 500.0f;
constexpr float kTile = 50.0f;
constexpr int kTilesPerSide = 20;
constexpr int kPoints = 1024;

class CellList : public UTL::FastVector<uint32_t, 16>
{
};

// The loaded test world, made once for the whole program.
class TestWorld
{
  public:
    TestWorld()
    {
        PackDesc pack(0);
        // The article is laid out about its own origin, from -25 to 25 on x and z, so an
        // instance's position is the centre of its tile.
        ArticleDesc tile;
        // A wall along each tile's north edge, for the barrier queries.
        tile.barriers = {OneSidedWall({-kTile / 2, -1, kTile / 2 - 1}, {kTile / 2, -1, kTile / 2 - 1}, 4)};
        for (int row = 0; row < 5; ++row)
        {
            // The five strips start at z = -25, -15, -5, 5 and 15 and each is 10 m deep, so they
            // fill the tile without gaps.
            float z0 = -kTile / 2 + row * 10.0f;
            tile.strips.push_back(GroundStrip(-kTile / 2, z0, kTile / 2, z0 + 10.0f, 0.0f, 5));
        }
        tile.surfaces = {"asphalt"};
        uint16_t article = pack.Article(tile);
        for (int i = 0; i < kTilesPerSide; ++i)
        {
            for (int j = 0; j < kTilesPerSide; ++j)
            {
                InstanceDesc inst;
                inst.article = article;
                // Centres run from -475 to 475 in steps of 50, so the tiles meet edge to edge and
                // cover -500 to 500. Only the position is set, and HeightAllFaces relies on that
                // when it converts a point by translation alone.
                inst.position = {-kHalfWorld + kTile / 2 + i * kTile, 0.0f, -kHalfWorld + kTile / 2 + j * kTile};
                pack.Instance(inst);
            }
        }
        WorldDesc world(-kHalfWorld, -kHalfWorld, 10.0f, 100, 100);
        // The instances are filed in the grid before its chunk is made, so the pack must be
        // complete by this line.
        world.FileInstances(pack);
        WWorld::Init();
        mWorld = std::make_unique<UBlock>(world.Chunk());
        mPack = std::make_unique<UBlock>(pack.Chunk());
        // The grid is loaded first, then the pack, and both before the objects are created below.
        // The loaders are given the blocks' own memory, so the blocks stay members for as long as
        // the world is queried.
        bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(reinterpret_cast<bChunk *>(mWorld->Data()));
        bChunkLoader::FindLoader(0x3B801)->GetLoaderFunction()(reinterpret_cast<bChunk *>(mPack->Data()));
        // A 2 m box on every tile, beside the centre.
        for (int i = 0; i < kTilesPerSide; ++i)
        {
            for (int j = 0; j < kTilesPerSide; ++j)
            {
                mBoxes.push_back(UMath::Matrix4::kIdentity);
                mBoxes.back().v3 = {-kHalfWorld + kTile / 2 + i * kTile + 5, 0, -kHalfWorld + kTile / 2 + j * kTile + 5, 1};
                WCollisionAssets::Get().CreateObject({1, 1, 1}, mBoxes.back(), false);
            }
        }
        unsigned int seed = 12345;
        auto next = [&seed]()
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        // The factor 2u - 1 turns [0, 1) into [-1, 1), which keeps the points within 495 m of the
        // centre. Each therefore has ground beneath it and stands 1 m above it. The fixed seed
        // gives all queries the same points.
        for (int i = 0; i < kPoints; ++i)
            mPoints.push_back({(next() * 2 - 1) * (kHalfWorld - 5), 1.0f, (next() * 2 - 1) * (kHalfWorld - 5)});
    }
    // The index wraps after 1,024 points, so a benchmark can count up for as many iterations as
    // the library asks for.
    const UMath::Vector3 &Point(int i) const { return mPoints[static_cast<size_t>(i) % mPoints.size()]; }

  private:
    std::unique_ptr<UBlock> mWorld, mPack;
    std::vector<UMath::Vector3> mPoints;
    std::vector<UMath::Matrix4> mBoxes;
};

const TestWorld &World()
{
    static TestWorld world;
    return world;
}

void PerQuery(benchmark::State &state)
{
    // This counts one query per iteration, so a loop that uses it must make exactly one. A million
    // iterations in 0.2 s report 200 ns.
    state.counters["per query"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FindNodesPoint(benchmark::State &state)
{
    const TestWorld &world = World();
    CellList cells;
    int i = 0;
    for (auto _ : state)
    {
        cells.clear();
        WGrid::Get()->FindNodes(world.Point(i++), 2.0f, cells);
        benchmark::DoNotOptimize(cells.size());
    }
    PerQuery(state);
}

void FindNodesBox(benchmark::State &state)
{
    const TestWorld &world = World();
    CellList cells;
    int i = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 &p = world.Point(i++);
        cells.clear();
        // The box reaches 20 m each way from the point. BoxBruteForce repeats these numbers, and
        // the two compare only while they agree.
        WGrid::Get()->FindNodesBox({p.x - 20, 0, p.z - 20, 0}, {p.x + 20, 0, p.z + 20, 0}, cells);
        benchmark::DoNotOptimize(cells.size());
    }
    PerQuery(state);
}

// Every cell tested against the same 40 m box.
void BoxBruteForce(benchmark::State &state)
{
    const TestWorld &world = World();
    const WGrid &grid = *WGrid::Get();
    CellList cells;
    int i = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 &p = world.Point(i++);
        cells.clear();
        for (unsigned int row = 0; row < grid.GetNumRows(); ++row)
        {
            for (unsigned int col = 0; col < grid.GetNumCols(); ++col)
            {
                float x0 = grid.GetMin().x + col * grid.GetEdgeSize(), z0 = grid.GetMin().z + row * grid.GetEdgeSize();
                // A cell counts if it overlaps the box on both axes. With p.x = 3 the box runs
                // from -17 to 23, and the columns starting at -20, -10, 0, 10 and 20 pass. That
                // makes 25 cells, or fewer where the box hangs over the edge of the grid.
                if (x0 <= p.x + 20 && x0 + grid.GetEdgeSize() > p.x - 20 && z0 <= p.z + 20 &&
                    z0 + grid.GetEdgeSize() > p.z - 20)
                    cells.push_back(grid.GetNodeInd(row, col));
            }
        }
        benchmark::DoNotOptimize(cells.size());
    }
    PerQuery(state);
}

void FindNodesSegment(benchmark::State &state)
{
    const TestWorld &world = World();
    CellList cells;
    int i = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 &p = world.Point(i++);
        // The offsets 30 and -40 make a slanting segment 50 m long. Points lie as far out as 495
        // m, so the far end can fall outside the grid.
        UMath::Vector4 segment[2] = {{p.x, 1, p.z, 1}, {p.x + 30, 1, p.z - 40, 1}};
        cells.clear();
        WGrid::Get()->FindNodes(segment, cells);
        benchmark::DoNotOptimize(cells.size());
    }
    PerQuery(state);
}

// A body driving at 30 m/s: a predictive refresh of radius 3 every step.
void ColliderRefresh(benchmark::State &state)
{
    World();
    WCollider *collider = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_All, 0);
    float x = -400.0f;
    double triangles = 0;
    for (auto _ : state)
    {
        // 30 m/s over a 1/60-s step is 0.5 m. The run from -400 to 400 takes about 1,600 steps
        // before the body jumps back, so a refresh far from the last one is rare in the average.
        x += 0.5f;
        if (x > 400.0f)
            x = -400.0f;
        collider->Refresh({x, 1.0f, 12.0f}, 3.0f, true);
        triangles += collider->GetTriList().size_total();
    }
    state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(state.iterations());
    WCollider::Destroy(collider);
    PerQuery(state);
}

// A wheel standing over its face: the cached face holds the point.
void WorldPosUpdateCached(benchmark::State &state)
{
    World();
    WWorldPos wheel;
    UMath::Vector4 normal;
    UMath::Vector3 p = {3.3f, 0.3f, 7.1f};
    // The first update runs before timing starts, so that a face is already held when the loop
    // repeats the same point.
    wheel.Update(p, normal, true, nullptr, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(wheel.Update(p, normal, true, nullptr, false));
    PerQuery(state);
}

// A fresh world search each time.
void WorldPosUpdateUncached(benchmark::State &state)
{
    const TestWorld &world = World();
    WWorldPos wheel;
    UMath::Vector4 normal;
    int i = 0;
    int found = 0;
    // The third argument is false here and true in the cached case. The point also changes with
    // each call, so consecutive queries land on unrelated tiles.
    for (auto _ : state)
        found += wheel.Update(world.Point(i++), normal, false, nullptr, false) ? 1 : 0;
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    PerQuery(state);
}

void GetWorldHeightAtPoint(benchmark::State &state)
{
    const TestWorld &world = World();
    WCollisionMgr mgr;
    float height = 0;
    int i = 0, found = 0;
    for (auto _ : state)
        found += mgr.GetWorldHeightAtPoint(world.Point(i++), height, nullptr) ? 1 : 0;
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    PerQuery(state);
}

// Every face of the pack decoded and tested for the same point.
void HeightAllFaces(benchmark::State &state)
{
    const TestWorld &world = World();
    // Pack 0 is the one that the test world builds and loads.
    const WCollisionPack &pack = *WCollisionAssets::GetPack(0);
    int i = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 &p = world.Point(i++);
        float best = 1.0e38f, height = 0;
        for (unsigned int n = 0; n < pack.InstanceCount(); ++n)
        {
            const WCollisionInstance &inst = *pack.Instance(static_cast<uint16_t>(n));
            UMath::Matrix4 m;
            inst.MakeMatrix(m, true);
            // The matrix is the inverse one, so its translation is minus the instance's position.
            // For an instance at (-475, 0, -475), the point (-470, 1, -460) becomes (5, 1, 15) in
            // the article's space.
            UMath::Vector3 local = {p.x + m.v3.x, p.y + m.v3.y, p.z + m.v3.z};
            const WCollisionArticle &article = *inst.fCollisionArticle;
            for (unsigned int s = 0; s < article.fNumStrips; ++s)
            {
                const WCollisionStripSphere &sphere = *article.GetStripSphere(s);
                const WCollisionStrip &strip = *article.GetStrip(sphere);
                // A ring of the last three vertices: vertex k overwrites slot k % 3, so each
                // vertex after the second completes a triangle without reading the others again.
                // At k = 5 the slots 0, 1 and 2 hold vertices 3, 4 and 5.
                UMath::Vector3 v[3];
                for (unsigned int k = 0; k < strip.NumVerts(); ++k)
                {
                    strip.GetVert(sphere, k, v[k % 3]);
                    // The test k < 2 has to come first: k is unsigned, so k - 2 would wrap for the
                    // first two vertices, when no triangle is complete yet.
                    if (k < 2 || !TriContainsXZ(local, v[(k - 2) % 3], v[(k - 1) % 3], v[k % 3], 0))
                        continue;
                    UMath::Vector4 normal;
                    CalcCollisionFaceNormal(v[(k - 2) % 3], v[(k - 1) % 3], v[k % 3], normal);
                    float y = WWorldMath::GetPlaneY({normal.x, normal.y, normal.z}, v[k % 3], local);
                    // Only faces below the point qualify, and the smallest drop wins. The comma
                    // keeps both assignments under the condition. Subtracting the inverse
                    // translation turns the height back into world space.
                    if (local.y - y > 0 && local.y - y < best)
                        best = local.y - y, height = y - m.v3.y;
                }
            }
        }
        benchmark::DoNotOptimize(height);
    }
    PerQuery(state);
}

// A segment from 1 m above a point, forward and 2 m down, against faces and barriers.
void CheckHitWorldOver(benchmark::State &state, float length)
{
    const TestWorld &world = World();
    WCollisionMgr mgr;
    int i = 0, hits = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 &p = world.Point(i++);
        // As 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, the segment covers
        // exactly the given length on the ground plane. It falls from 1 to -1 and so meets the
        // ground at y = 0 halfway: after 5 m for the short segment, after 100 m for the long one.
        UMath::Vector4 seg[2] = {{p.x, 1.0f, p.z, 1.0f}, {p.x + length * 0.6f, -1.0f, p.z + length * 0.8f, 1.0f}};
        // Declared inside the loop, so no query sees the result of the one before.
        WCollisionMgr::WorldCollisionInfo info;
        hits += mgr.CheckHitWorld(seg, info, WCollisionMgr::kHit_Faces | WCollisionMgr::kHit_Barriers) ? 1 : 0;
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    PerQuery(state);
}
// BENCHMARK registers a function that takes only the state, so each length gets a wrapper, whose
// name is also the one reported.
void CheckHitWorld10m(benchmark::State &state)
{
    CheckHitWorldOver(state, 10.0f);
}
void CheckHitWorld200m(benchmark::State &state)
{
    CheckHitWorldOver(state, 200.0f);
}

// The three lists of one collider of radius 3.3 m (a refresh of radius 3), gathered afresh.
template <int kList> void ColliderList(benchmark::State &state)
{
    const TestWorld &world = World();
    WCollisionMgr mgr;
    int i = 0;
    double entries = 0;
    for (auto _ : state)
    {
        UMath::Vector3 p = world.Point(i++);
        WCollisionInstanceCacheList instances;
        // Barriers and triangles are searched among the instances near the point, so that list has
        // to be gathered first and its cost is part of both results. The object query does not
        // take it, and skips the work.
        if (kList != 2)
            mgr.GetInstanceList(instances, p, 3.3f, false);
        if (kList == 0)
        {
            WCollisionBarrierList barriers;
            mgr.GetBarrierList(barriers, instances, p, 3.3f);
            entries += barriers.size();
        }
        else if (kList == 1)
        {
            WCollisionTriList tris;
            mgr.GetTriList(instances, p, 3.3f, tris);
            entries += tris.size_total();
        }
        else
        {
            WCollisionObjectList objects;
            mgr.GetObjectList(objects, p, 3.3f);
            entries += objects.size();
        }
    }
    state.counters["entries"] = entries / static_cast<double>(state.iterations());
    PerQuery(state);
}

BENCHMARK(CheckHitWorld10m);
BENCHMARK(CheckHitWorld200m);
// The template argument picks the branch in ColliderList: 0 for barriers, 1 for triangles, 2 for
// objects. The given name replaces the templated one in the report, so number and name have to be
// changed together.
BENCHMARK_TEMPLATE(ColliderList, 0)->Name("BarrierList");
BENCHMARK_TEMPLATE(ColliderList, 1)->Name("TriList");
BENCHMARK_TEMPLATE(ColliderList, 2)->Name("ObjectList");
BENCHMARK(FindNodesPoint);
BENCHMARK(FindNodesBox);
BENCHMARK(BoxBruteForce);
BENCHMARK(FindNodesSegment);
BENCHMARK(ColliderRefresh);
BENCHMARK(WorldPosUpdateCached);
BENCHMARK(WorldPosUpdateUncached);
BENCHMARK(GetWorldHeightAtPoint);
BENCHMARK(HeightAllFaces);
} // namespace

BENCHMARK_MAIN();
