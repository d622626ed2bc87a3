// The cost of the narrow phase, the impulse solver and the joints, each for one item per
// iteration, so the time column reads as nanoseconds per pair, per contact or per joint:
// - "Geometry/<test>/touching" and ".../separated": FindIntersection of one pair (dispatch
//   included); the separated box pair overlaps on a's x and z axes and is split by a's y, the
//   third axis tested.
// - "React/Ground16": one body sliding onto the ground under its centre of gravity, all 16 passes;
//   "React/Ground32" the same with 32; "React/Body32": two bodies at an off-centre contact with
//   friction, 32 passes.
// - "Articulation/Resolve": one joint between two moving bodies, with one prismatic limit the
//   post is past, so every step projects, reacts at the pin (32 passes) and at the limit.
#include "physics/articulation.h"
#include "physics/collision_geometry.h"
#include "physics/collision_response.h"
#include "physics/fake_entity.h"

#include <benchmark/benchmark.h>

namespace
{
using Dynamics::Collision::Geometry;
using UMath::Matrix4;
using UMath::Vector3;

const Vector3 kStill = {0, 0, 0};

Matrix4 Rotation(float degrees, float x, float y, float z)
{
    Matrix4 m;
    BuildRotate(m, degrees, x, y, z);
    return m;
}

Geometry Sphere(const Vector3 &position, float radius, const Vector3 &delta = kStill)
{
    return Geometry(Matrix4::kIdentity, position, {radius, radius, radius}, Geometry::SPHERE, delta);
}

Geometry Box(const Vector3 &position, const Vector3 &half, const Matrix4 &orientation, const Vector3 &delta = kStill)
{
    return Geometry(orientation, position, half, Geometry::BOX, delta);
}

void RunPair(benchmark::State &state, Geometry a, Geometry b, bool expected)
{
    bool touched = false;
    for (auto _ : state)
    {
        touched = Geometry::FindIntersection(&a, &b, &a);
        benchmark::DoNotOptimize(touched);
        benchmark::DoNotOptimize(a.mOverlap);
    }
    if (touched != expected)
        state.SkipWithError("the pair does not give the expected contact");
}

void SphereVsSphereTouching(benchmark::State &state)
{
    RunPair(state, Sphere({1.5f, 0.2f, 0}, 1), Sphere({0, 0, 0}, 1), true);
}
void SphereVsSphereSeparated(benchmark::State &state)
{
    RunPair(state, Sphere({2.5f, 0.2f, 0}, 1), Sphere({0, 0, 0}, 1), false);
}
void SphereVsBoxTouching(benchmark::State &state)
{
    // Swept onto an edge: the longest path of the test.
    RunPair(state, Sphere({1.3f, 0.9f, 0.1f}, 0.5f, {0, -2.1f, 0}), Box({0, 0, 0}, {1, 1, 1}, Rotation(10, 0, 1, 0)),
            true);
}
void SphereVsBoxSeparated(benchmark::State &state)
{
    RunPair(state, Sphere({0.3f, 0.2f, 1.7f}, 0.5f), Box({0, 0, 0}, {1, 1, 1}, Rotation(10, 0, 1, 0)), false);
}
void BoxVsBoxTouching(benchmark::State &state)
{
    // A turned box resting on a corner: all six axes, then the corner's edges are searched.
    RunPair(state, Box({0, 0, 0}, {1, 1, 1}, Matrix4::kIdentity),
            Box({1.4f, 1.4f, 0.1f}, {0.5f, 0.5f, 0.5f}, Rotation(20, 0.3f, 1, 0.3f)), true);
}
void BoxVsBoxSeparated(benchmark::State &state)
{
    // Overlapping on a's x and z, apart on a's y.
    RunPair(state, Box({0, 0, 0}, {1, 1, 1}, Matrix4::kIdentity),
            Box({0.3f, 2.6f, 0}, {1, 0.5f, 1}, Rotation(30, 0, 1, 0)), false);
}

Dynamics::Collision::Moment Car()
{
    // About a car: 1500 kg, principal moments for a 4.5 x 1.4 x 1.8 m body, slightly turned.
    return Dynamics::Collision::Moment(Rotation(15, 0, 1, 0), 1500, {2800, 3100, 700}, {0, -0.1f, 0.2f}, {3, -2, 20},
                                       {0.1f, 0.3f, 0}, {10, 0.6f, 5});
}

void ReactGround(benchmark::State &state)
{
    const int passes = static_cast<int>(state.range(0));
    Dynamics::Collision::Moment start = Car();
    // Under the centre of gravity, so the contact never turns away and every pass runs.
    Dynamics::Collision::Plane ground;
    UVector3 cg;
    VU0_MATRIX3x4_vect3mult(start.GetCG(), Rotation(15, 0, 1, 0), cg);
    ground.point = cg + start.GetPosition() - UVector3(0, 0.5f, 0);
    ground.normal = UVector3(0, 1, 0);
    ground.friction = Dynamics::Collision::Friction(0.8f, 1.0f);
    bool reacted = false;
    for (auto _ : state)
    {
        Dynamics::Collision::Moment m = start;
        reacted = m.React(ground, passes);
        benchmark::DoNotOptimize(m);
    }
    if (!reacted)
        state.SkipWithError("the contact did not react");
}

void ReactBody(benchmark::State &state)
{
    Dynamics::Collision::Moment startA = Car();
    Dynamics::Collision::Moment startB(Rotation(-40, 0, 1, 0), 1200, {2200, 2500, 600}, {0, -0.1f, 0.1f}, {-4, 0, 12},
                                       {0, -0.2f, 0}, {11.5f, 0.6f, 7});
    Dynamics::Collision::Plane contact;
    contact.point = UVector3(10.8f, 0.8f, 6.1f);
    contact.normal = UVector3(-0.8f, 0, -0.6f);
    contact.friction = Dynamics::Collision::Friction(0.5f, 0.7f);
    bool reacted = false;
    for (auto _ : state)
    {
        Dynamics::Collision::Moment a = startA;
        Dynamics::Collision::Moment b = startB;
        reacted = a.React(b, contact, 32);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    if (!reacted)
        state.SkipWithError("the contact did not react");
}

void ArticulationResolve(benchmark::State &state)
{
    physicstest::FakeEntity tractor(9000, {0, 1, 0}, {20000, 22000, 6000});
    physicstest::FakeEntity trailer(6000, {0, 1, -8.2f}, {15000, 16000, 3000});
    HJOINT__ *joint =
        Dynamics::Articulation::Create(&trailer, {0, 0, 4}, &tractor, {0, 0, -4}, Dynamics::Articulation::JF_NONE);
    Dynamics::Articulation::Constrain(joint, &trailer, Matrix4::kIdentity, 45, 45, {0, 0, -2},
                                      Dynamics::Articulation::PRISMATIC);
    const UMath::Vector4 turn = {0, 0.42261827f, 0, 0.90630779f}; // 50 degrees about y
    for (auto _ : state)
    {
        // Each step starts from the same state: apart at the hitch, turned past the limit.
        tractor.SetOrientation(turn);
        tractor.position = {0.1f, 1, 0.05f};
        tractor.linear = {1, 0, 10};
        tractor.angular = {0, 0.5f, 0};
        trailer.SetOrientation({0, 0, 0, 1});
        trailer.position = {0, 1, -8.2f};
        trailer.linear = {0, 0, 9};
        trailer.angular = {0, 0, 0};
        Dynamics::Articulation::Resolve();
        benchmark::DoNotOptimize(trailer.linear);
    }
    Dynamics::Articulation::Release(&tractor);
}
} // namespace

BENCHMARK(SphereVsSphereTouching)->Name("Geometry/SphereVsSphere/touching");
BENCHMARK(SphereVsSphereSeparated)->Name("Geometry/SphereVsSphere/separated");
BENCHMARK(SphereVsBoxTouching)->Name("Geometry/SphereVsBox/touching");
BENCHMARK(SphereVsBoxSeparated)->Name("Geometry/SphereVsBox/separated");
BENCHMARK(BoxVsBoxTouching)->Name("Geometry/BoxVsBox/touching");
BENCHMARK(BoxVsBoxSeparated)->Name("Geometry/BoxVsBox/separated");
BENCHMARK(ReactGround)->Name("React/Ground")->Arg(16)->Arg(32);
BENCHMARK(ReactBody)->Name("React/Body32");
BENCHMARK(ArticulationResolve)->Name("Articulation/Resolve");

BENCHMARK_MAIN();
