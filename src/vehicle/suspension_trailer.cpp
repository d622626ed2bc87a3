#include "vehicle/suspension_trailer.h"

#include "base/fastmem.h"
#include "base/umath.h"
#include "physics/articulation.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "vehicle/idamageable.h"
#include "vehicle/performance_info.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/suspension_units.h"
#include "vehicle/vehicle_system.h"

#include <cmath>

namespace
{
using namespace SuspensionUnits;

Behavior::Prototype gSuspensionTrailerPrototype(UCrc32("SuspensionTrailer"), &SuspensionTrailer::Construct);

} // namespace

// ---- Tyre ----

void *SuspensionTrailer::Tire::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SuspensionTrailer::Tire");
}

void SuspensionTrailer::Tire::operator delete(void *tire, std::size_t size)
{
    gFastMem.Free(tire, static_cast<unsigned>(size), "SuspensionTrailer::Tire");
}

SuspensionTrailer::Tire::Tire(float radius, int index, const Attrib::Gen::tires *specs,
                              const Attrib::Gen::brakes *brakes)
    : Wheel(0), mRadius(radius < 0.1f ? 0.1f : radius), mBrake(0.0f), mEBrake(0.0f), mAV(0.0f), mLoad(0.0f),
      mLateralForce(0.0f), mLongitudeForce(0.0f), mAppliedTorque(0.0f), mSlip(0.0f), mWheelIndex(index),
      mRoadSpeed(0.0f), mSpecs(specs), mBrakes(brakes), mAxleIndex(index / 2), mLateralSpeed(0.0f), mSlipAngle(0.0f)
{
}

void SuspensionTrailer::Tire::BeginFrame()
{
    mAppliedTorque = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
    SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
}

void SuspensionTrailer::Tire::UpdateFree(float)
{
    mLoad = 0.0f;
    mSlip = 0.0f;
    if (mBrake > 0.0f || mEBrake > 0.0f)
        mAV = 0.0f;
    mLateralForce = 0.0f;
    mLongitudeForce = 0.0f;
}

void SuspensionTrailer::Tire::ApplyBrakes()
{
    const float sign = mRoadSpeed > 0.0f ? -1.0f : 1.0f;
    mAppliedTorque += sign * mBrake * Axle(mBrakes->BRAKES()) * kLbFtToNm * BrakingTorque;
    mAppliedTorque += sign * mEBrake * mBrakes->EBRAKE() * kLbFtToNm * EBrakingTorque;
}

void SuspensionTrailer::Tire::UpdateLoaded(float lateralSpeed, float roadSpeed, float load, float)
{
    mRoadSpeed = roadSpeed;
    mLateralSpeed = lateralSpeed;
    mLoad = load > 0.0f ? load : 0.0f;
    ApplyBrakes();

    mSlipAngle = VU0_Atan2(lateralSpeed, std::fabs(roadSpeed));
    mLongitudeForce = mAppliedTorque / mRadius;
    mSlip = mAV * mRadius - roadSpeed;
    const float lateral = mLoad * Axle(mSpecs->GRIP_SCALE()) * TrailerCorneringForce.GetValue(std::fabs(mSlipAngle));
    mLateralForce = lateralSpeed > 0.0f ? -lateral : lateral;

    // A hard hand brake stops the wheels and weakens the rear's grip; a light one strengthens it
    // while still locking them below (kept as the trailer model has it).
    if (mEBrake > 0.5f)
    {
        if (mAxleIndex == 1)
            mLateralForce *= 0.75f;
        mAV = 0.0f;
    }
    else
    {
        if (mAxleIndex == 1)
            mLateralForce *= 1.5f;
        mAV = roadSpeed / mRadius;
    }
    LimitFriction();

    if (std::fabs(roadSpeed) > 1.0f)
    {
        float turns = mSlipAngle;
        float sinA, cosA;
        rsincos(&turns, &sinA, &cosA);
        mLongitudeForce -= sinA * mLateralForce * 0.5f;
    }
    else
        mLateralForce *= std::fabs(lateralSpeed) < 1.0f ? std::fabs(lateralSpeed) : 1.0f;

    if (mEBrake > 0.0f)
    {
        mAV = 0.0f;
        mSlip = -roadSpeed;
    }
}

// Past the static grip the tyre slides at the dynamic grip.
void SuspensionTrailer::Tire::LimitFriction()
{
    const float total = std::sqrt(mLateralForce * mLateralForce + mLongitudeForce * mLongitudeForce);
    if (!(total > mLoad * Axle(mSpecs->STATIC_GRIP()) && total > 0.001f))
        return;
    const float scale = mLoad * Axle(mSpecs->DYNAMIC_GRIP()) / total;
    mLateralForce *= scale;
    mLongitudeForce *= scale;
}

// ---- Life cycle ----

Behavior *SuspensionTrailer::Construct(const BehaviorParams &params)
{
    const SuspensionParams *suspension = FetchParams<SuspensionParams>(params.fparams);
    if (suspension == nullptr)
        return nullptr;
    return new SuspensionTrailer(params, *suspension);
}

SuspensionTrailer::SuspensionTrailer(const BehaviorParams &params, const SuspensionParams &)
    : Chassis(params), mTireInfo(params.fowner->GetAttributes()), mBrakeInfo(params.fowner->GetAttributes()),
      mSuspensionInfo(params.fowner->GetAttributes()), mRB(nullptr), mIDynamicsEntity(nullptr), mIDamage(nullptr),
      mNumWheelsOnGround(0), mTires{}
{
    mRB = mOwner->Find<IRigidBody>();
    mIDynamicsEntity = mOwner->Find<IDynamicsEntity>();
    mIDamage = mOwner->Find<IDamageable>();
    CreateTires();
}

SuspensionTrailer::~SuspensionTrailer()
{
    for (Tire *&tire : mTires)
    {
        delete tire;
        tire = nullptr;
    }
}

void SuspensionTrailer::CreateTires()
{
    for (int i = 0; i < 4; ++i)
    {
        delete mTires[i];
        const float radius = Physics::Info::WheelDiameter(mTireInfo, i < 2) * 0.5f;
        mTires[i] = new Tire(radius, i, &mTireInfo, &mBrakeInfo);
    }
    Wheel *const wheels[4] = {mTires[0], mTires[1], mTires[2], mTires[3]};
    MountWheels(wheels, mSuspensionInfo, mTireInfo, mRB);
}

void SuspensionTrailer::OnBehaviorChange(const UCrc32 &mechanic)
{
    Chassis::OnBehaviorChange(mechanic);
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        mIDynamicsEntity = mOwner->Find<IDynamicsEntity>();
        mRBComplex = mOwner->Find<ICollisionBody>();
        mRB = mOwner->Find<IRigidBody>();
    }
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_DAMAGE))
        mIDamage = mOwner->Find<IDamageable>();
}

void SuspensionTrailer::Reset()
{
    unsigned int onGround = 0;
    if (mRB != nullptr)
    {
        for (unsigned int i = 0; i < 4; ++i)
        {
            Tire &tire = *mTires[i];
            tire.InitPosition(*mRB, tire.GetRadius());
            if (!tire.GetWorld().OnValidFace())
                continue;
            const float c = tire.GetNormal().w + GetRideHeight(i);
            tire.SetCompression(c > 0.0f ? c : 0.0f);
            if (c > 0.0f)
                ++onGround;
        }
    }
    mNumWheelsOnGround = onGround;
}

void SuspensionTrailer::MatchSpeed(float speed)
{
    for (Tire *tire : mTires)
        tire->SetAngularVelocity(speed / tire->GetRadius());
}

// ---- The step ----

void SuspensionTrailer::OnTaskSimulate(float dT)
{
    if (mRB == nullptr || mRBComplex == nullptr)
        return;
    Chassis::State state;
    ComputeState(dT, state);
    for (Tire *tire : mTires)
        tire->BeginFrame();
    DoSimpleAero(state);
    DoWheelForces(state);
    for (Tire *tire : mTires)
        tire->UpdateTime(dT);
}

bool SuspensionTrailer::IsHitched() const
{
    return mIDynamicsEntity == nullptr ||
           Dynamics::Articulation::IsJoined(static_cast<const Dynamics::IEntity *>(mIDynamicsEntity));
}

void SuspensionTrailer::ComputeState(float dT, Chassis::State &state) const
{
    Chassis::ComputeState(dT, state);
    UMath::Vector3 cog = {0.0f, 0.0f, 0.0f};
    if (!IsHitched())
    {
        // A dropped trailer rolls free.
        state.gas_input = 0.0f;
        state.brake_input = 0.0f;
        state.ebrake_input = 0.0f;
    }
    else
    {
        const AxlePair &ride = mSuspensionInfo.RIDE_HEIGHT();
        const float rideHeight = (ride.Front > ride.Rear ? ride.Front : ride.Rear) * kInchToMetre;
        cog.y = mSuspensionInfo.ROLL_CENTER() * kInchToMetre - (state.dimension.y + rideHeight);
    }
    state.cog = cog;
    VU0_MATRIX3x4_vect3mult(cog, state.matrix, state.world_cog);
    mRBComplex->SetCenterOfGravity(cog);
}

void SuspensionTrailer::DoSimpleAero(const Chassis::State &state)
{
    mRB->ResolveForce(UVector3(state.linear_vel) * -(state.speed * mSuspensionInfo.DRAG_COEFFICIENT()));
}

void SuspensionTrailer::DoWheelForces(const Chassis::State &state)
{
    const float dT = state.time;
    for (Tire *tire : mTires)
    {
        tire->SetBrake(state.brake_input);
        tire->SetEBrake(state.ebrake_input);
    }
    const Attrib::Gen::chassis &c = mSuspensionInfo;
    float spring[2], progression[2], damping[2], travel[2], rideHeight[2], antiRoll[4];
    for (unsigned int a = 0; a < 2; ++a)
    {
        spring[a] = AxleOf(c.SPRING_STIFFNESS(), a) * kLbPerInToNPerM;
        progression[a] = AxleOf(c.SPRING_PROGRESSION(), a);
        damping[a] = AxleOf(c.SHOCK_STIFFNESS(), a) * kLbPerInToNPerM;
        travel[a] = AxleOf(c.TRAVEL(), a) * kInchToMetre;
        rideHeight[a] = AxleOf(c.RIDE_HEIGHT(), a) * kInchToMetre;
        const float roll = (mTires[2 * a]->GetCompression() - mTires[2 * a + 1]->GetCompression()) *
                           AxleOf(c.SWAYBAR_STIFFNESS(), a) * kLbPerInToNPerM;
        antiRoll[2 * a] = roll;
        antiRoll[2 * a + 1] = -roll;
    }
    const float blowout = c.SHOCK_BLOWOUT() * state.mass * kGravity;
    const UMath::Vector3 &up = state.GetUpVector();
    const UMath::Vector3 &heading = state.GetForwardVector();

    unsigned int onGround = 0;
    float lift = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const unsigned int a = i / 2;
        tire.UpdatePosition(state.angular_vel, state.linear_vel, state.matrix, state.world_cog, dT, tire.GetRadius(),
                            true, state.collider, 2.0f * state.dimension.y);
        const UMath::Vector3 &n = reinterpret_cast<const UMath::Vector3 &>(tire.GetNormal());
        const UMath::Vector3 lateral = UVUnit(UVCross(n, heading));
        const float u = Clamp(Dot(n, up), 0.0f, 1.0f);

        float compression = rideHeight[a] * u + tire.GetNormal().w;
        if (compression < 0.0f)
            compression = 0.0f;
        if (compression > travel[a])
        {
            const float excess = compression - travel[a];
            compression = travel[a];
            if (excess > lift)
                lift = excess;
        }

        if (compression > 0.0f && u > SuspensionRacer::ENABLE_ROLL_STOPS_THRESHOLD)
        {
            ++onGround;
            float damper = (compression - tire.GetCompression()) / dT * damping[a];
            if (std::fabs(damper) > blowout)
                damper = 0.0f; // the shock blows off for this step
            float load = damper + compression * spring[a] * (1.0f + progression[a] * compression) + antiRoll[i];
            if (load < 0.0f)
                load = 0.0f;
            const float slope = 4.0f * u - 3.0f;
            const float gripLoad = (slope > 0.3f ? slope : 0.3f) * load;

            const float lateralSpeed = Dot(tire.GetVelocity(), lateral);
            tire.UpdateLoaded(lateralSpeed, Dot(tire.GetVelocity(), heading), gripLoad, dT);
            // At most what stops a quarter of the trailer sideways in one step.
            const float cap = std::fabs(lateralSpeed * 0.25f * state.mass / dT);
            tire.SetLateralForce(Clamp(tire.GetLateralForce(), -cap, cap));
            const UMath::Vector3 forward = UVUnit(UVCross(lateral, n));
            tire.SetForce(UVector3(lateral) * tire.GetLateralForce() + UVector3(forward) * tire.GetLongitudeForce() +
                          UVector3(up) * load);
        }
        else
        {
            tire.SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
            tire.UpdateFree(dT);
        }
        if (compression != 0.0f)
            tire.SetAirTime(0.0f);
        else
            tire.IncAirTime(dT);
        tire.SetCompression(compression);
    }

    if (onGround > 0)
        ResolveTireForces(state, rideHeight);
    if (lift > 0.0f)
    {
        for (Tire *tire : mTires)
            tire->SetY(tire->GetPosition().y + lift);
        mRB->ModifyYPos(lift);
    }
    mNumWheelsOnGround = onGround;
}

void SuspensionTrailer::ResolveTireForces(const Chassis::State &state, const float rideHeight[2])
{
    const UVector3 centre = UVector3(state.GetPosition()) + state.world_cog;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const UMath::Vector3 &arm = tire.GetLocalArm();
        const UMath::Vector3 local = {arm.x, arm.y + tire.GetCompression() - rideHeight[i / 2], arm.z};
        UMath::Vector3 position;
        VU0_MATRIX4_vect3mult(local, state.matrix, position);
        tire.SetPosition(position);
        mRB->Resolve(tire.GetForce(), UVCross(UVector3(position) - centre, tire.GetForce()));
    }
}

// ---- ISuspension ----

const SuspensionTrailer::Tire &SuspensionTrailer::At(unsigned int wheel) const
{
    return *mTires[CheckedWheel(wheel)];
}

float SuspensionTrailer::GetWheelTraction(unsigned int wheel) const
{
    return At(wheel).GetEBrake() > 0.0f ? 0.0f : 1.0f;
}

const UMath::Vector3 &SuspensionTrailer::GetWheelPos(unsigned int wheel) const
{
    return At(wheel).GetPosition();
}

const UMath::Vector3 &SuspensionTrailer::GetWheelLocalPos(unsigned int wheel) const
{
    return At(wheel).GetLocalArm();
}

UMath::Vector3 SuspensionTrailer::GetWheelCenterPos(unsigned int wheel) const
{
    const Tire &tire = At(wheel);
    if (mRBComplex == nullptr)
        return tire.GetPosition();
    return UVector3(tire.GetPosition()) + UVector3(mRBComplex->GetUpVector()) * tire.GetRadius();
}

float SuspensionTrailer::GetWheelLoad(unsigned int wheel) const
{
    return At(wheel).GetLoad();
}

float SuspensionTrailer::GetWheelRoadHeight(unsigned int wheel) const
{
    return At(wheel).GetNormal().w;
}

bool SuspensionTrailer::IsWheelOnGround(unsigned int wheel) const
{
    return At(wheel).IsOnGround();
}

float SuspensionTrailer::GetCompression(unsigned int wheel) const
{
    return At(wheel).GetCompression();
}

float SuspensionTrailer::GetWheelSlip(unsigned int wheel) const
{
    return At(wheel).GetCurrentSlip();
}

float SuspensionTrailer::GetToleratedSlip(unsigned int wheel) const
{
    CheckedWheel(wheel);
    return 1.0f;
}

float SuspensionTrailer::GetWheelSkid(unsigned int wheel) const
{
    return At(wheel).GetLateralSpeed();
}

float SuspensionTrailer::GetWheelSlipAngle(unsigned int wheel) const
{
    CheckedWheel(wheel);
    return mVehicle != nullptr ? mVehicle->GetSlipAngle() : 0.0f;
}

const UMath::Vector4 &SuspensionTrailer::GetWheelRoadNormal(unsigned int wheel) const
{
    return At(wheel).GetNormal();
}

const SimSurface &SuspensionTrailer::GetWheelRoadSurface(unsigned int wheel) const
{
    return At(wheel).GetSurface();
}

const UMath::Vector3 &SuspensionTrailer::GetWheelVelocity(unsigned int wheel) const
{
    return At(wheel).GetVelocity();
}

float SuspensionTrailer::GetWheelAngularVelocity(int wheel) const
{
    return At(static_cast<unsigned int>(wheel)).GetAngularVelocity();
}

float SuspensionTrailer::GetWheelSteer(unsigned int wheel) const
{
    CheckedWheel(wheel);
    return 0.0f;
}

float SuspensionTrailer::GetWheelRadius(unsigned int wheel) const
{
    return At(wheel).GetRadius();
}
