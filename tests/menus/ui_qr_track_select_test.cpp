// The quick-race track select: the list's bin order and filters, the highlighted race, scrolling
// and regions, the units of the header, the limited build's races and the empty list.
#include "menus/ui_qr_track_select.h"

#include "menus/qr_race_fixture.h"
#include "menus/ui_qr_brief.h"
#include "profile/unlock_system.h"
#include "support/feng_queue_rig.h"
#include "ui/fe_hash.h"
#include "ui/fe_screen_hashes.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ui_qr_track_select_test
{
using qr_race_fixture::Race;
using testsupport::RaceBinDesc;
using testsupport::RaceDesc;

// The race lists are left as RaceBinDesc creates them; the caller fills in those it needs.
RaceBinDesc Bin(const char *name, const char *vault, int index)
{
    RaceBinDesc bin;
    bin.name = name;
    bin.vault = vault;
    bin.binIndex = index;
    return bin;
}

// A race is listed when its own flags (neverQR, dday) allow it, its type matches mDb.RaceMode and
// its region passes the filter in the settings. A lock does not hide a race, it only marks it.
class TrackSelectOwnProcessTest : public qr_race_fixture::QRRaceScreensOwnProcessTest
{
  protected:
    // Bin 1: world "1.1" (sprint, coastal), "1.2" (circuit), boss "1.3" (sprint, city); bin 15:
    // world "15.1" (sprint, college), "15.2" (sprint, never in quick race); bin 21: world "21.1"
    // (sprint, D-Day), "21.2" (sprint, college, locked); bin 2 (not listed): "2.1" (sprint).
    void SetUp() override
    {
        // This has to come before anything is changed: the tests write process-wide variables such
        // as UnlockAllThings and TobrinBuild, and this class has no TearDown to put them back.
        SKIP_IN_A_SHARED_PROCESS();
        QRRaceScreensOwnProcessTest::SetUp();
        // With everything unlocked, 21.2 counts as open in spite of its availableQR of false. The
        // lock tests set this to 0 before they build their screen.
        UnlockAllThings = 1;
        RaceDesc a = Race("r11", "1.1", "p2p"), b = Race("r12", "1.2", "circuit"), c = Race("r13", "1.3", "p2p");
        a.region = "coastal";
        c.region = "city";
        RaceDesc d = Race("r151", "15.1", "p2p"), e = Race("r152", "15.2", "p2p");
        d.region = "college";
        e.neverQR = true;
        RaceDesc f = Race("r211", "21.1", "p2p"), g = Race("r212", "21.2", "p2p"), h = Race("r21", "2.1", "p2p");
        f.dday = true;
        g.region = "college";
        g.availableQR = false; // locked in the quick race unless everything is unlocked
        a.raceLength = 5000.0f;
        RaceBinDesc bin1 = Bin("bin_1", "bin1", 1);
        // Bin 1 carries the descriptions of all eight races, and the other bins refer to theirs by
        // name. The braces copy, so every edit of a race has to stand above this line.
        bin1.races = {a, b, c, d, e, f, g, h};
        bin1.worldRaces = {"r11", "r12"};
        bin1.bossRaces = {"r13"};
        RaceBinDesc bin15 = Bin("bin_15", "bin15", 15);
        bin15.worldRaces = {"r151", "r152"};
        RaceBinDesc bin21 = Bin("bin_21", "bin21", 21);
        bin21.worldRaces = {"r211", "r212"};
        RaceBinDesc bin2 = Bin("bin_2", "bin2", 2);
        // 2.1 is given no region, so it turns up only under filter 3.
        bin2.worldRaces = {"r21"};
        // The bins are handed over as 1, 15, 21, 2. The tests expect 21, 15, 2, 1, so a list in
        // the order given here would fail.
        BuildBins({bin1, bin15, bin21, bin2});
        mDb.SetGameMode(eFE_GAME_MODE_QUICK_RACE);
        mDb.RaceMode = GRace::kRaceType_P2P;
    }
    std::vector<std::string> Listed(UIQRTrackSelect &screen)
    {
        std::vector<std::string> ids;
        for (SelectableTrack *t = screen.Tracks.GetHead(); !screen.Tracks.EndOfList(t); t = t->GetNext())
            ids.push_back(t->pRaceParams->GetEventID());
        return ids;
    }
    RaceSettings &Settings() { return *mDb.GetQuickRaceSettings(GRace::kRaceType_P2P); }
};

TEST_F(TrackSelectOwnProcessTest, ListsBin21ThenFifteenDownWorldRacesBeforeBossRaces)
{
    ScreenConstructorData data = Data("Track_Select.fng");
    // Filter 0 lets college races through, 1 coastal, 2 city and 3 all of them. In the first row
    // 1.3 comes after 1.1 of the same bin because it is a boss race, and 1.2 is missing because it
    // is a circuit.
    const struct
    {
        int region;
        std::vector<std::string> ids;
    } rows[] = {
        {3, {"21.2", "15.1", "2.1", "1.1", "1.3"}},
        {0, {"21.2", "15.1"}},
        {1, {"1.1"}},
        {2, {"1.3"}},
    };
    for (const auto &row : rows)
    {
        // The filter is set before the screen is built, because the constructor already fills the
        // list from it.
        Settings().RegionFilterBits = static_cast<uint8_t>(row.region);
        UIQRTrackSelect screen(&data);
        EXPECT_EQ(Listed(screen), row.ids) << "region " << row.region;
        EXPECT_EQ(screen.pCurrentNode, screen.Tracks.GetHead()) << "no race chosen: the first";
    }
    mDb.RaceMode = GRace::kRaceType_Circuit;
    Settings().RegionFilterBits = 3;
    UIQRTrackSelect circuits(&data);
    EXPECT_EQ(Listed(circuits), (std::vector<std::string>{"1.2"})) << "only the race mode's races";
}

TEST_F(TrackSelectOwnProcessTest, TheChosenRaceIsHighlightedAndScrollingWraps)
{
    // A stored EventHash picks the starting race. The list is 21.2, 15.1, 2.1, 1.1, 1.3, so two
    // steps right from 2.1 reach 1.3 and a third one wraps.
    Settings().EventHash = Attrib::StringHash32("2.1");
    ScreenConstructorData data = Data("Track_Select.fng");
    UIQRTrackSelect screen(&data);
    ASSERT_NE(screen.pCurrentNode, nullptr);
    EXPECT_EQ(screen.pCurrentTrack, ByID("2.1"));
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(screen.pCurrentTrack, ByID("1.3"));
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(screen.pCurrentTrack, ByID("21.2")) << "past the last: the first";
    screen.NotificationMessage(FE_MSG_PAD_LEFT, nullptr, 0, 0);
    EXPECT_EQ(screen.pCurrentTrack, ByID("1.3"));

    // Accept writes the race into the settings of its type; the region triggers cycle with wrap.
    Settings().EventHash = 0;
    // EventHash was cleared just above because it held the hash of 2.1 from the start; now only a
    // fresh write can satisfy the next check.
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(Settings().EventHash, Attrib::StringHash32("1.3"));
    Settings().RegionFilterBits = 0;
    screen.NotificationMessage(0x5073EF13, nullptr, 0, 0); // left trigger
    EXPECT_EQ(Settings().RegionFilterBits, 3);
    screen.NotificationMessage(0xD9FEEC59, nullptr, 0, 0); // right trigger
    EXPECT_EQ(Settings().RegionFilterBits, 0);
    // The triggers rebuild the list of the live screen: under filter 0 only the two college races
    // are left.
    EXPECT_EQ(Listed(screen), (std::vector<std::string>{"21.2", "15.1"}));

    // Back forgets the race.
    screen.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(Settings().EventHash, 0u);
}

TEST_F(TrackSelectOwnProcessTest, LockedRacesShowButAreNotAcceptedAndModeMinusOneTakesTheRaceType)
{
    // 21.2 heads the list and becomes locked with this at 0. A refused accept leaves EventHash at
    // 0, which stands for no race.
    UnlockAllThings = 0;
    ScreenConstructorData data = Data("Track_Select.fng");
    {
        UIQRTrackSelect screen(&data);
        ASSERT_NE(screen.pCurrentNode, nullptr);
        EXPECT_TRUE(screen.pCurrentNode->bLocked) << "the first race is locked";
        screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
        EXPECT_EQ(Settings().EventHash, 0u);
    }
    UnlockAllThings = 1;
    UIQRTrackSelect screen(&data);
    // The mode is dropped to None only after the list was built for P2P. Accept then has to take
    // the type from the highlighted race, 21.2, which is a sprint.
    mDb.RaceMode = GRace::kRaceType_None;
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(mDb.RaceMode, GRace::kRaceType_P2P);
    EXPECT_EQ(Settings().EventHash, Attrib::StringHash32("21.2"));
}

// A locked race says which rival unlocks it: the race's own label (not the car select's), with the
// alias of its bin's rival and the bin.
TEST_F(TrackSelectOwnProcessTest, ALockedRaceNamesItsBinsRivalInTheRacesOwnLabel)
{
    UnlockAllThings = 0;
    constexpr uint32_t kLockString = 0x68215623;
    testsupport::FEngQueueRig fe;
    fe.rig.packageMaker = [](const std::string &name)
    {
        testsupport::FngPackage package = testsupport::ScreenPackage(name);
        // This is a copy, since push_back may move the vector's elements and a reference to back()
        // would then dangle. The new guid and hash turn the copy into the string that shows the
        // lock text.
        testsupport::FngObject lock = package.objects.back();
        lock.guid = 3;
        lock.nameHash = kLockString;
        package.objects.push_back(lock);
        return package.Write();
    };
    // The package must be queued and serviced before the screen is built, or there would be no
    // string object to print the lock text into.
    cFEng::mInstance->QueuePackagePush("Track_Select.fng", 0, 0, false);
    fe.Service();
    // The table's texts on the heap: its records hold 32-bit pointers.
    const std::vector<std::string> texts = {"RACE BY %s %d", "CAR BY %s %d", "ACE"};
    // The records keep bare pointers, so texts has to outlive the table. A text as short as ACE
    // may sit inside its std::string object; being an element of a vector puts that object on the
    // heap too.
    std::vector<StringRecord> records = {{kQRRivalUnlocksRace, texts[0].c_str()},
                                         {kQRRivalUnlocksCar, texts[1].c_str()},
                                         {FEHashUpper("blacklist_rival_21_aka"), texts[2].c_str()}};
    // Sorting happens before the table is published, so the lookup meets ascending hashes whatever
    // order the lines above have.
    std::sort(records.begin(), records.end(),
              [](const StringRecord &a, const StringRecord &b) { return a.Hash < b.Hash; });
    RecordTable = records.data();
    NumStringRecords = static_cast<int>(records.size());
    ScreenConstructorData data = Data("Track_Select.fng");
    std::string shown;
    {
        UIQRTrackSelect screen(&data);
        ASSERT_NE(screen.pCurrentNode, nullptr);
        EXPECT_TRUE(screen.pCurrentNode->bLocked);
        EXPECT_EQ(screen.pCurrentNode->bin, 21);
        // Bin 21 supplies both parts: it selects the alias blacklist_rival_21_aka, here ACE, and
        // it fills the %d. The text is fetched while the screen and its package still exist.
        shown = fe.Text("Track_Select.fng", kLockString);
    }
    // The global table points into records, which ends with this test, so it is unhooked first.
    RecordTable = nullptr;
    NumStringRecords = 0;
    fe.Clear();
    EXPECT_EQ(shown, "RACE BY ACE 21");
}

TEST_F(TrackSelectOwnProcessTest, AnEmptyListHasNoRaceAndNeverOpensTheOptions)
{
    // The fixture has no knockout race, so each message below meets a screen whose pCurrentTrack
    // is null.
    mDb.RaceMode = GRace::kRaceType_Knockout;
    ScreenConstructorData data = Data("Track_Select.fng");
    UIQRTrackSelect screen(&data);
    EXPECT_TRUE(screen.Tracks.IsEmpty());
    EXPECT_EQ(screen.pCurrentTrack, nullptr);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(mDb.GetQuickRaceSettings(GRace::kRaceType_Knockout)->EventHash, 0u);
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(GRaceDatabase::mObj->GetStartupRace(), nullptr);
}

TEST_F(TrackSelectOwnProcessTest, SplitScreenStraightRacesSkipTheOptionsWithOneOpponentAndNoCops)
{
    mDb.iNumPlayers = 2;
    ScreenConstructorData data = Data("Track_Select.fng");
    UIQRTrackSelect screen(&data);
    // With two players and a straight race, the end of the exit animation sets up the startup race
    // at once, from the first race in the list.
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    GRaceCustom *startup = GRaceDatabase::mObj->GetStartupRace();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->GetEventHash(), Attrib::StringHash32("21.2"));
    EXPECT_FALSE(startup->GetCopsEnabled());
    GRaceDatabase::mObj->ClearStartupRace();
}

TEST_F(TrackSelectOwnProcessTest, TheLimitedBuildListsItsOwnRacesUnlocked)
{
    // The first argument is the build's number, and the builds differ in their races: 5.4.1 is
    // accepted for 1 and refused for 2. A null ID is answered with false.
    EXPECT_TRUE(UIQRTrackSelect::IsLimitedBuildRace(1, "5.4.1"));
    EXPECT_TRUE(UIQRTrackSelect::IsLimitedBuildRace(2, "16.1.1.R")) << "case is ignored";
    EXPECT_FALSE(UIQRTrackSelect::IsLimitedBuildRace(2, "5.4.1"));
    EXPECT_FALSE(UIQRTrackSelect::IsLimitedBuildRace(3, "15.1.1"));
    EXPECT_FALSE(UIQRTrackSelect::IsLimitedBuildRace(1, nullptr));
    // Without this flag the same settings give a list headed by 21.2, so the empty list is the
    // flag's doing.
    TobrinBuild = 1;
    ScreenConstructorData data = Data("Track_Select.fng");
    UIQRTrackSelect screen(&data);
    EXPECT_TRUE(screen.Tracks.IsEmpty()) << "none of the fixture's races is one of the build's";
}

TEST(TrackSelectUnits, LengthsAndSpeedsInTheProfilesUnits)
{
    // Passing true selects metric units: 5000 m become 5 km and a speed passes unchanged. Passing
    // false converts to miles, compared with a tolerance.
    EXPECT_FLOAT_EQ(UIQRTrackSelect::LengthInUnits(5000.0f, true), 5.0f);
    EXPECT_NEAR(UIQRTrackSelect::LengthInUnits(5000.0f, false), 3.106865f, 1e-5f);
    EXPECT_FLOAT_EQ(UIQRTrackSelect::TopSpeedInUnits(200.0f, true), 200.0f);
    EXPECT_NEAR(UIQRTrackSelect::TopSpeedInUnits(200.0f, false), 124.2787f, 1e-3f);
    const struct
    {
        // The four filters form a ring: a step down from 0 gives 3, and a step up from 3 gives 0.
        int bits, dir, next;
    } regions[] = {{0, -1, 3}, {3, 1, 0}, {1, 1, 2}, {2, -1, 1}};
    for (const auto &r : regions)
        EXPECT_EQ(UIQRTrackSelect::StepRegion(r.bits, r.dir), r.next) << r.bits << " " << r.dir;
    EXPECT_EQ(UIQRTrackSelect::TitleLabel(5), 0x3070453Au);
    EXPECT_EQ(UIQRTrackSelect::TitleLabel(6), 0u);
}
} // namespace ui_qr_track_select_test
