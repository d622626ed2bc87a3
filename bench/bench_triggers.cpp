// The cost per body per step of the trigger manager's update: 64 rigid and 96 simple bodies among
// 500 sphere and box triggers on a test world of 400 m x 400 m (10 m cells, a node in each).
// Yardstick "EveryTrigger": the same bodies tested against every trigger with the same overlap
// tests, without the grid.
#include "base/chunk.h"
#include "base/umath.h"
#include "main/event.h"
#include "sim/sim_fakes.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"
#include "world/wcollision_assets.h"
#include "world/wgrid.h"
#include "world/wtrigger.h"
#include "world/wtrigger_manager.h"
#include "world/wworld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr float kSide = 400.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRigid = 64;
constexpr int kSimple = 96;
constexpr int kTriggers = 500;

// A stand-still body: its position and velocity are set once and no step changes them, so each
// update meets the same bodies in the same places. The velocity still matters to the overlap
// tests, which are given the time step as well.
class Body : public UTL::COM::Object, public simtest::FakeISimable, public simtest::FakeIRigidBody
{
  public:
    Body(bool simple, const UMath::Vector3 &pos, const UMath::Vector3 &vel)
        : UTL::COM::Object(2), FakeISimable(this), FakeIRigidBody(this), mSimple(simple), mPos(pos), mVel(vel)
    {
    }
    ISimable *GetOwner() const override { return const_cast<Body *>(this); }
    bool IsSimple() const override { return mSimple; }
    float GetRadius() const override { return mSimple ? 0.5f : 2.5f; }
    const UMath::Vector3 &GetPosition() const override { return mPos; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mVel; }
    float GetSpeed() const override { return std::sqrt(mVel.x * mVel.x + mVel.y * mVel.y + mVel.z * mVel.z); }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = UMath::Matrix4::kIdentity; }
    UMath::Vector3 GetDimension() const override { return {1.0f, 0.7f, 2.3f}; }
    // The same activation flag is set on each trigger of the test world, so the flag test rejects
    // no pair and the full overlap cost is measured.
    unsigned int GetTriggerFlags() const override { return kTriggerFlag_VehicleActivated; }
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    bool IsOwnedByPlayer() const override { return false; }

    bool mSimple;
    UMath::Vector3 mPos;
    UMath::Vector3 mVel;
};

// A fixed pseudo-random sequence in [0, 1).
float Next(uint32_t &seed)
{
    // The multiplication wraps at 32 bits by design. Dropping the low 8 bits leaves 24, which a
    // float holds exactly, so the largest result is 16777215 / 16777216. Converting all 32 bits
    // could round up to 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
}

class TestWorld
{
  public:
    TestWorld()
    {
        WorldDesc world(0, 0, 10.0f, 40, 40);
        // 40 x 40 = 1,600 cells, so the loop's limit has to follow the grid size given above.
        for (uint32_t cell = 0; cell < 1600; ++cell)
            world.File(cell, 3, 1000 + cell);
        WWorld::Init();
        mWorld = std::make_unique<UBlock>(world.Chunk());
        // The loader is handed the block's own memory, which is why mWorld is kept as a member and
        // not as a local of the constructor.
        bChunkLoader::FindLoader(0x3B800)->GetLoaderFunction()(reinterpret_cast<bChunk *>(mWorld->Data()));
        mList.fNumEvents = 0;
        uint32_t seed = 7;
        for (int i = 0; i < kTriggers; ++i)
        {
            UMath::Matrix4 m = UMath::Matrix4::kIdentity;
            // Braced initialisers are evaluated from left to right, so x draws before z and the
            // layout is the same with every compiler.
            m.v3 = {Next(seed) * kSide, 1.0f, Next(seed) * kSide, 1.0f};
            unsigned int flags = kTriggerFlag_Enabled | kTriggerFlag_VehicleActivated | kTriggerFlag_UnManaged;
            WTrigger *t = new WTrigger(m, {2.0f, 1.0f, 2.0f}, &mList, flags);
            // Odd indices get the second shape, which splits the 500 triggers into 250 of each.
            if (i % 2)
                t->SetShape(2);
            t->UpdatePos({m.v3.x, m.v3.y, m.v3.z}, t->GridID());
            mTriggers.push_back(t);
        }
        for (int i = 0; i < kRigid + kSimple; ++i)
        {
            UMath::Vector3 pos = {Next(seed) * kSide, 1.0f, Next(seed) * kSide};
            UMath::Vector3 vel = {Next(seed) * 40.0f - 20.0f, 0.0f, Next(seed) * 40.0f - 20.0f};
            // Bodies 0 to 63 are rigid and 64 to 159 simple.
            mBodies.push_back(std::make_unique<Body>(i >= kRigid, pos, vel));
        }
    }

    BRISQ::EventList mList{};
    std::unique_ptr<UBlock> mWorld;
    std::vector<WTrigger *> mTriggers;
    std::vector<std::unique_ptr<Body>> mBodies;
};

TestWorld &World()
{
    static TestWorld world;
    return world;
}

void BM_TriggerUpdate(benchmark::State &state)
{
    // Called for its effect alone: the first call builds the world, outside the timed loop. Update
    // takes nothing but the time step.
    World();
    for (auto _ : state)
        WTriggerManager::Get().Update(kDt);
    // Inverting the rate gives elapsed time / (iterations x 160): 1,000 iterations in 0.16 s
    // report 1 microsecond per body.
    state.counters["s_per_body_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kRigid + kSimple),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TriggerUpdate);

void BM_EveryTrigger(benchmark::State &state)
{
    TestWorld &world = World();
    WTriggerManager &manager = WTriggerManager::Get();
    for (auto _ : state)
    {
        int hits = 0;
        // 160 bodies x 500 triggers make 80,000 pairs per iteration. Hits are only counted, and
        // the test is picked by the kind of body.
        for (const auto &body : world.mBodies)
            for (const WTrigger *t : world.mTriggers)
                if ((t->Flags() & body->GetTriggerFlags()) != 0 &&
                    (body->IsSimple() ? manager.CheckCollideSRB(body.get(), t, kDt)
                                      : manager.CheckCollideRB(body.get(), t, kDt)))
                    ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["s_per_body_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kRigid + kSimple),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryTrigger);
} // namespace

BENCHMARK_MAIN();
