// The cost of the simple suspension beside the racer one: ten cars (the vehicle limit) on flat
// ground with all four wheels down, rolling at 15 m/s so that none falls asleep.
// "BM_SimpleSuspension" and "BM_RacerSuspensionBeside" time the suspension behaviour's step alone
// (the chassis snapshot, aerodynamics, the four WWorldPos probes, springs, dampers, tyres, drive
// and the sleep test); "per_car" is the cost per car per step.
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "vehicle/simple_fixture.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/suspension_simple.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kCars = 10;

std::vector<testsupport::CarDesc> Cars(const char *suspension)
{
    std::vector<testsupport::CarDesc> cars;
    for (int i = 0; i < kCars; ++i)
        cars.push_back(simpletest::TestCar(testsupport::RacerCar("car" + std::to_string(i)), suspension));
    return cars;
}

void PerCar(benchmark::State &state)
{
    state.counters["per_car"] = benchmark::Counter(
        static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Ten cars in a row across the ground, settled, then rolling along +z.
template <typename T>
std::vector<T *> Rolling(simpletest::SimpleWorld &world)
{
    std::vector<T *> suspensions;
    for (int i = 0; i < kCars; ++i)
    {
        const std::string name = "car" + std::to_string(i);
        PVehicle *car = world.Settled(name.c_str(), -36.0f + 8.0f * static_cast<float>(i), -30.0f);
        T *suspension = car != nullptr ? simpletest::Mechanic<T>(car) : nullptr;
        if (suspension == nullptr || suspension->GetNumWheelsOnGround() != 4)
            return {};
        car->Find<IRigidBody>()->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 15.0f});
        suspension->MatchSpeed(15.0f);
        suspensions.push_back(suspension);
    }
    return suspensions;
}

template <typename T>
void SuspensionStep(benchmark::State &state, const char *prototype)
{
    simpletest::SimpleWorld world(Cars(prototype));
    if (!world.IsReady())
    {
        state.SkipWithError("the world did not load");
        return;
    }
    const std::vector<T *> suspensions = Rolling<T>(world);
    if (suspensions.empty())
    {
        state.SkipWithError("a car is not standing on its wheels");
        return;
    }
    for (auto _ : state)
        for (T *suspension : suspensions)
            suspension->OnTaskSimulate(1.0f / 60.0f);
    PerCar(state);
}

void BM_SimpleSuspension(benchmark::State &state)
{
    SuspensionStep<SuspensionSimple>(state, "SuspensionSimple");
}
BENCHMARK(BM_SimpleSuspension)->Unit(benchmark::kMicrosecond);

void BM_RacerSuspensionBeside(benchmark::State &state)
{
    SuspensionStep<SuspensionRacer>(state, "SuspensionRacer");
}
BENCHMARK(BM_RacerSuspensionBeside)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
