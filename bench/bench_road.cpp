// The cost of the road network's hottest queries on a grid of streets 250 m x 250 m: 11 x 11
// nodes 25 m apart joined by 220 straight two-lane streets (every other east-west street bent
// into a curve), over a grid of 10-m cells. "FindClosestSegmentInd" places 1024 points, without
// and with the direction weight; its yardstick "LinearScanClosest" projects each point on every
// segment's chord and keeps the nearest. "PointAndTangent" asks a segment's position and
// tangent at a parameter, straight and curved. Each reports the cost per query.
#include "base/chunk.h"
#include "support/road_writer.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"
#include "world/road_nav.h"
#include "world/road_nav_math.h"
#include "world/road_network.h"
#include "world/wworld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kPoints = 1024;

class TestRoads
{
  public:
    TestRoads()
    {
        RoadNetworkDesc roads = StreetGrid(10, 25.0f);
        for (size_t i = 0; i < 110; i += 2)
        {
            RoadSegmentDesc &s = roads.segments[i];
            s.flags |= kRoadCurved;
            s.startHandle = {8, 0, 4};
            s.endHandle = {-8, 0, 4};
        }
        WorldDesc world(-150, -150, 10, 30, 30);
        roads.AddTo(world, 2.0f);
        WWorld::Init();
        mWorld = std::make_unique<UBlock>(world.Chunk());
        bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(reinterpret_cast<bChunk *>(mWorld->Data()));
        WRoadNetwork::Init();
        unsigned int seed = 4711;
        auto next = [&seed]()
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        // Near the streets: on a street line, off it by up to 2.5 m.
        for (int i = 0; i < kPoints; ++i)
        {
            float along = (next() * 2 - 1) * 125.0f;
            float line = -125.0f + 25.0f * static_cast<float>(static_cast<int>(next() * 11));
            float off = (next() * 2 - 1) * 2.5f;
            bool eastWest = next() < 0.5f;
            mPoints.push_back(eastWest ? UMath::Vector3{along, 0, line + off} : UMath::Vector3{line + off, 0, along});
        }
    }
    const UMath::Vector3 &Point(int i) const { return mPoints[static_cast<size_t>(i) % mPoints.size()]; }

  private:
    std::unique_ptr<UBlock> mWorld;
    std::vector<UMath::Vector3> mPoints;
};

const TestRoads &Roads()
{
    static TestRoads roads;
    return roads;
}

void PerQuery(benchmark::State &state)
{
    state.counters["per query"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FindClosestSegmentInd(benchmark::State &state)
{
    const TestRoads &roads = Roads();
    WRoadNav nav;
    const UMath::Vector3 direction = {0.6f, 0.0f, 0.8f};
    float weight = static_cast<float>(state.range(0));
    int i = 0;
    double found = 0;
    for (auto _ : state)
    {
        UMath::Vector3 closest;
        float t;
        int segment = nav.FindClosestSegmentInd(roads.Point(i++), direction, weight, &closest, &t);
        benchmark::DoNotOptimize(segment);
        found += segment >= 0 ? 1.0 : 0.0;
    }
    PerQuery(state);
    state.counters["found"] = found / static_cast<double>(state.iterations());
}
BENCHMARK(FindClosestSegmentInd)->Arg(0)->Arg(1);

void LinearScanClosest(benchmark::State &state)
{
    const TestRoads &roads = Roads();
    WRoadNetwork &net = WRoadNetwork::Get();
    unsigned int count = WRoadNetwork::GetNumSegments();
    int i = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 &p = roads.Point(i++);
        int best = -1;
        float bestDist = 0.0f;
        for (unsigned int s = 0; s < count; ++s)
        {
            UMath::Vector3 closest;
            net.GetSegmentPointIntersect(WRoadNetwork::GetSegment(s), p, closest, true);
            float d = RoadMath::Distance(p, closest);
            if (best < 0 || d < bestDist)
            {
                best = static_cast<int>(s);
                bestDist = d;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    PerQuery(state);
}
BENCHMARK(LinearScanClosest);

void PointAndTangent(benchmark::State &state)
{
    Roads();
    WRoadNetwork &net = WRoadNetwork::Get();
    // Segment 0 is curved, segment 1 straight.
    const WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(state.range(0)));
    float t = 0.0f;
    for (auto _ : state)
    {
        UMath::Vector3 point, tangent;
        net.GetPointAndVecOnSegment(segment, t, point, tangent);
        benchmark::DoNotOptimize(point);
        benchmark::DoNotOptimize(tangent);
        t = t < 0.99f ? t + 0.01f : 0.0f;
    }
    PerQuery(state);
}
BENCHMARK(PointAndTangent)->ArgName("segment")->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
