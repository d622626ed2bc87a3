/*
 * Checks which effect a car or prop plays on contact and how strongly, against a small vault of
 * effect tables built for these tests. The scrape and hit tests call the behaviour directly with a
 * table key, a surface and a velocity. The ground and prop tests instead send a collision record
 * through Sim::Collision::Respond and let the behaviour pick its own table. Results are read back
 * from the scrape emitter and from the last hit lookup, which each hit overwrites, so the order of
 * calls inside a test matters.
 */
#include "vehicle/effects.h"

#include "attrib/attrib_classes.h"
#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "sim/sim_collision.h"
#include "sim/sim_surface.h"
#include "support/car_damage_writer.h"
#include "vehicle/isuspension.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using testsupport::EffectTableValues;

const Attrib::Collection *EffectNamed(const char *name)
{
    return Attrib::FindCollection(Attrib::StringToKey("effects"), Attrib::StringToKey(name));
}

SimSurface Surface(const char *name)
{
    return SimSurface(Attrib::StringToKey(name));
}

// Each table row gives a surface, an effect name, and the speeds at which intensity is 0 and 1.
// The rock row of OnHitWorld thus starts at 2 and is full at 12. OnScrapeObject is left out on
// purpose, since the hit test asks for it as a missing table.
testsupport::CarDesc EffectsCarDesc()
{
    testsupport::CarDesc car = racertest::TestRacer("fx");
    car.Mechanic("BEHAVIOR_MECHANIC_EFFECTS", "EffectsCar")
        .SetArray("pvehicle", "OnHitWorld",
                  EffectTableValues({{"default", "fx_default", 0.0f, 10.0f}, {"rock", "fx_rock", 2.0f, 12.0f}}))
        .SetArray("pvehicle", "OnScrapeWorld", EffectTableValues({{"asphalt", "fx_spark", 5.0f, 10.0f}}))
        .SetArray("pvehicle", "OnHitGround", EffectTableValues({{"asphalt", "fx_ground", 0.0f, 10.0f}}))
        .SetArray("pvehicle", "OnBottomOut", EffectTableValues({{"asphalt", "fx_bottom", 0.0f, 10.0f}}))
        .SetArray("pvehicle", "OnHitObject", EffectTableValues({{"default", "fx_object", 0.0f, 10.0f}}))
        .SetArray("pvehicle", "OnDetached", EffectTableValues({{"default", "fx_detach", 0.0f, 10.0f}}));
    return car;
}

// Merges the racer's own surfaces with the extra surfaces and effects into one vault builder. The
// lambda captures both builders by value because it outlives this function's locals.
testsupport::SimHarness::Extra EffectsData()
{
    testsupport::EffectsDesc effects;
    // Gravel names rock as its parent while sand names none, which lets the hit test tell
    // inheritance from the fall to default.
    effects.Surface("default").Surface("rock").Surface("gravel", "rock").Surface("sand");
    // These names must match the ones used in the car's tables, as the tests compare the looked-up
    // effect with the collection found under the same name.
    for (const char *name : {"fx_default", "fx_rock", "fx_spark", "fx_ground", "fx_bottom", "fx_object", "fx_detach"})
        effects.Effect(name);
    testsupport::SimHarness::Extra surfaces = racertest::Surfaces();
    testsupport::SimHarness::Extra mine = testsupport::DamageAttributes({}, effects);
    return [surfaces, mine](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        surfaces(schema, vault);
        mine(schema, vault);
    };
}

// An effects car on the standard ground patch.
class EffectsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world =
            std::make_unique<vehtest::VehicleWorld>(std::vector<testsupport::CarDesc>{EffectsCarDesc()}, EffectsData());
        // A fatal assertion here ends SetUp early but TearDown still runs, so the later pointers
        // may still be null there.
        ASSERT_TRUE(world->IsReady());
        const rbtest::Scenery scenery = rbtest::GroundPatch();
        ground = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
        ASSERT_TRUE(ground->IsLoaded());
        EventManager::Init();
        const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
        const UMath::Vector3 start = {0.0f, 1.2f, 0.0f};
        VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey("fx"), forward, start);
        ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
        ASSERT_NE(simable, nullptr);
        car = static_cast<PVehicle *>(simable);
        effects = vehtest::BehaviorAs<EffectsCar>(car, BEHAVIOR_MECHANIC_EFFECTS);
        ASSERT_NE(effects, nullptr);
    }

    void TearDown() override
    {
        if (world != nullptr)
            world->Clear();
        // Events still queued are run after the world is cleared but while both the world object
        // and the ground exist; the ground is then released before the world it was loaded after.
        EventManager::RunEvents();
        ground.reset();
        world.reset();
    }

    std::unique_ptr<vehtest::VehicleWorld> world;
    std::unique_ptr<rbtest::LoadedWorld> ground;
    // Plain pointers set by SetUp; the fixture does not delete them, and they should not be used
    // once the world is cleared.
    PVehicle *car = nullptr;
    EffectsCar *effects = nullptr;
};

constexpr UMath::Vector3 kAt = {0.0f, 0.0f, 0.0f};
constexpr UMath::Vector3 kUp = {0.0f, 1.0f, 0.0f};
} // namespace

// ---- Scrapes ----

TEST_F(EffectsTest, ScrapeRunsFromItsMinimumSpeedAtTheFloorIntensity)
{
    const uint32_t table = Effects::TableKey("OnScrapeWorld");
    const SimSurface asphalt = Surface("asphalt");
    // A sliding speed of 1 is turned away before the table is consulted, so the lookup keeps its
    // zero key.
    EXPECT_FALSE(effects->DoScrape(asphalt, kAt, {1.0f, 0.0f, 0.0f}, kUp, table, nullptr));
    EXPECT_EQ(effects->GetScrape().GetEffect(), nullptr);
    EXPECT_EQ(effects->GetScrapeLookup().GetDataKey(), 0u); // not even looked up

    EXPECT_FALSE(effects->DoScrape(asphalt, kAt, {4.9f, 0.0f, 0.0f}, kUp, table, nullptr));
    EXPECT_TRUE(effects->GetScrape().IsPaused());

    // The raw intensity is (5.1 - 5) / (10 - 5) = 0.02, which is raised to the floor of 0.1.
    EXPECT_TRUE(effects->DoScrape(asphalt, kAt, {5.1f, 0.0f, 0.0f}, kUp, table, nullptr));
    EXPECT_FALSE(effects->GetScrape().IsPaused());
    EXPECT_EQ(effects->GetScrape().GetEffect(), EffectNamed("fx_spark"));
    EXPECT_FLOAT_EQ(effects->GetScrape().GetMagnitude().y, 0.1f); // not 0.02
    EXPECT_FALSE(effects->GetScrape().IsTracking());

    // Here the ratio would be (12 - 5) / 5 = 1.4, so the magnitude is capped at 1.
    EXPECT_TRUE(effects->DoScrape(asphalt, kAt, {12.0f, 0.0f, 0.0f}, kUp, table, nullptr));
    EXPECT_FLOAT_EQ(effects->GetScrape().GetMagnitude().y, 1.0f);
}

TEST_F(EffectsTest, ScrapeTimesOutTwoTenthsAfterItsLastRefresh)
{
    const uint32_t table = Effects::TableKey("OnScrapeWorld");
    const SimSurface asphalt = Surface("asphalt");
    // Each pass simulates 0.15 s, less than the 0.2 s limit, and the next DoScrape restarts the
    // count. Twenty passes make 3 s in total, so a timer that was not refreshed would have paused
    // the scrape early on.
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(effects->DoScrape(asphalt, kAt, {6.0f, 0.0f, 0.0f}, kUp, table, nullptr));
        effects->OnTaskSimulate(0.15f);
        EXPECT_FALSE(effects->GetScrape().IsPaused());
    }
    // The last refresh is now 0.15 + 0.1 = 0.25 s old, past the limit.
    effects->OnTaskSimulate(0.1f);
    EXPECT_TRUE(effects->GetScrape().IsPaused());
}

// ---- Hits and the choice of effect ----

TEST_F(EffectsTest, HitTakesTheSurfacesRecordThenItsParentsThenDefault)
{
    // DoHit takes a speed for the intensity and, separately, a closing velocity that must be fast
    // enough by itself. The tests vary one while holding the other at 5.
    const uint32_t table = Effects::TableKey("OnHitWorld");
    const UMath::Vector3 closing = {0.0f, 0.0f, -5.0f};
    EXPECT_TRUE(effects->DoHit(Surface("gravel"), 5.0f, kAt, closing, kUp, table, nullptr));
    EXPECT_EQ(effects->GetHitLookup().GetEffect(), EffectNamed("fx_rock"));
    EXPECT_EQ(effects->GetHitLookup().GetMinSpeed(), 2.0f);
    EXPECT_TRUE(effects->DoHit(Surface("sand"), 5.0f, kAt, closing, kUp, table, nullptr));
    EXPECT_EQ(effects->GetHitLookup().GetEffect(), EffectNamed("fx_default"));

    // At exactly the minimum speed the intensity is 0: nothing fires.
    EXPECT_FALSE(effects->DoHit(Surface("rock"), 2.0f, kAt, closing, kUp, table, nullptr));
    // Half a unit over the minimum gives (2.5 - 2) / (12 - 2) = 0.05, which is enough to fire.
    EXPECT_TRUE(effects->DoHit(Surface("rock"), 2.5f, kAt, closing, kUp, table, nullptr));
    // A slow contact, and a table the car lacks, fire nothing.
    EXPECT_FALSE(effects->DoHit(Surface("rock"), 5.0f, kAt, {0.0f, 0.0f, -1.0f}, kUp, table, nullptr));
    EXPECT_FALSE(
        effects->DoHit(Surface("rock"), 5.0f, kAt, closing, kUp, Effects::TableKey("OnScrapeObject"), nullptr));
    // The failed lookup replaces the earlier rock result, so no stale effect is left behind.
    EXPECT_EQ(effects->GetHitLookup().GetEffect(), nullptr);
}

TEST_F(EffectsTest, CarSettledOnItsWheelsBottomsOutUnderItsRearHalf)
{
    // The steps let the car drop from its start height and settle, since the choice between
    // bottoming out and a ground hit depends on how many wheels touch.
    world->Sim().Step(90);
    ISuspension *suspension = car->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    ASSERT_EQ(suspension->GetNumWheelsOnGround(), 4);

    Sim::Collision::Info info{};
    info.SetType(Sim::Collision::Info::GROUND);
    info.objA = car->GetInstanceHandle();
    info.objBsurface = Surface("asphalt").GetConstCollection();
    info.normal = kUp;
    info.closingVel = {0.0f, -3.0f, 0.0f};
    // Impulse and closing speed are both 3, above the minimum of 0 in the two ground tables, so
    // either table can fire and only the wheel count decides.
    info.impulseA = 3.0f;
    Sim::Collision::Respond(info);
    EXPECT_EQ(effects->GetHitLookup().GetDataKey(), Effects::TableKey("OnBottomOut"));
    EXPECT_EQ(effects->GetHitLookup().GetEffect(), EffectNamed("fx_bottom"));

    // Thrown into the air, the same contact is an ordinary ground hit.
    IRigidBody *body = car->Find<IRigidBody>();
    body->SetPosition(UMath::Vector3{0.0f, 10.0f, 0.0f});
    // The wheel count comes from the suspension's simulation, so a step is needed after moving the
    // body before the contact is sent again.
    world->Sim().Step(1);
    ASSERT_LE(suspension->GetNumWheelsOnGround(), 2);
    Sim::Collision::Respond(info);
    EXPECT_EQ(effects->GetHitLookup().GetDataKey(), Effects::TableKey("OnHitGround"));
    EXPECT_EQ(effects->GetHitLookup().GetEffect(), EffectNamed("fx_ground"));
}

TEST_F(EffectsTest, PropKnockedLooseFiresOnDetachedInsteadOfItsHit)
{
    // The prop shares the car's "fx" attributes and therefore its tables, but runs the smackable's
    // effects behaviour, which is loaded by hand.
    auto *prop =
        new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "fx"), 7, SIMABLE_SMACKABLE);
    Behavior *behavior =
        prop->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_EFFECTS), UCrc32("EffectsSmackable"), Sim::Param());
    auto *propEffects = dynamic_cast<EffectsSmackable *>(behavior);
    ASSERT_NE(propEffects, nullptr);

    Sim::Collision::Info info{};
    info.SetType(Sim::Collision::Info::OBJECT);
    info.objA = prop->GetInstanceHandle();
    info.objB = car->GetInstanceHandle();
    info.normal = kUp;
    info.closingVel = {0.0f, 0.0f, -5.0f};
    info.impulseA = 5.0f;
    Sim::Collision::Respond(info);
    EXPECT_EQ(propEffects->GetHitLookup().GetDataKey(), Effects::TableKey("OnHitObject"));

    // The same record is sent again with only this flag added, so the change of table can come
    // from nothing else.
    info.flags |= Sim::Collision::Info::kObjADetached;
    Sim::Collision::Respond(info);
    EXPECT_EQ(propEffects->GetHitLookup().GetDataKey(), Effects::TableKey("OnDetached"));
    EXPECT_EQ(propEffects->GetHitLookup().GetEffect(), EffectNamed("fx_detach"));
    // The car, party B, hit the prop as an object.
    EXPECT_EQ(effects->GetHitLookup().GetDataKey(), Effects::TableKey("OnHitObject"));
    EXPECT_EQ(effects->GetHitLookup().GetEffect(), EffectNamed("fx_object"));
    // The prop was made outside the vehicle world's creation path, so the test ends it itself and
    // steps once while the world is still alive.
    prop->Kill();
    world->Sim().Step(1);
}
