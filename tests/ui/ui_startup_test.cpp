#include "ui/ui_startup.h"

#include "main/config_item.h"
#include "main/game_flow.h"
#include "track/loading_track_entry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The game flow and the track choice are program-wide: each test puts them back.
class SkipFERaceStart : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mFlow = TheGameFlowManager;
        mTrack = SkipFETrackNumber;
        mParameters = TheRaceParameters;
    }
    void TearDown() override
    {
        TheGameFlowManager = mFlow;
        SkipFETrackNumber = mTrack;
        TheRaceParameters = mParameters;
    }
    GameFlowManager mFlow;
    int mTrack = 0;
    RaceParameters mParameters;
};

TEST_F(SkipFERaceStart, LoadsTheChosenTrackStraightAwayOrThroughTheFrontEndsUnload)
{
    struct Case
    {
        GameFlowState from;
        const char *next; // the game flow's queued step
    } cases[] = {{GAMEFLOW_STATE_NONE, "LoadingRegion"}, {GAMEFLOW_STATE_IN_FRONTEND, "UnloadingFrontEnd"}};
    for (const Case &c : cases)
    {
        TheGameFlowManager.SetState(c.from);
        TheGameFlowManager.pSingleFunction = nullptr;
        TheRaceParameters.TrackNumber = 0;
        SkipFETrackNumber = 4001;
        RaceStarter::StartSkipFERace();
        EXPECT_EQ(TheRaceParameters.TrackNumber, 4001) << c.next;
        ASSERT_NE(TheGameFlowManager.pSingleFunction, nullptr) << c.next;
        EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, c.next);
    }
}
} // namespace
