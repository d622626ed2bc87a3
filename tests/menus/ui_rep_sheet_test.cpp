// The reputation sheet over a small career: the overview's requirement marks, rival scroll and
// beaten or available boss; the race sheet's list, medals, records in both units and map
// requests; the rival challenge as the first step of the beaten-rival flow; and the milestone and
// bounty sheets' lists, goals and jumps.
#include "gameplay/gameplay_fixture.h"

#include "audio/jvx_sound.h"
#include "data/resource_file.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/game_flow.h"
#include "menus/in_game_screens_entry.h"
#include "menus/rep_sheet_rival_flow.h"
#include "menus/ui_bounty.h"
#include "menus/ui_milestone.h"
#include "menus/ui_rep_sheet.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "support/own_process.h"
#include "support/race_writer.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_rep_sheet_test
{
using fe_screen_fixture::HeldLanguage;
using fe_screen_fixture::ScreenPackageBuilder;
using testsupport::AttribValue;
using testsupport::CollectionKey;
using testsupport::RaceBinDesc;
using testsupport::RaceDesc;

constexpr const char *kOverview = "SafeHouseReputationOverview.fng";
constexpr const char *kRaceSheet = "SafeHouseRaceSheet.fng";
constexpr const char *kChallenge = "SafeHouseRivalChallenge.fng";
constexpr const char *kMilestones = "SafeHouseMilestones.fng";
constexpr const char *kBounty = "SafeHouseBounty.fng";
constexpr int kSpawnPoints = 10;

// The overview finds its objects by hash, so the package needs each one that the tests look at.
// The mark script is included because the requirement test compares the script playing on a mark
// with it.
std::vector<uint8_t> OverviewPackage()
{
    ScreenPackageBuilder b(kOverview);
    b.ExtraScripts({uiRepSheetMain::kMarkScript});
    for (uint32_t h : {uiRepSheetMain::kRaceWinsMark, uiRepSheetMain::kChallengesMark, uiRepSheetMain::kBountyMark,
                       uiRepSheetMain::kScrollArrows[0], uiRepSheetMain::kScrollArrows[1],
                       uiRepSheetMain::kChallengeObject, uiRepSheetMain::kBeatenObject})
        b.Image(h, 0, 0, 10, 10);
    // The carousel: its four options between two book-ends at each end.
    for (int k = 1; k <= 8; ++k)
        b.Image("option_" + std::to_string(k), 0, 0, 40, 40);
    return b.Write();
}

// The challenge sheet's tests look only at the stamp, so the package holds just the stamp and its
// background.
std::vector<uint8_t> ChallengePackage()
{
    ScreenPackageBuilder b(kChallenge);
    for (uint32_t h : {RepSheet::kStampImage, RepSheet::kStampBackgroundImage})
        b.Image(h, 0, 0, 10, 10);
    return b.Write();
}

// One layout serves the race, milestone and bounty sheets. It holds the icons, strings and map of
// them all, and only the package name differs.
std::vector<uint8_t> GridPackage(const char *name)
{
    ScreenPackageBuilder b(name);
    // Slot names count from 1 while a sheet's entries count from 0, so entry 1 is drawn in
    // EVENT_ICON_2 and MEDAL_THUMB_2.
    for (int k = 1; k <= 9; ++k)
    {
        b.Image("EVENT_ICON_" + std::to_string(k), 0, 0, 10, 10);
        b.Image("MEDAL_THUMB_" + std::to_string(k), 0, 0, 10, 10);
    }
    // The last hash is the string from which the race sheet test reads the length of the race.
    for (uint32_t h : {UISafehouseRaceSheet::kAverageSpeedString, UISafehouseRaceSheet::kTopSpeedString,
                       UISafehouseRaceSheet::kBestTimeString, uiRepSheetMilestones::kGoalString, 0x080C9DAAu})
        b.String(h, 0, 0);
    b.MultiImage(FEHashUpper("TRACK_MAP"), 0, 0, 100, 100);
    return b.Write();
}

// The id is what ByID later hashes to find the race, while the name is what a bin's race lists
// refer to.
RaceDesc Race(const char *name, const char *id, const char *type)
{
    RaceDesc race(name, id);
    race.type = type;
    return race;
}

// The fixture swaps several globals for its own objects: the front-end database, the rival flow
// and the game flow's pending function. It also starts the gameplay manager on a pack written by
// Build(), which is why its tests are skipped in a shared process.
class RepSheetOwnProcessTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        // A skip leaves SetUp before anything has been saved, so TearDown must return early on the
        // same condition, or it would restore values that were never taken.
        SKIP_IN_A_SHARED_PROCESS();
        GameplayTest::SetUp();
        mSavedDb = FEDatabase;
        FEDatabase = &mDb;
        mSavedFlow = uiRepSheetRivalFlow::mInstance;
        uiRepSheetRivalFlow::mInstance = &mFlow;
        // Leaving the front end shows as the loading function the flow asks for.
        mSavedState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        // The pending function is saved and then cleared, so a name found there later can only
        // come from the screen under test. The tests rely on it being null at the start.
        mSavedFunction = TheGameFlowManager.pSingleFunction;
        mSavedFunctionName = TheGameFlowManager.pSingleFunctionName;
        TheGameFlowManager.pSingleFunction = nullptr;
        TheGameFlowManager.pSingleFunctionName = nullptr;
        // Build starts up the race database and the manager, which the sheets read as soon as they
        // are constructed.
        Build();
        mFE.rig.AddPackage(kOverview, OverviewPackage());
        mFE.rig.AddPackage(kChallenge, ChallengePackage());
        for (const char *grid : {kRaceSheet, kMilestones, kBounty})
            mFE.rig.AddPackage(grid, GridPackage(grid));
        // The career stands at rival 13 and the view starts on the same rival. Bins 14 and 15
        // therefore count as beaten, and the overview can scroll over 13 to 15.
        Career().SetCurrentBin(13);
        mDb.iCurrentViewBin = 13;
    }
    void TearDown() override
    {
        if (testsupport::SharedProcess())
            return;
        // The packages go first, while the test's database and flow are still the installed ones;
        // after that the globals get their old values back.
        mFE.Clear();
        FEDatabase = mSavedDb;
        uiRepSheetRivalFlow::mInstance = mSavedFlow;
        // One test sets this switch to make every boss race available. Clearing it here means that
        // the test need not do so itself, even when an assertion ends it early.
        UnlockAllThings = 0;
        TheGameFlowManager.SetState(mSavedState);
        TheGameFlowManager.pSingleFunction = mSavedFunction;
        TheGameFlowManager.pSingleFunctionName = mSavedFunctionName;
        GameplayTest::TearDown();
    }

    // Bin 13 (requirements: 2 wins, 1 challenge, 1000 bounty): world races a sprint, a circuit
    // and the two jump races, boss race "13.9"; bins 14 and 15 with a boss race each. Milestones
    // of bin 13: a counter, a time to beat and an awarded one; a speed trap of bin 13. Spawn
    // points "bounty_<i>" tagged i + 1, except that the third carries no tag.
    void Build()
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        testsupport::ClassDesc &cls = pack.Schema().Class("gameplay");
        const char *const fields[][2] = {
            {"GoalEasy", "float"},        {"Bounty", "int"},          {"SpawnPoint", "GCollectionKey"},
            {"ThreshholdSpeed", "float"}, {"LocalizationTag", "int"}, {"BinIndex", "int"},
            {"Rotation", "float"}};
        // DeclareRaceFields may already have declared some of these fields, so only the ones that
        // the class lacks are added.
        for (const auto &field : fields)
            if (cls.Find(field[0]) == nullptr)
                cls.Field(field[0], field[1]);
        pack.MilestoneType("cops_damaged", 1);
        pack.MilestoneType("pursuit_evasion_time", 2);
        pack.Template("milestone");
        pack.Template("speedtrap", "trigger");
        pack.Collection("gpcore", "jump_damage", "marker");
        pack.Collection("gpcore", "jump_trap", "marker");
        // The spawn point is the marker that a jump to this milestone starts from. The jump test
        // expects exactly "jump_damage" as the free roam start.
        Milestone(pack, "ms_damage", "cops_damaged", 10.0f).Set("SpawnPoint", CollectionKey("jump_damage"));
        Milestone(pack, "ms_evade", "pursuit_evasion_time", 180.0f);
        Milestone(pack, "ms_done", "cops_damaged", 5.0f);
        // The tests count on this order: entry 0 of the milestone sheet is the damage milestone
        // that can be jumped to, and entry 2 is the awarded one.
        pack.Collection("gpcore", "milestones")
            .SetArray("Children", std::vector<AttribValue>{CollectionKey("ms_damage"), CollectionKey("ms_evade"),
                                                           CollectionKey("ms_done")});
        pack.Collection("gpcore", "trap_a", "speedtrap")
            .Set("BinIndex", 13)
            .Set("ThreshholdSpeed", 100.0f)
            .Set("SpawnPoint", CollectionKey("jump_trap"));
        pack.Collection("gpcore", "speedtraps").SetArray("Children", std::vector<AttribValue>{CollectionKey("trap_a")});
        std::vector<AttribValue> points;
        for (int i = 0; i < kSpawnPoints; ++i)
        {
            // The names count from 0 and the tags from 1, so "bounty_0" has tag 1 and "bounty_3"
            // has tag 4. "bounty_2" would have had tag 3 and is the one left without.
            const std::string name = "bounty_" + std::to_string(i);
            testsupport::CollectionDesc &point = pack.Collection("gpcore", name.c_str(), "marker");
            if (i != 2)
                point.Set("LocalizationTag", i + 1);
            points.push_back(CollectionKey(name.c_str()));
        }
        // The untagged point stays in the list, so the manager still counts all ten. Leaving it
        // out is the bounty sheet's work.
        pack.Collection("gpcore", "#3D48E303").SetArray("Children", points);

        RaceBinDesc bin13;
        bin13.name = "bin_13";
        bin13.vault = "bin13";
        bin13.binIndex = 13;
        bin13.races = {Race("r_sprint", "13.1", "p2p"),
                       Race("r_circuit", "13.2", "circuit"),
                       Race("r_trapjump", "13.3", "speedtrapjump"),
                       Race("r_msjump", "13.4", "milestonejump"),
                       Race("r_boss13", "13.9", "p2p"),
                       Race("r_boss14", "14.9", "p2p"),
                       Race("r_boss15", "15.9", "p2p")};
        // The first race is 5,000 m long, which the race sheet prints as 5.0 km or 3.1 mi.
        bin13.races[0].raceLength = 5000.0f;
        // The jump races stand between and after the ordinary ones, so the race sheet has to close
        // the gap: the circuit is third here but second in its list.
        bin13.worldRaces = {"r_sprint", "r_trapjump", "r_circuit", "r_msjump"};
        bin13.bossRaces = {"r_boss13"};
        // The smallest values that still allow a "one short" case for each requirement: 1 of 2
        // wins, 0 of 1 challenges and 999 of 1,000 bounty.
        bin13.requiredRacesWon = 2;
        bin13.requiredChallenges = 1;
        bin13.requiredBounty = 1000;
        RaceBinDesc bin14;
        bin14.name = "bin_14";
        bin14.vault = "bin14";
        bin14.binIndex = 14;
        bin14.bossRaces = {"r_boss14"};
        RaceBinDesc bin15;
        bin15.name = "bin_15";
        bin15.vault = "bin15";
        bin15.binIndex = 15;
        bin15.bossRaces = {"r_boss15"};
        for (const RaceBinDesc &bin : {bin13, bin14, bin15})
            testsupport::AddRaceBin(pack, bin);
        pack.Collection("bin13", "bin13/act", "activity");
        // The pack has to be in place before StartUp, which loads the gameplay data from it.
        PutPack(pack);
        StartUp();
        // Being awarded is part of the running milestone's state and not of the pack, so it can be
        // set only once the manager has created its milestones.
        GManager::Get()->FindMilestone(Attrib::StringToKey("ms_done"))->mState = GMilestone::kState_Awarded;
    }
    // Returns the collection's description, so that a caller can chain further fields onto it, as
    // the damage milestone does with its spawn point.
    static testsupport::CollectionDesc &Milestone(testsupport::GameplayPackWriter &pack, const char *name,
                                                  const char *type, float goal)
    {
        return pack.Collection("gpcore", name, "milestone")
            .Set("MilestoneName", AttribValue::String(type))
            .Set("BinIndex", 13)
            .Set("GoalEasy", goal);
    }

    CareerSettings &Career() { return mDb.GetUserProfile(0)->TheCareerSettings; }
    // The bin is dereferenced unchecked, so n must be one that Build wrote: 13, 14 or 15.
    GRaceBin &Bin(int n) { return *GRaceDatabase::mObj->GetBinNumber(n); }
    GRaceParameters *ByID(const char *id) { return GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(id)); }
    // The package pushed over an opener, with its data for a screen.
    ScreenConstructorData &Open(const char *name, intptr_t arg = 0)
    {
        // The opener lies under the first screen so that there is a package to have opened it.
        // Later calls in the same test find it active and do not push it again.
        if (mFE.feng.FindPackageActive(fe_screen_fixture::kOpener) == nullptr)
        {
            mFE.rig.AddPackage(fe_screen_fixture::kOpener, ScreenPackageBuilder(fe_screen_fixture::kOpener).Write());
            mFE.feng.QueuePackagePush(fe_screen_fixture::kOpener, 0, 0xFF, false);
        }
        mFE.feng.QueuePackagePush(name, arg, 0xFF, false);
        mFE.Service();
        // There is one mData for the fixture, and callers get a reference to it. A second Open in
        // a test therefore rewrites the data that the first one returned, and its package pointer
        // is the one to use from then on.
        mData = ScreenConstructorData{name, mFE.feng.FindPackageActive(name), arg};
        EXPECT_NE(mData.pPackage, nullptr) << name;
        return mData;
    }
    // Gives the ID of the script the object is playing, or 0 when there is no such object or it
    // plays nothing. An expected script ID thus also proves that the object exists.
    static uint32_t Playing(const char *package, uint32_t hash)
    {
        FEObject *object = FEngFindObject(package, hash);
        return object && object->pCurrentScript ? object->pCurrentScript->ID : 0u;
    }
    // An object that is not in the package counts as not visible, so only a true result proves
    // that the hash was found.
    static bool Visible(const char *package, uint32_t hash)
    {
        FEObject *object = FEngFindObject(package, hash);
        return object != nullptr && (object->Flags & FEOBJ_HIDDEN) == 0;
    }
    // Messages wait in the queue until it is serviced, so the service has to come before counting.
    int Delivered(uint32_t msg)
    {
        mFE.Service();
        return static_cast<int>(mFE.rig.Deliveries(msg).size());
    }

    cFrontendDatabase mDb;
    cFrontendDatabase *mSavedDb = nullptr;
    uiRepSheetRivalFlow mFlow;
    uiRepSheetRivalFlow *mSavedFlow = nullptr;
    GameFlowState mSavedState = GAMEFLOW_STATE_NONE;
    decltype(TheGameFlowManager.pSingleFunction) mSavedFunction = nullptr;
    const char *mSavedFunctionName = nullptr;
    testsupport::FEngQueueRig mFE;
    ScreenConstructorData mData;
};

// ---- the overview ----

TEST_F(RepSheetOwnProcessTest, RequirementMarksShowAtExactlyTheRequirement)
{
    FEPlayerCarDB &stable = mDb.GetUserProfile(0)->PlayersCarStable;
    ScreenConstructorData &data = Open(kOverview);
    // The first pass stays one short of every requirement and the second meets each exactly, so a
    // comparison that is off by one in either direction fails one of the two.
    for (int below : {1, 0})
    {
        Bin(13).SetRacesWon(2 - below);
        Bin(13).SetCompletedChallenges(1 - below);
        // The stable holds no bounty from owned cars here, so the history of sold cars alone makes
        // up the total that is compared with 1,000.
        stable.SoldHistoryBounty = 1000 - below;
        // The marks are set while the overview is constructed, so each pass needs a new one, built
        // after the bin's values have changed.
        uiRepSheetMain overview(&data);
        const uint32_t expected = below ? FE_SCRIPT_HIDE : uiRepSheetMain::kMarkScript;
        for (uint32_t mark :
             {uiRepSheetMain::kRaceWinsMark, uiRepSheetMain::kChallengesMark, uiRepSheetMain::kBountyMark})
            EXPECT_EQ(Playing(kOverview, mark), expected)
                << std::hex << mark << (below ? " one short" : " exactly met");
    }
}

TEST_F(RepSheetOwnProcessTest, TheOverviewsOptionsShowTheirOwnIcons)
{
    uiRepSheetMain overview(&Open(kOverview));
    const uint32_t icons[] = {0xEFC9662E, 0xD807E9B3, 0x021A4B0C, 0xE97E4E83}; // races, milestones, bounty, rival
    std::vector<uint32_t> shown;
    // Options are numbered from 1. The book-ends have no name hash and are passed over, which
    // leaves the four real options in their order.
    for (int k = 1; k <= overview.Options.CountElements(); ++k)
        if (IconOption *option = overview.Options.GetOption(k); option->NameHash != 0)
        {
            ASSERT_NE(option->FEngObject, nullptr);
            shown.push_back(FEngGetTextureHash(static_cast<FEImage *>(option->FEngObject)));
            // The option's Item is the icon's texture hash, so what the image shows must agree
            // with what the option was made with.
            EXPECT_EQ(option->Item, shown.back());
        }
    EXPECT_EQ(shown, std::vector<uint32_t>(std::begin(icons), std::end(icons)))
        << "each option's image shows its icon, not the package's own texture";
}

TEST_F(RepSheetOwnProcessTest, TheRivalScrollWrapsBetweenTheCurrentRivalAndFifteen)
{
    ScreenConstructorData &data = Open(kOverview);
    uiRepSheetMain overview(&data);
    const struct
    {
        uint32_t pad;
        // From 13, up goes through 14 and 15 and then wraps to 13. Down wraps first, from 13 to
        // 15, and comes back through 14.
        int view;
    } steps[] = {{FE_MSG_PAD_UP, 14},   {FE_MSG_PAD_UP, 15},   {FE_MSG_PAD_UP, 13},
                 {FE_MSG_PAD_DOWN, 15}, {FE_MSG_PAD_DOWN, 14}, {FE_MSG_PAD_DOWN, 13}};
    for (const auto &step : steps)
    {
        overview.NotificationMessage(step.pad, nullptr, 0, 0);
        EXPECT_EQ(mDb.iCurrentViewBin, step.view);
    }
    EXPECT_TRUE(Visible(kOverview, uiRepSheetMain::kScrollArrows[0]));

    // With the career at 15 the range from the current rival to 15 has one member. A new overview
    // is built because the arrows must be judged against the new bin.
    Career().SetCurrentBin(15);
    mDb.iCurrentViewBin = 15;
    uiRepSheetMain first(&data);
    for (uint32_t pad : {FE_MSG_PAD_UP, FE_MSG_PAD_DOWN})
    {
        first.NotificationMessage(pad, nullptr, 0, 0);
        EXPECT_EQ(mDb.iCurrentViewBin, 15) << "the first rival has nobody to scroll to";
    }
    for (uint32_t arrow : uiRepSheetMain::kScrollArrows)
        EXPECT_FALSE(Visible(kOverview, arrow));
}

TEST_F(RepSheetOwnProcessTest, ABeatenRivalCannotBeChallengedAndAnAvailableOneCan)
{
    UnlockAllThings = 1; // every boss race available
    ScreenConstructorData &data = Open(kOverview);
    // Bin 14 lies above the career's 13, so its rival is already beaten. The unlock switch would
    // make his race available, and the test shows that being beaten still wins.
    mDb.iCurrentViewBin = 14;
    {
        uiRepSheetMain overview(&data);
        EXPECT_TRUE(overview.bBossBeaten) << "bins above the current one are beaten";
        EXPECT_TRUE(Visible(kOverview, uiRepSheetMain::kBeatenObject));
        EXPECT_FALSE(Visible(kOverview, uiRepSheetMain::kChallengeObject));
        EXPECT_EQ(Delivered(uiRepSheetMain::kMsgBeaten), 1);
        // The button does nothing for a beaten rival, so its sound is dropped as well; for the
        // available rival below, the same call gives the sound back unchanged.
        EXPECT_EQ(overview.NotifySoundMessage(RepSheet::kSelectSoundMessage, UISND_COMMON_SELECT), UISND_NONE);
        overview.NotificationMessage(RepSheet::kPadButton4, nullptr, 0, 0);
        mFE.Service();
        EXPECT_EQ(mFE.Top(), kOverview);
    }
    mDb.iCurrentViewBin = 13;
    uiRepSheetMain overview(&data);
    EXPECT_FALSE(overview.bBossBeaten);
    EXPECT_TRUE(overview.bBossAvailable);
    EXPECT_TRUE(Visible(kOverview, uiRepSheetMain::kChallengeObject));
    EXPECT_EQ(overview.NotifySoundMessage(RepSheet::kSelectSoundMessage, UISND_COMMON_SELECT), UISND_COMMON_SELECT);
    // The same button that was ignored for rival 14 now switches the stack to the challenge sheet.
    overview.NotificationMessage(RepSheet::kPadButton4, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), kChallenge);

    // The viewed rival is still 13, the career's current one, so only the finished career can make
    // him count as beaten.
    Career().SetHasBeatenCareer();
    // The switch to the challenge took the overview away: open it again for the screen.
    uiRepSheetMain after(&Open(kOverview));
    EXPECT_TRUE(after.bBossBeaten) << "after the career every rival is beaten";
}

// The texture depends on the language and the sheet alone, so no fixture is needed. Korean and
// Thai have a stamp of their own on the overview and fall back to the English one on the
// challenge, while German and Finnish keep theirs on both.
TEST(RepSheetStamp, AsianLanguagesGetTheirOwnStampOnlyOnTheOverview)
{
    const struct
    {
        int language;
        uint32_t overview, challenge;
    } rows[] = {
        {eLANGUAGE_ENGLISH, 0x087B7D0A, 0x087B7D0A}, {eLANGUAGE_GERMAN, 0x087B846E, 0x087B846E},
        {eLANGUAGE_KOREAN, 0x087B96BC, 0x087B7D0A},  {eLANGUAGE_THAI, 0x087BBC0D, 0x087B7D0A},
        {eLANGUAGE_FINNISH, 0x087B80AD, 0x087B80AD}, {eLANGUAGE_LABELS, 0x087B7D0A, 0x087B7D0A},
    };
    for (const auto &row : rows)
    {
        EXPECT_EQ(RepSheet::DefeatedTexture(row.language, false), row.overview) << row.language;
        EXPECT_EQ(RepSheet::DefeatedTexture(row.language, true), row.challenge) << row.language;
    }
}

// ---- the race sheet ----

TEST_F(RepSheetOwnProcessTest, TheRaceSheetListsTheBinsRacesButTheJumpsWithCareerWinsChecked)
{
    // The win is recorded before the sheet is built, because the list and its check marks are made
    // during construction.
    GRaceDatabase::mObj->GetScoreInfo(ByID("13.2")->GetEventHash())->mFlags |= GRaceDatabase::kCompleted_ContextCareer;
    ScreenConstructorData &data = Open(kRaceSheet);
    UISafehouseRaceSheet sheet(&data);
    // Bin 13 has four world races. The two jump races are left out and the boss race is not
    // listed, which leaves the sprint and the circuit.
    ASSERT_EQ(sheet.GetNumDatum(), 2);
    const auto *first = static_cast<RaceDatum *>(sheet.GetDatumAt(0));
    const auto *second = static_cast<RaceDatum *>(sheet.GetDatumAt(1));
    EXPECT_EQ(first->race, ByID("13.1"));
    EXPECT_EQ(second->race, ByID("13.2"));
    EXPECT_FALSE(first->checked);
    EXPECT_TRUE(second->checked);
    EXPECT_FALSE(Visible(kRaceSheet, FEHashUpper("MEDAL_THUMB_1")));
    ASSERT_TRUE(Visible(kRaceSheet, FEHashUpper("MEDAL_THUMB_2")));
    EXPECT_EQ(FEngGetTextureHash(FEngFindImage(kRaceSheet, FEHashUpper("MEDAL_THUMB_2"))), RepSheet::kCheckedMedal);

    // theRace is a global that holds the picked race. It stays null until a press on an entry, and
    // until then the select sound becomes the "wrong" sound.
    EXPECT_EQ(theRace, nullptr);
    EXPECT_EQ(sheet.NotifySoundMessage(RepSheet::kSelectSoundMessage, UISND_COMMON_SELECT), UISND_COMMON_WRONG)
        << "no race picked yet";
    sheet.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theRace, ByID("13.1"));
    EXPECT_NE(sheet.NotifySoundMessage(RepSheet::kSelectSoundMessage, UISND_COMMON_SELECT), UISND_COMMON_WRONG);
}

TEST_F(RepSheetOwnProcessTest, TheRaceSheetPrintsRecordedSpeedsAndItsLengthInTheChosenUnit)
{
    // The labels come from the language table by hash, so the test supplies its own texts and does
    // not depend on the game's language files.
    HeldLanguage texts({{RepSheet::kKmhLabel, "km/h"},
                        {RepSheet::kMphLabel, "mph"},
                        {0x8569A26A, "km"},
                        {0x867DCFD9, "mi"},
                        {UISafehouseRaceSheet::kNoBestTimeLabel, "none yet"}});
    // The speeds go on the sprint's record because the sprint is the entry selected when the sheet
    // opens.
    GRaceSaveInfo *record = GRaceDatabase::mObj->GetScoreInfo(ByID("13.1")->GetEventHash());
    // Speeds are stored in hundredths of a metre per second: 2500 is 25 m/s, which is 25 x 3.6 =
    // 90.00 km/h or 55.92 mph, and 1000 gives 36.00 km/h or 22.37 mph.
    record->mTopSpeed = 2500;     // 25 m/s
    record->mAverageSpeed = 1000; // 10 m/s
    ScreenConstructorData &data = Open(kRaceSheet);
    const struct
    {
        int units;
        const char *top, *average, *length;
    } rows[] = {{1, "90.00 km/h", "36.00 km/h", "5.0 km"}, {0, "55.92 mph", "22.37 mph", "3.1 mi"}};
    for (const auto &row : rows)
    {
        // Units value 1 chooses kilometres and 0 miles. The option is set before the sheet is
        // built, since the strings are read straight after construction.
        mDb.GetUserProfile(0)->GetOptions()->TheGameplaySettings.SpeedoUnits = row.units;
        UISafehouseRaceSheet sheet(&data);
        EXPECT_EQ(mFE.Text(kRaceSheet, UISafehouseRaceSheet::kTopSpeedString), row.top);
        EXPECT_EQ(mFE.Text(kRaceSheet, UISafehouseRaceSheet::kAverageSpeedString), row.average);
        EXPECT_EQ(mFE.Text(kRaceSheet, UISafehouseRaceSheet::kBestTimeString), "none yet") << "no time recorded";
        // The race's 5,000 m in the unit its label names.
        EXPECT_EQ(mFE.Text(kRaceSheet, 0x080C9DAA), row.length);
    }
}

TEST_F(RepSheetOwnProcessTest, TheRaceSheetAsksForAMapOnlyWhenTheRaceChanges)
{
    ScreenConstructorData &data = Open(kRaceSheet);
    UISafehouseRaceSheet sheet(&data);
    FEObject *map = FEngFindObject(kRaceSheet, FEHashUpper("TRACK_MAP"));
    ASSERT_NE(map, nullptr);
    // Opening the sheet already asks for the first race's map, so the streamer holds that race
    // before any button is pressed.
    EXPECT_EQ(sheet.TrackMapStreamer.pCurrentTrack, ByID("13.1"));
    FEngSetVisible(map); // as when the map has arrived
    // With two entries in the list, up leaves the selection where it is. If the sheet asked for
    // the map again, it would hide the image that was just made visible.
    sheet.NotificationMessage(FE_MSG_PAD_UP, nullptr, 0, 0);
    EXPECT_TRUE(Visible(kRaceSheet, FEHashUpper("TRACK_MAP"))) << "the same race keeps its map";
    sheet.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(sheet.GetCurrentDatumNum(), 1);
    EXPECT_EQ(sheet.TrackMapStreamer.pCurrentTrack, ByID("13.2"));
    EXPECT_FALSE(Visible(kRaceSheet, FEHashUpper("TRACK_MAP"))) << "a new race hides the map until it loads";
}

// ---- the rival challenge ----

TEST_F(RepSheetOwnProcessTest, InTheRivalFlowTheChallengeSheetEntersTheNextBinAndOpensTheMarkers)
{
    mDb.SetGameMode(eFE_GAME_MODE_POST_RIVAL);
    // Zero is no rival's bin, so the 13 expected below can only have been taken from the career's
    // current bin.
    mDb.iCurrentViewBin = 0;
    ScreenConstructorData &data = Open(kChallenge);
    uiRepSheetRival sheet(&data);
    EXPECT_EQ(mDb.iCurrentViewBin, 13) << "the rival just beaten";
    EXPECT_EQ(sheet.launch_race, ByID("13.9"));
    sheet.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), kChallenge) << "no way back in the flow";
    // Accepting moves the career from bin 13 to 12 at once, while the marker screen is only queued
    // and reaches the top of the stack after the next service.
    sheet.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(Career().GetCurrentBin(), 12);
    EXPECT_EQ(mFlow.GetStage(), uiRepSheetRivalFlow::MARKER_SELECTION);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "SafeHouseMarkers.fng");
}

TEST_F(RepSheetOwnProcessTest, AChallengeSheetLeftAtOnceHearsNoStampAfterItHasGone)
{
    // The stamp's textures load in the background, and their arrival calls back into the sheet. A
    // sheet that is destroyed earlier has to withdraw its request, and a second sheet on the same
    // package must still get its stamp.
    ScreenConstructorData &data = Open(kChallenge);
    {
        uiRepSheetRival sheet(&data);
    }
    ServiceResourceLoading(); // the next frame's service; a callback into the gone sheet would fault
    uiRepSheetRival sheet(&data);
    ServiceResourceLoading();
    EXPECT_TRUE(Visible(kChallenge, RepSheet::kStampImage)) << "the stamp shows once it has arrived";
}

// ---- the bounty sheet ----

TEST_F(RepSheetOwnProcessTest, BountySpawnPointsOpenWithTheRegionsAndAMissingTagIsSkipped)
{
    ScreenConstructorData &data = Open(kBounty);
    const struct
    {
        int bin;
        std::vector<int> tags; // of the listed points, in order
    } rows[] = {
        {13, {1, 2, 4}},
        {12, {1, 2, 4, 5, 6, 7, 8}},
        {8, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
    };
    GManager &manager = *GManager::Get();
    ASSERT_EQ(manager.GetNumBountySpawnMarkers(), static_cast<unsigned int>(kSpawnPoints));
    for (const auto &row : rows)
    {
        Career().SetCurrentBin(static_cast<uint8_t>(row.bin));
        uiRepSheetBounty sheet(&data);
        std::vector<int> tags;
        for (int i = 0; i < sheet.GetNumDatum(); ++i)
        {
            const auto *datum = static_cast<BountyDatum *>(sheet.GetDatumAt(i));
            // The datum keeps the index of its spawn marker and not its place in the list. The two
            // part after the skipped point: the third entry, at place 2, has marker index 3.
            tags.push_back(static_cast<int>(manager.GetBountySpawnMarkerTag(static_cast<unsigned int>(datum->index))));
        }
        EXPECT_EQ(tags, row.tags) << "bin " << row.bin;
    }
    // The career is still at bin 8 from the last row. Two steps right reach place 2, and the press
    // must pick the marker through the datum's index; using the place itself would pick
    // "bounty_2".
    uiRepSheetBounty sheet(&data);
    sheet.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theMarker, Attrib::StringToKey("bounty_3")) << "the third entry is the point tagged 4";
}

TEST_F(RepSheetOwnProcessTest, ABountyPointConfirmedAfterTheTutorialStartsAPursuitThere)
{
    GManager &manager = *GManager::Get();
    ScreenConstructorData &data = Open(kBounty);
    uiRepSheetBounty sheet(&data);
    // Button 4 plays the tutorial for its own sake, with no point confirmed. The end of the movie
    // then only clears the playing flag, and no loading is asked for.
    sheet.NotificationMessage(RepSheet::kPadButton4, nullptr, 0, 0);
    EXPECT_TRUE(sheet.tutorialPlaying);
    sheet.NotificationMessage(FE_MSG_MOVIE_FINISHED, nullptr, 0, 0);
    EXPECT_FALSE(sheet.tutorialPlaying);
    EXPECT_EQ(TheGameFlowManager.pSingleFunctionName, nullptr) << "a tutorial only watched leads nowhere";
    EXPECT_FALSE(Career().HasDoneBountyTutorial()) << "button 4 leaves the tutorial to come";

    sheet.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theMarker, Attrib::StringToKey("bounty_1"));
    // Yes confirms the point. The tutorial has not been done yet, so it is marked as done and
    // played, and the jump waits for the end of the movie.
    sheet.NotificationMessage(dialog_message_yes, nullptr, 0, 0);
    EXPECT_TRUE(Career().HasDoneBountyTutorial());
    EXPECT_EQ(Delivered(FE_MSG_MOVIE_FINISHED), 0) << "the tutorial plays first";
    // No real movie runs here, so the test sends the message that would end it. That message
    // carries out the jump to the marker picked before.
    sheet.NotificationMessage(FE_MSG_MOVIE_FINISHED, nullptr, 0, 0);
    EXPECT_EQ(manager.GetOverrideFreeRoamStartMarker(), Attrib::StringToKey("bounty_1"));
    EXPECT_TRUE(manager.GetStartFreeRoamPursuit());
    EXPECT_EQ(manager.GetQueuedPursuitHeat(), 0.0f);
    EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd");
}

TEST_F(RepSheetOwnProcessTest, InGameTheTutorialLetsTheMapGoAndTheSheetGoesOnWithoutIt)
{
    // The argument 1 opens the sheet as in game, where the tutorial makes it give up its map
    // streamer.
    ScreenConstructorData &data = Open(kBounty, 1);
    uiRepSheetBounty sheet(&data);
    ASSERT_NE(sheet.TrackMapStreamer, nullptr);
    sheet.NotificationMessage(dialog_message_yes, nullptr, 0, 0);
    // The flag is a global that would outlast this test, so it is cleared by hand, as no movie
    // runs here to its end.
    gInGameMoviePlaying = 0;
    EXPECT_EQ(sheet.TrackMapStreamer, nullptr);
    EXPECT_TRUE(Career().HasDoneBountyTutorial());
    // A tick and a change of entry both normally deal with the map. They must cope with the null
    // streamer, and the selection must still move to entry 1.
    for (uint32_t msg : {FE_MSG_TICK, FE_MSG_PAD_RIGHT, FE_MSG_TICK})
        sheet.NotificationMessage(msg, nullptr, 0, 0);
    EXPECT_EQ(sheet.GetCurrentDatumNum(), 1);
}

// ---- the milestone sheet ----

TEST_F(RepSheetOwnProcessTest, MilestoneGoalsShowMinutesAndSpeedTrapsWholeUnits)
{
    HeldLanguage texts({{RepSheet::kKmhLabel, "km/h"}, {RepSheet::kMphLabel, "mph"}});
    GManager &manager = *GManager::Get();
    char text[32];
    // The evasion goal is kept in seconds and shown in minutes, 180 / 60 = 3, while a counter such
    // as the damage goal is printed as it is.
    uiRepSheetMilestones::GoalText(*manager.FindMilestone(Attrib::StringToKey("ms_evade")), text, sizeof(text));
    EXPECT_STREQ(text, "3") << "180 s to beat";
    uiRepSheetMilestones::GoalText(*manager.FindMilestone(Attrib::StringToKey("ms_damage")), text, sizeof(text));
    EXPECT_STREQ(text, "10");
    // The trap is copied, so changing its required value leaves the manager's own trap as it was.
    GSpeedTrap trap = *manager.FindSpeedTrap(Attrib::StringToKey("trap_a"));
    // Both conversions end just below a whole number, so they tell cutting off from rounding:
    // 99.72 must print as 99 and 61.96 as 61.
    trap.mRequiredValue = 27.7f; // 99.72 km/h, 61.96 mph
    uiRepSheetMilestones::SpeedText(trap, true, text, sizeof(text));
    EXPECT_STREQ(text, "99 km/h");
    uiRepSheetMilestones::SpeedText(trap, false, text, sizeof(text));
    EXPECT_STREQ(text, "61 mph");
}

TEST_F(RepSheetOwnProcessTest, TheMilestoneJumpPlaysThePursuitTutorialOnceThenLeavesForTheMarker)
{
    ScreenConstructorData &data = Open(kMilestones);
    uiRepSheetMilestones sheet(&data);
    ASSERT_EQ(sheet.GetNumDatum(), 4) << "three milestones and the speed trap";
    EXPECT_TRUE(sheet.GetDatumAt(2)->checked);
    // Two steps right go from entry 0 to entry 2, the awarded milestone, where a press must leave
    // theMilestone null.
    sheet.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theMilestone, nullptr) << "an awarded milestone is not jumped to";

    sheet.NotificationMessage(FE_MSG_PAD_LEFT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_PAD_LEFT, nullptr, 0, 0);
    sheet.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    ASSERT_EQ(theMilestone, sheet.GetDatumAt(0));
    // The first yes marks the pursuit tutorial as done and plays it, so no finish message is
    // queued by the sheet itself.
    sheet.NotificationMessage(dialog_message_yes, nullptr, 0, 0);
    EXPECT_TRUE(Career().HasDonePursuitTutorial());
    EXPECT_EQ(Delivered(FE_MSG_MOVIE_FINISHED), 0) << "the tutorial plays first";
    // With the tutorial done, the sheet queues the finish message itself, so both ways lead to the
    // jump through the same message.
    sheet.NotificationMessage(dialog_message_yes, nullptr, 0, 0);
    EXPECT_EQ(Delivered(FE_MSG_MOVIE_FINISHED), 1) << "the second time the jump follows at once";

    GManager &manager = *GManager::Get();
    // Any pursuit queued so far is cleared, so the pursuit found below must come from the finish
    // message sent next.
    manager.ClearQueuedFreeRoamPursuit();
    sheet.NotificationMessage(FE_MSG_MOVIE_FINISHED, nullptr, 0, 0);
    EXPECT_EQ(manager.GetOverrideFreeRoamStartMarker(), Attrib::StringToKey("jump_damage"));
    EXPECT_TRUE(manager.GetStartFreeRoamPursuit()) << "a milestone starts with a pursuit";
    EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd") << "the free roam starts";
}
} // namespace ui_rep_sheet_test
