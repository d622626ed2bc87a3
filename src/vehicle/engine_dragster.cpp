/*
 * Extends the base engine step with drag-race rules, mostly through virtual methods that step
 * calls. Outside staging UseRevLimiter lets the engine pass the red line; time spent there builds
 * heat, which cuts GetEngineTorque and at 1 blows the engine. UpdateShiftPotential rates the
 * current rpm and stores a bonus, which OnGearChange turns into a status, an event and a boost.
 * GetEngineTorque then applies that boost while OnTaskSimulate runs its timer down.
 */
#include "vehicle/engine_dragster.h"
#include "events/event_catalogue.h"
#include "gameplay/iplayer.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "vehicle/isuspension.h"

#include <algorithm>
#include <cstdint>

namespace
{
Behavior::Prototype gEngineDragsterPrototype(UCrc32("EngineDragster"), &EngineDragster::Construct);

constexpr float kPerfectShiftTime = 3.0f; // s the perfect-shift boost lasts
constexpr float kHeatRise = 0.45f;        // per s while over-revving
constexpr float kHeatFall = 0.1f;         // per s otherwise

unsigned int HandleWord(HSIMABLE__ *handle)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle));
}
} // namespace

Behavior *EngineDragster::Construct(const BehaviorParams &params)
{
    return new EngineDragster(params);
}

// The Reset called by the base constructor is the base version, because the override is not active
// yet, so the initialiser list must set each member of this class.
EngineDragster::EngineDragster(const BehaviorParams &params)
    : EngineRacer(params), IDragEngine(params.fowner), IDragTransmission(params.fowner), mPotentialBonus(0.0f),
      mPerfectShiftTime(0.0f), mBoost(0.0f), mOverrev(0.0f), mHeat(0.0f),
      mDragSuspension(mOwner->Find<ISuspension>())
{
}

EngineDragster::~EngineDragster() = default;

bool EngineDragster::IsPlayerCar() const
{
    return mIOwner != nullptr && mIOwner->IsPlayer();
}

bool EngineDragster::IsStaging() const
{
    return mVehicle != nullptr && mVehicle->IsStaging();
}

float EngineDragster::GetHeat() const
{
    return std::clamp(mHeat, 0.0f, 1.0f);
}

float EngineDragster::GetShiftBoost() const
{
    // A full bonus gives mBoost 0.75: torque x1.75 at first, x1.375 after 1.5 s. During a gear
    // change the factor is 1 and the timer stands still, so the change uses up no boost time.
    if (mBoost > 0.0f && !IsGearChanging())
        return 1.0f + mBoost * mPerfectShiftTime / kPerfectShiftTime;
    return 1.0f;
}

void EngineDragster::Blow()
{
    const bool wasBlown = IsBlown();
    EngineRacer::Blow();
    if (!wasBlown)
        mHeat = 1.0f;
}

void EngineDragster::Repair()
{
    EngineRacer::Repair();
    // Blow leaves the heat at 1, which would go on cutting torque in the higher gears.
    mHeat = 0.0f;
}

void EngineDragster::Reset()
{
    EngineRacer::Reset();
    mOverrev = 0.0f;
    mPotentialBonus = 0.0f;
    mPerfectShiftTime = 0.0f;
    mBoost = 0.0f;
}

void EngineDragster::OnBehaviorChange(const UCrc32 &mechanic)
{
    EngineRacer::OnBehaviorChange(mechanic);
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mDragSuspension = mOwner->Find<ISuspension>();
}

bool EngineDragster::UseRevLimiter() const
{
    return IsStaging();
}

float EngineDragster::GetEngineTorque(float rpm) const
{
    float torque = EngineRacer::GetEngineTorque(rpm) * GetShiftBoost();
    // Heat 0.3 leaves 62.5 % of the torque, 0.6 or more leaves 25 %. First gear and negative
    // torque are exempt.
    if (mHeat > 0.0f && torque > 0.0f && mGear > G_FIRST)
        torque *= 1.0f - 0.75f * std::clamp(mHeat / 0.6f, 0.0f, 1.0f);
    return torque;
}

void EngineDragster::OnTaskSimulate(float dT)
{
    mPotentialBonus = 0.0f;
    EngineRacer::OnTaskSimulate(dT);
    // Runs before mOverrev is refreshed below, so heat follows the over-rev of the previous step.
    ComputeEngineHeat(dT);
    if (mBoost > 0.0f && !IsGearChanging())
    {
        mPerfectShiftTime -= dT;
        if (mPerfectShiftTime <= 0.0f)
        {
            mBoost = 0.0f;
            mPerfectShiftTime = 0.0f;
        }
    }
    const float redLine = GetRedline();
    const float span = GetMaxRPM() - redLine;
    const float rpm = GetRPM();
    if (rpm <= redLine)
        mOverrev = 0.0f;
    else if (span > 0.0f)
        mOverrev = std::clamp((rpm - redLine) / span, 0.0f, 1.0f);
}

void EngineDragster::ComputeEngineHeat(float t)
{
    if (IsStaging() || mVehicle == nullptr || mVehicle->GetDriverClass() != DRIVER_HUMAN || IsBlown())
        return;
    IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    if ((player != nullptr && player->InGameBreaker()) || (mGear == G_FIRST && mBoost > 0.0f))
        return;
    // From cold, about 2.2 s of over-revving reaches 1; cooling from there takes 10 s. The returns
    // above freeze the heat instead of cooling it.
    if (mOverrev > 0.0f)
        mHeat += kHeatRise * t;
    else
        mHeat = std::max(mHeat - kHeatFall * t, 0.0f);
    if (mHeat >= 1.0f)
    {
        Blow();
        mHeat = 1.0f;
    }
}

float EngineDragster::CalcPotentialShiftBonus(float rpm, GearID gear, GearID nextgear) const
{
    if (!IsPlayerCar() || gear >= nextgear || gear <= G_NEUTRAL || nextgear > GetTopGear())
        return 0.0f;
    const float redline = GetRedline();
    if (rpm >= redline)
        return -1.0f;
    // With a shift point of 7000, a next ratio of 2 and OPTIMAL_SHIFT 200 the window opens at
    // 6600. With the red line at 7600, 7100 rpm is halfway and earns 0.75.
    const float perfect = mShiftUpRPM[gear] - GearRatio(nextgear) * mTranyInfo.OPTIMAL_SHIFT();
    if (rpm < perfect)
        return 0.0f;
    const float span = redline - perfect;
    const float x = span > 1e-6f ? std::clamp((rpm - perfect) / span, 0.0f, 1.0f) : 0.0f;
    return 1.0f - 0.5f * x;
}

ShiftPotential EngineDragster::UpdateShiftPotential(GearID gear, float rpm)
{
    if (!IsPlayerCar())
        return EngineRacer::UpdateShiftPotential(gear, rpm);
    // The base step passes the transmission's speed; a player's shift is rated on the engine's rpm
    // instead.
    rpm = GetRPM();
    const ShiftPotential racer = EngineRacer::UpdateShiftPotential(gear, rpm);
    if (racer == SHIFT_POTENTIAL_DOWN)
        return racer;
    if (IsStaging())
        return SHIFT_POTENTIAL_NONE;
    bool traction = true;
    if (gear == G_FIRST)
    {
        traction = mDragSuspension != nullptr && mDragSuspension->GetNumWheels() == 4;
        for (unsigned int i = 0; traction && i < 4; ++i)
            traction = mDragSuspension->IsWheelOnGround(i) && mDragSuspension->GetWheelSlip(i) < 4.0f;
    }
    if (gear >= GetTopGear() || gear <= G_NEUTRAL || !traction)
        return SHIFT_POTENTIAL_NONE;
    const GearID next = static_cast<GearID>(gear + 1);
    mPotentialBonus = CalcPotentialShiftBonus(rpm, gear, next);
    if (mPotentialBonus > 0.0f)
        return SHIFT_POTENTIAL_PERFECT;
    if (mPotentialBonus < 0.0f)
        return SHIFT_POTENTIAL_MISS;
    // In the same example GOOD covers the band above 6400 and below 6600, where the perfect window
    // starts.
    const float good = mShiftUpRPM[gear] - GearRatio(next) * mTranyInfo.OPTIMAL_SHIFT() * 1.5f;
    return rpm > good ? SHIFT_POTENTIAL_GOOD : SHIFT_POTENTIAL_NONE;
}

ShiftStatus EngineDragster::OnGearChange(GearID gear)
{
    if (gear == G_REVERSE)
        return SHIFT_STATUS_NONE;
    if (IsStaging())
        return gear == G_NEUTRAL || gear == G_FIRST ? EngineRacer::OnGearChange(gear) : SHIFT_STATUS_NONE;
    if (!IsPlayerCar())
        return EngineRacer::OnGearChange(gear);
    // Gear and rating are saved first because the base call changes the gear. The old boost ends
    // here even if the base then refuses the change.
    const int oldGear = mGear;
    const ShiftPotential potential = mShiftPotential;
    mBoost = 0.0f;
    mPerfectShiftTime = 0.0f;
    const ShiftStatus status = EngineRacer::OnGearChange(gear);
    if (status == SHIFT_STATUS_NONE || !(gear > oldGear && oldGear > G_NEUTRAL))
        return status;
    const unsigned int handle = HandleWord(mIOwner->GetInstanceHandle());
    switch (potential)
    {
    case SHIFT_POTENTIAL_PERFECT:
        mPerfectShiftTime = kPerfectShiftTime;
        mBoost = mPotentialBonus * 0.75f;
        new EPerfectShift(handle, mPotentialBonus);
        return SHIFT_STATUS_PERFECT;
    case SHIFT_POTENTIAL_MISS:
        new EMissShift(handle, mPotentialBonus);
        return SHIFT_STATUS_MISSED;
    case SHIFT_POTENTIAL_GOOD:
        return SHIFT_STATUS_GOOD;
    default:
        return status;
    }
}
