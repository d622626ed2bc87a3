#pragma once
// SimpleRigidBody: the cheap RIGIDBODY behaviour of explosion volumes and props without full
// dynamics: a sphere (or cube) of a radius with position, orientation and velocities, integrated
// under its flags, with no inertia, no world collision and no response. Each step records in a
// class-wide contact map which rigid bodies and which other simple bodies it overlaps. All of them
// are stepped together by the static Update, before the rigid bodies. At most 96 at once; state
// blocks in the scratch store. Main thread only.
#include "base/blist.h"
#include "base/umath.h"
#include "main/scratch_ptr.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/isimple_body.h"
#include "sim/sim_collision.h"

#include <cstdint>

class SimpleRigidBody : public Behavior, public IRigidBody, public ISimpleBody, public bTNode<SimpleRigidBody>
{
  public:
    static constexpr unsigned int kMaxBodies = SIMPLE_RIGID_BODY_NUM_SCRATCH_SLOTS; // slots 0 to 95
    static constexpr float kMinRadius = 0.25f; // smallest radius any overlap test uses

    enum Flags : unsigned int
    {
        SkipSRBCollisions = 1,
        SkipRBCollisions = 2,
        SkipCollisions = 3,
        ApplyBasicPhysics = 4,
        LinearMotion = 8,
        OBBCollideWith_RB = 64,
        OBBCollideWith_SRB = 128,
        CanHitTriggers = 256,
        AngularMotion = 512,
        SkipSameTypeCollisions = 16384,
        SOBBCollideWith_RB = 32768,
    };

    struct alignas(16) Volatile
    {
        UMath::Vector4 orientation; // unit quaternion
        UMath::Vector3 position;
        uint8_t index; // slot 0 to 95
        uint16_t flags;
        UMath::Vector3 linearVel;
        float radius;
        UMath::Vector3 angularVel;
        float mass;
    };
    static_assert(sizeof(Volatile) == 64, "SimpleRigidBody::Volatile is 64 bytes");

    // The behaviour factory's create function: only a "BASE" RBSimpleParams record with a free slot.
    static Behavior *Construct(const BehaviorParams &params);
    SimpleRigidBody(const BehaviorParams &params, const RBSimpleParams &rb);
    ~SimpleRigidBody() override;

    // Integrates every simple body, then rebuilds the contact map; the workspace may be null.
    static void Update(float dT, void *workspace);
    // The body of a slot (0-95), or null.
    static IRigidBody *Get(unsigned int slot);
    // The lowest free slot, kMaxBodies when none is free.
    static unsigned int AssignSlot();

    static unsigned int mCount; // simple rigid bodies in existence
    static SimpleRigidBody *mMaps[kMaxBodies];
    static SimCollisionMap mCollisionMap[kMaxBodies];
    static bTList<SimpleRigidBody> TheSimpleBodies;

    // Behavior
    void Reset() override {}
    void OnTaskSimulate(float) override {}
    virtual void OnDebugDraw() {}
    virtual bool HasHadCollision() const { return false; }

    // IRigidBody
    ISimable *GetOwner() const override { return mIOwner; }
    bool IsSimple() const override { return true; }
    unsigned int GetIndex() const override { return mData->index; }
    SimableType GetSimableType() const override;
    float GetRadius() const override { return mData->radius; }
    float GetMass() const override { return mData->mass; }
    float GetOOMass() const override { return 1.0f / mData->mass; }
    const UMath::Vector3 &GetPosition() const override { return mData->position; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mData->linearVel; }
    const UMath::Vector3 &GetAngularVelocity() const override { return mData->angularVel; }
    float GetSpeed() const override;
    float GetSpeedXZ() const override;
    void GetForwardVector(UMath::Vector3 &forward) const override;
    void GetRightVector(UMath::Vector3 &right) const override;
    void GetUpVector(UMath::Vector3 &up) const override;
    void GetMatrix4(UMath::Matrix4 &matrix) const override;
    const UMath::Vector4 &GetOrientation() const override { return mData->orientation; }
    void GetDimension(UMath::Vector3 &dimension) const override;
    UMath::Vector3 GetDimension() const override;
    unsigned int GetTriggerFlags() const override;
    const WCollider *GetWCollider() const override { return nullptr; }
    void GetPointVelocity(const UMath::Vector3 &point, UMath::Vector3 &velocity) const override;
    void SetPosition(const UMath::Vector3 &position) override { mData->position = position; }
    void SetLinearVelocity(const UMath::Vector3 &velocity) override { mData->linearVel = velocity; }
    void SetAngularVelocity(const UMath::Vector3 &velocity) override { mData->angularVel = velocity; }
    void SetRadius(float radius) override { mData->radius = radius; }
    void SetMass(float mass) override { mData->mass = mass; }
    void SetOrientation(const UMath::Vector4 &orientation) override { mData->orientation = orientation; }
    void SetOrientation(const UMath::Matrix4 &orientation) override;
    void ModifyXPos(float delta) override { mData->position.x += delta; }
    void ModifyYPos(float delta) override { mData->position.y += delta; }
    void ModifyZPos(float delta) override { mData->position.z += delta; }
    void Resolve(const UMath::Vector3 &force, const UMath::Vector3 &) override { ResolveForce(force); }
    void ResolveForce(const UMath::Vector3 &force) override;
    void ResolveTorque(const UMath::Vector3 &) override {}
    void ResolveTorque(const UMath::Vector3 &, const UMath::Vector3 &) override {}
    void ResolveForce(const UMath::Vector3 &force, const UMath::Vector3 &) override { ResolveForce(force); }
    void PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position) override;
    void Accelerate(const UMath::Vector3 &acceleration, float dT) override;
    void ConvertLocalToWorld(UMath::Vector3 &vector, bool isPoint) const override;
    void ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const override;
    void Debug() override {}

    // ISimpleBody
    void ModifyFlags(unsigned int clear, unsigned int set) override;
    bool CanCollideWithSRB() const override { return (mData->flags & SkipSRBCollisions) == 0; }
    bool CanCollideWithRB() const override { return (mData->flags & SkipRBCollisions) == 0; }
    bool CanHitTrigger() const override { return (mData->flags & CanHitTriggers) != 0; }
    const SimCollisionMap *GetCollisionMap() const override { return &mCollisionMap[mData->index]; }
    SimCollisionMap *GetCollisionMap() override { return &mCollisionMap[mData->index]; }

    const Volatile &GetState() const { return *mData; }

  private:
    void ApplyFriction();
    void DoIntegration(float dT);
    void DoRBCollisions(float dT);
    void DoSRBCollisions(SimpleRigidBody &other);
    // Rotation rows of the quaternion; row 3 is (0, 0, 0, 1).
    UMath::Matrix4 RecalcOrientMat() const;

    ScratchPtr<Volatile, SIMPLE_RIGID_BODY_NUM_SCRATCH_SLOTS> mData;
};
