/*
 * Tests race parameters through the two routes that answer a query: the race's attribute record,
 * which needs its vault loaded, and the small packed index, which outlives the vault. The fixture
 * writes a pack of described races, starts the game's support code and loads the vault, and the
 * tests then build race objects with or without an index and compare answers before and after
 * unloading. A derived fixture adds custom copies, whose setters write a child collection on top
 * of the race, and race contexts. The remaining tests cover number packing, map conversion,
 * availability flags and races built purely in code.
 */
#include "gameplay/race_parameters.h"

#include "attrib/attrib_key.h"
#include "base/support_startup.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_saves.h"
#include "gameplay_fixture.h"
#include "hud/mini_map.h"
#include "profile/build_switches.h"
#include "support/race_writer.h"
#include "track/track_info.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{
using testsupport::RaceBinDesc;
using testsupport::RaceDesc;

// Collections, attribute names and opponents are identified by this key. Event ids and challenge
// types are compared through Attrib::StringHash32 instead, so expectations have to pick the
// function that matches the value.
uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// --- packed numbers ---

struct DecimalCase
{
    float value;
    float readBack;
    int mantissa;
    int exponent;
};

// Checks mantissa and exponent separately as well as the value read back, so a word that unpacks
// to the right number from an unexpected split still fails.
TEST(RacePacking, DecimalKeepsThreeSignificantDigits)
{
    // Digits past the third are cut, not rounded: 12345 becomes 123 x 10^2 and reads back as
    // 12300, and 999.9 stays 999. Small values are scaled up to fill three digits, so 0.5 is 500 x
    // 10^-3. At 1000 a fourth digit would be needed, so the exponent steps up and the word holds
    // 100 x 10^1.
    const DecimalCase cases[] = {
        {12345.0f, 12300.0f, 123, 2}, {0.5f, 0.5f, 500, -3},    {0.0f, 0.0f, 0, 0},
        {-250.0f, -250.0f, -250, 0},  {999.9f, 999.0f, 999, 0}, {1000.0f, 1000.0f, 100, 1},
    };
    for (const DecimalCase &c : cases)
    {
        const int16_t word = GRacePacking::PackDecimal(c.value);
        EXPECT_EQ(GRacePacking::DecimalMantissa(word), c.mantissa) << c.value;
        EXPECT_EQ(GRacePacking::DecimalExponent(word), c.exponent) << c.value;
        EXPECT_FLOAT_EQ(GRacePacking::UnpackDecimal(word), c.readBack) << c.value;
    }
}

TEST(RacePacking, HundredthsTruncateAndSaturate)
{
    // 61.239 times 100 is 6123.9 and the fraction is dropped, giving 6123. The word is unsigned
    // 16-bit, so a negative input clamps to 0 and 1.0e6, which would need 100000000, clamps to the
    // top value.
    EXPECT_EQ(GRacePacking::PackHundredths(61.239f), 6123);
    EXPECT_FLOAT_EQ(GRacePacking::UnpackHundredths(6123), 61.23f);
    EXPECT_EQ(GRacePacking::PackHundredths(-3.0f), 0);
    EXPECT_EQ(GRacePacking::PackHundredths(1.0e6f), 0xFFFF); // never wraps round
}

TEST(RacePacking, DecimalOfANonFiniteValueIsZero)
{
    // Infinities and NaN have no three-digit form, so each packs to the zero word, the same one
    // that 0.0 gives.
    EXPECT_EQ(GRacePacking::PackDecimal(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(GRacePacking::PackDecimal(-std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(GRacePacking::PackDecimal(std::numeric_limits<float>::quiet_NaN()), 0);
    // A large finite value must not be caught by the non-finite case: 3.0e9 still fits as 300 x
    // 10^7.
    EXPECT_FLOAT_EQ(GRacePacking::UnpackDecimal(GRacePacking::PackDecimal(3.0e9f)), 3.0e9f);
}

TEST(Minimap, ConvertPosUsesTheTrackCalibration)
{
    TrackInfo track{};
    track.TrackMapCalibrationUpperLeft = bVector2(-100.0f, 300.0f);
    track.TrackMapCalibrationMapWidthMetres = 400.0f;
    bVector2 out;
    // The results follow x = (100 - (-100)) / 400 = 0.5 and y = 1 + (300 - 100) / 400 = 1.5. Both
    // axes divide by the map width, and y shrinks as the world coordinate grows. A point off the
    // map is not clamped to 1.
    Minimap::ConvertPos(bVector2(100.0f, 100.0f), out, &track);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 1.5f);
    // Without a track there is no calibration. The output is still written, as zero, so the 0.5
    // and 1.5 left from the call before must be gone.
    Minimap::ConvertPos(bVector2(100.0f, 100.0f), out, nullptr);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
}

// --- races from a pack ---

class RaceParametersTest : public testsupport::GameplayTest
{
  protected:
    // The races go first, while the vaults and start-up state that the base fixture takes down
    // still exist. The assert handler is a global, so it is put back here whether or not the test
    // called CatchAsserts.
    void TearDown() override
    {
        mRaces.clear();
        UFoundation_AssertMessage = mOldAssert;
        GameplayTest::TearDown();
    }

    // One bin "bin_1" (vault "bin1") with the races; the bin's vault is loaded afterwards.
    void Build(const std::vector<RaceDesc> &races)
    {
        // The pack must be in place before StartUp runs, and the vault can be loaded only after
        // that. The ASSERT at the end leaves just this helper, as gtest's fatal checks return from
        // the function they stand in.
        testsupport::GameplayPackWriter pack;
        RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = races;
        testsupport::AddRaceBin(pack, bin);
        PutPack(pack);
        StartUp();
        ASSERT_TRUE(Load("bin1"));
    }
    // Builds a race object that the fixture owns; the returned pointer is good until TearDown.
    // With indexed set, the constructor fills the fresh index entry from the loaded data, so the
    // vault has to be loaded at this point. Without it the race gets a null index and answers from
    // its attributes.
    GRaceParameters *Race(const char *name, bool indexed)
    {
        // An entry is added even for a race without an index, which keeps the two vectors in step.
        // Each entry sits in its own allocation, so growing the vector does not move the data that
        // earlier races point to.
        mIndex.push_back(std::make_unique<GRaceIndexData>());
        mRaces.push_back(std::make_unique<GRaceParameters>(Key(name), indexed ? mIndex.back().get() : nullptr));
        return mRaces.back().get();
    }
    // Unloads bin1, as the race database would, telling the races first.
    void UnloadBin()
    {
        // The notice comes before Unload so that the races can let go of their records while these
        // still exist. Afterwards GetGameplayObj returns null on an indexed race.
        for (auto &race : mRaces)
            race->NotifyParentVaultUnloading();
        Vault("bin1")->Unload();
    }
    // Swaps in a handler that counts instead of reporting. Call it after the set-up, so that the
    // count starts at zero right before the queries being checked.
    void CatchAsserts()
    {
        sAsserts = 0;
        UFoundation_AssertMessage = CountAssert;
    }

    static void CountAssert(const char *, ...) { ++sAsserts; }
    // Static because the handler is a plain function pointer and has no fixture object to reach.
    // The value outlives a test, hence the reset in CatchAsserts.
    static inline int sAsserts = 0;
    // Captured when the fixture is constructed, before a test can replace the handler.
    UFoundationAssertHandler mOldAssert = UFoundation_AssertMessage;
    // Declared before mRaces because the races point into it: members are destroyed in reverse
    // order, so the races go first.
    std::vector<std::unique_ptr<GRaceIndexData>> mIndex;
    std::vector<std::unique_ptr<GRaceParameters>> mRaces;
};

// Gives every indexed field a recognisable value, unloads the vault and reads the values back.
// Differences from the description show what packing costs: cash 12345 reads as 12300, the rival's
// 61.239 as 61.23, and the event id is cut to its first nine characters.
TEST_F(RaceParametersTest, IndexAnswersWhileTheVaultIsUnloaded)
{
    RaceDesc race("race_a", "16.10.100.12"); // 12 characters
    race.cash = 12345.0f;
    race.reputation = 250;
    race.rivalBest = 61.239f;
    race.threshold = 0.5f;
    race.numLaps = 3;
    race.localizationTag = 77;
    race.raceLength = 4200.0f;
    race.type = "knockout";
    race.region = "coastal";
    race.milestone = "speed";
    race.boss = true;
    race.copsInRace = true;
    race.copDensity = 50;
    Build({race});
    GRaceParameters *indexed = Race("race_a", true);
    // The race without an index is read while the vault is loaded, to show that the attribute
    // itself holds the exact 12345 and that the rounding below comes from the index.
    const GRaceParameters *plain = Race("race_a", false);
    EXPECT_EQ(indexed->GetParentVault(), Vault("bin1"));
    EXPECT_EQ(plain->GetCashValue(), 12345.0f);
    UnloadBin();
    // Fatal on purpose: if the record were still there, the checks below could be answered from
    // the attributes and would prove nothing about the index.
    ASSERT_EQ(indexed->GetGameplayObj(), nullptr);

    EXPECT_EQ(indexed->GetCollectionKey(), Key("race_a"));
    EXPECT_STREQ(indexed->GetEventID(), "16.10.100");
    // The hash covers the full twelve-character id even though the stored text is shorter, so
    // hashing the result of GetEventID would give a different value here.
    EXPECT_EQ(indexed->GetEventHash(), Attrib::StringHash32("16.10.100.12"));
    EXPECT_FLOAT_EQ(indexed->GetCashValue(), 12300.0f);
    EXPECT_EQ(indexed->GetReputation(), 250);
    EXPECT_FLOAT_EQ(indexed->GetRivalBestTime(), 61.23f);
    EXPECT_FLOAT_EQ(indexed->GetChallengeGoal(), 0.5f);
    EXPECT_EQ(indexed->GetChallengeType(), Attrib::StringHash32("speed"));
    EXPECT_EQ(indexed->GetNumLaps(), 3);
    EXPECT_EQ(indexed->GetLocalizationTag(), 77);
    EXPECT_EQ(indexed->GetRaceLengthMeters(), 4200.0f);
    EXPECT_EQ(indexed->GetRaceType(), GRace::kRaceType_Knockout);
    EXPECT_EQ(indexed->GetRegion(), 1);
    // A density of 50 falls in the middle band, 2; the index holds the band and not the
    // percentage.
    EXPECT_EQ(indexed->GetCopDensity(), 2);
    EXPECT_TRUE(indexed->GetIsBossRace());
    EXPECT_TRUE(indexed->GetCopsEnabled());
    EXPECT_TRUE(indexed->GetInitiallyUnlockedQuickRace());
    EXPECT_FALSE(indexed->GetIsDDayRace());
    EXPECT_FALSE(indexed->GetCanBeReversed()); // generation never marks a race reversible

    // The vault comes back: the record is made again.
    ASSERT_TRUE(Load("bin1"));
    // Loading the vault does not by itself reconnect the race in this test; the notice makes it
    // fetch its record again. Knockouts per lap is then queried with the record present.
    indexed->NotifyParentVaultLoaded();
    ASSERT_NE(indexed->GetGameplayObj(), nullptr);
    EXPECT_EQ(indexed->GetKnockoutsPerLap(), 0);
    EXPECT_EQ(indexed->GetNumLaps(), 3);
}

// Places values on both sides of each threshold and reads every race by both routes, since the
// index stores the banded result while the other route works it out from the attributes.
TEST_F(RaceParametersTest, NamesBandsAndFlagsFromTheAttributes)
{
    struct Case
    {
        const char *type;
        const char *region;
        float tod;
        int difficulty;
        int copDensity;
        bool cops;
        GRace::Type expectType;
        int expectRegion;
        bool sunset, midday;
        GRace::Difficulty expectDifficulty;
        int expectCopBand;
    };
    // Difficulty 33 is easy, 34 and 66 are medium, 67 is hard. Time of day 0.8 is sunset, 0.0 and
    // 0.79 are midday, and the negative value is neither. Cop density 66 gives band 2 and 67 gives
    // band 3; at density 0 the cops flag decides between 1 and 0. An unknown or empty region gives
    // -1, and "Circuit" with a capital is no known type.
    const Case cases[] = {
        {"circuit", "college", 0.8f, 33, 0, true, GRace::kRaceType_Circuit, 0, true, false, GRace::kRaceDifficulty_Easy,
         1},
        {"checkpointrace", "city", -1.0f, 34, 0, false, GRace::kRaceType_Checkpoint, 2, false, false,
         GRace::kRaceDifficulty_Medium, 0},
        {"milestonejump", "", 0.0f, 66, 66, false, GRace::kRaceType_JumpToMilestone, -1, false, true,
         GRace::kRaceDifficulty_Medium, 2},
        {"Circuit", "nowhere", 0.79f, 67, 67, true, GRace::kRaceType_None, -1, false, true, GRace::kRaceDifficulty_Hard,
         3},
    };
    std::vector<RaceDesc> races;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        RaceDesc race(("race_" + std::to_string(i)).c_str(), ("1.0." + std::to_string(i)).c_str());
        race.type = cases[i].type;
        race.region = cases[i].region;
        race.timeOfDay = cases[i].tod;
        race.difficulty = cases[i].difficulty;
        race.copDensity = cases[i].copDensity;
        race.copsInRace = cases[i].cops;
        races.push_back(race);
    }
    Build(races);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case &c = cases[i];
        const std::string name = "race_" + std::to_string(i);
        for (bool indexed : {false, true})
        {
            const GRaceParameters *race = Race(name.c_str(), indexed);
            SCOPED_TRACE(name + (indexed ? " from the index" : " from the attributes"));
            EXPECT_EQ(race->GetRaceType(), c.expectType);
            EXPECT_EQ(race->GetRegion(), c.expectRegion);
            EXPECT_EQ(race->GetIsSunsetRace(), c.sunset);
            EXPECT_EQ(race->GetIsMiddayRace(), c.midday);
            EXPECT_EQ(race->GetCopDensity(), c.expectCopBand);
            EXPECT_EQ(race->GetDifficulty(), c.expectDifficulty);
        }
    }
}

// Every race kind by its name, from the attributes and from the index; names match exactly.
TEST_F(RaceParametersTest, EveryRaceTypeNameGivesItsType)
{
    // The last two entries are near misses: "checkpoint" is only the start of "checkpointrace",
    // and "speedtrap " has a trailing space. Both must give None, which rules out prefix matching
    // and trimming.
    const std::pair<const char *, GRace::Type> names[] = {
        {"circuit", GRace::kRaceType_Circuit},
        {"p2p", GRace::kRaceType_P2P},
        {"drag", GRace::kRaceType_Drag},
        {"knockout", GRace::kRaceType_Knockout},
        {"tollbooth", GRace::kRaceType_Tollbooth},
        {"speedtrap", GRace::kRaceType_SpeedTrap},
        {"cashgrab", GRace::kRaceType_CashGrab},
        {"checkpointrace", GRace::kRaceType_Checkpoint},
        {"challenge", GRace::kRaceType_Challenge},
        {"speedtrapjump", GRace::kRaceType_JumpToSpeedTrap},
        {"milestonejump", GRace::kRaceType_JumpToMilestone},
        {"checkpoint", GRace::kRaceType_None},
        {"speedtrap ", GRace::kRaceType_None},
    };
    std::vector<RaceDesc> races;
    for (size_t i = 0; i < std::size(names); ++i)
    {
        RaceDesc race(("race_" + std::to_string(i)).c_str(), ("1.0." + std::to_string(i)).c_str());
        race.type = names[i].first;
        races.push_back(race);
    }
    Build(races);
    for (size_t i = 0; i < std::size(names); ++i)
    {
        SCOPED_TRACE(names[i].first);
        for (bool indexed : {false, true})
            EXPECT_EQ(Race(("race_" + std::to_string(i)).c_str(), indexed)->GetRaceType(), names[i].second);
    }
}

// Markers are described as x, y, height and heading in degrees, and come back as (-y, height, x).
// The start (10, 20, 1) therefore reads as (-20, 1, 10). A heading h turns into the direction
// (-sin h, 0, cos h), so 90 degrees points along -x and 180 along -z.
TEST_F(RaceParametersTest, MarkersInSimulationAxesAndTheMapBox)
{
    RaceDesc race("race_a", "2.1.0");
    race.vault = "race_a"; // markers in the race's own vault
    race.start = {10.0f, 20.0f, 1.0f, 90.0f};
    race.checkpoints = {{30.0f, -40.0f, 0.0f, 0.0f}, {50.0f, 60.0f, 0.0f, 180.0f}};
    race.hasFinish = false;
    race.barriers = {"gate_a", "*gate_b"};
    Build({race});
    TrackInfo track{};
    track.TrackNumber = 2000;
    track.TrackMapCalibrationUpperLeft = bVector2(0.0f, -100.0f);
    track.TrackMapCalibrationMapWidthMetres = 200.0f;
    // The global table points at a local variable, which is why the end of the test detaches it
    // again. It has to be set before the race is built, because the map box in the index is worked
    // out with this calibration.
    TrackInfo::TrackInfoTable = &track;
    TrackInfo::NumTrackInfo = 1;

    ASSERT_TRUE(Load("race_a")); // loaded as at start-up, when the index is made
    GRaceParameters *r = Race("race_a", true);
    EXPECT_EQ(r->GetChildVault(), Vault("race_a"));
    EXPECT_TRUE(r->GetIsLoaded());
    // Unloading the race's own vault sets up the next step: asking for a marker has to bring the
    // vault back without an explicit Load.
    Vault("race_a")->Unload();
    EXPECT_FALSE(r->GetIsLoaded());
    UMath::Vector3 p, d;
    r->GetStartPosition(p); // loads the race's own vault first
    EXPECT_TRUE(r->GetIsLoaded());
    EXPECT_EQ(p.x, -20.0f);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_EQ(p.z, 10.0f);
    r->GetStartDirection(d);
    EXPECT_NEAR(d.x, -1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    EXPECT_FALSE(r->HasFinishLine());
    // With no finish marker the output is overwritten with zeros, so the start position still held
    // in p must not survive.
    r->GetFinishPosition(p);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    ASSERT_EQ(r->GetNumCheckpoints(), 2u);
    r->GetCheckpointPosition(1, p);
    EXPECT_EQ(p.x, -60.0f);
    EXPECT_EQ(p.z, 50.0f);
    r->GetCheckpointDirection(1, d);
    EXPECT_NEAR(d.z, -1.0f, 1e-6f);
    ASSERT_EQ(r->GetBarrierCount(), 2u);
    // A leading "*" marks a barrier as flipped and is not part of its name. An index past the list
    // gives null.
    EXPECT_STREQ(r->GetBarrierName(0), "gate_a");
    EXPECT_FALSE(r->GetBarrierIsFlipped(0));
    EXPECT_STREQ(r->GetBarrierName(1), "gate_b");
    EXPECT_TRUE(r->GetBarrierIsFlipped(1));
    EXPECT_EQ(r->GetBarrierName(2), nullptr);

    // World-plane points (z, -x): start (10, 20), checkpoints (30, -40) and (50, 60); the lower
    // corner (10, -40) maps to (0.05, 0.7), the upper (50, 60) to (0.25, 0.2).
    const GRaceIndexData *index = r->GetIndex();
    // The index keeps each map coordinate as a fraction of 255, cut to a whole number: 0.05 x 255
    // = 12.75 gives 12, 0.7 x 255 = 178.5 gives 178, and 0.25 x 255 = 63.75 gives 63.
    EXPECT_EQ(index->mMapX1, 12);
    EXPECT_EQ(index->mMapY1, 178);
    EXPECT_EQ(index->mMapX2, 63);
    bVector2 min, max;
    // A race without an index returns the unrounded box. The corners are lower and upper in the
    // world, and map y runs the other way, so min.y is larger than max.y.
    Race("race_a", false)->GetBoundingBox(min, max);
    EXPECT_FLOAT_EQ(min.x, 0.05f);
    EXPECT_FLOAT_EQ(min.y, 0.7f);
    EXPECT_FLOAT_EQ(max.x, 0.25f);
    EXPECT_FLOAT_EQ(max.y, 0.2f);
    TrackInfo::TrackInfoTable = nullptr;
    TrackInfo::NumTrackInfo = 0;
}

// The time limit is not held in the index, so without the vault the query returns 0 and raises one
// assert. The lap count is in the index, so the counter must stay at 1 after it is read.
TEST_F(RaceParametersTest, AttributeQueriesWithoutTheVaultAreReported)
{
    RaceDesc race("race_a", "3.0.0");
    race.timeLimit = 90.0f;
    Build({race});
    GRaceParameters *r = Race("race_a", true);
    EXPECT_EQ(r->GetTimeLimit(), 90.0f);
    UnloadBin();
    CatchAsserts();
    EXPECT_EQ(r->GetTimeLimit(), 0.0f);
    EXPECT_EQ(sAsserts, 1);
    EXPECT_EQ(r->GetNumLaps(), 1); // from the index, no report
    EXPECT_EQ(sAsserts, 1);
}
} // namespace

namespace
{
// Adds custom races and a race status to the fixture. Custom races are children of a catalogued
// race's collection, so their lifetime is nested inside that of the races and vaults.
class RaceCustomTest : public RaceParametersTest
{
  protected:
    // Reverse order of dependence: the custom copies go first, then the race status, and last the
    // races and vaults in the base TearDown.
    void TearDown() override
    {
        mCustoms.clear();
        mStatus.reset();
        RaceParametersTest::TearDown();
    }
    GRaceCustom *Custom(const GRaceParameters *base)
    {
        mCustoms.emplace_back(new GRaceCustom(*base));
        return mCustoms.back().get();
    }
    void InContext(GRace::Context context)
    {
        // Assigning the new status directly would construct it before the old one is destroyed, so
        // two would exist for a moment. The separate reset prevents that.
        mStatus.reset(); // one race status at a time
        mStatus = std::make_unique<GRaceStatus>(nullptr);
        mStatus->SetRaceContext(context);
    }
    // The Opponents list the custom collection holds itself.
    static std::vector<uint32_t> OwnOpponents(const GRaceCustom *custom)
    {
        std::vector<uint32_t> keys;
        // Get also finds a value inherited from the parent race. Comparing the collection that
        // supplied it tells the two apart: an inherited list yields an empty result, meaning that
        // the custom race wrote none of its own.
        const Attrib::Attribute list = custom->GetGameplayObj()->Get(Key("Opponents"));
        if (list.GetCollection() != custom->GetGameplayObj()->GetConstCollection())
            return keys;
        for (unsigned int i = 0; i < list.GetLength(); ++i)
            keys.push_back(list.Get<uint32_t>(i));
        return keys;
    }

    std::unique_ptr<GRaceStatus> mStatus;
    std::vector<std::unique_ptr<GRaceCustom>> mCustoms;
};

// A custom race reads through to its parent until a setter stores a value in the child. It has no
// index, so cash comes back as the exact attribute, and the parent's laps and cops must be
// unchanged after the setters.
TEST_F(RaceCustomTest, SettersWriteAChildCollectionThatReadsThroughToTheRace)
{
    RaceDesc race("race_a", "4.1.0");
    race.numLaps = 2;
    race.trafficLevel = 40;
    race.cash = 5000.0f;
    Build({race});
    const GRaceParameters *base = Race("race_a", true);
    GRaceCustom *custom = Custom(base);
    const uint32_t key = custom->GetCollectionKey();
    EXPECT_NE(key, base->GetCollectionKey());
    EXPECT_EQ(custom->GetGameplayObj()->GetParent(), Key("race_a"));
    EXPECT_EQ(custom->GetIndex(), nullptr);
    EXPECT_EQ(custom->GetParentVault(), Vault("bin1"));
    EXPECT_STREQ(custom->GetEventID(), "4.1.0");
    EXPECT_EQ(custom->GetCashValue(), 5000.0f);

    custom->SetNumLaps(5);
    EXPECT_EQ(custom->GetNumLaps(), 5);
    EXPECT_EQ(base->GetNumLaps(), 2);
    const struct
    {
        int asked, stored;
    } traffic[] = {{150, 100}, {-3, 0}, {55, 55}};
    // Traffic is clamped to 0..100: 150 is stored as 100, -3 as 0, and 55 is kept.
    for (const auto &t : traffic)
    {
        custom->SetTrafficDensity(t.asked);
        EXPECT_EQ(custom->GetTrafficDensity(), t.stored) << t.asked;
    }
    const GRace::Difficulty difficulties[] = {GRace::kRaceDifficulty_Easy, GRace::kRaceDifficulty_Medium,
                                              GRace::kRaceDifficulty_Hard};
    for (GRace::Difficulty d : difficulties)
    {
        custom->SetDifficulty(d);
        EXPECT_EQ(custom->GetDifficulty(), d);
    }
    custom->SetCopsEnabled(true);
    EXPECT_TRUE(custom->GetCopsEnabled());
    EXPECT_FALSE(base->GetCopsEnabled());
    custom->SetCatchUp(true);
    EXPECT_TRUE(custom->GetCatchUp());
    custom->SetForceHeatLevel(4);
    EXPECT_EQ(custom->GetForceHeatLevel(), 4.0f);

    // A second copy gets a collection of its own.
    EXPECT_NE(Custom(base)->GetCollectionKey(), key);
}

TEST_F(RaceCustomTest, OpponentsFillByRepeatingTheList)
{
    RaceDesc race("race_a", "4.2.0");
    race.opponents = {"char_1", "char_2"};
    RaceDesc boss("race_boss", "4.2.1");
    boss.opponents = {"char_1", "char_2"};
    boss.boss = true;
    Build({race, boss});
    const uint32_t one = Key("char_1"), two = Key("char_2"), smart = Key("character_smart");
    const struct
    {
        unsigned int asked;
        std::vector<uint32_t> keys;
    } cases[] = {
        {5, {one, two, one, two, one}}, {1, {one}}, {2, {}}, // as listed: nothing written
    };
    for (const auto &c : cases)
    {
        GRaceCustom *custom = Custom(Race("race_a", true));
        EXPECT_EQ(custom->GetNumOpponents(), 2u);
        custom->SetNumOpponents(c.asked);
        custom->CreateRaceActivity();
        EXPECT_EQ(OwnOpponents(custom), c.keys) << c.asked;
        ASSERT_NE(custom->GetRaceActivity(), nullptr);
        // The activity runs from the custom collection and not from the race's, so it sees the
        // overrides.
        EXPECT_EQ(custom->GetRaceActivity()->GetCollection(), custom->GetCollectionKey());
        EXPECT_EQ(custom->GetActivity(), custom->GetRaceActivity());
    }

    // Outside the career a boss race races "character_smart" in every place.
    InContext(GRace::kRaceContext_QuickRace);
    GRaceCustom *quick = Custom(Race("race_boss", true));
    quick->SetNumOpponents(3);
    quick->CreateRaceActivity();
    EXPECT_EQ(OwnOpponents(quick), (std::vector<uint32_t>{smart, smart, smart}));
    EXPECT_EQ(quick->GetOpponentKey(0), smart);
    InContext(GRace::kRaceContext_Career);
    GRaceCustom *career = Custom(Race("race_boss", true));
    career->SetNumOpponents(3);
    career->CreateRaceActivity();
    // The same boss race in the career context repeats its listed opponents like an ordinary race.
    EXPECT_EQ(OwnOpponents(career), (std::vector<uint32_t>{one, two, one}));
    EXPECT_EQ(career->GetOpponentKey(1), two);
}

// Reversal is applied when a checkpoint is read: of three checkpoints, index i reads number 2 - i
// and its heading turns by 180 degrees. The last one, at 90, thus faces 270, which is +x. An index
// past the end gives zero.
TEST_F(RaceCustomTest, ReversedCheckpointsRunBackwardsTurnedRound)
{
    RaceDesc race("race_a", "4.3.0");
    race.checkpoints = {{1.0f, 0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f, 90.0f}};
    race.hasReverse = true;
    race.reverseStart = {7.0f, 0.0f, 0.0f, 0.0f};
    Build({race});
    GRaceCustom *custom = Custom(Race("race_a", true));
    custom->SetReversed(true);
    UMath::Vector3 p, d;
    custom->GetCheckpointPosition(0, p);
    EXPECT_EQ(p.z, 3.0f);
    custom->GetCheckpointPosition(2, p);
    EXPECT_EQ(p.z, 1.0f);
    custom->GetCheckpointDirection(0, d); // 90 + 180 degrees
    EXPECT_NEAR(d.x, 1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    custom->GetCheckpointPosition(3, p);
    EXPECT_EQ(p.z, 0.0f);

    // No catalogued race is reversible, so the activity runs it forwards from its own start.
    custom->CreateRaceActivity();
    EXPECT_FALSE(custom->GetReversed());
    custom->GetCheckpointPosition(0, p);
    EXPECT_EQ(p.z, 1.0f);
    custom->GetStartPosition(p);
    EXPECT_EQ(p.z, 0.0f);
}

// The race has cops by default, so the zero case shows that the override beats the attribute. A
// level of 3 leaves the cops on and is also written as the forced heat.
TEST_F(RaceCustomTest, HeatOverrideTurnsCopsOffOrForcesAHeat)
{
    RaceDesc race("race_a", "4.4.0");
    race.copsInRace = true;
    Build({race});
    GRaceCustom *off = Custom(Race("race_a", true));
    off->SetHeatLevel(0);
    off->CreateRaceActivity();
    EXPECT_FALSE(off->GetCopsEnabled());
    GRaceCustom *forced = Custom(Race("race_a", true));
    forced->SetHeatLevel(3);
    forced->CreateRaceActivity();
    EXPECT_TRUE(forced->GetCopsEnabled());
    EXPECT_EQ(forced->GetForceHeatLevel(), 3.0f);
}
} // namespace

namespace
{
TEST_F(RaceParametersTest, ShortcutsExemptionsAndOpponentsAreRuntimeObjects)
{
    RaceDesc race("race_a", "5.0.0");
    race.shortcuts = {{{4.0f, 5.0f, 6.0f, 0.0f}, 20.0f, 0.8f}};
    race.exemptions = {{{-1.0f, 2.0f, 0.0f, 90.0f}}};
    race.opponents = {"char_1", "char_2"};
    Build({race});
    // The runtime objects, as gameplay makes them.
    Vault("gpcore")->CreateGameplayObjects();
    Vault("bin1")->CreateGameplayObjects();
    const GRaceParameters *r = Race("race_a", true);
    ASSERT_EQ(r->GetNumShortcuts(), 1u);
    const GRaceParameters::Marker *shortcut = r->GetShortcut(0);
    ASSERT_NE(shortcut, nullptr);
    // The same axis change as for the other markers: (4, 5, 6) is read as (-5, 6, 4). The two
    // chances pass through unscaled.
    EXPECT_EQ(shortcut->mPosition.x, -5.0f);
    EXPECT_EQ(shortcut->mPosition.y, 6.0f);
    EXPECT_EQ(shortcut->mPosition.z, 4.0f);
    EXPECT_EQ(shortcut->mLowSkillShortcutChance, 20.0f);
    EXPECT_EQ(shortcut->mHighSkillShortcutChance, 0.8f);
    EXPECT_EQ(r->GetShortcut(1), nullptr);
    ASSERT_EQ(r->GetNumBarrierExemptions(), 1u);
    const GRaceParameters::Marker *exemption = r->GetBarrierExemption(0);
    ASSERT_NE(exemption, nullptr);
    EXPECT_NEAR(exemption->mDirection.x, -1.0f, 1e-6f);

    ASSERT_EQ(r->GetNumOpponents(), 2u);
    const GCharacter *rival = r->GetOpponentChar(0);
    ASSERT_NE(rival, nullptr);
    // The cast leaves the address as it is, so this check relies on the GRuntimeInstance part
    // starting exactly where the character pointer points.
    EXPECT_EQ(reinterpret_cast<const GRuntimeInstance *>(rival)->GetCollection(), Key("char_1"));
    EXPECT_NE(r->GetOpponentChar(1), rival);
    // Past the list the key is 0, which names no character.
    EXPECT_EQ(r->GetOpponentChar(2), nullptr);
}

// Uses no fixture, so there is no pack, vault or index behind these objects. The type comes from
// the constructor, with drag as the default, the markers come from the public lists, and the
// collection key stays 0.
TEST(RaceParametersInCode, ARaceMadeInCodeKeepsItsTypeAndMarkers)
{
    GRaceParameters drag;
    EXPECT_EQ(drag.GetRaceType(), GRace::kRaceType_Drag);
    GRaceParameters race(GRace::kRaceType_Circuit);
    race.mShortcuts.push_back({{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, 0.2f, 0.8f});
    EXPECT_EQ(race.GetRaceType(), GRace::kRaceType_Circuit);
    ASSERT_EQ(race.GetNumShortcuts(), 1u);
    EXPECT_EQ(race.GetShortcut(0)->mHighSkillShortcutChance, 0.8f);
    EXPECT_EQ(race.GetShortcut(1), nullptr);
    EXPECT_EQ(race.GetNumBarrierExemptions(), 0u);
    EXPECT_EQ(race.GetCollectionKey(), 0u);
}
} // namespace

namespace
{
// The constructor of the copy needs the race's collection as parent, so it loads the bin's vault
// itself. The explicit check on the vault shows that the load happened and that the laps are not
// merely the index's answer.
TEST_F(RaceCustomTest, ACopyOfAnUnloadedRaceLoadsItFirst)
{
    RaceDesc race("race_a", "4.5.0");
    race.numLaps = 4;
    Build({race});
    const GRaceParameters *base = Race("race_a", true);
    UnloadBin();
    GRaceCustom *custom = Custom(base);
    EXPECT_TRUE(Vault("bin1")->IsLoaded());
    EXPECT_EQ(custom->GetGameplayObj()->GetParent(), Key("race_a"));
    EXPECT_EQ(custom->GetNumLaps(), 4);
}
} // namespace

namespace
{
// Takes its races from the database built at start-up instead of the fixture's own objects,
// because availability is decided by the score flags kept there for each event hash.
TEST_F(RaceParametersTest, AvailabilityFollowsTheScoreFlags)
{
    RaceDesc open("race_open", "6.0.0");
    open.availableOnline = true;
    RaceDesc never("race_never", "6.0.1");
    never.neverQR = true;
    Build({open, never});
    GRaceDatabase *db = GRaceDatabase::mObj;
    ASSERT_NE(db, nullptr);
    const GRaceParameters *a = db->GetRaceFromKey(Key("race_open"));
    const GRaceParameters *b = db->GetRaceFromKey(Key("race_never"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->GetIsAvailable(GRace::kRaceContext_QuickRace));
    EXPECT_TRUE(a->GetIsAvailable(GRace::kRaceContext_Online));
    EXPECT_FALSE(a->GetIsAvailable(GRace::kRaceContext_Career));
    EXPECT_FALSE(a->GetIsAvailable(GRace::kRaceContext_Count));
    // Unlocked for quick race, but never offered there.
    EXPECT_TRUE(db->CheckRaceScoreFlags(b->GetEventHash(), GRaceDatabase::kUnlocked_QuickRace));
    EXPECT_FALSE(b->GetIsAvailable(GRace::kRaceContext_QuickRace));

    GRaceSaveInfo *score = db->GetScoreInfo(a->GetEventHash());
    ASSERT_NE(score, nullptr);
    // The flags are changed in place and read afresh by each query. The career needs the unlock
    // flag set and the completed flag clear, so the answer goes from false to true and back to
    // false.
    score->mFlags |= GRaceDatabase::kUnlocked_Career;
    EXPECT_TRUE(a->GetIsAvailable(GRace::kRaceContext_Career));
    score->mFlags |= GRaceDatabase::kCompleted_ContextCareer;
    EXPECT_FALSE(a->GetIsAvailable(GRace::kRaceContext_Career)); // done in the career

    // The switch overrides every other condition, even the neverQR attribute and a context value
    // that is refused otherwise. It is a global, so it is cleared again to keep it from changing
    // later tests.
    UnlockAllThings = 1;
    EXPECT_TRUE(b->GetIsAvailable(GRace::kRaceContext_QuickRace));
    EXPECT_TRUE(a->GetIsAvailable(GRace::kRaceContext_Count));
    UnlockAllThings = 0;
}
} // namespace

namespace
{
// Compares every race with every flag by both routes. Checking all pairs, not just the matching
// one, catches a flag stored under another's bit as well as one that is lost.
TEST_F(RaceParametersTest, EveryFlagSurvivesTheIndex)
{
    using Query = bool (GRaceParameters::*)() const;
    // Pairs the description field that sets a flag with the query that reads it. A new flag needs
    // one more row here; the loops take their size from the table.
    struct Flag
    {
        bool RaceDesc::*field;
        Query query;
    };
    const Flag flags[] = {
        {&RaceDesc::availableQR, &GRaceParameters::GetInitiallyUnlockedQuickRace},
        {&RaceDesc::availableOnline, &GRaceParameters::GetInitiallyUnlockedOnline},
        {&RaceDesc::initiallyUnlocked, &GRaceParameters::GetInitiallyUnlockedChallenge},
        {&RaceDesc::dday, &GRaceParameters::GetIsDDayRace},
        {&RaceDesc::boss, &GRaceParameters::GetIsBossRace},
        {&RaceDesc::markerRace, &GRaceParameters::GetIsMarkerRace},
        {&RaceDesc::pursuit, &GRaceParameters::GetIsPursuitRace},
        {&RaceDesc::looping, &GRaceParameters::GetIsLoopingRace},
        {&RaceDesc::rankByPoints, &GRaceParameters::GetRankPlayersByPoints},
        {&RaceDesc::rankByDistance, &GRaceParameters::GetRankPlayersByDistance},
        {&RaceDesc::copsInRace, &GRaceParameters::GetCopsEnabled},
        {&RaceDesc::scriptedCops, &GRaceParameters::GetScriptedCopsInRace},
        {&RaceDesc::neverQR, &GRaceParameters::GetNeverInQuickRace},
        {&RaceDesc::challengeSeries, &GRaceParameters::GetIsChallengeSeriesRace},
        {&RaceDesc::collectors, &GRaceParameters::GetIsCollectorsEditionRace},
    };
    // Race i has flag i alone.
    std::vector<RaceDesc> races;
    for (size_t i = 0; i < std::size(flags); ++i)
    {
        RaceDesc race(("race_" + std::to_string(i)).c_str(), ("7.0." + std::to_string(i)).c_str());
        // Quick-race availability is on by default and has to be cleared for the race to carry a
        // single flag. This must come before the next line, because race 0 switches that very
        // field back on.
        race.availableQR = false;
        race.*flags[i].field = true;
        races.push_back(race);
    }
    Build(races);
    for (size_t i = 0; i < std::size(flags); ++i)
    {
        const GRaceParameters *indexed = Race(races[i].name.c_str(), true);
        const GRaceParameters *plain = Race(races[i].name.c_str(), false);
        for (size_t j = 0; j < std::size(flags); ++j)
        {
            const Query query = flags[j].query;
            const bool fromIndex = (indexed->*query)();
            const bool fromAttributes = (plain->*query)();
            // The expected answers form a diagonal: race 2 says yes to flag 2 and no to all the
            // others.
            EXPECT_EQ(fromIndex, i == j) << "race " << i << " flag " << j;
            EXPECT_EQ(fromAttributes, i == j) << "race " << i << " flag " << j;
        }
    }
}
} // namespace
