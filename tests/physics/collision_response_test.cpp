#include "physics/collision_response.h"

#include "physics/fake_entity.h"

#include <gtest/gtest.h>

namespace collision_response_test
{

using Dynamics::Collision::Friction;
using Dynamics::Collision::Joint;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;
using UMath::Matrix4;
using UMath::Vector3;

namespace
{
const Vector3 kZero = {0, 0, 0};
const Vector3 kUp = {0, 1, 0};

// A body at the origin, identity orientation, centre of gravity at its position.
Moment Body(float mass, const Vector3 &velocity, const Vector3 &inertia = kZero, const Vector3 &spin = kZero)
{
    return Moment(Matrix4::kIdentity, mass, inertia, kZero, velocity, spin, kZero);
}

Plane Ground(const Vector3 &point = kZero, const Vector3 &normal = kUp, Friction friction = Friction())
{
    Plane p;
    p.point = point;
    p.normal = normal;
    p.friction = friction;
    return p;
}

void ExpectVec(const Vector3 &v, const Vector3 &e, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, e.x, eps);
    EXPECT_NEAR(v.y, e.y, eps);
    EXPECT_NEAR(v.z, e.z, eps);
}
} // namespace

TEST(CollisionResponse, FrictionSticksUpToExactlyTheStaticLimit)
{
    const UVector3 n(0, 1, 0);
    const Friction f(1.0f, 2.0f); // kinetic 1, static 2
    struct Case
    {
        const char *name;
        UVector3 momentum;
        Friction::State state;
        UVector3 impulse;
    };
    const Case cases[] = {
        {"not closing", UVector3(4, 0, 0), Friction::None, UVector3(0, 0, 0)},
        {"straight in", UVector3(0, -2, 0), Friction::Static, UVector3(0, 0, 0)},
        // Normal momentum 2: up to 4 tangential is cancelled, beyond it 1 x 2 opposes the slide.
        {"exactly at the limit", UVector3(4, -2, 0), Friction::Static, UVector3(-4, 0, 0)},
        {"one unit more", UVector3(5, -2, 0), Friction::Dynamic, UVector3(-2, 0, 0)},
        {"sliding on z", UVector3(0, -2, -6), Friction::Dynamic, UVector3(0, 0, 2)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        UVector3 impulse(9, 9, 9);
        EXPECT_EQ(f.GetForce(c.momentum, VU0_v3dotprod(c.momentum, n), n, impulse), c.state);
        ExpectVec(impulse, c.impulse);
    }
}

TEST(CollisionResponse, RestingContactChangesNothing)
{
    Moment m = Body(2, {1, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(m.React(Ground({0, -0.5f, 0}, kUp, Friction(1, 1)), 16));
    ExpectVec(m.GetLinearVelocity(), {1, 0, 0});
    ExpectVec(m.GetAngularVelocity(), kZero);
    ExpectVec(m.GetForce(), kZero);
    EXPECT_EQ(m.GetFrictionState(), Friction::None);
}

TEST(CollisionResponse, FirstPassOnlyRecords)
{
    Moment m = Body(1, {1, -2, 0});
    ASSERT_TRUE(m.React(Ground(kZero, {0, 3, 0}, Friction(0.5f, 2)), 1)); // the normal is normalised
    ExpectVec(m.GetLinearVelocity(), {1, -2, 0});
    ExpectVec(m.GetForce(), kZero);
    ExpectVec(m.GetClosingVelocity(), {0, -2, 0});
    ExpectVec(m.GetSlidingVelocity(), {1, 0, 0});
    EXPECT_EQ(m.GetFrictionState(), Friction::Static);
    ExpectVec(m.GetFriction(), {-1, 0, 0});
}

TEST(CollisionResponse, PassesApplyGrowingFractions)
{
    // A point mass hit under its centre: pass k of N removes k/N of the approach that is left.
    const float mass = 2.0f;
    const float v0 = -3.0f;
    for (int passes : {2, 3, 16, 32})
    {
        SCOPED_TRACE(passes);
        double left = v0;
        for (int k = 1; k < passes; ++k)
            left *= 1.0 - static_cast<double>(k) / passes;
        Moment m = Body(mass, {0, v0, 0});
        ASSERT_TRUE(m.React(Ground(), passes));
        EXPECT_NEAR(m.GetLinearVelocity().y, left, 1e-5);
        EXPECT_NEAR(m.GetForce().y, mass * (left - v0), 1e-5);
        ExpectVec(m.GetAngularVelocity(), kZero); // zero inertia is not inverted: no spin
    }
}

TEST(CollisionResponse, PassesStopOnceThePointSeparates)
{
    // A light-inertia body hit far from its centre: the first applying pass (1/16) already turns
    // the contact point away, so no further pass runs.
    Moment m = Body(1, {0, -1, 0}, {0.01f, 0.01f, 0.01f});
    ASSERT_TRUE(m.React(Ground({1, 0, 0}), 16));
    EXPECT_FLOAT_EQ(m.GetForce().y, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(m.GetLinearVelocity().y, -1.0f + 1.0f / 16.0f);
    EXPECT_NEAR(m.GetAngularVelocity().z, 100.0f / 16.0f, 1e-3f);
}

TEST(CollisionResponse, ElasticityAddsToTheBodyNotThePasses)
{
    Moment plain = Body(2, {0, -3, 0});
    Moment bouncy = Body(2, {0, -3, 0});
    bouncy.SetElasticity(0.5f);
    ASSERT_TRUE(plain.React(Ground(), 2));
    ASSERT_TRUE(bouncy.React(Ground(), 2));
    EXPECT_FLOAT_EQ(plain.GetLinearVelocity().y, -1.5f);
    EXPECT_FLOAT_EQ(bouncy.GetLinearVelocity().y, -0.75f); // half the change again
    EXPECT_FLOAT_EQ(bouncy.GetForce().y, plain.GetForce().y);
}

TEST(CollisionResponse, RestitutionTakesOnlyTheNormalImpulse)
{
    // Contact straight under the centre of gravity: the normal impulse turns nothing, the
    // friction turns the body; a bouncy body bounces higher but slides and spins the same.
    const Plane ground = Ground({0, -1, 0}, kUp, Friction(0.5f, 0.5f));
    struct Case
    {
        const char *name;
        bool twoBodies;
    };
    for (const Case &c : {Case{"on the world", false}, Case{"on another body", true}})
    {
        SCOPED_TRACE(c.name);
        Moment plain = Body(2, {1, -3, 0}, {1, 1, 1});
        Moment bouncy = Body(2, {1, -3, 0}, {1, 1, 1});
        bouncy.SetElasticity(0.5f);
        Moment floorA = Body(1000, kZero, {1000, 1000, 1000});
        Moment floorB = Body(1000, kZero, {1000, 1000, 1000});
        ASSERT_TRUE(c.twoBodies ? plain.React(floorA, ground, 4) : plain.React(ground, 4));
        ASSERT_TRUE(c.twoBodies ? bouncy.React(floorB, ground, 4) : bouncy.React(ground, 4));
        EXPECT_GT(bouncy.GetLinearVelocity().y, plain.GetLinearVelocity().y);
        ASSERT_NE(plain.GetAngularVelocity().z, 0.0f);
        EXPECT_FLOAT_EQ(bouncy.GetAngularVelocity().z, plain.GetAngularVelocity().z);
        EXPECT_FLOAT_EQ(bouncy.GetLinearVelocity().x, plain.GetLinearVelocity().x);
    }
}

TEST(CollisionResponse, ImmobileBodyBreaksFreeAboveItsBreakingForce)
{
    struct Case
    {
        float approach;
        bool freed;
    };
    for (const Case &c : {Case{150, true}, Case{100, false}})
    {
        SCOPED_TRACE(c.approach);
        Moment fixed = Body(1, kZero);
        fixed.MakeImmobile(true, 100);
        Moment hitter = Body(1, {0, c.approach, 0}); // comes up from below
        ASSERT_TRUE(fixed.React(hitter, Ground(), 32));
        EXPECT_EQ(fixed.IsImmobile(), !c.freed);
        if (c.freed)
        {
            // Shared with the reduced mass: both end moving up together.
            EXPECT_GT(fixed.GetLinearVelocity().y, 0.0f);
            EXPECT_NEAR(fixed.GetLinearVelocity().y, hitter.GetLinearVelocity().y, 1e-3f * c.approach);
        }
        else
        {
            ExpectVec(fixed.GetLinearVelocity(), kZero);
            EXPECT_NEAR(hitter.GetLinearVelocity().y, 0.0f, 1e-3f * c.approach);
        }
        EXPECT_FLOAT_EQ(fixed.GetForce().y, -hitter.GetForce().y);
    }
}

TEST(CollisionResponse, ABodyThatBreaksFreeTakesTheReducedMassFromTheFirstImpulse)
{
    // One impulse of half the approach: with the reduced mass 0.5 of the two, 37.5 of the 150;
    // with the hitter's whole mass it would be 75.
    Moment fixed = Body(1, kZero);
    fixed.MakeImmobile(true, 100);
    Moment hitter = Body(1, {0, 150, 0});
    ASSERT_TRUE(fixed.React(hitter, Ground(), 2));
    EXPECT_FALSE(fixed.IsImmobile());
    EXPECT_FLOAT_EQ(fixed.GetLinearVelocity().y, 37.5f);
    EXPECT_FLOAT_EQ(hitter.GetLinearVelocity().y, 112.5f);
    EXPECT_FLOAT_EQ(fixed.GetForce().y, 37.5f);
}

TEST(CollisionResponse, TwoBodiesShareTheImpulse)
{
    // Equal point masses closing at 2: they end at a common velocity, momentum kept.
    Moment a = Body(1, {0, -1, 0});
    Moment b = Body(1, {0, 1, 0});
    ASSERT_TRUE(a.React(b, Ground(), 32));
    EXPECT_NEAR(a.GetLinearVelocity().y, 0.0f, 1e-4f);
    EXPECT_NEAR(a.GetLinearVelocity().y + b.GetLinearVelocity().y, 0.0f, 1e-6f);
    ExpectVec(a.GetClosingVelocity(), {0, -2, 0});
    ExpectVec(b.GetClosingVelocity(), {0, 2, 0});

    // Sliding past each other: each body records the friction it takes, opposite ways.
    Moment c = Body(1, {3, -1, 0});
    Moment d = Body(1, kZero);
    ASSERT_TRUE(c.React(d, Ground(kZero, kUp, Friction(0.5f, 0.5f)), 4));
    ASSERT_LT(c.GetFriction().x, 0.0f);
    ExpectVec(d.GetFriction(), -c.GetFriction());
    ExpectVec(d.GetSlidingVelocity(), -c.GetSlidingVelocity());
}

TEST(CollisionResponse, FixedCentreOfGravityOnlySpins)
{
    Moment a = Body(1, {0, -1, 0}, {1, 1, 1});
    a.SetFixedCG(true);
    Moment b = Body(1, kZero, {1, 1, 1});
    ASSERT_TRUE(a.React(b, Ground({1, 0, 0}), 32));
    ExpectVec(a.GetLinearVelocity(), {0, -1, 0});
    EXPECT_GT(a.GetAngularVelocity().z, 0.0f);
    EXPECT_LT(b.GetLinearVelocity().y, 0.0f);
}

TEST(CollisionResponse, MasslessMomentIsImmobile)
{
    for (float mass : {0.0f, -1.0f})
    {
        SCOPED_TRACE(mass);
        Moment none = Body(mass, kZero);
        EXPECT_TRUE(none.IsImmobile());
        EXPECT_EQ(none.GetOOMass(), 0.0f);
        Moment ball = Body(1, {0, 2, 0});
        ASSERT_TRUE(none.React(ball, Ground(), 32));
        ExpectVec(none.GetLinearVelocity(), kZero);
        EXPECT_NEAR(ball.GetLinearVelocity().y, 0.0f, 1e-3f);
    }
    Moment m = Body(1, kZero);
    m.SetMass(0);
    EXPECT_TRUE(m.IsImmobile());
    EXPECT_EQ(m.GetOOMass(), 0.0f);
}

TEST(CollisionResponse, MomentReadsTheEntity)
{
    physicstest::FakeEntity e(4, {1, 2, 3}, {2, 3, 4});
    e.linear = {0, -1, 0};
    e.angular = {0, 0, 1};
    e.cg = {0, 0.5f, 0};
    e.immobile = true;
    e.SetOrientation({0, 0.70710677f, 0, 0.70710677f});
    Moment m(&e);
    EXPECT_EQ(m.GetMass(), 4.0f);
    EXPECT_EQ(m.GetOOMass(), 0.25f);
    EXPECT_TRUE(m.IsImmobile());
    ExpectVec(m.GetPosition(), {1, 2, 3});
    ExpectVec(m.GetCG(), {0, 0.5f, 0});
    ExpectVec(m.GetInertia(), {2, 3, 4});
    ExpectVec(m.GetLinearVelocity(), {0, -1, 0});
    ExpectVec(m.GetAngularVelocity(), {0, 0, 1});
    ExpectVec(m.GetInertiaScale(), {1, 1, 1});
    EXPECT_EQ(m.GetBreakingForce(), 0.0f);
    EXPECT_EQ(m.GetElasticity(), 0.0f);
}

TEST(CollisionResponse, InertiaIsTurnedIntoWorldAxes)
{
    // Inertia only about body x; the body is turned a quarter about y, so its x axis lies along
    // world -z and only spins about world z are possible.
    physicstest::FakeEntity e(1, kZero, {0, 0, 0});
    e.principal = {1, 0, 0};
    e.linear = {0, -1, 0};
    e.SetOrientation({0, 0.70710677f, 0, 0.70710677f});
    Moment m(&e);
    ASSERT_TRUE(m.React(Ground({0, 0, 1}), 2));
    // r = (0, 0, 1), j = (0, j, 0): r x j = (-j, 0, 0), world x = body z: no inertia, no spin.
    ExpectVec(m.GetAngularVelocity(), kZero);
    Moment k(&e);
    ASSERT_TRUE(k.React(Ground({1, 0, 0}), 2));
    // r = (1, 0, 0): r x j = (0, 0, j) along world z = body -x, which has inertia 1.
    EXPECT_GT(k.GetAngularVelocity().z, 0.0f);
    EXPECT_NEAR(k.GetAngularVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(k.GetAngularVelocity().y, 0.0f, 1e-6f);
}

TEST(CollisionResponse, PrincipalMomentsInvertAboveAMillionth)
{
    // One pass of half the impulse 1 at arm (1, 0, 0): a spin change of 0.5 times the inverse
    // moment about z, or times the moment itself at or below 1e-6.
    struct Case
    {
        float moment;
        float spin;
    };
    for (const Case &c : {Case{0.00002f, 0.5f / 0.00002f}, Case{0.0000005f, 0.5f * 0.0000005f}})
    {
        SCOPED_TRACE(c.moment);
        Moment m = Body(1, {0, -1, 0}, {1, 1, c.moment});
        ASSERT_TRUE(m.React(Ground({1, 0, 0}), 2));
        EXPECT_FLOAT_EQ(m.GetAngularVelocity().z, c.spin);
    }
}

TEST(CollisionResponse, JointCancelsThePinVelocity)
{
    Moment still = Body(1, kZero, {1, 1, 1});
    Joint pin;
    pin.fulcrum = {0, 1, 0};
    EXPECT_FALSE(still.React(pin, 32));

    Moment moving = Body(1, {1, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(moving.React(pin, 32));
    // The pin point's velocity is nearly gone; the body swings about the pin.
    UVector3 w = moving.GetAngularVelocity();
    UVector3 armVel;
    VU0_v3crossprod(w, UVector3(0, 1, 0), armVel);
    EXPECT_NEAR(moving.GetLinearVelocity().x + armVel.x, 0.0f, 1e-3f);
    EXPECT_GT(w.z, 0.0f);
}

TEST(CollisionResponse, TwoBodyJointCancelsRelativePinVelocity)
{
    Joint pin;
    pin.fulcrum = {0.5f, 0, 0};
    Moment a = Body(1, {0, 1, 0}, {1, 1, 1});
    Moment b(Matrix4::kIdentity, 1, {1, 1, 1}, kZero, kZero, kZero, {1, 0, 0});
    Moment same = Body(1, {0, 1, 0});
    Moment alsoSame = Body(1, {0, 1, 0});
    EXPECT_FALSE(same.React(alsoSame, pin, 32)); // no relative motion at the pin

    ASSERT_TRUE(a.React(b, pin, 32));
    UVector3 ua;
    UVector3 ub;
    VU0_v3crossprod(a.GetAngularVelocity(), UVector3(0.5f, 0, 0), ua);
    VU0_v3crossprod(b.GetAngularVelocity(), UVector3(-0.5f, 0, 0), ub);
    ua += a.GetLinearVelocity();
    ub += b.GetLinearVelocity();
    EXPECT_NEAR(ua.y, ub.y, 1e-3f);
    EXPECT_NEAR(a.GetLinearVelocity().y + b.GetLinearVelocity().y, 1.0f, 1e-5f); // momentum kept

    // An immobile side takes nothing.
    Moment c = Body(1, {0, 1, 0}, {1, 1, 1});
    Moment wall(Matrix4::kIdentity, 1, {1, 1, 1}, kZero, kZero, kZero, {1, 0, 0});
    wall.MakeImmobile(true, 0);
    ASSERT_TRUE(c.React(wall, pin, 32));
    ExpectVec(wall.GetLinearVelocity(), kZero);
    ExpectVec(wall.GetAngularVelocity(), kZero);
}

} // namespace collision_response_test
