// The CPU cost of drawing solids through a view on the null back end (no GPU time counted): a
// scene of 2,000 solids, each of two indexed strips in one polygon group, over 64 textures. One
// iteration is a whole frame: the box test, the strip submission into the texture buckets and the
// flush that binds each texture once and draws every record. Reported per solid, with the draw
// calls and GX state calls per solid and the solids that fit in a quarter of a 60-Hz frame; beside
// it the box frustum test alone, per box.
#include "base/string_hash.h"
#include "host/gx_backend.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/view_render.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kSolids = 2000;
constexpr int kTextures = 64;
constexpr double kQuarterFrameNs = 16.7e6 / 4.0;

struct Scene
{
    std::unique_ptr<LoadedChunks> pack;
    std::vector<std::unique_ptr<MeshSolid>> solids;
    std::vector<eModel> models;
    std::vector<bMatrix4> placements;
    eView *view = nullptr;
};

MeshSolidDesc SceneSolid(TextureInfo *texture, uint32_t hash)
{
    MeshSolidDesc d;
    d.nameHash = hash;
    d.textures = {texture};
    for (int v = 0; v < 4; ++v)
    {
        PutBE16(d.positions, static_cast<uint16_t>((v & 1) << 11));
        PutBE16(d.positions, static_cast<uint16_t>((v >> 1) << 11));
        PutBE16(d.positions, 0);
        PutBE32(d.normals, 0x00004000u);
        PutBE32(d.colours, 0x808080FFu);
        PutBE32(d.uvs, 0);
    }
    for (int s = 0; s < 2; ++s)
    {
        MeshStripDesc strip;
        strip.format = 2;
        strip.description = 0; // every index one byte
        strip.numVerts = 4;
        for (uint8_t v = 0; v < 4; ++v)
            strip.data.insert(strip.data.end(), {v, v, v, v});
        d.strips.push_back(strip);
    }
    return d;
}

Scene &TheScene()
{
    static Scene &scene = *new Scene; // kept to the end of the program
    if (scene.view)
        return scene;
    eMathInit();
    eInitTextures();
    InitSlotPoolsEx();
    eAllocateFrameMallocBuffers(1 << 20);
    TexturePackDesc pack;
    pack.name = "BENCHMESH";
    pack.filename = "BENCHMESH.BIN";
    for (int i = 0; i < kTextures; ++i)
        pack.textures.push_back(SolidTexture("MESH" + std::to_string(i), 8, 8, 16, 24));
    scene.pack = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
    scene.models.resize(kSolids);
    scene.placements.resize(kSolids);
    for (int i = 0; i < kSolids; ++i)
    {
        TextureInfo *t = GetTextureInfo(bStringHash(("MESH" + std::to_string(i % kTextures)).c_str()), 1, 0);
        scene.solids.push_back(std::make_unique<MeshSolid>(SceneSolid(t, 0x10000u + i)));
        scene.models[i].Solid = scene.solids.back()->solid;
        scene.placements[i] = eMathIdentityMatrix;
        scene.placements[i][3][0] = static_cast<float>(i % 50) * 4.0f;
        scene.placements[i][3][1] = static_cast<float>(i / 50) * 4.0f;
    }
    scene.view = eGetView(EVIEW_PLAYER1);
    scene.view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
    // Planes that hold most of the scene: x below 180 of 200.
    for (bVector4 &plane : scene.view->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, 1000.0f);
    scene.view->PlatInfo->ClippingPlanes[1] = bVector4(-1, 0, 0, 180.0f);
    HostGXSetBackend(&HostGXNullBackend());
    return scene;
}

void DrawFrame(Scene &scene)
{
    for (int i = 0; i < kSolids; ++i)
        scene.view->Render(&scene.models[i], &scene.placements[i], nullptr, 0, nullptr);
    eFlushTextureBucketList();
    eSwapFrameMallocBuffers();
}

bool IsVertexData(const std::string &call)
{
    for (const char *prefix : {"GXPosition", "GXNormal", "GXColor1", "GXColor3", "GXColor4", "GXTexCoord", "GXBegin",
                               "GXEnd", "GXMatrixIndex"})
        if (call.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void BM_DrawSolids(benchmark::State &state)
{
    Scene &scene = TheScene();
    HostGXLogEnable(true);
    HostGXLogClear();
    const u32 draws0 = HostGXNullBackend().counts.draws;
    DrawFrame(scene);
    const u32 draws = HostGXNullBackend().counts.draws - draws0;
    int stateCalls = 0;
    for (const std::string &call : HostGXLogCalls())
        stateCalls += IsVertexData(call) ? 0 : 1;
    HostGXLogEnable(false);
    HostGXLogClear();

    for (auto _ : state)
        DrawFrame(scene);
    state.SetItemsProcessed(state.iterations() * kSolids);
    state.counters["draws_per_solid"] = double(draws) / kSolids;
    state.counters["gx_state_calls_per_solid"] = double(stateCalls) / kSolids;
    state.counters["ns_per_solid"] = benchmark::Counter(double(state.iterations()) * kSolids,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_draw"] = benchmark::Counter(double(state.iterations()) * draws,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawSolids)->Unit(benchmark::kMillisecond);

void BM_BoxFrustumTest(benchmark::State &state)
{
    Scene &scene = TheScene();
    const bVector3 min(-1, -1, -1), max(1, 1, 1);
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.view->GetVisibleStateSB(&min, &max, &scene.placements[i]));
        i = (i + 1) % kSolids;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxFrustumTest);
} // namespace

BENCHMARK_MAIN();
