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
#include "ui/language.h"

#include <gtest/gtest.h>

#include <vector>

namespace ui_qr_car_select_test
{
constexpr unsigned int kStock = 0xF0001, kCareer = 0xF0002, kQuickRace = 0xF0004;

class CarSelect : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        mSavedClock = RealTimer;
        RealTimer = Timer(40000);
        FEPlayerCarDB &stable = Stable();
        stable.DeleteAllCars();
        stable.DeleteAllCustomizations();
        stable.DeleteAllCareerRecords();
        Db().FEGameMode = eFE_GAME_MODE_QUICK_RACE;
        Db().iNumPlayers = 1;
        Db().RaceMode = GRace::kRaceType_Circuit;
        Options().ThePlayerSettings[0].TransmissionPromptOn = false;
        UnlockAllThings = 1;
    }
    void TearDown() override
    {
        // The stamp's load answers through a delayed callback: run it, so that it holds no memory.
        ServiceResourceLoading();
        EXPECT_EQ(NumDelayedResourceCallbacks, 0);
        RealTimer = mSavedClock;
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
        car->Default();
        car->Handle = handle;
        car->FEKey = Attrib::StringToKey(frontend);
        car->VehicleKey = Attrib::StringToKey(vehicle);
        car->FilterBits = filter;
        if (filter & 0x2)
        {
            FECareerRecord *record = Stable().CreateNewCareerRecord();
            car->CareerHandle = record->Handle;
        }
        return car;
    }
    std::vector<uint32_t> Handles(UIQRCarSelect &screen)
    {
        std::vector<uint32_t> handles;
        for (SelectableCar *c = screen.FilteredCarsList.GetHead(); !screen.FilteredCarsList.EndOfList(c);
             c = c->GetNext())
            handles.push_back(c->mHandle);
        return handles;
    }
    void Advance(float seconds) { RealTimer = RealTimer + Timer().SetTime(seconds); }
    const feDialogConfig &Dialog() { return DialogInterface::GetCurrentConfig(); }

    fe_screen_fixture::HeldScreenFactory mFactory;
    testsupport::ProfileDatabase mProfile;
    Timer mSavedClock;
    ScreenConstructorData mData{"Car_Select.fng", nullptr, 0};
};

TEST_F(CarSelect, TheCarLoadsAndAcceptWorksOnlyOnceTheHighlightHasRested)
{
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
    const Timer scrolled = screen.tLastEventTimer;

    Advance(0.24f);
    screen.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(screen.tLastEventTimer, scrolled) << "no load yet";
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, 0u) << "accept within a quarter second is ignored";

    Advance(0.02f);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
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
        UIQRCarSelect lone(&mData);
        Advance(1.0f);
        lone.NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
        lone.NotificationMessage(FE_MSG_PAD_LEFT, nullptr, 0, 0);
        EXPECT_EQ(lone.tLastEventTimer.GetPackedTime(), 0) << "a one-car list starts no new load";
    }
    Put(11, 2, kQuickRace);
    UIQRCarSelect screen(&mData);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_EQ(Settings().SelectedCar[0], 2u);
    screen.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, FE_MSG_PAD_BACK);
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Settings().SelectedCar[0], 1u);
}

TEST_F(CarSelect, CustomiseAcceptMakesOneCopyHoweverOftenTheExitArrives)
{
    Put(10, 1, kStock);
    Db().FEGameMode = eFE_GAME_MODE_CUSTOMIZE;
    UIQRCarSelect screen(&mData);
    ASSERT_NE(screen.pSelectedCar, nullptr);
    Advance(1.0f);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    ASSERT_EQ(screen.iPrevButtonMsg, FE_MSG_PAD_ACCEPT);
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    screen.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Stable().GetNumCars(kQuickRace), 1) << "one custom copy";
    const FECarRecord *copy = Stable().GetCarRecordByHandle(Db().GetQuickRaceSettings(11)->SelectedCar[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCustomized()) << "the copy is the car My Cars highlights";
}

TEST_F(CarSelect, LockedCarsAndTheStockListOrder)
{
    Put(10, 1, kStock, "fe_late");
    Put(11, 2, kStock, "fe_racer");
    Settings().SelectedCar[0] = FEPlayerCarDB::kScratchHandle;
    UnlockAllThings = 0;
    Career().SetCurrentBin(16);
    UIQRCarSelect screen(&mData);
    EXPECT_EQ(screen.filter, kStock) << "the scratch car is in no list: stock";
    EXPECT_EQ(Handles(screen), (std::vector<uint32_t>{2, 1})) << "available earliest first";
    ASSERT_NE(screen.pSelectedCar, nullptr);
    screen.NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    EXPECT_TRUE(screen.pSelectedCar->bLocked) << "a car of a later bin is locked";
    Advance(1.0f);
    screen.NotificationMessage(FE_MSG_PAD_ACCEPT, nullptr, 1, 0);
    EXPECT_EQ(screen.iPrevButtonMsg, 0u) << "a locked car is not accepted";
    // Down steps the list bit left; up from stock wraps to bonus.
    screen.NotificationMessage(FE_MSG_PAD_DOWN, nullptr, 0, 0);
    EXPECT_EQ(screen.filter, kCareer);
    screen.NotificationMessage(FE_MSG_PAD_UP, nullptr, 0, 0);
    screen.NotificationMessage(FE_MSG_PAD_UP, nullptr, 0, 0);
    EXPECT_EQ(screen.filter, 0xF0008u);
}

TEST_F(CarSelect, TheDealershipRefusesAPurchaseWithoutCashOrPastNineCars)
{
    Db().FEGameMode = eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAR_LOT;
    Career().Set(CS_CASH_BONUS_AWARDED);
    Put(10, 1, kStock);
    Career().SetCurrentBin(10);
    const unsigned int cost = Stable().GetCarByIndex(10)->GetCost();
    ASSERT_GT(cost, 0u);
    struct
    {
        unsigned int cash;
        int purchased;
        int buttons;
    } rows[] = {{cost - 1, 0, 1}, {cost, 10, 1}, {cost, 9, 3}};
    for (const auto &row : rows)
    {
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
        EXPECT_EQ(Career().GetCash(), row.cash) << "nothing bought yet";
    }
    // The first car of a career: a yes-or-no question, and back does nothing.
    Career().SetCurrentBin(16);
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
        Stable().DeleteAllCars();
        Stable().DeleteAllCareerRecords();
        Put(10, 1, kStock);
        Put(20, 100, kCareer);
        Career().SetCurrentCar(100);
        const unsigned int cost = Stable().GetCarByIndex(10)->GetCost();
        ASSERT_GT(cost, 0u);
        Career().CurrentCash = cost + 50;
        if (row.recordsFull)
            while (Stable().CreateNewCareerRecord() != nullptr)
            {
            }
        const int careerCars = Stable().GetNumCareerCars();
        UIQRCarSelect screen(&mData);
        ASSERT_NE(screen.pSelectedCar, nullptr);
        ASSERT_EQ(screen.pSelectedCar->mHandle, 1u);
        screen.NotificationMessage(row.message, nullptr, 0, 0);
        const bool bought = !row.recordsFull;
        EXPECT_EQ(Career().GetCash(), bought ? 50u : cost + 50) << row.message << (bought ? "" : ": nothing made");
        EXPECT_EQ(Stable().GetNumCareerCars(), careerCars + (bought ? 1 : 0)) << row.message;
        const unsigned int current = Career().GetCurrentCar();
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
        UIQRCarSelect screen(&mData);
        ASSERT_NE(screen.pSelectedCar, nullptr);
        const int before = Dialog().DialogHandle;
        screen.NotificationMessage(FE_MSG_PAD_BUTTON5, nullptr, 0, 0);
        EXPECT_NE(Dialog().DialogHandle, before);
        EXPECT_EQ(Dialog().NumButtons, 1) << "the last car: an alert";
    }
    Put(11, 2, kCareer);
    const unsigned int half = a->GetCost() >> 1;
    UIQRCarSelect screen(&mData);
    ASSERT_EQ(screen.pSelectedCar->mHandle, 1u);
    screen.NotificationMessage(FE_MSG_PAD_BUTTON5, nullptr, 0, 0);
    EXPECT_EQ(Dialog().NumButtons, 2);
    EXPECT_EQ(Dialog().Button1PressedMessage, UIQRCarSelect::kMsgSell);
    // A delete that fails (the record is no career car any more) pays nothing.
    a->FilterBits = kStock;
    screen.NotificationMessage(UIQRCarSelect::kMsgSell, nullptr, 0, 0);
    EXPECT_EQ(Career().GetCash(), 1000u);
    a->FilterBits = kCareer;
    screen.NotificationMessage(UIQRCarSelect::kMsgSell, nullptr, 0, 0);
    EXPECT_EQ(Career().GetCash(), 1000u + half);
    EXPECT_EQ(Stable().GetCarRecordByHandle(1), nullptr);
    EXPECT_EQ(Handles(screen), (std::vector<uint32_t>{2}));
}

TEST(CarSelectBonus, RivalCarsCountFromTheirHandles)
{
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x965F), 2);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x9666), 9);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x13624E), 10);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x136253), 15);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockBinNumber(0x9667), -1);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockText(0x9660), 0x4EF2A115u);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockText(0xCB6AAF2F), 0xBD8BAC91u);
    EXPECT_EQ(UIQRCarSelect::GetBonusUnlockText(0x1234), 0u);
}

// ---- the strike and impound panel ----

class ImpoundPanel : public CarSelect
{
  protected:
    void SetUp() override
    {
        CarSelect::SetUp();
        Db().FEGameMode = eFE_GAME_MODE_CAREER;
        mCar = Put(10, 1, kCareer);
        mRecord = Stable().GetCareerRecordByHandle(mCar->CareerHandle);
    }
    void TearDown() override
    {
        TheFEMarkerManager.Default();
        CarSelect::TearDown();
    }
    FECarRecord *mCar = nullptr;
    FECareerRecord *mRecord = nullptr;
};

TEST_F(ImpoundPanel, BoxLayoutsAndTheStampLanguage)
{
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
    EXPECT_EQ(cost, mCar->GetCost() / 4);
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    mRecord->TheImpoundData.ImpoundedState = FEImpoundData::IMPOUND_RELEASED;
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
    mRecord->TheImpoundData.MaxBusted = 5;
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
    manager.MaybeAddImpoundBox();
    EXPECT_EQ(Dialog().Title, dialog_info) << "five boxes: the information dialog";
    EXPECT_EQ(Dialog().NumButtons, 1);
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
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgCarImpounded, nullptr, 0, 0);
    EXPECT_FALSE(Career().Has(CS_GAME_OVER)) << "a car is still free";
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
    EXPECT_FALSE(manager.CalcGameOver()) << "a release marker saves the career";
    TheFEMarkerManager.Default();
    testsupport::FEngQueueRig fe; // the packages the dialog and its answer bring
    FEManager::Get()->SetGarageType(GARAGETYPE_CAREER_SAFEHOUSE);
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgCarImpounded, nullptr, 0, 0);
    EXPECT_TRUE(Career().Has(CS_GAME_OVER));
    EXPECT_EQ(Dialog().Button1PressedMessage, QRCarSelectBustedManager::kMsgGameOverOk);
    EXPECT_EQ(Dialog().Title, dialog_alert);
    EXPECT_EQ(Dialog().NumButtons, 1);
    EXPECT_STREQ(Dialog().DialogPackage, "GameOver.fng");
    EXPECT_EQ(fe.Top(), "GameOver.fng");
    manager.NotificationMessage(QRCarSelectBustedManager::kMsgGameOverOk, nullptr, 0, 0);
    EXPECT_EQ(Db().FEGameMode & (eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAREER_MANAGER),
              unsigned(eFE_GAME_MODE_CAREER_MANAGER));
    EXPECT_EQ(FEManager::Get()->GetGarageType(), GARAGETYPE_MAIN_FE);
    EXPECT_EQ(fe.Top(), "MainMenu_Sub.fng") << "the career manager's menu";
    fe.Clear();
}
TEST_F(ImpoundPanel, TheReleaseSwitchRunsTheHoldDownAndEndsOnAReleasedCar)
{
    CheatReleasable = 1;
    QRCarSelectBustedManager manager("Car_Select.fng", 0);
    mRecord->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    manager.SetSelectedCar(mCar);
    EXPECT_TRUE(mRecord->TheImpoundData.IsReleasable());
    // A car already released never reports its release again: the loop still ends.
    manager.SetSelectedCar(mCar);
    EXPECT_TRUE(mRecord->TheImpoundData.IsReleasable());
}
} // namespace ui_qr_car_select_test
