#include "audio/snd_camera.h"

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
