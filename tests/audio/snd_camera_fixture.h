#pragma once
// The sound cameras as the game loads them: one player, no cars or cameras, no camera action and
// the default camera mix, every snapshot zero. For tests whose sound updates take the cameras.
#include "audio/snd_camera.h"

namespace sndcamtest
{
inline void ResetSndCamera()
{
    SndCamera::NumPlayers = 1;
    for (int i = 0; i < SndCamera::kMaxPlayers; ++i)
    {
        SndCamera::m_PLayerCars[i] = nullptr;
        SndCamera::m_pCams[i] = nullptr;
        SndCamera::m_CurCamState[i] = SndCamera::m_PrevCamState[i] = DMIX_DEFAULT_CAM;
        SndCamera::m_CamAction[i] = SndCamera::m_NewCamAction[i] = Attrib::StringKey();
        const bVector3 zero3(0.0f, 0.0f, 0.0f);
        const bVector2 zero2(0.0f, 0.0f);
        SndCamera::m_CurCamPos[i] = SndCamera::m_CurCamDir[i] = SndCamera::m_CurCamTarget[i] = zero3;
        SndCamera::m_v3WorldCarPos[i] = SndCamera::m_v3WorldCarDir[i] = SndCamera::m_v3WorldCarVel[i] = zero3;
        SndCamera::m_v3WorldCamVel[i] = zero3;
        SndCamera::m_NormCamDir[i] = SndCamera::m_AvergeCamDir[i] = SndCamera::m_WorldCamPos[i] = zero2;
        SndCamera::m_AveragedCamPos[i] = SndCamera::m_WorldCarPos[i] = SndCamera::m_CenteredCarPos[i] = zero2;
        SndCamera::m_NormCarDir[i] = SndCamera::m_CenteredCamPos[i] = SndCamera::m_AverageCarPos[i] = zero2;
        SndCamera::m_WorldCarVel[i] = 0.0f;
    }
}
} // namespace sndcamtest
