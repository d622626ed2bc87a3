/*
 * Checks how a character gets a car, is placed in the world and gives the car up again. Spawn()
 * takes a pooled car of the right type, else has one built, else takes any pooled car, and then
 * waits until the model and the ground are loaded. Unspawning returns a pooled car to the manager
 * and destroys one built for the character. The fixture records the cars built and the speed
 * messages delivered; its loading and refused settings steer the factory, so a test sets them
 * before the spawn they are meant to affect.
 */
#include "gameplay/gcharacter.h"

#include "gameplay/character_fixture.h"
#include "main/config_item.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gcharacter_test
{
using chartest::CharCar;
using chartest::Key;

const UMath::Vector3 kForward = {0.0f, 0.0f, 1.0f};

class CharacterSpawnTest : public chartest::CharacterTest
{
  protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        Build();
    }
    // Being on this list is not the same as being spawned: a character still waiting for a car is
    // on it too.
    bool Active(const GCharacter &c) const
    {
        const auto &list = Manager().GetActiveCharacters();
        return std::find(list.begin(), list.end(), &c) != list.end();
    }
};

TEST_F(CharacterSpawnTest, OnLoadedGroundOnePassPlacesTheCarAimsItsAIAndPostsTheSpeedInMilesPerHour)
{
    // Gives the built car its AI and traffic parts, which the checks on the target and the started
    // speed read.
    addAI = addTraffic = true;
    GCharacter &c = Character("char_a");
    const UMath::Vector3 at = {1.0f, 0.0f, 2.0f};
    c.Spawn(at, kForward, Goal(), 60.0f);

    EXPECT_EQ(c.GetState(), GCharacter::kCharState_Spawned);
    // Spawn() takes miles per hour and keeps metres per second: 60 * 0.44703 = 26.8218. The
    // tolerance is tight enough to tell this from 26.8224, which a factor of 0.44704 would give.
    EXPECT_NEAR(c.GetSpawnSpeed(), 26.8218f, 1e-4f);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, Key("car_a"));
    EXPECT_EQ(made[0].driverClass, DRIVER_TRAFFIC);
    EXPECT_EQ(made[0].position.z, 2.0f);
    // The cast picks the manager's IVehicleCache base, so that both sides of the comparison are
    // pointers of the same type.
    EXPECT_EQ(made[0].cache, static_cast<IVehicleCache *>(&Manager()));
    CharCar &car = *Made();
    EXPECT_EQ(c.GetSpawnedVehicle(), &car.vehicle);
    EXPECT_FALSE(c.IsFlagSet(GCharacter::kCharFlag_UsingStockCar));
    EXPECT_TRUE(c.IsFlagSet(GCharacter::kCharFlag_AttachedToManager));
    EXPECT_TRUE(Active(c));
    EXPECT_EQ(car.vehicle.driverClass, DRIVER_TRAFFIC);
    EXPECT_TRUE(car.vehicle.active);
    EXPECT_EQ(car.vehicle.placed, 1);
    EXPECT_EQ(car.vehicle.ground.x, 1.0f);
    EXPECT_EQ(car.vehicle.heading.z, 1.0f);
    EXPECT_NEAR(car.vehicle.speed, 26.8218f, 1e-4f);
    EXPECT_EQ(car.AI()->target.GetPosition().x, Goal()->GetPosition().x);
    EXPECT_EQ(car.AI()->target.GetPosition().z, Goal()->GetPosition().z);
    EXPECT_EQ(car.AI()->target.GetDirection().x, Goal()->GetDirection().x);
    ASSERT_EQ(car.Traffic()->started.size(), 1u);
    EXPECT_NEAR(car.Traffic()->started[0], 26.8218f, 1e-4f);

    EXPECT_TRUE(speeds.empty()) << "posted, not delivered at once";
    // The speed message sits in the queue until the events run. It carries the speed in miles per
    // hour again, so 60 comes back after the conversion both ways.
    EventManager::RunEvents();
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(speeds[0].id, car.GetWorldID());
    EXPECT_NEAR(speeds[0].speedDefault, 60.0f, 1e-3f);
    EXPECT_NEAR(speeds[0].speedHighway, 60.0f, 1e-3f);
    EXPECT_EQ(speeds[0].fix, 1u);
}

TEST_F(CharacterSpawnTest, ASpawnSpeedOfZeroSetsNoSpeedAndPostsNothing)
{
    GCharacter &c = Character("char_a");
    c.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    ASSERT_EQ(c.GetState(), GCharacter::kCharState_Spawned);
    EXPECT_EQ(Made()->vehicle.speedsSet, 0);
    EventManager::RunEvents();
    EXPECT_TRUE(speeds.empty());
}

TEST_F(CharacterSpawnTest, TheCarTypeAndDriverClassComeFromTheCharacter)
{
    struct Row
    {
        const char *character;
        const char *car;
        DriverClass driverClass;
    };
    const Row rows[] = {
        {"char_a", "car_a", DRIVER_TRAFFIC},
        {"char_low", "car_b", DRIVER_TRAFFIC},       // the low-memory car replaces the car type
        {"char_low_empty", "car_a", DRIVER_TRAFFIC}, // an empty one does not
        {"char_cop", "copmidsize", DRIVER_NONE},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.character);
        GCharacter &c = Character(row.character);
        c.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
        ASSERT_NE(Made(), nullptr);
        EXPECT_EQ(made.back().type, Key(row.car));
        EXPECT_EQ(made.back().driverClass, row.driverClass);
        EXPECT_EQ(Made()->vehicle.driverClass, row.driverClass);
        // Letting the car go ends the row with the character unspawned, so the next row's checks
        // on the latest car concern its own spawn.
        c.Unspawn();
    }
}

TEST_F(CharacterSpawnTest, APooledCarComesFirstThenANewOneThenAnEmergencyCarAndWithoutAnyTheManagerTriesAgain)
{
    CharCar &pooled = Pooled("car_a");
    GCharacter &a = Character("char_a");
    a.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    EXPECT_EQ(a.GetSpawnedVehicle(), &pooled.vehicle);
    EXPECT_TRUE(a.IsFlagSet(GCharacter::kCharFlag_UsingStockCar));
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(Manager().GetStockCars().empty()) << "the taker owns it";
    EXPECT_TRUE(pooled.vehicle.active);

    // The factory now refuses car_b, and the pool holds only a car of another type. The character
    // takes that one as a last resort, and the refused build still counts as one attempt.
    refused.insert(Key("car_b"));
    CharCar &spare = Pooled("car_f");
    GCharacter &b = Character("char_b");
    b.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    EXPECT_EQ(b.GetSpawnedVehicle(), &spare.vehicle) << "the factory cannot build car_b";
    EXPECT_TRUE(b.IsFlagSet(GCharacter::kCharFlag_UsingStockCar));
    EXPECT_EQ(b.GetCreateAttemptsMade(), 1u);

    GCharacter &low = Character("char_low"); // car_b as well, and the pool is empty
    // With nothing to take, Spawn() leaves the character unspawned but listed. Each
    // ServicePendingCharacters() call tries again: the first raises the attempts from 1 to 2, and
    // the second succeeds because the factory builds car_b once more.
    low.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    EXPECT_EQ(low.GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_EQ(low.GetSpawnedVehicle(), nullptr);
    EXPECT_TRUE(Active(low)) << "it waits for a car";
    Manager().ServicePendingCharacters();
    EXPECT_EQ(low.GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_EQ(low.GetCreateAttemptsMade(), 2u);
    refused.clear();
    Manager().ServicePendingCharacters();
    EXPECT_EQ(low.GetState(), GCharacter::kCharState_Spawned);
    EXPECT_EQ(made.back().type, Key("car_b"));
}

TEST_F(CharacterSpawnTest, ASpawnWaitsForTheModelUnlessInvisibleSpawnsAreAllowedAndForTheGround)
{
    // Cars built from here on report a model still loading. The car itself keeps that state, so
    // the test finishes the load for one car by clearing its own flag while later cars still start
    // out loading.
    loading = true;
    GCharacter &waiting = Character("char_a");
    waiting.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    EXPECT_EQ(waiting.GetState(), GCharacter::kCharState_Spawning_WaitingForModel);
    EXPECT_TRUE(waiting.SpawnPending());
    EXPECT_FALSE(waiting.AttemptSpawn());
    CharCar &car = *Made();
    EXPECT_EQ(car.vehicle.placed, 0);
    car.vehicle.loading = false;
    EXPECT_TRUE(waiting.AttemptSpawn());
    EXPECT_EQ(car.vehicle.placed, 1);

    GCharacter &invisible = Character("char_invisible");
    invisible.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    EXPECT_EQ(invisible.GetState(), GCharacter::kCharState_Spawned) << "still loading";

    // Models load at once again, so the missing ground is the only thing that can hold this
    // character back.
    loading = false;
    GCharacter &far = Character("char_b");
    far.Spawn({500.0f, 0.0f, 500.0f}, kForward, nullptr, 0.0f); // off the ground patch
    EXPECT_EQ(far.GetState(), GCharacter::kCharState_Spawning_WaitingForTrack);
    EXPECT_FALSE(far.AttemptSpawn());
    EXPECT_EQ(Made()->vehicle.placed, 0);
}

TEST_F(CharacterSpawnTest, ACarGoingAwayUnspawnsTheCharacterAndAStockCarGoesBackToThePool)
{
    CharCar &pooled = Pooled("car_a");
    GCharacter &a = Character("char_a");
    a.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    ASSERT_EQ(a.GetSpawnedVehicle(), &pooled.vehicle);
    ASSERT_TRUE(pooled.IsAttached(static_cast<IAttachable *>(&a)));

    // Detaching from the car's side stands for the car going away by itself. The character has to
    // drop its pointer, both flags and its place on the active list, and the car must return to
    // the pool inactive rather than be destroyed.
    pooled.Detach(static_cast<IAttachable *>(&a));
    EXPECT_EQ(a.GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_EQ(a.GetSpawnedVehicle(), nullptr);
    EXPECT_FALSE(a.IsFlagSet(GCharacter::kCharFlag_UsingStockCar | GCharacter::kCharFlag_AttachedToManager));
    EXPECT_FALSE(Active(a));
    ASSERT_EQ(Manager().GetStockCars().count(Key("car_a")), 1u);
    EXPECT_EQ(Manager().GetStockCars().at(Key("car_a")), &pooled);
    EXPECT_FALSE(pooled.vehicle.active) << "parked again";
    EXPECT_EQ(pooled.kills, 0);

    // Its own car is destroyed when the character lets it go.
    GCharacter &b = Character("char_b");
    b.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    CharCar &own = *Made();
    b.Unspawn();
    EXPECT_EQ(own.kills, 1);
    EXPECT_FALSE(own.IsAttached(static_cast<IAttachable *>(&b)));
    EXPECT_FALSE(Active(b));
}

TEST_F(CharacterSpawnTest, UnspawningWhenOffscreenIsAtOnceOffScreenOrWhileWaitingAndLaterOnScreen)
{
    GCharacter &seen = Character("char_a");
    seen.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    CharCar &seenCar = *Made();
    seen.UnspawnWhenOffscreen();
    EXPECT_EQ(seen.GetState(), GCharacter::kCharState_Unspawning_WaitingUntilOffscreen);
    EXPECT_TRUE(seen.IsSpawned());
    Manager().UnspawnUselessCharacters();
    EXPECT_TRUE(seen.IsSpawned()) << "still on screen";
    // Half a second off screen is enough for this sweep, while the 0.4 s row in the next test is
    // not. There is no human racer here, so nothing else keeps the character.
    seenCar.vehicle.offscreen = 0.5f;
    Manager().UnspawnUselessCharacters();
    EXPECT_EQ(seen.GetState(), GCharacter::kCharState_Unspawned) << "no human keeps it";

    GCharacter &unseen = Character("char_b");
    unseen.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    // A car already off screen is let go within the call, even at 0.1 s. The longer wait applies
    // only to a character left for the sweep.
    Made()->vehicle.offscreen = 0.1f;
    unseen.UnspawnWhenOffscreen();
    EXPECT_EQ(unseen.GetState(), GCharacter::kCharState_Unspawned);

    loading = true;
    GCharacter &pending = Character("char_low");
    pending.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    ASSERT_TRUE(pending.SpawnPending());
    pending.UnspawnWhenOffscreen();
    EXPECT_EQ(pending.GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_TRUE(Manager().GetActiveCharacters().empty());
}

TEST_F(CharacterSpawnTest, AHumanRacerNearOrBehindKeepsAnOffscreenCharacter)
{
    struct Row
    {
        const char *what;
        UMath::Vector3 human, humanForward;
        float offscreen;
        DriverClass driver;
        bool useless;
    };
    // The character's car stands at the origin.
    const Row rows[] = {
        {"99 ahead of it, facing away", {0, 0, 99}, {0, 0, 1}, 1.0f, DRIVER_HUMAN, false},
        {"101 ahead of it, facing away", {0, 0, 101}, {0, 0, 1}, 1.0f, DRIVER_HUMAN, true},
        {"101 behind it, facing it", {0, 0, 101}, {0, 0, -1}, 1.0f, DRIVER_HUMAN, false},
        {"off screen only 0.4 s", {0, 0, 101}, {0, 0, 1}, 0.4f, DRIVER_HUMAN, false},
        {"an AI racer does not count", {0, 0, 10}, {0, 0, -1}, 1.0f, DRIVER_RACER, true},
    };
    GCharacter &c = Character("char_a");
    c.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    CharCar &car = *Made();
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        car.vehicle.offscreen = row.offscreen;
        CharCar &human = Human(row.human, row.humanForward);
        human.vehicle.driverClass = row.driver;
        EXPECT_EQ(c.IsNoLongerUseful(), row.useless);
        // Takes this racer off the vehicle list, so it cannot keep the character in a later row.
        human.vehicle.UnList();
    }
    c.Unspawn();
    EXPECT_FALSE(c.IsNoLongerUseful()) << "not spawned";
}

TEST_F(CharacterSpawnTest, TheDevelopmentStartsSwitchesKeepCopsOrTrafficUnspawned)
{
    // The switches are globals shared with other tests, so their values are kept here and put back
    // below.
    const int skip = SkipFE, noTraffic = SkipFEDisableTraffic, noCops = SkipFEDisableCops;
    SkipFE = 1;
    SkipFEDisableTraffic = 1;
    SkipFEDisableCops = 0;
    GCharacter &traffic = Character("char_a");
    traffic.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    GCharacter &cop = Character("char_cop");
    cop.Spawn({0.0f, 0.0f, 0.0f}, kForward, nullptr, 0.0f);
    // Restored before the checks, because a failing ASSERT returns from the test at once and would
    // skip anything after it.
    SkipFE = skip;
    SkipFEDisableTraffic = noTraffic;
    SkipFEDisableCops = noCops;
    EXPECT_EQ(traffic.GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_EQ(cop.GetState(), GCharacter::kCharState_Spawned);
    // One car built for two spawns: the traffic character was stopped before the factory was
    // asked.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, Key("copmidsize"));
}
} // namespace gcharacter_test
