#pragma once
// SndCamera: the sound's snapshot of each player's camera and car, taken once a frame by
// UpdateCameras from the player-car sound states and the cameras of the player views, and read by
// every sound object and manager; and the camera mix the mixer uses, chosen from the camera
// director's action. Static tables of two entries (player 0 and 1), render axes (z up), world
// units. Owns nothing: the cameras belong to the views, the car states to their managers. Main
// thread only.
#include "attrib/attrib_key.h"
#include "base/bvector.h"
#include "render/eview.h"

class Camera;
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

    // Once a frame from the sound update: each player's car and camera, and a new camera mix when
    // the director's action changed since the last frame.
    static void UpdateCameras();
    // The camera of the player, or player 0's when that player has none (null before any).
    static Camera *GetCam(int nPlayer);

    static int NumPlayers; // players counted by the last update; 1 at load
    // NumPlayers, at most kMaxPlayers: the players whose entries of the tables are read.
    static int CountedPlayers();
    static inline JVXCar *m_PLayerCars[kMaxPlayers] = {};
    static inline Camera *m_pCams[kMaxPlayers] = {};
    // The mixer reads player 0's.
    static inline eCamStates m_CurCamState[kMaxPlayers] = {};
    static inline eCamStates m_PrevCamState[kMaxPlayers] = {};
    // The director's action in force, and the one it announced last (empty before any).
    static Attrib::StringKey m_CamAction[kMaxPlayers];
    static Attrib::StringKey m_NewCamAction[kMaxPlayers];

    static inline bVector3 m_CurCamPos[kMaxPlayers] = {};
    static inline bVector3 m_CurCamDir[kMaxPlayers] = {};
    static inline bVector3 m_CurCamTarget[kMaxPlayers] = {};
    static inline bVector2 m_NormCamDir[kMaxPlayers] = {};   // the direction's x-y, unit length
    static inline bVector2 m_AvergeCamDir[kMaxPlayers] = {}; // the same
    static inline bVector2 m_WorldCamPos[kMaxPlayers] = {};  // the camera position's x-y
    static inline bVector2 m_AveragedCamPos[kMaxPlayers] = {};
    static inline bVector2 m_WorldCarPos[kMaxPlayers] = {};    // the car position's x-y
    static inline bVector2 m_CenteredCarPos[kMaxPlayers] = {}; // car minus camera, x-y
    static inline bVector3 m_v3WorldCarPos[kMaxPlayers] = {};  // the car's matrix translation
    static inline bVector3 m_v3WorldCarDir[kMaxPlayers] = {};  // the car's forward axis, matrix row 0
    static inline bVector2 m_NormCarDir[kMaxPlayers] = {};     // its x-y, unit length
    static inline bVector3 m_v3WorldCarVel[kMaxPlayers] = {};  // m/s
    static inline float m_WorldCarVel[kMaxPlayers] = {};       // speed, m/s
    static inline bVector3 m_v3WorldCamVel[kMaxPlayers] = {};  // m/s
    // Not written by the update.
    static inline bVector2 m_CenteredCamPos[kMaxPlayers] = {};
    static inline bVector2 m_AverageCarPos[kMaxPlayers] = {};
};

// The car of the player closest to vPosition: by car position, or by camera position when
// CameraRelative. Player 1 only when it is counted and strictly closer than player 0; CarID gets
// the player. Null (CarID untouched) while no player is counted.
JVX_CarState *GetClosestPlayerCar(const bVector3 *vPosition, bool CameraRelative, int &CarID);
// The same by car position, the player not wanted.
JVX_CarState *GetClosestPlayerCar(const bVector3 *vPosition);
// The first counted player whose car is strictly closer than distance to objectpos, or null.
JVXCar *GetPlayerCarInRadius(bVector3 &objectpos, float distance);
// Whether the car is strictly closer than fRadius to vPos; false without a car.
bool IsCarInRadius(JVX_CarState *pCar, const bVector3 *vPos, float fRadius);
// Of the cop-car manager's attached states in order, the car of the last one within 32767 of
// player 0's car (not the nearest); null when none.
JVX_CarState *GetClosestCopCarToCamera();

// The camera director's new action for a view: view 1 announces it for player 0, view 2 for
// player 1; other views are ignored. The next UpdateCameras acts on it.
void SetNewSndCamAction(Attrib::StringKey camtype, EVIEW_ID viewID);
