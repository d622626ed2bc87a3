// GetTextureInfo per look-up over one pack of 1024 textures (and three small packs behind it):
// a cache hit; a cache miss found by bisection (64 textures that share one cache slot, looked up
// in turn so that each evicts the last); an absent hash that the counter filter stops before any
// pack. Beside them a plain binary search (std::lower_bound) over the same sorted index.
#include "base/string_hash.h"
#include "render/texture.h"
#include "support/render_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kTextures = 1024;
constexpr int kSameSlot = 64;

struct Packs
{
    std::vector<std::unique_ptr<LoadedChunks>> loaded;
    std::vector<unsigned int> sameSlot; // loaded hashes of one cache slot
    std::vector<unsigned int> absent;   // hashes whose filter counter is 0
    std::vector<unsigned int> index;    // the big pack's sorted hashes
};

Packs &Loaded()
{
    static Packs &packs = *new Packs; // kept loaded to the end of the program
    if (!packs.loaded.empty())
        return packs;
    eInitTextures();
    TexturePackDesc big;
    big.name = "BIG";
    big.filename = "BIG.BIN";
    for (int i = 0; big.textures.size() < kTextures; ++i)
    {
        std::string name = "TEX" + std::to_string(i);
        unsigned int hash = bStringHash(name.c_str());
        bool slot = (hash & 0xFF) == 0x2A;
        if (slot && packs.sameSlot.size() >= kSameSlot)
            continue;
        if (slot)
            packs.sameSlot.push_back(hash);
        big.textures.push_back(SolidTexture(name, 4, 1, 2, 3));
        packs.index.push_back(hash);
    }
    std::sort(packs.index.begin(), packs.index.end());
    for (int p = 0; p < 3; ++p)
    {
        TexturePackDesc small;
        small.name = "SMALL" + std::to_string(p);
        small.filename = small.name + ".BIN";
        for (int i = 0; i < 16; ++i)
            small.textures.push_back(SolidTexture(small.name + "_" + std::to_string(i), 4, 4, 5, 6));
        packs.loaded.push_back(std::make_unique<LoadedChunks>(TexturePackChunk(small)));
    }
    // The big pack joins the list last; the first look-up moves it to the front.
    packs.loaded.push_back(std::make_unique<LoadedChunks>(TexturePackChunk(big)));
    for (int i = 0; packs.absent.size() < 256; ++i)
    {
        unsigned int hash = bStringHash(("ABSENT" + std::to_string(i)).c_str());
        if (*TextureLoadedTable.GetPtr(hash) == 0)
            packs.absent.push_back(hash);
    }
    return packs;
}

void BM_GetTextureInfo_CacheHit(benchmark::State &state)
{
    Packs &packs = Loaded();
    unsigned int hash = packs.index[17];
    benchmark::DoNotOptimize(GetTextureInfo(hash, 0, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTextureInfo(hash, 0, 0));
}
BENCHMARK(BM_GetTextureInfo_CacheHit);

void BM_GetTextureInfo_CacheMissBisection(benchmark::State &state)
{
    Packs &packs = Loaded();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetTextureInfo(packs.sameSlot[i], 0, 0));
        i = (i + 1) % packs.sameSlot.size();
    }
}
BENCHMARK(BM_GetTextureInfo_CacheMissBisection);

void BM_GetTextureInfo_AbsentFiltered(benchmark::State &state)
{
    Packs &packs = Loaded();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetTextureInfo(packs.absent[i], 0, 0));
        i = (i + 1) % packs.absent.size();
    }
}
BENCHMARK(BM_GetTextureInfo_AbsentFiltered);

void BM_PlainBinarySearch(benchmark::State &state)
{
    Packs &packs = Loaded();
    size_t i = 0;
    for (auto _ : state)
    {
        auto at = std::lower_bound(packs.index.begin(), packs.index.end(), packs.sameSlot[i]);
        benchmark::DoNotOptimize(at);
        i = (i + 1) % packs.sameSlot.size();
    }
}
BENCHMARK(BM_PlainBinarySearch);
} // namespace

BENCHMARK_MAIN();
