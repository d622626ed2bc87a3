#include "vehicle/suspension_racer.h"

#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using racertest::Body;
using racertest::Drive;
using racertest::Input;
using racertest::Suspension;
using testsupport::RacerSpec;

constexpr float kG = 9.81f;

// Static compression of one corner of the racer: a quarter of its weight over the spring rate.
float RestCompression()
{
    return RacerSpec::kMass * kG * 0.25f / (RacerSpec::kSpring * 175.1268f);
}

class SuspensionRacerTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }

    PVehicle *Drop(const char *name, const UMath::Vector3 &position)
    {
        PVehicle *car = world.Create(name, position);
        EXPECT_NE(car, nullptr);
        return car;
    }

    racertest::RacerWorld world{{racertest::TestRacer("racer")}};
};

TEST_F(SuspensionRacerTest, RacersChooseIt)
{
    PVehicle *car = Drop("racer", {0.0f, 1.2f, 0.0f});
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(car->Find<ISuspension>(), static_cast<ISuspension *>(racer));
    EXPECT_EQ(racer->GetNumWheels(), 4u);
}

TEST_F(SuspensionRacerTest, SettlesToRideHeightAndSleepsWithTheBrakeHeld)
{
    PVehicle *car = Drop("racer", {0.0f, 1.2f, 0.0f});
    ASSERT_NE(car, nullptr);
    SuspensionRacer *racer = Suspension(car);
    // Dropped with the brake off: a held brake puts the car to sleep wherever its bounce is.
    world.Step(240);

    ASSERT_EQ(racer->GetNumWheelsOnGround(), 4);
    for (unsigned int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(racer->GetCompression(i), RestCompression(), 0.001f);
        EXPECT_NEAR(racer->GetWheelLoad(i), RacerSpec::kMass * kG * 0.25f, RacerSpec::kMass * kG * 0.005f);
    }
    // The mount points hang at the ride height less the static compression.
    const float mount = Body(car)->GetPosition().y - Body(car)->GetDimension().y;
    EXPECT_NEAR(mount, RacerSpec::kRideHeight * 0.0254f - RestCompression(), 0.001f);
    EXPECT_LT(Body(car)->GetSpeed(), 0.01f);
    Chassis::State state;
    racer->ComputeState(1.0f / 60.0f, state);
    EXPECT_EQ(racer->DoSleep(state), Chassis::SS_LATERAL); // no brake: only the sideways terms sleep

    Input(car)->controls.fBrake = 1.0f;
    world.Step(30);
    racer->ComputeState(1.0f / 60.0f, state);
    EXPECT_EQ(racer->DoSleep(state), Chassis::SS_ALL);
    EXPECT_LT(Body(car)->GetSpeed(), 0.001f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(racer->GetWheelAngularVelocity(i), 0.0f) << i;
    EXPECT_NEAR(Body(car)->GetPosition().y - Body(car)->GetDimension().y,
                RacerSpec::kRideHeight * 0.0254f - RestCompression(), 0.001f);
}
} // namespace
