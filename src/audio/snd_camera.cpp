#include "audio/snd_camera.h"

int SndCamera::NumPlayers = 0;
UMath::Vector3 SndCamera::m_WorldCarPos[kMaxPlayers] = {};
UMath::Vector3 SndCamera::m_WorldCarDir[kMaxPlayers] = {};
UMath::Vector3 SndCamera::m_WorldCarVel[kMaxPlayers] = {};
