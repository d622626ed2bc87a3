// Props: the full body's count, world-test thinning and world attachment, and the prop's rules for
// drop-out, shape, simplification order, impacts and explosion pushes.
#include "physics/smackable.h"

#include "physics/articulation.h"
#include "physics/body_fixture.h"
#include "physics/vehicle_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr float kStep = 1.0f / 60.0f;

class RBSmackableTest : public ::testing::Test
{
  protected:
    RBSmackableTest() : world({bodytest::BodyCar("crate", "RBSmackable", 20.0f)}) {}
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    ~RBSmackableTest() override { world.Clear(); }

    RBSmackable *Make()
    {
        PVehicle *vehicle = world.Create("crate", DRIVER_TRAFFIC);
        EXPECT_NE(vehicle, nullptr);
        if (vehicle == nullptr)
            return nullptr;
        return bodytest::Mechanic<RBSmackable>(vehicle, BEHAVIOR_MECHANIC_RIGIDBODY);
    }

    vehtest::VehicleWorld world;
};
} // namespace

TEST_F(RBSmackableTest, CountsLiveFullBodies)
{
    const int before = RBSmackable::GetRigidCount();
    RBSmackable *a = Make();
    RBSmackable *b = Make();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RBSmackable::GetRigidCount(), before + 2);
    world.Clear();
    EXPECT_EQ(RBSmackable::GetRigidCount(), before);
}

TEST_F(RBSmackableTest, WorldTestsThinBySpeedUntilTheFirstCollision)
{
    RBSmackable *body = Make();
    ASSERT_NE(body, nullptr);
    struct Case
    {
        float speed;
        const char *pattern; // world tested on frames 0 to 3
    };
    const Case cases[] = {
        {0.0f, "1000"},   // at rest: every fourth step
        {1.99f, "1000"},  // speed^2 under 4
        {2.0f, "1010"},   // exactly 4: every second step
        {14.99f, "1010"}, // under 225
        {15.0f, "1111"},  // exactly 225: every step
    };
    for (const Case &c : cases)
    {
        body->RigidBody::SetLinearVelocity({0.0f, 0.0f, c.speed});
        while (body->GetFrame() % 4 != 0)
            body->OnTaskSimulate(kStep);
        std::string seen;
        for (int i = 0; i < 4; ++i)
        {
            body->RigidBody::SetLinearVelocity({0.0f, 0.0f, c.speed});
            seen += body->CanCollideWithWorld() ? "1" : "0";
            body->OnTaskSimulate(kStep);
        }
        EXPECT_EQ(seen, c.pattern) << "at " << c.speed << " m/s";
    }
}

TEST_F(RBSmackableTest, AfterACollisionEveryStepTestsTheWorld)
{
    RBSmackable *body = Make();
    RBSmackable *other = Make();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(other, nullptr);
    body->PlaceObject(UMath::Matrix4::kIdentity, {0.0f, 0.0f, 0.0f});
    other->PlaceObject(UMath::Matrix4::kIdentity, {0.0f, 0.0f, 0.2f}); // overlapping
    for (int i = 0; i < 4 && !body->HasHadCollision(); ++i)
        world.Sim().Step(1);
    ASSERT_TRUE(body->HasHadCollision());
    std::string seen;
    for (int i = 0; i < 4; ++i)
    {
        body->RigidBody::SetLinearVelocity({0.0f, 0.0f, 0.0f});
        seen += body->CanCollideWithWorld() ? "1" : "0";
        body->OnTaskSimulate(kStep);
    }
    EXPECT_EQ(seen, "1111");
}

TEST_F(RBSmackableTest, AJoinedBodyNeitherSleepsNorHitsItsPartner)
{
    RBSmackable *body = Make();
    RBSmackable *other = Make();
    RBSmackable *third = Make();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(third, nullptr);
    const bool collides = body->CanCollideWith(*third);
    EXPECT_TRUE(collides);
    const bool sleeps = body->ShouldSleep();
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    Dynamics::Articulation::Create(body, zero, other, zero, Dynamics::Articulation::JF_NONE);
    EXPECT_FALSE(body->ShouldSleep());
    EXPECT_FALSE(body->CanCollideWith(*other));
    EXPECT_EQ(body->CanCollideWith(*third), collides);
    Dynamics::Articulation::Release(body);
    EXPECT_EQ(body->CanCollideWith(*other), collides);
    EXPECT_EQ(body->ShouldSleep(), sleeps);
}

TEST_F(RBSmackableTest, AttachedToTheWorldSkipsWorldAndGroundTests)
{
    RBSmackable *body = Make();
    ASSERT_NE(body, nullptr);
    body->RigidBody::SetLinearVelocity({0.0f, 0.0f, 20.0f});
    EXPECT_TRUE(body->CanCollideWithWorld());
    const bool ground = body->CanCollideWithGround();
    body->AttachedToWorld(true, 100.0f);
    EXPECT_FALSE(body->CanCollideWithWorld());
    EXPECT_FALSE(body->CanCollideWithGround());
    body->AttachedToWorld(false, 0.0f);
    EXPECT_TRUE(body->CanCollideWithWorld());
    EXPECT_EQ(body->CanCollideWithGround(), ground);
}

TEST(SmackableRules, DropOutNeedsBothTimeAndSpeed)
{
    EXPECT_EQ(Smackable::GetDropTimer(0.0f, 2.0f), 0.0f);
    EXPECT_EQ(Smackable::GetDropTimer(3.0f, 0.0f), 0.0f);
    EXPECT_EQ(Smackable::GetDropTimer(-1.0f, 2.0f), 0.0f);
    EXPECT_EQ(Smackable::GetDropTimer(3.0f, 2.0f), 3.0f);
}

TEST(SmackableRules, ShapeHasAMinimumHalfSizeAndScaledBoxInertia)
{
    const int16_t extents[3] = {500, 10, -40}; // mm
    const UMath::Vector3 half = Smackable::HalfDimensions(extents);
    EXPECT_FLOAT_EQ(half.x, 0.5f);
    EXPECT_FLOAT_EQ(half.y, 0.025f);
    EXPECT_FLOAT_EQ(half.z, 0.025f);

    const UMath::Vector3 box = {0.5f, 1.0f, 1.5f}; // full sizes 1, 2, 3 m
    const UMath::Vector3 plain = Smackable::BoxInertia(box, 6.0f, {0.0f, -1.0f, 0.0f});
    EXPECT_FLOAT_EQ(plain.x, (4.0f + 9.0f) * 6.0f * 2.0f / 12.0f);
    EXPECT_FLOAT_EQ(plain.y, (1.0f + 9.0f) * 6.0f * 2.0f / 12.0f);
    EXPECT_FLOAT_EQ(plain.z, (1.0f + 4.0f) * 6.0f * 2.0f / 12.0f);
    const UMath::Vector3 scaled = Smackable::BoxInertia(box, 6.0f, {2.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(scaled.x, plain.x * 2.0f);
    EXPECT_FLOAT_EQ(scaled.y, plain.y);
    EXPECT_FLOAT_EQ(scaled.z, plain.z * 0.5f);
}

TEST(SmackableRules, SimplifyFarSmallOutOfViewFirstAndEqualWeightsByHandle)
{
    EXPECT_FLOAT_EQ(Smackable::SimplificationWeight(10.0f, 5.0f, true, 0.5f), 30.0f);
    EXPECT_FLOAT_EQ(Smackable::SimplificationWeight(10.0f, 5.0f, false, 0.5f), 40.0f);

    HSIMABLE__ *low = reinterpret_cast<HSIMABLE__ *>(0x100);
    HSIMABLE__ *high = reinterpret_cast<HSIMABLE__ *>(0x200);
    EXPECT_TRUE(Smackable::SimplifyBefore(3.0f, high, 2.0f, low));
    EXPECT_FALSE(Smackable::SimplifyBefore(2.0f, low, 3.0f, high));
    EXPECT_TRUE(Smackable::SimplifyBefore(2.0f, low, 2.0f, high));
    EXPECT_FALSE(Smackable::SimplifyBefore(2.0f, high, 2.0f, low));
    EXPECT_FALSE(Smackable::SimplifyBefore(2.0f, low, 2.0f, low));
}

TEST(SmackableRules, ImpactsPickSystemsAndLevels)
{
    using Info = Sim::Collision::Info;
    Smackable::ImpactStimulus out[3];
    struct Case
    {
        const char *what;
        Info::CollisionType type;
        float impulse, speed;
        Smackable::OtherBody other;
        int count;
        uint32_t first, last;
        float level;
    };
    const Case cases[] = {
        {"just below 1 m/s", Info::WORLD, 100.0f, 0.999f, {true, true, true}, 0, 0, 0, 0.0f},
        {"world",
         Info::WORLD,
         5.0f,
         44.703f,
         {false, false, false},
         1,
         Smackable::kSystem_World,
         Smackable::kSystem_World,
         1.0f},
        {"ground",
         Info::GROUND,
         0.0f,
         4.0f,
         {false, false, false},
         1,
         Smackable::kSystem_Ground,
         Smackable::kSystem_Ground,
         0.4f},
        {"unknown object", Info::OBJECT, 44.703f, 3.0f, {false, false, false}, 0, 0, 0, 0.0f},
        {"known object",
         Info::OBJECT,
         22.3515f,
         3.0f,
         {true, false, false},
         1,
         Smackable::kSystem_Object,
         Smackable::kSystem_Object,
         0.5f},
        {"player's car",
         Info::OBJECT,
         22.3515f,
         3.0f,
         {true, true, true},
         3,
         Smackable::kSystem_Object,
         Smackable::kSystem_Vehicle,
         0.5f},
    };
    for (const Case &c : cases)
    {
        const int n = Smackable::ChooseImpacts(c.type, c.impulse, c.speed, c.other, out);
        ASSERT_EQ(n, c.count) << c.what;
        if (n == 0)
            continue;
        EXPECT_EQ(out[0].system, c.first) << c.what;
        EXPECT_EQ(out[n - 1].system, c.last) << c.what;
        if (n == 3)
        {
            EXPECT_EQ(out[1].system, Smackable::kSystem_Player);
        }
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(out[i].level, c.level) << c.what;
    }

    EXPECT_EQ(Smackable::TopImpactLevel(-0.5f), 0);
    EXPECT_EQ(Smackable::TopImpactLevel(0.0f), 0);
    EXPECT_EQ(Smackable::TopImpactLevel(0.5f), 3);
    EXPECT_EQ(Smackable::TopImpactLevel(1.0f), 6);
    EXPECT_EQ(Smackable::TopImpactLevel(7.5f), 6);
}

TEST(SmackableRules, ExplosionPushesUpToTheTargetSpeedAndNeverOnAnEmptyStep)
{
    const UMath::Vector3 normal = {0.0f, 1.0f, 0.0f};
    UMath::Vector3 force = {9.0f, 9.0f, 9.0f};
    ASSERT_TRUE(Smackable::ExplosionForce({3.0f, 2.0f, 0.0f}, normal, 10.0f, 5.0f, 0.5f, force));
    EXPECT_FLOAT_EQ(force.x, 0.0f);
    EXPECT_FLOAT_EQ(force.y, (10.0f - 2.0f) * 5.0f / 0.5f);
    EXPECT_FLOAT_EQ(force.z, 0.0f);

    force = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(Smackable::ExplosionForce({0.0f, 10.0f, 0.0f}, normal, 10.0f, 5.0f, 0.5f, force)); // already as fast
    EXPECT_FALSE(Smackable::ExplosionForce({0.0f, 0.0f, 0.0f}, normal, 10.0f, 5.0f, 0.0f, force));
    EXPECT_FALSE(Smackable::ExplosionForce({0.0f, 0.0f, 0.0f}, normal, 10.0f, 5.0f, -0.1f, force));
    EXPECT_EQ(force.y, 9.0f);
}
