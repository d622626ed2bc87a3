#pragma once
// The police helicopter's two actions. "AIActionHeliPursuit" (goal "AIGoalHeliPursuit") chases
// player 1 in a straight line ahead of the car, flies a search pattern around the last known place
// while the pursuit has lost sight, and attacks with skid hits across the car's path.
// "AIActionHeliExit" (goal "AIGoalHeliExit") climbs, passes ahead of the player and flies away.
// Both steer only through the helicopter AI (IAIHelicopter and IVehicleAI) and read player 1's
// rigid body directly. Score 0; created by name through the action factory, allocated from
// FastMem. Main thread only. World axes (y up), m, m/s, s.
#include "ai/ai_action.h"
#include "base/umath.h"
#include "sim/icollision_listener.h"

class IAIHelicopter;
class IVehicle;
class IVehicleAI;
class IPursuit;
class IPursuitAI;
class IRigidBody;

namespace Sim
{
namespace Collision
{
struct Info;
}
} // namespace Sim

// The interfaces of the helicopter that both actions steer through.
struct HeliLinks
{
    IVehicleAI *mIVehicleAI;
    IVehicle *mIVehicle;
    IRigidBody *mIRigidBody;
    IAIHelicopter *mIAIHelicopter;
    IPursuitAI *mIPursuitAI;

    explicit HeliLinks(const AIAction &action);
    bool CanFly() const { return mIVehicleAI != nullptr && mIRigidBody != nullptr && mIAIHelicopter != nullptr; }
    // One command to the helicopter: where to fly, how fast, what to match and to look at.
    void Fly(const UMath::Vector3 &target, float speed, const UMath::Vector3 &velocity,
             const UMath::Vector3 &lookAt) const;
};

class AIActionHeliPursuit : public AIAction, public Sim::Collision::IListener
{
  public:
    enum kPursuitMode
    {
        kStraight_Line = 0,
        kSearch_Pattern = 1,
        kSkid_Hit_Approach = 2,
        kSkid_Hit_Strike = 3,
    };

    static constexpr float kRestartTime = 10.0f;     // s after which the action reports finished
    static constexpr float kSkidHitTime = 8.0f;      // s a skid hit may last
    static constexpr float kStrikeTime = 2.0f;       // s the strike at least lasts
    static constexpr float kSkidHitCoolDown = -5.0f; // s: a new skid hit needs the timer below this
    static constexpr int kCollisionAbortLimit = 20;  // abort points that end a skid hit
    static constexpr int kGroundAbortPoints = 2;
    static constexpr int kPlayerAbortPoints = 5;
    static constexpr float kSearchNextPoint = 30.0f; // m from the search point to take the next
    static constexpr float kSearchStep = 0.125f;     // turns between search points
    static constexpr float kSearchSpeed = 70.0f;     // m/s
    static constexpr float kSearchLift = 5.0f;       // m over the sheet
    static constexpr float kSkidHitSpeed = 100.0f;   // m/s

    static AIAction *Construct(AIActionParams *params) { return new AIActionHeliPursuit(params); }

    // Listens for the helicopter's collisions from construction to destruction.
    explicit AIActionHeliPursuit(AIActionParams *params);
    ~AIActionHeliPursuit() override;

    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override { return mPursuitTime > kRestartTime; }
    void OnBehaviorChange(const UCrc32 &) override {}
    bool ShouldRestartWhenFinished() override { return true; }
    void BeginAction(float) override;
    void FinishAction(float) override
    {
        mSkidKnockTimer = 0.0f;
        mPursuitTime = 0.0f;
    }
    void Update(float dT) override;
    void OnCollision(const Sim::Collision::Info &info) override;

    kPursuitMode GetPursuitMode() const { return mPursuitMode; }
    float GetSkidKnockTimer() const { return mSkidKnockTimer; }
    float GetSearchPatternAngle() const { return mSearchPatternAngle; }
    const UMath::Vector3 &GetSearchDestPoint() const { return mSearchDestPoint; }
    int GetCollisionAbort() const { return mCollisionAbort; }

  private:
    IPursuit *Pursuit() const;
    bool SkidHitEnabled() const;
    void ChooseMode();
    void StraightLinePursuit();
    void SkidHitPursuit();
    void SetNextPerpSearchDest();
    void SearchForPerp();

    HeliLinks mLinks;
    float mPursuitTime;    // s since the action began
    float mSkidKnockTimer; // s: positive during a skid hit, counting on below 0 as cool-down
    float mPathTime;       // the pursuit time of the last path request
    bool mBuildingPath;
    float mSearchPatternAngle; // turns
    UMath::Vector3 mSearchDestPoint;
    IRigidBody *mPlayerRigidBody;
    UMath::Vector3 mPlayerPosition;
    UMath::Vector3 mSkidHitOffset; // m to the player's side for the current skid hit
    int mCollisionAbort;
    float mPlayerSpeed; // m/s
    kPursuitMode mPursuitMode;
};

class AIActionHeliExit : public AIAction
{
  public:
    enum kExitMode
    {
        kSeekUp = 0,
        kSeekCar = 1,
        kFlyOut = 2,
    };

    static constexpr float kClimbAbovePlayer = 15.0f;    // m above the player before passing it
    static constexpr float kPassAhead = 85.0f;           // m ahead of the player the pass aims at
    static constexpr float kSeekReached = 25.0f;         // m^2
    static constexpr float kFlyOutDistance = 200.0f;     // m
    static constexpr float kFinishedDistance = 22500.0f; // m^2
    static constexpr float kExitSpeed = 100.0f;          // m/s

    static AIAction *Construct(AIActionParams *params) { return new AIActionHeliExit(params); }

    explicit AIActionHeliExit(AIActionParams *params);

    bool CanBeAttempted(float) override { return true; }
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32 &) override {}
    bool ShouldRestartWhenFinished() override { return true; }
    void BeginAction(float) override;
    void FinishAction(float) override
    {
        mExitMode = kSeekUp;
        mExitTime = 0.0f;
    }
    void Update(float dT) override;

    kExitMode GetExitMode() const { return mExitMode; }
    const UMath::Vector3 &GetSeekPosition() const { return mSeekPosition; }

  private:
    HeliLinks mLinks;
    float mExitTime; // s
    bool mBuildingPath;
    UMath::Vector3 mSeekPosition;
    kExitMode mExitMode;
};
