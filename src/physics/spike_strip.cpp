/*
 * Turns the prop's model bounds into one box per step and tests it against the tyre boxes of the
 * bodies marked in the prop's collision map. The body pointer is fetched at construction and again
 * when the rigid-body mechanic changes, and each successful fetch reapplies the body flags. A step
 * does nothing while the body or the bounds are missing, and an absent or empty map leads to
 * HandBack instead of the tests.
 */
#include "physics/spike_strip.h"

#include "physics/collision_bounds.h"
#include "physics/collision_geometry.h"
#include "physics/irigidbody.h"
#include "physics/isimple_body.h"
#include "physics/itriggerable_model.h"
#include "physics/physics_object.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"

namespace
{
Behavior::Prototype gSpikeStripPrototype(UCrc32("SpikeStrip"), &SpikeStrip::Construct);

UMath::Vector3 Row3(const UMath::Matrix4 &m)
{
    return {m.v3.x, m.v3.y, m.v3.z};
}

UMath::Matrix4 WithoutTranslation(const UMath::Matrix4 &m)
{
    UMath::Matrix4 out = m;
    // The box takes its position as a separate argument, so only the rotation stays in the matrix.
    out.v3 = {0.0f, 0.0f, 0.0f, 1.0f};
    return out;
}
} // namespace

Behavior *SpikeStrip::Construct(const BehaviorParams &params)
{
    return new SpikeStrip(params);
}

SpikeStrip::SpikeStrip(const BehaviorParams &params) : Behavior(params, 0), mBody(nullptr)
{
    FetchBody();
}

SpikeStrip::~SpikeStrip() {}

void SpikeStrip::OnBehaviorChange(const UCrc32 &mechanic)
{
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        FetchBody();
}

void SpikeStrip::FetchBody()
{
    mBody = mOwner != nullptr ? mOwner->Find<ISimpleBody>() : nullptr;
    if (mBody != nullptr)
        mBody->ModifyFlags(kClearFlags, kSetFlags);
}

void SpikeStrip::OnTaskSimulate(float dT)
{
    IModel *model = mIOwner != nullptr ? mIOwner->GetModel() : nullptr;
    const CollisionGeometry::Bounds *bounds = model != nullptr ? model->GetCollisionGeometry() : nullptr;
    // A null mIOwner leaves bounds null too, so this return also covers HandBack, which uses
    // mIOwner unchecked.
    if (mBody == nullptr || bounds == nullptr)
        return;
    const SimCollisionMap *map = mBody->GetCollisionMap();
    if (map == nullptr || map->IsEmpty())
    {
        HandBack();
        return;
    }
    UMath::Matrix4 transform;
    model->GetTransform(transform);
    // Half-dimensions of 1500 units become 1.5 m here.
    const UMath::Vector3 half = {bounds->fHalfDimensions.x * kBoundsUnit, bounds->fHalfDimensions.y * kBoundsUnit,
                                 bounds->fHalfDimensions.z * kBoundsUnit};
    // The strip's own sweep is zero; the motion is carried by the wheel boxes.
    const Dynamics::Collision::Geometry strip(WithoutTranslation(transform), Row3(transform), half,
                                              Dynamics::Collision::Geometry::BOX, UMath::Vector3{0.0f, 0.0f, 0.0f});
    for (int i = 0; i < kMaxOrderedBodies; ++i)
    {
        // The map's bit and the ordered body share the index i.
        if (!map->Get(static_cast<unsigned int>(i)))
            continue;
        if (IRigidBody *body = SimCollisionMap::GetOrderedBody(i))
            OnCollide(strip, body, dT);
    }
}

void SpikeStrip::HandBack()
{
    IModel *model = mIOwner->GetModel();
    ITriggerableModel *triggerable = nullptr;
    // Without a triggerable model the prop is not killed, and the next untouched step tries again.
    if (model == nullptr || !model->QueryInterface(&triggerable))
        return;
    UMath::Matrix4 transform;
    mIOwner->GetTransform(transform);
    triggerable->PlaceTrigger(transform, true);
    mIOwner->Kill();
}

void SpikeStrip::OnCollide(const Dynamics::Collision::Geometry &strip, IRigidBody *body, float dT)
{
    ISimable *owner = body != nullptr ? body->GetOwner() : nullptr;
    ISpikeable *spikeable = nullptr;
    ISuspension *suspension = nullptr;
    if (owner == nullptr || !owner->QueryInterface(&spikeable) || !owner->QueryInterface(&suspension))
        return;
    UMath::Matrix4 matrix;
    body->GetMatrix4(matrix);
    const UMath::Vector3 &velocity = body->GetLinearVelocity();
    // At 30 m/s and a 0.02 s step the sweep is 0.6 m, so a fast tyre cannot skip the strip between
    // steps.
    const UMath::Vector3 sweep = {velocity.x * dT, velocity.y * dT, velocity.z * dT};
    for (unsigned int i = 0; i < suspension->GetNumWheels(); ++i)
    {
        if (!suspension->IsWheelOnGround(i) || spikeable->GetTireDamage(i) != TIRE_DAMAGE_NONE)
            continue;
        const float r = suspension->GetWheelRadius(i);
        // A radius of 0.35 m gives a box 0.3 m wide and 0.7 m along the other two axes.
        Dynamics::Collision::Geometry wheel(matrix, suspension->GetWheelCenterPos(i), {kTireHalfWidth, r, r},
                                            Dynamics::Collision::Geometry::BOX, sweep);
        Dynamics::Collision::Geometry result = wheel;
        if (Dynamics::Collision::Geometry::FindIntersection(&strip, &wheel, &result))
            spikeable->Puncture(i);
    }
}
