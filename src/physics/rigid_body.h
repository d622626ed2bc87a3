#pragma once
// RigidBody: the RIGIDBODY behaviour of a full six-degree-of-freedom body (vehicles, props, car
// fragments): mass, principal inertia and centre of gravity, position and orientation, velocities,
// the force and torque gathered for the next step, collision primitives and meshes, a world
// collider and a place in the broad-phase grid. Bodies are not stepped by their own task: the
// static Update steps all of them once per simulation step. Per-step state lives in one of 64
// scratch blocks (RigidBody::Volatile) reached through the scratch store's pointer table; at most
// 64 bodies exist at once, each in the slot its block's index names. Bodies, primitives, meshes
// and mesh vertex copies come from the small-object allocator. Frames: a body vector b is b * R in
// the world, R = bodyMatrix (rows: right, up, forward). Units: m, s, kg, rad. Main thread only.
#include "base/blist.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "main/scratch_ptr.h"
#include "physics/behavior.h"
#include "physics/collision_bounds.h"
#include "physics/collision_geometry.h"
#include "physics/dynamics_entity.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irigidbody.h"
#include "physics/rigid_body_specs.h"
#include "physics/simable_type.h"
#include "physics/uvector3.h"
#include "sim/sim_collision.h"
#include "world/wcollision_mgr.h"

#include <cstddef>
#include <cstdint>

class SimSurface;
class WCollider;
struct RBGrid;

namespace Attrib
{
class Collection;
}
namespace Dynamics
{
namespace Collision
{
class Moment;
struct Plane;
} // namespace Collision
} // namespace Dynamics

class RigidBody : public Behavior,
                  public IRigidBody,
                  public ICollisionBody,
                  public IDynamicsEntity,
                  public bTNode<RigidBody>,
                  public CollisionGeometry::IBoundable,
                  public WCollisionMgr::ICollisionHandler
{
  public:
    static constexpr unsigned int kMaxBodies = RIGID_BODY_NUM_SCRATCH_SLOTS; // slots 0 to 63
    // Stimulus sent to the owner's event sequencer when a force breaks the body off the world.
    static constexpr unsigned int kDetachStimulus = 0xC91B90D9;
    static constexpr float kMaxLinearVelocity = 300.0f; // per component, m/s
    static constexpr float kMaxAngularVelocity = 30.0f; // per component, rad/s
    static constexpr float kMinMoment = 0.000001f;      // smaller principal moments are not inverted
    static constexpr float kMinDimension = 0.001f;      // smallest half extent, m
    static constexpr float kAirDensity = 1.225f;        // kg/m^3, for drag
    static constexpr float kMinColliderRadius = 3.0f;   // m
    // The trigger flag an active body sets off (the triggers' kTriggerFlag_BodyActivated).
    static constexpr unsigned int kTriggerFlag_BodyActivated = 64;

    enum State : uint8_t
    {
        Awake = 0,
        Asleep = 1,
        NotModeling = 2,
    };

    // The per-body state block that integration and collision touch every step. The console's
    // 16-byte vector alignment puts bodyMatrix at offset 112, so the block is 176 bytes here too.
    struct alignas(16) Volatile
    {
        // Status bits.
        enum Status : uint16_t
        {
            TriggeringDisabled = 0x0001,
            AttachedToWorld = 0x0002,
            HadWorldCollision = 0x0004,
            HadObjectCollision = 0x0008,
            HasDrag = 0x0020,
            Disturbed = 0x0040,
            Anchored = 0x0080,
            Animating = 0x0100,
            Constructed = 0x0200,
            InStep = 0x0400,
            HasAngularDrag = 0x0800,
        };

        Volatile() : inertiaTensor{0.0f, 0.0f, 0.0f} {}

        void SetStatus(unsigned int bits) { status = static_cast<uint16_t>(status | bits); }
        void RemoveStatus(unsigned int bits) { status = static_cast<uint16_t>(status & ~bits); }
        bool GetStatus(unsigned int bits) const { return (status & bits) != 0; }

        UMath::Vector4 orientation; // unit quaternion
        UMath::Vector3 position;    // world position of the reference point (not the CG)
        uint16_t status;
        uint16_t statusPrev;                   // status at the start of the current step
        UMath::Vector3 linearVel;              // world velocity of the centre of gravity, m/s
        float mass;                            // kg
        UMath::Vector3 angularVel;             // world, rad/s
        float oom;                             // 1 / mass
        Tensor inertiaTensor;                  // principal moments about the CG, body axes, kg m^2
        UMath::Vector3 force;                  // world, N, for the next integration
        uint8_t leversInContact;               // ground contact points of the last world pass
        uint8_t state;                         // State
        uint8_t index;                         // slot 0 to 63
        UMath::Vector3 torque;                 // world, N m, for the next integration
        float radius;                          // length of the construction dimension vector, m
        alignas(16) UMath::Matrix4 bodyMatrix; // R from orientation; row 3 always (0, 0, 0, 1)
    };
    static_assert(sizeof(Volatile) == 176, "RigidBody::Volatile is 176 bytes");
    static_assert(offsetof(Volatile, bodyMatrix) == 112, "bodyMatrix sits at its console offset");

    // Primitive flags.
    enum
    {
        kPrim_VsWorld = 1,
        kPrim_VsObjects = 2, // also counts for the centre of gravity
        kPrim_VsGround = 4,
        kPrim_Disabled = 8,
        kPrim_Sphere = 0x10,
    };
    // Mesh flags.
    enum
    {
        kMesh_Disabled = 1,
        kMesh_OwnsVertices = 2,
    };

    // One collision box or sphere in the body's frame.
    class Primitive : public bTNode<Primitive>
    {
      public:
        static void *operator new(std::size_t size);
        static void operator delete(void *p, std::size_t size);

        Primitive(const UMath::Vector4 &orientation, const UMath::Vector3 &dimension,
                  Dynamics::Collision::Geometry::Shape shape, const UMath::Vector3 &offset, const UCrc32 &name,
                  unsigned int flags, const Attrib::Collection *material);

        // Remembers the world centre at the start of the step.
        void Prepare(const Volatile &state);
        // The primitive as a collision geometry for this step; always true.
        bool SetCollision(const Volatile &state, Dynamics::Collision::Geometry &geometry) const;
        void Enable(bool enable);
        bool IsEnabled() const { return (mFlags & kPrim_Disabled) == 0; }
        // World centre: mOffset * R + position.
        UMath::Vector3 WorldCenter(const Volatile &state) const;

        const UMath::Vector4 mOrientation; // relative to the body
        const UMath::Vector3 mDimension;   // half extents; (r, r, r) for a sphere
        const Dynamics::Collision::Geometry::Shape mShape;
        const UMath::Vector3 mOffset; // centre in the body frame
        const UCrc32 mName;
        UMath::Vector3 mPrevPosition; // world centre at the start of the step
        unsigned int mFlags;
        const Attrib::Collection *const mMaterial;
    };

    // The primitives, all spheres before all boxes, and their reach.
    class PrimList : public bTList<Primitive>
    {
      public:
        PrimList() : mRadius(0.0f), mSize(0) {}
        Primitive *Create(const UMath::Vector4 &orientation, const UMath::Vector3 &dimension,
                          Dynamics::Collision::Geometry::Shape shape, const UMath::Vector3 &offset, const UCrc32 &name,
                          unsigned int flags, const SimSurface &surface);
        void Clear();

        float mRadius; // largest |dimension| + |offset|, m
        unsigned int mSize;
    };

    // A vertex mesh for mesh-versus-ground contact.
    class Mesh : public bTNode<Mesh>
    {
      public:
        static void *operator new(std::size_t size);
        static void operator delete(void *p, std::size_t size);

        // Borrows verts when persistent, else copies them from the small-object allocator.
        Mesh(const UMath::Vector4 *verts, unsigned int count, const Attrib::Collection *material, const UCrc32 &name,
             bool persistent);
        ~Mesh();
        void Enable(bool enable);
        bool IsEnabled() const { return (mFlags & kMesh_Disabled) == 0; }

        UMath::Vector4 *mVerts;
        const uint16_t mNumVertices;
        uint16_t mFlags;
        const Attrib::Collection *const mMaterial;
        UCrc32 mName;
    };

    class MeshList : public bTList<Mesh>
    {
      public:
        MeshList() : mSize(0), mVertCount(0) {}
        void Clear();

        unsigned int mSize;
        unsigned int mVertCount;
    };

    // The behaviour factory's create function: only a "BASE" RBComplexParams record, an owner and
    // a free slot make a body.
    static Behavior *Construct(const BehaviorParams &params);

    RigidBody(const BehaviorParams &params, const RBComplexParams &rb);
    ~RigidBody() override;

    // Steps every body by dT: integration, the body pairs, world contacts, drag, sleep, joints.
    static void Update(float dT);
    // Bracket the physics pass; the blocks stay where they are, only mOnSP changes.
    static void PushSP(void *workspace);
    static void PopSP();
    // The body of a slot, or null (above 63 or empty).
    static IRigidBody *Get(unsigned int slot);
    // The lowest free slot, kMaxBodies when none is free.
    static unsigned int AssignSlot();
    // Start and stop of the simulation sub-system "RigidBody"; the bodies keep no system state.
    static void InitRigidBodySystem();
    static void ShutdownRigidBodySystem();

    // The rotation rows of a unit quaternion (x, y, z, w); row 3 is (0, 0, 0, 1).
    static void QuaternionToMatrix(const UMath::Vector4 &q, UMath::Matrix4 &m);
    // Turns the unit quaternion q by the angular velocity w over dT and normalises it again.
    static void StepQuaternion(UMath::Vector4 &q, const UMath::Vector3 &w, float dT);

    static unsigned int mCount; // live bodies
    static RigidBody *mMaps[kMaxBodies];
    static bool mOnSP;                       // between PushSP and PopSP; nothing reads it
    // Creation order. The node is not the body's first base, so walks go node by node and never
    // turn the list's sentinel into a body pointer.
    static bTList<RigidBody> TheRigidBodies;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float) override {}
    virtual void OnDebugDraw() {}
    virtual void OnBeginFrame(float dT);
    virtual void OnEndFrame(float dT);
    // Adjust the body's moment before a reaction with another body, or with the world.
    virtual void ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                                 Dynamics::Collision::Moment &moment);
    virtual void ModifyCollision(const SimSurface &surface, const Dynamics::Collision::Plane &plane,
                                 Dynamics::Collision::Moment &moment);
    virtual bool DoPenetration(const RigidBody &) { return true; }
    // One wall or face contact; the impulse, 0 when nothing was resolved. u: the world point's motion.
    virtual float ResolveWorldCollision(const UMath::Vector3 &normal, const UMath::Vector3 &point,
                                        Sim::Collision::Info *info, const Attrib::Collection *bodySurface,
                                        const SimSurface &worldSurface, const UVector3 &worldVelocity);
    virtual bool ShouldSleep() const;
    virtual bool CanCollideWith(const RigidBody &other) const;
    virtual bool CanCollideWithWorld() const;
    virtual bool CanCollideWithGround() const;
    virtual bool CanCollideWithObjects() const;

    // IRigidBody
    ISimable *GetOwner() const override { return mIOwner; }
    bool IsSimple() const override { return false; }
    unsigned int GetIndex() const override { return mData->index; }
    SimableType GetSimableType() const override { return mSimableType; }
    float GetRadius() const override { return mData->radius; }
    float GetMass() const override { return mData->mass; }
    float GetOOMass() const override { return mData->oom; }
    const UMath::Vector3 &GetPosition() const override { return mData->position; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mData->linearVel; }
    const UMath::Vector3 &GetAngularVelocity() const override { return mData->angularVel; }
    float GetSpeed() const override;
    float GetSpeedXZ() const override;
    void GetForwardVector(UMath::Vector3 &forward) const override;
    void GetRightVector(UMath::Vector3 &right) const override;
    void GetUpVector(UMath::Vector3 &up) const override;
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = mData->bodyMatrix; }
    const UMath::Vector4 &GetOrientation() const override { return mData->orientation; }
    void GetDimension(UMath::Vector3 &dimension) const override { dimension = mDimension; }
    UMath::Vector3 GetDimension() const override { return mDimension; }
    unsigned int GetTriggerFlags() const override;
    const WCollider *GetWCollider() const override { return mWCollider; }
    void GetPointVelocity(const UMath::Vector3 &point, UMath::Vector3 &velocity) const override;
    void SetPosition(const UMath::Vector3 &position) override { mData->position = position; }
    void SetLinearVelocity(const UMath::Vector3 &velocity) override { mData->linearVel = velocity; }
    void SetAngularVelocity(const UMath::Vector3 &velocity) override { mData->angularVel = velocity; }
    void SetRadius(float radius) override { mData->radius = radius; }
    void SetMass(float mass) override;
    void SetOrientation(const UMath::Vector4 &orientation) override;
    void SetOrientation(const UMath::Matrix4 &orientation) override;
    void ModifyXPos(float delta) override { mData->position.x += delta; }
    void ModifyYPos(float delta) override { mData->position.y += delta; }
    void ModifyZPos(float delta) override { mData->position.z += delta; }
    void Resolve(const UMath::Vector3 &force, const UMath::Vector3 &torque) override;
    void ResolveForce(const UMath::Vector3 &force) override;
    void ResolveTorque(const UMath::Vector3 &torque) override;
    void ResolveTorque(const UMath::Vector3 &force, const UMath::Vector3 &point) override;
    void ResolveForce(const UMath::Vector3 &force, const UMath::Vector3 &point) override;
    void PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position) override;
    void Accelerate(const UMath::Vector3 &acceleration, float dT) override;
    void ConvertLocalToWorld(UMath::Vector3 &vector, bool isPoint) const override;
    void ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const override;
    void Debug() override {}

    // ICollisionBody
    void Damp(float amount) override;
    void SetAnimating(bool animating) override;
    bool IsModeling() const override { return mData->state != NotModeling; }
    void DisableModeling() override { mData->state = NotModeling; }
    void EnableModeling() override;
    bool IsTriggering() const override { return !mData->GetStatus(Volatile::TriggeringDisabled); }
    void DisableTriggering() override { mData->SetStatus(Volatile::TriggeringDisabled); }
    void EnableTriggering() override { mData->RemoveStatus(Volatile::TriggeringDisabled); }
    bool IsSleeping() const override { return mData->state == Asleep; }
    void SetCenterOfGravity(const UMath::Vector3 &cog) override { mCOG = cog; }
    const UMath::Vector3 &GetCenterOfGravity() const override { return mCOG; }
    bool HasHadCollision() const override
    {
        return mData->GetStatus(Volatile::HadWorldCollision | Volatile::HadObjectCollision);
    }
    bool HasHadWorldCollision() const override { return mData->GetStatus(Volatile::HadWorldCollision); }
    bool HasHadObjectCollision() const override { return mData->GetStatus(Volatile::HadObjectCollision); }
    void EnableCollisionGeometries(UCrc32 name, bool enable) override;
    bool DistributeMass() override;
    const UMath::Vector3 &GetWorldMomentScale() const override { return mSpecs.WORLD_MOMENT_SCALE(); }
    const UMath::Vector3 &GetGroundMomentScale() const override { return mSpecs.GROUND_MOMENT_SCALE(); }
    bool IsAttachedToWorld() const override { return mData->GetStatus(Volatile::AttachedToWorld); }
    void AttachedToWorld(bool attached, float detachForce) override;
    bool IsAnchored() const override { return mData->GetStatus(Volatile::Anchored); }
    void SetAnchored(bool anchored) override;
    void SetInertiaTensor(const UMath::Vector3 &tensor) override { mData->inertiaTensor = tensor; }
    const UMath::Vector3 &GetInertiaTensor() const override { return mData->inertiaTensor; }
    float GetOrientToGround() const override;
    bool IsInGroundContact() const override { return mData->leversInContact != 0; }
    unsigned int GetNumContactPoints() const override { return mData->leversInContact; }
    const UMath::Vector4 &GetGroundNormal() const override { return mGroundNormal; }
    void SetForce(const UMath::Vector3 &force) override { mData->force = force; }
    void SetTorque(const UMath::Vector3 &torque) override { mData->torque = torque; }
    const UMath::Vector3 &GetForce() const override { return mData->force; }
    const UMath::Vector3 &GetTorque() const override { return mData->torque; }
    float GetGravity() const override { return mSpecs.GRAVITY(); }
    const UMath::Vector3 &GetForwardVector() const override { return Row(2); }
    const UMath::Vector3 &GetRightVector() const override { return Row(0); }
    const UMath::Vector3 &GetUpVector() const override { return Row(1); }
    const UMath::Matrix4 &GetMatrix4() const override { return mData->bodyMatrix; }

    // Dynamics::IEntity
    const UMath::Matrix4 &GetRotation() const override { return mData->bodyMatrix; }
    void SetRotation(const UMath::Matrix4 &rotation) override;
    const Tensor &GetPrincipalInertia() const override { return mData->inertiaTensor; }
    bool IsImmobile() const override;

    // CollisionGeometry::IBoundable
    const CollisionGeometry::Bounds *GetGeometryNode() const override { return mGeoms; }
    bool AddCollisionPrimitive(UCrc32 name, const UMath::Vector3 &dimension, float radius, const UMath::Vector3 &offset,
                               const SimSurface &surface, const UMath::Vector4 &orientation,
                               CollisionGeometry::BoundFlags flags) override;
    bool AddCollisionMesh(UCrc32 name, const UMath::Vector4 *verts, unsigned int count, const SimSurface &surface,
                          CollisionGeometry::BoundFlags flags, bool persistent) override;

    // Shapes and steps the collision passes use.
    void CreateGeometries();
    void AddCollisionSphere(float radius, const UMath::Vector3 &offset, const SimSurface &surface, unsigned int flags,
                            const UCrc32 &name);
    void AddCollisionBox(const UMath::Vector3 &dimension, const UMath::Vector3 &offset, const SimSurface &surface,
                         const UMath::Vector4 &orientation, unsigned int flags, const UCrc32 &name);
    void UpdateCollider();
    // Clears the collision marks of the last step, files the body in the broad-phase grid and
    // counts, per axis, whether another endpoint lies inside its interval.
    void UpdateGrid(int &sweepX, int &sweepZ);
    void DoDrag();
    void DoIntegration(float dT);
    void Detach();

    const Volatile &GetState() const { return *mData; }
    Volatile &GetState() { return *mData; }
    const PrimList &GetPrimitives() const { return mPrimitives; }
    const MeshList &GetMeshes() const { return mMeshes; }
    const RigidBodySpecs &GetSpecs() const { return mSpecs; }
    const UMath::Matrix4 &GetInvWorldTensor() const { return mInvWorldTensor; }
    RBGrid *GetGrid() const { return mGrid; }
    unsigned int GetCollisionMask() const { return mCollisionMask; }
    float GetDetachForce() const { return mDetachForce; }

    // One ground contact candidate.
    struct CollisionPacket
    {
        UMath::Vector3 lever; // contact point from the position, world axes
        const Attrib::Collection *bodysurface;
        UMath::Vector3 normal;
        float penetration; // depth below the face plane
        UMath::Vector3 arm; // contact point in the body frame
        const Attrib::Collection *surface;

        bool operator<(const CollisionPacket &other) const { return penetration > other.penetration; }
    };
    static constexpr int kMaxGroundPackets = 16;

    // The pair test, the reaction between two primitives and the separation before it.
    static void OnObjectOverlap(RigidBody &a, RigidBody &b, float dT);
    static bool ResolveObjectCollision(RigidBody &a, RigidBody &b, const Primitive &pa, const Primitive &pb,
                                       const UMath::Vector3 &normal, const UMath::Vector3 &point, float depth,
                                       bool penetrates);
    static bool Separate(RigidBody &a, bool immobileA, RigidBody &b, bool immobileB, const UMath::Vector3 &normal,
                         UMath::Vector3 &point, float depth, bool penetrates);

    // The world pass and its parts.
    void DoWorldCollisions(float dT);
    void DoObbCollision(float dT);
    void DoBarrierCollision(float dT);
    void DoInstanceCollision(float dT);
    void DoInstanceCollision2d(float dT);
    void DoInstanceCollision3d(float dT);
    void ResolveGroundCollision(const CollisionPacket *packets, int count);
    bool ResolveWorldOBBCollision(const UMath::Vector3 &normal, const UMath::Vector3 &point,
                                  Sim::Collision::Info *info, const Dynamics::Collision::Geometry *box,
                                  const UMath::Vector3 &boxVelocity, const SimSurface &bodySurface,
                                  const SimSurface &worldSurface);
    // WCollisionMgr::ICollisionHandler: one wall or face contact; the cookie is the primitive.
    bool OnWCollide(const WCollisionMgr::WorldCollisionInfo &info, const UMath::Vector3 &point,
                    void *cookie) override;

  protected:
    // Re-sorts the grid and sweeps the axis with fewer straddling bodies, colliding every pair.
    static void CollideBodies(int sweepX, int sweepZ, float dT);

  private:
    const UMath::Vector3 &Row(int i) const { return *reinterpret_cast<const UMath::Vector3 *>(&mData->bodyMatrix[i]); }
    // The world centre of gravity: mCOG * R + position.
    UMath::Vector3 WorldCenterOfGravity() const;
    // Wakes the body, marks it disturbed and breaks it off the world before a force lands.
    bool PrepareForForce();
    void BuildMatrixFromOrientation();
    void BuildInvWorldTensor();
    void RefreshGroundNormal(bool useCache);

    ScratchPtr<Volatile, RIGID_BODY_NUM_SCRATCH_SLOTS> mData;
    RigidBodySpecs mSpecs;
    UMath::Matrix4 mInvWorldTensor; // R^T * diag(1/I) * R
    UMath::Vector4 mGroundNormal;   // w: plane distance
    UMath::Vector3 mDimension;      // half extents, each at least kMinDimension
    WCollider *mWCollider;
    UMath::Vector3 mCOG; // body frame, from position
    const CollisionGeometry::Bounds *mGeoms;
    RBGrid *mGrid;
    unsigned int mCollisionMask;
    SimableType mSimableType;
    float mDetachForce;
    PrimList mPrimitives;
    MeshList mMeshes;
};
