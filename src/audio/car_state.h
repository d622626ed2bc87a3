#pragma once
// The audio's copies of the vehicles' states: one JVX_CarState per car sound connection and one
// JVX_HeliState per helicopter, listed while they live so that the sound states and the game can
// find a car's sound by the world id of its body. Every car sound state, controller and object
// reads only these. Positions are in render axes (z up); the body matrix's translation is its row
// v3. Main thread only.
// TODO: the sound connections complete these (the per-frame copy of the car's service packet:
// velocities, acceleration, wheels, engine and driveline; the engine description from the upgrade
// levels); until then a state carries what its maker sets: context, world id, vehicle collection,
// body matrix, velocity, health and whether the car is simulated.
#include "attrib/instance.h"
#include "audio/audio_memory.h"
#include "audio/sound_conn.h"
#include "base/bvector.h"
#include "base/utl_listable.h"
#include "sim/sim_surface.h"
#include "vehicle/itransmission.h"

struct HSIMABLE__;

namespace Sound
{
// One wheel as the sound hears it.
struct Wheel
{
    // On the ground, nothing slipping, the null surface; the previous surface is kept.
    void Reset()
    {
        const SimSurface previous = mPrevTerrainType;
        *this = Wheel();
        mPrevTerrainType = previous;
    }

    bVector2 mWheelSlip = {0.0f, 0.0f};
    float mWheelForceZ = 0.0f;
    float mPercentFsFkTransfer = 0.0f; // 1 - traction
    int mWheelOnGround = 1;
    SimSurface mTerrainType = SimSurface::kNull;
    SimSurface mPrevTerrainType = SimSurface::kNull;
    float mLoad = 0.0f;
    unsigned char mBlownState = 0;
    unsigned char mPrevBlownState = 0;
};

struct Engine
{
    void Reset() { *this = Engine(); }

    int mBoostFlag = 0;
    int mNOSFlag = 0;
    float mNOS = 0.0f;
    float mRPMPct = 0.0f; // 0 at idle to 1 at the red line
    float mThrottle = 0.0f;
    float mBoost = 0.0f;
    int mBlownFlag = 0;
};
} // namespace Sound

enum MovementMode
{
    AI_MOVEMENT = 0,
    PHYSICS_MOVEMENT = 1,
};

enum PlayerZones
{
    PLAYER_ZONE_NONE = 0,
};

struct Driveline
{
    int mGearShiftFlag = 0; // 1 for the one frame in which the gear changed
    int mGear = G_NEUTRAL;  // a GearID
};

class JVX_CarState : public AudioMemBase, public UTL::Collections::Listable<JVX_CarState, 32>
{
  public:
    explicit JVX_CarState(Sound::Context context, unsigned int worldID = 0)
        : Listable(this), mContext(context), mWorldID(worldID)
    {
    }
    // The first listed state of that world id, or null.
    static JVX_CarState *Find(unsigned int worldID)
    {
        for (JVX_CarState *state : GetList())
            if (state->mWorldID == worldID)
                return state;
        return nullptr;
    }
    const bVector4 &GetPosition() const { return mMatrix.v3; }

    float mMaxTorque = 0.0f; // N m
    float mMaxRPM = 0.0f;
    float mMinRPM = 0.0f;
    float mRedline = 0.0f;
    bMatrix4 mMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; // the body's
    bVector3 mVel0 = {0.0f, 0.0f, 0.0f};                                         // m/s
    int mRacePos = 0;
    bVector3 mVel1 = {0.0f, 0.0f, 0.0f}; // last frame's mVel0
    float mBrake = 0.0f;
    bVector3 mAccel = {0.0f, 0.0f, 0.0f}; // m/s/s
    float mEBrake = 0.0f;
    float mFWSpeed = 0.0f; // m/s
    bool mIsShocked = false;
    float mHealth = 1.0f;         // 0 when wrecked
    bool mNosEmptyFlag = false;   // set: the sound plays the empty-nitrous cue
    MovementMode mMovementMode = PHYSICS_MOVEMENT;
    PlayerZones mPlayerZone = PLAYER_ZONE_NONE;
    Sound::Wheel mWheel[SoundConn::kNumWheelSlots];
    unsigned short mSteering = 0; // 65536 a turn
    unsigned short mAngle = 0;
    Sound::Engine mEngine;
    Driveline mDriveline;
    SirenState mSirenState = SIREN_OFF;
    bool mHotPursuit = false;
    Attrib::Instance mAttributes; // the car's vehicle collection
    Attrib::Instance mEngineInfo; // the car's "engineaudio" collection
    Sound::Context mContext;
    bool mSimUpdating = true; // the car's last service was answered
    bool mAssetsLoaded = false;
    unsigned int mWorldID;
    HSIMABLE__ *mHandle = nullptr;
    unsigned int mTrailerID = 0;
    float mOversteer = 0.0f;
    float mUndersteer = 0.0f;
    float mSlipAngle = 0.0f;
    float mVisualRPM = 0.0f; // written by the engine controller, handed to the simulation
    float mTimeSinceSeen = 0.0f;
    int mNISCarID = -1;
    float mDesiredSpeed = 0.0f;
    ControlSource mControlSource = CONTROL_AI;
};

class JVX_HeliState : public AudioMemBase, public UTL::Collections::Listable<JVX_HeliState, 10>
{
  public:
    explicit JVX_HeliState(unsigned int worldID = 0) : Listable(this), mWorldID(worldID) {}
    bMatrix4 mMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bVector3 mVel0 = {0.0f, 0.0f, 0.0f}; // m/s
    bVector3 mVel1 = {0.0f, 0.0f, 0.0f}; // last frame's mVel0
    bVector3 mAccel = {0.0f, 0.0f, 0.0f};
    float mFWSpeed = 0.0f;
    MovementMode mMovementMode = PHYSICS_MOVEMENT;
    PlayerZones mPlayerZone = PLAYER_ZONE_NONE;
    Attrib::Instance mAttributes; // the helicopter's vehicle collection
    Sound::Context mContext = Sound::CONTEXT_COP;
    bool mSimUpdating = true; // the helicopter's last service was answered
    const unsigned int mWorldID;
};
