/*
 * Checks the race glue, which sets how hard an AI racer pulls from its distance to the players,
 * and the adaptive bonus that a career race leaves in the save. The list tests call ParseArray
 * directly. GlueTest builds a pack of races, makes a GRaceStatus over one of them with Status and
 * asks ComputeCatchUpSkill for output and skill, mostly through Glue. AdaptiveTest adds racers in
 * fixed slots with Run, sets their progress by hand and calls UpdateAdaptiveDifficulty with a
 * reason. Both share the profile in mDatabase, which the global FEDatabase points to during a
 * test.
 */
#include "gameplay/g_race_glue.h"

#include "attrib/attrib_key.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gcharacter.h"
#include "gameplay/race_database_entry.h"
#include "main/average.h"
#include "profile/fe_database_entry.h"
#include "support/ai_fixture.h"
#include "support/race_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace g_race_glue_test
{
using testsupport::AttribValue;
using testsupport::RaceDesc;

// ---- Number lists ----

struct ParseCase
{
    // Becomes the suffix of the generated test's name, so it has to be unique within the table and
    // made of letters, digits or underscores.
    const char *name;
    const char *text;
    std::vector<float> values;
};

// Runs one body over the table of texts below, each with the numbers it should yield.
class ParseArrayTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseArrayTest, ReadsTheNumbersOfTheText)
{
    const ParseCase &c = GetParam();
    // One slot more than the capacity passed on, starting at zero: a write past the end would show
    // there without touching foreign memory.
    float out[GRaceStatus::kMaxCatchUpEntries + 1] = {};
    const int n = GRaceStatus::ParseArray(c.text, out, GRaceStatus::kMaxCatchUpEntries);
    // Fatal on purpose: the loop below indexes c.values by n, which would run past its end if the
    // counts differed.
    ASSERT_EQ(n, static_cast<int>(c.values.size()));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(out[i], c.values[i], 1e-5f) << "value " << i;
    EXPECT_EQ(out[GRaceStatus::kMaxCatchUpEntries], 0.0f) << "nothing past the capacity";
}

// A lone value is doubled so that there are two points to blend between, while a text without
// digits and a null pointer both give a count of 0. In "1-2" the digits run 1, 0, 2 and make 102;
// in "1.2.3" the second point is skipped, which leaves 1.23.
const ParseCase kParseCases[] = {
    {"Three", "0.2 0.4 0.6", {0.2f, 0.4f, 0.6f}},
    {"OneIsDoubled", "0.5", {0.5f, 0.5f}},
    {"None", " , ", {}},
    {"Null", nullptr, {}},
    {"SeparatorsAnywhere", ",1000;-250  x12.5", {1000.0f, -250.0f, 12.5f}},
    // A later "-" is a zero digit and a later "." counts for nothing.
    {"OddTokens", "1-2 1.2.3 -.5", {102.0f, 1.23f, -0.5f}},
};
INSTANTIATE_TEST_SUITE_P(Lists, ParseArrayTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase> &info) { return info.param.name; });

// The first and last values survive resampling and the points between are blended. Point 1 lies at
// 1.9, between 19 and 38: 19 + 0.9 x 19 = 36.1. Point 10 lies at 19 and gives 361, the last value.
TEST(ParseArray, MoreValuesThanRoomAreResampledOntoTheCapacity)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += std::to_string(i * 19) + " "; // 0, 19, .., 361: value 19 i at i
    float out[GRaceStatus::kMaxCatchUpEntries] = {};
    ASSERT_EQ(GRaceStatus::ParseArray(text.c_str(), out, GRaceStatus::kMaxCatchUpEntries), 11);
    // Point i of 11 lies at 19 i / 10 of the 20 values: 36.1 i.
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(out[i], 36.1f * static_cast<float>(i), 1e-3f) << "point " << i;
}

TEST(AdaptiveBonusSave, IsTheBonusTimes32767Truncated)
{
    // 0.5 x 32767 is 16383.5, cut to 16383. A bonus of 3 is held to 1 before scaling, so it cannot
    // overflow the 16-bit save.
    EXPECT_EQ(GRaceGlue::SaveAdaptiveBonus(0.5f), 16383);
    EXPECT_EQ(GRaceGlue::SaveAdaptiveBonus(-1.0f), -32767);
    EXPECT_EQ(GRaceGlue::SaveAdaptiveBonus(3.0f), 32767);
    EXPECT_NEAR(GRaceGlue::LoadAdaptiveBonus(16383), 0.5f, 1e-4f);
    // -32768 / 32767 lies just below -1, so loading has to clamp as well.
    EXPECT_EQ(GRaceGlue::LoadAdaptiveBonus(-32768), -1.0f);
}

// ---- The glue ----

// A gameplay pack with races and the race status over one of them; the glue error record holds
// what the test records.
class GlueTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // Points the global at the fixture's own database, so a test can plant a saved bonus and
        // read back what was stored.
        FEDatabase = &mDatabase;
    }
    void TearDown() override
    {
        // The status goes while the database is still reachable; the global is then cleared so
        // that it does not outlive mDatabase.
        mStatus.reset();
        FEDatabase = nullptr;
        GameplayTest::TearDown();
    }

    static RaceDesc Race(const char *name, const char *eventID, int difficulty, bool catchUp)
    {
        // The remaining fields keep RaceDesc's defaults; tests that need a boss, a parent or a
        // type set it on the returned copy.
        RaceDesc race(name, eventID);
        race.difficulty = difficulty;
        race.catchUp = catchUp;
        return race;
    }
    // Races under "race_own" use their own glue tables: strength 1, spread 300 (or 50), no gains
    // but a derivative gain of 0.005 for "race_deriv".
    void Build(std::vector<RaceDesc> races)
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        // The templates form a chain: race_narrow and race_deriv inherit from race_own and replace
        // one field each, so a difference in their results comes from that field. The strength "1"
        // is a list of one value, which relies on the doubling in ParseArray.
        pack.Template("race_own", "race")
            .Set("CatchUpOverride", 1)
            .Set("CatchUpSkill", AttribValue::String("1"))
            .Set("CatchUpSpread", AttribValue::String("300 300"))
            .Set("CatchUpIntegral", 0.0f)
            .Set("CatchUpDerivative", 0.0f);
        pack.Template("race_narrow", "race_own").Set("CatchUpSpread", AttribValue::String("50"));
        pack.Template("race_deriv", "race_own").Set("CatchUpDerivative", 0.005f);
        // One bin holds the test's races, and it must be in the pack before PutPack and StartUp,
        // since Status looks the races up in the database by event ID.
        testsupport::RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = std::move(races);
        testsupport::AddRaceBin(pack, bin);
        PutPack(pack);
        StartUp();
    }
    GRaceStatus &Status(const char *eventID, GRace::Context context)
    {
        // The old status is dropped before the new one is constructed, so two never exist at once.
        mStatus.reset();
        GRaceParameters *race = eventID ? GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)) : nullptr;
        // A null event ID asks for a status without a race. An ID that is not found is reported
        // here, but the test goes on with a null race.
        EXPECT_TRUE(eventID == nullptr || race != nullptr) << eventID;
        mStatus = std::make_unique<GRaceStatus>(race);
        // The context is set before the tables are built, so MakeCatchUpData works on a status
        // that already knows what kind of race it serves.
        mStatus->SetRaceContext(context);
        mStatus->MakeCatchUpData();
        return *mStatus;
    }
    // Output and skill of a racer at pct percent with the players error metres ahead.
    bool Glue(float pct, float error, float &output, float &skill, bool emulated = false)
    {
        mRacer.SetPctRaceComplete(pct);
        // The quick-race expectations below are the proportional part alone, 2 x error / spread,
        // so a sample recorded this way is expected to add no integral or derivative share. Tests
        // of those shares record into a PidError of their own.
        mError.Record(error, 1.0f, true, true);
        return mStatus->ComputeCatchUpSkill(&mRacer, &mError, &output, &skill, emulated);
    }

    cFrontendDatabase mDatabase;
    std::unique_ptr<GRaceStatus> mStatus;
    GRacerInfo mRacer;
    PidError mError{4, 4};
};

// One difficulty with the spread and strength expected at 75 percent of the race.
struct QuickCase
{
    const char *name;
    int difficulty; // DifficultyLevel: below 34 easy, below 67 medium, else hard
    float spread;   // m, the tables at 75 percent blended by the difficulty's glue
    float strength;
};

// Takes the pack and status helpers from GlueTest and adds the table of difficulties.
class QuickRaceGlueTest : public GlueTest, public ::testing::WithParamInterface<QuickCase>
{
};

TEST_P(QuickRaceGlueTest, BlendsTheLowAndHighTablesByTheDifficulty)
{
    const QuickCase &c = GetParam();
    Build({Race("race_a", "1.1.0", c.difficulty, true)});
    Status("1.1.0", GRace::kRaceContext_QuickRace);
    float output = 0.0f, skill = 0.0f;
    ASSERT_TRUE(Glue(75.0f, 50.0f, output, skill));
    // An error of half the spread gives the full output of 1. For the easy case 2 x 50 / 600 is
    // about 0.167, and the skill is half of that.
    const float expected = 2.0f * 50.0f / c.spread;
    EXPECT_FLOAT_EQ(output, expected);
    EXPECT_FLOAT_EQ(skill, c.strength * expected);
}

// The spread runs from 600 m down to 150 m and the strength from 0.5 up to 0.75. Medium sits
// halfway: 600 - 0.5 x 450 = 375 and 0.5 + 0.5 x 0.25 = 0.625.
const QuickCase kQuickCases[] = {
    {"Easy", 10, 600.0f, 0.5f},
    {"Medium", 50, 375.0f, 0.625f},
    {"Hard", 90, 150.0f, 0.75f},
};
INSTANTIATE_TEST_SUITE_P(Difficulties, QuickRaceGlueTest, ::testing::ValuesIn(kQuickCases),
                         [](const ::testing::TestParamInfo<QuickCase> &info) { return info.param.name; });

TEST_F(GlueTest, WithoutTheRacesOwnTablesTheTableGainsWeighTheIntegralAndDerivative)
{
    Build({Race("race_a", "1.1.0", 90, true)});
    Status("1.1.0", GRace::kRaceContext_QuickRace);
    // The error grew from 0 to 6 m in a second: a derivative of 6 and an integral of the window.
    PidError growing(4, 1);
    // Two samples a second apart are needed for a derivative; the asserts that follow confirm the
    // recorder's state before the glue is judged by it.
    growing.Record(0.0f, 1.0f, false, false);
    growing.Record(6.0f, 1.0f, false, false);
    ASSERT_FLOAT_EQ(growing.GetErrorDerivative(), 6.0f);
    const float integral = growing.GetErrorIntegral();
    // With an integral of zero the last check would hold even if the integral gain were ignored.
    ASSERT_GT(integral, 0.0f);
    mRacer.SetPctRaceComplete(75.0f);
    float output = 0.0f, skill = 0.0f;
    ASSERT_TRUE(mStatus->ComputeCatchUpSkill(&mRacer, &growing, &output, &skill, false));
    // Hard: spread 150 m at 75 percent; gains 0.00005 (integral) and 0.01 (derivative).
    EXPECT_FLOAT_EQ(output, 2.0f * 6.0f / 150.0f + integral * 0.00005f + 6.0f * 0.01f);
}

TEST_F(GlueTest, NoCatchUpWithoutTheRacesSwitchOnlineOrWithoutARaceInQuickRace)
{
    Build({Race("race_a", "1.1.0", 90, false), Race("race_b", "1.2.0", 90, true)});
    // Values that no refusal should touch: they are checked after three refused calls, so a write
    // by one of them would show.
    float output = 0.5f, skill = 0.5f;
    Status("1.1.0", GRace::kRaceContext_QuickRace);
    EXPECT_FALSE(Glue(50.0f, 100.0f, output, skill));
    Status(nullptr, GRace::kRaceContext_QuickRace);
    EXPECT_FALSE(Glue(50.0f, 100.0f, output, skill));
    Status("1.2.0", GRace::kRaceContext_Online);
    EXPECT_FALSE(Glue(50.0f, 100.0f, output, skill));
    EXPECT_EQ(output, 0.5f);
    EXPECT_EQ(skill, 0.5f);

    // A car in simple physics always gets the full glue: the high tables, even online.
    ASSERT_TRUE(Glue(75.0f, 50.0f, output, skill, true));
    // The same online status that refused a moment ago now answers: 100 / 150 is about 0.667, and
    // the skill is three quarters of it, 0.5.
    EXPECT_FLOAT_EQ(output, 100.0f / 150.0f);
    EXPECT_FLOAT_EQ(skill, 0.75f * 100.0f / 150.0f);
}

TEST_F(GlueTest, TheCareerPullsByItsBonusAndHarderInABossRace)
{
    // The catch-up switch is off in both races, yet the career calls below return glue: the switch
    // matters to quick races only.
    RaceDesc boss = Race("race_b", "1.2.0", 10, false);
    boss.boss = true;
    Build({Race("race_a", "1.1.0", 10, false), boss});
    float output = 0.0f, skill = 0.0f;

    // Bonus 0: g = 0.5 whatever the difficulty.
    Status("1.1.0", GRace::kRaceContext_Career);
    ASSERT_TRUE(Glue(75.0f, 50.0f, output, skill));
    EXPECT_FLOAT_EQ(output, 100.0f / 375.0f);
    EXPECT_FLOAT_EQ(skill, 0.625f * 100.0f / 375.0f);

    // A boss race: g = 0.75, and the output is the full 1.
    Status("1.2.0", GRace::kRaceContext_Career);
    ASSERT_TRUE(Glue(75.0f, 50.0f, output, skill));
    // 600 - 0.75 x 450 = 262.5 m. The skill still uses the proportional output of about 0.381 at
    // strength 0.6875; only the reported output is raised to 1.
    const float spread = 600.0f + (150.0f - 600.0f) * 0.75f;
    EXPECT_FLOAT_EQ(output, 1.0f);
    EXPECT_FLOAT_EQ(skill, (0.5f + 0.25f * 0.75f) * 100.0f / spread);

    // The bonus from the career save: -1 gives the low tables.
    mDatabase.CurrentUserProfiles[0].TheCareerSettings.AdaptiveDifficulty = -32767;
    Status("1.1.0", GRace::kRaceContext_Career);
    EXPECT_FLOAT_EQ(mStatus->GetAdaptiveDifficutly(), -1.0f);
    ASSERT_TRUE(Glue(75.0f, 50.0f, output, skill));
    EXPECT_FLOAT_EQ(output, 100.0f / 600.0f);
    mStatus->SetRaceContext(GRace::kRaceContext_QuickRace);
    EXPECT_EQ(mStatus->GetAdaptiveDifficutly(), 0.0f) << "the bonus is the career's only";
}

TEST_F(GlueTest, ARaceWithItsOwnTablesUsesThemAndItsGains)
{
    // Difficulty 10 would mean weak glue in the shared tables, so the strength of 1 seen below has
    // to come from the race's own.
    RaceDesc own = Race("race_o", "2.1.0", 10, false);
    own.parent = "race_own";
    RaceDesc narrow = Race("race_n", "2.2.0", 10, false);
    narrow.parent = "race_narrow";
    RaceDesc deriv = Race("race_d", "2.3.0", 10, false);
    deriv.parent = "race_deriv";
    Build({own, narrow, deriv});
    float output = 0.0f, skill = 0.0f;

    Status("2.1.0", GRace::kRaceContext_Career);
    EXPECT_EQ(mStatus->nCatchUpSkillEntries, 2) << "one value is doubled";
    ASSERT_TRUE(Glue(40.0f, 60.0f, output, skill));
    EXPECT_FLOAT_EQ(output, 0.4f) << "2 x 60 / 300";
    EXPECT_FLOAT_EQ(skill, 0.4f);

    Status("2.2.0", GRace::kRaceContext_Career);
    ASSERT_TRUE(Glue(40.0f, 150.0f, output, skill));
    EXPECT_FLOAT_EQ(output, 1.0f) << "2 x 150 / max(100, 50) = 3, clamped";
    // This error proves the lower limit of 100 m on the spread: with 50 m the result would be 1.2,
    // clamped to 1. The 150 m case above clamps either way.
    ASSERT_TRUE(Glue(40.0f, 30.0f, output, skill));
    EXPECT_FLOAT_EQ(output, 0.6f) << "2 x 30 / max(100, 50), within the clamp";

    // The error grew by 60 m in the second: the race's derivative gain adds 60 x 0.005.
    Status("2.3.0", GRace::kRaceContext_Career);
    PidError growing(4, 1);
    growing.Record(0.0f, 1.0f, false, true);
    growing.Record(60.0f, 1.0f, false, true);
    ASSERT_FLOAT_EQ(growing.GetErrorDerivative(), 60.0f);
    mRacer.SetPctRaceComplete(40.0f);
    ASSERT_TRUE(mStatus->ComputeCatchUpSkill(&mRacer, &growing, &output, &skill, false));
    // The proportional part is 2 x 60 / 300 = 0.4 and the derivative adds 0.3, so the sum of 0.7
    // stays below the clamp.
    EXPECT_FLOAT_EQ(output, 0.4f + 60.0f * 0.005f);

    // Without a race the defaults: strength 0.2, spread 1000.
    Status(nullptr, GRace::kRaceContext_Career);
    EXPECT_EQ(mStatus->fCatchUpIntegral, GRaceGlue::kDefaultIntegralGain);
    // The second entry is checked because a default, like a single listed value, has to fill two
    // points.
    EXPECT_EQ(mStatus->aCatchUpSpreadData[1], 1000.0f);
}

// ---- The adaptive bonus ----

class PlayerCar : public aitest::TestCar
{
  public:
    // Lets the car enter the race as the human racer through AddSimablePlayer.
    bool IsPlayer() const override { return true; }
};

// Drives UpdateAdaptiveDifficulty from racer states set by hand, with no simulation. A test sets
// mStartBonus before Run if it needs one, then progress and flags, then calls with a reason.
class AdaptiveTest : public GlueTest
{
  protected:
    // A career race of the type with a human racer (slot 0) and two AI racers (slots 1, 2).
    void Run(const char *type, float length, int laps = 1)
    {
        RaceDesc race("race_a", "1.1.0");
        race.type = type;
        race.numLaps = laps;
        Build({race});
        Status("1.1.0", GRace::kRaceContext_Career);
        mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
        // Set directly, so that percentages turn into round distances: at 5000 m, 90 percent
        // leaves 500 m.
        mStatus->fRaceLength = length;
        // Replaces the bonus taken from the save, so it has to come after Status.
        mStatus->fCatchUpAdaptiveBonus = mStartBonus;
        // The order of adding decides the slots that Human() and Ai() read. A failed assert here
        // only leaves Run, not the test that called it.
        ASSERT_NE(mStatus->AddSimablePlayer(&mPlayer), nullptr);
        ASSERT_NE(mStatus->AddRacer(&mAce), nullptr);
        ASSERT_NE(mStatus->AddRacer(&mBob), nullptr);
    }
    GRacerInfo &Human() { return *mStatus->GetRacerInfo(0u); }
    GRacerInfo &Ai(unsigned int i) { return *mStatus->GetRacerInfo(1u + i); }
    static void Finish(GRacerInfo &racer, int ranking)
    {
        // The three fields belong together: a finisher has a rank and no distance left.
        racer.mFinishedRacing = true;
        racer.mRanking = ranking;
        racer.mPctRaceComplete = 100.0f;
    }
    float Bonus() const { return mStatus->fCatchUpAdaptiveBonus; }
    // Reads the profile and not the status, so it shows whether an update was really stored.
    int16_t Saved() const { return mDatabase.CurrentUserProfiles[0].TheCareerSettings.AdaptiveDifficulty; }

    float mStartBonus = 0.0f;
    PlayerCar mPlayer;
    GCharacter mAce{Attrib::StringToKey("ace")};
    GCharacter mBob{Attrib::StringToKey("bob")};
};

TEST_F(AdaptiveTest, AWinFarAheadRaisesTheBonusOnceAndSavesIt)
{
    Run("p2p", 5000.0f);
    Finish(Human(), 1);
    Ai(0).mPctRaceComplete = 90.0f; // 500 m left
    Ai(1).mPctRaceComplete = 60.0f;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerFinished, nullptr);
    // The nearer rival decides: Ace's 500 m left give the step, while Bob's 2000 m play no part.
    // 0.4 x 300 / 550 is about 0.218, saved as 7149.
    const float expected = 0.4f * 300.0f / 550.0f;
    EXPECT_NEAR(Bonus(), expected, 1e-6f);
    EXPECT_TRUE(mStatus->mCaluclatedAdaptiveGain);
    EXPECT_EQ(Saved(), GRaceGlue::SaveAdaptiveBonus(expected));

    // Another reason arrives after the race was already counted; the flag checked above keeps the
    // bonus from being raised twice.
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    EXPECT_NEAR(Bonus(), expected, 1e-6f) << "once per race";
}

TEST_F(AdaptiveTest, AnAIWinLowersTheBonusByHowFarThePlayerWasLeft)
{
    Run("circuit", 2000.0f);
    Finish(Ai(0), 1);
    Human().mPctRaceComplete = 50.0f; // 1000 m left: t = 1
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    EXPECT_NEAR(Bonus(), -0.2f, 1e-6f);
}

TEST_F(AdaptiveTest, ABustedPlayerLeavesTheBonusForALaterReason)
{
    Run("p2p", 2000.0f);
    Finish(Ai(0), 1);
    Human().mPctRaceComplete = 50.0f;
    Human().mBusted = true;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    // A busted player ends the update early: neither the bonus, the flag nor the save moves. With
    // the flag still clear, the same reason counts once mBusted is taken back.
    EXPECT_EQ(Bonus(), 0.0f);
    EXPECT_FALSE(mStatus->mCaluclatedAdaptiveGain);
    EXPECT_EQ(Saved(), 0);

    Human().mBusted = false;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    EXPECT_NEAR(Bonus(), -0.2f, 1e-6f);
}

TEST_F(AdaptiveTest, TheBonusStaysWithinPlusMinusOne)
{
    mStartBonus = 0.9f;
    Run("p2p", 10000.0f);
    Finish(Human(), 1);
    Ai(0).mPctRaceComplete = 10.0f; // 9 km left: the full 0.4
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerFinished, nullptr);
    // 0.9 + 0.4 would be 1.3; the clamp comes before saving, so the stored value is the 16-bit
    // maximum.
    EXPECT_EQ(Bonus(), 1.0f);
    EXPECT_EQ(Saved(), 32767);
}

TEST_F(AdaptiveTest, ALostCarCountsOnlyForThePlayersOwnCar)
{
    Run("p2p", 1000.0f);
    Human().mPctRaceComplete = 40.0f;
    Ai(0).mPctRaceComplete = 70.0f; // 300 m ahead: t = 1
    aitest::TestCar other;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromEngineBlown, &other);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromVehicleDestroyed, nullptr);
    // An ignored car must not use up the race's single update, or the player's own loss below
    // would no longer count.
    EXPECT_FALSE(mStatus->mCaluclatedAdaptiveGain);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromVehicleDestroyed, &mPlayer);
    // The full step of 0.4 is scaled by the 40 percent of the race the player had driven, which
    // gives -0.16.
    EXPECT_NEAR(Bonus(), -0.4f * 0.4f, 1e-6f);
}

TEST_F(AdaptiveTest, ARestartLeavesOutRetiredRacers)
{
    Run("p2p", 1000.0f);
    Human().mPctRaceComplete = 40.0f;
    Ai(0).mPctRaceComplete = 70.0f;
    Ai(0).mEngineBlown = true;
    Ai(1).mPctRaceComplete = 55.0f; // 150 m ahead: t = 0.5
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRestart, nullptr);
    // Were the blown Ace counted, his lead of 300 m would give t = 1 and -0.16. With Bob the step
    // is 0.4 x 0.5 x 0.4 = 0.08.
    EXPECT_NEAR(Bonus(), -0.4f * 0.5f * 0.4f, 1e-6f);
}

TEST_F(AdaptiveTest, AKnockedOutPlayerIsMeasuredWithinTheLap)
{
    Run("knockout", 2000.0f, 2);
    // Two laps over 2000 m make a lap of 1000 m, and whole laps are left out of the distance.
    Human().mPctRaceComplete = 30.0f; // 1400 m left, 400 m of them in this lap: t = 1
    Human().mKnockedOut = true;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerKOed, nullptr);
    EXPECT_NEAR(Bonus(), -0.4f * 0.3f, 1e-6f);

    // 1150 m left, 150 m of them in this lap: t = 0.5.
    mStatus->mCaluclatedAdaptiveGain = false;
    // The flag and the bonus are both put back, so the second result starts from zero and is not
    // refused as a repeat.
    mStatus->fCatchUpAdaptiveBonus = 0.0f;
    Human().mPctRaceComplete = 42.5f;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerKOed, nullptr);
    // Measured over the whole race, 1150 m would give t = 1. Within the lap the step is (0.1 +
    // 0.15) x 0.425, about 0.106.
    EXPECT_NEAR(Bonus(), (-0.1f - 0.3f * 0.5f) * 0.425f, 1e-6f);
}

TEST_F(AdaptiveTest, ASpeedTrapRaceComparesPointsOnceEveryoneFinished)
{
    Run("speedtrap", 1000.0f);
    Human().mPointTotal = 110.0f;
    Ai(0).mPointTotal = 100.0f;
    Ai(1).mPointTotal = 50.0f;
    Finish(Human(), 1);
    Finish(Ai(0), 2);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerFinished, nullptr);
    // Points can still change the order while a racer is driving, so the update waits and leaves
    // the flag clear for the next finisher.
    EXPECT_FALSE(mStatus->mCaluclatedAdaptiveGain) << "a racer is still out there";
    Finish(Ai(1), 3);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerFinished, nullptr);
    // The lead over the best rival, 110 against 100, is taken as a share of the higher score:
    // about 0.091. The step is then 0.2 x 0.041 / 0.15, about 0.055.
    const float r = 10.0f / 110.0f;
    EXPECT_NEAR(Bonus(), 0.2f * (r - 0.05f) / 0.15f, 1e-6f);

    // Beaten on points by a tenth: half the full step down.
    mStatus->mCaluclatedAdaptiveGain = false;
    mStatus->fCatchUpAdaptiveBonus = 0.0f;
    // Only the points change; the player's rank is still 1, so the drop below shows that points
    // and not ranks decide. 10 of 100 is the tenth.
    Human().mPointTotal = 90.0f;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRacerFinished, nullptr);
    EXPECT_NEAR(Bonus(), -0.2f * 0.5f, 1e-6f);
}

TEST_F(AdaptiveTest, NothingMovesOutsideARacingCareerRaceWithALength)
{
    Run("p2p", 2000.0f);
    Finish(Ai(0), 1);
    Human().mPctRaceComplete = 50.0f;
    // The conditions are broken one at a time, and each is restored before the next, so no refusal
    // can hide behind another.
    mStatus->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
    mStatus->SetRaceContext(GRace::kRaceContext_QuickRace);
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    mStatus->SetRaceContext(GRace::kRaceContext_Career);
    // Without a length the percentages cannot be turned into metres.
    mStatus->fRaceLength = 0.0f;
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    EXPECT_EQ(Bonus(), 0.0f);
    mStatus->fRaceLength = 2000.0f;
    // The same setup with nothing broken moves the bonus, which shows that the three refusals came
    // from the conditions and did not use up the race's one update.
    mStatus->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromFinalizeRace, nullptr);
    EXPECT_NEAR(Bonus(), -0.2f, 1e-6f);
}
} // namespace g_race_glue_test
