#include "vehicle/simple_chopper.h"

#include "physics/behavior.h"
#include "sim/sim_fakes.h"
#include "support/physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace simple_chopper_test
{

namespace
{
constexpr float kMass = 1000.0f;    // kg
constexpr float kGravity = -9.81f;  // m/s^2 along +y
constexpr float kMaxSpeed = 200.0f; // m/s
constexpr float kTwoPi = 6.28318530718f;

// A rigid body the test places and orients by hand; it records what the flight model asks of it.
class ChopperTestBody : public Behavior, public simtest::FakeIRigidBody
{
  public:
    explicit ChopperTestBody(const BehaviorParams &params) : Behavior(params, 1), FakeIRigidBody(params.fowner) {}
    void Reset() override {}

    float GetMass() const override { return kMass; }
    const UMath::Vector3 &GetPosition() const override { return position; }
    const UMath::Vector3 &GetLinearVelocity() const override { return velocity; }
    const UMath::Vector3 &GetAngularVelocity() const override { return angular; }
    float GetSpeed() const override { return v3length(velocity); }
    void GetForwardVector(UMath::Vector3 &out) const override { out = forward; }
    void GetRightVector(UMath::Vector3 &out) const override { out = right; }
    void GetUpVector(UMath::Vector3 &out) const override { out = up; }
    UMath::Vector3 GetDimension() const override { return halfExtents; }
    void GetMatrix4(UMath::Matrix4 &m) const override
    {
        // Rows are right, up, forward and position, matching the axes used by the two conversions
        // below.
        m = {{right.x, right.y, right.z, 0.0f},
             {up.x, up.y, up.z, 0.0f},
             {forward.x, forward.y, forward.z, 0.0f},
             {position.x, position.y, position.z, 1.0f}};
    }
    void SetAngularVelocity(const UMath::Vector3 &v) override { angular = v; }
    void ModifyXPos(float d) override { position.x += d; }
    void ModifyYPos(float d) override { position.y += d; }
    void ModifyZPos(float d) override { position.z += d; }
    // Keeps the latest force and does not add them up, so a test sees what the last step asked
    // for.
    void ResolveForce(const UMath::Vector3 &f) override { force = f; }
    void ConvertLocalToWorld(UMath::Vector3 &v, bool) const override
    {
        // Rotates without adding the position, whatever the flag says.
        v = {v.x * right.x + v.y * up.x + v.z * forward.x, v.x * right.y + v.y * up.y + v.z * forward.y,
             v.x * right.z + v.y * up.z + v.z * forward.z};
    }
    void ConvertWorldToLocal(UMath::Vector3 &v, bool) const override
    {
        // Dot products invert the rotation above only while the three axes are perpendicular and
        // of unit length, so a test that tilts the body must keep them so.
        v = {VU0_v3dotprod(v, right), VU0_v3dotprod(v, up), VU0_v3dotprod(v, forward)};
    }

    UMath::Vector3 position = {0.0f, 50.0f, 0.0f};
    UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 angular = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 force = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 right = {1.0f, 0.0f, 0.0f};
    UMath::Vector3 up = {0.0f, 1.0f, 0.0f};
    UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    UMath::Vector3 halfExtents = {2.0f, 1.5f, 6.0f};
};

Behavior *MakeBody(const BehaviorParams &params)
{
    return new ChopperTestBody(params);
}
// Registration by name is what lets LoadBehavior create the body in the rigid body slot.
Behavior::Prototype gChopperTestBody(UCrc32("ChopperTestBody"), &MakeBody);

testsupport::SimHarness::Extra ChopperAttributes()
{
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        schema.Class("rigidbodyspecs").Field("GRAVITY", "float");
        schema.Class("chopperspecs")
            .Field("MAX_SPEED_MPS", "float")
            .Field("PITCH_ANG", "float")
            .Field("PITCH_ALIGN_SCALE", "float")
            .Field("ROLL_ANG", "float")
            .Field("ROLL_ALIGN_SCALE", "float");
        vault.ExportClass("rigidbodyspecs");
        vault.ExportClass("chopperspecs");
        vault.Collection("rigidbodyspecs", "default").Set("GRAVITY", kGravity);
        // The tests' expected numbers depend on these values: raising the top speed, for example,
        // changes how far an overlong velocity is shortened.
        vault.Collection("chopperspecs", "default")
            .Set("MAX_SPEED_MPS", kMaxSpeed)
            .Set("PITCH_ANG", 1.0f)
            .Set("PITCH_ALIGN_SCALE", 5.0f)
            .Set("ROLL_ANG", 1.0f)
            .Set("ROLL_ALIGN_SCALE", 5.0f);
    };
}

class SimpleChopperTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        object = new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "heli"));
        body = dynamic_cast<ChopperTestBody *>(
            object->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY), UCrc32("ChopperTestBody"), Sim::Param()));
        chopper = dynamic_cast<SimpleChopper *>(
            object->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE), UCrc32("SimpleChopper"), Sim::Param()));
        ASSERT_NE(body, nullptr);
        ASSERT_NE(chopper, nullptr);
    }
    void TearDown() override { sim.Shutdown(); }

    // The acceleration (m/s^2) the last step asked for, its weight taken back out.
    UMath::Vector3 Acceleration() const
    {
        // Gravity is negative, so adding it removes the lift that holds the weight: a hover force
        // of 9810 N gives 9810 / 1000 - 9.81 = 0.
        return {body->force.x / kMass, body->force.y / kMass + kGravity, body->force.z / kMass};
    }

    testsupport::PhysicsHarness sim{
        {{"pvehicle", "heli", {"BEHAVIOR_MECHANIC_RIGIDBODY", "BEHAVIOR_MECHANIC_ENGINE"}, true}}, ChopperAttributes()};
    testsupport::TestPhysicsObject *object = nullptr;
    ChopperTestBody *body = nullptr;
    SimpleChopper *chopper = nullptr;
};
} // namespace

TEST_F(SimpleChopperTest, PublishesTheFlightInterfaceAndFixedEngineFigures)
{
    EXPECT_EQ(object->Find<ISimpleChopper>(), static_cast<ISimpleChopper *>(chopper));
    EXPECT_FLOAT_EQ(chopper->GetRPM(), 1000.0f);
    EXPECT_FLOAT_EQ(chopper->GetMaxRPM(), 4500.0f);
    EXPECT_FLOAT_EQ(chopper->GetRedline(), 3500.0f);
    EXPECT_FALSE(chopper->HasNOS());
    UMath::Vector3 facing = {1.0f, 2.0f, 3.0f};
    chopper->SetDesiredFacingVector(facing);
    chopper->GetDesiredFacingVector(facing);
    EXPECT_FLOAT_EQ(facing.y, 2.0f); // stored as given, vertical part included
}

TEST_F(SimpleChopperTest, OverlongDesiredVelocityIsStoredShortened)
{
    // Length 500 against a top speed of 200 gives a factor of 0.4, hence 120 and 160: the
    // direction is kept and both parts shrink alike.
    chopper->SetDesiredVelocity({0.0f, 300.0f, 400.0f});
    UMath::Vector3 stored;
    chopper->GetDesiredVelocity(stored);
    EXPECT_FLOAT_EQ(stored.z, 400.0f); // unchanged until a step finds it too fast
    chopper->OnTaskSimulate(1.0f / 60.0f);
    chopper->GetDesiredVelocity(stored);
    EXPECT_NEAR(stored.x, 0.0f, 1e-4f);
    EXPECT_NEAR(stored.y, 120.0f, 1e-3f);
    EXPECT_NEAR(stored.z, 160.0f, 1e-3f);

    // 150 is below the top speed, so the step must leave it exactly as set.
    chopper->SetDesiredVelocity({0.0f, 0.0f, 150.0f});
    chopper->OnTaskSimulate(1.0f / 60.0f);
    chopper->GetDesiredVelocity(stored);
    EXPECT_FLOAT_EQ(stored.z, 150.0f);
}

TEST_F(SimpleChopperTest, AccelerationIsBoundedBySpeedAndDecelerationSwitch)
{
    struct Case
    {
        const char *name;
        float bodySpeed; // m/s along x
        float error;     // m/s along z, desired minus body
        bool maxDecel;
        float expected; // m/s^2 along z
    };
    // The wanted acceleration is twice the velocity error. Past the limit it becomes half the
    // limit, or 40 with maximum deceleration on. An error of 10 at rest gives 20, which is within
    // the limit of 30 and stays whole, although it is more than the 15 that an error of 100 gets.
    // The limit grows with body speed: 30 at rest, 60 at 50 m/s and 80 at 100 m/s.
    const Case cases[] = {
        {"at rest the limit is 30, scaled to 15", 0.0f, 100.0f, false, 15.0f},
        {"maximum deceleration gives 40", 0.0f, 100.0f, true, 40.0f},
        {"maximum deceleration away from rest gives 40", 50.0f, -30.0f, true, -40.0f},
        {"at 50 m/s the limit is 60, scaled to 30", 50.0f, 100.0f, false, 30.0f},
        {"the limit stops at 80, scaled to 40", 100.0f, 100.0f, false, 40.0f},
        {"within the limit: error times the ratio", 0.0f, 10.0f, false, 20.0f},
        {"below 0.5 m/s: error times the ratio", 0.0f, 0.4f, false, 0.8f},
        {"below 0.5 m/s even at maximum deceleration", 0.0f, -0.4f, true, -0.8f},
    };
    for (const Case &c : cases)
    {
        body->velocity = {c.bodySpeed, 0.0f, 0.0f};
        // The desired x speed equals the body's, so the error lies along z alone and the x speed
        // serves just to raise the limit.
        chopper->SetDesiredVelocity({c.bodySpeed, 0.0f, c.error});
        chopper->MaxDeceleration(c.maxDecel);
        chopper->OnTaskSimulate(1.0f / 60.0f);
        const UMath::Vector3 a = Acceleration();
        EXPECT_NEAR(a.z, c.expected, 1e-3f) << c.name;
        EXPECT_NEAR(a.x, 0.0f, 1e-3f) << c.name;
        EXPECT_NEAR(a.y, 0.0f, 1e-3f) << c.name; // the weight is cancelled exactly
    }
}

TEST_F(SimpleChopperTest, HoveringCancelsTheWeightAndHangsTheBodyHalfItsHeight)
{
    chopper->OnTaskSimulate(1.0f / 60.0f);
    // The lift is 9810 N upwards, equal and opposite to the weight of 1000 kg.
    EXPECT_FLOAT_EQ(body->force.y, -kMass * kGravity);
    // Half the height is 1.5, so the body goes from 50 to 48.5. The second step must take its
    // earlier offset out before applying it again, or the body would sink to 47.
    EXPECT_FLOAT_EQ(body->position.y, 50.0f - body->halfExtents.y);
    chopper->OnTaskSimulate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(body->position.y, 50.0f - body->halfExtents.y); // redone, not added again
}

TEST_F(SimpleChopperTest, ShortStepsApplyNoPitchOrRoll)
{
    // From rest within 0.005 s this is 1000 and 2000 m/s^2, yet the short step must leave pitch
    // and roll alone.
    body->velocity = {5.0f, 0.0f, 10.0f}; // measured as a sharp acceleration
    chopper->OnTaskSimulate(0.005f);
    EXPECT_FLOAT_EQ(body->angular.x, 0.0f);
    EXPECT_FLOAT_EQ(body->angular.z, 0.0f);

    // Raised by the same amount again, so there is still a change to measure: over 1/60 s it comes
    // to 300 and 600 m/s^2, far enough to reach both rate limits.
    body->velocity = {10.0f, 0.0f, 20.0f};
    chopper->OnTaskSimulate(1.0f / 60.0f);
    // Forward acceleration dips the nose, acceleration to the right lowers the right side: both
    // rates at their limit of 1, weighted 1 in 8.
    EXPECT_NEAR(body->angular.x, 1.0f / 8.0f, 1e-5f);
    EXPECT_NEAR(body->angular.z, -1.0f / 8.0f, 1e-5f);
}

TEST_F(SimpleChopperTest, FacingWithoutHorizontalPartGivesNoYaw)
{
    // Neither vector has a horizontal direction to turn to, and scaling its horizontal part to
    // unit length would divide by zero. The yaw rate starts at 0 and has to stay there.
    const UMath::Vector3 facings[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}};
    for (const UMath::Vector3 &facing : facings)
    {
        chopper->SetDesiredFacingVector(facing);
        chopper->OnTaskSimulate(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(body->angular.y, 0.0f) << facing.y;
    }
}

TEST_F(SimpleChopperTest, YawIsClampedAndSmoothedOneToSeven)
{
    chopper->SetDesiredFacingVector({10.0f, 0.0f, 0.0f}); // a quarter turn to the right
    chopper->OnTaskSimulate(1.0f / 60.0f);
    // The old rate is 0, so the first step gives an eighth of the 1.3 limit, 0.1625. The second
    // mixes one part 1.3 with seven parts 0.1625 and gives about 0.305.
    EXPECT_NEAR(body->angular.y, 1.3f / 8.0f, 1e-6f);
    chopper->OnTaskSimulate(1.0f / 60.0f);
    EXPECT_NEAR(body->angular.y, (1.3f + 7.0f * 1.3f / 8.0f) / 8.0f, 1e-6f);
    // The body's axes do not turn, so the demand stays at the limit and the smoothed rate closes
    // in on 1.3 from below.
    for (int i = 0; i < 200; ++i)
        chopper->OnTaskSimulate(1.0f / 60.0f);
    EXPECT_LE(body->angular.y, 1.3f);
    EXPECT_NEAR(body->angular.y, 1.3f, 1e-4f);

    chopper->SetDesiredFacingVector({-0.01f, 0.0f, 1.0f}); // slightly left: proportional, negative
    for (int i = 0; i < 200; ++i)
        chopper->OnTaskSimulate(1.0f / 60.0f);
    // Inside the clamp the rate is 8 times the sideways part of the unit facing vector, here about
    // -0.08. The 200 steps wear away the 1.3 left from the turn before.
    EXPECT_NEAR(body->angular.y, -8.0f * 0.01f / std::sqrt(1.0001f), 1e-4f);
}

// A body already tilted 0.1 turn asks for no more however hard it accelerates; one tilted less
// still tilts further.
TEST_F(SimpleChopperTest, AttitudeStopsAtATenthOfATurn)
{
    struct Case
    {
        float tilt; // turns
        bool moreTilt;
    };
    const Case cases[] = {{0.1f, false}, {0.09f, true}};
    for (const Case &c : cases)
    {
        // 0.1 turn is 36 degrees, with a sine near 0.588 and a cosine near 0.809; 0.09 turn is
        // 32.4 degrees, just short of the stop.
        const float s = std::sin(kTwoPi * c.tilt);
        const float k = std::cos(kTwoPi * c.tilt);
        // Nose down by the tilt.
        body->right = {1.0f, 0.0f, 0.0f};
        body->up = {0.0f, k, s};
        body->forward = {0.0f, -s, k};
        UMath::Vector3 rates;
        // Called directly, so the rates are read from the output argument instead of from the
        // body's angular velocity. The huge forward value asks for more nose-down tilt, the way
        // the body already leans.
        chopper->SetTorqueToMatchPitchAndRoll({0.0f, 0.0f, 1.0e4f}, rates);
        if (c.moreTilt)
            EXPECT_GT(rates.x, 0.1f) << c.tilt;
        else
            EXPECT_NEAR(rates.x, 0.0f, 1e-3f) << c.tilt;

        // Right side up by the tilt.
        body->right = {k, s, 0.0f};
        body->up = {-s, k, 0.0f};
        body->forward = {0.0f, 0.0f, 1.0f};
        // Acceleration to the left raises the right side, again the way the body already leans.
        // The test asks for the size of the roll rate and leaves its sign open.
        chopper->SetTorqueToMatchPitchAndRoll({-1.0e4f, 0.0f, 0.0f}, rates);
        if (c.moreTilt)
            EXPECT_GT(std::fabs(rates.z), 0.1f) << c.tilt;
        else
            EXPECT_NEAR(rates.z, 0.0f, 1e-3f) << c.tilt;
    }
}

// A new rigid body replaces the one the flight model flew; the old one is gone.
TEST_F(SimpleChopperTest, FliesTheBodyThatReplacesTheOldOne)
{
    auto *replacement = dynamic_cast<ChopperTestBody *>(
        object->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY), UCrc32("ChopperTestBody"), Sim::Param()));
    ASSERT_NE(replacement, nullptr);
    // The fixture's pointer must follow the swap, as the body it held no longer exists.
    body = replacement;
    chopper->SetDesiredFacingVector({1.0f, 0.0f, 0.0f});
    chopper->OnTaskSimulate(1.0f / 60.0f);
    // The new body starts with no force and no spin, so a full lift and a first-step yaw of 1.3 /
    // 8 show that the model now flies this one.
    EXPECT_FLOAT_EQ(replacement->force.y, -kMass * kGravity);
    EXPECT_NEAR(replacement->angular.y, 1.3f / 8.0f, 1e-6f);
}

} // namespace simple_chopper_test
