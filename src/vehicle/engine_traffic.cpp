/*
 * Runs a small drivetrain that turns the input's gas into engine speed and drive torque. Each step
 * reads the throttle, lets the automatic gearbox act, measures the driven wheels and then goes one
 * of two ways: FreeRev when nothing connects engine and wheels, InGear when the gear does. Both
 * change mAngularVelocity and mClutchVelocity, the engine's side and the wheels' side of the
 * clutch, and return a torque that the step scales by ratio, efficiency and clutch into
 * mDriveTorque. The order matters, because the gear chosen early in the step sets the ratio, the
 * direction and the clutch used after it.
 */
#include "vehicle/engine_traffic.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
Behavior::Prototype gEngineTrafficPrototype(UCrc32("EngineTraffic"), &EngineTraffic::Construct);

// For a unit up vector this is a tilt of about 73 degrees; a car on its roof has a negative y and
// counts too.
constexpr float kTippedUp = 0.3f; // up vector's y below which the car lies on its side
} // namespace

Behavior *EngineTraffic::Construct(const BehaviorParams &params)
{
    return new EngineTraffic(params);
}

// Binding the gear count reads mTranyInfo, so that member must be declared before mNumGears:
// members are built in declaration order, whatever the order of this list.
EngineTraffic::EngineTraffic(const BehaviorParams &params)
    : VehicleBehavior(params, 2), ITransmission(params.fowner), IEngine(params.fowner), mDriveTorque(0.0f),
      mGear(G_NEUTRAL), mGearShiftTimer(0.0f), mThrottle(0.0f), mShiftUpRPM{}, mShiftDownRPM{}, mAngularVelocity(0.0f),
      mClutchVelocity(0.0f), mEngineBraking(false), mIInput(nullptr), mSuspension(nullptr),
      mEngineInfo(params.fowner->GetAttributes()), mTranyInfo(params.fowner->GetAttributes()),
      mTireInfo(params.fowner->GetAttributes()), mRPM(0.0f), mPeakTorque(0.0f), mPeakTorqueRPM(0.0f), mMaxHP(0.0f),
      mNumGears(Engine_BindGearCount(mTranyInfo, mGearsClamped, "EngineTraffic"))
{
    // Either lookup may come back null; the step waits until OnBehaviorChange has found both.
    mIInput = mOwner->Find<IInput>();
    mSuspension = mOwner->Find<ISuspension>();
    Reset();
    CalcShiftPoints();
}

// Both interfaces leave the owner's list as their destructors run.
EngineTraffic::~EngineTraffic()
{
    // mTranyInfo is still alive in the destructor's body, so a gear count clamped at construction
    // can be released here.
    if (mGearsClamped)
        Engine_ReleaseGearCount(mTranyInfo);
}

void EngineTraffic::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mIInput = mOwner->Find<IInput>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
}

void EngineTraffic::Reset()
{
    mDriveTorque = 0.0f;
    mThrottle = 0.0f;
    mClutchVelocity = 0.0f;
    mGearShiftTimer = 0.0f;
    // The engine restarts at idle, with the rad/s and rpm values set to the same speed.
    mAngularVelocity = mEngineInfo.IDLE() * kEngineRPMToRad;
    mRPM = mEngineInfo.IDLE();
    mGear = G_FIRST;
    CalcShiftPoints();
}

// A traffic car has no induction: the shift points and ratings are those of the bare engine.
void EngineTraffic::CalcShiftPoints()
{
    std::fill(std::begin(mShiftUpRPM), std::end(mShiftUpRPM), 0.0f);
    std::fill(std::begin(mShiftDownRPM), std::end(mShiftDownRPM), 0.0f);
    const Attrib::Gen::induction none(static_cast<const Attrib::Collection *>(nullptr), 0, nullptr);
    Physics::Info::ShiftPoints(mTranyInfo, mEngineInfo, none, mShiftUpRPM, mShiftDownRPM,
                               static_cast<unsigned int>(G_MAX));
    const Attrib::Gen::pvehicle vehicle(mOwner->GetAttributes());
    // Also fills mPeakTorqueRPM, the engine speed at which the step lets the torque converter's
    // extra ratio fade out.
    mPeakTorque = Physics::Info::MaxInductedTorque(vehicle, mPeakTorqueRPM, nullptr) * kEngineLbFtToNm;
    mMaxHP = Physics::Info::MaxInductedPower(vehicle, nullptr);
}

// ---- Engine side ----

float EngineTraffic::GetTorquePoint(float rpm) const
{
    return Physics::Info::Torque(mEngineInfo, rpm) * kEngineLbFtToNm;
}

float EngineTraffic::GetBrakingTorque(float engineTorque, float rpm) const
{
    return Engine_BrakingTorque(mEngineInfo, engineTorque, rpm);
}

float EngineTraffic::GetMinHorsePower() const
{
    const float idle = mEngineInfo.IDLE();
    return Physics::Info::Torque(mEngineInfo, idle) * idle / kEngineHorsepowerRPM;
}

float EngineTraffic::GetHorsePower() const
{
    // The torque at full throttle is scaled linearly by the throttle, then converted back to lb ft
    // for the division.
    return GetTorquePoint(mRPM) * mThrottle * mRPM * kEngineNmToLbFt / kEngineHorsepowerRPM;
}

// ---- Gearbox side ----

GearID EngineTraffic::GetTopGear() const
{
    // Not -1 without gears: GearID has no value below 0, so a gearless box tops out at reverse.
    return static_cast<GearID>(std::max(mNumGears - 1, 0));
}

float EngineTraffic::GetShiftPoint(GearID from, GearID to) const
{
    return Engine_ShiftPoint(mShiftUpRPM, mShiftDownRPM, from, to);
}

bool EngineTraffic::Shift(GearID gear)
{
    if (gear >= mNumGears || gear < 0 || gear == mGear)
        return false;
    // Computed while mGear still holds the old gear. Until the time runs out the step keeps the
    // clutch open, so the new gear is already selected but passes no drive torque.
    mGearShiftTimer = Engine_ShiftTime(mTranyInfo, mNumGears, mGear, gear);
    mGear = gear;
    return true;
}

void EngineTraffic::AutoShift()
{
    if (mGear == G_REVERSE || IsShiftingGear())
        return;
    if (mGear == G_NEUTRAL)
    {
        // Set directly rather than through Shift, so leaving neutral costs no shift time.
        mGear = G_FIRST;
        return;
    }
    const float rpm = mAngularVelocity * kEngineRadToRPM;
    float lowerGearShiftUp = 0.0f;
    // Stops a down-shift that would be undone at once. With third shifting up at 5000 rpm and
    // ratios of 1.4 for third and 1.0 for fourth, fourth may drop only at or below 5000 / 1.4 -
    // 200, about 3371 rpm.
    if (mGear > G_FIRST && GearRatio(mGear - 1) > 0.0f)
        lowerGearShiftUp = mShiftUpRPM[mGear - 1] * GearRatio(mGear) / GearRatio(mGear - 1) - 200.0f;
    if (rpm >= mShiftUpRPM[mGear] && mGear < GetTopGear())
        Shift(static_cast<GearID>(mGear + 1));
    else if (rpm <= mShiftDownRPM[mGear] && mGear > G_NEUTRAL && rpm <= lowerGearShiftUp)
        Shift(static_cast<GearID>(mGear - 1));
}

void EngineTraffic::DoShifting(float dT)
{
    // The automatic neither enters nor leaves reverse, but the timer below still runs there, so a
    // shift into reverse completes.
    if (mGear != G_REVERSE)
        AutoShift();
    if (mGearShiftTimer > 0.0f)
        mGearShiftTimer = std::max(mGearShiftTimer - dT, 0.0f);
}

// The driven axle turning furthest in the gear's direction, never against it.
float EngineTraffic::GetDifferentialAngularVelocity() const
{
    const bool reverse = mGear == G_REVERSE;
    const float split = mTranyInfo.TORQUE_SPLIT();
    auto along = [reverse](float w) { return reverse ? std::min(w, 0.0f) : std::max(w, 0.0f); };
    float result = 0.0f;
    if (split > 0.0f)
        result = along((mSuspension->GetWheelAngularVelocity(0) + mSuspension->GetWheelAngularVelocity(1)) * 0.5f);
    if (split < 1.0f)
    {
        const float w = (mSuspension->GetWheelAngularVelocity(2) + mSuspension->GetWheelAngularVelocity(3)) * 0.5f;
        // The front result is already limited to the gear's direction, so this comparison keeps
        // the limit: going forward, -2 in front and 5 behind give 0 and then 5. In reverse, -8 and
        // -6 give -8.
        if (split > 0.0f)
            result = reverse ? std::min(result, w) : std::max(result, w);
        else
            result = along(w);
    }
    return result;
}

float EngineTraffic::GetSpeedometer() const
{
    // Taken from the car's own motion, so wheelspin does not raise the reading.
    return mVehicle != nullptr ? std::fabs(mVehicle->GetLocalVelocity().z) : 0.0f;
}

float EngineTraffic::GetMaxSpeedometer() const
{
    return Physics::Info::Speedometer(mTranyInfo, mEngineInfo, mTireInfo, mEngineInfo.RED_LINE(), GetTopGear(),
                                      nullptr);
}

void EngineTraffic::MatchSpeed(float speed)
{
    // Averages the front and rear radius from the tyre data, so no suspension is needed: diameters
    // of 0.6 and 0.7 m give 0.325 m.
    const float radius =
        (Physics::Info::WheelDiameter(mTireInfo, true) * 0.5f + Physics::Info::WheelDiameter(mTireInfo, false) * 0.5f) *
        0.5f;
    if (radius <= 0.0f)
        return;
    const float minW = mEngineInfo.IDLE() * kEngineRPMToRad;
    const float maxW = mEngineInfo.RED_LINE() * kEngineRPMToRad;
    if (speed == 0.0f)
    {
        mGearShiftTimer = 0.0f;
        mGear = G_FIRST;
        // Both sides of the clutch start at idle, leaving no difference between them at
        // standstill.
        mAngularVelocity = mClutchVelocity = minW;
        mRPM = mAngularVelocity * kEngineRadToRPM;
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
    if (maxW <= 0.0f)
        return;
    const float total = GearRatio(mGear) * mTranyInfo.FINAL_GEAR();
    mAngularVelocity = mClutchVelocity = minW + (speed / radius) * total * (maxW - minW) / maxW;
    mRPM = mAngularVelocity * kEngineRadToRPM;
}

// ---- The step ----

bool EngineTraffic::IsTipped() const
{
    const IRigidBody *body = mIOwner != nullptr ? mIOwner->GetRigidBody() : nullptr;
    // Without a rigid body the car counts as upright, so the engine can still be in gear.
    if (body == nullptr)
        return false;
    UMath::Vector3 up;
    body->GetUpVector(up);
    return up.y < kTippedUp;
}

float EngineTraffic::FreeRev(float torque, float braking, float targetW, float inertia, float dT)
{
    // The throttle blends the two torques. With torque 200, braking -40, throttle 0.5 and inertia
    // 0.8 the acceleration is (100 - 20) / 0.8 = 100 rad/s^2, and the factor 4 below makes that 8
    // rad/s in a step of 0.02 s.
    const float accel = (torque * mThrottle + braking * (1.0f - mThrottle)) / inertia;
    const float w = mAngularVelocity + accel * dT * 4.0f;
    // The target limits the speed from above when accelerating and from below otherwise, so the
    // engine settles on it instead of swinging around it. A target below idle is corrected by the
    // clamp in the step.
    mAngularVelocity = accel > 0.0f ? std::min(w, targetW) : std::max(w, targetW);
    mClutchVelocity = mEngineInfo.IDLE() * kEngineRPMToRad;
    return 0.0f;
}

float EngineTraffic::InGear(float torque, float braking, float differentialW, float totalGearRatio, float targetW,
                            float inertia, float dT)
{
    const float minW = mEngineInfo.IDLE() * kEngineRPMToRad;
    const float maxW = mEngineInfo.RED_LINE() * kEngineRPMToRad;
    const float wheelW = differentialW * totalGearRatio;
    // With the wheels at rest, or turning against the gear and so reported as 0, engine braking
    // has no motion to oppose; kept, it would push a standing car.
    if (differentialW == 0.0f)
        braking = 0.0f;
    else if (wheelW < 0.0f)
        braking = -braking;
    // Standing wheels map to idle, not 0, so the engine does not stall in gear. With minW 80, maxW
    // 600 and wheelW 300 the result is 80 + 300 * 520 / 600 = 340 rad/s.
    mClutchVelocity = minW + wheelW * (maxW - minW) / maxW;
    float drive = torque * mThrottle + braking * (1.0f - mThrottle);
    // Past the red line the engine's own torque is cut and braking grows with the excess: at 660
    // against a red line of 600, a tenth of the braking torque is added even at full throttle.
    if (mClutchVelocity > maxW)
        drive = braking * (1.0f - mThrottle) + braking * (mClutchVelocity / maxW - 1.0f);
    if (mClutchVelocity > targetW)
    {
        // The wheels turn the engine faster than the throttle asks: it may only fall to them.
        mAngularVelocity = std::min(mAngularVelocity, mClutchVelocity);
        mEngineBraking = true;
    }
    else if (mClutchVelocity == targetW)
        drive = 0.0f;
    else
    {
        const float step = dT * drive / inertia;
        const float diff = mAngularVelocity - mClutchVelocity;
        // With a positive step, an engine more than one step ahead of the clutch falls by four
        // steps and one more than a step behind rises by one. Anything closer locks to the clutch
        // speed. With a step of 3 and the clutch at 180, an engine at 200 goes to 188 and one at
        // 170 goes to 173.
        if (diff > step)
            mAngularVelocity -= 4.0f * step;
        else if (diff < -step)
            mAngularVelocity += step;
        else
            mAngularVelocity = mClutchVelocity;
        mAngularVelocity = std::min(mAngularVelocity, targetW);
    }
    return drive;
}

void EngineTraffic::OnTaskSimulate(float dT)
{
    // The axle speeds are read from wheels 0 to 3, so any other wheel count is left out of the
    // simulation.
    if (mIInput == nullptr || mSuspension == nullptr || mSuspension->GetNumWheels() != 4)
        return;
    mThrottle = mIInput->GetControls().fGas;
    DoShifting(dT);

    const float idle = mEngineInfo.IDLE();
    const float minW = idle * kEngineRPMToRad;
    const float maxW = mEngineInfo.RED_LINE() * kEngineRPMToRad;
    // The speed the throttle asks for, as a share of the red line: half throttle with a red line
    // of 600 asks for 300 rad/s. At low throttle this lies below idle.
    const float targetW = maxW * mThrottle;
    const float inertia = Physics::Info::EngineInertia(mEngineInfo, true);
    const float differentialW = GetDifferentialAngularVelocity();
    float clutch = IsShiftingGear() ? 0.0f : 1.0f;

    const float rpm = mAngularVelocity * kEngineRadToRPM;
    // The sign travels with the ratio: backward wheels in reverse give a positive engine-side
    // speed, and positive engine torque gives a negative drive torque.
    const float gearDirection = mGear == G_REVERSE ? -1.0f : 1.0f;
    float totalGearRatio = GearRatio(mGear) * mTranyInfo.FINAL_GEAR() * gearDirection;
    const float converter = mTranyInfo.TORQUE_CONVERTER();
    if (converter > 0.0f)
    {
        const float span = mPeakTorqueRPM - idle;
        const float x = span > 1e-6f ? std::clamp((rpm - idle) / span, 0.0f, 1.0f) : 0.0f;
        // Raises the ratio at low engine speed under throttle. With a converter value of 0.8 and
        // full throttle the factor is 1.8 at idle, 1.4 halfway and 1.0 from the peak torque speed
        // on. An open clutch or closed throttle adds nothing.
        totalGearRatio *= 1.0f + converter * clutch * mThrottle * (1.0f - x);
    }

    // InGear only ever sets this flag, so it has to be cleared before each step's choice.
    mEngineBraking = false;
    const float torque = GetTorquePoint(rpm);
    const float braking = GetBrakingTorque(torque, rpm);
    float drive = 0.0f;
    // A ratio of 0 also ends up here, since such a gear cannot link engine and wheels.
    if (mGear == G_NEUTRAL || IsTipped() || totalGearRatio == 0.0f)
    {
        drive = FreeRev(torque, braking, targetW, inertia, dT);
        clutch = 0.0f;
    }
    else
        drive = InGear(torque, braking, differentialW, totalGearRatio, targetW, inertia, dT);

    mAngularVelocity = std::clamp(mAngularVelocity, minW, std::max(minW, maxW));
    // A drive of 150 N m through a total ratio of 10 at an efficiency of 0.9 leaves 1350 N m;
    // during a shift the clutch factor makes it 0.
    mDriveTorque = drive * totalGearRatio * mTranyInfo.GEAR_EFFICIENCY(static_cast<unsigned int>(mGear)) * clutch;
    mRPM = mAngularVelocity * kEngineRadToRPM;
}
