/*
 * Drives a car along a scripted path through SuspensionSpline and checks body motion, wheel
 * answers, input values and animation angles with GoogleTest. A fixture builds a small world with
 * a car on the path suspension and path engine, and lets it settle before each test body. Tests
 * then feed path transforms or script settings to the spline and read the result from the rigid
 * body, the input controls or the spline's own getters. World steps and direct calls to the spline
 * are mixed on purpose, so the order of calls within a test matters.
 */
#include "vehicle/suspension_spline.h"

#include "base/bmath.h"
#include "base/umath.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "vehicle/engine_spline.h"
#include "vehicle/input_controls.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace suspension_spline_test
{
using racertest::Body;
using racertest::Input;

// The time handed to the spline's direct calls; expected speeds and rates divide by it, so both
// sides must use the same value.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kTwoPi = 6.28318531f;

// A path transform at (x, y, z) whose forward vector has the path heading h (turns):
// atan2(forward z, -forward x) = h.
UMath::Matrix4 PathAt(float x, float y, float z, float h)
{
    // For h = 0.25, c is 0 and s is 1, so forward is (0, 0, 1) and right is (1, 0, 0). The tests
    // use this heading wherever they expect the car to face +z.
    const float c = std::cos(kTwoPi * h);
    const float s = std::sin(kTwoPi * h);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v2 = {-c, 0.0f, s, 0.0f}; // forward
    m.v0 = {s, 0.0f, c, 0.0f};  // right = up x forward
    m.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    m.v3 = {x, y, z, 1.0f};
    return m;
}

// The angle between two unit vectors, degrees.
float Degrees(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN;
    // the clamp makes such a pair read as 0 or 180 degrees.
    const float d = std::fmin(std::fmax(VU0_v3dotprod(a, b), -1.0f), 1.0f);
    return std::acos(d) * 57.2957795f;
}

// Owns the world and keeps plain pointers to the path-driven car and its two path behaviours,
// which SetUp fills in. A failed ASSERT there skips the test body, so tests use the pointers
// without checking them again.
class SuspensionSplineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        car = world.Create("nis", {0.0f, 0.9f, 0.0f});
        ASSERT_NE(car, nullptr);
        // The behaviour is found by mechanic slot, and the cast proves which class fills it:
        // another suspension class would give null and stop the test here.
        spline = dynamic_cast<SuspensionSpline *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION)));
        ASSERT_NE(spline, nullptr);
        engine = dynamic_cast<EngineSpline *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
        ASSERT_NE(engine, nullptr);
        // Lets the car drop from its starting height and come to rest on its springs, so tests
        // begin with all wheels loaded and almost no vertical speed.
        world.Step(120);
    }
    // GoogleTest also runs this after a SetUp that stopped at a failed ASSERT, so it can be
    // reached with the car pointers still null.
    void TearDown() override { world.Clear(); }

    // Static because it supplies the constructor argument of the world member, before SetUp runs.
    // The second car keeps the fixture's usual mechanics, so that a test can watch them being
    // swapped.
    static std::vector<testsupport::CarDesc> Cars()
    {
        // A cut-scene car: the path suspension and the path engine.
        testsupport::CarDesc car = racertest::TestRacer("nis");
        car.Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionSpline")
            .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineSpline");
        return {car, racertest::TestRacer("racer")};
    }

    UMath::Vector3 Up() const
    {
        UMath::Vector3 up;
        Body(car)->GetUpVector(up);
        return up;
    }
    UMath::Vector3 Forward() const
    {
        UMath::Vector3 forward;
        Body(car)->GetForwardVector(forward);
        return forward;
    }

    racertest::RacerWorld world{Cars()};
    PVehicle *car = nullptr;
    SuspensionSpline *spline = nullptr;
    EngineSpline *engine = nullptr;
};

TEST_F(SuspensionSplineTest, RestsOnItsSpringsAndAnswersTheWheelQueries)
{
    // The cast yields the address of the interface part of the spline, so equality shows that the
    // vehicle hands out this very object.
    EXPECT_EQ(car->Find<INISCarControl>(), static_cast<INISCarControl *>(spline));
    EXPECT_EQ(spline->GetNumWheelsOnGround(), 4);
    EXPECT_LT(std::fabs(Body(car)->GetLinearVelocity().y), 0.05f);
    EXPECT_FLOAT_EQ(spline->GetMaxSteering(), 0.125f);
    UMath::Vector3 up = Up();
    for (unsigned int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(spline->IsWheelOnGround(i)) << i;
        EXPECT_GT(spline->GetCompression(i), 0.0f) << i;
        EXPECT_GT(spline->GetWheelLoad(i), 0.0f) << i;
        EXPECT_FLOAT_EQ(spline->GetWheelTraction(i), 1.0f) << i;
        EXPECT_FLOAT_EQ(spline->GetToleratedSlip(i), 0.5f) << i;
        const UMath::Vector3 centre = spline->GetWheelCenterPos(i);
        const UMath::Vector3 &pos = spline->GetWheelPos(i);
        // The wheel centre sits one radius from the wheel position along the body's up axis, not
        // the world's, so a slight lean of the car is allowed for.
        EXPECT_NEAR(centre.y, pos.y + up.y * spline->GetWheelRadius(i), 1e-4f) << i;
        const float before = spline->GetWheelAngularVelocity(static_cast<int>(i));
        spline->SetWheelAngularVelocity(static_cast<int>(i), 99.0f);
        EXPECT_FLOAT_EQ(spline->GetWheelAngularVelocity(static_cast<int>(i)), before) << "set does nothing";
    }
    EXPECT_FLOAT_EQ(spline->GetWheelSteer(2), 0.0f);
    float a = 0.0f, b = 0.0f;
    spline->GetWheelBase(&a, &b);
    const UMath::Vector3 dimension = Body(car)->GetDimension();
    EXPECT_FLOAT_EQ(a, dimension.x);
    EXPECT_FLOAT_EQ(b, dimension.z);

    // Matching a speed gives the wheel the spin of rolling without slip, speed over radius: at a
    // radius of 0.3, a speed of 6 would give 20 rad/s.
    spline->MatchSpeed(6.0f);
    EXPECT_FLOAT_EQ(spline->GetWheelAngularVelocity(0), 6.0f / spline->GetWheelRadius(0));
}

TEST_F(SuspensionSplineTest, AnAnimatedCarTakesThePathBehavioursAndGivesThemBack)
{
    PVehicle *racer = world.Create("racer", {6.0f, 0.9f, 0.0f});
    ASSERT_NE(racer, nullptr);
    world.Step(30);
    racer->SetAnimating(true);
    // Looks the behaviour up afresh on each call, because SetAnimating changes which object fills
    // the slot.
    auto behavior = [racer](const Attrib::StringKey &mechanic) { return racer->FindBehavior(MechanicKey(mechanic)); };
    auto *path = dynamic_cast<SuspensionSpline *>(behavior(BEHAVIOR_MECHANIC_SUSPENSION));
    ASSERT_NE(path, nullptr);
    EXPECT_NE(dynamic_cast<EngineSpline *>(behavior(BEHAVIOR_MECHANIC_ENGINE)), nullptr);
    EXPECT_EQ(behavior(BEHAVIOR_MECHANIC_INPUT)->GetSignature().GetValue(), UCrc32("InputNIS").GetValue());
    EXPECT_EQ(racer->Find<INISCarControl>(), static_cast<INISCarControl *>(path));
    world.Step(60);
    EXPECT_EQ(path->GetNumWheelsOnGround(), 4);
    racer->SetAnimating(false);
    // Both script interfaces must be gone once animating ends, while an ordinary suspension is
    // found again. The path pointer is not used past this point.
    EXPECT_EQ(racer->Find<INISCarControl>(), nullptr);
    EXPECT_EQ(racer->Find<INISCarEngine>(), nullptr);
    EXPECT_NE(racertest::Suspension(racer), nullptr);
}

TEST_F(SuspensionSplineTest, FollowsThePathAcrossTheGroundAndKeepsItsHeight)
{
    const float y = Body(car)->GetPosition().y;
    // Provides the earlier point from which the next call derives its velocity. The heights 5 and
    // 9 are far from the car's own, so taking either would show at once.
    ASSERT_TRUE(spline->SetNISPosition(PathAt(1.0f, 5.0f, 2.0f, 0.25f), true, kStep));
    const UMath::Matrix4 next = PathAt(1.0f, 9.0f, 2.1f, 0.25f);
    ASSERT_TRUE(spline->SetNISPosition(next, false, kStep));
    const UMath::Vector3 &p = Body(car)->GetPosition();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 2.1f);
    EXPECT_NEAR(p.y, y, 0.05f) << "the path's height is not taken";
    const UMath::Vector3 &v = Body(car)->GetLinearVelocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    // The path moves 0.1 in z during one step of 1/60 s, which gives 6 units per second.
    EXPECT_NEAR(v.z, 0.1f / kStep, 1e-2f);
    EXPECT_LT(Degrees(Forward(), UMath::Vector3{0.0f, 0.0f, 1.0f}), 0.1f);

    // No time between two points: placed, but no path velocity and no yaw rate.
    ASSERT_TRUE(spline->SetNISPosition(PathAt(1.5f, 0.0f, 2.5f, 0.3f), false, 0.000001f));
    EXPECT_FLOAT_EQ(Body(car)->GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(Body(car)->GetPosition().z, 2.5f);
    // The point moved 0.5 in x, so a plain division by 0.000001 would give a speed of 500000; the
    // spline must report zero instead.
    EXPECT_FLOAT_EQ(Body(car)->GetLinearVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(Body(car)->GetLinearVelocity().z, 0.0f);
    EXPECT_FLOAT_EQ(Body(car)->GetAngularVelocity().y, 0.0f);
    // Inverts PathAt: heading 0.3 gives a forward of about (0.309, 0, 0.951), and atan2(0.951,
    // -0.309) is 108 degrees, or 0.3 turns.
    EXPECT_NEAR(std::atan2(Forward().z, -Forward().x) / kTwoPi, 0.3f, 1e-4f) << "faces along the path";
}

TEST_F(SuspensionSplineTest, YawRateTakesTheShortWayAcrossTheHalfTurn)
{
    struct Case
    {
        float from, to, turn;
    };
    // From 0.499 to -0.499 the plain difference is -0.998 turns, but the short way is +0.002, or
    // about 0.75 rad/s over one step. The second case mirrors the sign and the third does not
    // cross the half turn.
    for (const Case &c : {Case{0.499f, -0.499f, 0.002f}, Case{-0.499f, 0.499f, -0.002f}, Case{0.1f, 0.11f, 0.01f}})
    {
        // Sets the starting heading, so the yaw rate left by the next call comes from this case
        // alone and not from the one before.
        ASSERT_TRUE(spline->SetNISPosition(PathAt(0.0f, 0.0f, 0.0f, c.from), false, kStep));
        ASSERT_TRUE(spline->SetNISPosition(PathAt(0.0f, 0.0f, 0.0f, c.to), false, kStep));
        // Within the float rounding of the headings; unreduced it would be about 377 rad/s off.
        EXPECT_NEAR(Body(car)->GetAngularVelocity().y, kTwoPi * c.turn / kStep, 0.05f) << c.from << " to " << c.to;
    }
}

TEST_F(SuspensionSplineTest, TiltIsTurnedBackToHalfTheConstraint)
{
    // The angle is held between 0 and 80 degrees: 100 becomes 80 and -5 becomes 0.
    spline->SetConstraintAngle(100.0f);
    EXPECT_FLOAT_EQ(spline->GetConstraintAngle(), 80.0f);
    spline->SetConstraintAngle(-5.0f);
    EXPECT_FLOAT_EQ(spline->GetConstraintAngle(), 0.0f);

    struct Case
    {
        // The expected value is the unsigned angle between the car's up and world up, so a roll of
        // -20 expects 20.
        float constraint, roll, pitch, expected;
    };
    // Degrees; a roll and a pitch each held to half the constraint.
    for (const Case &c : {Case{60.0f, 40.0f, 0.0f, 30.0f}, Case{60.0f, -20.0f, 0.0f, 20.0f},
                          Case{60.0f, 0.0f, 45.0f, 30.0f}, Case{0.0f, 25.0f, 0.0f, 0.0f}})
    {
        // A constraint of 60 allows 30 degrees each way: a roll of 40 is cut to 30, while -20 is
        // within the limit and stays. A constraint of 0 forces the car upright.
        spline->SetConstraintAngle(c.constraint);
        UMath::Matrix4 tilted = PathAt(0.0f, 1.0f, 0.0f, 0.25f);
        MATRIX4_multzrot(tilted, tilted, c.roll / 360.0f);
        MATRIX4_multxrot(tilted, tilted, c.pitch / 360.0f);
        // The tilt is written straight to the body first, since the SetNISPosition call that
        // follows is what limits it. Both use heading 0.25, so only the tilt has to change.
        Body(car)->SetOrientation(tilted);
        ASSERT_TRUE(spline->SetNISPosition(PathAt(0.0f, 1.0f, 0.0f, 0.25f), false, kStep));
        EXPECT_NEAR(Degrees(Up(), UMath::Vector3{0.0f, 1.0f, 0.0f}), c.expected, 0.2f)
            << c.constraint << " " << c.roll << " " << c.pitch;
        EXPECT_LT(Degrees(Forward(), UMath::Vector3{0.0f, Forward().y, 1.0f}), 45.0f);
    }
}

TEST_F(SuspensionSplineTest, LocksAndBurnoutShowInTheInput)
{
    struct Case
    {
        bool front, rear;
        float brake, handBrake;
    };
    for (const Case &c : {Case{true, true, 1.0f, 0.0f}, Case{true, false, 0.0f, 0.0f}, Case{false, true, 0.0f, 1.0f},
                          Case{false, false, 0.0f, 0.0f}})
    {
        // Both axles locked show as the foot brake, the rear alone as the hand brake, and the
        // front alone as neither, although the front wheels still stop.
        spline->SetBrakeLock(c.front, c.rear);
        world.Step(1);
        // The suspension's own writing, before the path engine shows its throttle.
        spline->OnTaskSimulate(kStep);
        EXPECT_FLOAT_EQ(Input(car)->controls.fGas, 0.5f);
        EXPECT_FLOAT_EQ(Input(car)->controls.fBrake, c.brake) << c.front << c.rear;
        EXPECT_FLOAT_EQ(Input(car)->controls.fHandBrake, c.handBrake) << c.front << c.rear;
        for (unsigned int i = 0; i < 4; ++i)
        {
            // Wheels 0 and 1 are the front pair, 2 and 3 the rear. A locked wheel loses its
            // traction and its spin.
            const bool locked = i < 2 ? c.front : c.rear;
            EXPECT_FLOAT_EQ(spline->GetWheelTraction(i), locked ? 0.0f : 1.0f) << i;
            if (locked)
            {
                EXPECT_FLOAT_EQ(spline->GetWheelAngularVelocity(static_cast<int>(i)), 0.0f) << i;
            }
        }
    }
    // The rear-driven car spins its rear tyres by the burnout speed.
    spline->SetBurnout(5.0f);
    // The last case above released both locks, so the burnout starts with free wheels. Full gas
    // replaces the idle 0.5, and only the rear wheel shows slip.
    EXPECT_FLOAT_EQ(spline->GetBurnout(), 5.0f);
    spline->OnTaskSimulate(kStep);
    EXPECT_FLOAT_EQ(Input(car)->controls.fGas, 1.0f);
    EXPECT_NEAR(spline->GetWheelSlip(2), 5.0f, 1e-3f);
    EXPECT_NEAR(spline->GetWheelSlip(0), 0.0f, 1e-3f);

    // Giving the car back clears the script's controls and the engine's show.
    engine->SetNeutralRev(true, 1.0f, 0.0f);
    // Every control is moved off its default before RestoreState, so that a value it failed to
    // reset would show below.
    engine->SetNitro(true);
    spline->SetBrakeLock(true, true);
    spline->SetSteering(0.5f, 2.0f);
    spline->SetConstraintAngle(10.0f);
    spline->RestoreState();
    EXPECT_FLOAT_EQ(spline->GetBurnout(), 0.0f);
    EXPECT_FLOAT_EQ(spline->GetConstraintAngle(), 60.0f);
    EXPECT_FALSE(engine->IsNOSEngaged());
    EXPECT_FLOAT_EQ(engine->GetRPM(), engine->GetMinRPM());
    // The brake input is already zero before the next simulate call, so RestoreState itself must
    // clear it.
    EXPECT_FLOAT_EQ(Input(car)->controls.fBrake, 0.0f);
    // One more simulate call proves that the lock and burnout are really gone, as a leftover would
    // be written back into traction or gas.
    spline->OnTaskSimulate(kStep);
    EXPECT_FLOAT_EQ(spline->GetWheelTraction(0), 1.0f);
    EXPECT_FLOAT_EQ(Input(car)->controls.fGas, 0.5f);
}

TEST_F(SuspensionSplineTest, ScriptSteeringIsBlendedAndHeldToTheLock)
{
    spline->SetSteering(0.5f, 2.0f); // held to the lock and a full weight
    world.Step(1);
    // The request of 0.5 is cut to the 0.125 lock and the weight of 2 to 1, so script steering
    // fully replaces the car's own.
    EXPECT_FLOAT_EQ(spline->GetWheelSteer(0), 0.125f);
    EXPECT_FLOAT_EQ(spline->GetWheelSteer(1), 0.125f);
    spline->SetSteering(-0.1f, 0.5f); // half of it at rest
    world.Step(1);
    // With no steering of its own, the car contributes 0 and the script -0.1 x 0.5 = -0.05.
    EXPECT_NEAR(spline->GetWheelSteer(0), -0.05f, 1e-5f);
}

TEST_F(SuspensionSplineTest, AnimationsRiseToHalfTheirDeltaAndFallBack)
{
    const float halfLength = Body(car)->GetDimension().z;
    const float halfWidth = Body(car)->GetDimension().x;
    // The expected angles are built from the car's own dimensions, so they follow any change to
    // the fixture car's size.
    const float pitchDelta = static_cast<float>(bATan(0.5f * halfLength, 0.3f)) / 32768.0f;
    const float rollDelta = static_cast<float>(bATan(0.5f * halfWidth, 0.2f)) / 32768.0f;
    spline->SetAnimPitch(0.3f, 2.0f);
    spline->SetAnimRoll(-0.2f, 2.0f);
    for (int i = 0; i < 60; ++i)
        spline->NISCarTweaks(kStep);
    // 60 steps make 1 s, the middle of the 2 s animation, where it peaks at half the delta. One
    // step changes the angle by about 0.008 of the delta, so the 0.02 tolerance covers a shift of
    // two steps.
    EXPECT_NEAR(spline->GetAnimPitch(), 0.5f * pitchDelta, pitchDelta * 0.02f);
    EXPECT_NEAR(spline->GetAnimRoll(), -0.5f * rollDelta, rollDelta * 0.02f);
    for (int i = 0; i < 30; ++i)
        spline->NISCarTweaks(kStep);
    // At 1.5 s, halfway through the fall, half of the peak is left.
    EXPECT_NEAR(spline->GetAnimPitch(), 0.25f * pitchDelta, pitchDelta * 0.02f);
    // Brings the total to 121 steps, one more than 2 s needs, so rounding in the summed time
    // cannot leave the animation just short of its end.
    for (int i = 0; i < 31; ++i)
        spline->NISCarTweaks(kStep);
    EXPECT_FLOAT_EQ(spline->GetAnimPitch(), 0.0f);
    EXPECT_FLOAT_EQ(spline->GetAnimRoll(), 0.0f);

    // A shake of 0.25-s cycles over 2 s ramps in over its first two cycles.
    const float shakeDelta = static_cast<float>(bATan(0.5f * halfWidth, 0.1f)) / 32768.0f;
    spline->SetAnimShake(0.1f, 0.25f, 0.5f, 2.0f);
    spline->NISCarTweaks(0.1f);
    EXPECT_FLOAT_EQ(spline->GetAnimShake(), 0.0f) << "no amplitude in the first cycle";
    spline->NISCarTweaks(0.9f); // 1 s: five whole cycles, at the start of a cycle
    // At 1 s the ramp of 2 x 0.25 = 0.5 s is over, so the shake reaches its full delta, unlike
    // pitch and roll, which peak at half.
    EXPECT_NEAR(spline->GetAnimShake(), shakeDelta, shakeDelta * 0.01f);
    spline->NISCarTweaks(1.0f);
    // The calls add up to 2 s, the whole duration, and the shake must then be exactly zero.
    EXPECT_FLOAT_EQ(spline->GetAnimShake(), 0.0f);
}
} // namespace suspension_spline_test
