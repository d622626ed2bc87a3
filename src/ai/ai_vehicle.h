#pragma once
// AIVehicle ("AIVehicle"): the AI mechanic of a vehicle and the base of every computer driver. It
// owns the car's goal (and through it the actions), a drive target and speed, the drive navigator,
// a collision navigator, the target record, its entry in the avoidance grid and the road probes.
// Two rhythms: the think task on the schedule "AIVehicle" (rate, stagger and mode from the
// subclass) rebuilds the drive flags and runs Update; on every simulation step OnTaskSimulate runs
// the control chain OnReverse -> OnSteering -> OnGasBrake from the flags the last think left,
// writing the vehicle's IInput. Allocated from FastMem like every behaviour. Main thread only.
#include "ai/ai_avoidable.h"
#include "ai/emulated_driving.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "physics/behavior.h"
#include "sim/sim.h"
#include "world/road_nav.h"

class AIGoal;
class ICollisionBody;
class IEngine;
class IInput;
class IRigidBody;
class ISuspension;
class ITransmission;
struct HSIMTASK__;

namespace Sim
{
namespace Collision
{
struct Info;
}
} // namespace Sim

// Lane choices of ResetDriveToNav.
enum eLaneSelection : int
{
    SELECT_CENTER_LANE = 0,
    SELECT_CURRENT_LANE = 1,
    SELECT_VALID_LANE = 2,
};

// A damped spring following a target: X position, V velocity, C stiffness (1/s^2), D damping (1/s).
struct FloatSpring
{
    float mX;
    float mV;
    float mC;
    float mD;

    void Init(float stiffness, float damping)
    {
        mX = 0.0f;
        mV = 0.0f;
        mC = stiffness;
        mD = damping;
    }
    void Update(float target, float dT)
    {
        mV += dT * (mC * (target - mX) - mD * mV);
        mX += dT * mV;
    }
};

class AIVehicle : public VehicleBehavior, public IVehicleAI, public AIAvoidable
{
  public:
    // Drive flags: the steps of the control chain the last think asked for.
    static constexpr unsigned int kDriveSteering = 1;
    static constexpr unsigned int kDriveGasBrake = 2;
    static constexpr unsigned int kDriveReverse = 4;

    static constexpr int kAccelSamples = AI::kAccelSamples; // acceleration table over 0 .. top speed
    static constexpr float kStartAvoidableRadius = 20.0f;   // m announced to the avoidance grid
    static constexpr float kCausalityTime = 2.0f;           // s a recorded cause outlives its collision
    static constexpr float kMaxQueryDistance = 200.0f;      // m beyond which the way counts as blocked
    static constexpr float kRoadSearchInterval = 0.33f;     // s between full road-probe searches
    static constexpr float kRoadSlideInterval = 0.02f;      // s between incremental probe slides

    static Behavior *Construct(const BehaviorParams &params);

    // update_rate: fraction of the simulation steps the think runs on (1 every step, at most 1);
    // stagger: the delay of the first run, as a phase; taskmode: how the think's dT is measured.
    AIVehicle(const BehaviorParams &params, float update_rate, float stagger, Sim::TaskMode taskmode);
    ~AIVehicle() override;

    // Behavior
    void Reset() override;
    int GetPriority() const override { return -10; }
    void OnOwnerAttached(IAttachable *other) override;
    void OnOwnerDetached(IAttachable *other) override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // Sim::ITaskable
    bool OnTask(HSIMTASK__ *task, float dT) override;

    // AIAvoidable
    bool OnUpdateAvoidable(UMath::Vector3 &position, float &sweep) override;

    // AIVehicle's own virtual steps.
    virtual void Update(float dT);
    virtual void OnCollision(const Sim::Collision::Info &) {}
    virtual void OnDebugDraw() {}
    virtual bool OnClearCausality(float startTime);
    virtual void OnReverse(float dT);
    virtual void OnSteering(float dT);
    virtual void OnGasBrake(float dT);
    virtual void OnDriving(float dT);
    virtual void ResetInternals();
    virtual bool IsTetheredToTarget(UTL::COM::IUnknown *) { return false; }

    // IVehicleAI
    ISimable *GetSimable() const override { return mIOwner; }
    IVehicle *GetVehicle() const override { return mVehicle; }
    WRoadNav *GetSplinePath() override { return nullptr; }
    void SetReverseOverride(float time) override;
    bool GetReverseOverride() const override { return mReverseOverrideTimer > 0.0f; }
    unsigned int GetDriveFlags() const override { return mDriveFlags; }
    void ClearDriveFlags() override { mDriveFlags = 0; }
    void DoReverse() override { mDriveFlags |= kDriveReverse; }
    void DoSteering() override { mDriveFlags |= kDriveSteering; }
    void DoGasBrake() override { mDriveFlags |= kDriveGasBrake; }
    void DoDriving(unsigned int flags) override { mDriveFlags = flags; }
    void DoNOS() override;
    float GetDriveSpeed() const override { return mDriveSpeed; }
    void SetDriveSpeed(float speed) override { mDriveSpeed = speed; }
    void SetDriveTarget(const UMath::Vector3 &target) override { mDest = target; }
    float GetLookAhead() override;
    const UMath::Vector3 &GetDriveTarget() const override { return mDest; }
    WRoadNav *GetDriveToNav() override { return mDriveToNav; }
    bool GetDrivableToDriveToNav() const override { return mDrivableToNav; }
    void ResetDriveToNav(eLaneSelection selection) override;
    bool ResetVehicleToRoadNav(WRoadNav *navigator) override;
    bool ResetVehicleToRoadNav(short segment, char lane, float timeStep) override;
    bool ResetVehicleToRoadPos(const UMath::Vector3 &position, const UMath::Vector3 &forward) override;
    float GetPathDistanceRemaining() override;
    AITarget *GetTarget() const override { return mTarget; }
    bool GetDrivableToTargetPos() const override { return mDrivableToTargetPos; }
    const AvoidableList &GetAvoidableList() override { return GetAvoidableNeighbors(); }
    void SetAvoidableRadius(float radius) override { mAvoidableRadius = radius; }
    float GetTopSpeed() const override { return mTopSpeed; }
    float GetAcceleration(float at) const override;
    bool GetWorldAvoidanceInfo(float dT, UMath::Vector3 &leftNormal, UMath::Vector3 &rightNormal) const override;
    WRoadNav *GetCollNav(const UMath::Vector3 &forward, float predictTime) override;
    float GetLastSpawnTime() const override { return mLastSpawnTime; }
    void SetSpawned() override;
    void UnSpawn() override;
    bool CanRespawn(bool respawnAvailable) override;
    const Attrib::Gen::aivehicle &GetAttributes() const override { return mAttributes; }
    void EnableSimplePhysics() override;
    void DisableSimplePhysics() override;
    IPursuit *GetPursuit() override { return mPursuit; }
    IRoadBlock *GetRoadBlock() override { return mRoadBlock; }
    // The road probes, brought up to date first (UpdateRoads).
    const UMath::Vector3 &GetSeekAheadPosition() override;
    const UMath::Vector3 &GetFarFuturePosition() override;
    const UMath::Vector3 &GetFarFutureDirection() override;
    WRoadNav *GetCurrentRoad() override;
    WRoadNav *GetFutureRoad() override;
    bool IsCurrentGoal(const UCrc32 &name) const override { return mGoalName == name; }
    UCrc32 GetGoalName() const override { return mGoalName; }
    bool IsCurrentAction(const UCrc32 &name) const override;
    UCrc32 GetActionName() const override;
    float GetSkill() const override { return 0.0f; }
    float GetShortcutSkill() const override { return 0.0f; }
    float GetPercentRaceComplete() const override { return 0.0f; }

    // Used by subclasses and actions.
    void SetGoal(const UCrc32 &name);
    void ClearGoal();
    void UpdateRoadNavInfo();
    void ClearReverseOverride();
    void UpdateReverseOverride(float dT);
    void UpdateTargeting();
    // True when the way from pos to dest (both raised 0.5 m) is blocked by world geometry; points
    // more than kMaxQueryDistance apart always count as blocked.
    bool WorldCollision(const UMath::Vector3 &pos, const UMath::Vector3 &dest) const;
    // Brings the road probes up to date: a road-walker search at most every kRoadSearchInterval,
    // an incremental slide at most every kRoadSlideInterval in between; nothing otherwise.
    void UpdateRoads();
    void UpdateSimplePhysics(float dT);
    bool IsSimplePhysicsActive() const;

    const UMath::Vector3 &GetPosition() const;
    UMath::Vector3 GetForwardVector() const;
    UMath::Vector3 GetUpVector() const;
    UMath::Vector3 GetRightVector() const;
    UMath::Matrix4 GetOrientation() const;
    const UMath::Vector3 &GetLinearVelocity() const;
    const UMath::Vector3 &GetAngularVelocity() const;
    short GetDestSegment() const { return mDestSegment; }
    AIGoal *GetGoal() const { return mCurrentGoal; }
    float GetDampedAngularVel() const { return mDampedAngularVel.mX; }
    float GetDampedAngle() const { return mDampedAngle.mX; }
    ITransmission *GetTransmission() const { return mITransmission; }
    ISuspension *GetSuspension() const { return mISuspension; }
    IEngine *GetEngine() const { return mIEngine; }
    IInput *GetInput() const { return mIInput; }
    HSIMTASK__ *GetThinkTask() const { return mThinkTask; }
    bool GetReversingSpeed() const { return mReversingSpeed; }
    bool GetSteeringBehind() const { return mSteeringBehind; }
    const UMath::Vector3 &GetDirToNav() const { return mDirToNav; }

  protected:
    // The rigid body, or null; every step that needs one is skipped without it.
    IRigidBody *Body() const;
    bool IsTransmissionReversing() const;
    void Shift(int gear);
    void ConfigureDriveToNav();
    void CacheBehaviors();
    bool PlaceOnNav();
    void UpdateSprings(float dT);
    void ApplyPlayerCollisions();
    // Road-probe steps.
    bool IsRacingForProbes() const;
    void SlideRoads(float speed, const UMath::Vector3 &velocity);
    void SearchRoads(float speed, const UMath::Vector3 &velocity, bool racing);

    WRoadNav *mDriveToNav;
    UMath::Vector3 mDirToNav;
    bool mDrivableToNav;
    float mDriveSpeed;           // m/s asked for by the actions
    UMath::Vector3 mDest;        // world m
    float mReverseOverrideTimer; // s left
    float mReverseOverrideSteer;
    bool mReverseOverrideDirection;
    AITarget *mTarget;
    short mDestSegment;
    bool mDrivableToTargetPos;
    bool mReversingSpeed;
    bool mSteeringBehind;
    HSIMTASK__ *mThinkTask;
    float mLastSpawnTime; // s since the last spawn (the subclasses' thinks add to it)
    bool mCanRespawn;
    AIGoal *mCurrentGoal;
    IPursuit *mPursuit;
    IRoadBlock *mRoadBlock;
    UCrc32 mGoalName;
    float mAvoidableRadius; // m; <= 0 leaves the avoidance grid's updates
    unsigned int mDriveFlags;
    ICollisionBody *mCollisionBody;
    ITransmission *mITransmission;
    ISuspension *mISuspension;
    IEngine *mIEngine;
    IInput *mIInput;
    WRoadNav *mCollNav;
    Attrib::Gen::aivehicle mAttributes;
    FloatSpring mDampedAngularVel; // rad/s
    FloatSpring mDampedAngle;      // rad, -pi .. pi
    float mRoadUpdateTimer;        // s of simulation time
    float mRoadIncrementTimer;
    float mSeekAheadTimer;
    UMath::Vector3 mSeekAheadPosition;
    UMath::Vector3 mFarFutureDirection;
    UMath::Vector3 mFarFuturePosition;
    short mLastFutureSegment;
    short mLastFutureNodeInd;
    WRoadNav mCurrentRoad;
    WRoadNav mFutureRoad;
    float mAccelData[kAccelSamples]; // m/s^2 at speeds spread evenly over 0 .. mTopSpeed
    float mTopSpeed;                 // m/s
};
