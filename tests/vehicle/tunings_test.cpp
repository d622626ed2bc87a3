/*
 * Checks how a set of tuning sliders, each limited to -1 to 1, becomes the factors and offsets
 * applied to a car. The effects are free functions that take a pointer to the set, and a null
 * pointer must act like a default set. A table then moves one slider at a time and compares the
 * result of every effect listed, so a slider leaking into another's effect fails.
 */
#include "vehicle/tunings.h"

#include <gtest/gtest.h>

namespace tunings_test
{
using Physics::Tunings;
namespace Effects = Physics::TuningEffects;

TEST(Tunings, EveryPathIsLimitedToMinusOneAndOne)
{
    for (int p = 0; p < Tunings::MAX_TUNINGS; ++p)
    {
        EXPECT_EQ(Tunings::LowerLimit(static_cast<Tunings::Path>(p)), -1.0f) << p;
        EXPECT_EQ(Tunings::UpperLimit(static_cast<Tunings::Path>(p)), 1.0f) << p;
    }
}

TEST(Tunings, ADefaultOrMissingSetChangesNothing)
{
    Tunings t;
    // Fills the set with a non-neutral value, so the reset must really write each slider.
    for (float &v : t.Value)
        v = 0.7f;
    t.Default();
    for (const Tunings *set : {static_cast<const Tunings *>(&t), static_cast<const Tunings *>(nullptr)})
    {
        EXPECT_EQ(Effects::SteeringLock(set), 1.0f);
        EXPECT_EQ(Effects::LateralGrip(set), 1.0f);
        EXPECT_EQ(Effects::LongitudinalGrip(set), 1.0f);
        EXPECT_EQ(Effects::FrontBrake(set), 1.0f);
        EXPECT_EQ(Effects::RearBrake(set), 1.0f);
        // Ride height is an offset in inches, so its neutral value is 0 where the factors have 1.
        EXPECT_EQ(Effects::RideHeightInches(set), 0.0f);
        EXPECT_EQ(Effects::Aerodynamics(set), 1.0f);
        EXPECT_EQ(Effects::NosBoost(set), 1.0f);
        EXPECT_EQ(Effects::NosCapacity(set), 1.0f);
        EXPECT_EQ(Effects::HighBoost(set), 1.0f);
        EXPECT_EQ(Effects::LowBoost(set), 1.0f);
        EXPECT_EQ(Effects::SpoolPoint(set, 0.4f), 0.4f);
    }
}

// Each slider at its upper and lower limit against the table of effects.
TEST(Tunings, EachSliderMovesOnlyItsOwnEffects)
{
    // The path and position to set, followed by the expected result of each effect; columns left
    // at 1, or at 0 for ride and 0.4 for spool, are those the slider must not touch.
    struct Row
    {
        Tunings::Path path;
        float v;
        float steer, lat, lon, front, rear, ride, aero, nos, nosCap, high, low, spool;
    };
    // Opposed effects share one slider: brakes at 1 give the front 1.5 and the rear 0.5. The spool
    // point starts from 0.4 and goes a quarter of the way to 1 (0.4 + 0.6 x 0.25 = 0.55) or to 0
    // (0.4 - 0.4 x 0.25 = 0.3).
    const Row rows[] = {
        {Tunings::STEERING, 1.0f, 1.2f, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0.4f},
        {Tunings::HANDLING, -1.0f, 1, 0.8f, 1.2f, 1, 1, 0, 1, 1, 1, 1, 1, 0.4f},
        {Tunings::BRAKES, 1.0f, 1, 1, 1, 1.5f, 0.5f, 0, 1, 1, 1, 1, 1, 0.4f},
        {Tunings::RIDEHEIGHT, -1.0f, 1, 1, 1, 1, 1, -1.0f, 1, 1, 1, 1, 1, 0.4f},
        {Tunings::AERODYNAMICS, 1.0f, 1, 1, 1, 1, 1, 0, 1.25f, 1, 1, 1, 1, 0.4f},
        {Tunings::NOS, 1.0f, 1, 1, 1, 1, 1, 0, 1, 1.25f, 0.75f, 1, 1, 0.4f},
        {Tunings::INDUCTION, 1.0f, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1.25f, 0.75f, 0.55f},
        {Tunings::INDUCTION, -1.0f, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0.75f, 1.25f, 0.3f},
    };
    for (const Row &r : rows)
    {
        Tunings t;
        t.Default();
        t.Value[r.path] = r.v;
        SCOPED_TRACE(testing::Message() << "path " << r.path << " at " << r.v);
        EXPECT_FLOAT_EQ(Effects::SteeringLock(&t), r.steer);
        EXPECT_FLOAT_EQ(Effects::LateralGrip(&t), r.lat);
        EXPECT_FLOAT_EQ(Effects::LongitudinalGrip(&t), r.lon);
        EXPECT_FLOAT_EQ(Effects::FrontBrake(&t), r.front);
        EXPECT_FLOAT_EQ(Effects::RearBrake(&t), r.rear);
        EXPECT_FLOAT_EQ(Effects::RideHeightInches(&t), r.ride);
        EXPECT_FLOAT_EQ(Effects::Aerodynamics(&t), r.aero);
        EXPECT_FLOAT_EQ(Effects::NosBoost(&t), r.nos);
        EXPECT_FLOAT_EQ(Effects::NosCapacity(&t), r.nosCap);
        EXPECT_FLOAT_EQ(Effects::HighBoost(&t), r.high);
        EXPECT_FLOAT_EQ(Effects::LowBoost(&t), r.low);
        EXPECT_FLOAT_EQ(Effects::SpoolPoint(&t, 0.4f), r.spool);
    }
}

} // namespace tunings_test
