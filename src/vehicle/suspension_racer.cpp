/*
 * Runs the racing cars' suspension: each step it turns driver input, engine torque and road
 * contact into forces on the rigid body. OnTaskSimulate sets the order: it takes a snapshot of the
 * body, prepares the tyres, hands them drive torque, and then lets DoWheelForces work out springs,
 * dampers and grip and apply the sum. The four Tire objects carry compression, slip and contact
 * from one step to the next, and several formulas rely on still seeing the previous values. Wheels
 * 0 and 1 are the front left and right, 2 and 3 the rear pair, so i / 2 is the axle. Reset and
 * MatchSpeed clear the state that would otherwise leak across a jump in position or speed.
 */
#include "vehicle/suspension_racer.h"

#include "ai/ihuman_ai.h"
#include "base/umath.h"
#include "gameplay/iplayer.h"
#include "main/average.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "vehicle/itransmission.h"
#include "vehicle/performance_info.h"
#include "vehicle/suspension_units.h"
#include "vehicle/tunings.h"

#include <cmath>

namespace
{
using namespace SuspensionUnits;

Behavior::Prototype gSuspensionRacerPrototype(UCrc32("SuspensionRacer"), &SuspensionRacer::Construct);

// The world vector of a body-frame vector (rotation only).
UMath::Vector3 ToWorld(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    // The translation of the matrix is left out, as a direction or a spin has no position.
    UMath::Vector3 out;
    VU0_MATRIX3x4_vect3mult(v, m, out);
    return out;
}

} // namespace

// ---- Parts of the state ----

void SuspensionRacer::Burnout::Reset()
{
    // The neutral state: with no bits set DoDriveForces takes its ordinary branch, and a traction
    // of 1 scales nothing.
    mState = 0;
    mBurnOutTime = 0.0f;
    mTraction = 1.0f;
    mBurnOutAllow = 0.0f;
    mSpent = false;
}

SuspensionRacer::Steering::Steering()
    : InputAverage(new AverageWindow(0.55f, 60.0f)), InputSpeedCoeffAverage(new AverageWindow(0.15f, 60.0f))
{
}

SuspensionRacer::Steering::~Steering()
{
    // The two averaging windows belong to this object; they are created in the constructor and
    // reused by Reset, which needs them to exist.
    delete InputAverage;
    delete InputSpeedCoeffAverage;
}

void SuspensionRacer::Steering::Reset()
{
    Previous = 0.0f;
    Wheels[0] = 0.0f;
    Wheels[1] = 0.0f;
    LastInput = 0.0f;
    CollisionTimer = 0.0f;
    WallNoseTurn = 0.0f;
    WallSideTurn = 0.0f;
    // In degrees; GetMaxSteering reports 45 as 0.125 of a turn.
    Maximum = 45.0f;
    LastMaximum = 45.0f;
    YawControl = 1.0f;
    InputAverage->Reset(0.0f);
    InputSpeedCoeffAverage->Reset(0.0f);
}

void SuspensionRacer::Differential::CalcSplit(bool locked)
{
    // The split reacts to wheel speed only if both sides have traction, the differential is not
    // locked and its factor is positive. Otherwise the fixed bias below applies.
    if (has_traction[0] && has_traction[1] && !locked && factor > 0.0f)
    {
        // Each speed is weighted with the other side's bias, and each side then receives the
        // other's portion. With bias 0.5, factor 1 and speeds 30 and 10, w0 is 15 and w1 is 5, so
        // side 0 gets 0.25 and side 1 gets 0.75. A factor of 0.5 goes half way: 0.375 and 0.625.
        const float w0 = angular_vel[0] * (1.0f - bias0);
        const float w1 = angular_vel[1] * bias0;
        const float sum = std::fabs(w0 + w1);
        // Avoids dividing by nearly zero when both sides stand still or when opposite spins cancel
        // out. Opposite spins can also push a portion past 1, which is why the shares are clamped.
        if (sum > 0.000001f)
        {
            // The slower side receives more.
            torque_split[0] = Clamp((1.0f - factor) * bias0 + factor * std::fabs(w1) / sum, 0.0f, 1.0f);
            torque_split[1] = Clamp((1.0f - factor) * (1.0f - bias0) + factor * std::fabs(w0) / sum, 0.0f, 1.0f);
            return;
        }
    }
    torque_split[0] = bias0;
    torque_split[1] = 1.0f - bias0;
}

// ---- Life cycle ----

Behavior *SuspensionRacer::Construct(const BehaviorParams &params)
{
    // Without suspension parameters no behaviour is built, and the caller gets null.
    const SuspensionParams *suspension = FetchParams<SuspensionParams>(params.fparams);
    if (suspension == nullptr)
        return nullptr;
    return new SuspensionRacer(params, *suspension);
}

SuspensionRacer::SuspensionRacer(const BehaviorParams &params, const SuspensionParams &)
    : Chassis(params), mTireInfo(params.fowner->GetAttributes()), mBrakeInfo(params.fowner->GetAttributes()),
      mSuspensionInfo(params.fowner->GetAttributes()), mTranyInfo(params.fowner->GetAttributes()), mRB(nullptr),
      mHumanAI(nullptr), mGameBreaker(0.0f), mNumWheelsOnGround(0), mLastGroundCollision(0.0f), mTires{},
      mLastLift(0.0f)
{
    // The plain state is put in order before the tyres are built; the Steering member has already
    // created the averages that its Reset uses.
    mBurnOut.Reset();
    mSteering.Reset();
    mRB = mOwner->Find<IRigidBody>();
    mHumanAI = mOwner->Find<IHumanAI>();
    Sim::Collision::AddListener(this, static_cast<ISuspension *>(this), "SuspensionRacer");
    CreateTires();
}

SuspensionRacer::~SuspensionRacer()
{
    // Unregister first, so that no collision is reported to an object whose tyres are being
    // deleted.
    Sim::Collision::RemoveListener(this);
    for (Tire *&tire : mTires)
    {
        delete tire;
        tire = nullptr;
    }
}

void SuspensionRacer::CreateTires()
{
    for (int i = 0; i < 4; ++i)
    {
        // Deleting first lets this run again on an existing set; on the first run the pointers are
        // null and the delete does nothing. The tyres are given the addresses of members of this
        // object, and the destructor frees them before those members go.
        delete mTires[i];
        const float radius = Physics::Info::WheelDiameter(mTireInfo, i < 2) * 0.5f;
        mTires[i] = new Tire(radius, i, &mTireInfo, &mBrakeInfo);
    }
    Wheel *const wheels[4] = {mTires[0], mTires[1], mTires[2], mTires[3]};
    MountWheels(wheels, mSuspensionInfo, mTireInfo, mRB);
}

void MountWheels(Wheel *const wheels[4], const Attrib::Gen::chassis &c, const Attrib::Gen::tires &tires,
                 const IRigidBody *body)
{
    UMath::Vector3 dimension = {0.0f, 0.0f, 0.0f};
    if (body != nullptr)
        body->GetDimension(dimension);
    // The section width is in millimetres, hence the 0.001. Taking one tyre width off the track
    // puts the wheel centres half a tyre inside on each side: a track of 1.6 m with 200 mm tyres
    // leaves 1.4 m, so the arms sit at -0.7 and 0.7.
    const float frontTrack = c.TRACK_WIDTH().Front - tires.SECTION_WIDTH().Front * 0.001f;
    const float rearTrack = c.TRACK_WIDTH().Rear - tires.SECTION_WIDTH().Rear * 0.001f;
    const float frontZ = c.FRONT_AXLE();
    const float rearZ = c.FRONT_AXLE() - c.WHEEL_BASE();
    // The arms start at the bottom of the body box; without a body the dimension stays zero, and
    // so does this height.
    const float y = -dimension.y;
    wheels[0]->SetLocalArm(UMath::Vector3{-frontTrack * 0.5f, y, frontZ});
    wheels[1]->SetLocalArm(UMath::Vector3{frontTrack * 0.5f, y, frontZ});
    wheels[2]->SetLocalArm(UMath::Vector3{-rearTrack * 0.5f, y, rearZ});
    wheels[3]->SetLocalArm(UMath::Vector3{rearTrack * 0.5f, y, rearZ});
}

void SuspensionRacer::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The base class renews its own interfaces first; the pointers below belong to this class
    // alone.
    Chassis::OnBehaviorChange(mechanic);
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mRB = mOwner->Find<IRigidBody>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_AI))
    {
        mHumanAI = mOwner->Find<IHumanAI>();
    }
}

void SuspensionRacer::Reset()
{
    mGameBreaker = 0.0f;
    unsigned int onGround = 0;
    if (mRB != nullptr)
    {
        UMath::Vector3 up;
        mRB->GetUpVector(up);
        for (unsigned int i = 0; i < GetNumWheels(); ++i)
        {
            Tire &tire = *mTires[i];
            tire.Reset();
            // The tyre must be placed on the world before its contact face and normal can be read.
            // A wheel without a valid face is skipped and not counted as grounded.
            tire.InitPosition(*mRB, tire.GetRadius());
            if (!tire.GetWorld().OnValidFace())
                continue;
            const UMath::Vector4 &n = tire.GetNormal();
            const float u = Clamp(Dot(reinterpret_cast<const UMath::Vector3 &>(n), up), 0.0f, 1.0f);
            // The compression is the ride height, reduced by the tilt, plus the road height in the
            // normal's fourth component. On level ground, a ride height of 0.3 and a w of -0.1
            // give 0.2; a w of -0.5 gives -0.2, which is stored as 0 and counts as airborne.
            const float c = GetRideHeight(i) * u + n.w;
            tire.SetCompression(c > 0.0f ? c : 0.0f);
            if (c > 0.0f)
                ++onGround;
        }
    }
    // Keeping the count here matters to the next step: a car reset onto the ground is then not
    // treated as one that has just landed.
    mNumWheelsOnGround = onGround;
    mSteering.Reset();
    mDrift.State = Drift::D_OUT;
    mDrift.Value = 0.0f;
    mBurnOut.Reset();
}

void SuspensionRacer::MatchSpeed(float speed)
{
    for (Tire *tire : mTires)
        tire->MatchSpeed(speed);
    // Burnout and drift were built up at the old speed, so they are dropped along with it.
    mBurnOut.Reset();
    mDrift.State = Drift::D_OUT;
    mDrift.Value = 0.0f;
}

// ---- The step ----

void SuspensionRacer::OnTaskSimulate(float dT)
{
    // The snapshot needs the body, its collision interface and the driver's controls.
    if (mRB == nullptr || mRBComplex == nullptr || mInput == nullptr)
        return;
    const Physics::Tunings *tunings = mVehicle != nullptr ? mVehicle->GetTunings() : nullptr;
    SetCOG(0.0f, Physics::Tunings::Get(tunings, Physics::Tunings::RIDEHEIGHT));
    Chassis::State state;
    ComputeState(dT, state);

    // Counts down and stops at zero: with 0.01 s left, a longer step leaves exactly 0.
    mSteering.CollisionTimer = mSteering.CollisionTimer - dT > 0.0f ? mSteering.CollisionTimer - dT : 0.0f;

    IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    mGameBreaker = player != nullptr && player->InGameBreaker() ? 1.0f : 0.0f;
    // During a game breaker the body is pushed along its own down direction with twice the car's
    // weight. As mGameBreaker is 0 or 1, the blends further down switch between two values: the
    // last BeginFrame argument is 0.15 or 1, and the first aerodynamic scale is 1 or 0.25.
    if (mGameBreaker > 0.0f)
        mRB->ResolveForce(UVector3(state.GetUpVector()) * (-2.0f * kGravity * state.mass));

    const float maxSlip = ComputeMaxSlip(state);
    const float gripScale = ComputeLateralGripScale(state);
    float tractionScale = ComputeTractionScale(state);
    // A perfect launch of 1 adds 0.25 to the traction scale, but not while the car is still
    // staging.
    if ((state.flags & Chassis::State::IS_STAGING) == 0 && mVehicle != nullptr && mVehicle->GetPerfectLaunch() > 0.0f)
        tractionScale += mVehicle->GetPerfectLaunch() * 0.25f;
    for (Tire *tire : mTires)
        tire->BeginFrame(maxSlip, gripScale, tractionScale, 0.15f + 0.85f * mGameBreaker);

    DoAerodynamics(state, 1.0f - 0.75f * mGameBreaker, state.driver_style == STYLE_DRAG ? 1.5f : 1.0f,
                   mTires[0]->GetLocalArm().z, mTires[2]->GetLocalArm().z, tunings);
    // Drive torque goes to the tyres before DoWheelForces asks them for their forces, so this
    // step's forces can answer this step's torque.
    DoDriveForces(state);
    DoWheelForces(state);

    for (Tire *tire : mTires)
        tire->UpdateTime(dT);
    // DoSteering has run inside DoWheelForces by now. A wall turn recorded between two steps thus
    // lasts until the next steering pass and no further.
    mSteering.WallNoseTurn = 0.0f;
    mSteering.WallSideTurn = 0.0f;
    for (Tire *tire : mTires)
        tire->EndFrame(dT);

    DoTireHeat(state);
    DoAerobatics(state);
    DoSleep(state);
    Chassis::OnTaskSimulate(dT);
}

void SuspensionRacer::DoAerobatics(Chassis::State &state)
{
    DoJumpStabilizer(state);
}

float SuspensionRacer::AxleRideHeight(unsigned int axle) const
{
    const Physics::Tunings *tunings = mVehicle != nullptr ? mVehicle->GetTunings() : nullptr;
    // The tuning is in inches like the attribute, so both are added before the conversion to
    // metres.
    return (AxleOf(mSuspensionInfo.RIDE_HEIGHT(), axle) +
            Physics::Tunings::Get(tunings, Physics::Tunings::RIDEHEIGHT)) *
           kInchToMetre;
}

void SuspensionRacer::DoWheelForces(Chassis::State &state)
{
    const float dT = state.time;
    UMath::Vector3 frontRight, frontLeft;
    DoSteering(state, frontRight, frontLeft);
    TuneWheelParams(state);
    // Ordered by wheel index, so the left vector comes first although DoSteering returns the right
    // one first. The rear wheels do not steer and follow the body.
    const UMath::Vector3 heading[4] = {frontLeft, frontRight, state.GetForwardVector(), state.GetForwardVector()};
    const UMath::Vector3 &up = state.GetUpVector();

    const Attrib::Gen::chassis &c = mSuspensionInfo;
    float spring[2], progression[2], bump[2], rebound[2], valve[2], digression[2], travel[2], rideHeight[2];
    float antiRoll[4];
    for (unsigned int a = 0; a < 2; ++a)
    {
        spring[a] = AxleOf(c.SPRING_STIFFNESS(), a) * kLbPerInToNPerM;
        progression[a] = AxleOf(c.SPRING_PROGRESSION(), a);
        bump[a] = AxleOf(c.SHOCK_STIFFNESS(), a) * kLbPerInToNPerM;
        rebound[a] = AxleOf(c.SHOCK_EXT_STIFFNESS(), a) * kLbPerInToNPerM;
        valve[a] = AxleOf(c.SHOCK_VALVING(), a) * kInchToMetre;
        // Turned into the exponent of the damper curve below; an attribute of 0 gives 1, which
        // means no digression.
        digression[a] = 1.0f - AxleOf(c.SHOCK_DIGRESSION(), a);
        travel[a] = AxleOf(c.TRAVEL(), a) * kInchToMetre;
        rideHeight[a] = AxleRideHeight(a);
        // The anti-roll force uses the compressions of the previous step, so it has to be computed
        // before the wheel loop overwrites them. The two sides get opposite forces: 0.10 m left
        // and 0.06 m right at 20000 N/m give 800 N on the left and -800 N on the right.
        const float roll = (mTires[2 * a]->GetCompression() - mTires[2 * a + 1]->GetCompression()) *
                           AxleOf(c.SWAYBAR_STIFFNESS(), a) * kLbPerInToNPerM;
        antiRoll[2 * a] = roll;
        antiRoll[2 * a + 1] = -roll;
    }
    const float blowout = c.SHOCK_BLOWOUT() * state.mass * kGravity;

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
        const UMath::Vector3 lateral = UVUnit(UVCross(n, heading[i]));
        const float u = Clamp(Dot(n, up), 0.0f, 1.0f);

        float compression = rideHeight[a] * u + tire.GetNormal().w;
        // Compression stops at the end of the travel, and the largest excess of the four wheels is
        // kept to raise the body later. With 0.20 m of travel, a compression of 0.25 m asks for a
        // lift of 0.05 m.
        if (compression > travel[a])
        {
            const float excess = compression - travel[a];
            compression = travel[a];
            tire.SetBottomOutTime(Sim::GetTime());
            if (excess > lift)
                lift = excess;
        }

        if (compression <= 0.0f || u <= ENABLE_ROLL_STOPS_THRESHOLD)
        {
            // In the air, on a wall or upside down.
            tire.SetForce(UMath::Vector3{0.0f, 0.0f, 0.0f});
            tire.UpdateFree(dT);
        }
        else
        {
            ++onGround;
            // Positive while the spring is being compressed, negative while it extends; the sign
            // picks bump or rebound stiffness below. Going from 0.10 to 0.12 m in 0.02 s gives 1
            // m/s. The tyre must still hold the previous compression here.
            float speed = (compression - tire.GetCompression()) / dT;
            if (valve[a] > 0.000001f && digression[a] < 1.0f && std::fabs(speed) > valve[a])
            {
                // Digressive valving past the valve speed.
                const float digressed = valve[a] * std::pow(std::fabs(speed) / valve[a], digression[a]);
                speed = speed < 0.0f ? -digressed : digressed;
            }
            float damper = speed * (speed <= 0.0f ? rebound[a] : bump[a]);
            if (std::fabs(damper) > blowout)
                damper = 0.0f; // the shock blows off for this step
            // The spring stiffens as it is pressed: 0.1 m at 30000 N/m with a progression of 2
            // gives 3000 * 1.2 = 3600 N.
            const float springForce = compression * spring[a] * (compression * progression[a] + 1.0f);
            float load = damper + springForce + antiRoll[i];
            // Rebound damping and the anti-roll force can outweigh the spring, but the ground
            // cannot pull a wheel down.
            if (load < 0.0f)
                load = 0.0f;

            const float slope = SlopeLoadFactor(Dot(n, heading[i]));

            const float lateralSpeed = Dot(tire.GetVelocity(), lateral);
            const float roadSpeed = Dot(tire.GetVelocity(), heading[i]);
            // The slope factor reduces only the load that the tyre grips with; the body is still
            // held up by the full load.
            float f = tire.UpdateLoaded(lateralSpeed, roadSpeed, state.speed, slope * load, dT);
            // At most what stops a quarter of the car sideways in one step.
            const float cap = std::fabs(lateralSpeed / dT * 0.25f * state.mass);
            f = Clamp(f, -cap, cap);

            // The heading laid flat on the road, so that drive and brake forces run along the
            // surface; the load acts along the body's up vector instead.
            const UMath::Vector3 forward = UVUnit(UVCross(lateral, n));
            const UMath::Vector3 force =
                UVector3(lateral) * f + UVector3(forward) * tire.GetLongitudeForce() + UVector3(up) * load;
            tire.SetForce(force);
        }
        // Air time depends on compression alone, so a wheel pressed against a wall gets no force
        // but does not count as flying either.
        if (compression <= 0.0f)
            tire.IncAirTime(dT);
        else
            tire.SetAirTime(0.0f);
        tire.SetCompression(compression > 0.0f ? compression : 0.0f);
    }

    if (onGround > 0)
    {
        UVector3 force;
        UVector3 torque;
        const UVector3 centre = UVector3(state.GetPosition()) + state.world_cog;
        for (unsigned int i = 0; i < 4; ++i)
        {
            Tire &tire = *mTires[i];
            const UMath::Vector3 &arm = tire.GetLocalArm();
            // Zero compression hangs the wheel a full ride height below its mounting point; a
            // compression equal to the ride height puts it right at that point.
            const UMath::Vector3 local = {arm.x, arm.y + tire.GetCompression() - rideHeight[i / 2], arm.z};
            UMath::Vector3 position;
            VU0_MATRIX4_vect3mult(local, state.matrix, position);
            tire.SetPosition(position);
            force += tire.GetForce();
            torque += UVCross(UVector3(position) - centre, tire.GetForce());
        }
        float yawScale = mTireInfo.YAW_SPEED();
        if (state.driver_style == STYLE_DRAG)
            yawScale *= 1.6f;
        const float yaw = Dot(torque, up);
        // Replaces only the part of the torque about the up axis. A yaw of 1000 with a scale of
        // 0.8 adds -200, leaving 800, while pitch and roll stay as they are.
        torque += UVector3(up) * (yaw * yawScale - yaw);
        mRB->Resolve(force, torque);
    }

    mLastLift = lift;
    if (lift > 0.0f)
    {
        // The wheel positions were computed from the body before the lift, so they have to move up
        // by the same amount.
        for (Tire *tire : mTires)
            tire->SetY(tire->GetPosition().y + lift);
        mRB->ModifyYPos(lift);
    }

    // Applies only when all wheels were off the ground before; touching down with a further wheel
    // does not count.
    if (onGround > 0 && wasOnGround == 0)
    {
        // Landing takes half the yaw and roll spin.
        UMath::Vector3 spin = state.local_angular_vel;
        spin.y *= 0.5f;
        spin.z *= 0.5f;
        // The halving is done in body axes and turned back into world space. The snapshot is
        // updated as well, so the calls after this one see the same spin as the body.
        state.angular_vel = ToWorld(spin, state.matrix);
        mRB->SetAngularVelocity(state.angular_vel);
    }
    mNumWheelsOnGround = onGround;
}

void SuspensionRacer::DoDriveForces(Chassis::State &state)
{
    if (mTransmission == nullptr)
        return;
    const float torque = mTransmission->GetDriveTorque();
    if (torque == 0.0f)
        return;

    const Attrib::Gen::transmission &t = mTranyInfo;
    const unsigned int numDiffs = t.Num_DIFFERENTIAL();
    // Differentials 0 and 1 belong to the front and rear axles, and 2 is the centre one. Without
    // it the torque split is fixed: 0.4 sends 40 percent to the front.
    const float centre = numDiffs > 2 ? t.DIFFERENTIAL(2) : 0.0f;
    float share[2];
    if (centre <= 0.0f)
    {
        share[0] = t.TORQUE_SPLIT();
        share[1] = 1.0f - t.TORQUE_SPLIT();
    }
    else
    {
        Differential d;
        d.angular_vel[0] = mTires[0]->GetAngularVelocity() + mTires[1]->GetAngularVelocity();
        d.angular_vel[1] = mTires[2]->GetAngularVelocity() + mTires[3]->GetAngularVelocity();
        // One grounded wheel is enough for the axle to count as having traction.
        d.has_traction[0] = mTires[0]->IsOnGround() || mTires[1]->IsOnGround();
        d.has_traction[1] = mTires[2]->IsOnGround() || mTires[3]->IsOnGround();
        d.bias0 = t.TORQUE_SPLIT();
        d.factor = centre;
        d.CalcSplit(false);
        share[0] = d.torque_split[0];
        share[1] = d.torque_split[1];
    }

    for (unsigned int a = 0; a < 2; ++a)
    {
        const float axleTorque = torque * share[a];
        if (std::fabs(axleTorque) <= 0.000001f)
            continue;
        Tire *wheels[2] = {mTires[2 * a], mTires[2 * a + 1]};
        Differential d;
        d.angular_vel[0] = wheels[0]->GetAngularVelocity();
        d.angular_vel[1] = wheels[1]->GetAngularVelocity();
        d.has_traction[0] = wheels[0]->IsOnGround();
        d.has_traction[1] = wheels[1]->IsOnGround();
        d.bias0 = 0.5f;
        d.factor = a < numDiffs ? t.DIFFERENTIAL(a) : 0.0f;
        float torqueScale[2] = {1.0f, 1.0f};
        float tractionScale[2] = {1.0f, 1.0f};
        // The axle's mean slip, scaled by its share of the torque, so a weakly driven axle slides
        // into the power slide range later.
        const float slip = (share[a] * wheels[0]->GetCurrentSlip() + share[a] * wheels[1]->GetCurrentSlip()) * 0.5f;
        const float skid = (share[a] * wheels[0]->GetLateralSpeed() + share[a] * wheels[1]->GetLateralSpeed()) * 0.5f;

        bool locked = false;
        if ((mBurnOut.mState & 1) != 0)
        {
            // With a traction of 0.6, wheel 1 grips at 0.6 while wheel 0 receives 0.3 of the
            // torque and wheel 1 the remaining 0.7. The other bit mirrors this. Locking makes
            // CalcSplit keep this bias instead of evening out the wheel speeds.
            tractionScale[1] = mBurnOut.mTraction;
            d.bias0 = mBurnOut.mTraction * 0.5f;
            locked = true;
        }
        else if ((mBurnOut.mState & 2) != 0)
        {
            tractionScale[0] = mBurnOut.mTraction;
            d.bias0 = 1.0f - mBurnOut.mTraction * 0.5f;
            locked = true;
        }
        else
        {
            // Power slide: the wheel on the outside of the slide keeps its torque and grips more.
            const float drift = skid - state.local_vel.x;
            if (drift * state.steer_input > 0.0f && axleTorque * slip > 0.0f)
            {
                // Rises from 0 at a slip of 1 above the forward speed to 1 at 20 above it; the
                // angle term below does the same between 1 and 16. A slip 10.5 above and an angle
                // of 8.5 give 0.5 * 0.5, so k is 0.25.
                const float k1 = Clamp((slip - state.local_vel.z - 1.0f) / 19.0f, 0.0f, 1.0f);
                float k = 0.0f;
                if (k1 > 0.0f)
                {
                    const float angle =
                        std::fabs(state.steer_input * VU0_Atan2(drift, std::fabs(slip - state.local_vel.z)) * 360.0f);
                    k = k1 * Clamp((angle - 1.0f) / 15.0f, 0.0f, 1.0f);
                }
                if (k > 0.0f)
                {
                    // The sign of the slide picks the wheel that loses more. With k at 0.25 it
                    // keeps 0.75 of its torque, while the other keeps 0.875 and has its traction
                    // raised to 1.25.
                    const int first = drift <= 0.0f ? 0 : 1;
                    const int second = 1 - first;
                    torqueScale[first] *= 1.0f - k;
                    torqueScale[second] *= 1.0f - k * 0.5f;
                    tractionScale[second] *= 1.0f + k;
                }
            }
        }

        d.CalcSplit(locked);
        for (int j = 0; j < 2; ++j)
        {
            // An airborne wheel gets neither torque nor boost, and its share is not passed to the
            // other wheel.
            if (!wheels[j]->IsOnGround())
                continue;
            // A wheel held by its brake takes no drive torque, but its traction is still scaled.
            if (!wheels[j]->IsBrakeLocked())
                wheels[j]->ApplyDriveTorque(axleTorque * d.torque_split[j] * torqueScale[j]);
            wheels[j]->ScaleTractionBoost(tractionScale[j]);
        }
    }
}

float SuspensionRacer::SlopeLoadFactor(float along)
{
    // Equals 1 - 4 * along * along: level ground gives 1, an along of 0.2 gives 0.84, and 0.5
    // would give 0 but is held at 0.3. Uphill and downhill count alike because of the square.
    const float slope = 4.0f * (1.0f - along * along) - 3.0f;
    return slope < 0.3f ? 0.3f : slope;
}

bool SuspensionRacer::RearWheelDrive() const
{
    // The split is the front axle's share, so anything below 1 leaves some for the rear. A value
    // of 0.4 makes both this and FrontWheelDrive true.
    return mTranyInfo.TORQUE_SPLIT() < 1.0f;
}

bool SuspensionRacer::FrontWheelDrive() const
{
    return mTranyInfo.TORQUE_SPLIT() > 0.0f;
}

bool SuspensionRacer::IsDriveWheel(unsigned int wheel) const
{
    return wheel < 2 ? FrontWheelDrive() : RearWheelDrive();
}

// ---- ISuspension ----

float SuspensionRacer::GetWheelTraction(unsigned int wheel) const
{
    // Like the other accessors that read a tyre, this passes the index through CheckedWheel before
    // using it on mTires.
    return mTires[CheckedWheel(wheel)]->GetTraction();
}

const UMath::Vector3 &SuspensionRacer::GetWheelPos(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetPosition();
}

const UMath::Vector3 &SuspensionRacer::GetWheelLocalPos(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetLocalArm();
}

UMath::Vector3 SuspensionRacer::GetWheelCenterPos(unsigned int wheel) const
{
    const Tire &tire = *mTires[CheckedWheel(wheel)];
    if (mRBComplex == nullptr)
        return tire.GetPosition();
    // The stored position lies at the bottom of the wheel, so the centre is one radius up along
    // the body. Without the collision interface there is no up vector, and the stored position is
    // returned as it is.
    return UVector3(tire.GetPosition()) + UVector3(mRBComplex->GetUpVector()) * tire.GetRadius();
}

float SuspensionRacer::GetWheelLoad(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetLoad();
}

float SuspensionRacer::GetWheelRoadHeight(unsigned int wheel) const
{
    // The fourth component of the road normal is the height that enters the compression formula.
    return mTires[CheckedWheel(wheel)]->GetNormal().w;
}

bool SuspensionRacer::IsWheelOnGround(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->IsOnGround();
}

float SuspensionRacer::GetCompression(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetCompression();
}

float SuspensionRacer::GetWheelSlip(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetCurrentSlip();
}

float SuspensionRacer::GetToleratedSlip(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetToleratedSlip();
}

float SuspensionRacer::GetWheelSkid(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetLateralSpeed();
}

float SuspensionRacer::GetWheelSlipAngle(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetSlipAngle();
}

const UMath::Vector4 &SuspensionRacer::GetWheelRoadNormal(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetNormal();
}

const SimSurface &SuspensionRacer::GetWheelRoadSurface(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetSurface();
}

const UMath::Vector3 &SuspensionRacer::GetWheelVelocity(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetVelocity();
}

float SuspensionRacer::GetWheelAngularVelocity(int wheel) const
{
    const Tire &tire = *mTires[CheckedWheel(static_cast<unsigned int>(wheel))];
    if (tire.IsBrakeLocked())
        return 0.0f;
    // With full grip the wheel rolls with the road, so its spin follows from the road speed: 30
    // m/s on a radius of 0.3 m gives 100 rad/s. A sliding or airborne wheel reports its own spin.
    if (tire.IsOnGround() && tire.GetTraction() >= 1.0f)
        return tire.GetRoadSpeed() / tire.GetRadius();
    return tire.GetAngularVelocity();
}

void SuspensionRacer::SetWheelAngularVelocity(int wheel, float velocity)
{
    mTires[CheckedWheel(static_cast<unsigned int>(wheel))]->SetAngularVelocity(velocity);
}

float SuspensionRacer::GetWheelSteer(unsigned int wheel) const
{
    if (wheel >= 2)
        return 0.0f;
    // Stored in radians and returned in turns: pi / 6 becomes 1/12. Wheels from index 2 on report
    // 0, as only the front pair steers.
    return mSteering.Wheels[wheel] * (1.0f / (2.0f * kPi));
}

float SuspensionRacer::GetRideHeight(unsigned int wheel) const
{
    const Physics::Tunings *tunings = mVehicle != nullptr ? mVehicle->GetTunings() : nullptr;
    // The base value is already in metres, so only the tuning is converted here.
    return Chassis::GetRideHeight(wheel) + Physics::Tunings::Get(tunings, Physics::Tunings::RIDEHEIGHT) * kInchToMetre;
}

float SuspensionRacer::GetWheelRadius(unsigned int wheel) const
{
    return mTires[CheckedWheel(wheel)]->GetRadius();
}

float SuspensionRacer::GetMaxSteering() const
{
    return mSteering.Maximum * (1.0f / 360.0f);
}
