#pragma once
// SndCamera: what the game sound keeps of each player's car for the listener and the world sound
// tests: the car's position, heading and velocity in world axes (z up). Main thread only.
// TODO: the game audio framework fills these from the players' cars every frame; until then no
// player is counted.
#include "base/umath.h"

class SndCamera
{
  public:
    static constexpr int kMaxPlayers = 2;

    static int NumPlayers;
    static UMath::Vector3 m_WorldCarPos[kMaxPlayers];
    static UMath::Vector3 m_WorldCarDir[kMaxPlayers]; // unit length
    static UMath::Vector3 m_WorldCarVel[kMaxPlayers]; // m/s
};
