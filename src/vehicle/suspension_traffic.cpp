/*
 * Drives a car's suspension with four simplified tyres that roll at road speed unless the hand
 * brake slows them. Each step clears the tyre forces, applies drag, hands drive torque to the
 * tyres on the ground, then turns braking, slip, spring and damper values into one force per tyre
 * for the rigid body. The order matters: drive torque accumulates after the clearing and before
 * the loaded update reads it. Compression stored by one step feeds the damper and anti-roll of the
 * next. Wheels 0 and 1 are the front axle and 2 and 3 the rear, so index / 2 picks the axle's
 * values.
 */
#include "vehicle/suspension_traffic.h"

#include "base/fastmem.h"
#include "base/umath.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "vehicle/itransmission.h"
#include "vehicle/performance_info.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/suspension_units.h"

#include <cmath>

namespace
{
using namespace SuspensionUnits;

Behavior::Prototype gSuspensionTrafficPrototype(UCrc32("SuspensionTraffic"), &SuspensionTraffic::Construct);

} // namespace

// ---- Tyre ----

void *SuspensionTraffic::Tire::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SuspensionTraffic::Tire");
}

// The sized form is needed because the allocator wants the block's size back, the same one given
// to Alloc.
void SuspensionTraffic::Tire::operator delete(void *tire, std::size_t size)
{
    gFastMem.Free(tire, static_cast<unsigned>(size), "SuspensionTraffic::Tire");
}

// The radius is held at 0.1 or more because it divides torques and speeds later.
SuspensionTraffic::Tire::Tire(float radius, int index, const Attrib::Gen::tires *specs,
                              const Attrib::Gen::brakes *brakes)
    : Wheel(0), mRadius(radius < 0.1f ? 0.1f : radius), mBrake(0.0f), mEBrake(0.0f), mAV(0.0f), mLoad(0.0f),
      mLateralForce(0.0f), mLongitudeForce(0.0f), mAppliedTorque(0.0f), mSlip(0.0f), mWheelIndex(index),
      mRoadSpeed(0.0f), mSpecs(specs), mBrakes(brakes), mSlipAngle(0.0f), mAxleIndex(index / 2), mSlipping(false),
      mLateralSpeed(0.0f)
{
}

// Torque is summed with += during the step, so a leftover value would drive the wheel again. Load
// and spin are kept on purpose: UpdateLoaded needs last step's values.
void SuspensionTraffic::Tire::BeginFrame()
{
    mAppliedTorque = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
    SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
}

// The zero load also marks the tyre as airborne, so the next UpdateLoaded sees a touchdown. Any
// brake input stops the wheel at once; otherwise it keeps its spin.
void SuspensionTraffic::Tire::UpdateFree(float)
{
    mSlipping = false;
    mLoad = 0.0f;
    mSlip = 0.0f;
    mSlipAngle = 0.0f;
    if (mBrake > 0.0f || mEBrake > 0.0f)
        mAV = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
}

// Expects the brake inputs and drive torque to be set already. It leaves the lateral and
// longitudinal forces in the tyre, and the caller caps the lateral one before use.
void SuspensionTraffic::Tire::UpdateLoaded(float lateralSpeed, float roadSpeed, float load, float)
{
    // mLoad still holds the previous step's load here, so this test must come before the new load
    // is stored.
    if (mLoad <= 0.0f)
        mAV = roadSpeed / mRadius; // touching down rolling with the road
    mRoadSpeed = roadSpeed;
    mLateralSpeed = lateralSpeed;
    mLoad = load > 0.0f ? load : 0.0f;

    if (mBrake > 0.0f)
    {
        // A wheel spinning forwards gets negative torque. It adds to the drive torque already
        // collected this step.
        const float torque = mBrake * Axle(mBrakes->BRAKES()) * kLbFtToNm * SuspensionRacer::Tire::BrakingTorque;
        mAppliedTorque += mAV > 0.0f ? -torque : torque;
    }
    if (mEBrake > 0.0f)
    {
        const float torque = mEBrake * mBrakes->EBRAKE() * kLbFtToNm * SuspensionRacer::Tire::EBrakingTorque;
        mAppliedTorque += mAV > 0.0f ? -torque : torque;
    }

    // Taking the road speed without its sign keeps the angle within a quarter turn when reversing:
    // 5 m/s sideways gives 0.125 turns at a road speed of 5 or -5.
    mSlipAngle = VU0_Atan2(lateralSpeed, std::fabs(roadSpeed));
    const float s = mAV * mRadius - roadSpeed;
    // Slip is reported only under the hand brake above 1 m/s, while the force formulas below use
    // the raw difference s.
    mSlip = mEBrake > 0.0f && std::fabs(roadSpeed) > 1.0f ? s : 0.0f;
    const float m = std::sqrt(s * s + lateralSpeed * lateralSpeed);
    const float grip = Axle(mSpecs->GRIP_SCALE());

    if (mEBrake > 0.5f && m > 1.0f)
    {
        // Sliding under the hand brake: the force opposes the road speed.
        mSlipping = true;
        // With the wheel stopped at 20 m/s and no sideways motion, m is 20 and the force is -2 *
        // load * grip.
        mLongitudeForce = -2.0f * roadSpeed * mLoad * grip / m;
    }
    else
    {
        // Torque becomes force directly, with no limit from load or grip: 300 Nm on a 0.3 m radius
        // gives 1000 N.
        mLongitudeForce = mAppliedTorque / mRadius;
    }
    // Below a slide speed of 1 the force grows with sideways speed; above it, the division by m
    // levels it off. With load 4000 and grip 1, 0.5 m/s sideways gives -4000 N, and a pure 3 m/s
    // slide gives -8000 N.
    mLateralForce = -2.0f * lateralSpeed * mLoad * grip;
    if (m > 1.0f)
        mLateralForce /= m;

    if (std::fabs(roadSpeed) <= 1.0f)
    {
        // At a near standstill the force fades out a second time with the sideways speed, so the
        // -4000 N at 0.5 m/s becomes -2000 N.
        mLateralForce *= std::fabs(lateralSpeed) < 1.0f ? std::fabs(lateralSpeed) : 1.0f;
    }
    else
    {
        float turns = mSlipAngle;
        float sinA, cosA;
        rsincos(&turns, &sinA, &cosA);
        // The lateral force has the opposite sign to the slip angle, so this adds force along the
        // heading: a sine of 0.5 and -8000 N add 2000 N.
        mLongitudeForce -= sinA * mLateralForce * 0.5f;
    }
    // The wheel rolls with the road unless the hand brake holds it.
    mAV = (1.0f - mEBrake) * roadSpeed / mRadius;
}

// The load is left alone, so the next loaded step does not count as a touchdown.
void SuspensionTraffic::Tire::Stop()
{
    mSlipAngle = 0.0f;
    mAV = 0.0f;
    mSlip = 0.0f;
    mRoadSpeed = 0.0f;
}

// ---- Life cycle ----

Behavior *SuspensionTraffic::Construct(const BehaviorParams &params)
{
    const SuspensionParams *suspension = FetchParams<SuspensionParams>(params.fparams);
    if (suspension == nullptr)
        return nullptr;
    return new SuspensionTraffic(params, *suspension);
}

// mTires must start as null because CreateTires deletes each slot before filling it. The rigid
// body is looked up first, as mounting the wheels takes it.
SuspensionTraffic::SuspensionTraffic(const BehaviorParams &params, const SuspensionParams &)
    : Chassis(params), mTireInfo(params.fowner->GetAttributes()), mBrakeInfo(params.fowner->GetAttributes()),
      mSuspensionInfo(params.fowner->GetAttributes()), mDrivetrainInfo(params.fowner->GetAttributes()), mRB(nullptr),
      mLastSteer(0.0f), mNumWheelsOnGround(0), mMaxSteering(45.0f), mTires{}
{
    mRB = mOwner->Find<IRigidBody>();
    CreateTires();
}

SuspensionTraffic::~SuspensionTraffic()
{
    for (Tire *&tire : mTires)
    {
        delete tire;
        tire = nullptr;
    }
}

void SuspensionTraffic::CreateTires()
{
    for (int i = 0; i < 4; ++i)
    {
        delete mTires[i];
        const float radius = Physics::Info::WheelDiameter(mTireInfo, i < 2) * 0.5f;
        // The tyres read their specs through pointers to this object's members, so they must not
        // outlive it.
        mTires[i] = new Tire(radius, i, &mTireInfo, &mBrakeInfo);
    }
    // An array of Tire pointers does not convert to an array of Wheel pointers, hence the copy.
    Wheel *const wheels[4] = {mTires[0], mTires[1], mTires[2], mTires[3]};
    MountWheels(wheels, mSuspensionInfo, mTireInfo, mRB);
}

// The cached body pointer would go stale when that behaviour is swapped. It may become null, which
// the step checks for.
void SuspensionTraffic::OnBehaviorChange(const UCrc32 &mechanic)
{
    Chassis::OnBehaviorChange(mechanic);
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mRB = mOwner->Find<IRigidBody>();
}

void SuspensionTraffic::Reset()
{
    unsigned int onGround = 0;
    if (mRB != nullptr)
    {
        for (unsigned int i = 0; i < GetNumWheels(); ++i)
        {
            Tire &tire = *mTires[i];
            tire.InitPosition(*mRB, tire.GetRadius());
            if (!tire.GetWorld().OnValidFace())
                continue;
            // No slope term here, unlike the racer.
            const float c = GetRideHeight(i) + tire.GetNormal().w;
            // This seeds the damper, which works from the change since the stored compression. A
            // ride height of 0.30 with a w of -0.05 stores 0.25; a w of -0.40 stores 0.
            tire.SetCompression(c > 0.0f ? c : 0.0f);
            if (c > 0.0f)
                ++onGround;
        }
    }
    mNumWheelsOnGround = onGround;
}

// Converts m/s to rad/s: 30 m/s on a 0.3 m radius gives 100. The next loaded update replaces this
// spin.
void SuspensionTraffic::MatchSpeed(float speed)
{
    for (Tire *tire : mTires)
        tire->SetAngularVelocity(speed / tire->GetRadius());
}

// ---- The step ----

void SuspensionTraffic::OnTaskSimulate(float dT)
{
    if (mInput == nullptr || mRBComplex == nullptr || mRB == nullptr)
        return;
    SetCOG(0.0f, 0.0f);
    Chassis::State state;
    ComputeState(dT, state);

    for (Tire *tire : mTires)
        tire->BeginFrame();
    DoSimpleAero(state);
    DoDriveForces(state);
    DoWheelForces(state);
    for (Tire *tire : mTires)
        tire->UpdateTime(dT);
    for (Tire *tire : mTires)
        tire->EndFrame(dT);

    // Runs last, so a fully sleeping car shows no leftover spin or slip until the next step.
    if (DoSleep(state) == SS_ALL)
        for (Tire *tire : mTires)
            tire->Stop();
    Chassis::OnTaskSimulate(dT);
}

void SuspensionTraffic::DoSimpleAero(Chassis::State &state)
{
    // Velocity times speed makes drag quadratic: doubling both gives four times the force.
    mRB->ResolveForce(UVector3(state.linear_vel) * -(state.speed * mSuspensionInfo.DRAG_COEFFICIENT()));
}

float SuspensionTraffic::DoHP2Steering(Chassis::State &state)
{
    mLastSteer = state.steer_input * mMaxSteering;
    return mLastSteer * (1.0f / 360.0f);
}

void SuspensionTraffic::DoSteering(Chassis::State &state, UMath::Vector3 &right, UMath::Vector3 &left)
{
    const float theta = DoHP2Steering(state) * 2.0f * kPi;
    const UMath::Vector3 local = {std::sin(theta), 0.0f, std::cos(theta)};
    // Only the rotation part is applied, since a heading is a direction. Both front wheels share
    // it.
    VU0_MATRIX3x4_vect3mult(local, state.matrix, right);
    left = right;
}

void SuspensionTraffic::DoDriveForces(Chassis::State &)
{
    if (mTransmission == nullptr)
        return;
    const float torque = mTransmission->GetDriveTorque();
    if (torque == 0.0f)
        return;
    // Kept as the traffic model has it: the front axle gets 1 - TORQUE_SPLIT (the racer gives it
    // TORQUE_SPLIT), so a traffic car with TORQUE_SPLIT 1 drives its rear wheels.
    const float split = mDrivetrainInfo.TORQUE_SPLIT();
    for (unsigned int i = 0; i < 4; ++i)
    {
        // Contact is still that of an earlier step or Reset, because DoWheelForces runs later. The
        // share of an airborne wheel is dropped, not passed to the others.
        if (!mTires[i]->IsOnGround())
            continue;
        // With a split of 0.25 and a torque of 400, each front wheel gets 150 and each rear wheel
        // 50.
        const float share = i < 2 ? 1.0f - split : split;
        mTires[i]->ApplyTorque(torque * share * 0.5f);
    }
}

void SuspensionTraffic::DoWheelForces(Chassis::State &state)
{
    const float dT = state.time;
    UMath::Vector3 frontRight, frontLeft;
    DoSteering(state, frontRight, frontLeft);
    const UMath::Vector3 heading[4] = {frontLeft, frontRight, state.GetForwardVector(), state.GetForwardVector()};
    for (unsigned int i = 0; i < 4; ++i)
    {
        mTires[i]->SetBrake(state.brake_input);
        // Front tyres get no hand brake here, so they keep rolling and steering while the rear
        // ones lock.
        if (i >= 2)
            mTires[i]->SetEBrake(state.ebrake_input);
    }
    const UMath::Vector3 &up = state.GetUpVector();

    const Attrib::Gen::chassis &c = mSuspensionInfo;
    float spring[2], progression[2], damping[2], travel[2], rideHeight[2], antiRoll[4];
    for (unsigned int a = 0; a < 2; ++a)
    {
        spring[a] = AxleOf(c.SPRING_STIFFNESS(), a) * kLbPerInToNPerM;
        progression[a] = AxleOf(c.SPRING_PROGRESSION(), a);
        damping[a] = AxleOf(c.SHOCK_STIFFNESS(), a) * kLbPerInToNPerM; // one rate both ways
        travel[a] = AxleOf(c.TRAVEL(), a) * kInchToMetre;
        rideHeight[a] = AxleOf(c.RIDE_HEIGHT(), a) * kInchToMetre;
        // Reads both compressions before the loop below overwrites them. The more compressed side
        // gains the load that the other side loses.
        const float roll = (mTires[2 * a]->GetCompression() - mTires[2 * a + 1]->GetCompression()) *
                           AxleOf(c.SWAYBAR_STIFFNESS(), a) * kLbPerInToNPerM;
        antiRoll[2 * a] = roll;
        antiRoll[2 * a + 1] = -roll;
    }
    const float blowout = c.SHOCK_BLOWOUT() * state.mass * kGravity;

    unsigned int onGround = 0;
    float lift = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const unsigned int a = i / 2;
        tire.UpdatePosition(state.angular_vel, state.linear_vel, state.matrix, state.world_cog, dT, tire.GetRadius(),
                            true, state.collider, 2.0f * state.dimension.y);
        // Relies on x, y and z being the first three floats of the vector. The w part is used
        // separately as the height term.
        const UMath::Vector3 &n = reinterpret_cast<const UMath::Vector3 &>(tire.GetNormal());
        const UMath::Vector3 lateral = UVUnit(UVCross(n, heading[i]));
        const float u = Clamp(Dot(n, up), 0.0f, 1.0f);

        // The ride height shrinks as the car tilts from the road normal: 0.3 with a w of -0.1
        // gives 0.2 when level.
        float compression = rideHeight[a] * u + tire.GetNormal().w;
        if (compression > travel[a])
        {
            // Travel beyond the limit becomes body lift instead of spring load. A travel of 0.20
            // and a compression of 0.25 leave 0.05, and the largest excess of the four wheels
            // wins.
            const float excess = compression - travel[a];
            compression = travel[a];
            if (excess > lift)
                lift = excess;
        }

        // A car tilted too far gets no tyre force even when its wheels are near the road.
        if (compression <= 0.0f || u <= SuspensionRacer::ENABLE_ROLL_STOPS_THRESHOLD)
        {
            tire.SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
            tire.UpdateFree(dT);
        }
        else
        {
            ++onGround;
            float damper = (compression - tire.GetCompression()) / dT * damping[a];
            if (std::fabs(damper) > blowout)
                damper = 0.0f; // the shock blows off for this step
            // The spring stiffens as it compresses: 0.1 m at 50000 N/m with a progression of 2
            // gives 0.1 * 50000 * 1.2 = 6000 N.
            float load = damper + compression * spring[a] * (compression * progression[a] + 1.0f) + antiRoll[i];
            // The suspension can push the car up but never pull it down.
            if (load < 0.0f)
                load = 0.0f;
            const float along = Dot(n, heading[i]);
            // Reduces grip on climbs and descents: 1 when the heading lies flat in the road plane,
            // 0.75 at a dot product of 0.25, and the floor of 0.3 from about 0.42. The spring
            // force keeps the full load.
            float slope = 4.0f * (1.0f - along * along) - 3.0f;
            if (slope < 0.3f)
                slope = 0.3f;

            const float lateralSpeed = Dot(tire.GetVelocity(), lateral);
            tire.UpdateLoaded(lateralSpeed, Dot(tire.GetVelocity(), heading[i]), slope * load, dT);
            // At most what stops a quarter of the car sideways in one step.
            const float cap = std::fabs(lateralSpeed / dT * 0.25f * state.mass);
            // Without the cap a large force could reverse the sideways motion within one step. At
            // 1 m/s, 1200 kg and a dT of 0.02 it is 15000 N.
            tire.SetLateralForce(Clamp(tire.GetLateralForce(), -cap, cap));

            // Lays the heading into the road plane, so drive and brake forces follow the slope.
            const UMath::Vector3 forward = UVUnit(UVCross(lateral, n));
            tire.SetForce(UVector3(lateral) * tire.GetLateralForce() + UVector3(forward) * tire.GetLongitudeForce() +
                          UVector3(up) * load);
        }
        if (compression <= 0.0f)
            tire.IncAirTime(dT);
        else
            tire.SetAirTime(0.0f);
        tire.SetCompression(compression > 0.0f ? compression : 0.0f);
    }

    if (onGround > 0)
    {
        UMath::Vector3 centre;
        VU0_MATRIX4_vect3mult(state.cog, state.matrix, centre);
        for (unsigned int i = 0; i < 4; ++i)
        {
            Tire &tire = *mTires[i];
            const UMath::Vector3 &arm = tire.GetLocalArm();
            // A compressed tyre sits closer to the body: compression 0.2 and ride height 0.3 put
            // it 0.1 below its arm.
            const UMath::Vector3 local = {arm.x, arm.y + tire.GetCompression() - rideHeight[i / 2], arm.z};
            UMath::Vector3 position;
            VU0_MATRIX4_vect3mult(local, state.matrix, position);
            tire.SetPosition(position);
            UVector3 lever = UVector3(position) - centre;
            // Halving the lever's height softens the pitch and roll caused by horizontal tyre
            // forces.
            lever.y *= 0.5f;
            mRB->Resolve(tire.GetForce(), UVCross(lever, tire.GetForce()));
        }
    }

    if (lift > 0.0f)
    {
        // Tyres and body rise by the same amount, so they stay aligned.
        for (Tire *tire : mTires)
            tire->SetY(tire->GetPosition().y + lift);
        mRB->ModifyYPos(lift);
    }
    mNumWheelsOnGround = onGround;
}

// ---- ISuspension ----

float SuspensionTraffic::GetWheelTraction(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetEBrake() > 0.0f ? 0.0f : 1.0f;
}

const UMath::Vector3 &SuspensionTraffic::GetWheelPos(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetPosition();
}

const UMath::Vector3 &SuspensionTraffic::GetWheelLocalPos(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetLocalArm();
}

UMath::Vector3 SuspensionTraffic::GetWheelCenterPos(unsigned int wheel) const
{
    const Tire &tire = *mTires[CheckedWheel(wheel)];
    // Without a collision body there is no up direction for the radius offset.
    if (mRBComplex == nullptr)
        return tire.GetPosition();
    return UVector3(tire.GetPosition()) + UVector3(mRBComplex->GetUpVector()) * tire.GetRadius();
}

float SuspensionTraffic::GetWheelLoad(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetLoad();
}

float SuspensionTraffic::GetWheelRoadHeight(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetNormal().w;
}

bool SuspensionTraffic::IsWheelOnGround(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->IsOnGround();
}

float SuspensionTraffic::GetCompression(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetCompression();
}

float SuspensionTraffic::GetWheelSlip(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetCurrentSlip();
}

float SuspensionTraffic::GetWheelSkid(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetLateralSpeed();
}

float SuspensionTraffic::GetWheelSlipAngle(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetSlipAngle();
}

const UMath::Vector4 &SuspensionTraffic::GetWheelRoadNormal(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetNormal();
}

const SimSurface &SuspensionTraffic::GetWheelRoadSurface(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetSurface();
}

const UMath::Vector3 &SuspensionTraffic::GetWheelVelocity(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetVelocity();
}

// The tyre's own spin: unlike the racer's answer no road-speed substitute, as a loaded traffic tyre
// without the hand brake already rolls at road speed.
float SuspensionTraffic::GetWheelAngularVelocity(int wheel) const
{
    return mTires[CheckedWheel(static_cast<unsigned int>(wheel))]->GetAngularVelocity();
}

float SuspensionTraffic::GetWheelSteer(unsigned int) const
{
    return mLastSteer * (1.0f / 360.0f);
}

float SuspensionTraffic::GetWheelRadius(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetRadius();
}
