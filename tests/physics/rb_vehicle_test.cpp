// Vehicle bodies: the contact hooks (walls, zone reactions, collision mass), invulnerability, the
// world-test thinning of traffic, sleep, staging and trigger kinds.
#include "physics/rb_vehicle.h"

#include "attrib/attrib_classes.h"
#include "physics/body_fixture.h"
#include "physics/collision_response.h"
#include "physics/vehicle_fixture.h"
#include "sim/sim.h"
#include "sim/sim_surface.h"
#include "support/car_body_writer.h"

#include <gtest/gtest.h>

namespace rb_vehicle_test
{

using bodytest::BTSuspension;
using Dynamics::Collision::Moment;
using Dynamics::Collision::Plane;

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// In each zone the values are the elasticity to add, the centre of gravity's y and z, and a mass
// scale. The four elasticities differ, so a test can tell from that number alone which zone was
// chosen.
testsupport::CollisionReactionsDesc Reactions()
{
    testsupport::CollisionReactionsDesc d;
    d.name = "traffic_reactions";
    d.front = {0.5f, 0.1f, 0.2f, 2.0f};
    d.frontSide = {0.25f, 0.0f, 0.0f, 0.0f};
    d.rear = {-1.0f, 0.0f, -0.3f, 0.0f};
    d.rearSide = {0.0f, 0.4f, 0.0f, 3.0f};
    return d;
}

class RBVehicleTest : public ::testing::Test
{
  protected:
    // "cruiser" uses the RBCop body class, so the tests can compare a cop's body with a plain one.
    // The reactions are loaded with the world but reach a car only through SetPlayerReactions.
    RBVehicleTest()
        : world({bodytest::BodyCar("sedan", "RBVehicle").Set("rigidbodyspecs", "SLEEP_VELOCITY", 0.1f),
                 bodytest::BodyCar("cruiser", "RBCop")},
                testsupport::CollisionReactions({Reactions()}))
    {
    }
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    // The vehicles go first, while the driver attached to one of them still exists; the driver is
    // then ended through Kill, not deleted.
    ~RBVehicleTest() override
    {
        world.Clear();
        if (player != nullptr)
            player->Kill();
    }

    RBVehicle *Make(DriverClass driverClass, const char *car = "sedan")
    {
        PVehicle *vehicle = world.Create(car, driverClass);
        EXPECT_NE(vehicle, nullptr);
        if (vehicle == nullptr)
            return nullptr;
        return bodytest::Mechanic<RBVehicle>(vehicle, BEHAVIOR_MECHANIC_RIGIDBODY);
    }
    // Use it at most once in a test, because the fixture remembers a single driver to kill. The
    // human driver class alone is not relied on: the attached driver is there so that IsPlayer
    // holds, and that is checked at once.
    RBVehicle *MakePlayer()
    {
        RBVehicle *body = Make(DRIVER_HUMAN);
        player = new bodytest::PlayerDriver();
        body->Behavior::GetOwner()->AttachEntity(player);
        EXPECT_TRUE(body->Behavior::GetOwner()->IsPlayer());
        return body;
    }
    // Gives access to the wheel count, which tests set directly instead of lifting the car.
    static BTSuspension *Suspension(RBVehicle *body)
    {
        return dynamic_cast<BTSuspension *>(
            body->Behavior::GetOwner()->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION)));
    }
    static Plane At(const UMath::Vector3 &point, const UMath::Vector3 &normal)
    {
        Plane plane;
        plane.point = point;
        plane.normal = normal;
        return plane;
    }

    vehtest::VehicleWorld world;
    bodytest::PlayerDriver *player = nullptr;
};
} // namespace

TEST_F(RBVehicleTest, PlayerWallHitsHeadOnStiffenYawAndTailHitsDoNot)
{
    RBVehicle *body = MakePlayer();
    ASSERT_NE(body, nullptr);
    // The surface argument selects the contact hook for the world; the tests against another car
    // pass a body instead. The cast picks the constructor for a collection, here none.
    const SimSurface wall(static_cast<const Attrib::Collection *>(nullptr));
    struct Case
    {
        const char *what;
        UMath::Vector3 velocity, normal;
        float yawScale;
    };
    // Stiffening grows with the closing speed: 5 times the yaw inertia at 2.5 m/s and 9 times at
    // 10 m/s. A tail hit at the same 10 m/s keeps the factor at 1.
    const Case cases[] = {
        {"head-on at 10 m/s", {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, 9.0f},
        {"head-on at 2.5 m/s", {0.0f, 0.0f, 2.5f}, {0.0f, 0.0f, -1.0f}, 5.0f},
        {"tail at 10 m/s", {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, 1.0f},
    };
    for (const Case &c : cases)
    {
        body->RigidBody::SetLinearVelocity(c.velocity);
        // A new moment for each case, since ModifyCollision changes it in place and the scale
        // would otherwise build up.
        Moment moment(static_cast<const Dynamics::IEntity *>(body));
        moment.SetElasticity(0.6f);
        // Both offsets are non-zero to show that only the height is dropped: y goes from 0.4 to 0,
        // z stays 0.1.
        moment.SetCG({0.0f, 0.4f, 0.1f});
        const float yaw = moment.GetInertia().y;
        body->ModifyCollision(wall, At({0.0f, 0.0f, 2.2f}, c.normal), moment);
        // For the player the bounce is removed on tail hits too, not only where yaw is stiffened.
        EXPECT_EQ(moment.GetElasticity(), 0.0f) << c.what;
        EXPECT_FLOAT_EQ(moment.GetInertia().y, yaw * c.yawScale) << c.what;
        EXPECT_EQ(moment.GetCG().y, 0.0f) << c.what;
        EXPECT_EQ(moment.GetCG().z, 0.1f) << c.what;
    }

    // Not the player's: only the centre of gravity comes down.
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    traffic->RigidBody::SetLinearVelocity({0.0f, 0.0f, 10.0f});
    Moment moment(static_cast<const Dynamics::IEntity *>(traffic));
    moment.SetElasticity(0.6f);
    moment.SetCG({0.0f, 0.4f, 0.0f});
    const float yaw = moment.GetInertia().y;
    // The same contact and speed as the first player case, so the driver is the only thing that
    // can explain the different result.
    traffic->ModifyCollision(wall, At({0.0f, 0.0f, 2.2f}, {0.0f, 0.0f, -1.0f}), moment);
    EXPECT_EQ(moment.GetElasticity(), 0.6f);
    EXPECT_EQ(moment.GetInertia().y, yaw);
    EXPECT_EQ(moment.GetCG().y, 0.0f);
}

TEST_F(RBVehicleTest, ZoneReactionsOnlyWhenAHumanOrRacerHitsAndTheCarHasThem)
{
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    ASSERT_NE(traffic, nullptr);
    // Looked up by the name given in Reactions(). It is checked for validity first, because a
    // missed lookup would make the reacting cases fail for the wrong reason.
    Attrib::Gen::collisionreactions reactions(
        Attrib::FindCollection(Attrib::Gen::collisionreactions::ClassKey(), Attrib::StringToKey("traffic_reactions")));
    ASSERT_TRUE(reactions.IsValid());

    struct Case
    {
        const char *what;
        DriverClass hitter;
        bool withReactions;
        bool reacts;
    };
    // Either condition alone is not enough: a cop or traffic car hitting a car with reactions
    // changes nothing, nor does a racer hitting one without.
    const Case cases[] = {
        {"racer", DRIVER_RACER, true, true},
        {"human", DRIVER_HUMAN, true, true},
        {"cop", DRIVER_COP, true, false},
        {"traffic", DRIVER_TRAFFIC, true, false},
        {"racer, no reactions", DRIVER_RACER, false, false},
    };
    for (const Case &c : cases)
    {
        RBVehicle *hitter = Make(c.hitter, c.hitter == DRIVER_COP ? "cruiser" : "sedan");
        ASSERT_NE(hitter, nullptr) << c.what;
        // The same traffic car serves all the cases, so the reactions are set each time; the empty
        // set removes those of the case before.
        traffic->SetPlayerReactions(c.withReactions ? reactions : Attrib::Gen::collisionreactions());
        Moment moment(static_cast<const Dynamics::IEntity *>(traffic));
        moment.SetElasticity(0.3f);
        const float mass = moment.GetMass();
        const UMath::Vector3 inertia = moment.GetInertia();
        // Ahead and head-on: FRONT_REACTION {0.5, 0.1, 0.2, 2.0}.
        traffic->ModifyCollision(*hitter, At({0.0f, 0.0f, 2.2f}, {0.0f, 0.0f, -1.0f}), moment);
        // Elasticity is added to, 0.3 + 0.5 = 0.8, whereas the mass is multiplied by 2 and the
        // inertia follows it.
        EXPECT_FLOAT_EQ(moment.GetElasticity(), c.reacts ? 0.8f : 0.3f) << c.what;
        EXPECT_FLOAT_EQ(moment.GetMass(), c.reacts ? 2.0f * mass : mass) << c.what;
        EXPECT_FLOAT_EQ(moment.GetInertia().x, c.reacts ? 2.0f * inertia.x : inertia.x) << c.what;
        EXPECT_FLOAT_EQ(moment.GetCG().y, c.reacts ? 0.1f : 0.0f) << c.what;
        EXPECT_FLOAT_EQ(moment.GetCG().z, c.reacts ? 0.2f : 0.0f) << c.what;
        // Only the hitter is replaced between cases; the car that is hit stays.
        hitter->Behavior::GetOwner()->Kill();
    }
}

TEST_F(RBVehicleTest, ChoosesTheReactionOfTheZoneHit)
{
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    ASSERT_NE(traffic, nullptr);
    traffic->SetPlayerReactions(Attrib::Gen::collisionreactions(
        Attrib::FindCollection(Attrib::Gen::collisionreactions::ClassKey(), Attrib::StringToKey("traffic_reactions"))));
    struct Case
    {
        const char *zone;
        UMath::Vector3 point, normal;
        float elasticity;
    };
    // The end comes from the sign of the point's z, and front or side from how far the normal lies
    // along the car. The last case sits at 45 degrees: 0.70711 is just above the square root of
    // one half, so it still counts as FRONT.
    const Case cases[] = {
        {"FRONT", {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -1.0f}, 0.5f},
        {"FRONTSIDE", {0.5f, 0.0f, 2.0f}, {-1.0f, 0.0f, 0.0f}, 0.25f},
        {"REAR", {0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 1.0f}, -1.0f},
        {"REARSIDE", {0.5f, 0.0f, -2.0f}, {-1.0f, 0.0f, 0.0f}, 0.0f},
        {"FRONT at 0.707", {0.0f, 0.0f, 2.0f}, {-0.70711f, 0.0f, -0.70711f}, 0.5f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(traffic->ChooseReaction(At(c.point, c.normal)).Elasticity, c.elasticity) << c.zone;
}

TEST_F(RBVehicleTest, CollisionMassAppliesToMobileMomentsAndTheCGOffsetAlways)
{
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    RBVehicle *cop = Make(DRIVER_COP, "cruiser");
    ASSERT_NE(traffic, nullptr);
    ASSERT_NE(cop, nullptr);
    // The car has no reactions and the hitter is a cop, so nothing but the collision mass and
    // offset can change the moment.
    traffic->SetCollisionMass(2800.0f);
    traffic->SetCollisionCOG({0.0f, -0.2f, 0.3f});
    for (bool immobile : {false, true})
    {
        // Made afresh in each pass, so the immobile pass doesn't start from a mass that has
        // already been replaced.
        Moment moment(static_cast<const Dynamics::IEntity *>(traffic));
        moment.MakeImmobile(immobile, 0.0f);
        const float mass = moment.GetMass();
        const UMath::Vector3 inertia = moment.GetInertia();
        traffic->ModifyCollision(*cop, At({0.0f, 0.0f, 2.2f}, {0.0f, 0.0f, -1.0f}), moment);
        EXPECT_FLOAT_EQ(moment.GetMass(), immobile ? mass : 2800.0f);
        // Inertia is scaled by the ratio of the new mass to the old. The expected factor of 2
        // means 2800 is twice the sedan's own mass.
        EXPECT_FLOAT_EQ(moment.GetInertia().z, immobile ? inertia.z : inertia.z * 2.0f);
        EXPECT_FLOAT_EQ(moment.GetCG().y, -0.2f);
        EXPECT_FLOAT_EQ(moment.GetCG().z, 0.3f);
    }
    // Zero turns the override off, and the moment keeps the mass it was built with.
    traffic->SetCollisionMass(0.0f);
    Moment moment(static_cast<const Dynamics::IEntity *>(traffic));
    const float mass = moment.GetMass();
    traffic->ModifyCollision(*cop, At({0.0f, 0.0f, 2.2f}, {0.0f, 0.0f, -1.0f}), moment);
    EXPECT_EQ(moment.GetMass(), mass);
}

TEST_F(RBVehicleTest, TrafficWorldTestsThinOutBySpeedBand)
{
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    ASSERT_NE(traffic, nullptr);
    struct Case
    {
        float speed;
        const char *pattern; // world tested on frames 0 to 3
    };
    // The bands compare squared speed: 1.99 gives 3.96 and 14.99 gives 224.7, each just under its
    // limit, while 2 and 15 land exactly on theirs and belong to the faster band.
    const Case cases[] = {
        {1.99f, "1000"},  // speed^2 under 4: every fourth step
        {2.0f, "1010"},   // exactly 4: the middle band
        {14.99f, "1010"}, // under 225
        {15.0f, "1111"},  // exactly 225: every step
    };
    for (const Case &c : cases)
    {
        traffic->RigidBody::SetLinearVelocity({0.0f, 0.0f, c.speed});
        std::string seen;
        for (int i = 0; i < 4; ++i)
        {
            // Adds a question mark when the frame counter is out of step with the loop, so a
            // pattern can't match by luck from a shifted start.
            seen += traffic->GetFrame() % 4 == static_cast<unsigned int>(i) ? "" : "?";
            // Asked before the simulate call, which moves the frame counter on. Four calls a case
            // bring the counter back to a multiple of 4 for the next one.
            seen += traffic->CanCollideWithWorld() ? "1" : "0";
            traffic->OnTaskSimulate(kStep);
        }
        EXPECT_EQ(seen, c.pattern) << "at " << c.speed << " m/s";
    }
}

TEST_F(RBVehicleTest, InvulnerabilityRunsOnlyOneSecondAfterTheLastOverlap)
{
    RBVehicle *body = Make(DRIVER_TRAFFIC);
    RBVehicle *other = Make(DRIVER_TRAFFIC);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(other, nullptr);
    other->PlaceObject(UMath::Matrix4::kIdentity, {50.0f, 0.0f, 0.0f}); // only the test overlaps them
    // Without invulnerability the overlap is resolved as usual; this is the answer the last line
    // must get back to.
    EXPECT_TRUE(body->DoPenetration(*other));
    body->SetInvulnerability(INVULNERABLE_FROM_RESET, 0.5f);
    // 90 steps of 1/60 s are three times the 0.5 s on the timer, so it would have run out long ago
    // if overlaps did not hold it. Each refused call marks a new overlap and starts the one-second
    // wait again.
    for (int i = 0; i < 90; ++i) // overlapping for 1.5 s
    {
        EXPECT_FALSE(body->DoPenetration(*other));
        world.Sim().Step(1);
    }
    EXPECT_EQ(body->GetInvulnerabilityTimer(), 0.5f);
    // 58 steps are about 0.97 s since the last overlap, just short of the wait.
    world.Sim().Step(58); // clear, but not yet for a second
    EXPECT_EQ(body->GetInvulnerabilityTimer(), 0.5f);
    EXPECT_EQ(body->GetInvulnerability(), INVULNERABLE_FROM_RESET);
    // Now 68 steps, about 1.13 s: the timer has run for roughly 0.13 s and should stand near 0.37,
    // inside the two bounds below.
    world.Sim().Step(10);
    EXPECT_LT(body->GetInvulnerabilityTimer(), 0.5f);
    EXPECT_GT(body->GetInvulnerabilityTimer(), 0.3f);
    // Another 0.67 s, more than what is left on the timer.
    world.Sim().Step(40);
    EXPECT_EQ(body->GetInvulnerability(), INVULNERABLE_NONE);
    EXPECT_EQ(body->GetInvulnerabilityTimer(), 0.0f);
    EXPECT_TRUE(body->DoPenetration(*other));
}

TEST_F(RBVehicleTest, DestroyedTrafficOnItsWheelsSleepsOnlyAfterTwoSeconds)
{
    RBVehicle *body = Make(DRIVER_TRAFFIC);
    ASSERT_NE(body, nullptr);
    PVehicle *vehicle = dynamic_cast<PVehicle *>(body->Behavior::GetOwner());
    EXPECT_FALSE(body->ShouldSleep()); // alive on its wheels
    // Set on the damage behaviour directly; the car stays at rest on four wheels, so being
    // destroyed is the only change.
    vehtest::BehaviorAs<vehtest::VTDamage>(vehicle, BEHAVIOR_MECHANIC_DAMAGE)->mDestroyed = true;
    for (int i = 0; i < 7; ++i)
        body->OnTaskSimulate(0.25f);
    EXPECT_EQ(body->GetDeadOnWheels(), 1.75f);
    EXPECT_FALSE(body->ShouldSleep());
    // The eighth step brings the count to exactly 2 s, and that is already enough to sleep.
    body->OnTaskSimulate(0.25f);
    EXPECT_TRUE(body->ShouldSleep());

    // On two of four wheels it is not standing: the count starts again.
    Suspension(body)->mOnGround = 2;
    body->OnTaskSimulate(0.25f);
    EXPECT_EQ(body->GetDeadOnWheels(), 0.0f);
    // Three wheels count as standing, so counting resumes, from zero and not from the 2 s reached
    // before.
    Suspension(body)->mOnGround = 3;
    body->OnTaskSimulate(0.25f);
    EXPECT_EQ(body->GetDeadOnWheels(), 0.25f);
    // Placing the body clears the 0.25 s just gathered, so a reused car doesn't inherit the time.
    body->PlaceObject(UMath::Matrix4::kIdentity, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(body->GetDeadOnWheels(), 0.0f);
}

TEST_F(RBVehicleTest, GroundContactRulesCountTheWheels)
{
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    ASSERT_NE(traffic, nullptr);
    BTSuspension *suspension = Suspension(traffic);
    // Traffic with all its wheels down is carried by the suspension, so the body skips the ground
    // test; one lifted wheel brings it back.
    EXPECT_FALSE(traffic->CanCollideWithGround()); // all four on the ground
    EXPECT_EQ(traffic->GetNumContactPoints(), 4u);
    EXPECT_TRUE(traffic->IsInGroundContact());
    suspension->mOnGround = 3;
    EXPECT_TRUE(traffic->CanCollideWithGround());
    EXPECT_EQ(traffic->GetNumContactPoints(), 3u);
    suspension->mOnGround = 0;
    EXPECT_FALSE(traffic->IsInGroundContact());

    RBVehicle *mine = MakePlayer();
    // The player's body is tested against the ground even with all its wheels down, where
    // traffic's is not.
    EXPECT_TRUE(mine->CanCollideWithGround());
}

TEST_F(RBVehicleTest, StagingKeepsOnlyVerticalMotionPitchAndRoll)
{
    RBVehicle *body = Make(DRIVER_RACER);
    ASSERT_NE(body, nullptr);
    body->GetVehicle()->SetStaging(true);
    body->RigidBody::SetLinearVelocity({1.0f, 2.0f, 3.0f});
    body->RigidBody::SetAngularVelocity({0.1f, 0.2f, 0.3f});
    // Called directly, so this one step works on exactly the velocities set above and no other
    // force enters: the vertical speed is expected to stay at 2.
    body->OnBeginFrame(kStep);
    // In the body frame after the step: no travel, no yaw.
    UMath::Vector3 v = body->RigidBody::GetLinearVelocity();
    UMath::Vector3 w = body->RigidBody::GetAngularVelocity();
    // The step has pitched and rolled the body slightly, so the world axes no longer match its
    // own; travel and yaw are zero only in the body's frame. The looser 1e-3 tolerances cover what
    // that turn leaves over.
    body->ConvertWorldToLocal(v, false);
    body->ConvertWorldToLocal(w, false);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 2.0f, 1e-3f);
    EXPECT_NEAR(w.x, 0.1f, 1e-3f);
    EXPECT_NEAR(w.y, 0.0f, 1e-6f);
    EXPECT_NEAR(w.z, 0.3f, 1e-3f);
    const UMath::Vector3 &p = body->RigidBody::GetPosition();
    // Exact zeros: sideways and forward speed must be gone before the position is advanced, not
    // after. Only the rise of 2/60, about 0.033 m, remains.
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_NEAR(p.y, 2.0f * kStep, 1e-5f);
}

TEST_F(RBVehicleTest, TriggerKindsByDriver)
{
    RBVehicle *traffic = Make(DRIVER_TRAFFIC);
    RBVehicle *cop = Make(DRIVER_COP, "cruiser");
    RBVehicle *mine = MakePlayer();
    ASSERT_NE(dynamic_cast<RBCop *>(cop), nullptr);
    // Traffic and the player share bit 0x20 and differ in the next ones, 0x08 against 0x04. The
    // cop has traffic's bits plus one of its own.
    EXPECT_EQ(traffic->GetTriggerFlags(), RigidBody::kTriggerFlag_BodyActivated | 0x28u);
    EXPECT_EQ(cop->GetTriggerFlags(), RigidBody::kTriggerFlag_BodyActivated | 0x28u | 0x20000u);
    EXPECT_EQ(mine->GetTriggerFlags(), RigidBody::kTriggerFlag_BodyActivated | 0x24u);
    traffic->DisableTriggering();
    // Disabling clears the whole word, the BodyActivated bit included.
    EXPECT_EQ(traffic->GetTriggerFlags(), 0u);
}

TEST_F(RBVehicleTest, ObjectCollisionsCanBeBarred)
{
    RBVehicle *a = Make(DRIVER_TRAFFIC);
    RBVehicle *b = Make(DRIVER_TRAFFIC);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->CanCollideWith(*b));
    a->EnableObjectCollisions(false);
    EXPECT_FALSE(a->CanCollideWith(*b));
    // The bar is one-sided: b still answers yes about a, so a caller must ask both bodies before
    // it lets a pair collide.
    EXPECT_TRUE(b->CanCollideWith(*a));
}

} // namespace rb_vehicle_test
