// The debug car customisation screen over the profile fixture's stable: stepping with and
// without button 3, wrapping, and the scratch record borrowed and given back.
#include "menus/debug_customize_screen.h"

#include "menus/car_customize_manager.h"
#include "profile/fe_database_entry.h"
#include "support/profile_fixture.h"
#include "ui/fe_object.h"
#include "vehicle/upgrades.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// GoogleTest builds a new fixture object for each test, so each one steps through a freshly loaded
// stable. gCarCustomizeManager is a global that outlives the test, which is why TearDown empties
// its cart and ends its control.
class CustomizeDebugScreenTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(mProfile.IsLoaded()); }
    void TearDown() override
    {
        gCarCustomizeManager.EmptyCart();
        gCarCustomizeManager.RelinquishControl();
        Physics::Upgrades::Flush();
    }
    FEPlayerCarDB &Stable() { return FEDatabase->GetUserProfile(0)->PlayersCarStable; }
    // Counts the records in use: a Handle of 0xFF marks a free one, so a borrowed record shows up
    // as the count rising by one.
    int NumCustomizations()
    {
        int n = 0;
        for (const FECustomizationRecord &r : Stable().Customizations)
            n += r.Handle != 0xFF ? 1 : 0;
        return n;
    }
    // A row of 0 stands for no sender and passes a null object, as the button 3 messages do.
    // Otherwise a local FEObject carries the row's hash and lives just as long as the call.
    void Press(DebugCarCustomizeScreen &screen, uint32_t msg, uint32_t row = 0)
    {
        FEObject object;
        object.NameHash = row;
        screen.NotificationMessage(msg, row != 0 ? &object : nullptr, 0, 0);
    }

    testsupport::ProfileDatabase mProfile;
};

TEST_F(CustomizeDebugScreenTest, ButtonThreeStepsTenAndCarsWrap)
{
    ScreenConstructorData sd;
    sd.PackageFilename = "UI_DebugCarCustomize.fng";
    DebugCarCustomizeScreen screen(&sd);
    const int cars = screen.GetNumCars();
    ASSERT_GT(cars, 10);
    EXPECT_EQ(screen.GetCurrentCarIndex(), 0);
    Press(screen, DebugCarCustomizeScreen::kPadLeft, DebugCarCustomizeScreen::kCarRow);
    EXPECT_EQ(screen.GetCurrentCarIndex(), cars - 1) << "back from the first wraps to the last";
    Press(screen, DebugCarCustomizeScreen::kPadRight, DebugCarCustomizeScreen::kCarRow);
    EXPECT_EQ(screen.GetCurrentCarIndex(), 0) << "past the last wraps to the first";
    Press(screen, DebugCarCustomizeScreen::kPadButton3);
    EXPECT_EQ(screen.GetFastScroll(), 10);
    // From index 0 the step of ten lands on 10 without wrapping, because more than ten cars were
    // asserted above.
    Press(screen, DebugCarCustomizeScreen::kPadRight, DebugCarCustomizeScreen::kCarRow);
    EXPECT_EQ(screen.GetCurrentCarIndex(), 10);
    Press(screen, DebugCarCustomizeScreen::kPadButton3Released);
    Press(screen, DebugCarCustomizeScreen::kPadRight, DebugCarCustomizeScreen::kCarRow);
    EXPECT_EQ(screen.GetCurrentCarIndex(), 11);
    EXPECT_EQ(gCarCustomizeManager.GetTuningCar(), screen.GetCurrentCar());
}

TEST_F(CustomizeDebugScreenTest, CarsWithoutARecordBorrowTheScratchOneAndGiveItBack)
{
    const int before = NumCustomizations();
    std::vector<uint32_t> withoutRecord;
    for (const FECarRecord &car : Stable().CarTable)
        if (car.IsValid() && !car.IsCustomized())
            withoutRecord.push_back(car.Handle);
    // If every car already had a record, the closing loop would check nothing and pass.
    ASSERT_FALSE(withoutRecord.empty());
    {
        ScreenConstructorData sd;
        auto screen = std::make_unique<DebugCarCustomizeScreen>(&sd);
        EXPECT_EQ(NumCustomizations(), before + 1) << "the scratch record";
        // Visits each car once: the step right comes after the checks, and the last step wraps
        // back to the first car.
        for (int i = 0; i < screen->GetNumCars(); ++i)
        {
            ASSERT_TRUE(screen->GetCurrentCar()->IsCustomized()) << i;
            EXPECT_TRUE(gCarCustomizeManager.HasControl()) << i;
            Press(*screen, DebugCarCustomizeScreen::kPadRight, DebugCarCustomizeScreen::kCarRow);
        }
    }
    // The inner block has ended, so the screen's destructor has run and the count must be back
    // where it began.
    EXPECT_EQ(NumCustomizations(), before);
    for (uint32_t handle : withoutRecord)
        EXPECT_FALSE(Stable().GetCarRecordByHandle(handle)->IsCustomized()) << handle;
}
} // namespace
