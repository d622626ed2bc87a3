/*
 * Adapts the general rigid body to a car: it changes collision moments, decides what the body
 * collides with and when it may sleep, and counts wheels as contacts. Most hooks run the RigidBody
 * version and then adjust or narrow its answer. OnTaskSimulate advances the state the rules read
 * later: the frame counter, the invulnerability timer and the time a wreck has stood on its
 * wheels. The vehicle and suspension are cached pointers that may be null, so they are tested
 * before use.
 */
#include "physics/rb_vehicle.h"

#include "base/bprintf.h"
#include "physics/collision_response.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/isuspension.h"

namespace
{
Behavior::Prototype gRBVehiclePrototype(UCrc32("RBVehicle"), &RBVehicle::Construct);
Behavior::Prototype gRBCopPrototype(UCrc32("RBCop"), &RBCop::Construct);

// The trigger kinds a vehicle sets off beside a body's.
constexpr unsigned int kTriggerFlag_PlayerActivated = 0x4;
constexpr unsigned int kTriggerFlag_AIActivated = 0x8;
constexpr unsigned int kTriggerFlag_VehicleActivated = 0x20;
constexpr unsigned int kTriggerFlag_CopActivated = 0x20000;

constexpr uint32_t kKey_NO_CAR_EFFECT = Attrib::Gen::Hash32("NO_CAR_EFFECT");

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

UMath::Vector3 Scaled(const UMath::Vector3 &v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// Scales the inertia only; callers set the mass themselves so that the two stay in proportion.
void ScaleMoment(Dynamics::Collision::Moment &moment, float k)
{
    moment.SetInertia(Scaled(moment.GetInertia(), k));
}

const IVehicle *VehicleOf(const RigidBody &body)
{
    const ISimable *owner = body.GetOwner();
    IVehicle *vehicle = nullptr;
    return owner != nullptr && owner->QueryInterface(&vehicle) ? vehicle : nullptr;
}

const ISuspension *SuspensionOf(const RigidBody &body)
{
    const ISimable *owner = body.GetOwner();
    ISuspension *suspension = nullptr;
    return owner != nullptr && owner->QueryInterface(&suspension) ? suspension : nullptr;
}
} // namespace

// Rejects a null owner before construction, because the constructor looks interfaces up through
// it. A slot number of kMaxBodies or more means that none is free.
const RBComplexParams *RBVehicle::CheckParams(const BehaviorParams &params)
{
    const RBComplexParams *rb = FetchParams<RBComplexParams>(params.fparams);
    if (rb == nullptr)
        return nullptr;
    if (params.fowner == nullptr)
    {
        bReleasePrintf("RBVehicle: no owner to publish the body in\n");
        return nullptr;
    }
    if (AssignSlot() >= kMaxBodies)
    {
        bReleasePrintf("RBVehicle: all %u slots are taken\n", kMaxBodies);
        return nullptr;
    }
    return rb;
}

Behavior *RBVehicle::Construct(const BehaviorParams &params)
{
    return ConstructAs<RBVehicle>(params);
}

Behavior *RBCop::Construct(const BehaviorParams &params)
{
    return ConstructAs<RBCop>(params);
}

RBVehicle::RBVehicle(const BehaviorParams &params, const RBComplexParams &rb)
    : RigidBody(params, rb), IRBVehicle(params.fowner), mVehicle(params.fowner->Find<IVehicle>()),
      mSuspension(params.fowner->Find<ISuspension>()), mDeadOnWheels(0.0f), mFrame(0), mCollisionCOG{0.0f, 0.0f, 0.0f},
      mCollisionMass(0.0f), mObjectCollisionsEnabled(true), mInvulnerableState(INVULNERABLE_NONE),
      mInvulnerableTimer(0.0f), mLastPenetration(0.0f), mPlayerReactions()
{
}

bool RBVehicle::IsPlayerOwned() const
{
    return mIOwner->IsPlayer();
}

RBVehicle::~RBVehicle()
{
    mPlayerReactions.Change(static_cast<const Attrib::Collection *>(nullptr));
}

void RBVehicle::SetInvulnerability(eInvulnerablitiy state, float time)
{
    mInvulnerableState = state;
    mInvulnerableTimer = time;
}

void RBVehicle::SetPlayerReactions(const Attrib::Gen::collisionreactions &reactions)
{
    mPlayerReactions = reactions;
}

// The contact point's side picks front or rear, and how squarely the normal lies along the forward
// axis picks the plain or the side record. With forward (0, 0, 1), a contact 2 m ahead and a
// normal of (0, 0, -1), along is -1, its size is 1, and the front record is chosen. A contact
// exactly level with the body's position counts as rear. The reactions must be valid, as
// ApplyPlayerReaction checks.
const CollisionReactionRecord &RBVehicle::ChooseReaction(const Dynamics::Collision::Plane &plane) const
{
    const UMath::Vector3 &forward = GetForwardVector();
    const UMath::Vector3 &position = RigidBody::GetPosition();
    const UMath::Vector3 d = {plane.point.x - position.x, plane.point.y - position.y, plane.point.z - position.z};
    const bool ahead = Dot(d, forward) > 0.0f;
    const float along = Dot(plane.normal, forward);
    const bool headOn = (along < 0.0f ? -along : along) >= kSideReaction;
    const uint32_t key = ahead ? (headOn ? kKey_FRONT_REACTION : kKey_FRONTSIDE_REACTION)
                               : (headOn ? kKey_REAR_REACTION : kKey_REARSIDE_REACTION);
    return *static_cast<const CollisionReactionRecord *>(
        Attrib::Gen::ReadAttribute(mPlayerReactions, key, 0, sizeof(CollisionReactionRecord)));
}

// The step

void RBVehicle::OnTaskSimulate(float dT)
{
    RigidBody::OnTaskSimulate(dT);
    ++mFrame;
    // The timer stands still until kInvulnerabilityHold has passed since DoPenetration last
    // refused a contact, so the protection does not run out while bodies still overlap.
    if (mInvulnerableState != INVULNERABLE_NONE && Sim::GetTime() > mLastPenetration + kInvulnerabilityHold)
    {
        mInvulnerableTimer -= dT;
        if (mInvulnerableTimer <= 0.0f)
        {
            mInvulnerableTimer = 0.0f;
            mInvulnerableState = INVULNERABLE_NONE;
        }
    }
    // More than half the wheels must touch: three of four, as two are not enough. A single step
    // that fails any of these conditions starts the count again from zero.
    const bool standing = mSuspension != nullptr && mVehicle != nullptr && mVehicle->IsDestroyed() &&
                          !IsPlayerOwned() && WheelsOnGround() > mSuspension->GetNumWheels() / 2;
    mDeadOnWheels = standing ? mDeadOnWheels + dT : 0.0f;
}

void RBVehicle::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The cached pointer would otherwise go on naming the suspension that was replaced.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
    RigidBody::OnBehaviorChange(mechanic);
}

void RBVehicle::OnBeginFrame(float dT)
{
    if (mVehicle != nullptr && mVehicle->IsStaging() && IsModeling() && !mVehicle->IsAnimating())
        HoldStaging(dT);
    else
        RigidBody::OnBeginFrame(dT);
}

// A staging car may only bounce on its springs: no travel, and no yaw spin kept from one step to the
// next (the turn the step itself integrates stays, so a burnout's fish-tail creeps the heading).
void RBVehicle::HoldStaging(float dT)
{
    // Taken before the step, because the step moves the body and this x and z are put back at the
    // end.
    const UMath::Vector3 held = RigidBody::GetPosition();
    RigidBody::OnBeginFrame(dT);
    UMath::Vector3 linear = RigidBody::GetLinearVelocity();
    UMath::Vector3 angular = RigidBody::GetAngularVelocity();
    // The velocities are cleared in the body's own axes, so a car at any heading loses its forward
    // and sideways speed but keeps bounce, pitch and roll. They are directions, not points, hence
    // the false.
    ConvertWorldToLocal(linear, false);
    ConvertWorldToLocal(angular, false);
    linear.x = 0.0f;
    linear.z = 0.0f;
    angular.y = 0.0f;
    ConvertLocalToWorld(linear, false);
    ConvertLocalToWorld(angular, false);
    RigidBody::SetLinearVelocity(linear);
    RigidBody::SetAngularVelocity(angular);
    // Only the height reached in the step is kept. On a slope the remaining body-vertical speed
    // has a horizontal part, and this cancels its travel.
    RigidBody::SetPosition({held.x, RigidBody::GetPosition().y, held.z});
}

// Collision hooks

void RBVehicle::ModifyCollision(const SimSurface &surface, const Dynamics::Collision::Plane &plane,
                                Dynamics::Collision::Moment &moment)
{
    RigidBody::ModifyCollision(surface, plane, moment);
    if (IsPlayerOwned())
    {
        // For unit vectors, 1 means driving straight into the wall, 0 a wall alongside and -1
        // backing into it.
        const float f = -Dot(plane.normal, GetForwardVector());
        if (f >= -1.0f)
        {
            // s grows with closing speed up to kWallYawSpeed, and h maps f from -1..1 to 0..1. A
            // head-on hit at that speed gives s = 1 and h = 1, so yaw inertia is multiplied by 1 +
            // kWallYawScale; a wall alongside gives h = 0.5 and half the increase. More yaw
            // inertia means the hit spins the car less.
            const float s = Clamp01(-Dot(plane.normal, RigidBody::GetLinearVelocity()) / kWallYawSpeed);
            const float h = Clamp01((f + 1.0f) * 0.5f);
            moment.SetElasticity(0.0f);
            UMath::Vector3 inertia = moment.GetInertia();
            inertia.y *= 1.0f + kWallYawScale * s * h;
            moment.SetInertia(inertia);
        }
    }
    // Applies to every vehicle, player or not, and discards the height the base left.
    UMath::Vector3 cg = moment.GetCG();
    cg.y = 0.0f;
    moment.SetCG(cg);
}

void RBVehicle::ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                                Dynamics::Collision::Moment &moment)
{
    RigidBody::ModifyCollision(other, plane, moment);
    // An animating car skips the reactions below, and its immobile moment also skips the mass
    // override.
    if (mVehicle != nullptr && mVehicle->IsAnimating())
        moment.MakeImmobile(true, 0.0f);
    else if (other.GetSimableType() == SIMABLE_VEHICLE)
    {
        if (!IsPlayerOwned())
            ApplyPlayerReaction(other, plane, moment);
        else
            LowerPlayerCG(other, plane, moment);
    }
    else if (other.GetSimableType() == SIMABLE_SMACKABLE)
        ApplySmackable(other, moment);

    // Runs after the reactions and so replaces any mass they set. Inertia follows by the ratio: a
    // mass of 1000 with a MassScale of 2 becomes 2000, and a collision mass of 3000 then scales
    // inertia by 1.5, three times the start in all. The old mass must be read before SetMass, and
    // a zero mass gives zero inertia instead of a division by zero.
    if (mCollisionMass > kMinCollisionMass && !moment.IsImmobile())
    {
        const float mass = moment.GetMass();
        ScaleMoment(moment, mass > 0.0f ? mCollisionMass / mass : 0.0f);
        moment.SetMass(mCollisionMass);
    }
    moment.SetCG(moment.GetCG() + mCollisionCOG);
}

void RBVehicle::ApplyPlayerReaction(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                                    Dynamics::Collision::Moment &moment) const
{
    if (!mPlayerReactions.IsValid())
        return;
    const IVehicle *hitter = VehicleOf(other);
    // Only a hit from a car driven by a racer or a human counts; the body itself is not the
    // player's, as the caller has checked.
    if (hitter == nullptr || !(hitter->GetDriverClass() == DRIVER_RACER || hitter->GetDriverClass() == DRIVER_HUMAN))
        return;
    const CollisionReactionRecord &r = ChooseReaction(plane);
    moment.SetElasticity(Clamp01(moment.GetElasticity() + r.Elasticity));
    // A scale of zero or less leaves mass and inertia alone, while the elasticity and CG changes
    // still apply.
    if (r.MassScale > 0.0f)
    {
        ScaleMoment(moment, r.MassScale);
        moment.SetMass(moment.GetMass() * r.MassScale);
    }
    moment.SetCG(moment.GetCG() + UMath::Vector3{0.0f, r.RollHeight, r.WeightBias});
}

void RBVehicle::LowerPlayerCG(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                              Dynamics::Collision::Moment &moment) const
{
    const ISuspension *theirs = SuspensionOf(other);
    // Both cars need at least three wheels down; otherwise the CG stays as the base set it.
    if (mSuspension == nullptr || WheelsOnGround() <= 2 || theirs == nullptr || theirs->GetNumWheelsOnGround() <= 2)
        return;
    UMath::Vector3 cg = moment.GetCG();
    // Replaces the height instead of shifting it. With the contact at y = 1.0 and the body at 0.6,
    // the CG height becomes 0.4 - kPlayerCGDrop, which is kPlayerCGDrop below the contact.
    cg.y = plane.point.y - RigidBody::GetPosition().y - kPlayerCGDrop;
    moment.SetCG(cg);
}

// A prop marked to have no effect on cars takes the whole impulse.
void RBVehicle::ApplySmackable(const RigidBody &other, Dynamics::Collision::Moment &moment) const
{
    const ISimable *owner = other.GetOwner();
    // A prop that is itself immobile, or has no owner to read attributes from, leaves the moment
    // unchanged.
    if (other.IsImmobile() || owner == nullptr)
        return;
    const bool noCarEffect =
        *static_cast<const bool *>(Attrib::Gen::ReadAttribute(owner->GetAttributes(), kKey_NO_CAR_EFFECT, 0, 1));
    if (noCarEffect)
        moment.MakeImmobile(true, 0.0f);
}

// Answers false while invulnerable and notes the time, which holds back the countdown in
// OnTaskSimulate.
bool RBVehicle::DoPenetration(const RigidBody &)
{
    if (mInvulnerableState == INVULNERABLE_NONE)
        return true;
    mLastPenetration = Sim::GetTime();
    return false;
}

// Rules

unsigned int RBVehicle::WheelsOnGround() const
{
    // A negative count becomes zero, since converting it to unsigned would give a huge number of
    // wheels.
    const int n = mSuspension != nullptr ? mSuspension->GetNumWheelsOnGround() : 0;
    return n > 0 ? static_cast<unsigned int>(n) : 0u;
}

bool RBVehicle::ShouldSleep() const
{
    if ((mVehicle != nullptr && mVehicle->IsAnimating()) || HasHadObjectCollision())
        return false;
    // With any wheel down, sleep has to wait until the car has been a standing wreck for
    // kDeadSleepTime. With no wheel down, the base rule decides alone.
    if (WheelsOnGround() > 0 && mDeadOnWheels < kDeadSleepTime)
        return false;
    return RigidBody::ShouldSleep();
}

bool RBVehicle::CanCollideWith(const RigidBody &other) const
{
    return mObjectCollisionsEnabled && RigidBody::CanCollideWith(other);
}

bool RBVehicle::CanCollideWithWorld() const
{
    // Thins out world tests for traffic that has not yet hit anything. Below the slow limit it is
    // tested on every fourth frame, so frame 8 tests and frames 9 to 11 do not; below the fast
    // limit on every second frame; above it on each. The first collision ends the saving.
    // Comparing squared speeds avoids a square root.
    if (mVehicle != nullptr && mVehicle->GetDriverClass() == DRIVER_TRAFFIC && !HasHadCollision())
    {
        const UMath::Vector3 &v = RigidBody::GetLinearVelocity();
        const float speedSquared = Dot(v, v);
        if (speedSquared < kSlowSpeedSquared)
        {
            if ((mFrame & 3) != 0)
                return false;
        }
        else if (speedSquared < kFastSpeedSquared && (mFrame & 1) != 0)
            return false;
    }
    if (IsPlayerOwned())
        return true;
    return RigidBody::CanCollideWithWorld();
}

// The suspension carries a non-player car standing on all its wheels.
bool RBVehicle::CanCollideWithGround() const
{
    // The car must have more than two wheels, and an earlier object collision turns the body's
    // ground test back on.
    if (!IsPlayerOwned() && mSuspension != nullptr && mSuspension->GetNumWheels() > 2 &&
        WheelsOnGround() == mSuspension->GetNumWheels() && !HasHadObjectCollision())
        return false;
    return RigidBody::CanCollideWithGround();
}

// A car held up by its suspension may have no body contact at all, so wheels count here and in
// GetNumContactPoints.
bool RBVehicle::IsInGroundContact() const
{
    return WheelsOnGround() > 0 || RigidBody::IsInGroundContact();
}

unsigned int RBVehicle::GetNumContactPoints() const
{
    return RigidBody::GetNumContactPoints() + WheelsOnGround();
}

unsigned int RBVehicle::GetTriggerFlags() const
{
    unsigned int flags = RigidBody::GetTriggerFlags();
    // A body that sets off no triggers must stay at zero; adding the vehicle kinds would make it
    // set some off.
    if (flags == 0)
        return 0;
    // A player's car adds 0x24 and any other 0x28; a cop driver adds 0x20000 on top, giving
    // 0x20028 for a cop that is not the player's.
    flags |= IsPlayerOwned() ? kTriggerFlag_PlayerActivated | kTriggerFlag_VehicleActivated
                             : kTriggerFlag_AIActivated | kTriggerFlag_VehicleActivated;
    if (mVehicle != nullptr && mVehicle->GetDriverClass() == DRIVER_COP)
        flags |= kTriggerFlag_CopActivated;
    return flags;
}

void RBVehicle::PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position)
{
    RigidBody::PlaceObject(orientation, position);
    // Time stood as a wreck in the old place must not count towards sleep in the new one.
    mDeadOnWheels = 0.0f;
}

// RBCop keeps the vehicle body's hooks under its own class.

void RBCop::ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                            Dynamics::Collision::Moment &moment)
{
    RBVehicle::ModifyCollision(other, plane, moment);
}

void RBCop::ModifyCollision(const SimSurface &surface, const Dynamics::Collision::Plane &plane,
                            Dynamics::Collision::Moment &moment)
{
    RBVehicle::ModifyCollision(surface, plane, moment);
}
