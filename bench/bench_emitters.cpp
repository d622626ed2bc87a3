// The emitter system's per-frame cost with the particle pool full, and particle drawing per quad
// through the null back end; both beside the 16.7 ms of a 60 Hz frame.
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "render/particles.h"
#include "support/emitter_writer.h"
#include "support/vault_writer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Fills the global emitter system once for both benchmarks. The constructor builds an attribute
// database in memory, loads it, sets up the player's camera and then creates groups until the pool
// is full, so the state it leaves lives in gEmitterSystem and eViews rather than in its own
// members.
struct Effects
{
    Effects()
    {
        testsupport::VaultSchema schema;
        testsupport::AddEmitterClasses(schema);
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("emittergroup").ExportClass("emitterdata");
        db.Collection("emitterdata", "smoke")
            .Set("NumParticles", 20000.0f)
            .Set("Life", 60.0f)
            .Set("Drag", 0.1f)
            .Set("VelocityStart", testsupport::Vec4(0, 0, 1, 0))
            .Set("VelocityDelta", testsupport::Vec4(1, 1, 1, 0))
            .Set("Color1", 0xFFFFFFFFu)
            .Set("Color2", 0xC0C0C0C0u)
            .Set("Color3", 0x80808080u)
            .Set("Color4", 0x40404040u)
            .Set("Size", testsupport::Vec4(1, 2, 3, 4))
            .Set("RelativeAngle", testsupport::Vec4(0, 90, 180, 270))
            .Set("KeyPositions", testsupport::Vec4(0, 1, 2, 3))
            .Set("Texture", testsupport::ParticleTexture(bStringHash("FX_SMK01_BLEND"), 11));
        // The same collection is listed eight times, so one "fx" group refers to eight "smoke"
        // emitters.
        std::vector<testsupport::AttribValue> emitters(8, testsupport::AttribValue::Ref("emitterdata", "smoke"));
        db.Collection("emittergroup", "fx").SetArray("Emitters", emitters).Set("FarClip", 1e6f);
        pack = testsupport::BuildVaultPack(schema, {db});
        loader = std::make_unique<testsupport::PackLoader>(pack);
        loader->Load("db");
        EmitterSystem::Init();
        eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
        *Player1Camera.GetPosition() = bVector3(0, 0, 0);
        *Player1Camera.GetDirection() = bVector3(1, 0, 0);
        gEmitterSystem.UpdateInterestPoints();
        bMatrix4 m;
        bIdentity(&m);
        // Row 3 is the translation: the groups sit 10 units along x, straight ahead of the camera
        // at the origin.
        m[3] = bVector4(10, 0, 0, 1);
        // Ends at a full pool, at 100 groups or at the first group refused, so the pool can end up
        // less than full; the "particles" counter shows the count reached.
        while (gEmitterSystem.NumParticles() < kMaxParticles && gEmitterSystem.NumGroups() < 100)
        {
            EmitterGroup *g = gEmitterSystem.CreateEmitterGroup(Attrib::StringToKey("fx"), WORLD_EFFECT);
            if (!g)
                break;
            g->SetLocalWorld(&m);
            g->Update(1.0f / 60.0f);
        }
    }
    // Declared before loader, so it is destroyed after the loader that was built from it.
    std::vector<uint8_t> pack;
    std::unique_ptr<testsupport::PackLoader> loader;
};

// Built on the first call and kept until exit, so repeated runs of a benchmark reuse one filled
// pool.
Effects &Shared()
{
    static Effects effects;
    return effects;
}

void BM_UpdateParticlesPoolFull(benchmark::State &state)
{
    // Called before the timed loop, which keeps the fill out of the measurement.
    Shared();
    int particles = gEmitterSystem.NumParticles();
    for (auto _ : state)
        gEmitterSystem.UpdateParticles(1.0f / 600.0f); // one 1/1024 s tick: nothing dies
    state.counters["particles"] = particles;
    state.SetItemsProcessed(state.iterations() * particles);
}
BENCHMARK(BM_UpdateParticlesPoolFull);

void BM_DrawParticleQuadsNullBackEnd(benchmark::State &state)
{
    // Needed here for the view's camera; the quads come from the local particle below, not from
    // the pool.
    Shared();
    eView *view = &eViews[EVIEW_PLAYER1];
    EmitterParticle p{};
    p.mSize = 1.0f;
    p.mColour = 0xFFFFFFFFu;
    p.mUVEnd = 0xFFFFFFFFu;
    constexpr int kQuads = kMaxParticles;
    for (auto _ : state)
    {
        // Begin and end run once per iteration, so their cost is spread over the kMaxParticles
        // quads in the per-item figure.
        afxBeginBillboardedParticles(view);
        for (int i = 0; i < kQuads; ++i)
        {
            p.mPosX = static_cast<float>(i);
            PlatAddParticle(p, UMath::Vector3{}, UMath::Vector3{}, 0, nullptr, nullptr);
        }
        PlatEndParticleRender();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_DrawParticleQuadsNullBackEnd);
} // namespace

BENCHMARK_MAIN();
