/*
 * Checks the records a player earns against the police: milestones, speed traps and infractions.
 * Tracked values put an available milestone at stake, and the end of the pursuit then awards it or
 * makes it available again, while a speed trap is settled at once by a fast enough pass. Most
 * tests call Build first and then enable a bin, since a milestone or trap that is not enabled does
 * not react. Results are read from the objects themselves, from events still in the queue, or,
 * after Drain, from what the fixture recorded in sReached and sPassed.
 */
#include "records_fixture.h"

#include "events/event_catalogue.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace
{
using recordstest::RecordsTest;

struct GoalCase
{
    const char *name;
    bool biggerIsBetter;
    float value;
    bool meets;
};

// Needs no fixture data: the goal is tested on a bare GMilestone with its two fields set by hand.
class MilestoneGoalTest : public ::testing::TestWithParam<GoalCase>
{
};

TEST_P(MilestoneGoalTest, TheGoalIsMetOnItsOwnSide)
{
    GMilestone m;
    m.mRequiredValue = 10.0f;
    // There is no flag for "smaller is better"; a clear flag means it. Reaching the goal exactly
    // counts on both sides, so 10.0 passes either way, while 9.9 passes only when smaller is
    // better.
    m.mFlags = GetParam().biggerIsBetter ? GMilestone::kFlag_BiggerIsBetter : 0;
    EXPECT_EQ(m.ValueMeetsGoal(GetParam().value), GetParam().meets);
}

INSTANTIATE_TEST_SUITE_P(
    Goals, MilestoneGoalTest,
    ::testing::Values(GoalCase{"BiggerAtGoal", true, 10.0f, true}, GoalCase{"BiggerAbove", true, 11.0f, true},
                      GoalCase{"BiggerBelow", true, 9.9f, false}, GoalCase{"SmallerAtGoal", false, 10.0f, true},
                      GoalCase{"SmallerBelow", false, 9.9f, true}, GoalCase{"SmallerAbove", false, 10.1f, false}),
    [](const ::testing::TestParamInfo<GoalCase> &info) { return info.param.name; });

TEST_F(RecordsTest, AMilestoneIsReadFromItsCollectionLocked)
{
    Build();
    GMilestone &damage = Milestone("ms_damage");
    EXPECT_EQ(damage.GetTypeKey(), Attrib::StringToKey("cops_damaged"));
    EXPECT_TRUE(damage.GetIsLocked());
    EXPECT_EQ(damage.GetBinNumber(), 1u);
    EXPECT_FLOAT_EQ(damage.GetRequiredValue(), 10.0f);
    EXPECT_EQ(damage.mFlags, GMilestone::kFlag_BiggerIsBetter);
    EXPECT_FLOAT_EQ(damage.GetBounty(), 500.0f);
    EXPECT_EQ(damage.GetJumpMarkerKey(), Attrib::StringToKey("jump_here"));
    EXPECT_EQ(Milestone("ms_evade").mFlags, 0) << "a time to beat";
    EXPECT_EQ(Milestone("ms_length").GetLocalizationTag(), 0x1234u);
    EXPECT_EQ(damage.GetLocalizationTag(), 0u);

    damage.Unlock();
    EXPECT_TRUE(damage.GetIsAvailable());
    // The state is set directly to reach the later stages without a pursuit. Unlock must act on a
    // locked milestone only, or it would take back an award or a milestone at stake.
    damage.mState = GMilestone::kState_Awarded;
    damage.Unlock();
    EXPECT_TRUE(damage.GetIsAwarded()) << "only a locked one unlocks";
    damage.mState = GMilestone::kState_DonePendingEscape;
    damage.Unlock();
    EXPECT_TRUE(damage.GetIsDonePendingEscape()) << "a milestone at stake stays at stake";
}

TEST_F(RecordsTest, TheBinIsTheLowWordOfBinIndex)
{
    // Bins above 255 and words above the bin: only the low 16 bits count.
    Build([](testsupport::GameplayPackWriter &pack) {
        // 0x00020105 has 0x0105 = 261 in its low word. Reading only a byte would give bin 5, and
        // reading the whole value would give a bin far out of range.
        Milestone(pack, "ms_far", "cops_damaged", 0x00020105, 5.0f);
        pack.Collection("gpcore", "trap_far", "speedtrap").Set("BinIndex", 0x00020105).Set("ThreshholdSpeed", 10.0f);
    });
    GMilestone milestone;
    milestone.Init(Attrib::StringToKey("ms_far"));
    EXPECT_EQ(milestone.GetBinNumber(), 0x105u);
    GSpeedTrap trap;
    trap.Init(Attrib::StringToKey("trap_far"));
    EXPECT_EQ(trap.GetBinNumber(), 0x105u);
}

TEST_F(RecordsTest, AMilestoneMetTwiceInAPursuitIsAtStakeOnce)
{
    Build();
    // Enabling the bin makes its milestones available. A locked one would ignore the tracked
    // values.
    Manager().EnableBinMilestones(1);
    GMilestone &damage = Milestone("ms_damage");
    Manager().TrackValue("cops_damaged", 9.0f);
    EXPECT_TRUE(damage.GetIsAvailable()) << "short of the goal";
    Manager().TrackValue("cops_damaged", 10.0f);
    Manager().TrackValue("cops_damaged", 11.0f);
    // The events are looked at while still queued. The second value that meets the goal must not
    // queue another, so one is expected from 10.0 and none from 11.0.
    const std::vector<const Event *> atStake = testsupport::QueuedEvents("EReportMilestoneAtStake");
    ASSERT_EQ(atStake.size(), 1u);
    EXPECT_EQ(static_cast<const EReportMilestoneAtStake *>(atStake[0])->fMilestonePtr, &damage);
    EXPECT_TRUE(damage.GetIsDonePendingEscape());
}

TEST_F(RecordsTest, ACaughtPlayerLosesTheMilestoneAtStake)
{
    Build();
    Manager().EnableBinMilestones(1);
    GMilestone &damage = Milestone("ms_damage");
    Manager().TrackValue("cops_damaged", 12.0f);
    // False means the player was caught: the milestone can be tried again, and the 12.0 it had
    // recorded is wiped.
    damage.NotifyPursuitOver(false);
    EXPECT_TRUE(damage.GetIsAvailable());
    EXPECT_FLOAT_EQ(damage.GetRecordedPassValue(), 0.0f);
    Drain();
    EXPECT_TRUE(sReached.empty());
    EXPECT_EQ(sPassed, 0);
}

TEST_F(RecordsTest, AnEscapeAwardsTheValueReachedSinceTheGoalWasMet)
{
    Build();
    Manager().EnableBinMilestones(1);
    GMilestone &damage = Milestone("ms_damage");
    Manager().TrackValue("cops_damaged", 12.0f);
    // The value goes on being recorded after the goal of 10 is met, so the award carries 14.0 and
    // not the 12.0 that first met it.
    Manager().TrackValue("cops_damaged", 14.0f);
    damage.NotifyPursuitOver(true);
    EXPECT_TRUE(damage.GetIsAwarded());
    EXPECT_FLOAT_EQ(damage.GetRecordedPassValue(), 14.0f);
    Drain();
    EXPECT_EQ(sReached, (std::vector<std::pair<std::string, float>>{{"cops_damaged", 14.0f}}));
    EXPECT_EQ(sPassed, 1) << "the challenge is reported completed";
    // The second call finds the milestone awarded and must report nothing, or the challenge would
    // count twice.
    damage.NotifyPursuitOver(true);
    Drain();
    EXPECT_EQ(sReached.size(), 1u) << "an awarded milestone is settled";
}

TEST_F(RecordsTest, AFakedCompletionRecordsTheGoal)
{
    Build();
    Manager().EnableBinMilestones(3);
    GMilestone &evade = Milestone("ms_evade");
    // The flag is added to those already set. With it the recorded value is the goal of 30.0 and
    // not the 25.0 that was tracked.
    evade.mFlags |= GMilestone::kFlag_CompletionFaked;
    Manager().TrackValue("pursuit_evasion_time", 25.0f);
    ASSERT_TRUE(evade.GetIsDonePendingEscape());
    evade.NotifyPursuitOver(true);
    EXPECT_FLOAT_EQ(evade.GetRecordedPassValue(), 30.0f);
    evade.Reset();
    EXPECT_TRUE(evade.GetIsLocked());
    EXPECT_FLOAT_EQ(evade.GetRecordedPassValue(), 0.0f);
    EXPECT_NE(evade.mFlags & GMilestone::kFlag_CompletionFaked, 0) << "Reset clears no flag";
}

TEST_F(RecordsTest, TheBinCountsItsAwardedMilestonesAndPassedTraps)
{
    Build();
    GRaceBin *bin = GRaceDatabase::mObj->GetBinNumber(3);
    ASSERT_NE(bin, nullptr);
    Manager().EnableBinMilestones(3);
    Manager().EnableBinSpeedTraps(3);
    // Both values put their milestones at stake, but only ms_evade is told that the pursuit is
    // over, so the bin counts one.
    Manager().TrackValue("pursuit_evasion_time", 20.0f);
    Manager().TrackValue("pursuit_length", 61.0f);
    Milestone("ms_evade").NotifyPursuitOver(true);
    EXPECT_EQ(bin->GetCompletedChallenges(), 1u) << "ms_length is still at stake";
    // A trap needs no escape: 30.0 is above its trigger speed of about 27.8, and the pass counts
    // at once.
    Trap("trap_a").NotifyTriggered(30.0f);
    EXPECT_EQ(bin->GetCompletedChallenges(), 2u);
}

TEST_F(RecordsTest, AScriptNamesAMilestoneByTheInstanceOfItsCollection)
{
    Build();
    lua_State *L = luaL_newstate();
    luaL_newmetatable(L, "GRuntimeInstance");
    // luaL_newmetatable leaves the table on the stack. It is popped so that the three values
    // pushed below get the indices 1, 2 and 3.
    lua_pop(L, 1);
    // The instance is a marker, not a milestone. It is matched by the key of its collection alone,
    // which is why one made with ms_evade's key names that milestone.
    GMarker named(Attrib::StringToKey("ms_evade"));
    GMarker other(Attrib::StringToKey("jump_here"));
    LuaAttributes::PushRuntimeInstance(L, &named);
    LuaAttributes::PushRuntimeInstance(L, &other);
    lua_pushstring(L, "ms_evade");
    EXPECT_EQ(EventForm::ScriptObject<GMilestone>(L, 1), &Milestone("ms_evade"));
    EXPECT_EQ(EventForm::ScriptObject<GMilestone>(L, 2), nullptr) << "a collection of no milestone";
    EXPECT_EQ(EventForm::ScriptObject<GMilestone>(L, 3), nullptr) << "a string names nothing";
    lua_close(L);
}

TEST_F(RecordsTest, ASpeedTrapCountsOnePassWhileUnlockedAndActive)
{
    Build();
    GSpeedTrap &trap = Trap("trap_a");
    // Speeds are kept in metres per second: 100 / 3.6 = 27.778.
    EXPECT_NEAR(trap.GetTriggerSpeed(), 27.778f, 0.0005f) << "100 km/h";
    EXPECT_EQ(trap.GetBinNumber(), 3u);
    EXPECT_EQ(trap.GetTrapTrigger(), nullptr) << "no instance before gameplay begins";

    // Unlock alone does not arm the trap. EnableBinSpeedTraps below makes it active, and the same
    // pass then counts.
    trap.Unlock();
    trap.NotifyTriggered(40.0f);
    EXPECT_FALSE(trap.GetIsCompleted()) << "unlocked but not active";
    Manager().EnableBinSpeedTraps(3);
    EXPECT_TRUE(trap.GetIsActive());
    trap.NotifyTriggered(40.0f);
    EXPECT_TRUE(trap.GetIsCompleted());
    EXPECT_FALSE(trap.GetIsActive());
    EXPECT_FLOAT_EQ(trap.GetRecordedPassSpeed(), 40.0f);
    // Sets up the opposite half, active but not unlocked. The faster pass must leave the recorded
    // 40.0 as it was.
    trap.Activate();
    trap.ClearFlag(GSpeedTrap::kFlag_Unlocked);
    trap.NotifyTriggered(50.0f);
    EXPECT_FLOAT_EQ(trap.GetRecordedPassSpeed(), 40.0f) << "active but locked";
    EXPECT_FALSE(Trap("trap_b").GetIsUnlocked()) << "another bin";
}

TEST_F(RecordsTest, InfractionsCountKindsOnceAndReportsEveryTimeInAFreeRoamPursuit)
{
    Build();
    GInfractionManager *infractions = GInfractionManager::Get();
    ASSERT_NE(infractions, nullptr);
    // Four reports of two kinds: the pursuit's count goes to 4, while the number of infractions,
    // the queued events and the tracked total stop at 2, since only the first report of a kind
    // adds to them.
    infractions->ReportSpeeding();
    infractions->ReportSpeeding();
    infractions->ReportRacing();
    infractions->ReportSpeeding();
    EXPECT_EQ(infractions->GetNumInfractions(), 2u);
    EXPECT_EQ(infractions->mNumThisPursuit, 4u);
    EXPECT_TRUE(infractions->DidInfractionOccur(GInfractionManager::kInfraction_Racing));
    EXPECT_FALSE(infractions->DidInfractionOccur(GInfractionManager::kInfraction_Reckless));
    const std::vector<const Event *> reports = testsupport::QueuedEvents("EReportInfraction");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(static_cast<const EReportInfraction *>(reports[0])->fInfraction, 1);
    EXPECT_EQ(static_cast<const EReportInfraction *>(reports[1])->fInfraction, 2);
    EXPECT_FLOAT_EQ(Manager().GetValue("total_infractions"), 2.0f);

    // A new pursuit clears both the kinds and the count, so a kind reported before counts as new
    // again.
    infractions->PursuitStarted();
    EXPECT_EQ(infractions->GetInfractions(), 0u);
    EXPECT_EQ(infractions->mNumThisPursuit, 0u);
}

struct InfractionRaceCase
{
    const char *name;
    const char *eventID; // null: no race status at all
    bool counted;
};

class InfractionRaceTest : public RecordsTest, public ::testing::WithParamInterface<InfractionRaceCase>
{
};

TEST_P(InfractionRaceTest, CountOnlyInPursuitRaces)
{
    Build();
    // Three set-ups come from one field: an event ID starts that race, and null destroys the race
    // status that Build made, leaving the manager with none to ask.
    if (GetParam().eventID != nullptr)
        Race(GetParam().eventID);
    else
        mStatus.reset();
    GInfractionManager::Get()->ReportHitAndRun();
    EXPECT_EQ(GInfractionManager::Get()->mNumThisPursuit, GetParam().counted ? 1u : 0u);
    EXPECT_EQ(GInfractionManager::Get()->GetNumInfractions(), GetParam().counted ? 1u : 0u);
    EXPECT_EQ(testsupport::CountQueuedEvents("EReportInfraction"), GetParam().counted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Races, InfractionRaceTest,
                         ::testing::Values(InfractionRaceCase{"OrdinaryRace", "2.2.0", false},
                                           InfractionRaceCase{"PursuitRace", "2.1.0", true},
                                           InfractionRaceCase{"NoRaceStatus", nullptr, false}),
                         [](const ::testing::TestParamInfo<InfractionRaceCase> &info) { return info.param.name; });

TEST(InfractionManager, InitMakesOneInstanceAndShutdownEndsIt)
{
    GInfractionManager::Init();
    GInfractionManager *first = GInfractionManager::Get();
    ASSERT_NE(first, nullptr);
    // Called again without a Shutdown in between. The test asks only that an instance with no
    // infractions exists afterwards, not that it is the first one, so that pointer is not used
    // again.
    GInfractionManager::Init();
    EXPECT_NE(GInfractionManager::Get(), nullptr);
    EXPECT_EQ(GInfractionManager::Get()->GetInfractions(), 0u);
    GInfractionManager::Shutdown();
    EXPECT_FALSE(GInfractionManager::Exists());
}
} // namespace
