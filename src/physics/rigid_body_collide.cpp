// Collisions between rigid bodies: the broad-phase grid's upkeep, the pair test, the separation
// and the reaction.
#include "physics/rigid_body_collide.h"

#include "events/ecollision.h"
#include "main/event_queue.h"
#include "physics/rb_grid.h"
#include "sim/isimable.h"

#include <cmath>
#include <initializer_list>

using namespace RigidBodyCollide;

// Takes the finished contact record at the end of ResolveObjectCollision. With no event buffer the
// record is dropped, and the physics result stays the same.
void RigidBodyCollide::Post(const Sim::Collision::Info &info)
{
    // Without a running event queue (physics stepped alone) there is nobody to report to.
    if (EventManager::gMemoryBuffer == nullptr)
        return;
    new ECollision(info);
}

// Adds to the caller's two running counts, so every body has to pass through here with the same
// pair before CollideBodies uses the totals. A body that is just entering the grid returns early
// and is not counted in that step.
void RigidBody::UpdateGrid(int &sweepX, int &sweepZ)
{
    Volatile &s = *mData;
    // Cleared before the early returns, so a body that has stopped colliding with objects does not
    // keep last step's marks.
    s.RemoveStatus(Volatile::HadWorldCollision | Volatile::HadObjectCollision);
    if (!CanCollideWithObjects())
    {
        RBGrid::Remove(mGrid);
        mGrid = nullptr;
        return;
    }
    if (mGrid == nullptr)
    {
        mGrid = RBGrid::Add(s.index, *this, s.position, mPrimitives.mRadius);
        return;
    }
    mGrid->Set(s.position, mPrimitives.mRadius);
    // When the endpoint after the body's minimum is its own maximum, nothing lies between them. In
    // the order a.min, b.min, b.max, a.max, body a counts and body b does not.
    if (mGrid->mX.mMin.mTail != &mGrid->mX.mMax)
        ++sweepX;
    if (mGrid->mZ.mMin.mTail != &mGrid->mZ.mMax)
        ++sweepZ;
}

void RigidBody::CollideBodies(int sweepX, int sweepZ, float dT)
{
    // UpdateGrid has changed the endpoints since the last sort, and the sweep depends on their
    // order.
    RBGrid::Resort();
    RBGrid::Sweep(sweepX, sweepZ, [dT](RigidBody &a, RigidBody &b) { OnObjectOverlap(a, b, dT); });
}

void RigidBody::OnObjectOverlap(RigidBody &a, RigidBody &b, float)
{
    const float reach = a.mPrimitives.mRadius + b.mPrimitives.mRadius;
    const UMath::Vector3 d = Sub(a.mData->position, b.mData->position);
    // The squared reach has a floor of 1. Two bodies of radius 0.3 give 0.36, which is raised to
    // 1, so small bodies are still tested up to 1 m apart.
    float limit = reach * reach;
    if (limit < 1.0f)
        limit = 1.0f;
    // Both bodies are asked, because CanCollideWith is virtual and either side may refuse the
    // pair.
    if (Dot(d, d) > limit || !a.CanCollideWith(b) || !b.CanCollideWith(a))
        return;

    Dynamics::Collision::Geometry ga;
    Dynamics::Collision::Geometry gb;
    for (Primitive *pa = a.mPrimitives.GetHead(); pa != a.mPrimitives.EndOfList(); pa = pa->GetNext())
    {
        if ((pa->mFlags & kPrim_VsObjects) == 0 || !pa->IsEnabled())
            continue;
        pa->SetCollision(*a.mData, ga);
        for (Primitive *pb = b.mPrimitives.GetHead(); pb != b.mPrimitives.EndOfList(); pb = pb->GetNext())
        {
            if ((pb->mFlags & kPrim_VsObjects) == 0 || !pb->IsEnabled())
                continue;
            pb->SetCollision(*b.mData, gb);
            // ga is both an input and the place for the result, so the contact has to be read
            // before the next pb is tested. The loops do not stop at a hit: one pair of bodies can
            // react several times in a step, once per touching pair of primitives.
            if (!Dynamics::Collision::Geometry::FindIntersection(&ga, &gb, &ga))
                continue;
            const UMath::Vector4 &n = ga.GetCollisionNormal();
            const UMath::Vector4 &p = ga.GetCollisionPoint();
            // Overlap is negative when the shapes intersect, while Separate wants a positive
            // depth: -0.02 becomes 0.02.
            ResolveObjectCollision(a, b, *pa, *pb, {n.x, n.y, n.z}, {p.x, p.y, p.z}, -ga.GetOverlap(),
                                   ga.PenetratesOther() != 0);
        }
    }
}

bool RigidBody::ResolveObjectCollision(RigidBody &a, RigidBody &b, const Primitive &pa, const Primitive &pb,
                                       const UMath::Vector3 &normal, const UMath::Vector3 &point, float depth,
                                       bool penetrates)
{
    // Both hooks run before either answer is tested, so each body's override is called even when
    // the other one refuses.
    const bool penetrationA = a.DoPenetration(b);
    const bool penetrationB = b.DoPenetration(a);
    if (!penetrationA || !penetrationB)
        return false;

    Dynamics::Collision::Moment ma(static_cast<const Dynamics::IEntity *>(&a));
    Dynamics::Collision::Moment mb(static_cast<const Dynamics::IEntity *>(&b));
    // Marked before separation and reaction, so HasHadObjectCollision reports the contact even if
    // one of those steps gives up below.
    a.mData->SetStatus(Volatile::HadObjectCollision);
    b.mData->SetStatus(Volatile::HadObjectCollision);

    Dynamics::Collision::Plane plane;
    plane.point = point;
    plane.normal = normal;
    // The pair's friction is the geometric mean of both bodies' values: 0.4 and 0.9 give 0.6. The
    // sliding value is then capped at the static one.
    const float us = std::sqrt(a.mSpecs.OBJ_FRICTION(0) * b.mSpecs.OBJ_FRICTION(0));
    float uk = std::sqrt(a.mSpecs.OBJ_FRICTION(1) * b.mSpecs.OBJ_FRICTION(1));
    if (uk > us)
        uk = us;
    plane.friction = Dynamics::Collision::Friction(uk, us);
    ma.SetElasticity(Elasticity(normal, a.mData->bodyMatrix, a.mSpecs.OBJ_ELASTICITY()));
    mb.SetElasticity(Elasticity(normal, b.mData->bodyMatrix, b.mSpecs.OBJ_ELASTICITY()));

    // Each body adjusts only its own moment. This comes after friction and elasticity are set, so
    // an override sees them and can still change its moment.
    a.ModifyCollision(b, plane, ma);
    b.ModifyCollision(a, plane, mb);
    // If neither side has a breaking force, both stay immobile and Separate ends the contact by
    // returning false.
    if (ma.IsImmobile() && mb.IsImmobile())
    {
        // Whichever can break free takes part; the other stays put.
        if (ma.GetBreakingForce() > 0.0f)
            ma.MakeImmobile(false, 0.0f);
        if (mb.GetBreakingForce() > 0.0f)
            mb.MakeImmobile(false, 0.0f);
    }

    UMath::Vector3 p = point;
    if (!Separate(a, ma.IsImmobile(), b, mb.IsImmobile(), normal, p, depth, penetrates))
        return false;
    plane.point = p;
    // The moments were built before Separate moved the bodies, so they need the new positions for
    // the lever arms to match the moved contact point.
    ma.SetPosition(a.mData->position);
    mb.SetPosition(b.mData->position);

    const UMath::Vector3 velA = a.mData->linearVel;
    const UMath::Vector3 velB = b.mData->linearVel;
    // On failure the bodies keep their separated positions, but no velocity is written and no
    // event is posted.
    if (!ma.React(mb, plane, 32))
        return false;

    Sim::Collision::Info info{};
    info.SetType(Sim::Collision::Info::OBJECT);
    info.position = p;
    info.normal = normal;
    info.objA = a.mIOwner->GetInstanceHandle();
    info.objB = b.mIOwner->GetInstanceHandle();
    info.objAsurface = pa.mMaterial;
    info.objBsurface = pb.mMaterial;
    info.objAVel = velA;
    info.objBVel = velB;
    FillMoment(info, ma);
    if (mb.GetFrictionState() == Dynamics::Collision::Friction::Dynamic)
        info.flags |= Sim::Collision::Info::kSliding;
    // An immobile side uses the other body's mass for its impulse.
    info.impulseA = Impulse(info.force, ma.IsImmobile() ? mb.GetMass() : ma.GetMass());
    info.impulseB = Impulse(info.force, mb.IsImmobile() ? ma.GetMass() : mb.GetMass());
    info.armA = ToBody(Sub(p, a.mData->position), a.mData->bodyMatrix);
    info.armB = ToBody(Sub(p, b.mData->position), b.mData->bodyMatrix);
    if (ma.IsImmobile())
        info.flags |= Sim::Collision::Info::kObjAImmobile;
    if (mb.IsImmobile())
        info.flags |= Sim::Collision::Info::kObjBImmobile;
    // Tested after React: a body still marked as attached whose moment is not immobile took part
    // as a free body, so it counts as broken off.
    if (a.mData->GetStatus(Volatile::AttachedToWorld) && !ma.IsImmobile())
        info.flags |= Sim::Collision::Info::kObjADetached;
    if (b.mData->GetStatus(Volatile::AttachedToWorld) && !mb.IsImmobile())
        info.flags |= Sim::Collision::Info::kObjBDetached;

    struct Side
    {
        RigidBody &body;
        const Dynamics::Collision::Moment &moment;
    };
    for (const Side &side : {Side{a, ma}, Side{b, mb}})
    {
        // An immobile side keeps its velocities and its sleep state; only a side that could move
        // is woken.
        if (side.moment.IsImmobile())
            continue;
        Volatile &s = *side.body.mData;
        s.angularVel = side.moment.GetAngularVelocity();
        s.linearVel = side.moment.GetLinearVelocity();
        s.state = Awake;
        s.SetStatus(Volatile::Disturbed);
    }
    Post(info);
    // After the record is queued, so that listeners see the state the contact found.
    if ((info.flags & Sim::Collision::Info::kObjADetached) != 0)
        a.Detach();
    if ((info.flags & Sim::Collision::Info::kObjBDetached) != 0)
        b.Detach();
    return true;
}

// Moves a along the normal and b against it. The two shares add up to 1, so the gap opens by
// exactly depth. False means nothing was moved and the caller drops the contact.
bool RigidBody::Separate(RigidBody &a, bool immobileA, RigidBody &b, bool immobileB, const UMath::Vector3 &normal,
                         UMath::Vector3 &point, float depth, bool penetrates)
{
    if (depth <= 0.000001f)
        return false;
    float shareA = 0.0f;
    float shareB = 0.0f;
    if (immobileA && immobileB)
        return false;
    if (immobileA)
        shareB = 1.0f;
    else if (immobileB)
        shareA = 1.0f;
    else
    {
        // With va = -3 and vb = 1, rel is 4 and the shares are 0.75 and 0.25. With va = -3 and vb
        // = -1 they would be 1.5 and -0.5, so the clamp gives a the whole correction instead of
        // pulling b along the wrong way.
        const float va = Dot(a.mData->linearVel, normal);
        const float vb = Dot(b.mData->linearVel, normal);
        const float rel = vb - va;
        if (std::fabs(rel) > 0.000001f && a.mSimableType == b.mSimableType && a.mSimableType == SIMABLE_SMACKABLE)
        {
            // Each prop moves back by its part of the approach.
            if (rel > 0.0f)
            {
                shareA = -va / rel;
                shareB = vb / rel;
            }
            else
            {
                shareA = vb / rel;
                shareB = -va / rel;
            }
            if (shareA > 1.0f)
            {
                shareA = 1.0f;
                shareB = 0.0f;
            }
            else if (shareB > 1.0f)
            {
                shareB = 1.0f;
                shareA = 0.0f;
            }
        }
        else
        {
            // Each body takes the other's part of the total mass, so the lighter one moves
            // further: 1000 kg against 3000 kg gives shares of 0.75 and 0.25.
            const float total = a.mData->mass + b.mData->mass;
            shareA = b.mData->mass / total;
            shareB = a.mData->mass / total;
        }
    }
    a.mData->position = AddScaled(a.mData->position, normal, shareA * depth);
    b.mData->position = AddScaled(b.mData->position, normal, -shareB * depth);
    // The contact point travels with a when penetrates is set, otherwise with b, so it stays on
    // the body it was found on.
    if (penetrates)
        point = AddScaled(point, normal, shareA * depth);
    else
        point = AddScaled(point, normal, -shareB * depth);
    return true;
}

void RigidBody::ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &,
                                Dynamics::Collision::Moment &moment)
{
    // Against an immobile body this side is not pinned here, since two immobile moments could not
    // be separated.
    if (!other.IsImmobile())
    {
        if (mSpecs.IMMOBILE_OBJECT_COLLISIONS())
            moment.MakeImmobile(true, 0.0f);
        else if (mData->GetStatus(Volatile::AttachedToWorld))
            moment.MakeImmobile(true, mDetachForce);
    }
    const UMath::Vector4 &scale = mSpecs.OBJ_MOMENT_SCALE();
    moment.SetInertiaScale({scale.x, scale.y, scale.z});
    // Scales the mass for this reaction only; the body's own mass is untouched. A w of zero or
    // less means no scaling.
    if (scale.w > 0.0f)
        moment.SetMass(moment.GetMass() * scale.w);
    if (mData->GetStatus(Volatile::Anchored))
        moment.SetFixedCG(true);
}
