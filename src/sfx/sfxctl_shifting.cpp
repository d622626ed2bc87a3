/*
 * Plays a gear change as a sequence of timed stages that shape the engine sound's RPM, torque and
 * volume. An update compares the current gear with the last one, starts an up-shift or down-shift
 * when they differ, advances the running curves and then lets the current stage decide whether to
 * hand over to the next. Up-shifts follow RPM graphs built from the car's shift pattern and end in
 * a decaying wobble; down-shifts chain straight interpolations. Sound requests are flags that last
 * one update, so their reader has to look after each update. Engine and physics are reached
 * through the attached engine controller.
 */
#include "sfx/sfxctl_shifting.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "base/bspline.h"
#include "sfx/sfxctl_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kMinShiftRPM = 1000.0f;
constexpr float kMaxShiftRPM = 10000.0f;
constexpr float kTachometerDropRPM = 1200.0f;
constexpr float kMsPerSecond = 1000.0f;
constexpr float kLowGearTimeScale = 0.7f;    // rise and fall times in first gear
constexpr float kMaxReattachTime = 800.0f;   // ms
constexpr int kDisengageTorqueTime = 100;    // ms, up-shift
constexpr int kDownDisengageTorqueTime = 50; // ms
constexpr int kReattachTorqueTime = 60;      // ms
constexpr int kFlatVolumeTime = 1;           // ms
constexpr float kStampSpeedMPH = 5.0f;       // slower cars do not stamp
constexpr float kStampSpacing = 1.0f;        // s between two stamps
constexpr int kMaxDisengageSegments = 0xFF;  // m_CurStage's range
// By gear class (gear - 2, clamped to 0..3): torque at the engage and its attack time.
constexpr float UP_SHIFTING_TRQ_ATTACH_INITIAL_PERCENT[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int UP_SHIFTING_TRQ_ATTACK_TIME[4] = {0, 0, 0, 0}; // ms
constexpr float DOWN_SHIFTING_REV_PERCENT = 100.0f;
constexpr int DOWN_SHIFTING_REV_RAMP_TIME = 215; // ms

// RPMOffset's value of an RPM.
unsigned short AsOffset(float rpm)
{
    // The fraction is lost and the result holds 0 to 65535: 6800.7 becomes 6800.
    return static_cast<unsigned short>(TruncateToInt(rpm));
}

float ClampRPM(float rpm)
{
    // An RPM of 400 comes out as 1000 and one of 12000 as 10000.
    return std::clamp(rpm, kMinShiftRPM, kMaxShiftRPM);
}

// Milliseconds from a pattern value: outside data, so NaN and huge values stay defined.
int Ms(float ms)
{
    return TruncateToInt(ms);
}

// The post-shift RPM wobble shrinks in the higher gears.
float PostShiftRPMScale(Gear gear)
{
    switch (gear)
    {
        case FIFTH_GEAR:
            return 0.3f;
        case FOURTH_GEAR:
            return 0.55f;
        case THIRD_GEAR:
            return 0.7f;
        case SECOND_GEAR:
            return 0.85f;
        default:
            return 1.0f;
    }
}
} // namespace

SFXCTL_Shifting::SFXCTL_Shifting() = default;

int SFXCTL_Shifting::GetController(int i)
{
    static constexpr int kNeeds[] = {SFXCTL_ENGINE};
    return AskController(i, kNeeds);
}

void SFXCTL_Shifting::AttachController(SFXCTL *c)
{
    KeepController(c, SFXCTL_ENGINE, m_pEngineCtl);
}

void SFXCTL_Shifting::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
    if (m_pJVXCar == nullptr)
        return;
    m_UGL = m_pJVXCar->m_TransmissionUGL;
    // This points into the car state and is no copy, so the car has to outlive its use here.
    m_pShiftingPatternData = &m_pJVXCar->mShiftInfo;
    m_nPostShiftFXLevel = m_UGL % 2;
}

void SFXCTL_Shifting::InitSFX()
{
    // A zero time lets the first brake stamp count as soon as the world timer has passed the
    // spacing.
    m_timeBrakeLastMashed = Timer(0);
    ShiftType = SORQ_SHIFTING_UP;
    t_Last_Shift = 0.0f;
    m_VOL_LFO_AMP = m_VOL_LFO_FRQ = m_TRQ_LFO_AMP = m_TRQ_LFO_FRQ = m_RPM_LFO_AMP = m_RPM_LFO_FRQ = 0;
    eShiftState = eShiftStageChanged = SHFT_NONE;
    eShift_LFO = SHIFT_LFO_NONE;
    m_bPendingNeedShiftSound = m_bShouldBeWhining = m_bBrakePedalMashed = false;
    tShiftDelay = 0.0f;
    // Kept as the car state does it: the level taken at set-up does not survive an attach.
    m_nPostShiftFXLevel = 0;
    m_bNeed_DeccelSnd = m_bNeed_AccelSnd = false;
    m_fPrevBrake = 0.0f;
    // Forgetting the pedal makes the next update take its brake value as the starting point, so a
    // pedal already held at attach is not a stamp.
    m_bPrevBrakeKnown = false;
}

SFXCTL_Physics *SFXCTL_Shifting::Physics() const
{
    return m_pEngineCtl != nullptr ? m_pEngineCtl->m_pPhysicsCtl : nullptr;
}

Gear SFXCTL_Shifting::GetCurGear() const
{
    const SFXCTL_Physics *physics = Physics();
    // Without physics both gear getters return NEUTRAL, so UpdateParams sees no difference and
    // starts no shift.
    return physics != nullptr ? physics->m_CurGear : NEUTRAL;
}

Gear SFXCTL_Shifting::GetLastGear() const
{
    const SFXCTL_Physics *physics = Physics();
    return physics != nullptr ? physics->m_LastGear : NEUTRAL;
}

int SFXCTL_Shifting::NumDisengageSegments() const
{
    if (m_pShiftingPatternData == nullptr)
        return 0;
    const unsigned int curves = m_pShiftingPatternData->Num_Up_DisengageFall_Curve();
    const unsigned int pairs = m_pShiftingPatternData->Num_Up_DisengageFall();
    // A segment needs both a curve and a time/RPM pair, so the shorter list decides: 3 curves with
    // 2 pairs give 2 segments.
    return static_cast<int>(std::min({curves, pairs, static_cast<unsigned int>(kMaxDisengageSegments)}));
}

void SFXCTL_Shifting::UpdateParams(float dt)
{
    // The requests are cleared before the gears are compared, because the shift start and the
    // stage changes below may raise them anew in this same update.
    m_bNeed_ShiftGearSnd = m_bNeed_DisengageSnd = m_bNeed_EngageSnd = false;
    m_bNeed_AccelSnd = m_bNeed_DeccelSnd = false;
    // A shift starts in every update in which the two gears differ, so a difference that lasted
    // longer would restart it each time.
    if (GetCurGear() > GetLastGear())
        BeginUpShift();
    else if (GetCurGear() < GetLastGear())
        BeginDownShift();
    UpdateGearShiftState(dt);
}

void SFXCTL_Shifting::UpdateMixerOutputs()
{
    // The up-disengage trigger is held for the whole stage, whereas the engage output is a pulse:
    // it rests on the stage change, which the next state update clears.
    SetOutputValue(eCTLOUT_UP_DISENGAGE_TRIG, eShiftState == SHFT_UP_DISENGAGE ? KRZMixShape::kQ15One : 0);
    SetOutputValue(eCTLOUT_UP_ENGAGE_ASR, eShiftStageChanged == SHFT_UP_ENGAGING ? KRZMixShape::kQ15One : 0);
    SetOutputValue(eCTLOUT_DOWN_TRIG, IsDownShifting() ? KRZMixShape::kQ15One : 0);
}

void SFXCTL_Shifting::FillGraphFromSpline(const UMath::Matrix4 &curve, const stShiftPair &pair)
{
    // The points are evenly spaced in the curve's parameter, not in time. With Time 120 and RPM
    // -800, a curve point (0.5, 0.25) becomes 60 ms and -200 RPM.
    for (int i = 0; i < kGraphPoints; ++i)
    {
        UMath::Vector4 p;
        UBezierLite::Evaluate(curve, static_cast<float>(i) / static_cast<float>(kGraphPoints - 1), p);
        m_RPMPoints[i] = bVector2(p.x * static_cast<float>(pair.Time), p.y * static_cast<float>(pair.RPM));
    }
}

void SFXCTL_Shifting::FillDisengageGraph(int segment)
{
    // The range test protects the pattern's arrays from an index past their end.
    if (segment >= NumDisengageSegments())
    {
        // No segment to play: a flat graph of no length, left at the next frame.
        std::fill(std::begin(m_RPMPoints), std::end(m_RPMPoints), bVector2(0.0f, 0.0f));
        return;
    }
    FillGraphFromSpline(m_pShiftingPatternData->Up_DisengageFall_Curve(segment),
                        m_pShiftingPatternData->Up_DisengageFall(segment));
}

void SFXCTL_Shifting::RewindEngine()
{
    // The shift sounds from the RPM before the gear change, so the current and previous values
    // trade places. With previous 6800, current 6500 and smoothed 6700, the engine reads 6800, its
    // previous value 6500 and the smoothed one 6705. Callers have to make sure the engine
    // controller exists; their physics test does so.
    RPM_AtShift = m_pEngineCtl->m_fPrevRPM;
    const float oldPrev = m_pEngineCtl->m_fPrevRPM;
    std::swap(m_pEngineCtl->m_fEng_RPM, m_pEngineCtl->m_fPrevRPM);
    m_pEngineCtl->m_fSmoothedEng_RPM = 0.95f * m_pEngineCtl->m_fSmoothedEng_RPM + 0.05f * oldPrev;
    t_Last_Shift = SndBase::m_fRunningTime;
}

void SFXCTL_Shifting::SetShiftRPM(float rpm)
{
    const float r = ClampRPM(rpm);
    // Start and end are the same, so the interpolation holds a value that a graph stage replaces
    // in each update.
    m_InterpShiftRPM.Initialize(r, r, 0, LINEAR);
}

void SFXCTL_Shifting::EnterStage(SHIFT_STAGE stage)
{
    eShiftState = eShiftStageChanged = stage;
}

void SFXCTL_Shifting::BeginUpShift()
{
    // The old shift is dropped before the tests, so an up-shift at too low an RPM still ends
    // whatever was running.
    CleanUpShiftFX();
    SFXCTL_Physics *physics = Physics();
    if (physics == nullptr || m_pShiftingPatternData == nullptr || physics->PhysicsRPM < kMinUpShiftRPM)
        return;
    EnterStage(SHFT_UP_DISENGAGE);
    RewindEngine();

    FillDisengageGraph(0);
    m_CurStage = 0;
    t_CurStage = 0.0f;
    // The graph values are offsets, and this is the RPM they are added to throughout the first
    // segment.
    RPMOffset = AsOffset(RPM_AtShift);

    m_InterpShiftRPM.Initialize(RPM_AtShift, RPM_AtShift, 0, LINEAR);
    m_InterpShiftVol.Initialize(0.0f, 0.0f, kFlatVolumeTime, LINEAR);
    m_InterpShiftTorque.Initialize(physics->GetPhysTRQ(), 0.0f, kDisengageTorqueTime, LINEAR);

    // The tachometer drops over the first two segments and the engage; a third segment is not
    // counted, kept on purpose.
    const Attrib::Gen::shiftpattern &pattern = *m_pShiftingPatternData;
    const int segments = NumDisengageSegments();
    int dropTime = pattern.Up_Engage().Time;
    if (segments > 0)
        dropTime += pattern.Up_DisengageFall(0).Time;
    if (segments > 1)
        dropTime += pattern.Up_DisengageFall(1).Time;
    // Starting at 6800 with an engage of 100 ms and segments of 80 and 60 ms, the drop goes to
    // 5600 over 240 ms.
    m_VisualRPM.Initialize(RPM_AtShift, RPM_AtShift - kTachometerDropRPM, dropTime, EQ_PWR_SQ);

    m_bNeed_DisengageSnd = true;
    // The disengage sound is requested at once, the shift sound only when the running time has
    // passed this absolute moment.
    tShiftDelay = SndBase::m_fRunningTime + pattern.Up_Shift_Sound_Delay();
    m_bPendingNeedShiftSound = true;
    ShiftType = SORQ_SHIFTING_UP;
}

void SFXCTL_Shifting::BeginDownShift()
{
    SFXCTL_Physics *physics = Physics();
    // These tests come before the clean-up, so dropping into neutral leaves a running shift to
    // finish, unlike a refused up-shift.
    if (GetCurGear() == NEUTRAL || physics == nullptr || m_pShiftingPatternData == nullptr)
        return;
    const Attrib::Gen::shiftpattern &pattern = *m_pShiftingPatternData;
    CleanUpShiftFX();
    EnterStage(SHFT_DOWN_DISENGAGE);
    RewindEngine();

    m_InterpShiftTorque.Initialize(physics->GetPhysTRQ(), 0.0f, kDownDisengageTorqueTime, LINEAR);
    // The RPM first falls from the shift point, for example from 5000 by 600 to 4400, and the end
    // of this interpolation is what ends the stage.
    m_InterpShiftRPM.Initialize(RPM_AtShift, ClampRPM(RPM_AtShift - pattern.Down_Disengage_Fall_RPM()),
                                Ms(pattern.Down_Disengage_Fall_T()), LINEAR);
    m_InterpShiftVol.Initialize(0.0f, 0.0f, kFlatVolumeTime, LINEAR);

    tShiftDelay = SndBase::m_fRunningTime + pattern.Down_Shift_Sound_Delay();
    // At or below this RPM the down-shift runs its stages without requesting a shift sound.
    if (physics->PhysicsRPM > kMinUpShiftRPM)
        m_bPendingNeedShiftSound = true;
    ShiftType = SORQ_SHIFTING_DOWN;
}

void SFXCTL_Shifting::UpdateBrakeStamp()
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr || car->mContext != Sound::CONTEXT_PLAYER)
        return;
    const float brake = car->mBrake;
    // Each controller keeps its own car's last brake: one value shared by all cars would compare
    // this car's pedal with another's.
    if (!m_bPrevBrakeKnown)
    {
        // On the first update the pedal is compared with itself, so no press can be seen yet.
        m_fPrevBrake = brake;
        m_bPrevBrakeKnown = true;
    }
    if (!m_bBrakePedalMashed)
    {
        const float sinceLast = (WorldTimer - m_timeBrakeLastMashed).GetSeconds();
        // Only a jump from fully released to fully pressed between two updates counts; 0, 0.5, 1
        // over three updates is no stamp.
        if (brake >= 1.0f && m_fPrevBrake == 0.0f && car->GetVelocityMagnitudeMPH() > kStampSpeedMPH &&
            sinceLast > kStampSpacing)
            m_bBrakePedalMashed = true;
    }
    if (m_bBrakePedalMashed)
    {
        // The time is renewed while the pedal is held and once more on release, so the spacing
        // runs from the release and not from the press. A partly lifted pedal still counts as
        // held.
        m_timeBrakeLastMashed = WorldTimer;
        if (brake <= 0.0f)
            m_bBrakePedalMashed = false;
    }
    m_fPrevBrake = brake;
}

void SFXCTL_Shifting::UpdateGearShiftState(float dt)
{
    // The comparison is strict, so even a delay of 0 waits until the running time has moved on.
    if (m_bPendingNeedShiftSound && SndBase::m_fRunningTime > tShiftDelay)
    {
        m_bNeed_ShiftGearSnd = true;
        m_bPendingNeedShiftSound = false;
    }
    // Whine and brake are handled before the early return below because they matter outside a
    // shift too.
    m_bShouldBeWhining = GetCurGear() == REVERSE;
    UpdateBrakeStamp();

    // Kept as it stands: the stage a shift starts with is never reported as entered.
    eShiftStageChanged = SHFT_NONE;
    if (eShiftState == SHFT_NONE)
        return;
    if (m_pEngineCtl == nullptr || Physics() == nullptr || m_pShiftingPatternData == nullptr)
    {
        CleanUpShiftFX(); // the neighbours went away mid-shift
        return;
    }

    // The curves move before UpdateStage, which tests their completion and may set them up again
    // for a new stage.
    UpdateRPM(dt);
    UpdateTorque(dt);
    m_InterpShiftVol.Update(dt);
    // This can end the shift and set the state to SHFT_NONE, in which case UpdateStage below has
    // nothing to do.
    PostShiftFX_Update(dt);

    t_CurStage += dt * kMsPerSecond;
    UpdateStage(dt);
}

void SFXCTL_Shifting::UpdateRPM(float dt)
{
    const float physicsRPM = Physics()->PhysicsRPM;
    if (!m_VisualRPM.bComplete)
        m_VisualRPM.Update(dt, physicsRPM);
    // These two stages hand the live physics RPM to the interpolation; the others advance by time
    // alone, between the values set when they began.
    if (eShiftState == SHFT_UP_LFO || eShiftState == SHFT_DOWN_ENGAGING_REATTACH)
        m_InterpShiftRPM.Update(dt, physicsRPM);
    else
        m_InterpShiftRPM.Update(dt);
}

void SFXCTL_Shifting::UpdateTorque(float dt)
{
    // Up-engaging is included here but not for the RPM, which that stage takes from its graph.
    if (eShiftState == SHFT_UP_ENGAGING || eShiftState == SHFT_UP_LFO || eShiftState == SHFT_DOWN_ENGAGING_REATTACH)
        m_InterpShiftTorque.Update(dt, Physics()->GetPhysTRQ());
    else
        m_InterpShiftTorque.Update(dt);
}

void SFXCTL_Shifting::UpdateStage(float dt)
{
    // This is the last graph point's time in ms. It has a meaning only in the two graph stages;
    // the others leave old points in place.
    const float segmentEnd = m_RPMPoints[kGraphPoints - 1].x;
    switch (eShiftState)
    {
        case SHFT_UP_DISENGAGE:
            // The graph is added to the RPM fixed at the segment's start: an offset of 6800 and a
            // graph value of -200 give 6600.
            if (t_CurStage > segmentEnd)
                LeaveUpDisengageSegment(dt);
            else
                SetShiftRPM(static_cast<float>(RPMOffset) + m_RPMGraph.GetValue(t_CurStage));
            break;
        case SHFT_UP_ENGAGING:
            if (t_CurStage > segmentEnd)
                EnterStage(SHFT_UP_LFO);
            else
            {
                // Here the base is renewed in each update, so the engage curve rides on the
                // engine's live RPM instead of a fixed one.
                RPMOffset = AsOffset(Physics()->PhysicsRPM);
                SetShiftRPM(static_cast<float>(RPMOffset) + m_RPMGraph.GetValue(t_CurStage));
            }
            break;
        case SHFT_UP_LFO:
            // A gear above fifth gets no wobble, so this stage ends on its first pass.
            if (eShift_LFO == SHIFT_LFO_NONE || (m_Shift_RPM_AMP_DECAY.bComplete && m_Shift_VOL_AMP_DECAY.bComplete))
                CleanUpShiftFX();
            break;
        case SHFT_DOWN_DISENGAGE:
            if (m_InterpShiftRPM.bComplete)
                EnterDownEngagingRise();
            break;
        case SHFT_DOWN_ENGAGING_RISE:
            if (m_InterpShiftRPM.bComplete)
                EnterDownEngagingFall();
            break;
        case SHFT_DOWN_ENGAGING_FALL:
            if (m_InterpShiftRPM.bComplete)
                EnterDownEngagingReattach();
            break;
        case SHFT_DOWN_ENGAGING_REATTACH:
            if (m_InterpShiftRPM.bComplete)
                CleanUpShiftFX();
            break;
        case SHFT_NONE:
            break;
    }
}

void SFXCTL_Shifting::LeaveUpDisengageSegment(float dt)
{
    ++m_CurStage;
    if (m_CurStage < NumDisengageSegments())
    {
        FillDisengageGraph(m_CurStage);
        // The next curve starts from the RPM the shift has reached, so the segments join without a
        // jump back to the RPM at the shift.
        RPMOffset = AsOffset(GetShiftingRPM());
        // The new segment begins with this whole frame's time, not with the overshoot: leaving an
        // 80 ms segment at 90 ms in a 16 ms frame starts the next at 16 ms.
        t_CurStage = dt * kMsPerSecond;
        SetShiftRPM(static_cast<float>(RPMOffset) + m_RPMGraph.GetValue(t_CurStage));
        return;
    }
    EnterUpEngaging(dt);
}

void SFXCTL_Shifting::EnterUpEngaging(float dt)
{
    const Attrib::Gen::shiftpattern &pattern = *m_pShiftingPatternData;
    SFXCTL_Physics *physics = Physics();
    EnterStage(SHFT_UP_ENGAGING);
    FillGraphFromSpline(pattern.Up_Engage_Curve(), pattern.Up_Engage());
    t_CurStage = 0.0f;
    RPMOffset = AsOffset(physics->PhysicsRPM);
    SetShiftRPM(static_cast<float>(RPMOffset) + m_RPMGraph.GetValue(0.0f));

    // The clamp keeps the index within the four-entry tables: a gear value of 4 gives class 2,
    // values up to 2 give 0 and values from 5 give 3.
    const int gearClass = std::clamp(static_cast<int>(GetCurGear()) - 2, 0, 3);
    const float torque = physics->GetPhysTRQ();
    m_InterpShiftTorque.Initialize(UP_SHIFTING_TRQ_ATTACH_INITIAL_PERCENT[gearClass] * torque, torque,
                                   UP_SHIFTING_TRQ_ATTACK_TIME[gearClass], LINEAR);
    // The volume starts at the pattern's attack level and fades to 0 over the attack time.
    m_InterpShiftVol.Initialize(pattern.Up_Engaging_Attack_Vol(), 0.0f, Ms(pattern.Up_Engaging_Attack_T()), LINEAR);
    PostShiftFX_Init();
    // The wobble was off when this update's regular step ran, so it takes its first step here and
    // has amplitudes at once. If the RPM decay is already complete after that step, the shift
    // ends, yet the engage sound below is still requested.
    PostShiftFX_Update(dt);
    m_bNeed_EngageSnd = true;
}

void SFXCTL_Shifting::EnterDownEngagingRise()
{
    const Attrib::Gen::shiftpattern &pattern = *m_pShiftingPatternData;
    const SFXCTL_Physics *physics = Physics();
    EnterStage(SHFT_DOWN_ENGAGING_RISE);
    // The rise takes 0.7 of its time in first gear or a gear ordered below it: 200 ms becomes 140
    // ms.
    float riseTime = pattern.Down_Engaging_Rise_T();
    if (physics->m_CurGear <= FIRST_GEAR)
        riseTime *= kLowGearTimeScale;
    const float engineRPM = m_pEngineCtl->GetEngRPM();
    // A slow engine gets no rev: with blip 0 the RPM only moves to the physics RPM and the torque
    // goes to 0. Otherwise a physics RPM of 4000 and a rise of 1500 aim at 5500.
    const float blip = engineRPM < kMinDownShiftBlipRPM ? 0.0f : 1.0f;
    m_InterpShiftRPM.Initialize(engineRPM, ClampRPM(physics->PhysicsRPM + pattern.Down_Engaging_Rise_RPM() * blip),
                                Ms(riseTime), EQ_PWR_SQ);
    m_InterpShiftTorque.Initialize(m_pEngineCtl->GetEngTorque(), DOWN_SHIFTING_REV_PERCENT * blip,
                                   DOWN_SHIFTING_REV_RAMP_TIME, LINEAR);
}

void SFXCTL_Shifting::EnterDownEngagingFall()
{
    const Attrib::Gen::shiftpattern &pattern = *m_pShiftingPatternData;
    EnterStage(SHFT_DOWN_ENGAGING_FALL);
    float fallTime = pattern.Down_Engaging_Fall_T();
    // Unlike the rise, the fall is shortened only when the transmission level is low as well.
    if (GetCurGear() <= FIRST_GEAR && m_UGL <= SORQ_LEVEL1)
        fallTime *= kLowGearTimeScale;
    const float engineRPM = m_pEngineCtl->GetEngRPM();
    // The test is repeated on the RPM reached by now, so it can turn out differently from the one
    // in the rise. With blip 0 the RPM holds level for the fall time.
    const float blip = engineRPM < kMinDownShiftBlipRPM ? 0.0f : 1.0f;
    m_InterpShiftRPM.Initialize(engineRPM, engineRPM - static_cast<float>(pattern.Down_Engaging_Fall_RPM()) * blip,
                                Ms(fallTime), LINEAR);
    m_InterpShiftTorque.Initialize(DOWN_SHIFTING_REV_PERCENT * blip, 0.0f, DOWN_SHIFTING_REV_RAMP_TIME, LINEAR);
}

void SFXCTL_Shifting::EnterDownEngagingReattach()
{
    SFXCTL_Physics *physics = Physics();
    EnterStage(SHFT_DOWN_ENGAGING_REATTACH);
    const float engineRPM = m_pEngineCtl->GetEngRPM();
    // The time grows with the gap to the physics RPM, above or below it. At a scale of 0.5 a gap
    // of 600 takes 300 ms, while 3000 would take 1500 and is capped at 800.
    const float reattach = std::fabs((engineRPM - physics->PhysicsRPM) * m_pShiftingPatternData->Down_Reattach_Scale());
    m_InterpShiftRPM.Initialize(engineRPM, physics->PhysicsRPM, Ms(std::min(reattach, kMaxReattachTime)), EQ_PWR_SQ);
    // The torque returns from 0 and, in this stage, is given the live physics torque in each
    // update.
    m_InterpShiftTorque.Initialize(0.0f, physics->GetPhysTRQ(), kReattachTorqueTime, LINEAR);
}

void SFXCTL_Shifting::PostShiftFX_Init()
{
    const Gear gear = GetCurGear();
    // Returning here leaves the wobble off, as the clean-up at the start of the shift set it.
    if (gear > FIFTH_GEAR || m_pShiftingPatternData == nullptr)
        return;
    const Attrib::Gen::shiftpattern &pattern = *m_pShiftingPatternData;
    eShift_LFO = SHIFT_LFO_ON;
    // A pattern amplitude of 200 starts at 110 in fourth gear and fades to 0; the volume amplitude
    // below is not scaled by gear.
    m_Shift_RPM_AMP_DECAY.Initialize(pattern.LFO_RPM_Amp() * PostShiftRPMScale(gear), 0.0f,
                                     Ms(pattern.LFO_RPM_Decay_Time()), LINEAR);
    m_Shift_VOL_AMP_DECAY.Initialize(pattern.LFO_Vol_Amp(), 0.0f, Ms(pattern.LFO_Vol_Decay_Time()), LINEAR);
}

void SFXCTL_Shifting::PostShiftFX_Update(float dt)
{
    if (eShift_LFO != SHIFT_LFO_ON)
        return;
    m_Shift_RPM_AMP_DECAY.Update(dt);
    m_Shift_VOL_AMP_DECAY.Update(dt);
    // The RPM decay alone decides the end, so a longer volume decay is cut off with it.
    if (m_Shift_RPM_AMP_DECAY.bComplete)
    {
        // Ends the whole shift, even one still engaging: kept on purpose.
        CleanUpShiftFX();
        return;
    }
    // Amplitudes are published as whole numbers, so the last part of a decay, below 1, already
    // reads 0.
    m_RPM_LFO_AMP = TruncateToInt(m_Shift_RPM_AMP_DECAY.CurValue);
    m_VOL_LFO_AMP = TruncateToInt(m_Shift_VOL_AMP_DECAY.CurValue);
    m_RPM_LFO_FRQ = Ms(m_pShiftingPatternData->LFO_RPM_Freq());
    m_VOL_LFO_FRQ = Ms(m_pShiftingPatternData->LFO_Vol_Freq());
}

void SFXCTL_Shifting::PostShiftFX_End()
{
    eShift_LFO = SHIFT_LFO_NONE;
    m_VOL_LFO_AMP = m_VOL_LFO_FRQ = m_TRQ_LFO_AMP = m_TRQ_LFO_FRQ = m_RPM_LFO_AMP = m_RPM_LFO_FRQ = 0;
}

void SFXCTL_Shifting::CleanUpShiftFX()
{
    // The interpolators and a shift sound still waiting for its delay are left alone, so that
    // sound can be requested after the stages have ended.
    PostShiftFX_End();
    eShiftState = eShiftStageChanged = SHFT_NONE;
}
