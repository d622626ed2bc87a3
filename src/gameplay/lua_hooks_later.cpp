// The script hooks whose game work is built later: each carries the least its scripts need (most
// do nothing) until the work named in its TODO completes it. Hooks that the system itself leaves
// without effect are complete as they stand.
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_hooks.h"
#include "police/icop_mgr.h"

// Cops, heat, traffic and car control ------------------------------------------------------------

void Game_NoNewPursuitsOrCops()
{
    if (ICopMgr::Exists())
        ICopMgr::Get()->NoNewPursuitsOrCops();
}
void Game_ResetCopsForRestart()
{
    if (ICopMgr::Exists())
        ICopMgr::Get()->ResetCopsForRestart(true);
}
void Game_PreventPlayerBeingBusted()
{
    if (ICopMgr::Exists())
        ICopMgr::Get()->SetAllBustedTimersToZero();
}
void Game_DetachCameraFromRacer(ISimable *simable)
{
    GRacerInfo *racer =
        simable != nullptr && GRaceStatus::Exists() ? GRaceStatus::Get()->GetRacerInfo(simable) : nullptr;
    if (racer != nullptr)
        racer->SetCameraDetached(true);
}
// "true" changes nothing: guidance starts only with NavigatePlayerTo.
// TODO: the free-roam work completes the "false" case (GPS and world-map guidance cleared).
void Game_ShowGPS(bool) {}

// TODO: the free-roam work (cops, heat, traffic hooks) completes these (the cop manager's messages
// and spawns, heat and bounty, the AI cars' messages and goals, engine damage, AI control and GPS
// guidance); until then they do nothing and the bounty reads 0.
void Game_SetCopsEnabled(bool) {}
void Game_ForcePursuitStart(int) {}
void Game_SpawnCop(GRuntimeInstance *, const char *, bool, bool) {}
void Game_SetWorldHeat(float) {}
void Game_AwardPlayerBounty(int) {}
int Game_GetPlayerBounty()
{
    return 0;
}
void Game_SabotageEngine(ISimable *, float) {}
void Game_BlowEngine(ISimable *) {}
void Game_ForceAIControl(int) {}
void Game_ClearAIControl(int) {}
void Game_SetRacerGoal(int, GRuntimeInstance *) {}
void Game_NavigatePlayerTo(GRuntimeInstance *, GRuntimeInstance *, float, bool) {}

// Free roam, triggers, characters and world --------------------------------------------------------

void Game_ResetTrigger(GRuntimeInstance *trigger)
{
    if (trigger != nullptr && trigger->GetType() == GTrigger::kType)
        static_cast<GTrigger *>(trigger)->Reset();
}
void Game_ShowTriggerIcon(GRuntimeInstance *trigger)
{
    if (trigger != nullptr && trigger->GetType() == GTrigger::kType)
        static_cast<GTrigger *>(trigger)->ShowIcon();
}
void Game_HideTriggerIcon(GRuntimeInstance *trigger)
{
    if (trigger != nullptr && trigger->GetType() == GTrigger::kType)
        static_cast<GTrigger *>(trigger)->HideIcon();
}
void Game_WarpToMarkerWhenRoaming(GRuntimeInstance *markerInst)
{
    if (markerInst != nullptr && GRaceStatus::Exists())
        GRaceStatus::Get()->WarpWhenInFreeRoam(markerInst->GetCollection());
}

// TODO: the free-roam work completes these (engage-trigger events, menu gates, characters spawned
// and stimulated, named timers, the time of day and world reloads); until then they do nothing.
void Game_EnterEngagableTrigger(GRuntimeInstance *) {}
void Game_ExitEngagableTrigger(GRuntimeInstance *) {}
void Game_EnterGateZone(GRuntimeInstance *, const char *) {}
void Game_ExitGateZone(GRuntimeInstance *, const char *) {}
void Game_DoZoneMenuAction(GRuntimeInstance *) {}
void Game_SetTimer(const char *, float) {}
void Game_KillTimer(const char *) {}
// Always false, also when it sets the time.
bool Game_SetTimeOfDay(GRuntimeInstance *)
{
    return false;
}
void Game_ReloadWorld(GRuntimeInstance *) {}

void Game_SetChanceOfRain(float) {}
void MiniMap_AddEngagedRace(GRuntimeInstance *) {}
