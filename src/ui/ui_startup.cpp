/*
 * Fills the global race parameters and then hands over to TheGameFlowManager, which unloads the
 * front end or loads the track. The parameters have to be complete before that call, so it comes
 * last in each function. StartSkipFERace ends in StartCareerFreeRoam, which chooses between the
 * two routes.
 */
#include "ui/ui_startup.h"

#include "input/io_module.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/player_settings.h"
#include "track/loading_track_entry.h"

namespace
{
// The pads here take their configuration from the profile as they are read; nothing is handed
// to them at the start of a race.
void SetControllerConfig(int, JoystickPort) {}
} // namespace

void RaceStarter::StartRace()
{
    // Comes first so that the fields set below replace the defaults rather than being reset by
    // them.
    TheRaceParameters.InitWithDefaults();
    TheRaceParameters.bOnlineRace = false;
    TheRaceParameters.TrackNumber = RaceParameters::kDefaultTrackNumber;
    if (FEDatabase)
        for (int player = 0; player < RaceParameters::kNumPlayers; ++player)
            SetControllerConfig(FEDatabase->GetUserProfile(0)->TheOptionsSettings.ThePlayerSettings[player].Config,
                                static_cast<JoystickPort>(FEDatabase->GetPlayersJoystickPort(player)));
    TheGameFlowManager.UnloadFrontend();
}

// Leaves the race parameters as they are, which lets StartSkipFERace use it as its last step.
void RaceStarter::StartCareerFreeRoam()
{
    if (TheGameFlowManager.IsInFrontend())
        TheGameFlowManager.UnloadFrontend();
    else
        TheGameFlowManager.LoadTrack();
}

void RaceStarter::StartSkipFERace()
{
    RaceParameters &race = TheRaceParameters;
    race.InitWithDefaults();
    race.bOnlineRace = OnlineEnabled != 0;
    race.TrackNumber = SkipFETrackNumber;
    race.TrackDirection = static_cast<eTrackDirection>(SkipFETrackDirection);
    race.TrafficOncoming = SkipFETrafficOncoming;
    race.RaceType = static_cast<RaceTypes>(SkipFERaceType);
    race.Point2Point = SkipFEPoint2Point;
    race.NumLapsInRace = SkipFENumLaps;
    race.NumPlayerCars = SkipFENumPlayerCars;
    // Also decides the players' places below: with 3 AI cars, player 0 gets position 4 and player
    // 1 gets 5.
    race.NumAICars = SkipFENumAICars;
    race.nMaxCops = SkipFEMaxCops;
    race.DamageEnabled = SkipFEDamageEnabled != 0;
    // One difficulty item sets both the cops and the opponents.
    race.CopStrength = static_cast<eOpponentStrength>(SkipFEDifficulty);
    race.OpponentStrength = static_cast<eOpponentStrength>(SkipFEDifficulty);
    // The players start behind the AI cars.
    for (int player = 0; player < RaceParameters::kNumPlayers; ++player)
        race.PlayerStartPosition[player] = static_cast<unsigned char>(race.NumAICars + player + 1);
    // Only players who have a car get a port here: with NumPlayerCars at 1, entry 0 alone is
    // written. The kNumPlayers bound holds the index in range when the item asks for more cars.
    if (FEDatabase)
        for (int player = 0; player < RaceParameters::kNumPlayers && player < race.NumPlayerCars; ++player)
            race.PlayerJoyports[player] = FEDatabase->GetPlayersJoystickPort(player);
    race.BoostScale[0] = race.BoostScale[1] = 1.0f;
    race.NumDriverInfo = 0;
    // The profile's settings wait for the front-end database.
    if (FEDatabase)
    {
        // Points into the profile itself, so the values written below stay in it after this race.
        // Both players' settings come from profile 0.
        PlayerSettings *settings = FEDatabase->GetUserProfile(0)->TheOptionsSettings.ThePlayerSettings;
        // -1 means the item is not set, and the profile keeps its own pad configuration.
        if (SkipFEControllerConfig1 != -1)
            settings[0].Config = SkipFEControllerConfig1;
        if (SkipFEControllerConfig2 != -1)
            settings[1].Config = SkipFEControllerConfig2;
        // One item gives the camera for both players.
        settings[0].CurCam = settings[1].CurCam = GetPlayerCameraFromPOVType(SkipFEPovType1);
    }
    StartCareerFreeRoam();
}
