/*
 * Turns a desired velocity and facing into a force and an angular velocity on the rigid body, once
 * per step. The step shifts the body, limits the desired speed, applies the force, then works out
 * the turning rates and blends them with the last step's. The tilt follows the acceleration
 * measured from the change in velocity since the previous step, not the one just requested.
 * Offset, angular velocity and velocity are therefore carried from step to step, and without a
 * rigid body the step does nothing.
 */
#include "vehicle/simple_chopper.h"

#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "vehicle/idamageable.h"

#include <algorithm>
#include <cmath>

float Min_Chopper_Accel = 30.0f;
// Also divides the pitch and roll targets, so raising it makes the body tilt less for the same
// acceleration.
float Max_Chopper_Accel = 80.0f;
float Chopper_Ratio = 2.0f;

namespace
{
Behavior::Prototype gSimpleChopperPrototype(UCrc32("SimpleChopper"), &SimpleChopper::Construct);

constexpr float kTwoPi = 6.28318530718f;
constexpr float kAttitudeStep = 0.005f; // s; shorter steps measure no usable acceleration
constexpr float kAccelPerSpeed = 0.6f;  // 1/s, the acceleration limit's rise with speed
constexpr float kAttitudeAccelScale = 0.2f;
constexpr float kMaxAttitude = 0.1f;      // turns of pitch or roll
constexpr float kPitchClimbSpeed = 15.0f; // m/s above which a climb lifts the nose
constexpr float kPitchClimb = 0.035f;     // turns per m/s^2 of scaled climb
constexpr float kMaxYawRate = 1.3f;       // rad/s
constexpr float kYawGain = 8.0f;
constexpr float kSmoothing = 7.0f; // weight of the last step's angular velocity, out of 8

UMath::Vector3 Scaled(const UMath::Vector3 &v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

UMath::Vector3 Cross(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    UMath::Vector3 out;
    v3crossprod(a, b, out);
    return out;
}

float SinTurns(float turns)
{
    return std::sin(kTwoPi * turns);
}
} // namespace

Behavior *SimpleChopper::Construct(const BehaviorParams &params)
{
    return new SimpleChopper(params);
}

SimpleChopper::SimpleChopper(const BehaviorParams &params)
    : VehicleBehavior(params, 1), ISimpleChopper(params.fowner), mLastBodyOffset{}, mLastAngVelocity{},
      mDesiredVelocity{}, mPreviousVelocity{}, mDesiredFacingVector{}, mChopperSpecs(params.fowner->GetAttributes()),
      mVehicleSpecs(params.fowner->GetAttributes()), mMaxDecelFlag(false), mIrigidBody(nullptr), mIrbComplex(nullptr),
      mIdamage(nullptr)
{
    // Resolved once from the vehicle's attributes; OnBehaviorChange does not renew it.
    mRigidBodySpecs = RigidBodySpecs::Resolve(mVehicleSpecs);
    mIrigidBody = mOwner->Find<IRigidBody>();
    mIrbComplex = mOwner->Find<ICollisionBody>();
    mIdamage = mOwner->Find<IDamageable>();
}

// The handles release themselves; ISimpleChopper leaves the owner's list as its destructor runs.
SimpleChopper::~SimpleChopper() {}

void SimpleChopper::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        mIrigidBody = mOwner->Find<IRigidBody>();
        mIrbComplex = mOwner->Find<ICollisionBody>();
    }
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_DAMAGE))
    {
        mIdamage = mOwner->Find<IDamageable>();
    }
}

float SimpleChopper::Spec(uint32_t key) const
{
    return *static_cast<const float *>(Attrib::Gen::ReadAttribute(mChopperSpecs, key, 0, sizeof(float)));
}

void SimpleChopper::OnTaskSimulate(float dT)
{
    if (mIrigidBody == nullptr)
        return;
    ApplyBodyOffset();
    // Has to come before SteeringAcceleration, which reads the limited velocity.
    LimitDesiredSpeed();
    ApplyForce(SteeringAcceleration());

    UMath::Vector3 rates = {0.0f, 0.0f, 0.0f};
    const UMath::Vector3 &velocity = mIrigidBody->GetLinearVelocity();
    // A step this short, or of zero length, skips the division and leaves the pitch and roll
    // targets at zero, so the blend below lets the old rates fade.
    if (dT > kAttitudeStep)
    {
        UMath::Vector3 measured;
        v3sub(velocity, mPreviousVelocity, measured);
        SetTorqueToMatchPitchAndRoll(Scaled(measured, 1.0f / dT), rates);
    }
    // Set after the call above, which writes the whole vector and may leave a y part when it turns
    // the rates to world axes.
    rates.y = YawRate();

    // One eighth new, seven eighths old: a steady target of 0.8 from rest gives 0.1, then 0.1875,
    // and closes in from there.
    const float weight = 1.0f / (kSmoothing + 1.0f);
    const UMath::Vector3 angular = {(rates.x + kSmoothing * mLastAngVelocity.x) * weight,
                                    (rates.y + kSmoothing * mLastAngVelocity.y) * weight,
                                    (rates.z + kSmoothing * mLastAngVelocity.z) * weight};
    mIrigidBody->SetAngularVelocity(angular);
    mLastAngVelocity = angular;
    mPreviousVelocity = mIrigidBody->GetLinearVelocity();
}

// The body is carried half its height down its up axis, redone each step, so that it turns about
// the point above its centre where the rotor hangs.
void SimpleChopper::ApplyBodyOffset()
{
    // The last offset is taken back before a new one is added for the present attitude; otherwise
    // the body would sink further each step. The first step takes back zero.
    mIrigidBody->ModifyXPos(-mLastBodyOffset.x);
    mIrigidBody->ModifyYPos(-mLastBodyOffset.y);
    mIrigidBody->ModifyZPos(-mLastBodyOffset.z);
    const UMath::Vector3 halfExtents = mIrigidBody->GetDimension();
    UMath::Vector3 offset = {0.0f, -halfExtents.y, 0.0f};
    mIrigidBody->ConvertLocalToWorld(offset, false);
    mIrigidBody->ModifyXPos(offset.x);
    mIrigidBody->ModifyYPos(offset.y);
    mIrigidBody->ModifyZPos(offset.z);
    mLastBodyOffset = offset;
}

void SimpleChopper::LimitDesiredSpeed()
{
    const float maxSpeed = Spec(Attrib::Gen::Hash32("MAX_SPEED_MPS"));
    const float speed = v3length(mDesiredVelocity);
    // All components shrink alike, so the direction is kept: 100 m/s against a maximum of 80 is
    // scaled by 0.8. The member itself changes, so GetDesiredVelocity then returns the limited
    // value.
    if (speed > maxSpeed && speed > 0.0f)
        mDesiredVelocity = Scaled(mDesiredVelocity, maxSpeed / speed);
}

UMath::Vector3 SimpleChopper::SteeringAcceleration() const
{
    // Rises from 30 by 0.6 per m/s: 60 at 50 m/s, reaching the cap of 80 at about 83 m/s.
    float limit = std::min(Min_Chopper_Accel + kAccelPerSpeed * mIrigidBody->GetSpeed(), Max_Chopper_Accel);
    if (mMaxDecelFlag)
        limit = Max_Chopper_Accel;
    UMath::Vector3 error;
    v3sub(mDesiredVelocity, mIrigidBody->GetLinearVelocity(), error);
    // With a limit of 60, an error of 50 m/s gives a = 100 and an acceleration of 50 * 0.6 = 30.
    // With the deceleration flag set, an error of 10 gives a = 20 and 10 * 80 / 20 = 40, the same
    // strength for any error above 0.5 m/s. Below that the plain proportional return lets the
    // speed settle.
    const float a = v3length(error) * Chopper_Ratio;
    // Kept as the system has it: the clamped length is limit / Chopper_Ratio, not the limit itself.
    if (a > 1.0f && (a > limit || mMaxDecelFlag))
        return Scaled(error, limit / a);
    return Scaled(error, Chopper_Ratio);
}

void SimpleChopper::ApplyForce(const UMath::Vector3 &acceleration)
{
    const float mass = mIrigidBody->GetMass();
    UMath::Vector3 force = Scaled(acceleration, mass);
    // GRAVITY has to be negative for this to lift: a mass of 1000 with -10 adds 10000 N upward.
    force.y -= mass * mRigidBodySpecs.GRAVITY();
    mIrigidBody->ResolveForce(force);
}

float SimpleChopper::YawRate() const
{
    UMath::Vector3 facing = {mDesiredFacingVector.x, 0.0f, mDesiredFacingVector.z};
    v3unit(facing, facing);
    UMath::Vector3 forward;
    mIrigidBody->GetForwardVector(forward);
    forward.y = 0.0f;
    // Facing +x while the nose points to +z gives a cross product y of -1, thus 8, clamped to 1.3
    // rad/s. With a level body the clamp lets go at about 9 degrees of error, and the rate then
    // shrinks with its sine.
    return std::clamp(-kYawGain * Cross(facing, forward).y, -kMaxYawRate, kMaxYawRate);
}

void SimpleChopper::SetTorqueToMatchPitchAndRoll(const UMath::Vector3 &acceleration, UMath::Vector3 &rates) const
{
    const UMath::Vector3 a = Scaled(acceleration, kAttitudeAccelScale);

    float pitch = -a.z * (9.0f / Max_Chopper_Accel) * Spec(Attrib::Gen::Hash32("PITCH_ANG"));
    // The nose lifts only when the body is fast, already rising and accelerating upward: 10 m/s^2
    // upward is scaled to 2 and adds 0.07 turns.
    if (a.y > 0.0f && mIrigidBody->GetSpeed() > kPitchClimbSpeed && mIrigidBody->GetLinearVelocity().y > 0.0f)
        pitch += kPitchClimb * a.y;
    pitch = std::clamp(pitch, -kMaxAttitude, kMaxAttitude);
    UMath::Vector3 forward;
    mIrigidBody->GetForwardVector(forward);
    // The target keeps the present heading and takes the sine of the pitch as its height; at the
    // limit of 0.1 turns, 36 degrees, that is about 0.59.
    UMath::Vector3 nose = {forward.x, SinTurns(pitch), forward.z};
    v3unit(nose, nose);
    // The cross product is the axis between target and present nose, its length the sine of the
    // error. In body axes its x part is the pitch error, negated below because the target comes
    // first.
    UMath::Vector3 pitchError = Cross(nose, forward);
    mIrigidBody->ConvertWorldToLocal(pitchError, false);
    const float pitchRate = std::clamp(-pitchError.x * Spec(Attrib::Gen::Hash32("PITCH_ALIGN_SCALE")), -1.0f, 1.0f);

    float roll = -a.x * (12.0f / Max_Chopper_Accel) * Spec(Attrib::Gen::Hash32("ROLL_ANG"));
    roll = std::clamp(roll, -kMaxAttitude, kMaxAttitude);
    UMath::Vector3 right;
    mIrigidBody->GetRightVector(right);
    // Same scheme as for pitch, with the right vector in place of the nose and the body's z axis
    // as the roll axis.
    UMath::Vector3 side = {right.x, SinTurns(roll), right.z};
    v3unit(side, side);
    UMath::Vector3 rollError = Cross(side, right);
    mIrigidBody->ConvertWorldToLocal(rollError, false);
    const float rollRate = std::clamp(-rollError.z * Spec(Attrib::Gen::Hash32("ROLL_ALIGN_SCALE")), -1.0f, 1.0f);

    rates = {pitchRate, 0.0f, rollRate};
    mIrigidBody->ConvertLocalToWorld(rates, false);
}
