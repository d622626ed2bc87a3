/*
 * Turns a car's simulation into the RPM, torque, throttle and gear its sound plays, handed over by
 * PublishToCarState. Each update works out physics values first, then lets UpdateCutSceneOverride
 * replace them; the override publishes through OutputNIS, so the normal publish is skipped that
 * frame. Revving is a small state machine: messages reset it, StartNISRev picks a pattern or
 * curve, PlayNISRev walks its segments, and the countdown's last second steers back to the
 * physics. SFXCTL_AIPhysics reuses that machinery but makes up its values from speed, sound-AI
 * state and the shift controller, so the order of its steps matters.
 */
#include "sfx/sfxctl_physics.h"

#include "anim/anim_scene.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/nis_rev_manager.h"
#include "audio/sound_state.h"
#include "audio/sound_utils.h"
#include "base/bmath.h"
#include "base/bvector.h"
#include "base/message.h"
#include "camera/cubic_camera_mover.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "sfx/nis_rev_patterns.h"
#include "sfx/sfxctl_shifting.h"
#include "track/visual_treatment.h"
#include "track/world_service.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr float kThrottleStep = 50.0f;      // per frame, the AI throttle
constexpr float kTorqueStep = 100.0f;       // per frame
constexpr float kMergeRPMStep = 500.0f;     // per frame, back towards the physics at the countdown's end
constexpr float kNISFadeRPMStep = 500.0f;   // per frame, outside a curve
constexpr float kNISFadeTorqueStep = 15.0f; // per frame
constexpr float kTimeStepEpsilon = 0.001f;  // s: a cut-scene clock below it is the countdown's
constexpr int kCameraViewStep = 16383;      // per frame
constexpr int kCameraViewBumper = 4000;     // the view of point 1
constexpr int kFirstRevPattern = 5;
constexpr int kRevPatternChoices = 7;

int Q15(float value)
{
    // The negated test sends NaN to 0 along with negatives, so the cast below never sees it.
    if (!(value > 0.0f))
        return 0;
    return value >= static_cast<float>(KRZMixShape::kQ15One) ? KRZMixShape::kQ15One : static_cast<int>(value);
}

float Clamp(float value, float low, float high)
{
    // NaN from a damaged curve lands on the low end.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

float SpeedMPH(const JVX_CarState &car)
{
    return std::fabs(car.GetVelocityMagnitudeMPH());
}

// The seconds the first local player's HUD countdown shows; -1 without one.
float SecondsBeforeRaceStart()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    const ICountdown *countdown = FindHudElement<ICountdown>(player != nullptr ? player->GetHud() : nullptr);
    return countdown != nullptr ? countdown->GetSecondsBeforeRaceStart() : -1.0f;
}
} // namespace

// ---- SFXCTL_Physics ----

SFXCTL_Physics::SFXCTL_Physics()
{
    mMsgRevEngine = Vexil::Handler(this, &SFXCTL_Physics::MsgRevEngine)._AddToPort(UCrc32("QRev"));
    mMsgRevOff = Vexil::Handler(this, &SFXCTL_Physics::MsgRevOff)._AddToPort(UCrc32("RevOFF"));
}

SFXCTL_Physics::~SFXCTL_Physics()
{
    // The handlers hold this object's pointer, so they must be gone before it is.
    Vexil::Handler::Destroy(mMsgRevEngine);
    Vexil::Handler::Destroy(mMsgRevOff);
}

void SFXCTL_Physics::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
    if (m_pJVXCar != nullptr)
        m_pJVXCar->SetPhysicsCTLPtr(this);
}

void SFXCTL_Physics::InitSFX()
{
    SFXCTL::InitSFX();
    m_tHoldDecel = 0.0f;
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    // The limits are read once here, not per frame. They set the audio redline: 7000 against a
    // maximum of 8000 becomes 7000 / 8000 * 10000 = 8750.
    fMaxPhysTRQ = car->mMaxTorque;
    fMaxPhysRPM = car->mMaxRPM;
    fMinPhysRPM = car->mMinRPM;
    fRedLinePhysRPM = car->mRedline;
    // Without a maximum the ratio means nothing; the redline stays at the top of the scale.
    RedLineRPM = fMaxPhysRPM != 0.0f ? fRedLinePhysRPM / fMaxPhysRPM * kMaxAudioRPM : kMaxAudioRPM;
    if (car->mAttributes.Get(kIsTruckKey).Get<uint32_t>(0) != 0)
        SetOutputValue(eCTL_ISTRUCK, KRZMixShape::kQ15One);
}

bool SFXCTL_Physics::IsAIRacerState() const
{
    return m_pStateBase != nullptr && m_pStateBase->m_eStateType == eMM_AIRACECAR;
}

void SFXCTL_Physics::SetAccelerating(bool accelerating)
{
    // Only a change passes, so the time stamps mark when the car began to accelerate or to slow,
    // not the latest frame of it.
    if (accelerating == IsAccelerating)
        return;
    IsAccelerating = accelerating;
    const float now = m_pStateBase != nullptr ? m_pStateBase->GetCurTime() : 0.0f;
    (accelerating ? t_Last_Accel : t_Last_Deccel) = now;
}

void SFXCTL_Physics::UpdateThrottle(const JVX_CarState &car, float dt)
{
    if (car.mControlSource != CONTROL_AI)
    {
        m_fThrottle = car.mEngine.mThrottle * 100.0f;
        return;
    }
    // An AI car's own throttle is not used. It is inferred from how the desired speed changes from
    // frame to frame, averaged so that a single jitter counts for less.
    m_fDeltaDesiredSpeed.Record(car.mDesiredSpeed - m_OldDesiredSpeed);
    m_OldDesiredSpeed = car.mDesiredSpeed;
    m_fDeltaDesiredSpeed.Recalculate();
    const float change = m_fDeltaDesiredSpeed.GetValue();
    // The throttle opens only when the desired speed is not clearly falling and the hold has run
    // below zero. InitSFX sets the hold to exactly 0, so the first pass still takes the closing
    // path and lets dt push it under.
    if (change > -1.0f && m_tHoldDecel < 0.0f)
    {
        m_fThrottle = smooth(m_fThrottle, 100.0f, kThrottleStep);
        return;
    }
    // While the throttle is held closed, even a slight fall renews the half second. Without a
    // renewal, frames of 0.1 s would take about five or six passes to release it.
    if (change < 0.0f)
        m_tHoldDecel = 0.5f;
    m_tHoldDecel -= dt;
    m_fThrottle = smooth(m_fThrottle, 0.0f, kThrottleStep);
}

void SFXCTL_Physics::UpdatePhysicsRPM(const JVX_CarState &car)
{
    float p = car.mEngine.mRPMPct;
    if (m_pStateBase != nullptr && m_pStateBase->m_eStateType == eMM_PLAYERCAR)
    {
        // Only the player's car bends its RPM share through the curve. The pointer is fetched
        // again each frame, and a null leaves the share linear.
        mRPMCurve = static_cast<const bMatrix4 *>(car.mEngineInfo.Get(kRPMCurveKey).GetInternalPointer(0));
        if (mRPMCurve != nullptr)
            p = GetValueFromSpline(p, mRPMCurve);
    }
    // The share 0 to 1 spans the audio scale: 0.5 gives 0.5 * 9000 + 1000 = 5500.
    PhysicsRPM = p * 9000.0f + kMinAudioRPM;
}

bool SFXCTL_Physics::UpdateCutSceneOverride(float dt, bool aiRacersOnly)
{
    // A playing cut-scene wins over the countdown. It passes its own clock and no frame time,
    // while the countdown passes time 0 and dt, which is how PlayNISRev tells them apart. True is
    // returned even if UpdateNIS finds nothing to play; the car state then keeps the values
    // published before.
    INIS *nis = INIS::Get();
    if (nis != nullptr && nis->IsPlaying())
        if (const CAnimScene *scene = nis->GetAnimScene())
        {
            UpdateNIS(scene->GetTimeElapsed(), 0.0f);
            return true;
        }
    if (GameFlowSndState[eNIS_321GO] != 0 && (!aiRacersOnly || IsAIRacerState()))
    {
        UpdateNIS(0.0f, dt);
        return true;
    }
    return false;
}

void SFXCTL_Physics::UpdateParams(float dt)
{
    // Last frame's gear and throttle are saved before anything below overwrites them.
    m_LastGear = m_CurGear;
    m_OldThrottle = m_fThrottle;
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    m_CurGear = static_cast<Gear>(car->mDriveline.mGear);
    UpdateThrottle(*car, dt);
    SetAccelerating(m_fThrottle > kAcceleratingThrottle);
    PhysicsTRQ = smooth(PhysicsTRQ, m_fThrottle, kTorqueStep);
    UpdatePhysicsRPM(*car);
    // This must follow UpdatePhysicsRPM, because the merge at the countdown's end aims at the
    // fresh PhysicsRPM.
    if (UpdateCutSceneOverride(dt, true))
        return;
    PublishToCarState();
}

void SFXCTL_Physics::PublishToCarState()
{
    if (m_pJVXCar == nullptr)
        return;
    m_pJVXCar->PhysTRQ = PhysicsTRQ;
    m_pJVXCar->PhysRPM = PhysicsRPM;
    m_pJVXCar->bIsAccelerating = IsAccelerating;
    m_pJVXCar->CurGear = m_CurGear;
    m_pJVXCar->fTrottle = m_fThrottle;
}

void SFXCTL_Physics::UpdateMixerOutputs()
{
    const JVX_CarState *car = GetPhysCar();
    const float mph = car != nullptr ? SpeedMPH(*car) : 0.0f;
    // Each factor is 32767 divided by the word's speed, so the word fills up at that speed and
    // stays there. At 15 mph the first word is 15 * 1092.23, cut to 16383.
    SetOutputValue(eCTL_VELOCITY_30MPH, Q15(mph * 1092.23f));
    SetOutputValue(eCTL_VELOCITY_60MPH, Q15(mph * 546.117f));
    SetOutputValue(eCTL_VELOCITY_100MPH, Q15(mph * 327.67f));
    SetOutputValue(eCTL_VELOCITY_140MPH, Q15(mph * 234.05f));
    // The RPM word runs backwards: 32767 at 1000 RPM, 16383 at 5500 and 0 from 10000 up. It reads
    // the published RPM, so the mixer follows what the car state holds.
    const float rpm = m_pJVXCar != nullptr ? m_pJVXCar->PhysRPM : PhysicsRPM;
    SetOutputValue(eCTL_RPM, Q15((kMaxAudioRPM - rpm) * 3.6407778f));
    SetOutputValue(eCTL_ISACCEL, IsAccelerating ? KRZMixShape::kQ15One : 0);
    int wheelsDown = 0;
    if (car != nullptr)
        for (const Sound::Wheel &wheel : car->mWheel)
            wheelsDown += wheel.mWheelOnGround != 0 ? 1 : 0;
    // One full level per wheel on the ground, beyond Q15: the mixer reads the sum.
    SetOutputValue(eCTL_WHEELS_OFF_GRND, wheelsDown * KRZMixShape::kQ15One);
    const int pov = m_pJVXCar != nullptr ? m_pJVXCar->m_PovType : 0;
    const int view = pov == 1 ? kCameraViewBumper : (pov >= 2 && pov <= 6 ? KRZMixShape::kQ15One : 0);
    // The word's previous output is the starting point of the ramp, so a camera change fades over
    // a few frames instead of jumping. Without an output block the ramp starts from 0.
    const int *block = GetOutputBlockPtr();
    const int shown = block != nullptr ? block[eCTL_CAMERA_VIEW] : 0;
    SetOutputValue(eCTL_CAMERA_VIEW, smooth(shown, view, kCameraViewStep));
    SetOutputValue(eCTL_TRIG_FAR_CRASHCAM, 0);
    SetOutputValue(eCTL_TRIG_NEAR_CRASHCAM, 0);
}

// ---- cut-scene and countdown revving ----

void SFXCTL_Physics::MsgRevEngine(const MAIEngineRev &)
{
    // Going back to NIS_OFF makes the next UpdateNIS pass through StartNISRev, which is where the
    // pattern request below is picked up.
    eCurNisRevingState = NIS_OFF;
    if (!IsAIRacerState())
        return;
    PattternPlay = true;
    // 5 to 11: the draw never picks RevPat12, as the game always has.
    PatternNumber = kFirstRevPattern + bRandom(kRevPatternChoices);
}

void SFXCTL_Physics::MsgRevOff(const MAIEngineRev &)
{
    eCurNisRevingState = NIS_OFF;
    pRevData = nullptr;
}

bool SFXCTL_Physics::StartNISRev(float time)
{
    if (PattternPlay)
    {
        // The request is spent here, so a pattern plays once per message. It also takes precedence
        // over the cut-scene's own curve.
        PattternPlay = false;
        const RevPattern pattern = GetRevPattern(PatternNumber);
        // Segments are counted, not points: four points make three segments.
        NumDataPoints = pattern.count - 1;
        pRevData = pattern.points;
        TimeIntoRev = 0.0f;
        eCurNisRevingState = NIS_PATTERN_ON;
        EvaluateNISSegment();
        return true;
    }
    TimeIntoRev = time;
    const JVX_CarState *car = GetPhysCar();
    CarID = car != nullptr ? car->mNISCarID : -1;
    if (CarID < 0 || CarID >= kNumNISRevSlots || g_pNISRevMgr == nullptr || !g_pNISRevMgr->IsInitialized)
        return false;
    // A curve needs two points to form a segment. The state is changed only after these checks, so
    // a failed start leaves NIS_OFF and is tried again on the next call.
    const EngRevDataSet &set = g_pNISRevMgr->GetDataSet(CarID);
    if (set.NumPoints <= 1 || set.DataPoints == nullptr)
        return false;
    eCurNisRevingState = NIS_PATTERN_ON;
    NumDataPoints = set.NumPoints - 1;
    pRevData = set.DataPoints;
    return true;
}

void SFXCTL_Physics::EvaluateNISSegment()
{
    // Needs pRevData to have a following point. Between 2000 RPM at 1 s and 6000 RPM at 2 s, a
    // TimeIntoRev of 1.25 gives 3000. Torque is read the same way.
    const EngRevDataPoint &a = pRevData[0];
    const EngRevDataPoint &b = pRevData[1];
    NISRPM = Slope(static_cast<float>(a.RPM), static_cast<float>(b.RPM), a.time, b.time).GetValue(TimeIntoRev);
    NISTRQ = Slope(static_cast<float>(a.Trq), static_cast<float>(b.Trq), a.time, b.time).GetValue(TimeIntoRev);
}

void SFXCTL_Physics::PlayNISRev(float time, float dt)
{
    // A running scene clock is taken as it stands, so the revs stay locked to the picture;
    // otherwise the time is built up from dt.
    if (time >= kTimeStepEpsilon)
        TimeIntoRev = time;
    else
        TimeIntoRev += dt;
    // A point's own time still belongs to the segment that ends there.
    while (pRevData != nullptr && eCurNisRevingState == NIS_PATTERN_ON && TimeIntoRev > pRevData[1].time)
    {
        // The count drops before the pointer moves, which keeps pRevData[1] inside the data. With
        // points at 0, 1 and 2 s, a time of 1.5 leaves one segment and steps on; 2.1 ends the
        // curve with the pointer still on the last segment. One long frame may pass several
        // segments.
        if (--NumDataPoints <= 0)
            eCurNisRevingState = NIS_OFF;
        else
            ++pRevData;
    }
    if (pRevData == nullptr)
        eCurNisRevingState = NIS_OFF;
    if (eCurNisRevingState == NIS_PATTERN_ON)
        EvaluateNISSegment();
    // Without a countdown the value is -1, which fails the test below, so a plain cut-scene never
    // merges this way.
    const float left = SecondsBeforeRaceStart();
    if (left > 0.0f && left < 1.0f)
        eCurNisRevingState = NIS_MERGE_WITH_PHYSICS;
}

void SFXCTL_Physics::OutputNIS()
{
    // The limited values go back into the NIS fields as well as the physics ones, so the next
    // frame's step starts from what was really published. Torque doubles as throttle here, both
    // running from 0 to 100.
    const float trq = Clamp(NISTRQ, 0.0f, 100.0f);
    const float rpm = Clamp(NISRPM, kMinAudioRPM, kMaxAudioRPM);
    NISRPM = PhysicsRPM = rpm;
    NISTRQ = PhysicsTRQ = m_fThrottle = trq;
    IsAccelerating = trq > kAcceleratingThrottle;
    PublishToCarState();
}

void SFXCTL_Physics::UpdateNIS(float time, float dt)
{
    // When nothing can start, nothing is written or published this frame.
    if (eCurNisRevingState == NIS_OFF && !StartNISRev(time))
        return;
    switch (eCurNisRevingState)
    {
        case NIS_PATTERN_ON:
            PlayNISRev(time, dt);
            break;
        case NIS_MERGE_WITH_PHYSICS:
        {
            // The published RPM is last frame's output, while PhysicsRPM was worked out earlier in
            // this update. From 8000 down to a steady 1000 takes 14 frames of 500. Torque is full
            // while the RPM has to climb and zero otherwise, so the engine sounds loaded only on
            // the way up. This branch does not leave the merge state.
            const float published = m_pJVXCar != nullptr ? m_pJVXCar->PhysRPM : NISRPM;
            NISTRQ = published < PhysicsRPM ? 100.0f : 0.0f;
            NISRPM = smooth(published, PhysicsRPM, kMergeRPMStep);
            break;
        }
        default:
            NISRPM -= kNISFadeRPMStep;
            NISTRQ -= kNISFadeTorqueStep;
            break;
    }
    OutputNIS();
}

// ---- SFXCTL_AIPhysics ----

SFXCTL_AIPhysics::SFXCTL_AIPhysics()
{
    m_CurGear = m_LastGear = FIRST_GEAR;
}

int SFXCTL_AIPhysics::GetController(int i)
{
    static const int kNeeds[] = {SFXCTL_SHIFT};
    return AskController(i, kNeeds);
}

void SFXCTL_AIPhysics::AttachController(SFXCTL *c)
{
    KeepController(c, SFXCTL_SHIFT, m_pShiftCtl);
}

void SFXCTL_AIPhysics::InitSFX()
{
    SFXCTL_Physics::InitSFX();
    AIStateManager.Initialize(this);
    Zero60Time = kZero60Time;
}

bool SFXCTL_AIPhysics::ShiftPlays() const
{
    // Without a shift controller no shift ever plays, and the RPM and throttle run on freely.
    return m_pShiftCtl != nullptr && m_pShiftCtl->IsShifting();
}

void SFXCTL_AIPhysics::UpdateParams(float dt)
{
    // The mood comes first, since the steps below read both the state and its acceleration
    // average.
    AIStateManager.Update(dt);
    const SND_AI_STATE mood = AIStateManager.GetState();
    IsCornering = mood == SND_AI_STATE_CORNER_LEFT || mood == SND_AI_STATE_CORNER_RIGHT;
    JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    m_fDeltaDesiredSpeed.Record(car->mEngine.mThrottle * 100.0f);
    m_OldThrottle = m_fThrottle;
    // This runs before UpdateAccel, so the RPM step rests on last frame's IsAccelerating and
    // SteadyVelocityFactor.
    m_fDeltaRPM = GenDeltaRPM();
    UpdateAccel(dt);
    m_fThrottle = IsAccelerating ? 100.0f : 0.0f;
    UpdateRPM(dt);
    UpdateTorque(dt);
    // Twice, as the game does: a second pass may take back the first one's shift announcement.
    for (int pass = 0; pass < 2; ++pass)
    {
        m_LastGear = m_CurGear;
        UpdateGear();
    }
    // Unlike the base class, the countdown takes over here whatever the kind of car state.
    if (UpdateCutSceneOverride(dt, false))
        return;
    PublishToCarState();
    if (m_pJVXCar != nullptr)
    {
        // The car shows the RPM its sound plays. A frame taken by the override returns above and
        // leaves these two untouched.
        car->mVisualRPM = m_pJVXCar->m_fAudioRPM;
        car->mVisualRPMPlayed = true;
    }
}

void SFXCTL_AIPhysics::UpdateAccel(float)
{
    // An average of 0.09 gives 0.5, and about 0.18 or more gives the full 1. The floor of 0.1
    // keeps the RPM creeping on when the speed is steady.
    SteadyVelocityFactor = Clamp(std::fabs(AIStateManager.AccelMonitor.AvgMonitor.GetValue()) * 5.5555553f, 0.1f, 1.0f);
    // The throttle side is frozen during a shift, so a change of mood cannot flip it halfway
    // through.
    if (ShiftPlays())
        return;
    const JVX_CarState *car = GetPhysCar();
    const bool nitrous = car != nullptr && car->mEngine.mNOSFlag != 0;
    IsAccelerating = nitrous || AIStateManager.GetState() == SND_AI_STATE_ACCEL;
}

float SFXCTL_AIPhysics::GenDeltaRPM()
{
    // The race kind picks a table, its factor and the faster rate used off the throttle. Drift is
    // tested first, so a short drift race uses the drift table.
    const float *lengths = SND_AI_RPM_Lengths_FINE;
    float factor = 3.02f;
    float released = 2.5f;
    if (TheRaceParameters.bDriftRaceFlag || g_tweakIsDriftRace)
    {
        lengths = SND_AI_DRIFT_RPM_Lengths_FINE;
        factor = 3.0f;
        released = 1.5f;
    }
    else if (TheRaceParameters.bShortRaceFlag)
    {
        lengths = SND_AI_SHORT_TRACK_RPM_Lengths_FINE;
        factor = 4.0f;
        released = 1.5f;
    }
    // The tables have nine entries, indexed by gear number 0 to 8, so the gear is held inside
    // them.
    const int gear = m_CurGear < REVERSE ? REVERSE : (m_CurGear > SEVENTH_GEAR ? SEVENTH_GEAR : m_CurGear);
    float base = lengths[gear] * factor;
    if (!IsAccelerating)
        base *= released;
    if (gear <= THIRD_GEAR)
    {
        const int advance = static_cast<int>(SndBase::m_fDeltaTime * 43690.0f);
        m_AngleDeltaRPM_LFO = static_cast<unsigned short>((m_AngleDeltaRPM_LFO + advance) % 65535);
        m_DeltaRPM_LFO_Offset = bSin(m_AngleDeltaRPM_LFO) * 15.0f;
        base *= SteadyVelocityFactor;
    }
    // The step is scaled to the frame time, with 0.03 s as the unit. First gear under throttle in
    // an ordinary race, at a steady factor of 1, gives 40.5 * 3.02 = about 122 RPM for such a
    // frame, and about 68 at 60 frames a second.
    return base * 33.3333f * SndBase::m_fDeltaTime;
}

void SFXCTL_AIPhysics::UpdateRPM(float)
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    // A shift overrides the normal climb: a downshift pins the RPM high, an upshift drops it. With
    // a maximum of 7500 an upshift gives 3000 / 7500 * 10000 + 100 = 4100, plus the random offset
    // UpdateGear drew. Any other shift holds the RPM as it is.
    if (m_pShiftCtl != nullptr && m_pShiftCtl->IsDownShifting())
    {
        PhysicsRPM = 8000.0f;
        return;
    }
    if (m_pShiftCtl != nullptr && m_pShiftCtl->IsUpshifting())
    {
        // A car without a maximum RPM keeps its RPM through the shift.
        if (car->mMaxRPM != 0.0f)
            PhysicsRPM = 3000.0f / car->mMaxRPM * kMaxAudioRPM + 100.0f + TargetRPMOffset;
        return;
    }
    if (ShiftPlays())
        return;
    const float mph = SpeedMPH(*car);
    if (IsAccelerating)
    {
        // A car that is really moving climbs towards 10000 and so crosses kUpshiftRPM. One
        // standing still under throttle is aimed at 9000, below that threshold, so revving on the
        // spot does not climb into an upshift.
        const bool moving = AIStateManager.AccelMonitor.AvgMonitor.GetValue() >= 1.0f || mph >= 5.0f;
        PhysicsRPM = smooth(PhysicsRPM, moving ? kMaxAudioRPM : 9000.0f, m_fDeltaRPM);
    }
    else if (mph >= 3.0f)
        PhysicsRPM = smooth(PhysicsRPM, 4000.0f, m_fDeltaRPM);
    else
        PhysicsRPM = smooth(PhysicsRPM, kMinAudioRPM, 50.0f);
}

void SFXCTL_AIPhysics::UpdateTorque(float)
{
    PhysicsTRQ = smooth(PhysicsTRQ, IsAccelerating ? 100.0f : 0.0f, kThrottleStep);
}

Gear SFXCTL_AIPhysics::SuggestGear() const
{
    const JVX_CarState *car = GetPhysCar();
    const float v = car != nullptr ? bLength(&car->mVel0) : 0.0f;
    // The result is already a gear number, where 2 is first gear. A speed of 50 gives 4.88, cut to
    // 4, which is THIRD_GEAR; anything under 3 is held at first.
    const int gear = static_cast<int>(v / 100.0f * 1.22f * 8.0f);
    return static_cast<Gear>(gear < FIRST_GEAR ? FIRST_GEAR : (gear > SEVENTH_GEAR ? SEVENTH_GEAR : gear));
}

void SFXCTL_AIPhysics::UpdateGear()
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    // Reverse borrows first gear's sound, so the speed and RPM rules below do not apply to it.
    if (car->mDriveline.mGear == G_REVERSE)
    {
        m_CurGear = FIRST_GEAR;
        return;
    }
    const Gear suggested = SuggestGear();
    // A gap of two gears or more is closed at once, with both fields equal, rather than stepping
    // through the gears between.
    if (std::abs(m_CurGear - suggested) > 1)
        m_CurGear = m_LastGear = suggested;
    // The new gear comes from the speed, not from adding one, and is kept between second and
    // sixth. Setting m_LastGear one lower makes the pair read as an upshift even if the gear
    // number did not change.
    if (PhysicsRPM > kUpshiftRPM)
    {
        m_CurGear = static_cast<Gear>(suggested < SECOND_GEAR ? SECOND_GEAR
                                                              : (suggested > SIXTH_GEAR ? SIXTH_GEAR : suggested));
        TargetRPMOffset = JVXSound::Random(700.0f);
        UpShiftSameGearCount = 0;
        m_LastGear = static_cast<Gear>(m_CurGear - 1);
        return;
    }
    // Off the throttle the RPM sinks towards 4000, below each gear's threshold, so a slowing car
    // passes through here.
    if (m_CurGear > FIRST_GEAR && m_CurGear <= SEVENTH_GEAR && PhysicsRPM < SND_AI_DOWNSHIFT_RPMS[m_CurGear])
    {
        const Gear held = m_LastGear;
        m_CurGear = suggested;
        DownShiftSameGearCount = m_CurGear == held ? DownShiftSameGearCount + 1 : 0;
        // At 10 mph or more the car stays out of first gear and takes second instead.
        if (m_CurGear == FIRST_GEAR && SpeedMPH(*car) >= 10.0f)
            m_CurGear = SECOND_GEAR;
        // One higher than the new gear, so the pair reads as a downshift.
        m_LastGear = static_cast<Gear>(m_CurGear + 1);
    }
}
