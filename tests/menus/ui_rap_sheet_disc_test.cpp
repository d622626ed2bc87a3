// The rap sheet's pages as the synthesised disc carries them: every page's package found by its
// screen, the figures printed into its objects in the disc's own words.
#include "ui/fe_screen_fixture.h"

#include "base/string_hash.h"
#include "menus/ui_rap_sheet.h"
#include "menus/ui_rap_sheet_grids.h"
#include "menus/ui_rap_sheet_rankings.h"
#include "profile/fe_database_entry.h"
#include "support/rap_sheet_disc_writer.h"
#include "ui/language.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui_rap_sheet_disc_test
{
using namespace fe_screen_fixture;

// Each test calls Make to load one page's package and build its screen, then reads back what was
// printed. The global FEDatabase points at the fixture's own database while a test runs.
class RapSheetDisc : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        strcpy(Profile().ProfileName, "ACE");
        strcpy(Profile().TheCareerSettings.CaseFileName, "CF-1234");
        mDatabase.SetGameMode(eFE_GAME_MODE_CAREER | eFE_GAME_MODE_RAP_SHEET);
        FECarRecord &car = Profile().PlayersCarStable.CarTable[0];
        car = FECarRecord();
        car.Handle = 100;
        car.FilterBits = 0x10002;
        // Handle 0 ties the car to CareerTable[0], where the bounty and the evaded pursuits are
        // stored.
        car.CareerHandle = 0;
        FECareerRecord &record = Profile().PlayersCarStable.CareerTable[0];
        record = FECareerRecord();
        record.Handle = 0;
        record.Bounty = 1500;
        record.NumEvadedPursuits = 2;
        TopEvadedPursuitDetail &pursuit = Profile().HighScores.TopEvadedPursuitScores[0];
        strcpy(pursuit.PursuitName, "PD-7");
        pursuit.Bounty = 1500;
        // Lengths count 4000 to the second, so this pursuit lasted 95 seconds.
        pursuit.Length = 95 * 4000;
        // The view flags are static and outlive a screen, so a view switched by another test would
        // carry over.
        uiRapSheetRankings::career_view = 0;
        uiRapSheetRankingsDetail::career_view = 0;
        // Each package after its plain chunk's header (id and size).
        for (const auto &[name, chunk] : testsupport::RapSheetPackages("BODY", "FE_WHITE"))
            mPackages.emplace(name, std::vector<uint8_t>(chunk.begin() + 8, chunk.end()));
    }
    void TearDown() override
    {
        // The screen goes first, while its package and the fixture's database are still in place.
        screen.reset();
        mFE.Clear();
        FEDatabase = mSavedDatabase;
        FEngClearLastButtons();
    }
    UserProfile &Profile() { return *mDatabase.GetUserProfile(0); }

    template <class Screen>
    void Make(const char *name, intptr_t arg = 0)
    {
        // The old screen must go before mName changes, since data holds a pointer into mName. A
        // failed ASSERT returns from Make alone and leaves screen null for the caller.
        screen.reset();
        mFE.Clear();
        mName = name;
        ASSERT_EQ(mPackages.count(name), 1u) << name;
        FEPackage *package = PushOver(name, mPackages.at(name), arg);
        ASSERT_NE(package, nullptr) << name;
        data = ScreenConstructorData{mName.c_str(), package, arg};
        screen.reset(new Screen(&data));
    }
    std::string Text(uint32_t hash) { return mFE.Text(mName.c_str(), hash); }
    std::string Text(const char *format, int row) { return Text(FEngHashString(format, row)); }
    // The words of the label a string shows.
    std::string Shown(const char *format, int row)
    {
        const FEString *string = FEngFindString(mName.c_str(), FEngHashString(format, row));
        // This translates the label hash that the object holds. A missing object gives an empty
        // string instead of a null access.
        return string != nullptr ? GetLocalizedString(string->GetLabelHash()) : "";
    }
    std::string Leave()
    {
        // The message makes the screen ask for the next page, and Service carries the switch out,
        // so the top package is then the page that follows. The result is its name, a blank and
        // its argument.
        screen->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 1, 0);
        mFE.Service();
        const std::string top = mFE.Top();
        return top + " " + std::to_string(mFE.Arg(mFE.IndexOf(top)));
    }

    HeldLanguage mLanguage{testsupport::RapSheetLabels()};
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    std::map<std::string, std::vector<uint8_t>> mPackages;
    std::string mName;
    ScreenConstructorData data;
    std::unique_ptr<MenuScreen> screen;
};

TEST_F(RapSheetDisc, EveryPageFindsItsObjectsAndPrintsTheRecordsInTheDiscsWords)
{
    // Argument 2 opens the login at its second stage, the one that greets the player by name.
    Make<uiRapSheetLogin>("RapSheetLogin2.fng", 2);
    EXPECT_EQ(Text(0x03CC94D6), "> ACE");

    Make<uiRapSheetMain>("RapSheetMain.fng");
    EXPECT_EQ(Text(0x1232703A), "CASE FILE CF-1234");
    EXPECT_EQ(Text(0xE3DA78E7), "SUSPECT ACE");
    EXPECT_EQ(Text(0xE3DA78E8), "BOUNTY 1,500");
    EXPECT_EQ(Text(0xE3DA78EC), "PURSUITS EVADED 2");
    EXPECT_EQ(Text(0xE3DA78EE), "CARS WITH A RECORD 1"); // its two escapes, no infraction kept
    EXPECT_NE(FEngFindObject(mName.c_str(), RapSheetButton(6)), nullptr);

    Make<uiRapSheetRS>("RapSheetRS.fng");
    EXPECT_EQ(Text(0xB259EEA8), "BOUNTY 1,500");
    EXPECT_EQ(Text(0xD7E5D0CD), "COPS TAKEN OUT 0");

    Make<uiRapSheetUS>("RapSheetUS.fng");
    EXPECT_EQ(Shown("INFRACTION_TYPE_%d", 1), "SPEEDING");
    EXPECT_EQ(Shown("INFRACTION_TYPE_%d", 8), "DRIVING OFF ROADWAY");
    EXPECT_EQ(Text(0x1FFFB989), "UNSERVED INFRACTIONS 0");

    Make<uiRapSheetVD>("RapSheetVD.fng");
    // The one car has escapes but no bust and no impound, hence CLEAN. Row 2 has no car left to
    // show.
    EXPECT_EQ(Text("TO_DRIVE_%d", 1), "CLEAN");
    EXPECT_EQ(Text("BOUNTY_%d", 1), "BOUNTY 1,500");
    EXPECT_EQ(Text("CAR_%d", 2), "NONE");

    Make<uiRapSheetCTS>("RapSheetCTS.fng");
    EXPECT_EQ(Shown("TXT_CATEGORY_%d", 1), "PROPERTY DAMAGE");
    EXPECT_EQ(Shown("TXT_CATEGORY_%d", 9), "HELICOPTERS");
    EXPECT_EQ(Text("TXT_QUANTITY_%d", 1), "0");

    Make<uiRapSheetTEP>("RapSheetTEP.fng");
    EXPECT_EQ(Text("PURSUIT_ID_%d", 1), "PD-7");
    // SetUp stored a single pursuit, so the second row is already without one.
    EXPECT_EQ(Text("CAR_USED_%d", 2), "NO PURSUIT");
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");

    // The argument is the pursuit's index in the score table, counted from 0.
    Make<uiRapSheetPD>("RapSheetPD.fng", 0);
    EXPECT_EQ(Text(0xD91934E7), "PURSUIT PD-7");
    EXPECT_EQ(Text(0x9D81523D), "1,500");

    // No ladder's thresholds on the disc: every statistic unranked.
    Make<uiRapSheetRankings>("RapSheetRankings.fng");
    EXPECT_EQ(Text(0x7711109B), "UNRANKED");
    EXPECT_EQ(Text(0x5933242B), "UNRANKED");

    Make<uiRapSheetRankingsDetail>("RapSheetRankingsDetail.fng", 9);
    EXPECT_EQ(Text(0x1232703A), "CASE FILE CF-1234");
    // The ladder goes back one level to the rankings, while the top pursuits above went back to
    // the index.
    EXPECT_EQ(Leave(), "RapSheetRankings.fng 0");
}
// A press on the index or the rankings leaves the page; one on the top pursuits passes on the
// accept that pressed it, on which the screen asks the package to leave.
TEST_F(RapSheetDisc, AButtonPressedTellsTheScreenThenLeavesOrPassesOnTheAccept)
{
    const struct
    {
        const char *package;
        uint32_t then;
    } cases[] = {{"RapSheetMain.fng", FE_MSG_EXIT_COMPLETE},
                 {"RapSheetRankings.fng", FE_MSG_EXIT_COMPLETE},
                 {"RapSheetTEP.fng", FE_MSG_PAD_ACCEPT}};
    for (const auto &c : cases)
    {
        // One screen class serves for all three packages, because the reaction under test is the
        // package's own and the screen merely receives the notifications.
        Make<uiRapSheetMain>(c.package);
        FEPackage *package = mFE.feng.FindPackageActive(c.package);
        ASSERT_NE(package, nullptr);
        // Messages logged while the page opened must not count, so the logs start empty just
        // before the press.
        mFE.rig.ClearLogs();
        mFE.feng.QueueMessage(FE_MSG_BUTTON_PRESSED, c.package, FEngFindObject(c.package, RapSheetButton(1)), 1);
        mFE.Service();
        std::vector<uint32_t> toGame;
        for (const FERig::Recorded &r : mFE.rig.notifications)
            toGame.push_back(r.msgID);
        // The comparison is exact in number and order: first the press, then what the package
        // makes of it.
        EXPECT_EQ(toGame, (std::vector<uint32_t>{FE_MSG_BUTTON_PRESSED, c.then})) << c.package;
    }
}
} // namespace ui_rap_sheet_disc_test
