/*
 * Simulates a four-wheel suspension with simplified tyres. Each step turns the wheels' contact
 * with the road into spring compression, the compression into load and the load into tyre forces,
 * then hands the summed force and torque to the rigid body. Drive torque, boosts and brakes are
 * put on the tyres before the wheel loop uses them. Compressions and the count of wheels on the
 * ground carry over to the next step, where damping, anti-roll, drive and landing depend on them.
 * A collision callback leaves a wall value that the next steering pass reads.
 */
#include "vehicle/suspension_simple.h"

#include "ai/icheater.h"
#include "base/fastmem.h"
#include "base/umath.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"
#include "vehicle/iinput.h"
#include "vehicle/itransmission.h"
#include "vehicle/performance_info.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/suspension_units.h"

#include <cmath>

namespace
{
using namespace SuspensionUnits;

constexpr float kMaxSleepTime = 3.0f;                // s asleep before whole steps are skipped
constexpr float kDriftAssistAngle = 35.0f / 360.0f;  // turns of slip for the full drift assist
constexpr float kFullGripSlipAngle = 12.0f / 360.0f; // turns at which the lateral grip is full
constexpr float kWallSteerSpeed = 7.5f;              // m/s, closing speed below which a wall steers
constexpr float kWallSteerNormalY = 0.1f;            // |normal y| below which a contact is a wall

// Ties the name to Construct, so the behaviour can be created from its hashed name.
Behavior::Prototype gSuspensionSimplePrototype(UCrc32("SuspensionSimple"), &SuspensionSimple::Construct);

UMath::Vector3 ToWorld(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    UMath::Vector3 out;
    VU0_MATRIX3x4_vect3mult(v, m, out);
    return out;
}

// The per-axle spring, damper and geometry constants of a step, in SI units.
struct AxleConstants
{
    // Index 0 is the front axle, 1 the rear; wheel i belongs to axle i / 2.
    float spring[2], progression[2], bump[2], rebound[2], valve[2], digression[2], travel[2], rideHeight[2];
    float antiRoll[4]; // per wheel, from the previous step's compressions

    // Has to be built before the wheel loop, because that loop overwrites the compressions read
    // here; otherwise the second wheel of an axle would be compared with a newer value of the
    // first.
    AxleConstants(const Attrib::Gen::chassis &c, const SuspensionSimple &s)
    {
        for (unsigned int a = 0; a < 2; ++a)
        {
            spring[a] = AxleOf(c.SPRING_STIFFNESS(), a) * kLbPerInToNPerM;
            progression[a] = AxleOf(c.SPRING_PROGRESSION(), a);
            bump[a] = AxleOf(c.SHOCK_STIFFNESS(), a) * kLbPerInToNPerM;
            rebound[a] = AxleOf(c.SHOCK_EXT_STIFFNESS(), a) * kLbPerInToNPerM;
            valve[a] = AxleOf(c.SHOCK_VALVING(), a) * kInchToMetre;
            // Stored as the exponent itself: a digression of 0 gives 1, which makes Digressed
            // return the speed unchanged.
            digression[a] = 1.0f - AxleOf(c.SHOCK_DIGRESSION(), a);
            travel[a] = AxleOf(c.TRAVEL(), a) * kInchToMetre;
            rideHeight[a] = AxleOf(c.RIDE_HEIGHT(), a) * kInchToMetre;
            // The bar loads the more compressed wheel and unloads the other by the same amount.
            // With 0.06 and 0.04 m and a bar of 20000 N/m that is +400 N and -400 N.
            const float roll = (s.GetCompression(2 * a) - s.GetCompression(2 * a + 1)) *
                               AxleOf(c.SWAYBAR_STIFFNESS(), a) * kLbPerInToNPerM;
            antiRoll[2 * a] = roll;
            antiRoll[2 * a + 1] = -roll;
        }
    }

    // Damper speed past the valve knee grows with the reduced exponent.
    float Digressed(unsigned int a, float w) const
    {
        if (!(valve[a] > 0.000001f && digression[a] < 1.0f && std::fabs(w) > valve[a]))
            return w;
        // With a knee of 0.1 and an exponent of 0.5, a speed of 0.4 becomes 0.1 × √4 = 0.2. At the
        // knee both branches give the same value, so the damper force has no step there. The power
        // is taken of the magnitude and the sign put back after.
        const float d = valve[a] * std::pow(std::fabs(w) / valve[a], digression[a]);
        return w < 0.0f ? -d : d;
    }
};
} // namespace

// ---- Tyre ----

void *SuspensionSimple::Tire::operator new(std::size_t size)
{
    // Pairs with the operator below, which returns the block to the same pool with its size.
    return gFastMem.Alloc(static_cast<unsigned>(size), "SuspensionSimple::Tire");
}

void SuspensionSimple::Tire::operator delete(void *tire, std::size_t size)
{
    gFastMem.Free(tire, static_cast<unsigned>(size), "SuspensionSimple::Tire");
}

// The radius is held at 0.1 or more because it is a divisor in the spin and force formulas. The
// attribute records are only pointed to and have to outlive the tyre.
SuspensionSimple::Tire::Tire(float radius, int index, const Attrib::Gen::tires *specs,
                             const Attrib::Gen::brakes *brakes)
    : Wheel(0), mRadius(radius < 0.1f ? 0.1f : radius), mWheelIndex(index), mAxleIndex(index / 2), mSpecs(specs),
      mBrakes(brakes), mBrake(0.0f), mEBrake(0.0f), mAV(0.0f), mLoad(0.0f), mLateralForce(0.0f), mLongitudeForce(0.0f),
      mAppliedTorque(0.0f), mTractionBoost(1.0f), mGripBoost(1.0f), mMaxSlip(0.5f), mSlip(0.0f), mLateralSpeed(0.0f),
      mRoadSpeed(0.0f), mSlipAngle(0.0f), mTraction(0.0f), mBrakeLocked(false), mAllowSlip(false), mLastTorque(0.0f),
      mAngularAcc(0.0f)
{
}

// Must run before torque is applied, since torque adds up over the step. It also withdraws the
// permission to slip, so only wheels that DoDriveForces drives in this step get it back.
void SuspensionSimple::Tire::BeginFrame(float maxSlip, float gripBoost, float tractionBoost)
{
    mMaxSlip = maxSlip;
    mGripBoost = gripBoost;
    mTractionBoost = tractionBoost;
    mAppliedTorque = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
    mAllowSlip = false;
    SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
}

void SuspensionSimple::Tire::Clear()
{
    Wheel::Reset();
    // With no load, the next loaded update treats the wheel as touching down and sets its spin
    // from the road speed.
    mLoad = 0.0f;
    mBrake = 0.0f;
    mEBrake = 0.0f;
    mAV = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
    mAppliedTorque = 0.0f;
    mSlip = 0.0f;
    mLateralSpeed = 0.0f;
    mRoadSpeed = 0.0f;
    mLastTorque = 0.0f;
    mAngularAcc = 0.0f;
    mTractionBoost = 1.0f;
    mTraction = 1.0f;
    mBrakeLocked = false;
    mAllowSlip = false;
    mMaxSlip = 0.5f;
}

void SuspensionSimple::Tire::MatchSpeed(float speed)
{
    // Stored as the previous road speed as well, so the next step sees no false road acceleration.
    mRoadSpeed = speed;
    mAV = speed / mRadius;
    mTraction = 1.0f;
    mBrake = 0.0f;
    mEBrake = 0.0f;
    mSlip = 0.0f;
    mAngularAcc = 0.0f;
    mLastTorque = 0.0f;
    mBrakeLocked = false;
}

// Used while the car sleeps. The load stays, so waking up is not mistaken for a touchdown.
void SuspensionSimple::Tire::Stop()
{
    mSlipAngle = 0.0f;
    mAV = 0.0f;
    mSlip = 0.0f;
    mRoadSpeed = 0.0f;
}

// In the air only the hand brake acts, by locking the rear wheels; the foot brake is applied in
// UpdateLoaded alone. A free wheel keeps its spin unless torque was applied in this step.
void SuspensionSimple::Tire::UpdateFree(float dT)
{
    mTraction = 0.0f;
    mLoad = 0.0f;
    mSlip = 0.0f;
    mSlipAngle = 0.0f;
    mBrakeLocked = mEBrake > 0.0f && mAxleIndex == 1;
    if (mBrakeLocked)
        mAV = 0.0f;
    else
        mAV += mAppliedTorque / SuspensionRacer::Tire::WheelMomentOfInertia * dT;
    mAngularAcc = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
    mLastTorque = 0.0f;
}

// Reads the load and road speed of the current step, so UpdateLoaded stores both before calling
// it.
void SuspensionSimple::Tire::ApplyBrakes()
{
    const float brakes = mBrake + mEBrake;
    if (!(brakes > 0.0f))
        return;
    if (std::fabs(mRoadSpeed) < 1.0f)
    {
        // Creeping: a torque in proportion to the speed stops the wheel without overshoot.
        mAppliedTorque -= brakes * mLoad * mRoadSpeed / mRadius;
        return;
    }
    // The front and rear foot brake values differ by axle, the hand brake has one value. The
    // torque is then turned against the spin.
    const float torque = kSimpleBrakeTorqueScale * (mBrake * Axle(mBrakes->BRAKES()) + mEBrake * mBrakes->EBRAKE());
    mAppliedTorque += mAV > 0.0f ? -torque : torque;
}

// Returns the lateral force so that the caller can cap it; the longitudinal force stays in the
// tyre. k scales the cornering term. The order inside matters: forces first, then the friction
// limit, then the surface, and the spin last from the final longitudinal force.
float SuspensionSimple::Tire::UpdateLoaded(float lateralSpeed, float roadSpeed, float vehicleSpeed, float load,
                                           float dT, float k)
{
    if (mLoad <= 0.0f && !mBrakeLocked)
        mAV = roadSpeed / mRadius; // touching down rolling with the road
    // Uses the road speed of the previous step, just as the touchdown test uses the previous load,
    // so both come before the new values are stored.
    const float roadAcc = (roadSpeed - mRoadSpeed) / dT;
    mRoadSpeed = roadSpeed;
    mLateralSpeed = lateralSpeed;
    mLoad = load > 0.0f ? load : 0.0f;
    mTraction = 1.0f;
    mBrakeLocked = mEBrake > 0.0f && mAxleIndex == 1;
    ApplyBrakes();

    // In turns. The magnitude of the road speed keeps the angle within a quarter turn either way,
    // also in reverse.
    mSlipAngle = VU0_Atan2(lateralSpeed, std::fabs(roadSpeed));
    // A wheel that is neither locked nor allowed to slip is taken to roll exactly with the road.
    mSlip = mBrakeLocked || mAllowSlip ? mAV * mRadius - roadSpeed : 0.0f;
    float f = 1.0f;
    if (mAllowSlip && std::fabs(mSlip) > mMaxSlip)
    {
        // f is the share of the slip that is tolerated: a slip of 2 with a maximum of 0.5 gives
        // 0.25, and the traction falls with it.
        f = mMaxSlip / std::fabs(mSlip);
        mTraction *= f;
    }

    const float grip = Axle(mSpecs->GRIP_SCALE());
    // The force rises in proportion to the angle up to twelve degrees and stays flat beyond: six
    // degrees give half of it.
    const float lateral = mGripBoost * Clamp(std::fabs(mSlipAngle) / kFullGripSlipAngle, 0.0f, 1.0f) * mLoad * 1.54f *
                          grip * mTractionBoost;
    mLateralForce = mSlipAngle > 0.0f ? -lateral : lateral;
    // Has to follow the lateral force, because a locked, sliding tyre replaces that value inside
    // this call.
    mLongitudeForce = LongitudinalForce(vehicleSpeed, f);
    if (mAllowSlip && f >= 1.0f && !mBrakeLocked)
        mLongitudeForce += (mAngularAcc * mRadius - roadAcc) * 10.0f / mRadius;
    // May lower f further, and UpdateSpin below works with the lowered value.
    LimitFriction(f);

    if (std::fabs(roadSpeed) > 1.0f)
    {
        // Never positive: the cornering drag always pulls the tyre forward. A record without grip
        // scale has no cornering term rather than a division by zero.
        if (grip != 0.0f)
        {
            float turns = mSlipAngle;
            float sinA, cosA;
            rsincos(&turns, &sinA, &cosA);
            mLongitudeForce -= sinA * mLateralForce * k / grip;
        }
    }
    else
        mLateralForce *= std::fabs(lateralSpeed) < 1.0f ? std::fabs(lateralSpeed) : 1.0f;

    // The surface scales the rear tyres while neither brake is on. Coming after the friction
    // limit, it changes neither the traction nor f.
    if (mAxleIndex == 1 && !(mBrake + mEBrake > 0.0f))
    {
        mLongitudeForce *= GetSurface().DRIVE_GRIP();
        mLateralForce *= GetSurface().LATERAL_GRIP();
    }
    UpdateSpin(roadAcc, f, dT);
    return mLateralForce;
}

// Picks one of three forces: sliding friction for a locked wheel, slip friction for a wheel beyond
// its tolerated slip, and otherwise the applied torque divided by the radius.
float SuspensionSimple::Tire::LongitudinalForce(float vehicleSpeed, float f)
{
    const float dynamic = Axle(mSpecs->DYNAMIC_GRIP());
    const float s = std::sqrt(mSlip * mSlip + mLateralSpeed * mLateralSpeed);
    // With slip -3, lateral speed 4 and load × boost × grip of 5000, s is 5 and the forces are
    // -2000 along and -6000 across, where plain friction would give -3000 and -4000.
    if (mBrakeLocked && s > 1.0f)
    {
        // Sliding: the force lies along the slide, weaker along the tyre, stronger across it.
        mLateralForce = -mLateralSpeed * mLoad * mTractionBoost * dynamic * 1.5f / s;
        return mSlip * mLoad * mTractionBoost * dynamic / (s * 1.5f);
    }
    const float torqueForce = mAppliedTorque / mRadius;
    if (f < 1.0f)
    {
        // Wheelspin has 0.85 of the grip up to 30 mph, rising to all of it at 50.
        const float g = 0.85f + 0.15f * Clamp((vehicleSpeed - 30.0f * kOneMPH) / (20.0f * kOneMPH), 0.0f, 1.0f);
        const float force = mLoad * dynamic * mTractionBoost * g * mSlip / s;
        // When friction and torque point the same way, the tyre passes on no more than the torque
        // supplies.
        if (force * torqueForce > 0.0f && std::fabs(torqueForce) < std::fabs(force))
            return torqueForce;
        return force;
    }
    return torqueForce;
}

// Scales both forces back onto the friction limit without turning them. With a limit of 6000 and
// forces of 6000 and 8000, r is 0.6: the forces become 3600 and 4800, the traction is multiplied
// by 0.6 and f by 0.36.
void SuspensionSimple::Tire::LimitFriction(float &f)
{
    // Deliberate: the AI's brake assist, up to 3.5 times the grip at full brake (about 5 g on dry
    // tarmac); the AI's corner braking and its giving way are tuned on it.
    const float m = mLoad * Axle(mSpecs->STATIC_GRIP()) * mTractionBoost * (1.0f + 2.5f * mBrake);
    const float total2 = mLateralForce * mLateralForce + mLongitudeForce * mLongitudeForce;
    if (!(total2 > m * m && total2 > 0.000001f))
        return;
    const float r = m / std::sqrt(total2);
    mLateralForce *= r;
    mLongitudeForce *= r;
    mTraction *= r;
    f *= r * r;
}

// A locked wheel stands still, a slipping one is integrated from its torque, and the rest take
// their spin straight from the road speed.
void SuspensionSimple::Tire::UpdateSpin(float roadAcc, float f, float dT)
{
    if (mBrakeLocked)
    {
        mAV = 0.0f;
        mAngularAcc = 0.0f;
        return;
    }
    if (mAllowSlip && f < 1.0f)
    {
        // The average with the last value smooths the net torque from step to step.
        mLastTorque = 0.5f * (mAppliedTorque - mLongitudeForce * mRadius + mLastTorque);
        // The last term draws the rim towards the road speed. With f 0.25, slip 2, radius 0.4 and
        // a step of 0.02 it is 62.5, which over the step takes 0.5 off the rim speed, f times the
        // slip, before the blend below.
        const float a0 =
            (mLastTorque - GetSurface().ROLLING_RESISTANCE() * 1.5f * mAV) * 0.1f - f * mSlip / (mRadius * dT);
        // Blends towards the road's own acceleration: the nearer f is to 1, the closer the wheel
        // follows the road.
        mAngularAcc = a0 + (roadAcc / mRadius - a0) * f;
        mAV += mAngularAcc * dT;
        return;
    }
    mAV = mRoadSpeed / mRadius;
}

// ---- Life cycle ----

Behavior *SuspensionSimple::Construct(const BehaviorParams &params)
{
    // Without parameters of the right kind no behaviour is created.
    const SuspensionParams *suspension = FetchParams<SuspensionParams>(params.fparams);
    if (suspension == nullptr)
        return nullptr;
    return new SuspensionSimple(params, *suspension);
}

SuspensionSimple::SuspensionSimple(const BehaviorParams &params, const SuspensionParams &)
    : Chassis(params), mBrakeInfo(params.fowner->GetAttributes()), mTireInfo(params.fowner->GetAttributes()),
      mSuspensionInfo(params.fowner->GetAttributes()), mDrivetrainInfo(params.fowner->GetAttributes()), mRB(nullptr),
      mTrany(nullptr), mCheater(nullptr), mWheelSteer{0.0f, 0.0f}, mNumWheelsOnGround(0), mAgainstWall(0.0f),
      mMaxSteering(45.0f), mSleepTime(0.0f), mLastLift(0.0f), mTires{}
{
    // These may be missing at this point; OnBehaviorChange looks them up again when the matching
    // mechanic changes.
    mRB = mOwner->Find<IRigidBody>();
    mTrany = mOwner->Find<ITransmission>();
    mCheater = mOwner->Find<ICheater>();
    Sim::Collision::AddListener(this, static_cast<ISuspension *>(this), "SuspensionSimple");
    CreateTires();
}

SuspensionSimple::~SuspensionSimple()
{
    for (Tire *&tire : mTires)
    {
        delete tire;
        tire = nullptr;
    }
    Sim::Collision::RemoveListener(this);
}

void SuspensionSimple::CreateTires()
{
    for (int i = 0; i < 4; ++i)
    {
        // Makes the call repeatable. On the first call the pointers are null and the delete does
        // nothing.
        delete mTires[i];
        const float radius = Physics::Info::WheelDiameter(mTireInfo, i < 2) * 0.5f;
        // The tyres point into this object's own attribute records, which live longer because the
        // destructor deletes the tyres before the members go.
        mTires[i] = new Tire(radius, i, &mTireInfo, &mBrakeInfo);
    }
    // An array of Tire pointers does not convert to an array of Wheel pointers, so the base
    // pointers are copied out first.
    Wheel *const wheels[4] = {mTires[0], mTires[1], mTires[2], mTires[3]};
    MountWheels(wheels, mSuspensionInfo, mTireInfo, mRB);
}

// Refreshes the stored interfaces, so none is kept after its provider changed. The code that uses
// them tests for null, since a lookup can come back empty.
void SuspensionSimple::OnBehaviorChange(const UCrc32 &mechanic)
{
    Chassis::OnBehaviorChange(mechanic);
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mInput = mOwner->Find<IInput>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        mRBComplex = mOwner->Find<ICollisionBody>();
        mRB = mOwner->Find<IRigidBody>();
    }
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_ENGINE))
        mTrany = mOwner->Find<ITransmission>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_AI))
        mCheater = mOwner->Find<ICheater>();
}

void SuspensionSimple::Reset()
{
    unsigned int onGround = 0;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        tire.Clear();
        if (mRB == nullptr)
            continue;
        // The contact has to be found first, as the compression is worked out from its height.
        // Without a body the tyres are only cleared and count as off the ground.
        tire.InitPosition(*mRB, tire.GetRadius());
        if (!tire.GetWorld().OnValidFace())
            continue;
        const float c = tire.GetNormal().w + GetRideHeight(i);
        tire.SetCompression(c > 0.000001f ? c : 0.0f);
        if (tire.GetCompression() > 0.0f)
            ++onGround;
    }
    // Counting here keeps the first step after a reset from being taken for a landing, which would
    // halve the yaw rate.
    mNumWheelsOnGround = onGround;
    mSleepTime = 0.0f;
    mAgainstWall = 0.0f;
}

void SuspensionSimple::MatchSpeed(float speed)
{
    for (Tire *tire : mTires)
        tire->MatchSpeed(speed);
}

// Zero is the neutral value: without a cheater the aerodynamic factors stay at 1 and a racer's
// cornering factor at 0.23.
float SuspensionSimple::GetCatchUp() const
{
    return mCheater != nullptr ? mCheater->GetCatchupCheat() : 0.0f;
}

// ---- The step ----

void SuspensionSimple::OnTaskSimulate(float dT)
{
    if (mInput == nullptr || mRBComplex == nullptr || mRB == nullptr || !mRBComplex->IsModeling())
        return;
    // Uses the wheel count of the previous step, because this step's contacts are not known yet.
    SetCOG(0.0f, mNumWheelsOnGround > 1 ? 2.0f : (mNumWheelsOnGround == 1 ? 0.0f : -10.0f));
    Chassis::State state;
    ComputeState(dT, state);
    // A car parked long enough costs only its sleep test.
    if (mSleepTime > kMaxSleepTime && DoSleep(state) == SS_ALL)
        return;

    // The order counts: BeginTires sets the boosts of all four tyres, the drift assist then sets
    // the rear ones, and the drive forces scale the result and add torque. DoWheelForces uses all
    // of it and so comes last.
    BeginTires(state);
    DoDriftAssist(state);
    DoAero(state);
    DoDriveForces(state);
    DoWheelForces(state);
    for (Tire *tire : mTires)
        tire->UpdateTime(dT);
    // The steering has used the wall value by now. Clearing it lets OnCollision record a new
    // contact for the next step.
    mAgainstWall = 0.0f;
    if ((state.flags & State::IS_DESTROYED) == 0)
        DoJumpStabilizer(state);

    // The time counts only unbroken sleep: one waking step sets it back to zero, and the shortcut
    // above needs more than three seconds.
    if (DoSleep(state) == SS_ALL)
    {
        for (Tire *tire : mTires)
            tire->Stop();
        mSleepTime += dT;
    }
    else
        mSleepTime = 0.0f;
}

void SuspensionSimple::BeginTires(const Chassis::State &state)
{
    const float maxSlip = ComputeMaxSlip(state);
    const float gripScale = ComputeLateralGripScale(state);
    const float tractionScale = ComputeTractionScale(state);
    for (Tire *tire : mTires)
        tire->BeginFrame(maxSlip, gripScale, tractionScale);
}

float SuspensionSimple::DriftAssistBoost(const Chassis::State &state) const
{
    if (state.driver_class == DRIVER_REMOTE)
        return 1.0f;
    // Turns the yaw rate from radians into turns, to match the slip angle, and takes a quarter of
    // it.
    const float yaw = 0.25f * state.angular_vel.y / (2.0f * kPi);
    const float a = Clamp(std::fabs(state.slipangle - yaw) / kDriftAssistAngle, 0.0f, 1.0f);
    const float b = Clamp(state.speed / 20.0f, 0.0f, 1.0f);
    // Between 1 and 1.15. Half the full assist angle at a speed of 10 gives 1 + 0.15 × 0.5 × 0.5 =
    // 1.0375.
    return 1.0f + 0.15f * a * b;
}

void SuspensionSimple::DoDriftAssist(const Chassis::State &state)
{
    const float boost = DriftAssistBoost(state);
    mTires[2]->SetTractionBoost(boost);
    mTires[3]->SetTractionBoost(boost);
}

void SuspensionSimple::DoAero(const Chassis::State &state)
{
    const float c = GetCatchUp();
    // A catch-up of 0.4 gives a downforce factor of 1.2 and passes 0.6 as the argument before it.
    // The drag style gets at least 1.5.
    float downforce = 1.0f + 0.5f * c;
    if (state.driver_style == STYLE_DRAG && downforce < 1.5f)
        downforce = 1.5f;
    DoAerodynamics(state, 1.0f - c, downforce, mTires[0]->GetLocalArm().z, mTires[2]->GetLocalArm().z, nullptr);
}

void SuspensionSimple::DoDriveForces(const Chassis::State &state)
{
    if (mTrany == nullptr)
        return;
    const float torque = mTrany->GetDriveTorque();
    if (std::fabs(torque) <= 0.000001f)
        return;
    const bool staging = (state.flags & State::IS_STAGING) != 0;
    // Wheels may spin up while staging, or in gears up to G_SECOND with more than half gas.
    const bool allowSlip = staging || (state.gear <= G_SECOND && state.gas_input > 0.5f);
    const float boost = state.nos_boost * state.shift_boost * (staging ? 0.25f : 1.0f);
    const float split = mDrivetrainInfo.TORQUE_SPLIT();
    // With a torque of 1000 and a split of 0.4, each front wheel gets 200 and each rear wheel 300.
    // An axle without a share is skipped below, so it gets neither boost nor permission to slip.
    const float share[2] = {torque * split, torque * (1.0f - split)};
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        // A wheel in the air takes nothing; its half of the axle's torque is lost.
        if (share[i / 2] == 0.0f || !(tire.GetCompression() > 0.0f))
            continue;
        // A locked wheel takes no torque but still gets the slip permission and the boost. The
        // lock is the one found in the previous step.
        if (!tire.IsBrakeLocked())
            tire.ApplyTorque(share[i / 2] * 0.5f);
        tire.AllowSlip(allowSlip);
        tire.ScaleTractionBoost(boost);
    }
}

void SuspensionSimple::DoSteering(const Chassis::State &state, UMath::Vector3 &left, UMath::Vector3 &right)
{
    // The largest of foot brake, hand brake and released gas widens the steering range from 45 to
    // 60 degrees. With gas 0.6 and brake 0.2 it is 0.4, which gives 51 degrees.
    float coast = state.brake_input > state.ebrake_input ? state.brake_input : state.ebrake_input;
    if (1.0f - state.gas_input > coast)
        coast = 1.0f - state.gas_input;
    mMaxSteering = 45.0f + 15.0f * coast;
    float angle = state.steer_input * mMaxSteering;
    if (state.driver_style != STYLE_DRAG)
        angle *= mTireInfo.STEERING();

    UMath::Vector4 l, r;
    // Takes the angle in turns. The w of each result is that wheel's own steering angle.
    ComputeAckerman(angle * (1.0f / 360.0f), state, &l, &r);
    left = {l.x, l.y, l.z};
    right = {r.x, r.y, r.z};
    mWheelSteer[0] = l.w;
    mWheelSteer[1] = r.w;

    // Needs a wall contact noted since the last step, three wheels on the ground and some gas.
    if (mAgainstWall == 0.0f || mNumWheelsOnGround < 3 || !(state.gas_input > 0.0f))
        return;
    const float k = state.steer_input * state.gas_input * 0.125f;
    // Steering whose sign is opposite to the wall value gets no help.
    if (k * mAgainstWall < 0.0f)
        return;
    // Steering away from the wall the nose touches turns the car out of it.
    mRB->SetAngularVelocity(UVector3(mRB->GetAngularVelocity()) +
                            UVector3(state.GetUpVector()) * (k * std::fabs(mAgainstWall)));
}

float SuspensionSimple::CorneringFactor(const Chassis::State &state) const
{
    // Racers go from 0.23 without catch-up to 0.5 at a catch-up of 1, the value the others always
    // have. UpdateLoaded uses it to scale the cornering term.
    if (state.driver_class == DRIVER_RACER && state.driver_style != STYLE_DRAG)
        return 0.23f + 0.27f * GetCatchUp();
    return 0.5f;
}

void SuspensionSimple::DoWheelForces(Chassis::State &state)
{
    const float dT = state.time;
    UMath::Vector3 frontLeft, frontRight;
    DoSteering(state, frontLeft, frontRight);
    const UMath::Vector3 heading[4] = {frontLeft, frontRight, state.GetForwardVector(), state.GetForwardVector()};
    for (unsigned int i = 0; i < 4; ++i)
    {
        mTires[i]->SetBrake(state.brake_input);
        // The front tyres are never given the hand brake here, so it can lock only the rear axle.
        if (i >= 2)
            mTires[i]->SetEBrake(state.ebrake_input);
    }
    const float k = CorneringFactor(state);
    const AxleConstants axle(mSuspensionInfo, *this);
    // The largest damper force, given as a multiple of the car's weight.
    const float blowout = mSuspensionInfo.SHOCK_BLOWOUT() * state.mass * kGravity;
    const UMath::Vector3 &up = state.GetUpVector();

    const unsigned int wasOnGround = mNumWheelsOnGround;
    unsigned int onGround = 0;
    float lift = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const unsigned int a = i / 2;
        tire.UpdatePosition(state.angular_vel, state.linear_vel, state.matrix, state.world_cog, dT, tire.GetRadius(),
                            true, state.collider, 2.0f * state.dimension.y);
        const UMath::Vector3 &n = reinterpret_cast<const UMath::Vector3 &>(tire.GetNormal());
        // Perpendicular to both the road normal and the wheel's heading. Together with the forward
        // vector built below, it keeps the grip forces in the plane of the road.
        const UMath::Vector3 lateral = UVUnit(UVCross(n, heading[i]));
        // Compares the road normal with the body's up: 1 when they agree, 0 from a right angle on,
        // where the ride height no longer counts.
        const float u = Clamp(Dot(n, up), 0.0f, 1.0f);

        // On level ground a ride height of 0.30 and a contact height of -0.25 give 0.05 of
        // compression; a height of -0.35 gives a negative value, which means the wheel hangs free.
        float compression = axle.rideHeight[a] * u + tire.GetNormal().w;
        if (compression < 0.0f)
            compression = 0.0f;
        if (compression > axle.travel[a])
        {
            // What exceeds the travel cannot be taken up by the spring. The largest excess of the
            // four wheels lifts the whole car after the loop.
            const float excess = compression - axle.travel[a];
            compression = axle.travel[a];
            if (excess > lift)
                lift = excess;
        }

        if (compression > 0.000001f && u > SuspensionRacer::ENABLE_ROLL_STOPS_THRESHOLD)
        {
            ++onGround;
            // Positive while the spring is being compressed: from 0.05 to 0.06 in 0.02 s is 0.5
            // m/s. It needs the previous compression, which is why the new one is stored only at
            // the end of the loop.
            const float w = axle.Digressed(a, (compression - tire.GetCompression()) / dT);
            float damper = w * (w > 0.0f ? axle.bump[a] : axle.rebound[a]);
            if (std::fabs(damper) > blowout)
                damper = 0.0f; // the shock blows off for this step
            // Stiffens with compression: 40000 N/m with a progression of 2 gives 40000 × 0.05 ×
            // 1.1 = 2200 N at 0.05 m.
            const float spring = compression * axle.spring[a] * (1.0f + axle.progression[a] * compression);
            float load = damper + spring + axle.antiRoll[i];
            // The road can push a wheel but not pull it down.
            if (load < 0.0f)
                load = 0.0f;

            const float lateralSpeed = Dot(tire.GetVelocity(), lateral);
            float f = tire.UpdateLoaded(lateralSpeed, state.local_vel.z, state.local_vel.z, load, dT, k);
            // At most what stops a quarter of the car sideways in one step.
            const float cap = std::fabs(lateralSpeed * state.mass * 0.25f / dT);
            f = Clamp(f, -cap, cap);
            // Puts the capped value back, so the tyre reports the force that is really applied.
            tire.SetLateralForce(f);
            const UMath::Vector3 forward = UVUnit(UVCross(lateral, n));
            // The grip forces follow the road plane, but the load acts along the body's up vector.
            tire.SetForce(UVector3(lateral) * f + UVector3(forward) * tire.GetLongitudeForce() + UVector3(up) * load);
        }
        else
        {
            tire.SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
            tire.UpdateFree(dT);
        }
        // Air time follows the compression and not the contact test, so a compressed wheel on a
        // car tilted past the threshold does not count as airborne.
        if (compression != 0.0f)
            tire.SetAirTime(0.0f);
        else
            tire.IncAirTime(dT);
        tire.SetCompression(compression);
    }

    if (onGround > 0)
        ResolveTireForces(state, axle.rideHeight);

    mLastLift = lift;
    // Comes after ResolveTireForces, which rewrites the wheel positions. Wheels and body rise by
    // the same amount and stay aligned.
    if (lift > 0.0f)
    {
        for (Tire *tire : mTires)
            tire->SetY(tire->GetPosition().y + lift);
        mRB->ModifyYPos(lift);
    }

    if (onGround > 0 && wasOnGround == 0)
    {
        // Landing takes half the yaw rate.
        UMath::Vector3 spin = state.local_angular_vel;
        spin.y *= 0.5f;
        // The state is changed along with the body, so the jump stabilizer that runs after this
        // sees the same spin.
        state.angular_vel = ToWorld(spin, state.matrix);
        mRB->SetAngularVelocity(state.angular_vel);
    }
    mNumWheelsOnGround = onGround;
}

// Places each wheel on the body and adds up its force and its torque about the centre of gravity.
// The position is set first because the torque's lever arm comes from it.
void SuspensionSimple::ResolveTireForces(const Chassis::State &state, const float rideHeight[2])
{
    UVector3 force;
    UVector3 torque;
    const UVector3 centre = UVector3(state.GetPosition()) + state.world_cog;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const UMath::Vector3 &arm = tire.GetLocalArm();
        // An uncompressed wheel hangs a full ride height below its mounting arm, and compression
        // raises it from there.
        const UMath::Vector3 local = {arm.x, arm.y + tire.GetCompression() - rideHeight[i / 2], arm.z};
        UMath::Vector3 position;
        VU0_MATRIX4_vect3mult(local, state.matrix, position);
        tire.SetPosition(position);
        force += tire.GetForce();
        torque += UVCross(UVector3(position) - centre, tire.GetForce());
    }
    const UMath::Vector3 &up = state.GetUpVector();
    // Scales only the part of the torque that turns the car about its up axis. A YAW_SPEED of 0.8
    // takes a fifth of that part away; pitch and roll stay as they are.
    torque += UVector3(up) * (Dot(up, torque) * (mTireInfo.YAW_SPEED() - 1.0f));
    mRB->Resolve(force, torque);
}

// Accepts slow contacts of the nose with a steep world surface. The first one that sets a value
// holds until the next step clears it.
void SuspensionSimple::OnCollision(const Sim::Collision::Info &info)
{
    if (info.Type() != Sim::Collision::Info::WORLD || !(std::fabs(info.normal.y) < kWallSteerNormalY) ||
        mAgainstWall != 0.0f || mRBComplex == nullptr)
        return;
    // Compares squares, which saves a square root.
    if (!(VU0_v3lengthsquare(info.closingVel) < kWallSteerSpeed * kWallSteerSpeed))
        return;
    const UMath::Vector3 &forward = mRBComplex->GetForwardVector();
    // A normal that points along the car's forward direction belongs to something behind it.
    if (Dot(info.normal, forward) > 0.0f)
        return;
    // Only a contact at the nose: further forward than three quarters of the half-length.
    const float along = Dot(UVector3(info.position) - mRBComplex->GetPosition(), forward);
    if (!(along > 0.75f * mRBComplex->GetDimension().z))
        return;
    const float r = Dot(info.normal, mRBComplex->GetRightVector());
    // Strongest head-on and fading as the car lines up with the wall: r of 0.3 gives 0.7, -0.6
    // gives -0.4, and exactly 0 gives -1. The sign tells DoSteering which way to help.
    mAgainstWall = (r > 0.0f ? 1.0f : -1.0f) - r;
}

// ---- ISuspension ----

const SuspensionSimple::Tire &SuspensionSimple::At(unsigned int wheel) const
{
    // The per-wheel getters below go through this index check, so none of them reads mTires
    // directly.
    return *mTires[CheckedWheel(wheel)];
}

float SuspensionSimple::GetWheelTraction(unsigned int wheel) const
{
    return At(wheel).GetTraction();
}

const UMath::Vector3 &SuspensionSimple::GetWheelPos(unsigned int wheel) const
{
    return At(wheel).GetPosition();
}

const UMath::Vector3 &SuspensionSimple::GetWheelLocalPos(unsigned int wheel) const
{
    return At(wheel).GetLocalArm();
}

// The stored position lies one radius below the centre along the body's up vector. Without a body
// there is no such direction, and the stored position is returned as it is.
UMath::Vector3 SuspensionSimple::GetWheelCenterPos(unsigned int wheel) const
{
    const Tire &tire = At(wheel);
    if (mRBComplex == nullptr)
        return tire.GetPosition();
    return UVector3(tire.GetPosition()) + UVector3(mRBComplex->GetUpVector()) * tire.GetRadius();
}

float SuspensionSimple::GetWheelLoad(unsigned int wheel) const
{
    return At(wheel).GetLoad();
}

float SuspensionSimple::GetWheelRoadHeight(unsigned int wheel) const
{
    // The w of the contact normal holds the height that DoWheelForces adds to the ride height to
    // get the compression.
    return At(wheel).GetNormal().w;
}

bool SuspensionSimple::IsWheelOnGround(unsigned int wheel) const
{
    return At(wheel).IsOnGround();
}

float SuspensionSimple::GetCompression(unsigned int wheel) const
{
    return At(wheel).GetCompression();
}

float SuspensionSimple::GetWheelSlip(unsigned int wheel) const
{
    return At(wheel).GetCurrentSlip();
}

float SuspensionSimple::GetToleratedSlip(unsigned int wheel) const
{
    return At(wheel).GetToleratedSlip();
}

float SuspensionSimple::GetWheelSkid(unsigned int wheel) const
{
    return At(wheel).GetLateralSpeed();
}

float SuspensionSimple::GetWheelSlipAngle(unsigned int wheel) const
{
    // In turns, not radians or degrees.
    return At(wheel).GetSlipAngle();
}

const UMath::Vector4 &SuspensionSimple::GetWheelRoadNormal(unsigned int wheel) const
{
    return At(wheel).GetNormal();
}

const SimSurface &SuspensionSimple::GetWheelRoadSurface(unsigned int wheel) const
{
    return At(wheel).GetSurface();
}

const UMath::Vector3 &SuspensionSimple::GetWheelVelocity(unsigned int wheel) const
{
    return At(wheel).GetVelocity();
}

float SuspensionSimple::GetWheelAngularVelocity(int wheel) const
{
    return At(static_cast<unsigned int>(wheel)).GetAngularVelocity();
}

void SuspensionSimple::SetWheelAngularVelocity(int wheel, float velocity)
{
    // Uses the index check itself, because At gives only read access.
    mTires[CheckedWheel(static_cast<unsigned int>(wheel))]->SetAngularVelocity(velocity);
}

float SuspensionSimple::GetWheelSteer(unsigned int wheel) const
{
    // Only the front wheels steer, and mWheelSteer has just two entries, so this test also keeps
    // the index in range.
    if (CheckedWheel(wheel) >= 2)
        return 0.0f;
    // Converts radians to turns: 0.785 becomes about 0.125, an eighth of a turn.
    return mWheelSteer[wheel] * (1.0f / (2.0f * kPi));
}

float SuspensionSimple::GetWheelRadius(unsigned int wheel) const
{
    return At(wheel).GetRadius();
}
