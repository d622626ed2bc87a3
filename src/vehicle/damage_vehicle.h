#pragma once
// DamageVehicle: the DAMAGE behaviour of vehicles ("DamageVehicle"). It listens to its owner's
// collisions, files each impact under one of the ten damage zones of the body, accumulates
// hit-point loss until the vehicle is destroyed (EVehicleDestroyed, raised once), raises the hit
// zone's visual level and drives the zone's event-sequencer system with collision, impact and
// damage stimuli; it also keeps the short "shock" other behaviours read and the damaged lights.
// Needs the owner's rigid body on every collision (vehicles load it first). Main thread only.
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "cars/damage_zone_keys.h"
#include "main/event_sequencer.h"
#include "physics/behavior.h"
#include "sim/icollision_listener.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"

class ICollisionBody;
class IRenderable;
class IRigidBody;
class ISimable;
class SimSurface;

class DamageVehicle : public VehicleBehavior,
                      public IDamageable,
                      public Sim::Collision::IListener,
                      public IDamageableVehicle,
                      public EventSequencer::IContext
{
  public:
    // Sequencer stimuli of collisions and of the repair.
    static constexpr unsigned int COLLISION = 0x1ea131b8;
    static constexpr unsigned int COLLISION_VEHICLE = 0x1e3a3751;
    static constexpr unsigned int COLLISION_COP = 0xe8d20c6b;
    static constexpr unsigned int COLLISION_PLAYER = 0xb13e6c7e;
    static constexpr unsigned int RESET_DAMAGE = 0x98c52567;

    static Behavior *Construct(const BehaviorParams &params);

    DamageVehicle(const BehaviorParams &params, const DamageParams &damage);
    ~DamageVehicle() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // One impact in body terms: arm in the body frame (m), normal in world axes pointing at this
    // vehicle, force in N, closing speed in m/s; other is null for the world.
    virtual void OnImpact(const UMath::Vector3 &arm, const UMath::Vector3 &normal, float force, float speed,
                          const SimSurface &surface, ISimable *other);
    virtual bool CanDamageVisuals() const { return true; }

    // IDamageable
    void SetInShock(float amount) override;
    void SetShockForce(float force) override;
    float InShock() const override { return mShockTimer; }
    void ResetDamage() override;
    float GetHealth() const override;
    bool IsDestroyed() const override { return mDamageTotal >= 1.0f; }
    void Destroy() override;
    const DamageZone::Info &GetZoneDamage() const override { return mZoneDamage; }

    // IDamageableVehicle
    bool IsLightDamaged(VehicleFX::ID light) const override;
    void DamageLight(VehicleFX::ID light, bool damaged) override;

    // Sim::Collision::IListener
    void OnCollision(const Sim::Collision::Info &info) override;

    // EventSequencer::IContext: the velocity of the last collision.
    bool SetDynamicData(const EventSequencer::System *system, EventDynamicData *data) override;

    // The zone an arm (body frame) and a body-frame normal fall in, for a body of dimension d.
    static DamageZone::ID ZoneOf(const UMath::Vector3 &arm, const UMath::Vector3 &localNormal, const UMath::Vector3 &d);

    float GetDamageTotal() const { return mDamageTotal; }
    const Attrib::Gen::damagespecs &GetSpecs() const { return mSpecs; }

  protected:
    // The owner's handle as events carry it.
    unsigned int OwnerHandle() const;
    void RaiseDestroyed() const;
    // The zone's sequencer system, or null.
    EventSequencer::System *ZoneSystem(DamageZone::ID zone) const;
    void SendStimulus(EventSequencer::System *system, unsigned int stimulus);
    void ResetParts();

    IRigidBody *mRB;
    float mDamageTotal; // hit-point loss over the hit points; 1 or more: destroyed

  private:
    static Attrib::Gen::damagespecs FindSpecs(const Attrib::Instance &vehicle, bool hasAttributes);
    const DamageScaleRecord &ZoneScale(DamageZone::ID zone) const;
    void AddHitPoints(float r, DamageZone::ID zone);
    void SendCollisionStimuli(EventSequencer::System *system, ISimable *other, int impacts);
    void RaiseVisualLevel(EventSequencer::System *system, DamageZone::ID zone, unsigned int visual);

    float mShockTimer; // 0 to 1
    Attrib::Gen::damagespecs mSpecs;
    ICollisionBody *mIRBComplex;
    IRenderable *mRenderable;
    DamageZone::Info mZoneDamage;
    UMath::Vector3 mLastImpactSpeed; // this vehicle's velocity in its last collision, m/s
    unsigned int mLightDamage;       // VehicleFX::ID bits
};
