/*
 * Works out the forces and grip figures a car needs in a simulation step and applies them to its
 * rigid body. ComputeState gathers the body, input, engine and damage data into a State, and most
 * other methods take that snapshot instead of asking the sources again. Drag, downforce, jump
 * control and sleep then act on the body, while the scale and geometry methods only return
 * numbers. Jump time, peak jump height and tyre heat are carried from one step to the next. The
 * interfaces found on the owner may be missing, so they are tested before use and looked up again
 * when a behaviour changes.
 */
#include "vehicle/chassis.h"

#include "base/bvector.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "vehicle/idrag_transmission.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/ispikeable.h"
#include "vehicle/itransmission.h"
#include "vehicle/performance_info.h"
#include "vehicle/tunings.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by speed as a fraction of kGripTableTopSpeed. The scale methods multiply by 1.1 for
// traction and 1.2 for grip, so the first entries come out near 1.0 at rest (1.1 * 0.909, 1.2 *
// 0.833) and the last at 1.1 and 1.2.
const float TractionVsSpeed[10] = {0.909f, 1.045f, 1.09f, 1.09f, 1.09f, 1.09f, 1.09f, 1.045f, 1.0f, 1.0f};
const float GripVsSpeed[10] = {0.833f, 0.958f, 1.008f, 1.0167f, 1.033f, 1.033f, 1.033f, 1.0167f, 1.0f, 1.0f};
// Pairs of spin rate and damping gain: a spin of 0.4 is damped with 0.15, a spin of 2 with 5, so
// small wobbles are nearly left alone and tumbling is stopped hard.
bVector2 JumpStabilizationGraph[3] = {{0.0f, 0.0f}, {0.4f, 0.15f}, {2.0f, 5.0f}};

constexpr float kPi = 3.14159265358979f;
constexpr float kInchToMetre = 0.0254f;
constexpr float kLbPerInchToNPerMetre = 175.1268f;
constexpr float kGripTableTopSpeed = 85.0f * kOneMPH; // the grip and traction tables span 0 to 85 mph
constexpr float kReverseMaxSlip = 71.0f;

const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

float Clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The value of a wheel's axle: wheels 0 and 1 the front, 2 and 3 the rear.
float OfAxle(const AxlePair &pair, unsigned int wheel)
{
    return wheel / 2 == 0 ? pair.Front : pair.Rear;
}

// Serves for directions and for offsets from the body's origin. The points where forces act go
// through VU0_MATRIX4_vect3mult instead.
UMath::Vector3 ToWorld(const UMath::Vector3 &local, const UMath::Matrix4 &matrix)
{
    UMath::Vector3 out;
    VU0_MATRIX3x4_vect3mult(local, matrix, out);
    return out;
}

// The world direction in the body frame of matrix: its dot products with the three axis rows.
UMath::Vector3 ToLocal(const UMath::Vector3 &world, const UMath::Matrix4 &matrix)
{
    // The first three floats of each matrix row are read as a vector. The dot products undo
    // ToWorld only while the rows are perpendicular and of unit length.
    const UMath::Vector3 &right = reinterpret_cast<const UMath::Vector3 &>(matrix.v0);
    const UMath::Vector3 &up = reinterpret_cast<const UMath::Vector3 &>(matrix.v1);
    const UMath::Vector3 &forward = reinterpret_cast<const UMath::Vector3 &>(matrix.v2);
    return {VU0_v3dotprod(world, right), VU0_v3dotprod(world, up), VU0_v3dotprod(world, forward)};
}
} // namespace

const Table TractionRangeTable(TractionVsSpeed, 10, 0.0f, 1.0f);
const Table GripRangeTable(GripVsSpeed, 10, 0.0f, 1.0f);
const Graph JumpStabilization(JumpStabilizationGraph, 3);
const float AeroDropOff = 0.5f;
const float AeroDropOffMin = 0.4f;
const float OffThrottleDragFactor = 2.0f;
const float OffThrottleDragCenterHeight = -0.1f;

// Tries three sources in order: the record the owner's attribute refers to, then one in the class
// with the owner's own collection key, then the class's "default". The result can still be null if
// that last lookup finds nothing.
const Attrib::Collection *FindBehaviorSpecs(const Attrib::Instance &ownerAttributes, uint32_t classKey)
{
    const Attrib::RefSpec &ref = ownerAttributes.Get(classKey).Get<Attrib::RefSpec>();
    const Attrib::Collection *collection = ref.GetCollectionKey() != 0 ? ref.GetCollection() : nullptr;
    if (collection == nullptr && ownerAttributes.GetCollection() != 0)
        collection = Attrib::FindCollection(classKey, ownerAttributes.GetCollection());
    if (collection == nullptr)
        collection = Attrib::FindCollection(classKey, Attrib::Gen::Hash32("default"));
    return collection;
}

Chassis::Chassis(const BehaviorParams &params)
    : VehicleBehavior(params, 1), ISuspension(params.fowner), mRBComplex(nullptr), mInput(nullptr), mEngine(nullptr),
      mTransmission(nullptr), mDragTrany(nullptr), mEngineDamage(nullptr), mSpikeDamage(nullptr),
      mAttributes(params.fowner->GetAttributes()), mJumpTime(0.0f), mJumpAlititude(0.0f), mTireHeat(0.0f)
{
    // A behaviour that the owner does not have yet is stored as null here, and OnBehaviorChange
    // fills it in later.
    mRBComplex = mOwner->Find<ICollisionBody>();
    mInput = mOwner->Find<IInput>();
    mEngine = mOwner->Find<IEngine>();
    mTransmission = mOwner->Find<ITransmission>();
    mDragTrany = mOwner->Find<IDragTransmission>();
    mEngineDamage = mOwner->Find<IEngineDamage>();
    mSpikeDamage = mOwner->Find<ISpikeable>();
}

// ISuspension leaves the owner's interface list as its own destructor runs.
Chassis::~Chassis() {}

// Keeps the cached pointers from outliving the behaviour they came from. The engine mechanic
// refreshes four of them, including both transmission interfaces, which no other branch renews.
void Chassis::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_ENGINE))
    {
        mTransmission = mOwner->Find<ITransmission>();
        mEngine = mOwner->Find<IEngine>();
        mDragTrany = mOwner->Find<IDragTransmission>();
        mEngineDamage = mOwner->Find<IEngineDamage>();
    }
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mInput = mOwner->Find<IInput>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mRBComplex = mOwner->Find<ICollisionBody>();
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_DAMAGE))
        mSpikeDamage = mOwner->Find<ISpikeable>();
}

void Chassis::ComputeState(float dT, State &state) const
{
    const IRigidBody *body = mIOwner->GetRigidBody();
    state.time = dT;
    state.flags = 0;
    state.collider = body->GetWCollider();

    state.inertia = mRBComplex != nullptr ? mRBComplex->GetInertiaTensor() : kZero;
    state.dimension = body->GetDimension();
    body->GetMatrix4(state.matrix);
    const UMath::Vector3 &position = body->GetPosition();
    // The position goes into the fourth row with a 1 so that the matrix can also carry points,
    // such as the centre of gravity, into the world. The conversions below use this matrix, so it
    // must be filled first.
    state.matrix.v3 = {position.x, position.y, position.z, 1.0f};

    state.linear_vel = body->GetLinearVelocity();
    state.local_vel = ToLocal(state.linear_vel, state.matrix);
    state.angular_vel = body->GetAngularVelocity();
    state.local_angular_vel = ToLocal(state.angular_vel, state.matrix);

    state.speed = VU0_sqrt(VU0_v3lengthsquare(state.linear_vel));
    // Below 1 m/s forward, and in reverse, the angle is set to 0: at a crawl the ratio of two tiny
    // speeds would swing wildly, and in reverse the angle would be near half a turn.
    state.slipangle = state.local_vel.z >= 1.0f ? VU0_Atan2(state.local_vel.x, state.local_vel.z) : 0.0f;

    state.gas_input = 0.0f;
    state.brake_input = 0.0f;
    state.ebrake_input = 0.0f;
    state.steer_input = 0.0f;
    if (mInput != nullptr)
    {
        const InputControls &controls = mInput->GetControls();
        state.gas_input = Clamp(controls.fGas, 0.0f, 1.0f);
        state.brake_input = Clamp(controls.fBrake, 0.0f, 1.0f);
        state.ebrake_input = controls.fHandBrake;
        state.steer_input = Clamp(controls.fSteering, -1.0f, 1.0f);
    }

    state.cog = mRBComplex != nullptr ? mRBComplex->GetCenterOfGravity() : kZero;
    // A quarter for each wheel that touches, so 0.5 means two wheels down, the threshold the drag
    // and downforce code tests.
    state.ground_effect = static_cast<float>(GetNumWheelsOnGround()) * 0.25f;
    state.mass = body->GetMass();

    const bool destroyed = mVehicle != nullptr && mVehicle->IsDestroyed();
    state.driver_style = static_cast<int16_t>(mVehicle != nullptr ? mVehicle->GetDriverStyle() : STYLE_RACING);
    state.driver_class = static_cast<int16_t>(mVehicle != nullptr ? mVehicle->GetDriverClass() : DRIVER_HUMAN);
    if (mVehicle != nullptr && mVehicle->IsStaging())
        state.flags |= State::IS_STAGING;

    // Without an engine or a drag transmission the boosts are 1, which leaves anything multiplied
    // by them unchanged.
    state.nos_boost = mEngine != nullptr ? mEngine->GetNOSBoost() : 1.0f;
    state.gear = static_cast<int16_t>(mTransmission != nullptr ? mTransmission->GetGear() : G_NEUTRAL);
    state.shift_boost = mDragTrany != nullptr ? mDragTrany->GetShiftBoost() : 1.0f;

    // Must follow the reading of the controls, because it overrides them: a blown engine or a
    // destroyed car gets full brakes and no throttle whatever the driver does.
    if ((mEngineDamage != nullptr && mEngineDamage->IsBlown()) || destroyed)
    {
        state.ebrake_input = 1.0f;
        state.gas_input = 0.0f;
        state.brake_input = 1.0f;
    }

    state.world_cog = ToWorld(state.cog, state.matrix);

    // One bit per wheel: blown tyres on wheels 0 and 3 give 1 + 8 = 9.
    state.blown_tires = 0;
    if (mSpikeDamage != nullptr)
        for (unsigned int i = 0; i < GetNumWheels(); ++i)
            if (mSpikeDamage->GetTireDamage(i) == TIRE_DAMAGE_BLOWN)
                state.blown_tires = static_cast<int16_t>(state.blown_tires | (1 << i));

    if (destroyed)
        state.flags |= State::IS_DESTROYED;
}

void Chassis::DoAerodynamics(const State &state, float dragPct, float aeroPct, float frontAxleZ, float rearAxleZ,
                             const Physics::Tunings *tunings)
{
    if (dragPct > 0.0f)
        DoDrag(state, dragPct, tunings);
    if (aeroPct > 0.0f)
        DoDownforce(state, aeroPct, frontAxleZ, rearAxleZ, tunings);
}

void Chassis::DoDrag(const State &state, float dragPct, const Physics::Tunings *tunings)
{
    // This is a coefficient that grows with speed and is multiplied by the velocity below, so the
    // force grows with the square of the speed: twice the speed gives four times the drag.
    float d = state.speed * dragPct * mAttributes.DRAG_COEFFICIENT();
    // Lifting off adds drag: full throttle leaves the coefficient as it is, half throttle gives
    // 1.5 times and no throttle twice as much.
    d = d + d * (OffThrottleDragFactor - 1.0f) * (1.0f - state.gas_input);
    // A tuning value of 1 adds a quarter to the drag and a value of -1 takes a quarter away; the
    // downforce below is tuned in the same way.
    if (tunings != nullptr)
        d = d + d * 0.25f * tunings->Value[Physics::Tunings::AERODYNAMICS];
    const UMath::Vector3 force = UVector3(state.linear_vel) * -d;

    UMath::Vector3 point = state.cog;
    // With at least two wheels down, releasing the throttle lowers the point of attack by up to
    // 0.1. A rearward force below the centre of gravity tips the nose down, as braking does.
    if (state.ground_effect >= 0.5f)
        point.y += OffThrottleDragCenterHeight * (1.0f - state.gas_input);
    UMath::Vector3 worldPoint;
    VU0_MATRIX4_vect3mult(point, state.matrix, worldPoint);
    mIOwner->GetRigidBody()->ResolveForce(force, worldPoint);
}

void Chassis::DoDownforce(const State &state, float aeroPct, float frontAxleZ, float rearAxleZ,
                          const Physics::Tunings *tunings)
{
    // In the air the downforce fades as the car tilts and is 0 once it is on its side or roof.
    // With two wheels down the tilt is ignored, so a banked road does not reduce it.
    float u = std::max(0.0f, state.GetUpVector().y);
    if (state.ground_effect >= 0.5f)
        u = 1.0f;

    const UMath::Vector3 &forward = state.GetForwardVector();
    const UMath::Vector3 travel = state.speed > 0.0001f ? UVector3(state.linear_vel) * (1.0f / state.speed) : forward;
    // The square root of the cosine between travel and nose. Sliding at 60 degrees gives about
    // 0.71; fully sideways or backwards would give 0 and is raised to 0.4. Near standstill the
    // travel direction is taken as forward, which avoids dividing by zero.
    float a = std::pow(std::max(0.0f, VU0_v3dotprod(travel, forward)), AeroDropOff);
    a = std::max(a, AeroDropOffMin);

    float f = aeroPct * u * a * Physics::Info::AerodynamicDownforce(mAttributes, state.speed);
    if (state.ground_effect <= 0.0f)
        f *= 0.8f;
    if (tunings != nullptr)
        f = f + f * 0.25f * tunings->Value[Physics::Tunings::AERODYNAMICS];
    // Written as a negated test so that a value that is not a number is turned away along with
    // zero and negative ones.
    if (!(f > 0.0f))
        return;

    // On the ground the downforce acts between the axles; in the air at the centre of gravity.
    UMath::Vector3 point = state.cog;
    // AERO_CG is a percentage from the rear axle to the front one. With axles at 1.3 and -1.3 and
    // a value of 45, the point lies at -1.3 + 2.6 * 0.45 = -0.13.
    if (state.ground_effect > 0.0f)
        point.z = rearAxleZ + (frontAxleZ - rearAxleZ) * mAttributes.AERO_CG() * 0.01f;
    UMath::Vector3 worldPoint;
    VU0_MATRIX4_vect3mult(point, state.matrix, worldPoint);
    // The force points along the car's own down axis, not the world's, so on a slope it presses
    // the car onto the surface.
    const UMath::Vector3 force = ToWorld({0.0f, -f, 0.0f}, state.matrix);
    mIOwner->GetRigidBody()->ResolveForce(force, worldPoint);
}

void Chassis::DoJumpStabilizer(const State &state)
{
    if (mRBComplex == nullptr)
        return;
    const int n = GetNumWheelsOnGround();
    const UMath::Vector4 &ground = mRBComplex->GetGroundNormal();
    const UMath::Vector3 normal = {ground.x, ground.y, ground.z};
    // The fourth component of the ground plane, negated, is used as the height above the ground in
    // the tests below.
    const float h = -ground.w;
    const UMath::Vector3 &up = state.GetUpVector();
    const UMath::Vector3 &right = state.GetRightVector();
    const UMath::Vector3 &forward = state.GetForwardVector();
    const float c = VU0_v3dotprod(normal, up);

    UMath::Vector3 force = kZero;
    UVector3 torque = kZero;
    bool applied = false;

    // Time and peak height build up only while no wheel touches. A single wheel on the ground
    // resets both, so a bounce starts a new jump.
    if (n == 0)
    {
        mJumpTime += state.time;
        mJumpAlititude = std::max(mJumpAlititude, h);
        float g = 3.0f;
        // Late in a long, high and level jump the extra pull grows as the ground nears, to bring
        // the car down firmly. At height 3 and speed 20 it is 3 + 10 * 0.5 * 1 = 8, and it cannot
        // exceed 13.
        if (mJumpTime > 1.0f && c > 0.96f && mJumpAlititude > 2.0f && state.linear_vel.y < 0.0f && h < 6.0f)
            g = 3.0f + 10.0f * (1.0f - Clamp(h / 6.0f, 0.0f, 1.0f)) * Clamp(state.speed / 20.0f, 0.0f, 1.0f);
        // Scaled by mass, so the added acceleration is the same for light and heavy cars.
        force.y -= state.mass * g;
        applied = true;
    }
    else
    {
        mJumpTime = 0.0f;
        mJumpAlititude = 0.0f;
    }

    // Damps pitch and roll while the car is nearly upright with at most one wheel down and its
    // body touches nothing. The yaw part is zero, so the car can still turn in the air.
    if (n < 2 && up.y > 0.8f && !mRBComplex->IsInGroundContact())
    {
        const float s = Clamp(state.speed / 5.0f, 0.0f, 1.0f);
        const float k = JumpStabilization.GetValue(VU0_sqrt(VU0_v3lengthsquare(state.local_angular_vel)));
        UMath::Vector3 local = {state.local_angular_vel.x * state.inertia.x, 0.0f,
                                state.local_angular_vel.z * state.inertia.z};
        // Spin times inertia is angular momentum, so the gain acts as a decay rate per second,
        // independent of the car's size. The effect fades out below 5 m/s.
        torque += ToWorld(UVector3(local) * (-s * k), state.matrix);
        applied = true;
    }

    if (n == 0 && normal.y > 0.9f && up.y > 0.1f && c > 0.8f && h > 0.000001f)
    {
        // The aligning torque is strongest close to the ground and gone at a height of 15, so the
        // car is levelled mainly for landing.
        const float t = Clamp(h / 15.0f, 0.0f, 1.0f);
        const float s = Clamp(state.speed / 5.0f, 0.0f, 1.0f);
        // Right crossed with the ground normal is the nose direction the car would have if it lay
        // level with the ground, and the torque turns the nose towards it.
        const UMath::Vector3 pitchAxis = UVUnit(UVCross(right, normal));
        const float p = VU0_v3dotprod(pitchAxis, forward);
        // Within about 8 degrees nothing is done. That also keeps the cross product away from zero
        // length, where it has no direction to normalise. Since p - 1 is negative, the torque
        // turns back towards the target, harder the larger the error.
        if (p < 0.99f)
            torque += UVUnit(UVCross(pitchAxis, forward)) * (state.mass * s * (1.0f - t) * (p - 1.0f) * 40.0f);
        // The same for roll, with half the strength: normal crossed with forward is where the
        // right side would point on level ground.
        const UMath::Vector3 rollAxis = UVUnit(UVCross(normal, forward));
        const float r = VU0_v3dotprod(rollAxis, right);
        if (r < 0.99f)
            torque += UVUnit(UVCross(rollAxis, right)) * (state.mass * s * (1.0f - t) * 20.0f * (r - 1.0f));
        applied = true;
    }

    if (applied)
        mIOwner->GetRigidBody()->Resolve(force, torque);
}

// Heat stays between 0 and 1. During staging one wheel slipping by more than 0.5 warms the tyres,
// from cold to full in 3 seconds, and without slip the heat holds. Outside staging it drains in 6
// seconds.
void Chassis::DoTireHeat(const State &state)
{
    if ((state.flags & State::IS_STAGING) != 0)
    {
        for (unsigned int i = 0; i < GetNumWheels(); ++i)
        {
            if (GetWheelSlip(i) > 0.5f)
            {
                mTireHeat = std::min(1.0f, mTireHeat + state.time / 3.0f);
                // Stops at the first slipping wheel, so the rate does not depend on how many
                // wheels spin.
                break;
            }
        }
    }
    else
        mTireHeat = std::max(0.0f, mTireHeat - state.time / 6.0f);
}

float Chassis::ComputeMaxSlip(const State &state) const
{
    if (state.gear == G_REVERSE)
        return kReverseMaxSlip;
    // Rises from 0.5 at speeds up to 10 to 1.5 at 71 and above; at 40.5, halfway, it is 1.0.
    return Clamp((state.speed - 10.0f) / (kReverseMaxSlip - 10.0f), 0.0f, 1.0f) + 0.5f;
}

float Chassis::ComputeLateralGripScale(const State &state) const
{
    if (state.driver_style == STYLE_DRAG)
        return 3.0f;
    return 1.2f * GripRangeTable.GetValue(Clamp(state.speed / kGripTableTopSpeed, 0.0f, 1.0f));
}

float Chassis::ComputeTractionScale(const State &state) const
{
    // Reverse is tested before the driving style, so a car in drag style that backs up also gets
    // 2.0.
    if (state.gear == G_REVERSE)
        return 2.0f;
    if (state.driver_style == STYLE_DRAG)
        return 1.1f;
    return 1.1f * TractionRangeTable.GetValue(Clamp(state.speed / kGripTableTopSpeed, 0.0f, 1.0f));
}

float Chassis::CalculateUndersteerFactor() const
{
    if (mVehicle == nullptr || mRBComplex == nullptr)
        return 0.0f;
    const float speed = VU0_sqrt(VU0_v3lengthsquare(mRBComplex->GetLinearVelocity()));
    const float skid = (GetWheelSkid(0) + GetWheelSkid(1)) * 0.5f;
    const float steer = (GetWheelSteer(0) + GetWheelSteer(1)) * 0.5f;
    // Counts when the front wheels slide against the direction they are steered. The result is the
    // sideways share of the speed: a skid of 3 at speed 12 gives 0.25. The speed tests exclude
    // reversing and keep the divisor above 1.
    if (mVehicle->GetSpeed() > 0.0f && speed > 1.0f && steer * skid < 0.0f)
        return std::min(1.0f, std::fabs(skid) / speed);
    return 0.0f;
}

float Chassis::CalculateOversteerFactor() const
{
    if (mVehicle == nullptr || mRBComplex == nullptr)
        return 0.0f;
    const float speed = VU0_sqrt(VU0_v3lengthsquare(mRBComplex->GetLinearVelocity()));
    // Uses the rear wheels and needs no steering condition, as a slide to either side counts.
    if (mVehicle->GetSpeed() > 0.0f && speed > 1.0f)
        return std::min(1.0f, std::fabs((GetWheelSkid(2) + GetWheelSkid(3)) * 0.5f) / speed);
    return 0.0f;
}

Chassis::SleepState Chassis::DoSleep(const State &state)
{
    if ((state.flags & State::IS_STAGING) != 0 || mRBComplex == nullptr)
        return SS_NONE;
    const float spin = VU0_sqrt(VU0_v3lengthsquare(state.angular_vel));

    bool allDown = true;
    for (unsigned int i = 0; i < GetNumWheels(); ++i)
        allDown = allDown && IsWheelOnGround(i);
    // Full rest needs a slow car with all wheels down, a brake held, no throttle, little spin and
    // no collision, so a car that has just been hit is not frozen in place.
    if (state.speed < 0.5f && allDown && state.brake_input + state.ebrake_input > 0.0f && state.gas_input == 0.0f &&
        spin < 0.25f && !mRBComplex->HasHadCollision())
    {
        // The slower the car, the stronger the damping: 0.7 at a speed of 0.3 and 1 when it has
        // practically stopped.
        mRBComplex->Damp(state.speed < 0.000001f ? 1.0f : 1.0f - state.speed);
        for (unsigned int i = 0; i < GetNumWheels(); ++i)
            SetWheelAngularVelocity(static_cast<int>(i), 0.0f);
        return SS_ALL;
    }

    // The limit of 1 matters to DoLateralSleep, which uses the speed as a fraction and would add
    // sideways force instead of cancelling it above that.
    if (state.speed < 1.0f && spin < 0.25f && state.gas_input <= 0.0f)
    {
        DoLateralSleep(state);
        return SS_LATERAL;
    }
    return SS_NONE;
}

// Scales this step's sideways force and yaw torque, and the sideways speed and yaw rate, by the
// speed, so that a car creeping without throttle does not slide or turn on its own.
void Chassis::DoLateralSleep(const State &state)
{
    IRigidBody *body = mIOwner->GetRigidBody();
    const float keep = 1.0f - state.speed;
    // The force and torque read here are those gathered so far in this step, so forces applied
    // after this call are not reduced.
    const UMath::Vector3 localForce = ToLocal(mRBComplex->GetForce(), state.matrix);
    const UMath::Vector3 localTorque = ToLocal(mRBComplex->GetTorque(), state.matrix);
    body->Resolve(ToWorld({-localForce.x * keep, 0.0f, 0.0f}, state.matrix),
                  ToWorld({0.0f, -localTorque.y * keep, 0.0f}, state.matrix));

    UMath::Vector3 velocity = state.local_vel;
    // At a speed of 0.25 three quarters of the sideways force are cancelled and a quarter of the
    // sideways velocity is kept, so the slide dies out as the car comes to rest.
    velocity.x *= state.speed;
    body->SetLinearVelocity(ToWorld(velocity, state.matrix));
    UMath::Vector3 spin = state.local_angular_vel;
    spin.y *= state.speed;
    body->SetAngularVelocity(ToWorld(spin, state.matrix));
}

void Chassis::SetCOG(float frontBiasOffset, float rideHeightOffset)
{
    if (mRBComplex == nullptr)
        return;
    const float frontAxle = mAttributes.FRONT_AXLE();
    const float rear = frontAxle - mAttributes.WHEEL_BASE();
    // The front weight share is a percentage of the way from the rear axle to the front one: axles
    // at 1.3 and -1.3 with 55 give 0.13. With no wheel down the point moves midway between the
    // axles, so neither end is the heavier one in a jump.
    const float bias = GetNumWheelsOnGround() > 0 ? (mAttributes.FRONT_WEIGHT_BIAS() + frontBiasOffset) * 0.01f : 0.5f;
    const float z = rear + (frontAxle - rear) * bias;

    const AxlePair &rideHeight = mAttributes.RIDE_HEIGHT();
    const float r = std::max(rideHeight.Front + rideHeightOffset, rideHeight.Rear + rideHeightOffset) * kInchToMetre;
    // Turns a height above the road into one relative to the body's centre. A roll centre of 15
    // inches is 0.381 m; with a dimension of 0.6 and a ride height of 0.1524 the result is 0.381 -
    // 0.7524 = -0.3714.
    const float y = mAttributes.ROLL_CENTER() * kInchToMetre - (mRBComplex->GetDimension().y + r);
    mRBComplex->SetCenterOfGravity({0.0f, y, z});
}

void Chassis::ComputeAckerman(float steering, const State &state, UMath::Vector4 *left, UMath::Vector4 *right) const
{
    // Steering is given in whole turns, and values past half a turn count as left: 0.1 is 36
    // degrees to the right, while 0.95 wraps to 18 degrees to the left.
    float a = steering * 2.0f * kPi;
    if (a > kPi)
        a -= 2.0f * kPi;
    const bool rightTurn = a >= 0.0f;
    a = std::fabs(a);

    const float wheelBase = mAttributes.WHEEL_BASE();
    // The outer wheel runs on a wider circle and needs a smaller angle. With an angle of 0.4, a
    // wheel base of 2.6 and a track of 1.5, it gets 1.04 / 3.2 = 0.325.
    const float denominator = mAttributes.TRACK_WIDTH().Front * a + wheelBase;
    // A record without geometry would divide 0 by 0: the outer wheel then stays straight.
    const float b = denominator != 0.0f ? wheelBase * a / denominator : 0.0f;

    // The inner wheel always takes the full angle.
    const float leftAngle = rightTurn ? b : -a;
    const float rightAngle = rightTurn ? a : -b;
    // Each result holds the wheel's heading in the world in its first three components and the
    // signed angle, positive to the right, in the fourth.
    const UMath::Vector3 leftHeading = ToWorld({std::sin(leftAngle), 0.0f, std::cos(leftAngle)}, state.matrix);
    const UMath::Vector3 rightHeading = ToWorld({std::sin(rightAngle), 0.0f, std::cos(rightAngle)}, state.matrix);
    *left = {leftHeading.x, leftHeading.y, leftHeading.z, leftAngle};
    *right = {rightHeading.x, rightHeading.y, rightHeading.z, rightAngle};
}

float Chassis::GuessCompression(unsigned int wheel, float load) const
{
    // A load that presses down is negative; zero or an upward load compresses nothing.
    if (load >= 0.0f)
        return 0.0f;
    const float rate = OfAxle(mAttributes.SPRING_STIFFNESS(), wheel) * kLbPerInchToNPerMetre;
    // A record without a spring rate would divide by zero: no compression is guessed then.
    if (!(rate > 0.0f))
        return 0.0f;
    // Each wheel is taken to carry a quarter of the load, and the result is a positive length in
    // metres. A load of -12000 on a spring of 200 lb per inch, about 35025 N/m, gives 3000 /
    // 35025, or roughly 0.086.
    return -(load * 0.25f) / rate;
}

float Chassis::GetRideHeight(unsigned int wheel) const
{
    return OfAxle(mAttributes.RIDE_HEIGHT(), wheel) * kInchToMetre;
}

float Chassis::GetRenderMotion() const
{
    return mAttributes.RENDER_MOTION();
}
