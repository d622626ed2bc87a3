// The observer: observations merged and handed to their cops, the assessments of the player's
// driving (arrest, rollover, U-turn, braking, outrunning, off-road, a gas-station explosion's
// aftermath), the jump commentary and the handlers of finished speech and moments. The sound AI's
// state is scripted and only the observer runs, so that no other flow speaks.
#include "speech/speech_observer.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "gameplay/gmessages.h"
#include "player_vehicles.h"
#include "sim/icause.h"
#include "sim/sim_fakes.h"
#include "sound_ai_fixture.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/speech_cache.h"
#include "vehicle/input_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using soundaitest::SoundAIWorld;
using soundaitest::WorldCar;
using Speech::Observer;
using Names = std::vector<std::string>;

// The tune the observer reads, below the world's "default".
testsupport::SimHarness::Extra ObserverTune()
{
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        speechtest::PlayerVehicles()(schema, vault);
        // The numbers below are the ones the cases are built around. For example, a jump counts
        // from 3.0 of height and 1.0 of time, a U-turn must end within 30 of its start, and
        // braking must cost 40 percent of the speed. A change here moves the bounds that the case
        // tables test from both sides.
        vault.Collection("speechtune", "observer", "default")
            .Set("MinHeightAirborne", 3.0f)
            .Set("HangTimeForCommentary", 1.0f)
            .Set("SpeedThreshFlyFlipIntensity", 70.0f)
            .Set("FlipTimeForCommentary", 1.0f)
            .Set("MinContigFramesFor180", testsupport::AttribValue::Of<signed char>(2))
            .Set("MaxRangeFor180", 30.0f)
            .Set("MaxTimeFor180", 0.5f)
            .Set("OutcomeTrackTime", 2.0f)
            .Set("OutcomeFailSpeed", 50.0f)
            .Set("CrashSlowdownPct", 0.4f);
    };
}

// GetControls returns a reference to the public controls member, so a value a test writes there,
// such as fBrake, is what the observer reads at its next assessment.
class PlayerInput : public simtest::FakeIInput
{
  public:
    explicit PlayerInput(cartest::TestCar &car) : simtest::FakeIInput(&car) {}
    const InputControls &GetControls() const override { return controls; }
    InputControls controls{};
};

// The player's road: its navigator's forward vector is the test's.
class PlayerRoad : public testsupport::AbortingVehicleAI
{
  public:
    struct Nav : WRoadNav
    {
        void Forward(const UMath::Vector3 &f) { fForwardVector = f; }
    };
    explicit PlayerRoad(cartest::TestCar &car) : testsupport::AbortingVehicleAI(&car) {}
    WRoadNav *GetDriveToNav() override { return &nav; }
    Nav nav;
};

// What a player's car causes.
class PlayerCause : public ICause
{
  public:
    // Both callbacks stay empty because the gas-station test needs only this object's instance
    // handle, which it stores as the cause of the station.
    explicit PlayerCause(cartest::TestCar &car) : ICause(&car) {}
    void OnCausedCollision(const Sim::Collision::Info &, ISimable *, ISimable *) override {}
    void OnCausedExplosion(IExplosion *, ISimable *) override {}
};

// Each test starts in an active pursuit with one cop that sees the player, the strategy flow in
// focus, the observer in kCullCheck and an empty log. Tests then write the sound AI's fields
// directly and call Comment, Finished or a message handler, and read the result from world.log and
// observer.mTracking.
class ObserverTest : public ::testing::Test
{
  protected:
    ObserverTest()
    {
        pursuit.formation = FOLLOW;
        input = &world.playerCar->Add<PlayerInput>();
        road = &world.playerCar->Add<PlayerRoad>();
        // Heading uses road, so it can only be called once the road has been added. Car and road
        // both point along +z here, a dot product of 1, so no turn is under way at the start.
        Heading({0, 0, 1}, {0, 0, 1});
        world.ai->mTune = Attrib::Gen::speechtune(Attrib::StringToKey("observer"));
        Sync(); // the cops' sight is counted after the pursuit is synced
        Sync();
        // These are EXPECT checks because a fatal assertion returns from its function with a void
        // expression, which a constructor does not allow. A wrong start is therefore reported, but
        // the test body still runs.
        EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
        EXPECT_EQ(world.ai->NumCopsWithLOS(), 1);
        EXPECT_TRUE(Voice(cop) != nullptr && Voice(cop)->IsActive());
        world.ai->SetFocus(SoundAI::kStrategyFlow);
        observer.ChangeStateTo(Observer::kCullCheck);
        // Cleared last, so that lines logged during the set-up do not count in the tests that
        // compare the whole log.
        world.log.Clear();
    }
    // mSeed took the global's value before the constructor's body ran. Putting it back keeps a
    // change made during one test from carrying over to the next.
    ~ObserverTest() override { bDefaultSeed = mSeed; }

    // The sound AI follows the world (pursuit, voices, player) without running any flow.
    void Sync()
    {
        // Tests that add another cop call this twice, as the constructor does, because sight is
        // counted only after the pursuit has been synced.
        world.ai->SyncPursuit();
        world.ai->SyncCarsToActors();
        world.ai->SyncPlayers();
        // The scripted player car has no vehicle attributes of its own.
        speechtest::SetPlayerVehicle(*world.ai, "player", 8);
    }
    // One "Comment" assessment, then the time moves on by dt.
    void Comment(float dt = 0.25f)
    {
        // The assessment runs before the clock moves, so dt counts only for the next call.
        // Comment(), Comment(1.0f), Comment() assess at 0, 0.25 and 1.25 s; a test that needs a
        // duration to have passed must make one more call after the one that adds the time.
        observer.Update();
        WorldTimer += Timer().SetTime(dt);
    }
    void Heading(const UMath::Vector3 &car, const UMath::Vector3 &roadFw)
    {
        // The speed given to the car is the same 30 in each call. Tests that depend on how fast
        // the player drives write the sound AI's mPlayerSpeed instead.
        world.playerCar->Drive(car, 30.0f);
        road->nav.Forward(roadFw);
    }
    JVXCop *Voice(const WorldCar &car) { return world.ai->mActors.Find(car.GetInstanceHandle()); }
    // The speech module tells that the event id with these payload words has finished.
    void Finished(SPCHType_1_EventID id, const std::vector<int32_t> &words)
    {
        // Events take their memory from the speech cache, so the cache must be set up before the
        // allocation and dumped only after the event has been deleted.
        gSpeechCache.Init(0x1B000);
        const auto size = static_cast<unsigned>(words.size() * 4);
        // The argument of new is the payload size in bytes, which makes room for the words reached
        // through GetData. Two words, such as a speaker and an intensity, ask for 8 bytes; an
        // empty list asks for 0.
        Speech::ScheduledSpeechEvent *done = new (size) Speech::ScheduledSpeechEvent;
        // A failure here leaves only Finished, not the test that called it, so the test goes on
        // without its message having been delivered.
        ASSERT_NE(done, nullptr);
        done->ID = id;
        // Skipped for an empty list, because data() of an empty vector may be null and memcpy must
        // not be given a null pointer even for 0 bytes.
        if (size > 0)
            std::memcpy(done->GetData(), words.data(), size);
        // The handler is called directly and not through a message queue, so its effects are
        // visible as soon as Finished returns.
        observer.MessageEventComplete(MNotifySpeechStatus(done));
        delete done;
        gSpeechCache.Dump();
    }

    // The order of these members matters: world is built first, and pursuit, cop and observer are
    // references obtained from it by the initialisers that follow.
    SoundAIWorld world{soundaitest::TuneDesc(), testsupport::StandardPursuitFixture(), ObserverTune()};
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    WorldCar &cop = world.AddCop({0.0f, 0.0f, 20.0f});
    Observer &observer = *world.ai->GetObserver();
    PlayerInput *input = nullptr;
    PlayerRoad *road = nullptr;
    unsigned int mSeed = bDefaultSeed;
};

TEST_F(ObserverTest, ObservationsOfAKindMergeAndReachTheLastCopThatSawThem)
{
    WorldCar &other = world.AddCop({5.0f, 0.0f, 20.0f});
    Sync();
    Sync();
    world.log.Clear();
    ASSERT_TRUE(Voice(cop) && Voice(other));
    const int first = Voice(cop)->GetSpeakerID();
    const int second = Voice(other)->GetSpeakerID();

    // An observation made while the pursuit flow has the focus is discarded at once, not stored
    // for later, so the focus must change before the observations that are meant to count.
    world.ai->SetFocus(SoundAI::kPursuitFlow);
    observer.Observe(Speech::Collision_Suspect_Guardrail, first, 1.0f);
    EXPECT_TRUE(observer.mObservations.empty()) << "the pursuit flow's opening is not interrupted";
    world.ai->SetFocus(SoundAI::kStrategyFlow);

    observer.Observe(Speech::Collision_Suspect_Traffic, first, 0.9f);
    WorldTimer += Timer().SetTime(1.0f);
    // Same kind as the one a second earlier, so no new entry is made. The entry takes the second
    // cop and the later time, while its force stays at the larger of 0.9 and 0.3. The guardrail is
    // a different kind and becomes the second entry.
    observer.Observe(Speech::Collision_Suspect_Traffic, second, 0.3f);
    observer.Observe(Speech::Collision_Suspect_Guardrail, first, 0.5f);
    ASSERT_EQ(observer.mObservations.size(), 2u);
    // This reference points into the observer's own list, so it may be read only until the next
    // assessment empties that list.
    const Speech::SpeechObservation &traffic = observer.mObservations[0];
    EXPECT_EQ(traffic.speakerID, second);
    EXPECT_FLOAT_EQ(traffic.force, 0.9f) << "the larger force stays";
    EXPECT_EQ(traffic.time.GetPackedTime(), WorldTimer.GetPackedTime());
    EXPECT_EQ(observer.GetLastEvent(), Speech::Collision_Suspect_Guardrail);

    Comment();
    EXPECT_TRUE(observer.mObservations.empty());
    ASSERT_EQ(world.log.Size(), 2u) << testing::PrintToString(world.log.Names());
    // Lines come in the order in which the entries were made: the merged traffic one from the
    // second cop, then the guardrail one from the first.
    EXPECT_EQ(world.log[0].speaker, second) << world.log[0].interface;
    EXPECT_EQ(world.log[1].speaker, first) << world.log[1].interface;
}

TEST_F(ObserverTest, AnObservationOfNoKnownCopIsDroppedAndWaitsWhileThePursuitIsNotActive)
{
    // 42 is the speaker ID of no cop here. Observe stores it all the same; the speaker is looked
    // up only when an active assessment hands the observations out, and then the entry goes
    // without a line.
    observer.Observe(Speech::Collision_Suspect_Guardrail, 42, 1.0f);
    world.ai->mPursuitState = SoundAI::kSearching;
    Comment();
    EXPECT_EQ(observer.mObservations.size(), 1u) << "kept for the next active assessment";
    world.ai->mPursuitState = SoundAI::kActive;
    Comment();
    EXPECT_TRUE(observer.mObservations.empty());
    EXPECT_TRUE(world.log.Empty());
}

// Flipped for long enough, the player would be commented on; the bullhorn arrest silences that
// until the meter drops back.
TEST_F(ObserverTest, ABustedMeterAbovePoint8GivesTheBullhornArrestAndSuppressesTheOtherAssessments)
{
    // The car's up axis now points down. The two assessments that follow come at 0 and 0.25 s, too
    // early for a FlipTimeForCommentary of 1 s, and leave the clock at 1.25 s. The flip line is
    // thus due at the next assessment, just when the busted meter rises.
    world.playerCar->transform.v1 = {0.0f, -1.0f, 0.0f, 0.0f};
    Comment();
    Comment(1.0f);
    world.log.Clear();

    pursuit.untilBusted = 0.9f;
    Comment();
    ASSERT_EQ(world.log.Names(), Names{"Arrest_BullhornArrest"});
    EXPECT_EQ(world.log[0].speaker, Voice(cop)->GetSpeakerID());
    EXPECT_NE(observer.mTracking & Observer::Arrest, 0u);
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_CollWorld_Flip"), 0) << "suppressed";

    // Exactly 0.8 already counts as dropped back. The Arrest bit is cleared and the overdue flip
    // line comes in the same assessment, which shows that the suppression delayed it and did not
    // use it up.
    pursuit.untilBusted = 0.8f;
    world.log.Clear();
    Comment();
    EXPECT_EQ(observer.mTracking & Observer::Arrest, 0u);
    EXPECT_EQ(world.log.Count("AnytimeEvents_CollWorld_Flip"), 1);
    EXPECT_EQ(world.log.Count("Arrest_BullhornArrest"), 0);
}

TEST_F(ObserverTest, ABullhornArrestQueuedIsNotRepeatedAndLetsTheOtherAssessmentsRun)
{
    gSpeechCache.Init(0x1B000);
    Speech::ScheduledSpeechEvent *queued = new (0) Speech::ScheduledSpeechEvent;
    ASSERT_NE(queued, nullptr);
    queued->ID = kSPCH1_EventID_BullhornArrest;
    // Only the ID of the queued event matters. With a bullhorn arrest already among the requests,
    // a meter of 0.95 neither adds another nor sets the Arrest bit, so the flip line is not held
    // back.
    Speech::Manager::mEvents[Speech::kRequests].push_back(queued);
    world.playerCar->transform.v1 = {0.0f, -1.0f, 0.0f, 0.0f};
    Comment();
    Comment(1.0f);
    pursuit.untilBusted = 0.95f;
    world.log.Clear();
    Comment();
    EXPECT_EQ(world.log.Count("Arrest_BullhornArrest"), 0);
    EXPECT_EQ(world.log.Count("AnytimeEvents_CollWorld_Flip"), 1);
    EXPECT_EQ(observer.mTracking & Observer::Arrest, 0u);
    // The queue is static and outlives the test, so the pointer must leave it before the event is
    // deleted. The cache goes last, as it holds the event's memory.
    Speech::Manager::mEvents[Speech::kRequests].clear();
    delete queued;
    gSpeechCache.Dump();
}

TEST_F(ObserverTest, ANearActiveHelicopterSaysTheBullhornArrest)
{
    WorldCar &heli = world.AddHeli({0.0f, 30.0f, 10.0f});
    Sync();
    world.log.Clear();
    ASSERT_NE(world.ai->GetHeli(), nullptr);
    world.ai->GetHeli()->SetActive(true);
    pursuit.untilBusted = 0.9f;
    Comment();
    // The whole log is compared, so this also checks that the cop on the ground does not say its
    // own Arrest_BullhornArrest as well.
    EXPECT_EQ(world.log.Names(), Names{"HeliSpecific_HeliBullhornArrest"});
    (void)heli;
}

// The car's heading against its road (+z) as dot products, one per assessment; the player is at
// endZ m along the road from where the turn began when it faces back.
struct UTurnCase
{
    const char *what;
    std::vector<float> turn;
    float endZ;
    bool commented;
};

TEST_F(ObserverTest, AUTurnIsCommentedOnlyWhenCompletedWithinItsRange)
{
    // The dot product has to fall from sample to sample. In the third case only 0.5 precedes the
    // sample that faces back, short of the 2 in MinContigFramesFor180. In the fourth the rise from
    // 0.0 to 0.3 breaks the turn. The distances 29 and 31 lie on either side of the range of 30.
    const UTurnCase cases[] = {
        {"a U-turn within MaxRangeFor180", {0.5f, 0.0f, -0.5f, -0.9f}, 29.0f, true},
        {"a U-turn farther than MaxRangeFor180", {0.5f, 0.0f, -0.5f, -0.9f}, 31.0f, false},
        {"too few samples while turning", {0.5f, -0.9f}, 0.0f, false},
        {"turning back", {0.5f, 0.0f, 0.3f, -0.9f}, 0.0f, false},
    };
    for (const UTurnCase &c : cases)
    {
        // The cases share one observer, so tracking left by the previous case must be dropped
        // before the car is set straight again and assessed once at the origin.
        observer.mTracking = 0;
        Heading({0, 0, 1}, {0, 0, 1});
        world.ai->mPlayerPos = {};
        Comment();
        world.log.Clear();
        for (size_t i = 0; i < c.turn.size(); ++i)
        {
            const float d = c.turn[i];
            // The player stays at the origin until the last sample, so the distance between the
            // start and the completion of the turn is exactly endZ.
            if (i + 1 == c.turn.size())
                world.ai->mPlayerPos = {0.0f, 0.0f, c.endZ};
            // Builds a unit vector whose dot product with +z is d: for d = -0.9 the sideways part
            // is the root of 0.19, about 0.44.
            Heading({std::sqrt(1.0f - d * d), 0, d}, {0, 0, 1});
            Comment();
        }
        Heading({0, 0, -1}, {0, 0, 1});
        for (int i = 0; i < 4; ++i) // held for 1 s, past MaxTimeFor180
            Comment();
        EXPECT_EQ(world.log.Count("AnytimeEvents_SuspectUTurn"), c.commented ? 1 : 0) << c.what;
    }
}

TEST_F(ObserverTest, HardBrakingFromSpeedIsCommentedOnceTheCarHasSlowed)
{
    WorldTimer += Timer().SetTime(10.0f); // no crash for 10 s
    world.ai->mT_lastCrashed = Timer();
    input->controls.fBrake = 1.0f;
    world.ai->mPlayerSpeed = 80.0f;
    Comment();
    EXPECT_NE(observer.mTracking & Observer::Braking, 0u);
    world.ai->mPlayerSpeed = 50.0f; // above 60 % of 80
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_SuspectBrake"), 0);
    // The bound is 80 less the 40 percent of CrashSlowdownPct, that is 48. At 47 the line comes
    // and tracking ends with it.
    world.ai->mPlayerSpeed = 47.0f;
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_SuspectBrake"), 1);
    EXPECT_EQ(observer.mTracking & Observer::Braking, 0u);

    // Braking while just crashed, or letting go of the brake, says nothing.
    world.log.Clear();
    world.ai->mPlayerSpeed = 80.0f;
    world.ai->mT_lastCrashed = WorldTimer;
    Comment();
    EXPECT_EQ(observer.mTracking & Observer::Braking, 0u) << "crashed 0 s ago";
    world.ai->mT_lastCrashed = Timer();
    Comment();
    input->controls.fBrake = 0.4f;
    Comment();
    // Far below the bound of 48, so a line would come here if tracking had outlasted the release
    // of the brake to 0.4.
    world.ai->mPlayerSpeed = 20.0f;
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_SuspectBrake"), 0);
}

TEST_F(ObserverTest, CopsThatHaveNotClosedInForEightSecondsSayTheSuspectOutrunsThem)
{
    world.ai->mT_LOS = Timer();
    WorldTimer += Timer().SetTime(9.0f);
    world.ai->mFlags |= SoundAI::COPS_ARE_AHEAD;
    Comment();
    EXPECT_TRUE(world.log.Empty()) << "cops ahead";
    world.ai->mFlags &= ~static_cast<uint32_t>(SoundAI::COPS_ARE_AHEAD);
    Comment();
    EXPECT_EQ(world.log.Names(), Names{"AnytimeEvents_SuspectOutrun"});

    // A cop that has just closed in keeps the line back.
    world.log.Clear();
    Sync();
    Sync();
    // Cleared again after the syncs, so that the empty log can only be due to the cop's recent
    // closing in and not to cops being ahead.
    world.ai->mFlags &= ~static_cast<uint32_t>(SoundAI::COPS_ARE_AHEAD);
    ASSERT_LT(Voice(cop)->GetTimeLastClosing(), 8.0f);
    Comment();
    EXPECT_TRUE(world.log.Empty());
}

TEST_F(ObserverTest, EachNewOffroadPlaceIsCommentedFirstThenAsARepeat)
{
    world.ai->mT_LOS = Timer();
    WorldTimer += Timer().SetTime(5.0f);
    world.ai->mPlayerOffroadID = 3;
    Comment();
    ASSERT_EQ(world.log.Names(), Names{"AnytimeEvents_OffroadMoment"});
    auto first = world.log[0].As<Plexo::AnytimeEvents_OffroadMomentStruct>();
    // Place 3 is reported as 1 << 3 = 8, and the same value is later found in mOffroadHistory.
    EXPECT_EQ(static_cast<int>(first.offroad_moment_id), 8);
    EXPECT_EQ(first.first_subsequent, Type_first_subsequent_first);
    Comment();
    EXPECT_EQ(world.log.Size(), 1u) << "the same place once";

    // The moment said is remembered when its line finishes.
    Finished(kSPCH1_EventID_OffroadMoment, {first.speaker_id, static_cast<int32_t>(first.offroad_moment_id),
                                            static_cast<int32_t>(first.first_subsequent)});
    EXPECT_EQ(observer.mOffroadHistory, 8u);

    // Passing through no place makes the return to 3 a new visit; without it the line would be
    // held back as the same place. Since 8 is in the history by then, the line is marked as
    // subsequent.
    world.ai->mPlayerOffroadID = 30; // no off-road place
    Comment();
    world.ai->mPlayerOffroadID = 3;
    Comment();
    ASSERT_EQ(world.log.Size(), 2u);
    EXPECT_EQ(world.log.Last().As<Plexo::AnytimeEvents_OffroadMomentStruct>().first_subsequent,
              Type_first_subsequent_subsequent);
}

TEST_F(ObserverTest, CopsNearAGasStationThePlayerBlewUpCallForTheFireBrigadeFor15Seconds)
{
    WorldCar &far = world.AddCop({0.0f, 0.0f, 140.0f});
    Sync();
    Sync();
    world.log.Clear();
    // Before any explosion the cops near the origin say nothing.
    Comment();
    EXPECT_TRUE(world.log.Empty());

    PlayerCause &cause = world.playerCar->Add<PlayerCause>();
    cartest::TestCar station(world.carLog, 99);
    // The link to the player: the message carries the station's handle, and the station's cause
    // leads to the player's PlayerCause.
    station.cause = cause.GetInstanceHandle();
    const UMath::Vector4 at = {0.0f, 0.0f, 100.0f, 1.0f};
    const UMath::Vector4 zero = {};
    const auto handle = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(station.GetInstanceHandle()));
    observer.MessageGamePlayMoment(MGamePlayMoment(at, zero, zero, handle, Observer::kGasStationMoment));
    ASSERT_EQ(world.log.Names(), Names{"AnytimeEvents_CollisionWorld"}) << "the closest cop sees it";
    // The first cop speaks although it is 80 m from the station and the other one only 40 m, so
    // nearness to the explosion does not choose the speaker of this line.
    EXPECT_EQ(world.log[0].speaker, Voice(cop)->GetSpeakerID());
    world.log.Clear();

    // 40 m from the station: within; the first cop is 80 m away.
    for (int i = 0; i < 60; ++i) // 15 s
        Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_CallForEV"), 60);
    for (const speechtest::SpeechLogEntry &e : world.log.Entries())
    {
        if (e.interface != "AnytimeEvents_CallForEV")
            continue;
        EXPECT_EQ(e.speaker, Voice(far)->GetSpeakerID());
        EXPECT_EQ(e.As<Plexo::AnytimeEvents_CallForEVStruct>().ev_type, Type_ev_type_gas_station_fire);
    }
    world.log.Clear();
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_CallForEV"), 0) << "after 15 s";

    // One the player did not cause is no aftermath.
    station.cause = nullptr;
    observer.MessageGamePlayMoment(MGamePlayMoment(at, zero, zero, handle, Observer::kGasStationMoment));
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_CallForEV"), 0);
}

struct JumpCase
{
    const char *what;
    float height, time, mph;
    bool los;
    const char *line; // null: nothing
    Type_intensity intensity;
};

TEST_F(ObserverTest, AHighLongJumpSeenByACopIsCommentedByItsSpeed)
{
    // The limits are inclusive: 3.0 of height with 1.0 of time is enough, while 2.9 or 0.9 is not.
    // Likewise 69 mph still gives normal intensity and 70 gives high.
    const JumpCase cases[] = {
        {"high and long, slow", 3.0f, 1.0f, 69.0f, true, "AnytimeEvents_CollWorld_Air", Type_intensity_Normal},
        {"high and long, fast", 5.0f, 2.0f, 70.0f, true, "AnytimeEvents_CollWorld_Air", Type_intensity_High},
        {"too low", 2.9f, 2.0f, 50.0f, true, nullptr, Type_intensity_Normal},
        {"too short", 5.0f, 0.9f, 50.0f, true, nullptr, Type_intensity_Normal},
        {"unseen", 5.0f, 2.0f, 50.0f, false, nullptr, Type_intensity_Normal},
    };
    for (const JumpCase &c : cases)
    {
        world.log.Clear();
        world.ai->mLOSCount = c.los ? 1 : 0;
        world.ai->mPlayerSpeed = c.mph;
        // The line is given within this call, so no assessment is needed before the log is read.
        observer.NotifyAirborne(c.height, c.time);
        if (c.line == nullptr)
        {
            EXPECT_TRUE(world.log.Empty()) << c.what;
            continue;
        }
        ASSERT_EQ(world.log.Names(), Names{c.line}) << c.what;
        EXPECT_EQ(world.log[0].As<Plexo::AnytimeEvents_CollWorld_AirStruct>().intensity, c.intensity) << c.what;
    }
}
// A ram announced is judged once OutcomeTrackTime has passed: the cop that rammed meanwhile
// anticipates success, one that did not says it failed; the cops' immunity ends either way.
TEST_F(ObserverTest, TheOutcomeOfAnAnnouncedRamIsJudgedAfterTheTrackTime)
{
    ASSERT_TRUE(world.ai->MakeLeader(Voice(cop)));
    JVXCop &ram = *Voice(cop);
    for (bool rammed : {false, true})
    {
        world.log.Clear();
        // The first payload word is the speaker, from which the observer finds the ram cop whose
        // outcome it will judge.
        Finished(kSPCH1_EventID_IntentToRam, {ram.GetSpeakerID(), Type_intensity_High});
        EXPECT_EQ(observer.GetRamCop(), &ram);
        EXPECT_NE(world.ai->mFlags & SoundAI::COPS_IMMUNE, 0u);
        EXPECT_EQ(observer.mTracking & (Observer::Outcome | Observer::CarRam), Observer::Outcome | Observer::CarRam);
        // The three assessments of each pass come at 0, 1 and 2 s after the announcement. The ram,
        // when there is one, falls between the first two, and the third reaches the
        // OutcomeTrackTime of 2 s, which is enough for the verdict.
        Comment(1.0f);
        if (rammed)
            ram.WasRammed();
        Comment(1.0f);
        EXPECT_TRUE(world.log.Empty()) << "before OutcomeTrackTime";
        Comment();
        EXPECT_EQ(world.log.Names(), Names{rammed ? "Outcome_AnticipateSuccess" : "Outcome_AnticipateFail"});
        EXPECT_EQ(observer.mTracking & (Observer::Outcome | Observer::CarRam), 0u);
        EXPECT_EQ(world.ai->mFlags & SoundAI::COPS_IMMUNE, 0u);
    }

    // The ram cop's voice removed before the outcome: the outcome falls to the first cop.
    WorldCar &other = world.AddCop({5.0f, 0.0f, 20.0f});
    Sync();
    Sync();
    Finished(kSPCH1_EventID_IntentToRam, {Voice(other)->GetSpeakerID(), Type_intensity_High});
    ASSERT_EQ(observer.GetRamCop(), Voice(other));
    // Removing the voice clears the observer's pointer to it, but the outcome is still being
    // tracked and must find another speaker.
    world.ai->RemoveCop(other.GetInstanceHandle());
    EXPECT_EQ(observer.GetRamCop(), nullptr);
    // 10 is below the OutcomeFailSpeed of 50, and the outcome counts as a success. In the last
    // part of this test the speed is exactly 50, and that already counts as a failure.
    world.ai->mPlayerSpeed = 10.0f;
    world.log.Clear();
    Comment(2.0f);
    Comment();
    EXPECT_EQ(world.log.Names(), Names{"Outcome_AnticipateSuccess"});
    EXPECT_EQ(world.log[0].speaker, ram.GetSpeakerID());

    // A world collision without a ram: a fast player got away.
    world.log.Clear();
    world.ai->mPlayerSpeed = 50.0f;
    Finished(kSPCH1_EventID_CollisionWorld, {ram.GetSpeakerID(), 64});
    EXPECT_EQ(observer.mOutcomeIntensity, Type_intensity_Normal);
    Comment(2.0f);
    Comment();
    EXPECT_EQ(world.log.Names(), Names{"Outcome_OutcomeFail"});
}

TEST_F(ObserverTest, SightLostIsRegainedByTheFirstCopThatSeesThePlayer)
{
    Finished(kSPCH1_EventID_HeliLostVisual, {});
    EXPECT_NE(observer.mTracking & Observer::Lost, 0u) << "an event without data still counts";
    world.ai->mT_LOS = Timer();
    Comment();
    EXPECT_EQ(world.log.Names(), Names{"AnytimeEvents_RegainVisual"});
    EXPECT_EQ(observer.mTracking & Observer::Lost, 0u);

    // Lost as the sound AI sees it, or re-initiated: no regained line.
    world.log.Clear();
    Finished(kSPCH1_EventID_LostVisual, {1, 1});
    // With the focus on kLost the assessment drops the Lost bit without a line, so that changing
    // the focus back does not bring a late one.
    world.ai->SetFocus(SoundAI::kLost);
    Comment();
    EXPECT_EQ(observer.mTracking & Observer::Lost, 0u);
    world.ai->SetFocus(SoundAI::kStrategyFlow);
    Finished(kSPCH1_EventID_LostSuspect, {1, 1});
    // The re-initiated pursuit has to finish after the loss, since it is what takes back the
    // tracking that the lost suspect began.
    Finished(kSPCH1_EventID_ReInitPursuit, {1, 1});
    Comment();
    EXPECT_EQ(world.log.Count("AnytimeEvents_RegainVisual"), 0);
}

struct BlowByCase
{
    const char *what;
    float playerMph;
    int sighted; // the sound AI's count of cops with sight
    bool spotted;
};

TEST_F(ObserverTest, BlowingPastACopFarFasterThanItDrivesGetsItSpotted)
{
    // The cop drives at 30, so 81 is 51 faster and counts, while 80 is exactly 50 faster and does
    // not. The last case is 90 faster and fails only because two cops have the player in sight.
    const BlowByCase cases[] = {
        {"50 mph faster, one cop in sight", 81.0f, 1, true},
        {"just 50 mph faster", 80.0f, 1, false},
        {"two cops in sight", 120.0f, 2, false},
    };
    JVXCop &voice = *Voice(cop);
    const UMath::Vector4 zero = {};
    for (const BlowByCase &c : cases)
    {
        world.log.Clear();
        voice.SetSpeed(30.0f);
        world.ai->mPlayerSpeed = c.playerMph;
        world.ai->mLOSCount = static_cast<int16_t>(c.sighted);
        // The message names the cop by its world ID, from which the observer finds the voice whose
        // speed it compares.
        observer.MessageBlewPastCop(MGamePlayMoment(zero, zero, zero, cop.GetWorldID(), 0));
        EXPECT_EQ(world.log.Count("AnytimeEvents_Spotted"), c.spotted ? 1 : 0) << c.what;
    }
}

TEST_F(ObserverTest, EnteringATunnelHasTheHelicopterWarnOfIt)
{
    world.AddHeli({0.0f, 30.0f, 10.0f});
    Sync();
    Sync();
    ASSERT_NE(world.ai->GetHeli(), nullptr);
    world.ai->GetHeli()->SetActive(true);
    world.log.Clear();
    observer.MessageTunnelUpdate(MMiscSound(1));
    EXPECT_TRUE(observer.PlayerInTunnel());
    ASSERT_EQ(world.log.Names(), Names{"HeliSpecific_HeliHazardAlert"});
    EXPECT_EQ(world.log[0].As<Plexo::HeliSpecific_HeliHazardAlertStruct>().heli_hazard_alert_type,
              Type_heli_hazard_alert_type_approaching_tunnel);
    // 1 means entering and 0 leaving. Leaving only resets the state, so the log still holds the
    // single warning.
    observer.MessageTunnelUpdate(MMiscSound(0));
    EXPECT_FALSE(observer.PlayerInTunnel());
    EXPECT_EQ(world.log.Size(), 1u);
}
// A 911 report asks a unit for details; once they are given outside an active pursuit the
// dispatcher describes the car (when it can) and the unit replies.
TEST_F(ObserverTest, The911DetailsAreFollowedByTheDescriptionAndTheUnitsReply)
{
    Finished(kSPCH1_EventID_Disp911Report, {});
    ASSERT_EQ(world.log.Names(), Names{"Setup_MoreDetails"});
    // Kept for the end of the test: the unit asked here must be the one that replies, even though
    // a details event during the active pursuit comes in between.
    const int unit = world.log[0].As<Plexo::Setup_MoreDetailsStruct>().speaker_id;
    EXPECT_GT(unit, 0);

    world.log.Clear();
    Finished(kSPCH1_EventID_MoreDetails, {});
    EXPECT_TRUE(world.log.Empty()) << "the pursuit is active";
    world.ai->mPursuitState = SoundAI::kInactive;
    // With this vehicle the dispatcher has no description to give, hence Setup_DispNoVehDescrip
    // ahead of the reply.
    speechtest::SetPlayerVehicle(*world.ai, "player", 0);
    Finished(kSPCH1_EventID_MoreDetails, {});
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as separating macro arguments; lists of one name do without them.
    EXPECT_EQ(world.log.Names(), (Names{"Setup_DispNoVehDescrip", "AnytimeEvents_Unit911Reply"}));
    EXPECT_EQ(world.log.Last().As<Plexo::AnytimeEvents_Unit911ReplyStruct>().speaker_id, unit);
}
} // namespace

#pragma GCC diagnostic pop
