// Props: the full body's count, world-test thinning and world attachment; the prop's rules for
// drop-out, shape, simplification order, impacts and explosion pushes; the prop object itself
// (creation and refusals, bodies, population, rest, drop-out, off the world, impacts, explosions)
// and the spawn event that makes it.
#include "physics/smackable.h"

#include "base/chunk.h"
#include "cars/damage_zone_keys.h"
#include "events/event_dynamic_data.h"
#include "main/event_queue.h"
#include "physics/articulation.h"
#include "physics/body_fixture.h"
#include "physics/bounds_loader.h"
#include "physics/collision_bounds.h"
#include "physics/explosion.h"
#include "physics/icollision_body.h"
#include "physics/iexplosion.h"
#include "physics/iplaceable_scenery.h"
#include "physics/iscenery_model.h"
#include "physics/isimple_body.h"
#include "physics/itriggerable_model.h"
#include "physics/rigid_body_fixture.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/smackable_trigger.h"
#include "physics/vehicle_fixture.h"
#include "sim/icause.h"
#include "sim/sim_model.h"
#include "support/bounds_writer.h"
#include "support/smackable_vault.h"
#include "world/wtrigger.h"
#include "world/wtrigger_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One simulation step in seconds, at 60 steps a second. It is passed where a test drives a body or
// an explosion directly, without the simulation's own stepping.
constexpr float kStep = 1.0f / 60.0f;

// Tests the full body alone: it is made as the rigid-body mechanic of a vehicle, so no Smackable
// and no prop manager takes part in the results.
class RBSmackableTest : public ::testing::Test
{
  protected:
    RBSmackableTest() : world({bodytest::BodyCar("crate", "RBSmackable", 20.0f)}) {}
    void SetUp() override { ASSERT_TRUE(world.IsReady()); }
    // Clearing in the destructor also covers a test that stopped early at a fatal assertion. It
    // runs while the world member still exists, since members are destroyed after this body.
    ~RBSmackableTest() override { world.Clear(); }

    // Returns null on failure, which callers must assert on. A fatal gtest assertion can't be used
    // here because it needs a function that returns void, hence the non-fatal check followed by a
    // plain return.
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
    // The count is static and shared by the whole process, so the test compares against the value
    // found at the start and not against zero.
    const int before = RBSmackable::GetRigidCount();
    RBSmackable *a = Make();
    RBSmackable *b = Make();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RBSmackable::GetRigidCount(), before + 2);
    // Clearing the world destroys both bodies, so a and b must not be used after this line.
    world.Clear();
    EXPECT_EQ(RBSmackable::GetRigidCount(), before);
}

// The choice is made on the square of the speed: below 4 one frame in four is tested, from 4 up to
// 225 one in two, from 225 on every frame. The cases sit just under and exactly on both limits:
// 1.99 squared is 3.96, 14.99 squared is 224.7.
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
        // Lines the frame counter up on a multiple of four, so that the first character of the
        // pattern stands for frame 0. The loop ends only because OnTaskSimulate advances the
        // counter that GetFrame returns.
        while (body->GetFrame() % 4 != 0)
            body->OnTaskSimulate(kStep);
        std::string seen;
        for (int i = 0; i < 4; ++i)
        {
            // The speed is set again before each question, as a simulated step may alter it and
            // the cases lie right at the limits: a small change to 1.99 or 2.0 would select
            // another pattern.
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
    // The bound of four steps turns a pair that fails to collide into a failed assertion below
    // instead of an endless loop.
    for (int i = 0; i < 4 && !body->HasHadCollision(); ++i)
        world.Sim().Step(1);
    ASSERT_TRUE(body->HasHadCollision());
    std::string seen;
    for (int i = 0; i < 4; ++i)
    {
        // Zero speed is the case that gives a single test in four frames before a collision. Four
        // ones can therefore come only from the collision, and the frame counter needs no lining
        // up because one in four holds from whatever frame it starts.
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
    // All three bodies are made alike, so the answer for the third one also serves as the unjoined
    // answer for the partner once the joint is released.
    const bool collides = body->CanCollideWith(*third);
    EXPECT_TRUE(collides);
    // The sleep answer is recorded and not assumed. What the test asserts is that the joint forces
    // it to false and that releasing the joint brings the old answer back.
    const bool sleeps = body->ShouldSleep();
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    // Joins the two bodies at the zero point of each. The third body stays free and acts as the
    // control: its answer must not change while the joint exists.
    Dynamics::Articulation::Create(body, zero, other, zero, Dynamics::Articulation::JF_NONE);
    EXPECT_FALSE(body->ShouldSleep());
    EXPECT_FALSE(body->CanCollideWith(*other));
    EXPECT_EQ(body->CanCollideWith(*third), collides);
    // Releasing by one of the two bodies is enough for this body to collide with its old partner
    // again.
    Dynamics::Articulation::Release(body);
    EXPECT_EQ(body->CanCollideWith(*other), collides);
    EXPECT_EQ(body->ShouldSleep(), sleeps);
}

TEST_F(RBSmackableTest, AttachedToTheWorldSkipsWorldAndGroundTests)
{
    RBSmackable *body = Make();
    ASSERT_NE(body, nullptr);
    // 20 m/s squared is 400, above the 225 limit, so the world is tested on every frame and the
    // answers below can't depend on the frame number.
    body->RigidBody::SetLinearVelocity({0.0f, 0.0f, 20.0f});
    EXPECT_TRUE(body->CanCollideWithWorld());
    // The ground answer before attaching is kept as the reference, because only its return to the
    // same value after detaching matters here.
    const bool ground = body->CanCollideWithGround();
    body->AttachedToWorld(true, 100.0f);
    EXPECT_FALSE(body->CanCollideWithWorld());
    EXPECT_FALSE(body->CanCollideWithGround());
    body->AttachedToWorld(false, 0.0f);
    EXPECT_TRUE(body->CanCollideWithWorld());
    EXPECT_EQ(body->CanCollideWithGround(), ground);
}

// GetDropTimer takes the time first and the speed second. It hands back the time only if both are
// above zero; otherwise the result is 0, which means no drop-out. A negative time counts as none.
TEST(SmackableRules, DropOutNeedsBothTimeAndSpeed)
{
    EXPECT_EQ(Smackable::GetDropTimer(0.0f, 2.0f), 0.0f);
    EXPECT_EQ(Smackable::GetDropTimer(3.0f, 0.0f), 0.0f);
    EXPECT_EQ(Smackable::GetDropTimer(-1.0f, 2.0f), 0.0f);
    EXPECT_EQ(Smackable::GetDropTimer(3.0f, 2.0f), 3.0f);
}

TEST(SmackableRules, ShapeHasAMinimumHalfSizeAndScaledBoxInertia)
{
    // Extents are half sizes in millimetres. 500 becomes 0.5 m; 10 would be 0.01 m and is raised
    // to the minimum of 0.025 m. -40 also ends at the minimum, which shows that the sign is not
    // dropped: its magnitude would have given 0.04 m.
    const int16_t extents[3] = {500, 10, -40}; // mm
    const UMath::Vector3 half = Smackable::HalfDimensions(extents);
    EXPECT_FLOAT_EQ(half.x, 0.5f);
    EXPECT_FLOAT_EQ(half.y, 0.025f);
    EXPECT_FLOAT_EQ(half.z, 0.025f);

    const UMath::Vector3 box = {0.5f, 1.0f, 1.5f}; // full sizes 1, 2, 3 m
    // Each axis uses the squares of the other two full sizes, times mass times 2 over 12, twice
    // the inertia of a solid box. With mass 6 the factor is 1, so x is 4 + 9 = 13, y is 1 + 9 = 10
    // and z is 1 + 4 = 5. A scale of zero or below leaves its axis as it is.
    const UMath::Vector3 plain = Smackable::BoxInertia(box, 6.0f, {0.0f, -1.0f, 0.0f});
    EXPECT_FLOAT_EQ(plain.x, (4.0f + 9.0f) * 6.0f * 2.0f / 12.0f);
    EXPECT_FLOAT_EQ(plain.y, (1.0f + 9.0f) * 6.0f * 2.0f / 12.0f);
    EXPECT_FLOAT_EQ(plain.z, (1.0f + 4.0f) * 6.0f * 2.0f / 12.0f);
    // Scales act per axis: 13 becomes 26, 5 becomes 2.5, and y keeps 10 because its scale is zero.
    const UMath::Vector3 scaled = Smackable::BoxInertia(box, 6.0f, {2.0f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(scaled.x, plain.x * 2.0f);
    EXPECT_FLOAT_EQ(scaled.y, plain.y);
    EXPECT_FLOAT_EQ(scaled.z, plain.z * 0.5f);
}

TEST(SmackableRules, SimplifyFarSmallOutOfViewFirstAndEqualWeightsByHandle)
{
    // In view the weight is (10 + 5) / 0.5 = 30. Out of view the second value counts twice, (10 +
    // 2 x 5) / 0.5 = 40. Dividing by the radius gives small props the larger weight.
    EXPECT_FLOAT_EQ(Smackable::SimplificationWeight(10.0f, 5.0f, true, 0.5f), 30.0f);
    EXPECT_FLOAT_EQ(Smackable::SimplificationWeight(10.0f, 5.0f, false, 0.5f), 40.0f);

    // Made-up handles that point at no object. They serve only for their order, so the rule under
    // test must compare them and not follow them.
    HSIMABLE__ *low = reinterpret_cast<HSIMABLE__ *>(0x100);
    HSIMABLE__ *high = reinterpret_cast<HSIMABLE__ *>(0x200);
    // The larger weight goes first even with the larger handle; the handle decides only between
    // equal weights. An entry does not come before itself, which a sort needs from its comparison.
    EXPECT_TRUE(Smackable::SimplifyBefore(3.0f, high, 2.0f, low));
    EXPECT_FALSE(Smackable::SimplifyBefore(2.0f, low, 3.0f, high));
    EXPECT_TRUE(Smackable::SimplifyBefore(2.0f, low, 2.0f, high));
    EXPECT_FALSE(Smackable::SimplifyBefore(2.0f, high, 2.0f, low));
    EXPECT_FALSE(Smackable::SimplifyBefore(2.0f, low, 2.0f, low));
}

TEST(SmackableRules, ImpactsPickSystemsAndLevels)
{
    using Info = Sim::Collision::Info;
    // Three entries are enough for the largest case, a player's car, which reaches the object,
    // player and vehicle systems.
    Smackable::ImpactStimulus out[3];
    // One call of ChooseImpacts and its answer. Only the first and last systems are listed; for
    // three results the middle one is checked separately. All results of a call share one level.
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
    // World and ground hits take their level from the speed, object hits from the impulse. World:
    // 44.703 / 44.703 = 1, whatever the small impulse. Ground: 4 / 10 = 0.4. Object: 22.3515 /
    // 44.703 = 0.5. The first case has all flags set and a large impulse, so only the speed below
    // 1 m/s can suppress it.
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
        // The count must be right before the entries are read: with a wrong one, the index n - 1
        // below could fall outside the array or on a leftover of the previous case.
        ASSERT_EQ(n, c.count) << c.what;
        // With no impact chosen, out still holds whatever an earlier case wrote, so there is
        // nothing to compare.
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

    // A level from 0 to 1 is spread over the steps 0 to 6, so 0.5 gives 3. Values outside that
    // range are held at the ends: -0.5 gives 0 and 7.5 gives 6.
    EXPECT_EQ(Smackable::TopImpactLevel(-0.5f), 0);
    EXPECT_EQ(Smackable::TopImpactLevel(0.0f), 0);
    EXPECT_EQ(Smackable::TopImpactLevel(0.5f), 3);
    EXPECT_EQ(Smackable::TopImpactLevel(1.0f), 6);
    EXPECT_EQ(Smackable::TopImpactLevel(7.5f), 6);
}

TEST(SmackableRules, ExplosionPushesUpToTheTargetSpeedAndNeverOnAnEmptyStep)
{
    const UMath::Vector3 normal = {0.0f, 1.0f, 0.0f};
    // The nines show whether the output was written: a push must replace all three components,
    // including those that end up zero.
    UMath::Vector3 force = {9.0f, 9.0f, 9.0f};
    // Only the speed along the normal counts, so the 3 m/s sideways is ignored. The body already
    // moves at 2 of the wanted 10 m/s, and the rest is gained in a single step: (10 - 2) x 5 / 0.5
    // = 80.
    ASSERT_TRUE(Smackable::ExplosionForce({3.0f, 2.0f, 0.0f}, normal, 10.0f, 5.0f, 0.5f, force));
    EXPECT_FLOAT_EQ(force.x, 0.0f);
    EXPECT_FLOAT_EQ(force.y, (10.0f - 2.0f) * 5.0f / 0.5f);
    EXPECT_FLOAT_EQ(force.z, 0.0f);

    force = {9.0f, 9.0f, 9.0f};
    EXPECT_FALSE(Smackable::ExplosionForce({0.0f, 10.0f, 0.0f}, normal, 10.0f, 5.0f, 0.5f, force)); // already as fast
    // The step length is a divisor in the force, so a step of zero or less is refused instead of
    // giving an infinite or reversed push.
    EXPECT_FALSE(Smackable::ExplosionForce({0.0f, 0.0f, 0.0f}, normal, 10.0f, 5.0f, 0.0f, force));
    EXPECT_FALSE(Smackable::ExplosionForce({0.0f, 0.0f, 0.0f}, normal, 10.0f, 5.0f, -0.1f, force));
    // A refusal leaves the caller's force as it was.
    EXPECT_EQ(force.y, 9.0f);
}

// ---- The prop object ----

namespace
{
using Info = Sim::Collision::Info;

// What happened to a test model, kept outside it because the simulation may destroy it.
struct ModelLog
{
    // Counters grow over a whole test unless the test resets the log, so a test with several props
    // has to read them as running totals.
    int released = 0;
    int restored = 0;
    int triggers = 0;
    // Where the last trigger was placed; an earlier placement is overwritten.
    UMath::Matrix4 trigger = UMath::Matrix4::kIdentity;
    bool triggerEnabled = false;
};

// A scenery model with the attributes of one "smackable" collection and a bounds root; it draws
// nothing and stands where its simable is.
class PropModel : public Sim::Model
{
  public:
    // The extra count equals the number of interfaces a derived class adds: two for the streamed
    // prop, one for the placeable one. A class that adds another interface must raise it. The log
    // is borrowed and has to outlive the model.
    PropModel(const char *collection, const CollisionGeometry::Bounds *geometry, ModelLog *log, unsigned int extra = 0)
        : Sim::Model(nullptr, geometry, UCrc32(), extra), mLog(log)
    {
        // The collection is found by its name's key. A name that is in no collection is the way a
        // test gets a model without prop attributes.
        mAttributes.Change(Attrib::FindCollection(Attrib::Gen::smackable::ClassKey(), Attrib::StringToKey(collection)));
    }
    void OnProcessFrame(float) override {}
    // Follows the simable while there is one. Without one the model reports the identity, so a
    // prop's position has to be read before the model lets go of it.
    void GetTransform(UMath::Matrix4 &transform) const override
    {
        transform = UMath::Matrix4::kIdentity;
        if (GetSimable() != nullptr)
            GetSimable()->GetTransform(transform);
    }
    const Attrib::Instance &GetAttributes() const override { return mAttributes; }
    // May return null, which is the default: a test that wants to see stimuli plugs its own engine
    // into the model before it makes the prop.
    EventSequencer::IEngine *GetEventSequencer() override { return mEngine; }
    // Counted before the base call, so nothing of this object is touched once the base class has
    // done its release.
    void ReleaseModel() override
    {
        ++mLog->released;
        Sim::Model::ReleaseModel();
    }
    // Lets a test pick the view state by hand, as this model draws nothing that could settle it.
    // The state doubles part of the simplification weight.
    void SetInView(bool inView) { mInView = inView; }

    EventSequencer::IEngine *mEngine = nullptr;

  protected:
    bool OnDraw(Sim::Packet *) override { return true; }
    ModelLog *mLog;

  private:
    Attrib::Instance mAttributes;
};

// A prop of the streamed scenery: it can restore its instance or arm a trigger where it lies.
class SceneryPropModel : public PropModel, public ISceneryModel, public ITriggerableModel
{
  public:
    // Two extra interfaces are registered on top of the model's own, matching the two bases
    // constructed here.
    SceneryPropModel(const char *collection, const CollisionGeometry::Bounds *geometry, ModelLog *log)
        : PropModel(collection, geometry, log, 2), ISceneryModel(this), ITriggerableModel(this)
    {
    }
    bool GetSceneryTransform(UMath::Matrix4 &transform) const override
    {
        transform = UMath::Matrix4::kIdentity;
        return true;
    }
    // Records the request only; no scenery instance is brought back. Tests use the count to tell
    // this ending from a placed trigger and from a released model.
    void RestoreScene() override { ++mLog->restored; }
    int GetSpawnerID() const override { return 0; }
    void WakeUp() override {}
    bool IsExcluded(unsigned int) const override { return false; }
    // Keeps the request without creating a trigger, so a prop that came to rest is not woken again
    // by the test itself.
    void PlaceTrigger(const UMath::Matrix4 &transform, bool enable) override
    {
        ++mLog->triggers;
        mLog->trigger = transform;
        mLog->triggerEnabled = enable;
    }
};

// A road-block prop placed by game code.
class PlaceablePropModel : public PropModel, public IPlaceableScenery
{
  public:
    // Being an IPlaceableScenery is what sets this model apart: its prop gets a plain rigid body,
    // is persistant and is exempt from simplification.
    PlaceablePropModel(const char *collection, const CollisionGeometry::Bounds *geometry, ModelLog *log)
        : PropModel(collection, geometry, log, 1), IPlaceableScenery(this)
    {
    }
    void PickUp() override {}
    bool Place(const UMath::Matrix4 &, bool) override { return true; }
    void Destroy() override {}
};

// The stimuli sent to named systems, besides those sent to all.
class SystemLog : public rbtest::StimulusLog
{
  public:
    using rbtest::StimulusLog::ProcessStimulus;
    // Takes the stimuli addressed to one system, while the base class logs those sent to all in
    // its own list. The using line keeps the base overloads visible, since an override of the same
    // name would hide them.
    bool ProcessStimulus(unsigned int system, unsigned int stimulus, float, EventSequencer::IContext *context,
                         EventSequencer::QueueMode mode) override
    {
        sent.push_back({system, stimulus});
        contexts.push_back(context);
        modes.push_back(mode);
        return true;
    }
    // System and stimulus pairs in the order of sending. The three lists grow together, one entry
    // a call, unless a test clears one of them.
    std::vector<std::pair<unsigned int, unsigned int>> sent;
    std::vector<EventSequencer::IContext *> contexts;
    std::vector<EventSequencer::QueueMode> modes;
};

// An explosion with fixed size and speed whose targets, damage and cause a test can set between
// calls. The expansion speed of 10 is the base of the push: a prop with an effect of 0.5 is driven
// towards 5 m/s.
class PropExplosion : public UTL::COM::Object, public IExplosion
{
  public:
    PropExplosion() : UTL::COM::Object(1), IExplosion(this) {}
    const UMath::Vector3 &GetOrigin() const override { return mOrigin; }
    float GetExpansionSpeed() const override { return 10.0f; }
    float GetMaximumRadius() const override { return 10.0f; }
    float GetRadius() const override { return 1.0f; }
    HCAUSE__ *GetCausality() const override { return mCause; }
    float GetCausalityTime() const override { return 0.0f; }
    bool HasDamage() const override { return mDamage; }
    unsigned int GetTargets() const override { return mTargets; }
    HMODEL__ *GetSource() const override { return nullptr; }

    UMath::Vector3 mOrigin = {0.0f, 0.0f, 0.0f};
    bool mDamage = false;
    unsigned int mTargets = EXPLOSION_TARGET_SMACKABLES;
    HCAUSE__ *mCause = nullptr;
};

// Counts how often it is told of an explosion and remembers the last object. Blame for a collision
// is ignored, so the count can't be raised by props touching each other.
class PropCause : public UTL::COM::Object, public ICause
{
  public:
    PropCause() : UTL::COM::Object(1), ICause(this) {}
    void OnCausedCollision(const Sim::Collision::Info &, ISimable *, ISimable *) override {}
    void OnCausedExplosion(IExplosion *, ISimable *to) override
    {
        ++mTold;
        mTo = to;
    }
    int mTold = 0;
    ISimable *mTo = nullptr;
};

// The common base of the collections: mass 20 and otherwise the defaults of the description. Each
// test collection then changes only what it is named for.
testsupport::SmackableDesc Prop(const char *name)
{
    testsupport::SmackableDesc desc;
    desc.name = name;
    desc.mass = 20.0f;
    return desc;
}

// Every collection departs from the plain crate in one or two settings, so a difference in
// behaviour can be put down to them. Tests find them by name, and changing a value here shifts the
// times and forces they expect.
std::vector<testsupport::SmackableDesc> PropCollections()
{
    std::vector<testsupport::SmackableDesc> props;
    props.push_back(Prop("crate"));
    testsupport::SmackableDesc attached = Prop("bollard");
    attached.detachForce = 500.0f;
    props.push_back(attached);
    testsupport::SmackableDesc weightless = Prop("ghost");
    // Above zero but too small: creation has to refuse it, which shows that the mass test is not
    // simply for zero.
    weightless.mass = 1e-6f;
    props.push_back(weightless);
    testsupport::SmackableDesc simple = Prop("can");
    simple.simplePhysics = true;
    props.push_back(simple);
    testsupport::SmackableDesc sinking = Prop("sinker");
    // Time in seconds first, then speed in m/s: 0.5 s at 2 m/s sinks the prop by 1 m. The next two
    // collections zero one of the values each.
    sinking.dropout = {0.5f, 2.0f};
    props.push_back(sinking);
    testsupport::SmackableDesc noTime = Prop("notime");
    noTime.dropout = {0.0f, 2.0f};
    props.push_back(noTime);
    testsupport::SmackableDesc noSpeed = Prop("nospeed");
    noSpeed.dropout = {0.5f, 0.0f};
    props.push_back(noSpeed);
    testsupport::SmackableDesc grounded = Prop("grounded");
    grounded.allowOffWorld = false;
    props.push_back(grounded);
    testsupport::SmackableDesc aging = Prop("aging");
    aging.autoSimplify = 0.5f;
    props.push_back(aging);
    testsupport::SmackableDesc far = Prop("far");
    far.canSimplify = 5;
    props.push_back(far);
    testsupport::SmackableDesc loud = Prop("loud");
    loud.eventSequencer = "propseq";
    loud.explosionEffect = 0.5f;
    props.push_back(loud);
    testsupport::SmackableDesc extras = Prop("extras");
    // The empty first entry stands for an unused slot and must be skipped, so only one extra
    // behaviour is loaded.
    extras.behaviors = {"", "VTPlain"};
    props.push_back(extras);
    testsupport::SmackableDesc moment = Prop("heavy");
    // Scales x by 2 and z by 0.5; the zero leaves y at the box's own inertia.
    moment.moment = {2.0f, 0.0f, 0.5f};
    props.push_back(moment);
    return props;
}

// Returns a function that the harness calls while it builds the attribute vault, so the
// collections exist before any model looks one up.
testsupport::SimHarness::Extra PropAttributes()
{
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        rbtest::Specs specs("default");
        specs.Gravity(-9.81f);
        // This call yields another such function, which is run at once on the same schema and
        // vault to add the body attributes under the gravity set above.
        rbtest::RigidBodyAttributes({specs}, {})(schema, vault);
        // The class is added to the schema before the collections that belong to it.
        testsupport::AddSmackableClass(schema);
        vault.ExportClass("smackable");
        for (const testsupport::SmackableDesc &desc : PropCollections())
            testsupport::AddSmackableCollection(vault, desc);
    };
}

// Runs real props in a full simulation over a small ground patch. Models write into the fixture's
// log, and the teardown checks that no prop and no manager survive.
class SmackableTest : public ::testing::Test
{
  protected:
    SmackableTest() : sim({}, PropAttributes()) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        EventManager::Init();
        // Gives the props real ground to lie on. Several tests rely on the patch being small: a
        // position of 30 m out lies beyond it.
        scenery = std::make_unique<rbtest::LoadedWorld>(patch.world, patch.pack);
        ASSERT_TRUE(scenery->IsLoaded());
        testsupport::BoundsWriter writer;
        // A cube of 1 m given by half sizes, the default shape of the props. Its radius is the
        // square root of 3 x 0.25, about 0.87 m.
        writer.Add({"box", {testsupport::BoundsBox("ROOT", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 0)}, {}});
        testsupport::BoundsNode root = testsupport::BoundsBox("ROOT", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 0);
        // The same cube with one child that marks the centre of gravity, off centre in y and z so
        // that both can be recognised.
        root.children.push_back(testsupport::BoundsCog({0.0f, -0.2f, 0.1f}));
        writer.Add({"weighted", {root}, {}});
        // The block holds the loaded chunk and is kept until the teardown, where the same chunk is
        // handed to the unloader.
        bounds = std::make_unique<testsupport::UBlock>(writer.Chunk());
        ASSERT_EQ(LoaderBounds(BoundsChunk()), 1);
        box = CollisionGeometry::Lookup(UCrc32("box"))->GetRoot();
        weighted = CollisionGeometry::Lookup(UCrc32("weighted"))->GetRoot();
    }
    void TearDown() override
    {
        // Events still queued are run while the simulation and its objects exist, before the
        // shutdown takes them away.
        EventManager::RunEvents();
        sim.Shutdown();
        // Checked after every test in this fixture: the shutdown must leave neither the manager
        // nor any entry in the prop table, even if the test left props alive.
        EXPECT_FALSE(Smackable::Manager::Exists());
        EXPECT_EQ(Smackable::Table::Count(), 0u);
        // The ground goes only after the simulation, so no body is left that could still ask for
        // it.
        scenery.reset();
        // The setup may have stopped at an assertion before the block was made, in which case
        // there is nothing to unload.
        if (bounds != nullptr)
            UnloaderBounds(BoundsChunk());
    }
    bChunk *BoundsChunk() { return reinterpret_cast<bChunk *>(bounds->Data()); }

    // Makes a model on the heap that reports to the fixture's log. A null geometry is replaced by
    // the plain box, so a model that is to have none must be constructed directly.
    template <typename M = SceneryPropModel>
    M *Model(const char *collection, const CollisionGeometry::Bounds *geometry = nullptr)
    {
        return new M(collection, geometry != nullptr ? geometry : box, &log);
    }
    // Goes through the factory by name, so refusals show as null: the cast of a null result is
    // null as well. The position sits in the fourth row of an otherwise unrotated matrix.
    Smackable *Make(IModel *model, const UMath::Vector3 &at, bool virgin, bool simple = false)
    {
        UMath::Matrix4 matrix = UMath::Matrix4::kIdentity;
        matrix.v3 = {at.x, at.y, at.z, 1.0f};
        const SmackableParams params(matrix, virgin, model, simple);
        return dynamic_cast<Smackable *>(ISimable::CreateInstance(UCrc32("Smackable"), params));
    }
    // Queued events are run after each single step and not once at the end, so that an event takes
    // effect before the next step begins.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            sim.Step(1);
            EventManager::RunEvents();
        }
    }
    // Steps until the prop is killed (it lives until the next step's collection); false if it lives on.
    bool StepUntilKilled(Smackable *prop, int limit)
    {
        for (int i = 0; i < limit && !prop->IsDirty(); ++i)
            Step();
        return prop->IsDirty();
    }
    // Null if the prop has no such mechanic; tests use that to see that the effects are gone or
    // were not loaded.
    static const Behavior *Mechanic(const Smackable *prop, const Attrib::StringKey &mechanic)
    {
        return prop->FindBehavior(MechanicKey(mechanic));
    }

    // Declared before the harness and therefore destroyed after it, so models that go away with
    // the simulation still have a log to write to.
    ModelLog log;
    testsupport::PhysicsHarness sim;
    // Has to stay ahead of the loaded world, which is built from its two parts and is destroyed
    // before it.
    rbtest::Scenery patch = rbtest::GroundPatch();
    std::unique_ptr<rbtest::LoadedWorld> scenery;
    std::unique_ptr<testsupport::UBlock> bounds;
    const CollisionGeometry::Bounds *box = nullptr;
    const CollisionGeometry::Bounds *weighted = nullptr;
};
} // namespace

TEST_F(SmackableTest, CreationRefusesWhatCannotBeAProp)
{
    PropModel *noAttributes = Model<PropModel>("no such prop");
    // Constructed directly because the helper would put the default box in place of the null
    // geometry.
    PropModel *noGeometry = new PropModel("crate", nullptr, &log);
    PropModel *weightless = Model<PropModel>("ghost");
    const UMath::Vector3 at = {0.0f, 0.5f, 0.0f};
    EXPECT_EQ(Make(nullptr, at, false), nullptr);
    EXPECT_EQ(Make(noAttributes, at, false), nullptr);
    EXPECT_EQ(Make(noGeometry, at, false), nullptr);
    EXPECT_EQ(Make(weightless, at, false), nullptr);
    // Parameters of another kind of object: the factory for props must recognise that they are not
    // its own and refuse.
    const ExplosionParams wrong(at, 1.0f, 1.0f, 0.1f, nullptr, false, false, 0);
    EXPECT_EQ(ISimable::CreateInstance(UCrc32("Smackable"), wrong), nullptr);
    EXPECT_EQ(Smackable::Table::Count(), 0u);
    EXPECT_FALSE(Smackable::Manager::Exists());
    // A refused creation must not leave the model tied to a simable that does not exist.
    EXPECT_EQ(noAttributes->GetSimable(), nullptr);
}

TEST_F(SmackableTest, AFullPropTakesItsModelWithABoxBodyAndEffects)
{
    // This collection has the scaled moment, so one prop serves for both the general setup and the
    // inertia.
    PropModel *model = Model("heavy");
    Smackable *prop = Make(model, {1.0f, 0.5f, 2.0f}, false);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetSimableType(), SIMABLE_SMACKABLE);
    EXPECT_EQ(prop->GetWorldID(), model->GetWorldID());
    // The link has to hold both ways: the model knows its simable and the prop knows its model and
    // the model's handle.
    EXPECT_EQ(model->GetSimable(), static_cast<ISimable *>(prop));
    EXPECT_EQ(prop->GetModel(), static_cast<IModel *>(model));
    EXPECT_EQ(prop->GetModelHandle(), model->GetInstanceHandle());
    EXPECT_TRUE(Smackable::Manager::Exists());
    ASSERT_NE(prop->GetManageTask(), nullptr);
    EXPECT_FALSE(prop->IsRequired());
    EXPECT_TRUE(prop->IsRenderable());

    ASSERT_NE(Mechanic(prop, BEHAVIOR_MECHANIC_RIGIDBODY), nullptr);
    EXPECT_EQ(Mechanic(prop, BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("RBSmackable"));
    ASSERT_NE(Mechanic(prop, BEHAVIOR_MECHANIC_EFFECTS), nullptr);
    EXPECT_EQ(Mechanic(prop, BEHAVIOR_MECHANIC_EFFECTS)->GetSignature(), UCrc32("EffectsSmackable"));
    ASSERT_NE(prop->GetCollisionBody(), nullptr);
    // A full body answers as a collision body and not as a simple one. Tests use this pair of
    // queries throughout to see which kind a prop has.
    EXPECT_EQ(prop->GetSimpleBody(), nullptr);

    const IRigidBody *body = prop->GetRigidBody();
    EXPECT_FLOAT_EQ(body->GetMass(), 20.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().z, 2.0f);
    EXPECT_FLOAT_EQ(prop->GetRadius(), std::sqrt(0.75f));
    // A 1 m cube: (1 + 1) / 12 x mass x 2, MOMENT scaling x and z only.
    const UMath::Vector3 &inertia = prop->GetCollisionBody()->GetInertiaTensor();
    // About 6.67, so the expected tensor is about 13.33, 6.67 and 3.33.
    const float plain = 2.0f / 12.0f * 20.0f * 2.0f;
    EXPECT_NEAR(inertia.x, plain * 2.0f, 1e-4f);
    EXPECT_NEAR(inertia.y, plain, 1e-4f);
    EXPECT_NEAR(inertia.z, plain * 0.5f, 1e-4f);
    // Knocked free: awake and loose.
    EXPECT_FALSE(prop->GetCollisionBody()->IsSleeping());
    EXPECT_FALSE(prop->GetCollisionBody()->IsAttachedToWorld());
}

TEST_F(SmackableTest, AVirginPropStartsAtRestAndStaysAttachedOnlyWithADetachForce)
{
    Smackable *loose = Make(Model("crate"), {0.0f, 0.5f, 0.0f}, true);
    Smackable *attached = Make(Model("bollard"), {3.0f, 0.5f, 0.0f}, true);
    // The same collection as the attached prop, but not virgin: a detach force alone does not
    // fasten a prop that was already knocked loose.
    Smackable *knocked = Make(Model("bollard"), {-3.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(attached, nullptr);
    ASSERT_NE(knocked, nullptr);
    // Asleep but not attached: for a virgin prop, starting at rest and being fastened to the world
    // are separate things.
    EXPECT_TRUE(loose->GetCollisionBody()->IsSleeping());
    EXPECT_FALSE(loose->GetCollisionBody()->IsAttachedToWorld());
    EXPECT_TRUE(attached->GetCollisionBody()->IsAttachedToWorld());
    EXPECT_FALSE(knocked->GetCollisionBody()->IsAttachedToWorld());
}

TEST_F(SmackableTest, ExtraBehavioursLoadUnderTheirOwnNames)
{
    // Has to exist before the prop is made, as the load it is to record happens during creation.
    vehtest::Journal journal;
    Smackable *prop = Make(Model("extras"), {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(prop, nullptr);
    const Behavior *extra = prop->FindBehavior(UCrc32("VTPlain"));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetSignature(), UCrc32("VTPlain"));
    EXPECT_EQ(journal.Of("load"), std::vector<std::string>{"VTPlain"});
    EXPECT_EQ(prop->GetBehaviors().size(), 3u); // body, effects and the one named
}

TEST_F(SmackableTest, TheCogChildSetsTheCentreOfGravity)
{
    Smackable *prop = Make(Model("crate", weighted), {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(prop, nullptr);
    const UMath::Vector3 &cog = prop->GetCollisionBody()->GetCenterOfGravity();
    EXPECT_NEAR(cog.x, 0.0f, 1e-6f);
    EXPECT_NEAR(cog.y, -0.2f, 1e-6f);
    EXPECT_NEAR(cog.z, 0.1f, 1e-6f);
}

// Both roads to a simple prop, its attributes or a request at creation, have to give the same
// body. Such a prop starts without collisions against rigid and simple bodies alike.
TEST_F(SmackableTest, ASimplePropHasASphereWithoutEffects)
{
    struct Case
    {
        const char *what;
        const char *collection;
        bool forced;
    };
    const Case cases[] = {{"SimplePhysics", "can", false}, {"asked for", "crate", true}};
    // The first prop still exists when the second is made, so they are set 3 m apart.
    float x = 0.0f;
    for (const Case &c : cases)
    {
        Smackable *prop = Make(Model(c.collection), {x, 0.5f, 0.0f}, false, c.forced);
        x += 3.0f;
        ASSERT_NE(prop, nullptr) << c.what;
        EXPECT_EQ(Mechanic(prop, BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("SimpleRigidBody")) << c.what;
        EXPECT_EQ(Mechanic(prop, BEHAVIOR_MECHANIC_EFFECTS), nullptr) << c.what;
        ASSERT_NE(prop->GetSimpleBody(), nullptr) << c.what;
        EXPECT_EQ(prop->GetCollisionBody(), nullptr) << c.what;
        EXPECT_FALSE(prop->GetSimpleBody()->CanCollideWithRB()) << c.what;
        EXPECT_FALSE(prop->GetSimpleBody()->CanCollideWithSRB()) << c.what;
        // The sphere keeps the radius of the box's half diagonal.
        EXPECT_FLOAT_EQ(prop->GetRigidBody()->GetRadius(), std::sqrt(0.75f)) << c.what;
    }
}

TEST_F(SmackableTest, ASimplePropFallsUnderTheTuningsGravity)
{
    Smackable *prop = Make(Model("can"), {0.0f, 5.0f, 0.0f}, false);
    ASSERT_NE(prop, nullptr);
    // Half a second. Free fall would give 4.9 m/s and a drop of about 1.2 m, from 5 m to about 3.8
    // m, which is why the limits are 4 and 5 m/s and a height under 4 m.
    Step(30);
    UMath::Vector3 velocity;
    prop->GetLinearVelocity(velocity);
    // About 9.81 m/s^2 for 0.5 s, less the simple body's friction.
    EXPECT_LT(velocity.y, -4.0f);
    EXPECT_GT(velocity.y, -5.0f);
    EXPECT_LT(prop->GetPosition().y, 4.0f);
}

TEST_F(SmackableTest, APlaceablePropIsPersistantWithAPlainRigidBody)
{
    // Made as virgin, which puts an ordinary prop to sleep, to show that a placeable one starts
    // awake all the same.
    Smackable *prop = Make(Model<PlaceablePropModel>("crate"), {0.0f, 0.5f, 0.0f}, true);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->IsPersistant());
    EXPECT_EQ(Mechanic(prop, BEHAVIOR_MECHANIC_RIGIDBODY)->GetSignature(), UCrc32("RigidBody"));
    // Placed props are active from the start and never simplified.
    EXPECT_FALSE(prop->GetCollisionBody()->IsSleeping());
    EXPECT_FALSE(prop->Simplify());
    // Killing a persistant prop leaves its model alone: it is neither released nor cut off from
    // the prop.
    prop->Kill();
    EXPECT_EQ(log.released, 0);
    EXPECT_NE(prop->GetModel(), nullptr);
}

TEST_F(SmackableTest, TwentyFullBodiesAreMadeFreelyThenAnotherPropIsSimplified)
{
    // Full prop bodies owned by other objects cannot be simplified.
    float x = -15.0f;
    // Makes one full prop body that belongs to a plain test object, so it counts towards the limit
    // but is out of reach of the props' simplification. The position is captured by reference and
    // moves on 1 m with each call.
    auto foreignBody = [&x]()
    {
        auto *owner = new testsupport::TestPhysicsObject(Attrib::Instance(), 0, SIMABLE_SMACKABLE);
        rbtest::BodyStart start;
        start.position = {x, 0.5f, 15.0f};
        x += 1.0f;
        RBComplexParams params(start.position, start.velocity, start.angularVelocity, start.matrix, start.mass,
                               start.moment, start.dimension, true, nullptr, 0);
        return owner->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY), UCrc32("RBSmackable"), params) != nullptr;
    };
    // One short of the limit, so the first real prop fills the last free place.
    for (int i = 0; i < Smackable::kMaxFreeRigidBodies - 1; ++i)
        ASSERT_TRUE(foreignBody());
    Smackable *first = Make(Model("crate"), {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(RBSmackable::GetRigidCount(), Smackable::kMaxFreeRigidBodies);

    // The 21st full body turns the one prop that may be simplified into a simple body.
    Smackable *second = Make(Model("crate"), {3.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(second, nullptr);
    // The first prop is changed in place and lives on with a simple body; its place among the full
    // bodies goes to the second, which keeps the count unchanged.
    EXPECT_NE(first->GetSimpleBody(), nullptr);
    EXPECT_NE(second->GetCollisionBody(), nullptr);
    EXPECT_EQ(RBSmackable::GetRigidCount(), Smackable::kMaxFreeRigidBodies);

    // With every full body foreign nothing may be simplified: a full prop is refused, simple and
    // placeable ones are not.
    ASSERT_TRUE(foreignBody());
    // The extra foreign body has raised the count above the limit; simplifying the second prop
    // brings it back, now with foreign bodies only.
    ASSERT_TRUE(second->Simplify());
    ASSERT_EQ(RBSmackable::GetRigidCount(), Smackable::kMaxFreeRigidBodies);
    PropModel *refused = Model("crate");
    EXPECT_EQ(Make(refused, {6.0f, 0.5f, 0.0f}, false), nullptr);
    EXPECT_EQ(refused->GetSimable(), nullptr);
    EXPECT_NE(Make(Model("can"), {9.0f, 0.5f, 0.0f}, false), nullptr);
    // The placeable prop uses the plain RigidBody, which is not counted here, so the limit does
    // not concern it and the total below stays the same.
    EXPECT_NE(Make(Model<PlaceablePropModel>("crate"), {-6.0f, 0.5f, 0.0f}, false), nullptr);
    EXPECT_EQ(RBSmackable::GetRigidCount(), Smackable::kMaxFreeRigidBodies);
}

TEST_F(SmackableTest, WithoutRoomForItsBodyAPropIsRefusedAndIdlePropsMakeRoom)
{
    // 52 rigid bodies of objects that must stay: no room for another full body.
    for (int i = 0; i < 52; ++i)
    {
        rbtest::BodyStart start;
        start.position = {-15.0f + 0.5f * static_cast<float>(i), 0.5f, 15.0f};
        ASSERT_NE(rbtest::RigidBodyWorld::MakeOn(
                      new testsupport::TestPhysicsObject(Attrib::Instance(), 0, SIMABLE_VEHICLE), start),
                  nullptr);
    }
    // A placeable prop is exempt from the limit on full bodies, so the refusal below can only come
    // from the lack of room for a rigid body.
    PropModel *placed = Model<PlaceablePropModel>("crate");
    EXPECT_EQ(Make(placed, {0.0f, 0.5f, 0.0f}, false), nullptr);
    EXPECT_EQ(placed->GetSimable(), nullptr);

    // Simple bodies: 72 props fill them; the next asks the simulation to dispose of one (props are
    // never required) and is refused, and once that one is gone there is room again.
    std::vector<Smackable *> cans;
    for (int i = 0; i < 72; ++i)
    {
        Smackable *can = Make(Model("can"), {-15.0f + 0.4f * static_cast<float>(i), 0.5f, -5.0f}, false);
        ASSERT_NE(can, nullptr) << i;
        cans.push_back(can);
    }
    // Asking for a body marks an idle prop for disposal, but its place is not free until the next
    // step has collected it, so this request itself still fails.
    EXPECT_EQ(Make(Model("can"), {0.0f, 0.5f, 5.0f}, false), nullptr);
    int disposed = 0;
    // The killed prop can still be read here because it exists until the next step; after that
    // step its pointer in the list is no longer valid.
    for (Smackable *can : cans)
        disposed += can->IsDirty() ? 1 : 0;
    EXPECT_EQ(disposed, 1);
    Step();
    EXPECT_NE(Make(Model("can"), {0.0f, 0.5f, 5.0f}, false), nullptr);
}

TEST_F(SmackableTest, TheManagerSimplifiesTheHeaviestWeightFirstThenBySmallerHandle)
{
    std::vector<Smackable *> crates;
    // One crate above the managed number, and the far prop adds another, so the manager has
    // exactly two props to simplify before it must stop.
    for (int i = 0; i < Smackable::kManagedRigidBodies + 1; ++i)
    {
        Smackable *prop = Make(Model("crate"), {-15.0f + 2.5f * static_cast<float>(i), 0.5f, 0.0f}, false);
        ASSERT_NE(prop, nullptr);
        crates.push_back(prop);
    }
    // Out of view (the model's default), CAN_SIMPLIFY counts twice: (0 + 2 x 5) / radius.
    Smackable *far = Make(Model("far"), {0.0f, 0.5f, 10.0f}, false);
    ASSERT_NE(far, nullptr);
    EXPECT_FLOAT_EQ(far->GetSimplifyWeight(), 10.0f / std::sqrt(0.75f));
    static_cast<PropModel *>(far->GetModel())->SetInView(true);
    // The weight is a stored value: changing the view state does not show until it is calculated
    // again.
    far->CalcSimplificationWeight();
    EXPECT_FLOAT_EQ(far->GetSimplifyWeight(), 5.0f / std::sqrt(0.75f));
    // The crates have weight zero, so among them only the handle decides.
    EXPECT_FLOAT_EQ(crates[0]->GetSimplifyWeight(), 0.0f);
    ASSERT_EQ(RBSmackable::GetRigidCount(), Smackable::kManagedRigidBodies + 2);

    const int runSteps = 10; // the manager's task runs every 0.1 s
    Step(runSteps);
    EXPECT_EQ(Smackable::Table::GetList()[0], far);
    EXPECT_NE(far->GetSimpleBody(), nullptr);
    // One prop fewer after the first wait although two were above the number: they are simplified
    // one at a time, the heaviest first.
    EXPECT_EQ(RBSmackable::GetRigidCount(), Smackable::kManagedRigidBodies + 1);
    Step(runSteps);
    EXPECT_NE(crates[0]->GetSimpleBody(), nullptr); // equal weights: the smaller handle first
    EXPECT_EQ(crates[1]->GetSimpleBody(), nullptr);
    EXPECT_EQ(RBSmackable::GetRigidCount(), Smackable::kManagedRigidBodies);
    // With the count down to the managed number the manager leaves the remaining props alone,
    // however long it runs.
    Step(runSteps * 2);
    EXPECT_EQ(RBSmackable::GetRigidCount(), Smackable::kManagedRigidBodies);
}

TEST_F(SmackableTest, AnOldPropBecomesSimpleAndStopsItsEffects)
{
    Smackable *prop = Make(Model("aging"), {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(prop, nullptr);
    Step(29); // 0.483 s
    ASSERT_NE(prop->GetCollisionBody(), nullptr);
    EXPECT_NE(Mechanic(prop, BEHAVIOR_MECHANIC_EFFECTS), nullptr);
    // 31 steps are 0.517 s, just past the 0.5 s after which this collection is simplified.
    Step(2);
    EXPECT_EQ(prop->GetCollisionBody(), nullptr);
    ASSERT_NE(prop->GetSimpleBody(), nullptr);
    EXPECT_EQ(Mechanic(prop, BEHAVIOR_MECHANIC_EFFECTS), nullptr);
    // Growing old costs the prop its full body and its effects, not its life.
    EXPECT_FALSE(prop->IsDirty());
}

TEST_F(SmackableTest, AtRestAVirginAttachedPropRestoresItsSceneryAndAFreedOneLeavesATrigger)
{
    Smackable *attached = Make(Model("bollard"), {3.0f, 0.5f, 0.0f}, true);
    ASSERT_NE(attached, nullptr);
    // One second is the limit for coming to rest. After the kill the prop can still be asked for
    // its model, as the next step has not run yet.
    ASSERT_TRUE(StepUntilKilled(attached, 60));
    EXPECT_EQ(log.restored, 1);
    EXPECT_EQ(log.triggers, 0);
    EXPECT_EQ(log.released, 0);
    // The model has been handed back to the scenery and is no longer the prop's, yet it was not
    // released: it goes on standing where it was.
    EXPECT_EQ(attached->GetModel(), nullptr);

    Smackable *loose = Make(Model("crate"), {-3.0f, 0.5f, 2.0f}, true);
    ASSERT_NE(loose, nullptr);
    ASSERT_TRUE(StepUntilKilled(loose, 60));
    // Still 1 from the first prop, as the log runs on; only the trigger count belongs to the loose
    // one.
    EXPECT_EQ(log.restored, 1);
    EXPECT_EQ(log.triggers, 1);
    EXPECT_TRUE(log.triggerEnabled);
    // The trigger lies where the prop came to rest, so the next touch finds it there.
    EXPECT_NEAR(log.trigger.v3.x, -3.0f, 1e-4f);
    EXPECT_NEAR(log.trigger.v3.z, 2.0f, 1e-4f);
    EXPECT_EQ(log.released, 0);
    EXPECT_EQ(loose->GetModel(), nullptr);
}

TEST_F(SmackableTest, RestingOffAFaceReleasesTheModel)
{
    // Beyond the ground patch there is no face to leave a trigger on.
    Smackable *prop = Make(Model("crate"), {30.0f, 0.5f, 30.0f}, true);
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(StepUntilKilled(prop, 60));
    EXPECT_EQ(log.triggers, 0);
    EXPECT_EQ(log.restored, 0);
    EXPECT_EQ(log.released, 1);
}

TEST_F(SmackableTest, DropOutNeedsBothTimeAndSpeedThenSinksAndDies)
{
    struct Case
    {
        const char *collection;
        bool sinks;
    };
    const Case cases[] = {{"sinker", true}, {"notime", false}, {"nospeed", false}};
    float x = -6.0f;
    for (const Case &c : cases)
    {
        // A fresh count for each case. The log is overwritten in place, so models that hold its
        // address go on writing to it.
        log = ModelLog();
        Smackable *prop = Make(Model(c.collection), {x, 0.5f, 0.0f}, true);
        x += 6.0f;
        ASSERT_NE(prop, nullptr) << c.collection;
        bool sank = false;
        // Two seconds leave room for coming to rest and for the half second of sinking.
        for (int i = 0; i < 120 && !prop->IsDirty(); ++i)
        {
            Step();
            // Remembers a drop-out seen on any step, so the answer does not hang on the state the
            // prop is in when it dies.
            sank = sank || prop->IsDroppingOut();
        }
        ASSERT_TRUE(prop->IsDirty()) << c.collection;
        EXPECT_EQ(sank, c.sinks) << c.collection;
        if (c.sinks)
        {
            // 0.5 s at 2 m/s, with modelling and triggering off.
            EXPECT_NEAR(prop->GetPosition().y, 0.5f - 1.0f, 0.05f);
            EXPECT_FALSE(prop->GetCollisionBody()->IsModeling());
            EXPECT_FALSE(prop->GetCollisionBody()->IsTriggering());
            EXPECT_EQ(log.released, 1) << c.collection;
            EXPECT_EQ(log.triggers, 0) << c.collection;
        }
        else
        {
            EXPECT_EQ(log.triggers, 1) << c.collection;
            EXPECT_EQ(log.released, 0) << c.collection;
        }
        Step(); // collected
    }
}

TEST_F(SmackableTest, OneSecondOffTheWorldKillsUnlessAllowed)
{
    // Both props in the air are beyond the ground patch and differ only in being allowed there.
    // The third has the strict setting but stands on the ground.
    Smackable *strict = Make(Model("grounded"), {30.0f, 5.0f, 30.0f}, false);
    Smackable *free = Make(Model("crate"), {-30.0f, 5.0f, 30.0f}, false);
    Smackable *onGround = Make(Model("grounded"), {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(strict, nullptr);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(onGround, nullptr);
    Step(50); // five management runs: 0.83 s off the world
    EXPECT_FALSE(strict->IsDirty());
    EXPECT_GT(strict->GetOffWorldTimer(), 0.8f);
    // Together with the 50 steps above this makes 60, a full second off the world.
    Step(10);
    EXPECT_TRUE(strict->IsDirty());
    EXPECT_EQ(log.released, 1);
    EXPECT_FALSE(free->IsDirty());
    // For a prop that may leave the world the time is not even counted; for the one on the ground
    // there is none to count.
    EXPECT_EQ(free->GetOffWorldTimer(), 0.0f);
    EXPECT_FALSE(onGround->IsDirty());
    EXPECT_EQ(onGround->GetOffWorldTimer(), 0.0f);
}

TEST_F(SmackableTest, ImpactsFireTheirLevelsIntoTheModelsSequencer)
{
    SystemLog engine;
    PropModel *model = Model("loud");
    model->mEngine = &engine;
    Smackable *prop = Make(model, {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->GetEventSequencer(), &engine);
    EXPECT_TRUE(Sim::Collision::IsListening(prop, prop->GetInstanceHandle()));
    // Serves only as the owner of a handle that counts as a vehicle; it has no body and takes no
    // part in the movement.
    auto *car = new testsupport::TestPhysicsObject(Attrib::Instance(), 0, SIMABLE_VEHICLE);

    // One collision report and the stimuli it must cause. Each listed system receives all levels
    // from 0 up to the top one, so a top level of 3 means four stimuli.
    struct Case
    {
        const char *what;
        Info::CollisionType type;
        bool asB;                                        // the prop is object B
        bool withCar;                                    // the other object is a vehicle
        float closing;                                   // m/s
        float impulse;                                   // of the prop
        std::vector<std::pair<unsigned int, int>> fired; // system, top level
    };
    // Top levels are six times the impact, rounded down: 1 / 44.703 x 6 gives 0, 2 / 10 x 6 = 1.2
    // gives 1, and 22.3515 / 44.703 x 6 gives 3. The case without stimuli has to come first, as it
    // also checks that no collision position has been stored yet.
    const Case cases[] = {
        {"closing just below 1 m/s", Info::WORLD, false, false, 0.99f, 0.0f, {}},
        {"world at 100 mph", Info::WORLD, false, false, 44.703f, 0.0f, {{Smackable::kSystem_World, 6}}},
        {"world hit at rest level 0", Info::WORLD, false, false, 1.0f, 0.0f, {{Smackable::kSystem_World, 0}}},
        {"ground at 2 m/s", Info::GROUND, false, false, 2.0f, 0.0f, {{Smackable::kSystem_Ground, 1}}},
        {"a car hits it as B",
         Info::OBJECT,
         true,
         true,
         3.0f,
         22.3515f,
         {{Smackable::kSystem_Object, 3}, {Smackable::kSystem_Vehicle, 3}}},
    };
    for (const Case &c : cases)
    {
        // Only the pairs are cleared; contexts and modes pile up, which does no harm because the
        // same value is expected of every entry.
        engine.sent.clear();
        Info info = {};
        info.SetType(c.type);
        info.position = {1.0f, 2.0f, 3.0f};
        info.closingVel = {0.0f, 0.0f, -c.closing};
        HSIMABLE__ *other = c.withCar ? car->GetInstanceHandle() : nullptr;
        info.objA = c.asB ? other : prop->GetInstanceHandle();
        info.objB = c.asB ? prop->GetInstanceHandle() : other;
        (c.asB ? info.impulseB : info.impulseA) = c.impulse;
        (c.asB ? info.objBVel : info.objAVel) = {4.0f, 0.0f, 0.0f};
        // The report is handed over directly, without a simulated collision, so its numbers are
        // exactly those of the case.
        prop->OnCollision(info);
        std::vector<std::pair<unsigned int, unsigned int>> expected;
        for (const auto &f : c.fired)
            for (int level = 0; level <= f.second; ++level)
                expected.push_back({f.first, DamageZone::GetImpactStimulus(static_cast<unsigned int>(level))});
        EXPECT_EQ(engine.sent, expected) << c.what;
        // The fourth component marks whether a collision has been stored: 0 before the first
        // impact that counts, 1 from then on.
        const float w = c.fired.empty() ? 0.0f : 1.0f;
        EXPECT_EQ(prop->GetLastCollisionPosition().w, w) << c.what;
        for (EventSequencer::IContext *context : engine.contexts)
            EXPECT_EQ(context, static_cast<EventSequencer::IContext *>(prop)) << c.what;
        for (EventSequencer::QueueMode mode : engine.modes)
            EXPECT_EQ(mode, EventSequencer::QUEUE_ALLOW) << c.what;
        if (!c.fired.empty())
        {
            // The stored speed is the prop's own side of the report, taken from object B when the
            // prop is B.
            EXPECT_FLOAT_EQ(prop->GetLastImpactSpeed().x, 4.0f) << c.what;
        }
    }
    // The effects that the stimuli start can ask the prop where it was hit; it answers with the
    // position of the last impact.
    EventDynamicData data = {};
    EXPECT_TRUE(prop->SetDynamicData(nullptr, &data));
    EXPECT_FLOAT_EQ(data.fPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(data.fPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(data.fPosition.w, 1.0f);
}

TEST_F(SmackableTest, ExplosionsPushAndStimulateOnlyPropsThatReactToThem)
{
    SystemLog engine;
    PropModel *model = Model("loud");
    model->mEngine = &engine;
    Smackable *loud = Make(model, {0.0f, 0.5f, 0.0f}, false);
    Smackable *deaf = Make(Model("crate"), {3.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(loud, nullptr);
    ASSERT_NE(deaf, nullptr);
    PropExplosion explosion;
    const UMath::Vector3 up = {0.0f, 1.0f, 0.0f};
    const UMath::Vector3 point = {0.0f, 0.0f, 0.0f};

    EXPECT_FALSE(deaf->OnExplosion(up, point, kStep, &explosion)); // ExplosionEffect 0
    // An explosion that aims at vehicles only passes by even a prop that reacts to explosions, and
    // no stimulus is sent.
    explosion.mTargets = EXPLOSION_TARGET_VEHICLES;
    EXPECT_FALSE(loud->OnExplosion(up, point, kStep, &explosion));
    EXPECT_TRUE(engine.heard.empty());

    explosion.mTargets = EXPLOSION_TARGET_SMACKABLES;
    explosion.mDamage = true;
    // Taken as a copy, so the push can be measured as a difference from whatever force is already
    // on the body.
    const UMath::Vector3 before = loud->GetCollisionBody()->GetForce();
    EXPECT_TRUE(loud->OnExplosion(up, point, 0.0f, &explosion)); // no step: stimuli, no push
    EXPECT_FLOAT_EQ(loud->GetCollisionBody()->GetForce().y, before.y);
    // Both stimuli come from the one accepted call: the explosion itself, then its damage, which
    // the explosion has switched on above.
    ASSERT_EQ(engine.heard.size(), 2u);
    EXPECT_EQ(engine.heard[0].key, Smackable::kStimulus_Explosion);
    EXPECT_EQ(engine.heard[1].key, Smackable::kStimulus_ExplosionDamage);
    EXPECT_EQ(engine.heard[0].context, nullptr);

    // Target 10 m/s x 0.5 from rest: 5 m/s x 20 kg in one step.
    EXPECT_TRUE(loud->OnExplosion(up, point, kStep, &explosion));
    // 5 x 20 x 60 = 6000, the force that brings the resting prop to the target speed within one
    // step.
    EXPECT_NEAR(loud->GetCollisionBody()->GetForce().y - before.y, 5.0f * 20.0f / kStep, 1e-2f);

    // A prop nobody is blamed for yet is blamed on the explosion's cause.
    PropCause cause;
    explosion.mCause = cause.GetInstanceHandle();
    EXPECT_TRUE(loud->OnExplosion(up, point, kStep, &explosion));
    EXPECT_EQ(cause.mTold, 1);
    EXPECT_EQ(cause.mTo, static_cast<ISimable *>(loud));
    // Once the model has a cause of its own, a further explosion still pushes the prop but no
    // longer passes on the blame, so the count stays at 1.
    model->SetCausality(cause.GetInstanceHandle(), 1.0f);
    EXPECT_TRUE(loud->OnExplosion(up, point, kStep, &explosion));
    EXPECT_EQ(cause.mTold, 1);
}

TEST_F(SmackableTest, DetachingTheModelKillsTheProp)
{
    PropModel *model = Model("crate");
    Smackable *prop = Make(model, {0.0f, 0.5f, 0.0f}, false);
    ASSERT_NE(prop, nullptr);
    model->ReleaseModel();
    // The prop is marked dead and loses its model and its task at once; its entry in the table
    // goes only with the steps that follow.
    EXPECT_TRUE(prop->IsDirty());
    EXPECT_EQ(prop->GetModel(), nullptr);
    EXPECT_EQ(prop->GetManageTask(), nullptr);
    Step(2);
    EXPECT_EQ(Smackable::Table::Count(), 0u);
}

// ---- The spawn event ----

TEST_F(SmackableTest, ATouchedWakeUpTriggerMakesThePropAndAFailedOneWakesAgain)
{
    PropModel *model = Model("crate");
    UMath::Matrix4 at = UMath::Matrix4::kIdentity;
    at.v3 = {2.0f, 0.5f, 4.0f, 1.0f};
    SmackableTrigger trigger(model->GetInstanceHandle(), true, at, {0.5f, 0.5f, 0.5f}, 0);
    // Firing only queues the spawn event and switches the trigger off. The prop is made when the
    // events are run, which is why each check of the model follows RunEvents.
    trigger.Fire();
    EXPECT_FALSE(trigger.IsEnabled()); // one-shot
    EventManager::RunEvents();
    ASSERT_NE(model->GetSimable(), nullptr);
    Smackable *prop = dynamic_cast<Smackable *>(model->GetSimable());
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->IsVirgin());
    EXPECT_NEAR(prop->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(prop->GetPosition().z, 4.0f, 1e-5f);
    EXPECT_FALSE(trigger.IsEnabled());

    // The prop touching its own trigger does nothing at all.
    // The trigger object is this test's own; only its box is read-only to others.
    const_cast<WTrigger *>(trigger.GetTrigger())->FireEvents(prop->GetInstanceHandle());
    EventManager::RunEvents();
    EXPECT_FALSE(trigger.IsEnabled());
    // Anything else: the model already has its prop, so the trigger wakes again.
    trigger.Fire();
    EventManager::RunEvents();
    EXPECT_TRUE(trigger.IsEnabled());
    EXPECT_EQ(Smackable::Table::Count(), 1u);

    // The other way to fail: this model has no prop, but creation refuses its mass. The trigger
    // has to wake up here too, or the model could not be touched a second time.
    PropModel *weightless = Model("ghost");
    SmackableTrigger refused(weightless->GetInstanceHandle(), true, at, {0.5f, 0.5f, 0.5f}, 0);
    refused.Fire();
    EXPECT_FALSE(refused.IsEnabled());
    EventManager::RunEvents();
    EXPECT_EQ(weightless->GetSimable(), nullptr);
    EXPECT_TRUE(refused.IsEnabled());
}

TEST_F(SmackableTest, ABodyDrivingIntoAWakeUpTriggerWakesTheProp)
{
    ASSERT_TRUE(WTriggerManager::Exists());
    PropModel *model = Model("crate");
    UMath::Matrix4 at = UMath::Matrix4::kIdentity;
    at.v3 = {0.0f, 0.5f, 0.0f, 1.0f};
    SmackableTrigger trigger(model->GetInstanceHandle(), true, at, {0.5f, 0.5f, 0.5f}, 0);
    rbtest::BodyStart start;
    start.position = {4.0f, 0.5f, 0.0f};
    // Even the full 4 m to the trigger's centre take 0.67 s at this speed, 40 steps, so the limit
    // of 60 leaves a margin.
    start.velocity = {-6.0f, 0.0f, 0.0f};
    start.dimension = {0.5f, 0.5f, 0.5f};
    RigidBody *body = rbtest::RigidBodyWorld::MakeOn(
        new testsupport::TestPhysicsObject(Attrib::Instance(), 0, SIMABLE_VEHICLE), start);
    ASSERT_NE(body, nullptr);
    // Here the touch is found by the simulation itself and not fired by hand; the loop stops as
    // soon as the event has given the model its prop.
    for (int i = 0; i < 60 && model->GetSimable() == nullptr; ++i)
        Step();
    ASSERT_NE(model->GetSimable(), nullptr);
    EXPECT_EQ(model->GetSimable()->GetSimableType(), SIMABLE_SMACKABLE);
    EXPECT_FALSE(trigger.IsEnabled());
    EXPECT_EQ(Smackable::Table::Count(), 1u);
}
