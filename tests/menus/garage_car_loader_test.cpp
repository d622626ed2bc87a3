// The garage's car loader over the real car loader: one pending load, the shown car kept until
// its successor is complete, the alternating composite-skin names.
#include "menus/garage_car_loader.h"
#include "menus/loading_tips_entry.h"
#include "support/car_loader_fixture.h"
#include "support/own_process.h"

#include "base/string_hash.h"

namespace garage_car_loader_test
{
using testsupport::CarLoaderTest;

// A process of its own: the loader takes a 6-MB block of the region, which other suites'
// long-lived allocations, made at whatever point of a shuffled order, can split.
class GarageCarLoaderOwnProcessTest : public CarLoaderTest
{
  protected:
    void SetUp() override
    {
        SKIP_IN_A_SHARED_PROCESS();
        CarLoaderTest::SetUp();
        TheCarLoader.SetLoadingMode(CarLoader::MODE_FRONT_END, 0);
        InitGarageCarLoaders();
        GetGarageCarLoader()->UseFirstDummyTexturesForNextLoad = true;
    }
    void TearDown() override
    {
        if (testsupport::SharedProcess())
            return;
        CleanUpGarageCarLoaders();
        CarLoaderTest::TearDown();
    }
    // Services the car loader until the garage's pending load has finished, then runs the
    // front end's per-frame update.
    bool Finish()
    {
        for (int i = 0; i < 2000 && loader.IsLoading() && !TheCarLoader.IsLoaded(loader.GetLoadingCar()); ++i)
            Service();
        UpdateGarageCarLoaders();
        return !loader.IsLoading();
    }
    GarageCarLoader &loader = *GetGarageCarLoader();
};

TEST_F(GarageCarLoaderOwnProcessTest, TwoRidesInOneFrameLoadOnlyTheSecond)
{
    RideInfo first = Ride(CARTYPE_RACER00);
    RideInfo second = Ride(CARTYPE_RACER02);
    loader.LoadRideInfo(&first);
    const int firstHandle = loader.GetLoadingCar();
    loader.LoadRideInfo(&second);
    EXPECT_EQ(TheCarLoader.FindLoadedRideInfo(firstHandle), nullptr) << "the first load is released";
    ASSERT_TRUE(Finish());
    ASSERT_NE(loader.GetCurrentRideInfo(), nullptr);
    EXPECT_EQ(loader.GetCurrentRideInfo()->Type, CARTYPE_RACER02);
    EXPECT_TRUE(loader.HasNewCar());
    EXPECT_EQ(ReadsOf("CARS\\RACER00\\GEOMETRY.BIN"), 0);
    loader.Switch();
    EXPECT_FALSE(loader.HasNewCar());
}

TEST_F(GarageCarLoaderOwnProcessTest, TheShownCarStaysUntilItsSuccessorHasLoadedAndTheSkinNamesAlternate)
{
    EXPECT_EQ(loader.GetCurrentRideInfo(), nullptr);
    RideInfo first = CompositeRide(CARTYPE_RACER00);
    loader.LoadRideInfo(&first);
    EXPECT_EQ(first.GetCompositeWheelNameHash(), bStringHash("DUMMY_WHEEL1"));
    ASSERT_TRUE(Finish());
    const int shown = loader.GetCurrentCar();
    ASSERT_TRUE(TheCarLoader.IsLoaded(shown));

    RideInfo second = CompositeRide(CARTYPE_RACER02);
    loader.LoadRideInfo(&second);
    EXPECT_EQ(second.GetCompositeWheelNameHash(), bStringHash("DUMMY_WHEEL2"));
    UpdateGarageCarLoaders();
    EXPECT_EQ(loader.GetCurrentCar(), shown) << "not loaded yet: the old car is still drawn";
    EXPECT_EQ(loader.GetCurrentRideInfo()->Type, CARTYPE_RACER00);
    EXPECT_TRUE(TheCarLoader.IsLoaded(shown));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(loader.GetCurrentRideInfo()->Type, CARTYPE_RACER02);
    EXPECT_FALSE(TheCarLoader.IsLoaded(shown)) << "released once replaced";

    RideInfo third = CompositeRide(CARTYPE_RACER00);
    loader.LoadRideInfo(&third);
    EXPECT_EQ(third.GetCompositeWheelNameHash(), bStringHash("DUMMY_WHEEL1"));
    loader.CancelCarLoad();
    EXPECT_FALSE(loader.IsLoading());
    UpdateGarageCarLoaders();
    EXPECT_EQ(loader.GetCurrentRideInfo()->Type, CARTYPE_RACER02) << "a cancelled load never replaces the car";
}
} // namespace garage_car_loader_test
