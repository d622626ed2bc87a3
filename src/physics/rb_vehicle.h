#pragma once
// RBVehicle: the RIGIDBODY behaviour of every vehicle ("RBVehicle"; "RBCop" is the same under its
// own class). A RigidBody whose collision hooks shape each contact before the solver runs: the
// player's car gets no bounce and a stiffer yaw against walls, a non-player car hit by a human or a
// racer gets the reaction of the zone it was hit in, and any car may carry an override collision
// mass and centre-of-gravity offset, be made invulnerable for a while or be barred from body
// collisions. It also decides when the body may sleep, when a traffic car skips its world tests,
// how a staging car is held in place, and which trigger kinds the vehicle sets off. Publishes
// IRBVehicle in its owner. Allocated from the small-object allocator. Main thread only.
#include "attrib/attrib_classes.h"
#include "physics/irbvehicle.h"
#include "physics/rigid_body.h"

#include <cstdint>

class ISuspension;
class IVehicle;

enum eInvulnerablitiy : int
{
    INVULNERABLE_NONE = 0,
    INVULNERABLE_FROM_MANUAL_RESET = 1,
    INVULNERABLE_FROM_RESET = 2,
    INVULNERABLE_FROM_CONTROL_SWITCH = 3,
    INVULNERABLE_FROM_PHYSICS_SWITCH = 4,
};

// One zone's reaction of a "collisionreactions" collection; this body reads the first four.
struct CollisionReactionRecord
{
    float Elasticity; // added to the contact's elasticity, result clamped to [0, 1]
    float RollHeight; // m, added to the centre of gravity's height
    float WeightBias; // m, added to the centre of gravity along the forward axis
    float MassScale;  // factor on mass and inertia when above 0
    float StunSpeed;
    float StunTime;
};
static_assert(sizeof(CollisionReactionRecord) == 24, "CollisionReactionRecord is six floats");

class RBVehicle : public RigidBody, public IRBVehicle
{
  public:
    // Keys of the four reactions in a "collisionreactions" collection.
    static constexpr uint32_t kKey_FRONT_REACTION = Attrib::Gen::Hash32("FRONT_REACTION");
    static constexpr uint32_t kKey_FRONTSIDE_REACTION = Attrib::Gen::Hash32("FRONTSIDE_REACTION");
    static constexpr uint32_t kKey_REAR_REACTION = Attrib::Gen::Hash32("REAR_REACTION");
    static constexpr uint32_t kKey_REARSIDE_REACTION = Attrib::Gen::Hash32("REARSIDE_REACTION");

    static constexpr float kInvulnerabilityHold = 1.0f; // s clear of overlaps before the timer runs
    static constexpr float kDeadSleepTime = 2.0f;       // s a destroyed car stands before it may sleep
    static constexpr float kWallYawSpeed = 5.0f;        // m/s of approach for the full yaw stiffening
    static constexpr float kWallYawScale = 8.0f;        // yaw inertia grows up to 1 + this
    static constexpr float kPlayerCGDrop = 0.125f;      // m below the contact, car against car
    static constexpr float kSideReaction = 0.707f;      // |normal . forward| below: a side hit
    static constexpr float kMinCollisionMass = 1e-6f;   // kg; smaller override masses are off
    // Squared speeds (m^2/s^2) of a traffic car's world-test bands: below the first every fourth
    // step, below the second every second step, above every step.
    static constexpr float kSlowSpeedSquared = 4.0f;
    static constexpr float kFastSpeedSquared = 225.0f;

    // As RigidBody::Construct: a "BASE" RBComplexParams record, an owner and a free slot.
    static Behavior *Construct(const BehaviorParams &params);

    RBVehicle(const BehaviorParams &params, const RBComplexParams &rb);
    ~RBVehicle() override;

    // The reaction of the zone the plane's contact lies in (ahead or behind, head-on or side).
    const CollisionReactionRecord &ChooseReaction(const Dynamics::Collision::Plane &plane) const;

    // Behavior
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // RigidBody
    void OnBeginFrame(float dT) override;
    void ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                         Dynamics::Collision::Moment &moment) override;
    void ModifyCollision(const SimSurface &surface, const Dynamics::Collision::Plane &plane,
                         Dynamics::Collision::Moment &moment) override;
    bool DoPenetration(const RigidBody &other) override;
    bool ShouldSleep() const override;
    bool CanCollideWith(const RigidBody &other) const override;
    bool CanCollideWithWorld() const override;
    bool CanCollideWithGround() const override;
    bool IsInGroundContact() const override;
    unsigned int GetNumContactPoints() const override;
    unsigned int GetTriggerFlags() const override;
    void PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position) override;

    // IRBVehicle
    void SetCollisionMass(float mass) override { mCollisionMass = mass; }
    void SetCollisionCOG(const UMath::Vector3 &cog) override { mCollisionCOG = cog; }
    void EnableObjectCollisions(bool enable) override { mObjectCollisionsEnabled = enable; }
    void SetInvulnerability(eInvulnerablitiy state, float time) override;
    eInvulnerablitiy GetInvulnerability() const override { return mInvulnerableState; }
    void SetPlayerReactions(const Attrib::Gen::collisionreactions &reactions) override;
    const Attrib::Gen::collisionreactions &GetPlayerReactions() const override { return mPlayerReactions; }

    float GetInvulnerabilityTimer() const { return mInvulnerableTimer; } // s
    float GetDeadOnWheels() const { return mDeadOnWheels; }              // s
    unsigned int GetFrame() const { return mFrame; }
    IVehicle *GetVehicle() const { return mVehicle; }

  protected:
    // Builds the behaviour of type T from a valid record, as Construct does for RBVehicle.
    template <typename T>
    static Behavior *ConstructAs(const BehaviorParams &params)
    {
        const RBComplexParams *rb = CheckParams(params);
        return rb != nullptr ? new T(params, *rb) : nullptr;
    }
    static const RBComplexParams *CheckParams(const BehaviorParams &params);

    ISuspension *GetSuspension() const { return mSuspension; }
    bool IsPlayerOwned() const;

  private:
    void ApplyPlayerReaction(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                             Dynamics::Collision::Moment &moment) const;
    void LowerPlayerCG(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                       Dynamics::Collision::Moment &moment) const;
    void ApplySmackable(const RigidBody &other, Dynamics::Collision::Moment &moment) const;
    unsigned int WheelsOnGround() const;
    void HoldStaging(float dT);

    IVehicle *mVehicle;
    ISuspension *mSuspension;     // may be null
    float mDeadOnWheels;          // s
    unsigned int mFrame;          // steps since construction
    UMath::Vector3 mCollisionCOG; // body frame, m
    float mCollisionMass;         // kg; 0 off
    bool mObjectCollisionsEnabled;
    eInvulnerablitiy mInvulnerableState;
    float mInvulnerableTimer; // s left
    float mLastPenetration;   // s, simulation time
    Attrib::Gen::collisionreactions mPlayerReactions;
};

// The rigid body of a cop car: the vehicle body's rules under its own class.
class RBCop : public RBVehicle
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    RBCop(const BehaviorParams &params, const RBComplexParams &rb) : RBVehicle(params, rb) {}

    void ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                         Dynamics::Collision::Moment &moment) override;
    void ModifyCollision(const SimSurface &surface, const Dynamics::Collision::Plane &plane,
                         Dynamics::Collision::Moment &moment) override;
};
