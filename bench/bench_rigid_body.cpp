// The cost of one rigid-body step (RigidBody::Update) with 1, 16 and 64 awake bodies in free
// flight: gravity, linear and angular drag, a spin, and no world or body contacts. The time column
// is the whole step; "per_body" is the step's cost per body.
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BM_RigidBodyUpdate(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    rbtest::RigidBodyWorld world(
        {rbtest::Specs("default"), rbtest::Specs("air")
                                       .Gravity(-9.81f)
                                       .Drag({0.3f, 0.5f, 0.2f, 0.0f}, {0.8f, 0.4f, 0.6f, 0.0f})
                                       .CG({0.1f, -0.2f, 0.3f, 0.0f})},
        {{"air", "air"}});
    world.sim.Init();
    std::vector<RigidBody *> bodies;
    for (int i = 0; i < count; ++i)
    {
        rbtest::BodyStart start;
        start.position = {4.0f * static_cast<float>(i), 100.0f, 0.0f};
        start.velocity = {1.0f, 2.0f, static_cast<float>(i % 5)};
        start.angularVelocity = {0.5f, -1.0f, 0.25f * static_cast<float>(i % 3)};
        start.mass = 100.0f;
        start.moment = {20.0f, 30.0f, 10.0f};
        bodies.push_back(world.Make("air", start));
    }
    for (auto _ : state)
    {
        for (RigidBody *body : bodies)
            body->ResolveTorque({5.0f, 0.0f, -5.0f});
        RigidBody::Update(1.0f / 60.0f);
    }
    state.counters["per_body"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    world.sim.Shutdown();
}
BENCHMARK(BM_RigidBodyUpdate)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
