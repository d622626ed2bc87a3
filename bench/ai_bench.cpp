// Cost per avoidable of one avoidance-grid update, beside an all-pairs overlap test over the same
// squares. A 400 m x 400 m block of town: 8 racers (40 m/s), 20 traffic cars (15 m/s) and 6 cops
// (30 m/s) driving straight lines that wrap at the edges, each with the AI vehicle's square
// (half-width the larger of 20 m and two seconds of travel); the 200 case adds 166 props at rest
// (half-width 1.5 m). Each iteration moves the cars by one grid period (four 1/60-s steps) and
// updates.
//
// "RoadWalkerSearch": one full road-probe search per car at a four-way crossing of four-lane arms
// (10 m to 80 m out, six decision segments across), 16 cars on the arms heading in at 20 m/s
// (future 20 m, far 90 m). Reports the cost per search.
#include "ai/ai_avoidable.h"
#include "ai/road_walker.h"
#include "base/chunk.h"
#include "base/umath.h"
#include "support/road_writer.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"
#include "world/road_network.h"
#include "world/wworld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float kBlock = 400.0f;
constexpr float kPeriod = 4.0f / 60.0f;
// The first kCars objects move and those after them are props, so the ranges that pick the speed
// in MakeTown must add up to this: 8 + 20 + 6.
constexpr int kCars = 34;

// An avoidable whose position and half-width are plain numbers, so the benchmarks need no vehicle
// or physics behind it.
class BenchAvoidable : public AIAvoidable
{
  public:
    BenchAvoidable(float x, float z, float vx, float vz, float sweep)
        : AIAvoidable(nullptr), mX(x), mZ(z), mVX(vx), mVZ(vz), mSweep(sweep)
    {
    }
    // The all-pairs benchmark calls this directly, so both methods work from the same squares.
    bool OnUpdateAvoidable(UMath::Vector3 &position, float &sweep) override
    {
        position = {mX, 0.0f, mZ};
        sweep = mSweep;
        return true;
    }
    void Move(float dt)
    {
        mX = Wrap(mX + mVX * dt);
        mZ = Wrap(mZ + mVZ * dt);
    }
    float mX, mZ, mVX, mVZ, mSweep;

  private:
    // Corrects by one block at most, which is enough while a single move is shorter than kBlock.
    // The fastest car covers 40 * 4/60 = 2.67 m, so from 399 m it reaches 401.67 and comes back in
    // at 1.67.
    static float Wrap(float v) { return v < 0.0f ? v + kBlock : (v >= kBlock ? v - kBlock : v); }
};

// The seed is fixed, so both benchmarks start from the same town for the same count.
std::vector<std::unique_ptr<BenchAvoidable>> MakeTown(int count)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> place(0.0f, kBlock);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    std::vector<std::unique_ptr<BenchAvoidable>> town;
    for (int i = 0; i < count; ++i)
    {
        float speed = 0.0f;
        float sweep = 1.5f;
        if (i < kCars)
        {
            speed = i < 8 ? 40.0f : (i < 28 ? 15.0f : 30.0f);
            // Gives half-widths of 80 m at 40 m/s, 30 m at 15 m/s and 60 m at 30 m/s; the 20 m
            // floor takes over only below 10 m/s.
            sweep = std::max(20.0f, 2.0f * speed);
        }
        float heading = turn(rng);
        town.push_back(std::make_unique<BenchAvoidable>(place(rng), place(rng), speed * std::sin(heading),
                                                        speed * std::cos(heading), sweep));
    }
    return town;
}

void Move(std::vector<std::unique_ptr<BenchAvoidable>> &town)
{
    for (auto &a : town)
        a->Move(kPeriod);
}

// The rate counts count avoidables for each iteration and is then inverted, giving seconds per
// avoidable: 20 us an iteration with 200 of them reads as 0.1 us.
void PerAvoidable(benchmark::State &state, int count)
{
    state.counters["per_avoidable"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AvoidableGridUpdate(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    auto town = MakeTown(count);
    // Done before the loop so that first-time entry is not part of the timed updates.
    AIAvoidable::UpdateAllAvoidables(kPeriod); // enter the grid
    size_t neighbours = 0;
    for (auto _ : state)
    {
        // Moving the cars is timed here and in the all-pairs benchmark alike, so it adds the same
        // work to both.
        Move(town);
        AIAvoidable::UpdateAllAvoidables(kPeriod);
        neighbours = town[0]->GetAvoidableNeighbors().size();
        benchmark::DoNotOptimize(neighbours);
    }
    PerAvoidable(state, count);
    // Counts the lists as the last iteration left them. The library chooses the number of
    // iterations from the run time, so the two benchmarks can stop with the cars in different
    // places and their totals need not agree.
    size_t entries = 0;
    for (auto &a : town)
        entries += a->GetAvoidableNeighbors().size();
    state.counters["neighbour_entries"] = static_cast<double>(entries);
}

void BM_AvoidableAllPairs(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    auto town = MakeTown(count);
    struct Square
    {
        float x0, x1, z0, z1;
    };
    std::vector<Square> squares(count);
    std::vector<std::vector<int>> neighbours(count);
    // A list holds at most count - 1 entries and clear() keeps the capacity, so the timed loop
    // does not allocate.
    for (auto &n : neighbours)
        n.reserve(count);
    for (auto _ : state)
    {
        Move(town);
        // All squares must be set and all lists cleared before the pair loop, because that loop
        // also writes to the list of the later index j.
        for (int i = 0; i < count; ++i)
        {
            UMath::Vector3 p = {0.0f, 0.0f, 0.0f};
            float s = 0.0f;
            town[i]->OnUpdateAvoidable(p, s);
            squares[i] = {p.x - s, p.x + s, p.z - s, p.z + s};
            neighbours[i].clear();
        }
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
            {
                const Square &a = squares[i];
                const Square &b = squares[j];
                // Edges that just touch count as overlap: half-widths 80 and 30 meet at a centre
                // distance of exactly 110 on an axis. Squares do not wrap as the cars do, so cars
                // at 1 m and 399 m are far apart here.
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.z0 <= b.z1 && b.z0 <= a.z1)
                {
                    neighbours[i].push_back(j);
                    neighbours[j].push_back(i);
                }
            }
        benchmark::DoNotOptimize(neighbours[0].data());
    }
    PerAvoidable(state, count);
    size_t entries = 0;
    for (auto &n : neighbours)
        entries += n.size();
    state.counters["neighbour_entries"] = static_cast<double>(entries);
}
} // namespace

BENCHMARK(BM_AvoidableGridUpdate)->Arg(34)->Arg(200);
BENCHMARK(BM_AvoidableAllPairs)->Arg(34)->Arg(200);
namespace
{
using namespace testsupport;

// At width 3.5 the last values are 5.25, 1.75, 1.75 and 5.25, the same distances JunctionWorld
// uses to place cars in their lanes, so change both together.
testsupport::RoadProfileDesc FourLanes(float width)
{
    testsupport::RoadProfileDesc p;
    p.lanes = {{1, width, width * 1.5f}, {1, width, width * 0.5f}, {1, width, width * 0.5f}, {1, width, width * 1.5f}};
    p.middle = 2;
    return p;
}

class JunctionWorld
{
  public:
    JunctionWorld()
    {
        RoadNetworkDesc roads;
        const int lanes = roads.Profile(FourLanes(3.5f));
        const float e = 10.0f, a = 80.0f, k = e * 0.5522847f;
        const UMath::Vector3 dirs[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
        int in[4], out[4];
        for (int i = 0; i < 4; ++i)
            in[i] = roads.Node({dirs[i].x * e, 0, dirs[i].z * e}, lanes);
        for (int i = 0; i < 4; ++i)
            out[i] = roads.Node({dirs[i].x * a, 0, dirs[i].z * a}, lanes);
        for (int i = 0; i < 4; ++i)
            roads.Segment(in[i], out[i]);
        // One decision segment for each pair of arms: two straight across, then four corners whose
        // end vectors point at the centre, in line with the arms they join.
        roads.Segment(in[0], in[2], kRoadDecision);
        roads.Segment(in[1], in[3], kRoadDecision);
        roads.CurvedSegment(in[0], in[1], {0, 0, -k}, {-k, 0, 0}, kRoadDecision);
        roads.CurvedSegment(in[1], in[2], {-k, 0, 0}, {0, 0, k}, kRoadDecision);
        roads.CurvedSegment(in[2], in[3], {0, 0, k}, {k, 0, 0}, kRoadDecision);
        roads.CurvedSegment(in[3], in[0], {k, 0, 0}, {0, 0, -k}, kRoadDecision);
        WorldDesc world(-100, -100, 10, 20, 20);
        roads.AddTo(world, 2.0f);
        WWorld::Init();
        // The loader is given a pointer into this block, so the block is a member and lives as
        // long as the junction. The roads are added before the chunk is taken, and the network is
        // initialised after it is loaded.
        mWorld = std::make_unique<UBlock>(world.Chunk());
        bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(reinterpret_cast<bChunk *>(mWorld->Data()));
        WRoadNetwork::Init();
        for (int arm = 0; arm < 4; ++arm)
            for (int i = 0; i < 4; ++i)
            {
                // Cars stand 20, 35, 50 and 65 m out, alternating between inner and outer lane.
                // Even the nearest has 20 + 80 = 100 m of road straight ahead, more than the 90 m
                // searched.
                const float r = 20.0f + 15.0f * static_cast<float>(i), side = i % 2 == 0 ? 1.75f : 5.25f;
                const UMath::Vector3 d = dirs[arm];
                // Inbound: against the arm's drawn direction, in the lanes to the right of travel.
                mCars.push_back({{d.x * r - d.z * side, 0.0f, d.z * r + d.x * side}, {-d.x, 0.0f, -d.z}});
            }
    }
    struct Car
    {
        UMath::Vector3 position, heading;
    };
    const std::vector<Car> &Cars() const { return mCars; }

  private:
    std::unique_ptr<UBlock> mWorld;
    std::vector<Car> mCars;
};

void BM_RoadWalkerSearch(benchmark::State &state)
{
    // Static because the library may call this function several times while settling the iteration
    // count, and the constructor initialises the global world.
    static JunctionWorld junction;
    size_t i = 0, found = 0;
    for (auto _ : state)
    {
        const JunctionWorld::Car &car = junction.Cars()[i++ % junction.Cars().size()];
        // A new walker each time keeps one search from building on the last; constructing it is
        // part of the measured cost.
        road_walker walker;
        found += walker.walk_road(car.position, car.heading, 20.0f, 90.0f, -1, 0) ? 1 : 0;
        benchmark::DoNotOptimize(walker.get_best_score());
    }
    // Both counters rise by one per successful search, so a single failure marks the whole run as
    // an error rather than letting it into the average.
    if (found != i)
        state.SkipWithError("a search found no road");
    state.counters["per search"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_RoadWalkerSearch);
BENCHMARK_MAIN();
