#pragma once
// SimpleChopper: the flight model of the police helicopter, the ENGINE behaviour "SimpleChopper".
// No aerodynamics: each step it pushes the rigid body toward a desired velocity with a bounded
// acceleration and cancels its weight, tilts the body in pitch and roll with its acceleration and
// turns it toward a desired facing. The AI steers it only through ISimpleChopper. Tuning comes
// from the vehicle's "chopperspecs" collection and its rigid body's GRAVITY. Owns nothing beyond
// its attribute handles; allocates nothing per step. World axes: x right, y up, z forward; units
// m, s, rad unless stated. Main thread only, inside the simulation step.
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "physics/behavior.h"
#include "physics/rigid_body_specs.h"
#include "vehicle/chassis.h"
#include "vehicle/isimple_chopper.h"

class ICollisionBody;
class IDamageable;
class IRigidBody;

// Tunable globals of the flight model.
extern float Min_Chopper_Accel; // m/s^2, the acceleration limit at rest
extern float Max_Chopper_Accel; // m/s^2, the acceleration limit at speed or when decelerating hard
extern float Chopper_Ratio;     // 1/s, acceleration per m/s of velocity error

class SimpleChopper : public VehicleBehavior, public ISimpleChopper
{
  public:
    static Behavior *Construct(const BehaviorParams &params);

    explicit SimpleChopper(const BehaviorParams &params);
    ~SimpleChopper() override;

    // Behavior
    void Reset() override {}
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // ISimpleChopper
    void SetDesiredVelocity(const UMath::Vector3 &velocity) override { mDesiredVelocity = velocity; }
    void GetDesiredVelocity(UMath::Vector3 &velocity) const override { velocity = mDesiredVelocity; }
    void MaxDeceleration(bool enable) override { mMaxDecelFlag = enable; }
    void SetDesiredFacingVector(const UMath::Vector3 &facing) override { mDesiredFacingVector = facing; }
    void GetDesiredFacingVector(UMath::Vector3 &facing) const override { facing = mDesiredFacingVector; }

    // Engine-like queries: a helicopter has no drivetrain to report.
    virtual float GetPower() const { return 1.0f; }
    virtual float GetRPM() const { return 1000.0f; }
    virtual float GetMaxRPM() const { return 4500.0f; }
    virtual float GetRedline() const { return 3500.0f; }
    virtual float GetMinRPM() const { return 0.0f; }
    virtual float GetMinGearRPM(int) const { return 0.0f; }
    virtual void MatchSpeed(float) {}
    virtual float GetNOSCapacity() const { return 0.0f; }
    virtual bool IsNOSEngaged() const { return false; }
    virtual bool HasNOS() const { return false; }

    // World-axes pitch and roll rates (rad/s) that tilt the body toward the attitude this world
    // acceleration (m/s^2) asks for; the vertical component carries no yaw.
    void SetTorqueToMatchPitchAndRoll(const UMath::Vector3 &acceleration, UMath::Vector3 &rates) const;

  private:
    void ApplyBodyOffset();
    void LimitDesiredSpeed();
    UMath::Vector3 SteeringAcceleration() const; // m/s^2, world axes
    void ApplyForce(const UMath::Vector3 &acceleration);
    float YawRate() const; // rad/s about the world vertical
    float Spec(uint32_t key) const;

    UMath::Vector3 mLastBodyOffset;      // m, added to the body's position in the last step
    UMath::Vector3 mLastAngVelocity;     // rad/s, set in the last step
    UMath::Vector3 mDesiredVelocity;     // m/s
    UMath::Vector3 mPreviousVelocity;    // m/s, the body's velocity at the end of the last step
    UMath::Vector3 mDesiredFacingVector; // where the nose should point
    BehaviorSpecsPtr<Attrib::Gen::chopperspecs> mChopperSpecs;
    BehaviorSpecsPtr<Attrib::Gen::pvehicle> mVehicleSpecs;
    RigidBodySpecs mRigidBodySpecs;
    bool mMaxDecelFlag;
    IRigidBody *mIrigidBody;
    ICollisionBody *mIrbComplex;
    IDamageable *mIdamage;
};
