#pragma once
// OBB: an oriented box (or a sphere) with which simple rigid bodies test each other for
// overlap and find one contact: point, normal (from this object towards the other) and
// penetration depth (<= 0 when touching). Only the six face axes are tested, no edge-against-edge
// axes. Instances made with new come from gFastMem. Not thread-safe per object.
#include "base/umath.h"

#include <cstddef>

struct alignas(16) OBB
{
    enum Shape : unsigned char
    {
        BOX = 1,
        SPHERE = 2,
    };

    static constexpr float kNoPenetration = -100000.0f; // depth after a reset

    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size);

    // A box at position with the rows 0-2 of orientation as axes and the given half-dimensions.
    void Reset(const UMath::Matrix4 &orientation, const UMath::Vector3 &position, const UMath::Vector3 &halfDimension);
    // Boxes: the separating-axis test alone; other shapes: CheckOBBOverlapAndFindIntersection.
    bool CheckOBBOverlap(OBB *other);
    // Resets the depth, then finds the contact with other and records it in this object.
    bool CheckOBBOverlapAndFindIntersection(OBB *other);

    const UMath::Vector4 &GetPosition() const { return position; }
    const UMath::Vector4 &GetCollisionPoint() const { return collision_point; }
    const UMath::Vector4 &GetCollisionNormal() const { return collision_normal; }
    const UMath::Vector3 &GetDimension() const { return dimension; }
    float GetPenetrationDepth() const { return penetration_depth; }
    const UMath::Vector4 *GetOrientation() const { return normal; }
    unsigned char GetShape() const { return shape; }

    UMath::Vector4 position;         // centre
    UMath::Vector4 normal[3];        // unit axes
    UMath::Vector4 extent[3];        // axes scaled by the half-dimensions
    UMath::Vector4 collision_point;  // of the last intersection test
    UMath::Vector4 collision_normal; // of the last intersection test
    float penetration_depth;
    unsigned char shape;
    unsigned char pad[11];
    UMath::Vector3 dimension; // half-dimensions; a sphere's radius is x
};
static_assert(sizeof(OBB) == 176, "OBB is 176 bytes");

// The three contact tests; the contact goes into result (one of the two shapes).
bool BoxVsBox(OBB *a, OBB *b, OBB *result);
bool SphereVsBox(OBB *sphere, OBB *box, OBB *result);
bool SphereVsSphere(OBB *a, OBB *b, OBB *result);
