// Cost of one free + one allocation with many live blocks: pool 0 as the global new uses it
// (high end, first fit, 16-byte alignment, debug fill on as at open), the same with debug fill
// off, the C library's malloc/free, FastMem and a slot pool, all on the same trace: random sizes
// of 16 to 255 bytes, each step freeing a random live block and allocating the next size in its
// place. Live counts 1,000, 10,000 and 100,000; pool 0 and malloc also in alternating bursts, for a
// ratio that a busy machine does not skew. The harness keeps its own arrays out of pool 0,
// so that every allocator holds only the trace's blocks. Beside them, what one hold of a pool's
// mutex costs when no other thread wants it (every pool call takes one).
#include "base/bmutex.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "host/host_allocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <time.h>
#include <vector>

namespace
{
// The harness's own arrays (traces of several megabytes, the live set's pointers) come from the C
// library, so that they neither share pool 0 with the blocks measured nor spread them out.
template <typename T>
using HarnessVector = std::vector<T, HostAllocator<T>>;

constexpr int kTraceLength = 1 << 20;
constexpr int kMinSize = 16;
constexpr int kMaxSize = 255;

struct Trace
{
    HarnessVector<int> sizes;   // of the initial blocks, then of each step's allocation
    HarnessVector<int> victims; // live block freed at each step
};

const Trace &TraceFor(int live)
{
    static HarnessVector<std::pair<int, Trace>> traces;
    traces.reserve(8); // references handed out stay valid
    for (auto &t : traces)
    {
        if (t.first == live)
            return t.second;
    }
    std::mt19937 rng(static_cast<uint32_t>(live));
    Trace trace;
    trace.sizes.resize(size_t(live) + kTraceLength);
    for (int &s : trace.sizes)
        s = kMinSize + static_cast<int>(rng() % (kMaxSize - kMinSize + 1));
    trace.victims.resize(kTraceLength);
    for (int &v : trace.victims)
        v = static_cast<int>(rng() % static_cast<uint32_t>(live));
    traces.emplace_back(live, std::move(trace));
    return traces.back().second;
}

// One allocator's live set driven along the trace: fill, then free + allocate pairs.
template <typename Alloc, typename Free>
struct TraceRunner
{
    TraceRunner(int liveCount, Alloc allocate, Free release)
        : live(liveCount), trace(TraceFor(liveCount)), alloc(allocate), free(release),
          blocks(static_cast<size_t>(liveCount)), sizes(static_cast<size_t>(liveCount))
    {
        for (int i = 0; i < live; ++i)
        {
            sizes[i] = trace.sizes[i];
            blocks[i] = alloc(sizes[i]);
        }
        // One warm-up pass, so that timing starts in a fragmented pool.
        for (int i = 0; i < 2 * live; ++i)
            Pair();
    }

    void Pair()
    {
        const int v = trace.victims[step];
        free(blocks[v], sizes[v]);
        sizes[v] = trace.sizes[size_t(live) + step];
        blocks[v] = alloc(sizes[v]);
        benchmark::DoNotOptimize(blocks[v]);
        if (++step == kTraceLength)
            step = 0;
    }

    // How widely the live set has spread over memory.
    double SpreadKb() const
    {
        uintptr_t low = UINTPTR_MAX;
        uintptr_t high = 0;
        for (void *b : blocks)
        {
            low = std::min(low, reinterpret_cast<uintptr_t>(b));
            high = std::max(high, reinterpret_cast<uintptr_t>(b));
        }
        return static_cast<double>(high - low) / 1024;
    }

    void Drain()
    {
        for (int i = 0; i < live; ++i)
            free(blocks[i], sizes[i]);
    }

    int live;
    const Trace &trace;
    Alloc alloc;
    Free free;
    HarnessVector<void *> blocks;
    HarnessVector<int> sizes;
    int step = 0;
};

template <typename Alloc, typename Free>
void RunPairs(benchmark::State &state, Alloc alloc, Free free, void (*inspect)(benchmark::State &) = nullptr)
{
    TraceRunner<Alloc, Free> runner(static_cast<int>(state.range(0)), alloc, free);
    for (auto _ : state)
        runner.Pair();
    state.counters["spread_kb"] = runner.SpreadKb();
    if (inspect)
        inspect(state);
    runner.Drain();
    state.SetItemsProcessed(state.iterations());
}

// Free blocks of pool 0 as the trace leaves them.
void CountPoolZero(benchmark::State &state)
{
    const FreeBlock *sentinel = &MemoryPools[MAIN_MEMORY_POOL]->FreeBlockList;
    int blocks = 0;
    for (const FreeBlock *b = sentinel->Next.Get(); b != sentinel; b = b->Next.Get())
        ++blocks;
    state.counters["free_blocks"] = blocks;
}

void Pool0(benchmark::State &state)
{
    RunPairs(
        state, [](int size) { return bMalloc(size, 0); }, [](void *p, int) { bFree(p); }, CountPoolZero);
}

void Pool0NoFill(benchmark::State &state)
{
    bool fill = bSetMemoryPoolDebugFill(MAIN_MEMORY_POOL, false);
    RunPairs(
        state, [](int size) { return bMalloc(size, 0); }, [](void *p, int) { bFree(p); });
    bSetMemoryPoolDebugFill(MAIN_MEMORY_POOL, fill);
}

void Malloc(benchmark::State &state)
{
    RunPairs(
        state, [](int size) { return malloc(size_t(size)); }, [](void *p, int) { free(p); });
}

void FastMemPairs(benchmark::State &state)
{
    RunPairs(
        state, [](int size) { return gFastMem.Alloc(unsigned(size), nullptr); },
        [](void *p, int size) { gFastMem.Free(p, unsigned(size), nullptr); });
}

// Slots of the largest size, as a slot pool serves one record size.
void SlotPoolPairs(benchmark::State &state)
{
    const int live = static_cast<int>(state.range(0));
    SlotPool *pool = bNewSlotPool(kMaxSize + 1, live, "Bench Slots", 0);
    RunPairs(
        state, [pool](int) { return bMalloc(pool); }, [pool](void *p, int) { bFree(pool, p); });
    bDeleteSlotPool(pool);
}

// Pool 0 and malloc on the same trace in alternating bursts, so that on a shared machine both meet
// the same load: their processor time per pair (time the thread waits for a processor is left out)
// and the ratio of pool 0's to malloc's. Each burst first runs untimed until the other allocator's
// burst has left the caches as a run of its own would find them.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Runner>
double TimedBurst(Runner &runner, int warm, int timed)
{
    for (int i = 0; i < warm; ++i)
        runner.Pair();
    const double start = ThreadSeconds();
    for (int i = 0; i < timed; ++i)
        runner.Pair();
    return ThreadSeconds() - start;
}

void Pool0BesideMalloc(benchmark::State &state)
{
    constexpr int kTimed = 1 << 15;
    const int live = static_cast<int>(state.range(0));
    const int warm = std::min(2 * live, 1 << 16);
    auto poolAlloc = [](int size) { return bMalloc(size, 0); };
    auto poolFree = [](void *p, int) { bFree(p); };
    auto cAlloc = [](int size) { return malloc(size_t(size)); };
    auto cFree = [](void *p, int) { free(p); };
    TraceRunner<decltype(poolAlloc), decltype(poolFree)> pool(live, poolAlloc, poolFree);
    TraceRunner<decltype(cAlloc), decltype(cFree)> c(live, cAlloc, cFree);
    double poolTime = 0;
    double cTime = 0;
    for (auto _ : state)
    {
        cTime += TimedBurst(c, warm, kTimed);
        poolTime += TimedBurst(pool, warm, kTimed);
    }
    const double pairs = static_cast<double>(state.iterations()) * kTimed;
    state.counters["malloc_ns"] = cTime * 1e9 / pairs;
    state.counters["pool0_ns"] = poolTime * 1e9 / pairs;
    state.counters["ratio"] = poolTime / cTime;
    pool.Drain();
    c.Drain();
}

void MutexHold(benchmark::State &state)
{
    static bMutex mutex;
    mutex.Create();
    for (auto _ : state)
    {
        mutex.Lock();
        benchmark::ClobberMemory();
        mutex.Unlock();
    }
    mutex.Destroy();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(MutexHold);
BENCHMARK(Malloc)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Pool0)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Pool0NoFill)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Pool0BesideMalloc)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(FastMemPairs)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(SlotPoolPairs)->Arg(1000)->Arg(10000)->Arg(100000);

BENCHMARK_MAIN();
