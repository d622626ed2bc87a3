// The traffic manager on the junction: its registration and task, the density by game mode, the
// pattern by race or zone, which record spawns next and under which limits, the spawn point ahead
// of a traffic centre, the pool of parked cars, parking off-screen cars and the cache answers.
#include "ai/ai_traffic_manager.h"

#include "ai/ai_action_traffic.h"
#include "ai/ai_goal.h"
#include "ai/ai_tables.h"
#include "ai/ai_vehicle.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "camera/itraffic_center.h"
#include "gameplay/g_race_status.h"
#include "main/config_item.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "police/cop_fakes.h"
#include "police/icop_mgr.h"
#include "render/eview.h"
#include "sim/sim.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"
#include "support/ai_scenario.h"
#include "support/model_fake.h"
#include "support/pursuit_fake.h"
#include "support/track_writer.h"
#include "support/traffic_writer.h"
#include "support/view_fixture.h"
#include "track/track_path.h"
#include "vehicle/irenderable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ai_traffic_manager_test
{

namespace
{
using testsupport::AIScenario;
using testsupport::TrafficPatternDesc;
using testsupport::TrafficVehicleDesc;

const char *const kCar = testsupport::kScenarioCar;

// A pursuit running somewhere.
class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
};

// A camera standing or moving at a place, counting while on.
class Centre : public ITrafficCenter
{
  public:
    Centre(const UMath::Vector3 &p, const UMath::Vector3 &forward, float speed = 0.0f) : position(p), heading(forward)
    {
        velocity = {forward.x * speed, forward.y * speed, forward.z * speed};
    }
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &v) override
    {
        basis = UMath::Matrix4::kIdentity;
        basis.v2 = {heading.x, heading.y, heading.z, 0.0f};
        basis.v3 = {position.x, position.y, position.z, 1.0f};
        v = velocity;
        return on;
    }
    UMath::Vector3 position, heading, velocity;
    bool on = true;
};

// "default" puts out the scenario car every second; "stopped" has only records of rate 0;
// "dozen" has twelve records, the last two of which name a second car type; "slow" makes a new
// car at most every 4 s.
void Patterns(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    testsupport::AddTrafficPatternClass(schema, vault);
    testsupport::AddTrafficPattern(vault, {"default", 0.0f, 30.0f, 50.0f, {{kCar, 1.0f}}});
    testsupport::AddTrafficPattern(vault, {"stopped", 0.0f, 30.0f, 50.0f, {{kCar, 0.0f}, {kCar, 0.0f}}});
    TrafficPatternDesc dozen{"dozen", 0.0f, 25.0f, 45.0f, {}};
    for (int i = 0; i < 10; ++i)
        dozen.vehicles.push_back({kCar, 100.0f});
    dozen.vehicles.push_back({"othercar", 0.5f});
    dozen.vehicles.push_back({"othercar", 0.5f});
    testsupport::AddTrafficPattern(vault, dozen);
    testsupport::AddTrafficPattern(vault, {"max2", 0.0f, 30.0f, 50.0f, {{kCar, 0.5f, 2, 0}}});
    testsupport::AddTrafficPattern(vault, {"pct5", 0.0f, 30.0f, 50.0f, {{kCar, 0.5f, 0, 5}}});
    testsupport::AddTrafficPattern(vault, {"pct30", 0.0f, 30.0f, 50.0f, {{kCar, 0.5f, 0, 30}}});
    testsupport::AddTrafficPattern(vault, {"slow", 4.0f, 30.0f, 50.0f, {{kCar, 0.5f}}});
}

unsigned int Key(const char *name)
{
    return Attrib::StringToKey(name);
}

class TrafficManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        mSeed = bDefaultSeed;
        bDefaultSeed = 0x2468ACE;
        scenario = std::make_unique<AIScenario>(testsupport::JunctionMap(),
                                                std::vector<testsupport::CarDesc>{testsupport::ScenarioCar(kCar)},
                                                &Patterns);
        ASSERT_TRUE(scenario->IsReady());
        race = std::make_unique<GRaceStatus>(nullptr);
    }
    void TearDown() override
    {
        if (manager != nullptr)
            manager->Release();
        manager = nullptr;
        TheTrackPathManager.SetZones(nullptr, 0);
        scenario.reset();
        race.reset();
        bDefaultSeed = mSeed;
    }
    AITrafficManager *Make()
    {
        Sim::IActivity *activity = AITrafficManager::Construct(Sim::Param());
        manager = activity != nullptr ? static_cast<AITrafficManager *>(activity) : nullptr;
        return manager;
    }
    // Runs the manager's task for the given simulated time in steps of its own rate.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 30.0f)
            manager->Update(1.0f / 30.0f);
    }
    unsigned int Active() const
    {
        unsigned int n = 0;
        for (IVehicle *car : manager->GetVehicles())
            n += car->IsActive() ? 1u : 0u;
        return n;
    }

    std::unique_ptr<AIScenario> scenario;
    std::unique_ptr<GRaceStatus> race;
    AITrafficManager *manager = nullptr;

  private:
    unsigned int mSeed = 0;
};

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
// South of the junction, facing it: 200 m ahead is the junction's south arm.
const UMath::Vector3 kSouthCamera = {0.0f, 0.0f, -230.0f};
} // namespace

TEST_F(TrafficManagerTest, RegistersAsTheManagerAndACacheWithTheDefaultPattern)
{
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(ITrafficMgr::Get(), static_cast<ITrafficMgr *>(manager));
    bool listed = false;
    for (IVehicleCache *cache : IVehicleCache::GetList())
        listed = listed || cache == static_cast<IVehicleCache *>(manager);
    EXPECT_TRUE(listed);
    EXPECT_STREQ(manager->GetCacheName(), "AITrafficManager");
    EXPECT_EQ(manager->GetPattern().GetCollection(), Key("default"));
    // One entry per pattern, sorted by name hash as signed numbers.
    const AITrafficManager::PatternMap &map = manager->GetPatternMap();
    ASSERT_EQ(map.size(), 7u);
    for (size_t i = 1; i < map.size(); ++i)
        EXPECT_LE(map[i - 1].BHash, map[i].BHash);
    for (const char *name : {"default", "stopped", "dozen"})
    {
        bool found = false;
        for (const AITrafficManager::PatternKey &k : map)
            found = found || (k.BHash == static_cast<int>(bStringHash(name)) && k.CollectionKey == Key(name));
        EXPECT_TRUE(found) << name;
    }
    // Its timers start at random phases within each record's rate.
    EXPECT_GE(manager->GetPatternTimer(0), 0.0f);
    EXPECT_LT(manager->GetPatternTimer(0), 1.0f);
    EXPECT_EQ(manager->GetPatternTimer(1), 0.0f);

    // The task runs on every second step and is given the time since its previous run.
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    std::vector<int> runs;
    float last = manager->GetNewInstanceTimer();
    for (int step = 1; step <= 9; ++step)
    {
        scenario->Step(1);
        if (manager->GetNewInstanceTimer() != last)
            runs.push_back(step);
        last = manager->GetNewInstanceTimer();
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_LE(runs[0], 4);
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i] - runs[i - 1], 2);
    const float before = manager->GetNewInstanceTimer();
    scenario->Step(2);
    EXPECT_NEAR(manager->GetNewInstanceTimer() - before, 2.0f / 60.0f, 1e-4f);
}

TEST_F(TrafficManagerTest, DevelopmentRaceWithoutTrafficHasNoManager)
{
    const int skip = SkipFE, disable = SkipFEDisableTraffic;
    SkipFE = 1;
    SkipFEDisableTraffic = 1;
    EXPECT_EQ(AITrafficManager::Construct(Sim::Param()), nullptr);
    SkipFE = skip;
    SkipFEDisableTraffic = disable;
}

TEST_F(TrafficManagerTest, DensityFollowsTheGameMode)
{
    ASSERT_NE(Make(), nullptr);
    struct Row
    {
        const char *name;
        bool raceStatus;
        GRaceStatus::PlayMode mode;
        int percent;
        int skipFE, skipDensity;
        float expected;
    };
    const Row rows[] = {
        {"no race status", false, GRaceStatus::kPlayMode_Roaming, 0, 0, 0, 0.0f},
        {"roaming", true, GRaceStatus::kPlayMode_Roaming, 0, 0, 0, 1.0f},
        {"racing at 40 %", true, GRaceStatus::kPlayMode_Racing, 40, 0, 0, 0.4f},
        {"racing at 0 %", true, GRaceStatus::kPlayMode_Racing, 0, 0, 0, 0.0f},
        {"racing at 250 %", true, GRaceStatus::kPlayMode_Racing, 250, 0, 0, 1.0f},
        {"development race at 30 %", false, GRaceStatus::kPlayMode_Roaming, 0, 1, 30, 0.3f},
    };
    const int skip = SkipFE, skipDensity = SkipFETrafficDensity;
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.raceStatus && race == nullptr)
            race = std::make_unique<GRaceStatus>(nullptr);
        if (!row.raceStatus)
            race.reset();
        if (race != nullptr)
        {
            race->mPlayMode = row.mode;
            race->mTrafficDensity = row.percent;
        }
        SkipFE = row.skipFE;
        SkipFETrafficDensity = row.skipDensity;
        EXPECT_FLOAT_EQ(manager->ComputeDensity(), row.expected);
    }
    SkipFE = skip;
    SkipFETrafficDensity = skipDensity;

    // Any pursuit thins the traffic to three quarters.
    race = std::make_unique<GRaceStatus>(nullptr);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    {
        Pursuit pursuit;
        EXPECT_FLOAT_EQ(manager->ComputeDensity(), 0.75f);
    }
    EXPECT_FLOAT_EQ(manager->ComputeDensity(), 1.0f);
}

// No car is put out where there is no ground, within 150 m of a traffic centre or within 20 m of an
// active vehicle (horizontally).
TEST_F(TrafficManagerTest, SpawnPointsKeepClearOfCentresAndCars)
{
    ASSERT_NE(Make(), nullptr);
    const UMath::Vector3 point = {1.75f, 0.0f, -50.0f}; // on the junction's south arm
    EXPECT_FALSE(manager->FindCollisions(point));
    EXPECT_TRUE(manager->FindCollisions({500.0f, 0.0f, 500.0f})) << "no ground";
    {
        Centre near({1.75f, 40.0f, -50.0f - 149.0f}, kNorth), far({1.75f, 0.0f, -50.0f - 151.0f}, kNorth);
        EXPECT_TRUE(manager->FindCollisions(point));
        near.on = false;
        EXPECT_FALSE(manager->FindCollisions(point)) << "a centre that does not count";
    }
    const int car = scenario->AddVehicle("AIVehicle", {1.75f, 0.5f, -50.0f + 21.0f}, kNorth, DRIVER_RACER);
    ASSERT_GE(car, 0);
    ASSERT_TRUE(scenario->Vehicle(car)->IsActive());
    EXPECT_FALSE(manager->FindCollisions(point));
    EXPECT_TRUE(manager->FindCollisions({1.75f, 0.0f, -50.0f + 2.0f}));
}

// A race's own pattern wins while racing; otherwise the zone under the centres names one by its
// hash, and a hash no pattern has leaves the manager without one.
TEST_F(TrafficManagerTest, PatternComesFromTheRaceOrTheZoneUnderTheCentres)
{
    ASSERT_NE(Make(), nullptr);
    Centre camera({0.0f, 0.0f, 0.0f}, kNorth);
    std::vector<uint8_t> zone = testsupport::PredictionZone(bVector2(-50, -50), bVector2(50, 50), {});
    TrackPathZone *z = reinterpret_cast<TrackPathZone *>(zone.data());
    z->Type = TRACK_PATH_ZONE_TRAFFIC_PATTERN;
    z->Data[0] = static_cast<int>(bStringHash("dozen"));
    ASSERT_TRUE(TheTrackPathManager.SetZones(z, static_cast<int>(zone.size())));

    EXPECT_TRUE(manager->ChoosePattern());
    EXPECT_EQ(manager->GetPattern().GetCollection(), Key("dozen"));

    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    race->mTrafficPattern = Key("stopped");
    EXPECT_TRUE(manager->ChoosePattern());
    EXPECT_EQ(manager->GetPattern().GetCollection(), Key("stopped"));

    // A race without a pattern of its own takes the zone's.
    race->mTrafficPattern = 0;
    EXPECT_TRUE(manager->ChoosePattern());
    EXPECT_EQ(manager->GetPattern().GetCollection(), Key("dozen"));

    // A hash between or below the patterns' hashes names none of them.
    for (int hash : {static_cast<int>(bStringHash("nosuchpattern")), std::numeric_limits<int>::min()})
    {
        manager->SetTrafficPattern(Key("dozen"));
        z->Data[0] = hash;
        EXPECT_FALSE(manager->ChoosePattern()) << hash;
        EXPECT_FALSE(manager->GetPattern().IsValid()) << hash;
    }

    // Outside every zone the pattern stays as it is.
    z->Data[0] = static_cast<int>(bStringHash("default"));
    camera.position = {500.0f, 0.0f, 500.0f};
    EXPECT_FALSE(manager->ChoosePattern());
}

// Timers run at the density's spawn rate; rate 0 never spawns; records take turns; records past
// the tenth never come up.
TEST_F(TrafficManagerTest, NextSpawnTakesTurnsAmongTheFirstTenRecords)
{
    ASSERT_NE(Make(), nullptr);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    // No traffic centre: the timers run on but nothing is put out.
    manager->SetTrafficPattern(Key("stopped"));
    for (int i = 0; i < 50; ++i)
        manager->Update(1.0f);
    // At the density's spawn rate.
    EXPECT_NEAR(manager->GetPatternTimer(1), 50.0f * TrafficDensitySpawnRates.GetValue(1.0f), 1e-3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->NextSpawn(), 0u);

    manager->SetTrafficPattern(Key("dozen"));
    EXPECT_EQ(manager->GetPatternTimer(10), 0.0f) << "only ten timers";
    for (int i = 0; i < 2000; ++i)
        manager->Update(1.0f);
    ASSERT_GT(manager->GetPatternTimer(9), 100.0f);
    const unsigned int start = manager->GetSpawnIdx() % 10;
    for (unsigned int i = 0; i < 30; ++i)
    {
        EXPECT_EQ(manager->NextSpawn(), Key(kCar));
        EXPECT_EQ(manager->GetSpawnIdx(), (start + i) % 10 + 1);
    }
}

// MaxInstances and Percent cap the active cars of a type (a share of the budget never below one
// car); 0 means no such limit.
TEST_F(TrafficManagerTest, InstanceAndShareLimitsCapActiveCars)
{
    struct Row
    {
        const char *pattern;
        unsigned int expected;
    };
    const Row rows[] = {{"max2", 2}, {"pct5", 1}, {"pct30", 3}};
    Centre camera(kSouthCamera, kNorth);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.pattern);
        ASSERT_NE(Make(), nullptr);
        manager->SetTrafficPattern(Key(row.pattern));
        for (int i = 0; i < 60; ++i)
            manager->Update(0.5f);
        EXPECT_EQ(Active(), row.expected);
        manager->FlushAllTraffic(true);
        manager->Release();
        manager = nullptr;
        scenario->Step(1);
    }
}

// A standing camera gets only oncoming cars, put out on the road ahead of it at most one per
// update; new cars come only after SpawnTime and parked ones of the type are reused first.
TEST_F(TrafficManagerTest, StandingCameraGetsOncomingCarsOnTheRoadAhead)
{
    ASSERT_NE(Make(), nullptr);
    Centre camera(kSouthCamera, kNorth);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    for (int i = 0; i < 40 && manager->GetVehicles().size() < 3; ++i)
    {
        const size_t before = manager->GetVehicles().size();
        manager->Update(0.5f);
        EXPECT_LE(manager->GetVehicles().size(), before + 1);
        if (manager->GetVehicles().size() > before)
        {
            EXPECT_EQ(manager->GetPatternTimer(0), 0.0f) << "the type's timer restarts";
            EXPECT_EQ(manager->GetNewInstanceTimer(), 0.0f);
        }
    }
    ASSERT_GE(manager->GetVehicles().size(), 2u);
    // Started at three quarters of the slower pattern speed.
    for (IVehicle *car : manager->GetVehicles())
        EXPECT_NEAR(car->GetAbsoluteSpeed(), 30.0f * 0.44703f * 0.75f, 1e-3f);
    scenario->Step(1); // the speed messages are delivered
    for (IVehicle *car : manager->GetVehicles())
    {
        // Driving as traffic at the pattern's speeds (mph in the pattern).
        const AIVehicle *ai = static_cast<const AIVehicle *>(car->GetAIVehiclePtr());
        ASSERT_NE(ai->GetGoal(), nullptr);
        EXPECT_TRUE(ai->IsCurrentGoal(UCrc32("AIGoalTraffic")));
        for (AIAction *action : ai->GetGoal()->GetActions())
        {
            ASSERT_EQ(action->GetActionName(), UCrc32("AIActionTraffic"));
            EXPECT_FLOAT_EQ(static_cast<AIActionTraffic *>(action)->GetTargetSpeedDefault(), 30.0f * 0.44703f);
            EXPECT_FLOAT_EQ(static_cast<AIActionTraffic *>(action)->GetTargetSpeedHighway(), 50.0f * 0.44703f);
        }
        ASSERT_TRUE(car->IsActive());
        EXPECT_EQ(car->GetDriverClass(), DRIVER_TRAFFIC);
        EXPECT_EQ(car->GetVehicleKey(), Key(kCar));
        const UMath::Vector3 &p = car->GetPosition();
        // On the junction's roads, at least 150 m from the camera.
        EXPECT_LE(std::abs(p.x), 81.0f);
        EXPECT_LE(std::abs(p.z), 81.0f);
        EXPECT_GE((p.z - kSouthCamera.z) * (p.z - kSouthCamera.z) + p.x * p.x, 150.0f * 150.0f);
        UMath::Vector3 forward;
        car->GetSimable()->GetRigidBody()->GetForwardVector(forward);
        // Facing back towards the camera.
        EXPECT_GT(forward.x * (kSouthCamera.x - p.x) + forward.z * (kSouthCamera.z - p.z), 0.0f);
    }
}

// New cars are made only once SpawnTime has passed since the last was made.
TEST_F(TrafficManagerTest, NewCarsWaitForTheSpawnTime)
{
    ASSERT_NE(Make(), nullptr);
    Centre camera(kSouthCamera, kNorth);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    manager->SetTrafficPattern(Key("slow"));
    std::vector<float> made;
    for (int i = 0; i < 60; ++i)
    {
        const size_t before = manager->GetVehicles().size();
        manager->Update(0.5f);
        if (manager->GetVehicles().size() > before)
            made.push_back(0.5f * static_cast<float>(i + 1));
    }
    ASSERT_GE(made.size(), 3u);
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_GT(made[i] - made[i - 1], 4.0f) << i;
}

// A car far from the camera stays out while it has not been off screen long.
TEST_F(TrafficManagerTest, AFarCarJustOffScreenStaysOut)
{
    ASSERT_NE(Make(), nullptr);
    testsupport::ViewTableState views;
    views.Save();
    eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
    {
        CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
        const int car = scenario->AddVehicle("AIVehicle", {1.75f, 0.5f, -50.0f}, kNorth, DRIVER_TRAFFIC);
        ASSERT_GE(car, 0);
        IVehicle *vehicle = scenario->Vehicle(car);
        // Render axes: (x, y, z) of the world is (z, -x, y); 200 m west of the car.
        *Player1Camera.GetPosition() = bVector3(-50.0f, 200.0f, 0.5f);
        scenario->Step(1);
        ASSERT_GT(Sim::DistanceToCamera(vehicle->GetPosition()), TrafficOffScreenDistance.GetValue(1.0f));
        ASSERT_LT(vehicle->GetOffscreenTime(), TrafficOffScreenTime.GetValue(1.0f));
        EXPECT_TRUE(manager->ValidateVehicle(vehicle, 1.0f));
    }
    views.Restore();
}

namespace
{
// A model with parts, each in view or not.
class PartsModel : public testsupport::ModelFake
{
  public:
    bool inView = false;
    std::vector<IModel *> parts;
    bool InView() const override { return inView; }
    void OnProcessFrame(float) override {} // the models are run with the sim's frames
    bool EnumerateChildren(Enumerator *enumerator) override
    {
        for (IModel *part : parts)
            if (!enumerator->OnModel(part))
                return false;
        return true;
    }
};

// A traffic car's draw behaviour: drawn, not in view while gTrafficOffScreen is set (so its
// off-screen time counts), its model gTrafficModel.
bool gTrafficOffScreen = true;
IModel *gTrafficModel = nullptr;
class TrafficDraw : public Behavior, public IRenderable
{
  public:
    explicit TrafficDraw(const BehaviorParams &params) : Behavior(params, 0), IRenderable(params.fowner) {}
    void Reset() override {}
    bool InView() const override { return !gTrafficOffScreen; }
    bool IsRenderable() const override { return true; }
    HMODEL__ *GetModelHandle() const override { return nullptr; }
    IModel *GetModel() override { return gTrafficModel; }
    const IModel *GetModel() const override { return gTrafficModel; }
    float DistanceToView() const override { return 200.0f; }
};
Behavior *MakeTrafficDraw(const BehaviorParams &params)
{
    return new TrafficDraw(params);
}
Behavior::Prototype gTrafficDraw(UCrc32("TrafficManagerTestDraw"), &MakeTrafficDraw);
} // namespace

// At density 0 a car is parked once off screen longer than 12 s and farther than 130 m from the
// camera; nearer, or off screen a shorter while, or with a part of it in view, it stays.
TEST_F(TrafficManagerTest, ACarLongOffScreenAndFarIsParked)
{
    scenario.reset();
    scenario = std::make_unique<AIScenario>(
        testsupport::JunctionMap(),
        std::vector<testsupport::CarDesc>{
            testsupport::ScenarioCar(kCar).Mechanic("BEHAVIOR_MECHANIC_DRAW", "TrafficManagerTestDraw")},
        &Patterns);
    ASSERT_TRUE(scenario->IsReady());
    ASSERT_NE(Make(), nullptr);
    testsupport::ViewTableState views;
    views.Save();
    eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
    PartsModel model, seen, unseen;
    seen.inView = true;
    struct Row
    {
        float seconds, distance; // off screen; metres from the camera
        bool partInView, kept;
    };
    const Row rows[] = {
        {12.5f, 135.0f, false, false}, {11.5f, 135.0f, false, true}, {12.5f, 125.0f, false, true},
        {12.5f, 135.0f, true, true},
    };
    {
        CameraMover mover(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
        const int index = scenario->AddVehicle("AIVehicle", {1.75f, 0.5f, -50.0f}, kNorth, DRIVER_TRAFFIC);
        ASSERT_GE(index, 0);
        IVehicle *car = scenario->Vehicle(index);
        for (const Row &row : rows)
        {
            gTrafficOffScreen = false;
            scenario->Step(1);
            ASSERT_EQ(car->GetOffscreenTime(), 0.0f);
            gTrafficOffScreen = true;
            scenario->Step(static_cast<int>(row.seconds * 60.0f) - 1); // steps of 1/60 s
            // Render axes: (x, y, z) of the world is (z, -x, y); the camera west of the car, taken
            // up by the sim at its next step.
            const UMath::Vector3 p = car->GetPosition();
            *Player1Camera.GetPosition() = bVector3(p.z, row.distance - p.x, p.y);
            scenario->Step(1);
            ASSERT_NEAR(car->GetOffscreenTime(), row.seconds, 0.05f);
            ASSERT_NEAR(Sim::DistanceToCamera(car->GetPosition()), row.distance, 0.1f);
            ASSERT_FALSE(car->IsOffWorld());
            model.parts = {&unseen, row.partInView ? &seen : &unseen};
            gTrafficModel = &model; // the model's parts, asked only here
            EXPECT_EQ(manager->ValidateVehicle(car, 0.0f), row.kept) << row.seconds << " s, " << row.distance << " m";
            gTrafficModel = nullptr;
        }
    }
    gTrafficModel = nullptr;
    gTrafficOffScreen = true;
    views.Restore();
}

// With ten vehicles not its own in play the manager puts out nothing.
TEST_F(TrafficManagerTest, TenOtherVehiclesLeaveNoRoomForTraffic)
{
    ASSERT_NE(Make(), nullptr);
    for (int i = 0; i < 9; ++i)
        ASSERT_GE(scenario->AddVehicle("AIVehicle", {-60.0f, 0.5f, -75.0f + 5.0f * static_cast<float>(i)}, kNorth,
                                       DRIVER_RACER),
                  0);
    EXPECT_TRUE(manager->NeedsTraffic());
    ASSERT_GE(scenario->AddVehicle("AIVehicle", {-70.0f, 0.5f, -75.0f}, kNorth, DRIVER_RACER), 0);
    EXPECT_FALSE(manager->NeedsTraffic());
    Centre camera(kSouthCamera, kNorth);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    for (int i = 0; i < 10; ++i)
        manager->Update(0.5f);
    EXPECT_TRUE(manager->GetVehicles().empty());
}

// A car of the pool still loading is wanted by the manager and not counted as parked: it leaves
// no room for traffic among ten vehicles in play.
TEST_F(TrafficManagerTest, ALoadingCarIsWantedAndNotParked)
{
    ASSERT_NE(Make(), nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_GE(scenario->AddVehicle("AIVehicle", {-60.0f, 0.5f, -75.0f + 5.0f * static_cast<float>(i)}, kNorth,
                                       DRIVER_RACER),
                  0);
    coptest::LoadingCop loading;
    ASSERT_TRUE(manager->Attach(&loading.vehicle));
    ASSERT_EQ(manager->GetVehicles().size(), 1u);
    EXPECT_EQ(manager->OnQueryVehicleCache(&loading.vehicle, manager), VCR_WANT);
    EXPECT_FALSE(manager->NeedsTraffic());
    loading.vehicle.loading = false; // loaded and never put out: parked
    EXPECT_EQ(manager->OnQueryVehicleCache(&loading.vehicle, manager), VCR_DONTCARE);
    EXPECT_TRUE(manager->NeedsTraffic());
    EXPECT_TRUE(manager->Detach(&loading.vehicle));
}

// Cars park once off screen and far away, also at density 0 (then after 12 s beyond 130 m),
// whose timers stand still; FlushAllTraffic without release keeps the pool, with release empties it.
TEST_F(TrafficManagerTest, ParksFarCarsAndFlushesThePool)
{
    ASSERT_NE(Make(), nullptr);
    EXPECT_FLOAT_EQ(TrafficOffScreenTime.GetValue(0.0f), 12.0f);
    EXPECT_FLOAT_EQ(TrafficOffScreenDistance.GetValue(0.0f), 130.0f);
    Centre camera(kSouthCamera, kNorth);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    for (int i = 0; i < 40 && manager->GetVehicles().empty(); ++i)
        manager->Update(0.5f);
    ASSERT_EQ(manager->GetVehicles().size(), 1u);
    IVehicle *car = manager->GetVehicles()[0];
    ASSERT_TRUE(car->IsActive());
    EXPECT_EQ(manager->OnQueryVehicleCache(car, manager), VCR_WANT);
    EXPECT_EQ(manager->OnQueryVehicleCache(car, nullptr), VCR_DONTCARE);

    // Density 0: timers freeze, yet the far car (the sim has no camera: every car is at 0 m) stays.
    race->mPlayMode = GRaceStatus::kPlayMode_Racing;
    race->mTrafficDensity = 0;
    const float timer = manager->GetPatternTimer(0), sinceNew = manager->GetNewInstanceTimer();
    manager->Update(1.0f);
    EXPECT_EQ(manager->GetPatternTimer(0), timer);
    EXPECT_EQ(manager->GetNewInstanceTimer(), sinceNew);
    EXPECT_TRUE(manager->ValidateVehicle(car, 0.0f));
    EXPECT_FALSE(manager->ValidateVehicle(nullptr, 0.0f));
    // A car off the world is parked whatever the density.
    car->GetSimable()->GetRigidBody()->SetPosition({500.0f, 0.5f, 500.0f});
    for (int i = 0; i < 10 && !car->IsOffWorld(); ++i)
        scenario->Step(1);
    ASSERT_TRUE(car->IsOffWorld());
    EXPECT_FALSE(manager->ValidateVehicle(car, 0.0f));
    manager->Update(1.0f);
    EXPECT_FALSE(car->IsActive());
    EXPECT_EQ(manager->GetVehicles().size(), 1u);
    EXPECT_EQ(manager->GetPatternTimer(0), timer);
    // Back in the pool as a parked car; FlushAllTraffic without release restarts the timers.
    car->GetAIVehiclePtr()->SetSpawned();
    car->Activate();
    car->SetVehicleOnGround({1.75f, 0.0f, -50.0f}, kNorth);
    scenario->Step(1);
    ASSERT_TRUE(car->IsActive());

    manager->FlushAllTraffic(false);
    EXPECT_EQ(manager->GetVehicles().size(), 1u);
    EXPECT_FALSE(car->IsActive());
    EXPECT_EQ(manager->OnQueryVehicleCache(car, manager), VCR_DONTCARE);
    EXPECT_LT(manager->GetPatternTimer(0), 1.0f);

    // The parked car is reused for its type before any new one is made.
    EXPECT_EQ(manager->GetAvailableTrafficVehicle(Key(kCar), true), car);
    EXPECT_EQ(manager->GetAvailableTrafficVehicle(0, true), nullptr);

    manager->FlushAllTraffic(true);
    EXPECT_TRUE(manager->GetVehicles().empty());
}

namespace
{
// A cop manager that is also a vehicle cache, with a cop request that may be pending.
class CopManager : public UTL::COM::Object, public ICopMgr, public IVehicleCache
{
  public:
    CopManager() : UTL::COM::Object(2), ICopMgr(this), IVehicleCache(this) {}
    const IVehicleCache &GetCache() const { return *this; }
    bool pending = false;
    bool IsCopRequestPending() override { return pending; }
    const char *GetCacheName() const override { return "AICopManager"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}

    bool VehicleSpawningEnabled(bool) override { return true; }
    void ResetCopsForRestart(bool) override {}
    void SetAllBustedTimersToZero() override {}
    void PursuitIsEvaded(IPursuit *) override {}
    bool IsCopSpawnPending() const override { return false; }
    void SpawnCop(UMath::Vector3 &, UMath::Vector3 &, const char *, bool, bool) override {}
    bool PlayerPursuitHasCop() const override { return false; }
    bool CanPursueRacers() override { return false; }
    bool IsPlayerPursuitActive() override { return false; }
    void LockoutCops(bool) override {}
    void NoNewPursuitsOrCops() override {}
    void PursueAtHeatLevel(int) override {}
    float GetLockoutTimeRemaining() const override { return 0.0f; }
};
} // namespace

// The cop manager may take parked traffic cars but not active ones; while it has a cop request
// pending traffic density is 0.
TEST_F(TrafficManagerTest, CopManagerMayTakeOnlyParkedCars)
{
    ASSERT_NE(Make(), nullptr);
    CopManager cops;
    Centre camera(kSouthCamera, kNorth);
    race->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    for (int i = 0; i < 40 && manager->GetVehicles().empty(); ++i)
        manager->Update(0.5f);
    ASSERT_FALSE(manager->GetVehicles().empty());
    IVehicle *car = manager->GetVehicles()[0];
    ASSERT_TRUE(car->IsActive());
    EXPECT_EQ(manager->OnQueryVehicleCache(car, &cops.GetCache()), VCR_WANT);
    car->GetAIVehiclePtr()->UnSpawn();
    ASSERT_FALSE(car->IsActive());
    EXPECT_EQ(manager->OnQueryVehicleCache(car, &cops.GetCache()), VCR_DONTCARE);

    EXPECT_FLOAT_EQ(manager->ComputeDensity(), 1.0f);
    cops.pending = true;
    EXPECT_FLOAT_EQ(manager->ComputeDensity(), 0.0f);
}

// Traffic put out around a standing camera south of the junction drives its lanes into and
// through the junction, and the same run twice moves every car alike.
TEST(TrafficManagerScenario, TrafficDrivesItsLanesThroughTheJunctionAlikeTwice)
{
    Vexil::System::Init();
    const unsigned int seed = bDefaultSeed;
    std::vector<std::vector<UMath::Vector3>> runs[2];
    for (auto &run : runs)
    {
        bDefaultSeed = 0x13579BDF;
        AIScenario scenario(testsupport::JunctionMap(), {testsupport::ScenarioCar(kCar)}, &Patterns);
        ASSERT_TRUE(scenario.IsReady());
        GRaceStatus race(nullptr);
        Centre camera(kSouthCamera, kNorth);
        Sim::IActivity *activity = AITrafficManager::Construct(Sim::Param());
        ASSERT_NE(activity, nullptr);
        auto *manager = static_cast<AITrafficManager *>(activity);
        std::vector<IVehicle *> seen;
        std::vector<std::vector<UMath::Vector3>> tracks;
        for (int step = 0; step < 600; ++step)
        {
            scenario.Step(1);
            for (IVehicle *car : manager->GetVehicles())
                if (std::find(seen.begin(), seen.end(), car) == seen.end())
                {
                    seen.push_back(car);
                    tracks.emplace_back();
                }
            for (size_t i = 0; i < seen.size(); ++i)
                if (seen[i]->IsActive())
                    tracks[i].push_back(seen[i]->GetPosition());
        }
        ASSERT_GE(seen.size(), 2u);
        for (const std::vector<UMath::Vector3> &track : tracks)
        {
            ASSERT_FALSE(track.empty());
            // On the roads: inside the arms' eight metres either side of an axis.
            for (const UMath::Vector3 &p : track)
                ASSERT_TRUE(std::abs(p.x) < 9.0f || std::abs(p.z) < 9.0f) << p.x << ", " << p.z;
        }
        // Some car has moved on from where it was put out.
        float moved = 0.0f;
        for (const std::vector<UMath::Vector3> &track : tracks)
            moved = std::max(moved, std::sqrt(VU0_v3distancesquare(track.front(), track.back())));
        EXPECT_GT(moved, 20.0f);
        run = tracks;
        manager->Release();
    }
    bDefaultSeed = seed;
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
    {
        ASSERT_EQ(runs[0][i].size(), runs[1][i].size());
        for (size_t k = 0; k < runs[0][i].size(); ++k)
        {
            EXPECT_EQ(runs[0][i][k].x, runs[1][i][k].x);
            EXPECT_EQ(runs[0][i][k].z, runs[1][i][k].z);
        }
    }
}

} // namespace ai_traffic_manager_test
