/*
 * Checks how tracked values become records: the manager keeps a last and a best value for each
 * type, and a better value posts progress and can move milestones on. The cases call Build first,
 * feed numbers through TrackValue or IncValue, then read the values back and use Drain to take out
 * the progress posted so far. Later cases follow the milestones through a pursuit's end and send
 * types, milestones and speed traps through a save and a load. Records are matched by key there,
 * so neither the order of the saved array nor unknown entries may disturb the tables.
 */
#include "records_fixture.h"

#include <gtest/gtest.h>

namespace
{
using recordstest::RecordsTest;
using Progress = std::vector<std::pair<std::string, float>>;

TEST_F(RecordsTest, TypesComeFromTheVaultWithNothingRecorded)
{
    Build();
    GManager &m = Manager();
    ASSERT_EQ(m.GetNumMilestoneTypes(), 4u);
    // Minus one is the reading for a type that has nothing recorded. An unknown name gives the
    // same number further down, so the value alone does not tell the two apart.
    EXPECT_FLOAT_EQ(m.GetValue("cops_damaged"), -1.0f);
    EXPECT_FLOAT_EQ(m.GetBestValue(Attrib::StringToKey("cops_damaged")), -1.0f);
    EXPECT_TRUE(m.GetIsBiggerValueBetter(Attrib::StringToKey("pursuit_length"))) << "a time total";
    EXPECT_FALSE(m.GetIsBiggerValueBetter(Attrib::StringToKey("pursuit_evasion_time"))) << "a time to beat";

    // A name with no type is ignored and reads -1.
    m.TrackValue("no_such_type", 5.0f);
    m.IncValue("no_such_type");
    EXPECT_FLOAT_EQ(m.GetValue("no_such_type"), -1.0f);
    EXPECT_TRUE(Drain().empty());
}

// One row: first and second are tracked in that order, and improves says whether second replaces
// the best. The name becomes the suffix of the generated test, so it must be unique and made of
// letters, digits or underscores.
struct ImproveCase
{
    const char *name;
    const char *type;
    float first, second;
    bool improves;
};

class TrackedValueImproveTest : public RecordsTest, public ::testing::WithParamInterface<ImproveCase>
{
};

TEST_P(TrackedValueImproveTest, TheBestMovesOnlyTheBetterWay)
{
    const ImproveCase &c = GetParam();
    Build();
    GManager &m = Manager();
    m.TrackValue(c.type, c.first);
    // The empty reading of -1 must stay out of the comparison. For a time to beat, 40 is not below
    // -1, so a plain "lower is better" check would refuse the first time.
    EXPECT_EQ(Drain(), (Progress{{c.type, c.first}})) << "the first value always improves";
    m.TrackValue(c.type, c.second);
    EXPECT_EQ(Drain().size(), c.improves ? 1u : 0u);
    EXPECT_FLOAT_EQ(m.GetValue(c.type), c.second) << "the last value is kept either way";
    // Last and best part ways when the second value is worse: an evasion time of 40 and then 50
    // reads 50 as the value but keeps 40 as the best.
    EXPECT_FLOAT_EQ(m.GetBestValue(Attrib::StringToKey(c.type)), c.improves ? c.second : c.first);
}

// Both directions get a better, a worse and an equal second value. Equal counts as no improvement,
// so it posts no progress.
INSTANTIATE_TEST_SUITE_P(Types, TrackedValueImproveTest,
                         ::testing::Values(ImproveCase{"TimeToBeatLower", "pursuit_evasion_time", 40.0f, 30.0f, true},
                                           ImproveCase{"TimeToBeatHigher", "pursuit_evasion_time", 40.0f, 50.0f, false},
                                           ImproveCase{"TimeToBeatSame", "pursuit_evasion_time", 40.0f, 40.0f, false},
                                           ImproveCase{"CounterHigher", "cops_damaged", 40.0f, 50.0f, true},
                                           ImproveCase{"CounterLower", "cops_damaged", 40.0f, 30.0f, false},
                                           ImproveCase{"CounterSame", "cops_damaged", 40.0f, 40.0f, false}),
                         [](const ::testing::TestParamInfo<ImproveCase> &info) { return info.param.name; });

TEST_F(RecordsTest, IncValueCountsFromOne)
{
    Build();
    // Counting has to start from zero and not from the empty reading: adding one to -1 would give
    // 0 here.
    Manager().IncValue("cops_damaged");
    EXPECT_FLOAT_EQ(Manager().GetValue("cops_damaged"), 1.0f);
    Manager().IncValue("cops_damaged");
    EXPECT_FLOAT_EQ(Manager().GetValue("cops_damaged"), 2.0f);
    EXPECT_EQ(Drain(), (Progress{{"cops_damaged", 1.0f}, {"cops_damaged", 2.0f}}));
}

TEST_F(RecordsTest, OnlyARoamingImprovementReachesTheMilestones)
{
    Build();
    Manager().EnableBinMilestones(1);
    GMilestone &damage = Milestone("ms_damage");
    ASSERT_TRUE(damage.GetIsAvailable());

    // In a race the value still becomes the best and is posted, but the milestone must not go to
    // stake.
    Race("2.2.0");
    Manager().TrackValue("cops_damaged", 12.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EReportMilestoneAtStake"), 0);
    EXPECT_EQ(Drain().size(), 1u) << "progress is posted in a race too";
    EXPECT_TRUE(damage.GetIsAvailable());

    Roam();
    // The value has to be above 12, because the race already moved the best there. Tracking 12
    // again would be no improvement and would leave the milestone untouched.
    Manager().TrackValue("cops_damaged", 13.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EReportMilestoneAtStake"), 1);
    EXPECT_TRUE(damage.GetIsDonePendingEscape());

    // Opening bin 3 makes ms_length available too. The 100 that follows is a new best for
    // cops_damaged, which must not touch a milestone that watches another type.
    Manager().EnableBinMilestones(3);
    Manager().TrackValue("cops_damaged", 100.0f);
    EXPECT_TRUE(Milestone("ms_length").GetIsAvailable()) << "a value of another type";
}

TEST_F(RecordsTest, APursuitStartResetsOnlyTheTypesThatAskForIt)
{
    Build();
    Manager().TrackValue("pursuit_length", 50.0f);
    Manager().TrackValue("cops_damaged", 3.0f);
    Manager().NotifyPursuitStarted();
    EXPECT_FLOAT_EQ(Manager().GetValue("pursuit_length"), -1.0f);
    EXPECT_FLOAT_EQ(Manager().GetBestValue(Attrib::StringToKey("pursuit_length")), -1.0f);
    EXPECT_FLOAT_EQ(Manager().GetValue("cops_damaged"), 3.0f);
    // 10 is less than the earlier 50, and for this type bigger is better. It can only become the
    // best because the reset wiped the best along with the last value.
    Manager().TrackValue("pursuit_length", 10.0f);
    EXPECT_FLOAT_EQ(Manager().GetBestValue(Attrib::StringToKey("pursuit_length")), 10.0f)
        << "a shorter pursuit is a new best after the reset";
}

TEST_F(RecordsTest, TablesAreGatheredDepthFirstThroughPlainCollections)
{
    // Pins the hash to literal keys. The comparisons further down hash on both sides, so a changed
    // StringToKey would still agree with itself there.
    EXPECT_EQ(Attrib::StringToKey("milestones"), 0x1D975142u);
    EXPECT_EQ(Attrib::StringToKey("milestone"), 0xA3D34781u);
    EXPECT_EQ(Attrib::StringToKey("speedtraps"), 0x49511906u);
    EXPECT_EQ(Attrib::StringToKey("speedtrap"), 0xB05871D3u);
    Build();
    GManager &m = Manager();
    ASSERT_EQ(m.GetNumMilestones(), 3u);
    // Other cases rely on this order: they take index 1 for ms_evade and index 2 for ms_length.
    EXPECT_EQ(m.GetMilestone(0)->GetChallengeKey(), Attrib::StringToKey("ms_damage"));
    EXPECT_EQ(m.GetMilestone(1)->GetChallengeKey(), Attrib::StringToKey("ms_evade"));
    EXPECT_EQ(m.GetMilestone(2)->GetChallengeKey(), Attrib::StringToKey("ms_length"));
    ASSERT_EQ(m.GetNumSpeedTraps(), 2u);
    EXPECT_EQ(m.GetSpeedTrap(1)->GetSpeedTrapKey(), Attrib::StringToKey("trap_b"));
}

TEST_F(RecordsTest, MilestoneWalksFilterByStateAndBin)
{
    Build();
    GManager &m = Manager();
    // Bin 0 sets no limit on the bin: the same call finds a milestone of bin 3 once that bin is
    // enabled.
    EXPECT_EQ(m.GetFirstMilestone(true, 0), nullptr) << "all locked";
    m.EnableBinMilestones(3);
    GMilestone *evade = m.GetMilestone(1);
    GMilestone *length = m.GetMilestone(2);
    // The states are set by hand, so the walk is checked without playing through a pursuit.
    evade->mState = GMilestone::kState_Awarded;
    EXPECT_EQ(m.GetFirstMilestone(true, 0), length) << "locked and awarded ones are skipped";
    length->mState = GMilestone::kState_DonePendingEscape;
    EXPECT_EQ(m.GetFirstMilestone(true, 0), length) << "one at stake still counts as available";
    EXPECT_EQ(m.GetNextMilestone(length, true, 0), nullptr);
    EXPECT_EQ(m.GetFirstMilestone(false, 3), evade) << "any state within the bin";
    EXPECT_EQ(m.GetNextMilestone(evade, false, 3), length);
    EXPECT_EQ(m.GetFirstMilestone(false, 2), nullptr);
    // A null current milestone ends the walk and does not start it again from the top.
    EXPECT_EQ(m.GetNextMilestone(nullptr, false, 0), nullptr);
}

TEST_F(RecordsTest, AnEvadedPursuitSettlesTheMilestonesAndSavesOnlyInFreeRoam)
{
    Build();
    Manager().EnableBinMilestones(1);
    // In free roam, 11 is enough to put ms_damage at stake. Ending the pursuit with false must
    // then take it back to available, not to locked or awarded.
    Manager().TrackValue("cops_damaged", 11.0f);
    Manager().NotifyPursuitEnded(false);
    EXPECT_TRUE(Milestone("ms_damage").GetIsAvailable()) << "caught: at stake no more";
    EXPECT_EQ(testsupport::CountQueuedEvents("EAutoSave"), 0);

    // This must beat 11: being caught drops the stake but not the best value, so a second 11 would
    // not put the milestone at stake again.
    Manager().TrackValue("cops_damaged", 12.0f);
    Manager().NotifyPursuitEnded(true);
    EXPECT_TRUE(Milestone("ms_damage").GetIsAwarded());
    EXPECT_EQ(testsupport::CountQueuedEvents("EAutoSave"), 1);
    // Clears what the escape queued, so that the last check sees only what the race adds.
    Drain();

    Race("2.1.0");
    Manager().NotifyPursuitEnded(true);
    EXPECT_EQ(testsupport::CountQueuedEvents("EAutoSave"), 0) << "no autosave from a race";
}

TEST_F(RecordsTest, SavedRecordsComeBackByKey)
{
    Build();
    GManager &m = Manager();
    m.TrackValue("cops_damaged", 4.0f);
    m.TrackValue("pursuit_evasion_time", 20.0f);
    // The caller supplies room for all the records, and the return value tells how many were
    // written.
    std::vector<MilestoneTypeInfo> types(m.GetNumMilestoneTypes());
    ASSERT_EQ(m.SaveMilestoneInfo(types.data()), 4u);
    for (size_t i = 1; i < types.size(); ++i)
        EXPECT_LT(types[i - 1].mTypeKey, types[i].mTypeKey) << "ascending key order";
    MilestoneTypeInfo unknown;
    unknown.mTypeKey = Attrib::StringToKey("retired_type");
    unknown.mBestValue = 9.0f;
    types.push_back(unknown);
    for (MilestoneTypeInfo &t : types)
        t.mFlags ^= MilestoneTypeInfo::kFlag_BiggerIsBetter; // the vault's flags win
    // Recorded after the save, so the load has to bring the value back down to 4 even though 8 is
    // the better one.
    m.TrackValue("cops_damaged", 8.0f);
    m.LoadMilestoneInfo(types.data(), static_cast<unsigned int>(types.size()));
    EXPECT_EQ(m.GetNumMilestoneTypes(), 4u) << "the unknown type is ignored";
    EXPECT_FLOAT_EQ(m.GetValue("cops_damaged"), 4.0f);
    EXPECT_FLOAT_EQ(m.GetBestValue(Attrib::StringToKey("pursuit_evasion_time")), 20.0f);
    EXPECT_FALSE(m.GetIsBiggerValueBetter(Attrib::StringToKey("pursuit_evasion_time")));
    // A type that was saved empty must come back empty, not as a zero.
    EXPECT_FLOAT_EQ(m.GetValue("total_infractions"), -1.0f);

    // Milestones and traps saved in another order than the table's.
    std::vector<GMilestone> milestones(m.GetNumMilestones());
    ASSERT_EQ(m.SaveMilestones(milestones.data()), 3u);
    // The array now runs ms_length, ms_evade, ms_damage, so loading by position would award the
    // wrong milestone.
    std::swap(milestones[0], milestones[2]);
    milestones[0].mState = GMilestone::kState_Awarded; // ms_length
    milestones[0].mRecordedValue = 75.0f;
    milestones[1].mChallengeKey = Attrib::StringToKey("gone"); // ms_evade's record, of no milestone now
    milestones[1].mState = GMilestone::kState_Awarded;
    m.LoadMilestones(milestones.data(), static_cast<unsigned int>(milestones.size()));
    EXPECT_TRUE(Milestone("ms_length").GetIsAwarded());
    EXPECT_FLOAT_EQ(Milestone("ms_length").GetRecordedPassValue(), 75.0f);
    EXPECT_TRUE(Milestone("ms_evade").GetIsLocked()) << "a record without a match is skipped";
    // Comparing addresses shows that the load filled the existing entry and did not reorder the
    // table.
    EXPECT_EQ(m.GetMilestone(2), &Milestone("ms_length")) << "the table keeps its order";

    std::vector<GSpeedTrap> traps(m.GetNumSpeedTraps());
    ASSERT_EQ(m.SaveSpeedTraps(traps.data()), 2u);
    std::swap(traps[0], traps[1]);
    traps[0].SetFlag(GSpeedTrap::kFlag_Completed); // trap_b
    m.LoadSpeedTraps(traps.data(), static_cast<unsigned int>(traps.size()));
    EXPECT_TRUE(Trap("trap_b").GetIsCompleted());
    EXPECT_FALSE(Trap("trap_a").GetIsCompleted());

    // Both had been loaded as finished just above, so the resets have something to undo.
    m.ResetMilestones();
    m.ResetSpeedTraps();
    EXPECT_TRUE(Milestone("ms_length").GetIsLocked());
    EXPECT_FALSE(Trap("trap_b").GetIsCompleted());
}
} // namespace
