#pragma once
// The engine's physics as the sound hears it. SFXCTL_Physics (type 0 of every car state) copies
// a car's throttle, RPM, torque and gear onto the audio scale (RPM 1000 to 10000, torque and
// throttle 0 to 100), publishes them to the car sound state every frame and writes the
// car-physics output words; while a cut-scene plays, or the countdown runs for an AI racer, it
// follows the cut-scene's rev curve or a built-in rev pattern instead. SFXCTL_AIPhysics, made only
// as SFXCTL_TruckPhysics, synthesises RPM, torque and gear from the truck's speed and its sound-AI
// mood. Controllers are made and owned by their car state. Main thread only.
#include "audio/snd_ai_state.h"
#include "main/average.h"
#include "sfx/sfxctl.h"

class JVX_CarState;
class MAIEngineRev;
class SFXCTL_Shifting;
struct EngRevDataPoint;
struct bMatrix4;
namespace Vexil
{
struct _h_HHANDLER__;
}

// The car-physics output words, all Q15.
enum eCTL_CARPHYSICS
{
    eCTL_VELOCITY_30MPH = 0,
    eCTL_VELOCITY_60MPH = 1,
    eCTL_VELOCITY_100MPH = 2,
    eCTL_VELOCITY_140MPH = 3,
    eCTL_RPM = 4,
    eCTL_WHEELS_OFF_GRND = 5, // 32767 a wheel on the ground: up to four times that
    eCTL_CAMERA_VIEW = 6,
    eCTL_TRIG_FAR_CRASHCAM = 7,
    eCTL_TRIG_NEAR_CRASHCAM = 8,
    eCTL_PLAYER_POS = 9,
    eCTL_ISACCEL = 10,
    eCTL_ISTRUCK = 11,
};

// The sound's gear numbers: the driveline's GearID values.
enum Gear : int
{
    REVERSE = 0,
    NEUTRAL = 1,
    FIRST_GEAR = 2,
    SECOND_GEAR = 3,
    THIRD_GEAR = 4,
    FOURTH_GEAR = 5,
    FIFTH_GEAR = 6,
    SIXTH_GEAR = 7,
    SEVENTH_GEAR = 8,
};

// Who owns a car's audio RPM during cut-scenes and the countdown.
enum NIS_ENGINE_REVING_STATE
{
    NIS_DISABLED = 0,
    NIS_OFF = 1,                // the physics
    NIS_PATTERN_ON = 2,         // a rev curve or pattern
    NIS_MERGE_WITH_PHYSICS = 3, // the last second of the countdown: back towards the physics
};

class SFXCTL_Physics : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kMinAudioRPM = 1000.0f;
    static constexpr float kMaxAudioRPM = 10000.0f;
    static constexpr float kAcceleratingThrottle = 30.0f; // above it the car is accelerating
    // Vehicle attributes read by key: the truck flag (a bool of the vehicle collection) and the
    // player engine's RPM curve (a Bezier matrix of the engine-audio collection).
    static constexpr uint32_t kIsTruckKey = 0xEACB7696;
    static constexpr uint32_t kRPMCurveKey = 0x07E3C833;

    // Registers the "QRev" and "RevOFF" handlers; the destructor removes them.
    SFXCTL_Physics();
    ~SFXCTL_Physics() override;

    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;
    virtual float GetPhysTRQ() { return PhysicsTRQ; }

    // Cut-scene and countdown revving: time the cut-scene's clock (or 0), dt the frame time (or 0).
    void UpdateNIS(float time, float dt);
    void MsgRevEngine(const MAIEngineRev &message);
    void MsgRevOff(const MAIEngineRev &message);

    bool m_bBlownEngineStreamQueued = false;
    float PhysicsRPM = kMinAudioRPM;
    float RedLineRPM = kMaxAudioRPM; // the car's redline on the audio scale
    float fMinPhysRPM = 0.0f;
    float fMaxPhysRPM = kMaxAudioRPM;
    float fRedLinePhysRPM = kMaxAudioRPM;
    float PhysicsTRQ = 0.0f;
    float fMaxPhysTRQ = 0.0f;
    float m_fThrottle = 0.0f; // 0 to 100, this frame
    float m_OldThrottle = 0.0f;
    float m_OldDesiredSpeed = 0.0f;
    Average m_fDeltaDesiredSpeed{2};
    float m_tHoldDecel = 0.0f; // s an AI car keeps its throttle closed
    bool IsAccelerating = false;
    float t_Last_Deccel = 0.0f;
    float t_Last_Accel = 0.0f;
    Gear m_CurGear = NEUTRAL;
    Gear m_LastGear = NEUTRAL;
    const bMatrix4 *mRPMCurve = nullptr; // a Bezier curve in column 1
    Vexil::_h_HHANDLER__ *mMsgRevEngine = nullptr;
    Vexil::_h_HHANDLER__ *mMsgRevOff = nullptr;

    // Cut-scene revving.
    bool PattternPlay = false; // play a built-in pattern at the next start
    int PatternNumber = 0;     // 5 to 12
    int CarID = -1;            // the car's cut-scene slot
    bool bPlayerEngEnable = false;
    int RevFramesRemaining = 0;
    bool NISRevingEnabled = false;
    NIS_ENGINE_REVING_STATE eCurNisRevingState = NIS_OFF;
    float TimeIntoRev = 0.0f;                  // s
    int NumDataPoints = 0;                     // segments left
    const EngRevDataPoint *pRevData = nullptr; // the current segment's first point
    float NISRPM = kMinAudioRPM;
    float NISTRQ = 0.0f;

  protected:
    // The car sound state's PhysTRQ, PhysRPM, bIsAccelerating, CurGear and fTrottle.
    void PublishToCarState();
    // IsAccelerating for throttle above 30, stamping the state time of a change.
    void SetAccelerating(bool accelerating);
    // A playing cut-scene, or the countdown (for an AI racer's state only when aiRacersOnly),
    // takes this frame's RPM and torque: true when UpdateNIS ran.
    bool UpdateCutSceneOverride(float dt, bool aiRacersOnly);
    bool IsAIRacerState() const;

  private:
    void UpdateThrottle(const JVX_CarState &car, float dt);
    void UpdatePhysicsRPM(const JVX_CarState &car);
    // UpdateNIS's steps: the start from NIS_OFF (false: nothing this frame), the curve, the
    // segment at TimeIntoRev, and the output.
    bool StartNISRev(float time);
    void PlayNISRev(float time, float dt);
    void EvaluateNISSegment();
    void OutputNIS();
};

// The AI engines' RPM climb per frame by gear (R, N, 1st … 7th), before the race kind's factor,
// and the RPM below which a gear shifts down.
inline constexpr float SND_AI_RPM_Lengths_FINE[9] = {40, 40, 40.5f, 21, 12, 6.5f, 3.6f, 2, 1};
inline constexpr float SND_AI_SHORT_TRACK_RPM_Lengths_FINE[9] = {40, 40, 30.5f, 12.5f, 6, 3.5f, 2.6f, 1.5f, 1};
inline constexpr float SND_AI_DRIFT_RPM_Lengths_FINE[9] = {40, 40, 40.5f, 21, 12, 7.5f, 3.6f, 2, 1};
inline constexpr float SND_AI_DOWNSHIFT_RPMS[9] = {6000, 6000, 5700, 6200, 6650, 7000, 7300, 7400, 7500};

class SFXCTL_AIPhysics : public SFXCTL_Physics
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kUpshiftRPM = 9300.0f;
    static constexpr float kZero60Time = 4.5f; // s

    SFXCTL_AIPhysics();
    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override {}

    // RPM per frame this gear may climb.
    float GenDeltaRPM();
    void UpdateAccel(float dt);
    void UpdateRPM(float dt);
    void UpdateTorque(float dt);
    // The gear for the speed, FIRST_GEAR to SEVENTH_GEAR.
    Gear SuggestGear() const;
    void UpdateGear();

    SFXCTL_Shifting *m_pShiftCtl = nullptr;
    SndAIStateManager AIStateManager;
    bool IsDrifting = false;
    bool IsCornering = false;
    float SteadyVelocityFactor = 0.0f; // 0.1 to 1
    float TargetRPMOffset = 0.0f;      // 0 to 700, added after an upshift
    unsigned short m_AngleDeltaRPM_LFO = 0;
    float m_DeltaRPM_LFO_Offset = 0.0f;
    int UpShiftSameGearCount = 0;
    int DownShiftSameGearCount = 0;
    float Zero60Time = 0.0f;
    float m_fDeltaRPM = 0.0f;

  private:
    bool ShiftPlays() const;
};

class SFXCTL_TruckPhysics : public SFXCTL_AIPhysics
{
    SND_DECLARE_TYPE_INFO()
};
