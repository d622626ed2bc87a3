// The my-cars page over the profile fixture's stable and a written "MyCarsManager.fng": the grid
// and its add entry, the delayed car load, delete, and the way out with and without the save.
#include "menus/my_cars_manager.h"

#include "main/config_item.h"
#include "main/timer.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "support/profile_fixture.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace my_cars_manager_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = MyCarsManager::kPackage;
// Every count and match of custom cars here goes through this one filter, so FillTo and the
// expectations agree on which records they mean.
constexpr unsigned int kCustom = 0xF0004u;

// Lays out ten icon buttons in two rows of five: n = 1 sits at x -200, y -50, and n = 6 starts the
// second row at x -200, y 0. The grid can hold twice as many entries as there are icons, so the
// entry counts below come from the screen's data and not from the package.
std::vector<uint8_t> MyCarsPackage()
{
    ScreenPackageBuilder b(kPkg);
    for (int n = 1; n <= 10; ++n)
        b.Image("CAR_ICON_" + std::to_string(n), -200.0f + 40.0f * static_cast<float>((n - 1) % 5),
                (n - 1) < 5 ? -50.0f : 0.0f, 32, 32, FF_IsButton);
    b.String(0x6F25A248u, 0, 100).String(0xB2037BDCu, 40, 100);
    return b.Write();
}

class MyCarsManagerTest : public ScreenTest
{
  protected:
    // Saves the two globals the tests change before setting them. The clock starts well above zero
    // because a packed load timer of 0 means "not running" here: 400000 - 1000 still leaves a
    // value that can't be taken for a stopped timer.
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        mSavedMemcard = IsMemcardEnabled;
        IsMemcardEnabled = 1;
        gMemcardSetup.Clear();
        mSavedClock = RealTimer;
        RealTimer = Timer(400000);
    }
    // The screen goes first, while its package and the profile still exist. The dialog is
    // dismissed before the queue is cleared, since a dialog left open by the delete test would
    // otherwise carry over into the next one.
    void TearDown() override
    {
        mScreen.reset();
        RealTimer = mSavedClock;
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        IsMemcardEnabled = mSavedMemcard;
        gMemcardSetup.Clear();
    }
    FEPlayerCarDB &Stable() { return FEDatabase->GetUserProfile(0)->PlayersCarStable; }
    // Custom cars until the stable holds n of them.
    void FillTo(int n)
    {
        // The assertion also ends the loop: if the stable has no room left for another car, the
        // function returns at once and doesn't spin on a count that no longer grows.
        while (Stable().GetNumCars(kCustom) < n)
            ASSERT_NE(Stable().CreateNewCustomCar(FEDatabase->GetDefaultCar()), nullptr);
        while (Stable().GetNumCars(kCustom) > n)
            for (FECarRecord &car : Stable().CarTable)
                if (car.IsValid() && car.MatchesFilter(kCustom))
                {
                    // Leaving the walk after one deletion lets the outer loop count again, so no
                    // more cars go than needed: from 3 cars to n = 2 exactly one is deleted.
                    Stable().DeleteCustomCar(car.Handle);
                    break;
                }
    }
    // Runs the opening steps by hand: push the package, construct the screen on it, then send the
    // message that tells it the package is ready. Returns null when the package can't be pushed,
    // so callers assert on the result first.
    MyCarsManager *Open()
    {
        // The earlier screen was constructed from the address of mData, so it is destroyed before
        // that struct is filled in again.
        mScreen.reset();
        if (PushOver(kPkg, MyCarsPackage()) == nullptr)
            return nullptr;
        mData = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        mScreen = std::make_unique<MyCarsManager>(&mData);
        mScreen->NotificationMessage(FE_MSG_INIT_COMPLETE, nullptr, 0, 0);
        return mScreen.get();
    }
    static int Entries(MyCarsManager *screen) { return screen->GetNumDatum(); }
    static bool HasAddEntry(MyCarsManager *screen)
    {
        // The add entry, when there is one, comes after the cars, so looking at the last datum is
        // enough.
        const CarDatum *last = static_cast<CarDatum *>(screen->GetDatumAt(screen->GetNumDatum() - 1));
        return last != nullptr && last->IsAddEntry();
    }

    testsupport::ProfileDatabase mProfile;
    // Declared before mScreen and therefore destroyed after it, as the screen is constructed from
    // a pointer to this.
    ScreenConstructorData mData;
    std::unique_ptr<MyCarsManager> mScreen;
    int mSavedMemcard = 1;
    Timer mSavedClock;
};

TEST_F(MyCarsManagerTest, TwentyCustomCarsLeaveNoRoomToAdd)
{
    // Both halves expect 20 entries but made up differently: 19 cars and the add entry, then 20
    // cars with no add entry. That is why the count alone isn't enough and the last entry is
    // checked too.
    FillTo(19);
    MyCarsManager *screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Entries(screen), 20);
    EXPECT_TRUE(HasAddEntry(screen));
    EXPECT_TRUE(MyCarsManager::CanAddMoreCars());
    mFE.Clear();

    FillTo(20);
    screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Entries(screen), 20);
    EXPECT_FALSE(HasAddEntry(screen)) << "the 21st car is refused";
    EXPECT_FALSE(MyCarsManager::CanAddMoreCars());
}

TEST_F(MyCarsManagerTest, TheCarLoadsOnlyOnceTheHighlightRests)
{
    // With three cars, one step to the right from the first still lands on a car and not on the
    // add entry.
    FillTo(3);
    MyCarsManager *screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetHighlighted(), nullptr);
    ASSERT_FALSE(screen->GetHighlighted()->IsAddEntry());
    EXPECT_EQ(screen->pSelectedCar, Stable().GetCarRecordByHandle(screen->GetHighlighted()->Handle));
    screen->NotificationMessage(FE_MSG_PAD_RIGHT, nullptr, 0, 0);
    const uint32_t second = screen->GetHighlighted()->Handle;
    EXPECT_EQ(screen->pSelectedCar, Stable().GetCarRecordByHandle(second));
    EXPECT_EQ(FEDatabase->GetQuickRaceSettings(0)->SelectedCar[0], second) << "every race type takes the car";
    // Moving the highlight selects the car at once but only starts the timer for loading it.
    EXPECT_NE(screen->tCarLoadTimer.GetPackedTime(), 0);
    // Not yet 0.25 s: nothing loads, the timer keeps running.
    screen->tCarLoadTimer = RealTimer - Timer(999);
    screen->NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_NE(screen->tCarLoadTimer.GetPackedTime(), 0);
    screen->tCarLoadTimer = RealTimer - Timer(1000);
    screen->NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
    EXPECT_EQ(screen->tCarLoadTimer.GetPackedTime(), 0) << "loaded and cleared";
}

TEST_F(MyCarsManagerTest, LeavingAsksToSaveOnlyWhenTheStableChanged)
{
    // The stable is filled before the screen opens, so these additions don't count as a change
    // made on the page.
    FillTo(2);
    MyCarsManager *screen = Open();
    ASSERT_NE(screen, nullptr);
    screen->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    mFE.Service();
    EXPECT_NE(gMemcardSetup.mOp, MyCarsManager::kMemcardSaveOp);
    EXPECT_EQ(mFE.Top(), "MainMenu.fng") << "unchanged: straight to the main menu";
    mFE.Clear();

    screen = Open();
    ASSERT_NE(screen, nullptr);
    // The button only opens the question. The config is checked for the message its first button
    // sends and for the second button being the default; the deletion itself follows when that
    // message reaches the screen.
    screen->NotificationMessage(MyCarsManager::kPadButton5, nullptr, 0, 0);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, MyCarsManager::kDeleteConfirmed);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().FirstButton, static_cast<unsigned int>(first_dialog_button2));
    screen->NotificationMessage(MyCarsManager::kDeleteConfirmed, nullptr, 0, 0);
    EXPECT_EQ(Stable().GetNumCars(kCustom), 1);
    EXPECT_EQ(Entries(screen), 2) << "one car and the add entry";
    screen->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_EQ(gMemcardSetup.mOp, MyCarsManager::kMemcardSaveOp);
    EXPECT_STREQ(gMemcardSetup.mToScreen, "MainMenu.fng");

    // With the card off nothing is asked.
    gMemcardSetup.Clear();
    // The deletion still stands from above, so the card switch is the only thing that differs from
    // the exit that did ask for a save.
    IsMemcardEnabled = 0;
    screen->NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    EXPECT_NE(gMemcardSetup.mOp, MyCarsManager::kMemcardSaveOp);
}

TEST_F(MyCarsManagerTest, DeletingTheLastCarLeavesTheAddEntryAndNoCar)
{
    FillTo(1);
    MyCarsManager *screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->pSelectedCar, nullptr);
    // The confirmation is sent without opening the dialog first, which keeps the dialog handle at
    // 0 for the last check in this test.
    screen->NotificationMessage(MyCarsManager::kDeleteConfirmed, nullptr, 0, 0);
    EXPECT_EQ(Entries(screen), 1);
    EXPECT_TRUE(HasAddEntry(screen));
    EXPECT_EQ(screen->pSelectedCar, nullptr);
    screen->NotificationMessage(MyCarsManager::kPadButton5, nullptr, 0, 0);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().DialogHandle, 0) << "the add entry cannot be deleted";
}
} // namespace my_cars_manager_test
