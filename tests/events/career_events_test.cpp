/*
 * Drives the career events against a small gameplay pack built in memory and checks what they
 * change in the global career state. Build writes the pack, starts the gameplay code and makes the
 * race status; it must run before an event is made. EEnterBin and EAwardUpgrade act while they are
 * constructed, so their results are read straight after new, whereas the SMS and the knockout text
 * are checked after EventManager::RunEvents. The unlock table, the marker manager and FEDatabase
 * are globals, so the fixture resets them on both sides of a test.
 */
#include "attrib/attrib_key.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/race_database_entry.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "main/event_queue.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "support/ai_fixture.h"
#include "support/message_hud.h"
#include "support/player_fake.h"
#include "support/race_writer.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace career_events_test
{
using testsupport::AttribValue;
using testsupport::CollectionKey;

// Bins 16 down to 13, each with a milestone and a speed trap of its own and a child vault; bin 15
// unlocks an upgrade and bin 14 a reward marker. Three award collections: an upgrade, a marker, and
// one that names both.
class CareerEventsTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // The career code reaches the profile through this global, so it has to point at the
        // fixture's own database before a test sets the current bin.
        FEDatabase = &mDatabase;
        DefaultUnlockData();
        TheFEMarkerManager.Default();
    }
    void TearDown() override
    {
        // The race status goes first, while the gameplay set up by the base class still stands;
        // the base TearDown comes last for the same reason.
        mStatus.reset();
        FEDatabase = nullptr;
        DefaultUnlockData();
        TheFEMarkerManager.Default();
        GameplayTest::TearDown();
    }

    // Order matters here: the schema fields are declared before the collections that set them, the
    // pack is put in place before StartUp reads it, and the race status is made once the game is
    // up.
    void Build()
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::ClassDesc &cls = pack.Schema().Class("gameplay");
        // DeclareRaceFields may already have declared these two, so each is added only if the
        // class lacks it.
        for (const char *name : {"GoalEasy", "ThreshholdSpeed"})
            if (cls.Find(name) == nullptr)
                cls.Field(name, "float");
        cls.Field(kUpgradeAward, "int");
        cls.Field(kMarkerAward, "const char*");
        cls.Field(kMarkerPart, "const char*");
        cls.Field("UpgradeLevel", "int");
        pack.MilestoneType("cops_damaged", 1);
        pack.Template("milestone");
        pack.Template("speedtrap", "trigger");
        // The part name sits in the kMarkerPart field even though this award gives no marker:
        // "engine" with level 2 ends up as UNLOCKABLE_THING_PUT_ENGINE at level 2.
        pack.Collection("gpcore", "award_up")
            .Set(kUpgradeAward, 1)
            .Set(kMarkerPart, AttribValue::String("engine"))
            .Set("UpgradeLevel", 2);
        pack.Collection("gpcore", "award_marker")
            .Set(kMarkerAward, AttribValue::String("backroom"))
            .Set(kMarkerPart, AttribValue::String("brakes"));
        // Carries the upgrade and the marker fields together, so a test can tell which of them
        // wins.
        pack.Collection("gpcore", "award_both")
            .Set(kUpgradeAward, 1)
            .Set("UpgradeLevel", 1)
            .Set(kMarkerAward, AttribValue::String("backroom"))
            .Set(kMarkerPart, AttribValue::String("brakes"));
        // Keys gathered in the loop below; they become the Children arrays of the two parent
        // collections once the bins are written.
        std::vector<AttribValue> milestones, traps;
        for (int bin = 13; bin <= 16; ++bin)
        {
            const std::string ms = "ms_" + std::to_string(bin), trap = "trap_" + std::to_string(bin);
            pack.Collection("gpcore", ms.c_str(), "milestone")
                .Set("MilestoneName", AttribValue::String("cops_damaged"))
                .Set("BinIndex", bin)
                .Set("GoalEasy", 10.0f);
            pack.Collection("gpcore", trap.c_str(), "speedtrap").Set("BinIndex", bin).Set("ThreshholdSpeed", 100.0f);
            milestones.push_back(CollectionKey(ms.c_str()));
            traps.push_back(CollectionKey(trap.c_str()));
            testsupport::RaceBinDesc desc;
            desc.name = "bin_" + std::to_string(bin);
            desc.vault = "bin" + std::to_string(bin);
            desc.binIndex = bin;
            // For bin 15 this gives race "race_15" with the event id "15.1.0", the only race of
            // its bin.
            testsupport::RaceDesc race(("race_" + std::to_string(bin)).c_str(), (std::to_string(bin) + ".1.0").c_str());
            desc.races = {race};
            if (bin == 15)
                desc.baselineUnlocks = {"award_up"};
            if (bin == 14)
                desc.baselineUnlocks = {"award_marker"};
            testsupport::AddRaceBin(pack, desc);
        }
        // The parents list the records of the four bins, from 13 up to 16.
        pack.Collection("gpcore", "milestones").SetArray("Children", milestones);
        pack.Collection("gpcore", "speedtraps").SetArray("Children", traps);
        PutPack(pack);
        StartUp();
        mStatus = std::make_unique<GRaceStatus>(nullptr);
    }

    // Returns a reference into the profile, so tests both set and read the bin through it. It is
    // one unsigned byte, which is why wider values are cast before they are stored.
    unsigned char &CurrentBin() { return mDatabase.CurrentUserProfiles[0].TheCareerSettings.CurrentBin; }
    // A milestone that cannot be found counts as not available, so a bin missing from the pack
    // reads as false and does not crash.
    bool Available(int bin)
    {
        GMilestone *m = GManager::Get()->FindMilestone(Attrib::StringToKey(("ms_" + std::to_string(bin)).c_str()));
        return m != nullptr && m->GetIsAvailable();
    }
    bool TrapUnlocked(int bin)
    {
        GSpeedTrap *t = GManager::Get()->FindSpeedTrap(Attrib::StringToKey(("trap_" + std::to_string(bin)).c_str()));
        return t != nullptr && t->GetIsUnlocked();
    }
    bool VaultLoaded(int bin)
    {
        GVault *vault = Vault(("bin" + std::to_string(bin)).c_str());
        return vault != nullptr && vault->IsLoaded();
    }
    // The bins from 16 down to 13 whose milestone and speed trap were enabled.
    std::vector<int> EnabledBins()
    {
        // The milestone and the speed trap of a bin must be switched together; a mismatch fails
        // with the bin number, and the milestone then decides the result. Bins are listed
        // downward, in the order of the walk, so entering 13 from 16 gives {15, 14, 13}.
        std::vector<int> bins;
        for (int bin = 16; bin >= 13; --bin)
        {
            EXPECT_EQ(Available(bin), TrapUnlocked(bin)) << bin;
            if (Available(bin))
                bins.push_back(bin);
        }
        return bins;
    }

    // Field names are used here exactly as spelled, both to declare the fields and to set them.
    static constexpr const char *kUpgradeAward = "#0E0113FE";
    static constexpr const char *kMarkerAward = "#06A077D5";
    static constexpr const char *kMarkerPart = "#3C2FDAAB";
    static int BrakeMarkers() { return TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_BRAKES, 0); }
    cFrontendDatabase mDatabase;
    std::unique_ptr<GRaceStatus> mStatus;
};

// Starting at bin 16 with target 16 there is no step to take, so nothing is enabled and the new
// mark of 3 survives. With target 15 there is one step, and bin 15 is the only one touched.
TEST_F(CareerEventsTest, EnteringABinWalksDownOneBinAtATime)
{
    Build();
    CurrentBin() = 16;
    // A mark on a part that no award in the pack names: it can change only if the new marks are
    // cleared as a whole.
    TheUnlockData[UNLOCKABLE_THING_SPOILERS].CareerIsNewPart = 3;
    new EEnterBin(16);
    EXPECT_EQ(CurrentBin(), 16);
    EXPECT_TRUE(EnabledBins().empty());
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_SPOILERS].CareerIsNewPart, 3);

    // Outside gameplay each bin reached loads its vault, clears the new marks and then awards its
    // unlocks: bin 15's engine upgrade of level 2 is unlocked and new in the career.
    new EEnterBin(15);
    EXPECT_EQ(CurrentBin(), 15);
    EXPECT_EQ(EnabledBins(), (std::vector<int>{15}));
    EXPECT_TRUE(VaultLoaded(15));
    EXPECT_FALSE(VaultLoaded(14));
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_SPOILERS].CareerIsNewPart, UNLOCK_IS_OLD);
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_PUT_ENGINE].CareerUnlockLevel, 2);
    // The engine is still new after the step because the marks are cleared before the award; the
    // other order would wipe the mark that the award has just set.
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_PUT_ENGINE].CareerIsNewPart, 2);
    // Level 2 and level 3 test both sides of the limit: the award opens up to its own level and no
    // further.
    EXPECT_TRUE(UnlockSystem::IsPerfPackageUnlocked(UNLOCK_CAREER_MODE, Physics::Upgrades::PUT_ENGINE, 2, 0, false));
    EXPECT_FALSE(UnlockSystem::IsPerfPackageUnlocked(UNLOCK_CAREER_MODE, Physics::Upgrades::PUT_ENGINE, 3, 0, false));
    // The brake marker belongs to bin 14, which this walk does not reach.
    EXPECT_EQ(BrakeMarkers(), 0);
}

// The same walk between BeginGameplay and EndGameplay, now over three bins. Milestones and speed
// traps are enabled for 15, 14 and 13, but no vault is loaded, the mark of 3 stays, and neither
// the engine upgrade of bin 15 nor the marker of bin 14 is given.
TEST_F(CareerEventsTest, InGameplayTheStepsEnableRecordsOnly)
{
    Build();
    GManager::Get()->BeginGameplay();
    CurrentBin() = 16;
    TheUnlockData[UNLOCKABLE_THING_SPOILERS].CareerIsNewPart = 3;
    new EEnterBin(13);
    EXPECT_EQ(CurrentBin(), 13);
    EXPECT_EQ(EnabledBins(), (std::vector<int>{15, 14, 13}));
    for (int bin : {15, 14, 13})
        EXPECT_FALSE(VaultLoaded(bin)) << bin;
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_SPOILERS].CareerIsNewPart, 3);
    EXPECT_EQ(TheUnlockData[UNLOCKABLE_THING_PUT_ENGINE].CareerUnlockLevel, 0);
    EXPECT_EQ(BrakeMarkers(), 0);
    GManager::Get()->EndGameplay();
}

// A target of 0 stops at bin 1, and a current bin of 1 or less walks nowhere (counted unsigned,
// either would never end).
TEST_F(CareerEventsTest, TheWalkEndsAtBinOne)
{
    Build();
    struct Case
    {
        // From 16 to 0 the walk passes bins 12 to 1, for which the pack has no data, and still
        // counts down to 1. From 0 to 5 the target lies above the current bin, so the bin stays at
        // 0.
        int from, target, end;
    } cases[] = {{16, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 5, 0}};
    for (const Case &c : cases)
    {
        CurrentBin() = static_cast<unsigned char>(c.from);
        new EEnterBin(c.target);
        EXPECT_EQ(CurrentBin(), c.end) << c.from << " to " << c.target;
    }
}

TEST_F(CareerEventsTest, AnAwardIsAnUpgradeBeforeAMarker)
{
    Build();
    struct Case
    {
        const char *collection;
        eUnlockableEntity unlocked; // unknown: none
        // The level expected for the unlocked part, and the number of brake markers expected in
        // the inventory.
        int level, markers;
    } cases[] = {{"award_both", UNLOCKABLE_THING_PUT_BRAKES, 1, 0},
                 {"award_up", UNLOCKABLE_THING_PUT_ENGINE, 2, 0},
                 {"award_marker", UNLOCKABLE_THING_UNKNOWN, 0, 1},
                 {"nosuch", UNLOCKABLE_THING_UNKNOWN, 0, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.collection);
        // Awards add to global state, so each case starts from the defaults; otherwise the brakes
        // unlocked by award_both would still show in the next case.
        DefaultUnlockData();
        TheFEMarkerManager.Default();
        new EAwardUpgrade(Attrib::StringToKey(c.collection));
        // Goes through the whole table, so an award that also unlocks some other part fails too.
        // In the cases without an unlock the expected level is 0 throughout.
        for (int e = 0; e < NUM_UNLOCKABLES; ++e)
            EXPECT_EQ(TheUnlockData[e].CareerUnlockLevel, e == c.unlocked ? c.level : 0) << e;
        // Outside a marker race the marker goes into the inventory at once, not into the offers.
        EXPECT_EQ(BrakeMarkers(), c.markers);
        EXPECT_EQ(TheFEMarkerManager.GetNumTempMarkers(), 0);
    }
}

using testsupport::HudPlayer;
using testsupport::MessageHud;

// Adds two players with recording HUDs and a one-entry string table, so a test can choose the
// knockout text and read what the first player is shown.
class KnockoutTest : public CareerEventsTest
{
  protected:
    void TearDown() override
    {
        // The players hold pointers to the HUDs and cars of the fixture, and the string table
        // points at mRecord. Both are let go before the base class takes the game down, so no
        // global is left pointing into a dead fixture.
        mPlayers.clear();
        RecordTable = nullptr;
        NumStringRecords = 0;
        CareerEventsTest::TearDown();
    }
    void Text(const char *text)
    {
        mText = text;
        mRecord.Hash = 0xC83F7261u;
        // Points at the characters owned by mText, so it is set again after each assignment, which
        // may move them.
        mRecord.PackedString = mText.c_str();
        RecordTable = &mRecord;
        NumStringRecords = 1;
    }
    // Two racing players, each with its HUD.
    void TwoPlayers()
    {
        Build();
        mStatus->SetRacing();
        for (int i = 0; i < 2; ++i)
        {
            // The HUD player for a car exists before that car is added to the race as a racer.
            mPlayers.push_back(std::make_unique<HudPlayer>(&mHuds[i], &mCars[i]));
            mRacers[i] = mStatus->AddSimablePlayer(&mCars[i]);
            ASSERT_NE(mRacers[i], nullptr);
        }
        mRacers[1]->SetName("Bob");
    }
    std::vector<std::string> Knockout(GRacerInfo *racer)
    {
        // Texts of an earlier knockout are dropped first, so the result holds just what this event
        // showed on the first player's HUD.
        mHuds[0].texts.clear();
        new EKnockoutRacer(racer);
        EventManager::RunEvents();
        return mHuds[0].texts;
    }

    std::string mText;
    StringRecord mRecord{};
    aitest::TestCar mCars[2];
    MessageHud mHuds[2];
    GRacerInfo *mRacers[2] = {};
    std::vector<std::unique_ptr<HudPlayer>> mPlayers;
};

TEST_F(KnockoutTest, TheOtherPlayersAreToldTheNameInTheText)
{
    TwoPlayers();
    Text("%s IS OUT");
    EXPECT_EQ(Knockout(mRacers[1]), (std::vector<std::string>{"Bob IS OUT"}));
    EXPECT_TRUE(mHuds[1].texts.empty()) << "not the player knocked out";

    // The text is data: only its first "%s" takes the name, anything else prints as it stands.
    struct Case
    {
        const char *text, *shown;
    } cases[] = {{"%n %s", "%n Bob"}, {"%s%s", "Bob%s"}, {"%d GONE", "%d GONE"}, {"OUT: %s %x", "OUT: Bob %x"}};
    for (const Case &c : cases)
    {
        Text(c.text);
        EXPECT_EQ(Knockout(mRacers[1]), (std::vector<std::string>{c.shown})) << c.text;
    }

    // Cut at 63 characters.
    mRacers[1]->SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOP");
    Text("OUT: %s");
    const std::vector<std::string> cut = Knockout(mRacers[1]);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], std::string("OUT: ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
    EXPECT_EQ(cut[0].size(), 63u);
}

TEST_F(KnockoutTest, NothingIsShownOnceTheRaceHasAWinner)
{
    TwoPlayers();
    Text("%s IS OUT");
    // Rank 1 together with the finished flag makes the first racer the winner; the text is set as
    // well, so an empty result cannot come from a missing string.
    mRacers[0]->SetRanking(1);
    mRacers[0]->mFinishedRacing = true;
    EXPECT_TRUE(Knockout(mRacers[1]).empty());
}

TEST_F(CareerEventsTest, AddSMSQueuesTheMessageAtTheDrain)
{
    Build();
    new EAddSMS(20);
    // Unlike the bin and award events, this one does nothing when made: the list stays empty until
    // the queue is drained.
    EXPECT_TRUE(GManager::Get()->GetPendingSMS().empty());
    EventManager::RunEvents();
    EXPECT_EQ(GManager::Get()->GetPendingSMS(), (std::list<int>{20}));
}
} // namespace career_events_test
