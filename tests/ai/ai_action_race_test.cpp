#include "ai/ai_action_race.h"
#include "ai/ai_goal.h"
#include "ai/ai_tables.h"
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "ai/ai_vehicle_human.h"
#include "ai/icheater.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_parameters.h"
#include "physics/behavior.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "render/display_frame.h"
#include "sim/sim.h"
#include "sim/sim_fakes.h"
#include "support/ai_fixture.h"
#include "support/ai_scenario.h"
#include "support/car_writer.h"
#include "support/pursuit_fake.h"
#include "support/sim_fixture.h"
#include "support/vehicle_ai_fake.h"
#include "vehicle/chassis.h"
#include "vehicle/iengine.h"
#include "vehicle/input_controls.h"
#include "vehicle/performance_info.h"
#include "world/path_finder.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ai_action_race_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::AttribValue;

constexpr float kDt = 0.1f; // s per think in the timing tests

// The scenario's player car (a human's AI) handed to its AI; null when it is not a human's.
AIVehicleHuman *PlayerUnderAI(testsupport::AIScenario &scenario, int car)
{
    auto *ai = dynamic_cast<AIVehicleHuman *>(scenario.AI(car));
    if (ai != nullptr)
        ai->SetAiControl(true);
    return ai;
}

// The "aivehicle" record the fake AIs read and a gameplay character whose skill the career bias
// reads.
constexpr float kCharacterSkill = 0.8f;
void RaceAttributes(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    testsupport::RacerAttributes(schema, vault);
    schema.Class("gameplay").Field("#B1ECE070", "float").Field("racefinish", "int");
    vault.ExportClass("gameplay");
    vault.Collection("gameplay", "ace").Set("#B1ECE070", kCharacterSkill);
    vault.Collection("gameplay", "finish_race").Set("racefinish", 1); // a race with a finish line
    // Capped under the pursuit speed floors (10 and 40 km/h).
    vault.Collection("aivehicle", "crawler_ai")
        .Set("MAXIMUM_AI_SPEED", 7.2f)
        .Set("TopSpeedMultiplier", 1.0f)
        .Set("AccelerationMultiplier", 1.0f);
}

// The AI car grips, boosts and holds more than the player's car.
testsupport::CarDesc StrongCar()
{
    return testsupport::RacerCar("strong")
        .Set("tires", "STATIC_GRIP", AttribValue::Of(AxlePair{1.3f, 1.2f}))
        .Set("chassis", "AERO_COEFFICIENT", 0.3f)
        .Set("nos", "TORQUE_BOOST", 0.4f)
        .Set("nos", "NOS_CAPACITY", 6.0f);
}
testsupport::CarDesc WeakCar()
{
    return testsupport::RacerCar("weak")
        .Set("tires", "STATIC_GRIP", AttribValue::Of(AxlePair{0.9f, 1.0f}))
        .Set("chassis", "AERO_COEFFICIENT", 0.1f)
        .Set("nos", "TORQUE_BOOST", 0.1f)
        .Set("nos", "NOS_CAPACITY", 3.0f);
}

class Vehicle : public aitest::TestVehicle
{
  public:
    Vehicle(aitest::TestCar &car, const char *carName)
        : aitest::TestVehicle(car), attributes(Attrib::StringToKey(carName)), mCar(car)
    {
    }
    Attrib::Gen::pvehicle attributes;
    DriverStyle style = STYLE_RACING;
    bool staging = false;
    bool destroyed = false;
    IVehicleAI *ai = nullptr;
    std::optional<Physics::Info::Performance> performance;

    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { return attributes; }
    DriverStyle GetDriverStyle() const override { return style; }
    bool IsStaging() const override { return staging; }
    bool IsDestroyed() const override { return destroyed; }
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
    float GetSpeed() const override { return mCar.GetSpeed(); }
    bool GetPerformance(Physics::Info::Performance &p) const override
    {
        if (performance)
            p = *performance;
        return performance.has_value();
    }
    void ComputeHeading(UMath::Vector3 *heading) override { *heading = mCar.forward; }

  private:
    aitest::TestCar &mCar;
};

// The owner: the test car's simable and body, told apart as a player's car when asked.
class Car : public aitest::TestCar
{
  public:
    bool player = false;
    bool IsPlayer() const override { return player; }
};

// The AI of a car: its navigators, target, pursuit and performance, and what the action asks of it.
class VehicleAI : public testsupport::AbortingVehicleAI
{
  public:
    explicit VehicleAI(UTL::COM::Object *owner) : AbortingVehicleAI(owner), attributes(Attrib::StringToKey("racer_ai"))
    {
    }
    WRoadNav nav;
    WRoadNav future;
    Attrib::Gen::aivehicle attributes;
    float topSpeed = 70.0f;    // m/s
    float acceleration = 4.0f; // m/s^2 at every speed
    float skill = 1.0f;
    UCrc32 goal = UCrc32("AIGoalRacer");
    AITarget *target = nullptr;
    IPursuit *pursuit = nullptr;
    UMath::Vector3 seekAhead = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 driveTarget = {0.0f, 0.0f, 0.0f};
    float driveSpeed = -1.0f;
    unsigned int flags = 0;
    float avoidableRadius = 0.0f;
    std::vector<eLaneSelection> resets;

    WRoadNav *GetDriveToNav() override { return &nav; }
    void SetDriveSpeed(float speed) override { driveSpeed = speed; }
    float GetDriveSpeed() const override { return driveSpeed; }
    void SetDriveTarget(const UMath::Vector3 &t) override { driveTarget = t; }
    const UMath::Vector3 &GetDriveTarget() const override { return driveTarget; }
    void ResetDriveToNav(eLaneSelection selection) override { resets.push_back(selection); }
    AITarget *GetTarget() const override { return target; }
    void SetAvoidableRadius(float radius) override { avoidableRadius = radius; }
    float GetTopSpeed() const override { return topSpeed; }
    float GetAcceleration(float) const override { return acceleration; }
    const Attrib::Gen::aivehicle &GetAttributes() const override { return attributes; }
    IPursuit *GetPursuit() override { return pursuit; }
    const UMath::Vector3 &GetSeekAheadPosition() override { return seekAhead; }
    WRoadNav *GetFutureRoad() override { return &future; }
    UCrc32 GetGoalName() const override { return goal; }
    float GetSkill() const override { return skill; }
    void DoDriving(unsigned int f) override { flags = f; }
    unsigned int GetDriveFlags() const override { return flags; }
    bool GetWorldAvoidanceInfo(float dT, UMath::Vector3 &leftNormal, UMath::Vector3 &rightNormal) const override
    {
        std::abort();
    }
};

class Engine : public IEngine
{
  public:
    explicit Engine(UTL::COM::Object *owner) : IEngine(owner) {}
    float capacity = 1.0f;
    float GetNOSCapacity() const override { return capacity; }
    float GetRPM() const override { std::abort(); }
    float GetRedline() const override { std::abort(); }
    float GetMaxRPM() const override { std::abort(); }
    float GetMinRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float speed) override { std::abort(); }
    bool IsNOSEngaged() const override { std::abort(); }
    float GetNOSFlowRate() const override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    bool HasNOS() const override { std::abort(); }
    void ChargeNOS(float amount) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }
};

class Input : public simtest::FakeIInput
{
  public:
    explicit Input(UTL::COM::Object *owner) : simtest::FakeIInput(owner) {}
    InputControls controls = {};
    const InputControls &GetControls() const override { return controls; }
    void SetControlNOS(bool on) override { controls.fNOS = on; }
};

class Cheater : public ICheater
{
  public:
    explicit Cheater(UTL::COM::Object *owner) : ICheater(owner) {}
    float cheat = 0.0f;
    float GetCatchupCheat() const override { return cheat; }
};

class Perpetrator : public IPerpetrator
{
  public:
    explicit Perpetrator(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    GRacerInfo *racer = nullptr;
    GRacerInfo *GetRacerInfo() const override { return racer; }
    float GetHeat() const override { std::abort(); }
    void SetHeat(float heat) override { std::abort(); }
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { std::abort(); }
    void AddCostToState(int cost) override { std::abort(); }
    int GetCostToState() const override { std::abort(); }
    void SetCostToState(int cost) override { std::abort(); }
    bool IsRacing() const override { std::abort(); }
    bool IsBeingPursued() const override { std::abort(); }
    bool IsHiddenFromCars() const override { std::abort(); }
    bool IsHiddenFromHelicopters() const override { std::abort(); }
    bool IsPartiallyHidden(float &howHidden) const override { std::abort(); }
    void AddToPendingRepPointsFromCopDestruction(int amount) override { std::abort(); }
    void AddToPendingRepPointsNormal(int amount) override { std::abort(); }
    int GetPendingRepPointsNormal() const override { std::abort(); }
    int GetPendingRepPointsFromCopDestruction() const override { std::abort(); }
    void ClearPendingRepPoints() override { std::abort(); }
    void SetRacerInfo(GRacerInfo *info) override { std::abort(); }
    float GetLastTrafficHitTime() const override { std::abort(); }
    void Set911CallTime(float time) override { std::abort(); }
    float Get911CallTime() const override { std::abort(); }
};

class Pursuit : public testsupport::PursuitFake
{
  public:
    explicit Pursuit(UTL::COM::Object *owner) : testsupport::PursuitFake(owner) {}
    AITarget *target = nullptr;
    bool jerk = false;
    AITarget *GetTarget() const override { return target; }
    bool GetIsAJerk() const override { return jerk; }
};

class PursuitAI : public IPursuitAI
{
  public:
    explicit PursuitAI(UTL::COM::Object *owner) : IPursuitAI(owner) {}
    UCrc32 supportGoal;
    const UCrc32 &GetSupportGoal() const override { return supportGoal; }
    void StartPatrol() override { std::abort(); }
    void StartRoadBlock() override { std::abort(); }
    void StartFlee() override { std::abort(); }
    void SetInPursuit(bool inPursuit) override { std::abort(); }
    bool GetInPursuit() const override { std::abort(); }
    void StartPursuit(AITarget *target, ISimable *targetSimable) override { std::abort(); }
    void DoInPositionGoal() override { std::abort(); }
    void EndPursuit() override { std::abort(); }
    AITarget *GetPursuitTarget() const override { std::abort(); }
    bool StartSupportGoal() override { std::abort(); }
    AITarget *PursuitRequest() override { std::abort(); }
    void SetInFormation(bool inFormation) override { std::abort(); }
    bool GetInFormation() const override { std::abort(); }
    void SetInPosition(bool inPosition) override { std::abort(); }
    bool GetInPosition() const override { std::abort(); }
    void SetPursuitOffset(const UMath::Vector3 &offset) override { std::abort(); }
    const UMath::Vector3 &GetPursuitOffset() const override { std::abort(); }
    void SetInPositionGoal(const UCrc32 &goal) override { std::abort(); }
    const UCrc32 &GetInPositionGoal() const override { std::abort(); }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { std::abort(); }
    const UMath::Vector3 &GetInPositionOffset() const override { std::abort(); }
    void SetBreaker(bool breaker) override { std::abort(); }
    bool GetBreaker() const override { std::abort(); }
    void SetChicken(bool chicken) override { std::abort(); }
    bool GetChicken() const override { std::abort(); }
    void SetDamagedByPerp(bool damaged) override { std::abort(); }
    bool GetDamagedByPerp() const override { std::abort(); }
    SirenState GetSirenState() const override { std::abort(); }
    float GetTimeSinceTargetSeen() const override { std::abort(); }
    void ZeroTimeSinceTargetSeen() override { std::abort(); }
    bool CanSeeTarget(AITarget *target) override { std::abort(); }
    void SetSupportGoal(UCrc32 goal) override { std::abort(); }
    void SetWithinEngagementRadius() override { std::abort(); }
    bool WasWithinEngagementRadius() const override { std::abort(); }
};

// One car the action can drive: its body and simable, vehicle, AI, engine and input.
struct RaceCar
{
    explicit RaceCar(const char *carName) : vehicle(car, carName), ai(&car), engine(&car), input(&car)
    {
        vehicle.ai = &ai;
    }
    Car car;
    Vehicle vehicle;
    VehicleAI ai;
    Engine engine;
    Input input;
};

// The car at z (m) on the z axis, doing speed (m/s) along its heading, +z (forward 1) or -z (-1).
void Drive(RaceCar &c, float z, float speed, float forward = 1.0f)
{
    c.car.position = {0.0f, 0.0f, z};
    c.car.forward = {0.0f, 0.0f, forward};
    c.car.velocity = {0.0f, 0.0f, speed * forward};
}

// Somebody else's interface holder (a pursuit, a player).
class Holder : public UTL::COM::Object
{
  public:
    Holder() : UTL::COM::Object(1) {}
};

class Player : public simtest::FakeIPlayer
{
  public:
    Player(UTL::COM::Object *owner, ISimable *simable) : simtest::FakeIPlayer(owner), mSimable(simable)
    {
        AddToList(PLAYER_ALL);
        AddToList(PLAYER_LOCAL);
    }
    ISimable *GetSimable() const override { return mSimable; }

  private:
    ISimable *mSimable;
};

// An action whose off-path task runs are counted.
class CountingRace : public AIActionRace
{
  public:
    explicit CountingRace(AIActionParams *params) : AIActionRace(params) {}
    int runs = 0;
    bool OnTask(HSIMTASK__ *task, float dT) override
    {
        if (task != nullptr && task == GetResetTask())
            ++runs;
        return AIActionRace::OnTask(task, dT);
    }
};

class RaceActionTest : public ::testing::Test
{
  protected:
    RaceActionTest()
        : sim(testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(),
              testsupport::CarAttributes({StrongCar(), WeakCar()}, &RaceAttributes))
    {
        sim.Init();
    }

    // A players' car with an AI of this top speed.
    RaceCar &AddPlayer(const char *carName, float topSpeed)
    {
        players.push_back(std::make_unique<RaceCar>(carName));
        RaceCar &p = *players.back();
        p.ai.topSpeed = topSpeed;
        p.vehicle.AddToList(VEHICLE_PLAYERS);
        return p;
    }

    AIActionRace &Make(RaceCar &c)
    {
        AIActionParams params = {&c.car};
        action.reset(static_cast<AIActionRace *>(AIAction::CreateInstance(UCrc32("AIActionRace"), &params)));
        EXPECT_NE(action, nullptr);
        return *action;
    }

    testsupport::SimHarness sim;
    RaceCar own{"strong"};
    std::vector<std::unique_ptr<RaceCar>> players;
    std::unique_ptr<AIActionRace> action;
};

// g1 of a test car: its grip with the downforce at its top speed.
float EndGrip(const char *carName, float g0, float topSpeed)
{
    const Attrib::Gen::pvehicle car(Attrib::StringToKey(carName));
    const BehaviorSpecsPtr<Attrib::Gen::chassis> chassis(car);
    const float g = -9.81f; // the writer's GRAVITY
    return g0 * (g - Physics::Info::AerodynamicDownforce(chassis, topSpeed) / car.MASS()) / g;
}
} // namespace

TEST(RaceSpeedLimit, CorneringSpeedsOnStraightsCurvesAndWithoutGrip)
{
    struct Row
    {
        const char *name;
        float grip, curvature, maxSpeed, expected;
    };
    for (const Row &r :
         {Row{"straight", 1.2f, 0.0f, 60.0f, 60.0f},
          Row{"curve", 1.2f, 1.0f / 30.0f, 60.0f, std::sqrt(9.8f * 1.2f * 30.0f)},
          Row{"curve past the cap", 1.2f, 1.0f / 3000.0f, 60.0f, 60.0f},
          Row{"left curve", 1.2f, -1.0f / 30.0f, 60.0f, std::sqrt(9.8f * 1.2f * 30.0f)},
          Row{"no grip", 0.0f, 1.0f / 30.0f, 60.0f, 0.0f}, Row{"no grip on a straight", 0.0f, 0.0f, 60.0f, 0.0f},
          Row{"no top speed", 1.2f, 0.0f, 0.0f, 0.0f}})
        EXPECT_NEAR(GetSpeedLimitForCurvature(r.grip, r.curvature, r.maxSpeed), r.expected, 1e-3f) << r.name;

    EXPECT_EQ(GetSpeedLimit(0.0f, 1.2f, 0.01f, 60.0f), 60.0f);
    EXPECT_EQ(GetSpeedLimit(0.0f, 1.2f, 0.01f, 0.0f), 0.1f);
    EXPECT_EQ(GetSpeedLimit(0.0f, 0.0f, 0.0f, -5.0f), 0.1f);
    // Without grip growth it is the constant-grip limit; with it the lateral demand meets the grip.
    EXPECT_NEAR(GetSpeedLimit(1.0f / 30.0f, 1.2f, 0.0f, 60.0f), std::sqrt(9.8f * 1.2f * 30.0f), 1e-3f);
    const float k = 1.0f / 40.0f, grip = 1.0f, perSpeed = 0.01f;
    const float v = GetSpeedLimit(k, grip, perSpeed, 100.0f);
    EXPECT_GT(v, std::sqrt(9.8f * grip / k));
    EXPECT_NEAR(k * v * v, 9.8f * (grip + perSpeed * v), 1e-2f);
    EXPECT_EQ(GetSpeedLimit(-k, grip, perSpeed, 100.0f), v);
    EXPECT_EQ(GetSpeedLimit(k, grip, perSpeed, 20.0f), 20.0f);
    EXPECT_EQ(GetSpeedLimit(1.0f / 30.0f, 0.0f, 0.0f, 60.0f), 0.0f);
}

TEST_F(RaceActionTest, OutsideACareerRaceTheWeakerOfTheCarAndThePlayersCarsCounts)
{
    own.ai.topSpeed = 70.0f;
    AddPlayer("weak", 60.0f);
    const AIActionRace &a = Make(own);
    EXPECT_FLOAT_EQ(a.GetStartGrip(), 0.9f);
    EXPECT_FLOAT_EQ(a.GetEndGrip(), std::min(EndGrip("strong", 1.2f, 70.0f), EndGrip("weak", 0.9f, 60.0f)));
    EXPECT_GT(a.GetEndGrip(), a.GetStartGrip()); // downforce adds grip
    EXPECT_NEAR(a.GetNosCapability(), 0.1f, 1e-5f);
    EXPECT_NEAR(a.GetUsableNOS(), (3.0f / 6.0f) * (0.1f / 0.4f), 1e-5f);
    EXPECT_FLOAT_EQ(a.GetBottleTime(), 6.0f);
    EXPECT_FLOAT_EQ(a.GetTopSpeed(), 60.0f);

    // The player's car weaker no more: the AI car keeps its own figures.
    RaceCar weakling("weak");
    weakling.ai.topSpeed = 50.0f;
    players.clear();
    AddPlayer("strong", 80.0f);
    const AIActionRace &w = Make(weakling);
    EXPECT_FLOAT_EQ(w.GetStartGrip(), 0.9f);
    EXPECT_FLOAT_EQ(w.GetEndGrip(), EndGrip("weak", 0.9f, 50.0f));
    EXPECT_NEAR(w.GetNosCapability(), 0.1f, 1e-5f);
    EXPECT_NEAR(w.GetUsableNOS(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(w.GetBottleTime(), 3.0f);
    EXPECT_FLOAT_EQ(w.GetTopSpeed(), 50.0f);

    // A players' car without an AI has no top speed or grip to compare; its nitrous still counts.
    players.back()->vehicle.ai = nullptr;
    AddPlayer("weak", 0.0f); // an AI that reports no top speed
    const AIActionRace &b = Make(own);
    EXPECT_FLOAT_EQ(b.GetTopSpeed(), 70.0f);
    EXPECT_NEAR(b.GetNosCapability(), 0.1f, 1e-5f);
}

TEST_F(RaceActionTest, InACareerRaceTheRacersSkillBiasesTowardsItsOwnPerformance)
{
    own.ai.topSpeed = 70.0f;
    AddPlayer("weak", 60.0f).vehicle.performance = Physics::Info::Performance(0.5f, 0.6f, 1.0f);
    AddPlayer("weak", 60.0f).vehicle.performance = Physics::Info::Performance(0.3f, 0.9f, 0.2f);
    AddPlayer("weak", 60.0f); // reports no rating
    GRaceParameters race(GRace::kRaceType_Circuit);
    GRaceStatus status(&race);
    status.SetRaceContext(GRace::kRaceContext_Career);
    GCharacter ace(Attrib::StringToKey("ace"));
    GRacerInfo racer;
    racer.mGameCharacter = &ace;
    Perpetrator perpetrator(&own.car);
    perpetrator.racer = &racer;

    AIActionRace &a = Make(own);
    // Best ratings (0.5, 0.9, 1): (0.8 - 0.5) / 0.5, below the best, and no room above a full rating.
    EXPECT_FLOAT_EQ(a.GetPerformanceBias().TopSpeed, 0.6f);
    EXPECT_EQ(a.GetPerformanceBias().Handling, 0.0f);
    EXPECT_EQ(a.GetPerformanceBias().Acceleration, 0.0f);
    EXPECT_FLOAT_EQ(a.GetTopSpeed(), 60.0f + 10.0f * 0.6f);

    players[1]->vehicle.performance = Physics::Info::Performance(0.3f, 0.4f, 0.2f);
    a.ComputePotentials();
    EXPECT_FLOAT_EQ(a.GetPerformanceBias().Handling, 0.5f); // (0.8 - 0.6) / 0.4
    EXPECT_FLOAT_EQ(a.GetStartGrip(), 0.9f + (1.2f - 0.9f) * 0.5f);

    // No rating at all: the bias stays as it was.
    players[0]->vehicle.performance.reset();
    players[1]->vehicle.performance.reset();
    a.ComputePotentials();
    EXPECT_FLOAT_EQ(a.GetPerformanceBias().TopSpeed, 0.6f);

    // A racer without a character has skill 0; outside the career there is no bias.
    players[0]->vehicle.performance = Physics::Info::Performance(0.5f, 0.6f, 0.2f);
    racer.mGameCharacter = nullptr;
    a.ComputePotentials();
    EXPECT_EQ(a.GetPerformanceBias().TopSpeed, 0.0f);
    racer.mGameCharacter = &ace;
    status.SetRaceContext(GRace::kRaceContext_QuickRace);
    a.ComputePotentials();
    EXPECT_EQ(a.GetPerformanceBias().TopSpeed, 0.0f);
    EXPECT_FLOAT_EQ(a.GetTopSpeed(), 60.0f);
}

TEST_F(RaceActionTest, TheSpeedLimitDropsAtOnceAndClimbsAtThePotentialAcceleration)
{
    own.ai.topSpeed = 40.0f;
    AIActionRace &a = Make(own);
    Drive(own, 0.0f, 60.0f);
    a.BeginAction(kDt);
    EXPECT_FLOAT_EQ(a.GetSpeedLimit(), 60.0f);
    a.Update(kDt);
    EXPECT_FLOAT_EQ(a.GetPotentialSpeedValue(), 40.0f);
    EXPECT_FLOAT_EQ(a.GetSpeedLimit(), 40.0f);
    EXPECT_FLOAT_EQ(own.ai.driveSpeed, 40.0f);
    EXPECT_EQ(own.ai.flags, AIVehicle::kDriveSteering | AIVehicle::kDriveGasBrake | AIVehicle::kDriveReverse);
    EXPECT_FLOAT_EQ(own.ai.avoidableRadius, AiNavLookAheadTable.GetValue(60.0f));

    Drive(own, 0.0f, 0.0f);
    a.BeginAction(kDt);
    const float A = a.GetPotentialAcceleration(0.0f, 1.0f, false, false);
    EXPECT_FLOAT_EQ(A, 4.0f);
    for (int i = 1; i <= 10; ++i)
    {
        a.Update(kDt);
        EXPECT_NEAR(a.GetSpeedLimit(), A * kDt * static_cast<float>(i), 1e-4f) << i;
    }
    for (int i = 0; i < 200; ++i)
        a.Update(kDt);
    EXPECT_FLOAT_EQ(a.GetSpeedLimit(), 40.0f);

    // A wrecked car keeps its limit but is asked to stand.
    own.vehicle.destroyed = true;
    a.Update(kDt);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f);
    // Staging creeps at 2.5 to 3 mph.
    own.vehicle.destroyed = false;
    own.vehicle.staging = true;
    own.ai.skill = 0.5f;
    a.Update(kDt);
    EXPECT_FLOAT_EQ(own.ai.driveSpeed, 2.75f * 0.44703f);
}

TEST_F(RaceActionTest, PotentialAccelerationScalesWithNitrousCheatAndSlope)
{
    own.ai.acceleration = 4.0f;
    AddPlayer("weak", 60.0f).ai.acceleration = 2.0f;
    Cheater cheater(&own.car);
    cheater.cheat = 1.0f;
    AIActionRace &a = Make(own);
    const float nos = 1.0f + a.GetNosCapability();
    // The weaker car's 2 m/s^2, times the catch-up help 2 and the skill scale.
    EXPECT_FLOAT_EQ(a.GetPotentialAcceleration(10.0f, 1.0f, false, false), 2.0f * 2.0f);
    EXPECT_FLOAT_EQ(a.GetPotentialAcceleration(10.0f, 0.0f, false, false), 2.0f * 2.0f * 0.65f);
    EXPECT_FLOAT_EQ(a.GetPotentialAcceleration(10.0f, 0.0f, false, true), 2.0f * 2.0f * 0.82f);
    EXPECT_FLOAT_EQ(a.GetPotentialAcceleration(10.0f, 1.0f, true, false), 2.0f * 2.0f * nos);
    // Uphill the slope takes its share, never below 0.
    own.car.forward = {0.0f, 0.2f, 0.98f};
    EXPECT_NEAR(a.GetPotentialAcceleration(10.0f, 1.0f, false, false), 4.0f - 0.2f * 9.81f, 1e-5f);
    own.car.forward = {0.0f, 0.6f, 0.8f};
    EXPECT_EQ(a.GetPotentialAcceleration(10.0f, 1.0f, false, false), 0.0f);
}

TEST_F(RaceActionTest, UsableNitrousLeavesAReserve)
{
    AIActionRace &a = Make(own);
    Drive(own, 0.0f, 30.0f);
    a.BeginAction(kDt); // limit 30 m/s; own car only, so all of the bottle is usable
    ASSERT_FLOAT_EQ(a.GetUsableNOS(), 1.0f);
    const float bottle = a.GetBottleTime();
    struct Row
    {
        const char *name;
        float speed, capacity, skill;
        bool on;
        float expected; // s
    };
    for (const Row &r :
         {Row{"below 10 m/s", 9.9f, 1.0f, 1.0f, false, 0.0f}, Row{"at the limit", 30.0f, 1.0f, 1.0f, false, 0.0f},
          Row{"off, skill 1", 20.0f, 1.0f, 1.0f, false, (1.0f - 0.3f) * bottle},
          Row{"off, skill 0", 20.0f, 1.0f, 0.0f, false, (1.0f - 0.33f * 0.5f) * bottle},
          Row{"on, skill 0", 20.0f, 1.0f, 0.0f, true, 0.33f * bottle},
          Row{"on, skill 1, bottle nearly empty", 20.0f, 0.05f, 1.0f, true, 0.05f * bottle},
          Row{"off below the threshold", 20.0f, 0.3f, 1.0f, false, 0.0f}})
    {
        own.engine.capacity = r.capacity;
        EXPECT_NEAR(a.GetPotentialNOS(r.speed, r.on, r.skill), r.expected, 1e-4f) << r.name;
    }
}

// Nitrous decisions of a car creeping down from 19.5 m/s (so that the limit stays ahead of it) on a
// road it could take far faster: it wants nitrous as soon as the timers let it. Returns the think
// times of every switch (positive: on, negative: off).
struct NitrousRun
{
    std::vector<float> switches;
    bool everOn = false;
};

NitrousRun RunNitrous(AIActionRace &a, RaceCar &c, float seconds, float start = 19.5f, bool untilSwitch = false)
{
    const float creep = -0.001f;
    NitrousRun run;
    Drive(c, 0.0f, start);
    c.input.controls.fNOS = false;
    a.BeginAction(kDt);
    bool on = false;
    float speed = start;
    const int thinks = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 1; i <= thinks; ++i)
    {
        speed += creep;
        Drive(c, 0.0f, speed);
        a.Update(kDt);
        if (c.input.controls.fNOS != on)
        {
            on = c.input.controls.fNOS;
            run.switches.push_back(on ? i * kDt : -i * kDt);
            if (untilSwitch)
                return run;
        }
        run.everOn = run.everOn || on;
    }
    return run;
}

struct NitrousTiming
{
    const char *name;
    float skill;
    float refire; // s off before it may fire
    float hold;   // s on at least
};

class RaceNitrousTiming : public RaceActionTest, public ::testing::WithParamInterface<NitrousTiming>
{
};

TEST_P(RaceNitrousTiming, RefiresAfterItsRestAndHoldsItsMinimum)
{
    const NitrousTiming &t = GetParam();
    own.ai.acceleration = 0.0f; // the limit stays where BeginAction put it
    own.ai.topSpeed = 100.0f;
    own.ai.skill = t.skill;
    AIActionRace &a = Make(own);
    // Creeping down it wants nitrous; speeding up (measured above the potential acceleration) it
    // lets go as soon as the minimum burn is over.
    NitrousRun first = RunNitrous(a, own, t.refire + 1.0f, 19.5f, true);
    ASSERT_EQ(first.switches.size(), 1u);
    EXPECT_NEAR(first.switches[0], t.refire + kDt, 1.5f * kDt);

    bool on = true;
    float onFor = 0.0f;
    float speed = own.vehicle.GetSpeed();
    for (int i = 0; i < 100 && on; ++i)
    {
        speed += 0.0005f;
        Drive(own, 0.0f, speed);
        a.Update(kDt);
        on = own.input.controls.fNOS;
        if (on)
            onFor += kDt;
    }
    EXPECT_FALSE(on);
    EXPECT_NEAR(onFor, t.hold, 1.5f * kDt);

    // After the burn the rest starts again.
    float offFor = 0.0f;
    for (int i = 0; i < 400 && !own.input.controls.fNOS; ++i)
    {
        speed -= 0.001f;
        Drive(own, 0.0f, speed);
        a.Update(kDt);
        if (!own.input.controls.fNOS)
            offFor += kDt;
    }
    EXPECT_TRUE(own.input.controls.fNOS);
    EXPECT_NEAR(offFor, t.refire, 2.5f * kDt);
}

INSTANTIATE_TEST_SUITE_P(Race, RaceNitrousTiming,
                         ::testing::Values(NitrousTiming{"Skill1", 1.0f, 4.0f, 4.0f},
                                           NitrousTiming{"Skill0", 0.0f, 20.0f, 2.0f}),
                         [](const ::testing::TestParamInfo<NitrousTiming> &info)
                         { return std::string(info.param.name); });

TEST_F(RaceActionTest, NitrousNeverFiresBelow10MetresPerSecondStagingWreckedOrForAPlayer)
{
    own.ai.acceleration = 0.0f;
    struct Row
    {
        const char *name;
        float start;
        bool staging, destroyed, player;
        bool fires;
    };
    for (const Row &r :
         {Row{"free to fire", 19.5f, false, false, false, true}, Row{"below 10 m/s", 9.9f, false, false, false, false},
          Row{"just above 10 m/s", 10.5f, false, false, false, true},
          Row{"staging", 19.5f, true, false, false, false}, Row{"wrecked", 19.5f, false, true, false, false},
          Row{"a player's car", 19.5f, false, false, true, false}})
    {
        own.vehicle.staging = r.staging;
        own.vehicle.destroyed = r.destroyed;
        own.car.player = r.player;
        AIActionRace &a = Make(own);
        EXPECT_EQ(RunNitrous(a, own, 8.0f, r.start).everOn, r.fires) << r.name;
    }
}

TEST_F(RaceActionTest, ItIsNeverAttemptedOffTheRoadNetworkOrWithoutAnEngine)
{
    AIActionRace &a = Make(own);
    EXPECT_EQ(a.GetScore(), 0.0f);
    EXPECT_FALSE(a.IsFinished());
    EXPECT_FALSE(a.CanBeAttempted(kDt)) << "no road network";
    // A car without an engine.
    Car bare;
    Vehicle vehicle(bare, "strong");
    VehicleAI ai(&bare);
    Input input(&bare);
    AIActionParams params = {&bare};
    std::unique_ptr<AIAction> engineless(AIAction::CreateInstance(UCrc32("AIActionRace"), &params));
    ASSERT_NE(engineless, nullptr);
    EXPECT_FALSE(engineless->CanBeAttempted(kDt));
}

TEST_F(RaceActionTest, ANewInputBehaviourIsFetchedAgain)
{
    Car car;
    Vehicle vehicle(car, "strong");
    VehicleAI ai(&car);
    Engine engine(&car);
    AIActionParams params = {&car};
    std::unique_ptr<AIAction> a(AIAction::CreateInstance(UCrc32("AIActionRace"), &params));
    ASSERT_NE(a, nullptr);
    a->BeginAction(kDt);
    Input input(&car); // the input behaviour arrives after the action was made
    input.controls.fNOS = true;
    a->Update(kDt);
    EXPECT_TRUE(input.controls.fNOS) << "not known yet";
    a->OnBehaviorChange(MechanicKey(BEHAVIOR_MECHANIC_ENGINE));
    a->Update(kDt);
    EXPECT_TRUE(input.controls.fNOS) << "another mechanic";
    a->OnBehaviorChange(MechanicKey(BEHAVIOR_MECHANIC_INPUT));
    a->Update(kDt);
    EXPECT_FALSE(input.controls.fNOS); // standing still: no nitrous
}

TEST_F(RaceActionTest, ADragRaceUsesTheBiasedTopSpeedWhateverTheCurve)
{
    own.ai.topSpeed = 70.0f;
    own.vehicle.style = STYLE_DRAG;
    AIActionRace &a = Make(own);
    for (float curvature : {0.0f, 0.05f, 0.5f})
    {
        EXPECT_FLOAT_EQ(a.GetPotentialSpeed(curvature, 1.0f, true), 70.0f) << curvature;
        EXPECT_FLOAT_EQ(a.GetPotentialSpeed(curvature, 0.0f, true), 70.0f * 0.85f) << curvature;
    }
    EXPECT_LT(a.GetPotentialSpeed(0.05f, 1.0f, false), 70.0f);
    Drive(own, 0.0f, 10.0f);
    a.BeginAction(kDt);
    a.Update(kDt);
    EXPECT_FLOAT_EQ(a.GetPotentialSpeedValue(), 70.0f);
    EXPECT_EQ(own.ai.nav.GetLaneType(), WRoadNav::kLaneDrag);
    EXPECT_FLOAT_EQ(own.ai.avoidableRadius, AiDragNavLookAheadTable.GetValue(10.0f));
}

// A pursuit of a target car: the pursuer's AI and its pursuit aim at the same target record.
class RacePursuitTest : public RaceActionTest
{
  protected:
    RacePursuitTest() : pursuit(&pursuitHolder), target(&own.car)
    {
        AITarget::Register(&quarry.car);
        pursuit.target = &target;
        own.ai.pursuit = &pursuit;
        own.ai.target = &target;
        own.ai.goal = UCrc32("AIGoalPursuit");
    }
    ~RacePursuitTest() override
    {
        action.reset();
        AITarget::UnRegister(&quarry.car);
    }

    // The quarry at z = -10 doing 20 m/s north, its navigator (at the origin) ahead of it and its
    // seek-ahead point 50 m ahead.
    void Chase()
    {
        Drive(quarry, -10.0f, 20.0f);
        quarry.ai.seekAhead = {0.0f, 0.0f, 40.0f};
        target.Aquire(&quarry.car);
        AITarget::TrackAll();
    }

    RaceCar quarry{"weak"};
    Holder pursuitHolder;
    Pursuit pursuit;
    AITarget target;
};

struct PursuitCase
{
    const char *name;
    float lead;    // m ahead of the quarry
    float forward; // +1 facing the quarry's way, -1 facing back
    bool jerk;
    float expected;                 // m/s
    const char *aiRecord = "racer_ai"; // its MAXIMUM_AI_SPEED is the cap
};

class RacePursuitSpeed : public RacePursuitTest, public ::testing::WithParamInterface<PursuitCase>
{
};

TEST_P(RacePursuitSpeed, FollowsNearTheQuarryAndRacesWhenFarFromIt)
{
    const PursuitCase &c = GetParam();
    pursuit.jerk = c.jerk;
    own.ai.attributes = Attrib::Gen::aivehicle(Attrib::StringToKey(c.aiRecord));
    Chase();
    AIActionRace &a = Make(own);
    Drive(own, -10.0f + c.lead, 20.0f, c.forward);
    a.BeginAction(kDt);
    ASSERT_TRUE(a.IsPursuitMode());
    ASSERT_FALSE(a.IsFleeMode());
    a.Update(kDt);
    EXPECT_EQ(a.GetLastFindPosition().z, 40.0f); // the seek-ahead point
    EXPECT_NEAR(a.GetPotentialSpeedValue(), c.expected, 1e-3f);
}

// Cap 50 m/s (180 km/h), 55 in a jerk pursuit; the quarry does 20 m/s.
INSTANTIATE_TEST_SUITE_P(Race, RacePursuitSpeed,
                         ::testing::Values(PursuitCase{"Ahead100Along", 100.0f, 1.0f, false, 2.7777779f},
                                           PursuitCase{"Ahead100Back", 100.0f, -1.0f, false, 11.111111f},
                                           PursuitCase{"Behind20Along", -20.0f, 1.0f, false,
                                                       20.0f + 20.0f * 0.5555556f},
                                           // 225 m off: halfway from following (150 m) to racing (300 m).
                                           PursuitCase{"Ahead450AlongHalfway", 450.0f, 1.0f, false,
                                                       0.5f * 50.0f + 0.5f * 2.7777779f},
                                           PursuitCase{"Ahead1kmAlong", 1000.0f, 1.0f, false, 50.0f},
                                           PursuitCase{"Ahead1kmBack", 1000.0f, -1.0f, false, 50.0f},
                                           PursuitCase{"JerkAhead1km", 1000.0f, 1.0f, true, 55.0f},
                                           // A 2 m/s cap: both floors come down to it.
                                           PursuitCase{"SlowCapAhead100Back", 100.0f, -1.0f, false, 2.0f,
                                                       "crawler_ai"},
                                           PursuitCase{"SlowCapAhead100Along", 100.0f, 1.0f, false, 2.0f,
                                                       "crawler_ai"}),
                         [](const ::testing::TestParamInfo<PursuitCase> &info)
                         { return std::string(info.param.name); });

TEST_F(RacePursuitTest, AJerkPursuitRaisesTheTopSpeedByAFifthAndTheAccelerationByAHalf)
{
    own.ai.topSpeed = 60.0f;
    own.ai.acceleration = 4.0f;
    AIActionRace &a = Make(own);
    const float speed = a.GetPotentialSpeed(0.0f, 1.0f, true);
    const float acceleration = a.GetPotentialAcceleration(10.0f, 1.0f, false, false);
    ASSERT_GT(speed, 0.0f);
    ASSERT_GT(acceleration, 0.0f);
    pursuit.jerk = true;
    EXPECT_FLOAT_EQ(a.GetPotentialSpeed(0.0f, 1.0f, true), speed * 1.2f);
    EXPECT_FLOAT_EQ(a.GetPotentialAcceleration(10.0f, 1.0f, false, false), acceleration * 1.5f);
}

TEST_F(RacePursuitTest, ATargetWithoutAnAIIsChasedByItsPosition)
{
    Car plain; // a target that is no AI car
    plain.position = {5.0f, 0.0f, 300.0f};
    AITarget::Register(&plain);
    target.Aquire(&plain);
    AITarget::TrackAll();
    AIActionRace &a = Make(own);
    Drive(own, 0.0f, 20.0f);
    a.BeginAction(kDt);
    ASSERT_TRUE(a.IsPursuitMode());
    ASSERT_FALSE(a.IsDontSeekAhead());
    a.Update(kDt);
    EXPECT_EQ(a.GetLastFindPosition().x, 5.0f);
    EXPECT_EQ(a.GetLastFindPosition().z, 300.0f);
    EXPECT_GE(own.ai.driveSpeed, 0.0f);
    target.Clear();
    AITarget::UnRegister(&plain);
}

TEST_F(RacePursuitTest, AHeadOnRamAimsAtTheTargetItself)
{
    Chase();
    PursuitAI pursuitAI(&own.car);
    pursuitAI.supportGoal = UCrc32("AIGoalHeadOnRam");
    AIActionRace &a = Make(own);
    Drive(own, 50.0f, 20.0f);
    a.BeginAction(kDt);
    EXPECT_TRUE(a.IsDontSeekAhead());
    a.Update(kDt);
    EXPECT_EQ(a.GetLastFindPosition().z, -10.0f);

    // Another pursuit's target: no pursuit mode, so no head-on aim either.
    AITarget other(&own.car);
    pursuit.target = &other;
    other.Aquire(UMath::Vector3{0.0f, 0.0f, 500.0f});
    a.BeginAction(kDt);
    EXPECT_FALSE(a.IsPursuitMode());
    EXPECT_FALSE(a.IsDontSeekAhead());
}

TEST_F(RacePursuitTest, APursuerTurnsAroundForATargetBehindItAndThenFiresNoNitrous)
{
    // The quarry far ahead at 1 km: the pursuit speed is the cap, far above the car's 19.5 m/s.
    Drive(quarry, 1000.0f, 20.0f);
    quarry.ai.seekAhead = {0.0f, 0.0f, 1050.0f};
    target.Aquire(&quarry.car);
    AITarget::TrackAll();
    own.ai.acceleration = 0.0f;
    struct Row
    {
        const char *name;
        float z;           // the car's place; its navigator stays at the origin
        float along;       // the cosine between its motion and +z
        bool turn;         // the navigator lies behind its motion
        bool nitrous;      // whether its nitrous is checked
    };
    // Turning round takes a navigator more than 0.3 of the way behind the motion (cosine -0.3).
    for (const Row &r : {Row{"navigator ahead", -50.0f, 1.0f, false, true}, Row{"navigator behind", 50.0f, 1.0f, true, true},
                         Row{"navigator 0.31 behind", 50.0f, 0.31f, true, false},
                         Row{"navigator 0.29 behind", 50.0f, 0.29f, false, false}})
    {
        AIActionRace &a = Make(own);
        Drive(own, r.z, 19.5f);
        a.BeginAction(kDt);
        bool fired = false;
        bool turned = true;
        float speed = 19.5f;
        for (int i = 0; i < 60; ++i)
        {
            speed -= 0.001f;
            Drive(own, r.z, speed);
            own.car.velocity = {speed * std::sqrt(1.0f - r.along * r.along), 0.0f, speed * r.along};
            a.Update(kDt);
            fired = fired || own.input.controls.fNOS;
            turned = turned && a.IsTurnAroundActive();
        }
        EXPECT_EQ(turned, r.turn) << r.name;
        if (r.nitrous)
        {
            EXPECT_EQ(fired, !r.turn) << r.name;
        }
        if (r.turn)
        {
            EXPECT_EQ(own.ai.driveSpeed, 0.0f) << r.name;
        }
    }
}

TEST_F(RaceActionTest, AFleeingCarHeadsAwayFromThePlayer)
{
    RaceCar &chaser = AddPlayer("weak", 60.0f);
    Holder playerHolder;
    Player player(&playerHolder, &chaser.car);
    Drive(chaser, 0.0f, 20.0f);
    own.ai.goal = UCrc32("AIGoalFleePursuit");
    own.ai.nav.SetRaceFilter(true);
    AIActionRace &a = Make(own);

    // Close by: 500 m back along the chaser's way.
    Drive(own, 20.0f, 20.0f);
    a.BeginAction(kDt);
    EXPECT_TRUE(a.IsFleeMode());
    EXPECT_TRUE(a.IsPursuitMode());
    EXPECT_FALSE(own.ai.nav.GetRaceFilter());
    a.Update(kDt);
    EXPECT_FLOAT_EQ(a.GetLastFindPosition().z, -500.0f);

    // The chaser moved 10 m and is still more than 450 m from the point: the point stays.
    Drive(chaser, 10.0f, 20.0f);
    a.Update(kDt);
    EXPECT_FLOAT_EQ(a.GetLastFindPosition().z, -500.0f);

    // Far away: 500 m from the chaser on the far side of the car.
    Drive(own, 200.0f, 20.0f);
    a.Update(kDt);
    EXPECT_FLOAT_EQ(a.GetLastFindPosition().z, 510.0f);
}

TEST_F(RaceActionTest, TheOffPathCheckRunsEveryFifteenthStepFromTheSixtieth)
{
    AIActionParams params = {&own.car};
    auto counting = std::unique_ptr<CountingRace>(new CountingRace(&params));
    sim.Step(5);
    EXPECT_EQ(counting->GetResetTask(), nullptr);
    counting->BeginAction(kDt);
    ASSERT_NE(counting->GetResetTask(), nullptr);
    sim.Step(59);
    EXPECT_EQ(counting->runs, 0);
    sim.Step(1);
    EXPECT_EQ(counting->runs, 1);
    sim.Step(14);
    EXPECT_EQ(counting->runs, 1);
    sim.Step(1);
    EXPECT_EQ(counting->runs, 2);
    sim.Step(45);
    EXPECT_EQ(counting->runs, 5);
    counting->BeginAction(kDt); // a second begin keeps the running task
    sim.Step(15);
    EXPECT_EQ(counting->runs, 6);
    counting->FinishAction(kDt);
    EXPECT_EQ(counting->GetResetTask(), nullptr);
    sim.Step(60);
    EXPECT_EQ(counting->runs, 6);
}

TEST_F(RaceActionTest, NitrousIsSavedForASpeedTrapAhead)
{
    GRaceParameters race(GRace::kRaceType_SpeedTrap);
    GRaceStatus status(&race);
    status.mActivelyRacing = true;
    // At the origin; from game memory, since the world's trigger grid keeps 32-bit pointers.
    auto owned = std::make_unique<GTrigger>(Attrib::StringToKey("trap"));
    GTrigger &trap = *owned;
    status.aSpeedTraps[0] = &trap;
    status.nSpeedTraps = 1;
    GRacerInfo racer;
    Perpetrator perpetrator(&own.car);
    perpetrator.racer = &racer;
    AIActionRace &a = Make(own);
    Drive(own, -15.0f, 30.0f);
    a.BeginAction(kDt); // limit 30 m/s
    Drive(own, -15.0f, 20.0f);

    EXPECT_FALSE(a.CheckSpeedTraps(20.0f, 1.0f, 5.0f, false)) << "the trap is not switched on";
    trap.Enable(true);
    struct Row
    {
        const char *name;
        float z, forward, speed, nosTime;
        bool on;
        bool saves;
    };
    for (const Row &r :
         {Row{"ahead", -15.0f, 1.0f, 20.0f, 5.0f, false, true}, Row{"behind", 15.0f, 1.0f, 20.0f, 5.0f, false, false},
          Row{"facing away", -15.0f, -1.0f, 20.0f, 5.0f, false, false},
          Row{"out of reach", -61.0f, 1.0f, 20.0f, 5.0f, false, false},
          Row{"too little nitrous", -15.0f, 1.0f, 20.0f, 0.5f, false, false},
          Row{"too little nitrous, burning", -15.0f, 1.0f, 20.0f, 0.5f, true, true},
          Row{"near the limit", -15.0f, 1.0f, 26.0f, 5.0f, false, false},
          Row{"near the limit, burning", -15.0f, 1.0f, 26.0f, 5.0f, true, true},
          Row{"below 10 m/s", -5.0f, 1.0f, 9.0f, 5.0f, true, false}})
    {
        Drive(own, r.z, r.speed, r.forward);
        EXPECT_EQ(a.CheckSpeedTraps(r.speed, 1.0f, r.nosTime, r.on), r.saves) << r.name;
    }
    Drive(own, -15.0f, 20.0f);
    status.mActivelyRacing = false;
    EXPECT_FALSE(a.CheckSpeedTraps(20.0f, 1.0f, 5.0f, false)) << "not racing";
    status.mActivelyRacing = true;
    perpetrator.racer = nullptr;
    EXPECT_FALSE(a.CheckSpeedTraps(20.0f, 1.0f, 5.0f, false)) << "no racer";
    trap.Enable(false);
}

TEST_F(RaceActionTest, ARaceWithoutAValidTargetOrRouteStops)
{
    GRaceParameters race(Attrib::StringToKey("finish_race"), nullptr);
    ASSERT_TRUE(race.HasFinishLine());
    GRaceStatus status(&race);
    status.mPlayMode = GRaceStatus::kPlayMode_Racing;
    AITarget finish(&own.car);
    finish.Aquire(UMath::Vector3{0.0f, 0.0f, 800.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f});
    AIActionRace &a = Make(own);
    Drive(own, 0.0f, 20.0f);
    a.BeginAction(kDt);
    ASSERT_FALSE(a.IsPursuitMode());
    a.Update(kDt);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f) << "no target";
    own.ai.target = &finish;
    a.Update(kDt);
    EXPECT_GT(own.ai.driveSpeed, 0.0f);
    EXPECT_EQ(a.GetLastFindPosition().z, 800.0f);
    status.bRaceRouteError = true;
    a.Update(kDt);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f) << "route error";
}

// A race under way towards its finish line, the own car one of its racers.
struct OwnCarRacing
{
    explicit OwnCarRacing(RaceCar &car) : perpetrator(&car.car)
    {
        status.mPlayMode = GRaceStatus::kPlayMode_Racing;
        perpetrator.racer = &racer;
    }
    GRaceParameters race{Attrib::StringToKey("finish_race"), nullptr};
    GRaceStatus status{&race};
    GRacerInfo racer;
    Perpetrator perpetrator;
};

// The car's race action under way at 30 m/s (its AI's top speed 60 m/s), begun and updated once.
void UnderWayAt30(RaceCar &car, AIActionRace &a)
{
    car.ai.topSpeed = 60.0f;
    Drive(car, 0.0f, 30.0f);
    a.BeginAction(kDt);
    a.Update(kDt);
}

// Out of its race from 30 m/s (out says how: over its line unless given): the racer eases off at
// 3 m/s^2 to the speed traffic keeps (35 mph) and drives on at it.
void ExpectEasesOffOutOfItsRace(AIActionRace &a, GRacerInfo &racer, const float &driveSpeed,
                                bool GRacerInfo::*out = &GRacerInfo::mFinishedRacing)
{
    racer.*out = true;
    a.BeginAction(kDt);
    for (int i = 1; i <= 10; ++i)
    {
        a.Update(kDt);
        EXPECT_NEAR(driveSpeed, 30.0f - 3.0f * kDt * static_cast<float>(i), 1e-3f) << i;
    }
    for (int i = 0; i < 100; ++i)
        a.Update(kDt);
    EXPECT_FLOAT_EQ(driveSpeed, 35.0f * 0.44703f);
}

// A racer over its line has no target, and it does not stand on its brakes in the racing line: it
// eases off to the speed traffic keeps and drives on at it, nitrous off. One wrecked or in a race
// without a route stands, and one without a target that has not finished stops as before, as does
// one whose finish the race's end projected, still on its way.
TEST_F(RaceActionTest, AFinishedRacerEasesOffToTrafficsSpeedAndDrivesOn)
{
    OwnCarRacing race(own);
    AIActionRace &a = Make(own);
    UnderWayAt30(own, a);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f) << "not finished";

    ExpectEasesOffOutOfItsRace(a, race.racer, own.ai.driveSpeed);
    EXPECT_FALSE(own.input.GetControls().fNOS);

    own.vehicle.destroyed = true;
    a.Update(kDt);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f) << "wrecked";
    own.vehicle.destroyed = false;
    race.status.bRaceRouteError = true;
    a.Update(kDt);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f) << "route error";
    race.status.bRaceRouteError = false;
    a.Update(kDt);
    ASSERT_GT(own.ai.driveSpeed, 0.0f);
    race.racer.mFinishProjected = true;
    a.Update(kDt);
    EXPECT_EQ(own.ai.driveSpeed, 0.0f) << "projected";
}

// A racer over its line that the race sends on to a goal (round its route) routes there, and it
// eases off to traffic's speed as one without a goal does rather than racing on; so does one
// knocked out, its race as much over (the player's car its AI drives stays in the world).
TEST_F(RaceActionTest, AFinishedOrKnockedOutRacerSentOnToAGoalEasesOffToo)
{
    struct Case
    {
        const char *name;
        bool GRacerInfo::*out;
    };
    for (const Case &c :
         {Case{"finished", &GRacerInfo::mFinishedRacing}, Case{"knocked out", &GRacerInfo::mKnockedOut}})
    {
        SCOPED_TRACE(c.name);
        RaceCar car("strong");
        OwnCarRacing race(car);
        AITarget goal(&car.car);
        goal.Aquire(UMath::Vector3{0.0f, 0.0f, 800.0f}, UMath::Vector3{0.0f, 0.0f, 1.0f});
        car.ai.target = &goal;
        AIActionRace &a = Make(car);
        UnderWayAt30(car, a);
        EXPECT_GT(car.ai.driveSpeed, 30.0f) << "racing";

        ExpectEasesOffOutOfItsRace(a, race.racer, car.ai.driveSpeed, c.out);
        EXPECT_EQ(a.GetLastFindPosition().z, 800.0f);
        action.reset();
    }
}

// The player's car under AI control takes the race action on the loop: it speeds up along the
// east straight, slows for the north turn to what its grip allows there and follows the road round
// it and down the west straight. Whole laps are the racer's steering and braking to show.
TEST(RaceActionScenario, APlayersCarUnderAIRacesAlongTheLoopOnItsRoad)
{
    const int savedFrame = eFrameCounter;
    {
        auto scenario = testsupport::AIScenario::Loop(&RaceAttributes);
        ASSERT_TRUE(scenario->IsReady());
        const testsupport::ScenarioRoute &route = scenario->Map().route;
        const int car = scenario->AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN);
        AIVehicleHuman *ai = PlayerUnderAI(*scenario, car);
        ASSERT_NE(ai, nullptr);
        // The hand-over switches the car to the simple handling model. The race action is what
        // this test follows, so the car keeps the player's own model: on the simple one, the
        // player's AI (skill 1) takes the loop's turns at over 1.5 g with the inside wheels all
        // but unloaded, and the rear lets go under full throttle out of the second turn.
        scenario->Step(1);
        IVehicle *vehicle = scenario->Vehicle(car);
        vehicle->RemoveBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION));
        vehicle->CommitBehaviorOverrides();
        float straight = 0.0f, turn = 1e9f; // the lowest limit in the turn, the highest before it
        for (int step = 0; step < 60 * 12; ++step)
        {
            scenario->Step(1);
            const AIActionRace *race = dynamic_cast<const AIActionRace *>(ai->GetGoal()->GetCurrentAction());
            ASSERT_NE(race, nullptr) << step;
            const float z = scenario->Track(car).back().position.z;
            if (z < 40.0f && scenario->Track(car).back().position.x > 0.0f)
                straight = std::max(straight, race->GetSpeedLimit());
            else if (z > 60.0f)
                turn = std::min(turn, race->GetSpeedLimit());
        }
        const std::vector<UMath::Vector3> positions = scenario->Positions(car);
        EXPECT_GT(route.Travelled(positions), 150.0f); // well on its way round the loop
        float worst = 0.0f;
        for (const UMath::Vector3 &p : positions)
            worst = std::max(worst, route.OffsetOf(p));
        EXPECT_LT(worst, testsupport::LoopLayout::kLaneWidth);
        EXPECT_GT(straight, 30.0f);
        EXPECT_LT(turn, std::sqrt(9.8f * 1.2f * testsupport::LoopLayout::kRadius) * 1.1f);
    }
    eFrameCounter = savedFrame;
}

// A racer a little past an edge of its band on a straight: the edge beside its wheels ends the
// look from the car at once, which read as a sharp bend and braked the car to a crawl; looked
// along from just inside the band, the straight keeps its speed and the car steers ahead.
TEST(RaceActionScenario, ARacerJustOverItsBandsEdgeOnAStraightKeepsItsSpeed)
{
    const int savedFrame = eFrameCounter;
    {
        auto scenario = testsupport::AIScenario::Loop(&RaceAttributes);
        ASSERT_TRUE(scenario->IsReady());
        const int car = scenario->AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN);
        AIVehicleHuman *ai = PlayerUnderAI(*scenario, car);
        ASSERT_NE(ai, nullptr);
        scenario->Step(70);
        WRoadNav *nav = ai->GetDriveToNav();
        ASSERT_EQ(nav->GetSegmentInd(), 0); // the east straight
        const AIActionRace *race = dynamic_cast<const AIActionRace *>(ai->GetGoal()->GetCurrentAction());
        ASSERT_NE(race, nullptr);
        ASSERT_GT(race->GetPotentialSpeedValue(), 20.0f);

        for (const float past : {0.3f, 0.8f, 2.0f}) // the car's centre this far past either edge
        {
            for (const bool left : {true, false})
            {
                const NavCookie c = nav->GetCurrentCookie();
                const float lateral = left ? c.LeftOffset - past : c.RightOffset + past;
                IRigidBody *body = scenario->Vehicle(car)->GetSimable()->GetRigidBody();
                const UMath::Vector3 at = body->GetPosition();
                body->SetPosition({c.Centre.x + lateral * c.Forward.y, at.y, c.Centre.z - lateral * c.Forward.x});
                // The next think finds the car over the edge.
                scenario->Step(1);
                for (int step = 0; step < 8 && !nav->IsOverBandEdge(); ++step)
                    scenario->Step(1);
                ASSERT_TRUE(nav->IsOverBandEdge()) << past << " " << left;
                EXPECT_GT(race->GetPotentialSpeedValue(), 20.0f) << past << " " << left;
                // The steering point lies ahead along the band, not beside the car.
                const UMath::Vector3 to = {ai->GetDriveTarget().x - body->GetPosition().x, 0.0f,
                                           ai->GetDriveTarget().z - body->GetPosition().z};
                EXPECT_GT(to.x * c.Forward.x + to.z * c.Forward.y, 10.0f) << past << " " << left;
            }
        }
    }
    eFrameCounter = savedFrame;
}

TEST(RaceActionScenario, ACarFarOffItsNavigatorsRoadIsPutBackOnTheRoadItIsOn)
{
    const int savedFrame = eFrameCounter;
    {
        auto scenario = testsupport::AIScenario::Loop(&RaceAttributes);
        ASSERT_TRUE(scenario->IsReady());
        const testsupport::ScenarioRoute &route = scenario->Map().route;
        const int car = scenario->AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN);
        AIVehicleHuman *ai = PlayerUnderAI(*scenario, car);
        ASSERT_NE(ai, nullptr);
        scenario->Step(70);
        WRoadNav *nav = ai->GetDriveToNav();
        ASSERT_EQ(nav->GetSegmentInd(), 0); // the east straight
        ASSERT_FALSE(nav->IsSegmentInCookieTrail(3, true));

        // Across the ring onto the west straight (segment 3): far outside the navigator's band.
        const UMath::Vector3 west = route.PointAt(route.Length() * 0.5f + 60.0f);
        IRigidBody *body = scenario->Vehicle(car)->GetSimable()->GetRigidBody();
        ASSERT_NE(body, nullptr);
        body->SetPosition({west.x, west.y + 0.5f, west.z});
        scenario->Step(16); // at least one check
        // Set on the road the car is on, a look-ahead along its heading (north, against the route).
        EXPECT_EQ(nav->GetSegmentInd(), 3);
        EXPECT_EQ(nav->GetNavType(), WRoadNav::kTypeDirection);
        EXPECT_NEAR(nav->GetPosition().x, west.x, testsupport::LoopLayout::kLaneWidth);
        EXPECT_GT(nav->GetPosition().z, west.z + 20.0f);
    }
    eFrameCounter = savedFrame;
}

// While a new route is being found the navigator runs on ahead of the car and may take another
// branch at a junction: here it has gone straight on to the north arm, and the route that arrives
// turns east. It is put back on the route, nearest the car, and follows it round the corner,
// instead of leading the car along no route.
TEST(RaceActionScenario, ANavigatorOnNoneOfItsRoutesRoadsIsPutBackOnTheRoute)
{
    const int savedFrame = eFrameCounter;
    {
        auto scenario = testsupport::AIScenario::Junction(&RaceAttributes);
        ASSERT_TRUE(scenario->IsReady());
        const int car = scenario->AddVehicle("AIVehicleHuman", 0.0f, DRIVER_HUMAN);
        AIVehicleHuman *ai = PlayerUnderAI(*scenario, car);
        ASSERT_NE(ai, nullptr);
        scenario->Step(10);
        {
            GRaceParameters race(Attrib::StringToKey("finish_race"), nullptr);
            GRaceStatus status(&race);
            status.mPlayMode = GRaceStatus::kPlayMode_Racing;
            const float arm = testsupport::JunctionLayout::kArm;
            ai->GetTarget()->Aquire(UMath::Vector3{arm, 0.0f, 0.0f}, UMath::Vector3{1.0f, 0.0f, 0.0f});
            WRoadNav *nav = ai->GetDriveToNav();
            // Segments: the arms north 0, east 1, south 2; the corner from the south arm to the east 7.
            const unsigned short route[] = {2, 7, 1};
            nav->InitAtSegment(0, 0, 0.3f);
            nav->SetPath(route, 3);
            nav->SetNavType(WRoadNav::kTypePath);
            ASSERT_FALSE(nav->IsSegmentInPath(0));
            scenario->Step(5);
            EXPECT_EQ(nav->GetNavType(), WRoadNav::kTypePath);
            EXPECT_TRUE(nav->IsSegmentInPath(static_cast<unsigned int>(nav->GetSegmentInd())))
                << "segment " << nav->GetSegmentInd();
        }
    }
    eFrameCounter = savedFrame;
}

// A racer sent round the city block, from gate to gate as the circuit race's script sends it: each
// gate stands just past its corner, across the whole street. It keeps to the road at every
// corner (each a four-way crossing, its turns decision segments), never touches a building, and
// takes two laps in the time a racer needs; also when, as at a race's start, its navigator was
// sent on ahead of the car into the first crossing before the first goal came.
namespace
{
struct BlockGate
{
    UMath::Vector3 position;
    UMath::Vector3 direction;
};

struct BlockRun
{
    float travelled = 0.0f;   // m along the loop
    float worstOffset = 0.0f; // m from the streets' centre lines
    int gates = 0;            // gates passed
    int wallSteps = 0;        // steps with the car within a metre of a building's face
    bool firstTurnRouted = false; // a few steps after the first goal, its route turns at the first crossing
};

BlockRun RaceRoundTheBlock(int steps, float lead)
{
    using B = testsupport::BlockLayout;
    BlockRun run;
    testsupport::AIScenario scenario(testsupport::BlockMap(), {testsupport::ScenarioCar(testsupport::kScenarioCar)},
                                     &RaceAttributes);
    EXPECT_TRUE(scenario.IsReady());
    const float d = 20.0f; // the gates' distance past their corners
    const BlockGate gates[] = {{{B::kEastX, 0.0f, B::kNorthZ - d}, {0.0f, 0.0f, -1.0f}},
                               {{B::kEastX - d, 0.0f, B::kSouthZ}, {-1.0f, 0.0f, 0.0f}},
                               {{B::kWestX, 0.0f, B::kSouthZ + d}, {0.0f, 0.0f, 1.0f}},
                               {{B::kWestX + d, 0.0f, B::kNorthZ}, {1.0f, 0.0f, 0.0f}}};
    const UMath::Vector3 start = {B::kWestX + 0.5f * B::kLaneWidth, 0.0f, B::kNorthZ - 60.0f};
    const int car = scenario.AddVehicle("AIVehicleRacecar", start, {0.0f, 0.0f, 1.0f}, DRIVER_RACER);
    EXPECT_GE(car, 0);
    if (car < 0)
        return run;
    GRaceParameters race(Attrib::StringToKey("finish_race"), nullptr);
    GRaceStatus status(&race);
    status.mPlayMode = GRaceStatus::kPlayMode_Racing;
    PathFinder::Construct(Sim::Param()); // the routes from gate to gate
    IVehicleAI *ai = scenario.AI(car);
    scenario.Step(1);
    if (lead > 0.0f)
        ai->GetDriveToNav()->IncNavPosition(lead, {0.0f, 0.0f, 1.0f}, 0.0f);
    int next = 0;
    ai->GetTarget()->Aquire(gates[next].position, gates[next].direction);
    for (int step = 0; step < steps; ++step)
    {
        scenario.Step(1);
        const UMath::Vector3 &p = scenario.Track(car).back().position;
        const BlockGate &g = gates[next];
        const float along = (p.x - g.position.x) * g.direction.x + (p.z - g.position.z) * g.direction.z;
        const float across = std::fabs((p.x - g.position.x) * g.direction.z - (p.z - g.position.z) * g.direction.x);
        if (along > 0.0f && across < B::kKerb)
        {
            ++run.gates;
            next = (next + 1) % 4;
            ai->GetTarget()->Aquire(gates[next].position, gates[next].direction);
        }
        // A building's face is B::kBuildingNear from both centre lines of its crossing.
        const float ex = std::min(std::fabs(p.x - B::kWestX), std::fabs(p.x - B::kEastX));
        const float ez = std::min(std::fabs(p.z - B::kSouthZ), std::fabs(p.z - B::kNorthZ));
        if (std::min(ex, ez) > B::kBuildingNear - 1.0f)
            ++run.wallSteps;
        if (step == 5)
        {
            // The loop's second piece: the right turn at the north-west crossing.
            const int turn = scenario.Map().route.Segments()[1];
            const WRoadNav *nav = ai->GetDriveToNav();
            run.firstTurnRouted = nav->GetNavType() == WRoadNav::kTypePath &&
                                  nav->IsSegmentInPath(static_cast<unsigned int>(turn));
        }
    }
    PathFinder::Get()->Release();
    Sim::Activity::GetGC().Collect();
    const std::vector<UMath::Vector3> positions = scenario.Positions(car);
    const testsupport::ScenarioRoute &route = scenario.Map().route;
    run.travelled = route.Travelled(positions);
    for (const UMath::Vector3 &p : positions)
        run.worstOffset = std::max(run.worstOffset, route.OffsetOf(p));
    return run;
}
} // namespace

TEST(RaceActionScenario, ARacerKeepsToTheStreetsRoundACityBlockFromGateToGate)
{
    const int savedFrame = eFrameCounter;
    for (float lead : {0.0f, 60.0f})
    {
        SCOPED_TRACE(lead);
        const BlockRun run = RaceRoundTheBlock(60 * 60, lead);
        const float lap = 4.0f * 100.0f;
        EXPECT_GT(run.travelled, 2.0f * lap);
        EXPECT_GE(run.gates, 8);
        EXPECT_LT(run.worstOffset, testsupport::BlockLayout::kKerb);
        EXPECT_EQ(run.wallSteps, 0);
        EXPECT_TRUE(run.firstTurnRouted);
    }
    eFrameCounter = savedFrame;
}

#pragma GCC diagnostic pop

} // namespace ai_action_race_test
