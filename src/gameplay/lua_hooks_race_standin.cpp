// TODO: the race hooks (gameplay/lua_hooks_race.cpp: the field, the grid, the start, checkpoint
// and lap times, knockouts, finish and rewards) replace this file; until then every race hook
// does nothing and gives its default.
#include "gameplay/lua_hooks.h"

void Activity_Run(GRuntimeInstance *) {}
void Activity_Suspend(GRuntimeInstance *) {}
void Game_InitRacers(GRuntimeInstance *) {}
void Game_WarpPlayerToTrigger(GRuntimeInstance *) {}
void Game_SetPlayerStartPosition(GRuntimeInstance *) {}
void Game_SetRacerLapsLeft(int, int) {}
void Game_SetRaceActivity(GRuntimeInstance *) {}
void Game_StartRace(GRuntimeInstance *) {}
void Game_StartRaceTimers() {}
void Game_SaveStartPositions() {}
void Game_RestoreStartPositions() {}
void Game_SetAllStaging(bool) {}
void Game_NotifyCountdownDone() {}

void Game_NotifyCheckpointReached(ISimable *, int) {}
void Game_NotifyLapFinished(ISimable *, int) {}
void Game_NotifyRaceFinished(ISimable *) {}
void Game_KnockoutRacer(ISimable *) {}
void Game_NotifyRacePlacement(GRuntimeInstance *, ISimable *, int) {}
void Game_NotifySpeedTrapTriggered(GRuntimeInstance *, GRuntimeInstance *, ISimable *, float) {}
int Game_CalculateRanking(ISimable *, int rankingAtFinishLine)
{
    return rankingAtFinishLine;
}
bool Game_AllRacersDone()
{
    return true;
}
bool Game_AllHumanPlayersDone()
{
    return true;
}
void Game_NotifyFinished(GRuntimeInstance *) {}
void Game_ChallengeComplete(ISimable *) {}
void Game_ChallengeCompleted() {}
void Game_AwardPoints(ISimable *, float) {}
void Game_AwardCash(ISimable *, float) {}
