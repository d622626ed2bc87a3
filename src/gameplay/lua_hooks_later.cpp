// The script hooks for cops, heat, traffic, car control, free roam, triggers and the world (the
// character hooks are in lua_hooks_characters.cpp). Hooks that the system itself leaves without
// effect are complete as they stand.
#include "ai/ai_target.h"
#include "ai/gps.h"
#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/iplayer.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/race_database_entry.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "hud/world_map.h"
#include "police/icop_mgr.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "track/time_of_day.h"
#include "vehicle/iengine_damage.h"
#include "world/road_nav.h"

namespace
{
const uint32_t kRespawnMarkerKey = Attrib::StringToKey("RespawnMarker");

template <typename T>
T *QueryOf(ISimable *simable)
{
    T *out = nullptr;
    return simable != nullptr && simable->QueryInterface(&out) ? out : nullptr;
}

ICopMgr *CopManager()
{
    return ICopMgr::Exists() ? ICopMgr::Get() : nullptr;
}

ISimable *FirstLocalPlayerSimable()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

// The first local player's gate-zone element, or null.
IMenuZoneTrigger *MenuZone()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    IHud *hud = player != nullptr ? player->GetHud() : nullptr;
    return hud != nullptr ? hud->GetMenuZoneTrigger() : nullptr;
}

// The profile stable of the first local player's profile; null when the player, its object, a
// player's object or a profile (settings index above 1) is missing.
FEPlayerCarDB *FirstLocalPlayerStable(ISimable *&simable)
{
    simable = FirstLocalPlayerSimable();
    if (simable == nullptr || !simable->IsPlayer() || simable->GetPlayer() == nullptr || FEDatabase == nullptr)
        return nullptr;
    const int profile = simable->GetPlayer()->GetSettingsIndex();
    if (profile < 0 || profile > 1)
        return nullptr;
    return &FEDatabase->GetUserProfile(profile)->PlayersCarStable;
}

void PostToCopManager(Vexil::Message &message)
{
    message.Post(UCrc32("AICopManager"));
}
} // namespace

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
void Game_ShowGPS(bool show)
{
    if (show)
        return;
    GPS_Disengage();
    WorldMap::ClearGPSing();
}

// Only posts: the cop manager acts when the message is delivered.
void Game_SetCopsEnabled(bool enabled)
{
    MSetCopsEnabled message(enabled);
    PostToCopManager(message);
}

// Without a cop manager nothing is locked out and no pursuit is asked for.
void Game_ForcePursuitStart(int minHeatLevel)
{
    ICopMgr *cops = CopManager();
    if (cops == nullptr)
        return;
    cops->LockoutCops(false);
    MForcePursuitStart message(minHeatLevel);
    PostToCopManager(message);
}

void Game_SpawnCop(GRuntimeInstance *spawnMarker, const char *vehicleName, bool inPursuit, bool roadblock)
{
    ICopMgr *cops = CopManager();
    UMath::Vector3 position{};
    UMath::Vector3 direction{};
    if (cops == nullptr || spawnMarker == nullptr || vehicleName == nullptr || !spawnMarker->GetPosition(position) ||
        !spawnMarker->GetDirection(direction))
        return;
    cops->LockoutCops(false);
    cops->SpawnCop(position, direction, vehicleName, inPursuit, roadblock);
}

void Game_SetWorldHeat(float heat)
{
    if (IPerpetrator *perpetrator = QueryOf<IPerpetrator>(FirstLocalPlayerSimable()))
        perpetrator->SetHeat(heat);
}

void Game_AwardPlayerBounty(int amount)
{
    ISimable *simable = nullptr;
    FEPlayerCarDB *stable = FirstLocalPlayerStable(simable);
    if (stable == nullptr)
        return;
    const int profile = simable->GetPlayer()->GetSettingsIndex();
    const FECarRecord *car =
        stable->GetCarRecordByHandle(FEDatabase->GetUserProfile(profile)->TheCareerSettings.CurrentCar);
    FECareerRecord *career = car != nullptr ? stable->GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    if (career == nullptr)
        return;
    career->Bounty += amount;
    MNotifyPlayerRep(simable->GetInstanceHandle(), stable->GetTotalBounty()).Post(UCrc32("Gameplay"));
}

int Game_GetPlayerBounty()
{
    ISimable *simable = nullptr;
    FEPlayerCarDB *stable = FirstLocalPlayerStable(simable);
    return stable != nullptr ? stable->GetTotalBounty() : 0;
}

void Game_SabotageEngine(ISimable *who, float time)
{
    if (IEngineDamage *engine = QueryOf<IEngineDamage>(who))
        engine->Sabotage(time);
}

void Game_BlowEngine(ISimable *who)
{
    if (IEngineDamage *engine = QueryOf<IEngineDamage>(who))
        engine->Blow();
}

void Game_ForceAIControl(int index)
{
    IHumanAI *ai = QueryOf<IHumanAI>(Game_GetPlayerElement(index));
    if (ai != nullptr && !ai->GetAiControl())
        ai->SetAiControl(true);
}

void Game_ClearAIControl(int index)
{
    IHumanAI *ai = QueryOf<IHumanAI>(Game_GetPlayerElement(index));
    if (ai != nullptr && ai->GetAiControl())
        ai->SetAiControl(false);
}

// A racer number outside the race (no racer element) does nothing.
void Game_SetRacerGoal(int racerLuaIndex, GRuntimeInstance *goalTrigger)
{
    GTrigger *trigger = goalTrigger != nullptr && goalTrigger->GetType() == GTrigger::kType
                            ? static_cast<GTrigger *>(goalTrigger)
                            : nullptr;
    ISimable *simable = trigger != nullptr ? Game_GetRacerElement(racerLuaIndex) : nullptr;
    if (simable == nullptr)
        return;
    if (IVehicleAI *ai = QueryOf<IVehicleAI>(simable))
    {
        UMath::Vector3 position{};
        UMath::Vector3 direction{};
        trigger->GetPosition(position);
        trigger->GetDirection(direction);
        if (AITarget *target = ai->GetTarget())
            target->Aquire(position, direction);
        if (WRoadNav *nav = ai->GetDriveToNav())
            nav->CancelPathFinding();
    }
    const IPlayer *first = IPlayer::First(PLAYER_LOCAL);
    if (first != nullptr && simable->GetPlayer() == first && GRaceStatus::Exists())
        GRaceStatus::Get()->SetNextCheckpointPos(trigger);
}

void Game_NavigatePlayerTo(GRuntimeInstance *goalTrigger, GRuntimeInstance *realTarget, float maxDeviation,
                           bool showArrow)
{
    if (goalTrigger == nullptr)
        return;
    goalTrigger->GetPosition(gGPSDestination);
    if (realTarget != nullptr && realTarget->GetType() == GTrigger::kType)
        WorldMap::SetGPSing(static_cast<GTrigger *>(realTarget)->GetIcon());
    if (showArrow)
        GPS_Engage(gGPSDestination, maxDeviation);
}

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

void Game_EnterEngagableTrigger(GRuntimeInstance *raceActivity)
{
    new EEnterEngagableTrigger(raceActivity);
}

void Game_ExitEngagableTrigger(GRuntimeInstance *raceActivity)
{
    new EExitEngagableTrigger(raceActivity);
}

void Game_EnterGateZone(GRuntimeInstance *, const char *zoneType)
{
    if (IMenuZoneTrigger *zone = MenuZone())
        zone->EnterTrigger(zoneType);
}

void Game_ExitGateZone(GRuntimeInstance *, const char *)
{
    if (IMenuZoneTrigger *zone = MenuZone())
        zone->ExitTrigger();
}

// Free roam resumes at the gate's respawn marker; leaving the safe house too.
void Game_DoZoneMenuAction(GRuntimeInstance *zoneTrigger)
{
    if (zoneTrigger == nullptr || IPlayer::First(PLAYER_LOCAL) == nullptr || !GManager::Exists())
        return;
    const uint32_t marker =
        *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(*zoneTrigger, kRespawnMarkerKey, 0, 4));
    GManager::Get()->SetFreeRoamStartMarker(marker);
    IMenuZoneTrigger *zone = MenuZone();
    if (zone == nullptr)
        return;
    if (zone->IsType("safehouse"))
        GManager::Get()->SetFreeRoamFromSafeHouseStartMarker(marker);
    zone->RequestDoAction();
}

void Game_SetTimer(const char *name, float interval)
{
    if (GManager::Exists())
        GManager::Get()->SetTimer(name, interval);
}

void Game_KillTimer(const char *name)
{
    if (GManager::Exists())
        GManager::Get()->KillTimer(name);
}

// Always false, also when it sets the time.
bool Game_SetTimeOfDay(GRuntimeInstance *race)
{
    const GRaceParameters *parameters =
        race != nullptr && race->GetType() == kGameplayObjType_Activity && GRaceDatabase::mObj != nullptr
            ? GRaceDatabase::mObj->GetRaceFromActivity(static_cast<GActivity *>(race))
            : nullptr;
    if (parameters != nullptr && parameters->GetTimeOfDay() >= 0.0f)
        SetCurrentTimeOfDay(parameters->GetTimeOfDay());
    return false;
}

void Game_ReloadWorld(GRuntimeInstance *restartRace)
{
    new EReloadGame(restartRace);
}

void Game_SetChanceOfRain(float) {}
void MiniMap_AddEngagedRace(GRuntimeInstance *) {}
