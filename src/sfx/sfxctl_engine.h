#pragma once
// SFXCTL_Engine (type 4 of every car state): the engine sound's own RPM and torque. It takes them
// from the gear-shift controller while a shift plays, from the acceleration-transition controller
// while a transition plays, else from the physics values the car sound state carries; adds the
// shift LFOs, a start-up compression bump, the redline bounce and the clutch slew; computes the
// engine volume and the distance filter; places the engine sound at the car; hands the
// tachometer its RPM; and posts the blown-engine and totalled moments. Made and owned by its car
// state. Main thread only.
#include "audio/sound_utils.h"
#include "base/bvector.h"
#include "main/average.h"
#include "sfx/sfxctl.h"

namespace Vexil
{
struct _h_HHANDLER__;
}
class MNotifyVehicleDestroyed;
class MCountdownDone;
class SFXCTL_Shifting;
class SFXCTL_AccelTrans;
class SFXCTL_Physics;
class SFXCTL_3DObjPos;
class JVX_CarState;

// The engine's output words.
enum eCTLOUT_ENGINE
{
    eCTLOUT_ENGINE_UPGRADELVL = 0,    // Q15 by the engine upgrade level
    eCTLOUT_ENGINE_COMPRESS_TRIG = 1, // 32767 in the frame a compression bump starts
    eCTLOUT_ENGINE_VOLUME_SCL = 2,    // the engine description's Master_Vol
};

class SFXCTL_Engine : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kRedlineRPM = 9800.0f;
    static constexpr float kClutchSlewRPM = 2500.0f;     // at or below it a player's clutch slews
    static constexpr float kClutchRiseRPM = 999.0f;      // per frame
    static constexpr float kClutchFallRPM = 60.0f;       // per frame
    static constexpr float kMergeWithPhysicsTime = 0.7f; // s after the countdown
    // Moment collections of the "MomentStrm" port.
    static constexpr uint32_t kBlownEngineMoment = 0xBC2DFA2F;     // "blownengine"
    static constexpr uint32_t kEngineBreakdownMoment = 0xBAE41D1B; // "engine_breakdown"
    static constexpr uint32_t kTotalledMoment = 0xC565AC30;        // "totalled"

    // Registers the MNotifyVehicleDestroyed and MCountdownDone handlers ("Gameplay"); the
    // destructor removes them.
    SFXCTL_Engine();
    ~SFXCTL_Engine() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;

    virtual void UpdateRPM(float dt);
    virtual void UpdateTorque(float dt);
    virtual void UpdateVolume(float dt);
    virtual void UpdateRedlining(float dt);
    virtual float GetEngRPM() { return m_fEng_RPM; }
    virtual float GetSmoothedEngRPM() { return m_fSmoothedEng_RPM; }
    virtual float GetEngTorque() { return m_fEng_Trq; }
    virtual float GetSmoothedEngTorque() { return m_fSmoothedEng_Trq; }
    virtual void UpdateEngineLFO_FX(float dt);

    void UpdateClutchState();
    void UpdateCompression(float dt);
    void UpdateFilterFX();
    void MessageVehicleDestroyed(const MNotifyVehicleDestroyed &message);
    void MsgCountdownDone(const MCountdownDone &message);

    SFXCTL_Shifting *m_pShiftCtl = nullptr;
    SFXCTL_AccelTrans *m_pAccelTransitionCtl = nullptr;
    SFXCTL_Physics *m_pPhysicsCtl = nullptr;
    SFXCTL_3DObjPos *m_p3DCarPosCtl = nullptr;
    bVector3 vCarPos = {0.0f, 0.0f, 0.0f}; // render axes
    Average Trq{3};
    Average Rpm; // not read
    Average VisRpmAvg{2};
    float tMergeWithPhysicsOffStart = 0.0f; // s left of the tachometer's blend after the countdown
    bool bPreRace = false;                  // a standing start whose countdown has not finished
    int m_iEngineVol = 0;                   // Q15 plus the volume LFO
    bool bIsRedlining = false;
    bool bWasRedlining = false;
    // Levels the hybrid engines scale by: the redline sample's (0 outside the redline, 0.85 in it)
    // and the engine's (1 outside, 0.15 in it).
    cInterpLine RedLineSampFactor;
    cInterpLine RedLineEngFactor;
    bool bRedliningBounce = false;
    float RedlineingVisualOffset = 0.0f; // RPM off the tachometer while bouncing
    float m_fEng_RPM = 0.0f;
    float m_fPrevRPM = 0.0f;
    float m_fSmoothedEng_RPM = 0.0f;
    float m_fEng_Trq = 0.0f;
    float m_fSmoothedEng_Trq = 0.0f;
    int m_Rotation = 0;
    bool m_bIsEngineBlown = false;
    int m_DistanceFltr = 0; // Q15
    bool bClutchStateOn = false;
    float m_VOL_LFO = 0.0f;
    float m_RPM_LFO = 0.0f;
    float m_TRQ_LFO = 0.0f;
    unsigned short m_aglRPM_LFO = 0; // 65536 a turn
    unsigned short m_aglTRQ_LFO = 0;
    unsigned short m_aglVOL_LFO = 0;
    bool bPlayCompression = true; // one bump at the next update
    cPathLine m_ComppressionRPM;
    Vexil::_h_HHANDLER__ *mmsgMVehicleDestroyed = nullptr;
    Vexil::_h_HHANDLER__ *mmsgMCoundown = nullptr;

  private:
    bool IsShiftPlaying() const;
    bool IsTransitionPlaying() const;
    bool IsPlayerCar() const;
    // vCarPos ahead of the car, and the 3-D position's direction at its forward axis.
    void PlaceEngine(const JVX_CarState &car);
    // The blown-engine moment, once per attachment.
    void CheckBlownEngine(const JVX_CarState &car);
    // The tachometer's RPM for source RPM r, with the redline bounce.
    float VisualRPM(float r);
    // The car's tachometer value (0 to 1) from the audio one: a player's follows the physics before a
    // standing start and blends over to the audio one after the countdown.
    float TachometerValue(float audio, float dt);
};
