// The cost per object of one front-end frame on a full-screen package written by the package
// writer: 8 groups of 4 groups of 3 groups, each innermost group holding an image, a coloured
// image and a string, every object running a looping colour and position script, and one list
// box (425 objects). "Update": FEngine::Update for one frame of 20 ticks (1/60 s). "Render": the
// render traversal to the sorted list (the game's drawing left out). Yardsticks: the 16.7 ms
// frame, and std::sort of the same keys (not stable) against the radix sort.
#include "support/fe_rig.h"
#include "support/fng_writer.h"
#include "ui/fe_object.h"
#include "ui/fe_object_sorter.h"
#include "ui/fengine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace testsupport;

constexpr uint32_t kBenchInit = 0x001744B3;

// The rig without its logs and drawing: the engine's own work is what is measured.
class BenchInterface : public FERig
{
  public:
    BenchInterface() { engine.DebugMessages(false); }
    void RenderObjectList(FEObjectListEntry *, uint32_t) override {}
    void GenerateRenderContext(uint16_t, FEObject *) override {}
};

FngScript BenchLoopingScript(float x, float y, float z)
{
    FngScript script;
    script.Name("INIT").Header(kBenchInit, 1200, 1, 2);
    script.TrackInfo(6, 16, 1, 1, 1200).TrackOffset(0).BaseKey(0, {255, 255, 255, 255}).Keys(
        {{600, {128, 200, 64, 255}}, {1200, {255, 255, 255, 255}}});
    script.TrackInfo(4, 12, 1, 1, 1200).TrackOffset(7).BaseKey(0, {FngFloatBits(x), FngFloatBits(y), FngFloatBits(z)}).Keys(
        {{1200, {FngFloatBits(x + 10.0f), FngFloatBits(y), FngFloatBits(z)}}});
    return script;
}

std::vector<uint8_t> BenchPackage(uint32_t &objectCount)
{
    FngPackage package;
    package.name = "FRAME";
    package.fileName = "C:FRAME.FNG";
    uint32_t guid = 1;
    auto add = [&](uint32_t type, std::optional<uint32_t> parent, float x, float y, float z) {
        FngObject object;
        object.type = type;
        object.guid = guid++;
        object.parent = parent;
        object.scripts = {BenchLoopingScript(x, y, z)};
        if (type == FE_String)
            object.tags = {fng::StringBufferLength(16), fng::StringText(u"Sixteen chars")};
        package.objects.push_back(object);
        return object.guid;
    };
    for (int a = 0; a < 8; ++a)
    {
        const uint32_t ga = add(FE_Group, std::nullopt, -280.0f + 80.0f * a, 0.0f, 1.0f);
        for (int b = 0; b < 4; ++b)
        {
            const uint32_t gb = add(FE_Group, ga, 0.0f, -180.0f + 120.0f * b, 1.0f);
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t gc = add(FE_Group, gb, 10.0f * c, 0.0f, 1.0f);
                add(FE_Image, gc, 0.0f, 0.0f, 1.0f + c);
                add(FE_ColoredImage, gc, 5.0f, 0.0f, 2.0f + c);
                add(FE_String, gc, 0.0f, 10.0f, 3.0f + c);
            }
        }
    }
    FngObject list;
    list.type = FE_List;
    list.guid = guid++;
    list.tags = {fng::ListDimensions(2, 2), fng::ListView(30.0f, 20.0f), fng::ListColumn(20.0f, 1),
                 fng::ListColumn(10.0f, 2), fng::ListRow(10.0f, 0), fng::ListRow(12.0f, 0)};
    list.scripts = {BenchLoopingScript(0.0f, 200.0f, 1.0f)};
    package.objects.push_back(list);
    objectCount = guid - 1;
    return package.Write();
}

struct BenchFrame
{
    BenchInterface game;
    uint32_t objects = 0;
    FEPackage *package = nullptr;

    BenchFrame()
    {
        game.AddPackage("FRAME", BenchPackage(objects));
        package = game.Push("FRAME", 1);
    }
};

void BM_FrameUpdate(benchmark::State &state)
{
    BenchFrame frame;
    if (!frame.package)
    {
        state.SkipWithError("the package did not load");
        return;
    }
    for (auto _ : state)
        frame.game.engine.Update(20, 0);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frame.objects);
    state.counters["objects"] = frame.objects;
}
BENCHMARK(BM_FrameUpdate);

void BM_FrameRender(benchmark::State &state)
{
    BenchFrame frame;
    if (!frame.package)
    {
        state.SkipWithError("the package did not load");
        return;
    }
    frame.game.engine.Update(20, 0);
    for (auto _ : state)
        frame.game.engine.Render();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * frame.objects);
    state.counters["sorted"] = frame.game.engine.GetSorter().GetNumObjects();
}
BENCHMARK(BM_FrameRender);

// The depth keys of one rendered frame.
std::vector<FEObjectListEntry> BenchKeys()
{
    BenchFrame frame;
    frame.game.engine.Update(20, 0);
    frame.game.engine.Render();
    FEObjectSorter<1024> &sorter = frame.game.engine.GetSorter();
    std::vector<FEObjectListEntry> keys(sorter.GetList(), sorter.GetList() + sorter.GetNumObjects());
    // Shuffled deterministically so neither sort starts from sorted input.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        std::swap(keys[i], keys[(i * 7919 + 13) % keys.size()]);
    return keys;
}

void BM_SortRadix(benchmark::State &state)
{
    const std::vector<FEObjectListEntry> keys = BenchKeys();
    FEObjectSorter<1024> sorter;
    for (auto _ : state)
    {
        sorter.Reset();
        for (const FEObjectListEntry &entry : keys)
            sorter.AddObject(entry.pObj, entry.uSortKey);
        sorter.SortObjects();
        benchmark::DoNotOptimize(sorter.GetList());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_SortRadix);

void BM_SortStd(benchmark::State &state)
{
    const std::vector<FEObjectListEntry> keys = BenchKeys();
    std::vector<FEObjectListEntry> work;
    for (auto _ : state)
    {
        work = keys;
        std::sort(work.begin(), work.end(),
                         [](const FEObjectListEntry &a, const FEObjectListEntry &b) { return a.uSortKey < b.uSortKey; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_SortStd);
} // namespace

BENCHMARK_MAIN();
