// The hooks through which scripts ask about the race field, the players, positions and the game
// mode. Racer numbers run from 1 to the racer count; any other number, and a nil object, give the
// hook's default (-1, nil, false or 0).
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "base/umath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gtrigger.h"
#include "gameplay/iplayer.h"
#include "gameplay/lua_hooks.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"

#include <cmath>

namespace
{
constexpr float kMetresPerSecondToKmh = 3.6f;
// The three flags are combined into one mask, so a trigger with any one of them passes the test in
// Game_IsActiveMenuGate.
constexpr uint16_t kMenuGateFlags = GRuntimeInstance::kFlag_TriggerCarLot | GRuntimeInstance::kFlag_TriggerCustomShop |
                                    GRuntimeInstance::kFlag_TriggerSafeHouse;

// Racer n (from 1), or null outside 1 to the racer count.
GRacerInfo *RacerByNumber(int racerLuaIndex)
{
    // Numbers below 1 are turned away before the subtraction: 0 would become -1 and, cast to
    // unsigned, a huge index. The upper end is left to GetRacerInfo.
    if (!GRaceStatus::Exists() || racerLuaIndex < 1)
        return nullptr;
    return GRaceStatus::Get()->GetRacerInfo(static_cast<unsigned int>(racerLuaIndex - 1));
}

IPlayer *FirstLocalPlayer()
{
    return IPlayer::First(PLAYER_LOCAL);
}

bool FEGameModeHas(unsigned int bits)
{
    // One matching bit is enough; without the front end database no mode is set.
    return FEDatabase != nullptr && (FEDatabase->FEGameMode & bits) != 0;
}

// The first local player's car is in a pursuit.
bool PlayerIsChased()
{
    IPlayer *player = FirstLocalPlayer();
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IVehicleAI *ai = nullptr;
    // The AI interface is asked for its pursuit only after the player, the car and the query have
    // all succeeded; a missing link counts as not chased.
    return simable != nullptr && simable->QueryInterface(&ai) && ai->GetPursuit() != nullptr;
}
} // namespace

// The reverse of Game_GetRacerElement: the record at index 0 is racer 1, and -1 means the object
// is not in the field.
int Game_GetRacerIndex(ISimable *simable)
{
    // A nil object matches no racer (not the first one whose car is gone), so the hooks that
    // number a racer through here leave the field alone.
    if (simable == nullptr || !GRaceStatus::Exists())
        return -1;
    const GRaceStatus &status = *GRaceStatus::Get();
    for (unsigned int i = 0; i < status.GetRacerCount(); ++i)
    {
        if (status.GetRacerInfo(i)->GetSimable() == simable)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

ISimable *Game_GetRacerElement(int racerLuaIndex)
{
    const GRacerInfo *racer = RacerByNumber(racerLuaIndex);
    return racer != nullptr ? racer->GetSimable() : nullptr;
}

ISimable *Game_GetPlayerElement(int index)
{
    // Index 0 is the first local player and any other value the last, so with one local player
    // both give the same car.
    IPlayer *player = index == 0 ? IPlayer::First(PLAYER_LOCAL) : IPlayer::Last(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

GRuntimeInstance *Game_GetRacerCharacter(int racerLuaIndex)
{
    const GRacerInfo *racer = RacerByNumber(racerLuaIndex);
    return racer != nullptr ? racer->GetGameCharacter() : nullptr;
}

int Game_GetNumRacers()
{
    return GRaceStatus::Exists() ? static_cast<int>(GRaceStatus::Get()->GetRacerCount()) : 0;
}

bool Game_RacerIsHuman(int racerLuaIndex)
{
    // Judged by the driver class of the car, not by who owns it. A racer whose car is gone is not
    // human here.
    ISimable *simable = Game_GetRacerElement(racerLuaIndex);
    IVehicle *vehicle = nullptr;
    return simable != nullptr && simable->QueryInterface(&vehicle) && vehicle->GetDriverClass() == DRIVER_HUMAN;
}

bool Game_PlayerIsLocal(ISimable *simable)
{
    if (simable == nullptr)
        return false;
    for (IPlayer *player : IPlayer::GetList(PLAYER_LOCAL))
    {
        if (player->GetSimable() == simable)
            return true;
    }
    return false;
}

float Game_GetSimableSpeedKmh(ISimable *simable)
{
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    // Body speed is in m/s: 10 m/s gives 36 km/h.
    return body != nullptr ? body->GetSpeed() * kMetresPerSecondToKmh : 0.0f;
}

float Game_SimableDistance(ISimable *simable, GRuntimeInstance *target)
{
    UMath::Vector3 at = {0.0f, 0.0f, 0.0f};
    // A missing object or a target without a position gives 0, the same answer as standing right
    // on it.
    if (simable == nullptr || target == nullptr || !target->GetPosition(at))
        return 0.0f;
    const UMath::Vector3 &from = simable->GetPosition();
    const float dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
    // Straight-line distance with height included, not distance along the road: offsets of 3, 0
    // and 4 give 5.
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Game_SimableAngle(ISimable *simable, GRuntimeInstance *target)
{
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    UMath::Vector3 direction = {0.0f, 0.0f, 0.0f};
    // The 0 given for missing input is also the result for a direction at right angles to the car.
    if (body == nullptr || target == nullptr || !target->GetDirection(direction))
        return 0.0f;
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    // A cosine for unit vectors, not an angle: scripts compare it with a threshold.
    return forward.x * direction.x + forward.y * direction.y + forward.z * direction.z;
}

float Game_GetSimTime()
{
    return Sim::GetTime();
}

bool Game_IsActiveSpeedTrap(GRuntimeInstance *trapTrigger)
{
    if (trapTrigger == nullptr || !GManager::Exists())
        return false;
    // A trap counts as inactive while the race status is in racing mode, and below also while the
    // player is chased.
    if (GRaceStatus::Exists() && GRaceStatus::Get()->GetPlayMode() == GRaceStatus::kPlayMode_Racing)
        return false;
    if (PlayerIsChased())
        return false;
    GManager &manager = *GManager::Get();
    // The first and the next call must pass the same two arguments, or the walk would change its
    // selection halfway.
    for (GSpeedTrap *trap = manager.GetFirstSpeedTrap(true, 0); trap != nullptr;
         trap = manager.GetNextSpeedTrap(trap, true, 0))
    {
        // Trap and trigger are matched by collection key, since they are different objects.
        if (trap->GetSpeedTrapKey() == trapTrigger->GetCollection())
            return true;
    }
    return false;
}

bool Game_IsActiveMenuGate(GRuntimeInstance *triggerInstance)
{
    // The type is checked here because the cast to GTrigger below relies on it.
    if (triggerInstance == nullptr || triggerInstance->GetType() != GTrigger::kType || !GManager::Exists())
        return false;
    if ((triggerInstance->GetFlags() & kMenuGateFlags) == 0)
        return false;
    GIcon *icon = static_cast<GTrigger *>(triggerInstance)->GetIcon();
    // A gate is active only while its icon is visible; a trigger without an icon is never active.
    return icon != nullptr && GManager::Get()->GetIsIconVisible(icon);
}

bool Game_IsOnlineGame()
{
    return FEGameModeHas(eFE_GAME_MODE_ONLINE);
}

bool Game_IsLANGame()
{
    return FEGameModeHas(eFE_GAME_MODE_LAN);
}

bool Game_IsSplitScreen()
{
    return Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
}

bool Game_AllowEngageEvents()
{
    // Without a manager nothing may be engaged; the two hooks below answer the same way.
    return GManager::Exists() && GManager::Get()->GetAllowEngageEvents();
}

bool Game_AllowMenuGates()
{
    return GManager::Exists() && GManager::Get()->GetAllowMenuGates();
}

bool Game_AllowEngageSafehouse()
{
    return GManager::Exists() && GManager::Get()->GetAllowEngageSafehouse();
}

int Math_RandomInt(int range)
{
    // A range below 1 draws nothing: 1 is the only number from 1 to at most 1.
    if (range < 1)
        return 1;
    // The draw counts from 0 and scripts count from 1: a range of 6 gives 1 to 6.
    return bRandom(range) + 1;
}

bool Platform_IsNextGen()
{
    // A constant, so scripts that branch on it take the same branch everywhere.
    return false;
}
