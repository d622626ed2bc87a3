/*
 * Each update restarts the player count, then copies every player's car and camera into the static
 * tables that the distance queries read. The camera's values go in before the car's, because the
 * car's centred position is measured from the camera. A new director action arrives separately
 * through SetNewSndCamAction and waits in its own table until the next update turns it into a
 * camera mix. The queries compare the copied positions, so their distances are as old as the last
 * update.
 */
#include "audio/snd_camera.h"

#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "base/bmath.h"
#include "camera/camera.h"

// Before the first update the queries therefore look at slot 0, whose null car pointer makes them
// return null.
int SndCamera::NumPlayers = 1;
Attrib::StringKey SndCamera::m_CamAction[kMaxPlayers] = {};
Attrib::StringKey SndCamera::m_NewCamAction[kMaxPlayers] = {};

namespace
{
constexpr float kCopCarRange = 32767.0f; // world units from player 0's car

bVector3 Row3(const bVector4 &row)
{
    return bVector3(row.x, row.y, row.z);
}

bVector2 XY(const bVector3 &v)
{
    return bVector2(v.x, v.y);
}

// The height is dropped before normalising, so the result has unit length in the plane: (3, 4, 12)
// gives (0.6, 0.8).
bVector2 NormalXY(const bVector3 &v)
{
    const bVector2 xy = XY(v);
    bVector2 unit;
    bNormalize(&unit, &xy);
    return unit;
}

// The camera mix a new action gives, or the current one when the action chooses none.
eCamStates CamStateForAction(const Attrib::StringKey &action, const JVXCar &player, eCamStates current)
{
    // The keys are built on the first call and kept, so later calls only compare.
    static const Attrib::StringKey kDrive("CDActionDrive");
    static const Attrib::StringKey kTrackCar("CDActionTrackCar");
    static const Attrib::StringKey kIce("CDActionIce");
    if (action == kDrive)
    {
        switch (player.m_PovType)
        {
            case 0:
                return DMIX_KRZ_BUMPER_CAM;
            case 1:
                return DMIX_KRZ_INCAR_CAM;
            default:
                return DMIX_DEFAULT_CAM;
        }
    }
    // Only a health of exactly zero counts as a wreck; 0.01 still gives the jump mix. The car is
    // used without a null check because UpdatePlayer has already returned for a player without
    // one.
    if (action == kTrackCar)
        return player.GetPhysCar()->mHealth == 0.0f ? DMIX_KRZ_COLLISION_CAM : DMIX_KRZ_JUMP_CAM;
    if (action == kIce)
        return DMIX_KRZ_NIS_CAM;
    return current;
}

void TakeCamera(int i, Camera &camera)
{
    SndCamera::m_pCams[i] = &camera;
    SndCamera::m_CurCamPos[i] = *camera.GetPosition();
    SndCamera::m_CurCamDir[i] = *camera.GetDirection();
    SndCamera::m_CurCamTarget[i] = *camera.GetTarget();
    SndCamera::m_NormCamDir[i] = SndCamera::m_AvergeCamDir[i] = NormalXY(SndCamera::m_CurCamDir[i]);
    SndCamera::m_WorldCamPos[i] = SndCamera::m_AveragedCamPos[i] = XY(SndCamera::m_CurCamPos[i]);
    SndCamera::m_v3WorldCamVel[i] = *camera.GetVelocityPosition();
}

// Needs TakeCamera to have run for the same player, since the centred position subtracts
// m_WorldCamPos: a car at (110, 50) with the camera at (100, 45) gives (10, 5).
void TakeCar(int i, const JVX_CarState &car)
{
    SndCamera::m_v3WorldCarPos[i] = Row3(car.mMatrix.v3);
    SndCamera::m_v3WorldCarDir[i] = Row3(car.mMatrix.v0);
    SndCamera::m_v3WorldCarVel[i] = car.mVel0;
    SndCamera::m_WorldCarPos[i] = XY(SndCamera::m_v3WorldCarPos[i]);
    SndCamera::m_CenteredCarPos[i] = SndCamera::m_WorldCarPos[i] - SndCamera::m_WorldCamPos[i];
    // The speed takes in the vertical part too: a velocity of (3, 4, 12) gives 13.
    SndCamera::m_WorldCarVel[i] = Sound::ExactLength(car.mVel0);
    SndCamera::m_NormCarDir[i] = NormalXY(SndCamera::m_v3WorldCarDir[i]);
}

// The car pointer is refreshed on every call, null included, but an early return leaves the other
// entries of the slot as they were.
void UpdatePlayer(int i)
{
    CSTATE_Base *state = g_pJVXSound != nullptr ? g_pJVXSound->GetPlayerTunerCar(i) : nullptr;
    // The player-car manager makes player-car states only.
    JVXCar *player = static_cast<JVXCar *>(state);
    SndCamera::m_PLayerCars[i] = player;
    if (player == nullptr || player->GetPhysCar() == nullptr)
        return;
    // Counted before the camera is looked up, so a player with a car but no camera still counts.
    ++SndCamera::NumPlayers;
    Camera *camera = eGetView(EVIEW_PLAYER1 + i)->pCamera;
    if (camera == nullptr)
        return;
    TakeCamera(i, *camera);
    TakeCar(i, *player->GetPhysCar());
    // Saved before the mix can change, so the two differ only after the update that switched it:
    // going from mix 1 to 4 leaves 1 and 4, and the next full update leaves 4 and 4.
    SndCamera::m_PrevCamState[i] = SndCamera::m_CurCamState[i];
    // Only a change of action chooses a mix: a wreck during the same action keeps the mix it had.
    if (SndCamera::m_NewCamAction[i] == SndCamera::m_CamAction[i])
        return;
    // The action is recorded even when it chooses no mix, so it is not examined again until
    // another one arrives.
    SndCamera::m_CamAction[i] = SndCamera::m_NewCamAction[i];
    SndCamera::m_CurCamState[i] = CamStateForAction(SndCamera::m_CamAction[i], *player, SndCamera::m_CurCamState[i]);
}
} // namespace

void SndCamera::UpdateCameras()
{
    NumPlayers = 0;
    for (int i = 0; i < kMaxPlayers; ++i)
        UpdatePlayer(i);
}

Camera *SndCamera::GetCam(int nPlayer)
{
    const bool valid = nPlayer >= 0 && nPlayer < kMaxPlayers;
    // The range test comes before the table access, so an index of 2 or -1 falls back to slot 0.
    return valid && m_pCams[nPlayer] != nullptr ? m_pCams[nPlayer] : m_pCams[0];
}

// Only stores the key; of several calls between two updates, the last one counts.
void SetNewSndCamAction(Attrib::StringKey camtype, EVIEW_ID viewID)
{
    if (viewID == EVIEW_PLAYER1)
        SndCamera::m_NewCamAction[0] = camtype;
    else if (viewID == EVIEW_PLAYER2)
        SndCamera::m_NewCamAction[1] = camtype;
}

int SndCamera::CountedPlayers()
{
    return NumPlayers < kMaxPlayers ? NumPlayers : kMaxPlayers;
}

JVX_CarState *GetClosestPlayerCar(const bVector3 *vPosition, bool CameraRelative, int &CarID)
{
    if (SndCamera::NumPlayers == 0)
        return nullptr;
    const bVector3 *points = CameraRelative ? SndCamera::m_CurCamPos : SndCamera::m_v3WorldCarPos;
    const float first = bDistBetween(vPosition, &points[0]);
    // A real distance is not negative, so -1 marks that there is no second player to compare.
    const float second = SndCamera::NumPlayers > 1 ? bDistBetween(vPosition, &points[1]) : -1.0f;
    // Distances of 8 and 5 choose player 1, while 5 and 5 stay with player 0.
    CarID = second >= 0.0f && second < first ? 1 : 0;
    const JVXCar *car = SndCamera::m_PLayerCars[CarID];
    return car != nullptr ? car->GetPhysCar() : nullptr;
}

JVX_CarState *GetClosestPlayerCar(const bVector3 *vPosition)
{
    int player = 0;
    return GetClosestPlayerCar(vPosition, false, player);
}

JVXCar *GetPlayerCarInRadius(bVector3 &objectpos, float distance)
{
    // Player order decides, not distance: with cars 40 and 10 away and a distance of 50, player 0
    // is returned.
    for (int i = 0; i < SndCamera::CountedPlayers(); ++i)
        if (SndCamera::m_PLayerCars[i] != nullptr &&
            Sound::ExactLength(objectpos - SndCamera::m_v3WorldCarPos[i]) < distance)
            return SndCamera::m_PLayerCars[i];
    return nullptr;
}

bool IsCarInRadius(JVX_CarState *pCar, const bVector3 *vPos, float fRadius)
{
    if (pCar == nullptr)
        return false;
    return Sound::ExactLength(Row3(pCar->GetPosition()) - *vPos) < fRadius;
}

JVX_CarState *GetClosestCopCarToCamera()
{
    CSTATEMGR_Base *cops = g_pJVXSound != nullptr ? g_pJVXSound->m_pStateMgr[eMM_COPCAR] : nullptr;
    if (cops == nullptr)
        return nullptr;
    JVX_CarState *taken = nullptr;
    // The whole list is walked and each match replaces the one before: cars at 100, 40000 and
    // 30000 units give the third.
    for (CSTATE_Base *state = cops->m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
    {
        JVX_CarState *car = state->GetPhysCar();
        // The last one within range wins, not the nearest: kept as the sound has always chosen.
        if (state->IsAttached() && car != nullptr && IsCarInRadius(car, &SndCamera::m_v3WorldCarPos[0], kCopCarRange))
            taken = car;
    }
    return taken;
}
