/*
 * Runs an expanding sphere as a simulated object. Construct checks the record and the room for a
 * body before allocating, the constructor loads a simple rigid body, and OnBehaviorChange caches
 * the interface through which contacts are read. Each step tests contacts at the current radius
 * and only then grows the sphere, until the next radius would pass the maximum and the object
 * kills itself. A body in the contact map has to pass the source check, a distance check and a box
 * test before its owner is told of the hit.
 */
#include "physics/explosion.h"

#include "physics/collision_geometry.h"
#include "physics/iexplodeable.h"
#include "physics/irigidbody.h"
#include "physics/isimple_body.h"
#include "physics/simable_type.h"
#include "physics/simple_rigid_body.h"
#include "sim/imodel.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "vehicle/irenderable.h"

#include <cmath>

namespace
{
// GetOrigin returns this by reference when there is no body, so it has to outlive the call.
const UMath::Vector3 kZero3 = {0.0f, 0.0f, 0.0f};

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

UMath::Vector3 Xyz(const UMath::Vector4 &v)
{
    return {v.x, v.y, v.z};
}
} // namespace

UCrc32 ExplosionParams::TypeName()
{
    static const UCrc32 name("ExplosionParams");
    return name;
}

ISimable *Explosion::Construct(Sim::Param param)
{
    const ExplosionParams *params = Behavior::FetchParams<ExplosionParams>(param);
    if (params == nullptr)
        return nullptr;
    // Asked before the allocation, so a refusal leaves nothing to undo.
    if (!Sim::CanSpawnSimpleRigidBody(params->fPosition, true))
        return nullptr;
    Explosion *explosion = new Explosion(*params);
    // Without its sphere it would never grow nor end.
    if (explosion->GetRigidBody() == nullptr)
    {
        explosion->Kill();
        return nullptr;
    }
    return explosion;
}

Explosion::Explosion(const ExplosionParams &params)
    : PhysicsObject("explosion", "default", SIMABLE_EXPLOSION, nullptr, 0), IExplosion(this),
      mExpansionSpeed(params.fExpansionSpeed), mExpansionRadius(params.fRadius), mSource(params.fSource),
      mIRBSimple(nullptr), mEffectSource(params.fEffectSource), mCausality(nullptr), mCauseTime(0.0f),
      mDamages(params.fDamage), mTargets(params.fTargets)
{
    // Zero, negative and NaN start radii fail the comparison and become 0.01 m.
    const float startRadius = params.fStartRadius > kMinStartRadius ? params.fStartRadius : kMinStartRadius;
    RBSimpleParams body(params.fPosition, kZero3, kZero3, UMath::Matrix4::kIdentity, startRadius, kBodyMass);
    LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY), UCrc32("SimpleRigidBody"), body);
    // The cause is copied once, at creation; without a source model it stays null with time 0
    // until SetCausality is called.
    if (const IModel *source = IModel::FindInstance(mSource))
    {
        mCausality = source->GetCausality();
        mCauseTime = source->GetCausalityTime();
    }
}

Explosion::~Explosion() {}

void Explosion::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        // Looked up again on every change of this mechanic, so that no pointer to a replaced body
        // is kept.
        mIRBSimple = Find<ISimpleBody>();
        if (mIRBSimple != nullptr)
            mIRBSimple->ModifyFlags(0, SimpleRigidBody::CanHitTriggers | SimpleRigidBody::SkipSameTypeCollisions |
                                           SimpleRigidBody::SOBBCollideWith_RB);
    }
    PhysicsObject::OnBehaviorChange(mechanic);
}

void Explosion::SetCausality(HCAUSE__ *cause, float time)
{
    mCausality = cause;
    mCauseTime = time;
}

const UMath::Vector3 &Explosion::GetOrigin() const
{
    const IRigidBody *body = GetRigidBody();
    return body != nullptr ? body->GetPosition() : kZero3;
}

float Explosion::GetRadius() const
{
    const IRigidBody *body = GetRigidBody();
    return body != nullptr ? body->GetRadius() : 0.0f;
}

void Explosion::OnTaskSimulate(float dT)
{
    IRigidBody *body = GetRigidBody();
    if (body == nullptr)
        return;
    // Testing comes before growth, so the step that ends the explosion still pushes what it
    // touches.
    TestCollisions(dT);
    // At 4.9 m, 20 m/s and a step of 0.01 s the next radius is 5.1 m: with a maximum of 5 m the
    // explosion dies at 4.9 m, while landing on exactly 5 m keeps it alive for another step.
    const float radius = body->GetRadius() + mExpansionSpeed * dT;
    if (radius <= mExpansionRadius)
        body->SetRadius(radius);
    else
        Kill();
}

void Explosion::TestCollisions(float dT)
{
    // The pushes divide by the step: a step of no time pushes nothing.
    if (!(dT > 0.0f) || mIRBSimple == nullptr)
        return;
    const SimCollisionMap *map = mIRBSimple->GetCollisionMap();
    if (map == nullptr || map->IsEmpty())
        return;
    const float radius = GetRadius();
    // Built once for the whole loop, since neither centre nor radius changes during the test; a
    // sphere needs no rotation.
    const Dynamics::Collision::Geometry sphere(UMath::Matrix4::kIdentity, GetOrigin(), {radius, radius, radius},
                                               Dynamics::Collision::Geometry::SPHERE, kZero3);
    for (int i = 0; i < kMaxOrderedBodies; ++i)
    {
        // The bit number in the map is also the index that GetOrderedBody takes.
        if (!map->Get(static_cast<unsigned int>(i)))
            continue;
        IRigidBody *body = SimCollisionMap::GetOrderedBody(i);
        if (body == nullptr || (!mEffectSource && IsSource(*body)))
            continue;
        OnCollide(body, dT, radius, sphere);
    }
}

// An explosion without a source model spares nothing.
bool Explosion::IsSource(const IRigidBody &body) const
{
    const ISimable *owner = body.GetOwner();
    IRenderable *renderable = nullptr;
    // The order matters: renderable is filled by QueryInterface before it is read, and an owner
    // that is not renderable never counts as the source.
    return mSource != nullptr && owner != nullptr && owner->QueryInterface(&renderable) &&
           renderable->GetModelHandle() == mSource;
}

void Explosion::OnCollide(IRigidBody *body, float dT, float radius, const Dynamics::Collision::Geometry &sphere)
{
    const ISimable *owner = body->GetOwner();
    IExplodeable *target = nullptr;
    if (owner == nullptr || !owner->QueryInterface(&target))
        return;
    const UMath::Vector3 centre = Xyz(sphere.GetPosition());
    // A cheap bounding test before the matrix and box are built. With radii 3 and 2, a distance of
    // 4.9 goes on and exactly 5 is rejected, as is a NaN distance.
    if (!(Distance(body->GetPosition(), centre) < radius + body->GetRadius()))
        return;
    UMath::Matrix4 matrix;
    body->GetMatrix4(matrix);
    // The contact goes into the box, so its normal points away from the centre.
    Dynamics::Collision::Geometry box(matrix, body->GetPosition(), body->GetDimension(),
                                      Dynamics::Collision::Geometry::BOX, kZero3);
    // The box is both an operand and the receiver of the contact, so the normal and point are read
    // from it afterwards.
    if (!Dynamics::Collision::Geometry::FindIntersection(&box, &sphere, &box))
        return;
    // The damage flag and target bits are not tested here; the receiver can read them from the
    // explosion passed along.
    target->OnExplosion(Xyz(box.GetCollisionNormal()), Xyz(box.GetCollisionPoint()), dT, this);
}
