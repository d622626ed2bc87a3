#include "ui/ui_startup.h"

#include "main/config_item.h"
#include "main/game_flow.h"
#include "track/loading_track_entry.h"

// The development race in place of the front end: its track, then the load as for free roam (from
// the front end through its unload, otherwise straight to the track).
// TODO: the front-end work completes the race parameters this fills (online flag, direction,
// traffic, race type, laps, car counts, cops, damage, strengths, grid places, ports, boost) and the
// first profile's controller and camera settings; until then the game mode reads the SkipFE items
// itself and the track number is all the load takes.
void RaceStarter::StartSkipFERace()
{
    TheRaceParameters.InitWithDefaults();
    TheRaceParameters.TrackNumber = SkipFETrackNumber;
    if (TheGameFlowManager.IsInFrontend())
        TheGameFlowManager.UnloadFrontend();
    else
        TheGameFlowManager.LoadTrack();
}
