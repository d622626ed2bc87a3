#include "ai/ai_avoidable.h"
#include "ai/ai_steer.h"
#include "base/umath.h"
#include "support/ai_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ai_steer_test
{
typedef UMath::Vector3 Vec;

float Length(const Vec &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void ExpectVec(const Vec &v, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(AISteer, SeekAndPursuit)
{
    Vec r;
    AISteer::Seek(r, {1, 0, 1}, {50, 0, 0}, {4, 2, 5});
    ExpectVec(r, 3, 2, 4);
    AISteer::Pursuit(r, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 5});
    ExpectVec(r, 10, 0, 5); // one second ahead
}

TEST(AISteer, RamLeadsAMovingTarget)
{
    Vec r;
    // Driving away at the ram's own speed: no lead, straight at where it is now.
    AISteer::Ram(r, {0, 0, 0}, 10.0f, {0, 0, 10}, {0, 0, 10});
    ExpectVec(r, 0, 0, 10);
    // A still target: straight at it at the given speed.
    AISteer::Ram(r, {0, 0, 0}, 10.0f, {30, 0, 40}, {0, 0, 0});
    ExpectVec(r, 6, 0, 8);
    // On the aim point: nothing to do.
    AISteer::Ram(r, {5, 1, 5}, 10.0f, {5, 1, 5}, {0, 0, 0});
    ExpectVec(r, 0, 0, 0);

    // Crossing: the ram reaches the point where the target is after the lead time.
    Vec target = {0, 0, 10};
    Vec velocity = {5, 0, 0};
    AISteer::Ram(r, {0, 0, 0}, 10.0f, target, velocity);
    ASSERT_NEAR(Length(r), 10.0f, 1e-4f);
    float t = 10.0f / r.z; // time to cover the 10 m along z
    ExpectVec({r.x * t, 0, r.z * t}, target.x + velocity.x * t, 0, target.z, 1e-3f);
}

struct SegmentCase
{
    const char *name;
    Vec p0, p1, q0, q1, expected;
};

const SegmentCase kSegments[] = {
    {"parallel side by side", {0, 0, 0}, {0, 0, 4}, {3, 0, 0}, {3, 0, 4}, {-3, 0, 0}},
    {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 0, 0}},
    {"end to end", {0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {2, 0, 3}, {-1, 0, -1}},
    {"one above the other", {-1, 2, 0}, {1, 2, 0}, {0, 0, -1}, {0, 0, 1}, {0, 2, 0}},
    {"a point and a segment", {0, 0, 2}, {0, 0, 2}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 2}},
};

TEST(AISteer, LineSegSeperationGoesFromQToP)
{
    for (const SegmentCase &c : kSegments)
    {
        SCOPED_TRACE(c.name);
        Vec r;
        LineSegSeperation(r, c.p0, c.p1, c.q0, c.q1);
        ExpectVec(r, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(AISteer, SeparationFallsOffWithTheSquareOfTheDistance)
{
    Vec r = {1, 0, 0};
    // 3 m apart, radii 1 and 1: (2)^2 / 3^3 per metre of separation, added to what was there.
    AISteer::Separation(r, {0, 0, 0}, {0, 0, 4}, 1.0f, {3, 0, 0}, {3, 0, 4}, 1.0f);
    ExpectVec(r, 1.0f - 3.0f * 4.0f / 27.0f, 0, 0);
    // Crossing capsules do not push each other.
    Vec crossing = {0, 0, 0};
    AISteer::Separation(crossing, {-1, 0, 0}, {1, 0, 0}, 1.0f, {0, 0, -1}, {0, 0, 1}, 1.0f);
    ExpectVec(crossing, 0, 0, 0);
    // Nearly touching: capped at 1 / 0.1.
    Vec close = {0, 0, 0};
    AISteer::Separation(close, {0, 0, 0}, {0, 0, 1}, 1.0f, {0.1f, 0, 0}, {0.1f, 0, 1}, 1.0f);
    ExpectVec(close, -0.1f * 4.0f / 0.1f, 0, 0);
}

TEST(AISteer, CapsuleEndsPassThroughTheFootprintCorners)
{
    aitest::TestCar car;
    car.AddBody();
    car.position = {10, 0, 20};
    car.dimension = {1.0f, 0.7f, 2.0f};
    Vec e0, e1;
    float radius;
    AISteer::SetupCapsule(*car.Body(), e0, e1, radius);
    ExpectVec(e0, 10, 0, 21.5f); // 2 - 1/2 along forward
    ExpectVec(e1, 10, 0, 18.5f);
    EXPECT_NEAR(radius, std::sqrt(1.25f), 1e-5f);
    // The corner (1, 2) lies on the end sphere.
    EXPECT_NEAR(std::hypot(1.0f, 0.5f), radius, 1e-5f);

    // Wider than long: along the right row.
    car.dimension = {2.0f, 0.7f, 1.0f};
    AISteer::SetupCapsule(*car.Body(), e0, e1, radius);
    ExpectVec(e0, 11.5f, 0, 20);
}

class Seperation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (aitest::TestCar *c : {&me, &other})
        {
            c->AddBody();
            c->dimension = {1.0f, 0.7f, 1.0f}; // a circle of radius 1
        }
        other.position = {3, 0, 0};
    }
    aitest::TestCar me, other;
};

TEST_F(Seperation, MovingApartUsesThePlainGain)
{
    me.velocity = {-1, 0, 0};
    other.velocity = {1, 0, 0};
    Vec r = {0, 0, 0};
    AISteer::Seperation(r, *me.Body(), *other.Body(), 2.0f, 1000.0f);
    // Capsules of radius sqrt(2) around points 3 m apart.
    ExpectVec(r, -2.0f * 3.0f * 8.0f / 27.0f, 0, 0);
}

TEST_F(Seperation, ClosingAddsTheApproachTerm)
{
    me.velocity = {1, 0, 0}; // meets the other in 3 s at zero distance
    Vec r = {0, 0, 0};
    AISteer::Seperation(r, *me.Body(), *other.Body(), 2.0f, 9.0f);
    float scale = 2.0f + 9.0f / ((0.5f * 0.0f + 3.0f) * (0.5f * 0.0f + 3.0f));
    ExpectVec(r, -scale * 3.0f * 8.0f / 27.0f, 0, 0);
}

TEST_F(Seperation, PushNeverExceedsTheSpeedCap)
{
    Vec r = {0, 0, 0};
    AISteer::Seperation(r, *me.Body(), *other.Body(), 1e6f, 0.0f);
    EXPECT_NEAR(Length(r), 44.444444f, 1e-3f);
    EXPECT_LT(r.x, 0.0f);
}

class TestAvoidable : public AIAvoidable
{
  public:
    explicit TestAvoidable(aitest::TestCar &car) : AIAvoidable(static_cast<ISimable *>(&car)) {}
    bool OnUpdateAvoidable(UMath::Vector3 &, float &) override { return false; }
};

TEST_F(Seperation, VehicleSeperationCountsOnlyVehiclesWithBodies)
{
    me.AddVehicle();
    other.AddVehicle();
    aitest::TestCar bodyOnly, vehicleOnly;
    bodyOnly.AddBody();
    bodyOnly.position = {-2, 0, 0};
    vehicleOnly.AddVehicle();
    TestAvoidable a(other), b(bodyOnly), c(vehicleOnly);
    AvoidableList neighbours;
    neighbours.push_back(&a);
    neighbours.push_back(&b);
    neighbours.push_back(&c);

    Vec expected = {0, 0, 0};
    AISteer::Seperation(expected, *me.Body(), *other.Body(), 2.0f, 1.0f);
    Vec r = {1, 1, 1};
    AISteer::VehicleSeperation(r, *me.Vehicle(), neighbours, 2.0f, 1.0f);
    ExpectVec(r, 1 + expected.x, 1 + expected.y, 1 + expected.z);

    // A vehicle without a body pushes nothing.
    Vec none = {0, 0, 0};
    AISteer::VehicleSeperation(none, *vehicleOnly.Vehicle(), neighbours, 2.0f, 1.0f);
    ExpectVec(none, 0, 0, 0);
}

TEST(AISteer, DesiredSpeedToTarget)
{
    EXPECT_FLOAT_EQ(AISteer::GetDesiredSpeedToTarget(-100, 30), 4.4703f); // at least 10 mph
    EXPECT_FLOAT_EQ(AISteer::GetDesiredSpeedToTarget(100, 5), 11.17575f); // 25 mph above a slow target
    EXPECT_FLOAT_EQ(AISteer::GetDesiredSpeedToTarget(10, 30), 35.0f);
    EXPECT_FLOAT_EQ(AISteer::GetDesiredSpeedToTarget(100, 30), 36.0f); // 1.2 x the target's speed
    EXPECT_FLOAT_EQ(AISteer::GetDesiredSpeedToTarget(-10, 30), 25.0f);
}

TEST(AIMath, AngleToInTurns)
{
    Vec forward = {0, 0, 1};
    EXPECT_NEAR(AI::Math::AngleTo({0, 0, 0}, forward, {0, 0, 5}), 0.0f, 1e-6f);
    EXPECT_NEAR(AI::Math::AngleTo({0, 0, 0}, forward, {5, 0, 0}), 0.25f, 1e-6f);
    EXPECT_NEAR(AI::Math::AngleTo({1, 0, 1}, forward, {1, 0, -3}), 0.5f, 1e-6f);
    EXPECT_NEAR(AI::Math::AngleTo({0, 0, 0}, forward, {5, 0, 5}), 0.125f, 1e-6f);
}

TEST(AIMath, TimeToIntercept)
{
    EXPECT_FLOAT_EQ(AI::Math::TimeToIntercept({0, 0, 0}, {0, 0, 10}, {0, 0, 100}, {0, 0, 0}), 10.0f);
    EXPECT_FLOAT_EQ(AI::Math::TimeToIntercept({0, 0, 0}, {0, 0, 10}, {0, 0, 100}, {0, 0, 5}), 20.0f);
    EXPECT_EQ(AI::Math::TimeToIntercept({0, 0, 0}, {0, 0, -10}, {0, 0, 100}, {0, 0, 0}), 0.0f); // apart
    EXPECT_EQ(AI::Math::TimeToIntercept({1, 2, 3}, {0, 0, 10}, {1, 2, 3}, {0, 0, 0}), 0.0f);    // same place
}

TEST(AIMath, TimeToImpactXZ)
{
    // Side by side at the same velocity: they never close.
    EXPECT_EQ(AI::Math::TimeToImpactXZ({0, 0, 0}, {0, 0, 20}, 1.0f, {3, 0, 0}, {0, 0, 20}, 1.0f), 0.0f);
    // Passing 1 m from the other's centre with radii 1 + 1: a hit; 3 m off: none.
    float t = AI::Math::TimeToImpactXZ({0, 0, 0}, {0, 0, 10}, 1.0f, {1, 0, 50}, {0, 0, 0}, 1.0f);
    EXPECT_NEAR(t, std::hypot(1.0f, 50.0f) / (10.0f * 50.0f / std::hypot(1.0f, 50.0f)), 1e-4f);
    EXPECT_EQ(AI::Math::TimeToImpactXZ({0, 0, 0}, {0, 0, 10}, 1.0f, {3, 0, 50}, {0, 0, 0}, 1.0f), 0.0f);
    // Heights do not count.
    EXPECT_GT(AI::Math::TimeToImpactXZ({0, 0, 0}, {0, 5, 10}, 1.0f, {0, 30, 50}, {0, 0, 0}, 1.0f), 0.0f);
}

TEST(AIMath, PredictPositionOnAConstantTurn)
{
    Vec out;
    // 0.1 s or less: no step at all.
    AI::Math::PredictPosition(0.1f, {1, 2, 3}, {0, 0, 1}, 0.0f, {0, 1, 10}, 0.5f, out);
    ExpectVec(out, 1, 2, 3);
    // Straight on: nine steps of 0.1 s within the second.
    AI::Math::PredictPosition(1.0f, {0, 0, 0}, {0, 0, 1}, 0.0f, {0, 1, 10}, 0.0f, out);
    ExpectVec(out, 0, 0.9f, 9.0f);
    // Heading a quarter turn: along +x.
    AI::Math::PredictPosition(1.0f, {0, 0, 0}, {1, 0, 0}, 1.5707963f, {10, 0, 0}, 0.0f, out);
    ExpectVec(out, 9.0f, 0, 0);
    // Turning: the yaw grows before each step.
    AI::Math::PredictPosition(0.25f, {0, 0, 0}, {0, 0, 1}, 0.0f, {0, 0, 10}, 1.0f, out);
    ExpectVec(out, 10.0f * (std::sin(0.1f) + std::sin(0.2f)) * 0.1f, 0,
              10.0f * (std::cos(0.1f) + std::cos(0.2f)) * 0.1f);
}

TEST(AIMath, SegmentSphereIntersect)
{
    Vec out = {7, 7, 7};
    EXPECT_TRUE(AI::Math::SegmentSphereIntersect({0, 0, -10}, {0, 0, 10}, {0, 0, 0}, 2.0f, out));
    ExpectVec(out, 0, 0, -2);
    // Starting inside: the entry point lies before the segment.
    EXPECT_FALSE(AI::Math::SegmentSphereIntersect({0, 0, 0}, {0, 0, 10}, {0, 0, 0}, 2.0f, out));
    EXPECT_FALSE(AI::Math::SegmentSphereIntersect({5, 0, -10}, {5, 0, 10}, {0, 0, 0}, 2.0f, out));       // misses
    EXPECT_FALSE(AI::Math::SegmentSphereIntersect({0, 0, -10}, {0, 0, -5}, {0, 0, 0}, 2.0f, out));       // stops short
    EXPECT_FALSE(AI::Math::SegmentSphereIntersect({0, 0, -2.01f}, {0, 0, -2.0f}, {0, 0, 0}, 2.0f, out)); // too short
}
} // namespace ai_steer_test
