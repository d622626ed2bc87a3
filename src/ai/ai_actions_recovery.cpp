// The small actions goals combine with their main driving action: an idle placeholder, the wrecked
// car, the stuck-car recovery, the police stop, the airborne car and two inert manoeuvres.
#include "ai/ai_action.h"
#include "ai/ai_vehicle.h"
#include "ai/ivehicle_ai.h"
#include "base/umath.h"
#include "physics/behavior.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ipursuit_ai.h"
#include "sim/isimable.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"

namespace
{
template <typename Action>
AIAction *ConstructAction(AIActionParams *params)
{
    return new Action(params);
}

// The owner's interface of class T, or null (also without an owner).
bool IsMechanic(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}

// Every pedal and the wheel let go: the car coasts.
void ReleaseControls(IInput &input)
{
    input.SetControlGas(0.0f);
    input.SetControlBrake(0.0f);
    input.SetControlSteering(0.0f);
    input.SetControlSteeringVertical(0.0f);
    input.SetControlHandBrake(0.0f);
}
} // namespace

// Never attempted and always finished: a goal holding only inert actions leaves the controls alone.
class AIActionInert : public AIAction
{
  public:
    AIActionInert(AIActionParams *params, float score) : AIAction(params, score) {}
    bool CanBeAttempted(float) override { return false; }
    bool IsFinished() override { return true; }
    void OnBehaviorChange(const UCrc32 &) override {}
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override {}
};

class AIActionNone : public AIActionInert
{
  public:
    explicit AIActionNone(AIActionParams *params) : AIActionInert(params, 0.0f) {}
};

class AIActionSpline : public AIActionInert
{
  public:
    explicit AIActionSpline(AIActionParams *params) : AIActionInert(params, 0.0f) {}
};

class AIActionStrafe : public AIActionInert
{
  public:
    explicit AIActionStrafe(AIActionParams *params) : AIActionInert(params, 0.0f) {}
};

// Takes over as soon as the car is destroyed and never finishes: the wreck coasts, braking lightly
// while it still rolls.
class AIActionTooDamaged : public AIAction
{
  public:
    static constexpr float kBrakeSpeed = 2.5f; // m/s on the ground plane from which the wreck brakes
    static constexpr float kBrake = 0.25f;

    explicit AIActionTooDamaged(AIActionParams *params) : AIAction(params, 1.0f), mIVehicle(nullptr), mIInput(nullptr)
    {
        mIVehicle = OwnerInterface<IVehicle>(*this);
        mIInput = OwnerInterface<IInput>(*this);
    }

    bool CanBeAttempted(float) override
    {
        return mIVehicle != nullptr && mIInput != nullptr && mIVehicle->IsDestroyed();
    }
    bool IsFinished() override { return false; }
    void OnBehaviorChange(const UCrc32 &mechanic) override
    {
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
            mIInput = OwnerInterface<IInput>(*this);
    }
    void BeginAction(float) override
    {
        if (IPursuitAI *pursuitAI = OwnerInterface<IPursuitAI>(*this))
            pursuitAI->EndPursuit();
    }
    void FinishAction(float) override {}
    void Update(float) override
    {
        if (mIInput == nullptr)
            return;
        ReleaseControls(*mIInput);
        if (mIVehicle == nullptr || mIVehicle->InShock() != 0.0f)
            return;
        const IRigidBody *body = GetOwner()->GetRigidBody(); // an owner, since it has a vehicle
        if (body != nullptr && body->GetSpeedXZ() >= kBrakeSpeed)
            mIInput->SetControlBrake(kBrake);
    }

  private:
    IVehicle *mIVehicle;
    IInput *mIInput;
};

// A car pressing on that has not covered 3 m in 3 s backs out for 2 s, then finds a valid lane.
class AIActionGetUnstuck : public AIAction
{
  public:
    static constexpr float kTryingToMove = 0.5f;  // gas or vertical steering
    static constexpr float kStuckTime = 3.0f;     // s of measurement
    static constexpr float kStuckDistance = 3.0f; // m
    static constexpr float kReverseTime = 2.0f;   // s of reverse override
    static constexpr float kDriveSpeed = 15.0f;   // m/s asked for while backing out

    explicit AIActionGetUnstuck(AIActionParams *params)
        : AIAction(params, 1.0f), mStuckPos{0.0f, 0.0f, 0.0f}, mStuckTimer(0.0f), mIInput(nullptr)
    {
        mIInput = OwnerInterface<IInput>(*this);
    }

    bool CanBeAttempted(float dT) override;
    bool IsFinished() override { return mAI == nullptr || !mAI->GetReverseOverride(); }
    void OnBehaviorChange(const UCrc32 &mechanic) override
    {
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
            mIInput = OwnerInterface<IInput>(*this);
    }
    void BeginAction(float) override {}
    void FinishAction(float) override
    {
        if (mAI != nullptr && mAI->GetDriveToNav() != nullptr)
            mAI->ResetDriveToNav(SELECT_VALID_LANE);
    }
    void Update(float) override
    {
        if (mAI == nullptr)
            return;
        mAI->SetDriveSpeed(kDriveSpeed);
        mAI->DoSteering();
        mAI->DoGasBrake();
    }

  private:
    bool IsTryingToMove() const
    {
        const InputControls &controls = mIInput->GetControls();
        return controls.fGas >= kTryingToMove || controls.fSteeringVertical >= kTryingToMove;
    }

    UMath::Vector3 mStuckPos;
    float mStuckTimer; // s; 0 while no measurement runs
    IInput *mIInput;
};

bool AIActionGetUnstuck::CanBeAttempted(float dT)
{
    if (mVehicle == nullptr || mAI == nullptr || mIInput == nullptr || mAI->GetReverseOverride())
        return false;
    if (!IsTryingToMove())
    {
        mStuckTimer = 0.0f;
        return false;
    }
    if (mVehicle->IsStaging() || mStuckTimer <= 0.0f)
    {
        mStuckPos = GetOwner()->GetPosition();
        mStuckTimer = dT;
        return false;
    }
    mStuckTimer += dT;
    if (mStuckTimer < kStuckTime)
        return false;
    mStuckTimer = 0.0f;
    if (VU0_v3distancesquare(GetOwner()->GetPosition(), mStuckPos) >= kStuckDistance * kStuckDistance)
        return false;
    mAI->SetReverseOverride(kReverseTime);
    mAI->ResetDriveToNav(SELECT_CENTER_LANE);
    return true;
}

// Holds a police car on brake and handbrake until its pursuit AI's breaker flag is clear.
class AIActionStopShort : public AIAction
{
  public:
    explicit AIActionStopShort(AIActionParams *params) : AIAction(params, 0.0f), mIInput(nullptr), mPursuitAI(nullptr)
    {
        mIInput = OwnerInterface<IInput>(*this);
        mPursuitAI = OwnerInterface<IPursuitAI>(*this);
    }

    bool CanBeAttempted(float) override { return true; }
    // Without a pursuit AI there is no breaker to wait for.
    bool IsFinished() override { return mPursuitAI == nullptr || !mPursuitAI->GetBreaker(); }
    void OnBehaviorChange(const UCrc32 &mechanic) override
    {
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
            mIInput = OwnerInterface<IInput>(*this);
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_AI))
            mPursuitAI = OwnerInterface<IPursuitAI>(*this);
    }
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override
    {
        if (mIInput == nullptr)
            return;
        mIInput->SetControlGas(0.0f);
        mIInput->SetControlBrake(1.0f);
        mIInput->SetControlSteering(0.0f);
        mIInput->SetControlSteeringVertical(0.0f);
        mIInput->SetControlHandBrake(1.0f);
        mIInput->SetControlNOS(false);
    }

  private:
    IInput *mIInput;
    IPursuitAI *mPursuitAI;
};

// Lets go of the controls while no wheel touches the ground, once the car has been in the air for
// more than 1.5 s in all.
class AIActionAirborne : public AIAction
{
  public:
    static constexpr float kAirTime = 1.5f; // s of air in all before the action may take over

    explicit AIActionAirborne(AIActionParams *params)
        : AIAction(params, 0.0f), mISuspension(nullptr), mIInput(nullptr), mRBComplex(nullptr), mIsAirborne(false),
          mAirborneTimer(0.0f)
    {
        mISuspension = OwnerInterface<ISuspension>(*this);
        mIInput = OwnerInterface<IInput>(*this);
        mRBComplex = OwnerInterface<ICollisionBody>(*this);
    }

    bool CanBeAttempted(float dT) override
    {
        if (mISuspension == nullptr || mIInput == nullptr || mRBComplex == nullptr || !mRBComplex->IsModeling())
            return false;
        // The timer is not reset on landing: it sums every flight this action has seen. Kept on
        // purpose.
        if (mIsAirborne)
        {
            mAirborneTimer += dT;
            if (mAirborneTimer > kAirTime)
                return true;
        }
        mIsAirborne = mISuspension->GetNumWheelsOnGround() == 0;
        return false;
    }
    bool IsFinished() override { return !mIsAirborne; }
    void OnBehaviorChange(const UCrc32 &mechanic) override
    {
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_SUSPENSION))
            mISuspension = OwnerInterface<ISuspension>(*this);
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_INPUT))
            mIInput = OwnerInterface<IInput>(*this);
        if (IsMechanic(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
            mRBComplex = OwnerInterface<ICollisionBody>(*this);
    }
    void BeginAction(float) override {}
    void FinishAction(float) override {}
    void Update(float) override
    {
        if (mIInput != nullptr)
            ReleaseControls(*mIInput);
        if (mISuspension != nullptr)
            mIsAirborne = mISuspension->GetNumWheelsOnGround() == 0;
    }

  private:
    ISuspension *mISuspension;
    IInput *mIInput;
    ICollisionBody *mRBComplex;
    bool mIsAirborne;
    float mAirborneTimer; // s of air seen in all
};

AIAction::Prototype gAIActionNonePrototype(UCrc32("AIActionNone"), &ConstructAction<AIActionNone>);
AIAction::Prototype gAIActionTooDamagedPrototype(UCrc32("AIActionTooDamaged"), &ConstructAction<AIActionTooDamaged>);
AIAction::Prototype gAIActionGetUnstuckPrototype(UCrc32("AIActionGetUnstuck"), &ConstructAction<AIActionGetUnstuck>);
AIAction::Prototype gAIActionStopShortPrototype(UCrc32("AIActionStopShort"), &ConstructAction<AIActionStopShort>);
AIAction::Prototype gAIActionSplinePrototype(UCrc32("AIActionSpline"), &ConstructAction<AIActionSpline>);
AIAction::Prototype gAIActionStrafePrototype(UCrc32("AIActionStrafe"), &ConstructAction<AIActionStrafe>);
AIAction::Prototype gAIActionAirbornePrototype(UCrc32("AIActionAirborne"), &ConstructAction<AIActionAirborne>);
