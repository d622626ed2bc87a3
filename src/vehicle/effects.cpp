/*
 * Turns the collisions of a simulated object into effects: one-shot hits and a single running
 * scrape. OnCollision sorts each message by type, works out the other side's surface and calls a
 * hit and a scrape handler, which add a table key and end in DoHit or DoScrape. Those ask an
 * EffectLookup for the effect and speed range, and scale the contact normal by the resulting
 * intensity. The scrape is shared by all contacts and pauses when OnTaskSimulate has run its
 * timeout down. EffectsCar sends contacts under the car to tables of their own, and
 * EffectsSmackable tries a detach effect first.
 */
#include "vehicle/effects.h"

#include "attrib/instance.h"
#include "base/string_hash.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"
#include "sim/sim_surface.h"
#include "vehicle/isuspension.h"
#include "vehicle/suspension_racer.h"

#include <cmath>

namespace
{
// Each object ties a behaviour name to its factory during static initialisation. The name is kept
// as a hash, so data must use exactly the same spelling.
Behavior::Prototype gEffectsVehiclePrototype(UCrc32("EffectsVehicle"), &EffectsVehicle::Construct);
Behavior::Prototype gEffectsCarPrototype(UCrc32("EffectsCar"), &EffectsCar::Construct);
Behavior::Prototype gEffectsPlayerPrototype(UCrc32("EffectsPlayer"), &EffectsPlayer::Construct);
Behavior::Prototype gEffectsSmackablePrototype(UCrc32("EffectsSmackable"), &EffectsSmackable::Construct);
Behavior::Prototype gEffectsFragmentPrototype(UCrc32("EffectsFragment"), &EffectsFragment::Construct);

constexpr float kMinContactSpeed = 1.0f; // m/s; hits compare its square
constexpr float kScrapeFloor = 0.1f;     // least intensity of a running scrape
// DoHit treats a range this small as empty, which keeps it from dividing by zero.
constexpr float kMinSpeedRange = 1e-6f;
constexpr float kBottomOutBack = 0.75f; // of the half length, behind the centre
// Surface parents are data; a walk this deep has met a loop.
constexpr int kMaxParentDepth = 32;

UMath::Vector3 Scaled(const UMath::Vector3 &v, float s)
{
    return UMath::Vector3{v.x * s, v.y * s, v.z * s};
}

// The world id of the simable the handle names, or 0.
unsigned int WorldIdOf(HSIMABLE__ *handle)
{
    ISimable *simable = handle != nullptr ? ISimable::FindInstance(handle) : nullptr;
    return simable != nullptr ? simable->GetWorldID() : 0u;
}

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}
} // namespace

// ---- The cached choice ----

EffectLookup::EffectLookup()
    : mEffect(), mSourceKey(nullptr), mDataKey(0), mSurfaceKey(nullptr), mMinSpeed(0.0f), mMaxSpeed(0.0f)
{
}

// A linear search in which the first matching record wins and null entries are skipped. Null means
// the table has nothing for exactly this surface; parents are the caller's concern.
const EffectLinkageRecord *EffectLookup::Find(uint32_t surfaceKey, const Attrib::Attribute &table)
{
    const unsigned int length = table.GetLength();
    for (unsigned int i = 0; i < length; ++i)
    {
        const auto *record = static_cast<const EffectLinkageRecord *>(table.GetInternalPointer(i));
        if (record != nullptr && record->mSurface.GetCollectionKey() == surfaceKey)
            return record;
    }
    return nullptr;
}

// The effect and its range are taken together, so a range never applies to an effect from another
// record.
void EffectLookup::Take(const EffectLinkageRecord &record)
{
    mEffect = record.mEffect;
    mMinSpeed = record.mMinSpeed;
    mMaxSpeed = record.mMaxSpeed;
}

void EffectLookup::Choose(const Attrib::Instance &owner, uint32_t dataKey, const SimSurface &surface)
{
    const Attrib::Collection *source = owner.GetConstCollection();
    const Attrib::Collection *surfaceKey = surface.GetConstCollection();
    // The cache holds one choice, keyed by attribute collection, table and surface. A repeated
    // contact returns here with the earlier result, even if that was "no effect". Hits and scrapes
    // use separate lookups, so they don't push each other out.
    if (source == mSourceKey && dataKey == mDataKey && surfaceKey == mSurfaceKey)
        return;
    mSourceKey = source;
    mDataKey = dataKey;
    mSurfaceKey = surfaceKey;
    // Cleared before the search: if the table is missing or nothing matches, the effect stays
    // empty and the previous surface's choice does not leak through.
    mEffect = Attrib::RefSpec();
    mMinSpeed = 0.0f;
    mMaxSpeed = 0.0f;

    Attrib::Attribute table;
    if (!owner.Lookup(dataKey, table))
        return;
    // The default is taken first and stands unless the walk below finds a record that overwrites
    // it.
    if (const EffectLinkageRecord *fallback = Find(Key("default"), table))
        Take(*fallback);
    // The walk goes from the surface up through its parents and stops at the first record, so the
    // nearest one wins. If a surface has no record but its parent and grandparent both do, the
    // parent's is used.
    SimSurface at = surface;
    for (int depth = 0; depth < kMaxParentDepth && at != SimSurface::kNull && at.IsValid(); ++depth)
    {
        if (const EffectLinkageRecord *record = Find(at.GetCollection(), table))
        {
            Take(*record);
            return;
        }
        at = at.GetParentSurface();
    }
}

// ---- Effects ----

Behavior *Effects::Construct(const BehaviorParams &params)
{
    return new Effects(params);
}

Effects::Effects(const BehaviorParams &params)
    : Behavior(params, 0), mIRBComplex(nullptr), mHitEffects(), mScrapeEffects(),
      mScrape(params.fowner != nullptr ? params.fowner->GetWorldID() : 0u,
              params.fowner != nullptr ? params.fowner->GetAttributes().GetConstCollection() : nullptr),
      mScrapeTimeOut(0.0f)
{
    mIRBComplex = mOwner->Find<ICollisionBody>();
    // The listener is registered under the owner's handle and must be removed in the destructor,
    // or collisions would be reported to a destroyed object.
    Sim::Collision::AddListener(this, mIOwner->GetInstanceHandle(), "Effects");
}

Effects::~Effects()
{
    // Unregistered first, so that no collision can start the scrape again after it is stopped.
    Sim::Collision::RemoveListener(this);
    mScrape.Stop();
}

uint32_t Effects::TableKey(const char *name)
{
    return Key(name);
}

void Effects::Reset()
{
    // The scrape is the only effect held here; hits are fired and not kept, so there is nothing
    // else to stop.
    mScrape.Stop();
}

void Effects::OnPause()
{
    mScrape.Stop();
}

void Effects::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        mIRBComplex = mOwner->Find<ICollisionBody>();
}

void Effects::OnTaskSimulate(float dT)
{
    if (mScrape.IsPaused())
        return;
    // The scrape has no end event. Each contact accepted by DoScrape refills the timeout, and
    // without a new one the effect is paused once the time falls below zero. The time does not run
    // while the scrape is paused.
    mScrapeTimeOut -= dT;
    if (mScrapeTimeOut < 0.0f)
        mScrape.Pause(true);
}

void Effects::OnCollision(const Sim::Collision::Info &info)
{
    if (IsPaused())
        return;
    switch (info.Type())
    {
        case Sim::Collision::Info::WORLD:
        {
            // For world and ground contacts the owner is taken as side A, so B's surface is the
            // one that was hit. The impulse of the owner's side goes in as the handler's speed
            // argument, and DoHit measures it against the record's speed range.
            const SimSurface surface(info.objBsurface);
            OnHitWorld(surface, info.impulseA, info.position, info.closingVel, info.normal);
            OnScrapeWorld(surface, info.position, info.slidingVel, info.normal);
            break;
        }
        case Sim::Collision::Info::OBJECT:
        {
            // Here the owner may be either side. When it is B, the surface, impulse and other
            // handle swap sides and the normal is reversed, so a normal of 0, 0, 1 becomes 0, 0,
            // -1 and the handlers see the contact from the owner's side.
            const bool isB = info.objB == mIOwner->GetInstanceHandle();
            const SimSurface surface(isB ? info.objAsurface : info.objBsurface);
            const UMath::Vector3 normal = isB ? Scaled(info.normal, -1.0f) : info.normal;
            HSIMABLE__ *other = isB ? info.objA : info.objB;
            OnHitObject(surface, isB ? info.impulseB : info.impulseA, info.position, info.closingVel, normal, other);
            OnScrapeObject(surface, info.position, info.slidingVel, normal, other);
            break;
        }
        case Sim::Collision::Info::GROUND:
        {
            const SimSurface surface(info.objBsurface);
            OnHitGround(surface, info.impulseA, info.position, info.closingVel, info.normal);
            OnScrapeGround(surface, info.position, info.slidingVel, info.normal);
            break;
        }
        default:
            break;
    }
}

// This and the five handlers below differ only in their table key and in whether another object is
// passed on. Subclasses override them to redirect a kind of contact, as EffectsCar does for the
// ground.
void Effects::OnHitWorld(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                         const UMath::Vector3 &closingVel, const UMath::Vector3 &normal)
{
    DoHit(surface, speed, position, closingVel, normal, Key("OnHitWorld"), nullptr);
}

void Effects::OnScrapeWorld(const SimSurface &surface, const UMath::Vector3 &position, const UMath::Vector3 &slidingVel,
                            const UMath::Vector3 &normal)
{
    DoScrape(surface, position, slidingVel, normal, Key("OnScrapeWorld"), nullptr);
}

void Effects::OnHitObject(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                          const UMath::Vector3 &closingVel, const UMath::Vector3 &normal, HSIMABLE__ *other)
{
    DoHit(surface, speed, position, closingVel, normal, Key("OnHitObject"), other);
}

void Effects::OnScrapeObject(const SimSurface &surface, const UMath::Vector3 &position,
                             const UMath::Vector3 &slidingVel, const UMath::Vector3 &normal, HSIMABLE__ *other)
{
    DoScrape(surface, position, slidingVel, normal, Key("OnScrapeObject"), other);
}

void Effects::OnHitGround(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                          const UMath::Vector3 &closingVel, const UMath::Vector3 &normal)
{
    DoHit(surface, speed, position, closingVel, normal, Key("OnHitGround"), nullptr);
}

void Effects::OnScrapeGround(const SimSurface &surface, const UMath::Vector3 &position,
                             const UMath::Vector3 &slidingVel, const UMath::Vector3 &normal)
{
    DoScrape(surface, position, slidingVel, normal, Key("OnScrapeGround"), nullptr);
}

bool Effects::DoScrape(const SimSurface &surface, const UMath::Vector3 &position, const UMath::Vector3 &velocity,
                       const UMath::Vector3 &direction, uint32_t dataKey, HSIMABLE__ *other)
{
    const float speed = std::sqrt(VU0_v3lengthsquare(velocity));
    // A contact this slow leaves a running scrape alone to time out, while the refusal further
    // down pauses it at once.
    if (speed <= kMinContactSpeed)
        return false;
    mScrapeEffects.Choose(mIOwner->GetAttributes(), dataKey, surface);
    const Attrib::Collection *effect = mScrapeEffects.GetEffect();
    const float low = mScrapeEffects.GetMinSpeed();
    const float high = mScrapeEffects.GetMaxSpeed();
    // Refusing high <= low also keeps the division below from a zero or negative range.
    if (effect == nullptr || speed < low || high <= low)
    {
        mScrape.Pause(true);
        return false;
    }
    // For a range of 5 to 25, a speed of 10 gives 0.25 and 30 gives 1.25, cut to 1. A speed of 5
    // gives 0 and is raised to 0.1, so a scrape that runs is never without strength.
    float t = (speed - low) / (high - low);
    t = t > 1.0f ? 1.0f : (t < kScrapeFloor ? kScrapeFloor : t);
    // Tracking is asked for only when the other object still resolves to a world id; world and
    // ground contacts pass null and get none.
    const bool tracking = WorldIdOf(other) != 0;
    // There is one scrape effect, so a new contact moves it rather than adding a second. It is set
    // before it is resumed, so it does not run on at its old place.
    mScrape.Set(effect, position, Scaled(direction, t), surface.GetConstCollection(), tracking, 0);
    mScrape.Pause(false);
    mScrapeTimeOut = kScrapeTimeOut;
    return true;
}

bool Effects::DoHit(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                    const UMath::Vector3 &velocity, const UMath::Vector3 &direction, uint32_t dataKey,
                    HSIMABLE__ *other)
{
    // The gate looks at the closing velocity and not at the speed argument: a large impulse at 1
    // m/s or less fires nothing.
    if (VU0_v3lengthsquare(velocity) <= kMinContactSpeed * kMinContactSpeed)
        return false;
    mHitEffects.Choose(mIOwner->GetAttributes(), dataKey, surface);
    const Attrib::Collection *effect = mHitEffects.GetEffect();
    if (effect == nullptr)
        return false;
    const float low = mHitEffects.GetMinSpeed();
    const float range = mHitEffects.GetMaxSpeed() - low;
    // With a range of 10 to 50, a value of 30 gives 0.5. A value of 10 or less gives 0 and no
    // effect, as does an empty range; unlike a scrape, a hit has no least intensity.
    float t = range <= kMinSpeedRange ? 0.0f : (speed - low) / range;
    t = t > 1.0f ? 1.0f : (t < 0.0f ? 0.0f : t);
    // Written as a negation so that a value that is not a number is refused too.
    if (!(t > 0.0f))
        return false;
    Sim::Effect::Fire(effect, position, Scaled(direction, t), mIOwner->GetWorldID(),
                      mIOwner->GetAttributes().GetConstCollection(), surface.GetConstCollection(), WorldIdOf(other));
    return true;
}

// ---- Vehicles ----

Behavior *EffectsVehicle::Construct(const BehaviorParams &params)
{
    return new EffectsVehicle(params);
}

Behavior *EffectsCar::Construct(const BehaviorParams &params)
{
    return new EffectsCar(params);
}

Behavior *EffectsPlayer::Construct(const BehaviorParams &params)
{
    return new EffectsPlayer(params);
}

EffectsCar::EffectsCar(const BehaviorParams &params) : EffectsVehicle(params), mSuspension(nullptr)
{
    mSuspension = mOwner->Find<ISuspension>();
}

void EffectsCar::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION))
        mSuspension = mOwner->Find<ISuspension>();
    // Passed on for every mechanic, because the base refreshes its own pointer when the rigid body
    // changes.
    EffectsVehicle::OnBehaviorChange(mechanic);
}

// Decides whether a ground contact is the car's underside, and if so where to show it. It needs
// more than two wheels on the ground and an up vector close enough to the contact normal. On false
// the point is left unset and must not be read.
bool EffectsCar::UndersidePoint(const UMath::Vector3 &normal, UMath::Vector3 &point) const
{
    const IRigidBody *body = mIOwner->GetRigidBody();
    if (mSuspension == nullptr || body == nullptr || mSuspension->GetNumWheelsOnGround() <= 2)
        return false;
    UMath::Vector3 up;
    body->GetUpVector(up);
    // Upright enough that the contact is the underside: the wheels' roll-stop threshold.
    if (!(VU0_v3dotprod(up, normal) > SuspensionRacer::ENABLE_ROLL_STOPS_THRESHOLD))
        return false;
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    const UMath::Vector3 half = body->GetDimension();
    const UMath::Vector3 &p = body->GetPosition();
    const float back = kBottomOutBack * half.z;
    // From the body's position, down by half the height and back by 0.75 of the half length. A
    // level car at 0, 1, 0 facing along z, with half height 0.5 and half length 2, gives 0, 0.5,
    // -1.5.
    point = UMath::Vector3{p.x - up.x * half.y - forward.x * back, p.y - up.y * half.y - forward.y * back,
                           p.z - up.z * half.y - forward.z * back};
    return true;
}

void EffectsCar::OnHitGround(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                             const UMath::Vector3 &closingVel, const UMath::Vector3 &normal)
{
    UMath::Vector3 point;
    // The underside hit is measured by the closing speed along the normal instead of the impulse:
    // a velocity of 0, -4, 3 against a normal of 0, 1, 0 gives 4. The contact position is replaced
    // by the computed point.
    if (UndersidePoint(normal, point))
        DoHit(surface, -VU0_v3dotprod(closingVel, normal), point, closingVel, normal, Key("OnBottomOut"), nullptr);
    else
        EffectsVehicle::OnHitGround(surface, speed, position, closingVel, normal);
}

void EffectsCar::OnScrapeGround(const SimSurface &surface, const UMath::Vector3 &position,
                                const UMath::Vector3 &slidingVel, const UMath::Vector3 &normal)
{
    UMath::Vector3 point;
    // Only the place and the table change for an underside scrape; the sliding velocity still sets
    // its strength.
    if (UndersidePoint(normal, point))
        DoScrape(surface, point, slidingVel, normal, Key("OnBottomScrape"), nullptr);
    else
        EffectsVehicle::OnScrapeGround(surface, position, slidingVel, normal);
}

// ---- Props and fragments ----

Behavior *EffectsSmackable::Construct(const BehaviorParams &params)
{
    return new EffectsSmackable(params);
}

Behavior *EffectsFragment::Construct(const BehaviorParams &params)
{
    return new EffectsFragment(params);
}

void EffectsSmackable::OnCollision(const Sim::Collision::Info &info)
{
    // Tested here as well as in the base, because the detach effect below is tried before the base
    // is called.
    if (IsPaused())
        return;
    HSIMABLE__ *self = mIOwner->GetInstanceHandle();
    // Only the owner's own detach flag counts: the other object coming loose in the same collision
    // is handled as an ordinary contact.
    const bool detachedA = info.objA == self && (info.flags & Sim::Collision::Info::kObjADetached) != 0;
    const bool detachedB = info.objB == self && (info.flags & Sim::Collision::Info::kObjBDetached) != 0;
    if (detachedA || detachedB)
    {
        const SimSurface surface(detachedA ? info.objBsurface : info.objAsurface);
        HSIMABLE__ *other = detachedA ? info.objB : info.objA;
        const float speed = std::sqrt(VU0_v3lengthsquare(info.closingVel));
        // A detach effect that fires replaces the ordinary hit and scrape. If DoHit declines,
        // because the contact is too slow or the table has no fitting effect, the collision goes
        // on to the base as usual.
        if (DoHit(surface, speed, info.position, info.closingVel, info.normal, Key("OnDetached"), other))
            return;
    }
    Effects::OnCollision(info);
}
