/*
 * Turns the physics RPM and torque into the values the engine sound plays, letting a running gear
 * shift override them first and an acceleration transition second. UpdateParams runs the steps
 * once a frame: position, clutch test, wobbles and compression blip come before the RPM, torque
 * and volume sums that use them. The redline test comes last, on the new RPM, so the tachometer
 * bounce it switches on shows from the next frame. The tachometer follows its own path from the
 * sound, through VisualRPM, an average and TachometerValue. Gameplay messages reach the controller
 * outside that sequence and change the start-of-race blend or announce a totalled car.
 */
#include "sfx/sfxctl_engine.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "base/bmath.h"
#include "base/conversion_util.h"
#include "base/message.h"
#include "camera/camera_anchor.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"

#include <algorithm>

namespace
{
// The same four types AttachController accepts; a type added here needs a matching member there.
constexpr int kNeeds[] = {SFXCTL_SHIFT, SFXCTL_ACCELTRANS, SFXCTL_PHYSICS, SFXCTL_3DCARPOS};
// With kRPMRange this maps the averaged RPM to the tachometer's fraction: (5500 - 1000) / 9000 =
// 0.5.
constexpr float kMinRPM = 1000.0f;
constexpr float kRPMRange = 9000.0f;
constexpr int kLFOIdlePhase = 16535;
constexpr int kMaxLFOPeriod = 10000; // ms
constexpr float kRedlineBounce = 200.0f;
constexpr float kRedlineBounceStep = 50.0f;
constexpr float kRedlineEngLevel = 0.15f;
constexpr float kRedlineSampLevel = 0.85f;
constexpr float kSmoothing = 0.95f;
constexpr float kEngineOffset = 0.2f; // m ahead of the car's origin
constexpr float kHoodEngineOffset = 2.0f;

// The engine-upgrade output by level.
int UpgradeLevelOutput(eSorqUpgradeLevel level)
{
    // Even thirds of Q15 full scale; a level outside the three, SORQ_NO_LEVEL included, gives 0.
    switch (level)
    {
        case SORQ_LEVEL1:
            return 10922;
        case SORQ_LEVEL2:
            return 21844;
        case SORQ_LEVEL3:
            return KRZMixShape::kQ15One;
        default:
            return 0;
    }
}

// Sends a gameplay moment on the MomentStrm port. The port has to be set before Deliver; the key
// tells the moments apart, and callers without a place pass a zero position.
void DeliverMoment(const UMath::Vector4 &position, uint32_t key)
{
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    MGamePlayMoment moment(position, zero, zero, 0u, key);
    moment.SetPort(UCrc32("MomentStrm"));
    moment.Deliver();
}

// A 16-bit LFO step: the phase moves by dt over the period (ms, clamped to 1 to 10000).
void StepLFO(unsigned short &phase, float &offset, int amplitude, int period, float dt)
{
    // Zero amplitude leaves phase and offset untouched, so the caller must clear the offset itself
    // to silence a wobble.
    if (amplitude == 0)
        return;
    // The lower bound keeps a period of 0 from dividing by zero below.
    const int ms = std::clamp(period, 1, kMaxLFOPeriod);
    // With a 200 ms period and dt 0.02 s the phase gains 6553, a tenth of a cycle. The cast to 16
    // bits wraps it, so no reset is needed at the end of a cycle.
    phase = static_cast<unsigned short>(phase + static_cast<int>(dt / (static_cast<float>(ms) * 0.001f) * 65535.0f));
    offset = static_cast<float>(amplitude) * bSin(phase);
}
} // namespace

SFXCTL_Engine::SFXCTL_Engine()
{
    // The hybrid engines scale their volumes by the engine factor and the redline sample by the
    // sample factor: outside the redline the engine plays full and the redline sample is silent.
    RedLineEngFactor.Start = RedLineEngFactor.Finish = RedLineEngFactor.CurValue = 1.0f;
    RedLineSampFactor.Start = RedLineSampFactor.Finish = RedLineSampFactor.CurValue = 0.0f;
    mmsgMVehicleDestroyed =
        Vexil::Handler(this, &SFXCTL_Engine::MessageVehicleDestroyed)._AddToPort(UCrc32("Gameplay"));
    mmsgMCoundown = Vexil::Handler(this, &SFXCTL_Engine::MsgCountdownDone)._AddToPort(UCrc32("Gameplay"));
}

SFXCTL_Engine::~SFXCTL_Engine()
{
    // Both handlers were made with this object's pointer, so they must go with it or a later
    // message would call a destroyed controller.
    Vexil::Handler::Destroy(mmsgMVehicleDestroyed);
    Vexil::Handler::Destroy(mmsgMCoundown);
}

int SFXCTL_Engine::GetController(int i)
{
    return AskController(i, kNeeds);
}

void SFXCTL_Engine::AttachController(SFXCTL *c)
{
    // A true result means the controller was taken, which ends the chain. A pointer whose
    // controller never arrives stays null, hence the null tests before each use.
    if (KeepController(c, SFXCTL_PHYSICS, m_pPhysicsCtl) || KeepController(c, SFXCTL_SHIFT, m_pShiftCtl))
        return;
    if (!KeepController(c, SFXCTL_ACCELTRANS, m_pAccelTransitionCtl))
        KeepController(c, SFXCTL_3DCARPOS, m_p3DCarPosCtl);
}

void SFXCTL_Engine::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
    if (m_pJVXCar != nullptr)
        m_UGL = m_pJVXCar->GetEngineUpgradeLevel();
}

bool SFXCTL_Engine::IsShiftPlaying() const
{
    return m_pShiftCtl != nullptr && m_pShiftCtl->IsShifting();
}

bool SFXCTL_Engine::IsTransitionPlaying() const
{
    return m_pAccelTransitionCtl != nullptr && m_pAccelTransitionCtl->IsActive();
}

bool SFXCTL_Engine::IsPlayerCar() const
{
    const JVX_CarState *car = GetPhysCar();
    return car != nullptr && car->mContext == Sound::CONTEXT_PLAYER;
}

void SFXCTL_Engine::InitSFX()
{
    Trq.Flush(0.0f);
    VisRpmAvg.Flush(0.0f);
    Rpm.Flush(0.0f);
    m_aglRPM_LFO = m_aglTRQ_LFO = m_aglVOL_LFO = 0;
    m_RPM_LFO = m_TRQ_LFO = m_VOL_LFO = 0.0f;
    m_fPrevRPM = 0.0f;
    m_bIsEngineBlown = false;
    bClutchStateOn = false;
    m_Rotation = 150;
    m_DistanceFltr = 24000;
    if (m_p3DCarPosCtl != nullptr)
    {
        // The address handed over is that of the member PlaceEngine rewrites each frame. Without a
        // physics car, velocity and direction are given as null.
        m_p3DCarPosCtl->AssignPositionVector(&vCarPos);
        const JVX_CarState *car = GetPhysCar();
        m_p3DCarPosCtl->AssignVelocityVector(car != nullptr ? &car->mVel0 : nullptr);
        m_p3DCarPosCtl->AssignDirectionVector(car != nullptr ? reinterpret_cast<const bVector3 *>(&car->mMatrix.v0)
                                                             : nullptr);
    }
    const eSorqUpgradeLevel level = m_pJVXCar != nullptr ? m_pJVXCar->GetEngineUpgradeLevel() : SORQ_NO_LEVEL;
    SetOutputValue(eCTLOUT_ENGINE_UPGRADELVL, UpgradeLevelOutput(level));
    tMergeWithPhysicsOffStart = 0.0f;
    const GRaceParameters *race = JVXSound::CurrentRace();
    // True for a race with a standing start until MsgCountdownDone clears it; without a race, or
    // with a rolling start, the tachometer follows the audio RPM at once.
    bPreRace = race != nullptr && !race->GetIsRollingStart();
}

void SFXCTL_Engine::MsgCountdownDone(const MCountdownDone &)
{
    bPreRace = false;
    // Starts the blend in TachometerValue, so the needle glides from the physics RPM to the audio
    // RPM instead of jumping when the countdown ends.
    tMergeWithPhysicsOffStart = kMergeWithPhysicsTime;
}

void SFXCTL_Engine::UpdateParams(float dt)
{
    JVX_CarState *car = GetPhysCar();
    if (m_pJVXCar == nullptr || car == nullptr)
        return;
    SetOutputValue(eCTLOUT_ENGINE_VOLUME_SCL, m_pJVXCar->GetEngineAttributes().Master_Vol());
    PlaceEngine(*car);
    // Must precede UpdateRPM: the test reads GetEngRPM() before this frame's RPM is worked out,
    // and UpdateRPM then acts on the flag.
    UpdateClutchState();
    UpdateEngineLFO_FX(dt);
    UpdateCompression(dt);
    UpdateRPM(dt);
    UpdateTorque(dt);
    UpdateVolume(dt);
    UpdateFilterFX();
    UpdateRedlining(dt);
    car->mVisualRPM = m_pJVXCar->m_fAudioRPM;
    car->mVisualRPMPlayed = true;
    CheckBlownEngine(*car);
}

void SFXCTL_Engine::PlaceEngine(const JVX_CarState &car)
{
    const bVector3 *forwardRow = reinterpret_cast<const bVector3 *>(&car.mMatrix.v0);
    if (m_p3DCarPosCtl != nullptr)
        m_p3DCarPosCtl->AssignDirectionVector(forwardRow);
    bVector3 forward;
    bNormalize(&forward, forwardRow);
    // The forward vector is unit length, so the offset is in metres: a car at x = 10 facing along
    // +x sounds from 10.2, or from 12 in the hood view.
    const float offset = m_pJVXCar->m_PovType == POV_HOOD ? kHoodEngineOffset : kEngineOffset;
    const bVector4 &position = car.GetPosition();
    vCarPos = bVector3(position.x, position.y, position.z) + forward * offset;
}

void SFXCTL_Engine::CheckBlownEngine(const JVX_CarState &car)
{
    const int blown = car.mEngine.mBlownFlag;
    // The flag latches, so a failure is announced once until InitSFX clears it. Values other than
    // 1 and 2 are no failure.
    if ((blown != 1 && blown != 2) || m_bIsEngineBlown)
        return;
    m_bIsEngineBlown = true;
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    DeliverMoment(zero, blown == 1 ? kBlownEngineMoment : kEngineBreakdownMoment);
}

void SFXCTL_Engine::UpdateClutchState()
{
    // Transitions are excluded because the clutch smoothing in UpdateRPM would otherwise replace
    // their RPM; a shift is excluded there instead.
    bClutchStateOn = IsPlayerCar() && !IsTransitionPlaying() && GetEngRPM() <= kClutchSlewRPM;
}

void SFXCTL_Engine::UpdateEngineLFO_FX(float dt)
{
    int volAmp = 0, volPeriod = 0, trqAmp = 0, trqPeriod = 0, rpmAmp = 0, rpmPeriod = 0;
    if (IsShiftPlaying())
    {
        volAmp = m_pShiftCtl->m_VOL_LFO_AMP;
        volPeriod = m_pShiftCtl->m_VOL_LFO_FRQ;
        trqAmp = m_pShiftCtl->m_TRQ_LFO_AMP;
        trqPeriod = m_pShiftCtl->m_TRQ_LFO_FRQ;
        rpmAmp = m_pShiftCtl->m_RPM_LFO_AMP;
        rpmPeriod = m_pShiftCtl->m_RPM_LFO_FRQ;
    }
    else
    {
        // Parking the phases on each frame without a shift makes every wobble start from the same
        // point. The offsets are cleared here because StepLFO returns early at zero amplitude and
        // would keep the last shift's value.
        m_aglRPM_LFO = m_aglTRQ_LFO = m_aglVOL_LFO = kLFOIdlePhase;
        m_RPM_LFO = m_TRQ_LFO = m_VOL_LFO = 0.0f;
    }
    StepLFO(m_aglRPM_LFO, m_RPM_LFO, rpmAmp, rpmPeriod, dt);
    StepLFO(m_aglTRQ_LFO, m_TRQ_LFO, trqAmp, trqPeriod, dt);
    StepLFO(m_aglVOL_LFO, m_VOL_LFO, volAmp, volPeriod, dt);
}

void SFXCTL_Engine::UpdateCompression(float dt)
{
    // Cleared on each update and raised again below when a blip starts, so the trigger lasts one
    // frame per request.
    SetOutputValue(eCTLOUT_ENGINE_COMPRESS_TRIG, 0);
    m_ComppressionRPM.Update(dt);
    if (!bPlayCompression)
        return;
    const int stage = JVXSound::Random(100) + 25;        // ms
    const float peak = JVXSound::Random(100.0f) + 25.0f; // RPM
    // Dropping the old stages lets a new request replace a blip still running. With 50 ms and 80
    // RPM drawn, the RPM rises by 80 over 50 ms and falls back over the next 50.
    m_ComppressionRPM.ClearStages();
    m_ComppressionRPM.AddStage(0.0f, peak, stage, EQ_PWR_SQ);
    m_ComppressionRPM.AddStage(peak, 0.0f, stage, EQ_PWR_SQ);
    bPlayCompression = false;
    SetOutputValue(eCTLOUT_ENGINE_COMPRESS_TRIG, KRZMixShape::kQ15One);
}

void SFXCTL_Engine::UpdateRPM(float dt)
{
    const float physRPM = m_pJVXCar->PhysRPM;
    const bool shifting = IsShiftPlaying();
    float r = physRPM;
    if (shifting)
        r = m_pShiftCtl->GetShiftingRPM();
    else if (IsTransitionPlaying())
        r = m_pAccelTransitionCtl->GetCurRPM();
    // At low RPM the engine moves from its last RPM towards the physics value, with separate
    // limits for rising and falling, instead of jumping to it.
    if (bClutchStateOn && !shifting)
        r = smooth(GetEngRPM(), physRPM, kClutchRiseRPM, kClutchFallRPM);

    // Has to be saved before the next assignment overwrites it.
    m_fPrevRPM = m_fEng_RPM;
    // The RPM LFO counts twice, kept on purpose: the post-shift wobble is tuned to that depth.
    m_fEng_RPM = r + m_RPM_LFO + m_ComppressionRPM.CurValue + m_RPM_LFO;
    // The weight applies per frame, not per second: after a step of 1000 RPM the smoothed value
    // has moved 50 after one frame and 97.5 after two.
    m_fSmoothedEng_RPM = kSmoothing * m_fSmoothedEng_RPM + (1.0f - kSmoothing) * m_fEng_RPM;

    // Takes r without the wobble and the compression blip, so neither shakes the needle.
    VisRpmAvg.Record(VisualRPM(r));
    VisRpmAvg.Recalculate();
    const float audio = (VisRpmAvg.GetValue() - kMinRPM) / kRPMRange;
    m_pJVXCar->SetFinalAudioRPM(TachometerValue(audio, dt));
}

float SFXCTL_Engine::VisualRPM(float r)
{
    if (m_pShiftCtl != nullptr &&
        (m_pShiftCtl->eShiftState == SHFT_UP_DISENGAGE || m_pShiftCtl->eShiftState == SHFT_UP_ENGAGING))
        return m_pShiftCtl->m_VisualRPM.CurValue;
    // The needle keeps to the physics RPM during an attack, so the dip heard in the sound does not
    // show.
    if (m_pAccelTransitionCtl != nullptr && m_pAccelTransitionCtl->eAccelTransFxState == FX_ACCEL_STATE_ATTACK)
        return m_pJVXCar->PhysRPM;
    if (!bIsRedlining)
        return r;
    // The offset moves 50 RPM per call, whatever the frame time: with r at 9000 the results run
    // 8950, 8900, 8850, 8800, then back up to 9000, a cycle of eight frames.
    if (bRedliningBounce)
    {
        RedlineingVisualOffset = std::min(RedlineingVisualOffset + kRedlineBounceStep, kRedlineBounce);
        if (RedlineingVisualOffset >= kRedlineBounce)
            bRedliningBounce = false;
    }
    else
    {
        RedlineingVisualOffset = std::max(RedlineingVisualOffset - kRedlineBounceStep, 0.0f);
        if (RedlineingVisualOffset <= 0.0f)
            bRedliningBounce = true;
    }
    return r - RedlineingVisualOffset;
}

float SFXCTL_Engine::TachometerValue(float audio, float dt)
{
    const JVX_CarState *car = GetPhysCar();
    // IsPlayerCar is false without a physics car, so car can be dereferenced below this test.
    if (!IsPlayerCar())
        return audio;
    const float physics = car->mEngine.mRPMPct;
    if (bPreRace)
        return physics;
    if (tMergeWithPhysicsOffStart > 0.0f)
    {
        // Counting down before the blend makes the last step land exactly on audio. Halfway
        // through, physics 0.4 and audio 0.6 give 0.5.
        tMergeWithPhysicsOffStart = std::max(tMergeWithPhysicsOffStart - dt, 0.0f);
        return physics +
               (audio - physics) * (kMergeWithPhysicsTime - tMergeWithPhysicsOffStart) / kMergeWithPhysicsTime;
    }
    return audio;
}

void SFXCTL_Engine::UpdateTorque(float)
{
    // Flushing rather than recording passes the shift or transition torque on without averaging
    // lag, and physics averaging later resumes from that value.
    if (IsShiftPlaying())
        Trq.Flush(m_pShiftCtl->GetShiftingTRQ());
    else if (IsTransitionPlaying())
        Trq.Flush(m_pAccelTransitionCtl->GetCurTorque());
    else
    {
        Trq.Record(m_pJVXCar->PhysTRQ);
        Trq.Recalculate();
    }
    m_fEng_Trq = Trq.GetValue() + m_TRQ_LFO;
    m_fSmoothedEng_Trq = kSmoothing * m_fSmoothedEng_Trq + (1.0f - kSmoothing) * m_fEng_Trq;
}

void SFXCTL_Engine::UpdateVolume(float)
{
    m_iEngineVol = KRZMixShape::kQ15One;
    // The shift's volume is an offset from full scale: -0.25 leaves three quarters.
    if (IsShiftPlaying())
        m_iEngineVol += static_cast<int>(KRZMixShape::kQ15One * m_pShiftCtl->GetShiftingVOL());
    m_iEngineVol += static_cast<int>(m_VOL_LFO);
}

void SFXCTL_Engine::UpdateFilterFX()
{
    const int *position = m_p3DCarPosCtl != nullptr ? m_p3DCarPosCtl->GetOutputBlockPtr() : nullptr;
    const float d = position != nullptr ? static_cast<float>(position[1]) : 0.0f;
    // x is 0 up to d = 650 and 1 from 5050; 2850 gives 0.5. Without a position controller d is 0,
    // the nearest case.
    const float x = std::clamp((d * 0.01f - 6.5f) / 44.0f, 0.0f, 1.0f);
    const int dB = KRZMixShape::GetCurveOutput(SHAPE_DWN_ONE_MIN_EQPWR_SQ, static_cast<int>(x * 32766.0f), true);
    const int q = KRZMixShape::GetQ15FromHundredthsdB(dB);
    // Maps the level to a range starting at 725 for silence; Q15 full scale gives about 24000, the
    // value InitSFX starts from.
    m_DistanceFltr = std::clamp(static_cast<int>(static_cast<float>(q) * 0.710318f + 725.0f), 0, KRZMixShape::kQ15One);
}

void SFXCTL_Engine::UpdateRedlining(float dt)
{
    // AI race cars leave here, so this method neither fades their factors nor sets the redline
    // flag.
    if (m_pStateBase == nullptr || m_pStateBase->m_eStateType == eMM_AIRACECAR)
        return;
    bWasRedlining = bIsRedlining;
    // RedLineDelayPerGear: the redline fades in more slowly in the higher gears.
    Slope redLineDelayPerGear(1.0f, 5.0f, 1.0f, 5.0f);
    const float s = redLineDelayPerGear.GetValue(static_cast<float>(m_pJVXCar->CurGear));
    const bool shifting = IsShiftPlaying();
    const float rpm = GetEngRPM();
    // Both comparisons are strict, so an RPM of exactly kRedlineRPM keeps the current state. A
    // shift ends the redline whatever the RPM.
    if (!bIsRedlining && !shifting && rpm > kRedlineRPM)
    {
        bIsRedlining = true;
        const float eng = RedLineEngFactor.CurValue;
        const float samp = RedLineSampFactor.CurValue;
        // Fades start from the current factors, so a reversal midway does not jump, and last in
        // proportion to the distance left. From rest with s = 3 the engine falls to 0.15 in 1350
        // ms while the redline sample rises to 0.85 in 360 ms.
        RedLineEngFactor.Initialize(eng, kRedlineEngLevel, static_cast<int>(450.0f * eng * s), LINEAR);
        RedLineSampFactor.Initialize(samp, kRedlineSampLevel, static_cast<int>(120.0f * (1.0f - samp) * s), LINEAR);
        bRedliningBounce = true;
        RedlineingVisualOffset = 0.0f;
    }
    else if (bIsRedlining && (rpm < kRedlineRPM || shifting))
    {
        const float eng = RedLineEngFactor.CurValue;
        const float samp = RedLineSampFactor.CurValue;
        // Leaving is much quicker and ignores the gear: from 0.15 the engine is back to full in 42
        // ms.
        RedLineEngFactor.Initialize(eng, 1.0f, static_cast<int>(50.0f * (1.0f - eng)), LINEAR);
        RedLineSampFactor.Initialize(samp, 0.0f, static_cast<int>(50.0f * samp), LINEAR);
        bIsRedlining = false;
    }
    // Runs on every pass, since a fade begun in an earlier frame still has to advance.
    RedLineEngFactor.Update(dt);
    RedLineSampFactor.Update(dt);
}

void SFXCTL_Engine::MessageVehicleDestroyed(const MNotifyVehicleDestroyed &message)
{
    const JVX_CarState *car = GetPhysCar();
    // A car without a handle is no racer: a message naming no racer is not about it.
    if (car == nullptr || car->mHandle == nullptr || message.GetRacer() != car->mHandle || !IsPlayerCar())
        return;
    UMath::Vector4 position = {0.0f, 0.0f, 0.0f, 0.0f};
    // The moment takes the position in the other handedness, so the car's own coordinates are
    // converted first.
    ConversionUtil::RightToLeftVector3(car->GetPosition(), position);
    DeliverMoment(position, kTotalledMoment);
}
