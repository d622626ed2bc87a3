/*
 * Steers, shifts and works the pedals of a vehicle towards a destination point at a wanted speed.
 * Control runs on two paths: the think task clears the drive flags, then updates the heading
 * springs and the emulated driving, while the simulation step runs reverse, steering and pedals in
 * that order if a drive flag is set. The paths share mDest, mDriveSpeed and mDriveFlags, and the
 * control chain passes mReversingSpeed and mSteeringBehind from step to step. Sibling behaviours
 * are cached as pointers that can be null, so they are looked up again whenever a mechanic
 * changes.
 */
#include "ai/ai_vehicle.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/emulated_driving.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/vehicle_class.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>

namespace
{
Behavior::Prototype gAIVehiclePrototype(UCrc32("AIVehicle"), &AIVehicle::Construct);

constexpr float kPi = 3.14159265f;
constexpr float kSpringStiffness = 5.6f;
constexpr float kSpringDamping = 3.0f;
constexpr float kRoadTimerPast = 100.0f; // s: the road probes start long out of date
constexpr float kNoReverseSpeed = 15.0f; // m/s forward at or above which the car never reverses
// Cosine of about 135 degrees: the target must lie within 45 degrees of straight behind before the
// car shifts into reverse.
constexpr float kTargetBehindDot = -0.707f;
// Cosine of about 101.5 degrees: beyond this angle from the nose, proportional steering gives way
// to full lock.
constexpr float kSteerBehindDot = -0.2f;
constexpr float kStandingSpeed = 1.0f; // m/s ground-plane speed below which a car counts as standing
constexpr float kKmh = 0.2777778f;     // m/s per km/h

// Has static lifetime because the position and velocity accessors return a reference to it when
// there is no body; a local would leave them dangling.
const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The unit vector along v; zero for a zero vector.
UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? UMath::Vector3{v.x / l, v.y / l, v.z / l} : kZero;
}

// Drops the height before normalising, so slopes do not weaken the steering angle. A purely
// vertical vector comes back as zero, which OnSteering turns into a centred wheel.
UMath::Vector3 Flat(const UMath::Vector3 &v)
{
    return Unit(UMath::Vector3{v.x, 0.0f, v.z});
}

// The steering input that turns the wheels by asin(s) given the range maxSteering (turns); without
// a range the wheel goes to full lock towards the side of s, never to a division by zero.
float SteerTowards(float s, float maxSteering)
{
    // The factor 2 pi brings the range from turns to radians. With s = 0.5 and a range of 0.125
    // turns, 0.524 / 0.785 gives about 0.67 of full lock. The result can pass 1, so the caller
    // clamps it.
    if (maxSteering > 0.0f)
        return std::asin(s) / (2.0f * kPi * maxSteering);
    return s > 0.0f ? 1.0f : (s < 0.0f ? -1.0f : 0.0f);
}
} // namespace

Behavior *AIVehicle::Construct(const BehaviorParams &params)
{
    // Thinks at rate 1 with no stagger; the constructor takes both as parameters, so a derived
    // class can pass its own.
    return new AIVehicle(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
}

AIVehicle::AIVehicle(const BehaviorParams &params, float update_rate, float stagger, Sim::TaskMode taskmode)
    : VehicleBehavior(params, 1), IVehicleAI(params.fowner), AIAvoidable(static_cast<IVehicleAI *>(this)),
      mDriveToNav(nullptr), mDirToNav(kZero), mDrivableToNav(false), mDriveSpeed(0.0f), mDest(kZero),
      mReverseOverrideTimer(0.0f), mReverseOverrideSteer(0.0f), mReverseOverrideDirection(false), mTarget(nullptr),
      mDestSegment(-1), mDrivableToTargetPos(false), mReversingSpeed(false), mSteeringBehind(false),
      mThinkTask(nullptr), mLastSpawnTime(0.0f), mCanRespawn(false), mCurrentGoal(nullptr), mPursuit(nullptr),
      mRoadBlock(nullptr), mGoalName(), mAvoidableRadius(kStartAvoidableRadius), mDriveFlags(0),
      mCollisionBody(nullptr), mITransmission(nullptr), mISuspension(nullptr), mIEngine(nullptr), mIInput(nullptr),
      mCollNav(nullptr), mSeekAheadPosition(kZero), mFarFutureDirection(kZero), mFarFuturePosition(kZero),
      mLastFutureSegment(-1), mLastFutureNodeInd(0), mTopSpeed(0.0f)
{
    mDampedAngularVel.Init(kSpringStiffness, kSpringDamping);
    mDampedAngle.Init(kSpringStiffness, kSpringDamping);
    // Backdating the timers makes an elapsed-time test see 100 s at once, so the first probe need
    // not wait for an interval to pass.
    const float past = Sim::GetTime() - kRoadTimerPast;
    mRoadUpdateTimer = past;
    mRoadIncrementTimer = past;
    mSeekAheadTimer = past;
    std::fill(mAccelData, mAccelData + kAccelSamples, 0.0f);

    mCollisionBody = mOwner->Find<ICollisionBody>();
    if (mVehicle != nullptr)
    {
        const Attrib::Gen::pvehicle &vehicle = mVehicle->GetVehicleAttributes();
        if (!Physics::Info::ComputeAccelerationTable(vehicle, mTopSpeed, mAccelData, kAccelSamples))
        {
            // A failed computation may leave partial results, so top speed and table are both
            // zeroed to stay consistent with each other.
            mTopSpeed = 0.0f;
            std::fill(mAccelData, mAccelData + kAccelSamples, 0.0f);
        }
        mAttributes = Attrib::Gen::aivehicle(Attrib::FindCollectionWithDefault(Attrib::Gen::aivehicle::ClassKey(),
                                                                               vehicle.aivehicle().GetCollectionKey()));
    }

    mDriveToNav = new WRoadNav();
    // The destination starts at the car's own position, so the direction to it is zero and neither
    // reversing nor steering is asked for until a real target is set.
    mDest = GetPosition();
    ConfigureDriveToNav();
    mTarget = new AITarget(mIOwner);
    mCollNav = new WRoadNav();
    ResetInternals();

    // Added last, once the navs, the target and the cached behaviours exist, since a think uses
    // them through Update.
    mThinkTask = AddTask(UCrc32("AIVehicle"), update_rate, stagger, taskmode);
    Sim::ProfileTask(mThinkTask, "AI Think");
}

AIVehicle::~AIVehicle()
{
    // The goal goes first, while the task, navs and target still exist; the task is then removed
    // before the objects its think uses are deleted.
    ClearGoal();
    if (mThinkTask != nullptr)
        RemoveTask(mThinkTask);
    mThinkTask = nullptr;
    delete mDriveToNav;
    mDriveToNav = nullptr;
    delete mTarget;
    mTarget = nullptr;
    delete mCollNav;
    mCollNav = nullptr;
}

void AIVehicle::ConfigureDriveToNav()
{
    mDriveToNav->SetVehicle(this);
    // A driver class not handled below keeps these defaults: no path type, no cookie trail and no
    // decision filter.
    WRoadNav::EPathType path = WRoadNav::kPathNone;
    bool cookies = false;
    bool decisions = false;
    const DriverClass driver = mVehicle != nullptr ? mVehicle->GetDriverClass() : DRIVER_NONE;
    // The vehicle class is tested before the driver class, so a helicopter with a cop driver gets
    // the chopper path and no cookie trail.
    if (mVehicle != nullptr && mVehicle->GetVehicleClass() == VehicleClass::CHOPPER)
        path = WRoadNav::kPathChopper;
    else if (driver == DRIVER_COP)
    {
        path = WRoadNav::kPathCop;
        cookies = true;
    }
    else if (driver == DRIVER_HUMAN || driver == DRIVER_REMOTE || driver == DRIVER_RACER)
    {
        path = driver == DRIVER_RACER ? WRoadNav::kPathRacer : WRoadNav::kPathPlayer;
        cookies = true;
        decisions = true;
    }
    else if (driver == DRIVER_TRAFFIC)
        cookies = true;
    mDriveToNav->SetPathType(path);
    mDriveToNav->SetCookieTrail(cookies);
    mDriveToNav->SetDecisionFilter(decisions);
}

void AIVehicle::CacheBehaviors()
{
    // Each lookup may yield null, for instance on a vehicle without a transmission, so each use
    // tests its pointer first.
    mITransmission = mOwner->Find<ITransmission>();
    mISuspension = mOwner->Find<ISuspension>();
    mIEngine = mOwner->Find<IEngine>();
    mIInput = mOwner->Find<IInput>();
}

void AIVehicle::ResetInternals()
{
    // Also run by the constructor. It drops the goal and the reverse and steering state but leaves
    // mDest, mDriveSpeed, the navs and the springs as they are.
    CacheBehaviors();
    ClearGoal();
    mSteeringBehind = false;
    mCanRespawn = false;
    mDrivableToNav = false;
    mReverseOverrideDirection = false;
    mDrivableToTargetPos = false;
    mReversingSpeed = false;
    mReverseOverrideSteer = 0.0f;
    mReverseOverrideTimer = 0.0f;
    mLastSpawnTime = 0.0f;
    mDestSegment = -1;
}

void AIVehicle::Reset()
{
    ResetDriveToNav(SELECT_CURRENT_LANE);
}

void AIVehicle::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_ENGINE))
    {
        // An engine change refreshes the transmission pointer too; otherwise mITransmission could
        // still point at the replaced behaviour.
        mIEngine = mOwner->Find<IEngine>();
        mITransmission = mOwner->Find<ITransmission>();
    }
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mISuspension = mOwner->Find<ISuspension>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mIInput = mOwner->Find<IInput>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mCollisionBody = mOwner->Find<ICollisionBody>();
    // The goal is told after the pointers above are refreshed, so if it reads them through this
    // vehicle it gets the new ones.
    if (mCurrentGoal != nullptr)
        mCurrentGoal->OnBehaviorChange(mechanic);
}

// ---- Body accessors ----

IRigidBody *AIVehicle::Body() const
{
    return mIOwner != nullptr ? mIOwner->GetRigidBody() : nullptr;
}

const UMath::Vector3 &AIVehicle::GetPosition() const
{
    const IRigidBody *body = Body();
    return body != nullptr ? body->GetPosition() : kZero;
}

UMath::Vector3 AIVehicle::GetForwardVector() const
{
    // The collision body's vector is preferred. Without it the rigid body is asked, and without
    // either the car is taken to face along +z.
    if (mCollisionBody != nullptr)
        return mCollisionBody->GetForwardVector();
    UMath::Vector3 v = {0.0f, 0.0f, 1.0f};
    if (const IRigidBody *body = Body())
        body->GetForwardVector(v);
    return v;
}

UMath::Vector3 AIVehicle::GetUpVector() const
{
    UMath::Vector3 v = {0.0f, 1.0f, 0.0f};
    if (const IRigidBody *body = Body())
        body->GetUpVector(v);
    return v;
}

UMath::Vector3 AIVehicle::GetRightVector() const
{
    UMath::Vector3 v = {1.0f, 0.0f, 0.0f};
    if (const IRigidBody *body = Body())
        body->GetRightVector(v);
    return v;
}

UMath::Matrix4 AIVehicle::GetOrientation() const
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    if (const IRigidBody *body = Body())
        body->GetMatrix4(m);
    return m;
}

const UMath::Vector3 &AIVehicle::GetLinearVelocity() const
{
    const IRigidBody *body = Body();
    return body != nullptr ? body->GetLinearVelocity() : kZero;
}

const UMath::Vector3 &AIVehicle::GetAngularVelocity() const
{
    const IRigidBody *body = Body();
    return body != nullptr ? body->GetAngularVelocity() : kZero;
}

bool AIVehicle::IsTransmissionReversing() const
{
    return mITransmission != nullptr && mITransmission->GetGear() == G_REVERSE;
}

void AIVehicle::Shift(int gear)
{
    if (mITransmission != nullptr)
        mITransmission->Shift(static_cast<GearID>(gear));
}

// ---- The think ----

bool AIVehicle::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mThinkTask)
        return false;
    // A paused think still counts as handled but leaves the drive flags alone, so the flags set
    // before the pause stay in force.
    if (IsPaused())
        return true;
    // Flags last only from one think to the next: whatever wants the car driven must set them
    // again, or OnTaskSimulate does nothing. They are cleared even for an inactive vehicle.
    ClearDriveFlags();
    if (mVehicle != nullptr && mVehicle->IsActive())
        Update(dT);
    // Causality expires outside the active test, so an inactive vehicle also loses it once more
    // than kCausalityTime has passed since it was set.
    if (mIOwner != nullptr && mIOwner->GetCausality() != nullptr && OnClearCausality(mIOwner->GetCausalityTime()))
        mIOwner->SetCausality(nullptr, 0.0f);
    return true;
}

bool AIVehicle::OnClearCausality(float startTime)
{
    return Sim::GetTime() > startTime + kCausalityTime;
}

void AIVehicle::Update(float dT)
{
    UpdateSprings(dT);
    UpdateSimplePhysics(dT);
}

void AIVehicle::UpdateSprings(float dT)
{
    if (Body() == nullptr)
        return;
    const UMath::Vector3 forward = GetForwardVector();
    // VU0_Atan2 works in turns, so the factor 2 pi gives radians from -pi to pi, zero along +z and
    // growing towards +x.
    const float heading = VU0_Atan2(forward.x, forward.z) * 2.0f * kPi;
    mDampedAngularVel.Update(GetAngularVelocity().y, dT);
    // Across the seam at +-pi the spring jumps to the heading instead of swinging the long way.
    const float half = kPi * 0.5f;
    // With the spring at 3.1 and a new heading of -3.1, the real turn is only about 0.08 rad, but
    // the spring would swing back through 6.2. A change from 0.1 to -0.1 fails both tests and is
    // damped normally.
    if ((heading < -half && mDampedAngle.mX > half) || (heading > half && mDampedAngle.mX < -half))
    {
        mDampedAngle.mX = heading;
        mDampedAngle.mV = 0.0f;
    }
    else
        mDampedAngle.Update(heading, dT);
}

// ---- The control chain ----

void AIVehicle::OnTaskSimulate(float dT)
{
    if (mVehicle != nullptr && mVehicle->IsActive() && mDriveFlags != 0)
        OnDriving(dT);
}

void AIVehicle::OnDriving(float dT)
{
    // The order matters: OnReverse picks the gear and mReversingSpeed, OnSteering flips its sign
    // by that gear and sets mSteeringBehind, and OnGasBrake reads all three.
    OnReverse(dT);
    OnSteering(dT);
    OnGasBrake(dT);
}

void AIVehicle::OnReverse(float)
{
    // While a reverse override runs, the gear belongs to it; choosing here as well could undo its
    // shift on the next step.
    if ((mDriveFlags & kDriveReverse) == 0 || GetReverseOverride() || mITransmission == nullptr || Body() == nullptr ||
        mVehicle == nullptr)
        return;
    const bool reversing = IsTransmissionReversing();
    // A car already in reverse skips this speed test, so it can still be shifted back to first
    // below.
    if (!reversing && mVehicle->GetSpeed() >= kNoReverseSpeed)
    {
        mReversingSpeed = false;
        return;
    }
    mReversingSpeed = true;
    // Two thresholds keep the gear from flickering: reverse engages below -0.707 and ends only
    // above 0. At d = -0.3 the car keeps whichever gear it has. At the destination itself d is 0
    // and nothing shifts.
    const float d = Dot(GetForwardVector(), Unit(Sub(mDest, GetPosition())));
    if (reversing && d > 0.0f)
        Shift(G_FIRST);
    else if (!reversing && d < kTargetBehindDot)
        Shift(G_REVERSE);
}

void AIVehicle::OnSteering(float)
{
    if ((mDriveFlags & kDriveSteering) == 0 || mIInput == nullptr || mVehicle == nullptr)
        return;
    // Zeroed before the early return, so a standing car that is not meant to move has its wheel
    // centred rather than holding the last input.
    mIInput->SetControlSteering(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    IRigidBody *body = Body();
    if (body == nullptr || (mDriveSpeed == 0.0f && body->GetSpeedXZ() < kStandingSpeed))
        return;
    if (mVehicle->GetDriverClass() == DRIVER_TRAFFIC && mDriveToNav->IsValid())
    {
        // Off its lane's band it aims along the band from inside it, as its traffic action does.
        mDriveToNav->UpdateOccludedPosition(true, true);
        // This overwrites mDest for traffic, so the next OnReverse and the emulated driving aim at
        // the lane point as well.
        mDest = mDriveToNav->IsOccluded() ? mDriveToNav->GetOccludedPosition() : mDriveToNav->GetPosition();
    }
    const UMath::Vector3 dir = Flat(Sub(mDest, GetPosition()));
    const UMath::Vector3 fwd = Flat(GetForwardVector());
    // The sine of the angle from the nose to the target, positive towards +x when facing +z.
    // Rounding can push it just past 1, where asin would give NaN, hence the clamp.
    const float s = std::clamp(fwd.z * dir.x - fwd.x * dir.z, -1.0f, 1.0f);
    float steer = SteerTowards(s, mISuspension != nullptr ? mISuspension->GetMaxSteering() : 0.0f);
    mSteeringBehind = false;
    // Backing up swings the nose the opposite way for the same wheel angle, so the input is
    // negated.
    if (IsTransmissionReversing())
        steer = -steer;
    else if (Dot(dir, fwd) < kSteerBehindDot)
    {
        // The sine shrinks again past 90 degrees: at 170 degrees it is only 0.17 and would barely
        // steer. Full lock brings the car round; a target exactly behind has s = 0 and takes the
        // positive side.
        steer = s >= 0.0f ? 1.0f : -1.0f;
        mSteeringBehind = true;
    }
    mIInput->SetControlSteering(std::clamp(steer, -1.0f, 1.0f));
}

void AIVehicle::OnGasBrake(float)
{
    if ((mDriveFlags & kDriveGasBrake) == 0 || mIInput == nullptr || mVehicle == nullptr)
        return;
    // All pedals are released first, so the early returns below leave no input from an earlier
    // step.
    mIInput->SetControlGas(0.0f);
    mIInput->SetControlBrake(0.0f);
    mIInput->SetControlHandBrake(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    const bool reversing = IsTransmissionReversing();
    if (mVehicle->GetDriverClass() == DRIVER_TRAFFIC && mITransmission != nullptr)
    {
        // A traffic car in shock coasts in neutral with every pedal released until the shock runs
        // out.
        const bool shocked = mVehicle->InShock() > 0.0f;
        const GearID gear = mITransmission->GetGear();
        if (shocked)
        {
            if (gear != G_NEUTRAL)
                Shift(G_NEUTRAL);
            return;
        }
        if (gear == G_NEUTRAL)
            Shift(reversing ? G_REVERSE : G_FIRST);
    }
    const float v = mVehicle->GetSpeed();
    const float s = mDriveSpeed;
    // The handbrake turn is only for a car OnReverse found too fast to reverse; a slower one keeps
    // to the pedal choice below while the gear change deals with the target behind.
    if (!mReversingSpeed && mSteeringBehind)
    {
        // A handbrake turn towards a target behind.
        mIInput->SetControlGas(1.0f);
        mIInput->SetControlHandBrake(1.0f);
        return;
    }
    bool gas = false;
    bool brake = false;
    // For a wanted speed of 20 in a forward gear: 18 gives gas, 21 coasts because it is within
    // 2.5, and 23 brakes. Below a wanted speed of 5 there is no coasting, so 4 wanted at 5 brakes.
    if (s < 0.5f)
        brake = true;
    else if (reversing)
    {
        // Any forward roll above 1 m/s is braked off before gas is applied in reverse. The wanted
        // speed does not limit the reversing speed here.
        brake = v > 1.0f;
        gas = !brake;
    }
    else if (v < -1.0f)
        brake = true;
    else if (s >= v)
        gas = true;
    else if (std::fabs(s - v) > 2.5f)
        brake = true;
    else if (s < 5.0f)
        brake = true;
    mIInput->SetControlGas(gas ? 1.0f : 0.0f);
    mIInput->SetControlBrake(brake ? 1.0f : 0.0f);
}

// ---- Reverse override ----

void AIVehicle::SetReverseOverride(float time)
{
    if (mITransmission == nullptr)
        return;
    // The gear is toggled rather than set, so a car already reversing is sent forward.
    // UpdateReverseOverride must be called regularly for the override to run out.
    mReverseOverrideTimer = time;
    Shift(IsTransmissionReversing() ? G_FIRST : G_REVERSE);
}

void AIVehicle::UpdateReverseOverride(float dT)
{
    if (mReverseOverrideTimer <= 0.0f)
        return;
    mReverseOverrideTimer -= dT;
    // The rest runs once, on the step where the time runs out. An override that had put the car
    // into first needs no shift back.
    if (mReverseOverrideTimer > 0.0f)
        return;
    mReverseOverrideTimer = 0.0f;
    mSteeringBehind = false;
    if (IsTransmissionReversing())
        Shift(G_FIRST);
}

void AIVehicle::ClearReverseOverride()
{
    // Ends the override without touching the gear; OnReverse chooses it again on its next run.
    mReversingSpeed = false;
    mReverseOverrideTimer = 0.0f;
    mSteeringBehind = false;
}

// ---- Nitrous ----

void AIVehicle::DoNOS()
{
    IRigidBody *body = Body();
    if (mIInput == nullptr)
        return;
    // The current state picks the thresholds, so nitrous starts late and holds on. Wanting 200
    // km/h, it starts at 130, where the gap exceeds 60, and stays on until 190, where the gap is
    // no longer above 10.
    const bool on = mIInput->GetControls().fNOS;
    bool use = body != nullptr && mVehicle != nullptr;
    if (use)
    {
        const float speed = mVehicle->GetSpeed();
        const UMath::Vector3 to = Sub(mDest, body->GetPosition());
        const float distance = std::sqrt(Dot(to, to));
        const float k = on ? 0.8f : 0.95f;
        // The last test compares the cosine between travel and target without dividing: within
        // about 18 degrees to start, 37 to continue. At zero speed or distance both sides are 0
        // and the strict comparison keeps nitrous off.
        use = mDriveSpeed > (on ? 90.0f : 120.0f) * kKmh && speed > (on ? 50.0f : 80.0f) * kKmh &&
              mDriveSpeed - speed > (on ? 10.0f : 60.0f) * kKmh &&
              Dot(to, body->GetLinearVelocity()) > k * body->GetSpeed() * distance;
    }
    // Written on each call, so a lost body or vehicle switches nitrous off instead of leaving it
    // on.
    mIInput->SetControlNOS(use);
}

// ---- Emulated driving ----

void AIVehicle::EnableSimplePhysics()
{
    if (mVehicle != nullptr)
        AI::EnableSimplePhysics(*mVehicle);
}

void AIVehicle::DisableSimplePhysics()
{
    if (mVehicle != nullptr && mIOwner != nullptr)
        AI::DisableSimplePhysics(*mIOwner, *mVehicle);
}

bool AIVehicle::IsSimplePhysicsActive() const
{
    return mVehicle != nullptr && AI::IsSimplePhysicsActive(*mVehicle);
}

void AIVehicle::UpdateSimplePhysics(float dT)
{
    if (mVehicle == nullptr || mIOwner == nullptr)
        return;
    // Bundles what the emulated driving needs, so it follows the same mDest and mDriveSpeed as the
    // control chain.
    const AI::EmulatedDrive drive = {mDest, mDriveSpeed, GetSkill(), mAccelData, mTopSpeed, mDriveToNav};
    AI::UpdateSimplePhysics(*mIOwner, *mVehicle, drive, dT);
}

float AIVehicle::GetAcceleration(float at) const
{
    return AI::AccelerationAt(mAccelData, mTopSpeed, at);
}
