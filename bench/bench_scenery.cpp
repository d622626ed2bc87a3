// The CPU cost of culling scenery: one section of 3,000 instances (a 60 x 50 grid, 4 units apart,
// ahead of the camera) under a five-way box tree, culled for player view 1 with a plane that
// leaves about two thirds of the grid in view. One iteration is one frame's DoCulling: the tree
// walk, the preculler bit test, the pixel sizes and model choice, the matrices from frame memory
// and the draw records. Reported per frame and per instance, beside the 16.7-ms frame at 60 Hz.
#include "base/memory_pool.h"
#include "camera/camera.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "support/render_writer.h"
#include "support/scenery_writer.h"
#include "track/scenery.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kColumns = 60;
constexpr int kRows = 50;
constexpr int kInstances = kColumns * kRows;
constexpr double kFrameSeconds = 16.7e-3;

void BM_DoCulling(benchmark::State &state)
{
    eMathInit();
    eInitModels();
    std::vector<SceneryInstanceDesc> instances;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            SceneryInstanceDesc s;
            s.position[0] = 5.0f + 4.0f * static_cast<float>(c);
            s.position[1] = -100.0f + 4.0f * static_cast<float>(r);
            instances.push_back(s);
        }
    LoadedChunks section(ScenerySectionChunk(
        BalancedScenerySection(instances, {{"TREE", {0x3001, 0x3002, 0x3003, 0x3004}, 1.0f}})));
    eView *view = eGetView(EVIEW_PLAYER1);
    for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, 1000.0f);
    view->PlatInfo->ClippingPlanes[1] = bVector4(-1, 0, 0, 160.0f);
    view->pCamera = &Player1Camera;
    view->H = 400.0f;
    Player1Camera.CurrentKey.Position = bVector3(0, 0, 2);
    Player1Camera.CurrentKey.Direction = bVector3(1, 0, 0);
    std::vector<unsigned char> frame(kInstances * sizeof(bMatrix4) + 1024);
    auto grand = std::make_unique<GrandSceneryCullInfo>();
    long drawn = 0;
    for (auto _ : state)
    {
        CurrentBufferPos = frame.data();
        CurrentBufferEnd = frame.data() + frame.size();
        grand->Init();
        SceneryCullInfo *info = grand->AddCullInfo();
        info->pView = view;
        info->ExcludeFlags = 0x4000;
        grand->DoCulling();
        drawn = info->pCurrentDrawInfo - info->pFirstDrawInfo;
        ActivePoolIndex = 0;
        benchmark::DoNotOptimize(drawn);
    }
    CurrentBufferPos = CurrentBufferEnd = nullptr;
    state.counters["drawn"] = static_cast<double>(drawn);
    state.counters["ns_per_instance"] =
        benchmark::Counter(static_cast<double>(kInstances), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    // Seconds per frame over the 16.7-ms frame: the share of a 60-Hz frame one DoCulling takes.
    state.counters["frame_share"] = benchmark::Counter(kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_DoCulling)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
