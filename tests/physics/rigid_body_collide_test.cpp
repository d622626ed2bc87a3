/*
 * Sets up small hand-placed scenes of rigid bodies and simple rigid bodies and checks who touched
 * whom, how far they were pushed apart and what flags or records resulted. Scenes come mostly from
 * the fixture's Sphere and Simple helpers; a test then steps them with the static Update of the
 * class concerned, or calls Separate, Resort or Sweep directly, and reads the bodies back. Bodies
 * are counted and stepped class-wide, so those made earlier in a test still take part in later
 * steps. That is why scenes within one test are spaced metres apart.
 */
#include "physics/rb_grid.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "rigid_body_fixture.h"
#include "rigid_body_world_fixture.h"
#include "sim/sim.h"
#include "sim/sim_surface.h"

#include <gtest/gtest.h>

namespace rigid_body_collide_test
{

namespace
{
using rbtest::BodyStart;

constexpr unsigned int kVsObjects = RigidBody::kPrim_VsObjects;

// An owner that is the player's.
class PlayerObject : public testsupport::TestPhysicsObject
{
  public:
    // Uses the same instance and zero argument as the ordinary owner in Simple, so the two owners
    // differ in nothing but IsPlayer.
    explicit PlayerObject(SimableType type)
        : testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "still"), 0, type)
    {
    }
    // Changes the trigger flags of a human body: the last term is 4 for the player and 8 for
    // others.
    bool IsPlayer() const override { return true; }
};

// GoogleTest builds a new fixture object for each test, so world and its specs start fresh every
// time, while the static body counts carry over and have to return to zero.
class RigidBodyCollideTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before Init and keeps the test body from running.
        ASSERT_TRUE(world.sim.IsLoaded());
        world.sim.Init();
    }
    void TearDown() override
    {
        // Most tests leave their bodies for Shutdown to remove, so the counts below can be checked
        // only after it. One leftover body of either class fails the test.
        world.sim.Shutdown();
        EXPECT_EQ(RigidBody::mCount, 0u);
        EXPECT_EQ(SimpleRigidBody::mCount, 0u);
    }

    // Makes a body with one sphere primitive at its centre. The radius goes in twice: as the
    // dimension, which gives the body's reach, and as the size of the primitive itself. The owner
    // string must be one of the names world was built with.
    RigidBody *Sphere(const UMath::Vector3 &position, float radius, const char *owner = "still")
    {
        BodyStart start;
        start.position = position;
        start.dimension = {radius, radius, radius};
        RigidBody *body = world.Make(owner, start);
        EXPECT_NE(body, nullptr);
        body->AddCollisionSphere(radius, {0.0f, 0.0f, 0.0f}, SimSurface::kNull, kVsObjects, UCrc32("s"));
        return body;
    }

    // Makes a new owner and loads the simple body onto it as a behavior, with identity
    // orientation, no spin and mass 1. Flags are left alone, so a test that wants motion or box
    // tests has to switch them on with ModifyFlags.
    SimpleRigidBody *Simple(const UMath::Vector3 &position, const UMath::Vector3 &velocity, float radius,
                            SimableType type = SIMABLE_SMACKABLE, bool player = false)
    {
        auto *object =
            player ? new PlayerObject(type)
                   : new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "still"), 0, type);
        const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
        RBSimpleParams params(position, velocity, zero, UMath::Matrix4::kIdentity, radius, 1.0f);
        // The hashed class name picks the behavior that gets built, so the static_cast below is
        // valid only while this string names SimpleRigidBody.
        Behavior *behavior = object->LoadBehavior(rbtest::RigidBodyMechanic(), UCrc32("SimpleRigidBody"), params);
        EXPECT_NE(behavior, nullptr);
        return static_cast<SimpleRigidBody *>(behavior);
    }

    // The last Friction pair is static, then kinetic. "grippy" and "capped" share the static 0.1
    // and differ only in the kinetic value, 0.8 against 0.1, which is what the friction test
    // compares.
    rbtest::RigidBodyWorld world{
        {rbtest::Specs("default"), rbtest::Specs("still"), rbtest::Specs("immobile").Immobile(),
         rbtest::Specs("grippy").Friction({}, {}, {0.1f, 0.8f}),
         rbtest::Specs("capped").Friction({}, {}, {0.1f, 0.1f})},
        {{"still", "still"}, {"immobile", "immobile"}, {"grippy", "grippy"}, {"capped", "capped"}}};
};

TEST_F(RigidBodyCollideTest, OnlyNearBodiesArePairedAndSeparated)
{
    // 10 m apart with reach 1 each: never paired; 1.5 m apart: paired and pushed apart equally.
    RigidBody *far1 = Sphere({0.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody *far2 = Sphere({10.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody *near1 = Sphere({100.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody *near2 = Sphere({101.5f, 0.0f, 0.0f}, 1.0f);
    RigidBody::Update(1.0f / 60.0f);
    EXPECT_FALSE(far1->HasHadObjectCollision());
    EXPECT_FALSE(far2->HasHadObjectCollision());
    EXPECT_TRUE(near1->HasHadObjectCollision());
    EXPECT_TRUE(near2->HasHadObjectCollision());
    const float gap = near2->GetPosition().x - near1->GetPosition().x;
    EXPECT_GE(gap, 2.0f - 1e-4f); // every touching pair of primitives is resolved
    // The sum stays at 100 + 101.5 only if both bodies moved the same distance in opposite
    // directions, so this checks the equal shares whatever the final gap is.
    EXPECT_NEAR(near1->GetPosition().x + near2->GetPosition().x, 201.5f, 1e-4f);
}

TEST_F(RigidBodyCollideTest, SmallReachesStillReachThePrimitiveTest)
{
    // A sphere's reach is the length of its dimension (r, r, r): 0.43 each here, 0.4 m apart, so
    // the pair is well inside the 1-m floor and the spheres meet. No primitive lies past its
    // body's reach, so the floor itself decides no collision: it only lets near pairs through.
    RigidBody *a = Sphere({0.0f, 0.0f, 0.0f}, 0.25f);
    // The radii add up to 0.5 against a distance of 0.4, an overlap of 0.1 m.
    RigidBody *b = Sphere({0.4f, 0.0f, 0.0f}, 0.25f);
    RigidBody::Update(1.0f / 60.0f);
    EXPECT_TRUE(a->HasHadObjectCollision());
    EXPECT_TRUE(b->HasHadObjectCollision());
}

TEST_F(RigidBodyCollideTest, KineticFrictionBetweenBodiesIsCappedAtTheStatic)
{
    // A body sliding along another as it hits it: a kinetic coefficient above the static one
    // grips no harder than the static one.
    std::vector<float> slide;
    float z = 0.0f;
    for (const char *owner : {"grippy", "capped"})
    {
        SCOPED_TRACE(owner);
        RigidBody *a = Sphere({0.0f, 0.0f, z}, 1.0f, owner);
        Sphere({1.5f, 0.0f, z}, 1.0f, owner);
        // The first pair stays in the world, so the next one is placed 20 m away where the two
        // can't meet.
        z += 20.0f;
        // The 2 m/s along x drives the hit and the 3 m/s along z is the slide. The centres differ
        // only in x, so the loss in z is what shows the friction.
        a->SetLinearVelocity({2.0f, 0.0f, 3.0f});
        RigidBody::Update(1.0f / 60.0f);
        slide.push_back(a->GetLinearVelocity().z);
    }
    // Guards the comparison below: with no friction at all both slides would stay at 3 and be
    // equal for the wrong reason.
    EXPECT_LT(slide[1], 3.0f - 0.01f);
    EXPECT_FLOAT_EQ(slide[0], slide[1]);
}

TEST_F(RigidBodyCollideTest, TwoImmobileCollisionBodiesDoNothing)
{
    RigidBody *a = Sphere({0.0f, 0.0f, 0.0f}, 1.0f, "immobile");
    RigidBody *b = Sphere({1.5f, 0.0f, 0.0f}, 1.0f, "immobile");
    RigidBody::Update(1.0f / 60.0f);
    // Compared exactly, since the spheres overlap by 0.5 m and even a tiny push would be an error.
    EXPECT_EQ(a->GetPosition().x, 0.0f);
    EXPECT_EQ(b->GetPosition().x, 1.5f);
}

TEST_F(RigidBodyCollideTest, AnimatingBodiesNeverMeetEachOther)
{
    RigidBody *a = Sphere({0.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody *b = Sphere({1.5f, 0.0f, 0.0f}, 1.0f);
    a->SetAnimating(true);
    b->SetAnimating(true);
    RigidBody::Update(1.0f / 60.0f);
    EXPECT_FALSE(a->HasHadObjectCollision());
    // The first step left the pair unseparated, so they still overlap. Clearing one flag is enough
    // for a hit, even though the other body is still animating.
    b->SetAnimating(false);
    RigidBody::Update(1.0f / 60.0f);
    EXPECT_TRUE(a->HasHadObjectCollision());
}

// Calls Separate directly, with normal and depth supplied by the test, so the bodies can stand 50
// m apart and no collision test interferes.
TEST_F(RigidBodyCollideTest, SeparationShares)
{
    struct Case
    {
        const char *name;
        bool immobileA, immobileB;
        // The normal is +x, the direction in which a is pushed, so a negative va means a is moving
        // into b.
        float va, vb; // along the normal
        // Fractions of the 0.2 m depth: a moves along the normal and b against it. Equal shares
        // put a at 0.1 and b at 49.9.
        float shareA, shareB;
    };
    const Case cases[] = {
        {"equal masses", false, false, 0.0f, 0.0f, 0.5f, 0.5f},
        {"b immobile", false, true, 0.0f, 0.0f, 1.0f, 0.0f},
        {"a immobile", true, false, 0.0f, 0.0f, 0.0f, 1.0f},
        {"props, a approaching", false, false, -2.0f, 0.0f, 1.0f, 0.0f},
    };
    RigidBody *a = Sphere({0.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody *b = Sphere({50.0f, 0.0f, 0.0f}, 1.0f);
    const UMath::Vector3 n = {1.0f, 0.0f, 0.0f};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Separate moves the bodies and its result depends on their velocities, so both are reset
        // for every case.
        a->SetPosition({0.0f, 0.0f, 0.0f});
        b->SetPosition({50.0f, 0.0f, 0.0f});
        a->SetLinearVelocity({c.va, 0.0f, 0.0f});
        b->SetLinearVelocity({c.vb, 0.0f, 0.0f});
        UMath::Vector3 point = {0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(RigidBody::Separate(*a, c.immobileA, *b, c.immobileB, n, point, 0.2f, true));
        EXPECT_NEAR(a->GetPosition().x, c.shareA * 0.2f, 1e-6f);
        EXPECT_NEAR(b->GetPosition().x, 50.0f - c.shareB * 0.2f, 1e-6f);
    }
    UMath::Vector3 point = {0.0f, 0.0f, 0.0f};
    // Cars share by mass however they approach, the lighter moving more; the contact point moves
    // with the first when it penetrates the second.
    BodyStart car;
    car.type = SIMABLE_VEHICLE;
    car.position = {100.0f, 0.0f, 0.0f};
    // Masses 3 and 1 give the first car 1/4 of the depth and the second 3/4: 0.05 m and 0.15 m of
    // the 0.2.
    car.mass = 3.0f;
    RigidBody *carA = world.Make("still", car);
    car.position = {150.0f, 0.0f, 0.0f};
    car.mass = 1.0f;
    RigidBody *carB = world.Make("still", car);
    ASSERT_NE(carA, nullptr);
    ASSERT_NE(carB, nullptr);
    // The same approach speed made the prop above take the whole depth. Here it must not change
    // the split by mass.
    carA->SetLinearVelocity({-2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RigidBody::Separate(*carA, false, *carB, false, n, point, 0.2f, true));
    EXPECT_NEAR(carA->GetPosition().x, 100.05f, 1e-5f);
    EXPECT_NEAR(carB->GetPosition().x, 149.85f, 1e-5f);
    EXPECT_NEAR(point.x, 0.05f, 1e-6f);
    point = {0.0f, 0.0f, 0.0f};
    // With the last argument false the contact point follows the second car instead, by -0.15. The
    // cars move again too, but only the point is checked.
    ASSERT_TRUE(RigidBody::Separate(*carA, false, *carB, false, n, point, 0.2f, false));
    EXPECT_NEAR(point.x, -0.15f, 1e-6f);
    point = {0.0f, 0.0f, 0.0f};
    // Separate refuses in two cases: neither body may move, or the depth is too small to act on.
    EXPECT_FALSE(RigidBody::Separate(*a, true, *b, true, n, point, 0.2f, true));
    EXPECT_FALSE(RigidBody::Separate(*a, false, *b, false, n, point, 0.000001f, true));
}

TEST_F(RigidBodyCollideTest, SweepTiesGoToZ)
{
    // Without bodies straddling, the sweep runs along z and tests x; the pair is found either way.
    RigidBody *a = Sphere({0.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody *b = Sphere({0.0f, 0.0f, 1.5f}, 1.0f);
    int pairs = 0;
    // Update isn't called before this direct Sweep, so the test sorts the grid itself first.
    RBGrid::Resort();
    RBGrid::Sweep(0, 0, [&pairs](RigidBody &, RigidBody &) { ++pairs; });
    // Exactly one: the pair is reported once, not once from each side.
    EXPECT_EQ(pairs, 1);
    RigidBody::Update(1.0f / 60.0f);
    EXPECT_TRUE(a->HasHadObjectCollision());
    EXPECT_GE(b->GetPosition().z - a->GetPosition().z, 2.0f - 1e-4f);
}

TEST_F(RigidBodyCollideTest, SimpleBodyWithoutFlagsStaysButIsTested)
{
    // At 10 m/s for 0.1 s it would travel 1 m if LinearMotion were set.
    SimpleRigidBody *s = Simple({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 0.1f);
    SimpleRigidBody *t = Simple({0.45f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.1f);
    SimpleRigidBody::Update(0.1f, nullptr);
    EXPECT_EQ(s->GetPosition().x, 0.0f);
    // In a collision map the simple bodies start at bit 64, while rigid bodies use their index
    // directly. The 0.1 radii count as 0.25 each, so a distance of 0.45 is within their joint
    // reach of 0.5.
    EXPECT_TRUE(s->GetCollisionMap()->Get(64 + t->GetIndex()));
    EXPECT_TRUE(t->GetCollisionMap()->Get(64 + s->GetIndex()));
    // Moved 0.5 apart: no longer overlapping, the bits are gone after the next step.
    t->SetPosition({0.5f, 0.0f, 0.0f});
    SimpleRigidBody::Update(0.1f, nullptr);
    EXPECT_TRUE(s->GetCollisionMap()->IsEmpty());
    EXPECT_TRUE(t->GetCollisionMap()->IsEmpty());
}

TEST_F(RigidBodyCollideTest, SimpleBodyBoxesStretchAlongTheirZByTheirSpeed)
{
    // Half a metre apart on z and within reach: at rest the boxes are flat and miss; at 2 m/s
    // the first reaches a metre along its z.
    float x = 0.0f;
    for (float speed : {0.0f, 2.0f})
    {
        SCOPED_TRACE(speed);
        SimpleRigidBody *s = Simple({x, 0.0f, 0.0f}, {0.0f, 0.0f, speed}, 0.5f);
        SimpleRigidBody *t = Simple({x, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 0.5f);
        x += 10.0f;
        // ModifyFlags takes the flags to clear, then the flags to set. Without this one the radii
        // alone, 0.5 + 0.5 against 0.5 m, would mark the pair at either speed.
        s->ModifyFlags(0, SimpleRigidBody::OBBCollideWith_SRB);
        t->ModifyFlags(0, SimpleRigidBody::OBBCollideWith_SRB);
        SimpleRigidBody::Update(0.1f, nullptr);
        EXPECT_EQ(s->GetCollisionMap()->Get(64 + t->GetIndex()), speed > 0.0f);
        EXPECT_EQ(t->GetCollisionMap()->Get(64 + s->GetIndex()), speed > 0.0f);
    }
}

TEST_F(RigidBodyCollideTest, SimpleBodyBasicPhysicsAndLinearMotion)
{
    SimpleRigidBody *s = Simple({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 0.5f);
    s->ModifyFlags(0, SimpleRigidBody::ApplyBasicPhysics | SimpleRigidBody::LinearMotion);
    const float dt = 1.0f / 60.0f;
    s->SetAngularVelocity({1.0f, 0.0f, 0.0f});
    SimpleRigidBody::Update(dt, nullptr);
    // Damping comes before the move: 10 drops to 9.9 and that speed is used for the step. Moving
    // first would give 10 * dt.
    EXPECT_FLOAT_EQ(s->GetPosition().x, 9.9f * dt);
    EXPECT_FLOAT_EQ(s->GetAngularVelocity().x, 0.98f); // spins lose more than they slide
}

TEST_F(RigidBodyCollideTest, SimpleBodyTakesForcesOnlyWithLinearMotion)
{
    SimpleRigidBody *s = Simple({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.5f);
    s->ResolveForce({6.0f, 0.0f, 0.0f});
    // No LinearMotion yet, so the force is dropped, not stored for later.
    EXPECT_EQ(s->GetLinearVelocity().x, 1.0f);
    s->ModifyFlags(0, SimpleRigidBody::LinearMotion);
    s->ResolveForce({6.0f, 0.0f, 0.0f}); // mass 1: F / m for one simulation step
    EXPECT_FLOAT_EQ(s->GetLinearVelocity().x, 1.0f + 6.0f * Sim::GetTimeStep());
    // With a zero time step the check above would pass even if the force were ignored.
    EXPECT_GT(Sim::GetTimeStep(), 0.0f);
}

TEST_F(RigidBodyCollideTest, SimpleBodySameTypeSkipAndTriggerFlags)
{
    SimpleRigidBody *s = Simple({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f);
    SimpleRigidBody *t = Simple({0.2f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f);
    // Set on s alone. Both bodies have the default type and overlap well within reach, so only
    // this flag keeps the bit out of s's map.
    s->ModifyFlags(0, SimpleRigidBody::SkipSameTypeCollisions);
    SimpleRigidBody::Update(0.1f, nullptr);
    EXPECT_FALSE(s->GetCollisionMap()->Get(64 + t->GetIndex()));

    EXPECT_EQ(s->GetTriggerFlags(), 0u);
    SimpleRigidBody *explosion = Simple({9.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, SIMABLE_EXPLOSION);
    SimpleRigidBody *human = Simple({19.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, SIMABLE_HUMAN);
    explosion->ModifyFlags(0, SimpleRigidBody::CanHitTriggers);
    human->ModifyFlags(0, SimpleRigidBody::CanHitTriggers);
    EXPECT_EQ(explosion->GetTriggerFlags(), 64u + 16u);
    EXPECT_EQ(human->GetTriggerFlags(), 64u + 65536u + 8u); // not the player
    SimpleRigidBody *player = Simple({29.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f, SIMABLE_HUMAN, true);
    player->ModifyFlags(0, SimpleRigidBody::CanHitTriggers);
    EXPECT_EQ(player->GetTriggerFlags(), 64u + 65536u + 4u);
    // The trigger flags follow the current body flags, so clearing this one brings them back to
    // zero.
    player->ModifyFlags(SimpleRigidBody::CanHitTriggers, 0);
    EXPECT_EQ(player->GetTriggerFlags(), 0u);
}

TEST_F(RigidBodyCollideTest, SimpleBodyMarksNearbyRigidBodies)
{
    RigidBody *body = Sphere({0.0f, 0.0f, 0.0f}, 1.0f);
    // Replaces the reach that came from the dimension, about 1.73 for (1, 1, 1), which would have
    // taken in the edge body at 1.25.
    body->SetRadius(1.0f);
    SimpleRigidBody *s = Simple({1.1f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.1f);
    // Its radius counts as 0.25: exactly that far beyond the body's reach is out of it.
    SimpleRigidBody *edge = Simple({-1.25f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.1f);
    SimpleRigidBody::Update(0.1f, nullptr);
    // 1.1 is less than 1 + 0.25, so s is marked; edge sits at exactly 1.25 and is not.
    EXPECT_TRUE(s->GetCollisionMap()->Get(body->GetIndex()));
    EXPECT_FALSE(edge->GetCollisionMap()->Get(body->GetIndex()));
    EXPECT_EQ(SimCollisionMap::GetOrderedBody(static_cast<int>(body->GetIndex())), static_cast<IRigidBody *>(body));
    // The rigid body moves off: its bit is gone after the next step.
    body->SetPosition({5.0f, 0.0f, 0.0f});
    SimpleRigidBody::Update(0.1f, nullptr);
    EXPECT_TRUE(s->GetCollisionMap()->IsEmpty());
    EXPECT_EQ(SimpleRigidBody::Get(s->GetIndex()), static_cast<IRigidBody *>(s));
    EXPECT_EQ(SimpleRigidBody::Get(96), nullptr);
}

TEST_F(RigidBodyCollideTest, AnAttachedBodyBreaksFreeAfterItsRecordIsQueued)
{
    struct Case
    {
        const char *name;
        float detachForce;
        bool breaks;
    } cases[] = {{"hit harder than its hold", 0.5f, true}, {"hit more gently", 1000000.0f, false}};
    EventManager::Init();
    float z = 0.0f;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the body whose owner keeps a pointer to it, and still in scope when held
        // is released at the end of the loop. A new one per case also keeps the count of heard
        // messages at zero to start with.
        rbtest::StimulusLog sequencer;
        BodyStart start;
        // The spheres, of radius 1 each, overlap by 0.1 m from the start, so the first step
        // already has a contact.
        start.position = {1.9f, 0.0f, z};
        RigidBody *held = rbtest::RigidBodyWorld::MakeOn(
            new rbtest::SequencedObject(testsupport::PhysicsInstance("pvehicle", "still"), &sequencer), start);
        ASSERT_NE(held, nullptr);
        held->AddCollisionSphere(1.0f, {0.0f, 0.0f, 0.0f}, SimSurface::kNull, kVsObjects, UCrc32("s"));
        held->AttachedToWorld(true, c.detachForce);
        RigidBody *hitter = Sphere({0.0f, 0.0f, z}, 1.0f);
        hitter->SetLinearVelocity({3.0f, 0.0f, 0.0f});
        z += 10.0f;
        rbtest::RecordLog log;
        // Has to come before Update, which is what produces the records.
        log.Listen(held);
        RigidBody::Update(1.0f / 60.0f);
        EXPECT_EQ(held->IsAttachedToWorld(), !c.breaks);
        // Told of the detach while the collision record was still waiting in the queue.
        ASSERT_EQ(sequencer.heard.size(), c.breaks ? 1u : 0u);
        if (c.breaks)
        {
            EXPECT_TRUE(sequencer.heard[0].eventsQueued);
        }
        // Delivers the queued records to the log, so log.records can be read only from here on.
        rbtest::RecordLog::Drain();
        // Every pair of touching primitives reports; the first reaction is the one that broke it.
        ASSERT_FALSE(log.records.empty());
        for (size_t k = 0; k < log.records.size(); ++k)
        {
            SCOPED_TRACE(k);
            const Sim::Collision::Info &r = log.records[k];
            // The held body may be on either side of a record, so its handle decides which side's
            // flags are checked.
            const bool heldIsA = r.objA == held->Behavior::GetOwner()->GetInstanceHandle();
            EXPECT_EQ(heldIsA ? r.objB : r.objA, hitter->Behavior::GetOwner()->GetInstanceHandle());
            const uint32_t detached =
                heldIsA ? Sim::Collision::Info::kObjADetached : Sim::Collision::Info::kObjBDetached;
            const uint32_t immobile =
                heldIsA ? Sim::Collision::Info::kObjAImmobile : Sim::Collision::Info::kObjBImmobile;
            // Only the first record carries the detach; later contacts of the same step find the
            // body already free.
            EXPECT_EQ((r.flags & detached) != 0, c.breaks && k == 0);
            // A body that breaks free is not reported as immobile, not even in the record of the
            // hit that freed it.
            EXPECT_EQ((r.flags & immobile) != 0, !c.breaks);
            EXPECT_EQ(r.Type(), Sim::Collision::Info::OBJECT);
        }
        // Only a body that broke free moved.
        EXPECT_EQ(held->GetLinearVelocity().x > 0.0f, c.breaks);
        // Both bodies go before the next case, and before the sequencer and log of this one leave
        // scope.
        world.Release(held);
        world.Release(hitter);
    }
}
} // namespace

} // namespace rigid_body_collide_test
