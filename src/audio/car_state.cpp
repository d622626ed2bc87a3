/*
 * Fills the audio's copy of a vehicle: the constructor reads the engine limits and picks an engine
 * description, then each frame either OnServiced copies in the published values or OnServiceFailed
 * brings the car to a standstill. Cars and helicopters share UpdateMotion, which derives
 * acceleration and speed from successive velocities. Building a player's car sets the static
 * PlayerUpgrade, which AI racers read when they are built, so a racer follows the player only if
 * the player's car came first.
 */
#include "audio/car_state.h"

#include "attrib/attrib_classes.h"
#include "base/bmath.h"
#include "vehicle/performance_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Steering radians in 16-bit angle units (65536 a turn).
constexpr float kRadiansToAngle = 10430.378f;
constexpr float kMetresPerSecondToMPH = 2.23699f;
// The upgrade levels the audio's engine descriptions span.
constexpr int kMaxUpgradeLevels = 4;

// The upgrade levels a car lacks of the full four.
int MissingLevels(int upgrades)
{
    // A car with 3 levels lacks 1, one with 6 lacks 0, and a negative count is held at 4.
    return std::clamp(kMaxUpgradeLevels - upgrades, 0, kMaxUpgradeLevels);
}

// Traffic, tractors and trailers bring no engine banks of their own to wait for.
bool LoadedAtOnce(Sound::Context context)
{
    return context == Sound::CONTEXT_TRAFFIC || context == Sound::CONTEXT_TRACTOR || context == Sound::CONTEXT_TRAILER;
}
} // namespace

// ---- wheels, engine, driveline ----

void Sound::Wheel::Update(const SoundConn::Pkt_Car_Service &packet, unsigned int slot)
{
    mWheelOnGround = packet.mWheelOnGround[slot] != 0 ? 1 : 0;
    mWheelSlip = packet.mWheelSlip[slot];
    mPercentFsFkTransfer = 1.0f - packet.mTractionPct[slot];
    // The old surface must be saved before the packet overwrites it; in the other order both would
    // be equal and a change of surface would never show. The blow-out state below follows the same
    // rule.
    mPrevTerrainType = mTerrainType;
    mTerrainType = packet.mWheelTerrain[slot];
    mLoad = packet.mWheelLoad[slot];
    mPrevBlownState = mBlownState;
    mBlownState = packet.mBlownTires[slot];
    mWheelForceZ = packet.mWheelZforce[slot];
}

void Sound::Engine::Update(const SoundConn::Pkt_Car_Service &packet)
{
    mRPMPct = packet.mRPMPercent;
    mNOSFlag = packet.mNOSFlag ? 1 : 0;
    mNOS = packet.mNOSCapacity;
    mThrottle = packet.mThrottlePercent;
    mBlownFlag = packet.mEngineBlown;
}

void Driveline::Update(int gear)
{
    // Call this once per frame: a second call with the same gear would lower the flag again. A car
    // whose first reported gear is neutral raises no shift, as that is the starting value.
    if (gear != mGear)
    {
        mGear = gear;
        mGearShiftFlag = 1;
    }
    else
        mGearShiftFlag = 0;
}

float Sound::ExactLength(const bVector3 &v)
{
    const float square = bDot(&v, &v);
    // The cut-off corresponds to a length of about 0.000007. A NaN square fails the comparison too
    // and gives 0.
    return square > 5e-11f ? std::sqrt(square) : 0.0f;
}

void Sound::UpdateMotion(bVector3 &vel0, bVector3 &vel1, bVector3 &accel, float &fwSpeed, const bVector3 &published,
                         float dt)
{
    // Going from 10 to 12 m/s along one axis in 0.5 s gives 4 m/s/s. With dt at 0 the velocities
    // still move on and only the acceleration stays. The speed is a length, so reversing counts as
    // positive too.
    vel1 = vel0;
    vel0 = published;
    if (dt > 0.0f)
        accel = (vel0 - vel1) * (1.0f / dt);
    fwSpeed = bLength(&vel0);
}

// ---- the car ----

int JVX_CarState::PlayerUpgrade = 0;

JVX_CarState::JVX_CarState(const Attrib::Collection *vehicle, Sound::Context context, unsigned int worldID,
                           HSIMABLE__ *handle)
    : Listable(this), mAttributes(Attrib::Gen::pvehicle(vehicle)), mContext(context),
      mAssetsLoaded(LoadedAtOnce(context)), mWorldID(worldID), mHandle(handle)
{
    const Attrib::Gen::pvehicle car(mAttributes);
    const Attrib::Gen::engine engine(car.engine(0));
    float peakRPM = 0.0f;
    mMaxTorque = Physics::Info::MaxTorque(engine, peakRPM);
    mMaxRPM = engine.MAX_RPM();
    mMinRPM = engine.IDLE();
    mRedline = engine.RED_LINE();
    // The step has to be set before the engine is generated below. A car with 3 levels and 2
    // installed gives 1 + 2 = 3; the outer clamp holds sums such as 3 + 4 at 4.
    if (context == Sound::CONTEXT_PLAYER)
        PlayerUpgrade =
            std::clamp(MissingLevels(car.engine_upgrades()) + std::clamp(car.engine_current(), 0, kMaxUpgradeLevels), 0,
                       kMaxUpgradeLevels);
    mEngineInfo = Attrib::Gen::engineaudio(GenerateUpgradedEngine(mAttributes, context, PlayerUpgrade));
}

int JVX_CarState::UpgradeIntervals(int level, int upgrades, int count)
{
    const int missing = MissingLevels(upgrades);
    const int installed = std::clamp(level, 0, kMaxUpgradeLevels);
    int index = 0;
    // With all four levels, installed 0 gives entry 0, 1 or 2 give entry 1, and 3 or 4 give entry
    // 2. A car with 2 levels lacks 2, so its first installed level already reaches entry 1. Cars
    // lacking 3 or more stay at entry 0.
    if (missing == 0)
        index = installed > 2 ? 2 : (installed > 0 ? 1 : 0);
    else if (missing <= 2)
        index = missing + installed >= 3 ? 1 : 0;
    // A short array plays its last entry: index 2 of 2 entries becomes 1. For a count of 0 the
    // inner minimum is -1, and the outer maximum brings it back to 0.
    return std::max(0, std::min(index, count - 1));
}

const Attrib::Collection *JVX_CarState::GenerateUpgradedEngine(const Attrib::Instance &vehicle, Sound::Context context,
                                                               int playerUpgrade)
{
    const Attrib::Gen::pvehicle car(vehicle);
    int level = car.engine_current();
    // AI racers sound as upgraded as the player.
    if (context == Sound::CONTEXT_AIRACER)
        level = std::max(0, playerUpgrade - MissingLevels(car.engine_upgrades()));
    const int index = UpgradeIntervals(level, car.engine_upgrades(), static_cast<int>(car.Num_engineaudio()));
    const Attrib::RefSpec &entry = car.engineaudio(static_cast<unsigned int>(index));
    return Attrib::FindCollectionWithDefault(Attrib::Gen::engineaudio::ClassKey(), entry.GetCollectionKey());
}

void JVX_CarState::OnServiced(const SoundConn::Pkt_Car_Service &packet, const bVector3 &velocity, float dt)
{
    // The matrix is not touched here, unlike in the helicopter's version. As an example of the
    // steering conversion, -0.5 rad becomes -5215 and is stored as 60321.
    mSimUpdating = true;
    Sound::UpdateMotion(mVel0, mVel1, mAccel, mFWSpeed, velocity, dt);
    mEngine.Update(packet);
    mBrake = packet.mBrakePercent;
    mEBrake = packet.mEBrakePercent;
    // Through a signed integer: a left turn keeps the low 16 bits of its negative angle.
    mSteering = static_cast<unsigned short>(static_cast<int32_t>(packet.mSteering * kRadiansToAngle));
    mSirenState = packet.mSirenState;
    mHotPursuit = packet.mHotPursuit;
    mOversteer = packet.mOversteer;
    mUndersteer = packet.mUndersteer;
    mSlipAngle = -packet.mSlipAngle;
    mHealth = packet.mHealth;
    mTrailerID = packet.mTrailer;
    mTimeSinceSeen = packet.mTimeSinceSeen;
    mDesiredSpeed = packet.mDesiredSpeed;
    mControlSource = packet.mControlSource;
    for (unsigned int slot = 0; slot < SoundConn::kNumWheelSlots; ++slot)
        mWheel[slot].Update(packet, slot);
    mDriveline.Update(packet.mGear);
}

void JVX_CarState::OnServiceFailed()
{
    mSimUpdating = false;
    // Clearing both velocities makes the next answered frame measure its acceleration from a
    // standstill. Brakes, steering and gear keep their last values, so the next answer raises the
    // shift flag only if the gear differs from the one held.
    mAccel = mVel1 = mVel0 = bVector3(0.0f, 0.0f, 0.0f);
    mFWSpeed = 0.0f;
    for (Sound::Wheel &wheel : mWheel)
        wheel.Reset();
    mEngine.Reset();
}

float JVX_CarState::GetVelocityMagnitudeMPH() const
{
    // 10 m/s gives about 22.4 mph, whichever way the car moves.
    return bLength(&mVel0) * kMetresPerSecondToMPH;
}

// ---- the helicopter ----

JVX_HeliState::JVX_HeliState(const Attrib::Collection *vehicle, unsigned int worldID)
    : Listable(this), mAttributes(Attrib::Gen::pvehicle(vehicle)), mWorldID(worldID)
{
}

void JVX_HeliState::OnServiced(const bMatrix4 &matrix, const bVector3 &velocity, float dt)
{
    mSimUpdating = true;
    mMatrix = matrix;
    // The speed covers all three axes: 3 m/s forward with 4 m/s of climb gives 5.
    Sound::UpdateMotion(mVel0, mVel1, mAccel, mFWSpeed, velocity, dt);
}
