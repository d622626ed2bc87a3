// The AI work of one 1/60-s simulation step on the AI scenario maps, per AI car, beside the
// 60-Hz step it must fit in. Each iteration is one step of the whole simulation; only the AI is
// timed:
// - the AI schedules, from the first task of "AITrafficManager" to the first of
//   "GameplayActivity": the traffic and cop managers, the pursuits, the avoidance grid and every
//   car's think (its goal and actions), timed by two marker tasks added before anything else;
// - each car's control chain, timed by two marker behaviours the bench car carries beside its AI
//   (priorities just below and just above the AI mechanic's, so the physics object calls them
//   around it);
// - for racers, the race action's off-path check on "Physics", timed by a marker added after the
//   racers' own tasks and one on "FX".
// Physics, collisions and everything else in the step stay outside the timed region.
//
// Cases, one function each: racers (four AI racers and the player's car under AI control lapping
// the loop), traffic (the traffic manager filling the junction around a standing traffic centre),
// patrolling cops (six cop cars queued with the cop manager on the junction), a pursuit (six cop
// cars and the helicopter chasing the player's car round the loop under AI control, per pursuer)
// and the helicopter (flying in from 150 m to chase the player's standing car, over no heli sheet).
// Beside them, "ProbeSlide": one incremental slide of a car's road probes on the junction (eight
// cars heading in on the arms at 20 m/s, each moved one step on between slides, after one full
// search), per car. The world holds
// at most ten vehicles at once, so the yardstick of 8 racers, 20 traffic cars and 6 cops is
// reported as 8 x the racer cost + 20 x the traffic cost + 6 x the cop cost against the step.
#include "ai/ai_traffic_manager.h"
#include "ai/ai_vehicle.h"
#include "ai/ai_vehicle_human.h"
#include "base/bmath.h"
#include "base/message_system.h"
#include "camera/camera.h"
#include "camera/itraffic_center.h"
#include "gameplay/g_race_status.h"
#include "gameplay/iplayer.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/ai_cop_manager.h"
#include "police/ai_pursuit.h"
#include "police/ai_vehicle_helicopter.h"
#include "police/icop_mgr.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_entity.h"
#include "sim/sim_object.h"
#include "support/ai_scenario.h"
#include "support/player_fake.h"
#include "support/pursuit_writer.h"
#include "support/traffic_writer.h"
#include "support/vault_writer.h"
#include "world/road_network.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using testsupport::AIScenario;

constexpr double kStep = 1.0 / 60.0; // s
constexpr int kYardstickRacers = 8, kYardstickTraffic = 20, kYardstickCops = 6;
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

// Seconds of AI work in the step being run.
double gAISeconds = 0.0;

// Seconds per car per step of each case's fastest run, for the yardstick.
double gRacerCost = 0.0, gTrafficCost = 0.0, gCopCost = 0.0;
// Seconds per helicopter step, and per pursuer per step of the pursuit, reported beside the yardstick.
double gHeliCost = 0.0;
double gPursuitCost = 0.0;

// A pair of marker tasks: the first starts a timed span, the second ends it.
class SpanMarkers : public Sim::Object
{
  public:
    SpanMarkers() : Sim::Object(0) {}
    ~SpanMarkers() override
    {
        for (HSIMTASK__ *task : mTasks)
            RemoveTask(task);
    }
    void Start(const char *schedule) { mStart = Add(schedule); }
    void End(const char *schedule) { mEnd = Add(schedule); }
    bool OnTask(HSIMTASK__ *task, float) override
    {
        if (task == mStart)
            mStartTime = Clock::now();
        else if (task == mEnd)
            gAISeconds += std::chrono::duration<double>(Clock::now() - mStartTime).count();
        return true;
    }

  private:
    HSIMTASK__ *Add(const char *schedule)
    {
        HSIMTASK__ *task = AddTask(UCrc32(schedule), 1.0f, 0.0f, Sim::TASK_FRAME_FIXED);
        mTasks.push_back(task);
        return task;
    }

    std::vector<HSIMTASK__ *> mTasks;
    HSIMTASK__ *mStart = nullptr;
    HSIMTASK__ *mEnd = nullptr;
    Clock::time_point mStartTime;
};

// The behaviours on either side of a car's AI in its physics object's walk (the AI mechanic's
// priority is -10, every other behaviour's 0).
Clock::time_point gChainStart;

class ChainStart : public Behavior
{
  public:
    explicit ChainStart(const BehaviorParams &params) : Behavior(params, 0) {}
    static Behavior *Construct(const BehaviorParams &params) { return new ChainStart(params); }
    void Reset() override {}
    int GetPriority() const override { return -11; }
    void OnTaskSimulate(float) override { gChainStart = Clock::now(); }
};

class ChainEnd : public Behavior
{
  public:
    explicit ChainEnd(const BehaviorParams &params) : Behavior(params, 0) {}
    static Behavior *Construct(const BehaviorParams &params) { return new ChainEnd(params); }
    void Reset() override {}
    int GetPriority() const override { return -9; }
    void OnTaskSimulate(float) override
    {
        gAISeconds += std::chrono::duration<double>(Clock::now() - gChainStart).count();
    }
};

Behavior::Prototype gChainStartPrototype(UCrc32("AIBenchChainStart"), &ChainStart::Construct);
Behavior::Prototype gChainEndPrototype(UCrc32("AIBenchChainEnd"), &ChainEnd::Construct);

// The scenario car with the chain markers in its free draw and sound slots.
testsupport::CarDesc BenchCar(testsupport::CarDesc car)
{
    car.Mechanic("BEHAVIOR_MECHANIC_DRAW", "AIBenchChainStart").Mechanic("BEHAVIOR_MECHANIC_AUDIO", "AIBenchChainEnd");
    return car;
}

// The markers of the AI schedules, added once the simulation is up and before any manager or car,
// so that they run first on their schedules.
std::unique_ptr<SpanMarkers> MarkAISchedules()
{
    auto markers = std::make_unique<SpanMarkers>();
    markers->Start("AITrafficManager");
    markers->End("GameplayActivity");
    return markers;
}

// Runs warm-up steps untimed, then one timed step per iteration; cars() is the AI cars the step
// served. Reports the AI time per step and per car; returns the seconds per car per step.
template <typename Cars>
double RunSteps(benchmark::State &state, AIScenario &scenario, int warmUp, Cars cars)
{
    scenario.Step(warmUp);
    double total = 0.0;
    double carSteps = 0.0;
    for (auto _ : state)
    {
        gAISeconds = 0.0;
        scenario.Step(1);
        state.SetIterationTime(gAISeconds);
        total += gAISeconds;
        carSteps += cars();
    }
    const double perCar = carSteps > 0.0 ? total / carSteps : 0.0;
    state.counters["cars"] = benchmark::Counter(carSteps, benchmark::Counter::kAvgIterations);
    state.counters["us_per_car"] = perCar * 1e6;
    return perCar;
}

double Fastest(double best, double now)
{
    return best == 0.0 || now < best ? now : best;
}

// --- Racers ---

void BM_RacerStep(benchmark::State &state)
{
    constexpr int kRacers = 4;
    AIScenario scenario(testsupport::LoopMap(),
                        {BenchCar(testsupport::ScenarioFrontDriveCar(testsupport::kScenarioCar))},
                        &testsupport::RacerAttributes);
    auto markers = MarkAISchedules();
    const int player = scenario.AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN);
    if (auto *ai = dynamic_cast<AIVehicleHuman *>(scenario.AI(player)))
        ai->SetAiControl(true);
    for (int i = 1; i <= kRacers; ++i)
        scenario.AddVehicle("AIVehicleRacecar", 20.0f * static_cast<float>(i), DRIVER_RACER);
    scenario.Step(2); // the race actions begin and add their off-path checks
    SpanMarkers physics;
    physics.Start("Physics");
    physics.End("FX");
    const double perCar = RunSteps(state, scenario, 120, [] { return static_cast<double>(kRacers + 1); });
    gRacerCost = Fastest(gRacerCost, perCar);
}

// --- Traffic ---

// A traffic centre standing south of the crossing, looking north.
class StandingCentre : public ITrafficCenter
{
  public:
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override
    {
        basis = UMath::Matrix4::kIdentity;
        basis.v2 = {kNorth.x, kNorth.y, kNorth.z, 0.0f};
        basis.v3 = {0.0f, 0.0f, -120.0f, 1.0f};
        velocity = {0.0f, 0.0f, 0.0f};
        return true;
    }
};

void TrafficPatterns(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    testsupport::AddTrafficPatternClass(schema, vault);
    testsupport::AddTrafficPattern(vault, {"default", 0.0f, 30.0f, 50.0f, {{testsupport::kScenarioCar, 1.0f}}});
}

int ActiveCount(const std::vector<IVehicle *> &vehicles)
{
    int n = 0;
    for (IVehicle *v : vehicles)
        n += v->IsActive() ? 1 : 0;
    return n;
}

void BM_TrafficStep(benchmark::State &state)
{
    Vexil::System::Init();
    const unsigned int seed = bDefaultSeed;
    bDefaultSeed = 0x13579BDF;
    {
        AIScenario scenario(testsupport::JunctionMap(), {BenchCar(testsupport::ScenarioCar(testsupport::kScenarioCar))},
                            &TrafficPatterns);
        auto markers = MarkAISchedules();
        GRaceStatus race(nullptr);
        StandingCentre centre;
        auto *manager = static_cast<AITrafficManager *>(AITrafficManager::Construct(Sim::Param()));
        if (manager == nullptr)
        {
            state.SkipWithError("no traffic manager");
            bDefaultSeed = seed;
            return;
        }
        const double perCar = RunSteps(state, scenario, 600,
                                       [manager] { return static_cast<double>(ActiveCount(manager->GetVehicles())); });
        gTrafficCost = Fastest(gTrafficCost, perCar);
        manager->Release();
    }
    bDefaultSeed = seed;
}

// --- Patrolling cops ---

void PursuitLevels(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("pursuitlevels").Field("NumPatrolCars", "int").Field("TimeInactiveFor911", "float");
    db.ExportClass("pursuitlevels");
    db.Collection("pursuitlevels", "default").Set("NumPatrolCars", 1).Set("TimeInactiveFor911", 15.0f);
}

// Six cops queued in the right-hand lanes heading for the crossing, two on each of the north, east
// and west arms: inside the spawn band of a camera 150 m south, and never far enough to the side
// of it to be recycled.
void QueuePatrols(AICopManager &manager)
{
    struct Spot
    {
        UMath::Vector3 at, heading;
    };
    const Spot spots[] = {{{-1.75f, 0.0f, 40.0f}, {0.0f, 0.0f, -1.0f}}, {{-1.75f, 0.0f, 70.0f}, {0.0f, 0.0f, -1.0f}},
                          {{40.0f, 0.0f, 1.75f}, {-1.0f, 0.0f, 0.0f}},  {{70.0f, 0.0f, 1.75f}, {-1.0f, 0.0f, 0.0f}},
                          {{-40.0f, 0.0f, -1.75f}, {1.0f, 0.0f, 0.0f}}, {{-70.0f, 0.0f, -1.75f}, {1.0f, 0.0f, 0.0f}}};
    for (const Spot &spot : spots)
    {
        UMath::Vector3 at = spot.at, heading = spot.heading;
        manager.SpawnCop(at, heading, "copmidsize", false, false);
    }
}

void BM_PatrolCopStep(benchmark::State &state)
{
    Vexil::System::Init();
    const bool disabled = ICopMgr::mDisableCops;
    ICopMgr::mDisableCops = false;
    const eView savedView = eViews[EVIEW_PLAYER1];
    Camera camera;
    {
        AIScenario scenario(testsupport::JunctionMap(),
                            {BenchCar(testsupport::ScenarioCar(testsupport::kScenarioCar)),
                             BenchCar(testsupport::ScenarioCar("copmidsize"))},
                            &PursuitLevels);
        auto markers = MarkAISchedules();
        for (int arm = 0; arm < testsupport::JunctionLayout::kArms; ++arm)
            WRoadNetwork::GetSegment(static_cast<unsigned int>(arm)).fRoadID = 0;
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        eViews[EVIEW_PLAYER1].Active = 1;
        camera.CurrentKey.Position = bVector3(-150.0f, 0.0f, 2.0f); // render axes: (z, -x, y)
        camera.CurrentKey.Direction = bVector3(kNorth.z, -kNorth.x, kNorth.y);
        Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param());
        AICopManager *manager = TheOneCopManager;
        if (manager == nullptr)
            state.SkipWithError("no cop manager");
        else
        {
            manager->LockoutCops(false);
            QueuePatrols(*manager);
            const double perCar = RunSteps(state, scenario, 120,
                                           [manager] { return static_cast<double>(manager->GetNumActiveCopCars()); });
            gCopCost = Fastest(gCopCost, perCar);
            manager->Release();
        }
    }
    eViews[EVIEW_PLAYER1] = savedView;
    ICopMgr::mDisableCops = disabled;
}

// --- A pursuit ---

// The pursuit's perpetrator: the first local player, driving its car as an entity, so that the
// pursuit counts as the player's (no cap on its cops).
class PursuedPlayer : public Sim::Entity, public testsupport::NeutralPlayer
{
  public:
    explicit PursuedPlayer(ISimable *simable) : Sim::Entity(1), testsupport::NeutralPlayer(this, simable) {}

    // The entity and the player both answer these: the player's answers serve.
    ISimable *GetSimable() const override { return testsupport::NeutralPlayer::GetSimable(); }
    const UMath::Vector3 &GetPosition() const override { return testsupport::NeutralPlayer::GetPosition(); }
    bool SetPosition(const UMath::Vector3 &) override { return false; }
    using Sim::Entity::SetPosition;
};

constexpr int kPursuitCops = 6;

void ChopperSpecs(testsupport::VaultSchema &schema, testsupport::VaultDesc &db);

// "heat1": six cop cars wanted, no spawn ring (a long spacing), no escape, sight all down the loop.
void PursuitTuning(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    testsupport::PursuitFixture f = testsupport::StandardPursuitFixture();
    for (testsupport::PursuitLevelsDesc &level : f.levels)
        if (level.name == "heat1")
        {
            level.cops = {{"copmidsize", kPursuitCops, 0}};
            level.TimeBetweenFirstFourSpawn = 1000.0f;
            level.TimeBetweenCopSpawn = 1000.0f;
            level.TimePerHeatLevel = 600.0f;
            level.evadetimeout = 1000.0f;
            level.FullEngagementCopCount = kPursuitCops;
            level.FullEngagementRadius = 150.0f;
            level.BustSpeed = 20.0f;
            level.frontLOSdistance = 150.0f;
            level.rearLOSdistance = 50.0f;
        }
    testsupport::PursuitExtra(f)(schema, db);
    testsupport::RacerAttributes(schema, db);
    ChopperSpecs(schema, db);
}

AIPursuit *PlayerPursuit(const AICopManager &manager)
{
    for (IPursuit *pursuit : manager.GetPursuits())
        if (pursuit->IsPlayerPursuit())
            return dynamic_cast<AIPursuit *>(pursuit);
    return nullptr;
}

double Pursuers(const AICopManager &manager)
{
    const AIPursuit *pursuit = PlayerPursuit(manager);
    return static_cast<double>(pursuit != nullptr ? pursuit->GetNumCops() : 0);
}

// The pursuit's cops, the helicopter with them; the player's car and the target attached once.
AIPursuit *OpenPursuit(AIScenario &scenario, AICopManager &manager, int car, int heli)
{
    const testsupport::ScenarioRoute &route = scenario.Map().route;
    for (int i = 1; i <= kPursuitCops; ++i)
    {
        const float s = -15.0f * static_cast<float>(i); // in a line behind the car
        UMath::Vector3 at = route.PointAt(s), heading = route.HeadingAt(s);
        manager.SpawnCop(at, heading, "copmidsize", true, false);
    }
    scenario.Step(2); // the manager puts them out and opens the pursuit
    AIPursuit *pursuit = PlayerPursuit(manager);
    if (pursuit == nullptr)
        return nullptr;
    ISimable *simable = scenario.Vehicle(car);
    if (!pursuit->IsAttached(simable))
        pursuit->Attach(simable);
    pursuit->AddVehicle(scenario.Vehicle(heli));
    return pursuit;
}

// Six cop cars and the helicopter chasing the player's car round the loop under AI control: the
// pursuit's main step (heat, engagement, busting, formation assignment) and busted timer, the cop
// manager, and every pursuer's think and control chain, per pursuer per step.
void BM_PursuitStep(benchmark::State &state)
{
    Vexil::System::Init();
    const bool disabled = ICopMgr::mDisableCops;
    ICopMgr::mDisableCops = false;
    const eView savedView = eViews[EVIEW_PLAYER1];
    Camera camera;
    testsupport::CarDesc heliCar = BenchCar(testsupport::ScenarioCar("copheli"));
    heliCar.Set("pvehicle", "CLASS", testsupport::AttribValue::Key("CHOPPER"))
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "SimpleChopper");
    {
        AIScenario scenario(testsupport::LoopMap(),
                            {BenchCar(testsupport::ScenarioFrontDriveCar(testsupport::kScenarioCar)),
                             BenchCar(testsupport::ScenarioCar("copmidsize")), heliCar},
                            &PursuitTuning);
        auto markers = MarkAISchedules();
        for (int s = 0; s < testsupport::LoopLayout::kSegments; ++s)
            WRoadNetwork::GetSegment(static_cast<unsigned int>(s)).fRoadID = 0;
        // Over the middle of the loop: every cop stays inside the spawn band's inner radius.
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        eViews[EVIEW_PLAYER1].Active = 1;
        camera.CurrentKey.Position = bVector3(0.0f, 0.0f, 40.0f); // render axes: (z, -x, y)
        camera.CurrentKey.Direction = bVector3(kNorth.z, -kNorth.x, kNorth.y);
        const int car = scenario.AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN);
        auto *player = new PursuedPlayer(scenario.Vehicle(car));
        scenario.Vehicle(car)->AttachEntity(player);
        if (auto *ai = dynamic_cast<AIVehicleHuman *>(scenario.AI(car)))
            ai->SetAiControl(true);
        const UMath::Vector3 heliAt = scenario.Map().route.PointAt(-120.0f);
        const int heli = scenario.AddVehicle("AIVehicleHelicopter", heliAt, kNorth, DRIVER_COP, "copheli");
        auto *heliAI = dynamic_cast<AIVehicleHelicopter *>(scenario.AI(heli));
        Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param());
        AICopManager *manager = TheOneCopManager;
        if (manager == nullptr || heliAI == nullptr)
            state.SkipWithError("no cop manager or helicopter AI");
        else
        {
            scenario.Vehicle(heli)->GetRigidBody()->SetPosition({heliAt.x, 30.0f, heliAt.z});
            heliAI->SetSpawned();
            manager->LockoutCops(false);
            AIPursuit *pursuit = OpenPursuit(scenario, *manager, car, heli);
            if (pursuit == nullptr || pursuit->GetNumCops() != kPursuitCops + 1)
                state.SkipWithError("the pursuit did not gather its six cops and the helicopter");
            else
            {
                const double perCop = RunSteps(state, scenario, 120, [manager] { return Pursuers(*manager); });
                gPursuitCost = Fastest(gPursuitCost, perCop);
            }
            manager->Release();
        }
        if (scenario.Vehicle(car) != nullptr)
            scenario.Vehicle(car)->AttachEntity(nullptr);
        player->Kill();
    }
    eViews[EVIEW_PLAYER1] = savedView;
    ICopMgr::mDisableCops = disabled;
}

// --- The helicopter ---

// The first local player, in a car.
class BenchPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    explicit BenchPlayer(ISimable *simable) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, simable) {}
};

void ChopperSpecs(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("chopperspecs")
        .Field("MAX_SPEED_MPS", "float")
        .Field("PITCH_ANG", "float")
        .Field("PITCH_ALIGN_SCALE", "float")
        .Field("ROLL_ANG", "float")
        .Field("ROLL_ALIGN_SCALE", "float");
    db.ExportClass("chopperspecs");
    db.Collection("chopperspecs", "default")
        .Set("MAX_SPEED_MPS", 90.0f)
        .Set("PITCH_ANG", 1.0f)
        .Set("PITCH_ALIGN_SCALE", 5.0f)
        .Set("ROLL_ANG", 1.0f)
        .Set("ROLL_ALIGN_SCALE", 5.0f);
}

void BM_HeliStep(benchmark::State &state)
{
    const eView savedView = eViews[EVIEW_PLAYER1];
    Camera camera;
    testsupport::CarDesc heliCar = BenchCar(testsupport::ScenarioCar("copheli"));
    heliCar.Set("pvehicle", "CLASS", testsupport::AttribValue::Key("CHOPPER"))
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "SimpleChopper");
    {
        AIScenario scenario(testsupport::JunctionMap(), {testsupport::ScenarioCar(testsupport::kScenarioCar), heliCar},
                            &ChopperSpecs);
        auto markers = MarkAISchedules();
        eViews[EVIEW_PLAYER1].pCamera = &camera;
        eViews[EVIEW_PLAYER1].Active = 1;
        camera.CurrentKey.Position = bVector3(-150.0f, 0.0f, 2.0f); // render axes: (z, -x, y)
        camera.CurrentKey.Direction = bVector3(kNorth.z, -kNorth.x, kNorth.y);
        const int car = scenario.AddVehicle("AIVehicleEmpty", {1.75f, 0.5f, -40.0f}, kNorth, DRIVER_HUMAN);
        BenchPlayer player(scenario.Vehicle(car));
        const int heli =
            scenario.AddVehicle("AIVehicleHelicopter", {1.75f, 0.5f, -190.0f}, kNorth, DRIVER_COP, "copheli");
        auto *ai = dynamic_cast<AIVehicleHelicopter *>(scenario.AI(heli));
        if (ai == nullptr)
            state.SkipWithError("no helicopter AI");
        else
        {
            scenario.Vehicle(heli)->GetRigidBody()->SetPosition({1.75f, 30.0f, -190.0f});
            ai->SetSpawned();
            ai->StartPursuit(nullptr, scenario.Vehicle(car));
            const double perHeli = RunSteps(state, scenario, 120, [] { return 1.0; });
            gHeliCost = Fastest(gHeliCost, perHeli);
        }
    }
    eViews[EVIEW_PLAYER1] = savedView;
}

// --- Road probes ---

// The base AI car with its probe steps in reach.
class ProbeCar : public AIVehicle
{
  public:
    explicit ProbeCar(const BehaviorParams &params) : AIVehicle(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE) {}
    static Behavior *Construct(const BehaviorParams &params) { return new ProbeCar(params); }
    void Search() { SearchRoads(Speed(), GetLinearVelocity(), false); }
    void Slide() { SlideRoads(Speed(), GetLinearVelocity()); }
    bool OnTheRoad() { return mCurrentRoad.IsValid() && mFutureRoad.IsValid(); }

  private:
    float Speed()
    {
        const UMath::Vector3 &v = GetLinearVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
};

Behavior::Prototype gProbeCarPrototype(UCrc32("AIBenchProbeCar"), &ProbeCar::Construct);

void BM_ProbeSlide(benchmark::State &state)
{
    constexpr float kSpeed = 20.0f;  // m/s
    constexpr int kStepsPerRun = 60; // slides before a car goes back to its start
    const UMath::Vector3 arms[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    auto scenario = AIScenario::Junction();
    struct Car
    {
        ProbeCar *ai;
        IRigidBody *body;
        UMath::Vector3 start, heading;
    };
    std::vector<Car> cars;
    for (const UMath::Vector3 &d : arms)
        for (float r : {45.0f, 75.0f})
        {
            // Inbound, in the lane to the right of travel.
            const UMath::Vector3 heading = {-d.x, 0.0f, -d.z};
            const UMath::Vector3 at = {d.x * r - d.z * 1.75f, 0.5f, d.z * r + d.x * 1.75f};
            const int i = scenario->AddVehicle("AIBenchProbeCar", at, heading);
            auto *ai = i >= 0 ? dynamic_cast<ProbeCar *>(scenario->AI(i)) : nullptr;
            if (ai != nullptr)
                cars.push_back({ai, scenario->Vehicle(i)->GetRigidBody(), at, heading});
        }
    if (cars.size() != 8)
    {
        state.SkipWithError("the probe cars were not all made");
        return;
    }
    scenario->Step(5);
    for (Car &car : cars)
        car.start = car.body->GetPosition();
    const auto restart = [&cars]
    {
        for (Car &car : cars)
        {
            car.body->SetPosition(car.start);
            car.body->SetLinearVelocity({car.heading.x * kSpeed, 0.0f, car.heading.z * kSpeed});
            car.ai->Search();
        }
    };
    restart();
    int step = 0;
    double slides = 0.0;
    for (auto _ : state)
    {
        if (++step == kStepsPerRun)
        {
            restart();
            step = 1;
        }
        double seconds = 0.0;
        for (Car &car : cars)
        {
            UMath::Vector3 p = car.body->GetPosition();
            p.x += car.heading.x * kSpeed * static_cast<float>(kStep);
            p.z += car.heading.z * kSpeed * static_cast<float>(kStep);
            car.body->SetPosition(p);
            const Clock::time_point start = Clock::now();
            car.ai->Slide();
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.SetIterationTime(seconds / static_cast<double>(cars.size()));
        slides += static_cast<double>(cars.size());
    }
    for (Car &car : cars)
        if (!car.ai->OnTheRoad())
            state.SkipWithError("a car's probes left the road");
    state.counters["slides"] = slides;
}

constexpr int kSteps = 1200; // 20 s of simulation a run

BENCHMARK(BM_RacerStep)->UseManualTime()->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficStep)->UseManualTime()->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatrolCopStep)->UseManualTime()->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PursuitStep)->UseManualTime()->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeliStep)->UseManualTime()->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProbeSlide)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ReportYardstick()
{
    const double total = kYardstickRacers * gRacerCost + kYardstickTraffic * gTrafficCost + kYardstickCops * gCopCost;
    std::printf("AI per car per step (fastest run): racer %.1f us, traffic %.1f us, patrolling cop %.1f us\n",
                gRacerCost * 1e6, gTrafficCost * 1e6, gCopCost * 1e6);
    std::printf("Yardstick %d x racer + %d x traffic + %d x cop = %.3f ms of the %.1f ms step (%.1f%%)\n",
                kYardstickRacers, kYardstickTraffic, kYardstickCops, total * 1e3, kStep * 1e3, 100.0 * total / kStep);
    std::printf("Helicopter AI per step (fastest run): %.2f us (%.3f%% of the step)\n", gHeliCost * 1e6,
                100.0 * gHeliCost / kStep);
    const double pursuit = (kPursuitCops + 1) * gPursuitCost;
    std::printf("Pursuit of %d cops and the helicopter (fastest run): %.1f us per pursuer, %.3f ms per step of the "
                "%.1f ms step (%.1f%%)\n",
                kPursuitCops, gPursuitCost * 1e6, pursuit * 1e3, kStep * 1e3, 100.0 * pursuit / kStep);
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportYardstick();
    return 0;
}
