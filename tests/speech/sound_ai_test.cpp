/*
 * Drives the sound AI through scripted pursuits, cops, heat and messages, then checks its state
 * and the speech lines it logged. Most tests build a world of their own, change its scripted
 * values, run ticks so that the AI's update picks them up, and read the result. Some write the
 * AI's own fields, such as its focus, to start from a chosen stage without playing up to it. The
 * log is often cleared after the set-up, so that the counts cover just the step under test.
 * Messages are delivered straight to their ports and take effect without a tick.
 */
#include "speech/sound_ai.h"

#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "base/message.h"
#include "cars/car_info.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "profile/fe_customization_record.h"
#include "sim/sim_task.h"
#include "speech/jvx_cop.h"
#include "speech/music_flow.h"
#include "speech/sound_ai_fixture.h"
#include "support/car_writer.h"
#include "support/chunk_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using soundaitest::SoundAIWorld;

// Sets the global sound switch for one block and puts the previous value back in the destructor,
// so an ASSERT that leaves the test early restores it too.
class SoundEnabledScope
{
  public:
    explicit SoundEnabledScope(int on) : mWas(IsSoundEnabled) { IsSoundEnabled = on; }
    ~SoundEnabledScope() { IsSoundEnabled = mWas; }

  private:
    int mWas;
};

// Both calls to Construct hand out the same object and each adds a reference, so two Release calls
// bring the count from 2 to 0. Reaching 0 does not destroy the object at once; that happens in the
// simulation's next step.
TEST(SoundAIConstruction, NoneWithoutSoundOneSharedInstanceReleasedAtTheLastReference)
{
    testsupport::SimHarness sim;
    sim.Init();
    {
        // This inner block must close before the next scope opens: it restores the switch first,
        // so the outer scope saves the value from before the test and not the 0 set here.
        SoundEnabledScope off(0);
        EXPECT_EQ(SoundAI::Construct(Sim::Param()), nullptr);
    }
    SoundEnabledScope on(1);
    Sim::IActivity *first = SoundAI::Construct(Sim::Param());
    ASSERT_NE(first, nullptr);
    Sim::IActivity *second = SoundAI::Construct(Sim::Param());
    EXPECT_EQ(first, second);
    EXPECT_EQ(SoundAI::mRefCount, 2);
    SoundAI *ai = SoundAI::Get();
    // The tasks are looked up through the handles the AI keeps. The rates are periods in seconds,
    // the same 0.1 and 0.25 with which the fixture's Tick calls OnTask.
    SimTask *speech = SimTask::Find(ai->mMainUpdate);
    SimTask *comment = SimTask::Find(ai->mProcessObservations);
    ASSERT_NE(speech, nullptr);
    ASSERT_NE(comment, nullptr);
    EXPECT_FLOAT_EQ(speech->GetRate(), 0.1f);
    EXPECT_FLOAT_EQ(comment->GetRate(), 0.25f);

    second->Release();
    EXPECT_EQ(SoundAI::mRefCount, 1);
    EXPECT_TRUE(SoundAI::Exists());
    first->Release();
    EXPECT_EQ(SoundAI::mRefCount, 0);
    // The object still exists here because its destruction waits for the step below. The count
    // stays at 0 and does not go to -1.
    first->Release(); // nothing more to release
    EXPECT_EQ(SoundAI::mRefCount, 0);
    sim.Step(1); // the collector destroys it
    EXPECT_FALSE(SoundAI::Exists());
    sim.Shutdown();
}

// The free voices are 3 to 9 dealt in an order that follows the random stream.
TEST(SoundAIConstruction, FreeVoicesAreTheCarVoicesShuffled)
{
    // The seed is a global shared with other tests, so it is saved here and put back after the
    // loop.
    const unsigned int seed = bDefaultSeed;
    std::vector<std::vector<int>> orders;
    for (unsigned int s : {1u, 2u, 3u, 4u})
    {
        bDefaultSeed = s;
        // The seed has to be set before this line, since the voices are dealt during construction.
        // Each AI is gone at the end of its pass, before the next one is made.
        auto ai = std::make_unique<SoundAI>();
        orders.emplace_back(ai->mUsage.voices.begin(), ai->mUsage.voices.end());
        // Sorting a copy checks which voices are there, while the dealt order stays in orders for
        // the comparison at the end.
        std::vector<int> sorted = orders.back();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    }
    bDefaultSeed = seed;
    // The count includes the first order itself, so 4 would mean that all four seeds dealt alike.
    // One differing order is enough to pass.
    EXPECT_NE(std::count(orders.begin(), orders.end(), orders[0]), 4) << "the order changes with the stream";
}

// Sound is switched on here, so the null result comes from the split-screen mode alone. Sim::Init
// is called directly because the mode has to be passed to it.
TEST(SoundAIConstruction, NoneInSplitScreen)
{
    SoundEnabledScope on(1);
    testsupport::SimHarness sim;
    Sim::Init(UCrc32(testsupport::SimTestKernel::Name()), Sim::USER_SPLIT_SCREEN);
    EXPECT_EQ(SoundAI::Construct(Sim::Param()), nullptr);
    sim.Shutdown();
}

// The lost-suspect chatter runs between A (6 s) and B (22 s) without sight; past B the dispatcher
// says time is up once and the next update resets the pursuit.
TEST(SoundAIPursuit, ActiveSearchingInactiveWithTheQuadrantChatterBetweenAAndB)
{
    // The limits come from the default tune: A is 2 s + 4 s = 6 s and B is 2 s + 20 s = 22 s, both
    // counted from the last moment of sight.
    SoundAIWorld world;
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    soundaitest::WorldCar &cop = world.AddCop({0.0f, 0.0f, 20.0f});
    world.Tick(); // the cops' sight is counted after the pursuit is synced: active from the second
    world.Tick();
    EXPECT_EQ(world.ai->GetPursuit(), &pursuit);
    EXPECT_EQ(world.ai->NumPursuits(), 1);
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
    // Packed time has 4000 units to the second, so 400 is one 0.1 s tick. Tick moves the clock on
    // after the update, so the last update with sight ran one tick before the present time.
    const unsigned lastSeen = WorldTimer.GetPackedTime() - 400; // the tick just run

    // Sight comes from two places, the pursuit's own flag and the cop's time since it saw the
    // target, so both are turned off. The pursuit still exists, hence searching and not inactive.
    pursuit.inSight = false;
    cop.pursuitAI->sinceSeen = 10.0f;
    world.Tick();
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kSearching);

    // Destroying the pursuit makes the AI let go of it. The focus and quadrant state are then set
    // by hand to put the AI at the start of the lost chatter, without an outrun first.
    world.RemovePursuit(pursuit);
    world.ai->mFocus = SoundAI::kLost;
    world.ai->mQuadrantState = SoundAI::kInitial;
    world.log.Clear();
    world.Tick();
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kInactive);
    EXPECT_EQ(world.ai->GetPursuit(), nullptr);
    // Three ticks have already passed since the last sight, so this ends at about 25.3 s, well
    // past B.
    world.Run(25.0f);

    std::vector<std::string> chatter;
    unsigned expired = 0;
    for (const speechtest::SpeechLogEntry &e : world.log.Entries())
    {
        const float t = (e.time - lastSeen) * 0.00025f;
        // This line is due after B, so it is counted apart; every other line must fall strictly
        // between A and B.
        if (e.interface == "AnytimeEvents_DispTimeExpired")
        {
            EXPECT_GT(t, 22.0f);
            ++expired;
            continue;
        }
        EXPECT_GT(t, 6.0f) << e.interface;
        EXPECT_LT(t, 22.0f) << e.interface;
        chatter.push_back(e.interface);
    }
    // Stops the test here if nothing was said, since the next check reads the first element.
    ASSERT_FALSE(chatter.empty());
    EXPECT_EQ(chatter[0], "ExtraCops_QuadrentForming");
    // The opening line is fixed but the continuation varies, so the whole sequence has to equal
    // one of these four.
    const std::vector<std::vector<std::string>> tellings = {
        {"ExtraCops_QuadrentForming", "ExtraCops_SuspectPossiblyGone"},
        {"ExtraCops_QuadrentForming", "ExtraCops_QuadrentMoving"},
        {"ExtraCops_QuadrentForming", "ExtraCops_OtherLead"},
        {"ExtraCops_QuadrentForming", "ExtraCops_PossibleSuspect", "ExtraCops_WrongSuspect"},
    };
    EXPECT_NE(std::find(tellings.begin(), tellings.end(), chatter), tellings.end());
    EXPECT_EQ(expired, 1u);
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kPursuitFlow) << "reset past B";
    EXPECT_EQ(world.ai->mQuadrantState, SoundAI::kReset);
    EXPECT_EQ(world.ai->mFlags & SoundAI::PURSUIT_EXPIRED, 0u) << "the reset clears the flags";
}

// The pursuit stays in existence, in cool-down and out of sight, with 0 s left. That silences the
// chatter between A and B but does not hold back the reset after B.
TEST(SoundAIPursuit, ACoolDownWithExactlyNothingLeftSaysNothingAndResetsPastB)
{
    SoundAIWorld world;
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    pursuit.inSight = false;
    pursuit.status = PS_COOL_DOWN;
    pursuit.coolDownLeft = 0.0f;
    world.ai->mFocus = SoundAI::kLost;
    world.ai->mQuadrantState = SoundAI::kInitial;
    // 10 s lies between A (6 s) and B (22 s), where chatter would otherwise be due. The state must
    // still be the initial one, so the telling has not begun.
    world.Run(10.0f);
    EXPECT_EQ(world.ai->mQuadrantState, SoundAI::kInitial);
    EXPECT_EQ(world.log.Size(), 0u);
    // Brings the total to 23 s, one second past B.
    world.Run(13.0f);
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kPursuitFlow);
    EXPECT_EQ(world.ai->mQuadrantState, SoundAI::kReset);
}

TEST(SoundAIPursuit, OutrunTerminatesAndAReacquireReturnsToThePursuitFlow)
{
    SoundAIWorld world;
    soundaitest::ScriptedPursuit &pursuit = world.AddPursuit(true);
    soundaitest::WorldCar &cop = world.AddCop({0.0f, 0.0f, 20.0f});
    world.Tick(); // the cops' sight is counted after the pursuit is synced: active from the second
    world.Tick();
    ASSERT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
    world.ai->mFocus = SoundAI::kStrategyFlow;
    cop.pursuitAI->sinceSeen = 10.0f;
    pursuit.inSight = false;
    pursuit.status = PS_COOL_DOWN;
    pursuit.coolDownLeft = 5.0f;
    // The last update of this run comes 5.8 s after the last sight, just short of A at 6 s.
    world.Run(5.8f);
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kStrategyFlow) << "not before A";
    // Allows up to five more ticks, to about 6.3 s, and stops at the first change of focus. The
    // exact tick is left open because the times are sums of rounded floats.
    for (int i = 0; i < 5 && world.ai->GetFocus() == SoundAI::kStrategyFlow; ++i)
        world.Tick();
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kLost) << "outrun once past A";
    EXPECT_EQ(world.log.Count("AnytimeEvents_DispBreakAway"), 1);
    EXPECT_EQ(world.ai->mQuadrantState, SoundAI::kInitial) << "the lost chatter starts over";

    // Sight has to return both in the pursuit and in the cop. Two ticks follow because the cops'
    // sight is counted after the pursuit is synced.
    pursuit.inSight = true;
    pursuit.status = PS_INITIAL_CHASE;
    cop.pursuitAI->sinceSeen = 0.0f;
    world.Tick();
    world.Tick();
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kPursuitFlow);
    EXPECT_EQ(world.ai->mQuadrantState, SoundAI::kReset);
}

TEST(SoundAIPursuit, CalcPlayerDirectionIsZeroForThreeSecondsAfterAChange)
{
    SoundAIWorld world;
    // Written directly and never overwritten, since no tick runs in this test; only the clock is
    // moved. +x reads as eastbound and -z as northbound.
    world.ai->mSmoothedFWRoad = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(world.ai->CalcPlayerDirection(false), 0);
    // Passing true gives the heading at once, without the 3 s wait.
    EXPECT_EQ(world.ai->CalcPlayerDirection(true), Type_direction_Eastbound);
    WorldTimer += Timer().SetTime(2.9f);
    EXPECT_EQ(world.ai->CalcPlayerDirection(false), 0);
    // 2.9 s + 0.2 s = 3.1 s on the same heading, just over the limit.
    WorldTimer += Timer().SetTime(0.2f);
    EXPECT_EQ(world.ai->CalcPlayerDirection(false), Type_direction_Eastbound);
    world.ai->mSmoothedFWRoad = {0.0f, 0.0f, -1.0f};
    // With no tick running, this call is what notices the new heading, and the 3 s start again
    // from here.
    EXPECT_EQ(world.ai->CalcPlayerDirection(false), 0);
    WorldTimer += Timer().SetTime(3.1f);
    EXPECT_EQ(world.ai->CalcPlayerDirection(false), Type_direction_Northbound);

    // A reset forgets the held heading: the next pursuit waits its own 3 s.
    world.ai->ResetPursuit(true);
    EXPECT_EQ(world.ai->CalcPlayerDirection(false), 0);
}

// Each heat cutoff crossed upwards speaks once; a second pursuit after a reset speaks again.
TEST(SoundAIPursuit, HeatCrossingEachCutoffSpeaksOnceAndAgainAfterAReset)
{
    SoundAIWorld world;
    world.AddCop({0.0f, 0.0f, 20.0f}, "copcross"); // a primary voice: the dispatcher or it speaks
    // Waits for the sync, sets the focus by hand and runs past the 5 s before which no jump is
    // announced. The log is cleared last, so each pursuit counts its jumps from 0.
    const auto startPursuit = [&world]
    {
        world.AddPursuit(true);
        world.Run(0.2f);
        world.ai->mFocus = SoundAI::kStrategyFlow;
        world.Run(6.0f); // a jump is announced after 5 s of pursuit
        world.log.Clear();
    };
    const auto jumps = [&world] { return world.log.Count("AnytimeEvents_HeatJump"); };
    const auto at = [&world](float heat)
    {
        world.player->heat = heat;
        world.Tick();
    };
    startPursuit();
    ASSERT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
    at(2.5f);
    EXPECT_EQ(jumps(), 1) << "crossing 2";
    at(2.7f);
    EXPECT_EQ(jumps(), 1) << "once per cutoff";
    at(1.5f);
    at(2.5f);
    EXPECT_EQ(jumps(), 1) << "falling heat does not re-arm it";
    // From 2.5 to 5.0 the heat passes several cutoffs in one tick, yet the count rises by just
    // one.
    at(5.0f);
    EXPECT_EQ(jumps(), 2) << "crossing to 5 speaks the highest cutoff crossed, once";
    // Two heat lines are logged by now, the first for cutoff 2, so Find has to return the later
    // one for this to hold.
    EXPECT_EQ(world.log.Find("AnytimeEvents_HeatJump")->As<Plexo::AnytimeEvents_HeatJumpStruct>().heat_level,
              Type_heat_level_5);
    at(5.5f);
    EXPECT_EQ(jumps(), 2);

    // The second pursuit: heat 5 is announced again.
    world.ai->ResetPursuit(true);
    // The heat has to come down before the second pursuit, so that 5.0 is an upward crossing
    // again.
    world.player->heat = 1.0f;
    startPursuit();
    at(5.0f);
    EXPECT_EQ(jumps(), 1);
}

// The ahead test of the voices uses the player's forward vector, so an active cop in front of the
// player counts as ahead.
TEST(SoundAIPursuit, CopsAreAheadFollowsThePlayersHeading)
{
    SoundAIWorld world;
    world.AddCop({0.0f, 0.0f, 20.0f});
    world.playerCar->Drive({0.0f, 0.0f, 1.0f}, 20.0f);
    world.Run(0.2f);
    EXPECT_FLOAT_EQ(world.ai->mPlayerFW.z, 1.0f);
    EXPECT_EQ(world.ai->GetNumActiveCopCars(), 1);
    EXPECT_TRUE(world.ai->AreCopsAhead());
    // The car is driven in m/s and the AI reports mph: 20 m/s is about 44.7 mph.
    EXPECT_NEAR(world.ai->GetPlayerSpeed(), 20.0f * 2.23699f, 1e-3f);
    // The cop stays at z = 20 and only the heading turns round, so the same cop is now behind.
    world.playerCar->Drive({0.0f, 0.0f, -1.0f}, 20.0f);
    world.Run(0.2f);
    EXPECT_FLOAT_EQ(world.ai->mPlayerFW.z, -1.0f);
    EXPECT_FALSE(world.ai->AreCopsAhead());
}

// The dispatcher's 911 report out of a pursuit: while roaming on enough havoc, otherwise while the
// cop lock-out is about to end.
TEST(SoundAIPursuit, The911ReportRoamingAgainstLockout)
{
    testsupport::PursuitFixture levels = testsupport::StandardPursuitFixture();
    // The thresholds go into every level, so the rows do not depend on which level the player's
    // heat selects.
    for (testsupport::PursuitLevelsDesc &level : levels.levels)
    {
        level.CTSFor911 = 5000;
        level.NumCiviHitsFor911 = 3;
    }
    struct Row
    {
        const char *name;
        bool roaming;
        float lockout;
        int hits;
        int cts;
        bool reported;
    };
    // The havoc limits are inclusive and either one suffices: 3 hits or a cost of 5000 reports, 2
    // and 4999 together do not. In a race havoc counts for nothing; a lock-out of 10 s reports,
    // while 0 s and 20 s do not.
    const Row rows[] = {
        {"roaming, calm", true, 10.0f, 0, 0, false},
        {"roaming, traffic hits", true, 0.0f, 3, 0, true},
        {"roaming, cost to the state", true, 0.0f, 0, 5000, true},
        {"roaming, one hit short", true, 0.0f, 2, 4999, false},
        {"racing, lock-out ending", false, 10.0f, 0, 0, true},
        {"racing, lock-out over", false, 0.0f, 0, 0, false},
        {"racing, lock-out long", false, 20.0f, 0, 0, false},
        {"racing, havoc without lock-out", false, 0.0f, 9, 9000, false},
    };
    for (const Row &row : rows)
    {
        // A new world for each row keeps flags and counters from carrying over.
        SoundAIWorld world(soundaitest::TuneDesc(), levels);
        soundaitest::ScriptedCopMgr cops;
        GRaceStatus race(nullptr);
        race.mPlayMode = row.roaming ? GRaceStatus::kPlayMode_Roaming : GRaceStatus::kPlayMode_Racing;
        cops.lockout = row.lockout;
        world.Tick(); // the pursuit level follows the player
        world.log.Clear();
        world.ai->mTrafficHits911 = row.hits;
        world.ai->mCTS911 = row.cts;
        world.Tick();
        EXPECT_EQ(world.log.Count("AnytimeEvents_Disp911Report"), row.reported ? 1 : 0) << row.name;
        if (const speechtest::SpeechLogEntry *e = world.log.Find("AnytimeEvents_Disp911Report"))
        {
            EXPECT_EQ(e->As<Plexo::AnytimeEvents_Disp911ReportStruct>().pursuit_type, Type_pursuit_type_Generic_Speeder)
                << row.name;
        }
        // Set by hand, so this check does not depend on whether the report above raised the flag
        // itself.
        world.ai->mFlags |= SoundAI::DISP911_ACTIVE;
        world.log.Clear();
        world.Tick();
        EXPECT_EQ(world.log.Count("AnytimeEvents_Disp911Report"), 0) << row.name << ": once the report is active";
    }
}

// Detaching the player's pursuit leaves the AI racer's pursuit as the other target until the next
// sync; detaching that too leaves the sound AI inactive.
TEST(SoundAIPursuit, AnAIRacersPursuitIsTheOtherTarget)
{
    SoundAIWorld world;
    world.AddCop({0.0f, 0.0f, 20.0f});
    soundaitest::ScriptedPursuit &racer = world.AddPursuit(false);
    soundaitest::ScriptedPursuit &player = world.AddPursuit(true);
    world.Run(0.2f);
    EXPECT_EQ(world.ai->GetPursuit(), &player);
    EXPECT_EQ(world.ai->mAIPursuit, &racer);
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kActive);
    EXPECT_GE(world.ai->GetPursuitDuration(), 0.0f);

    // The pursuit's destructor detaches it from its followers, so the AI's pointer is cleared
    // before any tick runs.
    world.RemovePursuit(player);
    EXPECT_EQ(world.ai->GetPursuit(), nullptr);
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kOtherTarget);
    world.Tick();
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kInactive) << "the next sync finds no player pursuit";
    EXPECT_EQ(world.ai->mAIPursuit, &racer);
    // -1 stands for no player pursuit, even though the racer's pursuit is still attached.
    EXPECT_EQ(world.ai->GetPursuitDuration(), -1.0f);

    world.RemovePursuit(racer);
    EXPECT_EQ(world.ai->mAIPursuit, nullptr);
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kInactive);
    // The racer's pursuit was not counted, and the count does not fall when the player's pursuit
    // ends.
    EXPECT_EQ(world.ai->NumPursuits(), 1);
}

// A forced bail-out ends the music, has a random active cop say the bail-out and ends the
// speech's pursuit; the speech then stays inactive.
TEST(SoundAIPursuit, AForcedBailOutSaysTheBailoutAndEndsThePursuitsSpeech)
{
    SoundAIWorld world;
    world.AddCop({0.0f, 0.0f, 20.0f}, "copcross");
    world.AddPursuit(true);
    world.Run(0.3f);
    // With a single voice the random choice has one outcome, which makes the speaker checked below
    // predictable.
    ASSERT_EQ(world.ai->GetActors().size(), 1u);
    world.log.Clear();
    world.ai->TerminatePursuit(SoundAI::kForcedBail);
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kTerminal);
    // The music flow has asked the music to end and waits for its answer.
    EXPECT_EQ(world.ai->GetMusicFlow()->GetState(), Speech::MusicFlow::kWaiting);
    const speechtest::SpeechLogEntry *bailout = world.log.Find("AnytimeEvents_Bailout");
    ASSERT_NE(bailout, nullptr);
    EXPECT_EQ(bailout->As<Plexo::AnytimeEvents_BailoutStruct>().speaker_id, Cross);
    // The scripted pursuit is still there and in sight; the speech stays inactive all the same.
    world.Tick();
    EXPECT_EQ(world.ai->GetPursuitState(), SoundAI::kInactive);
}

// Dead air in an active pursuit: after a minute the dispatcher asks for an update and the leader
// answers; once sight is lost long enough the leader says so.
TEST(SoundAIPursuit, DeadAirIsFilledWithUpdatesAndTheLostVisual)
{
    SoundAIWorld world;
    soundaitest::WorldCar &cop = world.AddCop({0.0f, 0.0f, 20.0f}, "copcross");
    world.AddPursuit(true);
    world.Run(0.3f);
    ASSERT_NE(world.ai->GetLeader(), nullptr);
    world.ai->mFocus = SoundAI::kStrategyFlow;
    world.log.Clear();
    world.ai->DealWithDeadAir();
    EXPECT_TRUE(world.log.Empty()) << "nothing within the first minute";

    // Just over the minute. Writing the duration spares the test 60 s of ticks, whose other lines
    // would also fill the log.
    world.ai->mPursuitDuration = 61.0f;
    world.ai->DealWithDeadAir();
    EXPECT_EQ(world.log.Names(),
              (std::vector<std::string>{"AnytimeEvents_DispPursuitUpdate", "AnytimeEvents_PursuitUpdateRep"}));

    world.log.Clear();
    // Back under a minute, so that the update request cannot be what speaks. The sight was lost
    // 8.5 s ago, just over the tune's 8 s.
    world.ai->mPursuitDuration = 10.0f;
    world.ai->mT_noLOS = WorldTimer - Timer().SetTime(8.5f);
    world.ai->DealWithDeadAir();
    ASSERT_EQ(world.log.Names(), std::vector<std::string>{"AnytimeEvents_LostVisual"});
    EXPECT_EQ(world.log[0].speaker, world.ai->GetLeader()->GetSpeakerID());

    world.log.Clear();
    world.ai->mFocus = SoundAI::kPursuitFlow;
    world.ai->DealWithDeadAir();
    EXPECT_TRUE(world.log.Empty()) << "the opening is never interrupted";
    (void)cop;
}

// RACER00 paints: the stock one red, a blue one and one whose radio colour is no known colour.
class CarColourData
{
  public:
    // Writes car types, slot types and the paint parts as chunk bytes and loads them. The data
    // belongs to this object, so it has to exist before a paint is looked up and stay for as long
    // as cars are examined.
    CarColourData()
    {
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        types[CARTYPE_RACER00].DefaultBasePaint = bStringHash("GLOSS_RED");
        testsupport::CarPartPackDesc pack;
        for (auto [name, colour] : {std::pair{"GLOSS_RED", "RED"}, {"METAL_BLUE", "BLUE"}, {"MATTE_MAUVE", "MAUVE"}})
        {
            testsupport::CarPartDesc paint("RACER00", name, CARPARTID_PAINT);
            paint.attributes = {testsupport::PartAttr("SPEECHCOLOUR", bStringHash(colour))};
            pack.parts.push_back(paint);
        }
        testsupport::ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        testsupport::WriteSlotTypeChunk(w);
        testsupport::WriteCarPartPack(w, pack);
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
    }
    // Finds a paint by the hash of its name and returns its index in the part database, the form
    // in which a customisation record stores it.
    static int Paint(const char *name)
    {
        return CarPartDB.GetPartIndex(
            CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, CARSLOTID_BASE_PAINT, bStringHash(name), -1));
    }

  private:
    std::unique_ptr<testsupport::CarDataChunks> mData;
};

TEST(SoundAICustomized, TheColourAndMarksOfAStockOrCustomisedCar)
{
    CarColourData data;
    // Checks that the pack was loaded before the table relies on it; 0 is a valid index.
    ASSERT_GE(CarColourData::Paint("METAL_BLUE"), 0);
    // The slot numbers probe the edges of the ranges: 72 and 75 count as decals but 71 and 78 do
    // not; 113 and 114 count as racing numbers but 104 and 107 do not.
    struct Case
    {
        const char *what;
        const char *paint;              // nullptr: no customisation record
        std::vector<int> alsoInstalled; // slots
        uint32_t color, flags;
    } cases[] = {
        {"stock: the car type's default paint", nullptr, {}, Type_car_color_Red, 0},
        {"customised paint only", "METAL_BLUE", {}, Type_car_color_Blue, PAINT},
        {"vinyl and a racing number",
         "METAL_BLUE",
         {CARSLOTID_VINYL_LAYER0, 113},
         Type_car_color_Blue,
         PAINT | VINYLS | RACING_NUMS},
        {"the last racing number and a decal",
         "GLOSS_RED",
         {114, 75},
         Type_car_color_Red,
         PAINT | RACING_NUMS | DECALS},
        {"the first decal; an unknown colour keeps the colour",
         "MATTE_MAUVE",
         {72},
         Type_car_color_Black,
         PAINT | DECALS},
        {"slots beside the decals and numbers", "METAL_BLUE", {71, 78, 104, 107}, Type_car_color_Blue, PAINT},
    };
    SoundAI ai;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        cartest::Log log;
        cartest::TestCar simable(log, 1);
        soundaitest::ScriptedCar car(simable, DRIVER_HUMAN, "CAR", "racer00", VEHICLE_PLAYERS);
        car.modelType = CARTYPE_RACER00;
        FECustomizationRecord record;
        record.Default();
        // Without a paint the car gets no record at all, which is what makes it stock; an
        // untouched default record would be a different case.
        if (c.paint != nullptr)
        {
            record.InstalledPartIndices[CARSLOTID_BASE_PAINT] = static_cast<int16_t>(CarColourData::Paint(c.paint));
            // Any part index will do, since the marks depend on the slot being filled and not on
            // the part in it.
            for (int slot : c.alsoInstalled)
                record.InstalledPartIndices[slot] = 0;
            car.customizations = &record;
        }
        CarCustomizations custom;
        // The starting colour shows whether the call wrote one: red and blue replace it, while the
        // unknown mauve leaves black in place.
        custom.color = Type_car_color_Black;
        EXPECT_TRUE(ai.GetCustomized(&car, custom));
        EXPECT_EQ(custom.color, c.color);
        EXPECT_EQ(custom.flags, c.flags);
    }
}

TEST(SoundAICustomized, ThePlayersCarColourIsKnownFromTheFirstSync)
{
    CarColourData data;
    SoundAIWorld world;
    // A scripted car has no valid model type until it is given one. It also has no customisation
    // record, so the colour must come from the default red paint.
    world.playerCar->vehicle->modelType = CARTYPE_RACER00;
    EXPECT_EQ(world.ai->GetPlayerCarColor(), 0u);
    world.Tick();
    EXPECT_EQ(world.ai->GetPlayerCarColor(), static_cast<uint32_t>(Type_car_color_Red));
}

TEST(SoundAIMessages, PerpBustedSendsMusicEvent15AndFreezesTheSpeech)
{
    SoundAIWorld world;
    // The handler is a plain function pointer, so its lambda cannot capture and needs a static to
    // write to. A static outlives the test, hence the clear for repeated runs.
    static std::vector<unsigned> events;
    events.clear();
    auto onMusic = [](const MControlWayloom &m) { events.push_back(m.GetPathEvent()); };
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(+onMusic)._AddToPort(UCrc32("Event"));
    MPerpBusted busted(nullptr);
    busted.SetPort(UCrc32("Gameplay"));
    busted.Deliver();
    // Removed before the checks, so that no later music event reaches the list.
    Vexil::Handler::Destroy(key);
    EXPECT_EQ(events, std::vector<unsigned>{15});
    EXPECT_EQ(world.ai->GetFocus(), SoundAI::kTerminal);
    EXPECT_TRUE((world.ai->mFlags & SoundAI::BUSTED) != 0);
}

TEST(SoundAIMessages, UnspawnCopRemovesTheVoiceOrOnlyDeactivatesIt)
{
    SoundAIWorld world;
    soundaitest::WorldCar &car = world.AddCop({0.0f, 0.0f, 20.0f});
    world.Run(0.2f); // the voice is made, then follows its active car
    JVXCop *cop = world.ai->GetActors().Find(car.GetOwnerHandle());
    ASSERT_NE(cop, nullptr);
    ASSERT_TRUE(cop->IsActive());
    // With 1 the voice stays in the list as the same object and only turns inactive; with 2,
    // below, it is taken out. The old pointer is not read after that.
    MUnspawnCop deactivate(car.GetOwnerHandle(), 1);
    deactivate.SetPort(UCrc32("SoundAI"));
    deactivate.Deliver();
    EXPECT_EQ(world.ai->GetActors().Find(car.GetOwnerHandle()), cop);
    EXPECT_FALSE(cop->IsActive());
    MUnspawnCop remove(car.GetOwnerHandle(), 2);
    remove.SetPort(UCrc32("SoundAI"));
    remove.Deliver();
    EXPECT_EQ(world.ai->GetActors().Find(car.GetOwnerHandle()), nullptr);
    EXPECT_TRUE(world.ai->GetActors().empty());
}

TEST(SoundAIMessages, InfractionIsKept)
{
    SoundAIWorld world;
    // The value is stored on delivery and read back unchanged, without a pursuit or a tick.
    MMiscSound infraction(64);
    infraction.SetPort(UCrc32("Infraction"));
    infraction.Deliver();
    EXPECT_EQ(world.ai->GetLastInfraction(), 64);
}
} // namespace
