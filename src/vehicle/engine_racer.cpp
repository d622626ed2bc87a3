/*
 * Simulates a four-wheeled car's engine, clutch and gearbox once per step and leaves the result in
 * mDriveTorque. OnTaskSimulate first settles throttle, nitrous, speed limiter, induction and gear,
 * then the clutch state, and from these the engine's torque. The wheels' speed, seen through the
 * gearing, gives the transmission's speed, and the difference between the two sides yields a road
 * torque that acts back on the engine. Engine speed is integrated last, followed by the displayed
 * rpm and the shift rating. Subclasses alter the step through virtual methods such as
 * GetEngineTorque and UseRevLimiter.
 */
#include "vehicle/engine_racer.h"
#include "ai/icheater.h"
#include "events/event_catalogue.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
Behavior::Prototype gEngineRacerPrototype(UCrc32("EngineRacer"), &EngineRacer::Construct);

constexpr float kPi = 3.14159265f;
constexpr float kRPMToRad = 0.104719765f; // rad/s per rpm
constexpr float kRadToRPM = 9.54929638f;  // rpm per rad/s
constexpr float kLbFtToNm = 1.3558f;
constexpr float kNmToLbFt = 0.7376f;
constexpr float kHorsepowerRPM = 5252.0f;

// Clutch slip coefficient over the counter torque (kN m).
constexpr float kClutchPlayKeys[5] = {-10.0f, -7.5f, -3.5f, -0.3f, -0.05f};
constexpr float kClutchPlayValues[5] = {1.0f, 0.96f, 0.925f, 0.875f, 0.0f};

// Interpolates linearly between the keys and holds the end values outside them: -5.5 lies midway
// between -7.5 and -3.5 and gives 0.9425, while -0.05 and above give 0.
float ClutchPlayTable(float key)
{
    if (key < kClutchPlayKeys[0])
        return kClutchPlayValues[0];
    for (int i = 0; i < 4; ++i)
        if (key < kClutchPlayKeys[i + 1])
        {
            const float t = (key - kClutchPlayKeys[i]) / (kClutchPlayKeys[i + 1] - kClutchPlayKeys[i]);
            return kClutchPlayValues[i] + (kClutchPlayValues[i + 1] - kClutchPlayValues[i]) * t;
        }
    return kClutchPlayValues[4];
}

} // namespace

// ---- Life cycle ----

Behavior *EngineRacer::Construct(const BehaviorParams &params)
{
    return new EngineRacer(params);
}

// Binding the gear count reads mTranyInfo and writes mGearsClamped. Members initialise in
// declaration order, so the class must declare mTranyInfo ahead of mNumGears.
EngineRacer::EngineRacer(const BehaviorParams &params)
    : VehicleBehavior(params, 6), ITransmission(params.fowner), IEngine(params.fowner), IInductable(params.fowner),
      ISportShifter(params.fowner), IRaceEngine(params.fowner), IEngineDamage(params.fowner), mDriveTorque(0.0f),
      mGear(G_NEUTRAL), mGearShiftTimer(0.0f), mThrottle(0.0f), mSpool(0.0f), mPSI(0.0f),
      mInductionBoost(0.0f), mShiftUpRPM{}, mShiftDownRPM{}, mAngularVelocity(0.0f), mAngularAcceleration(0.0f),
      mTransmissionVelocity(0.0f), mNOSCapacity(1.0f), mNOSBoost(1.0f), mNOSEngaged(0.0f), mClutchRPMDiff(0.0f),
      mEngineBraking(false), mSportShifting(0.0f), mIInput(nullptr), mSuspension(nullptr), mCheater(nullptr),
      mNOSInfo(params.fowner->GetAttributes()), mInductionInfo(params.fowner->GetAttributes()),
      mEngineInfo(params.fowner->GetAttributes()), mTranyInfo(params.fowner->GetAttributes()),
      mTireInfo(params.fowner->GetAttributes()), mRPM(0.0f), mShiftStatus(SHIFT_STATUS_NONE),
      mShiftPotential(SHIFT_POTENTIAL_NONE), mPeakTorque(0.0f), mPeakTorqueRPM(0.0f), mMaxHP(0.0f), mClutch{},
      mBlown(false), mSabotage(0.0f), mNumGears(Engine_BindGearCount(mTranyInfo, mGearsClamped, "EngineRacer"))
{
    mIInput = mOwner->Find<IInput>();
    mSuspension = mOwner->Find<ISuspension>();
    mCheater = mOwner->Find<ICheater>();
    Reset();
    // The capacity is a fraction of the bottle: full, or 0 for a car without nitrous. Reset does
    // not assign it, so it is set here.
    mNOSCapacity = mNOSInfo.NOS_CAPACITY() > 0.0f ? 1.0f : 0.0f;
    CalcShiftPoints();
}

// The six interfaces leave the owner's list as their destructors run.
EngineRacer::~EngineRacer()
{
    // Only a clamped binding was counted, so only that one is given back.
    if (mGearsClamped)
        Engine_ReleaseGearCount(mTranyInfo);
}

// The interface pointers are cached, so they must be looked up again when their behaviour is
// replaced. Each may become null: the step returns without input or suspension, and merely skips
// the catch-up factor without a cheater.
void EngineRacer::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mIInput = mOwner->Find<IInput>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_AI))
        mCheater = mOwner->Find<ICheater>();
}

void EngineRacer::Reset()
{
    mDriveTorque = 0.0f;
    mAngularAcceleration = 0.0f;
    mTransmissionVelocity = 0.0f;
    mGearShiftTimer = 0.0f;
    mSpool = 0.0f;
    mPSI = 0.0f;
    mInductionBoost = 0.0f;
    mNOSEngaged = 0.0f;
    mClutchRPMDiff = 0.0f;
    mThrottle = 0.0f;
    mSportShifting = 0.0f;
    // The simulated speed and the displayed rpm must start from the same idle value, or the
    // smoothing would show a jump that never happened.
    mAngularVelocity = mEngineInfo.IDLE() * kRPMToRad;
    mRPM = mEngineInfo.IDLE();
    mGear = G_FIRST;
    mNOSBoost = 1.0f;
    mShiftStatus = SHIFT_STATUS_NONE;
    mShiftPotential = SHIFT_POTENTIAL_NONE;
    mClutch.mState = Clutch::ENGAGED;
    mClutch.mTime = 0.0f;
    CalcShiftPoints();
}

const Physics::Tunings *EngineRacer::Tunings() const
{
    return mVehicle != nullptr ? mVehicle->GetTunings() : nullptr;
}

float EngineRacer::GearRatio(int gear) const
{
    // A gear without data reads as ratio 0, which the step treats as no connection to the wheels.
    if (gear < 0 || gear >= mNumGears)
        return 0.0f;
    return mTranyInfo.GEAR_RATIO(static_cast<unsigned int>(gear));
}

// ---- Engine side ----

float EngineRacer::GetMinHorsePower() const
{
    const float idle = mEngineInfo.IDLE();
    return Physics::Info::Torque(mEngineInfo, idle) * idle / kHorsepowerRPM;
}

float EngineRacer::GetHorsePower() const
{
    // The torque is in N m and goes back to lb ft for the horsepower formula: 400 N m at 6000 rpm
    // and full throttle is about 337 hp.
    return GetEngineTorque(mRPM) * mThrottle * mRPM * kNmToLbFt / kHorsepowerRPM;
}

eInductionType EngineRacer::InductionType() const
{
    return static_cast<eInductionType>(Physics::Info::InductionType(mInductionInfo));
}

float EngineRacer::GetEngineTorque(float rpm) const
{
    float torque = Physics::Info::Torque(mEngineInfo, rpm) * kLbFtToNm * (1.0f + mInductionBoost);
    // Nitrous is left out for remote drivers; an engine without a vehicle still gets it.
    if (mVehicle == nullptr || mVehicle->GetDriverClass() != DRIVER_REMOTE)
        torque *= mNOSBoost;
    return torque;
}

float EngineRacer::GetBrakingTorque(float engineTorque, float rpm) const
{
    return Engine_BrakingTorque(mEngineInfo, engineTorque, rpm);
}

float EngineRacer::DoThrottle()
{
    // A blown engine gets no throttle, so the step is left with its braking torque alone.
    if (mBlown || mIInput == nullptr)
        return 0.0f;
    return mIInput->GetControls().fGas;
}

void EngineRacer::DoECU()
{
    if (mGear <= G_NEUTRAL)
        return;
    const float limiter = mEngineInfo.SPEED_LIMITER(0) * kOneMPH;
    const float range = mEngineInfo.SPEED_LIMITER(1) * kOneMPH;
    // Both values must be positive for the limiter to act; this also keeps a zero range out of the
    // division below.
    if (limiter <= 0.0f || range <= 0.0f)
        return;
    const float speed = GetSpeedometer();
    // Scales the throttle already read, so DoThrottle must run first. With a 150 mph limit and a
    // range of 10, 155 mph halves the throttle and 160 closes it.
    if (speed > limiter)
        mThrottle *= 1.0f - std::clamp((speed - limiter) / range, 0.0f, 1.0f);
}

float EngineRacer::GetPerfectLaunchRange(float &range)
{
    if (mGear != G_FIRST)
    {
        range = 0.0f;
        return 0.0f;
    }
    const float redline = mEngineInfo.RED_LINE();
    range = (redline - mEngineInfo.IDLE()) * 0.25f;
    return std::min(mPeakTorqueRPM + range, redline - 500.0f) - range;
}

// ---- The step ----

bool EngineRacer::DoPerfectLaunch(bool isStaging, float &engineTorque, float &brakingTorque)
{
    if (isStaging || mVehicle == nullptr || !(mVehicle->GetPerfectLaunch() > 0.0f) || !(mThrottle > 0.0f))
        return false;
    // With the throttle forced to 1, the torque blend in the step passes the peak torque through
    // whole.
    brakingTorque = 0.0f;
    mThrottle = 1.0f;
    engineTorque = mPeakTorque * mNOSBoost;
    return true;
}

void EngineRacer::HoldAtIdle(float idleW)
{
    mDriveTorque = 0.0f;
    mAngularAcceleration = 0.0f;
    mAngularVelocity = idleW;
    mTransmissionVelocity = idleW;
    mEngineBraking = false;
    mRPM = idleW * kRadToRPM;
    mShiftPotential = SHIFT_POTENTIAL_NONE;
}

void EngineRacer::OnTaskSimulate(float dT)
{
    if (mIInput == nullptr || mSuspension == nullptr || mSuspension->GetNumWheels() != 4)
        return;
    const Physics::Tunings *tunings = Tunings();
    const bool isStaging = mVehicle != nullptr && mVehicle->IsStaging();

    mThrottle = DoThrottle();
    mNOSBoost = DoNos(tunings, dT, mIInput->GetControls().fNOS);
    DoECU();
    DoInduction(tunings, dT);
    // The ratio, inertia and clutch tests below read mGear after this call, so a gear changed here
    // counts for them in the same step.
    DoShifting(dT);

    const float idle = mEngineInfo.IDLE();
    const float maxRPM = UseRevLimiter() ? mEngineInfo.RED_LINE() : mEngineInfo.MAX_RPM();
    const float minW = idle * kRPMToRad;
    const float maxW = maxRPM * kRPMToRad;
    if (!(maxW > minW))
    {
        // A limit at or below idle (a record without RED_LINE reads 0) maps no wheel speed onto
        // the engine: no drive, the engine held at idle, instead of dividing by the limit.
        HoldAtIdle(minW);
        return;
    }
    const float inertia = Physics::Info::EngineInertia(mEngineInfo, mGear != G_NEUTRAL);
    const float axleW = GetDifferentialAngularVelocity(false);
    const float differentialW = GetDifferentialAngularVelocity(true);
    const int onGround = mSuspension->GetNumWheelsOnGround();
    // The share of the road's reaction that reaches the engine: two wheels down give 0.5, and a
    // car in the air keeps 0.25.
    const float wheelRatio = std::max(0.25f, static_cast<float>(onGround) / 4.0f);

    // Counts down before the state changes further below, so an engagement started in this step
    // keeps its full time until the next one.
    if (mClutch.mTime > 0.0f)
    {
        mClutch.mTime -= dT;
        if (mClutch.mTime <= 0.0f && mClutch.mState == Clutch::ENGAGING)
            mClutch.mState = Clutch::ENGAGED;
    }
    float clutchRatio = 1.0f;
    if (mClutch.mState == Clutch::DISENGAGED)
        clutchRatio = 0.25f;
    else if (mClutch.mState == Clutch::ENGAGING)
    {
        const float q =
            mClutch.mEngageTime > 1e-6f ? std::clamp(mClutch.mTime / mClutch.mEngageTime, 0.0f, 1.0f) : 0.0f;
        // Rises from 0.25 to 1 as the clutch closes; halfway through it is 0.625.
        clutchRatio = 1.0f - 0.75f * q;
    }

    const float gearDirection = mGear == G_REVERSE ? -1.0f : 1.0f;
    float totalGearRatio = GearRatio(mGear) * mTranyInfo.FINAL_GEAR() * gearDirection;
    const float rpm = mAngularVelocity * kRadToRPM;
    const float peakSpan = mPeakTorqueRPM - idle;
    // 0 at idle, 1 from the peak-torque rpm upward. It fades out both the torque converter and the
    // launch clutch slip.
    const float launchX = peakSpan > 1e-6f ? std::clamp((rpm - idle) / peakSpan, 0.0f, 1.0f) : 0.0f;
    const float converter = mTranyInfo.TORQUE_CONVERTER();
    if (converter > 0.0f)
    {
        // A converter value of 0.5 at full throttle multiplies the gearing by 1.5 at idle, by 1.25
        // halfway to peak torque and by 1 from there on.
        float converterRatio = converter * mThrottle * (1.0f - launchX);
        if (IsShiftingGear())
            converterRatio *= clutchRatio;
        totalGearRatio *= 1.0f + converterRatio;
    }
    // Later steps divide by this ratio in gear, so a gear without one ends the step here.
    if (totalGearRatio == 0.0f && mGear != G_NEUTRAL)
        return;

    const bool launchGear = mGear == G_FIRST || mGear == G_REVERSE;
    if (launchGear)
    {
        const float idleLimit = mGear == G_REVERSE ? 2400.0f : 800.0f;
        const float idleW = minW + idleLimit * kRPMToRad;
        // In first and reverse the clutch opens only when engine and transmission are both near
        // idle and the throttle is under 0.1. Any one of the three closes it again, in 0.05 s
        // against 0.25 s for the higher gears.
        if (mAngularVelocity > idleW || mTransmissionVelocity > idleW || mThrottle >= 0.1f)
        {
            if (mClutch.mState == Clutch::DISENGAGED)
                mClutch = {Clutch::ENGAGING, 0.05f, 0.05f};
        }
        else if (mClutch.mState == Clutch::ENGAGED)
            mClutch.mState = Clutch::DISENGAGED;
    }
    else if (mGear == G_NEUTRAL)
    {
        // An engagement still running in neutral finishes first; the clutch opens once its timer
        // is out.
        if (mClutch.mState == Clutch::ENGAGED)
            mClutch.mState = Clutch::DISENGAGED;
    }
    else if (mClutch.mState == Clutch::DISENGAGED)
        mClutch = {Clutch::ENGAGING, 0.25f, 0.25f};

    float engineTorque = GetEngineTorque(rpm);
    float brakingTorque = GetBrakingTorque(engineTorque, rpm);
    // Must follow the two torque calls, since it overwrites their results, and precede the blend,
    // since it also raises the throttle.
    DoPerfectLaunch(isStaging, engineTorque, brakingTorque);

    // Maps geared wheel speed from 0..maxW onto minW..maxW, so a standing car matches an idling
    // engine. With idle 1000 and a limit of 9000, 4500 rpm at the wheels becomes 5000.
    const float transW = minW + differentialW * totalGearRatio * (maxW - minW) / maxW;
    const float transAcceleration = dT > 0.0f ? (transW - mTransmissionVelocity) / dT : 0.0f;
    mTransmissionVelocity = transW;

    const bool engaged = mClutch.mState == Clutch::ENGAGED;
    // Braking torque comes in negative. When the axle turns against the gear, that sign would
    // speed it up, so it is flipped to keep opposing the motion.
    if (mGear != G_NEUTRAL && engaged && brakingTorque * axleW * gearDirection > 0.0f)
        brakingTorque = -brakingTorque;

    // At throttle 0.25, 400 N m of engine torque and -80 of braking make 100 - 60 = 40.
    const float totalEngineTorque = engineTorque * mThrottle + brakingTorque * (1.0f - mThrottle);
    mEngineBraking = totalEngineTorque < 0.0f;

    float driveTorque = 0.0f;
    float roadTorque = 0.0f;
    if (mGear != G_NEUTRAL)
    {
        if (engaged)
        {
            driveTorque = totalEngineTorque;
            // With four wheels down this cancels the engine torque exactly, and the correction
            // below decides the engine's speed. With fewer, the remainder revs the engine up.
            roadTorque = -totalEngineTorque * wheelRatio;
            mClutchRPMDiff = 0.0f;
        }
        else if (mClutch.mState == Clutch::ENGAGING)
        {
            // A closing clutch acts as a spring on the speed difference, limited so that a large
            // mismatch cannot produce an unbounded torque.
            const float diff = std::clamp(mAngularVelocity - mTransmissionVelocity, -ClutchLimiter, ClutchLimiter);
            const float rpmDiff = (mTransmissionVelocity - mAngularVelocity) * kRadToRPM;
            float stiffness = ClutchStiffness;
            // A difference that swings from, say, +2500 to -2300 rpm between steps is overshoot;
            // halving the stiffness damps it.
            if (rpmDiff * mClutchRPMDiff < 0.0f && std::fabs(rpmDiff) > 2000.0f && std::fabs(mClutchRPMDiff) > 2000.0f)
                stiffness *= 0.5f;
            const float clutching = diff * stiffness * clutchRatio;
            driveTorque = clutching;
            roadTorque = -clutching * wheelRatio;
            mClutchRPMDiff = rpmDiff;
        }
        else
            mClutchRPMDiff = 0.0f;

        if (engaged)
        {
            const float ae = (totalEngineTorque + roadTorque) / inertia - transAcceleration;
            float response = 1.0f / inertia;
            const float split = mTranyInfo.TORQUE_SPLIT();
            const float ratio2 = totalGearRatio * totalGearRatio;
            if (split > 0.0f)
                response += 0.05f * split * ratio2;
            if (split < 1.0f)
                response += 0.05f * (1.0f - split) * ratio2;
            // The torque that would bring engine and transmission to the same acceleration, given
            // the engine's inertia and the gearing squared. Drive torque takes only its negative
            // part, so the correction never adds drive; road torque takes all of it.
            const float deltaTorque = ae / response;
            driveTorque += std::min(deltaTorque, 0.0f);
            roadTorque -= deltaTorque * wheelRatio;

            if (onGround > 0)
            {
                // Wheels spinning under power in a launch gear are brought up to engine speed
                // instead of dragging the engine down to theirs.
                if (mThrottle > 0.2f && GetDriveWheelSlippage() * gearDirection > 0.1f && launchGear &&
                    mTransmissionVelocity < mAngularVelocity)
                {
                    mTransmissionVelocity = mAngularVelocity;
                    SetDifferentialAngularVelocity(mAngularVelocity / totalGearRatio);
                }
                else
                {
                    const float limit = std::fabs(totalEngineTorque);
                    // Pulls the engine towards the transmission's speed with at most the engine's
                    // own torque.
                    roadTorque +=
                        std::clamp((mTransmissionVelocity - mAngularVelocity) * ClutchStiffness, -limit, limit);
                }
            }
        }

        if (launchGear)
        {
            const float counterTorque = totalEngineTorque + roadTorque;
            if (roadTorque < totalEngineTorque && counterTorque < 0.0f)
                roadTorque += ClutchPlayTable(counterTorque * 1000.0f) * counterTorque * mTranyInfo.CLUTCH_SLIP();
        }
    }

    if (mSabotage > 0.0f)
    {
        // mSabotage is a point in simulation time, 0 for none. Until then the engine speed wavers
        // at 12 cycles per second by up to half; the clamp below keeps it within limits.
        const float countDown = mSabotage - Sim::GetTime();
        if (countDown <= 0.0f)
        {
            mSabotage = 0.0f;
            Blow();
        }
        else
            mAngularVelocity += std::sin(countDown * 12.0f * 2.0f * kPi) * mAngularVelocity * 0.5f;
    }

    if (mGear != G_NEUTRAL && mThrottle > 0.0f && launchGear && mClutch.mState == Clutch::ENGAGED &&
        roadTorque * totalEngineTorque < 0.0f)
    {
        // Lets the engine rev up on launch by easing the road's hold. At full throttle and
        // CLUTCH_SLIP 0.4, idle keeps 0.36 of the road torque and the peak-torque rpm keeps all of
        // it.
        const float clutchSlip = mTranyInfo.CLUTCH_SLIP() * mThrottle * (1.0f - mThrottle * launchX);
        roadTorque *= (1.0f - clutchSlip) * (1.0f - clutchSlip);
    }

    mAngularAcceleration = (totalEngineTorque + roadTorque) / inertia;
    mAngularVelocity = std::clamp(mAngularVelocity + mAngularAcceleration * dT, minW, std::max(minW, maxW));

    if (totalGearRatio != 0.0f)
    {
        LimitFreeWheels(maxW / totalGearRatio);
        // Wheels geared above the engine's limit are slowed to it. In a forward gear, drive that
        // would push them further is dropped while engine braking stays.
        if (mTransmissionVelocity > maxW)
        {
            if (driveTorque * totalGearRatio > 0.0f)
                driveTorque = 0.0f;
            mTransmissionVelocity = maxW;
            SetDifferentialAngularVelocity(maxW / totalGearRatio);
        }
    }

    // Only positive torque is raised, by half at a cheat of 1, so engine braking is not
    // strengthened.
    if (driveTorque > 0.0f && mCheater != nullptr)
        driveTorque *= 1.0f + 0.5f * mCheater->GetCatchupCheat();

    mDriveTorque = driveTorque * totalGearRatio * mTranyInfo.GEAR_EFFICIENCY(static_cast<unsigned int>(mGear));
    // Smoothing affects only the displayed rpm; the next step continues from mAngularVelocity.
    mRPM = Engine_SmoothRPM(IsShiftingGear() || mClutch.mState == Clutch::DISENGAGED, GetGear(), dT, mRPM,
                            mAngularVelocity * kRadToRPM, inertia);
    // The rating uses the transmission's speed, which says nothing about a shift while the clutch
    // is not fully closed.
    if (mClutch.mState != Clutch::ENGAGED || isStaging)
        mShiftPotential = SHIFT_POTENTIAL_NONE;
    else
        mShiftPotential = UpdateShiftPotential(static_cast<GearID>(mGear), mTransmissionVelocity * kRadToRPM);
}
