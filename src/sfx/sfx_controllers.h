#pragma once
// The sound controller classes with their type records, as the type registry creates them. The
// type number of each is the one objects name in GetController; the group is the manager kind.
// Each record's creation function makes the controller in the audio pool under its class name.
#include "base/bvector.h"
#include "sfx/sfxctl.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"
#include "sfx/sfxctl_tunnel.h"
#include "sfx/sfxctl_wheel.h"

// TODO: completed by the interactive music controller; until then each class here computes nothing and publishes
// nothing.

class SFXCTL_Wayloom : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: completed by the master-volume and game-state controllers; until then each class here computes nothing and
// publishes nothing.

class SFXCTL_MasterVol : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_GameState : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
};

// TODO: completed by the 3-D position and helicopter controllers; until then each class here computes nothing and
// publishes nothing.

// The owner of a sound source points the controller at the source's vectors once and keeps them
// alive and current while the controller is attached.
class SFXCTL_3DObjPos : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    virtual void AssignPositionVector(bVector3 *position) { m_pV3ObjPos = position; }
    virtual void AssignDirectionVector(const bVector3 *direction) { m_pV3ObjDir = direction; }
    virtual void AssignVelocityVector(const bVector3 *velocity) { m_pV3ObjVel = velocity; }

    bVector3 *m_pV3ObjPos = nullptr;       // render axes; null: no source
    const bVector3 *m_pV3ObjDir = nullptr; // may be null
    const bVector3 *m_pV3ObjVel = nullptr; // m/s; null: no Doppler
};

class SFXCTL_3DMomentPos : public SFXCTL_3DObjPos
{
    SND_DECLARE_TYPE_INFO()
};

class SFXCTL_Helicopter : public SFXCTL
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
