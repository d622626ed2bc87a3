// The cost per object of one front-end frame on a full-screen package written by the package
// writer: 8 groups of 4 groups of 3 groups, each innermost group holding an image, a coloured
// image and a string, every object running a looping colour and position script, and one list
// box (425 objects). "Update": FEngine::Update for one frame of 20 ticks (1/60 s). "Render": the
// render traversal to the sorted list (the game's drawing left out). Yardsticks: the 16.7 ms
// frame, and std::sort of the same keys (not stable) against the radix sort.
// The rendering back end on the same package held still (textures and a box font loaded): the
// objects of one frame handed to cFEngRender, their polygons going to a recording batch sink.
// "BackEndClean": nothing changed since the last frame, every object drawn from its cache.
// "BackEndDirty": every object dirty, its polygons built again (the marking included). Yardstick
// ("BackEndListWalk"): one walk over the objects' cached polygons into the same sink, what an
// unchanged object should cost.
// "IconScrollerGlide": the busiest menu, an icon carousel of 32 options (36 images with the
// book-ends) kept gliding (a step every 10 frames, back and forth), per frame: the carousel's
// update and one engine frame over its package. Yardstick: "FrameUpdate" above.
#include "base/chunk.h"
#include "render/texture.h"
#include "support/fe_render_rig.h"
#include "support/fe_rig.h"
#include "support/feng_queue_rig.h"
#include "support/fng_writer.h"
#include "support/font_chunk_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "ui/fe_object.h"
#include "ui/fe_object_sorter.h"
#include "ui/fe_screen_hashes.h"
#include "main/timer.h"
#include "ui/fe_hash.h"
#include "ui/icon_scroller.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_render.h"
#include "ui/fengine.h"

#include <memory>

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

FngScript BenchStillScript()
{
    FngScript script;
    script.Name("INIT").Header(kBenchInit, 0, 0, 0);
    return script;
}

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

// The words of an object's data block at (x, y, z), opaque white, 16 x 16.
std::vector<uint32_t> BenchData(uint32_t type, float x, float y, float z)
{
    std::vector<uint32_t> words = {255, 255, 255, 255};
    for (float f : {0.0f, 0.0f, 0.0f, x, y, z, 0.0f, 0.0f, 0.0f, 1.0f, 16.0f, 16.0f, 1.0f})
        words.push_back(FngFloatBits(f));
    if (type == FE_Image || type == FE_ColoredImage)
        for (float f : {0.0f, 0.0f, 1.0f, 1.0f})
            words.push_back(FngFloatBits(f));
    if (type == FE_ColoredImage)
        for (int corner = 0; corner < 4; ++corner)
            words.insert(words.end(), {255, 128, 64, 255});
    return words;
}

// still: the objects hold their place and colour (no tracks), with their data, texture and font.
std::vector<uint8_t> BenchPackage(uint32_t &objectCount, bool still = false)
{
    FngPackage package;
    package.name = "FRAME";
    package.fileName = "C:FRAME.FNG";
    if (still)
        package.resources = {{1, "FE_BENCH", 1, 0}, {2, "BODY", 2, 0}};
    uint32_t guid = 1;
    auto add = [&](uint32_t type, std::optional<uint32_t> parent, float x, float y, float z) {
        FngObject object;
        object.type = type;
        object.guid = guid++;
        object.parent = parent;
        object.scripts = {still ? BenchStillScript() : BenchLoopingScript(x, y, z)};
        if (still)
        {
            object.data = BenchData(type, x, y, z);
            if (type != FE_Group)
                object.resourceIndex = type == FE_String ? 1 : 0;
        }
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
    list.scripts = {still ? BenchStillScript() : BenchLoopingScript(0.0f, 200.0f, 1.0f)};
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
// The still package drawn through the back end, its texture and box font loaded; objects are
// the ones one frame hands over, in drawing order.
struct BackEndFrame
{
    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> textures;
    std::vector<uint8_t> fontBytes;
    FEBatchRecorder recorder;
    std::unique_ptr<FEBatchSinkScope> scope;
    std::unique_ptr<FERenderRig> game;
    std::vector<FEObject *> objects;
    uint32_t count = 0;

    BackEndFrame()
    {
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "FEBENCH";
        pack.filename = "FRONTEND\\FEBENCH.BIN";
        pack.textures = {SolidTexture("FE_BENCH", 16, 255, 255, 255), SolidTexture("FONT_BODY", 256, 255, 255, 255)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        FontChunkWriter font;
        font.fontName = "BODY";
        font.textureName = "FONT_BODY";
        font.font.lineHeight = 16;
        font.font.glyphs = BoxGlyphs(32, 'z', 8, 12, 9);
        fontBytes = font.Chunk();
        LoaderFEngFont(FontChunk());
        scope = std::make_unique<FEBatchSinkScope>(&recorder);
        game = std::make_unique<FERenderRig>();
        game->engine.DebugMessages(false);
        game->AddPackage("FRAME", BenchPackage(count, true));
        game->Push("FRAME", 1);
        // Settled: the load's dirty marks have gone down the three levels of groups.
        game->Step(10, 20);
        objects = game->drawn;
        recorder.Clear();
    }
    ~BackEndFrame()
    {
        game.reset();
        scope.reset();
        UnloaderFEngFont(FontChunk());
        textures.reset();
        stringPool.Close();
    }
    bChunk *FontChunk() { return reinterpret_cast<bChunk *>(fontBytes.data() + 8); }

    void DrawFrame()
    {
        recorder.Clear();
        cFEngRender *render = cFEngRender::Get();
        render->PrepForPackage(game->FindPackage("FRAME"));
        for (FEObject *object : objects)
            render->AddToRenderList(object);
    }
    int64_t Polygons() const { return static_cast<int64_t>(recorder.drawn.size()); }
};

void BM_BackEndClean(benchmark::State &state)
{
    BackEndFrame frame;
    frame.DrawFrame();
    cFEngRender::Get()->ClearAddedCount();
    for (auto _ : state)
        frame.DrawFrame();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.objects.size()));
    state.counters["objects"] = static_cast<double>(frame.objects.size());
    state.counters["polys"] = static_cast<double>(frame.Polygons());
    state.counters["rebuilt"] = static_cast<double>(cFEngRender::Get()->GetNumRebuiltSinceClear());
}
BENCHMARK(BM_BackEndClean);

void BM_BackEndDirty(benchmark::State &state)
{
    BackEndFrame frame;
    for (auto _ : state)
    {
        for (FEObject *object : frame.objects)
            object->Flags |= FF_Dirty;
        frame.DrawFrame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.objects.size()));
    state.counters["objects"] = static_cast<double>(frame.objects.size());
    state.counters["polys"] = static_cast<double>(frame.Polygons());
}
BENCHMARK(BM_BackEndDirty);

void BM_BackEndListWalk(benchmark::State &state)
{
    BackEndFrame frame;
    frame.DrawFrame();
    for (auto _ : state)
    {
        frame.recorder.Clear();
        for (FEObject *object : frame.objects)
        {
            FERenderObject *cached = object->Cached;
            if (!cached)
                continue;
            for (FERenderEPoly *p = cached->mobPolyList.GetHead(); !cached->mobPolyList.EndOfList(p); p = p->GetNext())
                frame.recorder.Draw(&p->EPoly, p->pTexture ? p->pTexture : cached->mpobTexture, nullptr);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.objects.size()));
    state.counters["polys"] = static_cast<double>(frame.Polygons());
}
BENCHMARK(BM_BackEndListWalk);

constexpr int kCarouselOptions = 32;
constexpr const char *kCarouselPackage = "Carousel.fng";

std::vector<uint8_t> CarouselPackage()
{
    FngPackage package;
    package.name = kCarouselPackage;
    package.fileName = "C:Carousel.fng";
    uint32_t guid = 1;
    auto add = [&](const std::string &name, float x, float w, uint32_t flags) {
        FngObject object;
        object.type = FE_Image;
        object.guid = guid++;
        object.nameHash = FEHashUpper(name.c_str());
        object.flags = flags;
        object.scripts = {BenchStillScript()};
        object.data = BenchData(FE_Image, x, 0.0f, 1.0f);
        object.data[14] = FngFloatBits(w);
        object.data[15] = FngFloatBits(w);
        package.objects.push_back(object);
    };
    add("OPTION_MASTER", 0.0f, 16.0f, 0);
    add("ICON_SCROLL_REGION", 0.0f, 350.0f, 0);
    for (int k = 1; k <= kCarouselOptions + 4; ++k)
        add("option_" + std::to_string(k), 0.0f, 64.0f, FF_IsButton);
    package.buttonCount = kCarouselOptions + 4;
    return package.Write();
}

class BenchOption : public IconOption
{
  public:
    BenchOption() : IconOption(0, 1, 2) {}
    void React(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}
};

class BenchCarousel : public IconScrollerMenu
{
  public:
    using IconScrollerMenu::IconScrollerMenu;
    void Setup() override
    {
        for (int k = 0; k < kCarouselOptions; ++k)
            AddOption(new BenchOption);
        SetInitialOption(1);
    }
};

void BM_IconScrollerGlide(benchmark::State &state)
{
    FEngQueueRig fe;
    fe.feng.mFEng->DebugMessages(false);
    fe.rig.AddPackage(kCarouselPackage, CarouselPackage());
    fe.feng.QueuePackagePush(kCarouselPackage, 0, 0xFF, false);
    fe.Service();
    ScreenConstructorData data{kCarouselPackage, fe.feng.FindPackage(kCarouselPackage), 0};
    if (!data.pPackage)
    {
        state.SkipWithError("the package did not load");
        return;
    }
    BenchCarousel menu(&data);
    menu.Setup();
    const float savedElapsed = RealTimeElapsed;
    RealTimeElapsed = 1.0f / 60.0f;
    int frame = 0;
    uint32_t step = FE_MSG_PAD_RIGHT;
    for (auto _ : state)
    {
        if (frame++ % 10 == 0)
        {
            if (menu.Options.AtTail())
                step = FE_MSG_PAD_LEFT;
            else if (menu.Options.AtHead())
                step = FE_MSG_PAD_RIGHT;
            menu.NotificationMessage(step, nullptr, 0, 0);
        }
        menu.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
        fe.feng.mFEng->Update(20, 0);
    }
    RealTimeElapsed = savedElapsed;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["icons"] = menu.Options.CountElements();
}
BENCHMARK(BM_IconScrollerGlide);
} // namespace

BENCHMARK_MAIN();
