#pragma once
// Smackable: a breakable prop, the physics object a scenery model turns into when a body touches
// it (ESpawnSmackable) or when a placeable prop is put in the world; created by name ("Smackable")
// through the simable factory from a SmackableParams record named "BASE". It takes the model over
// (drawing, sequencer, causality), picks a full or a simple rigid body from its "smackable"
// attributes, plays impact effects and feeds impacts and explosions to the model's sequencer.
// It ends itself: at rest it hands the model back to the scenery (restored instance or new
// wake-up trigger), or sinks through the ground, or dies off the world. At most 160 live (the
// table of live props); the population keeps few full bodies (20 made freely; Smackable::Manager
// simplifies while more than 10 live). Allocated from the small-object allocator. Main thread
// only.
// RBSmackable is the full rigid body of a non-persistant prop ("RBSmackable"): it counts the live
// full bodies, never sleeps or collides while joined, stays out of world and ground tests while
// attached to the world, and thins its world tests by speed until its first collision.
// The prop's rules that need no object (drop-out, shape, impacts, explosion push, simplification
// order) are pure functions of their inputs.
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/umath.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "main/event_sequencer.h"
#include "physics/behavior.h"
#include "physics/idisposable.h"
#include "physics/iexplodeable.h"
#include "physics/physics_object.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_specs.h"
#include "sim/icollision_listener.h"
#include "sim/sim_activity.h"
#include "sim/sim_collision.h"
#include "sim/sim_param.h"
#include "vehicle/irenderable.h"

#include <cstddef>
#include <cstdint>

class ICollisionBody;
class IModel;
class ISimable;
class ISimpleBody;
struct HSIMABLE__;
struct HSIMTASK__;

namespace CollisionGeometry
{
struct Bounds;
}

// What a prop is created from; the matrix is read during creation only.
struct SmackableParams : public BehaviorParamRecord<SmackableParams>
{
    SmackableParams(const UMath::Matrix4 &matrix, bool virginSpawn, IModel *scenery, bool simplePhysics)
        : fMatrix(matrix), fVirginSpawn(virginSpawn), fScenery(scenery), fSimplePhysics(simplePhysics)
    {
    }
    static UCrc32 TypeName();

    const UMath::Matrix4 &fMatrix; // spawn transform, world
    bool fVirginSpawn;             // the prop leaves its scenery for the first time
    IModel *fScenery;              // the model that becomes the prop's model
    bool fSimplePhysics;           // force a simple body
};

class Smackable : public PhysicsObject,
                  public IDisposable,
                  public IRenderable,
                  public Sim::Collision::IListener,
                  public UTL::Collections::Listable<Smackable, 160>,
                  public IExplodeable,
                  public EventSequencer::IContext
{
  public:
    typedef UTL::Collections::Listable<Smackable, 160> Table;

    // The population's activity: sorts the table of live props by simplification weight at every
    // run of its task ("WorldUpdate", every 0.1 s) and simplifies one prop while more than 10 full
    // bodies live. Made with the first prop; the simulation's collector destroys it.
    class Manager : public Sim::Activity, public UTL::Collections::Singleton<Manager>
    {
      public:
        static constexpr float kRate = 0.1f; // s between runs

        Manager();
        ~Manager() override;
        static void *operator new(std::size_t size);
        static void operator delete(void *ptr, std::size_t size);

        bool OnTask(HSIMTASK__ *task, float dT) override;
        HSIMTASK__ *GetSortTask() const { return mSortTask; }

      private:
        HSIMTASK__ *mSortTask;
    };

    // Null for a record that is not a SmackableParams, or when the prop may not be made: no model
    // or attributes, no collision geometry, MASS <= 1e-6, no room in the population or the
    // simulation, no manager.
    static ISimable *Construct(Sim::Param params);

    Smackable(const UMath::Matrix4 &matrix, const Attrib::Gen::smackable &attributes,
              const CollisionGeometry::Bounds *geometry, bool virgin, IModel *model, bool simple, bool persistant);
    ~Smackable() override;

    static constexpr float kManageRate = 0.1f; // s between runs of the management task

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

    // Simplification: the full body becomes a simple one (not for a persistant prop, and only when
    // the simulation has room); TrySimplify simplifies the first prop of the table that accepts.
    bool Simplify();
    static bool TrySimplify();
    static bool SimplifySort(const Smackable *a, const Smackable *b);
    void CalcSimplificationWeight();

    // PhysicsObject
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    virtual void HidePart(const UCrc32 &) {}
    virtual void ShowPart(const UCrc32 &) {}
    virtual bool IsPartVisible(const UCrc32 &) const { return true; }

    // ISimable
    void Kill() override;
    EventSequencer::IEngine *GetEventSequencer() override;
    IModel *GetModel() override { return mModel; }
    const IModel *GetModel() const override { return mModel; }

    // IAttachable
    void OnDetached(IAttachable *other) override;

    // IExplodeable: true when the explosion reaches props and this one reacts to explosions.
    bool OnExplosion(const UMath::Vector3 &normal, const UMath::Vector3 &point, float dT,
                     IExplosion *explosion) override;

    // EventSequencer::IContext: the last collision's contact point goes to fPosition.
    bool SetDynamicData(const EventSequencer::System *system, EventDynamicData *data) override;

    // IRenderable
    bool InView() const override;
    bool IsRenderable() const override { return GetRigidBody() != nullptr; }
    HMODEL__ *GetModelHandle() const override;
    float DistanceToView() const override;

    // IDisposable: the simulation may remove props to make room.
    bool IsRequired() const override { return false; }

    // Sim::Collision::IListener
    void OnCollision(const Sim::Collision::Info &info) override;

    static float GetDropTimer(const Attrib::Gen::smackable &attributes);

    float GetSimplifyWeight() const { return mSimplifyWeight; }
    float GetAge() const { return mAge; }
    float GetLife() const { return mLife; }
    float GetDropTimer() const { return mDropTimer; }
    float GetOffWorldTimer() const { return mOffWorldTimer; }
    bool IsDroppingOut() const { return mDroppingOut; }
    bool IsPersistant() const { return mPersistant; }
    bool IsVirgin() const { return mVirgin; }
    float GetRadius() const { return mRadius; }
    const UMath::Vector3 &GetHalfDimensions() const { return mHalfDims; }
    ICollisionBody *GetCollisionBody() const { return mCollisionBody; }
    ISimpleBody *GetSimpleBody() const { return mSimpleBody; }
    HSIMTASK__ *GetManageTask() const { return mManageTask; }
    const UMath::Vector3 &GetLastImpactSpeed() const { return mLastImpactSpeed; }
    const UMath::Vector4 &GetLastCollisionPosition() const { return mLastCollisionPosition; }
    const Attrib::Gen::smackable &GetSmackableAttributes() const { return mAttributes; }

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

  private:
    void Manage(float dT);
    void ProcessDeath(float dT);
    bool ProcessDropout(float dT);
    void ProcessOffWorld(float dT);
    bool ShouldDie();
    bool CanRetrigger() const;
    bool Dropout();
    bool ValidateWorld();
    void OnImpact(float impulse, float speed, Sim::Collision::Info::CollisionType type, ISimable *other);
    void DoImpactStimulus(unsigned int system, float level);
    // Gives the model back where it lies at rest: the scenery restored or a new trigger.
    void HandBack();
    // Lets the model go (unless persistant): it is released and forgotten first, so the detach it
    // causes does not come back here.
    void ReleaseModel();

    Attrib::Gen::smackable mAttributes;
    float mSimplifyWeight;        // larger: simplified first
    float mAge;                   // s since creation
    float mLife;                  // s of rest left before the prop ends
    float mDropTimer;             // s of sinking left; 0 when not dropping out
    const float mDropOutTimerMax; // s of sinking from DROPOUT; 0: never drops out
    float mOffWorldTimer;         // s off the world
    const float mAutoSimplify;    // age (s) after which a full body becomes simple; 0: never
    const bool mVirgin;
    IModel *mModel; // null once handed back
    const CollisionGeometry::Bounds *mGeometry;
    HSIMTASK__ *mManageTask;
    bool mDroppingOut;
    bool mPersistant;
    ICollisionBody *mCollisionBody;  // while the body is a full rigid body
    ISimpleBody *mSimpleBody;        // while it is a simple rigid body
    UMath::Vector3 mLastImpactSpeed; // m/s, this body's velocity at the last collision
    RigidBodySpecs mRBSpecs;
    UMath::Vector4 mLastCollisionPosition; // world, w = 1
    UMath::Vector3 mHalfDims;              // m
    float mRadius;                         // m
    bool mListening;                       // registered as collision listener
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
