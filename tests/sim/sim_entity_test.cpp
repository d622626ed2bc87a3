/*
 * Tests how an entity links to its simable and to other attachments, and how it leaves the
 * simulation. The fixture starts a simulation and makes one entity. The test simables and the
 * entity write to the same log, so the order of callbacks on both sides can be compared. Simables
 * are locals of the test body and die before TearDown, so each test unlinks them from the
 * fixture's entity before it ends.
 */
#include "sim/sim_entity.h"
#include "sim/sim_test_objects.h"
#include "sim/sim_test_simable.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using simtest::TestSimable;
using testsupport::SimHarness;

namespace
{
using Log = std::vector<std::string>;

// An entity that logs what it hears of its attachments.
class HearingEntity : public simtest::LoggedEntity
{
  public:
    HearingEntity(Log &destroyed, Log &heard) : simtest::LoggedEntity(destroyed, "entity"), mHeard(heard) {}
    void OnAttached(IAttachable *other) override
    {
        // The base handles the change first, so the log entry is made only after the entity's own
        // state is up to date.
        Sim::Entity::OnAttached(other);
        mHeard.push_back("entity attached");
    }
    void OnDetached(IAttachable *other) override
    {
        Sim::Entity::OnDetached(other);
        mHeard.push_back("entity detached");
    }

  private:
    Log &mHeard;
};

class SimEntity : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        entity = new HearingEntity(destroyed, heard);
    }
    void TearDown() override
    {
        // Kill only marks the entity, and the step collects it. Without the step it would still be
        // waiting when the simulation shuts down.
        entity->Kill();
        sim.Step(1);
        sim.Shutdown();
    }

    SimHarness sim;
    Log destroyed;
    Log heard;
    HearingEntity *entity = nullptr;
};
} // namespace

TEST_F(SimEntity, NewSimableReplacesTheOldWithBothDetachCallbacks)
{
    TestSimable a(heard, "a"), b(heard, "b");
    EXPECT_TRUE(entity->AttachPhysics(&a));
    EXPECT_EQ(entity->GetSimable(), static_cast<ISimable *>(&a));
    EXPECT_EQ(heard, (Log{"a attached", "entity attached"}));

    heard.clear();
    EXPECT_TRUE(entity->AttachPhysics(&b));
    // The old link is fully undone, on both sides, before the new one is made, and the simable
    // hears of each change before the entity does.
    EXPECT_EQ(heard, (Log{"a detached", "entity detached", "b attached", "entity attached"}));
    EXPECT_EQ(entity->GetSimable(), static_cast<ISimable *>(&b));
    EXPECT_FALSE(entity->IsAttached(static_cast<ISimable *>(&a)));
    EXPECT_FALSE(a.IsAttached(static_cast<Sim::IEntity *>(entity)));
    EXPECT_TRUE(b.IsAttached(static_cast<Sim::IEntity *>(entity)));

    // The linked simable again: refused, nothing changes.
    heard.clear();
    // Both ways of attaching must refuse a simable that is already linked, or the count below
    // would not stay at 1.
    EXPECT_FALSE(entity->AttachPhysics(&b));
    EXPECT_FALSE(entity->Attach(static_cast<IAttachable *>(&b)));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(entity->GetAttachments()->Count(), 1u);

    entity->AttachPhysics(nullptr);
    EXPECT_EQ(entity->GetSimable(), nullptr);
    EXPECT_EQ(heard, (Log{"b detached", "entity detached"}));
}

TEST_F(SimEntity, PositionGoesThroughTheSimable)
{
    EXPECT_EQ(entity->GetPosition().x, 0.0f);
    EXPECT_EQ(entity->GetPosition().z, 0.0f);
    EXPECT_FALSE(entity->SetPosition(UMath::Vector3{9.0f, 9.0f, 9.0f}));

    TestSimable car(heard, "car");
    simtest::RecordingBody body(&car);
    ASSERT_TRUE(entity->AttachPhysics(&car));
    // Addresses are compared, not values: the entity hands out the simable's own position and
    // keeps no copy.
    EXPECT_EQ(&entity->GetPosition(), &car.mPosition);
    EXPECT_FALSE(entity->SetPosition(UMath::Vector3{9.0f, 9.0f, 9.0f})); // no rigid body yet
    // The body is given only after attaching, so the next SetPosition succeeds only if the entity
    // asks the simable for its body at the time of the call.
    car.mBody = &body;
    EXPECT_TRUE(static_cast<Sim::IEntity *>(entity)->SetPosition(UMath::Vector3{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(body.mPosition.y, 8.0f);
    entity->DetachPhysics();
}

TEST_F(SimEntity, SimableThatDetachesItselfUnlinksTheEntity)
{
    TestSimable car(heard, "car");
    ASSERT_TRUE(entity->AttachPhysics(&car));
    // The unlinking starts from the simable's side here, and the entity must drop its pointer too,
    // or it would keep one to a dead local.
    EXPECT_TRUE(car.Detach(static_cast<Sim::IEntity *>(entity)));
    EXPECT_EQ(entity->GetSimable(), nullptr);
    EXPECT_EQ(entity->GetAttachments()->Count(), 0u);
}

TEST_F(SimEntity, ListedUntilCollectedAndDetachedWhenDestroyed)
{
    // This refers to the live list, so the later size checks see changes without fetching it
    // again.
    const auto &all = Sim::IEntity::GetList(Sim::ENTITY_ALL);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], static_cast<Sim::IEntity *>(entity));
    EXPECT_EQ(entity->Find<Sim::IEntity>(), static_cast<Sim::IEntity *>(entity));
    EXPECT_EQ(entity->Find<IAttachable>(), static_cast<IAttachable *>(entity));

    TestSimable car(heard, "car"), trailer(heard, "trailer");
    ASSERT_TRUE(entity->AttachPhysics(&car));
    HearingEntity *second = new HearingEntity(destroyed, heard);
    // The trailer is linked by the general Attach, not as physics, and must still be released when
    // its entity is destroyed.
    ASSERT_TRUE(second->Attach(static_cast<IAttachable *>(&trailer)));
    EXPECT_EQ(all.size(), 2u);
    heard.clear();
    second->Kill();
    EXPECT_EQ(all.size(), 2u); // until the next step
    // The step destroys the second entity, so its pointer must not be used from here on.
    sim.Step(1);
    EXPECT_EQ(destroyed, Log{"entity"});
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(trailer.GetAttachments()->Count(), 0u); // told as the entity went
    EXPECT_EQ(heard.front(), "trailer detached");
    EXPECT_TRUE(car.IsAttached(static_cast<Sim::IEntity *>(entity)));
    entity->DetachPhysics();
}
