#include "physics/collision_geometry.h"

#include <cmath>
#include <initializer_list>

namespace Dynamics
{
namespace Collision
{
namespace
{
using UMath::Vector3;
using UMath::Vector4;

// Thresholds below which a length, an area product or a denominator counts as zero.
constexpr float kEpsilon = 1e-6f;

// The vector work is on x, y, z only; w of every intermediate is 0.
Vector4 Xyz(const Vector3 &v)
{
    return {v.x, v.y, v.z, 0.0f};
}
Vector4 Xyz(const Vector4 &v)
{
    return {v.x, v.y, v.z, 0.0f};
}
float Dot(const Vector4 &a, const Vector4 &b)
{
    return VU0_v4dotprodxyz(a, b);
}
Vector4 Add(const Vector4 &a, const Vector4 &b)
{
    Vector4 r{0.0f, 0.0f, 0.0f, 0.0f};
    VU0_v4addxyz(a, b, r);
    return r;
}
Vector4 Sub(const Vector4 &a, const Vector4 &b)
{
    Vector4 r{0.0f, 0.0f, 0.0f, 0.0f};
    VU0_v4subxyz(a, b, r);
    return r;
}
Vector4 Scale(const Vector4 &a, float s)
{
    Vector4 r{0.0f, 0.0f, 0.0f, 0.0f};
    VU0_v4scalexyz(a, s, r);
    return r;
}
// a * s + b
Vector4 ScaleAdd(const Vector4 &a, float s, const Vector4 &b)
{
    Vector4 r{0.0f, 0.0f, 0.0f, 0.0f};
    VU0_v4scaleaddxyz(a, s, b, r);
    return r;
}
Vector4 Negate(const Vector4 &a)
{
    return {-a.x, -a.y, -a.z, 0.0f};
}
// The zero vector stays zero.
Vector4 Unit(const Vector4 &a)
{
    return Scale(a, VU0_rsqrt(Dot(a, a)));
}
void SetXyz(Vector4 &out, const Vector4 &v)
{
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
}

// Writes a found contact into the result primitive.
bool Finish(Geometry *result, const Vector4 &point, const Vector4 &normal, float overlap, unsigned short penetrates)
{
    SetXyz(result->mCollision_point, point);
    SetXyz(result->mCollision_normal, normal);
    result->mOverlap = overlap;
    result->mPenetratesOther = penetrates;
    return true;
}

typedef bool (*IntersectionTest)(const Geometry *, const Geometry *, Geometry *);

// [first shape][second shape]; null is no contact.
const IntersectionTest algos[Geometry::MAXSHAPES][Geometry::MAXSHAPES] = {
    {nullptr, nullptr, nullptr},
    {nullptr, &Geometry::BoxVsBox, &Geometry::BoxVsSphere},
    {nullptr, &Geometry::SphereVsBox, &Geometry::SphereVsSphere},
};
} // namespace

void Geometry::Set(const UMath::Matrix4 &orientation, const UMath::Vector3 &position, const UMath::Vector3 &dimension,
                   Shape shape, const UMath::Vector3 &delta)
{
    if (shape == BOX)
    {
        mShape = BOX;
        mPosition.x = position.x;
        mPosition.y = position.y;
        mPosition.z = position.z;
        mDimension = dimension;
        mDelta = delta;
        for (int i = 0; i < 3; ++i)
        {
            SetXyz(mNormal[i], orientation[i]);
            SetXyz(mExtent[i], Scale(mNormal[i], mDimension[i]));
        }
    }
    else if (shape == SPHERE)
    {
        mShape = SPHERE;
        for (int i = 0; i < 3; ++i)
        {
            mNormal[i] = {0.0f, 0.0f, 0.0f, 1.0f};
            mExtent[i] = {0.0f, 0.0f, 0.0f, 1.0f};
        }
        mPosition = {position.x, position.y, position.z, 1.0f};
        float radius = dimension.x;
        if (dimension.y > radius)
            radius = dimension.y;
        if (dimension.z > radius)
            radius = dimension.z;
        mDimension = {radius, radius, radius};
        mDelta = delta;
    }
    else
    {
        mShape = UNKNOWN;
    }
    mPenetratesOther = 0;
    mCollision_point.w = 0.0f;
    mCollision_normal.w = 0.0f;
    mOverlap = kNoContact;
}

void Geometry::Move(const UMath::Vector3 &v)
{
    mPosition.x += v.x;
    mPosition.y += v.y;
    mPosition.z += v.z;
    VU0_v3add(mDelta, v, mDelta);
}

bool Geometry::FindIntersection(const Geometry *a, const Geometry *b, Geometry *result)
{
    result->mCollision_point.w = 0.0f;
    result->mCollision_normal.w = 0.0f;
    result->mPenetratesOther = 0;
    result->mOverlap = kNoContact;
    // A shape outside the table (only UNKNOWN can be set, but the field is open) is no contact.
    if (a->mShape >= MAXSHAPES || b->mShape >= MAXSHAPES)
        return false;
    IntersectionTest test = algos[a->mShape][b->mShape];
    return test != nullptr && test(a, b, result);
}

bool Geometry::BoxVsSphere(const Geometry *box, const Geometry *sphere, Geometry *result)
{
    return SphereVsBox(sphere, box, result);
}

bool Geometry::SphereVsSphere(const Geometry *a, const Geometry *b, Geometry *result)
{
    float ra = a->mDimension[0];
    float rb = b->mDimension[0];
    Vector4 d = Sub(a->mPosition, b->mPosition);
    float lengthSquared = Dot(d, d);
    Vector4 normal;
    Vector4 point;
    float overlap;
    if (lengthSquared == 0.0f)
    {
        // Same centres: no direction to go by, so a leaves upwards by convention.
        normal = {0.0f, -1.0f, 0.0f, 0.0f};
        point = {a->mPosition.x, a->mPosition.y + ra, a->mPosition.z, 0.0f};
        overlap = -ra;
    }
    else
    {
        float length = VU0_sqrt(lengthSquared);
        float radii = ra + rb;
        if (length >= radii)
            return false;
        normal = Scale(d, VU0_rsqrt(lengthSquared));
        overlap = length - radii;
        point = ScaleAdd(normal, rb + overlap, Xyz(b->mPosition)); // a's surface point deepest in b
    }
    if (result == a)
        return Finish(result, point, normal, overlap, 1);
    return Finish(result, point, Negate(normal), overlap, 0);
}

namespace
{
// The per-axis view of a sphere against a box's slabs.
struct SlabTest
{
    Vector4 axis[3]; // the box's axes
    float h[3];      // its half sizes
    float area[3];   // area of the face across each axis
    float sign[3];   // side of the box the sphere came from
    float p[3];      // the centre's distance along each axis, on that side, now
    float q[3];      // the same before the step
    float pen[3];    // penetration across each face now
    float pen0[3];   // the same before the step
    bool marked[3];  // the centre was outside that slab before the step
    int inside;      // axes on which the centre is within the slab now

    // First marked axis whose face has area, or -1.
    int FirstMarkedFace() const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (marked[i] && area[i] > 0.0f)
                return i;
        }
        return -1;
    }
    Vector4 FaceNormal(int i) const { return Scale(axis[i], sign[i]); }
};
} // namespace

bool Geometry::SphereVsBox(const Geometry *sphere, const Geometry *box, Geometry *result)
{
    const float r = sphere->mDimension[0];
    const Vector4 c = Sub(sphere->mPosition, box->mPosition);
    const Vector4 m = Sub(Xyz(sphere->mDelta), Xyz(box->mDelta));
    const Vector4 c0 = Sub(c, m);
    result->mCollision_point = {0.0f, 0.0f, 0.0f, 1.0f};
    result->mCollision_normal = {0.0f, 0.0f, 0.0f, 1.0f};

    SlabTest s;
    for (int i = 0; i < 3; ++i)
    {
        s.axis[i] = Xyz(box->mNormal[i]);
        s.h[i] = box->mDimension[i];
    }
    s.area[0] = 4.0f * s.h[1] * s.h[2];
    s.area[1] = 4.0f * s.h[0] * s.h[2];
    s.area[2] = 4.0f * s.h[0] * s.h[1];
    const float areas = s.area[0] * s.area[1] * s.area[2];
    s.inside = 0;
    for (int i = 0; i < 3; ++i)
    {
        s.sign[i] = Dot(c0, s.axis[i]) > 0.0f ? 1.0f : -1.0f;
        s.p[i] = s.sign[i] * Dot(c, s.axis[i]);
        s.q[i] = s.sign[i] * Dot(c0, s.axis[i]);
        if (s.p[i] >= s.h[i] + r)
            return false;
        if (s.p[i] <= s.h[i])
            ++s.inside;
        s.pen[i] = s.h[i] - (s.p[i] - r);
        s.pen0[i] = s.h[i] - (s.q[i] - r);
        s.marked[i] = false;
    }

    // The centre clamped onto the faces it was outside of before the step.
    Vector4 offset{0.0f, 0.0f, 0.0f, 0.0f};
    int contributing = 0;
    if (s.inside != 3)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (s.q[i] > s.h[i])
            {
                offset = ScaleAdd(s.axis[i], s.sign[i] * (s.h[i] - s.p[i]), offset);
                s.marked[i] = true;
                ++contributing;
            }
        }
    }

    Vector4 normal;
    Vector4 point;
    float overlap;
    if (contributing == 0)
    {
        // Deep inside: leave through the face of least penetration before the step.
        int j = -1;
        for (int i = 0; i < 3; ++i)
        {
            if (s.area[i] > 0.0f && (j < 0 || s.pen0[i] < s.pen0[j]))
                j = i;
        }
        if (j < 0)
            return false;
        normal = s.FaceNormal(j);
        overlap = -s.pen[j];
        point = ScaleAdd(normal, s.pen[j], Xyz(sphere->mPosition));
    }
    else
    {
        point = Add(sphere->mPosition, offset);
        const Vector4 s0 = Sub(sphere->mPosition, m);
        const float moveSquared = Dot(m, m);
        const float t = Dot(Sub(point, s0), m);
        const float rr = r * r;
        if (moveSquared > kEpsilon && t > 0.0f && t < moveSquared)
        {
            // The centre's path passes the point during the step: take the moment of first touch.
            const Vector4 closest = ScaleAdd(m, t / moveSquared, s0);
            const Vector4 gap = Sub(closest, point);
            const float gapSquared = Dot(gap, gap);
            if (rr - gapSquared < kEpsilon)
                return false;
            if (areas > 0.0f)
            {
                const Vector4 direction = Scale(m, VU0_rsqrt(moveSquared));
                const Vector4 touch = ScaleAdd(direction, -VU0_sqrt(rr - gapSquared), closest);
                normal = Unit(Sub(touch, point));
                overlap = VU0_sqrt(gapSquared) - r;
            }
            else
            {
                int i = s.FirstMarkedFace();
                if (i < 0)
                    return false;
                normal = s.FaceNormal(i);
                overlap = -s.pen[i];
            }
        }
        else if (areas > 0.0f)
        {
            const float length = VU0_sqrt(Dot(offset, offset));
            const Vector4 u = Unit(offset);
            if (length > r + Dot(m, u))
                return false;
            if (length <= kEpsilon)
                return false;
            overlap = Dot(offset, u) - r;
            if (!(overlap < 0.0f))
                return false;
            normal = Negate(u);
        }
        else
        {
            // A flat box: the depth of the sphere along the face normal through the point.
            const float oo = Dot(offset, offset);
            if (oo >= rr)
                return false;
            int i = s.FirstMarkedFace();
            if (i < 0)
                return false;
            normal = s.FaceNormal(i);
            const float bb = 2.0f * Dot(offset, Negate(normal));
            const float cc = oo - rr;
            const float disc = bb * bb - 4.0f * cc;
            float depth = 0.0f;
            if (cc < 0.0f && disc >= 0.0f)
                depth = (VU0_sqrt(disc) - bb) / 2.0f;
            if (depth <= kEpsilon)
                return false;
            overlap = -depth;
        }
    }
    if (!(overlap < 0.0f))
        return false;
    if (result == sphere)
        return Finish(result, point, normal, overlap, 0);
    return Finish(result, point, Negate(normal), overlap, 1);
}

namespace
{
// The face axis of the box test with the best separation before the step so far.
struct FaceWinner
{
    const Geometry *face = nullptr; // the box whose face it is
    const Geometry *other = nullptr;
    int axis = 0;
    Vector4 normal{}; // from the other box towards the face box's previous centre
    Vector4 corner{}; // the other box's corner furthest along the normal
};

float AbsDot(const Vector4 &a, const Vector4 &b)
{
    return std::fabs(Dot(a, b));
}

// The corner of box furthest along n; a zero projection adds nothing.
// With towards given, an axis square to n (whose corners are all as far) takes the corner on the
// side of that point instead of adding nothing.
Vector4 FurthestCorner(const Geometry *box, const Vector4 &n, const Vector4 *towards = nullptr)
{
    Vector4 v = Xyz(box->mPosition);
    for (int j = 0; j < 3; ++j)
    {
        float projection = Dot(n, box->mExtent[j]);
        if (projection == 0.0f && towards != nullptr)
            projection = Dot(Sub(Xyz(*towards), Xyz(box->mPosition)), box->mExtent[j]);
        if (projection > 0.0f)
            v = Add(v, box->mExtent[j]);
        else if (projection < 0.0f)
            v = Sub(v, box->mExtent[j]);
    }
    return v;
}

// The first point where an edge of the other box through the corner crosses the face box's side
// plane along axis k while lying under the winning face; false when there is none.
bool FindEdgeCrossing(const FaceWinner &w, int k, const Vector4 &u, const Vector4 &mv, Vector4 &crossing,
                      float &separation)
{
    const Geometry *fb = w.face;
    const Geometry *ob = w.other;
    const int i = w.axis;
    const int l = 3 - i - k;
    const Vector4 planePoint = ScaleAdd(u, fb->mDimension[k], Xyz(fb->mPosition));
    const Vector4 &v = w.corner;
    for (int j = 0; j < 3; ++j)
    {
        const Vector4 e = Xyz(ob->mNormal[j]);
        const Vector4 neighbour = Sub(v, Scale(e, 2.0f * Dot(Sub(v, ob->mPosition), e)));
        const Vector4 edge = Sub(v, neighbour);
        const float den = Dot(u, edge);
        if (std::fabs(den) <= kEpsilon)
            continue;
        const float t = Dot(u, Sub(planePoint, neighbour)) / den;
        if (!(t >= 0.0f && t <= 1.0f))
            continue;
        const Vector4 x = ScaleAdd(edge, t, neighbour);
        const Vector4 rel = Sub(x, fb->mPosition);
        const float depth = -Dot(rel, w.normal);
        const float sep = depth - fb->mDimension[i];
        if (!(sep < 0.0f) || !(depth <= fb->mDimension[i]))
            continue;
        const Vector4 el = Xyz(fb->mNormal[l]);
        float along = Dot(rel, el);
        if (Dot(Add(rel, mv), el) < 0.0f)
            along = -along;
        if (!(along <= fb->mDimension[l]))
            continue;
        crossing = x;
        separation = sep;
        return true;
    }
    return false;
}
} // namespace

bool Geometry::BoxVsBox(const Geometry *a, const Geometry *b, Geometry *result)
{
    static const int kAxisOrder[3] = {0, 2, 1};
    float best = kNoContact;
    FaceWinner w;
    for (int pass = 0; pass < 2; ++pass)
    {
        const Geometry *P = pass == 0 ? a : b;
        const Geometry *Q = pass == 0 ? b : a;
        const Vector4 c = Sub(P->mPosition, Q->mPosition);
        const Vector4 m = Sub(Xyz(P->mDelta), Xyz(Q->mDelta));
        const Vector4 c0 = Sub(c, m);
        for (int i : kAxisOrder)
        {
            Vector4 n = Xyz(P->mNormal[i]);
            if (Dot(c0, n) < 0.0f)
                n = Negate(n);
            const float reach = AbsDot(n, Q->mExtent[0]) + AbsDot(n, Q->mExtent[1]) + AbsDot(n, Q->mExtent[2]);
            const float s = Dot(n, c) - P->mDimension[i] - reach;
            if (s > 0.0f)
                return false;
            // Deliberate: the face the step came through wins, however shallow the other overlap; a
            // car run flush along a row of buildings meets the next one's corner on its nose.
            const float s0 = s - Dot(n, m);
            if (s0 > best)
            {
                best = s0;
                w.face = P;
                w.other = Q;
                w.axis = i;
                w.normal = n;
                w.corner = FurthestCorner(Q, n);
                result->mOverlap = s;
                SetXyz(result->mCollision_point, w.corner);
                if (result == P)
                {
                    SetXyz(result->mCollision_normal, n);
                    result->mPenetratesOther = 0;
                }
                else
                {
                    SetXyz(result->mCollision_normal, Negate(n));
                    result->mPenetratesOther = 1;
                }
            }
        }
    }
    if (w.face == nullptr)
        return false;

    // The corner must lie within the winning face, or an edge through it must cross under it.
    const Geometry *fb = w.face;
    const Vector4 mv = Sub(Xyz(fb->mDelta), Xyz(w.other->mDelta));
    const int k1 = w.axis == 0 ? 1 : (w.axis == 1 ? 2 : 0);
    const int k2 = w.axis == 0 ? 2 : (w.axis == 1 ? 0 : 1);
    auto touches = [&]()
    {
        const Vector4 vrel = Sub(w.corner, fb->mPosition);
        int within = 0;
        for (int k : {k1, k2})
        {
            Vector4 u = Xyz(fb->mNormal[k]);
            if (Dot(Add(vrel, mv), u) < 0.0f)
                u = Negate(u);
            if (Dot(vrel, u) <= fb->mDimension[k])
            {
                ++within;
                continue;
            }
            Vector4 crossing;
            float separation;
            if (FindEdgeCrossing(w, k, u, mv, crossing, separation))
            {
                SetXyz(result->mCollision_point, crossing);
                result->mOverlap = separation;
                return true;
            }
        }
        return within == 2;
    };
    if (touches())
        return true;
    // When the other box has a face or edge square to the normal, its "corner" is the middle of
    // that face or edge and has no edges of its own: aligned boxes whose face middles miss each
    // other's faces would pass through each other. The corner on the face box's side is tried
    // before giving up.
    const Vector4 corner = FurthestCorner(w.other, w.normal, &fb->mPosition);
    if (corner.x == w.corner.x && corner.y == w.corner.y && corner.z == w.corner.z)
        return false;
    w.corner = corner;
    SetXyz(result->mCollision_point, corner);
    return touches();
}
} // namespace Collision
} // namespace Dynamics
