/*
 * Checks EngineSpline, an engine that gives no drive torque at the wheel speeds tried here but
 * takes its gear, engine speed and shown throttle from how fast the wheels turn. The fixture
 * builds one car whose tuning names this engine; the tests set the four wheel speeds by hand and
 * run the engine's own task, so each result follows from exact input. MatchSpeed or RestoreState
 * puts the engine in a known state first.
 */
#include "vehicle/engine_spline.h"

#include "physics/pvehicle.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine_spline_test
{
using racertest::Input;

constexpr float kStep = 1.0f / 60.0f;

class EngineSplineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal assertion that fails in SetUp makes gtest skip the test body, so the tests use
        // the pointers set below without null checks.
        ASSERT_TRUE(world.IsReady());
        // High in the air, where the wheels turn as the test sets them.
        vehicle = world.Create("nis", {0.0f, 60.0f, 0.0f});
        ASSERT_NE(vehicle, nullptr);
        world.Step(1);
        // The cast gives null if the tuning picked another engine class, so it also proves that
        // the Mechanic line in Cars took effect.
        engine = dynamic_cast<EngineSpline *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
        ASSERT_NE(engine, nullptr);
        suspension = vehicle->Find<ISuspension>();
        ASSERT_NE(suspension, nullptr);
    }
    void TearDown() override { world.Clear(); }

    static std::vector<testsupport::CarDesc> Cars()
    {
        testsupport::CarDesc car = racertest::TestRacer("nis");
        car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineSpline").Set("transmission", "SHIFT_SPEED", 0.2f);
        return {car};
    }

    // One engine step with every wheel turning at w (rad/s).
    void StepAt(float w)
    {
        for (int i = 0; i < 4; ++i)
            suspension->SetWheelAngularVelocity(i, w);
        // Only the engine's task runs, not a world step, so nothing else changes the wheel speeds
        // between setting and using them.
        engine->OnTaskSimulate(kStep);
    }

    racertest::RacerWorld world{Cars()};
    PVehicle *vehicle = nullptr;
    EngineSpline *engine = nullptr;
    ISuspension *suspension = nullptr;
};

TEST_F(EngineSplineTest, AnswersTheEngineInterfacesWithoutDriving)
{
    // The interface bases can sit at different addresses within one object, so each result is
    // compared with a cast to the same interface.
    EXPECT_EQ(vehicle->Find<IEngine>(), static_cast<IEngine *>(engine));
    EXPECT_EQ(vehicle->Find<ITransmission>(), static_cast<ITransmission *>(engine));
    EXPECT_EQ(vehicle->Find<INISCarEngine>(), static_cast<INISCarEngine *>(engine));
    EXPECT_EQ(engine->GetShiftStatus(), SHIFT_STATUS_NORMAL);
    EXPECT_EQ(engine->GetShiftPotential(), SHIFT_POTENTIAL_NONE);
    EXPECT_TRUE(engine->HasNOS());
    engine->SetNitro(true);
    for (float w : {0.0f, 40.0f, 200.0f, -20.0f})
    {
        StepAt(w);
        EXPECT_FLOAT_EQ(engine->GetDriveTorque(), 0.0f) << w;
        EXPECT_TRUE(engine->IsNOSEngaged());
        EXPECT_FLOAT_EQ(engine->GetNOSBoost(), 1.0f);
    }
    engine->SetNitro(false);
    EXPECT_FALSE(engine->IsNOSEngaged());
    // The bottle fills whether or not nitrous shows, within 0..1.
    engine->ChargeNOS(-1.0f);
    // The charge of -1 before this must stop at 0, or adding 0.4 would not give 0.4. Then 0.4 +
    // 2.0 is held at 1.0, and 1.0 - 3.0 at 0.0.
    engine->ChargeNOS(0.4f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.4f);
    engine->ChargeNOS(2.0f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 1.0f);
    engine->ChargeNOS(-3.0f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.0f);
    EXPECT_GT(engine->GetMaxHorsePower(), 0.0f);
    EXPECT_GT(engine->GetPeakTorqueRPM(), engine->GetMinRPM());
}

TEST_F(EngineSplineTest, WheelSpeedsPickReverseAndFirst)
{
    struct Case
    {
        GearID from;
        float w;
        GearID expected;
    };
    // The switch lies between 3.1 and 3.2 rad/s in both directions. Inside that band the gear is
    // kept: -3.1 leaves first alone and 3.1 leaves reverse alone, so a car near rest does not flip
    // between them.
    const Case cases[] = {
        {G_FIRST, -3.2f, G_REVERSE},  {G_FIRST, -3.1f, G_FIRST},  {G_REVERSE, 3.2f, G_FIRST},
        {G_REVERSE, 3.1f, G_REVERSE}, {G_NEUTRAL, 3.2f, G_FIRST}, {G_REVERSE, -30.0f, G_REVERSE},
    };
    for (const Case &c : cases)
    {
        engine->MatchSpeed(0.0f);
        // MatchSpeed(0) has already selected first, and Shift refuses the current gear, so a case
        // that starts in first must not shift.
        if (c.from != G_FIRST)
        {
            ASSERT_TRUE(engine->Shift(c.from));
        }
        StepAt(c.w);
        EXPECT_EQ(engine->GetGear(), c.expected) << c.from << " at " << c.w;
    }
}

TEST_F(EngineSplineTest, EngineSpeedFollowsTheWheelsAndShowsAsThrottle)
{
    engine->MatchSpeed(0.0f);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    // The factor turns rpm into rad/s (2 pi / 60): idle at 800 rpm is about 83.8 rad/s.
    EXPECT_FLOAT_EQ(engine->GetAngularVelocity(), 800.0f * 0.104719765f);
    StepAt(0.0f);
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 0.0f);
    EXPECT_FLOAT_EQ(Input(vehicle)->controls.fGas, 0.0f);
    // Faster wheels: a higher engine speed, seen as throttle in the car's input.
    StepAt(20.0f);
    EXPECT_GT(engine->GetThrottle(), 0.0f);
    EXPECT_FLOAT_EQ(Input(vehicle)->controls.fGas, engine->GetThrottle());
    EXPECT_GT(engine->GetSpeedometer(), 0.0f);
    EXPECT_FALSE(engine->IsEngineBraking());
    StepAt(5.0f);
    EXPECT_TRUE(engine->IsEngineBraking());
}

TEST_F(EngineSplineTest, NeutralRevReachesTheRedLineInTwoSeconds)
{
    engine->RestoreState();
    EXPECT_FLOAT_EQ(engine->GetRPM(), 800.0f);
    engine->SetNeutralRev(true, 1.0f, 0.5f);
    for (int i = 0; i < 60; ++i)
        StepAt(0.0f);
    EXPECT_EQ(engine->GetGear(), G_NEUTRAL);
    // The range is 800 to 7000 rpm and a rate of 0.5 covers half of it per second: 60 steps add
    // 6200 * 0.5 = 3100.
    EXPECT_NEAR(engine->GetRPM(), 800.0f + 3100.0f, 1.0f);
    EXPECT_NEAR(engine->GetThrottle(), 0.5f, 1e-3f);
    for (int i = 0; i < 60; ++i)
        StepAt(0.0f);
    EXPECT_NEAR(engine->GetRPM(), 7000.0f, 0.01f);
    EXPECT_NEAR(Input(vehicle)->controls.fGas, 1.0f, 1e-5f);
    for (int i = 0; i < 60; ++i)
        StepAt(0.0f);
    EXPECT_FLOAT_EQ(engine->GetRPM(), 7000.0f) << "held at the target";
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 1.0f);

    // A rate of zero jumps to the target; restoring returns to idle in first.
    engine->SetNeutralRev(true, 0.5f, 0.0f);
    // One step is enough to come down from 7000 to the new target, 800 + 0.5 * 6200 = 3900.
    StepAt(0.0f);
    EXPECT_FLOAT_EQ(engine->GetRPM(), 3900.0f);
    engine->SetNitro(true);
    engine->RestoreState();
    EXPECT_FALSE(engine->IsNOSEngaged());
    EXPECT_FLOAT_EQ(engine->GetRPM(), 800.0f);
    EXPECT_FLOAT_EQ(engine->GetThrottle(), 0.0f);
    StepAt(0.0f);
    EXPECT_EQ(engine->GetGear(), G_FIRST) << "neutral becomes first once the revving ends";
}

TEST_F(EngineSplineTest, MatchSpeedPicksTheGearThatTopsOutBelowTheSpeed)
{
    engine->MatchSpeed(-4.0f);
    EXPECT_EQ(engine->GetGear(), G_REVERSE);
    engine->MatchSpeed(1.0f);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    engine->MatchSpeed(1000.0f);
    EXPECT_EQ(engine->GetGear(), engine->GetTopGear());
    EXPECT_FALSE(engine->Shift(engine->GetTopGear()));
    EXPECT_FALSE(engine->Shift(static_cast<GearID>(engine->GetTopGear() + 1)));
}
} // namespace engine_spline_test
