/*
 * Exercises AITarget records, which can follow a registered simable, hold a fixed point or copy
 * another record. Cars must be registered before a record can acquire them. A record then keeps a
 * snapshot of position, distance and direction that moves on only when Track or TrackAll runs. The
 * fixture shares one static registry between tests, so it empties the registry after each one.
 */
#include "ai/ai_target.h"
#include "support/ai_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Registers the cars it is given and unregisters them again, so no test leaves the registry filled.
class AITargetTest : public ::testing::Test
{
  protected:
    // Each car is allocated on its own, so the returned reference stays good when the vector
    // grows. With registered false the car is still owned here, but Aquire will not accept it.
    aitest::TestCar &Car(float x, float z, bool registered = true)
    {
        cars.push_back(std::make_unique<aitest::TestCar>());
        aitest::TestCar &c = *cars.back();
        c.position = {x, 0.0f, z};
        if (registered)
        {
            EXPECT_TRUE(AITarget::Register(&c));
        }
        return c;
    }
    void TearDown() override
    {
        // This also reaches cars that were never registered or that a test has already
        // unregistered, so UnRegister has to accept both.
        for (auto &c : cars)
            AITarget::UnRegister(c.get());
        EXPECT_EQ(AITarget::TheValidTargets.size(), 0u);
    }
    // Outlives TearDown, so the cars are unregistered before they are freed.
    std::vector<std::unique_ptr<aitest::TestCar>> cars;
};

TEST_F(AITargetTest, FollowsASimableAndMeasuresFromItsOwner)
{
    aitest::TestCar &owner = Car(0, 0);
    aitest::TestCar &prey = Car(3, 4);
    prey.forward = {1, 0, 0};
    AITarget t(&owner);
    EXPECT_FALSE(t.IsValid());
    t.Aquire(&prey);
    ASSERT_TRUE(t.IsValid());
    // The offset (3, 4) from the owner has length 5, which gives the unit direction (3/5, 4/5) =
    // (0.6, 0.8).
    EXPECT_FLOAT_EQ(t.GetDistTo(), 5.0f);
    EXPECT_FLOAT_EQ(t.GetDirTo().x, 0.6f);
    EXPECT_FLOAT_EQ(t.GetDirTo().z, 0.8f);
    EXPECT_FLOAT_EQ(t.GetDirection().x, 1.0f);

    prey.position = {0, 0, 10};
    AITarget::TrackAll();
    EXPECT_FLOAT_EQ(t.GetDistTo(), 10.0f);
    EXPECT_FLOAT_EQ(t.GetPosition().z, 10.0f);

    // Acquiring the same simable again keeps the record as it stands.
    prey.position = {0, 0, 20};
    t.Aquire(&prey);
    EXPECT_FLOAT_EQ(t.GetPosition().z, 10.0f);
    EXPECT_TRUE(t.IsValid());

    // Track refreshes records owned by or following the given simable only.
    AITarget::Track(&owner);
    // The record is reached through its owner here, since prey was not the argument; prey's move
    // to 20 shows only now.
    EXPECT_FLOAT_EQ(t.GetPosition().z, 20.0f);

    // A null simable clears a record that follows a simable.
    t.Aquire(static_cast<ISimable *>(nullptr));
    EXPECT_FALSE(t.IsValid());
    EXPECT_FLOAT_EQ(t.GetDistTo(), 0.0f);
}

TEST_F(AITargetTest, UnregisteredSimableIsNotAcquired)
{
    aitest::TestCar &stray = Car(1, 1, false);
    AITarget t(nullptr);
    // Starting from a valid point shows that the refused simable also wipes what was there: x goes
    // from 5 back to 0.
    t.Aquire(UMath::Vector3{5, 0, 5});
    t.Aquire(&stray);
    EXPECT_FALSE(t.IsValid());
    EXPECT_FALSE(t.IsSimable());
    EXPECT_FLOAT_EQ(t.GetPosition().x, 0.0f);
}

TEST_F(AITargetTest, PointTargets)
{
    aitest::TestCar &owner = Car(0, 0);
    AITarget a(&owner);
    a.Aquire(UMath::Vector3{0, 0, 8}, UMath::Vector3{0, 0, 1});
    EXPECT_TRUE(a.IsValid());
    EXPECT_FLOAT_EQ(a.GetDirection().z, 1.0f);
    EXPECT_FLOAT_EQ(a.GetDistTo(), 8.0f);

    // A null simable on a point target changes nothing.
    a.Aquire(static_cast<ISimable *>(nullptr));
    EXPECT_TRUE(a.IsValid());
    EXPECT_FLOAT_EQ(a.GetPosition().z, 8.0f);

    // Copying a point target copies the point, not the heading.
    AITarget b(nullptr);
    b.Aquire(&a);
    EXPECT_TRUE(b.IsValid());
    EXPECT_FLOAT_EQ(b.GetPosition().z, 8.0f);
    EXPECT_FLOAT_EQ(b.GetDirection().z, 0.0f);
    // Null owner: the distance stays unmeasured.
    EXPECT_FLOAT_EQ(b.GetDistTo(), 0.0f);
    EXPECT_FLOAT_EQ(b.GetDirTo().z, 0.0f);
    EXPECT_TRUE(a.IsTarget(&b));
    EXPECT_FALSE(a.IsTarget(nullptr));
}

TEST_F(AITargetTest, SamePointWithinATenthOfAMetre)
{
    struct Case
    {
        // Offset along x in metres; 0.09 and 0.11 lie on either side of the limit, and both
        // directions are asked because the answer must be symmetric.
        float gap;
        bool same;
    } cases[] = {{0.0f, true}, {0.09f, true}, {0.11f, false}};
    for (const Case &c : cases)
    {
        AITarget a(nullptr), b(nullptr);
        a.Aquire(UMath::Vector3{10, 0, 10});
        b.Aquire(UMath::Vector3{10 + c.gap, 0, 10});
        EXPECT_EQ(a.IsTarget(&b), c.same) << c.gap;
        EXPECT_EQ(b.IsTarget(&a), c.same) << c.gap;
    }
    // Two invalid records at the same (zero) point are not each other's target.
    AITarget x(nullptr), y(nullptr);
    EXPECT_FALSE(x.IsTarget(&y));
}

TEST_F(AITargetTest, NullOwnerStillRefreshesTheTargetPosition)
{
    aitest::TestCar &prey = Car(3, 4);
    AITarget t(nullptr);
    t.Aquire(&prey);
    prey.position = {7, 0, 7};
    AITarget::TrackAll();
    // The position is refreshed without an owner, while distance and direction stay zero because
    // there is nothing to measure from.
    EXPECT_FLOAT_EQ(t.GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ(t.GetDistTo(), 0.0f);
    EXPECT_FLOAT_EQ(t.GetDirTo().x, 0.0f);
}

TEST_F(AITargetTest, UnRegisterInvalidatesEveryChaser)
{
    aitest::TestCar &prey = Car(3, 4);
    aitest::TestCar &other = Car(9, 9);
    auto *a = new AITarget(nullptr);
    auto *b = new AITarget(nullptr);
    auto *c = new AITarget(nullptr);
    // Follows a different car, as the control: unregistering prey must leave it valid.
    AITarget d(nullptr);
    a->Aquire(&prey);
    b->Aquire(&prey);
    c->Aquire(&prey);
    d.Aquire(&other);
    // Three records follow prey, so stopping after the first match would leave another one valid.
    AITarget::UnRegister(&prey);
    EXPECT_FALSE(a->IsValid());
    EXPECT_FALSE(b->IsValid());
    EXPECT_FALSE(c->IsValid());
    EXPECT_TRUE(d.IsValid());
    EXPECT_FALSE(AITarget::CanAquire(&prey));
    EXPECT_TRUE(AITarget::CanAquire(&other));
    delete a;
    delete b;
    delete c;
}

TEST_F(AITargetTest, EleventhRegistrationIsRefused)
{
    for (unsigned int i = 0; i < AITarget::kMaxValidTargets; ++i)
        Car(static_cast<float>(i), 0);
    // Created unregistered because Car expects its own Register call to succeed, and the registry
    // is already full.
    aitest::TestCar &extra = Car(99, 0, false);
    EXPECT_FALSE(AITarget::Register(&extra));
    EXPECT_EQ(AITarget::TheValidTargets.size(), AITarget::kMaxValidTargets);
    EXPECT_FALSE(AITarget::CanAquire(&extra));
    AITarget t(nullptr);
    t.Aquire(&extra);
    EXPECT_FALSE(t.IsValid());
}
} // namespace
