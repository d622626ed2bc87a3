#pragma once
// The AI engine mood machine: SndAIStateManager watches an AI car's steering, speed change and
// throttle through five SndAITrigger monitors and picks the mood its engine sound plays (idle,
// accelerate, decelerate, corner left or right), each mood lasting a minimum time. It reads the
// car of the physics controller it was given and owns nothing else; the steering monitors keep
// their 15 samples in gFastMem. Main thread only.
#include "audio/audio_memory.h"
#include "main/average.h"

class SFXCTL_Physics;

enum SND_AI_STATE
{
    SND_AI_STATE_UNKNOWN = 0,
    SND_AI_STATE_PRERACE = 1,
    SND_AI_STATE_IDLE = 2,
    SND_AI_STATE_ACCEL = 3,
    SND_AI_STATE_DECEL = 4,
    SND_AI_STATE_CORNER_LEFT = 5,
    SND_AI_STATE_CORNER_RIGHT = 6,
    NUM_SND_AI_STATES = 7,
};

// Seconds a mood lasts before it may change, by SND_AI_STATE.
extern const float MIN_StateSustainTime[NUM_SND_AI_STATES];

// The tuning of one monitor.
struct SndAITriggerTuning
{
    int Samples;         // averaged
    float Threshold;     // the averaged value holds the trigger beyond it
    float AutoTrigger;   // and starts it at once beyond this
    float Sustain;       // s beyond the threshold before it starts
    float TriggerLength; // s back inside the threshold before it ends
    float Sign;          // -1 watches values below the threshold and the auto-trigger
};

// Steering in degrees (the right monitor negates threshold, auto-trigger and sign), speed change
// in m/s per update, throttle 0 to 100.
constexpr SndAITriggerTuning TWK_SND_SteeringMonitor = {15, 1.0f, 3.0f, 0.5f, 0.5f, 1.0f};
constexpr SndAITriggerTuning TWK_SND_AccelMonitor = {3, 0.0f, 1.0f, 0.4f, 0.5f, 1.0f};
constexpr SndAITriggerTuning TWK_SND_DeccelMonitor = {3, -0.1f, -1.0f, 0.1f, 0.5f, -1.0f};
constexpr SndAITriggerTuning TWK_SND_ThrottleMonitor = {2, 80.0f, 30.0f, 0.2f, 0.5f, -1.0f};

// One monitor: a running average of a value that triggers when it passes the auto-trigger, or
// stays beyond the threshold for the sustain time, and ends once it has been back inside the
// threshold for the trigger length.
class SndAITrigger
{
  public:
    // The average sized to samples and reset to 0.
    void Initialize(int samples);
    // Takes the tuning's thresholds and times; mirror negates threshold, auto-trigger and sign.
    void SetTuning(const SndAITriggerTuning &tuning, bool mirror);
    // dt in s.
    void Update(float value, float dt);
    void BeginTrigger();
    void EndTrigger();
    bool IsTriggering() const { return bTrigger; }
    float GetValue() const { return CurValue; }

    float m_fThreshold = 0.0f;
    float m_fAutoTrigger = 0.0f;
    float t_fSustain = 0.0f;      // s
    float t_TriggerLength = 0.0f; // s
    float fSign = 1.0f;
    Average AvgMonitor;
    bool bTrigger = false;
    float CurSustain = -1.0f;       // s left before a sustained value triggers
    float CurTriggerLength = -1.0f; // s left before the trigger ends
    float CurValue = -1.0f;         // the last average
};

class SndAIStateManager : public AudioMemBase
{
  public:
    // Keeps the physics controller and sets the five monitors from their tuning.
    void Initialize(SFXCTL_Physics *physics);
    // dt in s; nothing without a physics controller whose state has a car.
    void Update(float dt);
    SND_AI_STATE GetState() const { return CurState; }

    SndAITrigger SteeringMonitorLeft;
    SndAITrigger SteeringMonitorRight;
    SndAITrigger AccelMonitor;
    SndAITrigger DeccelMonitor;
    SndAITrigger ThrottleMonitor;
    SFXCTL_Physics *m_pPhysicsCTL = nullptr;
    SND_AI_STATE CurState = SND_AI_STATE_UNKNOWN;
    SND_AI_STATE PrevState = SND_AI_STATE_UNKNOWN;
    bool bTransition = false;   // the mood changed in the last update
    float m_tLastSwitch = 0.0f; // SndBase::m_fRunningTime of the last change, s

  private:
    // The mood to move to from the current one, or the current one.
    SND_AI_STATE NextState(bool idle, bool accel, bool decel, bool cornerLeft, bool cornerRight) const;
};
