/*
 * Collision reports enter through OnCollision, which works out the force on this vehicle and hands
 * it to OnImpact; there the hit is placed in a zone and scaled by that zone's damagespecs record.
 * The result feeds the hit-point total, the stimuli for the zone's sequencer system and the zone's
 * visual level. Shock runs beside this: collisions between objects raise it and the simulation
 * step lets it fade. The rigid body and render pointers are borrowed from the owner's other
 * behaviours, so they are looked up again when those change.
 */
#include "vehicle/damage_vehicle.h"

#include "attrib/collection.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/simable_type.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "sim/sim_surface.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/irenderable.h"

#include <cmath>
#include <cstdint>

namespace
{
Behavior::Prototype gDamageVehiclePrototype(UCrc32("DamageVehicle"), &DamageVehicle::Construct);

// Body-frame normal component beyond which a corner, roof or underside hit counts as one.
constexpr float kZoneNormal = 0.8f;
constexpr float kMinImpactSpeed = 1.0f; // m/s
constexpr unsigned int kMaxImpacts = 6;
constexpr unsigned int kMaxVisualLevel = 2;
// Lies above the limit of 5 that RaiseVisualLevel tests, so a later impact cannot pull a destroyed
// zone back to level 1 or 2.
constexpr unsigned int kDestroyedLevel = 6;
constexpr float kForceUnit = 1000.0f;

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(VU0_v3lengthsquare(v));
}
} // namespace

Behavior *DamageVehicle::Construct(const BehaviorParams &params)
{
    const DamageParams *damage = FetchParams<DamageParams>(params.fparams);
    if (damage == nullptr)
        return nullptr;
    return new DamageVehicle(params, *damage);
}

DamageVehicle::DamageVehicle(const BehaviorParams &params, const DamageParams &)
    : VehicleBehavior(params, 1), IDamageable(params.fowner),
      IDamageableVehicle(params.fowner), EventSequencer::IContext(this), mRB(nullptr), mDamageTotal(0.0f), mShockTimer(0.0f),
      mSpecs(FindSpecs(params.fowner->GetAttributes(), params.fowner->GetAttributes().IsValid())),
      mIRBComplex(nullptr), mRenderable(nullptr), mZoneDamage(), mLastImpactSpeed{0.0f, 0.0f, 0.0f}, mLightDamage(0)
{
    mIRBComplex = mOwner->Find<ICollisionBody>();
    mRB = mOwner->Find<IRigidBody>();
    mRenderable = mOwner->Find<IRenderable>();
    // Registered last, so that a collision reported from here on finds the pointers above already
    // looked up.
    Sim::Collision::AddListener(this, static_cast<IDamageable *>(this), "DamageVehicle");
}

DamageVehicle::~DamageVehicle()
{
    // Unhooked before anything else, so no collision reaches an object whose destruction has
    // begun.
    Sim::Collision::RemoveListener(this);
    ResetParts();
}

// Static because it runs in the constructor's initializer list, before the object is complete. The
// vehicle's own collection key doubles as the damagespecs key, unless its damagespecs attribute
// refers to another collection; a key with no collection falls back to "default".
Attrib::Gen::damagespecs DamageVehicle::FindSpecs(const Attrib::Instance &vehicle, bool hasAttributes)
{
    const uint32_t defaultKey = Attrib::StringToKey("default");
    if (!hasAttributes)
        return Attrib::Gen::damagespecs(Attrib::FindCollection(Attrib::Gen::damagespecs::ClassKey(), defaultKey));
    Attrib::Attribute reference;
    uint32_t key = vehicle.GetCollection();
    if (vehicle.Lookup(Attrib::Gen::pvehicle::kKey_damagespecs, reference))
        key = reference.Get<Attrib::RefSpec>(0).GetCollectionKey();
    const Attrib::Collection *specs = Attrib::FindCollection(Attrib::Gen::damagespecs::ClassKey(), key);
    if (specs == nullptr)
        specs = Attrib::FindCollection(Attrib::Gen::damagespecs::ClassKey(), defaultKey);
    return Attrib::Gen::damagespecs(specs);
}

const DamageScaleRecord &DamageVehicle::ZoneScale(DamageZone::ID zone) const
{
    switch (zone)
    {
        case DamageZone::DZ_FRONT:
            return mSpecs.DZ_FRONT();
        case DamageZone::DZ_REAR:
            return mSpecs.DZ_REAR();
        case DamageZone::DZ_LEFT:
            return mSpecs.DZ_LEFT();
        case DamageZone::DZ_RIGHT:
            return mSpecs.DZ_RIGHT();
        case DamageZone::DZ_LFRONT:
            return mSpecs.DZ_LFRONT();
        case DamageZone::DZ_RFRONT:
            return mSpecs.DZ_RFRONT();
        case DamageZone::DZ_LREAR:
            return mSpecs.DZ_LREAR();
        case DamageZone::DZ_RREAR:
            return mSpecs.DZ_RREAR();
        case DamageZone::DZ_TOP:
            return mSpecs.DZ_TOP();
        default:
            return mSpecs.DZ_BOTTOM();
    }
}

// ---- Behaviour ----

void DamageVehicle::Reset()
{
    // Only the shock ends here; damage, zone levels and lights stay until ResetDamage.
    mShockTimer = 0.0f;
}

void DamageVehicle::OnTaskSimulate(float dT)
{
    const float shockTime = mSpecs.SHOCK_TIME();
    if (mShockTimer > 0.0f && shockTime > 0.0f)
    {
        // SHOCK_TIME is how long a full shock of 1 takes to fade: with 2 s and a step of 0.1 s,
        // each step removes 0.05. A SHOCK_TIME of zero or less ends the shock at once instead of
        // dividing by it.
        mShockTimer -= dT / shockTime;
        if (mShockTimer < 0.0f)
            mShockTimer = 0.0f;
    }
    else
        mShockTimer = 0.0f;
}

void DamageVehicle::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        // Both pointers come from the replaced behaviour and would go stale if kept. Either may be
        // null afterwards, which is why the impact code tests mRB.
        mIRBComplex = mOwner->Find<ICollisionBody>();
        mRB = mOwner->Find<IRigidBody>();
    }
    else if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_DRAW))
        mRenderable = mOwner->Find<IRenderable>();
}

// ---- Collisions and impacts ----

void DamageVehicle::OnCollision(const Sim::Collision::Info &info)
{
    const float speed = Length(info.closingVel);
    if (speed < kMinImpactSpeed || mRB == nullptr)
        return;
    HSIMABLE__ *self = mIOwner->GetInstanceHandle();
    const float mass = mRB->GetMass();
    float force = info.impulseA * mass;
    if (info.Type() == Sim::Collision::Info::OBJECT)
    {
        // Shock is set here, ahead of the filters in OnImpact, so it applies even to a hit that is
        // then ignored for its distance to the camera.
        SetShockForce(info.force);
        if (info.objB == self)
            force = info.impulseB * mass;
        // Collisions with objects count double: an impulse of 3 on a mass of 1500 gives 4500, then
        // 9000.
        force *= 2.0f;
    }
    if (info.objA == self)
    {
        // Stored before OnImpact, because the stimuli sent from there carry this object as their
        // context and SetDynamicData hands out this velocity.
        mLastImpactSpeed = info.objAVel;
        OnImpact(info.armA, info.normal, force, speed, SimSurface(info.objAsurface),
                 info.objB != nullptr ? ISimable::FindInstance(info.objB) : nullptr);
    }
    else if (info.objB == self)
    {
        mLastImpactSpeed = info.objBVel;
        // The reported normal points at object A, so it is turned round when this vehicle is B;
        // OnImpact expects a normal pointing at the vehicle it is called on.
        const UMath::Vector3 normal = {-info.normal.x, -info.normal.y, -info.normal.z};
        OnImpact(info.armB, normal, force, speed, SimSurface(info.objBsurface), ISimable::FindInstance(info.objA));
    }
}

// Ends are tested first, then top and bottom, and whatever is left is a side. With d = (2, 1.5,
// 4.5) the half sizes are (1, 0.75, 2.25), so an arm of (1.1, 0, 2.4) lies past the front and the
// right side. It is DZ_RFRONT if n.x is -0.9, but DZ_FRONT if n.x is -0.5, since a corner also
// needs a mostly sideways normal.
DamageZone::ID DamageVehicle::ZoneOf(const UMath::Vector3 &arm, const UMath::Vector3 &n, const UMath::Vector3 &d)
{
    const UMath::Vector3 half = {d.x * 0.5f, d.y * 0.5f, d.z * 0.5f};
    if (arm.z > half.z)
    {
        if (arm.x > half.x && n.x < -kZoneNormal)
            return DamageZone::DZ_RFRONT;
        if (arm.x < -half.x && n.x > kZoneNormal)
            return DamageZone::DZ_LFRONT;
        return DamageZone::DZ_FRONT;
    }
    if (arm.z < -half.z)
    {
        if (arm.x > half.x && n.x < -kZoneNormal)
            return DamageZone::DZ_RREAR;
        if (arm.x < -half.x && n.x > kZoneNormal)
            return DamageZone::DZ_LREAR;
        return DamageZone::DZ_REAR;
    }
    if (arm.y > half.y && n.y < -kZoneNormal)
        return DamageZone::DZ_TOP;
    if (arm.y < -half.y && n.y > kZoneNormal)
        return DamageZone::DZ_BOTTOM;
    // An arm with x exactly 0 counts as left.
    return arm.x > 0.0f ? DamageZone::DZ_RIGHT : DamageZone::DZ_LEFT;
}

void DamageVehicle::OnImpact(const UMath::Vector3 &arm, const UMath::Vector3 &normal, float force, float,
                             const SimSurface &, ISimable *other)
{
    if (mRB == nullptr)
        return;
    const float suppress = mSpecs.SUPPRESS_DIST();
    // A SUPPRESS_DIST of zero or less turns the distance filter off.
    if (suppress > 0.0f && Sim::DistanceToCamera(mRB->GetPosition()) > suppress)
        return;
    if (other != nullptr && other->GetSimableType() == SIMABLE_SMACKABLE &&
        Attrib::Gen::smackable(other->GetAttributes()).NO_CAR_EFFECT() != 0)
        return;
    const float unit = mSpecs.FORCE() * kForceUnit;
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // unit is a divisor below.
    if (!(unit > 0.0f))
        return;

    // The conversion works in place, so it is done on a copy of the caller's normal. The arm is
    // already in the body frame and needs none.
    UMath::Vector3 n = normal;
    mRB->ConvertWorldToLocal(n, false);
    const DamageZone::ID zone = ZoneOf(arm, n, mRB->GetDimension());
    const DamageScaleRecord &scale = ZoneScale(zone);
    // With FORCE 10 the unit is 10000, so a force of 50000 gives r = 5. A VisualScale of 0.5 makes
    // that 2.5, hence two impact stimuli and visual level 2.
    const float r = force / unit;
    const float scaled = r * scale.VisualScale;
    // Truncated toward zero; only the first six levels matter, so larger products stop there.
    const float capped = scaled < static_cast<float>(kMaxImpacts) ? scaled : static_cast<float>(kMaxImpacts);
    const unsigned int impacts = capped >= 1.0f ? static_cast<unsigned int>(capped) : 0u;
    const unsigned int level = impacts;
    const unsigned int visual = level < kMaxVisualLevel ? level : kMaxVisualLevel;

    // Hit points use the unscaled r, because AddHitPoints applies the zone's separate
    // HitPointScale.
    AddHitPoints(r, zone);
    EventSequencer::System *system = ZoneSystem(zone);
    if (system != nullptr)
        SendCollisionStimuli(system, other, static_cast<int>(impacts));
    // CanDamageVisuals holds back the visual level only; hit points and collision stimuli have
    // already been dealt with.
    if (visual > 0 && CanDamageVisuals())
        RaiseVisualLevel(system, zone, visual);
}

void DamageVehicle::AddHitPoints(float r, DamageZone::ID zone)
{
    const float hitPoints = mSpecs.HIT_POINTS();
    if (!(hitPoints > 0.0f) || mDamageTotal >= 1.0f)
        return;
    const float loss = r * ZoneScale(zone).HitPointScale / hitPoints;
    // Light hits are dropped whole rather than summed up. With 100 hit points and a threshold of
    // 5, a scaled force of 10 adds 0.1, while one of 4 adds nothing however often it repeats.
    if (!(loss > mSpecs.HP_THRESHOLD() / hitPoints))
        return;
    mDamageTotal += loss;
    // Raised when the total first reaches 1, the point at which IsDestroyed starts to hold; once
    // there nothing is added, so it is raised once.
    if (mDamageTotal >= 1.0f)
        RaiseDestroyed();
}

void DamageVehicle::SendCollisionStimuli(EventSequencer::System *system, ISimable *other, int impacts)
{
    SendStimulus(system, COLLISION);
    IVehicle *vehicle = nullptr;
    if (other != nullptr && other->QueryInterface(&vehicle))
    {
        SendStimulus(system, COLLISION_VEHICLE);
        if (vehicle->GetDriverClass() == DRIVER_COP)
            SendStimulus(system, COLLISION_COP);
        if (other->IsPlayer())
            SendStimulus(system, COLLISION_PLAYER);
    }
    // Impact stimuli are cumulative: a count of 3 sends those for 0, 1 and 2, not just the
    // strongest.
    for (int i = 0; i < impacts; ++i)
        SendStimulus(system, DamageZone::GetImpactStimulus(static_cast<unsigned int>(i)));
}

void DamageVehicle::RaiseVisualLevel(EventSequencer::System *system, DamageZone::ID zone, unsigned int visual)
{
    const unsigned int current = mZoneDamage.Get(zone);
    // Levels only rise here; a weaker or equal hit leaves the zone as it was.
    if (current > 5 || current >= visual)
        return;
    // Sends just the steps not yet passed: from 0 to 2 both damage stimuli go out, from 1 to 2
    // only the second. The level is recorded even when the zone has no system.
    if (system != nullptr)
        for (unsigned int level = current; level < visual; ++level)
            SendStimulus(system, DamageZone::GetDamageStimulus(level));
    mZoneDamage.Set(zone, visual);
}

EventSequencer::System *DamageVehicle::ZoneSystem(DamageZone::ID zone) const
{
    EventSequencer::IEngine *engine = mIOwner->GetEventSequencer();
    if (engine == nullptr)
        return nullptr;
    return engine->FindSystem(DamageZone::GetSystemName(zone).GetHash32());
}

// The system must not be null; callers check what ZoneSystem returned.
void DamageVehicle::SendStimulus(EventSequencer::System *system, unsigned int stimulus)
{
    system->ProcessStimulus(stimulus, Sim::GetTime(), static_cast<EventSequencer::IContext *>(this),
                            EventSequencer::QUEUE_ALLOW);
}

bool DamageVehicle::SetDynamicData(const EventSequencer::System *, EventDynamicData *data)
{
    data->fVelocity = UMath::Vector4{mLastImpactSpeed.x, mLastImpactSpeed.y, mLastImpactSpeed.z, 1.0f};
    return true;
}

// ---- Shock ----

void DamageVehicle::SetShockForce(float force)
{
    const float shockForce = mSpecs.SHOCK_FORCE();
    if (!(force > 0.0f) || !(shockForce > 0.0f) || mRB == nullptr)
        return;
    const float mass = mRB->GetMass();
    if (!(mass > 0.0f))
        return;
    // Force over mass is an acceleration, measured against SHOCK_FORCE: 30000 on a mass of 1500
    // gives 20, and with SHOCK_FORCE 40 the shock is 0.5.
    SetInShock((1.0f / shockForce) * (force / mass));
}

void DamageVehicle::SetInShock(float amount)
{
    if (!(mSpecs.SHOCK_TIME() > 0.0f) || !(amount > 0.2f))
        return;
    // Shocks do not add up; the stronger one wins, capped at 1. With 0.5 left, a new 0.3 changes
    // nothing and a new 1.7 gives 1. Amounts up to 0.2 are ignored above.
    const float shock = amount > mShockTimer ? amount : mShockTimer;
    mShockTimer = shock < 1.0f ? shock : 1.0f;
}

// ---- Destruction and repair ----

unsigned int DamageVehicle::OwnerHandle() const
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mIOwner->GetInstanceHandle()));
}

void DamageVehicle::RaiseDestroyed() const
{
    new EVehicleDestroyed(OwnerHandle());
}

float DamageVehicle::GetHealth() const
{
    // The last hit can carry the total past 1, so the difference is clamped to keep health within
    // 0 to 1.
    const float health = 1.0f - mDamageTotal;
    return health < 0.0f ? 0.0f : (health > 1.0f ? 1.0f : health);
}

void DamageVehicle::Destroy()
{
    if (mDamageTotal >= 1.0f)
        return;
    if (CanDamageVisuals())
        for (int zone = 0; zone < DamageZone::DZ_MAX; ++zone)
            mZoneDamage.Set(static_cast<DamageZone::ID>(zone), kDestroyedLevel);
    // Set before the event is raised, so IsDestroyed already holds for whoever handles it. The
    // test at the top keeps a second call from raising it again.
    mDamageTotal = 1.0f;
    RaiseDestroyed();
}

void DamageVehicle::ResetParts()
{
    IModel *model = mRenderable != nullptr ? mRenderable->GetModel() : nullptr;
    if (model != nullptr)
        model->ReleaseChildModels();
}

void DamageVehicle::ResetDamage()
{
    ResetParts();
    mZoneDamage.Clear();
    mDamageTotal = 0.0f;
    mLightDamage = 0;
    mShockTimer = 0.0f;
    // The stimulus goes to the whole engine rather than one zone's system, and only after the
    // fields above are cleared, so anything asking this object during it sees a repaired vehicle.
    EventSequencer::IEngine *engine = mIOwner->GetEventSequencer();
    if (engine != nullptr)
        engine->ProcessStimulus(RESET_DAMAGE, Sim::GetTime(), static_cast<EventSequencer::IContext *>(this),
                                EventSequencer::QUEUE_ALLOW);
    IEngineDamage *engineDamage = mOwner->Find<IEngineDamage>();
    if (engineDamage != nullptr)
        engineDamage->Repair();
    // A repair carries on to the towed trailer, whose own ResetDamage does the rest.
    IArticulatedVehicle *tractor = mOwner->Find<IArticulatedVehicle>();
    IVehicle *trailer = tractor != nullptr ? tractor->GetTrailer() : nullptr;
    IDamageable *trailerDamage = nullptr;
    if (trailer != nullptr && trailer->QueryInterface(&trailerDamage))
        trailerDamage->ResetDamage();
}

// ---- Lights ----

bool DamageVehicle::IsLightDamaged(VehicleFX::ID light) const
{
    // A destroyed vehicle reports every light as damaged without any bit being set, so clearing
    // the total restores the lights that were not hit.
    return IsDestroyed() || (mLightDamage & static_cast<unsigned int>(light)) != 0;
}

void DamageVehicle::DamageLight(VehicleFX::ID light, bool damaged)
{
    // The refusal covers both directions: without visual damage a light can be neither broken nor
    // mended here.
    if (!CanDamageVisuals())
        return;
    if (damaged)
        mLightDamage |= static_cast<unsigned int>(light);
    else
        mLightDamage &= ~static_cast<unsigned int>(light);
}
