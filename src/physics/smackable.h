#pragma once
// Smackable: a breakable prop taken over from the scenery when something hits it; created by name
// ("Smackable") through the simable factory. Its shape names are the prop data's own keys.
// RBSmackable is the full rigid body of a non-persistant prop ("RBSmackable"): it counts the live
// full bodies, never sleeps or collides while joined, stays out of world and ground tests while
// attached to the world, and thins its world tests by speed until its first collision.
// The rules the prop's own object applies (drop-out, impacts, explosions, simplification order,
// body shape) are kept here as pure functions of their inputs. Main thread only.
// TODO: the props work completes this class (Construct from its params, the PhysicsObject it is,
// its behaviours, its table of live props and its manager); until then the factory's prototype
// creates nothing and the event that asked for the prop re-enables its trigger.
#include "attrib/attrib_key.h"
#include "base/umath.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_specs.h"
#include "sim/sim_collision.h"
#include "sim/sim_param.h"

#include <cstdint>

class ISimable;
struct HSIMABLE__;

class Smackable
{
  public:
    static ISimable *Construct(Sim::Param params);

    static const Attrib::StringKey CYLINDER;
    static const Attrib::StringKey TUBE;
    static const Attrib::StringKey CONE;
    static const Attrib::StringKey SPHERE;

    static constexpr int kMaxFreeRigidBodies = 20;     // full bodies made without simplifying another
    static constexpr int kManagedRigidBodies = 10;     // the manager simplifies while more live
    static constexpr float kMinMass = 1e-6f;           // kg; lighter props are never made
    static constexpr float kRestLife = 0.125f;         // s of continuous rest before a prop ends
    static constexpr float kOffWorldLimit = 1.0f;      // s off the world before a prop is killed
    static constexpr float kMinHalfExtent = 0.025f;    // m
    static constexpr float kMinImpactSpeed = 1.0f;     // m/s of closing speed
    static constexpr float kImpactFullScale = 44.703f; // m/s (100 mph): level 1 of object and world hits
    static constexpr float kGroundImpactScale = 0.1f;  // level per m/s of ground hits
    static constexpr int kImpactLevels = 6;            // damage levels 0..6

    // Event-sequencer systems an impact goes to.
    static constexpr uint32_t kSystem_World = 0x7EBE81C0u;
    static constexpr uint32_t kSystem_Object = 0xD59062C8u;
    static constexpr uint32_t kSystem_Player = 0x2F698829u;
    static constexpr uint32_t kSystem_Vehicle = 0x80B88C1Du;
    static constexpr uint32_t kSystem_Ground = 0x2BF74E61u;
    // Stimuli an explosion sends.
    static constexpr uint32_t kStimulus_Explosion = 0xAB556D39u;
    static constexpr uint32_t kStimulus_ExplosionDamage = 0xFFCD8A63u;

    // s of sinking from DROPOUT (time, speed in m/s): 0 unless both are above 0.
    static float GetDropTimer(float dropTime, float dropSpeed);

    // Half sizes in m from the bounds' signed 16-bit extents in mm, each at least 2.5 cm.
    static UMath::Vector3 HalfDimensions(const int16_t extentsMm[3]);
    // Box inertia (kg m^2) of the full size 2 x half, doubled, each axis scaled by MOMENT when > 0.
    static UMath::Vector3 BoxInertia(const UMath::Vector3 &half, float mass, const UMath::Vector3 &moment);

    // (camera distance in m + CAN_SIMPLIFY, doubled out of view) / radius in m.
    static float SimplificationWeight(float cameraDistance, float canSimplify, bool inView, float radius);
    // a before b: the larger weight first, equal weights by the smaller handle.
    static bool SimplifyBefore(float weightA, const HSIMABLE__ *handleA, float weightB, const HSIMABLE__ *handleB);

    struct ImpactStimulus
    {
        uint32_t system;
        float level;
    };
    struct OtherBody
    {
        bool known;
        bool player;
        bool vehicle;
    };
    // The systems and levels one collision fires (at most 3); none below 1 m/s closing speed.
    static int ChooseImpacts(Sim::Collision::Info::CollisionType type, float impulse, float closingSpeed,
                             const OtherBody &other, ImpactStimulus out[3]);
    // The highest damage level sent for an impact level: levels 0..this all go out.
    static int TopImpactLevel(float level);

    // The force (N) that lifts the body's speed along the normal to the target, or false when it is
    // already as fast, or the step has no length (dt <= 0 pushes nothing).
    static bool ExplosionForce(const UMath::Vector3 &velocity, const UMath::Vector3 &normal, float targetSpeed,
                               float mass, float dT, UMath::Vector3 &force);
};

class RBSmackable : public RigidBody
{
  public:
    // Squared speeds (m^2/s^2) of the world-test bands before the first collision: below the first
    // every fourth step, below the second every second step, above every step.
    static constexpr float kSlowSpeedSquared = 4.0f;
    static constexpr float kFastSpeedSquared = 225.0f;

    // As RigidBody::Construct: an RBComplexParams record, an owner and a free slot.
    static Behavior *Construct(const BehaviorParams &params);

    RBSmackable(const BehaviorParams &params, const RBComplexParams &rb);
    ~RBSmackable() override;

    // Live RBSmackable bodies.
    static int GetRigidCount() { return sRigidCount; }
    // Whether a body not yet in a collision tests the world on this step.
    static bool WorldTestDue(float speedSquared, unsigned int frame);

    void OnTaskSimulate(float dT) override;
    bool ShouldSleep() const override;
    bool CanCollideWith(const RigidBody &other) const override;
    bool CanCollideWithWorld() const override;
    bool CanCollideWithGround() const override;

    unsigned int GetFrame() const { return mFrame; }
    const RigidBodySpecs &GetSmackableSpecs() const { return mSpecs; }

  private:
    RigidBodySpecs mSpecs;
    unsigned int mFrame; // simulation steps since construction

    static int sRigidCount;
};
