// Cost of planning hole filling on a fragmented streaming pool, against the 16.7-ms frame at
// 60 Hz: 95 loaded sections of 16 to 64 KB with holes of 8 to 40 KB between them (191 of the
// pool's 192 nodes in use) and one needed section three times the largest hole, so that every
// plan runs its goal check (the phase's allocation) after each move. One plan per method, and
// the choice that hole filling makes (methods 1 to 5 in turn, each limited by the best so far).
#include "track/track_streamer.h"
#include "track/ts_memory_pool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int K = 1024;
constexpr int kSections = 95;

struct FragmentedPool
{
    std::unique_ptr<TrackStreamer> streamer = std::make_unique<TrackStreamer>();
    std::vector<TrackStreamingSection> sections;

    FragmentedPool()
    {
        std::mt19937 rng(66);
        std::vector<int> sizes, holes;
        int total = 0;
        int largestHole = 0;
        for (int i = 0; i < kSections; ++i)
        {
            sizes.push_back(static_cast<int>(16 + rng() % 49) * K);
            holes.push_back(static_cast<int>(8 + rng() % 33) * K);
            total += sizes.back() + holes.back();
            largestHole = std::max(largestHole, holes.back());
        }
        streamer->InitMemoryPool(total);
        sections.resize(kSections + 1);
        TSMemoryPool &pool = *streamer->pMemoryPool;
        std::vector<uintptr_t> gaps;
        for (int i = 0; i < kSections; ++i)
        {
            TrackStreamingSection &s = sections[size_t(i)];
            s.SectionNumber = static_cast<short>(101 + i);
            std::snprintf(s.SectionName, sizeof(s.SectionName), "A%d", static_cast<unsigned char>(1 + i));
            s.Size = s.LoadedSize = sizes[size_t(i)];
            s.CurrentlyVisible = 1;
            s.Status = LOADED;
            s.pMemory = reinterpret_cast<void *>(pool.Malloc(s.Size, s.SectionName, false, true, 0));
            gaps.push_back(pool.Malloc(holes[size_t(i)], "gap", false, true, 0));
        }
        for (uintptr_t g : gaps)
            pool.Free(g);
        TrackStreamingSection &needed = sections[kSections];
        needed.SectionNumber = 2000;
        std::snprintf(needed.SectionName, sizeof(needed.SectionName), "T0");
        needed.Size = 3 * largestHole;
        needed.CurrentlyVisible = 1;
        streamer->pTrackStreamingSections = sections.data();
        streamer->NumTrackStreamingSections = kSections + 1;
        for (int i = 0; i <= kSections; ++i)
            streamer->CurrentStreamingSections[streamer->NumCurrentStreamingSections++] = &sections[size_t(i)];
        streamer->LoadingPhase = TrackStreamer::ALLOCATING_REGULAR_SECTIONS;
    }
    ~FragmentedPool() { streamer->CloseMemoryPool(); }
};

FragmentedPool &Pool()
{
    static FragmentedPool pool;
    return pool;
}

// Time per iteration as a share of one 60-Hz frame.
void ReportFrameShare(benchmark::State &state)
{
    state.counters["of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HoleFillingPlan(benchmark::State &state)
{
    FragmentedPool &pool = Pool();
    const int method = static_cast<int>(state.range(0));
    HoleMovement moves[MAX_HOLE_MOVEMENTS];
    int count = 0;
    int amount = 0;
    for (auto _ : state)
    {
        count = pool.streamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, method, 0, &amount, 0x7FFFFFFF);
        benchmark::DoNotOptimize(count);
    }
    state.counters["moves"] = count;
    state.counters["kb_moved"] = amount / K;
    ReportFrameShare(state);
}
BENCHMARK(BM_HoleFillingPlan)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_HoleFillingChoice(benchmark::State &state)
{
    FragmentedPool &pool = Pool();
    HoleMovement moves[MAX_HOLE_MOVEMENTS];
    int chosen = -1;
    for (auto _ : state)
    {
        int best = 0x7FFFFFFF;
        chosen = -1;
        for (int m = 1; m <= 5; ++m)
        {
            int amount = 0;
            if (pool.streamer->BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, m, 0, &amount, best) > 0 && amount < best)
            {
                best = amount;
                chosen = m;
            }
        }
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["method"] = chosen;
    ReportFrameShare(state);
}
BENCHMARK(BM_HoleFillingChoice)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
