// The work of the events that physics bodies answer.
#include "events/body_events.h"

#include "events/event_catalogue.h"
#include "physics/collision_bounds.h"
#include "physics/explosion.h"
#include "physics/iexplosion.h"
#include "physics/rigid_body.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"

#include <cstdint>

namespace BodyEvents
{
bool CanSpawnExplosion(float speed, float radius, float startRadius, float timeStep)
{
    // Written as negated comparisons so that NaN is refused too, and placed first so the division
    // below never sees a zero speed.
    if (!(speed > 0.0f) || !(radius > 0.0f))
        return false;
    const float duration = radius / speed;
    // With a step of 1/60 s the shortest duration allowed is about 0.033 s: radius 100 at speed 50
    // lasts 2 s and passes, while radius 1 at speed 50 lasts 0.02 s and is refused.
    return duration <= kMaxExplosionDuration && duration >= 2.0f * timeStep && radius > startRadius;
}

unsigned int ExplosionTargetsOf(bool includePlayers, bool excludeVehicles, bool excludeSmackables)
{
    unsigned int targets = EXPLOSION_TARGET_SMACKABLES | EXPLOSION_TARGET_VEHICLES;
    if (includePlayers)
        targets |= EXPLOSION_TARGET_PLAYERS;
    // Exclusions are applied after the defaults, each clearing its own bit: includePlayers with
    // excludeVehicles leaves smackables and players.
    if (excludeVehicles)
        targets &= ~static_cast<unsigned int>(EXPLOSION_TARGET_VEHICLES);
    if (excludeSmackables)
        targets &= ~static_cast<unsigned int>(EXPLOSION_TARGET_SMACKABLES);
    return targets;
}

namespace
{
constexpr float kQuaternionScale = 1.0f / 32767.0f;
constexpr float kMetresPerMillimetre = 0.001f;
constexpr unsigned int kOrientationAt = 0;
constexpr unsigned int kPivotAt = 8;

// The record is read as bytes, so its layout holds on any host.
float ReadS16(const CollisionGeometry::Bounds &bound, unsigned int at)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&bound);
    // The low byte comes first, and the step through uint16_t to int16_t restores the sign: bytes
    // 0x18, 0xFC make 0xFC18, which is -1000, or -1 m for a pivot.
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8))));
}
} // namespace

UMath::Vector4 BoundOrientation(const CollisionGeometry::Bounds &bound)
{
    return {ReadS16(bound, kOrientationAt) * kQuaternionScale, ReadS16(bound, kOrientationAt + 2) * kQuaternionScale,
            ReadS16(bound, kOrientationAt + 4) * kQuaternionScale,
            ReadS16(bound, kOrientationAt + 6) * kQuaternionScale};
}

UMath::Vector3 BoundPivot(const CollisionGeometry::Bounds &bound)
{
    return {ReadS16(bound, kPivotAt) * kMetresPerMillimetre, ReadS16(bound, kPivotAt + 2) * kMetresPerMillimetre,
            ReadS16(bound, kPivotAt + 4) * kMetresPerMillimetre};
}

void BoundMatrix(const CollisionGeometry::Bounds &bound, UMath::Matrix4 &out)
{
    RigidBody::QuaternionToMatrix(BoundOrientation(bound), out);
    const UMath::Vector3 pivot = BoundPivot(bound);
    // Written after the rotation, so whatever the conversion leaves in this row is replaced by the
    // pivot.
    out.v3 = {pivot.x, pivot.y, pivot.z, 1.0f};
}

const CollisionGeometry::Bounds *FindNamedBound(const IModel &model, UCrc32 name)
{
    const CollisionGeometry::Bounds *root = model.GetCollisionGeometry();
    if (root == nullptr || root->GetCollection() == nullptr)
        return nullptr;
    return root->GetCollection()->GetChild(root, name);
}

void Multiply(const UMath::Matrix4 &local, const UMath::Matrix4 &parent, UMath::Matrix4 &out)
{
    // The product is built in a temporary and copied at the end, so out may be the same matrix as
    // local or parent.
    UMath::Matrix4 m;
    const UMath::Vector4 *rows[3] = {&local.v0, &local.v1, &local.v2};
    UMath::Vector4 *outRows[3] = {&m.v0, &m.v1, &m.v2};
    for (int i = 0; i < 3; ++i)
    {
        UMath::Vector3 row;
        VU0_MATRIX3x4_vect3mult({rows[i]->x, rows[i]->y, rows[i]->z}, parent, row);
        *outRows[i] = {row.x, row.y, row.z, 0.0f};
    }
    UMath::Vector3 at;
    // The axis rows above are only rotated, but the translation row is a point and also takes on
    // the parent's translation: (1, 0, 0) under an unrotated parent at (10, 0, 0) becomes (11, 0,
    // 0).
    VU0_MATRIX4_vect3mult({local.v3.x, local.v3.y, local.v3.z}, parent, at);
    m.v3 = {at.x, at.y, at.z, 1.0f};
    out = m;
}
} // namespace BodyEvents

void ESpawnExplosion::ActAtDrain()
{
    HMODEL__ *handle = reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(fhModel));
    IModel *model = IModel::FindInstance(handle);
    if (model == nullptr || !BodyEvents::CanSpawnExplosion(fSpeed, fRadius, fStartRadius, Sim::GetTimeStep()))
        return;
    UMath::Matrix4 transform;
    model->GetTransform(transform);
    UMath::Vector3 position = {transform.v3.x, transform.v3.y, transform.v3.z};
    // A name of 0 leaves the explosion at the model's origin. A name that matches no child cancels
    // the explosion instead of falling back to the origin.
    if (fPosition.GetValue() != 0)
    {
        const CollisionGeometry::Bounds *point = BodyEvents::FindNamedBound(*model, fPosition);
        if (point == nullptr)
            return;
        // The pivot lies in the frame of the model's root bound, so the model's transform takes it
        // to world space.
        VU0_MATRIX4_vect3mult(BodyEvents::BoundPivot(*point), transform, position);
    }
    const ExplosionParams params(
        position, fSpeed, fRadius, fStartRadius, handle, fEffectThis != 0, fDoesDamage != 0,
        BodyEvents::ExplosionTargetsOf(fIncludePlayers != 0, fExcludeVehicles != 0, fExcludeSmackables != 0));
    ISimable::CreateInstance(UCrc32("Explosion"), params);
}
