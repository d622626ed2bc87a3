#include "audio/snd_camera.h"

#include "audio/car_state.h"
#include "audio/sound_state.h"
#include "base/bmath.h"

int SndCamera::NumPlayers = 0;
UMath::Vector3 SndCamera::m_WorldCarPos[kMaxPlayers] = {};
UMath::Vector3 SndCamera::m_WorldCarDir[kMaxPlayers] = {};
UMath::Vector3 SndCamera::m_WorldCarVel[kMaxPlayers] = {};
Attrib::StringKey SndCamera::m_NewCamAction[kMaxPlayers] = {};

void SetNewSndCamAction(const Attrib::StringKey &camtype, int viewID)
{
    constexpr int kFirstPlayerView = 1;
    const int player = viewID - kFirstPlayerView;
    if (player >= 0 && player < SndCamera::kMaxPlayers)
        SndCamera::m_NewCamAction[player] = camtype;
}

void SndCamera::UpdateCameras()
{
    for (int i = 0; i < kMaxPlayers; ++i)
        m_PrevCamState[i] = m_CurCamState[i];
}

JVX_CarState *GetClosestPlayerCar(const bVector3 *vPosition, bool CameraRelative, int &CarID)
{
    if (SndCamera::NumPlayers == 0)
        return nullptr;
    const bVector3 *points = CameraRelative ? SndCamera::m_CurCamPos : SndCamera::m_v3WorldCarPos;
    const float first = bDistBetween(vPosition, &points[0]);
    const float second = SndCamera::NumPlayers > 1 ? bDistBetween(vPosition, &points[1]) : -1.0f;
    CarID = second >= 0.0f && second < first ? 1 : 0;
    const JVXCar *car = SndCamera::m_PLayerCars[CarID];
    return car != nullptr ? car->GetPhysCar() : nullptr;
}

bool IsCarInRadius(JVX_CarState *pCar, const bVector3 *vPos, float fRadius)
{
    if (pCar == nullptr)
        return false;
    const bVector4 &p = pCar->GetPosition();
    const bVector3 position(p.x, p.y, p.z);
    return bDistBetween(&position, vPos) < fRadius;
}
