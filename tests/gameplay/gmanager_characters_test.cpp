/*
 * Exercises the gameplay manager's two sets of cars: the pool of stock cars, keyed by car type and
 * filled ahead of an activity, and the cars of the characters on its active list. Pending
 * characters are brought in by the manager's Update, while pool cars are reserved, taken, released
 * and cleared by direct calls. The manager is also a vehicle cache, and its answer to another
 * cache decides whether a car may be given up. Fake cars count their kills, which shows whether a
 * car was destroyed or only left the pool.
 */
#include "gameplay/gmanager.h"

#include "ai/itraffic_mgr.h"
#include "gameplay/character_fixture.h"
#include "gameplay/gactivity.h"
#include "police/cop_fakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace gmanager_characters_test
{
using chartest::CharCar;
using chartest::Key;

const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};
const UMath::Vector3 kForward = {0.0f, 0.0f, 1.0f};

// A vehicle cache that cares for nothing: some other owner asking for room.
class OtherCache : public UTL::COM::Object, public IVehicleCache
{
  public:
    OtherCache() : UTL::COM::Object(1), IVehicleCache(this) {}
    const char *GetCacheName() const override { return "other"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}
};

// The running cut-scene, asking for room as the cut-scene activity does.
class CutScene : public coptest::TestNIS, public IVehicleCache
{
  public:
    CutScene() : coptest::TestNIS(false), IVehicleCache(this) {}
    const char *GetCacheName() const override { return "NISActivity"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}
};

// One object is both the traffic manager and a vehicle cache, so a query that names it as the
// asker is a request made by traffic.
class TrafficManager : public UTL::COM::Object, public ITrafficMgr, public IVehicleCache
{
  public:
    TrafficManager() : UTL::COM::Object(2), ITrafficMgr(this), IVehicleCache(this) {}
    void FlushAllTraffic(bool) override {}
    const char *GetCacheName() const override { return "traffic"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *, const IVehicleCache *) const override
    {
        return VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *) override {}
};

// The fixture builds its data in SetUp, so characters and activities can be looked up by name from
// the first line of a test.
class StockCarsTest : public chartest::CharacterTest
{
  protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        Build();
    }
    GCharacter &Spawned(const char *name, const UMath::Vector3 &at = kOrigin)
    {
        // With loading set, the character is still waiting for its car when this returns. Tests
        // that need the car fetch it with Made() straight away, before the next spawn makes
        // another.
        GCharacter &c = Character(name);
        c.Spawn(at, kForward, nullptr, 0.0f);
        return c;
    }
    GActivity *RaceActivity(const char *name) { return Find<GActivity>(name); }
};

TEST_F(StockCarsTest, TwoWaitingCharactersSpawnOnSuccessiveTicksPastOneThatCannot)
{
    // Cars made from now on report that they are loading, which holds all three spawns back until
    // the flags are cleared together below.
    loading = true;
    GCharacter &stuck = Spawned("char_low", {500.0f, 0.0f, 500.0f}); // no ground there
    CharCar &stuckCar = *Made();
    GCharacter &first = Spawned("char_a");
    CharCar &firstCar = *Made();
    GCharacter &second = Spawned("char_b");
    CharCar &secondCar = *Made();
    stuckCar.vehicle.loading = firstCar.vehicle.loading = secondCar.vehicle.loading = false;

    // The character without ground is first in line, but it must neither use up the tick's single
    // spawn nor block those behind it. Tick one leaves it waiting for track and spawns the first
    // good one; tick two spawns the second.
    Manager().Update(1.0f / 60.0f);
    EXPECT_EQ(stuck.GetState(), GCharacter::kCharState_Spawning_WaitingForTrack);
    EXPECT_TRUE(first.IsSpawned());
    EXPECT_TRUE(second.SpawnPending()) << "one spawn a tick";
    Manager().Update(1.0f / 60.0f);
    EXPECT_TRUE(second.IsSpawned());
    EXPECT_TRUE(stuck.SpawnPending());
}

TEST_F(StockCarsTest, ADragRaceReservesEveryCharactersCarAndOtherRacesOnlyTheForcedOnes)
{
    Manager().PreloadStockCarsForActivity(RaceActivity("race_d"));
    // Depth first, "group"'s character included, car_a once though two characters name it.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].type, Key("car_a"));
    EXPECT_EQ(made[1].type, Key("car_f"));
    EXPECT_EQ(made[2].type, Key("car_b"));
    for (const MadeCar &car : made)
    {
        // Reserved cars are built with no driver, at the origin and facing along z, because they
        // belong to no character yet. The manager names itself as their cache.
        EXPECT_EQ(car.driverClass, DRIVER_NONE);
        EXPECT_EQ(car.direction.z, 1.0f);
        EXPECT_EQ(car.position.x, 0.0f);
        EXPECT_EQ(car.cache, static_cast<IVehicleCache *>(&Manager()));
        EXPECT_EQ(car.flags, 0u);
    }
    // A reference to the live pool: the size checks further down see the changes made by the later
    // preloads.
    const auto &pool = Manager().GetStockCars();
    ASSERT_EQ(pool.size(), 3u);
    CharCar *dragCar = static_cast<CharCar *>(pool.at(Key("car_a")));
    EXPECT_FALSE(dragCar->vehicle.active) << "parked";

    // This race is not a drag race, so only car_f, the forced one, is reserved. Whatever the
    // previous activity left in the pool is killed first instead of being reused.
    Manager().PreloadStockCarsForActivity(RaceActivity("race_c"));
    EXPECT_EQ(dragCar->kills, 1) << "the drag race's cars are cleared first";
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.count(Key("car_f")), 1u);

    // No activity means nothing to reserve, but the clearing still takes place.
    Manager().PreloadStockCarsForActivity(nullptr);
    EXPECT_TRUE(pool.empty());
}

TEST_F(StockCarsTest, TheEmergencyCarIsNoneDuringARaceOtherThanDragAndNeverATractor)
{
    // The trailer is not in the pool. It only serves to turn the truck into a tractor, which
    // leaves car_a as the one car that may be handed out.
    CharCar &trailer = NewCar("car_b");
    CharCar &truck = Pooled("truck");
    truck.AddHitch(&trailer.vehicle);
    CharCar &car = Pooled("car_a");

    Race("7.1.0"); // a circuit race
    EXPECT_EQ(Manager().GetRandomEmergencyStockCar(), nullptr);
    // A refused request must leave the pool as it was, with both cars in it.
    EXPECT_EQ(Manager().GetStockCars().size(), 2u);
    Race("6.1.0"); // a drag race
    EXPECT_EQ(Manager().GetRandomEmergencyStockCar(), &car);
    // Being handed out takes the car from the pool, so it is put back for the free-roam case.
    Manager().ReleaseStockCar(&car);
    Race(""); // a race status without a race: free roam
    EXPECT_EQ(Manager().GetRandomEmergencyStockCar(), &car);
    EXPECT_EQ(Manager().GetRandomEmergencyStockCar(), nullptr) << "only the tractor is left";
    EXPECT_EQ(Manager().GetStockCars().size(), 1u);
}

TEST_F(StockCarsTest, AStockCarStaysWantedUnlessTheCutSceneAsksAndThenItLeavesThePool)
{
    OtherCache other;
    CharCar &stock = Pooled("car_a");
    EXPECT_EQ(Manager().OnQueryVehicleCache(&stock.vehicle, &other), VCR_WANT);
    // A cut-scene that merely exists changes nothing: with another asker, or none, the answer
    // stays VCR_WANT. Only the cut-scene itself as the asker gets the car.
    auto cutScene = std::make_unique<CutScene>();
    EXPECT_EQ(Manager().OnQueryVehicleCache(&stock.vehicle, &other), VCR_WANT);
    EXPECT_EQ(Manager().OnQueryVehicleCache(&stock.vehicle, nullptr), VCR_WANT);
    EXPECT_EQ(Manager().GetStockCars().size(), 1u);
    // This query has a side effect: giving the car up also removes it from the pool. It is not
    // killed, since the cut-scene is to use it.
    EXPECT_EQ(Manager().OnQueryVehicleCache(&stock.vehicle, cutScene.get()), VCR_DONTCARE);
    EXPECT_TRUE(Manager().GetStockCars().empty()) << "the cut-scene takes it";
    EXPECT_EQ(stock.kills, 0);
    cutScene.reset();
}

TEST_F(StockCarsTest, OfTheCharactersCarsOnlyTheFirstOffscreenOneIsGivenUp)
{
    OtherCache other;
    GCharacter &first = Spawned("char_a");
    CharCar &firstCar = *Made();
    Spawned("char_b");
    CharCar &secondCar = *Made();
    // Put in the pool so that the forced character takes this car instead of having one made,
    // which the flag check below confirms.
    Pooled("car_f");
    GCharacter &stocked = Spawned("char_forced");
    CharCar &stockCar = *static_cast<CharCar *>(stocked.GetSpawnedVehicle()->GetSimable());
    ASSERT_TRUE(stocked.IsFlagSet(GCharacter::kCharFlag_UsingStockCar));
    // A car that belongs to no character and is not in the pool, so the manager has no claim on
    // it.
    CharCar &stranger = NewCar("car_a");

    EXPECT_EQ(Manager().OnQueryVehicleCache(&firstCar.vehicle, &other), VCR_WANT) << "on screen";
    // All three characters' cars are now off screen, yet only the first one's is given up. The
    // second is kept because it is not first, and the third because it is a stock car.
    firstCar.vehicle.offscreen = secondCar.vehicle.offscreen = stockCar.vehicle.offscreen = 2.0f;
    EXPECT_EQ(Manager().OnQueryVehicleCache(&firstCar.vehicle, &other), VCR_DONTCARE);
    EXPECT_EQ(Manager().OnQueryVehicleCache(&secondCar.vehicle, &other), VCR_WANT);
    EXPECT_EQ(Manager().OnQueryVehicleCache(&stockCar.vehicle, &other), VCR_WANT);
    EXPECT_EQ(Manager().OnQueryVehicleCache(&stranger.vehicle, &other), VCR_DONTCARE);
    TrafficManager traffic;
    EXPECT_EQ(Manager().OnQueryVehicleCache(&firstCar.vehicle, &traffic), VCR_WANT) << "never to traffic";
    // Unspawning takes the first character off the active list, so the same query for the second
    // car now gets the other answer.
    first.Unspawn();
    EXPECT_EQ(Manager().OnQueryVehicleCache(&secondCar.vehicle, &other), VCR_DONTCARE) << "now the first";
}

TEST_F(StockCarsTest, ThePoolKeepsOneCarPerTypeUntilItIsTakenRemovedOrCleared)
{
    // Pooled places the car without going through the factory, so the made list is still empty and
    // shows that the three reservations below build nothing.
    CharCar &a = Pooled("car_a");
    Manager().ReserveStockCar("car_a");
    Manager().ReserveStockCar("");
    Manager().ReserveStockCar(nullptr);
    EXPECT_TRUE(made.empty()) << "one car per type; no name, no car";
    // The factory refuses this type. The failed reservation must not leave an empty entry under
    // its key.
    refused.insert(Key("car_b"));
    Manager().ReserveStockCar("car_b");
    EXPECT_EQ(Manager().GetStockCars().count(Key("car_b")), 0u) << "the factory cannot build it";

    Manager().ReserveStockCar("car_f");
    CharCar &f = *Made();
    EXPECT_TRUE(Manager().StockCarsLoaded());
    // One car still loading is enough to make the whole pool count as not loaded.
    f.vehicle.loading = true;
    EXPECT_FALSE(Manager().StockCarsLoaded());
    // The manager is told that the car is gone, so it only drops the entry. The kill count of 0 at
    // the end shows that it did not kill the car itself, and with the loading car out the pool
    // counts as loaded again.
    Manager().OnRemovedVehicleCache(&f.vehicle);
    EXPECT_EQ(Manager().GetStockCars().count(Key("car_f")), 0u) << "a removed car leaves the pool";
    EXPECT_TRUE(Manager().StockCarsLoaded());

    // Taking a car hands it over and empties its slot, so the second request finds nothing.
    // Releasing it puts it back, and only then can ClearStockCars kill it.
    EXPECT_EQ(Manager().GetStockCar("car_a"), &a);
    EXPECT_EQ(Manager().GetStockCar("car_a"), nullptr);
    Manager().ReleaseStockCar(&a);
    Manager().ClearStockCars();
    EXPECT_EQ(a.kills, 1);
    EXPECT_EQ(f.kills, 0);
    EXPECT_TRUE(Manager().GetStockCars().empty());
}

TEST_F(StockCarsTest, UnspawningAllEmptiesTheListAndLetsEveryCarGo)
{
    GCharacter &a = Spawned("char_a");
    CharCar &aCar = *Made();
    CharCar &pooled = Pooled("car_b");
    GCharacter &b = Spawned("char_b");
    // Set only now, so that the list also holds a character whose car is still loading. Unspawning
    // has to work for those that have arrived and for one still on its way.
    loading = true;
    GCharacter &c = Spawned("char_low_empty");
    ASSERT_EQ(Manager().GetActiveCharacters().size(), 3u);
    Manager().UnspawnAllCharacters();
    EXPECT_TRUE(Manager().GetActiveCharacters().empty());
    // Unspawning changes the state of the characters and empties the list but does not destroy
    // them, so the references stay usable.
    for (GCharacter *character : {&a, &b, &c})
        EXPECT_EQ(character->GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_EQ(aCar.kills, 1);
    // The character's own car is killed, while the pooled one ends up in the pool and alive.
    EXPECT_EQ(Manager().GetStockCars().count(Key("car_b")), 1u);
    EXPECT_EQ(pooled.kills, 0);
}
} // namespace gmanager_characters_test
