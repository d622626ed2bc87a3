// Collisions of a rigid body with the static world: ground faces under the corners of its boxes
// and its mesh vertices, barrier walls, instance faces as solid geometry, and world box objects.
#include "physics/rigid_body_collide.h"

#include "sim/isimable.h"
#include "sim/sim_surface.h"
#include "world/wcollider.h"
#include "world/world_pos.h"

#include <algorithm>

using namespace RigidBodyCollide;

namespace
{
// Lower corners first.
const UMath::Vector3 kCorners[8] = {{-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, -1.0f},
                                    {-1.0f, -1.0f, -1.0f}, {-1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},
                                    {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f}};
// Sizes the stack array of turned vertices and also decides which meshes are probed. Both uses
// must share this number, or a mesh that passes the test could overrun the array.
constexpr unsigned int kMaxGroundMeshVertices = 16;
// A probe's depth must exceed this to count as contact, so a corner just touching a face yields no
// packet.
constexpr float kMinPenetration = 0.000001f;
constexpr float kBoxMass = 1000000.0f;

const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

// Scales the two coefficients by the surface's own friction. The smaller of the pair feeds the
// first value, so with a non-negative surface factor the first never exceeds the second: 0.9 and
// 0.6 on a surface of 0.5 give 0.3 and 0.45.
Dynamics::Collision::Friction ContactFriction(float a0, float a1, float surface)
{
    return Dynamics::Collision::Friction(std::min(a0, a1) * surface, a0 * surface);
}
} // namespace

// The passes run in sequence on the same state. Each one may move the body or change its velocity,
// so a later pass tests the pose the earlier ones left behind.
void RigidBody::DoWorldCollisions(float dT)
{
    if (CanCollideWithWorld())
    {
        DoObbCollision(dT);
        DoBarrierCollision(dT);
    }
    if (CanCollideWithGround() && mWCollider != nullptr && !mWCollider->GetInstanceList().empty())
        DoInstanceCollision(dT);
}

void RigidBody::DoInstanceCollision(float dT)
{
    if (mSpecs.INSTANCE_COLLISIONS_3D())
        DoInstanceCollision3d(dT);
    else
        DoInstanceCollision2d(dT);
}

// Probes the ground below each corner from one fixed pose, gathers the contacts as packets, lets
// one of them change the velocity, and finally lifts the body out by the deepest penetration.
void RigidBody::DoInstanceCollision2d(float dT)
{
    Volatile &s = *mData;
    // Cleared before any probing so that the early return for no contact leaves zero rather than
    // the last step's count.
    s.leversInContact = 0;
    UMath::Vector3 deepestNormal = kZero;
    float deepest = 0.0f;

    const UMath::Vector3 v = s.linearVel;
    const UMath::Vector3 w = s.angularVel;
    const UMath::Vector3 p = s.position;
    const UMath::Matrix4 &R = s.bodyMatrix;
    // Horizontal speed only. Vertical travel is worked out per corner, because spin makes it
    // differ from one corner to the next.
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    // The centre of gravity as a world-axis offset from the body's position, the same form as the
    // corners, so the two can be subtracted to get the spin's lever.
    const UMath::Vector3 c = ToWorld(mCOG, R);
    WWorldPos probe = mIOwner->GetWPos();
    UMath::Vector4 normal = mGroundNormal;
    // The vertical part of each body axis, scaled by the body's extent along it. A level body gets
    // a reach of mDimension.y; one rolled a quarter turn about its z axis gets mDimension.x.
    const UMath::Vector3 e = {R.v0.y * mDimension.x, R.v1.y * mDimension.y, R.v2.y * mDimension.z};
    const float reach = Length(e);
    const float top = p.y + reach;

    CollisionPacket packets[kMaxGroundPackets];
    int count = 0;
    // One probe of a corner (relative to p, world axes) with its body-frame arm.
    auto probeCorner = [&](const UMath::Vector3 &corner, const UMath::Vector3 &arm, const Attrib::Collection *material)
    {
        const UMath::Vector3 q = {corner.x + p.x, corner.y + p.y, corner.z + p.z};
        // The corner's downward travel this step: the negated vertical velocity, spin about the
        // centre of gravity included, times dT. Falling at 10 without spin for 0.02 gives 0.2; a
        // rising corner goes negative and is clamped to zero below.
        const float d = (w.x * (corner.z - c.z) - (w.z * (corner.x - c.x) + v.y)) * dT;
        const float down = d > 0.0f ? d : 0.0f;
        // The tolerance covers the step's travel plus the reach, but not beyond the corner's
        // distance below top, and never drops under 0.25. With travel 0.6, reach 0.5 and a corner
        // 0.5 below the centre, the smaller of 1.1 and 1.0 wins, giving 1.0.
        probe.SetTolerance(std::max(0.25f, std::min(h * dT + down + reach, top - q.y)));
        probe.Update(q, normal, true, mWCollider, true);
        if (!probe.OnValidFace() || normal.w <= kMinPenetration)
            return;
        const UMath::Vector3 n = {normal.x, normal.y, normal.z};
        // The strict comparison keeps the first normal when two corners are equally deep.
        if (normal.w > deepest)
        {
            deepest = normal.w;
            deepestNormal = n;
        }
        // There is no bounds check here, so both callers must test count against kMaxGroundPackets
        // before each probe. A rejected corner has already returned and uses no slot.
        packets[count++] = {corner, material, n, normal.w, arm, probe.GetSurface()};
    };

    for (Primitive *prim = mPrimitives.GetHead(); prim != mPrimitives.EndOfList(); prim = prim->GetNext())
    {
        // Spheres never reach the corner probes, since they have no corners to test.
        if (prim->mShape != Dynamics::Collision::Geometry::BOX || (prim->mFlags & kPrim_VsGround) == 0 ||
            !prim->IsEnabled())
            continue;
        UMath::Matrix4 axes;
        QuaternionToMatrix(prim->mOrientation, axes);
        for (int k = 0; k < 8 && count < kMaxGroundPackets; ++k)
        {
            const UMath::Vector3 &t = kCorners[k];
            const UMath::Vector3 &d = prim->mDimension;
            // The arm is built in body axes from the offset and the signed half extents along the
            // primitive's own axes. With no offset or turn, extents of (1, 0.5, 2) and signs (-1,
            // -1, 1) give (-1, -0.5, 2).
            UMath::Vector3 arm = prim->mOffset;
            arm = AddScaled(arm, RigidBodyCollide::Row(axes, 0), t.x * d.x);
            arm = AddScaled(arm, RigidBodyCollide::Row(axes, 1), t.y * d.y);
            arm = AddScaled(arm, RigidBodyCollide::Row(axes, 2), t.z * d.z);
            probeCorner(ToWorld(arm, R), arm, prim->mMaterial);
        }
    }
    for (Mesh *mesh = mMeshes.GetHead(); mesh != mMeshes.EndOfList() && count < kMaxGroundPackets;
         mesh = mesh->GetNext())
    {
        // The vertices are turned in one room of 16; a larger mesh takes no ground contact.
        if (!mesh->IsEnabled() || mesh->mNumVertices > kMaxGroundMeshVertices)
            continue;
        UMath::Vector3 turned[kMaxGroundMeshVertices];
        for (unsigned int i = 0; i < mesh->mNumVertices; ++i)
            turned[i] = ToWorld({mesh->mVerts[i].x, mesh->mVerts[i].y, mesh->mVerts[i].z}, R);
        for (unsigned int i = 0; i < mesh->mNumVertices && count < kMaxGroundPackets; ++i)
            probeCorner(turned[i], {mesh->mVerts[i].x, mesh->mVerts[i].y, mesh->mVerts[i].z}, mesh->mMaterial);
    }
    if (count == 0)
        return;
    s.leversInContact = static_cast<uint8_t>(count);
    // The resolver stops at the first packet that reacts, so this order decides which contact
    // wins. The stable sort keeps probe order among packets that compare equal.
    std::stable_sort(packets, packets + count);
    // Must come before the position is corrected: the levers were measured from the old position,
    // and the resolver adds s.position to them to find the contact points.
    ResolveGroundCollision(packets, count);
    // The body moves by the deepest contact alone, not by the sum. Depths of 0.02 and 0.05 move it
    // 0.05. This happens even if no packet reacted.
    if (deepest > 0.0f)
        s.position = AddScaled(s.position, deepestNormal, deepest);
}

// Tries the packets in order and applies at most one reaction. A packet that does not react leaves
// the state alone, and the next starts with a fresh moment.
void RigidBody::ResolveGroundCollision(const CollisionPacket *packets, int count)
{
    Volatile &s = *mData;
    for (int i = 0; i < count; ++i)
    {
        const CollisionPacket &packet = packets[i];
        Dynamics::Collision::Moment moment(static_cast<const Dynamics::IEntity *>(this));
        Dynamics::Collision::Plane plane;
        plane.point = UVector3(packet.lever) + s.position;
        plane.normal = packet.normal;
        const SimSurface surface(packet.surface);
        plane.friction = ContactFriction(mSpecs.GROUND_FRICTION(0), mSpecs.GROUND_FRICTION(1), surface.GROUND_FRICTION());
        moment.SetElasticity(Elasticity(packet.normal, s.bodyMatrix, mSpecs.GROUND_ELASTICITY()));
        moment.SetInertiaScale(mSpecs.GROUND_MOMENT_SCALE());
        // Copied before the new velocities are written back, so the record holds the speed going
        // into the contact.
        const UMath::Vector3 velocity = s.linearVel;
        if (!moment.React(plane, 16))
            continue;
        Sim::Collision::Info info{};
        info.SetType(Sim::Collision::Info::GROUND);
        info.position = plane.point;
        info.normal = packet.normal;
        info.objA = mIOwner->GetInstanceHandle();
        info.objAsurface = packet.bodysurface;
        info.objBsurface = packet.surface;
        info.objAVel = velocity;
        FillMoment(info, moment);
        info.impulseA = Impulse(info.force, moment.GetMass());
        info.armA = packet.arm;
        Post(info);
        // The moment works on its own velocities, so the body changes only through these two
        // writes.
        s.angularVel = moment.GetAngularVelocity();
        s.linearVel = moment.GetLinearVelocity();
        return;
    }
}

// Called back by the collision manager for a hit. The cookie must be the primitive handed to
// Collide together with this body, since it is cast back without a check.
bool RigidBody::OnWCollide(const WCollisionMgr::WorldCollisionInfo &info, const UMath::Vector3 &point, void *cookie)
{
    Volatile &s = *mData;
    const Primitive *prim = static_cast<const Primitive *>(cookie);
    s.SetStatus(Volatile::HadWorldCollision);
    // Face contacts carry no barrier entry, so they meet the default surface; kept on purpose.
    const SimSurface worldSurface(info.fBle.fSurfaceRef);
    const UMath::Vector3 n = {info.fNormal.x, info.fNormal.y, info.fNormal.z};
    // The push out comes before the response, so the lever stored in the record is measured from
    // the corrected position.
    if (info.fNormal.w > 0.0f)
        s.position = AddScaled(s.position, n, info.fNormal.w);
    Sim::Collision::Info record{};
    if (ResolveWorldCollision(n, point, &record, prim->mMaterial, worldSurface, UVector3()) > 0.0f)
        Post(record);
    return true;
}

// Returns the length of the contact force, or zero with the body and record untouched when nothing
// reacts. The info pointer may be null if no record is wanted.
float RigidBody::ResolveWorldCollision(const UMath::Vector3 &normal, const UMath::Vector3 &point,
                                       Sim::Collision::Info *info, const Attrib::Collection *bodySurface,
                                       const SimSurface &worldSurface, const UVector3 &worldVelocity)
{
    Volatile &s = *mData;
    Dynamics::Collision::Moment moment(static_cast<const Dynamics::IEntity *>(this));
    Dynamics::Collision::Plane plane;
    plane.point = point;
    plane.normal = normal;
    plane.friction = ContactFriction(mSpecs.WALL_FRICTION(0), mSpecs.WALL_FRICTION(1), worldSurface.WORLD_FRICTION());
    moment.SetElasticity(Elasticity(normal, s.bodyMatrix, mSpecs.WALL_ELASTICITY()));
    ModifyCollision(worldSurface, plane, moment);
    // The reaction is solved relative to the moving surface, and its velocity is added back at the
    // end. A body at 10 against a surface at 4 reacts at 6; if that leaves 1, the body ends at 5.
    moment.SetLinearVelocity(moment.GetLinearVelocity() - worldVelocity);
    const UMath::Vector3 velocity = s.linearVel;
    if (!moment.React(plane, 16))
        return 0.0f;
    if (info != nullptr)
    {
        info->SetType(Sim::Collision::Info::WORLD);
        info->position = point;
        info->normal = normal;
        info->objA = mIOwner->GetInstanceHandle();
        info->objAsurface = bodySurface;
        info->objBsurface = worldSurface.GetConstCollection();
        info->objAVel = velocity;
        FillMoment(*info, moment);
        info->impulseA = Impulse(info->force, moment.GetMass());
        info->armA = ToBody(Sub(point, s.position), s.bodyMatrix);
    }
    s.angularVel = moment.GetAngularVelocity();
    s.linearVel = moment.GetLinearVelocity() + worldVelocity;
    return Length(moment.GetForce());
}

// Shared by the wall and world box responses. Only the inertia scale is set; the surface and plane
// have no influence. Ground contacts set their own scale instead.
void RigidBody::ModifyCollision(const SimSurface &, const Dynamics::Collision::Plane &,
                                Dynamics::Collision::Moment &moment)
{
    moment.SetInertiaScale(mSpecs.WORLD_MOMENT_SCALE());
}

// Treats the box as a second, immobile body so that its velocity takes part in the reaction. Only
// the rigid body's result is written back, and false means nothing was changed.
bool RigidBody::ResolveWorldOBBCollision(const UMath::Vector3 &normal, const UMath::Vector3 &point,
                                         Sim::Collision::Info *info, const Dynamics::Collision::Geometry *box,
                                         const UMath::Vector3 &boxVelocity, const SimSurface &bodySurface,
                                         const SimSurface &worldSurface)
{
    Volatile &s = *mData;
    Dynamics::Collision::Moment ma(static_cast<const Dynamics::IEntity *>(this));
    UMath::Matrix4 axes = UMath::Matrix4::kIdentity;
    for (int i = 0; i < 3; ++i)
        axes[i] = {box->mNormal[i].x, box->mNormal[i].y, box->mNormal[i].z, 0.0f};
    // The geometry holds half extents, while the solid box inertia formula needs full sizes. Half
    // extents (1, 0.5, 2) become (2, 1, 4), so the x inertia is (1 + 16) / 12 times the mass.
    const UMath::Vector3 size = {2.0f * box->mDimension.x, 2.0f * box->mDimension.y, 2.0f * box->mDimension.z};
    const UMath::Vector3 inertia = {(size.y * size.y + size.z * size.z) / 12.0f * kBoxMass,
                                    (size.x * size.x + size.z * size.z) / 12.0f * kBoxMass,
                                    (size.x * size.x + size.y * size.y) / 12.0f * kBoxMass};
    Dynamics::Collision::Moment mb(axes, kBoxMass, inertia, kZero, boxVelocity, kZero,
                                   {box->mPosition.x, box->mPosition.y, box->mPosition.z});
    Dynamics::Collision::Plane plane;
    plane.point = point;
    plane.normal = normal;
    plane.friction = ContactFriction(mSpecs.OBJ_FRICTION(0), mSpecs.OBJ_FRICTION(1), worldSurface.WORLD_FRICTION());
    ma.SetElasticity(Elasticity(normal, s.bodyMatrix, mSpecs.WALL_ELASTICITY()));
    ModifyCollision(worldSurface, plane, ma);
    ma.MakeImmobile(false, 0.0f);
    mb.MakeImmobile(true, 0.0f);
    const UMath::Vector3 velocity = s.linearVel;
    if (!ma.React(mb, plane, 32))
        return false;
    if (info != nullptr)
    {
        info->SetType(Sim::Collision::Info::WORLD);
        info->position = point;
        info->normal = normal;
        info->objA = mIOwner->GetInstanceHandle();
        info->objAsurface = bodySurface.GetConstCollection();
        info->objBsurface = SimSurface::kNull.GetConstCollection();
        info->objAVel = velocity;
        info->objBVel = boxVelocity;
        FillMoment(*info, ma);
        info->impulseA = Impulse(info->force, ma.GetMass());
        info->armA = ToBody(Sub(point, s.position), s.bodyMatrix);
    }
    s.angularVel = ma.GetAngularVelocity();
    s.linearVel = ma.GetLinearVelocity();
    // Reached only after a reaction, so a contact that does not react leaves the body's state as
    // it was.
    s.state = Awake;
    return true;
}
