// The bill after a career bust (markers, payment, impound, the switch to the car select) and the
// busted overlay's ticker, on written packages over the front-end rig.
#include "hud/post_pursuit_screens.h"

#include "gameplay/ginfraction_manager.h"
#include "hud/post_race_pursuit_screen.h"
#include "profile/career_awards.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include <memory>
#include <string>
#include <vector>

namespace post_pursuit_screens_test
{
using namespace fe_screen_fixture;

// Builds a written package for the bill, opens the career bust screen on it and drives it with
// button and dialog messages. The fixture puts its own profile database in place of the global one
// and resets the marker inventory and the infraction manager. A test then prepares car and cash,
// calls Make, sets the amount due, presses a button and reads back the record, the cash and the
// argument of the car select. The profile has to be ready before Make, since the screen's flags
// and texts are checked right after it. The last two tests need no screen: they check how a label
// and a stamp texture are chosen.
constexpr const char *kPkg = "Infractions.fng";
constexpr const char *kCarSelect = "Car_Select.fng";

// Of these strings the tests read back 0xB967F64D (this pursuit's infractions), 0x5344F2A6 (the
// earlier ones) and 0x5B875870 (the markers held). 0x6B6973C1 is the image whose grey script shows
// that no marker is left to use.
std::vector<uint8_t> InfractionsPackage()
{
    ScreenPackageBuilder b(kPkg);
    b.Image(PostPursuitInfractionsScreen::kBustedStamp, 0, -100, 50, 50);
    for (uint32_t s : {0xBD66334Au, 0xB967F64Du, 0xA4C79522u, 0x5344F2A6u, 0x5B875870u, 0xea8aecd9u, 0x854AF1F4u,
                       0x1930B057u, 0xF9363F30u})
        b.String(s, 0, 0);
    b.Image(0x6B6973C1, 0, 0, 10, 10).Image(0x39F11E5C, 0, 0, 10, 10);
    b.Button(PostPursuitInfractionsScreen::kButtonMarker).Button(PostPursuitInfractionsScreen::kButtonPay);
    return b.Write();
}

class BustTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        // Copied by value, unlike the database pointer, because the tests change the one global
        // manager in place. Default then starts the count at 0, which the expected marker counts
        // rely on.
        mSavedMarkers = TheFEMarkerManager;
        TheFEMarkerManager.Default();
        GInfractionManager::Init();
    }
    void TearDown() override
    {
        // The screen goes first, while its package, database and managers are still there.
        // FEDatabase is put back before the fixture ends, because mDatabase dies with it and the
        // global must not go on pointing there.
        screen.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        GInfractionManager::Shutdown();
        TheFEMarkerManager = mSavedMarkers;
        FEDatabase = mSavedDatabase;
    }
    // A career car with a police record, busted for speeding and racing in this pursuit.
    FECareerRecord *CareerCar()
    {
        FEPlayerCarDB &stable = mDatabase.GetUserProfile(0)->PlayersCarStable;
        FECarRecord *car = stable.CreateNewCarRecord();
        FECareerRecord *record = stable.CreateNewCareerRecord();
        if (car == nullptr || record == nullptr)
            return nullptr;
        record->Default();
        // Ties the record to the car, and the next line the car to the career. A test that skips
        // this helper gets a screen whose WorkingCareerRecord is null.
        car->CareerHandle = record->Handle;
        Career().SetCurrentCar(car->Handle);
        GInfractionManager::Get()->mInfractions =
            GInfractionManager::kInfraction_Speeding | GInfractionManager::kInfraction_Racing;
        // Two flags give two unserved infractions, and the two added to Speeding make 4. The bill
        // has to split them again: 4 in all less this pursuit's 2 leaves 2 earlier ones.
        record->UnservedInfractions = FEInfractionsData(GInfractionManager::Get()->mInfractions);
        record->UnservedInfractions.Speeding += 2; // two from earlier pursuits
        record->NumBustedPursuits = 1;             // this bust, committed as the pursuit ended
        return record;
    }
    CareerSettings &Career() { return mDatabase.GetUserProfile(0)->TheCareerSettings; }
    int Markers() const { return TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_GET_OUT_OF_JAIL, 0); }
    // Returns void because ASSERT_NE needs that; a failure ends this helper, not the calling test.
    // To call it again in a test, reset the old screen and clear the rig first.
    void Make()
    {
        ASSERT_NE(PushOver(kPkg, InfractionsPackage()), nullptr);
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        screen = std::make_unique<PostPursuitInfractionsScreen>(&data);
    }
    // Goes straight to the screen with the button's object, so the button pressed need not be the
    // current one.
    void Press(uint32_t button)
    {
        screen->NotificationMessage(FE_MSG_BUTTON_PRESSED, FEngFindObject(kPkg, button), 0, 0);
    }
    // Answers the question before paying a fine above the cash; it must be the dialog up.
    void AnswerPayShort(unsigned int answer)
    {
        const feDialogConfig &question = DialogInterface::GetCurrentConfig();
        EXPECT_EQ(question.NumButtons, 2);
        EXPECT_EQ(question.Button1PressedMessage, static_cast<unsigned>(dialog_message_yes));
        EXPECT_EQ(question.Button2PressedMessage, static_cast<unsigned>(dialog_message_no));
        EXPECT_EQ(question.FirstButton, static_cast<unsigned>(first_dialog_button2)) << "no focused";
        EXPECT_EQ(question.DialogCancelledMessage, static_cast<unsigned>(dialog_message_no)) << "back is no";
        // Taking the dialog down is only half of the answer; the test then sends the screen the
        // chosen message itself.
        DialogInterface::DismissDialog(question.DialogHandle);
        screen->NotificationMessage(answer, nullptr, 0, 0);
    }
    // The argument of the car select switched to; -1 when the bill is still up.
    intptr_t SwitchedTo()
    {
        // The rig is serviced before the package is looked for, so a switch asked for by the last
        // message can show up. Not found is -1 and not 0, because 0 is the argument a used marker
        // passes.
        mFE.Service();
        const int at = mFE.IndexOf(kCarSelect);
        return at < 0 ? -1 : mFE.Arg(at);
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    FEMarkerManager mSavedMarkers;
    // A member and not a local of Make, because the screen is constructed with its address.
    ScreenConstructorData data;
    std::unique_ptr<PostPursuitInfractionsScreen> screen;
};

// The busted-once flag in the career decides the gift. The first screen finds it clear, sets it
// and takes the markers from 0 to 4; the second finds it set and leaves 4.
TEST_F(BustTest, TheFirstBustGivesFourMarkersOnceAndOpensWithItsNotice)
{
    ASSERT_NE(CareerCar(), nullptr);
    Make();
    EXPECT_TRUE(screen->bFirstTimeBusted);
    EXPECT_EQ(Markers(), 4);
    EXPECT_TRUE(Career().HasBeenBustedOnce());
    EXPECT_TRUE(screen->bHasMarker);
    EXPECT_EQ(mFE.Text(kPkg, 0x5B875870), "4");
    EXPECT_EQ(mFE.Text(kPkg, 0xB967F64D), "2") << "this pursuit's two infractions";
    EXPECT_EQ(mFE.Text(kPkg, 0x5344F2A6), "2") << "the earlier ones, without this pursuit's";
    screen->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().NumButtons, 1);
    EXPECT_EQ(FEngGetCurrentButton(kPkg), FEngFindObject(kPkg, PostPursuitInfractionsScreen::kButtonMarker));

    // The profile is kept and only the screen and package are renewed, so what differs now comes
    // from the saved flag.
    screen.reset();
    mFE.Clear();
    Make();
    EXPECT_FALSE(screen->bFirstTimeBusted) << "a second bust";
    EXPECT_EQ(Markers(), 4) << "adds none";
    screen->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(FEngGetCurrentButton(kPkg), FEngFindObject(kPkg, PostPursuitInfractionsScreen::kButtonPay));
}

// Each row runs from a new car to the car select. In the first, 1000 less 400 leaves 600, the
// strikes go from 0 to 1 and argument 256 follows. With 100 against 400, a yes takes the cash to 0
// and impounds the car for reason 3, with argument 512. The next row is just as short but already
// has 2 strikes, and there reason 2 wins over reason 3.
TEST_F(BustTest, PayingOrUsingAMarkerEndsInTheCarSelectOrTheImpound)
{
    const struct
    {
        const char *what;
        uint32_t button;
        int cash, toPay, timesBusted;
        int reason;   // impound reason, 0 for none
        intptr_t arg; // the car select's argument
        bool served;  // the unserved infractions were served
        int cashAfter;
    } cases[] = {
        {"pay with cash and strikes left", PostPursuitInfractionsScreen::kButtonPay, 1000, 400, 0, 0, 256, true, 600},
        {"pay a bill of nothing", PostPursuitInfractionsScreen::kButtonPay, 0, 0, 0, 0, 256, true, 0},
        {"pay short of cash", PostPursuitInfractionsScreen::kButtonPay, 100, 400, 0, 3, 512, true, 0},
        {"pay on the last strike", PostPursuitInfractionsScreen::kButtonPay, 100, 400, 2, 2, 512, true, 0},
        {"a marker, short of cash", PostPursuitInfractionsScreen::kButtonMarker, 100, 400, 2, 0, 0, false, 100},
    };
    for (const auto &c : cases)
    {
        FECareerRecord *record = CareerCar();
        ASSERT_NE(record, nullptr);
        record->TheImpoundData.TimesBusted = static_cast<int8_t>(c.timesBusted);
        record->SetVehicleHeat(3.0f);
        // Set before Make, or the first-bust gift would add four markers. The one added below is
        // then the only one, and using it brings the count to 0.
        Career().SetBeenBustedOnce();
        Career().CurrentCash = static_cast<unsigned int>(c.cash);
        TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_GET_OUT_OF_JAIL, 0);
        Make();
        // Has to follow Make, so that it replaces whatever amount the screen started with.
        screen->AmountToPay = c.toPay; // the fines' amounts live in the attribute database
        Press(c.button);
        // The question comes only when the fine is above the cash. Until it is answered, neither
        // the cash nor the strikes may have changed.
        if (c.button == PostPursuitInfractionsScreen::kButtonPay && c.toPay > c.cash)
        {
            EXPECT_EQ(static_cast<int>(Career().GetCash()), c.cash) << "asked before paying: " << c.what;
            EXPECT_EQ(record->TheImpoundData.TimesBusted, c.timesBusted) << c.what;
            AnswerPayShort(dialog_message_yes);
        }
        EXPECT_EQ(record->TheImpoundData.ImpoundedState, c.reason) << c.what;
        EXPECT_EQ(static_cast<int>(Career().GetCash()), c.cashAfter) << c.what;
        EXPECT_EQ(record->UnservedInfractions.NumInfractions() == 0, c.served) << c.what;
        if (c.button == PostPursuitInfractionsScreen::kButtonPay)
        {
            EXPECT_FLOAT_EQ(record->GetVehicleHeat(), 1.0f) << c.what;
            if (c.reason == 0) // an impound takes the strikes to the limit
                EXPECT_EQ(record->TheImpoundData.TimesBusted, c.timesBusted + 1) << "a strike: " << c.what;
            EXPECT_EQ(record->NumBustedPursuits, 1) << "the bust stays on the record: " << c.what;
        }
        else
        {
            // A marker undoes this bust alone: the busted count goes from 1 to 0 and the unserved
            // infractions from 4 to 2, while strikes and cash stay as they were.
            EXPECT_EQ(record->TheImpoundData.TimesBusted, c.timesBusted) << "no strike: " << c.what;
            EXPECT_EQ(record->NumBustedPursuits, 0) << "the marker waives the bust: " << c.what;
            EXPECT_EQ(record->UnservedInfractions.NumInfractions(), 2) << "this pursuit's waived: " << c.what;
            EXPECT_EQ(Markers(), 0);
            EXPECT_EQ(Playing(kPkg, 0x6B6973C1), FE_SCRIPT_GREY) << "the last marker greys the group";
        }
        if (c.reason != 0)
        {
            // An impound takes two steps: the car select must not appear until the notice has been
            // answered with ok.
            EXPECT_EQ(SwitchedTo(), -1) << "the impound notice first: " << c.what;
            EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage,
                      static_cast<unsigned>(dialog_message_ok));
            DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
            screen->NotificationMessage(dialog_message_ok, nullptr, 0, 0);
        }
        EXPECT_EQ(SwitchedTo(), c.arg) << c.what;
        // The screen is dropped before the stable is reset, as it holds a pointer to the car's
        // career record. Resetting stable and markers keeps one row's car and marker out of the
        // next.
        screen.reset();
        mFE.Clear();
        mDatabase.GetUserProfile(0)->PlayersCarStable.Default();
        TheFEMarkerManager.Default();
    }
}

TEST_F(BustTest, AFineAboveTheCashIsPaidOnlyOnYes)
{
    FECareerRecord *record = CareerCar();
    ASSERT_NE(record, nullptr);
    Career().SetBeenBustedOnce();
    // One below the fine of 400, the closest case that still asks.
    Career().CurrentCash = 399;
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_GET_OUT_OF_JAIL, 0);
    Make();
    screen->AmountToPay = 400;
    Press(PostPursuitInfractionsScreen::kButtonPay);
    AnswerPayShort(dialog_message_no);
    EXPECT_EQ(Career().GetCash(), 399u);
    EXPECT_EQ(record->TheImpoundData.ImpoundedState, 0);
    EXPECT_EQ(record->TheImpoundData.TimesBusted, 0);
    EXPECT_EQ(record->UnservedInfractions.NumInfractions(), 4u) << "nothing served";
    EXPECT_EQ(SwitchedTo(), -1) << "the bill stays up";

    // The marker is still the way out, and the fine the cash covers is paid at once.
    Press(PostPursuitInfractionsScreen::kButtonMarker);
    EXPECT_EQ(record->TheImpoundData.ImpoundedState, 0);
    EXPECT_EQ(SwitchedTo(), PostPursuitInfractionsScreen::kArgMarker);
    screen.reset();
    mFE.Clear();
    // Exactly the fine: 400 is not above 400, so it is paid without a question and leaves 0.
    Career().CurrentCash = 400;
    Make();
    screen->AmountToPay = 400;
    Press(PostPursuitInfractionsScreen::kButtonPay);
    EXPECT_EQ(Career().GetCash(), 0u) << "no question";
    EXPECT_EQ(SwitchedTo(), PostPursuitInfractionsScreen::kArgPaid);
}

// No car is made here, so there is no record to charge. Pay then skips the question although 400
// is above 50, leaves the cash alone and still goes on to the car select with 256, as a paid bill
// does.
TEST_F(BustTest, WithoutACareerRecordNothingIsPaidOrImpounded)
{
    Career().SetBeenBustedOnce();
    Career().CurrentCash = 50;
    Make();
    EXPECT_EQ(screen->WorkingCareerRecord, nullptr);
    EXPECT_FALSE(screen->bHasMarker);
    EXPECT_EQ(Playing(kPkg, 0x6B6973C1), FE_SCRIPT_GREY) << "no markers: the marker texts grey";
    screen->AmountToPay = 400;
    Press(PostPursuitInfractionsScreen::kButtonPay);
    EXPECT_EQ(Career().GetCash(), 50u);
    EXPECT_EQ(SwitchedTo(), 256);
}

// The rows fix an order of choice: two or more of both roadblocks and spike strips, then two
// roadblocks, then two cops destroyed, then a cost above 10000, else the default 0x626AC043. In
// the second row the roadblocks win although 5 cops and 99999 would qualify too. Spike strips
// alone choose nothing, as the 5 in the third row and the 2 in the last show.
TEST(BustedOverlay, TheArrestTickerChoosesItsLabelFromThePursuit)
{
    const PursuitData saved = PostRacePursuitScreen::mPursuitData;
    PursuitData &d = PostRacePursuitScreen::mPursuitData;
    const struct
    {
        int roadblocks, spikes, destroyed, cost;
        uint32_t label;
    } cases[] = {
        {2, 2, 0, 0, 0x626AC045},     {2, 1, 5, 99999, 0x626AC042}, {1, 5, 2, 99999, 0x626AC044},
        {1, 0, 1, 10001, 0x626AC046}, {0, 0, 0, 10000, 0x626AC043}, {1, 2, 1, 0, 0x626AC043},
    };
    for (const auto &c : cases)
    {
        // Starts each row from fresh data, so no figure carries over from the row before.
        d = PursuitData();
        d.mNumRoadblocksDodged = c.roadblocks;
        d.mNumSpikeStripsDodged = c.spikes;
        d.mNumCopsDestroyed = c.destroyed;
        d.mCostToStateAchieved = c.cost;
        EXPECT_EQ(BustedOverlayScreen::ArrestLabel(), c.label) << std::hex << c.label;
    }
    PostRacePursuitScreen::mPursuitData = saved;
}
} // namespace post_pursuit_screens_test

namespace post_pursuit_screens_test
{
// The last two rows are not languages with a stamp of their own, and both must give the English
// hash. CurrentLanguage is global, so it is saved first and put back after the loop.
TEST(BustedStamp, EachLanguageHasItsStampAndAnyOtherTakesEnglish)
{
    const eLanguages saved = CurrentLanguage;
    const struct
    {
        int language;
        unsigned int hash;
    } cases[] = {{eLANGUAGE_ENGLISH, 0xB419EC5F}, {eLANGUAGE_FRENCH, 0xB419F122},  {eLANGUAGE_SPANISH, 0xB41A2829},
                 {eLANGUAGE_FINNISH, 0xB419F002}, {eLANGUAGE_LARGEST, 0xB419EC5F}, {eLANGUAGE_NONE, 0xB419EC5F}};
    for (const auto &c : cases)
    {
        CurrentLanguage = static_cast<eLanguages>(c.language);
        EXPECT_EQ(PostPursuitInfractionsScreen::CalcBustedTexture(), c.hash) << c.language;
    }
    CurrentLanguage = saved;
}
} // namespace post_pursuit_screens_test
