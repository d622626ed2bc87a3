/*
 * Checks the script hooks that spawn, steer, signal and unspawn characters. The fixture builds the
 * characters and cars and records the traffic speed messages, while a handler added here records
 * the jackknife ones. Stimuli go straight to a car's sequencer and can be checked at once, but the
 * messages are posted and arrive only when EventManager::RunEvents is called.
 */
#include "gameplay/lua_hooks.h"

#include "base/string_hash.h"
#include "gameplay/character_fixture.h"
#include "physics/rigid_body_fixture.h"

#include <gtest/gtest.h>

namespace
{
using chartest::CharCar;

class CharacterHooksTest : public chartest::CharacterTest
{
  protected:
    void SetUp() override
    {
        CharacterTest::SetUp();
        Build();
        sJackKnifed.clear();
        mJackKnife = Vexil::Handler(&OnJackKnife)._AddToPort(UCrc32("AIAction"));
        // The messages carry a car's world ID. With the ID filter off, the handler takes them
        // whichever car they are for.
        Vexil::Handler::SetIDFilter(mJackKnife, false);
    }
    void TearDown() override
    {
        // Messages still queued are delivered before the handler goes away.
        EventManager::RunEvents();
        Vexil::Handler::Destroy(mJackKnife);
        CharacterTest::TearDown();
    }
    static void OnJackKnife(const MJackKnife &m) { sJackKnifed.push_back(m.GetID()); }

    // Static because the handler is a plain function without a fixture to refer to; SetUp
    // therefore empties it for each test.
    static inline std::vector<unsigned int> sJackKnifed;
    Vexil::_h_HHANDLER__ *mJackKnife = nullptr;
};

TEST_F(CharacterHooksTest, AStimulusForATruckReachesItsTrailersSequencer)
{
    GRuntimeInstance *spawn = Find("spawn");
    Game_SpawnCharacter(&Character("char_truck"), spawn, nullptr, 0.0f);
    CharCar &truck = *Made();
    CharCar &trailer = NewCar("car_b");
    rbtest::StimulusLog truckLog, trailerLog;
    truck.sequencer = &truckLog;
    trailer.sequencer = &trailerLog;
    // The hitch is what redirects the stimulus: the trailer's log gets the one entry and the
    // truck's stays empty.
    truck.AddHitch(&trailer.vehicle);
    Game_SpawnCharacter(&Character("char_a"), spawn, nullptr, 0.0f);
    CharCar &car = *Made();
    rbtest::StimulusLog carLog;
    car.sequencer = &carLog;

    Game_SendCharacterStimulus(&Character("char_truck"), "horn");
    ASSERT_EQ(trailerLog.heard.size(), 1u);
    EXPECT_TRUE(truckLog.heard.empty());
    EXPECT_EQ(trailerLog.heard[0].key, stringhash32("horn"));
    EXPECT_EQ(trailerLog.heard[0].mode, EventSequencer::QUEUE_ALLOW);
    EXPECT_EQ(trailerLog.heard[0].context, nullptr);
    Game_SendCharacterStimulus(&Character("char_a"), "horn");
    EXPECT_EQ(carLog.heard.size(), 1u) << "a car without a trailer hears it itself";
}

TEST_F(CharacterHooksTest, SpawnedCharactersGetTheirCarsMessagesAndUnspawnWhenOffscreen)
{
    GCharacter &c = Character("char_a");
    Game_SpawnCharacter(&c, Find("spawn"), Goal(), 30.0f);
    ASSERT_TRUE(c.IsSpawned());
    CharCar &car = *Made();
    EXPECT_EQ(car.vehicle.ground.z, 0.0f) << "at the spawn marker";
    EventManager::RunEvents();
    // Drops the speeds recorded during the spawn, so that the single entry expected below can only
    // come from Game_SetTrafficSpeed.
    speeds.clear();

    Game_SetTrafficSpeed(&c, 35.0f, 55.0f);
    Game_JackKnife(&c);
    EventManager::RunEvents();
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(speeds[0].id, car.GetWorldID());
    EXPECT_EQ(speeds[0].speedDefault, 35.0f);
    EXPECT_EQ(speeds[0].speedHighway, 55.0f);
    EXPECT_EQ(speeds[0].fix, 1u);
    ASSERT_EQ(sJackKnifed.size(), 1u);
    EXPECT_EQ(sJackKnifed[0], car.GetWorldID());

    Game_UnspawnCharacter(&c);
    // Unspawning is only requested here: a car in view keeps its character in a waiting state.
    EXPECT_EQ(c.GetState(), GCharacter::kCharState_Unspawning_WaitingUntilOffscreen) << "on screen";
}

TEST_F(CharacterHooksTest, NilForeignOrCarlessCharactersAreNoTarget)
{
    GRuntimeInstance *marker = Find("spawn");
    GCharacter &idle = Character("char_b"); // never spawned
    // Three kinds of bad target: null, an instance that is not a character, and a character
    // without a car.
    for (GRuntimeInstance *who :
         {static_cast<GRuntimeInstance *>(nullptr), marker, static_cast<GRuntimeInstance *>(&idle)})
    {
        Game_JackKnife(who);
        Game_SetTrafficSpeed(who, 10.0f, 20.0f);
        Game_UnspawnCharacter(who);
        Game_SendCharacterStimulus(who, "horn");
        // The idle character is swapped for null because, with a proper marker, it would really
        // spawn and spoil the checks that follow.
        Game_SpawnCharacter(who == &idle ? nullptr : who, marker, nullptr, 10.0f);
    }
    // A character needs a spawn place that is a marker or a trigger.
    Game_SpawnCharacter(&idle, nullptr, nullptr, 10.0f);
    Game_SpawnCharacter(&idle, &Character("char_a"), nullptr, 10.0f);
    EventManager::RunEvents();
    // Checked after the queue has run, so a message posted by mistake would show up as well.
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(speeds.empty());
    EXPECT_TRUE(sJackKnifed.empty());
    EXPECT_EQ(idle.GetState(), GCharacter::kCharState_Unspawned);
    EXPECT_TRUE(Manager().GetActiveCharacters().empty());
}
} // namespace
