// The cost of the racer suspension: ten racers (the vehicle limit) at rest on flat ground with all
// four wheels down. "BM_RacerSuspension" times the suspension behaviour's step alone (the chassis
// snapshot, aerodynamics, the four WWorldPos probes, springs, dampers, tyres and drive, sleep);
// "BM_RacerWorldStep" a whole simulation step with the rigid bodies. "per_car" is the cost per car
// per step.
#include "physics/pvehicle.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/suspension_racer.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kCars = 10;

std::vector<testsupport::CarDesc> Cars()
{
    std::vector<testsupport::CarDesc> cars;
    for (int i = 0; i < kCars; ++i)
        cars.push_back(racertest::TestRacer("racer" + std::to_string(i)));
    return cars;
}

// Ten racers in a row across the ground, settled for two seconds.
std::vector<PVehicle *> Settle(racertest::RacerWorld &world)
{
    std::vector<PVehicle *> cars;
    for (int i = 0; i < kCars; ++i)
    {
        const std::string name = "racer" + std::to_string(i);
        cars.push_back(world.Create(name.c_str(), {-36.0f + 8.0f * static_cast<float>(i), 1.0f, 0.0f}));
    }
    world.Step(120);
    return cars;
}

void PerCar(benchmark::State &state)
{
    state.counters["per_car"] = benchmark::Counter(
        static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RacerSuspension(benchmark::State &state)
{
    racertest::RacerWorld world(Cars());
    if (!world.IsReady())
    {
        state.SkipWithError("the world did not load");
        return;
    }
    std::vector<SuspensionRacer *> racers;
    for (PVehicle *car : Settle(world))
        racers.push_back(car != nullptr ? racertest::Suspension(car) : nullptr);
    for (SuspensionRacer *racer : racers)
        if (racer == nullptr || racer->GetNumWheelsOnGround() != 4)
        {
            state.SkipWithError("a racer is not standing on its wheels");
            return;
        }
    for (auto _ : state)
        for (SuspensionRacer *racer : racers)
            racer->OnTaskSimulate(1.0f / 60.0f);
    PerCar(state);
}
BENCHMARK(BM_RacerSuspension)->Unit(benchmark::kMicrosecond);

void BM_RacerWorldStep(benchmark::State &state)
{
    racertest::RacerWorld world(Cars());
    if (!world.IsReady())
    {
        state.SkipWithError("the world did not load");
        return;
    }
    Settle(world);
    for (auto _ : state)
        world.Step(1);
    PerCar(state);
}
BENCHMARK(BM_RacerWorldStep)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
