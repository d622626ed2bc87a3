/*
 * Checks how behaviours are built from a prototype name and attached to a physics object.
 * Prototypes at namespace scope register constructor functions under hashed names; LoadBehavior
 * reaches one by name, hands it the param, and gets null when the constructor refuses. The fixture
 * brings up a simulation holding one car description before it creates the object that the tests
 * load behaviours into.
 */
#include "physics/behavior.h"
#include "physics/physics_test_behaviors.h"
#include "support/physics_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Requires an RBSimpleParams record; remembers the radius it was given.
class SimpleBody : public phystest::LogBehavior
{
  public:
    SimpleBody(const BehaviorParams &params, const RBSimpleParams &record)
        : phystest::LogBehavior(params), mRadius(record.finitRadius)
    {
    }
    static Behavior *Construct(const BehaviorParams &params)
    {
        // A null record makes construction fail before the constructor runs, which is why that can
        // take the record by reference.
        const RBSimpleParams *record = Behavior::FetchParams<RBSimpleParams>(params.fparams);
        return record != nullptr ? new SimpleBody(params, *record) : nullptr;
    }
    float mRadius;
};

Behavior::Prototype gSimpleBody(UCrc32("TestSimpleBody"), &SimpleBody::Construct);

// Two prototypes of one name: the one registered last answers.
Behavior *ConstructFirst(const BehaviorParams &)
{
    // Returning null makes the winner visible: if this constructor answered, the load in the test
    // would give no behaviour.
    return nullptr;
}
Behavior *ConstructSecond(const BehaviorParams &params)
{
    return new phystest::LogBehavior(params);
}
Behavior::Prototype gShadowed(UCrc32("TestShadowed"), &ConstructFirst);
// Objects in one source file are initialised in the order they are defined, so this registers
// after gShadowed. Swapping the two lines would let ConstructFirst answer.
Behavior::Prototype gShadowing(UCrc32("TestShadowed"), &ConstructSecond);

class BehaviorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once and gtest skips the test body, so no test runs
        // with a null object.
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        object = new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "car"));
    }
    void TearDown() override { sim.Shutdown(); }

    phystest::BehaviorLog heard;
    testsupport::PhysicsHarness sim{{{"pvehicle", "car", {"BEHAVIOR_MECHANIC_RIGIDBODY"}, true}}};
    testsupport::TestPhysicsObject *object = nullptr;
    const UCrc32 kRigidBody = MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY);
};
} // namespace

// Only a param named "BASE" of the record's own type carries the record.
TEST_F(BehaviorTest, RecordOnlyUnderBaseWithItsType)
{
    const UMath::Vector3 zero{0.0f, 0.0f, 0.0f};
    RBSimpleParams record(zero, zero, zero, UMath::Matrix4::kIdentity, 0.5f, 20.0f);
    DamageParams otherRecord;
    struct Case
    {
        const char *name;
        Sim::Param param;
        bool created;
    };
    // The second case keeps the record and its type and changes only the name, so the name alone
    // causes the refusal.
    const Case cases[] = {
        {"the record", record, true},
        {"another name", Sim::Param(RBSimpleParams::TypeName(), UCrc32("OTHER"), &record), false},
        {"another type", otherRecord, false},
        {"no param", Sim::Param(), false},
    };
    for (const Case &c : cases)
    {
        Behavior *behavior = object->LoadBehavior(kRigidBody, UCrc32("TestSimpleBody"), c.param);
        EXPECT_EQ(behavior != nullptr, c.created) << c.name;
        EXPECT_EQ(object->FindBehavior(kRigidBody), behavior) << c.name;
        if (behavior != nullptr)
        {
            EXPECT_EQ(static_cast<SimpleBody *>(behavior)->mRadius, 0.5f);
        }
        // Empties the mechanic so the next case's FindBehavior cannot see this behaviour; it also
        // runs after a refused load.
        object->ReleaseBehavior(kRigidBody);
    }
    EXPECT_EQ(RBSimpleParams::TypeName(), UCrc32("RBSimpleParams"));
    EXPECT_EQ(record.mName, UCrc32("BASE"));
}

TEST_F(BehaviorTest, FactoryAnswersWithTheLastRegistrationOfAName)
{
    Behavior *behavior = object->LoadBehavior(kRigidBody, UCrc32("TestShadowed"), Sim::Param());
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->GetOwner(), object);
    EXPECT_EQ(behavior->GetMechanic(), kRigidBody);
    EXPECT_EQ(behavior->GetSignature(), UCrc32("TestShadowed"));
    const Sim::Param none;
    BehaviorParams params(none, object, UCrc32(), kRigidBody);
    EXPECT_EQ(Behavior::CreateInstance(UCrc32(), params), nullptr);
}

TEST_F(BehaviorTest, OrderKeysAreTheirNamesHashes)
{
    EXPECT_EQ(Behavior::kBehaviorOrderKey, Attrib::StringHash32("BEHAVIOR_ORDER"));
    EXPECT_EQ(PhysicsObject::kWorldService, UCrc32("WORLD").GetValue());
}
