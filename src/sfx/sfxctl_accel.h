#pragma once
// Two controllers that shape the engine sound beyond the physics values. SFXCTL_AccelTrans (type
// 3) plays short transitions when the throttle opens: a rev flare from idle when the car is
// floored nearly stopped, an attack (an RPM dip and volume swell) when it opens hard at speed;
// the engine controller follows it while one runs. SFXCTL_HybridMotor (type 5) drives the
// synthesised engines: the synthesiser's frequency from the engine RPM, the mix of the sampled
// engine and the two sweeps from torque and RPM change, their volumes and low pass, and a
// steady-cruise flag and RPM-change level. Made and owned by their car state. Main thread only.
#include "audio/sound_utils.h"
#include "base/bvector.h"
#include "main/average.h"
#include "main/table.h"
#include "sfx/sfxctl.h"

class SFXCTL_Engine;
class SFXCTL_Shifting;
namespace Attrib
{
namespace Gen
{
class acceltrans;
}
} // namespace Attrib

enum FX_ACCEL_STATE
{
    FX_ACCEL_STATE_NONE = 0,
    FX_ACCEL_STATE_ATTACK = 1,
    FX_ACCEL_STATE_IDLE_REVING = 2,
    FX_ACCEL_STATE_IDLE_ENGAGING = 3,
    FX_ACCEL_STATE_INTERRUPT = 4,
};

class SFXCTL_AccelTrans : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kThrottleJump = 30.0f; // of 100, in one frame
    static constexpr float kAttackSpacing = 2.0f; // s between attacks
    static constexpr float kIdleRevMaxMPH = 15.0f;
    static constexpr float kIdleRevMaxRPM = 1500.0f;
    static constexpr float kAttackMinRPM = 3000.0f;
    static constexpr float kEngOffSweetMinRPM = 6000.0f;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void Destroy() override {}
    void UpdateParams(float dt) override;

    // A transition is running.
    bool IsActive() const { return eAccelTransFxState != FX_ACCEL_STATE_NONE; }
    float GetCurRPM() const { return m_InterpEngRPM.CurValue; }
    float GetCurTorque() const { return m_InterpEngTorque.CurValue; }
    float GetCurVol() const { return m_InterpEngVol.CurValue; }

    bool ShouldBeginAccelTrans_Idle() const;
    bool ShouldBeginAccelTrans() const;
    bool ShouldPlayEngOffSweet() const;
    void BeginAccelTrans();
    void BeginAccelTrans_Idle();
    void UpdateState(float dt);
    void UpdateRPM(float dt);
    void UpdateTRQ(float dt);

    SFXCTL_Engine *m_pEngineCtl = nullptr;
    SFXCTL_Shifting *m_pShiftCtl = nullptr;
    cInterpLine m_InterpEngRPM;
    cInterpLine m_InterpEngVol;
    cInterpLine m_InterpEngTorque;
    FX_ACCEL_STATE eAccelTransFxState = FX_ACCEL_STATE_NONE;
    float t_LastAccelTrans = 0.0f; // running time, s
    bool IsAccelerating = false;
    bool OldIsAccelerating = false;
    const Attrib::Gen::acceltrans *m_pAccelTransDataSet = nullptr;
    bool PlayEngOffSweet = false; // the throttle-off sweetener was asked for this frame

  private:
    // This frame's throttle minus last frame's, 0 to 100 (0 without a physics controller).
    float ThrottleJump() const;
};

// The hybrid output words, Q15.
enum eCTLOUT_HYBRID
{
    eCTLOUT_HYBRID_HIGH_VEL_STEADY = 0,
    eCTLOUT_HYBRID_DELTA_RPM = 1,
};

// How the sampled engine and the two sweeps are mixed: levels 0 to 1 and the low-pass cut-off.
struct EngineMix
{
    float Sorq = 0.0f;
    float AccelMandolo = 0.0f;
    float DecelMandolo = 0.0f;
    int Cutoff = 0;
};

class SFXCTL_HybridMotor : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kCrossFadePoints = 5;
    static constexpr float kFullAccelTorque = 35.0f;   // at or above it the acceleration mix alone
    static constexpr float kSteadyMinMPH = 30.0f;      // cruise faster than this
    static constexpr float kSteadyMaxDeltaRPM = 30.0f; // with the RPM changing less than this a frame
    static constexpr float kSteadyTime = 3.0f;         // s of cruise before it counts as steady

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;

    void UpdateDeltaRPM();
    void UpdateSingleMixEng(float dt);
    void UpdateDualMixEng(float dt);
    void UpdateVolumeRedlining();
    // The deceleration crossfade's points from the engine description's sweep range.
    void SetupCrossfade();

    SFXCTL_Engine *m_pEngineCtl = nullptr;
    SFXCTL_Shifting *m_pShiftingCtl = nullptr;
    SFXCTL_AccelTrans *m_pAccelTranCtl = nullptr;
    float tSteadyDuration = 0.0f; // running time the current steady cruise began, s
    int m_EngVolSORQ = 0;         // Q15
    int m_EngVolAccelMandolo = 0;
    int m_EngVolDecelMandolo = 0;
    bVector2 CrossFadesPoints[kCrossFadePoints] = {};
    Graph DecelCrossfadeMix{CrossFadesPoints, kCrossFadePoints}; // x synthesiser RPM, y 0 to 1
    int m_EngVolRedLine = 0;
    int mPrevDeltaRPM = 0;
    float m_MandoloLPFVal = 24000.0f;
    bool m_bSORQLPF = false;
    unsigned short SteadyFrameCnt = 0;
    Average m_AvgDeltaRPM{4};
    float m_CurPhyDeltaRPMVal = 0.0f;
    float m_CurAudDeltaRPMVal = 0.0f;
    float mPrevPhyDeltaRPM = 0.0f;
    float PrevRPM = 0.0f;
    float m_MandoloScaledRPM = 0.0f;
    EngineMix m_EngineMix;
    float PercentOfAccelThreshold = 0.0f;
    float PercentOfDecelThreshold = 0.0f;

  private:
    // The torque's share of the acceleration mix, 0 to 1, and the thresholds' percentages.
    float UpdateMixShares();
    // The mix moves to decel + (accel - decel) x t, stepped when slewing.
    void MoveMix(const EngineMix &accel, const EngineMix &decel, float t, bool slewing);
    // The three volumes from the mix and the engine volume; sorqVol the sampled engine's level.
    void SetVolumes(float sorqVol, bool slewing);
    bool IsShifting() const;
    bool IsAttacking() const;
};
