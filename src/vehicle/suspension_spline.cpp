/*
 * Carries a car along a scripted path while its springs still work. SetNISPosition pins the body's
 * x, z, heading and matching velocities to the path, and OnTaskSimulate runs the suspension, which
 * acts on height, pitch and roll alone. The two meet in the rigid body and in the stored controls
 * (brake locks, burnout, steering, tilt limit), which are set between steps and read by the next
 * one. Each path pose is kept as the reference for the next call's speed, so a teleport should
 * come first when the car jumps to a new place. A teleport also clears the stored controls, so set
 * those after it.
 */
#include "vehicle/suspension_spline.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "vehicle/iinput.h"
#include "vehicle/inis_car_engine.h"
#include "vehicle/performance_info.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/suspension_units.h"

#include <algorithm>
#include <cmath>

// Read each step and passed to DoAerodynamics; at 0 or below the aerodynamics are skipped
// altogether.
float gNIS_AeroDynamics = 0.0f;

namespace
{
using namespace SuspensionUnits;

Behavior::Prototype gSuspensionSplinePrototype(UCrc32("SuspensionSpline"), &SuspensionSpline::Construct);

constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDefaultConstraint = 60.0f; // degrees of tilt allowed between car and path
// Caps SetConstraintAngle. LimitTilt allows half the constraint either way, so the widest tilt is
// 40 degrees.
constexpr float kMaxConstraint = 80.0f;

const UMath::Vector3 &Row(const UMath::Matrix4 &m, int i)
{
    // Views the first three floats of the row in place. The reference points into m, so it changes
    // when that row is written.
    return reinterpret_cast<const UMath::Vector3 &>(m[i]);
}

void SetRow(UMath::Matrix4 &m, int i, const UMath::Vector3 &v)
{
    m[i] = {v.x, v.y, v.z, m[i].w};
}

// The path heading of a forward vector, in turns.
float Heading(const UMath::Vector3 &forward)
{
    // A forward of (sin a, 0, cos a) gives a plus a quarter turn. The offset does not matter,
    // because FollowPath uses only the difference of two headings.
    return VU0_Atan2(forward.z, -forward.x);
}

// The rotation rows of m turned by radians about the unit world axis (right-handed); the
// position row stays.
void RotateRows(UMath::Matrix4 &m, const UMath::Vector3 &axis, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    for (int i = 0; i < 3; ++i)
    {
        const UVector3 v(Row(m, i));
        // Rodrigues' rotation formula: the part along the axis stays and the rest turns. It holds
        // only for a unit axis. v is a copy, so writing the row back does not disturb the sum.
        const UVector3 turned = v * c + UVCross(axis, v) * s + UVector3(axis) * (Dot(axis, v) * (1.0f - c));
        SetRow(m, i, turned);
    }
}

// A body animation's peak: the angle whose tangent is |height| over half the span, as the
// 16-bit angle library gives it, in half turns; negative for a negative height.
float AnimDelta(float height, float halfSpan)
{
    // A height equal to 0.5 * halfSpan is 45 degrees, or 0.25 half turns. The sign is put back
    // afterwards because the angle is taken from the absolute height.
    const float delta = static_cast<float>(bATan(0.5f * halfSpan, std::fabs(height))) / 32768.0f;
    return height < 0.0f ? -delta : delta;
}

// Debug builds stop on a wheel index past the four tyres; release builds take it unchecked.
inline void CheckWheel(unsigned int wheel)
{
#ifndef NDEBUG
    // The index is unsigned, so a negative wheel number cast by the caller becomes a huge value
    // and is caught here too.
    if (wheel > 3)
    {
        bReleasePrintf("SuspensionSpline: wheel %u out of range\n", wheel);
        bBreak();
    }
#else
    (void)wheel;
#endif
}
} // namespace

// ---- Tyre ----

void *SuspensionSpline::Tire::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SuspensionSpline::Tire");
}

// The sized form is used because the allocator is given the block's size again when it is freed.
void SuspensionSpline::Tire::operator delete(void *tire, std::size_t size)
{
    gFastMem.Free(tire, static_cast<unsigned>(size), "SuspensionSpline::Tire");
}

// The 0.1 floor on the radius keeps the divisions by mRadius in UpdateLoaded and Roll defined when
// the tyre data gives zero.
SuspensionSpline::Tire::Tire(float radius)
    : Wheel(0), mLocked(false), mBurnout(0.0f), mRadius(std::max(radius, 0.1f)), mAV(0.0f), mSlip(0.0f),
      mRoadSpeed(0.0f), mSlipAngle(0.0f), mLateralSpeed(0.0f), mLoad(0.0f)
{
}

// Clears only force and load. The road and lateral speeds must survive, since DoWheelForces
// subtracts them from the new ones to get accelerations.
void SuspensionSpline::Tire::BeginFrame()
{
    SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
    mLoad = 0.0f;
}

// Overwrites the last step's speeds, so a caller that needs them must read them first. The tyre
// does not integrate its spin: it rolls with the road plus the burnout speed. At 5 m/s with
// burnout 10 and radius 0.5 it spins at 30 rad/s and slips by 10; locked, it slips by -5.
void SuspensionSpline::Tire::UpdateLoaded(float lateralSpeed, float roadSpeed, float load, float)
{
    mLoad = load;
    mRoadSpeed = roadSpeed;
    mLateralSpeed = lateralSpeed;
    // The absolute road speed keeps the angle within a quarter turn either way when the car rolls
    // backwards.
    mSlipAngle = VU0_Atan2(lateralSpeed, std::fabs(roadSpeed));
    mAV = mLocked ? 0.0f : (roadSpeed + mBurnout) / mRadius;
    mSlip = mAV * mRadius - roadSpeed;
}

// An unlocked wheel keeps its spin in the air. The road and lateral speeds also stay, so the next
// loaded step measures its change from the last loaded one.
void SuspensionSpline::Tire::UpdateFree()
{
    mSlip = 0.0f;
    mSlipAngle = 0.0f;
    if (mLocked)
        mAV = 0.0f;
}

void SuspensionSpline::Tire::Roll(float speed)
{
    mLocked = false;
    mSlip = 0.0f;
    mSlipAngle = 0.0f;
    mLateralSpeed = 0.0f;
    mRoadSpeed = speed;
    mAV = speed / mRadius;
}

// ---- Life cycle ----

Behavior *SuspensionSpline::Construct(const BehaviorParams &params)
{
    const SuspensionParams *suspension = FetchParams<SuspensionParams>(params.fparams);
    if (suspension == nullptr)
        return nullptr;
    return new SuspensionSpline(params, *suspension);
}

// The tyre array starts as nulls because CreateTires deletes each entry before replacing it. The
// steering lock of 0.125 turns is 45 degrees.
SuspensionSpline::SuspensionSpline(const BehaviorParams &params, const SuspensionParams &)
    : Chassis(params), INISCarControl(params.fowner), mTireInfo(params.fowner->GetAttributes()),
      mSuspensionInfo(params.fowner->GetAttributes()), mDrivetrainInfo(params.fowner->GetAttributes()), mRB(nullptr),
      mNumWheelsOnGround(0), mMaxSteering(0.125f), mSteering(0.0f), mNISSteering(0.0f), mNISSteeringWeight(0.0f),
      mBurnout(0.0f), mBrakeLockFront(false), mBrakeLockRear(false), mConstraint(kDefaultConstraint),
      mNISPosition(UMath::Matrix4::kIdentity), mAnimatedPitchLength(0.0f), mAnimatedPitch(0.0f),
      mAnimatedPitchDelta(0.0f), mAnimatedPitchTime(0.0f), mAnimatedRollLength(0.0f), mAnimatedRoll(0.0f),
      mAnimatedRollDelta(0.0f), mAnimatedRollTime(0.0f), mAnimatedShakeLength(0.0f), mAnimatedShakeCycleRate(0.0f),
      mAnimatedShakeRamp(0.0f), mAnimatedShake(0.0f), mAnimatedShakeDelta(0.0f), mAnimatedShakeTime(0.0f), mTires{}
{
    // Looked up before CreateTires, which hands the body to MountWheels.
    mRB = mOwner->Find<IRigidBody>();
    CreateTires();
}

SuspensionSpline::~SuspensionSpline()
{
    for (Tire *&tire : mTires)
    {
        delete tire;
        tire = nullptr;
    }
}

void SuspensionSpline::CreateTires()
{
    for (int i = 0; i < 4; ++i)
    {
        // Deleting first lets the method run again without leaking the old set.
        delete mTires[i];
        mTires[i] = new Tire(Physics::Info::WheelDiameter(mTireInfo, i < 2) * 0.5f);
    }
    Wheel *const wheels[4] = {mTires[0], mTires[1], mTires[2], mTires[3]};
    MountWheels(wheels, mSuspensionInfo, mTireInfo, mRB);
}

void SuspensionSpline::OnBehaviorChange(const UCrc32 &mechanic)
{
    Chassis::OnBehaviorChange(mechanic);
    // The cached pointer must follow a change of rigid body. It may come back null, which the
    // methods that use it check for.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mRB = mOwner->Find<IRigidBody>();
}

// Sets each tyre's compression from the ground under it, so that the first step's damper, which
// works on the change in compression, does not see a jump from zero. Without a body the tyres are
// left alone and the count is 0.
void SuspensionSpline::Reset()
{
    unsigned int onGround = 0;
    if (mRB != nullptr)
    {
        UMath::Matrix4 matrix;
        mRB->GetMatrix4(matrix);
        const UMath::Vector3 &up = Row(matrix, 1);
        for (unsigned int i = 0; i < 4; ++i)
        {
            Tire &tire = *mTires[i];
            tire.Reset();
            tire.InitPosition(*mRB, tire.GetRadius());
            if (!tire.GetWorld().OnValidFace())
                continue;
            const UMath::Vector4 &n = tire.GetNormal();
            const float slope = std::clamp(Dot(reinterpret_cast<const UMath::Vector3 &>(n), up), 0.0f, 1.0f);
            // On level ground, ride height 0.3 with w at -0.1 gives 0.2 of compression; with w at
            // -0.4 the result is negative and is held at 0, so the tyre is not counted.
            const float c = std::max(GetRideHeight(i) * slope + n.w, 0.0f);
            tire.SetCompression(c);
            if (c > 0.0f)
                ++onGround;
        }
    }
    mNumWheelsOnGround = onGround;
}

void SuspensionSpline::MatchSpeed(float speed)
{
    for (Tire *tire : mTires)
        tire->Roll(speed);
}

// Reads the body's dimensions, not the wheel positions; the callers take them as half width and
// half length. Either pointer may be null, and without a body both results are 0.
void SuspensionSpline::GetWheelBase(float *a, float *b) const
{
    UMath::Vector3 dimension = {0.0f, 0.0f, 0.0f};
    if (mRB != nullptr)
        mRB->GetDimension(dimension);
    if (a != nullptr)
        *a = dimension.x;
    if (b != nullptr)
        *b = dimension.z;
}

// ---- INISCarControl ----

void SuspensionSpline::SetBrakeLock(bool front, bool rear)
{
    mBrakeLockFront = front;
    mBrakeLockRear = rear;
}

void SuspensionSpline::SetConstraintAngle(float degrees)
{
    mConstraint = std::clamp(degrees, 0.0f, kMaxConstraint);
}

void SuspensionSpline::SetSteering(float turns, float blendWeight)
{
    // Limited to the steering lock here, and the blend is limited again in DoSteering. A weight of
    // 0 leaves the wheels to follow the car's travel; 1 uses these turns alone.
    mNISSteering = std::clamp(turns, -mMaxSteering, mMaxSteering);
    mNISSteeringWeight = std::clamp(blendWeight, 0.0f, 1.0f);
}

// Also run by every teleport. Body animations in progress are not touched and play on.
void SuspensionSpline::RestoreState()
{
    if (mInput != nullptr)
        mInput->ClearInput();
    mBrakeLockFront = false;
    mBrakeLockRear = false;
    mConstraint = kDefaultConstraint;
    mNISSteeringWeight = 0.0f;
    mBurnout = 0.0f;
    mNISSteering = 0.0f;
    if (INISCarEngine *engine = mOwner->Find<INISCarEngine>())
        engine->RestoreState();
}

// Restarts the animation from zero even if one is playing. A length of 0 plays nothing, since
// Triangle takes it as finished.
void SuspensionSpline::SetAnimPitch(float height, float length)
{
    float halfLength = 0.0f;
    GetWheelBase(nullptr, &halfLength);
    mAnimatedPitchLength = length;
    mAnimatedPitchTime = 0.0f;
    mAnimatedPitch = 0.0f;
    mAnimatedPitchDelta = AnimDelta(height, halfLength);
}

void SuspensionSpline::SetAnimRoll(float height, float length)
{
    float halfWidth = 0.0f;
    GetWheelBase(&halfWidth, nullptr);
    mAnimatedRollLength = length;
    mAnimatedRollTime = 0.0f;
    mAnimatedRoll = 0.0f;
    mAnimatedRollDelta = AnimDelta(height, halfWidth);
}

void SuspensionSpline::SetAnimShake(float height, float cycleRate, float ramp, float length)
{
    float halfWidth = 0.0f;
    GetWheelBase(&halfWidth, nullptr);
    mAnimatedShakeLength = length;
    // Used as the duration of one cycle, not as a frequency: NISCarTweaks divides times by it. At
    // 0 the shake does not run.
    mAnimatedShakeCycleRate = cycleRate;
    mAnimatedShakeRamp = ramp;
    mAnimatedShakeTime = 0.0f;
    mAnimatedShake = 0.0f;
    mAnimatedShakeDelta = AnimDelta(height, halfWidth);
}

namespace
{
// A triangle over the length that peaks at half of delta half-way; length 0 when done.
void Triangle(float dT, float &length, float &value, float delta, float &time)
{
    // Length doubles as the running flag, and this test also keeps the division below away from
    // zero. With delta 0.04 and length 2 the value is 0.01 at time 0.5, 0.02 at 1, 0.01 at 1.5 and
    // 0 from 2 on.
    if (length == 0.0f)
        return;
    time += dT;
    if (time >= length)
    {
        length = 0.0f;
        value = 0.0f;
        return;
    }
    value = time < length * 0.5f ? delta * time / length : delta * (length - time) / length;
}
} // namespace

// Runs on the path's dT from SetNISPosition, not in the physics step, so the animations advance
// only while the path is being fed.
void SuspensionSpline::NISCarTweaks(float dT)
{
    Triangle(dT, mAnimatedPitchLength, mAnimatedPitch, mAnimatedPitchDelta, mAnimatedPitchTime);
    Triangle(dT, mAnimatedRollLength, mAnimatedRoll, mAnimatedRollDelta, mAnimatedRollTime);
    if (mAnimatedShakeLength == 0.0f || mAnimatedShakeCycleRate == 0.0f)
        return;
    mAnimatedShakeTime += dT;
    if (mAnimatedShakeTime >= mAnimatedShakeLength)
    {
        mAnimatedShakeLength = mAnimatedShake = mAnimatedShakeDelta = mAnimatedShakeRamp = 0.0f;
        return;
    }
    const float rate = mAnimatedShakeCycleRate;
    // The fade is counted in whole cycles, with the ramp rounded up. Length 2, cycle 0.25 and ramp
    // 0.5 give 8 cycles and a ramp of 2: the envelope is 0 in the first cycle, 0.5 in the second,
    // 1 from the third to the seventh and 0.5 in the last. A ramp of 0 means no fade.
    const float cycles = std::floor(mAnimatedShakeLength / rate);
    const float elapsed = std::floor(mAnimatedShakeTime / rate);
    const float ramp = std::floor(mAnimatedShakeRamp / rate + 0.99f);
    float envelope = 1.0f;
    if (ramp > 0.0f && elapsed < ramp)
        envelope = elapsed / ramp;
    else if (ramp > 0.0f && elapsed > cycles - ramp)
        envelope = (cycles - elapsed) / ramp;
    // Taking off the whole cycles leaves the phase within the current one. The cosine is 1 at a
    // cycle's start, so without a ramp the shake begins at full size.
    mAnimatedShake = mAnimatedShakeDelta * std::cos(kTwoPi * (mAnimatedShakeTime - elapsed * rate) / rate) * envelope;
}

// ---- Following the path ----

bool SuspensionSpline::SetNISPosition(const UMath::Matrix4 &transform, bool teleport, float dT)
{
    // Comes before the body check, so the animations advance even when there is no body to move.
    NISCarTweaks(dT);
    if (mRB == nullptr)
        return false;
    if (!teleport)
    {
        FollowPath(transform, dT);
        return true;
    }
    // False without a vehicle or when the ground placement fails, but the rest of the reset below
    // still takes place.
    const bool placed = mVehicle != nullptr && mVehicle->SetVehicleOnGround(Row(transform, 3), Row(transform, 2));
    if (mVehicle != nullptr)
        mVehicle->SetSpeed(0.0f);
    // Makes this pose the reference, so the next FollowPath does not turn the jump into a huge
    // velocity.
    mNISPosition = transform;
    mRB->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
    mRB->SetAngularVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
    RestoreState();
    return placed;
}

void SuspensionSpline::FollowPath(const UMath::Matrix4 &transform, float dT)
{
    UVector3 pathVelocity;
    float yawRate = 0.0f;
    // A step too short to divide by leaves the yaw rate at 0; the position and heading are still
    // pinned below.
    if (dT > 0.000001f)
    {
        pathVelocity = (UVector3(Row(transform, 3)) - Row(mNISPosition, 3)) * (1.0f / dT);
        // Reduced to the shorter way round: headings either side of the half turn would
        // otherwise differ by about a whole turn.
        float turn = Heading(Row(transform, 2)) - Heading(Row(mNISPosition, 2));
        // Brings the difference into the range above -0.5 up to 0.5. A raw 0.98 has 1 taken off
        // and becomes -0.02, and -0.98 becomes 0.02.
        turn -= std::ceil(turn - 0.5f);
        yawRate = kTwoPi * turn / dT;
    }
    // Stored only after the differences above have used the old pose.
    mNISPosition = transform;

    // Only x and z are replaced here, and below only the yaw part of the spin. Height, vertical
    // speed, pitch and roll rates stay with the suspension.
    UVector3 position(mRB->GetPosition());
    position.x = transform[3].x;
    position.z = transform[3].z;
    mRB->SetPosition(position);
    UVector3 velocity(mRB->GetLinearVelocity());
    velocity.x = pathVelocity.x;
    velocity.z = pathVelocity.z;
    mRB->SetLinearVelocity(velocity);
    UVector3 spin(mRB->GetAngularVelocity());
    spin.y = yawRate;
    mRB->SetAngularVelocity(spin);

    UMath::Matrix4 body;
    mRB->GetMatrix4(body);
    // Limited before the yaw is worked out, because the yaw is measured in the frame of the
    // corrected body.
    LimitTilt(body, transform);
    // Face exactly along the path: the path's forward in the body's frame gives the yaw.
    UMath::Matrix4 inverse = body;
    // The yaw turns about the body's own up axis, so the pitch and roll that the springs produced
    // are kept.
    OrthoInverse(inverse);
    UMath::Vector3 forward;
    VU0_MATRIX3x4_vect3mult(Row(transform, 2), inverse, forward);
    UMath::Matrix4 yaw;
    VU0_MATRIX4setyrot(yaw, VU0_Atan2(forward.x, forward.z));
    // A separate copy, since each new row is a product with the whole of the unturned body.
    UMath::Matrix4 turned = body;
    for (int i = 0; i < 3; ++i)
    {
        UMath::Vector3 row;
        VU0_MATRIX3x4_vect3mult(Row(yaw, i), body, row);
        SetRow(turned, i, row);
    }
    mRB->SetOrientation(turned);
}

// The tilt between the body's up and the path's up, about the body's forward and right axes, is
// held to half the constraint either way: z first, then x.
void SuspensionSpline::LimitTilt(UMath::Matrix4 &body, const UMath::Matrix4 &path) const
{
    // The cross product points along the axis that would turn the body's up onto the path's up,
    // and its length is the sine of the angle between them. Its parts along the body's axes are
    // therefore signed tilts.
    const UVector3 c = UVCross(Row(body, 1), Row(path, 1));
    // The default 60 degrees gives 30 either way, or 0.0833 turns. A tilt of 40 degrees about one
    // axis is turned back by the excess 10.
    const float limit = mConstraint * 0.5f / 360.0f; // turns
    // The clamp keeps rounding from pushing the sine outside the range of the arcsine. Both tilts
    // are measured before either correction is applied.
    const float tiltZ = rasin(std::clamp(Dot(c, Row(body, 2)), -1.0f, 1.0f));
    const float tiltX = rasin(std::clamp(Dot(c, Row(body, 0)), -1.0f, 1.0f));
    const float excessZ = tiltZ - std::clamp(tiltZ, -limit, limit);
    // The axis passed in is a row of the matrix being turned. That works because turning an axis
    // about itself leaves it as it was; the x correction below relies on the same.
    if (excessZ != 0.0f)
        RotateRows(body, Row(body, 2), kTwoPi * excessZ);
    const float excessX = tiltX - std::clamp(tiltX, -limit, limit);
    if (excessX != 0.0f)
        RotateRows(body, Row(body, 0), kTwoPi * excessX);
}

// ---- The step ----

void SuspensionSpline::OnTaskSimulate(float dT)
{
    // The step needs all three. When one is absent the tyres keep the last step's state.
    if (mInput == nullptr || mRBComplex == nullptr || mRB == nullptr)
        return;
    SetCOG(0.0f, 0.0f);
    Chassis::State state;
    ComputeState(dT, state);

    const float split = mDrivetrainInfo.TORQUE_SPLIT();
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const bool front = i < 2;
        tire.BeginFrame();
        tire.SetLocked(front ? mBrakeLockFront : mBrakeLockRear);
        // The split acts as the front share: 0 drives only the rear wheels, 1 only the front, and
        // anything between drives all four. Undriven wheels get no burnout.
        const bool driven = front ? split != 0.0f : split != 1.0f;
        tire.SetBurnout(driven ? mBurnout : 0.0f);
    }
    WriteInput();
    DoWheelForces(state);
    for (Tire *tire : mTires)
        tire->UpdateTime(dT);
    // Wheels 0 and 2 stand for the front and rear axle positions.
    if (gNIS_AeroDynamics > 0.0f)
        DoAerodynamics(state, 0.0f, gNIS_AeroDynamics, mTires[0]->GetLocalArm().z, mTires[2]->GetLocalArm().z, nullptr);
}

// The controls a driven car would show: throttle for the burnout, brakes for the locks.
void SuspensionSpline::WriteInput()
{
    mInput->SetControlGas(mBurnout != 0.0f ? 1.0f : 0.5f);
    const bool both = mBrakeLockFront && mBrakeLockRear;
    // Locking the rear alone shows as the hand brake and locking both as the foot brake; locking
    // the front alone shows neither.
    const bool rearOnly = mBrakeLockRear && !mBrakeLockFront;
    mInput->SetControlBrake(both ? 1.0f : 0.0f);
    mInput->SetControlHandBrake(rearOnly ? 1.0f : 0.0f);
}

void SuspensionSpline::DoSteering(const Chassis::State &state, UMath::Vector3 (&heading)[4])
{
    float travel = 0.0f;
    // Below 1 m/s the direction of travel is too unsteady to steer by, so the wheels point
    // straight unless steering is blended in.
    if (state.speed > 1.0f)
    {
        const UMath::Vector3 &v = state.local_vel;
        travel = VU0_Atan2(v.x, std::fabs(v.z));
        if (v.z < 0.0f)
            travel = -travel;
        // Steers less as speed rises: at 10 m/s forward the travel angle is scaled by 0.84.
        travel *= 1.0f - 0.016f * std::fabs(v.z);
    }
    mSteering = std::clamp((1.0f - mNISSteeringWeight) * travel + mNISSteeringWeight * mNISSteering, -mMaxSteering,
                           mMaxSteering);
    const float theta = kTwoPi * mSteering;
    const UMath::Vector3 local = {std::sin(theta), 0.0f, std::cos(theta)};
    // The front wheels share one heading and the rear ones face along the body.
    VU0_MATRIX3x4_vect3mult(local, state.matrix, heading[0]);
    heading[1] = heading[0];
    heading[2] = heading[3] = state.GetForwardVector();
}

void SuspensionSpline::DoWheelForces(const Chassis::State &state)
{
    // Compression and speed changes are divided by this, so the step needs a time above zero.
    const float dT = state.time;
    UMath::Vector3 heading[4];
    DoSteering(state, heading);
    const UMath::Vector3 &up = state.GetUpVector();

    // Springs, dampers, anti-roll and travel as the simple suspension has them.
    const Attrib::Gen::chassis &c = mSuspensionInfo;
    float spring[2], bump[2], rebound[2], valving[2], digression[2], travel[2], rideHeight[2], progression[2],
        antiRoll[4];
    for (unsigned int a = 0; a < 2; ++a)
    {
        spring[a] = AxleOf(c.SPRING_STIFFNESS(), a) * kLbPerInToNPerM;
        bump[a] = AxleOf(c.SHOCK_STIFFNESS(), a) * kLbPerInToNPerM;
        rebound[a] = AxleOf(c.SHOCK_EXT_STIFFNESS(), a) * kLbPerInToNPerM;
        valving[a] = AxleOf(c.SHOCK_VALVING(), a) * kInchToMetre;
        // The exponent for damper speeds above the valving speed; at 1 the damper stays linear.
        digression[a] = 1.0f - AxleOf(c.SHOCK_DIGRESSION(), a);
        travel[a] = AxleOf(c.TRAVEL(), a) * kInchToMetre;
        rideHeight[a] = AxleOf(c.RIDE_HEIGHT(), a) * kInchToMetre;
        progression[a] = AxleOf(c.SPRING_PROGRESSION(), a);
        // Uses the last step's compressions, as no tyre has been updated yet. The force is added
        // on one side of the axle and taken from the other, so it moves load across without adding
        // any.
        const float roll = (mTires[2 * a]->GetCompression() - mTires[2 * a + 1]->GetCompression()) *
                           AxleOf(c.SWAYBAR_STIFFNESS(), a) * kLbPerInToNPerM;
        antiRoll[2 * a] = roll;
        antiRoll[2 * a + 1] = -roll;
    }
    const float blowout = c.SHOCK_BLOWOUT() * state.mass * kGravity;
    UMath::Vector3 centre;
    // The point about which each tyre's torque is taken.
    VU0_v3add(state.GetPosition(), state.world_cog, centre);

    unsigned int loaded = 0;
    float lift = 0.0f;
    UVector3 force, torque;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const unsigned int a = i / 2;
        tire.UpdatePosition(state.angular_vel, state.linear_vel, state.matrix, state.world_cog, dT, tire.GetRadius(),
                            true, state.collider, 2.0f * state.dimension.y);
        const UMath::Vector3 &n = reinterpret_cast<const UMath::Vector3 &>(tire.GetNormal());
        const UMath::Vector3 &f = heading[i];
        // With the road flat and the heading along +z this points along +x.
        const UVector3 lateral = UVUnit(UVCross(n, f));
        const float u = std::clamp(Dot(n, up), 0.0f, 1.0f);

        float compression = std::max(rideHeight[a] * u + tire.GetNormal().w, 0.0f);
        // Travel past the stop is not given to the spring. The largest excess of the four wheels
        // lifts the whole car after the loop: 0.30 against a travel of 0.25 asks for 0.05.
        if (compression > travel[a])
        {
            lift = std::max(lift, compression - travel[a]);
            compression = travel[a];
        }

        // A car tipped too far from the road normal gets no tyre force, even where a compression
        // was measured.
        if (compression > 0.000001f && u > SuspensionRacer::ENABLE_ROLL_STOPS_THRESHOLD)
        {
            ++loaded;
            // Positive while compressing. It needs the previous compression, which is why the new
            // one is stored only at the end of the loop.
            float w = (compression - tire.GetCompression()) / dT;
            // Above the valving speed the damper stiffens more slowly. With valving 0.1 and
            // exponent 0.5, a speed of 0.4 counts as 0.1 * sqrt(4) = 0.2. The two laws meet at the
            // valving speed, so there is no step.
            if (valving[a] > 0.000001f && digression[a] < 1.0f && std::fabs(w) > valving[a])
                w = std::copysign(valving[a] * std::pow(std::fabs(w) / valving[a], digression[a]), w);
            // The rate grows with compression: 40000 N/m with progression 2 at 0.1 m gives 4000 *
            // 1.2 = 4800 N.
            const float springForce = compression * spring[a] * (1.0f + progression[a] * compression);
            float damper = w * (w > 0.0f ? bump[a] : rebound[a]);
            if (damper > blowout)
                damper = 0.0f; // the shock blows off for this step
            // The ground can only push, but rebound damping or the anti-roll force could bring the
            // sum below zero.
            const float load = std::max(damper + springForce + antiRoll[i], 0.0f);

            // Grip falls on slopes across the tyre's heading.
            const float d = Dot(n, UVUnit(UVCross(UVCross(f, n), f)));
            // d is the length of the normal's part square to the heading, 1 when the heading lies
            // in the road plane. At 0.9 the grip load is 0.6 of the load, and from 0.825 down it
            // stays at 0.3. The support force below still uses the full load.
            const float gripLoad = std::max(4.0f * d - 3.0f, 0.3f) * load;
            // Read before UpdateLoaded replaces them.
            const float previousLateral = tire.GetLateralSpeed();
            const float previousRoad = tire.GetRoadSpeed();
            const float lateralSpeed = Dot(tire.GetVelocity(), lateral);
            const float roadSpeed = Dot(tire.GetVelocity(), f);
            tire.UpdateLoaded(lateralSpeed, roadSpeed, gripLoad, dT);

            // The path sets the motion, so the ground force is worked back from the change in
            // speed. With 1200 kg, going from 10 to 10.2 m/s in 0.02 s gives 10 * 300 = 3000 N per
            // tyre. Its use is the torque that makes the body pitch and roll.
            const float quarterMass = 0.25f * state.mass;
            const float fx = (lateralSpeed - previousLateral) / dT * quarterMass;
            const float fz = (roadSpeed - previousRoad) / dT * quarterMass;
            UVector3 ground = lateral * -fx + UVector3(f) * fz;
            const float magnitude = std::sqrt(fx * fx + fz * fz);
            // Past static grip the force drops to the dynamic limit. With grip load 3000, static
            // 1.2 and dynamic 1.0, a demand of 5000 exceeds 3600 and is scaled to 3000, keeping
            // its direction.
            if (magnitude > AxleOf(mTireInfo.STATIC_GRIP(), a) * gripLoad)
                ground *= AxleOf(mTireInfo.DYNAMIC_GRIP(), a) * gripLoad / magnitude;
            const UVector3 tireForce = ground + UVector3(up) * load;
            tire.SetForce(tireForce);

            const UMath::Vector3 &arm = tire.GetLocalArm();
            // The tyre hangs below its arm by the ride height less the compression, and the torque
            // is taken at this updated point.
            const UMath::Vector3 local = {arm.x, arm.y + compression - rideHeight[a], arm.z};
            UMath::Vector3 position;
            VU0_MATRIX4_vect3mult(local, state.matrix, position);
            tire.SetPosition(position);
            force += tireForce;
            torque += UVCross(UVector3(position) - centre, tireForce);
        }
        else
        {
            tire.SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
            tire.UpdateFree();
        }
        // Air time follows compression, not load, so a tipped wheel that still touches is not
        // counted as airborne.
        if (compression != 0.0f)
            tire.SetAirTime(0.0f);
        else
            tire.IncAirTime(dT);
        tire.SetCompression(compression);
    }

    if (loaded > 0)
    {
        // The path moves the car across the ground: only lift, pitch and roll reach the body.
        UMath::Matrix4 inverse = state.matrix;
        OrthoInverse(inverse);
        UMath::Vector3 localForce, localTorque;
        VU0_MATRIX3x4_vect3mult(force, inverse, localForce);
        VU0_MATRIX3x4_vect3mult(torque, inverse, localTorque);
        // The filter works in the body's frame: sideways and forward force and the yaw torque are
        // dropped, since FollowPath dictates those motions.
        const UMath::Vector3 keptForce = {0.0f, localForce.y, 0.0f};
        const UMath::Vector3 keptTorque = {localTorque.x, 0.0f, localTorque.z};
        UMath::Vector3 worldForce, worldTorque;
        VU0_MATRIX3x4_vect3mult(keptForce, state.matrix, worldForce);
        VU0_MATRIX3x4_vect3mult(keptTorque, state.matrix, worldTorque);
        mRB->Resolve(worldForce, worldTorque);
    }
    if (lift > 0.0f)
    {
        // The tyre positions were computed before the lift, so they are raised with the body to
        // stay in step with it.
        for (Tire *tire : mTires)
            tire->SetY(tire->GetPosition().y + lift);
        mRB->ModifyYPos(lift);
    }
    mNumWheelsOnGround = loaded;
}

// ---- ISuspension ----

float SuspensionSpline::GetWheelTraction(unsigned int wheel) const
{
    CheckWheel(wheel);
    // All or nothing: grip is reported lost only while the brake lock holds the wheel.
    return mTires[wheel]->IsLocked() ? 0.0f : 1.0f;
}

const UMath::Vector3 &SuspensionSpline::GetWheelPos(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetPosition();
}

const UMath::Vector3 &SuspensionSpline::GetWheelLocalPos(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetLocalArm();
}

UMath::Vector3 SuspensionSpline::GetWheelCenterPos(unsigned int wheel) const
{
    CheckWheel(wheel);
    const Tire &tire = *mTires[wheel];
    if (mRBComplex == nullptr)
        return tire.GetPosition();
    // The stored position is the contact point, so the centre lies one radius up the body's axis.
    // Without a collision body the contact point itself is returned.
    return UVector3(tire.GetPosition()) + UVector3(mRBComplex->GetUpVector()) * tire.GetRadius();
}

float SuspensionSpline::GetWheelLoad(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetLoad();
}

float SuspensionSpline::GetWheelRoadHeight(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetNormal().w;
}

bool SuspensionSpline::IsWheelOnGround(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->IsOnGround();
}

float SuspensionSpline::GetCompression(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetCompression();
}

float SuspensionSpline::GetWheelSlip(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetSlip();
}

float SuspensionSpline::GetWheelSkid(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetLateralSpeed();
}

float SuspensionSpline::GetWheelSlipAngle(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetSlipAngle();
}

const UMath::Vector4 &SuspensionSpline::GetWheelRoadNormal(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetNormal();
}

const SimSurface &SuspensionSpline::GetWheelRoadSurface(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetSurface();
}

const UMath::Vector3 &SuspensionSpline::GetWheelVelocity(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetVelocity();
}

float SuspensionSpline::GetWheelAngularVelocity(int wheel) const
{
    CheckWheel(static_cast<unsigned int>(wheel));
    return mTires[wheel]->GetAngularVelocity();
}

float SuspensionSpline::GetWheelSteer(unsigned int wheel) const
{
    CheckWheel(wheel);
    // In turns, the same for both front wheels, as the last step blended it.
    return wheel < 2 ? mSteering : 0.0f;
}

float SuspensionSpline::GetWheelRadius(unsigned int wheel) const
{
    CheckWheel(wheel);
    return mTires[wheel]->GetRadius();
}
