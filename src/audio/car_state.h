#pragma once
// The audio's copies of the vehicles' states: one JVX_CarState per car sound connection and one
// JVX_HeliState per helicopter, listed while they live so that the sound states and the game can
// find a car's sound by the world id of its body. Every car sound state, controller and object
// reads only these. The connection builds a state from the car's vehicle collection (engine limits
// and the engine description chosen by the upgrade levels) and copies the car's service packet
// into it once a frame. Positions are in render axes (z up); the body matrix's translation is its
// row v3. Main thread only.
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

    // Slot slot of the car's service packet; the surface and blow-out state seen before move to
    // the previous ones.
    void Update(const SoundConn::Pkt_Car_Service &packet, unsigned int slot);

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
    // The boost fields are the induction's: the service leaves them.
    void Update(const SoundConn::Pkt_Car_Service &packet);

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
    // A new gear raises the shift flag for this one frame.
    void Update(int gear);

    int mGearShiftFlag = 0; // 1 for the one frame in which the gear changed
    int mGear = G_NEUTRAL;  // a GearID
};

namespace Sound
{
// The velocities of the frame: last frame's moves to previous, the published one becomes current,
// the acceleration is their difference over dt, s (left as it was when dt is not above 0, which
// would divide by nothing), and the forward speed is the current one's length (0 when its square
// is at most 5e-11).
void UpdateMotion(bVector3 &vel0, bVector3 &vel1, bVector3 &accel, float &fwSpeed, const bVector3 &published, float dt);
// The length of v, correctly rounded (0 when its square is at most 5e-11), so that a distance or a
// speed on a threshold compares as that value.
float ExactLength(const bVector3 &v);
} // namespace Sound

// A car's state. The engine limits come from the vehicle's engine (entry 0 of its "engine"
// array), the engine description from its "engineaudio" array by the upgrade levels; a vehicle
// without them gets the attribute defaults.
class JVX_CarState : public AudioMemBase, public UTL::Collections::Listable<JVX_CarState, 32>
{
  public:
    // vehicle: the car's "pvehicle" collection (null: the defaults).
    JVX_CarState(const Attrib::Collection *vehicle, Sound::Context context, unsigned int worldID, HSIMABLE__ *handle);
    explicit JVX_CarState(Sound::Context context, unsigned int worldID = 0)
        : JVX_CarState(nullptr, context, worldID, nullptr)
    {
    }
    ~JVX_CarState() override = default;
    JVX_CarState(const JVX_CarState &) = delete;
    JVX_CarState &operator=(const JVX_CarState &) = delete;

    // The upgrade step the player's engine sounds at, 0 to 4: the levels the car lacks of the four
    // plus its installed level; set by every player car built and kept for the AI racers after.
    static int PlayerUpgrade;
    // The entry of the upgrade-ordered "engineaudio" array that a car of upgrades levels at level
    // plays, for an array of count entries; 0 for an empty array.
    static int UpgradeIntervals(int level, int upgrades, int count);
    // The car's "engineaudio" collection: by its installed level, an AI racer's by the player's
    // upgrade step; the class default when the entry names none.
    static const Attrib::Collection *GenerateUpgradedEngine(const Attrib::Instance &vehicle, Sound::Context context,
                                                            int playerUpgrade);

    // The frame's answered service: velocity the published one (m/s), dt s.
    void OnServiced(const SoundConn::Pkt_Car_Service &packet, const bVector3 &velocity, float dt);
    // The car did not answer: it stands, on the ground on the null surface, its engine off.
    void OnServiceFailed();
    float GetVelocityMagnitudeMPH() const;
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
    float mHealth = 1.0f;       // 0 when wrecked
    bool mNosEmptyFlag = false; // set: the sound plays the empty-nitrous cue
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
    const unsigned int mWorldID;
    HSIMABLE__ *mHandle = nullptr;
    unsigned int mTrailerID = 0;
    float mOversteer = 0.0f;
    float mUndersteer = 0.0f;
    float mSlipAngle = 0.0f;
    float mVisualRPM = 0.0f;       // written by the engine controller, handed to the simulation
    bool mVisualRPMPlayed = false; // an engine controller has written mVisualRPM
    float mTimeSinceSeen = 0.0f;
    int mNISCarID = -1;
    float mDesiredSpeed = 0.0f;
    ControlSource mControlSource = CONTROL_AI;
};

class JVX_HeliState : public AudioMemBase, public UTL::Collections::Listable<JVX_HeliState, 10>
{
  public:
    // vehicle: the helicopter's "pvehicle" collection (null: the defaults).
    JVX_HeliState(const Attrib::Collection *vehicle, unsigned int worldID);
    explicit JVX_HeliState(unsigned int worldID = 0) : JVX_HeliState(nullptr, worldID) {}
    ~JVX_HeliState() override = default;
    JVX_HeliState(const JVX_HeliState &) = delete;
    JVX_HeliState &operator=(const JVX_HeliState &) = delete;

    // The frame's answered service: the published matrix and velocity (m/s), dt s.
    void OnServiced(const bMatrix4 &matrix, const bVector3 &velocity, float dt);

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
