// EngineRacer's nitrous bottle, forced induction and engine damage. Speeds in mph where named,
// times in s, pressures in PSI. Main thread only: the step calls DoNos and DoInduction, gameplay
// calls ChargeNOS, Blow, Sabotage and Repair between steps.
#include "ai/icheater.h"
#include "events/event_catalogue.h"
#include "gameplay/iplayer.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/engine_racer.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr float kMPHPerMS = 2.23699f;
constexpr float kRadToRPM = 9.54929638f;
constexpr float kNOSStartMPH = 10.0f; // nitrous starts at or above
constexpr float kNOSStopMPH = 5.0f;   // and stops below
constexpr float kPSIRate = 20.0f;     // PSI/s the gauge follows its target

// Moves value towards target by at most step, never passing it.
float Approach(float value, float target, float step)
{
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}
} // namespace

bool EngineRacer::HasNOS() const
{
    return mNOSInfo.NOS_CAPACITY() > 0.0f && mNOSInfo.TORQUE_BOOST() > 0.0f;
}

void EngineRacer::ChargeNOS(float amount)
{
    if (HasNOS())
        mNOSCapacity = std::clamp(mNOSCapacity + amount, 0.0f, 1.0f);
}

float EngineRacer::NOSRechargeRate(float speedMPH) const
{
    IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    const float minSpeed = mNOSInfo.RECHARGE_MIN_SPEED();
    if ((player != nullptr && !player->CanRechargeNOS()) || speedMPH < minSpeed || mGear <= G_NEUTRAL)
        return 0.0f;
    const float range = mNOSInfo.RECHARGE_MAX_SPEED() - minSpeed;
    const float t = range > 1e-6f ? std::clamp((speedMPH - minSpeed) / range, 0.0f, 1.0f) : 0.0f;
    return mNOSInfo.RECHARGE_MIN() + (mNOSInfo.RECHARGE_MAX() - mNOSInfo.RECHARGE_MIN()) * t;
}

float EngineRacer::DoNos(const Physics::Tunings *tunings, float dT, bool engaged)
{
    if (!HasNOS())
        return 1.0f;
    const float speedMPH = (mVehicle != nullptr ? mVehicle->GetAbsoluteSpeed() : 0.0f) * kMPHPerMS;
    const float rechargeRate = NOSRechargeRate(speedMPH);

    if (mGear <= G_NEUTRAL || mThrottle <= 0.0f || mBlown || (speedMPH < kNOSStartMPH && mNOSEngaged <= 0.0f) ||
        speedMPH < kNOSStopMPH)
        engaged = false;

    const float fullBottle = Physics::Info::NosCapacity(mNOSInfo, tunings);
    if (fullBottle <= 0.0f)
    {
        mNOSEngaged = 0.0f;
        mNOSCapacity = 0.0f;
        return 1.0f;
    }

    if (engaged && mNOSCapacity > 0.0f)
    {
        const bool remote = mVehicle != nullptr && mVehicle->GetDriverClass() == DRIVER_REMOTE;
        float discharge = Tweak_InfiniteNOS || remote ? 0.0f : dT / fullBottle;
        if (mCheater != nullptr)
            discharge *= 1.0f - 0.5f * mCheater->GetCatchupCheat();
        mNOSCapacity = std::max(mNOSCapacity - discharge, 0.0f);
        mNOSEngaged = 1.0f;
        return Physics::Info::NosBoost(mNOSInfo, tunings);
    }

    const float disengageTime = mNOSInfo.NOS_DISENGAGE();
    if (mNOSEngaged > 0.0f && disengageTime > 0.0f)
    {
        mNOSEngaged = std::max(mNOSEngaged - dT / disengageTime, 0.0f);
        return 1.0f;
    }
    // No refill while the nitrous is asked for: a held button on an empty bottle would otherwise
    // take back each refilled sliver the next step, a blip of boost and hiss every other step.
    if (!engaged && mNOSCapacity < 1.0f && rechargeRate > 0.0f)
    {
        float recharge = dT / rechargeRate;
        if (mCheater != nullptr)
            recharge *= 1.0f + mCheater->GetCatchupCheat();
        mNOSCapacity = std::min(mNOSCapacity + recharge, 1.0f);
    }
    mNOSEngaged = 0.0f;
    return 1.0f;
}

void EngineRacer::DoInduction(const Physics::Tunings *tunings, float dT)
{
    const Physics::Info::eInductionType type = Physics::Info::InductionType(mInductionInfo);
    if (type == Physics::Info::INDUCTION_NONE)
    {
        mPSI = 0.0f;
        mSpool = 0.0f;
        mInductionBoost = 0.0f;
        return;
    }
    const float rpm = mAngularVelocity * kRadToRPM;
    float desired = std::clamp(mThrottle / 0.5f, 0.0f, 1.0f);
    if (IsGearChanging() ||
        (type == Physics::Info::INDUCTION_TURBO_CHARGER && rpm < Physics::Info::InductionRPM(mEngineInfo, mInductionInfo, tunings)))
        desired = 0.0f;

    const float spoolTime = desired < mSpool ? mInductionInfo.SPOOL_TIME_DOWN() : mInductionInfo.SPOOL_TIME_UP();
    if (spoolTime <= 1e-6f)
        mSpool = desired;
    else
        mSpool = Approach(mSpool, desired, dT / spoolTime);
    mSpool = std::clamp(mSpool, 0.0f, 1.0f);

    float targetPSI = 0.0f;
    mInductionBoost =
        Physics::Info::InductionBoost(mEngineInfo, mInductionInfo, rpm, mSpool, tunings, &targetPSI);
    mPSI = Approach(mPSI, targetPSI, kPSIRate * dT);
}

void EngineRacer::Blow()
{
    if (mBlown)
        return;
    mBlown = true;
    mSabotage = 0.0f;
    HSIMABLE__ *handle = mIOwner != nullptr ? mIOwner->GetInstanceHandle() : nullptr;
    new EEngineBlown(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle)));
}

void EngineRacer::Sabotage(float time)
{
    if (mSabotage > 0.0f || time <= 1e-6f || mBlown)
        return;
    mSabotage = Sim::GetTime() + time;
}

void EngineRacer::Repair()
{
    mBlown = false;
    mSabotage = 0.0f;
}
