// The cop voices: what each speech act schedules (interface and payload words) in a normal and a
// high-intensity pursuit, the pursuit type of a stop, the speed bands of a vehicle report, the
// formation place of a call to position, the lines of a car leaving (bail-outs) and joining the
// pursuit, the voice following its car, and the voice pool.
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/speech_observer.h"

#include "base/bmath.h"
#include "base/slot_pool.h"
#include "gameplay/ginfraction_manager.h"
#include "player_vehicles.h"
#include "profile/fe_database_entry.h"
#include "sound_ai_fixture.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using soundaitest::SoundAIWorld;
using soundaitest::WorldCar;
using speechtest::SpeechLogEntry;
using Words = std::vector<int32_t>;

// The act table below spells these two constants as the literals 4 and 16. In a payload such as
// {4, 4, 16} the first 4 is the speaker and the second is this battalion, so changing a value here
// breaks those rows.
constexpr int kCity = Type_speaker_battalion_City;          // 4
constexpr int kUnit = Type_speaker_call_sign_id_CallSign05; // 16

// The payload as 32-bit words; an empty struct's one byte reads as no words.
Words WordsOf(const SpeechLogEntry &e)
{
    // The division rounds down, so a one-byte payload gives no words, and a tail of one to three
    // bytes would be dropped without any failure.
    Words words(e.payload.size() / 4);
    // An empty vector may give a null data pointer, which memcpy must not receive even for a
    // length of zero.
    if (!words.empty())
        std::memcpy(words.data(), e.payload.data(), words.size() * 4);
    return words;
}

// The next bRandom(1.0f) gives about r; the next bRandom(n) gives (r * 2^31) % n.
void Coin(float r)
{
    // Multiplying a float by a power of two is exact, so tiny fractions work too: 3 / 2^31 sets
    // the seed to 3, and 0.5 sets it to 1073741824. The tests use values up to 0.5 as heads and
    // 0.6 or more as tails.
    bDefaultSeed = static_cast<unsigned int>(r * 2147483648.0f);
}

// The parts of a cop car a voice reads besides its vehicle and pursuit AI.
class VoiceDamage : public cartest::AbortingDamageable
{
  public:
    // A freshly added part describes a healthy car. The tests write the two public fields
    // directly, and the voice picks them up at its next Update.
    explicit VoiceDamage(cartest::TestCar &car) : cartest::AbortingDamageable(&car) {}
    float GetHealth() const override { return health; }
    bool IsDestroyed() const override { return destroyed; }
    // Health is a fraction of 1. The bail-out rows take 0.5 as still healthy enough for the
    // low-intensity line and 0.4 as damaged.
    float health = 1.0f;
    bool destroyed = false;
};

// The voice turns the two counts into the share of wheels on the ground, so 1 of 4 reads as 0.25.
// Both counts can be changed in the middle of a test.
class VoiceSuspension : public testsupport::AbortingSuspension
{
  public:
    explicit VoiceSuspension(cartest::TestCar &car) : testsupport::AbortingSuspension(&car) {}
    unsigned int GetNumWheels() const override { return wheels; }
    int GetNumWheelsOnGround() const override { return onGround; }
    unsigned int wheels = 4;
    int onGround = 4;
};

class JVXCopTest : public ::testing::Test
{
  protected:
    // Members are built before this body runs, so the world already stands when the clock is set.
    // Starting at 100 s leaves room to wind the clock back a few seconds and stamp an event in the
    // past.
    JVXCopTest() { WorldTimer = Timer().SetTime(100.0f); }
    // Coin overwrites a global seed, so it is put back here to keep one test's coin from steering
    // the random draws of the next.
    ~JVXCopTest() override { bDefaultSeed = mSavedSeed; }

    // A voice the sound AI holds (so that its look-ups see it), for a car or a made-up handle.
    JVXCop &Voice(int speaker, WorldCar *car = nullptr)
    {
        // Without a car the handle is just a distinct key for the map: speaker 3 gets 0x7003 and
        // speaker 6 gets 0x7006. Two voices without a car in one test therefore need different
        // speakers.
        HSIMABLE__ *h = car != nullptr ? car->GetInstanceHandle()
                                       : reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x7000 + speaker));
        // This new draws on the sound AI's fixed pool and gives null when no slot is free, as the
        // pool test at the end shows.
        JVXCop *cop = new JVXCop(speaker, h, kCity, kUnit);
        // A helper that returns a value cannot use the ASSERT macros, which return void, so the
        // null check is an EXPECT.
        EXPECT_NE(cop, nullptr);
        // The map stores the bare pointer under the handle. A test that is done with a voice
        // before its end goes through Drop, which takes the entry out before the voice is deleted.
        world.ai->mActors.Add(h, cop);
        return *cop;
    }
    // Takes the voice out of the sound AI and deletes it.
    void Drop(JVXCop &cop)
    {
        // The entry is found by the voice's address and not by its handle, because a voice loses
        // its handle once its car is gone.
        for (const Speech::copPair &pair : world.ai->mActors)
            if (pair.cop == &cop)
            {
                // Removing an entry changes the container that the loop is walking, so the loop
                // has to end at once and must not touch the pair again.
                world.ai->mActors.Remove(pair.hsimable);
                break;
            }
        // The delete comes after the search, so the map no longer names the voice when its slot
        // goes back to the pool.
        delete &cop;
    }
    // The high-intensity pursuit with racers close by and spikes allowed.
    void Intense()
    {
        // Heat 5 is what the tests use for an intense pursuit and heat 1 for a normal one. The
        // flags are added to those already set. Nothing here undoes the change, so checks of the
        // normal pursuit must run before this call.
        world.ai->mPlayerHeat = 5;
        world.ai->mFlags |= SoundAI::RACERS_PROXIMAL | SoundAI::SPIKES_ENABLED;
    }
    // Members are initialised in the order of their declaration, so this stands before the world
    // in order to save the seed before building the world could draw from it.
    unsigned int mSavedSeed = bDefaultSeed;
    // GoogleTest builds a new fixture object for each test, so the sound AI, its voices and the
    // speech log start afresh every time. The static speech histories do not belong to it and are
    // cleared by the tests that fill them.
    SoundAIWorld world{soundaitest::TuneDesc(), testsupport::StandardPursuitFixture(), speechtest::PlayerVehicles()};
};

// ---- the acts whose payload is the voice's and the pursuit's own ----

struct ActRow
{
    // The name goes into the failure messages, since one loop runs all the rows and a line number
    // would not tell which act failed.
    const char *name;
    // The voice is passed in as an argument because the table is built before the voice exists,
    // and the same act is run in both pursuits.
    std::function<void(JVXCop &)> act;
    const char *interface; // the normal pursuit's; "" for nothing
    // The words are in payload order and start with the speaker, except for the acts with an empty
    // payload, such as InterruptStatic.
    Words normal;
    // Null falls back on the normal interface, while an empty string means that nothing is said.
    // InitialCallForBackup is the row that changes its interface, to the _MS one.
    const char *intenseInterface; // null: the same
    // Unlike the interface, the words have no fallback, so they must be written out even when they
    // equal the normal ones.
    Words intense;
};

// Most differences between the two passes are a single intensity word: Arrest gives {4, 1} and
// then {4, 2}. The order of words varies by act. StrategyReset(true) gives {4, 2, 1}, new strategy
// before intensity, while UnitDisabled(true) gives {4, 1, 2}, intensity before the word for
// another unit. OutcomeFail(-1) takes its second word from the pursuit, whereas OutcomeFail(2)
// keeps the 2 it was given.
TEST_F(JVXCopTest, EachActSchedulesItsInterfaceWithThePayloadOfANormalAndAnIntensePursuit)
{
    // Speaker 4 of City (4) unit 16. Normal 1 / High 2; one / several suspects 1 / 2; code 2.
    // clang-format off
    const ActRow rows[] = {
        {"Ack", [](JVXCop &c) { c.Ack(); }, "Acknowledge", {4, 1, 1}, nullptr, {4, 1, 1}},
        {"Deny (the intensities swapped)", [](JVXCop &c) { c.Deny(); }, "Acknowledge", {4, 2, 1}, nullptr, {4, 1, 1}},
        {"InterruptStatic", [](JVXCop &c) { c.InterruptStatic(); }, "Interrupts_StaticInterrupt", {}, nullptr, {}},
        {"InterruptExpletive", [](JVXCop &c) { c.InterruptExpletive(); }, "Interrupts_InterruptRam", {4}, nullptr, {4}},
        {"InterruptViolent", [](JVXCop &c) { c.InterruptViolent(); }, "Interrupts_InterruptRamHigh", {4}, nullptr, {4}},
        {"InterruptComposedLow", [](JVXCop &c) { c.InterruptComposedLow(); }, "Interrupts_Interrupt", {4, 1}, nullptr, {4, 1}},
        {"InterruptComposedHigh", [](JVXCop &c) { c.InterruptComposedHigh(); }, "Interrupts_Interrupt", {4, 2}, nullptr, {4, 2}},
        {"DriverHistory", [](JVXCop &c) { c.DriverHistory(); }, "AnytimeEvents_DriverHistory", {4, 2}, nullptr, {4, 2}},
        {"HeatJump", [](JVXCop &c) { c.HeatJump(Type_heat_level_3); }, "AnytimeEvents_HeatJump", {4, 4}, nullptr, {4, 4}},
        {"InitiatePursuit", [](JVXCop &c) { c.InitiatePursuit(); }, "Setup_InitPursuit", {4, 1}, nullptr, {4, 2}},
        {"SuspectConfirmed", [](JVXCop &c) { c.SuspectConfirmed(); }, "Setup_SuspectConfirmed", {4, 1}, nullptr, {4, 2}},
        {"Spotter", [](JVXCop &c) { c.Spotter(); }, "Setup_Spotter", {4, 1}, nullptr, {4, 2}},
        {"SpotterReply", [](JVXCop &c) { c.SpotterReply(); }, "Setup_SpotterReply", {4, 1}, nullptr, {4, 2}},
        {"SuspectBehavior", [](JVXCop &c) { c.SuspectBehavior(); }, "AnytimeEvents_SuspectBehaviour", {4, 1}, nullptr, {4, 2}},
        {"PursuitApproaching", [](JVXCop &c) { c.PursuitApproaching(); }, "StaticRoadblock_PursuitApproaching", {4, 1}, nullptr, {4, 2}},
        {"InitialCallForBackup", [](JVXCop &c) { c.InitialCallForBackup(); }, "Setup_InitialCallForBU", {4, 2}, "Setup_InitialCallForBU_MS", {4}},
        {"CallForBackup heli", [](JVXCop &c) { c.CallForBackup(8); }, "Backup_CallForBU", {4, 2, 2}, nullptr, {4, 2, 2}},
        {"CallForBackup rhino", [](JVXCop &c) { c.CallForBackup(16); }, "Backup_CallForBU", {4, 2, 4}, nullptr, {4, 2, 4}},
        {"CallForBackup ground", [](JVXCop &c) { c.CallForBackup(32); }, "Backup_CallForBU", {4, 2, 1}, nullptr, {4, 2, 1}},
        {"CallForBackup unknown", [](JVXCop &c) { c.CallForBackup(3); }, "Backup_CallForBU", {4, 2, 0}, nullptr, {4, 2, 0}},
        {"BackupReminder", [](JVXCop &c) { c.BackupReminder(64); }, "Backup_BUReminder", {4, 2, 1}, nullptr, {4, 2, 1}},
        {"UnitBackupReply", [](JVXCop &c) { c.UnitBackupReply(); }, "Backup_UnitBUReply", {4}, nullptr, {4}},
        {"NegativeBackupReply", [](JVXCop &c) { c.NegativeBackupReply(); }, "Backup_NegativeBUReply", {4, 2, 4, 16}, nullptr, {4, 2, 4, 16}},
        {"BackupArrives", [](JVXCop &c) { c.BackupArrives(); }, "Backup_BUArrives", {4, 4, 16}, nullptr, {4, 4, 16}},
        {"PrimaryEngage", [](JVXCop &c) { c.PrimaryEngage(); }, "Setup_PrimaryEngage", {4, 4, 16}, nullptr, {4, 4, 16}},
        {"InitiateStrategy box", [](JVXCop &c) { c.InitiateStrategy(2); }, "RollingStrategy_InitStrategy", {4, 2, 2}, nullptr, {4, 2, 2}},
        {"InitiateStrategy herding", [](JVXCop &c) { c.InitiateStrategy(6); }, "RollingStrategy_InitStrategy", {4, 2, 8}, nullptr, {4, 2, 8}},
        {"InitiateStrategy other", [](JVXCop &c) { c.InitiateStrategy(4); }, "", {}, "", {}},
        {"CallToPositionReminder", [](JVXCop &c) { c.CallToPositionReminder(); }, "RollingStrategy_CallToPositionRem", {4, 1}, nullptr, {4, 2}},
        {"StrategyExecute", [](JVXCop &c) { c.StrategyExecute(); }, "RollingStrategy_StrategyExecute", {4, 1}, nullptr, {4, 2}},
        {"IntentToRam", [](JVXCop &c) { c.IntentToRam(); }, "AnytimeEvents_IntentToRam", {4, 1}, nullptr, {4, 2}},
        {"LostSuspect", [](JVXCop &c) { c.LostSuspect(); }, "AnytimeEvents_LostSuspect", {4, 1}, nullptr, {4, 2}},
        {"Arrest", [](JVXCop &c) { c.Arrest(); }, "Arrest_Arrest", {4, 1}, nullptr, {4, 2}},
        {"LostVisual", [](JVXCop &c) { c.LostVisual(); }, "AnytimeEvents_LostVisual", {4, 1}, nullptr, {4, 2}},
        {"RegainVisual", [](JVXCop &c) { c.RegainVisual(); }, "AnytimeEvents_RegainVisual", {4, 1}, nullptr, {4, 2}},
        {"SuspectOutrun", [](JVXCop &c) { c.SuspectOutrun(); }, "AnytimeEvents_SuspectOutrun", {4, 1}, nullptr, {4, 2}},
        {"SuspectUTurn", [](JVXCop &c) { c.SuspectUTurn(); }, "AnytimeEvents_SuspectUTurn", {4, 1}, nullptr, {4, 2}},
        {"FocusChange", [](JVXCop &c) { c.FocusChange(); }, "AnytimeEvents_FocusChange", {4, 1}, nullptr, {4, 2}},
        {"OutcomeFail by the pursuit", [](JVXCop &c) { c.OutcomeFail(-1); }, "Outcome_OutcomeFail", {4, 1}, nullptr, {4, 2}},
        {"OutcomeFail given", [](JVXCop &c) { c.OutcomeFail(2); }, "Outcome_OutcomeFail", {4, 2}, nullptr, {4, 2}},
        {"StrategyReset new", [](JVXCop &c) { c.StrategyReset(true); }, "Outcome_StrategyReset", {4, 2, 1}, nullptr, {4, 2, 2}},
        {"StrategyReset same", [](JVXCop &c) { c.StrategyReset(false); }, "Outcome_StrategyReset", {4, 1, 1}, nullptr, {4, 1, 2}},
        {"UnitDisabled other", [](JVXCop &c) { c.UnitDisabled(true); }, "AnytimeEvents_UnitDisabled", {4, 1, 2}, nullptr, {4, 2, 2}},
        {"UnitDisabled self", [](JVXCop &c) { c.UnitDisabled(false); }, "AnytimeEvents_UnitDisabled", {4, 1, 1}, nullptr, {4, 2, 1}},
        {"AnticipateSuccess", [](JVXCop &c) { c.AnticipateSuccess(); }, "Outcome_AnticipateSuccess", {4}, nullptr, {4}},
        {"AnticipateFail", [](JVXCop &c) { c.AnticipateFail(); }, "Outcome_AnticipateFail", {4}, nullptr, {4}},
        {"PursuitUpdateReply", [](JVXCop &c) { c.PursuitUpdateReply(); }, "AnytimeEvents_PursuitUpdateRep", {4}, nullptr, {4}},
        {"Reply911", [](JVXCop &c) { c.Reply911(); }, "AnytimeEvents_Unit911Reply", {4}, nullptr, {4}},
        {"DenyBailout", [](JVXCop &c) { c.DenyBailout(); }, "AnytimeEvents_BailoutDeny", {4}, nullptr, {4}},
        {"PreBullhorn", [](JVXCop &c) { c.PreBullhorn(); }, "Setup_BullhornPrefix", {4}, nullptr, {4}},
        {"SuspectBrake", [](JVXCop &c) { c.SuspectBrake(); }, "AnytimeEvents_SuspectBrake", {4}, nullptr, {4}},
        {"CallForSwarming", [](JVXCop &c) { c.CallForSwarming(); }, "Backup_CallForSwarming", {4}, nullptr, {4}},
        {"SpotterWanted", [](JVXCop &c) { c.SpotterWanted(); }, "Setup_SpotterWanted", {4}, nullptr, {4}},
        {"WeatherReport", [](JVXCop &c) { c.WeatherReport(); }, "AnytimeEvents_WeatherReport", {4}, nullptr, {4}},
        {"RBAverted", [](JVXCop &c) { c.RBAverted(); }, "StaticRoadblock_RBAverted", {4}, nullptr, {4}},
        {"SwarmingReply", [](JVXCop &c) { c.SwarmingReply(); }, "ExtraCops_SwarmingReply", {}, nullptr, {}},
        {"Offroad first", [](JVXCop &c) { c.Offroad(Type_offroad_moment_id_gas_station, false); }, "AnytimeEvents_OffroadMoment", {4, 1, 1}, nullptr, {4, 1, 1}},
        {"Offroad again", [](JVXCop &c) { c.Offroad(static_cast<Type_offroad_moment_id>(8), true); }, "AnytimeEvents_OffroadMoment", {4, 8, 2}, nullptr, {4, 8, 2}},
        {"CallForRB (spikes allowed when intense)", [](JVXCop &c) { c.CallForRB(); }, "StaticRoadblock_CallForRB", {4, 2, 1}, nullptr, {4, 2, 2}},
        {"CallForSubRB", [](JVXCop &c) { c.CallForSubRB(); }, "StaticRoadblock_CallForRB_sub", {4}, nullptr, {4}},
        {"RBReminder", [](JVXCop &c) { c.RBReminder(); }, "StaticRoadblock_RBReminder", {4, 2}, nullptr, {4, 2}},
        {"NegRBReply", [](JVXCop &c) { c.NegRBReply(); }, "StaticRoadblock_NegativeRBReply", {4}, nullptr, {4}},
        {"RearEnded", [](JVXCop &c) { c.RearEnded(Type_intensity_High); }, "Interrupts_InterruptRam_RE", {4, 2}, nullptr, {4, 2}},
        {"HeadOn", [](JVXCop &c) { c.HeadOn(Type_intensity_Normal); }, "Interrupts_InterruptRam_HO", {4, 1}, nullptr, {4, 1}},
        {"SideSwiped", [](JVXCop &c) { c.SideSwiped(Type_intensity_High); }, "Interrupts_InterruptRam_SS", {4, 2}, nullptr, {4, 2}},
        {"TBoned", [](JVXCop &c) { c.TBoned(Type_intensity_Normal); }, "Interrupts_InterruptRam_TB", {4, 1}, nullptr, {4, 1}},
        {"SuspectRollover", [](JVXCop &c) { c.SuspectRollover(Type_intensity_High); }, "AnytimeEvents_CollWorld_Flip", {4, 2}, nullptr, {4, 2}},
        {"SuspectAirborne", [](JVXCop &c) { c.SuspectAirborne(Type_intensity_Normal); }, "AnytimeEvents_CollWorld_Air", {4, 1}, nullptr, {4, 1}},
        {"SuspectSpunout", [](JVXCop &c) { c.SuspectSpunout(Type_intensity_High); }, "AnytimeEvents_CollWorld_Spin", {4, 2}, nullptr, {4, 2}},
        {"Impact_Suspect_Traffic", [](JVXCop &c) { c.Impact_Suspect_Traffic(Type_intensity_Normal); }, "AnytimeEvents_CollWorld_Civi", {4, 1}, nullptr, {4, 1}},
        {"Spotted at 80 mph", [](JVXCop &c) { c.SetSpeed(80.0f), c.Spotted(); }, "AnytimeEvents_Spotted", {4, 1}, nullptr, {4, 1}},
        {"Spotted above 80 mph", [](JVXCop &c) { c.SetSpeed(80.5f), c.Spotted(); }, "AnytimeEvents_Spotted", {4, 2}, nullptr, {4, 2}},
    };
    // clang-format on
    JVXCop &cop = Voice(4);
    // The normal pass has to come first, because Intense raises the heat and the flags for the
    // rest of the test.
    for (bool intense : {false, true})
    {
        if (intense)
            Intense();
        // The voice is not reset between rows, so an act whose words depend on the voice's own
        // state must set that state first, as the two Spotted rows do with the speed.
        for (const ActRow &row : rows)
        {
            world.log.Clear();
            row.act(cop);
            // The test for null must come before the string is read. The row for a strategy of
            // type 4 carries an empty string in both columns and so expects silence in both
            // pursuits.
            const char *want = intense && row.intenseInterface != nullptr ? row.intenseInterface : row.interface;
            const std::string what = std::string(row.name) + (intense ? " (intense)" : "");
            if (*want == '\0')
            {
                EXPECT_TRUE(world.log.Empty()) << what;
                // A silent row has no first log entry, so the checks below must be skipped.
                continue;
            }
            // The whole list of names is compared, so a second, unexpected event fails as well. It
            // is an ASSERT because the next two checks read entry 0.
            ASSERT_EQ(world.log.Names(), std::vector<std::string>{want}) << what;
            // The event must point at the voice itself, since that link is what gets cut when the
            // voice leaves the pursuit or is deleted.
            EXPECT_EQ(world.log[0].actor, &cop) << what;
            EXPECT_EQ(WordsOf(world.log[0]), intense ? row.intense : row.normal) << what;
        }
    }
}

// This is a plain TEST without the fixture, so no sound AI is built. The acts fall into two
// groups: those that read the pursuit or the player and must stay silent, and those that can speak
// from the voice's own data.
TEST(JVXCopWithoutSoundAI, ActsThatNeedTheSoundAIScheduleNothingAndTheOthersStillSpeak)
{
    speechtest::SpeechEventLog log;
    // The rest means nothing if a sound AI exists, so the test stops here in that case.
    ASSERT_FALSE(SoundAI::Exists());
    // The voice lives on the stack because new takes its memory from the sound AI's pool and
    // yields null without one.
    JVXCop cop(5, nullptr, kCity, kUnit);
    // The acts run one after another with no clearing in between, which works because each of them
    // must leave the log empty.
    const std::function<void(JVXCop &)> silent[] = {
        [](JVXCop &c) { c.HeatJump(Type_heat_level_2); },
        [](JVXCop &c) { c.AttemptVehicleStop(); },
        [](JVXCop &c) { c.VehicleReport(); },
        [](JVXCop &c) { c.InitiatePursuit(); },
        [](JVXCop &c) { c.LocationReport(); },
        [](JVXCop &c) { c.SelfStrategy(1); },
        [](JVXCop &c) { c.InitialCallForBackup(); },
        [](JVXCop &c) { c.SuspectBehavior(); },
        [](JVXCop &c) { c.SuspectConfirmed(); },
        [](JVXCop &c) { c.Spotter(); },
        [](JVXCop &c) { c.SpotterReply(); },
        [](JVXCop &c) { c.PursuitApproaching(); },
        [](JVXCop &c) { c.ReinitiatePursuit(); },
        [](JVXCop &c) { c.CallforEV(Type_ev_type_gas_station_fire); },
        [](JVXCop &c) { c.LoBailout(); },
        [](JVXCop &c) { c.HiBailout(); },
        [](JVXCop &c) { c.BailoutTraffic(); },
        [](JVXCop &c) { c.BailoutBadRoad(); },
        [](JVXCop &c) { c.Bailout(); },
        [](JVXCop &c) { c.DirectionChange(); },
        [](JVXCop &c) { c.CallForRB(); },
        [](JVXCop &c) { c.CallForSubRB(); },
        [](JVXCop &c) { c.RBApproach(); },
        [](JVXCop &c) { c.RBEngage(true); },
        [](JVXCop &c) { c.Bullhorn(); },
        [](JVXCop &c) { c.BullhornArrest(); },
        [](JVXCop &c) { c.Impact_Suspect_GasStation(); },
    };
    for (const auto &act : silent)
        act(cop);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is never
    // called on an empty list. On failure it names the first event that got through.
    EXPECT_TRUE(log.Empty()) << log.Names().front();

    // The log is still empty at this point, so the list below must hold exactly these three events
    // in this order.
    cop.Deny();
    cop.LostVisual();
    cop.Impact_Suspect_World();
    ASSERT_EQ(log.Names(),
              (std::vector<std::string>{"Acknowledge", "AnytimeEvents_LostVisual", "AnytimeEvents_CollisionWorld"}));
    // Deny swaps the intensities, so High is the word of a pursuit that is not intense. Without a
    // sound AI the voice therefore takes the normal case.
    EXPECT_EQ(WordsOf(log[0]), (Words{5, Type_intensity_High, Type_yes_no_Yes})) << "no sound AI: not intense";
    EXPECT_EQ(WordsOf(log[2]),
              (Words{5, Type_world_object_type_low_heat_collision, Type_num_units_one_unit_in_pursuit}));
    // When this new finds no slot it returns null and the constructor is not run, so callers have
    // to test the result.
    EXPECT_EQ(new JVXCop(3, nullptr, kCity, kUnit), nullptr) << "no sound AI, no voice slot";
}

// ---- the pursuit type of a stop ----

TEST_F(JVXCopTest, AttemptVehicleStopNamesARamThenTheInfractionThenGuessesFromIntensityTrafficAndHistory)
{
    using GI = GInfractionManager;
    // The rows follow the order of decision. A recent ram beats any infraction, a single known
    // infraction beats a guess, and a guess uses intensity first and then the coin. The row with
    // speeding and a ram 4.9 s ago gives Unit_Rammed, and the same row at 5 s gives
    // Generic_Speeder.
    struct Case
    {
        const char *what;
        // The limit is exclusive: exactly 5 s no longer counts as rammed.
        float rammedAgo; // s since another voice was rammed; negative: never
        // Infractions are compared as whole values. Both 0 and -1 count as none, and two flags
        // joined with | match no single infraction, so they end up in the guess too.
        int infraction;
        bool intense;
        // The coin matters for a guess in a pursuit that is not intense. 0.25 makes the guess rest
        // on the history alone, while 0.75 looks at the traffic hits and the cost first.
        float coin;
        // On tails a traffic hit outranks the cost: one hit with a cost of 5000 gives Hit_and_Run,
        // not Reckless.
        int trafficHits;
        // The cost must be above 1000 to count, so 1001 gives Reckless and 1000 falls through to
        // the history.
        int cts;
        // With no infraction to go by, this turns Generic_Speeder into Possible_Wanted. With
        // speeding known it changes nothing.
        bool saidBefore; // a stop line was said before
        Type_pursuit_type want;
    } cases[] = {
        {"rammed 4.9 s ago", 4.9f, GI::kInfraction_Speeding, false, 0.9f, 0, 0, false, Type_pursuit_type_Unit_Rammed},
        {"rammed 5 s ago", 5.0f, GI::kInfraction_Speeding, false, 0.9f, 0, 0, false, Type_pursuit_type_Generic_Speeder},
        {"speeding", -1, GI::kInfraction_Speeding, false, 0.9f, 0, 0, true, Type_pursuit_type_Generic_Speeder},
        {"speeding, intense", -1, GI::kInfraction_Speeding, true, 0.9f, 0, 0, false, Type_pursuit_type_Possible_Wanted},
        {"racing", -1, GI::kInfraction_Racing, false, 0.9f, 0, 0, false, Type_pursuit_type_Generic_Speeder},
        {"reckless", -1, GI::kInfraction_Reckless, false, 0.9f, 0, 0, false, Type_pursuit_type_Reckless},
        {"off road", -1, GI::kInfraction_OffRoad, true, 0.9f, 0, 0, false, Type_pursuit_type_Reckless},
        {"assault", -1, GI::kInfraction_Assault, false, 0.9f, 0, 0, false, Type_pursuit_type_Unit_Rammed},
        {"hit and run", -1, GI::kInfraction_HitAndRun, false, 0.9f, 0, 0, false, Type_pursuit_type_Hit_and_Run},
        {"damage", -1, GI::kInfraction_Damage, false, 0.9f, 0, 0, false, Type_pursuit_type_Hit_and_Run},
        {"resist", -1, GI::kInfraction_Resist, false, 0.9f, 0, 0, false, Type_pursuit_type_Possible_Wanted},
        {"none, intense", -1, -1, true, 0.9f, 3, 5000, false, Type_pursuit_type_Possible_Wanted},
        {"none, heads: history, new", -1, -1, false, 0.25f, 3, 5000, false, Type_pursuit_type_Generic_Speeder},
        {"none, heads: history, known", -1, -1, false, 0.25f, 0, 0, true, Type_pursuit_type_Possible_Wanted},
        {"none, tails: traffic hit", -1, -1, false, 0.75f, 1, 5000, true, Type_pursuit_type_Hit_and_Run},
        {"none, tails: cost above 1000", -1, 0, false, 0.75f, 0, 1001, true, Type_pursuit_type_Reckless},
        {"none, tails: cost 1000, history", -1, 0, false, 0.75f, 0, 1000, true, Type_pursuit_type_Possible_Wanted},
        {"none, tails: nothing, new", -1, 0, false, 0.75f, 0, 0, false, Type_pursuit_type_Generic_Speeder},
        {"two infractions at once: as none", -1, GI::kInfraction_Speeding | GI::kInfraction_Resist, false, 0.75f, 1, 0,
         false, Type_pursuit_type_Hit_and_Run},
    };
    JVXCop &cop = Voice(3);
    // The ram happens to a different voice from the one that speaks, and both are registered with
    // the sound AI, so the speaker has to find it by looking through the other voices.
    JVXCop &rammed = Voice(6);
    for (const Case &c : cases)
    {
        // The ram stamped by an earlier row would otherwise still count in this one.
        rammed.Reset();
        if (c.rammedAgo >= 0.0f)
        {
            // WasRammed stamps the present time, so the clock is turned back, the ram is recorded,
            // and the same amount is added again. For 4.9 the stamp is made at 95.1 s and read at
            // 100 s.
            WorldTimer = WorldTimer - Timer().SetTime(c.rammedAgo);
            rammed.WasRammed();
            WorldTimer += Timer().SetTime(c.rammedAgo);
        }
        // Each row writes every input afresh, so the rows do not depend on their order.
        world.ai->mInfraction = c.infraction;
        world.ai->mPlayerHeat = c.intense ? 5 : 1;
        world.ai->mTrafficHits911 = c.trafficHits;
        world.ai->mCTS911 = c.cts;
        // The history is static and may hold events from other tests, so it is emptied before the
        // row decides what it contains.
        Speech::Manager::mEvtHistory.clear();
        if (c.saidBefore)
            Speech::Manager::mEvtHistory.push_back(kSPCH1_EventID_HeliSpotter);
        // The seed is set as the last step before the act, so nothing in the setup can use up the
        // draw meant for the guess.
        Coin(c.coin);
        world.log.Clear();
        cop.AttemptVehicleStop();
        ASSERT_EQ(world.log.Names(), std::vector<std::string>{"Setup_AttmptVehStp"}) << c.what;
        EXPECT_EQ(WordsOf(world.log[0]), (Words{3, c.want, Type_num_suspects_one_suspect, kCity, kUnit})) << c.what;
    }
    // The history outlives the fixture, so the entry of a late row must not reach the next test.
    Speech::Manager::mEvtHistory.clear();
}

// ---- what the report says of the player's car ----

TEST_F(JVXCopTest, VehicleReportBandsThePlayersSpeedFrom100InTheSpeedosUnits)
{
    // The report reads the speed unit from the player's profile, so a local database stands in for
    // the global one during this test.
    cFrontendDatabase database;
    cFrontendDatabase *saved = FEDatabase;
    FEDatabase = &database;
    // A reference into the first profile lets each row switch the unit by a plain assignment.
    int &units = database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits;
    SoundAI &ai = *world.ai;
    // The 8 is the colour and comes back as the second payload word. A colour of 0 counts as
    // unknown further down.
    speechtest::SetPlayerVehicle(ai, "player", 8);
    JVXCop &cop = Voice(3);
    const struct
    {
        // The band is the highest step that the speed has reached, so 139.9 is still in excess of
        // 120 and 1000 stays in the top band of 300. Below 100 the line speaks of the speed limit
        // and names no unit.
        float mph;
        // The player's speed is held in mph and converted before banding: 62.2 mph is about 100.1
        // km/h and reaches the first band, while 62.1 mph is about 99.9 km/h and does not.
        int speedo; // 1: km/h
        // From 100 upwards the coin decides whether the unit is named: 0.5 still names it and 0.6
        // gives the generic wording.
        float coin;
        Type_speed speed;
        Type_measurement measurement;
    } cases[] = {
        {99.9f, 0, 0.9f, Type_speed_over_speed_limit, Type_measurement_generic},
        {100.0f, 0, 0.5f, Type_speed_speeds_in_excess_of_100, Type_measurement_imperial_only},
        {100.0f, 0, 0.6f, Type_speed_speeds_in_excess_of_100, Type_measurement_generic},
        {139.9f, 0, 0.1f, Type_speed_speeds_in_excess_of_120, Type_measurement_imperial_only},
        {300.0f, 0, 0.1f, Type_speed_speeds_in_excess_of_300, Type_measurement_imperial_only},
        {1000.0f, 0, 0.1f, Type_speed_speeds_in_excess_of_300, Type_measurement_imperial_only},
        {62.2f, 1, 0.1f, Type_speed_speeds_in_excess_of_100, Type_measurement_metric_only},
        {62.1f, 1, 0.1f, Type_speed_over_speed_limit, Type_measurement_generic},
        {100.0f, 2, 0.1f, Type_speed_speeds_in_excess_of_100, Type_measurement_imperial_only}, // only 1 is metric
    };
    for (const auto &c : cases)
    {
        ai.mPlayerSpeed = c.mph;
        units = c.speedo;
        Coin(c.coin);
        world.log.Clear();
        cop.VehicleReport();
        ASSERT_EQ(world.log.Names(), std::vector<std::string>{"Setup_VehicleReport"}) << c.mph;
        // The words are speaker, colour, the verbal type of the player's car, speed band and
        // measurement.
        EXPECT_EQ(WordsOf(world.log[0]),
                  (Words{3, 8, static_cast<int32_t>(speechtest::kPlayerVerbalType), c.speed, c.measurement}))
            << c.mph << " speedo " << c.speedo;
    }

    // No colour known, a car the radio does not describe, no profile: no report; the bullhorn
    // too is only for cars it may address.
    speechtest::SetPlayerVehicle(ai, "player", 0);
    world.log.Clear();
    cop.VehicleReport();
    EXPECT_TRUE(world.log.Empty()) << "no colour";
    for (const char *refused : {"copmidsize", "trafficsedan", "exotic"})
    {
        // The colour is valid again here, so the car itself must be the reason for the silence.
        // The log needs no clearing between these cars because none of them may add to it.
        speechtest::SetPlayerVehicle(ai, refused, 8);
        cop.VehicleReport();
        cop.Bullhorn();
        cop.BullhornArrest();
        EXPECT_TRUE(world.log.Empty()) << refused;
    }
    // This car is accepted, which shows that the bullhorn lines were silent above because of the
    // car and not because of the rest of the setup.
    speechtest::SetPlayerVehicle(ai, "tunedplayer", 8);
    cop.Bullhorn();
    cop.BullhornArrest();
    EXPECT_EQ(world.log.Names(), (std::vector<std::string>{"Setup_Bullhorn", "Arrest_BullhornArrest"}));
    // A missing database must lead to silence and not to a read through a null pointer.
    FEDatabase = nullptr;
    world.log.Clear();
    cop.VehicleReport();
    EXPECT_TRUE(world.log.Empty()) << "no profile";
    // The global must point at the earlier database again before the local one goes out of scope.
    FEDatabase = saved;
}

// ---- the formation place of a call to position ----

TEST_F(JVXCopTest, CallToPositionNamesThePlaceOfTheCallersOffsetAndTheCalledUnit)
{
    const struct
    {
        // The longer of the two axes picks the place and its sign picks the side: x is negative to
        // the left, z is negative behind. For {-4, 0, 1} the 4 beats the 1 and gives Left_Side.
        // For {3, 0, -3} the axes tie, z wins and gives Behind, as does an offset of zero.
        UMath::Vector3 offset;
        Type_position want;
    } cases[] = {
        {{0, 0, 0}, Type_position_Behind},     {{0, 0, -8}, Type_position_Behind},
        {{0, 0, 8}, Type_position_Ahead},      {{3, 0, -3}, Type_position_Behind}, // a tie goes along the road
        {{-4, 0, 1}, Type_position_Left_Side}, {{4, 0, -1}, Type_position_Right_Side},
    };
    JVXCop &leader = Voice(3);
    JVXCop &called = Voice(7);
    // The called unit gets a battalion and a call sign different from the leader's, so the payload
    // shows whose identity was used.
    called.SetCallsign(Type_speaker_battalion_Coastal);
    called.SetUnitNumber(Type_speaker_call_sign_id_CallSign10);
    called.SetTgtOffset({0, 0, 50}); // the called unit's own offset plays no part
    for (const auto &c : cases)
    {
        world.log.Clear();
        leader.SetTgtOffset(c.offset);
        // The speaker and the offset come from the leader, while the last two words of the payload
        // come from the unit passed in.
        leader.CallToPosition(&called);
        ASSERT_EQ(world.log.Size(), 1u);
        EXPECT_EQ(WordsOf(world.log[0]), (Words{3, Type_intensity_Normal, c.want, Type_speaker_battalion_Coastal,
                                                Type_speaker_call_sign_id_CallSign10}))
            << c.offset.x << ", " << c.offset.z;
    }
    world.log.Clear();
    // A null unit is accepted and leads to silence.
    leader.CallToPosition(nullptr);
    EXPECT_TRUE(world.log.Empty()) << "no unit to call";
}

// ---- what the sound AI's state decides ----

TEST_F(JVXCopTest, StrategyRoadBlockCollisionAndReturnLinesFollowThePursuit)
{
    SoundAI &ai = *world.ai;
    JVXCop &cop = Voice(4);
    // This helper runs an act on an empty log and gives back the words of the last event. The
    // single word -1 marks silence, which keeps it apart from an event with an empty payload and
    // from any payload that starts with a speaker.
    auto said = [&](const std::function<void()> &act)
    {
        world.log.Clear();
        act();
        return world.log.Empty() ? Words{-1} : WordsOf(world.log.Last());
    };

    // Self strategies only in an active pursuit; type 1 picks by bRandom(4), 2, 3 and 6 by a coin.
    EXPECT_EQ(said([&] { cop.SelfStrategy(1); }), Words{-1}) << "pursuit inactive";
    // The same call with type 1 was silent a moment ago, so the pursuit state alone makes the
    // difference in the rows that follow.
    ai.mPursuitState = SoundAI::kActive;
    const struct
    {
        int type;
        // The tiny fractions become the seeds 0, 1, 2 and 3, and bRandom(4) then gives the same
        // number: a seed of 2 picks Side_Ram. For the other types a coin up to 0.5 gives Herding
        // and 0.6 gives Rolling_Roadblock.
        float coin;
        Type_self_strategy_type want;
    } strategies[] = {
        {1, 0.0f, Type_self_strategy_type_Pit},
        {1, 1.0f / (1u << 31), Type_self_strategy_type_Self_Pit},
        {1, 2.0f / (1u << 31), Type_self_strategy_type_Side_Ram},
        {1, 3.0f / (1u << 31), Type_self_strategy_type_Ram},
        {2, 0.5f, Type_self_strategy_type_Herding},
        {3, 0.6f, Type_self_strategy_type_Rolling_Roadblock},
        {6, 0.1f, Type_self_strategy_type_Herding},
    };
    for (const auto &s : strategies)
    {
        Coin(s.coin);
        EXPECT_EQ(said([&] { cop.SelfStrategy(s.type); }), (Words{4, Type_code_dont_use_10_code, s.want}))
            << "type " << s.type << " coin " << s.coin;
    }
    // Type 4 stays silent even in an active pursuit, so not every strategy type has a line of its
    // own.
    EXPECT_EQ(said([&] { cop.SelfStrategy(4); }), Words{-1}) << "no self strategy of that type";

    // Emergency vehicles: the type asked for, else multiple units down; not in the pursuit flow.
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    ai.mPursuit = &pursuit;
    // The focus has to leave the pursuit flow before an emergency vehicle can be called. The check
    // under kPursuitFlow below shows the same call going silent.
    ai.mFocus = SoundAI::kStrategyFlow;
    EXPECT_EQ(said([&] { cop.CallforEV(Type_ev_type_gas_station_fire); }), (Words{4, Type_ev_type_gas_station_fire}));
    // A type of 0 leaves the choice to the voice, which looks for destroyed cops in the pursuit
    // and finds none.
    EXPECT_EQ(said([&] { cop.CallforEV(0); }), Words{-1}) << "no cop destroyed";
    // The helicopter is made on the stack and is not registered with the sound AI. It is used just
    // to compare how it answers the same calls.
    JVXAirSupport heli(Heli, nullptr, Type_speaker_battalion_Air_Support, Type_speaker_call_sign_id_CallSign01);
    // With the same argument of 0 the helicopter reports itself down, whatever the number of
    // destroyed cops.
    EXPECT_EQ(said([&] { heli.CallforEV(0); }), (Words{Heli, Type_ev_type_heli_down}));
    ai.mFocus = SoundAI::kPursuitFlow;
    EXPECT_EQ(said([&] { cop.CallforEV(Type_ev_type_gas_station_fire); }), Words{-1}) << "pursuit flow";
    // The strategy flow is restored for the checks that follow.
    ai.mFocus = SoundAI::kStrategyFlow;

    // Road-block lines need the current road block.
    EXPECT_EQ(said([&] { cop.RBApproach(); }), Words{-1});
    // The pursuit exists by now but has no road block, so silence here comes from that missing
    // piece.
    EXPECT_EQ(said([&] { cop.RBEngage(true); }), Words{-1});
    soundaitest::ScriptedRoadBlock roadBlock;
    // The pursuit keeps a plain pointer to the local road block, so the object must last as long
    // as the checks below.
    pursuit.roadBlock = &roadBlock;
    EXPECT_EQ(said([&] { cop.RBApproach(); }), (Words{4, Type_roadblock_type_Roadblock_Generic_}));
    // Any approach line from here on should speak of spikes, because the road block now holds
    // some.
    roadBlock.spikes = 2;
    EXPECT_EQ(said([&] { cop.RBApproach(); }), (Words{4, Type_roadblock_type_Spikes}));
    EXPECT_EQ(said([&] { cop.RBEngage(true); }), (Words{4, Type_roadblock_engage_type_spikes}));
    // The argument decides the word, not the road block: its spike count is still 2, yet false
    // gives the plain road block.
    EXPECT_EQ(said([&] { cop.RBEngage(false); }), (Words{4, Type_roadblock_engage_type_roadblock}));
    EXPECT_EQ(said([&] { heli.NegRBReply(); }), Words{-1}) << "the helicopter never refuses a road block";

    // World collisions: the first low-heat, generic once said or when intense; several units when
    // more than one cop sees the player in a pursuit; the gas station only in an active pursuit.
    const Words lowOne{4, Type_world_object_type_low_heat_collision, Type_num_units_one_unit_in_pursuit};
    EXPECT_EQ(said([&] { cop.Impact_Suspect_World(); }), lowOne);
    // Two cops now see the player, and the unit word of the next collision changes from one unit
    // to multiple units.
    ai.mLOSCount = 2;
    EXPECT_EQ(said([&] { cop.Impact_Suspect_Semi(); }),
              (Words{4, Type_world_object_type_semi, Type_num_units_multiple_units_in_pursuit}));
    // The gas station line keeps the word for one unit although two cops see the player, so it
    // does not follow the count.
    EXPECT_EQ(said([&] { cop.Impact_Suspect_GasStation(); }),
              (Words{4, Type_world_object_type_gas_station, Type_num_units_one_unit_in_pursuit}));
    // One collision line in the history is enough to turn low_heat_collision into generic.
    Speech::Manager::mEvtHistory.push_back(kSPCH1_EventID_CollisionWorld);
    EXPECT_EQ(said([&] { cop.Impact_Suspect_World(); }),
              (Words{4, Type_world_object_type_generic, Type_num_units_multiple_units_in_pursuit}));
    // The history is static, so the entry is taken out before anything else can read it.
    Speech::Manager::mEvtHistory.clear();
    // Searching is not enough for the gas station line; it needs the active state.
    ai.mPursuitState = SoundAI::kSearching;
    EXPECT_EQ(said([&] { cop.Impact_Suspect_GasStation(); }), Words{-1});

    // Back in sight: a long-lost suspect is a re-initiated pursuit (30 s or more: lost for a
    // while); a short loss is a regained visual behind, a spotting ahead.
    ai.mTimeSinceLastChase = 30.0f;
    EXPECT_EQ(said([&] { cop.ReinitiatePursuit(); }),
              (Words{4, Type_time_since_lost_lost_for_X_time, Type_num_suspects_one_suspect}));
    // This is the lower limit and it is inclusive: at exactly 2 s the loss still counts as a
    // re-initiated pursuit, while 1.9 s below does not.
    ai.mTimeSinceLastChase = 2.0f; // TimeConsideredLostNoLOS
    EXPECT_EQ(said([&] { cop.ReinitiatePursuit(); }),
              (Words{4, Type_time_since_lost_lost_recently, Type_num_suspects_one_suspect}));
    ai.mTimeSinceLastChase = 1.9f;
    // The returned words are ignored because the name of the line is what tells the two cases
    // apart.
    said([&] { cop.ReinitiatePursuit(); });
    EXPECT_EQ(world.log.Names(), std::vector<std::string>{"AnytimeEvents_RegainVisual"});
    // The time stays at 1.9 s, so the change from a regained visual to a spotting comes from the
    // car's place alone.
    cop.SetAhead(true);
    said([&] { cop.ReinitiatePursuit(); });
    EXPECT_EQ(world.log.Names(), std::vector<std::string>{"AnytimeEvents_Spotted"});
}

TEST_F(JVXCopTest, LocationAndDirectionLinesNeedAKnownHeadingAndPlace)
{
    SoundAI &ai = *world.ai;
    JVXCop &cop = Voice(5);
    // Neither act may speak while the player's heading and road have not been filled in.
    cop.LocationReport();
    cop.DirectionChange();
    EXPECT_TRUE(world.log.Empty()) << "no heading yet";

    // A heading with a road that has no location separates the two acts: the direction line needs
    // the heading alone, the location line needs both.
    ai.mPlayerCurrent[0] = {Type_direction_Eastbound, static_cast<RoadNames>(84)};
    cop.LocationReport();
    EXPECT_TRUE(world.log.Empty()) << "road 84 has no location (and is past the valid headings)";
    cop.DirectionChange();
    ASSERT_EQ(world.log.Size(), 1u);
    EXPECT_EQ(WordsOf(world.log[0]), (Words{5, Type_direction_Eastbound}));

    // Road 31: the first coastal location. Said fewer than 2 times: a first encounter.
    ai.mPlayerCurrent[0] = {Type_direction_Northbound, static_cast<RoadNames>(31)};
    // The counts are static and could carry over from another test, which would spoil the
    // first-encounter check.
    Speech::Manager::mGlobalHistory.clear();
    // The entry is added before anything is said, so the calls to Touch below have a record to
    // count on.
    Speech::Manager::mGlobalHistory.push_back({kSPCH1_EventID_LocationReport, {}});
    // The expected words belong to counts of 0, 1 and 2, one for each round of the loop.
    const Type_encounter encounters[] = {Type_encounter_first_encounter, Type_encounter_first_encounter,
                                         Type_encounter_subsequent_encounter};
    for (Type_encounter encounter : encounters)
    {
        world.log.Clear();
        cop.LocationReport();
        ASSERT_EQ(world.log.Names(), std::vector<std::string>{"Setup_LocationReport"});
        // The last two words are the region and the number of the location within it: 1 for the
        // first coastal one.
        EXPECT_EQ(WordsOf(world.log[0]), (Words{5, Type_num_suspects_one_suspect, Type_direction_Northbound, encounter,
                                                Type_location_region_coastal, 1}))
            << "said " << Speech::Manager::mGlobalHistory.GetCount(kSPCH1_EventID_LocationReport) << " times";
        // The count goes up after the check, so each round sees one more than the round before.
        // The third round has 2 and becomes a subsequent encounter.
        Speech::Manager::mGlobalHistory.Touch(kSPCH1_EventID_LocationReport, 5);
    }
    Speech::Manager::mGlobalHistory.clear();
}

TEST_F(JVXCopTest, CollisionPicksTheLineOfTheObservationAndTheIntensityWordAbove0_75)
{
    const struct
    {
        int observation;
        // The limit is exclusive: 0.75 is still Normal and 0.76 is High. The world-object lines
        // carry no intensity, so their force plays no part.
        float force;
        // An empty string covers three kinds of silence: an observation without a line here, such
        // as a tree, a value past the last observation, and the gas station outside an active
        // pursuit.
        const char *interface; // "": nothing
        Words words;
    } cases[] = {
        {Speech::Collision_Suspect_World,
         1.0f,
         "AnytimeEvents_CollisionWorld",
         {4, Type_world_object_type_low_heat_collision, Type_num_units_one_unit_in_pursuit}},
        {Speech::Collision_Suspect_Traffic, 0.75f, "AnytimeEvents_CollWorld_Civi", {4, Type_intensity_Normal}},
        {Speech::Collision_Suspect_Traffic, 0.76f, "AnytimeEvents_CollWorld_Civi", {4, Type_intensity_High}},
        {Speech::Collision_Suspect_Guardrail,
         0.2f,
         "AnytimeEvents_CollisionWorld",
         {4, Type_world_object_type_guardrail, Type_num_units_one_unit_in_pursuit}},
        {Speech::Collision_Suspect_Train,
         0.2f,
         "AnytimeEvents_CollisionWorld",
         {4, Type_world_object_type_train, Type_num_units_one_unit_in_pursuit}},
        {Speech::Collision_Suspect_Semi,
         0.2f,
         "AnytimeEvents_CollisionWorld",
         {4, Type_world_object_type_semi, Type_num_units_one_unit_in_pursuit}},
        {Speech::Collision_Suspect_GasStation, 0.2f, "", {}}, // the pursuit is not active
        {Speech::Collision_Suspect_Spikebelt,
         0.2f,
         "AnytimeEvents_CollisionWorld",
         {4, Type_world_object_type_spike_belt, Type_num_units_one_unit_in_pursuit}},
        {Speech::Behavior_Suspect_Spunout, 0.9f, "AnytimeEvents_CollWorld_Spin", {4, Type_intensity_High}},
        {Speech::Behavior_Suspect_Airborne, 0.5f, "AnytimeEvents_CollWorld_Air", {4, Type_intensity_Normal}},
        {Speech::Behavior_Suspect_Rollover, 0.8f, "AnytimeEvents_CollWorld_Flip", {4, Type_intensity_High}},
        {Speech::Collision_Cop_Suspect, 1.0f, "", {}},
        {Speech::Collision_Suspect_Tree, 1.0f, "", {}},
        {Speech::NUM_OBSERVATIONS, 1.0f, "", {}},
    };
    JVXCop &cop = Voice(4);
    for (const auto &c : cases)
    {
        world.log.Clear();
        // The third argument is null in every row, so each of these observations must manage
        // without it.
        cop.Collision(c.observation, c.force, nullptr);
        const std::string what = "observation " + std::to_string(c.observation);
        if (*c.interface == '\0')
        {
            EXPECT_TRUE(world.log.Empty()) << what;
            // Without an event there is no entry 0 to compare.
            continue;
        }
        ASSERT_EQ(world.log.Names(), std::vector<std::string>{c.interface}) << what;
        EXPECT_EQ(WordsOf(world.log[0]), c.words) << what;
    }
}

// ---- leaving and joining the pursuit ----

TEST_F(JVXCopTest, ACarLeavingThePursuitSaysTheBailoutLineOfHowItLeft)
{
    SoundAI &ai = *world.ai;
    ai.mPursuitState = SoundAI::kActive;
    // The duration is well above the 3 s minimum, so a row that expects silence must bring its own
    // reason for it.
    ai.mPursuitDuration = 10.0f; // MinPursuitDurationForBailouts 3 s
    // The primary who may deny the bail-out or report the car down, 200 m from the player.
    WorldCar &partnerCar = world.AddCop({0, 0, 200});
    // Speaker 3 counts as a primary voice, as the list of speaker numbers in a later test shows,
    // and so can answer for the unit that leaves.
    JVXCop &partner = Voice(3, &partnerCar);
    partner.SetActive(true);
    // An active voice takes its place from its car at Update. Without this call the partner's 200
    // m would not be known to the row that compares distances.
    partner.Update();
    using Setup = std::function<void(JVXCop &, WorldCar &, VoiceDamage &)>;
    struct Case
    {
        const char *what;
        Setup setup; // before the voice reads its car
        // This list runs in step with the next one: the line at an index is said by the speaker at
        // the same index.
        std::vector<std::string> lines;
        std::vector<int> speakers;
        // The payload of a second line, the partner's denial, is not compared.
        Words first; // the first line's payload
    } cases[] = {
        {"two traffic hits: heavy traffic, and the partner denies",
         [](JVXCop &c, WorldCar &, VoiceDamage &) { c.JustHitTraffic(), c.JustHitTraffic(); },
         {"AnytimeEvents_Bailout", "AnytimeEvents_BailoutDeny"},
         {4, 3},
         {4, Type_bailout_type_Heavy_traffic}},
        {"one traffic hit, healthy: low intensity, denied",
         [](JVXCop &c, WorldCar &, VoiceDamage &) { c.JustHitTraffic(); },
         {"AnytimeEvents_Bailout", "AnytimeEvents_BailoutDeny"},
         {4, 3},
         {4, Type_bailout_type_Generic_low_intensity}},
        {"health at MinHealthForCommentary: low intensity",
         [](JVXCop &, WorldCar &, VoiceDamage &d) { d.health = 0.5f; },
         {"AnytimeEvents_Bailout", "AnytimeEvents_BailoutDeny"},
         {4, 3},
         {4, Type_bailout_type_Generic_low_intensity}},
        {"damaged: high intensity, not denied",
         [](JVXCop &, WorldCar &, VoiceDamage &d) { d.health = 0.4f; },
         {"AnytimeEvents_Bailout"},
         {4},
         {4, Type_bailout_type_Generic_high_intensity}},
        {"destroyed, the partner sees the player: the partner reports another unit down",
         [&](JVXCop &c, WorldCar &, VoiceDamage &d) { d.destroyed = true, c.SetLOS(false), partner.SetLOS(true); },
         {"AnytimeEvents_UnitDisabled"},
         {3},
         {3, Type_intensity_Normal, Type_self_other_other}},
        {"destroyed and still seeing, nearer than the seeing partner: still the partner reports",
         [&](JVXCop &c, WorldCar &, VoiceDamage &d) { d.destroyed = true, c.SetLOS(true), partner.SetLOS(true); },
         {"AnytimeEvents_UnitDisabled"},
         {3},
         {3, Type_intensity_Normal, Type_self_other_other}},
        {"destroyed, only an inactive unit sees the player: the unit reports itself",
         [&](JVXCop &, WorldCar &, VoiceDamage &d)
         { d.destroyed = true, partner.SetLOS(true), partner.SetActive(false); },
         {"AnytimeEvents_UnitDisabled"},
         {4},
         {4, Type_intensity_Normal, Type_self_other_self}},
        {"destroyed, nobody sees the player: the unit reports itself",
         [&](JVXCop &c, WorldCar &, VoiceDamage &d) { d.destroyed = true, c.SetLOS(false), partner.SetLOS(false); },
         {"AnytimeEvents_UnitDisabled"},
         {4},
         {4, Type_intensity_Normal, Type_self_other_self}},
        {"neither in formation nor in position: nothing",
         [](JVXCop &, WorldCar &car, VoiceDamage &) { car.pursuitAI->inFormation = false; },
         {},
         {},
         {}},
        {"only in position: a line, not denied (the partner is told only of cars in formation)",
         [](JVXCop &, WorldCar &car, VoiceDamage &)
         { car.pursuitAI->inFormation = false, car.pursuitAI->inPosition = true; },
         {"AnytimeEvents_Bailout"},
         {4},
         {4, Type_bailout_type_Generic_low_intensity}},
        {"a pursuit shorter than MinPursuitDurationForBailouts: no bail-out line, so no denial",
         [&](JVXCop &, WorldCar &, VoiceDamage &) { ai.mPursuitDuration = 2.9f; },
         {},
         {},
         {}},
        {"two traffic hits while searching: denied too",
         [&](JVXCop &c, WorldCar &, VoiceDamage &)
         { c.JustHitTraffic(), c.JustHitTraffic(), ai.mPursuitState = SoundAI::kSearching; },
         {"AnytimeEvents_Bailout", "AnytimeEvents_BailoutDeny"},
         {4, 3},
         {4, Type_bailout_type_Heavy_traffic}},
        {"healthy with the pursuit inactive: not denied",
         [&](JVXCop &, WorldCar &, VoiceDamage &) { ai.mPursuitState = SoundAI::kOtherTarget; },
         {"AnytimeEvents_Bailout"},
         {4},
         {4, Type_bailout_type_Generic_low_intensity}},
    };
    // Every row makes a new car and a new voice 4 but shares the partner and the sound AI, so
    // whatever a setup may change there has to be set again first.
    for (const Case &c : cases)
    {
        ai.mPursuitDuration = 10.0f;
        ai.mPursuitState = SoundAI::kActive;
        // One row takes the partner out of the pursuit. Anything it says on coming back is removed
        // by the clear further down.
        partner.SetActive(true);
        // At 30 m this car is nearer to the player than the partner at 200 m, which matters for
        // the row where both see the player.
        WorldCar &car = world.AddCop({0, 0, 30});
        // The role is set on the car's AI and not on the voice, because the voice copies it at
        // Update. Setups that take it away must therefore also run before Update.
        car.pursuitAI->inFormation = true;
        VoiceDamage &damage = car.Add<VoiceDamage>();
        JVXCop &cop = Voice(4, &car);
        // A voice that is not active does not follow its car, so this has to come before Update.
        cop.SetActive(true);
        cop.SetLOS(true);
        c.setup(cop, car, damage);
        // This is the moment when health, destruction and role pass from the car to the voice. The
        // leaving call below decides from these copies.
        cop.Update();
        // Lines said while joining or during the setup do not belong to the result.
        world.log.Clear();
        // Leaving is what produces the lines: the bail-out or the report of the lost unit,
        // followed by the partner's denial where one is due.
        cop.SetActive(false);
        EXPECT_EQ(world.log.Names(), c.lines) << c.what;
        std::vector<int> speakers;
        for (const SpeechLogEntry &e : world.log.Entries())
            speakers.push_back(e.speaker);
        EXPECT_EQ(speakers, c.speakers) << c.what;
        // Some rows expect no line at all and then have no first payload.
        if (!world.log.Empty())
        {
            EXPECT_EQ(WordsOf(world.log[0]), c.first) << c.what;
        }
        // A voice left in the map would be looked up as another unit in the next row, which makes
        // its own voice with the same speaker.
        Drop(cop);
    }
}

TEST_F(JVXCopTest, TheHelicopterLeavingSaysItsOwnBailout)
{
    world.ai->mPursuitDuration = 10.0f;
    auto *heli =
        new JVXAirSupport(Heli, nullptr, Type_speaker_battalion_Air_Support, Type_speaker_call_sign_id_CallSign01);
    ASSERT_NE(heli, nullptr);
    heli->SetActive(true);
    // The helicopter has no car to copy a role from, so the role is set on the voice. Being in
    // formation is what earns a bail-out line.
    heli->SetInFormation(true);
    heli->SetActive(false);
    // The interface differs from the AnytimeEvents_Bailout of a car, and it is the sole event, so
    // the general line is not said as well.
    ASSERT_EQ(world.log.Names(), std::vector<std::string>{"HeliSpecific_HeliBailout"});
    EXPECT_EQ(world.log[0].speaker, Heli);
    // This voice was never added to the sound AI's map, so a plain delete is enough and Drop is
    // not needed.
    delete heli;
}

TEST_F(JVXCopTest, ASecondBailoutWithin2sSaysNothing)
{
    world.ai->mPursuitDuration = 10.0f;
    JVXCop &cop = Voice(5);
    // One round of joining and leaving that gives back the number of bail-out lines. The formation
    // flag is set each time, so a round does not depend on what the last one cleared.
    auto leave = [&]
    {
        cop.SetActive(true);
        cop.SetInFormation(true);
        // The clear stands between joining and leaving, so a line said on joining cannot be
        // counted.
        world.log.Clear();
        cop.SetActive(false);
        return world.log.Count("AnytimeEvents_Bailout");
    };
    EXPECT_EQ(leave(), 1);
    WorldTimer += Timer().SetTime(1.9f);
    EXPECT_EQ(leave(), 0) << "1.9 s after the last line";
    // The wait runs from the last line that was spoken, not from the last attempt. The silent try
    // at 1.9 s did not restart it, or just 0.1 s would have passed here.
    WorldTimer += Timer().SetTime(0.1f);
    EXPECT_EQ(leave(), 1) << "2 s after the last line";
    // Five more seconds rule out the 2 s wait as the reason for the silence that follows.
    WorldTimer += Timer().SetTime(5.0f);
    world.log.Clear();
    cop.SetActive(false);
    EXPECT_TRUE(world.log.Empty()) << "already inactive: nothing more";
}

TEST_F(JVXCopTest, ACarJoiningAnnouncesItselfOnlyWhileLostOrInTheStrategyFlow)
{
    SoundAI &ai = *world.ai;
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    soundaitest::ScriptedRoadBlock roadBlock;
    // The blind rows of the strategy flow need a current road block, so one is in place for the
    // whole table.
    pursuit.roadBlock = &roadBlock;
    ai.mPursuit = &pursuit;
    ai.mPursuitState = SoundAI::kActive;
    // A real car is needed because the members of a road block are cars, and the voice must be
    // recognised as one of them through its car.
    WorldCar &car = world.AddCop({0, 0, 40});
    JVXCop &cop = Voice(6, &car);
    struct Case
    {
        const char *what;
        // The focus decides whether anything is said at all, and sight then picks the group of
        // lines. A blind car stays silent while the suspect is lost and speaks in the strategy
        // flow.
        int focus;
        bool sees;
        // A seeing car says RegainVisual at 0.5 and Spotted at 0.6. A blind one says BUArrives at
        // 0.5 and UnitBUReply at 0.6.
        float coin;
        bool inRoadBlock;
        std::vector<std::string> lines;
    } cases[] = {
        {"pursuit flow, seeing", SoundAI::kPursuitFlow, true, 0.1f, false, {}},
        {"lost, seeing, heads", SoundAI::kLost, true, 0.5f, false, {"AnytimeEvents_RegainVisual"}},
        {"lost, seeing, tails", SoundAI::kLost, true, 0.6f, false, {"AnytimeEvents_Spotted"}},
        {"strategy, seeing", SoundAI::kStrategyFlow, true, 0.6f, false, {"AnytimeEvents_Spotted"}},
        {"lost, blind", SoundAI::kLost, false, 0.1f, false, {}},
        {"strategy, blind, heads", SoundAI::kStrategyFlow, false, 0.5f, false, {"Backup_BUArrives"}},
        {"strategy, blind, tails", SoundAI::kStrategyFlow, false, 0.6f, false, {"Backup_UnitBUReply"}},
        {"strategy, blind, part of the road block", SoundAI::kStrategyFlow, false, 0.1f, true, {}},
    };
    for (const Case &c : cases)
    {
        // Joining happens on the change from inactive to active, so the voice must be taken out
        // again before each row.
        cop.SetActive(false);
        ai.mFocus = c.focus;
        // Sight is set before joining because the choice of line is made during the call that
        // activates the voice.
        cop.SetLOS(c.sees);
        roadBlock.members = c.inRoadBlock ? std::vector<WorldCar *>{&car} : std::vector<WorldCar *>{};
        world.log.Clear();
        // The coin is set after all other steps so that the first draw while joining receives it.
        Coin(c.coin);
        cop.SetActive(true);
        EXPECT_EQ(world.log.Names(), c.lines) << c.what;
        // A silent row must still join: the lack of a line does not mean that the call was
        // ignored.
        EXPECT_TRUE(cop.IsActive()) << c.what;
        world.log.Clear();
        cop.SetActive(true);
        EXPECT_TRUE(world.log.Empty()) << c.what << ": already active";
    }
    cop.SetActive(false);
    ai.mFocus = SoundAI::kStrategyFlow;
    cop.SetLOS(false);
    // The focus and the sight are those of a row that did speak, so the missing road block is what
    // silences the voice.
    pursuit.roadBlock = nullptr;
    world.log.Clear();
    cop.SetActive(true);
    EXPECT_TRUE(world.log.Empty()) << "no road block";
    cop.SetActive(false);
    pursuit.roadBlock = &roadBlock;
    // The road block is back, which leaves the inactive pursuit as the reason for silence.
    ai.mPursuitState = SoundAI::kInactive;
    world.log.Clear();
    cop.SetActive(true);
    EXPECT_TRUE(world.log.Empty()) << "no pursuit";
}

// ---- following the car ----

TEST_F(JVXCopTest, TheVoiceFollowsItsCarsPlaceRoleWheelsDamageAndRoad)
{
    // With the player at the origin, the expected distance is simply the car's z.
    world.ai->mPlayerPos = {0, 0, 0};
    WorldCar &car = world.AddCop({0, 0, 30});
    car.Drive({0, 0, 1}, 10.0f);
    car.pursuitAI->inFormation = true;
    car.pursuitAI->inPosition = true;
    // These values differ from the zeros the voice starts with, so the checks below show that they
    // were really copied.
    car.pursuitAI->offset = {2, 0, -6};
    VoiceSuspension &wheels = car.Add<VoiceSuspension>();
    VoiceDamage &damage = car.Add<VoiceDamage>();
    JVXCop &cop = Voice(3, &car);
    EXPECT_EQ(cop.GetOrigin(), MAX_ROADNAMES) << "a car without a driver starts on no road";

    // The car already has a place, a role and wheels. The defaults below prove that this update
    // read none of them.
    cop.Update();
    EXPECT_EQ(cop.GetDistance(), 0.0f) << "an inactive voice does not follow its car";
    EXPECT_FALSE(cop.GetInFormation());
    EXPECT_EQ(cop.GetPctTractiveTires(), 1.0f);

    cop.SetActive(true);
    damage.health = 0.3f;
    // One wheel of four is exactly a quarter, the largest share that still counts as airborne, so
    // the airborne clock starts with the next update.
    wheels.onGround = 1;
    cop.Update();
    EXPECT_EQ(cop.GetPosition().z, 30.0f);
    // The speed is turned from metres per second into mph with the factor 2.23699, so 10 gives
    // 22.3699. The tolerance is tight enough to tell this from the more exact 22.3694.
    EXPECT_NEAR(cop.GetSpeed(), 22.3699f, 1e-4f);
    EXPECT_NEAR(cop.GetDistance(), 30.0f, 1e-3f);
    EXPECT_TRUE(cop.GetInFormation());
    EXPECT_TRUE(cop.GetInPosition());
    EXPECT_EQ(cop.GetTgtOffset().x, 2.0f);
    EXPECT_EQ(cop.GetTgtOffset().z, -6.0f);
    EXPECT_EQ(cop.GetHealth(), 0.3f);
    EXPECT_FALSE(cop.IsDead());
    EXPECT_EQ(cop.GetPctTractiveTires(), 0.25f);
    EXPECT_EQ(cop.GetCurrRoad(), MAX_ROADNAMES) << "no driver: no road";

    // A quarter of the wheels down is airborne; more is not.
    WorldTimer += Timer().SetTime(1.5f);
    cop.Update();
    EXPECT_NEAR(cop.GetTimeAirborne(), 1.5f, 1e-3f);
    // Two wheels of four make 0.5, which is above a quarter, so the airborne time falls back to
    // zero at once.
    wheels.onGround = 2;
    cop.Update();
    EXPECT_EQ(cop.GetTimeAirborne(), 0.0f);
    // A vehicle without wheels would mean a division by zero. The share is taken as 1 instead, and
    // so the car does not count as airborne either.
    wheels.wheels = 0;
    wheels.onGround = 0;
    // This second and the 1.5 s above add up to the 2.5 s expected of the sight clock below, since
    // the car has not seen the player so far.
    WorldTimer += Timer().SetTime(1.0f);
    cop.Update();
    EXPECT_EQ(cop.GetPctTractiveTires(), 1.0f) << "no wheels count as all down";
    EXPECT_EQ(cop.GetTimeAirborne(), 0.0f);

    damage.destroyed = true;
    cop.Update();
    EXPECT_TRUE(cop.IsDead());

    // Sight is stamped only while the car sees the player; the clock starts at the voice's making.
    EXPECT_NEAR(cop.GetTimeLastSeen(), 2.5f, 1e-3f);
    cop.SetLOS(true);
    // Setting sight changes a flag; the update is what stamps the time.
    cop.Update();
    EXPECT_EQ(cop.GetTimeLastSeen(), 0.0f);
    cop.SetLOS(false);
    // Sight was lost with the stamp at the present time, so the clock shows exactly the time added
    // here.
    WorldTimer += Timer().SetTime(4.0f);
    cop.Update();
    EXPECT_NEAR(cop.GetTimeLastSeen(), 4.0f, 1e-3f);

    // Leaving the pursuit clears the role and the road.
    cop.SetActive(false);
    // The car's AI still reports a role and an offset of -6. The update must not copy them back
    // into a voice that has left.
    cop.Update();
    EXPECT_FALSE(cop.GetInFormation());
    EXPECT_FALSE(cop.GetInPosition());
    EXPECT_EQ(cop.GetTgtOffset().z, 0.0f);
}

TEST_F(JVXCopTest, TheRoadIsTheDriversNavigatorsAndAGoneCarLeavesTheVoiceWithoutAHandle)
{
    // The car is built by hand and owned by a pointer, so that the test can destroy it while the
    // voice lives on.
    auto car = std::make_unique<WorldCar>(world.carLog, 90);
    car->vehicle = &car->Add<soundaitest::ScriptedCar>(DRIVER_COP, "CAR", "copmidsize", VEHICLE_AICOPS);
    // The driver has to be there before the voice is made, because the voice reads its road of
    // origin while it is being constructed.
    car->Add<soundaitest::ScriptedDriver>();
    JVXCop &cop = Voice(7, car.get());
    EXPECT_EQ(cop.GetOrigin(), ROAD_UNTAGGED) << "the driver's navigator is on no named road";
    // The current road is filled in by Update and not by the constructor. MAX_ROADNAMES means that
    // no road has been read, while ROAD_UNTAGGED means that a navigator answered without a named
    // road.
    EXPECT_EQ(cop.GetCurrRoad(), MAX_ROADNAMES);
    cop.SetActive(true);
    cop.Update();
    EXPECT_EQ(cop.GetCurrRoad(), ROAD_UNTAGGED);

    const HSIMABLE__ *handle = cop.GetHandle();
    // The handle must be valid now, or the null found after the car is gone would prove nothing.
    ASSERT_NE(handle, nullptr);
    // Sight is switched on so that the reset has something visible to clear.
    cop.SetLOS(true);
    car.reset();
    // The voice notices the loss of its car here. It drops the handle and resets itself instead of
    // reading from a car that no longer exists.
    cop.Update();
    EXPECT_EQ(cop.GetHandle(), nullptr);
    EXPECT_FALSE(cop.IsActive());
    EXPECT_FALSE(cop.HasLOS()) << "reset with its car gone";
}

TEST_F(JVXCopTest, ClosingInIsJudgedAgainstTheDistanceOfThePreviousUpdate)
{
    world.ai->mPlayerPos = {0, 0, 0};
    WorldCar &car = world.AddCop({0, 0, 30});
    JVXCop &cop = Voice(3, &car);
    cop.SetActive(true);
    cop.SetLOS(true);
    // This update has no earlier distance to compare with, so it records 30 m and must not count
    // as closing in.
    cop.Update();
    EXPECT_GT(cop.GetTimeLastClosing(), 10.0f) << "first sight from nowhere is no closing in";
    car.Place({0, 0, 25});
    // The distance fell from 30 to 25 while the player was in sight, so the closing time is
    // stamped now.
    cop.Update();
    EXPECT_EQ(cop.GetTimeLastClosing(), 0.0f);
    // The car moves 5 m further away each second, from 30 m in the first round to 70 m in the
    // last. No update finds it nearer than the one before, so the stamp keeps ageing.
    for (int i = 1; i <= 9; ++i)
    {
        WorldTimer += Timer().SetTime(1.0f);
        car.Place({0, 0, 25.0f + 5.0f * i});
        cop.Update();
    }
    EXPECT_NEAR(cop.GetTimeLastClosing(), 9.0f, 1e-3f) << "a cop falling back for 9 s stops closing in";
    cop.SetLOS(false);
    // The car jumps from 70 m to 5 m, which would count as closing in if it saw the player.
    car.Place({0, 0, 5});
    cop.Update();
    EXPECT_NEAR(cop.GetTimeLastClosing(), 9.0f, 1e-3f) << "closing in unseen does not count";
}

// ---- leading, swapping, the pool ----

TEST_F(JVXCopTest, ALeaderStepsDownWithItsEngageLineAndAResetAndVoicesSwapWhole)
{
    JVXCop &a = Voice(3);
    JVXCop &b = Voice(7);
    // The second voice gets its own battalion and unit number, so the swap further down can be
    // seen in every field.
    b.SetCallsign(Type_speaker_battalion_Rosewood);
    b.SetUnitNumber(Type_speaker_call_sign_id_CallSign10);
    // SetRank tells through its result whether the voice stepped down. Here it gives false, the
    // rank reads 1 and no line is said.
    EXPECT_FALSE(a.SetRank(2));
    EXPECT_EQ(a.GetRank(), 1);
    EXPECT_TRUE(world.log.Empty());
    // Activity, formation and a ram are put in place so that the reset caused by the step down has
    // something to clear.
    a.SetActive(true);
    a.SetInFormation(true);
    a.WasRammed();
    EXPECT_TRUE(a.SetRank(0));
    EXPECT_EQ(a.GetRank(), 0);
    // One event is expected although the voice was active and in formation: the step down says its
    // engage line, and no bail-out line goes with it.
    ASSERT_EQ(world.log.Names(), std::vector<std::string>{"Setup_PrimaryEngage"});
    EXPECT_EQ(WordsOf(world.log[0]), (Words{3, kCity, kUnit}));
    EXPECT_FALSE(a.IsActive()) << "reset";
    EXPECT_FALSE(a.GetInFormation());
    EXPECT_EQ(a.GetTimesRammed(), 0);
    // The result is true for the step itself and false when the same rank is given again.
    EXPECT_FALSE(a.SetRank(0)) << "not leading any more";

    // Both voices are checked afterwards, because a copy in one direction would satisfy the checks
    // on the first one alone.
    a.SwapVoices(&b);
    EXPECT_EQ(a.GetSpeakerID(), 7);
    EXPECT_EQ(a.GetCallsign(), Type_speaker_battalion_Rosewood);
    EXPECT_EQ(a.GetUnitNumber(), Type_speaker_call_sign_id_CallSign10);
    EXPECT_EQ(b.GetSpeakerID(), 3);
    EXPECT_EQ(b.GetCallsign(), kCity);
    EXPECT_EQ(b.GetUnitNumber(), kUnit);

    const struct
    {
        int speaker;
        bool primary, cross;
    } ids[] = {{1, false, false}, {2, true, false},  {3, true, false}, {5, true, false},
               {6, false, false}, {8, false, false}, {9, true, true}};
    for (const auto &id : ids)
    {
        // The role depends on the speaker number alone, so a change of number is enough to change
        // it. Among these numbers 9 is both cross and primary, while 1, 6 and 8 are neither.
        a.SetSpeakerID(id.speaker);
        EXPECT_EQ(a.IsPrimary(), id.primary) << id.speaker;
        EXPECT_EQ(a.IsCross(), id.cross) << id.speaker;
    }
    EXPECT_FALSE(a.IsHeli());
    EXPECT_EQ(a.GetRandomizedCode(), Type_code_dont_use_10_code);
}

TEST_F(JVXCopTest, VoicesComeFromTheSoundAIsPoolWhichNeverGrows)
{
    SlotPool *pool = world.ai->GetActorPool();
    ASSERT_NE(pool, nullptr);
    // The count is taken at run time so that the test does not depend on the size of the pool or
    // on slots already in use.
    const int free = pool->CountFreeSlots();
    // With no free slot the loop would make no voice, and the later calls to back() would act on
    // an empty list.
    ASSERT_GT(free, 0);
    std::vector<JVXCop *> voices;
    for (int i = 0; i < free; ++i)
    {
        // The speakers run from 3 to 9 and start over, so i = 6 gives 9 and i = 7 gives 3. These
        // voices go straight to the pool and are not added to the sound AI's map.
        voices.push_back(new JVXCop(3 + i % 7, nullptr, kCity, kUnit));
        ASSERT_NE(voices.back(), nullptr) << i;
        // The memory must come from the pool itself and not from the general heap.
        EXPECT_TRUE(pool->IsInPool(voices.back()));
    }
    EXPECT_EQ(new JVXCop(3, nullptr, kCity, kUnit), nullptr) << "the pool is full";
    delete voices.back();
    // The deleted pointer must leave the list, or the clean-up loop below would delete it a second
    // time.
    voices.pop_back();
    JVXCop *again = new JVXCop(4, nullptr, kCity, kUnit);
    EXPECT_NE(again, nullptr) << "a deleted voice gives its slot back";
    voices.push_back(again);
    for (JVXCop *v : voices)
        delete v;
    // Getting back to the first count shows that every voice returned its slot and that the
    // refused one took none.
    EXPECT_EQ(pool->CountFreeSlots(), free);
}

TEST_F(JVXCopTest, LeavingThePursuitOrBeingDestroyedDetachesTheVoiceFromQueuedSpeech)
{
    JVXCop *cop = new JVXCop(4, nullptr, kCity, kUnit);
    ASSERT_NE(cop, nullptr);
    // The event lives on the stack and the queue keeps its address, so the queue has to be emptied
    // before the test ends.
    Speech::ScheduledSpeechEvent ev;
    Speech::Manager::mEvents[Speech::kRequests].push_back(&ev);
    ev.actor = cop;
    // The voice must be active first, since the detaching under test belongs to the change from
    // active to inactive.
    cop->SetActive(true);
    cop->SetActive(false); // not in formation: no line, but its speech is dropped
    EXPECT_EQ(ev.actor, nullptr);
    EXPECT_TRUE(world.log.Empty());
    // The event is tied to the voice again so that the delete can be checked apart from leaving
    // the pursuit.
    ev.actor = cop;
    delete cop;
    // The event stays in its queue with no actor, so queued speech cannot reach a voice that has
    // been deleted.
    EXPECT_EQ(ev.actor, nullptr);
    // The queue is static and would otherwise keep the address of a local object after the test.
    Speech::Manager::mEvents[Speech::kRequests].clear();
}
} // namespace
