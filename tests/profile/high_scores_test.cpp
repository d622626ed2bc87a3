// The pursuit records: committing evaded and busted pursuits, the top five, ranks and the
// cost-to-state rows.
#include "profile/high_scores.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "support/profile_fixture.h"
#include "support/pursuit_fake.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace
{
// Feeds canned pursuits to the score database and checks what each commit changes, then checks the
// figures derived from stored values. The early tests each build their own HighScoresDatabase, and
// this fake pursuit supplies its statistics: the four public fields vary per test, while the other
// counts are fixed and reappear as expected numbers. The rank and completion tests instead write
// into player 0's profile in a loaded database, so that calls on the database read the same
// scores. The milestone tests at the end compare formatted text only.
class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    bool IsPerpBusted() const override { return busted; }
    float GetPursuitDuration() const override { return duration; }
    int GetTotalNumCopsInvolved() const override { return cops; }
    int GetNumCopsDamaged() const override { return 2; }
    int GetNumCopsDestroyed() const override { return 1; }
    int GetNumHeliSpawns() const override { return 1; }
    int GetNumRoadblocksDeployed() const override { return 3; }
    int GetNumCopCarsDeployed() const override { return 4; }
    int GetNumPropertyDamaged() const override { return 5; }
    int GetValueOfPropertyDamaged() const override { return 600; }
    int CalcTotalCostToState() const override { return cost; }

    bool busted = false;
    float duration = 30.0f;
    int cops = 6;
    int cost = 9000;
};

TEST(HighScores, ABustedPursuitKeepsOnlyTheCar)
{
    HighScoresDatabase scores;
    Pursuit pursuit;
    pursuit.busted = true;
    // The bounty of 5000 and the 3 infractions must leave no trace, because the pursuit was
    // busted.
    scores.CommitPursuitInfo(&pursuit, 0xABCDu, 5000, 3);
    HighScoresDatabase expected;
    expected.PreviouslyPursuedCarFEKey = 0xABCDu;
    // Comparing the raw bytes of both objects covers every field, so a total or ranking changed by
    // a busted pursuit fails here without being named.
    uint8_t a[sizeof(HighScoresDatabase)], b[sizeof(HighScoresDatabase)];
    memcpy(a, &scores, sizeof(a));
    memcpy(b, &expected, sizeof(b));
    EXPECT_EQ(memcmp(a, b, sizeof(a)), 0);
}

TEST(HighScores, AnEvadedPursuitAddsTotalsBestValuesAndItsEntry)
{
    HighScoresDatabase scores;
    Pursuit pursuit;
    scores.CommitPursuitInfo(&pursuit, 0x11u, 400, 3);
    // Lengths are stored in ticks, 4000 to the second: the fake's 30.0 seconds become 30 * 4000 =
    // 120000.
    EXPECT_EQ(scores.CareerPursuitDetails.Value[PD_PURUSIT_LENGTH], 120000);
    EXPECT_EQ(scores.CareerPursuitDetails.Value[PD_COPS_INVOLVED], 6);
    EXPECT_EQ(scores.CareerPursuitDetails.Value[PD_COST_TO_STATE], 9000);
    // The 4 cars and the 600 below are the fake's fixed return values, copied into the separate
    // cost-to-state totals.
    EXPECT_EQ(scores.CostToStateDetails.mNumCopCarsDeployed, 4);
    EXPECT_EQ(scores.CostToStateDetails.mPropertyDamageValue, 600);
    EXPECT_EQ(scores.BestPursuitRankings[PD_NUM_INFRACTIONS].Value, 3);
    EXPECT_EQ(scores.BestPursuitRankings[PD_BOUNTY].Value, 400);
    const TopEvadedPursuitDetail &top = scores.TopEvadedPursuitScores[0];
    EXPECT_EQ(top.Bounty, 400);
    EXPECT_EQ(top.CarFEKey, 0x11u);
    EXPECT_EQ(top.Length, 120000);
    EXPECT_EQ(top.TotalCostToState, 9000);
    EXPECT_EQ(top.NumInfractions, 3);

    // Equal values keep the first car; only a greater one takes the ranking.
    scores.CommitPursuitInfo(&pursuit, 0x22u, 400, 3);
    EXPECT_EQ(scores.BestPursuitRankings[PD_COPS_INVOLVED].CarFEKey, 0x11u);
    pursuit.cops = 7;
    // Each statistic is ranked on its own, so a pursuit with a bounty of only 10 still takes the
    // cops ranking with its 7 cops.
    scores.CommitPursuitInfo(&pursuit, 0x33u, 10, 3);
    EXPECT_EQ(scores.BestPursuitRankings[PD_COPS_INVOLVED].CarFEKey, 0x33u);
    EXPECT_EQ(scores.BestPursuitRankings[PD_COPS_INVOLVED].Value, 7);
    // Career values add up over all three commits, whichever car holds the best: 6 + 6 + 7 = 19.
    EXPECT_EQ(scores.CareerPursuitDetails.Value[PD_COPS_INVOLVED], 19);
}

TEST(HighScores, TheTopFiveByBountyTakeAnEqualBountyBelow)
{
    HighScoresDatabase scores;
    Pursuit pursuit;
    // Each bounty doubles as the car key, so the keys checked later tell which pursuit an entry
    // came from.
    for (int bounty : {500, 400, 300, 200, 100})
        scores.CommitPursuitInfo(&pursuit, static_cast<uint32_t>(bounty), bounty, 0);
    // Captures the scores by reference, so each call reads the table as it stands after the latest
    // commit.
    const auto bounties = [&scores]()
    {
        std::vector<int> b;
        for (const TopEvadedPursuitDetail &d : scores.TopEvadedPursuitScores)
            b.push_back(d.Bounty);
        return b;
    };
    scores.CommitPursuitInfo(&pursuit, 0xE0u, 100, 0); // equal to the fifth: not inserted
    EXPECT_EQ(bounties(), (std::vector<int>{500, 400, 300, 200, 100}));
    // The bounties alone could not show whether the tied newcomer replaced the old entry; the key
    // 100 shows that the earlier pursuit stayed.
    EXPECT_EQ(scores.TopEvadedPursuitScores[4].CarFEKey, 100u);
    scores.CommitPursuitInfo(&pursuit, 0xE1u, 300, 0); // equal to the third: below it
    // The new 300 goes into the fourth place, 200 moves down to the fifth and 100 drops out.
    EXPECT_EQ(bounties(), (std::vector<int>{500, 400, 300, 300, 200}));
    EXPECT_EQ(scores.TopEvadedPursuitScores[3].CarFEKey, 0xE1u);
    scores.CommitPursuitInfo(&pursuit, 0xE2u, 900, 0); // above the first: first
    EXPECT_EQ(bounties(), (std::vector<int>{900, 500, 400, 300, 300}));
    EXPECT_EQ(scores.TopEvadedPursuitScores[0].CarFEKey, 0xE2u);
    // Entries move down whole: the former first keeps its car key along with its bounty.
    EXPECT_EQ(scores.TopEvadedPursuitScores[1].CarFEKey, 500u);
}

TEST(HighScores, PursuitIDsAreATitleAndFourDigitLetterPairs)
{
    // The global random seed is saved here and put back after the call, so numbers drawn while
    // making the ID do not shift the sequence for later tests.
    unsigned int seed = bDefaultSeed;
    TopEvadedPursuitDetail detail;
    // Filling the buffer with no terminator means the length check passes only if the call writes
    // its own.
    memset(detail.PursuitName, 'x', sizeof(detail.PursuitName));
    detail.GeneratePursuitID();
    bDefaultSeed = seed;
    const char *id = detail.PursuitName;
    // Two title characters, the dash and four pairs make 2 + 1 + 8 = 11. The check is fatal
    // because the loop indexes up to id[10].
    ASSERT_EQ(strlen(id), 11u);
    EXPECT_EQ(id[2], '-');
    for (int i = 0; i < 4; ++i)
    {
        // The cast matters because isdigit and isupper are undefined for negative char values
        // other than EOF.
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(id[3 + 2 * i]))) << id;
        EXPECT_TRUE(isupper(static_cast<unsigned char>(id[4 + 2 * i]))) << id;
    }
}

TEST(HighScores, CostToStateRows)
{
    HighScoresDatabase scores;
    scores.CareerPursuitDetails.Value[PD_HELICOPTERS_INVOLVED] = 2;
    scores.CareerPursuitDetails.Value[PD_COPS_DESTROYED] = 3;
    scores.CostToStateDetails.mNumSupportVehiclesDeployed = 4;
    scores.CostToStateDetails.mNumHeliSpikeStripsDeployed = 5;
    scores.CostToStateDetails.mNumPropertiesDamaged = 6;
    scores.CostToStateDetails.mPropertyDamageValue = 777;
    // Most rows are count times a unit cost, such as 2 helicopters * 2000 = 4000 or 5 spike strips
    // * 225 = 1125. Property damage is the exception: its cost is the stored value 777, not
    // multiplied by the 6 properties.
    struct Case
    {
        int item, count;
        uint32_t cost;
    } cases[] = {{RAP_CTS_HELI_SPAWN, 2, 4000},
                 {RAP_CTS_SUPPORT_VEHICLE_DEPLOYED, 4, 1800},
                 {RAP_CTS_COP_DESTROYED, 3, 15000},
                 {RAP_CTS_HELI_SPIKE_STRIP_DEPLOYED, 5, 1125},
                 {RAP_CTS_PROPERTY_DAMAGE, 6, 777}};
    for (const Case &c : cases)
    {
        // The starting values match no expected row, so an output left unwritten fails the check.
        int count = -1;
        uint32_t cost = 1;
        scores.GetCareerCST(c.item, count, cost);
        EXPECT_EQ(count, c.count) << c.item;
        EXPECT_EQ(cost, c.cost) << c.item;
    }
    int count = -1;
    uint32_t cost = 1;
    // Item 10 has no row here and leaves both outputs as they were, so a caller must set them
    // beforehand.
    scores.GetCareerCST(10, count, cost);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(cost, 1u);
}

class PursuitRankTest : public ::testing::Test
{
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test reaches into a profile
    // that did not load.
    void SetUp() override { ASSERT_TRUE(mProfile.IsLoaded()); }
    // Returns a reference into the live profile; writes through it are what the rank and
    // completion calls then read.
    HighScoresDatabase &Scores() { return mProfile.Db().GetUserProfile(0)->HighScores; }
    testsupport::ProfileDatabase mProfile;
};

// Thresholds run 200 down to 60 in steps of 10.
TEST_F(PursuitRankTest, FifteenThresholdsRankAndOtherCountsNever)
{
    // The rank is the position of the first threshold the value reaches. 199 misses 200 but
    // reaches 190, giving rank 2; 60 just reaches the fifteenth; 59 reaches none and gets 16, the
    // unranked result. The last three types get 16 even at 500.
    struct Case
    {
        int type;
        int value;
        int rank;
    } cases[] = {{PD_COPS_INVOLVED, 200, 1},   {PD_COPS_INVOLVED, 199, 2},      {PD_COPS_INVOLVED, 250, 1},
                 {PD_COPS_INVOLVED, 60, 15},   {PD_COPS_INVOLVED, 59, 16},      {PD_COPS_DAMAGED, 500, 16},
                 {PD_COPS_DESTROYED, 500, 16}, {PD_SPIKESTRIPS_DODGED, 500, 16}};
    for (const Case &c : cases)
    {
        Scores().CareerPursuitDetails.Value[c.type] = c.value;
        EXPECT_EQ(Scores().CalcPursuitRank(c.type, true), c.rank) << c.type << " " << c.value;
    }
    // A single pursuit's length ranks in ticks against thresholds in seconds.
    Scores().BestPursuitRankings[PD_PURUSIT_LENGTH].Value = 190 * 4000;
    // False ranks the best single pursuit, true the career total. 190 * 4000 ticks is 190 seconds,
    // which reaches the second threshold.
    EXPECT_EQ(Scores().CalcPursuitRank(PD_PURUSIT_LENGTH, false), 2);
    EXPECT_EQ(Scores().CalcPursuitRank(PD_PURUSIT_LENGTH, true), 16) << "no career length thresholds";
}

// The career's infractions are the stable's, served and unserved.
TEST_F(PursuitRankTest, CareerInfractionsCountServedAndUnserved)
{
    FEPlayerCarDB &stable = mProfile.Db().GetUserProfile(0)->PlayersCarStable;
    FECarRecord *car = stable.CreateNewCareerCar(mProfile.Db().GetDefaultCar());
    ASSERT_NE(car, nullptr);
    FECareerRecord *record = stable.GetCareerRecordByHandle(car->CareerHandle);
    record->CommitPursuitCarData(kFEInfraction_Speeding | kFEInfraction_Racing, 0, false);
    // Serving comes between the two commits so that Racing stands once as served and once as
    // unserved: 2 served + 1 unserved = 3.
    record->ServeAllIncractions();
    record->CommitPursuitCarData(kFEInfraction_Racing, 0, false);
    // Read through GetValue, since nothing in this test writes the Value array.
    EXPECT_EQ(Scores().CareerPursuitDetails.GetValue(PD_NUM_INFRACTIONS), 3);
}

TEST_F(PursuitRankTest, CompletionCountsRapSheetPoints)
{
    // Rank 1 in one statistic is 14 of 140 points; no races and no challenges count nothing.
    Scores().CareerPursuitDetails.Value[PD_COPS_INVOLVED] = 200;
    GameCompletionStats stats = mProfile.Db().GetGameCompletionStats();
    // 14 of 140 points is 10 percent.
    EXPECT_EQ(stats.m_nRapSheetRankings, 10);
    EXPECT_EQ(stats.m_nChallenge, 0);
    EXPECT_EQ(stats.m_nCareer, 0);
    EXPECT_EQ(stats.m_nOverall, 1);
    // 60 reaches only the last threshold, rank 15, which earns no points although it is still a
    // rank.
    Scores().CareerPursuitDetails.Value[PD_COPS_INVOLVED] = 60;
    EXPECT_EQ(mProfile.Db().GetGameCompletionStats().m_nRapSheetRankings, 0);
}
} // namespace

namespace
{
// Hashes the milestone's type name, as the formatter takes the key and not the string, and copies
// the result out of the local buffer.
std::string MilestoneText(const char *type, float current, float goal, bool progress)
{
    char text[64];
    cFrontendDatabase::SetMilestoneDescriptionString(text, static_cast<int>(sizeof(text)), Attrib::StringHash32(type),
                                                     current, goal, progress);
    return text;
}

// Builds the expected times with the game's own timer formatting, so the tests below check which
// times appear and in what order, not how a time is written.
std::string TimeText(float seconds)
{
    char text[32];
    Timer().SetTime(seconds).PrintToString(text, 0);
    return text;
}

TEST(MilestoneText, CountsAndTimesWithAndWithoutProgress)
{
    EXPECT_EQ(MilestoneText("cops_damaged", 7.0f, 10.0f, true), "7/10");
    EXPECT_EQ(MilestoneText("cops_damaged", 12.0f, 10.0f, true), "10/10") << "progress stops at the goal";
    EXPECT_EQ(MilestoneText("cops_damaged", 12.0f, 10.0f, false), "10");
    EXPECT_EQ(MilestoneText("pursuit_length", 65.0f, 120.0f, true), TimeText(65.0f) + "/" + TimeText(120.0f));
    // Without progress the current 65 seconds are ignored and only the goal is printed.
    EXPECT_EQ(MilestoneText("pursuit_length", 65.0f, 120.0f, false), TimeText(120.0f));
    // Without a pursuit the evasion time still to go is the whole goal.
    EXPECT_EQ(MilestoneText("pursuit_evasion_time", 0.0f, 30.0f, true), TimeText(30.0f) + "/" + TimeText(30.0f));
    // Guards the comparisons above: if every time printed alike, they would pass whichever time
    // was chosen.
    EXPECT_NE(TimeText(65.0f), TimeText(120.0f));
}
} // namespace
