/*
 * Keeps a camera director for each of the two player views that has a local player, and passes
 * game events on to the right one. Update first creates or deletes directors to match the players,
 * then runs those left. The event functions look a director up by view or by world id on each call
 * and do nothing when there is none. A separate fixed-size list holds the bodies to avoid, as
 * pointers it does not own.
 */
#include "camera/camera_ai.h"

#include "base/bprintf.h"
#include "camera/camera_director.h"
#include "camera/ice_manager.h"
#include "gameplay/g_race_status.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_subsystem.h"

namespace
{
IBody *gAvoidables[CameraAI::kMaxAvoidables];
unsigned int gNumAvoidables = 0;
unsigned int gDroppedAvoidables = 0; // bodies a full list could not take

Sim::SubSystem gCameraAISystem("CameraAI", &CameraAI::Init, &CameraAI::Shutdown);

constexpr EVIEW_ID kDirectedViews[] = {EVIEW_PLAYER1, EVIEW_PLAYER2};
// No pursuit moment in the first second of a race.
constexpr float kPursuitMomentRaceStart = 1.0f;

bool MomentCamerasBlocked()
{
    return TheICEManager.IsEditorOn() || !CameraAI::AreMomentCamerasEnabled() || INIS::Exists();
}

// The table as it stands: deleting a director changes the table itself.
unsigned int CopyDirectors(CameraAI::Director *(&out)[2])
{
    unsigned int count = 0;
    for (CameraAI::Director *director : CameraAI::Director::Registry::GetList())
        if (count < 2)
            out[count++] = director;
    return count;
}

void UpdateDirectorForView(EVIEW_ID view)
{
    CameraAI::Director *director = CameraAI::FindDirector(view);
    const bool rendered = CameraAI::FindPlayer(view) != nullptr;
    if (director != nullptr && !rendered)
        delete director;
    else if (director == nullptr && rendered)
        new CameraAI::Director(view); // listed by its constructor; a failed allocation makes none
}
} // namespace

namespace CameraAI
{
void Init()
{
    gNumAvoidables = 0;
    gDroppedAvoidables = 0;
}

void Shutdown()
{
    gNumAvoidables = 0;
    // A director leaves the table when destroyed: walk a copy.
    Director *directors[2];
    const unsigned int count = CopyDirectors(directors);
    for (unsigned int i = 0; i < count; ++i)
        delete directors[i];
}

void Update(float seconds)
{
    for (EVIEW_ID view : kDirectedViews)
        UpdateDirectorForView(view);
    Director *directors[2];
    // Copied after the first loop, so it includes directors just made and none just deleted.
    const unsigned int count = CopyDirectors(directors);
    for (unsigned int i = 0; i < count; ++i)
        directors[i]->Update(seconds);
}

void AddAvoidable(IBody *body)
{
    if (body == nullptr || IsAvoidable(body))
        return;
    // With 32 listed, the next body raises the count from 0 to 1 and prints; later ones only
    // count. A refused body is not listed, so offering it again counts again.
    if (gNumAvoidables >= kMaxAvoidables)
    {
        // The cameras will not steer around it: said once, counted always.
        if (gDroppedAvoidables++ == 0)
            bReleasePrintf("CameraAI: more than %u bodies to avoid, further ones are not avoided\n", kMaxAvoidables);
        return;
    }
    gAvoidables[gNumAvoidables++] = body;
}

// Closes the gap in place and keeps the order: removing B from A, B, C moves C to slot 1 and
// leaves a count of 2. Later indices shift down, so a caller stepping by index must allow for
// that.
void RemoveAvoidable(IBody *body)
{
    unsigned int kept = 0;
    for (unsigned int i = 0; i < gNumAvoidables; ++i)
        if (gAvoidables[i] != body)
            gAvoidables[kept++] = gAvoidables[i];
    gNumAvoidables = kept;
}

unsigned int NumDroppedAvoidables()
{
    return gDroppedAvoidables;
}

bool IsAvoidable(const IBody *body)
{
    for (unsigned int i = 0; i < gNumAvoidables; ++i)
        if (gAvoidables[i] == body)
            return true;
    return false;
}

unsigned int NumAvoidables()
{
    return gNumAvoidables;
}

IBody *GetAvoidable(unsigned int index)
{
    return index < gNumAvoidables ? gAvoidables[index] : nullptr;
}

void Reset()
{
    // Walks the live table, not a copy, so a director's Reset must not add or remove directors.
    for (Director *director : Director::Registry::GetList())
        director->Reset();
}

void SetAction(EVIEW_ID view, const char *name)
{
    if (Director *director = FindDirector(view))
        director->SetAction(Attrib::StringKey(name));
}

void StartCinematicSlowdown(EVIEW_ID view, float seconds)
{
    // Unless the current action is the drive action, the request is dropped, not kept for later.
    Director *director = FindDirector(view);
    if (director != nullptr && director->GetAction() != nullptr &&
        director->GetAction()->GetName() == Attrib::StringKey("CDActionDrive"))
        director->SetCinematicSlowdown(seconds);
}

void MaybeDoTotaledCam(IPlayer *player)
{
    if (player == nullptr || Sim::GetUserMode() != Sim::USER_SINGLE)
        return;
    // An integer without this cast would select the world-id overload of FindDirector.
    if (Director *director = FindDirector(static_cast<EVIEW_ID>(player->GetRenderPort())))
        director->TotaledStart();
}

void MaybeDoPursuitCam(IVehicle *vehicle)
{
    if (vehicle == nullptr || MomentCamerasBlocked())
        return;
    if (GRaceStatus *race = GRaceStatus::Get())
    {
        GRaceParameters *parameters = race->GetRaceParameters();
        // Without a race, or with a race that has no parameters, neither test applies. The limit
        // is strict: 0.5 s blocks the moment, exactly 1.0 s lets it through.
        if (parameters != nullptr &&
            (parameters->GetIsPursuitRace() || race->GetRaceTimeElapsed() < kPursuitMomentRaceStart))
            return;
    }
    if (vehicle->GetDriverStyle() == STYLE_DRAG)
        return;
    Director *director = FindDirector(vehicle->GetSimable()->GetWorldID());
    if (director != nullptr && gGameBreakerCamera == 0)
        director->PursuitStart();
}

void MaybeKillPursuitCam(unsigned int worldID)
{
    if (Director *director = FindDirector(worldID))
        director->EndPursuitStart();
}

void MaybeKillJumpCam(unsigned int worldID)
{
    if (Director *director = FindDirector(worldID))
        director->EndJumping();
}

Director *FindDirector(EVIEW_ID viewID)
{
    for (Director *director : Director::Registry::GetList())
        if (director->GetViewID() == viewID)
            return director;
    return nullptr;
}

// Goes from director to view to local player to simable and compares the world id; a director
// whose player or simable is null is passed over.
Director *FindDirector(unsigned int worldID)
{
    for (Director *director : Director::Registry::GetList())
    {
        IPlayer *player = FindPlayer(director->GetViewID());
        ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
        if (simable != nullptr && simable->GetWorldID() == worldID)
            return director;
    }
    return nullptr;
}

IPlayer *FindPlayer(EVIEW_ID viewID)
{
    for (IPlayer *player : IPlayer::GetList(PLAYER_LOCAL))
        if (player->GetRenderPort() == viewID)
            return player;
    return nullptr;
}

// No database counts as enabled. Two-player quick races and online or LAN games switch the moments
// off before the setting is read; otherwise the first profile's jump camera option decides, for
// the pursuit moment too.
bool AreMomentCamerasEnabled()
{
    if (FEDatabase == nullptr)
        return true;
    if (FEDatabase->IsQuickRaceMode() && FEDatabase->iNumPlayers == 2)
        return false;
    if ((FEDatabase->FEGameMode & (eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN)) != 0)
        return false;
    return FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.JumpCam;
}
} // namespace CameraAI
