// The fade screen: whether the black is up, and the controller errors it holds back.
#include "hud/fade_screen.h"

#include "ui/fe_manager.h"
#include "ui/fe_package_manager.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

namespace
{
class FadeScreenTest : public testing::Test
{
  protected:
    void SetUp() override { fe.rig.makeScreens = true; }
    void TearDown() override
    {
        fe.Clear();
        fe.rig.makeScreens = false;
        FEManager::Get()->bSuppressControllerError = false;
    }
    testsupport::FEngQueueRig fe;
};

TEST_F(FadeScreenTest, TheFadeIsOnOnlyWhileTheBlackAppears)
{
    EXPECT_FALSE(FadeScreen::IsFadeScreenOn()) << "the package is not loaded";
    fe.feng.PushNoControlPackage(FadeScreen::kPackage, FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    EXPECT_FALSE(FadeScreen::IsFadeScreenOn()) << "loaded, the black not shown";
    FEngSetScript(FadeScreen::kPackage, FadeScreen::kBlack, FadeScreen::kAppear, true);
    EXPECT_TRUE(FadeScreen::IsFadeScreenOn());
    FEngSetScript(FadeScreen::kPackage, FadeScreen::kBlack, testsupport::kScreenBlackScripts[2], true);
    EXPECT_FALSE(FadeScreen::IsFadeScreenOn()) << "the black hidden";
    fe.ShowFadeScreen();
    fe.HideFadeScreen();
    EXPECT_FALSE(FadeScreen::IsFadeScreenOn()) << "unloaded while it appeared";
}

TEST_F(FadeScreenTest, ItsMessagesHoldControllerErrorsBackAndLetThemThrough)
{
    fe.feng.PushNoControlPackage(FadeScreen::kPackage, FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    MenuScreen *screen = FEngFindScreen(FadeScreen::kPackage);
    ASSERT_NE(dynamic_cast<FadeScreen *>(screen), nullptr);
    FEManager::Get()->bSuppressControllerError = false;
    screen->NotificationMessage(FadeScreen::kSuppressControllerError, nullptr, 0, 0);
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError);
    screen->NotificationMessage(0x12345678, nullptr, 0, 0);
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError) << "other messages change nothing";
    screen->NotificationMessage(FadeScreen::kAllowControllerError, nullptr, 0, 0);
    EXPECT_FALSE(FEManager::Get()->bSuppressControllerError);
}
} // namespace
