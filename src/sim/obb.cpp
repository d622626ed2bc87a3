/*
 * Finds whether two boxes or spheres overlap and, if asked, where and how deep. The member checks
 * pick a contact test by the two shapes; box pairs go through FaceAxesOverlap twice, once with the
 * axes of each box. Depths are signed gaps, so a negative value means overlap and the largest one
 * is the shallowest. The contact is written into one of the two shapes, and its normal is flipped
 * where needed to point from that shape towards the other.
 */
#include "sim/obb.h"

#include "base/fastmem.h"

#include <cmath>

using UMath::Vector4;

namespace
{
Vector4 Sub(const Vector4 &a, const Vector4 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}
Vector4 Add(const Vector4 &a, const Vector4 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
}
Vector4 Scale(const Vector4 &a, float s)
{
    return {a.x * s, a.y * s, a.z * s, 0.0f};
}
float Dot(const Vector4 &a, const Vector4 &b)
{
    return VU0_v4dotprodxyz(a, b);
}
float Radius(const OBB *o)
{
    return o->dimension.x;
}

// One pass of the face-axis test: the axes of A (in the order 0, 2, 1) against the corners of B.
// With result set, records the shallowest axis there.
bool FaceAxesOverlap(OBB *A, OBB *B, OBB *result)
{
    static const int kAxisOrder[3] = {0, 2, 1};
    for (int k : kAxisOrder)
    {
        Vector4 n = A->normal[k];
        float s = Dot(Sub(A->position, B->position), n);
        if (s >= 0.0f)
            n = Scale(n, -1.0f); // now n points from A towards B
        else
            s = -s;
        // From here s shrinks from the centre distance to the gap between the boxes. With A at 0,
        // B at x = 1.5 and half-dimensions of 1, axis 0 gives 1.5 - 1 - 1 = -0.5, and p moves from
        // 1.5 to 0.5, the side of B that faces A. An extent at right angles to n leaves p alone,
        // so p may be the middle of a face or edge.
        s -= A->dimension[k];
        Vector4 p = B->position;
        for (int j = 0; j < 3; ++j)
        {
            float e = Dot(n, B->extent[j]);
            s -= std::fabs(e);
            if (e > 0.0f)
                p = Sub(p, B->extent[j]);
            else if (e < 0.0f)
                p = Add(p, B->extent[j]);
        }
        // One positive gap proves the boxes apart. An earlier axis may already have written to
        // result, so the contact counts only when the whole test returns true.
        if (s > 0.0f)
            return false;
        // Strictly greater: on a tie the axis tried first stays, so 0 wins over 2 and 2 over 1.
        if (result && s > result->penetration_depth)
        {
            result->penetration_depth = s;
            result->collision_point = {p.x, p.y, p.z, 0.0f};
            result->collision_normal = result == A ? n : Scale(n, -1.0f);
        }
    }
    return true;
}
} // namespace

void *OBB::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "OBB");
}

void OBB::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "OBB");
}

// Always leaves a box; for a sphere, shape has to be set after this call. The rows must be unit
// length, since the tests read dot products with them as distances. The x, y and z of the contact
// are not set here.
void OBB::Reset(const UMath::Matrix4 &orientation, const UMath::Vector3 &pos, const UMath::Vector3 &halfDimension)
{
    shape = BOX;
    position = {pos.x, pos.y, pos.z, 0.0f};
    dimension = halfDimension;
    for (int i = 0; i < 3; ++i)
    {
        normal[i] = orientation[i];
        extent[i] = orientation[i];
        VU0_v4scalexyz(extent[i], halfDimension[i], extent[i]);
    }
    penetration_depth = kNoPenetration;
    collision_point.w = 0.0f;
    collision_normal.w = 0.0f;
}

bool OBB::CheckOBBOverlap(OBB *other)
{
    // A box pair leaves the stored contact untouched; other shapes overwrite it.
    if (shape == BOX && other->shape == BOX)
        return FaceAxesOverlap(this, other, nullptr) && FaceAxesOverlap(other, this, nullptr);
    return CheckOBBOverlapAndFindIntersection(other);
}

bool OBB::CheckOBBOverlapAndFindIntersection(OBB *other)
{
    // Must precede the box test, which records an axis only if its gap exceeds the stored depth. A
    // direct caller of BoxVsBox has to reset the depth of result likewise.
    penetration_depth = kNoPenetration;
    if (shape == BOX && other->shape == BOX)
        return BoxVsBox(this, other, this);
    if (shape == BOX && other->shape == SPHERE)
        return SphereVsBox(other, this, this);
    if (shape == SPHERE && other->shape == BOX)
        return SphereVsBox(this, other, this);
    if (shape == SPHERE && other->shape == SPHERE)
        return SphereVsSphere(this, other, this);
    return false;
}

bool BoxVsBox(OBB *a, OBB *b, OBB *result)
{
    return FaceAxesOverlap(a, b, result) && FaceAxesOverlap(b, a, result);
}

bool SphereVsBox(OBB *sphere, OBB *box, OBB *result)
{
    const float r = Radius(sphere);
    const Vector4 d = Sub(sphere->position, box->position);
    float proj[3];
    float pen[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i)
    {
        proj[i] = Dot(d, box->normal[i]);
        float h = box->dimension[i];
        if (std::fabs(proj[i]) >= h + r)
            return false;
        pen[i] = std::fabs(proj[i]) - h - r;
        if (std::fabs(proj[i]) >= h)
            inside = false;
    }
    Vector4 n;
    if (inside)
    {
        // The centre is inside: push it out through the nearest face.
        int k = 0;
        for (int i = 1; i < 3; ++i)
        {
            // The values are negative, so the greatest belongs to the nearest face.
            if (pen[i] > pen[k])
                k = i;
        }
        float sigma = proj[k] > 0.0f ? -1.0f : 1.0f;
        result->penetration_depth = pen[k];
        n = Scale(box->normal[k], sigma);
        // pen + r is the centre's signed distance to the face. With h = 2, r = 1 and proj = 1.5,
        // pen is -1.5, the sum is -0.5 and sigma is -1, which moves the point 0.5 outwards onto
        // the face.
        result->collision_point = Add(sphere->position, Scale(box->normal[k], sigma * (pen[k] + r)));
    }
    else
    {
        Vector4 v = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i)
        {
            float h = box->dimension[i];
            if (std::fabs(proj[i]) >= h)
            {
                float sigma = proj[i] > 0.0f ? -1.0f : 1.0f;
                v = Add(v, Scale(box->normal[i], sigma * (std::fabs(proj[i]) - h)));
            }
        }
        // v leads from the centre to the nearest point of the box. This rejects corner cases that
        // pass each axis alone: with r = 1 and an excess of 0.9 on two axes, the length is about
        // 1.27.
        float length = VU0_sqrt(VU0_v4lengthsquarexyz(v));
        if (length > r || length == 0.0f)
            return false;
        result->penetration_depth = length - r;
        n = Scale(v, 1.0f / length);
        result->collision_point = Add(sphere->position, v);
    }
    result->collision_normal = result == sphere ? n : Scale(n, -1.0f);
    return true;
}

bool SphereVsSphere(OBB *a, OBB *b, OBB *result)
{
    const Vector4 d = Sub(a->position, b->position);
    const float length = VU0_sqrt(VU0_v4lengthsquarexyz(d));
    Vector4 n;
    // Coincident centres give no direction, so the y axis stands in and the division by length is
    // avoided.
    if (length == 0.0f)
    {
        n = {0.0f, -1.0f, 0.0f, 0.0f};
        result->collision_point = {a->position.x, a->position.y + Radius(a), a->position.z, 0.0f};
        result->penetration_depth = -Radius(a);
    }
    else
    {
        if (length >= Radius(a) + Radius(b))
            return false;
        n = Scale(d, 1.0f / length);
        float depth = length - (Radius(a) + Radius(b));
        result->penetration_depth = depth;
        // The point lies on the surface of a. With radii 1 for a and 2 for b and centres 2.5
        // apart, depth is -0.5 and the point is 1.5 from b, hence 1 from a.
        result->collision_point = Add(b->position, Scale(n, Radius(b) + depth));
    }
    result->collision_normal = result == a ? Scale(n, -1.0f) : n;
    return true;
}
