#pragma once
// AIActionRace ("AIActionRace", score 0, never finishes): drives an AI car fast along the road
// network. It keeps the drive-to navigator a speed-dependent distance ahead, works out from the
// road's curvature and the car's handicapped grip, top speed, acceleration and nitrous the speed
// the car could carry, lets its speed limit follow that no faster than the car could accelerate,
// times nitrous, and hands drive target and speed to the control chain. Three uses: a racer
// heading for the race's target, a car in pursuit mode racing after its pursuit target, and a car
// in flee mode driving away from the player. It owns one task, the off-path check ("Physics",
// every 0.25 s from 1 s), between BeginAction and FinishAction. The potentials against the
// players' cars are computed at construction and at BeginAction only. Main thread only.
#include "ai/ai_action.h"
#include "base/umath.h"
#include "vehicle/performance_info.h"

class ICheater;
class IEngine;
class IInput;
class IPerpetrator;
class IRigidBody;
class WRoadNav;
struct HSIMTASK__;

// The highest speed (m/s) at which a car with this grip (g) takes a curve (1/m) without the lateral
// acceleration exceeding 9.8 * grip; at most maxSpeed (m/s), 0 for no grip.
float GetSpeedLimitForCurvature(float grip, float curvature, float maxSpeed);
// As GetSpeedLimitForCurvature with a grip that grows by gripPerSpeed (g per m/s) with speed; at
// most max(maxSpeed, 0.1) m/s, which a straight (curvature 0) gives.
float GetSpeedLimit(float curvature, float grip, float gripPerSpeed, float maxSpeed);

class AIActionRace : public AIAction
{
  public:
    static constexpr float kOffPathPeriod = 0.25f; // s between off-path checks
    static constexpr float kOffPathStart = 1.0f;   // s from BeginAction to the first check

    explicit AIActionRace(AIActionParams *params);
    ~AIActionRace() override;

    // AIAction
    bool CanBeAttempted(float dT) override;
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float dT) override;
    void FinishAction(float dT) override;
    void Update(float dT) override;
    virtual void OnDebugDraw() {}

    // Sim::ITaskable: the off-path check.
    bool OnTask(HSIMTASK__ *task, float dT) override;

    // The potentials against the players' cars: performance bias, grips, nitrous and top speed.
    void ComputePotentials();
    // m/s the car could carry on a road of this curvature (1/m) at this skill (0..1).
    float GetPotentialSpeed(float curvature, float skill, bool drag);
    // m/s^2 the car could gain at speed (m/s), never below 0.
    float GetPotentialAcceleration(float speed, float skill, bool nos, bool drag) const;
    // Seconds of nitrous the car may still burn at speed (m/s).
    float GetPotentialNOS(float speed, bool nosOn, float skill) const;
    // True when nitrous should be saved for a speed trap ahead.
    bool CheckSpeedTraps(float speed, float skill, float nosTime, bool nosOn) const;
    // Advances the drive-to navigator to lookAhead metres from the car; the metres to it before.
    float UpdateNavPos(float lookAhead, const UMath::Vector3 &seek);

    float GetSpeedLimit() const { return fSpeedLimit; }              // m/s
    float GetPotentialSpeedValue() const { return fPotentialSpeed; } // m/s
    bool IsPursuitMode() const { return bIsPursuitMode; }
    bool IsFleeMode() const { return bIsFleeMode; }
    bool IsDontSeekAhead() const { return bDontSeekAhead; }
    bool IsTurnAroundActive() const { return mTurnAroundActive; }
    const UMath::Vector3 &GetLastFindPosition() const { return mLastFindPosition; }
    const Physics::Info::Performance &GetPerformanceBias() const { return mPerformanceBias; }
    float GetNosCapability() const { return mNosCapability; }
    float GetUsableNOS() const { return mUsableNOS; }
    float GetBottleTime() const { return mBottleTime; } // s
    float GetStartGrip() const { return mStartGrip; }
    float GetEndGrip() const { return mEndGrip; }
    float GetTopSpeed() const { return mTopSpeed; } // m/s
    float GetNOSTimer() const { return mNOSTimer; } // s
    HSIMTASK__ *GetResetTask() const { return mResetTask; }

  private:
    void FetchInterfaces();
    void ComputePerformanceBias();
    void ComputeGrips();
    void ComputeNos();
    void ComputeTopSpeed();
    float GetPursuitSpeed(float cap) const;
    float GetSpeedCap() const; // m/s, MAXIMUM_AI_SPEED with the jerk factor
    bool IsActivelyRacing() const;
    bool IsJerkPursuit() const;
    float PursuitFactor(float racingFactor, float jerkFactor) const;
    void FindFleePath();
    void FindPursuitPath();
    void FindRacePath(bool &stop);
    void UpdateSpeedLimit(float v, float A, float measured, float skill, float dT);
    bool HasFinishedRace() const;
    void EaseOffAfterFinish(float v, float dT);
    bool CheckTurnAround(UMath::Vector3 &driveTarget, float &driveSpeed);
    bool DecideNOS(float v, float A, float measured, float skill, bool nitrousOn, bool blocked);
    void UpdateNOSTimer(bool on, float dT);
    void CheckOffPath();
    void RemoveResetTask();

    IRigidBody *mIRigidBody;
    IEngine *mIEngine;
    IInput *mIInput;
    ICheater *mCheater;
    IPerpetrator *mPerpetrator;
    float fSpeedLimit;     // m/s asked of the car; follows fPotentialSpeed at a limited rate
    float fPotentialSpeed; // m/s the car could carry on the road ahead
    bool bIsPursuitMode;   // racing after the pursuit target (also in flee mode)
    bool bDontSeekAhead;   // pursuit mode aims at the target itself, not its seek-ahead position
    bool bIsFleeMode;
    bool mTurnAroundActive;
    UMath::Vector3 mLastFindPosition;            // world m; the last destination given to the path finder
    float mLastSpeed;                            // m/s at the previous update
    Physics::Info::Performance mPerformanceBias; // 0..1 each: the share of its advantage the car may use
    float mNosCapability;                        // nitrous boost above 1 the car may use
    float mUsableNOS;                            // share of the bottle the car may use
    float mBottleTime;                           // s of nitrous in the car's bottle
    float mStartGrip;                            // cornering grip at rest
    float mEndGrip;                              // cornering grip at top speed
    float mTopSpeed;                             // m/s
    float mNOSTimer; // s; positive: nitrous on for so long; negative: minus the time since it went off
    HSIMTASK__ *mResetTask;
};
