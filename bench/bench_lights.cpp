// The CPU cost of lighting on the null back end (no GPU time counted): one car strip of 1,024
// vertices, each with its own colour entry, lit by epCalculateLocalDirectionalPOS16, reported per
// vertex; and the frame's 50-flare pool drawn by eRenderLightFlare with a two-set headlight flare,
// reported per flare and as the share of a 16.7-ms frame that the whole pool takes.
#include "base/string_hash.h"
#include "camera/camera.h"
#include "host/gx_backend.h"
#include "render/eview.h"
#include "render/lights.h"
#include "render/lights_plat.h"
#include "render/local_lighting.h"
#include "render/mesh_buckets.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/render_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kVertices = 1024;
constexpr double kFrameNs = 16.7e6;

// The material points at plat in the same object, so a copied Strip would still use the original's
// plat.
struct Strip
{
    std::vector<unsigned short> positions; // big-endian s16, 11 fraction bits
    std::vector<int> normals;              // s8, 6 fraction bits
    std::vector<unsigned char> indices;    // two-byte position, normal and colour indices
    std::vector<unsigned int> colours0, colours1;
    eLightMaterialPlatInfo plat{};
    eLightMaterial material{};
    eDynamicLightContext context{};
};

// Builds the strip on the first call and returns the same one afterwards. The library may call a
// benchmark function several times while it settles the iteration count, and non-empty positions
// mark the work as done.
Strip &TheStrip()
{
    static Strip &s = *new Strip; // kept to the end of the program
    if (!s.positions.empty())
        return s;
    for (int i = 0; i < kVertices; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Gives 0 to 63 in the high byte, which stays positive as an s16. With 11 fraction
            // bits that is 0 to 7.875 in steps of 0.125: i = 1, c = 2 gives 33, stored as 8448, or
            // 4.125.
            const uint16_t v = static_cast<uint16_t>(((i * 7 + c * 13) % 64) << 8);
            unsigned short be;
            // The high byte is placed first by hand, so memory holds big-endian data whatever the
            // host's byte order.
            const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
            std::memcpy(&be, bytes, 2);
            s.positions.push_back(be);
        }
        // With 6 fraction bits, 64 stands for 1.0: i = 16 gives 16, 32, 48, or 0.25, 0.5, 0.75.
        // The normals aren't of unit length. The fourth byte pads each one to a whole int.
        const unsigned char n[4] = {static_cast<unsigned char>(i % 64), static_cast<unsigned char>(32),
                                    static_cast<unsigned char>(64 - i % 64), 0};
        int word;
        std::memcpy(&word, n, 4);
        s.normals.push_back(word);
        // The same index is written three times, high byte first, making six bytes a vertex: i =
        // 300 gives 0x01, 0x2C each time. No two vertices share an entry.
        for (int k = 0; k < 3; ++k)
        {
            s.indices.push_back(static_cast<unsigned char>(i >> 8));
            s.indices.push_back(static_cast<unsigned char>(i));
        }
    }
    s.colours0.assign(kVertices, 0);
    s.colours1.assign(kVertices, 0);
    s.plat.DiffuseMinR = s.plat.DiffuseMinG = s.plat.DiffuseMinB = 0.3f;
    s.plat.DiffuseRngR = s.plat.DiffuseRngG = s.plat.DiffuseRngB = 0.5f;
    s.plat.DiffuseMinA = 0.5f;
    s.plat.SpecularMinR = s.plat.SpecularMinG = s.plat.SpecularMinB = 0.8f;
    s.plat.SpecularPower = 8.0f;
    s.plat.SpecularPowerBias = -7.0f * 1065353216.0f;
    s.plat.EnvmapPower = 2.0f;
    s.material.PlatInfo = &s.plat;
    elSetupLights(&s.context, &ShaperLightsCarsInGame, nullptr, nullptr, nullptr, nullptr);
    s.context.LocalEyePosition = bVector4(0.0f, 2.0f, 2.0f, 1.0f);
    return s;
}

void BM_LightCarStripPerVertex(benchmark::State &state)
{
    Strip &s = TheStrip();
    for (auto _ : state)
    {
        // Each pass starts from the same zeroed colours. The clearing, 4 bytes a vertex, is inside
        // the timed loop and so is part of the reported cost.
        std::memset(s.colours0.data(), 0, s.colours0.size() * 4);
        epCalculateLocalDirectionalPOS16(s.colours0.data(), s.colours1.data(), kVertices, s.positions.data(),
                                         s.normals.data(), s.indices.data(), VTXDESC_POS16_NRM16_COL16, kVertices,
                                         &s.material, &s.context);
        benchmark::DoNotOptimize(s.colours1.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    // The inverted rate is in seconds, which the console prints with a suffix: 1,000 passes of
    // 1,024 vertices in 20.48 ms come out as 20n.
    state.counters["ns_per_vertex"] = benchmark::Counter(double(state.iterations()) * kVertices,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LightCarStripPerVertex);

// The view keeps a pointer to this camera, so the scene has to stay in place for as long as the
// view is used.
struct FlareScene
{
    std::unique_ptr<LoadedChunks> pack;
    Camera camera;
    eView *view = nullptr;
};

// Builds the scene once; a non-null view marks it as built. The texture pack is loaded before its
// texture is looked up by name hash, and it is held in the scene so that it stays loaded.
FlareScene &TheFlares()
{
    static FlareScene &scene = *new FlareScene; // kept to the end of the program
    if (scene.view)
        return scene;
    eMathInit();
    eInitTextures();
    InitSlotPoolsEx();
    TexturePackDesc pack;
    pack.name = "BENCHFLARE";
    pack.filename = "BENCHFLARE.BIN";
    pack.textures = {SolidTexture("FLARE", 8, 31, 31, 31)};
    scene.pack = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
    TextureInfo *texture = GetTextureInfo(bStringHash("FLARE"), 1, 0);
    // All the slots share the one texture, so whichever slot a flare type uses is filled.
    for (TextureInfo *&t : eLightFlareTextureInfos)
        t = texture;
    scene.view = eGetView(EVIEW_PLAYER1);
    scene.view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
    // With a zero normal, the plane sum is 1000 for any point, so a flare's position has no effect
    // on it.
    for (bVector4 &plane : scene.view->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, 1000.0f);
    scene.view->H = 100.0f;
    // The eye is at the origin, facing along +x with z up, towards where the benchmark places its
    // flares.
    eCreateLookAtMatrix(&scene.camera.CurrentKey.Matrix, bVector3(0, 0, 0), bVector3(1, 0, 0), bVector3(0, 0, 1));
    scene.camera.CurrentKey.Position = bVector3(0.0f, 0.0f, 0.0f);
    scene.view->pCamera = &scene.camera;
    HostGXSetBackend(&HostGXNullBackend());
    vsVtxAttrFmt(0);
    return scene;
}

void BM_RenderLightFlarePerFlare(benchmark::State &state)
{
    FlareScene &scene = TheFlares();
    eLightFlare flares[kNumPoolLightFlares] = {};
    for (int i = 0; i < kNumPoolLightFlares; ++i)
    {
        flares[i].Type = ELF_CAR_HEADLIGHT;
        flares[i].Flags = ELF_UNI_DIRECTIONAL;
        // Spreads the pool ahead of the camera, from x = 40 in steps of 1 and with y cycling from
        // -3 to 3; the flares point back along -x, towards the eye.
        flares[i].PositionX = 40.0f + static_cast<float>(i);
        flares[i].PositionY = static_cast<float>(i % 7) - 3.0f;
        flares[i].ReflectPosZ = 999.0f;
        flares[i].DirectionX = -1.0f;
    }
    // One untimed pass counts the draws. The back end's counter keeps running, so the difference
    // is taken: 100 more draws over 50 flares would report 2.
    const u32 draws0 = HostGXNullBackend().counts.draws;
    for (eLightFlare &f : flares)
        eRenderLightFlare(scene.view, &f, &eMathIdentityMatrix, 1.0f, REF_NONE, FLARE_CAT_P1, 0.0f, 0, 1.0f);
    const u32 draws = HostGXNullBackend().counts.draws - draws0;
    // One iteration draws the whole pool, so the per-flare figures multiply the iterations by the
    // pool size, while pool_per_frame uses them as they are.
    for (auto _ : state)
        for (eLightFlare &f : flares)
            benchmark::DoNotOptimize(
                eRenderLightFlare(scene.view, &f, &eMathIdentityMatrix, 1.0f, REF_NONE, FLARE_CAT_P1, 0.0f, 0, 1.0f));
    state.SetItemsProcessed(state.iterations() * kNumPoolLightFlares);
    state.counters["quads_per_flare"] = double(draws) / kNumPoolLightFlares;
    state.counters["ns_per_flare"] = benchmark::Counter(double(state.iterations()) * kNumPoolLightFlares,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The whole pool's time per frame, beside the 16.7-ms frame.
    state.counters["pool_per_frame"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A constant set beside pool_per_frame for comparison; the share isn't computed here. A pool
    // time shown as 100u is 0.1 ms of 16.7, about 0.6%.
    state.counters["frame_ms"] = kFrameNs * 1e-6;
}
BENCHMARK(BM_RenderLightFlarePerFlare);
} // namespace

BENCHMARK_MAIN();
