#include "attrib/attrib_key.h"
#include "sim/sim_surface.h"
#include "support/car_writer.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/suspension_racer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tire_test
{
using Tire = SuspensionRacer::Tire;
using testsupport::RacerSpec;

constexpr float kDt = 1.0f / 60.0f;

// One racer tyre on its car's records, on full-grip asphalt.
class TireTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        tires = Attrib::Gen::tires(
            Attrib::FindCollection(Attrib::Gen::tires::ClassKey(), Attrib::StringToKey("racer_tires")));
        brakes = Attrib::Gen::brakes(
            Attrib::FindCollection(Attrib::Gen::brakes::ClassKey(), Attrib::StringToKey("racer_brakes")));
        asphalt =
            SimSurface(Attrib::FindCollection(Attrib::Gen::simsurface::ClassKey(), Attrib::StringToKey("asphalt")));
        ASSERT_TRUE(tires.IsValid() && brakes.IsValid() && asphalt.IsValid());
    }

    std::unique_ptr<Tire> Make(int index)
    {
        auto tire = std::make_unique<Tire>(0.32f, index, &tires, &brakes);
        tire->SetSurface(asphalt);
        tire->BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
        return tire;
    }

    // The lock torque of the foot brake at full pedal on the front axle, N m.
    static float FrontLockTorque()
    {
        return 1.0f * RacerSpec::kBrakeLock * 1000.0f * 1.3558f * Tire::BrakingTorque *
               Tire::StaticToDynamicBrakeForceRatio;
    }

    testsupport::CarVault vault{{testsupport::RacerCar("racer")}, racertest::Surfaces()};
    Attrib::Gen::tires tires;
    Attrib::Gen::brakes brakes;
    SimSurface asphalt;
};

// Lateral force of a load (5 kN: table input 4) at a slip angle, from the two-degree tables.
struct LateralCase
{
    float degrees;
    float table; // the interpolated table value
    float load = 5000.0f;
};

TEST_F(TireTest, LateralForceFollowsTheTablesAndStaysOnTheTwelveDegreeCurve)
{
    auto tire = Make(0);
    const LateralCase cases[] = {
        {0.0f, 0.0f},  {2.0f, 2.3f},  {3.0f, 2.75f}, {7.0f, 3.55f}, {11.0f, 3.75f},
        {12.0f, 3.8f}, {20.0f, 3.8f}, {45.0f, 3.8f}, {89.0f, 3.8f},
        // 12.5 kN: the tables' last column.
        {2.0f, 2.8f, 12500.0f}, {20.0f, 7.1f, 12500.0f},
    };
    for (const LateralCase &c : cases)
    {
        SCOPED_TRACE(c.degrees);
        const float expected = RacerSpec::kGripScale * 1000.0f * c.table * 2.5f;
        EXPECT_NEAR(tire->ComputeLateralForce(c.load, c.degrees / 360.0f), expected, expected * 0.001f + 0.01f);
    }
}

TEST_F(TireTest, LandingTyreStartsRollingAtRoadSpeed)
{
    auto tire = Make(2);
    tire->MatchSpeed(15.0f);
    tire->SetAngularVelocity(0.0f); // stopped in the air
    tire->UpdateFree(kDt);
    ASSERT_EQ(tire->GetLoad(), 0.0f);

    tire->BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
    tire->UpdateLoaded(0.0f, 15.0f, 15.0f, 3000.0f, kDt);
    EXPECT_FLOAT_EQ(tire->GetAngularVelocity(), 15.0f / tire->GetRadius());
    EXPECT_FLOAT_EQ(tire->GetCurrentSlip(), 0.0f);
    EXPECT_EQ(tire->GetLongitudeForce(), 0.0f);
}

// Whether a full foot brake holds the wheel for a ground torque and a spin.
struct LockCase
{
    float groundForce; // N at the contact (times the radius: the ground torque)
    float spin;        // rad/s
    bool locked;
};

TEST_F(TireTest, BrakeLocksUntilGroundTorqueAndSpinReachTheLockTorque)
{
    const float lock = FrontLockTorque();
    const float r = 0.32f;
    const LockCase cases[] = {
        {0.0f, 0.0f, true},
        {lock / r * 0.99f, 0.0f, true},
        {lock / r * 1.01f, 0.0f, false},
        {0.0f, lock / Tire::BrakeLockAngularVelocityFactor * 0.99f, true},
        {0.0f, lock / Tire::BrakeLockAngularVelocityFactor * 1.01f, false},
        {lock / r * 0.5f, lock / Tire::BrakeLockAngularVelocityFactor * 0.51f, false},
    };
    for (const LockCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.groundForce << " N, " << c.spin << " rad/s");
        auto tire = Make(0);
        tire->SetBrake(1.0f);
        tire->SetAngularVelocity(c.spin);
        tire->CheckForBrakeLock(c.groundForce);
        EXPECT_EQ(tire->IsBrakeLocked(), c.locked);
        EXPECT_EQ(tire->GetAngularVelocity(), c.locked ? 0.0f : c.spin);
    }
    // A light pedal stops a slow wheel too, but it only counts as locked above 1 N m of lock torque.
    const struct
    {
        float lockTorque, spin;
        bool locked;
    } light[] = {{50.0f, 0.2f, true}, {0.5f, 0.001f, false}};
    for (const auto &c : light)
    {
        SCOPED_TRACE(c.lockTorque);
        auto tire = Make(0);
        tire->SetBrake(c.lockTorque / lock);
        tire->SetAngularVelocity(c.spin);
        tire->CheckForBrakeLock(0.0f);
        EXPECT_EQ(tire->IsBrakeLocked(), c.locked);
        EXPECT_EQ(tire->GetAngularVelocity(), 0.0f);
    }
    // Without a brake nothing locks.
    auto free = Make(0);
    free->CheckForBrakeLock(0.0f);
    EXPECT_FALSE(free->IsBrakeLocked());
}

// Rear grip rises from 85 % at 30 mph to 100 % at 50 mph while the wheel rolls forwards; front
// wheels and reversing or locked rear wheels keep it all.
TEST_F(TireTest, RearGripRisesWithSpeedBetweenThirtyAndFiftyMph)
{
    const struct
    {
        int wheel;
        float mph, spin;
        bool braked;
        float factor;
    } cases[] = {
        {2, 20.0f, 1.0f, false, 0.85f},  {3, 30.0f, 0.0f, false, 0.85f}, {2, 40.0f, 1.0f, false, 0.925f},
        {3, 50.0f, 1.0f, false, 1.0f},   {2, 70.0f, 1.0f, false, 1.0f},  {0, 20.0f, 1.0f, false, 1.0f},
        {1, 40.0f, 1.0f, false, 1.0f},   {2, 20.0f, -1.0f, false, 1.0f}, {3, 20.0f, 0.0f, true, 1.0f},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wheel " << c.wheel << " at " << c.mph << " mph");
        auto tire = Make(c.wheel);
        tire->SetAngularVelocity(c.spin);
        if (c.braked)
        {
            tire->SetBrake(1.0f);
            tire->CheckForBrakeLock(0.0f);
            ASSERT_TRUE(tire->IsBrakeLocked());
        }
        EXPECT_NEAR(tire->GetPilotFactor(c.mph * 0.44703f), c.factor, 1e-5f);
    }
}

TEST_F(TireTest, LockedWheelSlidesWithNoSpinAndUnlocksWhenReleased)
{
    // Spinning slower than the road (slip): ground torque 3000 N × r plus 100 × 5 rad/s stays
    // below the lock torque.
    auto tire = Make(0);
    tire->MatchSpeed(3.0f);
    tire->UpdateLoaded(0.0f, 3.0f, 3.0f, 3000.0f, kDt); // rolling, loaded
    tire->BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
    tire->SetAngularVelocity(5.0f);
    tire->SetBrake(1.0f);
    tire->UpdateLoaded(0.0f, 3.0f, 3.0f, 3000.0f, kDt);
    ASSERT_TRUE(tire->IsBrakeLocked());
    EXPECT_EQ(tire->GetAngularVelocity(), 0.0f);

    // Held: no spin, the slip is minus the road speed, and the slide holds the car back.
    tire->BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
    tire->UpdateLoaded(0.0f, 2.9f, 2.9f, 3000.0f, kDt);
    EXPECT_TRUE(tire->IsBrakeLocked());
    EXPECT_EQ(tire->GetAngularVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(tire->GetCurrentSlip(), -2.9f);
    EXPECT_LT(tire->GetLongitudeForce(), 0.0f);

    tire->BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
    tire->SetBrake(0.0f);
    tire->UpdateLoaded(0.0f, 2.8f, 2.8f, 3000.0f, kDt);
    EXPECT_FALSE(tire->IsBrakeLocked());
    EXPECT_GT(tire->GetAngularVelocity(), 0.0f);
}

// Reversing at 17 m/s in reverse (which tolerates 71 m/s of slip) with the rear wheels still
// spinning forwards after a crash: the tyre counts as gripping and passes the brake straight to
// the road, where it must hold the car back, not push it on backwards.
TEST_F(TireTest, AGrippingTyreBrakesAgainstTheRoadEvenWhenItsSpinRunsTheOtherWay)
{
    auto tire = Make(2);
    tire->BeginFrame(71.0f, 1.0f, 1.0f, 0.15f);
    tire->UpdateLoaded(0.0f, 0.0f, 0.0f, 4000.0f, kDt);
    ASSERT_EQ(tire->GetTraction(), 1.0f);
    tire->SetAngularVelocity(33.0f);
    // The car rolls backwards ever faster, the gripping wheel following the road's change; from
    // 1 m/s the brake is held at the auto brake's 0.25.
    int braked = 0;
    for (int step = 1; step <= 150; ++step)
    {
        const float road = -0.02f * static_cast<float>(step);
        SCOPED_TRACE(road);
        const bool braking = road <= -1.0f;
        tire->BeginFrame(71.0f, 1.0f, 1.0f, 0.15f);
        tire->SetBrake(braking ? 0.25f : 0.0f);
        tire->UpdateLoaded(0.0f, road, -road, 4000.0f, kDt);
        ASSERT_EQ(tire->GetTraction(), 1.0f);
        ASSERT_GT(tire->GetAngularVelocity(), 0.0f);
        if (!braking)
            continue;
        ++braked;
        EXPECT_GT(tire->GetTotalTorque(), 0.0f);
        EXPECT_GT(tire->GetLongitudeForce(), 0.0f);
    }
    EXPECT_GT(braked, 10);
}

TEST_F(TireTest, BelowWalkingPaceBrakesDampAndTheHandBrakeCutsDrive)
{
    auto tire = Make(2);
    tire->MatchSpeed(0.5f);
    tire->SetBrake(0.2f);
    tire->ApplyDriveTorque(100.0f);
    tire->SetEBrake(0.5f);
    tire->UpdateLoaded(0.0f, 0.5f, 0.5f, 3000.0f, kDt);
    EXPECT_FLOAT_EQ(tire->GetDriveTorque(), 50.0f);
    const float damping = -0.2f * 3000.0f * 0.5f / tire->GetRadius() - 0.5f * 3000.0f * 0.5f / tire->GetRadius();
    EXPECT_FLOAT_EQ(tire->GetTotalTorque(), 50.0f + damping);
}

TEST_F(TireTest, ADriveAlongTheMotionIsTestedAtOneAndAHalfTimesAndAppliedWholeUnderTheLimit)
{
    // Rolling at 10 m/s with 100 N m of drive: 312.5 N at the contact, tested as 468.75 N against
    // a limit far above it, then taken back to the whole.
    auto tire = Make(2);
    tire->MatchSpeed(10.0f);
    tire->UpdateLoaded(0.0f, 10.0f, 10.0f, 5000.0f, kDt);
    tire->BeginFrame(0.5f, 1.0f, 1.0f, 0.15f);
    tire->ApplyDriveTorque(100.0f);
    tire->UpdateLoaded(0.0f, 10.0f, 10.0f, 5000.0f, kDt);
    ASSERT_EQ(tire->GetTraction(), 1.0f);
    EXPECT_NEAR(tire->GetLongitudeForce(), 100.0f / tire->GetRadius(), 1.0f);
}

TEST_F(TireTest, CreepingSlideIsDividedByItsGripBelowOneMphAndScaledByLateralSpeed)
{
    // A tyre sliding sideways at 0.4 m/s on its first loaded step (traction 0 after the air), with
    // a traction boost of 2: mu 2, sliding force 2 × load, under the friction limit of 2.4 × load.
    // Below 1 mph of body speed the force is divided by mu; below 1 m/s of road speed it is
    // scaled by the lateral speed.
    const float load = 3000.0f;
    const struct
    {
        float bodySpeed;
        float expected;
    } cases[] = {
        {0.4f, -load * 0.4f},        // 0.89 mph: -2 load / 2 × 0.4
        {0.5f, -2.0f * load * 0.4f}, // 1.12 mph: -2 load × 0.4
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.bodySpeed);
        auto tire = Make(0);
        tire->UpdateFree(kDt);
        tire->BeginFrame(0.5f, 1.0f, 2.0f, 0.15f);
        EXPECT_NEAR(tire->UpdateLoaded(0.4f, 0.0f, c.bodySpeed, load, kDt), c.expected, 0.5f);
    }
}
} // namespace tire_test
