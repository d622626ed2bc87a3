/*
 * Runs the race catalogue, its bins, its custom races and its table of saved scores against small
 * gameplay packs written in memory. A test describes its races, has them packed and loaded by one
 * builder, and then works on the single GRaceDatabase through short helpers. Score tests go one
 * step further: they put a race status with one winning player in place, because the score update
 * takes its race and racer from there and not from its arguments. The order is therefore pack,
 * start-up, race status, update. Catalogue, table and custom-race slots are shared state within a
 * test, so a slot left allocated or a record claimed early changes what later calls return.
 */
#include "gameplay/race_database_entry.h"

#include "attrib/attrib_key.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gvault.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_fakes.h"
#include "support/be_writer.h"
#include "support/race_writer.h"
#include "support/report_log.h"

#include <memory>
#include <string>
#include <vector>

namespace race_database_test
{
using testsupport::BeWriter;
using testsupport::GameplayPackWriter;
using testsupport::RaceBinDesc;
using testsupport::RaceDesc;

// Races and score records are looked up by this 32-bit hash of the event ID, while collections
// such as "race_a" are looked up by Attrib::StringToKey of their name; the two are not
// interchangeable.
uint32_t Hash(const char *eventID)
{
    return Attrib::StringHash32(eventID);
}

// Quick-race availability is turned off here because a race that has it is given an unlocked score
// record at start-up. With it off, a test begins with an empty table unless it asks for an unlock
// itself.
RaceDesc Race(const char *name, const char *eventID, const char *type = "p2p")
{
    RaceDesc race(name, eventID);
    race.type = type;
    race.availableQR = false;
    return race;
}

// A player whose car is a simulation object of its own; it lists itself in PLAYER_ALL.
class ListedPlayer : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    // The car is given this player twice, as the object that owns it and as the player it reports.
    // Bases are constructed before members, so both are already in place when mCar is built.
    ListedPlayer() : UTL::COM::Object(2), simtest::FakeIPlayer(this), mCar(this, this) { AddToList(PLAYER_ALL); }
    // The interface's getter is const but hands out a mutable car, hence the cast; the car itself
    // is not a const object.
    ISimable *GetSimable() const override { return const_cast<PlayersCar *>(&mCar); }
    int GetSettingsIndex() const override { return 0; }

  private:
    // The race status names a player's racer after the player's profile.
    class PlayersCar : public simtest::FakeISimable
    {
      public:
        PlayersCar(UTL::COM::Object *owner, IPlayer *player) : simtest::FakeISimable(owner), mPlayer(player) {}
        IPlayer *GetPlayer() const override { return mPlayer; }

      private:
        IPlayer *mPlayer;
    };
    PlayersCar mCar;
};

class RaceDatabaseTest : public testsupport::GameplayTest
{
  protected:
    // gpcore with a sprint template under "race"; bin 1 ("bin1") holds the races, bin 2 ("bin2")
    // none. Every race lives in bin1's vault.
    void Build(const std::vector<RaceDesc> &races, const std::vector<std::string> &worldRaces = {})
    {
        GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        RaceBinDesc bin1;
        bin1.name = "bin_1";
        bin1.vault = "bin1";
        bin1.binIndex = 1;
        bin1.races = races;
        bin1.worldRaces = worldRaces;
        // The leading star is the flipped mark: "*fence" reads back as the name "fence" with the
        // flipped flag set, and "wall" as an unflipped barrier.
        bin1.barriers = {"*fence", "wall"};
        testsupport::AddRaceBin(pack, bin1);
        RaceBinDesc bin2;
        bin2.name = "bin_2";
        bin2.vault = "bin2";
        bin2.binIndex = 2;
        testsupport::AddRaceBin(pack, bin2);
        // A template sits under "race" just as a race does, and a race may name it as its parent.
        // It must not be catalogued itself, though its children must be.
        pack.Template("race_sprint", "race");
        // An activity in the same vault that is no race, so that a world-race list can name
        // something the catalogue does not hold.
        pack.Collection("bin1", "bin1/act", "activity");
        // The pack has to be in place before StartUp, since the catalogue and bins that the tests
        // read straight afterwards come from it.
        PutPack(pack);
        StartUp();
    }
    GRaceDatabase &Db() { return *GRaceDatabase::mObj; }
    GRaceParameters *ByID(const char *eventID) { return Db().GetRaceFromHash(Hash(eventID)); }
    // The race's record as the table holds it, without claiming one.
    const GRaceSaveInfo *Record(const char *eventID)
    {
        // The table is scanned by hand because GetScoreInfo claims a free record when it finds
        // none, which would make every check for a missing record fail.
        for (unsigned int i = 0; i < Db().GetScoreCount(); ++i)
        {
            if (Db().GetScoreTable()[i].mRaceHash == Hash(eventID))
                return &Db().GetScoreTable()[i];
        }
        return nullptr;
    }
};

TEST_F(RaceDatabaseTest, CataloguesTheRacesUnderRaceAndTheDirectChildrenOfRaceBin)
{
    RaceDesc sprint = Race("race_b", "1.2.0");
    sprint.parent = "race_sprint";
    Build({Race("race_a", "1.1.0", "circuit"), sprint}, {"race_b", "bin1/act"});

    ASSERT_EQ(Db().GetRaceCount(), 2u) << "the template and the plain activity are no races";
    EXPECT_EQ(Db().GetRaceFromKey(Attrib::StringToKey("race_sprint")), nullptr);
    GRaceParameters *b = ByID("1.2.0");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCollectionKey(), Attrib::StringToKey("race_b"));
    // Catalogued races have an index. The custom-race test relies on this to tell a catalogued
    // race from a copy that shares its event hash.
    EXPECT_NE(b->GetIndex(), nullptr);
    EXPECT_EQ(Db().GetRaceFromKey(Attrib::StringToKey("race_a")), ByID("1.1.0"));
    EXPECT_EQ(ByID("9.9.9"), nullptr);

    ASSERT_EQ(Db().GetBinCount(), 2u);
    GRaceBin *bin = Db().GetBinNumber(1);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->GetCollectionKey(), Attrib::StringToKey("bin_1"));
    EXPECT_EQ(bin->GetChildVault(), Vault("bin1"));
    EXPECT_TRUE(Vault("bin1")->IsRaceBin());
    EXPECT_EQ(Db().GetBinNumber(2)->GetCollectionKey(), Attrib::StringToKey("bin_2"));
    EXPECT_EQ(Db().GetBinNumber(3), nullptr);
    // Both entries count although "bin1/act" is no race: it keeps its position and reads as hash
    // 0, so callers of GetWorldRaceHash must expect a zero.
    ASSERT_EQ(bin->GetWorldRaceCount(), 2u);
    EXPECT_EQ(bin->GetWorldRaceHash(0), Hash("1.2.0"));
    EXPECT_EQ(bin->GetWorldRaceHash(1), 0u) << "an entry naming no race";
}

TEST_F(RaceDatabaseTest, BinBarriersReadWithTheirFlippedMarkWhileTheirVaultIsLoaded)
{
    Build({Race("race_a", "1.1.0")});
    GRaceBin *bin = Db().GetBinNumber(1);
    ASSERT_EQ(bin->GetBarrierCount(), 2u);
    EXPECT_STREQ(bin->GetBarrierName(0), "fence");
    EXPECT_TRUE(bin->GetBarrierIsFlipped(0));
    EXPECT_STREQ(bin->GetBarrierName(1), "wall");
    EXPECT_FALSE(bin->GetBarrierIsFlipped(1));
    // One past the last barrier gives null and not an empty name.
    EXPECT_EQ(bin->GetBarrierName(2), nullptr);
}

TEST_F(RaceDatabaseTest, CustomRacesFillFourSlotsAndTheLastMovesIntoAFreedOne)
{
    Build({Race("race_a", "1.1.0"), Race("race_b", "1.2.0")});
    // Custom races are numbered straight after the catalogued ones, so with two catalogued races
    // the first custom race is number 2.
    const unsigned int statics = Db().GetRaceCount();
    EXPECT_EQ(Db().AllocCustomRace(nullptr), nullptr);
    GRaceCustom *first = Db().AllocCustomRace(ByID("1.1.0"));
    GRaceCustom *second = Db().AllocCustomRace(ByID("1.2.0"));
    GRaceCustom *third = Db().AllocCustomRace(ByID("1.1.0"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Db().GetRaceCount(), statics + 3);
    EXPECT_EQ(Db().GetRaceParameters(statics + 1), second);

    // Slots hold first, second, third. Destroying the first moves the third into its place,
    // leaving third, second. The numbers stay without gaps, but a race's number can change
    // whenever another one is destroyed, so keep pointers and not numbers.
    Db().DestroyCustomRace(first);
    EXPECT_EQ(Db().GetRaceCount(), statics + 2);
    EXPECT_EQ(Db().GetRaceParameters(statics), third);
    EXPECT_EQ(Db().GetRaceParameters(statics + 1), second);
    EXPECT_EQ(Db().GetRaceParameters(statics + 2), nullptr);

    // Two slots are taken at this point, so these two allocations bring the count to the limit of
    // four.
    EXPECT_NE(Db().AllocCustomRace(ByID("1.2.0")), nullptr);
    EXPECT_NE(Db().AllocCustomRace(ByID("1.2.0")), nullptr);
    // The log is opened before the refused allocation so that it catches the report made by that
    // call.
    testsupport::ReportLog log;
    EXPECT_EQ(Db().AllocCustomRace(ByID("1.2.0")), nullptr) << "a fifth custom race";
    EXPECT_NE(log.Text().find("custom races are in use"), std::string::npos);
    EXPECT_EQ(Db().GetRaceCount(), statics + 4);
    // Custom copies share their base race's event hash; the catalogue is searched first.
    EXPECT_NE(ByID("1.2.0")->GetIndex(), nullptr);
}

TEST_F(RaceDatabaseTest, ARaceIsFoundFromItsActivity)
{
    Build({Race("race_a", "1.1.0"), Race("race_b", "1.2.0")});
    GRaceCustom *custom = Db().AllocCustomRace(ByID("1.2.0"));
    // The activity must be created first; it is what the lookup from activity to race matches on.
    custom->CreateRaceActivity();
    ASSERT_NE(custom->GetRaceActivity(), nullptr);
    EXPECT_EQ(Db().GetRaceFromActivity(custom->GetRaceActivity()), custom);
    EXPECT_EQ(Db().GetRaceFromActivity(nullptr), nullptr);
    Db().FreeCustomRace(custom);
}

TEST_F(RaceDatabaseTest, AFreedStartupRaceLivesUntilTheStartupRaceIsCleared)
{
    Build({Race("race_a", "1.1.0")});
    const unsigned int statics = Db().GetRaceCount();
    GRaceCustom *custom = Db().AllocCustomRace(ByID("1.1.0"));
    Db().SetStartupRace(custom, GRace::kRaceContext_Career);
    // Freeing the race while it is the start-up race only marks it as freed by its owner. The
    // pointer stays good until ClearStartupRace, which destroys the race; after that it must not
    // be dereferenced.
    Db().FreeCustomRace(custom);
    EXPECT_EQ(Db().GetStartupRace(), custom);
    EXPECT_EQ(Db().GetStartupRaceContext(), GRace::kRaceContext_Career);
    EXPECT_EQ(Db().GetRaceCount(), statics + 1) << "still alive";
    EXPECT_TRUE(custom->GetFreedByOwner());

    Db().ClearStartupRace();
    EXPECT_EQ(Db().GetStartupRace(), nullptr);
    EXPECT_EQ(Db().GetStartupRaceContext(), GRace::kRaceContext_QuickRace);
    EXPECT_EQ(Db().GetRaceCount(), statics) << "destroyed with the clear";

    // Not freed by its owner: clearing leaves it to the owner.
    GRaceCustom *kept = Db().AllocCustomRace(ByID("1.1.0"));
    Db().SetStartupRace(kept, GRace::kRaceContext_QuickRace);
    Db().SetStartupRace(kept, GRace::kRaceContext_Online);
    EXPECT_EQ(Db().GetStartupRaceContext(), GRace::kRaceContext_Online) << "set again: only the context changes";
    Db().ClearStartupRace();
    EXPECT_EQ(Db().GetRaceParameters(statics), kept);
    // The race is no longer the start-up race, so this time freeing it destroys it at once and the
    // count drops back.
    Db().FreeCustomRace(kept);
    EXPECT_EQ(Db().GetRaceCount(), statics);
}

TEST_F(RaceDatabaseTest, TheStartupRaceIsClearedWhenItsParentVaultUnloads)
{
    Build({Race("race_a", "1.1.0")});
    GRaceCustom *custom = Db().AllocCustomRace(ByID("1.1.0"));
    Db().SetStartupRace(custom, GRace::kRaceContext_QuickRace);
    // Freed while still the start-up race, so the custom race is only waiting for the clear that
    // the unloading notice brings about.
    Db().FreeCustomRace(custom);
    ASSERT_TRUE(Vault("bin1")->IsLoaded());
    GRaceParameters *race = ByID("1.1.0");
    ASSERT_NE(race->GetGameplayObj(), nullptr);

    // The two notices are sent by hand. On unloading, the catalogued race must drop its gameplay
    // record, as that belongs to the vault, and on loading it picks one up again; the race pointer
    // itself stays valid throughout.
    Db().NotifyVaultUnloading(Vault("bin1"));
    EXPECT_EQ(Db().GetStartupRace(), nullptr);
    EXPECT_EQ(race->GetGameplayObj(), nullptr) << "the race lets its record go";
    EXPECT_EQ(race->GetEventHash(), Hash("1.1.0")) << "its index stays";
    Db().NotifyVaultLoaded(Vault("bin1"));
    EXPECT_NE(race->GetGameplayObj(), nullptr);
}

struct UnlockCase
{
    const char *name;
    // These map in order to availableQR, availableOnline, initiallyUnlocked, boss and dday. The
    // cases are filled by position, so a new field has to go in both places.
    bool quickRace, online, challenge, boss, dday;
    // Whether start-up claims a record for the race at all; a race with nothing unlocked takes
    // none.
    bool hasRecord;
    uint32_t flags;
};

TEST_F(RaceDatabaseTest, InitialUnlocksFollowTheRaceFlags)
{
    // Three rules show here. The challenge flag alone unlocks the quick race, a boss race ignores
    // that flag, and a d-day race unlocks nothing whatever else is set. So "boss online", with
    // online and challenge both set, gets the online bit only, where the same race without a boss
    // would be expected to gain the quick-race bit too.
    const UnlockCase cases[] = {
        {"quick race", true, false, false, false, false, true, GRaceDatabase::kUnlocked_QuickRace},
        {"online", false, true, false, false, false, true, GRaceDatabase::kUnlocked_Online},
        {"challenge only", false, false, true, false, false, true, GRaceDatabase::kUnlocked_QuickRace},
        {"boss with challenge only", false, false, true, true, false, false, 0},
        {"boss in quick race", true, false, true, true, false, true, GRaceDatabase::kUnlocked_QuickRace},
        {"boss online", false, true, true, true, false, true, GRaceDatabase::kUnlocked_Online},
        {"nothing", false, false, false, false, false, false, 0},
        {"d-day", true, true, true, false, true, false, 0},
    };
    std::vector<RaceDesc> races;
    for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const std::string id = "2." + std::to_string(i) + ".0";
        RaceDesc race = Race(("race_" + std::to_string(i)).c_str(), id.c_str());
        race.availableQR = cases[i].quickRace;
        race.availableOnline = cases[i].online;
        race.initiallyUnlocked = cases[i].challenge;
        race.boss = cases[i].boss;
        race.dday = cases[i].dday;
        races.push_back(race);
    }
    Build(races);
    for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Looked up through Record, since asking with GetScoreInfo would create the very record
        // whose absence some cases expect.
        const GRaceSaveInfo *record = Record(("2." + std::to_string(i) + ".0").c_str());
        ASSERT_EQ(record != nullptr, cases[i].hasRecord);
        if (record)
        {
            EXPECT_EQ(record->mFlags, cases[i].flags);
        }
    }
}

TEST_F(RaceDatabaseTest, AFullTableGivesNoRecordForANewHash)
{
    // Two races give a table of two records, so the third distinct hash below finds no room.
    Build({Race("race_a", "1.1.0"), Race("race_b", "1.2.0")});
    ASSERT_EQ(Record("1.1.0"), nullptr);
    GRaceSaveInfo *a = Db().GetScoreInfo(Hash("1.1.0"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mFlags, 0u);
    EXPECT_EQ(Db().GetScoreInfo(Hash("1.1.0")), a) << "found again, not claimed twice";
    // A hash that no catalogued race has is still given a record; this one takes the last free
    // place.
    EXPECT_NE(Db().GetScoreInfo(Hash("7.7.7")), nullptr);
    EXPECT_EQ(Db().GetScoreInfo(Hash("8.8.8")), nullptr);
    // Even a mask of all bits is not met when the hash has no record.
    EXPECT_FALSE(Db().CheckRaceScoreFlags(Hash("8.8.8"), 0xFFFFFFFFu));
    EXPECT_EQ(Db().GetScoreInfo(0), nullptr) << "hash 0 marks a free record";

    a->mFlags = GRaceDatabase::kCompleted_ContextCareer | GRaceDatabase::kUnlocked_QuickRace;
    // The career bit alone satisfies ContextAny, so the check passes when one of the mask's bits
    // is set and does not need them all.
    EXPECT_TRUE(Db().CheckRaceScoreFlags(Hash("1.1.0"), GRaceDatabase::kCompleted_ContextAny));
    // Clears the career completion only; the unlock bit beside it has to survive.
    Db().ResetCareerCompleteFlag(Hash("1.1.0"));
    EXPECT_EQ(a->mFlags, uint32_t(GRaceDatabase::kUnlocked_QuickRace));
}

// Call Build before Run, because Run looks the race up in the catalogue, and Run before
// UpdateRaceScore, which is given neither race nor racer.
class RaceScoreTest : public RaceDatabaseTest
{
  protected:
    // A race status running the race, whose only racer is the player's.
    GRacerInfo &Run(const char *eventID, GRace::Context context)
    {
        // Assignment alone would construct the new status while the old one is still alive and
        // destroy the old one afterwards. GRaceStatus is reached through a static Get, so the old
        // one must be gone first.
        mStatus.reset();
        mStatus = std::make_unique<GRaceStatus>(ByID(eventID));
        mStatus->SetRaceContext(context);
        GRacerInfo *racer = mStatus->AddSimablePlayer(mPlayer.GetSimable());
        // Finished and ranked first is what the score update requires of the player; tests that
        // want no result undo one of the two. The returned racer belongs to the status, so the
        // reference ends with the next Run.
        racer->mFinishedRacing = true;
        racer->mRanking = 1;
        return *racer;
    }

    // Declared before mStatus so that it is destroyed after it: the status refers to this player's
    // car.
    ListedPlayer mPlayer;
    std::unique_ptr<GRaceStatus> mStatus;
};

// A circuit and a knockout both keep the best lap.
TEST_F(RaceScoreTest, ACircuitKeepsTheBestLapOfEarlierWins)
{
    RaceDesc circuit = Race("race_c", "3.1.0", "circuit");
    circuit.numLaps = 3;
    RaceDesc knockout = Race("race_k", "3.2.0", "knockout");
    knockout.numLaps = 3;
    Build({circuit, knockout});
    for (const char *eventID : {"3.1.0", "3.2.0"})
    {
        SCOPED_TRACE(eventID);
        GRacerInfo &racer = Run(eventID, GRace::kRaceContext_QuickRace);
        GRaceSaveInfo *record = Db().GetScoreInfo(Hash(eventID));
        // The stored time counts as an earlier best only when the record carries a completion
        // flag.
        record->mFlags = GRaceDatabase::kCompleted_ContextQuickRace;
        record->mHighScores.mBestTime = 61.0f;

        // The best of these laps is 62.5, still slower than the stored 61.0, so the record must
        // not move.
        const float slower[] = {63.0f, 62.5f, 64.0f};
        for (unsigned int lap = 0; lap < 3; ++lap)
            mStatus->SetLapTime(lap, racer.GetIndex(), slower[lap]);
        Db().UpdateRaceScore(true);
        EXPECT_EQ(record->mHighScores.mBestTime, 61.0f);

        // Laps are numbered from 0, so this replaces the third lap's 64.0. The best lap is now
        // 60.2, which beats 61.0.
        mStatus->SetLapTime(2, racer.GetIndex(), 60.2f);
        Db().UpdateRaceScore(true);
        EXPECT_EQ(record->mHighScores.mBestTime, 60.2f);
    }
}

TEST_F(RaceScoreTest, NoWinningPlayerChangesNothing)
{
    Build({Race("race_a", "1.1.0")});
    GRacerInfo &racer = Run("1.1.0", GRace::kRaceContext_Career);
    // Finished but second: no record is even claimed. The second half tries the reverse, ranked
    // first but not finished.
    racer.mRanking = 2;
    racer.mTopSpeed = 50.0f;
    racer.mRaceTimer.SetTime(90.0f);
    Db().UpdateRaceScore(true);
    EXPECT_EQ(Record("1.1.0"), nullptr);
    racer.mRanking = 1;
    racer.mFinishedRacing = false;
    Db().UpdateRaceScore(true);
    EXPECT_EQ(Record("1.1.0"), nullptr);
}

struct ResultCase
{
    const char *type;
    float stored, result;
    bool doneBefore;
    // The expected value is kept as raw bits because some race types store a float and one stores
    // a whole number in the same place.
    uint32_t expectedBits; // of mHighScores
};

// Time and points share their storage in HighScores, so writing the one and reading the other
// gives the float's bit pattern for an exact comparison.
uint32_t Bits(float value)
{
    GRaceSaveInfo::HighScores scores;
    scores.mBestTime = value;
    return scores.mBestPoints;
}

TEST_F(RaceScoreTest, TheBestResultFollowsTheRaceType)
{
    // For timed types the lower value wins, for speedtrap and cashgrab the higher. An uncompleted
    // record has no best to defend, so 90.0 replaces 80.0 in the third case although it is slower.
    // The checkpointrace result is cut to a whole number, 41.9 to 41, and a challenge leaves the
    // stored value alone.
    const ResultCase cases[] = {
        {"p2p", 80.0f, 90.0f, true, Bits(80.0f)},
        {"p2p", 80.0f, 75.5f, true, Bits(75.5f)},
        {"p2p", 80.0f, 90.0f, false, Bits(90.0f)},
        {"drag", 12.0f, 11.0f, true, Bits(11.0f)},
        {"tollbooth", 80.0f, 75.5f, true, Bits(75.5f)},
        {"speedtrapjump", 80.0f, 75.5f, true, Bits(75.5f)},
        {"milestonejump", 80.0f, 75.5f, true, Bits(75.5f)},
        {"speedtrap", 300.0f, 250.0f, true, Bits(300.0f)},
        {"speedtrap", 300.0f, 350.0f, true, Bits(350.0f)},
        {"cashgrab", 1000.0f, 1500.0f, true, Bits(1500.0f)},
        {"checkpointrace", 0.0f, 41.9f, false, 41u},
        {"challenge", 5.0f, 1.0f, false, Bits(5.0f)},
    };
    std::vector<RaceDesc> races;
    for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        races.push_back(Race(("race_" + std::to_string(i)).c_str(), ("4." + std::to_string(i)).c_str(), cases[i].type));
    Build(races);
    for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const ResultCase &c = cases[i];
        const std::string id = "4." + std::to_string(i);
        SCOPED_TRACE(std::string(c.type) + " " + id);
        GRacerInfo &racer = Run(id.c_str(), GRace::kRaceContext_QuickRace);
        // The same value goes to the timer and to the points, so one column of the table serves
        // timed and points races alike.
        racer.mRaceTimer.SetTime(c.result);
        racer.mPointTotal = c.result;
        GRaceSaveInfo *record = Db().GetScoreInfo(Hash(id.c_str()));
        // The earlier completion is a career one while the race is run as a quick race: a
        // completion in another context still makes the stored result count.
        record->mFlags = c.doneBefore ? GRaceDatabase::kCompleted_ContextCareer : 0;
        record->mHighScores.mBestTime = c.stored;
        // False means the race was not completed. The best result is updated all the same, but no
        // completion flag is added.
        Db().UpdateRaceScore(false);
        EXPECT_EQ(record->mHighScores.mBestPoints, c.expectedBits);
        EXPECT_EQ(record->mFlags, c.doneBefore ? uint32_t(GRaceDatabase::kCompleted_ContextCareer) : 0u)
            << "not completed: no flag";
    }
}

TEST_F(RaceScoreTest, ACompletedCareerRaceKeepsTheFastestSpeedsAndCountsTowardsItsBin)
{
    // Both races are world races of bin 1, so the quick race at the end goes uncounted because of
    // its context and not because it lies outside the bin.
    Build({Race("race_a", "1.1.0"), Race("race_b", "1.2.0")}, {"race_a", "race_b"});
    GRacerInfo &racer = Run("1.1.0", GRace::kRaceContext_Career);
    // Speeds are stored in hundredths: 55.555 becomes 5555, and the average of 1000 over 50
    // seconds is 20.0, stored as 2000.
    racer.mTopSpeed = 55.555f;
    racer.mDistanceDriven = 1000.0f;
    racer.mRaceTimer.SetTime(50.0f);
    Db().UpdateRaceScore(true);
    const GRaceSaveInfo *record = Record("1.1.0");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mTopSpeed, 5555u) << "hundredths, truncated";
    EXPECT_EQ(record->mAverageSpeed, 2000u);
    EXPECT_EQ(record->mFlags, uint32_t(GRaceDatabase::kCompleted_ContextCareer));
    EXPECT_EQ(Db().GetBinNumber(1)->GetAwardedRaceWins(), 1u);

    // The two speeds are kept independently. The top speed of 40.0 is below the stored 55.55 and
    // is ignored, while 2000 over the same 50 seconds averages 40.0 and replaces 20.0. Completing
    // the race again adds no second win to the bin.
    racer.mTopSpeed = 40.0f;
    racer.mDistanceDriven = 2000.0f;
    Db().UpdateRaceScore(true);
    EXPECT_EQ(record->mTopSpeed, 5555u);
    EXPECT_EQ(record->mAverageSpeed, 4000u);

    Run("1.2.0", GRace::kRaceContext_QuickRace);
    Db().UpdateRaceScore(true);
    EXPECT_EQ(Record("1.2.0")->mFlags, uint32_t(GRaceDatabase::kCompleted_ContextQuickRace));
    EXPECT_EQ(Db().GetBinNumber(1)->GetAwardedRaceWins(), 1u) << "a quick race wins nothing in the career";
}

TEST_F(RaceDatabaseTest, LoadBestScoresKeepsOnlyRecordsOfCataloguedRaces)
{
    RaceDesc unlocked = Race("race_a", "1.1.0");
    // Gives this race an unlocked record from start-up, which lets the test see that loading
    // replaces the table and that clearing brings the unlock back.
    unlocked.availableQR = true;
    Build({unlocked, Race("race_b", "1.2.0")});
    auto saved = [](const char *id, float best)
    {
        GRaceSaveInfo info{};
        info.mRaceHash = id ? Hash(id) : 0;
        info.mFlags = GRaceDatabase::kCompleted_ContextCareer;
        info.mHighScores.mBestTime = best;
        return info;
    };
    // In turn: 5.5.5 is not catalogued and is dropped, 1.2.0 takes record 0, hash 0 is skipped,
    // 1.1.0 takes record 1. The repeated 1.2.0 comes too late, so 70.0 stays although 60.0 is the
    // better time.
    const GRaceSaveInfo records[] = {saved("5.5.5", 1.0f), saved("1.2.0", 70.0f), saved(nullptr, 2.0f),
                                     saved("1.1.0", 80.0f), saved("1.2.0", 60.0f)};
    Db().LoadBestScores(records, 5);
    const GRaceSaveInfo *table = Db().GetScoreTable();
    EXPECT_EQ(table[0].mRaceHash, Hash("1.2.0"));
    EXPECT_EQ(table[0].mHighScores.mBestTime, 70.0f);
    EXPECT_EQ(table[1].mRaceHash, Hash("1.1.0"));
    EXPECT_EQ(table[1].mFlags, uint32_t(GRaceDatabase::kCompleted_ContextCareer)) << "copied whole: no unlock added";
    EXPECT_EQ(Db().GetScoreCount(), 2u) << "the table is full: the last record is not taken";

    // Clearing returns the table to its start-up state in place, so the table pointer is still
    // good: the unlocked race is in record 0 and record 1 is free.
    Db().ClearRaceScores();
    EXPECT_EQ(table[0].mRaceHash, Hash("1.1.0"));
    EXPECT_EQ(table[0].mFlags, uint32_t(GRaceDatabase::kUnlocked_QuickRace));
    EXPECT_EQ(table[1].mRaceHash, 0u);
}

TEST_F(RaceDatabaseTest, TheBinBlockRoundTripsAndSkipsUnknownBins)
{
    Build({Race("race_a", "1.1.0")});
    Db().GetBinNumber(1)->SetCompletedChallenges(7);
    Db().GetBinNumber(1)->SetRacesWon(3);
    Db().GetBinNumber(2)->SetRacesWon(9);
    // A four-byte count, then eight bytes for each of the two bins: number, payload length,
    // completed challenges and races won, two bytes apiece.
    std::vector<uint8_t> block(4 + 2 * 8);
    EXPECT_EQ(Db().SerializeBins(block.data(), static_cast<unsigned int>(block.size() - 1)), 0u) << "no room";
    ASSERT_EQ(Db().SerializeBins(block.data(), static_cast<unsigned int>(block.size())), block.size());
    // Zeroed so that the values checked below can only have come out of the block.
    for (unsigned int n : {1u, 2u})
    {
        Db().GetBinNumber(static_cast<int>(n))->SetCompletedChallenges(0);
        Db().GetBinNumber(static_cast<int>(n))->SetRacesWon(0);
    }
    EXPECT_EQ(Db().DeserializeBins(block.data(), static_cast<unsigned int>(block.size())), block.size());
    EXPECT_EQ(Db().GetBinNumber(1)->GetCompletedChallenges(), 7u);
    EXPECT_EQ(Db().GetBinNumber(1)->GetAwardedRaceWins(), 3u);
    EXPECT_EQ(Db().GetBinNumber(2)->GetAwardedRaceWins(), 9u);

    // Bin 40 is unknown; its longer record is stepped over whole and bin 2 still reads.
    BeWriter other;
    // The length counts the payload after number and length. The count takes 4 bytes, bin 40 takes
    // 4 + 8 and bin 2 takes 4 + 4, which makes 24. Bin 1 then announces 4 bytes but only 2 follow,
    // so reading stops there.
    other.U32(3).U16(40).U16(8).U16(1).U16(1).U32(0x01020304u).U16(2).U16(4).U16(5).U16(6).U16(1).U16(4).U16(11);
    testsupport::ReportLog log;
    const unsigned int read = Db().DeserializeBins(other.Data().data(), static_cast<unsigned int>(other.Size()));
    EXPECT_EQ(read, 24u) << "the cut third record is not read";
    EXPECT_EQ(Db().GetBinNumber(2)->GetCompletedChallenges(), 5u);
    EXPECT_EQ(Db().GetBinNumber(2)->GetAwardedRaceWins(), 6u);
    EXPECT_EQ(Db().GetBinNumber(1)->GetCompletedChallenges(), 7u) << "bin 1's record was cut off";
    EXPECT_NE(log.Text().find("runs past the end"), std::string::npos);
}

TEST_F(RaceDatabaseTest, TheNextDDayRaceIsTheFirstNotDoneInTheCareer)
{
    std::vector<RaceDesc> races;
    // The races are built from the database's own list, whose order decides which one is next.
    for (const char *id : GRaceDatabase::sDDayRaces)
    {
        RaceDesc race = Race(("dday_" + std::string(id)).c_str(), id);
        race.dday = true;
        races.push_back(race);
    }
    Build(races);
    EXPECT_STREQ(Db().GetNextDDayRace(), "16.1.0");
    // D-day races get no record at start-up, so GetScoreInfo claims one here; with a record per
    // race in the table there is room for all of them.
    Db().GetScoreInfo(Hash("16.1.0"))->mFlags = GRaceDatabase::kCompleted_ContextCareer;
    Db().GetScoreInfo(Hash("16.2.2"))->mFlags = GRaceDatabase::kCompleted_ContextQuickRace;
    EXPECT_STREQ(Db().GetNextDDayRace(), "16.2.2") << "a quick-race completion does not count";
    for (const char *id : GRaceDatabase::sDDayRaces)
        Db().GetScoreInfo(Hash(id))->mFlags = GRaceDatabase::kCompleted_ContextCareer;
    EXPECT_EQ(Db().GetNextDDayRace(), nullptr);
}
// The quick-race settings of the front end fill a custom race: traffic 1, 2, 3 as 10, 30, 50 %.
TEST_F(RaceDatabaseTest, FrontEndSettingsFillACustomRace)
{
    Build({Race("race_a", "1.1.0")});
    struct Case
    {
        // Values 1 to 3 have a percentage; 4 is beyond the known settings and gives no traffic,
        // the same as 0.
        uint8_t traffic;
        int percent;
    } cases[] = {{0, 0}, {1, 10}, {2, 30}, {3, 50}, {4, 0}};
    for (const Case &c : cases)
    {
        GRaceCustom *custom = Db().AllocCustomRace(ByID("1.1.0"));
        ASSERT_NE(custom, nullptr);
        RaceSettings settings;
        settings.TrafficDensity = c.traffic;
        settings.TrackDirection = 1;
        settings.CopsOn = true;
        settings.CopDensity = 2;
        cFrontendDatabase::FillCustomRace(custom, &settings);
        EXPECT_EQ(custom->GetTrafficDensity(), c.percent) << static_cast<int>(c.traffic);
        EXPECT_TRUE(custom->GetReversed());
        EXPECT_EQ(custom->GetHeatLevel(), 2);
        // There are five cases but only four custom-race slots, so without this the last
        // allocation would return null.
        Db().FreeCustomRace(custom);
    }
    cFrontendDatabase::FillCustomRace(nullptr, nullptr); // nothing to fill
}
} // namespace race_database_test
