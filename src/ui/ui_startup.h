#pragma once
// The ways the front end (or the development switch at start-up) leaves for a race or free roam.
namespace RaceStarter
{
// A race set up by the race screens: the race parameters at their defaults on the open world,
// then out through the front end's unload.
void StartRace();
// The development race in place of the front end: the race parameters and the first profile's
// pad and camera settings from the SkipFE items, then the load as for free roam.
void StartSkipFERace();
// Free roam of the career: from the front end through its unload, otherwise straight to the track.
void StartCareerFreeRoam();
} // namespace RaceStarter
