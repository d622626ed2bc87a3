// The cost of the whole physics step on the ground patch of the tests (a 40 m square of 128
// faces, an ice ramp and two walls): SimpleRigidBody::Update then RigidBody::Update, with the
// step's collision records drained, for 16 and 64 awake boxes resting on the ground side by side
// (30 cm apart, so that every neighbour pair reaches the primitive test; packed closer, 64 boxes
// touching each other post more records in one step than the event buffer holds), and for 96
// simple bodies
// flying among 16 of them. "per_body" is the cost per body per step. Then the body-pair pass
// alone: the sweep over the grid ("PairSweep") beside the yardstick of testing every pair
// ("PairAllPairs"); and the world queries one body makes: a segment hit over 10 m and 200 m,
// and the barrier, triangle and object lists of one collider of radius 3 m.
#include "main/event_queue.h"
#include "physics/rb_grid.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/simple_rigid_body.h"
#include "world/wcollision_assets.h"
#include "world/wcollision_mgr.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr float kDt = 1.0f / 60.0f;

// A simulation with the ground patch loaded and boxes resting on it.
class Patch
{
  public:
    Patch(int bodies, int simpleBodies)
    {
        mWorld.sim.Init();
        EventManager::Init();
        mScenery = std::make_unique<rbtest::LoadedWorld>(mPatch.world, mPatch.pack);
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = {-5.0f, 0.0f, 15.0f, 1.0f};
        WCollisionAssets::Get().CreateObject({1.0f, 1.0f, 1.0f}, m, false); // one box object nearby
        for (int i = 0; i < bodies; ++i)
        {
            rbtest::BodyStart start;
            // Rows of 8 boxes 1.3 m apart, 0.5 m high, resting on the ground: neighbours reach
            // each other's primitive tests without touching.
            start.position = {-8.0f + 1.3f * static_cast<float>(i % 8), 0.25f, -8.0f + 1.3f * static_cast<float>(i / 8)};
            start.dimension = {0.5f, 0.25f, 0.5f};
            start.mass = 50.0f;
            start.moment = {5.0f, 8.0f, 5.0f};
            RigidBody *body = mWorld.Make("crate", start);
            body->ResolveForce({0.0f, 0.0f, 0.0f});
            mBodies.push_back(body);
        }
        for (int i = 0; i < simpleBodies; ++i)
        {
            auto *owner = new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "crate"), 0,
                                                             SIMABLE_SMACKABLE);
            const UMath::Vector3 position = {-10.0f + 0.25f * static_cast<float>(i), 1.0f,
                                             -8.0f + 0.2f * static_cast<float>(i % 16)};
            const UMath::Vector3 velocity = {0.5f, 0.0f, 0.25f};
            const UMath::Vector3 spin = {0.0f, 1.0f, 0.0f};
            RBSimpleParams params(position, velocity, spin, UMath::Matrix4::kIdentity, 0.3f, 5.0f);
            auto *body = static_cast<SimpleRigidBody *>(
                owner->LoadBehavior(rbtest::RigidBodyMechanic(), UCrc32("SimpleRigidBody"), params));
            body->ModifyFlags(0, SimpleRigidBody::LinearMotion | SimpleRigidBody::ApplyBasicPhysics |
                                     SimpleRigidBody::AngularMotion | SimpleRigidBody::OBBCollideWith_RB |
                                     SimpleRigidBody::OBBCollideWith_SRB);
        }
        // Settle onto the ground.
        for (int i = 0; i < 120; ++i)
            Step();
    }
    ~Patch()
    {
        EventManager::RunEvents();
        mWorld.sim.Shutdown();
        mScenery.reset();
    }

    static void Step()
    {
        SimpleRigidBody::Update(kDt, nullptr);
        RigidBody::Update(kDt);
        const double queued = static_cast<double>(EventManager::gCreationPoint - EventManager::gDeletionPoint);
        if (queued > sMostQueued)
            sMostQueued = queued;
        EventManager::RunEvents();
    }
    // Event-buffer bytes of the busiest step so far.
    static double sMostQueued;
    const std::vector<RigidBody *> &Bodies() const { return mBodies; }

  private:
    rbtest::RigidBodyWorld mWorld{
        {rbtest::Specs("default"), rbtest::Specs("crate")
                                       .Gravity(-9.81f)
                                       .Friction({1.0f, 0.7f}, {0.6f, 0.4f}, {0.8f, 0.5f})
                                       .Elasticity({0.1f, 0.1f, 0.1f, 0.0f}, {0.3f, 0.3f, 0.3f, 0.0f},
                                                   {0.2f, 0.2f, 0.2f, 0.0f})
                                       .MomentScale({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f},
                                                    {1.0f, 1.0f, 1.0f, 1.0f})},
        {{"crate", "crate"}}};
    rbtest::Scenery mPatch = rbtest::GroundPatch();
    std::unique_ptr<rbtest::LoadedWorld> mScenery;
    std::vector<RigidBody *> mBodies;
};

double Patch::sMostQueued = 0.0;

void PerBody(benchmark::State &state, int bodies)
{
    state.counters["per_body"] = benchmark::Counter(
        static_cast<double>(bodies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PerQuery(benchmark::State &state)
{
    state.counters["per_query"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsStep(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    Patch patch(count, 0);
    Patch::sMostQueued = 0.0;
    for (auto _ : state)
        Patch::Step();
    PerBody(state, count);
    state.counters["event_bytes"] = Patch::sMostQueued;
}
BENCHMARK(BM_PhysicsStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_SimpleBodies(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    Patch patch(16, count);
    for (auto _ : state)
        SimpleRigidBody::Update(kDt, nullptr);
    PerBody(state, count);
}
BENCHMARK(BM_SimpleBodies)->Arg(96)->Unit(benchmark::kMicrosecond);

// The pair pass alone: the grid's upkeep and the sweep, or every pair, each pair through the
// same pair test.
template <bool kSweep> void BM_Pairs(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    Patch patch(count, 0);
    const std::vector<RigidBody *> &bodies = patch.Bodies();
    for (auto _ : state)
    {
        if (kSweep)
        {
            int sweepX = 0, sweepZ = 0;
            for (RigidBody *body : bodies)
                body->UpdateGrid(sweepX, sweepZ);
            RBGrid::Resort();
            RBGrid::Sweep(sweepX, sweepZ, [](RigidBody &a, RigidBody &b) { RigidBody::OnObjectOverlap(a, b, kDt); });
        }
        else
        {
            for (size_t i = 0; i < bodies.size(); ++i)
                for (size_t j = i + 1; j < bodies.size(); ++j)
                    RigidBody::OnObjectOverlap(*bodies[i], *bodies[j], kDt);
        }
    }
    EventManager::RunEvents();
    PerBody(state, count);
}
BENCHMARK_TEMPLATE(BM_Pairs, true)->Name("PairSweep")->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Pairs, false)->Name("PairAllPairs")->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// Points over the patch, fixed from run to run.
UMath::Vector3 Point(int i)
{
    const unsigned int k = static_cast<unsigned int>(i) * 2654435761u;
    return {-18.0f + static_cast<float>(k % 3600u) * 0.01f, 1.0f, -18.0f + static_cast<float>((k / 3600u) % 3600u) * 0.01f};
}

// From 1 m above a point, forward and 2 m down, against faces and barriers.
void BM_CheckHitWorld(benchmark::State &state)
{
    const float length = static_cast<float>(state.range(0));
    Patch patch(0, 0);
    WCollisionMgr mgr;
    int i = 0, hits = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 p = Point(i++);
        UMath::Vector4 seg[2] = {{p.x, 1.0f, p.z, 1.0f}, {p.x + length * 0.6f, -1.0f, p.z + length * 0.8f, 1.0f}};
        WCollisionMgr::WorldCollisionInfo info;
        hits += mgr.CheckHitWorld(seg, info, WCollisionMgr::kHit_Faces | WCollisionMgr::kHit_Barriers) ? 1 : 0;
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    PerQuery(state);
}
BENCHMARK(BM_CheckHitWorld)->Arg(10)->Arg(200);

// The lists of one collider of radius 3 m, gathered afresh near the two-sided wall.
template <int kList> void BM_ColliderList(benchmark::State &state)
{
    Patch patch(0, 0);
    WCollisionMgr mgr;
    int i = 0;
    double entries = 0;
    for (auto _ : state)
    {
        const UMath::Vector3 q = Point(i++);
        const UMath::Vector3 p = {10.0f + q.x * 0.1f, 1.0f, q.z * 0.5f};
        WCollisionInstanceCacheList instances;
        if (kList != 2)
            mgr.GetInstanceList(instances, p, 3.0f, false);
        if (kList == 0)
        {
            WCollisionBarrierList barriers;
            mgr.GetBarrierList(barriers, instances, p, 3.0f);
            entries += barriers.size();
        }
        else if (kList == 1)
        {
            WCollisionTriList tris;
            mgr.GetTriList(instances, p, 3.0f, tris);
            entries += tris.size_total();
        }
        else
        {
            WCollisionObjectList objects;
            mgr.GetObjectList(objects, {-5.0f + q.x * 0.1f, 1.0f, 14.0f}, 3.0f);
            entries += objects.size();
        }
    }
    state.counters["entries"] = entries / static_cast<double>(state.iterations());
    PerQuery(state);
}
BENCHMARK_TEMPLATE(BM_ColliderList, 0)->Name("BarrierList");
BENCHMARK_TEMPLATE(BM_ColliderList, 1)->Name("TriList");
BENCHMARK_TEMPLATE(BM_ColliderList, 2)->Name("ObjectList");
} // namespace

BENCHMARK_MAIN();
