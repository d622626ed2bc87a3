#pragma once
// The rules of the events that physics bodies and models answer: when an explosion event may
// create an explosion and what it affects, and how the events read the named points (child bounds)
// of a model. Main thread only (the bounds lie in loaded chunks).
#include "base/umath.h"

class IModel;
class UCrc32;
namespace CollisionGeometry
{
struct Bounds;
}

namespace BodyEvents
{
// Whether an explosion of these figures may be created: positive speed (m/s) and radius (m), a
// duration radius / speed of at least two simulation steps (timeStep, s) and at most
// kMaxExplosionDuration, and a radius above the start radius.
bool CanSpawnExplosion(float speed, float radius, float startRadius, float timeStep);
// The ExplosionTargets bits: smackables and vehicles, plus players when asked, minus vehicles or
// smackables when excluded.
unsigned int ExplosionTargetsOf(bool includePlayers, bool excludeVehicles, bool excludeSmackables);

constexpr float kMaxExplosionDuration = 30.0f; // s

// A bound's orientation quaternion (x, y, z, w): little-endian signed 16-bit words at bytes 0, 2,
// 4 and 6, each a fraction of 32767.
UMath::Vector4 BoundOrientation(const CollisionGeometry::Bounds &bound);
// A bound's pivot, m in its parent's frame: little-endian signed 16-bit millimetres at bytes 8, 10
// and 12.
UMath::Vector3 BoundPivot(const CollisionGeometry::Bounds &bound);
// The matrix of a bound's placement: rotation of its quaternion, translation its pivot.
void BoundMatrix(const CollisionGeometry::Bounds &bound, UMath::Matrix4 &out);
// The child of the model's collision bounds named name; null when the model has no bounds or no
// such child.
const CollisionGeometry::Bounds *FindNamedBound(const IModel &model, UCrc32 name);
// local placed in the frame of parent: local x parent (rows are vectors).
void Multiply(const UMath::Matrix4 &local, const UMath::Matrix4 &parent, UMath::Matrix4 &out);
} // namespace BodyEvents
