// The screens whose code the race borrows as memory: the front end's unloading closes them, so
// none is left to run while a race is on (here their code stays resident all the same).
#include "ui/fe_screen_fixture.h"

#include "data/resource_file.h"
#include "main/event_queue.h"
#include "menus/garage_main_screen.h"
#include "ui/fe_manager.h"
#include "ui/fe_package_manager.h"

namespace code_overlay_screens_test
{
using namespace fe_screen_fixture;

class OverlayScreens : public ScreenTest
{
  protected:
    // The garage's first tick asks for its backdrop with a fade event.
    void SetUp() override
    {
        EventManager::Init();
        mLastBefore = ResourceFileList.IsEmpty() ? nullptr : ResourceFileList.GetTail();
    }
    void TearDown() override
    {
        mFE.Clear();
        EventManager::Reset();
        // The files the garage's start asked for go with the case.
        if (!ResourceFileList.IsEmpty() && ResourceFileList.GetTail() != mLastBefore)
        {
            WaitForResourceLoadingComplete();
            while (!ResourceFileList.IsEmpty() && ResourceFileList.GetTail() != mLastBefore)
                UnloadResourceFile(ResourceFileList.GetTail());
        }
    }
    ResourceFile *mLastBefore = nullptr;
};

TEST_F(OverlayScreens, NoneIsLeftOnceTheFrontEndUnloads)
{
    mFE.rig.makeScreens = true;
    const char *const overlay[] = {"GarageMain.fng", "ChallengeSeries.fng", "Showcase.fng"};
    for (const char *name : overlay)
        mFE.feng.QueuePackagePush(name, 0, 0xFF, false);
    mFE.Service();
    for (const char *name : overlay)
        EXPECT_NE(FEPackageManager::FindScreen(name), nullptr) << name;
    EXPECT_NE(GarageMainScreen::GetInstance(), nullptr);
    FEManager::Get()->StopFE();
    for (const char *name : overlay)
        EXPECT_EQ(FEPackageManager::FindScreen(name), nullptr) << name;
    EXPECT_EQ(GarageMainScreen::GetInstance(), nullptr);
}
} // namespace code_overlay_screens_test
