// The career manager and the safehouse career menu: their options over the career state, the
// card visits their options make, the highlight and the leave by back, the career texts, and the
// way back to the city through the opening races while they are not done.
#include "ui/fe_screen_fixture.h"

#include "main/config_item.h"
#include "main/game_flow.h"
#include "menus/qr_race_fixture.h"
#include "menus/ui_career.h"
#include "menus/ui_main.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_career_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "MainMenu_Sub.fng";
constexpr uint32_t kResume = 0xE072DB21, kNewOverStarted = 0x17E18F87, kNew = 0x6005281E, kLoad = 0x0018ECFF;
constexpr uint32_t kFreeRoam = 0x01BD185C, kTop15 = 0x80B9FF9B, kCarSelect = 0x00D5F627, kRapSheet = 0xAC22F27E;

// Reads only the first n entries, as the builders fill the array from the front and return how
// many they wrote; the rest was never set.
template <int N>
std::vector<uint32_t> Names(const CareerMenuEntry (&entries)[N], int n)
{
    std::vector<uint32_t> names;
    for (int i = 0; i < n; ++i)
        names.push_back(entries[i].name);
    return names;
}

// Compares whole lists, so the order counts as well as the content. Resume needs a career that has
// started and is not over, the rap sheet needs its flag, and save needs the card.
TEST(CareerMenus, TheOptionsFollowTheCareer)
{
    const uint32_t save = bStringHash("SAVE");
    struct Case
    {
        unsigned flags;
        bool card;
        std::vector<uint32_t> manager, crib;
    } cases[] = {
        {0, false, {kNew, kLoad}, {kFreeRoam, kTop15, kCarSelect}},
        {CS_CAREER_STARTED, true, {kResume, kNewOverStarted, kLoad}, {kFreeRoam, kTop15, kCarSelect, save}},
        {CS_CAREER_STARTED | CS_GAME_OVER, false, {kNewOverStarted, kLoad}, {kFreeRoam, kTop15, kCarSelect}},
        {CS_CAREER_STARTED | CS_HAS_RAP_SHEET,
         true,
         {kResume, kNewOverStarted, kLoad},
         {kFreeRoam, kTop15, kCarSelect, kRapSheet, save}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.flags);
        CareerSettings career;
        career.SpecialFlags = c.flags;
        // The sizes match the longest lists: three for the manager, and five for the crib when
        // both the rap sheet and the save are offered, as in the last case.
        CareerMenuEntry manager[3], crib[5];
        EXPECT_EQ(Names(manager, CareerManagerEntries(career, manager)), c.manager);
        EXPECT_EQ(Names(crib, CareerCribEntries(career, c.card, crib)), c.crib);
    }
}

// One package serves both the manager and the crib, which open under the same name. It holds ten
// option slots, more than either menu fills, and the texts the crib writes its career figures to.
std::vector<uint8_t> SubMenuPackage()
{
    ScreenPackageBuilder b(kPkg);
    b.Image("OPTION_MASTER", 0, 0, 10, 10).Image("ICON_SCROLL_REGION", 0, 150, 350, 64);
    for (int k = 1; k <= 10; ++k)
        b.Image("option_" + std::to_string(k), 0, 0, 60, 60, FF_IsButton);
    b.String("ICON_TITLE", 0, 100);
    for (const char *name : {"CAREER_DATA", "BOUNTY_DATA", "CASH_DATA"})
        b.String(name, 0, 0);
    b.String(0x03C458C1, 0, 0).String(0xB5C74226, 0, 0).String(0xEB406FEC, 0, 0);
    b.Image("PLAYER_MASTER", 0, 0, 10, 10).Image(0xC87422F7, 0, 0, 10, 10);
    return b.Write();
}

// Runs both menus on a database and card service of the test's own, and reads results from what
// they leave behind: the game mode, the memory card setup and the package on top.
class CareerScreens : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedCard = IsMemcardEnabled;
        mSavedService = MemoryCard::s_pThis;
        MemoryCard::s_pThis = &mCard;
        gMemcardSetup.Clear();
    }
    // The menu is destroyed before its package and before the database pointer goes back, so
    // nothing in its destructor can meet the restored globals. The remembered buttons are cleared
    // too, as they would decide the highlight in the next test.
    void TearDown() override
    {
        menu.reset();
        mFE.Clear();
        FEDatabase = mSavedDatabase;
        IsMemcardEnabled = mSavedCard;
        MemoryCard::s_pThis = mSavedService;
        gMemcardSetup.Clear();
        FEngClearLastButtons();
        // The crib's back leaves the manager in the main garage.
        *FEManager::Get() = FEManager();
    }
    CareerSettings &Career() { return mDatabase.GetUserProfile(0)->TheCareerSettings; }
    // Fills data, which outlives the menu, and constructs the screen from it. A second call within
    // a test needs menu.reset() and mFE.Clear() first, so the old screen is gone before its data
    // is overwritten.
    template <class Screen>
    void Make()
    {
        FEPackage *package = PushOver(kPkg, SubMenuPackage());
        ASSERT_NE(package, nullptr);
        data = ScreenConstructorData{kPkg, package, 0};
        menu = std::make_unique<Screen>(&data);
    }
    // Turns a zero-based index among the real options into the scroller's own, which counts from
    // one and has half of its book ends in front. With four book ends, for example, option 0 would
    // be GetOption(3).
    IconOption *Option(int i) const { return menu->Options.GetOption(i + 1 + menu->Options.iNumBookEnds / 2); }
    IconOption *Current() const { return menu->Options.GetCurrentOption(); }
    // Selects first and presses second: the message carries the option's object, and the menu must
    // have that same option current.
    void Choose(int i)
    {
        ASSERT_TRUE(menu->Options.SetSelection(Option(i)));
        menu->NotificationMessage(FE_MSG_BUTTON_PRESSED, Option(i)->GetFEngObject(), 1, 0);
    }
    // Leaving takes two messages: back starts the exit, and exit-complete stands in for the end of
    // the closing animation. Only then is the switch queued for Service to carry out.
    void Back()
    {
        menu->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 1, 0);
        menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
        mFE.Service();
    }
    std::string Text(const char *name) { return mFE.Text(kPkg, FEHashUpper(name)); }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    MemoryCard mCard;
    MemoryCard *mSavedService = nullptr;
    int mSavedCard = 1;
    ScreenConstructorData data;
    std::unique_ptr<IconScrollerMenu> menu;
};

TEST_F(CareerScreens, AManagerOverAnEndedCareerHighlightsLoadAndKeepsThePlayer)
{
    // A career that is over has no resume entry, so the highlight falls on load, and back changes
    // neither the mode nor the package.
    Career().SpecialFlags = CS_CAREER_STARTED | CS_GAME_OVER;
    mDatabase.SetGameMode(eFE_GAME_MODE_CAREER_MANAGER);
    Make<uiCareerManager>();
    EXPECT_EQ(Current()->NameHash, kLoad);
    Back();
    EXPECT_TRUE(mDatabase.MatchesGameMode(eFE_GAME_MODE_CAREER_MANAGER)) << "back keeps the manager";
    EXPECT_EQ(mFE.Top(), kPkg);

    // With the game-over flag gone, the manager is rebuilt: the options are worked out when the
    // screen is made, so changing the flags alone would not bring resume back.
    Career().SpecialFlags = CS_CAREER_STARTED;
    menu.reset();
    mFE.Clear();
    Make<uiCareerManager>();
    EXPECT_EQ(Current()->NameHash, kResume) << "the remembered button";
    Back();
    EXPECT_FALSE(mDatabase.MatchesGameMode(eFE_GAME_MODE_CAREER_MANAGER));
    EXPECT_EQ(mFE.Top(), "MainMenu.fng");
}

TEST_F(CareerScreens, ANewCareerOverAStartedOneMakesANewProfileAndLoadAsksTheCard)
{
    mDatabase.bProfileLoaded = true;
    Career().SpecialFlags = CS_CAREER_STARTED;
    Make<uiCareerManager>();
    // The list is resume, new, load for a started career, so 1 is the new career and 2 below is
    // the load.
    Choose(1);
    EXPECT_EQ(gMemcardSetup.mOp, kMemcardNewCareer);
    EXPECT_TRUE(Career().HasCareerStarted()) << "the career is not overwritten";

    gMemcardSetup.Clear();
    Choose(2);
    EXPECT_EQ(gMemcardSetup.mOp, kMemcardLoadCareer);
    EXPECT_EQ(gMemcardSetup.mSuccessMsg, FE_MSG_PROFILE_CHANGED);
    EXPECT_EQ(gMemcardSetup.mFailedMsg, kMemcardLoadFailed);

    // A loaded profile without a career starts one at once.
    Career().SpecialFlags = 0;
    gMemcardSetup.Clear();
    menu.reset();
    mFE.Clear();
    Make<uiCareerManager>();
    Choose(0);
    EXPECT_EQ(gMemcardSetup.mOp, 0u);
    EXPECT_TRUE(Career().HasCareerStarted());
}

TEST_F(CareerScreens, TheCareerMenuShowsTheCareerAndSavesOnTheCard)
{
    IsMemcardEnabled = 1;
    Career().CurrentCash = 12345;
    Career().SpecialFlags = CS_CAREER_STARTED;
    Career().SetCurrentBin(11);
    mDatabase.SetGameMode(eFE_GAME_MODE_CAREER);
    Make<uiCareerCrib>();
    EXPECT_EQ(Text("CASH_DATA"), "12,345");
    EXPECT_EQ(Text("BOUNTY_DATA"), "0");
    EXPECT_EQ(Text("CAREER_DATA"), "0%");
    // Option 3 is the save only because the card is on and the career has no rap sheet; with one,
    // it would move to 4.
    Choose(3);
    EXPECT_EQ(gMemcardSetup.mOp, kMemcardSaveCareer);

    // The rankings show the player's own bin.
    Choose(1);
    // The choice only begins the exit; the rankings are queued when the exit is reported complete.
    // The viewed bin must then be 11, the one set on the career above.
    menu->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    mFE.Service();
    EXPECT_EQ(mDatabase.iCurrentViewBin, 11);
    EXPECT_EQ(mFE.Top(), "SafehouseReputationOverview.fng");

    // Back leads to the manager while the card is in use, else to the main menu.
    for (int card : {1, 0})
    {
        SCOPED_TRACE(card);
        IsMemcardEnabled = card;
        // The pass before has left a mode of its own, so the modes are reset before the career one
        // is set; otherwise the manager mode from the first pass could satisfy or spoil the
        // second.
        mDatabase.ResetGameMode();
        mDatabase.SetGameMode(eFE_GAME_MODE_CAREER);
        menu.reset();
        mFE.Clear();
        Make<uiCareerCrib>();
        Back();
        EXPECT_FALSE(mDatabase.MatchesGameMode(eFE_GAME_MODE_CAREER));
        EXPECT_EQ(mDatabase.MatchesGameMode(eFE_GAME_MODE_CAREER_MANAGER), card != 0);
        // The manager uses the same package name as the crib, so with the card on the top name
        // doesn't change, and the mode check above is what shows that the switch took place.
        EXPECT_EQ(mFE.Top(), card ? kPkg : "MainMenu.fng");
        EXPECT_EQ(FEManager::Get()->GetGarageType(), GARAGETYPE_MAIN_FE);
    }
}

// Adds the game-flow function and the opening-race switch to what the base fixture restores, since
// these tests set both.
class CareerReturnOwnProcessTest : public qr_race_fixture::QRRaceScreensOwnProcessTest
{
  protected:
    void TearDown() override
    {
        // In a shared process SetUp skipped the test before installing anything, so there is
        // nothing to put back.
        if (testsupport::SharedProcess())
            return;
        SkipDDayRaces = 0;
        TheGameFlowManager.pSingleFunction = nullptr;
        TheGameFlowManager.pSingleFunctionName = nullptr;
        QRRaceScreensOwnProcessTest::TearDown();
    }
};

TEST_F(CareerReturnOwnProcessTest, BeforeTheOpeningIsDoneTheCityStartsWithTheNextOpeningRace)
{
    std::vector<testsupport::RaceDesc> races;
    // Every opening race gets a record in the one bin, marked as such, so that looking up any of
    // them succeeds whichever one the career picks.
    for (const char *id : GRaceDatabase::sDDayRaces)
    {
        testsupport::RaceDesc race = qr_race_fixture::Race(("dday_" + std::string(id)).c_str(), id, "sprint");
        race.dday = true;
        races.push_back(race);
    }
    Build(races);
    GRaceDatabase &db = *GRaceDatabase::mObj;
    // One opening race is done from the start. With 16.2.1 still open, the next one is 16.2.2;
    // once 16.2.1 is marked complete, the whole opening counts as done and no race is set.
    db.GetScoreInfo(Attrib::StringHash32("16.1.0"))->mFlags = GRaceDatabase::kCompleted_ContextCareer;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);

    struct Case
    {
        int skip;
        bool openingDone;
        const char *startup;
    } cases[] = {{0, false, "16.2.2"}, {1, false, nullptr}, {0, true, nullptr}};
    // The second and third cases each change one thing from the first, the skip switch or the
    // finished opening, and either alone is enough to drop the startup race.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.skip);
        SkipDDayRaces = c.skip;
        // Clears the race set by the case before, as the later cases expect none and would
        // otherwise find the old one.
        db.ClearStartupRace();
        db.GetScoreInfo(Attrib::StringHash32("16.2.1"))->mFlags =
            c.openingDone ? GRaceDatabase::kCompleted_ContextCareer : 0;
        mDb.ResetGameMode();
        CareerReturnToCity();
        if (c.startup != nullptr)
        {
            ASSERT_NE(db.GetStartupRace(), nullptr);
            EXPECT_EQ(db.GetStartupRace()->GetEventHash(), Attrib::StringHash32(c.startup));
            EXPECT_EQ(db.GetStartupRaceContext(), GRace::kRaceContext_Career);
        }
        else
            EXPECT_EQ(db.GetStartupRace(), nullptr);
        // Checked in every case: the city is loaded and the career mode set whether or not an
        // opening race comes with it.
        EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, "UnloadingFrontEnd");
        EXPECT_TRUE(mDb.MatchesGameMode(eFE_GAME_MODE_CAREER));
    }
}
} // namespace ui_career_test
