// The challenge series' lock texts and its activation of locked and open races, and the screen
// on a written package: the grid's marks, the header refreshed once a race, and the confirmation
// only for an open race.
#include "ui/fe_screen_fixture.h"

#include "gameplay/race_parameters.h"
#include "menus/ui_qr_challenge_series.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_joy_pad.h"

#include "support/quick_race_menu_disc.h"

#include <gtest/gtest.h>

#include <memory>

namespace ui_qr_challenge_series_test
{
// LockText returns one of these two labels. The first comes with a single race number and a second
// of 0, the other with two race numbers.
constexpr uint32_t kOneRace = 0xCED8931E, kTwoRaces = 0xCED8931D;

TEST(ChallengeSeries, TheLockTextNamesTheRacesThatOpenTheSlot)
{
    // Slots 6 and 7 both wait for race 5, slots 8 and 9 for races 6 and 7 together, and slot 11
    // for race 10 alone.
    struct
    {
        int n;
        uint32_t label;
        int first, second;
    } cases[] = {
        {6, kOneRace, 5, 0},   {7, kOneRace, 5, 0},   {8, kTwoRaces, 6, 7}, {9, kTwoRaces, 6, 7},
        {10, kTwoRaces, 8, 9}, {11, kOneRace, 10, 0}, {60, kTwoRaces, 58, 59}, {61, kOneRace, 60, 0},
        {64, kOneRace, 63, 0},
    };
    for (const auto &c : cases)
    {
        // Both start at -1 because 0 is an expected answer for second: an output that LockText
        // left unwritten would otherwise pass as "no second race".
        int first = -1, second = -1;
        EXPECT_EQ(UIQRChallengeSeries::LockText(c.n, &first, &second), c.label) << c.n;
        EXPECT_EQ(first, c.first) << c.n;
        EXPECT_EQ(second, c.second) << c.n;
    }
}

TEST(ChallengeSeries, ALockedRaceIsNeverPicked)
{
    // No race lives at this address. The test only compares the pointer, which works as long as
    // making and activating a datum do not read the race.
    GRaceParameters *race = reinterpret_cast<GRaceParameters *>(0x1000);
    ChallengeDatum open(0, 0, race);
    ChallengeDatum locked(0, 0, race);
    locked.locked = true;
    open.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theChallengeRace, race);
    locked.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(theChallengeRace, race) << "only the activate message picks";
    // Activating a locked race overwrites the earlier pick with null. If it only returned early,
    // the race picked by the open datum would still stand as the choice.
    locked.NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(theChallengeRace, nullptr);
}

using namespace fe_screen_fixture;

constexpr const char *kPkg = "ChallengeSeries.fng";
constexpr uint32_t kLockedMark = 0x0018ED48, kCheckedMark = 0x028FEADD;
// Messages the header sends to the package, one for a locked race and one for an open one. The
// tests count their deliveries to see when the header was refreshed.
constexpr uint32_t kMsgLocked = 0xC5DD9D68, kMsgUnlocked = 0x38091FA1;

std::vector<uint8_t> SeriesPackage()
{
    ScreenPackageBuilder b(kPkg);
    // Image names count from 1 while the grid's data count from 0, so datum 5 shows its mark in
    // CHECK_6.
    for (int k = 1; k <= 12; ++k)
        b.Image(FEngHashString("EVENT_ICON_%d", k), 0, 0, 40, 40, FF_IsButton)
            .Image(FEngHashString("CHECK_%d", k), 0, 0, 10, 10);
    for (uint32_t s : {UIQRChallengeSeries::kPositionString, UIQRChallengeSeries::kCountString,
                       UIQRChallengeSeries::kCashString, UIQRChallengeSeries::kLockString,
                       UIQRChallengeSeries::kGoalString, UIQRChallengeSeries::kGridDescription, 0x080C9DAAu})
        b.String(s, 0, 0);
    return b.Write();
}

class ChallengeSeriesScreen : public ScreenTest
{
  protected:
    // A dialog another test left open is not this screen's.
    void SetUp() override
    {
        ScreenTest::SetUp();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
    }
    void TearDown() override
    {
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        // The screen goes before the front end is cleared, since its constructor data points at a
        // package there. The global pick is reset last because it may point at a race this fixture
        // owns.
        series.reset();
        mFE.Clear();
        theChallengeRace = nullptr;
    }
    // Eight races, the sixth locked, the second completed; the last two slots hold one race.
    void Make(std::vector<uint8_t> bytes = SeriesPackage())
    {
        FEPackage *package = PushOver(kPkg, std::move(bytes));
        ASSERT_NE(package, nullptr);
        // The screen is given the address of this record, so it is a member and lives as long as
        // the screen does.
        data = ScreenConstructorData{kPkg, package, 0};
        series = std::make_unique<UIQRChallengeSeries>(&data);
        ASSERT_EQ(series->GetNumDatum(), 0) << "no race database";
        for (int i = 0; i < 7; ++i)
        {
            index[i] = GRaceIndexData{};
            races[i] = std::make_unique<GRaceParameters>(0, &index[i]);
            // Set after the race is made: it fills its index from its (empty) collection.
            index[i].mRaceHash = 0x100 + i;
            index[i].mNumLaps = 2;
        }
        for (int i = 0; i < 8; ++i)
            series->AddRace(races[i < 7 ? i : 6].get());
        Datum(5)->locked = true;
        Datum(1)->checked = true;
        // The flags above must be set before these two calls: the grid test reads the mark
        // textures straight after Make, with nothing else run in between.
        series->SetInitialPosition(0);
        series->RefreshHeader();
    }
    ChallengeDatum *Datum(int i) { return static_cast<ChallengeDatum *>(series->GetDatumAt(i)); }
    // Moves the selection without a pad message, so the header has to be refreshed by hand.
    void Select(int i)
    {
        series->SetSelection(Datum(i), 0);
        series->RefreshHeader();
    }
    void Activate()
    {
        series->NotificationMessage(FE_MSG_BUTTON_PRESSED, nullptr, 1, 0);
    }
    // Services the front end first so that queued messages arrive. The result is a running total
    // for the test, not the number since the last call, so callers compare it with an earlier
    // count.
    int Delivered(uint32_t msg)
    {
        mFE.Service();
        return static_cast<int>(mFE.rig.Deliveries(msg).size());
    }
    uint32_t MarkTexture(int k) { return FEngGetTextureHash(FEngFindImage(kPkg, FEngHashString("CHECK_%d", k))); }

    // Members are destroyed in reverse order: the screen goes before the races, and the races
    // before the index records they were built on.
    GRaceIndexData index[7];
    std::unique_ptr<GRaceParameters> races[7];
    ScreenConstructorData data;
    std::unique_ptr<UIQRChallengeSeries> series;
};

TEST_F(ChallengeSeriesScreen, TheGridMarksLockedAndCompletedRaces)
{
    Make();
    EXPECT_EQ(MarkTexture(2), kCheckedMark);
    EXPECT_EQ(MarkTexture(6), kLockedMark);
    EXPECT_EQ(Playing(kPkg, FEngHashString("CHECK_1")), FE_SCRIPT_HIDE);
    EXPECT_EQ(Playing(kPkg, FEngHashString("CHECK_9")), FE_SCRIPT_HIDE) << "a slot without a race";
    EXPECT_EQ(mFE.Text(kPkg, UIQRChallengeSeries::kCountString), "8");
    // The pad moves the grid's selection, and the header follows.
    series->NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(series->GetCurrentDatumNum(), 1);
    EXPECT_EQ(mFE.Text(kPkg, UIQRChallengeSeries::kPositionString), "2");
    // Down moves by a row of four: from datum 1 to datum 5, the locked one.
    series->NotificationMessage(FE_MSG_PAD_DOWN, nullptr, 0, 0);
    EXPECT_EQ(series->GetCurrentDatumNum(), 5);
    EXPECT_EQ(Delivered(kMsgLocked), 1) << "the sixth race tells how it opens";
}

TEST_F(ChallengeSeriesScreen, OnlyAnOpenRaceAsksForConfirmation)
{
    Make();
    // Earlier tests in the process may have shown dialogs: a new one takes a new handle.
    const int before = DialogInterface::GetCurrentConfig().DialogHandle;
    // The locked race is tried first, while no dialog of this test is open, so an unchanged handle
    // proves that none was made.
    Select(5);
    Activate();
    EXPECT_EQ(theChallengeRace, nullptr);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().DialogHandle, before) << "a locked race opens no dialog";
    Select(0);
    Activate();
    EXPECT_EQ(theChallengeRace, races[0].get());
    const feDialogConfig &dialog = DialogInterface::GetCurrentConfig();
    EXPECT_EQ(dialog.NumButtons, 2);
    EXPECT_EQ(dialog.Button1PressedMessage, unsigned(dialog_message_yes));
    EXPECT_EQ(dialog.FirstButton, unsigned(first_dialog_button2));
}

TEST_F(ChallengeSeriesScreen, TheRaceTextsRefreshOnceARace)
{
    Make();
    // Make has already refreshed the header once, so the count is taken here and later checks are
    // relative to it.
    const int first = Delivered(kMsgUnlocked);
    Select(6);
    EXPECT_EQ(Delivered(kMsgUnlocked), first + 1);
    Select(7);
    EXPECT_EQ(Delivered(kMsgUnlocked), first + 1) << "the same race in the next slot";
    EXPECT_EQ(mFE.Text(kPkg, UIQRChallengeSeries::kPositionString), "8") << "the position still follows";
    // Race 0 was already shown in Make, yet it refreshes again: the header compares with the race
    // shown last, not with all those seen.
    Select(0);
    EXPECT_EQ(Delivered(kMsgUnlocked), first + 2);
}
TEST_F(ChallengeSeriesScreen, TheLengthIsShownInTheUnitItIsLabelledWith)
{
    HeldLanguage texts({{0x8569A26A, "KM"}, {0x867DCFD9, "MI"}});
    cFrontendDatabase db;
    // Declared after db, so it is destroyed first and FEDatabase stops pointing at db before db is
    // gone, however the test ends.
    struct Restore
    {
        cFrontendDatabase *saved = FEDatabase;
        ~Restore() { FEDatabase = saved; }
    } restore;
    FEDatabase = &db;
    Make();
    // 3218.688 metres prints as 3.2 with units 1 (kilometres) and as 2.0 with units 0 (miles,
    // 1609.344 metres each). Each row takes another race because reselecting the race shown last
    // would print nothing new.
    const struct
    {
        int race, units, laps;
        const char *text;
    } rows[] = {{2, 1, 1, "3.2 KM - 1 lap"}, {3, 0, 1, "2.0 MI - 1 lap"}, {4, 0, 2, "2.0 MI - 2 laps"}};
    for (const auto &row : rows)
    {
        db.GetUserProfile(0)->GetOptions()->TheGameplaySettings.SpeedoUnits = row.units;
        index[row.race].mLength = 3218.688f; // two miles
        index[row.race].mNumLaps = static_cast<uint8_t>(row.laps);
        Select(row.race); // a race not shown yet prints its figures
        EXPECT_EQ(mFE.Text(kPkg, 0x080C9DAA), row.text) << row.units << " " << row.laps;
    }
}

// The disc's package shows the length and laps for a plain race and hides them for a challenge of
// a kind, which its goal meets whatever the road's length.
TEST_F(ChallengeSeriesScreen, TheDiscsPackageShowsTheLengthOnlyForAPlainRace)
{
    std::vector<uint8_t> disc;
    for (const auto &[name, chunk] : testsupport::QuickRaceMenuPackages())
        if (name == kPkg)
            disc.assign(chunk.begin() + 8, chunk.end()); // the package inside its chunk
    ASSERT_FALSE(disc.empty());
    Make(std::move(disc));
    // Any non-zero type will do here. Race 3 keeps the zero of its cleared index record and so
    // counts as plain.
    index[2].mChallengeType = 0x12345678;
    const uint32_t kLength = 0x080C9DAA;
    Select(2);
    mFE.Service();
    EXPECT_EQ(Playing(kPkg, kLength), FEHashUpper("HIDE"));
    Select(3);
    mFE.Service();
    EXPECT_EQ(Playing(kPkg, kLength), FEHashUpper("SHOW"));
    // Going back to race 2 shows that the text is hidden again after it has been shown, not just
    // left in its first state.
    Select(2);
    mFE.Service();
    EXPECT_EQ(Playing(kPkg, kLength), FEHashUpper("HIDE"));
}
} // namespace ui_qr_challenge_series_test
