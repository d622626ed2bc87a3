// The path finder and the navigator's advancing on the road writer's city of 6 x 6 blocks (7 x 7
// corners 30 m apart, one-way streets among them). "WholeSearch" finds the route from the
// south-western block to the north-eastern one, corner to corner across the city, and reports the
// cost per search and per node expanded; its yardstick is the path finder's slice of 1.0 ms per
// simulation step: a search should fit a few slices. "IncNavPosition" advances a navigator with a
// full cookie trail by 0.45 m a call (26 m/s at 60 steps a second) and reports the cost per call.
#include "base/chunk.h"
#include "support/road_writer.h"
#include "support/world_writer.h"
#include "world/path_finder.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wworld.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace testsupport;

class TestCity
{
  public:
    TestCity()
    {
        BlockGrid grid = BlockGridOfStreets(30.0f);
        WorldDesc world(-100, -100, 10, 20, 20);
        grid.roads.AddTo(world);
        WWorld::Init();
        mWorld = std::make_unique<UBlock>(world.Chunk());
        bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(reinterpret_cast<bChunk *>(mWorld->Data()));
        WRoadNetwork::Init();
        PathFinder::Construct(Sim::Param());
    }

  private:
    std::unique_ptr<UBlock> mWorld;
};

void City()
{
    static TestCity city;
}

void WholeSearch(benchmark::State &state)
{
    City();
    PathFinder &finder = *PathFinder::Get();
    WRoadNav nav;
    nav.SetPathType(WRoadNav::kPathGPS);
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint({-90.0f, 0.0f, -80.0f}, {0.0f, 0.0f, 1.0f}, true, 0.0f);
    const UMath::Vector3 goal = {90.0f, 0.0f, 75.0f};
    double nodes = 0, services = 0, segments = 0;
    for (auto _ : state)
    {
        AStarSearch *search = finder.Submit(&nav, goal, nullptr, nullptr);
        while (search->GetState() == ASTAR_SEARCHING)
            search->Service(PathFinder::kServiceMs);
        nodes += search->GetSteps();
        services += search->GetServices();
        segments += nav.GetNumPathSegments();
        finder.Cancel(&nav);
        nav.SetNavType(WRoadNav::kTypeDirection);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["per search"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per node"] = benchmark::Counter(nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["nodes"] = nodes / n;
    state.counters["slices"] = services / n;
    state.counters["route"] = segments / n;
}
BENCHMARK(WholeSearch);

void IncNavPosition(benchmark::State &state)
{
    City();
    WRoadNavWithCookies nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint({-90.0f, 0.0f, -80.0f}, {0.0f, 0.0f, 1.0f}, true, 0.0f);
    const UMath::Vector3 straight = {0.0f, 0.0f, 0.0f};
    while (nav.GetCookieTrail()->Count() < nav.GetCookieTrail()->Capacity())
        nav.IncNavPosition(1.1f, straight, 26.0f);
    double segments = 0;
    for (auto _ : state)
    {
        int segment = nav.GetSegmentInd();
        nav.IncNavPosition(0.45f, straight, 26.0f);
        segments += nav.GetSegmentInd() != segment ? 1.0 : 0.0;
        benchmark::DoNotOptimize(nav.GetPosition());
    }
    state.counters["segments entered"] = segments;
    state.counters["per call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cookies"] = nav.GetCookieTrail()->Count();
}
BENCHMARK(IncNavPosition);
} // namespace

BENCHMARK_MAIN();
