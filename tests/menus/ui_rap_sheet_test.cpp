// The rap sheet: the login stages and the way out, the index and its remembered page, the
// summary's verdict against the thresholds, the infractions in both views, the career cars with
// their status, the cost to state, the top evaded pursuits with their wrap and detail, the
// rankings' rows and the ladder with the player placed in it, and the view switch both pages share.
#include "ui/fe_screen_fixture.h"

#include "base/string_hash.h"
#include "menus/ui_rap_sheet.h"
#include "menus/ui_rap_sheet_grids.h"
#include "menus/ui_rap_sheet_rankings.h"
#include "profile/fe_database_entry.h"
#include "support/vault_writer.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui_rap_sheet_test
{
using namespace fe_screen_fixture;

constexpr uint32_t kCaseFile = 0x1232703A;
constexpr uint32_t kNoCar = 0x73AF0386;
// The ladder sends this message when the player's row is not in the window; Highlight() reports it
// as none.
constexpr uint32_t kNoHighlight = 0x58B123F7;

// The texts of the labels the pages print with; the others are empty.
const std::vector<std::pair<uint32_t, std::string>> kTexts = {
    {0xE21D083C, "CASE %s"},
    {0x6031106E, "%s"},
    {0x364E4525, "$%$d"},
    {0x091CB790, "%d"},
    {0x1903C44D, "%d"},
    {0x8422B22A, "%d unserved"},
    {0x3177BB0D, "%d served"},
    {kRapSheetStatusImpounded, "IMPOUNDED"},
    {kRapSheetStatusBusted, "BUSTED"},
    {kRapSheetStatusClean, "CLEAN"},
    {kNoCar, "NO CAR"},
    {0xDFC1111B, "$%$d"},
    {0xE3274304, "NO PURSUIT"},
    {0x060C058A, "$%$d"},
    {0x41474FB1, "%s"},
    {0x36175146, "%s"},
    {0xF3799455, "N/A"},
    {0x0FC1BF40, "UNRANKED"},
    {0xA656CD29, "%s"},
};

// A package of strings (by hash or by "NAME_%d" for rows 1 to rows) and buttons "BUTTON_1"...
std::vector<uint8_t> Package(const std::string &name, const std::vector<uint32_t> &strings,
                             const std::vector<std::string> &rowStrings, int rows, int buttons)
{
    ScreenPackageBuilder b(name);
    // The case file string goes into each package made here, so callers name only the others.
    b.String(kCaseFile, 0, 0);
    for (uint32_t hash : strings)
        b.String(hash, 0, 0);
    // A row's string is found by the hash of its finished name: CAR_%d with 2 rows adds CAR_1 and
    // CAR_2.
    for (const std::string &format : rowStrings)
        for (int k = 1; k <= rows; ++k)
            b.String(FEngHashString(format.c_str(), k), 0, 0);
    // FF_IsButton is what makes these images count as buttons, which the highlight tests depend
    // on.
    for (int k = 1; k <= buttons; ++k)
        b.Image("BUTTON_" + std::to_string(k), 0, 0, 10, 10, FF_IsButton);
    return b.Write();
}

// Thresholds best first: first, first - step, ...
std::vector<testsupport::AttribValue> Falling(int n, float first, float step)
{
    // Falling(15, 150, 10) runs 150, 140 and so on down to 10. The rank tests rely on it: place i,
    // counted from 0, needs first - step * i.
    std::vector<testsupport::AttribValue> values;
    for (int i = 0; i < n; ++i)
        values.emplace_back(first - step * static_cast<float>(i));
    return values;
}

// Rival numbers: ladder place j holds rival 15 - j.
std::vector<testsupport::AttribValue> Rivals()
{
    std::vector<testsupport::AttribValue> values;
    // Place 0 gets rival 15 and place 14 gets rival 1, stored in one byte each for the schema's
    // char array.
    for (int j = 0; j < 15; ++j)
        values.push_back(testsupport::AttribValue::Of<int8_t>(static_cast<int8_t>(15 - j)));
    return values;
}

// The "frontend" data of the rap sheet, loaded while it lives.
class RapSheetData
{
  public:
    // The class has to be exported before fill adds its collections, and the pack is built only
    // after fill has run. The load is checked here, since a page without thresholds would fail a
    // test far from the cause.
    explicit RapSheetData(const std::function<void(testsupport::VaultDesc &)> &fill)
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        // The tests put the thresholds in the float array, the rival numbers in the char array and
        // the summary's limits in the unsigned one.
        schema.Class("frontend")
            .Array("#F9A7D5F7", "float")
            .Array("#2C3C7FEB", "char")
            .Array("#B54D4A41", "unsigned int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("frontend");
        fill(db);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        EXPECT_NE(mLoader->Load("db"), nullptr);
    }

  private:
    // This holds the loaded pack, so a test keeps its RapSheetData in a local or a member for as
    // long as a screen needs the data.
    std::unique_ptr<testsupport::PackLoader> mLoader;
};

// Screens run over small packages written by the test itself, which hold just the objects it
// names. Messages go straight to the screen through Send, and results are read from the package's
// strings or from the database.
class RapSheet : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        strcpy(Profile().ProfileName, "ACE");
        strcpy(Profile().TheCareerSettings.CaseFileName, "CF-1234");
        mDatabase.SetGameMode(eFE_GAME_MODE_CAREER | eFE_GAME_MODE_RAP_SHEET);
        // The rankings and the ladder each have a static flag of their own, and a test that
        // switches the view would otherwise decide how the next one starts.
        uiRapSheetRankings::career_view = 0;
        uiRapSheetRankingsDetail::career_view = 0;
    }
    void TearDown() override
    {
        // Screen, packages, database: in this order each one is still whole while its user is torn
        // down.
        screen.reset();
        mFE.Clear();
        FEDatabase = mSavedDatabase;
        // Last buttons are kept by package name outside the screens, so they would set the
        // highlight in a later test.
        FEngClearLastButtons();
    }
    UserProfile &Profile() { return *mDatabase.GetUserProfile(0); }
    FEPlayerCarDB &Stable() { return Profile().PlayersCarStable; }
    HighScoresDatabase &Records() { return Profile().HighScores; }

    template <class Screen>
    Screen *Make(const char *name, std::vector<uint8_t> bytes, intptr_t arg = 0)
    {
        // data points into mName, so the old screen has to be gone before mName is assigned again.
        screen.reset();
        mFE.Clear();
        mName = name;
        FEPackage *package = PushOver(name, std::move(bytes), arg);
        // ASSERT cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_NE(package, nullptr);
        data = ScreenConstructorData{mName.c_str(), package, arg};
        // The member screen owns the object, so the returned pointer is valid only until the next
        // Make or the end of the test.
        auto *made = new Screen(&data);
        screen.reset(made);
        return made;
    }
    void Send(uint32_t msg, FEObject *object = nullptr) { screen->NotificationMessage(msg, object, 1, 0); }
    // With a name that the package lacks, the screen gets the message with no object.
    void SendOn(uint32_t msg, const char *button) { Send(msg, FEngFindObject(mName.c_str(), FEHashUpper(button))); }
    // The exit animation's end: the package the screen switched to, with its argument.
    std::string Leave()
    {
        // The screen asks for the switch and Service performs it, so the package on top is already
        // the next page.
        Send(FE_MSG_EXIT_COMPLETE);
        mFE.Service();
        const std::string top = mFE.Top();
        return top + " " + std::to_string(mFE.Arg(mFE.IndexOf(top)));
    }
    std::string Text(uint32_t hash) { return mFE.Text(mName.c_str(), hash); }
    std::string Text(const char *format, int row) { return Text(FEngHashString(format, row)); }
    uint32_t Label(uint32_t hash)
    {
        // A missing string is reported as label 0 instead of being dereferenced.
        const FEString *string = FEngFindString(mName.c_str(), hash);
        return string != nullptr ? string->GetLabelHash() : 0;
    }
    uint32_t Label(const char *format, int row) { return Label(FEngHashString(format, row)); }
    std::string CurrentButton()
    {
        const FEObject *button = FEngGetCurrentButton(mName.c_str());
        // Names are matched by hash against BUTTON_1 to BUTTON_10, enough for the rankings with
        // their ten rows. Another current object is reported as other.
        for (int k = 1; button != nullptr && k <= 10; ++k)
            if (button->NameHash == RapSheetButton(k))
                return "BUTTON_" + std::to_string(k);
        return button != nullptr ? "other" : "none";
    }
    bool RapSheetBit() const { return mDatabase.MatchesGameMode(eFE_GAME_MODE_RAP_SHEET); }
    // A career car at a stable index with its career record.
    FECareerRecord &CareerCar(int index, uint8_t career, unsigned int filter = 0x10002)
    {
        // Both table entries are reset first, so a loop can call this again for the same slot
        // without counts from the round before. The stable index and the career index need not
        // match.
        FECarRecord &car = Stable().CarTable[index];
        car = FECarRecord();
        car.Handle = static_cast<uint32_t>(100 + index);
        car.FilterBits = filter;
        // This handle links the car to its record in CareerTable.
        car.CareerHandle = career;
        FECareerRecord &record = Stable().CareerTable[career];
        record = FECareerRecord();
        record.Handle = career;
        return record;
    }

    HeldLanguage mLanguage{kTexts};
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    std::string mName;
    ScreenConstructorData data;
    // Declared after mName and data, which it uses, so the destruction of the members also takes
    // it before them.
    std::unique_ptr<MenuScreen> screen;
};

// ---- login ----

TEST_F(RapSheet, TheLoginRunsBothStagesUnlessSkippedAndBackLeavesTheRapSheet)
{
    struct Case
    {
        // The stage is the screen's argument, 0 for the first and 2 for the second. In the last
        // case a Back follows an Accept and wins, so the later message decides.
        intptr_t stage;
        std::vector<uint32_t> messages;
        std::string next;
        bool bit;
    } cases[] = {
        {0, {}, "RapSheetLogin2.fng 2", true},
        {0, {FE_MSG_PAD_ACCEPT}, "RapSheetMain.fng 0", true},
        {0, {kRapSheetMouseClick}, "RapSheetMain.fng 0", true},
        {2, {}, "RapSheetMain.fng 0", true},
        {0, {FE_MSG_PAD_BACK}, "MainMenu_Sub.fng 0", false},
        {2, {FE_MSG_PAD_ACCEPT, FE_MSG_PAD_BACK}, "MainMenu_Sub.fng 0", false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.next + " from stage " + std::to_string(c.stage));
        // The Back cases clear the rap sheet bit, so it is set again in each round. SetGameMode
        // adds to the mode here: the career bit from SetUp survives, as the last check shows.
        mDatabase.SetGameMode(eFE_GAME_MODE_RAP_SHEET);
        Make<uiRapSheetLogin>("RapSheetLogin.fng", Package("RapSheetLogin.fng", {0x03CC94D6}, {}, 0, 0), c.stage);
        EXPECT_EQ(Text(0x03CC94D6), c.stage == 2 ? "> ACE" : "") << "only the second stage greets";
        for (uint32_t msg : c.messages)
            Send(msg);
        EXPECT_EQ(Leave(), c.next);
        EXPECT_EQ(RapSheetBit(), c.bit);
        EXPECT_TRUE(mDatabase.MatchesGameMode(eFE_GAME_MODE_CAREER));
    }
}

// ---- the index ----

TEST_F(RapSheet, TheIndexOpensEachPageAndRemembersItsButton)
{
    const char *pages[] = {"RapSheetRS.fng",  "RapSheetVD.fng",  "RapSheetUS.fng",
                           "RapSheetCTS.fng", "RapSheetTEP.fng", "RapSheetRankings.fng"};
    for (int n = 1; n <= 6; ++n)
    {
        SCOPED_TRACE(n);
        Make<uiRapSheetMain>("RapSheetMain.fng", Package("RapSheetMain.fng", {}, {}, 0, 6));
        Send(FE_MSG_INIT_COMPLETE);
        // No button is remembered at first, so round 1 lands on button 1. After that the highlight
        // is the button pressed in the round before: round 4 opens on button 3.
        EXPECT_EQ(CurrentButton(), "BUTTON_" + std::to_string(n == 1 ? 1 : n - 1)) << "the page left for last";
        SendOn(FE_MSG_BUTTON_PRESSED, ("BUTTON_" + std::to_string(n)).c_str());
        EXPECT_EQ(Leave(), std::string(pages[n - 1]) + " 0");
        EXPECT_EQ(FEngGetLastButton("RapSheetMain.fng"), n);
        // A sub-page still belongs to the rap sheet, so opening one keeps the bit; leaving for the
        // main menu clears it.
        EXPECT_TRUE(RapSheetBit());
    }
}

TEST_F(RapSheet, LeavingTheIndexWithoutAPageClearsTheBitAndStartsTheNextVisitOnTheFirst)
{
    // Starting from 4 makes the reset visible, because the value read at the end has to be 1.
    FEngSetLastButton("RapSheetMain.fng", 4);
    Make<uiRapSheetMain>("RapSheetMain.fng", Package("RapSheetMain.fng", {}, {}, 0, 6));
    SendOn(FE_MSG_BUTTON_PRESSED, "OTHER"); // no object of that name: nothing activated
    EXPECT_EQ(Leave(), "MainMenu_Sub.fng 0");
    EXPECT_FALSE(RapSheetBit());
    mDatabase.SetGameMode(eFE_GAME_MODE_RAP_SHEET); // as the next visit reads it
    EXPECT_EQ(FEngGetLastButton("RapSheetMain.fng"), 1);
}

TEST_F(RapSheet, TheIndexHeadsWithTheCaseFileProfileAndBounty)
{
    CareerCar(0, 0).Bounty = 12500;
    Make<uiRapSheetMain>("RapSheetMain.fng", Package("RapSheetMain.fng", {0xE3DA78E7, 0xE3DA78E8}, {}, 0, 6));
    EXPECT_EQ(Text(kCaseFile), "CASE CF-1234");
    EXPECT_EQ(Text(0xE3DA78E7), "ACE");
    // The label's %$d groups the digits in threes, which puts the comma in.
    EXPECT_EQ(Text(0xE3DA78E8), "$12,500");
}

// ---- the summary ----

TEST_F(RapSheet, TheVerdictIsTheFirstThresholdNotPassedFromOneUpToTheCount)
{
    RapSheetData vault(
        [](testsupport::VaultDesc &db) {
            // The verdict is the first i, counted from 1, whose element is not below the total,
            // and 5, the array's count, when there is none. So 5 infractions give 1, 6 give 2, 40
            // give 4 and 41 give 5.
            db.Collection("frontend", "rapsheet_summary_strings").SetArray("#B54D4A41", {0, 5, 10, 20, 40});
        });
    const std::vector<uint8_t> package = Package("RapSheetRS.fng", {0x90211462, 0x6EB5AC50, 0x6EB5AC51}, {}, 0, 0);
    // Unserved and served counts are added before the comparison: 3 + 2 only equals the limit of 5
    // and has not passed it.
    struct Case
    {
        uint16_t unserved, served;
        int verdict;
    } cases[] = {{0, 0, 1}, {3, 2, 1}, {6, 0, 2}, {0, 10, 2}, {20, 20, 4}, {40, 1, 5}, {1000, 0, 5}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.unserved + c.served);
        FECareerRecord &car = CareerCar(0, 0);
        car.UnservedInfractions.Speeding = c.unserved;
        car.ServedInfractions.Racing = c.served;
        Make<uiRapSheetRS>("RapSheetRS.fng", package);
        char name[32];
        // The number is padded to two digits, as in RAP_SUMMARY_02, and the label has to be the
        // hash of that name.
        snprintf(name, sizeof(name), "RAP_SUMMARY_%02d", c.verdict);
        EXPECT_EQ(Label(0x90211462), bStringHash(name));
        EXPECT_EQ(Text(0x6EB5AC50), std::to_string(c.unserved));
        EXPECT_EQ(Text(0x6EB5AC51), std::to_string(c.served));
    }
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
}

TEST_F(RapSheet, WithoutTheVerdictDataTheSummaryKeepsThePackagesText)
{
    // No RapSheetData is alive here, so the page has no limits to compare with and leaves the
    // string's label alone.
    Make<uiRapSheetRS>("RapSheetRS.fng", Package("RapSheetRS.fng", {0x90211462}, {}, 0, 0));
    EXPECT_EQ(Label(0x90211462), FE_NO_LABEL);
}

// ---- infractions ----

TEST_F(RapSheet, InfractionsShowUnservedOrServedCountsWithTheSameTotals)
{
    FECareerRecord &a = CareerCar(0, 0);
    a.UnservedInfractions.Speeding = 3;
    a.ServedInfractions.Speeding = 2;
    a.ServedInfractions.OffRoad = 4;
    FECareerRecord &b = CareerCar(1, 1);
    // Speeding comes to 3 + 40000 unserved and 2 + 30000 served, 70005 together. Less 65536, that
    // leaves the 4,469 expected in both views.
    b.UnservedInfractions.Speeding = 40000;
    b.ServedInfractions.Speeding = 30000; // the total keeps its low 16 bits
    b.UnservedInfractions.Assault = 1;
    auto *us =
        Make<uiRapSheetUS>("RapSheetUS.fng", Package("RapSheetUS.fng", {0x9D974DF3, 0x2ECAFA80, 0xBBE88932},
                                                     {"INFRACTION_TYPE_%d", "UNSERVED_QTY_%d", "TOTAL_QTY_%d"}, 8, 0));
    // Each entry is a row's count and total with a slash between them. UNSERVED_QTY_%d carries the
    // served counts after the switch, so the name marks a column, not its content.
    auto rows = [&]
    {
        std::vector<std::string> out;
        for (int k = 1; k <= 8; ++k)
            out.push_back(Text("UNSERVED_QTY_%d", k) + "/" + Text("TOTAL_QTY_%d", k));
        return out;
    };
    const std::vector<std::string> unserved = {"40,003/4,469", "0/0", "0/0", "1/1", "0/0", "0/0", "0/0", "0/4"};
    const std::vector<std::string> served = {"30,002/4,469", "0/0", "0/0", "0/1", "0/0", "0/0", "0/0", "4/4"};
    EXPECT_EQ(rows(), unserved);
    EXPECT_EQ(Label("INFRACTION_TYPE_%d", 1), 0x676B575Cu);
    EXPECT_EQ(Label("INFRACTION_TYPE_%d", 8), 0xF9748B0Bu);
    EXPECT_EQ(Label(0x9D974DF3), 0xC225D554u);
    // This is 40003 for speeding plus 1 for assault. The headline's label has a plain %d, so
    // unlike the rows it gets no comma.
    EXPECT_EQ(Text(0xBBE88932), "40004 unserved");

    // The button switches the view of the live screen: counts, title and headline change while the
    // totals stay. The served headline is 30002 + 4 = 30006.
    Send(kRapSheetPadButton5);
    EXPECT_FALSE(us->view_unserved);
    EXPECT_EQ(rows(), served);
    EXPECT_EQ(Label(0x9D974DF3), 0x6A1151D1u);
    EXPECT_EQ(Text(0x2ECAFA80), "30006 served");
    Send(kRapSheetPadButton5);
    EXPECT_EQ(rows(), unserved);
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
}

// ---- vehicles ----

TEST_F(RapSheet, TheVehiclesListCareerCarsInStableOrderWithTheirStatus)
{
    // Stable places 2, 4 and 5 use career records 5, 1 and 3, so a list ordered by record would
    // differ from the expected one.
    FECareerRecord &impounded = CareerCar(2, 5);
    impounded.TheImpoundData.ImpoundedState = FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED;
    impounded.NumBustedPursuits = 3; // the impound outranks the busts
    FECareerRecord &busted = CareerCar(4, 1);
    busted.NumBustedPursuits = 2;
    // Escapes do not outweigh a bust: with 7 against 2 the car still counts as busted.
    busted.NumEvadedPursuits = 7;
    busted.Bounty = 3000;
    CareerCar(5, 3).NumEvadedPursuits = 1;
    CareerCar(6, 7, 0x10004); // a custom car: not a career car
    CareerCar(7, 8);
    // This has to follow CareerCar, which writes a valid handle. The car keeps its place and
    // filter and is left out all the same.
    Stable().CareerTable[8].Handle = FECareerRecord::kFree; // its career record is gone
    auto *vd = Make<uiRapSheetVD>(
        "RapSheetVD.fng",
        Package("RapSheetVD.fng", {},
                {"CAR_%d", "BOUNTY_%d", "FINES_%d", "UNSERVED_%d", "TO_DRIVE_%d", "EVADED_%d", "BUSTED_%d"}, 2, 0));
    // ASSERT stops the test here, because the loop below dereferences three entries.
    ASSERT_EQ(vd->GetNumDatum(), 3);
    std::vector<uint32_t> status;
    for (int i = 0; i < 3; ++i)
        status.push_back(static_cast<RapSheetVDDatum *>(vd->GetDatumAt(i))->getStatusHash());
    EXPECT_EQ(status, (std::vector<uint32_t>{kRapSheetStatusImpounded, kRapSheetStatusBusted, kRapSheetStatusClean}));
    EXPECT_EQ(Text("TO_DRIVE_%d", 1), "IMPOUNDED");
    EXPECT_EQ(Text("TO_DRIVE_%d", 2), "BUSTED");
    EXPECT_EQ(Text("BOUNTY_%d", 2), "$3,000");
    // The package has two rows for three cars. One step down moves the window, so row 2 now shows
    // the third car.
    Send(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Text("TO_DRIVE_%d", 2), "CLEAN");
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
}

TEST_F(RapSheet, OneCareerCarLeavesTheSpareRowSayingNoCar)
{
    CareerCar(0, 0);
    Make<uiRapSheetVD>("RapSheetVD.fng", Package("RapSheetVD.fng", {0x1FFFB98A, 0x1FFFB98B},
                                                 {"CAR_%d", "BOUNTY_%d", "TO_DRIVE_%d"}, 2, 0));
    EXPECT_EQ(Text("CAR_%d", 2), "NO CAR");
    // The status string of the spare row is hidden, so the check reads the flag and not the text.
    EXPECT_TRUE(FEngFindObject(mName.c_str(), FEngHashString("TO_DRIVE_%d", 2))->Flags & FEOBJ_HIDDEN);
    EXPECT_EQ(Text("TO_DRIVE_%d", 1), "CLEAN");
}

// ---- cost to state ----

TEST_F(RapSheet, TheCostToStateListsNineRowsPropertyFirstHelicoptersLast)
{
    CostToStateScores &cts = Records().CostToStateDetails;
    cts.mNumPropertiesDamaged = 3;
    // The damage is a stored sum and is shown as it is. The other two rows checked below are
    // priced by the piece: 2 traffic cars make 1,000 and 1 helicopter makes 2,000.
    cts.mPropertyDamageValue = 12345;
    cts.mNumTrafficCarsHit = 2;
    cts.mNumHeliSpikeStripsDeployed = 9; // no row of its own
    // The helicopter row takes its count from the career pursuit details, not from the
    // cost-to-state scores.
    Records().CareerPursuitDetails.Value[PD_HELICOPTERS_INVOLVED] = 1;
    auto *cts_page = Make<uiRapSheetCTS>(
        "RapSheetCTS.fng", Package("RapSheetCTS.fng", {}, {"TXT_QUANTITY_%d", "TXT_CATEGORY_%d", "TXT_CASH_%d"}, 9, 0));
    ASSERT_EQ(cts_page->GetNumDatum(), 9);
    const uint32_t labels[] = {0x3682A8CF, 0x6DE4810A, 0x89A9C941, 0x443B615F, 0xD3AA88DA,
                               0xBDB16FEA, 0xD320C6C3, 0xA83862AF, 0x80E9CCB2};
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(Label("TXT_CATEGORY_%d", k), labels[k - 1]) << k;
    EXPECT_EQ(Text("TXT_QUANTITY_%d", 1) + " " + Text("TXT_CASH_%d", 1), "3 12,345") << "the stored damage";
    EXPECT_EQ(Text("TXT_QUANTITY_%d", 2) + " " + Text("TXT_CASH_%d", 2), "2 1,000");
    EXPECT_EQ(Text("TXT_QUANTITY_%d", 9) + " " + Text("TXT_CASH_%d", 9), "1 2,000");
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
}

// ---- top evaded pursuits ----

std::vector<uint8_t> TopPursuitsPackage()
{
    // Package() has no way to add the two extra images, so this one is built by hand. Both are
    // expected to be hidden when there is no pursuit.
    ScreenPackageBuilder b("RapSheetTEP.fng");
    for (const char *format : {"CAR_USED_%d", "BOUNTY_%d", "PURSUIT_ID_%d", "PURSUIT_LENGTH_%d"})
        for (int k = 1; k <= 5; ++k)
            b.String(FEngHashString(format, k), 0, 0);
    for (int k = 1; k <= 5; ++k)
        b.Image("BUTTON_" + std::to_string(k), 0, 0, 10, 10, FF_IsButton);
    b.Image(0xEB5E7757, 0, 0, 10, 10).Image(0x73DCB662, 0, 0, 10, 10);
    return b.Write();
}

class RapSheetPursuits : public RapSheet
{
  protected:
    // The entry is named after its index, and the seconds are turned into the stored unit, 4000 to
    // the second.
    TopEvadedPursuitDetail &Pursuit(int i, int32_t bounty, int32_t seconds)
    {
        TopEvadedPursuitDetail &p = Records().TopEvadedPursuitScores[i];
        strcpy(p.PursuitName, ("PD-" + std::to_string(i)).c_str());
        p.Bounty = bounty;
        p.Length = seconds * 4000;
        return p;
    }
    // A row without a pursuit keeps its button, marked with FF_IgnoreButton. The number has to be
    // that of a button in the package, as the flags are read straight from the found object.
    bool Disabled(int n) { return (FEngFindObject(mName.c_str(), RapSheetButton(n))->Flags & FF_IgnoreButton) != 0; }
    bool LeaveQueued()
    {
        // Queued messages reach the logs only once the queue is serviced. Both logs are searched,
        // for the packages and for the game, and callers clear them beforehand, or an earlier
        // request would count.
        mFE.Service();
        for (const auto *log : {&mFE.rig.delivered, &mFE.rig.notifications})
            for (const FERig::Recorded &r : *log)
                if (r.msgID == kRapSheetLeaveScreen)
                    return true;
        return false;
    }
};

TEST_F(RapSheetPursuits, TwoPursuitsFillTwoRowsWrapOverThemAndOpenTheirDetail)
{
    Pursuit(0, 9000, 95);
    Pursuit(1, 4000, 30);
    auto *tep = Make<uiRapSheetTEP>("RapSheetTEP.fng", TopPursuitsPackage());
    EXPECT_EQ(tep->num_pursuits, 2);
    // 95 seconds print as 1:35.00 with a leading blank, hence two blanks in a row.
    EXPECT_EQ(Text("BOUNTY_%d", 1) + " " + Text("PURSUIT_ID_%d", 1) + " " + Text("PURSUIT_LENGTH_%d", 1),
              "$9,000 PD-0  1:35.00");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Disabled(n), n > 2) << n;
    EXPECT_EQ(Text("CAR_USED_%d", 3), "NO PURSUIT");
    EXPECT_EQ(Text("BOUNTY_%d", 3), "");

    Send(FE_MSG_INIT_COMPLETE);
    EXPECT_EQ(CurrentButton(), "BUTTON_1");
    // Wrapping runs over the filled rows 1 and 2, not over the five buttons.
    SendOn(FE_MSG_PAD_UP, "BUTTON_1");
    EXPECT_EQ(CurrentButton(), "BUTTON_2") << "up from the first wraps to the last filled row";
    SendOn(FE_MSG_PAD_DOWN, "BUTTON_2");
    EXPECT_EQ(CurrentButton(), "BUTTON_1");
    mFE.rig.ClearLogs();
    // Accept only asks the package to leave. The row is chosen by the button press after it, and
    // button 2 becomes argument 1 because pursuits are counted from 0.
    Send(FE_MSG_PAD_ACCEPT);
    EXPECT_TRUE(LeaveQueued());
    SendOn(FE_MSG_BUTTON_PRESSED, "BUTTON_2");
    EXPECT_EQ(Leave(), "RapSheetPD.fng 1");

    // Coming back highlights the row left for.
    Make<uiRapSheetTEP>("RapSheetTEP.fng", TopPursuitsPackage());
    Send(FE_MSG_INIT_COMPLETE);
    EXPECT_EQ(CurrentButton(), "BUTTON_2");
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
    // Going up to the index forgets the row, whereas opening the detail kept it.
    EXPECT_EQ(FEngGetLastButton("RapSheetTEP.fng"), 1);
}

TEST_F(RapSheetPursuits, WithoutPursuitsEveryRowIsOffAndAcceptDoesNothing)
{
    auto *tep = Make<uiRapSheetTEP>("RapSheetTEP.fng", TopPursuitsPackage());
    EXPECT_EQ(tep->num_pursuits, 0);
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(Disabled(n)) << n;
    for (uint32_t group : {0xEB5E7757u, 0x73DCB662u})
        EXPECT_TRUE(FEngFindObject(mName.c_str(), group)->Flags & FEOBJ_HIDDEN);
    // The package may have a current button from the start, so the test checks that nothing
    // changes, not that there is none.
    const std::string before = CurrentButton();
    Send(FE_MSG_INIT_COMPLETE);
    EXPECT_EQ(CurrentButton(), before) << "no highlight set";
    mFE.rig.ClearLogs();
    Send(FE_MSG_PAD_ACCEPT);
    EXPECT_FALSE(LeaveQueued());
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
}

TEST_F(RapSheetPursuits, TheDetailShowsOnePursuitAndAnUnterminatedIdStaysInItsField)
{
    TopEvadedPursuitDetail &p = Pursuit(1, 123456, 75);
    p.NumCops = 12;
    p.NumHelicopters = 3;
    p.TotalCostToState = 45000;
    // The whole field becomes Z with no terminating zero. The byte 0x41 is the letter A, so a read
    // past the field's 12 characters would show up as an A after the last Z.
    memset(p.PursuitName, 'Z', sizeof(p.PursuitName));
    p.CarFEKey = 0x41414141; // text right behind the id
    const std::vector<uint8_t> package =
        Package("RapSheetPD.fng", {0xD91934E7, 0x9068C46D, 0x9068C46E, 0x9068C473, 0x9068C475, 0x9D81523D}, {}, 0, 0);
    Make<uiRapSheetPD>("RapSheetPD.fng", package, 1);
    EXPECT_EQ(Text(0xD91934E7), std::string(12, 'Z'));
    EXPECT_EQ(Text(0x9068C46D), " 1:15.00");
    EXPECT_EQ(Text(0x9068C46E), "12");
    EXPECT_EQ(Text(0x9068C473), "45,000");
    EXPECT_EQ(Text(0x9068C475), "3");
    EXPECT_EQ(Text(0x9D81523D), "123,456");
    EXPECT_EQ(Leave(), "RapSheetTEP.fng 0");

    // A row outside the table shows an empty pursuit.
    Make<uiRapSheetPD>("RapSheetPD.fng", package, 7);
    EXPECT_EQ(Text(0x9D81523D), "0");
}

// ---- rankings ----

std::vector<uint8_t> RankingsPackage()
{
    return Package("RapSheetRankings.fng",
                   {0x7711109B, 0x7711109C, 0x7711109D, 0x7711109E, 0x7711109F, 0x771110A0, 0x771110A1, 0x771110A2,
                    0x771110A3, 0x5933242B, 0x001E4FDA, 0x0DD2F4FB},
                   {}, 0, 10);
}

std::vector<uint8_t> LadderPackage()
{
    return Package("RapSheetRankingsDetail.fng", {0x8224E17C, 0x001E4FDA},
                   {"RANK_%d", "PLAYER_NAME_%d", "VEHICLE_%d", "TIME_%d"}, 10, 0);
}

TEST_F(RapSheet, EachRankingsRowOpensTheLadderOfItsStatistic)
{
    // Button n opens the ladder of types[n - 1]. The last-button memory of this page holds the
    // statistic's number, not the button's, so the page has to map it back when it is reopened.
    const int types[] = {
        PD_PURUSIT_LENGTH,     PD_COPS_INVOLVED, PD_COPS_DAMAGED,    PD_COPS_DESTROYED,       PD_ROADBLOCKS_DODGED,
        PD_SPIKESTRIPS_DODGED, PD_COST_TO_STATE, PD_NUM_INFRACTIONS, PD_HELICOPTERS_INVOLVED, PD_BOUNTY};
    for (int n = 1; n <= 10; ++n)
    {
        SCOPED_TRACE(n);
        Make<uiRapSheetRankings>("RapSheetRankings.fng", RankingsPackage());
        SendOn(FE_MSG_BUTTON_PRESSED, ("BUTTON_" + std::to_string(n)).c_str());
        EXPECT_EQ(Leave(), "RapSheetRankingsDetail.fng " + std::to_string(types[n - 1]));
        EXPECT_EQ(FEngGetLastButton("RapSheetRankings.fng"), types[n - 1]);
    }
    // Back from the ladder of spike strips, its row is highlighted.
    FEngSetLastButton("RapSheetRankings.fng", PD_SPIKESTRIPS_DODGED);
    Make<uiRapSheetRankings>("RapSheetRankings.fng", RankingsPackage());
    Send(FE_MSG_INIT_COMPLETE);
    // PD_SPIKESTRIPS_DODGED is the sixth entry of types, hence the sixth button.
    EXPECT_EQ(CurrentButton(), "BUTTON_6");
    EXPECT_EQ(Leave(), "RapSheetMain.fng 0");
    Make<uiRapSheetRankings>("RapSheetRankings.fng", RankingsPackage());
    Send(FE_MSG_INIT_COMPLETE);
    EXPECT_EQ(CurrentButton(), "BUTTON_1") << "from the index: the pursuit-length row";
}

TEST_F(RapSheet, TheRankingsShowRanksOrUnrankedInTheChosenView)
{
    RapSheetData vault(
        [](testsupport::VaultDesc &db)
        {
            // Career thresholds sit under the plain name, those for a single pursuit under the
            // name ending in _in_pursuit.
            db.Collection("frontend", "cops_involved").SetArray("#F9A7D5F7", Falling(15, 150, 10));
            db.Collection("frontend", "cops_involved_in_pursuit").SetArray("#F9A7D5F7", Falling(15, 15, 1));
        });
    Records().CareerPursuitDetails.Value[PD_COPS_INVOLVED] = 70;
    Records().BestPursuitRankings[PD_COPS_INVOLVED].Value = 14;
    Make<uiRapSheetRankings>("RapSheetRankings.fng", RankingsPackage());
    // Equalling a threshold is enough. 14 meets the second of 15, 14, 13 and so on, which is rank
    // 2; in the career view 70 meets the ninth of 150, 140 and so on, which is rank 9.
    EXPECT_EQ(Text(0x7711109C), "2");
    // The vault has thresholds for the cops involved only, so this other statistic has no rank to
    // show.
    EXPECT_EQ(Text(0x7711109B), "N/A");
    EXPECT_EQ(Label(0x001E4FDA), 0x56E940F4u);
    Send(kRapSheetPadButton5);
    EXPECT_EQ(Text(0x7711109C), "9");
    EXPECT_EQ(Label(0x001E4FDA), 0x96DDF504u);
    EXPECT_EQ(Label(0x0DD2F4FB), 0x554BBDB5u);
}

// ---- the ladder ----

class RapSheetLadder : public RapSheet
{
  protected:
    void SetUp() override
    {
        RapSheet::SetUp();
        // Cops involved has data for both views, pursuit length for the single view alone, and
        // cops damaged has just 14 thresholds and no rivals. The last two lead to empty ladders in
        // the career view.
        mVault = std::make_unique<RapSheetData>(
            [](testsupport::VaultDesc &db)
            {
                db.Collection("frontend", "cops_involved")
                    .SetArray("#F9A7D5F7", Falling(15, 150, 10))
                    .SetArray("#2C3C7FEB", Rivals());
                db.Collection("frontend", "cops_involved_in_pursuit")
                    .SetArray("#F9A7D5F7", Falling(15, 15, 1))
                    .SetArray("#2C3C7FEB", Rivals());
                db.Collection("frontend", "pursuit_length_in_pursuit")
                    .SetArray("#F9A7D5F7", Falling(15, 300, 20))
                    .SetArray("#2C3C7FEB", Rivals());
                db.Collection("frontend", "cops_damaged").SetArray("#F9A7D5F7", Falling(14, 150, 10));
            });
    }
    uiRapSheetRankingsDetail *Open(int type)
    {
        // The statistic's number travels as the package argument, as it does when the rankings
        // open a ladder.
        auto *ladder = Make<uiRapSheetRankingsDetail>("RapSheetRankingsDetail.fng", LadderPackage(), type);
        return ladder;
    }
    // "rank name car value" per row; the player's name is "YOU", rivals "R<number>", cars "C<number>".
    std::vector<std::string> Rows(const uiRapSheetRankingsDetail &ladder)
    {
        // Rows hold only hashes, so the rival's number is found by hashing the names for 0 to 15
        // until one fits. A question mark stands for a hash that fits none.
        auto name = [](uint32_t hash, const char *suffix)
        {
            for (int b = 0; b <= 15; ++b)
            {
                char text[40];
                snprintf(text, sizeof(text), "BLACKLIST_RIVAL_%02d_%s", b, suffix);
                if (hash == bStringHash(text))
                    return std::to_string(b);
            }
            return std::string("?");
        };
        std::vector<std::string> rows;
        for (int i = 0; i < ladder.GetNumDatum(); ++i)
        {
            const auto *row = static_cast<const RapSheetRankingsDatum *>(ladder.GetDatumAt(i));
            std::string line = std::to_string(row->getItemNum()) + " ";
            line += row->getPlayerName() == RapSheetRankingsDatum::kPlayer ? "YOU"
                                                                           : "R" + name(row->getPlayerName(), "AKA");
            // Hash 0 means that the row has no car, as in the career view, and gives a dash.
            line += row->getCarName() == 0            ? " -"
                    : row->getCarName() == mPlayerCar ? " MINE"
                                                      : " C" + name(row->getCarName(), "CAR");
            line += " " + std::to_string(static_cast<int>(row->getValue()));
            rows.push_back(line);
        }
        return rows;
    }
    // The last highlight message the packages got: "POS<n>" or "none".
    std::string Highlight()
    {
        mFE.Service();
        // The answer nothing differs from none: no message came at all, as against one that
        // switches the highlight off.
        std::string last = "nothing";
        for (const FERig::Recorded &r : mFE.rig.delivered)
        {
            if (r.msgID == kNoHighlight)
                last = "none";
            // Counting to 16 goes past the ten visible rows, so a position outside the window
            // would be noticed too.
            for (int k = 1; k <= 16; ++k)
                if (r.msgID == FEngHashString("POS%d", k))
                    last = "POS" + std::to_string(k);
        }
        // Clearing here lets the next call see just what was sent after this one.
        mFE.rig.ClearLogs();
        return last;
    }

    std::unique_ptr<RapSheetData> mVault;
    // The tests store 0x1234 as the car key of a record, and this is the name hash that the
    // player's row has to carry for it.
    uint32_t mPlayerCar = FECarRecord::GetFECarNameHashFromFEKey(0x1234);
};

TEST_F(RapSheetLadder, ARankedPlayerTakesTheRivalsPlaceAndTheRivalsBelowMoveDown)
{
    uiRapSheetRankingsDetail::career_view = 1;
    // 131 misses 150 and 140 but reaches 130, so the player is third.
    Records().CareerPursuitDetails.Value[PD_COPS_INVOLVED] = 131;
    auto *ladder = Open(PD_COPS_INVOLVED);
    EXPECT_EQ(ladder->player_rank, 3);
    std::vector<std::string> expected = {"1 R15 - 150", "2 R14 - 140", "3 YOU - 131"};
    // The player is inserted, so rival 13 with 130 moves from place 3 to row 4, and row 15 is
    // rival 2 with 20. Rival 1 with 10 drops off, which keeps the list at 15 rows.
    for (int i = 4; i <= 15; ++i) // ladder places 2 to 13; the 15th threshold is not shown
        expected.push_back(std::to_string(i) + " R" + std::to_string(15 - (i - 2)) + " - " +
                           std::to_string(150 - 10 * (i - 2)));
    EXPECT_EQ(Rows(*ladder), expected);
    // Rank 3 already lies within the first ten rows, so the window stays at the top.
    EXPECT_EQ(ladder->GetStartDatumNum(), 0);
    EXPECT_EQ(Highlight(), "POS3");
    EXPECT_EQ(Text("PLAYER_NAME_%d", 3), "ACE");
    // A rival's name is a label, while the player's is the profile name printed as text, so the
    // two are checked in different ways.
    EXPECT_EQ(Label("PLAYER_NAME_%d", 1), FEngHashString("BLACKLIST_RIVAL_%.2d_AKA", 15));
    EXPECT_EQ(Text("RANK_%d", 3) + " " + Text("TIME_%d", 3), "3 131");
    EXPECT_EQ(Label(0x8224E17C), 0xC6113FCFu);

    // The view scrolls: three steps down put the player above the window.
    for (int i = 0; i < 3; ++i)
        Send(FE_MSG_PAD_DOWN);
    // Rows 4 to 13 are visible now, and the highlight has to be switched off rather than left on a
    // row of someone else.
    EXPECT_EQ(ladder->GetStartDatumNum(), 3);
    EXPECT_EQ(Highlight(), "none");
}

TEST_F(RapSheetLadder, TheSingleViewCarriesTheCarsAndScrollsToAPlayerBelowTheWindow)
{
    // The braces hold the car's key and the value. 7 is the ninth of the thresholds 15, 14 and so
    // on.
    Records().BestPursuitRankings[PD_COPS_INVOLVED] = {0x1234, 7};
    auto *ladder = Open(PD_COPS_INVOLVED);
    ASSERT_EQ(ladder->player_rank, 9);
    const std::vector<std::string> rows = Rows(*ladder);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0], "1 R15 C15 15");
    EXPECT_EQ(rows[8], "9 YOU MINE 7");
    // Rival 7 has the value 7 as well; on a tie the player stands above.
    EXPECT_EQ(rows[9], "10 R7 C7 7");
    EXPECT_EQ(ladder->GetStartDatumNum(), 3) << "rank 9 takes 3 steps";
    // The highlight counts from the top of the window: rank 9 less the 3 rows scrolled away is
    // position 6.
    EXPECT_EQ(Highlight(), "POS6");
}

TEST_F(RapSheetLadder, AnUnrankedPlayerFollowsAllFifteenRivals)
{
    uiRapSheetRankingsDetail::career_view = 1;
    // 5 is below the lowest threshold, 10, so the player pushes nobody off: fifteen rivals and the
    // player make 16 rows.
    Records().CareerPursuitDetails.Value[PD_COPS_INVOLVED] = 5;
    auto *ladder = Open(PD_COPS_INVOLVED);
    EXPECT_EQ(ladder->player_rank, 16);
    const std::vector<std::string> rows = Rows(*ladder);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[14], "15 R1 - 10");
    EXPECT_EQ(rows[15], "16 YOU - 5");
    // Of 16 rows ten are visible, so 6 is the furthest the window can start.
    EXPECT_EQ(ladder->GetStartDatumNum(), 6) << "scrolled to the end";
    EXPECT_EQ(Highlight(), "POS10");
    // The row's own number is 16, but an unranked player gets the word in its place.
    EXPECT_EQ(Text("RANK_%d", 10), "UNRANKED");
}

TEST_F(RapSheetLadder, PursuitLengthsShowAsClockTextWithoutHundredths)
{
    Records().BestPursuitRankings[PD_PURUSIT_LENGTH] = {0x1234, 83 * 4000 + 2000}; // 83.5 s
    auto *ladder = Open(PD_PURUSIT_LENGTH);
    // The record counts 4000 to the second while the thresholds are in seconds. 83.5 reaches the
    // twelfth, 300 - 11 x 20 = 80, but not the eleventh, 100.
    ASSERT_EQ(ladder->player_rank, 12);
    EXPECT_EQ(ladder->GetStartDatumNum(), 5) << "rank 12's 6 steps stop at the end of 15 rows";
    EXPECT_EQ(Highlight(), "POS7");
    // With 5 rows scrolled away, window row 7 is rank 12. The half second is dropped, not rounded
    // up.
    EXPECT_EQ(Text("TIME_%d", 7), " 1:23");
    EXPECT_EQ(Text("TIME_%d", 1), " 3:20") << "ladder place 5: 300 - 5 x 20 s";
    EXPECT_EQ(Text("RANK_%d", 7), "12");
}

TEST_F(RapSheetLadder, AnUnrankedPursuitLengthShowsDashes)
{
    // No career thresholds of the pursuit length: an empty ladder, the title and highlight still set.
    uiRapSheetRankingsDetail::career_view = 1;
    auto *ladder = Open(PD_PURUSIT_LENGTH);
    EXPECT_EQ(ladder->GetNumDatum(), 0);
    EXPECT_EQ(Label(0x8224E17C), 0xD70811D1u);
    EXPECT_EQ(Highlight(), "none");

    uiRapSheetRankingsDetail::career_view = 0;
    // 4000 is one second, below the lowest threshold of 20, so the player becomes row 16 and
    // stands in window row 10.
    Records().BestPursuitRankings[PD_PURUSIT_LENGTH] = {0x1234, 4000};
    ladder = Open(PD_PURUSIT_LENGTH);
    ASSERT_EQ(ladder->GetNumDatum(), 16);
    EXPECT_EQ(Text("RANK_%d", 10), "--");
}

TEST_F(RapSheetLadder, ALadderWithoutFifteenThresholdsOrOfNoStatisticIsEmpty)
{
    // The two reach an empty ladder differently: cops damaged is a statistic with 14 thresholds,
    // so its title is still set, while 42 is none and leaves the title's label at 0.
    for (int type : {static_cast<int>(PD_COPS_DAMAGED), 42})
    {
        SCOPED_TRACE(type);
        uiRapSheetRankingsDetail::career_view = 1;
        auto *ladder = Open(type);
        EXPECT_EQ(ladder->GetNumDatum(), 0);
        EXPECT_EQ(Label(0x8224E17C), type == PD_COPS_DAMAGED ? 0x2A1815D9u : 0u);
        EXPECT_EQ(Highlight(), "none");
        EXPECT_EQ(Text(kCaseFile), "CASE CF-1234");
    }
}

TEST_F(RapSheetLadder, TheViewSwitchCarriesBetweenTheRankingsAndTheLadder)
{
    Make<uiRapSheetRankings>("RapSheetRankings.fng", RankingsPackage());
    // This switches the flag of the rankings. Opening a ladder passes it on to the ladder's own
    // flag, which is checked after Leave.
    Send(kRapSheetPadButton5);
    SendOn(FE_MSG_BUTTON_PRESSED, "BUTTON_2");
    EXPECT_EQ(Leave(), "RapSheetRankingsDetail.fng 1");
    EXPECT_EQ(uiRapSheetRankingsDetail::career_view, 1);

    // The values sit at opposite ends to tell the views apart: 150 meets the first career
    // threshold, 1 the last one for a single pursuit.
    Records().CareerPursuitDetails.Value[PD_COPS_INVOLVED] = 150;
    Records().BestPursuitRankings[PD_COPS_INVOLVED].Value = 1;
    auto *ladder = Open(PD_COPS_INVOLVED);
    EXPECT_EQ(ladder->player_rank, 1) << "the career view";
    EXPECT_EQ(Label(0x001E4FDA), 0x96DDF504u);
    Send(kRapSheetPadButton5);
    // It is still the same ladder object, so the switch worked out rank and rows anew in place.
    EXPECT_EQ(ladder->player_rank, 15) << "the single-pursuit view, rebuilt";
    EXPECT_EQ(Label(0x001E4FDA), 0x56E940F4u);
    EXPECT_EQ(Leave(), "RapSheetRankings.fng 0");
    // On the way back the flag is passed in the other direction, so the rankings open in the view
    // last used.
    EXPECT_EQ(uiRapSheetRankings::career_view, 0);
}
} // namespace ui_rap_sheet_test
