/*
 * Works out the forces and spin of one tyre for each simulation step. BeginFrame clears the step's
 * torques and forces, so it has to come before any torque is added; UpdateLoaded then handles a
 * tyre on the ground and UpdateFree one in the air. Both turn the brake inputs into torque, test
 * for a locked wheel, integrate the spin and stop it at zero when it changes direction. Load, road
 * speed, traction, angular acceleration and averaged torque carry over, so each loaded step starts
 * from the result of the one before.
 */
#include "base/fastmem.h"
#include "base/umath.h"
#include "main/table.h"
#include "sim/sim_surface.h"
#include "vehicle/suspension_racer.h"

#include <cmath>

namespace
{
constexpr float kLbFtToNm = 1.3558f;

// Lateral force per kN of load (× 0.8) at each two degrees of slip angle.
const float ZeroDegreeTable[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const float TwoDegreeTable[] = {0.0f, 1.2f, 2.3f, 3.0f, 3.0f, 2.8f};
const float FourDegreeTable[] = {0.0f, 1.7f, 3.2f, 4.3f, 5.1f, 5.2f};
const float SixDegreeTable[] = {0.0f, 1.8f, 3.5f, 4.9f, 5.8f, 6.1f};
const float EightDegreeTable[] = {0.0f, 1.83f, 3.6f, 5.0f, 5.96f, 6.4f};
const float TenDegreeTable[] = {0.0f, 1.86f, 3.7f, 5.1f, 6.13f, 6.7f};
const float TwelveDegreeTable[] = {0.0f, 1.9f, 3.8f, 5.2f, 6.3f, 7.1f};

// Six points cover the inputs 0 to 10. The input is the load in kN times 0.8, so the range ends at
// 12.5 kN.
const Table ZeroDegree(ZeroDegreeTable, 6, 0.0f, 10.0f);
const Table TwoDegree(TwoDegreeTable, 6, 0.0f, 10.0f);
const Table FourDegree(FourDegreeTable, 6, 0.0f, 10.0f);
const Table SixDegree(SixDegreeTable, 6, 0.0f, 10.0f);
const Table EightDegree(EightDegreeTable, 6, 0.0f, 10.0f);
const Table TenDegree(TenDegreeTable, 6, 0.0f, 10.0f);
const Table TwelveDegree(TwelveDegreeTable, 6, 0.0f, 10.0f);

// Entry i is the curve for 2 × i degrees. ComputeLateralForce reads entries i and i + 1 with i up
// to 5, so it relies on this order and on there being seven entries.
const Table *const LoadSensitivityTable[] = {&ZeroDegree,  &TwoDegree, &FourDegree,  &SixDegree,
                                             &EightDegree, &TenDegree, &TwelveDegree};

float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}
} // namespace

void *SuspensionRacer::Tire::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SuspensionRacer::Tire");
}

void SuspensionRacer::Tire::operator delete(void *tire, std::size_t size)
{
    gFastMem.Free(tire, static_cast<unsigned>(size), "SuspensionRacer::Tire");
}

// The radius is held at 0.1 or more because the force and spin formulas divide by it. Wheels 0 and
// 1 get axle index 0, wheels 2 and 3 get 1. The attribute records are kept as pointers and must
// outlive the tyre.
SuspensionRacer::Tire::Tire(float radius, int index, const Attrib::Gen::tires *specs, const Attrib::Gen::brakes *brakes)
    : Wheel(1), mRadius(radius < 0.1f ? 0.1f : radius), mBrake(0.0f), mEBrake(0.0f), mAV(0.0f), mLoad(0.0f),
      mLateralForce(0.0f), mLongitudeForce(0.0f), mDriveTorque(0.0f), mBrakeTorque(0.0f), mLateralBoost(1.0f),
      mTractionBoost(1.0f), mSlip(0.0f), mLastTorque(0.0f), mWheelIndex(index), mRoadSpeed(0.0f), mSpecs(specs),
      mBrakes(brakes), mAngularAcc(0.0f), mAxleIndex(index / 2), mTraction(1.0f), mBottomOutTime(0.0f),
      mSlipAngle(0.0f), mTractionCircle(1.0f, 1.0f), mMaxSlip(0.5f), mGripBoost(1.0f), mDriftFriction(1.0f),
      mLateralSpeed(0.0f), mBrakeLocked(false), mLastSign(WAS_ZERO), mDragReduction(0.0f)
{
}

void SuspensionRacer::Tire::BeginFrame(float maxSlip, float gripBoost, float tractionBoost, float dragReduction)
{
    mMaxSlip = maxSlip;
    mGripBoost = gripBoost;
    mTractionBoost = tractionBoost;
    mDragReduction = dragReduction;
    // UpdateFree and UpdateLoaded add brake torque to what is already here, so a torque left over
    // from the last step would count twice.
    mDriveTorque = 0.0f;
    mBrakeTorque = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
    SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
    mTractionCircle = bVector2(1.0f, 1.0f);
    mDriftFriction = 1.0f;
}

// Gives an amount without direction; the callers apply the sign that opposes the motion.
float SuspensionRacer::Tire::FootBrakeTorque() const
{
    return mBrake * Axle(mBrakes->BRAKES()) * kLbFtToNm * BrakingTorque;
}

float SuspensionRacer::Tire::HandBrakeTorque() const
{
    return mEBrake * mBrakes->EBRAKE() * kLbFtToNm * EBrakingTorque;
}

void SuspensionRacer::Tire::UpdateFree(float dT)
{
    // Zero load makes the next UpdateLoaded treat the tyre as landing, and zero traction makes it
    // start out sliding.
    mLoad = 0.0f;
    mSlip = 0.0f;
    mTraction = 0.0f;
    mSlipAngle = 0.0f;
    // With no ground to turn the wheel, only its own spin resists the lock.
    CheckForBrakeLock(0.0f);
    if (!mBrakeLocked)
    {
        const float brake = FootBrakeTorque();
        const float ebrake = HandBrakeTorque();
        mBrakeTorque += mAV > 0.0f ? -brake : brake;
        mBrakeTorque += mAV > 0.0f ? -ebrake : ebrake;
        mAngularAcc = (mDriveTorque + mBrakeTorque) / WheelMomentOfInertia;
        mAV += mAngularAcc * dT;
    }
    else
    {
        mAV = 0.0f;
        mAngularAcc = 0.0f;
    }
    CheckSign();
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
}

float SuspensionRacer::Tire::UpdateLoaded(float lateralSpeed, float roadSpeed, float bodySpeed, float load, float dT)
{
    const float brake = FootBrakeTorque();
    const float ebrake = HandBrakeTorque();
    // Landing: the tyre touches down rolling at the road speed.
    if (mLoad <= 0.0f && !mBrakeLocked)
        mAV = roadSpeed / mRadius;

    // Needs the road speed of the previous step, so it is taken before mRoadSpeed is replaced.
    const float roadAcc = (roadSpeed - mRoadSpeed) / dT;
    mRoadSpeed = roadSpeed;
    mLoad = load > 0.0f ? load : 0.0f;
    mLateralSpeed = lateralSpeed;

    if (!mBrakeLocked)
    {
        if (std::fabs(roadSpeed) >= 1.0f)
        {
            // A gripping tyre hands its torque straight to the road. Its spin can run against the
            // road (a wheel still spinning forwards from a crash when reverse, which tolerates a
            // wide slip, is put in): braking by that spin would push the car on backwards, so
            // such a tyre brakes against the road's motion. A sliding one slows its own spin.
            const bool spinAgainstRoad = mTraction >= 1.0f && mAV * roadSpeed < 0.0f;
            const float spin = spinAgainstRoad ? roadSpeed : mAV;
            mBrakeTorque += spin > 0.0f ? -brake : brake;
            mBrakeTorque += spin > 0.0f ? -ebrake : ebrake;
        }
        else
        {
            // Creeping: the brakes act as dampers and the hand brake holds the wheel's drive.
            mDriveTorque *= 1.0f - mEBrake;
            // With full foot brake, a load of 3000, a road speed of 0.5 and a radius of 0.3 this
            // adds -5000, and it fades to nothing as the car stops.
            mBrakeTorque += -mBrake * load * roadSpeed / mRadius - mEBrake * load * roadSpeed / mRadius;
        }
    }

    mSlipAngle = VU0_Atan2(lateralSpeed, std::fabs(roadSpeed));
    mSlip = mAV * mRadius - roadSpeed;
    const float slipMagnitude = std::sqrt(mSlip * mSlip + lateralSpeed * lateralSpeed);
    const float pilot = GetPilotFactor(bodySpeed);

    float mu = 1.0f;
    float gain = 0.0f;
    // Both divisions below need this test: the first by the slip, the second by the ground speed,
    // which is zero for a wheel spinning under a standing car. When it fails, gain stays 0 and the
    // lock state is left as it was.
    if (slipMagnitude > 0.000001f && (roadSpeed != 0.0f || lateralSpeed != 0.0f))
    {
        mu = Axle(mSpecs->DYNAMIC_GRIP()) * mTractionBoost * pilot;
        gain = mLoad * mu / slipMagnitude;
        // Passes the part of the friction force that lies along the rolling direction: with road
        // speed 3 and lateral speed 4 it is 0.6 of load times mu.
        CheckForBrakeLock(std::fabs(roadSpeed) * mLoad * mu /
                          std::sqrt(roadSpeed * roadSpeed + lateralSpeed * lateralSpeed));
    }

    // mTraction is still the previous step's result here, so a tyre that broke loose then is
    // treated as sliding now.
    const bool gripping = mTraction >= 1.0f && !mBrakeLocked;
    const float torqueForce = (mDriveTorque + mBrakeTorque) / mRadius;
    if (gripping)
    {
        mLongitudeForce = torqueForce;
        mLateralForce = ComputeLateralForce(mLoad, std::fabs(mSlipAngle));
        if (lateralSpeed > 0.0f)
            mLateralForce = -mLateralForce;
    }
    else
    {
        // Friction of size load × mu, pointing against the slide. With slip 3, lateral speed 4 and
        // load × mu of 4000, gain is 800 and the forces are 2400 along and -3200 across.
        mLateralForce = -gain * lateralSpeed;
        mLongitudeForce = gain * mSlip;
        if (bodySpeed < kOneMPH && mu > 0.1f)
        {
            mLateralForce /= mu;
            mLongitudeForce /= mu;
        }
        // A sliding tyre cannot push harder than the torque that drives it.
        if (torqueForce * mLongitudeForce > 0.0f && std::fabs(torqueForce) < std::fabs(mLongitudeForce))
            mLongitudeForce = torqueForce;
    }

    mLateralForce *= mLateralBoost;
    if (gripping)
        mLongitudeForce += (mAngularAcc * mRadius - roadAcc) * WheelMomentOfInertia / mRadius;

    // A torque driving along the motion is tested against the limit at 1.5 times its force.
    const bool boosted = (mDriveTorque + mBrakeTorque) * roadSpeed > 0.0f && !mBrakeLocked;
    // With a limit of 6000 and no side force, 3000 is tested as 4500, passes and is set back to
    // 3000 below; 4500 is tested as 6750, goes over and leaves the traction at 0.89.
    if (boosted)
        mLongitudeForce *= 1.5f;

    mLongitudeForce *= mTractionCircle.y;
    mLateralForce *= mTractionCircle.x;

    const float force = std::sqrt(mLateralForce * mLateralForce + mLongitudeForce * mLongitudeForce);
    const float limit = mLoad * Axle(mSpecs->STATIC_GRIP()) * mTractionBoost * mDriftFriction * pilot;
    float allowedSlip = mMaxSlip;
    mTraction = 1.0f;
    // Both forces shrink by the same ratio, which keeps their direction. The tolerated slip
    // shrinks by its square: a ratio of 0.8 turns 0.5 into 0.32, and a slip of 0.64 then halves
    // the traction to 0.4.
    if (force > limit && force > 0.001f)
    {
        const float ratio = limit / force;
        mTraction = ratio;
        mLateralForce *= ratio;
        mLongitudeForce *= ratio;
        allowedSlip *= ratio * ratio;
    }
    else if (boosted)
    {
        mLongitudeForce *= 2.0f / 3.0f;
    }

    if (std::fabs(mSlip) > allowedSlip)
        mTraction *= allowedSlip / std::fabs(mSlip);

    // Applied after the limit, so the surface changes the forces but not this step's traction.
    const SimSurface &surface = GetSurface();
    mLateralForce *= surface.LATERAL_GRIP();
    mLongitudeForce *= surface.DRIVE_GRIP();

    if (roadSpeed <= 1.0f)
    {
        mLateralForce *= std::fabs(lateralSpeed) < 1.0f ? std::fabs(lateralSpeed) : 1.0f;
    }
    else
    {
        // Cornering drag. A tyre record without a grip scale (0) has no lateral force to take it
        // from, and dividing by its zero would put a NaN into the body.
        const float gripScale = Axle(mSpecs->GRIP_SCALE());
        if (gripScale != 0.0f)
        {
            float turns = mSlipAngle;
            float sinA, cosA;
            rsincos(&turns, &sinA, &cosA);
            mLongitudeForce -= sinA * mLateralForce * mDragReduction / gripScale;
        }
    }

    float spinAcc = 0.0f;
    if (!mBrakeLocked)
    {
        if (mTraction < 1.0f)
        {
            // Averaging with the previous value damps jumps in the torque that spins a sliding
            // wheel.
            mLastTorque = ((mDriveTorque + mBrakeTorque) - mLongitudeForce * mRadius + mLastTorque) * 0.5f;
            // The last term pulls the rim towards the road speed: mSlip / (mRadius * dT) would
            // remove the whole slip in one step, and the traction sets the share of it.
            mAngularAcc = (mLastTorque - mAV * RollingFriction * surface.ROLLING_RESISTANCE()) / WheelMomentOfInertia -
                          mTraction * mSlip / (mRadius * dT);
        }
        // A gripping tyre follows the road.
        spinAcc = (roadAcc / mRadius - mAngularAcc) * mTraction + mAngularAcc;
    }
    // Kept for the next step, where a gripping tyre adds the wheel's inertia to its longitudinal
    // force.
    mAngularAcc = spinAcc;
    mAV += spinAcc * dT;
    CheckSign();
    return mLateralForce;
}

// The angle is in turns and must be a magnitude, since it picks the table entry. For 0.0125 turns
// (4.5 degrees) halfDegrees is 2.25, so the result lies a quarter of the way from the four-degree
// to the six-degree curve.
float SuspensionRacer::Tire::ComputeLateralForce(float load, float slipAngle) const
{
    const float halfDegrees = slipAngle * 360.0f * 0.5f;
    const int i = static_cast<int>(halfDegrees);
    const float x = load * 0.001f * 0.8f;
    const float scale = Axle(mSpecs->GRIP_SCALE()) * mGripBoost * 1000.0f;
    if (i < 6)
    {
        const float a = LoadSensitivityTable[i]->GetValue(x);
        const float b = LoadSensitivityTable[i + 1]->GetValue(x);
        return scale * (a + (halfDegrees - static_cast<float>(i)) * (b - a)) * 2.5f;
    }
    // Past twelve degrees the force stays on the twelve-degree curve.
    return scale * TwelveDegree.GetValue(x) * 2.5f;
}

float SuspensionRacer::Tire::GetPilotFactor(float speed) const
{
    // Wheels 2 and 3 get 0.85 up to 30 mph, 0.925 at 40 and 1 from 50 on; locked or
    // backward-spinning ones keep 1.
    if (mWheelIndex > 1 && !mBrakeLocked && mAV >= 0.0f)
        return 0.85f + 0.15f * Clamp01((speed - 30.0f * kOneMPH) / (20.0f * kOneMPH));
    return 1.0f;
}

// The argument is a force; multiplying by the radius makes it the torque with which the road keeps
// the wheel turning. The wheel stops when the brakes' holding torque exceeds that plus a term for
// its spin.
void SuspensionRacer::Tire::CheckForBrakeLock(float groundTorque)
{
    const float lockTorque =
        (mBrake * Axle(mBrakes->BRAKE_LOCK()) * Axle(mBrakes->BRAKES()) * kLbFtToNm * BrakingTorque +
         mEBrake * mBrakes->EBRAKE() * kLbFtToNm * EBrakingTorque) *
        StaticToDynamicBrakeForceRatio;
    if (groundTorque * mRadius + std::fabs(mAV) * BrakeLockAngularVelocityFactor < lockTorque)
    {
        mAV = 0.0f;
        // A holding torque of 1 or less may stop the wheel but does not count as a lock.
        mBrakeLocked = lockTorque > 1.0f;
    }
    else
    {
        mBrakeLocked = false;
    }
}

void SuspensionRacer::Tire::CheckSign()
{
    // A brake can stop a wheel but never spin it backwards within one step.
    if ((mLastSign == WAS_POSITIVE && mAV < 0.0f) || (mLastSign == WAS_NEGATIVE && mAV > 0.0f))
        mAV = 0.0f;
    // A wheel that was stopped above is recorded as WAS_ZERO, so it may turn the other way from
    // the next call on.
    if (mAV > 0.000001f)
        mLastSign = WAS_POSITIVE;
    else if (mAV < -0.000001f)
        mLastSign = WAS_NEGATIVE;
    else
        mLastSign = WAS_ZERO;
}

void SuspensionRacer::Tire::MatchSpeed(float speed)
{
    mLateralSpeed = 0.0f;
    // Setting the stored road speed too keeps the next UpdateLoaded from seeing the change as a
    // huge road acceleration.
    mRoadSpeed = speed;
    mTraction = 1.0f;
    mBrakeLocked = false;
    mSlip = 0.0f;
    mAngularAcc = 0.0f;
    mLastTorque = 0.0f;
    mBrake = 0.0f;
    mEBrake = 0.0f;
    mAV = speed / mRadius;
}
