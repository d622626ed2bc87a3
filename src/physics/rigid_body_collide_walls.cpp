// A rigid body against the collider's barriers, instance faces and world box objects.
#include "physics/rigid_body_collide.h"

#include "sim/sim_surface.h"
#include "world/wcollider.h"

using namespace RigidBodyCollide;

void RigidBody::DoBarrierCollision(float dT)
{
    const WCollisionBarrierList &barriers = mWCollider->GetBarrierList();
    if (barriers.empty())
        return;
    Volatile &s = *mData;
    WCollisionMgr mgr(mCollisionMask, 3);
    Dynamics::Collision::Geometry geom;
    if (mPrimitives.mSize > 1)
    {
        // The body's reach first: no primitive is tested unless it meets a wall. Walls count from
        // both sides here, or a body of boxes would pass through a two-sided wall from behind
        // that its boxes meet.
        const float r = mPrimitives.mRadius;
        geom.Set(s.bodyMatrix, s.position, {r, r, r}, Dynamics::Collision::Geometry::SPHERE,
                 {s.linearVel.x * dT, s.linearVel.y * dT, s.linearVel.z * dT});
        if (!mgr.Collide(geom, &barriers, nullptr, nullptr, false))
            return;
    }
    for (Primitive *prim = mPrimitives.GetHead(); prim != mPrimitives.EndOfList(); prim = prim->GetNext())
    {
        if ((prim->mFlags & kPrim_VsWorld) == 0 || !prim->IsEnabled())
            continue;
        prim->SetCollision(s, geom);
        // A sphere meets walls from their front only, two-sided ones too; kept on purpose.
        mgr.Collide(geom, &barriers, this, prim, (prim->mFlags & kPrim_Sphere) != 0);
    }
}

void RigidBody::DoInstanceCollision3d(float)
{
    Volatile &s = *mData;
    WCollisionMgr mgr(mCollisionMask, 3);
    Dynamics::Collision::Geometry geom;
    for (Primitive *prim = mPrimitives.GetHead(); prim != mPrimitives.EndOfList(); prim = prim->GetNext())
    {
        if ((prim->mFlags & kPrim_VsWorld) == 0 || !prim->IsEnabled())
            continue;
        prim->SetCollision(s, geom);
        mgr.Collide(geom, &mWCollider->GetInstanceList(), this, prim);
    }
}

void RigidBody::DoObbCollision(float dT)
{
    const WCollisionObjectList &objects = mWCollider->GetObbList();
    if (objects.empty())
        return;
    Volatile &s = *mData;
    Dynamics::Collision::Geometry box;
    Dynamics::Collision::Geometry geom;
    for (const WCollisionObject *object : objects)
    {
        UMath::Vector3 boxVelocity;
        CollisionSurface boxSurface;
        WCollisionMgr::BuildGeomFromWorldObb(*object, dT, box, boxVelocity, boxSurface);
        for (Primitive *prim = mPrimitives.GetHead(); prim != mPrimitives.EndOfList(); prim = prim->GetNext())
        {
            if ((prim->mFlags & kPrim_VsWorld) == 0 || !prim->IsEnabled())
                continue;
            prim->SetCollision(s, geom);
            if (!Dynamics::Collision::Geometry::FindIntersection(&geom, &box, &geom))
                continue;
            s.SetStatus(Volatile::HadObjectCollision);
            const UMath::Vector4 &n = geom.GetCollisionNormal();
            const UMath::Vector4 &p = geom.GetCollisionPoint();
            const UMath::Vector3 normal = {n.x, n.y, n.z};
            s.position = AddScaled(s.position, normal, -geom.GetOverlap());
            Sim::Collision::Info record{};
            if (ResolveWorldOBBCollision(normal, {p.x, p.y, p.z}, &record, &box, boxVelocity,
                                         SimSurface(prim->mMaterial), SimSurface::kNull))
            {
                s.SetStatus(Volatile::HadWorldCollision);
                Post(record);
            }
        }
    }
}
