/*
 * Computes two stages of a car's engine sound: short RPM, volume and torque transitions when the
 * throttle is pressed, and the mix of the engine voices. SFXCTL_AccelTrans watches the throttle
 * edge, runs a small state machine over three interpolators and asks the shift controller for
 * extra sounds. SFXCTL_HybridMotor reads that state together with the engine and shift
 * controllers, averages the RPM change per frame, and turns it and the torque into mix levels, a
 * filter cutoff and volumes. UpdateMixerOutputs then publishes cruise and RPM-change levels. The
 * mix and volumes carry over between frames, because most changes are slewed from the last values.
 */
#include "sfx/sfxctl_accel.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "gameplay/inis.h"
#include "main/timer.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kAttackRPMLift = 1000; // RPM above the physics an attack starts at
constexpr int kAttackRPMTime = 500;  // ms
constexpr float kAttackVol = 0.8f;
constexpr int kAttackVolTime = 200; // ms
constexpr float kAttackTorque = 100.0f;
constexpr int kHoldTorqueTime = 10; // ms of a constant torque line
constexpr float kMandoloRPMSpan = 9000.0f;
// A full swing from 0 to 1 takes five frames; the cutoff and volume steps below likewise cover
// their full ranges in five.
constexpr float kMixSlew = 0.2f;   // mix level per frame
constexpr int kCutoffSlew = 6000;  // per frame
constexpr int kVolumeSlew = 7000;  // Q15 per frame
constexpr int kFullCutoff = 25000; // the synthesiser's open low pass
// Brings a cutoff of 25000 to about 32767, the top of the Q15 range.
constexpr float kCutoffToQ15 = 1.31068f;
constexpr float kDeltaRPMBias = 10.0f;
// Rising from 0 to 32767 takes 34 frames at this step and falling back 168 at the next, so the
// cruise level comes in much faster than it leaves.
constexpr int kSteadyRiseStep = 983; // Q15 per frame
constexpr int kSteadyFallStep = 196;
constexpr int kDeltaRPMStep = 3000;
constexpr int kSteadyBumpFrames = 150; // random frames before the next cruise bump, plus the least
constexpr int kSteadyBumpMinFrames = 60;

int RoundToInt(float v)
{
    // Rounding first keeps a blend that lands just under a whole number, such as 11999.9, from
    // dropping to 11999.
    return TruncateToInt(std::round(v));
}

float Lerp(float from, float to, float t)
{
    // Not clamped: a t outside 0 to 1 would overshoot. The callers pass shares that come from a
    // Slope over 0 to 1.
    return from + (to - from) * t;
}

// d as a share of a data threshold, 0 to 1. A threshold of 0 makes any change a full one, not a
// division by zero (the slope's empty range answers as a step).
float ShareOf(float d, float threshold)
{
    return Slope(0.0f, 1.0f, 0.0f, threshold).GetValue(d);
}

const SFXCTL_Physics *PhysicsOf(const JVXCar *car)
{
    // A missing car gives null, and the helpers below read a missing neighbour as inactive, so the
    // conditions that use them need no null checks of their own.
    return car != nullptr ? car->m_pPhysicsCTL : nullptr;
}

bool NISReving(const JVXCar *car)
{
    const SFXCTL_Physics *physics = PhysicsOf(car);
    return physics != nullptr && physics->NISRevingEnabled;
}

bool Shifting(const SFXCTL_Shifting *shift)
{
    return shift != nullptr && shift->IsShifting();
}

SHIFT_STAGE StageOf(const SFXCTL_Shifting *shift)
{
    return shift != nullptr ? shift->eShiftState : SHFT_NONE;
}

bool Transition(const SFXCTL_AccelTrans *accel)
{
    return accel != nullptr && accel->IsActive();
}
} // namespace

// ---- acceleration transitions ----

int SFXCTL_AccelTrans::GetController(int i)
{
    static constexpr int kNeeds[] = {SFXCTL_ENGINE, SFXCTL_SHIFT};
    return AskController(i, kNeeds);
}

void SFXCTL_AccelTrans::AttachController(SFXCTL *c)
{
    // A controller fills at most one field: the engine is tried only when the shift controller did
    // not match.
    if (!KeepController(c, SFXCTL_SHIFT, m_pShiftCtl))
        KeepController(c, SFXCTL_ENGINE, m_pEngineCtl);
}

void SFXCTL_AccelTrans::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
    if (m_pJVXCar == nullptr)
        return;
    m_UGL = m_pJVXCar->GetEngineUpgradeLevel();
    // Points into the car object instead of copying, so the car has to outlive its use.
    m_pAccelTransDataSet = &m_pJVXCar->mAccelInfo;
}

void SFXCTL_AccelTrans::InitSFX()
{
    eAccelTransFxState = FX_ACCEL_STATE_NONE;
    t_LastAccelTrans = 0.0f;
    IsAccelerating = OldIsAccelerating = false;
    PlayEngOffSweet = false;
}

void SFXCTL_AccelTrans::UpdateParams(float dt)
{
    // The AI racers' and the trucks' engines play no transitions.
    if (m_pJVXCar == nullptr || m_pAccelTransDataSet == nullptr || m_pStateBase->m_eStateType == eMM_AIRACECAR ||
        m_pStateBase->m_eStateType == eMM_TRUCK)
        return;
    // The old flag has to be saved before the new one is read, since the two together reveal the
    // edge. Transitions start only on the frame the throttle goes down; holding it does not start
    // another. PlayEngOffSweet is likewise true for a single update.
    OldIsAccelerating = IsAccelerating;
    PlayEngOffSweet = false;
    IsAccelerating = m_pJVXCar->bIsAccelerating;
    if (IsAccelerating && !OldIsAccelerating)
    {
        // The rev from standstill is tested first and wins should both tests pass.
        if (ShouldBeginAccelTrans_Idle())
            BeginAccelTrans_Idle();
        else if (ShouldBeginAccelTrans())
            BeginAccelTrans();
    }
    // The release sound is requested through the shift controller, so without one nothing is asked
    // for and the flag stays false.
    if (!IsAccelerating && OldIsAccelerating && ShouldPlayEngOffSweet() && m_pShiftCtl != nullptr)
    {
        m_pShiftCtl->m_bNeed_DeccelSnd = true;
        PlayEngOffSweet = true;
    }
    // Runs last, so a transition begun above already advances by dt in this frame.
    UpdateState(dt);
}

float SFXCTL_AccelTrans::ThrottleJump() const
{
    const SFXCTL_Physics *physics = PhysicsOf(m_pJVXCar);
    // Measured against the throttle value the physics controller kept; without that controller the
    // answer is 0, no jump.
    return physics != nullptr ? m_pJVXCar->fTrottle - physics->m_OldThrottle : 0.0f;
}

bool SFXCTL_AccelTrans::ShouldBeginAccelTrans_Idle() const
{
    return m_pJVXCar->GetVelocityMagnitudeMPH() <= kIdleRevMaxMPH && ThrottleJump() >= kThrottleJump &&
           !NISReving(m_pJVXCar) && !IsActive() && !Shifting(m_pShiftCtl) && m_pJVXCar->CurGear == FIRST_GEAR &&
           m_pJVXCar->PhysRPM <= kIdleRevMaxRPM && !INIS::IsScenePlaying();
}

bool SFXCTL_AccelTrans::ShouldBeginAccelTrans() const
{
    const JVX_CarState *car = GetPhysCar();
    const bool aiRacer = car != nullptr && car->mContext == Sound::CONTEXT_AIRACER;
    // The spacing counts from the start of the last transition of either kind, so a rev from
    // standstill also holds back the next attack. First gear is ruled out except for a car in the
    // AI racer context.
    return ThrottleJump() >= kThrottleJump && !IsActive() && !Shifting(m_pShiftCtl) &&
           m_pJVXCar->PhysRPM >= kAttackMinRPM && SndBase::m_fRunningTime - t_LastAccelTrans >= kAttackSpacing &&
           (aiRacer || m_pJVXCar->CurGear > FIRST_GEAR);
}

bool SFXCTL_AccelTrans::ShouldPlayEngOffSweet() const
{
    return !IsActive() && !Shifting(m_pShiftCtl) && m_pJVXCar->PhysRPM >= kEngOffSweetMinRPM &&
           m_pJVXCar->CurGear > FIRST_GEAR;
}

void SFXCTL_AccelTrans::BeginAccelTrans()
{
    const float rpm = m_pJVXCar->PhysRPM;
    eAccelTransFxState = FX_ACCEL_STATE_ATTACK;
    // At 4000 RPM the attack starts at 5000 and returns to the physics within 500 ms. The volume
    // is gone after 200 ms, but the state lasts until the RPM line completes.
    m_InterpEngRPM.Initialize(rpm + kAttackRPMLift, rpm, kAttackRPMTime, EQ_PWR_SQ);
    m_InterpEngVol.Initialize(kAttackVol, 0.0f, kAttackVolTime, LINEAR);
    if (m_pShiftCtl != nullptr)
        m_pShiftCtl->m_bNeed_AccelSnd = true;
    // 100 is only the starting value: UpdateTRQ passes the physics torque as the end of the line,
    // and after 10 ms the torque follows the physics.
    m_InterpEngTorque.Initialize(kAttackTorque, kAttackTorque, kHoldTorqueTime, LINEAR);
    t_LastAccelTrans = SndBase::m_fRunningTime;
}

void SFXCTL_AccelTrans::BeginAccelTrans_Idle()
{
    const Attrib::Gen::acceltrans &data = *m_pAccelTransDataSet;
    const float rpm = m_pJVXCar->PhysRPM;
    const int peakTime = TruncateToInt(data.AccelFromIdle_PEAK_T());
    eAccelTransFxState = FX_ACCEL_STATE_IDLE_REVING;
    t_LastAccelTrans = SndBase::m_fRunningTime;
    // RPM and volume climb over the same time and so peak together. UpdateState then takes both
    // back down from that peak.
    m_InterpEngRPM.Initialize(rpm, rpm + data.AccelFromIdle_PEAK_RPM(), peakTime, LINEAR);
    m_InterpEngVol.Initialize(0.0f, data.AccelFromIdle_PEAK_VOL(), peakTime, LINEAR);
    m_InterpEngTorque.Initialize(m_pJVXCar->PhysTRQ, m_pJVXCar->PhysTRQ, kHoldTorqueTime, LINEAR);
}

void SFXCTL_AccelTrans::UpdateRPM(float dt)
{
    // States that return to the physics pass the current RPM as a moving end point, so they meet
    // the car where it is by then. The rev from standstill heads for a fixed peak and passes none.
    switch (eAccelTransFxState)
    {
        case FX_ACCEL_STATE_ATTACK:
        case FX_ACCEL_STATE_IDLE_ENGAGING:
        case FX_ACCEL_STATE_INTERRUPT:
            m_InterpEngRPM.Update(dt, m_pJVXCar->PhysRPM);
            break;
        case FX_ACCEL_STATE_IDLE_REVING:
            m_InterpEngRPM.Update(dt);
            break;
        default:
            break;
    }
}

void SFXCTL_AccelTrans::UpdateTRQ(float dt)
{
    if (!IsActive())
        return;
    const float torque = m_pJVXCar->PhysTRQ;
    m_InterpEngTorque.Update(dt, torque);
    // A transition outlasts the 10 ms line, so a finished one is restarted on the current torque
    // with zero length and keeps following the physics.
    if (m_InterpEngTorque.bComplete)
        m_InterpEngTorque.Initialize(torque, torque, 0, LINEAR);
}

void SFXCTL_AccelTrans::UpdateState(float dt)
{
    const Attrib::Gen::acceltrans &data = *m_pAccelTransDataSet;
    // The lines advance before the state is examined, because the checks below depend on whether
    // the RPM line has just completed.
    m_InterpEngVol.Update(dt);
    UpdateRPM(dt);
    UpdateTRQ(dt);
    const float physRPM = m_pJVXCar->PhysRPM;
    // Releasing the throttle fades out whatever transition is running. Excluding the interrupt
    // state keeps the fade from restarting on every frame. Pressing again does not cancel it, as
    // both start tests refuse while a transition is active.
    if (IsActive() && !IsAccelerating && eAccelTransFxState != FX_ACCEL_STATE_INTERRUPT)
    {
        const int fadeTime = TruncateToInt(data.AccelFromIdle_INTERUPT_T());
        // Starting from the RPM the engine controller last reported avoids an audible step. That
        // controller has the higher type number, so the value is from the previous frame.
        const float from = m_pEngineCtl != nullptr ? m_pEngineCtl->GetEngRPM() : m_InterpEngRPM.CurValue;
        m_InterpEngRPM.Initialize(from, physRPM, fadeTime, EQ_PWR_SQ);
        m_InterpEngVol.Initialize(m_InterpEngVol.CurValue, 0.0f, fadeTime, LINEAR);
        eAccelTransFxState = FX_ACCEL_STATE_INTERRUPT;
    }
    if (!m_InterpEngRPM.bComplete)
        return;
    // The rev has two legs: after the peak, RPM returns to the physics and volume to 0 while the
    // state is engaging. Attack, engaging and interrupt simply end when their RPM line completes.
    if (eAccelTransFxState == FX_ACCEL_STATE_IDLE_REVING)
    {
        const int resumeTime = TruncateToInt(data.AccelFromIdle_RESUME_T());
        eAccelTransFxState = FX_ACCEL_STATE_IDLE_ENGAGING;
        m_InterpEngRPM.Initialize(m_InterpEngRPM.CurValue, physRPM, resumeTime, LINEAR);
        m_InterpEngVol.Initialize(m_InterpEngVol.CurValue, 0.0f, resumeTime, LINEAR);
    }
    else if (IsActive())
        eAccelTransFxState = FX_ACCEL_STATE_NONE;
}

// ---- hybrid motor ----

int SFXCTL_HybridMotor::GetController(int i)
{
    static constexpr int kNeeds[] = {SFXCTL_ENGINE, SFXCTL_SHIFT, SFXCTL_ACCELTRANS};
    return AskController(i, kNeeds);
}

void SFXCTL_HybridMotor::AttachController(SFXCTL *c)
{
    if (!KeepController(c, SFXCTL_ENGINE, m_pEngineCtl) && !KeepController(c, SFXCTL_SHIFT, m_pShiftingCtl))
        KeepController(c, SFXCTL_ACCELTRANS, m_pAccelTranCtl);
}

void SFXCTL_HybridMotor::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
    // Clears the averaged history so that RPM changes from earlier use do not colour the first
    // mix.
    m_AvgDeltaRPM.Flush(0.0f);
    if (m_pJVXCar == nullptr)
        return;
    m_UGL = m_pJVXCar->GetEngineUpgradeLevel();
    SetupCrossfade();
}

void SFXCTL_HybridMotor::SetupCrossfade()
{
    const Attrib::Gen::engineaudio &engine = m_pJVXCar->GetEngineAttributes();
    const float lo = engine.MANDOLO_Decel_MinRPM();
    const float hi = engine.MANDOLO_Decel_MaxRPM();
    // Forms a trapezoid of level over RPM. With lo 2000, hi 8000 and both fades 0.25, the level is
    // 0 up to 2000, 1 from 3500 to 6500 and 0 again at 8000. The two fades must not add up to more
    // than 1, or the middle points would be out of order.
    CrossFadesPoints[0] = bVector2(0.0f, 0.0f);
    CrossFadesPoints[1] = bVector2(lo, 0.0f);
    CrossFadesPoints[2] = bVector2(lo + (hi - lo) * engine.MANDOLO_DECEL_FADE_OUT(), 1.0f);
    CrossFadesPoints[3] = bVector2(hi - (hi - lo) * engine.MANDOLO_DECEL_FADE_IN(), 1.0f);
    CrossFadesPoints[4] = bVector2(hi, 0.0f);
}

void SFXCTL_HybridMotor::InitSFX()
{
    // A slewed first frame therefore rises from silence, not from the last volumes in use.
    m_EngVolSORQ = m_EngVolAccelMandolo = m_EngVolDecelMandolo = 0;
    // A state serves one car after another: the crossfade follows the attached car's sweep
    // range, not the description the state held when it was set up.
    if (m_pJVXCar != nullptr)
        SetupCrossfade();
}

void SFXCTL_HybridMotor::UpdateParams(float dt)
{
    if (m_pJVXCar == nullptr || m_pEngineCtl == nullptr || !m_pJVXCar->GetEngineAttributes().IsValid())
        return;
    const Attrib::Gen::engineaudio &engine = m_pJVXCar->GetEngineAttributes();
    // Has to run before the mix, which reads the average it updates.
    UpdateDeltaRPM();
    // Maps audio RPM onto the sweep's own range. With MinRPM 1000 and MaxRPM 7000, an RPM 4500
    // above the audio minimum is half of the 9000 span and gives 4000.
    const float r = std::clamp(m_pEngineCtl->GetEngRPM(), SFXCTL_Physics::kMinAudioRPM, SFXCTL_Physics::kMaxAudioRPM);
    m_MandoloScaledRPM =
        (r - SFXCTL_Physics::kMinAudioRPM) * (engine.MaxRPM() - engine.MinRPM()) / kMandoloRPMSpan + engine.MinRPM();
    if (m_pJVXCar->GetEngineType() == eMANDOLO_ENG_SINGLE)
        UpdateSingleMixEng(dt);
    else
        UpdateDualMixEng(dt);
    // Scales the volumes the mix has just set, so it has to come after either branch.
    UpdateVolumeRedlining();
}

bool SFXCTL_HybridMotor::IsShifting() const
{
    return Shifting(m_pShiftingCtl);
}

bool SFXCTL_HybridMotor::IsAttacking() const
{
    return m_pAccelTranCtl != nullptr && m_pAccelTranCtl->eAccelTransFxState == FX_ACCEL_STATE_ATTACK;
}

void SFXCTL_HybridMotor::UpdateDeltaRPM()
{
    const float physRPM = m_pJVXCar->PhysRPM;
    mPrevPhyDeltaRPM = m_CurPhyDeltaRPMVal;
    // The difference is taken before PrevRPM is overwritten below; swapped round, it would be 0 on
    // every frame.
    m_CurPhyDeltaRPMVal = physRPM - PrevRPM;
    m_CurAudDeltaRPMVal = m_pEngineCtl->m_fEng_RPM - m_pEngineCtl->m_fPrevRPM;
    PrevRPM = physRPM;
    const float phy = m_CurPhyDeltaRPMVal;
    const float aud = m_CurAudDeltaRPMVal;
    // The order of the branches is the priority: a rev pattern comes before a transition and a
    // transition before a shift. The audio RPM change is used where the sound departs from the
    // physics, the physics change in normal driving. Flush replaces the history so the mix reacts
    // at once, while Record lets the change blend in. During the upshift stages the magnitude is
    // taken, so the drop in RPM counts as a rise.
    if (NISReving(m_pJVXCar))
        m_AvgDeltaRPM.Record(aud);
    else if (Transition(m_pAccelTranCtl))
        m_AvgDeltaRPM.Flush(IsAttacking() ? phy : aud);
    else if (IsShifting())
    {
        const SHIFT_STAGE stage = m_pShiftingCtl->eShiftState;
        if (stage == SHFT_DOWN_ENGAGING_RISE)
            m_AvgDeltaRPM.Flush(aud);
        else if (m_pShiftingCtl->eShiftStageChanged == SHFT_UP_ENGAGING)
            m_AvgDeltaRPM.Flush(std::fabs(phy));
        else if (stage == SHFT_UP_ENGAGING || stage == SHFT_UP_LFO)
            m_AvgDeltaRPM.Record(std::fabs(aud));
        else
            m_AvgDeltaRPM.Record(aud);
    }
    else
        m_AvgDeltaRPM.Record(phy);
    m_AvgDeltaRPM.Recalculate();
}

float SFXCTL_HybridMotor::UpdateMixShares()
{
    const Attrib::Gen::engineaudio &engine = m_pJVXCar->GetEngineAttributes();
    // The bias is added before the sign is dropped, so rises weigh more than falls: an average of
    // 50 gives 60 and -50 gives 40, or shares of 0.6 and 0.4 at a threshold of 100.
    const float d = std::fabs(m_AvgDeltaRPM.GetValue() + kDeltaRPMBias);
    PercentOfAccelThreshold = ShareOf(d, engine.AccelDeltaRPMThreshold());
    PercentOfDecelThreshold = ShareOf(d, engine.DecelDeltaRPMThreshold());
    // Returns the torque share that blends deceleration (0) into acceleration (1). The two
    // threshold shares are stored as a side effect, so callers run this before building their
    // mixes.
    return Slope(0.0f, 1.0f, 0.0f, kFullAccelTorque).GetValue(m_pEngineCtl->GetEngTorque());
}

void SFXCTL_HybridMotor::MoveMix(const EngineMix &accel, const EngineMix &decel, float t, bool slewing)
{
    EngineMix target;
    target.Sorq = Lerp(decel.Sorq, accel.Sorq, t);
    target.AccelMandolo = Lerp(decel.AccelMandolo, accel.AccelMandolo, t);
    target.DecelMandolo = Lerp(decel.DecelMandolo, accel.DecelMandolo, t);
    target.Cutoff = RoundToInt(Lerp(static_cast<float>(decel.Cutoff), static_cast<float>(accel.Cutoff), t));
    // Without slewing the mix jumps to its target. With it, a level going from 0.9 to 0.1 passes
    // 0.7, 0.5 and 0.3 on the way.
    if (!slewing)
    {
        m_EngineMix = target;
        return;
    }
    m_EngineMix.Sorq = smooth(m_EngineMix.Sorq, target.Sorq, kMixSlew);
    m_EngineMix.AccelMandolo = smooth(m_EngineMix.AccelMandolo, target.AccelMandolo, kMixSlew);
    m_EngineMix.DecelMandolo = smooth(m_EngineMix.DecelMandolo, target.DecelMandolo, kMixSlew);
    m_EngineMix.Cutoff = smooth(m_EngineMix.Cutoff, target.Cutoff, kCutoffSlew);
}

void SFXCTL_HybridMotor::SetVolumes(float sorqVol, bool slewing)
{
    const Attrib::Gen::engineaudio &engine = m_pJVXCar->GetEngineAttributes();
    // Engine volume as a fraction. A mix level of 0.5 with a voice volume of 20000 and half engine
    // volume gives 5000.
    const float e = static_cast<float>(m_pEngineCtl->m_iEngineVol) / static_cast<float>(KRZMixShape::kQ15One);
    const int sorq = TruncateToInt(m_EngineMix.Sorq * sorqVol * e);
    const int accel = TruncateToInt(m_EngineMix.AccelMandolo * static_cast<float>(engine.MANDOLOAccelVol()) * e);
    const int decel = TruncateToInt(m_EngineMix.DecelMandolo * static_cast<float>(engine.MandoloDecelVol()) * e);
    m_EngVolSORQ = slewing ? smooth(m_EngVolSORQ, sorq, kVolumeSlew) : sorq;
    m_EngVolAccelMandolo = slewing ? smooth(m_EngVolAccelMandolo, accel, kVolumeSlew) : accel;
    m_EngVolDecelMandolo = slewing ? smooth(m_EngVolDecelMandolo, decel, kVolumeSlew) : decel;
    // The redline volume is never slewed: it is set afresh here on each call, and
    // UpdateVolumeRedlining scales it afterwards.
    m_EngVolRedLine = TruncateToInt(static_cast<float>(engine.SORQVol()) * e);
}

void SFXCTL_HybridMotor::UpdateSingleMixEng(float)
{
    const Attrib::Gen::engineaudio &engine = m_pJVXCar->GetEngineAttributes();
    const float t = UpdateMixShares();
    const JVX_CarState *car = GetPhysCar();
    const bool shiftFlag = car != nullptr && car->mDriveline.mGearShiftFlag != 0;
    const SHIFT_STAGE stage = StageOf(m_pShiftingCtl);
    // An upshift engaging, or a downshift reattaching with the throttle down, is abrupt, so the
    // mix must not lag behind it. The shift flag from the car state counts even when the shift
    // controller reports no shift.
    const bool jumpsWithShift =
        (shiftFlag || IsShifting()) &&
        (stage == SHFT_UP_ENGAGING || (stage == SHFT_DOWN_ENGAGING_REATTACH && m_pJVXCar->bIsAccelerating));
    // An attack also jumps, but during a shift only the shift rule above decides.
    const bool slewing = !(jumpsWithShift || (!IsShifting() && IsAttacking()));

    const int distance = m_pEngineCtl->m_DistanceFltr;
    EngineMix accel;
    accel.Sorq = Lerp(engine.SORQMix_S_RPM(), engine.SORQMix_L_RPM(), PercentOfAccelThreshold);
    accel.AccelMandolo = Lerp(engine.MANDOLOMix_S_RPM(), engine.MANDOLOMix_L_RPM(), PercentOfAccelThreshold);
    accel.Cutoff = distance;
    EngineMix decel;
    decel.Sorq = Lerp(engine.DECEL_SORQMix_S_RPM(), engine.DECEL_SORQMix_L_RPM(), PercentOfDecelThreshold);
    decel.AccelMandolo = engine.Mandolo_ACL_Neg_S_RPM();
    decel.Cutoff = std::min(engine.MANDOLO_LowPassCutoff(), distance);
    MoveMix(accel, decel, t, slewing);

    const int shaped = KRZMixShape::GetCurveOutput(
        SHAPE_UP_ONE_MIN_EQPWR_SQ, TruncateToInt(static_cast<float>(m_EngineMix.Cutoff) * kCutoffToQ15), true);
    m_MandoloLPFVal = static_cast<float>(kFullCutoff - shaped);
    SetVolumes(static_cast<float>(engine.SORQVol()), slewing);
}

void SFXCTL_HybridMotor::UpdateDualMixEng(float)
{
    const Attrib::Gen::engineaudio &engine = m_pJVXCar->GetEngineAttributes();
    const float t = UpdateMixShares();
    const JVX_CarState *car = GetPhysCar();
    const bool shiftFlag = car != nullptr && car->mDriveline.mGearShiftFlag != 0;
    const bool engaging = (shiftFlag || IsShifting()) && StageOf(m_pShiftingCtl) == SHFT_UP_ENGAGING;
    // Unlike the single mix, an attack jumps even in mid-shift, and a rev pattern slews in every
    // case.
    const bool slewing = NISReving(m_pJVXCar) || !(engaging || IsAttacking());

    const int distance = m_pEngineCtl->m_DistanceFltr;
    EngineMix accel;
    accel.Sorq = Lerp(engine.SORQMix_S_RPM(), engine.SORQMix_L_RPM(), PercentOfAccelThreshold);
    accel.AccelMandolo = Lerp(engine.MANDOLOMix_S_RPM(), engine.MANDOLOMix_L_RPM(), PercentOfAccelThreshold);
    accel.Cutoff = kFullCutoff;
    // Outside the deceleration sweep's range (g 0) the sampled engine takes over.
    const float g = DecelCrossfadeMix.GetValue(m_MandoloScaledRPM);
    EngineMix decel;
    // With g 0.25 and a table mix of 0.4 this gives 0.1 + 0.75 = 0.85. As g falls to 0 the level
    // goes to 1 while DecelMandolo below goes to 0, so one voice fills in for the other.
    decel.Sorq =
        g * Lerp(engine.DECEL_SORQMix_S_RPM(), engine.DECEL_SORQMix_L_RPM(), PercentOfDecelThreshold) + (1.0f - g);
    decel.AccelMandolo = engine.Mandolo_ACL_Neg_S_RPM();
    decel.DecelMandolo =
        Lerp(engine.DECEL_MANDOLOMix_S_RPM(), engine.DECEL_MANDOLOMix_L_RPM(), PercentOfDecelThreshold) * g;
    decel.Cutoff = std::min(engine.MANDOLO_LowPassCutoff(), distance);
    MoveMix(accel, decel, t, slewing);

    m_bSORQLPF = false;
    // The distance limit is applied again after the slew, so a sudden drop in distance cutoff
    // takes effect at once, not at 6000 per frame.
    m_MandoloLPFVal = static_cast<float>(std::min(m_EngineMix.Cutoff, distance));
    const float sorqVol = Lerp(static_cast<float>(engine.DECEL_SORQVol()), static_cast<float>(engine.SORQVol()), t);
    SetVolumes(sorqVol, slewing);
}

// The volumes are scaled in place, so the next frame's slew starts from the scaled level: kept on
// purpose, it is how the redline dips the synthesised voices.
void SFXCTL_HybridMotor::UpdateVolumeRedlining()
{
    const float sample = m_pEngineCtl->RedLineSampFactor.CurValue;
    const float level = m_pEngineCtl->RedLineEngFactor.CurValue;
    m_EngVolRedLine = TruncateToInt(static_cast<float>(m_EngVolRedLine) * sample);
    // With a target of 20000 and a level held at 0.5, the stored volume is 10000, then rises by
    // 7000 and is halved to 8500, then 7750, settling below half the target.
    m_EngVolSORQ = TruncateToInt(static_cast<float>(m_EngVolSORQ) * level);
    m_EngVolAccelMandolo = TruncateToInt(static_cast<float>(m_EngVolAccelMandolo) * level);
    m_EngVolDecelMandolo = TruncateToInt(static_cast<float>(m_EngVolDecelMandolo) * level);
}

void SFXCTL_HybridMotor::UpdateMixerOutputs()
{
    if (m_pJVXCar == nullptr || m_pEngineCtl == nullptr)
        return;
    const float now = SndBase::m_fRunningTime;
    // Steady is timed from when the cruise began: only leaving the cruise restarts the clock.
    bool steady = false;
    // tSteadyDuration holds the last moment the car was not cruising; it stands still during a
    // cruise, so steady turns true once kSteadyTime has passed.
    if (m_pJVXCar->GetVelocityMagnitudeMPH() > kSteadyMinMPH &&
        std::fabs(m_AvgDeltaRPM.GetValue()) < kSteadyMaxDeltaRPM)
        steady = now > tSteadyDuration + kSteadyTime;
    else
        tSteadyDuration = now;
    if (steady)
    {
        // A count of 0 on a steady frame triggers the bump and draws the next wait, which is at
        // least 60, so the decrement cannot wrap. Leaving the cruise pauses the count without
        // resetting it.
        if (SteadyFrameCnt == 0)
        {
            SteadyFrameCnt = static_cast<unsigned short>(JVXSound::Random(kSteadyBumpFrames) + kSteadyBumpMinFrames);
            m_pEngineCtl->bPlayCompression = true;
        }
        --SteadyFrameCnt;
    }
    // The published words double as the smoothing state: each new value starts from the one last
    // written. Without an output block both start from 0.
    const int *out = GetOutputBlockPtr();
    const int word0 = out != nullptr ? out[eCTLOUT_HYBRID_HIGH_VEL_STEADY] : 0;
    const int word1 = out != nullptr ? out[eCTLOUT_HYBRID_DELTA_RPM] : 0;
    SetOutputValue(eCTLOUT_HYBRID_HIGH_VEL_STEADY,
                   smooth(word0, steady ? KRZMixShape::kQ15One : 0, kSteadyRiseStep, kSteadyFallStep));

    // Uses the latest recorded change, not the average, so this level answers sooner than the mix
    // does; the step of 3000 still spreads a full swing over 11 frames.
    const float share = ShareOf(std::fabs(m_AvgDeltaRPM.GetLastRecordedValue()),
                                m_pJVXCar->GetEngineAttributes().AccelDeltaRPMThreshold());
    const int v = smooth(word1, TruncateToInt(share * static_cast<float>(KRZMixShape::kQ15One)), kDeltaRPMStep);
    // Taken only on the frame redlining begins: a level of 24000 is held at 12000 until it ends.
    if (m_pEngineCtl->bIsRedlining && !m_pEngineCtl->bWasRedlining)
        mPrevDeltaRPM = v / 2;
    const JVX_CarState *car = GetPhysCar();
    bool onGround = false;
    // One wheel on the ground is enough. Without a car state the car counts as airborne and the
    // level holds.
    if (car != nullptr)
        for (const Sound::Wheel &wheel : car->mWheel)
            onGround = onGround || wheel.mWheelOnGround != 0;
    // Airborne or mid-shift the RPM-change level holds its last value.
    if (!IsShifting() && onGround)
        SetOutputValue(eCTLOUT_HYBRID_DELTA_RPM, v);
    // Written last so that it overrides the value above, and it applies in the air or during a
    // shift as well. The next frame smooths from this held level.
    if (m_pEngineCtl->bIsRedlining)
        SetOutputValue(eCTLOUT_HYBRID_DELTA_RPM, mPrevDeltaRPM);
}
