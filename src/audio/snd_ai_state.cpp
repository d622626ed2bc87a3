/*
 * Turns a car's raw motion into an engine mood in two stages. Each update feeds steering, speed
 * change and throttle to the monitors, which smooth them and add delays so that brief spikes don't
 * count. NextState then picks a mood from the resulting flags, and Update records the switch and
 * its time. Initialize must run first, since it sizes the averages and loads the tuning.
 */
#include "audio/snd_ai_state.h"

#include "audio/car_state.h"
#include "base/bmath.h"
#include "sfx/sfx_controllers.h"

const float MIN_StateSustainTime[NUM_SND_AI_STATES] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f};

namespace
{
constexpr float kMetresPerSecondToMPH = 2.23699f;
constexpr float kIdleMPH = 5.0f; // below this an AI car idles
} // namespace

// ---- SndAITrigger ----

void SndAITrigger::Initialize(int samples)
{
    AvgMonitor.Init(samples);
    AvgMonitor.Reset(0.0f);
}

// Mirroring flips the test to negative values. The steering tuning 1, 3, sign 1 becomes -1, -3,
// sign -1, so an average of -2 is compared as 2 against 1 and 3: past the threshold, short of the
// auto-trigger.
void SndAITrigger::SetTuning(const SndAITriggerTuning &tuning, bool mirror)
{
    const float side = mirror ? -1.0f : 1.0f;
    m_fThreshold = tuning.Threshold * side;
    m_fAutoTrigger = tuning.AutoTrigger * side;
    t_fSustain = tuning.Sustain;
    t_TriggerLength = tuning.TriggerLength;
    fSign = tuning.Sign * side;
}

// Multiplying both sides by fSign lets one "greater than" serve both directions. With the
// deceleration tuning, an average of -0.5 compares as 0.5: above 0.1, so the sustain time runs
// down, but not above 1, so it doesn't start at once.
void SndAITrigger::Update(float value, float dt)
{
    AvgMonitor.Record(value);
    CurValue = AvgMonitor.GetValue();
    const float value_s = fSign * CurValue;
    if (!bTrigger)
    {
        if (value_s > fSign * m_fAutoTrigger)
            BeginTrigger();
        else if (value_s <= fSign * m_fThreshold)
            CurSustain = t_fSustain;
        else
        {
            // The countdown needs an unbroken run beyond the threshold; one update back inside
            // refills it.
            CurSustain -= dt;
            if (CurSustain < 0.0f)
                BeginTrigger();
        }
        return;
    }
    // Once started, the trigger is held by the lower threshold, not the auto-trigger, and each
    // update beyond it refills the full trigger length. This keeps the flag from flickering around
    // either limit.
    if (value_s > fSign * m_fThreshold)
        CurTriggerLength = t_TriggerLength;
    else
    {
        CurTriggerLength -= dt;
        if (CurTriggerLength < 0.0f)
            EndTrigger();
    }
}

void SndAITrigger::BeginTrigger()
{
    bTrigger = true;
    CurTriggerLength = t_TriggerLength;
}

void SndAITrigger::EndTrigger()
{
    bTrigger = false;
    CurSustain = t_fSustain;
}

// ---- SndAIStateManager ----

void SndAIStateManager::Initialize(SFXCTL_Physics *physics)
{
    m_pPhysicsCTL = physics;
    const struct
    {
        SndAITrigger &monitor;
        const SndAITriggerTuning &tuning;
        bool mirror;
    } monitors[] = {
        {SteeringMonitorLeft, TWK_SND_SteeringMonitor, false}, {SteeringMonitorRight, TWK_SND_SteeringMonitor, true},
        {AccelMonitor, TWK_SND_AccelMonitor, false},           {DeccelMonitor, TWK_SND_DeccelMonitor, false},
        {ThrottleMonitor, TWK_SND_ThrottleMonitor, false},
    };
    for (const auto &m : monitors)
    {
        m.monitor.Initialize(m.tuning.Samples);
        m.monitor.SetTuning(m.tuning, m.mirror);
        // The field's default is -1, which would let the first value beyond the threshold trigger
        // without waiting.
        m.monitor.CurSustain = m.tuning.Sustain;
    }
}

void SndAIStateManager::Update(float dt)
{
    const JVX_CarState *car = m_pPhysicsCTL != nullptr ? m_pPhysicsCTL->GetPhysCar() : nullptr;
    if (car == nullptr)
        return;
    float steering = car->mSteering * 360.0f / 65536.0f; // degrees
    // Moves the upper half of the circle to negative angles, as the right monitor needs: a raw
    // 49152 gives 270 degrees and then -90.
    if (steering > 180.0f)
        steering -= 360.0f;
    SteeringMonitorLeft.Update(steering, dt);
    SteeringMonitorRight.Update(steering, dt);
    const float speed = bLength(&car->mVel0);
    const float speedChange = speed - bLength(&car->mVel1);
    AccelMonitor.Update(speedChange, dt);
    DeccelMonitor.Update(speedChange, dt);
    ThrottleMonitor.Update(m_pPhysicsCTL->m_fThrottle, dt);

    const bool decel = DeccelMonitor.IsTriggering();
    // The idle limit of 5 mph is about 2.24 m/s. Steering counts as cornering only while
    // deceleration is also triggering.
    const SND_AI_STATE next =
        NextState(speed * kMetresPerSecondToMPH < kIdleMPH, AccelMonitor.IsTriggering(), decel,
                  decel && SteeringMonitorLeft.IsTriggering(), decel && SteeringMonitorRight.IsTriggering());
    // Cleared first, so the flag lasts for the one update in which the mood changed.
    bTransition = false;
    if (next == CurState)
        return;
    bTransition = true;
    m_tLastSwitch = SndBase::m_fRunningTime;
    PrevState = CurState;
    CurState = next;
}

SND_AI_STATE SndAIStateManager::NextState(bool idle, bool accel, bool decel, bool cornerLeft, bool cornerRight) const
{
    // The acceleration, deceleration and corner cases wait for this; the start-up moods and idle
    // leave without it.
    const bool held = SndBase::m_fRunningTime - m_tLastSwitch > MIN_StateSustainTime[CurState];
    switch (CurState)
    {
        case SND_AI_STATE_UNKNOWN:
        case SND_AI_STATE_PRERACE:
            return SND_AI_STATE_ACCEL;
        case SND_AI_STATE_IDLE:
            return accel ? SND_AI_STATE_ACCEL : CurState;
        case SND_AI_STATE_ACCEL:
        case SND_AI_STATE_DECEL:
            if (!held)
                return CurState;
            if (cornerLeft)
                return SND_AI_STATE_CORNER_LEFT;
            if (cornerRight)
                return SND_AI_STATE_CORNER_RIGHT;
            // Deceleration is tested before idle, so a braking car goes to DECEL even below the
            // idle speed. Idle is entered only from here; a decelerating car reaches it by way of
            // ACCEL.
            if (CurState == SND_AI_STATE_ACCEL)
                return decel ? SND_AI_STATE_DECEL : idle ? SND_AI_STATE_IDLE : CurState;
            // Both flags can be up together because a trigger outlasts its cause by the trigger
            // length; deceleration then wins.
            return accel && !decel ? SND_AI_STATE_ACCEL : CurState;
        case SND_AI_STATE_CORNER_LEFT:
        case SND_AI_STATE_CORNER_RIGHT:
            if (!held)
                return CurState;
            if (decel)
                return SND_AI_STATE_DECEL;
            return accel ? SND_AI_STATE_ACCEL : CurState;
        default:
            return CurState;
    }
}
