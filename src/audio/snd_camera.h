#pragma once
// SndCamera: what the game sound keeps of each player's car for the listener and the world sound
// tests: the car's position, heading and velocity in world axes (z up). Main thread only.
// TODO: the game audio framework fills these from the players' cars every frame; until then no
// player is counted.
#include "attrib/attrib_key.h"
#include "base/bvector.h"
#include "base/umath.h"

class JVXCar;
class JVX_CarState;

// The camera mix of a player, which picks the mixer's camera-dependent mixes.
enum eCamStates
{
    DMIX_DEFAULT_CAM = 0,
    DMIX_REAR_CAM = 0,
    DMIX_KRZ_BUMPER_CAM = 1,
    DMIX_KRZ_INCAR_CAM = 2,
    DMIX_KRZ_JUMP_CAM = 3,
    DMIX_KRZ_NIS_CAM = 4,
    DMIX_KRZ_COLLISION_CAM = 5,
    MAX_DMIX_CAMS = 6,
};

class SndCamera
{
  public:
    static constexpr int kMaxPlayers = 2;

    // Once a frame from the sound update.
    // TODO: the sound cameras take each player's car and camera and choose the camera mix by the
    // camera action; until then only the previous camera mix is kept.
    static void UpdateCameras();
    // The mixer reads player 0's.
    static inline eCamStates m_CurCamState[kMaxPlayers] = {};
    static inline eCamStates m_PrevCamState[kMaxPlayers] = {};

    static int NumPlayers;
    // Each player's car sound state and the camera's position, render axes (z up).
    static inline JVXCar *m_PLayerCars[kMaxPlayers] = {};
    static inline bVector3 m_CurCamPos[kMaxPlayers] = {};
    static inline bVector3 m_v3WorldCarPos[kMaxPlayers] = {}; // the car's matrix translation
    static UMath::Vector3 m_WorldCarPos[kMaxPlayers];
    static UMath::Vector3 m_WorldCarDir[kMaxPlayers];     // unit length
    static UMath::Vector3 m_WorldCarVel[kMaxPlayers];     // m/s
    static Attrib::StringKey m_NewCamAction[kMaxPlayers]; // empty before any
};

// The car of the player closest to vPosition: by car position, or by camera position when
// CameraRelative. Player 1 only when it exists and is strictly closer than player 0; CarID gets
// the player. Null (CarID untouched) while no player is counted.
JVX_CarState *GetClosestPlayerCar(const bVector3 *vPosition, bool CameraRelative, int &CarID);
// Whether the car's position is strictly closer than fRadius to vPos; false for a null car.
bool IsCarInRadius(JVX_CarState *pCar, const bVector3 *vPos, float fRadius);

// Tells the game sound that a player view's camera action changed: view 1 stores the action's
// name as m_NewCamAction of player 0, view 2 of player 1; other views are ignored.
// TODO: the game audio framework switches its camera-dependent mixes on the change; until then it
// only keeps the name.
void SetNewSndCamAction(const Attrib::StringKey &camtype, int viewID);
