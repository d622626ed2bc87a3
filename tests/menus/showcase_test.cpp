// The showcase: a rival's temporary car record is freed with what it owns on leaving, so visits
// never use up the stable; a stable car is left alone; the statics are consumed by one visit.
#include "menus/showcase.h"

#include "data/file_fixture.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "render/stream_pack.h"
#include "support/feng_queue_rig.h"
#include "support/profile_fixture.h"
#include "ui/fe_screen_hashes.h"
#include "ui/menu_screen.h"

#include <gtest/gtest.h>

namespace showcase_test
{
using namespace testsupport;

// Opens the screen on real car records of the profile's stable, so that what a visit frees or
// keeps can be read from the stable afterwards.
class ShowcaseTest : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitStreamingPacks();
        ASSERT_TRUE(mDatabase.IsLoaded());
        mFE.feng.QueuePackagePush("Showcase.fng", 0, 0xFF, false);
        mFE.Service();
    }
    void TearDown() override
    {
        mFE.Clear();
        // These statics outlive the screen and the test, so they are put back by hand.
        Showcase::BlackListNumber = 0;
        Showcase::FromArgs = 0;
        Showcase::FromPackage = "";
        FileLayerTest::TearDown();
    }
    FEPlayerCarDB &Stable() { return mDatabase.Db().GetUserProfile(0)->PlayersCarStable; }
    // A handle of 0xFF marks a customization record as unused. Comparing this count before and
    // after shows whether a visit kept a record.
    int FreeCustomizations()
    {
        int n = 0;
        for (const FECustomizationRecord &record : Stable().Customizations)
            n += record.Handle == 0xFF;
        return n;
    }
    // One visit: opened on the car, left with pad back.
    void Visit(FECarRecord *car)
    {
        // The car travels as the screen's integer argument. The screen is a local, so it is
        // destroyed when the visit returns, but the package switch it asked for waits until the
        // queue is serviced.
        ScreenConstructorData data{"Showcase.fng", mFE.feng.FindPackage("Showcase.fng"), reinterpret_cast<intptr_t>(car)};
        Showcase screen(&data);
        EXPECT_EQ(screen.GetCar(), car);
        screen.NotificationMessage(FE_MSG_PAD_BACK, nullptr, 0, 0);
    }

    ProfileDatabase mDatabase;
    FEngQueueRig mFE;
};

TEST_F(ShowcaseTest, AHundredRivalVisitsLeaveTheStableAsItWas)
{
    // The count is taken before the first car is made, so equality at the end means that every
    // visit gave back what its car had taken.
    const int free = FreeCustomizations();
    for (int i = 0; i < 100; ++i)
    {
        FECarRecord *car = Stable().CreateNewPresetCar("BL2");
        ASSERT_NE(car, nullptr) << "visit " << i;
        Showcase::BlackListNumber = 2;
        Showcase::FromPackage = "Opener.fng";
        Showcase::FromArgs = 7;
        Visit(car);
        EXPECT_FALSE(car->IsValid());
        EXPECT_EQ(Showcase::BlackListNumber, 0);
        EXPECT_EQ(Showcase::FromArgs, 0);
        EXPECT_STREQ(Showcase::FromPackage, "Opener.fng") << "the return package is kept";
    }
    EXPECT_EQ(FreeCustomizations(), free);
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "Opener.fng");
}

TEST_F(ShowcaseTest, AStableCarIsLeftAlone)
{
    FECarRecord *car = Stable().CreateNewPresetCar("BL3");
    ASSERT_NE(car, nullptr);
    const unsigned int handle = car->Handle;
    const int free = FreeCustomizations();
    // The car is made the same way as in the test above; a number of 0 instead of a rival's is
    // what makes the screen keep it. The free count is taken after its creation, so the car's own
    // record is already included.
    Showcase::BlackListNumber = 0;
    Visit(car);
    EXPECT_EQ(car->Handle, handle);
    EXPECT_EQ(FreeCustomizations(), free);
}
} // namespace showcase_test
