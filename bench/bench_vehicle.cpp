// The cost of the racer suspension and engine: ten racers (the vehicle limit) on flat ground with
// all four wheels down. "BM_RacerSuspension" times the suspension behaviour's step alone (the
// chassis snapshot, aerodynamics, the four WWorldPos probes, springs, dampers, tyres and drive,
// sleep); "BM_EngineRacer" the racer engine's step alone, turbocharged and on nitrous at full
// throttle (throttle, nitrous, induction, gearbox, clutch and drivetrain); "BM_RacerWorldStep" a
// whole simulation step with the rigid bodies. "per_car" is the cost per car per step, to hold
// against the 1/60-s step that at most ten vehicles share.
#include "audio/audio_startup.h"
#include "audio/sound_conn.h"
#include "physics/pvehicle.h"
#include "vehicle/engine_racer.h"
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

// The racers with the racer engine, a turbocharger and a full bottle of nitrous.
std::vector<testsupport::CarDesc> EngineCars()
{
    std::vector<testsupport::CarDesc> cars = Cars();
    for (testsupport::CarDesc &car : cars)
        car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineRacer")
            .Set("transmission", "SHIFT_SPEED", 0.2f)
            .Set("induction", "HIGH_BOOST", 0.4f)
            .Set("induction", "LOW_BOOST", 0.2f)
            .Set("induction", "SPOOL", 0.3f)
            .Set("induction", "PSI", 15.0f)
            .Set("induction", "SPOOL_TIME_UP", 1.0f)
            .Set("induction", "SPOOL_TIME_DOWN", 0.5f)
            .Set("nos", "NOS_CAPACITY", 1000.0f)
            .Set("nos", "TORQUE_BOOST", 0.5f);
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

void BM_EngineRacer(benchmark::State &state)
{
    racertest::RacerWorld world(EngineCars());
    if (!world.IsReady())
    {
        state.SkipWithError("the world did not load");
        return;
    }
    std::vector<EngineRacer *> engines;
    for (PVehicle *car : Settle(world))
    {
        if (car == nullptr)
            break;
        racertest::Input(car)->controls.fGas = 1.0f;
        racertest::Input(car)->controls.fNOS = true;
        car->SetSpeed(25.0f); // above the nitrous threshold, in a middle gear
        engines.push_back(dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE))));
    }
    world.Step(2);
    for (EngineRacer *engine : engines)
        if (engine == nullptr || !engine->IsNOSEngaged() || engine->InductionSpool() <= 0.0f)
        {
            state.SkipWithError("an engine is not on nitrous and boost");
            return;
        }
    if (engines.size() != static_cast<size_t>(kCars))
    {
        state.SkipWithError("a racer was refused");
        return;
    }
    for (auto _ : state)
        for (EngineRacer *engine : engines)
            engine->OnTaskSimulate(1.0f / 60.0f);
    PerCar(state);
}
BENCHMARK(BM_EngineRacer)->Unit(benchmark::kMicrosecond);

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

// The frame's sound exchange: each racer's sound connection presets a car packet and its
// "SoundRacer" behaviour fills it from the racer engine, input and suspension. "per_car" is the
// cost per car per frame.
void BM_SoundPacket(benchmark::State &state)
{
    std::vector<testsupport::CarDesc> cars = EngineCars();
    for (testsupport::CarDesc &car : cars)
        car.Mechanic("BEHAVIOR_MECHANIC_AUDIO", "SoundRacer");
    racertest::RacerWorld world(cars);
    if (!world.IsReady())
    {
        state.SkipWithError("the world did not load");
        return;
    }
    for (PVehicle *car : Settle(world))
    {
        if (car == nullptr || CarSoundConn::Find(car->GetWorldID()) == nullptr)
        {
            state.SkipWithError("a racer has no sound connection");
            return;
        }
        racertest::Input(car)->controls.fGas = 1.0f;
    }
    world.Step(2);
    for (auto _ : state)
        SoundConn::UpdateServices(1.0f / 60.0f);
    for (const CarSoundConn *conn : CarSoundConn::GetList())
        if (!conn->IsSimUpdating())
            state.SkipWithError("a racer did not answer its sound connection");
    PerCar(state);
}
BENCHMARK(BM_SoundPacket)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
