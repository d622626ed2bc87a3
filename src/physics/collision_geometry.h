#pragma once
// Dynamics::Collision::Geometry: the narrow-phase primitive of the physics, an oriented box or a
// sphere that also remembers how far it moved during the current step. FindIntersection tests two
// primitives and writes one contact (point, unit normal, signed overlap, and on which shape the
// point lies) into a result primitive, normally one of the two. The motion of the step decides
// from which side a contact came, so a fast object deep inside another leaves through the face it
// entered. A primitive is a value owned by its caller; nothing is allocated. World axes, metres.
// Main simulation thread only.
#include "base/umath.h"

namespace Dynamics
{
namespace Collision
{
class Geometry
{
  public:
    enum Shape : unsigned short
    {
        UNKNOWN = 0,
        BOX = 1,
        SPHERE = 2,
        MAXSHAPES = 3,
    };

    static constexpr float kNoContact = -100000.0f; // mOverlap when no contact was found

    Geometry() : mShape(UNKNOWN) {}
    Geometry(const UMath::Matrix4 &orientation, const UMath::Vector3 &position, const UMath::Vector3 &dimension,
             Shape shape, const UMath::Vector3 &delta)
    {
        Set(orientation, position, dimension, shape, delta);
    }

    // orientation: the box's axes in rows 0-2; dimension: half sizes (a sphere takes the largest
    // as its radius); delta: the displacement during this step. Any other shape is UNKNOWN.
    void Set(const UMath::Matrix4 &orientation, const UMath::Vector3 &position, const UMath::Vector3 &dimension,
             Shape shape, const UMath::Vector3 &delta);
    // A shift counts as motion of this step.
    void Move(const UMath::Vector3 &v);

    // The contact of a against b goes into result (normally a or b); false when they do not touch.
    static bool FindIntersection(const Geometry *a, const Geometry *b, Geometry *result);
    static bool BoxVsBox(const Geometry *a, const Geometry *b, Geometry *result);
    static bool SphereVsBox(const Geometry *sphere, const Geometry *box, Geometry *result);
    static bool SphereVsSphere(const Geometry *a, const Geometry *b, Geometry *result);
    static bool BoxVsSphere(const Geometry *box, const Geometry *sphere, Geometry *result);

    const UMath::Vector4 &GetCollisionPoint() const { return mCollision_point; }
    const UMath::Vector4 &GetCollisionNormal() const { return mCollision_normal; }
    float GetOverlap() const { return mOverlap; }
    unsigned short PenetratesOther() const { return mPenetratesOther; }
    const UMath::Vector4 &GetPosition() const { return mPosition; }
    const UMath::Vector3 &GetDimension() const { return mDimension; }
    const UMath::Vector4 *GetOrientation() const { return mNormal; }
    Shape GetShape() const { return static_cast<Shape>(mShape); }

    UMath::Vector4 mPosition{};         // world centre (w is 1 for a sphere)
    UMath::Vector4 mNormal[3]{};        // the box's unit axes; (0, 0, 0, 1) for a sphere
    UMath::Vector4 mExtent[3]{};        // each axis times its half size; (0, 0, 0, 1) for a sphere
    UMath::Vector4 mCollision_point{};  // result: the contact point
    UMath::Vector4 mCollision_normal{}; // result: unit normal towards the result primitive (its way out)
    UMath::Vector3 mDimension{};        // half sizes; a sphere's radius in all three
    unsigned short mShape;
    // Result: 1 when the contact point lies on the result primitive's own shape, 0 when on the
    // other's. Moving a flagged point by the overlap along the normal puts it on the other's surface.
    unsigned short mPenetratesOther = 0;
    UMath::Vector3 mDelta{};     // displacement during this step; the previous centre is mPosition - mDelta
    float mOverlap = kNoContact; // result: signed separation along the normal, negative when penetrating
};
} // namespace Collision
} // namespace Dynamics
