// The fade screen: whether the black is up, and the controller errors it holds back.
#include "hud/fade_screen.h"

#include "ui/fe_manager.h"
#include "ui/fe_package_manager.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"
#include "support/loading_disc_writer.h"

#include <gtest/gtest.h>

namespace
{
// Drives the fade screen in two ways: by scripts set on its package's black, and by messages sent
// straight to its screen object. The base fixture's rig makes a screen for a pushed package, which
// is enough to test the on/off answer and the message handling. The derived fixture pushes a
// written package instead and steps the engine by ticks, so that the black's alpha can be followed
// through a fade. Both meet in the controller error flag of the shared FEManager, which a message
// sets or clears.
class FadeScreenTest : public testing::Test
{
  protected:
    void SetUp() override { fe.rig.makeScreens = true; }
    void TearDown() override
    {
        fe.Clear();
        fe.rig.makeScreens = false;
        // The flag sits in the FEManager singleton and outlives the fixture, so it is reset here
        // or it would carry over into the next test.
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
    // No update runs between the two calls, so the black is still appearing when its package goes;
    // the answer has to turn false because the package is gone.
    fe.ShowFadeScreen();
    fe.HideFadeScreen();
    EXPECT_FALSE(FadeScreen::IsFadeScreenOn()) << "unloaded while it appeared";
}

TEST_F(FadeScreenTest, ItsMessagesHoldControllerErrorsBackAndLetThemThrough)
{
    fe.feng.PushNoControlPackage(FadeScreen::kPackage, FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    MenuScreen *screen = FEngFindScreen(FadeScreen::kPackage);
    // An assert and not an expect, because the screen is dereferenced below; the cast also proves
    // that the push made a FadeScreen and not some other screen.
    ASSERT_NE(dynamic_cast<FadeScreen *>(screen), nullptr);
    FEManager::Get()->bSuppressControllerError = false;
    screen->NotificationMessage(FadeScreen::kSuppressControllerError, nullptr, 0, 0);
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError);
    // Sent while the flag is true, so a handler that cleared it for an unknown message would be
    // caught.
    screen->NotificationMessage(0x12345678, nullptr, 0, 0);
    EXPECT_TRUE(FEManager::Get()->bSuppressControllerError) << "other messages change nothing";
    screen->NotificationMessage(FadeScreen::kAllowControllerError, nullptr, 0, 0);
    EXPECT_FALSE(FEManager::Get()->bSuppressControllerError);
}

// The disc's package: its black over the screen as the fade events drive it.
class FadeScreenPackageTest : public FadeScreenTest
{
  protected:
    using L = testsupport::FadeScreenLayout;
    void SetUp() override
    {
        FadeScreenTest::SetUp();
        fe.rig.packageMaker = [](const std::string &name)
        {
            // Only the fade package gets the written layout; a package of another name falls back
            // to a plain screen package.
            return name == L::kPackage ? testsupport::FadeScreenPackage().Write()
                                       : testsupport::ScreenPackage(name).Write();
        };
        fe.feng.PushNoControlPackage(FadeScreen::kPackage, FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
        Advance(0);
    }
    // One engine update; what its packages tell the game reaches their screens, as in the game.
    void Advance(long ticks)
    {
        // The rig keeps its notifications from earlier updates, so the count taken before the
        // update marks where the new ones begin and none is forwarded twice.
        const size_t told = fe.rig.notifications.size();
        fe.feng.mFEng->Update(ticks, 0);
        for (size_t i = told; i < fe.rig.notifications.size(); ++i)
        {
            const testsupport::FERig::Recorded &n = fe.rig.notifications[i];
            FEPackageManager::NotificationMessage(n.msgID, n.from, n.controlMask, reinterpret_cast<uintptr_t>(n.package));
        }
    }
    void Set(uint32_t script) { FEngSetScript(FadeScreen::kPackage, L::kBlack, script, true); }
    int Alpha()
    {
        FEObject *black = FEngFindObject(FadeScreen::kPackage, L::kBlack);
        // -1 is no possible alpha, so a missing object can't be mistaken for a clear black, which
        // reads 0.
        return black != nullptr ? FEngGetObjectColor(black).a : -1;
    }
};

TEST_F(FadeScreenPackageTest, TheBlackComesUpAtOnceAndEachFadeOutTakesItAwayInItsTime)
{
    ASSERT_EQ(FadeScreen::kPackage, std::string(L::kPackage));
    EXPECT_EQ(Alpha(), 0) << "pushed clear";
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Set(L::kAppear);
        Advance(1);
        EXPECT_EQ(Alpha(), 255);
        Advance(5000);
        EXPECT_EQ(Alpha(), 255) << "the black holds";
        EXPECT_TRUE(FadeScreen::IsFadeScreenOn());

        // Set by hand, so that the false after the fade shows that the fade's end cleared it.
        FEManager::Get()->bSuppressControllerError = true;
        Set(L::kFadeOuts[i]);
        const long ticks = static_cast<long>(L::kFadeOutTicks[i]);
        Advance(ticks / 4);
        // A quarter of the way leaves 255 * 3/4 = 191, and half leaves 128; the tolerance of 3
        // absorbs rounding.
        EXPECT_NEAR(Alpha(), 191, 3);
        Advance(ticks / 4);
        EXPECT_NEAR(Alpha(), 128, 3);
        EXPECT_FALSE(FadeScreen::IsFadeScreenOn());
        EXPECT_TRUE(FEManager::Get()->bSuppressControllerError) << "still fading";
        // Stops two ticks short of the end when the length divides by four: for 400 ticks, 100 +
        // 100 + 198 = 398.
        Advance(ticks / 2 - 2);
        EXPECT_GT(Alpha(), 0);
        Advance(2);
        Advance(0);
        EXPECT_EQ(Alpha(), 0);
        EXPECT_FALSE(FEManager::Get()->bSuppressControllerError) << "the fade's end lets the errors through";
        Advance(5000);
        EXPECT_EQ(Alpha(), 0);
    }
}

TEST_F(FadeScreenPackageTest, TheLoadingBarFadeLeavesTheScreenClearAndHideClearsAtOnce)
{
    Set(L::kAppearLoadingBar);
    Advance(100);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(FadeScreen::IsFadeScreenOn());
    Set(L::kAppear);
    Advance(1);
    FEManager::Get()->bSuppressControllerError = true;
    Set(L::kHide);
    Advance(1);
    Advance(0);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(FEManager::Get()->bSuppressControllerError);
}
} // namespace
