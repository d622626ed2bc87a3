// The cost of the render exchange of a car: ten racers (the vehicle limit) on flat ground with the
// race-car draw behaviour and the racer engine. "BM_CarRenderPacket" times filling one
// RenderConn::Pkt_Car_Service per car (lights, body motion, damage, hidden parts, four wheels,
// gear and engine), as the render side asks for once a rendered frame. "per_car" is the cost per
// car per frame, to hold against the 1/60-s frame.
#include "physics/pvehicle.h"
#include "render/render_conn.h"
#include "sim/sim_service.h"
#include "vehicle/draw_car.h"
#include "vehicle/racer_fixture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kCars = 10;

// The render side's end of the car connection, which only answers ready.
class BenchCarConn : public Sim::Connection
{
  public:
    explicit BenchCarConn(const Sim::ConnectionData &data) : Sim::Connection(data) {}
    static Sim::Connection *Construct(const Sim::ConnectionData &data) { return new BenchCarConn(data); }

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }
};

std::vector<testsupport::CarDesc> Cars()
{
    std::vector<testsupport::CarDesc> cars;
    for (int i = 0; i < kCars; ++i)
        cars.push_back(racertest::TestRacer("racer" + std::to_string(i))
                           .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineRacer")
                           .Mechanic("BEHAVIOR_MECHANIC_DRAW", "DrawRaceCar"));
    return cars;
}

void BM_CarRenderPacket(benchmark::State &state)
{
    UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype conn(UCrc32("CarRenderConn"),
                                                                                            &BenchCarConn::Construct);
    racertest::RacerWorld world(Cars());
    if (!world.IsReady())
    {
        state.SkipWithError("the world did not load");
        return;
    }
    std::vector<Sim::Connection *> conns;
    for (int i = 0; i < kCars; ++i)
    {
        const std::string name = "racer" + std::to_string(i);
        PVehicle *car = world.Create(name.c_str(), {-36.0f + 8.0f * static_cast<float>(i), 1.0f, 0.0f});
        DrawCar *draw =
            car != nullptr ? dynamic_cast<DrawCar *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_DRAW))) : nullptr;
        if (draw == nullptr || draw->GetRenderService() == nullptr)
        {
            state.SkipWithError("a racer has no render service");
            return;
        }
        car->GetModel()->HidePart(UCrc32("HOOD"));
        conns.push_back(Sim::Connection::FromHandle(draw->GetRenderService()));
    }
    world.Step(120);
    for (auto _ : state)
        for (Sim::Connection *c : conns)
        {
            RenderConn::Pkt_Car_Service packet(true, 20.0f);
            benchmark::DoNotOptimize(c->Service(&packet));
            benchmark::DoNotOptimize(packet.mCompressions[0]);
        }
    state.counters["per_car"] = benchmark::Counter(
        static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    world.Clear();
}
BENCHMARK(BM_CarRenderPacket)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
