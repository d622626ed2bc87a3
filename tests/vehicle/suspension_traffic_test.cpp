/*
 * Drives a traffic car's suspension in a stepped physics world, next to a racer built with the
 * same torque split for comparison. A test first lets its car come to rest, then writes pedal,
 * steering, driveline or body values, steps the world and reads the tyres back. Where a step alone
 * does not show the result, the test computes a chassis state itself and passes it to the steering
 * or sleep call.
 */
#include "vehicle/suspension_traffic.h"

#include "physics/irigidbody.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/suspension_racer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using racertest::Body;
using racertest::Drive;
using racertest::Input;
using testsupport::RacerSpec;

// Null when the vehicle's suspension mechanic is of another class, as the dynamic cast then fails.
SuspensionTraffic *Traffic(const PVehicle *vehicle)
{
    return dynamic_cast<SuspensionTraffic *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION)));
}

class SuspensionTrafficTest : public ::testing::Test
{
  protected:
    // A fatal failure here keeps the test body from running on a world that did not load.
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }

    // Static because it runs while the fixture is still being built, in the initializer of the
    // world member.
    static std::vector<testsupport::CarDesc> Cars()
    {
        std::vector<testsupport::CarDesc> cars = {racertest::TestRacer("traffic"), racertest::TestRacer("front")};
        // One record for both models: drive all on the split's axle.
        cars[0].Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionTraffic").Set("transmission", "TORQUE_SPLIT", 1.0f);
        cars[1].Set("transmission", "TORQUE_SPLIT", 1.0f);
        return cars;
    }

    // Settled on flat ground at the mount height of the ride height.
    PVehicle *Settled(const char *name, float x = 0.0f)
    {
        PVehicle *car = world.Create(name, {x, 0.7f + RacerSpec::kRideHeight * 0.0254f, 0.0f});
        // A fatal assertion cannot be used in a function that returns a value, so null is passed
        // on and each caller asserts it.
        EXPECT_NE(car, nullptr);
        if (car != nullptr)
            world.Step(60);
        return car;
    }

    racertest::RacerWorld world{Cars()};
};

TEST_F(SuspensionTrafficTest, BothFrontWheelsSteerToOneAngleInOneStep)
{
    PVehicle *car = Settled("traffic");
    ASSERT_NE(car, nullptr);
    SuspensionTraffic *traffic = Traffic(car);
    ASSERT_NE(traffic, nullptr);
    EXPECT_EQ(car->Find<ISuspension>(), static_cast<ISuspension *>(traffic));
    ASSERT_EQ(traffic->GetNumWheelsOnGround(), 4);
    // Steering angles are in turns: 45 degrees is 0.125, and an input of -0.5 gives -0.0625.
    EXPECT_FLOAT_EQ(traffic->GetMaxSteering(), 45.0f / 360.0f);

    for (float input : {1.0f, -0.5f})
    {
        SCOPED_TRACE(input);
        Input(car)->controls.fSteering = input;
        world.Step(1);
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(traffic->GetWheelSteer(i), input * 45.0f / 360.0f) << i;

        Chassis::State state;
        traffic->ComputeState(1.0f / 60.0f, state);
        UMath::Vector3 right, left;
        traffic->DoSteering(state, right, left);
        EXPECT_EQ(right.x, left.x);
        EXPECT_EQ(right.z, left.z);
        // No Ackermann geometry: the heading is the input's share of 45 degrees off forward.
        const UMath::Vector3 &forward = state.GetForwardVector();
        const UMath::Vector3 &side = state.GetRightVector();
        // Projecting on the car's own right and forward axes gives a signed angle that does not
        // depend on how the car is turned in the world: 45 degrees for input 1, -22.5 for -0.5.
        const float angle = std::atan2(VU0_v3dotprod(right, side), VU0_v3dotprod(right, forward));
        EXPECT_NEAR(angle * 180.0f / 3.14159265f, input * 45.0f, 0.01f);
    }
}

TEST_F(SuspensionTrafficTest, AsleepWithTheBrakesOnZeroesTheTyres)
{
    PVehicle *car = Settled("traffic");
    ASSERT_NE(car, nullptr);
    SuspensionTraffic *traffic = Traffic(car);
    // Creeping with the brakes on: the tyres roll with the road until the car sleeps.
    Input(car)->controls.fBrake = 1.0f;
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.3f});
    // Sets the wheels turning first; without spin the zero checks after the sleep would prove
    // nothing.
    traffic->MatchSpeed(0.3f);
    EXPECT_NE(traffic->GetWheel(0).GetAngularVelocity(), 0.0f);
    world.Step(1);

    Chassis::State state;
    traffic->ComputeState(1.0f / 60.0f, state);
    // The sleep call needs a freshly computed state and must report the whole car asleep, or the
    // zeroes below would have another cause.
    ASSERT_EQ(traffic->DoSleep(state), Chassis::SS_ALL);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SuspensionTraffic::Tire &tire = traffic->GetWheel(i);
        EXPECT_EQ(tire.GetAngularVelocity(), 0.0f);
        EXPECT_EQ(tire.GetCurrentSlip(), 0.0f);
        EXPECT_EQ(tire.GetSlipAngle(), 0.0f);
        EXPECT_EQ(tire.GetRoadSpeed(), 0.0f);
    }
}

TEST_F(SuspensionTrafficTest, FullTorqueSplitDrivesTheRearOnTrafficAndTheFrontOnARacer)
{
    PVehicle *traffic = Settled("traffic", -10.0f);
    // Both cars share one world, 20 m apart, so settling the second also steps the first another
    // 60 times.
    PVehicle *racer = Settled("front", 10.0f);
    ASSERT_NE(traffic, nullptr);
    ASSERT_NE(racer, nullptr);
    Drive(traffic)->torque = 400.0f;
    Drive(racer)->torque = 400.0f;
    world.Step(1);

    const SuspensionTraffic &t = *Traffic(traffic);
    const SuspensionRacer &r = *racertest::Suspension(racer);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const bool front = i < 2;
        // The 400 N m goes wholly to the rear axle and halves between its wheels, 200 each.
        EXPECT_FLOAT_EQ(t.GetWheel(i).GetAppliedTorque(), front ? 0.0f : 200.0f);
        if (front)
            EXPECT_GT(r.GetWheel(i).GetDriveTorque(), 0.0f);
        else
            EXPECT_EQ(r.GetWheel(i).GetDriveTorque(), 0.0f);
    }
}

TEST_F(SuspensionTrafficTest, HandBrakeCutsRearTractionAndSlidesAgainstTheRoadSpeed)
{
    PVehicle *car = Settled("traffic");
    ASSERT_NE(car, nullptr);
    SuspensionTraffic *traffic = Traffic(car);
    Body(car)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 10.0f});
    // Rolling at exactly road speed gives full traction on all four wheels, the baseline for the
    // hand brake.
    traffic->MatchSpeed(10.0f);
    world.Step(1);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(traffic->GetWheelTraction(i), 1.0f) << i;

    Input(car)->controls.fHandBrake = 1.0f;
    world.Step(2);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SuspensionTraffic::Tire &tire = traffic->GetWheel(i);
        if (i < 2)
        {
            EXPECT_EQ(traffic->GetWheelTraction(i), 1.0f);
            EXPECT_FALSE(tire.IsSlipping());
            continue;
        }
        EXPECT_EQ(traffic->GetWheelTraction(i), 0.0f);
        // The slide is only meaningful while the road still moves under the wheel, so this is a
        // precondition.
        ASSERT_GT(tire.GetRoadSpeed(), 1.0f);
        EXPECT_TRUE(tire.IsSlipping());
        EXPECT_LT(tire.GetLongitudeForce(), 0.0f);
        EXPECT_EQ(tire.GetAngularVelocity(), 0.0f); // held by the hand brake
        EXPECT_NE(tire.GetCurrentSlip(), 0.0f);
    }
    // The slide slows the car.
    EXPECT_LT(Body(car)->GetSpeed(), 10.0f);
}
} // namespace
