// Explosions: the growing sphere and its end, what it reaches and spares, and the vehicle's push.
#include "physics/explosion.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/body_fixture.h"
#include "physics/iexplosion.h"
#include "physics/pvehicle.h"
#include "physics/rigid_body.h"
#include "physics/vehicle_fixture.h"
#include "sim/icause.h"
#include "sim/isimable.h"
#include "sim/sim_test_objects.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace explosion_test
{

using bodytest::BTDraw;

namespace
{
// One simulation step in seconds, for the tests that call OnExplosion directly. World steps have
// the same length: at 10 m/s a blast grows by 10 / 60, a sixth of a metre, in each.
constexpr float kStep = 1.0f / 60.0f;

// Makes a handle out of a plain number. No model stands behind it, so it can only be compared with
// other handles, never followed.
HMODEL__ *ModelHandle(uintptr_t value)
{
    return reinterpret_cast<HMODEL__ *>(value);
}

// A blast with fixed answers that never grows or ends. Tests hand it straight to a vehicle's
// OnExplosion, so the reaction can be checked without stepping the world or relying on the sphere
// reaching the car.
class StubExplosion : public UTL::COM::Object, public IExplosion
{
  public:
    StubExplosion() : UTL::COM::Object(1), IExplosion(this) {}
    const UMath::Vector3 &GetOrigin() const override { return mOrigin; }
    float GetExpansionSpeed() const override { return mSpeed; }
    float GetMaximumRadius() const override { return 10.0f; }
    float GetRadius() const override { return 1.0f; }
    HCAUSE__ *GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return 0.0f; }
    bool HasDamage() const override { return false; }
    unsigned int GetTargets() const override { return mTargets; }
    HMODEL__ *GetSource() const override { return nullptr; }

    UMath::Vector3 mOrigin = {0.0f, 0.0f, 0.0f};
    // With the 1600 kg car this gives a target speed of 10 * 800 / 1600 = 5 m/s.
    float mSpeed = 10.0f;
    HCAUSE__ *mCause = nullptr;
    unsigned int mTargets = EXPLOSION_TARGET_VEHICLES;
};

// Counts the explosion reports it gets and keeps the arguments of the latest one, so a test can
// check both how often it was told and about what.
class CountingCause : public UTL::COM::Object, public ICause
{
  public:
    CountingCause() : UTL::COM::Object(1), ICause(this) {}
    void OnCausedCollision(const Sim::Collision::Info &, ISimable *, ISimable *) override {}
    void OnCausedExplosion(IExplosion *explosion, ISimable *to) override
    {
        ++mTold;
        mExplosion = explosion;
        mTo = to;
    }
    int mTold = 0;
    IExplosion *mExplosion = nullptr;
    ISimable *mTo = nullptr;
};

class ExplosionTest : public ::testing::Test
{
  protected:
    // The mass matters to the expected speeds: at 1600 kg the push aims at exactly half the
    // expansion speed.
    ExplosionTest() : world({bodytest::BodyCar("hauler", "RigidBody", 1600.0f)}) {}

    void SetUp() override { ASSERT_TRUE(world.IsReady()); }

    // Creates the explosion by name through the simable factory, as a record of type
    // ExplosionParams. The result is null when the factory creates nothing, so callers check it
    // before use. By default the blast targets vehicles but not players.
    Explosion *Spawn(const UMath::Vector3 &position, float speed, float radius, float start,
                     unsigned int targets = EXPLOSION_TARGET_VEHICLES, HMODEL__ *source = nullptr,
                     bool effectSource = false)
    {
        ExplosionParams params(position, speed, radius, start, source, effectSource, false, targets);
        return dynamic_cast<Explosion *>(ISimable::CreateInstance(UCrc32("Explosion"), params));
    }

    PVehicle *Car()
    {
        // ASSERT_NE cannot be used in a function that returns a value, so a failure here is only
        // recorded and each caller asserts on the pointer again.
        PVehicle *car = world.Create("hauler");
        EXPECT_NE(car, nullptr);
        return car;
    }

    static RigidBody *Body(PVehicle *car) { return dynamic_cast<RigidBody *>(car->GetRigidBody()); }

    vehtest::VehicleWorld world;
};
} // namespace

TEST_F(ExplosionTest, GrowsEveryStepAndDiesInTheStepThatWouldPassItsMaximum)
{
    Explosion *e = Spawn({50.0f, 0.0f, 0.0f}, 10.0f, 5.0f, 0.0f);
    ASSERT_NE(e, nullptr);
    // A start radius of 0 is raised to the minimum, 0.01 m, which is the offset in the radii
    // expected below.
    EXPECT_FLOAT_EQ(e->GetRadius(), Explosion::kMinStartRadius);
    EXPECT_EQ(e->GetMaximumRadius(), 5.0f);
    EXPECT_EQ(IExplosion::Count(), 1u);
    for (int update = 1; update <= 29; ++update)
    {
        world.Sim().Step(1);
        ASSERT_FALSE(e->IsDirty()) << "killed in update " << update;
        EXPECT_NEAR(e->GetRadius(), 0.01f + static_cast<float>(update) / 6.0f, 1e-4f);
    }
    // After 29 updates the radius is 0.01 + 29 / 6 = 4.843 m. The 30th would make it 5.01 m, past
    // the maximum of 5, so the explosion is marked dirty instead.
    world.Sim().Step(1);
    EXPECT_TRUE(e->IsDirty()) << "alive after its 30th update";
    // A dirty explosion is still a valid object here; one more step removes it from the list,
    // after which e must not be used.
    world.Sim().Step(1);
    EXPECT_EQ(IExplosion::Count(), 0u);
}

TEST_F(ExplosionTest, AnExplosionThatReachesItsMaximumExactlyLivesOnAtIt)
{
    // From 1 m at 60 m/s: a metre a step, 3 m after the second, gone in the third.
    Explosion *e = Spawn({50.0f, 0.0f, 0.0f}, 60.0f, 3.0f, 1.0f);
    ASSERT_NE(e, nullptr);
    world.Sim().Step(2);
    ASSERT_FALSE(e->IsDirty());
    // Being equal to the maximum does not count as passing it. Only the next update, which would
    // give 4 m, ends the explosion.
    EXPECT_EQ(e->GetRadius(), 3.0f);
    world.Sim().Step(1);
    EXPECT_TRUE(e->IsDirty());
    world.Sim().Step(1);
    EXPECT_EQ(IExplosion::Count(), 0u);
}

TEST_F(ExplosionTest, StartRadiusAndRecordChecks)
{
    Explosion *e = Spawn({50.0f, 0.0f, 0.0f}, 10.0f, 5.0f, 0.5f);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->GetRadius(), 0.5f);
    EXPECT_EQ(e->GetSimableType(), SIMABLE_EXPLOSION);
    EXPECT_EQ(e->GetModel(), nullptr);
    EXPECT_EQ(e->GetOrigin().x, 50.0f);
    // The handle is just stored and given back here, so any number will do; no cause with this
    // handle is needed.
    e->SetCausality(reinterpret_cast<HCAUSE__ *>(uintptr_t{7}), 2.5f);
    EXPECT_EQ(e->GetCausality(), reinterpret_cast<HCAUSE__ *>(uintptr_t{7}));
    EXPECT_EQ(e->GetCausalityTime(), 2.5f);

    // Any other record creates nothing.
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    // The name is right in both calls below, so the null result comes from the type of the record
    // alone.
    VehicleParams wrong(DRIVER_TRAFFIC, 0, zero, zero);
    EXPECT_EQ(ISimable::CreateInstance(UCrc32("Explosion"), wrong), nullptr);
    EXPECT_EQ(ISimable::CreateInstance(UCrc32("Explosion"), Sim::Param()), nullptr);
}

// Car at the origin (half width 0.9 m), blast centre 3 m to its left: the contact normal is +x.
TEST_F(ExplosionTest, PushesA1600KgCarToHalfTheExpansionSpeedAwayFromTheCentre)
{
    PVehicle *car = Car();
    ASSERT_NE(car, nullptr);
    // The car's left side is 3 - 0.9 = 2.1 m from the centre, so a start radius of 2.5 m already
    // overlaps it and the first step can push.
    ASSERT_NE(Spawn({-3.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 2.5f), nullptr);
    world.Sim().Step(2); // the push lands in the first step, the body moves in the second
    const UMath::Vector3 &v = car->GetRigidBody()->GetLinearVelocity();
    EXPECT_NEAR(v.x, 5.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // The sphere goes on growing and still overlaps the car during these steps, so a push that
    // ignored the current speed would show up as more than 5 m/s.
    world.Sim().Step(3); // already at the target speed: no further push
    EXPECT_NEAR(car->GetRigidBody()->GetLinearVelocity().x, 5.0f, 1e-3f);
}

TEST_F(ExplosionTest, SparesItsSourceUnlessItAffectsIt)
{
    for (bool effectSource : {false, true})
    {
        PVehicle *car = Car();
        ASSERT_NE(car, nullptr);
        // The car counts as the source because its draw mechanic holds the same model handle that
        // the explosion is given. The two rounds differ only in the effectSource flag.
        bodytest::Mechanic<BTDraw>(car, BEHAVIOR_MECHANIC_DRAW)->mModel = ModelHandle(0x51);
        ASSERT_NE(
            Spawn({-3.0f, 0.0f, 0.0f}, 10.0f, 10.0f, 2.5f, EXPLOSION_TARGET_VEHICLES, ModelHandle(0x51), effectSource),
            nullptr);
        world.Sim().Step(2);
        EXPECT_NEAR(car->GetRigidBody()->GetLinearVelocity().x, effectSource ? 5.0f : 0.0f, 1e-3f)
            << "effect source " << effectSource;
        world.Clear();
        world.Sim().Step(40); // the explosion ends
    }
}

TEST_F(ExplosionTest, VehiclePushAndTargets)
{
    PVehicle *car = Car();
    ASSERT_NE(car, nullptr);
    RigidBody *body = Body(car);
    ASSERT_NE(body, nullptr);
    StubExplosion blast;
    const UMath::Vector3 normal = {1.0f, 0.0f, 0.0f};
    const UMath::Vector3 point = {-0.9f, 0.0f, 0.0f};

    // target 10 * 800 / 1600 = 5 m/s within one step.
    EXPECT_TRUE(car->OnExplosion(normal, point, kStep, &blast));
    // The force that brings the car from rest to 5 m/s in one step: 5 * 1600 * 60 = 480000. It is
    // read before any world step can use it up.
    EXPECT_NEAR(body->GetForce().x, 5.0f * 1600.0f / kStep, 1.0f);
    EXPECT_NEAR(body->GetForce().y, 0.0f, 1e-3f);

    struct Case
    {
        const char *what;
        UMath::Vector3 velocity;
        float dT;
        unsigned int targets;
        bool reacts;
    };
    // The return value tells whether the blast applies to the car, not whether it was pushed: the
    // first two cases react with no force. At 6 m/s the car already exceeds the 5 m/s target, and
    // a step of zero length must not lead to a division by it.
    const Case cases[] = {
        {"moving away faster", {6.0f, 0.0f, 0.0f}, kStep, EXPLOSION_TARGET_VEHICLES, true},
        {"a step of no time", {0.0f, 0.0f, 0.0f}, 0.0f, EXPLOSION_TARGET_VEHICLES, true},
        {"vehicles not targeted", {0.0f, 0.0f, 0.0f}, kStep, EXPLOSION_TARGET_SMACKABLES, false},
    };
    for (const Case &c : cases)
    {
        // The force of the earlier push is still on the body, since no step has run, and would
        // hide the result of this case.
        body->SetForce({0.0f, 0.0f, 0.0f});
        body->SetLinearVelocity(c.velocity);
        blast.mTargets = c.targets;
        EXPECT_EQ(car->OnExplosion(normal, point, c.dT, &blast), c.reacts) << c.what;
        EXPECT_EQ(body->GetForce().x, 0.0f) << c.what;
    }

    // Players only with EXPLOSION_TARGET_PLAYERS.
    body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    // The same car is used with a player at the wheel, so only the driver and the target bits
    // decide the outcome. The vehicle bit alone is not enough for a player's car; both are set for
    // the push.
    auto *player = new bodytest::PlayerDriver();
    car->AttachEntity(player);
    ASSERT_TRUE(car->IsPlayer());
    blast.mTargets = EXPLOSION_TARGET_VEHICLES;
    EXPECT_FALSE(car->OnExplosion(normal, point, kStep, &blast));
    EXPECT_EQ(body->GetForce().x, 0.0f);
    blast.mTargets = EXPLOSION_TARGET_VEHICLES | EXPLOSION_TARGET_PLAYERS;
    EXPECT_TRUE(car->OnExplosion(normal, point, kStep, &blast));
    EXPECT_GT(body->GetForce().x, 0.0f);
    // The driver is detached before it is killed, so the car does not keep a driver that is gone.
    car->AttachEntity(nullptr);
    player->Kill();
}

TEST_F(ExplosionTest, TellsTheCauseWhenTheVehicleHasNone)
{
    PVehicle *car = Car();
    ASSERT_NE(car, nullptr);
    CountingCause cause;
    StubExplosion blast;
    blast.mCause = cause.GetInstanceHandle();
    const UMath::Vector3 normal = {1.0f, 0.0f, 0.0f};
    EXPECT_TRUE(car->OnExplosion(normal, {-0.9f, 0.0f, 0.0f}, kStep, &blast));
    EXPECT_EQ(cause.mTold, 1);
    // Both classes have several bases, so the casts pick the base part whose address the cause was
    // given.
    EXPECT_EQ(cause.mExplosion, static_cast<IExplosion *>(&blast));
    EXPECT_EQ(cause.mTo, static_cast<ISimable *>(car));

    // A cause that has gone is told nothing; the car still reacts.
    blast.mCause = reinterpret_cast<HCAUSE__ *>(uintptr_t{0x7FFF});
    EXPECT_TRUE(car->OnExplosion(normal, {-0.9f, 0.0f, 0.0f}, kStep, &blast));
    EXPECT_EQ(cause.mTold, 1);
}

TEST_F(ExplosionTest, TheExplosionEventCreatesOneForALiveModelWithSoundFigures)
{
    EventManager::Init();
    auto *model = new simtest::TestModel(0);
    // The event takes the model handle as an unsigned int, so the handle's value has to fit in
    // one.
    const unsigned int handle = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(model->GetInstanceHandle()));
    // Constructing an event is enough to queue it, so the test keeps no pointer. Both bad events
    // are queued before the single run, and a count of 0 covers them together.
    new ESpawnExplosion(UCrc32(), 10.0f, 0.0f, 0.0f, 0, 1, 0, 0, 0, handle);        // no radius
    new ESpawnExplosion(UCrc32(), 10.0f, 5.0f, 0.0f, 0, 1, 0, 0, 0, handle + 1000); // no such model
    EventManager::RunEvents();
    EXPECT_EQ(IExplosion::Count(), 0u);

    new ESpawnExplosion(UCrc32(), 10.0f, 5.0f, 0.5f, 1, 1, 1, 0, 1, handle);
    EventManager::RunEvents();
    ASSERT_EQ(IExplosion::Count(), 1u);
    const IExplosion *e = IExplosion::GetList()[0];
    EXPECT_EQ(e->GetSource(), model->GetInstanceHandle());
    EXPECT_EQ(e->GetExpansionSpeed(), 10.0f);
    EXPECT_EQ(e->GetMaximumRadius(), 5.0f);
    // No world step has run since the event, so the radius is still the start radius.
    EXPECT_EQ(e->GetRadius(), 0.5f);
    EXPECT_TRUE(e->HasDamage());
    EXPECT_EQ(e->GetTargets(), EXPLOSION_TARGET_VEHICLES | EXPLOSION_TARGET_PLAYERS);
    // Growing from 0.5 m by a sixth of a metre a step takes 27 steps to reach 5 m; 40 leave enough
    // for passing it and for the removal.
    world.Sim().Step(40); // it ends
    EXPECT_EQ(IExplosion::Count(), 0u);
    model->ReleaseModel();
}

} // namespace explosion_test
