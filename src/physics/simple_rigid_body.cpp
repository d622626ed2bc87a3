/*
 * Moves a fixed pool of simple bodies and records what they touch. Construct checks for a free
 * slot, and the constructor enters the body in the slot table and the walk list, from which the
 * destructor takes it out. Update integrates all bodies first, then rebuilds the collision rows by
 * testing each eligible body against the full rigid bodies and against the simple bodies later in
 * the list. Contacts are only noted as bits; nothing here pushes bodies apart. The flags changed
 * by ModifyFlags decide which steps a body takes part in.
 */
#include "physics/simple_rigid_body.h"

#include "base/bprintf.h"
#include "physics/collision_geometry.h"
#include "physics/physics_object.h"
#include "physics/rigid_body.h"
#include "physics/simable_type.h"
#include "sim/isimable.h"
#include "sim/obb.h"
#include "sim/sim.h"

#include <cmath>

unsigned int SimpleRigidBody::mCount = 0;
// Indexed by slot; a null entry is a free slot.
SimpleRigidBody *SimpleRigidBody::mMaps[SimpleRigidBody::kMaxBodies] = {};
// One row per slot, holding the contacts found by the last Update.
SimCollisionMap SimpleRigidBody::mCollisionMap[SimpleRigidBody::kMaxBodies] = {};
bTList<SimpleRigidBody> SimpleRigidBody::TheSimpleBodies;

namespace
{
Behavior::Prototype gSimpleRigidBodyPrototype(UCrc32("SimpleRigidBody"), &SimpleRigidBody::Construct);

// The trigger flags a simple body sets off.
constexpr unsigned int kTriggerFlag_PlayerActivated = 4;
constexpr unsigned int kTriggerFlag_AIActivated = 8;
constexpr unsigned int kTriggerFlag_ExplosionActivated = 16;
constexpr unsigned int kTriggerFlag_BodyActivated = 64;
constexpr unsigned int kTriggerFlag_HumanActivated = 65536;

const UMath::Vector3 kZero3 = {0.0f, 0.0f, 0.0f};

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float DistanceSquare(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const UMath::Vector3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return Dot(d, d);
}

float MaxOf(float a, float b)
{
    return a > b ? a : b;
}

// The list node is not the body's first base: walks go node by node.
template <typename T, typename Fn>
void ForEach(bTList<T> &list, Fn fn)
{
    for (bNode *node = list.HeadNode.Next; node != &list.HeadNode;)
    {
        // Read before fn runs, so that fn may take the current node out of the list.
        bNode *next = node->Next;
        fn(static_cast<T *>(static_cast<bTNode<T> *>(node)));
        node = next;
    }
}

// v rotated by the unit quaternion q (or its conjugate).
UMath::Vector3 RotateByQuat(const UMath::Vector3 &v, const UMath::Vector4 &q, bool conjugate)
{
    // For a unit quaternion, negating x, y and z gives the opposite rotation, so turning a vector
    // once each way brings it back.
    UMath::Matrix4 m;
    RigidBody::QuaternionToMatrix(conjugate ? UMath::Vector4{-q.x, -q.y, -q.z, q.w} : q, m);
    return {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x, v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y,
            v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z};
}
} // namespace

// Construction and destruction

Behavior *SimpleRigidBody::Construct(const BehaviorParams &params)
{
    const RBSimpleParams *rb = FetchParams<RBSimpleParams>(params.fparams);
    if (rb == nullptr)
        return nullptr;
    if (params.fowner == nullptr)
    {
        bReleasePrintf("SimpleRigidBody: no owner to publish the body in\n");
        return nullptr;
    }
    // AssignSlot reserves nothing. The constructor asks again and gets the same slot, provided no
    // other body is made in between.
    if (AssignSlot() >= kMaxBodies)
    {
        bReleasePrintf("SimpleRigidBody: all %u slots are taken\n", kMaxBodies);
        return nullptr;
    }
    return new SimpleRigidBody(params, *rb);
}

SimpleRigidBody::SimpleRigidBody(const BehaviorParams &params, const RBSimpleParams &rb)
    : Behavior(params, 0), IRigidBody(params.fowner), ISimpleBody(params.fowner)
{
    TheSimpleBodies.AddTail(this);
    Volatile &s = *mData;
    // The index is stored in a byte, so slot numbers must stay below 256.
    s.index = static_cast<uint8_t>(AssignSlot());
    s.position = rb.finitPos;
    s.linearVel = rb.finitVel;
    s.angularVel = rb.finitAngVel;
    s.radius = rb.finitRadius;
    s.mass = rb.finitMass;
    // With no flags set, integration leaves the body where it is until ModifyFlags turns motion
    // on.
    s.flags = 0;
    mCollisionMap[s.index].Clear();
    ++mCount;
    mMaps[s.index] = this;
    SetOrientation(rb.finitMat);
}

SimpleRigidBody::~SimpleRigidBody()
{
    TheSimpleBodies.Remove(this);
    // Only this body's own row is cleared; bits that other rows hold for it stay until the next
    // Update.
    mCollisionMap[mData->index].Clear();
    --mCount;
    // This is what makes the slot free for AssignSlot, so it needs the index while mData can still
    // be read.
    mMaps[mData->index] = nullptr;
}

IRigidBody *SimpleRigidBody::Get(unsigned int slot)
{
    return slot < kMaxBodies ? mMaps[slot] : nullptr;
}

unsigned int SimpleRigidBody::AssignSlot()
{
    // The lowest free slot wins: with 0, 1 and 3 taken the result is 2. A full table gives
    // kMaxBodies, which callers must treat as failure.
    unsigned int slot = 0;
    while (slot < kMaxBodies && mMaps[slot] != nullptr)
        ++slot;
    return slot;
}

// The step

void SimpleRigidBody::Update(float dT, void *workspace)
{
    // Matched by the Pop at the end; a return in between would leave the workspace pushed.
    ScratchPtr<Volatile, SIMPLE_RIGID_BODY_NUM_SCRATCH_SLOTS>::Push(workspace);
    // All bodies move before any is tested, so both sides of a pair are compared at the same
    // moment.
    ForEach(TheSimpleBodies, [dT](SimpleRigidBody *body) { body->DoIntegration(dT); });
    // The rows are cleared together before the tests, because DoSRBCollisions also writes the
    // other body's row. Clearing each row at its own turn would lose contacts found by earlier
    // bodies.
    for (SimCollisionMap &row : mCollisionMap)
        row.Clear();
    for (bNode *node = TheSimpleBodies.HeadNode.Next; node != &TheSimpleBodies.HeadNode; node = node->Next)
    {
        SimpleRigidBody *s = static_cast<SimpleRigidBody *>(static_cast<bTNode<SimpleRigidBody> *>(node));
        if (s->CanCollideWithRB())
            s->DoRBCollisions(dT);
        if (!s->CanCollideWithSRB())
            continue;
        // Starting after the current node visits each pair once: bodies A, B and C give AB, AC and
        // BC.
        for (bNode *later = node->Next; later != &TheSimpleBodies.HeadNode; later = later->Next)
        {
            SimpleRigidBody *t = static_cast<SimpleRigidBody *>(static_cast<bTNode<SimpleRigidBody> *>(later));
            if (t->CanCollideWithSRB())
                s->DoSRBCollisions(*t);
        }
    }
    ScratchPtr<Volatile, SIMPLE_RIGID_BODY_NUM_SCRATCH_SLOTS>::Pop();
}

void SimpleRigidBody::ApplyFriction()
{
    Volatile &s = *mData;
    if ((s.flags & ApplyBasicPhysics) == 0)
        return;
    // The factors apply per call and do not depend on dT: a speed of 10 becomes 9.9, then 9.801.
    s.linearVel = {s.linearVel.x * 0.99f, s.linearVel.y * 0.99f, s.linearVel.z * 0.99f};
    s.angularVel = {s.angularVel.x * 0.98f, s.angularVel.y * 0.98f, s.angularVel.z * 0.98f};
}

void SimpleRigidBody::DoIntegration(float dT)
{
    // Friction comes first, so the move uses the damped velocity: 10 along x with a dT of 0.1
    // moves the body 0.99.
    ApplyFriction();
    Volatile &s = *mData;
    if ((s.flags & LinearMotion) != 0)
    {
        s.position.x += s.linearVel.x * dT;
        s.position.y += s.linearVel.y * dT;
        s.position.z += s.linearVel.z * dT;
    }
    if ((s.flags & AngularMotion) != 0)
        RigidBody::StepQuaternion(s.orientation, s.angularVel, dT);
}

void SimpleRigidBody::DoRBCollisions(float dT)
{
    Volatile &s = *mData;
    // The lower bound keeps very small bodies from slipping through the distance test.
    const float r = MaxOf(s.radius, kMinRadius);
    const bool sphere = (s.flags & SOBBCollideWith_RB) != 0;
    // The sphere flag wins when both are set. With neither, mine stays unset and the distance test
    // alone decides.
    const bool box = !sphere && (s.flags & OBBCollideWith_RB) != 0;
    const UMath::Vector3 motion = {s.linearVel.x * dT, s.linearVel.y * dT, s.linearVel.z * dT};
    Dynamics::Collision::Geometry mine;
    if (sphere)
        mine.Set(UMath::Matrix4::kIdentity, s.position, {r, r, r}, Dynamics::Collision::Geometry::SPHERE, motion);
    else if (box)
        mine.Set(RecalcOrientMat(), s.position, {r, r, r}, Dynamics::Collision::Geometry::BOX, motion);
    ForEach(RigidBody::TheRigidBodies,
            [&](RigidBody *body)
            {
                if (!body->IsModeling())
                    return;
                const UMath::Vector3 &v = body->GetLinearVelocity();
                float e = 0.0f;
                if (sphere || box)
                {
                    const UMath::Vector3 rel = {s.linearVel.x - v.x, s.linearVel.y - v.y, s.linearVel.z - v.z};
                    // Widens the reach by the distance the two can close in one step. Radii of 1
                    // and 2 with a relative speed of 30 and a dT of 0.1 give a reach of 6.
                    e = std::sqrt(Dot(rel, rel)) * dT;
                }
                const float reach = r + body->GetRadius() + e;
                // Comparing squares saves a root, and the negated less-than also turns a NaN
                // distance into a miss.
                if (!(DistanceSquare(s.position, body->GetPosition()) < reach * reach))
                    return;
                if (sphere || box)
                {
                    Dynamics::Collision::Geometry other(body->GetMatrix4(), body->GetPosition(), body->GetDimension(),
                                                        Dynamics::Collision::Geometry::BOX,
                                                        {v.x * dT, v.y * dT, v.z * dT});
                    if (!Dynamics::Collision::Geometry::FindIntersection(&other, &mine, &mine))
                        return;
                }
                // Only the simple body's row is written; the rigid body is told nothing here.
                mCollisionMap[s.index].Set(body->GetIndex());
            });
}

void SimpleRigidBody::DoSRBCollisions(SimpleRigidBody &t)
{
    Volatile &a = *mData;
    Volatile &b = *t.mData;
    // The flag on either body is enough to skip a pair of the same type.
    if (((a.flags | b.flags) & SkipSameTypeCollisions) != 0 && GetSimableType() == t.GetSimableType())
        return;
    const float rs = MaxOf(GetRadius(), kMinRadius);
    const float rt = MaxOf(t.GetRadius(), kMinRadius);
    if (!(DistanceSquare(a.position, b.position) < (rs + rt) * (rs + rt)))
        return;
    // The box test needs the flag on both bodies; otherwise overlapping spheres already count as a
    // contact.
    if ((a.flags & OBBCollideWith_SRB) != 0 && (b.flags & OBBCollideWith_SRB) != 0)
    {
        // Each box stretched along its own z by its speed.
        OBB boxS;
        OBB boxT;
        boxS.Reset(RecalcOrientMat(), a.position, {rs, rs, rs * GetSpeed()});
        boxT.Reset(t.RecalcOrientMat(), b.position, {rt, rt, rt * t.GetSpeed()});
        if (!boxS.CheckOBBOverlap(&boxT))
            return;
    }
    // Simple bodies are entered from kRigidBodies upward, apart from the rigid body indexes. Both
    // rows are written because Update visits the pair once: for slots 2 and 5, row 2 gets
    // kRigidBodies + 5 and row 5 gets kRigidBodies + 2.
    mCollisionMap[a.index].Set(SimCollisionMap::kRigidBodies + b.index);
    mCollisionMap[b.index].Set(SimCollisionMap::kRigidBodies + a.index);
}

// IRigidBody

SimableType SimpleRigidBody::GetSimableType() const
{
    return mIOwner->GetSimableType();
}

float SimpleRigidBody::GetSpeed() const
{
    const UMath::Vector3 &v = GetLinearVelocity();
    return std::sqrt(Dot(v, v));
}

float SimpleRigidBody::GetSpeedXZ() const
{
    const UMath::Vector3 &v = GetLinearVelocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Only the quaternion is stored, so each call builds the matrix anew. A caller that needs several
// axes does better to call this once than to use the separate axis getters.
UMath::Matrix4 SimpleRigidBody::RecalcOrientMat() const
{
    UMath::Matrix4 m;
    RigidBody::QuaternionToMatrix(mData->orientation, m);
    return m;
}

void SimpleRigidBody::GetForwardVector(UMath::Vector3 &forward) const
{
    const UMath::Matrix4 m = RecalcOrientMat();
    forward = {m.v2.x, m.v2.y, m.v2.z};
}

void SimpleRigidBody::GetRightVector(UMath::Vector3 &right) const
{
    const UMath::Matrix4 m = RecalcOrientMat();
    right = {m.v0.x, m.v0.y, m.v0.z};
}

void SimpleRigidBody::GetUpVector(UMath::Vector3 &up) const
{
    const UMath::Matrix4 m = RecalcOrientMat();
    up = {m.v1.x, m.v1.y, m.v1.z};
}

void SimpleRigidBody::GetMatrix4(UMath::Matrix4 &matrix) const
{
    matrix = RecalcOrientMat();
}

void SimpleRigidBody::GetDimension(UMath::Vector3 &dimension) const
{
    dimension = GetDimension();
}

UMath::Vector3 SimpleRigidBody::GetDimension() const
{
    const float r = mData->radius;
    return {r, r, r};
}

unsigned int SimpleRigidBody::GetTriggerFlags() const
{
    if (!CanHitTrigger())
        return 0;
    // A human that is not a player gives 64 + 65536 + 8 = 65608, and a player human 65604. Only
    // humans can get the AI flag; an explosion not owned by a player gives 80.
    unsigned int flags = kTriggerFlag_BodyActivated;
    const SimableType type = GetSimableType();
    const bool player = mIOwner->IsPlayer();
    if (type == SIMABLE_EXPLOSION)
        flags |= kTriggerFlag_ExplosionActivated;
    if (type == SIMABLE_HUMAN)
    {
        flags |= kTriggerFlag_HumanActivated;
        if (!player)
            flags |= kTriggerFlag_AIActivated;
    }
    if (player)
        flags |= kTriggerFlag_PlayerActivated;
    return flags;
}

void SimpleRigidBody::GetPointVelocity(const UMath::Vector3 &point, UMath::Vector3 &velocity) const
{
    const Volatile &s = *mData;
    const UMath::Vector3 r = {point.x - s.position.x, point.y - s.position.y, point.z - s.position.z};
    const UMath::Vector3 &w = s.angularVel;
    // The cross product of spin and offset, plus the linear velocity. A spin of (0, 2, 0) at
    // offset (1, 0, 0) on a body that is not travelling gives (0, 0, -2).
    velocity = {w.y * r.z - w.z * r.y + s.linearVel.x, w.z * r.x - w.x * r.z + s.linearVel.y,
                w.x * r.y - w.y * r.x + s.linearVel.z};
}

void SimpleRigidBody::SetOrientation(const UMath::Matrix4 &orientation)
{
    VU0_m4toquat(orientation, mData->orientation);
}

void SimpleRigidBody::ResolveForce(const UMath::Vector3 &force)
{
    if ((mData->flags & LinearMotion) == 0)
        return;
    const float m = GetMass();
    // The force becomes a change of velocity at once instead of being gathered for the next
    // Update. A force of 100 on a mass of 50 with a step of 0.02 adds 0.04.
    Accelerate({force.x / m, force.y / m, force.z / m}, Sim::GetTimeStep());
}

void SimpleRigidBody::PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position)
{
    IRigidBody &self = *this;
    self.SetPosition(position);
    self.SetOrientation(orientation);
    // Both velocities are zeroed so that the next Update does not carry the body away from where
    // it was put.
    self.SetLinearVelocity(kZero3);
    self.SetAngularVelocity(kZero3);
}

void SimpleRigidBody::Accelerate(const UMath::Vector3 &acceleration, float dT)
{
    Volatile &s = *mData;
    if ((s.flags & LinearMotion) == 0)
        return;
    s.linearVel.x += acceleration.x * dT;
    s.linearVel.y += acceleration.y * dT;
    s.linearVel.z += acceleration.z * dT;
}

void SimpleRigidBody::ConvertLocalToWorld(UMath::Vector3 &vector, bool isPoint) const
{
    // Rotation comes before translation. With a half turn about y at position (10, 0, 0), the
    // local point (1, 0, 0) becomes (9, 0, 0); as a direction it is only turned, to (-1, 0, 0).
    vector = RotateByQuat(vector, mData->orientation, false);
    if (isPoint)
        vector = {vector.x + mData->position.x, vector.y + mData->position.y, vector.z + mData->position.z};
}

void SimpleRigidBody::ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const
{
    // The reverse order of ConvertLocalToWorld: the position is taken off before turning back, so
    // (9, 0, 0) in that example returns to (1, 0, 0).
    if (isPoint)
        vector = {vector.x - mData->position.x, vector.y - mData->position.y, vector.z - mData->position.z};
    vector = RotateByQuat(vector, mData->orientation, true);
}

// ISimpleBody

void SimpleRigidBody::ModifyFlags(unsigned int clear, unsigned int set)
{
    Volatile &s = *mData;
    // Clearing comes first, so a bit named in both arguments ends up set. Flags 6 with clear 2 and
    // set 1 become 5. Bits above the low 16 are dropped.
    s.flags = static_cast<uint16_t>((s.flags & ~clear) | set);
}
