// EngineRacer's gearbox: shift points, gear guessing, automatic and manual shifting, gear-change
// timing, the differential and the speedometer.
#include "events/event_catalogue.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "vehicle/engine_racer.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float kRPMToRad = 0.104719765f;
constexpr float kRadToRPM = 9.54929638f;
constexpr float kMPHPerMS = 2.23699f;
constexpr float kSportShiftHold = 1.25f; // s automatic shifting waits after a manual shift
// m/s the car itself must move at before wheels spinning at the limiter may shift up: a car
// pushed against a wall creeps at a fraction of it, a burnout off the line soon passes it.
constexpr float kSpinShiftRollingSpeed = 2.0f;

// The detour through uintptr_t is needed because a pointer can't be cast straight to a narrower
// integer type. Where pointers are wider than unsigned int, only the low bits remain.
unsigned int HandleWord(HSIMABLE__ *handle)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle));
}
} // namespace

void EngineRacer::CalcShiftPoints()
{
    // Both tables are cleared over their full length first, so a gear that gets no shift point
    // reads 0 and not a value from an earlier tuning.
    std::fill(std::begin(mShiftUpRPM), std::end(mShiftUpRPM), 0.0f);
    std::fill(std::begin(mShiftDownRPM), std::end(mShiftDownRPM), 0.0f);
    Physics::Info::ShiftPoints(mTranyInfo, mEngineInfo, mInductionInfo, mShiftUpRPM, mShiftDownRPM,
                               static_cast<unsigned int>(G_MAX));
    const Attrib::Gen::pvehicle vehicle(mOwner->GetAttributes());
    mPeakTorque = Physics::Info::MaxInductedTorque(vehicle, mPeakTorqueRPM, nullptr) * 1.3558f;
    mMaxHP = Physics::Info::MaxInductedPower(vehicle, nullptr);
}

GearID EngineRacer::GetTopGear() const
{
    // Not -1 without gears: GearID has no value below 0, so a gearless box tops out at reverse.
    return static_cast<GearID>(std::max(mNumGears - 1, 0));
}

float EngineRacer::GetShiftPoint(GearID from, GearID to) const
{
    return Engine_ShiftPoint(mShiftUpRPM, mShiftDownRPM, from, to);
}

float EngineRacer::GuessRPM(float speed, GearID gear) const
{
    // Mean of the front and rear wheel radius: diameters of 0.6 and 0.7 give (0.3 + 0.35) * 0.5 =
    // 0.325. The result is a divisor below, hence the early return at idle when it isn't positive.
    const float radius =
        (Physics::Info::WheelDiameter(mTireInfo, true) * 0.5f + Physics::Info::WheelDiameter(mTireInfo, false) * 0.5f) *
        0.5f;
    const float idle = mEngineInfo.IDLE();
    if (radius <= 0.0f)
        return idle;
    const float redline = mEngineInfo.RED_LINE();
    const float differentialW = std::fabs(speed) / radius;
    const float totalGearRatio = mTranyInfo.FINAL_GEAR() * GearRatio(gear);
    const float minW = idle * kRPMToRad;
    const float maxW = redline * kRPMToRad;
    if (maxW <= 0.0f)
        return idle;
    // Squeezes the geared wheel speed into the band from idle to redline, so a standing car gives
    // idle, not 0, while redline still maps to redline. With idle 1000 and redline 7000, a geared
    // speed of 3500 rpm becomes 1000 + 3500 * 6000 / 7000 = 4000 rpm.
    const float av = minW + differentialW * totalGearRatio * (maxW - minW) / maxW;
    // The inner max keeps the upper bound from falling below idle; std::clamp is undefined when
    // its bounds are reversed.
    return std::clamp(av * kRadToRPM, idle, std::max(idle, redline));
}

GearID EngineRacer::GuessGear(float speed) const
{
    if (speed < 0.0f)
        return G_REVERSE;
    int gear = G_FIRST;
    const int top = GetTopGear();
    // Climbs from first while the guessed rpm lies above the upshift point to the next gear, so
    // the result is the lowest gear that needn't shift up at this speed, or the top gear.
    while (gear < top && GuessRPM(speed, static_cast<GearID>(gear)) >
                             GetShiftPoint(static_cast<GearID>(gear), static_cast<GearID>(gear + 1)))
        ++gear;
    return static_cast<GearID>(gear);
}

void EngineRacer::MatchSpeed(float speed)
{
    // Reset has to come first, so that the gear and speeds set below are the ones that remain.
    Reset();
    mAngularAcceleration = 0.0f;
    mSportShifting = 0.0f;
    mGearShiftTimer = 0.0f;
    mGear = GuessGear(speed);
    mRPM = GuessRPM(speed, static_cast<GearID>(mGear));
    mAngularVelocity = mRPM * kRPMToRad;
    // Engine and transmission start at the same speed, so there is no slip for the clutch to work
    // off after the match.
    mTransmissionVelocity = mAngularVelocity;
    if (mClutch.mState == Clutch::DISENGAGED)
        mClutch = {Clutch::ENGAGED, 0.0f, 0.0f};
}

void EngineRacer::DoShifting(float dT)
{
    // AutoShift runs before the timer is counted down, so a shift begun in this step already loses
    // dT of its shift time here.
    if (mIInput != nullptr && mIInput->IsAutomaticShift())
        AutoShift();
    if (mGearShiftTimer > 0.0f)
        mGearShiftTimer = std::max(mGearShiftTimer - dT, 0.0f);
    // The hold runs down only while a shift is wanted, and faster off the throttle: 1.25 s lasts
    // 1.25 s at fGas 1 but 0.625 s at fGas 0. Without an input it ends at once.
    if (mSportShifting > 0.0f && mShiftPotential != SHIFT_POTENTIAL_NONE)
    {
        if (mIInput != nullptr)
            mSportShifting = std::max(mSportShifting - dT * (2.0f - mIInput->GetControls().fGas), 0.0f);
        else
            mSportShifting = 0.0f;
    }
}

void EngineRacer::AutoShift()
{
    if (mGear == G_REVERSE || IsShiftingGear() || mSportShifting > 0.0f)
        return;
    if (mVehicle != nullptr && mVehicle->IsStaging())
        return;
    if (mGear == G_NEUTRAL)
    {
        // Leaving neutral sets the gear directly, bypassing DoGearChange: no shift time, no clutch
        // release and no player event.
        mGear = G_FIRST;
        return;
    }
    switch (mShiftPotential)
    {
        case SHIFT_POTENTIAL_DOWN:
        {
            // A downshift may skip gears. The transmission rpm is rescaled by the ratio of each
            // lower gear, and the search goes on while that gear would itself ask for a downshift.
            // At 2000 rpm in a 1.0 gear, a 1.5 gear would turn at 3000 rpm. First is the lowest
            // result.
            int next = mGear - 1;
            if (next > G_FIRST)
            {
                const float currentRPM = mTransmissionVelocity * kRadToRPM;
                const float current = GearRatio(mGear);
                auto rpmIn = [&](int gear)
                {
                    const float lower = GearRatio(gear);
                    return lower > 0.0f && current > 1e-6f ? currentRPM * lower / current : 0.0f;
                };
                float rpm = rpmIn(next);
                while (next > G_FIRST && FindShiftPotential(static_cast<GearID>(next), rpm) == SHIFT_POTENTIAL_DOWN)
                {
                    --next;
                    rpm = rpmIn(next);
                }
            }
            DoGearChange(static_cast<GearID>(next), true);
            break;
        }
        case SHIFT_POTENTIAL_UP:
        case SHIFT_POTENTIAL_PERFECT:
        case SHIFT_POTENTIAL_MISS:
        {
            // Spinning wheels hold the gear, but not at the limiter once the car rolls: the gear
            // has nothing more to give there, and wheels spun up to the engine would keep the car
            // in it for good, with no grip left for the line. A car that stands, held by a wall,
            // keeps its gear: shifted up, its wheels would grip, fall below the next gear's
            // downshift point and bring it straight back down, again and again.
            const float limitRPM = UseRevLimiter() ? mEngineInfo.RED_LINE() : mEngineInfo.MAX_RPM();
            const bool atLimiter = mTransmissionVelocity * kRadToRPM >= limitRPM * 0.99f;
            const bool rolling = mVehicle != nullptr && mVehicle->GetAbsoluteSpeed() >= kSpinShiftRollingSpeed;
            const bool spinShift = atLimiter && rolling;
            // One wheel off the ground blocks the upshift even at the limiter. The slip test
            // covers all four wheels, driven or not, and is the only part that spinShift waives.
            for (unsigned int i = 0; i < 4; ++i)
                if (!mSuspension->IsWheelOnGround(i) || (!spinShift && mSuspension->GetWheelSlip(i) >= 4.0f))
                    return;
            // In top gear this asks for a gear that doesn't exist; DoGearChange refuses it and
            // changes nothing.
            DoGearChange(static_cast<GearID>(mGear + 1), true);
            break;
        }
        default:
            break;
    }
}

ShiftPotential EngineRacer::FindShiftPotential(GearID gear, float rpm) const
{
    // Also guards the table lookups below, which index by gear and by gear - 1.
    if (gear <= G_NEUTRAL || gear >= G_MAX)
        return SHIFT_POTENTIAL_NONE;
    const float shiftUp = mShiftUpRPM[gear];
    float shiftDown = mShiftDownRPM[gear];
    if (gear > G_FIRST && GearRatio(gear - 1) > 0.0f)
    {
        const float idle = mEngineInfo.IDLE();
        // Lifting off lowers the downshift point towards idle. With idle 1000 and a point of 3000,
        // it is 2300 at zero throttle, 2650 at half and 3000 at full.
        const float offThrottle = idle + (shiftDown - idle) * 0.65f;
        shiftDown = offThrottle + (shiftDown - offThrottle) * mThrottle;
        // The product is the rpm an upshift from the lower gear lands on. Staying 200 rpm below it
        // stops a fresh upshift from calling for a downshift at once: 6500 rpm with ratios 2.0 to
        // 1.5 lands on 4875, so the point is at most 4675.
        shiftDown = std::min(shiftDown, mShiftUpRPM[gear - 1] * GearRatio(gear) / GearRatio(gear - 1) - 200.0f);
    }
    if (rpm >= shiftUp && gear < GetTopGear())
        return SHIFT_POTENTIAL_UP;
    if (rpm <= shiftDown && gear > G_FIRST)
        return SHIFT_POTENTIAL_DOWN;
    return SHIFT_POTENTIAL_NONE;
}

bool EngineRacer::SportShift(GearID gear)
{
    if (gear == mGear || gear == G_NEUTRAL || gear == G_REVERSE || IsShiftingGear())
        return false;
    // A manual shift against the pending potential is refused, here and in the next test, since it
    // would take the engine further past the shift point it has already crossed.
    if (gear > mGear && mShiftPotential == SHIFT_POTENTIAL_DOWN)
        return false;
    if (gear < mGear && mShiftPotential == SHIFT_POTENTIAL_UP)
        return false;
    if (!DoGearChange(gear, false))
        return false;
    // Set only after the change succeeded; until it runs out AutoShift returns early and can't
    // undo the driver's choice.
    mSportShifting = kSportShiftHold;
    return true;
}

bool EngineRacer::DoGearChange(GearID gear, bool automatic)
{
    if (gear > GetTopGear() || gear < G_REVERSE)
        return false;
    // Saved before OnGearChange overwrites mGear, because the player event reports both gears.
    const GearID previous = static_cast<GearID>(mGear);
    const ShiftStatus status = OnGearChange(gear);
    if (status == SHIFT_STATUS_NONE)
        return false;
    mShiftStatus = status;
    // The old potential was judged for the previous gear and must not trigger another shift in the
    // new one.
    mShiftPotential = SHIFT_POTENTIAL_NONE;
    if (mIOwner != nullptr && mIOwner->IsPlayer())
        new EPlayerShift(HandleWord(mIOwner->GetInstanceHandle()), static_cast<int>(status), automatic,
                         static_cast<int>(previous), static_cast<int>(gear));
    return true;
}

ShiftStatus EngineRacer::OnGearChange(GearID gear)
{
    if (gear >= mNumGears || gear == mGear || gear < 0)
        return SHIFT_STATUS_NONE;
    // Shift time grows with the target gear's ratio, and a downshift takes a quarter of it. A
    // SHIFT_SPEED of 0.2 and a ratio of 3.0 give 0.6 s going up and 0.15 s going down.
    const float time = mTranyInfo.SHIFT_SPEED() * GearRatio(gear);
    mGearShiftTimer = gear > mGear ? time : time * 0.25f;
    mGear = gear;
    // Only a fully engaged clutch is opened; one still engaging carries on from where it is.
    if (mClutch.mState == Clutch::ENGAGED)
        mClutch.mState = Clutch::DISENGAGED;
    return SHIFT_STATUS_NORMAL;
}

// ---- Differential ----

float EngineRacer::GetDifferentialAngularVelocity(bool locked) const
{
    // Each driven axle counts with the mean of its two wheels. Unlocked, the axle with the larger
    // magnitude wins and keeps its sign: 50 and -60 give -60. Locked, the result can't oppose the
    // gear: in a forward gear, -5 on a single driven axle gives 0.
    const bool reverse = mGear == G_REVERSE;
    const float split = mTranyInfo.TORQUE_SPLIT();
    float result = 0.0f;
    if (split > 0.0f)
    {
        const float w = (mSuspension->GetWheelAngularVelocity(0) + mSuspension->GetWheelAngularVelocity(1)) * 0.5f;
        if (!locked)
            result = w;
        else
            result = reverse ? std::min(w, 0.0f) : std::max(w, 0.0f);
    }
    if (split < 1.0f)
    {
        const float w = (mSuspension->GetWheelAngularVelocity(2) + mSuspension->GetWheelAngularVelocity(3)) * 0.5f;
        if (!locked)
        {
            if (std::fabs(w) > std::fabs(result))
                result = w;
        }
        else if (split > 0.0f)
            result = reverse ? std::min(result, w) : std::max(result, w);
        else
            result = reverse ? std::min(w, 0.0f) : std::max(w, 0.0f);
    }
    return result;
}

void EngineRacer::SetDifferentialAngularVelocity(float w)
{
    // Read before the loop, which changes the wheel speeds it depends on. Adding one difference to
    // every driven wheel keeps the gap between axles: for a target of 70, axles at 60 and 50 go to
    // 70 and 60.
    const float diff = w - GetDifferentialAngularVelocity(false);
    const bool lockDiff = mVehicle != nullptr && mVehicle->GetAbsoluteSpeed() * kMPHPerMS < 40.0f;
    const float split = mTranyInfo.TORQUE_SPLIT();
    for (int axle = 0; axle < 2; ++axle)
    {
        const bool driven = axle == 0 ? split > 0.0f : split < 1.0f;
        if (!driven)
            continue;
        const int a = axle * 2;
        const int b = a + 1;
        float w1 = mSuspension->GetWheelAngularVelocity(a);
        float w2 = mSuspension->GetWheelAngularVelocity(b);
        // Below 40 mph, or with both wheels in the air, the axle turns as one. Averaging leaves
        // the axle's mean unchanged, so the difference still fits: 55 and 65 become 60 each before
        // it is added.
        if (lockDiff || (!mSuspension->IsWheelOnGround(static_cast<unsigned int>(a)) &&
                         !mSuspension->IsWheelOnGround(static_cast<unsigned int>(b))))
            w1 = w2 = (w1 + w2) * 0.5f;
        mSuspension->SetWheelAngularVelocity(a, w1 + diff);
        mSuspension->SetWheelAngularVelocity(b, w2 + diff);
    }
}

float EngineRacer::GetDriveWheelSlippage() const
{
    const float split = mTranyInfo.TORQUE_SPLIT();
    float sum = 0.0f;
    int count = 0;
    for (unsigned int i = 0; i < 4; ++i)
    {
        const bool driven = i < 2 ? split > 0.0f : split < 1.0f;
        if (!driven)
            continue;
        sum += mSuspension->GetWheelSlip(i);
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void EngineRacer::LimitFreeWheels(float w)
{
    const float split = mTranyInfo.TORQUE_SPLIT();
    for (int i = 0; i < 4; ++i)
    {
        const bool driven = i < 2 ? split > 0.0f : split < 1.0f;
        // Wheels on the ground are skipped; only driven wheels in the air are held to the limit.
        if (!driven || mSuspension->IsWheelOnGround(static_cast<unsigned int>(i)))
            continue;
        // A wheel turning against the limit is stopped; otherwise its magnitude is capped. A limit
        // of 70 brings 90 down to 70, and a limit of -70 brings -90 to -70.
        const float ww = mSuspension->GetWheelAngularVelocity(i);
        // The branch goes by the limit's sign: a stopped wheel (0 rad/s) stays stopped.
        if (ww * w < 0.0f)
            mSuspension->SetWheelAngularVelocity(i, 0.0f);
        else if (w > 0.0f)
            mSuspension->SetWheelAngularVelocity(i, std::min(ww, w));
        else
            mSuspension->SetWheelAngularVelocity(i, std::max(ww, w));
    }
}

// ---- Speedometer ----

float EngineRacer::CalcSpeedometer(float rpm, GearID gear) const
{
    return Physics::Info::Speedometer(mTranyInfo, mEngineInfo, mTireInfo, rpm, gear, Tunings());
}

float EngineRacer::GetSpeedometer() const
{
    // Reads the transmission speed, not mRPM, so revving the engine with the clutch open doesn't
    // by itself move the needle.
    return CalcSpeedometer(mTransmissionVelocity * kRadToRPM, static_cast<GearID>(mGear));
}

float EngineRacer::GetMaxSpeedometer() const
{
    if (mNumGears <= 0)
        return 0.0f;
    float top = CalcSpeedometer(mEngineInfo.RED_LINE(), GetTopGear());
    const float limiter = mEngineInfo.SPEED_LIMITER(0) * kOneMPH;
    // A limiter of 0 or less means no limit, so the redline speed in top gear stands.
    if (limiter > 0.0f)
        top = std::min(top, limiter);
    return top;
}
