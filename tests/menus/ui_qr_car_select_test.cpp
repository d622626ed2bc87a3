// The car select over the profile fixture's cars: the delayed load and the accept guard, back in
// the quick race, the dealership's purchase rules, the safehouse's sale, the list order, and the
// strike and impound panel's layouts, release dialogs and game over.
#include "menus/ui_qr_car_select.h"

#include "attrib/attrib_key.h"
#include "data/resource_file.h"
#include "gameplay/race_parameters.h"
#include "main/game_flow.h"
#include "menus/ui_qr_menus.h"
#include "profile/build_switches.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "support/feng_queue_rig.h"
#include "support/profile_fixture.h"
#include "ui/dialog_interface.h"
#include "ui/fe_manager.h"
#include "ui/fe_screen_fixture.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui_qr_car_select_test
{
// The low four bits pick the list: 1 stock, 2 career, 4 quick race, and a further test reaches 8
// for bonus. Put reads bit 0x2 to decide whether a car needs a career record, so kCareer has to
// keep that bit.
constexpr unsigned int kStock = 0xF0001, kCareer = 0xF0002, kQuickRace = 0xF0004;

class CarSelect : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        mSavedClock = RealTimer;
        // The clock stands still at a fixed value until a test calls Advance, so elapsed times are
        // exact. It starts away from zero because the tests read a zero tLastEventTimer as no load
        // being due.
        RealTimer = Timer(40000);
        FEPlayerCarDB &stable = Stable();
        // The loaded profile may bring cars, customizations and career records of its own.
        // Emptying all three means the lists, car counts and free records depend on nothing but
        // what the test puts in.
        stable.DeleteAllCars();
        stable.DeleteAllCustomizations();
        stable.DeleteAllCareerRecords();
        Db().FEGameMode = eFE_GAME_MODE_QUICK_RACE;
        Db().iNumPlayers = 1;
        Db().RaceMode = GRace::kRaceType_Circuit;
        Options().ThePlayerSettings[0].TransmissionPromptOn = false;
        // Everything is unlocked by default so that bins do not get in the way. A test about
        // locking turns this off for itself, and the next SetUp turns it on again.
        UnlockAllThings = 1;
    }
    void TearDown() override
    {
        // The stamp's load answers through a delayed callback: run it, so that it holds no memory.
        ServiceResourceLoading();
        // A callback still queued here would run during some later test, after this test's objects
        // are gone.
        EXPECT_EQ(NumDelayedResourceCallbacks, 0);
        RealTimer = mSavedClock;
        // These are globals that outlive the fixture. They go back to their neutral values even if
        // the test did not touch them, so a switch such as CheatReleasable cannot leak into the
        // next test.
        ForceCar = 0xFFFFFFFF;
        CheatCanAddImpoundBox = 0;
        CheatReleasable = 0;
    }
    cFrontendDatabase &Db() { return mProfile.Db(); }
    FEPlayerCarDB &Stable() { return Db().GetUserProfile(0)->PlayersCarStable; }
    CareerSettings &Career() { return Db().GetUserProfile(0)->TheCareerSettings; }
    OptionsSettings &Options() { return *Db().GetUserProfile(0)->GetOptions(); }
    RaceSettings &Settings() { return *Db().GetQuickRaceSettings(GRace::kRaceType_Circuit); }
    // A car in a slot; career cars get a career record.
    FECarRecord *Put(int index, uint32_t handle, unsigned int filter, const char *frontend = "fe_racer",
                     const char *vehicle = "pf_racer")
    {
        FECarRecord *car = Stable().GetCarByIndex(index);
        // Default comes before the field writes because it resets the record and would wipe them.
        // Called alone, it is also how the dealership test empties a slot again.
        car->Default();
        car->Handle = handle;
        car->FEKey = Attrib::StringToKey(frontend);
        car->VehicleKey = Attrib::StringToKey(vehicle);
        car->FilterBits = filter;
        // 0xF0002 & 0x2 is nonzero, while stock (0xF0001) and quick race (0xF0004) give zero.
        // CreateNewCareerRecord returns null once the records are used up, so career cars must be
        // put in before a test fills the table.
        if (filter & 0x2)
        {
            FECareerRecord *record = Stable().CreateNewCareerRecord();
            car->CareerHandle = record->Handle;
        }
        return car;
    }
    std::vector<uint32_t> Handles(UIQRCarSelect &screen)
    {
        // The handles are gathered in list order, so comparing the vector checks the sorting as
        // well as the contents.
        std::vector<uint32_t> handles;
        for (SelectableCar *c = screen.FilteredCarsList.GetHead(); !screen.FilteredCarsList.EndOfList(c);
             c = c->GetNext())
            handles.push_back(c->mHandle);
        return handles;
    }
    // Moves the shared clock without waiting. Calls add up: 0.24 and then 0.02 leave the highlight
    // rested for 0.26 seconds.
    void Advance(float seconds) { RealTimer = RealTimer + Timer().SetTime(seconds); }
    // The handle in this config changes when a dialog opens, so a test notes DialogHandle first
    // and compares it afterwards to tell a new dialog from one left over from an earlier step.
    const feDialogConfig &Dialog() { return DialogInterface::GetCurrentConfig(); }

    fe_screen_fixture::HeldScreenFactory mFactory;
    testsupport::ProfileDatabase mProfile;
    Timer mSavedClock;
    ScreenConstructorData mData{"Car_Select.fng", nullptr, 0};
};

TEST_F(CarSelect, TheCarLoadsAndAcceptWorksOnlyOnceTheHighlightHasRested)
{
    // The two cars carry the same keys and differ in slot and handle, so the handle is what tells
    // them apart after a scroll.
    Put(10, 1, kQuickRace);
    Put(11, 2, kQuickRace);
    Settings().SelectedCar[0] = 1;
    UIQRCarSelect screen(&mData);
    EXPECT_EQ(screen.filter, kQuickRace) << "the list of the car chosen before";
    ASSERT_NE(screen.pSelectedCar, nullptr);
    EXPECT_EQ(screen.originalCar, 1u);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(screen.pSelectedCar->mHandle, 2u);
    EXPECT_EQ(Settings().SelectedCar[0], 2u) << "the highlight is the current car";
    // The scroll stamps the timer. The stamp staying the same after a tick means the load is still
    // waiting, and the load clears it to zero.
    const Timer scrolled = screen.tLastEventTimer;

    Advance(0.24f);
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(screen.tLastEventTimer, scrolled) << "no load yet";
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, 0u) << "accept within a quarter second is ignored";

    // This brings the rest to 0.26 seconds, just over the quarter second that 0.24 fell short of,
    // so the two steps bracket the limit from both sides.
    Advance(0.02f);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    // iPrevButtonMsg records a button the screen has acted on and stays 0 for one it ignored. The
    // tests use it to tell an accepted press from a refused one.
    EXPECT_EQ(screen.iPrevButtonMsg, FE_MSG_PAD_ACCEPT);
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(screen.tLastEventTimer.GetPackedTime(), 0) << "loaded";

    // Scrolling past the last wraps to the first.
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(screen.pSelectedCar->mHandle, 1u);
}

TEST_F(CarSelect, ALoneCarIsNotReloadedAndBackRestoresTheOriginalCar)
{
    Put(10, 1, kQuickRace);
    Settings().SelectedCar[0] = 1;
    {
        // The inner scope destroys this screen before the second car is added, so the next screen
        // builds its list afresh with two cars.
        UIQRCarSelect lone(&mData);
        // One second is well past the rest time, so the tick finishes the opening load and leaves
        // the timer at zero. Only then can the scroll below show that it does not stamp the timer
        // again.
        Advance(1.0f);
        lone.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
        lone.NotificationMessage(FE_MSG_PAD_LEFT, nullptr, 0, 0);
        EXPECT_EQ(lone.tLastEventTimer.GetPackedTime(), 0) << "a one-car list starts no new load";
    }
    Put(11, 2, kQuickRace);
    UIQRCarSelect screen(&mData);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(Settings().SelectedCar[0], 2u);
    // Going back takes two messages. The button is recorded in iPrevButtonMsg, and the exit
    // message then acts on that record, which is why the setting is checked only after both.
    screen.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, FE_MSG_PAD_BACK);
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Settings().SelectedCar[0], 1u);
}

TEST_F(CarSelect, CustomiseAcceptMakesOneCopyHoweverOftenTheExitArrives)
{
    Put(10, 1, kStock);
    // The mode is set before the screen is built, since the screen chooses its list and its accept
    // behaviour from it.
    Db().FEGameMode = eFE_GAME_MODE_CUSTOMIZE;
    UIQRCarSelect screen(&mData);
    ASSERT_NE(screen.pSelectedCar, nullptr);
    Advance(1.0f);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    ASSERT_EQ(screen.iPrevButtonMsg, FE_MSG_PAD_ACCEPT);
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    // The exit message is repeated on purpose. If it made a copy each time, the quick race count
    // below would be 2 instead of 1.
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Stable().GetNumCars(kQuickRace), 1) << "one custom copy";
    // The test cannot know the handle of the new copy beforehand, so it takes it from the setting
    // the screen wrote and then looks the car up in the stable.
    const FECarRecord *copy = Stable().GetCarRecordByHandle(Db().GetQuickRaceSettings(11)->SelectedCar[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCustomized()) << "the copy is the car My Cars highlights";
}

TEST_F(CarSelect, LockedCarsAndTheStockListOrder)
{
    // The later car gets the lower slot and the lower handle, so the expected order 2, 1 cannot
    // come from slot order or handle order. Only sorting by availability gives it.
    Put(10, 1, kStock, "fe_late");
    Put(11, 2, kStock, "fe_racer");
    Settings().SelectedCar[0] = FEPlayerCarDB::kScratchHandle;
    // With the fixture's unlock switch off, the bin decides what is locked. Bins count down as a
    // career goes on, and 16 is where it starts.
    UnlockAllThings = 0;
    Career().SetCurrentBin(16);
    UIQRCarSelect screen(&mData);
    EXPECT_EQ(screen.filter, kStock) << "the scratch car is in no list: stock";
    EXPECT_EQ(Handles(screen), (std::vector<uint32_t>{2, 1})) << "available earliest first";
    ASSERT_NE(screen.pSelectedCar, nullptr);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_TRUE(screen.pSelectedCar->bLocked) << "a car of a later bin is locked";
    // The full second rules out the accept guard, so the refusal that follows can only be due to
    // the lock.
    Advance(1.0f);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, 0u) << "a locked car is not accepted";
    // Down steps the list bit left; up from stock wraps to bonus.
    screen.NotificationMessage(FE_MSG_PAD_DOWN, nullptr, 0, 0);
    EXPECT_EQ(screen.filter, kCareer);
    // From career the first up goes to stock, bit 2 to bit 1. The second has no lower bit to go to
    // and wraps round to bit 8.
    screen.NotificationMessage(FE_MSG_PAD_UP, nullptr, 0, 0);
    screen.NotificationMessage(FE_MSG_PAD_UP, nullptr, 0, 0);
    EXPECT_EQ(screen.filter, 0xF0008u);
}

// The safehouse lists the career's own cars, none behind a rival whatever bin its record opens it
// in; the car lot still locks a car of a later bin.
TEST_F(CarSelect, TheSafehouseLocksNoneOfTheCareersOwnCars)
{
    UnlockAllThings = 0;
    Career().SetCurrentBin(16);
    // Both cars use the same late record and the bin stays at 16, so the only differences between
    // the rows are the mode and the list it brings. That makes the mode the reason for the
    // different lock.
    Put(10, 1, kCareer, "fe_late");
    Put(11, 2, kStock, "fe_late");
    Career().SetCurrentCar(1);
    const struct
    {
        unsigned int mode;
        uint32_t car;
        bool locked;
    } rows[] = {{eFE_GAME_MODE_CAREER, 1, false}, {eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT, 2, true}};
    for (const auto &row : rows)
    {
        // Puts the mode in the message of any failing check inside this pass, since the checks
        // themselves do not print it.
        SCOPED_TRACE(row.mode);
        Db().FEGameMode = row.mode;
        UIQRCarSelect screen(&mData);
        ASSERT_NE(screen.pSelectedCar, nullptr);
        EXPECT_EQ(screen.pSelectedCar->mHandle, row.car);
        EXPECT_EQ(screen.pSelectedCar->bLocked, row.locked);
    }
}

TEST_F(CarSelect, TheDealershipRefusesAPurchaseWithoutCashOrPastNineCars)
{
    Db().FEGameMode = eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT;
    Career().Set(CS_CASH_BONUS_AWARDED);
    Put(10, 1, kStock);
    Career().SetCurrentBin(10);
    const unsigned int cost = Stable().GetCarByIndex(10)->GetCost();
    ASSERT_GT(cost, 0u);
    // One below the price is refused with an alert even with no cars owned. The exact price is
    // enough, but ten owned cars still bring the alert. With nine cars and the exact price the
    // three-button offer appears.
    struct
    {
        unsigned int cash;
        int purchased;
        int buttons;
    } rows[] = {{cost - 1, 0, 1}, {cost, 10, 1}, {cost, 9, 3}};
    for (const auto &row : rows)
    {
        // Clears more slots than any row fills, so cars from the row before do not count. Without
        // it the nine-car row would still hold the tenth car of the row above and be refused.
        for (int i = 0; i < 12; ++i)
            Stable().GetCarByIndex(20 + i)->Default();
        for (int i = 0; i < row.purchased; ++i)
            Put(20 + i, 100 + i, kCareer);
        Career().CurrentCash = row.cash;
        UIQRCarSelect screen(&mData);
        ASSERT_NE(screen.pSelectedCar, nullptr);
        Advance(1.0f);
        const int before = Dialog().DialogHandle;
        screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
        ASSERT_NE(Dialog().DialogHandle, before) << "cash " << row.cash << ", cars " << row.purchased;
        EXPECT_EQ(Dialog().NumButtons, row.buttons) << "cash " << row.cash << ", cars " << row.purchased;
        // Accept only opens the question. The charge belongs to the message of the chosen button,
        // which this test does not send.
        EXPECT_EQ(Career().GetCash(), row.cash) << "nothing bought yet";
    }
    // The first car of a career: a yes-or-no question, and back does nothing.
    Career().SetCurrentBin(16);
    // Cash and the nine cars are still those of the last row, which gave three buttons. The bin is
    // the one thing changed, so it alone accounts for the two buttons here.
    UIQRCarSelect first(&mData);
    Advance(1.0f);
    first.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    EXPECT_EQ(Dialog().NumButtons, 2);
    EXPECT_EQ(Dialog().Button1PressedMessage, UIQRCarSelect::kMsgBuyAndDrive);
    first.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(first.iPrevButtonMsg, 0u);
}

TEST_F(CarSelect, TheDealershipsPurchaseChargesOnceAndDrivesTheCarOrKeepsTheOld)
{
    // The game flow manager outlives the test and a purchase can change its pending function, so
    // both the pointer and the name are kept here and put back at the end.
    const auto savedFunction = TheGameFlowManager.pSingleFunction;
    const auto savedName = TheGameFlowManager.pSingleFunctionName;
    Db().FEGameMode = eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT;
    Career().Set(CS_CASH_BONUS_AWARDED);
    Career().SetCurrentBin(10);
    const struct
    {
        unsigned int message;
        bool drive;
        bool recordsFull; // no career record free: no car can be made
    } rows[] = {{UIQRCarSelect::kMsgBuyAndDrive, true, false},
                {UIQRCarSelect::kMsgBuy, false, false},
                {UIQRCarSelect::kMsgBuyAndDrive, true, true}};
    for (const auto &row : rows)
    {
        // Each pass rebuilds the stable, because the one before may have bought a car, moved the
        // current car and used up records.
        Stable().DeleteAllCars();
        Stable().DeleteAllCareerRecords();
        Put(10, 1, kStock);
        Put(20, 100, kCareer);
        Career().SetCurrentCar(100);
        const unsigned int cost = Stable().GetCarByIndex(10)->GetCost();
        ASSERT_GT(cost, 0u);
        // The spare 50 makes the charge readable: one purchase leaves exactly 50, and a failed one
        // leaves cost + 50.
        Career().CurrentCash = cost + 50;
        // Uses up the free records until none can be made. This has to follow the Put of car 100,
        // which needs a record itself.
        if (row.recordsFull)
            while (Stable().CreateNewCareerRecord() != nullptr)
            {
            }
        // Counted after the setup, so the check below measures only what the purchase adds.
        const int careerCars = Stable().GetNumCareerCars();
        UIQRCarSelect screen(&mData);
        ASSERT_NE(screen.pSelectedCar, nullptr);
        ASSERT_EQ(screen.pSelectedCar->mHandle, 1u);
        // The button's message is sent straight to the screen, skipping accept and the dialog, so
        // no rest time is needed here.
        screen.NotificationMessage(row.message, nullptr, 0, 0);
        const bool bought = !row.recordsFull;
        EXPECT_EQ(Career().GetCash(), bought ? 50u : cost + 50) << row.message << (bought ? "" : ": nothing made");
        EXPECT_EQ(Stable().GetNumCareerCars(), careerCars + (bought ? 1 : 0)) << row.message;
        const unsigned int current = Career().GetCurrentCar();
        // The handle of the bought car is not known in advance. It is recognised by being
        // different from 100, by carrying the career bit and by having the vehicle key of the
        // stock car it was made from.
        if (bought && row.drive)
        {
            const FECarRecord *car = Stable().GetCarRecordByHandle(current);
            ASSERT_NE(car, nullptr);
            EXPECT_NE(current, 100u) << "the new car is driven";
            EXPECT_NE(car->FilterBits & 0x2, 0u) << "a career car";
            EXPECT_EQ(car->VehicleKey, Stable().GetCarByIndex(10)->VehicleKey);
        }
        else
            EXPECT_EQ(current, 100u) << row.message << ": the old car is kept";
    }
    TheGameFlowManager.pSingleFunction = savedFunction;
    TheGameFlowManager.pSingleFunctionName = savedName;
}

TEST_F(CarSelect, TheSafehouseSellsForHalfTheCostButNeverTheLastCar)
{
    Db().FEGameMode = eFE_GAME_MODE_CAREER;
    Career().SetCurrentBin(10);
    Career().CurrentCash = 1000;
    FECarRecord *a = Put(10, 1, kCareer);
    Career().SetCurrentCar(1);
    {
        // With a single career car the sale is refused, which shows as a one-button alert in place
        // of the yes-or-no question.
        UIQRCarSelect screen(&mData);
        ASSERT_NE(screen.pSelectedCar, nullptr);
        const int before = Dialog().DialogHandle;
        screen.NotificationMessage(FE_MSG_PAD_BUTTON5, nullptr, 0, 0);
        EXPECT_NE(Dialog().DialogHandle, before);
        EXPECT_EQ(Dialog().NumButtons, 1) << "the last car: an alert";
    }
    Put(11, 2, kCareer);
    // Worked out before the sale, because the sale empties the record this pointer refers to. The
    // shift rounds down, so a cost of 35001 would give 17500.
    const unsigned int half = a->GetCost() >> 1;
    UIQRCarSelect screen(&mData);
    ASSERT_EQ(screen.pSelectedCar->mHandle, 1u);
    screen.NotificationMessage(FE_MSG_PAD_BUTTON5, nullptr, 0, 0);
    EXPECT_EQ(Dialog().NumButtons, 2);
    EXPECT_EQ(Dialog().Button1PressedMessage, UIQRCarSelect::kMsgSell);
    // A delete that fails (the record is no career car any more) pays nothing.
    a->FilterBits = kStock;
    // The highlight still points at the car while its record no longer counts as a career car, so
    // the delete fails. Cash staying at 1000 shows that payment depends on the delete having
    // succeeded.
    screen.NotificationMessage(UIQRCarSelect::kMsgSell, nullptr, 0, 0);
    EXPECT_EQ(Career().GetCash(), 1000u);
    a->FilterBits = kCareer;
    screen.NotificationMessage(UIQRCarSelect::kMsgSell, nullptr, 0, 0);
    EXPECT_EQ(Career().GetCash(), 1000u + half);
    EXPECT_EQ(Stable().GetCarRecordByHandle(1), nullptr);
    // The screen's own list is rebuilt after a sale, so the sold car is gone from it without the
    // screen being reopened.
    EXPECT_EQ(Handles(screen), (std::vector<uint32_t>{2}));
}

TEST(CarSelectBonus, RivalCarsCountFromTheirHandles)
{
    // Two runs of consecutive handles are tested at their ends. 0x965F is bin 2 and 0x9666, seven
    // further on, is bin 9. 0x13624E is bin 10 and 0x136253, five further on, is bin 15.
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x965F), 2);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x9666), 9);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x13624E), 10);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x136253), 15);
    // One past the end of the first run belongs to no rival and gives -1.
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x9667), -1);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockText(0x9660), 0x4EF2A115u);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockText(0xCB6AAF2F), 0xBD8BAC91u);
    // A handle with no unlock text gives 0, so a caller can tell it from a real label.
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockText(0x1234), 0u);
}

// ---- the strike and impound panel ----

class ImpoundPanel : public CarSelect
{
  protected:
    void SetUp() override
    {
        // The base setup empties the stable, so it has to run before the car is put in.
        CarSelect::SetUp();
        Db().FEGameMode = eFE_GAME_MODE_CAREER;
        mCar = Put(10, 1, kCareer);
        mRecord = Stable().GetCareerRecordByHandle(mCar->CareerHandle);
    }
    void TearDown() override
    {
        // The marker inventory is global. Resetting it here keeps a marker won in one test from
        // opening a release in another.
        TheFEMarkerManager.Default();
        CarSelect::TearDown();
    }
    // Both pointers refer to records inside the stable. They are not owned here and are valid only
    // while the profile lives.
    FECarRecord *mCar = nullptr;
    FECareerRecord *mRecord = nullptr;
};

TEST_F(ImpoundPanel, BoxLayoutsAndTheStampLanguage)
{
    // In the range tested the layout number is the box count less two: 3 boxes give 1, 4 give 2
    // and 5 give 3.
    EXPECT_EQ(QRCarSelectBustedManager::LayoutFor(3), 1);
    EXPECT_EQ(QRCarSelectBustedManager::LayoutFor(4), 2);
    EXPECT_EQ(QRCarSelectBustedManager::LayoutFor(5), 3);
    EXPECT_EQ(QRCarSelectBustedManager::StampTextureFor(eLANGUAGE_FINNISH), 0xCE184620u);
    EXPECT_EQ(QRCarSelectBustedManager::StampTextureFor(eLANGUAGE_LARGEST), 0xCE18427Du) << "English otherwise";
    Db().FEGameMode = eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT;
    EXPECT_FALSE(QRCarSelectBustedManager::IsImpoundInfoVisible()) << "not in the dealership";
}

TEST_F(ImpoundPanel, ReleaseDialogsForCashMarkerBothAndNeither)
{
    const unsigned int cost = mCar->GetReleaseFromImpoundCost();
    ASSERT_GT(cost, 0u);
    // The release cost is a quarter of the car's cost in whole-number division, so any remainder
    // is dropped.
    EXPECT_EQ(cost, mCar->GetCost() / 4);
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    // Written after BecomeImpounded, which sets a state of its own. Marking the release as due is
    // what lets cash count; a car still held can be freed by a marker only.
    mRecord->TheImpoundData.ImpoundedState = FEImpoundData::IMPOUND_RELEASED;
    // The four rows cover each mix of enough cash and a marker. Cash exactly equal to the cost is
    // enough and one less is not. When both ways are open the marker takes the first button.
    struct
    {
        unsigned int cash;
        bool marker;
        int buttons;
        uint32_t first;
    } rows[] = {
        {cost, true, 3, QRCarSelectBustedManager::kMsgUseMarker},
        {cost, false, 2, QRCarSelectBustedManager::kMsgPay},
        {cost - 1, true, 2, QRCarSelectBustedManager::kMsgUseMarker},
        {cost - 1, false, 1, 0x5EE58948},
    };
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    for (const auto &row : rows)
    {
        TheFEMarkerManager.Default();
        if (row.marker)
            TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
        Career().CurrentCash = row.cash;
        manager.SetSelectedCar(mCar);
        manager.MaybeReleaseCar();
        EXPECT_EQ(Dialog().NumButtons, row.buttons) << row.cash << " " << row.marker;
        EXPECT_EQ(Dialog().Button1PressedMessage, row.first) << row.cash << " " << row.marker;
    }
    // Cash is still cost - 1 from the last row when the payment is sent, so the expected 0 also
    // shows that the unsigned amount stops at zero and does not wrap.
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgPay, nullptr, 0, 0);
    EXPECT_FALSE(mRecord->TheImpoundData.IsImpounded());
    EXPECT_EQ(Career().GetCash(), 0u) << "paid the release cost";
}

TEST_F(ImpoundPanel, BoxesAreAddedUpToFiveAndNotWhileImpounded)
{
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    manager.SetSelectedCar(mCar);
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
    manager.MaybeAddImpoundBox();
    EXPECT_EQ(Dialog().Button1PressedMessage, QRCarSelectBustedManager::kMsgAddBox);
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgAddBox, nullptr, 0, 0);
    EXPECT_EQ(mRecord->TheImpoundData.MaxBusted, 4);
    // Set straight to the limit. A marker is added again below, so the full panel is the only
    // thing left that can refuse the box.
    mRecord->TheImpoundData.MaxBusted = 5;
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
    manager.MaybeAddImpoundBox();
    EXPECT_EQ(Dialog().Title, dialog_info) << "five boxes: the information dialog";
    EXPECT_EQ(Dialog().NumButtons, 1);
    // The box count is back below the limit and the marker from the last step is unspent, which
    // leaves the impound itself as the only reason for no offer.
    mRecord->TheImpoundData.MaxBusted = 3;
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_BUSTED_BY_CROSS);
    const int before = Dialog().DialogHandle;
    manager.MaybeAddImpoundBox();
    EXPECT_EQ(Dialog().DialogHandle, before) << "an impounded car gets no box";
}

TEST_F(ImpoundPanel, TheLastCarImpoundedWithoutAMarkerEndsTheGame)
{
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    manager.SetSelectedCar(mCar);
    // The same message is sent twice in this test. Here the car is free, so it must not end the
    // career; further down, with the car impounded and no marker, it does.
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgCarImpounded, nullptr, 0, 0);
    EXPECT_FALSE(Career().Has(CS_GAME_OVER)) << "a car is still free";
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
    // The rule is asked directly, so the marker's effect is seen without a dialog opening or the
    // career flag being set.
    EXPECT_FALSE(manager.CalcGameOver()) << "a release marker saves the career";
    TheFEMarkerManager.Default();
    // The rig is needed from here on because the next message pushes a package and the answer to
    // it changes packages again. Top tells which one is in front.
    testsupport::FEngQueueRig fe; // the packages the dialog and its answer bring
    // Starts from the safehouse garage so that the later check for the main garage proves a
    // change.
    FEManager::Get()->SetGarageType(GARAGETYPE_CAREER_SAFEHOUSE);
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgCarImpounded, nullptr, 0, 0);
    EXPECT_TRUE(Career().Has(CS_GAME_OVER));
    EXPECT_EQ(Dialog().Button1PressedMessage, QRCarSelectBustedManager::kMsgGameOverOk);
    EXPECT_EQ(Dialog().Title, dialog_alert);
    EXPECT_EQ(Dialog().NumButtons, 1);
    EXPECT_STREQ(Dialog().DialogPackage, "GameOver.fng");
    EXPECT_EQ(fe.Top(), "GameOver.fng");
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgGameOverOk, nullptr, 0, 0);
    // Masking both bits checks two things at once: the career manager bit is set and the plain
    // career bit has been cleared.
    EXPECT_EQ(Db().FEGameMode & (eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAREER_MANAGER),
              unsigned(eFE_GAME_MODE_CAREER_MANAGER));
    EXPECT_EQ(FEManager::Get()->GetGarageType(), GARAGETYPE_MAIN_FE);
    EXPECT_EQ(fe.Top(), "MainMenu_Sub.fng") << "the career manager's menu";
    fe.Clear();
}
TEST_F(ImpoundPanel, TheReleaseSwitchRunsTheHoldDownAndEndsOnAReleasedCar)
{
    // The switch must be on before the car is selected, because selecting it is what runs the hold
    // down to the end.
    CheatReleasable = 1;
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    manager.SetSelectedCar(mCar);
    EXPECT_TRUE(mRecord->TheImpoundData.IsReleasable());
    // A car already released never reports its release again: the loop still ends.
    manager.SetSelectedCar(mCar);
    EXPECT_TRUE(mRecord->TheImpoundData.IsReleasable());
}
TEST_F(ImpoundPanel, EveryLanguageHasItsStamp)
{
    // The position in the array is the language number, so the order matters. The first entry is
    // also the fallback expected for -1 and 14, the values just outside the range.
    const uint32_t stamps[] = {0xCE18427D, 0xCE184740, 0xCE1849E1, 0xCE185441, 0xCE187E47, 0xCE183F30, 0xCE187F32,
                               0xCE183C96, 0xCE185C2F, 0xCE183937, 0xCE18561E, 0xCE188180, 0xCE18716E, 0xCE184620};
    for (int language = 0; language < 14; ++language)
        EXPECT_EQ(QRCarSelectBustedManager::StampTextureFor(language), stamps[language]) << language;
    EXPECT_EQ(QRCarSelectBustedManager::StampTextureFor(-1), 0xCE18427Du);
    EXPECT_EQ(QRCarSelectBustedManager::StampTextureFor(14), 0xCE18427Du);
}

TEST_F(ImpoundPanel, AReleaseThatIsNotDueOffersOnlyTheMarker)
{
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_BUSTED_BY_CROSS);
    ASSERT_FALSE(mRecord->TheImpoundData.IsReleasable());
    // Ten times the cost makes sure that a lack of cash cannot be what keeps the pay button away.
    Career().CurrentCash = mCar->GetReleaseFromImpoundCost() * 10;
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    manager.SetSelectedCar(mCar);
    manager.MaybeReleaseCar();
    EXPECT_EQ(Dialog().NumButtons, 1) << "cash alone does not release a held car";
    EXPECT_EQ(Dialog().Button1PressedMessage, 0x5EE58948u);
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
    manager.MaybeReleaseCar();
    EXPECT_EQ(Dialog().NumButtons, 2);
    EXPECT_EQ(Dialog().Button1PressedMessage, QRCarSelectBustedManager::kMsgUseMarker);
}

TEST_F(ImpoundPanel, ABoxNeedsTheBoxMarker)
{
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    manager.SetSelectedCar(mCar);
    // Confirms that the car could take another box, so the missing marker is the only reason for
    // the silence that follows.
    ASSERT_TRUE(mRecord->TheImpoundData.CanAddMaxBusted());
    const int before = Dialog().DialogHandle;
    manager.MaybeAddImpoundBox();
    EXPECT_EQ(Dialog().DialogHandle, before) << "no marker: no offer";
    // Two markers are given so that the count can tell the cases apart: 1 left means one was
    // spent, where 2 would mean none and 0 both.
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgAddBox, nullptr, 0, 0);
    EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0), 1) << "one marker a box";
    EXPECT_EQ(mRecord->TheImpoundData.MaxBusted, 4);
}

TEST_F(ImpoundPanel, ReleasingClearsTheHeatAndSpendsOneMarker)
{
    // Paying starts with exactly the release cost and ends with no cash and both markers. The
    // marker row starts with no cash, so it can only succeed by spending a marker, leaving one.
    const struct
    {
        uint32_t message;
        unsigned int cashLeft;
        int markersLeft;
    } rows[] = {{QRCarSelectBustedManager::kMsgPay, 0, 2}, {QRCarSelectBustedManager::kMsgUseMarker, 0, 1}};
    for (const auto &row : rows)
    {
        TheFEMarkerManager.Default();
        TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
        TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
        Career().CurrentCash = row.message == QRCarSelectBustedManager::kMsgPay ? mCar->GetReleaseFromImpoundCost() : 0;
        // The row before ended with the car released, so the impound, its state and the heat are
        // all set up again for this one.
        mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
        mRecord->TheImpoundData.ImpoundedState = FEImpoundData::IMPOUND_RELEASED;
        mRecord->SetVehicleHeat(3.0f);
        QRCarSelectBustedManager manager("Car_Select.fng", 0);
        manager.SetSelectedCar(mCar);
        manager.NotificationMessage(row.message, nullptr, 0, 0);
        EXPECT_FALSE(mRecord->TheImpoundData.IsImpounded()) << row.message;
        EXPECT_FLOAT_EQ(mRecord->GetVehicleHeat(), 0.0f) << row.message;
        EXPECT_EQ(Career().GetCash(), row.cashLeft) << row.message;
        EXPECT_EQ(TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0), row.markersLeft)
            << row.message;
    }
}

// The panel drawn: a package holding the stamp, the status text, the box layouts and the boxes.
class ImpoundPanelShown : public fe_screen_fixture::ScreenTest
{
  protected:
    // The package name has to match the one given to the manager, because the panel finds its
    // objects by package name and object hash.
    static constexpr const char *kPkg = "Car_Select.fng";
    static constexpr uint32_t kStampGroup = 0x64F3A49C, kFourthBox = 0x5BC78037, kFifthBox = 0x48095518;
    static constexpr uint32_t kShowPos = 0xEBF0016E;
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        FEPlayerCarDB &stable = Stable();
        stable.DeleteAllCars();
        stable.DeleteAllCareerRecords();
        mProfile.Db().FEGameMode = eFE_GAME_MODE_CAREER;
        // Built by hand because this fixture comes from the screen fixture and has no Put. As
        // there, Default runs first and the career record is linked through its handle.
        mCar = stable.GetCarByIndex(10);
        mCar->Default();
        mCar->Handle = 1;
        mCar->FEKey = Attrib::StringToKey("fe_racer");
        mCar->VehicleKey = Attrib::StringToKey("pf_racer");
        mCar->FilterBits = kCareer;
        mRecord = stable.CreateNewCareerRecord();
        mCar->CareerHandle = mRecord->Handle;
        fe_screen_fixture::ScreenPackageBuilder b(kPkg);
        // The checks read which script an object is playing, so the scripts the panel starts must
        // exist in the built package, along with the objects they run on.
        b.ExtraScripts({QRCarSelectBustedManager::kScriptAnimate, FEHashUpper("APPEAR"), 0xF9A5CE86, kShowPos});
        b.String(QRCarSelectBustedManager::kStatus, 0, 0);
        for (uint32_t image : {QRCarSelectBustedManager::kStamp, 0xCE18427Du, 0x5B8F2A45u, kStampGroup, 0x75721326u,
                               kFourthBox, kFifthBox})
            b.Image(image, 0, 0, 10, 10);
        for (int n = 1; n <= 5; ++n)
            b.Image("IMPOUND_STATE_" + std::to_string(n), 0, 0, 10, 10);
        for (int n = 1; n <= 3; ++n)
            b.Image("POS" + std::to_string(n), 0, 0, 10, 10);
        // The package is on screen before any test makes a manager, so the first refresh already
        // finds its objects.
        ASSERT_NE(PushOver(kPkg, b.Write()), nullptr);
    }
    void TearDown() override
    {
        TheFEMarkerManager.Default();
        ServiceResourceLoading();
        mFE.Clear();
    }
    FEPlayerCarDB &Stable() { return mProfile.Db().GetUserProfile(0)->PlayersCarStable; }
    CareerSettings &Career() { return mProfile.Db().GetUserProfile(0)->TheCareerSettings; }
    // A missing object, or one that is not a string, gives 0. The check then fails with a plain
    // mismatch, and the cast is never made on an object of another type.
    uint32_t Status()
    {
        FEObject *object = FEngFindObject(kPkg, QRCarSelectBustedManager::kStatus);
        return object != nullptr && object->Type == FE_String ? static_cast<FEString *>(object)->GetLabelHash() : 0u;
    }
    static uint32_t Box(int n) { return Playing(kPkg, ("IMPOUND_STATE_" + std::to_string(n)).c_str()); }

    testsupport::ProfileDatabase mProfile;
    FECarRecord *mCar = nullptr;
    FECareerRecord *mRecord = nullptr;
};

TEST_F(ImpoundPanelShown, BoxesShowTheStrikesInTheLayoutOfTheBoxCount)
{
    // The rows cover an empty panel, a part-filled one in each of the two smaller layouts, and a
    // full one with five strikes in five boxes.
    const struct
    {
        uint8_t boxes;
        int8_t strikes;
        int layout;
    } rows[] = {{3, 0, 1}, {3, 2, 1}, {4, 3, 2}, {5, 5, 3}};
    for (const auto &row : rows)
    {
        mRecord->TheImpoundData.MaxBusted = row.boxes;
        mRecord->TheImpoundData.TimesBusted = row.strikes;
        QRCarSelectBustedManager manager(kPkg, BUSTED_ANIM_NOTHING);
        manager.SetSelectedCar(mCar);
        // Copied to an int for the failure messages, since a uint8_t streamed as it is would print
        // as a character and not as a number.
        const int boxes = row.boxes;
        EXPECT_EQ(Playing(kPkg, kFourthBox), boxes >= 4 ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE) << boxes;
        EXPECT_EQ(Playing(kPkg, kFifthBox), boxes >= 5 ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE) << boxes;
        EXPECT_EQ(Playing(kPkg, ("POS" + std::to_string(row.layout)).c_str()), kShowPos) << boxes;
        // Only boxes in use are checked. With four boxes and three strikes, boxes 1 to 3 show and
        // box 4 hides.
        for (int n = 1; n <= boxes; ++n)
            EXPECT_EQ(Box(n), n <= row.strikes ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE) << boxes << " boxes, box " << n;
        EXPECT_EQ(Status(), 0x2B65A216u) << "a free car";
        EXPECT_EQ(Playing(kPkg, kStampGroup), FE_SCRIPT_HIDE);
    }
    EXPECT_EQ(Playing(kPkg, "POS1"), kShowPos) << "each layout started once, none restarted since";
}

TEST_F(ImpoundPanelShown, TheNewestStrikeAnimatesOnce)
{
    mRecord->TheImpoundData.TimesBusted = 2;
    // The animation mode applies to the first refresh alone. With two strikes box 2 is the newest
    // and animates, while box 1 is simply shown.
    QRCarSelectBustedManager manager(kPkg, BUSTED_ANIM_SHOW_STRIKE);
    manager.SetSelectedCar(mCar);
    EXPECT_EQ(Box(1), FE_SCRIPT_SHOW);
    EXPECT_EQ(Box(2), QRCarSelectBustedManager::kScriptAnimate);
    EXPECT_EQ(Box(3), FE_SCRIPT_HIDE);
    // A new strike after that refresh is shown without animation, and box 2 keeps the script it is
    // already playing.
    mRecord->TheImpoundData.TimesBusted = 3;
    manager.RefreshHeader();
    EXPECT_EQ(Box(2), QRCarSelectBustedManager::kScriptAnimate) << "left to finish";
    EXPECT_EQ(Box(3), FE_SCRIPT_SHOW) << "later refreshes do not animate";
}

TEST_F(ImpoundPanelShown, TheStatusOfAnImpoundedCar)
{
    const unsigned int cost = mCar->GetReleaseFromImpoundCost();
    ASSERT_GT(cost, 0u);
    // Three outcomes, in order of preference. If the release is due and the cash covers it, the
    // first label shows with or without a marker. Otherwise a marker brings the second. With
    // neither way open, the label is the same one the box test sees for a free car.
    const struct
    {
        bool releasable;
        unsigned int cash;
        bool marker;
        uint32_t status;
    } rows[] = {{true, cost, false, 0x281DEE8A},  {true, cost, true, 0x281DEE8A},  {true, cost - 1, true, 0xF9C73CC2},
                {false, cost, true, 0xF9C73CC2},  {false, cost, false, 0x2B65A216}, {true, cost - 1, false, 0x2B65A216}};
    for (const auto &row : rows)
    {
        // Impounding again at the start of each row also undoes the released state the row before
        // may have forced. The rows that are not releasable depend on that.
        mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
        if (row.releasable)
            mRecord->TheImpoundData.ImpoundedState = FEImpoundData::IMPOUND_RELEASED;
        Career().CurrentCash = row.cash;
        TheFEMarkerManager.Default();
        if (row.marker)
            TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
        QRCarSelectBustedManager manager(kPkg, BUSTED_ANIM_NOTHING);
        manager.SetSelectedCar(mCar);
        EXPECT_EQ(Status(), row.status) << row.releasable << " " << row.cash << " " << row.marker;
    }
}

TEST_F(ImpoundPanelShown, TheStampLandsOnceThenStands)
{
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    QRCarSelectBustedManager manager(kPkg, BUSTED_ANIM_SHOW_IMPOUNDED);
    manager.LoadImpoundTexture();
    manager.SetSelectedCar(mCar);
    // The callback is called by hand in place of waiting for the texture to load. It is what puts
    // the stamp for the current language on both images and starts the landing.
    manager.TextureLoadedCallback();
    EXPECT_EQ(Playing(kPkg, QRCarSelectBustedManager::kStamp), QRCarSelectBustedManager::kScriptAnimate);
    const uint32_t stamp = QRCarSelectBustedManager::StampTextureFor(GetCurrentLanguage());
    EXPECT_EQ(FEngGetTextureHash(FEngFindImage(kPkg, 0xCE18427D)), stamp);
    EXPECT_EQ(FEngGetTextureHash(FEngFindImage(kPkg, 0x5B8F2A45)), stamp);
    // The callback can arrive more than once. The landing is used up by the first call, so the
    // second leaves the stamp standing in its normal script.
    manager.TextureLoadedCallback();
    EXPECT_EQ(Playing(kPkg, QRCarSelectBustedManager::kStamp), FE_SCRIPT_NORMAL) << "lands once";
    mRecord->TheImpoundData.NotifyPlayerPaidToRelease();
    manager.TextureLoadedCallback();
    EXPECT_EQ(Playing(kPkg, QRCarSelectBustedManager::kStamp), FE_SCRIPT_HIDE) << "a free car has no stamp";
}
TEST_F(CarSelect, AnImpoundedCarIsNeitherSoldShownDrivenNorLeftIn)
{
    Db().FEGameMode = eFE_GAME_MODE_CAREER;
    Career().SetCurrentBin(10);
    Career().CurrentCash = 0;
    // Two more free cars go in beside this one, so the rule against selling the last car cannot be
    // what stops the sale below.
    FECarRecord *held = Put(10, 1, kCareer);
    Put(11, 2, kCareer);
    Put(12, 3, kCareer);
    Stable().GetCareerRecordByHandle(held->CareerHandle)->TheImpoundData.BecomeImpounded(
        FEImpoundData::IMPOUND_REASON_BUSTED_BY_CROSS);
    Career().SetCurrentCar(1);
    UIQRCarSelect screen(&mData);
    ASSERT_NE(screen.pSelectedCar, nullptr);
    ASSERT_EQ(screen.pSelectedCar->mHandle, 1u);
    // Gets past the accept guard, so the refused accept below is due to the impound and not to
    // timing.
    Advance(1.0f);
    int before = Dialog().DialogHandle;
    screen.NotificationMessage(FE_MSG_PAD_BUTTON5, nullptr, 0, 0);
    EXPECT_NE(Dialog().DialogHandle, before);
    EXPECT_EQ(Dialog().NumButtons, 1) << "an impounded car is not for sale";
    EXPECT_NE(Stable().GetCarRecordByHandle(1), nullptr);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, 0u) << "accept offers the release instead";
    EXPECT_EQ(Dialog().Button1PressedMessage, 0x5EE58948u) << "no cash and no marker: the alert";
    screen.NotificationMessage(0xC519BFBF, nullptr, 0, 0); // the showcase button
    EXPECT_FALSE(screen.bShowcaseMode);
    before = Dialog().DialogHandle;
    screen.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, 0u) << "the safehouse is not left with the current car impounded";
    EXPECT_NE(Dialog().DialogHandle, before);
    // Leaving on another car keeps that car: the impounded one is not put back.
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    // The handle is read from the screen, because the test does not depend on which of the two
    // free cars comes next in the list.
    const uint32_t moved = screen.pSelectedCar->mHandle;
    ASSERT_NE(moved, 1u);
    ASSERT_EQ(Career().GetCurrentCar(), moved);
    // The recorded button is set directly and the exit sent on its own, which tests the exit step
    // apart from the checks made when back is pressed.
    screen.iPrevButtonMsg = FE_MSG_PAD_BACK;
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Career().GetCurrentCar(), moved);
}

TEST_F(ImpoundPanel, TheCarSelectHandsTheImpoundToItsPanel)
{
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    Career().SetCurrentCar(1);
    testsupport::FEngQueueRig fe;
    {
        // The screen lives in an inner scope so that it is destroyed while the rig's package queue
        // still stands; the queue is cleared only after that.
        UIQRCarSelect screen(&mData);
        screen.NotificationMessage(QRCarSelectBustedManager::kMsgCarImpounded, nullptr, 0, 0);
        EXPECT_TRUE(Career().Has(CS_GAME_OVER)) << "the only car impounded, no release marker";
        EXPECT_STREQ(Dialog().DialogPackage, "GameOver.fng");
    }
    fe.Clear();
}
TEST_F(CarSelect, TheDealershipsLayoutTellsTheFirstCarOfACareerFromTheLot)
{
    Db().FEGameMode = eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT;
    Career().Set(CS_CASH_BONUS_AWARDED);
    Put(10, 1, kStock);
    testsupport::FEngQueueRig fe;
    // The package has to be on the stack before the screen is built, so that the messages the
    // screen sends have somewhere to arrive and show up in the rig's log.
    fe.feng.QueuePackagePush("Car_Select.fng", 0, 0xFF, false);
    fe.Service();
    const struct
    {
        int bin;
        uint32_t shown, notShown;
    } rows[] = {{16, 0x3A12D2F5, 0x5415E304}, {15, 0x5415E304, 0x3A12D2F5}};
    for (const auto &row : rows)
    {
        Career().SetCurrentBin(row.bin);
        // The log is emptied for each row, otherwise the message delivered for bin 16 would still
        // be there when bin 15 checks that it was not sent.
        fe.rig.ClearLogs();
        {
            UIQRCarSelect screen(&mData);
            // Messages are queued, not delivered at once. Servicing while the screen is alive
            // brings them into the log that the checks below read.
            fe.Service();
        }
        EXPECT_EQ(fe.rig.Deliveries(row.shown).size(), 1u) << "bin " << row.bin;
        EXPECT_TRUE(fe.rig.Deliveries(row.notShown).empty()) << "bin " << row.bin;
    }
    fe.Clear();
}
} // namespace ui_qr_car_select_test
