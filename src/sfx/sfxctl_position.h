#pragma once
// The 3-D position controllers. SFXCTL_3DObjPos places one sound source around the listener: the
// owner of the source points it once at the source's position, direction and velocity, which the
// owner keeps alive and current while the controller is attached; every update the controller
// publishes the source's x-y distances (x 100) and azimuths (16-bit angles) seen from the
// reference player's car and camera, the signed relative speeds for the Doppler shift and a
// validity flag, for the mixer's 3-D mix controls. The kinds below only give each source its own
// type record (the rear point keeps its own point). SFXCTL_Helicopter follows a helicopter for its
// 3-D controller and derives the rotor sound's speed, distance and rotation. Made and owned by
// their state; main thread only. The class statics are scratch values of one computation.
#include "base/bvector.h"
#include "sfx/sfxctl.h"

class JVX_HeliState;

// The output words of a 3-D position controller.
enum eTP3DPosInputs
{
    DIST_TO_PLYR_CAR = 0, // x-y distance x 100, -1 without a source
    DIST_TO_PLYR_CAM = 1,
    AZIM_TO_PLYR_CAR = 2, // 16-bit angle: 0 ahead, 0x4000 and 0xBFFF to the sides, 0x8000 behind
    AZIM_TO_PLYR_CAM = 3,
    AZIM_CAM_TO_OBJ = 5,
    AZIM_CAR_TO_OBJ = 6,
    ROT_TO_CAMERA = 10,
    PLAYER_CAR_REF = 11,
    VEL_DELTA_CAR = 13, // signed relative speed x 100, m/s: approaching negative
    VEL_DELTA_CAM = 14,
    RELATIVE_PARMS = 15,
};

// Bits of RELATIVE_PARMS. The mixer clears the two sign-flip bits once it has used them.
constexpr unsigned int kRelParmsValid = 1u;               // there is a source
constexpr unsigned int kRelParmsCarFlip = 0x80000000u;    // the car-relative speed changed sign
constexpr unsigned int kRelParmsCameraFlip = 0x40000000u; // the camera-relative speed changed sign

// 0 while the last position computation used the single-player mix, 1 the two-player mix.
extern int POSMIXTYPE;

class SFXCTL_3DObjPos : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    SFXCTL_3DObjPos() { SetPlayerRef(0); }

    void UpdateParams(float dt) override;
    // The source goes (position and direction); the velocity stays for an owner that keeps it.
    void Detach() override;

    // Picks the reference player (playerRef, or the nearer car in the two-player mix) and
    // computes the distances and azimuths.
    virtual void Generate3DParams(int playerRef);
    virtual void AssignPositionVector(bVector3 *position) { m_pV3ObjPos = position; }
    virtual void AssignDirectionVector(const bVector3 *direction) { m_pV3ObjDir = direction; }
    virtual void AssignVelocityVector(const bVector3 *velocity) { m_pV3ObjVel = velocity; }

    void SetPlayerRef(int player) { m_PlayerRef = player; }
    void GenerateSinglePlayerMix();
    // The signed relative speeds against the reference's car and camera, and their sign flips.
    void UpdateDoppler(int playerRef, float dt);
    // m_CameraAngle = the azimuth of m_v2ObjPosCopy around the reference position and direction.
    static void SetCameraAngle();

    bVector3 *m_pV3ObjPos = nullptr;       // render axes; null: no source
    const bVector3 *m_pV3ObjDir = nullptr; // may be null
    const bVector3 *m_pV3ObjVel = nullptr; // m/s; null: no Doppler
    // 3-D distances, render units: the car now and one update earlier, the camera now and earlier.
    float m_fDistToRef[4] = {};
    int m_PlayerRef = 0;          // the player (0 or 1) whose car and camera are the reference
    float m_fdvelmag_car[2] = {}; // m/s, now and one update earlier: approaching negative
    float m_fdvelmag_cam[2] = {};

    static bVector2 m_v2ObjPosCopy; // the source's x and y
    static const bVector2 *m_pv2AzimRefPos;
    static const bVector2 *m_pv2AzimRefDir; // unit length
    static unsigned short m_CameraAngle;

  private:
    // Words 0 to 3 while there is nothing to place.
    void ClearPlacement();
    void SetRelativeBits(unsigned int set, unsigned int clear);
};

class SFXCTL_3DMomentPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DCarPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DColPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DScrapePos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DTrafficPos : public SFXCTL_3DCarPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DFountainPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DWooshPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DRightWheelPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DLeftWheelPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DRightWindPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DLeftWindPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DTrailerPos : public SFXCTL_3DCarPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DHeliPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_3DVoiceActorPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

// Places the player car's rear sounds 2 m behind the car; with an outside camera less than 3 m
// away (horizontally) the point moves up so that it stays 1 m short of the camera.
class SFXCTL_3DRearPos : public SFXCTL_3DCarPos
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kRearOffset = 2.0f;      // m behind the car
    static constexpr float kCameraClearance = 1.0f; // m the point keeps in front of the camera

    // The rear point becomes the source's position, the car's forward axis its direction.
    void InitSFX() override;
    void UpdateParams(float dt) override;

    bVector3 vRearPos = {0.0f, 0.0f, 0.0f}; // render axes
};

// The helicopter's controller (type 0 of the helicopter state): copies the helicopter's position,
// forward axis and velocity every update into the vectors its 3-D controller (type 1) follows,
// and derives from them and the closest player car the values the rotor sound reads directly.
class SFXCTL_Helicopter : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kSpeedScale = 0.002f; // of the forward speed, m/s, to 0 … 1
    static constexpr float kHoverSpeed = 0.25f;  // below it the speed reads as kHoverLevel
    static constexpr float kHoverLevel = 0.5f;
    static constexpr float kSpeedRange = 1023.0f;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void Detach() override { m_pHeliState = nullptr; }

    JVX_HeliState *m_pHeliState = nullptr; // null while detached
    SFXCTL_3DHeliPos *m_p3DHeliPosCtl = nullptr;
    bVector3 vHeliPos = {0.0f, 0.0f, 0.0f}; // render axes
    bVector3 vHeliFwd = {0.0f, 0.0f, 0.0f}; // the matrix's first row
    bVector3 vHeliVel = {0.0f, 0.0f, 0.0f}; // m/s
    float m_fspeed = 0.0f;                  // 0 … 1023
    float m_fdist = 0.0f;                   // 3-D distance to the closest player's car, render units
    // The heading against the direction to that car, 0 … 1023: 0 heading at it, 512 away.
    int m_Rotation = 0;
};
