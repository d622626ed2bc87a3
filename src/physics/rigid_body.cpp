/*
 * Moves the simulated bodies through one step and offers the calls by which other code pushes,
 * turns, places and queries them. Update runs the order: OnBeginFrame integrates the forces
 * gathered since the last step, clears them and adds gravity; bodies are then collided with each
 * other; OnEndFrame handles world contact, drag and sleep. Forces given through the Resolve calls
 * wait in the body's state block, mData, until the next OnBeginFrame spends them. Position is the
 * body's origin while rotation is about its centre of gravity, so the integrator and the lever
 * calculations must convert between the two.
 */
#include "physics/rigid_body.h"

#include "base/bprintf.h"
#include "main/event_sequencer.h"
#include "physics/articulation.h"
#include "physics/physics_object.h"
#include "physics/rb_grid.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "world/wcollider.h"
#include "world/world_pos.h"

#include <cmath>

unsigned int RigidBody::mCount = 0;
// Indexed by slot; an entry is non-null from the end of a body's constructor until its destructor,
// and a null entry is what AssignSlot treats as free.
RigidBody *RigidBody::mMaps[RigidBody::kMaxBodies] = {};
bool RigidBody::mOnSP = false;
bTList<RigidBody> RigidBody::TheRigidBodies;

namespace
{
Behavior::Prototype gRigidBodyPrototype(UCrc32("RigidBody"), &RigidBody::Construct);

const UMath::Vector3 kZero3 = {0.0f, 0.0f, 0.0f};

// v * R, rotation rows only.
UMath::Vector3 Rotate(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    UMath::Vector3 out;
    VU0_MATRIX3x4_vect3mult(v, m, out);
    return out;
}

// v * R^T, rotation rows only.
UMath::Vector3 RotateInverse(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    // Multiplying by the transpose undoes Rotate only while the three rows are orthonormal, so a
    // scaled or sheared matrix must not reach bodyMatrix.
    return {v.x * m.v0.x + v.y * m.v0.y + v.z * m.v0.z, v.x * m.v1.x + v.y * m.v1.y + v.z * m.v1.z,
            v.x * m.v2.x + v.y * m.v2.y + v.z * m.v2.z};
}

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float LengthSquare(const UMath::Vector3 &v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

void AddTo(UMath::Vector3 &a, const UMath::Vector3 &b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
}

void Scale(UMath::Vector3 &a, float s)
{
    a.x *= s;
    a.y *= s;
    a.z *= s;
}

float Clamp(float v, float limit)
{
    return v < -limit ? -limit : (v > limit ? limit : v);
}

float MaxOf(float a, float b)
{
    return a > b ? a : b;
}

// The list node is not the body's first base, so the walk stays on nodes and turns only real
// bodies (never the list's own sentinel) into bodies.
template <typename Fn>
void ForEachBody(bTList<RigidBody> &list, Fn fn)
{
    for (bNode *node = list.HeadNode.Next; node != &list.HeadNode;)
    {
        // Read before fn runs, so fn may unlink or delete the body it is given. It must not delete
        // the following one, whose node is already held here.
        bNode *next = node->Next;
        fn(static_cast<RigidBody *>(static_cast<bTNode<RigidBody> *>(node)));
        node = next;
    }
}
} // namespace

// First-order step of q by half of (w * dT) times q, with w in world axes. The sum is slightly
// longer than one, hence the normalisation. From the identity with w = (0, 2, 0) and dT = 0.1, y
// becomes 0.1 and w stays 1; after division by 1.005 that is a turn of about 0.1993 rad against
// the exact 0.2, so the error grows with the angle per step.
void RigidBody::StepQuaternion(UMath::Vector4 &q, const UMath::Vector3 &w, float dT)
{
    const float wx = w.x * dT, wy = w.y * dT, wz = w.z * dT;
    const float dx = wx * q.w + wy * q.z - wz * q.y;
    const float dy = wy * q.w + wz * q.x - wx * q.z;
    const float dz = wz * q.w + wx * q.y - wy * q.x;
    const float dw = -(wx * q.x + wy * q.y + wz * q.z);
    q.x += 0.5f * dx;
    q.y += 0.5f * dy;
    q.z += 0.5f * dz;
    q.w += 0.5f * dw;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
}

// Writes the body's axes in world space as rows, for row vectors multiplied from the left. A
// quarter turn about y, q = (0, 0.7071, 0, 0.7071), gives v2 = (1, 0, 0) and v0 = (0, 0, -1):
// forward now points along world x. q must be of unit length, or the rows are not.
void RigidBody::QuaternionToMatrix(const UMath::Vector4 &q, UMath::Matrix4 &m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.v0 = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f};
    m.v1 = {2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f};
    m.v2 = {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f};
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

// Construction and destruction

Behavior *RigidBody::Construct(const BehaviorParams &params)
{
    const RBComplexParams *rb = FetchParams<RBComplexParams>(params.fparams);
    if (rb == nullptr)
        return nullptr;
    if (params.fowner == nullptr)
    {
        bReleasePrintf("RigidBody: no owner to publish the body in\n");
        return nullptr;
    }
    // Callers check the count first; a 65th body is refused rather than built on no state block.
    if (AssignSlot() >= kMaxBodies)
    {
        bReleasePrintf("RigidBody: all %u slots are taken\n", kMaxBodies);
        return nullptr;
    }
    return new RigidBody(params, *rb);
}

// Needs a free slot, which Construct has checked, and does not test for one again. AssignSlot
// reserves nothing, so no other body may be built between taking the index here and filling mMaps
// at the end.
RigidBody::RigidBody(const BehaviorParams &params, const RBComplexParams &rb)
    : Behavior(params, 0), IRigidBody(params.fowner), ICollisionBody(params.fowner),
      IDynamicsEntity(params.fowner), CollisionGeometry::IBoundable(params.fowner),
      mInvWorldTensor(UMath::Matrix4::kIdentity), mGroundNormal{0.0f, 1.0f, 0.0f, 0.0f}, mDimension(kZero3),
      mWCollider(nullptr), mCOG(kZero3), mGeoms(rb.fgeoms), mGrid(nullptr), mCollisionMask(rb.fCollisionMask),
      mSimableType(mIOwner->GetSimableType()), mDetachForce(0.0f)
{
    mSpecs = RigidBodySpecs::Resolve(mIOwner->GetAttributes());
    TheRigidBodies.AddTail(this);

    Volatile &s = *mData;
    s.force = kZero3;
    s.torque = kZero3;
    s.index = static_cast<uint8_t>(AssignSlot());
    s.mass = rb.finitMass;
    s.leversInContact = 0;
    s.position = rb.finitPos;
    // A body created inactive drops its initial velocities and is put to sleep further down; the
    // first force wakes it from rest.
    s.linearVel = rb.factive ? rb.finitVel : kZero3;
    s.angularVel = rb.factive ? rb.finitAngVel : kZero3;
    s.inertiaTensor = rb.finitMoment;
    s.status = 0;
    s.statusPrev = 0;
    // DoIntegration turns force into velocity with this inverse, so it has to change whenever mass
    // does, as in SetMass.
    s.oom = 1.0f / s.mass;
    s.state = Awake;
    // Taken from the raw dimensions, before the kMinDimension floor that mDimension gets.
    // Dimensions (3, 4, 12) give 13.
    s.radius = Length(rb.fdimension);

    // Must follow the assignment of inertiaTensor, because setting the orientation also builds the
    // inverse world tensor from it. The grid entry after it likewise needs index, position and
    // radius to be filled in.
    SetOrientation(rb.finitMat);
    mGrid = RBGrid::Add(s.index, *this, s.position, s.radius);

    mCOG = mSpecs.CG();
    mDimension = {MaxOf(rb.fdimension.x, kMinDimension), MaxOf(rb.fdimension.y, kMinDimension),
                  MaxOf(rb.fdimension.z, kMinDimension)};
    if (!rb.factive)
        s.state = Asleep;
    // The drag flags are decided once from the specs, so DoDrag can skip the whole calculation for
    // a body without coefficients.
    if (LengthSquare(mSpecs.DRAG()) > 0.0f)
        s.SetStatus(Volatile::HasDrag);
    if (LengthSquare(mSpecs.DRAG_ANGULAR()) > 0.0f)
        s.SetStatus(Volatile::HasAngularDrag);
    // CanCollideWithWorld demands Disturbed. A vehicle has it from the start; another kind of body
    // gets it when a force first reaches it.
    if (mSimableType == SIMABLE_VEHICLE)
        s.SetStatus(Volatile::Disturbed);

    mWCollider = WCollider::Create(mIOwner->GetWorldID(), WCollider::kColliderShape_Cylinder, WCollider::kCheck_All,
                                   mCollisionMask);
    CreateGeometries();

    ++mCount;
    mMaps[s.index] = this;
    s.SetStatus(Volatile::Constructed);
}

RigidBody::~RigidBody()
{
    RBGrid::Remove(mGrid);
    mGrid = nullptr;
    --mCount;
    // From here AssignSlot may hand the slot to a new body. The index is read out of the state
    // block, which must therefore still be valid.
    mMaps[mData->index] = nullptr;
    WCollider::Destroy(mWCollider);
    mWCollider = nullptr;
    mMeshes.Clear();
    mPrimitives.Clear();
    Dynamics::Articulation::Release(static_cast<Dynamics::IEntity *>(this));
    TheRigidBodies.Remove(this);
}

// The class-wide operations

void RigidBody::Update(float dT)
{
    // UpdateGrid gathers both values over the whole list before CollideBodies uses them. Splitting
    // the walk this way also means that every body has been moved before the first pair is tested,
    // so pairs meet at the same moment in time.
    int sweepX = 0;
    int sweepZ = 0;
    ForEachBody(TheRigidBodies,
                [&sweepX, &sweepZ, dT](RigidBody *body)
                {
                    body->OnBeginFrame(dT);
                    body->UpdateGrid(sweepX, sweepZ);
                });
    CollideBodies(sweepX, sweepZ, dT);
    ForEachBody(TheRigidBodies, [dT](RigidBody *body) { body->OnEndFrame(dT); });
    Dynamics::Articulation::Resolve();
}

void RigidBody::PushSP(void *workspace)
{
    ScratchPtr<Volatile, RIGID_BODY_NUM_SCRATCH_SLOTS>::Push(workspace);
    mOnSP = true;
}

void RigidBody::PopSP()
{
    ScratchPtr<Volatile, RIGID_BODY_NUM_SCRATCH_SLOTS>::Pop();
    mOnSP = false;
}

IRigidBody *RigidBody::Get(unsigned int slot)
{
    return slot < kMaxBodies ? mMaps[slot] : nullptr;
}

// Finds the lowest free slot without claiming it; kMaxBodies means none is left. With slots 0, 1
// and 3 in use it returns 2.
unsigned int RigidBody::AssignSlot()
{
    unsigned int slot = 0;
    while (slot < kMaxBodies && mMaps[slot] != nullptr)
        ++slot;
    return slot;
}

// The bodies hold all their state themselves: the sub-system has nothing to set up or tear down.
void RigidBody::InitRigidBodySystem() {}

void RigidBody::ShutdownRigidBodySystem() {}

// The step

void RigidBody::OnBeginFrame(float dT)
{
    Volatile &s = *mData;
    s.SetStatus(Volatile::InStep);
    if (s.state != NotModeling)
    {
        // Runs ahead of the integration, so the primitives are prepared with the position and
        // rotation the body had before this step's move.
        for (Primitive *p = mPrimitives.GetHead(); p != mPrimitives.EndOfList(); p = p->GetNext())
            p->Prepare(s);
        DoIntegration(dT);
    }
    // Cleared after the integration has spent them, so a force counts for exactly one step.
    // Clearing earlier would lose whatever was applied between steps.
    s.force = kZero3;
    s.torque = kZero3;
    if (s.state == Awake)
    {
        s.statusPrev = s.status;
        // Gravity is a force like the others and reaches the velocity in the next step's
        // integration. Multiplying by mass cancels the later oom: with GRAVITY -10 and dT 0.02 a
        // body of any mass gains -0.2 m/s per step. An attached body gets none and stays where it
        // is fixed.
        if (!s.GetStatus(Volatile::AttachedToWorld))
            s.force.y += mSpecs.GRAVITY() * s.mass;
    }
}

void RigidBody::OnEndFrame(float dT)
{
    Volatile &s = *mData;
    if (s.state == Awake)
    {
        // The collider has to be refreshed around the moved position first, since the emptiness
        // test and the world collisions below work from it.
        UpdateCollider();
        s.RemoveStatus(Volatile::HadWorldCollision);
        if (mWCollider != nullptr && !mWCollider->IsEmpty())
            DoWorldCollisions(dT);
        // Drag goes before the sleep test because it applies its result through ResolveForce,
        // which sets the state to Awake and would undo a sleep decided earlier.
        DoDrag();
        if (ShouldSleep())
            s.state = Asleep;
    }
    else
        RefreshGroundNormal(true);
    s.RemoveStatus(Volatile::InStep);
}

void RigidBody::DoIntegration(float dT)
{
    Volatile &s = *mData;
    // Clearing the velocities makes a body that is later woken start from rest.
    if (s.state != Awake)
    {
        s.linearVel = kZero3;
        s.angularVel = kZero3;
        return;
    }
    // Taken before the rotation changes, for the correction at the end of the method.
    const UMath::Vector3 cgOld = Rotate(mCOG, s.bodyMatrix);

    UMath::Vector3 dv = s.force;
    Scale(dv, dT * s.oom);
    // Velocity is updated before position, so the move already uses the new velocity. This order
    // is more stable for springs and contacts than moving with the old one.
    AddTo(s.linearVel, dv);
    // Scaled in place, leaving an angular impulse in s.torque. That is harmless because
    // OnBeginFrame zeroes it straight after this call; another caller would have to do the same.
    Scale(s.torque, dT);
    UMath::Vector3 dp = s.linearVel;
    Scale(dp, dT);
    AddTo(s.position, dp);
    AddTo(s.angularVel, Rotate(s.torque, mInvWorldTensor));

    // The limit applies per axis, so the length of the vector can still reach about 1.73 times the
    // constant.
    for (int i = 0; i < 3; ++i)
    {
        s.linearVel[i] = Clamp(s.linearVel[i], kMaxLinearVelocity);
        s.angularVel[i] = Clamp(s.angularVel[i], kMaxAngularVelocity);
    }

    if (LengthSquare(s.angularVel) != 0.0f)
    {
        StepQuaternion(s.orientation, s.angularVel, dT);
        BuildMatrixFromOrientation();
    }
    // Rebuilt even without spin: SetMass rescales the moments but leaves the inverse tensor alone,
    // and this is where the new values take effect.
    BuildInvWorldTensor();

    const UMath::Vector3 cgNew = Rotate(mCOG, s.bodyMatrix);
    // Shifts the origin so that the centre of gravity stays put during the turn. With mCOG (0, 0,
    // 1) and a quarter turn about y, the offset goes from (0, 0, 1) to (1, 0, 0); the origin moves
    // by (-1, 0, 1) and the centre is back at (0, 0, 1).
    s.position.x += cgOld.x - cgNew.x;
    s.position.y += cgOld.y - cgNew.y;
    s.position.z += cgOld.z - cgNew.z;
}

void RigidBody::BuildMatrixFromOrientation()
{
    QuaternionToMatrix(mData->orientation, mData->bodyMatrix);
}

void RigidBody::BuildInvWorldTensor()
{
    const Volatile &s = *mData;
    float d[3];
    for (int i = 0; i < 3; ++i)
    {
        const float moment = s.inertiaTensor[i];
        // A moment not above kMinMoment is used as it is instead of being inverted, which avoids a
        // division by zero; a zero that falls under the limit stays zero, and torque then cannot
        // turn the body about that axis.
        d[i] = moment > kMinMoment ? 1.0f / moment : moment;
    }
    const UMath::Matrix4 &r = s.bodyMatrix;
    UMath::Matrix4 &m = mInvWorldTensor;
    for (int i = 0; i < 3; ++i)
    {
        // Sums the outer product of each body axis with itself, weighted by its inverse moment.
        // Moments (2, 4, 5) unrotated give the diagonal (0.5, 0.25, 0.2); after a quarter turn
        // about y, x and z swap to (0.2, 0.25, 0.5). It must be rebuilt whenever the rotation
        // changes.
        for (int j = 0; j < 3; ++j)
            m[i][j] = r[0][i] * d[0] * r[0][j] + r[1][i] * d[1] * r[1][j] + r[2][i] * d[2] * r[2][j];
        m[i][3] = 0.0f;
    }
    m.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

void RigidBody::UpdateCollider()
{
    const Volatile &s = *mData;
    if (mWCollider != nullptr)
        mWCollider->Refresh(s.position, MaxOf(mPrimitives.mRadius, kMinColliderRadius), true);
    mIOwner->GetWPos().Update(s.position, mGroundNormal, true, mWCollider, true);
}

void RigidBody::RefreshGroundNormal(bool useCache)
{
    mIOwner->GetWPos().Update(mData->position, mGroundNormal, useCache, nullptr, true);
}

void RigidBody::DoDrag()
{
    const Volatile &s = *mData;
    // Besides saving work, this keeps the body attached: ResolveForce and ResolveTorque below
    // would call Detach.
    if (s.GetStatus(Volatile::AttachedToWorld))
        return;
    const UMath::Vector3 &d = mDimension;
    if (s.GetStatus(Volatile::HasAngularDrag))
    {
        UMath::Vector3 w = s.angularVel;
        ConvertWorldToLocal(w, false);
        const UMath::Vector3 area = {d.x * 4.0f * std::sqrt(d.y * d.y + d.z * d.z),
                                     d.y * 4.0f * std::sqrt(d.x * d.x + d.z * d.z),
                                     d.z * 4.0f * std::sqrt(d.x * d.x + d.y * d.y)};
        const UMath::Vector3 &drag = mSpecs.DRAG_ANGULAR();
        // k holds the spin speed and each component is multiplied by its own spin again, so torque
        // grows with the square: twice the spin, four times the drag. The minus sign makes it
        // oppose the motion. The linear part below works alike, and both results are spent in the
        // next step.
        const float k = -0.5f * kAirDensity * Length(w);
        UMath::Vector3 torque = {w.x * area.x * drag.x * k, w.y * area.y * drag.y * k, w.z * area.z * drag.z * k};
        ConvertLocalToWorld(torque, false);
        ResolveTorque(torque);
    }
    if (s.GetStatus(Volatile::HasDrag))
    {
        UMath::Vector3 v = s.linearVel;
        ConvertWorldToLocal(v, false);
        const UMath::Vector3 area = {4.0f * d.x * d.x, 4.0f * d.y * d.y, 4.0f * d.z * d.z};
        const UMath::Vector3 &drag = mSpecs.DRAG();
        const float k = -0.5f * kAirDensity * Length(v);
        UMath::Vector3 force = {v.x * area.x * drag.x * k, v.y * area.y * drag.y * k, v.z * area.z * drag.z * k};
        ConvertLocalToWorld(force, false);
        ResolveForce(force);
    }
}

bool RigidBody::ShouldSleep() const
{
    const Volatile &s = *mData;
    // Spin times radius is the speed of the outermost point, so slow drift and slow turning count
    // together: 0.1 m/s plus 0.2 rad/s at radius 2.5 makes 0.6 m/s. At least three contact points
    // are required, so a body that is momentarily still in the air or balancing on an edge stays
    // awake.
    return Length(s.linearVel) + Length(s.angularVel) * s.radius < mSpecs.SLEEP_VELOCITY() && GetNumContactPoints() > 2;
}

bool RigidBody::CanCollideWith(const RigidBody &other) const
{
    // Two animating bodies ignore each other; one animating body still collides with one that is
    // not.
    return !(mData->GetStatus(Volatile::Animating) && other.mData->GetStatus(Volatile::Animating));
}

bool RigidBody::CanCollideWithWorld() const
{
    return mData->GetStatus(Volatile::Disturbed) && !mSpecs.NO_WORLD_COLLISIONS() && mData->state != Asleep &&
           mPrimitives.mSize != 0;
}

bool RigidBody::CanCollideWithGround() const
{
    return !mSpecs.NO_GROUND_COLLISIONS() && mData->state == Awake;
}

bool RigidBody::CanCollideWithObjects() const
{
    // Sleeping bodies are accepted here, unlike in the ground and world tests, so a resting object
    // can still be hit.
    return mPrimitives.mSize != 0 && !mSpecs.NO_OBJ_COLLISIONS() && mData->state != NotModeling;
}

void RigidBody::Reset()
{
    if (mWCollider != nullptr)
        mWCollider->Clear();
    UpdateCollider();
}

// IRigidBody

float RigidBody::GetSpeed() const
{
    return Length(mData->linearVel);
}

float RigidBody::GetSpeedXZ() const
{
    const UMath::Vector3 &v = mData->linearVel;
    return std::sqrt(v.x * v.x + v.z * v.z);
}

void RigidBody::GetForwardVector(UMath::Vector3 &forward) const
{
    forward = Row(2);
}

void RigidBody::GetRightVector(UMath::Vector3 &right) const
{
    right = Row(0);
}

void RigidBody::GetUpVector(UMath::Vector3 &up) const
{
    up = Row(1);
}

unsigned int RigidBody::GetTriggerFlags() const
{
    return IsTriggering() && mData->state != Asleep ? kTriggerFlag_BodyActivated : 0;
}

UMath::Vector3 RigidBody::WorldCenterOfGravity() const
{
    UMath::Vector3 c = Rotate(mCOG, mData->bodyMatrix);
    AddTo(c, mData->position);
    return c;
}

void RigidBody::GetPointVelocity(const UMath::Vector3 &point, UMath::Vector3 &velocity) const
{
    const UMath::Vector3 c = WorldCenterOfGravity();
    // The lever starts at the centre of gravity, not at the body's origin. With w = (0, 2, 0), r =
    // (0, 0, 3) and a linear velocity of (0, 0, 10) the point moves at (6, 0, 10).
    const UMath::Vector3 r = {point.x - c.x, point.y - c.y, point.z - c.z};
    velocity = UVCross(mData->angularVel, r);
    AddTo(velocity, mData->linearVel);
}

void RigidBody::SetMass(float mass)
{
    Volatile &s = *mData;
    if (mass == s.mass || mass <= 0.0f)
        return;
    // Moments scale with mass for an unchanged shape: 1000 to 1500 kg multiplies them by 1.5. The
    // ratio needs the old mass, so this comes before the assignment. Zero and negative masses were
    // ignored above.
    Scale(s.inertiaTensor, mass / s.mass);
    s.mass = mass;
    s.oom = 1.0f / mass;
}

void RigidBody::SetOrientation(const UMath::Vector4 &orientation)
{
    mData->orientation = orientation;
    BuildMatrixFromOrientation();
    BuildInvWorldTensor();
}

void RigidBody::SetOrientation(const UMath::Matrix4 &orientation)
{
    Volatile &s = *mData;
    VU0_m4toquat(orientation, s.orientation);
    s.bodyMatrix = orientation;
    s.bodyMatrix.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
    BuildInvWorldTensor();
}

void RigidBody::SetRotation(const UMath::Matrix4 &rotation)
{
    UMath::Vector4 q;
    VU0_m4toquat(rotation, q);
    static_cast<IRigidBody *>(this)->SetOrientation(q);
    // Replaces the matrix rebuilt from the quaternion with the caller's own rows, so no conversion
    // rounding shows in it. The last row is copied too, not reset as in SetOrientation.
    mData->bodyMatrix = rotation;
}

// Shared gate of the Resolve calls. It wakes the body, marks it disturbed and breaks its
// attachment, even when the force is zero, so callers should not pass empty forces to a body that
// ought to sleep. False means the body is not modelled and the force is dropped.
bool RigidBody::PrepareForForce()
{
    Volatile &s = *mData;
    if (s.state == NotModeling)
        return false;
    s.state = Awake;
    s.SetStatus(Volatile::Disturbed);
    Detach();
    return true;
}

void RigidBody::Resolve(const UMath::Vector3 &force, const UMath::Vector3 &torque)
{
    if (!PrepareForForce())
        return;
    AddTo(mData->force, force);
    AddTo(mData->torque, torque);
}

void RigidBody::ResolveForce(const UMath::Vector3 &force)
{
    if (PrepareForForce())
        AddTo(mData->force, force);
}

void RigidBody::ResolveTorque(const UMath::Vector3 &torque)
{
    if (PrepareForForce())
        AddTo(mData->torque, torque);
}

// Adds only the turning part of a force acting at a point; the ResolveForce overload with a point
// adds the push as well. A force (100, 0, 0) at (0, 0, 2) from the centre of gravity gives the
// torque (0, 200, 0).
void RigidBody::ResolveTorque(const UMath::Vector3 &force, const UMath::Vector3 &point)
{
    if (!PrepareForForce())
        return;
    const UMath::Vector3 c = WorldCenterOfGravity();
    AddTo(mData->torque, UVCross({point.x - c.x, point.y - c.y, point.z - c.z}, force));
}

void RigidBody::ResolveForce(const UMath::Vector3 &force, const UMath::Vector3 &point)
{
    if (!PrepareForForce())
        return;
    const UMath::Vector3 c = WorldCenterOfGravity();
    AddTo(mData->torque, UVCross({point.x - c.x, point.y - c.y, point.z - c.z}, force));
    AddTo(mData->force, force);
}

void RigidBody::Detach()
{
    Volatile &s = *mData;
    if (!s.GetStatus(Volatile::AttachedToWorld))
        return;
    // Cleared before the stimulus goes out, so a handler that applies a force to this body does
    // not come back in here and send it twice.
    s.RemoveStatus(Volatile::AttachedToWorld);
    if (EventSequencer::IEngine *engine = mIOwner->GetEventSequencer())
        engine->ProcessStimulus(kDetachStimulus, Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}

void RigidBody::PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position)
{
    Volatile &s = *mData;
    s.state = Awake;
    static_cast<IRigidBody *>(this)->SetOrientation(orientation);
    s.force = kZero3;
    s.torque = kZero3;
    s.RemoveStatus(Volatile::AttachedToWorld);
    s.linearVel = kZero3;
    s.angularVel = kZero3;
    s.position = position;
    s.leversInContact = 0;
    if (mSimableType == SIMABLE_VEHICLE)
        s.SetStatus(Volatile::Disturbed);
    else
        s.RemoveStatus(Volatile::Disturbed);
    // Brings the previous flags level with the current ones, so the placement does not look like a
    // status change.
    s.statusPrev = s.status;
    // Whatever was collected around the old position is dropped before the collider is refreshed
    // at the new one, which is why position has to be set by now.
    if (mWCollider != nullptr)
        mWCollider->Clear();
    UpdateCollider();
}

// Changes velocity directly, independent of mass and without waiting for the next step. Unlike a
// force it does not wake the body: a sleeping one ignores it.
void RigidBody::Accelerate(const UMath::Vector3 &acceleration, float dT)
{
    Volatile &s = *mData;
    if (s.state != Awake)
        return;
    s.linearVel.x += acceleration.x * dT;
    s.linearVel.y += acceleration.y * dT;
    s.linearVel.z += acceleration.z * dT;
}

void RigidBody::ConvertLocalToWorld(UMath::Vector3 &vector, bool isPoint) const
{
    vector = Rotate(vector, mData->bodyMatrix);
    if (isPoint)
        AddTo(vector, mData->position);
}

void RigidBody::ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const
{
    // A point loses the body's position before it is rotated, the reverse of ConvertLocalToWorld;
    // a direction is only rotated.
    if (isPoint)
    {
        vector.x -= mData->position.x;
        vector.y -= mData->position.y;
        vector.z -= mData->position.z;
    }
    vector = RotateInverse(vector, mData->bodyMatrix);
}

// ICollisionBody

void RigidBody::Damp(float amount)
{
    Volatile &s = *mData;
    // amount is the share removed: 0.25 keeps three quarters, 1 stops the body, and more than 1
    // would reverse it. Pending force and torque shrink too, so they do not restore the full push
    // in the next step.
    const float keep = 1.0f - amount;
    Scale(s.linearVel, keep);
    Scale(s.angularVel, keep);
    Scale(s.force, keep);
    Scale(s.torque, keep);
}

void RigidBody::SetAnimating(bool animating)
{
    if (animating)
        mData->SetStatus(Volatile::Animating);
    else
        mData->RemoveStatus(Volatile::Animating);
}

void RigidBody::EnableModeling()
{
    // A sleeping body stays asleep; only one taken out of modelling becomes awake. The ground
    // normal is then fetched without the cache.
    if (mData->state == NotModeling)
        mData->state = Awake;
    RefreshGroundNormal(false);
}

// Clearing the flag here is silent, while Detach also sends the stimulus. The detach force is
// stored in both cases.
void RigidBody::AttachedToWorld(bool attached, float detachForce)
{
    if (attached)
        mData->SetStatus(Volatile::AttachedToWorld);
    else
        mData->RemoveStatus(Volatile::AttachedToWorld);
    mDetachForce = detachForce;
}

void RigidBody::SetAnchored(bool anchored)
{
    if (anchored)
        mData->SetStatus(Volatile::Anchored);
    else
        mData->RemoveStatus(Volatile::Anchored);
}

float RigidBody::GetOrientToGround() const
{
    const UMath::Vector3 &up = Row(1);
    // Cosine of the angle between the body's up axis and the ground normal, given unit vectors: 1
    // when standing flat, even on a slope, 0 on its side and -1 on its roof.
    return up.x * mGroundNormal.x + up.y * mGroundNormal.y + up.z * mGroundNormal.z;
}

bool RigidBody::IsImmobile() const
{
    // The Anchored flag is not consulted; only the specs and attachment to the world count.
    return mSpecs.IMMOBILE_OBJECT_COLLISIONS() || mData->GetStatus(Volatile::AttachedToWorld);
}
