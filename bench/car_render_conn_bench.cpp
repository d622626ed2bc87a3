// The CPU cost of RenderConn::UpdateServices for 10 car render connections, every car seen 20 m
// from the camera so every step runs: the service packet from a client that fills it, the part
// bits, the render matrix and motion, steering, four tyres (spin, flat front-left tyre, rear wheel
// hop, the road-face query, skids and tyre effects), road noise, body and engine animation, shift
// pitch, the animated render matrix with the wheel well, and the effects; then the emitter system
// and the animation time. One iteration is one 60-Hz update. Reported per car connection beside
// the 16.7-ms frame.
#include "base/bmath.h"
#include "base/string_hash.h"
#include "cars/car_render_conn.h"
#include "cars/cars_startup.h"
#include "main/game_flow.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/render_conn.h"
#include "render/texture.h"
#include "sim/sim_object.h"
#include "support/car_writer.h"
#include "support/string_pool_hold.h"
#include "support/vault_writer.h"
#include "track/world_conn.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace testsupport;

constexpr int kCars = 10;
constexpr double kFrameNs = 16.7e6;
constexpr float kDt = 1.0f / 60.0f; // s

std::vector<uint8_t> EcarVault()
{
    VaultSchema schema;
    schema.AddCommonTypes();
    schema.Type("CarBodyMotion", sizeof(CarBodyMotion));
    ClassDesc &ecar = schema.Class("ecar");
    ecar.Array("TireOffsets", "UMath::Vector4");
    for (const char *name : {"BodyRoll", "BodySquat", "BodyDive"})
        ecar.Field(name, "CarBodyMotion");
    const char *floats[] = {"MaxTireSteer", "SteerSpeed", "RoadNoise", "ShiftSpeed", "ShiftAngle", "EngineRev",
                            "EngineRevAngle", "EngineRevSpeed", "EngineVibrationFreq", "EngineVibrationMax",
                            "EngineVibrationMin", "WheelHopScale", "ExtraPitch", "WheelWell", "RideHeight"};
    for (const char *name : floats)
        ecar.Field(name, "float");
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("ecar");
    CollectionDesc &car = db.Collection("ecar", "racer00");
    car.SetArray("TireOffsets", {AttribValue::Of(UMath::Vector4{1.3f, 0.8f, 0.3f, 0.3f}),
                                 AttribValue::Of(UMath::Vector4{1.3f, -0.8f, 0.3f, 0.3f}),
                                 AttribValue::Of(UMath::Vector4{-1.3f, -0.8f, 0.3f, 0.3f}),
                                 AttribValue::Of(UMath::Vector4{-1.3f, 0.8f, 0.3f, 0.3f})});
    for (const char *name : {"BodyRoll", "BodySquat", "BodyDive"})
        car.Set(name, AttribValue::Of(CarBodyMotion{2.0f, 1.0f, 20.0f}));
    for (const char *name : floats)
        car.Set(name, 2.0f);
    return BuildVaultPack(schema, {db});
}

// A car simulation that fills every request: driving on all wheels, steering, the front-left tyre
// blown, sliding rear tyres, the engine working.
class BenchClient : public Sim::Object
{
  public:
    BenchClient() : Sim::Object(0) {}
    bool OnService(HSIMSERVICE__ *, Sim::Packet *packet) override
    {
        if (packet == nullptr || packet->Type() != RenderConn::Pkt_Car_Service::SType())
            return false;
        auto &car = *static_cast<RenderConn::Pkt_Car_Service *>(packet);
        car.mGroundState = 0xF;
        car.mBlowOuts = 1;
        for (int i = 0; i < 4; ++i)
        {
            car.mWheelSpeed[i] = 30.0f;
            car.mCompressions[i] = 0.05f;
            car.mTireSlip[i] = i >= 2 ? 3.0f : 0.5f;
            car.mTireSkid[i] = 4.0f;
        }
        car.mSteering[0] = car.mSteering[1] = 0.2f;
        car.mGear = G_FIRST;
        car.mEnginePower = 0.8f;
        car.mEngineSpeed = 0.7f;
        car.mExtraBodyRoll = car.mExtraBodyPitch = 1.0f;
        return true;
    }
};

// A car connection seen in its latest frame 20 m from the camera.
class SeenCar : public CarRenderConn
{
  public:
    SeenCar(Sim::IServiceable *client, const RenderConn::Pkt_Car_Open &open)
        : CarRenderConn(Sim::ConnectionData{client, nullptr, UCrc32()}, CARTYPE_RACER00, open)
    {
        mLastRenderFrame = mLastVisibleFrame = 1;
        mDistanceToView = 20.0f;
    }
};

struct Scene
{
    SharedStringPoolHold strings;
    std::unique_ptr<CarDataChunks> data;
    std::unique_ptr<PackLoader> vault;
    BenchClient client;
    std::vector<WorldConn::Server::Body *> bodies;
    std::vector<SeenCar *> cars; // kept to the end of the program
};

Scene &TheScene()
{
    static Scene *scene = nullptr;
    if (scene != nullptr)
        return *scene;
    scene = new Scene;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    eInitTextures();
    eInitModels();
    InitSlotPoolsEx();
    scene->strings.Open();
    InitCarRender();
    ChunkWriter w;
    WriteCarTypeChunk(w, DefaultCarTypes());
    WriteSlotTypeChunk(w);
    scene->data = std::make_unique<CarDataChunks>(w.Bytes());
    scene->vault = std::make_unique<PackLoader>(EcarVault());
    scene->vault->Load("db");
    WorldConn::InitServices();
    for (int c = 0; c < kCars; ++c)
    {
        const unsigned int id = 100u + static_cast<unsigned int>(c);
        WorldConn::Server::Body *body = WorldConn::_Server->LockID(id);
        bIdentity(&body->matrix);
        body->matrix.v3 = bVector4(10.0f * static_cast<float>(c), 0, 0, 1);
        body->velocity = bVector3(30.0f, 0, 0);
        body->acceleration = bVector3(-5.0f, 4.0f, 0);
        scene->bodies.push_back(body);
        RenderConn::Pkt_Car_Open open(bStringHash("RACER00"), id, CarRenderUsage_AIRacer, nullptr, 0, true);
        SeenCar *car = new SeenCar(&scene->client, open);
        car->OnLoaded(new CarRenderInfo(car->GetRideInfo()));
        car->HandleEvent(VehicleRenderConn::E_UPSHIFT);
        scene->cars.push_back(car);
    }
    return *scene;
}

void BM_CarRenderConnUpdateServices(benchmark::State &state)
{
    Scene &scene = TheScene();
    for (auto _ : state)
    {
        RenderConn::UpdateServices(kDt);
        benchmark::DoNotOptimize(scene.cars[0]->GetRoadNoise());
    }
    state.counters["cars"] = kCars;
    state.counters["cars_updated"] = scene.cars[kCars - 1]->CanRender();
    state.counters["per_car"] = benchmark::Counter(
        static_cast<double>(kCars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["frame_ns"] = kFrameNs; // the 60-Hz frame, beside the per-car time above
}
BENCHMARK(BM_CarRenderConnUpdateServices);
} // namespace

BENCHMARK_MAIN();
