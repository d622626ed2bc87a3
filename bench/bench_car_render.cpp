// The CPU cost of CarRenderInfo::Render on the null back end (no GPU time counted): 20 cars in the
// first player's view, from 6 to 120 metres away, each with a body of six parts, four wheels and
// two brakes on single-strip solids; every fourth car is a police car whose loose trunk and hood
// swing on their springs. One iteration is a whole frame: for every car the level of detail, the
// box and inside tests, the part culler, the ambient and projected shadows (ground queries, hull,
// strips), the part-damage animation and the part submission into the texture buckets, then the
// flush. Reported per car beside the 16.7-ms frame at 60 Hz.
#include "base/string_hash.h"
#include "camera/camera.h"
#include "cars/car_render_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "host/gx_backend.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/render_maths.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kCars = 20;
constexpr double kFrameNs = 16.7e6;
const int kParts[] = {CARSLOTID_BASE,  CARSLOTID_BODY,  CARSLOTID_HOOD,        CARSLOTID_FRONT_WINDOW,
                      CARSLOTID_INTERIOR, CARSLOTID_LEFT_SIDE_MIRROR, CARSLOTID_FRONT_WHEEL, CARSLOTID_REAR_WHEEL,
                      CARSLOTID_FRONT_BRAKE, CARSLOTID_REAR_BRAKE, CARSLOTID_DAMAGE_TRUNK, CARSLOTID_DAMAGE_HOOD};

MeshSolidDesc PartSolid(TextureInfo *texture, uint32_t hash)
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
    MeshStripDesc strip;
    strip.numVerts = 4;
    for (uint8_t v = 0; v < 4; ++v)
        strip.data.insert(strip.data.end(), {v, v, v, v});
    d.strips.push_back(strip);
    return d;
}

struct Scene
{
    std::unique_ptr<LoadedChunks> pack;
    std::vector<std::unique_ptr<MeshSolid>> solids;
    std::vector<eModel> models;
    std::vector<RideInfo> rides;
    std::vector<CarRenderInfo *> cars; // kept to the end of the program: their models are the scene's
    std::vector<bVector3> positions;
    eView *view = nullptr;
};

Scene &TheScene()
{
    static Scene &scene = *new Scene;
    if (scene.view)
        return scene;
    eMathInit();
    eInitTextures();
    InitSlotPoolsEx();
    InitCarRender();
    InitVehicleDamage();
    eAllocateFrameMallocBuffers(1 << 20);
    WorldTimeElapsed = 1.0f; // world time runs: loose parts swing
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    TexturePackDesc pack;
    pack.name = "BENCHCAR";
    pack.filename = "BENCHCAR.BIN";
    pack.textures.push_back(SolidTexture("CARTEX", 8, 8, 16, 24));
    pack.textures.push_back(SolidTexture("CARSHADOW", 8, 0, 0, 0));
    pack.textures.push_back(SolidTexture("SHADOWRAMP", 8, 0, 0, 0));
    scene.pack = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
    TextureInfo *t = GetTextureInfo(bStringHash("CARTEX"), 1, 0);
    const int numParts = static_cast<int>(sizeof(kParts) / sizeof(kParts[0]));
    scene.models.resize(numParts * CARPART_LOD_NUM);
    for (int i = 0; i < numParts * CARPART_LOD_NUM; ++i)
    {
        scene.solids.push_back(std::make_unique<MeshSolid>(PartSolid(t, 0x20000u + i)));
        scene.models[i].Solid = scene.solids.back()->solid;
        scene.models[i].NameHash = 0x20000u + i;
    }
    scene.rides.resize(kCars);
    for (int c = 0; c < kCars; ++c)
    {
        RideInfo &ride = scene.rides[c];
        const bool cop = c % 4 == 3;
        ride.Init(cop ? CARTYPE_COPMIDSIZE : CARTYPE_RACER00, cop ? CarRenderUsage_AICop : CarRenderUsage_AIRacer, 0, 0);
        ride.mMinLodLevel = CARPART_LOD_A;
        ride.mMaxLodLevel = CARPART_LOD_E;
        ride.mMaxTireLodLevel = ride.mMaxBrakeLodLevel = CARPART_LOD_C;
        for (int p = 0; p < numParts; ++p)
            ride.EnablePart(kParts[p]);
        CarRenderInfo *car = new CarRenderInfo(&ride);
        for (int p = 0; p < numParts; ++p)
            for (int lod = 0; lod < CARPART_LOD_NUM; ++lod)
                car->mCarPartModels[kParts[p]][lod].SetModel(&scene.models[p * CARPART_LOD_NUM + lod]);
        car->AABBMin = bVector3(-2, -1, 0);
        car->AABBMax = bVector3(2, 1, 1.4f);
        car->Init();
        if (auto *damage = static_cast<VehiclePartDamageBehaviour *>(car->mDamageBehaviour))
        {
            // Loose trunk and hood without swapping parts (the scene's models stay in place).
            damage->GetPart(CARSLOTID_DAMAGE_TRUNK)->mDamageLevel = 1;
            damage->GetPart(CARSLOTID_DAMAGE_HOOD)->mDamageLevel = 1;
            car->mAcceleration = bVector3(-30.0f, 0, 0);
            car->SetDeltaTime(1.0f / 60.0f);
        }
        scene.cars.push_back(car);
        scene.positions.push_back(bVector3(6.0f + 6.0f * static_cast<float>(c), static_cast<float>(c % 3) - 1.0f, 0));
    }
    scene.view = eGetView(EVIEW_PLAYER1);
    scene.view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
    for (bVector4 &plane : scene.view->PlatInfo->ClippingPlanes)
        plane = bVector4(0, 0, 0, 1000.0f);
    scene.view->pCamera = &Player1Camera;
    scene.view->H = 320.0f;
    *Player1Camera.GetPosition() = bVector3(0, 0, 1.2f);
    HostGXSetBackend(&HostGXNullBackend());
    return scene;
}

int DrawFrame(Scene &scene)
{
    int drawn = 0;
    for (int c = 0; c < kCars; ++c)
    {
        bMatrix4 body = eMathIdentityMatrix;
        bMatrix4 tires[4], brakes[4];
        for (int i = 0; i < 4; ++i)
        {
            tires[i] = brakes[i] = eMathIdentityMatrix;
            tires[i].v3 = brakes[i].v3 = bVector4(i < 2 ? 1.3f : -1.3f, i == 0 || i == 3 ? 0.8f : -0.8f, 0.3f, 1.0f);
        }
        drawn += scene.cars[c]->Render(scene.view, &scene.positions[c], &body, tires, brakes, nullptr, 0, 0, 0, 1.0f,
                                       CARPART_LOD_A, CARPART_LOD_A);
    }
    eFlushTextureBucketList();
    eSwapFrameMallocBuffers();
    return drawn;
}

void BM_RenderCars(benchmark::State &state)
{
    Scene &scene = TheScene();
    const int drawn = DrawFrame(scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawFrame(scene));
    state.SetItemsProcessed(state.iterations() * kCars);
    state.counters["cars_drawn"] = drawn;
    state.counters["shadows"] = scene.cars[0]->ShadowTexture != nullptr && scene.cars[0]->ShadowRampTexture != nullptr;
    state.counters["ns_per_car"] =
        benchmark::Counter(static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["frame_ns"] = kFrameNs; // the 60-Hz frame, beside the frame time above
}
BENCHMARK(BM_RenderCars);
} // namespace

BENCHMARK_MAIN();
