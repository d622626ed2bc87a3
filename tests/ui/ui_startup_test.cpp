/*
 * Sets the program-wide settings and the game flow's state, starts a race through RaceStarter, and
 * reads back what arrived. The settings go into TheRaceParameters and, when there is a front-end
 * database, into its first profile's player settings. The start then leaves a queued step in
 * TheGameFlowManager, which depends on the state it was called from. The tests compare that step
 * by name and never run it. All of this state is shared, so the fixture copies it beforehand and
 * writes it back after each test.
 */
#include "ui/ui_startup.h"

#include "camera/camera_anchor.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/player_settings.h"
#include "track/loading_track_entry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The game flow, the development items and the race parameters are program-wide: each test puts
// them back.
class SkipFERaceStart : public ::testing::Test
{
  protected:
    // The game flow and the race parameters are kept as whole copies. Every test begins without a
    // front-end database, and one that needs it points FEDatabase at its own.
    void SetUp() override
    {
        mFlow = TheGameFlowManager;
        mParameters = TheRaceParameters;
        mDatabase = FEDatabase;
        FEDatabase = nullptr;
    }
    void TearDown() override
    {
        TheGameFlowManager = mFlow;
        // Writes each value back through the address stored beside it.
        for (Item &item : mItems)
            *item.item = item.value;
        SkipFETrafficOncoming = mOncoming;
        TheRaceParameters = mParameters;
        // The database a test made is a local of its body and is gone by now, so the pointer must
        // not be left on it.
        FEDatabase = mDatabase;
    }
    struct Item
    {
        int *item;
        int value;
    };
    // Filled when the fixture is constructed, before SetUp and the test body, so these are the
    // values from before the test. A new integer setting needs a row here and a larger size; a
    // size beyond the rows would leave null addresses for TearDown to write through.
    Item mItems[17] = {{&SkipFETrackNumber, SkipFETrackNumber},
                       {&SkipFETrackDirection, SkipFETrackDirection},
                       {&SkipFERaceType, SkipFERaceType},
                       {&SkipFEPoint2Point, SkipFEPoint2Point},
                       {&SkipFENumLaps, SkipFENumLaps},
                       {&SkipFENumPlayerCars, SkipFENumPlayerCars},
                       {&SkipFENumAICars, SkipFENumAICars},
                       {&SkipFEMaxCops, SkipFEMaxCops},
                       {&SkipFEDamageEnabled, SkipFEDamageEnabled},
                       {&SkipFEDifficulty, SkipFEDifficulty},
                       {&SkipFEControllerConfig1, SkipFEControllerConfig1},
                       {&SkipFEControllerConfig2, SkipFEControllerConfig2},
                       {&SkipFEPovType1, SkipFEPovType1},
                       {&OnlineEnabled, OnlineEnabled},
                       {&SkipFE, SkipFE},
                       {&SkipMovies, SkipMovies},
                       {&IsSoundEnabled, IsSoundEnabled}};
    // Kept apart from the table, which holds addresses of integers only.
    float mOncoming = SkipFETrafficOncoming;
    GameFlowManager mFlow;
    RaceParameters mParameters;
    cFrontendDatabase *mDatabase = nullptr;
};

TEST_F(SkipFERaceStart, DefaultSettingsFillTheRaceAsTheTableSays)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
    // Leftovers of an earlier race, which the start must replace: 5 becomes 0 and true becomes
    // false.
    TheRaceParameters.NumAICars = 5;
    TheRaceParameters.bOnlineRace = true;
    RaceStarter::StartSkipFERace();
    const RaceParameters &race = TheRaceParameters;
    EXPECT_FALSE(race.bOnlineRace);
    // No setting is changed in this test, so the values from here on are the settings' own
    // defaults.
    EXPECT_EQ(race.TrackNumber, 2000);
    EXPECT_EQ(race.TrackDirection, eDIRECTION_FORWARD);
    EXPECT_EQ(race.TrafficOncoming, 0.5f);
    EXPECT_EQ(race.RaceType, 0);
    EXPECT_EQ(race.Point2Point, 0);
    EXPECT_EQ(race.NumLapsInRace, 2);
    EXPECT_EQ(race.NumPlayerCars, 1);
    EXPECT_EQ(race.NumAICars, 0);
    EXPECT_EQ(race.nMaxCops, 0);
    EXPECT_TRUE(race.DamageEnabled);
    EXPECT_EQ(race.CopStrength, eOPPONENTSTRENGTH_MEDIUM);
    EXPECT_EQ(race.OpponentStrength, eOPPONENTSTRENGTH_MEDIUM);
    // The players line up after the AI cars, at NumAICars + 1 and + 2: with none that is 1 and 2,
    // and with three it is 4 and 5.
    EXPECT_EQ(race.PlayerStartPosition[0], 1) << "player 1 behind the AI cars";
    EXPECT_EQ(race.PlayerStartPosition[1], 2);
    EXPECT_EQ(race.PlayerJoyports[0], -1) << "no front-end database: no ports";
    EXPECT_EQ(race.BoostScale[0], 1.0f);
    EXPECT_EQ(race.BoostScale[1], 1.0f);
    EXPECT_EQ(race.NumDriverInfo, 0);
}

TEST_F(SkipFERaceStart, EverySettingReachesItsParameterAndTheFirstProfile)
{
    cFrontendDatabase database;
    FEDatabase = &database;
    // The ports are crossed over, so a start that merely numbered the players would be noticed.
    database.PlayerJoyports[0] = 1;
    database.PlayerJoyports[1] = 0;
    PlayerSettings *players = database.GetUserProfile(0)->TheOptionsSettings.ThePlayerSettings;
    // Set beforehand so that the -1 given below for the second player has something to preserve.
    players[1].Config = 4;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE);
    OnlineEnabled = 1;
    SkipFETrackDirection = 1;
    // These values differ from the defaults checked in the test above, so a setting that is
    // ignored or mixed up with another shows.
    SkipFETrafficOncoming = 0.25f;
    SkipFERaceType = 3;
    SkipFEPoint2Point = 1;
    SkipFENumLaps = 5;
    SkipFENumPlayerCars = 2;
    SkipFENumAICars = 3;
    SkipFEMaxCops = 4;
    SkipFEDamageEnabled = 0;
    SkipFEDifficulty = 2;
    SkipFEControllerConfig1 = 3;
    SkipFEControllerConfig2 = -1;
    SkipFEPovType1 = POV_HOOD;
    RaceStarter::StartSkipFERace();
    const RaceParameters &race = TheRaceParameters;
    EXPECT_TRUE(race.bOnlineRace);
    EXPECT_EQ(race.TrackDirection, eDIRECTION_BACKWARD);
    EXPECT_EQ(race.TrafficOncoming, 0.25f);
    EXPECT_EQ(race.RaceType, 3);
    EXPECT_EQ(race.Point2Point, 1);
    EXPECT_EQ(race.NumLapsInRace, 5);
    EXPECT_EQ(race.NumPlayerCars, 2);
    EXPECT_EQ(race.NumAICars, 3);
    EXPECT_EQ(race.nMaxCops, 4);
    EXPECT_FALSE(race.DamageEnabled);
    // One difficulty setting drives both strengths: 2 gives high for the police and for the
    // opponents.
    EXPECT_EQ(race.CopStrength, eOPPONENTSTRENGTH_HIGH);
    EXPECT_EQ(race.OpponentStrength, eOPPONENTSTRENGTH_HIGH);
    EXPECT_EQ(race.PlayerStartPosition[0], 4);
    EXPECT_EQ(race.PlayerStartPosition[1], 5);
    EXPECT_EQ(race.PlayerJoyports[0], 1);
    EXPECT_EQ(race.PlayerJoyports[1], 0);
    EXPECT_EQ(players[0].Config, 3);
    EXPECT_EQ(players[1].Config, 4) << "-1 keeps the profile's configuration";
    // The single view setting reaches both players, translated from the POV value to the profile's
    // camera value.
    EXPECT_EQ(players[0].CurCam, PSC_HOOD);
    EXPECT_EQ(players[1].CurCam, PSC_HOOD);

    // One player car takes one port.
    SkipFENumPlayerCars = 1;
    RaceStarter::StartSkipFERace();
    EXPECT_EQ(TheRaceParameters.PlayerJoyports[0], 1);
    EXPECT_EQ(TheRaceParameters.PlayerJoyports[1], -1);
}

TEST_F(SkipFERaceStart, FreeRoamAndTheRaceScreensLeaveByTheirOwnRoutes)
{
    struct Case
    {
        void (*start)();
        GameFlowState from;
        const char *next;
    } cases[] = {{RaceStarter::StartCareerFreeRoam, GAMEFLOW_STATE_RACING, "LoadingRegion"},
                 {RaceStarter::StartCareerFreeRoam, GAMEFLOW_STATE_IN_FRONTEND, "UnloadingFrontEnd"},
                 {RaceStarter::StartRace, GAMEFLOW_STATE_IN_FRONTEND, "UnloadingFrontEnd"}};
    for (const Case &c : cases)
    {
        TheGameFlowManager.SetState(c.from);
        // Cleared on every pass, so that a step found afterwards was queued by this start and not
        // by the case before.
        TheGameFlowManager.pSingleFunction = nullptr;
        c.start();
        // Fatal, because the name means something only once a step is queued.
        ASSERT_NE(TheGameFlowManager.pSingleFunction, nullptr) << c.next;
        EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, c.next);
    }
    // Spoils the parameters to show that StartRace begins from fresh ones: track 4001 goes back to
    // 2000 and the online flag is dropped.
    TheRaceParameters.TrackNumber = 4001;
    TheRaceParameters.bOnlineRace = true;
    TheRaceParameters.NumAICars = 1;
    RaceStarter::StartRace();
    EXPECT_EQ(TheRaceParameters.TrackNumber, 2000);
    EXPECT_FALSE(TheRaceParameters.bOnlineRace);
    // Compared with a newly constructed object, so the check follows the defaults if they change.
    EXPECT_EQ(TheRaceParameters.NumAICars, RaceParameters().NumAICars) << "the defaults";
}

TEST_F(SkipFERaceStart, LoadsTheChosenTrackStraightAwayOrThroughTheFrontEndsUnload)
{
    // With no state set the track can load at once, while the front end has to be unloaded first.
    struct Case
    {
        GameFlowState from;
        const char *next; // the game flow's queued step
    } cases[] = {{GAMEFLOW_STATE_NONE, "LoadingRegion"}, {GAMEFLOW_STATE_IN_FRONTEND, "UnloadingFrontEnd"}};
    for (const Case &c : cases)
    {
        TheGameFlowManager.SetState(c.from);
        TheGameFlowManager.pSingleFunction = nullptr;
        // Zeroed on every pass, so the 4001 read below comes from this start.
        TheRaceParameters.TrackNumber = 0;
        SkipFETrackNumber = 4001;
        RaceStarter::StartSkipFERace();
        EXPECT_EQ(TheRaceParameters.TrackNumber, 4001) << c.next;
        ASSERT_NE(TheGameFlowManager.pSingleFunction, nullptr) << c.next;
        EXPECT_STREQ(TheGameFlowManager.pSingleFunctionName, c.next);
    }
}
} // namespace
