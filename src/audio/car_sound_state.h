#pragma once
// The car sound states: JVXCar and its kinds attach to a car's audio state (JVX_CarState) while
// the car is in range. At attach a car state picks the car's engine, acceleration, shift-pattern
// and turbo descriptions (the shift and turbo ones by the installed upgrade levels; the first car
// attached since the last new game play gives its turbo to every later car); while attached it
// carries what the car's controllers and sound objects share (torque, RPM, gear, throttle,
// camera view). JVXTunerCar serves a local player, JVXAITunerCar an AI racer, JVXCopCar and
// JVXTruck the cars that announce a drive-by past the player, JVXTrafficCar a traffic car. The
// descriptions hold references on their collections. Main thread only.
#include "attrib/attrib_classes.h"
#include "audio/sound_state.h"
#include "base/bvector.h"
#include "sfx/sfxctl.h"
#include "vehicle/itransmission.h"

class SFXCTL_Physics;
struct emEvent;

// Which engine synthesis a car state plays.
enum eMANDOLO_ENG_TYPE
{
    eMANDOLO_ENG_SORQ = 0,
    eMANDOLO_ENG_SINGLE = 1,
    eMANDOLO_ENG_DUAL = 2,
};

// Messages the car's sound objects send to their car state.
enum eSFXMessageType
{
    SFX_CHANGEGEAR = 1,
    SFX_BOTTOMOUT = 5,   // a: the intensity << 8
    SFX_TRUNKBOUNCE = 6, // a: the bits of the float intensity
};

// The point of view of a camera with no anchor.
constexpr int kPovNoAnchor = 7;

class JVXCar : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
  public:
    // The vehicle's shift-pattern and turbo arrays: UpgradeSpecs, a description and the lowest
    // upgrade level it serves, by ascending level.
    static constexpr uint32_t kShiftPatternsKey = 0x8AE8BEE0;
    static constexpr uint32_t kTurboSFXKey = 0x0E9BFB66;

    JVXCar();

    void Attach(void *pAttachment) override;
    bool Detach() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    virtual void ProcessSoundSphere() {}
    virtual void UpdateCarPhysics() {}
    virtual void StartHonkHorn() {}
    virtual void StopHonkHorn() {}
    virtual bool IsHonking() { return false; }
    virtual eSorqUpgradeLevel GetEngineUpgradeLevel() { return m_EngUGL; }
    virtual void SFXMessage(eSFXMessageType type, int a, int b);
    virtual void UpdatePov();
    virtual void UpdateRotation();

    // The attached car's engine description, else the front end's.
    const Attrib::Gen::engineaudio &GetEngineAttributes() const;
    // The car's speed, mph; 0 while detached.
    float GetVelocityMagnitudeMPH() const;
    bool IsHoodCameraOn() const;
    bool IsBumperCameraOn() const;
    void SetPhysicsCTLPtr(SFXCTL_Physics *physics) { m_pPhysicsCTL = physics; }
    void SetFinalAudioRPM(float rpm) { m_fAudioRPM = rpm; }
    eMANDOLO_ENG_TYPE GetEngineType() const { return m_EngineType; }

    int m_nHornState = 0;
    Attrib::Gen::engineaudio m_FEEngineAttribs; // used while not attached (front end)
    SFXCTL_Physics *m_pPhysicsCTL = nullptr;
    // Published by the physics controller every frame.
    float PhysTRQ = 0.0f; // 0 to 100
    float PhysRPM = 0.0f; // 1000 to 10000
    bool bIsAccelerating = false;
    int CurGear = G_NEUTRAL; // a GearID
    float fTrottle = 0.0f;   // 0 to 100
    float m_fAudioRPM = 0.0f;
    float t_CurTime = 0.0f;   // shadows of the base's times, not read by the base
    float t_DeltaTime = 0.0f; //
    bool m_bIsInSoundSphere = false;
    bVector3 m_v3CurSpherePos = {0.0f, 0.0f, 0.0f};
    float m_fSphereRadius = 0.0f;
    void *m_pDriverInfo = nullptr;
    eMANDOLO_ENG_TYPE m_EngineType = eMANDOLO_ENG_SORQ;
    eSorqUpgradeLevel m_nTrueEngineUpgradeLevel = SORQ_LEVEL2;
    eSorqUpgradeLevel m_EngUGL = SORQ_LEVEL2;
    eSorqUpgradeLevel m_TurboUGL = SORQ_LEVEL0;
    eSorqUpgradeLevel m_NOSUGL = SORQ_LEVEL0;
    eSorqUpgradeLevel m_TireUGL = SORQ_LEVEL0;
    eSorqUpgradeLevel m_TransmissionUGL = SORQ_LEVEL0;
    int m_PovType = 0;       // the player's camera point of view, a POVTypes value (7: no anchor)
    int m_IsDriveCamera = 0; // the player's camera is the driving camera
    int m_Rotation = 0;
    Attrib::Gen::engineaudio mEngineInfo;
    Attrib::Gen::shiftpattern mShiftInfo;
    Attrib::Gen::turbosfx mTurboInfo;
    Attrib::Gen::acceltrans mAccelInfo;

    // The shift and turbo collections of the first car attached since the last new game play;
    // every later car plays that turbo. The sound manager clears both when a new game play
    // starts.
    static inline const Attrib::Collection *g_ShiftInfo = nullptr;
    static inline const Attrib::Collection *g_TurboInfo = nullptr;

  private:
    void ChooseDescriptions();
};

// A local player's car: follows the player's camera and takes the bottom-out and trunk-bounce
// requests that the player car's sound objects consume (they clear the flags).
class JVXTunerCar : public JVXCar
{
    SND_DECLARE_STATE_INFO()
  public:
    void UpdateParams(float dt) override;
    void SFXMessage(eSFXMessageType type, int a, int b) override;
    // From the first camera mover of the first player's view.
    void UpdatePov() override;
    void UpdateRotation() override;
    virtual void Play(void *) {}

    int m_playerID = 0;
    float m_fCarVolume = 0.0f;
    bool BottomOutPlay = false;
    int BottomOutIntensity = 0;
    bool TrunkBouncePlay = false;
    float TrunkBounceInstensity = 0.0f;
    bool PlayBackFire = false;
    bool bFirstUpdate = true;

  private:
    void FirstUpdate() { bFirstUpdate = false; }
};

// An AI racer. Registers a world event handler (the siren stream) for its lifetime.
class JVXAITunerCar : public JVXCar
{
    SND_DECLARE_STATE_INFO()
  public:
    static constexpr float kDriveByRadius = 12.0f;     // m from the closest player car
    static constexpr float kDriveByMinClosing = 15.0f; // m/s

    JVXAITunerCar();
    ~JVXAITunerCar() override;

    void UpdateParams(float dt) override;
    void SFXMessage(eSFXMessageType type, int a, int b) override;
    static void ProcessEvent(emEvent *) {}
    unsigned int GetDriveByID() const { return mDriveByID; }

    int m_PitchOffset = 0;
    bool mPhysicsChangedGear = false; // the physics reported a gear change this frame

  protected:
    // A drive-by past the closest player car; for a cop also the "BlewByCop" moment.
    void UpdatAIDriveBy(float dt);

  private:
    // Stands for the state in drive-by records: a state's address does not fit their 32 bits.
    const unsigned int mDriveByID;
    bool mEventHandlerAdded = false;
};

class JVXTruck : public JVXAITunerCar
{
    SND_DECLARE_STATE_INFO()
  public:
    void UpdateParams(float dt) override;
};

// Plays the engine bank assignment's cop V8 when it holds one.
class JVXCopCar : public JVXAITunerCar
{
    SND_DECLARE_STATE_INFO()
  public:
    void Attach(void *pAttachment) override;
    void UpdateParams(float dt) override;
};

class JVXTrafficCar : public CSTATE_Base
{
    SND_DECLARE_STATE_INFO()
  public:
    void Attach(void *pAttachment) override;
    bool Detach() override;
    bool IsLargeTrafficCar = false; // cleared on every attach
};
