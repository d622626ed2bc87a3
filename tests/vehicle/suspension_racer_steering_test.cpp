#include "vehicle/suspension_racer.h"

#include "ai/ihuman_ai.h"
#include "input/isteering_wheel.h"
#include "main/average.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/rigid_body.h"
#include "physics/ivehicle.h"
#include "profile/fe_customization_record.h"
#include "profile/player_settings.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/tunings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace suspension_racer_steering_test
{
using racertest::Body;
using racertest::Input;
using racertest::Suspension;
using testsupport::RacerSpec;

constexpr float kPi = 3.14159265f;
constexpr float kDT = 1.0f / 60.0f;
constexpr float kEntry = 160.0f / 9.0f; // forward speed of one step of the 10-entry speed tables

// The AI of a human-driven car, reporting whether the player steers.
class TestHumanAI : public Behavior, public IHumanAI
{
  public:
    explicit TestHumanAI(const BehaviorParams &params) : Behavior(params, 1), IHumanAI(params.fowner) {}
    void Reset() override {}
    bool ChangeDragLanes(bool) override { return false; }
    bool IsPlayerSteering() override { return playerSteering; }
    bool GetAiControl() const override { return !playerSteering; }
    void SetAiControl(bool aiControl) override { playerSteering = !aiControl; }
    void SetWorldMoment(const UMath::Vector3 &, float) override {}
    const UMath::Vector3 &GetWorldMomentPosition() const override { return kNowhere; }
    float GetWorldMomentRadius() const override { return 0.0f; }
    void ClearWorldMoment() override {}
    bool IsFacingWrongWay() const override { return false; }

    bool playerSteering = true;
    static constexpr UMath::Vector3 kNowhere = {0.0f, 0.0f, 0.0f};
};

Behavior *MakeHumanAI(const BehaviorParams &params)
{
    return new TestHumanAI(params);
}
Behavior::Prototype gHumanAI(UCrc32("SteerTestHumanAI"), &MakeHumanAI);

class TestWheelDevice : public UTL::COM::Object, public ISteeringWheel
{
  public:
    explicit TestWheelDevice(SteeringType t) : UTL::COM::Object(1), ISteeringWheel(this), type(t) {}
    void UpdateForces(IPlayer *) override {}
    void ReadInput(float *) override {}
    bool IsConnected() const override { return connected; }
    SteeringType GetSteeringType() const override { return type; }

    SteeringType type;
    bool connected = true;
};

// A local player: its settings, steering device and game breaker as the test sets them.
class TestPlayer : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    TestPlayer() : simtest::TestEntity(1), FakeIPlayer(this) {}
    PlayerSettings *GetSettings() const override { return const_cast<PlayerSettings *>(&settings); }
    ISteeringWheel *GetSteeringDevice() override { return device; }
    bool InGameBreaker() const override { return gameBreaker; }
    void ChargeGameBreaker(float amount) override { charged += amount; }

    PlayerSettings settings;
    ISteeringWheel *device = nullptr;
    bool gameBreaker = false;
    float charged = 0.0f;
};

class SteeringTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    void TearDown() override
    {
        for (PVehicle *car : players)
            car->AttachEntity(nullptr);
        if (player != nullptr)
            player->Kill();
    }

    static std::vector<testsupport::CarDesc> Cars()
    {
        std::vector<testsupport::CarDesc> cars = {racertest::TestRacer("racer"), racertest::TestRacer("human"),
                                                  racertest::TestRacer("oneyaw")};
        // The AI slot's behaviour follows the driver class, so the stand-in rides on the reset slot.
        cars[1].Mechanic("BEHAVIOR_MECHANIC_RESET", "SteerTestHumanAI");
        cars[2].SetArray("tires", "YAW_CONTROL", {0.3f});
        return cars;
    }

    // Settled on flat ground with its brake held.
    PVehicle *Settled(const char *name, float x = 0.0f)
    {
        PVehicle *car = world.Create(name, {x, 0.7f + RacerSpec::kRideHeight * 0.0254f, 0.0f});
        EXPECT_NE(car, nullptr);
        if (car == nullptr)
            return nullptr;
        // Announced as the AI's change, as a human car's AI behaviour would be.
        Suspension(car)->OnBehaviorChange(MechanicKey(BEHAVIOR_MECHANIC_AI));
        Input(car)->controls.fBrake = 1.0f;
        world.Step(60);
        Input(car)->controls.fBrake = 0.0f;
        return car;
    }

    static TestHumanAI *HumanAI(const PVehicle *car) { return dynamic_cast<TestHumanAI *>(car->Find<IHumanAI>()); }

    TestPlayer *AttachPlayer(PVehicle *car)
    {
        if (player == nullptr)
            player = new TestPlayer();
        car->AttachEntity(player);
        players.push_back(car);
        return player;
    }

    static Chassis::State StateOf(SuspensionRacer *racer)
    {
        Chassis::State state;
        racer->ComputeState(kDT, state);
        return state;
    }

    // Every tyre's traction boost back to 1, as the step's BeginFrame leaves it.
    static void BeginFrame(SuspensionRacer *racer)
    {
        for (unsigned int i = 0; i < 4; ++i)
            racer->GetWheel(i).BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
    }

    racertest::RacerWorld world{Cars()};
    TestPlayer *player = nullptr;
    std::vector<PVehicle *> players;
};

struct LockCase
{
    const char *name;
    ISteeringWheel::SteeringType type;
    float speed, gas, brake;
    float lock; // degrees
};

TEST_F(SteeringTest, LockFollowsTheSpeedTablesAndWidensUnderBraking)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    const ISteeringWheel::SteeringType pad = ISteeringWheel::kGamePad;
    // Brake widening 1 + 1.45 b: b = 0.75 braking without throttle, 0.5 with no pedal, 0 at full
    // throttle; the speed table halves it (0.5) at four table steps.
    const LockCase cases[] = {
        {"brake held", pad, kEntry, 0.0f, 1.0f, 20.0f * 2.0875f},
        {"no pedal", pad, kEntry, 0.0f, 0.0f, 20.0f * 1.725f},
        {"full throttle", pad, kEntry, 1.0f, 0.0f, 20.0f},
        {"standstill braking is capped", pad, 0.0f, 0.0f, 1.0f, 45.0f},
        {"fast", pad, 4.0f * kEntry, 0.0f, 0.0f, 4.5f * (1.0f + 1.45f * 0.5f * 0.5f)},
        {"speed-sensitive wheel", ISteeringWheel::kWheelSpeedSensitive, kEntry, 0.0f, 0.0f, 15.0f * 1.725f},
        {"speed-insensitive wheel", ISteeringWheel::kWheelSpeedInsensitive, 4.0f * kEntry, 1.0f, 0.0f, 45.0f},
    };
    for (const LockCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        racer->GetSteering().Reset();
        Chassis::State state = StateOf(racer);
        state.local_vel.z = c.speed;
        state.gas_input = c.gas;
        state.brake_input = c.brake;
        state.ebrake_input = 0.0f;
        state.steer_input = 0.0f;
        EXPECT_NEAR(racer->CalculateMaxSteering(state, c.type), c.lock, 0.01f);
    }
}

TEST_F(SteeringTest, HeldTurnKeepsItsLockAsSpeedRises)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    SuspensionRacer::Steering &steering = racer->GetSteering();
    Chassis::State state = StateOf(racer);
    state.gas_input = state.brake_input = state.ebrake_input = 0.0f;
    state.steer_input = 1.0f;

    // Turning in below half input sets the lock for the speed.
    steering.Reset();
    steering.InputAverage->Record(0.4f, Sim::GetTime());
    state.local_vel.z = 2.0f * kEntry;
    const float slow = racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad);
    EXPECT_NEAR(slow, 10.0f * 1.725f * 1.1f, 0.01f);
    EXPECT_EQ(steering.LastMaximum, slow);

    // Held past half input, the lock stays as the speed doubles.
    steering.InputAverage->Record(1.0f, Sim::GetTime());
    steering.InputAverage->Record(1.0f, Sim::GetTime());
    state.local_vel.z = 4.0f * kEntry;
    EXPECT_EQ(racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad), slow);

    // Below half input the lock falls with speed.
    steering.InputAverage->Reset(0.0f);
    steering.InputAverage->Record(0.4f, Sim::GetTime());
    EXPECT_NEAR(racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad), 4.5f * 1.3625f * 1.1f, 0.01f);
}

TEST_F(SteeringTest, CounterSteerIntoASlideAllowsTheSlideAngle)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    // Sliding to the right at 30 degrees, fast.
    const float speed = 60.0f;
    Body(car)->SetLinearVelocity(UMath::Vector3{speed * 0.5f, 0.0f, speed * 0.8660254f});
    racer->MatchSpeed(speed * 0.8660254f);
    world.Step(1);
    const float slide = racer->GetWheel(3).GetSlipAngle() * 360.0f;
    ASSERT_NEAR(slide, 30.0f, 2.0f);

    racer->GetSteering().Reset();
    Chassis::State state = StateOf(racer);
    state.gas_input = state.brake_input = state.ebrake_input = 0.0f;
    state.steer_input = 1.0f; // steering right, into the slide
    EXPECT_FLOAT_EQ(racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad), slide);
    state.steer_input = -1.0f; // away from it: the speed table's few degrees
    EXPECT_LT(racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad), 10.0f);
}

TEST_F(SteeringTest, PadTurnsAtTheTableRateAndAWheelSetsTheAngleAtOnce)
{
    PVehicle *car = Settled("human");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    const SuspensionRacer::Steering &steering = racer->GetSteering();
    racer->GetSteering().Reset(); // forget the settling steps' straight-ahead samples
    Input(car)->controls.fBrake = 1.0f;
    Input(car)->controls.fSteering = 1.0f;

    // First step: a flick (input coefficient 3.1) at the standstill rate of 180 degrees a second.
    world.Step(1);
    EXPECT_NEAR(steering.Previous, 180.0f * 3.1f * kDT, 0.001f);
    // Turning right, the right wheel is the inner one and takes the full angle.
    EXPECT_NEAR(racer->GetWheelSteer(1), steering.Previous / 360.0f, 0.00001f);
    EXPECT_LT(std::fabs(racer->GetWheelSteer(0)), racer->GetWheelSteer(1));
    float last = steering.Previous;
    int steps = 1;
    while (last < 45.0f && steps < 60)
    {
        world.Step(1);
        ++steps;
        const float delta = steering.Previous - last;
        EXPECT_GT(delta, 0.0f) << steps;
        EXPECT_LE(delta, 180.0f * 3.1f * 1.4f * kDT + 0.001f) << steps; // never a jump
        last = steering.Previous;
    }
    EXPECT_EQ(last, 45.0f);
    EXPECT_GT(steps, 3);

    // Reset empties the averages: the next turn starts over from straight ahead.
    racer->Reset();
    EXPECT_EQ(steering.Previous, 0.0f);
    EXPECT_EQ(steering.LastMaximum, 45.0f);
    EXPECT_EQ(steering.YawControl, 1.0f);
    world.Step(1);
    EXPECT_NEAR(steering.Previous, 180.0f * 3.1f * kDT, 0.001f);

    // A speed-insensitive wheel: 45 degrees in one step, with no remap of its input.
    TestWheelDevice wheel(ISteeringWheel::kWheelSpeedInsensitive);
    AttachPlayer(car)->device = &wheel;
    racer->Reset();
    world.Step(1);
    EXPECT_EQ(steering.Previous, 45.0f);
    // A disconnected wheel steers as a pad.
    wheel.connected = false;
    racer->Reset();
    world.Step(1);
    EXPECT_NEAR(steering.Previous, 180.0f * 3.1f * kDT, 0.001f);
    player->device = nullptr;
}

TEST_F(SteeringTest, AiSteeringSetsTheScaledLockAtOnce)
{
    PVehicle *car = Settled("human");
    PVehicle *other = Settled("racer", 8.0f);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(other, nullptr);
    TestHumanAI *ai = HumanAI(car);
    ASSERT_NE(ai, nullptr);
    ai->playerSteering = false;
    for (PVehicle *c : {car, other})
    {
        Input(c)->controls.fSteering = -0.5f;
        Input(c)->controls.fBrake = 1.0f;
    }
    world.Step(1);
    for (PVehicle *c : {car, other})
    {
        SuspensionRacer *racer = Suspension(c);
        EXPECT_FLOAT_EQ(racer->GetSteering().Maximum, 45.0f);
        EXPECT_FLOAT_EQ(racer->GetMaxSteering(), 45.0f / 360.0f);
        // Turning left the left wheel is inner: -22.5 degrees, in turns.
        EXPECT_NEAR(racer->GetWheelSteer(0), -22.5f / 360.0f, 0.00001f);
    }
    Chassis::State state = StateOf(Suspension(car));
    state.driver_style = STYLE_DRAG;
    state.steer_input = 1.0f;
    EXPECT_NEAR(Suspension(car)->DoAISteering(state), 45.0f / 360.0f, 0.00001f);
}

TEST_F(SteeringTest, GameBreakerSteersUpToSixtyDegreesAndBoostsFrontGrip)
{
    PVehicle *car = Settled("human");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    AttachPlayer(car)->gameBreaker = true;
    racer->GetSteering().Reset();
    Input(car)->controls.fBrake = 1.0f;
    Input(car)->controls.fSteering = 1.0f;
    world.Step(1);
    // The pad's own angle moves at its rate; the wheels take the raw input's 60 degrees.
    EXPECT_NEAR(racer->GetSteering().Previous, 180.0f * 3.1f * kDT, 0.001f);
    EXPECT_NEAR(racer->GetWheelSteer(1), 60.0f / 360.0f, 0.00001f);

    Chassis::State state = StateOf(racer);
    state.steer_input = -1.0f;
    state.ebrake_input = 0.0f;
    state.slipangle = 0.0f;
    BeginFrame(racer);
    racer->TuneWheelParams(state);
    for (unsigned int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(racer->GetWheel(i).GetTractionBoost(), 1.75f) << i;
    EXPECT_NEAR(racer->GetWheel(2).GetTractionBoost(), 1.0f, 0.001f);
}

// High in the air at 30 m/s with full throttle, one suspension step adds drag, downforce and the
// stabiliser's pull: the game breaker adds 2 g down and keeps a quarter of the drag, and a drag car
// takes one and a half times the downforce.
TEST_F(SteeringTest, GameBreakerPressesTheCarDownAndCutsDragAndADragCarTakesMoreDownforce)
{
    PVehicle *car = world.Create("racer", {0.0f, 20.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    ICollisionBody *collision = car->Find<ICollisionBody>();
    ASSERT_NE(collision, nullptr);
    TestPlayer *gb = AttachPlayer(car);
    Input(car)->controls.fGas = 1.0f;
    const float mass = Body(car)->GetMass();
    auto step = [&](bool gameBreaker, DriverStyle style)
    {
        gb->gameBreaker = gameBreaker;
        car->SetDriverStyle(style);
        Body(car)->SetPosition({0.0f, 20.0f, 0.0f});
        Body(car)->SetLinearVelocity({0.0f, 0.0f, 30.0f});
        Body(car)->SetAngularVelocity({0.0f, 0.0f, 0.0f});
        collision->SetForce({0.0f, 0.0f, 0.0f});
        collision->SetTorque({0.0f, 0.0f, 0.0f});
        racer->OnTaskSimulate(kDT);
        return collision->GetForce();
    };
    const UMath::Vector3 plain = step(false, STYLE_RACING);
    const UMath::Vector3 breaker = step(true, STYLE_RACING);
    const UMath::Vector3 drag = step(false, STYLE_DRAG);
    ASSERT_EQ(racer->GetNumWheelsOnGround(), 0);
    const float pull = -3.0f * mass; // the stabiliser's extra fall of an airborne car
    ASSERT_LT(plain.z, -1.0f);
    ASSERT_LT(plain.y - pull, -1.0f);
    EXPECT_NEAR(breaker.z, plain.z * 0.25f, std::fabs(plain.z) * 1e-3f);
    EXPECT_NEAR(breaker.y - plain.y, -2.0f * 9.81f * mass, mass * 1e-3f);
    EXPECT_NEAR(drag.y - pull, (plain.y - pull) * 1.5f, std::fabs(plain.y - pull) * 1e-3f);
    EXPECT_NEAR(drag.z, plain.z, std::fabs(plain.z) * 1e-3f);
}

// Cornering drag takes 15 % of the slide's longitudinal share normally and all of it in the game
// breaker: rolling at 10 m/s with a 0.5 m/s slide, a rear tyre's longitudinal force differs by
// 85 % of that share between the two.
TEST_F(SteeringTest, TheGameBreakerTakesTheWholeCorneringDrag)
{
    PVehicle *car = world.Create("racer", {0.0f, 1.2f, 0.0f});
    ASSERT_NE(car, nullptr);
    Input(car)->controls.fBrake = 1.0f;
    world.Step(240); // at rest on its springs
    Input(car)->controls.fBrake = 0.0f;
    SuspensionRacer *racer = Suspension(car);
    TestPlayer *gb = AttachPlayer(car);
    const UMath::Vector3 position = Body(car)->GetPosition();
    auto rear = [&](bool gameBreaker) -> const SuspensionRacer::Tire &
    {
        gb->gameBreaker = gameBreaker;
        Body(car)->SetPosition(position);
        Body(car)->SetLinearVelocity({0.5f, 0.0f, 10.0f});
        Body(car)->SetAngularVelocity({0.0f, 0.0f, 0.0f});
        racer->MatchSpeed(10.0f);
        racer->OnTaskSimulate(kDT);
        return racer->GetWheel(2);
    };
    const float normal = rear(false).GetLongitudeForce();
    const SuspensionRacer::Tire &tire = rear(true);
    ASSERT_TRUE(tire.IsOnGround());
    const float share = std::sin(tire.GetSlipAngle() * 2.0f * kPi) * tire.GetLateralForce() / RacerSpec::kGripScale;
    ASSERT_GT(std::fabs(share), 10.0f);
    EXPECT_NEAR(normal - tire.GetLongitudeForce(), share * 0.85f, std::fabs(share) * 0.02f);
}

struct HandBrakeCase
{
    const char *name;
    float ebrake;
    float slip;  // radians
    float speed; // forward, m/s
    float rear;
};

TEST_F(SteeringTest, HandBrakePullsHarderOnceTheCarTurns)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    const HandBrakeCase cases[] = {
        {"slip +0.3 rad", 1.0f, 0.31f, 20.0f, 1.5f}, {"slip -0.5 rad", 1.0f, -0.5f, 20.0f, 1.0f},
        {"above 80 mph", 1.0f, 0.31f, 40.0f, 1.0f},  {"reversing passes the speed test", 1.0f, 0.31f, -10.0f, 1.5f},
        {"a light pull", 0.2f, 0.31f, 20.0f, 0.2f},
    };
    for (const HandBrakeCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        Chassis::State state = StateOf(racer);
        state.ebrake_input = c.ebrake;
        state.slipangle = c.slip / (2.0f * kPi);
        state.local_vel.z = c.speed;
        state.gas_input = 0.0f;
        BeginFrame(racer);
        racer->TuneWheelParams(state);
        EXPECT_EQ(racer->GetWheel(0).GetEBrake(), 0.0f);
        EXPECT_EQ(racer->GetWheel(1).GetEBrake(), 0.0f);
        EXPECT_FLOAT_EQ(racer->GetWheel(2).GetEBrake(), c.rear);
        EXPECT_FLOAT_EQ(racer->GetWheel(3).GetEBrake(), c.rear);
    }

    // A held hand brake takes the yaw control down at 20 a second to a half; released, it comes
    // back at 1 a second.
    racer->GetSteering().Reset();
    Chassis::State state = StateOf(racer);
    state.gas_input = 0.0f;
    const float expected[] = {1.0f - 20.0f * kDT, 0.5f, 0.5f + kDT};
    for (int step = 0; step < 3; ++step)
    {
        state.ebrake_input = step < 2 ? 1.0f : 0.0f;
        BeginFrame(racer);
        racer->TuneWheelParams(state);
        EXPECT_NEAR(racer->GetSteering().YawControl, expected[step], 1e-5f) << step;
    }
}

TEST_F(SteeringTest, BlownTyresBrakeFullyAndStagingQuartersTheGrip)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    Chassis::State state = StateOf(racer);
    state.brake_input = 0.0f;
    state.ebrake_input = 1.0f;
    state.gas_input = 0.0f;
    state.slipangle = 0.0f;
    state.blown_tires = (1 << 1) | (1 << 3);
    BeginFrame(racer);
    racer->TuneWheelParams(state);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SuspensionRacer::Tire &tire = racer->GetWheel(i);
        const bool blown = i == 1 || i == 3;
        EXPECT_EQ(tire.GetBrake(), blown ? 1.0f : 0.0f);
        EXPECT_EQ(tire.GetEBrake(), blown || i < 2 ? 0.0f : 1.0f);
        // Rear tyres add the body's small pitch.
        EXPECT_NEAR(tire.GetTractionBoost(), blown ? 0.3f : 1.0f, 0.001f);
    }

    state.blown_tires = 0;
    state.ebrake_input = 0.0f;
    state.flags |= Chassis::State::IS_STAGING;
    BeginFrame(racer);
    racer->TuneWheelParams(state);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_NEAR(racer->GetWheel(i).GetTractionBoost(), 0.25f, 0.001f) << i;
}

// A human-driven racer with a customisation carries tunings: the brake tuning moves the pedal
// towards the front, the handling tuning trades longitudinal for lateral grip (a gripping front
// tyre's cornering force grows by a fifth per unit), and the steering tuning widens the lock.
TEST_F(SteeringTest, SteeringBrakeAndHandlingTuningsReachTheWheels)
{
    FECustomizationRecord record;
    record.Default();
    record.SetActiveTuning(CTT_SETTING_1);
    const UMath::Vector3 position = {0.0f, 0.7f + RacerSpec::kRideHeight * 0.0254f, 0.0f};
    const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey("racer"), forward, position, &record);
    auto *car = static_cast<PVehicle *>(ISimable::CreateInstance(UCrc32("PVehicle"), params));
    ASSERT_NE(car, nullptr);
    car->SetDriverClass(DRIVER_HUMAN);
    car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_INPUT), UCrc32("RacerTestInput"));
    car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32("NoDriverInTheseTests"));
    car->CommitBehaviorOverrides();
    SuspensionRacer *racer = Suspension(car);
    ASSERT_NE(racer, nullptr);
    ASSERT_NE(car->GetTunings(), nullptr);
    world.Step(60);
    auto tune = [&](float brakes, float handling)
    {
        Physics::Tunings t;
        t.Default();
        t.Value[Physics::Tunings::BRAKES] = brakes;
        t.Value[Physics::Tunings::HANDLING] = handling;
        car->SetTunings(t);
        Chassis::State state = StateOf(racer);
        state.gas_input = state.ebrake_input = state.slipangle = 0.0f;
        state.brake_input = 0.5f;
        BeginFrame(racer);
        racer->TuneWheelParams(state);
    };
    tune(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(racer->GetWheel(0).GetBrake(), 0.75f);
    EXPECT_FLOAT_EQ(racer->GetWheel(3).GetBrake(), 0.25f);

    auto cornering = [&](float handling)
    {
        tune(0.0f, handling);
        SuspensionRacer::Tire &tire = racer->GetWheel(0);
        tire.MatchSpeed(20.0f);
        return tire.UpdateLoaded(0.3f, 20.0f, 20.0f, 3000.0f, kDT);
    };
    const float neutral = cornering(0.0f);
    ASSERT_LT(neutral, -100.0f);
    EXPECT_NEAR(cornering(1.0f) / neutral, 1.2f, 1e-4f);
    EXPECT_NEAR(cornering(-1.0f) / neutral, 0.8f, 1e-4f);

    // The steering tuning widens the lock by a fifth per unit.
    auto lock = [&](float steering)
    {
        Physics::Tunings t;
        t.Default();
        t.Value[Physics::Tunings::STEERING] = steering;
        car->SetTunings(t);
        racer->GetSteering().Reset();
        Chassis::State state = StateOf(racer);
        state.local_vel.z = kEntry;
        state.gas_input = state.brake_input = state.ebrake_input = state.steer_input = 0.0f;
        return racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad);
    };
    EXPECT_NEAR(lock(1.0f) / lock(0.0f), 1.2f, 1e-4f);
}

TEST(SteeringYawFrictionBoost, AddsPitchAndASpeedScaledYawBonus)
{
    // yaw (rad), hand brake, speed, limit, pitch -> boost
    const float cases[][6] = {
        {0.1f, 0.6f, 30.0f, 1.0f, 0.2f, 1.2f},  // hard hand brake at small yaw: pitch only
        {0.1f, 0.5f, 30.0f, 1.0f, 0.0f, 1.1f},  // at the threshold the bonus applies
        {0.5f, 0.6f, 15.0f, 0.2f, 0.0f, 1.05f}, // half the reference speed
        {0.5f, 0.0f, 60.0f, 0.2f, -0.1f, 1.3f}, // the speed ratio is not clamped
        {1.0f, 0.0f, 30.0f, 2.0f, 0.0f, 1.35f}, // the bonus is
        {-0.5f, 0.0f, 30.0f, 0.2f, 0.0f, 1.1f}, // either way round
    };
    for (const auto &c : cases)
        EXPECT_NEAR(YawFrictionBoost(c[0], c[1], c[2], c[3], c[4]), c[5], 0.00001f) << c[0] << " " << c[2];
}

TEST_F(SteeringTest, YawLimitByGearboxRangeDragAndHandlingOption)
{
    PVehicle *car = Settled("racer");
    PVehicle *one = Settled("oneyaw", 8.0f);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(one, nullptr);
    SuspensionRacer *racer = Suspension(car);
    // YAW_CONTROL (0.1, 0.2) over the gearbox's 70 m/s.
    EXPECT_FLOAT_EQ(racer->CalcYawControlLimit(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(racer->CalcYawControlLimit(-35.0f), 0.15f);
    EXPECT_FLOAT_EQ(racer->CalcYawControlLimit(140.0f), 0.2f);
    EXPECT_FLOAT_EQ(Suspension(one)->CalcYawControlLimit(35.0f), 0.3f);

    // The rear grip at 0.5 rad of yaw and 30 m/s: 1 + 0.5 x the limit.
    auto rearBoost = [&](int16_t style, float yaw = 0.5f)
    {
        Chassis::State state = StateOf(racer);
        state.ebrake_input = state.gas_input = state.brake_input = 0.0f;
        state.slipangle = yaw / (2.0f * kPi);
        state.speed = 30.0f;
        state.local_vel.z = 30.0f;
        state.driver_style = style;
        racer->GetDrift() = SuspensionRacer::Drift{};
        BeginFrame(racer);
        racer->TuneWheelParams(state);
        return racer->GetWheel(2).GetTractionBoost();
    };
    EXPECT_NEAR(rearBoost(STYLE_RACING), 1.0f + 0.5f * (0.1f + 0.1f * 30.0f / 70.0f), 0.001f);
    EXPECT_NEAR(rearBoost(STYLE_DRAG), 1.0f + 0.5f * 0.1f, 0.001f);
    TestPlayer *p = AttachPlayer(car);
    EXPECT_NEAR(rearBoost(STYLE_RACING), 1.0f + 0.5f * (0.1f + 0.1f * 30.0f / 70.0f), 0.001f); // default 1
    p->settings.Handling = 0;
    EXPECT_NEAR(rearBoost(STYLE_RACING), 1.35f, 0.001f); // 2.5 more: the bonus caps
    EXPECT_NEAR(rearBoost(STYLE_RACING, 0.05f), 1.0f + 0.05f * (0.1f + 0.1f * 30.0f / 70.0f + 2.5f), 0.001f);
    EXPECT_NEAR(rearBoost(STYLE_DRAG), 1.0f + 0.5f * 0.1f, 0.001f);
}

TEST(SteeringBurnout, StartsOnWheelSpinOfAHeldCarBelowTwentyMphAndEndsOnYawOrGrip)
{
    using Burnout = SuspensionRacer::Burnout;
    Burnout b;
    b.Reset();
    b.Update(kDT, 21.0f, 5.0f, 2, 0.0f, true);
    EXPECT_EQ(b.mState, 0) << "too fast";
    b.Update(kDT, 10.0f, 0.5f, 2, 0.0f, true);
    EXPECT_EQ(b.mState, 0) << "too little slip";
    b.Update(kDT, 0.5f, 5.0f, 2, 0.0f, false);
    EXPECT_EQ(b.mState, 0) << "a free launch";

    // Slip 5: friction 0.8, so traction 0.8 / 1.4 and 6 x 0.7 fish-tails (one more on an odd wheel).
    b.Update(kDT, 10.0f, 5.0f, 2, 0.0f, true);
    EXPECT_EQ(b.mState, 4);
    EXPECT_NEAR(b.mTraction, 0.8f / 1.4f, 0.00001f);
    EXPECT_EQ(b.mBurnOutTime, 2.0f);
    Burnout odd;
    odd.Reset();
    odd.Update(kDT, 10.0f, 5.0f, 3, 0.0f, true);
    EXPECT_EQ(odd.mState, 5);

    // Every 2 s of continued spin swings the tail the other way.
    for (int i = 0; i < 121; ++i)
        b.Update(kDT, 10.0f, 5.0f, 2, 0.0f, true);
    EXPECT_EQ(b.mState, 3);

    // Yawing more than 0.5 rad ends it above 5 mph only.
    const float yaw = 0.55f / (2.0f * kPi);
    b.Update(kDT, 4.0f, 5.0f, 2, yaw, true);
    EXPECT_EQ(b.mState, 3);
    b.Update(kDT, 6.0f, 5.0f, 2, yaw, true);
    EXPECT_EQ(b.mState, 0);
    EXPECT_EQ(b.mTraction, 1.0f);

    // Grip regained for more than a second ends it too.
    odd.Update(kDT, 10.0f, 0.1f, 3, 0.0f, true);
    EXPECT_EQ(odd.mState, 5);
    for (int i = 0; i < 60; ++i)
        odd.Update(kDT, 10.0f, 0.1f, 3, 0.0f, true);
    EXPECT_EQ(odd.mState, 0);
}

// A burnout ends when the held car is released, and the wheels it left spinning start no new one:
// the next begins only once the tyres have gripped and the car is held again.
TEST(SteeringBurnout, OneEndsAtTheReleaseAndTheNextWaitsForGripAndAHold)
{
    using Burnout = SuspensionRacer::Burnout;
    Burnout b;
    b.Reset();
    b.Update(kDT, 0.0f, 5.0f, 2, 0.0f, true);
    ASSERT_EQ(b.mState, 4);
    b.Update(kDT, 0.0f, 20.0f, 2, 0.0f, true);
    EXPECT_EQ(b.mState, 4) << "held it runs on";

    b.Update(kDT, 1.0f, 20.0f, 3, 0.0f, false);
    EXPECT_EQ(b.mState, 0);
    EXPECT_EQ(b.mTraction, 1.0f);
    for (int i = 0; i < 120; ++i)
        b.Update(kDT, 3.0f, 8.0f, 3, 0.0f, i % 2 == 0);
    EXPECT_EQ(b.mState, 0) << "still spinning from the hold";

    b.Update(kDT, 3.0f, 0.3f, 3, 0.0f, false);
    b.Update(kDT, 3.0f, 5.0f, 3, 0.0f, false);
    EXPECT_EQ(b.mState, 0) << "gripped, then spun driving off";
    b.Update(kDT, 3.0f, 5.0f, 3, 0.0f, true);
    EXPECT_EQ(b.mState, 5) << "gripped, then spun held";

    // Reset (the gas let off, a drag car) clears the wait as well.
    Burnout held;
    held.Reset();
    held.Update(kDT, 0.0f, 5.0f, 2, 0.0f, true);
    held.Update(kDT, 1.0f, 20.0f, 2, 0.0f, false);
    ASSERT_TRUE(held.mSpent);
    held.Reset();
    held.Update(kDT, 1.0f, 20.0f, 2, 0.0f, true);
    EXPECT_NE(held.mState, 0);
}

namespace
{
// Spins the racer's rear wheels at av rad/s with the car at rest.
void SpinRear(SuspensionRacer *racer, float av)
{
    for (unsigned int i = 2; i < 4; ++i)
    {
        SuspensionRacer::Tire &tire = racer->GetWheel(i);
        tire.SetAngularVelocity(av);
        tire.UpdateLoaded(0.0f, 0.0f, 0.0f, 4000.0f, kDT);
    }
}
} // namespace

TEST_F(SteeringTest, BurnoutLivesOnlyInFirstGearAtFullThrottleOfANonDragCar)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    struct
    {
        const char *name;
        int16_t gear;
        float gas;
        int16_t style;
        bool kept;
    } cases[] = {
        {"first gear, full throttle", G_FIRST, 1.0f, STYLE_RACING, true},
        {"second gear", G_SECOND, 1.0f, STYLE_RACING, false},
        {"part throttle", G_FIRST, 0.9f, STYLE_RACING, false},
        {"drag car", G_FIRST, 1.0f, STYLE_DRAG, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Chassis::State state = StateOf(racer);
        state.gear = c.gear;
        state.gas_input = c.gas;
        state.brake_input = 1.0f;
        state.driver_style = c.style;
        state.slipangle = 0.0f;
        racer->GetBurnout().Reset();
        racer->GetBurnout().mState = 4;
        racer->GetBurnout().mBurnOutTime = 1.0f;
        BeginFrame(racer);
        racer->TuneWheelParams(state);
        // The tyres grip, so a live burnout only counts its allowance.
        EXPECT_EQ(racer->GetBurnout().mState, c.kept ? 4 : 0);
    }
}

// Full gas in first gear spins the rear wheels of a car at rest. Driving off freely, that starts no
// burnout: its grip cut on one side would turn the car with the wheel centred. Held by the brake
// or on the start line, it does; letting the brake go ends it.
TEST_F(SteeringTest, WheelSpinStartsABurnoutOnlyWhileTheCarIsHeld)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    struct
    {
        const char *name;
        float brake;
        bool staging;
        bool burnout;
    } cases[] = {
        {"driving off", 0.0f, false, false},
        {"a light brake", 0.5f, false, false},
        {"held by the brake", 1.0f, false, true},
        {"on the start line", 0.0f, true, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        racer->GetBurnout().Reset();
        SpinRear(racer, 40.0f);
        ASSERT_GT(racer->GetWheel(2).GetCurrentSlip(), 0.5f);
        Chassis::State state = StateOf(racer);
        state.gear = G_FIRST;
        state.gas_input = 1.0f;
        state.brake_input = c.brake;
        state.flags = c.staging ? state.flags | Chassis::State::IS_STAGING : state.flags & ~Chassis::State::IS_STAGING;
        state.slipangle = 0.0f;
        BeginFrame(racer);
        racer->TuneWheelParams(state);
        EXPECT_EQ(racer->GetBurnout().mState != 0, c.burnout);
        if (!c.burnout)
            continue;
        SpinRear(racer, 40.0f);
        state.brake_input = 0.0f;
        state.flags &= ~Chassis::State::IS_STAGING;
        BeginFrame(racer);
        racer->TuneWheelParams(state);
        EXPECT_EQ(racer->GetBurnout().mState, 0) << "released";
    }
}

// The release ended a burnout. A gear change with the gas still full (up at the limiter, back down
// to first) starts no new one while the wheels it left spinning still spin; once they have
// gripped, or the gas was let off, the next may begin.
TEST_F(SteeringTest, AGearChangeUnderFullGasDoesNotReArmABurnoutTheReleaseEnded)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    struct Step
    {
        int16_t gear;
        float gas;
        float rearSpin; // rad/s, with the car at rest
    };
    struct
    {
        const char *name;
        std::vector<Step> steps;
        bool burnout; // after the last step
    } cases[] = {
        {"up to second and back to first, still spinning", {{G_SECOND, 1.0f, 40.0f}, {G_FIRST, 1.0f, 40.0f}}, false},
        {"gripped in second, then spun in first",
         {{G_SECOND, 1.0f, 40.0f}, {G_SECOND, 1.0f, 0.0f}, {G_FIRST, 1.0f, 40.0f}},
         true},
        {"the gas let off", {{G_FIRST, 0.5f, 40.0f}, {G_FIRST, 1.0f, 40.0f}}, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        racer->GetBurnout().Reset();
        racer->GetBurnout().mSpent = true;
        for (const Step &step : c.steps)
        {
            SpinRear(racer, step.rearSpin);
            ASSERT_EQ(racer->GetWheel(2).GetCurrentSlip() > 0.5f, step.rearSpin > 0.0f);
            Chassis::State state = StateOf(racer);
            state.gear = step.gear;
            state.gas_input = step.gas;
            state.brake_input = 1.0f;
            state.slipangle = 0.0f;
            BeginFrame(racer);
            racer->TuneWheelParams(state);
        }
        EXPECT_EQ(racer->GetBurnout().mState != 0, c.burnout);
    }
}

TEST_F(SteeringTest, DriftEntersWithTheHandBrakeAtSpeedButNeverOnADragCar)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    TestPlayer *p = AttachPlayer(car);
    Chassis::State state = StateOf(racer);
    state.speed = 20.0f;
    state.ebrake_input = 1.0f;
    state.slipangle = 0.6f / (2.0f * kPi); // past 30 degrees
    state.local_angular_vel.y = 0.0f;
    // Powered and steered into the slide, so the drift holds once in.
    state.gas_input = 1.0f;
    state.steer_input = 1.0f;

    // Only above 30 mph (13.41 m/s).
    state.speed = 13.3f;
    racer->DoDrifting(state);
    EXPECT_EQ(racer->GetDrift().State, SuspensionRacer::Drift::D_OUT);
    state.speed = 13.6f;
    racer->DoDrifting(state);
    EXPECT_EQ(racer->GetDrift().State, SuspensionRacer::Drift::D_ENTER);
    racer->GetDrift() = SuspensionRacer::Drift{};
    state.speed = 20.0f;

    racer->DoDrifting(state);
    EXPECT_EQ(racer->GetDrift().State, SuspensionRacer::Drift::D_ENTER);
    EXPECT_EQ(racer->GetDrift().Value, 0.0f);
    racer->DoDrifting(state);
    EXPECT_NEAR(racer->GetDrift().Value, 8.0f * kDT, 0.00001f);
    // Drifting past 30 degrees at over 35 mph charges the game breaker.
    EXPECT_NEAR(p->charged, kDT * 8.0f * kDT * 0.5f, 0.000001f);
    for (int i = 0; i < 8; ++i)
        racer->DoDrifting(state);
    EXPECT_EQ(racer->GetDrift().State, SuspensionRacer::Drift::D_IN);
    EXPECT_EQ(racer->GetDrift().Value, 1.0f);

    // Too slow: the drift runs out at 2 per second.
    state.speed = 10.0f;
    state.ebrake_input = 0.0f;
    state.gas_input = 0.0f;
    racer->DoDrifting(state);
    EXPECT_EQ(racer->GetDrift().State, SuspensionRacer::Drift::D_EXIT);
    racer->DoDrifting(state);
    EXPECT_NEAR(racer->GetDrift().Value, 1.0f - 2.0f * kDT, 0.00001f);

    // A drag car ends any drift and never enters one.
    state.driver_style = STYLE_DRAG;
    state.speed = 20.0f;
    state.ebrake_input = 1.0f;
    for (int i = 0; i < 10; ++i)
    {
        racer->DoDrifting(state);
        EXPECT_EQ(racer->GetDrift().State, SuspensionRacer::Drift::D_OUT);
        EXPECT_EQ(racer->GetDrift().Value, 0.0f);
    }
}

TEST_F(SteeringTest, AFullDriftLoosensTheRearAndSlowsTheSnapBack)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    Chassis::State state = StateOf(racer);
    state.speed = 20.0f;
    state.ebrake_input = 1.0f;
    state.gas_input = 1.0f;
    state.steer_input = 0.0f;
    state.slipangle = 0.6f / (2.0f * kPi); // 0.6 rad
    state.local_angular_vel.y = -1.0f;      // turning back out of the slide
    racer->GetDrift().State = SuspensionRacer::Drift::D_IN;
    racer->GetDrift().Value = 1.0f;
    const RigidBody *body = dynamic_cast<const RigidBody *>(Body(car));
    ASSERT_NE(body, nullptr);
    const UMath::Vector3 before = body->GetTorque();
    racer->DoDrifting(state);
    ASSERT_EQ(racer->GetDrift().Value, 1.0f);

    // Rear friction: the table over 0..1 at 1 x 0.5 + 0.6 x 0.5 = 0.8, between 0.43 and 0.37.
    const float friction = 0.43f + 0.2f * (0.37f - 0.43f);
    EXPECT_NEAR(racer->GetWheel(2).GetDriftFriction(), friction, 1e-5f);
    EXPECT_NEAR(racer->GetWheel(3).GetDriftFriction(), friction, 1e-5f);
    EXPECT_EQ(racer->GetWheel(0).GetDriftFriction(), 1.0f);

    // Stabiliser: 1 x 1 rad/s x the curve at 34.4 degrees (0.45 + 4.38 / 15 x 0.4) x 4 x the
    // yaw inertia, about the body's up axis, against the turn back.
    const float curve = 0.45f + (0.6f * 57.29578f - 30.0f) / 15.0f * 0.4f;
    const float k = curve * 4.0f * state.inertia.y;
    const UMath::Vector3 up = state.GetUpVector();
    const UMath::Vector3 after = body->GetTorque();
    EXPECT_NEAR(after.x - before.x, up.x * k, std::fabs(k) * 1e-4f + 1e-3f);
    EXPECT_NEAR(after.y - before.y, up.y * k, std::fabs(k) * 1e-4f + 1e-3f);
    EXPECT_NEAR(after.z - before.z, up.z * k, std::fabs(k) * 1e-4f + 1e-3f);
    EXPECT_GT(k, 0.0f);

    // Steering into the slide's side adds 4 x the lock to the measure (0.8 + 0.1 = 0.9, between
    // 0.37 and 0.34); steering the other way adds nothing.
    struct SteerCase
    {
        float steer;
        float friction;
    };
    for (const SteerCase c : {SteerCase{0.025f, 0.37f + 0.1f * (0.34f - 0.37f)}, SteerCase{-0.025f, friction}})
    {
        SCOPED_TRACE(c.steer);
        state.steer_input = c.steer;
        racer->GetDrift().State = SuspensionRacer::Drift::D_IN;
        racer->GetDrift().Value = 1.0f;
        racer->DoDrifting(state);
        ASSERT_EQ(racer->GetDrift().Value, 1.0f);
        EXPECT_NEAR(racer->GetWheel(2).GetDriftFriction(), c.friction, 1e-5f);
        EXPECT_NEAR(racer->GetWheel(3).GetDriftFriction(), c.friction, 1e-5f);
    }
}

Sim::Collision::Info WallHit(PVehicle *car, const UMath::Vector3 &position, const UMath::Vector3 &normal)
{
    Sim::Collision::Info info{};
    info.SetType(Sim::Collision::Info::WORLD);
    info.objA = car->GetInstanceHandle();
    info.position = position;
    info.normal = normal;
    return info;
}

TEST_F(SteeringTest, HardHitsCutTheLockAndWallsNudgeTheYaw)
{
    PVehicle *car = Settled("racer");
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    SuspensionRacer::Steering &steering = racer->GetSteering();
    const UMath::Vector3 centre = Body(car)->GetPosition();
    const float reach = 0.75f * Body(car)->GetDimension().z;

    // Impulses above 10 raise the timer, a 30 more filling it; an immobile side counts nothing.
    Sim::Collision::Info hit = WallHit(car, centre, {0.0f, 1.0f, 0.0f});
    hit.impulseA = 25.0f;
    hit.flags |= Sim::Collision::Info::kObjAImmobile;
    racer->OnCollision(hit);
    EXPECT_EQ(steering.CollisionTimer, 0.0f);
    hit.flags &= ~Sim::Collision::Info::kObjAImmobile;
    hit.impulseA = 11.0f;
    racer->OnCollision(hit);
    EXPECT_FLOAT_EQ(steering.CollisionTimer, 1.0f / 30.0f);
    hit.impulseA = 25.0f;
    racer->OnCollision(hit);
    EXPECT_FLOAT_EQ(steering.CollisionTimer, 0.5f);
    hit.impulseA = 15.0f;
    racer->OnCollision(hit);
    EXPECT_FLOAT_EQ(steering.CollisionTimer, 0.5f); // never lowered by a softer hit

    // Half recovered at one table step of speed: g = 0.7, blended back by speed.
    Chassis::State state = StateOf(racer);
    state.local_vel.z = kEntry;
    state.gas_input = state.brake_input = state.ebrake_input = state.steer_input = 0.0f;
    const float fast = kEntry / (170.0f * 0.44703f * 0.7f);
    EXPECT_NEAR(racer->CalculateMaxSteering(state, ISteeringWheel::kGamePad),
                20.0f * 1.725f * (0.7f + 0.3f * (1.0f - fast)), 0.01f);
    steering.CollisionTimer = 0.0f;

    // Nosing slowly into a wall ahead: steering one way with throttle spins the car that way.
    racer->OnCollision(WallHit(car, UVector3(centre) + UVector3(0.0f, 0.0f, reach + 0.1f), {0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(steering.WallNoseTurn, -1.0f);
    state = StateOf(racer);
    state.gas_input = 1.0f;
    state.steer_input = 1.0f; // against the cue: nothing
    racer->DoWallSteer(state);
    EXPECT_NEAR(Body(car)->GetAngularVelocity().y, 0.0f, 0.001f);
    state.steer_input = -1.0f;
    racer->DoWallSteer(state);
    EXPECT_NEAR(Body(car)->GetAngularVelocity().y, -0.125f, 0.001f);
    // A hit within the nose's reach gives no cue.
    steering.WallNoseTurn = 0.0f;
    racer->OnCollision(WallHit(car, UVector3(centre) + UVector3(0.0f, 0.0f, reach - 0.1f), {0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(steering.WallNoseTurn, 0.0f);

    // Reversing into a wall behind the car: steering into the cue in reverse turns it back.
    Body(car)->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
    car->SetSpeed(-2.0f);
    ASSERT_LT(car->GetSpeed(), 0.0f);
    racer->OnCollision(
        WallHit(car, UVector3(Body(car)->GetPosition()) + UVector3(0.0f, 0.0f, -reach - 0.1f), {1.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(steering.WallSideTurn, 1.0f);
    state = StateOf(racer);
    state.gas_input = 1.0f;
    state.steer_input = 1.0f;
    state.gear = G_REVERSE;
    const float before = Body(car)->GetAngularVelocity().y;
    racer->DoWallSteer(state);
    EXPECT_NEAR(Body(car)->GetAngularVelocity().y - before, -0.125f, 0.001f);
}
} // namespace suspension_racer_steering_test
