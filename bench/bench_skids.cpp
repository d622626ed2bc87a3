// Skid marks on the null back end (no GPU time counted) with the 512-set pool full: 40 clans in
// an 8 x 5 block of cells around the camera, each holding 12 or 13 sets of 8 cross-sections. One
// benchmark draws every set once (the cost per visible set: its seven quads); the other is the
// display frame's whole clan pass (size and box tests per clan, then per set, and drawing what
// survives). Both beside the 16.7-ms frame at 60 Hz.
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "camera/camera.h"
#include "host/gx_backend.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "support/render_writer.h"
#include "track/clans.h"
#include "track/skids.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr double kFrameNs = 16.7e6;

struct Scene
{
    std::unique_ptr<LoadedChunks> pack;
    std::vector<SkidSet *> sets;
    eView *view = nullptr;
};

void FillPool(Scene &scene)
{
    SkidMaker maker;
    for (int i = 0; i < kNumSkidSets; ++i)
    {
        const int cell = i % kNumClans;
        const float x0 = kClanCellSize * static_cast<float>(cell % 8 - 4) + 4.0f;
        const float y0 =
            kClanCellSize * static_cast<float>(cell / 8 - 2) + 4.0f + 4.0f * static_cast<float>(i / kNumClans);
        for (int k = 0; k < kNumSkidSegments; ++k)
        {
            bVector3 p(x0 + 4.0f * static_cast<float>(k), y0, 0.0f), w(0.0f, 0.2f, 0.0f);
            maker.MakeSkid(nullptr, &p, &w, 1, 0.8f);
        }
        scene.sets.push_back(maker.pSkidSet);
        maker.MakeNoSkid();
    }
}

Scene &TheScene()
{
    static Scene &scene = *new Scene;
    if (scene.view)
        return scene;
    eMathInit();
    eInitTextures();
    TexturePackDesc pack;
    pack.name = "BENCHSKID";
    pack.filename = "BENCHSKID.BIN";
    pack.textures.push_back(SolidTexture("SKID_ROAD", 8, 4, 4, 4));
    scene.pack = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
    InitClans();
    InitSkids(kNumSkidSets);
    FillPool(scene);
    scene.view = eGetView(EVIEW_PLAYER1);
    scene.view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
    for (bVector4 &plane : scene.view->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, 1000.0f);
    scene.view->pCamera = &Player1Camera;
    scene.view->H = 320.0f;
    *Player1Camera.GetPosition() = bVector3(0, 0, 30.0f);
    *Player1Camera.GetDirection() = bVector3(0, 0, -1.0f);
    HostGXSetBackend(&HostGXNullBackend());
    return scene;
}

void BM_DrawSkidSet(benchmark::State &state)
{
    Scene &scene = TheScene();
    for (auto _ : state)
        for (SkidSet *set : scene.sets)
            set->Render(scene.view, 0);
    const double sets = static_cast<double>(scene.sets.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sets));
    state.counters["sets"] = sets;
    state.counters["ns_per_set"] =
        benchmark::Counter(sets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["frame_ns"] = kFrameNs;
}
BENCHMARK(BM_DrawSkidSet);

void BM_RenderClansPoolFull(benchmark::State &state)
{
    Scene &scene = TheScene();
    int clans = 0;
    for (Clan *c = ClanList.GetHead(); !ClanList.EndOfList(c); c = c->GetNext())
        ++clans;
    for (auto _ : state)
        RenderClans(scene.view);
    state.counters["clans"] = clans;
    state.counters["sets"] = static_cast<double>(SkidSetSlotPool->CountAllocatedSlots());
    state.counters["frame_ns"] = kFrameNs;
}
BENCHMARK(BM_RenderClansPoolFull);
} // namespace

BENCHMARK_MAIN();
