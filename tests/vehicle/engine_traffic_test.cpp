/*
 * Checks EngineTraffic, an engine and gearbox that drives the wheels but answers nitrous and
 * induction queries with fixed empty values. Each test calls Make, which spawns a car, lets it
 * settle and hands back its engine; most then set pedals, speed or gear and step the whole world,
 * so that the engine runs together with the wheels and body. Two cars are defined, one of them
 * with more gear ratios than the engine takes.
 */
#include "vehicle/engine_traffic.h"

#include "base/umath.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "support/report_log.h"
#include "vehicle/iinductable.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using racertest::Input;

testsupport::CarDesc TrafficCar(const std::string &name)
{
    testsupport::CarDesc car = racertest::TestRacer(name);
    car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineTraffic")
        .Set("transmission", "SHIFT_SPEED", 0.2f)
        .SetArray("engine", "ENGINE_BRAKING", {0.2f, 0.4f, 0.6f});
    return car;
}

class EngineTrafficTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    void TearDown() override { world.Clear(); }

    static std::vector<testsupport::CarDesc> Cars()
    {
        std::vector<testsupport::CarDesc> cars = {TrafficCar("traffic"), TrafficCar("twelve")};
        cars[1].SetArray("transmission", "GEAR_RATIO",
                         {3.0f, 0.0f, 3.2f, 2.6f, 2.1f, 1.8f, 1.5f, 1.3f, 1.15f, 1.0f, 0.9f, 0.8f});
        return cars;
    }

    // A car settled on its wheels.
    EngineTraffic *Make(const char *name)
    {
        vehicle = world.Create(name, {0.0f, 1.2f, 0.0f});
        // A fatal assertion cannot be used in a function that returns a value, so null is checked
        // by hand and passed on for the caller to assert.
        EXPECT_NE(vehicle, nullptr);
        if (vehicle == nullptr)
            return nullptr;
        world.Step(90);
        return dynamic_cast<EngineTraffic *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    }

    racertest::RacerWorld world{Cars()};
    PVehicle *vehicle = nullptr;
};

TEST_F(EngineTrafficTest, AnEngineAndGearboxWithoutNitrousOrInduction)
{
    EngineTraffic *engine = Make("traffic");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(vehicle->Find<IEngine>(), static_cast<IEngine *>(engine));
    EXPECT_EQ(vehicle->Find<ITransmission>(), static_cast<ITransmission *>(engine));
    EXPECT_EQ(vehicle->Find<IInductable>(), nullptr);
    EXPECT_FALSE(engine->HasNOS());
    EXPECT_FALSE(engine->IsNOSEngaged());
    EXPECT_FLOAT_EQ(engine->GetNOSBoost(), 1.0f);
    engine->ChargeNOS(1.0f);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.0f);
    EXPECT_EQ(engine->InductionType(), INDUCTION_NONE);
    EXPECT_EQ(engine->GetShiftStatus(), SHIFT_STATUS_NORMAL);
    EXPECT_EQ(engine->GetShiftPotential(), SHIFT_POTENTIAL_NONE);
    EXPECT_EQ(engine->GetTopGear(), G_SIXTH);
    EXPECT_GT(engine->GetMaxSpeedometer(), 0.0f);
    EXPECT_GT(engine->GetShiftPoint(G_FIRST, G_SECOND), engine->GetMinRPM());
    EXPECT_FLOAT_EQ(engine->GetShiftPoint(G_REVERSE, G_FIRST), 0.0f);

    engine->MatchSpeed(0.0f);
    EXPECT_EQ(engine->GetGear(), G_FIRST);
    EXPECT_FLOAT_EQ(engine->GetRPM(), 800.0f);
    EXPECT_FALSE(engine->Shift(G_FIRST)) << "the current gear";
    EXPECT_FALSE(engine->Shift(static_cast<GearID>(8))) << "past the top gear";
    EXPECT_FALSE(engine->Shift(static_cast<GearID>(-1)));
}

TEST_F(EngineTrafficTest, ZeroThrottleInGearBrakesTheEngineAndNothingAtStandstill)
{
    EngineTraffic *engine = Make("traffic");
    ASSERT_NE(engine, nullptr);
    // Braking first brings the wheels to rest; the single step after the release then shows a
    // closed throttle with no pedal held.
    Input(vehicle)->controls.fBrake = 1.0f;
    world.Step(30);
    Input(vehicle)->controls.fBrake = 0.0f;
    world.Step(1);
    ASSERT_EQ(engine->GetGear(), G_FIRST);
    EXPECT_TRUE(engine->IsEngineBraking());
    EXPECT_NEAR(engine->GetDriveTorque(), 0.0f, 1e-3f) << "the wheels are at rest";

    // The engine is matched to 10 before the car gets that speed, so gear and engine speed already
    // fit the wheels when the closed throttle brakes them.
    engine->MatchSpeed(10.0f);
    vehicle->SetSpeed(10.0f);
    world.Step(2);
    EXPECT_TRUE(engine->IsEngineBraking());
    EXPECT_LT(engine->GetDriveTorque(), 0.0f) << "braking against the wheels";
    EXPECT_FLOAT_EQ(engine->GetHorsePower(), 0.0f);
}

TEST_F(EngineTrafficTest, NoDriveTorqueWhileTheGearChanges)
{
    EngineTraffic *engine = Make("traffic");
    ASSERT_NE(engine, nullptr);
    Input(vehicle)->controls.fGas = 1.0f;
    world.Step(10);
    ASSERT_GT(engine->GetDriveTorque(), 0.0f);
    ASSERT_TRUE(engine->Shift(G_SECOND));
    // SHIFT_SPEED 0.2 times 2.1 for second gear gives 0.42.
    EXPECT_FLOAT_EQ(engine->GetGearShiftTimer(), 0.2f * 2.1f);
    int changing = 0;
    // The count ends the loop if the gear change never finishes.
    while (engine->IsGearChanging() && changing < 60)
    {
        world.Step(1);
        // Asked again after the step, because the step that ends the change already gives torque
        // and must not be checked for zero.
        if (engine->IsGearChanging())
        {
            ++changing;
            ASSERT_FLOAT_EQ(engine->GetDriveTorque(), 0.0f);
        }
    }
    EXPECT_GT(changing, 20);
    EXPECT_GT(engine->GetDriveTorque(), 0.0f) << "the step that ends the change drives again";
    // A downshift takes a quarter of the time into its gear.
    ASSERT_TRUE(engine->Shift(G_FOURTH));
    // Third is accepted while the change to fourth still runs, and its time replaces what was
    // left: 0.2 * 1.5 * 0.25 = 0.075.
    ASSERT_TRUE(engine->Shift(G_THIRD));
    EXPECT_FLOAT_EQ(engine->GetGearShiftTimer(), 0.2f * 1.5f * 0.25f);
}

TEST_F(EngineTrafficTest, ACarOnItsSideOnlyRevsItsEngine)
{
    EngineTraffic *engine = Make("traffic");
    ASSERT_NE(engine, nullptr);
    // Rolled a quarter turn about its forward axis: its up vector lies along x.
    UMath::Matrix4 side = UMath::Matrix4::kIdentity;
    // Both rows change together so that v0 x v1 still gives the forward axis (0, 0, 1); changing
    // one alone would not leave a rotation.
    side.v0 = {0.0f, -1.0f, 0.0f, 0.0f};
    side.v1 = {1.0f, 0.0f, 0.0f, 0.0f};
    racertest::Body(vehicle)->SetOrientation(side);
    Input(vehicle)->controls.fGas = 1.0f;
    const float before = engine->GetAngularVelocity();
    world.Step(1);
    EXPECT_FLOAT_EQ(engine->GetDriveTorque(), 0.0f);
    EXPECT_GT(engine->GetAngularVelocity(), before);
    // On its side the car's clutch speed is idle speed, here converted from rpm to rad/s, whatever
    // the wheels do.
    EXPECT_FLOAT_EQ(engine->GetClutchVelocity(), engine->GetMinRPM() * 0.104719765f);
}

TEST_F(EngineTrafficTest, SpeedometerIsTheForwardSpeedEvenBackwards)
{
    EngineTraffic *engine = Make("traffic");
    ASSERT_NE(engine, nullptr);
    for (float speed : {-6.0f, 4.0f})
    {
        vehicle->SetSpeed(speed);
        world.Step(1);
        EXPECT_GE(engine->GetSpeedometer(), 0.0f) << speed;
        // The reading is a magnitude, so -6 shows as about 6; the margin allows for speed that
        // changes within the step.
        EXPECT_NEAR(engine->GetSpeedometer(), std::fabs(speed), 0.5f) << speed;
    }
    engine->MatchSpeed(-3.0f);
    EXPECT_EQ(engine->GetGear(), G_REVERSE);
    EXPECT_TRUE(engine->IsReversing());
}

TEST_F(EngineTrafficTest, TwelveGearRatiosBindAsTen)
{
    // Created before the car, so that it is already listening when the engine reads its tuning and
    // reports the long ratio list.
    testsupport::ReportLog log;
    EngineTraffic *engine = Make("twelve");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetNumGearRatios(), 10);
    // Ten ratios less reverse and neutral leave eight forward gears. The last two of the twelve go
    // unused, even when 1000 is matched below.
    EXPECT_EQ(engine->GetTopGear(), G_EIGHTH);
    engine->MatchSpeed(1000.0f);
    EXPECT_EQ(engine->GetGear(), G_EIGHTH);
    EXPECT_NE(log.Text().find("EngineTraffic: transmission"), std::string::npos);
}
} // namespace
