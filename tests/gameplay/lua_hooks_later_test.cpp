/*
 * Checks the hooks for the tutorial and for detaching a racer's camera, and a set of hooks whose
 * target does not exist. The fixture adds a message handler before each test and destroys it
 * afterwards, counting what it hears in a global. The camera test makes its own GRaceStatus, while
 * the last test uses no fixture.
 */
#include "gameplay/lua_hooks.h"

#include "base/message.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gmessages.h"
#include "support/ai_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace lua_hooks_later_test
{
int gMoviesFinished = 0;

void OnMovieFinished(const MNotifyMovieFinished &)
{
    ++gMoviesFinished;
}

class LaterHooksTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        gMoviesFinished = 0;
        mHandler = Vexil::Handler(&OnMovieFinished)._AddToPort(UCrc32("Gameplay"));
    }
    void TearDown() override
    {
        // The handler goes first, so nothing sent while the base fixture shuts down is counted.
        Vexil::Handler::Destroy(mHandler);
        gMoviesFinished = 0;
        GameplayTest::TearDown();
    }

    Vexil::_h_HHANDLER__ *mHandler = nullptr;
};

TEST_F(LaterHooksTest, ATutorialThatIsNotPlayedLetsTheWaitingScriptGoOn)
{
    Game_PlayTutorial();
    EXPECT_EQ(gMoviesFinished, 0) << "posted, not delivered at once";
    EventManager::RunEvents();
    EXPECT_EQ(gMoviesFinished, 1);
}

TEST_F(LaterHooksTest, DetachingTheCameraMarksThatRacerOnly)
{
    // Constructing the status is enough for the hook to find it; it is never passed in.
    auto status = std::make_unique<GRaceStatus>(nullptr);
    aitest::TestCar a, b, stranger;
    GRacerInfo *first = status->AddSimablePlayer(&a);
    GRacerInfo *second = status->AddSimablePlayer(&b);
    // Neither a car without a racer record nor null may mark a racer.
    Game_DetachCameraFromRacer(&stranger);
    Game_DetachCameraFromRacer(nullptr);
    EXPECT_FALSE(first->GetCameraDetached());
    EXPECT_FALSE(second->GetCameraDetached());
    Game_DetachCameraFromRacer(&b);
    EXPECT_FALSE(first->GetCameraDetached());
    EXPECT_TRUE(second->GetCameraDetached());
    status.reset();
    Game_DetachCameraFromRacer(&b); // without a race status: nothing to mark
}

// The hooks that return nothing pass simply by coming back; the others must give false or 0.
TEST(LaterHooks, HooksWithoutTheirTargetGiveTheirDefaults)
{
    // No cop manager, race status, trigger or profile exists here.
    Game_NoNewPursuitsOrCops();
    Game_ResetCopsForRestart();
    Game_PreventPlayerBeingBusted();
    Game_ResetTrigger(nullptr);
    Game_ShowTriggerIcon(nullptr);
    Game_HideTriggerIcon(nullptr);
    Game_WarpToMarkerWhenRoaming(nullptr);
    EXPECT_FALSE(FE_ShowOnlinePostRaceScreen()) << "no online screen is ever shown";
    EXPECT_FALSE(Game_SetTimeOfDay(nullptr));
    EXPECT_EQ(Game_GetPlayerBounty(), 0);
    EXPECT_EQ(Bin_GetNumRacesWon(1), 0);
}
} // namespace lua_hooks_later_test
