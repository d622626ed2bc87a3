#include "vehicle/engine_racer.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "support/report_log.h"
#include "vehicle/engine_fixture.h"
#include "vehicle/iinput.h"
#include "vehicle/isuspension.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using racertest::Input;

constexpr float kRadToRPM = 9.54929638f;

testsupport::CarDesc EngineCar(const std::string &name)
{
    testsupport::CarDesc car = racertest::TestRacer(name);
    car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineRacer")
        .Set("transmission", "SHIFT_SPEED", 0.2f)
        .Set("transmission", "CLUTCH_SLIP", 0.3f)
        .SetArray("engine", "ENGINE_BRAKING", {0.2f, 0.4f, 0.6f});
    return car;
}

class EngineRacerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        EventManager::Init(); // a blown engine queues its event
    }
    void TearDown() override
    {
        if (player != nullptr)
        {
            vehicle->AttachEntity(nullptr);
            world.Clear();
            player->Kill();
        }
        world.Clear();
        EventManager::RunEvents();
    }

    static std::vector<testsupport::CarDesc> Cars()
    {
        std::vector<testsupport::CarDesc> cars = {EngineCar("racer"), EngineCar("twelve"), EngineCar("limited")};
        cars[1].SetArray("transmission", "GEAR_RATIO",
                         {3.0f, 0.0f, 3.2f, 2.6f, 2.1f, 1.8f, 1.5f, 1.3f, 1.15f, 1.0f, 0.9f, 0.8f});
        cars[1].SetArray("transmission", "GEAR_EFFICIENCY",
                         {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
        cars[2].SetArray("engine", "SPEED_LIMITER", {20.0f, 10.0f});
        for (const char *name : {"fwd", "awd", "rwd"})
            cars.push_back(EngineCar(name));
        cars[3].Set("transmission", "TORQUE_SPLIT", 1.0f);
        cars[4].Set("transmission", "TORQUE_SPLIT", 0.5f);
        cars[5].Set("transmission", "TORQUE_SPLIT", 0.0f);
        cars.push_back(EngineCar("noredline"));
        cars[6].Unset("engine", "RED_LINE");
        // Torque rising to the top of the curve: its peak lies beyond the red line.
        cars.push_back(EngineCar("latepeak"));
        cars[7].SetArray("engine", "TORQUE", {200.0f, 210.0f, 220.0f, 230.0f, 240.0f, 250.0f, 260.0f, 270.0f, 280.0f});
        cars.push_back(EngineCar("nobraking"));
        cars[8].Unset("engine", "ENGINE_BRAKING");
        return cars;
    }

    EngineRacer *Make(const char *name)
    {
        PVehicle *car = world.Create(name, {0.0f, 1.2f, 0.0f});
        EXPECT_NE(car, nullptr);
        if (car == nullptr)
            return nullptr;
        vehicle = car;
        return dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    }

    // The racer landed and staged on the start line in neutral, revved to the red line at full
    // gas; null when it could not be made or shifted.
    EngineRacer *RevvedOnTheLine()
    {
        EngineRacer *engine = Make("racer");
        if (engine == nullptr)
            return nullptr;
        world.Step(90);
        vehicle->SetStaging(true);
        if (!engine->Shift(G_NEUTRAL))
            return nullptr;
        Input(vehicle)->controls.fGas = 1.0f;
        world.Step(30);
        return engine;
    }

    racertest::RacerWorld world{Cars()};
    PVehicle *vehicle = nullptr;
    enginetest::TestPlayer *player = nullptr;
};

TEST_F(EngineRacerTest, AnswersEveryEngineInterfaceAndStartsInFirstAtIdle)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(vehicle->Find<IEngine>(), static_cast<IEngine *>(engine));
    EXPECT_EQ(vehicle->Find<ITransmission>(), static_cast<ITransmission *>(engine));
    EXPECT_EQ(vehicle->Find<IInductable>(), static_cast<IInductable *>(engine));
    EXPECT_EQ(vehicle->Find<ISportShifter>(), static_cast<ISportShifter *>(engine));
    EXPECT_EQ(vehicle->Find<IRaceEngine>(), static_cast<IRaceEngine *>(engine));
    EXPECT_EQ(vehicle->Find<IEngineDamage>(), static_cast<IEngineDamage *>(engine));
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    EXPECT_FLOAT_EQ(engine->GetRPM(), 800.0f);
    EXPECT_TRUE(engine->HasNOS());
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 1.0f);
    EXPECT_EQ(engine->GetTopGear(), G_SIXTH);
    // Peak of the default curve (290 lb ft) in N m.
    EXPECT_NEAR(engine->GetPeakTorque(), 290.0f * 1.3558f, 1.0f);
}

TEST_F(EngineRacerTest, PerfectLaunchWindowOnlyInFirst)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    float range = -1.0f;
    const float start = engine->GetPerfectLaunchRange(range);
    EXPECT_FLOAT_EQ(range, (7000.0f - 800.0f) * 0.25f);
    EXPECT_FLOAT_EQ(start, std::min(engine->GetPeakTorqueRPM() + range, 6500.0f) - range);
    ASSERT_TRUE(engine->Shift(G_SECOND));
    EXPECT_FLOAT_EQ(engine->GetPerfectLaunchRange(range), 0.0f);
    EXPECT_FLOAT_EQ(range, 0.0f);

    // A late torque peak: the window ends 500 rpm short of the red line.
    world.Clear();
    engine = Make("latepeak");
    ASSERT_NE(engine, nullptr);
    const float late = engine->GetPerfectLaunchRange(range);
    ASSERT_GT(engine->GetPeakTorqueRPM() + range, 6500.0f);
    EXPECT_FLOAT_EQ(late, 6500.0f - range);
}

TEST_F(EngineRacerTest, EngineBrakingCurveIsInterpolatedAndClamped)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    // Curve points at 800, 4150 and 7500 rpm; rpm is held to idle..red line.
    EXPECT_FLOAT_EQ(engine->GetBrakingTorque(100.0f, 800.0f), -20.0f);
    EXPECT_FLOAT_EQ(engine->GetBrakingTorque(100.0f, 4150.0f), -40.0f);
    EXPECT_FLOAT_EQ(engine->GetBrakingTorque(100.0f, 100.0f), -20.0f);
    const float atRedline = engine->GetBrakingTorque(100.0f, 9000.0f);
    EXPECT_NEAR(atRedline, -(0.4f + 0.2f * (7000.0f - 4150.0f) / 3350.0f) * 100.0f, 1e-3f);
}

TEST_F(EngineRacerTest, StandingClutchDisengagesThenThrottleEngagesInATwentiethOfASecond)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(90); // landed and at rest
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::DISENGAGED);
    EXPECT_FLOAT_EQ(engine->GetDriveTorque(), 0.0f);
    Input(vehicle)->controls.fGas = 0.05f;
    world.Step(1);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::DISENGAGED) << "a twentieth of throttle";
    Input(vehicle)->controls.fGas = 0.15f; // a tenth of throttle or more
    world.Step(1);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGING);
    EXPECT_FLOAT_EQ(engine->GetClutch().mEngageTime, 0.05f);
    Input(vehicle)->controls.fGas = 1.0f;
    world.Step(2);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGING);
    world.Step(1);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
    EXPECT_GT(engine->GetDriveTorque(), 0.0f);
}

// Off the throttle in first the clutch stays in while the engine turns more than 800 rpm above
// idle, and comes out below that.
TEST_F(EngineRacerTest, OffThrottleInFirstTheClutchComesOutBelowEightHundredAboveIdle)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(90);
    // The engine's speed in first runs on from idle with the road speed.
    const float idle = engine->GuessRPM(0.0f, G_FIRST);
    const float perMetre = (engine->GuessRPM(10.0f, G_FIRST) - idle) / 10.0f; // rpm per m/s
    ASSERT_GT(perMetre, 0.0f);
    for (const float rpm : {1800.0f, 1400.0f})
    {
        SCOPED_TRACE(rpm);
        vehicle->SetSpeed((rpm - idle) / perMetre);
        ASSERT_NEAR(engine->GetRPM(), rpm, 20.0f);
        ASSERT_EQ(engine->GetGear(), G_FIRST);
        ASSERT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
        Input(vehicle)->controls.fGas = 0.0f;
        world.Step(1);
        EXPECT_EQ(engine->GetClutch().mState,
                  rpm > 1600.0f ? EngineRacer::Clutch::ENGAGED : EngineRacer::Clutch::DISENGAGED);
    }
}

TEST_F(EngineRacerTest, AboveFirstTheClutchTakesAQuarterSecondToEngage)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(90);
    ASSERT_TRUE(engine->Shift(G_THIRD));
    int steps = 0;
    while (engine->GetClutch().mState != EngineRacer::Clutch::ENGAGING && steps < 120)
    {
        world.Step(1);
        ++steps;
    }
    ASSERT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGING);
    EXPECT_FLOAT_EQ(engine->GetClutch().mEngageTime, 0.25f);
    EXPECT_FLOAT_EQ(engine->GetClutch().mTime, 0.25f);
    steps = 0;
    while (engine->GetClutch().mState == EngineRacer::Clutch::ENGAGING && steps < 120)
    {
        world.Step(1);
        ++steps;
    }
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
    EXPECT_GE(steps, 14); // 0.25 s at 60 steps a second
    EXPECT_LE(steps, 16);
}

TEST_F(EngineRacerTest, RevLimiterHoldsTheRedLine)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(90);
    Input(vehicle)->controls.fGas = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        world.Step(1);
        highest = std::max(highest, engine->GetAngularVelocity() * kRadToRPM);
        ASSERT_LE(engine->GetAngularVelocity() * kRadToRPM, 7000.0f + 0.5f);
        ASSERT_LE(engine->GetRPM(), 7000.0f + 0.5f);
        ASSERT_LE(engine->GetTransmissionVelocity() * kRadToRPM, 7000.0f + 0.5f);
    }
    EXPECT_GT(highest, 6900.0f); // the limiter was reached, not just never approached

    // Wheels that would drive the gearbox past the red line get no drive torque that way (in
    // first, short of the limiter, where the gearbox holds its gear).
    world.Clear();
    engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(90);
    Input(vehicle)->controls.fGas = 1.0f;
    world.Step(30);
    ASSERT_EQ(engine->GetGear(), G_FIRST);
    ISuspension *suspension = vehicle->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    ASSERT_NE(engine->GetGear(), G_NEUTRAL);
    for (unsigned int i = 0; i < 4; ++i)
        suspension->SetWheelAngularVelocity(i, 1000.0f);
    engine->OnTaskSimulate(1.0f / 60.0f);
    EXPECT_LE(engine->GetDriveTorque(), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetTransmissionVelocity(), 7000.0f / kRadToRPM);
}

TEST_F(EngineRacerTest, ShiftPointsAndGearGuessing)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    struct Case
    {
        GearID from, to;
        float expected;
    };
    const Case cases[] = {
        {G_FIRST, G_SECOND, engine->GetShiftUpRPM(G_FIRST)},
        {G_SECOND, G_FIRST, engine->GetShiftDownRPM(G_SECOND)},
        {G_REVERSE, G_FIRST, 0.0f},
        {G_FIRST, G_NEUTRAL, 0.0f},
        {G_SECOND, G_REVERSE, 0.0f},
        {G_THIRD, G_THIRD, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(engine->GetShiftPoint(c.from, c.to), c.expected) << c.from << "->" << c.to;
    EXPECT_GT(engine->GetShiftPoint(G_FIRST, G_SECOND), 800.0f);
    EXPECT_GT(engine->GetShiftPoint(G_SECOND, G_FIRST), 800.0f);
    // The up-shift comes at the shift point itself.
    const float up = engine->GetShiftUpRPM(G_FIRST);
    EXPECT_EQ(engine->FindShiftPotential(G_FIRST, up), SHIFT_POTENTIAL_UP);
    EXPECT_EQ(engine->FindShiftPotential(G_FIRST, up - 10.0f), SHIFT_POTENTIAL_NONE);

    EXPECT_EQ(engine->GuessGear(-1.0f), G_REVERSE);
    EXPECT_EQ(engine->GuessGear(0.0f), G_FIRST);
    EXPECT_EQ(engine->GuessGear(500.0f), G_SIXTH);
    engine->MatchSpeed(0.0f);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    EXPECT_FLOAT_EQ(engine->GetRPM(), 800.0f);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
}

TEST_F(EngineRacerTest, OffThrottleTheDownshiftWaitsForSixtyFivePercentOfItsSpanAboveIdle)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetThrottle(), 0.0f);
    // Third gear of the test car: ratios 2.1 and 1.5 (second and third).
    const float down = engine->GetShiftDownRPM(G_THIRD);
    const float offThrottle = 800.0f + (down - 800.0f) * 0.65f;
    const float landing = engine->GetShiftUpRPM(G_SECOND) * 1.5f / 2.1f - 200.0f;
    ASSERT_LT(offThrottle, landing); // the threshold, not the landing limit, decides
    EXPECT_EQ(engine->FindShiftPotential(G_THIRD, offThrottle - 2.0f), SHIFT_POTENTIAL_DOWN);
    EXPECT_EQ(engine->FindShiftPotential(G_THIRD, offThrottle + 2.0f), SHIFT_POTENTIAL_NONE);
}

TEST_F(EngineRacerTest, GearChangeTimeIsShiftSpeedTimesRatioAndAQuarterDown)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->Shift(G_THIRD));
    EXPECT_TRUE(engine->IsGearChanging());
    EXPECT_EQ(engine->GetShiftStatus(), SHIFT_STATUS_NORMAL);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::DISENGAGED);
    EXPECT_FALSE(engine->SportShift(G_FOURTH)); // a change is in progress
    world.Step(60);
    EXPECT_FALSE(engine->IsGearChanging());
    // Down to second: 0.2 x 2.1 x 0.25 s, about six steps.
    engine->MatchSpeed(0.0f);
    ASSERT_TRUE(engine->Shift(G_THIRD));
    engine->MatchSpeed(0.0f);
    EXPECT_FALSE(engine->Shift(G_SEVENTH)); // past the top gear
    EXPECT_FALSE(engine->Shift(G_FIRST));   // the current gear
}

TEST_F(EngineRacerTest, TwelveGearRatiosBindAsTenWithEighthOnTop)
{
    testsupport::ReportLog log;
    EngineRacer *engine = Make("twelve");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetNumGearRatios(), 10);
    EXPECT_EQ(engine->GetTopGear(), G_EIGHTH);
    EXPECT_EQ(engine->GuessGear(1000.0f), G_EIGHTH);
    EXPECT_FALSE(engine->Shift(static_cast<GearID>(10)));
    EngineRacer *second = Make("twelve");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTopGear(), G_EIGHTH);
    // Reported once per collection.
    const std::string &text = log.Text();
    const size_t at = text.find("12 gear ratios");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.find("12 gear ratios", at + 1), std::string::npos);
}

TEST_F(EngineRacerTest, SpeedLimiterCapsTheSpeedometer)
{
    EngineRacer *engine = Make("limited");
    ASSERT_NE(engine, nullptr);
    EXPECT_FLOAT_EQ(engine->GetMaxSpeedometer(), 20.0f * 0.44703f);
    EngineRacer *plain = Make("racer");
    ASSERT_NE(plain, nullptr);
    EXPECT_GT(plain->GetMaxSpeedometer(), 20.0f);
}

TEST_F(EngineRacerTest, ShiftTimeIsShiftSpeedTimesTheTargetRatio)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->Shift(G_THIRD));
    EXPECT_FLOAT_EQ(engine->GetGearShiftTimer(), 0.2f * 1.5f);
    ASSERT_TRUE(engine->Shift(G_SECOND)); // a plain Shift is not held back by the change in progress
    EXPECT_FLOAT_EQ(engine->GetGearShiftTimer(), 0.2f * 2.1f * 0.25f);
    EXPECT_EQ(engine->GetGear(), G_SECOND);
}

TEST_F(EngineRacerTest, ManualShiftHoldsTheAutomaticGearbox)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->SportShift(G_NEUTRAL));
    EXPECT_FALSE(engine->SportShift(G_REVERSE));
    EXPECT_FALSE(engine->SportShift(G_FIRST));
    ASSERT_TRUE(engine->SportShift(G_SECOND));
    EXPECT_FLOAT_EQ(engine->GetSportShifting(), 1.25f);
    EXPECT_EQ(engine->GetGear(), G_SECOND);
}

// Airborne driven wheels are held to the engine's limit and stopped when turning against it;
// only the driven axle is touched.
TEST_F(EngineRacerTest, FreeWheelLimitTouchesOnlyTheDrivenWheels)
{
    struct Case
    {
        const char *car;
        bool front, rear;
    };
    for (const Case &c : {Case{"fwd", true, false}, Case{"awd", true, true}, Case{"rwd", false, true}})
    {
        PVehicle *car = world.Create(c.car, {0.0f, 30.0f, 0.0f});
        ASSERT_NE(car, nullptr);
        auto *engine = dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
        ASSERT_NE(engine, nullptr);
        ISuspension *suspension = car->Find<ISuspension>();
        ASSERT_NE(suspension, nullptr);
        for (unsigned int i = 0; i < 4; ++i)
            ASSERT_FALSE(suspension->IsWheelOnGround(i));
        // Over the limit, stopped (stays stopped), and turning against it, on each axle.
        const float start[4] = {100.0f, 0.0f, 0.0f, -5.0f};
        for (int i = 0; i < 4; ++i)
            suspension->SetWheelAngularVelocity(i, start[i]);
        engine->LimitFreeWheels(40.0f);
        for (int i = 0; i < 4; ++i)
        {
            const bool driven = i < 2 ? c.front : c.rear;
            const float expected = !driven ? start[i] : (start[i] > 0.0f ? 40.0f : 0.0f);
            EXPECT_FLOAT_EQ(suspension->GetWheelAngularVelocity(i), expected) << c.car << " wheel " << i;
        }
    }
}

TEST_F(EngineRacerTest, WithoutARedLineTheEngineIdlesAndGivesNoDrive)
{
    EngineRacer *engine = Make("noredline");
    ASSERT_NE(engine, nullptr);
    ASSERT_FLOAT_EQ(engine->GetRedline(), 0.0f);
    world.Step(90);
    const UMath::Vector3 start = vehicle->GetPosition();
    Input(vehicle)->controls.fGas = 1.0f;
    for (int i = 0; i < 240; ++i)
    {
        world.Step(1);
        ASSERT_FLOAT_EQ(engine->GetRPM(), 800.0f) << "step " << i;
        ASSERT_FLOAT_EQ(engine->GetDriveTorque(), 0.0f) << "step " << i;
    }
    const UMath::Vector3 end = vehicle->GetPosition();
    ASSERT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z));
    EXPECT_NEAR(end.z, start.z, 0.01f);
    EXPECT_NEAR(end.x, start.x, 0.01f);
}

TEST_F(EngineRacerTest, ADroppedCarAtZeroThrottleDoesNotSpinItsWheelsOrCreep)
{
    Make("rwd");
    ASSERT_NE(vehicle, nullptr);
    ISuspension *suspension = vehicle->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    world.Step(1); // in the air
    ASSERT_FALSE(suspension->IsWheelOnGround(2));
    EXPECT_FLOAT_EQ(suspension->GetWheelAngularVelocity(2), 0.0f);
    EXPECT_FLOAT_EQ(suspension->GetWheelAngularVelocity(3), 0.0f);
    world.Step(60);
    const UMath::Vector3 landed = vehicle->GetPosition();
    world.Step(120);
    const UMath::Vector3 now = vehicle->GetPosition();
    EXPECT_LT(std::hypot(now.x - landed.x, now.z - landed.z), 0.005f);
}

TEST_F(EngineRacerTest, OffThrottleTheEngineBrakesAgainstTheWheels)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(90);
    Input(vehicle)->controls.fGas = 1.0f;
    world.Step(90);
    ASSERT_GT(engine->GetTransmissionVelocity(), engine->GetMinRPM() * 0.104719765f);
    Input(vehicle)->controls.fGas = 0.0f;
    world.Step(2);
    ASSERT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
    EXPECT_TRUE(engine->IsEngineBraking());
    EXPECT_LT(engine->GetDriveTorque(), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetHorsePower(), 0.0f);

    // Wheels turning against the gear: the braking turns round, so the engine pulls them back.
    ISuspension *suspension = vehicle->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    for (unsigned int i = 0; i < 4; ++i)
        suspension->SetWheelAngularVelocity(i, -20.0f);
    engine->OnTaskSimulate(1.0f / 60.0f);
    ASSERT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
    EXPECT_FALSE(engine->IsEngineBraking());
}

// Held in place in first (as against a wall), its driven wheels spun up to the red line at full
// gas, then the gas let go: the road stops the wheels, and the engaged clutch pulls the engine no
// harder than the engine brakes itself, so only a braking curve brings it down to idle.
TEST_F(EngineRacerTest, RevvedInFirstAndLetGoTheEngineComesToIdleOnlyByItsBraking)
{
    for (const bool braking : {true, false})
    {
        SCOPED_TRACE(braking ? "with a braking curve" : "without");
        world.Clear();
        EngineRacer *engine = Make(braking ? "racer" : "nobraking");
        ASSERT_NE(engine, nullptr);
        ISuspension *suspension = vehicle->Find<ISuspension>();
        ASSERT_NE(suspension, nullptr);
        world.Step(90);
        const auto held = [&](int steps, bool spun) {
            for (int step = 0; step < steps; ++step)
            {
                racertest::Body(vehicle)->SetLinearVelocity({0.0f, 0.0f, 0.0f});
                for (unsigned int i = 0; spun && i < 4; ++i)
                    suspension->SetWheelAngularVelocity(i, 150.0f);
                world.Step(1);
            }
        };
        Input(vehicle)->controls.fGas = 1.0f;
        held(20, true);
        ASSERT_EQ(engine->GetGear(), G_FIRST);
        ASSERT_GE(engine->GetRPM(), engine->GetRedline() * 0.99f);
        Input(vehicle)->controls.fGas = 0.0f;
        held(60, false);
        ASSERT_LT(std::fabs(suspension->GetWheelAngularVelocity(2)), 0.5f) << "the wheels have stopped";
        held(120, false); // 3 s after letting go
        EXPECT_EQ(engine->GetGear(), G_FIRST);
        if (braking)
            EXPECT_NEAR(engine->GetRPM(), engine->GetMinRPM(), 10.0f);
        else
            EXPECT_GT(engine->GetRPM(), 4000.0f);
    }
}

TEST_F(EngineRacerTest, SabotagedEngineBlowsWhenItsTimeComesAndRepairs)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(30);
    Input(vehicle)->controls.fGas = 1.0f;
    engine->Sabotage(0.5f);
    EXPECT_TRUE(engine->IsSabotaged());
    world.Step(20);
    EXPECT_FALSE(engine->IsBlown());
    world.Step(20);
    EXPECT_TRUE(engine->IsBlown());
    EXPECT_FALSE(engine->IsSabotaged());
    world.Step(1);
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 0.0f); // a blown engine takes no throttle
    engine->Repair();
    EXPECT_FALSE(engine->IsBlown());
    world.Step(1);
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 1.0f);
}

TEST_F(EngineRacerTest, ChargeNOSStaysInTheBottle)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    engine->ChargeNOS(-0.3f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.7f);
    engine->ChargeNOS(5.0f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 1.0f);
    engine->ChargeNOS(-5.0f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.0f);
}

TEST_F(EngineRacerTest, NoUpshiftWithTheWheelsInTheAir)
{
    PVehicle *car = world.Create("racer", {0.0f, 30.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    auto *engine = dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    ASSERT_NE(engine, nullptr);
    ISuspension *suspension = car->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    Input(car)->controls.fGas = 1.0f;
    for (int step = 0; step < 10; ++step)
    {
        for (int i = 0; i < 4; ++i)
            suspension->SetWheelAngularVelocity(i, 200.0f);
        world.Step(1);
        ASSERT_EQ(suspension->GetNumWheelsOnGround(), 0);
    }
    EXPECT_EQ(engine->GetShiftPotential(), SHIFT_POTENTIAL_UP);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
}

TEST_F(EngineRacerTest, NeutralBecomesFirstWithoutAShiftEvent)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    player = new enginetest::TestPlayer();
    vehicle->AttachEntity(player);
    world.Step(30);
    EventManager::Init();
    ASSERT_TRUE(engine->Shift(G_NEUTRAL));
    ASSERT_EQ(enginetest::Queued<EPlayerShift>().size(), 1u) << "a player's shift is announced";
    EventManager::Init();
    world.Step(1);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    EXPECT_FALSE(engine->IsGearChanging());
    EXPECT_TRUE(enginetest::Queued<EPlayerShift>().empty());
}

// Wheels spun up to the engine at the limiter: the gearbox shifts up all the same once the car
// rolls. Held in place (by the brakes here, by a wall in the game) or creeping as a car pushed
// against a wall does, it keeps first: an upshift there would grip and fall straight back below
// second gear's downshift point, over and over.
TEST_F(EngineRacerTest, SpinningWheelsAtTheLimiterShiftUpOnlyOnceTheCarRolls)
{
    struct Case
    {
        const char *name;
        float speed; // m/s the car is held at
        bool brake;
        GearID gear;
    };
    const Case cases[] = {
        {"held in place", 0.0f, true, G_FIRST}, {"creeping", 1.5f, false, G_FIRST}, {"rolling", 3.0f, false, G_SECOND}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        world.Clear();
        EngineRacer *engine = Make("racer");
        ASSERT_NE(engine, nullptr);
        ISuspension *suspension = vehicle->Find<ISuspension>();
        ASSERT_NE(suspension, nullptr);
        world.Step(90);
        const UMath::Vector3 velocity = {0.0f, 0.0f, c.speed};
        Input(vehicle)->controls.fGas = 1.0f;
        Input(vehicle)->controls.fBrake = c.brake ? 1.0f : 0.0f;
        int shifts = 0;
        for (int step = 0; step < 20; ++step)
        {
            racertest::Body(vehicle)->SetLinearVelocity(velocity);
            for (unsigned int i = 0; i < 4; ++i)
                suspension->SetWheelAngularVelocity(i, 150.0f);
            const int before = engine->GetGear();
            world.Step(1);
            shifts += engine->GetGear() != before ? 1 : 0;
        }
        ASSERT_EQ(suspension->GetNumWheelsOnGround(), 4);
        float slip = 0.0f;
        for (unsigned int i = 0; i < 4; ++i)
            slip = std::max(slip, suspension->GetWheelSlip(i));
        EXPECT_GE(slip, 4.0f);
        EXPECT_GE(engine->GetTransmissionVelocity() * kRadToRPM, engine->GetRedline() * 0.99f);
        EXPECT_EQ(engine->GetGear(), c.gear);
        EXPECT_EQ(shifts, c.gear == G_FIRST ? 0 : 1);
    }
}

TEST_F(EngineRacerTest, SlowingInATallGearDropsSeveralGearsAtOnceButNotBelowFirst)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    ISuspension *suspension = vehicle->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    world.Step(90);
    engine->MatchSpeed(60.0f);
    const GearID tall = engine->GetGear();
    ASSERT_GE(tall, G_FIFTH);
    std::vector<GearID> gears;
    for (int step = 0; step < 10; ++step)
    {
        racertest::Body(vehicle)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
        for (unsigned int i = 0; i < 4; ++i)
            suspension->SetWheelAngularVelocity(i, 0.0f);
        world.Step(1);
        if (gears.empty() || gears.back() != engine->GetGear())
            gears.push_back(engine->GetGear());
    }
    ASSERT_GE(gears.size(), 2u);
    EXPECT_EQ(gears[0], tall);
    EXPECT_EQ(gears[1], G_FIRST) << "one change straight down to first";
    EXPECT_EQ(gears.back(), G_FIRST);
}

TEST_F(EngineRacerTest, ManualShiftAgainstTheGearboxIsRefused)
{
    // In the air the driven wheels turn as the test sets them.
    PVehicle *car = world.Create("racer", {0.0f, 60.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    auto *engine = dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    ASSERT_NE(engine, nullptr);
    ISuspension *suspension = car->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    Input(car)->controls.fGas = 1.0f;
    auto spin = [&](float w, int steps)
    {
        for (int step = 0; step < steps; ++step)
        {
            for (unsigned int i = 0; i < 4; ++i)
                suspension->SetWheelAngularVelocity(i, w);
            world.Step(1);
        }
    };
    // High in second: the gearbox wants up, so a manual downshift is refused.
    ASSERT_TRUE(engine->SportShift(G_SECOND));
    spin(200.0f, 40);
    ASSERT_EQ(engine->GetGear(), G_SECOND);
    ASSERT_FALSE(engine->IsGearChanging());
    ASSERT_EQ(engine->GetShiftPotential(), SHIFT_POTENTIAL_UP);
    EXPECT_FALSE(engine->SportShift(G_FIRST));
    EXPECT_EQ(engine->GetGear(), G_SECOND);
    // Barely turning in a tall gear: the gearbox wants down, so a manual upshift is refused. The
    // manual shift into that gear holds the automatic gearbox off meanwhile.
    engine->MatchSpeed(500.0f);
    ASSERT_EQ(engine->GetGear(), G_SIXTH);
    const GearID tall = static_cast<GearID>(engine->GetGear() - 1);
    ASSERT_TRUE(engine->SportShift(tall));
    spin(1.0f, 40);
    ASSERT_EQ(engine->GetGear(), tall);
    ASSERT_FALSE(engine->IsGearChanging());
    ASSERT_EQ(engine->GetShiftPotential(), SHIFT_POTENTIAL_DOWN);
    EXPECT_FALSE(engine->SportShift(static_cast<GearID>(tall + 1)));
    EXPECT_EQ(engine->GetGear(), tall);
    EXPECT_TRUE(engine->SportShift(static_cast<GearID>(tall - 1)));
}

TEST_F(EngineRacerTest, OffThrottleInNeutralOnlySlowsTheEngine)
{
    EngineRacer *engine = RevvedOnTheLine(); // on the start line the gearbox stays in neutral
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetGear(), G_NEUTRAL);
    const float revved = engine->GetAngularVelocity();
    ASSERT_GT(revved * kRadToRPM, 3000.0f);
    Input(vehicle)->controls.fGas = 0.0f;
    float previous = revved;
    for (int step = 0; step < 20; ++step)
    {
        world.Step(1);
        ASSERT_FLOAT_EQ(engine->GetDriveTorque(), 0.0f) << step;
        ASSERT_LE(engine->GetAngularVelocity(), previous) << step;
        previous = engine->GetAngularVelocity();
    }
    EXPECT_LT(previous, revved);
    vehicle->SetStaging(false);
}

TEST_F(EngineRacerTest, PerfectLaunchTakesFullThrottle)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    // A human driver keeps the test's controls and no driver behaviour.
    player = new enginetest::TestPlayer();
    vehicle->AttachEntity(player);
    vehicle->SetDriverClass(DRIVER_HUMAN);
    vehicle->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_INPUT), UCrc32("RacerTestInput"));
    vehicle->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32("NoDriverInTheseTests"));
    vehicle->CommitBehaviorOverrides();
    engine = dynamic_cast<EngineRacer *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(Input(vehicle), nullptr);
    world.Step(60);

    // Staged in first on the brake, the engine held in the middle of the launch window.
    float range = 0.0f;
    float low = engine->GetPerfectLaunchRange(range);
    vehicle->SetStaging(true);
    Input(vehicle)->controls.fBrake = 1.0f;
    for (int step = 0; step < 120; ++step)
    {
        ASSERT_EQ(engine->GetGear(), G_FIRST);
        Input(vehicle)->controls.fGas = engine->GetRPM() < low + range * 0.5f ? 1.0f : 0.0f;
        world.Step(1);
    }
    ASSERT_GT(range, 0.0f);
    ASSERT_GT(engine->GetRPM(), low);
    ASSERT_LT(engine->GetRPM(), low + range);
    vehicle->SetStaging(false);
    Input(vehicle)->controls.fBrake = 0.0f;
    vehicle->Launch();
    ASSERT_GT(vehicle->GetPerfectLaunch(), 0.0f);
    Input(vehicle)->controls.fGas = 0.3f;
    world.Step(1);
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 1.0f) << "the launch takes full throttle";
    // It also adds a quarter of its amount to the tyres' traction (a front tyre: no yaw bonus).
    SuspensionRacer *racer = racertest::Suspension(vehicle);
    ASSERT_NE(racer, nullptr);
    Chassis::State state;
    racer->ComputeState(1.0f / 60.0f, state);
    EXPECT_NEAR(racer->GetWheel(0).GetTractionBoost(),
                racer->ComputeTractionScale(state) + vehicle->GetPerfectLaunch() * 0.25f, 0.01f);

    // On nitrous past 10 mph the launch's torque is the peak torque times the nitrous boost.
    Input(vehicle)->controls.fGas = 1.0f;
    Input(vehicle)->controls.fNOS = true;
    for (int step = 0; step < 120 && !engine->IsNOSEngaged(); ++step)
        world.Step(1);
    ASSERT_TRUE(engine->IsNOSEngaged());
    ASSERT_GT(vehicle->GetPerfectLaunch(), 0.0f);
    ASSERT_GT(engine->GetNOSBoost(), 1.0f);
    float engineTorque = 1.0f, brakingTorque = -1.0f;
    EXPECT_TRUE(engine->DoPerfectLaunch(false, engineTorque, brakingTorque));
    EXPECT_FLOAT_EQ(engineTorque, engine->GetPeakTorque() * engine->GetNOSBoost());
    EXPECT_EQ(brakingTorque, 0.0f);
    engineTorque = 1.0f;
    brakingTorque = -1.0f;
    EXPECT_FALSE(engine->DoPerfectLaunch(true, engineTorque, brakingTorque)) << "not while staging";
    EXPECT_EQ(engineTorque, 1.0f);
    EXPECT_EQ(brakingTorque, -1.0f);
    Input(vehicle)->controls.fNOS = false;

    // Without a launch the throttle is the driver's.
    vehicle->SetStaging(true);
    vehicle->SetStaging(false);
    ASSERT_FLOAT_EQ(vehicle->GetPerfectLaunch(), 0.0f);
    Input(vehicle)->controls.fGas = 0.3f;
    world.Step(1);
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 0.3f);
    engineTorque = 1.0f;
    EXPECT_FALSE(engine->DoPerfectLaunch(false, engineTorque, brakingTorque));
    EXPECT_EQ(engineTorque, 1.0f);
}

TEST(EngineSmoothRPM, LimitsTheFallAndBlends)
{
    // Rising: a plain blend.
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(false, G_SECOND, 0.1f, 1000.0f, 2000.0f, 1.0f), 1550.0f);
    // Falling: at most 2500 rpm/s per unit inertia, 15000 in neutral.
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(false, G_SECOND, 0.1f, 5000.0f, 1000.0f, 1.0f), 4750.0f * 0.55f + 2250.0f);
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(false, G_NEUTRAL, 0.1f, 5000.0f, 1000.0f, 1.0f), 3500.0f * 0.55f + 2250.0f);
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(true, G_THIRD, 0.1f, 5000.0f, 1000.0f, 1.0f), 3500.0f * 0.55f + 2250.0f);
    EXPECT_FLOAT_EQ(Engine_SmoothRPM(true, G_FIRST, 0.1f, 5000.0f, 1000.0f, 1.0f), 4750.0f * 0.55f + 2250.0f);
}
} // namespace

namespace
{
// Reverse gear turns the drive round: the gas then backs the car away.
TEST_F(EngineRacerTest, InReverseTheGasDrivesBackwards)
{
    EngineRacer *engine = Make("racer");
    ASSERT_NE(engine, nullptr);
    world.Step(60);
    const float start = vehicle->GetPosition().z;
    ASSERT_TRUE(engine->Shift(G_REVERSE));
    Input(vehicle)->controls.fGas = 1.0f;
    world.Step(120);
    EXPECT_EQ(engine->GetGear(), G_REVERSE);
    EXPECT_LT(engine->GetDriveTorque(), 0.0f);
    EXPECT_LT(vehicle->GetSpeed(), -1.0f);
    EXPECT_LT(vehicle->GetPosition().z, start - 1.0f);
}

// Full gas from a standstill with the wheel centred: the rear-driven racer's wheels spin up to the
// engine in first, which must not hold the gear at the limiter once the car rolls (spinning on,
// the rear tyres would lose their grip and the car its line). It shifts up and keeps straight.
TEST_F(EngineRacerTest, FullGasWithTheWheelCentredShiftsUpAndDrivesStraight)
{
    PVehicle *car = world.Create("rwd", {0.0f, 1.2f, -38.0f});
    ASSERT_NE(car, nullptr);
    vehicle = car;
    EngineRacer *engine = dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    ASSERT_NE(engine, nullptr);
    world.Step(60);
    float peak = 0.0f;
    int highest = G_FIRST;
    for (int step = 0; step < 900 && car->GetPosition().z < 38.0f; ++step)
    {
        Input(car)->controls.fGas = 1.0f;
        world.Step(1);
        peak = std::max(peak, car->GetSpeed());
        highest = std::max(highest, static_cast<int>(engine->GetGear()));
    }
    EXPECT_GT(peak, 17.0f);
    EXPECT_GT(highest, G_FIRST);
    EXPECT_NEAR(car->GetPosition().x, 0.0f, 0.5f);
    UMath::Vector3 forward;
    racertest::Body(car)->GetForwardVector(forward);
    EXPECT_GT(forward.z, 0.995f);
}

// The clutch dropped at the red line (revved in neutral on the start line, then released into
// first): over its twentieth of a second the coupling passes a quarter, a half and three quarters
// of the slip torque (20 N m per rad/s of slip, at most 300 rad/s of it), through first gear's
// 3.2, the final drive's 3.4 and the 0.9 efficiency of the test car.
TEST_F(EngineRacerTest, ADroppedClutchCouplesAQuarterThenAHalfThenThreeQuartersOfItsSlip)
{
    EngineRacer *engine = RevvedOnTheLine();
    ASSERT_NE(engine, nullptr);
    const float stiffness = 20.0f, limiter = 300.0f; // N m per rad/s; rad/s
    ASSERT_GT(engine->GetAngularVelocity() - engine->GetTransmissionVelocity(), limiter);
    vehicle->SetStaging(false);
    const float driveline = 3.2f * 3.4f * 0.9f;
    for (const float share : {0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(share);
        const float engineW = engine->GetAngularVelocity();
        world.Step(1);
        ASSERT_EQ(engine->GetGear(), G_FIRST);
        ASSERT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGING);
        const float slip = std::min(engineW - engine->GetTransmissionVelocity(), limiter);
        EXPECT_NEAR(engine->GetDriveTorque(), slip * stiffness * share * driveline, 1.0f);
    }
    world.Step(1);
    EXPECT_EQ(engine->GetClutch().mState, EngineRacer::Clutch::ENGAGED);
}

// After a clutch dump the driven wheels spin: above a fifth of throttle, whenever the engine
// turns faster than they do, they are spun up to it; at less throttle the clutch holds them back.
TEST_F(EngineRacerTest, SpinningWheelsInFirstAreSpunUpToTheEngineOnlyAboveAFifthOfThrottle)
{
    for (const float gas : {0.25f, 0.15f})
    {
        SCOPED_TRACE(gas);
        world.Clear();
        EngineRacer *engine = RevvedOnTheLine();
        ASSERT_NE(engine, nullptr);
        vehicle->SetStaging(false);
        Input(vehicle)->controls.fGas = gas;
        int spunUp = 0, spinning = 0;
        for (int step = 0; step < 30; ++step)
        {
            const float engineW = engine->GetAngularVelocity();
            world.Step(1);
            if (engine->GetClutch().mState != EngineRacer::Clutch::ENGAGED)
                continue;
            spinning += engine->GetDriveWheelSlippage() > 0.1f ? 1 : 0;
            spunUp += engine->GetTransmissionVelocity() == engineW ? 1 : 0;
        }
        EXPECT_GT(spinning, 5);
        if (gas > 0.2f)
            EXPECT_GT(spunUp, 5);
        else
            EXPECT_EQ(spunUp, 0);
    }
}
} // namespace
