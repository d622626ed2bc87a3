/*
 * Makes up a believable engine speed, gear and throttle each step and hands the throttle back to
 * the input. The step takes one of two ways: DoNeutralRev slides mRPM to a requested speed with
 * the gear in neutral, while FollowWheels picks a gear from the wheel speeds and then works out
 * the engine speed through that gear. mAngularVelocity is the direct engine speed, which shifting
 * and the speedometer use; mRPM trails it while the wheels are followed and feeds the power
 * reading. CalcShiftPoints has to fill the shift tables before AutoShift reads them, which
 * construction and Reset both see to.
 */
#include "vehicle/engine_spline.h"
#include "physics/physics_object.h"
#include "vehicle/iinput.h"
#include "vehicle/isuspension.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
Behavior::Prototype gEngineSplinePrototype(UCrc32("EngineSpline"), &EngineSpline::Construct);

constexpr float kPi = 3.14159265f;
// Half a wheel turn per second. Below it, in either direction, the wheels do not decide between
// forward and reverse, so a car rocking at standstill does not flip between the two.
constexpr float kGearChoiceW = kPi; // rad/s of the wheels that picks reverse or first
} // namespace

Behavior *EngineSpline::Construct(const BehaviorParams &params)
{
    return new EngineSpline(params);
}

// Members are built in the order the class declares them. Binding the gear count uses mTranyInfo
// and writes mGearsClamped, so both must stay declared before mNumGears; declared after it,
// mGearsClamped would be reset to false by its own initialiser.
EngineSpline::EngineSpline(const BehaviorParams &params)
    : VehicleBehavior(params, 3), ITransmission(params.fowner), IEngine(params.fowner), INISCarEngine(params.fowner),
      mGear(G_NEUTRAL), mDesiredGear(G_NEUTRAL), mGearShiftTimer(0.0f), mThrottle(0.0f), mShiftUpRPM{}, mShiftDownRPM{},
      mAngularVelocity(0.0f), mEngineBraking(false), mIInput(nullptr), mSuspension(nullptr),
      mEngineInfo(params.fowner->GetAttributes()), mTranyInfo(params.fowner->GetAttributes()),
      mTireInfo(params.fowner->GetAttributes()), mInductionInfo(params.fowner->GetAttributes()),
      mNOSInfo(params.fowner->GetAttributes()), mRPM(0.0f), mNeutralRev(false), mNeutralRevRPM(0.0f),
      mNeutralRevSpeed(0.0f), mNitro(false), mNOSCapacity(0.0f), mMaxTorque(0.0f), mMaxTorqueRPM(0.0f), mMaxHP(0.0f),
      mNumGears(Engine_BindGearCount(mTranyInfo, mGearsClamped, "EngineSpline"))
{
    mIInput = mOwner->Find<IInput>();
    mSuspension = mOwner->Find<ISuspension>();
    Reset();
    const Attrib::Gen::pvehicle vehicle(mOwner->GetAttributes());
    mMaxTorque = Physics::Info::MaxInductedTorque(vehicle, mMaxTorqueRPM, nullptr) * kEngineLbFtToNm;
    mMaxHP = Physics::Info::MaxInductedPower(vehicle, nullptr);
    CalcShiftPoints();
}

// The three interfaces leave the owner's list as their destructors run.
EngineSpline::~EngineSpline()
{
    // The body runs before the members are destroyed, so mTranyInfo can still be used here. The
    // release pairs with a clamped bind in the constructor only.
    if (mGearsClamped)
        Engine_ReleaseGearCount(mTranyInfo);
}

// The two cached pointers are not owned, so they are looked up again when their mechanic changes.
// Either may become null, and the step then does nothing.
void EngineSpline::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mIInput = mOwner->Find<IInput>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
}

// Engine speed 0 lies below idle; the next FollowWheels step lifts it to idle through its clamp.
void EngineSpline::Reset()
{
    mGear = mDesiredGear = G_FIRST;
    mThrottle = 0.0f;
    mAngularVelocity = 0.0f;
    mGearShiftTimer = 0.0f;
    CalcShiftPoints();
}

void EngineSpline::CalcShiftPoints()
{
    // Cleared first so that a gear ShiftPoints leaves unwritten reads 0 instead of an earlier
    // value.
    std::fill(std::begin(mShiftUpRPM), std::end(mShiftUpRPM), 0.0f);
    std::fill(std::begin(mShiftDownRPM), std::end(mShiftDownRPM), 0.0f);
    Physics::Info::ShiftPoints(mTranyInfo, mEngineInfo, mInductionInfo, mShiftUpRPM, mShiftDownRPM,
                               static_cast<unsigned int>(G_MAX));
}

// ---- INISCarEngine ----

void EngineSpline::SetNeutralRev(bool on, float rpm, float speed)
{
    const float idle = mEngineInfo.IDLE();
    mNeutralRev = on;
    // With an idle of 1000 and a red line of 7000, a fraction of 0.5 aims at 4000 rpm. The
    // fraction is not clamped, so a value above 1 aims past the red line.
    mNeutralRevRPM = idle + (mEngineInfo.RED_LINE() - idle) * rpm;
    mNeutralRevSpeed = speed;
}

// The gear is left alone: if revving put it in neutral, the next FollowWheels step selects a
// driving gear again.
void EngineSpline::RestoreState()
{
    mNitro = false;
    mNeutralRev = false;
    mNeutralRevRPM = 0.0f;
    mNeutralRevSpeed = 0.0f;
    mRPM = mEngineInfo.IDLE();
    mAngularVelocity = mRPM * kEngineRPMToRad;
    mThrottle = 0.0f;
}

// ---- Engine side ----

float EngineSpline::GetTorquePoint(float rpm) const
{
    // The boost is a fraction added to the bare torque: 200 lb ft with a boost of 0.5 gives 300,
    // which is then converted to N m.
    const float boost = Physics::Info::InductionBoost(mEngineInfo, mInductionInfo, rpm, 1.0f, nullptr, nullptr);
    return Physics::Info::Torque(mEngineInfo, rpm) * (1.0f + boost) * kEngineLbFtToNm;
}

float EngineSpline::GetMinHorsePower() const
{
    const float idle = mEngineInfo.IDLE();
    return Physics::Info::Torque(mEngineInfo, idle) * idle / kEngineHorsepowerRPM;
}

float EngineSpline::GetHorsePower() const
{
    // GetTorquePoint answers in N m, so its result goes back to lb ft before the horsepower
    // division.
    return GetTorquePoint(mRPM) * mThrottle * mRPM * kEngineNmToLbFt / kEngineHorsepowerRPM;
}

// Charged whether or not the cut-scene shows nitrous.
void EngineSpline::ChargeNOS(float amount)
{
    // A charge of 0.8 plus 0.5 stops at 1; a negative amount drains, down to 0.
    mNOSCapacity = std::clamp(mNOSCapacity + amount, 0.0f, 1.0f);
}

// ---- Gearbox side ----

GearID EngineSpline::GetTopGear() const
{
    // Not -1 without gears: GearID has no value below 0, so a gearless box tops out at reverse.
    return static_cast<GearID>(std::max(mNumGears - 1, 0));
}

float EngineSpline::GetShiftPoint(GearID from, GearID to) const
{
    return Engine_ShiftPoint(mShiftUpRPM, mShiftDownRPM, from, to);
}

bool EngineSpline::Shift(GearID gear)
{
    if (gear >= mNumGears || gear < 0 || gear == mGear)
        return false;
    // The time depends on both gears, so it is taken before mGear is overwritten. The new gear
    // counts at once; the timer only marks the change as still under way.
    mGearShiftTimer = Engine_ShiftTime(mTranyInfo, mNumGears, mGear, gear);
    mGear = gear;
    return true;
}

// One wheel in the air or slipping by 4 or more is enough to fail. mSuspension must not be null,
// which the step checks before it gets here.
bool EngineSpline::HasTraction() const
{
    for (unsigned int i = 0; i < 4; ++i)
        if (!mSuspension->IsWheelOnGround(i) || mSuspension->GetWheelSlip(i) >= 4.0f)
            return false;
    return true;
}

void EngineSpline::AutoShift()
{
    // Reverse is left by FollowWheels, not here. Waiting for a running shift keeps gears from
    // being skipped through in successive steps.
    if (mGear == G_REVERSE || IsShiftingGear())
        return;
    if (mGear == G_NEUTRAL)
    {
        mGear = G_FIRST;
        return;
    }
    const float rpm = mAngularVelocity * kEngineRadToRPM;
    float lowerGearShiftUp = 0.0f;
    // Keeps the box from hunting. If second shifts up at 6000 rpm and the ratios are 2.0 for
    // second and 1.5 for third, the bound is 6000 * 1.5 / 2.0 - 200 = 4300: third drops to second
    // only at or below that, so second does not reach its own up-shift point at once. In first the
    // bound stays 0, so a turning engine is not shifted down to neutral.
    if (mGear > G_FIRST && GearRatio(mGear - 1) > 0.0f)
        lowerGearShiftUp = mShiftUpRPM[mGear - 1] * GearRatio(mGear) / GearRatio(mGear - 1) - 200.0f;
    // Traction matters only for shifting up, since spinning or airborne wheels raise the engine
    // speed without the car going faster.
    if (rpm >= mShiftUpRPM[mGear] && mGear < GetTopGear() && HasTraction())
        Shift(static_cast<GearID>(mGear + 1));
    else if (rpm <= mShiftDownRPM[mGear] && mGear > G_NEUTRAL && rpm <= lowerGearShiftUp)
        Shift(static_cast<GearID>(mGear - 1));
}

float EngineSpline::GetDifferentialAngularVelocity() const
{
    const float split = mTranyInfo.TORQUE_SPLIT();
    const float front = (mSuspension->GetWheelAngularVelocity(0) + mSuspension->GetWheelAngularVelocity(1)) * 0.5f;
    const float rear = (mSuspension->GetWheelAngularVelocity(2) + mSuspension->GetWheelAngularVelocity(3)) * 0.5f;
    // A split strictly between 0 and 1 averages both axles: 20 rad/s in front and 24 behind give
    // 22. Otherwise only the driven axle counts.
    if (split > 0.0f && split < 1.0f)
        return (front + rear) * 0.5f;
    return split > 0.0f ? front : rear;
}

float EngineSpline::CalcSpeedometer(float rpm, GearID gear) const
{
    return Physics::Info::Speedometer(mTranyInfo, mEngineInfo, mTireInfo, rpm, gear, nullptr);
}

float EngineSpline::GetSpeedometer() const
{
    return CalcSpeedometer(mAngularVelocity * kEngineRadToRPM, static_cast<GearID>(mGear));
}

float EngineSpline::GetMaxSpeedometer() const
{
    if (mNumGears <= 0)
        return 0.0f;
    float top = CalcSpeedometer(mEngineInfo.RED_LINE(), GetTopGear());
    const float limiter = mEngineInfo.SPEED_LIMITER(0) * kOneMPH;
    // A limiter of 0 means none; otherwise the lower of the two speeds is the answer.
    if (limiter > 0.0f)
        top = std::min(top, limiter);
    return top;
}

void EngineSpline::MatchSpeed(float speed)
{
    if (mSuspension == nullptr)
        return;
    float radius = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
        radius += mSuspension->GetWheelRadius(i) * 0.25f;
    // Leaves gear and engine speed untouched, since the radius is a divisor below.
    if (radius <= 0.0f)
        return;
    const float minW = mEngineInfo.IDLE() * kEngineRPMToRad;
    const float maxW = mEngineInfo.RED_LINE() * kEngineRPMToRad;
    if (speed == 0.0f)
    {
        mGearShiftTimer = 0.0f;
        mGear = G_FIRST;
        mAngularVelocity = minW;
        return;
    }
    if (speed < 0.0f)
    {
        mGearShiftTimer = 0.0f;
        mGear = G_REVERSE;
    }
    else
    {
        mGear = G_FIRST;
        for (int gear = G_FIRST; gear < mNumGears; ++gear)
        {
            const float total = GearRatio(gear) * mTranyInfo.FINAL_GEAR();
            if (total > 0.0f && radius * maxW / total < speed)
                mGear = gear;
        }
    }
    // Not clamped here: the next step holds it to the engine's range.
    if (maxW > 0.0f)
        mAngularVelocity = minW + (speed / radius) * GearRatio(mGear) * mTranyInfo.FINAL_GEAR() * (maxW - minW) / maxW;
}

// ---- The step ----

void EngineSpline::DoNeutralRev(float dT)
{
    const float idle = mEngineInfo.IDLE();
    const float range = mEngineInfo.RED_LINE() - idle;
    // At a speed of 2 per second, a range of 6000 rpm and a step of 0.02 s, the engine moves 240
    // rpm. The min and max below stop it exactly on the target, and a speed of about 0 means
    // jumping there at once.
    const float step = mNeutralRevSpeed * range * dT;
    if (mNeutralRevSpeed <= 1e-6f)
        mRPM = mNeutralRevRPM;
    else if (mRPM < mNeutralRevRPM)
        mRPM = std::min(mRPM + step, mNeutralRevRPM);
    else
        mRPM = std::max(mRPM - step, mNeutralRevRPM);
    mGear = G_NEUTRAL;
    // Here the engine speed is derived from mRPM, the reverse of FollowWheels, so the two agree
    // exactly while revving.
    mAngularVelocity = mRPM * kEngineRPMToRad;
    mThrottle = range > 1e-6f ? std::clamp((mRPM - idle) / range, 0.0f, 1.0f) : 0.0f;
}

// The engine speed follows the wheels: idle at standstill, the red line at the gear's top speed.
void EngineSpline::FollowWheels(float dT)
{
    const float differentialW = GetDifferentialAngularVelocity();
    // The rolling direction is settled before AutoShift gets a say, because AutoShift never leaves
    // reverse.
    if (differentialW < -kGearChoiceW && mGear != G_REVERSE)
        Shift(G_REVERSE);
    else if (differentialW > kGearChoiceW && (mGear == G_REVERSE || mGear == G_NEUTRAL))
        Shift(G_FIRST);
    else
        AutoShift();
    if (mGearShiftTimer > 0.0f)
        mGearShiftTimer = std::max(mGearShiftTimer - dT, 0.0f);

    const float minW = mEngineInfo.IDLE() * kEngineRPMToRad;
    const float maxW = mEngineInfo.RED_LINE() * kEngineRPMToRad;
    const float inertia = Physics::Info::EngineInertia(mEngineInfo, mGear != G_NEUTRAL);
    const float powerRange = maxW - minW;
    const float av =
        maxW > 0.0f ? minW + std::fabs(differentialW) * GearRatio(mGear) * mTranyInfo.FINAL_GEAR() * powerRange / maxW
                    : minW;
    // Compares with the previous step's speed, so it has to come before the assignment below.
    mEngineBraking = av < mAngularVelocity;
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined.
    mAngularVelocity = std::clamp(av, minW, std::max(minW, maxW));
    mRPM = Engine_SmoothRPM(IsShiftingGear(), GetGear(), dT, mRPM, mAngularVelocity * kEngineRadToRPM, inertia);
    // Runs from 0 at idle to 1 at the red line; 357 rad/s in the range 100 to 700 gives about
    // 0.43.
    mThrottle = powerRange > 0.0f ? std::clamp((mAngularVelocity - minW) / powerRange, 0.0f, 1.0f) : 0.0f;
}

void EngineSpline::OnTaskSimulate(float dT)
{
    if (mIInput == nullptr || mSuspension == nullptr)
        return;
    if (mNeutralRev)
        DoNeutralRev(dT);
    else
        FollowWheels(dT);
    // The rest of the car (sound, effects) sees the throttle that goes with the engine speed.
    mIInput->SetControlGas(mThrottle);
}
