/*
 * Keeps per-wheel tyre state for racers and adds rules for when dragsters and cop cars are
 * destroyed, on top of the shared vehicle damage. A tyre goes from undamaged to punctured to
 * blown: Puncture starts a timer, the simulation step runs it down, and ResetDamage returns the
 * wheel to undamaged. Dragsters are judged at each collision by impact speed and speed lost. Cop
 * cars filter impacts as they arrive and use a periodic task to time how long they lie flipped.
 * Most overrides also call their DamageVehicle counterpart, so the base bookkeeping continues.
 */
#include "vehicle/damage_racer.h"

#include "events/event_catalogue.h"
#include "gameplay/inis.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/simable_type.h"
#include "profile/fe_database_entry.h"
#include "sim/icause.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "vehicle/isuspension.h"
#include "vehicle/performance_info.h"

#include <cmath>

namespace
{
Behavior::Prototype gDamageRacerPrototype(UCrc32("DamageRacer"), &DamageRacer::Construct);
Behavior::Prototype gDamageDragsterPrototype(UCrc32("DamageDragster"), &DamageDragster::Construct);
Behavior::Prototype gDamageHeliPrototype(UCrc32("DamageHeli"), &DamageHeli::Construct);
Behavior::Prototype gDamageCopCarPrototype(UCrc32("DamageCopCar"), &DamageCopCar::Construct);

constexpr unsigned int kWheels = 4;
// Up-vector tests of a car lying on its side or roof.
constexpr float kFlippedUp = 0.5f;

template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    // Without a DamageParams record no behaviour is built and the caller gets null.
    const DamageParams *damage = Behavior::FetchParams<DamageParams>(params.fparams);
    if (damage == nullptr)
        return nullptr;
    return new T(params, *damage);
}
} // namespace

Behavior *DamageRacer::Construct(const BehaviorParams &params)
{
    return Make<DamageRacer>(params);
}

Behavior *DamageDragster::Construct(const BehaviorParams &params)
{
    return Make<DamageDragster>(params);
}

Behavior *DamageHeli::Construct(const BehaviorParams &params)
{
    return Make<DamageHeli>(params);
}

Behavior *DamageCopCar::Construct(const BehaviorParams &params)
{
    return Make<DamageCopCar>(params);
}

// ---- Racer: tyres and the damage option ----

DamageRacer::DamageRacer(const BehaviorParams &params, const DamageParams &damage)
    : DamageVehicle(params, damage), ISpikeable(params.fowner), mSuspension(nullptr), mBlowOutTimes{}, mDamage{}
{
    mSuspension = mOwner->Find<ISuspension>();
}

DamageRacer::~DamageRacer() {}

void DamageRacer::OnBehaviorChange(const UCrc32 &mechanic)
{
    DamageVehicle::OnBehaviorChange(mechanic);
    // The cached pointer is looked up again when the suspension mechanic changes, since the old
    // one may no longer be valid.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
}

void DamageRacer::OnTaskSimulate(float dT)
{
    // With no suspension the timers hold their value rather than run down.
    if (mSuspension != nullptr)
        for (unsigned int wheel = 0; wheel < kWheels; ++wheel)
        {
            if (mDamage[wheel] != TIRE_DAMAGE_PUNCTURED || !(mBlowOutTimes[wheel] > 0.0f))
                continue;
            mBlowOutTimes[wheel] -= dT;
            if (mBlowOutTimes[wheel] <= 0.0f)
                BlowOut(wheel);
        }
    // The base step runs last, so it already sees tyres that blew out in this step.
    DamageVehicle::OnTaskSimulate(dT);
}

void DamageRacer::BlowOut(unsigned int wheel)
{
    mDamage[wheel] = TIRE_DAMAGE_BLOWN;
    mBlowOutTimes[wheel] = 0.0f;
    new ETireBlown(OwnerHandle(), wheel);
}

void DamageRacer::Puncture(unsigned int wheel)
{
    // Only an undamaged tyre can be punctured, so a second spike neither restarts the timer nor
    // revives a blown tyre. Wheel numbers above 3 are ignored.
    if (wheel >= kWheels || mDamage[wheel] != TIRE_DAMAGE_NONE)
        return;
    mDamage[wheel] = TIRE_DAMAGE_PUNCTURED;
    // Without a vehicle interface, the run-flat question is answered from the owner's own
    // attributes.
    const bool runFlat = mVehicle != nullptr
                             ? Physics::Info::HasRunflatTires(mVehicle->GetVehicleAttributes())
                             : Physics::Info::HasRunflatTires(Attrib::Gen::pvehicle(mIOwner->GetAttributes()));
    mBlowOutTimes[wheel] = runFlat ? kRunFlatBlowOutTime : kBlowOutTime;
    new ETirePunctured(OwnerHandle(), wheel);
}

eTireDamage DamageRacer::GetTireDamage(unsigned int wheel) const
{
    return wheel < kWheels ? static_cast<eTireDamage>(mDamage[wheel]) : TIRE_DAMAGE_NONE;
}

unsigned int DamageRacer::GetNumBlowouts() const
{
    unsigned int blown = 0;
    // Punctured tyres that are still counting down are not included.
    for (unsigned char damage : mDamage)
        if (damage == TIRE_DAMAGE_BLOWN)
            ++blown;
    return blown;
}

bool DamageRacer::CanDamageVisuals() const
{
    // With no profile database there is no option to consult, so damage shows.
    if (FEDatabase == nullptr)
        return true;
    return FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.Damage;
}

bool DamageRacer::IsLightDamaged(VehicleFX::ID light) const
{
    return CanDamageVisuals() && DamageVehicle::IsLightDamaged(light);
}

const DamageZone::Info &DamageRacer::GetZoneDamage() const
{
    // Static because the function returns a reference, which must outlive the call. Only the
    // reported zones are masked; the damage stored in the base is left as it is.
    static const DamageZone::Info undamaged;
    return CanDamageVisuals() ? DamageVehicle::GetZoneDamage() : undamaged;
}

void DamageRacer::ResetDamage()
{
    DamageVehicle::ResetDamage();
    for (unsigned int wheel = 0; wheel < kWheels; ++wheel)
    {
        mDamage[wheel] = TIRE_DAMAGE_NONE;
        mBlowOutTimes[wheel] = 0.0f;
    }
}

// ---- Dragster: totalling ----

void DamageDragster::OnCollision(const Sim::Collision::Info &info)
{
    DamageVehicle::OnCollision(info);
    CheckTotalled(info);
}

void DamageDragster::CheckTotalled(const Sim::Collision::Info &info)
{
    if (info.Type() == Sim::Collision::Info::GROUND || IsDestroyed() || mRB == nullptr)
        return;
    if (mVehicle != nullptr && mVehicle->IsAnimating())
        return;
    // If the owner is neither object of the collision, speed stays 0 and the final test fails.
    HSIMABLE__ *self = mIOwner->GetInstanceHandle();
    float speed = 0.0f;
    if (info.objA == self)
    {
        if ((info.flags & Sim::Collision::Info::kObjAImmobile) != 0)
            return;
        speed = std::sqrt(VU0_v3lengthsquare(info.objAVel));
    }
    else if (info.objB == self)
    {
        if ((info.flags & Sim::Collision::Info::kObjBImmobile) != 0)
            return;
        speed = std::sqrt(VU0_v3lengthsquare(info.objBVel));
    }
    // Both limits must be exceeded: about 44.7 m/s at impact and 17.9 m/s lost. An impact at 50
    // m/s that leaves the body at 30 loses 20 and destroys the car; one that leaves it at 35 loses
    // 15 and does not.
    if (speed > 0.0f && speed > kTotalSpeed && speed - mRB->GetSpeed() > kTotalLoss)
        Destroy();
}

// ---- Cop car: flipping over and props ----

DamageCopCar::DamageCopCar(const BehaviorParams &params, const DamageParams &damage)
    : DamageVehicle(params, damage), mFlippedOver(0.0f), mThinkTask(nullptr)
{
    mThinkTask = AddTask(UCrc32("Physics"), kThinkRate, 0.0f, Sim::TASK_FRAME_VARIABLE);
}

DamageCopCar::~DamageCopCar()
{
    // The task must go before the object does, or it could still be run on a destroyed behaviour.
    if (mThinkTask != nullptr)
        RemoveTask(mThinkTask);
    mThinkTask = nullptr;
}

void DamageCopCar::ResetDamage()
{
    DamageVehicle::ResetDamage();
    mFlippedOver = 0.0f;
}

void DamageCopCar::OnImpact(const UMath::Vector3 &arm, const UMath::Vector3 &normal, float force, float speed,
                            const SimSurface &surface, ISimable *other)
{
    // A smackable prop counts only if it is immobile or heavier than 2000 kg; one of exactly 2000
    // kg is ignored, as is one without a dynamics interface.
    if (other != nullptr && other->GetSimableType() == SIMABLE_SMACKABLE)
    {
        IDynamicsEntity *entity = nullptr;
        if (!other->QueryInterface(&entity))
            return;
        if (!entity->IsImmobile() && !(entity->GetMass() > kPropMass))
            return;
    }
    DamageVehicle::OnImpact(arm, normal, force, speed, surface, other);
}

bool DamageCopCar::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mThinkTask)
        return DamageVehicle::OnTask(task, dT);
    const bool animating = mVehicle != nullptr && mVehicle->IsAnimating();
    // While any of these conditions blocks the check, the flipped time is kept, not cleared.
    if (!IsDestroyed() && !animating && INIS::Get() == nullptr && !IsPaused())
        CheckUpright(dT);
    return true;
}

void DamageCopCar::CheckUpright(float dT)
{
    ISuspension *suspension = mOwner->Find<ISuspension>();
    ICollisionBody *body = mOwner->Find<ICollisionBody>();
    if (suspension == nullptr || body == nullptr || !body->IsModeling())
        return;
    const UMath::Vector3 &up = body->GetUpVector();
    const UMath::Vector4 &ground = body->GetGroundNormal();
    // Cosine of the angle between the car's up axis and the ground normal; 0.5 is 60 degrees.
    const float upOnGround = up.x * ground.x + up.y * ground.y + up.z * ground.z;
    // The tilt must exceed 60 degrees against both the ground and the world vertical, with at
    // least one wheel off the ground. A car standing square on a 70 degree bank has upOnGround 1,
    // so it is not flipped.
    const bool flipped = static_cast<unsigned int>(suspension->GetNumWheelsOnGround()) != suspension->GetNumWheels() &&
                         upOnGround < kFlippedUp && up.y < kFlippedUp;
    // A single check that finds the car not flipped restarts the count from zero.
    mFlippedOver = flipped ? mFlippedOver + dT : 0.0f;
    if (mFlippedOver > kFlippedTime)
        Destroy();
    // A flip attributed to the player destroys the car at once, without the six-second wait.
    if (flipped && FlippedByPlayer())
        Destroy();
}

bool DamageCopCar::FlippedByPlayer() const
{
    HCAUSE__ *handle = mIOwner->GetCausality();
    ICause *cause = handle != nullptr ? ICause::FindInstance(handle) : nullptr;
    IVehicle *player = IVehicle::First(VEHICLE_PLAYERS);
    // Cause and player are different interfaces, so they are matched through the COM object behind
    // each. A missing cause or player gives false.
    return cause != nullptr && player != nullptr && cause->GetCOMObject() == player->GetCOMObject();
}
