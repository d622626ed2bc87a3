/*
 * Checks the life and motion of rigid bodies: slots and creation, start state, integration,
 * forces, sleep, drag, attachment to the world and joints. Each test makes bodies on named owners
 * from the shared fixture, sets motion or applies forces, and runs RigidBody::Update, which steps
 * every live body. Many expected values depend on the order within a step: stored forces change
 * the velocity, the velocity moves the body, and gravity or drag is then stored for the next step.
 * The body list and count are static, so every test has to end with no body left.
 */
#include "physics/rigid_body.h"

#include "physics/articulation.h"
#include "physics/rigid_body_fixture.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using rbtest::BodyStart;
using rbtest::SequencedObject;
using rbtest::StimulusLog;

namespace
{
constexpr float kDt = 1.0f / 60.0f;

// Compares bits and not values, so even a change from 0.0f to -0.0f is caught.
bool SameBits(const UMath::Vector4 &a, const UMath::Vector4 &b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The stored centre is relative to the body. The conversion works in place, and its true argument
// adds the body's position to the rotated vector.
UMath::Vector3 WorldCG(const RigidBody &body)
{
    UMath::Vector3 c = body.GetCenterOfGravity();
    body.ConvertLocalToWorld(c, true);
    return c;
}

class RigidBodyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.sim.IsLoaded());
        world.sim.Init();
    }
    void TearDown() override
    {
        world.sim.Shutdown();
        // Shutdown destroys bodies a test left behind. The count is static, so a leftover would
        // take a slot from the next test.
        EXPECT_EQ(RigidBody::mCount, 0u);
    }

    // Uses an owner without gravity or drag by default, so nothing but the test's own forces acts
    // on the body.
    RigidBody *Make(const char *owner = "still", const BodyStart &start = BodyStart())
    {
        RigidBody *body = world.Make(owner, start);
        EXPECT_NE(body, nullptr);
        return body;
    }

    // "default" has no owner named after it: it is reached through "missing", whose reference
    // leads nowhere, and "none", which has no reference.
    rbtest::RigidBodyWorld world{
        {
            rbtest::Specs("default").Gravity(-9.81f),
            rbtest::Specs("still"),
            rbtest::Specs("fall").Gravity(-10.0f),
            rbtest::Specs("offcg").CG({1.0f, 0.5f, 0.0f, 0.0f}),
            rbtest::Specs("drag").Drag({1.0f, 2.0f, 3.0f, 0.0f}, {0.5f, 1.0f, 2.0f, 0.0f}),
            rbtest::Specs("lightdrag").Drag({0.1f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.1f, 0.0f}),
            rbtest::Specs("immobile").Immobile(),
        },
        {{"still", "still"},
         {"fall", "fall"},
         {"offcg", "offcg"},
         {"drag", "drag"},
         {"lightdrag", "lightdrag"},
         {"immobile", "immobile"},
         {"missing", "nosuchspecs"},
         {"none", ""}},
    };
};
} // namespace

// Fixes the size and key offsets of the state block, so that a reordered or resized field fails
// here. The matrix at 112 takes 64 bytes and ends the block at 176.
TEST(RigidBodyVolatile, KeepsTheConsoleLayout)
{
    EXPECT_EQ(sizeof(RigidBody::Volatile), 176u);
    EXPECT_EQ(offsetof(RigidBody::Volatile, position), 16u);
    EXPECT_EQ(offsetof(RigidBody::Volatile, linearVel), 32u);
    EXPECT_EQ(offsetof(RigidBody::Volatile, torque), 92u);
    EXPECT_EQ(offsetof(RigidBody::Volatile, bodyMatrix), 112u);
}

TEST_F(RigidBodyTest, SlotsAreTheLowestFreeAndReusedAfterADestroy)
{
    RigidBody *a = Make();
    RigidBody *b = Make();
    EXPECT_EQ(a->GetIndex(), 0u);
    EXPECT_EQ(b->GetIndex(), 1u);
    EXPECT_EQ(RigidBody::mCount, 2u);
    EXPECT_EQ(RigidBody::Get(0), static_cast<IRigidBody *>(a));
    EXPECT_EQ(RigidBody::Get(1), static_cast<IRigidBody *>(b));
    // A free slot gives null, and so does 64, the first index past the last slot.
    EXPECT_EQ(RigidBody::Get(2), nullptr);
    EXPECT_EQ(RigidBody::Get(64), nullptr);

    // Release destroys the body at once, so the slot and the count can be checked without running
    // a step.
    rbtest::RigidBodyWorld::Release(a);
    EXPECT_EQ(RigidBody::mCount, 1u);
    EXPECT_EQ(RigidBody::Get(0), nullptr);
    // Takes slot 0 again although slot 1 is in use. Slot order and step order therefore differ: c
    // has the lower index but steps after b.
    RigidBody *c = Make();
    EXPECT_EQ(c->GetIndex(), 0u);
    EXPECT_EQ(RigidBody::Get(0), static_cast<IRigidBody *>(c));
    // Bodies step in creation order.
    EXPECT_EQ(RigidBody::TheRigidBodies.GetHead(), b);
    EXPECT_EQ(RigidBody::TheRigidBodies.GetTail(), c);
}

TEST_F(RigidBodyTest, SixtyFifthBodyIsRefused)
{
    for (unsigned int i = 0; i < RigidBody::kMaxBodies; ++i)
        ASSERT_NE(Make(), nullptr);
    // Calls the world directly, since the test's own Make would report the expected null as a
    // failure.
    EXPECT_EQ(world.Make("still", BodyStart()), nullptr);
    EXPECT_EQ(RigidBody::mCount, RigidBody::kMaxBodies);
}

// A record of another kind, simple or empty, gives no body and takes no slot. The refusals leave
// the owner alive, so the test kills it itself.
TEST_F(RigidBodyTest, OnlyABaseComplexRecordMakesABody)
{
    auto *owner = new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "still"));
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    RBSimpleParams simple(zero, zero, zero, UMath::Matrix4::kIdentity, 1.0f, 1.0f);
    EXPECT_EQ(owner->LoadBehavior(rbtest::RigidBodyMechanic(), UCrc32("RigidBody"), simple), nullptr);
    EXPECT_EQ(owner->LoadBehavior(rbtest::RigidBodyMechanic(), UCrc32("RigidBody"), Sim::Param()), nullptr);
    EXPECT_EQ(RigidBody::mCount, 0u);
    EXPECT_EQ(owner->GetRigidBody(), nullptr);
    owner->Kill();
}

// Loading the behaviour makes the body reachable through its owner, both as the rigid body and
// through the interfaces it implements.
TEST_F(RigidBodyTest, BodyIsPublishedOnItsOwner)
{
    RigidBody *body = Make();
    ISimable *owner = body->GetOwner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetRigidBody(), static_cast<IRigidBody *>(body));
    ICollisionBody *collision = nullptr;
    IDynamicsEntity *entity = nullptr;
    CollisionGeometry::IBoundable *boundable = nullptr;
    ASSERT_TRUE(owner->QueryInterface(&collision));
    ASSERT_TRUE(owner->QueryInterface(&entity));
    ASSERT_TRUE(owner->QueryInterface(&boundable));
    EXPECT_EQ(collision, static_cast<ICollisionBody *>(body));
    // The two pointers have different static types, so both are converted to a common base before
    // they are compared.
    EXPECT_EQ(static_cast<Dynamics::IEntity *>(entity), static_cast<Dynamics::IEntity *>(body));
    EXPECT_FALSE(body->IsSimple());
    EXPECT_EQ(body->GetSimableType(), SIMABLE_SMACKABLE);
}

// Covers values copied from the record as well as derived ones. Mass 4 gives the inverse 0.25, and
// half extents (3, 4, 0) give the radius 5.
TEST_F(RigidBodyTest, ConstructionSetsTheStartState)
{
    BodyStart start;
    start.position = {1.0f, 2.0f, 3.0f};
    start.velocity = {4.0f, 5.0f, 6.0f};
    start.angularVelocity = {0.5f, 0.0f, 0.0f};
    start.mass = 4.0f;
    start.moment = {1.0f, 2.0f, 3.0f};
    start.dimension = {3.0f, 4.0f, 0.0f};
    start.type = SIMABLE_VEHICLE;
    RigidBody *body = Make("offcg", start);
    const RigidBody::Volatile &s = body->GetState();

    EXPECT_EQ(s.state, RigidBody::Awake);
    EXPECT_EQ(s.position.y, 2.0f);
    EXPECT_EQ(s.linearVel.z, 6.0f);
    EXPECT_EQ(s.angularVel.x, 0.5f);
    EXPECT_EQ(s.oom, 0.25f);
    EXPECT_EQ(s.inertiaTensor.z, 3.0f);
    EXPECT_EQ(s.radius, 5.0f);
    // The zero extent was raised to a small minimum, so the box is never quite flat.
    EXPECT_EQ(body->GetDimension().z, 0.001f);
    EXPECT_EQ(body->GetCenterOfGravity().x, 1.0f);
    EXPECT_EQ(body->GetCenterOfGravity().y, 0.5f);
    EXPECT_EQ(body->GetGroundNormal().y, 1.0f);
    EXPECT_TRUE(s.GetStatus(RigidBody::Volatile::Constructed));
    EXPECT_TRUE(s.GetStatus(RigidBody::Volatile::Disturbed)); // a vehicle's body
    EXPECT_FALSE(s.GetStatus(RigidBody::Volatile::HasDrag));
    EXPECT_NE(body->GetWCollider(), nullptr);

    // The same start record on an owner with drag; the drag flags come from the tuning and not
    // from the record.
    RigidBody *prop = Make("drag", start);
    EXPECT_TRUE(prop->GetState().GetStatus(RigidBody::Volatile::HasDrag));
    EXPECT_TRUE(prop->GetState().GetStatus(RigidBody::Volatile::HasAngularDrag));
    // Any drag at all turns it on, however small.
    RigidBody *light = Make("lightdrag", start);
    EXPECT_TRUE(light->GetState().GetStatus(RigidBody::Volatile::HasDrag));
    EXPECT_TRUE(light->GetState().GetStatus(RigidBody::Volatile::HasAngularDrag));
}

// The record asks for motion, but an inactive start overrides it. Both speeds read zero before any
// step has run.
TEST_F(RigidBodyTest, InactiveBodyStartsAsleepWithZeroVelocities)
{
    BodyStart start;
    start.velocity = {4.0f, 5.0f, 6.0f};
    start.angularVelocity = {1.0f, 2.0f, 3.0f};
    start.active = false;
    RigidBody *body = Make("fall", start);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(body->GetSpeed(), 0.0f);
    EXPECT_EQ(body->GetAngularVelocity().z, 0.0f);
}

// A reference to an unknown collection and no reference at all both end at the "default" tuning,
// hence -9.81 twice.
TEST_F(RigidBodyTest, TuningFallsBackToDefault)
{
    EXPECT_EQ(Make("fall")->GetGravity(), -10.0f);
    EXPECT_EQ(Make("missing")->GetGravity(), -9.81f);
    EXPECT_EQ(Make("none")->GetGravity(), -9.81f);
}

// The limits are 300 for linear and 30 for angular velocity, applied per component and in both
// directions. Components within the limit, such as z = 10, are left alone.
TEST_F(RigidBodyTest, IntegrationClampsEachVelocityComponent)
{
    RigidBody *body = Make();
    body->SetLinearVelocity({400.0f, -500.0f, 10.0f});
    body->SetAngularVelocity({-31.0f, 0.0f, 45.0f});
    RigidBody::Update(kDt);
    EXPECT_EQ(body->GetLinearVelocity().x, 300.0f);
    EXPECT_EQ(body->GetLinearVelocity().y, -300.0f);
    EXPECT_EQ(body->GetLinearVelocity().z, 10.0f);
    EXPECT_EQ(body->GetAngularVelocity().x, -30.0f);
    EXPECT_EQ(body->GetAngularVelocity().z, 30.0f);
    // The position moved by the unclamped velocity of this step.
    EXPECT_FLOAT_EQ(body->GetPosition().x, 400.0f * kDt);
}

// Gravity is stored as a force at the end of a step, so the first step leaves the velocity at zero
// and the force at -10. The second turns this into a velocity of -10 / 60, about -0.167, and moves
// the body with that new velocity.
TEST_F(RigidBodyTest, GravityActsFromTheStepAfterItIsAdded)
{
    RigidBody *body = Make("fall");
    RigidBody::Update(kDt);
    EXPECT_EQ(body->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(body->GetForce().y, -10.0f);
    RigidBody::Update(kDt);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, -10.0f * kDt);
    EXPECT_FLOAT_EQ(body->GetPosition().y, -10.0f * kDt * kDt);
}

TEST_F(RigidBodyTest, SleepingBodyGainsNothingUntilAForceWakesIt)
{
    BodyStart start;
    start.active = false;
    RigidBody *body = Make("fall", start);
    // Ten steps would give an awake body a clear fall, so staying at zero shows that gravity skips
    // a sleeping one.
    for (int i = 0; i < 10; ++i)
        RigidBody::Update(kDt);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(body->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(body->GetPosition().y, 0.0f);
    EXPECT_EQ(body->GetTriggerFlags(), 0u);

    // The call itself wakes the body; the force may be zero. It also marks the body as disturbed
    // and brings its trigger flags back.
    body->ResolveForce({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_TRUE(body->GetState().GetStatus(RigidBody::Volatile::Disturbed));
    EXPECT_EQ(body->GetTriggerFlags(), 64u);
    // Two steps are needed, because the first one merely stores the gravity that the second
    // integrates.
    RigidBody::Update(kDt);
    RigidBody::Update(kDt);
    EXPECT_LT(body->GetLinearVelocity().y, 0.0f);
}

// Turning modelling off leaves the trigger flags as they are, while turning triggering off clears
// them. Each switch is undone before the next, so the effects do not mix.
TEST_F(RigidBodyTest, TriggerFlagsFollowStateAndTriggering)
{
    RigidBody *body = Make();
    EXPECT_EQ(body->GetTriggerFlags(), 64u);
    body->DisableModeling();
    EXPECT_FALSE(body->IsModeling());
    EXPECT_EQ(body->GetTriggerFlags(), 64u);
    body->EnableModeling();
    EXPECT_TRUE(body->IsModeling());
    body->DisableTriggering();
    EXPECT_FALSE(body->IsTriggering());
    EXPECT_EQ(body->GetTriggerFlags(), 0u);
    body->EnableTriggering();
    EXPECT_EQ(body->GetTriggerFlags(), 64u);
}

// Forces sent to such a body are dropped and not kept for later. The velocity survives the step,
// but the position does not follow it.
TEST_F(RigidBodyTest, NotModelledBodyKeepsItsVelocityAndIgnoresForces)
{
    RigidBody *body = Make("fall");
    body->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    body->DisableModeling();
    body->ResolveForce({100.0f, 0.0f, 0.0f});
    body->ResolveTorque({0.0f, 100.0f, 0.0f});
    EXPECT_EQ(body->GetForce().x, 0.0f);
    EXPECT_EQ(body->GetTorque().y, 0.0f);
    RigidBody::Update(kDt);
    EXPECT_EQ(body->GetLinearVelocity().x, 1.0f);
    EXPECT_EQ(body->GetPosition().x, 0.0f);
    EXPECT_EQ(body->GetState().state, RigidBody::NotModeling);
}

// With a step of 1 s and unit torque, the angular velocity equals the factor used for each axis.
// Moment 2 gives 0.5, moment 0 gives 0, and the tiny moment is taken as the factor itself.
TEST_F(RigidBodyTest, PrincipalMomentsInvertAboveTheThreshold)
{
    BodyStart start;
    start.moment = {0.0f, 2.0f, 0.0000005f};
    RigidBody *body = Make("still", start);
    body->ResolveTorque({1.0f, 1.0f, 1.0f});
    RigidBody::Update(1.0f);
    EXPECT_EQ(body->GetAngularVelocity().x, 0.0f);
    EXPECT_EQ(body->GetAngularVelocity().y, 0.5f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity().z, 0.0000005f); // used uninverted

    // Just above the threshold the moment is inverted.
    start.moment = {1.0f, 1.0f, 0.00002f};
    RigidBody *slight = Make("still", start);
    // 0.00001 / 0.00002 = 0.5, which can come out only if this moment was inverted.
    slight->ResolveTorque({0.0f, 0.0f, 0.00001f});
    RigidBody::Update(1.0f);
    EXPECT_FLOAT_EQ(slight->GetAngularVelocity().z, 0.5f);
}

// Rebuilding the quaternion from the matrix, or normalising it again, could change its last bits,
// so a body that does not spin must keep it untouched.
TEST_F(RigidBodyTest, ZeroAngularVelocityKeepsTheQuaternionExactly)
{
    BodyStart start;
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    start.matrix.v0 = {c, 0.0f, -s, 0.0f};
    start.matrix.v2 = {s, 0.0f, c, 0.0f};
    start.moment = {1.0f, 4.0f, 2.0f};
    RigidBody *body = Make("still", start);
    // A copy, taken before the step to compare with afterwards.
    const UMath::Vector4 q = body->GetOrientation();
    body->SetInertiaTensor({2.0f, 8.0f, 4.0f});
    // Given without a point, this force adds no torque and the spin stays exactly zero.
    body->ResolveForce({1.0f, 0.0f, 0.0f});
    RigidBody::Update(kDt);
    EXPECT_TRUE(SameBits(body->GetOrientation(), q));
    // The world inverse tensor is rebuilt from the new moments all the same.
    EXPECT_FLOAT_EQ(body->GetInvWorldTensor().v1.y, 1.0f / 8.0f);
}

TEST_F(RigidBodyTest, ASpinTurnsTheBodyAboutItsWorldAxis)
{
    // Yawed a quarter turn (forward along world +x), spinning about world +x: the forward axis
    // stays put and the up axis turns towards +z by the step's angle, slow spins as well.
    for (float spin : {6.0f, 0.5f})
    {
        SCOPED_TRACE(spin);
        BodyStart start;
        // The rows are the body's axes in world space: x points along -z and z along +x, while the
        // up row keeps its identity value.
        start.matrix.v0 = {0.0f, 0.0f, -1.0f, 0.0f};
        start.matrix.v2 = {1.0f, 0.0f, 0.0f, 0.0f};
        start.angularVelocity = {spin, 0.0f, 0.0f};
        RigidBody *body = Make("still", start);
        RigidBody::Update(kDt);
        UMath::Matrix4 m;
        body->GetMatrix4(m);
        // Adding half the spin and normalising turns by twice the arc tangent, slightly less than
        // spin * dt. For 6 this is 2 * atan(0.05) = 0.0999 instead of 0.1.
        const float angle = 2.0f * std::atan(0.5f * spin * kDt); // q += dq / 2, then normalised
        EXPECT_NEAR(m.v2.x, 1.0f, 1e-5f);
        EXPECT_NEAR(m.v2.y, 0.0f, 1e-5f);
        EXPECT_NEAR(m.v2.z, 0.0f, 1e-5f);
        EXPECT_NEAR(m.v1.y, std::cos(angle), 1e-5f);
        EXPECT_NEAR(m.v1.z, std::sin(angle), 1e-6f);
        // Each spin gets a fresh body, so the second one does not start from a turned state.
        rbtest::RigidBodyWorld::Release(body);
    }
}

// A zero or negative mass has no usable inverse and is ignored. A real change scales the moments
// by the ratio of the masses: from 3 to 6 they double, (1, 2, 3) to (2, 4, 6).
TEST_F(RigidBodyTest, SetMassIgnoresNonPositiveAndUnchangedMass)
{
    BodyStart start;
    start.mass = 3.0f;
    start.moment = {1.0f, 2.0f, 3.0f};
    RigidBody *body = Make("still", start);
    for (float mass : {0.0f, -1.0f, 3.0f})
    {
        body->SetMass(mass);
        EXPECT_EQ(body->GetMass(), 3.0f);
        EXPECT_EQ(body->GetOOMass(), 1.0f / 3.0f);
        EXPECT_EQ(body->GetInertiaTensor().y, 2.0f);
    }
    body->SetMass(6.0f);
    EXPECT_EQ(body->GetMass(), 6.0f);
    EXPECT_EQ(body->GetOOMass(), 1.0f / 6.0f);
    EXPECT_EQ(body->GetInertiaTensor().x, 2.0f);
    EXPECT_EQ(body->GetInertiaTensor().y, 4.0f);
    EXPECT_EQ(body->GetInertiaTensor().z, 6.0f);
}

// The origin lies away from the centre of gravity, so turning has to shift the position for the
// centre to stay where it is.
TEST_F(RigidBodyTest, RotationTurnsTheBodyAboutItsCentreOfGravity)
{
    RigidBody *body = Make("offcg");
    body->SetAngularVelocity({0.3f, 2.0f, -0.7f});
    const UMath::Vector3 cg = WorldCG(*body);
    const UMath::Vector3 start = body->GetPosition();
    // Half a second of steps, long enough for drift to add up if the position were not corrected
    // in each step.
    for (int i = 0; i < 30; ++i)
        RigidBody::Update(kDt);
    const UMath::Vector3 after = WorldCG(*body);
    EXPECT_NEAR(after.x, cg.x, 1e-5f);
    EXPECT_NEAR(after.y, cg.y, 1e-5f);
    EXPECT_NEAR(after.z, cg.z, 1e-5f);
    // Guards against a pass without any turning: the origin must really have moved around the
    // centre.
    EXPECT_GT(std::fabs(body->GetPosition().x - start.x) + std::fabs(body->GetPosition().z - start.z), 0.1f);
    const UMath::Vector4 &q = body->GetOrientation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    // bodyMatrix stays a rotation with an empty translation row.
    UMath::Matrix4 m;
    // Gives the rotation alone; the position is read separately.
    body->GetMatrix4(m);
    EXPECT_EQ(m.v3.x, 0.0f);
    EXPECT_EQ(m.v3.w, 1.0f);
    EXPECT_NEAR(m.v0.x * m.v1.x + m.v0.y * m.v1.y + m.v0.z * m.v1.z, 0.0f, 1e-6f);
}

TEST_F(RigidBodyTest, ForcesAtAPointAddTheirTorqueAboutTheCentreOfGravity)
{
    BodyStart start;
    start.position = {10.0f, 0.0f, 0.0f};
    RigidBody *body = Make("offcg", start); // world CG (11, 0.5, 0)
    // The lever runs from the centre (11, 0.5, 0) to the point, which is (1, 0, 0). Its cross
    // product with the force is (0, -2, 0).
    body->ResolveForce({0.0f, 0.0f, 2.0f}, {12.0f, 0.5f, 0.0f});
    EXPECT_EQ(body->GetForce().z, 2.0f);
    EXPECT_EQ(body->GetTorque().y, -2.0f); // (1, 0, 0) x (0, 0, 2)
    // This overload takes a force and a point but stores just the resulting torque, so the force
    // read below is still 2.
    body->ResolveTorque({0.0f, 0.0f, 2.0f}, {11.0f, 1.5f, 0.0f});
    EXPECT_EQ(body->GetTorque().x, 2.0f); // (0, 1, 0) x (0, 0, 2)
    EXPECT_EQ(body->GetForce().z, 2.0f);
    // Adds to both sums in one call, on top of what the earlier calls left there.
    body->Resolve({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f});
    EXPECT_EQ(body->GetForce().x, 1.0f);
    EXPECT_EQ(body->GetTorque().z, 3.0f);

    UMath::Vector3 v;
    body->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    body->SetAngularVelocity({0.0f, 1.0f, 0.0f});
    // The point lies 1 in front of the centre along z, so the spin adds (1, 0, 0) to the body's
    // own velocity and x becomes 2.
    body->GetPointVelocity({11.0f, 0.5f, 1.0f}, v); // (0, 1, 0) x (0, 0, 1) + (1, 0, 0)
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.z, 0.0f);
}

// While attached, the body counts as immobile and gravity leaves it alone.
TEST_F(RigidBodyTest, AForceBreaksTheBodyOffTheWorld)
{
    RigidBody *body = Make("fall");
    body->AttachedToWorld(true, 500.0f);
    EXPECT_TRUE(body->IsAttachedToWorld());
    EXPECT_TRUE(body->IsImmobile());
    EXPECT_EQ(body->GetDetachForce(), 500.0f);
    RigidBody::Update(kDt);
    EXPECT_EQ(body->GetForce().y, 0.0f); // no gravity while attached
    // A zero torque is enough to break it off, although the stored detach force is 500: in this
    // path the call counts, not the size.
    body->ResolveTorque({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(body->IsAttachedToWorld());
    EXPECT_FALSE(body->IsImmobile());
    // This body was never attached; here the answer comes from the tuning's flag.
    EXPECT_TRUE(Make("immobile")->IsImmobile());
}

// The stimulus goes out on the change from attached to free, not on each force.
TEST_F(RigidBodyTest, DetachingTellsTheOwnersEventSequencerOnce)
{
    // Declared before the owner, which keeps a plain pointer to it.
    StimulusLog log;
    auto *owner = new SequencedObject(testsupport::PhysicsInstance("pvehicle", "still"), &log);
    BodyStart start;
    RBComplexParams params(start.position, start.velocity, start.angularVelocity, start.matrix, start.mass,
                           start.moment, start.dimension, true, nullptr, 0);
    auto *body =
        static_cast<RigidBody *>(owner->LoadBehavior(rbtest::RigidBodyMechanic(), UCrc32("RigidBody"), params));
    ASSERT_NE(body, nullptr);

    body->ResolveForce({1.0f, 0.0f, 0.0f}); // not attached: nothing to tell
    EXPECT_TRUE(log.heard.empty());
    body->AttachedToWorld(true, 10.0f);
    body->ResolveForce({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The body is already free after the call above, so this one must not be reported again.
    body->Resolve({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_EQ(log.heard[0].key, 0xC91B90D9u);
    // The record carries the simulation's current time, which has not advanced since the call.
    EXPECT_EQ(log.heard[0].time, Sim::GetTime());
    EXPECT_EQ(log.heard[0].context, nullptr);
    EXPECT_EQ(log.heard[0].mode, EventSequencer::QUEUE_ALLOW);
    owner->ReleaseBehavior(rbtest::RigidBodyMechanic());
    owner->Kill();
}

// Drag grows with the square of the speed and is worked out per body axis; this body is unturned,
// so its axes match the world's. One step stores the force without having slowed the body yet.
TEST_F(RigidBodyTest, DragOpposesMotionInBodyAxes)
{
    BodyStart start;
    start.dimension = {1.0f, 0.5f, 2.0f};
    RigidBody *body = Make("drag", start);
    body->SetLinearVelocity({3.0f, 0.0f, 4.0f});
    RigidBody::Update(kDt);
    // F = v * 4d^2 * DRAG * (-0.5 * 1.225 * |v|), |v| = 5.
    EXPECT_FLOAT_EQ(body->GetForce().x, 3.0f * 4.0f * 1.0f * (-0.5f * 1.225f * 5.0f));
    // The factor is -0.5 * 1.225 * 5 = -3.0625. Along z, 4 * 16 * 3 * -3.0625 gives -588, against
    // -36.75 along x.
    EXPECT_FLOAT_EQ(body->GetForce().z, 4.0f * 16.0f * 3.0f * (-0.5f * 1.225f * 5.0f));

    RigidBody *spin = Make("drag");
    spin->SetAngularVelocity({0.0f, 2.0f, 0.0f});
    RigidBody::Update(kDt);
    // T = w * d * 4 sqrt(dx^2 + dz^2) * DRAG_ANGULAR * (-0.5 * 1.225 * |w|).
    EXPECT_FLOAT_EQ(spin->GetTorque().y, 2.0f * 4.0f * std::sqrt(2.0f) * 1.0f * (-0.5f * 1.225f * 2.0f));
    EXPECT_EQ(spin->GetTorque().x, 0.0f);
}

// Drag would reach the body as a force, and a force detaches it, so the step has to leave drag out
// while it is attached.
TEST_F(RigidBodyTest, ABodyAttachedToTheWorldTakesNoDrag)
{
    RigidBody *body = Make("drag");
    body->AttachedToWorld(true, 100.0f);
    body->SetLinearVelocity({3.0f, 0.0f, 4.0f});
    body->SetAngularVelocity({0.0f, 2.0f, 0.0f});
    RigidBody::Update(kDt);
    EXPECT_TRUE(body->IsAttachedToWorld()); // its own drag would have broken it off
    EXPECT_EQ(body->GetForce().x, 0.0f);
    EXPECT_EQ(body->GetTorque().y, 0.0f);
}

TEST_F(RigidBodyTest, CollisionHooksFollowTheBodyState)
{
    // A prop's body, disturbed and with its default box: world, ground and body passes each ask
    // for a state of their own.
    struct Case
    {
        RigidBody::State state;
        bool world, ground, objects;
    };
    // An awake body takes part in all three passes. A sleeping one can still be hit by other
    // bodies, and one that is not modelled is tested against the world alone.
    for (const Case &c : {Case{RigidBody::Awake, true, true, true}, Case{RigidBody::Asleep, false, false, true},
                          Case{RigidBody::NotModeling, true, false, false}})
    {
        SCOPED_TRACE(static_cast<int>(c.state));
        RigidBody *body = Make();
        // A zero force marks the body as disturbed without setting it in motion.
        body->ResolveForce({0.0f, 0.0f, 0.0f});
        // Without a shape the hooks could refuse for a reason other than the state under test.
        ASSERT_NE(body->GetPrimitives().mSize, 0u);
        if (c.state == RigidBody::NotModeling)
            body->DisableModeling();
        else
            body->GetState().state = c.state;
        EXPECT_EQ(body->CanCollideWithWorld(), c.world);
        EXPECT_EQ(body->CanCollideWithGround(), c.ground);
        EXPECT_EQ(body->CanCollideWithObjects(), c.objects);
        rbtest::RigidBodyWorld::Release(body);
    }
}

// The argument is the part removed: 0.25 leaves three quarters, so 4 becomes 3, 2 becomes 1.5, 8
// becomes 6 and 1 becomes 0.75.
TEST_F(RigidBodyTest, DampingKeepsTheRestOfEveryMotionAndForce)
{
    RigidBody *body = Make();
    body->SetLinearVelocity({4.0f, 0.0f, 0.0f});
    body->SetAngularVelocity({0.0f, 2.0f, 0.0f});
    body->Resolve({8.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    body->Damp(0.25f);
    EXPECT_EQ(body->GetLinearVelocity().x, 3.0f);
    EXPECT_EQ(body->GetAngularVelocity().y, 1.5f);
    EXPECT_EQ(body->GetForce().x, 6.0f);
    EXPECT_EQ(body->GetTorque().z, 0.75f);
}

// The body is at rest with no force on it, yet stillness is not enough: with no contact points it
// stays awake.
TEST_F(RigidBodyTest, ItNeverSleepsWithoutGroundContacts)
{
    RigidBody *body = Make("still");
    RigidBody::Update(kDt);
    EXPECT_FALSE(body->ShouldSleep());
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_EQ(body->GetNumContactPoints(), 0u);
}

TEST_F(RigidBodyTest, PlaceObjectRestartsTheBody)
{
    BodyStart start;
    start.active = false;
    RigidBody *body = Make("fall", start);
    // Attached, asleep and with a stored force, so that each of these has to be undone by the
    // placement.
    body->AttachedToWorld(true, 1.0f);
    body->SetForce({1.0f, 2.0f, 3.0f});
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // Deliberately differs from the position passed below, to show which of the two is used.
    m.v3 = {7.0f, 8.0f, 9.0f, 1.0f};
    body->PlaceObject(m, {1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_FALSE(body->IsAttachedToWorld());
    EXPECT_EQ(body->GetForce().y, 0.0f);
    EXPECT_EQ(body->GetPosition().z, 3.0f);
    EXPECT_EQ(body->GetMatrix4().v3.x, 0.0f);                                 // the translation row is not kept
    EXPECT_FALSE(body->GetState().GetStatus(RigidBody::Volatile::Disturbed)); // not a vehicle
    // Both status words match after a placement, so it does not look like a change from the step
    // before.
    EXPECT_EQ(body->GetState().statusPrev, body->GetState().status);
}

// Local (0, 0, 2) turns to (2, 0, 0), and the position (1, 2, 3) brings it to (3, 2, 3).
// Converting back subtracts the position before undoing the turn.
TEST_F(RigidBodyTest, FrameConversionsRoundTrip)
{
    BodyStart start;
    start.position = {1.0f, 2.0f, 3.0f};
    start.matrix.v0 = {0.0f, 0.0f, -1.0f, 0.0f}; // a quarter turn about y
    start.matrix.v2 = {1.0f, 0.0f, 0.0f, 0.0f};
    RigidBody *body = Make("still", start);
    UMath::Vector3 v = {0.0f, 0.0f, 2.0f};
    body->ConvertLocalToWorld(v, true);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.z, 3.0f);
    body->ConvertWorldToLocal(v, true);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 2.0f);
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    EXPECT_EQ(forward.x, 1.0f);
    EXPECT_EQ(body->GetRightVector().z, -1.0f);
    // The sign is dropped, because q and -q stand for the same rotation; sin 45 is sqrt(0.5).
    EXPECT_NEAR(std::fabs(body->GetOrientation().y), std::sqrt(0.5f), 1e-6f);
}

// Calls the frame hooks by hand, as a pair, to look at the state between them; after a full Update
// the mark is already cleared.
TEST_F(RigidBodyTest, StepMarksTheBodyOnlyInsideTheStep)
{
    RigidBody *body = Make();
    EXPECT_FALSE(body->GetState().GetStatus(RigidBody::Volatile::InStep));
    body->OnBeginFrame(kDt);
    EXPECT_TRUE(body->GetState().GetStatus(RigidBody::Volatile::InStep));
    body->OnEndFrame(kDt);
    EXPECT_FALSE(body->GetState().GetStatus(RigidBody::Volatile::InStep));
}

// Destroying one partner must dissolve the joint, or the other would stay tied to a dead body.
TEST_F(RigidBodyTest, DestroyedBodyLeavesItsJoint)
{
    RigidBody *a = Make();
    RigidBody *b = Make();
    Dynamics::Articulation::Create(a, {0.0f, 0.0f, 1.0f}, b, {0.0f, 0.0f, -1.0f}, Dynamics::Articulation::JF_NONE);
    EXPECT_TRUE(Dynamics::Articulation::IsJoined(a, b));
    // Runs a step with the joint in place, so that it has been used before it is torn down.
    RigidBody::Update(kDt);
    rbtest::RigidBodyWorld::Release(a);
    // Asks b alone, since a no longer exists.
    EXPECT_FALSE(Dynamics::Articulation::IsJoined(b));
}

TEST_F(RigidBodyTest, PushAndPopMarkTheScratchPass)
{
    RigidBody *body = Make();
    const RigidBody::Volatile *block = &body->GetState();
    // With a null scratch area the mark is set, but the state block stays at its address, so
    // references to it remain valid.
    RigidBody::PushSP(nullptr);
    EXPECT_TRUE(RigidBody::mOnSP);
    EXPECT_EQ(&body->GetState(), block);
    // The mark is static, so leaving it set would reach into later tests.
    RigidBody::PopSP();
    EXPECT_FALSE(RigidBody::mOnSP);
}
