/*
 * Checks which package the post-race hooks put on a front-end queue, and what they store in
 * PhotoFinishScreen. The outcome depends on whether a GRaceStatus exists and on its play mode, so
 * each test sets these up before calling the hooks.
 */
#include "gameplay/lua_hooks.h"

#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "hud/photo_finish_screen.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PostRaceHooksTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // These statics outlive a test, so they are reset on both sides of it.
        PhotoFinishScreen::mActive = 0;
    }
    void TearDown() override
    {
        EventManager::RunEvents();
        PhotoFinishScreen::mActive = 0;
        PhotoFinishScreen::mSpeedtrapSpeed = 0.0f;
        PhotoFinishScreen::mSpeedtrapBounty = 0;
        GameplayTest::TearDown();
    }
    std::string Top() { return mFE.Top(); }
    testsupport::FEngQueueRig mFE;
};

TEST_F(PostRaceHooksTest, ALostRaceShowsTheResultsAndAWonOneThePhotoFinish)
{
    auto status = std::make_unique<GRaceStatus>(nullptr);
    status->mPlayMode = GRaceStatus::kPlayMode_Racing;
    FE_ShowLosingPostRaceScreen();
    EXPECT_EQ(Top(), "PostRace_Results.fng");
    EXPECT_EQ(PhotoFinishScreen::mActive, 0);
    FE_ShowWinningPostRaceScreen();
    EXPECT_EQ(Top(), "InGamePhotoMaster.fng");
    EXPECT_EQ(mFE.Arg(1), 0);
    EXPECT_EQ(PhotoFinishScreen::mActive, 1);

    status->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    FE_ShowWinningPostRaceScreen();
    FE_ShowLosingPostRaceScreen();
    // Still the two packages from the racing half: while roaming, neither hook adds one.
    EXPECT_EQ(mFE.NumPackages(), 2);
}

TEST_F(PostRaceHooksTest, NoRaceStatusShowsNothingAndTheSpeedTrapScreenTakesMetresPerSecond)
{
    FE_ShowPostRaceScreen(true);
    Game_EnterPostRaceFlow();
    // No GRaceStatus was made in this test, so both calls above leave the queue empty.
    EXPECT_EQ(mFE.NumPackages(), 0);
    EXPECT_FALSE(FE_ShowOnlinePostRaceScreen());
    FE_ShowSpeedTrapScreen(100.0f, 250);
    EXPECT_EQ(Top(), "InGamePhotoMaster.fng");
    EXPECT_EQ(mFE.Arg(0), 2);
    EXPECT_EQ(PhotoFinishScreen::mActive, 1);
    // The speed goes in as km/h and is stored as metres per second: 100 / 3.6 = 27.778.
    EXPECT_FLOAT_EQ(PhotoFinishScreen::mSpeedtrapSpeed, 27.778f);
    EXPECT_EQ(PhotoFinishScreen::mSpeedtrapBounty, 250);
}
} // namespace
