#pragma once
// SFXCTL_Shifting (type 2 of every car state) makes gear changes heard. When the physics
// controller reports a new gear it takes over the engine sound's RPM, torque and volume for the
// shift and runs them through its stages: an up-shift drops the RPM along the shift pattern's
// curves with the clutch open, re-engages towards the new gear's RPM and ends in a decaying LFO;
// a down-shift falls, blips the throttle, falls back and re-attaches to the physics RPM. It also
// raises the requests the shift sound object plays (gear change, clutch, sweeteners). Shapes and
// timings come from the car's shift pattern. Made and owned by its car state. Main thread only.
#include "audio/sound_utils.h"
#include "base/bvector.h"
#include "main/table.h"
#include "main/timer.h"
#include "sfx/sfxctl_physics.h"

class SFXCTL_Engine;
class SFXCTL_Physics;
struct stShiftPair;
namespace UMath
{
struct Matrix4;
}
namespace Attrib
{
namespace Gen
{
class shiftpattern;
}
} // namespace Attrib

// The shift's output words.
enum eCTLOUT_SHIFTING
{
    eCTLOUT_UP_DISENGAGE_TRIG = 0, // 32767 while the up-shift disengages
    eCTLOUT_UP_ENGAGE_ASR = 1,     // 32767 in the frame the up-shift engages
    eCTLOUT_DOWN_TRIG = 2,         // 32767 while a down-shift runs
};

enum SHIFT_STAGE
{
    SHFT_NONE = 0,
    SHFT_UP_DISENGAGE = 1,
    SHFT_UP_ENGAGING = 2,
    SHFT_UP_LFO = 3,
    SHFT_DOWN_DISENGAGE = 4,
    SHFT_DOWN_ENGAGING_RISE = 5,
    SHFT_DOWN_ENGAGING_FALL = 6,
    SHFT_DOWN_ENGAGING_REATTACH = 7,
};

enum SORQ_SHIFTING_SAMPLES
{
    SORQ_SHIFTING_DOWN = 0,
    SORQ_SHIFTING_UP = 1,
    SORQ_BREAKING = 2,
};

enum FX_POST_SHIFT_LFO
{
    SHIFT_LFO_NONE = 0,
    SHIFT_LFO_ON = 1,
};

class SFXCTL_Shifting : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kGraphPoints = 7;
    static constexpr float kMinUpShiftRPM = 3000.0f;       // below it an up-shift plays nothing
    static constexpr float kMinDownShiftBlipRPM = 1500.0f; // below it a down-shift has no blip

    SFXCTL_Shifting();

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;

    Gear GetCurGear() const;
    Gear GetLastGear() const;
    float GetShiftingRPM() const { return m_InterpShiftRPM.CurValue; }
    float GetShiftingTRQ() const { return m_InterpShiftTorque.CurValue; }
    float GetShiftingVOL() const { return m_InterpShiftVol.CurValue; }
    // A shift stage is running.
    bool IsShifting() const { return eShiftState != SHFT_NONE; }
    bool IsUpshifting() const { return eShiftState >= SHFT_UP_DISENGAGE && eShiftState <= SHFT_UP_LFO; }
    bool IsDownShifting() const
    {
        return eShiftState >= SHFT_DOWN_DISENGAGE && eShiftState <= SHFT_DOWN_ENGAGING_REATTACH;
    }

    void BeginUpShift();
    void BeginDownShift();
    void UpdateGearShiftState(float dt);
    void PostShiftFX_Init();
    void PostShiftFX_Update(float dt);
    void PostShiftFX_End();
    void CleanUpShiftFX();

    // The up-shift disengage segments the pattern can play: one curve matrix and one scale pair
    // each, so a pattern with fewer of one kind plays only as many as both hold.
    int NumDisengageSegments() const;

    SFXCTL_Engine *m_pEngineCtl = nullptr;
    bool m_bNeed_ShiftGearSnd = false;
    bool m_bNeed_DisengageSnd = false;
    bool m_bNeed_EngageSnd = false;
    bool m_bNeed_AccelSnd = false;  // raised by the acceleration transition
    bool m_bNeed_DeccelSnd = false; //
    bool m_bShouldBeWhining = false;
    bool m_bBrakePedalMashed = false;
    const Attrib::Gen::shiftpattern *m_pShiftingPatternData = nullptr;
    SHIFT_STAGE eShiftState = SHFT_NONE;
    SHIFT_STAGE eShiftStageChanged = SHFT_NONE; // the stage entered this frame
    int m_VOL_LFO_AMP = 0;
    int m_VOL_LFO_FRQ = 0; // ms a period
    int m_TRQ_LFO_AMP = 0;
    int m_TRQ_LFO_FRQ = 0;
    int m_RPM_LFO_AMP = 0;
    int m_RPM_LFO_FRQ = 0;
    bool m_bPendingNeedShiftSound = false;
    SORQ_SHIFTING_SAMPLES ShiftType = SORQ_SHIFTING_UP;
    float tShiftDelay = 0.0f;  // running time the gear-change sound is due, s
    float t_Last_Shift = 0.0f; // s
    float RPM_AtShift = 0.0f;
    cInterpLine m_InterpShiftTorque;
    cInterpLine m_InterpShiftRPM;
    cInterpLine m_InterpShiftVol;
    bVector2 m_RPMPoints[kGraphPoints] = {};
    Graph m_RPMGraph{m_RPMPoints, kGraphPoints}; // x ms, y RPM offset
    float t_CurStage = 0.0f;                     // ms into the current segment
    unsigned char m_CurStage = 0;                // the up-shift disengage segment
    unsigned short RPMOffset = 0;
    Timer m_timeBrakeLastMashed;
    int m_nPostShiftFXLevel = 0;
    cInterpLine m_Shift_RPM_AMP_DECAY;
    cInterpLine m_Shift_VOL_AMP_DECAY;
    FX_POST_SHIFT_LFO eShift_LFO = SHIFT_LFO_NONE;
    cInterpLine m_VisualRPM;
    // Last frame's brake (0 to 1) of this controller's car, for the brake stamp; unknown until
    // the first frame after an attach.
    float m_fPrevBrake = 0.0f;
    bool m_bPrevBrakeKnown = false;

  private:
    SFXCTL_Physics *Physics() const;
    // Rebuilds m_RPMGraph from a Bezier curve scaled by pair (x to ms, y to RPM).
    void FillGraphFromSpline(const UMath::Matrix4 &curve, const stShiftPair &pair);
    void FillDisengageGraph(int segment);
    // The start of a shift: undoes the one frame in which the engine already followed the gear.
    void RewindEngine();
    // m_InterpShiftRPM held at clamp(rpm) from now on.
    void SetShiftRPM(float rpm);
    void UpdateBrakeStamp();
    void UpdateRPM(float dt);
    void UpdateTorque(float dt);
    void UpdateStage(float dt);
    void LeaveUpDisengageSegment(float dt);
    void EnterUpEngaging(float dt);
    void EnterDownEngagingRise();
    void EnterDownEngagingFall();
    void EnterDownEngagingReattach();
    void EnterStage(SHIFT_STAGE stage);
};
